// The scaled designs' switch that leaves every copy's transceiver instances free over the
// strips, as a user's design would: no copy's reference clock is put on a pin of its own
// strips, and nothing else of the design changes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/catalogue/catalogue_default_part.h"
#include "host/design/design.h"
#include "host/design/design_json.h"
#include "host/design/design_scaled.h"
#include "tests/support/ftk_test_driver.h"

namespace {

// Every atom's location by name ("" where it has none).
std::map<std::string, std::string> free_xcvr_locations(const char* part, bool free_transceivers) {
    std::string error;
    std::unique_ptr<DESIGN> design(
        design_create_for_part(*catalogue_find_part_by_name(part), 4, &error, free_transceivers));
    std::map<std::string, std::string> locations;
    std::string text;
    if (!design || !design_write_json_text(*design, &text, &error)) {
        ADD_FAILURE() << part << ": " << error;
        return locations;
    }
    const nlohmann::json root = nlohmann::json::parse(text);
    for (const nlohmann::json& atom : root["atoms"])
        locations[atom["name"].get<std::string>()] = atom.value("location", "");
    return locations;
}

TEST(FtkFitFreeTransceivers, NoCopysReferenceClockIsPutOnItsStripsAndNothingElseChanges) {
    for (const char* part : {"DRL8H", "MRT15H"}) {
        SCOPED_TRACE(part);
        const std::map<std::string, std::string> pinned = free_xcvr_locations(part, false);
        const std::map<std::string, std::string> free = free_xcvr_locations(part, true);
        ASSERT_EQ(free.size(), pinned.size());
        int freed = 0;
        for (const auto& [name, location] : pinned) {
            const auto found = free.find(name);
            ASSERT_NE(found, free.end()) << name;
            if (found->second == location) continue;
            // Only the reference-clock pins of the transceiver instances differ, each copy's.
            EXPECT_NE(name.find("xcvr:"), std::string::npos) << name;
            EXPECT_NE(name.find("refclk"), std::string::npos) << name;
            EXPECT_EQ(found->second, "") << name;
            ++freed;
        }
        // Each of the four copies had at least two pinned.
        EXPECT_GE(freed, 8);
        for (const char* copy : {"copy1:u_copy1|xcvr:u_pcie|refclk", "copy3:u_copy3|xcvr:u_pcie|refclk"}) {
            EXPECT_NE(pinned.at(copy), "") << copy;
            EXPECT_EQ(free.at(copy), "") << copy;
        }
    }
}

TEST(FtkFitFreeTransceivers, FourTimesPartsPlaceEveryCopyFreeOverTheStripsAlikeEachTime) {
    for (const char* part : {"DRL8H", "MRT15H"}) {
        SCOPED_TRACE(part);
        const std::string arguments = std::string("--device ") + part + " --size 4 --free-transceivers --mem-report";
        const FTK_TEST_DRIVER_RUN first = ftk_test_run_driver(arguments);
        EXPECT_EQ(first.status, 0) << first.output;
        EXPECT_FALSE(ftk_test_output_has(first, "unplaced atoms:")) << first.output;
        EXPECT_TRUE(ftk_test_output_has(first, "segment FTK: 0 live objects, 0 bytes")) << first.output;
        const FTK_TEST_DRIVER_RUN second = ftk_test_run_driver(arguments);
        EXPECT_EQ(ftk_test_driver_untimed(second.output), ftk_test_driver_untimed(first.output));
    }
}

}  // namespace
