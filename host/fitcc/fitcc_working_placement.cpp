/*
 * Builds two lookups of the design's placed atoms from one constraint source: atom id to location,
 * and position to atom id. load_post_fitter_placement fills both in a single pass over the atom
 * ids. The queries only read the maps, so they find nothing before the first load and show the
 * constraints as they stood at the last load.
 */
#include "host/fitcc/fitcc_working_placement.h"

#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/msg/msg.h"

FITCC_WORKING_PLACEMENT::FITCC_WORKING_PLACEMENT(FITCC_ENV* env, const FMAIN_CONSTRAINT_SOURCE& source)
    : m_env(env), m_source(source) {
    if (env == nullptr) MSG_INTERNAL_ERROR::report("env != NULL", "FITCC", __FILE__, __LINE__);
}

void FITCC_WORKING_PLACEMENT::load_post_fitter_placement() {
    // Both maps are emptied first, so an atom whose exact constraint has since gone drops out on
    // reload.
    m_locations.clear();
    m_atoms.clear();
    const FITCC_DESIGN* design = m_env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        if (design->get_cdb_atom_node(id) == nullptr) continue;
        FMAIN_LOCKED_CONSTRAINT locked;
        if (!design->get_atom_location_constraint(id).get_locked_constraint(locked, m_source)) continue;
        if (!locked.is_specified_exactly()) continue;
        m_locations[id] = {locked.get_element(), locked.get_x(), locked.get_y(), locked.get_sub_location()};
        // Ids ascend, so the first atom of a position is the one of lowest id.
        m_atoms.emplace(POSITION(locked.get_x(), locked.get_y(), locked.get_sub_location()), id);
    }
}

int FITCC_WORKING_PLACEMENT::get_atom_at_loc(int x, int y, int sub_location) const {
    const auto it = m_atoms.find(POSITION(x, y, sub_location));
    return it != m_atoms.end() ? it->second : -1;
}

bool FITCC_WORKING_PLACEMENT::get_atom_location(int atom_id, FITCC_ATOM_LOCATION& location) const {
    const auto it = m_locations.find(atom_id);
    if (it == m_locations.end()) return false;
    location = it->second;
    return true;
}
