// The DQ grouping: groups inferred from the DQS logic blocks' paths, the merges between
// blocks, the user's DQ_GROUP assignments and the grouping saved between design builds,
// on a memory interface whose clusters the I/O module made and whose blocks and links
// are made by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_dq_grouping.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/design/design_json.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;


// Makes a DQS logic block cell at top level and appends it to m_dqslb_cells, the list each
// GROUPING hands to its utility, so every block must be added before the GROUPING meant to see it
// is built. Added blocks follow the interface's own block, which is why DQS_LOGIC_BLOCK_0 prints
// before them in the expected groups.
FPP_CELL* add_block(INTERFACE& t, const std::string& name) {
    FPP_CELL* block = t.add_cell(t.mint()->DQS_LOGIC_BLOCK, name, nullptr);
    t.mint()->m_dqslb_cells.push_back(block);
    return block;
}

// Drops a trailing "~CLUSTER" so I/O clusters print as their pin, e.g. "dq1~CLUSTER" becomes
// "dq1"; block names carry no suffix and pass unchanged. The strict size check keeps a name that
// is exactly "~CLUSTER" whole.
std::string short_name(const FPP_CELL* cell) {
    const std::string suffix = "~CLUSTER";
    const std::string& name = cell->name();
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return name.substr(0, name.size() - suffix.size());
    return name;
}

// One grouping on the interface's current design; its collector is posted on request.
struct GROUPING {
    // msgr is declared before utility, so it is constructed first and the utility is handed a live
    // messenger; swapping the two fields would break that. Captured records only appear after
    // msgr.post(), which is why the tests post before reading them.
    explicit GROUPING(INTERFACE& t)
        : msgr(FITCC_ENV::s_env), utility(*t.mint(), t.mint()->m_dqslb_cells, msgr) {}

    // "id: clusters | blocks" per group, ids ascending, cells in the order they joined.
    STRINGS groups() {
        // Builds one line per id in the order get_xn_group_ids returns them, reusing one vector
        // for both queries; as the expected strings show, the second call leaves only the blocks
        // in it.
        STRINGS result;
        for (int id : utility.get_xn_group_ids()) {
            std::vector<FPP_CELL*> cells;
            std::string text = std::to_string(id) + ":";
            utility.get_io_clusters(id, cells);
            for (FPP_CELL* c : cells) text += " " + short_name(c);
            utility.get_dqs_logic_blocks(id, cells);
            // The bar is written only when the group has blocks, so a group formed by DQ_GROUP
            // assignments alone reads like "0: dqs dq0 dq1 dq2".
            if (!cells.empty()) text += " |";
            for (FPP_CELL* c : cells) text += " " + short_name(c);
            result.push_back(text);
        }
        return result;
    }

    FITCC_MSGR msgr;
    DQ_GROUPING_UTILITY utility;
};

// Pad atom names saved under each id.
std::map<unsigned, STRINGS> saved() {
    // Keys come out ascending because std::map sorts them; names under one key follow the order
    // the saved container yields its entries.
    std::map<unsigned, STRINGS> result;
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    for (const auto& entry : s_saved_idxn_to_pad_mmap)
        result[entry.first].push_back(design->get_atom_name(static_cast<int>(entry.second)));
    return result;
}

}  // namespace

