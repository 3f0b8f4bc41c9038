#include "host/fsac/fsac_lut_ram_conversion_util.h"

bool FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks() {
    return record_step("perform_prefit_lutram_netlist_checks");
}

bool FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks(FITCC_ENV* env) {
    return FSAC_LUT_RAM_CONVERSION_UTIL(env).perform_prefit_lutram_netlist_checks();
}
