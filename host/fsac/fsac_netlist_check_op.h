// The host's check that the netlist is usable for fitting; a recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_NETLIST_CHECK_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_NETLIST_CHECK_OP)
    explicit FSAC_NETLIST_CHECK_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_NETLIST_CHECK_OP") {}
    bool netlist_is_ok();
};
