// The Dralen and Mirtel transceiver module: the same transceiver model as Torvik's over
// these families' tables (8G PCS only, no LC PLL, no ATT channels). `_dr` (Dralen) marks
// a twin that both families run.
#pragma once

#include <cstdio>
#include <list>
#include <span>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_common.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_PAD;
class FTK_MODULE_YIC;
class FPP_RR_NODE;
struct FTK_HSSI_AUX_COPY_CONTEXT;
struct FTK_HSSI_DEVICE_CONTEXT;
struct FTK_HSSI_PAD_CONTEXT;
struct FTK_HSSI_POWER_CONTEXT;
struct FTK_HSSI_ERRORCALL_TABLE;
struct FTK_HSSI_PAD_OWNERS;
class FITCC_MSGR;
class MSG_POST;

enum {
    FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT = 6,
    FTK_DR_HSSI_OUTPUT_ROTATION_GROUP_COUNT = 2,
    FTK_DR_HSSI_ROTATION_GROUP_SIZE = 2,
    FTK_DR_HSSI_TO_CLKBUF_SOURCE_COUNT = 6,
    FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_COUNT = 2,
    // The reference IQ clock inputs of the PMA auxiliary block.
    FTK_DR_HSSI_NUMBER_OF_REF_IQCLKS = 11,
    FTK_DR_HSSI_BONDED_CLK_COLUMNS = 6,
    // The last channel position a hard-IP location reaches; positions start at 0.
    FTK_DR_HSSI_MAX_HIP_CHANNELS = 8,
    FTK_MT_HSSI_MAX_HIP_CHANNELS = 4,
};

extern const DEV_ELEMENT_ENUM FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES[FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT];
extern const FTK_HSSI_OUTPUT_ROTATION_INFO FTK_DR_HSSI_OUTPUT_ROTATION_INFO_ARRAY[FTK_DR_HSSI_OUTPUT_ROTATION_GROUP_COUNT];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY[FTK_DR_HSSI_TO_CLKBUF_SOURCE_COUNT];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO
    FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_ARRAY[FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_COUNT];

// The routing and clustering tables of the transceiver clocks and data paths.
extern const DB_INPUT_PORT_TYPE FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[13];
extern const DB_INPUT_PORT_TYPE FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[3];
extern const int FTK_DR_HSSI_BONDED_CLK_IPORTS[4][FTK_DR_HSSI_BONDED_CLK_COLUMNS];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_DR_HSSI_IQTXRX_SOURCE_ARRAY[7];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_IQTXRX_DESTINATION_ARRAY[3];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_TO_CLKBUF_DESTINATION_ARRAY[1];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY[2];
extern const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY[5];
extern const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_DR_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY[1];
// The user name of the element kind; false without one.
bool ftk_dr_hssi_get_user_name(std::string* name, DEV_ELEMENT_ENUM element);
// A PLL reference-clock select input that the placer may rotate to its twin.
bool ftk_dr_hssi_is_pll_refclk_select_rotated_input(const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& info);

bool ftk_dr_hssi_is_element_type_mergeable(DEV_ELEMENT_ENUM element);
// The locations of the families' transceiver blocks, and the tables of their bonded
// transmit-group split.
extern const FTK_HSSI_LOCATION_FAMILY FTK_DR_HSSI_LOCATION_TABLE;
const FTK_HSSI_TX_PLL_SPLIT_TABLE& ftk_dr_hssi_tx_pll_split_table();
// The first group (TX PCS before RX PCS) holding the triple; null when none does.
const FTK_HSSI_OUTPUT_ROTATION_INFO* ftk_dr_hssi_find_output_rotation_info(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& info);
// The atom-modification utility lent for the running periphery operation; an internal
// error outside one.
AMM_ATOM_MOD_UTILITY* ftk_dr_hssi_get_atom_mod_util();
unsigned ftk_dr_hssi_get_channel_number(CDB_ATOM_NODE* atom);
bool ftk_dr_hssi_less_atom_channel_number(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b);

