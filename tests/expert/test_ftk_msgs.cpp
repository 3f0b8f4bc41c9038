#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_io_std_and_supply_tables.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Each text argument is a distinct marker, so the expected text of every factory case shows which
// argument lands in which slot.
const char* const T1 = "<t1>";
// Second text argument; it differs from the first so that a swap of arguments one and two changes
// the expected text.
const char* const T2 = "<t2>";
// Third text argument, used by factories that take three or more strings.
const char* const T3 = "<t3>";
// Fourth text argument, used only by the four-string DSP duplicate-constraint factory.
const char* const T4 = "<t4>";
// Beyond 2^32, so a count cut to 32 bits shows.
const uint64_t BIG = 4294967303ull;

// One row per factory: the message number it must carry, its kind, a captureless lambda (which
// converts to the plain function pointer) that calls the factory with fixed arguments, the exact
// expected text, and the expected identifier.
struct FACTORY_CASE {
    // Message number; the rows are not in numeric order (184048 sits after 184022), so the
    // full-range check collects them into a set.
    unsigned number;
    // Expected kind; it is also compared with the kind the default MSG_INDEX holds for the number.
    MSG_POST_TYPE kind;
    // Builds a fresh message on each call, so every row gives the loop a new object to check and
    // then post.
    MSG_POST* (*build)();
    // Expected text after argument insertion; integer arguments such as 11, 22 or BIG appear in
    // decimal at their slot.
    const char* text;
    // Expected identifier string, compared with identifier() on the built message.
    const char* identifier;
};