// The first interface lives in its own scope so it is gone before the second is built; with no
// blocks and no assignments grouping succeeds, yields no group, posts nothing and saves nothing.
TEST(FtkModuleMintDqGrouping, WithoutBlocksOnlyTheUsersGroupsExist) {
    {
        INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED);
        ASSERT_NE(t.mint(), nullptr);
        t.mint()->m_dqslb_cells.clear();
        GROUPING g(t);
        EXPECT_TRUE(g.utility.do_grouping());
        EXPECT_TRUE(g.groups().empty());
        g.msgr.post();
        EXPECT_TRUE(t.capture().records().empty());
        EXPECT_TRUE(s_saved_idxn_to_pad_mmap.empty());
    }
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED,
                [](DESIGN_BUILDER& b) { ftk_test_mint_assign_dq_group(b, "dqs", {"dq0", "dq1", "dq2"}, "9"); });
    ASSERT_NE(t.mint(), nullptr);
    // Only the DQ_GROUP assignment is left to group by: the leader dqs comes first, then its
    // members as listed.
    t.mint()->m_dqslb_cells.clear();
    GROUPING g(t);
    EXPECT_TRUE(g.utility.do_grouping());
    EXPECT_EQ(g.groups(), (STRINGS{"0: dqs dq0 dq1 dq2"}));
    g.msgr.post();
    EXPECT_TRUE(t.capture().records().empty());
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintDqGrouping, BlocksTakeTheGroupOfTheirIosOrTheNextNewOne) {
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) { ftk_test_add_mint_input_pins(b, {"a0", "a1", "a2", "a3"}); });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // A second block on the strobe of the first, driving one of its DQ pins.
    FPP_CELL* twin = add_block(t, "TWIN");
    t.link(t.cluster("dqs"), mint->DATAOUT, twin, mint->DQSIN);
    t.link(twin, mint->DQSBUS, t.cluster("dq2"), mint->DQSBUS);
    // One on DQSSIGS only; one whose strobe is a3; one joining it over DQSSIGS later.
    FPP_CELL* sigs = add_block(t, "SIGS");
    t.link(sigs, mint->DQSSIGS, t.cluster("a0"), mint->DQSSIGS);
    t.link(sigs, mint->DQSSIGS, t.cluster("a1"), mint->DQSSIGS);
    FPP_CELL* strobe = add_block(t, "STROBE");
    t.link(t.cluster("a3"), mint->DATAOUT, strobe, mint->DQSIN);
    t.link(strobe, mint->DQSBUS, t.cluster("a2"), mint->DQSBUS);
    FPP_CELL* late = add_block(t, "LATE");
    t.link(late, mint->DQSSIGS, t.cluster("a2"), mint->DQSSIGS);

    GROUPING g(t);
    // Worked through: SIGS was added before STROBE yet gets id 2, because STROBE's strobe path
    // gives a3 and a2 id 1 in the first pass; LATE then meets a2 and joins id 1 instead of opening
    // a group.
    EXPECT_TRUE(g.utility.do_grouping());
    // Path kind 0 for every block first, then DQSSIGS; the clock phase selects reach
    // the DQ pins already grouped.
    EXPECT_EQ(g.groups(), (STRINGS{"0: dqs dq0 dq1 dq2 dq3 | DQS_LOGIC_BLOCK_0 TWIN", "1: a3 a2 | STROBE LATE",
                                   "2: a0 a1 | SIGS"}));
    // Successful inference leaves no record at all once the collector is posted.
    g.msgr.post();
    EXPECT_TRUE(t.capture().records().empty());
    EXPECT_TRUE(t.capture().internal_errors().empty());
    // Saved: one entry per pad atom of every grouped cluster, the strobe's pair both.
    EXPECT_EQ(saved(), (std::map<unsigned, STRINGS>{{0, {"dqs", "dqs_n", "dq0", "dq1", "dq2", "dq3"}},
                                                     {1, {"a3", "a2"}},
                                                     {2, {"a0", "a1"}}}));
}

TEST(FtkModuleMintDqGrouping, ABlockReachingTwoUserGroupsIsReportedAndLeftOut) {
    // dqs with dq0 and dq1 with dq2 are two user groups; the interface's own block drives the DQS
    // bus of all four DQ pins, so it would have to merge both.
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) {
        ftk_test_mint_assign_dq_group(b, "dqs", {"dq0"}, "9");
        ftk_test_mint_assign_dq_group(b, "dq1", {"dq2"}, "9");
    });
    ASSERT_NE(t.mint(), nullptr);
    GROUPING g(t);
    // Failure shows in the return value and in message 181048, while the groups stay as the user
    // made them.
    EXPECT_FALSE(g.utility.do_grouping());
    // The groups the user formed stay; the block, which drives a DQS bus, joins none.
    EXPECT_EQ(g.groups(), (STRINGS{"0: dqs dq0", "1: dq1 dq2"}));
    const std::vector<MSG_RECORD> cant_merge = t.capture().records_with_number(181048);
    ASSERT_FALSE(cant_merge.empty());
    // The group is named by the strobe pad of its lowest-id cluster.
    EXPECT_EQ(cant_merge.front().text, "Cannot add pin dq1 to DQS Group fed by I/O pad dqs");
    // The debug line names the cluster with its suffix and both ids: 0 is the group the merge
    // aimed for, 1 the group dq1 already holds.
    EXPECT_TRUE(t.capture().has_debug_line_containing(
        "DQ_GROUPING_UTILITY - Cannot merge I/O \"dq1~CLUSTER\" into DQ_GROUP 0 -- I/O is already assigned to "
        "DQ_GROUP 1"));
    EXPECT_TRUE(t.capture().internal_errors().empty());
    // A failed grouping is saved all the same.
    EXPECT_EQ(saved(), (std::map<unsigned, STRINGS>{{0, {"dqs", "dqs_n", "dq0"}}, {1, {"dq1", "dq2"}}}));
}

