// Whole-graph searches of the periphery routing graph: ends, limits, cycles and order.
#include <gtest/gtest.h>

#include <climits>

#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_search.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// c0.OUT -> w0 -> {w1, x.IN, dead}; w1 -> {d0.IN, w0}; x.IN -> w2 -> d1.IN. The port x.IN
// leads on, `dead` is a free node without fan-outs, and w1 closes a cycle.
class FppRrSearchTest : public FppPlacerTest {
protected:
    void SetUp() override {
        FPP_SYMBOL type = sym("T");
        out = node(location("c0", type), "OUT");
        FPP_RR_NODE* w0 = wire("w0");
        FPP_RR_NODE* w1 = wire("w1");
        FPP_RR_NODE* w2 = wire("w2");
        FPP_RR_NODE* through = node(location("x", type), "IN");
        d1 = node(location("d1", type), "IN");
        out->add_fanout(w0);
        w0->add_fanout(w1);
        w0->add_fanout(through);
        w0->add_fanout(wire("dead"));
        w1->add_fanout(node(location("d0", type), "IN"));
        w1->add_fanout(w0);
        through->add_fanout(w2);
        w2->add_fanout(d1);
    }
    std::string destinations(int max_depth, int max_port_depth) {
        std::vector<FPP_RR_NODE*> result;
        fpp_get_destinations(out, &result, max_depth, max_port_depth);
        return names(result);
    }
    std::string sources(int max_depth, int max_port_depth, bool all_nodes) {
        std::vector<FPP_RR_NODE*> result;
        fpp_get_sources(d1, &result, max_depth, max_port_depth, all_nodes);
        return names(result);
    }
    FPP_RR_NODE* out = nullptr;
    FPP_RR_NODE* d1 = nullptr;
};

// Free nodes are passed through, the first port ends each path; the cycle through w1 ends.
TEST_F(FppRrSearchTest, DownstreamPortsByIdWithoutTheNodeItself) {
    FPP_RR_NODE_SET downstream;
    out->get_downstream(&downstream);
    EXPECT_EQ(names(std::vector<FPP_RR_NODE*>(downstream.begin(), downstream.end())), "x.IN d0.IN");
    downstream.clear();
    d1->get_downstream(&downstream);
    EXPECT_TRUE(downstream.empty());
}

TEST_F(FppRrSearchTest, DestinationsAreTheEndsInWalkOrder) {
    struct CASE {
        int max_depth;
        int max_port_depth;
        const char* expected;
    };
    const CASE cases[] = {
        {INT_MAX, INT_MAX, "d0.IN d1.IN dead"},
        // The port that leads on becomes an end.
        {INT_MAX, 0, "d0.IN x.IN dead"},
        // Nodes beyond the depth are not entered; a node cut there is no end.
        {3, INT_MAX, "d0.IN dead"},
        {0, INT_MAX, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(destinations(c.max_depth, c.max_port_depth), c.expected);
    }
}

TEST_F(FppRrSearchTest, SourcesWithAndWithoutThePathsBetween) {
    EXPECT_EQ(sources(INT_MAX, INT_MAX, false), "c0.OUT");
    EXPECT_EQ(sources(INT_MAX, 0, false), "x.IN");
    EXPECT_EQ(sources(INT_MAX, INT_MAX, true), "w2 x.IN w0 c0.OUT w1");
    EXPECT_EQ(sources(2, INT_MAX, true), "w2 x.IN");
}

TEST_F(FppRrSearchTest, ResultsAreAppended) {
    std::vector<FPP_RR_NODE*> result{d1};
    fpp_get_sources(d1, &result, INT_MAX, INT_MAX, false);
    EXPECT_EQ(names(result), "d1.IN c0.OUT");
}

// A costly hub on one path: capped below its cost, a search never crosses it.
TEST_F(FppRrSearchTest, CostLimitCutsCostlyPaths) {
    FPP_RR_NODE* through = out->fanout().front()->fanout()[1];
    ASSERT_EQ(through->name(), "x.IN");
    through->set_cost(100);
    struct CASE {
        int max_cost;
        const char* sources;
        const char* destinations;
    };
    const CASE cases[] = {
        // Default cost 1 per node: d1 lies 103 away through the hub.
        {102, "", "d0.IN dead"},
        {103, "c0.OUT", "d0.IN d1.IN dead"},
        {INT_MAX, "c0.OUT", "d0.IN d1.IN dead"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.max_cost);
        std::vector<FPP_RR_NODE*> result;
        fpp_get_sources(d1, &result, INT_MAX, INT_MAX, false, c.max_cost);
        EXPECT_EQ(names(result), c.sources);
        result.clear();
        fpp_get_destinations(out, &result, INT_MAX, INT_MAX, c.max_cost);
        EXPECT_EQ(names(result), c.destinations);
    }
}

// A node first met through the hub, where the limit stops the search behind it, is
// entered again through a cheap path and still listed once.
TEST_F(FppRrSearchTest, CheaperPathReentersANode) {
    FPP_SYMBOL type = sym("T");
    FPP_RR_NODE* src = node(location("src", type), "OUT");
    FPP_RR_NODE* m = wire("m");
    FPP_RR_NODE* hub = wire("hub");
    FPP_RR_NODE* a = wire("a");
    FPP_RR_NODE* t = node(location("t", type), "IN");
    hub->set_cost(100);
    src->add_fanout(m);
    m->add_fanout(hub);
    m->add_fanout(a);
    hub->add_fanout(t);
    a->add_fanout(t);
    std::vector<FPP_RR_NODE*> result;
    fpp_get_sources(t, &result, INT_MAX, INT_MAX, true, 101);
    EXPECT_EQ(names(result), "hub m a src.OUT");
}

// Searches share the device's scratch marks with the router: each starts from nothing
// marked, whatever a route or a search before it marked, both ways.
TEST_F(FppRrSearchTest, SearchesAndRoutesInTurnEachStartFromNothingMarked) {
    FPP_SYMBOL type = sym("T");
    FPP_CELL* source = cell("s", type);
    ASSERT_TRUE(source->place(out->location()));
    FPP_CELL* sink = cell("t", type);
    ASSERT_TRUE(sink->place(d1->location()));
    const auto both = [&](int max_cost) {
        std::vector<FPP_RR_NODE*> result;
        fpp_get_sources(d1, &result, INT_MAX, INT_MAX, true, max_cost);
        fpp_get_destinations(out, &result, INT_MAX, INT_MAX, max_cost);
        return names(result);
    };
    const std::string limited = both(2);
    const std::string whole = both(INT_MAX);
    EXPECT_EQ(limited, "w2 x.IN dead");
    EXPECT_EQ(whole, "w2 x.IN w0 c0.OUT w1 d0.IN d1.IN dead");
    ASSERT_TRUE(fpp_route_link(link(source, "OUT", sink, "IN")));
    EXPECT_EQ(both(2), limited);
    EXPECT_EQ(both(INT_MAX), whole);
}

TEST_F(FppRrSearchTest, FaninPortsPassFreeNodesOnly) {
    FPP_RR_NODE* w2 = d1->fanin().front();
    wire("loose")->add_fanout(w2);
    node(location("y", sym("T")), "OUT")->add_fanout(w2);
    std::vector<FPP_RR_NODE*> result;
    fpp_get_fanin_ports(d1, &result);
    EXPECT_EQ(names(result), "x.IN y.OUT");
}

}  // namespace
