/*
 * Derives supply facts from the current device's placement data: which die sides carry transceiver
 * strips, and millivolt values for voltage enums.
 */
#include "host/cut/cut_voltage_util.h"

#include <cstdlib>
#include <set>

#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"

CUT_POWER_REGION_VECTOR CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_ENUM supply) {
    CUT_POWER_REGION_VECTOR regions;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device || !device->get_die_info() || !cut_is_hssi_power_supply(supply)) return regions;
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    if (die == nullptr) return regions;
    const DYGR_PLACE_INFO* place = die->get_place_info();
    std::set<int> sides;
    // Each HSSI channel element is classed by its x position; the set drops duplicates and sorts,
    // so many strips on both sides still yield just the left and right regions, in ascending enum
    // order.
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_CHANNEL); ++i) {
        const DYGR_PLACE_BLOCK* strip = place->get_place_block(place->get_global_id(DEV_ELEMENT_HSSI_CHANNEL, i));
        if (strip == nullptr) continue;
        sides.insert(strip->get_x() == 0 ? DEV_POWER_REGION_HSSI_LEFT : DEV_POWER_REGION_HSSI_RIGHT);
    }
    regions.assign(sides.begin(), sides.end());
    return regions;
}

bool CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(DEV_VOLTAGE_ENUM voltage, int* value) {
    // The user text is the voltage in volts ("1.05V").
    const char* text = dev_voltage_user_name(voltage);
    if (text == nullptr || value == nullptr) return false;
    *value = static_cast<int>(std::strtod(text, nullptr) * 1000.0 + 0.5);
    return true;
}
