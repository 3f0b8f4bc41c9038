// The scaled parts of the benchmarks and the designs made for them: each further run of
// a bank's pads gets the embedded design's I/O paths of the bank's first run, each copy
// its transceiver instances, and the copies share what the part holds once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

using SCALED_TEST_JSON = nlohmann::ordered_json;

// Placed periphery atoms of the copy, from the driver's placement list: its bank pins,
// or its transceiver instances' atoms.
int scaled_placed_of_copy(const std::string& output, int copy, bool transceiver = false) {
    const std::string mark = transceiver ? "copy" + std::to_string(copy) + ":u_copy" + std::to_string(copy) + "|xcvr:"
                                         : "_c" + std::to_string(copy);
    std::istringstream lines(output);
    int placed = 0;
    for (std::string line; std::getline(lines, line);)
        if ((transceiver || line.find("_io_pad ") != std::string::npos) && line.find(mark) != std::string::npos) ++placed;
    return placed;
}

size_t scaled_pll_count_of(const SCALED_TEST_JSON& design) {
    size_t count = 0;
    for (const SCALED_TEST_JSON& atom : design["atoms"])
        if (atom["type"].get<std::string>().find("_fractional_pll") != std::string::npos) ++count;
    return count;
}

std::string scaled_source_of(const SCALED_TEST_JSON& atom, int port) {
    for (const SCALED_TEST_JSON& input : atom["inputs"])
        if (input["port"] == port) return input.value("source", "");
    return "";
}

// The row of a placement line's location ("DLL:X0Y180S0"), or -1.
int scaled_placed_row(const std::string& output, const std::string& atom) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(" " + atom + " ");
        if (at == std::string::npos) continue;
        // The location's kind may hold a 'Y' ("HPHY:X0Y59S3"), its coordinates follow ":X".
        const size_t x = line.find(":X", at + atom.size() + 2);
        const size_t y = x == std::string::npos ? x : line.find('Y', x);
        return y == std::string::npos ? -1 : std::atoi(line.c_str() + y + 1);
    }
    return -1;
}

TEST(FtkFitScaled, EachFamilysFourTimesPartFitsItsDesignWhole) {
    for (const char* part : {"TRV44H", "DRL8H", "MRT15H"}) {
        SCOPED_TRACE(part);
        const std::string arguments = std::string("--device ") + part + " --size 4 --mem-report";
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(arguments);
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms:")) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "segment FTK: 0 live objects, 0 bytes")) << r.output;
        for (int copy = 1; copy < 4; ++copy) {
            EXPECT_GE(scaled_placed_of_copy(r.output, copy), 2) << copy;
            EXPECT_GE(scaled_placed_of_copy(r.output, copy, true), 20) << copy;
        }
        // Each copy's hard IP on the block of its own left strip (at the strip's first
        // row), DRL8H's CPRI channels and PLL-channel group in its own right strip; strips
        // of `rows` rows stack one a copy in each column.
        const struct {
            const char* part;
            const char* atom;
            int rows;
            bool first_row;
        } per_copy[] = {{"DRL8H", "xcvr:u_pcie|hip", 12, true},
                        {"MRT15H", "xcvr:u_pcie|hip", 6, true},
                        {"DRL8H", "xcvr:u_cpri|rx_ch|rx_buf", 6, false},
                        {"DRL8H", "xcvr:u_pll_channel|master_cgb", 6, false}};
        for (const auto& c : per_copy) {
            if (std::string(c.part) != part) continue;
            for (int copy = 0; copy < 4; ++copy) {
                const std::string prefix =
                    copy == 0 ? std::string() : "copy" + std::to_string(copy) + ":u_copy" + std::to_string(copy) + "|";
                const int row = scaled_placed_row(r.output, prefix + c.atom);
                ASSERT_GE(row, 1) << c.atom << " " << copy;
                if (c.first_row) {
                    EXPECT_EQ(row, 1 + copy * c.rows) << c.atom << " " << copy;
                } else {
                    EXPECT_EQ((row - 1) / c.rows, copy) << c.atom << " " << copy;
                }
            }
        }
        // Deterministic: a second fit prints the same, but for the elapsed times.
        if (std::string(part) == "TRV44H") {
            EXPECT_EQ(ftk_test_driver_untimed(ftk_test_run_driver(arguments).output),
                      ftk_test_driver_untimed(r.output));
        }
    }
}

