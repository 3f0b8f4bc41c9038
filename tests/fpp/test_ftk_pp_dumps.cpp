/*
 * Checks which compile switches make the periphery placement utility write each kind of dump, how
 * dump file names are built from a compile name that is not a safe file name, how periphery dump
 * sets are numbered, when the device file is written, and that the dump folder stays fixed for a
 * whole fit. DUMP_FIXTURE gives each test a compile with its own emptied temp folder. It creates
 * the I/O manager and then the utility singleton, and tears them down in reverse order. Tests flip
 * switches between dump calls and compare the folder's file names with an expected set.
 */
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_module.h"

namespace {

// A compile whose name is no safe file name, with its own empty dump folder.
struct DUMP_FIXTURE {
    // The default name "../my top" has a leading path step and a space. The tests expect "_my_top"
    // in file names but the raw name in log lines. The folder name includes the current test's
    // name, so no two tests share a folder.
    explicit DUMP_FIXTURE(const char* compile_name = "../my top")
        : compile(DEV_FAMILY_TORVIK, compile_name),
          folder(std::filesystem::path(::testing::TempDir()) /
                 ("ftk_pp_dumps_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
        // Clears anything an earlier run left behind, so files() lists only what this test writes.
        std::filesystem::remove_all(folder);
        compile.set_setting("dump_dir", folder.string().c_str());
        // Its device dumps are not the ones counted here.
        compile.set_off("ftk_periphery_placement_module_clocks_enable");
        compile.set_off("ftk_periphery_placement_module_mint_enable");
        compile.set_off("ftk_periphery_placement_module_lvds_enable");
        compile.set_off("ftk_periphery_placement_module_hssi_enable");
        // The manager is built from the compile's setup before the utility singleton exists; the
        // destructor undoes both in reverse order.
        FSAC_IO_MANAGER::create_manager(compile.setup());
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }
    // The singleton goes before the manager it was created after, and the folder is removed last
    // so reruns start empty.
    ~DUMP_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        FSAC_IO_MANAGER::destroy_manager();
        std::filesystem::remove_all(folder);
    }

    // Returns bare file names, not paths. An empty set when the folder was never created is what
    // the "nothing dumped" checks rely on.
    std::set<std::string> files() const {
        std::set<std::string> names;
        if (!std::filesystem::exists(folder)) return names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    FPP_ENV* fpp() const { return compile.env()->get_fpp_env(); }
    // Always passes the before-placement atom-netlist key, index 0 and the env's current device
    // and design. Only the suffix varies, and the suffix picks both the file names and which
    // counter advances.
    void dump_set(const char* suffix) {
        util->dump_fpp_netlists("fpp_dump_netlist_before_placement", suffix, fpp()->get_device(),
                                fpp()->get_design(), 0);
    }

    // compile is declared first, so member initialisation builds it before folder and util; the
    // constructor body uses both.
    FTK_TEST_COMPILE compile;
    std::filesystem::path folder;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = nullptr;
};

}  // namespace

// With the step key off nothing is written. Once it is on, index 0 gives
// "_my_top.netlist_before_fpp_placement" and index 1 puts ".1" between the name and the suffix.
TEST(FtkPpDumps, AtomNetlistDumpsFollowTheirStepKeyUnderASafeName) {
    DUMP_FIXTURE f;
    f.util->dump_atom_netlist("fpp_dump_netlist_before_placement", "netlist_before_fpp_placement", 0);
    f.util->dump_atm_netlist("fpp_dump_atm_netlist_before_placement", "netlist_before_fpp_placement.atm", 0);
    EXPECT_TRUE(f.files().empty());

    f.compile.set_on("fpp_dump_netlist_before_placement");
    f.util->dump_atom_netlist("fpp_dump_netlist_before_placement", "netlist_before_fpp_placement", 0);
    f.util->dump_atom_netlist("fpp_dump_netlist_before_placement", "netlist_before_fpp_placement", 1);
    f.util->dump_atm_netlist("fpp_dump_atm_netlist_before_placement", "netlist_before_fpp_placement.atm", 0);
    // Null device and design raise nothing here because neither periphery switch is on; the last
    // check of the next test shows the same call with one switched on.
    f.util->dump_fpp_netlists("fpp_dump_netlist_before_placement", "before_placement", nullptr, nullptr, 0);
    // Only the step's atom netlist: the ATM file has a key of its own, and the periphery
    // files follow their own switches.
    EXPECT_EQ(f.files(), (std::set<std::string>{"_my_top.netlist_before_fpp_placement",
                                                 "_my_top.1.netlist_before_fpp_placement"}));
    // The log keeps the unsanitised compile name, while the file on disk uses the safe one.
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing(
        "Dumping CDB_ATOM netlist for FPP to ../my top.1.netlist_before_fpp_placement"));

