#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"
#include "tests/support/ftk_test_files.h"

// Settings a user may give ftk-fit end in a fit or in an error that says what failed,
// never in an internal error: the runs below are a few of those scripts/settings-sweep.py
// makes on every part.
namespace {

struct SETTING_RUN {
    const char* name;
    const char* part;
    const char* settings;  // --set options
    int status;
    const char* error;  // "Error (N): text" the fit posts, or null for a fit
};

void PrintTo(const SETTING_RUN& c, std::ostream* os) { *os << c.name; }

std::string setrun_arguments(const char* part, const char* settings) {
    std::string arguments = std::string("--device ") + part + " " + settings;
    if (std::string(part).ends_with("M-ES")) arguments += " --set enable_x4_groups_for_all_torvik_devices=on";
    return arguments;
}

const SETTING_RUN s_setting_runs[] = {
    // A negative clock limit is no limit, as the project option it overrides reads it.
    {"GlobalClocksUnlimited", "TRV44A", "--set fsac_clock_manager_max_gclks_allowed=-1", 0, nullptr},
    {"RegionalClocksUnlimited", "DRL8A", "--set fsac_clock_manager_max_lclks_allowed=-1", 0, nullptr},
    {"PeripheryClocksUnlimited", "DRL8L", "--set fsac_clock_manager_max_pclks_allowed=-1", 0, nullptr},
    {"AllClocksUnlimited", "MRT15A", "--set fsac_clock_manager_max_clocks_allowed=-1", 0, nullptr},
    // A limit the design's clocks do not fit in is named when the placement fails.
    {"NoClocksAllowed", "DRL8A", "--set fsac_clock_manager_max_clocks_allowed=0", 1,
     "Error (184057): The periphery placement failed while setting fsac_clock_manager_max_clocks_allowed is 0, which "
     "keeps 6 of the 6 clock drivers free of the design's clocks"},
    {"OneGlobalClockAllowed", "DRL8A", "--set fsac_clock_manager_max_gclks_allowed=1", 0, nullptr},
    {"CdrPllGroupOfOne", "TRV44H",
     "--set ftk_module_hssi_duplicate_bonded_tx_plls=on --set ftk_module_hssi_bonding_max_channels_for_cdr_pll=1", 1,
     "Error (184055): Setting ftk_module_hssi_bonding_max_channels_for_cdr_pll has the value 1, outside the range 2 "
     "to 2147483647 that it accepts"},
    {"CdrPllGroupNegative", "DRL8H",
     "--set ftk_module_hssi_duplicate_bonded_tx_plls=on --set ftk_module_hssi_bonding_max_channels_for_cdr_pll=-1", 1,
     "Error (184055): Setting ftk_module_hssi_bonding_max_channels_for_cdr_pll has the value -1, outside the range 2 "
     "to 2147483647 that it accepts"},
    {"MasterBeforeTheGroup", "MRT15H",
     "--set ftk_module_hssi_duplicate_bonded_tx_plls=on --set ftk_module_hssi_bonding_master_channel_offset=-1", 1,
     "Error (184055): Setting ftk_module_hssi_bonding_master_channel_offset has the value -1, outside the range 0 to "
     "2147483647 that it accepts"},
    // The router takes a node of cost INT_MAX for a closed one, so the range ends below it.
    {"CoreSupernodeCostAtTheRouterClosedMark", "MRT15A", "--set ftk_module_clocks_core_supernode_base_cost=2147483647",
     1,
     "Error (184055): Setting ftk_module_clocks_core_supernode_base_cost has the value 2147483647, outside the range 1 "
     "to 2147483646 that it accepts"},
    {"CoreSupernodeCostAtTheTop", "MRT15A", "--set ftk_module_clocks_core_supernode_base_cost=2147483646", 0, nullptr},
    {"CoreSupernodeCostAtTheTopWithTransceivers", "DRL8H",
     "--set ftk_module_clocks_core_supernode_base_cost=2147483646", 0, nullptr},
    {"CoreSupernodeCostAtTheBottom", "MRT15H", "--set ftk_module_clocks_core_supernode_base_cost=1", 0, nullptr},
    {"LutMaskRemapTest", "TRV44A", "--set regtest_mode=on --set ftk_do_lutmask_remap_test=on", 1,
     "Error (184056): The fit stopped after the LUT-mask remapping test because setting ftk_do_lutmask_remap_test is "
     "on"},
    {"LutMaskRemapTestOutsideRegressionMode", "DRL8A", "--set ftk_do_lutmask_remap_test=on", 0, nullptr},
    // Testing switches that turn off a step the fit needs (docs/modules.md): the failure
    // says what could not be placed.
    {"NoComplementPins", "TRV44A", "--set enable_complement_pin_creation=off", 1,
     "Error (184016): There were not enough single-ended output pin locations available"},
    {"NoTransceiverMerging", "MRT15H", "--set ftk_module_hssi_enable_merging=off", 1, "Error (172000): Cannot place "},
    {"StopAfterPrefit", "DRL8A", "--set debug_stop_after_prefit=on", 1,
     "Error (184056): The fit stopped after the pre-fit operations because setting debug_stop_after_prefit is on"},
    {"ExitAfterPeripheryPlacement", "TRV44H", "--set ftk_exit_after_fpp=on", 1,
     "Error (184056): The fit stopped after the periphery placement because setting ftk_exit_after_fpp is on"},
    // Without the preparation's periphery placement, the core placer's is the first, and
    // its failure is the placer's own error.
    {"SkipPeripheryPlacementOfTransceivers", "TRV44H", "--set dr_skip_fpp=on", 1, "Error (172000): Cannot place pin"},
};

class FtkFitSettingRuns : public ::testing::TestWithParam<SETTING_RUN> {};

TEST_P(FtkFitSettingRuns, EndInAFitOrAnErrorSayingWhatFailed) {
    const SETTING_RUN& c = GetParam();
    const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(setrun_arguments(c.part, c.settings));
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_EQ(r.output.find("Internal Error"), std::string::npos) << r.output;
    if (c.error == nullptr) {
        EXPECT_NE(r.output.find("fit: succeeded"), std::string::npos) << r.output;
        return;
    }
    // The first error the fit posts says why.
    const size_t first_error = r.output.find("Error (");
    ASSERT_NE(first_error, std::string::npos) << r.output;
    EXPECT_EQ(r.output.compare(first_error, std::string(c.error).size(), c.error), 0) << r.output;
}

INSTANTIATE_TEST_SUITE_P(, FtkFitSettingRuns, ::testing::ValuesIn(s_setting_runs),
                         [](const ::testing::TestParamInfo<SETTING_RUN>& info) { return info.param.name; });

// A setting inside its stated range fits, or fails with an error naming the setting the
// user gave (a value derived from it is checked as that setting, one range per key, told
// once); a test switch is named whatever came of it.
struct NAMED_RUN {
    const char* name;
    const char* part;
    const char* arguments;
    int status;
    // A line the output holds.
    const char* line;
    // The setting or operation some error or warning of the fit names; null for none.
    const char* named;
};

void PrintTo(const NAMED_RUN& c, std::ostream* os) { *os << c.name; }

const char* const s_step = "ftk_hssi_reconfig_mem_file_step_size";

const NAMED_RUN s_named_runs[] = {
    // The largest count the compensation table absorbs follows the latency; the default
    // count is no fault of a latency of one.
    {"ControlPlaneLatencyOfOne", "TRV44H",
     "--set ftk_module_hssi_10g_tx_pcs_control_plane_bonding_latency_per_channel=1", 0, "fit: succeeded", nullptr},
    {"ControlPlaneCountPastTheTable", "TRV44H",
     "--set ftk_module_hssi_10g_tx_pcs_control_plane_bonding_max_cp_count=2147483647", 0, "fit: succeeded", nullptr},
    // The step holds the words at their default indexes below it (3) and fits the file
    // the controller reads (16 words of one interface).
    {"StepBelowTheDefaultIndexes", "TRV44H", "--set ftk_hssi_reconfig_mem_file_step_size=1", 1,
     "Error (184055): Setting ftk_hssi_reconfig_mem_file_step_size has the value 1, outside the range 3 to 16 that it "
     "accepts",
     s_step},
    {"StepPastTheFile", "TRV44H", "--set ftk_hssi_reconfig_mem_file_step_size=1024", 1,
     "Error (184055): Setting ftk_hssi_reconfig_mem_file_step_size has the value 1024, outside the range 3 to 16 that "
     "it accepts",
     s_step},
    {"StepAsLongAsTheFile", "TRV44H", "--set ftk_hssi_reconfig_mem_file_step_size=16", 0, "fit: succeeded", nullptr},
    {"ReferenceClockIndexNegative", "TRV44H", "--set ftk_hssi_reconfig_mem_file_refclk_map_relative_index=-1", 1,
     "Error (184055): Setting ftk_hssi_reconfig_mem_file_refclk_map_relative_index has the value -1, outside the range "
     "0 to 3 that it accepts",
     "ftk_hssi_reconfig_mem_file_refclk_map_relative_index"},
    {"CgbIndexPastTheStep", "TRV44H", "--set ftk_hssi_reconfig_mem_file_cgb_map_relative_index=1023", 1,
     "Error (184055): Setting ftk_hssi_reconfig_mem_file_cgb_map_relative_index has the value 1023, outside the range "
     "0 to 3 that it accepts",
     "ftk_hssi_reconfig_mem_file_cgb_map_relative_index"},
    // Walk budgets and clock limits that leave a cell no candidate.
    {"DividerBudgetOfOneTorvik", "TRV44H",
     "--set ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops=1", 1,
     "Error (184058): The periphery placement failed while setting "
     "ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops is 1, below its default of 2",
     "ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops"},
    {"DividerBudgetOfOneDralen", "DRL8H", "--set ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops=1", 1,
     "Error (184058): The periphery placement failed while setting "
     "ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops is 1, below its default of 2",
     "ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops"},
    {"DpaBudgetOfOne", "DRL8L", "--set ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops=1", 1,
     "Error (184058): The periphery placement failed while setting ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops "
     "is 1, below its default of 10",
     "ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops"},
    {"ReceiverBufferDepthOfOne", "TRV44A", "--set ftk_module_connect_rx_buffers_to_lvds_rx_depth_limit=1", 1,
     "Error (184058): The periphery placement failed while setting "
     "ftk_module_connect_rx_buffers_to_lvds_rx_depth_limit is 1, below its default of 5",
     "ftk_module_connect_rx_buffers_to_lvds_rx_depth_limit"},
    {"PhyClockBufferBudgetOfOne", "MRT15M", "--set ftk_module_mint_max_phy_clkbuf_to_ldc_re_hops=1", 1,
     "Error (184058): The periphery placement failed while setting ftk_module_mint_max_phy_clkbuf_to_ldc_re_hops is "
     "1, below its default of 16",
     "ftk_module_mint_max_phy_clkbuf_to_ldc_re_hops"},
    // A budget the module's own error names is not named again.
    {"SpineBudgetNamedByItsModule", "DRL8H", "--set ftk_module_clocks_max_clkena_to_rowclk_region_re_hops=1", 1,
     "Error (177027): Setting ftk_module_clocks_max_clkena_to_rowclk_region_re_hops has the value 1",
     "ftk_module_clocks_max_clkena_to_rowclk_region_re_hops"},
    // The placer's search stops at its bound, asking no module why.
    {"NoClocksAllowedSearchStopped", "DRL8L", "--set fsac_clock_manager_max_clocks_allowed=0", 1,
     "Error (184057): The periphery placement failed while setting fsac_clock_manager_max_clocks_allowed is 0, which "
     "keeps 8 of the 8 clock drivers free of the design's clocks",
     "fsac_clock_manager_max_clocks_allowed"},
    {"WholeNumberPastTheIntRange", "DRL8A", "--set ftk_module_clocks_global_promotion_clk_weight=99999999999", 2,
     "ftk-fit: setting 'ftk_module_clocks_global_promotion_clk_weight': 99999999999 is outside the range -2147483648 "
     "to 2147483647 of a whole number\n",
     nullptr},
    // A stop switch ends the fit before a later one is read: that one is not called unknown.
    {"StoppedBeforeAReadSetting", "DRL8A", "--set debug_stop_after_prefit=on --set ftk_exit_after_fpp=on", 1,
     "ftk-fit: warning: setting 'debug_stop_after_prefit' not read before the fit stopped\n", "ftk_exit_after_fpp"},
    {"FreeTransceiversAtSizeOne", "DRL8H", "--free-transceivers", 0,
     "ftk-fit: warning: --free-transceivers has no effect at --size 1", nullptr},
    // A forced host operation on each family: named on the status line and in a warning,
    // whether the library reports the refusal itself, fails later on it or goes past it.
    {"ForcedConnectTorvik", "TRV44H", "--set host_fail_ops=AMM_ATOM_MOD_UTILITY::connect_iterm", 1,
     "in stage fitter preparation, at operation AMM_ATOM_MOD_UTILITY::connect_iterm\n",
     "AMM_ATOM_MOD_UTILITY::connect_iterm"},
    {"ForcedConnectDralen", "DRL8H", "--set host_fail_ops=AMM_ATOM_MOD_UTILITY::connect_iterm", 1,
     "in stage fitter preparation, at operation AMM_ATOM_MOD_UTILITY::connect_iterm\n",
     "AMM_ATOM_MOD_UTILITY::connect_iterm"},
    {"ForcedParameterWriteMirtel", "MRT15MC", "--set host_fail_ops=CGA_INTERFACE::set_int_data", 1,
     "in stage fitter preparation, at operation CGA_INTERFACE::set_int_data\n", "CGA_INTERFACE::set_int_data"},
    {"ForcedOperationTheFitGoesPast", "MRT15A", "--set host_fail_ops=FSAC_TBORROW_OP", 0,
     "fit: succeeded (0 errors, 3 warnings), though operation FSAC_TBORROW_OP failed\n", "FSAC_TBORROW_OP"},
};

class FtkFitNamedSettings : public ::testing::TestWithParam<NAMED_RUN> {};

TEST_P(FtkFitNamedSettings, NameWhatTheUserSet) {
    const NAMED_RUN& c = GetParam();
    const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(setrun_arguments(c.part, c.arguments));
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_TRUE(ftk_test_output_has(r, c.line)) << r.output;
    EXPECT_FALSE(ftk_test_output_has(r, "unknown setting")) << r.output;
    if (c.named != nullptr) {
        // An error or warning names it, once.
        const std::string with_key = std::string(c.named);
        size_t named = 0;
        std::istringstream lines(r.output);
        for (std::string line; std::getline(lines, line);) {
            if ((line.find("Error (") != std::string::npos || line.find("Warning (") != std::string::npos) &&
                line.find(with_key) != std::string::npos)
                ++named;
        }
        EXPECT_EQ(named, 1u) << r.output;
    }
    // Only the settings the user gave are blamed.
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find("Error (184055): Setting ");
        if (at == std::string::npos) continue;
        const std::string key = line.substr(at + 24, line.find(' ', at + 24) - at - 24);
        EXPECT_NE(std::string(c.arguments).find(key + "="), std::string::npos) << line;
    }
    if (c.status != 2 && std::string(c.arguments).find("host_fail_ops") == std::string::npos) {
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(, FtkFitNamedSettings, ::testing::ValuesIn(s_named_runs),
                         [](const ::testing::TestParamInfo<NAMED_RUN>& info) { return info.param.name; });

// The lines of the output that begin with `text`.
std::vector<std::string> setrun_lines_with(const std::string& output, const std::string& text) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(text, 0) == 0) found.push_back(line);
    return found;
}

