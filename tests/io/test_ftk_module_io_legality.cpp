// The I/O module's checks around placement on the fixture device: capacity by pad
// category before it, the host I/O manager's checks and the reference-clock review
// after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_module_io.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"
#include "tests/support/ftk_test_module.h"

namespace {

// An I/O cluster cell with the requirements and `pads` pad cells.
// The fixture's transceiver pairs belong to no transceiver channel, so the transceiver
// module would mark them as ordinary pads; the pad counts here are the I/O module's own.
struct LEGALITY_IO_FIXTURE : FTK_TEST_IO_DEVICE_FIXTURE {
    // The constructor switches the transceiver module off before any refresh.
    LEGALITY_IO_FIXTURE() { compile().set_off("ftk_periphery_placement_module_hssi_enable"); }
};

// Adds an IO_CLUSTER cell with one requirement per name, plus `pads` IO_PAD children named with a
// ~padN suffix. A non-null `parent` nests the cluster under that cell.
FPP_CELL* cluster(FTK_TEST_IO_DEVICE_FIXTURE& f, const std::vector<const char*>& requirements, int pads = 1,
                  FPP_CELL* parent = nullptr) {
    // The static counter is shared by every call in the process, so cluster names never repeat
    // across tests.
    static int s_count = 0;
    const std::string name = "io" + std::to_string(s_count++);
    FPP_CELL* io = ftk_test_add_cell(f.design(), "IO_CLUSTER", name, parent);
    for (const char* requirement : requirements) io->add_requirement(FPP_REQUIREMENT(ftk_test_symbol(requirement), FPP_NULL, 1, 0));
    for (int i = 0; i < pads; ++i) ftk_test_add_cell(f.design(), "IO_PAD", name + "~pad" + std::to_string(i), io);
    return io;
}

// One case per capacity scenario: cluster counts per category, then the expected message number
// and text. A number of 0 means every check passes and no record is expected.
struct CAPACITY_CASE {
    const char* name;
    int gpio;
    int diff_gpio;
    int dedicated;
    int dual_purpose;
    int hssi;
    int hssi_refclk;
    int jtag;
    unsigned number;
    const char* text;
};

class FtkModuleIoCapacity : public ::testing::TestWithParam<CAPACITY_CASE> {};

// The fixture offers 12 GPIO, 1 dual-purpose and 1 dedicated programming, 1 JTAG,
// 2 HSSI and 2 HSSI reference-clock pads.
TEST_P(FtkModuleIoCapacity, OnlyTheFirstFailingCheckReports) {
    const CAPACITY_CASE& c = GetParam();
    LEGALITY_IO_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    for (int i = 0; i < c.gpio; ++i) cluster(f, {"SE_IO", "GPIO"});
    // A differential cluster with two pads counts as two GPIO pins: 7 clusters make 14 pins,
    // against the 13 available.
    for (int i = 0; i < c.diff_gpio; ++i) cluster(f, {"DIFF_IO_IN", "GPIO"}, 2);
    for (int i = 0; i < c.dedicated; ++i) cluster(f, {"PROGRAMMING_PAD"});
    // Programming clusters placed on PIN_P4, the dual-purpose pad, count as dual-purpose; unplaced
    // ones count as dedicated.
    for (int i = 0; i < c.dual_purpose; ++i)
        ASSERT_TRUE(cluster(f, {"PROGRAMMING_PAD"})->place(f.location("PIN_P4")));
    // A pad's transceiver category comes from the cell it sits under: an RX channel cluster for
    // HSSI, a refclk cluster for reference clocks.
    FPP_CELL* channel = ftk_test_add_cell(f.design(), "HSSI_RX_CHANNEL_CLUSTER", "channel");
    for (int i = 0; i < c.hssi; ++i) cluster(f, {}, 1, channel);
    FPP_CELL* refclk = ftk_test_add_cell(f.design(), "HSSI_REFCLK_CLUSTER", "refclk");
    for (int i = 0; i < c.hssi_refclk; ++i) cluster(f, {}, 1, refclk);
    for (int i = 0; i < c.jtag; ++i) cluster(f, {"JTAG_PAD"});

    // The check returns true only when every category fits.
    EXPECT_EQ(f.module()->pre_placement_legality_checks(), c.number == 0);
    const std::vector<MSG_RECORD> records = f.capture().records();
    if (c.number == 0) {
        EXPECT_TRUE(records.empty());
        return;
    }
    // Only one record is posted even when several categories overflow. In HssiReportsBeforeJtag,
    // both HSSI and JTAG exceed, but only 179003 appears.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, c.number);
    EXPECT_EQ(records[0].text, c.text);
    EXPECT_TRUE(records[0].atom_ids.empty());
}

// Worked numbers: 12 GPIO plus 1 dual-purpose hold 13 pins, so 13 fit and 14 fail. The 1 dedicated
// pad plus the dual-purpose pad hold 2 programming pins, so a third fails. Each instance is named
// by its case name.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkModuleIoCapacity,
    ::testing::Values(
        CAPACITY_CASE{"GpioFitsOnlyWithTheDualPurposePads", 13, 0, 0, 0, 0, 0, 0, 0, ""},
        CAPACITY_CASE{"TooManyGpio", 14, 0, 0, 0, 0, 0, 0, 179000,
                      "Design requires 14 user-specified I/O pins -- too many to fit in the 13 user I/O pin "
                      "locations available in the selected device"},
        CAPACITY_CASE{"ADifferentialClusterCountsTwo", 0, 7, 0, 0, 0, 0, 0, 179000,
                      "Design requires 14 user-specified I/O pins -- too many to fit in the 13 user I/O pin "
                      "locations available in the selected device"},
        CAPACITY_CASE{"HssiReportsBeforeJtag", 0, 0, 0, 0, 3, 0, 2, 179003,
                      "Design requires 3 HSSI I/O pin resources -- too many to fit in the 2 HSSI I/O pin locations "
                      "available in the selected device"},
        CAPACITY_CASE{"TooManyHssiRefclk", 0, 0, 0, 0, 0, 3, 0, 179004,
                      "Design requires 3 HSSI reference clock I/O pin resources -- too many to fit in the 2 HSSI "
                      "reference clock I/O pin locations available in the selected device"},
        CAPACITY_CASE{"TooManyJtag", 0, 0, 0, 0, 0, 0, 2, 179006,
                      "Design requires 2 JTAG I/O pin resources -- too many to fit in the 1 JTAG I/O pin locations "
                      "available in the selected device"},
        CAPACITY_CASE{"DedicatedProgrammingTakesTheDualPurposePad", 0, 0, 2, 0, 0, 0, 0, 0, ""},
        CAPACITY_CASE{"DedicatedAndDualPurposeTogetherExceed", 0, 0, 2, 1, 0, 0, 0, 179005,
                      "Design requires 3 dedicated programming I/O pin resources -- too many to fit in the 2 "
                      "dedicated programming I/O pin locations available in the selected device"}),
    [](const ::testing::TestParamInfo<CAPACITY_CASE>& info) { return info.param.name; });

