// Pins and their I/O standards, differential buffers and pairs, and the I/O manager's
// rules for changing and copying I/O settings.
#include <gtest/gtest.h>

#include <string>

#include "host/acf/acf_variables.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// Builds, on the Dralen family, an LVDS input "in", a DIFF_SSTL_15 output "out", an input "plain"
// with no standard given, an output "both" whose pad also feeds an input buffer, a pad "taken" on
// the negative output of "both", and a register "reg" that is no pin.
DESIGN* pins_design() {
    DESIGN_BUILDER b("pins", DEV_FAMILY_DRALEN);
    ftk_test_add_input_pin(b, "in", DEV_IO_STANDARD_LVDS);
    ftk_test_add_output_pin(b, "out", DEV_IO_STANDARD_DIFF_SSTL_15);
    ftk_test_add_input_pin(b, "plain");
    CDB_ATOM_NODE* both = ftk_test_add_output_pin(b, "both", DEV_IO_STANDARD_LVDS);
    // Driving an input buffer from the output pin's pad makes "both" bidirectional, as the first
    // test checks.
    b.connect(both, DB_OPORT_PAD_OUT, b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "both~input"), DB_IPORT_IBUF_IN);
    // The output side of "both" is taken already, so it has no room for a complement.
    CDB_ATOM_NODE* taken = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "taken");
    b.connect(b.atom("both~output"), DB_OPORT_BUFFER_OUT_BAR, taken, DB_IPORT_PAD_IN);
    b.add_atom(CDB_ATOM_BASIC_FF, "reg");
    return b.take();
}

}  // namespace

TEST(CutAtomIoPins, StandardsKindsAndDescriptors) {
    FTK_TEST_IO_PINS f(pins_design(), DEV_FAMILY_DRALEN);
    // A pin with no standard of its own reports the default standard.
    EXPECT_EQ(f.io_std("plain"), CUT_ATOM_IO_DEFAULT_IO_STANDARD);
    EXPECT_EQ(f.io_std("in"), DEV_IO_STANDARD_LVDS);

    FIOMGR_IO_MANAGER* io = f.io_manager();
    struct CASE {
        const char* pin;
        bool differential;
        bool true_differential;
    };
    // LVDS counts as differential and true differential, DIFF_SSTL_15 counts as differential only,
    // and the default standard counts as neither.
    for (const CASE& c : {CASE{"in", true, true}, CASE{"out", true, false}, CASE{"plain", false, false}}) {
        SCOPED_TRACE(c.pin);
        EXPECT_EQ(io->is_differential_io_std(f.atom(c.pin)), c.differential);
        EXPECT_EQ(io->is_true_differential_io_std(f.atom(c.pin)), c.true_differential);
    }
    EXPECT_TRUE(CUT_ATOM_IO::is_input_pin(f.atom("in")));
    EXPECT_TRUE(CUT_ATOM_IO::is_output_pin(f.atom("out")));
    EXPECT_TRUE(CUT_ATOM_IO::is_bidir_pin(f.atom("both")));
    EXPECT_FALSE(CUT_ATOM_IO::is_input_pin(f.atom("both")));

    // The call fills one default descriptor per standard index, and the array is sized to
    // DEV_IO_STANDARD_MAX so that every standard has a slot.
    DEV_IO_STANDARD_DESC* descriptors[DEV_IO_STANDARD_MAX];
    CUT_ATOM_IO::find_default_io_std_descriptor(descriptors, nullptr);
    EXPECT_EQ(descriptors[DEV_IO_STANDARD_LVDS],
              f.compile.device()->get_pad_info()->get_default_desc_for_io_standard(DEV_IO_STANDARD_LVDS));
    // Entries without a default descriptor stay null, as HSUL_12 and index 0 do here.
    EXPECT_EQ(descriptors[DEV_IO_STANDARD_HSUL_12], nullptr);
    EXPECT_EQ(descriptors[0], nullptr);
}

