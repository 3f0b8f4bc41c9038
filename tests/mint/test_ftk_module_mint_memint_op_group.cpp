// The memory-interface optimisation groups: the manager's queries, the module's walks
// from a DQ or address/command group to its chains and PLL groups, and the grouping of
// the design's groups in the module's alter stage, on cells made by hand in the test
// interface's periphery design.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using GROUP = FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP;
using MGR = FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR;

// The listing's separator line; the tests match whole debug lines against it, so it must equal the
// printed separator character for character.
const char* const TILDES = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

// Cells of the clock side as the clock module makes them, and the groups that use them.
class CELLS {
public:
    // Keeps references to the interface and its module, so a CELLS must not outlive the INTERFACE
    // it was made from.
    explicit CELLS(INTERFACE& t) : m_t(t), m_mint(*t.mint()) {}

    // Each maker adds a cell of one type with no parent, under the given name, through the test
    // interface.
    FPP_CELL* dq(const std::string& name) { return m_t.add_cell(m_mint.DQ_GROUP, name, nullptr); }
    FPP_CELL* add_cmd(const std::string& name) { return m_t.add_cell(m_mint.ADD_CMD_GROUP, name, nullptr); }
    FPP_CELL* ldc(const std::string& name) { return m_t.add_cell(m_mint.LEVELING_DELAY_CHAIN, name, nullptr); }
    FPP_CELL* clkmux(const std::string& name) { return m_t.add_cell(m_mint.CLKMUX_GROUP, name, nullptr); }
    // A PLL group with one output counter.
    FPP_CELL* pll(const std::string& name) {
        // The counter is added as the group's child right after the group, which is what counter()
        // depends on.
        FPP_CELL* group = m_t.add_cell(m_mint.FFPLL_GROUP, name, nullptr);
        m_t.add_cell(m_mint.PLL_OUTPUT_COUNTER, name + "~counter", group);
        return group;
    }
    // Takes the first child, so it needs a group made by pll() or one whose first child is its
    // output counter; a group with no children breaks front().
    static FPP_CELL* counter(FPP_CELL* pll) { return pll->children().front(); }
    // A clock from `src` into `dst`; a PLL group drives through its counter.
    void clock(FPP_CELL* src, FPP_CELL* dst) {
        // A PLL group's clock leaves from its counter, so the link runs from the counter's CLKOUT
        // to dst's CLKIN; any other source links from itself.
        if (src->type() == m_mint.FFPLL_GROUP) src = counter(src);
        m_t.link(src, m_mint.CLKOUT, dst, m_mint.CLKIN);
    }

private:
    INTERFACE& m_t;
    FTK_MODULE_MINT& m_mint;
};

// Gives 0 for a cell in no group; the alter-stage test relies on this because its groups are
// numbered from 1.
int op_group_of(MGR& mgr, FPP_CELL* cell) {
    GROUP* group = mgr.get_memory_interface_group(cell);
    return group != nullptr ? group->m_id : 0;
}

// Counts only exact whole-line matches, so a line with extra text does not count.
int count(const STRINGS& texts, const std::string& line) {
    return static_cast<int>(std::count(texts.begin(), texts.end(), line));
}

// Copies the set in its own iteration order, and the expected name lists below are written in that
// order.
STRINGS names(const FTK_MEMINT_CELL_SET& cells) {
    return INTERFACE::names(std::vector<FPP_CELL*>(cells.begin(), cells.end()));
}

}  // namespace

