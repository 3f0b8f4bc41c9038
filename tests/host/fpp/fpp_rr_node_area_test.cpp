// Routing nodes' areas and the box operations behind them.
#include <gtest/gtest.h>

#include <vector>

#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "tests/host/fpp/fpp_test_symbol.h"

// A default-constructed FPP_BBOX is the empty box. A union with it returns the other box
// unchanged. Intersection counts shared edges and corners as overlap. An empty box, or one whose
// low corner lies above its high corner, intersects nothing.
TEST(FppBbox, UnionAndIntersection) {
    const FPP_BBOX a(0, 0, 3, 3);
    const FPP_BBOX b(3, 2, 5, 6);
    const FPP_BBOX apart(4, 4, 5, 5);
    // The union takes the smaller low values and the larger high values: x from min(0,3)=0 to
    // max(3,5)=5, and y from min(0,2)=0 to max(3,6)=6.
    EXPECT_EQ(fpp_bbox_union(a, b), FPP_BBOX(0, 0, 5, 6));
    EXPECT_EQ(fpp_bbox_union(FPP_BBOX(), b), b);
    EXPECT_EQ(fpp_bbox_union(a, FPP_BBOX()), a);
    // a and b meet in the column x=3 for rows 2 to 3, so each intersects the other.
    EXPECT_TRUE(a.intersects(b));
    EXPECT_TRUE(b.intersects(a));
    // Sharing a corner is enough.
    EXPECT_TRUE(FPP_BBOX(0, 0, 1, 1).intersects(FPP_BBOX(1, 1, 2, 2)));
    // apart starts at x=4 and y=4, past a's high corner (3,3), so the two share no point.
    EXPECT_FALSE(a.intersects(apart));
    EXPECT_FALSE(a.intersects(FPP_BBOX()));
    EXPECT_FALSE(FPP_BBOX(3, 3, 0, 0).intersects(a));
}

// A node's bbox() returns its own box once one is set. Until then it returns its location's box,
// and with no location it returns an invalid box.
TEST(FppRrNodeArea, OwnBoxElseTheLocationsElseNone) {
    FPP_DEVICE device;
    FPP_LOCATION* region = FPP_LOCATION::create(&device);
    region->set_bbox(FPP_BBOX(0, 0, 7, 7));
    FPP_RR_NODE* input = FPP_RR_NODE::create(region, sym("IN"));
    FPP_RR_NODE* wire = FPP_RR_NODE::create(&device);
    EXPECT_EQ(input->bbox(), FPP_BBOX(0, 0, 7, 7));
    // wire was created on the device with no location, so it has no box to fall back on.
    EXPECT_FALSE(wire->bbox().is_valid());
    input->set_bbox(FPP_BBOX(0, 0, 3, 3));
    wire->set_bbox(FPP_BBOX(1, 1, 2, 2));
    EXPECT_EQ(input->bbox(), FPP_BBOX(0, 0, 3, 3));
    EXPECT_EQ(wire->bbox(), FPP_BBOX(1, 1, 2, 2));
    // The location keeps its own.
    EXPECT_EQ(region->bbox(), FPP_BBOX(0, 0, 7, 7));
}

// A node fanning out to many keeps its edges in the order they came and refuses a
// second edge to one node, before and after edges are taken away.
TEST(FppRrNodeFanout, ManyEdgesKeepTheirOrderThroughRemovals) {
    FPP_DEVICE device;
    FPP_RR_NODE* hub = FPP_RR_NODE::create(&device);
    std::vector<FPP_RR_NODE*> sinks;
    for (int i = 0; i < 40; ++i) sinks.push_back(FPP_RR_NODE::create(&device));
    for (FPP_RR_NODE* sink : sinks) hub->add_fanout(sink);
    // The second pass repeats every edge. The fan-out staying equal to sinks shows that each
    // repeat is ignored.
    for (FPP_RR_NODE* sink : sinks) hub->add_fanout(sink);
    EXPECT_EQ(hub->fanout(), sinks);
    EXPECT_EQ(sinks[39]->fanin(), (std::vector<FPP_RR_NODE*>{hub}));

    // Removing an edge also clears the hub from the sink's fan-in. A second removal of the same
    // edge leaves the lists as they were.
    hub->remove_fanout(sinks[3]);
    hub->remove_fanout(sinks[3]);
    EXPECT_FALSE(hub->has_fanout(sinks[3]));
    EXPECT_TRUE(sinks[3]->fanin().empty());
    // A re-added edge goes to the end of the fan-out, not back to its old place, as the expected
    // list built below shows.
    hub->add_fanout(sinks[3]);
    hub->add_fanout(sinks[3]);
    std::vector<FPP_RR_NODE*> expected = sinks;
    expected.erase(expected.begin() + 3);
    expected.push_back(sinks[3]);
    EXPECT_EQ(hub->fanout(), expected);

    while (!hub->fanout().empty()) hub->remove_fanout(hub->fanout().back());
    // Once every edge is gone, has_fanout is false for all 40 sinks, and the emptied hub takes new
    // edges as before.
    for (FPP_RR_NODE* sink : sinks) EXPECT_FALSE(hub->has_fanout(sink));
    hub->add_fanout(sinks[0]);
    hub->add_fanout(sinks[0]);
    EXPECT_EQ(hub->fanout(), (std::vector<FPP_RR_NODE*>{sinks[0]}));
    // The hub was never linked to itself.
    EXPECT_FALSE(hub->has_fanout(hub));
}
