/*
 * Records the core-clock check under the class name with the netlist's node count, 0 when there is
 * no netlist, and returns the recorder's result.
 */
#include "host/cut/cut_dralen_hssi_pcs_coreclk_legality.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fsac/fsac_op.h"

bool CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY::are_coreclk_connections_valid() {
    return fsac_record("CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY",
                       fsac_trace_args(m_netlist ? static_cast<long long>(m_netlist->get_node_count()) : 0LL));
}
