/*
 * Tests the FTK_MODULE helpers that turn the device's routing data into an FPP routing-resource
 * graph, and the helpers that search that graph or the raw routing data. Fixture descriptions say
 * which elements become locations with trees and which ports get node symbols. A device stage then
 * asks for routing, from routing elements or block ports to destination block ports, within a
 * maximum depth. The tests count the resulting nodes and edges and check particular fanouts.
 * Anonymous-namespace helpers look up global ids, input bits, spine clocks and the clock buffers a
 * counter feeds, and they build a Mirtel device whose spine clocks form loops. Other tests cover
 * location searches over the built graph, depth-limited collection walks over the routing data,
 * the skipping of disabled or unrouted blocks, and argument checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Short aliases for the port directions used in port descriptors and phys-impl declarations.
constexpr auto OUT = DYGR_BLK_PORT_INFO::TYPE_OUTPUT;
constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;

// Sums every node's fanout size, so each edge is counted once, at its source.
size_t edge_count(const FPP_DEVICE* device) {
    size_t edges = 0;
    for (const FPP_RR_NODE* node : device->rr_nodes()) edges += node->fanout().size();
    return edges;
}

// Global id of the index-th placeable block of an element type, taken from the place info.
DEV_GLOBAL_ID block(const FTK_TEST_MODULE* module, DEV_ELEMENT_ENUM element, int index) {
    return module->m_place_info->get_global_id(element, index);
}

// Global id of a routing element at tile (x, y); the fourth coordinate is always passed as 0 here.
DEV_GLOBAL_ID route_element(const FTK_TEST_MODULE* module, DEV_ELEMENT_ENUM element, int x, int y, int index) {
    return module->m_route_info->get_global_id(element, x, y, 0, index);
}

// Routing-element id of one bit of a block input port, or DEV_ILLEGAL_GLOBAL_ID when the port has
// fewer bits, so callers can compare ids without a range check.
DEV_GLOBAL_ID input_bit(const FTK_TEST_MODULE* module, DEV_GLOBAL_ID blk, DB_INPUT_PORT_TYPE port, unsigned bit) {
    std::vector<unsigned> gids;
    module->get_blk_input_re_gids(blk, port, &gids);
    return bit < gids.size() ? gids[bit] : DEV_ILLEGAL_GLOBAL_ID;
}

// The spine clock of the quadrant holding (x, y), clock j.
DEV_GLOBAL_ID spine_of(const FTK_TEST_MODULE* module, int x, int y, int j) {
    // Goes through the I/O clock j at that tile and returns the first of its fanins that is an
    // SCLK, or the illegal id when none is.
    for (DEV_GLOBAL_ID fanin : module->m_die_info->get_fanins(route_element(module, DEV_ELEMENT_TBIOC, x, y, j))) {
        if (module->m_die_info->get_element_enum(fanin) == DEV_ELEMENT_SCLK) return fanin;
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

// The clock-buffer locations whose clock input the counter's output drives directly: the
// buffer of its index, and for the first counter the regional pair's too.
std::set<FPP_LOCATION*> clkenas_fed_by(const FTK_TEST_MODULE* module, DEV_GLOBAL_ID counter) {
    std::set<FPP_LOCATION*> fed;
    // Takes the counter's DIVCLK output and, for each clock buffer, checks whether bit 0 of its
    // clock input is among that output's direct fanouts; buffers reached only through further
    // elements are not counted.
    const DEV_GLOBAL_ID divclk = module->get_oport_re_gid_from_block_gid(counter, DB_OPORT_DIVCLK);
    for (int i = 0; i < module->m_place_info->get_num_element(DEV_ELEMENT_CLKENA); ++i) {
        const DEV_GLOBAL_ID clkena = block(module, DEV_ELEMENT_CLKENA, i);
        for (DEV_GLOBAL_ID fanout : module->m_die_info->get_fanouts(divclk)) {
            if (fanout == input_bit(module, clkena, DB_IPORT_IN_CLK, 0)) fed.insert(module->location_of(clkena));
        }
    }
    return fed;
}

// The default Mirtel part, with the spine clocks of the two lower quadrants, and of the
// two upper ones, driving each other: loops for the walks to survive.
DEV_DEVICE* device_with_spine_loops() {
    // Edits the routing info of the freshly built default device in place and hands that device to
    // the caller.
    DEV_DEVICE* device = catalogue_build_default_device(DEV_FAMILY_MIRTEL);
    DYGR_ROUTE_INFO* route = device->get_die_info()->get_dygr_die_info()->get_route_info();
    // Edges go in while the routing data is open.
    route->set_data_unloaded();
    std::vector<DEV_GLOBAL_ID> spines;
    for (int i = 0; i < route->get_num_element(DEV_ELEMENT_SCLK); ++i)
        spines.push_back(route->get_global_id(DEV_ELEMENT_SCLK, i));
    // Links each ordered pair of distinct spines with the same index and row, so every link exists
    // in both directions. Only indices below the global-clock count get links; for clock 0 that
    // makes the four bridge edges the depth test expects, two rows with two directions each.
    for (DEV_GLOBAL_ID a : spines) {
        for (DEV_GLOBAL_ID b : spines) {
            const DYGR_ROUTE_ELEMENT* ea = route->get_route_element(a);
            const DYGR_ROUTE_ELEMENT* eb = route->get_route_element(b);
            if (a == b || ea->get_index() != eb->get_index() || ea->get_y() != eb->get_y()) continue;
            if (ea->get_index() < route->get_num_element(DEV_ELEMENT_GCLK)) route->add_edge(a, b);
        }
    }
    // Marks the routing data loaded again so the fixture reads it with the new edges.
    route->set_data_loaded();
    return device;
}

// Counters and clock buffers of the default part: counter k drives the clock input of
// clock buffer k directly.
FTK_TEST_MODULE_DESC counter_to_clkena_desc() {
    FTK_TEST_MODULE_DESC desc;
    // Counters become COUNTER locations and clock buffers CLKENA locations; input node symbols
    // carry the bit index, as INCLK_0 in the tests shows.
    desc.elements = {{DEV_ELEMENT_PLL_OUTPUT_COUNTER, {"COUNTER"}}, {DEV_ELEMENT_CLKENA, {"CLKENA"}}};
    desc.trees = {{DEV_ELEMENT_PLL_OUTPUT_COUNTER, true, true, -1}, {DEV_ELEMENT_CLKENA, true, true, -1}};
    desc.ports = {{"COUNTER", OUT, DB_OPORT_DIVCLK, 0, "COUNTER", "DIVCLK"},
                  {"CLKENA", OUT, DB_OPORT_CLOCK_OUT, 0, "CLKENA", "OUTCLK"},
                  {"CLKENA", IN, DB_IPORT_IN_CLK, -1, "CLKENA", "INCLK"}};
    return desc;
}

// Adds the input paths, whose clocks come from the clock buffers through the global,
// spine and I/O clocks.
FTK_TEST_MODULE_DESC clock_tree_desc() {
    FTK_TEST_MODULE_DESC desc = counter_to_clkena_desc();
    // Adds DDIO input blocks as INPATH locations whose CLK port can be a routing destination.
    desc.elements.push_back({DEV_ELEMENT_DDIO_IN, {"INPATH"}});
    desc.trees.push_back({DEV_ELEMENT_DDIO_IN, true, true, -1});
    desc.ports.push_back({"INPATH", IN, DB_IPORT_CLK, -1, "INPATH", "CLK"});
    return desc;
}

}  // namespace

// Chooses whether routing starts from routing elements of the counters' output type or from the
// counters' DIVCLK block port.
struct ADJACENT_CASE {
    const char* name;
    bool from_block_port;
};

class FtkModuleRoutingAdjacent : public ::testing::TestWithParam<ADJACENT_CASE> {};

TEST_P(FtkModuleRoutingAdjacent, CreatesTheSourceNodeThePortNodeAndOneEdge) {
    const bool from_block_port = GetParam().from_block_port;
    FTK_TEST_MODULE_DESC desc = counter_to_clkena_desc();
    desc.device_stage = [from_block_port](FTK_TEST_MODULE& module) {
        // Both variants walk depth 1 to bit 0 of the clock-buffer input; only the source side
        // differs.
        if (from_block_port) {
            module.create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0,
                                                      DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0, 1, false, false);
        } else {
            module.create_re_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_CLK_OUT,
                                                     {{DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0}}, 1, false, false);
        }
        return true;
    };
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_DEVICE* device = fixture.device();

    const int counters = module->m_place_info->get_num_element(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    // The default part is expected to have two counters, and the counts below assume it.
    ASSERT_EQ(counters, 2);
    // One node per counter and per clock input reached, one edge per counter and input.
    std::set<FPP_LOCATION*> reached;
    // pairs counts every counter-and-buffer connection, so a buffer fed by both counters counts
    // twice here but only once in reached.
    size_t pairs = 0;
    for (int k = 0; k < counters; ++k) {
        const std::set<FPP_LOCATION*> fed = clkenas_fed_by(module, block(module, DEV_ELEMENT_PLL_OUTPUT_COUNTER, k));
        reached.insert(fed.begin(), fed.end());
        pairs += fed.size();
    }
    // One source node per counter plus one port node per distinct buffer reached, since counters
    // feeding the same buffer share its INCLK_0 node; one edge per counter-and-buffer pair.
    EXPECT_EQ(device->rr_nodes().size(), counters + reached.size());
    EXPECT_EQ(edge_count(device), pairs);
    for (int k = 0; k < counters; ++k) {
        SCOPED_TRACE(k);
        FPP_LOCATION* counter = module->location_of(block(module, DEV_ELEMENT_PLL_OUTPUT_COUNTER, k));
        FPP_LOCATION* clkena = module->location_of(block(module, DEV_ELEMENT_CLKENA, k));
        const DEV_GLOBAL_ID divclk =
            module->get_oport_re_gid_from_block_gid(block(module, DEV_ELEMENT_PLL_OUTPUT_COUNTER, k), DB_OPORT_DIVCLK);
        // In either variant the source node is found by the DIVCLK routing-element id.
        FPP_RR_NODE* source = device->rr_node_by_payload(divclk);
        ASSERT_NE(source, nullptr);
        // From a block port the port node stands for the routing element.
        EXPECT_EQ(source->location(), from_block_port ? counter : nullptr);
        FPP_RR_NODE* destination = clkena->rr_node(ftk_test_symbol("INCLK_0"));
        ASSERT_NE(destination, nullptr);
        std::set<FPP_LOCATION*> fanout_locations;
        for (FPP_RR_NODE* node : source->fanout()) {
            fanout_locations.insert(node->location());
            EXPECT_EQ(node->port(), ftk_test_symbol("INCLK_0"));
            // At depth 1 every reached port node has no fanout, and each carries the INCLK_0 port
            // symbol.
            EXPECT_TRUE(node->fanout().empty());
        }
        EXPECT_TRUE(fanout_locations.count(clkena));
        // The edges match exactly the direct fanouts computed from the raw routing data and
        // include the buffer of the counter's own index.
        EXPECT_EQ(fanout_locations, clkenas_fed_by(module, block(module, DEV_ELEMENT_PLL_OUTPUT_COUNTER, k)));
    }
}

// The parameter's name field becomes the suffix of each instantiated test's name.
INSTANTIATE_TEST_SUITE_P(Sources, FtkModuleRoutingAdjacent,
                         ::testing::Values(ADJACENT_CASE{"RoutingElements", false}, ADJACENT_CASE{"BlockPorts", true}),
                         [](const ::testing::TestParamInfo<ADJACENT_CASE>& info) { return info.param.name; });

// CLKENA_IN is both the source type and the element behind the destination port, so the expected
// graph is one location-less node per input and no edges.
TEST(FtkModuleRouting, SourceIsNeverItsOwnDestination) {
    FTK_TEST_MODULE_DESC desc = counter_to_clkena_desc();
    desc.device_stage = [](FTK_TEST_MODULE& module) {
        module.create_re_to_blk_routing_from_mcf(DEV_ELEMENT_CLKENA_IN, {{DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0}}, 2,
                                                 false, false);
        return true;
    };
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    // One node per clock-buffer input, no port node and no edge.
    EXPECT_EQ(fixture.device()->rr_nodes().size(),
              static_cast<size_t>(fixture.module()->m_route_info->get_num_element(DEV_ELEMENT_CLKENA_IN)));
    EXPECT_EQ(edge_count(fixture.device()), 0u);
    for (const FPP_RR_NODE* node : fixture.device()->rr_nodes()) EXPECT_EQ(node->location(), nullptr);
}

struct BARRIER_CASE {
    const char* name;
    bool stop_at_boundary_types;
};

class FtkModuleRoutingBarrier : public ::testing::TestWithParam<BARRIER_CASE> {};

// Every LAB output reaches input dataa[0] of its own LAB through the horizontal core
// wire of its tile, which the four outputs share.
TEST_P(FtkModuleRoutingBarrier, CoreWiresAreSharedOrStopTheWalk) {
    const bool stop = GetParam().stop_at_boundary_types;
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_LAB, {"LAB"}}};
    desc.trees = {{DEV_ELEMENT_LAB, true, true, -1}};
    desc.ports = {{"LAB", IN, DB_IPORT_DATAA, -1, "LAB", "DATAA"}};
    desc.device_stage = [stop](FTK_TEST_MODULE& module) {
        // Depth 2 allows the path from an output to a core wire to DATAA_0; when the flag is set
        // the walk stops at core wires.
        module.create_re_to_blk_routing_from_mcf(DEV_ELEMENT_LAB_DATA_OUT, {{DEV_ELEMENT_LAB, DB_IPORT_DATAA, 0}}, 2,
                                                 stop, false);
        return true;
    };
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_DEVICE* device = fixture.device();
    const size_t labs = module->m_place_info->get_num_element(DEV_ELEMENT_LAB);
    const size_t outputs = module->m_route_info->get_num_element(DEV_ELEMENT_LAB_DATA_OUT);
    // Each LAB has four outputs on the default part, and the counts below depend on that.
    ASSERT_EQ(outputs, 4 * labs);
    if (stop) {
        // With the stop flag only the output source nodes remain and no partial path is kept.
        EXPECT_EQ(device->rr_nodes().size(), outputs);
        EXPECT_EQ(edge_count(device), 0u);
        return;
    }
    // For L LABs: 4L outputs plus one shared wire and one DATAA_0 node per LAB, 6L nodes in all.
    // The edges are 4L output-to-wire links plus one wire-to-port link per LAB, 5L in all.
    EXPECT_EQ(device->rr_nodes().size(), outputs + 2 * labs);
    EXPECT_EQ(edge_count(device), outputs + labs);
    for (size_t i = 0; i < labs; ++i) {
        const DEV_GLOBAL_ID lab = block(module, DEV_ELEMENT_LAB, static_cast<int>(i));
        FPP_LOCATION* location = module->location_of(lab);
        // The wire node is found by the horizontal core wire at the LAB's own tile, index 0.
        FPP_RR_NODE* wire =
            device->rr_node_by_payload(route_element(module, DEV_ELEMENT_CORE_H_WIRE, location->x(), location->y(), 0));
        ASSERT_NE(wire, nullptr);
        // The shared wire fans out only to this LAB's port node.
        EXPECT_EQ(wire->fanout(), std::vector<FPP_RR_NODE*>{location->rr_node(ftk_test_symbol("DATAA_0"))});
        std::vector<unsigned> lab_outputs;
        module->get_blk_output_re_gids(lab, DB_OPORT_COMBOUT, &lab_outputs);
        // Each COMBOUT output's node has the wire as its only fanout.
        for (unsigned output : lab_outputs) {
            EXPECT_EQ(device->rr_node_by_payload(output)->fanout(), std::vector<FPP_RR_NODE*>{wire});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Flags, FtkModuleRoutingBarrier,
                         ::testing::Values(BARRIER_CASE{"ThroughCoreWires", false},
                                           BARRIER_CASE{"StopAtCoreWires", true}),
                         [](const ::testing::TestParamInfo<BARRIER_CASE>& info) { return info.param.name; });

// max_rr_depth is the walk limit; the flags record whether that limit reaches the input-path ports
// and whether it also admits paths across a spine bridge.
struct DEPTH_CASE {
    int max_rr_depth;
    bool reaches_input_paths;
    bool uses_spine_bridges;
};

class FtkModuleRoutingDepth : public ::testing::TestWithParam<DEPTH_CASE> {};

// Global clock 0 reaches clock 0 of every input path through a spine and an I/O clock
// (three edges), or also through the neighbouring spine (four); the two spines of a
// half feed each other, and the walk still ends.
TEST_P(FtkModuleRoutingDepth, PathsWithinTheDepthAcrossTheSpineLoop) {
    const DEPTH_CASE c = GetParam();
    FTK_TEST_MODULE_DESC desc = clock_tree_desc();
    desc.device_stage = [c](FTK_TEST_MODULE& module) {
        module.create_re_to_blk_routing_from_mcf(DEV_ELEMENT_GCLK, {{DEV_ELEMENT_DDIO_IN, DB_IPORT_CLK, 0}},
                                                 c.max_rr_depth, false, false);
        return true;
    };
    // The fixture gets the looped device, so the routing walk must end despite the spine cycles.
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc, device_with_spine_loops(), nullptr);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    const FPP_DEVICE* device = fixture.device();
    const size_t gclks = module->m_route_info->get_num_element(DEV_ELEMENT_GCLK);
    // The TBIOC count divided by the global-clock count, taken as the I/O clocks of clock 0, the
    // only clock routed here.
    const size_t tbiocs = module->m_route_info->get_num_element(DEV_ELEMENT_TBIOC) / gclks;
    const size_t paths = module->m_place_info->get_num_element(DEV_ELEMENT_DDIO_IN);
    // At depth 2 the walk reaches I/O clocks but no port, so only the global-clock source nodes
    // exist, with no edges.
    if (!c.reaches_input_paths) {
        EXPECT_EQ(device->rr_nodes().size(), gclks);
        EXPECT_EQ(edge_count(device), 0u);
        return;
    }
    // The global clocks, four spines, the I/O clocks of clock 0 and the path ports.
    EXPECT_EQ(device->rr_nodes().size(), gclks + 4 + tbiocs + paths);
    // Global clock 0 to its four spines, each spine to its I/O clocks, and each I/O clock to a
    // path's CLK_0; four more edges appear once depth 4 admits the detour through the neighbouring
    // spine.
    EXPECT_EQ(edge_count(device), 4 + tbiocs + paths + (c.uses_spine_bridges ? 4 : 0));

    FPP_LOCATION* path = module->location_of(block(module, DEV_ELEMENT_DDIO_IN, 0));
    // The spine over the path's tile and the spine over the last column of the same row.
    const DEV_GLOBAL_ID west = spine_of(module, path->x(), path->y(), 0);
    const DEV_GLOBAL_ID east = spine_of(module, module->m_place_info->get_nx() - 1, path->y(), 0);
    FPP_RR_NODE* west_node = device->rr_node_by_payload(west);
    FPP_RR_NODE* east_node = device->rr_node_by_payload(east);
    ASSERT_NE(west_node, nullptr);
    ASSERT_NE(east_node, nullptr);
    // The bridge edges appear, in both directions, only when the depth admits them.
    EXPECT_EQ(west_node->has_fanout(east_node), c.uses_spine_bridges);
    EXPECT_EQ(east_node->has_fanout(west_node), c.uses_spine_bridges);
    FPP_RR_NODE* tbioc = device->rr_node_by_payload(route_element(module, DEV_ELEMENT_TBIOC, path->x(), path->y(), 0));
    ASSERT_NE(tbioc, nullptr);
    // The I/O clock at the path's tile must feed the path's CLK_0 port node.
    EXPECT_TRUE(tbioc->has_fanout(path->rr_node(ftk_test_symbol("CLK_0"))));
}

INSTANTIATE_TEST_SUITE_P(Depths, FtkModuleRoutingDepth,
                         ::testing::Values(DEPTH_CASE{2, false, false}, DEPTH_CASE{3, true, false},
                                           DEPTH_CASE{4, true, true}, DEPTH_CASE{6, true, true}),
                         [](const ::testing::TestParamInfo<DEPTH_CASE>& info) {
                             // The cases have no name field, so each instance is named after its
                             // depth.
                             return "Depth" + std::to_string(info.param.max_rr_depth);
                         });

TEST(FtkModuleRouting, FindsLocationsThroughTheRoutingGraph) {
    FTK_TEST_MODULE_DESC desc = clock_tree_desc();
    desc.device_stage = [](FTK_TEST_MODULE& module) {
        // Builds both stretches of the graph: buffer OUTCLK to input-path CLK at depth 4, and
        // counter DIVCLK to buffer INCLK at depth 1.
        module.create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_CLKENA, DB_OPORT_CLOCK_OUT, 0, DEV_ELEMENT_DDIO_IN,
                                                  DB_IPORT_CLK, 0, 4, false, false);
        module.create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0,
                                                  DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0, 1, false, false);
        return true;
    };
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    FPP_LOCATION* clkena = module->location_of(block(module, DEV_ELEMENT_CLKENA, 0));
    FPP_LOCATION* counter = module->location_of(block(module, DEV_ELEMENT_PLL_OUTPUT_COUNTER, 0));
    FPP_LOCATION* path = module->location_of(block(module, DEV_ELEMENT_DDIO_IN, 0));
    const FPP_SYMBOL outclk = ftk_test_symbol("OUTCLK");
    const FPP_SYMBOL clk_0 = ftk_test_symbol("CLK_0");
    const size_t paths = module->m_place_info->get_num_element(DEV_ELEMENT_DDIO_IN);

    // The input paths lie four edges from the clock buffer's output: a depth of 3.
    std::vector<FPP_LOCATION*> found;
    FTK_MODULE::find_locs_from_fpp_rr_graph(clkena, outclk, ftk_test_symbol("INPATH"), clk_0, found, 2, true);
    EXPECT_TRUE(found.empty());
    FTK_MODULE::find_locs_from_fpp_rr_graph(clkena, outclk, ftk_test_symbol("INPATH"), clk_0, found, 3, true);
    // At depth 3 the count equals the number of input paths.
    EXPECT_EQ(found.size(), paths);
    // The search appends to found, so the vector is cleared between searches.
    found.clear();
    // With fanout false the walk follows fanins, here from the path's CLK_0 back to the buffers'
    // OUTCLK.
    FTK_MODULE::find_locs_from_fpp_rr_graph(path, clk_0, ftk_test_symbol("CLKENA"), outclk, found, 3, false);
    // The path's lower-left quadrant is also on the spine of the regional buffer added
    // after the global ones.
    FPP_LOCATION* regional = module->location_of(block(module, DEV_ELEMENT_CLKENA, 2));
    EXPECT_EQ(found, (std::vector<FPP_LOCATION*>{clkena, regional}));

    // Depth 0: the direct neighbours only, in either direction.
    found.clear();
    FTK_MODULE::find_locs_from_fpp_rr_graph(clkena, ftk_test_symbol("INCLK_0"), ftk_test_symbol("COUNTER"),
                                            ftk_test_symbol("DIVCLK"), found, 0, false);
    // Backwards from the buffer's INCLK_0, the only direct driver is counter 0's DIVCLK.
    EXPECT_EQ(found, std::vector<FPP_LOCATION*>{counter});
    found.clear();
    FTK_MODULE::find_locs_from_fpp_rr_graph(counter, ftk_test_symbol("DIVCLK"), ftk_test_symbol("CLKENA"),
                                            ftk_test_symbol("INCLK_0"), found, 0, true);
    // Forwards from counter 0, the locations found equal the buffers computed from the raw routing
    // data.
    EXPECT_EQ(std::set<FPP_LOCATION*>(found.begin(), found.end()),
              clkenas_fed_by(module, block(module, DEV_ELEMENT_PLL_OUTPUT_COUNTER, 0)));
    EXPECT_EQ(std::count(found.begin(), found.end(), clkena), 1);
    const size_t direct = found.size();
    // A location without the source port's node appends nothing.
    FTK_MODULE::find_locs_from_fpp_rr_graph(counter, ftk_test_symbol("NO_SUCH_PORT"), ftk_test_symbol("CLKENA"),
                                            ftk_test_symbol("INCLK_0"), found, 0, true);
    EXPECT_EQ(found.size(), direct);

    // The distinct walk finds the same locations, each once, and ends at any depth.
    struct DISTINCT_CASE {
        FPP_LOCATION* src;
        FPP_SYMBOL src_port, dst_type, dst_port;
        int depth;
        bool fanout;
    };
    // Two rows use INT_MAX, which only the distinct walk receives uncapped.
    const DISTINCT_CASE distinct_cases[] = {
        {clkena, outclk, ftk_test_symbol("INPATH"), clk_0, 2, true},
        {clkena, outclk, ftk_test_symbol("INPATH"), clk_0, 3, true},
        {clkena, outclk, ftk_test_symbol("INPATH"), clk_0, INT_MAX, true},
        {path, clk_0, ftk_test_symbol("CLKENA"), outclk, 3, false},
        {counter, ftk_test_symbol("DIVCLK"), ftk_test_symbol("CLKENA"), ftk_test_symbol("INCLK_0"), 0, true},
        {clkena, ftk_test_symbol("INCLK_0"), ftk_test_symbol("COUNTER"), ftk_test_symbol("DIVCLK"), INT_MAX, false},
    };
    for (const DISTINCT_CASE& c : distinct_cases) {
        SCOPED_TRACE(c.depth);
        std::vector<FPP_LOCATION*> per_path, distinct;
        // Eight edges already go past every path of this graph.
        FTK_MODULE::find_locs_from_fpp_rr_graph(c.src, c.src_port, c.dst_type, c.dst_port, per_path,
                                                std::min(c.depth, 8), c.fanout);
        FTK_MODULE::find_distinct_locs_from_fpp_rr_graph(c.src, c.src_port, c.dst_type, c.dst_port, distinct, c.depth,
                                                         c.fanout);
        // per_path may list a location more than once, so the results are compared as sets, and
        // the distinct list must also contain no duplicates.
        const std::set<FPP_LOCATION*> expected(per_path.begin(), per_path.end());
        EXPECT_EQ(std::set<FPP_LOCATION*>(distinct.begin(), distinct.end()), expected);
        EXPECT_EQ(distinct.size(), expected.size());
    }
}

TEST(FtkModuleRouting, CollectsRoutingElementsByTypeAndPort) {
    // No refresh is made here; these walks read the device's routing data through the module.
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, {}, device_with_spine_loops(), nullptr);
    FTK_TEST_MODULE* module = fixture.module();
    const DEV_GLOBAL_ID gclk = module->m_route_info->get_global_id(DEV_ELEMENT_GCLK, 0);
    std::vector<DEV_GLOBAL_ID> spines;
    for (DEV_GLOBAL_ID fanout : module->m_die_info->get_fanouts(gclk)) spines.push_back(fanout);
    // On the looped device global clock 0 feeds one spine per quadrant, named here in the order
    // the fanout lists them.
    ASSERT_EQ(spines.size(), 4u);
    const DEV_GLOBAL_ID sw = spines[0], se = spines[1], nw = spines[2], ne = spines[3];

    std::vector<unsigned> found;
    // Depth 1 collects the four spines fed directly.
    module->collect_res_in_fanout_by_type(gclk, DEV_ELEMENT_SCLK, 1, found);
    EXPECT_EQ(found, (std::vector<unsigned>{sw, se, nw, ne}));
    // At the last level a spine is not entered, so the second path to it adds it again.
    found.clear();
    module->collect_res_in_fanout_by_type(gclk, DEV_ELEMENT_SCLK, 2, found);
    // se is reached directly and again over sw's bridge, and ne likewise over nw's bridge, giving
    // six entries.
    EXPECT_EQ(found, (std::vector<unsigned>{sw, se, se, nw, ne, ne}));
    found.clear();
    module->collect_res_in_fanout_by_type(gclk, DEV_ELEMENT_SCLK, 3, found);
    // With a level to spare, each spine appears once.
    EXPECT_EQ(found, (std::vector<unsigned>{sw, se, nw, ne}));
    // The loop between the two spines never brings the start back.
    found.clear();
    module->collect_res_in_fanout_by_type(sw, DEV_ELEMENT_SCLK, 5, found);
    // Starting at sw, only se is collected, and sw itself stays out even after five levels.
    EXPECT_EQ(found, std::vector<unsigned>{se});

    // Backwards from a LAB's clock input: LAB clock, spine, global clock.
    const DEV_GLOBAL_ID lab = block(module, DEV_ELEMENT_LAB, 0);
    const DEV_GLOBAL_ID lab_clk = input_bit(module, lab, DB_IPORT_CLK, 0);
    found.clear();
    // Depth 3 covers LAB clock, spine and global clock, so global clock 0 is collected; depth 2
    // stops at the spine and collects nothing.
    module->collect_res_in_fanin_by_type(lab_clk, DEV_ELEMENT_GCLK, 3, found);
    EXPECT_EQ(found, std::vector<unsigned>{gclk});
    found.clear();
    module->collect_res_in_fanin_by_type(lab_clk, DEV_ELEMENT_GCLK, 2, found);
    EXPECT_TRUE(found.empty());

    // The PLL's feedback input is fed by a LAB clock and by an I/O clock, both three
    // edges away: the second path adds it again unless a fourth level lets the first
    // path enter it.
    const DEV_GLOBAL_ID pll = block(module, DEV_ELEMENT_FRACTIONAL_PLL, 0);
    const DEV_GLOBAL_ID feedback = input_bit(module, pll, DB_IPORT_COREFBCLK, 0);
    found.clear();
    // Only PLL_FB_IN elements that are bits of the named input port of a FRACTIONAL_PLL block are
    // collected.
    module->collect_res_in_fanout_by_port_type(gclk, DEV_ELEMENT_PLL_FB_IN, 3, found, DEV_ELEMENT_FRACTIONAL_PLL,
                                               DB_IPORT_COREFBCLK);
    EXPECT_EQ(found, (std::vector<unsigned>{feedback, feedback}));
    found.clear();
    module->collect_res_in_fanout_by_port_type(gclk, DEV_ELEMENT_PLL_FB_IN, 4, found, DEV_ELEMENT_FRACTIONAL_PLL,
                                               DB_IPORT_COREFBCLK);
    EXPECT_EQ(found, std::vector<unsigned>{feedback});
    // It is no bit of the reference-clock input.
    found.clear();
    module->collect_res_in_fanout_by_port_type(gclk, DEV_ELEMENT_PLL_FB_IN, 4, found, DEV_ELEMENT_FRACTIONAL_PLL,
                                               DB_IPORT_REFCLK);
    EXPECT_TRUE(found.empty());
}

TEST(FtkModuleRouting, CollectingWalksDoNotEnterCoreWires) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, {});
    FTK_TEST_MODULE* module = fixture.module();
    std::vector<unsigned> combout;
    module->get_blk_output_re_gids(block(module, DEV_ELEMENT_LAB, 0), DB_OPORT_COMBOUT, &combout);
    ASSERT_FALSE(combout.empty());
    // Two wires of the tile are collected; nothing behind them is.
    std::vector<unsigned> found;
    // With DEV_ELEMENT_INVALID as the type, the result is the tile's horizontal and then vertical
    // core wire; depth 10 shows that the depth limit is not what ends the walk.
    module->collect_res_in_fanout_by_type(combout[0], DEV_ELEMENT_INVALID, 10, found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(module->m_die_info->get_element_enum(found[0]), DEV_ELEMENT_CORE_H_WIRE);
    EXPECT_EQ(module->m_die_info->get_element_enum(found[1]), DEV_ELEMENT_CORE_V_WIRE);
}

// Counter A drives input 0 of two clock buffers, the second of them disabled. Counters
// B (disabled) and C (whose output port is not routed) drive input 1 of the first.
TEST(FtkModuleRouting, DisabledAndUnroutedBlocksAreSkipped) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_MIRTEL;
    part.name = "ROUTING";
    part.nx = 4;
    part.ny = 4;
    CATALOGUE_BUILDER builder(part);
    const DYGR_PHYS_IMPL_INFO* counter_impl =
        builder.add_phys_impl(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_PHYS_IMPL_DEFAULT,
                              {{OUT, DB_OPORT_DIVCLK, DEV_ELEMENT_PLL_CLK_OUT, 0, 1, true, "divclk"}});
    const DYGR_PHYS_IMPL_INFO* unrouted_impl = builder.add_phys_impl(
        DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_PHYS_IMPL_DEFAULT,
        {{OUT, DB_OPORT_DIVCLK, DEV_ELEMENT_PLL_CLK_OUT, 0, 1, true, "divclk", DEV_ROUTE_TYPE_NONE}});
    const DYGR_PHYS_IMPL_INFO* clkena_impl = builder.add_phys_impl(
        DEV_ELEMENT_CLKENA, DEV_PHYS_IMPL_DEFAULT, {{IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, 2, true, "inclk"}});
    const DEV_GLOBAL_ID counter_a = builder.add_block(counter_impl, 1, 1, 0);
    const DEV_GLOBAL_ID counter_b = builder.add_block(counter_impl, 2, 1, 0);
    const DEV_GLOBAL_ID counter_c = builder.add_block(unrouted_impl, 3, 1, 0);
    const DEV_GLOBAL_ID enabled = builder.add_block(clkena_impl, 1, 2, 0);
    const DEV_GLOBAL_ID disabled = builder.add_block(clkena_impl, 2, 2, 0);
    // Disabling counter B and the second buffer must keep both out of the graph.
    builder.disable_block(counter_b);
    builder.disable_block(disabled);
    auto divclk = [&](DEV_GLOBAL_ID counter) { return builder.port_route_element(counter, OUT, DB_OPORT_DIVCLK, 0); };
    builder.connect(divclk(counter_a), builder.port_route_element(enabled, IN, DB_IPORT_IN_CLK, 0));
    builder.connect(divclk(counter_a), builder.port_route_element(disabled, IN, DB_IPORT_IN_CLK, 0));
    builder.connect(divclk(counter_b), builder.port_route_element(enabled, IN, DB_IPORT_IN_CLK, 1));
    builder.connect(divclk(counter_c), builder.port_route_element(enabled, IN, DB_IPORT_IN_CLK, 1));

    FTK_TEST_MODULE_DESC desc = counter_to_clkena_desc();
    desc.device_stage = [](FTK_TEST_MODULE& module) {
        // Routes DIVCLK bit 0 to bits 0 and 1 of the buffer input at depth 1, so every connection
        // made above is a candidate.
        module.create_blk_to_blk_routing_from_mcf(
            DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0,
            {{DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0}, {DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 1}}, 1, false, false);
        return true;
    };
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc, builder.finish(), nullptr);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    FPP_RR_NODE* source = module->location_of(counter_a)->rr_node(ftk_test_symbol("DIVCLK"));
    ASSERT_NE(source, nullptr);
    // A's only edge goes to the enabled buffer's INCLK_0, and nothing leads to the disabled
    // buffer.
    EXPECT_EQ(source->fanout(),
              std::vector<FPP_RR_NODE*>{module->location_of(enabled)->rr_node(ftk_test_symbol("INCLK_0"))});
    // The enabled buffer holds only INCLK_0: bit 1 gets no node because its drivers B and C are
    // disabled or unrouted.
    EXPECT_EQ(module->location_of(enabled)->rr_nodes().size(), 1u);
    EXPECT_TRUE(module->location_of(disabled)->rr_nodes().empty());
    EXPECT_TRUE(module->location_of(counter_b)->rr_nodes().empty());
    EXPECT_TRUE(module->location_of(counter_c)->rr_nodes().empty());
    // Two nodes in all: A's DIVCLK and the enabled buffer's INCLK_0.
    EXPECT_EQ(fixture.device()->rr_nodes().size(), 2u);
}

TEST(FtkModuleRouting, DestinationsNeedTheModulesPortSymbols) {
    FTK_TEST_MODULE_DESC desc = counter_to_clkena_desc();
    // With no port descriptors the module has no input-port symbols, so naming a destination port
    // raises the internal error.
    desc.ports.clear();
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, desc);
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    FTK_EXPECT_INTERNAL_ERROR(module->create_re_to_blk_routing_from_mcf(
                                  DEV_ELEMENT_PLL_CLK_OUT, {{DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0}}, 1, false, false),
                              "Missing iport_enum_to_symbol virtual function");
}

TEST(FtkModuleRouting, ArgumentErrors) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, counter_to_clkena_desc());
    ASSERT_TRUE(fixture.refresh());
    FTK_TEST_MODULE* module = fixture.module();
    FPP_LOCATION* clkena = module->location_of(block(module, DEV_ELEMENT_CLKENA, 0));
    const MCF_DESTINATION_PORT clkena_in = {DEV_ELEMENT_CLKENA, DB_IPORT_IN_CLK, 0};
    const DEV_GLOBAL_ID gclk = module->m_route_info->get_global_id(DEV_ELEMENT_GCLK, 0);
    // not_empty breaks the rule that the output vector starts empty, and empty serves the depth
    // checks.
    std::vector<unsigned> not_empty = {gclk};
    std::vector<unsigned> empty;
    std::vector<FPP_LOCATION*> found;
    struct ERROR_CASE {
        std::function<void()> call;
        const char* condition;
    };
    const std::vector<ERROR_CASE> cases = {
        {[&] { module->create_re_to_blk_routing_from_mcf(DEV_ELEMENT_INVALID, {clkena_in}, 1, false, false); },
         "re_dev_type != DEV_ELEMENT_INVALID"},
        {[&] { module->create_re_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_CLK_OUT, {clkena_in}, 0, false, false); },
         "max_rr_depth > 0"},
        {[&] {
             module->create_re_to_blk_routing_from_mcf(
                 DEV_ELEMENT_PLL_CLK_OUT, {{DEV_ELEMENT_CLKENA, DB_MAX_INPUT_PORT_TYPE, 0}}, 1, false, false);
         },
         "itr->dst_dev_type != DEV_ELEMENT_INVALID && itr->dst_port_type != DB_MAX_INPUT_PORT_TYPE"},
        {[&] {
             module->create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_MAX_OUTPUT_PORT_TYPE, 0,
                                                        {clkena_in}, 1, false, false);
         },
         "src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE"},
        {[&] {
             module->create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0,
                                                        DEV_ELEMENT_INVALID, DB_IPORT_IN_CLK, 0, 1, false, false);
         },
         "dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE"},
        {[&] {
             // Port index 1 lies past the counter's DIVCLK bits.
             module->create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 1, {clkena_in},
                                                        1, false, false);
         },
         "src_port_index < output_re_gids.size()"},
        {[&] {
             FTK_MODULE::find_locs_from_fpp_rr_graph(nullptr, ftk_test_symbol("INCLK_0"), FPP_NULL,
                                                     ftk_test_symbol("DIVCLK"), found, 0, false);
         },
         "src_location"},
        {[&] {
             FTK_MODULE::find_locs_from_fpp_rr_graph(clkena, FPP_NULL, FPP_NULL, ftk_test_symbol("DIVCLK"), found, 0,
                                                     false);
         },
         "src_port != FPP_NULL"},
        {[&] {
             FTK_MODULE::find_locs_from_fpp_rr_graph(clkena, ftk_test_symbol("INCLK_0"), FPP_NULL, FPP_NULL, found, 0,
                                                     false);
         },
         "dst_port != FPP_NULL"},
        {[&] { module->collect_res_in_fanout_by_type(gclk, DEV_ELEMENT_SCLK, 1, not_empty); }, "gid_vec.empty()"},
        {[&] { module->collect_res_in_fanin_by_type(gclk, DEV_ELEMENT_SCLK, 0, empty); }, "max_depth > 0"},
        {[&] {
             module->collect_res_in_fanout_by_port_type(gclk, DEV_ELEMENT_SCLK, 0, empty, DEV_ELEMENT_LAB,
                                                        DB_IPORT_CLK);
         },
         "max_depth > 0"},
    };
    for (const ERROR_CASE& c : cases) {
        // Tracing the expected condition names the failing case inside the loop.
        SCOPED_TRACE(c.condition);
        FTK_EXPECT_INTERNAL_ERROR(c.call(), c.condition);
    }
}