// Arguments differ by position, so a swapped or dropped argument shows in the text.
const FACTORY_CASE s_factory_cases[] = {
    {184000, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::IO_SMART_RECOMPILE_ASSIGNMENTS(); },
     "io_smart_recompile option processes the following assignments only: ", "IFTK_IO_SMART_RECOMPILE_ASSIGNMENTS"},
    {184001, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT(T1); },
     "Assignment <t1>", "IFTK_IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT"},
    {184002, MSG_POST_TYPE_WARNING, []() -> MSG_POST* { return MSG_FTK::W::FTK_MISSING_TIMING_INFO(); },
     "PLL compensation delay chain reconfiguration operation is skipped - no timing information is available",
     "WFTK_FTK_MISSING_TIMING_INFO"},
    {184003, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_DECLARE_ILLEGAL_CHAIN(T1); },
     "Can't place carry chain that starts with node \"<t1>\"", "EFTK_FTK_DECLARE_ILLEGAL_CHAIN"},
    {184004, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_ONE(T1); },
     "Can't place combinational node \"<t1>\" -- node appears in a carry chain", "EFTK_FTK_ILLEGAL_CHAIN_ALE_ONE"},
    {184005, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_TWO(T1, T2); },
     "Can't place combinational node \"<t1>\" and combinational node \"<t2>\" in the same ALM -- nodes appear "
     "consecutively in a carry chain",
     "EFTK_FTK_ILLEGAL_CHAIN_ALE_TWO"},
    {184006, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_DECLARE_ILLEGALITY_REASON(T1); },
     "Can't place combinational or register nodes in Adaptive Logic Module (ALM): <t1>",
     "EFTK_FTK_DECLARE_ILLEGALITY_REASON"},
    {184007, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_DECLARE_FF_LOCATION_ASSIGNMENT(T1, T2); },
     "Register node \"<t1>\" assigned to location <t2>", "IFTK_FTK_DECLARE_FF_LOCATION_ASSIGNMENT"},
    {184008, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_DECLARE_COMB_LOCATION_ASSIGNMENT(T1, T2); },
     "Combinational node \"<t1>\" assigned to location <t2>", "IFTK_FTK_DECLARE_COMB_LOCATION_ASSIGNMENT"},
    {184009, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_DECLARE_MLAB_LOCATION_ASSIGNMENT(T1, T2); },
     "MLAB node \"<t1>\" assigned to location <t2>", "IFTK_FTK_DECLARE_MLAB_LOCATION_ASSIGNMENT"},
    {184010, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_ILLEGAL_ALE(T1); },
     "Can't place one or more nodes assigned to the Adaptive Logic Module (ALM) containing location <t1>",
     "EFTK_FTK_ILLEGAL_ALE"},
    {184011, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_ATOMS_SAME_LOC_CANT_PLACE(T1); },
     "Can't place nodes assigned to location <t1> -- multiple nodes assigned to same location",
     "EFTK_FTK_ATOMS_SAME_LOC_CANT_PLACE"},
    {184012, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_GENERIC_INFO(T1); }, "<t1>",
     "IFTK_FTK_GENERIC_INFO"},
    {184013, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_YIC_CONFLICT_PARTITIONS(T1, T2, T3); },
     "Nodes in Partitions <t1> and <t2> have conflicting previous placement constraints to <t3>",
     "EFTK_FTK_YIC_CONFLICT_PARTITIONS"},
    {184014, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_YIC_CONFLICT(BIG); },
     "Found 4294967303 location resource conflicts due to Partitions preserving their previous placements",
     "EFTK_FTK_YIC_CONFLICT"},
    {184015, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_LOC_CONFLICT(BIG); },
     "Found 4294967303 location resource conflicts due to user location assignments", "EFTK_FTK_LOC_CONFLICT"},
    {184016, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_IO_NONE(T1); },
     "There were not enough <t1> pin locations available", "EFTK_FTK_IO_NONE"},
    {184017, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_IO_NO_NEGATIVE(); },
     "Pad is not the negative pad of a differential pin pair", "EFTK_FTK_IO_NO_NEGATIVE"},
    {184018, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_UNSUPPORTED_IO_CONFIGURATION(); },
     "The Norvane Fitter detected an I/O configuration that is not currently supported.",
     "EFTK_FTK_UNSUPPORTED_IO_CONFIGURATION"},
    {184019, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_UNSUPPORTED_IO_CONFIGURATION_SUBMSG(T1, T2); },
     "The <t1> node  \"<t2>\" has an illegal configuration.", "EFTK_FTK_UNSUPPORTED_IO_CONFIGURATION_SUBMSG"},
    {184020, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_FITTER_PERIPHERY_PLACEMENT_START_INFO(); },
     "Starting Fitter periphery placement operations", "IFTK_FTK_FITTER_PERIPHERY_PLACEMENT_START_INFO"},
    {184021, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_FITTER_PERIPHERY_PLACEMENT_END_INFO(T1); },
     "Fitter periphery placement operations ending: elapsed time is <t1>",
     "IFTK_FTK_FITTER_PERIPHERY_PLACEMENT_END_INFO"},
    {184022, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_DYNAMIC_OCT_CONFIGURATION_NOT_SUPPORTED_ERROR(T1); },
     "torvik_obuf primitive \"<t1>\" has its DYNAMICTERMINATIONCONTROL connected. Dynamic on-chip termination control "
     "is only supported for I/Os that are part of memory interface DQ_GROUPs in the current version of the Norvane "
     "software. ",
     "EFTK_FTK_DYNAMIC_OCT_CONFIGURATION_NOT_SUPPORTED_ERROR"},
    {184048, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_UNSUPPORTED_MULTIRANK_MINT_CONFIGURATION(T1, T2); },
     "Fitter detected an unsupported memory interface hardware configuration -- IO_CONFIG primitive \"<t1>\" has "
     "MULTIRANKSELECTWRITE port connected, but related I/O \"<t2>\" is not part of a DQ_GROUP",
     "EFTK_FTK_UNSUPPORTED_MULTIRANK_MINT_CONFIGURATION"},
    {184023, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION(); },
     "Fitter detected an unsupported memory interface hardware configuration",
     "EFTK_FTK_UNSUPPORTED_MINT_CONFIGURATION"},
    {184024, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION_SUBMSG(T1, T2); },
     "<t1> node \"<t2>\" has an illegal configuration", "EFTK_FTK_UNSUPPORTED_MINT_CONFIGURATION_SUBMSG"},
    {184025, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_COMPLEMENT_PIN_CREATED_GROUP(11); },
     "11 differential I/O pins do not have complementary pins. As a result, the Fitter automatically creates the "
     "complementary pins.",
     "IFTK_FTK_COMPLEMENT_PIN_CREATED_GROUP"},
    {184026, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_COMPLEMENT_PIN_CREATED(T1, T2); },
     "differential I/O pin \"<t1>\" does not have a complementary pin. As a result, the Fitter automatically creates "
     "the complementary pin \"<t2>\".",
     "IFTK_FTK_COMPLEMENT_PIN_CREATED"},
    {184027, MSG_POST_TYPE_WARNING, []() -> MSG_POST* { return MSG_FTK::W::FTK_CHANGED_TO_IO_STD(T1, T2); },
     "Pin <t1> must use differential I/O standard -- the Fitter will automatically assign <t2> differential I/O "
     "standard to pin",
     "WFTK_FTK_CHANGED_TO_IO_STD"},
    {184028, MSG_POST_TYPE_WARNING, []() -> MSG_POST* { return MSG_FTK::W::FTK_CHANGED_TO_IO_STD_GROUP(11, T2, T3); },
     "11 pin(s) must use <t2> I/O standard -- the Fitter will automatically assign <t3> differential I/O standard to "
     "pin(s)",
     "WFTK_FTK_CHANGED_TO_IO_STD_GROUP"},
    {184029, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_CANNOT_CHANGE_TO_IO_STD(T1, T2, T3); },
     "Can't place node \"<t1>\" -- node uses <t2> I/O standard. It must use a compatible I/O standard, such as <t3> "
     "I/O standard",
     "EFTK_FTK_CANNOT_CHANGE_TO_IO_STD"},
    {184030, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_CANNOT_MERGE_ATOMS(T1); },
     "Node is not compatible with other nodes placed at the same location either because there are too few available "
     "<t1> locations, or the nodes have different inputs, parameters, or both.",
     "EFTK_FTK_CANNOT_MERGE_ATOMS"},
    {184031, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_WRONG_PARTITION(T1); },
     "Atom can only be merged with other logic from partition <t1>", "EFTK_FTK_WRONG_PARTITION"},
    {184032, MSG_POST_TYPE_WARNING,
     []() -> MSG_POST* { return MSG_FTK::W::FTK_CHANGED_GLOBAL_SIGNAL_ASGN(T1, T2, T3); },
     "Changed Global Signal option from <t1> to <t2> for signal <t3>", "WFTK_FTK_CHANGED_GLOBAL_SIGNAL_ASGN"},
    {184033, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_MAC_RELATIVE_ILLEGAL(T1, T2, T3); },
     "Node \"<t1>\" of type <t2> is part of a DSP chain and has the following incorrect or inconsistent location "
     "constraint: <t3>",
     "EFTK_FTK_MAC_RELATIVE_ILLEGAL"},
    {184034, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_MAC_DUPLICATE_CONSTRAINTS(T1, T2, T3, T4); },
     "Node \"<t1>\" and \"<t2>\" of type <t3> are assigned to the same location <t4>.",
     "EFTK_FTK_MAC_DUPLICATE_CONSTRAINTS"},
    {184035, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_MAC_TOO_MANY_MAC_BLOCKS(11, 22); },
     "Design uses 11 DSP blocks, but only 22 DSP blocks are available in the device",
     "EFTK_FTK_MAC_TOO_MANY_MAC_BLOCKS"},
    {184036, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_MAC_COULD_NOT_PLACE_MACS(11); },
     "Cannot place the following 11 DSP cells -- a legal placement which satisfies all the DSP requirements could not "
     "be found",
     "EFTK_FTK_MAC_COULD_NOT_PLACE_MACS"},
    {184037, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_ATOM_NAME(T1); }, "Node \"<t1>\"",
     "IFTK_FTK_ATOM_NAME"},
    {184038, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_ILLEGAL_DSP_ATOM(T1); },
     "Illegal DSP atom <t1> with unconnected inputs", "EFTK_FTK_ILLEGAL_DSP_ATOM"},
    {184039, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FAILED_TO_ROTATE_CELL_DUE_TO_LOCATION_CONSTRAINT(T1, T2, T3); },
     "Could not place cell <t1> at <t2> due to a location constraint to <t3>",
     "EFTK_FAILED_TO_ROTATE_CELL_DUE_TO_LOCATION_CONSTRAINT"},
    {184040, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::CANNOT_SATISFY_LINK_SUBMESSAGE1(T1, T2); },
     "<t1> was placed into <t2>", "EFTK_CANNOT_SATISFY_LINK_SUBMESSAGE1"},
    {184041, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::CANNOT_SATISFY_LINK_SUBMESSAGE2(T1); },
     "<t1> could not be placed into any device location to satisfy its connectivity requirements",
     "EFTK_CANNOT_SATISFY_LINK_SUBMESSAGE2"},
    {184042, MSG_POST_TYPE_INFO,
     []() -> MSG_POST* { return MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_GROUPS_COUNT(11); },
     "Found 11 Transceiver Reconfiguration Controllers", "IFTK_FTK_HSSI_RECONFIG_CONTROLLER_GROUPS_COUNT"},
    {184043, MSG_POST_TYPE_WARNING,
     []() -> MSG_POST* { return MSG_FTK::W::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG(11); },
     "Fitter was unable to find Transceiver Reconfiguration Controllers associated with the following 11 XCVR PHY IP "
     "component blocks",
     "WFTK_FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG"},
    {184044, MSG_POST_TYPE_INFO,
     []() -> MSG_POST* { return MSG_FTK::I::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_SUB_MSG(T1); },
     "Sennet Memory Map block <t1>", "IFTK_FTK_HSSI_RECONFIG_MISSING_CONTROLLER_SUB_MSG"},
    {184045, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_TOP_MSG(11); },
     "Fitter found two XCVR PHY IP component blocks associated with the Transceiver Reconfiguration Controller "
     "interface id: 11",
     "EFTK_FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_TOP_MSG"},
    {184046, MSG_POST_TYPE_INFO,
     []() -> MSG_POST* {
         // The integer 33 is the third argument and lands at the end of the text, after the two
         // strings.
         return MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_SUB_MSG(T1, T2, 33);
     },
     "Sennet Memory Map block <t1> (associated with channel block <t2>) has Transceiver Reconfiguration Controller "
     "interface id: 33",
     "IFTK_FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_SUB_MSG"},
    {184047, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_NUM_SLICES(T1); },
     "Fitter was unable to process memory blocks within the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) "
     "connected to XCVR PHY IP containing component Sennet Memory Map block <t1>. This may happen when the transceiver "
     "reconfiguration controller (BXL_XCVR_RECONFIG) is in a post-fit Norvane incremental compilation partition and "
     "transceiver channels have not been assigned to specific locations.",
     "EFTK_FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_NUM_SLICES"},
    {184053, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_NEEDS_UPDATE(T1); },
     "The Fitter has detected that the transceiver reconfiguration controller (BXL_XCVR_RECONFIG) associated with "
     "block <t1> is out-of-date. Please re-generate the IP instances for the specified transceiver reconfiguration "
     "controller (BXL_XCVR_RECONFIG) and the transceiver PHY IPs it connects to.",
     "EFTK_FTK_HSSI_RECONFIG_CONTROLLER_NEEDS_UPDATE"},
    {184054, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE(T1, T2, T3); },
     "Can't use the memory content map file \"<t1>\" of the transceiver reconfiguration controller "
     "(BXL_XCVR_RECONFIG) associated with block <t2> -- <t3>",
     "EFTK_FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE"},
    {184055, MSG_POST_TYPE_ERROR, []() -> MSG_POST* { return MSG_FTK::E::FTK_SETTING_OUT_OF_RANGE(T1, -1, 1, 64); },
     "Setting <t1> has the value -1, outside the range 1 to 64 that it accepts", "EFTK_FTK_SETTING_OUT_OF_RANGE"},
    {184056, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_FIT_STOPPED_BY_SETTING(T1, T2); },
     "The fit stopped after <t2> because setting <t1> is on", "EFTK_FTK_FIT_STOPPED_BY_SETTING"},
    {184057, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT(T1, 0, 4, 6, T2); },
     "The periphery placement failed while setting <t1> is 0, which keeps 4 of the 6 <t2> free of the design's clocks",
     "EFTK_FTK_CLOCK_LIMIT_SETTING_IN_FAILED_PLACEMENT"},
    {184058, MSG_POST_TYPE_ERROR,
     []() -> MSG_POST* { return MSG_FTK::E::FTK_WALK_BUDGET_IN_FAILED_PLACEMENT(T1, 1, 5); },
     "The periphery placement failed while setting <t1> is 1, below its default of 5: it bounds a walk of the "
     "device's routing, and a shorter walk leaves the placement fewer locations and routes",
     "EFTK_FTK_WALK_BUDGET_SETTING_IN_FAILED_PLACEMENT"},
    {184049, MSG_POST_TYPE_INFO,
     []() -> MSG_POST* { return MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_BAD_WORD_SIZE(11, 22); },
     "The specified transceiver reconfiguration controller (BXL_XCVR_RECONFIG) internal translation memory content map "
     "has a word size of 11, but the word size should be 22",
     "IFTK_FTK_HSSI_RECONFIG_CONTROLLER_BAD_WORD_SIZE"},
    {184052, MSG_POST_TYPE_INFO,
     []() -> MSG_POST* { return MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_WORD_NUM(11, 22); },
     "The specified transceiver reconfiguration controller (BXL_XCVR_RECONFIG) internal translation memory content map "
     "has 11 words, but the number of words should be at least 22",
     "IFTK_FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_WORD_NUM"},
    {184050, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_IPORT_IS_NOT_CONNECTED(T1, T2); },
     "Input port <t1> of the atom \"<t2>\" is not connected", "IFTK_FTK_IPORT_IS_NOT_CONNECTED"},
    {184051, MSG_POST_TYPE_INFO, []() -> MSG_POST* { return MSG_FTK::I::FTK_IPORT_IS_DRIVEN_BY(T1, T2, T3); },
     "Input port <t1> of the atom \"<t2>\" is driven by the atom \"<t3>\"", "IFTK_FTK_IPORT_IS_DRIVEN_BY"},
};

