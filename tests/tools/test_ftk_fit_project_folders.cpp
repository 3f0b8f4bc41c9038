// The project folder at its edges: a database folder whose owner record cannot be read
// is never taken over, a refused fit writes nothing, nothing reaches a folder a link put
// at db/ during the fit, a reader that stops taking the report fails the run, a
// hard-linked copy is a project of its own, a read-only project fits when it writes
// nothing there, and what killed fits left beside an output goes at the next write.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_driver.h"
#include "tests/support/ftk_test_files.h"

namespace {

namespace fs = std::filesystem;

const std::string s_pjf_part = "--device TRV44H";

// The driver with fixed arguments, after `prefix` (another user's, say).
FTK_TEST_DRIVER_RUN pjf_run(const std::string& arguments, const std::string& prefix = std::string()) {
    return ftk_test_run_command(prefix + "timeout -s KILL 600 " + std::string(FTK_TEST_BIN_DIR) + "/ftk-fit " +
                                arguments + " 2>&1");
}

// The files of a project's database folder, hidden ones included, with their text.
std::map<std::string, std::string> pjf_db_files(const fs::path& project) {
    std::map<std::string, std::string> files;
    for (const std::string& name : ftk_test_folder_entries(project / "db"))
        if (fs::is_regular_file(fs::symlink_status(project / "db" / name)))
            files[name] = ftk_test_read_file(project / "db" / name);
    return files;
}

// Every path below a folder, with what it is and, for a file, its text.
std::map<std::string, std::string> pjf_tree(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ignored)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        tree[name] = entry.is_regular_file() ? ftk_test_read_file(entry.path()) : "(not a file)";
    }
    return tree;
}

// A folder and what is below it made read-only for the object's life.
struct PJF_READ_ONLY {
    fs::path folder;
    explicit PJF_READ_ONLY(const fs::path& path) : folder(path) { set(false); }
    ~PJF_READ_ONLY() { set(true); }
    PJF_READ_ONLY(const PJF_READ_ONLY&) = delete;
    PJF_READ_ONLY& operator=(const PJF_READ_ONLY&) = delete;
    void set(bool writable) {
        std::error_code ignored;
        const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        const fs::perm_options how = writable ? fs::perm_options::add : fs::perm_options::remove;
        fs::permissions(folder, writable ? fs::perms::owner_write : write, how, ignored);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, ignored))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), writable ? fs::perms::owner_write : write, how, ignored);
    }
};

// A project `b` whose db/ is a link to project `a`'s, which an earlier fit made and
// recorded: `a`'s copies and record, to compare with after a fit of `b`.
struct PJF_SHARED_DB {
    FTK_TEST_FOLDER folder;
    fs::path a;
    fs::path b;
    std::map<std::string, std::string> a_files;
    PJF_SHARED_DB() : a(folder.path / "a"), b(folder.path / "b") {
        const FTK_TEST_DRIVER_RUN first = pjf_run(s_pjf_part + " --project-dir " + a.string());
        EXPECT_EQ(first.status, 0) << first.output;
        fs::create_directories(b);
        fs::create_directory_symlink("../a/db", b / "db");
        a_files = pjf_db_files(a);
        EXPECT_EQ(a_files.count(".ftk_project"), 1u);
        EXPECT_EQ(a_files.count("reconfig_map_0.mif"), 1u);
    }
    std::string fit_b() const { return s_pjf_part + " --project-dir " + b.string(); }
    // `b` was refused before it wrote anything, and `a`'s files are as they were.
    void expect_nothing_written() const {
        EXPECT_EQ(ftk_test_folder_entries(b), std::set<std::string>{"db"});
        EXPECT_EQ(pjf_db_files(a), a_files);
    }
};

}  // namespace

