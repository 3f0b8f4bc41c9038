/*
 * Checks each message factory of the clock module against its expected number, post type, text and
 * identifier, then checks how suppression and debug formatting behave. The case table pairs a
 * lambda that builds a message with the four expected values, and the whole table goes to
 * ftk_test_check_msg_cases in one call. The suppression part depends on order: a message built
 * before the numbers are suppressed is compared with messages of the same kind built after. The
 * capture object made at the top shows whether a post left a record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_msg_cases.h"

TEST(FtkModuleClocksMsgs, TextsAndIdentifiers) {
    // Created first, so it is in place for every post made later in the test, including the
    // suppressed post whose absence is checked.
    FTK_TEST_CAPTURE capture;
    using CASE = FTK_TEST_MSG_CASE;
    using E = MSG_FTK_MODULE_CLOCKS::E;
    using I = MSG_FTK_MODULE_CLOCKS::I;
    using W = MSG_FTK_MODULE_CLOCKS::W;
    const CASE cases[] = {
        {[] { return E::NO_CLKBUF("Global Clock"); }, 177000, MSG_POST_TYPE_ERROR,
         "There were not enough Global Clock clock drivers available", "EFTK_MODULE_CLOCKS_NO_CLKBUF"},
        {[] { return E::INTERNAL_GLOBAL_LEIM_CONGESTION_TO_CLKBUF("src", "buf"); }, 177001, MSG_POST_TYPE_ERROR,
         "There were not enough LAB line inputs (LEIMs) for src to route to buf",
         "EFTK_MODULE_CLOCKS_INTERNAL_GLOBAL_LEIM_CONGESTION_TO_CLKBUF"},
        {[] { return E::WRONG_CLOCK_REGION("a", "b"); }, 177002, MSG_POST_TYPE_ERROR,
         "The Fitter could not use locations for a that were in the same clock region as b",
         "EFTK_MODULE_CLOCKS_WRONG_CLOCK_REGION"},
        // The destination comes first but is printed last.
        {[] { return E::CLOCK_CONGESTION("dst", "src"); }, 177003, MSG_POST_TYPE_ERROR,
         "Fitter encountered congestion in the clock network while routing from src to dst",
         "EFTK_MODULE_CLOCKS_CLOCK_CONGESTION"},
        {[] { return E::PLL_FEEDBACK_CLOCK_CONGESTION("pll"); }, 177004, MSG_POST_TYPE_ERROR,
         "The Fitter encountered congestion in the clock network while routing the PLL feedback clock for pll",
         "EFTK_MODULE_CLOCKS_PLL_FEEDBACK_CLOCK_CONGESTION"},
        {[] { return E::FTK_CLKBUF_DESTINATION_ASGN_OFF("s", "n", "p"); }, 177005, MSG_POST_TYPE_ERROR,
         "Illegal Global Signal option assignment for Clock Control Block source s -- destination input p of node n "
         "cannot have a Global Signal option of OFF",
         "EFTK_MODULE_CLOCKS_FTK_CLKBUF_DESTINATION_ASGN_OFF"},
        {[] { return E::FTK_CORE_CLKBUF_DESTINATION_GLOBAL_OFF("s", "n", "p"); }, 177006, MSG_POST_TYPE_ERROR,
         "Route from node s to destination input p of node n requires a Clock Control Block",
         "EFTK_MODULE_CLOCKS_FTK_CORE_CLKBUF_DESTINATION_GLOBAL_OFF"},
        {[] { return W::FTK_MISSING_PLL_COMPENSATED_CLOCK("PLL_1"); }, 177007, MSG_POST_TYPE_WARNING,
         "PLL(s) placed in location PLL_1 do not have a PLL clock to compensate specified - the Fitter will attempt to "
         "compensate all PLL clocks",
         "WFTK_MODULE_CLOCKS_FTK_MISSING_PLL_COMPENSATED_CLOCK"},
        {[] { return I::FTK_PLL_NAME("pll"); }, 177008, MSG_POST_TYPE_INFO, "PLL pll",
         "IFTK_MODULE_CLOCKS_FTK_PLL_NAME"},
        {[] { return W::FTK_AMBIGUOUS_PLL_COMPENSATED_CLOCKS("PLL_1"); }, 177009, MSG_POST_TYPE_WARNING,
         "PLL(s) placed in location PLL_1 use multiple different clock network types - the PLL will compensate for "
         "output clocks",
         "WFTK_MODULE_CLOCKS_FTK_AMBIGUOUS_PLL_COMPENSATED_CLOCKS"},
        {[] { return E::FTK_CANNOT_ROTATE_HSSI_REFCLK_PIN_ON_FPLL("sel"); }, 177010, MSG_POST_TYPE_ERROR,
         "Can't feed more than one HSSI reference clock to the PLL refclk select block sel",
         "EFTK_MODULE_CLOCKS_FTK_CANNOT_ROTATE_HSSI_REFCLK_PIN_ON_FPLL"},
        {[] { return E::CANNOT_FIND_COMPATIBLE_FPLL("pll"); }, 177011, MSG_POST_TYPE_ERROR,
         "Cannot find a compatible fractional PLL location for pll", "EFTK_MODULE_CLOCKS_CANNOT_FIND_COMPATIBLE_FPLL"},
        {[] { return E::CONGESTED_PATH("a", "b"); }, 177012, MSG_POST_TYPE_ERROR, "Route from a to b is over congested",
         "EFTK_MODULE_CLOCKS_CONGESTED_PATH"},
        {[] { return E::DEST_OUTSIDE_SRC_BBOX("a", "b"); }, 177013, MSG_POST_TYPE_ERROR,
         "Cannot route from a to b because the destination is in the wrong region",
         "EFTK_MODULE_CLOCKS_DEST_OUTSIDE_SRC_BBOX"},
        {[] { return E::INVALID_PORT("a", "b"); }, 177014, MSG_POST_TYPE_ERROR,
         "Invalid port found on the path from a to b", "EFTK_MODULE_CLOCKS_INVALID_PORT"},
        {[] { return E::IMPOSSIBLE_PATH("a", "b"); }, 177015, MSG_POST_TYPE_ERROR, "No paths exist from a to b",
         "EFTK_MODULE_CLOCKS_IMPOSSIBLE_PATH"},
        {[] { return E::WRONG_PARTITION("clock driver", "top"); }, 177016, MSG_POST_TYPE_ERROR,
         "The clock driver can only be merged with other logic from partition top",
         "EFTK_MODULE_CLOCKS_WRONG_PARTITION"},
        {[] { return E::PR_DISALLOWED_GLOBAL_PROMOTION("sig"); }, 177017, MSG_POST_TYPE_ERROR,
         "Cannot route signal sig using a clock driver because doing so would violate reconfigurable partition "
         "boundaries",
         "EFTK_MODULE_CLOCKS_PR_DISALLOWED_GLOBAL_PROMOTION"},
        {[] { return E::PR_TOO_MANY_GLOBAL_SIGNALS(); }, 177018, MSG_POST_TYPE_ERROR,
         "One or more areas overlapped by partial reconfiguration region(s) use more global signals than are allowed "
         "for those areas",
         "EFTK_MODULE_CLOCKS_PR_TOO_MANY_GLOBAL_SIGNALS"},
        {[] { return E::PR_TOO_MANY_GLOBAL_SIGNALS_SUB(1, 2, 3, 4, 9, 8); }, 177019, MSG_POST_TYPE_ERROR,
         "The area from coordinate (1,2) to coordinate (3,4) uses 9 global signals, but only 8 global signals are "
         "allowed",
         "EFTK_MODULE_CLOCKS_PR_TOO_MANY_GLOBAL_SIGNALS_SUB"},
        {[] { return E::PLL_CLKIN_NOT_PLACED_IN_DEDICATED_INPUT("clk", "pll"); }, 177020, MSG_POST_TYPE_ERROR,
         "The PLL reference clock clk was not placed in a dedicated input pin that can reach pll",
         "EFTK_MODULE_CLOCKS_PLL_CLKIN_NOT_PLACED_IN_DEDICATED_INPUT"},
        {[] { return E::ILLEGAL_EXTCLK_CLKBUF_ENA_REGISTER_MODE("buf", "rising edge"); }, 177021, MSG_POST_TYPE_ERROR,
         "The external clock driver buf cannot have an ENA_REGISTER_MODE setting of rising edge. The only valid "
         "settings for external clock drivers are 'always enabled' or 'falling edge'",
         "EFTK_MODULE_CLOCKS_ILLEGAL_EXTCLK_CLKBUF_ENA_REGISTER_MODE"},
        {[] { return E::CLOCK_CONGESTION_REGION_OVERUSED("QCLK", 1, 2, 3, 4, 6); }, 177022, MSG_POST_TYPE_ERROR,
         "QCLK region bounded by (1,2) and (3,4) is overused, with all 6 available resources used by other signals.",
         "EFTK_MODULE_CLOCKS_CLOCK_CONGESTION_REGION_OVERUSED"},
        // The used count (seventh argument) comes before the available one (sixth).
        {[] { return E::CLOCK_CONGESTION_REGION_CONGESTED("QCLK", 1, 2, 3, 4, 6, 5); }, 177023, MSG_POST_TYPE_ERROR,
         "QCLK region bounded by (1,2) and (3,4) is congested due to limited connectivity, with 5 of 6 available "
         "resources used by other signals.",
         "EFTK_MODULE_CLOCKS_CLOCK_CONGESTION_REGION_CONGESTED"},
        {[] { return I::CLOCK_CONGESTION_CLOCK_INFO("Clock", "clk", "GCLK0"); }, 177024, MSG_POST_TYPE_INFO,
         "Clock node clk is assigned to GCLK0", "IFTK_MODULE_CLOCKS_CLOCK_CONGESTION_CLOCK_INFO"},
        {[] { return I::CLOCK_CONGESTION_CLOCK_DRIVING_INFO("a", "b"); }, 177025, MSG_POST_TYPE_INFO,
         "a is routed to b", "IFTK_MODULE_CLOCKS_CLOCK_CONGESTION_CLOCK_DRIVING_INFO"},
        {[] { return E::HOP_BUDGET_TOO_SMALL("k", 1, "spine clock s", "a row-clock region", 8); }, 177027,
         MSG_POST_TYPE_ERROR,
         "Setting k has the value 1, too few routing hops for spine clock s to reach a row-clock region. Raise it, or "
         "remove it to use its default of 8",
         "EFTK_MODULE_CLOCKS_HOP_BUDGET_TOO_SMALL"},
        {[] { return E::MERGING_OFF_NEEDS_SETTINGS("m", "a and b"); }, 177028, MSG_POST_TYPE_ERROR,
         "Setting m is off, which the clock module supports only with a and b on as well",
         "EFTK_MODULE_CLOCKS_MERGING_OFF_NEEDS_SETTINGS"},
    };
    // A single call covers every case, so a new message needs only a new entry in the table above.
    ftk_test_check_msg_cases(cases);

    // Information and warnings ask the index on every call; errors never do.
    std::unique_ptr<MSG_I> before(I::CLOCK_CONGESTION_CLOCK_INFO("Clock", "clk", "GCLK0"));
    // Baseline: before any suppression this info message is not null, so the null results below
    // come from the suppression and not from the factory itself.
    EXPECT_FALSE(before->is_null());
    // One number of each kind is suppressed in the default index, 177024 info, 177007 warning and
    // 177000 error, so the three kinds can be contrasted under the same treatment.
    for (unsigned number : {177024u, 177007u, 177000u}) MSG_INDEX::get_default_index().suppress(number);
    // Same factory and arguments as the baseline; the only difference is that it is built after
    // the suppression.
    std::unique_ptr<MSG_I> info(I::CLOCK_CONGESTION_CLOCK_INFO("Clock", "clk", "GCLK0"));
    std::unique_ptr<MSG_W> warning(W::FTK_MISSING_PLL_COMPENSATED_CLOCK("PLL_1"));
    EXPECT_TRUE(info->is_null());
    EXPECT_TRUE(warning->is_null());
    // release drops the unique_ptr's hold before post is called, and the empty record list that
    // follows shows that posting a null message records nothing.
    info.release()->post();
    EXPECT_TRUE(capture.records().empty());
    // Although 177000 was suppressed above, this error still yields a record carrying its number
    // and full text.
    const MSG_RECORD error = ftk_test_record_of(E::NO_CLKBUF("Global Clock"));
    EXPECT_EQ(error.number, 177000u);
    EXPECT_EQ(error.text, "There were not enough Global Clock clock drivers available");

    // The level comes first, then a printf-style format and its argument: "%d clocks" with 3 gives
    // "3 clocks", and the message reports the area FTK.
    std::unique_ptr<MSG_D> debug(MSG_FTK_MODULE_CLOCKS::DEBUG_MSG(MSG_D_LEVEL_2, "%d clocks", 3));
    EXPECT_EQ(debug->text(), "3 clocks");
    EXPECT_EQ(debug->area(), "FTK");
}
