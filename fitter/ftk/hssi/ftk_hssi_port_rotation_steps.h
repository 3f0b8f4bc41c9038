// The port-rotation steps both transceiver modules share: the netlist follows the clock
// ports the placer routed to. Each module passes itself (its moves and parameter updates)
// and a context with its tables and what only a module may touch.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/hdb/hdb_instance_name.h"

// What a transceiver module hands the shared rotation steps: its placement, routing and device
// handles, the debug-message prefix and indent hooks, a getter for the atom-modification utility,
// the rotation-group lookup, and the reference-clock select inputs.
struct FTK_HSSI_ROTATION_CONTEXT {
    FPP_DESIGN* fpp_design;
    FPP_DEVICE* fpp_device;
    FITCC_DESIGN* fitcc_design;
    DYGR_DIE_INFO* die_info;
    DYGR_ROUTE_INFO* route_info;
    DYGR_PLACE_INFO* place_info;
    // Printed first in every debug message these steps emit.
    const std::string* prefix;
    // Called in pairs around each rotation's messages, so that the rotate lines nest under their
    // heading.
    void (*indent_up)();
    void (*indent_dn)();
    // Called each time a move is made rather than cached in the context.
    AMM_ATOM_MOD_UTILITY* (*atom_mod_util)();
    // Returns nullptr for an output with no rotation group, and the group loop then skips that
    // source.
    const FTK_HSSI_OUTPUT_ROTATION_INFO* (*find_output_rotation_info)(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO&);
    // Read only when a destination cluster's port has no links at all.
    std::span<const FTK_HSSI_INPUT_PORT_INDEX> refclk_select_rotated_inputs;
    // A link from a cell of this type placed on the source's block stands for the
    // source's own; FPP_NULL when no cell may stand in.
    FPP_SYMBOL stand_in_source_type;
};

using FTK_HSSI_ITERM_SWAP_VECTOR = std::vector<FTK_HSSI_ITERM_SWAP, MEM_STL_ALLOCATOR<FTK_HSSI_ITERM_SWAP>>;
using FTK_HSSI_ITERM_SWAP_MAP =
    std::map<int, FTK_HSSI_ITERM_SWAP_VECTOR, std::less<int>,
             MEM_STL_ALLOCATOR<std::pair<const int, FTK_HSSI_ITERM_SWAP_VECTOR>>>;

// The empty-string fallback lets the result go straight into a %s argument.
inline const char* ftk_hssi_rotation_wysiwyg_name(const CDB_ATOM_NODE* atom) {
    const char* name = WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(),
                                                         static_cast<DEV_FAMILY_ENUM>(FTK_MODULE::get_family_code()));
    return name != nullptr ? name : "";
}

// Empty for an atom with no name, so the call never dereferences a missing name.
inline std::string ftk_hssi_rotation_short_path(const CDB_ATOM_NODE* atom) {
    return atom->get_name() != nullptr ? atom->get_name()->get_short_hpath() : std::string();
}

// The routed link's nodes, checked to run from the source cluster to the destination one.
inline void ftk_hssi_get_checked_route(const FPP_LINK& link, const FPP_CELL* src_parent_cell,
                                       const FPP_CELL* dst_parent_cell, std::vector<FPP_RR_NODE*>& rr_nodes) {
    // The vector is reused across links, hence the clear. A route needs at least its source and
    // destination nodes, and its two ends must sit at the two clusters' locations, or an internal
    // error follows.
    rr_nodes.clear();
    fpp_get_route(link, rr_nodes, nullptr);
    FTK_IE_UNLESS(rr_nodes.size() >= 2);
    FTK_IE_UNLESS_TEXT(rr_nodes.front()->location() == src_parent_cell->location(), "Incorrect Source location");
    FTK_IE_UNLESS_TEXT(rr_nodes.back()->location() == dst_parent_cell->location(), "Incorrect Dest location");
}

// Visits cells in get_cells order, skipping null cells and cells that carry no atom, and returns
// the first atom found, or nullptr.
inline CDB_ATOM_NODE* ftk_hssi_find_any_atom_placed_in_location(const FPP_LOCATION* location) {
    FTK_IE_UNLESS(location != NULL);
    for (FPP_CELL* cell : location->get_cells()) {
        if (cell == nullptr) continue;
        if (CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell)) return atom;
    }
    return nullptr;
}

