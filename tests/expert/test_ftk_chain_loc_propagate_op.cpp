/*
 * Tests the chain-location propagation op on Torvik designs. The parameterised test builds one
 * design with carry, shared-arithmetic, constant-tied, doubly used, idle and register-fed cells.
 * It asks the op, cell by cell, whether that cell heads a chain and which atom it reports as next.
 * A second test gives only the first cell of a three-cell carry chain a location, runs the op, and
 * checks that both later cells gain a location constraint. Each parameter case compiles a fresh
 * copy of the design, so no netlist state carries from one case to the next.
 */
#include <string>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_chain_loc_propagate_op.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// Cells named after what they are to the family's chain rules.
DESIGN* make_chain_cases() {
    // The fixture wraps a design builder for the Torvik family; `builder` adds the connections,
    // and `logic.take()` at the end hands the finished design to the caller.
    FTK_TEST_LOGIC_DESIGN logic(DEV_FAMILY_TORVIK, "chains");
    DESIGN_BUILDER& builder = logic.builder();
    CDB_ATOM_NODE* in = logic.add_input("in");

    // A carry chain head -> mid -> tail.
    CDB_ATOM_NODE* head = logic.add_lcell("head");
    // Only `head` has no carry-in driver, so the cases expect it alone of these three to be a
    // head.
    CDB_ATOM_NODE* mid = logic.add_lcell("mid");
    CDB_ATOM_NODE* tail = logic.add_lcell("tail");
    // Each COUT-to-CIN connection links a cell to its successor: `head` reports `mid` as next, and
    // `mid` reports `tail`.
    builder.connect(head, DB_OPORT_COUT, mid, DB_IPORT_CIN);
    builder.connect(mid, DB_OPORT_COUT, tail, DB_IPORT_CIN);

    // A head whose carry input is tied to a constant: connected, but without a source.
    CDB_ATOM_NODE* tied_head = logic.add_lcell("tied_head");
    // Tying CIN to ground connects the port without giving it a source atom, and the cases still
    // expect `tied_head` to count as a head.
    builder.tie_to_gnd(tied_head, DB_IPORT_CIN);
    builder.connect(tied_head, DB_OPORT_COUT, logic.add_lcell("tied_next"), DB_IPORT_CIN);

    // A shared-arithmetic chain.
    CDB_ATOM_NODE* share_head = logic.add_lcell("share_head");
    CDB_ATOM_NODE* share_next = logic.add_lcell("share_next");
    // `share_head` heads this chain through SHAREOUT/SHAREIN. `share_next` drives nothing further,
    // so the cases expect it to report no next atom.
    builder.connect(share_head, DB_OPORT_SHAREOUT, share_next, DB_IPORT_SHAREIN);

    // Both chain outputs used: the carry wins.
    CDB_ATOM_NODE* both = logic.add_lcell("both");
    // `both` drives a carry chain and a share chain; the cases expect `both_carry` as its next
    // atom, so COUT is chosen over SHAREOUT.
    builder.connect(both, DB_OPORT_COUT, logic.add_lcell("both_carry"), DB_IPORT_CIN);
    builder.connect(both, DB_OPORT_SHAREOUT, logic.add_lcell("both_share"), DB_IPORT_SHAREIN);

    // Chain outputs that exist but drive nothing, and a register on a chain output.
    CDB_ATOM_NODE* idle = logic.add_lcell("idle");
    // Marking both chain outputs as design outputs leaves them without a chain sink. `idle` is
    // therefore expected to be neither a head nor to have a next atom.
    builder.output(idle, DB_OPORT_COUT);
    builder.output(idle, DB_OPORT_SHAREOUT);
    logic.drive(in, idle, DB_IPORT_DATAA);
    CDB_ATOM_NODE* ff = logic.add_register("ff");
    // Here the sink is a register's data input rather than CIN. The cases still expect `ff` as the
    // atom after `tail`, while `ff` itself is no head and has no next.
    builder.connect(tail, DB_OPORT_COUT, ff, DB_IPORT_DATAIN);
    return logic.take();
}

