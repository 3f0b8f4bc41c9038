// The DQ group cells: the DQS mode chosen from a group's pad counts, the cells, their
// requirements and clock links as the design stage publishes the grouping, and the
// texts the placer shows when a memory-interface cell cannot be placed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_dqs_mode.h"
#include "fitter/ftk/mint/ftk_module_mint_errorcalls.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_symbol.h"
#include "host/hdb/hdb_option.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_module.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;

// The block without clock phase selects, links or group: each test links what it needs.
const FTK_TEST_MINT_INTERFACE_OPTIONS BARE = {false, false, {}};
// The same bare block with its two further options switched on; the tests that compare the stage's
// debug lines (the pad listing, the block that serves no I/O) are built from it.
const FTK_TEST_MINT_INTERFACE_OPTIONS BARE_DEBUG = {false, false, {}, true, true};

// Output pins "<pin>" with their complement "<pin>_n" through a pseudo-differential
// output, written from a core register.
void add_pseudo_diff_pins(DESIGN_BUILDER& b, const STRINGS& pins) {
    // Each pin name gives six atoms: two pads, the splitter, two output buffers and a register. So
    // {"p0"} yields the pads p0 and p0_n, both fed from p0~split.
    for (const std::string& pin : pins) {
        CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, pin.c_str());
        CDB_ATOM_NODE* pad_n = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (pin + "_n").c_str());
        CDB_ATOM_NODE* split = b.add_atom(CDB_ATOM_BASIC_PSEUDO_DIFF_OUT, (pin + "~split").c_str());
        CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (pin + "~output").c_str());
        CDB_ATOM_NODE* obuf_n = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (pin + "_n~output").c_str());
        CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, (pin + "~reg").c_str());
        // The register's Q drives the splitter's input. The splitter's true and bar outputs then
        // feed one output buffer each, so both pads are driven from a single core signal.
        b.connect(ff, DB_OPORT_Q, split, DB_IPORT_IBUF_IN);
        b.connect(split, DB_OPORT_BUFFER_OUT, obuf, DB_IPORT_BUFFER_IN);
        b.connect(split, DB_OPORT_BUFFER_OUT_BAR, obuf_n, DB_IPORT_BUFFER_IN);
        b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
        b.connect(obuf_n, DB_OPORT_BUFFER_OUT, pad_n, DB_IPORT_PAD_IN);
    }
}

// The DLL side, with ldc0 clocking both clock phase selects and the DLL setting the DQS
// delay chain.
void clock_the_block(DESIGN_BUILDER& b) {
    // Adds the DLL-side atoms, including ldc0, dll and dqs_delay_chain, which are connected by
    // name below.
    ftk_test_add_mint_dll_atoms(b, false);
    // Both phase selects take their clock from the same ldc0. The grouping test relies on this
    // when it expects a single CLKIN link on the group.
    for (const char* cps : {"cps0", "cps1"})
        b.connect(b.atom("ldc0"), DB_OPORT_PHASE_CLKOUT, b.atom(cps), DB_IPORT_PHASE_CLKIN);
    // Output 0 of the DLL drives input 0 of the DQS delay chain; the group later shows this as its
    // one DELAYCTRL link, with dll as the source.
    b.connect(b.atom("dll"), DB_OPORT_DLL_DELAYCTRLOUT, 0, b.atom("dqs_delay_chain"), DB_IPORT_DELAYCTRLIN, 0);
}

// A cluster made by hand: `pads` pad cells, the buffers asked for and the requirements.
FPP_CELL* hand_cluster(INTERFACE& t, const std::string& name, int pads, bool in, bool out,
                       const std::vector<const char*>& requirements = {}) {
    // The cluster has no parent and is named "<name>~CLUSTER". Its pads are named "<name>~pad0",
    // "<name>~pad1" and so on, and hang under it together with the requested buffers.
    FPP_CELL* cluster = t.add_cell(t.mint()->IO_CLUSTER, name + "~CLUSTER", nullptr);
    for (int i = 0; i < pads; ++i) t.add_cell(t.mint()->IO_PAD, name + "~pad" + std::to_string(i), cluster);
    if (in) t.add_cell(ftk_test_symbol("IO_INPUT_BUFFER"), name + "~input", cluster);
    if (out) t.add_cell(ftk_test_symbol("IO_OUTPUT_BUFFER"), name + "~output", cluster);
    // Each requirement name is looked up as a symbol by its text and added with no value. This is
    // how a hand-made cluster is marked as a differential or pseudo-differential pair for the pad
    // counts.
    for (const char* requirement : requirements) cluster->add_requirement(FPP_REQUIREMENT(ftk_test_symbol(requirement), FPP_NULL, 1, 0));
    return cluster;
}

// A strobe: the cluster's DATAOUT feeds a block's DQSIN.
void make_strobe(INTERFACE& t, FPP_CELL* cluster, FPP_CELL* block) {
    // A cluster counts as the strobe only through this DATAOUT-to-DQSIN link. If a second cluster
    // is linked the same way into one group, the pad statistics reject the group.
    t.link(cluster, t.mint()->DATAOUT, block, t.mint()->DQSIN);
}

// The names come back in the order the cell stores them, so comparisons against the result also
// check the order in which the stage added the requirements.
STRINGS requirement_texts(const FPP_CELL* cell) {
    STRINGS result;
    for (const FPP_REQUIREMENT& r : cell->requirements()) result.push_back(fpp_symbol_text(r.name()));
    return result;
}