// Finds, among every descendant of the top location, the block whose port of `port_type` is the
// routing element: the block must accept that element's type as such a port, and its x, y and
// sub-location must equal the element's x, y and z. Descendants without a gid, or whose location
// the die cannot report, are skipped. The result is nullptr when no descendant matches.
inline FPP_LOCATION* ftk_hssi_find_descendant_location_with_re_as_port(const FTK_MODULE& m,
                                                                       const FTK_HSSI_ROTATION_CONTEXT& c,
                                                                       FPP_LOCATION* top_level_location,
                                                                       DYGR_BLK_PORT_INFO::TYPE port_type,
                                                                       DEV_GLOBAL_ID re_gid) {
    FTK_IE_UNLESS(top_level_location != NULL && re_gid != DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_ROUTE_ELEMENT* routing_element = c.route_info->get_route_element(re_gid);
    FTK_IE_UNLESS(routing_element != NULL);
    for (FPP_LOCATION* descendant : top_level_location->descendants(FPP_NULL)) {
        const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(descendant);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        if (!m.is_blk_port_re_dev_type(gid, routing_element->get_element_enum(), port_type)) continue;
        DEV_LOCATION block_location;
        if (!c.die_info->get_location(gid, block_location)) continue;
        if (block_location[DEV_LOCATION_X] == routing_element->get_x() &&
            block_location[DEV_LOCATION_Y] == routing_element->get_y() &&
            block_location[DEV_LOCATION_SUB_LOCATION] == routing_element->get_z())
            return descendant;
    }
    return nullptr;
}

// Re-drives `fanout_iterm` from the given output of `new_src_atom`. The output term is created
// when the atom lacks it, and creation must succeed. When the term is already driven from there
// nothing moves, so a repeated call changes nothing.
inline void ftk_hssi_move_fanout_to(const FTK_HSSI_ROTATION_CONTEXT& c, CDB_ATOM_ITERM* fanout_iterm,
                                    CDB_ATOM_NODE* new_src_atom, DB_OUTPUT_PORT_TYPE new_src_port_type,
                                    uint16_t new_src_port_index) {
    FTK_IE_UNLESS(fanout_iterm != NULL && new_src_atom != NULL && new_src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    AMM_ATOM_MOD_UTILITY* atom_mod_util = c.atom_mod_util();
    CDB_ATOM_OTERM* new_src_oterm = new_src_atom->get_output_term_by_type(new_src_port_type, new_src_port_index);
    if (new_src_oterm == nullptr) {
        new_src_oterm = atom_mod_util->create_oterm(new_src_atom, new_src_port_type, new_src_port_index);
        FTK_IE_UNLESS(new_src_oterm != NULL);
    }
    if (fanout_iterm->get_source() == new_src_oterm) return;
    atom_mod_util->move_fanout(fanout_iterm, new_src_oterm);
}

// Only the connected bits move; each keeps its index.
inline void ftk_hssi_move_bundle_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                       DB_INPUT_PORT_TYPE new_iport_type) {
    FTK_IE_UNLESS(atom != NULL);
    FTK_IE_UNLESS(old_iport_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(new_iport_type != DB_MAX_INPUT_PORT_TYPE);
    // Both bundle widths come from the WYSIWYG port map. They must agree, so that bit i of the old
    // port lands on bit i of the new one.
    const WYS_INPUT_PORT_MAP_VALUE old_port_map_value =
        WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), old_iport_type, 1);
    const WYS_INPUT_PORT_MAP_VALUE new_port_map_value =
        WYS_INFO::get_input_port_map_value(atom->get_wysiwyg_type(), new_iport_type, 1);
    FTK_IE_UNLESS(old_port_map_value.size > 0);
    FTK_IE_UNLESS(old_port_map_value.size == new_port_map_value.size);
    for (unsigned short i = 0; i < old_port_map_value.size; ++i) {
        CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(old_iport_type, i);
        // Bits that are not marked connected, or that have no source, stay behind under the old
        // port type.
        if (iterm == nullptr || !iterm->is_marked_connected() || iterm->get_source() == nullptr) continue;
        // A term with an ordered slot also changes slot. The old port's slot is emptied before the
        // new one is filled, so the term never sits in both.
        if (atom->has_ordered_input_position(iterm->get_any_usage_as())) {
            atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(old_iport_type), nullptr);
            atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(new_iport_type), iterm);
        }
        ftk_hssi_retype_iterm(iterm, new_iport_type);
    }
}

// Empties the port's ordered slot, if it has one.
inline void ftk_hssi_clear_ordered_position(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    // Ports without an ordered slot have nothing to clear, so this is a no-op for them.
    if (atom->has_ordered_input_position(port))
        atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(port), nullptr);
}