TEST(FtkModuleMintDqGrouping, ABlockWhoseLaterPathLeadsToAnotherGroupIsAnInternalError) {
    // a0 and a1 form one user group; the interface's own block takes its negative strobe from a0
    // and drives a1 over the negative DQS bus, so a later path of that block leads into a group
    // other than its own.
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_input_pins(b, {"a0", "a1"});
        ftk_test_mint_assign_dq_group(b, "a0", {"a1"}, "9");
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    t.link(t.cluster("a0"), mint->DATAOUT, t.block(), mint->N_DQSIN);
    t.link(t.block(), mint->N_DQSBUS, t.cluster("a1"), mint->N_DQSBUS);
    GROUPING g(t);
    FTK_EXPECT_INTERNAL_ERROR(g.utility.do_grouping(), "TODO Add error processing to ftk_module_mint");
    const STRINGS lines = t.capture().debug_texts("FTK");
    // Finds the warning banner by the source file name it contains, then checks the lines around
    // it.
    const auto banner = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("ftk_module_mint_dq_grouping.cpp(") != std::string::npos;
    });
    // Both bounds are needed before reading banner[-1] and banner[2]; if no line matched, banner
    // is end and the second check fails.
    ASSERT_TRUE(banner > lines.begin() && banner + 2 < lines.end());
    EXPECT_EQ(banner[-1], "****** HACK WARNING ******");
    EXPECT_NE(banner[0].find("contains a hack by the memory-interface team."), std::string::npos) << banner[0];
    EXPECT_EQ(banner[2], "**** END HACK WARNING ****");
    // Once per process.
    t.capture().clear_debug_lines();
    FTK_EXPECT_INTERNAL_ERROR(g.utility.do_grouping(), "TODO Add error processing to ftk_module_mint");
    EXPECT_FALSE(t.capture().has_debug_line_containing("HACK WARNING"));
}

