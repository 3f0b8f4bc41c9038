/*
 * Duplicates and merges the atoms carried by placed FPP cells. duplicate_atoms turns a source cell
 * and optional destination cells into atom lists and hands them to the vector overload. The cell
 * overload of merge_atoms maps leaf cells to their atoms, merges them through the AMM atom-mod
 * utility, and maps the surviving atom back to its cell by id. merge_atoms_with_custom_checker
 * drives the per-location flow: for each location holding several fully placed cells,
 * merge_custom_compared_iterms first gives every atom the same connections on the inputs the
 * comparer skips, and then the cells are merged.
 */
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_compare_atoms.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"

namespace {

// An atom without a name gives the empty string, which compares smaller than any real name, so in
// the name ordering below unnamed atoms win over named ones.
std::string ftk_merge_short_name(const CDB_ATOM_NODE* atom) {
    const HDB_INSTANCE_NAME* name = atom->get_name();
    return name != nullptr ? name->get_short_hpath() : std::string();
}

// In use: driven, or tied to a constant.
bool ftk_merge_has_connected_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port_type, unsigned short index) {
    // An input the atom does not have at this usage and index (a null term) counts as not
    // connected.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port_type, index);
    return iterm != nullptr && iterm->is_marked_connected();
}

// True when the comparer would not check this input under the merge-rewire check. Usage and
// literal index identify the input, so the same answer holds for the matching input on every atom
// of that type.
bool ftk_merge_is_excluded(const CUT_COMPARE_ATOMS* merge_checker, CDB_ATOM_TYPE atom_type,
                           const CDB_ATOM_ITERM* iterm) {
    return !merge_checker->is_valid_for_compare(atom_type, iterm->get_any_usage_as(), iterm->get_literal_index(),
                                                CUT_COMPARE_CHECK_MERGE_REWIRE);
}

}  // namespace

// dup_atom_vec must arrive empty and is filled by the vector overload.
// ignore_atoms_not_driving_dst needs destination cells, because those cells supply the destination
// atoms.
void FTK_MODULE::duplicate_atoms(FPP_CELL* orig_cell, std::vector<FPP_CELL*>* dup_dest_cells,
                                 bool ignore_atoms_not_driving_dst, bool whole_hierarchy,
                                 std::vector<CDB_ATOM_NODE*>& dup_atom_vec) {
    FTK_IE_UNLESS(dup_atom_vec.empty());
    FTK_IE_UNLESS_TEXT(orig_cell != NULL, "orig_cell");
    FTK_IE_UNLESS_TEXT(!ignore_atoms_not_driving_dst || dup_dest_cells != NULL,
                       "ignore_atoms_not_driving_dst=true, then dup_dest_cells can not be NULL");

    std::vector<CDB_ATOM_NODE*> src_atoms;
    // Without whole_hierarchy only the cell's own atom is used. A cell with no atom payload gives
    // an empty source list, which is still forwarded.
    if (whole_hierarchy) {
        get_all_atoms_in_hierarchy(orig_cell, src_atoms);
    } else if (CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(orig_cell)) {
        src_atoms.push_back(atom);
    }

    std::vector<CDB_ATOM_NODE*> dst_atoms;
    if (dup_dest_cells != nullptr) {
        // Only guards against an atom reached through two destination cells.
        std::set<CDB_ATOM_NODE*, LESS_PTR_BY_GET_ID<CDB_ATOM_NODE>, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>> dst_atom_hash;
        for (FPP_CELL* cell : *dup_dest_cells) {
            FTK_IE_UNLESS_TEXT(cell != NULL, "cell");
            std::vector<CDB_ATOM_NODE*> cell_atoms;
            get_all_atoms_in_hierarchy(cell, cell_atoms);
            for (CDB_ATOM_NODE* atom : cell_atoms) {
                FTK_IE_UNLESS(dst_atom_hash.find(atom) == dst_atom_hash.end());
                dst_atom_hash.insert(atom);
                // dst_atoms keeps the order of dup_dest_cells and then hierarchy order. The set
                // only detects repeats; its id ordering does not affect the result.
                dst_atoms.push_back(atom);
            }
        }
    }
    duplicate_atoms(src_atoms, dst_atoms, ignore_atoms_not_driving_dst, dup_atom_vec);
}

