/*
 * Maps an id to an instance name through the name table of the running compile's atom netlist;
 * null when no compile, design or netlist exists.
 */
#include "host/cdb/cdb_atom_netlist.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/hdb/hdb_instance_name.h"

HDB_INSTANCE_NAME* HDB_NAME_MGR::get_iname(int id) {
    if (FITCC_ENV::s_env == nullptr || FITCC_ENV::s_env->get_design() == nullptr) return nullptr;
    const CDB_ATOM_NETLIST* netlist = FITCC_ENV::s_env->get_design()->get_atom_netlist();
    return netlist != nullptr ? netlist->get_name_table()->get_by_id(id) : nullptr;
}
