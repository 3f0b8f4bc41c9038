/*
 * Runs the fit driver with command-line arguments and checks its status and printed output. Status
 * 0 means a fit that succeeded and 1 a fit that failed. Status 2 means bad input, even after a
 * successful fit when the fitted design cannot be written. The tests cover family, device and
 * design selection, catalogue listing, message registration and library unload, operation tracing
 * and forced failures, designs written and read back, netlist dumps, and where the periphery
 * placement puts the atoms of the default and memory-interface designs. Tests that write files
 * mostly use a folder under the test temp dir named with the process id, and remove it at the end.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_json.h"
#include "host/design/design_mint.h"
#include "tests/support/ftk_test_driver.h"

namespace {

// One run of bad input: the driver arguments and a piece of text the output must contain.
// `expected` is a raw pointer, so it must outlive the call, as a literal or the c_str() of a
// string still in scope does.
struct BAD_INPUT {
    std::string arguments;
    const char* expected;
};

// Each run ends with status 2 and says what was wrong; with `one_line`, in one line of
// the driver's own before anything else is printed.
void expect_bad_input(const std::vector<BAD_INPUT>& cases, bool one_line) {
    for (const BAD_INPUT& c : cases) {
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.arguments << "\n" << r.output;
        // Without one_line, only the status and the text are checked, so the message may sit among
        // other printed lines.
        if (!one_line) continue;
        // The only newline must be the last character. For example, "ftk-fit: x\n" has length 11
        // and its newline at index 10. An empty output makes both sides npos here, but the prefix
        // check below then fails.
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << c.arguments << "\n" << r.output;
        // rfind starting at position 0 can only match at the start, which makes this a prefix
        // test.
        EXPECT_EQ(r.output.rfind("ftk-fit: ", 0), 0u) << c.arguments << "\n" << r.output;
    }
}

}  // namespace

TEST(FtkFit, ReportsRegistrationAndLeavesNothingAfterUnload) {
    // --mem-report is the switch under which the registration counts and the segment line after
    // unload are expected.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--mem-report");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("messages registered at load: 7 classes, 190 numbers"), std::string::npos) << r.output;
    // The count of 59 equals 184058 - 184000 + 1, one for each number in the range.
    EXPECT_NE(r.output.find("184000-184058: 59"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("library unloaded"), std::string::npos) << r.output;
    // Zero live objects and zero bytes after the unload line show that nothing counted in the FTK
    // segment outlived the library.
    EXPECT_NE(r.output.find("segment FTK: 0 live objects, 0 bytes"), std::string::npos) << r.output;
}

TEST(FtkFit, BadInputEndsWithStatusTwo) {
    // one_line is false, so these messages are checked only for presence and the status, not for
    // being the sole line of output.
    expect_bad_input({{"--library /nonexistent/libftk.so", "cannot load the library /nonexistent/libftk.so"},
                      {"--set novalue", "setting 'novalue'"},
                      {"--ini /nonexistent/settings.ini", "/nonexistent/settings.ini"}},
                     false);
}

TEST(FtkFit, LibraryWithoutEntryPointIsRefused) {
    // The host library loads but has no ftk_execute.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--library ") + FTK_TEST_BIN_DIR + "/libftkhost.so");
    // Unlike the nonexistent path above, this library loads, so the status 2 comes from the failed
    // lookup of the entry point.
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("has no entry point ftk_execute"), std::string::npos) << r.output;
}

TEST(FtkFit, FamilyAndDeviceSelectTheCatalogueDeviceAndDefaultDesign) {
    struct CASE {
        const char* arguments;
        const char* device_line;
        const char* design_line;
    };
    // The empty row fixes the defaults, Torvik with TRV44A. --device alone selects its family, so
    // MRT15A gives the same lines as --family mirtel.
    const CASE cases[] = {
        {"", "Device TRV44A: family Torvik (44)", "Design torvik_default (torvik)"},
        {"--family dralen", "Device DRL8A: family Dralen (8)", "Design dralen_default (dralen)"},
        {"--family mirtel", "Device MRT15A: family Mirtel (15)", "Design mirtel_default (mirtel)"},
        {"--device MRT15A", "Device MRT15A: family Mirtel (15)", "Design mirtel_default (mirtel)"},
    };
    // Each case needs the device line, the design line and a succeeded fit, all at status 0.
    for (const CASE& c : cases) {
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(c.arguments);
        EXPECT_EQ(r.status, 0) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.device_line), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find(c.design_line), std::string::npos) << c.arguments << "\n" << r.output;
        EXPECT_NE(r.output.find("fit: succeeded"), std::string::npos) << c.arguments << "\n" << r.output;
    }
}

// A memory-interface part, a large one, fits its family's memory interface; one test
// per part keeps each within the test time limit.
struct MINT_PART_CASE {
    const char* arguments;
    const char* device_line;
    const char* design_line;
    // The family's prefix of its primitives.
    const char* prefix;
    // Whether the family's PHY clock buffer is expected as the one unplaced atom. Every
    // instantiated case sets false, so no unplaced list may appear for any of them.
    bool phy_clkbuf_unplaced;
};

class FtkFitMemoryInterfacePart : public testing::TestWithParam<MINT_PART_CASE> {};

// The line of the periphery placement that names the atom, from its type to its block.
std::string placed_line(const std::string& output, const std::string& atom) {
    // Only text after the placement header is searched. The atom is matched with a space on both
    // sides, so a name does not match inside a longer one. The caller's find checks fail on the
    // empty string returned when either search misses.
    const size_t placed = output.find("periphery placement: ");
    if (placed == std::string::npos) return "";
    const size_t at = output.find(" " + atom + " ", placed);
    if (at == std::string::npos) return "";
    // rfind gives the newline before the match, and +1 steps past it. With no newline, npos + 1
    // wraps to 0, the start of the output.
    const size_t begin = output.rfind('\n', at) + 1;
    // On the last line find gives npos, and substr clamps the too-long count to the end of the
    // text.
    return output.substr(begin, output.find('\n', at) - begin);
}

TEST_P(FtkFitMemoryInterfacePart, FitsItsFamilysInterface) {
    const MINT_PART_CASE& c = GetParam();
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(c.arguments);
    EXPECT_EQ(r.status, 0) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.device_line), std::string::npos) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find(c.design_line), std::string::npos) << c.arguments << "\n" << r.output;
    EXPECT_NE(r.output.find("fit: succeeded"), std::string::npos) << c.arguments << "\n" << r.output;
    // The interface's clock chain and strobe logic land on their blocks.
    const struct {
        const char* atom;
        const char* block;
    } placed[] = {{"mem:u_mem|dll", "DLL:"},
                  {"mem:u_mem|dqs_ldc", "LDC:"},
                  {"mem:u_mem|dq_ldc", "LDC:"},
                  {"mem:u_mem|dqs_cps", "CLK_PHASE_SELECT:"},
                  {"mem:u_mem|dq_cps", "CLK_PHASE_SELECT:"},
                  {"mem:u_mem|dqs_delay_chain", "DQSDELAYCHAIN:"},
                  {"mem:u_mem|dqs_config", "DQSCONFIG:"},
                  {"mem_dqs", "IOPAD:"}};
    for (const auto& atom : placed) {
        const std::string line = placed_line(r.output, atom.atom);
        // The placed line must hold the family prefix with an underscore, such as "torvik_", and
        // the block kind from the table, such as "DLL:".
        EXPECT_NE(line.find(std::string(c.prefix) + "_"), std::string::npos) << atom.atom << "\n" << r.output;
        EXPECT_NE(line.find(atom.block), std::string::npos) << atom.atom << "\n" << r.output;
    }
    // Exact text for the case where the PHY clock buffer is the single unplaced atom, named with
    // the family prefix.
    const std::string unplaced = "unplaced atoms: 1\n  " + std::string(c.prefix) + "_phy_clkbuf ";
    EXPECT_EQ(r.output.find(unplaced) != std::string::npos, c.phy_clkbuf_unplaced) << r.output;
    // This check ties the presence of any unplaced list to the same flag, so with false neither
    // this nor the exact form above may appear.
    EXPECT_EQ(r.output.find("unplaced atoms: ") != std::string::npos, c.phy_clkbuf_unplaced) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, FtkFitMemoryInterfacePart,
    testing::Values(MINT_PART_CASE{"--device TRV44M", "Device TRV44M: family Torvik (44)",
                                   "Design torvik_mint (torvik)", "torvik", false},
                    MINT_PART_CASE{"--device TRV44M-ES --set enable_x4_groups_for_all_torvik_devices=on",
                                   "Device TRV44M-ES: family Torvik (44)", "Design torvik_mint (torvik)", "torvik",
                                   false},
                    MINT_PART_CASE{"--device DRL8M", "Device DRL8M: family Dralen (8)", "Design dralen_mint (dralen)",
                                   "dralen", false},
                    MINT_PART_CASE{"--device mrt15m", "Device MRT15M: family Mirtel (15)",
                                   "Design mirtel_mint (mirtel)", "mirtel", false}));

// The Torvik interface goes through the memory-interface and PHY-clock modules: its
// address/command clock gets a group of its own, its DQ group lands on an x4 group
// location, and the library holds nothing afterwards.
TEST(FtkFit, TheTorvikInterfaceIsPlacedWhole) {
    // The process id in the folder name keeps concurrent runs of this binary apart. remove_all
    // first clears any folder left with the same name.
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_mint_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The run uses --debug 3, under which the MINT count line below is expected. It also uses
    // --mem-report for the segment line, and ftk_dump_netlists with --dump-dir to write the design
    // dump read further down.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device TRV44M --debug 3 --mem-report --set ftk_dump_netlists=on --dump-dir " +
                              folder.string());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("MINT: Created 1 ADDR_CMD CPS cells"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("segment FTK: 0 live objects, 0 bytes"), std::string::npos) << r.output;
    // This design must leave no atom unplaced, unlike the flag-driven check of the parameterized
    // test.
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    // A full-rate output takes either of its I/O's DDIO output blocks.
    for (const auto& [atom, kind] : {std::pair{"mem:u_mem|phy_clkbuf ", " PHY_CLKBUF:"},
                                     std::pair{"mem:u_mem|addr_cmd_cps ", " CLK_PHASE_SELECT:"},
                                     std::pair{"mem:u_mem|dq_cps ", " CLK_PHASE_SELECT:"},
                                     std::pair{"mem:u_mem|addr_ddio_out[1] ", "DDIOOUT:"}}) {
        // Each name ends with a space so that it matches only whole. The DDIO kind has no leading
        // space, so any block kind ending in "DDIOOUT:" is accepted.
        const size_t at = r.output.find(atom, placed);
        ASSERT_NE(at, std::string::npos) << atom << "\n" << r.output;
        // The line runs from the atom's name to the next newline, so the kind must follow the name
        // on the same line.
        const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
        EXPECT_NE(line.find(kind), std::string::npos) << line;
    }

    // The group cells after placement: the DQ group on an x4 group location, the
    // address/command group on one of its own kind; the data select typed by the fitter.
    std::ifstream dump(folder / "fpp_design.after_placement.1.txt");
    ASSERT_TRUE(dump.good());
    bool dq_group = false;
    bool add_cmd_group = false;
    bool data_select_typed = false;
    std::string cell;
    for (std::string line; std::getline(dump, line);) {
        // The latest "cell " header is remembered, so requirement lines printed under a cell can
        // be tied to it.
        if (line.rfind("cell ", 0) == 0) cell = line;
        const bool is_placed = line.find(" location ") != std::string::npos;
        // The DQ group counts only when ~DQ_X4" ends its quoted name and appears again after "
        // location ", that is, in the name of the location it sits on.
        if (line.find("~DQ_X4\" type DQ_GROUP ") != std::string::npos && is_placed &&
            line.find("~DQ_X4\"", line.find(" location ")) != std::string::npos) {
            dq_group = true;
        }
        // The name is matched as "ADDR_CMD_GROUP_" while the type and location are matched as
        // "ADD_CMD_GROUP", each spelling as it stands. The group must also be placed.
        if (line.find("\"ADDR_CMD_GROUP_") != std::string::npos && line.find(" type ADD_CMD_GROUP ") != std::string::npos &&
            line.find(" location ") != std::string::npos && line.find("\"ADD_CMD_GROUP_") != std::string::npos) {
            add_cmd_group = true;
        }
        // The exact requirement line must appear while the dq_cps cell is the current one.
        if (cell.find("\"mem:u_mem|dq_cps\"") != std::string::npos &&
            line == "  requirement CPS_TYPE CPS_DQ_CLK amount 1 kind 0") {
            data_select_typed = true;
        }
    }
    EXPECT_TRUE(dq_group);
    EXPECT_TRUE(add_cmd_group);
    EXPECT_TRUE(data_select_typed);
    std::filesystem::remove_all(folder);
}

// The engineering sample's silicon cannot run an x4 group unless the user says so.
TEST(FtkFit, AnX4GroupOnTheEngineeringSampleFailsTheFit) {
    // Status 1, not 2: the input is accepted and the fit runs and fails. The same part fits in the
    // parameterized test with the x4 setting on.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device TRV44M-ES");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("Error (181045)"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("fit: succeeded"), std::string::npos) << r.output;
}

TEST(FtkFit, TraceShowsTheStagesAndAFailingOperationFailsTheFit) {
    // Under --trace, the names of the run's operations and the list of names host_fail_ops accepts
    // are expected in the output.
    FTK_TEST_DRIVER_RUN ok = ftk_test_run_driver("--trace");
    EXPECT_EQ(ok.status, 0) << ok.output;
    for (const char* op : {"FSAC_PRE_FIT_NETLIST_ADJUST_OP", "core placer", "fitter_post_cleanup"})
        EXPECT_NE(ok.output.find(op), std::string::npos) << op << "\n" << ok.output;
    // The trace's notes of set-up and clean-up are not among the names host_fail_ops takes.
    const size_t listed = ok.output.find("host_fail_ops can make fail:\n");
    ASSERT_NE(listed, std::string::npos) << ok.output;
    // Only the text from the list header on is searched. Each name must be a whole line indented
    // by two spaces, so fitter_post_cleanup printed earlier in the trace does not count as listed.
    const std::string can_fail = ok.output.substr(listed);
    for (const char* op : {"FSAC_PRE_FIT_NETLIST_ADJUST_OP", "core placer", "FSAC_CONFIG_PLACE_OP"})
        EXPECT_NE(can_fail.find(std::string("\n  ") + op + "\n"), std::string::npos) << op << "\n" << can_fail;
    EXPECT_EQ(can_fail.find("\n  fitter_post_cleanup\n"), std::string::npos) << can_fail;
    // A traced name outside that list is refused as bad input with status 2, not treated as a
    // failed fit.
    FTK_TEST_DRIVER_RUN note = ftk_test_run_driver("--set host_fail_ops=fitter_post_cleanup");
    EXPECT_EQ(note.status, 2) << note.output;
    EXPECT_NE(note.output.find("host_fail_ops: unknown operation 'fitter_post_cleanup'"), std::string::npos)
        << note.output;

    // A forced failure of the JTAG placement operation fails the fit at status 1. The core placer,
    // expected in the successful trace above, must then not appear at all.
    FTK_TEST_DRIVER_RUN failed = ftk_test_run_driver("--trace --set host_fail_ops=FSAC_JTAG_PLACE_OP");
    EXPECT_EQ(failed.status, 1) << failed.output;
    EXPECT_NE(failed.output.find("fit: failed"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("FSAC_JTAG_PLACE_OP() FAILED"), std::string::npos) << failed.output;
    EXPECT_EQ(failed.output.find("core placer"), std::string::npos) << failed.output;
}

TEST(FtkFit, DesignWrittenAndReadBackIsIdentical) {
    // These files go in the working folder. The second run reads the first file and writes it
    // again, so equal bytes show that a write-read-write round trip changes nothing.
    const std::string first = "ftk_fit_test_first.json";
    const std::string second = "ftk_fit_test_second.json";
    FTK_TEST_DRIVER_RUN w = ftk_test_run_driver("--family dralen --write-design " + first);
    ASSERT_EQ(w.status, 0) << w.output;
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--family dralen --design " + first + " --write-design " + second);
    ASSERT_EQ(r.status, 0) << r.output;
    // Reads a whole file in binary, 4096 bytes at a time. A file that cannot be opened gives an
    // empty string, which the EXPECT_FALSE on the first file catches.
    auto slurp = [](const std::string& path) {
        std::string text;
        FILE* f = std::fopen(path.c_str(), "rb");
        if (f == nullptr) return text;
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0) text.append(buffer.data(), n);
        std::fclose(f);
        return text;
    };
    std::string a = slurp(first);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, slurp(second));
    std::remove(first.c_str());
    std::remove(second.c_str());
}

TEST(FtkFit, BadDeviceOrDesignEndsWithStatusTwo) {
    const std::string bad = "ftk_fit_test_bad.json";
    FILE* f = std::fopen(bad.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The file holds a JSON object cut off after its first key, so reading it as a design must
    // fail and name the file.
    std::fputs("{\"format\": ", f);
    std::fclose(f);
    expect_bad_input({{"--family norvane", "unknown family 'norvane'"},
                      {"--device NOPE1", "unknown device 'NOPE1'"},
                      {"--family torvik --device MRT15A", "is not of family"},
                      {"--design " + bad, bad.c_str()},
                      {"--family mirtel --design /nonexistent/design.json", "/nonexistent/design.json"}},
                     false);
    std::remove(bad.c_str());
}

TEST(FtkFit, CommandLineMistakesEndWithStatusTwoAndOneLine) {
    // These are command-line mistakes, each expected as one "ftk-fit: " line. /dev/null exists but
    // is no folder, and no path below it can be created, which gives the two different dump-dir
    // messages.
    expect_bad_input({{"--bogus", "--bogus"},
                      {"stray", "stray"},
                      {"--family", "--family"},
                      {"--debug abc", "abc"},
                      {"--dump-dir /dev/null/dumps", "dump folder '/dev/null/dumps' cannot be created"},
                      {"--dump-dir /dev/null", "dump folder '/dev/null' is not a folder"}},
                     true);
}

TEST(FtkFit, UnknownSettingWarnsAndUnknownFailureNameIsAnError) {
    // An unknown setting only warns and the fit still ends with 0. fpp_randomize is given too as a
    // known setting that must not be named at all.
    FTK_TEST_DRIVER_RUN warned = ftk_test_run_driver("--set ftk_no_such_switch=on --set fpp_randomize=on");
    EXPECT_EQ(warned.status, 0) << warned.output;
    EXPECT_NE(warned.output.find("warning: unknown setting 'ftk_no_such_switch'"), std::string::npos) << warned.output;
    EXPECT_EQ(warned.output.find("'fpp_randomize'"), std::string::npos) << warned.output;

    // An unknown name inside host_fail_ops is an error with status 2. The setting itself is known,
    // so no unknown-setting warning may appear.
    FTK_TEST_DRIVER_RUN unknown = ftk_test_run_driver("--set host_fail_ops=FSAC_NO_SUCH_OP");
    EXPECT_EQ(unknown.status, 2) << unknown.output;
    EXPECT_NE(unknown.output.find("host_fail_ops: unknown operation 'FSAC_NO_SUCH_OP'"), std::string::npos)
        << unknown.output;
    EXPECT_EQ(unknown.output.find("warning: unknown setting"), std::string::npos) << unknown.output;
}

TEST(FtkFit, FailedFitNamesItsStageAndOperation) {
    struct CASE {
        const char* fail;
        const char* summary;
    };
    const CASE cases[] = {
        {"FSAC_JTAG_PLACE_OP", "in stage fitter preparation, at operation FSAC_JTAG_PLACE_OP"},
        {"core placer", "in stage core placement and routing, at operation core placer"},
    };
    for (const CASE& c : cases) {
        // The single quotes keep the space of "core placer" inside one value, as the expected
        // summary naming that operation shows.
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--set 'host_fail_ops=") + c.fail + "'");
        EXPECT_EQ(r.status, 1) << c.fail << "\n" << r.output;
        // Only the start of the failure line is fixed here; the counts inside the parentheses are
        // left open.
        EXPECT_NE(r.output.find(std::string("fit: failed (")), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.summary), std::string::npos) << c.fail << "\n" << r.output;
    }
}

// The default design is placed whole; without the clock module its clock atoms are not,
// which fails the fit.
TEST(FtkFit, PeripheryPlacementAndUnplacedAtomsAreListedAfterTheStatus) {
    // Empty arguments run the default family, device and design.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("");
    ASSERT_EQ(r.status, 0) << r.output;
    const size_t status = r.output.find("fit: succeeded");
    const size_t placed = r.output.find("periphery placement: ");
    ASSERT_NE(placed, std::string::npos) << r.output;
    // The placement list must follow the status line, not precede it.
    EXPECT_LT(status, placed) << r.output;
    EXPECT_EQ(r.output.find("unplaced atoms: "), std::string::npos) << r.output;
    // The names are searched from the placement header on, so only their entries in the list
    // count.
    for (const char* line : {"torvik_fractional_pll", "torvik_pll_output_counter", "torvik_clkena", "ddr_in"})
        EXPECT_NE(r.output.find(line, placed), std::string::npos) << line << "\n" << r.output;

    // Atoms left without a location fail the fit, named by its error.
    r = ftk_test_run_driver(
        "--set ftk_periphery_placement_module_clocks_enable=off --set ftk_periphery_placement_module_mint_enable=off "
        "--set ftk_periphery_placement_module_lvds_enable=off --set ftk_periphery_placement_module_hssi_enable=off");
    // With these four modules off, 13 atoms stay unplaced, and the error lists the PLL first. The
    // fit fails at status 1.
    ASSERT_EQ(r.status, 1) << r.output;
    EXPECT_NE(
        r.output.find("Error (170012): The fit left 13 atom(s) without a location\n    node: clocks:u_clocks|pll\n"),
        std::string::npos)
        << r.output;
    const size_t unplaced = r.output.find("unplaced atoms: ");
    ASSERT_NE(unplaced, std::string::npos) << r.output;
    // The failure is counted as one error, reported at the placement-check stage, and printed
    // before the unplaced list.
    EXPECT_LT(r.output.find("fit: failed (1 errors, 0 warnings) in stage fitter placement check"), unplaced)
        << r.output;
    EXPECT_NE(r.output.find("fractional_pll", unplaced), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("torvik_lvds_rx", unplaced), std::string::npos) << r.output;
    // io_ibuf atoms are still placed with those modules off, so none appears after the unplaced
    // header.
    EXPECT_EQ(r.output.find("io_ibuf", unplaced), std::string::npos) << r.output;
}

// Each family's second clock pin is promoted onto a global buffer of its own, beside the
// PLL counter's, and the clock blocks land on clock-driver and PLL-group locations.
TEST(FtkFit, EachDefaultDesignPromotesItsSecondClockPin) {
    // The cells of the Torvik and Mirtel designs' LVDS pins and PLL outputs come before the
    // clock groups, and the Torvik soft-CDR receiver's clock enable before the promoted buffer.
    const struct {
        const char* family;
        const char* clkmux_group;
    } cases[] = {{"torvik", "CLKMUX_GROUP cell 66 has weight 30 (name CLKMUX_GROUP0~clk2~input~CLKENA0)"},
                 {"dralen", "CLKMUX_GROUP cell 48 has weight 30 (name CLKMUX_GROUP0~clk2~input~CLKENA0)"},
                 {"mirtel", "CLKMUX_GROUP cell 59 has weight 30 (name CLKMUX_GROUP0~clk2~input~CLKENA0)"}};
    // Only the cell number in the debug line differs between families; the weight and the name are
    // the same.
    for (const auto& c : cases) {
        const char* family = c.family;
        SCOPED_TRACE(family);
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--family ") + family + " --debug 3");
        ASSERT_EQ(r.status, 0) << r.output;
        // Exactly one buffer is expected to be created for the promoted pin.
        EXPECT_NE(r.output.find("CLOCKS: Potentially created 1 clkbufs"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(c.clkmux_group), std::string::npos)
            << r.output;
        const size_t placed = r.output.find("periphery placement: ");
        ASSERT_NE(placed, std::string::npos) << r.output;
        // Both buffers take the clock type of the global drivers they were placed on.
        for (const char* name : {"clocks:u_clocks|gclk", "clk2~input~CLKENA0"}) {
            const size_t at = r.output.find(std::string(name) + " ", placed);
            ASSERT_NE(at, std::string::npos) << name << "\n" << r.output;
            const std::string line = r.output.substr(at, r.output.find('\n', at) - at);
            EXPECT_NE(line.find(" CLKCTRL:"), std::string::npos) << line;
            EXPECT_NE(line.find(" CLOCK_TYPE_GLOBAL"), std::string::npos) << line;
        }
        EXPECT_NE(r.output.find("CLOCKS: Design is successfully placed"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Warning (177007)"), std::string::npos) << r.output;
        // The names are padded to a common width before the block kind, so these lines also fix
        // the column layout of the placement list.
        for (const char* line : {"clocks:u_clocks|gclk                     CLKCTRL:",
                                 "clocks:u_clocks|pll                      FRACTIONALPLL:",
                                 "clocks:u_clocks|pll~counter0             PLLOUTPUTCOUNTER:",
                                 "clk2~input                               IOIBUF:"})
            EXPECT_NE(r.output.find(line, placed), std::string::npos) << line << "\n" << r.output;
    }
}

TEST(FtkFit, DesignFileOfAnotherFamilyChoosesThatFamilysPart) {
    const std::string file = "ftk_fit_test_mirtel.json";
    // The design file written for Mirtel records its family.
    FTK_TEST_DRIVER_RUN w = ftk_test_run_driver("--family mirtel --write-design " + file);
    ASSERT_EQ(w.status, 0) << w.output;
    // Without --family, the recorded family selects its default part, MRT15A. A different --family
    // conflicts with the file and gives status 2.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--design " + file);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Device MRT15A: family Mirtel (15)"), std::string::npos) << r.output;
    FTK_TEST_DRIVER_RUN clash = ftk_test_run_driver("--family torvik --design " + file);
    EXPECT_EQ(clash.status, 2) << clash.output;
    std::remove(file.c_str());
}

TEST(FtkFit, ListsEveryCataloguePart) {
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--list-parts");
    EXPECT_EQ(r.status, 0) << r.output;
    // Each part must be followed by a newline, so "TRV44M\n" does not count as found inside
    // "TRV44M-ES\n".
    for (const char* part : {"TRV44A\n", "DRL8A\n", "MRT15A\n", "TRV44M\n", "TRV44M-ES\n", "DRL8M\n", "MRT15M\n",
                             "TRV44H\n", "TRV44H-ES\n", "DRL8H\n", "MRT15H\n", "TRV44HC-ES\n"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part << "\n" << r.output;
}

TEST(FtkFit, EachFamilysDeviceDumpHoldsTheAddressCommandGroups) {
    struct CASE {
        const char* family;
        int groups;
    };
    // One per smallest-mode DQ group of the default part.
    const CASE cases[] = {{"torvik", 10}, {"dralen", 3}, {"mirtel", 3}};
    for (const CASE& c : cases) {
        // The family and the process id in the folder name keep the three runs and concurrent
        // binaries apart.
        const std::string leaf = "ftk_fit_add_cmd_" + std::string(c.family) + "_" + std::to_string(getpid());
        const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / leaf;
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--family ") + c.family +
                                  " --set ftk_module_mint_autodisable=off --set ftk_dump_netlists=on --dump-dir " +
                                  folder.string());
        EXPECT_EQ(r.status, 0) << c.family << "\n" << r.output;
        EXPECT_NE(r.output.find("fit: succeeded"), std::string::npos) << c.family << "\n" << r.output;
        std::ifstream dump(folder / "fpp_device.txt");
        std::vector<std::string> names;
        for (std::string line; std::getline(dump, line);) {
            // Only lines starting "location " with a quoted name beginning ADD_CMD_GROUP_ are
            // taken.
            const size_t at = line.find(" \"ADD_CMD_GROUP_");
            if (line.rfind("location ", 0) == 0 && at != std::string::npos) {
                // The name starts after the space and the quote, hence at + 2, and ends before the
                // next quote. For example, location "ADD_CMD_GROUP_1" gives ADD_CMD_GROUP_1.
                names.push_back(line.substr(at + 2, line.find('"', at + 2) - at - 2));
            }
        }
        std::vector<std::string> expected;
        for (int i = 0; i < c.groups; ++i) expected.push_back("ADD_CMD_GROUP_" + std::to_string(i));
        // The names must be ADD_CMD_GROUP_0 up to groups - 1, in dump order. For dralen that is
        // exactly _0, _1, _2, so any gap, extra or reordering fails.
        EXPECT_EQ(names, expected) << c.family;
        std::filesystem::remove_all(folder);
    }
}

namespace {

// The atom of that name in the design, or null.
const CDB_ATOM_NODE* atom_named(const DESIGN& design, const char* name) {
    // The name goes through the netlist's name table first, and the node is then found by that
    // entry.
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

// The atom's enumerated parameter; -1 when it has none.
int enum_value(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key) {
    int value = -1;
    // -1 stands both for a missing atom and for an absent parameter. Callers checking a real value
    // therefore also compare against -1, as the fitted-design test does.
    if (atom == nullptr || !cga_current_interface()->get_enum_data(atom, key, &value)) return -1;
    return value;
}

}  // namespace

// The fitted design is the netlist as the fit left it, in the format of the design read
// in: the PHY-clock module's clock multiplexer settings of the placed buffer are in it,
// where the design written before the fit has them unset.
TEST(FtkFit, FittedDesignIsWrittenAfterTheFit) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_fitted_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string before = (folder / "before.json").string();
    const std::string after = (folder / "after.json").string();
    // One run writes the design as read in and, after the fit, the netlist as the fit left it.
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device TRV44M --write-design " + before + " --write-fitted-design " + after);
    ASSERT_EQ(r.status, 0) << r.output;
    std::string error;
    std::unique_ptr<DESIGN> unfitted(design_read_json_file(before, &error));
    ASSERT_NE(unfitted, nullptr) << error;
    std::unique_ptr<DESIGN> fitted(design_read_json_file(after, &error));
    ASSERT_NE(fitted, nullptr) << error;
    // The fitted file keeps the design's name.
    EXPECT_STREQ(fitted->get_name(), unfitted->get_name());
    const CDB_ATOM_NODE* buffer = atom_named(*fitted, "mem:u_mem|phy_clkbuf");
    ASSERT_NE(buffer, nullptr);
    // For both mux-select levels, the design before the fit has UNSET. The fitted one has a value
    // that is neither UNSET nor the -1 of a missing parameter.
    for (CGA_ENUM_DATA_ENUM key : {CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_1, CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_2}) {
        EXPECT_EQ(enum_value(atom_named(*unfitted, "mem:u_mem|phy_clkbuf"), key),
                  CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET)
            << key;
        EXPECT_NE(enum_value(buffer, key), CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET) << key;
        EXPECT_NE(enum_value(buffer, key), -1) << key;
    }
    // What the memory-interface stage wrote after placement: the strobe network width,
    // the pads' roles and the data select's physical clock source.
    int width = -1;
    // get_int_data must report the parameter present. width starts at -1, so a false return cannot
    // pass the value check by chance.
    EXPECT_TRUE(cga_current_interface()->get_int_data(atom_named(*fitted, "mem:u_mem|dqs_delay_chain"),
                                                      CGA_INT_DQS_NETWORK_WIDTH, &width));
    EXPECT_EQ(width, 4);
    bool is_dqs = false;
    EXPECT_TRUE(cga_current_interface()->get_bool_data(atom_named(*fitted, "mem_dqs"), CGA_BOOL_PAD_IS_DQS, &is_dqs));
    EXPECT_TRUE(is_dqs);
    // Each of the four pads mem_dq[0] to mem_dq[3] must carry the DQ role and report it present.
    for (int i = 0; i < 4; ++i) {
        bool is_dq = false;
        const std::string pad = "mem_dq[" + std::to_string(i) + "]";
        EXPECT_TRUE(cga_current_interface()->get_bool_data(atom_named(*fitted, pad.c_str()), CGA_BOOL_PAD_IS_DQ, &is_dq))
            << pad;
        EXPECT_TRUE(is_dq) << pad;
    }
    EXPECT_EQ(enum_value(atom_named(*fitted, "mem:u_mem|dq_cps"), CGA_ENUM_PHYSICAL_CLOCK_SOURCE), 2);

    // A failed fit's netlist is written too; a file that cannot be written is bad input,
    // told after the fit.
    std::filesystem::remove(after);
    r = ftk_test_run_driver("--device TRV44M-ES --write-fitted-design " + after);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_TRUE(std::filesystem::exists(after)) << r.output;
    // The folder "missing" does not exist, so the write fails. The fit itself has succeeded, and
    // the run still ends with status 2.
    r = ftk_test_run_driver("--device TRV44M --write-fitted-design " + (folder / "missing" / "after.json").string());
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find("fit: succeeded"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("missing/after.json: cannot write the file"), std::string::npos) << r.output;
    std::filesystem::remove_all(folder);
}

namespace {

// A clock and two data inputs into two registers that drive two outputs; no pin has a
// location, so the periphery placement chooses every pad.
std::string free_pins_design(const std::string& family) {
    std::string atoms;
    // Joins the atom objects with a comma and a newline, with nothing before the first.
    const auto add = [&atoms](const std::string& atom) { atoms += (atoms.empty() ? "" : ",\n") + atom; };
    // Each pin is a pad plus an input buffer whose input is fed from that pad's output.
    for (const char* pin : {"clk", "d0", "d1"}) {
        const std::string name(pin);
        add(R"({"name": ")" + name + R"(", "type": ")" + family + R"(_io_pad", "outputs": [{"port": 115}]})");
        add(R"({"name": ")" + name + R"(~input", "type": ")" + family +
            R"(_io_ibuf", "outputs": [{"port": 113}], "inputs": [{"port": 9, "source": ")" + name +
            R"(", "output": 115}]})");
    }
    for (int i = 0; i < 2; ++i) {
        const std::string reg = "r" + std::to_string(i);
        const std::string out = "q" + std::to_string(i);
        // The data source is built from the loop index, so r0 reads d0~input and r1 reads
        // d1~input. Both take their clock from clk~input.
        add(R"({"name": ")" + reg + R"(", "type": ")" + family +
            R"(_ff", "outputs": [{"port": 9}], "inputs": [{"port": 18, "source": "d)" + std::to_string(i) +
            R"(~input", "output": 113}, {"port": 6, "source": "clk~input", "output": 113}]})");
        // Each output buffer takes its register's output and has one input tied to vcc. The q pad
        // of the same index reads from it.
        add(R"({"name": ")" + out + R"(~output", "type": ")" + family +
            R"(_io_obuf", "outputs": [{"port": 113}], "inputs": [{"port": 8, "source": ")" + reg +
            R"(", "output": 9}, {"port": 20, "tie": "vcc"}]})");
        add(R"({"name": ")" + out + R"(", "type": ")" + family + R"(_io_pad", "inputs": [{"port": 116, "source": ")" +
            out + R"(~output", "output": 113}]})");
    }
    // The document carries format, version, name and family ahead of the atom list, the fields the
    // driver's design reader is given here.
    return R"({"format": "ftk-design", "version": 1, "name": "free_pins", "family": ")" + family +
           "\", \"atoms\": [\n" + atoms + "]}\n";
}

// The names listed under "periphery placement", the second field of each line.
std::vector<std::string> periphery_placed_names(const std::string& output) {
    std::vector<std::string> names;
    // Without the header, the list is empty, and every pin check in the test fails.
    const size_t start = output.find("periphery placement: ");
    if (start == std::string::npos) return names;
    // The list starts after the header's own line. With no newline there, npos + 1 wraps to 0 and
    // reading starts at the beginning.
    std::istringstream lines(output.substr(output.find('\n', start) + 1));
    // Lines count while they start with two spaces, so the first unindented line ends the list.
    for (std::string line; std::getline(lines, line) && line.rfind("  ", 0) == 0;) {
        std::istringstream fields(line);
        std::string type, name;
        // Fields are split on whitespace, and the second one is the name. A line "  type clk
        // block" gives clk.
        fields >> type >> name;
        names.push_back(name);
    }
    return names;
}

}  // namespace

// Pins the library leaves free for the core placer stay where the periphery placement put
// them: with I/O moves allowed or not, every pad and buffer is listed as placed, none as
// unplaced.
TEST(FtkFit, PinsWithoutALocationAreAllPlaced) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_free_pins_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    for (const std::string family : {"torvik", "dralen", "mirtel"}) {
        const std::string file = (folder / (family + ".json")).string();
        // The temporary stream is closed at the end of the statement, so the whole file is written
        // before the runs read it.
        std::ofstream(file) << free_pins_design(family);
        // The empty suffix keeps the default I/O moves, and the other turns ftk_unlock_ios_for_vpr
        // off. Both runs must list all ten pin atoms as placed.
        for (const char* moves : {"", " --set ftk_unlock_ios_for_vpr=off"}) {
            SCOPED_TRACE(family + moves);
            FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--design " + file + moves);
            EXPECT_EQ(r.status, 0) << r.output;
            EXPECT_NE(r.output.find("fit: succeeded (0 errors"), std::string::npos) << r.output;
            EXPECT_EQ(r.output.find("unplaced atoms"), std::string::npos) << r.output;
            const std::vector<std::string> placed = periphery_placed_names(r.output);
            for (const char* pin : {"clk", "clk~input", "d0", "d0~input", "d1", "d1~input", "q0", "q0~output", "q1",
                                    "q1~output"})
                EXPECT_NE(std::find(placed.begin(), placed.end(), pin), placed.end()) << pin << "\n" << r.output;
        }
    }
    std::filesystem::remove_all(folder);
}

// A numeric assignment that is no number is bad input: one line naming the file, the
// atom and the field, and no fit.
TEST(FtkFit, ANumericAssignmentThatIsNoNumberIsBadInput) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_numeric_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const struct {
        const char* assignment;
        const char* error;
    } cases[] = {
        {R"({"variable": 817, "from": "dqs", "value": "abc"})",
         "atom 'dq' (atoms[1]): field 'assignments[0].value': expected a whole number for DQ_GROUP, found \"abc\""},
        {R"({"variable": 896, "value": "abc"})",
         "atom 'dq' (atoms[1]): field 'assignments[0].value': expected a whole number for SUB_LOCATION_INDEX, found "
         "\"abc\""},
    };
    std::vector<BAD_INPUT> runs;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each case gets its own file. The two designs differ only in the assignment placed on
        // atom dq.
        const std::string file = (folder / ("numeric" + std::to_string(i) + ".json")).string();
        // dqs is atoms[0] and dq is atoms[1], which is the index the expected messages name.
        std::ofstream(file) << R"({"format": "ftk-design", "version": 1, "name": "numeric", "family": "torvik", "atoms": [)"
                            << R"({"name": "dqs", "type": "torvik_io_pad", "outputs": [{"port": 115}]},)"
                            << R"({"name": "dq", "type": "torvik_io_pad", "outputs": [{"port": 115}], "assignments": [)"
                            << cases[i].assignment << "]}]}\n";
        // The run is kept for expect_bad_input, which checks status 2 and a single line for each
        // file.
        runs.push_back({"--design " + file, cases[i].error});
        FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--design " + file);
        // No line may start with "fit: ", so the bad value stops the run before any fit.
        EXPECT_EQ(r.output.find("\nfit: "), std::string::npos) << r.output;
        // The message must start with the driver prefix, the file and then the atom.
        EXPECT_EQ(r.output.rfind("ftk-fit: " + file + ": atom 'dq'", 0), 0u) << r.output;
    }
    expect_bad_input(runs, true);
    std::filesystem::remove_all(folder);
}

// The memory-interface part's strobe given a differential standard has no complement,
// and none can be made: the fit fails and says so, naming the pin.
TEST(FtkFit, AStrobeWithoutItsComplementFailsWithAnError) {
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / ("ftk_fit_strobe_" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "strobe.json").string();
    std::string error;
    // The family's memory-interface design is written out so that its JSON text can be edited.
    const std::unique_ptr<DESIGN> design(design_create_mint(DEV_FAMILY_TORVIK));
    ASSERT_TRUE(design_write_json_file(*design, file, &error)) << error;
    std::string text;
    {
        std::ifstream in(file);
        std::stringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    // The strobe pad's own standard assignment follows its name.
    const size_t dqs = text.find("\"name\": \"mem_dqs\",");
    ASSERT_NE(dqs, std::string::npos) << text;
    const std::string standard = "\"value\":\"SSTL-15\"";
    const size_t at = text.find(standard, dqs);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, standard.size(), "\"value\":\"Differential 1.5-V SSTL\"");
    std::ofstream(file) << text;
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device TRV44M --design " + file);
    EXPECT_EQ(r.status, 1) << r.output;
    // The error must name mem_dqs. The fit summary must not report zero errors, so the error
    // counts against the fit.
    EXPECT_NE(r.output.find("Error (173000): Cannot create the complementary pin of differential pin \"mem_dqs\""),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("failed (0 errors"), std::string::npos) << r.output;
    std::filesystem::remove_all(folder);
}
