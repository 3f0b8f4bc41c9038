// Whole fits of the transceiver parts: after placement every transmit clock generation
// block's x1 clock selection still names the input its PLL clock arrives on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

// The clock inputs each x1 selection names: one, or two for a selection of two sources.
const std::map<int, std::vector<int>>& cgbs_selected_inputs() {
    static const std::map<int, std::vector<int>> s_inputs = {
        {2, {4771}},         {3, {4768}},         {4, {4767}},         {5, {4769}},
        {11, {5979}},        {12, {5978}},        {21, {4768, 5979}},  {25, {4767, 5979}},
        {40, {4769, 5979}},  {41, {4769, 5978}},  {42, {4769, 4767}},
    };
    return s_inputs;
}

constexpr int cgbs_clock_inputs[] = {4767, 4768, 4769, 5978, 5979};
constexpr const char* cgbs_x1_selection = "3593";

bool cgbs_is_cgb(const nlohmann::ordered_json& atom) {
    return atom.value("type", "").find("hssi_pma_tx_cgb") != std::string::npos;
}

// "atom:output" at the atom's input; empty when it is open or missing.
std::string cgbs_source(const nlohmann::ordered_json& atom, int port) {
    if (!atom.contains("inputs")) return "";
    for (const nlohmann::ordered_json& input : atom["inputs"])
        if (input.value("port", -1) == port && input.value("index", 0) == 0 && input.contains("source"))
            return input["source"].get<std::string>() + ":" + std::to_string(input.value("output", -1));
    return "";
}

int cgbs_selection(const nlohmann::ordered_json& atom) {
    if (!atom.contains("parameters") || !atom["parameters"].contains("enum")) return -1;
    return atom["parameters"]["enum"].value(cgbs_x1_selection, -1);
}

// The driven clocks the atom's selection names.
std::set<std::string> cgbs_selected_sources(const nlohmann::ordered_json& atom) {
    std::set<std::string> sources;
    const auto found = cgbs_selected_inputs().find(cgbs_selection(atom));
    if (found == cgbs_selected_inputs().end()) return sources;
    for (int port : found->second)
        if (std::string source = cgbs_source(atom, port); !source.empty()) sources.insert(source);
    return sources;
}

std::set<std::string> cgbs_driven_sources(const nlohmann::ordered_json& atom) {
    std::set<std::string> sources;
    for (int port : cgbs_clock_inputs)
        if (std::string source = cgbs_source(atom, port); !source.empty()) sources.insert(source);
    return sources;
}

const nlohmann::ordered_json* cgbs_find(const nlohmann::ordered_json& design, const std::string& name) {
    for (const nlohmann::ordered_json& atom : design["atoms"])
        if (atom.value("name", "") == name) return &atom;
    return nullptr;
}

struct CGBS_FIT {
    FTK_TEST_DRIVER_RUN run;
    nlohmann::ordered_json fitted;
};

CGBS_FIT cgbs_fit(const std::string& arguments) {
    const std::filesystem::path file =
        std::filesystem::path(::testing::TempDir()) / ("ftk_cgb_selection_" + std::to_string(getpid()) + ".json");
    CGBS_FIT fit;
    fit.run = ftk_test_run_driver(arguments + " --write-fitted-design " + file.string());
    std::ifstream in(file);
    if (in) fit.fitted = nlohmann::ordered_json::parse(in, nullptr, false);
    std::filesystem::remove(file);
    return fit;
}

}  // namespace

// Where a CDR PLL's clock reaches two inputs of one block (its own channel's and its
// group's line), the route does not say which one the netlist should use; the selection
// must still name the input the selected PLL ends on. A block that keeps its name selects
// what it selected before placement; one the fit made a master (or made anew) selects the
// one PLL now driving it.
TEST(FtkHssiCgbSelectionFits, EveryTransmitClockBlockSelectsTheInputItsPllNowSitsOn) {
    struct SELECTION_CASE {
        const char* part;
        const char* options;
    };
    const SELECTION_CASE cases[] = {
        {"TRV44H", ""},
        {"DRL8H", ""},
        {"MRT15H", ""},
        {"TRV44H", "--size 4"},
        {"DRL8H", "--size 4"},
        {"MRT15H", "--size 4"},
        {"MRT15H", "--set ftk_module_hssi_duplicate_bonded_tx_plls=on --set "
                   "ftk_module_hssi_bonding_max_channels_for_cdr_pll=2"},
    };
    for (const SELECTION_CASE& sc : cases) {
        const std::string selector = std::string("--device ") + sc.part + (*sc.options != 0 ? " " : "") + sc.options;
        SCOPED_TRACE(selector);
        const nlohmann::ordered_json before = ftk_test_written_design(selector);
        ASSERT_TRUE(before.is_object());
        const CGBS_FIT fit = cgbs_fit(selector);
        ASSERT_EQ(fit.run.status, 0) << fit.run.output;
        ASSERT_TRUE(fit.fitted.is_object());
        int driven = 0;
        for (const nlohmann::ordered_json& cgb : fit.fitted["atoms"]) {
            if (!cgbs_is_cgb(cgb)) continue;
            const std::string name = cgb.value("name", "");
            const std::set<std::string> driven_now = cgbs_driven_sources(cgb);
            if (driven_now.empty()) continue;
            ++driven;
            const nlohmann::ordered_json* old = cgbs_find(before, name);
            std::set<std::string> expected = old != nullptr ? cgbs_selected_sources(*old) : std::set<std::string>();
            // Sources the fit replaced (a master's PLL copy) leave only the one driver.
            bool still_there = !expected.empty();
            for (const std::string& source : expected) still_there &= driven_now.count(source) != 0;
            if (!still_there) {
                EXPECT_EQ(driven_now.size(), 1u) << name;
                expected = driven_now;
            }
            EXPECT_EQ(cgbs_selected_sources(cgb), expected) << name << " selection " << cgbs_selection(cgb);
        }
        EXPECT_GT(driven, 0);
    }
}