// Builds, checks and posts every factory row once, then checks that the rows cover 184000 to
// 184058 and that every post reached the log.
TEST(FtkMsgs, EveryFactoryBuildsItsNumberKindTextAndIdentifier) {
    // The capture has to exist before the posts so that records() can return all of them
    // afterwards.
    FTK_TEST_CAPTURE capture;
    // A set, so a duplicated number in the table shrinks the count checked after the loop.
    std::set<unsigned> numbers;
    for (const FACTORY_CASE& c : s_factory_cases) {
        // Labels any failure inside the loop with the row's message number.
        SCOPED_TRACE(c.number);
        numbers.insert(c.number);
        MSG_POST* msg = c.build();
        // ASSERT inside the loop ends the whole test on the first null pointer, since the checks
        // below would dereference it.
        ASSERT_NE(msg, nullptr);
        // No number is suppressed here, so every factory must return a real message and not the
        // null object.
        EXPECT_FALSE(msg->is_null());
        EXPECT_EQ(msg->get_number(), c.number);
        EXPECT_EQ(msg->get_type(), c.kind);
        EXPECT_EQ(msg->text(), c.text);
        EXPECT_EQ(msg->identifier(), c.identifier);
        // Only two rows carry a critical flag: 184043 is 1 and 184002 is 0; every other row must
        // report -1.
        int critical = c.number == 184043 ? 1 : c.number == 184002 ? 0 : -1;
        EXPECT_EQ(msg->get_critical(), critical);
        // kind_of returns an int, so the expected enum is cast to int for the comparison.
        EXPECT_EQ(MSG_INDEX::get_default_index().kind_of(c.number), int(c.kind));
        // Posting hands the message to the log and gives its storage back, so msg must not be used
        // after this line.
        msg->post();
    }
    // The cases cover the whole range once.
    EXPECT_EQ(numbers.size(), 59u);
    // The smallest number in the set must be the first of the range.
    EXPECT_EQ(*numbers.begin(), 184000u);
    // The largest number in the set must be the last; with 59 distinct numbers between these ends,
    // no number in the range is skipped.
    EXPECT_EQ(*numbers.rbegin(), 184058u);

    // One record per post in the loop, so there must be exactly as many records as rows.
    std::vector<MSG_RECORD> records = capture.records();
    ASSERT_EQ(records.size(), 59u);
    // The three kind counts add up to 59, one per row: 36 errors, 18 informational messages and 5
    // warnings.
    EXPECT_EQ(MSG_LOG::get().count(MSG_POST_TYPE_ERROR), 36u);
    EXPECT_EQ(MSG_LOG::get().count(MSG_POST_TYPE_INFO), 18u);
    EXPECT_EQ(MSG_LOG::get().count(MSG_POST_TYPE_WARNING), 5u);
}

