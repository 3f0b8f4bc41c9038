#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/ftk_test_driver.h"

// Whole fits of transceiver blocks a user adds to a transceiver part's embedded design.
namespace {

using XCVR_JSON = nlohmann::ordered_json;

void xcvr_add(XCVR_JSON& design, const std::string& name, const std::string& primitive,
              const std::vector<std::pair<int, std::string>>& inputs, const std::vector<int>& inputs_from_ports,
              const std::vector<int>& outputs, const XCVR_JSON& parameters = nullptr) {
    XCVR_JSON atom = {{"name", name}, {"type", "torvik_" + primitive}};
    if (!outputs.empty()) {
        atom["outputs"] = XCVR_JSON::array();
        for (int port : outputs) atom["outputs"].push_back({{"port", port}});
    }
    if (!inputs.empty()) {
        atom["inputs"] = XCVR_JSON::array();
        for (size_t k = 0; k < inputs.size(); ++k)
            atom["inputs"].push_back(
                {{"port", inputs[k].first}, {"source", inputs[k].second}, {"output", inputs_from_ports[k]}});
    }
    if (!parameters.is_null()) atom["parameters"] = parameters;
    design["atoms"].push_back(atom);
}

// Two receive channels from their pads through their CDR PLLs, an LC PLL driving a clock generation block
// through its x1 input, and a CDR PLL used as a transmit PLL for another one.
XCVR_JSON xcvr_design(const std::string& part) {
    XCVR_JSON design = ftk_test_checked_part_design(part);
    const std::string x = "xcvr:u_xcvr|";
    for (const char* channel : {"ch0|", "ch1|"}) {
        const std::string c = x + channel;
        // A receive channel starts at its pad: one without is not a channel.
        xcvr_add(design, c + "rx", "io_pad", {}, {}, {115});
        xcvr_add(design, c + "rx~input", "io_ibuf", {{9, c + "rx"}}, {115}, {113});
        xcvr_add(design, c + "rx_buf", "hssi_pma_rx_buf", {{4459, c + "rx~input"}}, {113}, {5535});
        xcvr_add(design, c + "cdr_mux", "hssi_cdr_refclk_select_mux", {}, {}, {4509});
        xcvr_add(design, c + "cdr", "hssi_channel_pll", {{3150, c + "cdr_mux"}, {2891, c + "rx_buf"}}, {4509, 5535},
                 {4266});
        xcvr_add(design, c + "rx_deser", "hssi_pma_rx_deser", {{3073, c + "cdr"}}, {4266}, {4194});
        xcvr_add(design, c + "rx_pma", "hssi_rx_pcs_pma_interface", {{4802, c + "rx_deser"}}, {4194}, {5818});
        xcvr_add(design, c + "rx_pcs", "hssi_8g_rx_pcs", {{4459, c + "rx_pma"}}, {5818}, {5535},
                 {{"enum", {{"3436", 0}}}});
        xcvr_add(design, c + "rx_pld", "hssi_rx_pld_pcs_interface", {{4811, c + "rx_pcs"}}, {5535}, {});
    }
    xcvr_add(design, x + "lc_pll", "hssi_lc_pll", {}, {}, {6981}, {{"enum", {{"7315", 1}}}});
    xcvr_add(design, x + "lc_cgb", "hssi_pma_tx_cgb", {{5978, x + "lc_pll"}}, {6981}, {5800},
             {{"enum", {{"3593", 12}}}});
    xcvr_add(design, x + "tx_mux", "hssi_cdr_refclk_select_mux", {}, {}, {4509});
    xcvr_add(design, x + "tx_pll", "hssi_channel_pll", {{3150, x + "tx_mux"}}, {4509}, {5106});
    xcvr_add(design, x + "tx_cgb", "hssi_pma_tx_cgb", {{4769, x + "tx_pll"}}, {5106}, {5800},
             {{"enum", {{"3593", 5}}}});
    return design;
}

// The location the driver lists for the atom; empty when it lists none.
std::string xcvr_location(const FTK_TEST_DRIVER_RUN& run, const std::string& atom) {
    std::istringstream lines(run.output);
    std::string line;
    bool listing = false;
    while (std::getline(lines, line)) {
        if (line.rfind("periphery placement:", 0) == 0) listing = true;
        if (!listing) continue;
        std::istringstream words(line);
        std::string type, name, location;
        words >> type >> name >> location;
        if (name == atom) return location;
    }
    return "";
}

// The block kind, tile and column of a listed location ("LCPLL:X0Y1S905" gives "LCPLL",
// "X0Y1" and "0").
std::string xcvr_kind(const std::string& location) { return location.substr(0, location.find(':')); }
std::string xcvr_tile(const std::string& location) {
    const size_t colon = location.find(':');
    return colon == std::string::npos ? "" : location.substr(colon + 1, location.find('S', colon) - colon - 1);
}
std::string xcvr_column(const std::string& location) {
    const std::string tile = xcvr_tile(location);
    return tile.substr(0, tile.find('Y'));
}

}  // namespace

