#include <gtest/gtest.h>

#include "host/astr/astr_enum_strings.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dstr/dstr_debug_string.h"

TEST(CutFfpllLocInfo, ReferenceClockSourceSettingsAndTheirNames) {
    struct CASE {
        CDB_PLL_CLKIN_0_SRC_ENUM value;
        DB_INPUT_PORT_TYPE port;
        unsigned short index;
        const char* name;
    };
    const CASE cases[] = {
        {CDB_PLL_CLKIN_0_SRC_CLK_0, DB_IPORT_CLKIN, 0, "CLK_0"},
        {CDB_PLL_CLKIN_0_SRC_CLK_3, DB_IPORT_CLKIN, 3, "CLK_3"},
        {CDB_PLL_CLKIN_0_SRC_REF_IQCLK_1, DB_IPORT_REFIQCLK, 1, "REF_IQCLK_1"},
        {CDB_PLL_CLKIN_0_SRC_VSS, DB_MAX_INPUT_PORT_TYPE, 0, "VSS"},
        {CDB_PLL_CLKIN_0_SRC_INVALID, DB_MAX_INPUT_PORT_TYPE, 0, "CDB_PLL_CLKIN_0_SRC_-1"},
        {static_cast<CDB_PLL_CLKIN_0_SRC_ENUM>(13), DB_MAX_INPUT_PORT_TYPE, 0, "CDB_PLL_CLKIN_0_SRC_13"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DB_INPUT_PORT_TYPE port = DB_IPORT_DATAA;
        unsigned short index = 9;
        CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(c.value, &port, &index);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(astr_get_debug_string(c.value), c.name);
    }
    EXPECT_EQ(dstr_get_debug_string(DEV_ROUTE_TYPE_NORMAL), "NORMAL");
    EXPECT_EQ(dstr_get_debug_string(static_cast<DEV_ROUTE_TYPE_ENUM>(3)), "DEV_ROUTE_TYPE_3");
    EXPECT_EQ(dstr_get_debug_string(DEV_ELEMENT_PLL_REFCLK_SELECT), "PLL_REFCLK_SELECT");
    EXPECT_EQ(dstr_get_debug_string(DEV_PHYS_IMPL_CLKENA_QCLK), "CLKENA_QCLK");
}
