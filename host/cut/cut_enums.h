// Enumerations of the compiler utilities: the power supplies whose regions carry
// voltages in the chip database.
#pragma once

enum DEV_POWER_SUPPLY_ENUM : int {
    DEV_POWER_SUPPLY_INVALID = -1,
    DEV_POWER_SUPPLY_HSSI_PLL = 9,
    DEV_POWER_SUPPLY_HSSI_RX_BUFFER = 18,
    DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK = 19,
    DEV_POWER_SUPPLY_HSSI_TX_BUFFER = 21,
    DEV_POWER_SUPPLY_HSSI_DIGITAL = 22,
    DEV_POWER_SUPPLY_HSSI_AUX = 23,
    DEV_POWER_SUPPLY_MAX = 32,
};

// The power region of a transceiver strip's supply: by the strip's side of the die.
enum DEV_POWER_REGION_ENUM : int {
    DEV_POWER_REGION_INVALID = 0,
    DEV_POWER_REGION_HSSI_LEFT = 1,
    DEV_POWER_REGION_HSSI_RIGHT = 2,
};

// Whether a supply feeds the transceivers, whose power regions are the sides of the die
// that hold transceiver strips.
bool cut_is_hssi_power_supply(DEV_POWER_SUPPLY_ENUM supply);
