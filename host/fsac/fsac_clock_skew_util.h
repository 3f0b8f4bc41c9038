// The utility the host asks for clock-skew figures on families that check clock skew
// after fitting.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_CLOCK_SKEW_UTIL : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_CLOCK_SKEW_UTIL)
    explicit FSAC_CLOCK_SKEW_UTIL(FITCC_ENV* env) : FSAC_OP(env, "FSAC_CLOCK_SKEW_UTIL") {}
};