TEST(FtkFitTransceivers, ChannelsAndPllChannelsArePlacedThroughTheModule) {
    for (const char* part : {"TRV44H", "TRV44H-ES"}) {
        SCOPED_TRACE(part);
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(xcvr_design(part), std::string("--device ") + part);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Error (")) << run.output;

        struct PLACED {
            const char* atom;
            const char* kind;
        };
        const PLACED placed[] = {
            {"xcvr:u_xcvr|ch0|cdr_mux", "HSSICDRREFCLKMUX"}, {"xcvr:u_xcvr|ch0|cdr", "CDRPLL"},
            {"xcvr:u_xcvr|ch0|rx_deser", "HSSIRXDESER"},      {"xcvr:u_xcvr|ch0|rx_pma", "HSSIRXPCSPMA"},
            {"xcvr:u_xcvr|ch0|rx_pcs", "HSSI8GRXPCS"},        {"xcvr:u_xcvr|ch1|rx_pld", "HSSIRXPLDPCS"},
            {"xcvr:u_xcvr|lc_pll", "LCPLL"},                  {"xcvr:u_xcvr|lc_cgb", "HSSITXCGB"},
            {"xcvr:u_xcvr|tx_pll", "CDRPLL"},                 {"xcvr:u_xcvr|tx_cgb", "HSSITXCGB"},
        };
        for (const PLACED& p : placed) EXPECT_EQ(xcvr_kind(xcvr_location(run, p.atom)), p.kind) << p.atom;
        // Each PLL channel keeps its PLL and clock generation block together, in one strip
        // for the LC PLL and in one channel for the CDR PLL; a receive channel is whole.
        const std::string x = "xcvr:u_xcvr|";
        EXPECT_EQ(xcvr_column(xcvr_location(run, x + "lc_pll")), xcvr_column(xcvr_location(run, x + "lc_cgb")));
        EXPECT_EQ(xcvr_tile(xcvr_location(run, x + "tx_pll")), xcvr_tile(xcvr_location(run, x + "tx_cgb")));
        EXPECT_EQ(xcvr_tile(xcvr_location(run, x + "ch0|cdr")), xcvr_tile(xcvr_location(run, x + "ch0|rx_pcs")));
        EXPECT_NE(xcvr_tile(xcvr_location(run, x + "ch0|cdr")), xcvr_tile(xcvr_location(run, x + "ch1|cdr")));
    }
}

TEST(FtkFitTransceivers, TheDefaultPartPlacesNoTransceiverCell) {
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver("--device TRV44A");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "torvik_hssi_")) << run.output;
}

