// Bundles of parallel clock wires, the routing of PLL merging and the verification of the
// finished clock routing graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;

// Turns nodes into their ids so bundles compare as plain integer vectors.
std::vector<int> ids_of(const std::vector<FPP_RR_NODE*>& nodes) {
    std::vector<int> ids;
    for (const FPP_RR_NODE* node : nodes) ids.push_back(node->id());
    return ids;
}

// Two spine clocks share a tile, a row clock of each kind has one of its own; five LEIMs.
const FTK_TEST_CLOCK_RE SCLK_A{DEV_ELEMENT_SCLK, 1, 1, 0, 0, 1};
const FTK_TEST_CLOCK_RE SCLK_B{DEV_ELEMENT_SCLK, 1, 1, 0, 1, 1};
const FTK_TEST_CLOCK_RE SCLK_C{DEV_ELEMENT_SCLK, 2, 1, 0, 0, 1};
const FTK_TEST_CLOCK_RE LABC_A{DEV_ELEMENT_LABC, 3, 3, 0, 0, 1};
const FTK_TEST_CLOCK_RE TBIOC_A{DEV_ELEMENT_TBIOC, 4, 0, 0, 0, 1};
const FTK_TEST_CLOCK_RE LEIM_1{DEV_ELEMENT_LEIM_ROW, 0, 2, 0, 0, 1};
const FTK_TEST_CLOCK_RE LEIM_2{DEV_ELEMENT_LEIM_COLUMN, 0, 3, 0, 0, 1};
const FTK_TEST_CLOCK_RE LEIM_3{DEV_ELEMENT_LEIM_ROW, 0, 4, 0, 0, 1};
const FTK_TEST_CLOCK_RE LEIM_4{DEV_ELEMENT_LEIM_ROW, 0, 5, 0, 0, 1};
const FTK_TEST_CLOCK_RE LEIM_5{DEV_ELEMENT_LEIM_COLUMN, 0, 6, 0, 0, 1};

// Builds the module for a device with these routing elements, makes nodes for the spine and row
// clocks, and wires the LEIMs to two clock-mux groups so the fan-out comparisons have known
// answers.
struct BUNDLE_FIXTURE {
    static FTK_TEST_CLOCK_DEVICE device() {
        FTK_TEST_CLOCK_DEVICE d;
        d.route_elements = {SCLK_A, SCLK_B, SCLK_C, LABC_A, TBIOC_A, LEIM_1, LEIM_2, LEIM_3, LEIM_4, LEIM_5};
        return d;
    }
    BUNDLE_FIXTURE() : f(device()), m(f.create_for_device()) {
        m->m_preinitialized_location_types.insert(m->FF);
        // Bit 0 of the clock buffer's input-clock port, used as the port of both group nodes.
        inclk = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second;
        for (const FTK_TEST_CLOCK_RE* re : {&SCLK_A, &SCLK_B, &SCLK_C, &LABC_A, &TBIOC_A})
            m->create_rr_node(f.route_element(*re));
        g1 = group("G1");
        g2 = group("G2");
        // LEIMs 1 and 2 reach both groups (LEIM 1 through a free wire), LEIM 3 only G2
        // (the same largest id, another set), LEIM 4 only G1, LEIM 5 nothing.
        FPP_RR_NODE* wire = FPP_RR_NODE::create(f.fpp_device.get());
        leim(LEIM_1)->add_fanout(wire);
        wire->add_fanout(g1);
        wire->add_fanout(g2);
        for (FPP_RR_NODE* to : {g1, g2}) leim(LEIM_2)->add_fanout(to);
        leim(LEIM_3)->add_fanout(g2);
        leim(LEIM_4)->add_fanout(g1);
        // LEIM 5's node is created but given no fan-out.
        leim(LEIM_5);
    }
    FPP_RR_NODE* group(const char* name) {
        return FPP_RR_NODE::create(m->create_location(m->CLKMUX_GROUP, name, true), inclk);
    }
    // Creates the LEIM's node on first use, whereas node() only looks it up and so needs the node
    // to exist already.
    FPP_RR_NODE* leim(const FTK_TEST_CLOCK_RE& re) { return m->create_rr_node_if_needed(f.route_element(re)); }
    FPP_RR_NODE* node(const FTK_TEST_CLOCK_RE& re) const { return m->get_rr_node_for_gid(f.route_element(re)); }
    std::vector<std::vector<int>> bundles() const {
        std::vector<std::vector<int>> result;
        for (const std::vector<FPP_RR_NODE*>& bundle : f.fpp_device->bundles()) result.push_back(ids_of(bundle));
        return result;
    }
    std::vector<int> ids(std::initializer_list<const FTK_TEST_CLOCK_RE*> res) const {
        std::vector<int> result;
        for (const FTK_TEST_CLOCK_RE* re : res) result.push_back(node(*re)->id());
        return result;
    }

    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    FPP_SYMBOL inclk;
    FPP_RR_NODE* g1 = nullptr;
    FPP_RR_NODE* g2 = nullptr;
};

}  // namespace

