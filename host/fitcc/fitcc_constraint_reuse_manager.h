// Reuse of the placement constraints of a previous compile: the constraints it kept
// per atom id, and whether the incremental pre-fitter may rely on them.
#pragma once

#include <map>

#include "host/fitcc/fmain_location_constraint.h"
#include "host/mem/mem.h"

class FITCC_CONSTRAINT_REUSE_MANAGER {
public:
    MEM_CLASS_NEW_DELETE(FITCC_CONSTRAINT_REUSE_MANAGER)

    explicit FITCC_CONSTRAINT_REUSE_MANAGER(bool supports_incremental_prefitter)
        : m_supports_incremental_prefitter(supports_incremental_prefitter) {}

    bool supports_incremental_prefitter() const { return m_supports_incremental_prefitter; }
    bool has_constraint_reuse_data() const { return !m_constraints.empty(); }

    // Replaces what was kept for the atom.
    void add_reused_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint);

private:
    bool m_supports_incremental_prefitter;
    std::map<int, FMAIN_LOCATION_CONSTRAINT, std::less<int>,
             MEM_STL_ALLOCATOR<std::pair<const int, FMAIN_LOCATION_CONSTRAINT>>>
        m_constraints;
};
