// Constraint propagation: candidates narrowed by regions, links and trees, cells with a
// single candidate placed, failures explained, and an attempt undone by rollback.
#include <gtest/gtest.h>

#include <climits>

#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_resource.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// A cell's candidates by name, and the same ids as checking every location in full.
void expect_full_check_candidates(const FPP_PROPAGATION& propagation, const FPP_DEVICE& device, FPP_CELL* cell,
                                  const std::string& expected, const std::string& context) {
    std::string listed;
    for (int id : propagation.candidates(cell)->ids)
        listed += (listed.empty() ? "" : " ") + propagation.location(id)->name();
    EXPECT_EQ(listed, expected) << context;
    std::vector<int> fitting;
    for (FPP_LOCATION* each : device.locations())
        if (fpp_fit_kind(cell, each).ok()) fitting.push_back(each->id());
    EXPECT_EQ(propagation.candidates(cell)->ids, fitting) << context;
}

// Pads p0 and p1 feed buffer b0; pad p2 feeds buffer b1 through wire w.
class FppPropagateTest : public FppPlacerTest {
protected:
    void SetUp() override {
        for (const char* name : {"p0", "p1", "p2"}) pads.push_back(location(name, PAD));
        for (const char* name : {"b0", "b1"}) buffers.push_back(location(name, BUF));
        for (FPP_LOCATION* each : buffers) node(each, "IN");
        w = wire("w");
        node(pads[0], "OUT")->add_fanout(buffers[0]->rr_node(sym("IN")));
        node(pads[1], "OUT")->add_fanout(buffers[0]->rr_node(sym("IN")));
        node(pads[2], "OUT")->add_fanout(w);
        w->add_fanout(buffers[1]->rr_node(sym("IN")));
        a = cell("a", PAD);
        x = cell("x", BUF);
        y = cell("y", BUF);
        joined = link(a, "OUT", x, "IN");
    }

    FPP_SYMBOL PAD = sym("PAD"), BUF = sym("BUF");
    std::vector<FPP_LOCATION*> pads, buffers;
    FPP_RR_NODE* w = nullptr;
    FPP_CELL* a = nullptr;
    FPP_CELL* x = nullptr;
    FPP_CELL* y = nullptr;
    FPP_LINK* joined = nullptr;
};

TEST_F(FppPropagateTest, NarrowingLeavesSingleCandidatesWhichArePlacedInTurn) {
    a->set_region_constraint(new FPP_REGION_CONSTRAINT(pads[2], nullptr, "assigned to p2"));
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    // The region leaves "a" on p2, whose wire only reaches b1 for "x"; that leaves b0 to "y".
    EXPECT_EQ(placement(), "a@p2 x@b1 y@b0");
    EXPECT_EQ(module->moves, (std::vector<std::string>{"+a@p2", "+x@b1", "+y@b0"}));
    EXPECT_TRUE(fpp_is_link_routed(joined));
    EXPECT_TRUE(capture.has_debug_line_containing("placed 3 cells with a single candidate"));
    // Nothing is left to place.
    EXPECT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(module->moves.size(), 3u);
}

TEST_F(FppPropagateTest, ACellLeftWithoutCandidateIsExplainedForItsLinkOrItsTree) {
    a->set_region_constraint(new FPP_REGION_CONSTRAINT(pads[2], nullptr, "assigned to p2"));
    w->set_cost(INT_MAX);
    EXPECT_FALSE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"link x a.OUT>x.IN 3"});
    EXPECT_EQ(placement(), "a@- x@- y@-");

    // A child whose type the device lacks is asked of its cluster.
    w->reset_cost();
    MSG_LOG::get().clear();
    FPP_CELL* cluster = cell("K", BUF);
    cell("ghost", sym("GHOST"), cluster);
    EXPECT_FALSE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"requirement K TYPE GHOST 1"});
}

