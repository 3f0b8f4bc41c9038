// What the Torvik transceiver module and the Dralen and Mirtel one share line for line:
// the symbol members, and the members that pass the module's own context and its
// family's tables to a step both run. Each module derives from
// FTK_HSSI_MODULE_COMMON<itself> and names its family's differences in its `family()`.
#pragma once

#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_io_std_and_supply_tables.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_enums.h"
#include "host/dev/dev_enums.h"
#include "host/dygr/dygr_blk_port_info.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_OTERM;
class DEV_PAD;
class FITCC_MSGR;
class FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL;
class FTK_MERGE_ATOM_GROUPS;
class FTK_MODULE_YIC;
class MSG_POST;
struct FTK_HSSI_DEVICE_CONTEXT;
struct FTK_HSSI_ITERM_SWAP;
struct FTK_HSSI_LOCATION_FAMILY;
struct FTK_HSSI_TX_PLL_SPLIT_TABLE;

// The module's vocabulary. Each symbol's text is its member's name; a family leaves null
// the symbols it has no use for (the ATT and LC PLL channel clusters and the xN route
// outside Torvik, the CPRI channel outside Dralen and Mirtel).
struct FTK_HSSI_MODULE_SYMBOLS {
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
    FPP_SYMBOL HSSI_TX_ATT_CHANNEL_CLUSTER;
    FPP_SYMBOL HSSI_RX_ATT_CHANNEL_CLUSTER;
    FPP_SYMBOL CDR_PLL_CHANNEL_CLUSTER;
    FPP_SYMBOL LC_PLL_CHANNEL_CLUSTER;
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
    FPP_SYMBOL HSSI_NO_XN_ROUTE;
    FPP_SYMBOL CPRI_CHANNEL;
};

// Which family's rows of the symbol look-up a module takes.
enum FTK_HSSI_SYMBOL_FAMILY : unsigned { FTK_HSSI_SYMBOLS_TK = 1, FTK_HSSI_SYMBOLS_DR = 2 };

// What a family differs in where the shared members need it.
struct FTK_HSSI_MODULE_FAMILY {
    FTK_HSSI_SYMBOL_FAMILY symbols;
    // The debug prefix, its tabs alone, and its indentation.
    const std::string* prefix;
    const std::string* prefix_tab_only;
    void (*indent_up)();
    void (*indent_dn)();
    // The first rotation group holding an output.
    const FTK_HSSI_OUTPUT_ROTATION_INFO* (*find_output_rotation_info)(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO&);
    // The core-clock inputs of the PCS a PLL channel offers too.
    std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> clkbuf_to_pcs_destinations;
    const FTK_HSSI_LOCATION_FAMILY* locations;
    const FTK_HSSI_TX_PLL_SPLIT_TABLE& (*tx_pll_split)();
    // Which element kinds count as transceiver leaves.
    FTK_HSSI_LEAF_RULES leaf_rules;
};

template <class MODULE>
class FTK_HSSI_MODULE_COMMON : public FTK_MODULE, public FTK_HSSI_MODULE_SYMBOLS {
public:
    using CELLS = std::vector<FPP_CELL*>;
    using OTERM_VECTOR = std::vector<CDB_ATOM_OTERM*, MEM_STL_ALLOCATOR<CDB_ATOM_OTERM*>>;
    using ITERM_SWAP_VECTOR = std::vector<FTK_HSSI_ITERM_SWAP, MEM_STL_ALLOCATOR<FTK_HSSI_ITERM_SWAP>>;

    // With the autodisable setting on, only a netlist with transceiver atoms needs the module.
    bool is_required() override;
    // Transceiver pads take the transceiver standard unless the user chose one.
    bool auto_promote_io_std() override;
    FPP_SYMBOL dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const override;
    FPP_SYMBOL get_atom_symbol(CDB_ATOM_NODE* atom) const override;
    // The symbol of the text, created with the value 0 when missing.
    FPP_SYMBOL get_fpp_symbol(const char* symbol_name) const;
    FTK_MODULE_YIC* find_yic_module() const;
    // Scans the device on the first call.
    bool is_hssi_type(DEV_ELEMENT_ENUM element);
    bool is_hssi_type(const FPP_SYMBOL& symbol);
    void compute_leaf_elements();
    // The transceiver atoms of the netlist with their cell types, by atom id.
    void collect_hssi_atoms();

