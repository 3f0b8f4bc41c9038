// Reserved pins: the device options that reserve pins, and the configuration of
// reserved pins as inputs after packing. A recording stand-in.
#pragma once

#include "host/fsac/fsac_device_opt_op.h"

class FIOMGR_RESERVE_PIN_OP : public FSAC_DEVICE_OPT_OP {
public:
    MEM_CLASS_NEW_DELETE(FIOMGR_RESERVE_PIN_OP)
    explicit FIOMGR_RESERVE_PIN_OP(FITCC_ENV* env) : FSAC_DEVICE_OPT_OP(env, "FIOMGR_RESERVE_PIN_OP") {}
    bool work() override;
    bool reserve_configure_as_input_pins();
};