TEST(FtkFitScaled, CopiesRepeatThePathsOfTheBanksAndShareTheSingleBlocks) {
    SCALED_TEST_JSON design = ftk_test_written_design("--device TRV44A --size 4");
    ASSERT_FALSE(design.is_null());
    EXPECT_EQ(design["name"], "torvik_default_x4");
    // A copy's pins keep their place in the copy's run of twelve pads, pairs included.
    const struct {
        const char* atom;
        const char* location;
        const char* original;
    } pins[] = {{"din_c1", "PIN_A15", "din"},
                {"din_c3", "PIN_A39", "din"},
                {"diff_in_c2", "PIN_C27", "diff_in"},
                {"diff_in_c2(n)", "PIN_C28", "diff_in(n)"}};
    for (const auto& pin : pins) {
        SCOPED_TRACE(pin.atom);
        const SCALED_TEST_JSON& atom = ftk_test_design_atom(design, pin.atom);
        ASSERT_FALSE(atom.is_null());
        EXPECT_EQ(atom["location"], pin.location);
        // The standard too.
        EXPECT_EQ(atom["assignments"], ftk_test_design_atom(design, pin.original)["assignments"]);
    }
    // The promoted clock pin and the pin that clocks the core only, the core's PLL, the RZQ
    // pin with its calibration and the pin it terminates are the part's once.
    for (const char* single : {"clk2_c1", "lvds_in_c1", "rzq_c1", "term_out_c1", "copy1:u_copy1|clocks:u_clocks|pll",
                               "copy1:u_copy1|oct:u_oct|cal"})
        EXPECT_TRUE(ftk_test_design_atom(design, single).is_null()) << single;
    const SCALED_TEST_JSON& counter = ftk_test_design_atom(design, "copy3:u_copy3|core:u_core|cnt[0]");
    ASSERT_FALSE(counter.is_null());
    EXPECT_EQ(scaled_source_of(counter, 18), "copy3:u_copy3|core:u_core|cnt~0");
    EXPECT_EQ(scaled_source_of(counter, 6), "clocks:u_clocks|gclk");
    // A pin's DDIO register is its tile's, so it repeats with the pin.
    const SCALED_TEST_JSON& capture = ftk_test_design_atom(design, "copy1:u_copy1|core:u_core|ddr_capture");
    ASSERT_FALSE(capture.is_null());
    EXPECT_EQ(ftk_test_design_atom(design, "ddr_in_c1")["location"], "PIN_A17");
    EXPECT_EQ(capture["inputs"][0]["source"], "ddr_in_c1~input");
}

