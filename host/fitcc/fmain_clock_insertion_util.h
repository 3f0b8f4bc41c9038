// The clock-insertion utility a compile may hold; whoever registers one with
// FMAIN_ENV hands it over to the clean-up that deletes it.
#pragma once

#include "host/mem/mem.h"

class FMAIN_CLOCK_INSERTION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FMAIN_CLOCK_INSERTION_UTIL)
    virtual ~FMAIN_CLOCK_INSERTION_UTIL() = default;
};
