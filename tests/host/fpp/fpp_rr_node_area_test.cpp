// Routing nodes' areas and what they reach, and the box operations behind them.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"

namespace {

FPP_SYMBOL sym(const char* text) {
    return FPP_SYMBOL::create(text, 0);
}

std::vector<int> ids_of(const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& nodes) {
    std::vector<int> ids;
    for (const FPP_RR_NODE* node : nodes) ids.push_back(node->id());
    return ids;
}

}  // namespace

TEST(FppBbox, UnionIntersectionAndText) {
    const FPP_BBOX a(0, 0, 3, 3);
    const FPP_BBOX b(3, 2, 5, 6);
    const FPP_BBOX apart(4, 4, 5, 5);
    EXPECT_EQ(fpp_bbox_union(a, b), FPP_BBOX(0, 0, 5, 6));
    EXPECT_EQ(fpp_bbox_union(FPP_BBOX(), b), b);
    EXPECT_EQ(fpp_bbox_union(a, FPP_BBOX()), a);
    EXPECT_TRUE(a.intersects(b));
    EXPECT_TRUE(b.intersects(a));
    // Sharing a corner is enough.
    EXPECT_TRUE(FPP_BBOX(0, 0, 1, 1).intersects(FPP_BBOX(1, 1, 2, 2)));
    EXPECT_FALSE(a.intersects(apart));
    EXPECT_FALSE(a.intersects(FPP_BBOX()));
    EXPECT_FALSE(FPP_BBOX(3, 3, 0, 0).intersects(a));
    EXPECT_EQ(fpp_bbox_describe(FPP_BBOX(1, 2, 3, 4)), "(1,2)-(3,4)");
    EXPECT_EQ(fpp_bbox_describe(FPP_BBOX()), "(-1,-1)-(-1,-1)");
}

TEST(FppRrNodeArea, OwnBoxElseTheLocationsElseNone) {
    FPP_DEVICE device;
    FPP_LOCATION* region = FPP_LOCATION::create(&device);
    region->set_bbox(FPP_BBOX(0, 0, 7, 7));
    FPP_RR_NODE* input = FPP_RR_NODE::create(region, sym("IN"));
    FPP_RR_NODE* wire = FPP_RR_NODE::create(&device);
    EXPECT_EQ(input->bbox(), FPP_BBOX(0, 0, 7, 7));
    EXPECT_FALSE(wire->bbox().is_valid());
    input->set_bbox(FPP_BBOX(0, 0, 3, 3));
    wire->set_bbox(FPP_BBOX(1, 1, 2, 2));
    EXPECT_EQ(input->bbox(), FPP_BBOX(0, 0, 3, 3));
    EXPECT_EQ(wire->bbox(), FPP_BBOX(1, 1, 2, 2));
    // The location keeps its own.
    EXPECT_EQ(region->bbox(), FPP_BBOX(0, 0, 7, 7));
}

TEST(FppRrNodeArea, DownstreamListsTheLocatedNodesReachedThroughAnyNode) {
    FPP_DEVICE device;
    FPP_LOCATION* a = FPP_LOCATION::create(&device);
    FPP_LOCATION* b = FPP_LOCATION::create(&device);
    FPP_RR_NODE* out = FPP_RR_NODE::create(a, sym("OUT"));
    FPP_RR_NODE* wire1 = FPP_RR_NODE::create(&device);
    FPP_RR_NODE* wire2 = FPP_RR_NODE::create(&device);
    FPP_RR_NODE* in = FPP_RR_NODE::create(b, sym("IN"));
    FPP_RR_NODE* b_out = FPP_RR_NODE::create(b, sym("OUT"));
    FPP_RR_NODE* far = FPP_RR_NODE::create(a, sym("IN"));
    out->add_fanout(wire1);
    wire1->add_fanout(wire2);
    wire2->add_fanout(wire1);
    wire2->add_fanout(in);
    wire1->add_fanout(b_out);
    b_out->add_fanout(far);

    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> downstream;
    out->get_downstream(&downstream);
    EXPECT_EQ(ids_of(downstream), (std::vector<int>{in->id(), b_out->id(), far->id()}));

    // Only what lies below, and the set is added to.
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> below_b{out};
    b_out->get_downstream(&below_b);
    EXPECT_EQ(ids_of(below_b), (std::vector<int>{out->id(), far->id()}));
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> none;
    in->get_downstream(&none);
    EXPECT_TRUE(none.empty());
}
