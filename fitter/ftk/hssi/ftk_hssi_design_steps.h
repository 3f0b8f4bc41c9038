// Design-model steps both transceiver modules run, each over its own tables: leaf cells,
// clustering patterns and the searches over the placer's cells and links.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/hdb/hdb_instance_name.h"

class CDB_ATOM_OTERM;
class FITCC_ENV;
class FITCC_MSGR;
class FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL;
class FTK_MODULE_YIC;
class FPP_DESIGN;
class FPP_DEVICE;
class MSG_POST;

using FTK_HSSI_CELLS = std::vector<FPP_CELL*>;
using FTK_HSSI_ROTATION_FINDER = const FTK_HSSI_OUTPUT_ROTATION_INFO* (*)(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO&);

struct FTK_HSSI_DESIGN_CONTEXT {
    bool debug;
    bool enable_merging;
    FPP_SYMBOL merge_group;
    const std::string* prefix;
};

// The pad passes: the cluster types that own transceiver pads, and the symbols the passes
// read, each the module's own.
struct FTK_HSSI_PAD_CONTEXT {
    FPP_DESIGN* design;
    const std::string* prefix;
    std::array<FPP_SYMBOL, 5> pad_owning_types;
    size_t pad_owning_count;
    FPP_SYMBOL io_cluster;
    FPP_SYMBOL io_pad;
    FPP_SYMBOL gpio;
    FPP_SYMBOL gpio_hssi;
    FPP_SYMBOL programming_pad;
    FPP_SYMBOL jtag_pad;
};

// Transceiver pads take the transceiver standard unless the user chose one.
bool ftk_hssi_auto_promote_io_std(const FTK_HSSI_PAD_CONTEXT& c);
// Transceiver pads lose GPIO; every other pad's I/O cluster asks for GPIO_HSSI.
bool ftk_hssi_remove_gpio_requirement_from_hssi_pads(const FTK_HSSI_PAD_CONTEXT& c);
bool ftk_hssi_add_gpio_requirement_to_non_hssi_pads(const FTK_HSSI_PAD_CONTEXT& c);

// Enough locations of the type for its cells; else message 178000 named by the module's
// text of the type, or by the symbol when the module has none.
bool ftk_hssi_check_block_capacity(FPP_MODULE& m, FPP_DESIGN* design, FPP_DEVICE* device, FPP_SYMBOL blk_type,
                                   FITCC_MSGR& msgr);
// A reference-clock divider's clock or a PLL output counter's divided clock.
bool ftk_hssi_is_cdr_lc_pll_dedicated_clock_source(const CDB_ATOM_OTERM* oterm);

// What the cluster check knows of a module: leaf kinds that need no cluster, the clusters
// a leaf may sit in, the clusters that own pads and the enclosing clusters that may hold
// those pads for them.
struct FTK_HSSI_CLUSTER_CHECK {
    FPP_DESIGN* design;
    const std::string* prefix;
    void (*indent_up)();
    void (*indent_dn)();
    std::span<const FPP_SYMBOL> exempt_types;
    std::span<const FPP_SYMBOL> cluster_types;
    std::span<const FPP_SYMBOL> pad_owning_types;
    std::span<const FPP_SYMBOL> pad_holder_types;
    FPP_SYMBOL io_pad;
};
// Lists every offending cell before the one internal error.
bool ftk_hssi_check_for_unclustered_cells(const FTK_HSSI_CLUSTER_CHECK& c,
                                          const std::function<bool(const FPP_SYMBOL&)>& is_hssi_type);
// Every cell and port is looked at; 178008 names the CDR PLL behind a reference-clock
// select mux, with both atoms. No collector: the answer only.
bool ftk_hssi_check_cdr_lc_pll_pld_clk_input(FTK_MODULE& m, FPP_DESIGN* design, FITCC_MSGR* msgr, FPP_SYMBOL type,
                                             FPP_SYMBOL cdr_mux_type, FPP_SYMBOL cdr_pll_type,
                                             std::span<const DB_INPUT_PORT_TYPE> ports);

