// After placement: a DQ group wider than the primitive mode spans several primitive DQS
// logic block locations, and the I/Os outside the reference block's own region need
// their own copy of the block's control-path logic.
#include <algorithm>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_atom_util.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

namespace {

// Accepts only delay-chain atoms, so the walk from a DQS configuration's delay-setting output
// keeps just the delay chains it reaches; the const_cast only bridges the const filter signature
// to is_delay_chain.
class FTK_MINT_DELAY_CHAIN_FILTER : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return is_delay_chain(const_cast<CDB_ATOM_NODE*>(atom)); }
};

// True when `cell` is one of `path_cells` or lies below one of them; for each path the cell's
// parent chain is walked to the root, so the cost is paths times depth. An empty list or a null
// cell gives false.
bool ftk_mint_is_within(const FPP_CELL* cell, const std::vector<FPP_CELL*>& path_cells) {
    for (const FPP_CELL* path : path_cells)
        for (const FPP_CELL* c = cell; c != nullptr; c = c->parent())
            if (c == path) return true;
    return false;
}

// Appends in order and keeps duplicates; the callers use it to grow the duplication destinations.
void ftk_mint_append(std::vector<CDB_ATOM_NODE*>& to, const std::vector<CDB_ATOM_NODE*>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

}  // namespace

// Appends to `io_cells` and never clears it. If the block's DQSSIGS drives any I/Os, those alone
// are the answer. Otherwise it follows the DQS configuration of the block's first scan-chain path
// through its bus-out delay-setting output to delay chains. Only when exactly two chains are
// reached does each chain add the I/Os driven by the N_DQSBUS port of its nearest block, provided
// that block passes is_dqslb_n_dqslb_delay_chain_path. Any missing step returns with nothing more
// added.
void FTK_MODULE_MINT::get_ios_for_atom_dup_operations(FPP_CELL& dqslb_cell, std::vector<FPP_CELL*>& io_cells) {
    std::vector<FPP_CELL*> dqssigs_ios;
    get_io_cells_driven_by_dqssigs(&dqslb_cell, dqssigs_ios);
    io_cells.insert(io_cells.end(), dqssigs_ios.begin(), dqssigs_ios.end());
    // The DQSSIGS answer wins; the delay-chain route is only the fallback.
    if (!dqssigs_ios.empty()) return;

    FPP_CELL* scan_path = dqslb_cell.children(DQSLB_IP_SCAN_CHAIN_CONTROL_PATH).empty()
                              ? nullptr
                              : dqslb_cell.children(DQSLB_IP_SCAN_CHAIN_CONTROL_PATH).front();
    if (scan_path == nullptr) return;
    const std::vector<FPP_CELL*> dqs_configs = scan_path->children(DQS_CONFIG);
    if (dqs_configs.empty()) return;
    CDB_ATOM_NODE* dqs_config_atom = get_atom_from_fpp_cell(dqs_configs.front());
    if (dqs_config_atom == nullptr) return;

    const FTK_MINT_DELAY_CHAIN_FILTER delay_chains;
    const CUT_ATOM_VECTOR dqs_dc_atoms =
        CUT_ATOM_UTIL::get_atoms_via_atom_oterm(dqs_config_atom, DB_OPORT_DQSBUSOUTDELAYSETTING, 0, &delay_chains);
    // Any other count, zero included, adds no I/Os.
    if (dqs_dc_atoms.size() != 2) return;
    for (CDB_ATOM_NODE* dqs_dc_atom : dqs_dc_atoms) {
        FTK_IE_UNLESS(dqs_dc_atom && dqs_dc_atom->is_delay_chain());
        FPP_CELL* related_dqslb = get_nearest_dqslb_cell(get_cell_of_atom(dqs_dc_atom));
        // A chain whose nearest block is missing or is not an n-block delay-chain path contributes
        // nothing.
        if (related_dqslb == nullptr || !is_dqslb_n_dqslb_delay_chain_path(related_dqslb)) continue;
        std::vector<FPP_CELL*> n_dqsbus_ios;
        get_io_cells_driven_by_dqs_port(related_dqslb, n_dqsbus_ios, N_DQSBUS);
        io_cells.insert(io_cells.end(), n_dqsbus_ios.begin(), n_dqsbus_ios.end());
    }
}

