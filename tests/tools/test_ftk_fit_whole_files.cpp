// What a fit writes is whole or absent: the user's outputs survive a full disk, dumps are
// never cut, one fit at a time holds a project folder, and what a killed fit left is
// cleared by the next. A full disk is a file-size limit here (no root rights needed).
// Outputs that are no files are written into, a report that cannot be written fails,
// and inputs are read whole, within bounds, before the project folder is taken.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>

#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_driver.h"
#include "tests/support/ftk_test_files.h"

namespace {

namespace fs = std::filesystem;

// The driver with fixed arguments, its files limited to `limit` bytes when not 0.
FTK_TEST_DRIVER_RUN wft_run(const std::string& arguments, size_t limit = 0) {
    const std::string prefix = limit == 0 ? "" : ftk_test_file_size_limit_prefix(limit);
    return ftk_test_run_command(prefix + "timeout -s KILL 600 " + std::string(FTK_TEST_BIN_DIR) + "/ftk-fit " +
                                arguments + " 2>&1");
}

void wft_write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A pid no process has any more.
pid_t wft_ended_pid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Below the size of the default design's JSON, above every other file its fit writes.
constexpr size_t s_wft_limit = 8192;

}  // namespace

// The design written before the fit and the one written after it: on a disk that cannot
// take them, the user's earlier file stays byte for byte, nothing is left beside it, and
// the driver names the file and the reason.
TEST(FtkFitWholeFiles, AnOutputTheDiskRefusesLeavesTheUsersFileAsItWas) {
    for (const char* option : {"--write-design", "--write-fitted-design"}) {
        SCOPED_TRACE(option);
        FTK_TEST_FOLDER folder;
        const fs::path out = folder.path / "out";
        fs::create_directories(out);
        const fs::path file = out / "design.json";
        wft_write(file, "the user's earlier design\n");
        const FTK_TEST_DRIVER_RUN run = wft_run(
            "--family torvik --project-dir " + (folder.path / "p").string() + " " + option + " " + file.string(),
            s_wft_limit);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "ftk-fit: " + file.string() + ": cannot write the file: File too large\n"))
            << run.output;
        EXPECT_EQ(ftk_test_read_file(file), "the user's earlier design\n");
        EXPECT_EQ(ftk_test_folder_entries(out), std::set<std::string>{"design.json"});
        if (std::string(option) == "--write-fitted-design") {
            EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;
        }
    }
}

// An output named through a symbolic link replaces the file the link leads to, so the
// link keeps working; a hard link to the old file keeps the old text.
TEST(FtkFitWholeFiles, AnOutputNamedThroughALinkReplacesTheFileItLeadsTo) {
    FTK_TEST_FOLDER folder;
    const fs::path kept = folder.path / "kept";
    fs::create_directories(kept);
    wft_write(kept / "design.json", "earlier\n");
    fs::create_hard_link(kept / "design.json", folder.path / "hard.json");
    fs::create_symlink("kept/design.json", folder.path / "link.json");
    const FTK_TEST_DRIVER_RUN run = wft_run("--family dralen --project-dir " + (folder.path / "p").string() +
                                            " --write-fitted-design " + (folder.path / "link.json").string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(folder.path / "link.json"));
    EXPECT_EQ(ftk_test_read_file(kept / "design.json").rfind("{\n  \"format\": \"ftk-design\"", 0), 0u);
    EXPECT_EQ(ftk_test_read_file(folder.path / "hard.json"), "earlier\n");
    EXPECT_EQ(ftk_test_folder_entries(kept), std::set<std::string>{"design.json"});
}

