/*
 * Refuses a null atom; otherwise passes the atom's id, as decimal text, to fitcc_trace_run and
 * returns its answer.
 */
#include "host/cut/cut_add_observable_oterms.h"

#include <string>

#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_trace.h"

bool cut_add_observable_oterms(CDB_ATOM_NODE* atom) {
    if (atom == nullptr) return false;
    return fitcc_trace_run("cut_add_observable_oterms", std::to_string(atom->get_id()));
}
