/*
 * Tells transceiver supplies from the others by a linear search of a fixed six-entry list; any
 * supply not listed, INVALID included, gives false.
 */
#include "host/cut/cut_enums.h"

namespace {

constexpr DEV_POWER_SUPPLY_ENUM s_hssi_power_supplies[] = {
    DEV_POWER_SUPPLY_HSSI_PLL,     DEV_POWER_SUPPLY_HSSI_RX_BUFFER, DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK,
    DEV_POWER_SUPPLY_HSSI_TX_BUFFER, DEV_POWER_SUPPLY_HSSI_DIGITAL, DEV_POWER_SUPPLY_HSSI_AUX,
};

}  // namespace

bool cut_is_hssi_power_supply(DEV_POWER_SUPPLY_ENUM supply) {
    for (DEV_POWER_SUPPLY_ENUM hssi_supply : s_hssi_power_supplies) {
        if (hssi_supply == supply) return true;
    }
    return false;
}