TEST(FtkModuleIoLegality, CapacitySummaryLinesAndTheUserIoSubMessages) {
    LEGALITY_IO_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    for (int i = 0; i < 13; ++i) cluster(f, {"SE_IO", "GPIO"});
    // 13 GPIO plus one programming pin on the dual-purpose pad make 14 against 13, so the GPIO
    // check fails.
    ASSERT_TRUE(cluster(f, {"PROGRAMMING_PAD"})->place(f.location("PIN_P4")));
    EXPECT_FALSE(f.module()->pre_placement_legality_checks());
    EXPECT_TRUE(f.capture().has_debug_line_containing(
        "FTK_MODULE_IO: Device has 20 I/O pads: (1 UNBONDED, 12 GPIO, 2 HSSI, 1 DEDICATED_PROGRAMMING, 1 "
        "DUAL_PURPOSE_GPIO_PROG, 1 JTAG, 0 general refclk, 2 HSSI refclk, 0 UNCATEGORIZED)"));
    EXPECT_TRUE(f.capture().has_debug_line_containing(
        "FTK_MODULE_IO: Design wants to use 14 I/O pads: (13 GPIO, 0 HSSI, 0 DEDICATED_PROGRAMMING, 1 "
        "DUAL_PURPOSE_GPIO_PROG,  0 JTAG, 0 general refclk, 0 HSSI refclk, 0 UNCATEGORIZED)"));
    // The GPIO line shows how the totals split: 13 plus 1 wanted against 12 plus 1 offered.
    EXPECT_TRUE(
        f.capture().has_debug_line_containing("TOO Many GPIOs: (13 GPIO + 1 dual-purpose) / (12 + 1 dual-purpose)"));
    // The one GPIO error carries two sub-messages: first the design side, then the device side.
    const std::vector<MSG_RECORD> errors = f.capture().records_with_number(179000);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0].sub_messages.size(), 2u);
    EXPECT_EQ(errors[0].sub_messages[0].text,
              "Current design requires 14 user-specified I/O pins -- 13 normal user-specified I/O pins and 1 "
              "programming pins that have been constrained to use dual-purpose I/O pin locations");
    EXPECT_EQ(errors[0].sub_messages[1].text,
              "Targeted device has 13 I/O pin locations available for user I/O -- 12 general-purpose I/O pins and 1 "
              "dual-purpose I/O pins");
}

