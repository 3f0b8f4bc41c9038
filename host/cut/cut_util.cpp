#include "host/cut/cut_util.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"

bool CUT_ATOM_MOD_MANAGER::is_iterm_marked(const CDB_ATOM_ITERM* iterm) const {
    return iterm != nullptr && m_marked.count(cdb_term_key(iterm)) != 0;
}

CDB_ATOM_NODE* CUT_UTIL::find_atom_by_instance_name(const CDB_ATOM_NETLIST* netlist, const HDB_INSTANCE_NAME* name) {
    if (netlist == nullptr || name == nullptr) return nullptr;
    return netlist->find_node_by_name(name);
}

// The stand-in runs no netlist modification that claims terminals while the fitter runs.
CUT_ATOM_MOD_MANAGER* CUT_UTIL::get_atom_mod_manager() { return nullptr; }
