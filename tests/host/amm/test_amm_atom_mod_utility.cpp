// The atom-modification utility really rewires the netlist: created atoms, moved
// input connections, duplicates and merges, each edit recorded in the RDB table.
#include <string>

#include <gtest/gtest.h>

#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_rdb_table.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// pad -> ibuf -> dll; lut "a" drives luts "b" and "c"; two clock buffers fed by the
// ibuf, one driving "b", the other "c".
DESIGN* make_design() {
    // The netlist every AmmTest starts from: the pad feeds an input buffer, which clocks "dll",
    // feeds LUT "a" and feeds both clock buffers; "a" drives the DATAA inputs of "b" and "c", g0
    // drives b's DATAB and g1 drives c's DATAB.
    DESIGN_BUILDER b("amm", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "pin");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin~input");
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dll, DB_IPORT_CLK);
    CDB_ATOM_NODE* a = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "a");
    CDB_ATOM_NODE* lut_b = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "b");
    CDB_ATOM_NODE* lut_c = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "c");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, a, DB_IPORT_DATAA);
    b.tie_to_gnd(a, DB_IPORT_DATAB);
    b.set_lutmask(a, CGA_LUTMASK_SUM, 2, 0x8);
    b.connect(a, DB_OPORT_COMBOUT, lut_b, DB_IPORT_DATAA);
    // The trailing true makes c's DATAA connection inverted; the copy, duplicate and adopt tests
    // check that this inversion is carried along.
    b.connect(a, DB_OPORT_COMBOUT, lut_c, DB_IPORT_DATAA, true);
    CDB_ATOM_NODE* g0 = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "g0");
    CDB_ATOM_NODE* g1 = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "g1");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, g0, DB_IPORT_IN_CLK);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, g1, DB_IPORT_IN_CLK);
    b.connect(g0, DB_OPORT_CLOCK_OUT, lut_b, DB_IPORT_DATAB);
    b.connect(g1, DB_OPORT_CLOCK_OUT, lut_c, DB_IPORT_DATAB);
    return b.take();
}

class AmmTest : public ::testing::Test {
protected:
    // Members initialize in declaration order, so this order is required: the compile is set up
    // before env is read, and the table is bound to env before the utility is created with it.
    FTK_TEST_COMPILE compile{DEV_FAMILY_TORVIK, make_design()};
    FITCC_ENV* env = compile.setup();
    FITCC_RDB_TABLE table{env};
    AMM_ATOM_MOD_UTILITY* amm = env->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_FITTER, &table, false);

    // Frees only the fixture's own utility; a test that creates another utility frees that one
    // itself.
    void TearDown() override { env->free_atom_mod_utility_for_algorithm(amm); }

    // Returns null when the name is no longer in the name table, which lets a test see that an
    // atom was deleted.
    CDB_ATOM_NODE* atom(const char* name) const {
        const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
        const HDB_INSTANCE_NAME* found = netlist->get_name_table()->find(name);
        return found != nullptr ? netlist->find_node_by_name(found) : nullptr;
    }
    // Null both for a missing input and for an input with no source, so a test can compare against
    // an expected atom without checking first.
    static CDB_ATOM_NODE* source_atom(const CDB_ATOM_ITERM* iterm) {
        return iterm != nullptr && iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
    }
};

