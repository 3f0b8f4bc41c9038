/*
 * Post-fit netlist adjustment whose work only records its run.
 */
#include "host/fsac/fsac_post_fit_netlist_adjust_op.h"

bool FSAC_POST_FIT_NETLIST_ADJUST_OP::work() { return record(); }
