// The periphery placer: trees of cells with requirements and links placed on a small
// device, the modules' callbacks, failures explained by the modules, backtracking and
// rollback.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_route.h"
#include "tests/host/fpp/fpp_placer_fixture.h"

namespace {

// Two banks of two tiles; a tile holds pads at index 0 and 1 and one shareable buffer
// location that takes cells of one merge group. Each pad drives the tile's wire, which
// feeds the tile's buffer.
class FppPlaceTest : public FppPlacerTest {
protected:
    void build_device() {
        for (int b = 0; b < 2; ++b) {
            FPP_LOCATION* bank = location(("b" + std::to_string(b)).c_str(), BANK);
            for (int t = 0; t < 2; ++t) {
                const std::string tile_name = bank->name() + ".t" + std::to_string(t);
                FPP_LOCATION* tile = location(tile_name.c_str(), TILE, bank);
                FPP_RR_NODE* tile_wire = wire((tile_name + ".w").c_str(), 2);
                for (int p = 0; p < 2; ++p) {
                    FPP_LOCATION* pad = location((tile_name + ".p" + std::to_string(p)).c_str(), PAD, tile);
                    pad->add_resource(FPP_RESOURCE::create_consumable(LOC_INDEX, FPP_SYMBOL(p), 1, 1), true);
                    node(pad, "OUT")->add_fanout(tile_wire);
                }
                FPP_LOCATION* buffer = location((tile_name + ".buf").c_str(), BUF, tile, true);
                buffer->add_resource(FPP_RESOURCE::create_range_option(MERGE_GROUP, 1, INT_MAX, 0, 1), true);
                FPP_RR_NODE* in = node(buffer, "IN");
                in->set_capacity(2);
                tile_wire->add_fanout(in);
            }
        }
    }
    FPP_CELL* pad(const char* name, FPP_CELL* tile, int index) {
        FPP_CELL* made = cell(name, PAD, tile);
        made->add_requirement(FPP_REQUIREMENT(LOC_INDEX, FPP_SYMBOL(index), 1, 0));
        return made;
    }
    FPP_CELL* buffer(const char* name, int group) {
        FPP_CELL* made = cell(name, BUF);
        const FPP_SYMBOL value = FPP_SYMBOL::create(std::to_string(group), static_cast<FPP_SYMBOL::value_type_t>(group));
        made->add_requirement(FPP_REQUIREMENT(MERGE_GROUP, value, 1, 0));
        return made;
    }
    // Tile A drives two buffers of merge group 1 from its two pads; tile B one of group 2.
    void build_design() {
        FPP_CELL* tile_a = cell("A", TILE);
        FPP_CELL* a0 = pad("a0", tile_a, 0);
        FPP_CELL* a1 = pad("a1", tile_a, 1);
        FPP_CELL* tile_b = cell("B", TILE);
        FPP_CELL* b0 = pad("b0", tile_b, 0);
        link(a0, "OUT", buffer("x", 1), "IN");
        link(a1, "OUT", buffer("y", 1), "IN");
        link(b0, "OUT", buffer("z", 2), "IN");
    }
    std::string place_with_seed(unsigned seed) {
        delete design;
        design = new FPP_DESIGN(&device);
        design->set_env(&env);
        env.set_seed(seed);
        build_design();
        EXPECT_TRUE(fpp_propagate_constraints(design, &device, true));
        EXPECT_TRUE(fpp_std_place(design, &device, true));
        return placement();
    }
    FPP_CELL* named(const char* name) const {
        for (FPP_CELL* each : design->get_cells())
            if (each->name() == name) return each;
        return nullptr;
    }

