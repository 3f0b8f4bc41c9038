// The memory-interface module's post-placement stage: after constraint propagation and
// after placement, its rewrites in their order and under their conditions, the merge of
// address/command clock phase selects, the request for a second placement and the checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_postplace.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;

// run_stage treats the presence of this banner among the debug lines as proof that the
// post-placement checks ran.
const char* const DRC_CHECKS_LINE = "~~~ FTK_MODULE_MINT - Memory Interface Post-Placement Design Rule Checks ~~~";
// Differs from both mode widths the tests expect (4 and 9), so a test can tell whether the stage
// left the stored width alone or rewrote it.
constexpr int STORED_WIDTH = 36;

// Used as a builder callback on its own and also from the other builders below.
void stored_width(DESIGN_BUILDER& b) {
    b.set_int(b.atom("dqs_delay_chain"), CGA_INT_DQS_NETWORK_WIDTH, STORED_WIDTH);
}

// The group as the design stage publishes it: among the module's groups, in the mode.
void publish_group(INTERFACE& t, FPP_SYMBOL mode) {
    // The stage reads the group from m_dqs_xn_cells. The first test shows that the required mode
    // picks the width: DQ_X4 gives 4 and DQ_X9 gives 9.
    t.mint()->m_dqs_xn_cells.push_back(t.group());
    t.group()->add_requirement(FPP_REQUIREMENT(mode, FPP_NULL, 1, 0));
}

void publish_group(INTERFACE& t) { publish_group(t, t.mint()->DQ_X4); }

// result is the stage's return value. second_placement is read from the periphery placement
// singleton after the call. checked means the design-rule-check banner appeared during this run.
struct STAGE_RUN {
    bool result = false;
    bool second_placement = false;
    bool checked = false;
};

// One run of the stage where a periphery operation lends the atom-modification utility.
STAGE_RUN run_stage(INTERFACE& t) {
    // Cleared first so the banner check sees only this run's lines. Without it, a second run in
    // the same test would still find the first run's banner.
    t.capture().clear_debug_lines();
    STAGE_RUN run;
    // Lives only for the duration of this call, so the lending ends when run_stage returns.
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    run.result = t.mint()->post_process_legal_placement();
    run.second_placement = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->is_second_placement_requested();
    run.checked = t.capture().has_debug_line_containing(DRC_CHECKS_LINE);
    return run;
}

int group_network_width(INTERFACE& t) {
    // Returns -1 when no width is stored, which differs from both 36 and the mode widths.
    return cut_cga_get_int_data(t.atom("dqs_delay_chain"), CGA_INT_DQS_NETWORK_WIDTH, -1);
}

STRINGS names_containing(const std::string& text) { return ftk_test_atom_names_containing(text); }

}  // namespace

