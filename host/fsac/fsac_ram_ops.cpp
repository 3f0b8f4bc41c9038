/*
 * The RAM ops record their class name; the location check adds post_fit as "true" or "false".
 */
#include "host/fsac/fsac_ram_ops.h"

bool FSAC_RAM_LOCATION_CHECK::work() { return record(fsac_trace_args(m_post_fit)); }

bool FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP::work() { return record(); }

bool FSAC_RAM_BREAKUP_OP::work() { return record(); }

bool FSAC_RAM_DUP_DATA_OP::work() { return record(); }
