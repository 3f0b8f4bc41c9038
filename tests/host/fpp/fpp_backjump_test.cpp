// The placer's search on dead ends that earlier decisions caused far back: it goes back to
// the decision that caused one, past the cells placed since, and stops at once when no
// decision can give a cell a location.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "host/fpp/fpp_place.h"
#include "host/msg/msg.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// Cell a goes to a0 or a1, which reach only b0 or b1, which reach only c0 or c1; c is a
// cluster of two members, which go below its location: z0 and z1 below c0 (both offering
// the ZQ that cell z needs), z2 and z3 below c1 (none of it, or none at all with
// `members_below_c1` false). The member locations hold one cell each through a resource
// of room, not by being exclusive, so only the search sees that z and the members meet. Ten filler cells with two locations each come after the
// cluster and before z. Every window is tried in name order, so the natural choices
// (a0, b0, c0 with its members on z0 and z1) leave z nothing, which only undoing a shows.
class FppBackjumpTest : public FppPlacerTest {
protected:
    static constexpr int s_fillers = 10;

    void build(bool members_below_c1) {
        FPP_LOCATION* chain[3][2];
        const char* const names[3] = {"a", "b", "c"};
        for (int stage = 0; stage < 3; ++stage)
            for (int i = 0; i < 2; ++i) {
                const std::string name = names[stage] + std::to_string(i);
                chain[stage][i] = location(name.c_str(), STAGE);
                if (stage > 0) node(chain[stage][i], "IN");
                if (stage < 2) node(chain[stage][i], "OUT");
            }
        for (int stage = 0; stage < 2; ++stage)
            for (int i = 0; i < 2; ++i)
                chain[stage][i]->rr_node(sym("OUT"))->add_fanout(chain[stage + 1][i]->rr_node(sym("IN")));
        for (int z = 0; z < 4; ++z) {
            if (z >= 2 && !members_below_c1) break;
            FPP_LOCATION* made = location(("z" + std::to_string(z)).c_str(), MEMBER, chain[2][z / 2], true);
            made->add_resource(FPP_RESOURCE::create_consumable(ROOM, FPP_SYMBOL(1), 1, 1), true);
            if (z < 2) made->add_resource(FPP_RESOURCE::create_consumable(ZQ, FPP_SYMBOL(1), 1, 1), true);
        }
        for (int f = 0; f < s_fillers; ++f)
            for (int i = 0; i < 2; ++i) {
                FPP_LOCATION* made = location(("f" + std::to_string(f) + "." + std::to_string(i)).c_str(), FILLER);
                made->add_resource(FPP_RESOURCE::create_consumable(SLOT, FPP_SYMBOL(f), 1, 1), true);
            }

        FPP_CELL* a = cell("a", STAGE);
        FPP_CELL* b = cell("b", STAGE);
        FPP_CELL* c = cell("c", STAGE);
        link(a, "OUT", b, "IN");
        link(b, "OUT", c, "IN");
        cell("m0", MEMBER, c)->add_requirement(FPP_REQUIREMENT(ROOM, FPP_SYMBOL(1), 1, 0));
        cell("m1", MEMBER, c)->add_requirement(FPP_REQUIREMENT(ROOM, FPP_SYMBOL(1), 1, 0));
        rank = {{"a", 1}, {"b", 2}, {"c", 3}, {"z", 1000}};
        for (int f = 0; f < s_fillers; ++f) {
            const std::string name = "f" + std::to_string(f);
            cell(name.c_str(), FILLER)->add_requirement(FPP_REQUIREMENT(SLOT, FPP_SYMBOL(f), 1, 0));
            rank[name] = 10 + f;
        }
        FPP_CELL* z = cell("z", MEMBER);
        z->add_requirement(FPP_REQUIREMENT(ZQ, FPP_SYMBOL(1), 1, 0));
        z->add_requirement(FPP_REQUIREMENT(ROOM, FPP_SYMBOL(1), 1, 0));

        // The trees come up in this order whatever their candidates.
        module->flex = [this](FPP_CELL* top, int& flexibility) { flexibility = rank.at(top->name()); };
        module->sort = [](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [](const FPP_LOCATION* x, const FPP_LOCATION* y) { return x->name() < y->name(); });
        };
    }

    // Cells w0 and w1 may take any of s0..s3, cells n0 and n1 only s0 or s1; eight
    // fillers come between them (the plain search tries every combination of them for
    // each of the eight ways w0 and w1 go wrong, below its bound). The natural choices (w0 on s0, w1 on s1) leave n0 and n1
    // no location, though w0 and w1 on s2 and s3 leave them theirs.
    static constexpr int s_pigeonhole_fillers = 8;

    void build_pigeonhole() {
        std::vector<FPP_LOCATION*> slots;
        for (int i = 0; i < 4; ++i) slots.push_back(location(("s" + std::to_string(i)).c_str(), STAGE));
        for (int i = 0; i < 2; ++i) slots[static_cast<size_t>(i)]->add_resource(FPP_RESOURCE::create_consumable(ZQ, FPP_SYMBOL(1), 1, 1), true);
        for (int f = 0; f < s_pigeonhole_fillers; ++f)
            for (int i = 0; i < 2; ++i) {
                FPP_LOCATION* made = location(("f" + std::to_string(f) + "." + std::to_string(i)).c_str(), FILLER);
                made->add_resource(FPP_RESOURCE::create_consumable(SLOT, FPP_SYMBOL(f), 1, 1), true);
            }
        rank = {{"w0", 1}, {"w1", 2}, {"n0", 1000}, {"n1", 1001}};
        cell("w0", STAGE);
        cell("w1", STAGE);
        for (int f = 0; f < s_pigeonhole_fillers; ++f) {
            const std::string name = "f" + std::to_string(f);
            cell(name.c_str(), FILLER)->add_requirement(FPP_REQUIREMENT(SLOT, FPP_SYMBOL(f), 1, 0));
            rank[name] = 10 + f;
        }
        cell("n0", STAGE)->add_requirement(FPP_REQUIREMENT(ZQ, FPP_SYMBOL(1), 1, 0));
        cell("n1", STAGE)->add_requirement(FPP_REQUIREMENT(ZQ, FPP_SYMBOL(1), 1, 0));
        module->flex = [this](FPP_CELL* top, int& flexibility) { flexibility = rank.at(top->name()); };
        module->sort = [](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [](const FPP_LOCATION* x, const FPP_LOCATION* y) { return x->name() < y->name(); });
        };
    }

    // Five cells over wires PA, PB and Q of one signal each. T (only at lt) reaches K at
    // k1 over PA or at k2 over Q; S (only at ls) leaves over PA or PB, its default way
    // out being u, and its sinks D1 (only at d1, reached from PA and PB) and D2 (only at
    // e2, reached from PA alone) must share the exit S's first route takes. With K on k1
    // holding PA, S's route to D1 takes PB and leaves D2 nothing: why is T's route, not S.
    void build_shared_exit() {
        FPP_LOCATION* lt = location("lt", sym("T_SITE"));
        FPP_LOCATION* k1 = location("k1", sym("K_SITE"));
        FPP_LOCATION* k2 = location("k2", sym("K_SITE"));
        FPP_LOCATION* ls = location("ls", sym("S_SITE"));
        FPP_LOCATION* d1 = location("d1", sym("D1_SITE"));
        FPP_LOCATION* e2 = location("e2", sym("D2_SITE"));
        FPP_LOCATION* u = location("u", sym("U_SITE"), nullptr, true);
        FPP_RR_NODE* pa = wire("PA");
        FPP_RR_NODE* pb = wire("PB");
        FPP_RR_NODE* q = wire("Q");
        node(lt, "OUT")->add_fanout(pa);
        lt->rr_node(sym("OUT"))->add_fanout(q);
        pa->add_fanout(node(k1, "IN"));
        q->add_fanout(node(k2, "IN"));
        node(ls, "OUT")->add_fanout(pa);
        ls->rr_node(sym("OUT"))->add_fanout(pb);
        pa->add_fanout(node(u, "IN"));
        pb->add_fanout(u->rr_node(sym("IN")));
        pa->add_fanout(node(d1, "IN"));
        pb->add_fanout(d1->rr_node(sym("IN")));
        pa->add_fanout(node(e2, "IN"));
        ls->rr_node(sym("OUT"))->add_default_dest(u->rr_node(sym("IN")));
        FPP_CELL* t = cell("T", sym("T_SITE"));
        FPP_CELL* k = cell("K", sym("K_SITE"));
        FPP_CELL* s = cell("S", sym("S_SITE"));
        link(t, "OUT", k, "IN");
        link(s, "OUT", cell("D1", sym("D1_SITE")), "IN");
        link(s, "OUT", cell("D2", sym("D2_SITE")), "IN");
        rank = {{"T", 1}, {"K", 2}, {"S", 3}, {"D1", 4}, {"D2", 5}};
        module->flex = [this](FPP_CELL* top, int& flexibility) { flexibility = rank.at(top->name()); };
        module->sort = [](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [](const FPP_LOCATION* x, const FPP_LOCATION* y) { return x->name() < y->name(); });
        };
    }

    // Four counters on sites k0..k3, whose outputs rotate onto wires r0..r3 of one signal
    // each (site k<i> reaches r<i> and r<i+1>), and each counter's two sinks on sites
    // t0..t11 that some wires reach. A counter whose sinks sit behind two wires takes both,
    // which only a later counter's sinks show: the plain search tries thousands of
    // arrangements of the sinks before it moves a counter.
    void build_crossbar() {
        static const std::vector<std::vector<int>> s_reached = {
            {0, 5, 6, 7, 8, 9}, {0, 4, 7, 8, 10, 11}, {1, 4, 5, 6, 7, 9, 11}, {2, 3, 4, 7, 8, 9, 11}};
        std::vector<FPP_LOCATION*> counters;
        for (int i = 0; i < 4; ++i) counters.push_back(location(("k" + std::to_string(i)).c_str(), STAGE));
        std::vector<FPP_LOCATION*> sinks;
        for (int i = 0; i < 12; ++i) sinks.push_back(location(("t" + std::to_string(i)).c_str(), FILLER));
        std::vector<FPP_RR_NODE*> wires;
        for (int i = 0; i < 4; ++i) wires.push_back(wire(("r" + std::to_string(i)).c_str()));
        for (int i = 0; i < 4; ++i) {
            FPP_RR_NODE* out = node(counters[static_cast<size_t>(i)], "OUT");
            out->add_fanout(wires[static_cast<size_t>(i)]);
            out->add_fanout(wires[static_cast<size_t>((i + 1) % 4)]);
        }
        for (FPP_LOCATION* sink : sinks) node(sink, "IN");
        for (size_t w = 0; w < wires.size(); ++w)
            for (int t : s_reached[w]) wires[w]->add_fanout(sinks[static_cast<size_t>(t)]->rr_node(sym("IN")));
        for (int i = 0; i < 4; ++i) {
            FPP_CELL* counter = cell(("C" + std::to_string(i)).c_str(), STAGE);
            rank[counter->name()] = i;
        }
        for (int i = 0; i < 8; ++i) {
            FPP_CELL* sink = cell(("S" + std::to_string(i)).c_str(), FILLER);
            rank[sink->name()] = 4 + i;
        }
        for (int i = 0; i < 8; ++i)
            link(design->get_cells()[static_cast<size_t>(i / 2)], "OUT", design->get_cells()[static_cast<size_t>(4 + i)],
                 "IN");
        module->flex = [this](FPP_CELL* top, int& flexibility) { flexibility = rank.at(top->name()); };
        module->sort = [](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [](const FPP_LOCATION* x, const FPP_LOCATION* y) { return x->name() < y->name(); });
        };
    }

    // Fillers f0..f<n-1> of two locations each, ranked from 10 on, that nothing else needs.
    void add_fillers(int fillers) {
        for (int f = 0; f < fillers; ++f) {
            const std::string name = "f" + std::to_string(f);
            for (int i = 0; i < 2; ++i) {
                FPP_LOCATION* made = location((name + "." + std::to_string(i)).c_str(), FILLER);
                made->add_resource(FPP_RESOURCE::create_consumable(SLOT, FPP_SYMBOL(f), 1, 1), true);
            }
            cell(name.c_str(), FILLER)->add_requirement(FPP_REQUIREMENT(SLOT, FPP_SYMBOL(f), 1, 0));
            rank[name] = 10 + f;
        }
    }
    void order_by_rank_and_name() {
        module->flex = [this](FPP_CELL* top, int& flexibility) { flexibility = rank.at(top->name()); };
        module->sort = [](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [](const FPP_LOCATION* x, const FPP_LOCATION* y) { return x->name() < y->name(); });
        };
    }

    // Sites s0..s<sites-1>, each of which holds one cell: exclusive ones, or shareable ones
    // with room for one. Cells p0..p<pigeons-1> may go to any of them, in that order; with
    // `pinned`, a cell placed before the search holds s0.
    void build_pigeons(int sites, int pigeons, bool exclusive, bool pinned) {
        std::vector<FPP_LOCATION*> made;
        for (int i = 0; i < sites; ++i) {
            made.push_back(location(("s" + std::to_string(i)).c_str(), STAGE, nullptr, !exclusive));
            if (!exclusive) made.back()->add_resource(FPP_RESOURCE::create_consumable(ROOM, FPP_SYMBOL(1), 1, 1), true);
        }
        if (pinned) {
            FPP_CELL* pin = cell("pin", STAGE);
            if (!exclusive) pin->add_requirement(FPP_REQUIREMENT(ROOM, FPP_SYMBOL(1), 1, 0));
            pins.emplace_back(pin, made.front());
            rank["pin"] = 0;
        }
        for (int i = 0; i < pigeons; ++i) {
            const std::string name = "p" + std::to_string(i);
            FPP_CELL* pigeon = cell(name.c_str(), STAGE);
            if (!exclusive) pigeon->add_requirement(FPP_REQUIREMENT(ROOM, FPP_SYMBOL(1), 1, 0));
            rank[name] = 1 + i;
        }
        order_by_rank_and_name();
    }

    // Places the design afresh (every cell off its location first) and tells what happened.
    struct RUN {
        bool placed = false;
        std::string placement;
        FPP_PLACE_COUNTS counts;
        std::vector<std::string> messages;
    };
    RUN place(bool backjumping) {
        for (FPP_CELL* each : design->get_cells())
            if (each->location() != nullptr) fpp_std_unplace(each, nullptr);
        // As the world was before any placement: a cell taken off leaves its port's default route.
        for (FPP_RR_NODE* each : device.rr_nodes_with_default_dests()) fpp_unroute_default(each);
        for (const auto& [pinned, at] : pins) EXPECT_TRUE(pinned->place(at)) << pinned->name();
        MSG_LOG::get().clear();
        fpp_place_set_backjumping(backjumping);
        RUN run;
        run.placed = fpp_std_place(design, &device, true);
        fpp_place_set_backjumping(true);
        run.placement = placement();
        run.counts = fpp_last_place_counts();
        run.messages = capture.texts();
        return run;
    }

    std::map<std::string, int> rank;
    // Cells placed before each search.
    std::vector<std::pair<FPP_CELL*, FPP_LOCATION*>> pins;
    FPP_SYMBOL STAGE = sym("STAGE"), MEMBER = sym("MEMBER"), FILLER = sym("FILLER");
    FPP_SYMBOL ZQ = sym("ZQ"), SLOT = sym("SLOT"), ROOM = sym("ROOM"), ZQ_SITE = sym("ZQ_SITE");
};

