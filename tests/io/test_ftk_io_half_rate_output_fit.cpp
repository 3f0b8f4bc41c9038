// Whole compiles of designs with a half-rate stage in front of a DDIO output: the two
// half-rate DDIO outputs place on the low and high half-rate elements of the output path
// behind the full-rate one, on the default parts and on a memory interface's outputs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/design/design_mint.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_helpers.h"
#include "tests/support/ftk_test_part_device.h"

namespace {

using HALF_RATE_JSON = nlohmann::ordered_json;

constexpr int HALF_RATE_MODE = 270;
// The output path's half-rate elements of the I/O at z sit at this sub-location plus 2z
// (low) and 2z + 1 (high).
constexpr int HALF_RATE_FIRST_Z = 1200;

HALF_RATE_JSON& half_rate_atom(HALF_RATE_JSON& design, const std::string& name) {
    for (HALF_RATE_JSON& atom : design["atoms"])
        if (atom["name"] == name) return atom;
    static HALF_RATE_JSON s_none;
    return s_none;
}

// Two half-rate DDIO outputs in front of `target`: each takes on both data inputs what
// fed one data input of the full-rate output, runs on its clock and feeds that input.
// With `launch_at_half_rate`, `target` itself becomes half-rate instead.
void half_rate_stage(HALF_RATE_JSON& design, const std::string& target, bool launch_at_half_rate) {
    HALF_RATE_JSON& full = half_rate_atom(design, target);
    ASSERT_TRUE(full.is_object()) << target;
    if (launch_at_half_rate) {
        full["parameters"]["bool"][std::to_string(HALF_RATE_MODE)] = true;
        return;
    }
    HALF_RATE_JSON clock;
    for (const HALF_RATE_JSON& input : full["inputs"])
        if (input["port"] == 6) clock = input;
    ASSERT_TRUE(clock.is_object());
    HALF_RATE_JSON stages = HALF_RATE_JSON::array();
    for (HALF_RATE_JSON& input : full["inputs"]) {
        const int port = input["port"];
        if (port != 547 && port != 548) continue;
        const std::string name = target + (port == 547 ? "~hr_lo" : "~hr_hi");
        HALF_RATE_JSON feed = input;
        HALF_RATE_JSON stage = {{"name", name},
                                {"type", design["family"].get<std::string>() + "_ddio_out"},
                                {"outputs", HALF_RATE_JSON::array({{{"port", 2}}})},
                                {"inputs", HALF_RATE_JSON::array()},
                                {"parameters", {{"bool", {{std::to_string(HALF_RATE_MODE), true}}}}}};
        for (int data : {548, 547}) {
            feed["port"] = data;
            stage["inputs"].push_back(feed);
        }
        stage["inputs"].push_back(clock);
        stages.push_back(stage);
        input = {{"port", port}, {"source", name}, {"output", 2}};
    }
    for (HALF_RATE_JSON& stage : stages) design["atoms"].push_back(stage);
}

std::string half_rate_location_of(const std::string& atom) {
    for (const FITCC_PLACED_ATOM& placed : fitcc_fit_report().periphery_placed)
        if (placed.name == atom) return placed.location;
    return "";
}

// The tile "XxYy" of a location name "KIND:XxYyS<z>".
std::string half_rate_tile(const std::string& location) {
    const size_t colon = location.find(':');
    const size_t s = location.rfind('S');
    if (colon == std::string::npos || s == std::string::npos || s < colon) return "";
    return location.substr(colon + 1, s - colon - 1);
}

// The sub-location of a location name "KIND:XxYyS<z>".
int half_rate_sub_location(const std::string& location) {
    const size_t s = location.rfind('S');
    return s == std::string::npos ? -1 : std::stoi(location.substr(s + 1));
}

}  // namespace

TEST(FtkIoHalfRateOutputFit, HalfRateStagesPlaceOnTheOutputPathsHalfRateElements) {
    const struct {
        DEV_FAMILY_ENUM family;
        const char* part;
        // 0: the family's default design; 1: the memory interface; 2: the one on the hard PHY.
        int design;
        const char* target;
    } cases[] = {
        {DEV_FAMILY_TORVIK, "TRV44A", 0, "core:u_core|ddr_launch"},
        {DEV_FAMILY_DRALEN, "DRL8A", 0, "core:u_core|ddr_launch"},
        {DEV_FAMILY_MIRTEL, "MRT15A", 0, "core:u_core|ddr_launch"},
        {DEV_FAMILY_TORVIK, "TRV44M", 1, "mem:u_mem|addr_ddio_out[0]"},
        {DEV_FAMILY_DRALEN, "DRL8M", 1, "mem:u_mem|dq_ddio_out[0]"},
        {DEV_FAMILY_MIRTEL, "MRT15M", 1, "mem:u_mem|addr_ddio_out[1]"},
        // The PHY's bit feeds both half-rate stages of one pin.
        {DEV_FAMILY_DRALEN, "DRL8MC", 2, "mem:u_mem|dq_ddio_out[0]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.target);
        std::unique_ptr<DESIGN> embedded(c.design == 0   ? design_create_default(c.family)
                                         : c.design == 1 ? design_create_mint(c.family)
                                                         : design_create_mint_hmc(c.family));
        ASSERT_NE(embedded, nullptr);
        HALF_RATE_JSON json = HALF_RATE_JSON::parse(ftk_test_design_json(*embedded));
        half_rate_stage(json, c.target, false);
        std::string error;
        DESIGN* design = design_read_json_text(json.dump(), "half_rate.json", &error);
        ASSERT_NE(design, nullptr) << error;

        FTK_TEST_COMPILE compile(c.family, design, ftk_test_shared_part_device(c.part));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        const std::string full = half_rate_location_of(c.target);
        const std::string low = half_rate_location_of(std::string(c.target) + "~hr_lo");
        const std::string high = half_rate_location_of(std::string(c.target) + "~hr_hi");
        ASSERT_EQ(low.rfind("DDIOOUT:", 0), 0u) << low;
        ASSERT_EQ(high.rfind("DDIOOUT:", 0), 0u) << high;
        // Both in the full-rate output's tile, low then high of one I/O.
        EXPECT_EQ(half_rate_tile(low), half_rate_tile(full)) << full;
        EXPECT_EQ(half_rate_tile(high), half_rate_tile(full)) << full;
        const int low_z = half_rate_sub_location(low);
        EXPECT_GE(low_z, HALF_RATE_FIRST_Z);
        EXPECT_EQ((low_z - HALF_RATE_FIRST_Z) % 2, 0);
        EXPECT_EQ(half_rate_sub_location(high), low_z + 1);
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

// A half-rate DDIO output that drives the buffer itself takes a half-rate element.
TEST(FtkIoHalfRateOutputFit, AHalfRateLaunchOfItsOwnPlaces) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(static_cast<int>(family));
        std::unique_ptr<DESIGN> embedded(design_create_default(family));
        ASSERT_NE(embedded, nullptr);
        HALF_RATE_JSON json = HALF_RATE_JSON::parse(ftk_test_design_json(*embedded));
        half_rate_stage(json, "core:u_core|ddr_launch", true);
        std::string error;
        DESIGN* design = design_read_json_text(json.dump(), "half_rate.json", &error);
        ASSERT_NE(design, nullptr) << error;
        FTK_TEST_COMPILE compile(family, design);
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        const std::string launch = half_rate_location_of("core:u_core|ddr_launch");
        EXPECT_EQ(launch.rfind("DDIOOUT:", 0), 0u) << launch;
        EXPECT_GE(half_rate_sub_location(launch), HALF_RATE_FIRST_Z) << launch;
    }
}
