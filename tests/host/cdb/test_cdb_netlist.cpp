// Editing the atom netlist: terminals, connections, fan-out lists, ids and names.
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "tests/support/ftk_test_capture.h"

namespace {

class CdbNetlist : public testing::Test {
protected:
    CDB_ATOM_NODE* add(CDB_ATOM_BASIC_TYPE basic_type, const char* name) {
        CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, basic_type, false, false);
        m_netlist->add_node(atom);
        atom->set_name(m_netlist->get_name_table()->get_or_create(name));
        return atom;
    }

    static std::vector<CDB_ATOM_ITERM*> fanouts(const CDB_ATOM_OTERM* oterm) {
        std::vector<CDB_ATOM_ITERM*> result;
        for (CDB_ATOM_ITERM* i = oterm->get_first_fanout(); i; i = i->get_next_fanout()) result.push_back(i);
        return result;
    }

    FTK_TEST_CAPTURE m_capture;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
};

TEST_F(CdbNetlist, IdsAreGivenInOrderAndNeverAgain) {
    CDB_ATOM_NODE* a = add(CDB_ATOM_BASIC_FF, "a");
    CDB_ATOM_NODE* b = add(CDB_ATOM_BASIC_FF, "b");
    EXPECT_EQ(a->get_id(), 0u);
    EXPECT_EQ(b->get_id(), 1u);
    m_netlist->delete_node(b);
    EXPECT_EQ(m_netlist->get_node(1), nullptr);
    CDB_ATOM_NODE* c = add(CDB_ATOM_BASIC_FF, "c");
    EXPECT_EQ(c->get_id(), 2u);
    EXPECT_EQ(m_netlist->get_id_bound(), 3u);
    EXPECT_EQ(m_netlist->get_node_count(), 2u);
    EXPECT_EQ(m_netlist->get_node(2), c);
    EXPECT_EQ(m_netlist->get_node(99), nullptr);

    FTK_EXPECT_INTERNAL_ERROR(m_netlist->add_node(c), "atom != nullptr && atom->get_netlist() == nullptr");
}

TEST_F(CdbNetlist, NodeListSkipsDeletedAtomsAndReachesAtomsAddedDuringTheWalk) {
    add(CDB_ATOM_BASIC_FF, "a");
    CDB_ATOM_NODE* b = add(CDB_ATOM_BASIC_FF, "b");
    add(CDB_ATOM_BASIC_FF, "c");
    m_netlist->delete_node(b);
    std::vector<unsigned> seen;
    for (auto it = m_netlist->begin_node_list(); it != m_netlist->end_node_list(); ++it) {
        seen.push_back((*it)->get_id());
        // Growing the list moves its storage; the walk must go on regardless.
        if (seen.size() == 1) {
            for (int i = 0; i < 40; ++i) add(CDB_ATOM_BASIC_FF, ("n" + std::to_string(i)).c_str());
        }
    }
    ASSERT_EQ(seen.size(), 42u);
    EXPECT_EQ(seen[0], 0u);
    EXPECT_EQ(seen[1], 2u);
    EXPECT_EQ(seen.back(), 42u);
}

TEST_F(CdbNetlist, ConnectedMeansMarkedAndDrivenWhileTiesAreMarkedOnly) {
    CDB_ATOM_NODE* src = add(CDB_ATOM_BASIC_FF, "src");
    CDB_ATOM_NODE* dst = add(CDB_ATOM_BASIC_FF, "dst");
    CDB_ATOM_OTERM* q = src->create_output_term(DB_OPORT_Q);
    CDB_ATOM_ITERM* d = dst->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* ena = dst->create_input_term(DB_IPORT_ENA);
    CDB_ATOM_ITERM* clrn = dst->create_input_term(DB_IPORT_ACLR);

    EXPECT_FALSE(cdb_is_connected(d));
    EXPECT_FALSE(cdb_is_connected(q));
    EXPECT_FALSE(cdb_is_connected(static_cast<CDB_ATOM_ITERM*>(nullptr)));
    EXPECT_FALSE(cdb_is_connected(static_cast<CDB_ATOM_OTERM*>(nullptr)));

    d->connect(q);
    ena->set_logical_vcc();
    clrn->set_logical_gnd();
    EXPECT_TRUE(cdb_is_connected(d));
    EXPECT_TRUE(cdb_is_connected(q));
    EXPECT_EQ(d->get_source(), q);
    EXPECT_FALSE(d->is_vcc_or_gnd());

    EXPECT_TRUE(ena->is_marked_connected());
    EXPECT_FALSE(cdb_is_connected(ena));
    EXPECT_TRUE(ena->is_logical_vcc());
    EXPECT_FALSE(ena->is_logical_gnd());
    EXPECT_TRUE(clrn->is_logical_gnd());
    EXPECT_TRUE(clrn->is_inverted());

    // Tying a driven input takes it off its source.
    d->set_logical_gnd();
    EXPECT_EQ(d->get_source(), nullptr);
    EXPECT_EQ(q->get_number_of_fanout(), 0u);
    EXPECT_FALSE(cdb_is_connected(q));

    d->connect(q);
    d->set_inverted(true);
    d->disconnect();
    EXPECT_FALSE(d->is_marked_connected());
    EXPECT_FALSE(d->is_vcc_or_gnd());
    EXPECT_TRUE(d->is_inverted()) << "disconnecting keeps the input's inversion";
}

