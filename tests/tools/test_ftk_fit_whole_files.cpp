// What a fit writes is whole or absent: the user's outputs survive a full disk, dumps are
// never cut, one fit at a time holds a project folder, and what a killed fit left is
// cleared by the next. A full disk is a file-size limit here (no root rights needed).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    EXPECT_EQ(ftk_test_hidden_entries(limited), std::set<std::string>{".ftk_lock"});
}

// A second fit in a folder while the first holds it is refused at once, before it
// writes anything, naming the folder; the first fit goes on and fits. The first waits
// on its design, a FIFO, until the second has been refused.
TEST(FtkFitWholeFiles, ASecondFitInTheFolderIsRefusedWhileTheFirstRuns) {
    FTK_TEST_FOLDER folder;
    const fs::path project = folder.path / "p";
    const fs::path fifo = folder.path / "design.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const nlohmann::ordered_json design = ftk_test_default_design("dralen");
    ASSERT_TRUE(design.is_object());
    std::future<FTK_TEST_DRIVER_RUN> first = std::async(std::launch::async, [&] {
        return wft_run("--design " + fifo.string() + " --project-dir " + project.string());
    });
    // Open for writing once the first fit reads: it holds the folder by then.
    int writer = -1;
    for (int tries = 0; writer < 0 && tries < 6000; ++tries) {
        writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer < 0) usleep(10000);
    }
    ASSERT_GE(writer, 0) << first.get().output;
    const fs::path output = folder.path / "second.json";
    const FTK_TEST_DRIVER_RUN second =
        wft_run("--family dralen --project-dir " + project.string() + " --write-design " + output.string());
    EXPECT_EQ(second.status, 2) << second.output;
    EXPECT_EQ(second.output, "ftk-fit: project folder '" + project.string() + "' is in use by another fit\n");
    EXPECT_FALSE(fs::exists(output));
    const std::string text = design.dump(2);
    fcntl(writer, F_SETFL, fcntl(writer, F_GETFL) & ~O_NONBLOCK);
    EXPECT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(writer);
    const FTK_TEST_DRIVER_RUN run = first.get();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(ftk_test_output_has(run, "fit: succeeded (0 errors")) << run.output;
    // Held no longer: the next fit in the folder runs.
    EXPECT_EQ(wft_run("--family dralen --project-dir " + project.string()).status, 0);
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
