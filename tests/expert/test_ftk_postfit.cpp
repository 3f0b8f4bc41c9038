// The post-fit stages: the operations and their conditions, the checks run at once or
// queued for the parallel job, and the post-fit stage of a whole compile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_expert.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_vpr_facade.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/fsac/fsac_pre_fit_netlist_adjust_op.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_compile.h"

namespace {

using TEXTS = std::vector<std::string>;

// These are debug-line texts that lines() is compared against whole, so each must match the
// emitted text exactly, including its trailing dots.
const char* const HSSI = "FTK_HSSI_LEGALITY_CHECKER::are_coreclk_connections_valid()";
const char* const HSSI_START = "Start checking core clk connections.....";
const char* const HSSI_END = "End checking core clk connections.....";
const char* const FINAL = "Final postfit netlist check succeeded";
const char* const RAM_STUB = "TODO Stub: FTK_EXPERT::check_rams_are_legal()";
const char* const MAC = "FTK_MAC_LOCATION_CHECK('post_check') passed";
const char* const LCELL = "TODO: ~~~ TORVIK ~~~ FTK_CHECK_LCELL_LEGALITY_OP has no post-fit logic-cell check yet";
const char* const LAB = "TODO: ~~~ TORVIK ~~~ FTK_POST_FIT_CHECKER checks LAB control signals and carry chains only";
const char* const LAB_CHAINS = "FTK_POST_FIT_CHECKER::check_carry_chains()";
const char* const LUTRAM_TODO =
    "TODO: ~~~ TORVIK ~~~ The post-fit LUT-RAM legality check runs on this thread, before any queued check";
const char* const LUTRAM = "Starting FTK_CHECK_LUTRAM_LEGALITY_OP::check() during fitter post-check";
const char* const LUTRAM_DONE = "Done with postfit netlist LUTRAM legality check.";
// Written with a line break, which the debug channel drops.
const char* const PARALLEL = "FTK Parallel checks running";

// These three name entries in the host operation trace rather than debug lines. The exception is
// FINAL_FAILED, the debug line written when the netlist check fails.
const char* const IO_CHECK = "FIOMGR_IO_MANAGER::post_fit_legality_check";
const char* const NETLIST_CHECK = "FSAC_NETLIST_CHECK_OP";
const char* const FINAL_FAILED = "Final postfit netlist check failed";

// The checks' own detail lines (counts, times, banners); the stage's step lines stay.
bool is_detail_line(const std::string& text) {
    // Each prefix is tested only at position 0 through rfind(prefix, 0). "Number of LABs" is
    // dropped, but "FTK_POST_FIT_CHECKER::check_carry_chains()" stays, because only the
    // check_labs_are_legal call is listed. The tab and asterisk prefixes drop indented lines and
    // banners.
    static const char* const s_prefixes[] = {"****",
                                             "\t",
                                             "START Location Check: ",
                                             "Using ",
                                             "Number of ",
                                             "End check_",
                                             "FTK_POST_FIT_CHECKER::check_labs_are_legal()",
                                             "Checking netlist LUTRAM legality postfit...",
                                             "0 GND dummy heads"};
    for (const char* prefix : s_prefixes)
        if (text.rfind(prefix, 0) == 0) return true;
    return false;
}

// The family expert on a compile's environment after the pre-fit records and the core
// placement, with an I/O manager unless asked otherwise; its stages are called one by one.
class POSTFIT_STAGE {
public:
    // The compile is not set up until expert() is first called. Settings and without_io_manager
    // therefore take effect only if they are applied before that call.
    explicit POSTFIT_STAGE(DEV_FAMILY_ENUM family) : m_compile(family) {}

