// The Torvik transceiver module: models the transceiver blocks for the periphery
// placer and rewrites the netlist to follow their placement.
#pragma once

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_io_std_and_supply_tables.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_common.h"
#include "host/cut/cut_enums.h"
#include "host/fpp/fpp_geometry.h"
#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_PAD;
class FITCC_MSGR;
class FTK_HSSI_CP_BONDING_UTIL;
class FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL;
class FTK_MERGE_ATOM_GROUPS;
class FTK_MODULE_HSSI_SYMBOL_TABLE;
class FTK_MODULE_YIC;
class MSG_POST;
struct FTK_HSSI_AUX_COPY_CONTEXT;
struct FTK_HSSI_ELEMENT_INPUT_PORT_INFO;
struct FTK_HSSI_ROTATION_CONTEXT;
struct FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO;

// The locations of the family's transceiver blocks.
extern const FTK_HSSI_LOCATION_FAMILY FTK_HSSI_LOCATION_TABLE;

// The transceiver supplies, in the order the power-down step walks them.
extern const DEV_POWER_SUPPLY_ENUM FTK_HSSI_POWER_SUPPLY[FTK_HSSI_POWER_SUPPLY_COUNT];

// One pending exchange of input terms of one atom: the term at the old port and index
// is to go to the new port.
struct FTK_HSSI_ITERM_SWAP {
    DB_INPUT_PORT_TYPE old_iport_type;
    uint16_t old_iport_index;
    CDB_ATOM_ITERM* old_iterm;
    DB_INPUT_PORT_TYPE new_iport_type;
    uint16_t new_iport_index;
    CDB_ATOM_ITERM* new_iterm;
};

// One step of a netlist walk: the kind of the atom reached, the input port it is entered
// by (unused in the first step) and the output port it is left by. A walk is an array
// whose last step leaves by DB_MAX_OUTPUT_PORT_TYPE.
struct FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION {
    DEV_ELEMENT_ENUM element;
    DB_INPUT_PORT_TYPE iport;
    DB_OUTPUT_PORT_TYPE oport;
};

// The input term of the last atom the walk reaches from `atom`; null when the start
// atom's kind is not the first step's or a step finds no fan-out of its kind and port.
// A step whose output port the current atom lacks is passed over.
CDB_ATOM_ITERM* ftk_hssi_traverse_netlist(CDB_ATOM_NODE* atom, const FTK_HSSI_NETLIST_TRAVERSAL_CONNECTION* walk);
unsigned ftk_hssi_get_channel_number(CDB_ATOM_NODE* atom);
// The clock generation blocks the master's bonded clock drives, by channel number; empty
// for an atom that is no clock generation block. The module's entry to the shared walk,
// which the split itself takes through its family table.
void ftk_hssi_find_bonded_tx_cgbs(FTK_ATOM_VECTOR* bonded_atom_list, CDB_ATOM_NODE* master_atom);
bool ftk_hssi_less_atom_channel_number(CDB_ATOM_NODE* a, CDB_ATOM_NODE* b);

// The atom's input term of the port and bit, created when missing: in the port's
// ordered slot, or in the unordered fan-in list.
CDB_ATOM_ITERM* ftk_hssi_create_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index);
// Clears every usage and makes the term serve as, and be filed by, the port; its index
// and its place in the fan-in array stay.
void ftk_hssi_retype_iterm(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE port);
void ftk_hssi_set_iterm_logical_vcc(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport, unsigned literal_index);

struct FTK_HSSI_DEVICE_CONTEXT;
struct FTK_HSSI_POWER_CONTEXT;
struct FTK_HSSI_ERRORCALL_TABLE;
struct FTK_HSSI_PAD_CONTEXT;
struct FTK_HSSI_PAD_OWNERS;

class FTK_MODULE_HSSI : public FTK_HSSI_MODULE_COMMON<FTK_MODULE_HSSI> {
public:
    MEM_CLASS_NEW_DELETE(FTK_MODULE_HSSI)

    FTK_MODULE_HSSI();
    ~FTK_MODULE_HSSI() override;
    FTK_MODULE_HSSI(const FTK_MODULE_HSSI&) = delete;
    FTK_MODULE_HSSI& operator=(const FTK_MODULE_HSSI&) = delete;