// Which clusters own transceiver pads and which hold channels that may own none.
struct FTK_HSSI_PAD_OWNERS {
    std::array<FPP_SYMBOL, 5> owning_types;
    size_t owning_count;
    const char* owning_condition;
    std::array<FPP_SYMBOL, 2> padless_owner_types;
    size_t padless_owner_count;
    const char* padless_condition;
    FPP_SYMBOL io_pad;
};
// The pad without NEGATIVE_PAD; null when every pad is negative or a pad-less channel
// has an owner that may hold its pads.
FPP_CELL* ftk_hssi_get_positive_io_pad_cell(const FTK_HSSI_PAD_OWNERS& owners, FPP_CELL* channel_cell);
// Where the positive pad (or the pad-less channel) was placed; nothing when unplaced.
void ftk_hssi_add_io_cell_pad_location_for_cluster_to_msg(const FTK_HSSI_PAD_OWNERS& owners, MSG_POST* msg,
                                                          FPP_CELL* channel_cell);

// Links of the cell at the port whose far end has the type and port; duplicates stay.
void ftk_hssi_find_dst_cells(FPP_CELL* src_cell, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_cell_type,
                             FPP_SYMBOL dst_port_type, FTK_HSSI_CELLS& dst_cells);
void ftk_hssi_find_src_cells(FPP_CELL* dst_cell, FPP_SYMBOL dst_port_type, FPP_SYMBOL src_cell_type,
                             FPP_SYMBOL src_port_type, FTK_HSSI_CELLS& src_cells);
void ftk_hssi_find_cluster_cells(FTK_HSSI_CELLS* cluster_cell_list, const FTK_HSSI_CELLS& cell_list,
                                 FPP_SYMBOL cluster_type);
FPP_CELL* ftk_hssi_get_single_descendant_cell(FPP_CELL* cell, FPP_SYMBOL type);
// Only the first child of the type speaks for the cluster.
void ftk_hssi_copy_merging_requirement_from_child(FPP_DESIGN* design, FPP_SYMBOL merge_group, FPP_SYMBOL parent_type,
                                                  FPP_SYMBOL child_type);
// One pattern per destination, any index; a rotated PLL reference-clock select input
// stands for both inputs the placer may rotate it to.
void ftk_hssi_add_to_cluster_info(const FTK_MODULE& m, FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type,
                                  DB_OUTPUT_PORT_TYPE src_port,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link);
// A source of a rotation group stands for every member of its group, in group order.
void ftk_hssi_add_to_cluster_info(const FTK_MODULE& m, FTK_CLUSTER_INFO* cluster_info,
                                  std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports, bool create_link,
                                  FTK_HSSI_ROTATION_FINDER find_rotation);

// Atoms of the family's transceiver kinds that the part has no block of: the user chose
// a part without the blocks the design needs. One error per kind, naming its first atom;
// false when any.
bool ftk_hssi_check_atoms_have_blocks(FITCC_ENV* env, DEV_FAMILY_ENUM family);

// Every reference-clock divider cell sits in a reference-clock cluster with its pin, which
// the clock module makes only where the pin's input buffer drives the divider directly.
// One error per divider that its pin reaches through a global clock buffer the clock module
// put in because the pin also clocks core logic, naming the divider and the pin; false
// when any.
bool ftk_hssi_check_refclk_dividers_clustered(FPP_DESIGN* design, FPP_SYMBOL divider_type, FPP_SYMBOL refclk_cluster);

// The design's cells by name: clusters numbered in this order keep their numbers whatever
// the file's order of atoms, which the design's own order follows.
std::vector<FPP_CELL*> ftk_hssi_cells_by_name(FPP_DESIGN* design);

// A cell per collected (atom, type) pair in list order, each in its merge group.
template <class MODULE, class ATOMS>
void ftk_hssi_create_leaf_cells_for_atoms(MODULE& m, const ATOMS& atoms, const FTK_MERGE_ATOM_GROUPS& groups,
                                          const FTK_HSSI_DESIGN_CONTEXT& c) {
    for (const auto& hssi_atom : atoms) {
        if (c.debug)
            ftk_msg_debug("%s Creating Leaf FPP_CELL for %s", c.prefix->c_str(),
                          hssi_atom.first->get_name()->get_short_hpath().c_str());
        FPP_CELL* cell = m.create_cell(hssi_atom.second, hssi_atom.first);
        if (c.enable_merging) groups.add_requirement(cell, c.merge_group);
    }
    if (c.enable_merging && c.debug) groups.print_debug_msgs();
}

