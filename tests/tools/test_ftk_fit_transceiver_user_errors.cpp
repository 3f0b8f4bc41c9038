// Users' transceiver designs, fitted whole: each ends in a fit or in a numbered error that
// names what is wrong, never in an internal error. Supplies shared by a power region,
// two pins on one transceiver pad, and a part without the blocks the design needs.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

bool hue_internal_error(const FTK_TEST_DRIVER_RUN& r) {
    return ftk_test_output_has(r, "Internal Error") || ftk_test_output_has(r, "(170000)");
}

// Null removes the location.
void hue_locate(nlohmann::ordered_json& design, const std::string& atom, const char* location) {
    nlohmann::ordered_json& found = ftk_test_design_atom(design, atom);
    ASSERT_FALSE(found.is_null()) << atom;
    if (location == nullptr)
        found.erase("location");
    else
        found["location"] = location;
}

// The transmit-buffer supply voltage (parameter 7103) of every buffer under the prefix.
void hue_set_tx_voltage(nlohmann::ordered_json& design, const std::string& prefix, int voltage) {
    int set = 0;
    for (nlohmann::ordered_json& atom : design["atoms"]) {
        const std::string name = atom.value("name", "");
        if (name.rfind(prefix, 0) != 0 || atom.value("type", "").find("_hssi_pma_tx_buf") == std::string::npos)
            continue;
        atom["parameters"]["enum"]["7103"] = voltage;
        ++set;
    }
    EXPECT_GT(set, 0) << prefix;
}

// The x coordinate of each placed transmit buffer under the prefix, from the placement
// the driver prints.
std::vector<int> hue_tx_buf_columns(const FTK_TEST_DRIVER_RUN& r, const std::string& prefix) {
    std::vector<int> columns;
    const std::regex line(R"((\S+\|tx_buf)\s+HSSITXBUF:X(\d+)Y)");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), line), end; it != end; ++it)
        if ((*it)[1].str().rfind(prefix, 0) == 0) columns.push_back(std::stoi((*it)[2].str()));
    return columns;
}

constexpr int s_hue_1v0 = 6;
constexpr int s_hue_1v1 = 8;
constexpr int s_hue_1v2 = 11;

}  // namespace

// Two bonded groups whose transmit buffers need 1.2 V and 1.0 V of one supply: left to
// the placer they land in the two power regions; held to strips of one region, the
// placer refuses the second group's buffer in the module's words.
TEST(FtkFitTransceiverUserErrors, TransmitVoltagesOfOneSupplyTakeTwoRegions) {
    nlohmann::ordered_json design = ftk_test_written_design("--device TRV44H --size 4");
    ASSERT_TRUE(design.is_object());
    hue_set_tx_voltage(design, "xcvr:u_bonded|", s_hue_1v2);
    hue_set_tx_voltage(design, "copy1:u_copy1|xcvr:u_bonded|", s_hue_1v0);

    // As written, the first group's channel is in strip 0 and the second's in strip 2.
    const FTK_TEST_DRIVER_RUN located = ftk_test_fit_design(design, "--device TRV44H --size 4");
    EXPECT_EQ(located.status, 1) << located.output;
    EXPECT_TRUE(ftk_test_output_has(located,
                                    "Error (178007): Could not find location for transmitter buffer "
                                    "copy1:u_copy1|xcvr:u_bonded|ch0|tx_buf that satisifes the VCC_HSSI_TX "
                                    "requirement of 1V0"))
        << located.output;
    EXPECT_FALSE(hue_internal_error(located)) << located.output;

    for (nlohmann::ordered_json& atom : design["atoms"])
        if (atom.value("name", "").rfind("copy1:", 0) == 0) atom.erase("location");
    const FTK_TEST_DRIVER_RUN free = ftk_test_fit_design(design, "--device TRV44H --size 4");
    ASSERT_EQ(free.status, 0) << free.output;
    EXPECT_FALSE(hue_internal_error(free));
    const std::vector<int> first = hue_tx_buf_columns(free, "xcvr:u_bonded|");
    const std::vector<int> second = hue_tx_buf_columns(free, "copy1:u_copy1|xcvr:u_bonded|");
    ASSERT_EQ(first.size(), 3u) << free.output;
    ASSERT_EQ(second.size(), 3u) << free.output;
    // Region 1 is the left column, region 2 every other.
    for (int x : first) EXPECT_EQ(x, 0);
    for (int x : second) EXPECT_NE(x, 0);
}

