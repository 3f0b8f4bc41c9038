// After placement: clock phase selects of groups spanning two sub-banks move onto a
// chain of their kind in their own block's chain group, and the chains sharing one
// location become one atom; a placed chain left without fan-out may go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_ctrl_paths.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;

// The DLL side with its chains clocking the selects (ldc1 clocks cps0, ldc0 cps1), and
// spare chains that clock nothing: strobe chains "ldc0_b" and "ldc0_c" delay-controlled
// by the DLL like ldc0, data chains "ldc1_b", "ldc1_c" and "ldc1_d" without delay
// control like ldc1.
void add_chains(DESIGN_BUILDER& b) {
    // Builds the DLL atoms and the two chains that clock the selects, then the five spare chains.
    ftk_test_add_mint_dll_atoms(b, false);
    ftk_test_add_mint_cps_chains(b, false);
    const struct {
        const char* name;
        int clock_source;
        bool delay_controlled;
    } spares[] = {{"ldc0_b", 0, true}, {"ldc0_c", 0, true}, {"ldc1_b", 2, false}, {"ldc1_c", 2, false},
                  {"ldc1_d", 2, false}};
    // Each spare is clocked by ldc_clk on PHASE_CLKIN like the others. Its clock source value ties
    // it to the ldc0 or the ldc1 kind, as the table lists.
    for (const auto& spare : spares) {
        CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, spare.name);
        b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, spare.clock_source);
        b.connect(b.atom("ldc_clk"), DB_OPORT_CLOCK_OUT, ldc, DB_IPORT_PHASE_CLKIN);
        b.output(ldc, DB_OPORT_PHASE_CLKOUT);
        // Only the strobe spares take the DLL's delay control on bit 0, the same as ldc0. The data
        // spares and ldc1 leave DELAYCTRLIN unconnected, which the merge check later tells apart.
        if (spare.delay_controlled)
            b.connect(b.atom("dll"), DB_OPORT_DLL_DELAYCTRLOUT, 0, ldc, DB_IPORT_DELAYCTRLIN, 0);
    }
}

// The interface with its block and cps0 placed on the first primitive block location;
// the chain groups are that block's ("home") and one of another bank ("other").
class CHAINS {
public:
    CHAINS(DEV_FAMILY_ENUM family, FPP_SYMBOL FTK_MODULE_MINT::*size) : m_t(family, {}, add_chains) {
        // When the build fails, m_home and m_other stay null, so each test asserts built() before
        // it uses them.
        if (!m_t.built()) return;
        FTK_MODULE_MINT* mint = m_t.mint();
        // The size requirement goes on the interface's own DQ group. As in the duplication cases,
        // it decides whether the group counts as spanning two sub-banks.
        m_t.group()->add_requirement(FPP_REQUIREMENT(mint->*size, FPP_NULL, 1, 0));
        FTK_TEST_MINT_PLACEMENT placement(m_t);
        FPP_LOCATION* block_loc = placement.block_location(0);
        FTK_TEST_MINT_PLACEMENT::place(m_t.block(), block_loc);
        // Only cps0 is placed. cps1 stays unplaced, which the rewire test relies on when it checks
        // that cps1 keeps ldc0.
        place_on_first(m_t.cell("cps0"), block_loc->descendants(mint->CLK_PHASE_SELECT));
        // home is the chain group serving the block's location; other is the first chain group, in
        // device order, that is not home.
        m_home = mint->get_ldc_group_for_dqslb(block_loc);
        for (FPP_LOCATION* group : block_loc->device()->locations(mint->LEVELING_DELAY_CHAIN_GROUP))
            if (m_other == nullptr && group != m_home) m_other = group;
        EXPECT_NE(m_home, nullptr);
        EXPECT_NE(m_other, nullptr);
    }

    INTERFACE& t() { return m_t; }
    FTK_MODULE_MINT* mint() { return m_t.mint(); }
    FPP_LOCATION* home() const { return m_home; }
    FPP_LOCATION* other() const { return m_other; }
    CDB_ATOM_NODE* atom(const std::string& name) { return m_t.atom(name); }
    FPP_CELL* cell(const std::string& name) { return m_t.cell(name); }

    // On the chain location of the group that takes the chain (the one of its kind).
    void place(const std::string& chain, FPP_LOCATION* group) {
        // Tries the group's chain locations in order and takes the first that accepts the cell,
        // which is the one of the chain's kind.
        place_on_first(cell(chain), group->children_of_type(mint()->LEVELING_DELAY_CHAIN));
    }
    // Into the DQ group's clock input, in call order.
    void link(const std::string& chain) { m_t.link(cell(chain), mint()->CLKOUT, m_t.group(), mint()->CLKIN); }