// The transceiver parts' own design: a transmit group of three channels bonded from an LC
// PLL, one of them duplex, placed through the module, deskewed and passing the post-fit
// core-clock check.
TEST(FtkFitTransceivers, EmbeddedBondedGroupIsPlacedAndDeskewed) {
    const std::string x = "xcvr:u_bonded|";
    for (const char* part : {"TRV44H", "TRV44H-ES", "TRV44HC-ES"}) {
        SCOPED_TRACE(part);
        const std::filesystem::path fitted =
            std::filesystem::temp_directory_path() / ("ftk_test_bonded_" + std::to_string(getpid()) + ".json");
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_run_driver(std::string("--device ") + part + " --write-fitted-design " + fitted.string());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Error (")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "178012")) << run.output;

        struct PLACED {
            std::string atom;
            const char* kind;
        };
        std::vector<PLACED> placed = {
            {"refclk", "IOPAD"},           {"refclk_div", "HSSI_REFCLK_DIVIDER"},
            {"lc_pll", "LCPLL"},           {"master_cgb", "HSSITXCGB"},
            {"ch1|rx", "IOPAD"},           {"ch1|rx_buf", "HSSIRXBUF"},
            {"ch1|cdr_mux", "HSSICDRREFCLKMUX"}, {"ch1|cdr", "CDRPLL"},
            {"ch1|rx_pcs", "HSSI8GRXPCS"}, {"ch1|rx_pld", "HSSIRXPLDPCS"},
        };
        for (const char* channel : {"ch0|", "ch1|", "ch2|"})
            for (const auto& [block, kind] : {std::pair{"cgb", "HSSITXCGB"}, std::pair{"tx_pld", "HSSITXPLDPCS"},
                                              std::pair{"tx_pcs", "HSSI8GTXPCS"}, std::pair{"tx_pma", "HSSITXPCSPMA"},
                                              std::pair{"ser", "HSSITXSER"}, std::pair{"tx_buf", "HSSITXBUF"},
                                              std::pair{"tx", "IOPAD"}})
                placed.push_back({std::string(channel) + block, kind});
        for (const PLACED& p : placed) EXPECT_EQ(xcvr_kind(xcvr_location(run, x + p.atom)), p.kind) << p.atom;

        // A channel is whole; the duplex channel's halves share their tile; the master
        // CGB sits with its LC PLL in one strip, apart from the channels it bonds.
        for (const char* channel : {"ch0|", "ch1|", "ch2|"})
            for (const char* block : {"tx_pld", "tx_pcs", "tx_pma", "ser", "tx_buf"})
                EXPECT_EQ(xcvr_tile(xcvr_location(run, x + channel + block)),
                          xcvr_tile(xcvr_location(run, x + channel + "cgb")))
                    << channel << block;
        EXPECT_EQ(xcvr_tile(xcvr_location(run, x + "ch1|rx_pcs")), xcvr_tile(xcvr_location(run, x + "ch1|tx_pcs")));
        EXPECT_EQ(xcvr_column(xcvr_location(run, x + "lc_pll")), xcvr_column(xcvr_location(run, x + "master_cgb")));
        for (const char* channel : {"ch0|", "ch1|", "ch2|"})
            EXPECT_NE(xcvr_tile(xcvr_location(run, x + "master_cgb")), xcvr_tile(xcvr_location(run, x + channel + "cgb")));

        // Each serializer of the group has its deskew setting, the dummy channel's in the
        // LC PLL's channel too, which the second placement made a member of the group.
        std::ifstream in(fitted);
        const XCVR_JSON design = XCVR_JSON::parse(in, nullptr, false);
        in.close();
        std::filesystem::remove(fitted);
        ASSERT_TRUE(design.is_object());
        std::vector<std::string> deskewed, dummy_sers;
        for (const XCVR_JSON& atom : design["atoms"]) {
            if (!atom.contains("parameters") || !atom["parameters"].contains("int")) continue;
            if (atom["parameters"]["int"].contains("490")) deskewed.push_back(atom["name"].get<std::string>());
            if (atom["parameters"]["int"].value("598", 0) == 1) dummy_sers.push_back(atom["name"].get<std::string>());
        }
        ASSERT_EQ(dummy_sers.size(), 1u);
        // TRV44H's duplex channel on channel 4's pads puts the group into the upper
        // triplet, the dummy channel apart in the lower one's PLL channel, out of the group.
        std::vector<std::string> group = {x + "ch0|ser", x + "ch1|ser", x + "ch2|ser"};
        if (std::string(part) != "TRV44H") group.push_back(dummy_sers[0]);
        EXPECT_EQ(deskewed, group);

        // The LC PLL's clock reaches both the master CGB's input 4767 and the 5978 the design
        // names: the route does not decide, so the input and its clock selection stay.
        std::vector<int> lc_inputs;
        int selection = -1;
        for (const XCVR_JSON& atom : design["atoms"]) {
            if (atom["name"].get<std::string>() != x + "master_cgb") continue;
            for (const XCVR_JSON& input : atom["inputs"])
                if (input["source"].get<std::string>() == x + "lc_pll") lc_inputs.push_back(input["port"].get<int>());
            selection = atom["parameters"]["enum"]["3593"].get<int>();
        }
        EXPECT_EQ(lc_inputs, std::vector<int>{5978});
        EXPECT_EQ(selection, 12);
    }
}

// Transceiver pins with a differential standard the user chose fit on the strip's pads,
// whose buffers are truly differential in their own direction.
TEST(FtkFitTransceivers, TransceiverPinsTakeTheDifferentialStandardsOfTheirPads) {
    for (const char* standard : {"LVDS", "HCSL"}) {
        SCOPED_TRACE(standard);
        XCVR_JSON design = ftk_test_checked_part_design("TRV44H");
        int assigned = 0;
        for (XCVR_JSON& atom : design["atoms"]) {
            const std::string name = atom["name"].get<std::string>();
            if (name != "xcvr:u_bonded|refclk" && name != "xcvr:u_bonded|ch1|rx" && name != "xcvr:u_bonded|ch0|tx")
                continue;
            atom["assignments"] = XCVR_JSON::array({{{"variable", 667}, {"value", standard}}});
            ++assigned;
        }
        ASSERT_EQ(assigned, 3);
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, "--device TRV44H");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "171008")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Error (")) << run.output;
        EXPECT_EQ(xcvr_kind(xcvr_location(run, "xcvr:u_bonded|ch0|tx")), "IOPAD") << run.output;
    }
}

