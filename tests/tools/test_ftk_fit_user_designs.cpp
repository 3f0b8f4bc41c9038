#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

// Fits of designs a user would write: the embedded ones with a pin moved, a standard set
// by hand or an I/O or clock feature added.
namespace {

using JSON = nlohmann::ordered_json;

struct FAMILY_PADS {
    const char* family;
    // The special pads of the default part's last bank.
    const char* jtag;
    const char* programming;
    const char* dual_purpose;
    const char* unbonded;
    // The pseudo-differential pair, positive pad first.
    const char* pseudo_positive;
    const char* pseudo_negative;
};

const FAMILY_PADS s_torvik = {"torvik", "PIN_F3", "PIN_F4", "PIN_F5", "PIN_F7", "PIN_F9", "PIN_F10"};
const FAMILY_PADS s_dralen = {"dralen", "PIN_D3", "PIN_D4", "PIN_D5", "PIN_D7", "PIN_D9", "PIN_D10"};
const FAMILY_PADS s_mirtel = {"mirtel", "PIN_D3", "PIN_D4", "PIN_D5", "PIN_D7", "PIN_D9", "PIN_D10"};

JSON design_of(const FAMILY_PADS& pads) {
    JSON design = ftk_test_default_design(pads.family);
    EXPECT_TRUE(design.is_object()) << pads.family;
    return design;
}

// The default output pin "dout" driven through a pseudo-differential output whose other
// side drives "dout(n)", on the two pads given.
void add_pseudo_diff_output(JSON& design, const std::string& positive, const std::string& negative) {
    const std::string family = design["family"];
    JSON& obuf = ftk_test_design_atom(design, "dout~output");
    const JSON data = obuf["inputs"][0];
    obuf["inputs"][0] = {{"port", 8}, {"source", "dout~split"}, {"output", 113}};
    JSON& atoms = design["atoms"];
    atoms.push_back({{"name", "dout~split"},
                     {"type", family + "_pseudo_diff_out"},
                     {"outputs", JSON::array({{{"port", 113}}, {{"port", 114}}})},
                     {"inputs", JSON::array({{{"port", 9}, {"source", data["source"]}, {"output", data["output"]}}})}});
    atoms.push_back({{"name", "dout(n)~output"},
                     {"type", family + "_io_obuf"},
                     {"outputs", JSON::array({{{"port", 113}}})},
                     {"inputs", JSON::array({{{"port", 8}, {"source", "dout~split"}, {"output", 114}},
                                             {{"port", 20}, {"tie", "vcc"}}})}});
    const JSON standard = JSON::array({{{"variable", 667}, {"value", "Differential 1.5-V SSTL"}}});
    atoms.push_back({{"name", "dout(n)"},
                     {"type", family + "_io_pad"},
                     {"location", negative},
                     {"inputs", JSON::array({{{"port", 116}, {"source", "dout(n)~output"}, {"output", 113}}})},
                     {"assignments", standard}});
    JSON& pad = ftk_test_design_atom(design, "dout");
    pad["location"] = positive;
    pad["assignments"] = standard;
}

// A clock buffer of the dual-regional type fed from that output, clocking a new register.
void add_dual_regional_buffer(JSON& design, const std::string& source, int output) {
    const std::string family = design["family"];
    JSON& atoms = design["atoms"];
    atoms.push_back({{"name", "clocks:u_clocks|dual"},
                     {"type", family + "_clkena"},
                     {"outputs", JSON::array({{{"port", 21}}})},
                     {"inputs", JSON::array({{{"port", 68}, {"source", source}, {"output", output}},
                                             {{"port", 7}, {"tie", "vcc"}}})},
                     {"parameters", {{"enum", {{"41", 4}}}}}});
    atoms.push_back({{"name", "core:u_core|dual_reg"},
                     {"type", family + "_ff"},
                     {"outputs", JSON::array({{{"port", 9}}})},
                     {"inputs", JSON::array({{{"port", 18}, {"source", "din~input"}, {"output", 113}},
                                             {{"port", 6}, {"source", "clocks:u_clocks|dual"}, {"output", 21}}})}});
}

}  // namespace