TEST(FtkFitScaled, CopiesRepeatTheTransceiverInstancesOnTheirOwnStrips) {
    SCALED_TEST_JSON torvik = ftk_test_written_design("--device TRV44H --size 4");
    ASSERT_FALSE(torvik.is_null());
    // Torvik's bonded group: a copy's located blocks and pins move to the copy's strip in
    // the column (the third strip up, bank GXB4), and its reference-clock pin, which the
    // design leaves free, goes beside its located channel.
    const struct {
        const char* atom;
        const char* location;
    } located[] = {{"xcvr:u_bonded|ch0|tx_buf", "HSSITXBUF_X0_Y6_N911"},
                   {"xcvr:u_bonded|refclk", ""},
                   {"copy2:u_copy2|xcvr:u_bonded|ch0|tx_buf", "HSSITXBUF_X0_Y18_N911"},
                   {"copy2:u_copy2|xcvr:u_bonded|ch1|rx", "PIN_GXB4_19"},
                   {"copy2:u_copy2|xcvr:u_bonded|ch1|tx", "PIN_GXB4_21"},
                   {"copy2:u_copy2|xcvr:u_bonded|refclk", "PIN_GXB4_27"}};
    for (const auto& atom : located) {
        const SCALED_TEST_JSON& found = ftk_test_design_atom(torvik, atom.atom);
        ASSERT_FALSE(found.is_null()) << atom.atom;
        EXPECT_EQ(found.value("location", ""), atom.location) << atom.atom;
    }
    // Each copy has its reconfiguration controller, whose map names the shipped file.
    EXPECT_FALSE(ftk_test_design_atom(torvik, "copy3:u_copy3|xcvr:u_bonded|ch1|snmm").is_null());
    EXPECT_EQ(ftk_test_design_atom(torvik, "copy3:u_copy3|xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|"
                                           "tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a0")
                  ["parameters"]["string"]["1"],
              "reconfig_channel_map.mif");
    // The early-silicon part does not stack its strips: its group stays the design's once.
    SCALED_TEST_JSON early = ftk_test_written_design("--device TRV44HC-ES --size 4");
    ASSERT_FALSE(early.is_null());
    EXPECT_FALSE(ftk_test_design_atom(early, "xcvr:u_bonded|ch0|tx_buf").is_null());
    EXPECT_TRUE(ftk_test_design_atom(early, "copy1:u_copy1|xcvr:u_bonded|ch0|tx_buf").is_null());
    SCALED_TEST_JSON dralen = ftk_test_written_design("--device DRL8H --size 4");
    ASSERT_FALSE(dralen.is_null());
    // Each copy has the hard IP with its lanes, as each stacked left strip has a hard IP;
    // the clock enables stay shared.
    EXPECT_FALSE(ftk_test_design_atom(dralen, "xcvr:u_pcie|hip").is_null());
    EXPECT_FALSE(ftk_test_design_atom(dralen, "copy1:u_copy1|xcvr:u_pcie|hip").is_null());
    EXPECT_FALSE(ftk_test_design_atom(dralen, "copy3:u_copy3|xcvr:u_pcie|ch3|tx_pld").is_null());
    EXPECT_TRUE(ftk_test_design_atom(dralen, "copy1:u_copy1|xcvr:u_duplex|pld_clk").is_null());
    const SCALED_TEST_JSON& tx_pld = ftk_test_design_atom(dralen, "copy1:u_copy1|xcvr:u_duplex|tx_pld");
    ASSERT_FALSE(tx_pld.is_null());
    EXPECT_EQ(scaled_source_of(tx_pld, 4856), "xcvr:u_duplex|pld_clk");
    // The CPRI channels and the PLL-channel group repeat too, their PLD clock shared.
    EXPECT_FALSE(ftk_test_design_atom(dralen, "copy3:u_copy3|xcvr:u_cpri|rx_ch|cdr").is_null());
    const SCALED_TEST_JSON& pll_channel_pld = ftk_test_design_atom(dralen, "copy3:u_copy3|xcvr:u_pll_channel|ch0|tx_pld");
    ASSERT_FALSE(pll_channel_pld.is_null());
    EXPECT_EQ(scaled_source_of(pll_channel_pld, 4856), "xcvr:u_groups|pld_clk");
    // Mirtel's copies repeat its duplex channel beside the bonded group.
    SCALED_TEST_JSON mirtel = ftk_test_written_design("--device MRT15H --size 4");
    ASSERT_FALSE(mirtel.is_null());
    EXPECT_FALSE(ftk_test_design_atom(mirtel, "copy1:u_copy1|xcvr:u_duplex|tx_pld").is_null());
    EXPECT_FALSE(ftk_test_design_atom(mirtel, "copy1:u_copy1|xcvr:u_six_pack|ch2|tx_pld").is_null());
    // The Dralen-form instances' reference clocks, free at size 1, take a divider of their
    // copy's own strip (strips stack two a copy: the left one first), the first copy's too.
    const struct {
        SCALED_TEST_JSON* design;
        const char* atom;
        const char* location;
    } refclks[] = {{&dralen, "xcvr:u_pcie|refclk", "PIN_GXB0_1"},
                   {&dralen, "copy2:u_copy2|xcvr:u_pcie|refclk", "PIN_GXB4_1"},
                   {&dralen, "copy1:u_copy1|xcvr:u_duplex|refclk", "PIN_GXB2_3"},
                   {&dralen, "xcvr:u_pll_channel|refclk", "PIN_GXB1_1"},
                   {&dralen, "copy3:u_copy3|xcvr:u_cpri|refclk", "PIN_GXB7_3"},
                   {&mirtel, "copy1:u_copy1|xcvr:u_pcie|cmu_refclk", "PIN_GXB2_3"},
                   {&mirtel, "copy3:u_copy3|xcvr:u_duplex|refclk", "PIN_GXB7_1"},
                   {&mirtel, "copy3:u_copy3|xcvr:u_six_pack|refclk", "PIN_GXB7_3"}};
    for (const auto& refclk : refclks) {
        const SCALED_TEST_JSON& found = ftk_test_design_atom(*refclk.design, refclk.atom);
        ASSERT_FALSE(found.is_null()) << refclk.atom;
        EXPECT_EQ(found.value("location", ""), refclk.location) << refclk.atom;
    }
}

