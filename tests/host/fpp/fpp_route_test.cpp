// The periphery placer's router on an output-port rotation crossbar: routes, trees of one
// signal, capacity, closed and marked nodes, default routes and the route queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_route.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// Counters c0 and c1 drive d0 and d1 through their physical nodes P0 and P1, or through
// their rotation nodes R0 and R1 across to the other physical node; U stands for a
// counter that drives nothing.
class FppRouteTest : public FppPlacerTest {
protected:
    void SetUp() override {
        unconnected = node(location("u", sym("UNCONNECTED")), "UNCONNECTED_PORT");
        unconnected->set_capacity(INT_MAX);
        for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i);
            counters.push_back(location(("c" + n).c_str(), CNT));
            dests.push_back(location(("d" + n).c_str(), DST));
            logical.push_back(node(counters.back(), "OUT"));
            physical.push_back(wire(("P" + n).c_str()));
            rotated.push_back(wire(("R" + n).c_str()));
            rotated.back()->mark(sym("SOURCE_ROTATOR"));
            logical.back()->add_fanout(physical.back());
            logical.back()->add_fanout(rotated.back());
            physical.back()->add_fanout(node(dests.back(), "IN"));
            physical.back()->add_fanout(unconnected);
            logical.back()->add_default_dest(unconnected);
        }
        rotated[0]->add_fanout(physical[1]);
        rotated[1]->add_fanout(physical[0]);
    }
    FPP_CELL* placed(const char* name, FPP_SYMBOL type, FPP_LOCATION* at) {
        FPP_CELL* made = cell(name, type);
        EXPECT_TRUE(made->place(at));
        return made;
    }

    FPP_SYMBOL CNT = sym("CNT"), DST = sym("DST"), SOURCE_ROTATOR = sym("SOURCE_ROTATOR");
    FPP_RR_NODE* unconnected = nullptr;
    std::vector<FPP_LOCATION*> counters, dests;
    std::vector<FPP_RR_NODE*> logical, physical, rotated;
};

TEST_F(FppRouteTest, ALinkRotatesAcrossTheCrossbarUnlessItCarriesTheRotatorMark) {
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* e1 = placed("e1", DST, dests[1]);
    FPP_LINK* across = link(k0, "OUT", e1, "IN");
    ASSERT_TRUE(fpp_route_link(across));
    EXPECT_EQ(routed_names(across), "c0.OUT R0 P1 d1.IN");
    EXPECT_TRUE(rotated[0]->is_source(logical[0]));
    EXPECT_TRUE(physical[1]->is_source(logical[0]));
    fpp_unroute_link(across);
    EXPECT_EQ(physical[1]->get_occupancy(), 0);
    EXPECT_EQ(logical[0]->get_occupancy(), 0);

    // A link whose source may not rotate stays off the marked rotation node.
    FPP_LINK* locked = link(k0, "OUT", e1, "IN", {SOURCE_ROTATOR});
    int code = -1;
    EXPECT_FALSE(fpp_route_link(locked, &code));
    EXPECT_EQ(code, FPP_LINK::CODE_NO_PATH);
    EXPECT_EQ(rotated[0]->get_occupancy(), 0);
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    FPP_LINK* straight = link(k0, "OUT", e0, "IN", {SOURCE_ROTATOR});
    ASSERT_TRUE(fpp_route_link(straight));
    EXPECT_EQ(routed_names(straight), "c0.OUT P0 d0.IN");

    // A closed node is not entered either.
    fpp_unroute_link(straight);
    physical[0]->set_cost(INT_MAX);
    EXPECT_FALSE(fpp_route_link(straight, &code));
    EXPECT_EQ(code, FPP_LINK::CODE_NO_PATH);
    physical[0]->reset_cost();
    EXPECT_TRUE(fpp_route_link(straight));
}

