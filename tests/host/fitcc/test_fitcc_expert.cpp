// The host's fitter run: the order of the family expert's stages around the core
// placer, what a failure skips, and internal errors that fail the compile cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/design/design_builder.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_expert.h"
#include "host/fitcc/fitcc_family_expert.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_env.h"
#include "host/fitcc/fmain_fpp_lifecycle_util.h"
#include "host/fitcc/fmain_vpr_facade.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Points at the running fixture's list of calls; it is null outside a test, and note() then
// records nothing.
std::vector<std::string>* g_calls = nullptr;

void note(const std::string& call) {
    if (g_calls != nullptr) g_calls->push_back(call);
}

// A family expert whose stages note their calls; `fail` names a stage that returns
// false, `raise` one that raises an internal error.
class TOY_EXPERT : public FITCC_FAMILY_EXPERT {
public:
    // Names of the stages that return false or raise; an empty name matches no stage.
    std::string fail;
    std::string raise;
    // Returned by fitter_retry_preparation, which does not go through stage(), so fail and raise
    // never touch it.
    bool retry_result = false;

    bool fitter_preparation() const override { return stage("fitter_preparation"); }
    bool fitter_retry_preparation() const override {
        note("fitter_retry_preparation");
        return retry_result;
    }
    bool io_smart_recompile() const override { return stage("io_smart_recompile"); }
    bool fitter_post_operations() const override { return stage("fitter_post_operations"); }
    bool fitter_post_check() const override { return stage("fitter_post_check"); }
    bool fitter_post_cleanup() const override { return stage("fitter_post_cleanup"); }

private:
    // Notes the stage, raises an internal error if raise names it, and returns false only if fail
    // names it.
    bool stage(const std::string& name) const {
        note(name);
        if (raise == name) MSG_INTERNAL_ERROR::report(("broken in " + name).c_str(), "TOY", __FILE__, __LINE__);
        return fail != name;
    }
};

// A periphery lifecycle that notes its calls. Loading is told apart by context and freeing by
// whether the core was placed; load_result decides whether the load succeeds.
class TOY_LIFECYCLE : public FMAIN_FPP_LIFECYCLE_UTIL {
public:
    bool load_result = true;
    bool load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT context) override {
        note(context == FPP_ENV::FPP_CONTEXT_VPR ? "load_fpp_for_vpr" : "load_fpp_for_fitter");
        return load_result;
    }
    void free_fpp_after_vpr(bool placed) override {
        note(placed ? "free_fpp_after_vpr(placed)" : "free_fpp_after_vpr");
    }
};

// Each test gets a compile of an empty design, so the core placer has nothing to place.
class FitccExpertTest : public ::testing::Test {
protected:
    // No atoms: the toy expert places nothing.
    FTK_TEST_COMPILE compile{DEV_FAMILY_TORVIK, DESIGN_BUILDER("toy", DEV_FAMILY_TORVIK).take()};
    std::vector<std::string> calls;
    TOY_EXPERT expert;
    TOY_LIFECYCLE lifecycle;

    // note() reaches calls only while a test runs.
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }

    // The registrations are made after the host exists and are cleared when it goes.
    bool fit() {
        FITCC_EXPERT host(compile.facade(), 0);
        FITCC_ENV::set_family_expert(&expert);
        FMAIN_ENV::set_fpp_lifecycle_util(&lifecycle);
        return host.invoke_fitter();
    }

    std::vector<unsigned> message_numbers() {
        std::vector<unsigned> numbers;
        for (const MSG_RECORD& record : compile.capture().records()) numbers.push_back(record.number);
        return numbers;
    }
};

// The calls of a full run: preparation, load, free after a placed core, and the three post stages.
const std::vector<std::string> s_full_calls = {"fitter_preparation",         "load_fpp_for_vpr",
                                               "free_fpp_after_vpr(placed)", "fitter_post_operations",
                                               "fitter_post_check",          "fitter_post_cleanup"};
// The trace of the same run adds the core placer's own entry and names the free without its placed
// flag.
const std::vector<std::string> s_full_trace = {"fitter_preparation", "load_fpp_for_vpr",       "core placer",
                                               "free_fpp_after_vpr", "fitter_post_operations", "fitter_post_check",
                                               "fitter_post_cleanup"};

