// Location information of fractional PLLs: which input of a PLL reference-clock
// selector, a PLL DLL output or a PLL external-clock output each source setting
// selects, and where in its PLL group a fractional PLL or an output counter lies.
#pragma once

#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_types.h"

class DEV_DIE_INFO;
class DYGR_DIE_INFO;

class CUT_FFPLL_LOC_INFO {
public:
    // The selector's input port and bit for the setting; DB_MAX_INPUT_PORT_TYPE (index 0)
    // for a setting without an input, or one outside 0 to 12.
    static void get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_ENUM value,
                                                                DB_INPUT_PORT_TYPE* port, unsigned short* index);
    // Counter settings select the counter-clock input of the counter's position; the
    // others their own input. DB_MAX_INPUT_PORT_TYPE (index 0) for a setting without
    // an input.
    static void get_pll_dll_src_iport_and_index(CDB_PLL_DLL_SRC_ENUM value, DB_INPUT_PORT_TYPE* port,
                                                unsigned short* index);
    static void get_extclk_src_iport_and_index(CDB_PLL_EXTCLK_CNT_SRC_ENUM value, DB_INPUT_PORT_TYPE* port,
                                               unsigned short* index);
    // The position of the fractional PLL's half group among the half groups of its PLL
    // group; -1 for a GID that is no fractional PLL of a group.
    static int get_fractional_pll_index(const DYGR_DIE_INFO* die_info, DEV_GLOBAL_ID gid);
    // The position of the output counter among the counters of its PLL group; -1 for a
    // GID that is no counter of a group.
    static int get_pll_output_counter_index(const DYGR_DIE_INFO* die_info, DEV_GLOBAL_ID gid);
    // A fractional PLL of the bottom or top groups, as the device records it; side
    // groups are not, even on a corner row.
    static bool is_top_bottom_pll(const DEV_DIE_INFO* die_info, DEV_GLOBAL_ID gid);
};
