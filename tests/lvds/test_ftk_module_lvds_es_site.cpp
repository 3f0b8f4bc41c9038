// The engineering-sample DPA rule measured where the clock module's PLL group locations
// stand, on a part whose only usable PLL is far from some receivers, and a receiver whose
// rate the design leaves out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

// A DPA receiver at 1100 Mbps on `pin`.
DESIGN* es_site_design(const char* pin) {
    std::string rx = ftk_test_lvds_differential_dpa_rx_json();
    const std::string pad = R"j({"name":"dpa_in","type":"torvik_io_pad",)j";
    rx.replace(rx.find(pad), pad.size(), pad + R"j("location":")j" + pin + "\",");
    std::string error;
    DESIGN* design =
        design_read_json_text(ftk_test_lvds_pll_json("es_site", nullptr, "1100 Mbps") + rx + "]}", "es_site.json", &error);
    EXPECT_NE(design, nullptr) << error;
    return design;
}

}  // namespace

// On the memory-interface engineering sample the receiver of PIN_C1 lies 48 rows from
// the one PLL group that reaches it, beyond the 4 a middle PLL allows at 1100 Mbps, so
// the module refuses that PLL's group; PIN_D1 lies beside it. Without the rule both fit.
TEST(FtkModuleLvdsEsSiteWholeFit, TheFarReceiverIsRefusedByItsRows) {
    const struct {
        const char* pin;
        bool rule;
        bool fits;
    } cases[] = {
        {"PIN_C1", true, false},
        {"PIN_D1", true, true},
        {"PIN_C1", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pin) + (c.rule ? "" : " rule off"));
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, es_site_design(c.pin),
                                 catalogue_build_device(*catalogue_find_part_by_name("TRV44M-ES")));
        if (!c.rule) compile.set_off("ftk_module_lvds_enable_es_dpa_placement_restriction");
        EXPECT_EQ(compile.run(), c.fits) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        const CDB_ATOM_NODE* rx = netlist->find_node_by_name(netlist->get_name_table()->find("dpa_rx"));
        ASSERT_NE(rx, nullptr);
        const std::vector<MSG_RECORD> refused = compile.capture().records_with_number(172001);
        if (c.fits) {
            EXPECT_NE(rx->get_location_index(), -1);
            EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(compile.capture().texts());
            continue;
        }
        ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_NE(refused.front().text.find("module FTK_MODULE_LVDS refused"), std::string::npos)
            << refused.front().text;
    }
}

// Every PLL group location the rule is asked about is measured at a real column and row:
// the clock module's half groups have none, and stand at their fractional PLL.
TEST(FtkModuleLvdsEsSite, HalfGroupsStandAtTheirFractionalPll) {
    FTK_TEST_LVDS_FIXTURE f("TRV44M-ES", {}, es_site_design("PIN_D1"));
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* p = f.probe();
    const std::vector<FPP_LOCATION*> groups = f.device()->locations(ftk_symbol("FFPLL_GROUP"));
    ASSERT_FALSE(groups.empty());
    int coordinate_less = 0;
    for (FPP_LOCATION* group : groups) {
        SCOPED_TRACE(group->name());
        FPP_LOCATION* site = ftk_lvds_pll_group_site(group);
        ASSERT_NE(site, nullptr);
        EXPECT_GE(site->x(), 0);
        EXPECT_GE(site->y(), 0);
        if (group->x() >= 0 && group->y() >= 0) {
            EXPECT_EQ(site, group);
            continue;
        }
        ++coordinate_less;
        EXPECT_TRUE(site->has_type(ftk_symbol("FRACTIONAL_PLL")));
        EXPECT_EQ(p->get_pll_location_type(site), p->get_pll_location_type(ftk_lvds_pll_group_site(site)));
    }
    EXPECT_GT(coordinate_less, 0);
}

// The rate of a DPA receiver's clock is optional in a design; on an engineering sample
// the rule needs it, and its absence is the user's to mend.
TEST(FtkModuleLvdsEsSiteWholeFit, AReceiverWithoutARateFailsWithItsNameAndTheCounters) {
    std::string text = design_default_json_text(DEV_FAMILY_TORVIK);
    const std::string rate = R"j("parameters": {"time":{"5":"1 Gbps"}},)j";
    ASSERT_NE(text.find(rate), std::string::npos);
    text.erase(text.find(rate), rate.size());
    for (const char* part : {"TRV44A-ES", "TRV44A"}) {
        SCOPED_TRACE(part);
        std::string error;
        DESIGN* design = design_read_json_text(text, "torvik_default.json", &error);
        ASSERT_NE(design, nullptr) << error;
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, catalogue_build_device(*catalogue_find_part_by_name(part)));
        const bool es = std::string(part) == "TRV44A-ES";
        EXPECT_EQ(compile.run(), !es) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        const std::vector<MSG_RECORD> missing = compile.capture().records_with_number(180004);
        ASSERT_EQ(missing.size(), es ? 1u : 0u) << ::testing::PrintToString(compile.capture().texts());
        if (!es) continue;
        EXPECT_EQ(missing.front().text, "Can't place DPA receiver lvds:u_lvds|dpa_rx because its clock source "
                                        "lvds:u_lvds|pll~fast does not specify a data rate");
    }
}
