// Register packings the pre-fit packer recommends to the core placer. The stand-in
// core placer packs no registers, so the object holds no hints; the environment only
// keeps it for the family that made it.
#pragma once

#include "host/mem/mem.h"

class FITCC_REGISTER_PACKING_HINTS_FOR_VPR {
public:
    MEM_CLASS_NEW_DELETE(FITCC_REGISTER_PACKING_HINTS_FOR_VPR)
};