// Both a failed merge and a null merged atom are internal errors, so a return value is never null.
// preferred_atom may be null and is passed through unchanged.
CDB_ATOM_NODE* FTK_MODULE::merge_atoms(const std::vector<CDB_ATOM_NODE*>& atoms, CDB_ATOM_NODE* preferred_atom) {
    if (m_debug) ftk_msg_debug("~~~~BEGIN FTK_MODULE::merge_atoms()~~~~");
    FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util = util();
    FTK_IE_UNLESS_TEXT(ftk_pp_util != NULL, "ftk_pp_util");
    AMM_ATOM_MOD_UTILITY* amm_atom_mod_util = ftk_pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS_TEXT(amm_atom_mod_util != NULL, "amm_atom_mod_util");

    const AMM_ATOM_VECTOR to_merge(atoms.begin(), atoms.end());
    CDB_ATOM_NODE* merged_atom = nullptr;
    const bool ret = amm_atom_mod_util->merge_atoms(to_merge, preferred_atom, nullptr, &merged_atom);
    FTK_IE_UNLESS(ret);
    FTK_IE_UNLESS_TEXT(merged_atom != NULL, "merged_atom");
    if (m_debug) ftk_msg_debug("~~~~END FTK_MODULE::merge_atoms()~~~~");
    return merged_atom;
}

// Every cell must be a non-null leaf of the first cell's type with an atom payload, and at least
// two are needed. Returns the input cell whose atom survives the merge.
FPP_CELL* FTK_MODULE::merge_atoms(const std::vector<FPP_CELL*>& cells_to_merge, FPP_CELL* preferred_cell) {
    FTK_IE_UNLESS(cells_to_merge.size() > 1);
    std::vector<CDB_ATOM_NODE*> atoms;
    // Taken before the merge: the atoms merged away leave the netlist with it.
    std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>> atom_ids;
    // A null first cell gives FPP_NULL here, and the loop then stops on the null check before any
    // type comparison.
    const FPP_SYMBOL type = cells_to_merge.front() != nullptr ? cells_to_merge.front()->type() : FPP_NULL;
    for (FPP_CELL* cell : cells_to_merge) {
        FTK_IE_UNLESS_TEXT(cell != NULL, "cell");
        if (cell->type() != type) FTK_IE("Trying to merge FPP_CELLs with different types");
        if (!cell->children().empty()) FTK_IE("FTK_MODULE::merge_cells(..) only supports merging leaf cells");
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(cell);
        if (atom == nullptr)
            FTK_IE("FTK_MODULE::merge_cells(..) cannot merge a cell that doesn't have an atom payload");
        atoms.push_back(atom);
        atom_ids.push_back(atom->get_id());
    }

    CDB_ATOM_NODE* preferred_atom = nullptr;
    if (preferred_cell != nullptr) {
        preferred_atom = get_atom_from_fpp_cell(preferred_cell);
        if (preferred_atom == nullptr) FTK_IE("FTK_MODULE::merge_cells(..) cannot find atom for the preferred cell");
    }

    CDB_ATOM_NODE* merged_atom = merge_atoms(atoms, preferred_atom);
    FTK_IE_UNLESS_TEXT(merged_atom != NULL, "merged_atom");

    // Example: atoms with ids 7, 9 and 12 for cells A, B and C; if the merged atom has id 9, B is
    // returned. Ids are compared rather than pointers because atom_ids was filled before the
    // merge.
    FPP_CELL* merged_cell = nullptr;
    for (size_t i = 0; i < cells_to_merge.size(); ++i)
        if (atom_ids[i] == merged_atom->get_id()) merged_cell = cells_to_merge[i];
    FTK_IE_UNLESS_TEXT(merged_cell != NULL, "merged_cell");
    return merged_cell;
}

