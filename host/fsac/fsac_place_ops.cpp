/*
 * The JTAG and configuration placement ops each only record their run.
 */
#include "host/fsac/fsac_place_ops.h"

bool FSAC_JTAG_PLACE_OP::work() { return record(); }

bool FSAC_CONFIG_PLACE_OP::work() { return record(); }