TEST_F(AmmTest, InsertsAnAtomBetweenABufferAndItsLoad) {
    CDB_ATOM_NODE* ibuf = atom("pin~input");
    CDB_ATOM_NODE* dll = atom("dll");
    // The new output atom is named after the atom passed in plus the given suffix, "dll" and
    // "INPUT" giving "dll~INPUT", and it is registered in the design under its id.
    CDB_ATOM_NODE* out = amm->create_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, DB_OPORT_CLKOUT, dll, "INPUT");
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(out->is_pll_dll_output());
    EXPECT_EQ(std::string(out->get_string_hpath()), "dll~INPUT");
    EXPECT_EQ(env->get_design()->get_cdb_atom_node(static_cast<int>(out->get_id())), out);
    ASSERT_NE(out->get_output_term_by_type(DB_OPORT_CLKOUT), nullptr);

    // The disconnection fills the record with the removed connection, so the same record can be
    // re-pointed and replayed below.
    AMM_CONNECTION old;
    ASSERT_TRUE(amm->disconnect_iterm(dll->get_input_term_by_type(DB_IPORT_CLK), old));
    EXPECT_EQ(old.src_atom, ibuf);
    EXPECT_EQ(old.src_port_type, DB_OPORT_BUFFER_OUT);
    EXPECT_EQ(old.dst_atom, dll);
    EXPECT_FALSE(cdb_is_connected(dll->get_input_term_by_type(DB_IPORT_CLK)));

    // Keeping the source fields and changing only the destination moves the buffer's load onto the
    // new atom's clock input; the next call then drives dll from that atom, which places it
    // between the buffer and dll.
    old.dst_atom = out;
    old.dst_port_type = DB_IPORT_IN_CLK;
    old.dst_port_index = 0;
    ASSERT_TRUE(amm->connect_iterm(old));
    ASSERT_TRUE(amm->connect_oterm_to_iterm(out, DB_OPORT_CLKOUT, 0, dll, DB_IPORT_CLK, 0));

    EXPECT_EQ(source_atom(out->get_input_term_by_type(DB_IPORT_IN_CLK)), ibuf);
    EXPECT_EQ(source_atom(dll->get_input_term_by_type(DB_IPORT_CLK)), out);
    // After the insertion dll must be gone from every fanout of the buffer output, not just
    // reconnected elsewhere.
    for (const CDB_ATOM_ITERM* fanout = ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT)->get_first_fanout();
         fanout != nullptr; fanout = fanout->get_next_fanout()) {
        EXPECT_NE(fanout->get_my_node(), dll);
    }

    // Recorded, and told to the environment only when flushed.
    const unsigned long long cookie = env->get_design()->get_cookie();
    // The first table entry is the creation of the new atom, made before any of the connection
    // edits.
    ASSERT_FALSE(table.get_entries().empty());
    EXPECT_EQ(table.get_entries().front().atom_id, out->get_id());
    EXPECT_EQ(table.get_entries().front().change, FITCC_RDB_ATOM_CREATED);
    EXPECT_EQ(table.get_entries().front().algorithm, 0);
    // Only the flush passes the recorded edits to the environment, which is seen as a rise in the
    // design cookie.
    table.flush();
    EXPECT_GT(env->get_design()->get_cookie(), cookie);
}

TEST_F(AmmTest, RefusesPortsAPrimitiveLacks) {
    CDB_ATOM_NODE* dll = atom("dll");
    // A DLL output primitive has no COMBOUT port, so no atom is created.
    EXPECT_EQ(amm->create_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, DB_OPORT_COMBOUT, dll, "X"), nullptr);
    AMM_CONNECTION connection;
    connection.src_atom = atom("pin~input");
    connection.src_port_type = DB_OPORT_BUFFER_OUT;
    connection.dst_atom = dll;
    // dll has no DATAA input, and below the buffer has no COMBOUT output; both connections are
    // refused.
    connection.dst_port_type = DB_IPORT_DATAA;
    EXPECT_FALSE(amm->connect_iterm(connection));
    connection.dst_port_type = DB_IPORT_CLK;
    connection.src_port_type = DB_OPORT_COMBOUT;
    EXPECT_FALSE(amm->connect_iterm(connection));
    AMM_CONNECTION unused;
    // b's DATAC input was never created, so the call receives null and fails.
    EXPECT_FALSE(amm->disconnect_iterm(atom("b")->get_input_term_by_type(DB_IPORT_DATAC), unused));
    // Without a record an unused input is already as asked; a missing one is not.
    CDB_ATOM_ITERM* open = atom("b")->create_input_term(DB_IPORT_DATAC);
    EXPECT_FALSE(amm->disconnect_iterm(open, unused));
    EXPECT_TRUE(amm->disconnect_iterm(open));
    EXPECT_FALSE(amm->disconnect_iterm(nullptr));
    // None of the refused calls left an entry in the table.
    EXPECT_TRUE(table.get_entries().empty());
}

TEST_F(AmmTest, CopiesAnInputConnection) {
    CDB_ATOM_NODE* a = atom("a");
    CDB_ATOM_NODE* c = atom("c");
    // a's DATAB is tied to ground, so the copy ties c's DATAD to ground as well.
    ASSERT_TRUE(amm->copy_iterm(a->get_input_term_by_type(DB_IPORT_DATAB), c, DB_IPORT_DATAD, 0));
    EXPECT_TRUE(c->get_input_term_by_type(DB_IPORT_DATAD)->is_logical_gnd());
    // c's DATAA is driven inverted by a, so copying it onto a's DATAC makes a feed itself, still
    // inverted.
    ASSERT_TRUE(amm->copy_iterm(c->get_input_term_by_type(DB_IPORT_DATAA), a, DB_IPORT_DATAC, 0));
    EXPECT_EQ(source_atom(a->get_input_term_by_type(DB_IPORT_DATAC)), a);
    EXPECT_TRUE(a->get_input_term_by_type(DB_IPORT_DATAC)->is_inverted());
}

