// The periphery life-cycle utility: the host calls it around its core placer.
#pragma once

#include "host/fpp/fpp_env.h"
#include "host/mem/mem.h"

class FMAIN_FPP_LIFECYCLE_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FMAIN_FPP_LIFECYCLE_UTIL)
    virtual ~FMAIN_FPP_LIFECYCLE_UTIL() = default;
    // Before the core placer; false stops the placement.
    virtual bool load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT context) = 0;
    // After it, with whether it placed.
    virtual void free_fpp_after_vpr(bool placed) = 0;
};
