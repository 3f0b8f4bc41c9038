// Shared operations the family back end runs after placement: timing optimisations,
// netlist adjustments, checks and the signal-routing debug feature. Recording
// stand-ins: each notes its run under its class name.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_TBORROW_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_TBORROW_OP)
    explicit FSAC_TBORROW_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_TBORROW_OP") {}
    bool work(int step);
};

class FSAC_POST_FIT_SLM_ADJUST : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_POST_FIT_SLM_ADJUST)
    explicit FSAC_POST_FIT_SLM_ADJUST(FITCC_ENV* env) : FSAC_OP(env, "FSAC_POST_FIT_SLM_ADJUST") {}
    bool work();
};

class FSAC_PLL_DELAY_CHAIN_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_PLL_DELAY_CHAIN_OP)
    explicit FSAC_PLL_DELAY_CHAIN_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_PLL_DELAY_CHAIN_OP") {}
    bool work();
};

class FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP)
    explicit FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP(FITCC_ENV* env)
        : FSAC_OP(env, "FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP") {}
    bool work();
};

class FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP)
    explicit FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP(FITCC_ENV* env)
        : FSAC_OP(env, "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP") {}
    // `netlist_changed`, when given, tells whether the netlist was changed; the
    // stand-in changes nothing.
    bool work(bool* netlist_changed);
};

class FSAC_VANTEL_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_VANTEL_OP)
    explicit FSAC_VANTEL_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_VANTEL_OP") {}
    bool work(bool prefit);
};

// Checks that global signals reach their destinations by the connection pattern's
// rules; violations are the operation's own business.
class FSAC_POST_FIT_GLOBAL_CHECKER_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_POST_FIT_GLOBAL_CHECKER_OP)
    FSAC_POST_FIT_GLOBAL_CHECKER_OP(FITCC_ENV* env, int connection_pattern)
        : FSAC_OP(env, "FSAC_POST_FIT_GLOBAL_CHECKER_OP"), m_connection_pattern(connection_pattern) {}
    bool work();

private:
    int m_connection_pattern;
};