    // The ATM dump answers only to its own key, so this is the first call that writes it.
    f.compile.set_on("fpp_dump_atm_netlist_before_placement");
    f.util->dump_atm_netlist("fpp_dump_atm_netlist_before_placement", "netlist_before_fpp_placement.atm", 0);
    EXPECT_EQ(f.files().count("_my_top.netlist_before_fpp_placement.atm"), 1u);
    EXPECT_TRUE(f.compile.capture().has_debug_line_containing(
        "Dumping ATM netlist for FPP to ../my top.netlist_before_fpp_placement.atm"));
}

TEST(FtkPpDumps, PeripheryDumpSetsAreNumberedPerSuffixAndTheDeviceWrittenOnce) {
    DUMP_FIXTURE f;
    // refresh_fpp_env builds the FPP device and design that dump_set hands to the utility.
    ASSERT_TRUE(f.util->refresh_fpp_env());
    f.dump_set("before_placement");
    EXPECT_TRUE(f.files().empty());

    f.compile.set_on("fpp_dump_netlists");
    // Two sets with one suffix become .1 and .2, and a new suffix starts again at 1. The device is
    // written once, unnumbered, however many sets follow.
    f.dump_set("before_placement");
    f.dump_set("before_placement");
    f.dump_set("after_placement");
    EXPECT_EQ(f.files(), (std::set<std::string>{"fpp_design.before_placement.1.txt",
                                                 "fpp_placement.before_placement.1.txt",
                                                 "fpp_design.before_placement.2.txt",
                                                 "fpp_placement.before_placement.2.txt",
                                                 "fpp_design.after_placement.1.txt",
                                                 "fpp_placement.after_placement.1.txt", "fpp_device.txt"}));
    // The atom-netlist switch of every dump turns the periphery files on too.
    f.compile.set_off("fpp_dump_netlists");
    // The counter for "after_placement" carries on from 1 to 2 although a different switch enabled
    // this dump.
    f.compile.set_on("ftk_dump_netlists");
    f.dump_set("after_placement");
    EXPECT_EQ(f.files().count("fpp_design.after_placement.2.txt"), 1u);

    // With a periphery switch on, null device and design fail the utility's internal check instead
    // of being skipped.
    FTK_EXPECT_INTERNAL_ERROR(
        f.util->dump_fpp_netlists("fpp_dump_netlist_after_placement", "after_placement", nullptr, nullptr, 0),
        "suffix && fpp_device && fpp_design");
}

// With rebuilding on, each set gets its own device file numbered like the design file, and the
// single unnumbered device file is never written.
TEST(FtkPpDumps, AlwaysRebuildingWritesANumberedDeviceWithEverySet) {
    DUMP_FIXTURE f;
    f.compile.set_on("fpp_dump_netlists");
    f.compile.set_on("fpp_always_rebuild_design_device");
    ASSERT_TRUE(f.util->refresh_fpp_env());
    f.dump_set("before_placement");
    f.dump_set("before_placement");
    const std::set<std::string> files = f.files();
    EXPECT_EQ(files.count("fpp_device.before_placement.1.txt"), 1u);
    EXPECT_EQ(files.count("fpp_device.before_placement.2.txt"), 1u);
    EXPECT_EQ(files.count("fpp_device.txt"), 0u);
}