// A destination fed by two paths holds one node of its port per path: a link ends at
// whichever of them the source reaches.
TEST_F(FppRouteTest, ALinkEndsAtAnyNodeOfItsDestinationPort) {
    FPP_LOCATION* shared = location("shared", DST);
    FPP_RR_NODE* from_c0 = node(shared, "IN");
    FPP_RR_NODE* from_c1 = node(shared, "IN");
    ASSERT_EQ(shared->rr_node(sym("IN")), from_c0);
    physical[0]->add_fanout(from_c0);
    physical[1]->add_fanout(from_c1);
    FPP_CELL* k1 = placed("k1", CNT, counters[1]);
    FPP_CELL* e = placed("e", DST, shared);
    FPP_LINK* second = link(k1, "OUT", e, "IN", {SOURCE_ROTATOR});
    ASSERT_TRUE(fpp_route_link(second));
    EXPECT_EQ(routed_names(second), "c1.OUT P1 shared.IN");
    EXPECT_TRUE(from_c1->is_source(logical[1]));
    EXPECT_EQ(from_c0->get_occupancy(), 0);
}

TEST_F(FppRouteTest, AReservedNodeCarriesOnlyItsOwnSource) {
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* k1 = placed("k1", CNT, counters[1]);
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    FPP_CELL* e1 = placed("e1", DST, dests[1]);
    // P0 is kept for counter 1's signal, which reaches it over the crossbar.
    physical[0]->reserve_for_source(logical[1]->id());
    FPP_LINK* own = link(k0, "OUT", e0, "IN");
    int code = -1;
    EXPECT_FALSE(fpp_route_link(own, &code));
    EXPECT_EQ(code, FPP_LINK::CODE_NO_PATH);
    FPP_LINK* kept = link(k1, "OUT", e0, "IN");
    ASSERT_TRUE(fpp_route_link(kept));
    EXPECT_EQ(routed_names(kept), "c1.OUT R1 P0 d0.IN");
    // Rotated onto P0, counter 1 could not also drive d1 over P1.
    fpp_unroute_link(kept);
    // Reserved for no source, a node carries nothing at all.
    physical[1]->reserve_for_source(FPP_RESERVED_FOR_NONE);
    EXPECT_FALSE(fpp_route_link(link(k1, "OUT", e1, "IN"), &code));
    physical[1]->reserve_for_source(-1);
    EXPECT_TRUE(fpp_route_link(link(k1, "OUT", e1, "IN")));
}

