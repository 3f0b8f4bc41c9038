/*
 * Runs the prefit netlist-check op once per case on one family, optionally with a host op forced
 * to fail through the host_fail_ops setting. Each case checks three results: the return value of
 * work(), whether the family LUT-RAM check appears in the host trace, and the exact FTK debug
 * lines. A separate test expects construction with a null environment to raise an internal error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_prefit_netlist_check_op.h"
#include "host/fitcc/fitcc_trace.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// This trace op name is looked up in the trace, and in one case it is also named as the op that
// fails.
const char* const s_lutram_check = "FSAC_LUT_RAM_CONVERSION_UTIL perform_prefit_lutram_netlist_checks";

// A null failing_op means nothing is made to fail. netlist_ok is the expected result of work().
// lutram_checked says whether s_lutram_check must appear in the trace.
struct CHECK_CASE {
    DEV_FAMILY_ENUM family;
    const char* failing_op;
    bool netlist_ok;
    bool lutram_checked;
};

// gtest uses this to name a parameter in failure output. The failing op is streamed only when it
// is set, so a null pointer is never written.
void PrintTo(const CHECK_CASE& check_case, std::ostream* out) {
    *out << "family " << check_case.family << (check_case.failing_op ? ", failing " : "")
         << (check_case.failing_op ? check_case.failing_op : "");
}

class FtkPrefitNetlistCheckOp : public testing::TestWithParam<CHECK_CASE> {};

}  // namespace

TEST_P(FtkPrefitNetlistCheckOp, ChecksTheNetlistAndTheFamilysLutRams) {
    const CHECK_CASE& check_case = GetParam();
    FTK_TEST_COMPILE compile(check_case.family);
    if (check_case.failing_op) compile.set_setting("host_fail_ops", check_case.failing_op);
    FITCC_ENV* env = compile.setup();
    // The trace and the debug capture are cleared after setup, so only what the op itself does is
    // compared.
    fitcc_trace_clear();
    compile.capture().clear_debug_lines();
    FTK_PREFIT_NETLIST_CHECK_OP check(env);

    EXPECT_EQ(check.work(), check_case.netlist_ok);

    // An index of -1 means the op never ran. On Torvik, a failing host netlist check expects no
    // LUT-RAM check, so a failed host check ends the op first. On Dralen, a failing LUT-RAM check
    // still expects it in the trace, because it ran and then failed.
    EXPECT_EQ(ftk_trace_index_of(compile.trace_ops(), s_lutram_check) >= 0, check_case.lutram_checked);
    std::vector<std::string> expected = {"FTK_PREFIT_NETLIST_CHECK_OP: Starting..."};
    // A broken netlist logs two lines between the start line and the end line instead of one.
    if (check_case.netlist_ok) {
        expected.push_back("FTK_PREFIT_NETLIST_CHECK_OP: Netlist is OK.");
    } else {
        expected.push_back("FTK_PREFIT_NETLIST_CHECK_OP: Netlist is broken.");
        expected.push_back("FTK_PREFIT_NETLIST_CHECK_OP: We can rebuild it. We have the technology.");
    }
    expected.push_back("FTK_PREFIT_NETLIST_CHECK_OP: Done.");
    EXPECT_EQ(compile.capture().debug_texts("FTK"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FtkPrefitNetlistCheckOp,
                         testing::Values(CHECK_CASE{DEV_FAMILY_TORVIK, nullptr, true, true},
                                         // Mirtel has no LUT-RAM: the host check alone.
                                         CHECK_CASE{DEV_FAMILY_MIRTEL, nullptr, true, false},
                                         CHECK_CASE{DEV_FAMILY_TORVIK, "FSAC_NETLIST_CHECK_OP", false, false},
                                         CHECK_CASE{DEV_FAMILY_DRALEN, s_lutram_check, false, true}));

TEST(FtkPrefitNetlistCheckOp, NeedsAnEnvironment) {
    FTK_TEST_CAPTURE capture;
    // The op's own assertion text on m_env must appear in the internal error.
    FTK_EXPECT_INTERNAL_ERROR(FTK_PREFIT_NETLIST_CHECK_OP check(nullptr), "m_env!=0");
}