// A fit with every dump of its part on, on a disk that takes small files only: each dump
// is the one an unlimited fit writes, or absent with a warning naming it, nothing hidden
// is left, and the fit ends as it did.
TEST(FtkFitWholeFiles, EveryDumpIsWholeOrAbsentOnAFullDisk) {
    const std::string dumps_on =
        " --set ftk_dump_netlists=on --set ftk_module_clocks_dump=on --set ftk_module_clocks_create_device_dump=on"
        " --set ftk_module_clocks_dump_pads=on --set ftk_module_clocks_merge_dump_netlist=on"
        " --set ftk_module_io_dump=on --set ftk_fpp_debug=on --set ftk_dump_working_placement=on"
        " --set ftk_dump_post_check_netlist=on --set ftk_dll_input_op_dump=on --set ftk_mac_merge_debug=on"
        " --set ftk_mac_sign_ext_debug=on";
    FTK_TEST_FOLDER folder;
    const fs::path plain = folder.path / "plain";
    const fs::path limited = folder.path / "limited";
    const FTK_TEST_DRIVER_RUN unlimited_run = wft_run("--family torvik --project-dir " + plain.string() + dumps_on);
    ASSERT_EQ(unlimited_run.status, 0) << unlimited_run.output;
    const FTK_TEST_DRIVER_RUN limited_run =
        wft_run("--family torvik --project-dir " + limited.string() + dumps_on, s_wft_limit);
    EXPECT_EQ(limited_run.status, 0) << limited_run.output;
    EXPECT_TRUE(ftk_test_output_has(limited_run, "fit: succeeded (0 errors")) << limited_run.output;

    const std::set<std::string> written = ftk_test_folder_entries(plain / "ftk_dumps");
    const std::set<std::string> left = ftk_test_folder_entries(limited / "ftk_dumps");
    size_t kept = 0;
    size_t dropped = 0;
    for (const std::string& name : written) {
        SCOPED_TRACE(name);
        const std::string warning = "Warning (174000): Debug file ftk_dumps/" + name + " was not written: ";
        if (left.count(name) != 0) {
            ++kept;
            EXPECT_EQ(ftk_test_read_file(limited / "ftk_dumps" / name), ftk_test_read_file(plain / "ftk_dumps" / name));
            EXPECT_FALSE(ftk_test_output_has(limited_run, warning)) << limited_run.output;
        } else {
            ++dropped;
            EXPECT_TRUE(ftk_test_output_has(limited_run, warning + "File too large\n")) << limited_run.output;
        }
    }
    for (const std::string& name : left) EXPECT_EQ(written.count(name), 1u) << name;
    // The limit kept some dumps and refused others.
    EXPECT_GT(kept, 0u);
    EXPECT_GT(dropped, 0u);
    EXPECT_TRUE(ftk_test_hidden_entries(limited / "ftk_dumps").empty());
    EXPECT_TRUE(ftk_test_hidden_entries(limited).empty());
}

// A second fit in a folder while the first holds it is refused at once, before it
// writes anything, naming the folder; the first fit goes on and fits. The first waits on
// its design output, a FIFO, until the second has been refused. A fit that waits on an
// input, a FIFO without a writer yet, holds nothing: another fit there runs meanwhile.
TEST(FtkFitWholeFiles, ASecondFitInTheFolderIsRefusedWhileTheFirstRuns) {
    FTK_TEST_FOLDER folder;
    const fs::path project = folder.path / "p";
    const fs::path fifo = folder.path / "design.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::future<FTK_TEST_DRIVER_RUN> first = std::async(std::launch::async, [&] {
        return wft_run("--family dralen --write-design " + fifo.string() + " --project-dir " + project.string());
    });
    ASSERT_TRUE(ftk_test_wait_for_lock(project));
    const fs::path output = folder.path / "second.json";
    const FTK_TEST_DRIVER_RUN second =
        wft_run("--family dralen --project-dir " + project.string() + " --write-design " + output.string());
    EXPECT_EQ(second.status, 2) << second.output;
    EXPECT_EQ(second.output, "ftk-fit: project folder '" + project.string() + "' is in use by another fit\n");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(ftk_test_read_file(fifo).rfind("{\n  \"format\": \"ftk-design\"", 0), 0u);
    const FTK_TEST_DRIVER_RUN run = first.get();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;

    const fs::path settings = folder.path / "settings.fifo";
    ASSERT_EQ(mkfifo(settings.c_str(), 0644), 0);
    std::future<FTK_TEST_DRIVER_RUN> waiting = std::async(std::launch::async, [&] {
        return wft_run("--family dralen --ini " + settings.string() + " --project-dir " + project.string());
    });
    // Its writer opens once the fit reads: the fit waits on it from then on.
    int writer = -1;
    for (int tries = 0; writer < 0 && tries < 6000; ++tries) {
        writer = open(settings.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) usleep(10000);
    }
    ASSERT_GE(writer, 0) << waiting.get().output;
    EXPECT_EQ(wft_run("--family dralen --project-dir " + project.string()).status, 0);
    const std::string text = "ftk_fpp_debug=off\n";
    EXPECT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(writer);
    EXPECT_EQ(waiting.get().status, 0);
}