// The PLL locations of a fit's placement list, in the list's order.
std::vector<std::string> scaled_pll_locations(const std::string& output) {
    std::istringstream lines(output);
    std::vector<std::string> locations;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("_fractional_pll ") == std::string::npos || line.find("FRACTIONALPLL") == std::string::npos)
            continue;
        locations.push_back(line.substr(line.find_last_of(' ') + 1));
    }
    return locations;
}

TEST(FtkFitScaled, CopiesCarryTheLvdsInterfaceWithItsPllAndClockPin) {
    const struct {
        const char* part;
        // The copy's PLL and the reference clock it takes; a core register of the copy
        // and the clock it keeps; a copy's pin and its location ("" for none).
        const char* pll;
        const char* refclk;
        const char* reg;
        const char* reg_clock;
        const char* pin;
        const char* pin_location;
        // An LVDS atom the copies leave out ("" for none).
        const char* held_once;
    } cases[] = {
        {"TRV44A", "copy2:u_copy2|lvds:u_lvds|pll", "clk_c2~input", "copy1:u_copy1|lvds:u_lvds|rx_data",
         "clocks:u_clocks|gclk", "lvds_cdr_rx_c1", "PIN_E13", ""},
        // The engineering sample's DPA receivers need a PLL on their half: the last copy's
        // CDR receiver, whose bank run lies in the upper half, takes its run of bank D.
        {"TRV44A-ES", "copy3:u_copy3|lvds:u_lvds|pll", "clk_c3~input", "copy3:u_copy3|lvds:u_lvds|cdr_rx_data",
         "copy3:u_copy3|lvds:u_lvds|cdr_clk", "lvds_cdr_rx_c3", "PIN_D45", ""},
        {"DRL8L", "copy2:u_copy2|lvds:u_lvds|pll", "refclk_c2~input", "copy1:u_copy1|core:u_core|rx_data",
         "refclk~input", "rx_cdr_c3(n)", "", "copy1:u_copy1|lvds:u_lvds|ptx~dpa"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        SCALED_TEST_JSON design = ftk_test_written_design(std::string("--device ") + c.part + " --size 4");
        ASSERT_FALSE(design.is_null());
        const SCALED_TEST_JSON& pll = ftk_test_design_atom(design, c.pll);
        ASSERT_FALSE(pll.is_null());
        EXPECT_EQ(scaled_source_of(pll, 50), c.refclk);
        const SCALED_TEST_JSON& reg = ftk_test_design_atom(design, c.reg);
        ASSERT_FALSE(reg.is_null());
        EXPECT_EQ(scaled_source_of(reg, 6), c.reg_clock);
        const SCALED_TEST_JSON& pin = ftk_test_design_atom(design, c.pin);
        ASSERT_FALSE(pin.is_null());
        EXPECT_EQ(pin.value("location", ""), c.pin_location);
        if (*c.held_once) {
            EXPECT_TRUE(ftk_test_design_atom(design, c.held_once).is_null());
        }

        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--device ") + c.part + " --size 4 --mem-report");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms:")) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "segment FTK: 0 live objects, 0 bytes")) << r.output;
        // Each copy's PLL takes a PLL of the part's own.
        std::vector<std::string> plls = scaled_pll_locations(r.output);
        const size_t placed = plls.size();
        std::sort(plls.begin(), plls.end());
        EXPECT_EQ(std::unique(plls.begin(), plls.end()), plls.end());
        EXPECT_EQ(placed, scaled_pll_count_of(design));
    }
}