TEST(FtkModuleMintPostPlacementStage, AfterConstraintPropagationThenAfterPlacement) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* mode;
        int width;
    };
    // Each family is paired with the mode it publishes and the width the stage should then store.
    for (const CASE& c : {CASE{DEV_FAMILY_TORVIK, "DQ_X4", 4}, CASE{DEV_FAMILY_DRALEN, "DQ_X9", 9}}) {
        SCOPED_TRACE(c.mode);
        FTK_TEST_MINT_INTERFACE_OPTIONS options;
        // The divider-cell step is counted as already passed, so the test adds the divider cells
        // itself below.
        options.passed_steps = {"create_io_clock_divider_cells"};
        INTERFACE t(c.family, options, [](DESIGN_BUILDER& b) {
            stored_width(b);
            ftk_test_add_io_clkdiv_atoms(b, {"div0", "div1"}, "cps0");
        });
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        publish_group(t, ftk_symbol(c.mode));
        ftk_test_add_io_clkdiv_cells(t, {"div0", "div1"});
        ftk_test_give_cps_kinds(t);

        // Nothing is placed yet: no parameters, no duplication, no bypass, no checks.
        const STAGE_RUN before = run_stage(t);
        EXPECT_TRUE(before.result);
        EXPECT_FALSE(before.second_placement);
        EXPECT_FALSE(before.checked);
        EXPECT_EQ(group_network_width(t), STORED_WIDTH);
        EXPECT_FALSE(t.capture().has_debug_line_containing("Setting CGA_INT_DQS_NETWORK_WIDTH"));
        EXPECT_FALSE(mint->m_post_placement_drc_done);

        PLACEMENT p(t);
        ASSERT_TRUE(p.place_interface());
        ftk_test_place_cluster_pads(t);
        const std::vector<FPP_LOCATION*> locs = ftk_test_add_io_clkdiv_locations(mint);
        // The group goes to the first DQ_GROUP location of the device that holds block location 0.
        ASSERT_TRUE(PLACEMENT::place(t.group(), p.block_location(0)->device()->locations(mint->DQ_GROUP).front()));
        // With div0 at divider index 3 and div1 at index 6, the test expects the stage to make
        // div1 the master of div0.
        ASSERT_TRUE(PLACEMENT::place(t.cell("div0"), ftk_test_io_clkdiv_location_with_index(mint, locs, 3)));
        ASSERT_TRUE(PLACEMENT::place(t.cell("div1"), ftk_test_io_clkdiv_location_with_index(mint, locs, 6)));
        const STAGE_RUN after = run_stage(t);
        EXPECT_TRUE(after.result);
        EXPECT_FALSE(after.second_placement);
        EXPECT_TRUE(after.checked);
        EXPECT_TRUE(mint->m_post_placement_drc_done);
        // After placement the stage overwrites 36 with the mode's width.
        EXPECT_EQ(group_network_width(t), c.width);
        EXPECT_TRUE(cut_cga_get_bool_data(t.atom("dqs"), CGA_BOOL_PAD_IS_DQS, false));
        EXPECT_EQ(ftk_test_io_clkdiv_master(t.atom("div0")), t.atom("div1"));
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintPostPlacementStage, DuplicationAsksForASecondPlacementAndTheChecksStillRun) {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block_cps = {"cps0"};
    options.debug = true;
    INTERFACE t(DEV_FAMILY_TORVIK, options, stored_width);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    publish_group(t);
    // Two more blocks of the group, the later made coming first among its children;
    // cps1 moves to the first of them.
    FPP_CELL* later_child = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_Y", nullptr);
    FPP_CELL* earlier_child = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_Z", nullptr);
    t.group()->add_child(earlier_child);
    t.group()->add_child(later_child);
    t.add_cell(mint->DQSLB_LMUX_PATH, "DQS_LOGIC_BLOCK_Y_LEVELING_MUXES", later_child);
    FPP_CELL* z_lmux = t.add_cell(mint->DQSLB_LMUX_PATH, "DQS_LOGIC_BLOCK_Z_LEVELING_MUXES", earlier_child);
    t.add_atom_cell(mint->CLK_PHASE_SELECT, "cps1", z_lmux);
    ftk_test_give_cps_kinds(t);

    PLACEMENT p(t);
    // Placing dq1 on block 1 while the rest goes on block 0 is the case the idle-chain test calls
    // logic copied. Here it triggers the duplications and the request for a second placement.
    ASSERT_TRUE(p.place_interface({{"dq1", 1}}));
    ftk_test_place_cluster_pads(t);
    // Both added children share block location 0.
    ASSERT_TRUE(PLACEMENT::place(later_child, p.block_location(0)));
    ASSERT_TRUE(PLACEMENT::place(earlier_child, p.block_location(0)));
    const STAGE_RUN run = run_stage(t);
    EXPECT_TRUE(run.result);
    EXPECT_TRUE(run.second_placement);
    EXPECT_TRUE(run.checked);
    STRINGS tried;
    // The cell name is the last word of each trace line.
    for (const auto& line : t.capture().debug_lines_containing("=====FTK_MODULE_MINT: Trying to duplicate cell "))
        tried.push_back(line.text.substr(line.text.rfind(' ') + 1));
    // The order follows the group's child order, not creation order. The original block comes
    // first, then Z, which was added to the group first although it was created after Y.
    EXPECT_EQ(tried, (STRINGS{"DQS_LOGIC_BLOCK_0_LEVELING_MUXES", "DQS_LOGIC_BLOCK_Z_LEVELING_MUXES",
                              "DQS_LOGIC_BLOCK_Y_LEVELING_MUXES"}));
    // Each select under a duplicated path gets exactly one copy, including cps1, which sits under
    // Z's muxes.
    EXPECT_EQ(names_containing("cps0~DUP").size(), 1u);
    EXPECT_EQ(names_containing("cps1~DUP").size(), 1u);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintPostPlacementStage, AGroupWithAnUnplacedBlockIsNotDuplicated) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, stored_width);
    ASSERT_TRUE(t.built());
    publish_group(t);
    // The extra block is a child of the group and is never placed. Even with dq1 on another block,
    // this keeps the stage from copying anything.
    t.add_cell(t.mint()->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_UNPLACED", t.group());
    ftk_test_give_cps_kinds(t);
    PLACEMENT p(t);
    ASSERT_TRUE(p.place_interface({{"dq1", 1}}));
    ftk_test_place_cluster_pads(t);
    const STAGE_RUN run = run_stage(t);
    EXPECT_TRUE(run.result);
    EXPECT_FALSE(run.second_placement);
    // Every block of the module's list is placed: the checks run.
    EXPECT_TRUE(run.checked);
    EXPECT_TRUE(names_containing("~DUP").empty());
}