TEST(FtkModuleMintOptimizationGroups, GroupQueriesNamesAndMembers) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    ASSERT_NE(t.group(), nullptr);
    MGR& mgr = *mint->m_optimization_group_mgr;
    CELLS c(t);
    FPP_CELL* chain = c.ldc("chain");
    FPP_CELL* pll = c.pll("pll");
    FPP_CELL* add_cmd = c.add_cmd("add_cmd");
    FPP_CELL* add_cmd_cluster = t.add_cell(mint->IO_CLUSTER, "add_cmd~CLUSTER", add_cmd);
    FPP_CELL* stranger = c.ldc("stranger");

    // Starts from a cleared manager; the fixture's group, chain, pll and add_cmd then all go into
    // group index 3 with the flag off, and stranger stays out.
    mgr.cleanup();
    for (FPP_CELL* cell : {t.group(), chain, pll, add_cmd}) mgr.add_cell_to_group(cell, 3, false);
    EXPECT_EQ(mgr.get_memory_interface_group(nullptr), nullptr);
    EXPECT_EQ(mgr.get_memory_interface_group(stranger), nullptr);
    GROUP* group = mgr.get_memory_interface_group(chain);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(mgr.get_memory_interface_group(t.group()), group);
    // The name needs an assigned id; m_id is still -1 until set_group_ids runs, and here it then
    // takes the index 3.
    FTK_EXPECT_INTERNAL_ERROR(group->get_name(), "m_id != -1");
    mgr.set_group_ids();
    EXPECT_EQ(group->get_name(), "Memory Interface # 3");

    // get_cells appends instead of replacing: stranger stays in front, then come the members in
    // the order they were added, with the fixture's group appearing as DQ_GROUP_0.
    std::vector<FPP_CELL*> cells{stranger};
    group->get_cells(cells, FPP_NULL);
    EXPECT_EQ(INTERFACE::names(cells), (STRINGS{"stranger", "DQ_GROUP_0", "chain", "pll", "add_cmd"}));
    cells.clear();
    // With a type given, it collects the matching descendants of every member: first the fixture
    // group's IO clusters, then add_cmd's cluster.
    group->get_cells(cells, mint->IO_CLUSTER);
    STRINGS clusters;
    for (FPP_CELL* cluster : t.group()->descendants(mint->IO_CLUSTER)) clusters.push_back(cluster->name());
    clusters.push_back(add_cmd_cluster->name());
    EXPECT_EQ(INTERFACE::names(cells), clusters);
    EXPECT_GE(clusters.size(), 2u);
    // The vector is not cleared, so only the chain is added after the clusters, making the size
    // one more.
    group->get_cells(cells, mint->LEVELING_DELAY_CHAIN);
    EXPECT_EQ(cells.back(), chain);
    EXPECT_EQ(cells.size(), clusters.size() + 1);

    // Ids are added to the set given: the existing 7 remains, stranger and the dq0 cluster add
    // nothing because neither is a member, and pll adds 3.
    FTK_MEMINT_INT_SET ids{7};
    mgr.get_related_group_ids(FTK_MEMINT_CELL_SET{stranger, t.cluster("dq0")}, ids);
    EXPECT_EQ(ids, FTK_MEMINT_INT_SET{7});
    mgr.get_related_group_ids(FTK_MEMINT_CELL_SET{stranger, pll}, ids);
    EXPECT_EQ(ids, (FTK_MEMINT_INT_SET{3, 7}));

    // A cell's index naming no group is a broken manager.
    mgr.m_idx_to_group_map.erase(3);
    FTK_EXPECT_INTERNAL_ERROR(mgr.get_memory_interface_group(chain), "query2 != m_idx_to_group_map.end()");
}

