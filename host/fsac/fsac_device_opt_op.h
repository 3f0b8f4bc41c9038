// Device-wide options that reserve pins (reserved, dual-purpose and unused pins); the
// I/O manager's reserve-pin operation derives from it. A recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_DEVICE_OPT_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_DEVICE_OPT_OP)
    explicit FSAC_DEVICE_OPT_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_DEVICE_OPT_OP") {}
    virtual bool work();

protected:
    FSAC_DEVICE_OPT_OP(FITCC_ENV* env, const char* trace_name) : FSAC_OP(env, trace_name) {}
};
