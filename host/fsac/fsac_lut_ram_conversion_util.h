// The host's LUT-RAM conversion: the checks of LUT-RAMs before fitting. A recording
// stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_LUT_RAM_CONVERSION_UTIL : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_LUT_RAM_CONVERSION_UTIL)
    // A null environment stands for the compile's.
    explicit FSAC_LUT_RAM_CONVERSION_UTIL(FITCC_ENV* env = nullptr) : FSAC_OP(env, "FSAC_LUT_RAM_CONVERSION_UTIL") {}
    bool perform_prefit_lutram_netlist_checks();
    static bool perform_prefit_lutram_netlist_checks(FITCC_ENV* env);
};