TEST(FtkModuleMintDqGrouping, MergesThroughDqsBusPostambleAndDqsSigs) {
    const auto edit = [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_input_pins(b, {"a0", "a1", "a2", "a3"});
        // The enable control atom drives dqs_delay_chain's DQSIN; placing its cell under
        // POSTAMBLE's postamble path is what ties POSTAMBLE to the block owning that chain.
        CDB_ATOM_NODE* enable = b.add_atom(CDB_ATOM_BASIC_DQS_ENABLE_CTRL, "late_enable_ctrl");
        b.connect(enable, DB_OPORT_DQSENABLEOUT, b.atom("dqs_delay_chain"), DB_IPORT_DQSIN);
    };
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, edit);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // Groups 1 to 3 over DQSSIGS; DRIVER (group 1) drives a2, whose nearest block is
    // OTHER (group 3), over a DQS bus without a strobe of its own.
    FPP_CELL* driver = add_block(t, "DRIVER");
    t.link(driver, mint->DQSSIGS, t.cluster("a0"), mint->DQSSIGS);
    FPP_CELL* middle = add_block(t, "MIDDLE");
    t.link(middle, mint->DQSSIGS, t.cluster("a1"), mint->DQSSIGS);
    FPP_CELL* other = add_block(t, "OTHER");
    t.link(other, mint->DQSSIGS, t.cluster("a2"), mint->DQSSIGS);
    t.link(other, mint->DQSSIGS, t.cluster("a3"), mint->DQSSIGS);
    // This link is the merge: DRIVER's bus reaches a2, which OTHER has already grouped over
    // DQSSIGS, so the groups of DRIVER and OTHER become one.
    t.link(driver, mint->DQSBUS, t.cluster("a2"), mint->DQSBUS);
    // Without I/Os: one whose postamble path leads to the first block's delay chain, one
    // driving MIDDLE over DQSSIGSINTOUT, one driving another ungrouped block.
    FPP_CELL* postamble = add_block(t, "POSTAMBLE");
    // The postamble path cell hangs below POSTAMBLE and holds the enable control's atom cell,
    // POSTAMBLE's only route to a grouped block.
    FPP_CELL* path = t.add_cell(mint->DQSLB_POSTAMBLE_PATH, "POSTAMBLE_PATH", postamble);
    t.add_atom_cell(mint->DQS_ENABLE_CTRL, "late_enable_ctrl", path);
    FPP_CELL* internal = add_block(t, "INTERNAL");
    // DQSSIGSINTOUT into MIDDLE's DQSSIGSINTIN makes INTERNAL follow MIDDLE's group; LONELY only
    // feeds LONELIER, which reaches no I/O, so neither is grouped.
    t.link(internal, mint->DQSSIGSINTOUT, middle, mint->DQSSIGSINTIN);
    FPP_CELL* lonely = add_block(t, "LONELY");
    FPP_CELL* lonelier = add_block(t, "LONELIER");
    t.link(lonely, mint->DQSSIGSINTOUT, lonelier, mint->DQSSIGSINTIN);

    GROUPING g(t);
    EXPECT_TRUE(g.utility.do_grouping());
    // Only three ids remain: OTHER's group is folded into DRIVER's, which keeps id 1 with a0
    // first, and LONELY and LONELIER appear in no group.
    EXPECT_EQ(g.groups(), (STRINGS{"0: dqs dq0 dq1 dq2 dq3 | DQS_LOGIC_BLOCK_0 POSTAMBLE",
                                   "1: a0 a2 a3 | DRIVER OTHER", "2: a1 | MIDDLE INTERNAL"}));
    // DRIVER reaches a2 by its DQS bus only, with no strobe or DQSSIGS link to it; the debug line
    // names that cluster by its id.
    EXPECT_TRUE(t.capture().has_debug_line_containing(
        "FTK_MODULE_MINT: DQ I/O cell a2~CLUSTER (ID=" + std::to_string(t.cluster("a2")->id()) +
        ") is driven by a DQSBUS but uses no other DQSLB hardware"));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintDqGrouping, TheVfifoPathRelatesBlocksWhereTheFamilyHasOne) {
    // A second VFIFO; on Dralen it feeds the read FIFO behind dq0's input register.
    const auto edit = [](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* vfifo = b.add_atom(CDB_ATOM_BASIC_VFIFO, "vfifo_b");
        b.output(vfifo, DB_OPORT_DATAOUT);
        // On Torvik vfifo_b drives nothing but its output, so LATE's VFIFO path meets no I/O.
        if (b.design()->get_family() == DEV_FAMILY_TORVIK) return;
        b.connect(vfifo, DB_OPORT_DATAOUT, b.atom("dq0~userdes"), DB_IPORT_FIFO_WRITEENABLE);
    };
    struct CASE {
        DEV_FAMILY_ENUM family;
        bool read_fifo_served;       // dq0 keeps the block's DQSSIGS link
        const char* internal_error;  // null: none
        // Whether LATE ends up in group 0 beside the interface's own block.
        bool joins;
    };
    const CASE cases[] = {
        {DEV_FAMILY_DRALEN, true, nullptr, true},
        {DEV_FAMILY_DRALEN, false, "related_dqslb", false},
        // No VFIFO path on Torvik: the block is left alone.
        {DEV_FAMILY_TORVIK, true, nullptr, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        INTERFACE t(c.family, FTK_TEST_MINT_UNGROUPED, edit);
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        // Cutting dq0's DQSSIGS links leaves the VFIFO path reaching dq0 without the block link
        // the first Dralen case keeps; grouping then stops with an internal error.
        if (!c.read_fifo_served) t.cluster("dq0")->remove_links(mint->DQSSIGS, mint->DQSSIGS);
        FPP_CELL* late = add_block(t, "LATE");
        // LATE has no I/O links; its VFIFO path cell holding vfifo_b is the only thing that can
        // relate it to group 0.
        FPP_CELL* path = t.add_cell(mint->DQSLB_VFIFO_PATH, "LATE_VFIFO_PATH", late);
        t.add_atom_cell(mint->VFIFO, "vfifo_b", path);
        GROUPING g(t);
        if (c.internal_error != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(g.utility.do_grouping(), c.internal_error);
            // do_grouping threw, so there is no grouping to check.
            continue;
        }
        EXPECT_TRUE(g.utility.do_grouping());
        EXPECT_EQ(g.groups(), (STRINGS{std::string("0: dqs dq0 dq1 dq2 dq3 | DQS_LOGIC_BLOCK_0") +
                                       (c.joins ? " LATE" : "")}));
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintDqGrouping, UserGroupsAndTheirReports) {
    struct CASE {
        const char* name;
        void (*assign)(DESIGN_BUILDER& b);
        bool result;
        STRINGS groups;
        STRINGS messages;
    };
    // Message trees read "parent(children)"; every failing case yields no group at all, not even
    // from its valid assignment. The last case assigns dq0 second yet gives it id 0: ids follow
    // the leaders' cells, not assignment order.
    const CASE cases[] = {
        {"one leader", [](DESIGN_BUILDER& b) { ftk_test_mint_assign_dq_group(b, "dq0", {"dq1", "dq2", "dq3"}, "9"); }, true,
         {"0: dq0 dq1 dq2 dq3"}, {}},
        {"a value that is no network width",
         [](DESIGN_BUILDER& b) {
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq1", "dq2"}, "9");
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq3"}, "5");
         },
         false, {}, {"181035(181040(181038))"}},
        {"two values from one leader",
         [](DESIGN_BUILDER& b) {
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq1"}, "9");
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq2"}, "18");
         },
         false, {}, {"181035(181040, 181040)"}},
        {"a pin with two leaders",
         [](DESIGN_BUILDER& b) {
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq1"}, "9");
             ftk_test_mint_assign_dq_group(b, "dq2", {"dq1"}, "9");
         },
         false, {}, {"181035(181037(181040, 181040))"}},
        {"a chain of two",
         [](DESIGN_BUILDER& b) {
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq1"}, "9");
             ftk_test_mint_assign_dq_group(b, "dq1", {"dq2"}, "9");
         },
         false, {}, {"181035(181037(181040, 181040))"}},
        {"a pin alone", [](DESIGN_BUILDER& b) { ftk_test_mint_assign_dq_group(b, "dq2", {"dq2"}, "18"); }, true, {"0: dq2"}, {}},
        {"two leaders by cell id",
         [](DESIGN_BUILDER& b) {
             ftk_test_mint_assign_dq_group(b, "dq2", {"dq3"}, "18");
             ftk_test_mint_assign_dq_group(b, "dq0", {"dq1"}, "9");
         },
         true, {"0: dq0 dq1", "1: dq2 dq3"}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, c.assign);
        ASSERT_NE(t.mint(), nullptr);
        // With the blocks removed each case's groups come from its DQ_GROUP assignments alone.
        t.mint()->m_dqslb_cells.clear();
        GROUPING g(t);
        EXPECT_EQ(g.utility.do_grouping(), c.result);
        EXPECT_EQ(g.groups(), c.groups);
        g.msgr.post();
        EXPECT_EQ(ftk_test_message_trees(t.capture()), c.messages);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintDqGrouping, UserReportsNameTheAssignmentsAndPins) {
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) {
        ftk_test_mint_assign_dq_group(b, "dq0", {"dq1"}, "9");
        ftk_test_mint_assign_dq_group(b, "dq2", {"dq1"}, "5");
    });
    ASSERT_NE(t.mint(), nullptr);
    GROUPING g(t);
    // The blocks are kept here; false comes from the invalid value 5 and dq1's two leaders.
    EXPECT_FALSE(g.utility.do_grouping());
    g.msgr.post();
    const std::vector<MSG_RECORD> records = t.capture().records_with_number(181035);
    ASSERT_EQ(records.size(), 1u);
    const MSG_RECORD& parent = records.front();
    EXPECT_EQ(parent.text, "External memory interface-related assignments are either incorrect or inconsistent");
    ASSERT_EQ(parent.sub_messages.size(), 2u);
    // The illegal assignment with its fault, then the pin with two sources.
    const MSG_RECORD& illegal = parent.sub_messages[0];
    EXPECT_EQ(illegal.text, "DQ_GROUP assignment from \"dq2\" to \"dq1\" with value 5");
    EXPECT_EQ(illegal.atom_names, (STRINGS{"dq2", "dq1"}));
    ASSERT_EQ(illegal.sub_messages.size(), 1u);
    // The fault child names only the target pin dq1, while its parent names both ends of the
    // assignment.
    EXPECT_EQ(illegal.sub_messages[0].text, "DQ_GROUP assignment has an invalid value");
    EXPECT_EQ(illegal.sub_messages[0].atom_names, (STRINGS{"dq1"}));
    const MSG_RECORD& inconsistent = parent.sub_messages[1];
    EXPECT_EQ(inconsistent.text,
              "I/O pin \"dq1~CLUSTER\" is associated with more than one DQS I/O Group due to the following "
              "assignments:");
    ASSERT_EQ(inconsistent.sub_messages.size(), 2u);
    // The valid dq0 assignment is listed first among the two that name dq1.
    EXPECT_EQ(inconsistent.sub_messages[0].text, "DQ_GROUP assignment from \"dq0\" to \"dq1\" with value 9");
    // Inference still runs: the block groups the pins on its own.
    EXPECT_EQ(g.groups(), (STRINGS{"0: dqs dq0 dq1 dq2 dq3 | DQS_LOGIC_BLOCK_0"}));
}

TEST(FtkModuleMintDqGrouping, TheUsersValueNamesTheModeOfTheStrobesGroup) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* leader;
        const char* value;
        FTK_DQS_MODE mode;
    };
    // The same value can map per family: "4" gives X4 on Torvik but FTK_DQS_MODE_INVALID on
    // Dralen.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, "dqs", "9", FTK_DQS_MODE_X9},   {DEV_FAMILY_TORVIK, "dqs", "36", FTK_DQS_MODE_X36},
        {DEV_FAMILY_TORVIK, "dqs", "4", FTK_DQS_MODE_X4},   {DEV_FAMILY_DRALEN, "dqs", "4", FTK_DQS_MODE_INVALID},
        {DEV_FAMILY_DRALEN, "dqs", "18", FTK_DQS_MODE_X18},
        // The strobe's cluster is no leader: no other member is asked.
        {DEV_FAMILY_TORVIK, "dq0", "9", FTK_DQS_MODE_INVALID},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.leader) + " " + c.value);
        // Copying into std::string makes pin != leader compare text; with two const char* it would
        // compare pointers.
        const std::string leader = c.leader;
        const std::string value = c.value;
        INTERFACE t(c.family, FTK_TEST_MINT_UNGROUPED, [&](DESIGN_BUILDER& b) {
            STRINGS members;
            for (const char* pin : {"dqs", "dq0", "dq1"})
                if (pin != leader) members.push_back(pin);
            ftk_test_mint_assign_dq_group(b, leader, members, value.c_str());
        });
        FTK_MODULE_MINT* mint = t.mint();
        ASSERT_NE(mint, nullptr);
        mint->m_dqslb_cells.clear();
        GROUPING g(t);
        ASSERT_TRUE(g.utility.do_grouping());
        // One group is expected: the leader with its two members.
        ASSERT_EQ(g.utility.get_xn_group_ids().size(), 1u);
        // get_dqs_mode_specified_by_user takes a group cell, so a DQ_GROUP cell is built and given
        // the group's clusters as children.
        FPP_CELL* group = t.add_cell(mint->DQ_GROUP, "DQ_GROUP_X", nullptr);
        std::vector<FPP_CELL*> clusters;
        g.utility.get_io_clusters(0, clusters);
        for (FPP_CELL* cluster : clusters) group->add_child(cluster);
        EXPECT_EQ(g.utility.get_dqs_mode_specified_by_user(group), c.mode);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintDqGrouping, ARunStartsFromTheGroupingSavedByTheLastOne) {
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) {
        // Each pin leads a group of itself, giving four one-pin groups that the first run saves.
        for (const char* pin : {"dq0", "dq1", "dq2", "dq3"}) ftk_test_mint_assign_dq_group(b, pin, {pin}, "9");
    });
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    mint->m_dqslb_cells.clear();
    {
        GROUPING g(t);
        ASSERT_TRUE(g.utility.do_grouping());
        EXPECT_EQ(g.groups(), (STRINGS{"0: dq0", "1: dq1", "2: dq2", "3: dq3"}));
    }
    // Without the assignments: dq1's pad has lost its cell, dq3's atom is deleted.
    HDB_INSTANCE_ASSIGNMENTS::get_current()->clear();
    t.cell("dq1")->set_payload(FPP_UNUSED_CELL_PAYLOAD);
    FITCC_ENV::s_env->get_design()->delete_atom(t.atom("dq3"));
    {
        GROUPING g(t);
        ASSERT_TRUE(g.utility.do_grouping());
        // Restored from the save with no assignments left: dq1 and dq3 drop out and the rest are
        // numbered 0 and 1, dq2 moving from id 2 to 1; restoring posts no message.
        EXPECT_EQ(g.groups(), (STRINGS{"0: dq0", "1: dq2"}));
        g.msgr.post();
        EXPECT_TRUE(t.capture().records().empty());
    }
    // The block then meets pins of two restored groups, in each of its paths.
    mint->m_dqslb_cells.push_back(t.block());
    GROUPING g(t);
    EXPECT_FALSE(g.utility.do_grouping());
    EXPECT_EQ(g.groups(), (STRINGS{"0: dq0", "1: dq2"}));
    EXPECT_EQ(t.capture().count_with_number(181048), 3u);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintDqGrouping, ARestoredGroupingTheNewDesignContradictsIsAnInternalError) {
    const auto self_groups = [](DESIGN_BUILDER& b) {
        for (const char* pin : {"dq0", "dq1"}) ftk_test_mint_assign_dq_group(b, pin, {pin}, "9");
    };
    {
        // The user now puts both pins into one group.
        INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, self_groups);
        ASSERT_NE(t.mint(), nullptr);
        t.mint()->m_dqslb_cells.clear();
        // A throwaway GROUPING runs once only to save the two self groups; its result is ignored.
        GROUPING(t).utility.do_grouping();
        HDB_INSTANCE_ASSIGNMENTS::get_current()->clear();
        // The single new assignment joins dq0 and dq1, which the save holds apart: one 181048
        // report, then an internal error.
        HDB_INSTANCE_ASSIGNMENTS::get_current()->set_two_ended_value("dq0", "dq1", ACF_DQ_GROUP, "9");
        GROUPING g(t);
        FTK_EXPECT_INTERNAL_ERROR(g.utility.do_grouping(), "success");
        EXPECT_EQ(t.capture().count_with_number(181048), 1u);
    }
    // The pads of both saved groups now lie in one cluster.
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, self_groups);
    ASSERT_NE(t.mint(), nullptr);
    t.mint()->m_dqslb_cells.clear();
    GROUPING(t).utility.do_grouping();
    HDB_INSTANCE_ASSIGNMENTS::get_current()->clear();
    t.cell("dq1")->set_payload(FPP_UNUSED_CELL_PAYLOAD);
    FPP_CELL* moved = t.add_atom_cell(t.mint()->IO_PAD, "dq1", t.cluster("dq0"));
    // Confirms dq1's atom now resolves to the new pad cell inside dq0's cluster, so the restore
    // finds pads of two saved groups in one cluster.
    ASSERT_EQ(t.design()->get_cell_by_payload(t.atom("dq1")->get_id()), moved);
    GROUPING g(t);
    FTK_EXPECT_INTERNAL_ERROR(g.utility.do_grouping(), "(*group_query).second == id");
}

