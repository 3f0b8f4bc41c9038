// Power-up levels of the registers, applied in numbered steps; a recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_FF_POWER_UP_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_FF_POWER_UP_OP)
    explicit FSAC_FF_POWER_UP_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_FF_POWER_UP_OP") {}
    bool work(int step);
};