// An output named on the command line that is a character device, a FIFO or the
// driver's own standard output is written into as it is, never replaced: the device
// stays (/dev/full's refusal is told, naming it), the FIFO's reader gets the design, and
// /dev/stdout redirected to a file holds the report with the design where it was written.
TEST(FtkFitWholeFiles, AnOutputThatIsNoFileIsWrittenInto) {
    FTK_TEST_FOLDER folder;
    const std::string project = " --project-dir " + (folder.path / "p").string();
    const struct {
        const char* name;
        dev_t device;
        int status;
        const char* said;
    } devices[] = {
        {"null", makedev(1, 3), 0, nullptr},
        {"full", makedev(1, 7), 2, ": cannot write the file: No space left on device\n"},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        const fs::path node = folder.path / d.name;
        if (mknod(node.c_str(), S_IFCHR | 0666, d.device) != 0) {
            std::printf("mknod is not permitted here: %s not tried\n", d.name);
            continue;
        }
        const FTK_TEST_DRIVER_RUN run = wft_run("--family dralen --write-design " + node.string() + project);
        EXPECT_EQ(run.status, d.status) << run.output;
        if (d.said != nullptr) {
            EXPECT_TRUE(ftk_test_output_has(run, "ftk-fit: " + node.string() + d.said)) << run.output;
        }
        struct stat info;
        ASSERT_EQ(lstat(node.c_str(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        EXPECT_EQ(info.st_rdev, d.device);
    }

    const fs::path fifo = folder.path / "out.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::future<std::string> reader = std::async(std::launch::async, [&] { return ftk_test_read_file(fifo); });
    const FTK_TEST_DRIVER_RUN run = wft_run("--family dralen --write-design " + fifo.string() + project);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string json = reader.get();
    EXPECT_EQ(json.rfind("{\n  \"format\": \"ftk-design\"", 0), 0u);
    EXPECT_TRUE(fs::is_fifo(fifo));

    const fs::path log = folder.path / "log.txt";
    const FTK_TEST_DRIVER_RUN redirected = ftk_test_run_command(std::string(FTK_TEST_BIN_DIR) +
                                                                "/ftk-fit --family dralen --write-design /dev/stdout" +
                                                                project + " > " + log.string() + " 2>&1");
    EXPECT_EQ(redirected.status, 0) << redirected.output;
    const std::string text = ftk_test_read_file(log);
    const size_t summary = text.find("Design dralen_default (dralen): ");
    const size_t written = text.find(json);
    const size_t status = text.find("\nfit: succeeded (0 errors");
    EXPECT_NE(summary, std::string::npos) << text;
    EXPECT_NE(written, std::string::npos) << text;
    EXPECT_LT(summary, written);
    EXPECT_LT(written, status);
    EXPECT_TRUE(ftk_test_output_has(wft_run("--family dralen --write-design /dev/stdout" + project), json));
}

// A report that standard output cannot take is no success: status 2 and a line on
// standard error, whatever the fit did.
TEST(FtkFitWholeFiles, AReportThatCannotBeWrittenFails) {
    FTK_TEST_FOLDER folder;
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_command(std::string(FTK_TEST_BIN_DIR) +
                                                         "/ftk-fit --device TRV44H --project-dir " +
                                                         (folder.path / "p").string() + " 2>&1 > /dev/full");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_EQ(run.output, "ftk-fit: standard output: cannot write the report: No space left on device\n");
}

// The settings file and the design are read whole before the fit, within bounds far
// above a real one's: one without an end is refused in a line naming it, within
// seconds; one that does not read is told with the system's reason, an I/O error as
// one; a FIFO or the driver's standard input with a writer reads as the file does.
TEST(FtkFitWholeFiles, InputsAreReadWholeWithinBounds) {
    FTK_TEST_FOLDER folder;
    const std::string project = " --project-dir " + (folder.path / "p").string();
    const fs::path missing = folder.path / "missing.json";
    const std::string gone = "ftk-fit: " + missing.string() + ": cannot open the file: No such file or directory";
    const struct {
        std::string arguments;
        std::string line;
    } refused[] = {
        {"--ini /dev/zero", "ftk-fit: /dev/zero: line 1 is longer than 1048576 bytes"},
        {"--design /dev/zero", "ftk-fit: /dev/zero: is larger than 268435456 bytes"},
        {"--design " + missing.string(), gone},
        {"--ini " + missing.string(), gone},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments);
        const auto started = std::chrono::steady_clock::now();
        const FTK_TEST_DRIVER_RUN run = wft_run(c.arguments + project);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, c.line + "\n");
    }

    const fs::path design = folder.path / "design.json";
    const fs::path settings = folder.path / "settings.ini";
    const std::string settings_text = "ftk_module_io_dump=off\nenable_x4_groups_for_all_torvik_devices=on\n";
    ASSERT_EQ(wft_run("--device TRV44M-ES --set enable_x4_groups_for_all_torvik_devices=on --write-design " +
                      design.string() + project)
                  .status,
              0);
    wft_write(settings, settings_text);
    const std::string part = " --device TRV44M-ES";
    const FTK_TEST_DRIVER_RUN files =
        wft_run("--design " + design.string() + " --ini " + settings.string() + part + project);
    EXPECT_EQ(files.status, 0) << files.output;
    const fs::path design_fifo = folder.path / "design.fifo";
    const fs::path settings_fifo = folder.path / "settings.fifo";
    ASSERT_EQ(mkfifo(design_fifo.c_str(), 0644), 0);
    ASSERT_EQ(mkfifo(settings_fifo.c_str(), 0644), 0);
    const std::string design_text = ftk_test_read_file(design);
    std::future<void> writers = std::async(std::launch::async, [&] {
        wft_write(design_fifo, design_text);
        wft_write(settings_fifo, settings_text);
    });
    const FTK_TEST_DRIVER_RUN fifos =
        wft_run("--design " + design_fifo.string() + " --ini " + settings_fifo.string() + part + project);
    writers.get();
    EXPECT_EQ(fifos.status, 0) << fifos.output;
    EXPECT_EQ(ftk_test_driver_untimed(fifos.output), ftk_test_driver_untimed(files.output));
    const FTK_TEST_DRIVER_RUN stdin_run =
        ftk_test_run_command(std::string(FTK_TEST_BIN_DIR) + "/ftk-fit --design /dev/stdin --ini " + settings.string() +
                             part + project + " < " + design.string() + " 2>&1");
    EXPECT_EQ(stdin_run.status, 0) << stdin_run.output;
    EXPECT_EQ(ftk_test_driver_untimed(stdin_run.output), ftk_test_driver_untimed(files.output));

    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    const fs::path trace = folder.path / "trace.txt";
    const std::string read_design = "--design " + design.string() + " --ini " + settings.string() + part + project;
    ASSERT_EQ(ftk_test_run_driver_traced(read_design, "read", 0, "", trace.string()).status, 0);
    const std::vector<int> reads = ftk_test_traced_calls(trace, {design.string()});
    ASSERT_FALSE(reads.empty());
    const FTK_TEST_DRIVER_RUN failed = ftk_test_run_driver_traced(read_design, "read", reads[0], "error=EIO");
    EXPECT_EQ(failed.status, 2) << failed.output;
    EXPECT_EQ(failed.output, "ftk-fit: " + design.string() + ": cannot read the file: Input/output error\n");
}

// A memory file the system refuses to read (an I/O error at the first read of the map,
// at a read of its copy, and at the last, that of the RAM contents) is error 184054
// naming the file and the system's reason; nothing says the file changed.
TEST(FtkFitWholeFiles, AMemoryFileTheSystemCannotReadIsToldAsSuch) {
    if (!ftk_test_have_strace()) GTEST_SKIP() << "strace is missing";
    FTK_TEST_FOLDER folder;
    const fs::path project = folder.path / "p";
    const std::string arguments = "--device TRV44H --project-dir " + project.string();
    ASSERT_EQ(wft_run(arguments).status, 0);
    const fs::path trace = folder.path / "trace.txt";
    ASSERT_EQ(ftk_test_run_driver_traced(arguments, "read", 0, "", trace.string()).status, 0);
    const std::vector<int> reads = ftk_test_traced_calls(trace, {".mif", "/.mio_"});
    ASSERT_GE(reads.size(), 4u);
    for (int number : {reads.front(), reads[reads.size() / 2], reads.back()}) {
        SCOPED_TRACE(number);
        const FTK_TEST_DRIVER_RUN run = ftk_test_run_driver_traced(arguments, "read", number, "error=EIO");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, "Error (184054): Can't use the memory content map file \"")) << run.output;
        EXPECT_TRUE(ftk_test_output_has(run, " -- the file can't be read: Input/output error\n")) << run.output;
        EXPECT_FALSE(ftk_test_output_has(run, "changed")) << run.output;
    }
}

