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

class FTK_MODULE_HSSI_DR : public FTK_MODULE {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_HSSI_DR)

    FTK_MODULE_HSSI_DR();
    ~FTK_MODULE_HSSI_DR() override;
    FTK_MODULE_HSSI_DR(const FTK_MODULE_HSSI_DR&) = delete;
    FTK_MODULE_HSSI_DR& operator=(const FTK_MODULE_HSSI_DR&) = delete;

    // With the autodisable setting on, only a netlist with transceiver atoms needs the module.
    bool is_required() override;
    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool cleanup_design() override;
    bool pre_placement_legality_checks() override;
    bool post_process_legal_placement() override;
    bool auto_promote_io_std() override;
    const std::string& name() const override;
    FPP_SYMBOL dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const override;
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;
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
    // Scans the device on the first call.
    bool is_hssi_type(DEV_ELEMENT_ENUM element);
    bool is_hssi_type(const FPP_SYMBOL& symbol);
    void compute_leaf_elements();
    void compute_leaf_elements_recursive(unsigned int gid);

    using HSSI_ATOM = std::pair<CDB_ATOM_NODE*, FPP_SYMBOL>;
    using HSSI_ATOM_VECTOR = std::vector<HSSI_ATOM, MEM_STL_ALLOCATOR<HSSI_ATOM>>;
    void collect_hssi_atoms();
    // The transceiver atoms by id, as the last collect_hssi_atoms left them.
    const HSSI_ATOM_VECTOR& hssi_atoms() const { return m_hssi_atoms; }
    FTK_MODULE_YIC* find_yic_module() const;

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
    void create_leaf_locations();
    void create_leaf_locations_recursive(unsigned int gid, FILE* out);
    void create_clustered_locations();
    // The listed sibling blocks of every enabled leaf join the leaf's cluster location.
    void create_clustered_locations_from_blk_list(DEV_ELEMENT_ENUM leaf_dev_type, FPP_SYMBOL cluster_type,
                                                  std::span<const DEV_ELEMENT_ENUM> blk_types);
    void add_gpio_resource_to_non_hssi_pads();
    // Locations that already have a merge resource keep it.
    void create_merging_resource(FPP_SYMBOL location_type, bool allow_zero);
    void handle_multiple_tx_plls();
    void handle_multiple_ref_clks();
    // No cycle check: a location reached over two paths is listed twice.
    void find_dst_locs(FPP_LOCATION* src_loc, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_loc_type,
                       FPP_SYMBOL dst_port_type, std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth) const;
    void find_dst_locs_recursive(FPP_RR_NODE* rr, FPP_SYMBOL dst_loc_type, FPP_SYMBOL dst_port_type,
                                 std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth, bool is_source) const;
    static bool are_all_power_values_acceptable(std::span<const DEV_VOLTAGE_ENUM> legal_power_values,
                                                std::span<const DEV_VOLTAGE_ENUM> acceptable_power_values);
    static DEV_POWER_REGION_ENUM get_power_region_for_loc(const FPP_LOCATION* loc);
    // The supply restrictions over this family's tables: CDR PLLs only, and only the
    // receive buffers follow the transmit-buffer supply.
    FTK_HSSI_POWER_CONTEXT power_context() const;
    bool is_power_relevant_to_location_type(DEV_POWER_SUPPLY_ENUM power_supply, FPP_SYMBOL location_type) const;
    DEV_GLOBAL_ID get_power_strip_gid(FPP_LOCATION* loc) const;
    void create_special_locations_for_power_restrictions();
    bool create_special_cells_for_power_restrictions();
    void set_voltage_database_entries();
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
    void convert_to_cluster_cells(std::vector<FPP_CELL*>* cell_list, const FPP_SYMBOL& cluster_type) const;
    void add_children_to_cluster(FPP_CELL* cluster_cell, const std::vector<FPP_CELL*>& cells);

    // The routing graph of the transceiver links, in its fixed order of groups.
    void create_routing_networks();
    void create_routing_for_pll_channel_cluster_locations(const FPP_SYMBOL& cluster_type);
    void copy_pld_clk_routing_to_pll_channel_cluster_location(FPP_LOCATION* pll_channel_cluster_location,
                                                              FPP_LOCATION* hssi_channel_cluster_location);
    void create_routing_for_duplex_channels();
    void create_routing_for_control_plane_bonding();
    void create_control_plane_bonding_routing_for_pcs_blk_type(DEV_ELEMENT_ENUM pcs_blk_type);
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
    // Appends every block of the kind whose input bit the output bit reaches within
    // `max_rr_depth` routing elements; a block reached over two branches is listed twice.
    void find_dst_blks(unsigned int src_blk_gid, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
                       DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                       int max_rr_depth, std::vector<unsigned int>& dst_blk_gids) const;
    void find_dst_blks_recursive(unsigned int re_gid, DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
                                 unsigned short dst_port_index, int max_rr_depth,
                                 std::vector<unsigned int>& path_re_gids, std::vector<unsigned int>& dst_blk_gids,
                                 bool is_source) const;
    void create_blk_to_blk_routing_from_mcf_for_output_port_rotation(DEV_ELEMENT_ENUM src_dev_type,
                                                                     DB_OUTPUT_PORT_TYPE src_port_type,
                                                                     unsigned short src_port_index,
                                                                     const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                     int max_rr_depth, bool stop_at_boundary_types,
                                                                     bool link_to_existing_re_nodes);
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
    void add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type, DB_OUTPUT_PORT_TYPE src_port,
                             std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);
    void add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info,
                             std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                             std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);
    using CELLS = std::vector<FPP_CELL*>;
    void find_cluster_cells(CELLS* cluster_cell_list, const CELLS& cell_list, FPP_SYMBOL cluster_type) const;
    void find_dst_cells(FPP_CELL* src_cell, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                        FPP_SYMBOL dst_port_type, CELLS& dst_cells) const;
    void find_dst_cells(const CELLS& src_cells, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                        FPP_SYMBOL dst_port_type, CELLS& dst_cells) const;
    void find_src_cells(FPP_CELL* dst_cell, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                        FPP_SYMBOL src_port_type, CELLS& src_cells) const;
    void find_src_cells(const CELLS& dst_cells, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                        FPP_SYMBOL src_port_type, CELLS& src_cells) const;
    FPP_CELL* get_single_descendant_cell(FPP_CELL* cell, FPP_SYMBOL type) const;
    void copy_merging_requirement_from_child(FPP_SYMBOL parent_type, FPP_SYMBOL child_type);
    // Transceiver pads lose GPIO, other pads' I/O clusters ask for GPIO_HSSI.
    bool remove_gpio_requirement_from_hssi_pads();
    bool add_gpio_requirement_to_non_hssi_pads();
    FTK_HSSI_PAD_CONTEXT pad_context() const;
    // Checks and texts: enough locations for the type's cells (else 178000), the legal
    // reference clocks of a CDR PLL, a channel's or reference clock's positive pad and
    // where it was placed (178011).
    bool check_block_capacity(const FPP_SYMBOL& blk_type, FITCC_MSGR& msgr);
    bool check_for_unclustered_cells();
    // All four kinds always, so every shortage is told at once.
    bool check_block_capacities(FITCC_MSGR& msgr);
    bool check_cdr_lc_pll_pld_clk_input(FITCC_MSGR* msgr, DEV_ELEMENT_ENUM element, const DB_INPUT_PORT_TYPE* ports,
                                        unsigned num_ports);
    // Placer callbacks: a transceiver failure in the module's own words, or null for
    // the placer's.
    MSG_POST* user_error_port_signal(FPP_CELL* cell, int code, bool* handled) override;
    using FTK_MODULE::user_error_link;
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) override;
    using FTK_MODULE::user_error_requirement;
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override;
    FTK_HSSI_ERRORCALL_TABLE errorcall_table() const;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    bool is_cdr_lc_pll_dedicated_clock_source(const CDB_ATOM_OTERM* oterm) const;
    FPP_CELL* get_positive_io_pad_cell(FPP_CELL* channel_cell) const;
    void add_io_cell_pad_location_for_cluster_to_msg(MSG_POST* msg, FPP_CELL* channel_cell) const;
    FTK_HSSI_PAD_OWNERS pad_owners() const;
    // PLL channels, control-plane bonding links and AUX copies: the Torvik steps over
    // this family's tables (CDR PLLs only, 8G PCS only).
    bool create_pll_channel_cluster_cells();
    bool copy_pld_clk_links_to_pll_channel_cluster_cell(FPP_CELL* pll_channel_cluster_cell,
                                                        FPP_CELL* hssi_channel_cluster_cell);
    bool check_if_channel_cell_is_bonded(FPP_CELL* channel_cell, DEV_ELEMENT_ENUM pcs_type,
                                         const FTK_DR_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    bool create_links_for_control_plane_bonding();
    bool create_hssi_pma_aux_cells_for_refclk_divider(const FTK_MERGE_ATOM_GROUPS& groups);
    FTK_HSSI_AUX_COPY_CONTEXT aux_copy_context();
    // A divider's AUX copy costs more away from the blocks that serve the divider's channels.
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) override;
    // Hard-IP, six-pack and CPRI cells; each true.
    bool create_special_cells_for_pcie_hip();
    bool create_pcie_hip_cluster_cell(FPP_CELL* cell, int index);
    bool create_special_cells_for_xn_restrictions();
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
    bool check_if_location_part_of_chain(unsigned src_gid, DB_OUTPUT_PORT_TYPE out_port, unsigned short out_index,
                                         unsigned target_gid, DEV_ELEMENT_ENUM pcs_type, DB_INPUT_PORT_TYPE in_port,
                                         unsigned short in_index) const;
    void fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                         DB_INPUT_PORT_TYPE down_in, DB_OUTPUT_PORT_TYPE down_out,
                                                         DB_INPUT_PORT_TYPE up_in,
                                                         const FTK_DR_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    void find_chained_gids(std::vector<unsigned>* chained_gid_list, DEV_ELEMENT_ENUM pcs_type, unsigned gid,
                           DB_OUTPUT_PORT_TYPE out_port, DB_INPUT_PORT_TYPE in_port) const;
    void rewire_atom_inputs_for_control_plane_bonding(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                      unsigned dn_iport_bundle_size,
                                                      const DB_INPUT_PORT_TYPE* dn_iport_bundle,
                                                      DB_OUTPUT_PORT_TYPE down_out, unsigned up_iport_bundle_size,
                                                      const DB_INPUT_PORT_TYPE* up_iport_bundle,
                                                      const FTK_DR_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    void find_chained_atoms(FTK_ATOM_LIST* chained_atom_list, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE out_port,
                            DB_INPUT_PORT_TYPE in_port) const;
    void reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list, const std::vector<unsigned>& gids,
                                        const FTK_ATOM_LIST& atoms) const;
    void rewire_control_plane_bonding_bundle(const FTK_ATOM_LIST& atoms, unsigned iport_bundle_size,
                                             const DB_INPUT_PORT_TYPE* iport_bundle);
    void rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport, unsigned short oindex,
                              DB_INPUT_PORT_TYPE iport, unsigned short iindex);
    // A bonded PIPE atom takes the coding of its channel's first 8G receive PCS.
    void fixup_pipe_atom_parameters_for_control_plane_bonding();

    // Port rotation after placement: the netlist follows the clock ports the placer routed
    // to, through the steps shared with the Torvik module.
    using ITERM_SWAP_VECTOR = FTK_HSSI_ITERM_SWAP_VECTOR;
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
    void fixup_netlist_based_on_routing_for_output_port_rotation(std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> srcs,
                                                                 std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dsts);
    void fixup_netlist_based_on_routing_for_output_port_rotation(DEV_ELEMENT_ENUM src_dev_type,
                                                                 DB_OUTPUT_PORT_TYPE src_port_type,
                                                                 unsigned short src_port_index,
                                                                 DEV_ELEMENT_ENUM dst_dev_type,
                                                                 DB_INPUT_PORT_TYPE dst_port_type,
                                                                 unsigned short dst_port_index);
    void fixup_netlist_for_link_routing_in_output_port_rotation(const std::vector<FPP_LINK>& links,
                                                                CDB_ATOM_NODE* src_atom, FPP_CELL* src_parent_cell,
                                                                const FPP_SYMBOL& src_port_symbol,
                                                                DB_OUTPUT_PORT_TYPE src_port_type,
                                                                unsigned short src_port_index,
                                                                FPP_CELL* dst_parent_cell, CDB_ATOM_ITERM* dst_iterm);
    // One input pattern of the clock input rotation; only links from the source's own
    // cluster count.
    void fixup_netlist_based_on_routing(DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                        unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                        DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index);
    void keep_routed_iport(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type);
    void rotate_iterms_to_routed_port(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type,
                                      unsigned short dst_port_index, DB_INPUT_PORT_TYPE routed_port_type,
                                      unsigned short routed_port_index);
    void move_fanout_to(CDB_ATOM_ITERM* fanout_iterm, CDB_ATOM_NODE* new_src_atom, DB_OUTPUT_PORT_TYPE port,
                        unsigned short index);
    CDB_ATOM_NODE* find_any_atom_placed_in_location(FPP_LOCATION* location) const;
    FPP_LOCATION* find_descendant_location_with_re_as_port(FPP_LOCATION* top_level_location,
                                                           DYGR_BLK_PORT_INFO::TYPE direction,
                                                           DEV_GLOBAL_ID re_gid) const;
    void move_single_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type, unsigned short old_iport_index,
                           DB_INPUT_PORT_TYPE new_iport_type, unsigned short new_iport_index);
    static bool port_needs_post_processing(DB_INPUT_PORT_TYPE iport_type);
    void move_bundle_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type, DB_INPUT_PORT_TYPE new_iport_type);
    void fixup_atom_parameters_for_iterm_rotation(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                                  DB_INPUT_PORT_TYPE new_iport_type);
    static bool is_dual_x1_selector(int x1_clock_source_sel);
    static bool need_to_update_x1_clock_source_sel(DB_INPUT_PORT_TYPE old_iport_type, int x1_clock_source_sel);
    bool has_been_touched_before(CDB_ATOM_NODE* atom) const;
    void mark_tx_cgb_atom_as_touched(CDB_ATOM_NODE* atom);
    static void create_iterm_swap(DB_INPUT_PORT_TYPE port_a, DB_INPUT_PORT_TYPE port_b, const ITERM_SWAP_VECTOR& swaps,
                                  FTK_DR_HSSI_ITERM_SWAP& swap);
    void create_sorted_swaps(const ITERM_SWAP_VECTOR& recorded_swaps, ITERM_SWAP_VECTOR& completed_swaps) const;
    void commit_sorted_swaps(ITERM_SWAP_VECTOR swaps, CDB_ATOM_NODE* atom);
    void fixup_parameters_for_deferred_atoms(CDB_ATOM_NODE* atom, ITERM_SWAP_VECTOR swaps);
    static DB_INPUT_PORT_TYPE get_original_cdr_ref_clk_iport_from_enum(int cdr_refclk_select);
    // The swaps waiting for the deferred step, by atom id.
    const FTK_HSSI_ITERM_SWAP_MAP& deferred_iterm_swaps() const { return m_deferred_iterm_swaps; }
    // The ids of the CGB atoms whose x1 selection was rewritten, once per rewrite.
    const std::list<int, MEM_STL_ALLOCATOR<int>>& touched_tx_cgb_atoms() const { return m_touched_tx_cgb_atoms; }