// Moves at once, or records the swap in `deferred` when `defer` and the target holds a
// term, so that the atom's deferred inputs rotate as one permutation.
inline void ftk_hssi_move_single_iterm(FTK_HSSI_ITERM_SWAP_MAP& deferred, bool defer, CDB_ATOM_NODE* atom,
                                       DB_INPUT_PORT_TYPE old_iport_type, uint16_t old_iport_index,
                                       DB_INPUT_PORT_TYPE new_iport_type, uint16_t new_iport_index) {
    FTK_IE_UNLESS(atom != NULL);
    FTK_IE_UNLESS(old_iport_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(new_iport_type != DB_MAX_INPUT_PORT_TYPE);
    CDB_ATOM_ITERM* old_iterm = atom->get_input_term_by_type(old_iport_type, old_iport_index);
    // An absent or undriven term has nothing to carry, so the call returns without recording
    // anything.
    if (old_iterm == nullptr || old_iterm->get_source() == nullptr) return;
    CDB_ATOM_ITERM* new_iterm = atom->get_input_term_by_type(new_iport_type, new_iport_index);

    // Deferral applies only when the target already holds a term, since only then would an
    // immediate move disturb another term. Swaps are keyed by atom id, so each atom's swaps gather
    // in one vector, and the debug count is the number of atoms buffered, not the number of swaps.
    if (new_iterm != nullptr && defer) {
        ftk_msg_debug("Buffering the following atom - %s", atom->get_string_hpath());
        deferred[static_cast<int>(atom->get_id())].push_back(
            {old_iport_type, old_iport_index, old_iterm, new_iport_type, new_iport_index, new_iterm});
        ftk_msg_debug("\nThe size of the buffer now is = %d", static_cast<int>(deferred.size()));
        return;
    }
    // Immediate exchange. The target term must be unconnected or a logical ground. The two terms
    // trade places in the atom's input list, and the target term takes the old port type and
    // index. For example, moving port A bit 0 onto port B bit 1, which holds a ground term, leaves
    // the ground term as A 0 and the moved term as B 1.
    if (new_iterm != nullptr) {
        FTK_IE_UNLESS(!cdb_is_connected(new_iterm) || new_iterm->is_logical_gnd());
        const int old_position = old_iterm->get_port_index();
        const int new_position = new_iterm->get_port_index();
        atom->set_type_unsafe_input_term(old_position, new_iterm);
        atom->set_type_unsafe_input_term(new_position, old_iterm);
        new_iterm->set_literal_index(old_iport_index);
        ftk_hssi_retype_iterm(new_iterm, old_iport_type);
    } else {
        // The target has no term. An ordered old port may only be bit 0, and its slot is emptied.
        const bool old_is_ordered = atom->has_ordered_input_position(old_iport_type);
        if (old_is_ordered) {
            FTK_IE_UNLESS(old_iport_index == 0);
            ftk_hssi_clear_ordered_position(atom, old_iport_type);
        }
        // The term fills the new port's ordered slot, which again must be bit 0. Otherwise, if the
        // term left an ordered slot, it joins the unordered fan-in list so that it stays in one of
        // the two lists.
        if (atom->has_ordered_input_position(new_iport_type)) {
            FTK_IE_UNLESS(new_iport_index == 0);
            atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(new_iport_type), old_iterm);
        } else if (old_is_ordered) {
            atom->insert_type_unsafe_unordered_fanin_term(old_iterm);
        }
    }
    // Both branches end here: the moved term takes the new index and type.
    old_iterm->set_literal_index(new_iport_index);
    ftk_hssi_retype_iterm(old_iterm, new_iport_type);
}

// Builds the swap from port_a to port_b out of terms the recorded swaps already hold. For each
// port, the first record naming it on either side supplies the index and the term from that side.
// A port named by no record is an internal error.
inline void ftk_hssi_create_iterm_swap(DB_INPUT_PORT_TYPE port_a, DB_INPUT_PORT_TYPE port_b,
                                       const FTK_HSSI_ITERM_SWAP_VECTOR& swaps, FTK_HSSI_ITERM_SWAP& swap) {
    bool found_a = false;
    bool found_b = false;
    for (const FTK_HSSI_ITERM_SWAP& recorded : swaps) {
        if (!found_a && (recorded.old_iport_type == port_a || recorded.new_iport_type == port_a)) {
            found_a = true;
            const bool as_old = recorded.old_iport_type == port_a;
            swap.old_iport_type = port_a;
            swap.old_iport_index = as_old ? recorded.old_iport_index : recorded.new_iport_index;
            swap.old_iterm = as_old ? recorded.old_iterm : recorded.new_iterm;
        }
        if (!found_b && (recorded.old_iport_type == port_b || recorded.new_iport_type == port_b)) {
            found_b = true;
            const bool as_old = recorded.old_iport_type == port_b;
            swap.new_iport_type = port_b;
            swap.new_iport_index = as_old ? recorded.old_iport_index : recorded.new_iport_index;
            swap.new_iterm = as_old ? recorded.old_iterm : recorded.new_iterm;
        }
        if (found_a && found_b) break;
    }
    FTK_IE_UNLESS_TEXT(found_a && found_b, "Found mis-match in port types during port rotation.");
}

using FTK_HSSI_SWAP_PORT_SET =
    std::set<DB_INPUT_PORT_TYPE, std::less<DB_INPUT_PORT_TYPE>, MEM_STL_ALLOCATOR<DB_INPUT_PORT_TYPE>>;

// The recorded swaps in their order, with the ports they name.
inline void ftk_hssi_collect_existing_swaps(const FTK_HSSI_ITERM_SWAP_VECTOR& recorded_swaps,
                                            FTK_HSSI_SWAP_PORT_SET& all_ports, FTK_HSSI_SWAP_PORT_SET& old_ports,
                                            FTK_HSSI_SWAP_PORT_SET& new_ports,
                                            FTK_HSSI_ITERM_SWAP_VECTOR& completed_swaps) {
    // Only `completed_swaps` is cleared. The port sets accumulate, so callers pass them in empty.
    completed_swaps.clear();
    for (const FTK_HSSI_ITERM_SWAP& swap : recorded_swaps) {
        all_ports.insert(swap.old_iport_type);
        all_ports.insert(swap.new_iport_type);
        old_ports.insert(swap.old_iport_type);
        new_ports.insert(swap.new_iport_type);
        completed_swaps.push_back(swap);
    }
}