TEST_F(FppPropagateTest, AFailedAttemptFromEarlierPlacementsIsRolledBackExactly) {
    // As a rapid recompile does: earlier placements that no longer route are tried quietly
    // and undone.
    const std::string before = state();
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const int mark = manager->mark();
    ASSERT_TRUE(a->place(pads[0]));
    ASSERT_TRUE(x->place(buffers[1]));
    EXPECT_FALSE(fpp_propagate_constraints(design, &device, false));
    EXPECT_FALSE(fpp_std_place(design, &device, false));
    EXPECT_TRUE(capture.texts().empty());
    manager->rollback(mark);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(placement(), "a@- x@- y@-");

    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    std::vector<FPP_RR_NODE*> route;
    fpp_get_route(*joined, route);
    ASSERT_EQ(route.size() >= 2, true);
    EXPECT_EQ(route.front()->location(), a->location());
    EXPECT_EQ(route.back()->location(), x->location());
    EXPECT_NE(x->location(), y->location());
}

// Placement goes on from the propagation's lists only while nothing changed since: an
// edit or an undo in between is seen as a fresh propagation would see it.
TEST_F(FppPropagateTest, PlacementSeesWhatChangedSinceThePropagation) {
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(placement(), "a@- x@- y@-");
    a->set_region_constraint(new FPP_REGION_CONSTRAINT(pads[2], nullptr, "assigned to p2"));
    w->set_cost(INT_MAX);
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"link x a.OUT>x.IN 3"});
    EXPECT_EQ(placement(), "a@- x@- y@-");

    w->reset_cost();
    MSG_LOG::get().clear();
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const int mark = manager->mark();
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(placement(), "a@p2 x@b1 y@b0");
    manager->rollback(mark);
    y->add_requirement(FPP_REQUIREMENT(sym("GHOST"), sym("ANY"), 1, 0));
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_EQ(capture.texts().front().rfind("requirement y GHOST", 0), 0u) << capture.texts().front();
    EXPECT_EQ(placement(), "a@- x@- y@-");
}

// A group's amount sums its members' pads, and the group location's summary reads what its
// pads have left: members placed first (before the propagation, or by it for a single
// candidate) took their pads for the group, which must not count them twice. A pad taken by
// a cell from outside the group still counts against it. Group "free" asks the same and
// comes first, so it would settle where "pinned" fits, were they of one kind.
TEST_F(FppPlacerTest, AGroupCountsThePadsItsPlacedMembersTookAsItsOwn) {
    const struct {
        const char* name;
        bool placed_first;
        bool outsider;
        // Each cell's group location, "-" when unplaced.
        const char* groups;
    } cases[] = {
        {"members pinned", false, false,
         "free.m0@g1 free.m1@g1 free.m2@g1 free@g1 pinned.m0@g0 pinned.m1@g0 pinned.m2@g0 pinned@g0"},
        {"members placed first", true, false,
         "free.m0@g1 free.m1@g1 free.m2@g1 free@g1 pinned.m0@g0 pinned.m1@g0 pinned.m2@g0 pinned@g0"},
        {"a pad taken from outside", false, true,
         "free.m0@- free.m1@- free.m2@- free@- pinned.m0@- pinned.m1@- pinned.m2@- pinned@-"},
    };
    const FPP_SYMBOL GROUP = sym("GROUP"), PAD = sym("PAD"), BONDED = sym("BONDED");
    std::vector<std::vector<FPP_LOCATION*>> pads(2);
    for (int g = 0; g < 2; ++g) {
        const std::string group_name = "g" + std::to_string(g);
        FPP_LOCATION* group = location(group_name.c_str(), GROUP);
        std::vector<FPP_RESOURCE*> parts;
        for (int p = 0; p < 3; ++p) {
            FPP_LOCATION* pad = location((group_name + ".p" + std::to_string(p)).c_str(), PAD, group);
            parts.push_back(FPP_RESOURCE::create_consumable(BONDED, FPP_NULL, 1, 1));
            pad->add_resource(parts.back(), true);
            pads[static_cast<size_t>(g)].push_back(pad);
        }
        group->add_resource(FPP_RESOURCE::create_sum_constant(parts, BONDED), true);
    }
    // Members come before their group, as clusters do before the group made of them.
    std::vector<FPP_CELL*> pinned;
    for (const char* name : {"free", "pinned"}) {
        std::vector<FPP_CELL*> members;
        for (int m = 0; m < 3; ++m) {
            members.push_back(cell((std::string(name) + ".m" + std::to_string(m)).c_str(), PAD));
            members.back()->add_requirement(FPP_REQUIREMENT(BONDED, FPP_NULL, 1, 0));
            if (name[0] == 'p' && m < 2) pinned.push_back(members.back());
        }
        FPP_CELL* group = cell(name, GROUP);
        group->add_requirement(FPP_REQUIREMENT(BONDED, FPP_NULL, 3, 0));
        for (FPP_CELL* member : members) group->add_child(member);
    }
    const auto groups = [this]() {
        std::string text;
        for (const FPP_CELL* each : design->get_cells()) {
            if (each->name() == "outsider") continue;
            const std::string at = where(each);
            text += (text.empty() ? "" : " ") + each->name() + "@" + at.substr(0, at.find('.'));
        }
        return text;
    };
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MSG_LOG::get().clear();
        const int mark = manager->mark();
        for (size_t m = 0; m < pinned.size(); ++m) {
            pinned[m]->set_region_constraint(new FPP_REGION_CONSTRAINT(pads[0][m], nullptr, "pinned"));
            if (c.placed_first) {
                ASSERT_TRUE(pinned[m]->place(pads[0][m]));
            }
        }
        if (c.outsider) {
            FPP_CELL* outsider = cell("outsider", PAD);
            outsider->add_requirement(FPP_REQUIREMENT(BONDED, FPP_NULL, 1, 0));
            ASSERT_TRUE(outsider->place(pads[0][2]));
        }
        const bool placed = fpp_propagate_constraints(design, &device, true) && fpp_std_place(design, &device, true);
        EXPECT_EQ(placed, !c.outsider) << ::testing::PrintToString(capture.texts());
        EXPECT_EQ(groups(), c.groups);
        if (placed) {
            EXPECT_EQ(where(pinned[0]), "g0.p0");
            EXPECT_EQ(where(pinned[1]), "g0.p1");
        } else {
            ASSERT_EQ(capture.texts().size(), 1u);
            EXPECT_EQ(capture.texts().front().rfind("requirement pinned ", 0), 0u) << capture.texts().front();
        }
        manager->rollback(mark);
    }
}