// One side of a clustering pattern: an element kind, or the module's symbol for a cell
// type the transceiver blocks do not own.
template <class MODULE>
struct FTK_HSSI_CLUSTER_END {
    DEV_ELEMENT_ENUM element;
    FPP_SYMBOL MODULE::*symbol;
};

// A row stands for one pattern per source port of [src_port, src_port + src_ports) and,
// inside it, per destination port: every stride-th port of the array when given, else
// the range. An index of -1 is any.
template <class MODULE>
struct FTK_HSSI_CLUSTER_ROW {
    FTK_HSSI_CLUSTER_END<MODULE> src;
    int src_port;
    int src_ports;
    int src_index;
    FTK_HSSI_CLUSTER_END<MODULE> dest;
    int dest_port;
    int dest_ports;
    const DB_INPUT_PORT_TYPE* dest_port_array;
    int dest_port_stride;
    int dest_index;
    bool link;
};

template <class MODULE>
FPP_SYMBOL ftk_hssi_cluster_end_symbol(const MODULE& m, const FTK_HSSI_CLUSTER_END<MODULE>& end) {
    return end.symbol != nullptr ? m.*end.symbol : m.dev_element_enum_to_symbol(end.element);
}

template <class MODULE>
void ftk_hssi_add_cluster_rows(const MODULE& m, FTK_CLUSTER_INFO* info,
                               std::span<const FTK_HSSI_CLUSTER_ROW<MODULE>> rows) {
    constexpr unsigned short any_index = 0xFFFF;
    for (const FTK_HSSI_CLUSTER_ROW<MODULE>& row : rows) {
        const FPP_SYMBOL src_type = ftk_hssi_cluster_end_symbol(m, row.src);
        const FPP_SYMBOL dest_type = ftk_hssi_cluster_end_symbol(m, row.dest);
        const unsigned short src_index = row.src_index < 0 ? any_index : static_cast<unsigned short>(row.src_index);
        const unsigned short dest_index =
            row.dest_index < 0 ? any_index : static_cast<unsigned short>(row.dest_index);
        for (int s = 0; s < row.src_ports; ++s) {
            for (int d = 0; d < row.dest_ports; ++d) {
                const DB_INPUT_PORT_TYPE dest_port =
                    row.dest_port_array != nullptr ? row.dest_port_array[d * row.dest_port_stride]
                                                   : static_cast<DB_INPUT_PORT_TYPE>(row.dest_port + d);
                info->connections.emplace_back(src_type, static_cast<DB_OUTPUT_PORT_TYPE>(row.src_port + s),
                                               src_index, dest_type, dest_port, dest_index, row.link, false);
            }
        }
    }
}

// The channel's one PCS of the kind answers; a channel without one is not bonded.
bool ftk_hssi_check_if_channel_cell_is_bonded(FPP_CELL* channel_cell, FPP_SYMBOL pcs_type,
                                              const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util);
// The channel's core-clock links, one core interface per destination row, repeated into
// the PLL channel so that its location's copied routing carries them.
void ftk_hssi_copy_pld_clk_links_to_pll_channel_cluster_cell(
    const FTK_MODULE& m, FPP_CELL* pll_channel_cluster_cell, const FPP_CELL* hssi_channel_cluster_cell,
    std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> destinations);
// The PLL's first serializer feedback starts from a private copy inside the PLL channel;
// later ones stay. False when the PLL has none.
bool ftk_hssi_create_pll_channel_feedback_cell(FTK_MODULE& m, FTK_MODULE_YIC* yic, FPP_CELL* pll_channel_cluster_cell,
                                               FPP_CELL* pll_cell, FPP_SYMBOL feedback_out, FPP_SYMBOL feedback_in,
                                               FPP_SYMBOL merge_group);