TEST_F(FppBackjumpTest, ADeadEndCausedThreeDecisionsBackIsPlacedInFewStepsAndAsThePlainSearchPlacesIt) {
    build(true);
    const RUN jumping = place(true);
    ASSERT_TRUE(jumping.placed) << testing::PrintToString(jumping.messages);
    std::string expected = "a@a1 b@b1 c@c1 m0@z2 m1@z3";
    for (int f = 0; f < s_fillers; ++f) expected += " f" + std::to_string(f) + "@f" + std::to_string(f) + ".0";
    expected += " z@z0";
    EXPECT_EQ(jumping.placement, expected);
    // z's dead ends go back to the members, the members' to c, c's to b, b's to a; the
    // fillers in between are never tried again.
    EXPECT_LE(jumping.counts.backtracks, 10);
    EXPECT_GE(jumping.counts.skipped, s_fillers);
    EXPECT_GE(jumping.counts.learnt, 1);

    // The plain search finds the same placement after every combination of the fillers.
    const RUN plain = place(false);
    ASSERT_TRUE(plain.placed);
    EXPECT_EQ(plain.placement, expected);
    EXPECT_GE(plain.counts.backtracks, 1 << s_fillers);
    EXPECT_EQ(plain.counts.skipped, 0);
    EXPECT_GT(plain.counts.tries, 50 * jumping.counts.tries);

    for (int again = 0; again < 3; ++again) {
        const RUN repeated = place(true);
        EXPECT_EQ(repeated.placement, jumping.placement);
        EXPECT_EQ(repeated.counts.tries, jumping.counts.tries);
        EXPECT_EQ(repeated.counts.backtracks, jumping.counts.backtracks);
    }
}

