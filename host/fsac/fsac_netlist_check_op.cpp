/*
 * The netlist check passes or fails on its trace entry's result alone.
 */
#include "host/fsac/fsac_netlist_check_op.h"

bool FSAC_NETLIST_CHECK_OP::netlist_is_ok() { return record(); }