// Design names can hold printf or positional format sequences; a factory must copy them into the
// text as they are and not expand them.
TEST(FtkMsgs, ArgumentTextIsInsertedVerbatim) {
    FTK_TEST_CAPTURE capture;
    // Mixes %s, %d, %n and a positional %1!s! with bar separators; expanding any of them would
    // change or break the text.
    const char* design_text = "top|%s%d%n%1!s!|q";
    // FTK_GENERIC_INFO's whole text is its argument, so its text must equal the argument exactly.
    MSG_I* info = MSG_FTK::I::FTK_GENERIC_INFO(design_text);
    // Checked before posting, since posting gives the object back.
    EXPECT_EQ(info->text(), design_text);
    info->post();
    // The same argument in the first slot of a two-slot error, with a plain second argument after
    // it.
    MSG_E* error = MSG_FTK::E::FTK_ILLEGAL_CHAIN_ALE_TWO(design_text, "b");
    EXPECT_EQ(error->text(), std::string("Can't place combinational node \"") + design_text +
                                 "\" and combinational node \"b\" in the same ALM -- nodes appear consecutively in a "
                                 "carry chain");
    // Second post; the capture now holds the informational message and then this error.
    error->post();
    ASSERT_EQ(capture.texts().size(), 2u);
    // The first captured text is the informational message, still unchanged after passing through
    // post.
    EXPECT_EQ(capture.texts()[0], design_text);
}

// Counts of conflicts are 64-bit, so a value above 2^32 has to be printed in full and not cut down
// to 32 bits.
TEST(FtkMsgs, ConflictCountsKeepAll64Bits) {
    FTK_TEST_CAPTURE capture;
    // UINT64_MAX is the largest count; its decimal form has 20 digits.
    MSG_E* yic = MSG_FTK::E::FTK_YIC_CONFLICT(UINT64_MAX);
    EXPECT_EQ(yic->text(),
              "Found 18446744073709551615 location resource conflicts due to Partitions preserving their previous "
              "placements");
    // An unposted message stays the caller's object, so it is deleted here instead of posted.
    delete yic;
    // 2^32 is the smallest value that a 32-bit cut would turn into 0.
    MSG_E* loc = MSG_FTK::E::FTK_LOC_CONFLICT(uint64_t(1) << 32);
    // 1 << 32 printed in decimal is 4294967296.
    EXPECT_EQ(loc->text(), "Found 4294967296 location resource conflicts due to user location assignments");
    delete loc;
}