    bool create_device() override;
    bool cleanup_device() override;
    bool create_design() override;
    bool cleanup_design() override;
    // Returns only the early-silicon check's result.
    bool post_process_legal_placement() override;
    const std::string& name() const override;
    // The cluster that carries the port, and the port's symbol there; rotatable
    // groups share their first port's symbol.
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol(FPP_SYMBOL atom_type, DB_INPUT_PORT_TYPE port,
                                                           unsigned short index) const override;
    std::pair<FPP_SYMBOL, FPP_SYMBOL> oport_enum_to_symbol(FPP_SYMBOL atom_type, DB_OUTPUT_PORT_TYPE port,
                                                           unsigned short index) const override;

    static bool is_input_clock_port(DB_INPUT_PORT_TYPE port);
    static bool is_hardcoded_hssi_type(DEV_ELEMENT_ENUM element);

    using HSSI_ATOM = std::pair<CDB_ATOM_NODE*, FPP_SYMBOL>;
    // The transceiver atoms by id, as the last collect_hssi_atoms left them.
    const std::vector<HSSI_ATOM, MEM_STL_ALLOCATOR<HSSI_ATOM>>& hssi_atoms() const { return m_hssi_atoms; }
    // An LC PLL and the first CGB of its triplet that drives a bonding clock share a
    // cluster with that CGB's serializer.
    void create_lc_pll_channel_cluster_locations();
    // The transceivers' part of the placer's routing graph, built in its fixed steps.
    void create_routing_networks();
    // A counter whose DIVCLK element had no node before gets the new paths hung off its
    // port node (or that node's physical twin).
    void create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type,
                                                           DB_OUTPUT_PORT_TYPE src_port_type,
                                                           unsigned short src_port_index,
                                                           const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                           int max_rr_depth);
    // Transceiver clock outputs become fan-ins of the clock module's core routing.
    void create_routing_for_hssi_to_core_routing();
    // Edges from a routing-element kind straight into a block input go; the clock-select
    // inputs that several PLLs or reference clocks share get room for them.
    void remove_direct_connection_from_re_to_block_iport(DEV_ELEMENT_ENUM re_dev_type, DEV_ELEMENT_ENUM blk_dev_type,
                                                         DB_INPUT_PORT_TYPE blk_port_type);
    void handle_multiple_tx_plls();
    void handle_multiple_ref_clks();
    FTK_HSSI_PAD_CONTEXT pad_context() const;
    FTK_HSSI_PAD_OWNERS pad_owners() const;
    // Runs inside every periphery operation that places: unclustered cells fail it
    // always; capacities and PLL reference-clock sources only unless skipped.
    bool pre_placement_legality_checks() override;
    // Lists every offender before its one internal error.
    bool check_for_unclustered_cells();
    bool check_block_capacities(FITCC_MSGR& msgr);
    // Once per process on the G3 engineering-sample die: advice for LC PLLs on even rows
    // that use the 14G VCO; a placement that leaves an LC PLL out does not count.
    void warn_for_lc_plls_placed_on_even_locations() const;
    // False, with error 178017, when a placed and routed signal on the early-silicon part
    // uses a routing element of a disabled PMA triplet.
    bool check_disabled_re_usage_for_G3ES_2208C() const;
    // The one early-silicon part whose disabled PMA triplets leave their IQCLK lines unusable:
    // G3ES_2208C, the G3 engineering sample in the 2208-pin "C" package.
    static bool is_g3es_2208c_device();
    // The IQCLK routing elements at the places of that part's disabled PMA triplets, in
    // element order.
    std::vector<DEV_GLOBAL_ID> get_disabled_iqclk_re_gids() const;
    using FTK_MODULE::user_error_requirement;
    // A reference clock that its pins hold where only closed IQCLK lines reach a receiver
    // it feeds fails for want of that link's route, whatever requirement is asked.
    MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) override;
    // The link of a reference clock held where only closed routing reaches its receiver,
    // or null.
    const FPP_LINK* refclk_link_only_closed_routing_reaches(FPP_CELL* cell) const;
    bool user_type_description(FPP_SYMBOL type, std::string& text) override;
    std::string user_cell_description(const FPP_CELL* cell) override;
    // The failure callbacks' ports, hard IP and supplies of this family.
    FTK_HSSI_ERRORCALL_TABLE errorcall_table() const;

    // Design model: a leaf cell per transceiver atom, then the clusters, PLL channels,
    // links and special cells over them; a failing clustering rule stops the rest.
    bool create_leaf_cells(const FTK_MERGE_ATOM_GROUPS& groups);
    bool create_clustered_and_linked_cells(const FTK_MERGE_ATOM_GROUPS& groups);
    // A receive channel that the clustering linked from its transmit half links back.
    void create_missing_links_for_duplex_channels(const FPP_SYMBOL& cluster_type);
    // A transmit PLL and the clock generation block it feeds are placed together, with
    // the serializer that feeds the PLL back when there is one.
    bool create_pll_channel_cluster_cells();
    // The PLL channel offers the channel's PLD clock inputs too; the channel keeps its own.
    void copy_pld_clk_links_to_pll_channel_cluster_cell(FPP_CELL* pll_channel_cluster_cell,
                                                        const FPP_CELL* hssi_channel_cluster_cell);
    FTK_HSSI_AUX_COPY_CONTEXT aux_copy_context();
    // The clustering rules in the order the design model applies them; rules that make
    // no cluster only link.
    bool initialize_cell_clusterer(std::vector<FTK_CLUSTER_INFO>* cluster_infos);

    // The other half of a duplex channel; null for a channel without one.
    FPP_CELL* find_duplex_cell(FPP_CELL* src_cell) const;
    // The atoms placed at the node's location by path, or the cells' names when none
    // has an atom; empty for a node without location.
    void get_atom_or_cell_names_for_rr_node(const FPP_RR_NODE* rr_node, std::string& names) const;
    bool all_hssi_cells_placed();
    bool check_if_any_cell_with_pll_channel_as_parent(const CELLS& cells) const;
    // Whether the two inputs' sources can be treated as one: the same use, index and
    // atom type, and both cells placed on one mergeable location.
    bool check_if_input_sources_are_similar_and_same_location(CDB_ATOM_ITERM* iterm1, CDB_ATOM_ITERM* iterm2) const;
    // The far end of the chain through `port`; with a list, the cluster ancestors of the
    // chain's atoms from `atom` on. An atom met again ends the chain.
    CDB_ATOM_NODE* scan_atom_chain_through_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, FPP_SYMBOL cluster_type,
                                                 CELLS* cluster_cells) const;
    static bool on_any_atom(const CDB_ATOM_OTERM* oterm, const std::vector<CDB_ATOM_NODE*>& atoms);
    // {group, "type.port[index]"} with the index flag, {group, "type.port"} without.
    std::pair<FPP_SYMBOL, FPP_SYMBOL> iport_enum_to_symbol_for_ffpll(FPP_SYMBOL cell_type, FPP_SYMBOL group,
                                                                     DB_INPUT_PORT_TYPE port, unsigned short index,
                                                                     bool with_index) const;

    // Device-model helpers of the device stage, and searches over the placer's routing
    // graph. Fan-ins of an LC PLL reference clock that do not come from a reference-clock
    // divider go through one shared node that costs more.
    void create_routing_for_lc_pll();
    // On the early-silicon part the placer routes nothing over the IQCLK lines that the
    // check after placement refuses.
    void close_disabled_iqclk_routing();
    FPP_LOCATION* find_duplex_loc(FPP_LOCATION* src_loc) const;
    int find_number_of_routing_elements_of_blc_type(const std::vector<FPP_RR_NODE*>& rr_nodes,
                                                    DEV_ELEMENT_ENUM blc_type, const char* re_type_name) const;
    // The supply restrictions over Torvik's tables.
    FTK_HSSI_POWER_CONTEXT power_context() const;
    // Four clusters, one per lane width, for every enabled PCI Express hard IP.
    void create_special_locations_for_pcie_hip();
    void create_pcie_hip_cluster_location(unsigned int pcie_hip_gid, int index);
    // By TX channel cluster location id: the LC PLL location that drives the channel's CGB.
    using LOCATION_BY_ID = std::map<int, FPP_LOCATION*, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FPP_LOCATION*>>>;
    void create_tx_channel_to_lc_pll_map(LOCATION_BY_ID* tx_cgb_to_lc_pll_map);
    // A six-pack cluster per CDR PLL outside every six-pack that drives TX CGBs.
    void create_special_locations_for_xn_restrictions();
    // Feeders of a CGB's bonded-clock input that only reach its xN inputs.
    void create_routing_xn_attributes();
    void add_cvp_resource_to_pcie_hip(DEV_GLOBAL_ID pcie_hip_gid);
    void add_pcie_hip_hard_reset_route(DEV_GLOBAL_ID pcie_hip_gid);
    // Design side of the hard-IP and xN locations: a hard IP's cluster of its lanes and
    // TX PLL, its CVP requirement and its pin-driven hard reset; a six-pack per master CGB.
    bool create_special_cells_for_pcie_hip();
    bool create_pcie_hip_cluster_cell(FPP_CELL* cell, int index);
    // The cluster, the CvP requirement and the hard-reset link, each after the one before.
    bool create_pcie_hip_special_cells(FPP_CELL* cell, int index);
    bool add_cvp_requirement_to_pcie_hip(FPP_CELL* cell);
    bool add_pcie_hip_hard_reset_link(FPP_CELL* cell);
    // Transmit deskew of the control-plane-bonded groups after placement.
    void compute_tx_deskew_for_control_plane_bonding();
    FPP_CELL* find_master_cgb(const FPP_CELL* slave_cgb) const;
    void find_tx_plls(const FPP_CELL* tx_cgb, CELLS* tx_pll_cell_list) const;
    int find_pma_clock_delay_for_control_plane_bonding(bool* valid, FPP_CELL* tx_pll, FPP_CELL* master_cgb,
                                                       FPP_CELL* slave_cgb) const;
    int find_x6_clock_delay_for_control_plane_bonding(FPP_CELL* master_cgb, FPP_CELL* slave_cgb,
                                                      int delay_per_segment) const;
    void set_closest_clk_divtx_deskew_for_tx_ser(FPP_CELL* channel_cluster, int skew);
    // Null when the single descendant of the kind has no atom.
    CDB_ATOM_NODE* get_atom_for_single_descendant_cell(FPP_CELL* cell, DEV_ELEMENT_ENUM type) const;
    static DEV_POWER_REGION_ENUM get_power_region_for_loc(const FPP_LOCATION* loc);
    DEV_POWER_REGION_ENUM find_power_region_for_hssi_location(FPP_LOCATION* loc, DEV_POWER_SUPPLY_ENUM supply) const;
    static bool are_all_power_values_acceptable(std::span<const DEV_VOLTAGE_ENUM> required,
                                                std::span<const DEV_VOLTAGE_ENUM> legal);
    void get_disabled_pma_triplet_gids(DEV_GLOBAL_ID* gids, int count) const;
    // Netlist rewiring after placement. Those that edit through the atom-modification
    // utility run inside a periphery operation.
    using GID_VECTOR = std::vector<DEV_GLOBAL_ID, MEM_STL_ALLOCATOR<DEV_GLOBAL_ID>>;
    static void disconnect_iport_bundle(CDB_ATOM_NODE* atom, unsigned num_ports, const DB_INPUT_PORT_TYPE* iports,
                                        AMM_ATOM_MOD_UTILITY* atom_mod_util);
    static void connect_iport_bundle(CDB_ATOM_NODE* src_atom, CDB_ATOM_NODE* dst_atom, unsigned num_ports,
                                     const DB_OUTPUT_PORT_TYPE* oports, const DB_INPUT_PORT_TYPE* iports,
                                     AMM_ATOM_MOD_UTILITY* atom_mod_util);
    // The placed atoms by the order of their GIDs; atoms on one GID in list order.
    void reorder_atom_list_by_placement(FTK_ATOM_LIST* ordered_atom_list, const GID_VECTOR& gids,
                                        const FTK_ATOM_LIST& atoms) const;
    // The head's input is left undriven; every other atom's is driven by the atom before.
    void rewire_chained_atoms(const FTK_ATOM_LIST& atoms, DB_OUTPUT_PORT_TYPE oport, uint16_t oport_index,
                              DB_INPUT_PORT_TYPE iport, uint16_t iport_index);

    // Input-term swaps after routing and the parameters that follow the moved inputs.
    using ORDERED_MAP_OF_SWAPS =
        std::map<int, ITERM_SWAP_VECTOR, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, ITERM_SWAP_VECTOR>>>;
    // Moves at once, or records a swap while the atom's deferred inputs are rotated as
    // one permutation.
    void move_single_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type, uint16_t old_iport_index,
                           DB_INPUT_PORT_TYPE new_iport_type, uint16_t new_iport_index);
    static bool port_needs_post_processing(DB_INPUT_PORT_TYPE iport_type);
    // The recorded swaps, then the ones that close the permutation.
    void create_sorted_swaps(const ITERM_SWAP_VECTOR& recorded_swaps, ITERM_SWAP_VECTOR& completed_swaps) const;
    // Given the recorded swaps while the netlist still shows the logical inputs.
    void fixup_parameters_for_deferred_atoms(CDB_ATOM_NODE* atom, ITERM_SWAP_VECTOR swaps);
    void fixup_parameters_for_deferred_cdr_refclk_mux_atoms(CDB_ATOM_NODE* atom, const ITERM_SWAP_VECTOR& swaps);
    void fixup_parameters_for_deferred_tx_cgb_atoms(CDB_ATOM_NODE* atom, const ITERM_SWAP_VECTOR& swaps);
    void fixup_atom_parameters_for_iterm_rotation(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                                  DB_INPUT_PORT_TYPE new_iport_type);
    // Written once per physical input of a multiplexer or clock generation block.
    void set_logical_to_physical_mapping(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE logical_iport,
                                         DB_INPUT_PORT_TYPE physical_iport);
    void set_logical_to_physical_mapping_for_cdr_refclk_mux(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE logical_iport,
                                                            DB_INPUT_PORT_TYPE physical_iport);
    void set_logical_to_physical_mapping_for_tx_cgb(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE logical_iport,
                                                    DB_INPUT_PORT_TYPE physical_iport);
    bool logical_to_physical_mapping_already_set(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE physical_iport) const;
    static int get_enum_to_change_from_iport(DB_INPUT_PORT_TYPE iport_type);
    static bool is_dual_x1_selector(int x1_clock_source_sel);
    static bool is_bonding_port_on_tx_cgb(DB_INPUT_PORT_TYPE iport_type);
    // Port rotation after placement: the netlist follows the clock ports the placer
    // routed to. The clock inputs go first; the outputs see the netlist they left.
    void fixup_netlist_for_clock_input_rotation();
    // The module's side of the rotation steps both transceiver modules share.
    FTK_HSSI_ROTATION_CONTEXT rotation_context() const;
    // The bonded-clock input in `column` of the bundle `lead` leads; DB_MAX_INPUT_PORT_TYPE
    // when it leads none.
    static DB_INPUT_PORT_TYPE bonded_clk_bundle_port(DB_INPUT_PORT_TYPE lead, int column);
    void keep_routed_iport(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type);
    // A bonded-clock input moves its whole bundle; any other input moves alone.
    void rotate_iterms_to_routed_port(CDB_ATOM_NODE* dst_atom, DB_INPUT_PORT_TYPE dst_port_type,
                                      unsigned short dst_port_index, DB_INPUT_PORT_TYPE routed_port_type,
                                      unsigned short routed_port_index);
    // Parameters from the recorded swaps first, then the terms move.
    void post_process_input_rotation_for_deferred_atoms();
    void fixup_netlist_for_output_port_rotation();
    // None is left once the clock input rotation is over.
    bool has_mapped_iports() const { return !m_mapped_iports.empty(); }
    // The swaps waiting for the deferred step, by atom id.
    const ORDERED_MAP_OF_SWAPS& deferred_iterm_swaps() const { return m_deferred_iterm_swaps; }

    // Control-plane bonding: the order of candidate channels for a bonded group and the
    // rewiring of the chains between its PCS atoms.
    FTK_HSSI_CP_BONDING_UTIL* find_any_cp_bonding_util(const CELLS& cells) const;
    void set_cp_bonding_util_location_used_for(const CELLS& cells);
    // With `duplex`, a location of a receive channel stands for its duplex transmit partner.
    int control_plane_bonding_find_location_cost(FPP_LOCATION* location, bool duplex) const;
    bool control_plane_bonding_location_less(FPP_LOCATION* a, FPP_LOCATION* b, bool duplex) const;
    FPP_CELL* find_control_plane_bonding_master_cell(const CELLS& cells, FPP_SYMBOL pcs_cell_type,
                                                     const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) const;
    // Puts `new_atom` between the chained atoms above and below it (either may be null).
    static void connect_control_plane_bonding_ports(
        CDB_ATOM_NODE* above_atom, CDB_ATOM_NODE* new_atom, CDB_ATOM_NODE* below_atom,
        const DB_INPUT_PORT_TYPE* bottom_iports, unsigned num_bottom_iports, const DB_OUTPUT_PORT_TYPE* top_oports,
        unsigned num_top_oports, const DB_OUTPUT_PORT_TYPE* bottom_oports, unsigned num_bottom_oports,
        const DB_INPUT_PORT_TYPE* top_iports, unsigned num_top_iports, AMM_ATOM_MOD_UTILITY* atom_mod_util);
    CDB_ATOM_NODE* find_atom_and_location_name_for_10g_tx_pcs_comp_cnt_error_msg(std::string* location_name,
                                                                                 FPP_CELL* cell) const;
    void post_10g_tx_pcs_comp_cnt_error_msg(const CELLS& cells, const FTK_HSSI_CP_BONDING_UTIL* util);
    // Device side: a column utility per chain of PCS blocks.
    void create_control_plane_bonding_rr_node_for_pcs_blk(unsigned gid);
    void connect_control_plane_bonding_rr_nodes_based_on_mcf(unsigned gid, DB_OUTPUT_PORT_TYPE src_port_type,
                                                             unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                                             DB_INPUT_PORT_TYPE dst_port_type,
                                                             unsigned short dst_port_index);
    void create_location_id_to_control_plane_bonding_util_map();
    void create_pcs_location_id_to_control_plane_bonding_util_map(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE down_out,
                                                                  DB_INPUT_PORT_TYPE up_in, DB_OUTPUT_PORT_TYPE up_out,
                                                                  DB_INPUT_PORT_TYPE down_in,
                                                                  const FPP_SYMBOL& cluster_type);
    // Design side: a self-link on each master and unbonded channel (its own chain wire),
    // a link from each master to its slaves, and the group of each master.
    bool create_links_for_control_plane_bonding(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                DB_INPUT_PORT_TYPE down_in, DB_OUTPUT_PORT_TYPE down_out,
                                                DB_INPUT_PORT_TYPE up_in,
                                                const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    void create_slave_pcs_links_for_control_plane_bonding(CDB_ATOM_NODE* master_atom, FPP_CELL* master_cluster,
                                                          DB_OUTPUT_PORT_TYPE out_port, DB_INPUT_PORT_TYPE in_port,
                                                          CELLS* group);
    // A bonded channel's candidates, cheapest first for its group's column.
    void sort_locations(FPP_CELL* sample_cell, std::vector<FPP_LOCATION*>& locations) override;
    // Refuses a channel of a bonded transmit group (or the receiver beside it), and the
    // group's master clock generation block, where the group could no longer end on an
    // unbroken run of channels of one column: the check after placement would fail it.
    // A divider's AUX copy costs more away from the blocks that serve the divider's channels,
    // and waits for them to be placed.
    bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) override;
    FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) override;
    // Whether the group's placed channels, with `channel` at `channel_location_id` and
    // `master_cgb` at `master_cgb_location` (each when given), leave no more gaps than its
    // unplaced channels and its master clock generation blocks can fill.
    bool cp_bonded_group_may_stay_contiguous(const CELLS& group, const FPP_CELL* channel, int channel_location_id,
                                             const FPP_CELL* master_cgb, FPP_LOCATION* master_cgb_location) const;
    // The bonded group of a channel-cluster cell (master first); null for none.
    const CELLS* cp_bonded_group_of(const FPP_CELL* cell) const;
    // The column of a channel-cluster location id; null outside every column.
    FTK_HSSI_CP_BONDING_UTIL* cp_bonding_util_of(int location_id) const;
    const std::vector<FTK_HSSI_CP_BONDING_UTIL*, MEM_STL_ALLOCATOR<FTK_HSSI_CP_BONDING_UTIL*>>& cp_bonding_utils()
        const {
        return m_cp_bonding_utils;
    }

    // Bonded transmit groups: dummy channels in PLL channels that hold a master clock
    // generation block, and the contiguity of bonded chains (after placement).
    CDB_ATOM_NODE* duplicate_hssi_pma_aux_atom_for_refclk_divider(CDB_ATOM_NODE* aux_atom, CDB_ATOM_NODE* divider_atom);
    bool apply_duplicated_atom_location_constraints();
    void duplicate_bonded_tx_plls();
    // Asks for a second placement when it inserts a channel.
    void insert_dummy_channels();
    // The master's cell can be among them.
    CELLS find_slave_cgb_cells(const FPP_CELL* master_cgb_cell) const;
    void duplicate_tx_channel_cluster(CDB_ATOM_NODE* master_atom, const FPP_BBOX& master_bbox, FPP_CELL* above_channel,
                                      FPP_CELL* below_channel, AMM_ATOM_MOD_UTILITY* atom_mod_util);
    // False, with error 178018, when a bonded chain has a gap or spans columns.
    bool check_contiguity_of_bonded_channels();
    void check_contiguity_of_bonded_channels(FTK_ATOM_LIST* representatives, const FPP_SYMBOL& channel_type,
                                             const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL& param_util,
                                             DEV_ELEMENT_ENUM pcs_type, DB_INPUT_PORT_TYPE walk_port,
                                             DB_INPUT_PORT_TYPE end_port);
    // By atom id: the box each dummy channel's clock generation block must stay in.
    const std::map<int, FPP_BBOX, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FPP_BBOX>>>&
    duplicated_atom_bboxes() const {
        return m_duplicated_atom_bboxes;
    }
    // After placement the bonded chains follow the placement. False only when a 10G group
    // spans more channels than its compensation can absorb; the deskew then stays off.
    bool fixup_netlist_for_control_plane_bonding();
    void fixup_pipe_atom_parameters_for_control_plane_bonding();
    bool fixup_10g_tx_pcs_atom_parameters_for_control_plane_bonding();
    // The placed cell nearest the middle of the used span, a channel with the master CGB
    // first; its distance to the farther end goes to `cell_distance_to_edge`.
    FPP_CELL* find_best_cell_for_10g_tx_pcs_control_plane_bonding(int* cell_distance_to_edge, const CELLS& group,
                                                                  const FTK_HSSI_CP_BONDING_UTIL& util,
                                                                  int latency_per_channel, int max_cp_count);
    bool check_if_master_cgb_placed_in_channel_cluster(FPP_LOCATION* channel_cluster_location);
    // Post-placement merging of atoms that share a location; `reconfig_merged`, when
    // given, tells whether the reconfiguration log passed on a merge.
    void merge_atoms_after_placement(bool* reconfig_merged);
    // A transmit-channel CGB at a PLL channel's master CGB location is driven and set like it.
    void fixup_tx_cgb_before_merging();
    // A PLL's feedback comes from the serializer placed in its own channel.
    void fixup_pll_feedback_before_merging(const FPP_SYMBOL& pll_channel_cluster_type, DEV_ELEMENT_ENUM pll_type,
                                           DB_INPUT_PORT_TYPE feedback_iport);

    // SNMM interface cells. Before placement: atoms of different reconfiguration
    // controllers (or of none) keep off one location.
    bool create_snmm_interface_requirements();
    // Every SNMM cell placed, every cell that drives one's channel inputs, and every
    // cell whose placement the reconfiguration mapping reads.
    bool check_if_all_snmm_related_cells_are_placed() const;
    bool check_if_snmm_channel_inputs_are_placed(FPP_CELL* cell, DB_INPUT_PORT_TYPE port) const;
    bool check_if_reconfig_mapped_cells_are_placed() const;
    // Each location's SNMM atoms get their channel inputs rotated to the physical
    // channels of the sources, then the same channel-input connections.
    void fixup_netlist_for_snmm_interface();
    void rotate_snmm_channel_input(FPP_CELL* cell, DB_INPUT_PORT_TYPE port, unsigned num_channels, unsigned max_blocks,
                                   unsigned blocks_per_channel);
    // The position among the like channel blocks of the location's triplet (or, under a
    // setting, the pad's channel number modulo `num_channels`); -1 for none.
    int find_snmm_channel_id_for_location(FPP_LOCATION* location, int num_channels);
    void merge_snmm_channel_input(const std::vector<FPP_CELL*>& cells, DB_INPUT_PORT_TYPE port);

    // Read-only views for the steps and the tests.
    const std::vector<FPP_SYMBOL, MEM_STL_ALLOCATOR<FPP_SYMBOL>>& power_restricted_types() const {
        return m_power_restricted_types;
    }
    const DEV_PAD* pad_by_design_name(const std::string& name) const;
    bool enables_merging() const { return m_enable_merging; }
    bool enables_hssi_to_clkbuf() const { return m_enable_hssi_to_clkbuf; }

    // What the shared members take for this family.
    static const FTK_HSSI_MODULE_FAMILY& family();

