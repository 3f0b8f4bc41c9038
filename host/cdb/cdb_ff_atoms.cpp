/*
 * Each register stores the address of its group's static listener slot, not the listener itself. A
 * listener installed, replaced or removed after registers exist therefore takes effect at each
 * register's next location_set.
 */
#include "host/cdb/cdb_ff_atoms.h"

namespace {

// One slot per family group, null until a back end installs a listener.
CDB_LOCATION_LISTENER s_torvik_listener = nullptr;
CDB_LOCATION_LISTENER s_dralen_listener = nullptr;

}  // namespace

void CDB_LISTENED_FF::location_set() {
    // With no listener installed, setting a location notifies nobody.
    if (*m_listener != nullptr) (*m_listener)(this);
}

CDB_ATOM_TORVIK_FF::CDB_ATOM_TORVIK_FF(bool create_terminals)
    : CDB_LISTENED_FF(CDB_TORVIK_FF_ENUM, create_terminals, &s_torvik_listener) {}

void CDB_ATOM_TORVIK_FF::set_location_listener(CDB_LOCATION_LISTENER listener) { s_torvik_listener = listener; }

CDB_LOCATION_LISTENER CDB_ATOM_TORVIK_FF::get_location_listener() { return s_torvik_listener; }

CDB_ATOM_DRALEN_FF::CDB_ATOM_DRALEN_FF(bool create_terminals)
    : CDB_LISTENED_FF(CDB_DRALEN_FF_ENUM, create_terminals, &s_dralen_listener) {}

void CDB_ATOM_DRALEN_FF::set_location_listener(CDB_LOCATION_LISTENER listener) { s_dralen_listener = listener; }

CDB_LOCATION_LISTENER CDB_ATOM_DRALEN_FF::get_location_listener() { return s_dralen_listener; }