TEST(CutAtomIoPins, ChangingAStandardNeedsAChangeablePad) {
    FTK_TEST_IO_PINS f(pins_design(), DEV_FAMILY_DRALEN);
    FIOMGR_IO_MANAGER* io = f.io_manager();
    // A change succeeds only on a pad whose properties may change and only with a standard below
    // DEV_IO_STANDARD_MAX; the register is no pad, so it is refused.
    EXPECT_TRUE(io->change_io_std(f.atom("plain"), DEV_IO_STANDARD_SSTL_15, nullptr));
    EXPECT_EQ(f.io_std("plain"), DEV_IO_STANDARD_SSTL_15);
    EXPECT_FALSE(io->change_io_std(f.atom("plain"), DEV_IO_STANDARD_MAX, nullptr));
    EXPECT_FALSE(io->change_io_std(f.atom("reg"), DEV_IO_STANDARD_SSTL_15, nullptr));
    // Once the pin is frozen, its changes are refused and its SSTL-15 standard stays as it was.
    f.freeze("plain");
    EXPECT_FALSE(io->atom_property_change_allowed_by_qid(f.atom("plain")));
    EXPECT_FALSE(io->change_io_std(f.atom("plain"), DEV_IO_STANDARD_LVDS, nullptr));
    EXPECT_EQ(f.io_std("plain"), DEV_IO_STANDARD_SSTL_15);
    // A null atom is never allowed a change.
    EXPECT_FALSE(io->atom_property_change_allowed_by_qid(nullptr));
}

TEST(CutAtomIoPins, CopyingOrVerifyingSettings) {
    FTK_TEST_IO_PINS f(pins_design(), DEV_FAMILY_DRALEN);
    FIOMGR_IO_MANAGER* io = f.io_manager();
    HDB_INSTANCE_ASSIGNMENTS::set_value("in", ACF_INPUT_TERMINATION, "Differential");
    HDB_INSTANCE_ASSIGNMENTS::set_value("plain", ACF_WEAK_PULL_UP, "On");
    // With the last argument true, the call only compares: "in" has a termination and "plain" has
    // a weak pull-up, so the two differ, the call returns false and nothing changes.
    EXPECT_FALSE(io->copy_or_verify_io_assignments(f.atom("in"), f.atom("plain"), true));
    // With false, the call copies: "plain" takes the termination, loses the pull-up that "in"
    // lacks, and takes the LVDS standard, after which a comparison passes.
    EXPECT_TRUE(io->copy_or_verify_io_assignments(f.atom("in"), f.atom("plain"), false));
    const HDB_OPTION_INTERFACE* plain = HDB_INSTANCE_ASSIGNMENTS::find("plain");
    EXPECT_STREQ(plain->get_value(ACF_INPUT_TERMINATION), "Differential");
    EXPECT_EQ(plain->get_value(ACF_WEAK_PULL_UP), nullptr);
    EXPECT_EQ(f.io_std("plain"), DEV_IO_STANDARD_LVDS);
    EXPECT_TRUE(io->copy_or_verify_io_assignments(f.atom("in"), f.atom("plain"), true));
    // A frozen pin takes nothing.
    f.freeze("out");
    EXPECT_FALSE(io->copy_or_verify_io_assignments(f.atom("in"), f.atom("out"), false));
    EXPECT_EQ(f.io_std("out"), DEV_IO_STANDARD_DIFF_SSTL_15);
    // Each refusal says which pins.
    const std::vector<MSG_RECORD> differ = f.compile.capture().records_with_number(171003);
    ASSERT_EQ(differ.size(), 1u);
    EXPECT_EQ(differ[0].text, "The I/O settings of pin plain differ from those of its differential partner in");
    const std::vector<MSG_RECORD> refused = f.compile.capture().records_with_number(171004);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].text, "The I/O settings of pin in cannot be copied to its differential partner out");
}