// What one family's PLL-channel cluster cells take from its module: its cluster kinds
// (no LC PLL channel cluster for a family without LC PLLs), its CGB and PLL ports, its
// PCS core-clock destinations, whether a slave's 10G TX PCS may bond it, the xN-free
// route for the bonded links of a PLL channel with a feedback copy (FPP_NULL: the links
// stay as made) and the module's reroute settings, read once.
struct FTK_HSSI_PLL_CHANNEL_FAMILY {
    FPP_DESIGN* design;
    FTK_MODULE_YIC* yic;
    FPP_SYMBOL cdr_pll_channel_cluster;
    FPP_SYMBOL lc_pll_channel_cluster;
    FPP_SYMBOL cdr_pll_mux_cluster;
    FPP_SYMBOL tx_channel_cluster;
    FPP_SYMBOL rx_channel_cluster;
    FPP_SYMBOL tx_duplex_out;
    FPP_SYMBOL rx_duplex_in;
    FPP_SYMBOL merge_group;
    FPP_SYMBOL cgb_cdr_clock_in;
    FPP_SYMBOL bonded_clock_out;
    FPP_SYMBOL bonded_clock_in;
    FPP_SYMBOL feedback_out;
    FPP_SYMBOL cdr_pll_feedback_in;
    FPP_SYMBOL lc_pll_feedback_in;
    FPP_SYMBOL no_xn_route;
    bool tx_10g_bonding;
    bool always_reroute_tx_pld_clk;
    bool always_reroute_rx_pld_clk;
    std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> pld_clk_destinations;
};
// A PLL channel per unclustered CGB clocked by a PLL: the PLL (a CDR PLL with its
// multiplexer) and the CGB, the PLL's serializer feedback copy, and the core clocks of
// its first slave's channels when they are bonded on the control plane.
bool ftk_hssi_create_pll_channel_cluster_cells(FTK_MODULE& m, const FTK_HSSI_PLL_CHANNEL_FAMILY& f);

// What the AUX copy for an undriven reference-clock divider reads; an LC PLL type of
// FPP_NULL for a family without LC PLLs.
struct FTK_HSSI_AUX_COPY_CONTEXT {
    FPP_DESIGN* design;
    FPP_SYMBOL refclk_cluster;
    FPP_SYMBOL cdr_pll_mux_cluster;
    FPP_SYMBOL rx_channel_cluster;
    FPP_SYMBOL tx_channel_cluster;
    FPP_SYMBOL divider_type;
    FPP_SYMBOL aux_type;
    FPP_SYMBOL cgb_type;
    FPP_SYMBOL lc_pll_type;
    FPP_SYMBOL refclk_out;
    FPP_SYMBOL mux_refclk_in;
    FPP_SYMBOL lc_pll_refclk_in;
    FPP_SYMBOL clkcdr_out;
    FPP_SYMBOL lc_pll_cgb_out;
    FPP_SYMBOL cgb_cdr_clock_in;
    FPP_SYMBOL aux_clock_in;
    FPP_SYMBOL aux_clock_out;
    FPP_SYMBOL merge_group;
    bool enable_merging;
    // Links already there are not made twice.
    bool unless_exists;
    // Filled afresh, when given, for the placement's costs.
    FTK_HSSI_AUX_PARTNERS* partners;
};

// What the families' AUX copies differ in.
struct FTK_HSSI_AUX_COPY_FAMILY {
    // LC PLLs, besides CDR PLL multiplexers, clock the channels' CGBs.
    bool lc_plls;
    bool unless_exists;
};