TEST(FtkFitScaled, SizesOtherThanTheBenchmarksAreRefused) {
    const struct {
        const char* arguments;
        const char* text;
    } cases[] = {{"--device TRV44M --size 2", "--size"}, {"--device TRV44H --size 3", "--size"}};
    for (const auto& c : cases) {
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(c.arguments);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, c.text)) << r.output;
    }
}

// A copy's atoms as the driver wrote the scaled design.
const struct {
    const char* part;
    const char* atom;
    const char* location;
} s_scaled_mint_pins[] = {{"TRV44M", "mem_dqs_c2", "PIN_E1"},  {"TRV44M", "refclk_c2", "PIN_F1"},
                          {"TRV44M", "mem_a[1]_c3", "PIN_G10"}, {"DRL8M", "mem_dqs_c1", "PIN_E1"},
                          {"DRL8M", "refclk_c3", "PIN_N1"},     {"MRT15M", "mem_dq[7]_c2", "PIN_I10"}};

// A copy's bank and the interface's bank whose voltage it takes.
const struct {
    const char* part;
    const char* bank;
    const char* original;
} s_scaled_mint_banks[] = {{"TRV44M", "2C", "2A"}, {"TRV44M", "1D", "1A"}, {"DRL8M", "3B", "1B"}, {"MRT15M", "7A", "1A"}};

// The memory-interface parts, and whether their interface runs through the hard
// controller and PHY.
const struct {
    const char* part;
    bool hard_controller;
} s_scaled_mint_parts[] = {
    {"TRV44M", false}, {"DRL8M", false}, {"MRT15M", false}, {"DRL8MC", true}, {"MRT15MC", true}};

TEST(FtkFitScaled, EachFamilysFourTimesMemoryInterfacePartFitsAnInterfacePerSection) {
    for (const auto& [part, hard_controller] : s_scaled_mint_parts) {
        SCOPED_TRACE(part);
        const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                           ("ftk_test_mint_scaled_" + std::to_string(getpid()) + "_" + part + ".json");
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--device ") + part + " --size 4 --mem-report" +
                                                    " --write-design " + file.string());
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms:")) << r.output;
        EXPECT_TRUE(ftk_test_output_has(r, "segment FTK: 0 live objects, 0 bytes")) << r.output;
        std::istringstream lines(r.output);
        int pins = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("_io_pad ") != std::string::npos && line.find("IOPAD:") != std::string::npos &&
                line.find("_c") == std::string::npos && line.find("gpio_") == std::string::npos)
                ++pins;
        EXPECT_GE(pins, 8);
        // Each copy has all its pins, and its own PLL, DLL, DQS logic and hard controller
        // and PHY in its section of 60 rows; each section its general I/O.
        std::vector<std::string> blocks = {"pll", "dll", "dqs_config"};
        if (hard_controller) blocks.insert(blocks.end(), {"hmc", "hphy"});
        for (int copy = 0; copy < 4; ++copy) {
            SCOPED_TRACE(copy);
            if (copy > 0) {
                EXPECT_EQ(scaled_placed_of_copy(r.output, copy), pins);
            }
            const std::string prefix =
                copy == 0 ? "mem:u_mem|" : "copy" + std::to_string(copy) + ":u_copy" + std::to_string(copy) + "|mem:u_mem|";
            for (const std::string& block : blocks)
                EXPECT_EQ(scaled_placed_row(r.output, prefix + block) / 60, copy) << block;
            for (const char* pin : {"gpio_in_s", "gpio_diff_s", "gpio_out1_s"})
                EXPECT_EQ(scaled_placed_row(r.output, pin + std::to_string(copy)) / 60, copy) << pin;
        }
        std::ifstream in(file);
        SCALED_TEST_JSON design = SCALED_TEST_JSON::parse(in, nullptr, false);
        in.close();
        std::filesystem::remove(file);
        ASSERT_TRUE(design.is_object());
        for (const auto& pin : s_scaled_mint_pins) {
            if (std::string(pin.part) != part) continue;
            EXPECT_EQ(ftk_test_design_atom(design, pin.atom)["location"], pin.location) << pin.atom;
        }
        // The copies share the clock buffer; their banks take the interface's voltage.
        EXPECT_TRUE(ftk_test_design_atom(design, "copy1:u_copy1|mem:u_mem|config_clk").is_null());
        bool shared = false;
        for (const SCALED_TEST_JSON& input :
             ftk_test_design_atom(design, "copy1:u_copy1|mem:u_mem|dqs_config")["inputs"])
            shared = shared || input.value("source", "") == "mem:u_mem|config_clk";
        EXPECT_TRUE(shared);
        std::map<std::string, SCALED_TEST_JSON> sections;
        for (const SCALED_TEST_JSON& section : design["sections"])
            sections[section["name"].get<std::string>()] = section["assignments"];
        for (const auto& bank : s_scaled_mint_banks) {
            if (std::string(bank.part) != part) continue;
            ASSERT_EQ(sections.count(bank.original), 1u) << bank.original;
            EXPECT_EQ(sections[bank.bank], sections[bank.original]) << bank.bank;
        }
    }
}