// The module's debug prefix: "FTK_MODULE_HSSI ::" and one tab per level, however deep;
// the level stops at 0. Calling thread only.
extern int l_ftk_dr_hssi_indent_level;
extern std::string ftk_dr_hssi_prefix;
extern std::string ftk_dr_hssi_prefix_tab_only;
void ftk_dr_hssi_indent_up();
void ftk_dr_hssi_indent_dn();

using FTK_DR_HSSI_ITERM_SWAP = FTK_HSSI_ITERM_SWAP;
using FTK_DR_HSSI_ELEMENT_OUTPUT_PORT_INFO = FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO;
using FTK_DR_HSSI_ELEMENT_INPUT_PORT_INFO = FTK_HSSI_ELEMENT_INPUT_PORT_INFO;

// The same chain inputs as Torvik's 8G PCS.
inline const auto& FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE =
    FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE;
inline const auto& FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE =
    FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE;
inline const auto& FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE =
    FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE;
inline const auto& FTK_DR_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE =
    FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE;

// The same consumption parameters as Torvik's 8G PCS.
using FTK_DR_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL = FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL;
using FTK_DR_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL = FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL;
using FTK_DR_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL = FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL;
// The family hook: with only the PMA clocks enabled, only they count as clock-buffer
// sources.
class FTK_DR_HSSI_UTIL_TK : public FTK_HSSI_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_DR_HSSI_UTIL_TK)

    FTK_DR_HSSI_UTIL_TK(bool pma_clock_to_clkbuf, bool hssi_to_clkbuf)
        : m_enable_hssi_to_clkbuf(hssi_to_clkbuf), m_enable_pma_clock_to_clkbuf(pma_clock_to_clkbuf) {}
    ~FTK_DR_HSSI_UTIL_TK() override = default;

    bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const override;

private:
    bool m_enable_hssi_to_clkbuf;
    bool m_enable_pma_clock_to_clkbuf;
};