    FTK_TEST_COMPILE& compile() { return m_compile; }
    FTK_EXPERT& expert() {
        // The first call sets up the compile, creates the expert and optionally the I/O manager,
        // then runs the pre-fit netlist adjustment and the core placement. It finishes by clearing
        // the captured debug lines and the trace, so lines() and trace_ops() show only what the
        // post-fit call under test produced.
        if (!m_expert) {
            FITCC_ENV* env = m_compile.setup();
            m_expert = std::make_unique<FTK_EXPERT>(env);
            // This is skipped after without_io_manager(). The I/O-step tests rely on that to
            // observe no FIOMGR_IO_MANAGER operations.
            if (m_with_io_manager) FSAC_IO_MANAGER::create_manager(env);
            FSAC_PRE_FIT_NETLIST_ADJUST_OP(env).work();
            FMAIN_VPR_FACADE().place(env);
            m_compile.capture().clear_debug_lines();
            fitcc_trace_clear();
        }
        return *m_expert;
    }
    void without_io_manager() { m_with_io_manager = false; }

    // Cleanup runs only if expert() was ever called, so a stage that never set up does nothing
    // here.
    ~POSTFIT_STAGE() {
        if (m_expert) m_expert->fitter_post_cleanup();
    }

    // The stage's own debug lines, without the hack banners.
    TEXTS lines() {
        TEXTS texts;
        for (const std::string& text : m_compile.capture().debug_texts("FTK"))
            if (!is_detail_line(text)) texts.push_back(text);
        return texts;
    }
    // Counts the banner lines captured since the last clear, not over the whole process.
    size_t banners() { return m_compile.capture().debug_lines_containing("****** HACK WARNING ******").size(); }

private:
    // m_compile is declared before m_expert, so m_expert is destroyed first, after the destructor
    // body's cleanup. The expert never outlives the compile that owns its environment.
    FTK_TEST_COMPILE m_compile;
    bool m_with_io_manager = true;
    std::unique_ptr<FTK_EXPERT> m_expert;
};

}  // namespace

TEST(FtkPostCheck, RunsTheChecksAtOnceInTheDefaultOrder) {
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    // With default settings, every check runs on the calling thread. The host trace holds only the
    // netlist check followed by the I/O check.
    EXPECT_TRUE(stage.expert().fitter_post_check());

    EXPECT_EQ(stage.lines(), (TEXTS{"FTK_EXPERT::fitter_post_check()", HSSI, HSSI_START, HSSI_END, FINAL, RAM_STUB, MAC,
                                    LCELL, LAB, LAB_CHAINS, LUTRAM_TODO, LUTRAM, LUTRAM_DONE}));
    EXPECT_EQ(stage.compile().trace_ops(), (TEXTS{NETLIST_CHECK, IO_CHECK}));
    // The stage's banner and those of the logic-cell and LAB checks, each once per process.
    EXPECT_EQ(stage.banners(), 3u);
    // A second run after clearing prints no banners, because each is printed once per process. The
    // LAB check's own line still appears.
    stage.compile().capture().clear_debug_lines();
    stage.expert().fitter_post_check();
    EXPECT_EQ(stage.banners(), 0u);
    EXPECT_TRUE(ftk_trace_contains(stage.lines(), LAB));
}

TEST(FtkPostCheck, TheIoCheckComesLastBeforeTheLutRamCheck) {
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    // host_fail_ops names a host operation that is made to fail. Here the I/O check fails and
    // raises the internal error.
    stage.compile().set_setting("host_fail_ops", IO_CHECK);
    FTK_EXPECT_INTERNAL_ERROR(stage.expert().fitter_post_check(), "Fitter generated an invalid I/O placement");
    const TEXTS lines = stage.lines();
    EXPECT_TRUE(ftk_trace_in_order(lines, {FINAL, MAC, LCELL, LAB_CHAINS}));
    // The checks before the I/O check ran. The absent LUT-RAM line shows that the LUT-RAM step
    // comes after the I/O check and is never reached.
    EXPECT_FALSE(ftk_trace_contains(lines, LUTRAM_TODO));
}