// A record of the project a db/ serves that is a folder, a link or a FIFO, or that the
// system refuses to open, refuses the fit of the project whose db/ leads there, at
// once (a FIFO never holds it up), naming the record and why; the record stays as it
// is and nothing of the other project's is replaced.
TEST(FtkFitProjectFolders, AnOwnerRecordThatIsNoReadableFileRefusesTheFit) {
    PJF_SHARED_DB shared;
    const fs::path record = shared.a / "db" / ".ftk_project";
    const std::string refused =
        "ftk-fit: project folder '" + shared.b.string() +
        "' cannot use its database folder db: its record .ftk_project ";
    const struct {
        const char* name;
        std::function<void()> plant;
        fs::file_type type;
        const char* said;
    } planted[] = {
        {"folder", [&] { fs::create_directory(record); }, fs::file_type::directory, "is a folder, not a regular file"},
        {"link", [&] { fs::create_symlink(shared.a / "reconfig_channel_map.mif", record); }, fs::file_type::symlink,
         "is a symbolic link, not a regular file"},
        {"FIFO", [&] { ASSERT_EQ(mkfifo(record.c_str(), 0644), 0); }, fs::file_type::fifo,
         "is a FIFO, not a regular file"},
    };
    for (const auto& c : planted) {
        SCOPED_TRACE(c.name);
        fs::remove_all(record);
        c.plant();
        const auto started = std::chrono::steady_clock::now();
        const FTK_TEST_DRIVER_RUN run = pjf_run(shared.fit_b());
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, refused + c.said + "\n");
        EXPECT_EQ(fs::symlink_status(record).type(), c.type);
        EXPECT_EQ(ftk_test_folder_entries(shared.b), std::set<std::string>{"db"});
        EXPECT_EQ(ftk_test_read_file(shared.a / "db" / "reconfig_map_0.mif"), shared.a_files["reconfig_map_0.mif"]);
    }
    fs::remove_all(record);
    std::ofstream(record) << shared.a_files[".ftk_project"];

    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    // The first call that names a's db/ in b's fit is the record's open.
    for (const auto& [injection, reason] : std::vector<std::pair<std::string, std::string>>{
             {"error=EIO", "Input/output error"}, {"error=EMFILE", "Too many open files"}}) {
        SCOPED_TRACE(injection);
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_run_driver_traced(shared.fit_b(), "openat", 1, injection, "",
                                       fs::canonical(shared.a / "db").string());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, refused + "cannot be read: " + reason + "\n");
        shared.expect_nothing_written();
    }
}

// A record another user cannot read is theirs to mend, never to replace: the fit of a
// project of theirs whose db/ leads there is refused naming it and why.
TEST(FtkFitProjectFolders, AnOwnerRecordTheUserCannotReadRefusesTheFit) {
    std::string as_user;
    if (!ftk_test_unprivileged_prefix(&as_user)) GTEST_SKIP() << "cannot run as an unprivileged user";
    PJF_SHARED_DB shared;
    ftk_test_let_others_in(shared.b);
    const fs::path record = shared.a / "db" / ".ftk_project";
    fs::permissions(record, fs::perms::none);
    const FTK_TEST_DRIVER_RUN run = pjf_run(shared.fit_b(), as_user);
    fs::permissions(record, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "ftk-fit: project folder '" + shared.b.string() +
                              "' cannot use its database folder db: its record .ftk_project cannot be read: "
                              "Permission denied\n");
    shared.expect_nothing_written();
}

// The driver decides at its one open of db/ whether the folder serves the project: an
// open of it the system refuses, at whichever of the first calls that name it, refuses
// the fit with the reason before anything is written, and the fit never runs after a
// refusal is printed.
TEST(FtkFitProjectFolders, AFailedOpenOfTheDatabaseFolderRefusesBeforeAnythingIsWritten) {
    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    PJF_SHARED_DB shared;
    const std::string named = "ftk-fit: project folder '" + shared.b.string() + "' ";
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        const FTK_TEST_DRIVER_RUN run =
            ftk_test_run_driver_traced(shared.fit_b(), "openat", n, "error=EMFILE", "", "db");
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, named + (n == 1 ? "cannot use its database folder db: it cannot be opened: Too many open "
                                                "files\n"
                                              : "shares its database folder db with project folder '" +
                                                    fs::canonical(shared.a).string() +
                                                    "'; a database folder serves one project\n"));
        shared.expect_nothing_written();
    }
}

