// Power supplies and their regions on the current device.
#pragma once

#include <vector>

#include "host/cut/cut_enums.h"
#include "host/mem/mem.h"

using CUT_POWER_REGION_VECTOR = std::vector<int, MEM_STL_ALLOCATOR<int>>;

class CUT_VOLTAGE_UTIL {
public:
    // The power regions of the supply on the current device, ascending: for a
    // transceiver supply the I/O banks that hold transceiver pads; none for other
    // supplies or without a current device.
    static CUT_POWER_REGION_VECTOR get_power_regions_of_power_supply(DEV_POWER_SUPPLY_ENUM supply);
};