// The AUX copy's context of a module of the family; the design, the symbol table and the
// partners are the module's own.
template <class MODULE>
FTK_HSSI_AUX_COPY_CONTEXT ftk_hssi_aux_copy_context(const MODULE& m, const FTK_HSSI_AUX_COPY_FAMILY& f,
                                                    FPP_DESIGN* design, FTK_MODULE_HSSI_SYMBOL_TABLE* table,
                                                    FTK_HSSI_AUX_PARTNERS* partners) {
    constexpr DB_INPUT_PORT_TYPE cdr_mux_refclk_input = static_cast<DB_INPUT_PORT_TYPE>(4698);
    constexpr DB_INPUT_PORT_TYPE lc_pll_refclk_input = static_cast<DB_INPUT_PORT_TYPE>(6068);
    constexpr DB_OUTPUT_PORT_TYPE lc_pll_cgb_output = static_cast<DB_OUTPUT_PORT_TYPE>(6981);
    constexpr DB_INPUT_PORT_TYPE cgb_cdr_clock_input = static_cast<DB_INPUT_PORT_TYPE>(4769);
    constexpr DB_INPUT_PORT_TYPE aux_clock_input = static_cast<DB_INPUT_PORT_TYPE>(4752);
    constexpr DB_OUTPUT_PORT_TYPE aux_clock_output = static_cast<DB_OUTPUT_PORT_TYPE>(5759);
    return {design,
            m.HSSI_REFCLK_CLUSTER,
            m.CDR_PLL_MUX_CLUSTER,
            m.HSSI_RX_CHANNEL_CLUSTER,
            m.HSSI_TX_CHANNEL_CLUSTER,
            m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER),
            m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_AUX),
            m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB),
            f.lc_plls ? m.dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL) : FPP_NULL,
            table->lookup(DB_OPORT_REFCLKOUT),
            table->lookup(cdr_mux_refclk_input),
            f.lc_plls ? table->lookup(lc_pll_refclk_input) : FPP_NULL,
            table->lookup(DB_OPORT_CLKCDR),
            f.lc_plls ? table->lookup(lc_pll_cgb_output) : FPP_NULL,
            table->lookup(cgb_cdr_clock_input),
            table->lookup(aux_clock_input),
            table->lookup(aux_clock_output),
            m.HSSI_MERGE_GROUP,
            m.enables_merging(),
            f.unless_exists,
            partners};
}

// The AUX cells that clock the buffers of the channels a reference-clock cluster's divider
// clocks (through a CDR PLL multiplexer or an LC PLL and the channels' CGBs), in the
// order of the channels.
void ftk_hssi_find_refclk_channel_aux_cells(FPP_CELL* refclk_cell, const FTK_HSSI_AUX_COPY_CONTEXT& c,
                                            FTK_HSSI_CELLS& aux_cells);

// Whether an AUX cell clocks a receive or transmit channel.
bool ftk_hssi_aux_cell_clocks_channels(const FPP_CELL* aux_cell, const FTK_HSSI_AUX_COPY_CONTEXT& c);

// A divider's AUX copy belongs beside a block that clocks the divider's channels: there the
// merge folds it into that block. Placed where none of its placed partners is, it costs
// one more: the merge would tie the divider to a block of other channels, a tie that a
// later fit of the netlist would have to follow.
int ftk_hssi_aux_copy_placement_cost(const FTK_HSSI_AUX_PARTNERS& partners, const FPP_CELL* cell,
                                     const FPP_LOCATION* location);

// A partner to place before the AUX copy, while none is placed: a copy placed first takes a
// block by its own ties, and the channels it is to merge beside may then go elsewhere.
FPP_CELL* ftk_hssi_aux_copy_partner_to_place(const FTK_HSSI_AUX_PARTNERS& partners, const FPP_CELL* cell);