// DRL8H's copies keep their reference clocks in strips of the left region, whose other
// duplex channels need 1.2 V: a channel at 1.1 V has nowhere to go.
TEST(FtkFitTransceiverUserErrors, DuplexChannelAtAnotherVoltageOfItsRegionIsRefused) {
    nlohmann::ordered_json design = ftk_test_written_design("--device DRL8H --size 4");
    ASSERT_TRUE(design.is_object());
    hue_set_tx_voltage(design, "copy1:u_copy1|xcvr:u_duplex|", s_hue_1v1);
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device DRL8H --size 4");
    EXPECT_EQ(r.status, 1) << r.output;
    // The edited channel and its neighbour of the region conflict: whichever the search
    // takes second is the one the message names, at its own voltage.
    EXPECT_TRUE(ftk_test_output_has(r,
                                    "Error (178007): Could not find location for transmitter buffer "
                                    "copy1:u_copy1|xcvr:u_duplex|tx_buf that satisifes the VCC_HSSI_TX requirement "
                                    "of 1V1") ||
                ftk_test_output_has(r,
                                    "Error (178007): Could not find location for transmitter buffer "
                                    "copy2:u_copy2|xcvr:u_duplex|tx_buf that satisifes the VCC_HSSI_TX requirement "
                                    "of 1V2"))
        << r.output;
    EXPECT_FALSE(hue_internal_error(r)) << r.output;
}

// Two pins the user put on one transceiver pad are refused as on a general-purpose pad,
// before the fitter pairs a complement with either.
TEST(FtkFitTransceiverUserErrors, TwoPinsOnOneTransceiverPad) {
    struct {
        const char* part;
        const char* first;  // located on the pad first, by id
        const char* second;
        const char* pad;
        const char* error;
    } const cases[] = {
        {"TRV44H", "xcvr:u_bonded|ch0|tx", "xcvr:u_bonded|ch1|tx", "PIN_GXB0_21",
         "Error (171002): Cannot place pin xcvr:u_bonded|ch1|tx on pad PIN_GXB0_21: pin xcvr:u_bonded|ch0|tx uses it"},
        {"TRV44H", "xcvr:u_bonded|ch1|tx", "xcvr:u_bonded|ch1|rx", "PIN_GXB0_19",
         "Error (171002): Cannot place pin xcvr:u_bonded|ch1|rx on pad PIN_GXB0_19: pin xcvr:u_bonded|ch1|tx uses it"},
        {"DRL8H", "xcvr:u_duplex|tx", "xcvr:u_duplex|rx", "PIN_GXB0_9",
         "Error (171002): Cannot place pin xcvr:u_duplex|rx on pad PIN_GXB0_9: pin xcvr:u_duplex|tx uses it"},
        {"MRT15H", "xcvr:u_duplex|tx", "xcvr:u_duplex|rx", "PIN_GXB0_9",
         "Error (171002): Cannot place pin xcvr:u_duplex|rx on pad PIN_GXB0_9: pin xcvr:u_duplex|tx uses it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.first + " " + c.second);
        nlohmann::ordered_json design = ftk_test_checked_part_design(c.part);
        hue_locate(design, c.first, c.pad);
        hue_locate(design, c.second, c.pad);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, std::string("--device ") + c.part);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, c.error)) << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "(184026)")) << r.output;
    }
}