// Suppressing a number makes its informational and warning factories return a non-null null object
// that carries no number and no text and posts nothing.
TEST(FtkMsgs, SuppressedInformationAndWarningsAreNullAndPostNothing) {
    FTK_TEST_CAPTURE capture;
    // The default index is shared by every factory, so suppressing a number here affects all later
    // builds of that number.
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    // 184012 is FTK_GENERIC_INFO.
    index.suppress(184012);
    // 184043 is the warning that otherwise carries critical 1.
    index.suppress(184043);

    MSG_I* info = MSG_FTK::I::FTK_GENERIC_INFO("hidden");
    // The factory still returns an object, so callers can call methods on it without a null check.
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->is_null());
    // The null object carries number 0, not the suppressed number.
    EXPECT_EQ(info->get_number(), 0u);
    EXPECT_EQ(info->text(), "");
    // Posting a null object adds nothing to the log and still gives the object back.
    info->post();

    // Built while 184043 is suppressed, so the object is null.
    MSG_W* warning = MSG_FTK::W::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG(3);
    ASSERT_NE(warning, nullptr);
    EXPECT_TRUE(warning->is_null());
    // A null warning reports -1 even though 184043 otherwise reports critical 1.
    EXPECT_EQ(warning->get_critical(), -1);
    // A null sub-message is dropped with its parent's post.
    MSG_E* parent = MSG_FTK::E::FTK_UNSUPPORTED_MINT_CONFIGURATION();
    // Attaches a null informational message; the parent takes it and posts it along with itself.
    parent->add_sub_message(MSG_FTK::I::FTK_GENERIC_INFO("hidden too"));
    // The null warning built above is passed on to the parent, so it is not posted or deleted
    // here.
    parent->add_sub_message(warning);
    // Only the parent should reach the log; both null sub-messages vanish.
    parent->post();

    std::vector<MSG_RECORD> records = capture.records();
    ASSERT_EQ(records.size(), 1u);
    // The single record is the parent's number, 184023.
    EXPECT_EQ(records[0].number, 184023u);
    // No trace of the two null sub-messages is left on the record.
    EXPECT_TRUE(records[0].sub_messages.empty());

    // Other numbers of the same kinds are untouched.
    MSG_I* other = MSG_FTK::I::FTK_ATOM_NAME("n");
    EXPECT_FALSE(other->is_null());
    // Deleted, since it is never posted.
    delete other;
    // Lifting the suppression of 184012 makes the same factory build real messages again.
    index.unsuppress(184012);
    MSG_I* again = MSG_FTK::I::FTK_GENERIC_INFO("shown");
    EXPECT_FALSE(again->is_null());
    again->post();
    // The last captured text is the argument, showing the message was posted once it was no longer
    // suppressed.
    EXPECT_EQ(capture.texts().back(), "shown");
}

// Even with every number in the FTK range suppressed, error factories still build real messages
// that post.
TEST(FtkMsgs, ErrorsIgnoreSuppression) {
    FTK_TEST_CAPTURE capture;
    // Suppresses all 59 numbers from 184000 to 184058, including the two error numbers posted
    // below.
    for (unsigned number = 184000; number <= 184058; ++number) MSG_INDEX::get_default_index().suppress(number);
    // 184003 is an error, so it posts despite its suppression.
    MSG_FTK::E::FTK_DECLARE_ILLEGAL_CHAIN("c")->post();
    // A second error without arguments, 184017, posts the same way.
    MSG_FTK::E::FTK_IO_NO_NEGATIVE()->post();
    EXPECT_EQ(capture.texts(), (std::vector<std::string>{"Can't place carry chain that starts with node \"c\"",
                                                         "Pad is not the negative pad of a differential pin pair"}));
}

// The critical flag set on a warning stays on the posted record and decides the label the log's
// formatter puts in front of it.
TEST(FtkMsgs, CriticalFlagsReachThePostedWarning) {
    FTK_TEST_CAPTURE capture;
    // 184043 carries critical 1.
    MSG_FTK::W::FTK_HSSI_RECONFIG_MISSING_CONTROLLER_TOP_MSG(2)->post();
    // 184002 carries critical 0.
    MSG_FTK::W::FTK_MISSING_TIMING_INFO()->post();
    // 184027 carries no critical flag, so -1.
    MSG_FTK::W::FTK_CHANGED_TO_IO_STD("p", "LVDS")->post();
    std::vector<MSG_RECORD> records = capture.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].critical, 1);
    // rfind at position 0 checks that the formatted line starts with this prefix: critical 1 gives
    // "Critical Warning".
    EXPECT_EQ(MSG_LOG::format(records[0]).rfind("Critical Warning (184043): ", 0), 0u);
    EXPECT_EQ(records[1].critical, 0);
    // Critical 0 gives a plain "Warning" prefix.
    EXPECT_EQ(MSG_LOG::format(records[1]).rfind("Warning (184002): ", 0), 0u);
    // Only the stored flag is checked for -1, not its formatted prefix.
    EXPECT_EQ(records[2].critical, -1);
}

// Message objects are allocated from the FTK segment of the default memory manager under site file
// "ftk_msgs", and posting gives them back, whether the message is real or null.
TEST(FtkMsgs, MessagesComeFromTheLibrarySegmentAndGoBackOnPost) {
    FTK_TEST_CAPTURE capture;
    // Adds up live_objects over every usage entry in segment "FTK" with site file "ftk_msgs" and
    // the given object name; a name with no entry gives 0.
    auto live = [](const char* name) {
        uint64_t n = 0;
        for (const MEM_SITE_USAGE& u : MEM_MANAGER::get_default_segment().usage())
            if (u.segment == "FTK" && u.name == name && u.file == "ftk_msgs") n += u.live_objects;
        return n;
    };
    // One live MSG_E object once this returns.
    MSG_E* error = MSG_FTK::E::FTK_IO_NONE("LVDS");
    // One live MSG_W object.
    MSG_W* warning = MSG_FTK::W::FTK_MISSING_TIMING_INFO();
    // Suppressed so that the next factory returns the null object, which is counted under its own
    // name MSG_I_NULL.
    MSG_INDEX::get_default_index().suppress(184012);
    // The null object is allocated too; suppression does not mean no allocation.
    MSG_I* null_info = MSG_FTK::I::FTK_GENERIC_INFO("x");
    EXPECT_EQ(live("MSG_E"), 1u);
    EXPECT_EQ(live("MSG_W"), 1u);
    EXPECT_EQ(live("MSG_I_NULL"), 1u);
    // Each post below gives its object back, which takes that count down to 0.
    error->post();
    warning->post();
    null_info->post();
    // Every count is back to zero after the three posts, so posting does not leak.
    EXPECT_EQ(live("MSG_E"), 0u);
    EXPECT_EQ(live("MSG_W"), 0u);
    EXPECT_EQ(live("MSG_I_NULL"), 0u);
}

// A later message class needs only its table and one-line factories.
constexpr FTK_MSG_DESCRIPTOR s_module_table[] = {
    {990000, MSG_POST_TYPE_ERROR, "Bank %1!s! has %2!d! pins/EFTK_MODULE_TEST_BANK", FTK_MSG_CRITICAL_DEFAULT},
    {990001, MSG_POST_TYPE_WARNING, "Pin %2!s! moved from %1!s!/WFTK_MODULE_TEST_MOVED", FTK_MSG_CRITICAL_ON},
    {990002, MSG_POST_TYPE_INFO, "Done/IFTK_MODULE_TEST_DONE", FTK_MSG_CRITICAL_DEFAULT},
};

