// Address/command clock phase selects: which selects they are and the group cells they
// join, on the test interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_add_cmd_ops.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_module.h"

namespace {

// The PHYSICAL_CLOCK_SOURCE value a select needs to count as address/command. Other values, such
// as 2 on ac_data, are refused.
constexpr int ADD_CMD = 5;
// A source other than ADD_CMD, so selects built with it are not address/command ones until the
// test retypes them.
constexpr int OPEN = 13;

// A select fed by the chain "ac_ldc" and clocking `loads` (their clock input).
void add_cps(DESIGN_BUILDER& b, const char* name, int clock_source, const std::vector<const char*>& loads) {
    CDB_ATOM_NODE* cps = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, name);
    b.set_enum(cps, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, clock_source);
    b.connect(b.atom("ac_ldc"), DB_OPORT_PHASE_CLKOUT, cps, DB_IPORT_PHASE_CLKIN);
    for (const char* load : loads) b.connect(cps, DB_OPORT_PHASE_CLKOUT, b.atom(load), DB_IPORT_CLK);
}

// The strobe chain in front of every select, and full-rate output registers.
void add_common(DESIGN_BUILDER& b) {
    CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ac_ldc");
    b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 0);
    for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i)
        b.set_bool(b.atom(("dq" + std::to_string(i) + "~ddio_out").c_str()), CGA_BOOL_HALF_RATE_MODE, false);
}

// One select per rule. ac_ok and ac_none pass; ac_hr, ac_other (an output-enable register), both
// phase-control settings and ac_data's clock source fail.
void add_kind_cases(DESIGN_BUILDER& b) {
    add_common(b);
    CDB_ATOM_NODE* ff = b.add_atom(CDB_ATOM_BASIC_FF, "ac_ff");
    b.output(ff, DB_OPORT_Q);
    CDB_ATOM_NODE* hr = b.add_atom(CDB_ATOM_BASIC_DDIO_OUT, "hr_ddio");
    b.set_bool(hr, CGA_BOOL_HALF_RATE_MODE, true);
    add_cps(b, "ac_ok", ADD_CMD, {"ac_ff", "dq2~ddio_out"});
    add_cps(b, "ac_none", ADD_CMD, {});
    add_cps(b, "ac_hr", ADD_CMD, {"hr_ddio"});
    add_cps(b, "ac_other", ADD_CMD, {"dq1~ddio_oe"});
    add_cps(b, "ac_phase", ADD_CMD, {});
    b.set_bool(b.atom("ac_phase"), CGA_BOOL_USE_PHASECTRLIN, true);
    add_cps(b, "ac_phase_use", ADD_CMD, {});
    b.set_int(b.atom("ac_phase_use"), CGA_INT_PHASECTRLIN_USE, 1);
    add_cps(b, "ac_data", 2, {"dq3~ddio_out"});
}

// No block, with debug lines on or off.
FTK_TEST_MINT_INTERFACE_OPTIONS ops_bare(bool debug) {
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    options.debug = debug;
    return options;
}

// The expected debug text, built with the atom's id. The test checks containment, so a reason may
// be only the start of the logged sentence.
std::string why_not(FTK_TEST_MINT_INTERFACE& t, const char* cps, const std::string& reason) {
    return "FTK_MODULE_MINT_ADD_CMD_MGR - CPS " + std::to_string(t.atom(cps)->get_id()) +
           " is NOT an ADDR_CMD CPS because " + reason;
}

}  // namespace

