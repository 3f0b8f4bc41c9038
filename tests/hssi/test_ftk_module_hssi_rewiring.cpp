// The Torvik transceiver module's netlist rewiring: input terms, bundles, fan-out moves,
// bonding chains, PLL lock outputs and AND trees of logic cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

using RW_OTERMS = FTK_MODULE_HSSI::OTERM_VECTOR;

// The bonding chain of the 8G transmit PCS blocks and two ports of the clock
// generation block, each one bit wide and so in its ordered section.
constexpr DB_INPUT_PORT_TYPE RW_CHAIN_IN = static_cast<DB_INPUT_PORT_TYPE>(4459);
// RW_CHAIN_OUT is the port that feeds the next block's RW_CHAIN_IN, so each connect call below
// with this pair adds one link of a chain.
constexpr DB_OUTPUT_PORT_TYPE RW_CHAIN_OUT = static_cast<DB_OUTPUT_PORT_TYPE>(5535);
// RW_CGB_FROM and RW_CGB_TO are both ordered ports of the clock generation block.
// move_bundle_iterm moves a term from one to the other, so the test can check that the term's slot
// changes.
constexpr DB_INPUT_PORT_TYPE RW_CGB_FROM = static_cast<DB_INPUT_PORT_TYPE>(4774);
constexpr DB_INPUT_PORT_TYPE RW_CGB_TO = static_cast<DB_INPUT_PORT_TYPE>(4778);

// A user's bonded transmitter: PLLs whose lock output resets core logic, a clock
// generation block, a fractional PLL feeding counters bit by bit, a chain of PCS blocks,
// and a PCS block of the PHY's partition driven from outside it.
DESIGN* rw_design(int num_extra_plls) {
    // Atoms are looked up later by these names, so a renamed atom must be renamed in every test
    // too.
    DESIGN_BUILDER b("rewire", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* cdr0 = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr0");
    b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr1");
    CDB_ATOM_NODE* lc0 = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc0");
    b.output(lc0, DB_OPORT_LC_PLL_LOCKED);
    // rst_a and rst_b give cdr0's lock output exactly two fan-outs, which the lock test records
    // and then moves onto the AND tree.
    for (const char* name : {"rst_a", "rst_b"})
        b.connect(cdr0, DB_OPORT_CDR_PLL_LOCKED, b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name), DB_IPORT_DATAA);
    // Each extra PLL gets a lock output of its own. rw_pll_locks gathers these as AND-tree terms,
    // so the count must reach the largest tree a test builds.
    for (int i = 0; i < num_extra_plls; ++i)
        b.output(b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, ("pll" + std::to_string(i)).c_str()),
                 DB_OPORT_CDR_PLL_LOCKED);

    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    b.connect(lc0, DB_OPORT_CLKOUT, cgb, RW_CGB_FROM);
    // cgb_open has a RW_CGB_FROM term with no source, so the test can check that an undriven term
    // is left where it is.
    b.input(b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_open"), RW_CGB_FROM);
    CDB_ATOM_NODE* fpll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "fpll");
    b.set_enum(fpll, CGA_ENUM_MIMIC_FBCLK_TYPE, CDB_PLL_MIMIC_FBCLK_NONE);
    CDB_ATOM_NODE* cnt = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt");
    // Only bits 1 and 5 of VCOPH0 are driven, and bit 2 exists but is open. The bundle move
    // expects bits 1 and 5 to move with their index and bit 2 to stay.
    b.connect(fpll, DB_OPORT_VCOPH, 1, cnt, DB_IPORT_VCOPH0, 1);
    b.connect(fpll, DB_OPORT_VCOPH, 5, cnt, DB_IPORT_VCOPH0, 5);
    b.input(cnt, DB_IPORT_VCOPH0, 2);
    // cnt2 starts unconnected, so connect_iport_bundle fills it from nothing.
    b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt2");

    // p0 -> p1 -> p2 -> p3, p1's link inverted; loop0 <-> loop1.
    for (const char* name : {"p0", "p1", "p2", "p3", "pin", "loop0", "loop1", "outside", "u_phy|pcs"})
        b.set_enum(b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name),
                   CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    // pin drives p0, so a chain search that starts at p0 meets pin as the source in front of it.
    b.connect(b.atom("pin"), RW_CHAIN_OUT, b.atom("p0"), RW_CHAIN_IN);
    b.connect(b.atom("p0"), RW_CHAIN_OUT, b.atom("p1"), RW_CHAIN_IN, true);
    b.connect(b.atom("p1"), RW_CHAIN_OUT, b.atom("p2"), RW_CHAIN_IN);
    b.connect(b.atom("p2"), RW_CHAIN_OUT, b.atom("p3"), RW_CHAIN_IN);
    // p3's output leaves the design, so a walk along the chain stops at p3.
    b.output(b.atom("p3"), RW_CHAIN_OUT);
    b.connect(b.atom("loop0"), RW_CHAIN_OUT, b.atom("loop1"), RW_CHAIN_IN);
    b.connect(b.atom("loop1"), RW_CHAIN_OUT, b.atom("loop0"), RW_CHAIN_IN);
    // The setting "phy=u_phy" puts u_phy|pcs in the PHY partition while outside stays in Top, so
    // this link crosses a partition boundary.
    b.connect(b.atom("outside"), RW_CHAIN_OUT, b.atom("u_phy|pcs"), RW_CHAIN_IN);
    return b.take();
}

