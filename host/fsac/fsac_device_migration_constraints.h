// Constraints that keep a design portable to the devices it may migrate to; a
// recording stand-in.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY)
    explicit FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY(FITCC_ENV* env)
        : FSAC_OP(env, "FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY") {}
};