// ftk_msg_descriptor picks a row by number out of a caller's table, and ftk_msg_build_e, _w and _i
// turn that row and the arguments into a message, just as the FTK factories do.
TEST(FtkMsgs, BuildersServeAnotherMessageClassTable) {
    FTK_TEST_CAPTURE capture;
    // Row 990000 has format "Bank %1!s! has %2!d! pins": "3A" fills the first slot and 40 the
    // second, which gives "Bank 3A has 40 pins".
    MSG_E* error = ftk_msg_build_e(ftk_msg_descriptor(s_module_table, 990000), "3A", 40);
    EXPECT_EQ(error->text(), "Bank 3A has 40 pins");
    // The identifier is the part of the row's string after the slash.
    EXPECT_EQ(error->identifier(), "EFTK_MODULE_TEST_BANK");
    EXPECT_EQ(error->get_number(), 990000u);
    error->post();
    // Row 990001 names its slots in reverse order, "Pin %2!s! moved from %1!s!", so arguments
    // "A1", "B2" give "Pin B2 moved from A1".
    MSG_W* warning = ftk_msg_build_w(ftk_msg_descriptor(s_module_table, 990001), "A1", "B2");
    EXPECT_EQ(warning->text(), "Pin B2 moved from A1");
    // The row's FTK_MSG_CRITICAL_ON turns into get_critical() == 1.
    EXPECT_EQ(warning->get_critical(), 1);
    warning->post();
    // Suppression works on table numbers outside the FTK range too.
    MSG_INDEX::get_default_index().suppress(990002);
    // Row 990002 takes no arguments; with its number suppressed, the builder returns the null
    // object.
    MSG_I* info = ftk_msg_build_i(ftk_msg_descriptor(s_module_table, 990002));
    EXPECT_TRUE(info->is_null());
    info->post();
    // Only the error and the warning reach the log; the null informational message does not.
    EXPECT_EQ(capture.records().size(), 2u);
}

// A builder handed a row of a different kind raises an internal error whose text is the failed
// condition.
TEST(FtkMsgs, BuilderOfTheWrongKindIsAnInternalError) {
    FTK_TEST_CAPTURE capture;
    // Row 990001 is a warning; the error builder's check compares the row's kind with
    // MSG_POST_TYPE_ERROR directly.
    FTK_EXPECT_INTERNAL_ERROR(ftk_msg_build_e(ftk_msg_descriptor(s_module_table, 990001), "a", "b"),
                              "descriptor->m_kind == MSG_POST_TYPE_ERROR");
    // Row 990000 is an error; the informational builder's failed check reads "descriptor->m_kind
    // == kind".
    FTK_EXPECT_INTERNAL_ERROR(ftk_msg_build_i(ftk_msg_descriptor(s_module_table, 990000), "a", 1),
                              "descriptor->m_kind == kind");
    // Row 990002 is informational; the warning builder fails the same "descriptor->m_kind == kind"
    // check.
    FTK_EXPECT_INTERNAL_ERROR(ftk_msg_build_w(ftk_msg_descriptor(s_module_table, 990002)),
                              "descriptor->m_kind == kind");
}

// DEBUG_MSG builds a debug object in area "FTK" whose text is formatted printf-style; with no
// level given, the level is 2.
TEST(FtkMsgs, DebugMessageObjectsCarryAreaLevelAndText) {
    // "%s" takes "c%s" and "%d" takes 7; the inserted "c%s" is not scanned again, so the text is
    // "cell c%s at 7".
    MSG_D* d2 = MSG_FTK::DEBUG_MSG("cell %s at %d", "c%s", 7);
    EXPECT_EQ(d2->area(), "FTK");
    EXPECT_EQ(d2->level(), 2);
    EXPECT_EQ(d2->text(), "cell c%s at 7");
    // Never posted, so it is deleted by hand.
    delete d2;
    // The overload taking a level first stores that level; MSG_D_LEVEL_4 gives level 4.
    MSG_D* d4 = MSG_FTK::DEBUG_MSG(MSG_D_LEVEL_4, "%u nodes", 12u);
    EXPECT_EQ(d4->area(), "FTK");
    EXPECT_EQ(d4->level(), 4);
    // %u with 12u gives "12 nodes".
    EXPECT_EQ(d4->text(), "12 nodes");
    delete d4;
}

// ftk_msg_debug writes a line in area "FTK" only when its level is at or below the level enabled
// for that area, and returns whether it wrote one.
TEST(FtkMsgs, DebugLinesGoToAreaFtkAtTheirLevel) {
    // Enables area "FTK" up to level 2 for this capture.
    FTK_TEST_CAPTURE capture({{"FTK", 2}});
    // With no level argument the line is at level 2, which passes; ftk_bool_str(false) gives
    // "-FAIL", which lands in front of "-create_design".
    EXPECT_TRUE(ftk_msg_debug("FTK_MODULE_LVDS      %s-create_design", ftk_bool_str(false)));
    // Level 3 is above the enabled 2, so nothing is written and the call returns false.
    EXPECT_FALSE(ftk_msg_debug(MSG_D_LEVEL_3, "too deep %d", 3));
    // Level 0 always falls within any enabled level of 0 or more; the trailing newline in the
    // format does not appear in the stored text.
    EXPECT_TRUE(ftk_msg_debug(MSG_D_LEVEL_0, "level %d\n", 0));
    std::vector<FTK_TEST_DEBUG_LINE> lines = capture.debug_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].area, "FTK");
    EXPECT_EQ(lines[0].level, 2);
    // The run of spaces in the format is kept as it is; only the %s slot changes.
    EXPECT_EQ(lines[0].text, "FTK_MODULE_LVDS      -FAIL-create_design");
    EXPECT_EQ(lines[1].level, 0);
    // "level %d\n" with 0 gives "level 0", without the newline.
    EXPECT_EQ(lines[1].text, "level 0");

    // Raising the area to level 4 lets level-3 lines through.
    capture.enable_debug("FTK", 4);
    // The argument holds %s and %n but is inserted as it is, because only the format string is
    // scanned.
    EXPECT_TRUE(ftk_msg_debug(MSG_D_LEVEL_3, "%s", "design|%s%n|name"));
    EXPECT_EQ(capture.debug_lines().back().level, 3);
    EXPECT_EQ(capture.debug_lines().back().text, "design|%s%n|name");

    // Lowering the area to level 1 shuts out lines at the default level 2.
    capture.enable_debug("FTK", 1);
    // A default-level line with the area at 1 returns false and writes nothing.
    EXPECT_FALSE(ftk_msg_debug("%s", "off"));
    // Still the three lines from before; the last call added none.
    EXPECT_EQ(capture.debug_lines().size(), 3u);
}

