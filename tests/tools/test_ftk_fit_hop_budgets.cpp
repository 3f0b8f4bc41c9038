#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ftk_test_driver.h"

// The routing budgets and clock switches a user may set: whatever the value, the fit
// ends within a minute, in a fit or in a numbered error that names the setting.
namespace {

struct BUDGET_RUN {
    std::string part;
    std::string settings;
    // 0: the fit succeeds; 1: it fails with `error`.
    int status;
    std::string error;
};

void expect_budget_runs(const std::vector<BUDGET_RUN>& runs) {
    for (const BUDGET_RUN& run : runs) {
        SCOPED_TRACE(run.part + " " + run.settings);
        const auto start = std::chrono::steady_clock::now();
        const FTK_TEST_DRIVER_RUN r = ftk_test_run_driver("--device " + run.part + " " + run.settings);
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 60);
        EXPECT_EQ(r.status, run.status) << r.output;
        EXPECT_FALSE(ftk_test_output_has(r, "Internal Error")) << r.output;
        if (run.status != 0) {
            EXPECT_TRUE(ftk_test_output_has(r, run.error)) << r.output;
        }
    }
}

std::string budget_out_of_range(const std::string& key, int value) {
    return "Error (184055): Setting " + key + " has the value " + std::to_string(value) +
           ", outside the range 1 to 2147483647 that it accepts";
}

const char* const s_divider_budget = "ftk_module_clocks_max_io_ibuf_to_hssi_refclk_divider_re_hops";
const char* const s_spine_budget = "ftk_module_clocks_max_clkena_to_rowclk_region_re_hops";
const char* const s_counter_budget = "ftk_module_clocks_max_pll_output_counter_to_clkbuf_re_hops";
const char* const s_phyclk_budget = "ftk_module_mint_max_pll_output_counter_to_phyclk_fpp_re_hops";
const char* const s_hphy_budget = "ftk_module_mint_max_hphy_to_io_re_hops";
const char* const s_lvds_depth = "ftk_module_create_lvds_rx_tx_locations_depth_limit";
const char* const s_dpa_budget = "ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops";

std::string set(const std::string& key, int value) { return "--set " + key + "=" + std::to_string(value); }

}  // namespace

// The walk from the input buffers to the reference-clock dividers once took time
// exponential in its budget and recursed once per hop.
TEST(FtkFitHopBudgets, TheDividerBudgetEndsAtAnyValue) {
    std::vector<BUDGET_RUN> runs;
    for (const char* part : {"DRL8A", "TRV44A", "TRV44H"}) {
        runs.push_back({part, set(s_divider_budget, -1), 1, budget_out_of_range(s_divider_budget, -1)});
        for (int value : {16, 20, 1000000}) runs.push_back({part, set(s_divider_budget, value), 0, ""});
    }
    expect_budget_runs(runs);
}

// Too few hops to reach what the device offers is the setting's fault on every family,
// Mirtel's spine clocks included.
TEST(FtkFitHopBudgets, BudgetsTooSmallNameTheSetting) {
    const std::string spine_short = "Error (177027): Setting " + std::string(s_spine_budget) +
                                    " has the value 1, too few routing hops for spine clock SCLK:X0Y0Z0I0 to reach a "
                                    "row-clock region. Raise it, or remove it to use its default of 8";
    const std::string phyclk_short =
        " has the value 1, too few routing hops for PLL output counters to reach PHY "
        "clock buffer PHY_CLKBUF_X3_Y3_N0";
    expect_budget_runs({
        {"DRL8A", set(s_spine_budget, 0), 1, budget_out_of_range(s_spine_budget, 0)},
        {"DRL8A", set(s_spine_budget, 1), 1, spine_short},
        {"MRT15A", set(s_spine_budget, 1), 1, spine_short},
        {"DRL8A", set(s_counter_budget, -1), 1, budget_out_of_range(s_counter_budget, -1)},
        {"TRV44M", set(s_counter_budget, 1), 1,
         "Error (181056): Setting " + std::string(s_counter_budget) + phyclk_short},
        {"TRV44M", set(s_phyclk_budget, 1), 1,
         "Error (181056): Setting " + std::string(s_phyclk_budget) + phyclk_short},
        {"DRL8M", set(s_hphy_budget, 0), 1, budget_out_of_range(s_hphy_budget, 0)},
        {"TRV44A", set(s_lvds_depth, 0), 1, budget_out_of_range(s_lvds_depth, 0)},
        {"TRV44A", set(s_lvds_depth, 1), 0, ""},
        {"MRT15H", set(s_dpa_budget, -1), 1, budget_out_of_range(s_dpa_budget, -1)},
        {"DRL8M", set(s_hphy_budget, 1), 1,
         "Error (181056): Setting " + std::string(s_hphy_budget) +
             " has the value 1, too few routing hops for bit 0 of port OPORT_HPHY_CK of the hard PHY HPHY:X0Y59S3 to "
             "reach its DDIO_OUT. Raise it, or remove it to use its default of 5"},
    });
}

TEST(FtkFitHopBudgets, ClockSwitchesEndInAFitOrNameWhatTheyNeed) {
    const std::string merging_off =
        "Error (177028): Setting ftk_module_clocks_enable_merging is off, which the clock "
        "module supports only with ";
    expect_budget_runs({
        {"DRL8A", "--set ftk_module_clocks_enable_merging=off", 1,
         merging_off + "ftk_module_clocks_allow_dedicated_pins_without_merging and "
                       "ftk_module_clocks_disable_sideclocks on as well"},
        {"DRL8A",
         "--set ftk_module_clocks_enable_merging=off --set ftk_module_clocks_allow_dedicated_pins_without_merging=on",
         1, merging_off + "ftk_module_clocks_disable_sideclocks on as well"},
        // Without the fake clock driver the memory interface's clock inputs have no core
        // source through it, which its design does not need.
        {"DRL8M", "--set ftk_module_clocks_dont_create_fake_clkena_location=on", 0, ""},
    });
}