// g2 was created after g1 and has the larger id, so LEIM 1, reaching both through the wire, gives
// g2's id, LEIM 4 gives g1's, and LEIM 5, reaching nothing, gives -1. same_fanout_clocks compares
// the whole reached sets, so LEIM 1 and LEIM 3 differ even though both reach g2 as their largest
// id.
TEST(FtkModuleClocksBundles, ClockDriversALeimReaches) {
    BUNDLE_FIXTURE t;
    EXPECT_EQ(t.m->get_max_clock_id_in_leim_fanout(t.node(LEIM_1)), t.g2->id());
    EXPECT_EQ(t.m->get_max_clock_id_in_leim_fanout(t.node(LEIM_4)), t.g1->id());
    EXPECT_EQ(t.m->get_max_clock_id_in_leim_fanout(t.node(LEIM_5)), -1);
    EXPECT_TRUE(t.m->same_fanout_clocks(t.node(LEIM_1), t.node(LEIM_2)));
    EXPECT_FALSE(t.m->same_fanout_clocks(t.node(LEIM_1), t.node(LEIM_3)));
    EXPECT_FALSE(t.m->same_fanout_clocks(t.node(LEIM_3), t.node(LEIM_4)));
    EXPECT_TRUE(t.m->same_fanout_clocks(t.node(LEIM_5), t.node(LEIM_5)));
}

TEST(FtkModuleClocksBundles, TileBundlesOnlyByDefault) {
    BUNDLE_FIXTURE t;
    t.m->create_bundles();
    // Row clocks of each kind, then spine clocks (tiles in the hash map's order); a tile of
    // one wire is a bundle too.
    std::vector<std::vector<int>> bundles = t.bundles();
    // Four bundles: LABC, TBIOC, the shared spine tile holding SCLK_A and SCLK_B, and SCLK_C
    // alone.
    ASSERT_EQ(bundles.size(), 4u);
    EXPECT_EQ(bundles[0], t.ids({&LABC_A}));
    EXPECT_EQ(bundles[1], t.ids({&TBIOC_A}));
    std::sort(bundles.begin() + 2, bundles.end());
    EXPECT_EQ(bundles[2], t.ids({&SCLK_A, &SCLK_B}));
    EXPECT_EQ(bundles[3], t.ids({&SCLK_C}));
}

// With create_leim_bundles on, the LEIM bundle comes first: LEIM 1 and LEIM 2 reach the same
// drivers and form it, and the four tile bundles of the default run follow from LABC on, for five
// in all.
TEST(FtkModuleClocksBundles, LeimBundlesWhenAskedFor) {
    BUNDLE_FIXTURE t;
    t.f.compile.set_on("create_leim_bundles");
    t.m->create_bundles();
    const std::vector<std::vector<int>> bundles = t.bundles();
    // LEIM 3 reaches other drivers than its bundle's first node and is left out; LEIM 4's
    // bundle holds it alone; LEIM 5 reaches no driver.
    ASSERT_EQ(bundles.size(), 5u);
    EXPECT_EQ(bundles[0], t.ids({&LEIM_1, &LEIM_2}));
    EXPECT_EQ(bundles[1], t.ids({&LABC_A}));
}

namespace {

// Sums fan-out sizes over every node of the device, giving the total edge count of the routing
// graph.
size_t edge_count(const FPP_DEVICE* device) {
    size_t edges = 0;
    for (const FPP_RR_NODE* node : device->rr_nodes()) edges += node->fanout().size();
    return edges;
}

}  // namespace