// Fixture over a compiled strip environment: it looks atoms up by name and reads terms, sources,
// LUT masks and the design cookie of the current environment.
struct RW_FIXTURE {
    // The strip's compile runs the clock and transceiver modules' stages, as a fit does,
    // and keeps lending the atom-modification utility. The lone PCS blocks belong to no
    // channel the design model could cluster, so the transceiver module only marks pins.
    explicit RW_FIXTURE(int num_extra_plls = 0) : env(-1, rw_design(num_extra_plls)), f(env.f) {
        // Both settings are made before refresh, so the module refresh returns already sees them.
        f.compile().set_setting("fitcc_design_partitions", "phy=u_phy");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable_gpio_resource_only");
        m = env.refresh();
    }
    // The lookup goes through the current FITCC_ENV, so it also finds atoms the module created
    // after the design was built.
    CDB_ATOM_NODE* atom(const std::string& name) const {
        return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str());
    }
    // Returns null when the atom has no term on that port and bit; tests use this to check that a
    // port was emptied.
    CDB_ATOM_ITERM* in(const std::string& name, DB_INPUT_PORT_TYPE port, unsigned short index = 0) const {
        return atom(name)->get_input_term_by_type(port, index);
    }
    // Picks the lock port by PLL kind and returns null while that output does not exist yet.
    CDB_ATOM_OTERM* lock(const std::string& name) const {
        return atom(name)->get_output_term_by_type(
            atom(name)->is_hssi_lc_pll() ? DB_OPORT_LC_PLL_LOCKED : DB_OPORT_CDR_PLL_LOCKED);
    }
    // "(no term)" and "-" tell a missing term apart from an unconnected one. Otherwise the result
    // is the hpath of the node that drives the term.
    static std::string source_of(const CDB_ATOM_ITERM* iterm) {
        if (iterm == nullptr) return "(no term)";
        if (iterm->get_source() == nullptr) return "-";
        return iterm->get_source()->get_my_node()->get_string_hpath();
    }
    // The logic cells the fit made, in id order.
    static std::vector<CDB_ATOM_NODE*> and_cells() {
        std::vector<CDB_ATOM_NODE*> cells;
        const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            CDB_ATOM_NODE* node = *it;
            // The "_and" filter leaves out the design's own logic cells, such as rst_a and rst_b.
            // Cells pile up over calls in one fixture, so callers compare counts from before and
            // after.
            if (node->is_lcell_comb() && std::string(node->get_string_hpath()).find("_and") != std::string::npos)
                cells.push_back(node);
        }
        return cells;
    }
    // Reads the summed LUT mask and returns how many inputs it uses through num_inputs; the EXPECT
    // inside marks the test failed if the cell has no mask.
    static uint64_t mask_of(const CDB_ATOM_NODE* cell, unsigned* num_inputs) {
        CDB_LUTMASK mask;
        EXPECT_TRUE(cga_current_interface()->get_lutmask_data(cell, CGA_LUTMASK_SUM, &mask));
        *num_inputs = mask.get_num_inputs();
        return mask.get_value();
    }
    // Tests compare the cookie before and after a call to check that the netlist was not changed.
    unsigned long long cookie() const { return FITCC_ENV::get_env()->get_design()->get_cookie(); }

    FTK_TEST_HSSI_STRIP_ENV env;
    FTK_TEST_MODULE_FIXTURE& f;
    FTK_MODULE_HSSI* m = nullptr;
};

