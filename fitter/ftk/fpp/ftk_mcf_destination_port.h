// One destination of a routing description built along the device routing graph: an
// input port bit of the blocks of one element type.
#pragma once

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"

struct MCF_DESTINATION_PORT {
    DEV_ELEMENT_ENUM dst_dev_type;
    DB_INPUT_PORT_TYPE dst_port_type;
    unsigned short dst_port_index;
};
