// The I/O-standard, voltage and transceiver power-supply symbol tables. Built when the
// library loads (in ftk_msgs.cpp, in its load order) and kept until it unloads; every
// entry is the null symbol until its reader interns it.
#pragma once

#include <string>
#include <unordered_map>

#include "fitter/h/fpp_symbols_export.h"

enum { FTK_HSSI_POWER_SUPPLY_COUNT = 5, FTK_VOLTAGE_SYMBOL_COUNT = 33, FTK_IO_STD_SYMBOL_COUNT = 94 };
// The transceiver supplies, Torvik's and those of Dralen and Mirtel.
extern FPP_SYMBOL FTK_HSSI_POWER_SUPPLY_SYMBOL[FTK_HSSI_POWER_SUPPLY_COUNT];
extern FPP_SYMBOL FTK_DR_HSSI_POWER_SUPPLY_SYMBOL[FTK_HSSI_POWER_SUPPLY_COUNT];
// Each device voltage, by its number.
extern FPP_SYMBOL s_voltage_symbols[FTK_VOLTAGE_SYMBOL_COUNT];
// Each I/O standard, by its number, and the VCCIO, VREF and VCCPD it needs.
extern FPP_SYMBOL s_io_std_symbols[FTK_IO_STD_SYMBOL_COUNT];
extern FPP_SYMBOL s_vccio_for_std[FTK_IO_STD_SYMBOL_COUNT];
extern FPP_SYMBOL s_vref_for_std[FTK_IO_STD_SYMBOL_COUNT];
extern FPP_SYMBOL s_vccpd_for_std[FTK_IO_STD_SYMBOL_COUNT];

// The user text of each I/O-standard symbol, filled by the I/O module. It lives until
// the library is unloaded, past every compile, so it stays out of the host allocator's
// per-compile accounting.
using FTK_IO_STD_DESCRIPTION_MAP = std::unordered_map<FPP_SYMBOL, std::string, FPP_SYMBOL_HASH>;
extern FTK_IO_STD_DESCRIPTION_MAP s_io_std_descriptions;