// A divider whose AUX clock input is undriven gets a copy of the AUX block of a channel
// its clock reaches, placeable beside the original and merged with it afterwards.
template <class MODULE>
bool ftk_hssi_create_hssi_pma_aux_cells_for_refclk_divider(MODULE& m, const FTK_MERGE_ATOM_GROUPS& groups,
                                                           const FTK_HSSI_AUX_COPY_CONTEXT& c) {
    const DB_INPUT_PORT_TYPE aux_clock_input = static_cast<DB_INPUT_PORT_TYPE>(4752);
    if (c.partners != nullptr) c.partners->clear();
    for (FPP_CELL* refclk_cell : c.design->get_cells(c.refclk_cluster)) {
        FPP_CELL* divider_cell = ftk_hssi_get_single_descendant_cell(refclk_cell, c.divider_type);
        CDB_ATOM_NODE* refclk_divider_atom =
            divider_cell != nullptr ? FTK_MODULE::get_atom_from_fpp_cell(divider_cell) : nullptr;
        FTK_IE_UNLESS(refclk_divider_atom != NULL);
        const CDB_ATOM_ITERM* aux_iterm = refclk_divider_atom->get_input_term_by_type(aux_clock_input, 0);
        if (aux_iterm != nullptr && aux_iterm->get_source() != nullptr) {
            // A copy an earlier operation of the fit made drives it.
            FPP_CELL* source_cell =
                c.partners != nullptr ? c.design->get_cell_by_payload(static_cast<int64_t>(
                                            aux_iterm->get_source()->get_my_node()->get_id()))
                                      : nullptr;
            if (source_cell != nullptr && source_cell->type() == c.aux_type &&
                !ftk_hssi_aux_cell_clocks_channels(source_cell, c)) {
                FTK_HSSI_CELLS& partners = (*c.partners)[source_cell->id()];
                ftk_hssi_find_refclk_channel_aux_cells(refclk_cell, c, partners);
            }
            continue;
        }

        FTK_HSSI_CELLS aux_cells;
        ftk_hssi_find_refclk_channel_aux_cells(refclk_cell, c, aux_cells);
        if (aux_cells.empty()) continue;
        FPP_CELL* aux_cell = aux_cells.front();
        CDB_ATOM_NODE* hssi_pma_aux_atom = FTK_MODULE::get_atom_from_fpp_cell(aux_cell);
        FTK_IE_UNLESS(hssi_pma_aux_atom != NULL);
        CDB_ATOM_NODE* dup_atom = m.duplicate_hssi_pma_aux_atom_for_refclk_divider(hssi_pma_aux_atom,
                                                                                  refclk_divider_atom);
        FPP_CELL* dup_cell = m.create_cell(c.aux_type, dup_atom);
        std::vector<FPP_LINK> incoming;
        for (const FPP_LINK* link : aux_cell->links())
            if (link->dst() == aux_cell) incoming.push_back(*link);
        for (const FPP_LINK& link : incoming) {
            if (c.unless_exists)
                FPP_LINK::create_unless_exists(link.src(), link.src_port(), dup_cell, link.dst_port(),
                                               link.symbols());
            else
                FPP_LINK::create(link.src(), link.src_port(), dup_cell, link.dst_port(), {});
        }
        if (c.unless_exists)
            FPP_LINK::create_unless_exists(dup_cell, c.aux_clock_out, refclk_cell, c.aux_clock_in, {});
        else
            FPP_LINK::create(dup_cell, c.aux_clock_out, refclk_cell, c.aux_clock_in, {});
        if (c.enable_merging) groups.add_requirement(dup_cell, hssi_pma_aux_atom, c.merge_group, 0);
        if (c.partners != nullptr) (*c.partners)[dup_cell->id()] = aux_cells;
    }
    return true;
}

// A cell has one parent: one already held elsewhere keeps its place, with a debug line
// naming it. False then.
bool ftk_hssi_add_child_unless_parented(const std::string& prefix, FPP_CELL* cluster_cell, FPP_CELL* child_cell);

