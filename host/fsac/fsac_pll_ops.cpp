/*
 * collect_plls counts fractional PLLs so configure_all_plls can record that count, e.g. "3", as
 * its argument; without a prior collect_plls it records 0. The other ops only record.
 */
#include "host/fsac/fsac_pll_ops.h"

#include "host/cdb/cdb_atom_netlist.h"
#include "host/fitcc/fitcc_env.h"

bool FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP::work() { return record(); }

void FSAC_PLL_COUNTER_REMAP_LUT_OP::collect_plls() {
    m_num_plls = 0;
    // No environment or no netlist leaves the count at 0.
    FITCC_ENV* env = get_env() ? get_env() : FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    if (!netlist) return;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if ((*it)->is_fractional_pll()) ++m_num_plls;
    }
}

bool FSAC_PLL_COUNTER_REMAP_LUT_OP::configure_all_plls() {
    return record_step("configure_all_plls", fsac_trace_args(m_num_plls));
}

bool FSAC_PLL_FIXED_DELAY_CHAIN_OP::work() { return record(); }
