// The fan-in array under an atom's input terms: ordered slots, the unordered list and
// the setters that file a term where they are told.
#include <memory>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Each atom is a Torvik atom, added to the fixture's netlist and named through that netlist's name
// table. m_capture is declared first, so it outlives the netlist and catches internal errors
// raised by the tests.
class CdbNetNode : public testing::Test {
protected:
    CDB_ATOM_NODE* add(CDB_ATOM_BASIC_TYPE basic_type, const char* name) {
        CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, basic_type, false, false);
        m_netlist->add_node(atom);
        atom->set_name(m_netlist->get_name_table()->get_or_create(name));
        return atom;
    }

    FTK_TEST_CAPTURE m_capture;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
};

}  // namespace

TEST_F(CdbNetNode, SingleBitPortsLeadingTheListAreOrdered) {
    // A register's ports are all one bit; a counter's list starts with 8-bit ports.
    CDB_ATOM_NODE* ff = add(CDB_ATOM_BASIC_FF, "ff");
    CDB_ATOM_NODE* cnt = add(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt");
    EXPECT_EQ(ff->get_num_ordered_input_terms(), 8);
    EXPECT_EQ(cnt->get_num_ordered_input_terms(), 0);
    EXPECT_TRUE(ff->has_ordered_input_position(DB_IPORT_CLK));
    EXPECT_FALSE(cnt->has_ordered_input_position(DB_IPORT_SHIFTEN));
    EXPECT_FALSE(ff->implements(DB_IPORT_VCOPH0));

    CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
    // An ordered port's term is filed at that port's fixed position.
    EXPECT_EQ(clk->get_port_index(), ff->get_input_port_position(DB_IPORT_CLK));
    CDB_ATOM_ITERM* bit6 = cnt->create_input_term(DB_IPORT_VCOPH1, 6);
    CDB_ATOM_ITERM* bit2 = cnt->create_input_term(DB_IPORT_VCOPH0, 2);
    // The counter has no ordered slots, so its terms take indexes in the order they are filed.
    // bit6, filed first, is 0 and bit2 is 1.
    EXPECT_EQ(bit6->get_port_index(), 0);
    EXPECT_EQ(bit2->get_port_index(), 1);
    // Lookups and the terminal list follow the port list, not the filing order.
    EXPECT_EQ(cnt->get_input_term_by_type(DB_IPORT_VCOPH1, 6), bit6);
    EXPECT_EQ(cnt->get_input_terms().front(), bit2);

    cnt->delete_input_term(bit2);
    EXPECT_EQ(cnt->get_input_term_by_type(DB_IPORT_VCOPH0, 2), nullptr);
    // Deleting bit2 leaves bit6 at index 0.
    EXPECT_EQ(bit6->get_port_index(), 0);
}

TEST_F(CdbNetNode, TypeUnsafeSettersMoveTermsBetweenPositions) {
    CDB_ATOM_NODE* ff = add(CDB_ATOM_BASIC_FF, "ff");
    CDB_ATOM_NODE* src = add(CDB_ATOM_BASIC_LCELL_COMB, "src");
    CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
    clk->connect(src->create_output_term(DB_OPORT_COMBOUT));
    CDB_ATOM_ITERM* ena = ff->create_input_term(DB_IPORT_ENA);
    const int clk_at = clk->get_port_index();
    const int ena_at = ena->get_port_index();

    // Exchange the two, then retype each to its new place.
    ff->set_type_unsafe_input_term(ena_at, clk);
    EXPECT_EQ(clk->get_port_index(), ena_at);
    EXPECT_EQ(ena->get_port_index(), -1);
    ff->set_type_unsafe_input_term(clk_at, ena);
    // Slots hold their position, not their port type, so each term is retyped before the type
    // lookups can find it. clk keeps its source throughout.
    clk->set_port_type(DB_IPORT_ENA);
    ena->set_port_type(DB_IPORT_CLK);
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_ENA), clk);
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_CLK), ena);
    EXPECT_EQ(clk->get_source()->get_my_node(), src);

    // A term made unfiled and filed by type; the one it displaces stays owned.
    CDB_ATOM_ITERM* sclr = ff->create_input_term(DB_IPORT_SCLR, MEM_MANAGER::get_default_segment());
    EXPECT_EQ(sclr->get_port_index(), -1);
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_SCLR), nullptr);
    // Filing sclr under the ENA type displaces clk, which becomes unfiled.
    ff->set_input_term_by_type(sclr, DB_IPORT_ENA, 0);
    EXPECT_EQ(ff->get_input_term_by_type(DB_IPORT_ENA), sclr);
    EXPECT_EQ(clk->get_port_index(), -1);
    ff->insert_type_unsafe_unordered_fanin_term(clk);
    // An unordered fan-in is placed after the ordered slots, so the FF's first one gets index 8.
    EXPECT_EQ(clk->get_port_index(), ff->get_num_ordered_input_terms());

    // A position equal to the slot count is one past the end and raises an internal error.
    FTK_EXPECT_INTERNAL_ERROR(ff->set_type_unsafe_ordered_input_term(ff->get_num_ordered_input_terms(), ena),
                              "position >= 0 && position < m_num_ordered");
}