// A pin and its own partner on the pair's two pads, and a positive pin alone, are legal.
TEST(FtkFitTransceiverUserErrors, PinsOfOnePairOnTheirOwnPadsStillFit) {
    {
        SCOPED_TRACE("both pins of the reference clock");
        nlohmann::ordered_json design = ftk_test_checked_part_design("TRV44H");
        nlohmann::ordered_json& atoms = design["atoms"];
        for (size_t i = 0; i < atoms.size(); ++i) {
            if (atoms[i].value("name", "") != "xcvr:u_bonded|refclk") continue;
            atoms[i]["location"] = "PIN_GXB0_27";
            nlohmann::ordered_json negative = atoms[i];
            negative["name"] = "xcvr:u_bonded|refclk(n)";
            negative["location"] = "PIN_GXB0_28";
            atoms.insert(atoms.begin() + static_cast<std::ptrdiff_t>(i) + 1, negative);
            break;
        }
        nlohmann::ordered_json& buffer = ftk_test_design_atom(design, "xcvr:u_bonded|refclk~input");
        ASSERT_FALSE(buffer.is_null());
        buffer["inputs"].push_back({{"port", 10}, {"source", "xcvr:u_bonded|refclk(n)"}, {"output", 115}});
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device TRV44H");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Error ("));
    }
    {
        SCOPED_TRACE("the positive pin of a transmit pair");
        nlohmann::ordered_json design = ftk_test_checked_part_design("TRV44H");
        hue_locate(design, "xcvr:u_bonded|ch0|tx", "PIN_GXB0_25");
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device TRV44H");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Error ("));
        EXPECT_TRUE(ftk_test_output_has(r, "xcvr:u_bonded|ch0|tx(n)")) << r.output;
    }
}

// A transceiver design on a part without the blocks it uses is the user's choice of part:
// one error per missing kind of block names an atom of it, its type and the part.
TEST(FtkFitTransceiverUserErrors, TransceiverDesignOnAPartWithoutItsBlocks) {
    struct {
        const char* design_part;
        const char* part;
        const char* error;
    } const cases[] = {
        {"TRV44H", "TRV44A",
         "Error (178020): Cannot place xcvr:u_bonded|ch0|tx_buf of type torvik_hssi_pma_tx_buf: the part TRV44A has "
         "no HSSI_PMA_TX_BUF block"},
        {"TRV44H", "TRV44M",
         "Error (178020): Cannot place xcvr:u_bonded|lc_pll of type torvik_hssi_lc_pll: the part TRV44M has no "
         "LC_PLL block"},
        {"DRL8H", "DRL8A",
         "Error (178020): Cannot place xcvr:u_duplex|cmu of type dralen_hssi_channel_pll: the part DRL8A has no "
         "CDR_PLL block"},
        {"TRV44H", "TRV44HC-ES",
         "Error (178020): Cannot place xcvr:u_bonded|ch1|snmm of type torvik_hssi_snmm_interface: the part "
         "TRV44HC-ES has no HSSI_SNMM_INTERFACE block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.design_part) + " on " + c.part);
        const FTK_TEST_DRIVER_RUN r =
            ftk_test_fit_design(ftk_test_checked_part_design(c.design_part), std::string("--device ") + c.part);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, c.error)) << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;
    }
}

