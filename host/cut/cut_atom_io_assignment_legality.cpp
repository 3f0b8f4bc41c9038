/*
 * Keeps one process-wide utility in a file-scope pointer. create_utility makes it on the first
 * call that has a facade, get_utility reads it, and destroy_utility frees it and clears the
 * pointer so a later create starts fresh. work only records its name and the netlist's node count.
 */
#include "host/cut/cut_atom_io_assignment_legality.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fsac/fsac_op.h"

namespace {
CUT_ATOM_IO_ASSIGNMENT_LEGALITY* s_utility = nullptr;
}

CUT_ATOM_IO_ASSIGNMENT_LEGALITY* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(CMP_FACADE* facade) {
    if (!facade) return nullptr;
    // A later create returns the first utility and ignores its new facade.
    if (!s_utility) s_utility = new CUT_ATOM_IO_ASSIGNMENT_LEGALITY(facade);
    return s_utility;
}

CUT_ATOM_IO_ASSIGNMENT_LEGALITY* CUT_ATOM_IO_ASSIGNMENT_LEGALITY::get_utility() { return s_utility; }

void CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility() {
    delete s_utility;
    s_utility = nullptr;
}

bool CUT_ATOM_IO_ASSIGNMENT_LEGALITY::work(CDB_ATOM_NETLIST* netlist) {
    return fsac_record("CUT_ATOM_IO_ASSIGNMENT_LEGALITY",
                       fsac_trace_args(netlist ? static_cast<long long>(netlist->get_node_count()) : 0LL));
}
