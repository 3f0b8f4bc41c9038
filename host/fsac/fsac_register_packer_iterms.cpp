/*
 * Decides whether two input terminals feed a register the same way: both unused, or both connected
 * to one source with equal inversion.
 */
#include "host/cdb/cdb_atom_term.h"
#include "host/fsac/fsac_register_packer.h"

bool FSAC_IO_REGISTER_PACKER_OP::iterms_are_identical(const CDB_ATOM_ITERM* iterm1, const CDB_ATOM_ITERM* iterm2) {
    const bool used1 = iterm1 != nullptr && iterm1->is_marked_connected();
    const bool used2 = iterm2 != nullptr && iterm2->is_marked_connected();
    // A null or unconnected terminal counts as unused, so two unused terminals match and an unused
    // one never matches a used one.
    if (!used1 || !used2) return used1 == used2;
    return iterm1->get_source() == iterm2->get_source() && iterm1->is_inverted() == iterm2->is_inverted();
}
