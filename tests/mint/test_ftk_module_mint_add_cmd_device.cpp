// Address/command group locations: one per smallest-mode DQ group, with its clusters,
// its address clock's select, the clusters that select reaches outside the group and a
// clock input fed by the group's strobe chain; and what the manager refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_add_cmd_ops.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_module.h"
#include "tests/support/ftk_test_helpers.h"

namespace {


// Keeps the DQ_GROUP locations whose DQS mode equals the architecture's first listed mode, in
// device order. The main test relies on that order to pair them index by index with the
// ADD_CMD_GROUP locations. The result is empty if no group has that mode.
std::vector<FPP_LOCATION*> primitive_groups(FTK_TEST_MINT_DEVICE_FIXTURE& f) {
    std::vector<FPP_LOCATION*> groups;
    for (FPP_LOCATION* group : f.device()->locations(f.mint()->DQ_GROUP)) {
        if (f.mint()->get_dqs_mode_of_dqsxn_group_loc(group) == f.mint()->m_arch->dqs_modes(0)) groups.push_back(group);
    }
    return groups;
}

// Membership by pointer identity, with a linear search over the list.
bool holds(const std::vector<FPP_LOCATION*>& locations, const FPP_LOCATION* location) {
    return std::find(locations.begin(), locations.end(), location) != locations.end();
}

// Returns the single value of the location's one resource of that name. It returns FPP_NULL when
// there is no such resource, when there is more than one, or when it has no values, so a location
// of unclear kind never counts as a strobe chain.
FPP_SYMBOL kind_of(FPP_LOCATION* location, FPP_SYMBOL kind_name) {
    const std::vector<FPP_RESOURCE*> kinds = location->resources(kind_name);
    return kinds.size() == 1 && !kinds.front()->values().empty() ? kinds.front()->values().front() : FPP_NULL;
}

// The node of the strobe chain among the fan-in of a DQ group's clock input.
FPP_RR_NODE* strobe_chain_node(FTK_MODULE_MINT_ADD_CMD_MGR* mgr, FPP_LOCATION* dq_group) {
    for (FPP_RR_NODE* node : dq_group->rr_node(mgr->CLKIN)->fanin()) {
        if (kind_of(node->location(), mgr->LDC_TYPE) == mgr->LDC_TYPE_DQS) return node;
    }
    return nullptr;
}

// The module's device stage up to the kinds of the chains and selects, the address/
// command manager left out.
void build_with_kinds(FTK_TEST_MINT_DEVICE_FIXTURE& f) {
    // Stops after the leveling-mux manager's device stage, so a test can change the device or swap
    // the manager before the address/command manager's create_device runs.
    f.build();
    f.mint()->m_lvl_mux_mgr->create_device(f.device());
}

}  // namespace

