/*
 * Checks the LVDS module's error builders by pairing each builder call with its expected message
 * number, post type, rendered text and identifier. ftk_test_check_msg_cases verifies every case.
 * The same cases are then checked again after each of their numbers is suppressed in the default
 * message index, so building these errors must not depend on suppression.
 */
#include <gtest/gtest.h>

#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_msg_cases.h"

TEST(FtkModuleLvdsMsgs, TextsAndIdentifiersEvenWhenSuppressed) {
    FTK_TEST_CAPTURE capture;
    using CASE = FTK_TEST_MSG_CASE;
    using E = MSG_FTK_MODULE_LVDS::E;
    // Each builder takes the cell's type text and name, and some take the tree text or a count;
    // for example ("PLL LVDS output", "out0", "LVDS clock tree", 4) renders "...is already driven
    // by 4 clock and clock enable pairs". Each identifier is the module's enum name prefixed with
    // EFTK_MODULE_LVDS_.
    const CASE cases[] = {
        {[] { return E::PLL_COMPENSATE_FOR_ONLY_ONE_LVDS_CLOCK_TREE("FF-PLL", "pll0", "LVDS clock tree"); }, 180000,
         MSG_POST_TYPE_ERROR,
         "FF-PLL pll0 is attempting to compensate for multiple LVDS clock tree(s), but it can compensate only for one "
         "LVDS clock tree",
         "EFTK_MODULE_LVDS_PLL_COMPENSATE_FOR_ONLY_ONE_LVDS_CLOCK_TREE"},
        {[] {
             return E::LVDS_CLOCK_TREE_DRIVING_TOO_MANY_LVDS_SERDES_CHANNELS("SERDES receiver", "rx7",
                                                                           "LVDS clock tree");
         },
         180001, MSG_POST_TYPE_ERROR,
         "Can't place SERDES receiver rx7 because too many LVDS SERDES channels are already placed into one LVDS "
         "clock tree",
         "EFTK_MODULE_LVDS_LVDS_CLOCK_TREE_DRIVING_TOO_MANY_LVDS_SERDES_CHANNELS"},
        {[] {
             return E::LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS("PLL LVDS output", "out0", "LVDS clock tree", 4);
         },
         180002, MSG_POST_TYPE_ERROR,
         "Can't place PLL LVDS output out0 because the LVDS clock tree is already driven by 4 clock and clock enable "
         "pairs",
         "EFTK_MODULE_LVDS_LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS"},
        {[] { return E::DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS("SERDES receiver", "rx|dpa 3"); }, 180003,
         MSG_POST_TYPE_ERROR,
         "Can't place SERDES receiver rx|dpa 3 because the DPA clock tree does not support overlapping DPA groups",
         "EFTK_MODULE_LVDS_DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS"},
        {[] { return E::DPA_ATOMS_NOT_MERGEABLE("rx|dpa", "tx|dpa", "SERDES_DPA_X6_Y13_N900"); }, 180005,
         MSG_POST_TYPE_ERROR,
         "Can't place SERDES DPA rx|dpa and SERDES DPA tx|dpa into one DPA block SERDES_DPA_X6_Y13_N900 because they "
         "cannot share it: the block serves one receiver (DPA mode 1) and one transmitter (DPA mode 0) with the same "
         "test-select mode and shared DPA settings",
         "EFTK_MODULE_LVDS_DPA_ATOMS_NOT_MERGEABLE"},
    };
    ftk_test_check_msg_cases(cases);
    // Errors are built whatever the suppression index says.
    for (const CASE& c : cases) MSG_INDEX::get_default_index().suppress(c.number);
    ftk_test_check_msg_cases(cases);
}