TEST_F(FppBackjumpTest, ACellNoDecisionCanHelpIsNamedAtOnce) {
    // Without member locations below c1, c and its members end on z0 and z1 in every
    // placement and z has no location left.
    build(false);
    module->explain = false;
    const RUN first = place(true);
    EXPECT_FALSE(first.placed);
    ASSERT_EQ(first.messages.size(), 1u) << testing::PrintToString(first.messages);
    EXPECT_EQ(first.messages[0].rfind("Cannot place z: ", 0), 0u) << first.messages[0];
    EXPECT_LE(first.counts.backtracks, 10);
    // Nothing the search placed stays.
    for (const FPP_CELL* each : design->get_cells()) EXPECT_EQ(each->location(), nullptr) << each->name();
    for (int again = 0; again < 2; ++again) {
        const RUN repeated = place(true);
        EXPECT_FALSE(repeated.placed);
        EXPECT_EQ(repeated.messages, first.messages);
        EXPECT_EQ(repeated.counts.tries, first.counts.tries);
    }
}

TEST_F(FppBackjumpTest, APigeonholeIsRefusedAtTheDecisionThatMakesIt) {
    build_pigeonhole();
    const RUN first = place(true);
    ASSERT_TRUE(first.placed) << testing::PrintToString(first.messages);
    std::string expected = "w0@s2 w1@s3";
    for (int f = 0; f < s_pigeonhole_fillers; ++f) expected += " f" + std::to_string(f) + "@f" + std::to_string(f) + ".0";
    expected += " n0@s0 n1@s1";
    EXPECT_EQ(first.placement, expected);
    // w0 and w1 never take s0 or s1, so no cell runs out of locations.
    EXPECT_EQ(first.counts.backtracks, 0);
    EXPECT_LE(first.counts.tries, 6 + s_pigeonhole_fillers + 2);
    for (int again = 0; again < 2; ++again) {
        const RUN repeated = place(true);
        EXPECT_EQ(repeated.placement, first.placement);
        EXPECT_EQ(repeated.counts.tries, first.counts.tries);
    }
    // The plain search places them too, after every combination of the fillers.
    const RUN plain = place(false);
    ASSERT_TRUE(plain.placed);
    EXPECT_EQ(plain.placement, expected);
    EXPECT_GE(plain.counts.backtracks, 1 << s_pigeonhole_fillers);
}