// When never-dump-device is on as well, no device file is written in any form; only the design and
// placement files remain.
TEST(FtkPpDumps, NeverDumpingTheDeviceWinsOverRebuilding) {
    DUMP_FIXTURE f;
    f.compile.set_on("fpp_dump_netlists");
    f.compile.set_on("fpp_always_rebuild_design_device");
    f.compile.set_on("fpp_never_dump_device");
    ASSERT_TRUE(f.util->refresh_fpp_env());
    f.dump_set("before_placement");
    EXPECT_EQ(f.files(), (std::set<std::string>{"fpp_design.before_placement.1.txt",
                                                 "fpp_placement.before_placement.1.txt"}));
}

// Builds a one-pad module on a different family to check that write_fpp_to_vdebug gives exactly
// one FTK debug line per location or cell.
TEST(FtkPpDumps, PeripheryObjectsPrintAsOneDebugLine) {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO_PAD, {"IO_PAD"}}};
    desc.atom_types = {{CDB_ATOM_BASIC_IO_PAD, "IO_PAD"}};
    desc.trees = {{DEV_ELEMENT_IO_PAD, true, true, 1}};
    desc.cells = {{"pad", "IO_PAD", false, ""}};
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    FPP_LOCATION* location = fixture.device()->locations().front();
    FPP_CELL* cell = fixture.module()->cell("pad");
    // Clears earlier lines so the two captured lines come from these two calls, in this order.
    fixture.capture().clear_debug_lines();
    write_fpp_to_vdebug(location);
    write_fpp_to_vdebug(cell);
    const std::vector<std::string> lines = fixture.capture().debug_texts("FTK");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(location->name()), std::string::npos);
    EXPECT_NE(lines[1].find("pad"), std::string::npos);
}

// The dump folder is opened once per fit: moved away after the first dump and replaced
// by a link to another folder, it still receives every later dump of the fit, and the
// link's folder gets none.
TEST(FtkPpDumps, AFolderSwappedForALinkDuringAFitKeepsTheLaterDumps) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "ftk_pp_dumps_swapped";
    fs::remove_all(root);
    const fs::path dir = root / "dumps";
    const fs::path moved = root / "moved";
    const fs::path elsewhere = root / "elsewhere";
    fs::create_directories(elsewhere);
    // Besides counting entries, flags any name starting with '.' as a leftover temporary file.
    const auto count = [](const fs::path& folder) {
        size_t files = 0;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file stayed: " << entry.path();
            ++files;
        }
        return files;
    };
    // Number of files in the folder when it was swapped. It stays 0 if the swap never happened,
    // which the ASSERT_GT below catches.
    size_t at_swap = 0;
    {
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
        compile.set_setting("dump_dir", dir.string().c_str());
        compile.set_on("ftk_dump_netlists");
        // The first debug line after the first dump swaps the folder.
        std::mutex swap_mutex;
        // Setting a null sink returns the current one, which the new sink forwards every line to
        // and which is put back after the run.
        const MSG_DEBUG_SINK captured = msg_set_debug_sink(nullptr);
        msg_set_debug_sink([&](const char* area, int level, const std::string& line) {
            captured(area, level, line);
            // The lock keeps concurrent sink calls from both seeing at_swap as 0 and swapping
            // twice.
            const std::lock_guard<std::mutex> lock(swap_mutex);
            std::error_code ignored;
            // Swaps only once, and only while dir is a real, non-empty directory. After the swap
            // dir is a symlink, so later lines return here. The error_code forms keep is_directory
            // and is_empty from throwing before dir exists.
            if (at_swap > 0 || fs::is_symlink(dir) || !fs::is_directory(dir, ignored) || fs::is_empty(dir, ignored))
                return;
            at_swap = count(dir);
            fs::rename(dir, moved);
            // The link takes the folder's old path and points to the empty folder.
            fs::create_directory_symlink(elsewhere, dir);
        });
        EXPECT_TRUE(compile.run());
        msg_set_debug_sink(captured);
        EXPECT_EQ(compile.capture().count_with_number(174000), 0u);
    }
    ASSERT_GT(at_swap, 0u);
    // The moved folder keeps growing after the swap while the link target stays empty, so later
    // dumps followed the folder opened at the start, not its path.
    EXPECT_GT(count(moved), at_swap);
    EXPECT_EQ(count(elsewhere), 0u);
    fs::remove_all(root);
}
