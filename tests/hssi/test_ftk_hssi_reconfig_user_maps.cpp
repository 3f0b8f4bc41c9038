// A user's channel-map files, as whole fits of TRV44H see them: never written over, a copy
// for each controller under a name no controller reads, a bad file reported as the
// user's error, and nothing left allocated on any way out of the discovery.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_driver.h"
#include "tests/support/ftk_test_files.h"
#include "tests/support/ftk_test_hssi_reconfig.h"

namespace {

namespace fs = std::filesystem;

// The name the driver gives the shipped map in the project folder when it fits its embedded
// design. Tests also write user files under this name, so that controllers a test does not change
// still read a valid map.
constexpr const char* s_hrum_shipped_name = "reconfig_channel_map.mif";
// The --mem-report line showing the FTK memory segment ended empty. Both passing and failing fits
// must print it, which proves nothing stayed allocated on either path.
constexpr const char* s_hrum_no_leak = "segment FTK: 0 live objects, 0 bytes";

// A fresh project folder, removed with everything in it.
struct HRUM_PROJECT {
    // Stays empty when mkdtemp fails, and then the destructor removes nothing.
    fs::path path;
    HRUM_PROJECT() {
        // mkdtemp rewrites the trailing "XXXXXX" in place, so the pattern must be a writable
        // buffer ending in exactly those six characters. Since C++17, std::string::data() gives a
        // non-const pointer to such a buffer.
        std::string pattern = (fs::temp_directory_path() / "ftk_user_maps_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~HRUM_PROJECT() {
        // The error_code overload keeps remove_all from throwing inside a destructor. A folder
        // that can't be removed is left behind without notice.
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
    // Deleting copying keeps two objects from owning, and removing, the same folder.
    HRUM_PROJECT(const HRUM_PROJECT&) = delete;
    HRUM_PROJECT& operator=(const HRUM_PROJECT&) = delete;
};

// Creates any missing parent folders, then replaces the whole file. Binary mode writes each "\n"
// as written, so tests can compare bytes exactly.
void hrum_write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    EXPECT_TRUE(out.good()) << path;
}

// Builds the text format hrum_words reads: a header line holding the word size and the word count,
// then one word per line. For example, two words A and B give "32 2\nA\nB\n". word_size only goes
// into the header; the words are not checked against it.
std::string hrum_map_text(const std::vector<std::string>& words, int word_size = 32) {
    std::string text = std::to_string(word_size) + " " + std::to_string(words.size()) + "\n";
    for (const std::string& word : words) text += word + "\n";
    return text;
}

// The words of a map file; empty when it does not read.
std::vector<std::string> hrum_words(const fs::path& file) {
    std::ifstream in(file);
    int word_size = 0;
    size_t count = 0;
    std::vector<std::string> words;
    // A file that can't be opened, or whose header doesn't read as two numbers, yields an empty
    // vector.
    if (!(in >> word_size >> count)) return {};
    // Words are split on any whitespace, so line breaks are not checked. A body holding more or
    // fewer words than the header's count also reads as empty.
    for (std::string word; in >> word;) words.push_back(word);
    return words.size() == count ? words : std::vector<std::string>{};
}

// The map TRV44H ships with: the file the driver writes for its embedded design.
std::vector<std::string> hrum_shipped_words() {
    // A function-local static runs this lambda once per test program. A single driver run fits the
    // embedded design in a throwaway folder, and every later caller gets a copy of the same words.
    // If that run fails, every caller sees an empty vector and fails its own size assertion.
    static const std::vector<std::string> s_words = [] {
        HRUM_PROJECT project;
        ftk_test_run_driver("--device TRV44H --project-dir " + project.path.string());
        return hrum_words(project.path / s_hrum_shipped_name);
    }();
    return s_words;
}

// The embedded design of the selector, its channel-map slices grouped by controller (the
// name up to the slice's own part), in design order.
struct HRUM_DESIGN {
    // ordered_json keeps keys in their written order, so a design dumped after edits differs from
    // the written one only where it was edited.
    nlohmann::ordered_json json;
    std::vector<std::string> controllers;