    FPP_SYMBOL BANK = sym("BANK"), TILE = sym("TILE"), PAD = sym("PAD"), BUF = sym("BUF");
    FPP_SYMBOL LOC_INDEX = sym("LOC_INDEX"), MERGE_GROUP = sym("MERGE_GROUP");
};

TEST_F(FppPlaceTest, TreesWithIndexAndMergeGroupRequirementsArePlacedAndRouted) {
    build_device();
    place_with_seed(3);
    FPP_CELL* tile_a = named("A");
    FPP_CELL* a0 = named("a0");
    FPP_CELL* a1 = named("a1");
    FPP_CELL* x = named("x");
    FPP_CELL* y = named("y");
    FPP_CELL* z = named("z");
    for (const FPP_CELL* each : design->get_cells()) ASSERT_NE(each->location(), nullptr) << each->name();

    // Children sit below their tile, each pad on the location of its index.
    EXPECT_EQ(a0->location()->name(), tile_a->location()->name() + ".p0");
    EXPECT_EQ(a1->location()->name(), tile_a->location()->name() + ".p1");
    EXPECT_EQ(named("b0")->location()->name(), named("B")->location()->name() + ".p0");
    EXPECT_NE(tile_a->location(), named("B")->location());
    // Both group-1 buffers share tile A's buffer; group 2 has to stay apart.
    EXPECT_EQ(x->location()->name(), tile_a->location()->name() + ".buf");
    EXPECT_EQ(y->location(), x->location());
    EXPECT_NE(z->location(), x->location());

    std::vector<FPP_RR_NODE*> route;
    bool found = false;
    fpp_get_route(*a0->links().front(), route, &found);
    EXPECT_TRUE(found);
    const std::string tile = tile_a->location()->name();
    EXPECT_EQ(names(route), tile + ".p0.OUT " + tile + ".w " + tile + ".buf.IN");
    const FPP_RR_NODE* tile_wire = route[1];
    EXPECT_EQ(tile_wire->get_occupancy(), 2);
    EXPECT_EQ(route.back()->get_occupancy(), 2);
    // Every cell was announced to its module once.
    EXPECT_EQ(module->moves.size(), design->get_cells().size());
}

TEST_F(FppPlaceTest, TheSeedDecidesThePlacementAndTheSameSeedRepeatsIt) {
    build_device();
    const std::string first = place_with_seed(7);
    EXPECT_EQ(place_with_seed(7), first);
    std::set<std::string> seen;
    for (unsigned seed = 1; seed <= 6; ++seed) seen.insert(place_with_seed(seed));
    EXPECT_GT(seen.size(), 1u);
}

// A pin takes a dual-purpose programming pad, or a pair that holds one, only when no
// ordinary one is left; a programming pin is at home on either.
TEST_F(FppPlacerTest, ADualPurposeProgrammingPadIsTheLastChoiceOfAnOrdinaryPin) {
    const FPP_SYMBOL CLUSTER = sym("CLUSTER"), PAD = sym("PAD");
    const FPP_SYMBOL DUAL_PURPOSE = sym("DUAL_PURPOSE_PROGRAMMING_PAD"), PROGRAMMING = sym("PROGRAMMING_PAD");
    // Single-ended clusters s0 .. s3 over their pads; s0 is a dedicated and s1 a
    // dual-purpose programming pad, d01 the differential cluster of the pair of pads 0 and
    // 1, d23 of pads 2 and 3.
    std::vector<FPP_LOCATION*> single;
    for (int i = 0; i < 4; ++i) single.push_back(location(("s" + std::to_string(i)).c_str(), CLUSTER));
    single[0]->add_resource(FPP_RESOURCE::create_constant(PROGRAMMING, FPP_NULL, 1), true);
    single[1]->add_resource(FPP_RESOURCE::create_constant(DUAL_PURPOSE, FPP_NULL, 1), true);
    single[1]->add_resource(FPP_RESOURCE::create_constant(PROGRAMMING, FPP_NULL, 1), true);
    const FPP_SYMBOL DIFF = sym("DIFF_CLUSTER");
    FPP_LOCATION* d01 = location("d01", DIFF);
    FPP_LOCATION* d23 = location("d23", DIFF);
    for (int i = 0; i < 4; ++i) {
        FPP_LOCATION* pad = location(("p" + std::to_string(i)).c_str(), PAD, single[static_cast<size_t>(i)]);
        (i < 2 ? d01 : d23)->add_child(pad);
    }
    EXPECT_FALSE(single[0]->is_dual_purpose_pad());
    EXPECT_TRUE(single[1]->is_dual_purpose_pad());
    EXPECT_TRUE(d01->is_dual_purpose_pad());
    EXPECT_FALSE(d23->is_dual_purpose_pad());
    const struct {
        int pins;
        FPP_SYMBOL type;
        bool programming;
        int on_dual_purpose;
    } cases[] = {{1, CLUSTER, false, 0}, {3, CLUSTER, false, 0}, {4, CLUSTER, false, 1},
                 {1, DIFF, false, 0},    {2, DIFF, false, 1},    {2, CLUSTER, true, 1}};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(seed) + ": " + std::to_string(c.pins) + " " + c.type.name() +
                         (c.programming ? " programming" : ""));
            delete design;
            design = new FPP_DESIGN(&device);
            design->set_env(&env);
            env.set_seed(seed);
            for (int i = 0; i < c.pins; ++i) {
                FPP_CELL* pin = cell(("pin" + std::to_string(i)).c_str(), c.type);
                if (c.programming) pin->add_requirement(FPP_REQUIREMENT(PROGRAMMING, FPP_NULL, 1, 0));
            }
            ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
            ASSERT_TRUE(fpp_std_place(design, &device, true));
            int on_dual_purpose = 0;
            for (const FPP_CELL* each : design->get_cells()) on_dual_purpose += each->location()->is_dual_purpose_pad();
            EXPECT_EQ(on_dual_purpose, c.on_dual_purpose);
        }
    }
}

TEST_F(FppPlaceTest, AMergeGroupThatCannotShareFailsWithTheModulesMessage) {
    build_device();
    // Two groups driven from one tile need two buffers where the tile has one.
    FPP_CELL* tile = cell("A", TILE);
    link(pad("a0", tile, 0), "OUT", buffer("x", 1), "IN");
    link(pad("a1", tile, 1), "OUT", buffer("y", 2), "IN");
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    ASSERT_EQ(capture.texts().size(), 1u);
    // The buffer that could not join the other group's location is explained.
    EXPECT_EQ(capture.texts()[0], "requirement y MERGE_GROUP 2 2");
    EXPECT_EQ(capture.records()[0].number, 990001u);
}

class FppPlaceErrorTest : public FppPlacerTest {
protected:
    FPP_SYMBOL PAD = sym("PAD"), VCCIO = sym("VCCIO");
    void SetUp() override {
        for (const char* name : {"p0", "p1"}) {
            FPP_LOCATION* pad = location(name, PAD);
            pad->add_resource(FPP_RESOURCE::create_constant(VCCIO, sym("1.8V"), 1), true);
        }
        cell("c", PAD)->add_requirement(FPP_REQUIREMENT(VCCIO, sym("3.3V"), 1, 0));
    }
};