// The swaps that close the permutation: each port only moved into is paired, in port
// order, with a port only moved out of.
inline void ftk_hssi_add_new_swaps(const FTK_HSSI_ITERM_SWAP_VECTOR& recorded_swaps,
                                   const FTK_HSSI_SWAP_PORT_SET& all_ports, const FTK_HSSI_SWAP_PORT_SET& old_ports,
                                   const FTK_HSSI_SWAP_PORT_SET& new_ports,
                                   FTK_HSSI_ITERM_SWAP_VECTOR& completed_swaps) {
    // The sets are ordered, so both lists come out in port order and the i-th ports are paired.
    // For example, recorded swaps A→B and B→C give all {A,B,C}, old {A,B} and new {B,C}, so
    // new_only is [C] and old_only is [A]. The closing swap C→A carries C's term, taken from the
    // new side of B→C, into A's index, which completes the cycle.
    std::vector<DB_INPUT_PORT_TYPE, MEM_STL_ALLOCATOR<DB_INPUT_PORT_TYPE>> new_only;
    std::vector<DB_INPUT_PORT_TYPE, MEM_STL_ALLOCATOR<DB_INPUT_PORT_TYPE>> old_only;
    for (DB_INPUT_PORT_TYPE port : all_ports) {
        if (old_ports.count(port) == 0) new_only.push_back(port);
        if (new_ports.count(port) == 0) old_only.push_back(port);
    }
    // Unequal lists cannot be paired into closing swaps, so an unequal count is an internal error.
    FTK_IE_UNLESS_TEXT(new_only.size() == old_only.size(), "Incorrect number of ports found during port rotation.");
    for (size_t i = 0; i < new_only.size(); ++i) {
        FTK_HSSI_ITERM_SWAP closing{};
        ftk_hssi_create_iterm_swap(new_only[i], old_only[i], recorded_swaps, closing);
        completed_swaps.push_back(closing);
    }
}

// The recorded swaps, then the ones that close the permutation.
inline void ftk_hssi_create_sorted_swaps(const FTK_HSSI_ITERM_SWAP_VECTOR& recorded_swaps,
                                         FTK_HSSI_ITERM_SWAP_VECTOR& completed_swaps) {
    // Fresh empty sets, as the collect step requires.
    FTK_HSSI_SWAP_PORT_SET all_ports;
    FTK_HSSI_SWAP_PORT_SET old_ports;
    FTK_HSSI_SWAP_PORT_SET new_ports;
    ftk_hssi_collect_existing_swaps(recorded_swaps, all_ports, old_ports, new_ports, completed_swaps);
    ftk_hssi_add_new_swaps(recorded_swaps, all_ports, old_ports, new_ports, completed_swaps);
}

// Applies a completed permutation in two passes. Every involved ordered slot is cleared first. If
// clearing were interleaved with filling, the swap B→C would empty slot B after A→B had just put
// A's term there. Each swap then moves only its old term, because the closing swaps carry the
// remaining terms. Only the type changes; each term keeps its index.
inline void ftk_hssi_commit_sorted_swaps(const FTK_HSSI_ITERM_SWAP_VECTOR& swaps, CDB_ATOM_NODE* atom) {
    ftk_msg_debug("Fixup_atom_parameters_for_iterm_rotation:");
    for (const FTK_HSSI_ITERM_SWAP& swap : swaps) {
        ftk_hssi_clear_ordered_position(atom, swap.old_iport_type);
        ftk_hssi_clear_ordered_position(atom, swap.new_iport_type);
    }
    for (const FTK_HSSI_ITERM_SWAP& swap : swaps) {
        CDB_ATOM_ITERM* old_iterm = swap.old_iterm;
        const DB_INPUT_PORT_TYPE old_iport_type = swap.old_iport_type;
        const DB_INPUT_PORT_TYPE new_iport_type = swap.new_iport_type;
        FTK_IE_UNLESS(old_iterm != NULL);
        FTK_IE_UNLESS(old_iport_type != DB_MAX_INPUT_PORT_TYPE);
        FTK_IE_UNLESS(new_iport_type != DB_MAX_INPUT_PORT_TYPE);
        ftk_msg_debug("Updating old iterm %d with new iterm %d", static_cast<int>(old_iport_type),
                      static_cast<int>(new_iport_type));
        ftk_msg_debug("\told_iterm = %s", DB_INPUT_PORT_TYPE_STRING[old_iport_type]);
        ftk_msg_debug("\tnew_iterm = %s", DB_INPUT_PORT_TYPE_STRING[new_iport_type]);
        if (atom->has_ordered_input_position(new_iport_type))
            atom->set_type_unsafe_ordered_input_term(atom->get_input_port_position(new_iport_type), old_iterm);
        ftk_hssi_retype_iterm(old_iterm, new_iport_type);
    }
}

// The input a CDR_REFCLK_SELECT value selects; an internal error for any other value.
DB_INPUT_PORT_TYPE ftk_hssi_original_cdr_ref_clk_iport_from_enum(int cdr_refclk_select);
// Parameter 3594 of a CGB whose bonded clocks moved to the bundle `lead` leads; -1 for
// an input that leads none.
int ftk_hssi_bonded_clock_source_sel(DB_INPUT_PORT_TYPE lead);
// Rewrites parameter 3562 when the selected input moved in one of the recorded swaps.
void ftk_hssi_fixup_parameters_for_deferred_cdr_refclk_mux_atom(CDB_ATOM_NODE* atom,
                                                                const FTK_HSSI_ITERM_SWAP_VECTOR& swaps,
                                                                const char* original_value_format);