    // A result that is not an object is reported once and leaves controllers empty, so the later
    // set_every_map_file calls edit nothing.
    explicit HRUM_DESIGN(const std::string& selector) : json(ftk_test_written_design(selector)) {
        EXPECT_TRUE(json.is_object()) << selector;
        if (!json.is_object()) return;
        for (const nlohmann::ordered_json& atom : json["atoms"]) {
            const std::string name = atom.value("name", "");
            // A controller's map is split into slice atoms whose names contain this marker, and
            // the text before it names the controller. For example,
            // "a|b|tk_xrbasic_lif:lif|chnl_map|ram_block1a0" gives the controller "a|b|".
            const size_t lif = name.find("tk_xrbasic_lif:lif|chnl_map|");
            if (lif == std::string::npos) continue;
            const std::string controller = name.substr(0, lif);
            // The linear search keeps first-seen order and drops repeats, so controllers[0] is the
            // first controller in design order.
            if (std::find(controllers.begin(), controllers.end(), controller) == controllers.end())
                controllers.push_back(controller);
        }
    }
    // Every slice of `controller` reads `file`.
    void set_map_file(const std::string& controller, const std::string& file) {
        // Counting the edited slices makes a controller name that matches nothing fail the test,
        // rather than silently leaving the design unchanged.
        int slices = 0;
        for (nlohmann::ordered_json& atom : json["atoms"]) {
            const std::string name = atom.value("name", "");
            // rfind from position 0 is a prefix test, and the marker must follow the controller
            // name directly. So slices of a controller whose name merely starts with this one's
            // are not touched.
            if (name.rfind(controller + "tk_xrbasic_lif:lif|chnl_map|", 0) != 0) continue;
            // String parameter "1" of a slice holds the file it reads; the refit test checks that
            // a fitted design stores the copy's name there.
            atom["parameters"]["string"]["1"] = file;
            ++slices;
        }
        EXPECT_GT(slices, 0) << controller;
    }
    // With no controllers found, nothing is edited and no expectation fires.
    void set_every_map_file(const std::string& file) {
        for (const std::string& controller : controllers) set_map_file(controller, file);
    }
};

// Adds --mem-report so the segment line can be checked, and sets the project folder after the
// caller's arguments.
FTK_TEST_DRIVER_RUN hrum_fit(const HRUM_DESIGN& design, const fs::path& project, const std::string& arguments) {
    return ftk_test_fit_design(design.json, arguments + " --mem-report --project-dir " + project.string());
}

// The copies a fit wrote into the project's database folder, by name.
std::map<std::string, std::vector<std::string>> hrum_copies(const fs::path& project) {
    // Keys take the form "db/<name>" so they compare directly with the relative names the designs
    // use.
    std::map<std::string, std::vector<std::string>> copies;
    std::error_code ignored;
    // A missing database folder gives an empty map; the bad-file cases instead check that the
    // folder does not exist at all.
    if (!fs::is_directory(project / "db", ignored)) return copies;
    // Not the record of the project the folder serves.
    for (const fs::directory_entry& entry : fs::directory_iterator(project / "db"))
        if (entry.path().filename().string()[0] != '.')
            copies["db/" + entry.path().filename().string()] = hrum_words(entry.path());
    // A file that doesn't read as a map is kept with an empty word vector, so it still counts
    // toward the size checks.
    return copies;
}

// Each search restarts one character past the last match, so overlapping matches count: "aaa"
// holds "aa" twice.
size_t hrum_count(const std::string& text, const std::string& needle) {
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// The last three bits of a location word: its physical channel.
std::string hrum_channel(const std::vector<std::string>& words, size_t index) {
    // For a 32-character word, substr(29) keeps its last three characters, so "…00111" gives
    // "111". An index past the end gives "", which makes the comparison fail instead of reading
    // out of range.
    return index < words.size() ? words[index].substr(29) : "";
}

// Every condition a passing fit must meet: exit status 0, a summary reporting no errors, no
// internal error, and an empty memory segment.
void hrum_expect_clean_success(const FTK_TEST_DRIVER_RUN& run) {
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, s_hrum_no_leak)) << run.output;
}

}  // namespace

// Controller 0 reads controller 1's would-be copy name and the other way round: both
// user files stay as they were, and each controller gets a copy of its own words.
TEST(FtkHssiReconfigUserMaps, SwappedCopyNamesKeepBothUserFiles) {
    // Every map this test writes starts from the shipped words, so the two maps differ only where
    // the test changes them.
    const std::vector<std::string> shipped = hrum_shipped_words();
    // The shipped map holds 16 words, and the checks below index words 3, 4, 8 and 12 on the
    // strength of that.
    ASSERT_EQ(shipped.size(), 16u);
    HRUM_DESIGN design("--device TRV44H --size 4");
    // The swap needs two distinct controllers; a size-4 design is expected to have at least two.
    ASSERT_GE(design.controllers.size(), 2u);
    HRUM_PROJECT project;
    // Two maps that differ in a word nothing rewrites (word 3).
    std::vector<std::string> first = shipped;
    std::vector<std::string> second = shipped;
    // Thirty-two ones in word 3 mark the second map; the loop below counts the copies that carry
    // them.
    second[3] = "11111111111111111111111111111111";
    ASSERT_NE(first[3], second[3]);
    // Every controller first reads the shipped map in the project folder, so controllers beyond
    // the first two have a valid file. The next two calls then point controllers 0 and 1 at the db
    // files.
    design.set_every_map_file(s_hrum_shipped_name);
    // Controller 0 reads the "_1" file and controller 1 the "_0" file. A copy written under its
    // own controller's index would therefore land on the other controller's input.
    design.set_map_file(design.controllers[0], "db/reconfig_map_1.mif");
    design.set_map_file(design.controllers[1], "db/reconfig_map_0.mif");
    hrum_write(project.path / "db/reconfig_map_1.mif", hrum_map_text(first));
    hrum_write(project.path / "db/reconfig_map_0.mif", hrum_map_text(second));
    hrum_write(project.path / s_hrum_shipped_name, hrum_map_text(shipped));
    // The exact bytes are taken before the fit, so the comparisons after it catch any rewrite, not
    // only a change of words.
    const std::string first_text = ftk_test_read_file(project.path / "db/reconfig_map_1.mif");
    const std::string second_text = ftk_test_read_file(project.path / "db/reconfig_map_0.mif");

    const FTK_TEST_DRIVER_RUN run = hrum_fit(design, project.path, "--device TRV44H --size 4");
    hrum_expect_clean_success(run);
    EXPECT_EQ(ftk_test_read_file(project.path / "db/reconfig_map_1.mif"), first_text);
    EXPECT_EQ(ftk_test_read_file(project.path / "db/reconfig_map_0.mif"), second_text);

    std::map<std::string, std::vector<std::string>> copies = hrum_copies(project.path);
    // Removing the two user files leaves only the copies, whose count must equal the controller
    // count: one copy for each controller.
    copies.erase("db/reconfig_map_0.mif");
    copies.erase("db/reconfig_map_1.mif");
    ASSERT_EQ(copies.size(), design.controllers.size()) << run.output;
    int with_second_words = 0;
    for (const auto& [name, words] : copies) {
        SCOPED_TRACE(name);
        ASSERT_EQ(words.size(), 16u);
        // The bool adds as 0 or 1. Exactly one copy must carry the second map's word 3, which
        // shows each controller's input was copied once and the two were not mixed.
        with_second_words += words[3] == second[3];
        // Rewritten: the interfaces the design lacks carry channel 7.
        for (size_t unused : {4u, 8u, 12u}) EXPECT_EQ(hrum_channel(words, unused), "111");
    }
    EXPECT_EQ(with_second_words, 1);
}