TEST_F(CdbNetlist, FanoutIsOrderedByDestinationWhateverTheConnectionOrder) {
    CDB_ATOM_NODE* src = add(CDB_ATOM_BASIC_LCELL_COMB, "src");
    CDB_ATOM_NODE* a = add(CDB_ATOM_BASIC_LCELL_COMB, "a");
    CDB_ATOM_NODE* b = add(CDB_ATOM_BASIC_LCELL_COMB, "b");
    CDB_ATOM_OTERM* out = src->create_output_term(DB_OPORT_COMBOUT);
    CDB_ATOM_ITERM* b_datab = b->create_input_term(DB_IPORT_DATAB);
    CDB_ATOM_ITERM* b_dataa = b->create_input_term(DB_IPORT_DATAA);
    CDB_ATOM_ITERM* a_datac = a->create_input_term(DB_IPORT_DATAC);

    b_datab->connect(out);
    a_datac->connect(out);
    b_dataa->connect(out);
    std::vector<CDB_ATOM_ITERM*> expected = {a_datac, b_dataa, b_datab};
    EXPECT_EQ(fanouts(out), expected);
    EXPECT_EQ(out->get_number_of_fanout(), 3u);
    EXPECT_EQ(out->get_last_fanout(), b_datab);
    EXPECT_EQ(b_datab->get_prev_fanout(), b_dataa);

    // Moving an input to another source leaves the old list whole.
    CDB_ATOM_OTERM* other = a->create_output_term(DB_OPORT_COMBOUT);
    b_dataa->connect(other);
    expected = {a_datac, b_datab};
    EXPECT_EQ(fanouts(out), expected);
    EXPECT_EQ(out->get_number_of_fanout(), 2u);
    EXPECT_EQ(a_datac->get_next_fanout(), b_datab);
    EXPECT_EQ(b_datab->get_prev_fanout(), a_datac);
    EXPECT_EQ(fanouts(other), std::vector<CDB_ATOM_ITERM*>{b_dataa});
}

TEST_F(CdbNetlist, DeletingAnAtomLeavesNoDanglingConnection) {
    CDB_ATOM_NODE* src = add(CDB_ATOM_BASIC_FF, "src");
    CDB_ATOM_NODE* mid = add(CDB_ATOM_BASIC_FF, "mid");
    CDB_ATOM_NODE* dst = add(CDB_ATOM_BASIC_FF, "dst");
    CDB_ATOM_OTERM* src_q = src->create_output_term(DB_OPORT_Q);
    CDB_ATOM_ITERM* mid_d = mid->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* dst_d = dst->create_input_term(DB_IPORT_DATAIN);
    mid_d->connect(src_q);
    dst_d->connect(mid->create_output_term(DB_OPORT_Q));
    CDB_ATOM_ITERM* src_d = src->create_input_term(DB_IPORT_DATAIN);
    src_d->connect(src_q);

    m_netlist->delete_node(mid);
    EXPECT_EQ(fanouts(src_q), std::vector<CDB_ATOM_ITERM*>{src_d});
    EXPECT_EQ(dst_d->get_source(), nullptr);
    EXPECT_FALSE(dst_d->is_marked_connected()) << "a lost driver must not turn into a tie";
}

