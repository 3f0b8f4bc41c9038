// A fitted transceiver netlist is a design like any other: written by one fit, with the
// memory files copied into a new project folder, it fits again on its part at its size.
// With the reference clocks pinned every atom of the first fit, the atoms it made included,
// stays on its strip; with them free every one of them is placed again. A
// divider's AUX clock comes from a block that clocks its own copy's channels, so that no
// copy's placement is tied to another's.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/ftk_test_driver.h"

namespace {

namespace fs = std::filesystem;

struct TRF_FOLDER {
    fs::path path;
    TRF_FOLDER() {
        std::string pattern = (fs::temp_directory_path() / "ftk_refit_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~TRF_FOLDER() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    TRF_FOLDER(const TRF_FOLDER&) = delete;
    TRF_FOLDER& operator=(const TRF_FOLDER&) = delete;
};

// Atom name to location, from the placement the driver lists.
std::map<std::string, std::string> trf_placement(const std::string& output) {
    std::map<std::string, std::string> placed;
    const std::regex line(R"(\n +\S+ +(\S+) +([A-Z0-9_]+:X\d+Y\d+\S*)[^\n]*)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        placed[(*it)[1].str()] = (*it)[2].str();
    return placed;
}

// The project's memory files, and its database folder, as a user copies them.
void trf_copy_memory_files(const fs::path& from, const fs::path& to) {
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.path().extension() == ".mif") fs::copy_file(entry.path(), to / entry.path().filename());
        if (entry.path().filename() == "db") fs::copy(entry.path(), to / "db", fs::copy_options::recursive);
    }
}

// "copyN:u_copyN|" of a scaled design's copy, empty for the first copy.
std::string trf_copy_of(const std::string& atom) {
    static const std::regex copy(R"(^(copy\d+:u_copy\d+\|))");
    std::smatch found;
    return std::regex_search(atom, found, copy) ? found[1].str() : std::string();
}

bool trf_ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The reference-clock dividers whose AUX clock comes from a block that clocks no
// receive or transmit buffer of the divider's own copy; the number of driven ones.
std::vector<std::string> trf_dividers_on_other_copies_aux(const nlohmann::json& design, int* driven) {
    const int aux_clock_input = 4752;
    std::map<std::string, std::set<std::string>> copies_clocked;
    for (const nlohmann::json& atom : design["atoms"]) {
        const std::string type = atom.value("type", "");
        if (!trf_ends_with(type, "_hssi_pma_rx_buf") && !trf_ends_with(type, "_hssi_pma_tx_buf")) continue;
        for (const nlohmann::json& input : atom.value("inputs", nlohmann::json::array()))
            if (input.value("port", 0) == aux_clock_input && input.contains("source"))
                copies_clocked[input["source"].get<std::string>()].insert(trf_copy_of(atom["name"]));
    }
    std::vector<std::string> found;
    *driven = 0;
    for (const nlohmann::json& atom : design["atoms"]) {
        if (!trf_ends_with(atom.value("type", ""), "_hssi_refclk_divider")) continue;
        for (const nlohmann::json& input : atom.value("inputs", nlohmann::json::array())) {
            if (input.value("port", 0) != aux_clock_input || !input.contains("source")) continue;
            ++*driven;
            const std::string name = atom["name"];
            if (copies_clocked[input["source"].get<std::string>()].count(trf_copy_of(name)) == 0)
                found.push_back(name + " <- " + input["source"].get<std::string>());
        }
    }
    return found;
}

struct TRF_CASE {
    const char* part;
    int size;
    bool free;
    // Whether the embedded design gives a divider an AUX copy.
    bool aux_copies;
};

void PrintTo(const TRF_CASE& c, std::ostream* out) {
    *out << c.part << " x" << c.size << (c.free ? " free" : " pinned");
}

std::string trf_case_name(const testing::TestParamInfo<TRF_CASE>& info) {
    std::string name = std::string(info.param.part) + "_x" + std::to_string(info.param.size) +
                       (info.param.free ? "_free" : "_pinned");
    for (char& c : name)
        if (c == '-') c = '_';
    return name;
}

// Every transceiver part at sizes 1 and 4; at 16, for the cost of its fits, only DRL8H
// with free clocks, where most dividers could land beside another copy's AUX block
// (scripts/refit-sweep.py re-fits every transceiver part at sizes 1, 4 and 16).
const TRF_CASE s_trf_cases[] = {
    {"TRV44H", 1, false, false},     {"TRV44H", 1, true, false},     {"TRV44H", 4, false, false},
    {"TRV44H", 4, true, false},      {"TRV44H-ES", 1, false, false}, {"TRV44H-ES", 1, true, false},
    {"TRV44H-ES", 4, false, false},  {"TRV44H-ES", 4, true, false},  {"TRV44HC-ES", 1, false, false},
    {"TRV44HC-ES", 1, true, false},  {"TRV44HC-ES", 4, false, false}, {"TRV44HC-ES", 4, true, false},
    {"DRL8H", 1, false, true},       {"DRL8H", 1, true, true},       {"DRL8H", 4, false, true},
    {"DRL8H", 4, true, true},        {"DRL8H", 16, true, true},      {"MRT15H", 1, false, true},
    {"MRT15H", 1, true, true},       {"MRT15H", 4, false, true},     {"MRT15H", 4, true, true},
};

class FtkFitTransceiverRefits : public testing::TestWithParam<TRF_CASE> {};

}  // namespace

TEST_P(FtkFitTransceiverRefits, AFittedDesignFitsAgain) {
    const TRF_CASE& c = GetParam();
    TRF_FOLDER first;
    TRF_FOLDER second;
    const std::string device = std::string("--device ") + c.part + " --size " + std::to_string(c.size) +
                               (c.free ? " --free-transceivers" : "");
    const fs::path fitted = first.path / "fitted.json";
    const FTK_TEST_DRIVER_RUN fit = ftk_test_run_driver(device + " --project-dir " + first.path.string() +
                                                        " --write-fitted-design " + fitted.string());
    ASSERT_EQ(fit.status, 0) << fit.output;

    std::ifstream in(fitted);
    const nlohmann::json design = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(design.is_object());
    int driven = 0;
    EXPECT_EQ(trf_dividers_on_other_copies_aux(design, &driven), std::vector<std::string>{});
    EXPECT_EQ(driven > 0, c.aux_copies);

    trf_copy_memory_files(first.path, second.path);
    const FTK_TEST_DRIVER_RUN refit =
        ftk_test_run_driver(device + " --mem-report --project-dir " + second.path.string() + " --design " + fitted.string());
    EXPECT_EQ(refit.status, 0) << refit.output;
    EXPECT_TRUE(ftk_test_output_has(refit, "fit: succeeded (0 errors")) << refit.output;
    EXPECT_FALSE(ftk_test_output_has(refit, "Internal Error")) << refit.output;
    EXPECT_FALSE(ftk_test_output_has(refit, "unplaced atoms")) << refit.output;
    EXPECT_TRUE(ftk_test_output_has(refit, "segment FTK: 0 live objects, 0 bytes")) << refit.output;

    const std::map<std::string, std::string> before = trf_placement(fit.output);
    const std::map<std::string, std::string> after = trf_placement(refit.output);
    ASSERT_GT(before.size(), 40u) << fit.output;
    EXPECT_EQ(after.size(), before.size());
    for (const auto& [atom, location] : before) {
        const auto found = after.find(atom);
        ASSERT_NE(found, after.end()) << atom;
        // Pinned, each copy keeps its strip; a refit may still take another of a strip's
        // equally good rows, for the fitted netlist holds the atoms the fit inserted. The
        // core's clock buffers and PLLs are no copy's: they may take another column.
        if (!c.free && !std::regex_search(location, std::regex("^(CLKCTRL|FRACTIONALPLL|PLL)"))) {
            EXPECT_EQ(found->second.substr(0, found->second.find('Y')), location.substr(0, location.find('Y')))
                << atom;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, FtkFitTransceiverRefits, testing::ValuesIn(s_trf_cases), trf_case_name);
