/*
 * Checks the MSG_FTK_MODULE_MINT message builders. Each builder must give its number, post type,
 * exact text and identifier, and the case table must match s_msg_ftk_module_mint in size. The
 * later tests cover three more behaviours. Suppressing numbers in the default MSG_INDEX turns
 * information and warning builders into null messages, but errors still post. Every call builds a
 * separate object, and its arguments are inserted literally. Debug builders format text with an
 * area and a level but post nothing. FTK_TEST_CAPTURE records what is posted while each test runs,
 * so each test can assert on it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_msg_cases.h"

using MINT_E = MSG_FTK_MODULE_MINT::E;
using MINT_I = MSG_FTK_MODULE_MINT::I;
using MINT_W = MSG_FTK_MODULE_MINT::W;

// Each row pairs a builder with the number, post type, text and identifier it must give. The texts
// are compared character for character, so any change to a message's spacing, quoting or wording
// must be copied here exactly. The comments above single rows point out spacing and ordering that
// is easy to "correct" by mistake.
TEST(FtkModuleMintMsgs, TextsAndIdentifiers) {
    // The capture starts before any builder runs. That lets the check at the end of the test show
    // that building and checking the messages posted nothing.
    FTK_TEST_CAPTURE capture;
    using CASE = FTK_TEST_MSG_CASE;
    // Short aliases for the two common post types keep the rows readable. The one warning row
    // spells MSG_POST_TYPE_WARNING out in full.
    const MSG_POST_TYPE ERR = MSG_POST_TYPE_ERROR;
    const MSG_POST_TYPE INF = MSG_POST_TYPE_INFO;
    // Each builder is wrapped in a lambda, so its message is created only when the checker calls
    // it, not while the array is being initialised.
    const CASE cases[] = {
        {[] { return MINT_E::DQS_FANOUT_EXCEEDS_LIMIT("dqs", 40, 36); }, 181001, ERR,
         "DQS I/O pin \"dqs\" feeds 40 DQ I/O pins -- the maximum allowed fanout of 36 DQ I/O pins has been exceeded",
         "EFTK_MODULE_MINT_DQS_FANOUT_EXCEEDS_LIMIT"},
        {[] { return MINT_E::DQ_GROUP_SIZE_EXCEEDED("dqs", "x9"); }, 181002, ERR,
         "The DQS Group fed by the DQS I/O pin \"dqs\", contains too many I/O pins for the specified mode (x9)",
         "EFTK_MODULE_MINT_DQ_GROUP_SIZE_EXCEEDED"},
        {[] { return MINT_E::DQ_GROUP_SIZE_EXCEEDED_SUBMSG("x4", 1, 2, 3, 4, 5, 6, 7, 8); }, 181003, ERR,
         "The specified x4 DQS group uses: (1/2) total I/Os, (3/4) DQ I/Os, (5/6) differential input DQ I/Os, and "
         "(7/8) differential output DQ I/Os",
         "EFTK_MODULE_MINT_DQ_GROUP_SIZE_EXCEEDED_SUBMSG"},
        {[] { return MINT_E::DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS("dqs", "SSTL-15"); }, 181004, ERR,
         "DQS I/O pin \"dqs\" assigned differential I/O standard SSTL-15 -- DQS I/O pin does not feed a nDQS I/O pin. "
         "A DQS I/O pin that does not feed a nDQS I/O pin cannot have a differential I/O standard assignment",
         "EFTK_MODULE_MINT_DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS"},
        {[] { return MINT_E::DQS_HAS_DIFFERENT_IO_STANDARD_FROM_NDQS("dqs", "A", "ndqs", "B"); }, 181005, ERR,
         "DQS I/O pin \"dqs\" assigned I/O standard A -- nDQS I/O pin \"ndqs\" fed by DQS I/O pin assigned I/O "
         "standard B -- both pins must be assigned same I/O standard",
         "EFTK_MODULE_MINT_DQS_HAS_DIFFERENT_IO_STANDARD_FROM_NDQS"},
        // No blank before the double hyphen.
        {[] { return MINT_E::DQS_HAS_NDQS_WITH_SINGLE_ENDED_IO_STANDARD("dqs", "ndqs", "LVTTL"); }, 181006, ERR,
         "DQS I/O pin \"dqs\" connects to nDQS I/O pin \"ndqs\", but uses the non-differential I/O standard LVTTL-- "
         "both pins must be assigned a differential I/O standard",
         "EFTK_MODULE_MINT_DQS_HAS_NDQS_WITH_SINGLE_ENDED_IO_STANDARD"},
        {[] { return MINT_E::PINS_IN_DQS_GROUP_HAVE_INCOMPATIBLE_VOLTAGE_STANDARDS("dqs"); }, 181007, ERR,
         "Incompatible I/O standards detected for pins in the DQS group fed by DQS I/O pin \"dqs\" -- standards must "
         "have the same VCCIO and compatible VREF voltage requirements",
         "EFTK_MODULE_MINT_PINS_IN_DQS_GROUP_HAVE_INCOMPATIBLE_VOLTAGE_STANDARDS"},
        {[] { return MINT_W::DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS("dqs"); }, 181009, MSG_POST_TYPE_WARNING,
         "DQ I/O pins fed by DQS I/O pin \"dqs\" assigned different I/O standards -- it is recommended that all DQ "
         "I/O pins fed by the same DQS I/O pin have the same I/O standard",
         "WFTK_MODULE_MINT_DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS"},
        // The role comes first but is printed after the pad.
        {[] { return MINT_I::IO_CELL_HAS_IO_STANDARD("DQ", "dq0", "SSTL-15"); }, 181010, INF,
         "I/O pin \"dq0\" of type DQ has I/O standard assignment of SSTL-15",
         "IFTK_MODULE_MINT_IO_CELL_HAS_IO_STANDARD"},
        {[] { return MINT_E::MISMATCHED_OCT_CALIBRATION_ID("dqs"); }, 181011, ERR,
         "Incompatible on-chip termination settings detected for pins in the DQS group fed by DQS I/O pin \"dqs\". "
         "All pins in group must use the same OCT control block.",
         "EFTK_MODULE_MINT_MISMATCHED_OCT_CALIBRATION_ID"},
        {[] { return MINT_I::IO_CELL_HAS_OCT_CAL_ID("nDQS", "ndqs", "N/A"); }, 181012, INF,
         "I/O pin \"ndqs\" of type nDQS is using on-chip termination control block \"N/A\"",
         "IFTK_MODULE_MINT_IO_CELL_HAS_OCT_CAL_ID"},
        {[] { return MINT_E::DLL_NUM_EXCEEDED(3, 2); }, 181013, ERR,
         "Design requires 3 delay locked loop (DLLs) -- device can contain maximum of 2 DLLs",
         "EFTK_MODULE_MINT_DLL_NUM_EXCEEDED"},
        {[] { return MINT_E::DQS_NUM_EXCEEDED(9, 8); }, 181014, ERR,
         "Design requires 9 DQS I/O pins -- device can contain maximum of 8 DQS I/O pins",
         "EFTK_MODULE_MINT_DQS_NUM_EXCEEDED"},
        {[] { return MINT_E::DQSB_NUM_EXCEEDED(5, 4); }, 181015, ERR,
         "Design requires 5 nDQS I/O pins -- device can contain a maximum of only 4 nDQS I/O pins",
         "EFTK_MODULE_MINT_DQSB_NUM_EXCEEDED"},
        {[] { return MINT_E::DQSB_UNAVAILABLE(2); }, 181016, ERR,
         "Design requires 2 nDQS I/O pins -- device does not support nDQS I/O pins",
         "EFTK_MODULE_MINT_DQSB_UNAVAILABLE"},
        // The mode (third argument) is shown twice.
        {[] { return MINT_E::DQS_XN_NUM_EXCEEDED(6, 4, "x18"); }, 181017, ERR,
         "Design requires 6 x18 DQS I/O pins -- selected device cannot contain more than 4 x18 DQS I/O pins",
         "EFTK_MODULE_MINT_DQS_XN_NUM_EXCEEDED"},
        {[] { return MINT_E::DQS_X4_MUX_NUM_EXCEEDED(7, 6); }, 181019, ERR,
         "Design requires minimum of 7 DQSMUX resources to route the DQSBUS signals from DQS I/O pins to DQ I/O pins "
         "-- selected device contains only 6 DQSMUX resources",
         "EFTK_MODULE_MINT_DQS_X4_MUX_NUM_EXCEEDED"},
        // Two blanks after the double hyphen.
        {[] {
             // The builder name is kept exactly as declared, so the identifier string in this row
             // repeats it letter for letter.
             return MINT_E::DLL_CELL_UNPLACEABLE_TO_DUE_TO_INCOMPATIBLE_DQS_LOCATION_CONSTRAINT("dll", "DLL_X0", "dqs");
         },
         181021, ERR,
         "Can't place DLL \"dll\" in location DLL_X0 --  this DLL location cannot connect to the DQS group fed by DQS "
         "I/O pin dqs",
         "EFTK_MODULE_MINT_DLL_CELL_UNPLACEABLE_TO_DUE_TO_INCOMPATIBLE_DQS_LOCATION_CONSTRAINT"},
        {[] { return MINT_E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP(); }, 181023, ERR,
         "Could not find locations to place DLL, Leveling Delay Chain, and DQS I/O Group such that connectivity "
         "between these blocks can be satisfied.",
         "EFTK_MODULE_MINT_CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP"},
        {[] { return MINT_E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE1("dll", "DLL_X0"); }, 181024,
         ERR, "dll was placed in device location \"DLL_X0\"",
         "EFTK_MODULE_MINT_CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE1"},
        {[] { return MINT_E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE2("ldc"); }, 181025, ERR,
         "ldc could not be placed in any device location.",
         "EFTK_MODULE_MINT_CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE2"},
        {[] { return MINT_E::CANNOT_FIND_DQS_GROUP_LOCATIONS("x9", "grp"); }, 181026, ERR,
         "Insufficient x9 DQS I/O Group locations available to place grp",
         "EFTK_MODULE_MINT_CANNOT_FIND_DQS_GROUP_LOCATIONS"},
        {[] { return MINT_E::DQSBUS_CANNOT_DRIVE_IO("x4", "dqs", "dq"); }, 181027, ERR,
         "Cannot route DQS bus in x4 mode from dqs to dq", "EFTK_MODULE_MINT_DQSBUS_CANNOT_DRIVE_IO"},
        {[] { return MINT_E::DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS("dqs", "x9", "CQB"); }, 181028, ERR,
         "Cannot place DQS dqs in a location that can drive a x9 CQB bus",
         "EFTK_MODULE_MINT_DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS"},
        // Begins with a double quote.
        {[] { return MINT_I::CELL_PLACED_TO_LOCATION_SUBMSG("cell", "loc"); }, 181029, INF,
         "\"cell was placed in device location \"loc\"", "IFTK_MODULE_MINT_CELL_PLACED_TO_LOCATION_SUBMSG"},
        {[] { return MINT_E::DQ_DRIVEN_BY_TOO_MANY_DQSBUS_SIGNALS("dq"); }, 181030, ERR,
         "DDR circuitry in DQ I/O pin \"dq\" is driven by too many DQS Delay Chain primitives",
         "EFTK_MODULE_MINT_DQ_DRIVEN_BY_TOO_MANY_DQSBUS_SIGNALS"},
        {[] { return MINT_E::DQS_CPS_UNCATEGORIZED_ERROR("dqs", "CPS"); }, 181031, ERR,
         "Illegal DQS leveling mux configuration detected for the DQS I/O Group fed by DQS I/O \"dqs\" -- Group "
         "contains uncategorized CPS primitives.",
         "EFTK_MODULE_MINT_DQS_CPS_UNCATEGORIZED_ERROR"},
        {[] { return MINT_I::DQS_CPS_TYPE_INFO("CPS", "cps0", "T1"); }, 181033, INF,
         "CPS primitive \"cps0\" has type \"T1\"", "IFTK_MODULE_MINT_DQS_CPS_TYPE_INFO"},
        {[] { return MINT_I::DQS_CPS_TYPE_INFO_UNCATEGORIZED("CPS", "cps0"); }, 181034, INF,
         "CPS primitive \"cps0\" was not cagetorized", "IFTK_MODULE_MINT_DQS_CPS_TYPE_INFO_UNCATEGORIZED"},
        {[] { return MINT_E::DQS_ASSIGNMENTS_INVALID(); }, 181035, ERR,
         "External memory interface-related assignments are either incorrect or inconsistent",
         "EFTK_MODULE_MINT_DQS_ASSIGNMENTS_INVALID"},
        {[] { return MINT_E::DQS_ASSIGNMENTS_INVALID_TARGET_NOT_AN_IO("lut"); }, 181036, ERR,
         "Atom \"lut\" is not part of an I/O", "EFTK_MODULE_MINT_DQS_ASSIGNMENTS_INVALID_TARGET_NOT_AN_IO"},
        {[] { return MINT_E::DQS_ASSIGNMENTS_INCONSISTENT_FOR_IO("dq"); }, 181037, ERR,
         "I/O pin \"dq\" is associated with more than one DQS I/O Group due to the following assignments:",
         "EFTK_MODULE_MINT_DQS_ASSIGNMENTS_INCONSISTENT_FOR_IO"},
        {[] { return MINT_E::DQS_ASSIGNMENT_INVALID_VALUE(); }, 181038, ERR, "DQ_GROUP assignment has an invalid value",
         "EFTK_MODULE_MINT_DQS_ASSIGNMENT_INVALID_VALUE"},
        {[] { return MINT_I::DQS_ASSIGNMENT_WITH_VALUE_INFO("DQ_GROUP", "dqs", "dq", 9); }, 181040, INF,
         "DQ_GROUP assignment from \"dqs\" to \"dq\" with value 9", "IFTK_MODULE_MINT_DQS_ASSIGNMENT_WITH_VALUE_INFO"},
        {[] { return MINT_E::DQS_PHYCLK_UNCATEGORIZED_DST("CLKOUT", "PHY_CLKBUF", "buf"); }, 181043, ERR,
         "Output port CLKOUT of PHY_CLKBUF atom \"buf\" has one or more illegal fan-outs.",
         "EFTK_MODULE_MINT_DQS_PHYCLK_UNCATEGORIZED_DST"},
        {[] { return MINT_E::DQS_PHYCLK_UNCATEGORIZED_DST_SUBMSG("LCELL", "lut"); }, 181044, ERR,
         "The LCELL Atom \"lut\" is an illegal destination", "EFTK_MODULE_MINT_DQS_PHYCLK_UNCATEGORIZED_DST_SUBMSG"},
        // Two blanks after "x4 mode." and one at the end.
        {[] { return MINT_E::X4_GROUPS_NOT_SUPPORTED_ERROR("dqs"); }, 181045, ERR,
         "DQS I/O \"dqs\" is configured in x4 mode.  Use of DQS I/Os in x4 mode has been disabled with the selected "
         "Torvik ES device. ",
         "EFTK_MODULE_MINT_X4_GROUPS_NOT_SUPPORTED_ERROR"},
        {[] { return MINT_I::DQ_GROUP_INFO_MSG("dqs", 11); }, 181046, INF, "The DQS Group fed by dqs contains 11 I/Os",
         "IFTK_MODULE_MINT_DQ_GROUP_INFO_MSG"},
        {[] { return MINT_I::DQ_GROUP_INFO_SUBMSG("dq", "dqs"); }, 181047, INF, "dq is in the DQS Group fed by dqs",
         "IFTK_MODULE_MINT_DQ_GROUP_INFO_SUBMSG"},
        {[] { return MINT_E::DQ_GROUP_CANT_MERGE_MESSAGE("dq", "dqs"); }, 181048, ERR,
         "Cannot add dq to DQS Group fed by dqs", "EFTK_MODULE_MINT_DQ_GROUP_CANT_MERGE_MESSAGE"},
        {[] { return MINT_E::DQ_GROUP_SIZE_EXCEEDED_2("dq", "x4"); }, 181049, ERR,
         "The DQS Group containing \"dq\", contains too many I/O pins for the specified mode (x4)",
         "EFTK_MODULE_MINT_DQ_GROUP_SIZE_EXCEEDED_2"},
        {[] { return MINT_E::LDC_MERGE_CONFLICT_NO_DLL(); }, 181050, ERR,
         "Could not merge leveling delay chains into the same location in an I/O bank -- leveling delay chains are "
         "driven by different DLLs.",
         "EFTK_MODULE_MINT_LDC_MERGE_CONFLICT_NO_DLL"},
        {[] { return MINT_E::TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR("dqs"); }, 181051, ERR,
         "The DQS Group fed by DQS I/O pin \"dqs\", might not function correctly on the selected Torvik ES Device",
         "EFTK_MODULE_MINT_TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR"},
        {[] { return MINT_E::TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR_SUB("dq", "PIN_A1"); }, 181052, ERR,
         "dq was placed into PIN_A1", "EFTK_MODULE_MINT_TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR_SUB"},
        {[] { return MINT_E::NO_BLOCK_OF_ATOM_TYPE("clkbuf", "dralen_phy_clkbuf", "DRL8A", "PHY_CLKBUF"); }, 181053,
         ERR,
         "Cannot place clkbuf of type dralen_phy_clkbuf: the part DRL8A has no PHY_CLKBUF block. Select a part with "
         "the memory-interface blocks the design uses",
         "EFTK_MODULE_MINT_NO_BLOCK_OF_ATOM_TYPE"},
        {[] { return MINT_E::HPHY_BIT_TO_TWO_PINS(4, 5918, "phy", "ddio_a", "ddio_b"); }, 181054, ERR,
         "Bit 4 of output 5918 of the hard PHY phy drives both ddio_a and ddio_b, which lead to different pins. A PHY "
         "bit reaches the I/O of one pin: give each pin a bit of its own",
         "EFTK_MODULE_MINT_HPHY_BIT_TO_TWO_PINS"},
        {[] { return MINT_E::PHY_CLK_NETWORK_WITHOUT_CHAINS("TRV44A"); }, 181055, ERR,
         "Cannot build the PHY clock network of the part TRV44A: the setting ftk_module_mint_always_build_phy_clk asks "
         "for it, but the design has no memory-interface atoms, so the leveling delay chains the network drives are "
         "not modelled. Turn the setting off, or turn ftk_module_mint_autodisable off to model the memory-interface "
         "blocks",
         "EFTK_MODULE_MINT_PHY_CLK_NETWORK_WITHOUT_CHAINS"},
        {[] { return MINT_E::HOP_BUDGET_TOO_SMALL("k", 2, "a bit", "its DDIO_OUT", 5); }, 181056, ERR,
         "Setting k has the value 2, too few routing hops for a bit to reach its DDIO_OUT. Raise it, or remove it to "
         "use its default of 5",
         "EFTK_MODULE_MINT_HOP_BUDGET_TOO_SMALL"},
        {[] { return MINT_E::HPHY_DQ_PIN_WITHOUT_GROUP(24, "phy", "dq"); }, 181057, ERR,
         "Bit 24 of the DQ output of the hard PHY phy drives pin dq, which belongs to no DQS group. The PHY's DQ bits "
         "reach the pins of its DQS groups: clock the pin's DDIO registers from its group's strobe or clock phase "
         "select, or assign the pin to a group with DQ_GROUP",
         "EFTK_MODULE_MINT_HPHY_DQ_PIN_WITHOUT_GROUP"},
        {[] { return MINT_E::DQS_LOGIC_WITHOUT_GROUP("cps"); }, 181058, ERR,
         "The DQS logic of cps serves no DQS group: it reaches no pin of a group, nor the DQS configuration of one. "
         "Connect it to the pins of its group, or remove it",
         "EFTK_MODULE_MINT_DQS_LOGIC_WITHOUT_GROUP"},
    };
    // Adding a builder to s_msg_ftk_module_mint without adding a row here fails this count. Equal
    // sizes alone do not catch a row that repeats another row's builder. The numbers skip some
    // values, such as 181008 and 181018, and the table has no rows for them either.
    EXPECT_EQ(std::size(cases), std::size(s_msg_ftk_module_mint));
    // EXPECT_EQ above is non-fatal, so the per-case checks still run and report even when the
    // count is wrong.
    ftk_test_check_msg_cases(cases);
    // Building and inspecting messages must not post them. Any record here means a builder or the
    // checker posted something while the capture was active.
    EXPECT_TRUE(capture.records().empty());
}

// Suppresses two information numbers (181046, 181047), one warning (181009) and one error
// (181013). The error shows that suppression only affects information and warnings.
TEST(FtkModuleMintMsgs, SuppressionGivesNullInformationAndWarningsOnly) {
    FTK_TEST_CAPTURE capture;
    // The numbers go into the process-wide default index. The error number 181013 is in the list,
    // which is what lets the error check further down show that suppression leaves errors alone.
    for (unsigned number : {181046u, 181009u, 181047u, 181013u}) MSG_INDEX::get_default_index().suppress(number);

    // A null message takes sub-messages like any other and posts nothing of them.
    MSG_I* info = MINT_I::DQ_GROUP_INFO_MSG("dqs", 2);
    // ASSERT stops the test here if the message is not null, because the steps that follow rely on
    // it being a null message.
    ASSERT_TRUE(info->is_null());
    EXPECT_TRUE(info->text().empty());
    // The sub-message is an error, 181048, which is not suppressed. Posting the null parent below
    // must still produce no record, so a null message drops its sub-messages too.
    info->add_sub_message(MINT_E::DQ_GROUP_CANT_MERGE_MESSAGE("dq", "dqs"));
    info->post();
    // The warning repeats the same pattern as the information message above: 181009 is suppressed,
    // and its sub-message 181047 is suppressed as well.
    MSG_W* warning = MINT_W::DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS("dqs");
    ASSERT_TRUE(warning->is_null());
    warning->add_sub_message(MINT_I::DQ_GROUP_INFO_SUBMSG("dq", "dqs"));
    warning->post();
    // Neither post produced anything, even though one sub-message was a live error.
    EXPECT_TRUE(capture.records().empty());

    // Errors never ask the index.
    MSG_E* error = MINT_E::DLL_NUM_EXCEEDED(3, 2);
    EXPECT_FALSE(error->is_null());
    error->post();
    // ASSERT_EQ makes sure index 0 below exists before it is read.
    ASSERT_EQ(capture.records().size(), 1u);
    EXPECT_EQ(capture.records()[0].number, 181013u);
    // The posted text is the full formatted message with 3 and 2 filled in. Nothing is stripped by
    // the suppression setting.
    EXPECT_EQ(capture.records()[0].text, "Design requires 3 delay locked loop (DLLs) -- device can contain maximum of 2 DLLs");

    // Suppression is per number, asked on every call.
    std::unique_ptr<MSG_I> other(MINT_I::DQS_CPS_TYPE_INFO("CPS", "cps0", "T1"));
    EXPECT_FALSE(other->is_null());
    // Only 181046 is released, and the same builder that returned null above now returns a live
    // message. The index is therefore consulted on each call; its answer is not kept from the
    // earlier call.
    MSG_INDEX::get_default_index().unsuppress(181046);
    std::unique_ptr<MSG_I> again(MINT_I::DQ_GROUP_INFO_MSG("dqs", 2));
    EXPECT_FALSE(again->is_null());
}

// Two identical calls give distinct objects with independent sub-message lists and the same text.
// Argument strings that look like format placeholders come out unchanged.
TEST(FtkModuleMintMsgs, EachCallBuildsItsOwnMessageAndArgumentsStayLiteral) {
    std::unique_ptr<MSG_E> first(MINT_E::DQ_GROUP_CANT_MERGE_MESSAGE("a", "b"));
    std::unique_ptr<MSG_E> second(MINT_E::DQ_GROUP_CANT_MERGE_MESSAGE("a", "b"));
    // Distinct addresses show that the builder does not return a shared instance. If it did, the
    // sub-message added to first would also show up on second.
    EXPECT_NE(first.get(), second.get());
    first->add_sub_message(MINT_E::DQS_ASSIGNMENT_INVALID_VALUE());
    EXPECT_EQ(first->sub_messages().size(), 1u);
    EXPECT_TRUE(second->sub_messages().empty());
    // Equal texts confirm that adding a sub-message does not change the parent's own text.
    EXPECT_EQ(first->text(), second->text());

    // A design name that looks like a placeholder is shown as it is.
    std::unique_ptr<MSG_E> literal(MINT_E::DQ_GROUP_CANT_MERGE_MESSAGE("%1!s!", "%2!d!"));
    // The expected text keeps "%1!s!" and "%2!d!" verbatim. Substituted values are not scanned
    // again, so a design name containing placeholder syntax cannot pull in other arguments.
    EXPECT_EQ(literal->text(), "Cannot add %1!s! to DQS Group fed by %2!d!");
    // The role argument comes first but is printed after the pad. Passing "%2!s!" as the role and
    // "%3!s!" as the standard would make the output change if inserted values were expanded a
    // second time.
    std::unique_ptr<MSG_I> swapped(MINT_I::IO_CELL_HAS_IO_STANDARD("%2!s!", "pad", "%3!s!"));
    // In the expected text each slot shows its argument exactly as passed, with "pad" in the
    // quoted position.
    EXPECT_EQ(swapped->text(), "I/O pin \"pad\" of type %2!s! has I/O standard assignment of %3!s!");
}

// DEBUG_MSG builds printf-style debug messages in area "FTK". Without a level argument the level
// is 2, and an explicit MSG_D_LEVEL_3 gives 3. Constructing them must neither record debug text
// nor post records.
TEST(FtkModuleMintMsgs, DebugBuildersAreNotPosted) {
    FTK_TEST_CAPTURE capture;
    // "%d groups in %s" with 2 and "bank 3" formats to "2 groups in bank 3".
    std::unique_ptr<MSG_D> plain(MSG_FTK_MODULE_MINT::DEBUG_MSG("%d groups in %s", 2, "bank 3"));
    EXPECT_EQ(plain->text(), "2 groups in bank 3");
    EXPECT_EQ(plain->area(), "FTK");
    EXPECT_EQ(plain->level(), 2);
    // The overload takes the level before the format string; everything else matches the plain
    // form.
    std::unique_ptr<MSG_D> leveled(MSG_FTK_MODULE_MINT::DEBUG_MSG(MSG_D_LEVEL_3, "%s", "x"));
    EXPECT_EQ(leveled->level(), 3);
    EXPECT_EQ(leveled->area(), "FTK");
    // No debug text reaches the "FTK" area, so building a debug message does not emit it.
    EXPECT_TRUE(capture.debug_texts("FTK").empty());
    EXPECT_TRUE(capture.records().empty());
}