// Returns -1 when the cell lacks the requirement, so value() is read only when the requirement is
// present.
int64_t requirement_value(const FPP_CELL* cell, FPP_SYMBOL name) {
    return cell->has_requirement(name) ? cell->requirement(name).value().value().i : -1;
}

}  // namespace

// Each case fills a fresh DQ_GROUP and checks both the mode and the total pad count. The count
// includes the strobe's pads. For example, a one-pad strobe plus five bidir DQ pads gives 1+5 = 6
// pads, which is x4. A sixth DQ pad gives 7, which is x9.
TEST(FtkModuleMintDqGroupCells, TheSmallestSupportedModeTheGroupsPadsFit) {
    struct CLUSTER {
        int pads;
        bool in;
        bool out;
        std::vector<const char*> requirements;
    };
    // Four cluster kinds. A single-ended bidir has one pad; the others have two pads, and their
    // requirement marks them as true differential or pseudo-differential.
    const CLUSTER se_bidir{1, true, true, {}};
    const CLUSTER diff_in{2, true, false, {"DIFF_IO_IN"}};
    const CLUSTER pseudo_out{2, false, true, {"PSEUDO_DIFF_IO_OUT"}};
    const CLUSTER diff_out{2, false, true, {"DIFF_IO_OUT"}};
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        // The strobe cluster's pad count, e.g. 2 for the Mirtel case, whose group holds nothing
        // else and still comes to 2 pads and x9.
        int strobe_pads;  // 0: no strobe
        std::vector<std::pair<CLUSTER, int>> members;
        FTK_DQS_MODE mode;
        // Expected total pads, strobe included: two pseudo-differential outputs give 1+2*2 = 5.
        unsigned num_pads;
    };
    // Pad count alone does not decide the mode. Three pseudo-differential outputs (1+3*2 = 7 pads)
    // need x18, while three true differential outputs with the same 7 pads fit x9. At 49 pads no
    // mode fits, and INVALID is returned.
    const CASE cases[] = {
        {"one strobe and five DQ pads", DEV_FAMILY_TORVIK, 1, {{se_bidir, 5}}, FTK_DQS_MODE_X4, 6},
        {"a sixth DQ pad", DEV_FAMILY_TORVIK, 1, {{se_bidir, 6}}, FTK_DQS_MODE_X9, 7},
        {"one differential input", DEV_FAMILY_TORVIK, 1, {{diff_in, 1}}, FTK_DQS_MODE_X9, 3},
        {"two pseudo-differential outputs", DEV_FAMILY_TORVIK, 1, {{pseudo_out, 2}}, FTK_DQS_MODE_X9, 5},
        {"three pseudo-differential outputs", DEV_FAMILY_TORVIK, 1, {{pseudo_out, 3}}, FTK_DQS_MODE_X18, 7},
        {"three true differential outputs", DEV_FAMILY_TORVIK, 1, {{diff_out, 3}}, FTK_DQS_MODE_X9, 7},
        {"twelve DQ pads without strobe", DEV_FAMILY_TORVIK, 0, {{se_bidir, 12}}, FTK_DQS_MODE_X9, 12},
        {"eleven DQ pads with a strobe", DEV_FAMILY_TORVIK, 1, {{se_bidir, 11}}, FTK_DQS_MODE_X18, 12},
        {"Dralen starts at x8/x9", DEV_FAMILY_DRALEN, 1, {{se_bidir, 1}}, FTK_DQS_MODE_X9, 2},
        {"Mirtel starts at x8/x9", DEV_FAMILY_MIRTEL, 2, {}, FTK_DQS_MODE_X9, 2},
        {"49 pads", DEV_FAMILY_TORVIK, 2, {{se_bidir, 47}}, FTK_DQS_MODE_INVALID, 49},
    };
    // One interface per family, the cases of a family in a row.
    std::unique_ptr<INTERFACE> interface;
    // Starts at Torvik, but the null check below still builds the interface for the first case.
    DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK;
    // Numbers the clusters across all cases. Cases of one family share an interface, so each
    // case's cells need names unused by the cases before it.
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The old interface is released before the next one is made, so two never exist at once.
        if (interface == nullptr || family != c.family) {
            interface.reset();
            interface = std::make_unique<INTERFACE>(c.family, BARE);
            family = c.family;
        }
        INTERFACE& t = *interface;
        ASSERT_NE(t.mint(), nullptr);
        // Every case adds its own cell named "GROUP" to the shared interface. Groups from earlier
        // cases remain but are no longer queried.
        FPP_CELL* group = t.add_cell(t.mint()->DQ_GROUP, "GROUP", nullptr);
        if (c.strobe_pads > 0) {
            // The strobe is a bidirectional hand cluster with the case's pad count, linked into
            // the block's DQSIN so that the group sees it as the strobe.
            FPP_CELL* strobe = hand_cluster(t, "strobe" + std::to_string(n++), c.strobe_pads, true, true);
            make_strobe(t, strobe, t.block());
            group->add_child(strobe);
        }
        for (const auto& [kind, count] : c.members)
            for (int i = 0; i < count; ++i)
                group->add_child(hand_cluster(t, "m" + std::to_string(n++), kind.pads, kind.in, kind.out, kind.requirements));
        unsigned num_pads = 0;
        // Called once with an out-pointer and once with null, to show that the null pointer is
        // accepted and does not change the mode.
        EXPECT_EQ(t.mint()->get_dqs_mode_by_num_pads(group, &num_pads), c.mode);
        EXPECT_EQ(num_pads, c.num_pads);
        EXPECT_EQ(t.mint()->get_dqs_mode_by_num_pads(group, nullptr), c.mode);
    }
}