class FTK_MODULE_HSSI_DR : public FTK_HSSI_MODULE_COMMON<FTK_MODULE_HSSI_DR> {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_HSSI_DR)

    FTK_MODULE_HSSI_DR();
    ~FTK_MODULE_HSSI_DR() override;
    FTK_MODULE_HSSI_DR(const FTK_MODULE_HSSI_DR&) = delete;
    FTK_MODULE_HSSI_DR& operator=(const FTK_MODULE_HSSI_DR&) = delete;

    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool cleanup_design() override;
    bool pre_placement_legality_checks() override;
    bool post_process_legal_placement() override;
    const std::string& name() const override;
    // The cluster that carries the port, and the port's symbol there; the inputs of one
    // rotatable group share one symbol.
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL atom_type, DB_OUTPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    // {group, "type.port[index]"} with the index flag, {group, "type.port"} without.
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol_for_ffpll(FPP_SYMBOL atom_type, FPP_SYMBOL cell_type,
                                                                     DB_INPUT_PORT_TYPE port, unsigned short index,
                                                                     bool with_index) const;

    static bool is_hardcoded_hssi_type(DEV_ELEMENT_ENUM element);

    using HSSI_ATOM = std::pair<CDB_ATOM_NODE*, FPP_SYMBOL>;
    using HSSI_ATOM_VECTOR = std::vector<HSSI_ATOM, MEM_STL_ALLOCATOR<HSSI_ATOM>>;
    // The transceiver atoms by id, as the last collect_hssi_atoms left them.
    const HSSI_ATOM_VECTOR& hssi_atoms() const { return m_hssi_atoms; }

    // Read-only views for the steps and the tests.
    const std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL>>& power_location_types() const {
        return m_power_location_types;
    }
    const DEV_PAD* pad_by_design_name(const std::string& name) const;
    bool enables_merging() const { return m_enable_merging; }
    bool enables_hssi_to_clkbuf() const { return m_enable_hssi_to_clkbuf; }
    bool enables_pma_clock_to_clkbuf() const { return m_enable_pma_clock_to_clkbuf; }

    // The device model, the Torvik steps over this family's tables: no ATT channels, no
    // LC PLL channels, and the hard IPs outside the strips are leaves of their own.
    void handle_multiple_tx_plls();
    void handle_multiple_ref_clks();
    static bool are_all_power_values_acceptable(std::span<const DEV_VOLTAGE_ENUM> legal_power_values,
                                                std::span<const DEV_VOLTAGE_ENUM> acceptable_power_values);
    static DEV_POWER_REGION_ENUM get_power_region_for_loc(const FPP_LOCATION* loc);
    // The supply restrictions over this family's tables: CDR PLLs only, and only the
    // receive buffers follow the transmit-buffer supply.
    FTK_HSSI_POWER_CONTEXT power_context() const;
    // One location per hard-IP width over the channels that width uses.
    void create_special_locations_for_pcie_hip();
    void create_pcie_hip_cluster_location(unsigned int pcie_hip_gid, int index);
    // Six-pack locations over the CGBs each CDR PLL reaches; CPRI_CHANNEL on the channels
    // that serve no hard IP.
    void create_special_locations_for_xn_restrictions();
    void create_special_locations_for_cpri();
    void add_cvp_resource_to_pcie_hip(unsigned int pcie_hip_gid);
    void add_pcie_hip_hard_reset_route(unsigned int pcie_hip_gid);
    // Only CDR PLL channel clusters count: these families have no LC PLL channels.
    bool check_if_any_cell_with_pll_channel_as_parent(const std::vector<FPP_CELL*>& cells) const;

    // The routing graph of the transceiver links, in its fixed order of groups.
    void create_routing_networks();
    void create_control_plane_bonding_rr_node_for_pcs_blk(unsigned int hssi_8g_pcs_blk_gid);
    void connect_control_plane_bonding_rr_nodes_based_on_mcf(unsigned int hssi_8g_pcs_blk_gid,
                                                             DB_OUTPUT_PORT_TYPE src_port_type,
                                                             unsigned short src_port_index,
                                                             DEV_ELEMENT_ENUM dst_dev_type,
                                                             DB_INPUT_PORT_TYPE dst_port_type,
                                                             unsigned short dst_port_index);
    void create_routing_for_hssi_to_core_routing();
    void remove_direct_connection_from_re_to_block_iport(DEV_ELEMENT_ENUM re_type, DEV_ELEMENT_ENUM blk_type,
                                                         DB_INPUT_PORT_TYPE iport);
    void create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type,
                                                           DB_OUTPUT_PORT_TYPE src_port_type,
                                                           unsigned short src_port_index,
                                                           const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                           int max_rr_depth);

    // The design model over this family's tables: leaf cells, then the clusters and
    // links of the clustering rules; the first failing rule stops the rest.
    bool create_leaf_cells(const FTK_MERGE_ATOM_GROUPS& groups);
    bool create_clustered_and_linked_cells(const FTK_MERGE_ATOM_GROUPS& groups);
    // 13 rules, 12 without any transceiver clock towards the clock buffers.
    bool initialize_cell_clusterer(std::vector<FTK_CLUSTER_INFO>* cluster_infos);
    FTK_HSSI_PAD_CONTEXT pad_context() const;
    // Checks and texts: enough locations for the type's cells (else 178000), the legal
    // reference clocks of a CDR PLL, a channel's or reference clock's positive pad and
    // where it was placed (178011).
    bool check_for_unclustered_cells();
    // All four kinds always, so every shortage is told at once.
    bool check_block_capacities(FITCC_MSGR& msgr);
    using FTK_MODULE::user_error_requirement;
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override;
    FTK_HSSI_ERRORCALL_TABLE errorcall_table() const;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    FTK_HSSI_PAD_OWNERS pad_owners() const;
    // PLL channels, control-plane bonding links and AUX copies: the Torvik steps over
    // this family's tables (CDR PLLs only, 8G PCS only).
    bool create_pll_channel_cluster_cells();
    bool copy_pld_clk_links_to_pll_channel_cluster_cell(FPP_CELL* pll_channel_cluster_cell,
                                                        FPP_CELL* hssi_channel_cluster_cell);
    bool create_links_for_control_plane_bonding();
    FTK_HSSI_AUX_COPY_CONTEXT aux_copy_context();
    // A divider's AUX copy costs more away from the blocks that serve the divider's channels,
    // and waits for them to be placed.
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) override;
    FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) override;
    // Hard-IP, six-pack and CPRI cells; each true.
    bool create_special_cells_for_pcie_hip();
    bool create_pcie_hip_cluster_cell(FPP_CELL* cell, int index);
    bool create_special_cells_for_cpri();
    // A copy of the AUX atom whose clock output drives the divider's AUX clock input.
    CDB_ATOM_NODE* duplicate_hssi_pma_aux_atom_for_refclk_divider(CDB_ATOM_NODE* hssi_pma_aux_atom,
                                                                  CDB_ATOM_NODE* refclk_divider_atom);

    // After placement, atoms sharing a location merge; the reconfiguration log's flag goes
    // to `reconfig_merged` when given. The transmit CGBs first agree with their PLL
    // channel's CGB.
    void merge_atoms_after_placement(bool* reconfig_merged = nullptr);
    void fixup_tx_cgb_before_merging();

    // Control-plane bonding after placement, over the steps shared with the Torvik module:
    // slaves coded by the side of their master, PIPE copies, chains rewired by placement.
    void fixup_netlist_for_control_plane_bonding();
    void reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list, const std::vector<unsigned>& gids,
                                        const FTK_ATOM_LIST& atoms) const;
    void rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport, unsigned short oindex,
                              DB_INPUT_PORT_TYPE iport, unsigned short iindex);
    // A bonded PIPE atom takes the coding of its channel's first 8G receive PCS.
    void fixup_pipe_atom_parameters_for_control_plane_bonding();

    // Port rotation after placement: the netlist follows the clock ports the placer routed
    // to, through the steps shared with the Torvik module.
    FTK_HSSI_ROTATION_CONTEXT rotation_context() const;
    static DB_INPUT_PORT_TYPE bonded_clk_bundle_port(DB_INPUT_PORT_TYPE lead, int column);
    // The clock inputs follow their routes; deferred swaps are completed and committed at
    // the end, then the multiplexers' selections follow the recorded moves.
    void fixup_netlist_for_clock_input_rotation();
    void post_process_input_rotation_for_deferred_atoms();
    void collect_existing_swaps(const ITERM_SWAP_VECTOR& swaps, FTK_HSSI_SWAP_PORT_SET& all_ports,
                                FTK_HSSI_SWAP_PORT_SET& old_ports, FTK_HSSI_SWAP_PORT_SET& new_ports,
                                ITERM_SWAP_VECTOR& sorted_swaps) const;
    void add_new_swaps(const ITERM_SWAP_VECTOR& swaps, FTK_HSSI_SWAP_PORT_SET& all_ports,
                       FTK_HSSI_SWAP_PORT_SET& old_ports, FTK_HSSI_SWAP_PORT_SET& new_ports,
                       ITERM_SWAP_VECTOR& sorted_swaps) const;
    // The IQTXRX destinations, then the clock buffers: only the PMA clocks when they alone
    // reach the buffers, which rotates nothing.
    void fixup_netlist_for_output_port_rotation();
    void keep_routed_iport(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type);
    void rotate_iterms_to_routed_port(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type,
                                      unsigned short dst_port_index, DB_INPUT_PORT_TYPE routed_port_type,
                                      unsigned short routed_port_index);
    void move_single_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type, unsigned short old_iport_index,
                           DB_INPUT_PORT_TYPE new_iport_type, unsigned short new_iport_index);
    static bool port_needs_post_processing(DB_INPUT_PORT_TYPE iport_type);
    void fixup_atom_parameters_for_iterm_rotation(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                                  DB_INPUT_PORT_TYPE new_iport_type);
    static bool is_dual_x1_selector(int x1_clock_source_sel);
    static bool need_to_update_x1_clock_source_sel(DB_INPUT_PORT_TYPE old_iport_type, int x1_clock_source_sel);
    bool has_been_touched_before(CDB_ATOM_NODE* atom) const;
    void mark_tx_cgb_atom_as_touched(CDB_ATOM_NODE* atom);
    void create_sorted_swaps(const ITERM_SWAP_VECTOR& recorded_swaps, ITERM_SWAP_VECTOR& completed_swaps) const;
    void fixup_parameters_for_deferred_atoms(CDB_ATOM_NODE* atom, ITERM_SWAP_VECTOR swaps);
    // The swaps waiting for the deferred step, by atom id.
    const FTK_HSSI_ITERM_SWAP_MAP& deferred_iterm_swaps() const { return m_deferred_iterm_swaps; }
    // The ids of the CGB atoms whose x1 selection was rewritten, once per rewrite.
    const std::list<int, MEM_STL_ALLOCATOR<int>>& touched_tx_cgb_atoms() const { return m_touched_tx_cgb_atoms; }

    // What the shared members take for this family.
    static const FTK_HSSI_MODULE_FAMILY& family();