// One expected result per cell: its atom name, whether it heads a chain, and the name of the atom
// the op should report as next.
struct CHAIN_CASE {
    const char* atom;
    bool is_head;
    const char* next;  // null: the chain ends here
};

// gtest calls this to print a case, so a failing case is named by its atom rather than shown as
// raw bytes.
void PrintTo(const CHAIN_CASE& chain_case, std::ostream* out) { *out << chain_case.atom; }

class FtkChainLocPropagate : public testing::TestWithParam<CHAIN_CASE> {};

}  // namespace

TEST_P(FtkChainLocPropagate, FollowsTheFamilysChainRules) {
    const CHAIN_CASE& chain_case = GetParam();
    // Each case compiles its own design, so no earlier case's netlist changes can affect this one.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, make_chain_cases());
    FITCC_ENV* env = compile.setup();
    FTK_CHAIN_LOC_PROPAGATE_OP op(env);
    CDB_ATOM_NODE* atom = ftk_test_env_atom(env, chain_case.atom);
    // Stops the case when the name is not found, so the op is never handed a null atom.
    ASSERT_NE(atom, nullptr);

    EXPECT_EQ(op.carry_chain_is_head(atom), chain_case.is_head);
    // The expected name is resolved to an atom pointer in the same environment; a null `next`
    // means the op must return nullptr.
    EXPECT_EQ(op.carry_chain_get_next_atom(atom), chain_case.next ? ftk_test_env_atom(env, chain_case.next) : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cells, FtkChainLocPropagate,
                         testing::Values(CHAIN_CASE{"head", true, "mid"}, CHAIN_CASE{"mid", false, "tail"},
                                         CHAIN_CASE{"tail", false, "ff"}, CHAIN_CASE{"tied_head", true, "tied_next"},
                                         CHAIN_CASE{"share_head", true, "share_next"},
                                         CHAIN_CASE{"share_next", false, nullptr},
                                         CHAIN_CASE{"both", true, "both_carry"}, CHAIN_CASE{"idle", false, nullptr},
                                         CHAIN_CASE{"ff", false, nullptr}));

// Checks that the op copies the head's location constraint to the rest of its chain and counts the
// atoms it gave one.
TEST(FtkChainLocPropagate, GivesTheHeadsAssignmentToItsChain) {
    FTK_TEST_LOGIC_DESIGN logic(DEV_FAMILY_TORVIK, "chain");
    const std::vector<CDB_ATOM_NODE*> cells = logic.add_carry_chain("add", 3);
    // Only `add[0]` gets a location, so any constraint on `add[1]` or `add[2]` afterwards can only
    // have come from the op.
    logic.set_location(cells[0], "LAB_X1_Y1_N0");
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, logic.take());
    FITCC_ENV* env = compile.setup();
    const FITCC_DESIGN* design = env->get_design();
    const CDB_ATOM_NODE* head = ftk_test_env_atom(env, "add[0]");
    // Precondition: the head's constraint must survive compilation, or the propagation checks
    // below would prove nothing.
    ASSERT_FALSE(design->get_atom_location_constraint(static_cast<int>(head->get_id())).is_empty());
    FTK_CHAIN_LOC_PROPAGATE_OP op(env);

    EXPECT_TRUE(op.work());

    // The count is 2, for `add[1]` and `add[2]`: the head already held its location and is not
    // counted.
    EXPECT_EQ(op.get_num_propagated(), 2u);
    for (const char* member : {"add[1]", "add[2]"}) {
        const CDB_ATOM_NODE* atom = ftk_test_env_atom(env, member);
        EXPECT_FALSE(design->get_atom_location_constraint(static_cast<int>(atom->get_id())).is_empty()) << member;
    }
    // A null atom trips the op's internal check, whose message contains "atom != 0".
    FTK_EXPECT_INTERNAL_ERROR(op.carry_chain_get_next_atom(nullptr), "atom != 0");
}
