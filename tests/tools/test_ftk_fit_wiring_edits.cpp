// Whole fits of embedded designs whose wiring a user edited by hand: a bus driven on
// another bit, a clock into a data input, a chain clocked from a source its family cannot
// model. The driver refuses what synthesis never writes in one line naming the atom, its
// port and the rule; a shape the reader lets through ends in a module's numbered error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using JSON = nlohmann::ordered_json;

// The input of `atom` on `port` bit `index` (added when missing), driven by `source`'s `output`.
void wiring_drive(JSON& design, const std::string& atom, int port, int index, const std::string& source,
                  int output) {
    JSON& node = ftk_test_design_atom(design, atom);
    ASSERT_FALSE(node.is_null()) << atom;
    JSON* term = nullptr;
    for (JSON& input : node["inputs"])
        if (input["port"] == port && input.value("index", 0) == index) term = &input;
    if (term == nullptr) {
        node["inputs"].push_back({{"port", port}});
        if (index != 0) node["inputs"].back()["index"] = index;
        term = &node["inputs"].back();
    }
    for (const char* key : {"tie", "source", "output", "output_index", "inverted"}) term->erase(key);
    (*term)["source"] = source;
    (*term)["output"] = output;
}

// The input's bit moved, its source kept.
void wiring_move_bit(JSON& design, const std::string& atom, int port, int to) {
    JSON& node = ftk_test_design_atom(design, atom);
    ASSERT_FALSE(node.is_null()) << atom;
    for (JSON& input : node["inputs"])
        if (input["port"] == port && input.value("index", 0) == 0) input["index"] = to;
}

TEST(FtkFitWiringEdits, TheReaderRefusesEachShapeInOneLine) {
    const struct {
        const char* part;
        void (*edit)(JSON&);
        const char* message;
    } cases[] = {
        {"DRL8A", [](JSON& d) { wiring_drive(d, "core:u_core|ddr_launch", 548, 0, "clocks:u_clocks|gclk", 21); },
         "atom 'core:u_core|ddr_launch' (atoms[36]): field 'inputs': dralen_ddio_out: input 547 or 548, where "
         "connected, may not be driven by a dralen_clkena; input 548 is driven by output 21 of 'clocks:u_clocks|gclk' "
         "(atoms[13]), a dralen_clkena"},
        {"MRT15A", [](JSON& d) { wiring_move_bit(d, "clocks:u_clocks|pll~counter0", 4967, 5); },
         "atom 'clocks:u_clocks|pll~counter0' (atoms[12]): field 'inputs': mirtel_pll_output_counter: input 4967 bit "
         "0 must be driven by output 4346 of a mirtel_fractional_pll; bit 0 is not connected, but input 4967 bit 5 is "
         "driven by output 4346 of 'clocks:u_clocks|pll' (atoms[11]), a mirtel_fractional_pll"},
        {"TRV44H-ES",
         [](JSON& d) { wiring_drive(d, "xcvr:u_bonded|ch1|rx_pcs", 4485, 0, "xcvr:u_bonded|refclk_div", 5816); },
         "atom 'xcvr:u_bonded|ch1|rx_pcs' (atoms[45]): field 'inputs': torvik_hssi_8g_rx_pcs: input 4485, where "
         "connected, must be driven by output 5855 of a torvik_hssi_rx_pld_pcs_interface; input 4485 is driven by "
         "output 5816 of 'xcvr:u_bonded|refclk_div' (atoms[11]), a torvik_hssi_refclk_divider"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        JSON design = ftk_test_checked_part_design(c.part);
        c.edit(design);
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device " + std::string(c.part));
        ftk_test_expect_refused(run, c.message);
    }
}

// The reader lets these through; the module that cannot hold them says so in its own words.
TEST(FtkFitWiringEdits, ShapesTheReaderAllowsEndInTheModulesError) {
    const struct {
        const char* part;
        void (*edit)(JSON&);
        const char* error;
        const char* names;
    } cases[] = {
        // A DQ pin's DDIO input behind a delay chain no I/O configuration sets, on a part
        // whose read FIFOs the hard controller's LFIFO enables.
        {"MRT15MC",
         [](JSON& d) {
             JSON chain = ftk_test_design_atom(d, "mem:u_mem|dqs_bus_delay");
             chain["name"] = "mem:u_mem|dq_delay[0]";
             chain["inputs"] = JSON::array({{{"port", 18}, {"source", "mem_dq[0]~input"}, {"output", 113}},
                                            {{"port", 268}, {"source", "mem:u_mem|dqs_config"}, {"output", 535}}});
             d["atoms"].push_back(chain);
             wiring_drive(d, "mem:u_mem|dq_ddio_in[0]", 18, 0, "mem:u_mem|dq_delay[0]", 2);
         },
         "Error (184018)", "The mirtel_ddio_in node  \"mem:u_mem|dq_ddio_in[0]\" has an illegal configuration."},
        // A second PLL with a counter of its own: the two PLLs share the part's one PLL,
        // whose two counters cannot hold three; not a congestion of the clock network.
        {"MRT15A",
         [](JSON& d) {
             JSON pll = ftk_test_design_atom(d, "clocks:u_clocks|pll");
             pll["name"] = "clocks:u_clocks|pll2";
             d["atoms"].push_back(pll);
             JSON counter = ftk_test_design_atom(d, "clocks:u_clocks|pll~counter0");
             counter["name"] = "clocks:u_clocks|pll2~counter0";
             counter["inputs"] = JSON::array({{{"port", 4967}, {"source", "clocks:u_clocks|pll2"}, {"output", 4346}}});
             d["atoms"].push_back(counter);
         },
         "Error (184030)", "because there are too few available PLL counter locations"},
        // A RAM clocked by a soft-CDR receiver's recovered clock, which needs a clock buffer.
        {"TRV44A",
         [](JSON& d) { wiring_drive(d, "core:u_core|buffer:u_buffer|ram", 32, 0, "lvds:u_lvds|cdr_rx", 14); },
         "Error (177006)", "of node u_core|u_buffer|ram requires a Clock Control Block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        JSON design = ftk_test_checked_part_design(c.part);
        c.edit(design);
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device " + std::string(c.part));
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, c.error)) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, c.names)) << run.output;
    }
}

}  // namespace