    // The module's lines of that prefix, in order.
    STRINGS lines(const std::string& prefix) {
        STRINGS result;
        for (const std::string& line : m_t.capture().debug_texts("FTK"))
            if (line.rfind(prefix, 0) == 0) result.push_back(line);
        return result;
    }
    std::string id(const std::string& name) { return std::to_string(atom(name)->get_id()); }
    std::string cell_id(const std::string& name) { return std::to_string(cell(name)->id()); }
    // "CPS 12 (cell 40)", "LDC 30 (cell 52)".
    std::string ref(const char* what, const std::string& name) {
        // Formats a reference such as "CPS 12 (cell 40)" from the atom id and the cell id.
        return std::string(what) + " " + id(name) + " (cell " + cell_id(name) + ")";
    }

private:
    // The ASSERT only returns from this helper. When no location accepts the cell, ADD_FAILURE
    // records it and the cell stays unplaced.
    static void place_on_first(FPP_CELL* cell, const std::vector<FPP_LOCATION*>& locations) {
        ASSERT_NE(cell, nullptr);
        for (FPP_LOCATION* loc : locations)
            if (cell->place(loc)) return;
        ADD_FAILURE() << "no location takes " << cell->name();
    }

    INTERFACE m_t;
    FPP_LOCATION* m_home = nullptr;
    FPP_LOCATION* m_other = nullptr;
};

bool rewire(CHAINS& c) {
    // The lent utility lives for the scope of this helper, which covers the rewire call.
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    return c.mint()->rewire_leveling_delay_chains();
}

bool merge(CHAINS& c, const STRINGS& chains, bool delete_unused) {
    // The cells are passed in the listed order. In the merge test, the chain listed first, ldc0_b,
    // is the one that survives.
    std::vector<FPP_CELL*> cells;
    for (const std::string& chain : chains) cells.push_back(c.cell(chain));
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    return c.mint()->merge_ldc_atoms(cells, delete_unused);
}

CDB_ATOM_NODE* atom_by_id(unsigned id) {
    // Returns null for an id whose atom was deleted, which the merge tests use to see which chains
    // are gone.
    return FITCC_ENV::s_env->get_design()->get_cdb_atom_node(static_cast<int>(id));
}

}  // namespace

