// Power optimisation of DSP blocks around register packing; recording stand-ins. A
// null environment stands for the compile's.
#pragma once

class FITCC_ENV;

class FSAC_POWER_OPT_DSP {
public:
    static bool optimize_power_in_dsp_before_normal_regpacking(FITCC_ENV* env = nullptr);
    static bool optimize_power_in_dsp_after_regpacking(FITCC_ENV* env = nullptr);
};