namespace {

constexpr int ADD_CMD_CLOCK_SOURCE = 5;

// Address/command clock phase selects "ac0" to "ac2", each clocking a core register
// "acN_ff"; the manager gives each an address/command group of its own.
void add_cmd_selects(DESIGN_BUILDER& b) {
    // The chain feeds all three selects. The selects get a physical clock source different from
    // the chain's 0.
    CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ac_ldc");
    b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 0);
    for (const char* name : {"ac0", "ac1", "ac2"}) {
        CDB_ATOM_NODE* cps = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, name);
        b.set_enum(cps, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, ADD_CMD_CLOCK_SOURCE);
        b.connect(ldc, DB_OPORT_PHASE_CLKOUT, cps, DB_IPORT_PHASE_CLKIN);
        CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, (std::string(name) + "_ff").c_str());
        b.connect(cps, DB_OPORT_PHASE_CLKOUT, ff, DB_IPORT_CLK);
        b.output(ff, DB_OPORT_Q);
    }
}

FTK_TEST_MINT_INTERFACE_OPTIONS without_block() {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    return options;
}

// ac0 and ac1 on the clock phase select of one address/command group location, ac2 on
// another's.
void place_add_cmd_selects(INTERFACE& t) {
    FTK_MODULE_MINT* mint = t.mint();
    // Address/command group locations are found on the device that owns the first block location,
    // so m_dqslb_locs must not be empty.
    const std::vector<FPP_LOCATION*> groups = mint->m_dqslb_locs.front()->device()->locations(mint->ADD_CMD_GROUP);
    ASSERT_GE(groups.size(), 2u);
    // The first clock phase select below group 0 holds two selects, so those two share one
    // location.
    FPP_LOCATION* shared = groups[0]->descendants(mint->CLK_PHASE_SELECT).front();
    ASSERT_TRUE(PLACEMENT::place(t.cell("ac0"), shared));
    ASSERT_TRUE(PLACEMENT::place(t.cell("ac1"), shared));
    ASSERT_TRUE(PLACEMENT::place(t.cell("ac2"), groups[1]->descendants(mint->CLK_PHASE_SELECT).front()));
}

// Ids are needed because a merged-away atom is deleted, after which it can no longer be found by
// name.
unsigned atom_id(INTERFACE& t, const char* name) { return t.atom(name)->get_id(); }

}  // namespace