// A fractional-PLL group by hand: its PLLs' phase outputs feed its counters' inputs.
TEST(FtkModuleClocksMergeRouting, PhaseOutputsFeedEveryCounter) {
    // edges is the expected total for the whole device; crossbar marks a case where phase outputs
    // reach the counters through one hub node rather than directly.
    struct CASE {
        const char* name;
        int plls;
        int counters;
        bool half;
        size_t edges;
        bool crossbar;
    };
    // A half group gets no routing. Two PLLs by four counters wire directly, 2 x 4 = 8 edges, and
    // two by three gives 6. Three by three goes through a hub, 3 edges in and 3 out, also 6, where
    // direct wiring would need 9.
    const CASE cases[] = {
        {"HalfGroup", 2, 4, true, 0, false},
        {"TwoByFour", 2, 4, false, 8, false},
        {"ThreeByThree", 3, 3, false, 6, true},
        {"TwoByThree", 2, 3, false, 6, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CLOCK_FIXTURE f;
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        const FPP_SYMBOL counter_in = m->iport_enum_to_symbol_helper(m->PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH0, 0);
        FPP_LOCATION* group = m->create_location(m->FFPLL_GROUP, "GROUP", true);
        // A constant HALF_FFPLL_GROUP resource marks the group as half.
        if (c.half) group->add_resource(FPP_RESOURCE::create_constant(m->HALF_FFPLL_GROUP, FPP_NULL, 1), true);
        std::vector<FPP_LOCATION*> plls;
        std::vector<FPP_LOCATION*> counters;
        for (int i = 0; i < c.plls; ++i) plls.push_back(m->create_location(m->F_PLL_GROUP, "PLL", true));
        for (int i = 0; i < c.counters; ++i) counters.push_back(m->create_location(m->PLL_OUTPUT_COUNTER, "C", true));
        for (FPP_LOCATION* child : plls) group->add_child(child);
        for (FPP_LOCATION* child : counters) group->add_child(child);
        // A child of another type, which must get no merge routing.
        group->add_child(m->create_location(m->PLL_RECONFIG, "OTHER", true));
        // A port that has its node keeps it.
        FPP_RR_NODE* kept = FPP_RR_NODE::create(counters.front(), counter_in);

        m->create_routing_for_merging();
        EXPECT_EQ(edge_count(f.fpp_device.get()), c.edges);
        // The node made beforehand is reused, not replaced.
        EXPECT_EQ(counters.front()->rr_node(counter_in), kept);
        if (c.half) {
            // In a half group no phase-output node is created for the PLLs.
            EXPECT_EQ(plls.front()->rr_node(m->OPORT_VCOPH), nullptr);
            continue;
        }
        std::vector<FPP_RR_NODE*> inputs;
        for (FPP_LOCATION* counter : counters) inputs.push_back(counter->rr_node(counter_in));
        for (FPP_LOCATION* pll : plls) {
            const FPP_RR_NODE* phase = pll->rr_node(m->OPORT_VCOPH);
            ASSERT_NE(phase, nullptr);
            if (!c.crossbar) {
                // Direct wiring: each phase output fans out to every counter input, in counter
                // order.
                EXPECT_EQ(phase->fanout(), inputs);
                continue;
            }
            ASSERT_EQ(phase->fanout().size(), 1u);
            const FPP_RR_NODE* hub = phase->fanout().front();
            EXPECT_EQ(hub->name(), "<crossbar>");
            // The hub's fan-in is the three phase outputs, and its fan-out is every counter input.
            EXPECT_EQ(hub->fanin().size(), 3u);
            EXPECT_EQ(hub->fanout(), inputs);
        }
    }
}

// Merge routing on the PLL groups of every default part leaves a graph that verifies.
TEST(FtkModuleClocksMergeRouting, DefaultPartsVerify) {
    // On each default part the FFPLL groups are created from the device's blocks, merge routing
    // adds at least one edge, and verification ends with its success line and no internal error.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_CLOCK_DEVICE device;
        device.family = family;
        device.default_part = true;
        CLOCK_FIXTURE f(device);
        FTK_MODULE_CLOCKS* m = f.create_for_device();
        m->create_locations_from_blocks(m->FFPLL_GROUP, false, &FTK_MODULE_CLOCKS::on_create_ffpll_location_callback);
        m->create_routing_for_merging();
        EXPECT_GT(edge_count(f.fpp_device.get()), 0u);
        // An empty allowed set, so no node here is excused from having fan-in.
        m->verify_rr_nodes(FTK_MODULE_CLOCKS::FTK_RR_NODE_SET());
        EXPECT_EQ(f.debug_texts().back(), "CLOCKS: All RR nodes verified");
        EXPECT_TRUE(f.compile.capture().internal_errors().empty());
    }
}

