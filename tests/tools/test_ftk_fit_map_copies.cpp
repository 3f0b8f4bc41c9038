// The copies of TRV44H's channel map in the database folder: a fit killed at any of its
// first renames or removals leaves the earlier fit's copies whole for its fitted design,
// a folder at a copy's name is refused naming it, and a map that changes between two
// reads of one fit is the user's error.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design.h"
#include "host/design/design_scaled.h"
#include "host/fio/fio_file_system.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_driver.h"
#include "tests/support/ftk_test_files.h"

namespace {

namespace fs = std::filesystem;

const char* const s_mc_part = "--device TRV44H --size 4";

// The copies in a project's database folder, by name, with their text.
std::map<std::string, std::string> mc_copies(const fs::path& project) {
    std::map<std::string, std::string> copies;
    for (const std::string& name : ftk_test_folder_entries(project / "db"))
        if (name.rfind("reconfig_map_", 0) == 0) copies[name] = ftk_test_read_file(project / "db" / name);
    return copies;
}

// A map of 16 words of 32 bits, as every copy of TRV44H's is.
bool mc_whole_map(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != "32 16") return false;
    int words = 0;
    for (; std::getline(in, line); ++words)
        if (line.size() != 32 || line.find_first_not_of("01") != std::string::npos) return false;
    return words == 16;
}

pid_t mc_ended_pid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The working folder changed for the object's life.
struct MC_IN_FOLDER {
    fs::path before;
    explicit MC_IN_FOLDER(const fs::path& folder) : before(fs::current_path()) { fs::current_path(folder); }
    ~MC_IN_FOLDER() {
        std::error_code ignored;
        fs::current_path(before, ignored);
    }
    MC_IN_FOLDER(const MC_IN_FOLDER&) = delete;
    MC_IN_FOLDER& operator=(const MC_IN_FOLDER&) = delete;
};

// The read hook for one test, removed with it.
struct MC_READ_HOOK {
    explicit MC_READ_HOOK(std::function<void(const std::string&)> hook) { fio_set_read_hook(std::move(hook)); }
    ~MC_READ_HOOK() { fio_set_read_hook(nullptr); }
    MC_READ_HOOK(const MC_READ_HOOK&) = delete;
    MC_READ_HOOK& operator=(const MC_READ_HOOK&) = delete;
};

}  // namespace

// A fit killed on entering its n-th rename (the shipped map, then the copies one by one)
// or its first removal (a dead fit's temporary): every copy it leaves is a whole map,
// those it had not reached yet byte for byte, and the earlier fit's fitted design fits
// in the folder, which the next fit clears of the killed fit's temporaries.
TEST(FtkFitMapCopies, AFitKilledAtARenameOrARemovalLeavesCopiesTheEarlierDesignFits) {
    if (std::system("which strace > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is missing";
    FTK_TEST_FOLDER folder;
    const fs::path earlier = folder.path / "earlier";
    const fs::path fitted = folder.path / "fitted.json";
    const FTK_TEST_DRIVER_RUN first = ftk_test_run_driver(std::string(s_mc_part) + " --project-dir " +
                                                          earlier.string() + " --write-fitted-design " + fitted.string());
    ASSERT_EQ(first.status, 0) << first.output;
    const std::map<std::string, std::string> copies = mc_copies(earlier);
    ASSERT_EQ(copies.size(), 4u);
    const std::string ended = std::to_string(mc_ended_pid());
    const struct {
        const char* calls;
        int when;
        // Copies numbered from this one on were not reached.
        int untouched_from;
    } cases[] = {
        {"unlink,unlinkat", 1, 0},
        {"rename,renameat,renameat2", 1, 0},
        {"rename,renameat,renameat2", 2, 0},
        {"rename,renameat,renameat2", 3, 1},
        {"rename,renameat,renameat2", 4, 2},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.calls) + " " + std::to_string(c.when));
        const fs::path project = folder.path / ("p" + std::to_string(index++));
        fs::copy(earlier, project, fs::copy_options::recursive);
        std::ofstream(project / "db" / (".mio_" + ended + "_0")) << "half\n";
        // The sanitizers' leak check cannot run under a tracer.
        const FTK_TEST_DRIVER_RUN killed = ftk_test_run_command(
            std::string("ASAN_OPTIONS=detect_leaks=0 strace -f -o /dev/null -e trace=") + c.calls + " -e inject=" +
            c.calls + ":signal=KILL:when=" + std::to_string(c.when) + " " + FTK_TEST_BIN_DIR + "/ftk-fit " +
            s_mc_part + " --project-dir " + project.string() + " 2>&1");
        EXPECT_NE(killed.status, 0) << killed.output;
        EXPECT_FALSE(ftk_test_output_has(killed, "\nfit: ")) << killed.output;
        const std::map<std::string, std::string> left = mc_copies(project);
        ASSERT_EQ(left.size(), copies.size());
        for (const auto& [name, text] : left) {
            EXPECT_TRUE(mc_whole_map(text)) << name;
            if (std::stoi(name.substr(13)) >= c.untouched_from) {
                EXPECT_EQ(text, copies.at(name)) << name;
            }
        }
        const FTK_TEST_DRIVER_RUN refit = ftk_test_run_driver(std::string(s_mc_part) + " --mem-report --project-dir " +
                                                              project.string() + " --design " + fitted.string());
        EXPECT_EQ(refit.status, 0) << refit.output;
        EXPECT_TRUE(ftk_test_output_has(refit, "fit: succeeded (0 errors")) << refit.output;
        EXPECT_FALSE(ftk_test_output_has(refit, "Internal Error")) << refit.output;
        EXPECT_TRUE(ftk_test_output_has(refit, "segment FTK: 0 live objects, 0 bytes")) << refit.output;
        EXPECT_TRUE(ftk_test_hidden_entries(project / "db").empty());
        EXPECT_EQ(ftk_test_hidden_entries(project), std::set<std::string>{".ftk_lock"});
    }
}