// A fitted netlist fitted again, its channel moved: the file it reads stays as it was and
// the copy, under another name, holds the new placement.
TEST(FtkHssiReconfigUserMaps, ARefitReadsItsMapAndWritesAnotherCopy) {
    HRUM_PROJECT first;
    const fs::path fitted_design = first.path / "fitted.json";
    // The first fit uses the embedded design and also writes its fitted netlist, whose map slices
    // then name the copy this fit made.
    hrum_expect_clean_success(ftk_test_run_driver("--device TRV44H --mem-report --project-dir " +
                                                  first.path.string() + " --write-fitted-design " +
                                                  fitted_design.string()));
    // The words of the first fit's copy. The refit's copy is compared with them at word 0, which
    // should move, and at word 3, which should not.
    const std::vector<std::string> fitted = hrum_words(first.path / "db/reconfig_map_0.mif");
    ASSERT_EQ(fitted.size(), 16u);
    nlohmann::ordered_json design;
    {
        std::ifstream in(fitted_design);
        // With no callback and exceptions turned off, parse returns a discarded value on bad JSON
        // instead of throwing; the is_object assertion then catches it.
        design = nlohmann::ordered_json::parse(in, nullptr, false);
    }
    ASSERT_TRUE(design.is_object());
    const nlohmann::ordered_json& slice = ftk_test_design_atom(
        design, "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|"
                "ram_block1a0");
    ASSERT_TRUE(slice.is_object());
    // The fitted design reads the first fit's copy, so the refit must treat that name as user
    // input.
    EXPECT_EQ(slice["parameters"]["string"]["1"], "db/reconfig_map_0.mif");
    // Moving channel 1's receiver and transmitter to other pins gives the refit a different
    // placement to record.
    ftk_test_design_atom(design, "xcvr:u_bonded|ch1|rx")["location"] = "PIN_GXB0_15";
    ftk_test_design_atom(design, "xcvr:u_bonded|ch1|tx")["location"] = "PIN_GXB0_17";

    HRUM_PROJECT project;
    // The new project holds that copy under the same relative name the design gives, so the file
    // the refit reads occupies the first copy name.
    hrum_write(project.path / "db/reconfig_map_0.mif", ftk_test_read_file(first.path / "db/reconfig_map_0.mif"));
    const std::string input = ftk_test_read_file(project.path / "db/reconfig_map_0.mif");
    const FTK_TEST_DRIVER_RUN run = ftk_test_fit_design(
        design, "--device TRV44H --mem-report --project-dir " + project.path.string());
    hrum_expect_clean_success(run);
    EXPECT_EQ(ftk_test_read_file(project.path / "db/reconfig_map_0.mif"), input);
    // The refit reads "_0", so its copy is expected under the next name, "_1".
    const std::vector<std::string> copy = hrum_words(project.path / "db/reconfig_map_1.mif");
    ASSERT_EQ(copy.size(), 16u) << run.output;
    // Word 0 must reflect the moved channel, while word 3 keeps its value.
    EXPECT_NE(copy[0], fitted[0]);
    EXPECT_EQ(copy[3], fitted[3]);
    // Only the input and one new copy are in db.
    EXPECT_EQ(hrum_copies(project.path).size(), 2u);
}

// One way of spelling a source path, paired with the name the copy must take instead.
struct HRUM_COLLISION_CASE {
    const char* name;
    const char* source;  // as the slices name it; "@" stands for the project folder
    const char* copy;    // the copy the fit must write
};

// All but the last spelling reach the same db/reconfig_map_0.mif by different paths, so the fit
// must compare files rather than strings. The last case keeps a trailing point with nothing after
// it, and the copy keeps that ending.
const HRUM_COLLISION_CASE s_hrum_collision_cases[] = {
    {"TheFirstCopysName", "db/reconfig_map_0.mif", "db/reconfig_map_1.mif"},
    {"SpelledWithAPoint", "./db/reconfig_map_0.mif", "db/reconfig_map_1.mif"},
    {"SpelledWithTwoSlashes", "db//reconfig_map_0.mif", "db/reconfig_map_1.mif"},
    {"SpelledThroughItsParent", "db/../db/reconfig_map_0.mif", "db/reconfig_map_1.mif"},
    {"Absolute", "@/db/reconfig_map_0.mif", "db/reconfig_map_1.mif"},
    {"WithoutAnExtension", "db/reconfig_map_0.", "db/reconfig_map_1."},
};

class FtkHssiReconfigUserMapCollisions : public ::testing::TestWithParam<HRUM_COLLISION_CASE> {};

TEST_P(FtkHssiReconfigUserMapCollisions, ACopyNeverTakesTheNameItReads) {
    const HRUM_COLLISION_CASE& c = GetParam();
    const std::vector<std::string> shipped = hrum_shipped_words();
    ASSERT_EQ(shipped.size(), 16u);
    HRUM_PROJECT project;
    HRUM_DESIGN design("--device TRV44H");
    std::string source = c.source;
    // "@" is replaced at run time because the temporary folder's path is only known then; for
    // example, "@/db/x" becomes "<project>/db/x".
    if (source[0] == '@') source = project.path.string() + source.substr(1);
    design.set_every_map_file(source);
    // Relative names are taken from the project folder, where the other tests also put user maps.
    const fs::path source_path = source[0] == '/' ? fs::path(source) : project.path / source;
    // hrum_write creates the db folder first, so spellings that pass through db, such as
    // "db/../db", reach a real file.
    hrum_write(source_path, hrum_map_text(shipped));
    const std::string input = ftk_test_read_file(source_path);
    const FTK_TEST_DRIVER_RUN run = hrum_fit(design, project.path, "--device TRV44H");
    hrum_expect_clean_success(run);
    EXPECT_EQ(ftk_test_read_file(source_path), input);
    const std::vector<std::string> copy = hrum_words(project.path / c.copy);
    ASSERT_EQ(copy.size(), 16u) << run.output;
    // Differing from the shipped words shows the copy is not a byte-for-byte duplicate of its
    // input.
    EXPECT_NE(copy, shipped);
    // The input and its copy, with nothing else in db.
    EXPECT_EQ(hrum_copies(project.path).size(), 2u);
}