TEST_F(AmmTest, DuplicatesForTheDestinationsItDrives) {
    CDB_ATOM_NODE* a = atom("a");
    CDB_ATOM_NODE* b = atom("b");
    CDB_ATOM_NODE* c = atom("c");
    AMM_ATOM_VECTOR dups;
    ASSERT_TRUE(cga_current_interface()->set_string_data(a, CGA_STRING_MEM_INIT_FILE, "a.mif"));
    // Duplicates a and g0 only for the destinations listed, here just c; g0 drives b but not c, so
    // it gets no copy.
    ASSERT_TRUE(amm->duplicate_atoms(AMM_ATOM_VECTOR{a, atom("g0")}, dups, AMM_ATOM_VECTOR{c}, true));
    // g0 drives no destination: no copy of it.
    ASSERT_EQ(dups.size(), 1u);
    CDB_ATOM_NODE* dup = dups[0];
    // Copies are named after the original with a numbered suffix, here "a~DUP0".
    EXPECT_EQ(std::string(dup->get_string_hpath()), "a~DUP0");
    EXPECT_EQ(dup->get_wysiwyg_type(), a->get_wysiwyg_type());
    EXPECT_EQ(source_atom(c->get_input_term_by_type(DB_IPORT_DATAA)), dup);
    EXPECT_TRUE(c->get_input_term_by_type(DB_IPORT_DATAA)->is_inverted());
    // b keeps the original a; only c is moved onto the copy, and its inversion is kept.
    EXPECT_EQ(source_atom(b->get_input_term_by_type(DB_IPORT_DATAA)), a);
    // The copy is fed like the original and carries its parameters.
    EXPECT_EQ(source_atom(dup->get_input_term_by_type(DB_IPORT_DATAA)), atom("pin~input"));
    EXPECT_TRUE(dup->get_input_term_by_type(DB_IPORT_DATAB)->is_logical_gnd());
    CDB_LUTMASK original;
    CDB_LUTMASK copied;
    ASSERT_TRUE(cga_current_interface()->get_lutmask_data(a, CGA_LUTMASK_SUM, &original));
    ASSERT_TRUE(cga_current_interface()->get_lutmask_data(dup, CGA_LUTMASK_SUM, &copied));
    EXPECT_TRUE(original == copied);
    std::string file_name;
    ASSERT_TRUE(cga_current_interface()->get_string_data(dup, CGA_STRING_MEM_INIT_FILE, &file_name));
    EXPECT_EQ(file_name, "a.mif");

    AMM_ATOM_VECTOR none;
    // A null source makes the call fail and leaves the output vector empty.
    EXPECT_FALSE(amm->duplicate_atoms(AMM_ATOM_VECTOR{nullptr}, none, AMM_ATOM_VECTOR{c}, false));
    EXPECT_TRUE(none.empty());
}

TEST_F(AmmTest, DuplicatesSeveralSourcesAsOneSubnetwork) {
    // The input buffer and the buffer it drives, copied together for b: the copied
    // buffer reads the copied input buffer, the originals keep their wiring.
    CDB_ATOM_NODE* ibuf = atom("pin~input");
    CDB_ATOM_NODE* g0 = atom("g0");
    AMM_ATOM_VECTOR dups;
    // The copies come back in the order the sources were given: dups[0] copies g0 and dups[1]
    // copies the input buffer.
    ASSERT_TRUE(amm->duplicate_atoms(AMM_ATOM_VECTOR{g0, ibuf}, dups, AMM_ATOM_VECTOR{atom("b")}, false));
    ASSERT_EQ(dups.size(), 2u);
    EXPECT_EQ(source_atom(atom("b")->get_input_term_by_type(DB_IPORT_DATAB)), dups[0]);
    EXPECT_EQ(source_atom(dups[0]->get_input_term_by_type(DB_IPORT_IN_CLK)), dups[1]);
    EXPECT_EQ(source_atom(dups[1]->get_input_term_by_type(DB_IPORT_IBUF_IN)), atom("pin"));
    EXPECT_EQ(source_atom(g0->get_input_term_by_type(DB_IPORT_IN_CLK)), ibuf);
}

