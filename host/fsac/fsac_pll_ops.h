// PLL operations of the pre-fit stage. Recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

// Records only its class name and returns the trace's result.
class FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP)
    explicit FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP(FITCC_ENV* env)
        : FSAC_OP(env, "FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP") {}
    bool work();

private:
    unsigned m_num_plls = 0;
    unsigned m_num_resets_grounded = 0;
};

// collect_plls resets before counting, so a second call gives the current count, not a sum.
class FSAC_PLL_COUNTER_REMAP_LUT_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_PLL_COUNTER_REMAP_LUT_OP)
    explicit FSAC_PLL_COUNTER_REMAP_LUT_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_PLL_COUNTER_REMAP_LUT_OP") {}
    // The PLLs of the netlist, counted for `configure_all_plls`.
    void collect_plls();
    bool configure_all_plls();

private:
    // Fractional PLLs found by the last collect_plls; 0 before the first call.
    unsigned m_num_plls = 0;
};

// Records only its class name and returns the trace's result.
class FSAC_PLL_FIXED_DELAY_CHAIN_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_PLL_FIXED_DELAY_CHAIN_OP)
    explicit FSAC_PLL_FIXED_DELAY_CHAIN_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_PLL_FIXED_DELAY_CHAIN_OP") {}
    bool work();
};