// Forced placements that arrive one at a time: slot j offers values j and j + 1, cell k asks
// for k, so each placement leaves the next cell one slot.
TEST_F(FppPlacerTest, ForcedPlacementsFollowAChainOneCellAtATime) {
    const FPP_SYMBOL SLOT = sym("SLOT");
    for (int j = 0; j < 5; ++j)
        location(("S" + std::to_string(j)).c_str(), SLOT)
            ->add_resource(FPP_RESOURCE::create_constant(SLOT, {FPP_SYMBOL(j), FPP_SYMBOL(j + 1)}, 1), true);
    for (int k = 4; k >= 0; --k)
        cell(("c" + std::to_string(k)).c_str(), SLOT)->add_requirement(FPP_REQUIREMENT(SLOT, FPP_SYMBOL(k), 1, 0));
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const int mark = manager->mark();
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(placement(), "c4@S4 c3@S3 c2@S2 c1@S1 c0@S0");
    EXPECT_EQ(module->moves, (std::vector<std::string>{"+c0@S0", "+c1@S1", "+c2@S2", "+c3@S3", "+c4@S4"}));
    EXPECT_TRUE(capture.has_debug_line_containing("placed 5 cells with a single candidate"));
    // Each forced placement's own mark is gone; what they placed still rolls back.
    manager->rollback(mark);
    EXPECT_EQ(placement(), "c4@- c3@- c2@- c1@- c0@-");
}

// A long chain: hundreds of kinds of cells and lists, more than the propagation's look-up
// tables start with, so they grow while cells are placed.
TEST_F(FppPlacerTest, ALongChainOfForcedPlacementsPlacesEveryCellOnItsOwnSlot) {
    const FPP_SYMBOL SLOT = sym("SLOT");
    const int length = 300;
    for (int j = 0; j < length; ++j)
        location(("S" + std::to_string(j)).c_str(), SLOT)
            ->add_resource(FPP_RESOURCE::create_constant(SLOT, {FPP_SYMBOL(j), FPP_SYMBOL(j + 1)}, 1), true);
    for (int k = length - 1; k >= 0; --k)
        cell(("c" + std::to_string(k)).c_str(), SLOT)->add_requirement(FPP_REQUIREMENT(SLOT, FPP_SYMBOL(k), 1, 0));
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    for (const FPP_CELL* each : design->get_cells()) {
        ASSERT_NE(each->location(), nullptr) << each->name();
        EXPECT_EQ("S" + each->name().substr(1), each->location()->name());
    }
    EXPECT_TRUE(capture.has_debug_line_containing("placed 300 cells with a single candidate"));
}