TEST(FtkModuleIoLegality, PadsThatFitNoCategory) {
    {
        LEGALITY_IO_FIXTURE f;
        ASSERT_TRUE(f.refresh());
        // A cluster that asks only for SE_IO matches no pad category, which is an internal error
        // rather than a user message.
        cluster(f, {"SE_IO"});
        FTK_EXPECT_INTERNAL_ERROR(f.module()->pre_placement_legality_checks(),
                                  "FTK_MODULE_IO was unable to categorize some pad cells");
    }
    // A bonded pad without a role and without a differential cluster.
    LEGALITY_IO_FIXTURE f;
    // The device data is changed before refresh so that pad 11, which has no differential cluster,
    // is built without the GPIO role.
    DMGR_UTILITY::get_current_device()->get_pad_info()->get_pad(11)->edit_data().set_bool(DEV_PAD_BOOL_IS_GPIO, false);
    ASSERT_TRUE(f.refresh());
    FTK_EXPECT_INTERNAL_ERROR(f.module()->pre_placement_legality_checks(),
                              "diff_cluster_loc && diff_cluster_loc->type() == IO_CLUSTER");
}

TEST(FtkModuleIoLegality, HostChecksAfterPlacement) {
    LEGALITY_IO_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    // With the reference-clock check skipped, no summary line is written, but the host checks
    // still run.
    f.compile().set_on("skip_refclk_io_placement_check");
    EXPECT_TRUE(f.module()->post_process_legal_placement());
    // The traced host ops show that both the legality check and the programming-pin I/O-standard
    // op were called.
    std::vector<std::string> ops = f.compile().trace_ops();
    EXPECT_NE(std::find(ops.begin(), ops.end(), "FIOMGR_IO_MANAGER::legality_check"), ops.end());
    EXPECT_NE(std::find(ops.begin(), ops.end(), "FIOMGR_IO_MANAGER::fix_io_std_for_programming_pins"), ops.end());
    EXPECT_FALSE(f.capture().has_debug_line_containing("Refclk I/O placement summary"));

    // Listing the host legality check as failing makes post-placement processing return false.
    f.compile().set_setting("host_fail_ops", "FIOMGR_IO_MANAGER::legality_check");
    EXPECT_FALSE(f.module()->post_process_legal_placement());
    ops = f.compile().trace_ops();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "FIOMGR_IO_MANAGER::fix_io_std_for_programming_pins"), 1);
}

// A reference-clock input "clk" whose buffer feeds a clock buffer, on the fixture.
struct REFCLK_FIXTURE {
    // `design()` runs in the member initializer, so the design exists before the fixture is built.
    // After refresh, the input pin's cluster is registered as a refclk I/O.
    REFCLK_FIXTURE() : f(DEV_FAMILY_TORVIK, {}, design()) {
        EXPECT_TRUE(f.refresh());
        io = f.cell("clk~CLUSTER");
        FTK_TEST_IO_MODULE_PEER::add_refclk_io_cell(f.module(), io);
    }
    static DESIGN* design() {
        DESIGN_BUILDER b("refclk", DEV_FAMILY_TORVIK);
        ftk_test_add_input_pin(b, "clk", DEV_IO_STANDARD_SSTL_15);
        // The input buffer's output drives a basic clock buffer, which makes "clk" a
        // reference-clock input.
        b.connect(b.atom("clk~input"), DB_OPORT_BUFFER_OUT, b.add_atom(CDB_ATOM_BASIC_CLKBUF, "cb"), DB_IPORT_IN_CLK);
        return b.take();
    }
    // Counts the summary lines; the review writes one each time it runs in full.
    size_t summaries() { return f.capture().debug_lines_containing("Refclk I/O placement summary").size(); }

