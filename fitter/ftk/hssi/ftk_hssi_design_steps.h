// Design-model steps both transceiver modules run, each over its own tables: leaf cells,
// clustering patterns and the searches over the placer's cells and links.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fpp/fpp_cell.h"
#include "host/hdb/hdb_instance_name.h"

class CDB_ATOM_OTERM;
class FITCC_MSGR;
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