TEST_F(CdbNetNode, FanoutCountsExactly) {
    CDB_ATOM_NODE* src = add(CDB_ATOM_BASIC_LCELL_COMB, "src");
    CDB_ATOM_OTERM* out = src->create_output_term(DB_OPORT_COMBOUT);
    EXPECT_TRUE(out->has_fanout_exactly(0));
    add(CDB_ATOM_BASIC_FF, "a")->create_input_term(DB_IPORT_DATAIN)->connect(out);
    add(CDB_ATOM_BASIC_FF, "b")->create_input_term(DB_IPORT_DATAIN)->connect(out);
    // Two connected inputs make a fan-out of exactly two, and the count must match exactly, so 1
    // is false.
    EXPECT_TRUE(out->has_fanout_exactly(2));
    EXPECT_FALSE(out->has_fanout_exactly(1));
}

TEST_F(CdbNetNode, DisconnectFromSourceKeepsWhatTheStateSays) {
    CDB_ATOM_NODE* src = add(CDB_ATOM_BASIC_LCELL_COMB, "src");
    CDB_ATOM_OTERM* out = src->create_output_term(DB_OPORT_COMBOUT);
    CDB_ATOM_NODE* a = add(CDB_ATOM_BASIC_FF, "a");
    CDB_ATOM_NODE* b = add(CDB_ATOM_BASIC_FF, "b");
    CDB_ATOM_NODE* c = add(CDB_ATOM_BASIC_FF, "c");
    CDB_ATOM_ITERM* da = a->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* db = b->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* dc = c->create_input_term(DB_IPORT_DATAIN);
    da->connect(out);
    db->connect(out);
    dc->connect(out);
    CDB_ATOM_ITERM* tie_kept = a->create_input_term(DB_IPORT_CLK);
    CDB_ATOM_ITERM* tie_dropped = b->create_input_term(DB_IPORT_CLK);
    tie_kept->set_logical_gnd();
    tie_dropped->set_logical_vcc();

    // The middle fan-out leaves; the list around it stays linked and counted.
    db->disconnect_from_source(CDB_CONNECT_STATE_RELEASED);
    EXPECT_EQ(db->get_source(), nullptr);
    EXPECT_FALSE(db->is_marked_connected());
    EXPECT_TRUE(out->has_fanout_exactly(2));
    EXPECT_EQ(out->get_first_fanout(), da);
    EXPECT_EQ(da->get_next_fanout(), dc);
    EXPECT_EQ(dc->get_prev_fanout(), da);
    // Removing the head of the list moves the source's first fan-out on to dc.
    da->disconnect_from_source(CDB_CONNECT_STATE_UNCONNECTED);
    EXPECT_EQ(out->get_first_fanout(), dc);
    EXPECT_TRUE(out->has_fanout_exactly(1));

    // RELEASED keeps the constant tie on tie_kept, while UNCONNECTED drops the tie on tie_dropped.
    tie_kept->disconnect_from_source(CDB_CONNECT_STATE_RELEASED);
    EXPECT_TRUE(tie_kept->is_logical_gnd());
    tie_dropped->disconnect_from_source(CDB_CONNECT_STATE_UNCONNECTED);
    EXPECT_FALSE(tie_dropped->is_marked_connected());

    // The value 1 is neither allowed state, so the call raises an internal error and dc stays
    // connected to out.
    FTK_EXPECT_INTERNAL_ERROR(dc->disconnect_from_source(static_cast<CDB_CONNECT_STATE>(1)),
                              "state == CDB_CONNECT_STATE_UNCONNECTED || state == CDB_CONNECT_STATE_RELEASED");
    EXPECT_EQ(dc->get_source(), out);
}