// Keys each I/O cluster location by its primitive DQS logic block location. The multimap lets
// several pins share one key. The map must start empty, and an I/O location that is not an I/O
// cluster, or that has no such block location, is an internal error. A location listed twice would
// be inserted twice, which is why the caller deduplicates the list.
void FTK_MODULE_MINT::sort_pins_into_primitive_dqslb_locations(const std::vector<FPP_LOCATION*>& io_locs,
                                                               FTK_PRIMITIVE_DQSLB_TO_PIN_MMAP& mmap) const {
    FTK_IE_UNLESS_TEXT(mmap.empty(), "primitve_dqslb_to_pin_mmap.empty()");
    for (FPP_LOCATION* io_loc : io_locs) {
        FTK_IE_UNLESS(io_loc && io_loc->type() == IO_CLUSTER);
        FPP_LOCATION* dqslb_loc = get_primitive_dqslb_location(io_loc);
        FTK_IE_UNLESS(dqslb_loc && dqslb_loc->type() == DQS_LOGIC_BLOCK);
        mmap.emplace(dqslb_loc, io_loc);
    }
}

// Every cell in `dqslb_cells` must sit at the location of the first one. The seven kinds of
// control path are gathered from all of them, together with the placed locations of the I/Os they
// serve. Those I/Os are grouped by their primitive block location, and for each group away from
// the reference location the path logic is copied toward that group's I/O clusters. `duplicated`
// is set on the first copy and is never cleared here. Every path shown returns true.
bool FTK_MODULE_MINT::do_post_process_atom_dup_operations(std::vector<FPP_CELL*>& dqslb_cells, bool& duplicated) {
    FTK_IE_UNLESS(!dqslb_cells.empty());
    // The check above reports the empty case, but execution can still reach this line, so it
    // returns without work.
    if (dqslb_cells.empty()) return true;
    FTK_IE_UNLESS_TEXT(dqslb_cells.front() != NULL, "dqslb_cell");
    FPP_LOCATION* dqslb_loc = dqslb_cells.front() == nullptr ? nullptr : dqslb_cells.front()->location();
    if (dqslb_loc == nullptr) return true;

    std::vector<FPP_CELL*> lmux_paths;
    std::vector<FPP_CELL*> scan_chain_paths;
    std::vector<FPP_CELL*> dyn_oct_paths;
    std::vector<FPP_CELL*> multi_rank_paths;
    std::vector<FPP_CELL*> fifo_ctrl_paths;
    std::vector<FPP_CELL*> lfifo_paths;
    std::vector<FPP_CELL*> vfifo_paths;
    // Pairs each path symbol with its vector, so a single loop over the table fills all seven
    // vectors from every cell.
    const std::pair<FPP_SYMBOL, std::vector<FPP_CELL*>*> path_kinds[] = {
        {DQSLB_LMUX_PATH, &lmux_paths},
        {DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, &scan_chain_paths},
        {DQSLB_DYNAMIC_OCT_CONTROL_PATH, &dyn_oct_paths},
        {DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, &multi_rank_paths},
        {DQSLB_FIFO_CONTROL_PATH, &fifo_ctrl_paths},
        {DQSLB_LFIFO_PATH, &lfifo_paths},
        {DQSLB_VFIFO_PATH, &vfifo_paths}};

    std::vector<FPP_LOCATION*> io_locs;
    std::vector<FPP_LINK> dqssigs_links;
    for (FPP_CELL* dqslb_cell : dqslb_cells) {
        FTK_IE_UNLESS(dqslb_cell);
        FTK_IE_UNLESS(dqslb_cell->type() == DQS_LOGIC_BLOCK);
        FTK_IE_UNLESS(dqslb_cell->location() == dqslb_loc);
        for (const auto& [type, paths] : path_kinds) {
            const std::vector<FPP_CELL*> children = dqslb_cell->children(type);
            paths->insert(paths->end(), children.begin(), children.end());
        }
        std::vector<FPP_CELL*> io_cells;
        get_ios_for_atom_dup_operations(*dqslb_cell, io_cells);
        for (FPP_CELL* io_cell : io_cells) {
            FPP_LOCATION* io_loc = io_cell->location();
            // Copies go where the I/Os are; until every one is placed nothing is known.
            if (io_loc == nullptr) return true;
            // Linear search keeps each location once, in the order it was first seen, so every pin
            // gets one entry in the map.
            if (std::find(io_locs.begin(), io_locs.end(), io_loc) == io_locs.end()) io_locs.push_back(io_loc);
        }
        // DQSSIGS links are collected only to be counted below.
        const std::vector<FPP_LINK> links = dqslb_cell->links(DQSSIGS);
        dqssigs_links.insert(dqssigs_links.end(), links.begin(), links.end());
    }
    bool any_path = false;
    for (const auto& kind : path_kinds) any_path = any_path || !kind.second->empty();
    // Without any control path there is nothing to copy.
    if (!any_path) return true;

    FTK_PRIMITIVE_DQSLB_TO_PIN_MMAP primitive_dqslb_to_pin_mmap;
    sort_pins_into_primitive_dqslb_locations(io_locs, primitive_dqslb_to_pin_mmap);
    const size_t num_dqssigs_links = dqssigs_links.size();

    // upper_bound jumps past the remaining entries of the current key, so each primitive location
    // is visited once. For example, keys A, A, B visit A and then B.
    for (auto key_it = primitive_dqslb_to_pin_mmap.begin(); key_it != primitive_dqslb_to_pin_mmap.end();
         key_it = primitive_dqslb_to_pin_mmap.upper_bound(key_it->first)) {
        FPP_LOCATION* prim_dqslb_loc = key_it->first;
        // The reference location's I/Os are already served by the original logic.
        if (prim_dqslb_loc == dqslb_loc) continue;

        // When the reference blocks use DQSSIGS, no block at the target location may use it as
        // well; any that does is reported and raises an internal error.
        if (num_dqssigs_links != 0) {
            for (FPP_CELL* prim_dqslb_cell : prim_dqslb_loc->get_cells()) {
                FTK_IE_UNLESS(prim_dqslb_cell && prim_dqslb_cell->type() == DQS_LOGIC_BLOCK);
                if (prim_dqslb_cell->links(DQSSIGS).empty()) continue;
                ftk_msg_debug("Unable to duplicate logic from DQSLB loc %s (ID=%d) into DQSLB cell %s (ID=%d)",
                              dqslb_loc->name().c_str(), dqslb_loc->id(), prim_dqslb_cell->name().c_str(),
                              prim_dqslb_cell->id());
                ftk_msg_debug("\tBoth DQSLB's use DQSSIGS, which is not allowed");
                FTK_IE("Unable to duplicate logic between DQSLB cells -> Use of DQSSIGS is required by both cells.");
            }
        }

        std::vector<FPP_CELL*> dup_dest_io_cells;
        std::vector<CDB_ATOM_NODE*> dup_dest_atoms;
        const auto range = primitive_dqslb_to_pin_mmap.equal_range(prim_dqslb_loc);
        for (auto it = range.first; it != range.second; ++it) {
            FPP_LOCATION* io_loc = it->second;
            const std::vector<FPP_CELL*>& io_cell_placed_at_loc = io_loc->get_cells();
            // Exactly one cell must be placed at each I/O location; that cell is the destination
            // I/O cluster.
            FTK_IE_UNLESS(io_cell_placed_at_loc.size() == 1);
            FPP_CELL* io_cluster = io_cell_placed_at_loc.empty() ? nullptr : io_cell_placed_at_loc.front();
            FTK_IE_UNLESS(io_cluster && io_cluster->type() == IO_CLUSTER);
            dup_dest_io_cells.push_back(io_cluster);
            // Every atom in the cluster's hierarchy becomes a destination for the atom-list copies
            // below.
            get_all_atoms_in_hierarchy(io_cluster, dup_dest_atoms);
            if (m_debug) {
                ftk_msg_debug("FTK_MODULE_MINT: Considering duplicating logic driving I/Os %s from %s to %s",
                              io_loc->name().c_str(), dqslb_loc->name().c_str(), prim_dqslb_loc->name().c_str());
            }
        }

        // Every copy but the scan chain's joins the destinations, so that later paths
        // also drive the copies of earlier ones.
        const auto dup_cell = [&](FPP_CELL* path_cell) {
            std::vector<CDB_ATOM_NODE*> dup_atoms;
            // Copies the path cell's atoms toward the destination I/O clusters, and the copies are
            // added to the destination atoms.
            duplicate_atoms(path_cell, &dup_dest_io_cells, false, true, dup_atoms);
            ftk_mint_append(dup_dest_atoms, dup_atoms);
            duplicated = true;
        };
        // Copies every atom in the hierarchy of `cell` against the current destination atoms. The
        // copies are returned in `dup_atoms` and are also added to the destinations.
        const auto dup_atoms_driving_dests = [&](FPP_CELL* cell, std::vector<CDB_ATOM_NODE*>& dup_atoms) {
            std::vector<CDB_ATOM_NODE*> src_atoms;
            get_all_atoms_in_hierarchy(cell, src_atoms);
            duplicate_atoms(src_atoms, dup_dest_atoms, true, dup_atoms);
            ftk_mint_append(dup_dest_atoms, dup_atoms);
            duplicated = true;
        };

        // Dynamic OCT paths are copied only when some output buffer of a destination cluster has
        // its dynamic termination control input connected. The search stops at the first such
        // buffer.
        if (!dyn_oct_paths.empty() && !dup_dest_io_cells.empty()) {
            bool dyn_oct_used = false;
            for (FPP_CELL* io_cell : dup_dest_io_cells) {
                for (FPP_CELL* obuf_cell : io_cell->descendants(IO_OUTPUT_BUFFER)) {
                    CDB_ATOM_NODE* obuf_atom = get_atom_from_fpp_cell(obuf_cell);
                    FTK_IE_UNLESS(obuf_atom && obuf_atom->is_io_obuf());
                    const CDB_ATOM_ITERM* oct =
                        obuf_atom == nullptr ? nullptr
                                             : obuf_atom->get_input_term_by_type(DB_IPORT_DYNAMICTERMINATIONCONTROL, 0);
                    if (oct != nullptr && oct->is_marked_connected()) {
                        dyn_oct_used = true;
                        break;
                    }
                }
                if (dyn_oct_used) break;
            }
            if (dyn_oct_used)
                for (FPP_CELL* path_cell : dyn_oct_paths) dup_cell(path_cell);
        }

        // Multi-rank write paths are copied whenever present, with no test of the destinations.
        for (FPP_CELL* path_cell : multi_rank_paths) dup_cell(path_cell);

        // FIFO control paths are copied by atom, so each copy is driven against the destinations
        // gathered so far.
        for (FPP_CELL* path_cell : fifo_ctrl_paths) {
            std::vector<CDB_ATOM_NODE*> dup_atoms;
            dup_atoms_driving_dests(path_cell, dup_atoms);
        }

        // An LFIFO or VFIFO path is copied only when a read FIFO of the destinations is fed from it.
        const auto fifo_feeds_dests = [&](const std::vector<FPP_CELL*>& fifo_paths, DB_INPUT_PORT_TYPE port) {
            // Returns true at the first read FIFO whose `port` input is sourced from an atom
            // inside one of `fifo_paths`. Inputs that are unconnected are skipped.
            for (FPP_CELL* io_cell : dup_dest_io_cells) {
                for (FPP_CELL* read_fifo_cell : io_cell->descendants(IR_FIFO_USERDES)) {
                    CDB_ATOM_NODE* read_fifo_atom = get_atom_from_fpp_cell(read_fifo_cell);
                    FTK_IE_UNLESS(read_fifo_atom && read_fifo_atom->is_ir_fifo_userdes());
                    const CDB_ATOM_ITERM* iterm =
                        read_fifo_atom == nullptr ? nullptr : read_fifo_atom->get_input_term_by_type(port, 0);
                    if (iterm == nullptr || !iterm->is_marked_connected()) continue;
                    CDB_ATOM_OTERM* src_oterm = iterm->get_source();
                    FTK_IE_UNLESS(src_oterm);
                    CDB_ATOM_NODE* src_atom = src_oterm == nullptr ? nullptr : src_oterm->get_my_node();
                    FTK_IE_UNLESS(src_atom);
                    FPP_CELL* src_cell = get_cell_of_atom(src_atom);
                    FTK_IE_UNLESS(src_cell);
                    if (ftk_mint_is_within(src_cell, fifo_paths)) return true;
                }
            }
            return false;
        };
        // LFIFOs are tested through the read enable input and VFIFOs through the FIFO write enable
        // input.
        if (!lfifo_paths.empty() && !dup_dest_io_cells.empty() && fifo_feeds_dests(lfifo_paths, DB_IPORT_READENABLE))
            for (FPP_CELL* path_cell : lfifo_paths) dup_cell(path_cell);
        if (!vfifo_paths.empty() && !dup_dest_io_cells.empty() &&
            fifo_feeds_dests(vfifo_paths, DB_IPORT_FIFO_WRITEENABLE))
            for (FPP_CELL* path_cell : vfifo_paths) dup_cell(path_cell);

        // Each descendant other than a nested LMUX path must be a clock phase select or an I/O
        // clock divider, and each one is copied by atom.
        for (FPP_CELL* lmux_path : lmux_paths) {
            if (m_debug) ftk_msg_debug("=====FTK_MODULE_MINT: Trying to duplicate cell %s", lmux_path->name().c_str());
            for (FPP_CELL* child_cell : lmux_path->descendants(FPP_NULL)) {
                if (child_cell->type() == DQSLB_LMUX_PATH) continue;
                FTK_IE_UNLESS(child_cell->type() == CLK_PHASE_SELECT || child_cell->type() == IO_CLOCK_DIVIDER);
                std::vector<CDB_ATOM_NODE*> dup_atoms;
                dup_atoms_driving_dests(child_cell, dup_atoms);
                // Only clock phase select copies are tracked beyond this point.
                if (child_cell->type() != CLK_PHASE_SELECT) continue;
                m_atoms_duplicated = true;
                CDB_ATOM_NODE* cps_atom = get_atom_from_fpp_cell(child_cell);
                FTK_IE_UNLESS(cps_atom && cps_atom->is_clk_phase_select());
                // The original select must already belong to a duplicate group. Its copies join
                // the same group and are mapped to it, so a later lookup of any copy finds the
                // original's group.
                const auto query = m_cps_atom_to_dup_group.find(cps_atom->get_id());
                FTK_IE_UNLESS(query != m_cps_atom_to_dup_group.end());
                FTK_DUP_ATOM_GROUP* dup_group = query->second;
                for (CDB_ATOM_NODE* cps_atom_dup : dup_atoms) {
                    FTK_IE_UNLESS(cps_atom_dup && cps_atom_dup->is_clk_phase_select());
                    dup_group->m_atom_ids.insert(cps_atom_dup->get_id());
                    m_cps_atom_to_dup_group[cps_atom_dup->get_id()] = dup_group;
                }
            }
        }

        // Scan chain paths are handled last. Every atom in the path is passed to
        // get_related_dqslb_cells_from_dqs_config, which requires each one to be a DQS
        // configuration.
        for (FPP_CELL* scan_path : scan_chain_paths) {
            std::vector<CDB_ATOM_NODE*> src_atoms;
            get_all_atoms_in_hierarchy(scan_path, src_atoms);
            // The complementary strobe's block takes its delay settings from the same configuration.
            for (CDB_ATOM_NODE* dqs_config_atom : src_atoms) {
                FPP_CELL* related_dqslb = nullptr;
                FPP_CELL* n_dqslb = nullptr;
                get_related_dqslb_cells_from_dqs_config(dqs_config_atom, &related_dqslb, &n_dqslb);
                if (n_dqslb != nullptr) get_all_atoms_in_hierarchy(n_dqslb, dup_dest_atoms);
            }
            std::vector<CDB_ATOM_NODE*> dup_atoms;
            // These copies are not added to the destinations; that is why this step runs after all
            // the others.
            duplicate_atoms(src_atoms, dup_dest_atoms, true, dup_atoms);
            duplicated = true;
        }
    }
    return true;
}