TEST(FtkFitScaled, TorviksFourTimesPartsPlaceEveryCopysBondedGroupWhole) {
    // TRV44H's design locates the group's duplex channel and has the reconfiguration
    // controller; the engineering sample's locates only a transmit buffer. With free
    // reference clocks a copy's triplet is the placer's choice, and only a contiguous
    // group passes the check after placement. TRV44HC-ES keeps its strips once.
    const struct {
        const char* part;
        bool free;
        int copies;
        int controllers;
    } cases[] = {{"TRV44H", false, 4, 4},
                 {"TRV44H-ES", false, 4, 0},
                 {"TRV44H", true, 4, 0},
                 {"TRV44H-ES", true, 4, 0},
                 {"TRV44HC-ES", true, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.free ? " free" : ""));
        const std::filesystem::path project = std::filesystem::temp_directory_path() /
                                              ("ftk_test_bonded_scaled_" + std::to_string(getpid()) + "_" + c.part);
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--device ") + c.part + " --size 4 --project-dir " +
                                                    project.string() + (c.free ? " --free-transceivers" : ""));
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Error (178018)")) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms:")) << r.output;
        // A copy's three channels take adjacent rows, but for a row the group's master CGB
        // takes between them.
        for (int copy = 0; copy < c.copies; ++copy) {
            SCOPED_TRACE(copy);
            const std::string group =
                (copy == 0 ? std::string() : "copy" + std::to_string(copy) + ":u_copy" + std::to_string(copy) + "|") +
                "xcvr:u_bonded|";
            std::vector<int> rows;
            for (const char* channel : {"ch0", "ch1", "ch2"})
                rows.push_back(scaled_placed_row(r.output, group + channel + "|tx_buf"));
            std::sort(rows.begin(), rows.end());
            ASSERT_GE(rows.front(), 0);
            const int master = scaled_placed_row(r.output, group + "master_cgb");
            for (int row = rows.front(); row <= rows.back(); ++row)
                EXPECT_TRUE(std::count(rows.begin(), rows.end(), row) == 1 || row == master) << row;
        }
        if (c.controllers > 0) {
            EXPECT_TRUE(ftk_test_output_has(r, "Found " + std::to_string(c.controllers) +
                                                   " Transceiver Reconfiguration Controllers"))
                << r.output;
            // Each controller's map, written apart, as the first copy's.
            auto map_of = [&](int controller) {
                std::ifstream in(project / "db" / ("reconfig_map_" + std::to_string(controller) + ".mif"));
                return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            };
            ASSERT_FALSE(map_of(0).empty());
            for (int controller = 1; controller < c.controllers; ++controller)
                EXPECT_EQ(map_of(controller), map_of(0)) << controller;
        }
        std::error_code ignored;
        std::filesystem::remove_all(project, ignored);
    }
}

}  // namespace