TEST_F(CdbNetlist, TerminalsKeepThePortListOrderAndRefuseWhatTheTypeLacks) {
    CDB_ATOM_NODE* ram = add(CDB_ATOM_BASIC_RAM, "ram");
    ram->create_input_term(DB_IPORT_CLK0);
    ram->create_input_term(DB_IPORT_PORTAADDR, 3);
    ram->create_input_term(DB_IPORT_PORTADATAIN, 1);
    ram->create_input_term(DB_IPORT_PORTAADDR, 0);
    std::vector<std::pair<int, int>> order;
    for (const CDB_ATOM_ITERM* iterm : ram->get_input_terms()) {
        order.emplace_back(iterm->get_port_type(), iterm->get_literal_index());
    }
    std::vector<std::pair<int, int>> expected = {
        {DB_IPORT_PORTADATAIN, 1}, {DB_IPORT_PORTAADDR, 0}, {DB_IPORT_PORTAADDR, 3}, {DB_IPORT_CLK0, 0}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ram->get_input_term_by_type(DB_IPORT_PORTAADDR, 3)->get_literal_index(), 3);
    EXPECT_EQ(ram->get_input_term_by_type(DB_IPORT_PORTAADDR, 2), nullptr);
    EXPECT_EQ(ram->get_input_term_by_type(DB_IPORT_IN_CLK), nullptr);
    EXPECT_EQ(ram->get_output_term_by_type(DB_OPORT_PORTADATAOUT), nullptr);

    FTK_EXPECT_INTERNAL_ERROR(ram->create_input_term(DB_IPORT_IN_CLK),
                              "literal_index < get_input_port_width(port_type)");
    FTK_EXPECT_INTERNAL_ERROR(ram->create_input_term(DB_IPORT_PORTAADDR, 10),
                              "literal_index < get_input_port_width(port_type)");
    FTK_EXPECT_INTERNAL_ERROR(ram->create_input_term(DB_IPORT_CLK0),
                              "get_input_term_by_type(port_type, literal_index) == nullptr");

    CDB_ATOM_NODE* other = add(CDB_ATOM_BASIC_RAM, "other");
    FTK_EXPECT_INTERNAL_ERROR(other->delete_input_term(ram->get_input_terms()[0]),
                              "iterm != nullptr && iterm->get_my_node() == this");
    ram->delete_input_term(ram->get_input_term_by_type(DB_IPORT_PORTAADDR, 0));
    EXPECT_EQ(ram->get_input_terms().size(), 3u);
}

TEST_F(CdbNetlist, UsagesCanBeRetargeted) {
    CDB_ATOM_NODE* ff = add(CDB_ATOM_BASIC_FF, "ff");
    CDB_ATOM_ITERM* clk = ff->create_input_term(DB_IPORT_CLK);
    EXPECT_TRUE(clk->is_used_as(DB_IPORT_CLK));
    EXPECT_EQ(clk->get_any_usage_as(), DB_IPORT_CLK);
    clk->set_usage_as(DB_IPORT_IN_CLK);
    clk->clear_usage_as(DB_IPORT_CLK);
    EXPECT_FALSE(clk->is_used_as(DB_IPORT_CLK));
    EXPECT_EQ(clk->get_any_usage_as(), DB_IPORT_IN_CLK);
    clk->clear_usage_as(DB_IPORT_IN_CLK);
    EXPECT_EQ(clk->get_any_usage_as(), DB_MAX_INPUT_PORT_TYPE);
    EXPECT_EQ(clk->begin_usage(), clk->end_usage());
}

TEST_F(CdbNetlist, OutputTerminalsAreNamedAfterTheirAtom) {
    CDB_ATOM_NODE* pll = add(CDB_ATOM_BASIC_FRACTIONAL_PLL, "clocks:u_clocks|pll");
    CDB_ATOM_OTERM* fbclk = pll->create_output_term(DB_OPORT_FBCLK);
    EXPECT_STREQ(fbclk->get_string_hpath(), "clocks:u_clocks|pll");
    // A new first output takes the atom's name; the former one gets its own.
    CDB_ATOM_OTERM* vcoph3 = pll->create_output_term(DB_OPORT_VCOPH, 3);
    EXPECT_EQ(pll->get_primary_output_term(), vcoph3);
    EXPECT_EQ(vcoph3->get_name(), pll->get_name());
    EXPECT_STREQ(fbclk->get_string_hpath(), "clocks:u_clocks|pll~FBCLK");
    CDB_ATOM_OTERM* vcoph5 = pll->create_output_term(DB_OPORT_VCOPH, 5);
    EXPECT_STREQ(vcoph5->get_string_hpath(), "clocks:u_clocks|pll~VCOPH[5]");

    EXPECT_EQ(pll->get_name()->get_short_hpath(), "u_clocks|pll");
    EXPECT_EQ(pll->get_name()->get_short_hpath(HDB_HPATH_FORMAT_FULL), "clocks:u_clocks|pll");
    EXPECT_EQ(m_netlist->find_node_by_name(m_netlist->get_name_table()->find("clocks:u_clocks|pll")), pll);
    EXPECT_EQ(m_netlist->find_node_by_name(fbclk->get_name()), nullptr);

    HDB_INSTANCE_NAME_TABLE* names = m_netlist->get_name_table();
    EXPECT_EQ(names->find("clocks:u_clocks|pll~CLKENA0"), nullptr);
    HDB_INSTANCE_NAME* clkena = names->create_synthesized(pll->get_name(), "CLKENA0");
    EXPECT_STREQ(clkena->get_full_hpath(), "clocks:u_clocks|pll~CLKENA0");
    EXPECT_EQ(names->find("clocks:u_clocks|pll~CLKENA0"), clkena);
    EXPECT_STREQ(names->create_synthesized(pll->get_name(), "~FITTER_INSERTED")->get_full_hpath(),
                 "clocks:u_clocks|pll~FITTER_INSERTED");
    FTK_EXPECT_INTERNAL_ERROR(names->get_or_create(""), "full_hpath && *full_hpath");
}