// The answer must not depend on debug, but the refusal reasons are logged only when debug is on.
// Null and atoms that are not selects return false without internal errors.
TEST(FtkModuleMintAddCmd, WhichSelectsAreAddressCommandOnesWithOrWithoutDebug) {
    // ac_other's reason ends at "a " because the logged load kind follows it.
    const struct {
        const char* cps;
        bool expected;
        const char* reason;
    } cases[] = {
        {"ac_ok", true, nullptr},
        {"ac_none", true, nullptr},
        {"ac_hr", false, "it fans out to a HR DDIO_OUT"},
        {"ac_other", false, "it fans out to a "},
        {"ac_phase", false, "it has USE_PHASECTRLIN = TRUE"},
        {"ac_phase_use", false, "it has USE_PHASECTRLIN = TRUE"},
        {"ac_data", false, "it doesn't have PHYSICAL_CLOCK_SOURCE=add_cmd"},
    };
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug);
        FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, ops_bare(debug), add_kind_cases);
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT_ADD_CMD_MGR* mgr = t.mint()->m_add_cmd_mgr;
        ASSERT_NE(mgr, nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.cps);
            EXPECT_EQ(mgr->is_add_cmd_clock_phase_select(t.atom(c.cps)), c.expected);
            if (c.reason == nullptr) continue;
            EXPECT_EQ(t.capture().has_debug_line_containing(why_not(t, c.cps, c.reason)), debug);
        }
        EXPECT_FALSE(mgr->is_add_cmd_clock_phase_select(nullptr));
        EXPECT_FALSE(mgr->is_add_cmd_clock_phase_select(t.atom("ac_ldc")));
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// The design stage makes cells only for the two accepted selects. Each is grouped with the
// clusters of its loads and fed at CLKIN from the chain's CLKOUT.
TEST(FtkModuleMintAddCmd, TheDesignStageGroupsSelectsOutsideDqGroups) {
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, ops_bare(false), add_kind_cases);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    EXPECT_TRUE(t.capture().has_debug_line_containing("MINT: Created 2 ADDR_CMD CPS cells"));
    // Numbered from 1 in atom order: the loads' cluster joins the first group.
    FPP_CELL* first = t.cell("ADDR_CMD_GROUP_1");
    FPP_CELL* second = t.cell("ADDR_CMD_GROUP_2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->type(), mint->ADD_CMD_GROUP);
    EXPECT_EQ(FTK_TEST_MINT_INTERFACE::names(first->children()), (std::vector<std::string>{"ac_ok", "dq2~CLUSTER"}));
    EXPECT_EQ(FTK_TEST_MINT_INTERFACE::names(second->children()), std::vector<std::string>{"ac_none"});
    for (FPP_CELL* group : {first, second}) {
        EXPECT_TRUE(FPP_LINK::exists(t.cell("ac_ldc"), group, mint->CLKOUT, mint->CLKIN)) << group->name();
    }
    // The other selects got no cell from the manager (the mux-path step was left out).
    EXPECT_EQ(t.cell("ac_hr"), nullptr);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

// Calls cluster_cps_cell directly. A select whose loads lie in one DQ group joins that group,
// pulls in a load cluster that has no group, and makes no group of its own. Clustering twice, or
// loads in two DQ groups, raises an internal error.
TEST(FtkModuleMintAddCmd, LoadsInOneDqGroupJoinItsCellAndTwoGroupsAreAnError) {
    // Both selects are typed add_cmd only after the design build, so that the test
    // clusters them into DQ groups it made itself: dq2 and dq3 in one, dq0 in another,
    // dq1 in none.
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    // The interface makes no DQ groups, leaving the test to build them.
    options.dq_group = false;
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, options, [](DESIGN_BUILDER& b) {
        add_common(b);
        add_cps(b, "ac_join", OPEN, {"dq2~ddio_out", "dq1~ddio_out"});
        add_cps(b, "ac_two", OPEN, {"dq3~ddio_out", "dq0~ddio_out"});
    });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FTK_MODULE_MINT_ADD_CMD_MGR* mgr = mint->m_add_cmd_mgr;
    ASSERT_NE(mgr, nullptr);
    FPP_CELL* g0 = t.add_cell(mint->DQ_GROUP, "DQ_GROUP_0", nullptr);
    g0->add_child(t.cluster("dq2"));
    g0->add_child(t.cluster("dq3"));
    FPP_CELL* g1 = t.add_cell(mint->DQ_GROUP, "DQ_GROUP_1", nullptr);
    g1->add_child(t.cluster("dq0"));
    // Retyped to ADD_CMD only now, after the build has already made its groups.
    for (const char* name : {"ac_join", "ac_two"})
        cga_current_interface()->set_enum_data(t.atom(name), CGA_ENUM_PHYSICAL_CLOCK_SOURCE, ADD_CMD);

    FPP_CELL* join = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("ac_join"));
    // The index 3 would name a new group ADDR_CMD_GROUP_3. The check below shows that none is made
    // when the loads already have a DQ group.
    mgr->cluster_cps_cell(join, t.design(), 3);
    // On the leveling-mux path of the block serving the group's clusters, under the group.
    EXPECT_EQ(join->ancestor(mint->DQS_LOGIC_BLOCK), t.block());
    EXPECT_EQ(join->ancestor(mint->DQ_GROUP), nullptr) << "the block was there before, outside the group";
    // dq1 belonged to no group, so it is pulled into the group of the other load.
    EXPECT_EQ(t.cluster("dq1")->parent(), g0);
    EXPECT_TRUE(FPP_LINK::exists(t.cell("ac_ldc"), g0, mint->CLKOUT, mint->CLKIN));
    EXPECT_EQ(t.cell("ADDR_CMD_GROUP_3"), nullptr);
    // The cell now has a parent, so a second call is refused.
    FTK_EXPECT_INTERNAL_ERROR(mgr->cluster_cps_cell(join, t.design(), 3),
                              "Can't cluster CPS_CELL into multiple hierarchies");

    // Its loads are dq3 in DQ_GROUP_0 and dq0 in DQ_GROUP_1.
    FPP_CELL* two = mint->create_cell(mint->CLK_PHASE_SELECT, t.atom("ac_two"));
    FTK_EXPECT_INTERNAL_ERROR(mgr->cluster_cps_cell(two, t.design(), 4),
                              "ADD_CMD Clock phase select atom fans out to I/Os in multiple DQ_GROUPS");
}

