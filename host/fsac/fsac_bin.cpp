/*
 * Traces the binning-environment call, noting only whether an environment was given.
 */
#include "host/fsac/fsac_bin.h"

#include "host/fitcc/fitcc_trace.h"

void fsac_bin_set_env(FITCC_ENV* env) { fitcc_trace_note("fsac_bin_set_env", env ? "env" : "null"); }