TEST_F(FitccExpertTest, RunsTheStagesInOrderAroundTheCorePlacer) {
    EXPECT_TRUE(fit());
    EXPECT_EQ(calls, s_full_calls);
    EXPECT_EQ(fitcc_trace_ops(), s_full_trace);
    EXPECT_TRUE(compile.capture().records().empty());
    EXPECT_TRUE(fitcc_fit_report().ran_to_end);
}

// Holds the stage made to return false, the host_fail_ops setting, whether the periphery load
// succeeds, and the calls, trace and message numbers expected. PrintTo makes gtest show each case
// by its name.
struct FAILURE_CASE {
    const char* name;
    const char* fail_stage;
    const char* host_fail_ops;
    bool load_result;
    std::vector<std::string> calls;
    std::vector<std::string> trace;
    std::vector<unsigned> messages;
    friend void PrintTo(const FAILURE_CASE& c, std::ostream* os) { *os << c.name; }
};

class FitccExpertFailureTest : public FitccExpertTest, public ::testing::WithParamInterface<FAILURE_CASE> {};

TEST_P(FitccExpertFailureTest, SkipsTheLaterStagesButCleansUp) {
    const FAILURE_CASE& c = GetParam();
    expert.fail = c.fail_stage;
    lifecycle.load_result = c.load_result;
    // An empty string leaves host_fail_ops unset.
    if (*c.host_fail_ops) compile.set_setting("host_fail_ops", c.host_fail_ops);
    EXPECT_FALSE(fit());
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(fitcc_trace_ops(), c.trace);
    EXPECT_EQ(message_numbers(), c.messages);
    // Settings the skipped stages read were not reached.
    EXPECT_FALSE(fitcc_fit_report().ran_to_end);
}

// A failed preparation calls the retry, which fails by default, then only clean-up. A failed
// periphery load or core placement frees the periphery as unplaced and skips the post stages
// except clean-up; a forced core placer failure also posts two messages. A failed post-operations
// stage skips the post check. In the last two cases every call is still made.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitccExpertFailureTest,
    ::testing::Values(
        FAILURE_CASE{"Preparation",
                     "fitter_preparation",
                     "",
                     true,
                     {"fitter_preparation", "fitter_retry_preparation", "fitter_post_cleanup"},
                     {"fitter_preparation", "fitter_retry_preparation", "fitter_post_cleanup"},
                     {}},
        FAILURE_CASE{"LoadPeriphery",
                     "",
                     "",
                     false,
                     {"fitter_preparation", "load_fpp_for_vpr", "free_fpp_after_vpr", "fitter_post_cleanup"},
                     {"fitter_preparation", "load_fpp_for_vpr", "free_fpp_after_vpr", "fitter_post_cleanup"},
                     {}},
        FAILURE_CASE{
            "CorePlacer",
            "",
            "core placer",
            true,
            {"fitter_preparation", "load_fpp_for_vpr", "free_fpp_after_vpr", "fitter_post_cleanup"},
            {"fitter_preparation", "load_fpp_for_vpr", "core placer", "free_fpp_after_vpr", "fitter_post_cleanup"},
            {FITCC_MSG_CORE_PLACEMENT_FAILED, FITCC_MSG_HOST_OPERATION_FORCED}},
        FAILURE_CASE{"PostOperations",
                     "fitter_post_operations",
                     "",
                     true,
                     {"fitter_preparation", "load_fpp_for_vpr", "free_fpp_after_vpr(placed)", "fitter_post_operations",
                      "fitter_post_cleanup"},
                     {"fitter_preparation", "load_fpp_for_vpr", "core placer", "free_fpp_after_vpr",
                      "fitter_post_operations", "fitter_post_cleanup"},
                     {}},
        FAILURE_CASE{"PostCheck", "fitter_post_check", "", true, s_full_calls, s_full_trace, {}},
        FAILURE_CASE{"Cleanup", "fitter_post_cleanup", "", true, s_full_calls, s_full_trace, {}}),
    [](const ::testing::TestParamInfo<FAILURE_CASE>& info) { return std::string(info.param.name); });