// Three groups bonded from serializing masters share one reference clock on MRT15H: their
// clock multipliers crowd into the clock's channels, and the six channels those reach have
// only two bonding lines. A master whose own bonding clock finds its line taken is named
// once, in the transceiver module's words, not as clock-network congestion from the block
// to itself with each end's placement line twice.
TEST(FtkFitTransceiverUserErrors, MastersBeyondTheBondingLinesAreNamedOnce) {
    nlohmann::ordered_json design = ftk_test_checked_part_design("MRT15H");
    const std::string group = "xcvr:u_six_pack|";
    const auto copied = [&group](const std::string& name) {
        return name.rfind(group, 0) == 0 && name.find("refclk") == std::string::npos;
    };
    nlohmann::ordered_json copies = nlohmann::ordered_json::array();
    for (int copy = 1; copy <= 2; ++copy) {
        const std::string prefix = "xcvr:u_six_pack" + std::to_string(copy) + "|";
        for (const nlohmann::ordered_json& atom : design["atoms"]) {
            if (!copied(atom.value("name", ""))) continue;
            nlohmann::ordered_json made = atom;
            made["name"] = prefix + atom["name"].get<std::string>().substr(group.size());
            if (made.contains("inputs"))
                for (nlohmann::ordered_json& input : made["inputs"]) {
                    const std::string source = input.value("source", "");
                    if (copied(source)) input["source"] = prefix + source.substr(group.size());
                }
            copies.push_back(made);
        }
    }
    ASSERT_GT(copies.size(), 40u);
    for (nlohmann::ordered_json& atom : copies) design["atoms"].push_back(atom);

    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device MRT15H");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_FALSE(hue_internal_error(r)) << r.output;
    const std::regex named(R"(Error \(178004\): Could not find location for transmitter clock generation block )"
                           R"(xcvr:u_six_pack\d?\|ch0\|cgb that enable routing of bonding clock lines\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(r.output.begin(), r.output.end(), named), std::sregex_iterator()), 1)
        << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "(177003)")) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "(184041)")) << r.output;
}

// A pin on a pair's negative pad is refused by its own name and pad, and the pair's
// positive pad named, before the fitter makes a negative pin for it or for the pin on
// that positive pad.
TEST(FtkFitTransceiverUserErrors, APinOnTheNegativePadOfAPair) {
    struct {
        const char* pin;
        const char* pad;
        const char* positive;
    } const cases[] = {
        // The negative pads of ch1|tx's and ch1|rx's pairs.
        {"xcvr:u_bonded|ch0|tx", "PIN_GXB0_22", "PIN_GXB0_21"},
        {"xcvr:u_bonded|ch0|tx", "PIN_GXB0_20", "PIN_GXB0_19"},
        {"xcvr:u_bonded|ch1|rx", "PIN_GXB0_22", "PIN_GXB0_21"},
        // The negative pads of free pairs.
        {"xcvr:u_bonded|ch0|tx", "PIN_GXB0_26", "PIN_GXB0_25"},
        {"xcvr:u_bonded|ch1|rx", "PIN_GXB0_20", "PIN_GXB0_19"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pin) + " on " + c.pad);
        nlohmann::ordered_json design = ftk_test_checked_part_design("TRV44H");
        hue_locate(design, c.pin, c.pad);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device TRV44H --mem-report");
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, std::string("Error (171011): Cannot place pin ") + c.pin + " on pad " +
                                               c.pad + ": the pad is the negative pad of another pair, the pair of "
                                               "pad " + c.positive + "\n"))
            << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "(n) on pad")) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "(172000)")) << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "segment FTK: 0 live objects, 0 bytes")) << r.output;
    }
}

// A receiver's CDR PLL clocking a transmitter's clock generation block, beside the
// block's own PLL or alone, is refused by the reader, naming the block and its sources.
TEST(FtkFitTransceiverUserErrors, AReceiversCdrClocksAClockGenerationBlock) {
    const std::string x = "xcvr:u_bonded|";
    const std::string cdr = "input 4769 is driven by '" + x + "ch1|cdr' (atoms[42]), a torvik_hssi_channel_pll that "
                            "recovers the data of '" + x + "ch1|rx_buf' (atoms[40]), a torvik_hssi_pma_rx_buf";
    const std::string refusal =
        ": a receiver's clock data recovery PLL cannot also clock a transmitter clock generation block";
    // A channel's block clocked by the CDR alone selects that clock (5, input 4769).
    struct {
        const char* cgb;
        int selection;  // -1: as written
        std::string message;
    } const cases[] = {
        {"master_cgb", -1,
         "atom '" + x + "master_cgb' (atoms[13]): field 'inputs': " + cdr + ", besides input 5978 driven by '" + x +
             "lc_pll' (atoms[12]), a torvik_hssi_lc_pll" + refusal},
        {"ch0|cgb", 5, "atom '" + x + "ch0|cgb' (atoms[14]): field 'inputs': " + cdr + refusal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cgb);
        nlohmann::ordered_json design = ftk_test_checked_part_design("TRV44H");
        ftk_test_design_atom(design, x + "ch1|cdr")["outputs"].push_back({{"port", 5106}});
        ftk_test_design_atom(design, x + c.cgb)["inputs"].push_back(
            {{"port", 4769}, {"source", x + "ch1|cdr"}, {"output", 5106}});
        if (c.selection >= 0) ftk_test_design_atom(design, x + c.cgb)["parameters"]["enum"]["3593"] = c.selection;
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device TRV44H");
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, c.message)) << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;
    }
}

