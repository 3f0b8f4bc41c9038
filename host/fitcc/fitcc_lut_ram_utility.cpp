/*
 * The registration is held by FMAIN_ENV rather than by this class, so create, get and destroy all
 * go through FMAIN_ENV's accessors.
 */
#include "host/fitcc/fitcc_lut_ram_utility.h"

#include "host/fitcc/fmain_env.h"

FITCC_LUT_RAM_UTILITY* FITCC_LUT_RAM_UTILITY::create_utility(int dout_regpack_limit) {
    // A second call returns the registered utility and ignores its argument: created with 2, then
    // called with 5, the limit stays 2.
    if (FMAIN_ENV::get_lut_ram_utility() == nullptr) {
        FMAIN_ENV::set_lut_ram_utility(new FITCC_LUT_RAM_UTILITY(dout_regpack_limit));
    }
    return FMAIN_ENV::get_lut_ram_utility();
}

FITCC_LUT_RAM_UTILITY* FITCC_LUT_RAM_UTILITY::get_utility() { return FMAIN_ENV::get_lut_ram_utility(); }

void FITCC_LUT_RAM_UTILITY::destroy_utility() {
    delete FMAIN_ENV::get_lut_ram_utility();
    // Withdrawing the registration lets a later create_utility make a new utility.
    FMAIN_ENV::set_lut_ram_utility(nullptr);
}