// Checks that the fit's bonded 8G transmit PCS chain, a dummy channel's PCS included,
// follows the placement: the channels sit in unbroken rows of one column, each slave is
// coded by where it landed from the master ch1, and every bundle input is driven by its
// physical neighbour, the bottom one's down inputs and the top one's up inputs left open.
// Answers the PCS atoms from the lowest row up.
std::vector<std::string> xcvr_check_bonded_chain(const FTK_TEST_DRIVER_RUN& run, const XCVR_JSON& design) {
    const std::string master = "xcvr:u_bonded|ch1|tx_pcs";
    std::vector<std::pair<int, const XCVR_JSON*>> rows;
    std::set<std::string> columns;
    for (const XCVR_JSON& atom : design["atoms"]) {
        if (atom["type"] != "torvik_hssi_8g_tx_pcs") continue;
        const std::string location = xcvr_location(run, atom["name"].get<std::string>());
        const std::string tile = xcvr_tile(location);
        if (tile.find('Y') == std::string::npos) {
            ADD_FAILURE() << atom["name"] << " unplaced";
            return {};
        }
        columns.insert(xcvr_column(location));
        rows.push_back({std::stoi(tile.substr(tile.find('Y') + 1)), &atom});
    }
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    EXPECT_EQ(columns.size(), 1u);
    int master_row = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        if ((*rows[k].second)["name"] == master) master_row = rows[k].first;
        if (k > 0) {
            EXPECT_EQ(rows[k].first, rows[k - 1].first + 1) << "gap below row " << rows[k].first;
        }
    }
    EXPECT_GE(master_row, 0);

    const int down_inputs[] = {4522, 4493, 4530, 4548};
    const int up_outputs[] = {5598, 5560, 5603, 5626};
    const int up_inputs[] = {4523, 4494, 4531, 4549};
    const int down_outputs[] = {5597, 5559, 5602, 5625};
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back((*row.second)["name"].get<std::string>());
    for (size_t k = 0; k < rows.size(); ++k) {
        const XCVR_JSON& atom = *rows[k].second;
        SCOPED_TRACE(names[k]);
        const int coding = atom["parameters"]["enum"]["3493"].get<int>();
        EXPECT_EQ(coding, names[k] == master ? 1 : (rows[k].first > master_row ? 3 : 2));
        auto source_of = [&atom](int port) {
            if (atom.contains("inputs"))
                for (const XCVR_JSON& input : atom["inputs"])
                    if (input["port"] == port && input.contains("source"))
                        return input["source"].get<std::string>() + "." + std::to_string(input["output"].get<int>());
            return std::string("-");
        };
        for (size_t p = 0; p < 4; ++p) {
            EXPECT_EQ(source_of(down_inputs[p]), k == 0 ? "-" : names[k - 1] + "." + std::to_string(up_outputs[p]));
            EXPECT_EQ(source_of(up_inputs[p]),
                      k + 1 == rows.size() ? "-" : names[k + 1] + "." + std::to_string(down_outputs[p]));
        }
    }
    return names;
}