namespace {

// The case holds the settings to apply, whether the HLE device replaces the current device during
// the check, and whether the I/O manager exists. It also holds the exact debug lines and host
// operations expected.
struct SKIP_CASE {
    const char* name;
    std::vector<std::pair<const char*, const char*>> settings;
    bool hle_device;
    bool io_manager;
    TEXTS lines;
    TEXTS ops;
};

void PrintTo(const SKIP_CASE& c, std::ostream* os) { *os << c.name; }

class FtkPostCheckSkips : public ::testing::TestWithParam<SKIP_CASE> {};

// A Torvik device of HLE logic elements rather than ALMs.
DEV_DEVICE* hle_device() {
    // Builds a generic 4-by-4 Torvik part whose logic elements are HLE. The caller owns the
    // returned device; the test holds it in a unique_ptr.
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = DEV_PART_GENERIC;
    part.name = "TRV44HLE";
    part.nx = 4;
    part.ny = 4;
    CATALOGUE_BUILDER builder(part);
    builder.element(DEV_ELEMENT_HLE);
    return builder.finish();
}

}  // namespace

TEST_P(FtkPostCheckSkips, SkipsWhatTheSettingsAndTheDeviceSay) {
    const SKIP_CASE& c = GetParam();
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    if (!c.io_manager) stage.without_io_manager();
    // Settings go in before expert() triggers setup, as POSTFIT_STAGE requires.
    for (const auto& [key, value] : c.settings) stage.compile().set_setting(key, value);
    FTK_EXPERT& expert = stage.expert();
    std::unique_ptr<DEV_DEVICE> device(c.hle_device ? hle_device() : nullptr);
    // The HLE device is made current only after expert() has finished setup and placement on the
    // compile's own device. Only fitter_post_check sees it.
    if (device) DMGR_UTILITY::set_current_device(device.get());

    expert.fitter_post_check();
    // The compile's device is restored before the unique_ptr deletes the HLE device at scope end,
    // and before the stage's cleanup runs.
    if (device) DMGR_UTILITY::set_current_device(stage.compile().device());

    EXPECT_EQ(stage.lines(), c.lines);
    EXPECT_EQ(stage.compile().trace_ops(), c.ops);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtkPostCheckSkips,
    ::testing::Values(
        // Even with every check switched on, an HLE device skips the LAB, global-signal
        // and LUT-RAM checks.
        // The test device has no DSP block, so its DSP check stays off.
        SKIP_CASE{"HleDevice",
                  {{"ftk_enable_postfit_globals_check", "on"}, {"ftk_skip_postfit_mac_check", "on"}},
                  true,
                  true,
                  {"FTK_EXPERT::fitter_post_check()", HSSI, HSSI_START, HSSI_END, FINAL, RAM_STUB, LCELL, LUTRAM_TODO},
                  {NETLIST_CHECK, IO_CHECK}},
        SKIP_CASE{"SkipSettings",
                  {{"ftk_skip_hssi_post_fit_check", "on"},
                   {"ftk_skip_postfit_mac_check", "on"},
                   {"ftk_skip_postfit_ale_check", "on"},
                   {"ftk_skip_postfit_lab_check", "on"},
                   {"ftk_skip_postfit_lutram_check", "on"}},
                  false,
                  true,
                  {"FTK_EXPERT::fitter_post_check()", FINAL, RAM_STUB, LUTRAM_TODO},
                  {NETLIST_CHECK, IO_CHECK}},
        SKIP_CASE{"GlobalsWithoutIoManager",
                  {{"ftk_enable_postfit_globals_check", "on"}},
                  false,
                  false,
                  {"FTK_EXPERT::fitter_post_check()", HSSI, HSSI_START, HSSI_END, FINAL, RAM_STUB, MAC, LCELL, LAB,
                   LAB_CHAINS, LUTRAM_TODO, LUTRAM, LUTRAM_DONE},
                  {NETLIST_CHECK, "FSAC_POST_FIT_GLOBAL_CHECKER_OP"}}),
    [](const ::testing::TestParamInfo<SKIP_CASE>& info) { return std::string(info.param.name); });