// A rotation of the atom's input term to the routed input: single terms move through the
// module's move_single_iterm, bonded clocks (MODULE::bonded_clk_bundle_port) as whole
// bundles; then the module's parameters follow. The caller records what else follows.
template <class MODULE>
void ftk_hssi_rotate_iterms_to_routed_port(MODULE& m, const FTK_HSSI_ROTATION_CONTEXT& c, CDB_ATOM_NODE* dst_atom,
                                           DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                                           DB_INPUT_PORT_TYPE routed_port_type, unsigned short routed_port_index) {
    ftk_msg_debug("%s %s (Atom ID %d) %s needs its iterms rotated to match placement", c.prefix->c_str(),
                  ftk_hssi_rotation_wysiwyg_name(dst_atom), static_cast<int>(dst_atom->get_id()),
                  ftk_hssi_rotation_short_path(dst_atom).c_str());
    // Every rotation needs the DRC's leave to change the atom, and a refusal is an internal error
    // with the given text.
    const FITCC_ATOM_MOD_DRC* drc = c.fitcc_design->get_env()->get_atom_mod_drc();
    FTK_IE_UNLESS_TEXT(drc->atom_mod_allowed_for_operation(static_cast<int>(dst_atom->get_id()),
                                                           AMM_ATOM_MOD_OP_CHANGE_ATOM, nullptr, 0, nullptr, false),
                       "YIC preventing fixup of incorrect netlist");
    c.indent_up();
    // A port that leads no bonded-clock bundle moves as a single term at the given indexes.
    if (MODULE::bonded_clk_bundle_port(dst_port_type, 0) == DB_MAX_INPUT_PORT_TYPE) {
        ftk_msg_debug("%s rotate iterm from %s %d --> %s %d", c.prefix->c_str(),
                      DB_INPUT_PORT_TYPE_STRING[dst_port_type], static_cast<int>(dst_port_index),
                      DB_INPUT_PORT_TYPE_STRING[routed_port_type], static_cast<int>(routed_port_index));
        m.move_single_iterm(dst_atom, dst_port_type, dst_port_index, routed_port_type, routed_port_index);
    } else {
        FTK_IE_UNLESS_TEXT(dst_port_index == 0 && routed_port_index == 0, "No support for fixup of bus ports");
        // The bundles move whole; a routed input that leads none has nowhere to go.
        FTK_IE_UNLESS(MODULE::bonded_clk_bundle_port(routed_port_type, 0) != DB_MAX_INPUT_PORT_TYPE);
        // Column k of the destination's bundle moves to column k of the routed bundle, for all
        // FTK_HSSI_BONDED_CLK_COLUMNS columns.
        for (int k = 0; k < FTK_HSSI_BONDED_CLK_COLUMNS; ++k) {
            const DB_INPUT_PORT_TYPE from = MODULE::bonded_clk_bundle_port(dst_port_type, k);
            const DB_INPUT_PORT_TYPE to = MODULE::bonded_clk_bundle_port(routed_port_type, k);
            ftk_msg_debug("%s rotate iterm from %s %d --> %s %d", c.prefix->c_str(), DB_INPUT_PORT_TYPE_STRING[from],
                          static_cast<int>(dst_port_index), DB_INPUT_PORT_TYPE_STRING[to],
                          static_cast<int>(routed_port_index));
            m.move_bundle_iterm(dst_atom, from, to);
        }
    }
    // The indent is closed before the parameter fixup, which sees only the two port types, not the
    // indexes.
    c.indent_dn();
    m.fixup_atom_parameters_for_iterm_rotation(dst_atom, dst_port_type, routed_port_type);
}

