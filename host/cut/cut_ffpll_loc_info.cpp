#include "host/cut/cut_ffpll_loc_info.h"

namespace {

struct CUT_CLKIN_SRC_PORT {
    CDB_PLL_CLKIN_0_SRC_ENUM value;
    DB_INPUT_PORT_TYPE port;
    unsigned short index;
};

constexpr CUT_CLKIN_SRC_PORT s_clkin_src_ports[] = {
    {CDB_PLL_CLKIN_0_SRC_CLK_0, DB_IPORT_CLKIN, 0},
    {CDB_PLL_CLKIN_0_SRC_CLK_1, DB_IPORT_CLKIN, 1},
    {CDB_PLL_CLKIN_0_SRC_CLK_2, DB_IPORT_CLKIN, 2},
    {CDB_PLL_CLKIN_0_SRC_CLK_3, DB_IPORT_CLKIN, 3},
    {CDB_PLL_CLKIN_0_SRC_ADJ_PLL_CLK, DB_IPORT_ADJPLLIN, 0},
    {CDB_PLL_CLKIN_0_SRC_CASCADE_CLK, DB_IPORT_CASCADEIN, 0},
    {CDB_PLL_CLKIN_0_SRC_CORE_CLK, DB_IPORT_CORECLKIN, 0},
    {CDB_PLL_CLKIN_0_SRC_IQTXRXCLK_0, DB_IPORT_IQTXRXCLK, 0},
    {CDB_PLL_CLKIN_0_SRC_IQTXRXCLK_1, DB_IPORT_IQTXRXCLK, 1},
    {CDB_PLL_CLKIN_0_SRC_REF_IQCLK_0, DB_IPORT_REFIQCLK, 0},
    {CDB_PLL_CLKIN_0_SRC_REF_IQCLK_1, DB_IPORT_REFIQCLK, 1},
    {CDB_PLL_CLKIN_0_SRC_VSS, DB_MAX_INPUT_PORT_TYPE, 0},
    {CDB_PLL_CLKIN_0_SRC_VCC, DB_MAX_INPUT_PORT_TYPE, 0},
};

}  // namespace

void CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(CDB_PLL_CLKIN_0_SRC_ENUM value,
                                                                         DB_INPUT_PORT_TYPE* port,
                                                                         unsigned short* index) {
    *port = DB_MAX_INPUT_PORT_TYPE;
    *index = 0;
    for (const CUT_CLKIN_SRC_PORT& row : s_clkin_src_ports) {
        if (row.value != value) continue;
        *port = row.port;
        *index = row.index;
    }
}