namespace {

// before_job is compared in order. on_job is sorted first, because checks on the job may finish in
// any order.
struct PARALLEL_CASE {
    const char* name;
    std::vector<const char*> settings;
    TEXTS before_job;  // in this order
    TEXTS on_job;      // in any order, after the job starts
};

void PrintTo(const PARALLEL_CASE& c, std::ostream* os) { *os << c.name; }

class FtkPostCheckParallel : public ::testing::TestWithParam<PARALLEL_CASE> {};

}  // namespace

TEST_P(FtkPostCheckParallel, QueuedChecksRunOnTheJobAfterTheOthers) {
    const PARALLEL_CASE& c = GetParam();
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    for (const char* key : c.settings) stage.compile().set_on(key);
    EXPECT_TRUE(stage.expert().fitter_post_check());

    const TEXTS lines = stage.lines();
    // A negative index means the job line never appeared. The assertion stops before the index is
    // used as an iterator offset.
    const int job = ftk_trace_index_of(lines, PARALLEL);
    ASSERT_GE(job, 0);
    EXPECT_EQ(TEXTS(lines.begin(), lines.begin() + job), c.before_job);
    TEXTS on_job(lines.begin() + job + 1, lines.end());
    TEXTS expected = c.on_job;
    // Sorting both sides makes the comparison order-free, but each line must still occur the
    // expected number of times.
    std::sort(on_job.begin(), on_job.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(on_job, expected);
}

// AllChecks moves the final, MAC, logic-cell and LAB checks onto the job, while HSSI, RAM and
// LUT-RAM stay before it. OnlyTheFinalCheck moves only the final check. OwnKeys moves MAC and LAB
// with its carry-chain line; the I/O key's effect shows only in the host trace.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkPostCheckParallel,
    ::testing::Values(
        PARALLEL_CASE{"AllChecks",
                      {"ftk_parallize_allchecks"},
                      {"FTK_EXPERT::fitter_post_check()", HSSI, HSSI_START, HSSI_END, RAM_STUB, LUTRAM_TODO, LUTRAM,
                       LUTRAM_DONE},
                      {FINAL, MAC, LCELL, LAB, LAB_CHAINS}},
        PARALLEL_CASE{"OnlyTheFinalCheck",
                      {"ftk_parallize_final_check"},
                      {"FTK_EXPERT::fitter_post_check()", HSSI, HSSI_START, HSSI_END, RAM_STUB, MAC, LCELL, LAB, LAB_CHAINS,
                       LUTRAM_TODO, LUTRAM, LUTRAM_DONE},
                      {FINAL}},
        PARALLEL_CASE{"OwnKeys",
                      {"ftk_parallize_mac_check", "ftk_parallize_lab_check", "ftk_parallize_io_legality_check"},
                      {"FTK_EXPERT::fitter_post_check()", HSSI, HSSI_START, HSSI_END, FINAL, RAM_STUB, LCELL, LUTRAM_TODO,
                       LUTRAM, LUTRAM_DONE},
                      {MAC, LAB, LAB_CHAINS}}),
    [](const ::testing::TestParamInfo<PARALLEL_CASE>& info) { return std::string(info.param.name); });

TEST(FtkPostCheckParallel, QueuedChecksReachTheHostFromTheJob) {
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    stage.compile().set_on("ftk_parallize_allchecks");
    stage.compile().set_on("ftk_enable_postfit_globals_check");
    stage.expert().fitter_post_check();
    TEXTS ops = stage.compile().trace_ops();
    // The queued checks record themselves from worker threads in any order, so the ops are sorted
    // before the exact comparison.
    std::sort(ops.begin(), ops.end());
    EXPECT_EQ(ops, (TEXTS{"FIOMGR_IO_MANAGER::post_fit_legality_check", "FSAC_NETLIST_CHECK_OP",
                          "FSAC_POST_FIT_GLOBAL_CHECKER_OP"}));
}

