/*
 * Keeps one checker in a static pointer: create_utility builds it only when none exists, and
 * destroy_utility deletes it and clears the pointer so a later create starts afresh. work records
 * a trace carrying the netlist's node count, or 0 for a null netlist.
 */
#include "host/sin/sin_legality_checker.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fsac/fsac_op.h"

namespace {
SIN_LEGALITY_CHECKER* s_checker = nullptr;
}

SIN_LEGALITY_CHECKER* SIN_LEGALITY_CHECKER::create_utility(FITCC_ENV* env) {
    if (!s_checker) s_checker = new SIN_LEGALITY_CHECKER(env);
    return s_checker;
}

SIN_LEGALITY_CHECKER* SIN_LEGALITY_CHECKER::get_utility() { return s_checker; }

void SIN_LEGALITY_CHECKER::destroy_utility() {
    delete s_checker;
    s_checker = nullptr;
}

bool SIN_LEGALITY_CHECKER::work(CDB_ATOM_NETLIST* netlist) {
    return fsac_record("SIN_LEGALITY_CHECKER",
                       fsac_trace_args(netlist ? static_cast<long long>(netlist->get_node_count()) : 0LL));
}
