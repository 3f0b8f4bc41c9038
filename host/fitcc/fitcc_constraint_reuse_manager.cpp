/*
 * Keeps the reused placement constraints in a map keyed by atom id.
 */
#include "host/fitcc/fitcc_constraint_reuse_manager.h"

void FITCC_CONSTRAINT_REUSE_MANAGER::add_reused_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint) {
    m_constraints.insert_or_assign(atom_id, constraint);
}
