// The compile's LUT-RAM utility: one at a time, registered with FMAIN_ENV by its
// creation. Its limit says how many LUT-RAM output registers opportunistic packing
// may take per LAB (0: no limit).
#pragma once

#include "host/mem/mem.h"

class FITCC_LUT_RAM_UTILITY {
public:
    MEM_CLASS_NEW_DELETE(FITCC_LUT_RAM_UTILITY)

    // Creates and registers the utility unless one is registered; returns the registered one.
    static FITCC_LUT_RAM_UTILITY* create_utility(int dout_regpack_limit);
    // The registered utility; null when none.
    static FITCC_LUT_RAM_UTILITY* get_utility();
    // Deletes the registered utility and withdraws its registration.
    static void destroy_utility();

    int get_dout_regpack_limit() const { return m_dout_regpack_limit; }

private:
    explicit FITCC_LUT_RAM_UTILITY(int limit) : m_dout_regpack_limit(limit) {}
    int m_dout_regpack_limit;
};
