#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/ftk_test_driver.h"

// Bad input a user would give: a design file with a name, bank, voltage, value or
// location the fit cannot take, or a setting of the wrong type. Each ends in a message
// naming it, never in an abort or an internal error.
namespace {

using JSON = nlohmann::ordered_json;

bool has_internal_error(const FTK_TEST_DRIVER_RUN& r) {
    return ftk_test_output_has(r, "(170000)") || ftk_test_output_has(r, "Internal Error") ||
           ftk_test_output_has(r, "terminate called");
}

// The driver's whole output is one line of its own, ending in `tail`.
void expect_one_refusal(const FTK_TEST_DRIVER_RUN& r, const std::string& tail) {
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_EQ(r.output.rfind("ftk-fit: ", 0), 0u) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    const std::string line = r.output.substr(0, r.output.size() - 1);
    EXPECT_TRUE(line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
        << "expected the line to end in: " << tail << "\n" << r.output;
    EXPECT_FALSE(has_internal_error(r)) << r.output;
}

struct DESIGN_EDIT {
    const char* what;
    const char* part;
    std::function<void(JSON&)> edit;
    const char* arguments;
    std::string refusal;
};

// What the reader refuses, and what it refuses once the driver has built the device.
TEST(FtkFitBadInput, DesignsTheFitCannotTakeAreRefusedInOneLine) {
    const DESIGN_EDIT cases[] = {
        {"an atom renamed to begin with a NUL", "TRV44A",
         [](JSON& d) { ftk_test_design_atom(d, "dout")["name"] = std::string("\0dout", 5); }, "",
         "atom atoms[23]: field 'name': holds a NUL character at byte 0, which no text of a design may hold"},
        {"a NUL inside a name", "DRL8A",
         [](JSON& d) { ftk_test_design_atom(d, "dout")["name"] = std::string("do\0ut", 5); }, "",
         ": field 'name': holds a NUL character at byte 2, which no text of a design may hold"},
        {"a VCCIO with a space", "TRV44A",
         [](JSON& d) { d["sections"][0]["assignments"][0]["value"] = "1.5 V"; }, "",
         "field 'sections[0].assignments[0].value': unknown VCCIO \"1.5 V\" (a voltage as the fitter names it, "
         "without a space: 0.6V, 0.65V, 0.675V, 0.7V, 0.75V, 0.8V, 0.84V, 0.85V, 0.9V, 0.95V, 1.0V, 1.05V, 1.1V, "
         "1.12V, 1.15V, 1.2V, 1.25V, 1.3V, 1.35V, 1.4V, 1.425V, 1.45V, 1.5V, 1.6V, 1.65V, 1.75V, 1.8V, 2.0V, 2.5V, "
         "3.0V or 3.3V)"},
        {"a clock type the host does not know", "MRT15A",
         [](JSON& d) { ftk_test_design_atom(d, "clocks:u_clocks|gclk")["parameters"]["enum"]["41"] = 99; }, "",
         "atom 'clocks:u_clocks|gclk' (atoms[13]): field 'parameters.enum.41': unknown clock type 99 for "
         "mirtel_clkena (0 to 4 or 6)"},
        {"a bank name misspelt", "DRL8A", [](JSON& d) { d["sections"][0]["name"] = "B9"; }, "",
         "I/O bank section \"B9\": device DRL8A has no bank of that name (its banks: B1, B2, B3 and B4)"},
        {"a bank of another part", "TRV44A", [](JSON&) {}, "--device TRV44M",
         "I/O bank section \"B1\": device TRV44M has no bank of that name (its banks: 2A, 1A, 3A, 4A, 5A, 6A, 8A "
         "and 7A)"},
    };
    for (const DESIGN_EDIT& c : cases) {
        SCOPED_TRACE(c.what);
        JSON design = ftk_test_checked_part_design(c.part);
        c.edit(design);
        expect_one_refusal(ftk_test_fit_design(design, c.arguments), c.refusal);
    }
}

// A location that exists but is of another kind than the atom's is left out with a
// warning, as one the device lacks, and the fit places the atom itself.
TEST(FtkFitBadInput, LocationsOfAnotherKindAreIgnoredWithAWarning) {
    const struct {
        const char* part;
        const char* atom;
        const char* location;
        const char* warning;
    } cases[] = {
        {"TRV44A", "dout", "LAB_X2_Y1_N0", "location kind LAB cannot hold atom type torvik_io_pad"},
        {"DRL8A", "dout", "LAB_X2_Y1_N0", "location kind LAB cannot hold atom type dralen_io_pad"},
        {"TRV44A", "dout", "FRACTIONALPLL_X0_Y0_N64",
         "location kind FRACTIONAL_PLL cannot hold atom type torvik_io_pad"},
        {"TRV44A", "dout", "CLKCTRL_X1_Y19_N1", "location kind CLKENA cannot hold atom type torvik_io_pad"},
        {"MRT15A", "clocks:u_clocks|pll", "PIN_A4", "location kind IO_PAD cannot hold atom type mirtel_fractional_pll"},
        {"TRV44A", "clocks:u_clocks|gclk", "LAB_X1_Y1_N0", "location kind LAB cannot hold atom type torvik_clkena"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.atom + " at " + c.location);
        JSON design = ftk_test_checked_part_design(c.part);
        ftk_test_design_atom(design, c.atom)["location"] = c.location;
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, std::string("Warning (170013): Location assignment ") + c.location + " of " +
                                               c.atom + " ignored: " + c.warning))
            << r.output;
        EXPECT_FALSE(has_internal_error(r)) << r.output;
    }
}

// A setting's type is known where the fit reads it: a value it cannot take ran as the
// default, and the driver names it afterwards with status 2, from --set or --ini alike.
TEST(FtkFitBadInput, SettingsOfTheWrongTypeAreRefusedAfterTheFit) {
    const std::string ini = (std::filesystem::temp_directory_path() /
                             ("ftk_test_bad_settings_" + std::to_string(getpid()) + ".ini"))
                                .string();
    {
        std::ofstream out(ini);
        out << "ftk_module_clocks_max_clks_to_promote = 12 clocks\n";
    }
    const std::string on_or_off = "expected on or off (or true/false, yes/no, 1/0), found ";
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"--set ftk_module_clocks_enable_merging=maybe",
         "ftk-fit: setting 'ftk_module_clocks_enable_merging': " + on_or_off + "\"maybe\""},
        {"--set ftk_module_clocks_max_clks_to_promote=abc",
         "ftk-fit: setting 'ftk_module_clocks_max_clks_to_promote': expected a whole number, found \"abc\""},
        {"--ini " + ini,
         "ftk-fit: setting 'ftk_module_clocks_max_clks_to_promote': expected a whole number, found \"12 clocks\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--family mirtel " + c.arguments);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "\n" + c.line + "\n")) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "fit: succeeded")) << r.output;
    }
    std::filesystem::remove(ini);

    // The words and numbers the settings take stay as they were.
    const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(
        "--family mirtel --set ftk_module_clocks_enable_merging=Yes --set ftk_module_clocks_max_clks_to_promote=4");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "ftk-fit: setting")) << r.output;
}

}  // namespace