// An open in the database folder that the system refuses, at any of the fit's first
// ones there or its last, is told with the system's reason: as a refusal, an error
// naming the file (never as a file that changed), or the warning that the project could
// not be recorded; the copy keeps its bytes.
TEST(FtkFitProjectFolders, AFailedOpenInTheDatabaseFolderIsToldNeverAsAChange) {
    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    FTK_TEST_FOLDER folder;
    const fs::path earlier = folder.path / "earlier";
    ASSERT_EQ(pjf_run(s_pjf_part + " --project-dir " + earlier.string()).status, 0);
    const std::string copy = ftk_test_read_file(earlier / "db" / "reconfig_map_0.mif");
    const fs::path traced = folder.path / "traced";
    fs::copy(earlier, traced, fs::copy_options::recursive);
    const fs::path trace = folder.path / "trace.txt";
    ASSERT_EQ(ftk_test_run_driver_traced(s_pjf_part + " --project-dir " + traced.string(), "openat", 0, "",
                                         trace.string())
                  .status,
              0);
    std::vector<int> numbers = ftk_test_traced_calls(trace, {"/db"});
    ASSERT_GE(numbers.size(), 9u);
    const int last = numbers.back();
    numbers.resize(8);
    numbers.push_back(last);
    int index = 0;
    for (int number : numbers) {
        SCOPED_TRACE(number);
        const fs::path project = folder.path / ("p" + std::to_string(index++));
        fs::copy(earlier, project, fs::copy_options::recursive);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver_traced(s_pjf_part + " --project-dir " + project.string(),
                                                                   "openat", number, "error=EMFILE");
        EXPECT_FALSE(ftk_test_output_has(run, "changed")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "Too many open files")) << run.output;
        if (run.status == 2) {
            EXPECT_EQ(ftk_test_driver_lines(run.output).size(), 1u) << run.output;
        }
        EXPECT_EQ(ftk_test_read_file(project / "db" / "reconfig_map_0.mif"), copy);
    }
}

namespace {

// A TRV44H fit at size 16 in a new project folder while, from the moment the fit has
// made db/, it is swapped again and again for a link to `outside`.
FTK_TEST_DRIVER_RUN pjf_fit_swapping_database_folder(const fs::path& project, const fs::path& outside, int* swaps) {
    const fs::path db = project / "db";
    const fs::path away = project / "db.away";
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        while (!stop) {
            struct stat info;
            if (lstat(db.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || rename(db.c_str(), away.c_str()) != 0) {
                usleep(100);
                continue;
            }
            ++*swaps;
            const bool linked = symlink(outside.c_str(), db.c_str()) == 0;
            usleep(1000);
            if (linked) unlink(db.c_str());
            rename(away.c_str(), db.c_str());
        }
    });
    const FTK_TEST_DRIVER_RUN run = pjf_run(s_pjf_part + " --size 16 --project-dir " + project.string());
    stop = true;
    swapper.join();
    return run;
}

}  // namespace

// db/ that a large fit made, swapped again and again during the fit for a link to a
// folder outside the project (ten fits, two at a time): nothing of the fit reaches that
// folder, the project is recorded in its own db/, and a fit that meets the link where
// it made db/ says so.
TEST(FtkFitProjectFolders, ADatabaseFolderTheFitMadeSwappedForALinkSendsNothingOutside) {
    FTK_TEST_FOLDER folder;
    const fs::path outside = folder.path / "outside";
    fs::create_directories(outside);
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const fs::path projects[] = {folder.path / ("p" + std::to_string(round)),
                                     folder.path / ("q" + std::to_string(round))};
        int swaps[2] = {0, 0};
        std::future<FTK_TEST_DRIVER_RUN> beside = std::async(std::launch::async, [&] {
            return pjf_fit_swapping_database_folder(projects[1], outside, &swaps[1]);
        });
        const FTK_TEST_DRIVER_RUN runs[] = {pjf_fit_swapping_database_folder(projects[0], outside, &swaps[0]),
                                            beside.get()};
        for (int i = 0; i < 2; ++i) {
            const FTK_TEST_DRIVER_RUN& run = runs[i];
            EXPECT_GT(swaps[i], 0);
            EXPECT_TRUE(ftk_test_folder_entries(outside).empty()) << run.output;
            EXPECT_FALSE(ftk_test_output_has(run, "Internal Error")) << run.output;
            if (run.status == 0) {
                EXPECT_EQ(ftk_test_read_file(projects[i] / "db" / ".ftk_project"),
                          fs::canonical(projects[i]).string() + "\n");
            } else {
                EXPECT_EQ(run.status, 1) << run.output;
                EXPECT_TRUE(ftk_test_output_has(run, "the database folder db cannot be opened: a symbolic link was "
                                                     "put at its path during the fit"))
                    << run.output;
            }
        }
    }
}