// The sources of a cell's data inputs, in input order.
std::vector<const CDB_ATOM_OTERM*> rw_inputs(const CDB_ATOM_NODE* cell) {
    std::vector<const CDB_ATOM_OTERM*> sources;
    // Walks the six data ports DATAA onward and skips ports with no term, so the result lists
    // existing data terms only; a term with no source still adds a null.
    for (unsigned k = 0; k < 6; ++k) {
        const CDB_ATOM_ITERM* iterm =
            cell->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(DB_IPORT_DATAA + static_cast<int>(k)));
        if (iterm != nullptr) sources.push_back(iterm->get_source());
    }
    return sources;
}

// Collects the lock outputs of pll0 up to pll(count-1); count must not exceed the fixture's
// num_extra_plls.
RW_OTERMS rw_pll_locks(const RW_FIXTURE& t, int count) {
    RW_OTERMS locks;
    for (int i = 0; i < count; ++i) locks.push_back(t.lock("pll" + std::to_string(i)));
    return locks;
}

}  // namespace

TEST(FtkModuleHssiRewiring, AndTreesByNumberOfTerms) {
    RW_FIXTURE t(36);
    ASSERT_NE(t.m, nullptr);
    FITCC_BOUNDARY_PORT_MANAGER* bpm = FITCC_ENV::get_env()->get_boundary_port_manager();
    ASSERT_NE(bpm, nullptr);
    // The reference lies in Top by its name; its cells must follow its partition.
    bpm->assign_atom_to_partition(t.atom("pll0"), 1);
    // An n-input AND is true only on row 2^n-1. With two inputs that is row 3, and with six it is
    // row 63, hence these single-bit masks.
    const uint64_t ALL_HIGH_2 = uint64_t(1) << 3;
    const uint64_t ALL_HIGH_6 = uint64_t(1) << 63;

    const RW_OTERMS one = rw_pll_locks(t, 1);
    // A single term is returned as it is, and no cell is made.
    EXPECT_EQ(t.m->build_and_logic_tree(one, one[0]), one[0]);
    EXPECT_TRUE(RW_FIXTURE::and_cells().empty());

    struct CASE {
        int terms;
        unsigned cells;
        unsigned last_inputs;
        uint64_t last_mask;
    };
    // Seven terms make a six-input cell, then a two-input cell that takes its output and the
    // seventh term. Thirty-six terms make six full cells, then a root over their six outputs, so
    // seven cells in all.
    const CASE cases[] = {{2, 1, 2, ALL_HIGH_2}, {6, 1, 6, ALL_HIGH_6}, {7, 2, 2, ALL_HIGH_2}, {36, 7, 6, ALL_HIGH_6}};
    // before counts the cells of the earlier cases, so each case's new cells are the tail of the
    // list and the root is the last one.
    size_t before = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.terms);
        const RW_OTERMS terms = rw_pll_locks(t, c.terms);
        CDB_ATOM_OTERM* result = t.m->build_and_logic_tree(terms, terms[0]);
        const std::vector<CDB_ATOM_NODE*> all = RW_FIXTURE::and_cells();
        ASSERT_EQ(all.size() - before, c.cells);
        const std::vector<CDB_ATOM_NODE*> made(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        before = all.size();
        ASSERT_EQ(result, made.back()->get_output_term_by_type(DB_OPORT_COMBOUT));
        unsigned num_inputs = 0;
        EXPECT_EQ(RW_FIXTURE::mask_of(made.back(), &num_inputs), c.last_mask);
        EXPECT_EQ(num_inputs, c.last_inputs);
        for (CDB_ATOM_NODE* cell : made) EXPECT_EQ(bpm->get_partition_id(cell), 1) << cell->get_string_hpath();
        if (c.terms == 7) {
            // Six terms in the first cell, its output and the seventh in the second.
            EXPECT_EQ(RW_FIXTURE::mask_of(made[0], &num_inputs), ALL_HIGH_6);
            EXPECT_EQ(rw_inputs(made[0]), std::vector<const CDB_ATOM_OTERM*>(terms.begin(), terms.begin() + 6));
            EXPECT_EQ(rw_inputs(made[1]), (std::vector<const CDB_ATOM_OTERM*>{
                                              made[0]->get_output_term_by_type(DB_OPORT_COMBOUT), terms[6]}));
        }
        if (c.terms == 36) {
            std::vector<const CDB_ATOM_OTERM*> firsts;
            for (size_t k = 0; k < 6; ++k) firsts.push_back(made[k]->get_output_term_by_type(DB_OPORT_COMBOUT));
            EXPECT_EQ(rw_inputs(made[6]), firsts);
        }
    }
    // An empty term list is refused.
    FTK_EXPECT_INTERNAL_ERROR(t.m->build_and_logic_tree(RW_OTERMS{}, one[0]), "oterm_list.size() >= 1");
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_and_lcell(RW_OTERMS{}, one[0]),
                              "!(oterm_list.empty()) && original_oterm != NULL");
    // Seven terms are more than one cell takes, so no AND mask exists for them.
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_and_lcell(rw_pll_locks(t, 7), one[0]), "and_lut_mask != 0");
}