TEST_F(FppBackjumpTest, AnExitForcedByAnotherSignalsRouteBlamesThatRouteToo) {
    build_shared_exit();
    const std::string expected = "T@lt K@k2 S@ls D1@d1 D2@e2";
    const RUN plain = place(false);
    ASSERT_TRUE(plain.placed) << testing::PrintToString(plain.messages);
    EXPECT_EQ(plain.placement, expected);
    EXPECT_EQ(plain.counts.backtracks, 2);
    for (int again = 0; again < 2; ++again) {
        const RUN jumping = place(true);
        ASSERT_TRUE(jumping.placed) << testing::PrintToString(jumping.messages);
        EXPECT_EQ(jumping.placement, expected);
        EXPECT_LE(jumping.counts.backtracks, plain.counts.backtracks);
    }
}

TEST_F(FppBackjumpTest, ASearchLongerThanASliceKeepsWhatItFoundAcrossProbes) {
    build_crossbar();
    const RUN plain = place(false);
    ASSERT_TRUE(plain.placed) << testing::PrintToString(plain.messages);
    // Longer than a slice of the default search before its first probe.
    EXPECT_GT(plain.counts.backtracks, FPP_PLACE_RUN_BACKTRACKS + 12);
    const RUN first = place(true);
    ASSERT_TRUE(first.placed) << testing::PrintToString(first.messages);
    EXPECT_LE(first.counts.backtracks, 2 * plain.counts.backtracks);
    const RUN again = place(true);
    EXPECT_EQ(again.placement, first.placement);
    EXPECT_EQ(again.counts.tries, first.counts.tries);
}