// Makes the inputs that the comparer excludes agree across all atoms, so those inputs cannot keep
// the atoms from merging or be lost in the merge. Returns the preferred cell: the first cell, or
// with name ordering on, the cell whose atom has the smallest short name.
FPP_CELL* FTK_MODULE::merge_custom_compared_iterms(const std::vector<FPP_CELL*>& cells,
                                                   CUT_COMPARE_ATOMS* merge_checker) {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_deterministic_by_name = cfg_is_on("ftk_merge_custom_deterministic_by_name", true);
    static const bool s_deterministic_by_name_debug = cfg_is_on("ftk_merge_custom_deterministic_by_name_debug", false);

    FTK_IE_UNLESS(merge_checker != NULL);
    FTK_IE_UNLESS(!cells.empty());
    FITCC_BOUNDARY_PORT_MANAGER* boundary_port_manager = m_env->get_boundary_port_manager();
    FTK_PERIPHERY_PLACEMENT_UTIL* pp_util = util();
    FTK_IE_UNLESS(pp_util != NULL);
    AMM_ATOM_MOD_UTILITY* atom_mod_util = pp_util->get_amm_atom_mod_utility();
    FTK_IE_UNLESS(atom_mod_util != NULL);

    FPP_CELL* preferred_cell = cells.front();
    // Example: short names "b/x", "a/y", "a/y" make the second cell preferred. The first cell
    // seeds best_name and is compared again against itself, which changes nothing.
    if (s_deterministic_by_name) {
        CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(preferred_cell);
        FTK_IE_UNLESS(atom != NULL);
        std::string best_name = ftk_merge_short_name(atom);
        if (s_deterministic_by_name_debug)
            ftk_msg_debug("PREFER_CELL: %s after seeing cell %s", best_name.c_str(), best_name.c_str());
        for (FPP_CELL* cell : cells) {
            FTK_IE_UNLESS(cell != NULL);
            atom = get_atom_from_fpp_cell(cell);
            FTK_IE_UNLESS(atom != NULL);
            const std::string name = ftk_merge_short_name(atom);
            // Strictly smaller only, so equal names keep the earlier cell.
            if (name < best_name) {
                best_name = name;
                preferred_cell = cell;
            }
            if (s_deterministic_by_name_debug)
                ftk_msg_debug("PREFER_CELL: %s after seeing cell %s", best_name.c_str(), name.c_str());
        }
    }

    CDB_ATOM_NODE* atom_a = get_atom_from_fpp_cell(preferred_cell);
    FTK_IE_UNLESS(atom_a != NULL);
    // Every other atom must have this type, because inputs are matched across atoms by usage and
    // index alone.
    const CDB_ATOM_TYPE atom_type = atom_a->get_atom_type();

    // The preferred atom first gathers every excluded input that another atom uses,
    // so that the second pass has a connection to hand to all of them.
    for (FPP_CELL* cell : cells) {
        if (cell == preferred_cell) continue;
        CDB_ATOM_NODE* atom_b = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(atom_b != NULL);
        FTK_IE_UNLESS(atom_type == atom_b->get_atom_type());
        for (CDB_ATOM_ITERM* iterm_b : atom_b->get_input_terms()) {
            // First pass: only connected inputs are gathered, so an unused excluded input on
            // another atom adds nothing to the preferred atom.
            if (!iterm_b->is_marked_connected() || !ftk_merge_is_excluded(merge_checker, atom_type, iterm_b)) continue;
            const DB_INPUT_PORT_TYPE port_type = iterm_b->get_any_usage_as();
            const unsigned short index = iterm_b->get_literal_index();
            // A connection the preferred atom already has is kept. A missing one comes from the
            // first other cell, in list order, that has it; later cells are then skipped because
            // the input is now connected.
            if (!ftk_merge_has_connected_iterm(atom_a, port_type, index))
                atom_mod_util->copy_iterm(iterm_b, atom_a, port_type, index);
        }
    }

    for (FPP_CELL* cell : cells) {
        if (cell == preferred_cell) continue;
        CDB_ATOM_NODE* atom_b = get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS(atom_b != NULL);
        FTK_IE_UNLESS(atom_type == atom_b->get_atom_type());
        for (CDB_ATOM_ITERM* iterm_b : atom_b->get_input_terms()) {
            // Second pass: every excluded input of the other atom, connected or not, is made to
            // follow the preferred atom's matching input.
            if (!ftk_merge_is_excluded(merge_checker, atom_type, iterm_b)) continue;
            CDB_ATOM_ITERM* iterm_a =
                atom_a->get_input_term_by_type(iterm_b->get_any_usage_as(), iterm_b->get_literal_index());
            // Both atoms have the same type, so the preferred atom must have the same input.
            FTK_IE_UNLESS(iterm_a != NULL);
            CDB_ATOM_OTERM* source = iterm_a->get_source();
            if (source != nullptr) {
                // The input leaves its old driver before it joins the preferred source's fan-out,
                // so it ends up with a single driver. The inversion and the boundary port id are
                // then copied so the input behaves like the preferred one.
                m_fitcc_design->disconnect_iterm(iterm_b);
                m_fitcc_design->insert_fanout(iterm_b, source);
                iterm_b->set_inverted(iterm_a->is_inverted());
                if (boundary_port_manager != nullptr)
                    boundary_port_manager->set_boundary_port_id(iterm_b,
                                                                boundary_port_manager->get_boundary_port_id(iterm_a));
            } else {
                // When the preferred input has no source (unused, or tied to a constant), the
                // other atom's input must have none either.
                FTK_IE_UNLESS(iterm_b->get_source() == NULL);
            }
        }
        // Because the first pass has run, the preferred atom now holds the union of the connected
        // excluded inputs. Each of them that this atom lacks is copied to it, so the two atoms
        // match on these inputs.
        for (CDB_ATOM_ITERM* iterm_a : atom_a->get_input_terms()) {
            if (!iterm_a->is_marked_connected() || !ftk_merge_is_excluded(merge_checker, atom_type, iterm_a)) continue;
            const DB_INPUT_PORT_TYPE port_type = iterm_a->get_any_usage_as();
            const unsigned short index = iterm_a->get_literal_index();
            if (!ftk_merge_has_connected_iterm(atom_b, port_type, index))
                atom_mod_util->copy_iterm(iterm_a, atom_b, port_type, index);
        }
    }
    return preferred_cell;
}

