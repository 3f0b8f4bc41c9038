// Free helpers of the clock module: reference-clock source settings of PLL
// reference-clock selectors and the port mapping of I/O registers.
#pragma once

#include <utility>

#include "fitter/h/fpp_symbols_export.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"

// The selector input the setting selects; DB_MAX_INPUT_PORT_TYPE for a setting without
// an input.
std::pair<DB_INPUT_PORT_TYPE, unsigned short> ftk_clocks_get_pll_refclk_select_clkin_src_iport_and_index(
    CDB_PLL_CLKIN_0_SRC_ENUM value);
// The first setting from 0 to 12 that selects the input; -1 when none does, and for
// DB_MAX_INPUT_PORT_TYPE.
int ftk_clocks_get_pll_refclk_select_clkin_src_enum(DB_INPUT_PORT_TYPE port, unsigned short index);
// Maps a device-graph port of an I/O register onto the atom port it stands for; false
// when the register's atom has no such port. Other types pass unchanged.
bool ftk_clocks_get_mapped_iport(FPP_SYMBOL type, DB_INPUT_PORT_TYPE* port, unsigned short* index);
