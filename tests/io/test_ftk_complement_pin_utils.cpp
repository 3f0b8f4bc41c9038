/*
 * Exercises the creation of complementary (negative) pins for differential I/O pads, one pad at a
 * time through ftk_create_complement_pin and for the whole netlist through
 * ftk_create_complement_pins. Each test builds a small netlist with DESIGN_BUILDER, wraps it in an
 * FTK_TEST_IO_PINS fixture and then checks node counts, the pair partner seen from both sides, the
 * instance assignments copied to the negative pin and the grouped messages the host captured.
 * Instance assignments live in the global HDB_INSTANCE_ASSIGNMENTS store, so values set by a
 * fixture stay visible until it is cleared. The legality checks are observed through the global
 * fitcc trace and made to fail with the "host_fail_ops" setting. The last test runs a full compile
 * of each family's default design.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_complement_pin_utils.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cga_interface.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// Input termination the LVDS fixture gives "lvds"; after copying, "lvds(n)" must carry the same
// text.
const char* const TERMINATION = "Differential";

// Looks up the pin's assignment block by name and reads one variable from it. A pin with no block
// at all yields nullptr, so EXPECT_EQ(..., nullptr) covers both "never assigned" and "not copied".
const char* assignment(const std::string& pin, ACF_VARIABLE_TYPE_ENUM variable) {
    const HDB_OPTION_INTERFACE* options = HDB_INSTANCE_ASSIGNMENTS::find(pin.c_str());
    return options ? options->get_value(variable) : nullptr;
}

// The pin's differential pair partner, checked from both sides.
CDB_ATOM_NODE* pair_partner(FTK_TEST_IO_PINS& f, const std::string& pin) {
    return f.env()->get_cut_atom_io()->get_differential_pair_partner(f.atom(pin));
}

// Gathers, in trace order, the argument string of every global trace entry whose op equals op and
// skips all other ops. The trace is process-wide, so callers clear it before the calls they want
// to inspect.
std::vector<std::string> trace_args(const std::string& op) {
    std::vector<std::string> args;
    for (const FITCC_TRACE_ENTRY& entry : fitcc_trace()) {
        if (entry.op == op) args.push_back(entry.args);
    }
    return args;
}

// The output pins "tx_p" and "tx_n" of one output buffer's two sides on the device's
// first pad pair, made transceiver pads: "tx_n" by the user's location assignment,
// "tx_p" placed there.
DESIGN* hssi_design() {
    // tx_p is made as a complete output pin with its own "tx_p~output" buffer, while tx_n is a
    // bare pad added by hand.
    DESIGN_BUILDER b("hssi", DEV_FAMILY_TORVIK);
    ftk_test_add_output_pin(b, "tx_p", DEV_IO_STANDARD_PCML_1V5);
    CDB_ATOM_NODE* tx_n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "tx_n");
    // Wiring the buffer's inverted output to tx_n's pad input makes tx_n the existing negative
    // side, so completing the pair needs no new atom.
    b.connect(b.atom("tx_p~output"), DB_OPORT_BUFFER_OUT_BAR, tx_n, DB_IPORT_PAD_IN);
    b.set_location(tx_n, "PIN_A2");
    return b.take();
}

struct HSSI_FIXTURE : FTK_TEST_IO_PINS {
    HSSI_FIXTURE() : FTK_TEST_IO_PINS(hssi_design()) {
        for (int pad = 0; pad < 2; ++pad) {
            // Both pads are marked as transceiver outputs, and only pad 0 as the positive side, so
            // pad 0 is positive and pad 1 negative.
            DEV_NUMBERED_DATA& data = compile.device()->get_pad_info()->get_pad(pad)->edit_data();
            data.set_bool(DEV_PAD_BOOL_IS_HSSI_OUT, true);
            data.set_bool(DEV_PAD_BOOL_IS_HSSI_POS, pad == 0);
        }
        // Only tx_p is placed, on the positive pad 0. tx_n has just its location assignment.
        place("tx_p", 0);
        // tx_p's termination is expected to end up on tx_n. tx_n's slew rate is expected to be
        // gone, because the negative pad takes the positive pad's assignments in place of its own.
        HDB_INSTANCE_ASSIGNMENTS::set_value("tx_p", ACF_OUTPUT_TERMINATION, "Series 50 Ohm");
        HDB_INSTANCE_ASSIGNMENTS::set_value("tx_n", ACF_SLEW_RATE, "0");
    }
};

}  // namespace

TEST(FtkComplementPins, TransceiverNegativePadTakesThePositiveOnesAssignments) {
    // The pair is completed once from each side. Each pass builds a fresh fixture, but the
    // assignments are global, so the pass clears them at its end.
    for (const char* visited : {"tx_n", "tx_p"}) {
        SCOPED_TRACE(visited);
        HSSI_FIXTURE f;
        EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom(visited), nullptr));
        EXPECT_STREQ(assignment("tx_n", ACF_OUTPUT_TERMINATION), "Series 50 Ohm");
        EXPECT_EQ(assignment("tx_n", ACF_SLEW_RATE), nullptr);
        EXPECT_EQ(f.io_std("tx_n"), DEV_IO_STANDARD_PCML_1V5);
        // Never the other way round.
        EXPECT_STREQ(assignment("tx_p", ACF_OUTPUT_TERMINATION), "Series 50 Ohm");
        EXPECT_EQ(assignment("tx_p", ACF_SLEW_RATE), nullptr);
        // Three atoms: tx_p, its buffer and tx_n. The existing partner is reused, so no atom is
        // added from either side.
        EXPECT_EQ(f.netlist()->get_node_count(), 3u);
        // Without this clear, the assignments copied in the first pass would still be there when
        // the second fixture sets its own values.
        HDB_INSTANCE_ASSIGNMENTS::clear();
    }
}

TEST(FtkComplementPins, FrozenTransceiverPadIsOnlyVerified) {
    HSSI_FIXTURE f;
    // Freezing tx_n forbids changing it, so visiting it can only compare the two pads. They
    // differ, so the call fails and tx_n keeps its own slew rate and no termination.
    f.freeze("tx_n");
    EXPECT_FALSE(ftk_create_complement_pin(f.env(), f.atom("tx_n"), nullptr));
    EXPECT_EQ(assignment("tx_n", ACF_OUTPUT_TERMINATION), nullptr);
    EXPECT_STREQ(assignment("tx_n", ACF_SLEW_RATE), "0");

    // Once they agree, verifying succeeds.
    f.io_manager()->set_atom_property_change_allowed(f.atom("tx_n"), true);
    ASSERT_TRUE(ftk_create_complement_pin(f.env(), f.atom("tx_p"), nullptr));
    f.freeze("tx_n");
    EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom("tx_n"), nullptr));
}

TEST(FtkComplementPins, TransceiverPadWithoutItsPartnerIsAnInternalError) {
    HSSI_FIXTURE f;
    // A partner off the transceiver pads.
    f.atom("tx_p")->set_location_index(-1);
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_complement_pin(f.env(), f.atom("tx_n"), nullptr),
                              "cut_io->is_hssi_pos(complement_atom)");
    // None at all.
    f.place("tx_p", 0);
    f.atom("tx_n")->get_input_term_by_type(DB_IPORT_PAD_IN)->disconnect();
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_complement_pin(f.env(), f.atom("tx_n"), nullptr), "complement_atom != NULL");
}

namespace {

// "se" single-ended, "frozen" LVDS but frozen, "lvds" an LVDS input with a termination
// the user assigned; "dout" an LVDS output; "bidir" an LVDS bidirectional pin.
DESIGN* lvds_design() {
    // se is single-ended and the other four pins are LVDS. Only lvds gets a user assignment, in
    // the fixture.
    DESIGN_BUILDER b("lvds", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "se");
    ftk_test_add_input_pin(b, "frozen", DEV_IO_STANDARD_LVDS);
    ftk_test_add_input_pin(b, "lvds", DEV_IO_STANDARD_LVDS);
    ftk_test_add_output_pin(b, "dout", DEV_IO_STANDARD_LVDS);
    CDB_ATOM_NODE* bidir = ftk_test_add_output_pin(b, "bidir", DEV_IO_STANDARD_LVDS);
    // Feeding the bidir pad's output into a new input buffer gives the output pin an input side as
    // well, which makes it bidirectional.
    b.connect(bidir, DB_OPORT_PAD_OUT, b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "bidir~input"), DB_IPORT_IBUF_IN);
    return b.take();
}

struct LVDS_FIXTURE : FTK_TEST_IO_PINS {
    LVDS_FIXTURE() : FTK_TEST_IO_PINS(lvds_design()) {
        // Freezing marks the pad as unchangeable, so the walk must leave it alone even though it
        // is LVDS.
        freeze("frozen");
        HDB_INSTANCE_ASSIGNMENTS::set_value("lvds", ACF_INPUT_TERMINATION, TERMINATION);
    }
};

}  // namespace

TEST(FtkComplementPins, SingleEndedAndFrozenPadsAreLeftAlone) {
    LVDS_FIXTURE f;
    FITCC_MSGR msgr(f.env());
    // The count taken before the calls lets the test show that neither pin added an atom.
    const size_t atoms = f.netlist()->get_node_count();
    for (const char* pin : {"se", "frozen"}) {
        SCOPED_TRACE(pin);
        // Leaving a pad alone still counts as success, and a messenger is passed to show that
        // nothing is said about it.
        EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom(pin), &msgr));
        EXPECT_EQ(pair_partner(f, pin), nullptr);
    }
    EXPECT_EQ(f.netlist()->get_node_count(), atoms);
    EXPECT_EQ(msgr.get_msg_count(), 0u);
}

TEST(FtkComplementPins, CreatedComplementsJoinTheNetlistAndAreAnnounced) {
    LVDS_FIXTURE f;
    const size_t atoms = f.netlist()->get_node_count();
    // The whole-netlist walk visits every pad of the LVDS fixture.
    EXPECT_TRUE(ftk_create_complement_pins(f.env()));

    // Input, output and bidirectional pins each get their negative pin on the
    // buffer's complementary port, with the pin's standard.
    EXPECT_EQ(f.netlist()->get_node_count(), atoms + 3);
    for (const char* pin : {"lvds", "dout", "bidir"}) {
        SCOPED_TRACE(pin);
        // A created complement is named after its pin with the suffix "(n)".
        const std::string complement_name = std::string(pin) + "(n)";
        CDB_ATOM_NODE* complement = f.atom(complement_name);
        ASSERT_NE(complement, nullptr);
        EXPECT_TRUE(complement->is_io_pad());
        EXPECT_EQ(f.io_std(complement_name), DEV_IO_STANDARD_LVDS);
        EXPECT_EQ(pair_partner(f, pin), complement);
        EXPECT_EQ(pair_partner(f, complement_name), f.atom(pin));
    }
    CDB_ATOM_NODE* lvds_ibuf = f.atom("lvds~input");
    // The input buffer's inverted input is driven by the new pad, and the buffer is switched to
    // differential mode.
    EXPECT_EQ(lvds_ibuf->get_input_term_by_type(DB_IPORT_IBUF_INBAR)->get_source()->get_my_node(), f.atom("lvds(n)"));
    EXPECT_TRUE(cut_cga_get_bool_data(lvds_ibuf, CGA_BOOL_DIFFERENTIAL_MODE, false));
    const CDB_ATOM_ITERM* dout_n = f.atom("dout(n)")->get_input_term_by_type(DB_IPORT_PAD_IN);
    // The output pin's negative pad hangs on the inverted output of the same output buffer.
    EXPECT_EQ(dout_n->get_source(), f.atom("dout~output")->get_output_term_by_type(DB_OPORT_BUFFER_OUT_BAR));
    // The bidirectional complement gets both pad terminals, so it can drive and receive like its
    // pin.
    EXPECT_NE(f.atom("bidir(n)")->get_output_term_by_type(DB_OPORT_PAD_OUT), nullptr);
    EXPECT_NE(f.atom("bidir(n)")->get_input_term_by_type(DB_IPORT_PAD_IN), nullptr);
    EXPECT_STREQ(assignment("lvds(n)", ACF_INPUT_TERMINATION), TERMINATION);

    // All created pins are reported in one group record with one sub-message per pin.
    const std::vector<MSG_RECORD> records = f.compile.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 184025u);
    EXPECT_EQ(records[0].text,
              "3 differential I/O pins do not have complementary pins. As a result, the Fitter automatically "
              "creates the complementary pins.");
    ASSERT_EQ(records[0].sub_messages.size(), 3u);
    EXPECT_EQ(records[0].sub_messages[0].text,
              "differential I/O pin \"lvds\" does not have a complementary pin. As a result, the Fitter "
              "automatically creates the complementary pin \"lvds(n)\".");
    // Each sub-message names the pin first and then its complement.
    EXPECT_EQ(records[0].sub_messages[0].atom_names, (std::vector<std::string>{"lvds", "lvds(n)"}));

    // Completed pairs need nothing more.
    EXPECT_TRUE(ftk_create_complement_pins(f.env()));
    EXPECT_EQ(f.netlist()->get_node_count(), atoms + 3);
    EXPECT_EQ(f.compile.capture().records().size(), 1u);
}

TEST(FtkComplementPins, OneCreatedComplementStillPostsTheGroup) {
    DESIGN_BUILDER b("one", DEV_FAMILY_DRALEN);
    ftk_test_add_input_pin(b, "lvds", DEV_IO_STANDARD_LVDS);
    FTK_TEST_IO_PINS f(b.take(), DEV_FAMILY_DRALEN);
    EXPECT_TRUE(ftk_create_complement_pins(f.env()));
    const std::vector<MSG_RECORD> records = f.compile.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 184025u);
    // rfind with position 0 checks for a prefix. Even a single created pin uses the plural group
    // wording.
    EXPECT_EQ(records[0].text.rfind("1 differential I/O pins", 0), 0u) << records[0].text;
    ASSERT_EQ(records[0].sub_messages.size(), 1u);
    // The sub-messages carry their own message number, distinct from the group's.
    EXPECT_EQ(records[0].sub_messages[0].number, 184026u);
}

TEST(FtkComplementPins, WithoutCopyingThePairIsStillDefined) {
    LVDS_FIXTURE f;
    // With copying switched off, the pair is still defined but the termination is not copied to
    // "lvds(n)".
    f.compile.set_off("ftk_copy_assignment_to_complement_pin");
    EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom("lvds"), nullptr));
    EXPECT_EQ(pair_partner(f, "lvds"), f.atom("lvds(n)"));
    EXPECT_EQ(assignment("lvds(n)", ACF_INPUT_TERMINATION), nullptr);
    // Read at every use.
    f.compile.set_on("ftk_copy_assignment_to_complement_pin");
    // Visiting lvds again with copying on copies the termination onto the complement that already
    // exists.
    EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom("lvds"), nullptr));
    EXPECT_STREQ(assignment("lvds(n)", ACF_INPUT_TERMINATION), TERMINATION);
}

// "early" is completed, "blocked" cannot be (its buffer's negative input is taken by
// an unconnected terminal), "late" would be.
TEST(FtkComplementPins, WalkStopsAtTheFirstPadThatFails) {
    DESIGN_BUILDER b("stop", DEV_FAMILY_MIRTEL);
    ftk_test_add_input_pin(b, "early", DEV_IO_STANDARD_LVDS);
    ftk_test_add_input_pin(b, "blocked", DEV_IO_STANDARD_LVDS);
    // b.input puts an unconnected terminal on the negative input of blocked's buffer, which leaves
    // no port for a new pad.
    b.input(b.atom("blocked~input"), DB_IPORT_IBUF_INBAR);
    ftk_test_add_input_pin(b, "late", DEV_IO_STANDARD_LVDS);
    FTK_TEST_IO_PINS f(b.take(), DEV_FAMILY_MIRTEL);

    // The walk reports failure as soon as blocked cannot be completed.
    EXPECT_FALSE(ftk_create_complement_pins(f.env()));
    EXPECT_NE(f.atom("early(n)"), nullptr);
    // early has been completed, while blocked and late have neither a pad nor a partner, because
    // the walk never reaches late.
    EXPECT_EQ(f.atom("blocked(n)"), nullptr);
    EXPECT_EQ(f.atom("late(n)"), nullptr);
    EXPECT_EQ(pair_partner(f, "late"), nullptr);
    // The host says why the pin cannot be completed; what was collected before the
    // failure is posted too.
    const std::vector<MSG_RECORD> records = f.compile.capture().records();
    // The host's error comes first, followed by the group record holding only early's sub-message.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, 173000u);
    EXPECT_EQ(records[0].type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(records[0].text,
              "Cannot create the complementary pin of differential pin \"blocked\": its input buffer takes it on the "
              "negative input or has a negative input already");
    EXPECT_EQ(records[1].number, 184025u);
    EXPECT_EQ(records[1].sub_messages.size(), 1u);
}

// Pseudo-differential outputs hang on the two sides of a splitter.
TEST(FtkComplementPins, PseudoDifferentialOutputs) {
    DESIGN_BUILDER b("pseudo", DEV_FAMILY_TORVIK);
    // "whole": both sides with pads; "half": the negative buffer lacks its pad;
    // "bare": the splitter's negative side is free; "plain": no splitter at all.
    for (const char* name : {"whole", "half", "bare"}) {
        const std::string base = name;
        CDB_ATOM_NODE* splitter = b.add_atom(CDB_PSEUDO_DIFF_OUT_ENUM, (base + "~splitter").c_str());
        CDB_ATOM_NODE* pad = ftk_test_add_output_pin(b, base, DEV_IO_STANDARD_DIFF_SSTL_15);
        b.connect(splitter, DB_OPORT_BUFFER_OUT, b.atom((base + "~output").c_str()), DB_IPORT_BUFFER_IN);
        (void)pad;
    }
    // whole_n is a complete output pin driven from the splitter's negative side, so both sides of
    // "whole" already have pads.
    ftk_test_add_output_pin(b, "whole_n", DEV_IO_STANDARD_DIFF_SSTL_15);
    b.connect(b.atom("whole~splitter"), DB_OPORT_BUFFER_OUT_BAR, b.atom("whole_n~output"), DB_IPORT_BUFFER_IN);
    // half's negative side has a buffer but no pad, while bare's negative side stays unconnected.
    CDB_ATOM_NODE* half_bar = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "half_bar~output");
    b.connect(b.atom("half~splitter"), DB_OPORT_BUFFER_OUT_BAR, half_bar, DB_IPORT_BUFFER_IN);
    // plain is a differential output with no splitter in front of its buffer.
    ftk_test_add_output_pin(b, "plain", DEV_IO_STANDARD_DIFF_SSTL_15);
    FTK_TEST_IO_PINS f(b.take());

    // The negative pad found from either side pairs with the positive one first.
    EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom("whole_n"), nullptr));
    EXPECT_EQ(pair_partner(f, "whole"), f.atom("whole_n"));
    // Passing nullptr skips the optional out-argument. Given a pointer, the lookup reports that
    // the partner found is the positive pin.
    EXPECT_EQ(f.env()->get_cut_atom_io()->get_differential_pair_partner(f.atom("whole_n"), nullptr),
              f.atom("whole"));
    bool partner_first = false;
    f.env()->get_cut_atom_io()->get_differential_pair_partner(f.atom("whole_n"), &partner_first);
    EXPECT_TRUE(partner_first);

    // The buffer without a pad gets one; it is no created pin, so nothing is said.
    FITCC_MSGR msgr(f.env());
    // The existing negative buffer only gets a pad. This is not counted as a created pin, so the
    // messenger stays at 0.
    EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom("half"), &msgr));
    ASSERT_NE(f.atom("half(n)"), nullptr);
    EXPECT_EQ(f.atom("half(n)")->get_input_term_by_type(DB_IPORT_PAD_IN)->get_source()->get_my_node(), half_bar);
    EXPECT_EQ(msgr.get_msg_count(), 0u);

    // A free side gets a new buffer and pad.
    EXPECT_TRUE(ftk_create_complement_pin(f.env(), f.atom("bare"), &msgr));
    ASSERT_NE(f.atom("bare(n)"), nullptr);
    const CDB_ATOM_NODE* bare_bar = f.atom("bare(n)")->get_input_term_by_type(DB_IPORT_PAD_IN)->get_source()->get_my_node();
    EXPECT_TRUE(bare_bar->is_io_obuf());
    EXPECT_EQ(bare_bar->get_input_term_by_type(DB_IPORT_BUFFER_IN)->get_source()->get_my_node(),
              f.atom("bare~splitter"));
    EXPECT_EQ(msgr.get_msg_count(), 1u);

    // Without a splitter the pin cannot be completed.
    const size_t atoms = f.netlist()->get_node_count();
    // Without a splitter there is no negative side to use, so the call fails and adds no atom.
    EXPECT_FALSE(ftk_create_complement_pin(f.env(), f.atom("plain"), &msgr));
    EXPECT_EQ(f.netlist()->get_node_count(), atoms);
}

TEST(FtkComplementPins, LegalityChecksVisitEveryCandidate) {
    DESIGN_BUILDER b("checks", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "a");
    ftk_test_add_output_pin(b, "b");
    // The two unconnected splitters are the pseudo-differential candidates, and a and b are the
    // true-differential ones.
    b.add_atom(CDB_PSEUDO_DIFF_OUT_ENUM, "s0");
    b.add_atom(CDB_PSEUDO_DIFF_OUT_ENUM, "s1");
    FTK_TEST_IO_PINS f(b.take());

    // Without forced failures both checks pass.
    EXPECT_TRUE(ftk_check_legality_for_true_diff(f.env()));
    EXPECT_TRUE(ftk_check_legality_for_pseudo_diff_out(f.env()));
    fitcc_trace_clear();
    // The setting makes the two named host checks fail. Clearing the trace first leaves only the
    // calls made after that point.
    f.compile.set_setting("host_fail_ops",
                          "CUT_ATOM_IO::check_legality_for_true_diff,CUT_ATOM_IO::check_legality_for_pseudo_diff_out");
    EXPECT_FALSE(ftk_check_legality_for_true_diff(f.env()));
    EXPECT_FALSE(ftk_check_legality_for_pseudo_diff_out(f.env()));
    // Both candidates are traced for each check, so a failing candidate does not stop the loop.
    EXPECT_EQ(trace_args("CUT_ATOM_IO::check_legality_for_true_diff"),
              (std::vector<std::string>{"a~input, true", "b~output, true"}));
    EXPECT_EQ(trace_args("CUT_ATOM_IO::check_legality_for_pseudo_diff_out"),
              (std::vector<std::string>{"s0, true", "s1, true"}));
}

// The default designs carry an LVDS input without its negative pin; the Torvik one also
// the positive pins of its LVDS channels.
TEST(FtkComplementPins, WholeCompileCreatesTheDefaultDesignsComplement) {
    const std::vector<std::string> channel_pins = {"lvds_in", "lvds_tx", "lvds_rx", "lvds_dpa_rx", "lvds_cdr_rx"};
    const std::vector<std::string> input_only = {"lvds_in"};
    // The Mirtel design's receiver has both pins, the negative one without a standard,
    // which promotion gives LVDS.
    const struct {
        DEV_FAMILY_ENUM family;
        const std::vector<std::string>& pins;
        // Expected number of records with number 184027, which the code ties to the standard
        // promotion step.
        size_t promoted;
    } cases[] = {{DEV_FAMILY_TORVIK, channel_pins, 0},
                 {DEV_FAMILY_DRALEN, input_only, 0},
                 {DEV_FAMILY_MIRTEL, input_only, 1}};
    for (const auto& c : cases) {
        const DEV_FAMILY_ENUM family = c.family;
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        ASSERT_TRUE(compile.run());
        // Exactly one group record is expected per compile.
        const std::vector<MSG_RECORD> groups = compile.capture().records_with_number(184025);
        ASSERT_EQ(groups.size(), 1u);
        // The group text starts with the number of pins created for that family.
        EXPECT_EQ(groups[0].text.rfind(std::to_string(c.pins.size()) + " differential I/O pins", 0), 0u);
        ASSERT_EQ(groups[0].sub_messages.size(), c.pins.size());
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        for (size_t i = 0; i < c.pins.size(); ++i) {
            const std::string negative = c.pins[i] + "(n)";
            // The sub-messages follow the order of c.pins, each naming the pin and then its "(n)"
            // complement.
            EXPECT_EQ(groups[0].sub_messages[i].atom_names, (std::vector<std::string>{c.pins[i], negative}));
            EXPECT_NE(netlist->find_node_by_name(netlist->get_name_table()->find(negative.c_str())), nullptr);
        }
        // The promotion step posted its collector; nothing of this was skipped.
        EXPECT_EQ(compile.capture().count_with_number(184027), c.promoted);
        EXPECT_EQ(compile.capture().count_with_number(184029), 0u);
        for (const char* skipped : {"FTK_CHANGE_IO_STD_UTIL", "ftk_create_complement_pins",
                                    "ftk_check_legality_for_true_diff", "ftk_check_legality_for_pseudo_diff_out"}) {
            // A debug line ending in "not available" would mean that step was skipped, so none may
            // appear.
            EXPECT_FALSE(compile.capture().has_debug_line_containing(std::string(skipped) + " not available"));
        }
        EXPECT_TRUE(compile.capture().has_debug_line_containing("FTK_PERIPHERY_PLACEMENT_UTIL::auto_promote_io_std()"));
        // Every library object the compile made must be released by the end of the run.
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}
