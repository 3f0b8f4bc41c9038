/*
 * Gathers the atom ids of the cells about to be merged, then reports every id but the survivor's
 * to the reconfiguration operation as merged into it. Calls must alternate: update_cells_to_merge
 * stores ids and update_merged_cell uses and clears them. The operation is fetched once, at
 * construction.
 */
#include "fitter/ftk/hssi/ftk_hssi_reconfig_merge_log.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/cdb/cdb_atom_node.h"

FTK_HSSI_RECONFIG_MERGE_LOG::FTK_HSSI_RECONFIG_MERGE_LOG() : m_reconfig_op(FTK_HSSI_RECONFIG_OP::get_op()) {}

FTK_HSSI_RECONFIG_MERGE_LOG::~FTK_HSSI_RECONFIG_MERGE_LOG() {}

void FTK_HSSI_RECONFIG_MERGE_LOG::update_cells_to_merge(const FPP_LOCATION* location,
                                                        const std::vector<FPP_CELL*>& cells) {
    (void)location;
    // This check runs before the early return, but with no operation no ids are ever stored, so it
    // always passes there.
    FTK_IE_UNLESS_TEXT(m_atom_ids_to_merge.empty(),
                       "Multiple update_cells_to_merge() called without calling update_merged_cell()");
    if (m_reconfig_op == nullptr) return;
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        const CDB_ATOM_NODE* atom = FTK_MODULE::get_atom_from_fpp_cell(cell);
        FTK_IE_UNLESS_TEXT(atom != nullptr, "update_cells_to_merge(..) needs an atom payload to log the instance names");
        m_atom_ids_to_merge.push_back(atom->get_id());
    }
}

void FTK_HSSI_RECONFIG_MERGE_LOG::update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) {
    (void)location;
    if (m_reconfig_op == nullptr) return;
    FTK_IE_UNLESS_TEXT(merged_cell != nullptr, "update_merged_cell(..) needs to know the merged cell");
    const CDB_ATOM_NODE* kept_atom = FTK_MODULE::get_atom_from_fpp_cell(merged_cell);
    FTK_IE_UNLESS_TEXT(kept_atom != nullptr, "update_merged_cell(..) needs to know the merged atom");
    const unsigned kept_atom_id = kept_atom->get_id();
    for (unsigned atom_id : m_atom_ids_to_merge) {
        // The kept atom may be among the merged cells and is not reported against itself. Example:
        // ids {5,7,9} with 7 kept give merged_atoms(7,5) and merged_atoms(7,9).
        if (atom_id == kept_atom_id) continue;
        m_reconfig_op->merged_atoms(kept_atom_id, atom_id);
        m_merged = true;
    }
    // Clearing lets the next update_cells_to_merge pass its pairing check.
    m_atom_ids_to_merge.clear();
}