TEST(FtkModuleMintOptimizationGroups, ACellKeepsItsFirstGroup) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_NE(t.mint(), nullptr);
    MGR& mgr = *t.mint()->m_optimization_group_mgr;
    CELLS c(t);
    FPP_CELL* chain = c.ldc("chain");
    mgr.cleanup();
    // The cell is put in the ungrouped set first to show that adding it to a group removes it from
    // there.
    mgr.m_ungrouped_cells.insert(chain);
    mgr.add_cell_to_group(chain, 1, false);
    // Adding the cell to the same group a second time is harmless: the map keeps one group with
    // one cell.
    mgr.add_cell_to_group(chain, 1, false);
    EXPECT_TRUE(mgr.m_ungrouped_cells.empty());
    EXPECT_EQ(mgr.m_idx_to_group_map.size(), 1u);
    EXPECT_EQ(mgr.m_idx_to_group_map[1].m_cells.size(), 1u);
    // With the flag set, a request for a different group is ignored: the cell stays in 1 and group
    // 2 is never made. Without the flag, the same request is an internal error.
    mgr.add_cell_to_group(chain, 2, true);
    EXPECT_EQ(mgr.m_cell_to_idx_map[chain], 1u);
    EXPECT_EQ(mgr.m_idx_to_group_map.count(2), 0u);
    FTK_EXPECT_INTERNAL_ERROR(mgr.add_cell_to_group(chain, 2, false), "orig_group_id == group_id");
    FTK_EXPECT_INTERNAL_ERROR(mgr.add_cell_to_group(nullptr, 1, false), "cell");
    // The unassigned id is rejected even with the flag set.
    FTK_EXPECT_INTERNAL_ERROR(mgr.add_cell_to_group(chain, static_cast<unsigned>(UNASSIGNED_MEMINT_GROUP_ID), true),
                              "group_id != UNASSIGNED_MEMINT_GROUP_ID");
}

TEST(FtkModuleMintOptimizationGroups, WalksFindChainsAndPllGroupsThroughLinks) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    CELLS c(t);
    // dq: its select is clocked by chain_a (through the block) and drives chain_b; the
    // group itself takes pll_direct. chain_a is clocked by pll_a and by the clock-mux
    // group clkmux, which pll_mux drives.
    FPP_CELL* dq = t.group();
    FPP_CELL* select = t.cell("cps0");
    FPP_CELL* chain_a = c.ldc("chain_a");
    FPP_CELL* chain_b = c.ldc("chain_b");
    FPP_CELL* pll_direct = c.pll("pll_direct");
    FPP_CELL* pll_a = c.pll("pll_a");
    FPP_CELL* pll_mux = c.pll("pll_mux");
    FPP_CELL* clkmux = c.clkmux("clkmux");
    // These links build the graph described above; each call adds one CLKOUT to CLKIN link.
    c.clock(chain_a, select);
    c.clock(select, chain_b);
    c.clock(pll_direct, dq);
    c.clock(pll_a, chain_a);
    c.clock(clkmux, chain_a);
    c.clock(pll_mux, clkmux);

    FTK_MEMINT_CELL_SET ldcs;
    // Chains are found on both sides of the select: chain_a drives it and chain_b is driven by it.
    mint->get_related_leveling_delay_chain_cells(select, ldcs);
    EXPECT_EQ(names(ldcs), (STRINGS{"chain_a", "chain_b"}));
    // The select's own links lead to no PLL group; the group's do.
    FTK_MEMINT_CELL_SET plls;
    mint->get_related_ffpll_group_cells(select, plls);
    EXPECT_EQ(names(plls), (STRINGS{"pll_a", "pll_mux"}));
    plls.clear();
    // Starting from the group adds its own pll_direct ahead of the PLL groups found behind
    // chain_a.
    mint->get_related_ffpll_group_cells(dq, plls);
    EXPECT_EQ(names(plls), (STRINGS{"pll_direct", "pll_a", "pll_mux"}));

    // A chain or PLL group, or a cell inside one, is its own answer without a search.
    FTK_MEMINT_CELL_SET own;
    mint->get_related_ffpll_group_cells(pll_a, own);
    EXPECT_EQ(names(own), STRINGS{"pll_a"});
    own.clear();
    mint->get_related_ffpll_group_cells(CELLS::counter(pll_mux), own);
    EXPECT_EQ(names(own), STRINGS{"pll_mux"});
    own.clear();
    mint->get_related_leveling_delay_chain_cells(chain_b, own);
    EXPECT_EQ(names(own), STRINGS{"chain_b"});

    // Only through the clock-mux group.
    FPP_CELL* dq_mux = c.dq("dq_mux");
    FPP_CELL* chain_m = c.ldc("chain_m");
    FPP_CELL* clkmux_m = c.clkmux("clkmux_m");
    FPP_CELL* pll_m = c.pll("pll_m");
    c.clock(chain_m, dq_mux);
    c.clock(clkmux_m, chain_m);
    c.clock(pll_m, clkmux_m);
    own.clear();
    mint->get_related_ffpll_group_cells(dq_mux, own);
    EXPECT_EQ(names(own), STRINGS{"pll_m"});

    // The output set must be empty on entry; own still holds pll_m, so both walks fail their
    // precondition.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_related_leveling_delay_chain_cells(dq, own), "ldc_cells.empty()");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_related_ffpll_group_cells(dq, own), "ffpll_cells.empty()");
    FTK_MEMINT_CELL_SET empty;
    // A null start cell is an internal error even when the output set is empty.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_related_ffpll_group_cells(nullptr, empty), "cell");
}