TEST(FtkModuleMintDqGroupCells, PadStatisticsAndTheirDebugListing) {
    // Besides the block's own dqs and dq pins, the design gets the input a0 and the
    // pseudo-differential output pair p0/p0_n.
    INTERFACE t(DEV_FAMILY_TORVIK, BARE_DEBUG, [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_input_pins(b, {"a0"});
        add_pseudo_diff_pins(b, {"p0"});
    });
    ASSERT_NE(t.mint(), nullptr);
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* group = t.add_cell(mint->DQ_GROUP, "GROUP", nullptr);
    // Linking the dqs cluster into DQSIN makes it the strobe, so both its pads go to m_dqs_pads
    // and not to the DQ list.
    make_strobe(t, t.cluster("dqs"), t.block());
    for (const char* pin : {"dqs", "dq0", "dq1", "a0", "p0"}) group->add_child(t.cluster(pin));
    FPP_CELL* three = hand_cluster(t, "three", 3, true, true);
    group->add_child(three);

    // The statistics are gathered when the object is constructed; nothing is recomputed later.
    const FTK_DQ_GROUP_PAD_STATS stats(group);
    EXPECT_EQ(INTERFACE::names(stats.m_dqs_pads), (STRINGS{"dqs", "dqs_n"}));
    // The I/O module's pseudo-differential cluster counts as one; three pads count nowhere.
    EXPECT_EQ(INTERFACE::names(stats.m_dq_pads),
              (STRINGS{"dq0", "dq1", "a0", "p0", "p0_n", "three~pad0", "three~pad1", "three~pad2"}));
    EXPECT_EQ(stats.m_num_se_in, 3);
    EXPECT_EQ(stats.m_num_se_out, 2);
    EXPECT_EQ(stats.m_num_se_bidir, 2);
    EXPECT_EQ(stats.m_num_diff_in, 0);
    EXPECT_EQ(stats.m_num_diff_out, 0);
    EXPECT_EQ(stats.m_num_pseudo_diff_out, 2);
    EXPECT_EQ(stats.m_num_diff_and_pseudo_diff_out, 0);

    // Earlier debug lines are dropped so that the comparison below sees only the lines of this one
    // mode choice.
    t.capture().clear_debug_lines();
    // 2 strobe pads plus 8 DQ pads make 10, beyond the 6 pads that still gave x4 in the first
    // test, so the choice lands on x9.
    EXPECT_EQ(mint->get_dqs_mode_by_num_pads(group, nullptr), FTK_DQS_MODE_X9);
    const STRINGS expected = {"FTK_MODULE_MINT: Choosing DQS Mode for DQ_GROUP:",
                              "Printing DQ_GROUP PAD stats:",
                              "\tDQ_GROUP: GROUP",
                              "\tDQS Pads: 2",
                              "\tDQ Pads:  8",
                              "\tSingle Ended DQ Pads:  5",
                              "\t\tSE Inputs:           1",
                              "\t\tSE Outputs:          0",
                              "\t\tSE Bidirs:           2",
                              "\tDifferential DQ Pads:  2",
                              "\t\tTrue Diff Inputs:    0",
                              "\t\tTrue Diff Outputs:   0",
                              "\t\tPseudo Diff Outputs: 2",
                              "FTK_MODULE_MINT: Mode selected = x9"};
    EXPECT_EQ(t.capture().debug_texts("FTK"), expected);

    // The capacity counts refuse a cluster of three pads.
    FTK_EXPECT_INTERNAL_ERROR(mint->count_pads_in_xn_group(group, nullptr, nullptr, nullptr), "num_pads <= 2");
    // A second group, made only of clusters with at most two pads, so that the counts can be read.
    FPP_CELL* counted = t.add_cell(mint->DQ_GROUP, "COUNTED", nullptr);
    FPP_CELL* strobe = hand_cluster(t, "strobe", 2, true, true);
    make_strobe(t, strobe, t.block());
    counted->add_child(strobe);
    for (const char* pin : {"dq2", "dq3"}) counted->add_child(t.cluster(pin));
    counted->add_child(hand_cluster(t, "pair", 2, true, false, {"DIFF_IO_IN"}));
    // Expected counts: dq2 and dq3 give one DQ pad each, and the differential pair gives two, so
    // dq = 1+1+2 = 4. The two-pad strobe shows up as 1 in dqs and 1 in diff_dqs.
    unsigned dq = 0, dqs = 0, diff_dqs = 0;
    mint->count_pads_in_xn_group(counted, &dq, &dqs, &diff_dqs);
    EXPECT_EQ(dq, 4u);
    EXPECT_EQ(dqs, 1u);
    EXPECT_EQ(diff_dqs, 1u);
    // The statistics accept a DQ_GROUP or an ADD_CMD_GROUP. The mode choice just below accepts
    // only a DQ_GROUP, so the block cell trips both checks.
    FTK_EXPECT_INTERNAL_ERROR(FTK_DQ_GROUP_PAD_STATS{t.block()},
                              "dqsxn_group_cell && ((dqsxn_group_cell->type() == DQ_GROUP) || "
                              "(dqsxn_group_cell->type() == ADD_CMD_GROUP))");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_mode_by_num_pads(t.block(), nullptr),
                              "dqsxn_group_cell && dqsxn_group_cell->type() == DQ_GROUP");
    // A second cluster linked into the same block's DQSIN gives COUNTED two strobes, which the
    // statistics refuse.
    FPP_CELL* second_strobe = hand_cluster(t, "second", 1, true, false);
    make_strobe(t, second_strobe, t.block());
    counted->add_child(second_strobe);
    FTK_EXPECT_INTERNAL_ERROR(FTK_DQ_GROUP_PAD_STATS{counted}, "Multiple DQS IO_CLUSTERs associated with single DQS group");
}

