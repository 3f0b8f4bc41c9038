// Clock-buffer services: the netlist fix-up the fitter runs around clock buffers and
// the core placer's clock-buffer utility (one per process, until `destroy_instance`).
// Recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_CLKBUF_FIX_ATOM_NETLIST : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_CLKBUF_FIX_ATOM_NETLIST)
    explicit FSAC_CLKBUF_FIX_ATOM_NETLIST(FITCC_ENV* env) : FSAC_OP(env, "FSAC_CLKBUF_FIX_ATOM_NETLIST") {}
    bool work();
};

class FSAC_VPR_CLKBUF_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FSAC_VPR_CLKBUF_UTILITY)
    // Created on the first call; never null.
    static FSAC_VPR_CLKBUF_UTILITY* get_instance();
    static bool instance_exists();
    static void destroy_instance();

private:
    FSAC_VPR_CLKBUF_UTILITY() = default;
    ~FSAC_VPR_CLKBUF_UTILITY() = default;
};
