// Every debug dump of the library and the host, switched on by its setting, with a
// symbolic link, a hard link or a FIFO planted at its path: a dump written whole is a
// new file put in the planted one's place; an appended dump is refused with a warning
// and leaves what stands there alone. Nothing outside the dump folder changes, no dump
// waits on a FIFO, no temporary file stays, and the fit otherwise ends as it did
// without the plant.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it.
struct DLT_FOLDER {
    fs::path path;
    DLT_FOLDER() {
        std::string pattern = (fs::temp_directory_path() / "ftk_fit_dump_links_XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
        EXPECT_FALSE(path.empty()) << "cannot make a temporary folder";
    }
    ~DLT_FOLDER() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string dlt_read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The driver's output with the folder's path made neutral and the dumps' own warnings
// left out: what must not change when a link stands in a dump's way.
std::string dlt_outcome(const std::string& output, const fs::path& folder) {
    std::istringstream in(output);
    std::string result;
    for (std::string line; std::getline(in, line);) {
        if (line.find("(174000)") != std::string::npos) continue;
        // The summary counts the dumps' warnings too, and the time taken is the clock's.
        if (line.rfind("fit: ", 0) == 0) line = line.substr(0, line.rfind(", "));
        const size_t elapsed = line.find("elapsed time is");
        if (elapsed != std::string::npos) line.erase(elapsed);
        for (size_t at = line.find(folder.string()); at != std::string::npos; at = line.find(folder.string()))
            line.replace(at, folder.string().size(), "<folder>");
        result += line + "\n";
    }
    return result;
}

// The text with the folder's path made neutral.
std::string dlt_neutral(std::string text, const fs::path& folder) {
    for (size_t at = text.find(folder.string()); at != std::string::npos; at = text.find(folder.string()))
        text.replace(at, folder.string().size(), "<folder>");
    return text;
}

// The driver, killed when it has not ended in time: a dump that waits on a FIFO fails
// the test instead of hanging it.
FTK_TEST_DRIVER_RUN dlt_run_driver(const std::string& arguments) {
    return ftk_test_run_command("timeout -s KILL 300 " + std::string(FTK_TEST_BIN_DIR) + "/ftk-fit " + arguments +
                                " 2>&1");
}

// Entries of a dump folder under a temporary name (no dump's name starts with a point).
std::vector<std::string> dlt_temporaries(const fs::path& dumps) {
    std::vector<std::string> found;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(dumps, ignored))
        if (entry.path().filename().string().rfind('.', 0) == 0) found.push_back(entry.path().filename());
    return found;
}

struct DLT_ROW {
    const char* selector;
    // One or more "key=value" settings that switch the dump on.
    const char* settings;
    // The dump's file in the dump folder.
    const char* file;
    // Appended to, rather than written whole.
    bool append = false;
};

const DLT_ROW s_dlt_rows[] = {
    // The periphery placement utility: the atom netlist, the host's ATM file, the
    // periphery design, its placement and the device.
    {"--family torvik", "ftk_dump_netlists=on", "torvik_default.netlist_before_auto_promote_io_std"},
    {"--family torvik", "ftk_dump_netlists=on", "torvik_default.netlist_before_auto_promote_io_std.atm"},
    {"--family torvik", "ftk_dump_netlists=on", "fpp_design.before_auto_promote_io_std.1.txt"},
    {"--family torvik", "ftk_dump_netlists=on", "fpp_placement.before_auto_promote_io_std.1.txt"},
    {"--family torvik", "ftk_dump_netlists=on", "fpp_device.txt"},
    // The clock module.
    {"--family torvik", "ftk_module_clocks_dump=on", "ftk_module_clocks_clk_pin_connectivity.txt"},
    {"--family torvik", "ftk_module_clocks_dump=on", "ftk_module_clocks_pll_connectivity.txt"},
    {"--family torvik", "ftk_module_clocks_dump=on", "des_0.txt"},
    {"--family torvik", "ftk_module_clocks_dump=on", "dev_post1.txt"},
    {"--family torvik", "ftk_module_clocks_create_device_dump=on", "dev_clocks_create0.txt"},
    {"--family torvik", "ftk_module_clocks_dump_pads=on", "pads.txt"},
    {"--family torvik", "ftk_module_clocks_merge_dump_netlist=on", "torvik_default_clocks_before_merge_atoms1.abo"},
    // The I/O module and the bank utility.
    {"--family torvik", "ftk_module_io_dump=on", "ftk_module_io_bank_voltages.txt"},
    {"--family torvik", "ftk_fpp_debug=on", "ftk_io_bank_details.txt"},
    // The expert's and the host's placement and netlist dumps.
    {"--family torvik", "ftk_dump_working_placement=on", "torvik_default.fit_prep_final.placement"},
    {"--family torvik", "ftk_dump_post_check_netlist=on", "torvik_default_post_check_dump.abo"},
    {"--family torvik", "ftk_dll_input_op_dump=on", "ftk_dll_input_op.netlist_before.dump"},
    // DSP merging and sign extension.
    {"--family torvik", "ftk_mac_merge_debug=on", "ftk_mac_merge_info.echo"},
    {"--family torvik", "ftk_mac_merge_debug=on", "ftk_mac_pre_merge.echo"},
    {"--family torvik", "ftk_mac_sign_ext_debug=on", "ftk_mac_pre_sign_ext.echo"},
    // The LUT-mask remap test appends; the test itself fails the fit, with or without a link.
    {"--family torvik --set regtest_mode=on", "ftk_do_lutmask_remap_test=on", "regtest_eqn_combout.txt", true},
    // The Dralen LVDS and transceiver modules.
    {"--family dralen", "ftk_module_lvds_dump_netlist=on", "dralen_default_ftk_lvds_create_design_1.abo"},
    {"--family dralen", "ftk_module_lvds_debug=on", "ftk_module_lvds_dr_lvds_tx_io_location_debug.dump"},
    {"--family dralen", "ftk_module_lvds_debug=on", "ftk_module_lvds_dr_lvds_rx_io_location_debug.dump"},
    {"--family dralen", "ftk_module_lvds_debug=on", "ftk_module_lvds_dr_fifo_userdes_location_debug.dump"},
    {"--family dralen", "ftk_module_lvds_debug=on", "ftk_module_lvds_dr_serdes_dpa_location_debug.dump"},
    {"--family dralen", "ftk_module_hssi_debug=on", "ftk_dr_hssi_locations.txt"},
    {"--device DRL8L", "ftk_module_lvds_debug=on", "ftk_module_lvds_dr_dpa_clock_tree_debug.dump"},
    // The Torvik transceiver module and its reconfiguration.
    {"--device TRV44H", "ftk_module_hssi_debug=on", "ftk_hssi_locations.txt"},
    {"--device TRV44H", "ftk_hssi_reconfig_enable_debug_dump=on", "ftk_hssi_reconfig_op_dump_at_build_0.dmp"},
    {"--device TRV44H", "ftk_hssi_reconfig_enable_debug_dump=on", "ftk_hssi_reconfig_after_work.abo"},
    {"--device TRV44H", "ftk_hssi_reconfig_enable_fpp_debug_dump=on",
     "hssi_reconfig_op_fpp_design_dump_at_build.fppdmp"},
    {"--device TRV44H", "ftk_hssi_reconfig_enable_fpp_debug_dump=on",
     "hssi_reconfig_op_fpp_device_dump_at_build.fppdmp"},
};

// The settings of the rows of one selector, each once.
std::string dlt_settings(const std::string& selector) {
    std::set<std::string> seen;
    std::string arguments;
    for (const DLT_ROW& row : s_dlt_rows) {
        if (selector != row.selector) continue;
        std::istringstream in(row.settings);
        for (std::string setting; in >> setting;)
            if (seen.insert(setting).second) arguments += " --set " + setting;
    }
    return arguments;
}

enum DLT_PLANT { DLT_SYMBOLIC_LINK, DLT_HARD_LINK, DLT_FIFO };

// Why an appended dump is refused, by what is planted at its path.
const char* const s_dlt_append_reasons[] = {
    "a symbolic link stands at its path in the dump folder",
    "the file at its path in the dump folder has another hard link",
    "a FIFO stands at its path in the dump folder",
};

// A selector's fit without anything planted: its end and its dumps, each folder path
// made neutral. Once per selector and process.
struct DLT_PLAIN {
    FTK_TEST_DRIVER_RUN run;
    std::string outcome;
    std::map<std::string, std::string> dumps;
};

const DLT_PLAIN& dlt_plain(const std::string& selector) {
    static std::map<std::string, DLT_PLAIN> s_plain;
    auto found = s_plain.find(selector);
    if (found != s_plain.end()) return found->second;
    DLT_FOLDER plain;
    DLT_PLAIN& result = s_plain[selector];
    result.run = dlt_run_driver(selector + dlt_settings(selector) + " --project-dir " + (plain.path / "p").string());
    result.outcome = dlt_outcome(result.run.output, plain.path);
    const fs::path dumps = plain.path / "p" / "ftk_dumps";
    for (const DLT_ROW& row : s_dlt_rows) {
        if (selector != row.selector) continue;
        EXPECT_TRUE(fs::is_regular_file(dumps / row.file)) << row.file << "\n" << result.run.output;
        result.dumps[row.file] = dlt_neutral(dlt_read(dumps / row.file), plain.path);
    }
    EXPECT_TRUE(dlt_temporaries(dumps).empty()) << ::testing::PrintToString(dlt_temporaries(dumps));
    return result;
}

void dlt_check_planted(DLT_PLANT plant) {
    std::vector<std::string> selectors;
    for (const DLT_ROW& row : s_dlt_rows)
        if (std::find(selectors.begin(), selectors.end(), row.selector) == selectors.end())
            selectors.push_back(row.selector);
    for (const std::string& selector : selectors) {
        SCOPED_TRACE(selector);
        const DLT_PLAIN& without = dlt_plain(selector);

        // Each link leads to a file of its own outside the dump folder.
        DLT_FOLDER planted;
        const fs::path dumps = planted.path / "p" / "ftk_dumps";
        fs::create_directories(dumps);
        std::map<std::string, fs::path> targets;
        for (const DLT_ROW& row : s_dlt_rows) {
            if (selector != row.selector) continue;
            const fs::path target = planted.path / (std::string("target_") + row.file);
            std::ofstream(target) << "kept " << row.file << "\n";
            targets[row.file] = target;
            switch (plant) {
                case DLT_SYMBOLIC_LINK: fs::create_symlink(target, dumps / row.file); break;
                case DLT_HARD_LINK: fs::create_hard_link(target, dumps / row.file); break;
                case DLT_FIFO: ASSERT_EQ(mkfifo((dumps / row.file).c_str(), 0644), 0) << row.file; break;
            }
        }
        const FTK_TEST_DRIVER_RUN with =
            dlt_run_driver(selector + dlt_settings(selector) + " --project-dir " + (planted.path / "p").string());
        for (const DLT_ROW& row : s_dlt_rows) {
            if (selector != row.selector) continue;
            SCOPED_TRACE(row.file);
            const fs::path path = dumps / row.file;
            EXPECT_EQ(dlt_read(targets[row.file]), std::string("kept ") + row.file + "\n");
            struct stat info;
            ASSERT_EQ(lstat(path.c_str(), &info), 0);
            // The dump folder is named as the fit knows it: relative to the project folder.
            const std::string warning = std::string("Warning (174000): Debug file ftk_dumps/") + row.file +
                                        " was not written: " + s_dlt_append_reasons[plant];
            if (row.append) {
                EXPECT_TRUE(ftk_test_output_has(with, warning)) << with.output;
                const bool kept = plant == DLT_SYMBOLIC_LINK ? S_ISLNK(info.st_mode)
                                  : plant == DLT_FIFO        ? S_ISFIFO(info.st_mode)
                                                             : fs::equivalent(path, targets[row.file]);
                EXPECT_TRUE(kept);
                continue;
            }
            EXPECT_FALSE(ftk_test_output_has(with, "Debug file ftk_dumps/" + std::string(row.file) + " "))
                << with.output;
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_EQ(dlt_neutral(dlt_read(path), planted.path), without.dumps.at(row.file));
        }
        EXPECT_TRUE(dlt_temporaries(dumps).empty()) << ::testing::PrintToString(dlt_temporaries(dumps));
        EXPECT_EQ(with.status, without.run.status);
        EXPECT_EQ(dlt_outcome(with.output, planted.path), without.outcome);
    }
}

}  // namespace

