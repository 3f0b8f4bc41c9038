// Neither the order of a design's atoms in its file nor their names decide whether it
// fits: the placer breaks ties among trees by what they hold, and the clusters the modules
// make are numbered by their members' names, never by a count that follows the file. Nor
// do they decide a pin's dual-purpose programming pad, a merge of PLLs or the name of a
// controller's map copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/ftk_test_driver.h"

namespace {

using ORDER_JSON = nlohmann::ordered_json;

// Atom name to location, from the placement the driver lists.
std::map<std::string, std::string> order_placement(const std::string& output) {
    std::map<std::string, std::string> placed;
    const std::regex line(R"(\n +\S+ +(\S+) +([A-Z0-9_]+:X\d+Y\d+\S*)[^\n]*)");
    for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
        placed[(*it)[1].str()] = (*it)[2].str();
    return placed;
}

// A fit that the driver reports whole: status 0, no error, no atom left without a place.
void order_expect_fit(const FTK_TEST_DRIVER_RUN& r) {
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "Error (")) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "unplaced atoms:")) << r.output;
}

// Where each fit of the process writes the design as it left it.
std::string order_fitted_path() {
    return (std::filesystem::temp_directory_path() / ("ftk_test_order_fitted_" + std::to_string(getpid()) + ".json"))
        .string();
}

ORDER_JSON order_read_fitted() {
    std::ifstream in(order_fitted_path());
    ORDER_JSON fitted = ORDER_JSON::parse(in, nullptr, false);
    std::filesystem::remove(order_fitted_path());
    return fitted;
}

// Atom name to the map copy ("db/reconfig_map_<n>.<extension>") a fitted design's atom
// names as its memory file.
std::map<std::string, std::string> order_map_copies(const ORDER_JSON& fitted) {
    std::map<std::string, std::string> copies;
    if (!fitted.is_object()) return copies;
    for (const ORDER_JSON& atom : fitted["atoms"]) {
        if (!atom.contains("parameters") || !atom["parameters"].contains("string")) continue;
        for (const auto& [key, value] : atom["parameters"]["string"].items())
            if (value.is_string() && value.get<std::string>().rfind("db/reconfig_map_", 0) == 0)
                copies[atom["name"].get<std::string>()] = value.get<std::string>();
    }
    return copies;
}

struct ORDER_CASE {
    const char* part;
    int size;
    int first_order;
    int orders;
};

// One row per fit group, so the test's shards share the x16 fits.
class FtkFitAtomOrderShuffled : public ::testing::TestWithParam<ORDER_CASE> {};