TEST(FtkModuleMintPostPlacementStage, AddressCommandSelectsAtOneLocationBecomeOneAtom) {
    INTERFACE t(DEV_FAMILY_TORVIK, without_block(), add_cmd_selects);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    for (const char* name : {"ac0", "ac1", "ac2"}) ASSERT_NE(t.cell(name), nullptr) << name;
    // Recorded before the stage runs, since one of ac0 and ac1 will be gone afterwards.
    const unsigned ids[] = {atom_id(t, "ac0"), atom_id(t, "ac1"), atom_id(t, "ac2")};
    place_add_cmd_selects(t);
    EXPECT_TRUE(run_stage(t).result);

    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    const bool ac0_kept = design->get_cdb_atom_node(static_cast<int>(ids[0])) != nullptr;
    const bool ac1_kept = design->get_cdb_atom_node(static_cast<int>(ids[1])) != nullptr;
    // Exactly one of the pair must survive. Which one survives is not fixed by the test, so both
    // outcomes are accepted.
    ASSERT_NE(ac0_kept, ac1_kept);
    const unsigned kept = ac0_kept ? ids[0] : ids[1];
    const unsigned lost = ac0_kept ? ids[1] : ids[0];
    // The duplication map drops the lost atom's entry and keeps exactly one entry for the
    // survivor.
    EXPECT_EQ(mint->m_cps_atom_to_dup_group.count(lost), 0u);
    EXPECT_EQ(mint->m_cps_atom_to_dup_group.count(kept), 1u);
    // The select alone at its location is left as it is.
    EXPECT_NE(design->get_cdb_atom_node(static_cast<int>(ids[2])), nullptr);
    EXPECT_EQ(mint->m_cps_atom_to_dup_group.count(ids[2]), 1u);
    // Both registers that the shared location's selects clocked must now take their clock from the
    // survivor.
    for (const char* ff : {"ac0_ff", "ac1_ff"}) {
        EXPECT_EQ(ftk_test_source_atom(t.atom(ff), DB_IPORT_CLK), design->get_cdb_atom_node(static_cast<int>(kept)))
            << ff;
    }
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintPostPlacementStage, AddressCommandMergeFaults) {
    struct CASE {
        const char* name;
        // Applied to the duplication groups of ac0 and ac1, whichever is merged away.
        std::function<void(FTK_MODULE_MINT::FTK_DUP_GROUP_MAP&, unsigned)> edit;
        const char* condition;
    };
    const CASE cases[] = {
        {"no group",
         [](FTK_MODULE_MINT::FTK_DUP_GROUP_MAP& groups, unsigned id) {
             // Freed before erasing so the group object is not leaked.
             delete groups[id];
             groups.erase(id);
         },
         "query != m_cps_atom_to_dup_group.end()"},
        {"a null group",
         [](FTK_MODULE_MINT::FTK_DUP_GROUP_MAP& groups, unsigned id) {
             delete groups[id];
             groups[id] = nullptr;
         },
         "cps_dup_atom_group"},
        {"a group with a copy",
         [](FTK_MODULE_MINT::FTK_DUP_GROUP_MAP& groups, unsigned id) { groups[id]->m_atom_ids.insert(id + 1000); },
         "cps_dup_atom_group->size() == 1 && cps_dup_atom_group->is_orig(atom_id)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, without_block(), add_cmd_selects);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        // The map is edited before placement, so the fault is in place when the merge runs.
        for (const char* name : {"ac0", "ac1"}) c.edit(mint->m_cps_atom_to_dup_group, atom_id(t, name));
        place_add_cmd_selects(t);
        // Needed because the merge routine is called directly here, not through run_stage.
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_add_cmd_merge_ops(), c.condition);
    }
    INTERFACE t(DEV_FAMILY_TORVIK, without_block(), add_cmd_selects);
    ASSERT_TRUE(t.built());
    // A group cell with no clock phase select under it. No selects are placed before this call.
    t.add_cell(t.mint()->ADD_CMD_GROUP, "ADDR_CMD_GROUP_EMPTY", nullptr);
    FTK_EXPECT_INTERNAL_ERROR(t.mint()->do_post_process_add_cmd_merge_ops(), "cps_cell");
}

TEST(FtkModuleMintPostPlacementStage, ADesignWithoutMemoryInterfaceCells) {
    INTERFACE t(DEV_FAMILY_TORVIK, without_block());
    ASSERT_TRUE(t.built());
    // Guards the premise of the test: the module holds no blocks and no groups.
    ASSERT_TRUE(t.mint()->m_dqslb_cells.empty());
    ASSERT_TRUE(t.mint()->m_dqs_xn_cells.empty());
    const STAGE_RUN run = run_stage(t);
    EXPECT_TRUE(run.result);
    EXPECT_FALSE(run.second_placement);
    // The checks still run and report zero warnings even with no memory-interface cells.
    EXPECT_TRUE(run.checked);
    EXPECT_TRUE(t.capture().has_debug_line_containing(
        "FTK_MODULE_MINT - Design has 0 Memory Interface Design Rule Check Warnings "));
    EXPECT_FALSE(t.capture().has_debug_line_containing("Setting CGA_INT_DQS_NETWORK_WIDTH"));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintPostPlacementStage, Faults) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // A block location placed among the chain locations fails the type check.
    mint->m_ldc_locs.push_back(mint->m_dqslb_locs.front());
    {
        // Scoped so that each faulting call gets its own lending.
        FTK_TEST_LENT_ATOM_MOD_UTIL lent;
        FTK_EXPECT_INTERNAL_ERROR(mint->post_process_legal_placement(),
                                  "ldc_loc && ldc_loc->type() == LEVELING_DELAY_CHAIN");
    }
    // Restores the list before the next fault, so only the null cell is at fault in the second
    // call.
    mint->m_ldc_locs.pop_back();
    mint->m_dqslb_cells.push_back(nullptr);
    FTK_TEST_LENT_ATOM_MOD_UTIL lent;
    FTK_EXPECT_INTERNAL_ERROR(mint->post_process_legal_placement(), "dqslb_cell");
    mint->m_dqslb_cells.pop_back();
}

