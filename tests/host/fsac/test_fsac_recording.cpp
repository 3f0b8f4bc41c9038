// The recording stand-ins of the shared fitter operations: each notes its run in the
// operation trace under its name and fails when "host_fail_ops" names it.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io_assignment_legality.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fiomgr/fiomgr_reserve_pin_op.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/foct/foct_oct_mgr.h"
#include "host/fsac/fsac_clkbuf.h"
#include "host/fsac/fsac_clock_manager.h"
#include "host/fsac/fsac_delay_chain_op.h"
#include "host/fsac/fsac_device_migration_constraints.h"
#include "host/fsac/fsac_dll_util.h"
#include "host/fsac/fsac_ff_power_up_op.h"
#include "host/fsac/fsac_global_asgn_op.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/fsac/fsac_lut_ram_conversion_util.h"
#include "host/fsac/fsac_metastable_ff_conversion_op.h"
#include "host/fsac/fsac_netlist_check_op.h"
#include "host/fsac/fsac_pin_assignment_check.h"
#include "host/fsac/fsac_place_ops.h"
#include "host/fsac/fsac_pll_ops.h"
#include "host/fsac/fsac_post_fit_netlist_adjust_op.h"
#include "host/fsac/fsac_power_opt_dsp.h"
#include "host/fsac/fsac_ram_enable_conversion_util.h"
#include "host/fsac/fsac_ram_merge.h"
#include "host/fsac/fsac_ram_ops.h"
#include "host/fsac/fsac_register_packer.h"
#include "host/sin/sin_legality_checker.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// STAND_IN pairs the exact text that one run is expected to leave as the last trace entry with a
// callable that performs that run and returns its success flag; the test also appends the same
// text to host_fail_ops to ask for a failure.
struct STAND_IN {
    // Compared whole with the recorded op, so it must match what the operation records, including
    // a suffix such as " step 2" or a method name after a space.
    const char* trace_name;
    // Each call builds a new operation object, or fetches a manager or utility through its create
    // or get call, so the passing round and the failing round share only what those singletons
    // keep.
    std::function<bool()> run;
};

