// The copies of TRV44H's channel map in the database folder: a fit interrupted by a kill
// or a refused write at any moment leaves each earlier copy byte for byte, projects
// whose db/ folders are one folder never read each other's copies, a folder at a copy's
// name is refused naming it, a map that changes between two reads of one fit is the
// user's error, and the copy is the fit's own until it ends.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <sstream>
#include <memory>
#include <set>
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

// A re-fit in a folder with an earlier fit's copy, refused by the disk (full, or an I/O
// error) at each write of a file of the project, or killed at each rename or removal of
// a file: the copy is
// the earlier fit's byte for byte (the same fit places the same words, and nothing but
// the placed words ever stands at its name), nothing hidden is left but what a killed
// fit could not clear, and the next fit there fits the earlier fitted design.
TEST(FtkFitMapCopies, AnInterruptedFitLeavesEveryEarlierCopyByteForByte) {
    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    FTK_TEST_FOLDER folder;
    const fs::path earlier = folder.path / "earlier";
    const fs::path fitted = folder.path / "fitted.json";
    const FTK_TEST_DRIVER_RUN first = ftk_test_run_driver("--device TRV44H --project-dir " + earlier.string() +
                                                          " --write-fitted-design " + fitted.string());
    ASSERT_EQ(first.status, 0) << first.output;
    const std::map<std::string, std::string> copies = mc_copies(earlier);
    ASSERT_EQ(copies.size(), 1u);
    const auto refit = [](const fs::path& project) {
        return "--device TRV44H --project-dir " + project.string() + " --write-fitted-design " +
               (project / "fitted.json").string();
    };
    const std::vector<std::string> project_files = {"/.mio_", "/.ftk_out_", "/db/"};
    const struct {
        const char* calls;
        const char* injection;
        std::vector<std::string> parts;
    } kinds[] = {
        {"write", "error=ENOSPC", project_files},
        {"write", "error=EIO", project_files},
        {"rename,renameat,renameat2", "signal=KILL", {}},
        {"unlink,unlinkat", "signal=KILL", {}},
    };
    int index = 0;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(std::string(kind.calls) + " " + kind.injection);
        const fs::path traced = folder.path / ("traced" + std::to_string(index++));
        fs::copy(earlier, traced, fs::copy_options::recursive);
        const fs::path trace = folder.path / "trace.txt";
        ASSERT_EQ(ftk_test_run_driver_traced(refit(traced), kind.calls, 0, "", trace.string()).status, 0);
        const std::vector<int> numbers = ftk_test_traced_calls(trace, kind.parts);
        // The memory file, the copy, the fitted design; the copy written more than once.
        EXPECT_GE(numbers.size(), 3u);
        for (int number : numbers) {
            SCOPED_TRACE(number);
            const fs::path project = folder.path / ("p" + std::to_string(index++));
            fs::copy(earlier, project, fs::copy_options::recursive);
            const FTK_TEST_DRIVER_RUN run =
                ftk_test_run_driver_traced(refit(project), kind.calls, number, kind.injection);
            // The fit fails, or goes on without recording its project in the folder.
            EXPECT_TRUE(run.status != 0 || ftk_test_output_has(run, "cannot write .ftk_project")) << run.output;
            EXPECT_EQ(mc_copies(project), copies);
            if (std::string(kind.injection) != "signal=KILL") {
                EXPECT_EQ(ftk_test_read_file(project / "db" / ".ftk_project"),
                          run.status != 0 ? fs::canonical(project).string() + "\n"
                                          : ftk_test_read_file(earlier / "db" / ".ftk_project"));
                EXPECT_EQ(ftk_test_hidden_entries(project / "db"), std::set<std::string>{".ftk_project"});
                EXPECT_TRUE(ftk_test_hidden_entries(project).empty());
                continue;
            }
            const FTK_TEST_DRIVER_RUN next = ftk_test_run_driver("--device TRV44H --mem-report --project-dir " +
                                                                 project.string() + " --design " + fitted.string());
            EXPECT_EQ(next.status, 0) << next.output;
            EXPECT_FALSE(ftk_test_output_has(next, "Internal Error")) << next.output;
            EXPECT_TRUE(ftk_test_output_has(next, "segment FTK: 0 live objects, 0 bytes")) << next.output;
            EXPECT_EQ(ftk_test_hidden_entries(project / "db"), std::set<std::string>{".ftk_project"});
            EXPECT_TRUE(ftk_test_hidden_entries(project).empty());
        }
    }
}

