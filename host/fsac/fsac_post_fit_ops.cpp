/*
 * Post-fit ops record their class name, with their constructor or call argument as text where they
 * have one, e.g. FSAC_TBORROW_OP with step 2 records "2".
 */
#include "host/fsac/fsac_post_fit_ops.h"

bool FSAC_TBORROW_OP::work(int step) { return record(fsac_trace_args(step)); }

bool FSAC_POST_FIT_SLM_ADJUST::work() { return record(); }

bool FSAC_PLL_DELAY_CHAIN_OP::work() { return record(); }

bool FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP::work() { return record(); }

bool FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP::work(bool* netlist_changed) {
    // Cleared before recording so callers see no change even when the record fails.
    if (netlist_changed != nullptr) *netlist_changed = false;
    return record();
}

bool FSAC_VANTEL_OP::work(bool prefit) { return record(fsac_trace_args(prefit)); }

bool FSAC_POST_FIT_GLOBAL_CHECKER_OP::work() { return record(fsac_trace_args(m_connection_pattern)); }
