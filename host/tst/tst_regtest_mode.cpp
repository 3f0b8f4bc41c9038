/*
 * Reads the "regtest_mode" setting, which is off unless it is set.
 */
#include "host/tst/tst_regtest_mode.h"

#include "host/cfg/cfg.h"

bool tst_is_regtest_mode() { return cfg_is_on("regtest_mode", false); }