// One six-pack per master CGB outside a wider hard IP and outside a PLL channel that
// drives 1 to 6 slave channels: the slaves, their receive partners and the master's
// first CDR PLL; the module's own cell helpers and symbols.
template <class MODULE>
bool ftk_hssi_create_special_cells_for_xn_restrictions(MODULE& m, FPP_DESIGN* design, const std::string& prefix) {
    using CELLS = std::vector<FPP_CELL*>;
    constexpr size_t max_slaves = 6;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    const FPP_SYMBOL cgb_type = table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const FPP_SYMBOL cdr_pll_type = table->lookup(DEV_ELEMENT_CDR_PLL);
    const FPP_SYMBOL bonded_clock_out = table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800));
    const FPP_SYMBOL bonded_clock_in = table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4774));
    const FPP_SYMBOL cdr_clock_in = table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4769));
    const std::vector<FPP_CELL*> cells = ftk_hssi_cells_by_name(design);
    int count = 0;
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != cgb_type) continue;
        // A hard IP wider than one lane already fixes where its bonded channels go.
        if (cell->ancestor(m.HSSI_PCIE_HIP_X2_CLUSTER) != nullptr ||
            cell->ancestor(m.HSSI_PCIE_HIP_X4_CLUSTER) != nullptr ||
            cell->ancestor(m.HSSI_PCIE_HIP_X8_CLUSTER) != nullptr)
            continue;
        CELLS slaves;
        m.find_dst_cells(cell, bonded_clock_out, cgb_type, bonded_clock_in, slaves);
        // A master in a PLL channel drives its slaves off the xN lines and has no channel
        // of its own to anchor a six-pack.
        if (m.check_if_any_cell_with_pll_channel_as_parent(slaves) ||
            m.check_if_any_cell_with_pll_channel_as_parent({cell}))
            continue;
        m.convert_to_cluster_cells(&slaves, m.HSSI_TX_CHANNEL_CLUSTER);
        if (slaves.empty() || slaves.size() > max_slaves) continue;
        // The links' order follows the file's order of atoms; the placer takes the children in turn.
        std::stable_sort(slaves.begin(), slaves.end(),
                         [](const FPP_CELL* a, const FPP_CELL* b) { return a->name() < b->name(); });

        FPP_CELL* six_pack = m.create_cell(m.HSSI_SIX_PACK_CLUSTER,
                                           std::string(m.HSSI_SIX_PACK_CLUSTER.cname()) + "_" + std::to_string(count));
        for (FPP_CELL* tx_channel_cell : slaves) {
            FTK_IE_UNLESS_TEXT(tx_channel_cell != NULL && tx_channel_cell->type() == m.HSSI_TX_CHANNEL_CLUSTER,
                               "tx_channel_cell != NULL && tx_channel_cell->type() == HSSI_TX_CHANNEL_CLUSTER");
            if (tx_channel_cell->parent() == six_pack) continue;
            if (!ftk_hssi_add_child_unless_parented(prefix, six_pack, tx_channel_cell)) continue;
            CELLS dst_cells;
            m.find_dst_cells(tx_channel_cell, m.OPORT_TX_DUPLEX_OUT, m.HSSI_RX_CHANNEL_CLUSTER, m.IPORT_RX_DUPLEX_IN,
                             dst_cells);
            if (dst_cells.empty()) continue;
            FTK_IE_UNLESS(dst_cells.size() == 1);
            ftk_hssi_add_child_unless_parented(prefix, six_pack, dst_cells.front());
        }
        FPP_CELL* master_tx_channel_cell = cell->ancestor(m.HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS(master_tx_channel_cell != 0);
        const CELLS master_cgbs = master_tx_channel_cell->children(cgb_type);
        if (master_cgbs.size() != 1) FTK_IE("No CGB in master channel");
        CELLS cdr_plls;
        m.find_src_cells(master_cgbs.front(), cdr_clock_in, cdr_pll_type, table->lookup(DB_OPORT_CLKCDR), cdr_plls);
        m.convert_to_cluster_cells(&cdr_plls, m.CDR_PLL_MUX_CLUSTER);
        if (!cdr_plls.empty() && cdr_plls.front()->ancestor(m.HSSI_SIX_PACK_CLUSTER) == nullptr)
            ftk_hssi_add_child_unless_parented(prefix, six_pack, cdr_plls.front());
        ++count;
    }
    return true;
}

// What one family's hard-IP cluster cell takes from its module: the hard IP's kind and the
// text of its check, whether lane 0's CGB may sit deeper than a child of its channel, how
// the master CGB of a bonded lane and a CGB's TX PLLs are found.
struct FTK_HSSI_HIP_FAMILY {
    DEV_ELEMENT_ENUM hip_element;
    const char* hip_type_condition;
    bool lane_cgb_at_any_depth;
    const std::string* prefix;
};

