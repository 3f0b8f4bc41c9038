// The base of the families' leveling delay-chain multiplexer managers.
#pragma once

#include "host/mem/mem.h"

class FPP_DEVICE;

class FTK_LEVELING_MUX_MGR {
public:
    MEM_CLASS_NEW_DELETE(FTK_LEVELING_MUX_MGR)

    FTK_LEVELING_MUX_MGR() = default;
    FTK_LEVELING_MUX_MGR(const FTK_LEVELING_MUX_MGR&) = delete;
    FTK_LEVELING_MUX_MGR& operator=(const FTK_LEVELING_MUX_MGR&) = delete;
    // The module deletes its manager through this class.
    virtual ~FTK_LEVELING_MUX_MGR() = default;

    virtual void create_device(FPP_DEVICE* device) = 0;
};
