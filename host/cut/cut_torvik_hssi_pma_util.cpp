#include "host/cut/cut_torvik_hssi_pma_util.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fsac/fsac_op.h"

namespace {
CUT_TORVIK_HSSI_PMA_UTIL* s_util = nullptr;
}

CUT_TORVIK_HSSI_PMA_UTIL* CUT_TORVIK_HSSI_PMA_UTIL::get_util() {
    if (!s_util) s_util = new CUT_TORVIK_HSSI_PMA_UTIL();
    return s_util;
}

bool CUT_TORVIK_HSSI_PMA_UTIL::util_exists() { return s_util != nullptr; }

void CUT_TORVIK_HSSI_PMA_UTIL::destroy_util() {
    delete s_util;
    s_util = nullptr;
}

bool CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters(CDB_ATOM_NETLIST* netlist) {
    return fsac_record("CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters",
                       fsac_trace_args(netlist ? static_cast<long long>(netlist->get_node_count()) : 0LL));
}
