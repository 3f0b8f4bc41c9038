#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/ftk_test_driver.h"

// Whole fits of the Dralen and Mirtel parts: the transceiver parts' duplex channel is
// placed through the transceiver module; the other parts hold no transceiver cell.
namespace {

// The location the driver lists for the atom, split into block kind and tile; empty when
// it lists none.
struct DRX_PLACE {
    std::string kind;
    std::string tile;
};

DRX_PLACE drx_place(const FTK_TEST_DRIVER_RUN& run, const std::string& atom) {
    std::istringstream lines(run.output);
    std::string line;
    bool listing = false;
    while (std::getline(lines, line)) {
        if (line.rfind("periphery placement:", 0) == 0) listing = true;
        if (!listing) continue;
        std::istringstream words(line);
        std::string type, name, location;
        words >> type >> name >> location;
        if (name != atom) continue;
        const size_t colon = location.find(':');
        if (colon == std::string::npos) return {location, ""};
        return {location.substr(0, colon), location.substr(colon + 1, location.find('S', colon) - colon - 1)};
    }
    return {};
}

}  // namespace

TEST(FtkFitDrTransceivers, DuplexChannelOfTheTransceiverPartsIsPlacedThroughTheModule) {
    const std::string x = "xcvr:u_duplex|";
    for (const char* part : {"DRL8H", "MRT15H"}) {
        SCOPED_TRACE(part);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver(std::string("--device ") + part);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Error (")) << run.output;
        struct DRX_EXPECTED {
            const char* atom;
            const char* kind;
        };
        const DRX_EXPECTED placed[] = {
            {"refclk_div", "HSSI_REFCLK_DIVIDER"}, {"cmu_mux", "HSSICDRREFCLKMUX"}, {"cmu", "CDRPLL"},
            {"cgb", "HSSITXCGB"},                  {"ser", "HSSITXSER"},            {"tx_buf", "HSSITXBUF"},
            {"tx_pcs", "HSSI8GTXPCS"},             {"tx_pld", "HSSITXPLDPCS"},      {"rx_buf", "HSSIRXBUF"},
            {"cdr_mux", "HSSICDRREFCLKMUX"},       {"cdr", "CDRPLL"},               {"rx_deser", "HSSIRXDESER"},
            {"rx_pcs", "HSSI8GRXPCS"},             {"rx_aux", "HSSIRXPCSAUX"},      {"rx_pipe", "HSSIRXPIPE"},
            {"rx_pld", "HSSIRXPLDPCS"},
        };
        for (const DRX_EXPECTED& p : placed) EXPECT_EQ(drx_place(run, x + p.atom).kind, p.kind) << p.atom;
        // The two halves share their channel; the CMU sits in another one.
        const std::string channel = drx_place(run, x + "rx_pcs").tile;
        for (const char* atom : {"cdr", "rx_buf", "rx_pld", "tx_pcs", "ser", "cgb"})
            EXPECT_EQ(drx_place(run, x + atom).tile, channel) << atom;
        EXPECT_NE(drx_place(run, x + "cmu").tile, channel);
        // The transceiver pads take the transceiver standard.
        for (const char* pin : {"refclk", "rx", "tx"})
            EXPECT_TRUE(ftk_test_output_has(run, "Pin " + x + pin + " must use differential I/O standard -- the Fitter "
                                                 "will automatically assign HCSL differential I/O standard to pin"))
                << pin;
    }
}

TEST(FtkFitDrTransceivers, OtherDralenAndMirtelPartsPlaceNoTransceiverCell) {
    for (const char* part : {"DRL8A", "MRT15A", "DRL8M", "MRT15M"}) {
        SCOPED_TRACE(part);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver(std::string("--device ") + part);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "_hssi_")) << run.output;
    }
}