private:
    friend class FTK_HSSI_MODULE_COMMON<FTK_MODULE_HSSI>;

    // The rotation form for a source of an output rotation group, the base form otherwise.
    void create_routing_with_rotation_check(DEV_ELEMENT_ENUM src_dev_type, int src_port_type,
                                            unsigned short src_port_index,
                                            const std::vector<MCF_DESTINATION_PORT>& dsts,
                                            bool stop_at_boundary_types, bool link_to_existing_re_nodes);
    void raise_shared_input_capacity(DEV_ELEMENT_ENUM element, DB_INPUT_PORT_TYPE port, int capacity,
                                     const char* symbol_condition, bool always_print);

    VECTOR<FPP_SYMBOL> m_power_restricted_types;
    ORDERED_MAP<std::string, DEV_PAD*> m_pad_by_design_name;
    bool m_enable_merging;
    bool m_enable_hssi_pma_aux_duplication;
    bool m_enable_hssi_to_clkbuf;
    bool m_enable_all_clkbuf_to_hssi;

private:
    FTK_MODULE_HSSI_SYMBOL_TABLE* m_symbol_table;
    bool m_leaf_elements_computed;
    bool m_is_leaf_element[DEV_ELEMENT_MAX];
    std::list<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>> m_touched_tx_cgb_atoms;
    // By atom id, not pointer: merges delete atoms.
    ORDERED_MAP_OF_SWAPS m_deferred_iterm_swaps;
    ORDERED_MAP<int, VECTOR<DB_INPUT_PORT_TYPE>> m_mapped_iports;
    VECTOR<HSSI_ATOM> m_hssi_atoms;
    VECTOR<FTK_HSSI_CP_BONDING_UTIL*> m_cp_bonding_utils;
    ORDERED_MAP<int, FTK_HSSI_CP_BONDING_UTIL*> m_pcs_location_id_to_cp_bonding_util;
    VECTOR<CELLS*> m_cp_bonded_cell_groups;
    ORDERED_MAP<int, CELLS*> m_cp_bonding_master_to_group;
    ORDERED_MAP<int, FPP_BBOX> m_duplicated_atom_bboxes;
    // The placement costs of the dividers' AUX copies, found by each design stage.
    FTK_HSSI_AUX_PARTNERS m_aux_copy_partners;
};

// The transceiver module of the family: Torvik's, or the Dralen and Mirtel one.
FTK_MODULE* ftk_create_hssi_module(DEV_FAMILY_ENUM family);
// Called by each transceiver module's destructor.
void ftk_hssi_module_destroyed(const FTK_MODULE* module);