// The temporaries a killed fit left (outputs, memory files, database copies, dumps) are
// removed by the next fit in the folder, wherever a fit writes them; those of a process
// that still runs (another project's fit writing through a shared folder) stay, and so
// do names the fit never makes.
TEST(FtkFitWholeFiles, TheNextFitRemovesWhatAKilledFitLeftAndNoRunningFitsFiles) {
    FTK_TEST_FOLDER folder;
    const fs::path project = folder.path / "p";
    const std::string ended = std::to_string(wft_ended_pid());
    const std::string running = std::to_string(getpid());
    fs::create_directories(project / "db");
    fs::create_directories(project / "ftk_dumps");
    std::map<fs::path, bool> files = {
        {project / ".mio_notes", true},
        {project / "db" / ".mio_backup", true},
        {project / "db" / (".ftk_lock_" + ended + "_9"), true},
    };
    int number = 0;
    for (const fs::path& where : {project, project / "db", project / "ftk_dumps"}) {
        for (const char* prefix : {".ftk_out_", ".mio_", ".ftk_dump_"}) {
            const std::string suffix = "_" + std::to_string(number++);
            files[where / (prefix + ended + suffix)] = false;
            files[where / (prefix + running + suffix)] = true;
        }
    }
    for (const auto& [path, stays] : files) wft_write(path, "half\n");
    const FTK_TEST_DRIVER_RUN run = wft_run("--device TRV44H --project-dir " + project.string() +
                                            " --write-fitted-design " + (project / "fitted.json").string());
    EXPECT_EQ(run.status, 0) << run.output;
    for (const auto& [path, stays] : files) EXPECT_EQ(fs::exists(path), stays) << path;
}