// A transceiver pin whose standard the user chose keeps it; the others take the
// transceiver standard.
TEST(FtkFitDrTransceivers, UserAssignedStandardOfATransceiverPinStays) {
    nlohmann::ordered_json design = ftk_test_checked_part_design("DRL8H");
    bool assigned = false;
    for (auto& atom : design["atoms"]) {
        if (atom["name"] != "xcvr:u_duplex|rx") continue;
        atom["assignments"] = nlohmann::ordered_json::array({{{"variable", 667}, {"value", "HCSL"}}});
        assigned = true;
    }
    ASSERT_TRUE(assigned);
    const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device DRL8H");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string promoted = " must use differential I/O standard -- the Fitter will automatically assign HCSL";
    EXPECT_FALSE(ftk_test_output_has(run, "Pin xcvr:u_duplex|rx" + promoted)) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "Pin xcvr:u_duplex|refclk" + promoted)) << run.output;
}

// One receive channel more than MRT15H has: the capacity check names the receiver
// channels before the placer runs, and the fit fails.
TEST(FtkFitDrTransceivers, OneReceiveChannelTooManyFailsTheCapacityCheck) {
    nlohmann::ordered_json design = ftk_test_checked_part_design("MRT15H");
    const std::string prefix = "xcvr:u_duplex|";
    const std::set<std::string> rx_half = {"rx",    "rx~input", "rx_buf",  "cdr_mux", "cdr",   "rx_deser",
                                           "rx_pma", "rx_aux",  "rx_pipe", "rx_pcs",  "rx_pld"};
    const auto in_rx_half = [&](const std::string& name) {
        return name.rfind(prefix, 0) == 0 && rx_half.count(name.substr(prefix.size())) != 0;
    };
    nlohmann::ordered_json originals = nlohmann::ordered_json::array();
    for (const auto& atom : design["atoms"])
        if (in_rx_half(atom.value("name", ""))) originals.push_back(atom);
    ASSERT_EQ(originals.size(), rx_half.size());
    // Copies bring the part's twelve receive locations one short, whatever else the design has.
    int receive_channels = 0;
    for (const auto& atom : design["atoms"]) {
        const std::string name = atom.value("name", "");
        if (name.rfind("xcvr:", 0) == 0 && name.size() >= 9 && name.compare(name.size() - 9, 9, "|rx_deser") == 0)
            ++receive_channels;
    }
    const int copies = 13 - receive_channels;
    for (int k = 0; k < copies; ++k) {
        const std::string copy_prefix = "xcvr:u_rx" + std::to_string(k) + "|";
        for (nlohmann::ordered_json atom : originals) {
            atom["name"] = copy_prefix + atom["name"].get<std::string>().substr(prefix.size());
            atom.erase("location");
            nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
            for (nlohmann::ordered_json input : atom.value("inputs", nlohmann::ordered_json::array())) {
                const std::string source = input.value("source", "");
                if (source.rfind(prefix, 0) == 0) {
                    const std::string rest = source.substr(prefix.size());
                    // The transmit half stays with the original channel; its clocks are shared.
                    if (rx_half.count(rest) != 0)
                        input["source"] = copy_prefix + rest;
                    else if (rest != "refclk_div" && rest != "aux" && rest != "pld_clk")
                        continue;
                }
                inputs.push_back(input);
            }
            atom["inputs"] = inputs;
            design["atoms"].push_back(atom);
        }
    }
    const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device MRT15H");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "Error (178000): Design requires 13 Receiver channel -- too many to fit in "
                                         "the 12 locations available in the selected device"))
        << run.output;
}