TEST_F(FppBackjumpTest, ARouteBlockedByAnEarlierRouteGoesBackToThatRoutePastTheCellsBetween) {
    // A reaches its sink SA over wire w or x, B only over w, both of one signal each. A's
    // natural choice a0 takes w, which only SB, placed after the fillers, finds full.
    const FPP_SYMBOL SOURCE_A = sym("SOURCE_A"), SOURCE_B = sym("SOURCE_B");
    FPP_LOCATION* a0 = location("a0", SOURCE_A);
    FPP_LOCATION* a1 = location("a1", SOURCE_A);
    FPP_LOCATION* b0 = location("b0", SOURCE_B);
    FPP_LOCATION* sa = location("sa", MEMBER);
    FPP_LOCATION* sb = location("sb", ZQ_SITE);
    FPP_RR_NODE* w = wire("w");
    FPP_RR_NODE* x = wire("x");
    node(a0, "OUT")->add_fanout(w);
    node(a1, "OUT")->add_fanout(x);
    node(b0, "OUT")->add_fanout(w);
    w->add_fanout(node(sa, "IN"));
    x->add_fanout(sa->rr_node(sym("IN")));
    w->add_fanout(node(sb, "IN"));
    FPP_CELL* a = cell("A", SOURCE_A);
    link(a, "OUT", cell("SA", MEMBER), "IN");
    add_fillers(s_fillers);
    FPP_CELL* b = cell("B", SOURCE_B);
    link(b, "OUT", cell("SB", ZQ_SITE), "IN");
    rank["A"] = 1;
    rank["SA"] = 2;
    rank["B"] = 100;
    rank["SB"] = 101;
    order_by_rank_and_name();

    std::string expected = "A@a1 SA@sa";
    for (int f = 0; f < s_fillers; ++f) expected += " f" + std::to_string(f) + "@f" + std::to_string(f) + ".0";
    expected += " B@b0 SB@sb";
    const RUN jumping = place(true);
    ASSERT_TRUE(jumping.placed) << testing::PrintToString(jumping.messages);
    EXPECT_EQ(jumping.placement, expected);
    EXPECT_LE(jumping.counts.backtracks, 5);
    EXPECT_GE(jumping.counts.skipped, s_fillers);
    const RUN plain = place(false);
    ASSERT_TRUE(plain.placed);
    EXPECT_EQ(plain.placement, expected);
    EXPECT_GE(plain.counts.backtracks, 1 << s_fillers);
}