TEST(FtkFitTransceivers, TheBondedPcsChainFollowsThePlacement) {
    const std::filesystem::path fitted =
        std::filesystem::temp_directory_path() / ("ftk_test_chain_" + std::to_string(getpid()) + ".json");
    // The engineering sample's group straddles the LC PLL's channel (TRV44H's stands beside it).
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver("--device TRV44H-ES --write-fitted-design " + fitted.string());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(fitted);
    const XCVR_JSON design = XCVR_JSON::parse(in, nullptr, false);
    in.close();
    std::filesystem::remove(fitted);
    ASSERT_TRUE(design.is_object());
    // The group's three channels and the dummy channel in the LC PLL's channel.
    EXPECT_EQ(xcvr_check_bonded_chain(run, design).size(), 4u);
}

// The design stage builds the reconfiguration operation and the post-placement stage runs
// and destroys it; with merging off neither happens. Nothing stays allocated either way.
// On the engineering sample, whose design has no controller and whose group straddles the
// PLL channel where the placer puts it with merging on.
TEST(FtkFitTransceivers, EachFitBuildsAndDestroysTheReconfigurationOperation) {
    for (const bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        // Without merging the dummy channel's CGB could not share the master's location.
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver(
            std::string("--device TRV44H-ES --debug 3 --mem-report --set ftk_module_hssi_enable_merging=") +
            (merging ? "on" : "off --set ftk_module_hssi_allow_dummy_channel_insertion=off"));
        // Without the dummy channel a group placed across the PLL channel is not
        // contiguous: its error fails the fit, and no other.
        if (merging) {
            EXPECT_EQ(run.status, 0) << run.output;
        }
        EXPECT_EQ(ftk_test_output_has(run, "Error (178018)"), run.status != 0) << run.output;
        EXPECT_EQ(ftk_test_output_has(run, "Error ("), run.status != 0) << run.output;
        EXPECT_EQ(ftk_test_output_has(run, "FTK_HSSI_RECONFIG_OP::build() spent"), merging) << run.output;
        EXPECT_EQ(ftk_test_output_has(run, "FTK_HSSI_RECONFIG_OP: Had NO work to do!"), merging) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "segment FTK: 0 live objects, 0 bytes")) << run.output;
    }
}