// A settings file is the user's as --set is: a key that nothing in a fit that ran to its end
// read is warned about with the file and the line that gave it; one that a fit stopped
// early had not read yet is named so, not called unknown.
TEST(FtkFitSettingsFile, AKeyNothingReadIsNamedWithItsLine) {
    FTK_TEST_FOLDER folder;
    const std::string ini = (folder.path / "s.ini").string();
    {
        std::ofstream out(ini);
        out << "# the user's settings\nftk_enable_regpack=on\nno_such_key_zz=1\n\nFTK_ENABLE_REGPACK=on\n"
               "given_twice=1\n";
    }
    FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device DRL8A --ini " + ini + " --set given_twice=2");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ftk_test_driver_lines(r.output),
              (std::vector<std::string>{
                  "ftk-fit: warning: unknown setting 'given_twice' (nothing in the fit reads it)",
                  "ftk-fit: warning: " + ini + ":3: unknown setting 'no_such_key_zz' (nothing in the fit reads it)",
                  "ftk-fit: warning: " + ini + ":5: unknown setting 'FTK_ENABLE_REGPACK' (nothing in the fit reads it)"}))
        << r.output;

    {
        std::ofstream out(ini);
        out << "debug_stop_after_prefit=on\nno_such_key_zz=1\n";
    }
    r = ftk_test_run_driver("--device DRL8A --ini " + ini);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(ftk_test_driver_lines(r.output),
              (std::vector<std::string>{"ftk-fit: warning: " + ini +
                                        ":2: setting 'no_such_key_zz' not read before the fit stopped"}))
        << r.output;
}