// A placement that settles a resource shared by other locations takes them from the cells
// that cannot agree with it.
TEST_F(FppPlacerTest, APlacementThatSettlesASharedResourceNarrowsTheOtherLocationsOfIt) {
    const FPP_SYMBOL PAD = sym("PAD"), VCCIO = sym("VCCIO"), LOW = sym("1.8V"), HIGH = sym("2.5V");
    FPP_LOCATION* bank = location("bank0", sym("BANK"));
    FPP_RESOURCE* shared = FPP_RESOURCE::create_constant(VCCIO, {LOW, HIGH}, 1);
    bank->add_resource(shared, true);
    FPP_LOCATION* p0 = location("p0", PAD, bank);
    p0->add_resource(shared, false);
    location("p1", PAD, bank)->add_resource(shared, false);
    location("p2", PAD)->add_resource(FPP_RESOURCE::create_constant(VCCIO, {LOW, HIGH}, 1), true);
    FPP_CELL* high = cell("high", PAD);
    high->add_requirement(FPP_REQUIREMENT(VCCIO, HIGH, 1, 0));
    high->set_region_constraint(new FPP_REGION_CONSTRAINT(p0, nullptr, "assigned to p0"));
    cell("low", PAD)->add_requirement(FPP_REQUIREMENT(VCCIO, LOW, 1, 0));
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(placement(), "high@p0 low@p2");
}

// A cell's first candidates are the locations of its type that fit it, whichever of its
// hard requirements (or its type) is offered at the fewest locations, and whatever order
// they come in: open to any value everywhere, listed by a few, on other types too.
TEST_F(FppPlacerTest, FirstCandidatesAreTheLocationsOfTheTypeWhereEveryHardRequirementIsOffered) {
    const FPP_SYMBOL PAD = sym("PAD"), BUF = sym("BUF"), BANK = sym("BANK"), GROUP = sym("GROUP"), OWNER = sym("OWNER");
    for (int i = 0; i < 12; ++i) {
        FPP_LOCATION* pad = location(("p" + std::to_string(i)).c_str(), PAD);
        const std::string bank = i == 11 ? "B9" : "B" + std::to_string(i % 3);
        pad->add_resource(FPP_RESOURCE::create_constant(BANK, sym(bank.c_str()), 1), true);
        pad->add_resource(FPP_RESOURCE::create_range_option(GROUP, 0, 99, 0, 1), true);
        if (i % 2 == 0) pad->add_resource(FPP_RESOURCE::create_cell(OWNER), true);
    }
    for (int i = 0; i < 4; ++i) {
        FPP_LOCATION* buffer = location(("b" + std::to_string(i)).c_str(), BUF);
        buffer->add_resource(FPP_RESOURCE::create_range_option(GROUP, 0, 99, 0, 1), true);
        buffer->add_resource(FPP_RESOURCE::create_constant(BANK, sym("B0"), 1), true);
    }
    const int HARD = FPP_REQUIREMENT_HARD, WHERE_OFFERED = FPP_REQUIREMENT_WHERE_OFFERED,
              PREFERENCE = FPP_REQUIREMENT_PREFERENCE;
    struct CASE {
        FPP_SYMBOL type;
        std::vector<FPP_REQUIREMENT> requirements;
        std::string expected;
    };
    const CASE cases[] = {
        {PAD, {{GROUP, FPP_SYMBOL(7), 1, HARD}, {BANK, sym("B1"), 1, HARD}}, "p1 p4 p7 p10"},
        {PAD, {{BANK, sym("B0"), 1, HARD}}, "p0 p3 p6 p9"},
        {PAD, {{GROUP, FPP_SYMBOL(4), 1, HARD}, {BANK, sym("B9"), 1, HARD}}, "p11"},
        {PAD, {{GROUP, FPP_SYMBOL(3), 1, HARD}, {OWNER, FPP_SYMBOL(5), 1, HARD}, {BANK, sym("B0"), 1, HARD}}, "p0 p6"},
        {PAD, {{BANK, sym("B2"), 1, PREFERENCE}, {OWNER, FPP_SYMBOL(5), 1, HARD}}, "p0 p2 p4 p6 p8 p10"},
        {BUF, {{GROUP, FPP_SYMBOL(3), 1, HARD}, {BANK, sym("B0"), 1, HARD}}, "b0 b1 b2 b3"},
        {BUF, {{OWNER, FPP_SYMBOL(5), 1, WHERE_OFFERED}, {BANK, sym("B2"), 1, PREFERENCE}, {GROUP, FPP_SYMBOL(1), 1, HARD}},
         "b0 b1 b2 b3"},
    };
    std::vector<FPP_CELL*> cells;
    for (const CASE& each : cases) {
        cells.push_back(cell(("c" + std::to_string(cells.size())).c_str(), each.type));
        for (const FPP_REQUIREMENT& requirement : each.requirements) cells.back()->add_requirement(requirement);
    }
    FPP_PROPAGATION propagation(design);
    FPP_PLACE_ERRORS errors;
    ASSERT_TRUE(propagation.run(&errors));
    for (size_t k = 0; k < cells.size(); ++k)
        expect_full_check_candidates(propagation, device, cells[k], cases[k].expected, cells[k]->name());
}

