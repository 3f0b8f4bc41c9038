// The RAM enable conversion utility of the compile: the family creates it, stores it
// in `s_utility` and registers it with the host, which owns it from then on.
#pragma once

#include "host/mem/mem.h"

class FSAC_RAM_ENABLE_CONVERSION_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FSAC_RAM_ENABLE_CONVERSION_UTIL)
    FSAC_RAM_ENABLE_CONVERSION_UTIL() = default;
    virtual ~FSAC_RAM_ENABLE_CONVERSION_UTIL();
    FSAC_RAM_ENABLE_CONVERSION_UTIL(const FSAC_RAM_ENABLE_CONVERSION_UTIL&) = delete;
    FSAC_RAM_ENABLE_CONVERSION_UTIL& operator=(const FSAC_RAM_ENABLE_CONVERSION_UTIL&) = delete;

    // Null when none was created.
    static FSAC_RAM_ENABLE_CONVERSION_UTIL* get_utility() { return s_utility; }
    // Deletes the utility and clears `s_utility`; nothing without one.
    static void destroy_utility();

    static FSAC_RAM_ENABLE_CONVERSION_UTIL* s_utility;
};