// One input pattern of the clock input rotation: every placed destination whose input is
// driven by the source pattern follows the input its link was routed to. The module's
// keep_routed_iport sees an input routed where the netlist has it, its
// rotate_iterms_to_routed_port any other.
template <class MODULE>
void ftk_hssi_fixup_netlist_based_on_routing(MODULE& m, const FTK_HSSI_ROTATION_CONTEXT& c,
                                             DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                             unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                             DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    const FPP_SYMBOL src_blk_type = m.dev_element_enum_to_symbol(src_dev_type);
    const FPP_SYMBOL dst_blk_type = m.dev_element_enum_to_symbol(dst_dev_type);
    FTK_IE_UNLESS(src_blk_type != FPP_NULL);
    FTK_IE_UNLESS(dst_blk_type != FPP_NULL);

    std::vector<FPP_RR_NODE*> rr_nodes;
    // Each destination-type cell in the design must carry an atom. Destinations whose input is
    // unconnected are skipped.
    for (FPP_CELL* cell : c.fpp_design->get_cells(dst_blk_type)) {
        FTK_IE_UNLESS(cell != NULL);
        CDB_ATOM_NODE* dst_atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(dst_atom != NULL);
        CDB_ATOM_ITERM* dst_iterm = dst_atom->get_input_term_by_type(dst_port_type, dst_port_index);
        if (!cdb_is_connected(dst_iterm)) continue;
        CDB_ATOM_OTERM* src_oterm = dst_iterm->get_source();
        FTK_IE_UNLESS(src_oterm != NULL);
        CDB_ATOM_NODE* src_atom = src_oterm->get_my_node();
        FTK_IE_UNLESS(src_atom != NULL);
        // Only the pattern's source element, output type and index count. Other drivers of this
        // input belong to other patterns.
        if (src_atom->get_dev_element_enum() != src_dev_type || !src_oterm->is_used_as(src_port_type) ||
            src_oterm->get_literal_index() != src_port_index)
            continue;
        // The source cell is found by its atom id and must be of the source block type.
        FPP_CELL* src_cell = c.fpp_design->get_cell_by_payload(static_cast<int64_t>(src_atom->get_id()));
        FTK_IE_UNLESS(src_cell != NULL);
        FTK_IE_UNLESS_TEXT(src_cell->type() == src_blk_type, "Incorrect Source type");

        // Links are kept between parent clusters, so both ends are mapped to their cluster type
        // and the cluster's port symbol.
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> src_parent_type_port_symbol_pair =
            m.oport_enum_to_symbol(src_blk_type, src_port_type, src_port_index);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> dst_parent_type_port_symbol_pair =
            m.iport_enum_to_symbol(dst_blk_type, dst_port_type, dst_port_index);
        FPP_CELL* src_parent_cell = src_cell->ancestor(src_parent_type_port_symbol_pair.first);
        FTK_IE_UNLESS(src_parent_cell != NULL);
        FPP_CELL* dst_parent_cell = cell->ancestor(dst_parent_type_port_symbol_pair.first);
        FTK_IE_UNLESS(dst_parent_cell != NULL);
        // Any of the four cells being unplaced means there is no route to follow.
        if (src_cell->location() == nullptr || src_parent_cell->location() == nullptr || cell->location() == nullptr ||
            dst_parent_cell->location() == nullptr)
            continue;

        for (const FPP_LINK& link : dst_parent_cell->links(dst_parent_type_port_symbol_pair.second)) {
            FTK_IE_UNLESS(link.dst() == dst_parent_cell && link.dst_port() == dst_parent_type_port_symbol_pair.second);
            const bool taken = link.src() == src_parent_cell ||
                               (c.stand_in_source_type != FPP_NULL && src_parent_cell->type() == c.stand_in_source_type &&
                                link.src() != nullptr && link.src()->type() == src_parent_cell->type() &&
                                link.src()->location() == src_parent_cell->location());
            if (!taken || link.src_port() != src_parent_type_port_symbol_pair.second) continue;
            ftk_hssi_get_checked_route(link, src_parent_cell, dst_parent_cell, rr_nodes);

            // A port node without an element of its own hangs behind the element that feeds it.
            DEV_GLOBAL_ID routed_re_gid = FTK_MODULE::get_gid_from_fpp_rr_node(rr_nodes[rr_nodes.size() - 2]);
            // The node before the destination cluster is the routed element. For example, in the
            // route [src, element, port node, dst], the port node has no gid and a single fanout,
            // so the element before it is used.
            if (routed_re_gid == DEV_ILLEGAL_GLOBAL_ID && rr_nodes[rr_nodes.size() - 2]->fanout().size() == 1 &&
                rr_nodes.size() > 2)
                routed_re_gid = FTK_MODULE::get_gid_from_fpp_rr_node(rr_nodes[rr_nodes.size() - 3]);

            // The element may drive several inputs of the block (a PLL's own channel edge and
            // its group line): the route then does not decide, and the netlist's input stays.
            // Otherwise the term follows the first input the element drives.
            std::pair<DB_INPUT_PORT_TYPE, unsigned short> first_routed(DB_MAX_INPUT_PORT_TYPE, 0);
            bool routed_as_is = false;
            // Only fanouts that are input elements of a destination-type block at this cell's own
            // location are considered.
            for (DEV_GLOBAL_ID dst_re_gid : c.die_info->get_fanouts(routed_re_gid)) {
                FTK_IE_UNLESS(dst_re_gid != DEV_ILLEGAL_GLOBAL_ID);
                const DYGR_ROUTE_ELEMENT* re = c.route_info->get_route_element(dst_re_gid);
                FTK_IE_UNLESS(re != NULL);
                const DEV_GLOBAL_ID blk_gid =
                    c.place_info->get_global_id(dst_dev_type, re->get_x(), re->get_y(), re->get_z());
                if (blk_gid == DEV_ILLEGAL_GLOBAL_ID || !m.is_blk_input_re_dev_type(blk_gid, re->get_element_enum()) ||
                    c.fpp_device->location_by_payload(static_cast<int64_t>(blk_gid)) != cell->location())
                    continue;
                const std::pair<DB_INPUT_PORT_TYPE, unsigned short> routed_iport_index_pair =
                    m.input_re_gid_to_input_port_index_pair(blk_gid, dst_re_gid);
                FTK_IE_UNLESS(routed_iport_index_pair.first != DB_MAX_INPUT_PORT_TYPE);
                if (routed_iport_index_pair.first == dst_port_type && routed_iport_index_pair.second == dst_port_index) {
                    routed_as_is = true;
                    break;
                }
                // The first other input the element reaches is the one remembered.
                if (first_routed.first == DB_MAX_INPUT_PORT_TYPE) first_routed = routed_iport_index_pair;
            }
            // When the element reaches no input of the block, the netlist stays as it is. Each
            // taken link is handled in turn.
            if (routed_as_is)
                m.keep_routed_iport(dst_atom, dst_port_type);
            else if (first_routed.first != DB_MAX_INPUT_PORT_TYPE)
                m.rotate_iterms_to_routed_port(dst_atom, dst_port_type, dst_port_index, first_routed.first,
                                               first_routed.second);
        }
    }
}

