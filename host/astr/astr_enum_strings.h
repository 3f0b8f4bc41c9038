// Atom-parameter keys and values by their names.
#pragma once

// The key of an enumerated atom parameter by its name ("TDC_PULSE_WIDTH"); -1 for a
// name that names none.
int astr_get_cga_enum_data_enum_by_string(const char* name);
// The value of an enumerated parameter by its setting's name: the value's decimal
// text. -1 for a key that names no enumerated parameter or a setting that is not a
// non-negative decimal number.
int astr_get_enum_data_by_string(int key, const char* setting);

#include <string>

#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cut/cut_enums.h"
#include "host/dev/dev_enums.h"

// The value's name without its prefix ("CLK_0"); "<prefix>_<number>" for a number
// without a name.
std::string astr_get_debug_string(CDB_PLL_CLKIN_0_SRC_ENUM value);
std::string astr_get_debug_string(CDB_PLL_DLL_SRC_ENUM value);
std::string astr_get_debug_string(CDB_PLL_EXTCLK_CNT_SRC_ENUM value);
// The clock type's name without its prefix ("GLOBAL"); "CDB_CLKBUF_CLOCK_TYPE_<number>"
// for a number without a name.
std::string astr_get_debug_string(CDB_CLKBUF_CLOCK_TYPE_ENUM value);
std::string astr_get_debug_string(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM value);
// The basic type's name without its prefix ("PLL_EXTCLK_OUTPUT"); "CDB_ATOM_BASIC_<number>"
// for a number without a name.
std::string astr_get_debug_string(CDB_ATOM_BASIC_TYPE value);
// The pad datum's name without its prefix ("IS_CLOCK_PAD"); "DEV_PAD_BOOL_<number>",
// "DEV_PAD_INT_<number>" or "DEV_PAD_STRING_<number>" for a number without a name.
std::string astr_get_debug_string(DEV_PAD_BOOL_DATA_ENUM value);
std::string astr_get_debug_string(DEV_PAD_INT_DATA_ENUM value);
std::string astr_get_debug_string(DEV_PAD_STRING_DATA_ENUM value);
// The supply's name without its prefix ("HSSI_PLL"); "DEV_POWER_SUPPLY_<number>" for a
// number without a name.
std::string astr_get_debug_string(DEV_POWER_SUPPLY_ENUM value);
// The region's name without its prefix ("HSSI_LEFT"); "DEV_POWER_REGION_<number>" for a
// number without a name.
std::string astr_get_debug_string(DEV_POWER_REGION_ENUM value);
// The RAM port's name without its prefix ("PORT_A"); "CDB_RAM_PORT_<number>" for a
// number without a name.
std::string astr_get_debug_string(CDB_RAM_PORT_ENUM value);