// The fourth argument names each instance after its case, so a failure reads, for example,
// ".../Absolute". Case names use only letters, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Names, FtkHssiReconfigUserMapCollisions, ::testing::ValuesIn(s_hrum_collision_cases),
                         [](const ::testing::TestParamInfo<HRUM_COLLISION_CASE>& info) { return info.param.name; });

// A map named through a link to the project folder or to its database folder is the
// file it reaches: the copy passes it by and the user's words stay as they were.
TEST(FtkHssiReconfigUserMaps, AMapNamedThroughALinkIsTheFileItReaches) {
    const std::vector<std::string> shipped = hrum_shipped_words();
    ASSERT_EQ(shipped.size(), 16u);
    // "L" links to the project folder itself, so "L/db/..." reaches db through it; "lnkdb" links
    // straight to db.
    const struct {
        const char* link;
        const char* target;
        const char* source;
    } cases[] = {{"L", ".", "L/db/reconfig_map_0.mif"}, {"lnkdb", "db", "lnkdb/reconfig_map_0.mif"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        HRUM_PROJECT project;
        HRUM_DESIGN design("--device TRV44H");
        design.set_every_map_file(c.source);
        hrum_write(project.path / "db/reconfig_map_0.mif", hrum_map_text(shipped));
        // A relative symlink target resolves from the folder holding the link, so "." and "db"
        // point inside the project wherever the project is.
        fs::create_directory_symlink(c.target, project.path / c.link);
        const std::string input = ftk_test_read_file(project.path / "db/reconfig_map_0.mif");
        const FTK_TEST_DRIVER_RUN run = hrum_fit(design, project.path, "--device TRV44H");
        hrum_expect_clean_success(run);
        EXPECT_EQ(ftk_test_read_file(project.path / "db/reconfig_map_0.mif"), input);
        // In both cases the file actually reached is db/reconfig_map_0.mif, so the copy must take
        // the next name.
        const std::vector<std::string> copy = hrum_words(project.path / "db/reconfig_map_1.mif");
        ASSERT_EQ(copy.size(), 16u) << run.output;
        EXPECT_NE(copy, shipped);
    }
}

// Three fits of one design in one project folder: each replaces the copies the one
// before left, so the database folder holds the same files after each and the fitted
// designs are byte for byte the same; a map the design names inside the database folder
// keeps its bytes.
TEST(FtkHssiReconfigUserMaps, FitsInOneFolderWriteTheSameFiles) {
    const std::vector<std::string> shipped = hrum_shipped_words();
    ASSERT_EQ(shipped.size(), 16u);
    const struct {
        const char* name;
        const char* map;  // the file the design names; null: the embedded design
        // The exact names db must hold after each fit. The embedded design leaves one copy; a user
        // map inside db keeps its name, and the copy takes the next one.
        std::set<std::string> db;
    } cases[] = {
        {"the embedded design", nullptr, {"db/reconfig_map_0.mif"}},
        {"a map in the database folder", "db/reconfig_map_0.mif", {"db/reconfig_map_0.mif", "db/reconfig_map_1.mif"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HRUM_PROJECT project;
        HRUM_DESIGN design("--device TRV44H");
        std::string input;
        // Only the second case edits the design and writes a map. The first runs the driver's own
        // embedded design, and the HRUM_DESIGN object goes unused.
        if (c.map != nullptr) {
            design.set_every_map_file(c.map);
            hrum_write(project.path / c.map, hrum_map_text(shipped));
            input = ftk_test_read_file(project.path / c.map);
        }
        std::map<std::string, std::vector<std::string>> first_copies;
        std::string first_fitted;
        for (int fit = 0; fit < 3; ++fit) {
            SCOPED_TRACE(fit);
            // Each fit writes its fitted design to its own file, so later fits can be compared
            // with the first.
            const fs::path fitted = project.path / ("fitted" + std::to_string(fit) + ".json");
            const std::string outputs = " --write-fitted-design " + fitted.string();
            const FTK_TEST_DRIVER_RUN run =
                c.map == nullptr ? ftk_test_run_driver("--device TRV44H --mem-report --project-dir " +
                                                       project.path.string() + outputs)
                                 : hrum_fit(design, project.path, "--device TRV44H" + outputs);
            hrum_expect_clean_success(run);
            const std::map<std::string, std::vector<std::string>> copies = hrum_copies(project.path);
            std::set<std::string> names;
            for (const auto& entry : copies) names.insert(entry.first);
            // This compares names only; the words are compared with the first fit's further down.
            EXPECT_EQ(names, c.db) << run.output;
            if (c.map != nullptr) {
                EXPECT_EQ(ftk_test_read_file(project.path / c.map), input);
            }
            // The first fit's results become the reference. Its fitted design must name a copy in
            // db; otherwise identical later designs would prove nothing about copy names.
            if (fit == 0) {
                first_copies = copies;
                first_fitted = ftk_test_read_file(fitted);
                EXPECT_NE(first_fitted.find("\"db/reconfig_map_"), std::string::npos);
                continue;
            }
            // Equal maps mean the same names holding the same words, so no later fit left extra
            // copies beside the first fit's or changed what they hold.
            EXPECT_EQ(copies, first_copies);
            EXPECT_EQ(ftk_test_read_file(fitted), first_fitted);
        }
    }
}

// The database folder swapped for a link to a folder outside the project, over and over,
// while the x16 part fits: the fit keeps the folder it opened, nothing appears outside,
// and no internal error comes of it.
TEST(FtkHssiReconfigUserMaps, ADatabaseFolderSwappedForALinkSendsNothingOutside) {
    HRUM_PROJECT project;
    HRUM_PROJECT outside;
    const fs::path db = project.path / "db";
    const fs::path real = project.path / "db.real";
    fs::create_directories(db);
    // done tells the swapper the fit has returned. swaps counts completed round trips, so the test
    // can show at least one swap happened.
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    // The lambda captures by reference. That is sound here because join runs before any captured
    // local is destroyed.
    std::thread swapper([&] {
        // The fit holds the folder once it has made a file in it.
        std::error_code ignored;
        while (!done && fs::is_empty(db, ignored)) usleep(1000);
        // Each round moves the real folder aside, puts a link to the outside folder under the db
        // name for about 2 ms, removes the link and moves the real folder back. A failed rename
        // ends the loop.
        while (!done) {
            if (::rename(db.c_str(), real.c_str()) != 0) break;
            // If the link can't be made, the round still moves the real folder back but unlinks
            // nothing.
            const bool linked = ::symlink(outside.path.c_str(), db.c_str()) == 0;
            usleep(2000);
            if (linked) ::unlink(db.c_str());
            if (::rename(real.c_str(), db.c_str()) != 0) break;
            // Counted only once the real folder is back under its own name.
            ++swaps;
            usleep(2000);
        }
    });
    const FTK_TEST_DRIVER_RUN run =
        ftk_test_run_driver("--device TRV44H --size 16 --mem-report --project-dir " + project.path.string());
    // Set only after the fit returns, so a swapper still waiting for the first file also leaves
    // both loops.
    done = true;
    swapper.join();
    hrum_expect_clean_success(run);
    EXPECT_GT(swaps.load(), 0) << run.output;
    // Any file written through the link would land in the outside folder; on failure, its entries
    // are printed.
    EXPECT_TRUE(fs::is_empty(outside.path)) << ::testing::PrintToString(ftk_test_folder_entries(outside.path));
    const std::map<std::string, std::vector<std::string>> copies = hrum_copies(project.path);
    EXPECT_FALSE(copies.empty());
    for (const auto& [name, words] : copies) {
        // Each entry in db must be a map copy under this prefix and read as 16 words, so no copy
        // was cut short or turned into some other file by the swaps.
        EXPECT_EQ(name.rfind("db/reconfig_map_", 0), 0u) << name;
        EXPECT_EQ(words.size(), 16u) << name;
    }
}

// One way a user's map can be unusable. Every text in expected must appear in the fit's output.
struct HRUM_BAD_FILE_CASE {
    const char* name;
    const char* file;     // as the slices name it
    const char* content;  // null: nothing of that name; "/": a folder
    // When true, a plain file is written where the database folder would go.
    bool db_is_a_file;
    std::vector<const char*> expected;  // in the fit's output
};

// A valid 32-bit word of zeros. Each bad content below is built from it with a single flaw.
const char* const s_hrum_word = "00000000000000000000000000000000";

// count copies of word, each followed by a line break.
std::string hrum_lines(int count, const std::string& word = s_hrum_word) {
    std::string text;
    for (int i = 0; i < count; ++i) text += word + "\n";
    return text;
}

const std::string s_hrum_words16 = hrum_lines(16);
// The third line holds 31 zeros instead of 32, so its length is wrong.
const std::string s_hrum_short_third = "32 16\n" + hrum_lines(1) + std::string(31, '0') + "\n" + hrum_lines(14);
// The fifth line is 31 zeros followed by "2": the right length, so only the character check can
// catch it.
const std::string s_hrum_two_in_fifth = "32 16\n" + hrum_lines(3) + std::string(31, '0') + "2\n" + hrum_lines(12);
// The header's count is not a number, so the header itself fails to parse.
const std::string s_hrum_header_bad = "32 sixteen\n" + s_hrum_words16;
// The header promises 16 words, but only 15 follow.
const std::string s_hrum_fifteen = "32 16\n" + hrum_lines(15);
// A header alone with a count of 0: consistent on its face, but below the minimum word count.
const std::string s_hrum_zero_words = "32 0\n";
// Sixteen two-character words under a word size of 2: self-consistent, so only the rule requiring
// size 32 rejects it.
const std::string s_hrum_size_two = "2 16\n" + hrum_lines(16, "01");
// A well-formed map, used where the only problem is the database folder.
const std::string s_hrum_valid = "32 16\n" + s_hrum_words16;

const std::string s_hrum_bad_prefix = "Error (184054): Can't use the memory content map file \"";
const std::string s_hrum_bad_middle =
    "\" of the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) associated with block "
    "xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|chnl_map|ram_block1a0 -- ";

// Wraps the fixed error text around the file name and the reason. The name is given as the slices
// state it, so "" puts nothing between the quotes.
std::string hrum_bad(const std::string& file, const std::string& reason) {
    return s_hrum_bad_prefix + file + s_hrum_bad_middle + reason;
}

const std::string s_hrum_missing = hrum_bad("absent.mif", "the file does not exist");
const std::string s_hrum_folder = hrum_bad("folder.mif", "the name is not a regular file");
const std::string s_hrum_empty = hrum_bad("empty.mif", "the file is empty");
const std::string s_hrum_header = hrum_bad("header.mif", "its first line is not a word size and a number of words");
const std::string s_hrum_length = hrum_bad("length.mif", "line 3 is not a word of the word size");
const std::string s_hrum_character = hrum_bad("character.mif", "line 5 holds a character other than 0 and 1");
const std::string s_hrum_count = hrum_bad("count.mif", "it holds 15 words, but its first line gives 16");
const std::string s_hrum_no_name = hrum_bad("", "the RAM names no file");
// With a plain file at db, the copy under db can't be created.
const std::string s_hrum_db_file = hrum_bad("db/reconfig_map_0.mif", "the copy can't be written");
// Posted together with the specific message for maps that parse but break a device rule (zero
// words, word size 2).
const std::string s_hrum_out_of_date =
    "Error (184053): The Fitter has detected that the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) "
    "associated with block xcvr:u_bonded|bxl_xcvr_reconfig:u_reconfig|tk_xcvr_reconfig_basic:t5|tk_xrbasic_lif:lif|"
    "chnl_map|ram_block1a0 is out-of-date.";

// Only NoWords and WordSizeTwo expect two messages; every other case expects one.
const HRUM_BAD_FILE_CASE s_hrum_bad_file_cases[] = {
    {"Missing", "absent.mif", nullptr, false, {s_hrum_missing.c_str()}},
    {"AFolder", "folder.mif", "/", false, {s_hrum_folder.c_str()}},
    {"Empty", "empty.mif", "", false, {s_hrum_empty.c_str()}},
    {"NoWords", "none.mif", s_hrum_zero_words.c_str(), false,
     {s_hrum_out_of_date.c_str(), "(184052): The specified transceiver reconfiguration controller (BXL_XCVR_RECONFIG) "
                                  "internal translation memory content map has 0 words, but the number of words "
                                  "should be at least 4"}},
    {"WordSizeTwo", "two.mif", s_hrum_size_two.c_str(), false,
     {s_hrum_out_of_date.c_str(), "(184049): The specified transceiver reconfiguration controller (BXL_XCVR_RECONFIG) "
                                  "internal translation memory content map has a word size of 2, but the word size "
                                  "should be 32"}},
    {"HeaderDoesNotParse", "header.mif", s_hrum_header_bad.c_str(), false, {s_hrum_header.c_str()}},
    {"WordOfTheWrongLength", "length.mif", s_hrum_short_third.c_str(), false, {s_hrum_length.c_str()}},
    {"WordWithAnotherCharacter", "character.mif", s_hrum_two_in_fifth.c_str(), false, {s_hrum_character.c_str()}},
    {"FewerWordsThanTheHeader", "count.mif", s_hrum_fifteen.c_str(), false, {s_hrum_count.c_str()}},
    {"NoFileName", "", nullptr, false, {s_hrum_no_name.c_str()}},
    {"DatabaseFolderIsAFile", "map.mif", s_hrum_valid.c_str(), true, {s_hrum_db_file.c_str()}},
};

class FtkHssiReconfigUserMapBadFiles : public ::testing::TestWithParam<HRUM_BAD_FILE_CASE> {};

// The fit fails with the user's error, writes no copy, and leaves nothing allocated.
TEST_P(FtkHssiReconfigUserMapBadFiles, AreTheUsersErrors) {
    const HRUM_BAD_FILE_CASE& c = GetParam();
    HRUM_PROJECT project;
    HRUM_DESIGN design("--device TRV44H");
    // In NoFileName the name is "", so every slice names no file.
    design.set_every_map_file(c.file);
    // "/" asks for a folder under the name, any other non-null content is written as the file, and
    // null leaves the name absent.
    if (c.content != nullptr && std::string(c.content) == "/")
        fs::create_directories(project.path / c.file);
    else if (c.content != nullptr)
        hrum_write(project.path / c.file, c.content);
    if (c.db_is_a_file) hrum_write(project.path / "db", "not a folder\n");
    const FTK_TEST_DRIVER_RUN run = hrum_fit(design, project.path, "--device TRV44H");
    // A fit that fails on the user's input is expected to exit with status 1.
    EXPECT_EQ(run.status, 1) << run.output;
    for (const char* expected : c.expected)
        EXPECT_TRUE(ftk_test_output_has(run, expected)) << expected << "\n" << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, s_hrum_no_leak)) << run.output;
    // Unless the case put a plain file there itself, the fit must not create a db entry at all.
    if (!c.db_is_a_file) {
        EXPECT_FALSE(fs::exists(project.path / "db")) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FtkHssiReconfigUserMapBadFiles, ::testing::ValuesIn(s_hrum_bad_file_cases),
                         [](const ::testing::TestParamInfo<HRUM_BAD_FILE_CASE>& info) { return info.param.name; });

// A copy the disk refuses (a size limit below it here) is the user's error naming the
// copy and the reason; no half copy stays, and nothing is left allocated.
TEST(FtkHssiReconfigUserMaps, ACopyTheDiskRefusesIsTheUsersError) {
    const std::vector<std::string> shipped = hrum_shipped_words();
    ASSERT_EQ(shipped.size(), 16u);
    HRUM_PROJECT project;
    HRUM_DESIGN design("--device TRV44H");
    design.set_every_map_file("map.mif");
    hrum_write(project.path / "map.mif", hrum_map_text(shipped));
    // The design goes to a file because this command runs ftk-fit directly behind a shell prefix
    // instead of through ftk_test_fit_design.
    const fs::path file = project.path / "design.json";
    hrum_write(file, design.json.dump(2));
    // The prefix sets the file size limit the child writes under, here given as 512. "2>&1" merges
    // stderr into run.output, where the error is searched for.
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_command(
        ftk_test_file_size_limit_prefix(512) + std::string(FTK_TEST_BIN_DIR) + "/ftk-fit --device TRV44H --design " +
        file.string() + " --mem-report --project-dir " + project.path.string() + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    // The reason ends with the system's text for the size-limit failure.
    const std::string refused = hrum_bad("db/reconfig_map_0.mif", "the copy can't be written: File too large");
    EXPECT_TRUE(ftk_test_output_has(run, refused)) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, s_hrum_no_leak)) << run.output;
    // Only the project record stays in db, so the refused copy left no partial file.
    EXPECT_EQ(ftk_test_folder_entries(project.path / "db"), std::set<std::string>{".ftk_project"});
}

// Every periphery operation of a fit builds the operation again; what it found is told once.
TEST(FtkHssiReconfigUserMaps, FindingsArePostedOncePerFit) {
    {
        HRUM_PROJECT project;
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_run_driver("--device TRV44H --mem-report --project-dir " + project.path.string());
        hrum_expect_clean_success(run);
        // The embedded design has a single controller, and the "Found" message must appear exactly
        // once for the whole fit.
        EXPECT_EQ(hrum_count(run.output, "(184042): Found 1 Transceiver Reconfiguration Controllers"), 1u)
            << run.output;
    }
    {
        // The SNMM interface reached from no controller: warned of, with its block, once.
        HRUM_PROJECT project;
        HRUM_DESIGN design("--device TRV44H");
        // An empty inputs array cuts this SNMM atom off from every controller.
        ftk_test_design_atom(design.json, "xcvr:u_bonded|ch1|snmm")["inputs"] = nlohmann::ordered_json::array();
        const FTK_TEST_DRIVER_RUN run = hrum_fit(design, project.path, "--device TRV44H");
        // The exit status is not checked here; only internal errors, the memory line and the
        // message counts are.
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, s_hrum_no_leak)) << run.output;
        EXPECT_EQ(hrum_count(run.output, "(184043): Fitter was unable to find Transceiver Reconfiguration "
                                         "Controllers associated with the following 1 XCVR PHY IP component blocks"),
                  1u)
            << run.output;
        EXPECT_EQ(hrum_count(run.output, "(184044): Sennet Memory Map block xcvr:u_bonded|ch1|snmm"), 1u)
            << run.output;
        // With its only SNMM unreached, the fit posts no "Found" message at all.
        EXPECT_EQ(hrum_count(run.output, "(184042)"), 0u) << run.output;
    }
}