// The links of `src_parent_cell` at the source port that left the source cluster through
// another member's block re-drive the destination from the atom placed there.
template <class MODULE>
void ftk_hssi_fixup_netlist_for_link_routing_in_output_port_rotation(
    MODULE& m, const FTK_HSSI_ROTATION_CONTEXT& c, const std::vector<FPP_LINK>& links, CDB_ATOM_NODE* src_atom,
    FPP_CELL* src_parent_cell, const FPP_SYMBOL& src_port_symbol, DB_OUTPUT_PORT_TYPE src_port_type,
    unsigned short src_port_index, FPP_CELL* dst_parent_cell, CDB_ATOM_ITERM* dst_iterm) {
    std::vector<FPP_RR_NODE*> rr_nodes;
    for (const FPP_LINK& link : links) {
        // Only links that leave this source cluster at the source port are followed.
        if (link.src() != src_parent_cell || link.src_port() != src_port_symbol) continue;
        ftk_hssi_get_checked_route(link, src_parent_cell, dst_parent_cell, rr_nodes);
        // The element just outside the source cluster's port.
        const DEV_GLOBAL_ID routed_re_gid = FTK_MODULE::get_gid_from_fpp_rr_node(rr_nodes[1]);
        // A second node without a gid names no block, so the link cannot move anything.
        if (routed_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_LOCATION* blk_location = m.find_descendant_location_with_re_as_port(
            src_parent_cell->location(), DYGR_BLK_PORT_INFO::TYPE_OUTPUT, routed_re_gid);
        if (blk_location == nullptr) continue;
        const std::pair<DB_OUTPUT_PORT_TYPE, unsigned short> routed_oport_index_pair =
            m.output_re_gid_to_output_port_index_pair(FTK_MODULE::get_gid_from_fpp_location(blk_location),
                                                      routed_re_gid);
        FTK_IE_UNLESS(routed_oport_index_pair.first != DB_MAX_OUTPUT_PORT_TYPE);
        // The link left through the source's own output, so nothing needs to move.
        if (routed_oport_index_pair.first == src_port_type && routed_oport_index_pair.second == src_port_index)
            continue;
        // The re-driving atom must already be placed at that block; this code never creates one.
        CDB_ATOM_NODE* new_src_atom = m.find_any_atom_placed_in_location(blk_location);
        FTK_IE_UNLESS_TEXT(new_src_atom != NULL,
                           "FTK_MODULE_HSSI::fixup_netlist_for_link_routing_in_output_port_rotation() does not "
                           "support creating new atoms when doing output port rotation");
        const std::string src_path = src_atom->get_string_hpath();
        ftk_msg_debug("%s %s (Atom ID %d) %s needs its oterms rotated to match placement", c.prefix->c_str(),
                      ftk_hssi_rotation_wysiwyg_name(src_atom), static_cast<int>(src_atom->get_id()),
                      src_path.c_str());
        c.indent_up();
        ftk_msg_debug("%s rotate oterm from atom %s, port %s %d --> atom %s, port %s %d", c.prefix->c_str(),
                      src_path.c_str(), DB_OUTPUT_PORT_TYPE_STRING[src_port_type], static_cast<int>(src_port_index),
                      std::string(new_src_atom->get_string_hpath()).c_str(),
                      DB_OUTPUT_PORT_TYPE_STRING[routed_oport_index_pair.first],
                      static_cast<int>(routed_oport_index_pair.second));
        // Each qualifying link re-drives the same destination term, so when several links qualify
        // the last one decides.
        m.move_fanout_to(dst_iterm, new_src_atom, routed_oport_index_pair.first, routed_oport_index_pair.second);
        c.indent_dn();
        FITCC_ENV* env = c.fitcc_design->get_env();
        // Both the old and the new source are marked modified.
        env->indicate_that_atom_netlist_is_modified(src_atom->get_id());
        env->indicate_that_atom_netlist_is_modified(new_src_atom->get_id());
    }
}

// One (source member, destination) pattern of the output rotation.
template <class MODULE>
void ftk_hssi_fixup_netlist_based_on_routing_for_output_port_rotation(
    MODULE& m, const FTK_HSSI_ROTATION_CONTEXT& c, DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
    unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
    unsigned short dst_port_index) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    const FPP_SYMBOL src_blk_type = m.dev_element_enum_to_symbol(src_dev_type);
    const FPP_SYMBOL dst_blk_type = m.dev_element_enum_to_symbol(dst_dev_type);
    FTK_IE_UNLESS(src_blk_type != FPP_NULL);
    FTK_IE_UNLESS(dst_blk_type != FPP_NULL);

    std::vector<FPP_LINK> links;
    // Unlike the input rotation, cells without an atom and undriven destination inputs are skipped
    // rather than treated as errors.
    for (FPP_CELL* cell : c.fpp_design->get_cells(dst_blk_type)) {
        CDB_ATOM_NODE* dst_atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        if (dst_atom == nullptr) continue;
        CDB_ATOM_ITERM* dst_iterm = dst_atom->get_input_term_by_type(dst_port_type, dst_port_index);
        if (dst_iterm == nullptr || dst_iterm->get_source() == nullptr) continue;
        CDB_ATOM_OTERM* src_oterm = dst_iterm->get_source();
        CDB_ATOM_NODE* src_atom = src_oterm->get_my_node();
        FTK_IE_UNLESS(src_atom != NULL);
        if (src_atom->get_dev_element_enum() != src_dev_type || !src_oterm->is_used_as(src_port_type) ||
            src_oterm->get_literal_index() != src_port_index)
            continue;
        FPP_CELL* src_cell = c.fpp_design->get_cell_by_payload(static_cast<int64_t>(src_atom->get_id()));
        FTK_IE_UNLESS(src_cell != NULL);
        FTK_IE_UNLESS_TEXT(src_cell->type() == src_blk_type, "Incorrect Source type");

        const std::pair<FPP_SYMBOL, FPP_SYMBOL> src_parent_type_port_symbol_pair =
            m.oport_enum_to_symbol(src_blk_type, src_port_type, src_port_index);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> dst_parent_type_port_symbol_pair =
            m.iport_enum_to_symbol(dst_blk_type, dst_port_type, dst_port_index);
        FPP_CELL* src_parent_cell = src_cell->ancestor(src_parent_type_port_symbol_pair.first);
        FPP_CELL* dst_parent_cell = cell->ancestor(dst_parent_type_port_symbol_pair.first);
        FTK_IE_UNLESS(src_parent_cell != NULL && dst_parent_cell != NULL);
        if (src_cell->location() == nullptr || src_parent_cell->location() == nullptr || cell->location() == nullptr ||
            dst_parent_cell->location() == nullptr)
            continue;

        // The link list is replaced for each cell.
        links = dst_parent_cell->links(dst_parent_type_port_symbol_pair.second);
        // The fallback runs only for a placed block with a gid and a cluster port that has no
        // links. It gathers the links at each listed select input.
        if (links.empty() && FTK_MODULE::get_gid_from_fpp_location(cell->location()) != DEV_ILLEGAL_GLOBAL_ID) {
            // The placer may have linked the other rotatable input of a reference-clock select.
            for (const FTK_HSSI_INPUT_PORT_INDEX& input : c.refclk_select_rotated_inputs) {
                const FPP_SYMBOL port = m.iport_enum_to_symbol(dst_blk_type, input.port, input.index).second;
                for (const FPP_LINK& link : dst_parent_cell->links(port)) links.push_back(link);
            }
        }
        m.fixup_netlist_for_link_routing_in_output_port_rotation(links, src_atom, src_parent_cell,
                                                                 src_parent_type_port_symbol_pair.second,
                                                                 src_port_type, src_port_index, dst_parent_cell,
                                                                 dst_iterm);
    }
}