// A reader that stops taking the report (`| head -c 10`, or one that reads nothing) fails
// the run with status 2 and a line, never ends the driver by a signal; the report that
// fitted in the pipe is status 0. The file the fit wrote is whole either way.
TEST(FtkFitProjectFolders, AReaderThatStopsTakingTheReportFailsTheRun) {
    FTK_TEST_FOLDER folder;
    const fs::path status = folder.path / "status";
    const fs::path errors = folder.path / "errors";
    const fs::path fitted = folder.path / "fitted.json";
    const std::string driver = std::string(FTK_TEST_BIN_DIR) + "/ftk-fit --device DRL8A --project-dir " +
                               (folder.path / "p").string() + " --write-fitted-design " + fitted.string();
    const struct {
        const char* options;
        const char* reader;
    } cases[] = {
        {"", "true"},
        {"", "head -c 10"},
        {" --write-design /dev/stdout", "true"},
        {" --write-design /dev/stdout", "head -c 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " | " + c.reader);
        fs::remove(fitted);
        ftk_test_run_command("{ " + driver + c.options + " 2> " + errors.string() + "; echo $? > " + status.string() +
                             "; } | " + c.reader + " > /dev/null");
        const std::string code = ftk_test_read_file(status);
        const std::string said = ftk_test_read_file(errors);
        EXPECT_TRUE(code == "2\n" || code == "0\n") << code;
        if (code == "2\n") {
            EXPECT_NE(said.find(": Broken pipe\n"), std::string::npos) << said;
        }
        // A reader that takes nothing has left before the report's first write.
        if (std::string(c.reader) == "true" && std::string(c.options).empty()) {
            EXPECT_EQ(said, "ftk-fit: standard output: cannot write the report: Broken pipe\n");
        }
        if (fs::exists(fitted)) {
            EXPECT_TRUE(nlohmann::json::parse(ftk_test_read_file(fitted), nullptr, false).is_object());
        } else {
            // Only a design written before the fit stops the run before the fit.
            EXPECT_NE(std::string(c.options), "") << said;
        }
    }
}

// A copy of a project made with hard links (`cp -al`) is a project of its own: it fits
// while a fit of the original holds that one, a lock file an older fit left (a FIFO
// here) stands in neither's way, and neither replaces the other's files.
TEST(FtkFitProjectFolders, AHardLinkedCopyIsAProjectOfItsOwn) {
    FTK_TEST_FOLDER folder;
    const fs::path old_project = folder.path / "old";
    const fs::path copy = folder.path / "copy";
    ASSERT_EQ(pjf_run(s_pjf_part + " --project-dir " + old_project.string()).status, 0);
    ASSERT_EQ(mkfifo((old_project / ".ftk_lock").c_str(), 0644), 0);
    ASSERT_EQ(ftk_test_run_command("cp -al " + old_project.string() + " " + copy.string()).status, 0);
    const std::map<std::string, std::string> old_files = pjf_db_files(old_project);
    const fs::path fifo = folder.path / "design.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // The original's fit waits on its design output, holding its folders.
    std::future<FTK_TEST_DRIVER_RUN> running = std::async(std::launch::async, [&] {
        return pjf_run(s_pjf_part + " --project-dir " + old_project.string() + " --write-design " + fifo.string());
    });
    ASSERT_TRUE(ftk_test_wait_for_lock(old_project / "db"));
    const FTK_TEST_DRIVER_RUN copied = pjf_run(s_pjf_part + " --project-dir " + copy.string());
    EXPECT_EQ(copied.status, 0) << copied.output;
    EXPECT_TRUE(ftk_test_output_has(copied, "fit: succeeded (0 errors")) << copied.output;
    EXPECT_EQ(ftk_test_read_file(fifo).rfind("{\n  \"format\": \"ftk-design\"", 0), 0u);
    const FTK_TEST_DRIVER_RUN original = running.get();
    EXPECT_EQ(original.status, 0) << original.output;
    EXPECT_EQ(pjf_db_files(old_project), old_files);
    EXPECT_EQ(ftk_test_read_file(copy / "db" / ".ftk_project"), fs::canonical(copy).string() + "\n");
    EXPECT_EQ(ftk_test_read_file(copy / "db" / "reconfig_map_0.mif"), old_files.at("reconfig_map_0.mif"));
    EXPECT_TRUE(fs::is_fifo(old_project / ".ftk_lock"));
}

// A temporary that a fit killed while writing an output left beside it is removed by the
// next write of an output there; a running process's and other names stay.
TEST(FtkFitProjectFolders, ADeadFitsTemporaryBesideAnOutputGoesAtTheNextWrite) {
    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    FTK_TEST_FOLDER folder;
    const fs::path out = folder.path / "out";
    fs::create_directories(out);
    const std::string running = ".ftk_out_" + std::to_string(getpid()) + "_7";
    for (const char* option : {"--write-design", "--write-fitted-design"}) {
        SCOPED_TRACE(option);
        const std::string arguments = "--device DRL8A --project-dir " + (folder.path / "p").string() + " " + option +
                                      " " + (out / "d.json").string();
        const fs::path trace = folder.path / "trace.txt";
        ASSERT_EQ(ftk_test_run_driver_traced(arguments, "write", 0, "", trace.string()).status, 0);
        const std::vector<int> writes = ftk_test_traced_calls(trace, {"/out/.ftk_out_"});
        ASSERT_FALSE(writes.empty());
        const std::string earlier = ftk_test_read_file(out / "d.json");
        ftk_test_run_driver_traced(arguments, "write", writes[0], "signal=KILL");
        std::set<std::string> left = ftk_test_hidden_entries(out);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left.begin()->rfind(".ftk_out_", 0), 0u);
        EXPECT_EQ(ftk_test_read_file(out / "d.json"), earlier);
        std::ofstream(out / running) << "half\n";
        std::ofstream(out / ".ftk_out_notes") << "kept\n";
        const FTK_TEST_DRIVER_RUN next = pjf_run(arguments);
        EXPECT_EQ(next.status, 0) << next.output;
        EXPECT_EQ(ftk_test_hidden_entries(out), (std::set<std::string>{".ftk_out_notes", running}));
        EXPECT_EQ(ftk_test_read_file(out / "d.json"), earlier);
        fs::remove(out / running);
        fs::remove(out / ".ftk_out_notes");
    }
}

