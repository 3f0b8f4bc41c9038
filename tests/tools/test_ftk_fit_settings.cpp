#include <gtest/gtest.h>

#include <string>

#include "tests/support/ftk_test_driver.h"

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