// One hard IP's cluster cell, its width by its lane count: the hard IP, its receive and
// transmit channels and its TX PLL, which an x8 cluster keeps in the receive channel paired
// with the master's (an LC PLL beside it).
template <class MODULE, class FIND_MASTER, class FIND_TX_PLLS>
bool ftk_hssi_create_pcie_hip_cluster_cell(MODULE& m, FPP_CELL* cell, int index, const FTK_HSSI_HIP_FAMILY& f,
                                           FIND_MASTER find_master, FIND_TX_PLLS find_tx_plls) {
    using CELLS = std::vector<FPP_CELL*>;
    constexpr int hip_lanes = 8;
    constexpr size_t lane_counts[] = {1, 2, 4, 8};
    constexpr int x1 = 0;
    constexpr int x8 = 3;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    FTK_IE_UNLESS_TEXT(cell->type() == table->lookup(f.hip_element), f.hip_type_condition);
    const FPP_SYMBOL rx_pld_type = table->lookup(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL tx_pld_type = table->lookup(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL cgb_type = table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);

    CELLS rx_cells;
    for (int lane = 0; lane < hip_lanes; ++lane)
        m.find_src_cells(cell, table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4141 + lane)), rx_pld_type,
                         table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5827)), rx_cells);
    m.convert_to_cluster_cells(&rx_cells, m.HSSI_RX_CHANNEL_CLUSTER);
    CELLS tx_cells;
    for (int lane = 0; lane < hip_lanes; ++lane)
        m.find_dst_cells(cell, table->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5264 + lane)), tx_pld_type,
                         table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4851)), tx_cells);
    m.convert_to_cluster_cells(&tx_cells, m.HSSI_TX_CHANNEL_CLUSTER);

    if (rx_cells.size() != tx_cells.size())
        FTK_IE(("Different number of RX (" + std::to_string(rx_cells.size()) + ") and TX (" +
                std::to_string(tx_cells.size()) + ") connected to HIP")
                   .c_str());
    const FPP_SYMBOL cluster_types[] = {m.HSSI_PCIE_HIP_X1_CLUSTER, m.HSSI_PCIE_HIP_X2_CLUSTER,
                                        m.HSSI_PCIE_HIP_X4_CLUSTER, m.HSSI_PCIE_HIP_X8_CLUSTER};
    int width = -1;
    for (int w = 0; w < static_cast<int>(std::size(lane_counts)); ++w)
        if (lane_counts[w] == rx_cells.size()) width = w;
    if (width < 0) FTK_IE("Unexpected number of RX/TX connected to HIP, must be either 1/2/4/8");
    const FPP_SYMBOL cluster_type = cluster_types[width];

    FPP_CELL* cluster_cell = m.create_cell(cluster_type, std::string(cluster_type.cname()) + "_" + std::to_string(index));
    ftk_msg_debug("%s Created %s cluster for HIP %s", f.prefix->c_str(), cluster_type.cname(), cell->cname());
    m.add_children_to_cluster(cluster_cell, CELLS{cell});
    m.add_children_to_cluster(cluster_cell, rx_cells);
    m.add_children_to_cluster(cluster_cell, tx_cells);

    FPP_CELL* tx_channel_cluster0_cell = tx_cells.front();
    FTK_IE_UNLESS(tx_channel_cluster0_cell != NULL);
    const CELLS lane0_cgbs = f.lane_cgb_at_any_depth ? tx_channel_cluster0_cell->descendants(cgb_type)
                                                     : tx_channel_cluster0_cell->children(cgb_type);
    if (lane0_cgbs.size() != 1) FTK_IE("No CGB in channel");
    FPP_CELL* master_tx_cgb_cell = width == x1 ? lane0_cgbs.front() : find_master(lane0_cgbs.front());
    FTK_IE_UNLESS(master_tx_cgb_cell != NULL);
    FPP_CELL* master_channel = master_tx_cgb_cell->ancestor(m.HSSI_TX_CHANNEL_CLUSTER);
    if (master_channel == nullptr) FTK_IE("Master CGB is not clustered");
    CELLS tx_cgb_src_cells;
    find_tx_plls(master_tx_cgb_cell, &tx_cgb_src_cells);
    FTK_IE_UNLESS(tx_cgb_src_cells.size() == 1);
    FPP_CELL* tx_pll = tx_cgb_src_cells.front();

    if (width != x8) {
        ftk_hssi_add_child_unless_parented(*f.prefix, cluster_cell, tx_pll);
    } else {
        ftk_hssi_add_child_unless_parented(*f.prefix, cluster_cell, master_channel);
        CELLS rx_of_master;
        m.find_dst_cells(master_channel, m.OPORT_TX_DUPLEX_OUT, m.HSSI_RX_CHANNEL_CLUSTER, m.IPORT_RX_DUPLEX_IN,
                         rx_of_master);
        if (rx_of_master.size() != 1) FTK_IE("Unable to find RX part of dummy x8 channel");
        ftk_hssi_add_child_unless_parented(*f.prefix, cluster_cell, rx_of_master.front());
        if (tx_pll->type() == table->lookup(DEV_ELEMENT_LC_PLL))
            ftk_hssi_add_child_unless_parented(*f.prefix, cluster_cell, tx_pll);
        else
            ftk_hssi_add_child_unless_parented(*f.prefix, rx_of_master.front(), tx_pll);
    }
    return true;
}