TEST_P(FtkFitAtomOrderShuffled, AtomsFitWhereTheFileOrderPutsThem) {
    const ORDER_CASE& c = GetParam();
    const std::string arguments = std::string("--device ") + c.part + " --size " + std::to_string(c.size);
    SCOPED_TRACE(arguments);
    // The embedded design's fit also writes the memory files the written one names.
    const FTK_TEST_DRIVER_RUN embedded =
        ftk_test_run_driver(arguments + " --write-fitted-design " + order_fitted_path());
    order_expect_fit(embedded);
    const std::map<std::string, std::string> expected = order_placement(embedded.output);
    // Each controller's map copy keeps its name too: TRV44H's copies each have one.
    const std::map<std::string, std::string> expected_copies = order_map_copies(order_read_fitted());
    EXPECT_EQ(expected_copies.empty(), std::string(c.part) != "TRV44H");
    const ORDER_JSON design = ftk_test_written_design(arguments);
    ASSERT_TRUE(design.is_object());
    ASSERT_GT(expected.size(), 100u);
    for (int order = c.first_order; order < c.first_order + c.orders; ++order) {
        SCOPED_TRACE(order);
        ORDER_JSON shuffled = design;
        std::mt19937 random(static_cast<unsigned>(175 * c.size + order));
        std::shuffle(shuffled["atoms"].begin(), shuffled["atoms"].end(), random);
        const FTK_TEST_DRIVER_RUN r =
            ftk_test_fit_design(shuffled, arguments + " --write-fitted-design " + order_fitted_path());
        order_expect_fit(r);
        EXPECT_EQ(order_placement(r.output), expected);
        EXPECT_EQ(order_map_copies(order_read_fitted()), expected_copies);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, FtkFitAtomOrderShuffled,
                         ::testing::Values(ORDER_CASE{"DRL8H", 4, 0, 8}, ORDER_CASE{"MRT15H", 4, 0, 8},
                                           ORDER_CASE{"TRV44H", 4, 0, 8}, ORDER_CASE{"DRL8H", 16, 0, 2},
                                           ORDER_CASE{"DRL8H", 16, 2, 2}),
                         [](const ::testing::TestParamInfo<ORDER_CASE>& info) {
                             std::string name = std::string(info.param.part) + "_x" + std::to_string(info.param.size) +
                                                "_from" + std::to_string(info.param.first_order);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// "entity:instance|entity:instance|leaf" with its words from the last to the first. The
// reader knows the reconfiguration controller's atoms by the words of its own path, so
// those keep their words in order and take a prefix.
std::string order_reversed_words(const std::string& name) {
    if (name.find("|tk_") != std::string::npos || name.find("|bxl_") != std::string::npos) return "r" + name;
    std::vector<std::string> words;
    size_t from = 0;
    for (size_t bar = name.find('|'); bar != std::string::npos; from = bar + 1, bar = name.find('|', from))
        words.push_back(name.substr(from, bar - from));
    words.push_back(name.substr(from));
    std::string reversed;
    for (auto word = words.rbegin(); word != words.rend(); ++word) reversed += (reversed.empty() ? "" : "|") + *word;
    return reversed;
}

// The design with every atom renamed, and every reference to an atom with it.
ORDER_JSON order_renamed(ORDER_JSON design, const std::function<std::string(const std::string&)>& rename) {
    for (ORDER_JSON& atom : design["atoms"]) {
        atom["name"] = rename(atom["name"].get<std::string>());
        if (atom.contains("inputs"))
            for (ORDER_JSON& input : atom["inputs"])
                if (input.contains("source")) input["source"] = rename(input["source"].get<std::string>());
        if (atom.contains("assignments"))
            for (ORDER_JSON& assignment : atom["assignments"])
                if (assignment.contains("from")) assignment["from"] = rename(assignment["from"].get<std::string>());
    }
    return design;
}

class FtkFitAtomOrderRenamed : public ::testing::TestWithParam<const char*> {};

TEST_P(FtkFitAtomOrderRenamed, TransceiverDesignFitsWithEveryAtomRenamed) {
    const struct {
        const char* scheme;
        std::function<std::string(const std::string&)> rename;
    } schemes[] = {
        {"prefix", [](const std::string& name) { return "a" + name; }},
        {"suffix", [](const std::string& name) { return name + "_z"; }},
        {"reversed words", order_reversed_words},
    };
    const std::string arguments = std::string("--device ") + GetParam();
    // The embedded design's fit also writes the memory files the written one names.
    const FTK_TEST_DRIVER_RUN embedded = ftk_test_run_driver(arguments);
    order_expect_fit(embedded);
    const size_t placed = order_placement(embedded.output).size();
    const ORDER_JSON design = ftk_test_written_design(arguments);
    ASSERT_TRUE(design.is_object());
    for (const auto& scheme : schemes) {
        SCOPED_TRACE(scheme.scheme);
        const ORDER_JSON renamed = order_renamed(design, scheme.rename);
        const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(renamed, arguments);
        order_expect_fit(r);
        EXPECT_EQ(order_placement(r.output).size(), placed);
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, FtkFitAtomOrderRenamed,
                         ::testing::Values("TRV44H", "TRV44H-ES", "TRV44HC-ES", "DRL8H", "MRT15H"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// What a name must not change in a fit: the warnings, by number, and the atoms the
// fitted design keeps.
struct ORDER_OUTCOME {
    std::map<unsigned, int> warnings;
    size_t atoms = 0;
    bool operator==(const ORDER_OUTCOME& other) const { return warnings == other.warnings && atoms == other.atoms; }
};

void PrintTo(const ORDER_OUTCOME& outcome, std::ostream* out) {
    *out << outcome.atoms << " atoms, warnings";
    for (const auto& [number, count] : outcome.warnings) *out << " " << number << " x" << count;
}

ORDER_OUTCOME order_outcome(const ORDER_JSON& design, const std::string& arguments) {
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(design, arguments + " --write-fitted-design " + order_fitted_path());
    order_expect_fit(r);
    ORDER_OUTCOME outcome;
    const std::regex warning(R"((^|\n)Warning \((\d+)\))");
    for (std::sregex_iterator it(r.output.begin(), r.output.end(), warning), end; it != end; ++it)
        ++outcome.warnings[static_cast<unsigned>(std::stoul((*it)[2].str()))];
    const ORDER_JSON fitted = order_read_fitted();
    EXPECT_TRUE(fitted.is_object()) << r.output;
    if (fitted.is_object()) outcome.atoms = fitted["atoms"].size();
    return outcome;
}

// The names of the atoms of each type, in sorted order of the types, shuffled among
// those atoms in file order by one generator of `seed`.
ORDER_JSON order_shuffled_names(const ORDER_JSON& design, unsigned seed) {
    std::map<std::string, std::vector<std::string>> by_type;
    for (const ORDER_JSON& atom : design["atoms"])
        by_type[atom["type"].get<std::string>()].push_back(atom["name"].get<std::string>());
    std::mt19937 random(seed);
    std::map<std::string, std::string> moved;
    for (auto& [type, names] : by_type) {
        std::vector<std::string> shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        for (size_t i = 0; i < names.size(); ++i) moved[names[i]] = shuffled[i];
    }
    return order_renamed(design, [&moved](const std::string& name) { return moved.at(name); });
}

// A name decides neither whether a pin takes a dual-purpose programming pad (warning
// 171007), nor whether two equal PLLs share a location and become one, nor which of a
// scaled design's copies shares a DPA block: renamed atoms leave the warnings and the
// atoms of their own names.
TEST(FtkFitAtomOrderRenamedOutcome, WarningsAndFittedAtomsFollowTheNetlist) {
    auto suffixed = [](std::vector<std::string> names, std::string suffix) {
        return [names, suffix](const std::string& name) {
            return std::find(names.begin(), names.end(), name) != names.end() ? name + suffix : name;
        };
    };
    const struct {
        const char* what;
        const char* arguments;
        std::function<std::string(const std::string&)> rename;
    } cases[] = {
        {"reference clock pin with a digit", "--device DRL8L", suffixed({"refclk"}, "_9")},
        {"reference clock pin with a letter", "--device DRL8L", suffixed({"refclk"}, "_x")},
        {"two PLLs and a clock buffer", "--device TRV44A",
         suffixed({"clocks:u_clocks|pll", "clocks:u_clocks|gclk", "lvds:u_lvds|pll"}, "(n)")},
        {"names shuffled among the atoms of a type", "--device DRL8L --size 4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arguments) + ": " + c.what);
        const ORDER_JSON design = ftk_test_written_design(c.arguments);
        ASSERT_TRUE(design.is_object());
        const ORDER_OUTCOME own = order_outcome(design, c.arguments);
        EXPECT_GT(own.atoms, 0u);
        // The parts have ordinary pads to spare.
        EXPECT_EQ(own.warnings.count(171007), 0u);
        if (c.rename) {
            EXPECT_EQ(order_outcome(order_renamed(design, c.rename), c.arguments), own);
            continue;
        }
        for (unsigned seed = 1; seed <= 3; ++seed) EXPECT_EQ(order_outcome(order_shuffled_names(design, seed), c.arguments), own) << "seed " << seed;
    }
}

struct RENAME_CASE {
    int size;
    bool free;
    // A one-letter prefix ("Q_"), or empty for a shuffle of names by `seed`.
    const char* prefix;
    unsigned seed;
};

// DRL8H's transceiver copies fill its strips exactly: a search led astray by one spelling
// of the names must still find a placement.
class FtkFitAtomOrderRenamedScaled : public ::testing::TestWithParam<RENAME_CASE> {};

TEST_P(FtkFitAtomOrderRenamedScaled, ScaledTransceiverDesignFitsWhateverItsNames) {
    const RENAME_CASE& c = GetParam();
    const std::string arguments =
        "--device DRL8H --size " + std::to_string(c.size) + (c.free ? " --free-transceivers" : "");
    const ORDER_JSON design = ftk_test_written_design(arguments);
    ASSERT_TRUE(design.is_object());
    const std::string prefix = c.prefix;
    const ORDER_JSON renamed = prefix.empty() ? order_shuffled_names(design, c.seed)
                                              : order_renamed(design, [&prefix](const std::string& name) {
                                                    return prefix + name;
                                                });
    const FTK_TEST_DRIVER_RUN r = ftk_test_fit_design(renamed, arguments);
    order_expect_fit(r);
    EXPECT_GT(order_placement(r.output).size(), static_cast<size_t>(100 * c.size));
}

INSTANTIATE_TEST_SUITE_P(
    Renamings, FtkFitAtomOrderRenamedScaled,
    ::testing::Values(RENAME_CASE{4, false, "Q_", 0}, RENAME_CASE{4, false, "", 2}, RENAME_CASE{4, false, "", 3},
                      RENAME_CASE{4, true, "E_", 0}, RENAME_CASE{4, true, "Q_", 0}, RENAME_CASE{4, true, "Y_", 0},
                      RENAME_CASE{4, true, "", 2}, RENAME_CASE{4, true, "", 6}, RENAME_CASE{16, false, "Q_", 0},
                      RENAME_CASE{16, false, "", 1}, RENAME_CASE{16, false, "", 2}),
    [](const ::testing::TestParamInfo<RENAME_CASE>& info) {
        const std::string prefix = info.param.prefix;
        return "x" + std::to_string(info.param.size) + (info.param.free ? "_free_" : "_pinned_") +
               (prefix.empty() ? "shuffle" + std::to_string(info.param.seed) : "prefix" + prefix.substr(0, 1));
    });

}  // namespace