TEST_F(FppPlaceErrorTest, AnUnsatisfiableRequirementIsExplainedByTheModuleAndOnlyWhenAsked) {
    EXPECT_FALSE(fpp_propagate_constraints(design, &device, false));
    EXPECT_TRUE(capture.texts().empty());
    EXPECT_FALSE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"requirement c VCCIO 3.3V 1"});
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    EXPECT_EQ(capture.texts().size(), 2u);
    EXPECT_EQ(where(design->get_cells()[0]), "-");
}

TEST_F(FppPlaceErrorTest, ModulesAreAskedInTurnAndThePlacerSpeaksWhenNoneDoes) {
    const struct {
        bool first_explains;
        bool first_sets_flag;
        bool second_explains;
        const char* posted;
        size_t second_asked;
    } cases[] = {
        // The cell's module gives nothing: the next module of the environment is asked.
        {false, false, true, "requirement c VCCIO 3.3V 1", 1},
        // The out-flag says the reason explains nothing: nobody else is asked.
        {false, true, true,
         "Cannot place c: requirement VCCIO 3.3V of c: the location does not offer the requirement's value", 0},
        {false, false, false,
         "Cannot place c: requirement VCCIO 3.3V of c: the location does not offer the requirement's value", 1},
    };
    TEST_MODULE* second = new TEST_MODULE();
    env.add_module(second);
    for (const auto& c : cases) {
        MSG_LOG::get().clear();
        second->asked.clear();
        module->explain = c.first_explains;
        module->set_flag = c.first_sets_flag;
        second->explain = c.second_explains;
        EXPECT_FALSE(fpp_propagate_constraints(design, &device, true));
        EXPECT_EQ(capture.texts(), std::vector<std::string>{c.posted});
        const bool placer_speaks = std::string(c.posted).rfind("Cannot place", 0) == 0;
        EXPECT_EQ(capture.records()[0].number, placer_speaks ? 172000u : 990001u);
        EXPECT_EQ(second->asked.size(), c.second_asked);
    }
}

// Sources s0 and s1 reach sinks d0 and d1 only through one wire.
class FppPlaceCapacityTest : public FppPlacerTest {
protected:
    FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST");
    FPP_RR_NODE* shared = nullptr;
    void SetUp() override {
        shared = wire("w");
        for (const char* name : {"s0", "s1"}) node(location(name, SRC), "OUT")->add_fanout(shared);
        for (const char* name : {"d0", "d1"}) shared->add_fanout(node(location(name, DST), "IN"));
        link(cell("a", SRC), "OUT", cell("c", DST), "IN");
        link(cell("b", SRC), "OUT", cell("d", DST), "IN");
    }
};

TEST_F(FppPlaceCapacityTest, ALinkThatCannotRouteForCapacityFailsTheLinkedCell) {
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_EQ(capture.texts()[0].substr(0, 5), "link ");
    EXPECT_NE(capture.texts()[0].find(" 2 w"), std::string::npos) << capture.texts()[0];
    EXPECT_EQ(shared->get_occupancy(), 0);  // nothing of the failed search stays

    shared->set_capacity(2);
    MSG_LOG::get().clear();
    EXPECT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(shared->get_occupancy(), 2);
    EXPECT_TRUE(capture.texts().empty());
}

// Two pads share a pair of locations; the module refuses "b" on the second location while
// "a" holds the first, so only the other way round works.
class FppPlaceSearchTest : public FppPlacerTest {
protected:
    FPP_SYMBOL PAD = sym("PAD");
    FPP_LOCATION* first = nullptr;
    FPP_LOCATION* second = nullptr;
    FPP_CELL* a = nullptr;
    FPP_CELL* b = nullptr;
    void SetUp() override {
        first = location("L1", PAD);
        second = location("L2", PAD);
        a = cell("a", PAD);
        b = cell("b", PAD);
        // The module prefers the first location.
        module->sort = [this](FPP_CELL*, std::vector<FPP_LOCATION*>& locations) {
            std::stable_sort(locations.begin(), locations.end(),
                             [this](FPP_LOCATION* l, FPP_LOCATION* r) { return l == first && r != first; });
        };
    }
};

TEST_F(FppPlaceSearchTest, ARefusedCellUndoesTheCellBeforeItAndTheModuleHearsOfIt) {
    module->allow_move = [this](FPP_CELL* moved, FPP_LOCATION*, FPP_LOCATION* to) {
        return !(moved == b && to == second && a->location() == first);
    };
    const std::string before = state();
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(placement(), "a@L2 b@L1");
    EXPECT_EQ(module->moves, (std::vector<std::string>{"+a@L1", "!b@L2", "-a@L1", "+a@L2", "+b@L1"}));
    EXPECT_TRUE(capture.has_debug_line_containing("1 backtracks"));

    // Undoing the whole placement through the memento manager restores everything.
    delete design;
    design = new FPP_DESIGN(&device);
    design->set_env(&env);
    a = cell("a", PAD);
    b = cell("b", PAD);
    const int mark = FPP_MEMENTO_MANAGER::get_instance()->mark();
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    FPP_MEMENTO_MANAGER::get_instance()->rollback(mark);
    EXPECT_EQ(placement(), "a@- b@-");
    EXPECT_EQ(state(), before);
}

