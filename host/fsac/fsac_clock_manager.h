// The clock managers of the core placer and the clock-region check. Releasing a
// manager's implementation and the check are recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_CLOCK_MANAGER {
public:
    static void destroy_impl();
};

class FSAC_CLOCK_REGION_CHECKER_MANAGER {
public:
    static void destroy_impl();
};

class FSAC_CLOCK_REGION_CHECKER_OP {
public:
    // Whether the netlist's clocks fit the device's clock regions.
    static bool says_ok(FITCC_ENV* env, bool post_messages);
};
