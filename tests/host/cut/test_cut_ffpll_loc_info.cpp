/*
 * Tests check how a PLL reference-clock source setting maps to the input port and index it
 * selects, and that the setting prints with the expected debug names. They also check the index of
 * fractional PLLs and output counters within their group on a default device. Blocks of the wrong
 * kind, blocks outside a group and the illegal id all give -1.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/astr/astr_enum_strings.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dev/dev_device.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"

// Each case pairs a source setting with the port, index and debug name it should produce.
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
        // The port and index are preset to unrelated values, so each case shows that both are
        // written. The no-source settings get DB_MAX_INPUT_PORT_TYPE and index 0.
        DB_INPUT_PORT_TYPE port = DB_IPORT_DATAA;
        unsigned short index = 9;
        CUT_FFPLL_LOC_INFO::get_pll_refclk_select_clkin_src_iport_and_index(c.value, &port, &index);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(astr_get_debug_string(c.value), c.name);
    }
    EXPECT_EQ(dstr_get_debug_string(DEV_ROUTE_TYPE_NORMAL), "NORMAL");
    // An unnamed route type likewise prints as the enum prefix plus its number.
    EXPECT_EQ(dstr_get_debug_string(static_cast<DEV_ROUTE_TYPE_ENUM>(3)), "DEV_ROUTE_TYPE_3");
    EXPECT_EQ(dstr_get_debug_string(DEV_ELEMENT_PLL_REFCLK_SELECT), "PLL_REFCLK_SELECT");
    EXPECT_EQ(dstr_get_debug_string(DEV_PHYS_IMPL_CLKENA_QCLK), "CLKENA_QCLK");
}

TEST(CutFfpllLocInfo, PllAndCounterIndexesWithinTheirGroup) {
    std::unique_ptr<DEV_DEVICE> device(catalogue_build_default_device(DEV_FAMILY_TORVIK));
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    const DYGR_PLACE_INFO* place = die->get_place_info();
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    // The group at index 1 is used, so the expected indexes of 0 and 1 for PLLs and 0 to 3 for
    // counters show that numbering restarts within a group rather than counting across the device.
    const DEV_GLOBAL_ID group = place->get_global_id(DEV_ELEMENT_FFPLL_GROUP, 1);
    const DEV_GID_VECTOR plls = hierarchy->get_child_blocks(group, DEV_ELEMENT_FRACTIONAL_PLL, true);
    const DEV_GID_VECTOR counters = hierarchy->get_child_blocks(group, DEV_ELEMENT_PLL_OUTPUT_COUNTER, false);
    // This group on the default device holds exactly two fractional PLLs and four output counters.
    ASSERT_EQ(plls.size(), 2u);
    ASSERT_EQ(counters.size(), 4u);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_fractional_pll_index(die, plls[i]), i);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(die, counters[k]), k);
    // A block of another kind, or one outside a group, has no index.
    EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_fractional_pll_index(die, counters[0]), -1);
    EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(die, plls[0]), -1);
    // A LAB lies outside any FFPLL group and gets -1, as does the illegal id for both getters.
    EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_fractional_pll_index(die, place->get_global_id(DEV_ELEMENT_LAB, 0)), -1);
    EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_pll_output_counter_index(die, DEV_ILLEGAL_GLOBAL_ID), -1);
    EXPECT_EQ(CUT_FFPLL_LOC_INFO::get_fractional_pll_index(die, DEV_ILLEGAL_GLOBAL_ID), -1);
}