// The transceiver parts' further groups are placed: DRL8H's PLL channel holds its CMU and
// master CGB in one channel apart from the slaves, the x4 hard IP's CMU sits beside its
// four lanes, the CPRI channels find their locations and the AUX copy shares its
// original's location; MRT15H's six-pack stays within the strip of its CMU, the x2 hard
// IP's CMU beside its two lanes.
TEST(FtkFitDrTransceivers, BondedGroupsHardIpAndCpriChannelsOfTheTransceiverParts) {
    struct DRX_GROUPS_CASE {
        const char* part;
        const char* bonded;
        int lanes;
    };
    for (const DRX_GROUPS_CASE& c : {DRX_GROUPS_CASE{"DRL8H", "xcvr:u_pll_channel|", 4},
                                     DRX_GROUPS_CASE{"MRT15H", "xcvr:u_six_pack|", 2}}) {
        SCOPED_TRACE(c.part);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver(std::string("--device ") + c.part);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        const std::string b = c.bonded;
        const std::string cmu_tile = drx_place(run, b + "cmu").tile;
        const std::string strip = cmu_tile.substr(0, cmu_tile.find('Y'));
        EXPECT_FALSE(strip.empty());
        for (int k = 0; k < 3; ++k) {
            const std::string tile = drx_place(run, b + "ch" + std::to_string(k) + "|tx_pcs").tile;
            EXPECT_EQ(tile.substr(0, tile.find('Y')), strip) << k;
            // A PLL channel's serializer is the feedback copy's, no slave's.
            if (c.lanes == 4) {
                EXPECT_NE(tile, cmu_tile) << k;
            }
        }
        if (c.lanes == 4) {
            EXPECT_EQ(drx_place(run, b + "master_cgb").tile, cmu_tile);
        }
        const std::string p = "xcvr:u_pcie|";
        EXPECT_EQ(drx_place(run, p + "hip").kind, "HDBXLPE2HIPTOP");
        for (int k = 0; k < c.lanes; ++k) {
            const std::string lane = p + "ch" + std::to_string(k) + "|";
            EXPECT_EQ(drx_place(run, lane + "rx_pcs").tile, drx_place(run, lane + "tx_pcs").tile) << k;
            EXPECT_NE(drx_place(run, lane + "rx_pcs").tile, drx_place(run, p + "cmu").tile) << k;
        }
        // The AUX copy shared its original's location: the merge made them one atom.
        EXPECT_FALSE(drx_place(run, "xcvr:u_duplex|aux").kind.empty());
        EXPECT_TRUE(drx_place(run, "xcvr:u_duplex|aux~DUP0").kind.empty());
        if (c.lanes != 4) continue;
        EXPECT_EQ(drx_place(run, "xcvr:u_cpri|rx_ch|rx_pcs").kind, "HSSI8GRXPCS");
        EXPECT_EQ(drx_place(run, "xcvr:u_cpri|tx_ch|tx_pcs").kind, "HSSI8GTXPCS");
    }
}

// No Mirtel location offers CPRI_CHANNEL: a channel in a CPRI mode finds none and the
// placer names the requirement; with the restriction off it places.
TEST(FtkFitDrTransceivers, MirtelCpriChannelPlacesOnlyWithoutTheRestriction) {
    nlohmann::ordered_json design = ftk_test_checked_part_design("MRT15H");
    nlohmann::ordered_json& rx_pcs = ftk_test_design_atom(design, "xcvr:u_duplex|rx_pcs");
    ASSERT_TRUE(rx_pcs.is_object());
    rx_pcs["parameters"]["enum"]["3388"] = 2;
    const FTK_TEST_DRIVER_RUN restricted = ftk_test_fit_design(design, "--device MRT15H");
    EXPECT_NE(restricted.status, 0) << restricted.output;
    EXPECT_TRUE(ftk_test_output_has(restricted, "Cannot place Receiver channel for I/O xcvr:u_duplex|rx: requirement "
                                                 "CPRI_CHANNEL"))
        << restricted.output;
    const FTK_TEST_DRIVER_RUN free =
        ftk_test_fit_design(design, "--device MRT15H --set ftk_module_hssi_dr_cpri_restrictions=off");
    EXPECT_EQ(free.status, 0) << free.output;
    EXPECT_FALSE(ftk_test_output_has(free, "unplaced atoms")) << free.output;
}