TEST(FtkModuleHssiRewiring, LockOutputsAndTheirFanoutMovedToTheTree) {
    RW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    CDB_ATOM_NODE* cdr0 = t.atom("cdr0");
    CDB_ATOM_NODE* cdr1 = t.atom("cdr1");
    CDB_ATOM_NODE* lc0 = t.atom("lc0");

    // cdr0's lock output exists because it drives logic; cdr1 has none.
    EXPECT_EQ(m->find_pll_lock_oterm(cdr1, false), nullptr);
    RW_OTERMS locks;
    // PLLs with no lock output are skipped.
    m->find_pll_lock_oterm(&locks, FTK_ATOM_VECTOR{cdr0, cdr1, lc0}, false);
    EXPECT_EQ(locks, (RW_OTERMS{t.lock("cdr0"), t.lock("lc0")}));
    // The call fills the list again rather than adding to it, and three entries result because
    // true creates cdr1's output.
    m->find_pll_lock_oterm(&locks, FTK_ATOM_VECTOR{cdr0, cdr1, lc0}, true);
    ASSERT_NE(t.lock("cdr1"), nullptr);
    EXPECT_EQ(locks, (RW_OTERMS{t.lock("cdr0"), t.lock("cdr1"), t.lock("lc0")}));
    EXPECT_EQ(m->find_pll_lock_oterm(cdr1, true), t.lock("cdr1"));

    // The fan-out is recorded before the tree is built, since the tree's cell also takes old_lock
    // as an input and so becomes one more fan-out.
    CDB_ATOM_OTERM* old_lock = t.lock("cdr0");
    FTK_ITERM_VECTOR recorded;
    for (CDB_ATOM_ITERM* it = old_lock->get_first_fanout(); it != nullptr; it = it->get_next_fanout())
        recorded.push_back(it);
    ASSERT_EQ(recorded.size(), 2u);
    CDB_ATOM_OTERM* tree = m->build_and_logic_tree(locks, old_lock);
    ASSERT_NE(tree, nullptr);

    // Moving only part of the recorded fan-out leaves the old output with two.
    FTK_EXPECT_INTERNAL_ERROR(m->transfer_connections(FTK_ITERM_VECTOR{recorded[0]}, tree),
                              "Not all fan-outs from the oterm was transferred");
    // Puts recorded[0] back on the old output, so the full move starts from the recorded wiring.
    recorded[0]->connect(old_lock);
    m->transfer_connections(recorded, tree);
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("rst_a", DB_IPORT_DATAA)), tree->get_my_node()->get_string_hpath());
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("rst_b", DB_IPORT_DATAA)), tree->get_my_node()->get_string_hpath());
    // The one fan-out left is the tree's own input, since cdr0's lock is one of its terms.
    EXPECT_TRUE(old_lock->has_fanout_exactly(1));
    EXPECT_EQ(old_lock->get_first_fanout()->get_my_node(), tree->get_my_node());

    const unsigned long long cookie = t.cookie();
    // An empty list with a null destination changes nothing, as the unchanged cookie shows.
    m->transfer_connections(FTK_ITERM_VECTOR{}, nullptr);
    EXPECT_EQ(t.cookie(), cookie);
    // rst_a and p1's chain input have different sources, so they cannot move together.
    FTK_EXPECT_INTERNAL_ERROR(
        m->transfer_connections(FTK_ITERM_VECTOR{t.in("rst_a", DB_IPORT_DATAA), t.in("p1", RW_CHAIN_IN)}, old_lock),
        "All iterms must have the same source");

    FTK_EXPECT_INTERNAL_ERROR(m->find_pll_lock_oterm(t.atom("rst_a"), true), "PLL must be either CDR or LC");
    FTK_EXPECT_INTERNAL_ERROR(m->find_pll_lock_oterm(nullptr, true), "atom != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_pll_lock_oterm(nullptr, FTK_ATOM_VECTOR{cdr0}, true), "oterm_list != NULL");
}