TEST_F(FppRouteTest, OneSignalIsCarriedOnceAndCapacityStopsASecondSignal) {
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* k1 = placed("k1", CNT, counters[1]);
    FPP_CELL* e1 = placed("e1", DST, dests[1]);
    // A second input on d0's physical side lets one signal fan out over P0.
    FPP_LOCATION* other = location("d0b", DST);
    physical[0]->add_fanout(node(other, "IN"));
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    FPP_CELL* e0b = placed("e0b", DST, other);
    FPP_LINK* first = link(k0, "OUT", e0, "IN");
    FPP_LINK* second = link(k0, "OUT", e0b, "IN");
    ASSERT_TRUE(fpp_route_link(first));
    ASSERT_TRUE(fpp_route_link(second));
    EXPECT_EQ(routed_names(second), "c0.OUT P0 d0b.IN");
    EXPECT_EQ(physical[0]->get_occupancy(), 1);
    EXPECT_EQ(logical[0]->routes().size(), 2u);
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> dests_reached;
    fpp_get_routed_dests(logical[0], dests_reached);
    EXPECT_EQ(dests_reached.size(), 2u);
    // A node inside the routes reaches the destinations of the routes that pass it.
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> through_shared;
    bool found = false;
    fpp_get_routed_dests(physical[0], through_shared, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(through_shared, dests_reached);
    // Taking one branch away keeps the shared part for the other.
    fpp_unroute_link(first);
    EXPECT_EQ(physical[0]->get_occupancy(), 1);
    through_shared.clear();
    fpp_get_routed_dests(physical[0], through_shared);
    EXPECT_EQ(through_shared, (std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>{other->rr_node(sym("IN"))}));
    EXPECT_EQ(dests[0]->rr_node(sym("IN"))->get_occupancy(), 0);
    ASSERT_TRUE(fpp_route_link(first));

    // k1 can reach d1 only through P1 or, rotated, through P0, which carries k0's signal.
    FPP_LINK* blocked = link(k1, "OUT", e1, "IN");
    physical[1]->set_capacity(0);
    int code = -1;
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
    EXPECT_FALSE(fpp_route_link(blocked, &code, &congested));
    EXPECT_EQ(code, FPP_LINK::CODE_OVER_CAPACITY);
    EXPECT_EQ(congested.count(physical[1]), 1u);
    physical[1]->set_capacity(1);
    ASSERT_TRUE(fpp_route_link(blocked));
    EXPECT_EQ(routed_names(blocked), "c1.OUT P1 d1.IN");

    // A destination port that carries another signal is congested itself.
    FPP_LINK* taken = link(k0, "OUT", e1, "IN");
    congested.clear();
    EXPECT_FALSE(fpp_route_link(taken, &code, &congested));
    EXPECT_EQ(code, FPP_LINK::CODE_CONGESTED);
    EXPECT_EQ(congested.count(dests[1]->rr_node(sym("IN"))), 1u);
}

// A link from a cell back to itself (a bonding clock into its own block, a chain wire
// the channel holds) has no other way to go: blocked, every path it has is in use.
TEST_F(FppRouteTest, ALinkFromACellToItselfThatAnotherSignalBlocksIsCongested) {
    physical[0]->add_fanout(node(counters[0], "IN"));
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* k1 = placed("k1", CNT, counters[1]);
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    FPP_LINK* across = link(k1, "OUT", e0, "IN");
    ASSERT_TRUE(fpp_route_link(across));
    ASSERT_EQ(routed_names(across), "c1.OUT R1 P0 d0.IN");
    FPP_LINK* self = link(k0, "OUT", k0, "IN");
    int code = -1;
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
    EXPECT_FALSE(fpp_route_link(self, &code, &congested));
    EXPECT_EQ(code, FPP_LINK::CODE_CONGESTED);
    EXPECT_EQ(congested.count(physical[0]), 1u);
    fpp_unroute_link(across);
    ASSERT_TRUE(fpp_route_link(self));
    EXPECT_EQ(routed_names(self), "c0.OUT P0 c0.IN");
}

TEST_F(FppRouteTest, EverySinkOfOneSignalLeavesThroughThePhysicalOutputItsFirstRouteTook) {
    // A second input on each physical side, so that one signal may fan out behind it.
    std::vector<FPP_LOCATION*> seconds;
    for (int i = 0; i < 2; ++i) {
        seconds.push_back(location(("d" + std::to_string(i) + "b").c_str(), DST));
        physical[static_cast<size_t>(i)]->add_fanout(node(seconds.back(), "IN"));
    }
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    FPP_CELL* e1 = placed("e1", DST, dests[1]);
    FPP_CELL* f0 = placed("f0", DST, seconds[0]);
    FPP_CELL* f1 = placed("f1", DST, seconds[1]);
    FPP_LINK* to_e0 = link(k0, "OUT", e0, "IN");
    FPP_LINK* to_e1 = link(k0, "OUT", e1, "IN");
    FPP_LINK* to_f0 = link(k0, "OUT", f0, "IN");
    FPP_LINK* to_f1 = link(k0, "OUT", f1, "IN");
    const auto carriers = [this]() {
        std::string text;
        for (FPP_RR_NODE* phys : physical)
            if (phys->is_source(logical[0])) text += (text.empty() ? "" : " ") + phys->name();
        return text;
    };

    struct CASE {
        const char* title;
        FPP_LINK* first;
        FPP_LINK* refused;
        FPP_LINK* follower;
        const char* follower_route;
        const char* carrier;
    };
    const CASE cases[] = {
        {"rotated first", to_e1, to_e0, to_f1, "c0.OUT R0 P1 d1b.IN", "P1"},
        {"in place first", to_e0, to_e1, to_f0, "c0.OUT P0 d0b.IN", "P0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(fpp_route_link(c.first));
        int code = -1;
        EXPECT_FALSE(fpp_route_link(c.refused, &code));
        EXPECT_EQ(code, FPP_LINK::CODE_NO_PATH);
        ASSERT_TRUE(fpp_route_link(c.follower));
        EXPECT_EQ(routed_names(c.follower), c.follower_route);
        EXPECT_EQ(carriers(), c.carrier);
        // With the first route gone the signal takes the other output.
        fpp_unroute_link(c.first);
        fpp_unroute_link(c.follower);
        EXPECT_EQ(logical[0]->get_occupancy(), 0);
        ASSERT_TRUE(fpp_route_link(c.refused));
        fpp_unroute_link(c.refused);
    }
}

TEST_F(FppRouteTest, PlacementPutsTheSinksOfOneSignalBehindOnePhysicalOutput) {
    // d1b sits behind P1 only; d0 behind P0 only. A counter whose two sinks the placer
    // first tries on d0 and d1b must end with both behind one physical output.
    FPP_LOCATION* second = location("d1b", DST);
    physical[1]->add_fanout(node(second, "IN"));
    FPP_CELL* k = cell("k", CNT);
    link(k, "OUT", cell("a", DST), "IN");
    link(k, "OUT", cell("b", DST), "IN");
    module->sort = [this, second](FPP_CELL* asked, std::vector<FPP_LOCATION*>& locations) {
        if (asked->type() != DST) return;
        const std::vector<FPP_LOCATION*> order = {dests[0], second, dests[1]};
        std::vector<FPP_LOCATION*> sorted;
        for (FPP_LOCATION* at : order)
            if (std::find(locations.begin(), locations.end(), at) != locations.end()) sorted.push_back(at);
        locations = sorted;
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    FPP_RR_NODE* source = k->location()->rr_node(sym("OUT"));
    int carrying = 0;
    for (FPP_RR_NODE* phys : physical) carrying += phys->is_source(source) ? 1 : 0;
    EXPECT_EQ(carrying, 1);
    for (const FPP_LINK* placed_link : design->links()) EXPECT_TRUE(fpp_is_link_routed(placed_link));
}

// d0b sits behind P0, d1b behind P1. Once a route of the counter's signal leaves through
// P0, its last sink "f" must never be tried behind P1, whichever placement fixed the output.
class FppRouteExitTest : public FppRouteTest {
protected:
    // `sink_first`: the sink whose route fixes the output is placed before the counter.
    void place_with_last_sink_offered_far_side_first(bool sink_first) {
        std::vector<FPP_LOCATION*> seconds;
        for (int i = 0; i < 2; ++i) {
            seconds.push_back(location(("d" + std::to_string(i) + "b").c_str(), DST));
            physical[static_cast<size_t>(i)]->add_fanout(node(seconds.back(), "IN"));
        }
        FPP_CELL* k = sink_first ? cell("k", CNT) : placed("k", CNT, counters[0]);
        FPP_CELL* e = sink_first ? placed("e", DST, dests[0]) : cell("e", DST);
        FPP_CELL* f = cell("f", DST);
        link(k, "OUT", e, "IN");
        link(k, "OUT", f, "IN");
        module->sort = [&](FPP_CELL* asked, std::vector<FPP_LOCATION*>& locations) {
            const std::vector<FPP_LOCATION*> order =
                asked == e ? std::vector<FPP_LOCATION*>{dests[0]}
                           : std::vector<FPP_LOCATION*>{seconds[1], dests[1], seconds[0], dests[0]};
            std::vector<FPP_LOCATION*> sorted;
            for (FPP_LOCATION* at : order)
                if (std::find(locations.begin(), locations.end(), at) != locations.end()) sorted.push_back(at);
            locations = sorted;
        };
        std::vector<std::string> offered;
        module->likely = [&](FPP_CELL* asked, FPP_LOCATION* at, int*, MSG_POST**) {
            if (asked == f) offered.push_back(at->name());
            return true;
        };
        ASSERT_TRUE(fpp_std_place(design, &device, true));
        EXPECT_EQ(where(e), "d0");
        EXPECT_EQ(where(f), "d0b");
        EXPECT_EQ(offered, std::vector<std::string>{"d0b"});
    }
};

TEST_F(FppRouteExitTest, ASinkStillToPlaceIsOfferedOnlyWhatIsBehindTheOutputTheCounterTook) {
    place_with_last_sink_offered_far_side_first(true);
}

TEST_F(FppRouteExitTest, ASinkStillToPlaceIsOfferedOnlyWhatIsBehindTheOutputASinkTook) {
    place_with_last_sink_offered_far_side_first(false);
}

TEST_F(FppRouteTest, ADefaultRouteLeadsToTheDefaultDestinationUntilALinkIsRouted) {
    EXPECT_FALSE(fpp_route_default(physical[0]));  // no default destination
    ASSERT_TRUE(fpp_route_default(logical[0]));
    EXPECT_TRUE(fpp_has_default_route(logical[0]));
    std::vector<FPP_RR_NODE*> nodes;
    bool found = false;
    fpp_get_route(logical[0], unconnected, nodes, &found);
    EXPECT_TRUE(found);
    EXPECT_EQ(names(nodes), "c0.OUT P0 u.UNCONNECTED_PORT");
    fpp_get_route(logical[0], physical[0], nodes, &found);
    EXPECT_EQ(names(nodes), "c0.OUT P0");
    fpp_get_route(logical[0], rotated[0], nodes, &found);
    EXPECT_FALSE(found);

    // A real link replaces the default route, and gives it back when it cannot route.
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* e1 = placed("e1", DST, dests[1]);
    FPP_LINK* locked = link(k0, "OUT", e1, "IN", {SOURCE_ROTATOR});
    EXPECT_FALSE(fpp_route_link(locked));
    EXPECT_TRUE(unconnected->is_source(logical[0]));
    FPP_LINK* across = link(k0, "OUT", e1, "IN");
    ASSERT_TRUE(fpp_route_link(across));
    EXPECT_FALSE(fpp_has_default_route(logical[0]));
    EXPECT_FALSE(unconnected->is_source(logical[0]));
    EXPECT_EQ(physical[0]->get_occupancy(), 0);
    EXPECT_FALSE(fpp_route_default(logical[0]));  // its signal has a real destination

    fpp_unroute_link(across);
    ASSERT_TRUE(fpp_route_default(logical[0]));
    fpp_unroute_default(logical[0]);
    EXPECT_EQ(logical[0]->get_occupancy(), 0);
    EXPECT_EQ(unconnected->get_occupancy(), 0);
}

TEST_F(FppRouteTest, APortKeptInPlaceIsRoutedByDefaultWithItsRotationClosed) {
    // The steps a cell rotator takes for a cell placed before placement.
    FPP_CELL* k0 = cell("k0", CNT);
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    FPP_LINK* joined = link(k0, "OUT", e0, "IN");
    ASSERT_TRUE(fpp_std_place(k0, counters[0], true, false));
    EXPECT_EQ(routed_names(joined), "c0.OUT P0 d0.IN");

    ASSERT_TRUE(fpp_std_unplace(k0, nullptr));
    EXPECT_FALSE(fpp_is_link_routed(joined));
    EXPECT_TRUE(unconnected->is_source(logical[0]));  // left without a route: default
    fpp_unroute_default(logical[0]);
    rotated[0]->reset_cost();
    physical[0]->reset_cost();
    EXPECT_EQ(rotated[0]->get_occupancy(), 0);
    rotated[0]->set_cost(INT_MAX);
    ASSERT_TRUE(fpp_route_default(logical[0]));
    EXPECT_EQ(physical[0]->get_occupancy(), 1);
    EXPECT_EQ(rotated[0]->get_occupancy(), 0);
    ASSERT_TRUE(fpp_std_place(k0, counters[0], true, false));
    EXPECT_EQ(routed_names(joined), "c0.OUT P0 d0.IN");
    EXPECT_FALSE(fpp_has_default_route(logical[0]));
}

TEST_F(FppRouteTest, PlacementRoutesEveryUnusedPortByDefaultOverWhatIsLeft) {
    // k1 can only drive d0 by rotating onto P0; counter c0 stays empty.
    link(cell("k1", CNT), "OUT", cell("e0", DST), "IN");
    module->likely = [this](FPP_CELL* asked, FPP_LOCATION* at, int*, MSG_POST**) {
        return at == (asked->type() == CNT ? counters[1] : dests[0]);
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(routed_names(design->links().front()), "c1.OUT R1 P0 d0.IN");
    // The unused port's default route takes the physical node left free.
    std::vector<FPP_RR_NODE*> nodes;
    fpp_get_route(logical[0], unconnected, nodes);
    EXPECT_EQ(names(nodes), "c0.OUT R0 P1 u.UNCONNECTED_PORT");
    EXPECT_EQ(logical[0]->get_occupancy(), 1);
    EXPECT_EQ(logical[1]->routes().size(), 1u);  // a port with a real route gets none
}

// A signal with a tree of eight sinks along the chain A1..A8 from s. A new sink's search
// starts from the whole tree but keeps to what can reach its destination: the branch and
// the failure codes must be those the rules give over the whole graph.
TEST_F(FppPlacerTest, ABranchOfALargeTreeAndADestinationOutOfReachGetTheWholeGraphsAnswer) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST");
    FPP_CELL* s = cell("s", SRC);
    ASSERT_TRUE(s->place(location("s", SRC)));
    FPP_RR_NODE* at = node(s->location(), "OUT");
    std::vector<FPP_RR_NODE*> chain;
    for (int i = 1; i <= 8; ++i) {
        chain.push_back(wire(("A" + std::to_string(i)).c_str()));
        at->add_fanout(chain.back());
        at = chain.back();
    }
    const auto sink = [&](const char* name) { return placed_sink(name, DST); };
    const auto in = [&](const FPP_CELL* c) { return in_node(c); };
    for (int i = 0; i < 8; ++i) {
        FPP_CELL* t = sink(("t" + std::to_string(i + 1)).c_str());
        chain[static_cast<size_t>(i)]->add_fanout(in(t));
        ASSERT_TRUE(fpp_route_link(link(s, "OUT", t, "IN")));
    }

    // x is reached from A3 and A6 at one cost and hop each, and over B from A2: the
    // cheapest, fewest hops, and of those the first found.
    FPP_CELL* x = sink("x");
    FPP_RR_NODE* b = wire("B");
    chain[1]->add_fanout(b);
    b->add_fanout(in(x));
    chain[5]->add_fanout(in(x));
    chain[2]->add_fanout(in(x));
    FPP_LINK* to_x = link(s, "OUT", x, "IN");
    ASSERT_TRUE(fpp_route_link(to_x));
    EXPECT_EQ(routed_names(to_x), "s.OUT A1 A2 A3 x.IN");

    // y is fed only from elsewhere; a full node the search meets does not make it busy.
    FPP_CELL* y = sink("y");
    wire("E")->add_fanout(in(y));
    FPP_RR_NODE* full = wire("F", 0);
    chain[0]->add_fanout(full);
    // z lies behind a full node.
    FPP_CELL* z = sink("z");
    FPP_RR_NODE* g = wire("G", 0);
    chain[3]->add_fanout(g);
    g->add_fanout(in(z));
    // w is reached from the tree only through a node marked against its link.
    FPP_CELL* w = sink("w");
    FPP_RR_NODE* m = wire("M");
    m->mark(sym("NO_M"));
    chain[7]->add_fanout(m);
    m->add_fanout(in(w));
    // v is full itself and out of reach.
    FPP_CELL* v = sink("v");
    in(v)->set_capacity(0);
    const FAILED_ROUTE cases[] = {
        {y, {}, FPP_LINK::CODE_NO_PATH, {}},
        {z, {}, FPP_LINK::CODE_OVER_CAPACITY, {full, g}},
        {w, {sym("NO_M")}, FPP_LINK::CODE_NO_PATH, {}},
        {v, {}, FPP_LINK::CODE_CONGESTED, {in(v)}},
    };
    for (const FAILED_ROUTE& each : cases) expect_route_fails(s, each);
    // Without the mark in the way, w's branch leaves the tree at its end.
    FPP_LINK* to_w = link(s, "OUT", w, "IN");
    ASSERT_TRUE(fpp_route_link(to_w));
    EXPECT_EQ(routed_names(to_w), "s.OUT A1 A2 A3 A4 A5 A6 A7 A8 M w.IN");
}

// A spine fanning out to more nodes than lie behind a destination (a clock line): the
// search asks the spine about those nodes alone, and a failure's reach is checked over
// them; routes, codes and the full nodes named are the whole graph's.
TEST_F(FppPlacerTest, ASpineWiderThanWhatLiesBehindTheDestinationGetsTheWholeGraphsAnswer) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST");
    FPP_CELL* s = cell("s", SRC);
    ASSERT_TRUE(s->place(location("s", SRC)));
    FPP_RR_NODE* spine = wire("S", INT_MAX);
    node(s->location(), "OUT")->add_fanout(spine);
    std::vector<FPP_RR_NODE*> taps;
    for (int i = 0; i < 40; ++i) {
        taps.push_back(wire(("W" + std::to_string(i)).c_str()));
        spine->add_fanout(taps.back());
    }
    const auto sink = [&](const char* name) { return placed_sink(name, DST); };
    const auto in = [&](const FPP_CELL* c) { return in_node(c); };

    // x is reached over W7 and W3 at one cost and hop more than the spine, and over H a
    // hop later: the lower id of the two wins the tie.
    FPP_CELL* x = sink("x");
    taps[7]->add_fanout(in(x));
    taps[3]->add_fanout(in(x));
    FPP_RR_NODE* h = wire("H");
    taps[20]->add_fanout(h);
    h->add_fanout(in(x));
    FPP_LINK* to_x = link(s, "OUT", x, "IN");
    ASSERT_TRUE(fpp_route_link(to_x));
    EXPECT_EQ(routed_names(to_x), "s.OUT S W3 x.IN");
    // A second sink branches off the spine.
    FPP_CELL* u = sink("u");
    taps[30]->add_fanout(in(u));
    FPP_LINK* to_u = link(s, "OUT", u, "IN");
    ASSERT_TRUE(fpp_route_link(to_u));
    EXPECT_EQ(routed_names(to_u), "s.OUT S W30 u.IN");

    // y lies behind a full node; another full node elsewhere is named too, as the whole
    // graph's search meets it.
    FPP_CELL* y = sink("y");
    FPP_RR_NODE* f = wire("F", 0);
    taps[10]->add_fanout(f);
    f->add_fanout(in(y));
    FPP_RR_NODE* g = wire("G", 0);
    taps[35]->add_fanout(g);
    // z is fed from the spine only through a node closed to new routes, besides a full one.
    FPP_CELL* z = sink("z");
    FPP_RR_NODE* closed = wire("C");
    closed->set_cost(INT_MAX);
    taps[12]->add_fanout(closed);
    closed->add_fanout(in(z));
    // v is reached only through a node marked against its link.
    FPP_CELL* v = sink("v");
    FPP_RR_NODE* m = wire("M");
    m->mark(sym("NO_M"));
    taps[14]->add_fanout(m);
    m->add_fanout(in(v));
    const FAILED_ROUTE cases[] = {
        {y, {}, FPP_LINK::CODE_OVER_CAPACITY, {f, g}},
        {z, {}, FPP_LINK::CODE_NO_PATH, {}},
        {v, {sym("NO_M")}, FPP_LINK::CODE_NO_PATH, {}},
    };
    for (const FAILED_ROUTE& each : cases) expect_route_fails(s, each);
}

// A tree far larger than what lies behind a new sink (s.OUT, A1..A12, a branch Bi to
// each ti): the search starts from the signal's nodes behind the sink alone. Its branch,
// and the route it copies the start from, must be the full walk's (a link with a mark no
// node carries walks the whole tree) after routes are added, removed and rolled back.
TEST_F(FppPlacerTest, ANewSinkOfALargeTreeBranchesAsTheFullWalkWouldThroughAddsRemovalsAndRollback) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST"), UNUSED = sym("UNUSED");
    FPP_CELL* s = cell("s", SRC);
    ASSERT_TRUE(s->place(location("s", SRC)));
    FPP_RR_NODE* at = node(s->location(), "OUT");
    const auto sink = [&](const std::string& name) {
        FPP_CELL* made = cell(name.c_str(), DST);
        EXPECT_TRUE(made->place(location(name.c_str(), DST)));
        return std::make_pair(made, node(made->location(), "IN"));
    };
    std::vector<FPP_RR_NODE*> chain, branch;
    std::vector<FPP_LINK*> sinks;
    for (int i = 1; i <= 12; ++i) {
        chain.push_back(wire(("A" + std::to_string(i)).c_str()));
        at->add_fanout(chain.back());
        at = chain.back();
    }
    for (int i = 1; i <= 12; ++i) {
        branch.push_back(wire(("B" + std::to_string(i)).c_str()));
        chain[static_cast<size_t>(i - 1)]->add_fanout(branch.back());
        const auto t = sink("t" + std::to_string(i));
        branch.back()->add_fanout(t.second);
        sinks.push_back(link(s, "OUT", t.first, "IN"));
        ASSERT_TRUE(fpp_route_link(sinks.back()));
    }
    // x is fed over X from A10 and from B3 at one cost and hop: the lower id, A10, wins;
    // y is fed from B3 alone, which the route to t3 passes first, four nodes in.
    const auto x = sink("x");
    const auto y = sink("y");
    FPP_RR_NODE* via = wire("X");
    chain[9]->add_fanout(via);
    branch[2]->add_fanout(via);
    via->add_fanout(x.second);
    branch[2]->add_fanout(y.second);
    struct CASE {
        std::pair<FPP_CELL*, FPP_RR_NODE*> to;
        std::string route;
    };
    const std::string with_b3 = "s.OUT A1 A2 A3 B3 y.IN";
    const std::string to_x = "s.OUT A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 X x.IN";
    const std::vector<CASE> cases = {{x, to_x}, {y, with_b3}};
    // Routes the sink plainly, then over the full walk; each route is taken away again.
    const auto check = [&](const char* when) {
        for (const CASE& c : cases) {
            FPP_LINK* plain = link(s, "OUT", c.to.first, "IN");
            FPP_LINK* walked = link(s, "OUT", c.to.first, "IN", {UNUSED});
            ASSERT_TRUE(fpp_route_link(plain)) << when;
            const std::string plain_route = routed_names(plain);
            const std::vector<FPP_ROUTE> tree = s->location()->rr_node(sym("OUT"))->routes();
            fpp_unroute_link(plain);
            ASSERT_TRUE(fpp_route_link(walked)) << when;
            EXPECT_EQ(plain_route, routed_names(walked)) << when;
            EXPECT_EQ(plain_route, c.route) << when;
            fpp_unroute_link(walked);
            EXPECT_EQ(tree.size(), s->location()->rr_node(sym("OUT"))->routes().size() + 1) << when;
        }
    };
    check("tree of twelve");
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const int mark = manager->mark();
    fpp_unroute_link(sinks[2]);
    EXPECT_FALSE(branch[2]->is_source(s->location()->rr_node(sym("OUT"))));
    ASSERT_TRUE(fpp_route_link(sinks[2]));
    check("t3 routed again, last");
    fpp_unroute_link(sinks[2]);
    manager->rollback(mark);
    EXPECT_TRUE(branch[2]->is_source(s->location()->rr_node(sym("OUT"))));
    check("rolled back");
}

}  // namespace