TEST(FtkModuleMintOptimizationGroups, TheAlterStageGroupsByPllThenChain) {
    INTERFACE t(DEV_FAMILY_TORVIK, ftk_test_mint_debug_options());
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    MGR& mgr = *mint->m_optimization_group_mgr;
    CELLS c(t);
    // Groups 1 to 3: a, b and c with their own PLLs, a also with its chain (no PLL behind
    // it). d: PLLs of groups 2 and 3, chain of group 1.
    FPP_CELL* dq_a = c.dq("dq_a");
    FPP_CELL* dq_b = c.dq("dq_b");
    FPP_CELL* dq_c = c.dq("dq_c");
    FPP_CELL* dq_d = c.dq("dq_d");
    FPP_CELL* pll_1 = c.pll("pll_1");
    FPP_CELL* pll_2 = c.pll("pll_2");
    FPP_CELL* pll_3 = c.pll("pll_3");
    FPP_CELL* chain_1 = c.ldc("chain_1");
    // dq_d is the case to watch: its PLLs fall in groups 2 and 3 and its chain in group 1, and the
    // expectations below put it in 2.
    c.clock(pll_1, dq_a);
    c.clock(chain_1, dq_a);
    c.clock(pll_2, dq_b);
    c.clock(pll_3, dq_c);
    c.clock(pll_2, dq_d);
    c.clock(pll_3, dq_d);
    c.clock(chain_1, dq_d);
    // e and f on one PLL; g with its own PLL shares e's chain.
    FPP_CELL* dq_e = c.dq("dq_e");
    FPP_CELL* dq_f = c.dq("dq_f");
    FPP_CELL* dq_g = c.dq("dq_g");
    FPP_CELL* pll_4 = c.pll("pll_4");
    FPP_CELL* pll_5 = c.pll("pll_5");
    FPP_CELL* chain_2 = c.ldc("chain_2");
    // Group 4 forms in two steps: e and f share pll_4, then g joins through chain_2, bringing its
    // pll_5 along.
    c.clock(pll_4, dq_e);
    c.clock(pll_4, dq_f);
    c.clock(chain_2, dq_e);
    c.clock(chain_2, dq_g);
    c.clock(pll_5, dq_g);
    // Clocked by a chain without PLL: no group.
    FPP_CELL* add_cmd = c.add_cmd("add_cmd");
    FPP_CELL* chain_3 = c.ldc("chain_3");
    c.clock(chain_3, add_cmd);

    // The alter stage runs twice, with the debug lines cleared before each run, and both runs must
    // give the same ids and the same messages, so a rerun does not pile up onto the earlier
    // grouping.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        t.capture().clear_debug_lines();
        EXPECT_TRUE(mint->alter_design());
        EXPECT_EQ(op_group_of(mgr, dq_a), 1);
        EXPECT_EQ(op_group_of(mgr, pll_1), 1);
        EXPECT_EQ(op_group_of(mgr, dq_b), 2);
        EXPECT_EQ(op_group_of(mgr, dq_c), 3);
        EXPECT_EQ(op_group_of(mgr, dq_d), 2);
        EXPECT_EQ(op_group_of(mgr, pll_2), 2);
        EXPECT_EQ(op_group_of(mgr, pll_3), 3);
        EXPECT_EQ(op_group_of(mgr, chain_1), 1);
        for (FPP_CELL* cell : {dq_e, dq_f, dq_g, pll_4, pll_5, chain_2}) EXPECT_EQ(op_group_of(mgr, cell), 4);
        EXPECT_EQ(op_group_of(mgr, add_cmd), 0);
        EXPECT_EQ(op_group_of(mgr, chain_3), 0);
        EXPECT_EQ(op_group_of(mgr, t.group()), 0);
        // Four groups were made, so the last index is 4; add_cmd, chain_3 and the fixture's group
        // have no PLL behind them and stay at 0.
        EXPECT_EQ(mgr.m_last_idx, 4u);

        const STRINGS texts = t.capture().debug_texts("FTK");
        const std::string d = std::to_string(dq_d->id());
        EXPECT_EQ(count(texts, "MINT: Warning: DQ_GROUP " + d +
                                   " is driven by FFPLLs in more than one (2) memory interface optimization group"),
                  1);
        // The chain that dq_d shares with group 1 raises no warning; only the PLL conflict does.
        EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                [](const std::string& line) { return line.find("by LDCs") != std::string::npos; }),
                  0);
        // The first message reads "DQ_GROUP" for the address/command group as well; only the
        // second message uses the cell's real type name.
        for (FPP_CELL* ungrouped : {t.group(), add_cmd}) {
            EXPECT_EQ(count(texts, "MINT: DQ_GROUP " + std::to_string(ungrouped->id()) +
                                       " could not be associated with any FFPLL and so it was not added to a "
                                       "MEMINT_OP_GROUP"),
                      1);
            EXPECT_EQ(count(texts, "\t* " + ungrouped->type().name() + " ID#" + std::to_string(ungrouped->id()) +
                                       " is not part of memint optimization group"),
                      1);
        }
        EXPECT_EQ(count(texts, "MINT: Identified 4 MEMINT_OP_GROUPs"), 1);
        EXPECT_EQ(count(texts, "OPT GROUP #2: DQ_GROUP (" + d + ")"), 1);
        EXPECT_EQ(count(texts, "OPT GROUP #3: FFPLL_GROUP (" + std::to_string(pll_3->id()) + ")"), 1);
        // The double space is part of the printed text and must be matched literally.
        EXPECT_EQ(count(texts, "FTK_MODULE_MINT: Design has 2  DQ_GROUPS/ADD_CMD_GROUPS which are not part of MEMINT "
                               "optimization groups"),
                  1);
        // One before the header, one after each of the four groups, two around the count.
        EXPECT_EQ(count(texts, TILDES), 2 + 4 + 1);
    }
}

// With no groups, the listing is just the header between separators, followed by the zero count
// and a final separator.
TEST(FtkModuleMintOptimizationGroups, AListingWithoutGroupsHasFiveLines) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_NE(t.mint(), nullptr);
    MGR& mgr = *t.mint()->m_optimization_group_mgr;
    // Clearing the manager and then the captured lines leaves only what print_groupings writes.
    mgr.cleanup();
    t.capture().clear_debug_lines();
    mgr.print_groupings();
    EXPECT_EQ(t.capture().debug_texts("FTK"),
              (STRINGS{TILDES, "FTK_MODULE_MINT: Printing MEMINT optimization groups", TILDES,
                       "FTK_MODULE_MINT: Design has 0  DQ_GROUPS/ADD_CMD_GROUPS which are not part of MEMINT "
                       "optimization groups",
                       TILDES}));
}
