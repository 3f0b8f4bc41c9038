// The user's global-signal assignments: applied, then checked and converted.
// Recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

// Applies the user's global-signal assignments; work only records the call.
class FSAC_GLOBAL_ASGN_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_GLOBAL_ASGN_OP)
    explicit FSAC_GLOBAL_ASGN_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_GLOBAL_ASGN_OP") {}
    bool work();
};

// Checks global-signal assignments and converts them.
class FSAC_GLOBAL_ASGN_CHECK_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_GLOBAL_ASGN_CHECK_OP)
    explicit FSAC_GLOBAL_ASGN_CHECK_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_GLOBAL_ASGN_CHECK_OP") {}
    bool convert_global_asgn_only();
    // Runs the conversion on a temporary operation made for env, for callers that hold no
    // operation of their own.
    static bool convert_global_asgn_only(FITCC_ENV* env);
};