TEST_F(FppBackjumpTest, AClusterIsRefusedWhereTheLocationsBelowAreTaken) {
    // Two groups of two pads each, and two clusters of two pads: the second cluster tried
    // on the first group finds its pads taken and goes to the other at once.
    for (const char* group : {"g0", "g1"}) {
        FPP_LOCATION* made = location(group, STAGE, nullptr, true);
        for (const char* pad : {".p0", ".p1"}) location((std::string(group) + pad).c_str(), MEMBER, made);
    }
    for (const char* top : {"K1", "K2"}) {
        FPP_CELL* cluster = cell(top, STAGE);
        for (const char* member : {"a", "b"}) cell((std::string(top) + member).c_str(), MEMBER, cluster);
        rank[top] = top[1] - '0';
    }
    order_by_rank_and_name();
    for (const bool backjumping : {true, false}) {
        const RUN run = place(backjumping);
        ASSERT_TRUE(run.placed) << testing::PrintToString(run.messages);
        EXPECT_EQ(run.placement, "K1@g0 K1a@g0.p0 K1b@g0.p1 K2@g1 K2a@g1.p0 K2b@g1.p1");
        EXPECT_EQ(run.counts.backtracks, 0);
    }
}

TEST_F(FppBackjumpTest, CellsThatShareLocationsTwoLinksAwayAreRefusedAtTheChoiceThatShutsThemOut) {
    // Per copy: A picks a side; its sink B (placed after the D) can then only be on that
    // side's b, whose sinks D0.. need dividers of that side: the left has one fewer than
    // there are D. A on the left (the natural choice) leaves a D without a divider, which
    // neither the D's lists nor the matching show unless the narrowing follows B's list on
    // to them. The first copy is solved by going back to its A after some dead ends; the
    // second would try every arrangement of its eight D on the left first.
    std::string expected;
    int first_rank = 1;
    for (const auto& [copy, dividers] : std::vector<std::pair<std::string, int>>{{"p", 5}, {"q", 8}}) {
        const FPP_SYMBOL A_SITE = sym("A_SITE"), B_SITE = sym("B_SITE"), D_SITE = sym("D_SITE");
        for (const char* side : {"L", "R"}) {
            FPP_LOCATION* a = location((copy + "a" + side).c_str(), A_SITE);
            FPP_LOCATION* b = location((copy + "b" + side).c_str(), B_SITE);
            node(a, "OUT")->add_fanout(node(b, "IN"));
            FPP_RR_NODE* out = node(b, "OUT");
            const int count = side[0] == 'L' ? dividers - 1 : dividers;
            for (int i = 0; i < count; ++i)
                out->add_fanout(node(location((copy + "d" + side + std::to_string(i)).c_str(), D_SITE), "IN"));
        }
        FPP_CELL* a = cell((copy + "A").c_str(), A_SITE);
        FPP_CELL* b = cell((copy + "B").c_str(), B_SITE);
        link(a, "OUT", b, "IN");
        rank[copy + "A"] = first_rank;
        rank[copy + "B"] = first_rank + dividers + 1;
        expected += (expected.empty() ? "" : " ") + copy + "A@" + copy + "aR " + copy + "B@" + copy + "bR";
        for (int i = 0; i < dividers; ++i) {
            const std::string name = copy + "D" + std::to_string(i);
            link(b, "OUT", cell(name.c_str(), D_SITE), "IN");
            rank[name] = first_rank + 1 + i;
            expected += " " + name + "@" + copy + "dR" + std::to_string(i);
        }
        first_rank += dividers + 2;
    }
    order_by_rank_and_name();
    const RUN run = place(true);
    ASSERT_TRUE(run.placed) << testing::PrintToString(run.messages);
    EXPECT_EQ(run.placement, expected);
    EXPECT_LT(run.counts.backtracks, FPP_PLACE_RUN_BACKTRACKS);
}