TEST_F(CdbNetlist, SetsOrderedByIdDoNotFollowAddresses) {
    std::vector<CDB_ATOM_NODE*> atoms;
    for (int i = 0; i < 8; ++i) atoms.push_back(add(CDB_ATOM_BASIC_FF, ("r" + std::to_string(i)).c_str()));
    // An unconnected input's driver is null: it sorts first and is not dereferenced.
    atoms.push_back(nullptr);
    std::set<CDB_ATOM_NODE*, LESS_PTR_BY_GET_ID<CDB_ATOM_NODE>> ordered(atoms.rbegin(), atoms.rend());
    ASSERT_EQ(ordered.size(), 9u);
    EXPECT_EQ(*ordered.begin(), nullptr);
    unsigned expected = 0;
    for (auto it = std::next(ordered.begin()); it != ordered.end(); ++it) EXPECT_EQ((*it)->get_id(), expected++);
}

// The atoms on a block follow every placement, move, unplacement, addition of an atom
// placed before it joined, and deletion, in id order.
TEST_F(CdbNetlist, AtomsByBlockFollowEveryChange) {
    const auto at = [&](int gid) {
        const CDB_ATOM_NETLIST::ID_VECTOR& ids = m_netlist->get_node_ids_at_location(gid);
        return std::vector<unsigned>(ids.begin(), ids.end());
    };
    CDB_ATOM_NODE* a = add(CDB_ATOM_BASIC_IO_PAD, "a");
    CDB_ATOM_NODE* b = add(CDB_ATOM_BASIC_IO_PAD, "b");
    EXPECT_EQ(at(7), std::vector<unsigned>{});
    b->set_location_index(7);
    a->set_location_index(7);
    EXPECT_EQ(at(7), (std::vector<unsigned>{0, 1}));
    a->set_location_index(9);
    EXPECT_EQ(at(7), std::vector<unsigned>{1});
    EXPECT_EQ(at(9), std::vector<unsigned>{0});
    a->set_location_index(-1);
    EXPECT_EQ(at(9), std::vector<unsigned>{});
    EXPECT_EQ(at(-1), std::vector<unsigned>{});

    CDB_ATOM_NODE* c = CDB_ATOM_NODE::create_node(DEV_FAMILY_TORVIK, CDB_ATOM_BASIC_IO_PAD, false, false);
    c->set_location_index(7);
    m_netlist->add_node(c);
    EXPECT_EQ(at(7), (std::vector<unsigned>{1, 2}));
    m_netlist->delete_node(b);
    EXPECT_EQ(at(7), std::vector<unsigned>{2});
    m_netlist->delete_node(c);
    EXPECT_EQ(at(7), std::vector<unsigned>{});
}

TEST(CdbNetlistMemory, EverythingComesFromAndReturnsToTheHostAllocator) {
    const MEM_MANAGER& memory = MEM_MANAGER::get_default_segment();
    const uint64_t before = memory.live_objects("HOST");
    {
        CDB_ATOM_NETLIST netlist;
        CDB_ATOM_NODE* src = CDB_ATOM_NODE::create_node(DEV_FAMILY_DRALEN, CDB_ATOM_BASIC_LCELL_COMB, true, true);
        CDB_ATOM_NODE* dst = CDB_ATOM_NODE::create_node(DEV_FAMILY_DRALEN, CDB_ATOM_BASIC_FF, false, true);
        netlist.add_node(src);
        netlist.add_node(dst);
        src->set_name(netlist.get_name_table()->get_or_create("src"));
        dst->create_input_term(DB_IPORT_DATAIN)->connect(src->get_output_term_by_type(DB_OPORT_COMBOUT));
        EXPECT_GT(memory.live_objects("HOST"), before + 8);
    }
    EXPECT_EQ(memory.live_objects("HOST"), before);
}

}  // namespace