    FTK_TEST_IO_DEVICE_FIXTURE f;
    FPP_CELL* io = nullptr;
};

TEST(FtkModuleIoRefclkReview, OncePerProcessAndNotWhileARefclkIoIsUnplaced) {
    REFCLK_FIXTURE r;
    ASSERT_NE(r.io, nullptr);
    // While the refclk cluster is unplaced, the review is skipped: no summary is written and
    // processing still succeeds.
    EXPECT_TRUE(r.f.module()->design_has_unplaced_refclk_ios(nullptr));
    EXPECT_TRUE(r.f.module()->post_process_legal_placement());
    EXPECT_EQ(r.summaries(), 0u);

    // A CLKMUX_GROUP cell fed by the cluster's buffer output lets the warning name the clock
    // buffer. PIN_P11 is not a dedicated reference-clock location.
    FPP_CELL* clkmux = ftk_test_add_cell(r.f.design(), "CLKMUX_GROUP", "cb~CLKMUX");
    FPP_LINK::create(r.io, ftk_test_symbol("OPORT_BUFFEROUT"), clkmux, ftk_test_symbol("CLKMUX_GROUP.INCLK"), {});
    ASSERT_TRUE(r.io->place(r.f.location("PIN_P11")));
    EXPECT_FALSE(r.f.module()->design_has_unplaced_refclk_ios(nullptr));
    EXPECT_TRUE(r.f.module()->post_process_legal_placement());
    EXPECT_EQ(r.summaries(), 1u);
    EXPECT_TRUE(r.f.capture().has_debug_line_containing(
        "\t\tRefclk I/Os placed on nomal I/O locations:            1 / 1"));
    EXPECT_TRUE(r.f.capture().has_debug_line_containing("\t* REFCLK IO_CLUSTER " + std::to_string(r.io->id()) +
                                                        " (clk~CLUSTER) placed at non-dedicicated location " +
                                                        std::to_string(r.f.location("PIN_P11")->id()) + " (PIN_P11)"));
    // A misplaced refclk I/O gives a warning, not a failure, so post-placement processing still
    // returns true.
    const std::vector<MSG_RECORD> warnings = r.f.capture().records_with_number(179010);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "REFCLK input I/O of cb~CLKMUX is not placed onto a dedicated REFCLK input pin");
    // The clock buffer is not placed; the pad cell neither.
    ASSERT_EQ(warnings[0].sub_messages.size(), 1u);
    EXPECT_EQ(warnings[0].sub_messages[0].number, 179012u);
    // The sub-message ends with "n/a" because the pad cell is unplaced.
    EXPECT_TRUE(warnings[0].sub_messages[0].text.ends_with(" is placed onto n/a"))
        << warnings[0].sub_messages[0].text;

    // A second review in the same process writes no new summary or warning.
    EXPECT_TRUE(r.f.module()->post_process_legal_placement());
    EXPECT_EQ(r.summaries(), 1u);
    EXPECT_EQ(r.f.capture().count_with_number(179010), 1u);
}

TEST(FtkModuleIoRefclkReview, WithoutAClockBufferNothingIsPostedButTheDieSettingStillFails) {
    REFCLK_FIXTURE r;
    // The setting must be on before the check runs for it to raise an internal error.
    r.f.compile().set_on("ftk_module_io_die_on_bad_refclk_io_placement");
    ASSERT_TRUE(r.io->place(r.f.location("PIN_P11")));
    FTK_EXPECT_INTERNAL_ERROR(r.f.module()->do_refclk_io_placement_check(),
                              "FPP Error - Design had global clock drivers routed through the core");
    // Without a CLKMUX_GROUP link, no warning is posted even though the check fails.
    EXPECT_TRUE(r.f.capture().records().empty());
}

}  // namespace
