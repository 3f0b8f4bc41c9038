// The engineering-sample DPA rule: rows allowed by rate, the rows between a PLL and a
// receiver, and whole fits that the rule lets through or refuses.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design.h"
#include "host/design/design_json.h"
#include "host/fpp/fpp_location.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

// Width 40 puts x below 10 in the left quarter, above 30 in the right one; height 101
// puts y above 50 in the top half.
FTK_TEST_LVDS_FIXTURE* es_rows_fixture() {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = DEV_PART_GENERIC;
    part.name = "esrows";
    part.nx = 40;
    part.ny = 101;
    CATALOGUE_BUILDER b(part);
    b.add_block(b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 2, 0);
    FTK_TEST_MODULE_DESC io_stand_in;
    io_stand_in.device_stage = [](FTK_TEST_MODULE&) {
        for (const char* name : {"IO_CLUSTER", "DIFF_IO_IN", "DIFF_IO_OUT", "F_PLL_GROUP", "FFPLL_GROUP"})
            ftk_symbol(name);
        return true;
    };
    auto* f = new FTK_TEST_LVDS_FIXTURE(b.finish(), io_stand_in);
    EXPECT_TRUE(f->refresh());
    f->probe()->set_dpa_channels_restrictions();
    return f;
}

int es_rows_key(int x, int y) { return x * 4096 + (y & 4095); }

// A DPA receiver clocked by a PLL's LVDS output at `rate`, on true differential pins.
std::string es_rows_design(const char* rate) {
    return ftk_test_lvds_pll_json("es_dpa", nullptr, rate) + ftk_test_lvds_differential_dpa_rx_json() + "]}";
}

}  // namespace

// Each key bounds its band from above; the tables stay as they were on a second call.
TEST(FtkModuleLvdsEsRows, RowsAllowedAndMeasured) {
    std::unique_ptr<FTK_TEST_LVDS_FIXTURE> f(es_rows_fixture());
    FTK_TEST_LVDS_PROBE* p = f->probe();
    p->set_dpa_channels_restrictions();
    ASSERT_EQ(p->m_dpa_row_tables.size(), 8u);
    for (int type = 0; type < 4; ++type) EXPECT_EQ(p->m_dpa_row_tables[type], &p->m_dpa_rows_by_rate[type]);
    EXPECT_EQ(p->m_dpa_rows_by_rate[2].size(), 3u);
    EXPECT_TRUE(p->m_dpa_rows_by_rate[3].empty());

    FPP_LOCATION* edge_top = f->location(2, 90, 0);
    FPP_LOCATION* middle_top = f->location(20, 90, 0);
    FPP_LOCATION* middle_bottom = f->location(20, 10, 0);
    const struct {
        const char* rate;
        FPP_LOCATION* pll;
        bool soft_cdr;
        int rows;
    } allowed[] = {
        {"1100 Mbps", edge_top, false, 8},     {"1250 Mbps", edge_top, false, 6},
        {"1250 Mbps", edge_top, true, 7},      {"1435 Mbps", edge_top, false, 0},
        {"1435 Mbps", middle_top, false, 0},   {"499 Mbps", middle_top, false, 28},
        {"500 Mbps", middle_top, false, 7},    {"100 Mbps", middle_top, true, 0},
        {"799 Mbps", f->location(35, 5, 0), true, 32},
    };
    for (const auto& c : allowed) {
        SCOPED_TRACE(std::string(c.rate) + (c.soft_cdr ? " soft-CDR" : "") + " x " + std::to_string(c.pll->x()));
        EXPECT_EQ(p->get_rows_allowed(c.pll, BIG_TIME(c.rate, true), c.soft_cdr), c.rows);
    }

    // Edge PLL index 3; middle PLLs index 5 on either half.
    p->m_top_pll_block_ids[2] = 3;
    p->m_top_pll_block_ids[20] = 5;
    p->m_bottom_pll_block_ids[20] = 5;
    const struct {
        FPP_LOCATION* pll;
        int rx_x, rx_y, rx_index;
        int rows;
    } measured[] = {
        {edge_top, 8, 60, 9, 7},       {edge_top, 8, 61, 12, 10},     {middle_top, 9, 70, 9, 4},
        {middle_top, 9, 71, 2, 4},     {middle_top, 9, 72, 5, 1},     {middle_bottom, 9, 20, 9, 5},
        {middle_bottom, 9, 21, 2, 3},  {edge_top, 9, 80, -1, 1},      {f->location(3, 95, 0), 8, 60, 9, 1},
        {edge_top, 8, 10, 9, INT_MAX},
    };
    for (const auto& c : measured) {
        SCOPED_TRACE(std::to_string(c.pll->x()) + "," + std::to_string(c.pll->y()) + " to " + std::to_string(c.rx_x) +
                     "," + std::to_string(c.rx_y));
        if (c.rx_index >= 0)
            (c.rx_y > 50 ? p->m_top_rx_block_ids : p->m_bottom_rx_block_ids)[es_rows_key(c.rx_x, c.rx_y)] = c.rx_index;
        EXPECT_EQ(p->get_actual_rows(c.pll, f->location(c.rx_x, c.rx_y, 0)), c.rows);
    }
    EXPECT_FALSE(p->same_side_locations(edge_top, middle_bottom));
    EXPECT_TRUE(p->same_side_locations(edge_top, middle_top));
    FTK_EXPECT_INTERNAL_ERROR(p->get_rows_allowed(nullptr, BIG_TIME("1 Gbps", true), false), "Invalid PLL location");
}

// A user's DPA receiver: the rule lets it through at a low rate on the engineering
// sample, refuses it there at a high one, and leaves production parts alone.
TEST(FtkModuleLvdsEsRowsWholeFit, DpaReceiverByRateAndPart) {
    const struct {
        const char* rate;
        const char* part;
        bool rule;
        bool fits;
    } cases[] = {
        {"1100 Mbps", "TRV44A-ES", true, true},
        {"1500 Mbps", "TRV44A", true, true},
        {"1500 Mbps", "TRV44A-ES", true, false},
        {"1500 Mbps", "TRV44A-ES", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.rate) + " on " + c.part + (c.rule ? "" : " rule off"));
        std::string error;
        DESIGN* design = design_read_json_text(es_rows_design(c.rate), "es_dpa.json", &error);
        ASSERT_NE(design, nullptr) << error;
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design,
                                 catalogue_build_device(*catalogue_find_part_by_name(c.part)));
        compile.set_on("ftk_module_lvds_debug");
        if (!c.rule) compile.set_off("ftk_module_lvds_enable_es_dpa_placement_restriction");
        EXPECT_EQ(compile.run(), c.fits);
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        const bool asked = std::string(c.part) == "TRV44A-ES" && c.rule;
        // A refused receiver ends placement before its PLL group is tried.
        EXPECT_EQ(compile.capture().has_debug_line_containing("FTK_MODULE_LVDS      Can likely place PLL"),
                  asked && c.fits);
        EXPECT_EQ(compile.capture().has_debug_line_containing("FTK_MODULE_LVDS      Can likely place IO"), asked);
        bool error_posted = false;
        for (const MSG_RECORD& record : compile.capture().records())
            if (record.type == MSG_POST_TYPE_ERROR) error_posted = true;
        EXPECT_EQ(error_posted, !c.fits);
    }
}