// Two projects whose db/ folders are links to one folder: the second is refused naming
// both, before it writes anything, whether a fit of the first runs or not, and the first
// re-fits its fitted design from its own copy. Once the first project's db/ no longer
// leads there, the folder serves the second.
TEST(FtkFitMapCopies, ProjectsThatShareADatabaseFolderNeverReadEachOthersCopies) {
    FTK_TEST_FOLDER folder;
    const fs::path shared = folder.path / "shared";
    const fs::path a = folder.path / "a";
    const fs::path b = folder.path / "b";
    fs::create_directories(shared);
    for (const fs::path& project : {a, b}) {
        fs::create_directories(project);
        fs::create_directory_symlink(shared, project / "db");
    }
    const FTK_TEST_DRIVER_RUN first = ftk_test_run_driver("--device TRV44H --project-dir " + a.string() +
                                                          " --write-fitted-design " + (a / "fitted.json").string());
    ASSERT_EQ(first.status, 0) << first.output;
    const std::map<std::string, std::string> copies = mc_copies(a);
    ASSERT_EQ(copies.size(), 1u);
    const std::string refused = "ftk-fit: project folder '" + b.string() +
                                "' shares its database folder db with project folder '" + fs::canonical(a).string() +
                                "'";
    const std::string second_arguments =
        "--device TRV44H --project-dir " + b.string() + " --write-fitted-design " + (b / "fitted.json").string();
    const FTK_TEST_DRIVER_RUN second = ftk_test_run_driver(second_arguments);
    EXPECT_EQ(second.status, 2) << second.output;
    EXPECT_EQ(second.output, refused + "; a database folder serves one project\n");
    EXPECT_FALSE(fs::exists(b / "fitted.json"));
    EXPECT_EQ(mc_copies(a), copies);

    // Meanwhile a re-fit of the first waits on its output, a FIFO, holding the folders.
    const fs::path fifo = folder.path / "design.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::future<FTK_TEST_DRIVER_RUN> running = std::async(std::launch::async, [&] {
        return ftk_test_run_driver("--device TRV44H --project-dir " + a.string() + " --design " +
                                   (a / "fitted.json").string() + " --write-design " + fifo.string());
    });
    ASSERT_TRUE(ftk_test_wait_for_lock(shared));
    const FTK_TEST_DRIVER_RUN meanwhile = ftk_test_run_driver(second_arguments);
    const std::string written = ftk_test_read_file(fifo);
    const FTK_TEST_DRIVER_RUN refit = running.get();
    EXPECT_EQ(meanwhile.status, 2) << meanwhile.output;
    EXPECT_EQ(meanwhile.output, refused + ", whose fit is running; a database folder serves one project\n");
    EXPECT_EQ(refit.status, 0) << refit.output;
    EXPECT_TRUE(ftk_test_output_has(refit, "fit: succeeded (0 errors")) << refit.output;
    EXPECT_EQ(written.rfind("{\n  \"format\": \"ftk-design\"", 0), 0u);
    // The re-fit read its own copy and wrote the next beside it.
    EXPECT_EQ(mc_copies(a).at("reconfig_map_0.mif"), copies.at("reconfig_map_0.mif"));
    EXPECT_EQ(mc_copies(a).size(), 2u);
    EXPECT_FALSE(fs::exists(b / "fitted.json"));

    fs::remove(a / "db");
    fs::create_directory(a / "db");
    const FTK_TEST_DRIVER_RUN taken = ftk_test_run_driver(second_arguments);
    EXPECT_EQ(taken.status, 0) << taken.output;
    EXPECT_EQ(ftk_test_read_file(shared / ".ftk_project"), fs::canonical(b).string() + "\n");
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
    EXPECT_EQ(ftk_test_hidden_entries(project / "db"), std::set<std::string>{".ftk_project"});
}

namespace {

// TRV44H's embedded design compiled in the working folder, with `hook` run before each
// read of a file through the host; whether it fitted.
bool mc_compile_with_hook(const std::function<void(const std::string&)>& hook, FTK_TEST_COMPILE** compiled,
                          std::unique_ptr<FTK_TEST_COMPILE>* owner) {
    const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name("TRV44H");
    std::string error;
    DESIGN* design = design_create_for_part(part, 1, &error);
    EXPECT_NE(design, nullptr) << error;
    if (design == nullptr || !design_write_memory_files(*design, &error)) return false;
    owner->reset(new FTK_TEST_COMPILE(DEV_FAMILY_TORVIK, design, catalogue_build_device(part)));
    *compiled = owner->get();
    const MC_READ_HOOK reads(hook);
    return (*compiled)->run();
}

}  // namespace