TEST_F(FppRouteTest, ANodeNamesTheCellWhoseSignalHoldsItAndTheBundleItBelongsTo) {
    FPP_CELL* k0 = placed("k0", CNT, counters[0]);
    FPP_CELL* e0 = placed("e0", DST, dests[0]);
    EXPECT_EQ(physical[0]->occupant_name(), "");
    ASSERT_TRUE(fpp_route_link(link(k0, "OUT", e0, "IN")));
    EXPECT_EQ(physical[0]->occupant_name(), "k0");
    // A default route serves no link: the source node speaks for its signal.
    ASSERT_TRUE(fpp_route_default(logical[1]));
    EXPECT_EQ(unconnected->occupant_name(), logical[1]->name());
    EXPECT_EQ(physical[1]->occupant_name(), logical[1]->name());

    EXPECT_TRUE(device.rr_node_group(physical[0]).empty());
    device.add_bundle({physical[0], physical[1]});
    device.add_bundle({physical[1], rotated[1]});
    const std::vector<FPP_RR_NODE*> first = {physical[0], physical[1]};
    EXPECT_EQ(device.rr_node_group(physical[1]), first);
    EXPECT_EQ(device.rr_node_group(rotated[1]), (std::vector<FPP_RR_NODE*>{physical[1], rotated[1]}));
    EXPECT_TRUE(device.rr_node_group(nullptr).empty());
}