// Rebuilt on every call; lambdas written [=] copy env, and those written [] build objects that
// take no environment at all.
std::vector<STAND_IN> stand_ins() {
    // Null, so the test passes only if every operation records its run and reports its result with
    // no FITCC_ENV.
    FITCC_ENV* env = nullptr;
    // The I/O manager entries are named FIOMGR_IO_MANAGER although they are reached through
    // FSAC_IO_MANAGER::create_manager, and the delay-chain entry must record "FSAC_DELAY_CHAIN_OP
    // step 2" for its work(2) run.
    return {
        {"FSAC_FF_POWER_UP_OP", [=] { return FSAC_FF_POWER_UP_OP(env).work(0); }},
        {"FSAC_DEVICE_OPT_OP", [=] { return FSAC_DEVICE_OPT_OP(env).work(); }},
        {"FIOMGR_RESERVE_PIN_OP", [=] { return FIOMGR_RESERVE_PIN_OP(env).work(); }},
        {"FIOMGR_RESERVE_PIN_OP reserve_configure_as_input_pins",
         [=] { return FIOMGR_RESERVE_PIN_OP(env).reserve_configure_as_input_pins(); }},
        {"FSAC_JTAG_PLACE_OP", [=] { return FSAC_JTAG_PLACE_OP(env).work(); }},
        {"FSAC_CONFIG_PLACE_OP", [=] { return FSAC_CONFIG_PLACE_OP(env).work(); }},
        {"FSAC_PIN_ASSIGNMENT_CHECK", [=] { return FSAC_PIN_ASSIGNMENT_CHECK(env, nullptr).work(); }},
        {"FSAC_GLOBAL_ASGN_OP", [=] { return FSAC_GLOBAL_ASGN_OP(env).work(); }},
        {"FSAC_GLOBAL_ASGN_CHECK_OP convert_global_asgn_only",
         [=] { return FSAC_GLOBAL_ASGN_CHECK_OP::convert_global_asgn_only(env); }},
        {"FSAC_RAM_LOCATION_CHECK", [=] { return FSAC_RAM_LOCATION_CHECK(env, false).work(); }},
        {"FSAC_DELAY_CHAIN_OP step 2", [=] { return FSAC_DELAY_CHAIN_OP(env).work(2); }},
        {"fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub",
         [=] { return fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub(env); }},
        {"FSAC_METASTABLE_FF_CONVERSION_OP", [=] { return FSAC_METASTABLE_FF_CONVERSION_OP(env).work(); }},
        {"FSAC_FF_REGISTER_PACKER_OP initialize_and_sweep_netlist",
         [] { return FSAC_FF_REGISTER_PACKER_OP().initialize_and_sweep_netlist(); }},
        {"FSAC_FF_REGISTER_PACKER_OP pack_registers_due_to_location_assignments",
         [] { return FSAC_FF_REGISTER_PACKER_OP().pack_registers_due_to_location_assignments(); }},
        {"FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically",
         [] { return FSAC_FF_REGISTER_PACKER_OP().pack_registers_opportunistically(); }},
        {"FSAC_FF_REGISTER_PACKER_OP pack_registers_due_to_device_family_migration",
         [] { return FSAC_FF_REGISTER_PACKER_OP().pack_registers_due_to_device_family_migration(); }},
        {"FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries",
         [] { return FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries(); }},
        {"FSAC_RP_UTIL::rectify_dsp_control_signals", [] { return FSAC_RP_UTIL::rectify_dsp_control_signals(); }},
        {"FSAC_CLOCK_REGION_CHECKER_OP::says_ok", [=] { return FSAC_CLOCK_REGION_CHECKER_OP::says_ok(env, true); }},
        {"FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP",
         [=] { return FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP(env).work(); }},
        {"FSAC_PLL_COUNTER_REMAP_LUT_OP configure_all_plls",
         [=] { return FSAC_PLL_COUNTER_REMAP_LUT_OP(env).configure_all_plls(); }},
        {"FSAC_PLL_FIXED_DELAY_CHAIN_OP", [=] { return FSAC_PLL_FIXED_DELAY_CHAIN_OP(env).work(); }},
        {"FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking",
         [] { return FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking(); }},
        {"FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking",
         [] { return FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking(); }},
        {"FSAC_NETLIST_CHECK_OP", [=] { return FSAC_NETLIST_CHECK_OP(env).netlist_is_ok(); }},
        {"FSAC_LUT_RAM_CONVERSION_UTIL perform_prefit_lutram_netlist_checks",
         [=] { return FSAC_LUT_RAM_CONVERSION_UTIL::perform_prefit_lutram_netlist_checks(env); }},
        {"FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP", [=] { return FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP(env).work(); }},
        {"FSAC_RAM_BREAKUP_OP", [=] { return FSAC_RAM_BREAKUP_OP(env).work(); }},
        {"FSAC_RAM_DUP_DATA_OP", [=] { return FSAC_RAM_DUP_DATA_OP(env).work(); }},
        {"FSAC_MERGE_RAM_OP_BODY", [=] { return FSAC_MERGE_RAM_OP_BODY(env, true).work(); }},
        {"FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY", [=] { return FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY(env, true).work(); }},
        {"SIN_LEGALITY_CHECKER", [] { return SIN_LEGALITY_CHECKER::create_utility()->work(nullptr); }},
        {"CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters",
         [] { return CUT_TORVIK_HSSI_PMA_UTIL::get_util()->process_hssi_pma_acf_parameters(nullptr); }},
        {"FIOMGR_IO_MANAGER::read_all_user_assigned_io_settings",
         [=] { return FSAC_IO_MANAGER::create_manager(env)->read_all_user_assigned_io_settings(nullptr); }},
        {"FIOMGR_IO_MANAGER::is_all_io_atom_legal",
         [=] { return FSAC_IO_MANAGER::create_manager(env)->is_all_io_atom_legal(nullptr); }},
        {"FIOMGR_IO_MANAGER::legality_check",
         [=] { return FSAC_IO_MANAGER::create_manager(env)->legality_check(nullptr); }},
        {"FIOMGR_IO_MANAGER::post_fit_legality_check",
         [=] { return FSAC_IO_MANAGER::create_manager(env)->post_fit_legality_check(env, nullptr, true); }},
        {"FIOMGR_IO_MANAGER::warnings_check",
         [=] { return FSAC_IO_MANAGER::create_manager(env)->warnings_check(nullptr); }},
        {"FOCT_OCT_MGR::initialize", [=] { return FOCT_OCT_MGR_CREATOR::create_manager(env)->initialize(); }},
    };
}

// Each entry runs twice: first with host_fail_ops empty, expecting true and an unfailed last
// entry, then with host_fail_ops naming it, expecting false and a failed last entry.
TEST(FsacRecording, EveryStandInRecordsItsRunAndFailsOnRequest) {
    FTK_TEST_CAPTURE capture;
    for (const STAND_IN& stand_in : stand_ins()) {
        // Attaches the entry's name to any failure inside this scope, so a mismatch names the
        // operation.
        SCOPED_TRACE(stand_in.trace_name);
        for (bool fail : {false, true}) {
            // The failing value is "SOMETHING_ELSE, " followed by the name, so the name is the
            // second item after a comma and a space; a lookup that matched only the whole value or
            // only the first item would miss it. The temporary std::string lives to the end of the
            // full expression, so its c_str() pointer stays valid for the call.
            cfg_set_value("host_fail_ops", fail ? (std::string("SOMETHING_ELSE, ") + stand_in.trace_name).c_str() : "");
            // Without this clear, an operation that records nothing would leave the previous
            // round's entry at the end and the checks below would read it.
            fitcc_trace_clear();
            EXPECT_EQ(stand_in.run(), !fail);
            std::vector<FITCC_TRACE_ENTRY> trace = fitcc_trace();
            // ASSERT ends the test here, so trace.back() is never called on an empty vector.
            ASSERT_FALSE(trace.empty());
            // Only the last entry is checked, so an operation may record other entries before its
            // own.
            EXPECT_EQ(trace.back().op, stand_in.trace_name);
            EXPECT_EQ(trace.back().failed, fail);
        }
    }
    // Otherwise the last entry's name stays in host_fail_ops and that operation would fail in
    // later tests.
    cfg_unset("host_fail_ops");
    // The create_manager, create_utility and get_util calls in the loop leave singletons alive.
    // This call also removes the FOCT_OCT_MGR made by the last entry, as
    // SingletonsLiveUntilDestroyed checks.
    FSAC_IO_MANAGER::destroy_manager();
    SIN_LEGALITY_CHECKER::destroy_utility();
    CUT_TORVIK_HSSI_PMA_UTIL::destroy_util();
}