// A fitter-set standard (parameter 667) outside the host's standards is bad input: the
// reader refuses it, naming file, atom and field, before anything is fitted.
TEST(FtkFitUserDesigns, AStandardOutOfRangeIsRefusedByTheReader) {
    const struct {
        const FAMILY_PADS* pads;
        int standard;
    } cases[] = {{&s_torvik, 200}, {&s_torvik, -1}, {&s_dralen, -1}, {&s_mirtel, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pads->family) + " " + std::to_string(c.standard));
        JSON design = design_of(*c.pads);
        ftk_test_design_atom(design, "din")["parameters"]["enum"]["667"] = c.standard;
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "atom 'din' (atoms[4]): field 'parameters.enum.667': unknown I/O standard " +
                               std::to_string(c.standard) + " (a number below 94)"))
            << r.output;
        // One line of the driver's own: nothing was loaded or fitted.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
    }
}

// A user pin moved onto a pad it may not take fails the fit with the I/O manager's
// refusal naming pin and pad; the dual-purpose programming pad takes it with a warning.
TEST(FtkFitUserDesigns, UserPinsOnSpecialPadsAreRefused) {
    const struct {
        const FAMILY_PADS* pads;
        const char* FAMILY_PADS::*pad;
        int status;
        const char* text;
    } cases[] = {
        {&s_torvik, &FAMILY_PADS::jtag, 1, "Error (171006): Cannot place pin din on pad PIN_F3: the pad is a JTAG pad"},
        {&s_dralen, &FAMILY_PADS::programming, 1,
         "Error (171006): Cannot place pin din on pad PIN_D4: the pad is a programming pad"},
        {&s_mirtel, &FAMILY_PADS::unbonded, 1,
         "Error (171005): Cannot place pin din on pad PIN_D7: the pad is not bonded out"},
        {&s_torvik, &FAMILY_PADS::dual_purpose, 0,
         "Warning (171007): Pin din uses dual-purpose programming pad PIN_F5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JSON design = design_of(*c.pads);
        ftk_test_design_atom(design, "din")["location"] = c.pads->*c.pad;
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, c.text)) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, c.status == 0 ? "fit: succeeded" : "fit: failed")) << r.output;
    }
}

// An LVDS input on a pad of the pseudo-differential pair, which has no true
// differential buffer, fails the true-differential check before placement.
TEST(FtkFitUserDesigns, AnLvdsPinOnAPseudoDifferentialPadIsRefused) {
    JSON design = design_of(s_dralen);
    ftk_test_design_atom(design, "lvds_in")["location"] = s_dralen.pseudo_positive;
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(ftk_test_output_has(
        r, "Error (171008): Cannot place differential pin lvds_in on pad PIN_D9: the pad has no true "
           "differential input buffer"))
        << r.output;
}

// Bank B1 at 3.3 V with its pins in 3.3-V LVTTL: Torvik has no 3.3-V VCCPD to power
// them, so the fit names the voltage or the standard it cannot give, never the number of
// locations; the other families fit it.
TEST(FtkFitUserDesigns, ThreePointThreeVoltLvttlIsNamedWhereThePartCannotPowerIt) {
    const struct {
        const FAMILY_PADS* pads;
        bool bank_at_3v3;
        int status;
        const char* error;
    } cases[] = {
        {&s_torvik, true, 1,
         "Error (179008): Could not find enough available I/O pin locations that can be configured to use a VCCIO "
         "voltage of 3.3V"},
        {&s_torvik, false, 1,
         "Error (179009): Could not find enough available I/O pin locations that supports the 3.3-V LVTTL standard"},
        {&s_dralen, true, 0, nullptr},
        {&s_mirtel, true, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pads->family) + (c.bank_at_3v3 ? " bank at 3.3V" : " pins only"));
        JSON design = design_of(*c.pads);
        JSON& sections = design["sections"];
        ASSERT_EQ(sections.size(), 1u);
        ASSERT_EQ(sections[0]["name"], "B1");
        if (c.bank_at_3v3) {
            sections[0]["assignments"] = JSON::array({{{"variable", 542}, {"value", "3.3V"}}});
        } else {
            design.erase("sections");
        }
        int pins = 0;
        for (JSON& atom : design["atoms"]) {
            if (!atom.contains("location") || !atom["location"].get<std::string>().starts_with("PIN_A")) continue;
            for (JSON& assignment : atom["assignments"])
                if (assignment["variable"] == 667) assignment["value"] = "3.3-V LVTTL";
            ++pins;
        }
        EXPECT_EQ(pins, 4);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
        if (c.error == nullptr) {
            EXPECT_TRUE(ftk_test_output_has(r, "fit: succeeded")) << r.output;
            continue;
        }
        EXPECT_TRUE(ftk_test_output_has(r, c.error)) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "(184016)")) << r.output;
    }
}