namespace {

// Beside the DLL side of an interface: the chains "ldc_a" and "ldc_b", delay-controlled by
// the DLL and each driving a register, and "ldc_idle", which drives nothing.
void add_mergeable_chains(DESIGN_BUILDER& b) {
    stored_width(b);
    ftk_test_add_mint_dll_atoms(b, false);
    for (const char* name : {"ldc_a", "ldc_b", "ldc_idle"}) {
        CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, name);
        // All three chains share one physical clock source value, so they differ only in location
        // and fanout.
        b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 2);
        b.connect(b.atom("ldc_clk"), DB_OPORT_CLOCK_OUT, ldc, DB_IPORT_PHASE_CLKIN);
        // Each chain takes bit 0 of the DLL's delay-control output.
        b.connect(b.atom("dll"), DB_OPORT_DLL_DELAYCTRLOUT, 0, ldc, DB_IPORT_DELAYCTRLIN, 0);
        // ldc_idle is left without a register, so it has no fanout.
        if (std::string(name) == "ldc_idle") continue;
        CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, (std::string(name) + "_ff").c_str());
        b.connect(ldc, DB_OPORT_PHASE_CLKOUT, ff, DB_IPORT_CLK);
        b.output(ff, DB_OPORT_Q);
    }
}

// ldc_a and ldc_b on one chain location, ldc_idle on another.
void place_chains(INTERFACE& t) {
    FTK_MODULE_MINT* mint = t.mint();
    FPP_LOCATION* shared = nullptr;
    for (FPP_LOCATION* loc : mint->m_ldc_locs) {
        // The shared == nullptr guard stops the search after the first location that is empty and
        // accepts ldc_a.
        if (shared == nullptr && loc->get_cells().empty() && t.cell("ldc_a")->place(loc)) shared = loc;
    }
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(PLACEMENT::place(t.cell("ldc_b"), shared));
    bool idle_placed = false;
    for (FPP_LOCATION* loc : mint->m_ldc_locs) {
        // The idle chain goes to the first other empty location that accepts it.
        if (!idle_placed && loc != shared && loc->get_cells().empty()) idle_placed = t.cell("ldc_idle")->place(loc);
    }
    ASSERT_TRUE(idle_placed);
}

// After the stage deletes an atom, looking it up by name gives null.
bool atom_left(INTERFACE& t, const char* name) { return t.atom(name) != nullptr; }

}  // namespace