TEST(FtkModuleMintDqGrouping, TheStrobesPairIsRestoredOnceAndEachCompileStartsWithoutASavedGrouping) {
    {
        INTERFACE t(DEV_FAMILY_MIRTEL, FTK_TEST_MINT_UNGROUPED);
        ASSERT_NE(t.mint(), nullptr);
        // Two runs on one interface: the second starts from the first's save and must reach the
        // same groups.
        for (int run = 0; run < 2; ++run) {
            GROUPING g(t);
            ASSERT_TRUE(g.utility.do_grouping());
            EXPECT_EQ(g.groups(), (STRINGS{"0: dqs dq0 dq1 dq2 dq3 | DQS_LOGIC_BLOCK_0"}));
        }
        // One id after two runs: restoring the strobe's pair adds no second saved group.
        EXPECT_EQ(saved().size(), 1u);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
    // Destroying the interface leaves the save empty, and building the next one does not fill it,
    // so the lone dq3 group comes from its assignment alone.
    EXPECT_TRUE(s_saved_idxn_to_pad_mmap.empty());
    INTERFACE t(DEV_FAMILY_MIRTEL, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) { ftk_test_mint_assign_dq_group(b, "dq3", {"dq3"}, "9"); });
    ASSERT_NE(t.mint(), nullptr);
    EXPECT_TRUE(s_saved_idxn_to_pad_mmap.empty());
    t.mint()->m_dqslb_cells.clear();
    GROUPING g(t);
    ASSERT_TRUE(g.utility.do_grouping());
    EXPECT_EQ(g.groups(), (STRINGS{"0: dq3"}));
}