namespace {

// The source "atom:output" of the atom's input port in the fitted design; empty when the
// input is open or missing.
std::string drx_source(nlohmann::ordered_json& design, const std::string& atom, int port) {
    const nlohmann::ordered_json& node = ftk_test_design_atom(design, atom);
    if (!node.is_object() || !node.contains("inputs")) return "";
    for (const nlohmann::ordered_json& input : node["inputs"])
        if (input.value("port", -1) == port && input.contains("source"))
            return input["source"].get<std::string>() + ":" + std::to_string(input.value("output", -1));
    return "";
}

}  // namespace

// MRT15H's six-pack split at two channels a CDR PLL: the first two CGBs are bonded from
// the second, the third masters itself from its own copy of the CMU, the core register
// reads the AND of both locks, and every transceiver cell is placed.
TEST(FtkFitDrTransceivers, MirtelSixPackSplitsIntoSubGroupsWithTheirOwnPlls) {
    const std::filesystem::path fitted =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_dr_split_" + std::to_string(getpid()) + ".json");
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver(
        "--device MRT15H --set ftk_module_hssi_duplicate_bonded_tx_plls=on --set "
        "ftk_module_hssi_bonding_max_channels_for_cdr_pll=2 --write-fitted-design " +
        fitted.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
    std::ifstream in(fitted);
    nlohmann::ordered_json design = nlohmann::ordered_json::parse(in, nullptr, false);
    std::filesystem::remove(fitted);
    ASSERT_TRUE(design.is_object());

    const std::string p = "xcvr:u_six_pack|";
    const std::string and_cell = p + "cmu~LOCKED~_and";
    struct DRX_WIRE {
        std::string atom;
        int port;
        std::string source;
    };
    const DRX_WIRE wires[] = {
        {p + "ch0|cgb", 4774, p + "ch1|cgb:5800"}, {p + "ch1|cgb", 4774, p + "ch1|cgb:5800"},
        {p + "ch2|cgb", 4774, p + "ch2|cgb:5800"},
        {p + "cmu~DUP0", 3150, p + "cmu_mux~DUP1:4509"}, {and_cell, 11, p + "cmu:5107"},
        {and_cell, 12, p + "cmu~DUP0:5107"},       {p + "cmu_locked", 18, and_cell + ":8"},
    };
    for (const DRX_WIRE& w : wires) EXPECT_EQ(drx_source(design, w.atom, w.port), w.source) << w.atom << " " << w.port;
    // A master's PLL clock sits on the input its route reached (the rotation after placement).
    const auto pll_clock = [&](const std::string& cgb) {
        std::string source;
        for (int port : {4769, 4767, 4768}) source += drx_source(design, cgb, port);
        return source;
    };
    EXPECT_EQ(pll_clock(p + "ch0|cgb"), "");
    EXPECT_EQ(pll_clock(p + "ch1|cgb"), p + "cmu:5106");
    EXPECT_EQ(pll_clock(p + "ch2|cgb"), p + "cmu~DUP0:5106");
    // No x1 clock any more: selection 10, the creation value, which the writer leaves out.
    const auto& former_master = ftk_test_design_atom(design, p + "ch0|cgb")["parameters"];
    EXPECT_FALSE(former_master.contains("enum") && former_master["enum"].contains("3593")) << former_master.dump();
    EXPECT_EQ(ftk_test_design_atom(design, and_cell)["parameters"]["lutmask"]["0"].value("mask", ""), "0x8");

    // Both sub-groups and the PLL copy stay within the strip of the CMU.
    const std::string cmu_tile = drx_place(run, p + "cmu").tile;
    const std::string strip = cmu_tile.substr(0, cmu_tile.find('Y'));
    for (const char* atom : {"cmu~DUP0", "ch0|cgb", "ch1|cgb", "ch2|cgb", "ch0|tx", "ch1|tx", "ch2|tx"}) {
        const std::string tile = drx_place(run, p + atom).tile;
        EXPECT_EQ(tile.substr(0, tile.find('Y')), strip) << atom;
    }
    EXPECT_EQ(drx_place(run, p + "cmu~DUP0").kind, "CDRPLL");
    EXPECT_NE(drx_place(run, p + "cmu~DUP0").tile, cmu_tile);
}