// The LC PLL's channel holds the group's master CGB and no transmit channel: the first
// placement gets a dummy channel there, the second places its CGB on the master's, and the
// merge leaves the design's CGBs, the dummy serializer clocked by the master and feeding the
// PLL back, the dummy PCS spliced into the bonded chain between its neighbours, and the
// deskew on every serializer of the group, the dummy's included.
TEST(FtkFitTransceivers, TheLcPllChannelGetsADummyChannelMergedIntoItsMasterCgb) {
    const std::string x = "xcvr:u_bonded|";
    for (const char* part : {"TRV44H", "TRV44H-ES", "TRV44HC-ES"}) {
        SCOPED_TRACE(part);
        const std::filesystem::path fitted =
            std::filesystem::temp_directory_path() / ("ftk_test_dummy_" + std::to_string(getpid()) + ".json");
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_run_driver(std::string("--device ") + part + " --debug 2 --write-fitted-design " + fitted.string());
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Error (")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "178016")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "178018")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "inserted 1 channels")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "FPP duplications detected; performing second FPP placement attempt"))
            << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "check_contiguity_of_bonded_channels end")) << run.output;

        std::ifstream in(fitted);
        const XCVR_JSON design = XCVR_JSON::parse(in, nullptr, false);
        in.close();
        std::filesystem::remove(fitted);
        ASSERT_TRUE(design.is_object());
        std::vector<std::string> cgbs, deskewed, dummy_sers;
        std::string feedback, dummy_clock;
        for (const XCVR_JSON& atom : design["atoms"]) {
            const std::string name = atom["name"].get<std::string>();
            const std::string type = atom["type"].get<std::string>();
            const XCVR_JSON ints =
                atom.contains("parameters") && atom["parameters"].contains("int") ? atom["parameters"]["int"] : XCVR_JSON();
            if (type == "torvik_hssi_pma_tx_cgb") cgbs.push_back(name);
            if (type != "torvik_hssi_pma_tx_ser" && name != x + "lc_pll") continue;
            if (ints.contains("490")) deskewed.push_back(name);
            if (ints.contains("598") && ints["598"] == 1) dummy_sers.push_back(name);
            for (const XCVR_JSON& input : atom.value("inputs", XCVR_JSON::array())) {
                if (!input.contains("source")) continue;
                const std::string source = input["source"].get<std::string>() + "." + std::to_string(input["output"].get<int>());
                if (name == x + "lc_pll" && input["port"] == 3560) feedback = source;
                if (ints.contains("598") && input["port"] == 3071) dummy_clock = source;
            }
        }
        EXPECT_EQ(cgbs, (std::vector<std::string>{x + "master_cgb", x + "ch0|cgb", x + "ch1|cgb", x + "ch2|cgb"}));
        ASSERT_EQ(dummy_sers.size(), 1u);
        // TRV44H's group fills the upper triplet: its dummy channel, alone in the lower
        // one's PLL channel, takes no part in the group's deskew and chain.
        const bool straddles = std::string(part) != "TRV44H";
        std::vector<std::string> group = {x + "ch0|ser", x + "ch1|ser", x + "ch2|ser"};
        if (straddles) group.push_back(dummy_sers[0]);
        EXPECT_EQ(deskewed, group);
        EXPECT_EQ(dummy_clock, x + "master_cgb.4190");
        EXPECT_EQ(feedback, dummy_sers[0] + ".5813");
        // The dummy channel, without its CGB, sits whole in the PLL's channel, with the master CGB.
        std::set<std::string> designed;
        const XCVR_JSON embedded = ftk_test_checked_part_design(part);
        for (const XCVR_JSON& atom : embedded["atoms"])
            designed.insert(atom["name"].get<std::string>());
        std::vector<std::string> dummy_types;
        for (const XCVR_JSON& atom : design["atoms"]) {
            const std::string name = atom["name"].get<std::string>();
            const std::string type = atom["type"].get<std::string>();
            if (designed.count(name) != 0 || type.rfind("torvik_hssi_", 0) != 0) continue;
            dummy_types.push_back(type);
            EXPECT_EQ(xcvr_tile(xcvr_location(run, name)), xcvr_tile(xcvr_location(run, x + "master_cgb"))) << name;
        }
        std::sort(dummy_types.begin(), dummy_types.end());
        EXPECT_EQ(dummy_types, (std::vector<std::string>{"torvik_hssi_8g_tx_pcs", "torvik_hssi_pma_tx_ser",
                                                         "torvik_hssi_tx_pcs_pma_interface",
                                                         "torvik_hssi_tx_pld_pcs_interface"}));
        // The group straddles the PLL channel, whose dummy PCS fills the gap in the chain.
        if (!straddles) continue;
        const std::vector<std::string> chain = xcvr_check_bonded_chain(run, design);
        ASSERT_EQ(chain.size(), 4u);
        EXPECT_EQ(std::count_if(chain.begin() + 1, chain.end() - 1,
                                [&](const std::string& pcs) { return designed.count(pcs) == 0; }),
                  1);
    }
}

