/*
 * Fits the default torvik design plus an output pin whose buffer takes the global clock on input
 * port 20, and reads the clock module's numbered design dumps through read_file. In each dump it
 * counts link lines from a clock-enable output into an output buffer's OE port: the
 * highest-numbered dump must hold none, and every earlier one exactly one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

namespace {

using JSON = nlohmann::ordered_json;

std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// A global clock enabling an output pin routes to the output buffer's output enable and
// places. The core placer works without the clock's links into I/Os: the clock module's
// design dump of the core placer's refresh, the last one, holds no link into the
// enable, while every dump of the fitter's own periphery operations does.
TEST(FtkFitClockEnables, AClockEnablingAnOutputPinPlacesAndTheCorePlacerSeesNoLinkToIt) {
    JSON design = ftk_test_default_design("torvik");
    ASSERT_TRUE(design.is_object());
    const std::string family = design["family"];
    JSON& atoms = design["atoms"];
    atoms.push_back({{"name", "oe_out~output"},
                     {"type", family + "_io_obuf"},
                     {"outputs", JSON::array({{{"port", 113}}})},
                     {"inputs", JSON::array({{{"port", 8}, {"source", "din~input"}, {"output", 113}},
                                             {{"port", 20}, {"source", "clocks:u_clocks|gclk"}, {"output", 21}}})}});
    atoms.push_back({{"name", "oe_out"},
                     {"type", family + "_io_pad"},
                     {"location", "PIN_B4"},
                     {"inputs", JSON::array({{{"port", 116}, {"source", "oe_out~output"}, {"output", 113}}})},
                     {"assignments", JSON::array({{{"variable", 667}, {"value", "SSTL-15"}}})}});
    // Emptied before the fit so that only this run's dumps are counted.
    const std::filesystem::path dumps =
        std::filesystem::temp_directory_path() / ("ftk_test_clock_enables_" + std::to_string(getpid()));
    std::filesystem::remove_all(dumps);
    const FTK_TEST_DRIVER_RUN r =
        ftk_test_fit_design(design, "--debug 2 --set ftk_module_clocks_dump=on --dump-dir " + dumps.string());
    std::map<int, std::string> design_dumps;
    for (const auto& entry : std::filesystem::directory_iterator(dumps)) {
        const std::string name = entry.path().filename().string();
        // Keeps names made of des_, digits and a four-character ending: for des_12 plus such an
        // ending, the first non-digit after byte 4 sits at size minus 4, and stoi then reads 12.
        if (name.rfind("des_", 0) != 0 || name.find_first_not_of("0123456789", 4) != name.size() - 4) continue;
        // Keyed by number so the map orders dumps numerically; as strings, des_10 would sort
        // before des_9.
        design_dumps[std::stoi(name.substr(4))] = read_file(entry.path());
    }
    // Removed before the first ASSERT, which would return early and leave the folder behind.
    std::filesystem::remove_all(dumps);

    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("oe_out~output                            IOOBUF:X0Y8S301"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("CLOCKS: Removing CLKENA to IOCLK links for VPR"), std::string::npos) << r.output;
    ASSERT_GE(design_dumps.size(), 2u);
    const std::string link = "CLKENA_OPORT_OUTCLK -> ";
    const std::string enable = ".IO_OUTPUT_BUFFER.IPORT_OE\n";
    const auto links_to_enable = [&](const std::string& dump) {
        int links = 0;
        for (size_t at = dump.find(enable); at != std::string::npos; at = dump.find(enable, at + 1)) {
            const size_t line = dump.rfind('\n', at);
            // A match is counted only when its line starts with link and the clock-enable output
            // text lies between that line's start and the match.
            if (dump.compare(line + 1, 5, "link ") == 0 && dump.find(link, line) < at) ++links;
        }
        return links;
    };
    const int last = design_dumps.rbegin()->first;
    for (const auto& [number, dump] : design_dumps) {
        SCOPED_TRACE(number);
        EXPECT_EQ(links_to_enable(dump), number == last ? 0 : 1);
    }
}