TEST(FtkModuleHssiRewiring, InputTermsFanoutMovesAndBundles) {
    RW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    CDB_ATOM_NODE* cgb = t.atom("cgb");
    CDB_ATOM_NODE* cnt = t.atom("cnt");

    // An ordered port takes its slot; a bit of a wide port joins the unordered list.
    CDB_ATOM_ITERM* ordered = ftk_hssi_create_iterm(cgb, RW_CGB_TO, 0);
    // Asking again for an existing term returns the same term instead of adding a second one.
    EXPECT_EQ(ftk_hssi_create_iterm(cgb, RW_CGB_TO, 0), ordered);
    EXPECT_EQ(ordered->get_port_index(), cgb->get_input_port_position(RW_CGB_TO));
    // A bit of a wide port keeps its literal index and sits past the ordered section.
    CDB_ATOM_ITERM* unordered = ftk_hssi_create_iterm(cnt, DB_IPORT_VCOPH1, 3);
    EXPECT_EQ(ftk_hssi_create_iterm(cnt, DB_IPORT_VCOPH1, 3), unordered);
    EXPECT_EQ(unordered->get_literal_index(), 3);
    EXPECT_GE(unordered->get_port_index(), cnt->get_num_ordered_input_terms());
    ftk_hssi_set_iterm_logical_vcc(cnt, DB_IPORT_SHIFTEN, 0);
    EXPECT_TRUE(cnt->get_input_term_by_type(DB_IPORT_SHIFTEN)->is_logical_vcc());
    // RW_CGB_TO is one bit wide, so index 1 has no ordered slot.
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_create_iterm(cgb, RW_CGB_TO, 1), "Expect iterm in ordered section");
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_create_iterm(cgb, DB_IPORT_VCOPH0, 0),
                              "atom != NULL && atom->implements(iport) && literal_index <= USHRT_MAX");
    // 65536 is above USHRT_MAX.
    FTK_EXPECT_INTERNAL_ERROR(ftk_hssi_create_iterm(cnt, DB_IPORT_VCOPH0, 65536),
                              "atom != NULL && atom->implements(iport) && literal_index <= USHRT_MAX");
    // The terms are removed so that RW_CGB_TO is empty again before the bundle moves below.
    cgb->delete_input_term(ordered);
    cnt->delete_input_term(unordered);

    // Ordered: the driven term takes the new port's slot; the open one stays.
    CDB_ATOM_ITERM* driven = t.in("cgb", RW_CGB_FROM);
    // The old slot is recorded to check that the fan-in array clears it after the move.
    const int from_slot = driven->get_port_index();
    m->move_bundle_iterm(cgb, RW_CGB_FROM, RW_CGB_TO);
    EXPECT_EQ(t.in("cgb", RW_CGB_TO), driven);
    EXPECT_EQ(t.in("cgb", RW_CGB_FROM), nullptr);
    EXPECT_EQ(driven->get_port_index(), cgb->get_input_port_position(RW_CGB_TO));
    EXPECT_EQ(cgb->get_fanin_array()[static_cast<size_t>(from_slot)], nullptr);
    EXPECT_TRUE(driven->is_used_as(RW_CGB_TO));
    EXPECT_FALSE(driven->is_used_as(RW_CGB_FROM));
    CDB_ATOM_ITERM* open = t.in("cgb_open", RW_CGB_FROM);
    // The open term is left on its old port, and no term appears on the new one.
    m->move_bundle_iterm(t.atom("cgb_open"), RW_CGB_FROM, RW_CGB_TO);
    EXPECT_EQ(t.in("cgb_open", RW_CGB_FROM), open);
    EXPECT_EQ(t.in("cgb_open", RW_CGB_TO), nullptr);

    // Unordered: the driven bits 1 and 5 move keeping their index, open bit 2 stays.
    CDB_ATOM_ITERM* bit1 = t.in("cnt", DB_IPORT_VCOPH0, 1);
    CDB_ATOM_ITERM* bit5 = t.in("cnt", DB_IPORT_VCOPH0, 5);
    m->move_bundle_iterm(cnt, DB_IPORT_VCOPH0, DB_IPORT_VCOPH1);
    EXPECT_EQ(t.in("cnt", DB_IPORT_VCOPH1, 1), bit1);
    EXPECT_EQ(t.in("cnt", DB_IPORT_VCOPH1, 5), bit5);
    EXPECT_EQ(t.in("cnt", DB_IPORT_VCOPH0, 1), nullptr);
    EXPECT_NE(t.in("cnt", DB_IPORT_VCOPH0, 2), nullptr);
    EXPECT_EQ(t.in("cnt", DB_IPORT_VCOPH1, 2), nullptr);
    // The driving output keeps its bit 5; only the input's port changes.
    EXPECT_EQ(bit5->get_source()->get_literal_index(), 5);
    // SHIFTEN's width differs from VCOPH0's.
    FTK_EXPECT_INTERNAL_ERROR(m->move_bundle_iterm(cnt, DB_IPORT_VCOPH0, DB_IPORT_SHIFTEN),
                              "old_port_map_value.size == new_port_map_value.size");
    // cnt does not have the CGB ports, so the old port's width is zero.
    FTK_EXPECT_INTERNAL_ERROR(m->move_bundle_iterm(cnt, RW_CGB_FROM, RW_CGB_TO), "old_port_map_value.size > 0");
    FTK_EXPECT_INTERNAL_ERROR(m->move_bundle_iterm(cnt, DB_MAX_INPUT_PORT_TYPE, RW_CGB_TO),
                              "old_iport_type != DB_MAX_INPUT_PORT_TYPE");

    // Onto the output that drives it already: nothing changes, nothing is made.
    CDB_ATOM_ITERM* rst_a = t.in("rst_a", DB_IPORT_DATAA);
    const unsigned long long cookie = t.cookie();
    const size_t outputs = t.atom("cdr0")->get_output_terms().size();
    // The source is already cdr0's lock, so the move is a no-op: same cookie, same number of
    // outputs.
    m->move_fanout_to(rst_a, t.atom("cdr0"), DB_OPORT_CDR_PLL_LOCKED, 0);
    EXPECT_EQ(t.cookie(), cookie);
    EXPECT_EQ(t.atom("cdr0")->get_output_terms().size(), outputs);
    EXPECT_EQ(RW_FIXTURE::source_of(rst_a), "cdr0");
    // Onto an output that does not exist yet.
    m->move_fanout_to(rst_a, t.atom("cdr1"), DB_OPORT_CDR_PLL_LOCKED, 0);
    EXPECT_EQ(rst_a->get_source(), t.lock("cdr1"));
    EXPECT_TRUE(t.lock("cdr0")->has_fanout_exactly(1));
    FTK_EXPECT_INTERNAL_ERROR(m->move_fanout_to(rst_a, t.atom("cdr1"), DB_MAX_OUTPUT_PORT_TYPE, 0),
                              "fanout_iterm != NULL && new_src_atom != NULL && "
                              "new_src_port_type != DB_MAX_OUTPUT_PORT_TYPE");

    // Bundles bit by bit over the destination's width.
    AMM_ATOM_MOD_UTILITY* util = t.env.lent->get();
    const DB_OUTPUT_PORT_TYPE oports[] = {DB_OPORT_VCOPH, DB_OPORT_VCOPH};
    const DB_INPUT_PORT_TYPE iports[] = {DB_IPORT_VCOPH0, DB_IPORT_VCOPH1};
    CDB_ATOM_NODE* cnt2 = t.atom("cnt2");
    // Two port pairs are wired bit by bit over the destination's width, which the loop below
    // checks as eight bits per port.
    FTK_MODULE_HSSI::connect_iport_bundle(t.atom("fpll"), cnt2, 2, oports, iports, util);
    for (DB_INPUT_PORT_TYPE port : iports) {
        for (unsigned short bit = 0; bit < 8; ++bit) {
            const CDB_ATOM_ITERM* iterm = t.in("cnt2", port, bit);
            ASSERT_NE(iterm, nullptr);
            EXPECT_EQ(iterm->get_source(), t.atom("fpll")->get_output_term_by_type(DB_OPORT_VCOPH, bit));
        }
    }
    // After disconnecting, no input of cnt2 is marked as connected.
    FTK_MODULE_HSSI::disconnect_iport_bundle(cnt2, 2, iports, util);
    for (const CDB_ATOM_ITERM* iterm : cnt2->get_input_terms()) EXPECT_FALSE(iterm->is_marked_connected());
    // cnt's VCOPH0 has lost its driven bits.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI::disconnect_iport_bundle(cnt, 1, iports, util),
                              "Unexpected wiring failure");
}

