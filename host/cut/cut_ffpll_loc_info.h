// Location information of fractional PLLs: which input of a PLL reference-clock
// selector each reference-clock source setting selects.
#pragma once

#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"

class CUT_FFPLL_LOC_INFO {
public:
    // The selector's input port and bit for the setting; DB_MAX_INPUT_PORT_TYPE (index 0)
    // for a setting without an input, or one outside 0 to 12.
    static void get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_ENUM value,
                                                                DB_INPUT_PORT_TYPE* port, unsigned short* index);
};
