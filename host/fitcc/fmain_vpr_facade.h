// The core placer's facade. The core placer itself is out of scope here: a recording
// stand-in ("core placer" in the operation trace) that fails when named in
// "host_fail_ops".
#pragma once

#include "host/mem/mem.h"

class FITCC_ENV;

class FMAIN_VPR_FACADE {
public:
    MEM_CLASS_NEW_DELETE(FMAIN_VPR_FACADE)
    virtual ~FMAIN_VPR_FACADE() = default;
    // Places the core of the environment's design; true on success.
    virtual bool place(FITCC_ENV* env);
};