TEST(FtkModuleHssiRewiring, BondingChainsFoundOrderedAndRethreaded) {
    RW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FTK_MODULE_HSSI* m = t.m;
    auto names = [](const FTK_ATOM_LIST& atoms) {
        std::vector<std::string> out;
        for (const CDB_ATOM_NODE* atom : atoms) out.push_back(atom->get_string_hpath());
        return out;
    };
    FTK_ATOM_LIST chain{t.atom("pin")};
    // The list is seeded with pin, and the search adds the atoms downstream of p0 (p1, p2, p3),
    // stopping at p3's top-level output.
    m->find_chained_atoms(&chain, t.atom("p0"), RW_CHAIN_OUT, RW_CHAIN_IN);
    EXPECT_EQ(names(chain), (std::vector<std::string>{"pin", "p1", "p2", "p3"}));
    FTK_ATOM_LIST loop;
    // The walk stops when it comes back to loop0, so the loop gives only loop1.
    m->find_chained_atoms(&loop, t.atom("loop0"), RW_CHAIN_OUT, RW_CHAIN_IN);
    EXPECT_EQ(names(loop), (std::vector<std::string>{"loop1"}));
    FTK_EXPECT_INTERNAL_ERROR(m->find_chained_atoms(nullptr, t.atom("p0"), RW_CHAIN_OUT, RW_CHAIN_IN),
                              "chained_atom_list != NULL && atom != NULL");

    // p2 and p0 share GID 20; p3's cell stays unplaced; p1 has no cell.
    auto place = [&](const char* name, int64_t gid) {
        FPP_CELL* cell = ftk_test_add_cell(t.f.design(), "HSSI_8G_TX_PCS", std::string(name) + "~RW");
        cell->set_payload(t.atom(name)->get_id());
        if (gid < 0) return;
        FPP_LOCATION* location = FPP_LOCATION::create(t.f.device());
        location->set_types({FPP_SYMBOL::get_or_create("HSSI_8G_TX_PCS")});
        location->set_name(std::string("RW_LOC_") + name);
        location->set_shareable(true);
        location->set_payload(gid);
        FPP_PLACE_ERRORS errors;
        ASSERT_TRUE(fpp_place_cell_at(cell, location, &errors));
    };
    place("p2", 20);
    place("p0", 20);
    place("p3", -1);
    place("pin", 30);
    FTK_ATOM_LIST ordered{t.atom("p1")};
    FTK_MODULE_HSSI::GID_VECTOR gids{30, 20, 40};
    const FTK_ATOM_LIST pcs{t.atom("p0"), t.atom("p1"), t.atom("p2"), t.atom("p3"), t.atom("pin")};
    // gids 30, 20, 40 give pin, then p0 and p2 in the order of the pcs list (p0 first, although p2
    // was placed first); 40 matches nothing. Unplaced p3 and cell-less p1 drop out, and the seeded
    // p1 is replaced.
    m->reorder_atom_list_by_placement(&ordered, gids, pcs);
    EXPECT_EQ(names(ordered), (std::vector<std::string>{"pin", "p0", "p2"}));
    FTK_EXPECT_INTERNAL_ERROR(m->reorder_atom_list_by_placement(nullptr, gids, ordered), "ordered_atom_list != NULL");

    // A chain in its order: only the head loses its input; p1's inverted link stays.
    CDB_ATOM_ITERM* p1_in = t.in("p1", RW_CHAIN_IN);
    m->rewire_chained_atoms(FTK_ATOM_LIST{t.atom("p0"), t.atom("p1"), t.atom("p2")}, RW_CHAIN_OUT, 0, RW_CHAIN_IN, 0);
    EXPECT_FALSE(t.in("p0", RW_CHAIN_IN)->is_marked_connected());
    EXPECT_EQ(t.in("p1", RW_CHAIN_IN), p1_in);
    EXPECT_EQ(RW_FIXTURE::source_of(p1_in), "p0");
    EXPECT_TRUE(p1_in->is_inverted());
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("p2", RW_CHAIN_IN)), "p1");

    // Reversed: each input from the atom before it, the inversion cleared on the way.
    m->rewire_chained_atoms(FTK_ATOM_LIST{t.atom("p3"), t.atom("p2"), t.atom("p1"), t.atom("p0")}, RW_CHAIN_OUT, 0,
                            RW_CHAIN_IN, 0);
    EXPECT_FALSE(t.in("p3", RW_CHAIN_IN)->is_marked_connected());
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("p2", RW_CHAIN_IN)), "p3");
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("p1", RW_CHAIN_IN)), "p2");
    EXPECT_FALSE(t.in("p1", RW_CHAIN_IN)->is_inverted());
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("p0", RW_CHAIN_IN)), "p1");

    // One atom: only its input opens.
    m->rewire_chained_atoms(FTK_ATOM_LIST{t.atom("p2")}, RW_CHAIN_OUT, 0, RW_CHAIN_IN, 0);
    EXPECT_FALSE(t.in("p2", RW_CHAIN_IN)->is_marked_connected());
    // p1's input keeps the source p2 from the reversed pass; a one-atom list touches no other
    // atom.
    EXPECT_EQ(RW_FIXTURE::source_of(t.in("p1", RW_CHAIN_IN)), "p2");

    // rst_a has no chain input.
    FTK_EXPECT_INTERNAL_ERROR(
        m->rewire_chained_atoms(FTK_ATOM_LIST{t.atom("p0"), t.atom("rst_a")}, RW_CHAIN_OUT, 0, RW_CHAIN_IN, 0),
        "iterm != NULL");
    // rst_a at the head has no chain output to feed the next atom.
    FTK_EXPECT_INTERNAL_ERROR(
        m->rewire_chained_atoms(FTK_ATOM_LIST{t.atom("rst_a"), t.atom("p0")}, RW_CHAIN_OUT, 0, RW_CHAIN_IN, 0),
        "prev_oterm != NULL");
    // The PHY's PCS block is fed across its partition's boundary.
    FTK_EXPECT_INTERNAL_ERROR(
        m->rewire_chained_atoms(FTK_ATOM_LIST{t.atom("p0"), t.atom("u_phy|pcs")}, RW_CHAIN_OUT, 0, RW_CHAIN_IN, 0),
        "connection.boundary_port_id == BPM_OPEN");
}

