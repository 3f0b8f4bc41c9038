// TRV44H's transceiver pins and the negative pins the fit adds beside them: the
// warnings about promoted standards name the standard each pin ends with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

namespace fs = std::filesystem;

// The lines of the output that hold the text.
std::vector<std::string> hps_lines_with(const std::string& output, const std::string& text) {
    std::istringstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(FtkFitHssiPinStandard, TheWarningsNameTheStandardTheNegativePinsEndWith) {
    // Two cases: pins set to LVDS by the user keep LVDS, and with no standard set the warnings
    // must name HCSL; enum_value is the number the fitted design is expected to hold under enum
    // key 667 for that standard.
    const struct {
        const char* user_standard;  // null: none set
        const char* named;
        int enum_value;
    } cases[] = {{"LVDS", "LVDS", 47}, {nullptr, "HCSL", 57}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        nlohmann::ordered_json design = ftk_test_checked_part_design("TRV44H");
        ASSERT_TRUE(design.is_object());
        if (c.user_standard != nullptr) {
            for (nlohmann::ordered_json& atom : design["atoms"]) {
                const std::string name = atom.value("name", "");
                // Only torvik_io_pad atoms whose names start with "xcvr:" get the assignment of
                // variable 667; rfind with position 0 is a prefix test.
                if (atom.value("type", "") != "torvik_io_pad" || name.rfind("xcvr:", 0) != 0) continue;
                atom["assignments"].push_back({{"variable", 667}, {"value", c.user_standard}});
            }
        }
        // The process id in the name keeps concurrent test processes from writing the same fitted
        // file.
        const fs::path fitted =
            fs::temp_directory_path() / ("ftk_test_hps_" + std::to_string(getpid()) + ".json");
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_fit_design(design, "--device TRV44H --write-fitted-design " + fitted.string());
        ASSERT_EQ(run.status, 0) << run.output;

        // Each warning about a negative pin must be warning 184027 and name the standard the case
        // expects.
        const std::vector<std::string> negatives = hps_lines_with(run.output, "(n) must use differential I/O standard");
        ASSERT_FALSE(negatives.empty()) << run.output;
        for (const std::string& line : negatives) {
            EXPECT_NE(line.find("Warning (184027)"), std::string::npos) << line;
            EXPECT_NE(line.find(std::string("will automatically assign ") + c.named + " differential"),
                      std::string::npos)
                << line;
        }
        // Exactly one 184028 warning is expected, and it must name the same standard.
        const std::vector<std::string> groups = hps_lines_with(run.output, "Warning (184028)");
        ASSERT_EQ(groups.size(), 1u) << run.output;
        EXPECT_NE(groups[0].find(std::string("will automatically assign ") + c.named + " differential"),
                  std::string::npos)
            << groups[0];

        // Every negative pin ends with the standard named.
        std::ifstream in(fitted);
        // Parsing with exceptions off yields a discarded value on bad JSON, which is_object
        // rejects; the file is removed before that assertion so a failed check leaves no temporary
        // file behind.
        const nlohmann::ordered_json result = nlohmann::ordered_json::parse(in, nullptr, false);
        fs::remove(fitted);
        ASSERT_TRUE(result.is_object());
        size_t checked = 0;
        for (const nlohmann::ordered_json& atom : result["atoms"]) {
            const std::string name = atom.value("name", "");
            // Keeps transceiver atoms whose names end in "(n)"; the size check stops compare from
            // throwing on names shorter than three characters.
            if (name.rfind("xcvr:", 0) != 0 || name.size() < 3 || name.compare(name.size() - 3, 3, "(n)") != 0)
                continue;
            SCOPED_TRACE(name);
            ASSERT_TRUE(atom.contains("parameters") && atom["parameters"].contains("enum") &&
                        atom["parameters"]["enum"].contains("667"));
            EXPECT_EQ(atom["parameters"]["enum"]["667"].get<int>(), c.enum_value);
            ++checked;
        }
        // TRV44H's design is expected to hold exactly five such negative pins, so a count of zero
        // cannot pass silently.
        EXPECT_EQ(checked, 5u);
    }
}