    // Device stage: a location per enabled transceiver leaf block (the dump file, when
    // open, gets a line per block visited), then the family's channel clusters.
    void create_leaf_locations();
    void create_leaf_locations_recursive(unsigned int gid, FILE* out);
    void create_clustered_locations();
    void compute_leaf_elements_recursive(unsigned int gid);
    // The listed sibling blocks of every enabled leaf join the leaf's cluster location.
    void create_clustered_locations_from_blk_list(DEV_ELEMENT_ENUM leaf_dev_type, FPP_SYMBOL cluster_type,
                                                  std::span<const DEV_ELEMENT_ENUM> blk_types);
    // I/O clusters of ordinary pads offer GPIO_HSSI.
    void add_gpio_resource_to_non_hssi_pads();
    // Locations that already have a merge resource keep it.
    void create_merging_resource(FPP_SYMBOL location_type, bool allow_zero);
    void copy_merging_requirement_from_child(FPP_SYMBOL parent_type, FPP_SYMBOL child_type);
    // No cycle check: a location reached over two paths is listed twice.
    void find_dst_locs(FPP_LOCATION* src_loc, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_loc_type,
                       FPP_SYMBOL dst_port_type, std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth) const;
    // Never passes through another location's port.
    void find_dst_locs_recursive(FPP_RR_NODE* rr, FPP_SYMBOL dst_loc_type, FPP_SYMBOL dst_port_type,
                                 std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth, bool is_first_node) const;
    FPP_LOCATION* find_descendant_location_with_re_as_port(FPP_LOCATION* top_level_location,
                                                           DYGR_BLK_PORT_INFO::TYPE port_type,
                                                           DEV_GLOBAL_ID re_gid) const;
    // Appends every block of the kind whose input bit the output bit reaches within
    // `max_rr_depth` routing elements; a block reached over two branches is listed twice.
    void find_dst_blks(unsigned int src_blk_gid, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
                       DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                       int max_rr_depth, std::vector<unsigned int>& dst_blk_gids) const;
    void find_dst_blks_recursive(unsigned int re_gid, DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
                                 unsigned short dst_port_index, int max_rr_depth,
                                 std::vector<unsigned int>& path_re_gids, std::vector<unsigned int>& dst_blk_gids,
                                 bool is_source) const;
    // Routing steps: the two halves of each channel reach each other through duplex nodes.
    void create_routing_for_duplex_channels();
    // A PLL channel cluster offers the core-clock inputs of the PCS of its transmit
    // channel and of that channel's duplex partner.
    void create_routing_for_pll_channel_cluster_locations(const FPP_SYMBOL& cluster_type);
    void copy_pld_clk_routing_to_pll_channel_cluster_location(FPP_LOCATION* pll_channel_cluster_location,
                                                              FPP_LOCATION* hssi_channel_cluster_location);
    // Like the base builder, but the source's port node is a node of its own in front of
    // the routing element's node, as output rotation needs.
    void create_blk_to_blk_routing_from_mcf_for_output_port_rotation(DEV_ELEMENT_ENUM src_dev_type,
                                                                     DB_OUTPUT_PORT_TYPE src_port_type,
                                                                     unsigned short src_port_index,
                                                                     const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                     int max_rr_depth, bool stop_at_boundary_types,
                                                                     bool link_to_existing_re_nodes);
    // Device side of control-plane bonding: a wire per chained 8G PCS channel linked to
    // its chain neighbours.
    void create_routing_for_control_plane_bonding();
    void create_control_plane_bonding_routing_for_pcs_blk_type(DEV_ELEMENT_ENUM pcs_blk_type);
    // Supply restrictions: which location and cell types draw the supply, a location per
    // supply and strip, the cells' single voltages, and each in-use strip's voltages into
    // its power region.
    bool is_power_relevant_to_location_type(DEV_POWER_SUPPLY_ENUM power_supply, FPP_SYMBOL location_type) const;
    void create_special_locations_for_power_restrictions();
    bool create_special_cells_for_power_restrictions();
    void set_voltage_database_entries();