TEST(FtkFitDumpLinks, ASymbolicLinkAtADumpsPathIsReplacedOrRefused) { dlt_check_planted(DLT_SYMBOLIC_LINK); }

TEST(FtkFitDumpLinks, AHardLinkAtADumpsPathIsReplacedOrRefused) { dlt_check_planted(DLT_HARD_LINK); }

// Within the driver's time limit: a FIFO with no reader would hold an open for good.
TEST(FtkFitDumpLinks, AFifoAtADumpsPathIsReplacedOrRefusedWithoutWaiting) { dlt_check_planted(DLT_FIFO); }

// A design's name becomes part of dump names: whatever it holds, the dumps stay in the
// dump folder and nothing is made outside it.
TEST(FtkFitDumpLinks, ADesignNameWithPathsAndControlsStaysInTheDumpFolder) {
    nlohmann::ordered_json design = ftk_test_default_design("torvik");
    ASSERT_TRUE(design.is_object());
    design["name"] = "../../escaped/..\x01name\nwith\ttabs";
    DLT_FOLDER folder;
    const fs::path project = folder.path / "a" / "b";
    const FTK_TEST_DRIVER_RUN run =
        ftk_test_fit_design(design, "--set ftk_dump_netlists=on --project-dir " + project.string());
    const fs::path dumps = project / "ftk_dumps";
    size_t named = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path)) {
        const fs::path& path = entry.path();
        if (path.parent_path() == dumps) {
            const std::string name = path.filename().string();
            EXPECT_EQ(name.find_first_of("/\n\t\x01"), std::string::npos) << name;
            if (name.rfind("_.._escaped_..", 0) == 0) ++named;
            continue;
        }
        // Only the project's own folders lie outside the dump folder.
        EXPECT_TRUE(path == folder.path / "a" || path == project || path == dumps ||
                    path.string().rfind(project.string() + "/", 0) == 0)
            << path;
        EXPECT_EQ(path.string().find("escaped"), std::string::npos) << path;
    }
    EXPECT_GT(named, 0u) << run.output;
}