// Each source with a rotation group stands for every member of its group.
template <class MODULE>
void ftk_hssi_fixup_netlist_based_on_routing_for_output_port_rotation(
    MODULE& m, const FTK_HSSI_ROTATION_CONTEXT& c, std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> srcs,
    std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dsts) {
    // Every member of a source's group is paired with every destination. A source with no group
    // contributes nothing, not even itself.
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : srcs) {
        const FTK_HSSI_OUTPUT_ROTATION_INFO* group = c.find_output_rotation_info(src);
        if (group == nullptr) continue;
        for (unsigned i = 0; i < group->count; ++i) {
            const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& member = group->entries[i];
            for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& dst : dsts)
                m.fixup_netlist_based_on_routing_for_output_port_rotation(member.element, member.port, member.index,
                                                                          dst.element, dst.port, dst.index);
        }
    }
}

// One group of connection patterns of the clock input rotation: every listed input,
// each with the indexes below `index_count`.
struct FTK_HSSI_INPUT_ROTATION_ROW {
    DEV_ELEMENT_ENUM src_element;
    // Cast to DB_OUTPUT_PORT_TYPE when the row is expanded.
    int src_port;
    DEV_ELEMENT_ENUM dst_element;
    std::span<const DB_INPUT_PORT_TYPE> dst_ports;
    // Indexes 0 through index_count - 1 are used; 0 yields no calls.
    unsigned short index_count;
};

template <class MODULE>
void ftk_hssi_fixup_netlist_for_input_rotation_rows(MODULE& m, std::span<const FTK_HSSI_INPUT_ROTATION_ROW> rows) {
    // Each row expands into dst_ports × index_count calls, always from source index 0. For
    // example, 2 ports with index_count 4 give 8 calls.
    for (const FTK_HSSI_INPUT_ROTATION_ROW& row : rows) {
        const auto src_port = static_cast<DB_OUTPUT_PORT_TYPE>(row.src_port);
        for (DB_INPUT_PORT_TYPE dst_port : row.dst_ports)
            for (unsigned short index = 0; index < row.index_count; ++index)
                m.fixup_netlist_based_on_routing(row.src_element, src_port, 0, row.dst_element, dst_port, index);
    }
}