TEST(FtkModuleMintLdcRewire, ASelectMovesOntoTheFirstLinkedChainOfItsKindInItsBlocksGroup) {
    enum WHERE { HOME, OTHER, UNPLACED };
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        FPP_SYMBOL FTK_MODULE_MINT::*size;
        // Each chain is placed on home or other, or left unplaced, and linked into the group in
        // this order.
        std::vector<std::pair<const char*, WHERE>> chains;
        // cps0's chain afterwards.
        const char* clock;
        std::function<STRINGS(CHAINS&)> lines;
        // The internal error the call ends in; none when null.
        const char* internal_error;
    };
    // Cases with no rewiring expect no LDC_REWIRE lines at all.
    const auto nothing = [](CHAINS&) { return STRINGS{}; };
    // Torvik and x9 groups keep cps0 on ldc1 in the other bank. x18 groups look among the linked
    // chains of cps0's kind placed in home, in link order. Finding none is an internal error only
    // when every linked chain is placed.
    const CASE cases[] = {
        {"Torvik groups stay in one sub-bank",
         DEV_FAMILY_TORVIK,
         &FTK_MODULE_MINT::DQ_X36,
         {{"ldc1", OTHER}, {"ldc1_c", HOME}},
         "ldc1",
         nothing,
         nullptr},
        {"an x8/x9 group stays in one sub-bank",
         DEV_FAMILY_DRALEN,
         &FTK_MODULE_MINT::DQ_X9,
         {{"ldc1", OTHER}, {"ldc1_c", HOME}},
         "ldc1",
         nothing,
         nullptr},
        {"already on a chain of its block's group",
         DEV_FAMILY_DRALEN,
         &FTK_MODULE_MINT::DQ_X18,
         {{"ldc1", HOME}, {"ldc1_c", HOME}},
         "ldc1",
         [](CHAINS& c) {
             return STRINGS{"LDC_REWIRE: " + c.ref("CPS", "cps0") + " is already connected to the correct " +
                            c.ref("LDC", "ldc1")};
         },
         nullptr},
        // A chain of another kind linked earlier, and a later chain of the kind with a
        // smaller id, are passed over.
        {"the first linked chain of its kind there",
         DEV_FAMILY_DRALEN,
         &FTK_MODULE_MINT::DQ_X18,
         {{"ldc0", HOME}, {"ldc1", OTHER}, {"ldc1_d", OTHER}, {"ldc1_c", HOME}, {"ldc1_b", HOME}},
         "ldc1_c",
         [](CHAINS& c) {
             // The second line starts with four spaces after the prefix, and the expected text
             // must match it exactly.
             return STRINGS{"LDC_REWIRE: " + c.ref("CPS", "cps0") + " is connected to " + c.ref("LDC", "ldc1") +
                                ", which is placed in another bank",
                            "LDC_REWIRE:     Rewiring " + c.ref("CPS", "cps0") + " to " + c.ref("LDC", "ldc1_c")};
         },
         nullptr},
        {"none there while one of its kind waits",
         DEV_FAMILY_DRALEN,
         &FTK_MODULE_MINT::DQ_X18,
         {{"ldc1", UNPLACED}, {"ldc1_b", OTHER}, {"ldc0", HOME}},
         "ldc1",
         [](CHAINS& c) {
             return STRINGS{"LDC_REWIRE: " + c.ref("CPS", "cps0") + " is connected to " + c.ref("LDC", "ldc1") +
                                ", which is unplaced",
                            "LDC_REWIRE:     Cannot find a new LDC to rewire " + c.ref("CPS", "cps0")};
         },
         nullptr},
        {"none there and every one placed",
         DEV_FAMILY_DRALEN,
         &FTK_MODULE_MINT::DQ_X18,
         {{"ldc1", OTHER}, {"ldc1_b", OTHER}, {"ldc0", HOME}},
         "ldc1",
         [](CHAINS& c) {
             return STRINGS{"LDC_REWIRE: " + c.ref("CPS", "cps0") + " is connected to " + c.ref("LDC", "ldc1") +
                                ", which is placed in another bank",
                            "LDC_REWIRE:     Cannot find a new LDC to rewire " + c.ref("CPS", "cps0")};
         },
         "All LDC cells of DQ group are placed, but failed to find an LDC for rewire"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.name);
        CHAINS c(k.family, k.size);
        ASSERT_TRUE(c.t().built());
        // A chain marked UNPLACED is still linked, so it counts as a waiting chain of its kind.
        for (const auto& [chain, where] : k.chains) {
            if (where != UNPLACED) c.place(chain, where == HOME ? c.home() : c.other());
            c.link(chain);
        }
        if (k.internal_error != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(rewire(c), k.internal_error);
        } else {
            EXPECT_TRUE(rewire(c));
            EXPECT_TRUE(c.t().capture().internal_errors().empty());
        }
        EXPECT_EQ(c.lines("LDC_REWIRE:"), k.lines(c));
        // cps0 ends on the expected chain, whether it was moved or left in place.
        EXPECT_EQ(ftk_test_source_atom(c.atom("cps0"), DB_IPORT_PHASE_CLKIN), c.atom(k.clock));
        // The other select is not placed and keeps its chain.
        EXPECT_EQ(ftk_test_source_atom(c.atom("cps1"), DB_IPORT_PHASE_CLKIN), c.atom("ldc0"));
    }
}

