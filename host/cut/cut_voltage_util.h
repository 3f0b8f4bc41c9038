// Power supplies and their regions on the current device.
#pragma once

#include <vector>

#include "host/cut/cut_enums.h"
#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

using CUT_POWER_REGION_VECTOR = std::vector<int, MEM_STL_ALLOCATOR<int>>;

class CUT_VOLTAGE_UTIL {
public:
    // The power regions of the supply on the current device, ascending: for a
    // transceiver supply the sides of the die that hold transceiver strips (a strip at
    // x 0 powers the left region, any other the right); none for other supplies or
    // without a current device.
    static CUT_POWER_REGION_VECTOR get_power_regions_of_power_supply(DEV_POWER_SUPPLY_ENUM supply);
    // The voltage in millivolts; false, leaving the value alone, for a number that
    // names no voltage (none, DEV_VOLTAGE_AUTO).
    static bool get_int_voltage_from_dev_enum(DEV_VOLTAGE_ENUM voltage, int* value);
};