TEST(FtkModuleMintDqGrouping, AssignmentsReadFromADesignFileGroupAsThoseOfTheBuilder) {
    const auto edit = [](DESIGN_BUILDER& b) {
        ftk_test_mint_assign_dq_group(b, "dq0", {"dq1", "dq2"}, "18");
        // Through the file: written, read back, written again the same, and only the
        // copy's assignments kept.
        std::string text;
        std::string error;
        // Writes the builder's design, assignment included, as JSON text; error explains a
        // failure.
        ASSERT_TRUE(design_write_json_text(*b.design(), &text, &error)) << error;
        EXPECT_NE(text.find(R"({"variable":817,"from":"dq0","value":"18"})"), std::string::npos);
        // The read design is owned here and freed when the lambda returns; it is null when reading
        // fails, with error set.
        std::unique_ptr<DESIGN> copy(design_read_json_text(text, "interface.json", &error, DESIGN_READ_FRAGMENT));
        ASSERT_NE(copy, nullptr) << error;
        std::string again;
        ASSERT_TRUE(design_write_json_text(*copy, &again, &error));
        // A second write must match the first exactly, so reading lost nothing the writer emits.
        EXPECT_EQ(again, text);
        // The builder's assignments are cleared, then only those ending at dq1 or dq2 are copied
        // back from the read design with their source, variable and value, so grouping sees only
        // what survived the file.
        b.design()->get_instance_assignments()->clear();
        for (const char* pin : {"dq1", "dq2"}) {
            for (const HDB_TWO_ENDED_ASSIGNMENT& a : copy->get_instance_assignments()->find_two_ended(pin)) {
                b.design()->get_instance_assignments()->set_two_ended_value(a.from_hpath.c_str(), pin, a.variable,
                                                                            a.value.c_str());
            }
        }
    };
    INTERFACE t(DEV_FAMILY_DRALEN, FTK_TEST_MINT_UNGROUPED, edit);
    ASSERT_NE(t.mint(), nullptr);
    t.mint()->m_dqslb_cells.clear();
    GROUPING g(t);
    ASSERT_TRUE(g.utility.do_grouping());
    // On Dralen with value 18, dq0 leads and dq1 and dq2 follow.
    EXPECT_EQ(g.groups(), (STRINGS{"0: dq0 dq1 dq2"}));
}
