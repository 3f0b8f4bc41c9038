// Reuse of a previous compile's netlist, a recording stand-in.
#pragma once

#include "host/mem/mem.h"

class FITCC_ENV;

class FITCC_INCREMENTAL_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_INCREMENTAL_UTILITY)

    FITCC_INCREMENTAL_UTILITY(FITCC_ENV* env, bool empty_flow) : m_env(env), m_empty_flow(empty_flow) {}
    virtual ~FITCC_INCREMENTAL_UTILITY() = default;

    FITCC_ENV* get_env() const { return m_env; }
    bool is_empty_flow_enabled() const { return m_empty_flow; }
    // "create postfit rcf" in the operation trace.
    bool create_postfit_rcf();
    // "determine hide set" in the operation trace.
    void determine_hide_set(const void* partitions);

private:
    FITCC_ENV* m_env;
    bool m_empty_flow;
};