private:
    template <class K, class V>
    using ORDERED_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    template <class T>
    using VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;

    FTK_HSSI_DEVICE_CONTEXT device_context() const;
    // The rotation form for a source of an output rotation group, the base form otherwise.
    void create_routing_with_rotation_check(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src,
                                            const std::vector<MCF_DESTINATION_PORT>& dsts, bool stop_at_boundary_types,
                                            bool link_to_existing_re_nodes);
    FPP_SYMBOL get_fpp_symbol(const char* symbol_name) const;

    VECTOR<FPP_SYMBOL> m_power_location_types;
    ORDERED_MAP<std::string, DEV_PAD*> m_pads_by_design_name;
    bool m_enable_merging;
    bool m_enable_hssi_pma_aux_duplication;
    bool m_enable_hssi_to_clkbuf;
    bool m_enable_pma_clock_to_clkbuf;
    bool m_enable_all_clkbuf_to_hssi;
    bool m_pcie_support;

public:
    // Each symbol's text is its member's name.
    FPP_SYMBOL TYPE;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL IO_PAD;
    FPP_SYMBOL JTAG_PAD;
    FPP_SYMBOL PROGRAMMING_PAD;
    FPP_SYMBOL DUAL_PURPOSE_PROGRAMMING_PAD;
    FPP_SYMBOL IO_OUTPUT_BUFFER;
    FPP_SYMBOL IO_INPUT_BUFFER;
    FPP_SYMBOL HSSI_TX_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_RX_CHANNEL_CLUSTER;
    FPP_SYMBOL CDR_PLL_MUX_CLUSTER;
    FPP_SYMBOL HSSI_REFCLK_CLUSTER;
    FPP_SYMBOL HSSI_SIX_PACK_CLUSTER;
    FPP_SYMBOL CDR_PLL_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X1_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X2_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X4_CLUSTER;
    FPP_SYMBOL HSSI_PCIE_HIP_X8_CLUSTER;
    FPP_SYMBOL DIFF_IO_OUT;
    FPP_SYMBOL DIFF_IO_IN;
    FPP_SYMBOL OPORT_TX_PCS_CLOCK_OUT;
    FPP_SYMBOL OPORT_RX_PCS_CLOCK_OUT;
    FPP_SYMBOL CLKENA;
    FPP_SYMBOL CLKMUX_GROUP;
    FPP_SYMBOL CLKENA_OPORT_OUTCLK;
    FPP_SYMBOL PLL_OUTPUT_COUNTER;
    FPP_SYMBOL OPORT_DIVCLK;
    FPP_SYMBOL PLL_REFCLK_SELECT;
    FPP_SYMBOL FRACTIONAL_PLL;
    FPP_SYMBOL F_PLL_GROUP;
    FPP_SYMBOL OPORT_TX_DUPLEX_OUT;
    FPP_SYMBOL OPORT_RX_DUPLEX_OUT;
    FPP_SYMBOL IPORT_TX_DUPLEX_IN;
    FPP_SYMBOL IPORT_RX_DUPLEX_IN;
    FPP_SYMBOL IPORT_CP_BONDING;
    FPP_SYMBOL OPORT_CP_BONDING;
    FPP_SYMBOL OPORT_HIPHARDRESET;
    FPP_SYMBOL GPIO;
    FPP_SYMBOL GPIO_HSSI;
    FPP_SYMBOL HSSI_MERGE_GROUP;
    FPP_SYMBOL HSSI_SNMM_INTERFACE_GROUP;
    FPP_SYMBOL CVP_HIP;
    FPP_SYMBOL CPRI_CHANNEL;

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
    using OTERM_VECTOR = FTK_MODULE_HSSI::OTERM_VECTOR;
    bool can_split_bonded_tx_cgb_group(CDB_ATOM_NODE* master_atom) const;
    CDB_ATOM_NODE* find_pll_driving_tx_cgb(CDB_ATOM_NODE* atom) const;
    void find_pll_driving_tx_cgb(FTK_ATOM_VECTOR* pll_atom_list, const FTK_ATOM_VECTOR& atoms) const;
    void rewire_bonded_tx_cgbs(const FTK_ATOM_VECTOR& cgbs, CDB_ATOM_NODE* master_atom);
    // A former master left out of `masters` loses its PLL.
    void rewire_pll_to_master_tx_cgbs(const FTK_ATOM_VECTOR& masters, CDB_ATOM_NODE* master_atom);
    void duplicate_pll_driving_tx_cgb(CDB_ATOM_NODE* atom);
    // Null, without `create`, for a PLL that has no lock output.
    CDB_ATOM_OTERM* find_pll_lock_oterm(CDB_ATOM_NODE* atom, bool create);
    void find_pll_lock_oterm(OTERM_VECTOR* oterm_list, const FTK_ATOM_VECTOR& atoms, bool create);
    CDB_ATOM_OTERM* build_and_logic_tree(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm);
    CDB_ATOM_OTERM* create_and_lcell(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm);
    void transfer_connections(const FTK_ITERM_VECTOR& iterms, CDB_ATOM_OTERM* new_oterm);
    void duplicate_bonded_tx_plls();
    // Into the dump folder, named after the revision, the label and the number.
    void dump_netlist(const char* label, int number) const;
};

using FTK_DR_HSSI_NETLIST_TRAVERSAL_CONNECTION = FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION;
CDB_ATOM_ITERM* ftk_dr_hssi_traverse_netlist(CDB_ATOM_NODE* atom, const FTK_DR_HSSI_NETLIST_TRAVERSAL_CONNECTION* walk);
// The clock generation blocks the master's bonded clock drives, by channel number; empty
// for an atom that is no clock generation block. The module's entry to the shared walk,
// which the split itself takes through its family table.
void ftk_dr_hssi_find_bonded_tx_cgbs(FTK_ATOM_VECTOR* bonded_atom_list, CDB_ATOM_NODE* master_atom);