// A pseudo-differential output places on the pair whose positive pad holds its splitter;
// on pads of two pairs it is refused.
TEST(FtkFitUserDesigns, APseudoDifferentialOutputPlacesOnItsPair) {
    JSON design = design_of(s_torvik);
    add_pseudo_diff_output(design, s_torvik.pseudo_positive, s_torvik.pseudo_negative);
    FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    for (const char* line : {"dout~split                               PSEUDO_DIFF_OUT:",
                             "dout(n)~output                           IOOBUF:", "dout(n)                                  IOPAD:"})
        EXPECT_NE(r.output.find(line, placed), std::string::npos) << line << "\n" << r.output;
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;

    design = design_of(s_mirtel);
    add_pseudo_diff_output(design, "PIN_D1", "PIN_D8");
    r = ftk_test_fit_design(design);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(ftk_test_output_has(
        r, "Error (171009): Cannot place pin dout(n) of pseudo-differential output dout~split on pad PIN_D8"))
        << r.output;
}

// A dual-regional clock buffer, fed by the PLL's counter or by a clock pin, places on
// the regional pair with its duplicate, and the side-clock fix-up records the pair.
TEST(FtkFitUserDesigns, DualRegionalClockBuffersPlace) {
    const struct {
        const FAMILY_PADS* pads;
        const char* source;
        int output;
    } cases[] = {
        {&s_torvik, "clocks:u_clocks|pll~counter0", 4423},
        {&s_mirtel, "clk~input", 113},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pads->family) + " " + c.source);
        JSON design = design_of(*c.pads);
        add_dual_regional_buffer(design, c.source, c.output);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--trace");
        ASSERT_EQ(r.status, 0) << r.output;
        const size_t placed = r.output.find("periphery placement: ");
        ASSERT_NE(placed, std::string::npos) << r.output;
        for (const char* name : {"clocks:u_clocks|dual ", "clocks:u_clocks|dual~DUP0 "}) {
            const size_t at = r.output.find(name, placed);
            ASSERT_NE(at, std::string::npos) << name << "\n" << r.output;
            const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
            EXPECT_NE(line.find(" CLOCK_TYPE_DUAL_REGIONAL"), std::string::npos) << line;
        }
        EXPECT_TRUE(ftk_test_output_has(r, "FSAC_CLKBUF_FIX_ATOM_NETLIST record_sideclk_pair(")) << r.output;
    }
}

// An input pin whose register the user packed into the I/O (mode 394) places the
// register on the input path's register of its pin.
TEST(FtkFitUserDesigns, AnInputRegisterPackedIntoItsIoPlaces) {
    JSON design = design_of(s_dralen);
    const std::string family = design["family"];
    JSON& atoms = design["atoms"];
    const JSON standard = JSON::array({{{"variable", 667}, {"value", "SSTL-15"}}});
    atoms.push_back({{"name", "pin_in"},
                     {"type", family + "_io_pad"},
                     {"location", "PIN_A7"},
                     {"outputs", JSON::array({{{"port", 115}}})},
                     {"assignments", standard}});
    atoms.push_back({{"name", "pin_in~input"},
                     {"type", family + "_io_ibuf"},
                     {"outputs", JSON::array({{{"port", 113}}})},
                     {"inputs", JSON::array({{{"port", 9}, {"source", "pin_in"}, {"output", 115}}})}});
    atoms.push_back({{"name", "core:u_core|in_reg"},
                     {"type", family + "_ff"},
                     {"mode", 394},
                     {"outputs", JSON::array({{{"port", 9}}})},
                     {"inputs", JSON::array({{{"port", 18}, {"source", "pin_in~input"}, {"output", 113}},
                                             {{"port", 6}, {"source", "clocks:u_clocks|gclk"}, {"output", 21}}})}});
    JSON& dout_reg = ftk_test_design_atom(design, "core:u_core|dout_reg");
    dout_reg["inputs"][0] = {{"port", 18}, {"source", "core:u_core|in_reg"}, {"output", 9}};
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("core:u_core|in_reg                       DDIOIN:X0Y4S200", placed), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
}