TEST_F(FppPlaceSearchTest, EquivalentCellsDoNotRetryALocationThatFailedForTheirClass) {
    // "a" and "b", handed to the module, are interchangeable; "d", placed last, is
    // refused while either holds L1.
    location("L3", PAD);
    FPP_CELL* d = cell("d", PAD);
    a->set_module(module);
    b->set_module(module);
    module->klass = [this](FPP_CELL* asked) { return asked == a || asked == b ? 0 : -1; };
    module->flex = [d](FPP_CELL* asked, int& value) {
        if (asked == d) value = 100;
    };
    module->allow_move = [this, d](FPP_CELL* moved, FPP_LOCATION*, FPP_LOCATION* to) {
        return !(moved == d && to != nullptr && !first->get_cells().empty() && first->get_cells()[0] != d);
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(where(d), "L1");
    // Once everything below a@L1 failed, "b", which prefers L1, never tries it.
    EXPECT_NE(std::find(module->moves.begin(), module->moves.end(), "-a@L1"), module->moves.end());
    for (const std::string& move : module->moves) EXPECT_NE(move, "+b@L1");
}

TEST_F(FppPlaceSearchTest, OnlyCellsHandedToTheModuleAreAskedTheirClass) {
    // The same search with cells the module made but was never handed: no class holds
    // "b" off L1, and the module is never asked.
    location("L3", PAD);
    FPP_CELL* d = cell("d", PAD);
    std::vector<std::string> asked;
    module->klass = [&asked](FPP_CELL* cell) {
        asked.push_back(cell->name());
        return 0;
    };
    module->flex = [d](FPP_CELL* cell, int& value) {
        if (cell == d) value = 100;
    };
    module->allow_move = [this, d](FPP_CELL* moved, FPP_LOCATION*, FPP_LOCATION* to) {
        return !(moved == d && to != nullptr && !first->get_cells().empty() && first->get_cells()[0] != d);
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(where(d), "L1");
    EXPECT_NE(std::find(module->moves.begin(), module->moves.end(), "+b@L1"), module->moves.end());
    EXPECT_TRUE(asked.empty()) << asked.front();
}

TEST_F(FppPlaceSearchTest, TheModulesChooseTheNextCellAndAdjustFlexibility) {
    location("L3", PAD);
    FPP_CELL* c = cell("c", PAD);
    // By flexibility and id the order would be a, b, c: "c" is made the least flexible,
    // and when the placer then picks "a" its module names "b" instead.
    module->flex = [c](FPP_CELL* asked, int& value) {
        if (asked == c) value = 0;
    };
    std::vector<std::vector<std::string>> offered;
    module->next = [&](FPP_CELL* chosen, const std::vector<FPP_CELL*>& cells) -> FPP_CELL* {
        std::vector<std::string> listed;
        for (const FPP_CELL* each : cells) listed.push_back(each->name());
        offered.push_back(listed);
        return chosen == a ? b : nullptr;
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    ASSERT_EQ(module->moves.size(), 3u);
    EXPECT_EQ(module->moves[0], "+c@L1");
    EXPECT_EQ(module->moves[1].substr(0, 3), "+b@");
    EXPECT_EQ(module->moves[2].substr(0, 3), "+a@");
    EXPECT_EQ(offered.front(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(offered[1], (std::vector<std::string>{"a", "b"}));
}

TEST_F(FppPlaceSearchTest, CanLikelyPlaceFiltersAndAddsCostAndItsMessageExplainsARefusal) {
    // The second location is cheaper for "a"; "b" is refused everywhere with a message.
    module->sort = nullptr;
    module->likely = [this](FPP_CELL* asked, FPP_LOCATION* at, int* cost, MSG_POST** message) {
        if (asked == b) {
            MSG_E* refusal = new MSG_E();
            refusal->fill_args("b refused at %1!s!/ETEST", at->cname());
            *message = refusal;
            return false;
        }
        *cost = at == first ? 5 : 0;
        return true;
    };
    EXPECT_FALSE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"b refused at L1"});
    MSG_LOG::get().clear();
    module->likely = [this](FPP_CELL*, FPP_LOCATION* at, int* cost, MSG_POST**) {
        *cost = at == first ? 5 : 0;
        return true;
    };
    module->flex = [this](FPP_CELL* asked, int& value) {
        if (asked == a) value = 0;
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(placement(), "a@L2 b@L1");
}

// A refusal without a message, through either callback, is told in the placer's own
// numbered error naming the module; its other failures carry a number of their own too.
TEST_F(FppPlaceSearchTest, ASilentRefusalIsToldAsTheModulesRefusal) {
    module->sort = nullptr;
    module->explain = false;
    const char* const refused = "Cannot place b: module TEST_MODULE refused every location offered to it";
    struct CASE {
        bool by_move;
        bool propagate;
    } cases[] = {{false, true}, {true, false}};
    for (const CASE& c : cases) {
        MSG_LOG::get().clear();
        module->likely = nullptr;
        module->allow_move = nullptr;
        if (c.by_move)
            module->allow_move = [this](FPP_CELL* moved, FPP_LOCATION*, FPP_LOCATION* to) { return moved != b || !to; };
        else
            module->likely = [this](FPP_CELL* asked, FPP_LOCATION*, int*, MSG_POST**) { return asked != b; };
        const bool ok = c.propagate ? fpp_propagate_constraints(design, &device, true)
                                    : fpp_std_place(design, &device, true);
        EXPECT_FALSE(ok) << c.by_move;
        ASSERT_EQ(capture.records().size(), 1u) << c.by_move;
        EXPECT_EQ(capture.records()[0].text, refused);
        EXPECT_EQ(capture.records()[0].number, 172001u);
    }
    for (unsigned number : {172000u, 172001u})
        EXPECT_EQ(MSG_INDEX::get_default_index().kind_of(number), MSG_POST_TYPE_ERROR) << number;
}

TEST_F(FppPlacerTest, CellsThatDisagreeOnAPortSignalDoNotShareALocation) {
    const FPP_SYMBOL CLK = sym("CLK"), CLKIN = sym("CLKIN");
    FPP_LOCATION* shared = location("shared", CLK, nullptr, true);
    FPP_CELL* a = cell("a", CLK);
    FPP_CELL* b = cell("b", CLK);
    FPP_CELL* c = cell("c", CLK);
    a->set_port_signal(CLKIN, 4);
    b->set_port_signal(CLKIN, 4);
    c->set_port_signal(CLKIN, 5);
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"port_signal c 4"});
    // A failed placement takes off what it placed.
    EXPECT_EQ(placement(), "a@- b@- c@-");
    EXPECT_TRUE(shared->get_cells().empty());

    location("other", CLK, nullptr, true);
    MSG_LOG::get().clear();
    EXPECT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_NE(a->location(), c->location());
    EXPECT_EQ(a->location(), b->location());
}

TEST_F(FppPlacerTest, AConstantResourceKeepsPartitionsApartOnAShareableLocation) {
    const FPP_SYMBOL BUF = sym("BUF"), HARD = sym("YIC_PARTITION_HARD");
    const std::vector<FPP_SYMBOL> partitions = {FPP_SYMBOL(-1), FPP_SYMBOL(0), FPP_SYMBOL(1)};
    for (const char* name : {"u", "v"})
        location(name, BUF, nullptr, true)->add_resource(FPP_RESOURCE::create_constant(HARD, partitions, 1), true);
    const int of[] = {0, 1, 0, 1};
    std::vector<FPP_CELL*> cells;
    for (int i = 0; i < 4; ++i) {
        cells.push_back(cell(("c" + std::to_string(i)).c_str(), BUF));
        cells.back()->add_requirement(FPP_REQUIREMENT(HARD, FPP_SYMBOL(of[i]), 1, 0));
    }
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(cells[0]->location(), cells[2]->location());
    EXPECT_EQ(cells[1]->location(), cells[3]->location());
    EXPECT_NE(cells[0]->location(), cells[1]->location());

    // A third partition finds no location and the module answers for the hard requirement:
    // the value is held by another partition's cell, code 2.
    cell("c4", BUF)->add_requirement(FPP_REQUIREMENT(HARD, FPP_SYMBOL(-1), 1, 0));
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    EXPECT_EQ(FPP_REQUIREMENT::CODE_VALUE_CONFLICT, 2);
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"requirement c4 YIC_PARTITION_HARD -1 2"});
}

