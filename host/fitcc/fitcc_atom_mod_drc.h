// Whether an atom may be modified, and the refresh of the data that depends on the
// netlist (timing) after modifications.
#pragma once

#include <vector>

#include "host/fitcc/fitcc_msgr.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class FITCC_ENV;

class FITCC_ATOM_MOD_DRC {
public:
    MEM_CLASS_NEW_DELETE(FITCC_ATOM_MOD_DRC)

    explicit FITCC_ATOM_MOD_DRC(FITCC_ENV* env);
    FITCC_ATOM_MOD_DRC(const FITCC_ATOM_MOD_DRC&) = delete;
    FITCC_ATOM_MOD_DRC& operator=(const FITCC_ATOM_MOD_DRC&) = delete;

    // An atom the netlist holds may be modified unless it lies in a partition that the
    // setting "fitcc_preserved_partitions" (comma-separated names of partitions of
    // "fitcc_design_partitions") preserves. An unknown or preserved atom may not; then,
    // with a message list, an error naming the operation is added to it, and with
    // `post` it is posted at once instead.
    bool atom_mod_allowed_for_operation(int atom_id, int operation, const char* operation_name, unsigned flags,
                                        FITCC_MSG_VECTOR* messages, bool post) const;
    // Refreshes ("timing refresh" in the operation trace) when the design changed
    // since the last refresh; true when it refreshed.
    bool refresh_if_necessary();
    // The atoms may become one: at least one atom, each may be modified and all are
    // of one primitive.
    bool atoms_are_compatible_for_merge(
        const std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>& atoms) const;

private:
    FITCC_ENV* m_env;
    unsigned long long m_refreshed_cookie = 0;
};
