// Debug names of netlist port types.
#pragma once

#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"

class DBS_TRANSLATOR {
public:
    DBS_TRANSLATOR() = delete;

    // The port type's table name ("IPORT_DATAA"); numbers without a name read
    // "IPORT_<number>".
    static const char* get_debug_string_name(DB_INPUT_PORT_TYPE port_type);
    // Clock parameter values ("CLOCK_TYPE_GLOBAL", "MIMIC_FBCLK_NONE"); other numbers read
    // "CLOCK_TYPE_<number>" and "MIMIC_FBCLK_<number>".
    static const char* get_debug_string_name(CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type);
    static const char* get_debug_string_name(CDB_PLL_MIMIC_FBCLK_ENUM mimic_type);
};