TEST_F(FppBackjumpTest, CellsBoundToExclusiveLocationsThatOutnumberThemAreExplainedAfterOneSlice) {
    // Eight cells for the seven sites a pinned cell leaves: no placement exists, which the
    // search would learn only after every arrangement of seven cells. It goes on for the
    // dead ends of one slice, to find what explains the failure, and stops there.
    build_pigeons(8, 8, true, true);
    module->explain = false;
    const RUN run = place(true);
    EXPECT_FALSE(run.placed);
    EXPECT_FALSE(run.counts.gave_up);
    EXPECT_EQ(run.counts.backtracks, FPP_PLACE_RUN_BACKTRACKS);
    EXPECT_EQ(run.messages,
              std::vector<std::string>{"Cannot place p7: requirement TYPE STAGE of p7: the location's resource is used up"});
    EXPECT_EQ(run.placement, "pin@s0 p0@- p1@- p2@- p3@- p4@- p5@- p6@- p7@-");
    const RUN again = place(true);
    EXPECT_EQ(again.messages, run.messages);
    EXPECT_EQ(again.counts.tries, run.counts.tries);
}

TEST_F(FppBackjumpTest, ASearchStoppedAtItsBoundSaysSoNamingTheCellItWasPlacing) {
    // Eight cells for seven sites that hold one cell each through a resource, which the
    // matching does not see: the search goes through their arrangements until a bound.
    build_pigeons(7, 8, false, false);
    const std::regex stopped("Cannot place (p[0-7]): the search for a placement stopped at its bound after ([0-9]+) "
                             "tries, while placing it");
    struct CASE {
        int backtracks;
        long tries;
    } cases[] = {{20, -1}, {-1, 50}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.backtracks) + " " + std::to_string(c.tries));
        fpp_place_set_bounds(c.backtracks, c.tries);
        const RUN run = place(true);
        const RUN again = place(true);
        fpp_place_set_bounds(-1, -1);
        EXPECT_FALSE(run.placed);
        EXPECT_TRUE(run.counts.gave_up);
        // The bound met, not the other: dead ends besides ten per cell, or tries besides twenty.
        if (c.backtracks >= 0) {
            EXPECT_EQ(run.counts.backtracks, c.backtracks + 10 * 8 + 1);
        } else {
            EXPECT_EQ(run.counts.tries, c.tries + 20 * 8 + 1);
        }
        // Its own words rather than the module's explanation of a cell's refusals.
        ASSERT_EQ(run.messages.size(), 1u) << testing::PrintToString(run.messages);
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(run.messages[0], parts, stopped)) << run.messages[0];
        EXPECT_EQ(parts[2].str(), std::to_string(run.counts.tries));
        EXPECT_NE(run.placement.find(parts[1].str() + "@-"), std::string::npos) << run.placement;
        EXPECT_EQ(capture.records()[0].number, 172000u);
        EXPECT_EQ(again.messages, run.messages);
    }
}