// Per family, builds the whole model and checks each address/command group against the primitive
// DQ group at the same index: its name, its lookup, its select, its clusters, its one clock input
// and its bonded-pad sum.
TEST(FtkModuleMintAddCmdDevice, EveryPrimitiveDqGroupGetsAGroupClockedByItsStrobeChain) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(family);
        f.build_model();
        ASSERT_TRUE(f.capture().internal_errors().empty());
        FTK_MODULE_MINT* mint = f.mint();
        FTK_MODULE_MINT_ADD_CMD_MGR* mgr = mint->m_add_cmd_mgr;
        const std::vector<FPP_LOCATION*> primitive = primitive_groups(f);
        // Without a primitive group every later check would pass vacuously.
        ASSERT_FALSE(primitive.empty());
        // The wider groups get none, nor a clock input: on Dralen the x16/x18 group
        // spans two banks and so two strobe chains, which a primitive group never has.
        ASSERT_LT(primitive.size(), f.device()->locations(mint->DQ_GROUP).size());
        // The largest count of strobe-chain feeders on the clock input of any wider group. Only
        // Dralen's value is checked, and it must be 2.
        size_t most_strobe_chains = 0;
        for (FPP_LOCATION* dq_group : f.device()->locations(mint->DQ_GROUP)) {
            // Primitive groups and groups without a clock input are left out of the count.
            if (holds(primitive, dq_group) || dq_group->rr_node(mint->CLKIN) == nullptr) continue;
            const std::vector<FPP_RR_NODE*>& fanin = dq_group->rr_node(mint->CLKIN)->fanin();
            const auto strobe_chains = std::count_if(fanin.begin(), fanin.end(), [&](FPP_RR_NODE* node) {
                return kind_of(node->location(), mgr->LDC_TYPE) == mgr->LDC_TYPE_DQS;
            });
            most_strobe_chains = std::max(most_strobe_chains, static_cast<size_t>(strobe_chains));
        }
        if (family == DEV_FAMILY_DRALEN) {
            EXPECT_EQ(most_strobe_chains, 2u);
        }
        // One group per primitive DQ group. The index pairing below also needs the manager to
        // create them in DQ_GROUP device order.
        const std::vector<FPP_LOCATION*> groups = f.device()->locations(mint->ADD_CMD_GROUP);
        ASSERT_EQ(groups.size(), primitive.size());
        std::vector<std::string> outside;
        for (size_t i = 0; i < groups.size(); ++i) {
            FPP_LOCATION* group = groups[i];
            FPP_LOCATION* dq_group = primitive[i];
            SCOPED_TRACE(dq_group->name());
            // Group names count from 0, in the same order.
            EXPECT_EQ(group->name(), "ADD_CMD_GROUP_" + std::to_string(i));
            EXPECT_EQ(mgr->get_related_add_cmd_group_loc(dq_group), group);
            // The select found for the DQ group must sit directly under the address/command group
            // and be shareable.
            FPP_LOCATION* cps = mgr->find_add_cmd_clock_phase_select_loc(dq_group);
            EXPECT_TRUE(holds(group->children(), cps));
            EXPECT_TRUE(cps->is_shareable());
            // Every cluster of the DQ group must also be a child of the address/command group.
            const std::vector<FPP_LOCATION*> dq_clusters = dq_group->children_of_type(mint->IO_CLUSTER);
            for (FPP_LOCATION* cluster : dq_clusters) EXPECT_TRUE(holds(group->children(), cluster)) << cluster->name();
            // Any extra cluster is recorded as "group cluster" for the exact comparison at the
            // end. None of its DQ_GROUP ancestors may be a primitive group, so an outside cluster
            // never belongs to another primitive group.
            for (FPP_LOCATION* cluster : group->children_of_type(mint->IO_CLUSTER)) {
                if (holds(dq_clusters, cluster)) continue;
                outside.push_back(group->name() + " " + cluster->name());
                for (FPP_LOCATION* other : cluster->ancestors(mint->DQ_GROUP)) EXPECT_FALSE(holds(primitive, other));
            }

            // One clock input, fed by the chain of the strobe kind that feeds the DQ group.
            ASSERT_EQ(group->rr_nodes().size(), 1u);
            FPP_RR_NODE* clkin = group->rr_node(mint->CLKIN);
            ASSERT_NE(clkin, nullptr);
            ASSERT_EQ(clkin->fanin().size(), 1u);
            EXPECT_EQ(clkin->fanin().front(), strobe_chain_node(mgr, dq_group));

            // Sums the remaining count of every BONDED_IO_PAD resource on every pad under the
            // group. The group's single BONDED_IO_PAD resource must equal that sum.
            int bonded_pads = 0;
            for (FPP_LOCATION* pad : group->descendants(mint->IO_PAD)) {
                for (FPP_RESOURCE* bonded : pad->resources(mint->BONDED_IO_PAD))
                    bonded_pads += bonded->get_remaining(FPP_NULL);
            }
            const std::vector<FPP_RESOURCE*> sums = group->resources(mint->BONDED_IO_PAD);
            ASSERT_EQ(sums.size(), 1u);
            EXPECT_EQ(sums.front()->get_remaining(FPP_NULL), bonded_pads);
        }
        // Dralen and Mirtel: the tile after the last right-hand group, the first of the
        // bank of the special pads, both pads and their pair.
        const std::vector<std::string> expected_outside =
            family == DEV_FAMILY_TORVIK
                ? std::vector<std::string>{}
                : std::vector<std::string>{"ADD_CMD_GROUP_2 PIN_D1", "ADD_CMD_GROUP_2 PIN_D1~DIFF",
                                           "ADD_CMD_GROUP_2 PIN_D2"};
        // Vector equality, so both the set and the order of the outside clusters must match.
        // Torvik must have none.
        EXPECT_EQ(outside, expected_outside);
    }
}

