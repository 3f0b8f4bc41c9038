/*
 * Each power-up step records its number and returns the recording's result.
 */
#include "host/fsac/fsac_ff_power_up_op.h"

bool FSAC_FF_POWER_UP_OP::work(int step) { return record(fsac_trace_args(step)); }
