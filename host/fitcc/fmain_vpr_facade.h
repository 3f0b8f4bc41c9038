// The core placer's facade. The core placer here is a stand-in ("core placer" in the
// operation trace, failing when named in "host_fail_ops") that leaves a legal placement,
// not a good one: every core atom on a sub-location that can hold it, each carry chain
// in consecutive positions of LABs stacked downwards, LUT-RAM cells alone in memory
// LABs with LUT-RAM of the same addressing and control only, at most what a LAB's
// control signals allow, one ordinary LUT per ALM, and each RAM and DSP atom on a block
// of its own. Atoms go in id order into LABs filled column by column, top down, so the
// same design gives the same placement. The placement is written as the atoms' location
// indexes (their blocks) and as locked constraints of the fitter's placement source
// (element, x, y and sub-location), which FITCC_WORKING_PLACEMENT reads. Placed logic
// cells and LAB registers without a configuration record get one per LAB. A design the
// device cannot hold fails with a message naming the first atom left over, and nothing
// is written.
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