TEST(CutAtomIoPins, ComplementsAndPairs) {
    FTK_TEST_IO_PINS f(pins_design(), DEV_FAMILY_DRALEN);
    CUT_ATOM_IO* cut_io = f.env()->get_cut_atom_io();
    MEM_MANAGER& segment = MEM_MANAGER::get_default_segment();
    CUT_ATOM_NODE_LIST new_atoms;

    // The output side of "both" has its negative pad: found from both ends.
    bool first = true;
    EXPECT_EQ(cut_io->get_complement_pad_atom_if_exists(f.atom("both"), &first), f.atom("taken"));
    // first comes back false because "taken" is the second, negative side of the pair; asked from
    // "taken", "both" is the first side, so the flag comes back true.
    EXPECT_FALSE(first);
    EXPECT_EQ(cut_io->get_complement_pad_atom_if_exists(f.atom("taken"), &first), f.atom("both"));
    EXPECT_TRUE(first);
    // Nothing is made where one side has no room.
    EXPECT_EQ(cut_io->create_lvds_complement_atom(segment, f.atom("both"), true, new_atoms), nullptr);
    EXPECT_TRUE(new_atoms.empty());
    EXPECT_EQ(f.atom("both~input")->get_input_term_by_type(DB_IPORT_IBUF_INBAR), nullptr);
    // A pseudo-differential output without a splitter has no place for one either.
    EXPECT_EQ(cut_io->create_lvds_complement_atom(segment, f.atom("out"), false, new_atoms), nullptr);
    EXPECT_EQ(cut_io->create_lvds_complement_atom(segment, f.atom("reg"), true, new_atoms), nullptr);
    EXPECT_TRUE(new_atoms.empty());
    // The two pins' refusals say why; an atom that is no pin is no pin to complete.
    const std::vector<MSG_RECORD> refusals = f.compile.capture().records_with_number(173000);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_NE(refusals[0].text.find("\"both\""), std::string::npos) << refusals[0].text;
    EXPECT_NE(refusals[1].text.find("\"out\": a pseudo-differential output needs a splitter"), std::string::npos)
        << refusals[1].text;

    // For the LVDS input, a new negative pad "in(n)" is made with the same standard and added to
    // new_atoms, and it is inserted into the design before it is looked up as a complement.
    CDB_ATOM_NODE* in_n = cut_io->create_lvds_complement_atom(segment, f.atom("in"), true, new_atoms);
    ASSERT_NE(in_n, nullptr);
    ASSERT_EQ(new_atoms.size(), 1u);
    EXPECT_EQ(new_atoms[0], in_n);
    EXPECT_STREQ(in_n->get_string_hpath(), "in(n)");
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(in_n), DEV_IO_STANDARD_LVDS);
    f.env()->get_design()->insert_atom(in_n, false);
    EXPECT_EQ(cut_io->get_complement_pad_atom_if_exists(f.atom("in"), &first), in_n);
    // The made pad is the second side of the pair, so first is false.
    EXPECT_FALSE(first);

    // A defined pair wins over the buffers and keeps its order.
    cut_io->define_differential_pair(f.atom("plain"), f.atom("in"));
    // The defined pair lists "plain" first, so asked from "in" the complement is "plain" with
    // first true, and asked from "plain" the partner is "in" with first false.
    EXPECT_EQ(cut_io->get_complement_pad_atom_if_exists(f.atom("in"), &first), f.atom("plain"));
    EXPECT_TRUE(first);
    EXPECT_EQ(cut_io->get_differential_pair_partner(f.atom("plain"), &first), f.atom("in"));
    EXPECT_FALSE(first);
}