TEST_F(FppPlacerTest, AClusterGoesAboveItsPlacedChildAndItsOtherChildrenBelowOnDistinctLocations) {
    const FPP_SYMBOL GROUP = sym("GROUP"), PAD = sym("PAD");
    for (const char* group_name : {"g0", "g1"}) {
        FPP_LOCATION* group = location(group_name, GROUP);
        for (const char* pad_name : {".p0", ".p1", ".p2"})
            location((std::string(group_name) + pad_name).c_str(), PAD, group);
    }
    FPP_CELL* cluster = cell("K", GROUP);
    FPP_CELL* fixed = cell("fixed", PAD, cluster);
    FPP_CELL* free1 = cell("free1", PAD, cluster);
    FPP_CELL* free2 = cell("free2", PAD, cluster);
    ASSERT_TRUE(fixed->place(device.locations()[6]));  // g1.p1, as a user assignment would

    // Propagation leaves the cluster a single candidate and places it.
    ASSERT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_EQ(where(cluster), "g1");
    EXPECT_EQ(where(free1), "-");
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    std::set<std::string> pads = {where(free1), where(free2)};
    EXPECT_EQ(pads, (std::set<std::string>{"g1.p0", "g1.p2"}));

    // A fourth child has no room below g1.
    delete design;
    design = new FPP_DESIGN(&device);
    FPP_CELL* big = cell("K", GROUP);
    for (const char* name : {"c0", "c1", "c2", "c3"}) cell(name, PAD, big);
    // Propagation does not count; the search finds no fourth location.
    EXPECT_TRUE(fpp_propagate_constraints(design, &device, true));
    EXPECT_FALSE(fpp_std_place(design, &device, true));
    ASSERT_EQ(capture.texts().size(), 1u);
    EXPECT_EQ(capture.texts()[0], "requirement K TYPE PAD 3");
}