// A CDR PLL's reference clock from core logic is the user's design choice, which the
// transceiver module explains on every family; the reader leaves it to the module.
TEST(FtkFitTransceiverUserErrors, ReferenceClockFromTheCoreIsTheModulesError) {
    struct {
        const char* part;
        const char* mux;
        int port;
        const char* pll;
    } const cases[] = {
        {"TRV44H", "xcvr:u_bonded|ch1|cdr_mux", 4698, "xcvr:u_bonded|ch1|cdr"},
        {"DRL8H", "xcvr:u_duplex|cdr_mux", 4699, "xcvr:u_duplex|cdr"},
        {"MRT15H", "xcvr:u_pcie|ch1|cdr_mux", 4698, "xcvr:u_pcie|ch1|cdr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.mux);
        nlohmann::ordered_json design = ftk_test_checked_part_design(c.part);
        nlohmann::ordered_json& mux = ftk_test_design_atom(design, c.mux);
        ASSERT_FALSE(mux.is_null());
        bool rewired = false;
        for (nlohmann::ordered_json& input : mux["inputs"]) {
            if (input["port"] != c.port) continue;
            input["source"] = "core:u_core|sync[1]";
            input["output"] = 9;
            rewired = true;
        }
        ASSERT_TRUE(rewired);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, std::string("--device ") + c.part);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, std::string("Error (178008): Illegal connection from source "
                                                       "core:u_core|sync[1] to the reference clock input of channel "
                                                       "PLL ") +
                                               c.pll +
                                               " - source is not a HSSI reference clock pin or a ff-PLL counter "
                                               "clock output"))
            << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "ftk-fit: ")) << r.output;
    }
}

// A reference-clock divider fed by the core's clock pin: the pin also clocks core logic,
// so the clock module gives it a global clock buffer, and the divider loses its pin. The
// module names both; turning the pin's global promotion off leaves the pin in the
// divider's cluster, where placement refuses it as no reference-clock pin.
TEST(FtkFitTransceiverUserErrors, DividerFedByAPinThatClocksTheCore) {
    struct {
        const char* part;
        const char* divider;
    } const cases[] = {
        {"TRV44H", "xcvr:u_bonded|refclk_div"},
        {"TRV44H-ES", "xcvr:u_bonded|refclk_div"},
        {"TRV44HC-ES", "xcvr:u_bonded|refclk_div"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.divider);
        nlohmann::ordered_json design = ftk_test_checked_part_design(c.part);
        nlohmann::ordered_json& divider = ftk_test_design_atom(design, c.divider);
        ASSERT_FALSE(divider.is_null());
        bool rewired = false;
        for (nlohmann::ordered_json& input : divider["inputs"]) {
            if (input["port"] != 3255) continue;
            input["source"] = "clk~input";
            input["output"] = 113;
            rewired = true;
        }
        ASSERT_TRUE(rewired);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, std::string("--device ") + c.part);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_TRUE(ftk_test_output_has(
            r, std::string("Error (178021): Transceiver reference clock divider ") + c.divider +
                   " must take its clock directly from the input buffer of a reference clock pin, but clk~input "
                   "reaches it through a global clock buffer because it also clocks core logic. Feed the divider "
                   "from a transceiver reference clock pin that clocks no core logic, or turn off automatic global "
                   "clock promotion for clk~input"))
            << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;

        ftk_test_design_atom(design, "clk~input")["assignments"] = {{{"variable", 767}, {"value", "OFF"}}};
        const FTK_TEST_DRIVER_RUN off = ftk_test_fit_design(design, std::string("--device ") + c.part);
        EXPECT_EQ(off.status, 1) << off.output;
        EXPECT_FALSE(ftk_test_output_has(off, "(178021)")) << off.output;
        EXPECT_TRUE(ftk_test_output_has(off, "Error (172000): Cannot place pin clk")) << off.output;
        EXPECT_FALSE(hue_internal_error(off)) << off.output;
    }
}