TEST(FtkPostCheckParallel, AnInternalErrorOnAWorkerReachesTheCallingThread) {
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    stage.compile().set_on("ftk_parallize_allchecks");
    stage.compile().set_setting("host_fail_ops", NETLIST_CHECK);
    FTK_EXPERT& expert = stage.expert();
    // The count is taken after expert() has done setup. A matching count afterwards means only the
    // stage's own allocations were freed during the unwinding.
    const uint64_t library_objects = MEM_MANAGER::get_default_segment().live_objects("FTK");
    FTK_EXPECT_INTERNAL_ERROR(expert.fitter_post_check(), "Final postfit netlist check failed");
    // The task array went with the unwinding stage.
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("FTK"), library_objects);
    // The job still ran the other checks and joined its workers.
    EXPECT_TRUE(ftk_trace_contains(stage.compile().trace_ops(), IO_CHECK));
    // The job ran the carry-chain check and wrote the failure line of the netlist check before the
    // error reached this thread.
    EXPECT_TRUE(ftk_trace_contains(stage.lines(), LAB_CHAINS));
    EXPECT_TRUE(ftk_trace_contains(stage.lines(), FINAL_FAILED));
}

TEST(FtkPostCheckParallel, AWholeCompileFailsWithTheWorkersInternalError) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_on("ftk_parallize_allchecks");
    compile.set_setting("host_fail_ops", IO_CHECK);
    EXPECT_FALSE(compile.run());
    EXPECT_TRUE(ftk_trace_contains(compile.capture().texts(), "Internal Error: Fitter generated an invalid I/O placement"));
    const TEXTS ops = compile.trace_ops();
    // Even after the I/O check fails on a worker, the compile still reaches fitter_post_cleanup.
    // The error text is reported with the "Internal Error: " prefix.
    EXPECT_TRUE(ftk_trace_in_order(ops, {"fitter_post_check", IO_CHECK, "fitter_post_cleanup"}));
}

namespace {

// present must appear in the trace in this order, possibly with other ops in between. Each absent
// name must not appear at all. missing_timing_warnings is the expected count of message 184002.
struct OPERATIONS_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    bool eco;
    std::vector<std::pair<const char*, const char*>> settings;
    TEXTS present;
    TEXTS absent;
    size_t missing_timing_warnings;
};

void PrintTo(const OPERATIONS_CASE& c, std::ostream* os) { *os << c.name; }

class FtkPostOperations : public ::testing::TestWithParam<OPERATIONS_CASE> {};

// The delay-chain op is traced with its step number. The failure lines below name step 4 the fixed
// delay chain and step 6 the automatic one.
const char* const FIX_DELAY_CHAIN = "FSAC_DELAY_CHAIN_OP step 4";
const char* const AUTO_DELAY_CHAIN = "FSAC_DELAY_CHAIN_OP step 6";
const char* const TBORROW = "FSAC_TBORROW_OP";
const char* const PLL_DELAY_CHAIN = "FSAC_PLL_DELAY_CHAIN_OP";
const char* const CLOCK_SKEW = "FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP";
const char* const VANTEL = "FSAC_VANTEL_OP";

}  // namespace

TEST_P(FtkPostOperations, RunTheStepsTheirConditionsAllow) {
    const OPERATIONS_CASE& c = GetParam();
    POSTFIT_STAGE stage(c.family);
    // This is set before expert() triggers setup, so the whole stage runs as an ECO compile or
    // not.
    stage.compile().facade()->set_eco_compile(c.eco, false);
    for (const auto& [key, value] : c.settings) stage.compile().set_setting(key, value);
    EXPECT_TRUE(stage.expert().fitter_post_operations());

    const TEXTS ops = stage.compile().trace_ops();
    EXPECT_TRUE(ftk_trace_in_order(ops, c.present)) << fitcc_trace_format();
    for (const std::string& op : c.absent) EXPECT_FALSE(ftk_trace_contains(ops, op)) << op;
    // Among the cases, only Mirtel expects message 184002, and it expects exactly one.
    EXPECT_EQ(stage.compile().capture().count_with_number(184002), c.missing_timing_warnings);
    // The skip line must appear exactly when the case does not list the PLL delay-chain op as
    // present. In the Mirtel, plain ECO and SwitchedOff cases the op is not listed, so each
    // expects "skipping FSAC_PLL_DELAY_CHAIN_OP".
    EXPECT_EQ(ftk_trace_contains(stage.lines(), "skipping FSAC_PLL_DELAY_CHAIN_OP"), !ftk_trace_contains(c.present, PLL_DELAY_CHAIN));
}