namespace {

// The records of the operation still alive, by class.
std::map<std::string, uint64_t> hrum_live_records() {
    std::map<std::string, uint64_t> live;
    // Keeps only sites that still have live objects and whose names carry the operation's class
    // prefix or are MIO_FILE. Counts are summed in case one name appears at more than one site.
    for (const MEM_SITE_USAGE& usage : MEM_MANAGER::get_default_segment().usage()) {
        if (usage.live_objects == 0) continue;
        if (usage.name.rfind("FTK_HSSI_RECONFIG_", 0) == 0 || usage.name == "MIO_FILE")
            live[usage.name] += usage.live_objects;
    }
    return live;
}

// One SNMM atom "x" fed, through a logic cell, from an arbiter register of interface
// `number` ("pif", or another name) reading the slice `ram`.
void hrum_feed(FTK_TEST_HSSI_RECONFIG& r, CDB_ATOM_NODE* snmm, CDB_ATOM_NODE* ram, const std::string& arbiter,
               int number, DB_INPUT_PORT_TYPE port, unsigned short bit, const std::string& tag) {
    // Builds the chain in which the slice feeds the register's DATAIN, the register feeds the
    // logic cell's DATAC, and the cell drives the SNMM port at bit. tag keeps each chain's cell
    // and register names distinct.
    CDB_ATOM_NODE* driver = r.lcell("ctrl|drv_" + tag);
    // The exit cases vary the arbiter name and number here: a "pof" arbiter, and two numbers
    // feeding one SNMM, are each expected to end in an internal error.
    CDB_ATOM_NODE* reg = r.ff("ctrl|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:" + arbiter + "[" +
                              std::to_string(number) + "]|r_" + tag);
    r.drive(driver, snmm, port, bit);
    r.drive(reg, driver, DB_IPORT_DATAC);
    r.drive(ram, reg, DB_IPORT_DATAIN);
}

CDB_ATOM_NODE* hrum_ram(FTK_TEST_HSSI_RECONFIG& r, const std::string& slice) {
    // Every slice reads the same "map.mif" of 16 zero words, so writing it again for each slice
    // leaves its content unchanged.
    r.write_mem_file("map.mif", std::vector<std::string>(16, s_hrum_word));
    return r.ram(std::string(FTK_TEST_HSSI_RECONFIG::LIF) + "|" + slice, "map.mif");
}

// The SNMM atom "x" fed from interface 0's arbiter reading the slice "ram0".
void hrum_fed_snmm(FTK_TEST_HSSI_RECONFIG& r) {
    // The smallest fed SNMM, which most exit cases start from before adding the cells that trip
    // their check.
    CDB_ATOM_NODE* snmm = r.snmm("x");
    hrum_feed(r, snmm, hrum_ram(r, "ram0"), "pif", 0, DB_IPORT_SNMMADDRESS, 0, "a");
}

// condition is the text of the failed check the internal error must report, strict turns on strict
// mode, and design builds the netlist.
struct HRUM_EXIT_CASE {
    const char* name;
    const char* condition;
    bool strict;
    void (*design)(FTK_TEST_HSSI_RECONFIG& r);
};

const HRUM_EXIT_CASE s_hrum_exit_cases[] = {
    {"NoMapRamInStrictMode", "map_ram_cell->size() != 0", true,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         // An SNMM linked to a receive buffer but fed from no map slice; only strict mode makes
         // this an internal error.
         r.snmm("x");
         r.rx_channel("x_");
         r.link("x", "x_rx_buf");
     }},
    {"MapRamWithoutInterfaceNumber", "found_logical_if_number >= 0", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         CDB_ATOM_NODE* snmm = r.snmm("x");
         // The same chain as a fed SNMM, but through a "pof" arbiter.
         hrum_feed(r, snmm, hrum_ram(r, "ram0"), "pof", 0, DB_IPORT_SNMMADDRESS, 0, "a");
         r.rx_channel("x_");
         r.link("x", "x_rx_buf");
     }},
    {"TwoInterfaceNumbers", "current_logical_if_number == found_logical_if_number", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         CDB_ATOM_NODE* snmm = r.snmm("x");
         CDB_ATOM_NODE* ram = hrum_ram(r, "ram0");
         // Both chains start at the same slice and reach the same SNMM on bits 0 and 1, one
         // through interface 0 and one through interface 1.
         hrum_feed(r, snmm, ram, "pif", 0, DB_IPORT_SNMMADDRESS, 0, "a");
         hrum_feed(r, snmm, ram, "pif", 1, DB_IPORT_SNMMADDRESS, 1, "b");
         r.rx_channel("x_");
         r.link("x", "x_rx_buf");
     }},
    {"MapRamsSharingASlice", "num_matches == 0", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         // ram1 feeds both x through interface 0 and y through interface 1, so two SNMMs share a
         // slice.
         CDB_ATOM_NODE* ram0 = hrum_ram(r, "ram0");
         CDB_ATOM_NODE* ram1 = hrum_ram(r, "ram1");
         CDB_ATOM_NODE* ram2 = hrum_ram(r, "ram2");
         CDB_ATOM_NODE* x = r.snmm("x");
         hrum_feed(r, x, ram0, "pif", 0, DB_IPORT_SNMMADDRESS, 0, "a");
         hrum_feed(r, x, ram1, "pif", 0, DB_IPORT_SNMMADDRESS, 1, "b");
         CDB_ATOM_NODE* y = r.snmm("y");
         hrum_feed(r, y, ram1, "pif", 1, DB_IPORT_SNMMADDRESS, 0, "c");
         hrum_feed(r, y, ram2, "pif", 1, DB_IPORT_SNMMADDRESS, 1, "d");
         r.rx_channel("x_");
         r.link("x", "x_rx_buf");
         r.rx_channel("y_");
         r.link("y", "y_rx_buf");
     }},
    {"RxBufferAfterLcPll", "snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         hrum_fed_snmm(r);
         // The SNMM is linked to an LC PLL before it reaches its receive buffer.
         r.channel_cell("x_lc_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
         r.rx_channel("x_");
         r.link("x", "x_lc_pll");
         r.link("x", "x_rx_buf");
     }},
    {"ReferenceClockOfAnLcPll",
     "(snmm_cell_group_type == FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR) || (snmm_cell_group_type == "
     "FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL)",
     false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         hrum_fed_snmm(r);
         r.rx_channel("x_");
         r.channel_cell("x_lc_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
         // Linked to the CDR PLL and an LC PLL, with no receive buffer.
         r.link("x", "x_cdr_pll");
         r.link("x", "x_lc_pll");
     }},
    {"TransmitBufferWithoutCgb", "fpp_cells.size() == 1", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         hrum_fed_snmm(r);
         r.rx_channel("x_");
         // A transmit buffer in its cluster, with no CGB cluster beside it.
         r.cluster("x_tx_ch", "HSSI_TX_CHANNEL_CLUSTER");
         r.channel_cell("x_tx_buf", CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "HSSI_PMA_TX_BUF", "x_tx_ch");
         r.link("x", "x_rx_buf");
         r.link("x", "x_tx_buf");
     }},
    {"CgbWithoutAtom", "cgb_payload != -1", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         hrum_fed_snmm(r);
         r.rx_channel("x_");
         r.cluster("x_tx_ch", "HSSI_TX_CHANNEL_CLUSTER");
         r.channel_cell("x_tx_buf", CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "HSSI_PMA_TX_BUF", "x_tx_ch");
         // A CGB cluster that holds no atom.
         r.cluster("x_cgb", "HSSI_PMA_TX_CGB", "x_tx_ch");
         r.link("x", "x_rx_buf");
         r.link("x", "x_tx_buf");
     }},
    {"ReferenceClockMuxWithoutAtom", "refclk_payload != -1", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         hrum_fed_snmm(r);
         // A reference clock mux cluster with no atom, and no receive channel.
         r.cluster("x_cdr_mux", "CDR_PLL_MUX_CLUSTER");
         r.channel_cell("x_cdr_pll", CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "CDR_PLL", "x_cdr_mux");
         r.cluster("x_refclk_mux", "HSSI_PMA_CDR_REFCLK_SELECT_MUX", "x_cdr_mux");
         r.link("x", "x_cdr_pll");
     }},
    {"NoChannelAtom", "(*snmm_cell_group)->get_channel_atom_id_vec_size() > 0", false,
     [](FTK_TEST_HSSI_RECONFIG& r) {
         hrum_fed_snmm(r);
         r.rx_channel("x_");
         // Linked only to x_rx_ch.
         r.link("x", "x_rx_ch");
     }},
};

}  // namespace