// A host operation made to fail is named whatever came of it: in an error when nothing
// else says why the fit failed, in a warning otherwise, also when the fit went past it.
// Each is one failed entry of the trace, however often it was asked.
TEST_F(FitccExpertTest, ForcedOperationsAreNamed) {
    // Asks three times whether set_int_data is forced to fail. The query comes first in the ||, so
    // every pass asks, and refused stays true once any answer is yes. Preparation fails only when
    // fail_on_forced is set.
    struct FORCING_EXPERT : TOY_EXPERT {
        bool fail_on_forced = false;
        bool fitter_preparation() const override {
            note("fitter_preparation");
            bool refused = false;
            for (int i = 0; i < 3; ++i) refused = fitcc_trace_op_fails("CGA_INTERFACE::set_int_data") || refused;
            return !(refused && fail_on_forced);
        }
    };
    for (const bool fail_on_forced : {false, true}) {
        SCOPED_TRACE(fail_on_forced);
        FTK_TEST_COMPILE forced_compile{DEV_FAMILY_TORVIK, DESIGN_BUILDER("toy", DEV_FAMILY_TORVIK).take()};
        forced_compile.set_setting("host_fail_ops", "CGA_INTERFACE::set_int_data");
        FORCING_EXPERT forcing;
        forcing.fail_on_forced = fail_on_forced;
        FITCC_EXPERT host(forced_compile.facade(), 0);
        FITCC_ENV::set_family_expert(&forcing);
        FMAIN_ENV::set_fpp_lifecycle_util(&lifecycle);
        EXPECT_EQ(host.invoke_fitter(), !fail_on_forced);
        std::vector<FITCC_TRACE_ENTRY> failed;
        for (const FITCC_TRACE_ENTRY& entry : fitcc_trace())
            if (entry.failed) failed.push_back(entry);
        // However often it was asked, the operation appears only once as failed in the trace.
        ASSERT_EQ(failed.size(), 1u);
        EXPECT_EQ(failed[0].op, "CGA_INTERFACE::set_int_data");
        const std::string text = "Host operation CGA_INTERFACE::set_int_data failed";
        const std::vector<MSG_RECORD> records = forced_compile.capture().records();
        ASSERT_EQ(records.size(), 1u);
        // The message is an error when the forced operation is why the fit failed, and a warning
        // when the fit carried on.
        EXPECT_EQ(records[0].number, fail_on_forced ? unsigned(FITCC_MSG_HOST_OPERATION_FAILED)
                                                    : unsigned(FITCC_MSG_HOST_OPERATION_FORCED));
        EXPECT_EQ(records[0].text.rfind(text, 0), 0u) << records[0].text;
        EXPECT_EQ(fitcc_fit_report().ran_to_end, !fail_on_forced);
    }
}

// Of several operations made to fail, the one that ended the fit is the last made to fail in
// the stage that failed: the fit went past those of earlier stages and the earlier ones of
// its own. It is named in the error, the others in warnings.
TEST_F(FitccExpertTest, TheForcedFailureThatEndedTheFitIsTheLastOfItsStage) {
    // Preparation runs a forced operation and carries on. Post operations ask about four
    // operations, three of them forced, and return the clock-buffer adjust's result, so that
    // operation is the last forced one of the failing stage.
    struct FORCING_EXPERT : TOY_EXPERT {
        bool fitter_preparation() const override {
            note("fitter_preparation");
            fitcc_trace_run("FSAC_FF_POWER_UP_OP");
            return true;
        }
        bool fitter_post_operations() const override {
            note("fitter_post_operations");
            fitcc_trace_op_fails("CGA_INTERFACE::set_int_data");
            fitcc_trace_run("FSAC_TBORROW_OP");
            const bool adjusted = fitcc_trace_run("FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP");
            fitcc_trace_op_fails("AMM_ATOM_MOD_UTILITY::connect_iterm");
            return adjusted;
        }
    } forcing;
    // Names are separated by commas, with spaces allowed. AMM_ATOM_MOD_UTILITY::connect_iterm is
    // not named, so it is not forced.
    compile.set_setting("host_fail_ops",
                        "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP, FSAC_TBORROW_OP,FSAC_FF_POWER_UP_OP,"
                        "CGA_INTERFACE::set_int_data");
    FITCC_EXPERT host(compile.facade(), 0);
    FITCC_ENV::set_family_expert(&forcing);
    FMAIN_ENV::set_fpp_lifecycle_util(&lifecycle);
    EXPECT_FALSE(host.invoke_fitter());
    EXPECT_EQ(fitcc_fit_report().failed_stage, "fitter post operations");
    EXPECT_EQ(fitcc_fit_report().ending_operation, "FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP");
    // The ending operation's error comes first, then the other forced operations as warnings, in
    // the order they were asked.
    EXPECT_EQ(compile.capture().texts(),
              (std::vector<std::string>{
                  "Host operation FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP failed (host_fail_ops)",
                  "Host operation FSAC_FF_POWER_UP_OP failed because setting host_fail_ops names it",
                  "Host operation CGA_INTERFACE::set_int_data failed because setting host_fail_ops names it",
                  "Host operation FSAC_TBORROW_OP failed because setting host_fail_ops names it"}));
}