// ftki holds two spaces per indentation level and l_ftk_indent_level counts the levels; ftki_up
// and ftki_dn move both together.
TEST(FtkMsgs, IndentationHoldsTwoSpacesPerLevel) {
    // Both must start at zero, so an earlier change left unbalanced in this process would fail
    // here.
    EXPECT_EQ(ftki, "");
    EXPECT_EQ(l_ftk_indent_level, 0);
    ftki_up();
    ftki_up();
    // Two raises give 2 levels × 2 spaces = 4 spaces.
    EXPECT_EQ(ftki, "    ");
    ftki_dn();
    EXPECT_EQ(ftki, "  ");
    // One lowering from 2 leaves level 1, two spaces.
    EXPECT_EQ(l_ftk_indent_level, 1);
    for (int i = 0; i < 10; ++i) ftki_up();
    // From level 1, ten more raises give level 11, which is 22 spaces.
    EXPECT_EQ(ftki, std::string(22, ' '));
    for (int i = 0; i < 11; ++i) ftki_dn();
    // Eleven lowerings from level 11 bring it back to zero.
    EXPECT_EQ(ftki, "");
    EXPECT_EQ(l_ftk_indent_level, 0);
    // An unmatched lowering stays at the outermost level.
    ftki_dn();
    EXPECT_EQ(ftki, "");
    EXPECT_EQ(l_ftk_indent_level, 0);
    // A raise after the clamped lowering goes straight to level 1, showing nothing was counted
    // below zero; the test leaves level 1 behind.
    ftki_up();
    EXPECT_EQ(ftki, "  ");
}

// ftk_bool_str gives a pass/fail suffix for debug lines, and ftk_fprintf writes formatted text to
// a FILE and returns a count.
TEST(FtkMsgs, BoolStrAndFprintf) {
    EXPECT_STREQ(ftk_bool_str(true), "-");
    EXPECT_STREQ(ftk_bool_str(false), "-FAIL");

    // A null FILE writes nothing and returns 0 instead of failing.
    EXPECT_EQ(ftk_fprintf(nullptr, "%s %d", "x", 1), 0);
    // tmpfile gives an anonymous file that is removed when closed.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // The return value is the number of characters written: "n=42\n" is 5.
    EXPECT_EQ(ftk_fprintf(file, "%s=%d\n", "n", 42), 5);
    // Back to the start so the line just written can be read back.
    std::rewind(file);
    // 16 bytes is enough for the five characters, the newline and the terminator.
    char buffer[16] = {};
    ASSERT_NE(std::fgets(buffer, sizeof buffer, file), nullptr);
    EXPECT_STREQ(buffer, "n=42\n");
    std::fclose(file);
}

// FTK_IE_UNLESS raises an internal error whose text is its condition spelled out as written,
// FTK_IE_UNLESS_TEXT uses the given text instead, and FTK_IE raises one every time.
TEST(FtkMsgs, InternalErrorMacrosReportTheirConditionText) {
    FTK_TEST_CAPTURE capture;
    // Named like a member so the spelled-out condition reads exactly "m_env != NULL".
    const void* m_env = nullptr;
    // a < b, which decides which of the checks below fail.
    int a = 1, b = 2;
    // FTK_EXPECT_INTERNAL_ERROR hands back the error it caught, so its area, file and line can be
    // checked.
    std::optional<HOST_INTERNAL_ERROR> error = FTK_EXPECT_INTERNAL_ERROR(FTK_IE_UNLESS(m_env != NULL), "m_env != NULL");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->area(), "FTK");
    // The file recorded is this test file, where the macro was used.
    EXPECT_EQ(error->file(), __FILE__);
    EXPECT_GT(error->line(), 0);
    // max(1, 2) is 2, and 2 < 2 is false, so this raises; the comma inside the call is kept in the
    // condition text.
    FTK_EXPECT_INTERNAL_ERROR(FTK_IE_UNLESS(std::max(a, b) < 2), "std::max(a, b) < 2");
    // a == b is false, so this raises with the given text and not the condition.
    FTK_EXPECT_INTERNAL_ERROR(FTK_IE_UNLESS_TEXT(a == b, "pad has a bank"), "pad has a bank");
    // Raises unconditionally with its text.
    FTK_EXPECT_INTERNAL_ERROR(FTK_IE("unknown module kind"), "unknown module kind");
    // A true condition reports nothing and does not evaluate to anything else.
    FTK_IE_UNLESS(a < b);
    // 1 != 2 holds, so "never" is never reported.
    FTK_IE_UNLESS_TEXT(a != b, "never");
    // Four errors were raised above, one per FTK_EXPECT_INTERNAL_ERROR; the two passing checks
    // added none.
    EXPECT_EQ(capture.internal_errors().size(), 4u);
}

// An inclusive run of message numbers, first through last, that the host registers one after
// another.
struct REGISTERED_RUN {
    unsigned first;
    unsigned last;
};

// One registration group: its numbers as runs in registration order, and its kinds as pairs of
// (kind, repetitions) taken in the same order.
struct REGISTRATION_GROUP {
    // Runs need not be sorted; a group can register a single number out of its numeric place, as
    // 181049 is.
    std::vector<REGISTERED_RUN> runs;
    std::vector<std::pair<int, int>> kinds;  // kind, repetitions
};