// A folder at a copy's name is not the earlier copy: the fit fails naming it, the folder
// stays, and nothing is left allocated.
TEST(FtkFitMapCopies, AFolderAtACopysNameIsRefusedNamingIt) {
    FTK_TEST_FOLDER folder;
    const fs::path project = folder.path / "p";
    fs::create_directories(project / "db" / "reconfig_map_0.mif" / "kept");
    const FTK_TEST_DRIVER_RUN run =
        ftk_test_run_driver("--device TRV44H --mem-report --project-dir " + project.string());
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_TRUE(ftk_test_output_has(
        run, "Error (184054): Can't use the memory content map file \"db/reconfig_map_0.mif\" of the transceiver "
             "reconfiguration controller (BXL_XCVR_RECONFIG) associated with block "))
        << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, " -- the copy can't be written: Is a directory\n")) << run.output;
    EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "segment FTK: 0 live objects, 0 bytes")) << run.output;
    EXPECT_TRUE(fs::is_directory(project / "db" / "reconfig_map_0.mif" / "kept"));
    EXPECT_TRUE(ftk_test_hidden_entries(project / "db").empty());
}

// The user's map is read three times before it is copied and the copy several times
// after: at each of those reads the file found broken, gone or holding other words is
// error 184054 naming it and why; the fit fails, with no internal error and nothing left
// allocated.
TEST(FtkFitMapCopies, AMapThatChangesUnderTheFitIsTheUsersError) {
    const std::string other_words = [] {
        std::string text = "32 16\n";
        for (int i = 0; i < 16; ++i) text += std::string(32, '1') + "\n";
        return text;
    }();
    const struct {
        const char* file;
        int read;          // of the file, from 1
        const char* text;  // null: removed
        const char* reason;
    } cases[] = {
        {"reconfig_channel_map.mif", 2, "32 16\n0101\n", "line 2 is not a word of the word size"},
        {"reconfig_channel_map.mif", 3, "32 16\n0101\n", "line 2 is not a word of the word size"},
        {"reconfig_channel_map.mif", 2, nullptr, "the file does not exist"},
        {"reconfig_channel_map.mif", 3, other_words.c_str(), "the file changed while the fit ran"},
        {"db/reconfig_map_0.mif", 1, other_words.c_str(), "the file changed while the fit ran"},
        {"db/reconfig_map_0.mif", 2, "32 16\n0101\n", "line 2 is not a word of the word size"},
        {"db/reconfig_map_0.mif", 3, nullptr, "the file does not exist"},
        {"db/reconfig_map_0.mif", 4, "", "the file is empty"},
        {"db/reconfig_map_0.mif", 5, other_words.c_str(), "the file changed while the fit ran"},
        {"db/reconfig_map_0.mif", 6, nullptr, "the file does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " read " + std::to_string(c.read));
        FTK_TEST_FOLDER folder;
        const MC_IN_FOLDER in_folder(folder.path);
        const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name("TRV44H");
        std::string error;
        DESIGN* design = design_create_for_part(part, 1, &error);
        ASSERT_NE(design, nullptr) << error;
        ASSERT_TRUE(design_write_memory_files(*design, &error)) << error;
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, catalogue_build_device(part));
        const FTK_TEST_LIBRARY_OBJECTS library_objects;
        int reads = 0;
        const MC_READ_HOOK hook([&](const std::string& name) {
            if (name != c.file || ++reads != c.read) return;
            if (c.text == nullptr)
                fs::remove(name);
            else
                std::ofstream(name, std::ios::trunc) << c.text;
        });
        EXPECT_FALSE(compile.run());
        EXPECT_GE(reads, c.read);
        const std::vector<MSG_RECORD> errors = compile.capture().records_with_number(184054);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text.rfind(std::string("Can't use the memory content map file \"") + c.file + "\"", 0), 0u)
            << errors[0].text;
        EXPECT_NE(errors[0].text.find(std::string(" -- ") + c.reason), std::string::npos) << errors[0].text;
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(library_objects.left(), 0u);
    }
}