// Temporaries named with the fit's own process id were a dead fit's (one in another pid
// namespace that had the id): the fit removes them at its start and fits.
TEST(FtkFitWholeFiles, TemporariesWithTheFitsOwnIdAreADeadFits) {
    FTK_TEST_FOLDER folder;
    const fs::path project = folder.path / "p";
    fs::create_directories(project / "db");
    fs::create_directories(project / "ftk_dumps");
    // The shell's id is the driver's once it execs it.
    const FTK_TEST_DRIVER_RUN run = ftk_test_run_command(
        "cd " + project.string() + " && for i in $(seq 0 15); do for t in .mio_ db/.mio_ .ftk_out_ db/.ftk_out_ "
        "ftk_dumps/.ftk_dump_; do echo half > $t$$_$i; done; done && exec " + FTK_TEST_BIN_DIR +
        "/ftk-fit --device TRV44H --project-dir . 2>&1");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ftk_test_hidden_entries(project).empty());
    EXPECT_EQ(ftk_test_hidden_entries(project / "db"), std::set<std::string>{".ftk_project"});
    EXPECT_TRUE(ftk_test_hidden_entries(project / "ftk_dumps").empty());
}

// Folders and files that cannot serve are refused in one line naming them and why.
TEST(FtkFitWholeFiles, FoldersThatCannotServeAreRefusedInOneLine) {
    FTK_TEST_FOLDER folder;
    fs::create_symlink(folder.path / "nowhere", folder.path / "dangling");
    const std::string long_name(300, 'd');
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"--dump-dir " + (folder.path / "dangling").string(),
         "ftk-fit: dump folder '" + (folder.path / "dangling").string() + "' is a symbolic link to nothing"},
        {"--dump-dir " + (folder.path / long_name).string(),
         "ftk-fit: dump folder '" + (folder.path / long_name).string() + "' cannot be used: File name too long"},
        {"--design " + folder.path.string(), "ftk-fit: " + folder.path.string() + ": is a folder, not a design file"},
        {"--ini " + folder.path.string(), "ftk-fit: " + folder.path.string() + ": is a folder, not a settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const FTK_TEST_DRIVER_RUN run =
            wft_run(c.arguments + " --project-dir " + (folder.path / "p").string());
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(run.output, c.line + "\n");
    }
    EXPECT_FALSE(fs::exists(folder.path / "nowhere"));
}