TEST_F(AmmTest, MergesIntoThePreferredAtom) {
    CDB_ATOM_NODE* g0 = atom("g0");
    CDB_ATOM_NODE* g1 = atom("g1");
    const int g0_id = static_cast<int>(g0->get_id());
    const int atoms_before = env->get_design()->get_num_atoms();

    CDB_ATOM_NODE* merged = nullptr;
    // A clock buffer and a LUT are not merged, and neither is a list whose preferred atom is not
    // in it; a refusal leaves the result pointer and the atom count unchanged.
    EXPECT_FALSE(amm->merge_atoms(AMM_ATOM_VECTOR{g0, atom("a")}, nullptr, nullptr, &merged));
    EXPECT_FALSE(amm->merge_atoms(AMM_ATOM_VECTOR{g0, g1}, atom("a"), nullptr, &merged));
    EXPECT_EQ(merged, nullptr);
    EXPECT_EQ(env->get_design()->get_num_atoms(), atoms_before);

    // g1 is kept and g0 is deleted, so the atom count drops by one and g1's output takes both
    // clock loads, b and c, for 2 fanouts.
    ASSERT_TRUE(amm->merge_atoms(AMM_ATOM_VECTOR{g0, g1}, g1, nullptr, &merged));
    EXPECT_EQ(merged, g1);
    EXPECT_EQ(env->get_design()->get_cdb_atom_node(g0_id), nullptr);
    EXPECT_EQ(env->get_design()->get_num_atoms(), atoms_before - 1);
    EXPECT_EQ(source_atom(atom("b")->get_input_term_by_type(DB_IPORT_DATAB)), g1);
    EXPECT_EQ(source_atom(atom("c")->get_input_term_by_type(DB_IPORT_DATAB)), g1);
    EXPECT_EQ(g1->get_output_term_by_type(DB_OPORT_CLOCK_OUT)->get_number_of_fanout(), 2u);
    bool deleted_recorded = false;
    for (const FITCC_RDB_ENTRY& entry : table.get_entries()) {
        // The deletion of g0 is recorded under its old id, which the test saved before the merge.
        deleted_recorded |= entry.atom_id == static_cast<unsigned>(g0_id) && entry.change == FITCC_RDB_ATOM_DELETED;
    }
    EXPECT_TRUE(deleted_recorded);
}

// Every load of one output moves to another, the inverted one staying inverted; a null
// output is refused.
TEST_F(AmmTest, AdoptsEveryFanoutOfAnOutput) {
    // Before the move, "a" drives the DATAA inputs of b and c, and g0 drives b's DATAB.
    CDB_ATOM_OTERM* from = atom("a")->get_output_term_by_type(DB_OPORT_COMBOUT);
    CDB_ATOM_OTERM* to = atom("g0")->get_output_term_by_type(DB_OPORT_CLOCK_OUT);
    EXPECT_FALSE(amm->adopt_fanout(nullptr, to, false));
    EXPECT_FALSE(amm->adopt_fanout(from, nullptr, false));
    ASSERT_TRUE(amm->adopt_fanout(from, to, false));
    EXPECT_EQ(from->get_number_of_fanout(), 0u);
    // 1 existing load plus 2 adopted loads gives 3 on g0's output, and none are left on a's
    // output.
    EXPECT_EQ(to->get_number_of_fanout(), 3u);
    const CDB_ATOM_ITERM* b_in = atom("b")->get_input_term_by_type(DB_IPORT_DATAA);
    const CDB_ATOM_ITERM* c_in = atom("c")->get_input_term_by_type(DB_IPORT_DATAA);
    EXPECT_EQ(source_atom(b_in), atom("g0"));
    EXPECT_EQ(source_atom(c_in), atom("g0"));
    EXPECT_FALSE(b_in->is_inverted());
    EXPECT_TRUE(c_in->is_inverted());
}

TEST_F(AmmTest, WithoutATableEditsAreToldAtOnce) {
    // With a null table every edit reaches the environment at once, so the cookie rises with no
    // flush.
    AMM_ATOM_MOD_UTILITY* direct = env->create_atom_mod_utility_for_algorithm(AMM_ALGORITHM_FITTER, nullptr, false);
    const unsigned long long cookie = env->get_design()->get_cookie();
    EXPECT_TRUE(direct->delete_atom(atom("c")));
    EXPECT_EQ(atom("c"), nullptr);
    EXPECT_GT(env->get_design()->get_cookie(), cookie);
    EXPECT_FALSE(direct->delete_atom(nullptr));
    env->free_atom_mod_utility_for_algorithm(direct);
    // The fixture's utility and this one account for 2 creations; only this one is freed here,
    // since TearDown runs after the test body, so 1 free.
    const std::vector<std::string> ops = compile.trace_ops();
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "create atom mod utility"), 2);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "free atom mod utility"), 1);
}

}  // namespace