// Builds a differential input buffer fed by "p" on its true input and "n" on its bar input, and a
// differential output buffer that drives "q" and "qn" from its true and bar outputs.
TEST(CutAtomIoPins, DifferentialBuffersTellTheirPadsApart) {
    DESIGN_BUILDER b("diff", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* p = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "p");
    CDB_ATOM_NODE* n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "n");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "ibuf");
    b.connect(p, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(n, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
    CDB_ATOM_NODE* q = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "q");
    CDB_ATOM_NODE* qn = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "qn");
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf");
    b.connect(obuf, DB_OPORT_BUFFER_OUT, q, DB_IPORT_PAD_IN);
    b.connect(obuf, DB_OPORT_BUFFER_OUT_BAR, qn, DB_IPORT_PAD_IN);
    FTK_TEST_IO_PINS f(b.take(), DEV_FAMILY_DRALEN);

    const struct {
        const char* pad;
        const char* ibuf;
        const char* obuf;
        bool negative;
    } cases[] = {{"p", "ibuf", nullptr, false},
                 {"n", "ibuf", nullptr, true},
                 {"q", nullptr, "obuf", false},
                 {"qn", nullptr, "obuf", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pad);
        // Both negative flags start at the opposite of the expected value, so a match proves that
        // the call wrote them.
        bool in_negative = !c.negative;
        bool out_negative = !c.negative;
        EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(f.atom(c.pad), &in_negative), c.ibuf ? f.atom(c.ibuf) : nullptr);
        EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(f.atom(c.pad), &out_negative), c.obuf ? f.atom(c.obuf) : nullptr);
        // Only the flag for the buffer the pad actually has is checked, because the other call
        // finds no buffer.
        EXPECT_EQ(c.ibuf ? in_negative : out_negative, c.negative);
        EXPECT_EQ(f.atom(c.pad)->is_used_as_input(), c.ibuf != nullptr);
        EXPECT_EQ(f.atom(c.pad)->is_used_as_output(), c.obuf != nullptr);
    }
    // The second argument picks the positive pad when true and the negative pad when false.
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(f.atom("ibuf"), true), f.atom("p"));
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(f.atom("ibuf"), false), f.atom("n"));
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(f.atom("obuf"), true), f.atom("q"));
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(f.atom("obuf"), false), f.atom("qn"));
    // The buffer itself is not counted as used as an input; only its pads are.
    EXPECT_FALSE(f.atom("ibuf")->is_used_as_input());
}

// On Torvik, "user" is assigned LVDS, "misspelt" a lower-case name, "both" a fitter-set
// DIFF_SSTL_15 plus a user LVDS assignment, and "none" nothing at all.
TEST(CutAtomIoPins, TheUsersStandardAssignmentUnlessTheFitterSetOne) {
    DESIGN_BUILDER b("assigned", DEV_FAMILY_TORVIK);
    b.set_assignment(ftk_test_add_input_pin(b, "user"), ACF_IO_STANDARD, "LVDS");
    // Standard names are matched by case: "LVDS" is taken, but "lvds" matches no standard.
    b.set_assignment(ftk_test_add_input_pin(b, "misspelt"), ACF_IO_STANDARD, "lvds");
    b.set_assignment(ftk_test_add_input_pin(b, "both", DEV_IO_STANDARD_DIFF_SSTL_15), ACF_IO_STANDARD, "LVDS");
    ftk_test_add_input_pin(b, "none");
    FTK_TEST_IO_PINS f(b.take());
    EXPECT_EQ(f.io_std("user"), DEV_IO_STANDARD_LVDS);
    // The flag reflects whether the user gave a standard assignment, which "none" lacks.
    EXPECT_TRUE(f.io_manager()->is_io_standard_asgn_specified(f.atom("user")));
    // Without a standard of its name, the device's default (SSTL-15 on Torvik).
    EXPECT_EQ(f.io_std("misspelt"), DEV_IO_STANDARD_SSTL_15);
    EXPECT_EQ(f.io_std("none"), DEV_IO_STANDARD_SSTL_15);
    EXPECT_FALSE(f.io_manager()->is_io_standard_asgn_specified(f.atom("none")));
    // A standard the fitter set on the atom wins over the user's LVDS assignment.
    EXPECT_EQ(f.io_std("both"), DEV_IO_STANDARD_DIFF_SSTL_15);
    // Setting the standard through the CGA data overrides the user's assignment as well.
    ASSERT_TRUE(CUT_ATOM_IO::set_atom_io_std_using_cga(f.atom("user"), DEV_IO_STANDARD_SSTL_15));
    EXPECT_EQ(f.io_std("user"), DEV_IO_STANDARD_SSTL_15);
}

