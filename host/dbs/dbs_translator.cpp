#include "host/dbs/dbs_translator.h"

const char* DBS_TRANSLATOR::get_debug_string_name(DB_INPUT_PORT_TYPE port_type) {
    return DB_INPUT_PORT_TYPE_STRING[port_type];
}

const char* DBS_TRANSLATOR::get_debug_string_name(DB_OUTPUT_PORT_TYPE port_type) {
    return DB_OUTPUT_PORT_TYPE_STRING[port_type];
}
