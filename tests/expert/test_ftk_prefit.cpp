/*
 * Tests the pre-fit stage of the expert, mostly through whole compiles read back from the host
 * operation trace. prefit_ops cuts that trace to the operations recorded after
 * "fitter_preparation" and before the host's next step. The cases cover a failing step, which
 * skips later work but still runs the clean-up steps, followed by a retry preparation and no
 * placement. Others cover the I/O-check-only mode, each family's transceiver and PLL steps, the
 * debug stop after pre-fit, early fast synthesis and cluster retry. The last cover repeated RAM
 * processing and the working-placement dump; many also check that no library objects are left.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_expert.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_placement_director.h"
#include "host/fitcc/fitcc_trace.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

using OPS = std::vector<std::string>;

// The operations of the pre-fit stage: after the host starts it, up to the host's
// next step.
OPS prefit_ops(const OPS& ops) {
    // A missing start yields an empty list. Otherwise the cut ends at the first of four host step
    // names, or at the end of the trace. For example, {"x", "fitter_preparation", "a", "b", "core
    // placer"} gives {"a", "b"}.
    const int begin = ftk_trace_index_of(ops, "fitter_preparation");
    if (begin < 0) return {};
    size_t end = begin + 1;
    while (end < ops.size() && ops[end] != "fitter_retry_preparation" && ops[end] != "load_fpp_for_vpr" &&
           ops[end] != "core placer" && ops[end] != "fitter_post_cleanup") {
        ++end;
    }
    return OPS(ops.begin() + begin + 1, ops.begin() + end);
}

struct FAILING_STEP {
    const char* op;
    const char* failure_text;  // null: the step writes none of its own
    // This is the exact tail of the pre-fit ops after the failed op, not just a subsequence.
    OPS always_ops_after;      // what the stage still records after the failure
};

void PrintTo(const FAILING_STEP& step, std::ostream* out) { *out << step.op; }

class FtkPrefitFailingStep : public testing::TestWithParam<FAILING_STEP> {};

}  // namespace

TEST_P(FtkPrefitFailingStep, SkipsLaterWorkAndRunsTheAlwaysSteps) {
    const FAILING_STEP& step = GetParam();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_setting("host_fail_ops", step.op);

    EXPECT_FALSE(compile.run());

    const OPS all_ops = compile.trace_ops();
    // The host follows a failed preparation with the retry step and never reaches placement.
    EXPECT_TRUE(ftk_trace_contains(all_ops, "fitter_retry_preparation"));
    EXPECT_FALSE(ftk_trace_contains(all_ops, "core placer"));
    const OPS ops = prefit_ops(all_ops);
    const int failed_at = ftk_trace_index_of(ops, step.op);
    ASSERT_GE(failed_at, 0);
    // After the failed op, the stage records only its clean-up steps, and exactly these.
    EXPECT_EQ(OPS(ops.begin() + failed_at + 1, ops.end()), step.always_ops_after);

    FTK_TEST_CAPTURE& capture = compile.capture();
    if (step.failure_text) {
        EXPECT_TRUE(capture.has_debug_line_containing(step.failure_text));
    }
    // The atom-modification utility lent to the periphery operations is handed back.
    EXPECT_EQ(std::count(all_ops.begin(), all_ops.end(), "create atom mod utility"),
              std::count(all_ops.begin(), all_ops.end(), "free atom mod utility"));
    // The logic-cell count lines are not written when the stage fails.
    EXPECT_FALSE(capture.has_debug_line_containing("num_lcells_after_prefit"));
    // The step's failure ends the compile without any internal error.
    EXPECT_TRUE(capture.internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

// A failed netlist adjustment adds the bin-environment and status records before the manager
// clean-up. A failed legality check adds the I/O manager's reset and chip-entry records. After the
// RAM break-up fails, only the packer data is freed before those two. The delay-chain step writes
// no failure line of its own.
INSTANTIATE_TEST_SUITE_P(
    Steps, FtkPrefitFailingStep,
    testing::Values(
        FAILING_STEP{"FSAC_PRE_FIT_NETLIST_ADJUST_OP",
                     "Failed in FSAC_PRE_FIT_NETLIST_ADJUST_OP",
                     {"fsac_bin_set_env", "fitter status", "FSAC_CLOCK_MANAGER::destroy_impl",
                      "FSAC_CLOCK_REGION_CHECKER_MANAGER::destroy_impl",
                      "FSAC_FF_REGISTER_PACKER_OP free_permanent_data"}},
        FAILING_STEP{"FSAC_DELAY_CHAIN_OP step 0",
                     nullptr,
                     {"FSAC_CLOCK_MANAGER::destroy_impl", "FSAC_CLOCK_REGION_CHECKER_MANAGER::destroy_impl",
                      "FSAC_FF_REGISTER_PACKER_OP free_permanent_data"}},
        FAILING_STEP{"SIN_LEGALITY_CHECKER",
                     "SIN_LEGALITY_CHECKER operation failed",
                     {"FSAC_CLOCK_MANAGER::destroy_impl", "FSAC_CLOCK_REGION_CHECKER_MANAGER::destroy_impl",
                      "FSAC_FF_REGISTER_PACKER_OP free_permanent_data", "FIOMGR_IO_MANAGER::reset_device",
                      "FIOMGR_IO_MANAGER::set_chip_entry"}},
        FAILING_STEP{"FSAC_RAM_BREAKUP_OP",
                     "FSAC_RAM_BREAK_UP_OP Failed",
                     {"FSAC_FF_REGISTER_PACKER_OP free_permanent_data", "FIOMGR_IO_MANAGER::reset_device",
                      "FIOMGR_IO_MANAGER::set_chip_entry"}}));

TEST(FtkPrefit, CheckIoModeSkipsLogicWorkAndEndsWithThePostFitIoCheck) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.facade()->set_check_ios_only(true);

    EXPECT_TRUE(compile.run());

    const OPS ops = prefit_ops(compile.trace_ops());
    // These steps appear in this order, possibly with others in between. The logic steps listed
    // below must be absent altogether.
    EXPECT_TRUE(ftk_trace_in_order(ops, {"FSAC_JTAG_PLACE_OP", "FSAC_CONFIG_PLACE_OP", "FSAC_PIN_ASSIGNMENT_CHECK",
                               "FSAC_GLOBAL_ASGN_OP", "FSAC_IO_MANAGER::create_manager", "FSAC_RAM_BREAKUP_OP"}));
    for (const char* skipped :
         {"FSAC_RAM_LOCATION_CHECK", "FSAC_DELAY_CHAIN_OP step 0", "FSAC_DELAY_CHAIN_OP step 1",
          "FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking",
          "FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking",
          "FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically", "FSAC_RP_UTIL::rectify_dsp_control_signals",
          "FSAC_CLOCK_REGION_CHECKER_OP::says_ok", "FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP",
          "FSAC_RAM_DUP_DATA_OP"}) {
        EXPECT_FALSE(ftk_trace_contains(ops, skipped)) << skipped;
    }
    // The size check keeps end() - 5 inside the vector.
    ASSERT_GE(ops.size(), 5u);
    // In this mode the stage ends with the I/O post-fit legality check, the I/O manager's
    // remaining steps and the boundary-logic insertion, in exactly this order.
    EXPECT_EQ(OPS(ops.end() - 5, ops.end()),
              (OPS{"FIOMGR_IO_MANAGER::post_fit_legality_check", "FIOMGR_IO_MANAGER::translate_current_strengths",
                   "FIOMGR_IO_MANAGER::reset_device", "FIOMGR_IO_MANAGER::set_chip_entry",
                   "PR insert boundary logic"}));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("skipping FTK_MAC_LOCATION_CHECK('first')"));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("lcell count debug code skipped"));
}

TEST(FtkPrefit, CheckIoModeWithAnInvalidIoPlacementFailsCleanly) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.facade()->set_check_ios_only(true);
    compile.set_setting("host_fail_ops", "FIOMGR_IO_MANAGER::post_fit_legality_check");

    EXPECT_FALSE(compile.run());

    const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = compile.capture().internal_errors();
    // The failed I/O check yields exactly one internal error. Cleanup and the manager's
    // destruction still follow, the strength translation is skipped, and nothing is left
    // allocated.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].condition, "Fitter generated an invalid I/O placement");
    const OPS ops = compile.trace_ops();
    EXPECT_TRUE(ftk_trace_in_order(ops, {"FIOMGR_IO_MANAGER::post_fit_legality_check", "fitter_post_cleanup",
                               "FSAC_IO_MANAGER::destroy_manager"}));
    EXPECT_FALSE(ftk_trace_contains(ops, "FIOMGR_IO_MANAGER::translate_current_strengths"));
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

namespace {

struct FAMILY_STEPS {
    DEV_FAMILY_ENUM family;
    bool transceiver_parameters;  // through the transceiver utility
    bool ground_pll_resets;
    int transceiver_todo_lines;  // the Mirtel notes at the start and the end, with their banners
};

// The family is printed as its enum value.
void PrintTo(const FAMILY_STEPS& steps, std::ostream* out) { *out << "family " << steps.family; }

class FtkPrefitFamily : public testing::TestWithParam<FAMILY_STEPS> {};

}  // namespace

TEST_P(FtkPrefitFamily, RunsTheFamilysTransceiverAndPllSteps) {
    const FAMILY_STEPS& steps = GetParam();
    FTK_TEST_COMPILE compile(steps.family);

    EXPECT_TRUE(compile.run());

    const OPS ops = prefit_ops(compile.trace_ops());
    EXPECT_EQ(ftk_trace_contains(ops, "CUT_TORVIK_HSSI_PMA_UTIL::process_hssi_pma_acf_parameters"),
              steps.transceiver_parameters);
    EXPECT_EQ(ftk_trace_contains(ops, "FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP"), steps.ground_pll_resets);
    EXPECT_TRUE(ftk_trace_contains(ops, "FSAC_PLL_COUNTER_REMAP_LUT_OP configure_all_plls"));
    const FTK_TEST_CAPTURE& capture = compile.capture();
    EXPECT_EQ(static_cast<int>(capture.debug_lines_containing("Mirtel transceiver pre-fitter").size()),
              steps.transceiver_todo_lines);
    for (const FTK_TEST_DEBUG_LINE& line : capture.debug_lines_containing("Mirtel transceiver pre-fitter")) {
        if (line.text.rfind("TODO: ~~~ TORVIK ~~~", 0) != 0 && line.text.find("It should be fixed") == std::string::npos)
            ADD_FAILURE() << line.text;
    }
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

// Torvik runs both steps; Dralen sets the transceiver parameters but does not ground the PLL
// resets. Mirtel does neither and writes its four note and banner lines.
INSTANTIATE_TEST_SUITE_P(Families, FtkPrefitFamily,
                         testing::Values(FAMILY_STEPS{DEV_FAMILY_TORVIK, true, true, 0},
                                         FAMILY_STEPS{DEV_FAMILY_DRALEN, true, false, 0},
                                         FAMILY_STEPS{DEV_FAMILY_MIRTEL, false, false, 4}));

TEST(FtkPrefit, DebugStopAfterPrefitFailsAfterTheLogicCellCounts) {
    // The netlist is in → a → b, with a logic register on a, a LUT register on b and an I/O-input
    // register on b.
    FTK_TEST_LOGIC_DESIGN logic(DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* in = logic.add_input("in");
    CDB_ATOM_NODE* a = logic.add_lcell("a");
    logic.drive(in, a, DB_IPORT_DATAA);
    CDB_ATOM_NODE* b = logic.add_lcell("b");
    logic.drive(a, b, DB_IPORT_DATAA);
    logic.add_register("lab_reg", a);
    logic.add_lut_register("lut_reg", b);
    CDB_ATOM_NODE* io_reg = logic.add_register("io_reg", b);
    logic.builder().set_mode(io_reg, DEV_PHYS_IMPL_IO_INPUT_FF);
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, logic.take());
    compile.set_on("debug_stop_after_prefit");
    // No I/O path takes the I/O register up.
    compile.set_on("ftk_module_io_skip_validate_design");

    EXPECT_FALSE(compile.run());

    // The ground cell the stage creates is the third combinational cell; the register
    // packed into an I/O block is no logic-cell register.
    const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
    // The 5 logic cells are 3 combinational (a, b and the created ground cell) plus 2 registers
    // (lab_reg and lut_reg).
    const auto counted = std::find(lines.begin(), lines.end(), "num_lcells_after_prefit= 5");
    ASSERT_NE(counted, lines.end());
    // At least four lines from the count line on keep counted[1] to counted[3] in range.
    ASSERT_GE(lines.end() - counted, 4);
    EXPECT_EQ(counted[1], "num_lcell_combs_after_prefit= 3");
    EXPECT_EQ(counted[2], "num_lcell_ffs_after_prefit= 2");
    EXPECT_EQ(counted[3], "****** Stopping after prefit as per INI config *******");
    // The failed fit says which setting stopped it.
    const std::vector<MSG_RECORD> stopped = compile.capture().records_with_number(184056);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(stopped[0].text,
              "The fit stopped after the pre-fit operations because setting debug_stop_after_prefit is on");
    // The flag is down: the partial-reconfiguration inputs of the last step are left.
    const OPS ops = prefit_ops(compile.trace_ops());
    ASSERT_FALSE(ops.empty());
    // The stage stops only after its final I/O manager step, and placement never starts.
    EXPECT_EQ(ops.back(), "FIOMGR_IO_MANAGER::set_chip_entry");
    EXPECT_FALSE(ftk_trace_contains(compile.trace_ops(), "core placer"));
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

TEST(FtkPrefit, EarlyFastSynthesisRunsItsCleanUp) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_on("fsyn_early");

    EXPECT_TRUE(compile.run());

    const OPS ops = prefit_ops(compile.trace_ops());
    const int fsyn = ftk_trace_index_of(ops, "fsyn stage 1");
    ASSERT_GE(fsyn, 0);
    // From fast-synthesis stage 1 on, the clock-region checker is loaded and consulted before the
    // netlist check. Register packing, the RAM steps and delay-chain steps 1 to 3 follow, and the
    // packer data is freed last.
    EXPECT_TRUE(ftk_trace_in_order(OPS(ops.begin() + fsyn, ops.end()),
                         {"load clock region checker", "FSAC_CLOCK_REGION_CHECKER_OP::says_ok", "FSAC_NETLIST_CHECK_OP",
                          "FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically",
                          "FSAC_RP_UTIL::rectify_dsp_control_signals", "FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP",
                          "FSAC_RAM_DUP_DATA_OP", "FSAC_DELAY_CHAIN_OP step 1", "FSAC_DELAY_CHAIN_OP step 2",
                          "FSAC_DELAY_CHAIN_OP step 3", "FSAC_FF_REGISTER_PACKER_OP free_permanent_data"}));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("Early FSYN netlist PASSED the FSAC_CLOCK_REGION_CHECKER"));
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

TEST(FtkPrefit, ClusterRetryRecoversAFailedPreparation) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_setting("host_fail_ops", "FSAC_RAM_BREAKUP_OP");
    compile.set_on("fsyn_cluster_retry");

    EXPECT_TRUE(compile.run());

    const OPS ops = compile.trace_ops();
    // The failed RAM break-up leads to a retry preparation that runs fast-synthesis stage 3, the
    // netlist check and delay-chain step 3. The retry reaches placement, and the compile succeeds.
    EXPECT_TRUE(ftk_trace_in_order(ops, {"FSAC_RAM_BREAKUP_OP", "fitter_retry_preparation", "fsyn stage 3",
                               "FSAC_NETLIST_CHECK_OP", "FSAC_DELAY_CHAIN_OP step 3", "core placer"}));
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

TEST(FtkPrefit, PostfitRamProcessingStopsAtTheFailedBreakUp) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_setting("host_fail_ops", "FSAC_RAM_BREAKUP_OP");
    FTK_EXPERT expert(compile.setup());
    // The trace is cleared after setup, so it holds only the two calls below.
    fitcc_trace_clear();

    EXPECT_FALSE(expert.postfit_ram_processing());
    EXPECT_FALSE(expert.postfit_ram_processing());

    // Each call runs the ground-address step and then the break-up, and stops there. The second
    // call repeats the same pair instead of skipping them.
    EXPECT_EQ(compile.trace_ops(), (OPS{"FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP", "FSAC_RAM_BREAKUP_OP",
                                        "FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP", "FSAC_RAM_BREAKUP_OP"}));
    EXPECT_EQ(compile.capture().debug_lines_containing("FSAC_RAM_BREAK_UP_OP Failed").size(), 2u);
    EXPECT_EQ(compile.capture().debug_lines_containing("HACK WARNING").size(), 2u);  // one banner
    expert.fitter_post_cleanup();
}

TEST(FtkPrefit, WorkingPlacementDumpFollowsItsSetting) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_setting("dump_dir", testing::TempDir().c_str());
    FITCC_ENV* env = compile.setup();
    fitcc_trace_clear();

    // The switch is still off, so no "off_tag" dump is traced. A null setting name dumps
    // unconditionally. Neither call creates a placement director.
    ftk_dump_working_placement(env, "ftk_test_dump_switch", "off_tag");
    ftk_dump_working_placement(env, nullptr, "always_tag");
    EXPECT_EQ(FITCC_PLACEMENT_DIRECTOR::get_director(), nullptr);

    FITCC_PLACEMENT_DIRECTOR* director = FITCC_PLACEMENT_DIRECTOR::create_director(env);
    compile.set_on("ftk_test_dump_switch");
    // With a director present and the switch on, the dump runs and leaves the existing director in
    // place.
    ftk_dump_working_placement(env, "ftk_test_dump_switch", "on_tag");
    EXPECT_EQ(FITCC_PLACEMENT_DIRECTOR::get_director(), director);

    std::vector<std::string> tags;
    for (const FITCC_TRACE_ENTRY& entry : fitcc_trace()) {
        if (entry.op == "dump placement") tags.push_back(entry.args);
    }
    EXPECT_EQ(tags, (std::vector<std::string>{"always_tag", "on_tag"}));
    // A null environment raises an internal error whose condition contains "env".
    FTK_EXPECT_INTERNAL_ERROR(ftk_dump_working_placement(nullptr, nullptr, "tag"), "env");
}