namespace {

// The user's location assignment of the pin to the pad, as the design view keeps it.
void cut_user_put(FTK_TEST_IO_PINS& f, const char* name, int pad) {
    // Converts the pad's global id to an x, y and sub-location on the die, then records a locked
    // location constraint whose source is the user, as a constraint rather than a placement.
    const DYGR_DIE_INFO* die = f.compile.device()->get_die_info()->get_dygr_die_info();
    const auto gid = static_cast<DEV_GLOBAL_ID>(
        f.compile.device()->get_pad_info()->get_pad(pad)->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    DEV_LOCATION place;
    // A pad with no location on the die fails the test here.
    ASSERT_TRUE(die->get_location(gid, place));
    const FMAIN_LOCKED_CONSTRAINT locked(place[DEV_LOCATION_X], place[DEV_LOCATION_Y], place[DEV_LOCATION_SUB_LOCATION]);
    f.env()->get_design()->add_atom_location_constraint(static_cast<int>(f.atom(name)->get_id()),
                                                        FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                                        FMAIN_USER_ASSIGNMENT_SOURCE);
}

}  // namespace

// A pin's complement is its differential partner wherever the placer puts the pins: a
// stranger on the partner pad is none, the partner is one before placement too, and a
// partner placed off the pair's second pad is none there.
TEST(CutAtomIoPins, TheComplementIsThePartnerNotTheNeighbour) {
    DESIGN_BUILDER b("complements", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "p", DEV_IO_STANDARD_LVDS);
    ftk_test_add_input_pin(b, "q");
    ftk_test_add_input_pin(b, "r");
    FTK_TEST_IO_PINS f(b.take());
    const DEV_PAD_INFO* pad_info = f.compile.device()->get_pad_info();
    const int a = f.pad_named("PIN_A3");
    ASSERT_GE(a, 0);
    // Reads, from the pad data, the pad that pairs with PIN_A3 for LVDS.
    const int partner = pad_info->get_pad(a)->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID);
    int other = 0;
    while (other == a || other == partner) ++other;
    CUT_ATOM_IO* cut_io = f.env()->get_cut_atom_io();
    // Returns the complement's hierarchical path, or an empty string when there is none.
    const auto complement = [&](const char* name) {
        const CDB_ATOM_NODE* found = cut_io->get_complement_io(f.atom(name));
        return found == nullptr ? std::string() : std::string(found->get_string_hpath());
    };

    f.place("p", a);
    cut_user_put(f, "q", partner);
    f.place("r", partner);
    // "p" sits on the true pad, while "r" is placed on its partner pad and "q" is assigned to it;
    // neither is p's differential partner, so no pin has a complement.
    EXPECT_EQ(complement("p"), "");
    EXPECT_EQ(complement("q"), "");
    EXPECT_EQ(complement("r"), "");

    CUT_ATOM_NODE_LIST new_atoms;
    CDB_ATOM_NODE* p_n = cut_io->create_lvds_complement_atom(MEM_MANAGER::get_default_segment(), f.atom("p"), true,
                                                             new_atoms);
    ASSERT_NE(p_n, nullptr);
    // The new atoms must be in the design before the complement lookups can see them.
    for (CDB_ATOM_NODE* atom : new_atoms) f.env()->get_design()->insert_atom(atom, false);
    EXPECT_EQ(complement("p"), "p(n)");
    EXPECT_EQ(complement("p(n)"), "p");
    // Placed off the pair's second pad, "p(n)" is no complement; put back on that pad, it is one
    // again.
    f.place("p(n)", other);
    EXPECT_EQ(complement("p"), "");
    f.place("p(n)", partner);
    EXPECT_EQ(complement("p"), "p(n)");
    EXPECT_EQ(complement("p(n)"), "p");
    // Clearing p's location index still leaves p(n) naming p as its complement.
    f.atom("p")->set_location_index(-1);
    EXPECT_EQ(complement("p(n)"), "p");
    // Once its made complement is deleted, "p" has none.
    f.env()->get_design()->delete_atom(p_n);
    EXPECT_EQ(complement("p"), "");

    // A pair the complement-pin step defines is the complement too.
    cut_io->define_differential_pair(f.atom("p"), f.atom("q"));
    EXPECT_EQ(complement("p"), "q");
    EXPECT_EQ(complement("q"), "p");
}