TEST(FtkModuleMintPostPlacementStage, ChainsAtOneLocationMerge) {
    // With PHY clock buffer merging off the chains are merged all the same. The blocks
    // are not placed: the idle chain stays.
    for (bool buffer_merging : {true, false}) {
        SCOPED_TRACE(buffer_merging);
        INTERFACE t(DEV_FAMILY_TORVIK, {}, add_mergeable_chains);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        // Both values of the flag are tried. The expectations are the same either way.
        mint->m_allow_phy_clkbuf_merge = buffer_merging;
        publish_group(t);
        ftk_test_give_cps_kinds(t);
        place_chains(t);
        EXPECT_TRUE(run_stage(t).result);
        // The merge keeps exactly one of the two chains sharing a location, without fixing which.
        EXPECT_NE(atom_left(t, "ldc_a"), atom_left(t, "ldc_b"));
        EXPECT_TRUE(t.capture().has_debug_line_containing("LDC_MERGE: LDC atom "));
        // The blocks stay unplaced, so the idle chain must survive.
        EXPECT_TRUE(atom_left(t, "ldc_idle"));
        EXPECT_FALSE(t.capture().has_debug_line_containing("is deleted because it is placed and has no fanouts"));
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintPostPlacementStage, AnIdleChainGoesOnceEveryBlockIsPlacedAndNothingCopied) {
    struct CASE {
        const char* name;
        bool place_block;
        std::vector<std::pair<std::string, size_t>> pins_elsewhere;
        bool deleted;
    };
    // The idle chain is deleted only when every block is placed and no logic is copied. Leaving a
    // block unplaced or moving dq1 to block 1 keeps it.
    const CASE cases[] = {{"a block unplaced", false, {}, false},
                          {"every block placed", true, {}, true},
                          {"logic copied", true, {{"dq1", 1}}, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_TORVIK, {}, add_mergeable_chains);
        ASSERT_TRUE(t.built());
        publish_group(t);
        ftk_test_give_cps_kinds(t);
        place_chains(t);
        PLACEMENT p(t);
        if (c.place_block) {
            ASSERT_TRUE(p.place_interface(c.pins_elsewhere));
            ftk_test_place_cluster_pads(t);
        }
        EXPECT_TRUE(run_stage(t).result);
        EXPECT_EQ(atom_left(t, "ldc_idle"), !c.deleted);
        EXPECT_EQ(t.capture().has_debug_line_containing("is deleted because it is placed and has no fanouts"),
                  c.deleted);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

namespace {

// The hard PHY's read-data-valid bits after the first tied to VCC, and the LFIFO "lfifo1"
// to take bit 1.
void add_bypassed_lfifo(DESIGN_BUILDER& b) {
    stored_width(b);
    // Bits 1 up to HPHY_RDATA_VALID_WIDTH - 1 are tied to VCC. Bit 0 is left as the builder made
    // it.
    for (unsigned short i = 1; i < FTK_MODULE_MINT::HPHY_RDATA_VALID_WIDTH; ++i)
        b.tie_to_vcc(b.atom("hphy"), DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, i);
    CDB_ATOM_NODE* lfifo = b.add_atom(CDB_ATOM_BASIC_LFIFO, "lfifo1");
    // The LFIFO's data input is tied to VCC so the new atom has a connection.
    b.tie_to_vcc(lfifo, DB_IPORT_LFIFO_DATAINLO);
}

}  // namespace

TEST(FtkModuleMintPostPlacementStage, TheLfifoBypassWaitsForEveryBlock) {
    INTERFACE t(DEV_FAMILY_DRALEN, {}, add_bypassed_lfifo);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    publish_group(t, mint->DQ_X9);
    ftk_test_give_cps_kinds(t);
    FPP_DEVICE* device = t.design()->device();
    ASSERT_FALSE(device->locations(mint->HPHY).empty());
    ASSERT_GE(device->locations(mint->LFIFO).size(), 2u);
    ASSERT_TRUE(PLACEMENT::place(t.cell("hphy"), device->locations(mint->HPHY).front()));
    ASSERT_TRUE(PLACEMENT::place(t.cell("lfifo"), device->locations(mint->LFIFO)[0]));
    // The builder made only the atom, so a cell is added for it here and placed on the second
    // LFIFO location.
    ASSERT_TRUE(PLACEMENT::place(t.add_atom_cell(mint->LFIFO, "lfifo1", nullptr), device->locations(mint->LFIFO)[1]));
    // Gives the atom driving bit 1. A bit tied to VCC has no source atom and yields null.
    const auto bit1_source = [&t]() { return ftk_test_source_atom(t.atom("hphy"), DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, 1); };

    // The hard PHY and the LFIFOs are placed but the blocks are not, so bit 1 must stay tied.
    EXPECT_TRUE(run_stage(t).result);
    EXPECT_EQ(bit1_source(), nullptr);
    PLACEMENT p(t);
    ASSERT_TRUE(p.place_interface());
    ftk_test_place_cluster_pads(t);
    // Once every block is placed, the stage routes lfifo1 to bit 1.
    EXPECT_TRUE(run_stage(t).result);
    EXPECT_EQ(bit1_source(), t.atom("lfifo1"));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}