// An empty value is the user's on every family, from the command line or a file: a switch
// refuses it as any other value it cannot read, and the family's own overrides of the
// settings a user left unset do not replace it.
TEST(FtkFitSettingsFile, AnEmptyValueIsCheckedOnEveryFamily) {
    FTK_TEST_FOLDER folder;
    const std::string ini = (folder.path / "empty.ini").string();
    {
        std::ofstream out(ini);
        out << "enable_sin_legality_checker=\n";
    }
    const std::string switch_refused =
        "ftk-fit: setting 'enable_sin_legality_checker': expected on or off (or true/false, yes/no, 1/0), found \"\"";
    const struct {
        const char* part;
        std::string arguments;
        std::string refusal;
    } cases[] = {
        {"TRV44A", "--set enable_sin_legality_checker=", switch_refused},
        {"DRL8A", "--set enable_sin_legality_checker=", switch_refused},
        {"MRT15A", "--set enable_sin_legality_checker=", switch_refused},
        {"DRL8A", "--ini " + ini, switch_refused},
        {"MRT15A", "--set ftk_skip_power_down=",
         "ftk-fit: setting 'ftk_skip_power_down': expected on or off (or true/false, yes/no, 1/0), found \"\""},
        {"DRL8A", "--set ftk_module_clocks_global_promotion_clk_weight=",
         "ftk-fit: setting 'ftk_module_clocks_global_promotion_clk_weight': expected a whole number, found \"\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + " " + c.arguments);
        const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--device ") + c.part + " " + c.arguments);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_EQ(ftk_test_driver_lines(r.output), std::vector<std::string>{c.refusal}) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
    }
}

// The stand-in host knows its operations' names: a name none of them has is refused before
// the fit, whatever the fit would have done; a name the fit did not reach is named so when it
// stopped early, and one that a fit that ran to its end did not perform is refused after it.
TEST(FtkFitForcedOperations, NamesAreCheckedAgainstTheHostsOperations) {
    const struct {
        const char* name;
        const char* arguments;
        int status;
        std::vector<std::string> lines;
        bool fitted;
    } cases[] = {
        {"UnknownBesideASuccessfulFit", "--set host_fail_ops=NO_SUCH_OP", 2,
         {"ftk-fit: host_fail_ops: unknown operation 'NO_SUCH_OP'"}, false},
        {"UnknownBesideAFitThatFailsAtItsEnd",
         "--set ftk_module_clocks_global_promotion_clk_weight=70000 --set host_fail_ops=NO_SUCH_OP "
         "--set no_such_key=1",
         2, {"ftk-fit: host_fail_ops: unknown operation 'NO_SUCH_OP'"}, false},
        {"UnknownBesideAFitStoppedEarly", "--set host_fail_ops=FSAC_JTAG_PLACE_OP,NO_SUCH_OP", 2,
         {"ftk-fit: host_fail_ops: unknown operation 'NO_SUCH_OP'"}, false},
        {"SpeltInAnotherCase", "--set host_fail_ops=fsac_jtag_place_op", 2,
         {"ftk-fit: host_fail_ops: unknown operation 'fsac_jtag_place_op'"}, false},
        // The Torvik parts' operation: DRL8A performs none of that name.
        {"NotPerformedByASuccessfulFit", "--set host_fail_ops=FSAC_VANTEL_OP", 2,
         {"ftk-fit: host_fail_ops: operation 'FSAC_VANTEL_OP' not performed by the fit, which ran to its end"}, true},
        {"NotPerformedByAFitThatFailedAtItsEnd",
         "--set ftk_module_clocks_global_promotion_clk_weight=70000 --set host_fail_ops=FSAC_VANTEL_OP", 2,
         {"ftk-fit: host_fail_ops: operation 'FSAC_VANTEL_OP' not performed by the fit, which ran to its end"}, true},
        {"NotReachedByAFitStoppedEarly", "--set host_fail_ops=FSAC_JTAG_PLACE_OP,FSAC_VANTEL_OP", 1,
         {"ftk-fit: host_fail_ops: operation 'FSAC_VANTEL_OP' not reached before the fit stopped"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver(std::string("--device DRL8A ") + c.arguments);
        EXPECT_EQ(r.status, c.status) << r.output;
        std::vector<std::string> lines = setrun_lines_with(r.output, "ftk-fit: host_fail_ops: ");
        EXPECT_EQ(lines, c.lines) << r.output;
        // A name refused before the fit leaves no fit to report.
        EXPECT_EQ(ftk_test_output_has(r, "\nfit: "), c.fitted) << r.output;
    }
}

// With several operations made to fail, 170011 and the status line name the one that ended
// the fit, the last made to fail in the stage that failed, whatever the order of the list;
// each other forced failure is warning 170014.
TEST(FtkFitForcedOperations, TheOneThatEndedTheFitIsNamed) {
    const struct {
        const char* name;
        const char* part;
        const char* ops;
        const char* status_line;
        std::vector<std::string> errors;
        std::vector<std::string> warnings;
    } cases[] = {
        {"PreparationEndedByTheLater", "DRL8A", "FSAC_FF_POWER_UP_OP,FSAC_JTAG_PLACE_OP",
         "fit: failed (1 errors, 1 warnings) in stage fitter preparation, at operation FSAC_JTAG_PLACE_OP",
         {"Error (170011): Host operation FSAC_JTAG_PLACE_OP failed (host_fail_ops)"},
         {"Warning (170014): Host operation FSAC_FF_POWER_UP_OP failed because setting host_fail_ops names it"}},
        {"TheListsOrderChangesNothing", "DRL8A", "FSAC_JTAG_PLACE_OP,FSAC_FF_POWER_UP_OP",
         "fit: failed (1 errors, 1 warnings) in stage fitter preparation, at operation FSAC_JTAG_PLACE_OP",
         {"Error (170011): Host operation FSAC_JTAG_PLACE_OP failed (host_fail_ops)"},
         {"Warning (170014): Host operation FSAC_FF_POWER_UP_OP failed because setting host_fail_ops names it"}},
        // The library reports the second refusal as its own internal error, which says why.
        {"PostOperationsEndedByTheAdjustment", "DRL8A", "FSAC_TBORROW_OP,FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP",
         "fit: failed (1 errors, 2 warnings) in stage fitter post operations, at operation "
         "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP",
         {"Error (170000): Internal Error: Failed in adjusting post fit netlist for CLKBUF"},
         {"Warning (170014): Host operation FSAC_TBORROW_OP failed because setting host_fail_ops names it",
          "Warning (170014): Host operation FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP failed because setting "
          "host_fail_ops names it"}},
        {"OneTheFitGoesPast", "DRL8A", "FSAC_FF_POWER_UP_OP",
         "fit: succeeded (0 errors, 1 warnings), though operation FSAC_FF_POWER_UP_OP failed",
         {},
         {"Warning (170014): Host operation FSAC_FF_POWER_UP_OP failed because setting host_fail_ops names it"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FTK_TEST_DRIVER_RUN r =
            ftk_test_run_driver(std::string("--device ") + c.part + " --set 'host_fail_ops=" + c.ops + "'");
        EXPECT_EQ(r.status, c.errors.empty() ? 0 : 1) << r.output;
        EXPECT_EQ(setrun_lines_with(r.output, "fit: "), std::vector<std::string>{c.status_line}) << r.output;
        EXPECT_EQ(setrun_lines_with(r.output, "Error ("), c.errors) << r.output;
        EXPECT_EQ(setrun_lines_with(r.output, "Warning ("), c.warnings) << r.output;
    }
}

// The clock module's check of its routing graph holds on every catalogue part.
class FtkFitVerifiedClockGraph : public ::testing::TestWithParam<const char*> {};

TEST_P(FtkFitVerifiedClockGraph, FitsWithTheCheckOn) {
    const FTK_TEST_DRIVER_RUN r =
        ftk_test_run_driver(setrun_arguments(GetParam(), "--set ftk_module_clocks_verify_rr_nodes=on"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output.find("Internal Error"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("unknown setting"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(, FtkFitVerifiedClockGraph,
                         ::testing::Values("TRV44A", "TRV44A-ES", "TRV44W8", "TRV44M", "TRV44M-ES", "TRV44H",
                                           "TRV44H-ES", "TRV44HC-ES", "DRL8A", "DRL8L", "DRL8M", "DRL8MC", "DRL8H",
                                           "MRT15A", "MRT15M", "MRT15MC", "MRT15H"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* p = info.param; *p; ++p)
                                 if (*p != '-') name += *p;
                             return name;
                         });

}  // namespace