// Without timing-driven compilation, tborrow and the clock-skew check drop out while the delay
// chains, PLL and Vantel steps stay. In an ECO compile the two force settings bring back the
// automatic and PLL delay chains and the skew check.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkPostOperations,
    ::testing::Values(
        OPERATIONS_CASE{"Torvik",
                        DEV_FAMILY_TORVIK,
                        false,
                        {},
                        {FIX_DELAY_CHAIN, TBORROW, AUTO_DELAY_CHAIN, "FIOMGR_IO_MANAGER::translate_current_strengths",
                         "FSAC_POST_FIT_SLM_ADJUST", "FSAC_GND_LCELL_MANAGER post_fit_processing", PLL_DELAY_CHAIN,
                         CLOCK_SKEW, "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP", "FSAC_FF_POWER_UP_OP",
                         "FIOMGR_IO_MANAGER::reset_device", "FIOMGR_IO_MANAGER::set_chip_entry", VANTEL,
                         "PR post fit operations"},
                        {},
                        0},
        // Mirtel has no PLL delay-chain timing, clock-skew check or signal-routing debug.
        OPERATIONS_CASE{"Mirtel",
                        DEV_FAMILY_MIRTEL,
                        false,
                        {},
                        {FIX_DELAY_CHAIN, AUTO_DELAY_CHAIN, "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP"},
                        {PLL_DELAY_CHAIN, CLOCK_SKEW, VANTEL},
                        1},
        OPERATIONS_CASE{"WithoutTimingDrivenCompilation",
                        DEV_FAMILY_TORVIK,
                        false,
                        {{"fitter_timing_driven_compile", "off"}},
                        {FIX_DELAY_CHAIN, AUTO_DELAY_CHAIN, PLL_DELAY_CHAIN, VANTEL},
                        {TBORROW, CLOCK_SKEW},
                        0},
        OPERATIONS_CASE{"EcoSkipsAutomaticAndPllDelayChainsAndTheSkewCheck",
                        DEV_FAMILY_TORVIK,
                        true,
                        {},
                        {FIX_DELAY_CHAIN, TBORROW},
                        {AUTO_DELAY_CHAIN, PLL_DELAY_CHAIN, CLOCK_SKEW},
                        0},
        OPERATIONS_CASE{"EcoForced",
                        DEV_FAMILY_TORVIK,
                        true,
                        {{"force_auto_delay_chain_in_eco", "on"}, {"force_dat_ops_on", "on"}},
                        {FIX_DELAY_CHAIN, AUTO_DELAY_CHAIN, PLL_DELAY_CHAIN, CLOCK_SKEW},
                        {},
                        0},
        OPERATIONS_CASE{"SwitchedOff",
                        DEV_FAMILY_TORVIK,
                        false,
                        {{"ftk_run_tborrow_optimization", "off"},
                         {"ftk_run_auto_delay_chain", "off"},
                         {"ftk_do_pll_delay_chain_op", "off"},
                         {"ftk_enable_vantel", "off"}},
                        {FIX_DELAY_CHAIN, "FSAC_FF_POWER_UP_OP"},
                        {TBORROW, AUTO_DELAY_CHAIN, PLL_DELAY_CHAIN, CLOCK_SKEW, VANTEL},
                        0}),
    [](const ::testing::TestParamInfo<OPERATIONS_CASE>& info) { return std::string(info.param.name); });

TEST(FtkPostOperations, WithoutAnIoManagerTheIoStepsDoNothing) {
    POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
    stage.without_io_manager();
    stage.expert().fitter_post_operations();
    // rfind(prefix, 0) is a prefix test, so no traced op may start with FIOMGR_IO_MANAGER when the
    // manager was never created.
    for (const std::string& op : stage.compile().trace_ops()) EXPECT_EQ(op.rfind("FIOMGR_IO_MANAGER", 0), std::string::npos) << op;
}