TEST_F(FppPlacerTest, ASingleCellPlacementRoutesItsLinksAndAFailedOneLeavesNothing) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST"), GROUP = sym("GROUP");
    FPP_LOCATION* s = location("s", SRC);
    FPP_RR_NODE* out = node(s, "OUT");
    FPP_LOCATION* g = location("g", GROUP);
    FPP_LOCATION* d = location("g.d", DST, g);
    out->add_fanout(node(d, "IN"));
    FPP_CELL* source = cell("src", SRC);
    FPP_CELL* cluster = cell("K", GROUP);
    FPP_CELL* sink = cell("sink", DST, cluster);
    FPP_CELL* extra = cell("extra", DST, cluster);
    link(source, "OUT", sink, "IN");
    ASSERT_TRUE(fpp_std_place(source, s, true, false));

    // The cluster's second child has no room below "g": nothing of the try stays.
    const std::string before = state();
    EXPECT_FALSE(fpp_std_place(cluster, g, true, true));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(placement(), "src@s K@- sink@- extra@-");
    EXPECT_EQ(module->moves.back(), "-K@g");
    EXPECT_EQ(capture.texts(), std::vector<std::string>{"requirement K TYPE DST 3"});

    EXPECT_FALSE(fpp_std_place(cluster, d, false, false));  // the wrong type
    EXPECT_EQ(extra->location(), nullptr);
    delete design;  // "extra" would never fit; start again without it
    design = new FPP_DESIGN(&device);
    source = cell("src", SRC);
    cluster = cell("K", GROUP);
    sink = cell("sink", DST, cluster);
    const FPP_LINK* joined = link(source, "OUT", sink, "IN");
    ASSERT_TRUE(fpp_std_place(source, s, true, false));
    ASSERT_TRUE(fpp_std_place(cluster, g, true, true));
    EXPECT_EQ(placement(), "src@s K@g sink@g.d");
    EXPECT_TRUE(fpp_is_link_routed(joined));
    EXPECT_TRUE(fpp_std_place(cluster, g, false, true));  // already there
    EXPECT_FALSE(fpp_std_place(sink, s, false, false));   // placed elsewhere

    EXPECT_FALSE(fpp_std_unplace(sink, s));
    EXPECT_TRUE(fpp_std_unplace(sink, nullptr));
    EXPECT_FALSE(fpp_is_link_routed(joined));
    EXPECT_EQ(out->get_occupancy(), 0);
    EXPECT_EQ(module->moves.back(), "-sink@g.d");
}

}  // namespace

namespace {

// Faults of the search that a lucky order hides: each fixture leaves one order only.
class FppPlaceOrderTest : public FppPlacerTest {};

TEST_F(FppPlaceOrderTest, TheWindowTriesTheCheapestLocationsFirstWhateverTheSeed) {
    // Eight like locations; each cell is cheap on one of them alone, so only an order by
    // cost puts every cell there.
    const FPP_SYMBOL SLOT = sym("SLOT");
    std::vector<FPP_LOCATION*> slots;
    for (int i = 0; i < 8; ++i) slots.push_back(location(("S" + std::to_string(i)).c_str(), SLOT));
    std::vector<FPP_CELL*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(cell(("c" + std::to_string(i)).c_str(), SLOT));
    module->likely = [&](FPP_CELL* asked, FPP_LOCATION* at, int* cost, MSG_POST**) {
        const size_t index = static_cast<size_t>(std::find(cells.begin(), cells.end(), asked) - cells.begin());
        *cost = at == slots[2 * index + 1] ? 0 : 7;
        return true;
    };
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        env.set_seed(seed);
        const int mark = FPP_MEMENTO_MANAGER::get_instance()->mark();
        ASSERT_TRUE(fpp_std_place(design, &device, true)) << seed;
        EXPECT_EQ(placement(), "c0@S1 c1@S3 c2@S5 c3@S7") << seed;
        FPP_MEMENTO_MANAGER::get_instance()->rollback(mark);
    }
}

TEST_F(FppPlaceOrderTest, ATieBetweenLikeLocationsIgnoresOtherCellsCandidates) {
    // The buffer, with fewer candidates, is decided first; a second buffer location must
    // not move the slot cell, whose candidates are the same.
    const FPP_SYMBOL SLOT = sym("SLOT"), BUF = sym("BUF");
    for (int i = 0; i < 6; ++i) location(("S" + std::to_string(i)).c_str(), SLOT);
    location("B0", BUF);
    cell("b", BUF);
    const FPP_CELL* slot_cell = cell("c", SLOT);
    std::vector<std::string> before;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        env.set_seed(seed);
        const int mark = FPP_MEMENTO_MANAGER::get_instance()->mark();
        ASSERT_TRUE(fpp_std_place(design, &device, true)) << seed;
        before.push_back(where(slot_cell));
        FPP_MEMENTO_MANAGER::get_instance()->rollback(mark);
    }
    location("B1", BUF);
    for (unsigned seed = 1; seed <= 8; ++seed) {
        env.set_seed(seed);
        const int mark = FPP_MEMENTO_MANAGER::get_instance()->mark();
        ASSERT_TRUE(fpp_std_place(design, &device, true)) << seed;
        EXPECT_EQ(where(slot_cell), before[seed - 1]) << seed;
        FPP_MEMENTO_MANAGER::get_instance()->rollback(mark);
    }
}