TEST_F(FppBackjumpTest, PlacingACellWithItsMembersThatStopsAtItsBoundSaysSoToo) {
    // Eight members for the seven sites below their cluster's location, each holding one.
    FPP_LOCATION* group = location("g", STAGE);
    for (int i = 0; i < 7; ++i)
        location(("g.s" + std::to_string(i)).c_str(), MEMBER, group, true)
            ->add_resource(FPP_RESOURCE::create_consumable(ROOM, FPP_SYMBOL(1), 1, 1), true);
    FPP_CELL* cluster = cell("K", STAGE);
    for (int i = 0; i < 8; ++i)
        cell(("m" + std::to_string(i)).c_str(), MEMBER, cluster)->add_requirement(FPP_REQUIREMENT(ROOM, FPP_SYMBOL(1), 1, 0));
    fpp_place_set_bounds(20, -1);
    const bool placed = fpp_std_place(cluster, group, true, true);
    fpp_place_set_bounds(-1, -1);
    EXPECT_FALSE(placed);
    const FPP_PLACE_COUNTS counts = fpp_last_place_counts();
    EXPECT_TRUE(counts.gave_up);
    ASSERT_EQ(capture.texts().size(), 1u) << testing::PrintToString(capture.texts());
    EXPECT_TRUE(std::regex_match(capture.texts()[0],
                                 std::regex("Cannot place m[0-7]: the search for a placement stopped at its bound after " +
                                            std::to_string(counts.tries) + " tries, while placing it")))
        << capture.texts()[0];
    EXPECT_EQ(placement(), "K@- m0@- m1@- m2@- m3@- m4@- m5@- m6@- m7@-");
}

}  // namespace