TEST(FtkModuleMintDqGroupCells, ModeReadBackAndDqsMuxUsage) {
    INTERFACE t(DEV_FAMILY_TORVIK, BARE);
    ASSERT_NE(t.mint(), nullptr);
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* group = t.add_cell(mint->DQ_GROUP, "GROUP", nullptr);
    // A group without a mode requirement reads back as INVALID.
    EXPECT_EQ(mint->get_dqs_mode_of_dqsxn_group_cell(group), FTK_DQS_MODE_INVALID);
    group->add_requirement(FPP_REQUIREMENT(mint->DQS_IO_ID_POS, FPP_SYMBOL(3), 1, 0));
    // The mode is read back from the DQ_X18 requirement that is present. The DQS_IO_ID_POS
    // requirement with its value 3 sits next to it and does not change the result.
    group->add_requirement(FPP_REQUIREMENT(mint->DQ_X18, FPP_NULL, 1, 0));
    EXPECT_EQ(mint->get_dqs_mode_of_dqsxn_group_cell(group), FTK_DQS_MODE_X18);
    // The minimum DQS mux usage grows with the mode: 1 for x4 and 8 for x36. An INVALID mode is
    // refused.
    EXPECT_EQ(mint->get_min_dqs_mux_usage_for_xn_group(FTK_DQS_MODE_X4), 1);
    EXPECT_EQ(mint->get_min_dqs_mux_usage_for_xn_group(FTK_DQS_MODE_X36), 8);
    FTK_EXPECT_INTERNAL_ERROR(mint->get_min_dqs_mux_usage_for_xn_group(FTK_DQS_MODE_INVALID),
                              "dqs_mode != FTK_DQS_MODE_INVALID");
}

TEST(FtkModuleMintDqGroupCells, GroupsInIdOrderWithTheirChildrenRequirementsAndClockLinks) {
    // The block is clocked and gets two extra inputs, which are assigned as a user group of a0 and
    // a1 with the value "9". That value comes back as the group's DQ_X9 requirement.
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, [](DESIGN_BUILDER& b) {
        clock_the_block(b);
        ftk_test_add_mint_input_pins(b, {"a0", "a1"});
        ftk_test_mint_assign_dq_group(b, "a0", {"a1"}, "9");
    });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // create_dq_groups returns true when every group was built; the empty internal-error list
    // confirms that nothing failed along the way.
    ASSERT_TRUE(mint->create_dq_groups());
    EXPECT_TRUE(t.capture().internal_errors().empty());
    // The user's group comes first and, without blocks, keeps its number.
    ASSERT_EQ(INTERFACE::names(std::vector<FPP_CELL*>(mint->m_dqs_xn_cells.begin(), mint->m_dqs_xn_cells.end())),
              (STRINGS{"DQ_GROUP_0", "DQS_LOGIC_BLOCK_0~DQ_X4"}));
    FPP_CELL* users = mint->m_dqs_xn_cells[0];
    // The automatic group is named after its block plus the mode, "~DQ_X4". Its children are the
    // strobe cluster, the DQ clusters in pin order, and the block itself last.
    FPP_CELL* group = mint->m_dqs_xn_cells[1];
    EXPECT_EQ(INTERFACE::names(users->children()), (STRINGS{"a0~CLUSTER", "a1~CLUSTER"}));
    EXPECT_EQ(requirement_texts(users), (STRINGS{"DQ_X9"}));
    EXPECT_EQ(INTERFACE::names(group->children()), (STRINGS{"dqs~CLUSTER", "dq0~CLUSTER", "dq1~CLUSTER", "dq2~CLUSTER",
                                                            "dq3~CLUSTER", "DQS_LOGIC_BLOCK_0"}));
    // Mode first, then the strobe ids. Their values are the cell ids of the dqs and dqs_n pads,
    // read through requirement_value.
    EXPECT_EQ(requirement_texts(group), (STRINGS{"DQ_X4", "DQS_IO_ID_POS", "DQS_IO_ID_NEG"}));
    EXPECT_EQ(requirement_value(group, mint->DQS_IO_ID_POS), t.cell("dqs")->id());
    EXPECT_EQ(requirement_value(group, mint->DQS_IO_ID_NEG), t.cell("dqs_n")->id());
    // Only the strobe cluster gets the DQS_X4_IO requirement; DQ clusters do not.
    EXPECT_TRUE(t.cluster("dqs")->has_requirement(mint->DQS_X4_IO));
    EXPECT_FALSE(t.cluster("dq0")->has_requirement(mint->DQS_X4_IO));
    // Both clock phase selects hang on ldc0: one link. The DLL sets the delay chain.
    const std::vector<FPP_LINK> clkin = group->links(mint->CLKIN);
    ASSERT_EQ(clkin.size(), 1u);
    EXPECT_EQ(clkin.front().src(), t.cell("ldc0"));
    EXPECT_EQ(clkin.front().src_port(), mint->CLKOUT);
    const std::vector<FPP_LINK> delayctrl = group->links(mint->DELAYCTRL);
    // Exactly one DELAYCTRL link, from the dll that clock_the_block connected to the delay chain.
    ASSERT_EQ(delayctrl.size(), 1u);
    EXPECT_EQ(delayctrl.front().src(), t.cell("dll"));
    // clock_the_block connects nothing that becomes an OFFSETCTRL link, so none is expected.
    EXPECT_TRUE(group->links(mint->OFFSETCTRL).empty());
    // Only the group built around a block carries clock links; the user's group of two inputs has
    // none.
    EXPECT_TRUE(users->links().empty());
    // The stage's texts name the group by its strobe.
    EXPECT_EQ(mint->user_cell_description(group), "DQS Group fed by DQS " + ftk_mint_user_name(t.cell("dqs")));
    // A user group is described by its own cell name rather than by a strobe.
    EXPECT_EQ(mint->user_cell_description(users), "DQS Group DQ_GROUP_0");
    // Cells inside the block, here its leveling muxes, are also described through the strobe that
    // feeds the block.
    EXPECT_EQ(mint->user_cell_description(t.cell("DQS_LOGIC_BLOCK_0_LEVELING_MUXES")),
              "DQS Logic Block - Leveling Mux Path fed by DQS " + ftk_mint_user_name(t.cell("dqs")));
    // A second run on the same design is refused.
    FTK_EXPECT_INTERNAL_ERROR(mint->create_dq_groups(), "m_dqs_xn_cells.empty()");
}