// Adds a second route from the strobe chain to a DQ group and checks that the manager still makes
// one clock input with the chain as its only feeder, not a duplicate edge.
TEST(FtkModuleMintAddCmdDevice, ADqGroupReachedAlongTwoPathsGetsOneClockInput) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
    build_with_kinds(f);
    FTK_MODULE_MINT* mint = f.mint();
    FTK_MODULE_MINT_ADD_CMD_MGR* mgr = mint->m_add_cmd_mgr;
    FPP_LOCATION* dq_group = primitive_groups(f).front();
    FPP_RR_NODE* strobe = strobe_chain_node(mgr, dq_group);
    ASSERT_NE(strobe, nullptr);
    // The strobe chain's clock also runs through another chain's output to the group.
    FPP_RR_NODE* other = nullptr;
    // Keeps the last fan-in node of the group's clock input that is not the strobe chain.
    for (FPP_RR_NODE* node : dq_group->rr_node(mint->CLKIN)->fanin()) {
        if (node != strobe) other = node;
    }
    ASSERT_NE(other, nullptr);
    // Now the strobe chain also drives the other feeder, so the group is reached both directly and
    // through that feeder.
    strobe->add_fanout(other);
    std::vector<FPP_LOCATION*> reached;
    // Searches from the strobe chain's CLKOUT for DQ_GROUP locations reached at CLKIN. Finding the
    // group twice proves the search sees both routes before the manager runs.
    FTK_MODULE::find_locs_from_fpp_rr_graph(strobe->location(), mint->CLKOUT, mint->DQ_GROUP, mint->CLKIN, reached, 10,
                                            true);
    ASSERT_EQ(std::count(reached.begin(), reached.end(), dq_group), 2);

    // Runs only after the extra edge exists, so the manager meets the duplicate.
    mgr->create_device(f.device());
    EXPECT_TRUE(f.capture().internal_errors().empty());
    FPP_LOCATION* group = mgr->get_related_add_cmd_group_loc(dq_group);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->rr_nodes().size(), 1u);
    // The two search hits collapse into a single fan-in edge.
    EXPECT_EQ(group->rr_node(mint->CLKIN)->fanin(), std::vector<FPP_RR_NODE*>{strobe});
}

TEST(FtkModuleMintAddCmdDevice, OutsideClustersOnTorvikAndMissingClustersAreReported) {
    // The same Dralen model, whose last group's address clock reaches a tile outside it,
    // read by a manager of the Torvik family.
    {
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
        build_with_kinds(f);
        // A second manager built over the same module but for the Torvik family. It must reject a
        // group whose select reaches clusters outside the DQ group.
        FTK_MODULE_MINT_ADD_CMD_MGR torvik(*f.mint(), DEV_FAMILY_TORVIK);
        FTK_EXPECT_INTERNAL_ERROR(torvik.create_device(f.device()), "num_non_dq_io_clusters == 0");
    }
    // A DQ group holding a cluster its address clock does not reach, unless the device
    // checks of the I/O configuration are skipped.
    const char* count_text =
        "num_dq_io_clusters == io_clusters.size() || "
        "cfg_is_on(\"ftk_module_mint_skip_device_assertions_for_io_config\")";
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK);
        build_with_kinds(f);
        // Must be set before create_device, which reads the setting.
        if (skip) f.compile().set_on("ftk_module_mint_skip_device_assertions_for_io_config");
        FTK_MODULE_MINT* mint = f.mint();
        const std::vector<FPP_LOCATION*> primitive = primitive_groups(f);
        // The first primitive group gets, as an extra child, a cluster from the last one.
        primitive.front()->add_child(primitive.back()->children_of_type(mint->IO_CLUSTER).front());
        if (!skip) {
            FTK_EXPECT_INTERNAL_ERROR(mint->m_add_cmd_mgr->create_device(f.device()), count_text);
            // After the expected error the device is left as it is, and the next case builds its
            // own fixture.
            continue;
        }
        mint->m_add_cmd_mgr->create_device(f.device());
        EXPECT_TRUE(f.capture().internal_errors().empty());
        // With the checks skipped, the group count still equals the primitive DQ group count.
        EXPECT_EQ(f.device()->locations(mint->ADD_CMD_GROUP).size(), primitive.size());
    }
}