class FtkHssiReconfigUserMapExits : public ::testing::TestWithParam<HRUM_EXIT_CASE> {};

// An internal error anywhere in the discovery leaves no record behind once the fit ends
// the operation, as every fit does.
TEST_P(FtkHssiReconfigUserMapExits, InternalErrorsLeaveNothingOfTheOperation) {
    const HRUM_EXIT_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    c.design(r);
    std::vector<std::pair<std::string, std::string>> settings;
    if (c.strict) settings.emplace_back("ftk_hssi_reconfig_strict_mode", "on");
    // Right after start exactly one operation record is live, and no other tracked record is.
    FTK_HSSI_RECONFIG_OP* op = r.start(settings);
    EXPECT_EQ(hrum_live_records(), (std::map<std::string, uint64_t>{{"FTK_HSSI_RECONFIG_OP", 1}}));
    // The build must fail on exactly the check the case names.
    FTK_EXPECT_INTERNAL_ERROR(op->build(r.fixture().env()), c.condition);
    // After destroy_op, no tracked record may stay live, MIO_FILE records included.
    FTK_HSSI_RECONFIG_OP::destroy_op();
    EXPECT_EQ(hrum_live_records(), (std::map<std::string, uint64_t>{}));
}

INSTANTIATE_TEST_SUITE_P(Exits, FtkHssiReconfigUserMapExits, ::testing::ValuesIn(s_hrum_exit_cases),
                         [](const ::testing::TestParamInfo<HRUM_EXIT_CASE>& info) { return info.param.name; });
