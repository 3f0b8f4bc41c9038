// RAM packing and merging services the host's fitter uses while placing RAM blocks;
// the family expert installs them when the host holds none. Recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_RAM_PACKING_CHECK_BODY : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_RAM_PACKING_CHECK_BODY)
    explicit FSAC_RAM_PACKING_CHECK_BODY(FITCC_ENV* env) : FSAC_OP(env, "FSAC_RAM_PACKING_CHECK_BODY") {}
};

// The RAM merger of the older flow, and the base of the current one.
class FSAC_MERGE_RAM_OP_BODY : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_MERGE_RAM_OP_BODY)
    FSAC_MERGE_RAM_OP_BODY(FITCC_ENV* env, bool merge_during_fit)
        : FSAC_MERGE_RAM_OP_BODY(env, merge_during_fit, "FSAC_MERGE_RAM_OP_BODY") {}
    virtual bool work();
    bool get_merge_during_fit() const { return m_merge_during_fit; }

protected:
    FSAC_MERGE_RAM_OP_BODY(FITCC_ENV* env, bool merge_during_fit, const char* trace_name)
        : FSAC_OP(env, trace_name), m_merge_during_fit(merge_during_fit) {}

private:
    bool m_merge_during_fit;
};

class FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY : public FSAC_MERGE_RAM_OP_BODY {
public:
    MEM_CLASS_NEW_DELETE(FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY)
    FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY(FITCC_ENV* env, bool merge_during_fit)
        : FSAC_MERGE_RAM_OP_BODY(env, merge_during_fit, "FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY") {}
};