TEST(FtkModuleMintLdcRewire, ChainsOfOneLocationBecomeOneAtomInEveryDuplicateGroup) {
    CHAINS c(DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X18);
    ASSERT_TRUE(c.t().built());
    FTK_MODULE_MINT* mint = c.mint();
    // The three strobe chains land on the same chain location in home, which the next two asserts
    // confirm.
    for (const char* chain : {"ldc0_b", "ldc0", "ldc0_c"}) c.place(chain, c.home());
    ASSERT_EQ(c.cell("ldc0")->location(), c.cell("ldc0_b")->location());
    ASSERT_EQ(c.cell("ldc0")->location(), c.cell("ldc0_c")->location());
    const auto id = [&](const char* name) { return c.atom(name)->get_id(); };
    const unsigned ldc0 = id("ldc0"), ldc0_b = id("ldc0_b"), ldc0_c = id("ldc0_c");
    const unsigned ldc1 = id("ldc1"), ldc1_b = id("ldc1_b"), ldc1_c = id("ldc1_c");
    // Builds a duplicate group whose original is the first listed id and whose members are all the
    // listed ids.
    const auto group = [](std::initializer_list<unsigned> ids) {
        FTK_DUP_ATOM_GROUP* g = new FTK_DUP_ATOM_GROUP(*ids.begin());
        g->m_atom_ids.insert(ids.begin(), ids.end());
        return g;
    };
    // Keyed by the pads of the groups they serve.
    mint->m_ldc_atom_to_dup_group[id("dqs")] = group({ldc0, ldc1, ldc0_b});
    mint->m_ldc_atom_to_dup_group[id("dq0")] = group({ldc0_c, ldc1_b});
    mint->m_ldc_atom_to_dup_group[id("dq1")] = group({ldc1_c});
    const STRINGS merged = {c.ref("LDC atom", "ldc0_b"), c.ref("LDC atom", "ldc0"), c.ref("LDC atom", "ldc0_c")};
    const std::string survivor_cell = c.cell_id("ldc0_b");

    // The survivor drives the selects of the others, so the delete flag keeps it.
    EXPECT_TRUE(merge(c, {"ldc0_b", "ldc0", "ldc0_c"}, true));
    EXPECT_TRUE(c.t().capture().internal_errors().empty());
    EXPECT_EQ(atom_by_id(ldc0), nullptr);
    EXPECT_EQ(atom_by_id(ldc0_c), nullptr);
    ASSERT_NE(atom_by_id(ldc0_b), nullptr);
    // cps1 was clocked by ldc0 and now takes its clock from the survivor.
    EXPECT_EQ(ftk_test_source_atom(c.atom("cps1"), DB_IPORT_PHASE_CLKIN), atom_by_id(ldc0_b));
    using IDS = FTK_DUP_ATOM_GROUP::ATOM_ID_SET;
    EXPECT_EQ(mint->m_ldc_atom_to_dup_group.at(id("dqs"))->m_atom_ids, (IDS{ldc0_b, ldc1}));
    EXPECT_EQ(mint->m_ldc_atom_to_dup_group.at(id("dq0"))->m_atom_ids, (IDS{ldc0_b, ldc1_b}));
    EXPECT_EQ(mint->m_ldc_atom_to_dup_group.at(id("dq1"))->m_atom_ids, (IDS{ldc1_c}));
    EXPECT_EQ(mint->m_ldc_atom_to_dup_group.size(), 3u);
    // One "is merged" line for each chain, the survivor included, in the given order, then one
    // line naming the survivor.
    EXPECT_EQ(c.lines("LDC_MERGE:"),
              (STRINGS{"LDC_MERGE: " + merged[0] + " is merged", "LDC_MERGE: " + merged[1] + " is merged",
                       "LDC_MERGE: " + merged[2] + " is merged",
                       "LDC_MERGE:        with LDC atom " + std::to_string(ldc0_b) + " (cell " + survivor_cell + ")"}));

    // A location with one chain, or none, merges nothing.
    c.t().capture().clear_debug_lines();
    // A single chain without the delete flag, or an empty list with it, succeeds without a log
    // line and keeps ldc0_b.
    EXPECT_TRUE(merge(c, {"ldc0_b"}, false));
    EXPECT_TRUE(merge(c, {}, true));
    EXPECT_TRUE(c.lines("LDC_MERGE:").empty());
    EXPECT_NE(atom_by_id(ldc0_b), nullptr);
}

TEST(FtkModuleMintLdcRewire, ChainsOnDifferentDelayControlsAreNotMerged) {
    CHAINS c(DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X18);
    ASSERT_TRUE(c.t().built());
    for (const char* chain : {"ldc0", "ldc1"}) c.place(chain, c.home());
    // The DLL-driven chain comes first in the location, the unconnected one first in
    // the error.
    EXPECT_FALSE(merge(c, {"ldc0", "ldc1"}, true));
    const std::vector<MSG_RECORD> errors = c.t().capture().records_with_number(181050);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "Could not merge leveling delay chains into the same location in an I/O bank -- leveling delay "
              "chains are driven by different DLLs.");
    ASSERT_EQ(errors[0].sub_messages.size(), 2u);
    const MSG_RECORD& unconnected = errors[0].sub_messages[0];
    const MSG_RECORD& driven = errors[0].sub_messages[1];
    EXPECT_EQ(unconnected.number, 184050u);
    EXPECT_EQ(unconnected.text, "Input port DELAYCTRLIN of the atom \"" +
                                    std::string(c.atom("ldc1")->get_string_hpath()) + "\" is not connected");
    EXPECT_EQ(unconnected.atom_ids, std::vector<unsigned>{c.atom("ldc1")->get_id()});
    EXPECT_EQ(driven.number, 184051u);
    EXPECT_EQ(driven.text, "Input port DELAYCTRLIN of the atom \"" + std::string(c.atom("ldc0")->get_string_hpath()) +
                               "\" is driven by the atom \"" + std::string(c.atom("dll")->get_string_hpath()) + "\"");
    EXPECT_EQ(driven.atom_ids, std::vector<unsigned>{c.atom("ldc0")->get_id()});
    // Nothing merged.
    EXPECT_NE(c.atom("ldc0"), nullptr);
    EXPECT_NE(c.atom("ldc1"), nullptr);
    EXPECT_TRUE(c.lines("LDC_MERGE:").empty());
    // ldc0 and ldc0_b both take the DLL's delay control, so the check passes and the count of
    // 181050 errors stays at one.
    EXPECT_TRUE(c.mint()->do_ldc_merge_check({c.cell("ldc0"), c.cell("ldc0_b")}));
    EXPECT_EQ(c.t().capture().count_with_number(181050), 1u);
}