// For each location of location_type except skip_location, merges its cells when there are at
// least two and all of them, with their containing clusters, are fully placed. The checker is
// optional. The cell it chooses becomes the preferred cell only when use_preferred_cell is set;
// otherwise merge_atoms gets no preference. The log records the cells before the merge and the
// surviving cell after it.
void FTK_MODULE::merge_atoms_with_custom_checker(const FPP_SYMBOL& location_type, CUT_COMPARE_ATOMS* merge_checker,
                                                 FTK_MERGE_LOG* merge_log, FPP_LOCATION* skip_location,
                                                 bool use_preferred_cell) {
    FTK_IE_UNLESS(m_fpp_device != NULL);
    for (FPP_LOCATION* location : m_fpp_device->locations(location_type)) {
        if (location == skip_location) continue;
        const std::vector<FPP_CELL*> cells = location->get_cells();
        if (cells.size() < 2 || !ftk_check_all_cells_and_containing_clusters_are_fully_placed(cells)) continue;

        if (merge_log != nullptr) merge_log->update_cells_to_merge(location, cells);
        FPP_CELL* preferred_cell = nullptr;
        if (merge_checker != nullptr) {
            FPP_CELL* chosen = merge_custom_compared_iterms(cells, merge_checker);
            if (use_preferred_cell) preferred_cell = chosen;
        }
        FPP_CELL* merged_cell = merge_atoms(cells, preferred_cell);
        if (merge_log != nullptr) merge_log->update_merged_cell(location, merged_cell);
    }
}