// Flattens runs into the numbers they cover, in order; {179000, 179013} gives the 14 numbers
// 179000 through 179013, and a run whose first exceeds last gives none.
std::vector<unsigned> expand(const std::vector<REGISTERED_RUN>& runs) {
    std::vector<unsigned> numbers;
    for (const REGISTERED_RUN& run : runs)
        for (unsigned n = run.first; n <= run.last; ++n) numbers.push_back(n);
    return numbers;
}

// Expands (kind, repetitions) pairs into one kind per number; {{0, 1}, {1, 2}} gives 0, 1, 1.
std::vector<int> expand(const std::vector<std::pair<int, int>>& kinds) {
    std::vector<int> result;
    // A repetition count of zero inserts nothing; the count is turned into size_t for insert.
    for (const auto& [kind, times] : kinds) result.insert(result.end(), size_t(times), kind);
    return result;
}

// Reads the groups the default index registered and checks that the FTK group and six other module
// groups appear one after another in a fixed order, each number with its kind.
TEST(FtkMsgsRegistration, HostKnowsEveryNumberWithItsKindAfterLoad) {
    std::vector<int> core_kinds;
    // The FTK group's kinds in table row order, to pair with the numbers collected below.
    for (const FACTORY_CASE& c : s_factory_cases) core_kinds.push_back(c.kind);
    std::vector<unsigned> core_numbers;
    // The FTK numbers in table row order, which is the order the group is expected to have been
    // registered in.
    for (const FACTORY_CASE& c : s_factory_cases) core_numbers.push_back(c.number);

    const std::vector<REGISTRATION_GROUP> modules = {
        {{{179000, 179013}}, {{0, 1}, {1, 2}, {0, 7}, {2, 2}, {1, 2}}},
        {{{178000, 178021}}, {{0, 11}, {1, 1}, {2, 1}, {0, 3}, {2, 1}, {0, 2}, {1, 1}, {0, 2}}},
        {{{180000, 180005}}, {{0, 6}}},
        {{{181000, 181002}, {181049, 181049}, {181003, 181048}, {181050, 181058}},
         {{0, 10},
          {2, 1},
          {1, 1},
          {0, 1},
          {1, 1},
          {0, 7},
          {1, 1},
          {0, 8},
          {1, 1},
          {0, 3},
          {1, 2},
          {0, 4},
          {1, 3},
          {0, 4},
          {1, 2},
          {0, 10}}},
        {{{177000, 177003}, {177022, 177025}, {177004, 177021}, {177026, 177028}},
         {{0, 6}, {1, 2}, {0, 3}, {2, 1}, {1, 1}, {2, 1}, {0, 15}}},
        {{{182000, 182000}}, {{0, 1}}},
    };
    // The FTK group comes first, followed by the six module groups below in this order.
    std::vector<std::vector<unsigned>> expected_groups = {core_numbers};
    std::vector<std::vector<int>> expected_kinds = {core_kinds};
    // Each module group is expanded here so it can be compared with the index's groups element by
    // element.
    for (const REGISTRATION_GROUP& g : modules) {
        expected_groups.push_back(expand(g.runs));
        expected_kinds.push_back(expand(g.kinds));
    }

    // The seven groups in registration order, each number with its kind.
    std::vector<std::vector<unsigned>> groups = MSG_INDEX::get_default_index().registered_groups();
    // Other groups may come before this one, so the sequence is found by where the FTK group
    // occurs and not at index 0.
    auto first = std::find(groups.begin(), groups.end(), expected_groups[0]);
    ASSERT_NE(first, groups.end());
    // There must be room for all seven groups from that point on, or first[g] below would read
    // past the end.
    ASSERT_GE(size_t(groups.end() - first), expected_groups.size());
    size_t total = 0;
    for (size_t g = 0; g < expected_groups.size(); ++g) {
        SCOPED_TRACE(g);
        // A group's runs and its kind pairs must cover the same count; for 179000 to 179013 that
        // is 14 numbers and 1+2+7+2+2 = 14 kinds.
        ASSERT_EQ(expected_groups[g].size(), expected_kinds[g].size());
        // Numbers must match in order, not just as a set.
        EXPECT_EQ(first[g], expected_groups[g]);
        // Each number's registered kind must be the one at the same position in the expanded kind
        // list.
        for (size_t i = 0; i < expected_groups[g].size(); ++i)
            EXPECT_EQ(MSG_INDEX::get_default_index().kind_of(expected_groups[g][i]), expected_kinds[g][i])
                << expected_groups[g][i];
        total += expected_groups[g].size();
    }
    // 59 FTK numbers plus 14, 22, 6, 59, 29 and 1 from the six modules gives 190.
    EXPECT_EQ(total, 190u);

    // The memory segment was named before any of it.
    bool segment_live = false;
    // segments() yields pairs of segment name and whether it is live.
    for (const auto& [segment, live] : MEM_MANAGER::get_default_segment().segments())
        if (segment == "FTK") segment_live = live;
    EXPECT_TRUE(segment_live);
}

}  // namespace

// Every symbol table declared in ftk_io_std_and_supply_tables.h must hold only FPP_NULL before
// anything fills it in.
TEST(FtkMsgsRegistration, SymbolTablesStartAsTheNullSymbol) {
    // The two power-supply tables and the voltage table are iterated over their whole declared
    // size.
    for (const FPP_SYMBOL& symbol : FTK_HSSI_POWER_SUPPLY_SYMBOL) EXPECT_EQ(symbol, FPP_NULL);
    for (const FPP_SYMBOL& symbol : FTK_DR_HSSI_POWER_SUPPLY_SYMBOL) EXPECT_EQ(symbol, FPP_NULL);
    for (const FPP_SYMBOL& symbol : s_voltage_symbols) EXPECT_EQ(symbol, FPP_NULL);
    // These four tables are looped over by pointer, so each is checked by index up to
    // FTK_IO_STD_SYMBOL_COUNT, and a failure reports the index.
    for (const auto* table : {s_io_std_symbols, s_vccio_for_std, s_vref_for_std, s_vccpd_for_std})
        for (int i = 0; i < FTK_IO_STD_SYMBOL_COUNT; ++i) EXPECT_EQ(table[i], FPP_NULL) << i;
}