    // Design model. One pattern per destination port; a rotated PLL reference-clock
    // select input stands for both inputs it may be rotated to.
    void add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type, DB_OUTPUT_PORT_TYPE src_port,
                             std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);
    // Every source port with every destination port; a source of a rotation group stands
    // for each member of its group.
    void add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info,
                             std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                             std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);
    bool check_if_channel_cell_is_bonded(FPP_CELL* channel_cell, DEV_ELEMENT_ENUM pcs_type,
                                         const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    // A reference-clock divider without an auxiliary clock gets a copy of the PMA AUX
    // block of the channels it clocks.
    bool create_hssi_pma_aux_cells_for_refclk_divider(const FTK_MERGE_ATOM_GROUPS& groups);
    // The family's clusters, once every reference-clock divider sits in its pin's cluster;
    // false at the first that fails.
    bool cluster_hssi_cells();
    // The family's steps on each hard-IP cell of the element, numbered in name order;
    // after a failure the later cells are only counted.
    bool create_special_cells_for_each_pcie_hip(DEV_ELEMENT_ENUM hip_element,
                                                bool (MODULE::*steps)(FPP_CELL* cell, int index));
    // A six-pack per master CGB.
    bool create_special_cells_for_xn_restrictions();
    // Transceiver pads lose GPIO; every other pad's I/O cluster asks for GPIO_HSSI.
    bool remove_gpio_requirement_from_hssi_pads();
    bool add_gpio_requirement_to_non_hssi_pads();
    // False, with error 178000 added to `msgr`, when the design has more cells of the
    // type than the device has locations.
    bool check_block_capacity(FPP_SYMBOL blk_type, FITCC_MSGR& msgr);
    // `msgr` may be null: only the answer is wanted.
    bool check_cdr_lc_pll_pld_clk_input(FITCC_MSGR* msgr, DEV_ELEMENT_ENUM element, const DB_INPUT_PORT_TYPE* ports,
                                        unsigned num_ports);

    // Links between the placer's cells. The list forms keep the order of their inputs;
    // nothing is removed from an output list and duplicates stay.
    void find_dst_cells(FPP_CELL* src_cell, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                        FPP_SYMBOL dst_port_type, CELLS& dst_cells) const;
    void find_dst_cells(const CELLS& src_cells, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                        FPP_SYMBOL dst_port_type, CELLS& dst_cells) const;
    void find_src_cells(FPP_CELL* dst_cell, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                        FPP_SYMBOL src_port_type, CELLS& src_cells) const;
    void find_src_cells(const CELLS& dst_cells, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                        FPP_SYMBOL src_port_type, CELLS& src_cells) const;
    // Navigation over the placer's cells. Cells without an ancestor of the type are
    // skipped.
    void find_cluster_cells(CELLS* cluster_cell_list, const CELLS& cell_list, FPP_SYMBOL cluster_type) const;
    // In place; every cell must have an ancestor of the type.
    void convert_to_cluster_cells(CELLS* cell_list, FPP_SYMBOL cluster_type) const;
    void add_children_to_cluster(FPP_CELL* cluster_cell, const CELLS& cells) const;
    FPP_CELL* get_single_descendant_cell(FPP_CELL* cell, FPP_SYMBOL type) const;
    // Null when every pad is negative, or for a pad-less channel of an x8 hard IP or a
    // transmitter cluster.
    FPP_CELL* get_positive_io_pad_cell(FPP_CELL* channel_cell) const;
    // Where the channel's positive pad (or the channel) was placed; nothing when unplaced.
    void add_io_cell_pad_location_for_cluster_to_msg(MSG_POST* msg, FPP_CELL* channel_cell) const;
    CDB_ATOM_NODE* find_any_atom_placed_in_location(const FPP_LOCATION* location) const;
    static bool is_cdr_lc_pll_dedicated_clock_source(const CDB_ATOM_OTERM* oterm);

    // Placer callbacks: a transceiver failure in the module's own words, or null for
    // the placer's.
    MSG_POST* user_error_port_signal(FPP_CELL* cell, int code, bool* handled) override;
    using FTK_MODULE::user_error_link;
    MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) override;

    // Control-plane bonding after placement. Whether the chain from `src_gid` in the
    // ports' direction reaches `target_gid`.
    bool check_if_location_part_of_chain(unsigned src_gid, DB_OUTPUT_PORT_TYPE out_port, unsigned short out_index,
                                         unsigned target_gid, DEV_ELEMENT_ENUM pcs_type, DB_INPUT_PORT_TYPE in_port,
                                         unsigned short in_index) const;
    // Codes each placed slave by where it lies on the device chain from its master.
    void fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                         DB_INPUT_PORT_TYPE down_in, DB_OUTPUT_PORT_TYPE down_out,
                                                         DB_INPUT_PORT_TYPE up_in,
                                                         const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    // The blocks the chain reaches from `gid` in one direction, nearest first.
    void find_chained_gids(std::vector<unsigned>* chained_gid_list, DEV_ELEMENT_ENUM pcs_type, unsigned gid,
                           DB_OUTPUT_PORT_TYPE out_port, DB_INPUT_PORT_TYPE in_port) const;
    void rewire_atom_inputs_for_control_plane_bonding(DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out,
                                                      unsigned dn_iport_bundle_size,
                                                      const DB_INPUT_PORT_TYPE* dn_iport_bundle,
                                                      DB_OUTPUT_PORT_TYPE down_out, unsigned up_iport_bundle_size,
                                                      const DB_INPUT_PORT_TYPE* up_iport_bundle,
                                                      const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
    // Appends the atoms the chain reaches after `atom`; an atom met again ends it.
    void find_chained_atoms(FTK_ATOM_LIST* chained_atom_list, CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                            DB_INPUT_PORT_TYPE iport) const;
    // One direction of a chain follows the list's order.
    void rewire_control_plane_bonding_bundle(const FTK_ATOM_LIST& atoms, unsigned iport_bundle_size,
                                             const DB_INPUT_PORT_TYPE* iport_bundle);

    // Port rotation after placement. Each source with a rotation group stands for every
    // member of its group.
    void fixup_netlist_based_on_routing_for_output_port_rotation(
        std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> srcs, std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dsts);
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
    // Only the connected bits move; each keeps its index.
    void move_bundle_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type, DB_INPUT_PORT_TYPE new_iport_type);
    void move_fanout_to(CDB_ATOM_ITERM* fanout_iterm, CDB_ATOM_NODE* new_src_atom,
                        DB_OUTPUT_PORT_TYPE new_src_port_type, unsigned short new_src_port_index);
    static void create_iterm_swap(DB_INPUT_PORT_TYPE port_a, DB_INPUT_PORT_TYPE port_b, const ITERM_SWAP_VECTOR& swaps,
                                  FTK_HSSI_ITERM_SWAP& swap);
    void commit_sorted_swaps(ITERM_SWAP_VECTOR swaps, CDB_ATOM_NODE* atom);
    static DB_INPUT_PORT_TYPE get_original_cdr_ref_clk_iport_from_enum(int cdr_refclk_select);

    // Bonded transmit groups larger than one PLL may drive, split in the design stage over
    // the family's ports.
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
    // The output of a new logic cell, in the reference's partition, that is the AND of the terms.
    CDB_ATOM_OTERM* create_and_lcell(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm);
    // The AND of the terms from as few logic cells as the cells' input count allows;
    // a single term is its own AND.
    CDB_ATOM_OTERM* build_and_logic_tree(const OTERM_VECTOR& oterm_list, CDB_ATOM_OTERM* original_oterm);
    // The terms are all the fan-outs their source had before it was connected to the
    // logic that drives `new_oterm`, so that connection alone stays on it.
    void transfer_connections(const FTK_ITERM_VECTOR& iterms, CDB_ATOM_OTERM* new_oterm);
    // Into the dump folder, named after the revision, the label and the number.
    void dump_netlist(const char* label, int number) const;

