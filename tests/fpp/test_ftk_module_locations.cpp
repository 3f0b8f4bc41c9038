/*
 * Tests how the module creates placement locations. It covers named locations, locations backed by
 * a block that carry its GID and x, y and z, and block trees built from a root element type. It
 * also covers ancestor lookup by type or resource, and clustering pairs of locations by hand, from
 * the routing graph, or from MCF block-to-block routing. Each fixture is described by
 * FTK_TEST_MODULE_DESC. The description maps element types to location type names, lists trees to
 * build and ports to declare, and can supply a device stage that creates locations or routing
 * during refresh. Refresh must succeed before the module is queried. Two devices are used: a
 * hand-built three-level PLL tree, and each family's default part.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_module.h"

namespace {


// A PLL group holding a PLL and a clock driver, which holds a clock buffer: three
// levels. The part is generic, so locations have the fallback names.
struct TREE_DEVICE {
    // Device built by the builder, passed to the fixture.
    DEV_DEVICE* device = nullptr;
    DEV_GLOBAL_ID group = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID pll = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID driver = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID clkena = DEV_ILLEGAL_GLOBAL_ID;
};

// group is the root at z 0, pll and driver are its children, and clkena sits under driver at z 1,
// all at X1Y1.
TREE_DEVICE tree_device() {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_DRALEN;
    part.part = DEV_PART_GENERIC;
    part.name = "TREE";
    part.nx = 3;
    part.ny = 3;
    CATALOGUE_BUILDER builder(part);
    TREE_DEVICE tree;
    tree.group = builder.add_block(builder.add_phys_impl(DEV_ELEMENT_F_PLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0);
    tree.pll = builder.add_block(builder.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0,
                                 tree.group);
    tree.driver = builder.add_block(builder.add_phys_impl(DEV_ELEMENT_CLOCK_DRIVER, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0,
                                    tree.group);
    tree.clkena =
        builder.add_block(builder.add_phys_impl(DEV_ELEMENT_CLKENA, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 1, tree.driver);
    tree.device = builder.finish();
    return tree;
}

FTK_TEST_MODULE_DESC tree_desc(bool model_driver) {
    FTK_TEST_MODULE_DESC desc;
    // clkena maps to two location types, and its locations carry both in this order.
    desc.elements = {{DEV_ELEMENT_F_PLL_GROUP, {"GROUP"}},
                     {DEV_ELEMENT_FRACTIONAL_PLL, {"PLL"}},
                     {DEV_ELEMENT_CLKENA, {"CLKENA", "CLOCK"}}};
    // The driver gets a location type only when asked, which decides whether its subtree can be
    // built.
    if (model_driver) desc.elements.push_back({DEV_ELEMENT_CLOCK_DRIVER, {"DRIVER"}});
    return desc;
}

// Five named locations of type "SITE", built by the device stage.
FTK_TEST_MODULE_DESC sites_desc(std::vector<FPP_LOCATION*>* sites, bool shareable) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [sites, shareable](FTK_TEST_MODULE& module) {
        for (int i = 0; i < 5; ++i) {
            sites->push_back(module.create_location(ftk_test_symbol("SITE"), "site" + std::to_string(i), !shareable));
        }
        return true;
    };
    return desc;
}

}  // namespace

// A type list is kept whole and in order, and a named location has payload -1 because no block
// backs it.
TEST(FtkModuleLocations, NamedLocationsKeepTheirTypesAndSharing) {
    FTK_TEST_MODULE_DESC desc;
    FPP_LOCATION* exclusive = nullptr;
    FPP_LOCATION* shareable = nullptr;
    desc.device_stage = [&](FTK_TEST_MODULE& module) {
        exclusive = module.create_location({ftk_test_symbol("A"), ftk_test_symbol("B")}, "first", true);
        shareable = module.create_location(ftk_test_symbol("A"), "second", false);
        return true;
    };
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    ASSERT_NE(exclusive, nullptr);
    ASSERT_NE(shareable, nullptr);
    EXPECT_EQ(exclusive->name(), "first");
    EXPECT_EQ(ftk_test_type_names(exclusive), (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(exclusive->is_shareable());
    EXPECT_EQ(exclusive->payload(), -1);
    EXPECT_EQ(shareable->name(), "second");
    EXPECT_EQ(ftk_test_type_names(shareable), std::vector<std::string>{"A"});
    EXPECT_TRUE(shareable->is_shareable());
    // Only the two locations from the device stage exist.
    EXPECT_EQ(fixture.device()->locations().size(), 2u);
}

// A block location gets every type mapped to the block's element, the debug name plus GID as its
// name, the GID as payload, and the block's coordinates.
TEST(FtkModuleLocations, BlockLocationsCarryTheBlock) {
    TREE_DEVICE tree = tree_device();
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, tree_desc(true), tree.device, nullptr);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();

    FPP_LOCATION* clkena = module->create_location(tree.clkena, true, true);
    ASSERT_NE(clkena, nullptr);
    EXPECT_EQ(ftk_test_type_names(clkena), (std::vector<std::string>{"CLKENA", "CLOCK"}));
    EXPECT_EQ(clkena->name(), "CLKENA_" + std::to_string(tree.clkena));
    EXPECT_EQ(clkena->payload(), static_cast<int64_t>(tree.clkena));
    EXPECT_EQ(clkena->x(), 1);
    EXPECT_EQ(clkena->y(), 1);
    EXPECT_EQ(clkena->z(), 1);
    EXPECT_FALSE(clkena->is_shareable());
    // An explicit type replaces the mapped ones, but the name still comes from the element's debug
    // name.
    FPP_LOCATION* typed = module->create_location_with_gid(ftk_test_symbol("OTHER"), tree.pll, false);
    EXPECT_EQ(ftk_test_type_names(typed), std::vector<std::string>{"OTHER"});
    EXPECT_EQ(typed->name(), "FRACTIONAL_PLL_" + std::to_string(tree.pll));
    EXPECT_TRUE(typed->is_shareable());
}

// With the driver unmapped, one flag setting returns null and the other raises the error naming
// the element.
TEST(FtkModuleLocations, UnmappedElementsGiveNoLocation) {
    TREE_DEVICE tree = tree_device();
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, tree_desc(false), tree.device, nullptr);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    EXPECT_EQ(module->create_location(tree.driver, true, false), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(module->create_location(tree.driver, true, true),
                              "Unknown DEV_ELEMENT_ENUM CLOCK_DRIVER (1022)");
    // The illegal GID has no element description at all.
    FTK_EXPECT_INTERNAL_ERROR(module->create_location(DEV_ILLEGAL_GLOBAL_ID, true, false), "dev_element_desc");
    // None of the failed calls left a location behind.
    EXPECT_TRUE(fixture.device()->locations().empty());
}

// Parameters for one tree build, with name used as the test-name suffix.
struct TREE_CASE {
    const char* name;
    bool model_driver;
    // Exclusivity of the root location.
    bool exclusive;
    // Exclusivity of every location below the root, grandchildren included.
    bool children_exclusive;
};

class FtkModuleLocationTree : public ::testing::TestWithParam<TREE_CASE> {};

TEST_P(FtkModuleLocationTree, BuildsTheBlockTree) {
    const TREE_CASE c = GetParam();
    TREE_DEVICE tree = tree_device();
    FTK_TEST_MODULE_DESC desc = tree_desc(c.model_driver);
    // Only the group type is built as a tree, with the case's two exclusivity flags.
    desc.trees = {{DEV_ELEMENT_F_PLL_GROUP, c.exclusive, c.children_exclusive, -1}};
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, desc, tree.device, nullptr);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();

    FPP_LOCATION* group = module->location_of(tree.group);
    ASSERT_NE(group, nullptr);
    // The root has no parents, and its sharing follows the root flag alone.
    EXPECT_TRUE(group->parents().empty());
    EXPECT_EQ(group->is_shareable(), !c.exclusive);
    // An unmapped driver stops the build at that block and its whole subtree, so only group and
    // pll exist.
    if (!c.model_driver) {
        // Nothing below the unmodelled driver is built, not even the clock buffer.
        EXPECT_EQ(ftk_test_location_names(group->children()), std::vector<std::string>{module->location_of(tree.pll)->name()});
        EXPECT_EQ(module->location_of(tree.clkena), nullptr);
        EXPECT_EQ(fixture.device()->locations().size(), 2u);
        return;
    }
    FPP_LOCATION* pll = module->location_of(tree.pll);
    FPP_LOCATION* driver = module->location_of(tree.driver);
    FPP_LOCATION* clkena = module->location_of(tree.clkena);
    ASSERT_NE(driver, nullptr);
    ASSERT_NE(clkena, nullptr);
    // Children follow the blocks' sibling order.
    EXPECT_EQ(group->children(), (std::vector<FPP_LOCATION*>{pll, driver}));
    EXPECT_EQ(driver->children(), std::vector<FPP_LOCATION*>{clkena});
    // The below-root flag reaches the grandchild too.
    for (const FPP_LOCATION* below : {pll, driver, clkena}) {
        SCOPED_TRACE(below->name());
        EXPECT_EQ(below->is_shareable(), !c.children_exclusive);
    }
}

// The name field becomes each case's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, FtkModuleLocationTree,
                         ::testing::Values(TREE_CASE{"ExclusiveRootShareableBelow", true, true, false},
                                           TREE_CASE{"ShareableRootExclusiveBelow", true, false, true},
                                           TREE_CASE{"AllExclusive", true, true, true},
                                           TREE_CASE{"UnmodelledDriverCutsItsSubtree", false, true, true}),
                         [](const ::testing::TestParamInfo<TREE_CASE>& info) { return info.param.name; });

// On the default part, only mapped child element types become children of the IO location, in pad,
// input buffer, input path order.
TEST(FtkModuleLocations, DefaultPartIoTreeHoldsTheModelledChildrenInOrder) {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO, {"IO"}},
                     {DEV_ELEMENT_IO_PAD, {"PAD"}},
                     {DEV_ELEMENT_IO_INPUT_BUFFER, {"IBUF"}},
                     {DEV_ELEMENT_IO_INPUT_PATH, {"INPATH"}}};
    desc.trees = {{DEV_ELEMENT_IO, true, true, 1}};
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, desc);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    FPP_LOCATION* io = module->location_of(module->m_place_info->get_global_id(DEV_ELEMENT_IO, 0));
    ASSERT_NE(io, nullptr);
    std::vector<std::vector<std::string>> child_types;
    for (const FPP_LOCATION* child : io->children()) child_types.push_back(ftk_test_type_names(child));
    EXPECT_EQ(child_types, (std::vector<std::vector<std::string>>{{"PAD"}, {"IBUF"}, {"INPATH"}}));
    // Only one IO tree is built: the IO and its three children.
    EXPECT_EQ(fixture.device()->locations().size(), 4u);
}

// inner sits between outer and sites[0], and only inner carries the marker resource. sites[1] has
// no parents, so every lookup from it misses.
TEST(FtkModuleLocations, AncestorsByTypeAndByResource) {
    std::vector<FPP_LOCATION*> sites;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, sites_desc(&sites, true));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL group = ftk_test_symbol("GROUP");
    const FPP_SYMBOL marker = ftk_test_symbol("MARKER");
    FPP_LOCATION* outer = module->create_location(group, "outer", true);
    FPP_LOCATION* inner = module->create_location(ftk_test_symbol("INNER"), "inner", true);
    outer->add_child(inner);
    inner->add_child(sites[0]);
    inner->add_resource(FPP_RESOURCE::create_constant(marker, FPP_NULL, 1), true);

    EXPECT_EQ(module->get_ancestor_with_type(sites[0], group), outer);
    // An FPP_NULL type or resource matches nothing.
    EXPECT_EQ(module->get_ancestor_with_type(sites[0], FPP_NULL), nullptr);
    EXPECT_EQ(module->get_ancestor_with_type(sites[1], group), nullptr);
    EXPECT_EQ(module->get_ancestor_with_resource(sites[0], marker), inner);
    EXPECT_EQ(module->get_ancestor_with_resource(sites[0], FPP_NULL), nullptr);
    EXPECT_EQ(module->get_ancestor_with_resource(sites[1], marker), nullptr);
    // get_ancestor matches either a resource or a type.
    EXPECT_EQ(module->get_ancestor(sites[0], marker), inner);
    EXPECT_EQ(module->get_ancestor(sites[0], group), outer);
    // A resource named like a type wins over the type.
    outer->add_resource(FPP_RESOURCE::create_constant(ftk_test_symbol("INNER"), FPP_NULL, 1), true);
    EXPECT_EQ(module->get_ancestor(sites[0], ftk_test_symbol("INNER")), outer);

    FTK_EXPECT_INTERNAL_ERROR(module->get_ancestor_with_type(nullptr, group), "loc != NULL");
    FTK_EXPECT_INTERNAL_ERROR(module->get_ancestor_with_resource(nullptr, marker), "loc != NULL");
    FTK_EXPECT_INTERNAL_ERROR(module->get_ancestor(nullptr, marker), "loc != NULL");
}

// A location under two parents of the sought type is an error, not a pick.
TEST(FtkModuleLocations, SeveralAncestorsOfATypeAreReported) {
    std::vector<FPP_LOCATION*> sites;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, sites_desc(&sites, true));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL group = ftk_test_symbol("GROUP");
    FPP_LOCATION* first = module->create_location(group, "first", true);
    FPP_LOCATION* second = module->create_location(group, "second", true);
    first->add_child(sites[0]);
    second->add_child(sites[0]);
    // Clearing first leaves only this call's debug lines to compare.
    fixture.capture().clear_debug_lines();
    FTK_EXPECT_INTERNAL_ERROR(module->get_ancestor_with_type(sites[0], group), "parent_locs.size() == 1");
    // The report names the location, the type and each ancestor's id, in the order the parents
    // were added.
    EXPECT_EQ(fixture.capture().debug_texts("FTK"),
              (std::vector<std::string>{
                  "FTK_MODULE::get_ancestor_with_type() found multiple ancestors for site0 with type GROUP",
                  "\tAncestor ID: " + std::to_string(first->id()), "\tAncestor ID: " + std::to_string(second->id())}));

    const FPP_SYMBOL marker = ftk_test_symbol("MARKER");
    first->add_resource(FPP_RESOURCE::create_constant(marker, FPP_NULL, 1), true);
    second->add_resource(FPP_RESOURCE::create_constant(marker, FPP_NULL, 1), true);
    // Two parents with the same resource are refused the same way.
    FTK_EXPECT_INTERNAL_ERROR(module->get_ancestor_with_resource(sites[0], marker), "parent_locs.size() == 1");
}

// The first pairing creates a cluster named type, underscore and id, holding both sites in
// argument order. It is shareable because both sites are.
TEST(FtkModuleLocations, ClusteringTwoLocations) {
    std::vector<FPP_LOCATION*> sites;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, sites_desc(&sites, true));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL pair = ftk_test_symbol("PAIR");

    bool created = false;
    module->create_clustered_location(pair, sites[0], sites[1], 7, FPP_NULL, FPP_NULL, &created);
    EXPECT_TRUE(created);
    std::vector<FPP_LOCATION*> clusters = fixture.device()->locations(pair);
    ASSERT_EQ(clusters.size(), 1u);
    FPP_LOCATION* cluster = clusters[0];
    EXPECT_EQ(cluster->name(), "PAIR_7");
    EXPECT_EQ(cluster->children(), (std::vector<FPP_LOCATION*>{sites[0], sites[1]}));
    EXPECT_TRUE(cluster->is_shareable());

    // Clustered already: nothing changes.
    module->create_clustered_location(pair, sites[1], sites[0], 8, FPP_NULL, FPP_NULL, &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(fixture.device()->locations(pair).size(), 1u);
    EXPECT_EQ(cluster->children().size(), 2u);

    // A partner of a clustered location joins its cluster, which becomes exclusive
    // when the newcomer is.
    sites[2]->set_shareable(false);
    module->create_clustered_location(pair, sites[2], sites[0], 9, FPP_NULL, FPP_NULL, &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(cluster->children(), (std::vector<FPP_LOCATION*>{sites[0], sites[1], sites[2]}));
    EXPECT_FALSE(cluster->is_shareable());

    // Two locations in different clusters cannot be clustered together.
    module->create_clustered_location(pair, sites[3], sites[4], 10, FPP_NULL, FPP_NULL, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(
        module->create_clustered_location(pair, sites[0], sites[3], 11, FPP_NULL, FPP_NULL, nullptr),
        "Non-matching Parents for blocks to be clustered");
}

// Each location is replaced by its ancestor of the given type when it has one: sites[0] becomes
// first_holder, and sites[1], with no holder, joins itself.
TEST(FtkModuleLocations, ClustersTakeTheAncestorsOfTheGivenTypes) {
    std::vector<FPP_LOCATION*> sites;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, sites_desc(&sites, true));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL holder = ftk_test_symbol("HOLDER");
    FPP_LOCATION* first_holder = module->create_location(holder, "first_holder", true);
    first_holder->add_child(sites[0]);
    module->create_clustered_location(ftk_test_symbol("PAIR"), sites[0], sites[1], 0, holder, holder, nullptr);
    FPP_LOCATION* cluster = fixture.device()->locations(ftk_test_symbol("PAIR")).at(0);
    EXPECT_EQ(cluster->children(), (std::vector<FPP_LOCATION*>{first_holder, sites[1]}));
    // The exclusive holder makes the new cluster exclusive.
    EXPECT_FALSE(cluster->is_shareable());
}

TEST(FtkModuleLocations, RelaxedMergingKeepsJoinedClustersShareable) {
    std::vector<FPP_LOCATION*> sites;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, sites_desc(&sites, true));
    // Set before refresh so the module sees the option.
    fixture.compile().set_on("relax_periphery_merging_restrictions");
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL pair = ftk_test_symbol("PAIR");
    // Under the relaxed option, an exclusive site joins the cluster and the cluster stays
    // shareable.
    module->create_clustered_location(pair, sites[0], sites[1], 0, FPP_NULL, FPP_NULL, nullptr);
    sites[2]->set_shareable(false);
    module->create_clustered_location(pair, sites[0], sites[2], 1, FPP_NULL, FPP_NULL, nullptr);
    FPP_LOCATION* cluster = fixture.device()->locations(pair).at(0);
    EXPECT_EQ(cluster->children().size(), 3u);
    EXPECT_TRUE(cluster->is_shareable());
}

// Each case breaks one precondition and must fail with that condition's text.
TEST(FtkModuleLocations, ClusteringArgumentErrors) {
    std::vector<FPP_LOCATION*> sites;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, sites_desc(&sites, true));
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL pair = ftk_test_symbol("PAIR");
    const FPP_SYMBOL site = ftk_test_symbol("SITE");
    const FPP_SYMBOL port = ftk_test_symbol("PORT");
    int count = 0;
    int negative = -1;
    // Deferred call paired with the condition its failure names.
    struct ERROR_CASE {
        std::function<void()> call;
        const char* condition;
    };
    const std::vector<ERROR_CASE> cases = {
        {[&] { module->create_clustered_location(FPP_NULL, sites[0], sites[1], 0, FPP_NULL, FPP_NULL); },
         "common_ancestor_cluster_type != FPP_NULL"},
        {[&] { module->create_clustered_location(pair, nullptr, sites[1], 0, FPP_NULL, FPP_NULL); }, "first_loc"},
        {[&] { module->create_clustered_location(pair, sites[0], nullptr, 0, FPP_NULL, FPP_NULL); }, "second_loc"},
        {[&] {
             module->create_clustered_locations_from_fpp_rr_graph(pair, &count, FPP_NULL, port, FPP_NULL, site, port,
                                                                  FPP_NULL, 1);
         },
         "src_loc_type != FPP_NULL"},
        {[&] {
             module->create_clustered_locations_from_fpp_rr_graph(pair, &count, site, port, FPP_NULL, FPP_NULL, port,
                                                                  FPP_NULL, 1);
         },
         "dst_loc_type != FPP_NULL"},
        {[&] {
             module->create_clustered_locations_from_fpp_rr_graph(pair, &count, site, port, FPP_NULL, site, port,
                                                                  FPP_NULL, 0);
         },
         "max_rr_depth > 0"},
        {[&] {
             // A negative starting count is rejected.
             module->create_clustered_locations_from_mcf(pair, &negative, DEV_ELEMENT_PLL_OUTPUT_COUNTER,
                                                         DB_OPORT_DIVCLK, 0, FPP_NULL, DEV_ELEMENT_CLKENA,
                                                         DB_IPORT_IN_CLK, 0, FPP_NULL, 1);
         },
         "*num_clusters >= 0"},
        {[&] {
             module->create_clustered_locations_from_mcf(pair, &count, DEV_ELEMENT_INVALID, DB_OPORT_DIVCLK, 0,
                                                         FPP_NULL, DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0, FPP_NULL, 1);
         },
         "src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE"},
        {[&] {
             module->create_clustered_locations_from_mcf(pair, &count, DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK,
                                                         0, FPP_NULL, DEV_ELEMENT_CLKENA, DB_MAX_INPUT_PORT_TYPE, 1,
                                                         FPP_NULL, 1);
         },
         "dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE"},
    };
    // The trace names the case that failed.
    for (const ERROR_CASE& c : cases) {
        SCOPED_TRACE(c.condition);
        FTK_EXPECT_INTERNAL_ERROR(c.call(), c.condition);
    }
}

namespace {

// Counters and clock buffers of the default part (counter k drives input 1 of clock
// buffer k), and the input paths that clock buffer 0 reaches in four edges.
FTK_TEST_MODULE_DESC clock_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_PLL_OUTPUT_COUNTER, {"COUNTER"}},
                     {DEV_ELEMENT_CLKENA, {"CLKENA"}},
                     {DEV_ELEMENT_DDIO_IN, {"INPATH"}}};
    desc.trees = {{DEV_ELEMENT_PLL_OUTPUT_COUNTER, true, true, -1},
                  {DEV_ELEMENT_CLKENA, true, true, -1},
                  {DEV_ELEMENT_DDIO_IN, false, false, -1}};
    // Declares the port symbols that the rr-graph clustering tests look up by name.
    desc.ports = {{"COUNTER", DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_DIVCLK, 0, "COUNTER", "DIVCLK"},
                  {"CLKENA", DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_CLOCK_OUT, 0, "CLKENA", "OUTCLK"},
                  {"CLKENA", DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_IN_CLK, -1, "CLKENA", "INCLK"},
                  {"INPATH", DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_CLK, -1, "INPATH", "CLK"}};
    desc.device_stage = [](FTK_TEST_MODULE& module) {
        module.create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0,
                                                  DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0, 1, false, false);
        module.create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_CLKENA, DB_OPORT_CLOCK_OUT, 0, DEV_ELEMENT_DDIO_IN,
                                                  DB_IPORT_CLK, 0, 4, false, false);
        return true;
    };
    return desc;
}

}  // namespace

// The first PLL group's counters each drive their own clock buffer and both buffers of
// the regional pair: the second counter's pair would take buffers the first counter's
// cluster already holds, which clustering refuses.
TEST(FtkModuleLocations, PairsSharingADestinationAreRefused) {
    // With a nonzero starting count, both clustering paths fail when the second counter's pair
    // meets buffers already clustered.
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, clock_desc());
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    int count = 3;
    FTK_EXPECT_INTERNAL_ERROR(module->create_clustered_locations_from_fpp_rr_graph(
                                  ftk_test_symbol("PAIR"), &count, ftk_test_symbol("COUNTER"), ftk_test_symbol("DIVCLK"),
                                  FPP_NULL, ftk_test_symbol("CLKENA"), ftk_test_symbol("INCLK_0"), FPP_NULL, 1),
                              "Non-matching Parents for blocks to be clustered");
    FTK_EXPECT_INTERNAL_ERROR(module->create_clustered_locations_from_mcf(
                                  ftk_test_symbol("MCF_PAIR"), &count, DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0,
                                  FPP_NULL, DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0, FPP_NULL, 1),
                              "Non-matching Parents for blocks to be clustered");
}

struct FPP_RR_DEPTH_CASE {
    // Routing-graph search depth passed to the clustering call.
    int max_rr_depth;
    // Per cluster: the index of its clock buffer and the number of paths it holds.
    std::vector<std::pair<int, size_t>> clusters;
    // The clock buffers that joined the first cluster after its own.
    std::vector<int> joined;
};

class FtkModuleClusterDepth : public ::testing::TestWithParam<FPP_RR_DEPTH_CASE> {};

// The global buffer's input paths lie four edges from its output node: depth 3 reaches
// them; the first pair makes the cluster and the others join it. The two regional
// buffers reach their lower quadrant's paths over their spine in three edges, so depth 2
// clusters each with its quadrant's twelve paths.
TEST_P(FtkModuleClusterDepth, FindsDestinationsUpToDepthPlusOneEdges) {
    // Clusters the global and regional clock buffers with the input paths their output reaches
    // within the case's depth.
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, clock_desc());
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_SYMBOL tree = ftk_test_symbol("TREE");
    int count = 0;
    module->create_clustered_locations_from_fpp_rr_graph(tree, &count, ftk_test_symbol("CLKENA"),
                                                         ftk_test_symbol("OUTCLK"), FPP_NULL, ftk_test_symbol("INPATH"),
                                                         ftk_test_symbol("CLK_0"), FPP_NULL, GetParam().max_rr_depth);
    const std::vector<FPP_LOCATION*> clusters = fixture.device()->locations(tree);
    // Location of the k-th clock buffer on the part.
    const auto buffer = [module](int k) {
        return module->location_of(module->m_place_info->get_global_id(DEV_ELEMENT_CLKENA, k));
    };
    // count starts at 0 and ends at the number of clusters made.
    EXPECT_EQ(count, static_cast<int>(GetParam().clusters.size()));
    ASSERT_EQ(clusters.size(), GetParam().clusters.size());
    for (size_t k = 0; k < clusters.size(); ++k) {
        SCOPED_TRACE(k);
        const std::vector<FPP_LOCATION*> children = clusters[k]->children();
        ASSERT_FALSE(children.empty());
        // Each cluster's first child is the buffer that started it.
        EXPECT_EQ(children.front(), buffer(GetParam().clusters[k].first));
        size_t paths = 0;
        for (FPP_LOCATION* child : children) paths += child->type() == ftk_test_symbol("INPATH") ? 1 : 0;
        EXPECT_EQ(paths, GetParam().clusters[k].second);
        const std::vector<int> joined = k == 0 ? GetParam().joined : std::vector<int>{};
        // Each buffer that joined appears exactly once among the first cluster's children.
        for (int other : joined) EXPECT_EQ(std::count(children.begin(), children.end(), buffer(other)), 1) << other;
        // A cluster holds only its own buffer, its paths and any joined buffers.
        EXPECT_EQ(children.size(), 1 + paths + joined.size());
        // The clock buffer is exclusive, so the cluster is too.
        EXPECT_FALSE(clusters[k]->is_shareable());
    }
}

// At depth 2, buffers 2 and 3 each cluster with 12 paths. At depth 3, one cluster starts at buffer
// 0, holds 48 paths and takes in buffers 2 and 3.
INSTANTIATE_TEST_SUITE_P(Depths, FtkModuleClusterDepth,
                         ::testing::Values(FPP_RR_DEPTH_CASE{2, {{2, 12}, {3, 12}}, {}},
                                           FPP_RR_DEPTH_CASE{3, {{0, 48}}, {2, 3}}),
                         [](const ::testing::TestParamInfo<FPP_RR_DEPTH_CASE>& info) {
                             return "Depth" + std::to_string(info.param.max_rr_depth);
                         });
