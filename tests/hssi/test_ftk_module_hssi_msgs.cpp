// The transceiver message catalogue: every factory's number, kind, filled text and
// identifier, and what suppression does to each kind.
#include <gtest/gtest.h>

#include <memory>

#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_msg_cases.h"

// Checks each message factory of the transceiver module's catalogue against its expected number,
// post type, filled-in text and identifier, then checks how suppression treats each kind. The case
// table goes to a shared checker before any number is suppressed, so every case in it builds a
// normal message. After that, three numbers are suppressed on the default message index: one
// warning, one information and one error. The capture then has to stay empty after the null
// warning and information are posted. The suppressed error factory must still give a record with
// its number and filled text.
TEST(FtkModuleHssiMsgs, TextsIdentifiersAndSuppression) {
    // Set up before any message in this test is built or posted; its records are read after the
    // suppressed posts to show that nothing reached it.
    FTK_TEST_CAPTURE capture;
    using CASE = FTK_TEST_MSG_CASE;
    using E = MSG_FTK_MODULE_HSSI::E;
    using I = MSG_FTK_MODULE_HSSI::I;
    using W = MSG_FTK_MODULE_HSSI::W;
    // A short alias, because most of the cases below expect the error post type.
    constexpr MSG_POST_TYPE ERR = MSG_POST_TYPE_ERROR;
    const CASE cases[] = {
        {[] { return E::BLOCK_CAPACITY_EXCEEDED(5, "Transmitter channel", 4); }, 178000, ERR,
         "Design requires 5 Transmitter channel -- too many to fit in the 4 locations available in the selected device",
         "EFTK_MODULE_HSSI_BLOCK_CAPACITY_EXCEEDED"},
        {[] { return E::X1_CLOCK_NO_ROUTE("pll", "cgb"); }, 178001, ERR, "Could not find x1 clock line from pll to cgb",
         "EFTK_MODULE_HSSI_X1_CLOCK_NO_ROUTE"},
        {[] { return E::REF_IQCLK_NO_ROUTE("refclk", "cdr"); }, 178002, ERR,
         "Could not find reference clock network from refclk to cdr", "EFTK_MODULE_HSSI_REF_IQCLK_NO_ROUTE"},
        {[] { return E::DUPLEX_NO_ROUTE("tx", "rx"); }, 178003, ERR,
         "Could not find duplex location to place duplex channel consisting of tx and rx",
         "EFTK_MODULE_HSSI_DUPLEX_NO_ROUTE"},
        {[] { return E::BONDING_CLK_NO_ROUTE("ch0"); }, 178004, ERR,
         "Could not find location for ch0 that enable routing of bonding clock lines",
         "EFTK_MODULE_HSSI_BONDING_CLK_NO_ROUTE"},
        {[] { return E::CP_BONDING_NO_ROUTE_ONE_ARG("ch0"); }, 178005, ERR,
         "Could not find location for ch0 that enable routing of control-plane bonding signals",
         "EFTK_MODULE_HSSI_CP_BONDING_NO_ROUTE_ONE_ARG"},
        {[] { return E::CP_BONDING_NO_ROUTE_TWO_ARGS("ch0", "ch1"); }, 178006, ERR,
         "Could not find locations for ch0 and ch1 that enable routing of control-plane bonding signals",
         "EFTK_MODULE_HSSI_CP_BONDING_NO_ROUTE_TWO_ARGS"},
        {[] { return E::POWER_REQUIREMENT_NOT_MET("ch0", "HSSI_PLL", "1.5V"); }, 178007, ERR,
         "Could not find location for ch0 that satisifes the HSSI_PLL requirement of 1.5V",
         "EFTK_MODULE_HSSI_POWER_REQUIREMENT_NOT_MET"},
        {[] { return E::PLL_REFCLK_ILLEGAL_SOURCE("lcell", "cdr"); }, 178008, ERR,
         "Illegal connection from source lcell to the reference clock input of cdr - source is not a HSSI reference "
         "clock pin or a ff-PLL counter clock output",
         "EFTK_MODULE_HSSI_PLL_REFCLK_ILLEGAL_SOURCE"},
        {[] { return E::CVP_HIP_NOT_AVAILABLE("hip"); }, 178010, ERR,
         "Could not find location for hip that supports configuration via PCIe",
         "EFTK_MODULE_HSSI_CVP_HIP_NOT_AVAILABLE"},
        {[] { return I::CELL_LOCATION("ch0", "HSSI_X0_Y1"); }, 178011, MSG_POST_TYPE_INFO,
         "ch0 was placed into device location HSSI_X0_Y1", "IFTK_MODULE_HSSI_CELL_LOCATION"},
        {[] { return W::FTK_CORECLK_CONNECTION_LEGALITY_CHECK("8G TX PCS", "pcs", "the clocks differ"); }, 178012,
         MSG_POST_TYPE_WARNING,
         "Coreclk source from 8G TX PCS atom pcs do not have same 0ppm source with respected to PCS internal clock "
         "because the clocks differ.",
         "WFTK_MODULE_HSSI_FTK_CORECLK_CONNECTION_LEGALITY_CHECK"},
        {[] { return E::FTK_CANNOT_MERGE_SNMM_ATOMS("SNMM"); }, 178013, ERR,
         "Node is not compatible with other nodes placed at the same location either because there are too few "
         "available SNMM locations, or the nodes belong to different transceiver reconfiguration groups, or both.",
         "EFTK_MODULE_HSSI_FTK_CANNOT_MERGE_SNMM_ATOMS"},
        {[] { return E::FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS(); }, 178014, ERR,
         "Partition assignments may be preventing transceiver placement - transceivers optimizations across partitions "
         "are not supported in this version of the Norvane software. For more information, refer to the Release Notes.",
         "EFTK_MODULE_HSSI_FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS"},
        {[] { return E::FTK_10G_CANNOT_COMPUTE_COMP_CNT("a", "X0", "b", "X5"); }, 178015, ERR,
         "Cannot find a valid compensation counter setting for channels placed between a (placed at X0) and b (placed "
         "at X5)",
         "EFTK_MODULE_HSSI_FTK_10G_CANNOT_COMPUTE_COMP_CNT"},
        {[] { return W::FTK_LC_PLL_PLACED_ON_EVEN_LOCALATION("lc", 3, -1); }, 178016, MSG_POST_TYPE_WARNING,
         "The LC PLL \"lc\" at the location <3, -1>, which uses 14G VCO, may not function well in ES parts. For more "
         "information, refer to the Release Notes.",
         "WFTK_MODULE_HSSI_FTK_LC_PLL_PLACED_ON_EVEN_LOCALATION"},
        {[] { return E::ROUTE_FROM_HSSI_REFCLK_TO_GCLK_QCLK_WILL_USE_NON_FUNCTIONAL_IQCLK_NETWORK("src", "dst"); },
         178017, ERR,
         "Routing path from source to the destination will require non-functional IQCLK network. The source place "
         "contains: src. The destination place contains: dst. Change the assignments for the source and sink "
         "instances may solve the issue. For more information, refer to the Release Notes.",
         "EFTK_MODULE_HSSI_ROUTE_FROM_HSSI_REFCLK_TO_GCLK_QCLK_WILL_USE_NON_FUNCTIONAL_IQCLK_NETWORK"},
        {[] { return E::ENFORCE_CONTIGUITY_OF_BONDED_CHANNELS(); }, 178018, ERR,
         "All channels in the bonded channel sets containing the following must be placed in contiguous locations. If "
         "CMU PLLs are used gaps must be left for the Tx PLL channel. For more information, refer to the Release "
         "Notes.",
         "EFTK_MODULE_HSSI_ENFORCE_CONTIGUITY_OF_BONDED_CHANNELS"},
        {[] { return I::REPRESENTATIVE_ATOM_IN_DISCONTIGUOUS_BONDED_CHANNEL_GROUP("ch|pcs"); }, 178019,
         MSG_POST_TYPE_INFO, "ch|pcs", "IFTK_MODULE_HSSI_REPRESENTATIVE_ATOM_IN_DISCONTIGUOUS_BONDED_CHANNEL_GROUP"},
    };
    // Runs while nothing is suppressed, so each factory in the table returns a filled message
    // rather than a null one.
    ftk_test_check_msg_cases(cases);
    // 178009 is registered, as an error, for no message.
    EXPECT_EQ(MSG_INDEX::get_default_index().kind_of(178009), MSG_POST_TYPE_ERROR);

    // A suppressed warning or information posts nothing; an error is built anyway.
    for (unsigned number : {178000u, 178011u, 178012u}) MSG_INDEX::get_default_index().suppress(number);
    // Both are built after 178012 and 178011 were suppressed, so each factory returns a null
    // message instead of a filled one.
    std::unique_ptr<MSG_W> warning(W::FTK_CORECLK_CONNECTION_LEGALITY_CHECK("8G TX PCS", "pcs", "why"));
    std::unique_ptr<MSG_I> info(I::CELL_LOCATION("ch0", "X"));
    EXPECT_TRUE(warning->is_null());
    EXPECT_TRUE(info->is_null());
    // post is called on the released pointers, so the unique_ptrs don't delete them here; the
    // empty record list afterwards shows that a null message posts nothing.
    warning.release()->post();
    info.release()->post();
    EXPECT_TRUE(capture.records().empty());
    // 178000 is suppressed as well, yet this error factory still yields a record whose number and
    // text carry its arguments 2, HSSI_REFCLK_CLUSTER and 1.
    const MSG_RECORD error = ftk_test_record_of(E::BLOCK_CAPACITY_EXCEEDED(2, "HSSI_REFCLK_CLUSTER", 1));
    EXPECT_EQ(error.number, 178000u);
    EXPECT_EQ(error.text,
              "Design requires 2 HSSI_REFCLK_CLUSTER -- too many to fit in the 1 locations available in the selected "
              "device");
}
