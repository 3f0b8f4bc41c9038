// Regional and dual-regional clocks that clock I/O registers, fitted on each family's
// default part from its embedded design.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ftk_test_driver.h"

namespace {

using REGIONAL_IO_JSON = nlohmann::ordered_json;

// Key of the clock buffer's "enum" parameter that holds its clock type; it is written as the
// string "41" with the case's clock type as its value.
constexpr int REGIONAL_IO_CLOCK_TYPE = 41;

// A clock buffer of the clock type fed from that output, clocking the DDIO input and the
// DDIO output of a new bidirectional pin, at `location` when it is not empty.
void regional_io_add(REGIONAL_IO_JSON& design, int clock_type, const std::string& source, int output,
                     const std::string& location) {
    // Every atom type is this family name plus a suffix, so "torvik" gives "torvik_clkena",
    // "torvik_io_pad" and so on.
    const std::string family = design["family"];
    // Taken by reference, so each push_back below grows the design passed in rather than a copy.
    REGIONAL_IO_JSON& atoms = design["atoms"];
    // The buffer takes the case's source and output on port 68 and ties port 7 to vcc; its output
    // port 21 drives port 6 of both DDIO registers.
    atoms.push_back({{"name", "clocks:u_clocks|io_clk"},
                     {"type", family + "_clkena"},
                     {"outputs", REGIONAL_IO_JSON::array({{{"port", 21}}})},
                     {"inputs", REGIONAL_IO_JSON::array({{{"port", 68}, {"source", source}, {"output", output}},
                                                         {{"port", 7}, {"tie", "vcc"}}})},
                     {"parameters", {{"enum", {{std::to_string(REGIONAL_IO_CLOCK_TYPE), clock_type}}}}}});
    // Built apart from the other atoms so a location is added only when one is given; port 116
    // takes the output buffer's port 113, and output 115 feeds the input buffer.
    REGIONAL_IO_JSON pad = {{"name", "ddr_io"},
                            {"type", family + "_io_pad"},
                            {"outputs", REGIONAL_IO_JSON::array({{{"port", 115}}})},
                            {"inputs", REGIONAL_IO_JSON::array({{{"port", 116}, {"source", "ddr_io~output"}, {"output", 113}}})},
                            {"assignments", REGIONAL_IO_JSON::array({{{"variable", 667}, {"value", "SSTL-15"}}})}};
    // An empty location leaves the pad free for the fitter, while "PIN_A9" pins it to that pad.
    if (!location.empty()) pad["location"] = location;
    atoms.push_back(pad);
    // Reads the pad's port 115 and drives port 18 of the DDIO input through its port 113.
    atoms.push_back({{"name", "ddr_io~input"},
                     {"type", family + "_io_ibuf"},
                     {"outputs", REGIONAL_IO_JSON::array({{{"port", 113}}})},
                     {"inputs", REGIONAL_IO_JSON::array({{{"port", 9}, {"source", "ddr_io"}, {"output", 115}}})}});
    // Its two outputs, 509 and 508, feed the DDIO output's ports 548 and 547, so the captured data
    // goes back out on the same pin.
    atoms.push_back({{"name", "io:u_io|ddr_in"},
                     {"type", family + "_ddio_in"},
                     {"outputs", REGIONAL_IO_JSON::array({{{"port", 509}}, {{"port", 508}}})},
                     {"inputs", REGIONAL_IO_JSON::array({{{"port", 18}, {"source", "ddr_io~input"}, {"output", 113}},
                                                         {{"port", 6}, {"source", "clocks:u_clocks|io_clk"}, {"output", 21}}})}});
    atoms.push_back({{"name", "io:u_io|ddr_out"},
                     {"type", family + "_ddio_out"},
                     {"outputs", REGIONAL_IO_JSON::array({{{"port", 2}}})},
                     {"inputs", REGIONAL_IO_JSON::array({{{"port", 548}, {"source", "io:u_io|ddr_in"}, {"output", 509}},
                                                         {{"port", 547}, {"source", "io:u_io|ddr_in"}, {"output", 508}},
                                                         {{"port", 6}, {"source", "clocks:u_clocks|io_clk"}, {"output", 21}}})}});
    // Port 8 takes the DDIO output's port 2 and feeds the pad's port 116, which closes the loop.
    // Every atom name is fixed, so each call is made on a fresh design.
    atoms.push_back({{"name", "ddr_io~output"},
                     {"type", family + "_io_obuf"},
                     {"outputs", REGIONAL_IO_JSON::array({{{"port", 113}}})},
                     {"inputs", REGIONAL_IO_JSON::array({{{"port", 8}, {"source", "io:u_io|ddr_out"}, {"output", 2}},
                                                         {{"port", 20}, {"tie", "vcc"}}})}});
}

}  // namespace

// Counter-fed and pin-fed, regional and dual-regional: the buffer is listed with its clock
// type and the DDIO registers place, free or on a pad of either edge's lower bank.
TEST(FtkFitRegionalIoClocks, RegionalClocksClockDdioRegisters) {
    // type_text starts with a space so it matches a separate word of the listing line; output is
    // 4423 for the PLL counter and 113 for the clock input buffer.
    const struct {
        const char* family;
        int clock_type;
        const char* type_text;
        const char* source;
        int output;
        const char* location;
    } cases[] = {
        {"torvik", 2, " CLOCK_TYPE_REGIONAL", "clocks:u_clocks|pll~counter0", 4423, ""},
        {"torvik", 4, " CLOCK_TYPE_DUAL_REGIONAL", "clk~input", 113, ""},
        {"torvik", 4, " CLOCK_TYPE_DUAL_REGIONAL", "clocks:u_clocks|pll~counter0", 4423, "PIN_A9"},
        {"dralen", 2, " CLOCK_TYPE_REGIONAL", "clk~input", 113, ""},
        {"dralen", 4, " CLOCK_TYPE_DUAL_REGIONAL", "clocks:u_clocks|pll~counter0", 4423, ""},
        {"mirtel", 2, " CLOCK_TYPE_REGIONAL", "clocks:u_clocks|pll~counter0", 4423, ""},
        {"mirtel", 4, " CLOCK_TYPE_DUAL_REGIONAL", "clk~input", 113, "PIN_C11"},
    };
    // Each case starts from a fresh default design, so the fixed atom names never repeat.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family) + c.type_text + " " + c.source + " " + c.location);
        REGIONAL_IO_JSON design = ftk_test_default_design(c.family);
        ASSERT_TRUE(design.is_object());
        regional_io_add(design, c.clock_type, c.source, c.output, c.location);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
        ASSERT_EQ(r.status, 0) << r.output;
        // Searches start at this marker, so the names are matched only in the placement listing.
        const size_t placed = r.output.find("periphery placement: ");
        ASSERT_NE(placed, std::string::npos) << r.output;
        const size_t at = r.output.find("clocks:u_clocks|io_clk ", placed);
        ASSERT_NE(at, std::string::npos) << r.output;
        // Cut from the buffer's name to the end of its line; without a newline the rest of the
        // output is kept.
        const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
        EXPECT_NE(line.find(c.type_text), std::string::npos) << line;
        // The trailing space keeps a longer name with the same prefix from matching; only presence
        // is checked, not location.
        for (const char* atom : {"io:u_io|ddr_in ", "io:u_io|ddr_out "})
            EXPECT_NE(r.output.find(atom, placed), std::string::npos) << atom << "\n" << r.output;
        EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
    }
}