TEST(FtkModuleMintDqGroupCells, StrobeAndCqnPadRequirements) {
    struct CASE {
        const char* name;
        const char* strobe;
        const char* cq_b;  // null: none
        const char* group;
        STRINGS group_requirements;
        STRINGS strobe_requirements;
        STRINGS cq_b_requirements;
    };
    const CASE cases[] = {
        // 2 + 3 + 1 pads fit x4, but CQn pads exist from x8/x9 up.
        {"CQn raises x4", "dqs", "a0", "DQS_LOGIC_BLOCK_0~DQ_X8/9",
         {"DQ_X9", "DQS_IO_ID_POS", "DQS_IO_ID_NEG", "CQB_IO_ID_POS"}, {"DQS_X9_IO"}, {"CQB_X9_IO"}},
        {"single-pad strobe", "a0", nullptr, "DQS_LOGIC_BLOCK_0~DQ_X4", {"DQ_X4", "DQS_IO_ID_POS"}, {"DQS_X4_IO"}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh interface per case, since create_dq_groups refuses a second run on one design.
        INTERFACE t(DEV_FAMILY_TORVIK, BARE, [](DESIGN_BUILDER& b) { ftk_test_add_mint_input_pins(b, {"a0"}); });
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        make_strobe(t, t.cluster(c.strobe), t.block());
        // The DQ members are found through the block's DQSBUS links to each cluster; no group is
        // assigned in the design.
        for (const char* dq : {"dq0", "dq1", "dq2"}) t.link(t.block(), mint->DQSBUS, t.cluster(dq), mint->DQSBUS);
        // The CQn pad is marked by its DATAOUT feeding N_DQSIN, the counterpart of the strobe's
        // DQSIN link.
        if (c.cq_b != nullptr) t.link(t.cluster(c.cq_b), mint->DATAOUT, t.block(), mint->N_DQSIN);
        ASSERT_TRUE(mint->create_dq_groups());
        ASSERT_EQ(mint->m_dqs_xn_cells.size(), 1u);
        FPP_CELL* group = mint->m_dqs_xn_cells.front();
        EXPECT_EQ(group->name(), c.group);
        EXPECT_EQ(requirement_texts(group), c.group_requirements);
        // The strobe cluster may already hold requirements of its own. The stage appends its
        // requirements, so only the last entries, as many as the case lists, are compared.
        const std::vector<std::string> base = requirement_texts(t.cluster(c.strobe));
        EXPECT_EQ(STRINGS(base.end() - static_cast<long>(c.strobe_requirements.size()), base.end()),
                  c.strobe_requirements);
        if (c.cq_b != nullptr) {
            const STRINGS cq_b = requirement_texts(t.cluster(c.cq_b));
            // Only the newest requirement on the CQn cluster is checked, since it may already
            // carry others.
            EXPECT_EQ(cq_b.back(), c.cq_b_requirements.back());
            EXPECT_EQ(requirement_value(group, mint->CQB_IO_ID_POS), t.cell(c.cq_b)->id());
        }
        // In both cases the strobe id requirement points at the strobe pad, whether that is dqs or
        // a0.
        EXPECT_EQ(requirement_value(group, mint->DQS_IO_ID_POS), t.cell(c.strobe)->id());
    }
}

TEST(FtkModuleMintDqGroupCells, TheUsersModeAgainstTheAutomaticOne) {
    struct CASE {
        const char* name;
        const char* value;
        bool increase;
        bool result;
        const char* group;  // null: no cells
        const char* debug;
    };
    // The user's group holds dqs, dqs_n, dq0 to dq3, a0 and a1: 8 I/Os, 6 of them DQ. An x4 group
    // allows 6 and 5, so "18" is accepted as is and "4" fails unless the option raises it to the
    // smallest legal size, x9.
    const CASE cases[] = {
        {"wider than needed", "18", false, true, "DQS_LOGIC_BLOCK_0~DQ_X16/18",
         "FTK_MODULE_MINT: User manually specified DQS Mode of x18 for DQ_GROUP: DQ_GROUP_0"},
        {"too small", "4", false, false, nullptr,
         "FTK_MODULE_MINT: User manually specified DQS Mode of x4 for DQ_GROUP: DQ_GROUP_0"},
        {"too small, increased", "4", true, true, "DQS_LOGIC_BLOCK_0~DQ_X8/9",
         "FTK_MODULE_MINT: Warning: Overriding user setting of x4 with smallest legal size of x9"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, BARE, [&c](DESIGN_BUILDER& b) {
            ftk_test_add_mint_input_pins(b, {"a0", "a1"});
            ftk_test_mint_assign_dq_group(b, "dqs", {"dq0", "dq1", "dq2", "dq3", "a0", "a1"}, c.value);
        });
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        make_strobe(t, t.cluster("dqs"), t.block());
        // The option is set only for the case that expects the override warning.
        if (c.increase) t.compile().set_on("ftk_module_mint_auto_increase_dq_group_size");
        EXPECT_EQ(mint->create_dq_groups(), c.result);
        EXPECT_TRUE(t.capture().has_debug_line_containing(c.debug));
        if (c.group != nullptr) {
            ASSERT_EQ(mint->m_dqs_xn_cells.size(), 1u);
            EXPECT_EQ(mint->m_dqs_xn_cells.front()->name(), c.group);
            // A successful run posts no message records, the warning included; the warning appears
            // only as a debug line.
            EXPECT_TRUE(t.capture().records().empty());
            continue;
        }
        const std::string dqs = ftk_mint_user_name(t.cell("dqs"));
        // The error holds a summary and a membership message. The membership message lists one
        // 181047 line per I/O in the group: 8 in all.
        ASSERT_EQ(ftk_test_message_trees(t.capture()), (STRINGS{"181002(181003, 181046(181047, 181047, 181047, 181047, 181047, 181047, 181047, "
                                     "181047))"}));
        const MSG_RECORD error = t.capture().records().front();
        EXPECT_EQ(error.text, "The DQS Group fed by the DQS I/O pin \"" + dqs +
                                  "\", contains too many I/O pins for the specified mode (x4)");
        // Each pair reads used/allowed for x4: 8 of 6 total I/Os and 6 of 5 DQ I/Os.
        EXPECT_EQ(error.sub_messages[0].text,
                  "The specified x4 DQS group uses: (8/6) total I/Os, (6/5) DQ I/Os, (0/0) differential input DQ "
                  "I/Os, and (0/0) differential output DQ I/Os");
        EXPECT_EQ(error.sub_messages[1].text, "The DQS Group fed by " + dqs + " contains 8 I/Os");
        // The membership lines start with the strobe itself; dq0 is the third entry.
        EXPECT_EQ(error.sub_messages[1].sub_messages[0].text, dqs + " is in the DQS Group fed by " + dqs);
        EXPECT_EQ(error.sub_messages[1].sub_messages[2].text,
                  ftk_mint_user_name(t.cell("dq0")) + " is in the DQS Group fed by " + dqs);
    }
}

TEST(FtkModuleMintDqGroupCells, GroupsTheStageCannotBuild) {
    {
        // 2 strobe pads plus 47 make 49, for which the first test found no mode. With no user mode
        // to fall back on, the stage stops on an internal check.
        SCOPED_TRACE("no mode fits and the user named none");
        INTERFACE t(DEV_FAMILY_TORVIK, BARE);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        make_strobe(t, t.cluster("dqs"), t.block());
        FPP_CELL* big = hand_cluster(t, "big", 47, true, true);
        t.link(t.block(), mint->DQSBUS, big, mint->DQSBUS);
        FTK_EXPECT_INTERNAL_ERROR(mint->create_dq_groups(), "user_dqs_mode != FTK_DQS_MODE_INVALID");
    }
    {
        SCOPED_TRACE("two DLLs");
        INTERFACE t(DEV_FAMILY_TORVIK, BARE, [](DESIGN_BUILDER& b) {
            // dll1 drives the block's dqs delay chain and dll2 drives a second chain that is added
            // under the block's delay-chain path, so one group would take its delay control from
            // two DLLs.
            ftk_test_add_mint_ndqs_delay_chain(b);
            CDB_ATOM_NODE* dll2 = b.add_atom(CDB_ATOM_BASIC_DLL, "dll2");
            CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll1");
            b.connect(dll, DB_OPORT_DLL_DELAYCTRLOUT, 0, b.atom("dqs_delay_chain"), DB_IPORT_DELAYCTRLIN, 0);
            b.connect(dll2, DB_OPORT_DLL_DELAYCTRLOUT, 0, b.atom("dqs_b_delay_chain"), DB_IPORT_DELAYCTRLIN, 0);
        });
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        make_strobe(t, t.cluster("dqs"), t.block());
        t.add_atom_cell(mint->DQS_DELAY_CHAIN, "dqs_b_delay_chain", t.cell("DQS_LOGIC_BLOCK_0_DELAY_CHAIN_PATH"));
        FTK_EXPECT_INTERNAL_ERROR(mint->create_dq_groups(), "dll == temp");
    }
    {
        SCOPED_TRACE("a block that serves no I/O");
        INTERFACE t(DEV_FAMILY_TORVIK, BARE_DEBUG);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        make_strobe(t, t.cluster("dqs"), t.block());
        // A block cell with no children is added to the stage's block list by hand. No group can
        // take it in, and the stage reports it by name and id.
        FPP_CELL* lonely = t.add_cell(mint->DQS_LOGIC_BLOCK, "LONELY", nullptr);
        mint->m_dqslb_cells.push_back(lonely);
        const std::string text =
            "DQS Logic Block LONELY (id=" + std::to_string(lonely->id()) + ") was not clustered into a DQ_GROUP cell";
        FTK_EXPECT_INTERNAL_ERROR(mint->create_dq_groups(), text);
        // The debug output includes a rule of 55 '~' characters and a note that the block has no
        // children.
        EXPECT_TRUE(t.capture().has_debug_line_containing(std::string(55, '~')));
        EXPECT_TRUE(t.capture().has_debug_line_containing("DQLSB has no children"));
    }
}

TEST(FtkModuleMintDqGroupCells, RequirementFailuresInTheUsersTerms) {
    INTERFACE t(DEV_FAMILY_TORVIK, BARE);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    make_strobe(t, t.cluster("dqs"), t.block());
    ASSERT_TRUE(mint->create_dq_groups());
    FPP_CELL* group = mint->m_dqs_xn_cells.front();
    const std::string group_name = mint->user_cell_description(group);
    const std::string dqs_name = ftk_mint_user_name(t.cluster("dqs"));
    // Seeds the in/out flag and turns any returned message into its code tree followed by its
    // text. A null message comes back as "null" and posts nothing.
    const auto ask = [&](FPP_CELL* cell, FPP_SYMBOL name, int code, bool flag_in, bool* flag_out) {
        bool flag = flag_in;
        MSG_POST* message = mint->user_error_requirement(cell, FPP_REQUIREMENT(name, FPP_NULL, 1, 0), code, &flag);
        *flag_out = flag;
        if (message == nullptr) return std::string("null");
        message->post();
        const MSG_RECORD posted = t.capture().records().back();
        return ftk_test_message_tree(posted) + " " + posted.text;
    };
    bool flag = false;
    // An x9 mode requirement failing on the group with code 3 gives 181026 and leaves the flag
    // false.
    EXPECT_EQ(ask(group, mint->DQ_X9, 3, false, &flag),
              "181026 Insufficient x9 DQS I/O Group locations available to place " + group_name);
    EXPECT_FALSE(flag);
    // The same request with the flag already set yields no message.
    EXPECT_EQ(ask(group, mint->DQ_X9, 3, true, &flag), "null");
    // A requirement the stage has no text for yields no message and sets the flag.
    EXPECT_EQ(ask(group, ftk_test_symbol("TYPE"), 3, false, &flag), "null");
    EXPECT_TRUE(flag);
    // These three requirement names are not reported for a cluster; each sets the flag.
    for (FPP_SYMBOL suppressed : {mint->MEMINT_OPT_GROUP, mint->MINT_HIGH_SPEED_PLL, mint->MINT_WHOLE_FFPLL_GROUP}) {
        EXPECT_EQ(ask(t.cluster("dq0"), suppressed, 1, false, &flag), "null");
        EXPECT_TRUE(flag);
    }
    // A cluster's strobe requirement, only for a location that does not offer it.
    EXPECT_EQ(ask(t.cluster("dqs"), mint->DQS_X4_IO, 1, false, &flag),
              "181028 Cannot place DQS " + dqs_name + " in a location that can drive a x4 DQS bus");
    EXPECT_FALSE(flag);
    // The bus width in the text is the group's x4, while the CQB requirement's name carries x9.
    EXPECT_EQ(ask(t.cluster("dqs"), mint->CQB_X9_IO, 1, false, &flag),
              "181028 Cannot place DQS " + dqs_name + " in a location that can drive a x4 CQB bus");
    // With code 3 the strobe requirement gives no message, and neither does SE_IO with code 1;
    // neither call sets the flag.
    EXPECT_EQ(ask(t.cluster("dqs"), mint->DQS_X4_IO, 3, false, &flag), "null");
    EXPECT_EQ(ask(t.cluster("dqs"), ftk_test_symbol("SE_IO"), 1, false, &flag), "null");
    EXPECT_FALSE(flag);
}

TEST(FtkModuleMintDqGroupCells, LinkFailuresInTheUsersTerms) {
    INTERFACE t(DEV_FAMILY_TORVIK, FTK_TEST_MINT_UNGROUPED, clock_the_block);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_TRUE(mint->create_dq_groups());
    FPP_CELL* group = mint->m_dqs_xn_cells.front();
    FPP_CELL* dll = t.cell("dll");
    FPP_CELL* ldc = t.cell("ldc0");
    // Unlike the requirement lambda, the flag here always starts false, and the lambda returns
    // only the code tree.
    const auto ask = [&](FPP_CELL* cell, const FPP_LINK& link, int code, bool* flag_out) {
        bool flag = false;
        MSG_POST* message = mint->user_error_link(cell, link, code, &flag);
        *flag_out = flag;
        if (message == nullptr) return std::string("null");
        message->post();
        return ftk_test_message_tree(t.capture().records().back());
    };
    bool flag = false;
    // A link from the dll to ldc0 on DELAYCTRL, made up only to be reported; its end types appear
    // in the debug line further down.
    const FPP_LINK dll_to_ldc(dll, mint->DELAYCTRL, ldc, mint->DELAYCTRL, {});
    // A link with no path is reported as 181023 with one 181025 line each for the source, the
    // destination and the group.
    EXPECT_EQ(ask(dll, dll_to_ldc, FPP_LINK::CODE_NO_PATH, &flag), "181023(181025, 181025, 181025)");
    const MSG_RECORD error = t.capture().records().back();
    EXPECT_EQ(error.sub_messages[0].text, mint->user_cell_description(dll) + " could not be placed in any device location.");
    EXPECT_EQ(error.sub_messages[1].text, mint->user_cell_description(ldc) + " could not be placed in any device location.");
    EXPECT_EQ(error.sub_messages[2].text, mint->user_cell_description(group) + " could not be placed in any device location.");
    // A link outside the region is reported in the same shape.
    EXPECT_EQ(ask(ldc, FPP_LINK(ldc, mint->CLKOUT, group, mint->CLKIN, {}), FPP_LINK::CODE_OUTSIDE_REGION, &flag),
              "181023(181025, 181025, 181025)");
    // Over capacity is suppressed. The debug line names both ends by cell type and shows the code
    // as 2.
    EXPECT_EQ(ask(dll, dll_to_ldc, FPP_LINK::CODE_OVER_CAPACITY, &flag), "null");
    EXPECT_TRUE(flag);
    EXPECT_TRUE(t.capture().has_debug_line_containing(
        "FTK_MODULE_MINT:: Suppressed user_error_link() for link (DLL, DELAYCTRL)->(LEVELING_DELAY_CHAIN, DELAYCTRL) "
        "and code 2 (cell " + std::to_string(dll->id()) + " dll)"));
    // Without its source the link is judged from the asked cell, but shown as it is.
    EXPECT_EQ(ask(t.block(), FPP_LINK(nullptr, mint->DQSSIGS, t.cluster("dq0"), mint->DQSSIGS, {}), 1, &flag), "null");
    EXPECT_TRUE(flag);
    EXPECT_TRUE(t.capture().has_debug_line_containing("for link (NULL, DQSSIGS)->(IO_CLUSTER, DQSSIGS) and code 1"));
    // A DQSBUS route failure with code 3 gives 181027, naming the group by its description and the
    // DQ pin as the target. The flag stays false.
    EXPECT_EQ(ask(t.block(), FPP_LINK(t.block(), mint->DQSBUS, t.cluster("dq1"), mint->DQSBUS, {}), 3, &flag), "181027");
    EXPECT_EQ(t.capture().records().back().text, "Cannot route DQS bus in x4 mode from " +
                                                      mint->user_cell_description(group) + " to " +
                                                      ftk_mint_user_name(t.cluster("dq1")));
    EXPECT_FALSE(flag);
    // The CQn-style link from the strobe cluster into N_DQSIN failing with code 3 is reported as a
    // placement of the strobe on an nDQS bus.
    EXPECT_EQ(ask(t.cluster("dqs"), FPP_LINK(t.cluster("dqs"), mint->DATAOUT, t.block(), mint->N_DQSIN, {}), 3, &flag),
              "181028");
    EXPECT_EQ(t.capture().records().back().text, "Cannot place DQS " + ftk_mint_user_name(t.cluster("dqs")) +
                                                      " in a location that can drive a x4 nDQS bus");
}

TEST(FtkModuleMintDqGroupCells, GroupSizeErrorWithoutStrobeAndSuppressedMembership) {
    INTERFACE t(DEV_FAMILY_TORVIK, BARE, [](DESIGN_BUILDER& b) { ftk_test_add_mint_input_pins(b, {"a0"}); });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* group = t.add_cell(mint->DQ_GROUP, "GROUP", nullptr);
    // A group of three plain pins with no strobe cluster, built by hand; the stage is not run.
    for (const char* pin : {"dq0", "dq1", "a0"}) group->add_child(t.cluster(pin));
    // Suppressing the membership message 181046 on the default index leaves only the size error
    // and its summary.
    MSG_INDEX::get_default_index().suppress(181046);
    // With no strobe, the error is 181049 and names the group by its first DQ pin, dq0; the counts
    // read 3 of 6 total I/Os and 3 of 5 DQ I/Os.
    mint->post_dq_group_exceeded_error_message(group, FTK_DQS_MODE_X4);
    ASSERT_EQ(ftk_test_message_trees(t.capture()), (STRINGS{"181049(181003)"}));
    const MSG_RECORD error = t.capture().records().front();
    EXPECT_EQ(error.text, "The DQS Group containing \"" + ftk_mint_user_name(t.cell("dq0")) +
                              "\", contains too many I/O pins for the specified mode (x4)");
    EXPECT_EQ(error.sub_messages[0].text,
              "The specified x4 DQS group uses: (3/6) total I/Os, (3/5) DQ I/Os, (0/0) differential input DQ I/Os, "
              "and (0/0) differential output DQ I/Os");
    // A group without children yields no membership message, and the size error refuses it because
    // it has no DQ pads.
    FPP_CELL* empty = t.add_cell(mint->DQ_GROUP, "EMPTY", nullptr);
    EXPECT_EQ(mint->get_dq_group_membership_message(empty), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(mint->post_dq_group_exceeded_error_message(empty, FTK_DQS_MODE_X4), "!dq_pad_cells.empty()");
    // Pads outside every group: no engineering-sample error.
    const size_t posted = t.capture().records().size();
    std::vector<FPP_CELL*> pads = {t.cell("dq2"), t.cell("dq3")};
    mint->post_g3_es_silicon_bug_error_message(pads);
    EXPECT_EQ(t.capture().records().size(), posted);
    std::vector<FPP_CELL*> none;
    // An empty pad list is refused by an internal check rather than ignored.
    FTK_EXPECT_INTERNAL_ERROR(mint->post_g3_es_silicon_bug_error_message(none), "!illegal_pad_cells.empty()");
}
