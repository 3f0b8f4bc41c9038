/*
 * Tests the I/O module's messages and the text it gives users. A table of message builders is
 * checked for number, post type, text and identifier, and then message suppression is tried. The
 * test calls user_type_description for each symbol and user_cell_description for cells. It also
 * checks how a cluster's positive and negative pads are found. Last, user_error_requirement turns
 * an unmet requirement and a code into an error message or marks it handled. CELLS builds loose
 * cells on a device and design of its own, tied to the fixture's module, so these queries run
 * without placing anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/io/ftk_module_io_msgs.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_io_module.h"
#include "tests/support/ftk_test_msg_cases.h"

namespace {

// Selects which buffers and differential requirements cluster() adds; for example,
// DIFF_IN_PSEUDO_OUT gets the DIFF_IO_IN and PSEUDO_DIFF_IO_OUT requirements and both buffers, and
// NO_BUFFERS gets only the pad.
enum CLUSTER_KIND { SE_BIDIR, SE_IN, SE_OUT, DIFF_IN, DIFF_IN_PSEUDO_OUT, DIFF_OUT, NO_BUFFERS };

// I/O cluster cells with their pad and buffer children, on a design of their own.
struct CELLS {
    // The design is built from the device's address in the initializer list, and the module is
    // fetched from the fixture in the body. Both depend on the field order below.
    CELLS() : design(&device) { io = f.create(); }

    // Each cell belongs to the shared design and the module. A parent, when given, takes it as its
    // last child, and each listed requirement is added with an FPP_NULL value.
    FPP_CELL* cell(FPP_SYMBOL type, const std::string& name, FPP_CELL* parent = nullptr,
                   std::vector<FPP_SYMBOL> requirements = {}) {
        FPP_CELL* c = FPP_CELL::create(&design, io);
        c->set_type(type);
        c->set_name(name);
        if (parent) parent->add_child(c);
        for (const FPP_SYMBOL& requirement : requirements) c->add_requirement(FPP_REQUIREMENT(requirement, FPP_NULL, 1, 0));
        return c;
    }
    // Every call makes a new cluster named "pin~CLUSTER" with pad "pin". An input buffer is added
    // for the kinds that receive and an output buffer for the kinds that drive.
    FPP_CELL* cluster(CLUSTER_KIND kind) {
        std::vector<FPP_SYMBOL> requirements;
        // The differential requirements sit on the cluster, not on the pad.
        if (kind == DIFF_IN || kind == DIFF_IN_PSEUDO_OUT) requirements.push_back(io->DIFF_IO_IN);
        if (kind == DIFF_IN_PSEUDO_OUT) requirements.push_back(io->PSEUDO_DIFF_IO_OUT);
        if (kind == DIFF_OUT) requirements.push_back(io->DIFF_IO_OUT);
        FPP_CELL* c = cell(io->IO_CLUSTER, "pin~CLUSTER", nullptr, requirements);
        cell(io->IO_PAD, "pin", c);
        if (kind == SE_BIDIR || kind == SE_IN || kind == DIFF_IN || kind == DIFF_IN_PSEUDO_OUT)
            cell(io->IO_INPUT_BUFFER, "pin~input", c);
        if (kind == SE_BIDIR || kind == SE_OUT || kind == DIFF_OUT || kind == DIFF_IN_PSEUDO_OUT)
            cell(io->IO_OUTPUT_BUFFER, "pin~output", c);
        return c;
    }

    // The fields are built in order: the fixture first, so that io can be taken from it, and the
    // device before the design that points to it.
    FTK_TEST_IO_MODULE_FIXTURE f;
    FTK_MODULE_IO* io = nullptr;
    FPP_DEVICE device;
    FPP_DESIGN design;
};

}  // namespace

TEST(FtkModuleIoMsgs, TextsAndIdentifiers) {
    // The capture collects posted messages; it is checked below to show that a null message posts
    // nothing.
    FTK_TEST_CAPTURE capture;
    using CASE = FTK_TEST_MSG_CASE;
    using E = MSG_FTK_MODULE_IO::E;
    using I = MSG_FTK_MODULE_IO::I;
    using W = MSG_FTK_MODULE_IO::W;
    const CASE cases[] = {
        {[] { return E::NUM_USER_IO_CAPACITY_EXCEEDED(9, 8); }, 179000, MSG_POST_TYPE_ERROR,
         "Design requires 9 user-specified I/O pins -- too many to fit in the 8 user I/O pin locations available in "
         "the selected device",
         "EFTK_MODULE_IO_NUM_USER_IO_CAPACITY_EXCEEDED"},
        {[] { return I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1(9, 7, 2); }, 179001, MSG_POST_TYPE_INFO,
         "Current design requires 9 user-specified I/O pins -- 7 normal user-specified I/O pins and 2 programming "
         "pins that have been constrained to use dual-purpose I/O pin locations",
         "IFTK_MODULE_IO_NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1"},
        {[] { return I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG2(8, 6, 2); }, 179002, MSG_POST_TYPE_INFO,
         "Targeted device has 8 I/O pin locations available for user I/O -- 6 general-purpose I/O pins and 2 "
         "dual-purpose I/O pins",
         "IFTK_MODULE_IO_NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG2"},
        {[] { return E::NUM_HSSI_IO_CAPACITY_EXCEEDED(5, 4); }, 179003, MSG_POST_TYPE_ERROR,
         "Design requires 5 HSSI I/O pin resources -- too many to fit in the 4 HSSI I/O pin locations available in "
         "the selected device",
         "EFTK_MODULE_IO_NUM_HSSI_IO_CAPACITY_EXCEEDED"},
        {[] { return E::NUM_HSSI_REFCLK_IO_CAPACITY_EXCEEDED(3, 2); }, 179004, MSG_POST_TYPE_ERROR,
         "Design requires 3 HSSI reference clock I/O pin resources -- too many to fit in the 2 HSSI reference clock "
         "I/O pin locations available in the selected device",
         "EFTK_MODULE_IO_NUM_HSSI_REFCLK_IO_CAPACITY_EXCEEDED"},
        {[] { return E::NUM_PROGRAMMING_IO_CAPACITY_EXCEEDED(2, 1); }, 179005, MSG_POST_TYPE_ERROR,
         "Design requires 2 dedicated programming I/O pin resources -- too many to fit in the 1 dedicated "
         "programming I/O pin locations available in the selected device",
         "EFTK_MODULE_IO_NUM_PROGRAMMING_IO_CAPACITY_EXCEEDED"},
        {[] { return E::NUM_JTAG_IO_CAPACITY_EXCEEDED(5, 4); }, 179006, MSG_POST_TYPE_ERROR,
         "Design requires 5 JTAG I/O pin resources -- too many to fit in the 4 JTAG I/O pin locations available in "
         "the selected device",
         "EFTK_MODULE_IO_NUM_JTAG_IO_CAPACITY_EXCEEDED"},
        {[] { return E::NOT_ENOUGH_OF_IO_SUBCOMPONENT("T1 delay chain"); }, 179007, MSG_POST_TYPE_ERROR,
         "Not enough I/O pin locations available with sub-components of type \"T1 delay chain\"",
         "EFTK_MODULE_IO_NOT_ENOUGH_OF_IO_SUBCOMPONENT"},
        {[] { return E::INCOMPATIBLE_IO_VOLTAGE("VCCIO", "1.8V"); }, 179008, MSG_POST_TYPE_ERROR,
         "Could not find enough available I/O pin locations that can be configured to use a VCCIO voltage of 1.8V",
         "EFTK_MODULE_IO_INCOMPATIBLE_IO_VOLTAGE"},
        {[] { return E::INCOMPATIBLE_IO_STANDARD("LVDS"); }, 179009, MSG_POST_TYPE_ERROR,
         "Could not find enough available I/O pin locations that supports the LVDS standard",
         "EFTK_MODULE_IO_INCOMPATIBLE_IO_STANDARD"},
        {[] { return W::CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING("pll0"); }, 179010,
         MSG_POST_TYPE_WARNING, "REFCLK input I/O of pll0 is not placed onto a dedicated REFCLK input pin",
         "WFTK_MODULE_IO_CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING"},
        {[] { return W::CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING("pll0"); }, 179011, MSG_POST_TYPE_WARNING,
         "Connection between pll0 and its REFCLK input I/O can not be routed using dedicated clock routing",
         "WFTK_MODULE_IO_CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING"},
        {[] { return I::CLK_REFCLK_IO_PLACEMENT_MSG("clk", "PIN_A1"); }, 179012, MSG_POST_TYPE_INFO,
         "Refclk input clk is placed onto PIN_A1", "IFTK_MODULE_IO_CLK_REFCLK_IO_PLACEMENT_MSG"},
        {[] { return I::CLKBUF_PLACEMENT_MSG("clock buffer", "CLKCTRL_G0"); }, 179013, MSG_POST_TYPE_INFO,
         "The clock buffer is placed onto CLKCTRL_G0", "IFTK_MODULE_IO_CLKBUF_PLACEMENT_MSG"},
    };
    ftk_test_check_msg_cases(cases);

    // A suppressed warning or information builds the null message; errors are always built.
    for (unsigned number : {179010u, 179012u, 179001u}) MSG_INDEX::get_default_index().suppress(number);
    std::unique_ptr<MSG_W> warning(W::CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING("pll0"));
    std::unique_ptr<MSG_I> info(I::CLK_REFCLK_IO_PLACEMENT_MSG("clk", "PIN_A1"));
    // The counts differ from the table's, yet the sub-message is still null: suppression goes by
    // number, not by text.
    std::unique_ptr<MSG_I> submsg(I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1(1, 1, 0));
    EXPECT_TRUE(warning->is_null());
    EXPECT_TRUE(info->is_null());
    EXPECT_TRUE(submsg->is_null());
    // The pointer is released from the unique_ptr before post is called on it. The null warning
    // leaves no record in the capture.
    warning.release()->post();
    EXPECT_TRUE(capture.records().empty());
    // 179011 was not suppressed, so its warning is still built.
    std::unique_ptr<MSG_W> other(W::CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING("pll0"));
    EXPECT_FALSE(other->is_null());
}

// user_type_description writes a text and says whether it knows the symbol. SE_IO is the odd case:
// it writes "single-ended" yet returns false.
TEST(FtkModuleIoMsgs, TypeDescriptions) {
    CELLS c;
    FTK_MODULE_IO* io = c.io;
    struct CASE {
        FPP_SYMBOL type;
        const char* text;
        bool result;
    };
    const CASE cases[] = {
        {io->IO_CLUSTER, "pin", true},
        {io->SE_IO, "single-ended", false},
        {io->NEGATIVE_OBUF, "negative i/o output buffer", true},
        {io->OE_2X_FF, "2X I/O output enable register", true},
        {io->VREF, "Vref", true},
        {io->T10, "T10 delay chain", true},
        {io->TRF, "Trf delay chain", true},
        // Element symbols: the device's user name of the element, else its debug name.
        {io->IO_PAD, "I/O pad", true},
        {io->DELAY_CHAIN, "delay chain", true},
        {io->IO_CONFIG, "IO_CONFIG", true},
        {io->OE_FF, "untouched", false},
        {io->GPIO, "untouched", false},
    };
    // Each row is traced by its symbol name, so a failure names the symbol.
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.type.name());
        // The sentinel shows whether the call wrote the text: OE_FF and GPIO leave it as it was.
        std::string text = "untouched";
        EXPECT_EQ(io->user_type_description(k.type, text), k.result);
        EXPECT_EQ(text, k.text);
    }
}

TEST(FtkModuleIoMsgs, CellDescriptionsAndPadCells) {
    CELLS c;
    FTK_MODULE_IO* io = c.io;
    FPP_CELL* pair = c.cell(io->IO_CLUSTER, "p~CLUSTER");
    FPP_CELL* pos = c.cell(io->IO_PAD, "p", pair);
    // A pad counts as negative only through the NEGATIVE_PAD requirement; names play no part.
    FPP_CELL* neg = c.cell(io->IO_PAD, "p(n)", pair, {io->NEGATIVE_PAD});
    // A cluster is described by its positive pad's name, so "p~CLUSTER" reads "pin p"; the empty
    // cluster below falls back to its own name.
    EXPECT_EQ(io->user_cell_description(pair), "pin p");
    EXPECT_EQ(io->user_cell_description(pos), "I/O pad p");

    // The last pad without the negative requirement is the positive one.
    FPP_CELL* later = c.cell(io->IO_PAD, "q", pair);
    FPP_CELL* got_pos = nullptr;
    FPP_CELL* got_neg = nullptr;
    // The lookup keeps overwriting the positive pad with each pad that lacks NEGATIVE_PAD, so "q",
    // added after "p", wins.
    io->get_pad_io_cells(pair, &got_pos, &got_neg);
    EXPECT_EQ(got_pos, later);
    EXPECT_EQ(got_neg, neg);
    // A null positive out-parameter is allowed and the negative pad is still filled in.
    io->get_pad_io_cells(pair, nullptr, &got_neg);
    EXPECT_EQ(got_neg, neg);

    FPP_CELL* empty = c.cell(io->IO_CLUSTER, "e~CLUSTER");
    // A cluster with no pads gives null, but one whose only pad is negative is an internal error.
    EXPECT_EQ(io->get_pos_pad_io_cell(empty), nullptr);
    EXPECT_EQ(io->user_cell_description(empty), "pin e~CLUSTER");

    FPP_CELL* only_negative = c.cell(io->IO_CLUSTER, "n~CLUSTER");
    c.cell(io->IO_PAD, "n", only_negative, {io->NEGATIVE_PAD});
    FTK_EXPECT_INTERNAL_ERROR(io->get_pos_pad_io_cell(only_negative),
                              "Couldn't lookup positive pad cell from an IO_CLUSTER cell");
    // The cluster query rejects a pad cell.
    FTK_EXPECT_INTERNAL_ERROR(io->get_pad_io_cells(pos, &got_pos, nullptr),
                              "io_cluster_cell->type() == IO_CLUSTER");
}

TEST(FtkModuleIoMsgs, UnmetRequirements) {
    CELLS c;
    FTK_MODULE_IO* io = c.io;
    // An I/O standard symbol that has no entry in the description table.
    const FPP_SYMBOL NO_DESCRIPTION = FPP_SYMBOL::create("NOT_A_STANDARD", 0);
    // on_pad sends the requirement to the cluster's positive pad instead of the cluster. code is
    // passed through unchanged, and number 0 means no message is expected.
    struct CASE {
        const char* name;
        CLUSTER_KIND kind;
        bool on_pad;
        FPP_SYMBOL requirement;
        FPP_SYMBOL value;
        int code;
        unsigned number;
        const char* text;
        bool handled;
    };
    // Code 1 on DIFF_IO_IN or SE_IO is handled with no message, while NEGATIVE_PAD at code 1 gives
    // 184017. Otherwise a 184016 text names the cluster's kind from its buffers and requirements,
    // not the requirement: GPIO_HSSI on an output-only cluster reads "single-ended output".
    // Programming and JTAG requirements name their role. A TYPE requirement gives a message only
    // when the cluster holds a child of that type. Voltages and standards use their descriptions,
    // and one that has no description gives null.
    const CASE cases[] = {
        {"diff in, code 1", DIFF_IN, false, io->DIFF_IO_IN, FPP_NULL, 1, 0, nullptr, true},
        {"se, code 1", SE_BIDIR, false, io->SE_IO, FPP_NULL, 1, 0, nullptr, true},
        {"diff in", DIFF_IN, false, io->DIFF_IO_IN, FPP_NULL, 2, 184016,
         "There were not enough differential input pin locations available", false},
        {"diff in, pseudo out", DIFF_IN_PSEUDO_OUT, false, io->DIFF_IO_IN, FPP_NULL, 3, 184016,
         "There were not enough differential input with pseudo-differential output pin locations available", false},
        {"diff out", DIFF_OUT, false, io->BONDED_IO_PAD, FPP_NULL, 2, 184016,
         "There were not enough differential output pin locations available", false},
        {"negative, code 1", DIFF_IN, false, io->NEGATIVE_PAD, FPP_NULL, 1, 184017,
         "Pad is not the negative pad of a differential pin pair", false},
        {"negative", SE_IN, false, io->NEGATIVE_PAD, FPP_NULL, 2, 184016,
         "There were not enough single-ended input pin locations available", false},
        {"gpio bidir", SE_BIDIR, false, io->GPIO, FPP_NULL, 2, 184016,
         "There were not enough single-ended bidirectional pin locations available", false},
        {"gpio out", SE_OUT, false, io->GPIO_HSSI, FPP_NULL, 4, 184016,
         "There were not enough single-ended output pin locations available", false},
        {"type it has", SE_IN, false, io->TYPE, io->IO_INPUT_BUFFER, 3, 184016,
         "There were not enough single-ended input pin locations available", false},
        {"type it lacks", SE_IN, false, io->TYPE, io->DDIO_IN, 3, 0, nullptr, false},
        {"programming", SE_IN, false, io->PROGRAMMING_PAD, FPP_NULL, 2, 184016,
         "There were not enough programming pin locations available", false},
        {"jtag", SE_OUT, false, io->JTAG_PAD, FPP_NULL, 2, 184016,
         "There were not enough jtag pin locations available", false},
        {"pad diff out", SE_BIDIR, true, io->DIFF_IO_OUT, FPP_NULL, 2, 0, nullptr, true},
        {"pad delay chain", SE_BIDIR, true, io->DELAY_CHAIN, FPP_NULL, 2, 179007,
         "Not enough I/O pin locations available with sub-components of type \"delay chain\"", false},
        {"vccio", SE_BIDIR, false, io->VCCIO, s_voltage_symbols[DEV_VOLTAGE_2V5], 2, 179008,
         "Could not find enough available I/O pin locations that can be configured to use a VCCIO voltage of 2.5V",
         false},
        {"pad vref", SE_IN, true, io->VREF, s_voltage_symbols[DEV_VOLTAGE_0V75], 2, 179008,
         "Could not find enough available I/O pin locations that can be configured to use a VREF voltage of 0.75V",
         false},
        {"iostd", SE_OUT, false, io->IOSTD, s_io_std_symbols[DEV_IO_STANDARD_DIFF_SSTL_15], 2, 179009,
         "Could not find enough available I/O pin locations that supports the Differential 1.5-V SSTL standard",
         false},
        {"iostd without description", SE_OUT, false, io->IOSTD, NO_DESCRIPTION, 2, 0, nullptr, false},
        {"no words", SE_BIDIR, false, io->HALF_RATE, FPP_NULL, 2, 0, nullptr, false},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case builds a new cluster, so no case sees cells from another.
        FPP_CELL* cluster = c.cluster(k.kind);
        // For pad cases the cell is the cluster's "pin" pad.
        FPP_CELL* cell = k.on_pad ? io->get_pos_pad_io_cell(cluster) : cluster;
        bool handled = false;
        // handled starts false, so the expected value shows whether the call set it.
        MSG_POST* msg = io->user_error_requirement(cell, FPP_REQUIREMENT(k.requirement, k.value, 1, 0), k.code, &handled);
        EXPECT_EQ(handled, k.handled);
        // A case expecting no message checks for null; the delete only frees a message that was
        // returned against the expectation.
        if (k.number == 0) {
            EXPECT_EQ(msg, nullptr);
            delete msg;
            continue;
        }
        ASSERT_NE(msg, nullptr);
        // The message's type, number and text are read through the test helper.
        const MSG_RECORD record = ftk_test_record_of(msg);
        EXPECT_EQ(record.type, MSG_POST_TYPE_ERROR);
        EXPECT_EQ(record.number, k.number);
        EXPECT_EQ(record.text, k.text);
    }
    // The look-up left an empty description behind.
    EXPECT_EQ(s_io_std_descriptions.count(NO_DESCRIPTION), 1u);

    // A cluster with neither an input nor an output buffer has no kind to name in the message, so
    // the call raises an internal error.
    bool handled = false;
    FTK_EXPECT_INTERNAL_ERROR(
        io->user_error_requirement(c.cluster(NO_BUFFERS), FPP_REQUIREMENT(io->GPIO, FPP_NULL, 1, 0), 2, &handled),
        "weird IO");
}
