// Delay chains: the operation that sets them in numbered steps, and the utility the
// host asks about a family's delay-chain settings. Recording stand-ins.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/fsac/fsac_op.h"

class FSAC_DELAY_CHAIN_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_DELAY_CHAIN_OP)
    explicit FSAC_DELAY_CHAIN_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_DELAY_CHAIN_OP") {}
    // Recorded as "FSAC_DELAY_CHAIN_OP step <n>".
    bool work(int step);
};

class FSAC_DELAY_CHAIN_UTIL_BODY {
public:
    MEM_CLASS_NEW_DELETE(FSAC_DELAY_CHAIN_UTIL_BODY)
    explicit FSAC_DELAY_CHAIN_UTIL_BODY(DEV_FAMILY_ENUM family);
    virtual ~FSAC_DELAY_CHAIN_UTIL_BODY();
    FSAC_DELAY_CHAIN_UTIL_BODY(const FSAC_DELAY_CHAIN_UTIL_BODY&) = delete;
    FSAC_DELAY_CHAIN_UTIL_BODY& operator=(const FSAC_DELAY_CHAIN_UTIL_BODY&) = delete;

    DEV_FAMILY_ENUM get_family() const { return m_family; }

private:
    DEV_FAMILY_ENUM m_family;
};