// The early-silicon part's bonded design with its divider renamed as a user may: left
// free, the reference clock lands where a working IQCLK line reaches its receiver; held
// by its pin to the triplet whose own line is disabled, the placer refuses it in the
// module's words, naming the reference clock, before anything is routed there.
TEST(FtkFitTransceiverUserErrors, EarlySiliconReferenceClockKeepsOffDisabledIqclkLines) {
    const std::string old_divider = "xcvr:u_bonded|refclk_div";
    struct {
        const char* divider;
        const char* pin;
    } const cases[] = {
        {"axcvr:u_bonded|refclk_div", nullptr},       {"axcvr:u_bonded|refclk_div", "PIN_GXB0_13"},
        {"axcvr:u_bonded|refclk_div", "PIN_GXB0_27"}, {"axcvr:u_bonded|refclk_div", "PIN_GXB0_41"},
        {"xcvr:u_bonded|refclk_div", "PIN_GXB0_41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.divider) + " on " + (c.pin != nullptr ? c.pin : "no pin"));
        nlohmann::ordered_json design = ftk_test_checked_part_design("TRV44HC-ES");
        int renamed = 0;
        for (nlohmann::ordered_json& atom : design["atoms"]) {
            if (atom.value("name", "") == old_divider) {
                atom["name"] = c.divider;
                ++renamed;
            }
            if (!atom.contains("inputs")) continue;
            for (nlohmann::ordered_json& input : atom["inputs"])
                if (input.value("source", "") == old_divider) input["source"] = c.divider;
        }
        ASSERT_EQ(renamed, 1);
        if (c.pin != nullptr) hue_locate(design, "xcvr:u_bonded|refclk", c.pin);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, "--device TRV44HC-ES");
        EXPECT_FALSE(ftk_test_output_has(r, "(178017)")) << r.output;
        EXPECT_FALSE(hue_internal_error(r)) << r.output;
        if (c.pin != nullptr && std::string(c.pin) == "PIN_GXB0_41") {
            EXPECT_EQ(r.status, 1) << r.output;
            const std::regex error(std::string(R"(Error \(178002\): Could not find reference clock network from )"
                                               R"(HSSI_REFCLK_CLUSTER \S+~)") +
                                   std::regex_replace(c.divider, std::regex(R"([|])"), R"(\|)") +
                                   R"( to Channel PLL \(CDR\) xcvr:u_bonded\|ch1\|cdr\n\s+node: xcvr:u_bonded\|refclk\n)");
            EXPECT_TRUE(std::regex_search(r.output, error)) << r.output;
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.output;
        // Rows 7 to 12 are the disabled triplets'.
        const std::regex placed(std::regex_replace(c.divider, std::regex(R"([|])"), R"(\|)") +
                                R"(\s+HSSI_REFCLK_DIVIDER:X0Y(\d+)S)");
        std::smatch row;
        ASSERT_TRUE(std::regex_search(r.output, row, placed)) << r.output;
        EXPECT_LT(std::stoi(row[1].str()), 7) << r.output;
    }
}
