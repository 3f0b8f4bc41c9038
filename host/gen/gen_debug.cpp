#include "host/gen/gen_debug.h"

#include "host/cfg/cfg.h"

// Customer build only when the setting "gen_customer_build" is on.
bool gen_debug_is_customer_build() { return cfg_is_on("gen_customer_build", false); }