// The host lists the names its operations ask under: asking under any other is its own
// broken invariant, which fails the compile.
TEST_F(FitccExpertTest, AnOperationOfNoListedNameIsAnInternalError) {
    // Known names match exactly: case matters, a step suffix is part of the name, and stage names
    // are not operations.
    EXPECT_TRUE(fitcc_trace_op_is_known("FSAC_JTAG_PLACE_OP"));
    EXPECT_TRUE(fitcc_trace_op_is_known("FSAC_DELAY_CHAIN_OP step 6"));
    EXPECT_FALSE(fitcc_trace_op_is_known("FSAC_DELAY_CHAIN_OP step 5"));
    EXPECT_FALSE(fitcc_trace_op_is_known("fsac_jtag_place_op"));
    EXPECT_FALSE(fitcc_trace_op_is_known("fitter_post_cleanup"));
    struct ASKING_EXPERT : TOY_EXPERT {
        bool fitter_preparation() const override {
            note("fitter_preparation");
            // Asking under an unlisted name raises an internal error, which fails the fit with a
            // single message.
            return fitcc_trace_run("FSAC_NO_SUCH_OP");
        }
    } asking;
    FITCC_EXPERT host(compile.facade(), 0);
    FITCC_ENV::set_family_expert(&asking);
    EXPECT_FALSE(host.invoke_fitter());
    EXPECT_EQ(compile.capture().texts(),
              std::vector<std::string>{"Internal Error: operation 'FSAC_NO_SUCH_OP' is among the host's operations"});
}

// When the retry succeeds, the run goes on after preparation's failure, and the fit succeeds.
TEST_F(FitccExpertTest, ASuccessfulRetryGoesOnToPlacement) {
    expert.fail = "fitter_preparation";
    expert.retry_result = true;
    EXPECT_TRUE(fit());
    EXPECT_EQ(calls.front(), "fitter_preparation");
    EXPECT_EQ(calls[1], "fitter_retry_preparation");
    EXPECT_EQ(calls.back(), "fitter_post_cleanup");
}

// With IO smart recompile set, io_smart_recompile runs in place of preparation.
TEST_F(FitccExpertTest, IoSmartRecompileReplacesPreparation) {
    compile.facade()->set_io_smart_recompile(true);
    EXPECT_TRUE(fit());
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "io_smart_recompile");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fitter_preparation"), 0);
}

// An internal error in post operations skips the post check but not clean-up. It is posted once as
// an error and recorded once among the reports.
TEST_F(FitccExpertTest, InternalErrorFailsTheCompileAndStillCleansUp) {
    expert.raise = "fitter_post_operations";
    EXPECT_FALSE(fit());
    EXPECT_EQ(calls.back(), "fitter_post_cleanup");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fitter_post_check"), 0);
    std::vector<MSG_RECORD> records = compile.capture().records_with_number(FITCC_MSG_INTERNAL_ERROR);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(records[0].text, "Internal Error: broken in fitter_post_operations");
    ASSERT_EQ(MSG_INTERNAL_ERROR::reports().size(), 1u);
}

// An error in clean-up, the last stage, is still posted, as the only message.
TEST_F(FitccExpertTest, AnInternalErrorInCleanupIsRecordedAndEndsTheRun) {
    expert.raise = "fitter_post_cleanup";
    EXPECT_FALSE(fit());
    EXPECT_EQ(calls, s_full_calls);
    EXPECT_EQ(compile.capture().texts(), std::vector<std::string>{"Internal Error: broken in fitter_post_cleanup"});
}