TEST(FtkModuleHssiRewiringFresh, LogicCellInputsAboveSixAreSix) {
    RW_FIXTURE t(7);
    ASSERT_NE(t.m, nullptr);
    // A limit of eight inputs is used as six, so seven terms again split into a six-input cell and
    // a two-input cell.
    t.f.compile().set_setting("ftk_module_hssi_bonding_max_lcell_inputs", "8");
    const RW_OTERMS terms = rw_pll_locks(t, 7);
    t.m->build_and_logic_tree(terms, terms[0]);
    const std::vector<CDB_ATOM_NODE*> made = RW_FIXTURE::and_cells();
    ASSERT_EQ(made.size(), 2u);
    unsigned num_inputs = 0;
    EXPECT_EQ(RW_FIXTURE::mask_of(made[0], &num_inputs), uint64_t(1) << 63);
    EXPECT_EQ(RW_FIXTURE::mask_of(made[1], &num_inputs), uint64_t(1) << 3);
}

TEST(FtkModuleHssiRewiringFresh, LogicCellInputsBelowTwoAreNamedAndSixAreUsed) {
    RW_FIXTURE t(2);
    ASSERT_NE(t.m, nullptr);
    // A limit of one is reported as an ordinary error, not an internal one, and six inputs are
    // used instead. Two terms therefore fit one two-input cell.
    t.f.compile().set_setting("ftk_module_hssi_bonding_max_lcell_inputs", "1");
    t.m->build_and_logic_tree(rw_pll_locks(t, 2), t.lock("pll0"));
    const std::vector<MSG_RECORD> errors = t.f.capture().records_with_number(184055);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Setting ftk_module_hssi_bonding_max_lcell_inputs has the value 1, outside the range 2 "
                              "to 2147483647 that it accepts");
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    const std::vector<CDB_ATOM_NODE*> made = RW_FIXTURE::and_cells();
    ASSERT_EQ(made.size(), 1u);
    unsigned num_inputs = 0;
    EXPECT_EQ(RW_FIXTURE::mask_of(made[0], &num_inputs), uint64_t(1) << 3);
}