// A transceiver pin the user locates gets its pair's other pin on the partner pad, as an
// unlocated one does: made when the design has none, located when it has one without a
// location, refused when the design puts that one on another pad.
TEST(FtkFitTransceivers, ALocatedTransceiverPinGetsItsPartnerOnThePartnerPad) {
    struct PIN {
        const char* atom;
        const char* location;
        const char* partner_placed;
    };
    struct CASE {
        const char* name;
        const char* part;
        std::vector<PIN> pins;
        const char* existing_partner_location;  // null: no "(n)" pin in the design; "": one without a location
        const char* error;                      // null: the fit succeeds
    };
    const CASE cases[] = {
        {"receive and transmit", "TRV44H",
         {{"xcvr:u_bonded|ch1|rx", "PIN_GXB0_19", "IOPAD:X0Y5S41"}, {"xcvr:u_bonded|ch0|tx", "PIN_GXB0_25", "IOPAD:X0Y6S43"}},
         nullptr, nullptr},
        {"partner without location", "TRV44H", {{"xcvr:u_bonded|ch1|rx", "PIN_GXB0_19", "IOPAD:X0Y5S41"}}, "", nullptr},
        {"partner elsewhere", "TRV44H", {{"xcvr:u_bonded|ch1|rx", "PIN_GXB0_19", nullptr}}, "PIN_GXB0_13",
         "Error (171010): Cannot place pin xcvr:u_bonded|ch1|rx(n) on pad PIN_GXB0_20, the partner pad of pin "
         "xcvr:u_bonded|ch1|rx: it is assigned to pad PIN_GXB0_13"},
        {"dralen receive and transmit", "DRL8H",
         {{"xcvr:u_duplex|rx", "PIN_GXB0_49", "IOPAD:X0Y12S41"}, {"xcvr:u_duplex|tx", "PIN_GXB0_51", "IOPAD:X0Y12S43"}},
         nullptr, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        XCVR_JSON design = ftk_test_checked_part_design(c.part);
        for (const PIN& pin : c.pins) {
            XCVR_JSON& atom = ftk_test_design_atom(design, pin.atom);
            ASSERT_TRUE(atom.is_object()) << pin.atom;
            atom["location"] = pin.location;
        }
        if (c.existing_partner_location != nullptr) {
            const std::string pin = c.pins[0].atom;
            XCVR_JSON partner = {{"name", pin + "(n)"}, {"type", ftk_test_design_atom(design, pin)["type"]}};
            partner["outputs"] = XCVR_JSON::array({{{"port", 115}}});
            if (*c.existing_partner_location != '\0') partner["location"] = c.existing_partner_location;
            design["atoms"].push_back(partner);
            ftk_test_design_atom(design, pin + "~input")["inputs"].push_back(
                {{"port", 10}, {"source", pin + "(n)"}, {"output", 115}});
        }
        const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(design, std::string("--device ") + c.part);
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        if (c.error != nullptr) {
            EXPECT_NE(run.status, 0) << run.output;
            EXPECT_TRUE(ftk_test_output_has(run, c.error)) << run.output;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "unplaced atoms")) << run.output;
        for (const PIN& pin : c.pins) {
            EXPECT_EQ(xcvr_location(run, std::string(pin.atom) + "(n)"), pin.partner_placed) << pin.atom;
            EXPECT_FALSE(ftk_test_output_has(run, std::string(pin.atom) + "(n)~")) << "one partner only";
        }
    }
}