// Preparation raises, so the run goes straight to clean-up without the retry. Clean-up raises as
// well, and both errors are posted and recorded in order.
TEST_F(FitccExpertTest, SecondInternalErrorAfterAFirstOne) {
    struct RAISING_CLEANUP : TOY_EXPERT {
        bool fitter_post_cleanup() const override {
            note("fitter_post_cleanup");
            MSG_INTERNAL_ERROR::report("cleanup broken", "TOY", __FILE__, __LINE__);
        }
    } raising;
    raising.raise = "fitter_preparation";
    FITCC_EXPERT host(compile.facade(), 0);
    FITCC_ENV::set_family_expert(&raising);
    EXPECT_FALSE(host.invoke_fitter());
    EXPECT_EQ(calls, (std::vector<std::string>{"fitter_preparation", "fitter_post_cleanup"}));
    EXPECT_EQ(compile.capture().texts(), (std::vector<std::string>{"Internal Error: broken in fitter_preparation",
                                                                   "Internal Error: cleanup broken"}));
    EXPECT_EQ(MSG_INTERNAL_ERROR::reports().size(), 2u);
}

// Without a registered family expert, the fit fails before any traced operation, and the message
// names the family.
TEST_F(FitccExpertTest, NoFamilyExpertIsAFailure) {
    FITCC_EXPERT host(compile.facade(), 0);
    EXPECT_FALSE(host.invoke_fitter());
    std::vector<MSG_RECORD> records = compile.capture().records_with_number(FITCC_MSG_NO_FAMILY_EXPERT);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find("Torvik"), std::string::npos) << records[0].text;
    EXPECT_TRUE(fitcc_trace_ops().empty());
}

// FITCC_ENV::s_env is set while a FITCC_EXPERT exists. It is cleared when the expert goes,
// together with the family expert, the lifecycle util and the VPR facade registered for it.
TEST_F(FitccExpertTest, TheEnvironmentLivesWithTheFitterExpert) {
    ASSERT_EQ(FITCC_ENV::s_env, nullptr);
    {
        FITCC_EXPERT host(compile.facade(), 0);
        EXPECT_EQ(FITCC_ENV::s_env, host.get_env());
        EXPECT_EQ(FITCC_ENV::get_env()->get_cmp(), compile.facade());
        EXPECT_EQ(host.get_env()->get_internal_family_code(), DEV_FAMILY_TORVIK);
        FITCC_ENV::set_family_expert(&expert);
        FMAIN_ENV::set_fpp_lifecycle_util(&lifecycle);
        FMAIN_ENV::set_vpr20k_facade();
    }
    // Registrations end with the compile; the facade the registry made is deleted.
    EXPECT_EQ(FITCC_ENV::s_env, nullptr);
    EXPECT_EQ(FITCC_ENV::get_family_expert(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fpp_lifecycle_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_vpr_facade(), nullptr);
}

}  // namespace

// Stages that all succeed but leave the default design's atoms without a location fail
// the fit, with one error naming every such atom, before the post operations, which read
// every atom's location; the clean-up still runs.
TEST(FitccExpertUnplaced, AtomsLeftWithoutALocationFailTheFit) {
    // Uses the default design, whose atoms the toy expert never places. The report gives the
    // failed stage as the fitter placement check, and the error states how many ids the report
    // lists as unplaced.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    TOY_EXPERT expert;
    TOY_LIFECYCLE lifecycle;
    FITCC_EXPERT host(compile.facade(), 0);
    FITCC_ENV::set_family_expert(&expert);
    FMAIN_ENV::set_fpp_lifecycle_util(&lifecycle);
    EXPECT_FALSE(host.invoke_fitter());
    const std::vector<int>& unplaced = fitcc_fit_report().unplaced_ids;
    ASSERT_FALSE(unplaced.empty());
    EXPECT_EQ(fitcc_fit_report().failed_stage, "fitter placement check");
    const std::vector<MSG_RECORD> records = compile.capture().records_with_number(FITCC_MSG_ATOMS_LEFT_UNPLACED);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(records[0].text,
              "The fit left " + std::to_string(unplaced.size()) + " atom(s) without a location");
    const std::vector<std::string> expected = {"fitter_preparation", "load_fpp_for_vpr", "core placer",
                                               "free_fpp_after_vpr", "fitter_post_cleanup"};
    EXPECT_EQ(fitcc_trace_ops(), expected);
}