TEST_F(FppPlaceOrderTest, AFailedAttemptGivesBackTheCandidatesItsLinksNarrowed) {
    // "x" is tried on A first (cheaper) and refused there by its module after its link
    // narrowed "y" to YA; on B, "y" must again have YB.
    const FPP_SYMBOL X = sym("X"), Y = sym("Y");
    FPP_LOCATION* place_a = location("A", X);
    FPP_LOCATION* place_b = location("B", X);
    FPP_LOCATION* ya = location("YA", Y);
    FPP_LOCATION* yb = location("YB", Y);
    node(place_a, "OUT")->add_fanout(node(ya, "IN"));
    node(place_b, "OUT")->add_fanout(node(yb, "IN"));
    FPP_CELL* x = cell("x", X);
    cell("y", Y);
    link(x, "OUT", design->get_cells()[1], "IN");
    module->likely = [&](FPP_CELL*, FPP_LOCATION* at, int* cost, MSG_POST**) {
        *cost = at == place_b ? 3 : 0;
        return true;
    };
    module->allow_move = [&](FPP_CELL* moved, FPP_LOCATION*, FPP_LOCATION* to) { return !(moved == x && to == place_a); };
    ASSERT_TRUE(fpp_std_place(design, &device, true)) << capture.texts().size();
    EXPECT_EQ(placement(), "x@B y@YB");
    EXPECT_EQ(module->moves.front(), "!x@A");
}

// Narrowing one link once, from the shorter side: a source location that reaches no
// candidate of the destination goes, even while the destination side keeps several.
TEST_F(FppPlaceOrderTest, ALinkDropsTheSourceLocationsThatReachNoDestinationCandidate) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST");
    FPP_LOCATION* supported = location("A", SRC);
    FPP_LOCATION* stranded = location("B", SRC);
    std::vector<FPP_LOCATION*> dests;
    for (const char* name : {"D0", "D1", "D2"}) dests.push_back(location(name, DST));
    for (FPP_LOCATION* each : dests) node(each, "IN");
    node(supported, "OUT")->add_fanout(dests[0]->rr_node(sym("IN")));
    node(stranded, "OUT")->add_fanout(wire("dead_end"));
    FPP_CELL* source = cell("s", SRC);
    FPP_CELL* dest = cell("d", DST);
    link(source, "OUT", dest, "IN");
    FPP_PROPAGATION propagation(design);
    FPP_PLACE_ERRORS errors;
    ASSERT_TRUE(propagation.run(&errors));
    EXPECT_EQ(propagation.candidates(source)->ids, std::vector<int>{supported->id()});
    EXPECT_EQ(propagation.candidates(dest)->ids, std::vector<int>{dests[0]->id()});
}

}  // namespace

