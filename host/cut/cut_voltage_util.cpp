#include "host/cut/cut_voltage_util.h"

#include <set>

#include "host/dev/dmgr_utility.h"

namespace {

bool is_transceiver_pad(const DEV_PAD* pad) {
    for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_HSSI_IN, DEV_PAD_BOOL_IS_HSSI_OUT}) {
        if (pad->is_valid_bool_enum(key) && pad->get_bool_data(key)) return true;
    }
    return false;
}

}  // namespace

CUT_POWER_REGION_VECTOR CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_ENUM supply) {
    CUT_POWER_REGION_VECTOR regions;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device || !device->get_pad_info() || !cut_is_hssi_power_supply(supply)) return regions;
    std::set<int> banks;
    const DEV_PAD_INFO* pads = device->get_pad_info();
    for (int index = 0; index < pads->get_number_of_pads(); ++index) {
        const DEV_PAD* pad = pads->get_pad(index);
        if (pad && is_transceiver_pad(pad) && pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID))
            banks.insert(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID));
    }
    regions.assign(banks.begin(), banks.end());
    return regions;
}