TEST(FtkModuleMintLdcRewire, APlacedChainLeftWithoutFanOutGoesUnderTheDeleteFlag) {
    CHAINS c(DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X18);
    ASSERT_TRUE(c.t().built());
    FTK_MODULE_MINT* mint = c.mint();
    c.place("ldc1", c.other());
    c.place("ldc1_b", c.home());
    c.link("ldc1");
    c.link("ldc1_b");
    const unsigned ldc1 = c.atom("ldc1")->get_id();
    const unsigned ldc1_b = c.atom("ldc1_b")->get_id();
    FTK_DUP_ATOM_GROUP* dup = new FTK_DUP_ATOM_GROUP(ldc1);
    dup->m_atom_ids.insert(ldc1_b);
    mint->m_ldc_atom_to_dup_group[c.atom("dqs")->get_id()] = dup;
    // Rewiring moves cps0 from ldc1 in the other bank onto ldc1_b in home, which leaves ldc1
    // placed with no fan-out.
    ASSERT_TRUE(rewire(c));
    ASSERT_EQ(ftk_test_source_atom(c.atom("cps0"), DB_IPORT_PHASE_CLKIN), c.atom("ldc1_b"));
    const std::string deleted =
        "LDC_MERGE: " + c.ref("LDC atom", "ldc1") + " is deleted because it is placed and has no fanouts";

    // Without the delete flag, a single chain with no fan-out is kept and nothing is logged.
    EXPECT_TRUE(merge(c, {"ldc1"}, false));
    EXPECT_NE(atom_by_id(ldc1), nullptr);
    EXPECT_TRUE(c.lines("LDC_MERGE:").empty());
    // With the flag, ldc1 is deleted and dropped from the duplicate group, although it was that
    // group's original.
    EXPECT_TRUE(merge(c, {"ldc1"}, true));
    EXPECT_EQ(atom_by_id(ldc1), nullptr);
    EXPECT_EQ(c.lines("LDC_MERGE:"), STRINGS{deleted});
    EXPECT_EQ(dup->m_atom_ids, FTK_DUP_ATOM_GROUP::ATOM_ID_SET{ldc1_b});
    // The chain that took the select over stays.
    EXPECT_TRUE(merge(c, {"ldc1_b"}, true));
    EXPECT_NE(atom_by_id(ldc1_b), nullptr);
    EXPECT_TRUE(c.t().capture().internal_errors().empty());
}

TEST(FtkModuleMintLdcRewire, InconsistentChainsAreInternalErrors) {
    CHAINS c(DEV_FAMILY_DRALEN, &FTK_MODULE_MINT::DQ_X18);
    ASSERT_TRUE(c.t().built());
    // A select clocked by a chain that the group does not link.
    c.place("ldc1", c.other());
    FTK_EXPECT_INTERNAL_ERROR(rewire(c), "link_exists(orig_ldc_cell, dq_group, CLKOUT, CLKIN, true)");
    EXPECT_TRUE(c.lines("LDC_REWIRE:").empty());
    // A merge check that includes a select cell fails the check that every atom is a leveling
    // delay chain.
    FTK_EXPECT_INTERNAL_ERROR(c.mint()->do_ldc_merge_check({c.cell("ldc0"), c.cell("cps0")}),
                              "ldc_atom && ldc_atom->is_leveling_delay_chain()");
    // ldc0_b was never placed, so merging it fails the check that the merged cell has a location.
    FTK_EXPECT_INTERNAL_ERROR(merge(c, {"ldc0_b"}, true), "merged_ldc_cell->location()");
    // None of these internal errors emits the 181050 user error.
    EXPECT_EQ(c.t().capture().count_with_number(181050), 0u);
}
