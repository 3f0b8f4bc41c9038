// Netlist lookups shared by the fitter's operations, and the compile's
// atom-modification manager: the input terminals a pending netlist modification has
// claimed, which other edits leave alone.
#pragma once

#include <set>

#include "host/cdb/cdb_atom_term.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_ATOM_NODE;
class HDB_INSTANCE_NAME;

class CUT_ATOM_MOD_MANAGER {
public:
    MEM_CLASS_NEW_DELETE(CUT_ATOM_MOD_MANAGER)

    // Whether a pending modification has claimed the terminal; a null one is never.
    bool is_iterm_marked(const CDB_ATOM_ITERM* iterm) const;

private:
    std::set<CDB_TERM_KEY> m_marked;
};

class CUT_UTIL {
public:
    // The atom of the netlist that bears the name; null when none does or either is null.
    static CDB_ATOM_NODE* find_atom_by_instance_name(const CDB_ATOM_NETLIST* netlist, const HDB_INSTANCE_NAME* name);
    // The manager a modification in progress installed; null when none is.
    static CUT_ATOM_MOD_MANAGER* get_atom_mod_manager();
};