private:
    friend class FTK_HSSI_MODULE_COMMON<FTK_MODULE_HSSI_DR>;

    // The rotation form for a source of an output rotation group, the base form otherwise.
    void create_routing_with_rotation_check(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src,
                                            const std::vector<MCF_DESTINATION_PORT>& dsts, bool stop_at_boundary_types,
                                            bool link_to_existing_re_nodes);

    VECTOR<FPP_SYMBOL> m_power_location_types;
    ORDERED_MAP<std::string, DEV_PAD*> m_pads_by_design_name;
    bool m_enable_merging;
    bool m_enable_hssi_pma_aux_duplication;
    bool m_enable_hssi_to_clkbuf;
    bool m_enable_pma_clock_to_clkbuf;
    bool m_enable_all_clkbuf_to_hssi;
    bool m_pcie_support;

private:
    FTK_MODULE_HSSI_SYMBOL_TABLE* m_symbol_table;
    bool m_leaf_elements_computed;
    bool m_is_leaf_element[DEV_ELEMENT_MAX];
    // By atom id: a merge deletes atoms, and one made later at a freed address must not
    // count as touched.
    std::list<int, MEM_STL_ALLOCATOR<int>> m_touched_tx_cgb_atoms;
    // Input-term swaps held back per atom until the clock-input rotation fix-up; by atom
    // id, not pointer.
    FTK_HSSI_ITERM_SWAP_MAP m_deferred_iterm_swaps;
    HSSI_ATOM_VECTOR m_hssi_atoms;
    // The placement costs of the dividers' AUX copies, found by each design stage.
    FTK_HSSI_AUX_PARTNERS m_aux_copy_partners;

public:
    // Bonded transmit groups larger than one CDR PLL may drive, split in the design stage:
    // the Torvik operations over this family's ports (three PLL inputs, CDR PLLs only).
    void duplicate_bonded_tx_plls();
};

using FTK_DR_HSSI_NETLIST_TRAVERSAL_CONNECTION = FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION;
CDB_ATOM_ITERM* ftk_dr_hssi_traverse_netlist(CDB_ATOM_NODE* atom, const FTK_DR_HSSI_NETLIST_TRAVERSAL_CONNECTION* walk);
// The clock generation blocks the master's bonded clock drives, by channel number; empty
// for an atom that is no clock generation block. The module's entry to the shared walk,
// which the split itself takes through its family table.
void ftk_dr_hssi_find_bonded_tx_cgbs(FTK_ATOM_VECTOR* bonded_atom_list, CDB_ATOM_NODE* master_atom);