// fitcc_trace_format prints one line per entry as the name followed by its arguments in
// parentheses. The work argument is kept apart from the op name, which for FSAC_FF_POWER_UP_OP is
// only the bare name compared in the first test.
TEST(FsacRecording, ArgumentsAreRecordedWithTheRun) {
    // Cleared first, so the formatted text holds exactly these three runs in call order.
    fitcc_trace_clear();
    FSAC_FF_POWER_UP_OP(nullptr).work(3);
    // The constructor's bool is recorded; the null environment pointer is not printed for any of
    // the three runs.
    FSAC_RAM_LOCATION_CHECK(nullptr, true).work();
    FSAC_CLOCK_REGION_CHECKER_OP::says_ok(nullptr, false);
    EXPECT_EQ(fitcc_trace_format(),
              "FSAC_FF_POWER_UP_OP(3)\n"
              "FSAC_RAM_LOCATION_CHECK(true)\n"
              "FSAC_CLOCK_REGION_CHECKER_OP::says_ok(false)\n");
    // Arguments are joined with ", " and each is written by its kind: C strings and std::string as
    // their text, int in decimal, bool as false or true.
    EXPECT_EQ(fsac_trace_args("a", 2, false, std::string("b")), "a, 2, false, b");
}

// Each accessor must return the same object until its destroy call, and after every destroy the
// HOST live-object count must be back at its starting value.
TEST(FsacRecording, SingletonsLiveUntilDestroyed) {
    const uint64_t live_before = MEM_MANAGER::get_default_segment().live_objects("HOST");
    FIOMGR_IO_MANAGER* io = FSAC_IO_MANAGER::create_manager(nullptr);
    // A second create_manager returns the existing manager instead of making another, and
    // get_manager on the FIOMGR base reaches that same object.
    EXPECT_EQ(FSAC_IO_MANAGER::create_manager(nullptr), io);
    EXPECT_EQ(FIOMGR_IO_MANAGER::get_manager(), io);
    FOCT_OCT_MGR* oct = FOCT_OCT_MGR_CREATOR::create_manager(nullptr);
    EXPECT_EQ(FOCT_OCT_MGR_CREATOR::get_manager(), oct);
    // The termination manager goes with the I/O manager.
    FSAC_IO_MANAGER::destroy_manager();
    EXPECT_EQ(FIOMGR_IO_MANAGER::get_manager(), nullptr);
    EXPECT_EQ(FOCT_OCT_MGR_CREATOR::get_manager(), nullptr);
    // A second destroy with nothing alive must go through without an error.
    FSAC_IO_MANAGER::destroy_manager();

    FSAC_VPR_CLKBUF_UTILITY* clkbuf = FSAC_VPR_CLKBUF_UTILITY::get_instance();
    // A repeated get_instance returns the same instance.
    EXPECT_EQ(FSAC_VPR_CLKBUF_UTILITY::get_instance(), clkbuf);
    FSAC_VPR_CLKBUF_UTILITY::destroy_instance();
    EXPECT_FALSE(FSAC_VPR_CLKBUF_UTILITY::instance_exists());

    // s_utility is set directly, without a create call; destroy_utility must then reset it to
    // null.
    FSAC_RAM_ENABLE_CONVERSION_UTIL::s_utility = new FSAC_RAM_ENABLE_CONVERSION_UTIL();
    EXPECT_NE(FSAC_RAM_ENABLE_CONVERSION_UTIL::get_utility(), nullptr);
    FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility();
    EXPECT_EQ(FSAC_RAM_ENABLE_CONVERSION_UTIL::get_utility(), nullptr);

    // With a null environment no utility is built, so nothing is added to the count checked next.
    EXPECT_EQ(CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(nullptr), nullptr);
    // Every object made above has been released, so the count is back at the baseline taken on
    // entry.
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), live_before);
}

}  // namespace
