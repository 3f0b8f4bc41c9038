// Netlist adjustments after fitting, installed in the host as its post-fit adjust
// interface; a recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_POST_FIT_NETLIST_ADJUST_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_POST_FIT_NETLIST_ADJUST_OP)
    explicit FSAC_POST_FIT_NETLIST_ADJUST_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_POST_FIT_NETLIST_ADJUST_OP") {}
};