// The user's map is read three times before it is copied: at each of those reads the
// file found broken, gone or holding other words is error 184054 naming it and why;
// the fit fails, with no internal error and nothing left allocated.
TEST(FtkFitMapCopies, AMapThatChangesUnderTheFitIsTheUsersError) {
    const std::string other_words = [] {
        std::string text = "32 16\n";
        for (int i = 0; i < 16; ++i) text += std::string(32, '1') + "\n";
        return text;
    }();
    const struct {
        int read;          // of the file, from 1
        const char* text;  // null: removed
        const char* reason;
    } cases[] = {
        {2, "32 16\n0101\n", "line 2 is not a word of the word size"},
        {3, "32 16\n0101\n", "line 2 is not a word of the word size"},
        {2, nullptr, "the file does not exist"},
        {3, other_words.c_str(), "the file changed while the fit ran"},
    };
    const std::string map = "reconfig_channel_map.mif";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        FTK_TEST_FOLDER folder;
        const MC_IN_FOLDER in_folder(folder.path);
        const FTK_TEST_LIBRARY_OBJECTS library_objects;
        int reads = 0;
        FTK_TEST_COMPILE* compile = nullptr;
        std::unique_ptr<FTK_TEST_COMPILE> owner;
        EXPECT_FALSE(mc_compile_with_hook(
            [&](const std::string& name) {
                if (name != map || ++reads != c.read) return;
                if (c.text == nullptr)
                    fs::remove(name);
                else
                    std::ofstream(name, std::ios::trunc) << c.text;
            },
            &compile, &owner));
        ASSERT_NE(compile, nullptr);
        EXPECT_GE(reads, c.read);
        const std::vector<MSG_RECORD> errors = compile->capture().records_with_number(184054);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text.rfind("Can't use the memory content map file \"" + map + "\"", 0), 0u)
            << errors[0].text;
        EXPECT_NE(errors[0].text.find(std::string(" -- ") + c.reason), std::string::npos) << errors[0].text;
        EXPECT_TRUE(compile->capture().internal_errors().empty());
        owner.reset();
        EXPECT_EQ(library_objects.left(), 0u);
    }
}

// Until the fit ends, its copy waits under a name of its own that the fit alone reads:
// whatever is put at the copy's name at a read of it, the first, the last or one
// between (other words, a broken map, nothing), is neither read nor kept, and the fit
// ends with its own words there.
TEST(FtkFitMapCopies, TheCopyIsTheFitsOwnUntilItEnds) {
    const std::string copy = "db/reconfig_map_0.mif";
    std::string undisturbed;
    int copy_reads = 0;
    {
        FTK_TEST_FOLDER folder;
        const MC_IN_FOLDER in_folder(folder.path);
        FTK_TEST_COMPILE* compile = nullptr;
        std::unique_ptr<FTK_TEST_COMPILE> owner;
        ASSERT_TRUE(mc_compile_with_hook([&](const std::string& name) { copy_reads += name == copy; }, &compile,
                                         &owner));
        undisturbed = ftk_test_read_file(folder.path / copy);
        ASSERT_TRUE(mc_whole_map(undisturbed));
    }
    // Read at the build, at each check and each rewrite of the placed words.
    ASSERT_GE(copy_reads, 4);
    const char* const planted[] = {"32 16\n0101\n", "32 1\n11111111111111111111111111111111\n", nullptr};
    for (int read : {1, copy_reads / 2, copy_reads}) {
        SCOPED_TRACE(read);
        FTK_TEST_FOLDER folder;
        const MC_IN_FOLDER in_folder(folder.path);
        int reads = 0;
        FTK_TEST_COMPILE* compile = nullptr;
        std::unique_ptr<FTK_TEST_COMPILE> owner;
        const char* text = planted[read % 3];
        EXPECT_TRUE(mc_compile_with_hook(
            [&](const std::string& name) {
                if (name != copy || ++reads != read) return;
                if (text == nullptr)
                    fs::remove(name);
                else
                    std::ofstream(name, std::ios::trunc) << text;
            },
            &compile, &owner));
        ASSERT_NE(compile, nullptr);
        EXPECT_TRUE(compile->capture().records_with_number(184054).empty());
        EXPECT_EQ(ftk_test_read_file(folder.path / copy), undisturbed);
        EXPECT_TRUE(ftk_test_hidden_entries(folder.path / "db").empty());
    }
}