// A fit that writes nothing into a read-only project fits there as an unprivileged user,
// dumps switched on only warn that their folder cannot be made, and a fit that must
// write there is refused naming the project folder and why; nothing in it changes.
TEST(FtkFitProjectFolders, AReadOnlyProjectFitsWhenItWritesNothingThere) {
    std::string as_user;
    if (!ftk_test_unprivileged_prefix(&as_user)) GTEST_SKIP() << "cannot run as an unprivileged user";
    FTK_TEST_FOLDER folder;
    ftk_test_let_others_in(folder.path);
    const fs::path dralen = folder.path / "dralen";
    const fs::path torvik = folder.path / "torvik";
    ASSERT_EQ(pjf_run("--device DRL8A --project-dir " + dralen.string()).status, 0);
    ASSERT_EQ(pjf_run(s_pjf_part + " --project-dir " + torvik.string()).status, 0);
    const std::map<std::string, std::string> dralen_tree = pjf_tree(dralen);
    const std::map<std::string, std::string> torvik_tree = pjf_tree(torvik);
    const PJF_READ_ONLY dralen_read_only(dralen);
    const PJF_READ_ONLY torvik_read_only(torvik);

    const FTK_TEST_DRIVER_RUN again = pjf_run("--device DRL8A --project-dir " + dralen.string(), as_user);
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(ftk_test_output_has(again, "fit: succeeded (0 errors, 0 warnings)")) << again.output;
    const FTK_TEST_DRIVER_RUN dumped =
        pjf_run("--device DRL8A --set ftk_module_io_dump=on --project-dir " + dralen.string(), as_user);
    EXPECT_EQ(dumped.status, 0) << dumped.output;
    EXPECT_TRUE(ftk_test_output_has(dumped, "was not written: the dump folder ftk_dumps cannot be created: "
                                            "Permission denied\n"))
        << dumped.output;
    const FTK_TEST_DRIVER_RUN refused = pjf_run(s_pjf_part + " --project-dir " + torvik.string(), as_user);
    EXPECT_EQ(refused.status, 2) << refused.output;
    EXPECT_EQ(refused.output, "ftk-fit: project folder '" + torvik.string() +
                                  "': cannot write the design's memory file 'reconfig_channel_map.mif': "
                                  "Permission denied\n");
    EXPECT_EQ(pjf_tree(dralen), dralen_tree);
    EXPECT_EQ(pjf_tree(torvik), torvik_tree);
}