namespace {

const FTK_TEST_CLOCK_RE WIRE_1{DEV_ELEMENT_SCLK, 1, 1, 0, 0, 1};
const FTK_TEST_CLOCK_RE WIRE_2{DEV_ELEMENT_SCLK, 2, 1, 0, 0, 1};

// A clock buffer's output feeds a group's input through the wire of one routing element.
struct VERIFY_FIXTURE {
    static FTK_TEST_CLOCK_DEVICE device() {
        FTK_TEST_CLOCK_DEVICE d;
        d.route_elements = {WIRE_1, WIRE_2};
        return d;
    }
    // src at SRC feeds the WIRE_1 node, which feeds dest at DEST, so each location node has only
    // fan-out or only fan-in.
    VERIFY_FIXTURE() : f(device()), m(f.create_for_device()) {
        m->m_preinitialized_location_types.insert(m->FF);
        src_location = m->create_location(m->CLKMUX_GROUP, "SRC", true);
        dest_location = m->create_location(m->CLKMUX_GROUP, "DEST", true);
        src = FPP_RR_NODE::create(src_location, m->CLKENA_OPORT_OUTCLK);
        wire = m->create_rr_node(f.route_element(WIRE_1));
        dest = FPP_RR_NODE::create(dest_location, m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second);
        src->add_fanout(wire);
        wire->add_fanout(dest);
    }
    // A node created on the device with no location.
    FPP_RR_NODE* free_node() { return FPP_RR_NODE::create(f.fpp_device.get()); }

    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    FPP_LOCATION* src_location = nullptr;
    FPP_LOCATION* dest_location = nullptr;
    FPP_RR_NODE* src = nullptr;
    FPP_RR_NODE* wire = nullptr;
    FPP_RR_NODE* dest = nullptr;
    // Nodes the verifier accepts without fan-in; empty unless a test adds to it.
    FTK_MODULE_CLOCKS::FTK_RR_NODE_SET allowed;
};

}  // namespace

TEST(FtkModuleClocksVerifyRrNodes, ACorrectGraphPasses) {
    VERIFY_FIXTURE t;
    // A free node allowed without fan-in, and one of payload 0, which is never looked up.
    FPP_RR_NODE* source = t.free_node();
    source->add_fanout(t.dest);
    t.allowed.insert(source);
    FPP_RR_NODE* zero = t.free_node();
    zero->set_payload(0);
    // It has both fan-in and fan-out, so it passes the checks for free nodes.
    t.src->add_fanout(zero);
    zero->add_fanout(t.dest);
    t.m->verify_rr_nodes(t.allowed);
    EXPECT_EQ(t.f.debug_texts().back(), "CLOCKS: All RR nodes verified");
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
}

// Each case plants one fault in a fresh fixture and returns the message or condition the verifier
// must raise for it.
TEST(FtkModuleClocksVerifyRrNodes, ReportsAPlantedFault) {
    struct CASE {
        const char* name;
        std::function<std::string(VERIFY_FIXTURE&)> plant;
    };
    const CASE cases[] = {
        {"MissingPort",
         [](VERIFY_FIXTURE& t) {
             // A second node at DEST that has no port.
             FPP_RR_NODE::create(t.dest_location, FPP_NULL);
             return std::string("Missing port on RR node at DEST");
         }},
        {"FanInAndFanOutAtALocation",
         [](VERIFY_FIXTURE& t) {
             // Giving dest a fan-out leaves a location node with both fan-in and fan-out.
             t.dest->add_fanout(t.m->create_rr_node(t.f.route_element(WIRE_2)));
             return "RR node " + std::to_string(t.dest->id()) + " (" + t.dest->name() + ") at location DEST has " +
                    "fan-in and fan-out!";
         }},
        {"FreeNodeWithoutFanOut",
         [](VERIFY_FIXTURE& t) { return "Missing fanout on RR node " + std::to_string(t.free_node()->id()); }},
        {"FreeNodeWithoutFanIn",
         [](VERIFY_FIXTURE& t) {
             // A free node with fan-out but no fan-in, and it is not in the allowed set.
             FPP_RR_NODE* node = t.free_node();
             node->add_fanout(t.dest);
             return "Missing fanin on RR node " + std::to_string(node->id());
         }},
        {"NodeIndexedUnderAnotherGid",
         [](VERIFY_FIXTURE& t) {
             // Two nodes now carry WIRE_1's gid, so the lookup cannot return both, and the check
             // that it returns the node itself fails for one of them.
             FPP_RR_NODE* other = t.free_node();
             t.m->set_rr_node_gid(other, t.f.route_element(WIRE_1));
             return std::string(
                 "this->get_rr_node_for_gid(static_cast<DEV_GLOBAL_ID>(rr_node->payload())) == rr_node");
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        VERIFY_FIXTURE t;
        // The text is built before verification runs because some messages need the planted node's
        // id.
        const std::string condition = c.plant(t);
        FTK_EXPECT_INTERNAL_ERROR(t.m->verify_rr_nodes(t.allowed), condition);
    }
}