TEST(FtkPostOperations, FailedStepsAreLoggedOrRaised) {
    {
        POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
        // Failures of the fixed delay chain, the automatic delay chain and the Vantel op are only
        // logged. The stage still returns true and goes on to the partial-reconfiguration step.
        stage.compile().set_setting("host_fail_ops",
                                    "FSAC_DELAY_CHAIN_OP step 4,FSAC_DELAY_CHAIN_OP step 6,FSAC_VANTEL_OP");
        EXPECT_TRUE(stage.expert().fitter_post_operations());
        EXPECT_TRUE(ftk_trace_in_order(stage.lines(), {"* END Fix Delay Chain : FAILED", "* END Auto Delay Chain : FAILED",
                                             "FSAC_VANTEL_OP failed"}));
        EXPECT_TRUE(ftk_trace_contains(stage.compile().trace_ops(), "PR post fit operations"));
    }
    for (const auto& [op, condition] : std::vector<std::pair<const char*, const char*>>{
             {PLL_DELAY_CHAIN, "PLL delay chain op failed"},
             {"FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP", "Failed in adjusting post fit netlist for CLKBUF"}}) {
        // Each failure gets a fresh stage. A PLL delay-chain or CLKBUF-adjust failure raises an
        // internal error with the condition paired with it.
        POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
        stage.compile().set_setting("host_fail_ops", op);
        FTK_EXPECT_INTERNAL_ERROR(stage.expert().fitter_post_operations(), condition);
    }
}

TEST(FtkPostOperations, DropsTheConfigurationRecordsOnlyWhenAsked) {
    for (const bool keep : {true, false}) {
        POSTFIT_STAGE stage(DEV_FAMILY_TORVIK);
        // The records are kept unless ftk_keep_u2b_cfg_database is turned off, which makes the
        // true case the default.
        if (!keep) stage.compile().set_off("ftk_keep_u2b_cfg_database");
        FTK_EXPERT& expert = stage.expert();
        // The entry is taken before the operations run; the same entry is read afterwards.
        CDB_CHIP_DB_ENTRY* chip_entry = stage.compile().env()->get_chip_db_entry();
        expert.fitter_post_operations();
        // The environment deletes only what the chip entry still holds.
        EXPECT_EQ(chip_entry->get_u2b_config_db() != nullptr, keep);
        // Whether or not the records were dropped, the environment's accessor must give the same
        // pointer as the chip entry.
        EXPECT_EQ(stage.compile().env()->get_u2b_config_db(), chip_entry->get_u2b_config_db());
    }
}

TEST(FtkPostfit, AWholeCompileRunsThePostFitStages) {
    // The compile name holds a space, a slash and dots. The dump name below shows the first two
    // replaced by underscores and the dots kept: "post fit/../top" gives "post_fit_.._top".
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, "post fit/../top");
    const std::filesystem::path dump_dir = std::filesystem::path(testing::TempDir()) / "ftk_postfit";
    // The folder is emptied first, so the exact one-file comparison sees only this run's dump.
    std::filesystem::remove_all(dump_dir);
    compile.set_setting("dump_dir", dump_dir.c_str());
    compile.set_on("ftk_dump_post_check_netlist");
    EXPECT_TRUE(compile.run());

    EXPECT_TRUE(ftk_trace_in_order(compile.trace_ops(),
                         {"core placer", "fitter_post_operations", FIX_DELAY_CHAIN,
                          PLL_DELAY_CHAIN, "PR post fit operations", "fitter_post_check", NETLIST_CHECK, IO_CHECK,
                          "fitter_post_cleanup"}));
    // The dump's name comes from the compile's, made safe, inside the dump folder.
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dump_dir)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"post_fit_.._top_post_check_dump.abo"});
    EXPECT_GT(std::filesystem::file_size(dump_dir / files.front()), 0u);
    // Removes the dump folder so later runs start empty.
    std::filesystem::remove_all(dump_dir);
}
