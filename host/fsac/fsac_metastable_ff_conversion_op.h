// Conversion of synchronizer registers before packing; a recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_METASTABLE_FF_CONVERSION_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_METASTABLE_FF_CONVERSION_OP)
    explicit FSAC_METASTABLE_FF_CONVERSION_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_METASTABLE_FF_CONVERSION_OP") {}
    bool work();
};