namespace {

// Two members of one cluster, each reached from a cell of its own: once the first source
// has tied its member to one group, the second source's cheaper location, which ties the
// other member to the other group, leaves the cluster nowhere and is refused at once.
TEST_F(FppPlaceOrderTest, APlacementThatSplitsAClusterBetweenTwoLocationsIsRefused) {
    const FPP_SYMBOL SRC_A = sym("SRC_A"), SRC_B = sym("SRC_B"), GROUP = sym("GROUP"), P = sym("P"), Q = sym("Q");
    std::vector<FPP_LOCATION*> a_sites, b_sites;
    for (const char* g : {"g0", "g1"}) {
        FPP_LOCATION* group = location(g, GROUP);
        FPP_LOCATION* p = location((std::string(g) + ".p").c_str(), P, group);
        FPP_LOCATION* q = location((std::string(g) + ".q").c_str(), Q, group);
        a_sites.push_back(location((std::string("a_") + g).c_str(), SRC_A));
        b_sites.push_back(location((std::string("b_") + g).c_str(), SRC_B));
        node(a_sites.back(), "OUT")->add_fanout(node(p, "IN"));
        node(b_sites.back(), "OUT")->add_fanout(node(q, "IN"));
    }
    FPP_CELL* a = cell("a", SRC_A);
    FPP_CELL* b = cell("b", SRC_B);
    FPP_CELL* cluster = cell("K", GROUP);
    link(a, "OUT", cell("p", P, cluster), "IN");
    link(b, "OUT", cell("q", Q, cluster), "IN");
    // a prefers g0's source, b g1's.
    module->likely = [&](FPP_CELL*, FPP_LOCATION* at, int* cost, MSG_POST**) {
        *cost = at == a_sites[0] || at == b_sites[1] ? 0 : 5;
        return true;
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(where(a), "a_g0");
    EXPECT_EQ(where(b), "b_g0");
    EXPECT_EQ(where(cluster), "g0");
    EXPECT_EQ(std::count(module->moves.begin(), module->moves.end(), "+b@b_g1"), 0);
}

// Trees alike come up kind by kind (their top cell's type); trees that nothing but their
// names tells apart by the smallest name of an atom they hold, whatever order the cells
// were made in; the modules see the trees still to place in that order too.
TEST_F(FppPlaceOrderTest, TreesAlikeComeUpByKindThenSmallestAtomNameNotByCellId) {
    const FPP_SYMBOL SLOT = sym("SLOT"), GROUP = sym("GROUP"), MEMBER = sym("MEMBER");
    for (const char* name : {"S0", "S1", "S2"}) location(name, SLOT);
    location("M", MEMBER, location("G", GROUP));
    location("M2", MEMBER, location("G2", GROUP));
    FPP_CELL* top = cell("A", GROUP);
    cell("y", MEMBER, top)->set_payload(4);
    // Within a kind the smallest atom name counts, not the top cell's name.
    FPP_CELL* second = cell("B", GROUP);
    cell("x", MEMBER, second)->set_payload(5);
    cell("c", SLOT)->set_payload(3);
    cell("a", SLOT)->set_payload(7);
    cell("b", SLOT)->set_payload(1);
    std::vector<std::string> offered;
    module->next = [&](FPP_CELL*, const std::vector<FPP_CELL*>& cells) -> FPP_CELL* {
        if (offered.empty())
            for (const FPP_CELL* each : cells) offered.push_back(each->name());
        return nullptr;
    };
    module->flex = [](FPP_CELL*, int& value) { value = 1; };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    std::vector<std::string> order;
    for (const std::string& move : module->moves)
        if (move[0] == '+') order.push_back(move.substr(1, move.find('@') - 1));
    EXPECT_EQ(order, (std::vector<std::string>{"B", "x", "A", "y", "a", "b", "c"}));
    EXPECT_EQ(offered, (std::vector<std::string>{"B", "A", "a", "b", "c"}));
}

// Ties between locations go by what a cell is and by the number its tree takes among
// trees alike, a copy's sink the number of its source: however the copies' atoms are
// renamed, whole copies move, never one copy's cells apart.
TEST_F(FppPlaceOrderTest, RenamedCopiesMoveWholeNeverApart) {
    const FPP_SYMBOL SRC = sym("SRC"), DST = sym("DST");
    std::vector<FPP_RR_NODE*> outs;
    std::vector<FPP_RR_NODE*> ins;
    for (int i = 0; i < 6; ++i) {
        outs.push_back(node(location(("s" + std::to_string(i)).c_str(), SRC), "OUT"));
        ins.push_back(node(location(("d" + std::to_string(i)).c_str(), DST), "IN"));
    }
    for (FPP_RR_NODE* out : outs)
        for (FPP_RR_NODE* in : ins) out->add_fanout(in);
    std::vector<FPP_CELL*> sources;
    std::vector<FPP_CELL*> sinks;
    for (int k = 0; k < 3; ++k) {
        sources.push_back(cell(("a" + std::to_string(k)).c_str(), SRC));
        sinks.push_back(cell(("b" + std::to_string(k)).c_str(), DST));
        sources.back()->set_payload(k);
        sinks.back()->set_payload(10 + k);
        link(sources.back(), "OUT", sinks.back(), "IN");
    }
    // Each copy's pair of locations, whatever its names.
    const auto pairs = [&]() {
        std::set<std::string> result;
        for (size_t k = 0; k < sources.size(); ++k) result.insert(where(sources[k]) + "-" + where(sinks[k]));
        return result;
    };
    std::set<std::string> own;
    std::vector<int> source_names{0, 1, 2};
    do {
        std::vector<int> sink_names{0, 1, 2};
        do {
            for (size_t k = 0; k < sources.size(); ++k) {
                sources[k]->set_name("a" + std::to_string(source_names[k]));
                sinks[k]->set_name("b" + std::to_string(sink_names[k]));
            }
            const int mark = FPP_MEMENTO_MANAGER::get_instance()->mark();
            ASSERT_TRUE(fpp_std_place(design, &device, true));
            if (own.empty()) own = pairs();
            EXPECT_EQ(pairs(), own) << source_names[0] << source_names[1] << source_names[2] << " " << sink_names[0]
                                    << sink_names[1] << sink_names[2];
            FPP_MEMENTO_MANAGER::get_instance()->rollback(mark);
        } while (std::next_permutation(sink_names.begin(), sink_names.end()));
    } while (std::next_permutation(source_names.begin(), source_names.end()));
    EXPECT_EQ(own.size(), 3u);
}

// A placed source leaves a member of a two-level cluster one candidate: its parent and the
// cluster's top keep only what lies above it, so the cluster goes there at the first try.
TEST_F(FppPlaceOrderTest, AMemberNarrowedByALinkNarrowsEveryUnplacedAncestorAboveIt) {
    const FPP_SYMBOL SRC = sym("DRIVER"), GROUP = sym("GROUP"), MID = sym("MID"), P = sym("P");
    std::vector<FPP_LOCATION*> sites;
    for (int g = 0; g < 4; ++g) {
        const std::string name = "g" + std::to_string(g);
        FPP_LOCATION* group = location(name.c_str(), GROUP);
        sites.push_back(location(("a_" + name).c_str(), SRC));
        FPP_RR_NODE* out = node(sites.back(), "OUT");
        for (int m = 0; m < 2; ++m) {
            const std::string mid = name + ".m" + std::to_string(m);
            FPP_LOCATION* p = location((mid + ".p").c_str(), P, location(mid.c_str(), MID, group));
            FPP_RR_NODE* in = node(p, "IN");
            if (m == 1) out->add_fanout(in);
        }
    }
    // Trees alike go by kind, then name: the source's first.
    FPP_CELL* a = cell("a", SRC);
    FPP_CELL* top = cell("k", GROUP);
    FPP_CELL* mid = cell("m", MID, top);
    FPP_CELL* member = cell("p", P, mid);
    link(a, "OUT", member, "IN");
    module->likely = [&](FPP_CELL*, FPP_LOCATION* at, int* cost, MSG_POST**) {
        *cost = at == sites[2] ? 0 : 5;
        return true;
    };
    ASSERT_TRUE(fpp_std_place(design, &device, true));
    EXPECT_EQ(placement(), "a@a_g2 k@g2 m@g2.m1 p@g2.m1.p");
    EXPECT_EQ(module->moves, (std::vector<std::string>{"+a@a_g2", "+k@g2", "+m@g2.m1", "+p@g2.m1.p"}));
}

}  // namespace
