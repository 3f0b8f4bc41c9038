// Designs whose soft-CDR receivers need a periphery clock, fitted on parts whose clock
// network has no periphery-clock regions: a numbered error naming the clock and the part.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/design/design_lvds.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

void expect_pclk_parts_refused(FTK_TEST_COMPILE& compile, const std::string& clock, const std::string& part) {
    EXPECT_FALSE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
    const std::vector<MSG_RECORD> refused = compile.capture().records_with_number(177026);
    ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(compile.capture().texts());
    EXPECT_EQ(refused.front().text,
              "Can't place periphery clock " + clock + " because part " + part + " has no periphery clock regions");
}

}  // namespace

TEST(FtkModuleLvdsPclkParts, DralenSoftCdrOnPartsWithoutPeripheryClocks) {
    for (const char* part : {"DRL8A", "DRL8H"}) {
        SCOPED_TRACE(part);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN),
                                 catalogue_build_device(*catalogue_find_part_by_name(part)));
        expect_pclk_parts_refused(compile, "lvds:u_lvds|rx_cdr~clk", part);
    }
}

// The Torvik default design without its pin locations and bank sections, so that it
// takes the memory-interface layout's pins.
TEST(FtkModuleLvdsPclkParts, TorvikSoftCdrOnTheMemoryInterfaceParts) {
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(design_default_json_text(DEV_FAMILY_TORVIK));
    for (nlohmann::ordered_json& atom : json["atoms"]) atom.erase("location");
    json.erase("sections");
    for (const char* part : {"TRV44M", "TRV44M-ES"}) {
        SCOPED_TRACE(part);
        std::string error;
        DESIGN* design = design_read_json_text(json.dump(), "torvik_default.json", &error);
        ASSERT_NE(design, nullptr) << error;
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, catalogue_build_device(*catalogue_find_part_by_name(part)));
        expect_pclk_parts_refused(compile, "lvds:u_lvds|cdr_clk", part);
    }
}
