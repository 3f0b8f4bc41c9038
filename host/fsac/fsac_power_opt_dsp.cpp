/*
 * Both passes ignore env and record "FSAC_POWER_OPT_DSP::<method>", returning false when that
 * entry is made to fail.
 */
#include "host/fsac/fsac_power_opt_dsp.h"

#include "host/fsac/fsac_op.h"

bool FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking(FITCC_ENV* /*env*/) {
    return fsac_record("FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking");
}

bool FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking(FITCC_ENV* /*env*/) {
    return fsac_record("FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking");
}