// The locations a link's other end may take: a node's search serves every port looked for
// from it, but not a search that other symbols bar, nor one in the other direction.
TEST_F(FppPlacerTest, LinkEndsOfOnePortNodeShareASearchOnlyWhereNothingElseDiffers) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST");
    FPP_LOCATION* s0 = location("s0", SRC);
    FPP_LOCATION* s1 = location("s1", SRC);
    FPP_LOCATION* d0 = location("d0", DST);
    FPP_LOCATION* d1 = location("d1", DST);
    FPP_RR_NODE* plain = wire("w");
    FPP_RR_NODE* barred = wire("m");
    barred->mark(sym("NO_M"));
    FPP_RR_NODE* out = node(s0, "OUT");
    out->add_fanout(plain);
    out->add_fanout(barred);
    node(s1, "OUT")->add_fanout(plain);
    plain->add_fanout(node(d0, "A"));
    plain->add_fanout(node(d1, "B"));
    barred->add_fanout(node(d0, "B"));
    FPP_CELL* source = cell("s", SRC);
    FPP_CELL* dest = cell("d", DST);
    struct CASE {
        FPP_LOCATION* from;
        const char* port;
        std::vector<FPP_SYMBOL> symbols;
        bool from_source;
        std::string expected;
    };
    const CASE cases[] = {
        {s0, "A", {}, true, "d0"},
        {s0, "B", {}, true, "d0 d1"},
        {s0, "B", {sym("NO_M")}, true, "d1"},
        {s0, "A", {sym("NO_M")}, true, "d0"},
        {s1, "B", {}, true, "d1"},
        {d0, "B", {}, false, "s0"},
        {d1, "B", {}, false, "s0 s1"},
        {d0, "B", {sym("NO_M")}, false, ""},
    };
    FPP_PROPAGATION propagation(design);
    for (const CASE& each : cases) {
        const FPP_LINK* joined = link(source, "OUT", dest, each.port, each.symbols);
        std::string listed;
        for (int id : propagation.link_ends(each.from, *joined, each.from_source))
            listed += (listed.empty() ? "" : " ") + propagation.location(id)->name();
        EXPECT_EQ(listed, each.expected) << each.from->name() << " " << each.port << " " << each.symbols.size();
    }
}

}  // namespace

