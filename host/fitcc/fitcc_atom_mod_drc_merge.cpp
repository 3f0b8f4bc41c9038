/*
 * Decides whether a group of atoms may be merged. Each atom is checked against the first for its
 * primitive type, and against the modification check for the merge operation.
 */
#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"

namespace {
// The operation number under which merges are checked.
constexpr int FITCC_ATOM_MOD_OPERATION_MERGE = 36;
}  // namespace

bool FITCC_ATOM_MOD_DRC::atoms_are_compatible_for_merge(
    const std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>& atoms) const {
    if (atoms.empty()) return false;
    for (const CDB_ATOM_NODE* atom : atoms) {
        // The first atom is compared with itself first, so a null front atom is refused before its
        // type is read through front().
        if (atom == nullptr || atom->get_wysiwyg_type() != atoms.front()->get_wysiwyg_type()) return false;
        // No message list and no post are given, so a refusal here stays silent.
        if (!atom_mod_allowed_for_operation(static_cast<int>(atom->get_id()), FITCC_ATOM_MOD_OPERATION_MERGE, "merge",
                                            0, nullptr, false)) {
            return false;
        }
    }
    return true;
}
