// Placement of the device's special blocks before the periphery: JTAG atoms and the
// configuration blocks (CRC, remote update). Recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_JTAG_PLACE_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_JTAG_PLACE_OP)
    explicit FSAC_JTAG_PLACE_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_JTAG_PLACE_OP") {}
    bool work();
};

class FSAC_CONFIG_PLACE_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_CONFIG_PLACE_OP)
    explicit FSAC_CONFIG_PLACE_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_CONFIG_PLACE_OP") {}
    bool work();
};