namespace {

// Cells asking for many values of one name share what they fit while no resource tells the
// values apart: the first candidates stay those of the full check, for a value a placed cell
// holds, one a resource lists, one out of a range, a null one and a preference, before and
// after a placement changes a resource.
TEST_F(FppPlacerTest, CellsOfManyValuesGetTheCandidatesOfTheFullCheck) {
    const FPP_SYMBOL SLOT = sym("SLOT"), GROUP = sym("GROUP");
    std::vector<FPP_RESOURCE*> ranges;
    for (int i = 0; i < 5; ++i) {
        FPP_LOCATION* slot = location(("g" + std::to_string(i)).c_str(), SLOT, nullptr, true);
        ranges.push_back(FPP_RESOURCE::create_range_option(GROUP, i < 3 ? 0 : 50, 99, 0, 1));
        slot->add_resource(ranges.back(), true);
    }
    location("g5", SLOT, nullptr, true)->add_resource(FPP_RESOURCE::create_constant(GROUP, FPP_SYMBOL(42), 1), true);
    location("s0", SLOT, nullptr, true)->add_resource(FPP_RESOURCE::create_sum({ranges[0], ranges[1]}, FPP_NULL), true);
    location("o0", SLOT, nullptr, true);
    const int HARD = FPP_REQUIREMENT_HARD, WHERE_OFFERED = FPP_REQUIREMENT_WHERE_OFFERED,
              PREFERENCE = FPP_REQUIREMENT_PREFERENCE;
    struct CASE {
        FPP_SYMBOL value;
        int kind;
        std::string first;   // after "placed3" took g0
        std::string second;  // after "placed61" took g3 too
    };
    const CASE cases[] = {
        {FPP_SYMBOL(1), HARD, "g1 g2 s0", "g1 g2 s0"},
        {FPP_SYMBOL(2), HARD, "g1 g2 s0", "g1 g2 s0"},
        {FPP_SYMBOL(3), HARD, "g0 g1 g2 s0", "g0 g1 g2 s0"},
        {FPP_SYMBOL(5), HARD, "g1 g2 s0", "g1 g2 s0"},
        {FPP_SYMBOL(7), HARD, "g1 g2 s0", "g1 g2 s0"},
        {FPP_SYMBOL(9), HARD, "g1 g2 s0", "g1 g2 s0"},
        {FPP_SYMBOL(11), HARD, "g1 g2 s0", "g1 g2 s0"},
        {FPP_SYMBOL(42), HARD, "g1 g2 g5 s0", "g1 g2 g5 s0"},
        {FPP_SYMBOL(61), HARD, "g1 g2 g3 g4 s0", "g1 g2 g3 g4 s0"},
        {FPP_SYMBOL(60), HARD, "g1 g2 g3 g4 s0", "g1 g2 g4 s0"},
        {FPP_SYMBOL(150), WHERE_OFFERED, "o0", "o0"},
        {FPP_NULL, WHERE_OFFERED, "o0", "o0"},
        {FPP_SYMBOL(8), WHERE_OFFERED, "g1 g2 s0 o0", "g1 g2 s0 o0"},
        {FPP_SYMBOL(77), PREFERENCE, "g0 g1 g2 g3 g4 g5 s0 o0", "g0 g1 g2 g3 g4 g5 s0 o0"},
    };
    std::vector<FPP_CELL*> cells;
    for (const CASE& each : cases) {
        cells.push_back(cell(("c" + std::to_string(cells.size())).c_str(), SLOT));
        cells.back()->add_requirement(FPP_REQUIREMENT(GROUP, each.value, 1, each.kind));
    }
    for (int value : {3, 61}) {
        FPP_CELL* placed = cell(("placed" + std::to_string(value)).c_str(), SLOT);
        placed->add_requirement(FPP_REQUIREMENT(GROUP, FPP_SYMBOL(value), 1, HARD));
        ASSERT_TRUE(fpp_std_place(placed, device.locations()[value == 3 ? 0 : 3], false, false));
        FPP_PROPAGATION propagation(design);
        FPP_PLACE_ERRORS errors;
        ASSERT_TRUE(propagation.run(&errors));
        for (size_t k = 0; k < cells.size(); ++k)
            expect_full_check_candidates(propagation, device, cells[k], value == 3 ? cases[k].first : cases[k].second,
                                         cells[k]->name() + " " + std::to_string(value));
    }
}

}  // namespace