// With module paths on, the two accepted selects are placed under address/command groups and off
// the DQS logic block. Refused selects, and cps0, go on the leveling-mux path.
TEST(FtkModuleMintAddCmd, TheMuxPathStepLeavesAddressCommandSelectsToTheManager) {
    FTK_TEST_MINT_INTERFACE_OPTIONS options = ops_bare(false);
    options.module_paths = true;
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, options, add_kind_cases);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    for (const char* cps : {"ac_ok", "ac_none"}) {
        ASSERT_NE(t.cell(cps), nullptr) << cps;
        EXPECT_EQ(t.cell(cps)->ancestor(mint->DQS_LOGIC_BLOCK), nullptr) << cps;
        EXPECT_NE(t.cell(cps)->ancestor(mint->ADD_CMD_GROUP), nullptr) << cps;
    }
    for (const char* cps : {"ac_hr", "ac_other", "ac_data", "cps0"}) {
        ASSERT_NE(t.cell(cps), nullptr) << cps;
        EXPECT_NE(t.cell(cps)->ancestor(mint->DQS_LOGIC_BLOCK), nullptr) << cps;
    }
    EXPECT_TRUE(t.capture().has_debug_line_containing("MINT: Created 2 ADDR_CMD CPS cells"));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintAddCmd, NoManagerWithoutFlexiblePlacement) {
    FTK_TEST_MINT_MODULE_FIXTURE f(DEV_FAMILY_DRALEN);
    // Must be switched off before create, which decides whether a manager exists.
    f.compile.set_off("ftk_module_mint_enable_flexible_addr_cmd_placement");
    EXPECT_EQ(f.create()->m_add_cmd_mgr, nullptr);
}

// Per family, the select lookups refuse wider DQ groups and non-DQ_GROUP locations. For a
// primitive group they find a select inside it, but the group lookup fails until the manager's own
// device stage has run.
TEST(FtkModuleMintAddCmd, TheAddressClockSelectOfAPrimitiveDqGroup) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN}) {
        SCOPED_TRACE(family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(family);
        // The kinds of the selects, but no group location yet.
        f.build();
        f.mint()->m_lvl_mux_mgr->create_device(f.device());
        FTK_MODULE_MINT* mint = f.mint();
        FTK_MODULE_MINT_ADD_CMD_MGR* mgr = mint->m_add_cmd_mgr;
        ASSERT_NE(mgr, nullptr);
        FPP_LOCATION* primitive = nullptr;
        FPP_LOCATION* wider = nullptr;
        for (FPP_LOCATION* group : f.device()->locations(mint->DQ_GROUP)) {
            // A reference to whichever pointer matches the group's mode, so only the first group
            // of each kind is kept.
            FPP_LOCATION*& slot =
                mint->get_dqs_mode_of_dqsxn_group_loc(group) == mint->m_arch->dqs_modes(0) ? primitive : wider;
            if (slot == nullptr) slot = group;
        }
        ASSERT_TRUE(primitive != nullptr && wider != nullptr);
        FTK_EXPECT_INTERNAL_ERROR(mgr->find_add_cmd_clock_phase_select_loc(wider),
                                  "find_add_cmd_clock_phase_select_loc() only works on primitive DQ_GROUP locations");
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_related_add_cmd_group_loc(wider),
                                  "get_related_add_cmd_group() only works on primitive DQ_GROUP locations");
        // A leveling-chain location fails the type assertion before any mode check.
        FTK_EXPECT_INTERNAL_ERROR(mgr->find_add_cmd_clock_phase_select_loc(mint->m_ldc_locs.front()),
                                  "dq_group_loc->type() == DQ_GROUP");
        FPP_LOCATION* cps = mgr->find_add_cmd_clock_phase_select_loc(primitive);
        ASSERT_NE(cps, nullptr);
        EXPECT_EQ(cps->ancestors(mint->DQ_GROUP).front(), primitive);
        // The select's index among blocks of its type: 0 on Torvik and 4 on Dralen.
        EXPECT_EQ(mint->get_index_relative_to_blocks_of_same_type(FTK_MODULE::get_gid_from_fpp_location(cps)),
                  family == DEV_FAMILY_TORVIK ? 0 : 4);
        // No group location holds it yet.
        FTK_EXPECT_INTERNAL_ERROR(mgr->get_related_add_cmd_group_loc(primitive),
                                  "add_cmd_group_loc && add_cmd_group_loc->type() == ADD_CMD_GROUP");
    }
}