// A clock buffer driving an output pin: the global network reaches the output buffer's data
// input, so the pin places and its clock routes, and the pin stays locked where the core
// placer may move other pins. The family's plain pin "dout" stays free.
TEST(FtkFitUserDesigns, AClockDrivingAnOutputPinPlacesRoutesAndIsLocked) {
    JSON design = design_of(s_torvik);
    const std::string family = design["family"];
    JSON& atoms = design["atoms"];
    atoms.push_back({{"name", "clk_out~output"},
                     {"type", family + "_io_obuf"},
                     {"outputs", JSON::array({{{"port", 113}}})},
                     {"inputs", JSON::array({{{"port", 8}, {"source", "clocks:u_clocks|gclk"}, {"output", 21}},
                                             {{"port", 20}, {"tie", "vcc"}}})}});
    atoms.push_back({{"name", "clk_out"},
                     {"type", family + "_io_pad"},
                     {"location", "PIN_B4"},
                     {"inputs", JSON::array({{{"port", 116}, {"source", "clk_out~output"}, {"output", 113}}})},
                     {"assignments", JSON::array({{{"variable", 667}, {"value", "SSTL-15"}}})}});
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--set ftk_module_io_debug=on --debug 2");
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("clk_out~output                           IOOBUF:", placed), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "(clk_out~CLUSTER)")) << r.output;
    EXPECT_TRUE(ftk_test_output_has(r, "Not locking IO 13 (dout~CLUSTER)")) << r.output;
}

// A register the user packed into an output pin's output path (mode 395) places on the
// multi-purpose output register of the pin's I/O; before, no location took it.
TEST(FtkFitUserDesigns, AnOutputRegisterPackedIntoItsIoPlaces) {
    JSON design = design_of(s_dralen);
    const std::string family = design["family"];
    design["atoms"].push_back(
        {{"name", "core:u_core|out_reg"},
         {"type", family + "_ff"},
         {"mode", 395},
         {"outputs", JSON::array({{{"port", 9}}})},
         {"inputs", JSON::array({{{"port", 18}, {"source", "core:u_core|cnt[0]"}, {"output", 9}},
                                 {{"port", 6}, {"source", "clocks:u_clocks|gclk"}, {"output", 21}}})}});
    ftk_test_design_atom(design, "dout~output")["inputs"][0] = {
        {"port", 8}, {"source", "core:u_core|out_reg"}, {"output", 9}};
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("core:u_core|out_reg                      MPDDIOOUT:X0Y8S1000", placed), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
}

// A register the user packed into an output pin's output-enable path (mode 396) places
// on the multi-purpose output-enable register of the pin's I/O.
TEST(FtkFitUserDesigns, AnOutputEnableRegisterPackedIntoItsIoPlaces) {
    JSON design = design_of(s_dralen);
    const std::string family = design["family"];
    design["atoms"].push_back(
        {{"name", "core:u_core|oe_reg"},
         {"type", family + "_ff"},
         {"mode", 396},
         {"outputs", JSON::array({{{"port", 9}}})},
         {"inputs", JSON::array({{{"port", 18}, {"source", "core:u_core|cnt[0]"}, {"output", 9}},
                                 {{"port", 6}, {"source", "clocks:u_clocks|gclk"}, {"output", 21}}})}});
    ftk_test_design_atom(design, "dout~output")["inputs"][1] = {
        {"port", 20}, {"source", "core:u_core|oe_reg"}, {"output", 9}};
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design);
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("core:u_core|oe_reg                       MPDDIOOE:X0Y8S500", placed), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
}

// An I/O clock divider clocked by the data group's clock phase select and feeding one of
// its data pins' DDIO outputs joins that group's DQS logic block and places on the
// block's divider; nothing is left unplaced.
TEST(FtkFitUserDesigns, AnIoClockDividerPlacesInItsDataGroup) {
    JSON design = ftk_test_checked_part_design("DRL8M");
    const std::string family = design["family"];
    design["atoms"].push_back({{"name", "mem:u_mem|div"},
                               {"type", family + "_io_clock_divider"},
                               {"outputs", JSON::array({{{"port", 383}}})},
                               {"inputs", JSON::array({{{"port", 6}, {"source", "mem:u_mem|dq_cps"}, {"output", 383}}})}});
    ftk_test_design_atom(design, "mem:u_mem|dq_ddio_out[0]")["inputs"][0] = {
        {"port", 548}, {"source", "mem:u_mem|div"}, {"output", 383}};
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device DRL8M");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(ftk_test_output_has(r, "mem:u_mem|div                            IOCLKDIV:X0Y1S600")) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms: ")) << r.output;
}