protected:
    FTK_HSSI_MODULE_COMMON() = default;

    template <class K, class V>
    using ORDERED_MAP = std::map<K, V, std::less<K>, MEM_STL_ALLOCATOR<std::pair<const K, V>>>;
    template <class T>
    using VECTOR = std::vector<T, MEM_STL_ALLOCATOR<T>>;

    // What the device steps shared by both modules need of this one.
    FTK_HSSI_DEVICE_CONTEXT device_context() const;
    // The constructor's look-ups in their fixed order: the symbols up to GPIO, with the
    // table's two seeds after the receive channel cluster, then, after the constructor's
    // banner, the rest.
    void look_up_symbols_before_banner();
    void look_up_symbols_after_banner();
    // The supply symbols, the supply-restricted types (the table's symbols of
    // `power_elements`, then the reference-clock cluster), the table's seeds from the
    // symbol members, the pads by their design names, and no leaf kind computed yet.
    void finish_construction(FPP_SYMBOL (&supply_symbols)[FTK_HSSI_POWER_SUPPLY_COUNT],
                             VECTOR<FPP_SYMBOL>& power_types, std::span<const DEV_ELEMENT_ENUM> power_elements,
                             ORDERED_MAP<std::string, DEV_PAD*>& pads_by_design_name);

private:
    MODULE& self() { return static_cast<MODULE&>(*this); }
    const MODULE& self() const { return static_cast<const MODULE&>(*this); }
};
