// Debug names of netlist port types.
#pragma once

#include "host/cdb/cdb_port_types.h"

class DBS_TRANSLATOR {
public:
    DBS_TRANSLATOR() = delete;

    // The port type's table name ("IPORT_DATAA"); numbers without a name read
    // "IPORT_<number>".
    static const char* get_debug_string_name(DB_INPUT_PORT_TYPE port_type);
    static const char* get_debug_string_name(DB_OUTPUT_PORT_TYPE port_type);
};
