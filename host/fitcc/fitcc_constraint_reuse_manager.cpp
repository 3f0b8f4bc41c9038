#include "host/fitcc/fitcc_constraint_reuse_manager.h"

void FITCC_CONSTRAINT_REUSE_MANAGER::add_reused_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint) {
    m_constraints.insert_or_assign(atom_id, constraint);
}

const FMAIN_LOCATION_CONSTRAINT* FITCC_CONSTRAINT_REUSE_MANAGER::get_reused_constraint(int atom_id) const {
    auto found = m_constraints.find(atom_id);
    return found == m_constraints.end() ? nullptr : &found->second;
}