// Each case hand-builds one DQ group on an empty device: optionally a cluster, a DQS logic block,
// and selects typed through CPS_TYPE constants. Each case must stop create_device with its own
// assertion text.
TEST(FtkModuleMintAddCmdDevice, AGroupNeedsClustersAndOneAddressClockSelect) {
    FTK_TEST_MINT_MODULE_FIXTURE m(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = m.create_for_device();
    FTK_MODULE_MINT_ADD_CMD_MGR* mgr = mint->m_add_cmd_mgr;
    ASSERT_NE(mgr, nullptr);
    struct CASE {
        const char* what;
        bool cluster;
        // One select per entry, of these kinds.
        std::vector<std::vector<FPP_SYMBOL>> selects;
        const char* condition;
    };
    const FPP_SYMBOL addr = mgr->CPS_ADDR_CLK;
    const FPP_SYMBOL dqs = ftk_symbol("CPS_DQS_CLK");
    const CASE cases[] = {
        {"no cluster", false, {{addr}}, "Found DQ_GROUP location without any IO_CLUSTER children"},
        {"no select", true, {}, "!cps_locs.empty()"},
        {"no address clock", true, {{dqs}, {dqs}},
         "Couldn't find ANY CPS location of type ADDR_CLK in DQS_LOGIC_BLOCK"},
        {"two address clocks", true, {{dqs}, {addr}, {addr}},
         "Found multiple CPS locations of type ADDR_CLK in same DQS_LOGIC_BLOCK"},
        {"a select of two kinds", true, {{addr, dqs}}, "resources.size() == 1"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        FPP_LOCATION* group = m.location(mint->DQ_GROUP, DEV_ILLEGAL_GLOBAL_ID);
        // x4 is the name of Torvik's first DQS mode in the arch tables.
        group->add_resource(FPP_RESOURCE::create_consumable(mint->DQ_X4, FPP_NULL, 1, 1), true);
        if (c.cluster) m.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID, group);
        FPP_LOCATION* path = m.location(mint->DQS_LOGIC_BLOCK, DEV_ILLEGAL_GLOBAL_ID, group);
        for (const std::vector<FPP_SYMBOL>& kinds : c.selects) {
            FPP_LOCATION* cps = m.location(mint->CLK_PHASE_SELECT, DEV_ILLEGAL_GLOBAL_ID, path);
            for (FPP_SYMBOL kind : kinds)
                cps->add_resource(FPP_RESOURCE::create_constant(mgr->CPS_TYPE, kind, 1), true);
        }
        FTK_EXPECT_INTERNAL_ERROR(mgr->create_device(m.fpp_device.get()), c.condition);
        // The next case on a device of its own.
        mint->set_device(nullptr);
        m.fpp_device.reset(new FPP_DEVICE());
        mint->set_device(m.fpp_device.get());
    }
}

// With flexible placement off, the model still builds and has primitive DQ groups, but no
// address/command groups. An interface design then shows an address/command select placed on the
// ordinary mux path.
TEST(FtkModuleMintAddCmdDevice, WithoutFlexiblePlacementNoGroupsAndEverySelectTakesTheMuxPath) {
    {
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN, {},
                                       {{"ftk_module_mint_enable_flexible_addr_cmd_placement", false}});
        f.build_model();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        EXPECT_FALSE(primitive_groups(f).empty());
        EXPECT_TRUE(f.device()->locations(f.mint()->ADD_CMD_GROUP).empty());
    }
    // The setting is read once per process: the interface's module has no manager either.
    FTK_TEST_MINT_INTERFACE_OPTIONS options;
    options.block = false;
    options.module_paths = true;
    // A select with the clock source the ops tests name ADD_CMD, fed by a leveling chain and
    // clocking the full-rate dq2 output register.
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK, options, [](DESIGN_BUILDER& b) {
        CDB_ATOM_NODE* ldc = b.add_atom(CDB_ATOM_BASIC_LEVELING_DELAY_CHAIN, "ac_ldc");
        b.set_enum(ldc, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 0);
        for (int i = 0; i < FTK_TEST_MINT_INTERFACE::NUM_DQ; ++i)
            b.set_bool(b.atom(("dq" + std::to_string(i) + "~ddio_out").c_str()), CGA_BOOL_HALF_RATE_MODE, false);
        CDB_ATOM_NODE* cps = b.add_atom(CDB_ATOM_BASIC_CLK_PHASE_SELECT, "ac_ok");
        b.set_enum(cps, CGA_ENUM_PHYSICAL_CLOCK_SOURCE, 5);
        b.connect(ldc, DB_OPORT_PHASE_CLKOUT, cps, DB_IPORT_PHASE_CLKIN);
        b.connect(cps, DB_OPORT_PHASE_CLKOUT, b.atom("dq2~ddio_out"), DB_IPORT_CLK);
    });
    ASSERT_TRUE(t.built());
    // With no manager, nothing claims the select as an address/command one.
    EXPECT_EQ(t.mint()->m_add_cmd_mgr, nullptr);
    ASSERT_NE(t.cell("ac_ok"), nullptr);
    // It lands under a DQS logic block and under no ADD_CMD_GROUP, and the manager's creation line
    // is never logged.
    EXPECT_NE(t.cell("ac_ok")->ancestor(t.mint()->DQS_LOGIC_BLOCK), nullptr);
    EXPECT_EQ(t.cell("ac_ok")->ancestor(t.mint()->ADD_CMD_GROUP), nullptr);
    EXPECT_FALSE(t.capture().has_debug_line_containing("ADDR_CMD CPS cells"));
}
