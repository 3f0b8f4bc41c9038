// The periphery design model: cells, links, resources, placement on locations, rollback
// through the memento manager, and the design's files.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fitter/h/fpp_module_export.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_region_constraint.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/host/fpp/fpp_test_symbol.h"

namespace {

// Wraps an integer as a symbol, so numeric requirement values such as merge groups or cell ids can
// be written as plain numbers.
FPP_SYMBOL num(int value) {
    return FPP_SYMBOL(value);
}

// Builds a requirement with amount one unless given, and zero as the fourth argument, which the
// written design prints as its kind.
FPP_REQUIREMENT req(FPP_SYMBOL name, FPP_SYMBOL value, int amount = 1) {
    return FPP_REQUIREMENT(name, value, amount, 0);
}

// Asks the resource for its status code only, passing no cost pointer; -1 is left if the resource
// writes no code.
int status_of(FPP_RESOURCE* resource, const FPP_REQUIREMENT& requirement) {
    int status = -1;
    resource->satisfies(requirement, nullptr, &status);
    return status;
}

// Each test gets a fresh capture, device and design; locations are made on the device and cells in
// the design.
class FppDesignTest : public ::testing::Test {
protected:
    // A location gets a single type, and is unshareable unless asked, so a second cell placed
    // there is refused as occupied.
    FPP_LOCATION* location(const char* name, FPP_SYMBOL type, bool shareable = false) {
        FPP_LOCATION* created = FPP_LOCATION::create(&device);
        created->set_name(name);
        created->set_types({type});
        created->set_shareable(shareable);
        return created;
    }
    // Cells start with no parent; the payload is set only when one is given, so otherwise it stays
    // FPP_UNUSED_CELL_PAYLOAD.
    FPP_CELL* cell(const char* name, FPP_SYMBOL type, int64_t payload = FPP_UNUSED_CELL_PAYLOAD) {
        FPP_CELL* created = FPP_CELL::create(design, nullptr);
        created->set_name(name);
        created->set_type(type);
        if (payload != FPP_UNUSED_CELL_PAYLOAD) created->set_payload(payload);
        return created;
    }
    // A test that deletes the design itself sets the pointer to null, so this delete then does
    // nothing.
    void TearDown() override { delete design; }

    // Collects the internal errors raised during a test; the last test reads it to show that
    // removing requirements raised none.
    FTK_TEST_CAPTURE capture;
    // The device is declared before the design so it is built first and its address is ready when
    // the design initializer takes it.
    FPP_DEVICE device;
    FPP_DESIGN* design = new FPP_DESIGN(&device);
    FPP_SYMBOL PAD = sym("PAD");
    FPP_SYMBOL CLUSTER = sym("CLUSTER");
    FPP_SYMBOL SE_IO = sym("SE_IO");
    FPP_SYMBOL VCCIO = sym("VCCIO");
};

TEST_F(FppDesignTest, ConsumableResourcesCountAmountAndUsers) {
    // The two numbers are an amount and a user limit: two gives 2 units to at most 2 users, while
    // one_user has 5 units but one user, so a single use leaves it nothing.
    FPP_RESOURCE* two = FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 2, 2);
    FPP_RESOURCE* one_user = FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 5, 1);
    FPP_LOCATION* pad = location("pad", PAD);
    pad->add_resource(two, true);
    pad->add_resource(one_user, true);
    EXPECT_EQ(two->owner(), pad);
    // A requirement of another name is not offered at all.
    EXPECT_EQ(status_of(two, req(VCCIO, FPP_NULL)), FPP_REQUIREMENT::CODE_NOT_OFFERED);
    // A resource made with FPP_NULL as its value does not offer a numbered value.
    EXPECT_EQ(status_of(two, req(SE_IO, num(1))), FPP_REQUIREMENT::CODE_NOT_OFFERED);
    // Asking for 3 when only 2 units exist reports exhaustion rather than not offered.
    EXPECT_EQ(status_of(two, req(SE_IO, FPP_NULL, 3)), FPP_REQUIREMENT::CODE_EXHAUSTED);
    int cost = 0;
    // The whole amount of 2 still fits, and the cost written back is 1.
    EXPECT_TRUE(two->satisfies(req(SE_IO, FPP_NULL, 2), &cost, nullptr));
    EXPECT_EQ(cost, 1);
    // Each use of amount one takes one unit: 2 becomes 1 here and 0 after the next use.
    two->use(req(SE_IO, FPP_NULL));
    EXPECT_EQ(two->get_remaining(FPP_NULL), 1);
    two->use(req(SE_IO, FPP_NULL));
    EXPECT_EQ(status_of(two, req(SE_IO, FPP_NULL)), FPP_REQUIREMENT::CODE_EXHAUSTED);
    // Using a resource that cannot satisfy the requirement is an internal error, so callers must
    // check satisfies first.
    FTK_EXPECT_INTERNAL_ERROR(two->use(req(SE_IO, FPP_NULL)), "satisfies(requirement)");
    two->unuse(req(SE_IO, FPP_NULL));
    EXPECT_EQ(two->get_remaining(FPP_NULL), 1);

    // The single user takes everything: remaining drops from 5 to 0 after one use of amount one.
    one_user->use(req(SE_IO, FPP_NULL));
    EXPECT_EQ(one_user->get_remaining(FPP_NULL), 0);
    one_user->unuse(req(SE_IO, FPP_NULL));
    // Unusing more than was used is refused; here the only use has already been given back.
    FTK_EXPECT_INTERNAL_ERROR(one_user->unuse(req(SE_IO, FPP_NULL)), "unuse of a requirement in use");
}

TEST_F(FppDesignTest, ConstantResourcesMakeTheirUsersAgree) {
    const FPP_SYMBOL v18 = sym("1.8V"), v25 = sym("2.5V"), v33 = sym("3.3V");
    // A constant offers the listed values, each with 8 remaining while unused.
    FPP_RESOURCE* vccio = FPP_RESOURCE::create_constant(VCCIO, std::vector<FPP_SYMBOL>{v18, v25}, 8);
    FPP_LOCATION* bank = location("bank", sym("BANK"));
    bank->add_resource(vccio, true);
    // 3.3V is not in the list, so it is not offered.
    EXPECT_EQ(status_of(vccio, req(VCCIO, v33)), FPP_REQUIREMENT::CODE_NOT_OFFERED);
    EXPECT_EQ(vccio->get_remaining(v25), 8);
    // Two users of 2.5V are both satisfied: a constant is not used up, it only fixes its value.
    vccio->use(req(VCCIO, v25));
    vccio->use(req(VCCIO, v25));
    EXPECT_EQ(status_of(vccio, req(VCCIO, v25)), FPP_REQUIREMENT::CODE_SATISFIED);
    // While held at 2.5V, the other offered value conflicts and has nothing remaining.
    EXPECT_EQ(status_of(vccio, req(VCCIO, v18)), FPP_REQUIREMENT::CODE_VALUE_CONFLICT);
    EXPECT_EQ(vccio->get_remaining(v18), 0);
    vccio->unuse(req(VCCIO, v25));
    vccio->unuse(req(VCCIO, v25));
    // Once both users give 2.5V back, 1.8V is free again.
    EXPECT_EQ(status_of(vccio, req(VCCIO, v18)), FPP_REQUIREMENT::CODE_SATISFIED);
    // Values keep their creation order, and value(1) indexes into that order.
    EXPECT_EQ(vccio->values(), (std::vector<FPP_SYMBOL>{v18, v25}));
    EXPECT_EQ(vccio->value(1), v25);
}

TEST_F(FppDesignTest, RangeOptionAndCellResourcesHoldOneValueAtATime) {
    const FPP_SYMBOL GROUP = sym("MERGE_GROUP");
    // The range starts at 1, so group 0 is outside it.
    FPP_RESOURCE* range = FPP_RESOURCE::create_range_option(GROUP, 1, INT_MAX, 0, 1);
    FPP_RESOURCE* cell_id = FPP_RESOURCE::create_cell(sym("CELL_ID"));
    FPP_LOCATION* loc = location("loc", CLUSTER);
    loc->add_resource(range, true);
    loc->add_resource(cell_id, true);
    // A symbol named 7 carrying 7; num(7) below is taken as the same group.
    const FPP_SYMBOL group7 = FPP_SYMBOL::create("7", static_cast<FPP_SYMBOL::value_type_t>(7));
    EXPECT_EQ(status_of(range, req(GROUP, num(0))), FPP_REQUIREMENT::CODE_NOT_OFFERED);
    EXPECT_TRUE(range->has_value(group7));
    EXPECT_EQ(range->cost(), 0);
    // Once used at group 7, the option holds 7: the same group is satisfied and group 8 conflicts
    // until it is given back.
    range->use(req(GROUP, group7));
    EXPECT_EQ(status_of(range, req(GROUP, num(7))), FPP_REQUIREMENT::CODE_SATISFIED);
    EXPECT_EQ(status_of(range, req(GROUP, num(8))), FPP_REQUIREMENT::CODE_VALUE_CONFLICT);
    range->unuse(req(GROUP, group7));
    EXPECT_EQ(status_of(range, req(GROUP, num(8))), FPP_REQUIREMENT::CODE_SATISFIED);

    // A cell resource behaves the same way, holding one cell id at a time.
    cell_id->use(req(sym("CELL_ID"), num(3)));
    EXPECT_EQ(status_of(cell_id, req(sym("CELL_ID"), num(4))), FPP_REQUIREMENT::CODE_VALUE_CONFLICT);
    EXPECT_EQ(status_of(cell_id, req(sym("CELL_ID"), num(3))), FPP_REQUIREMENT::CODE_SATISFIED);
    cell_id->unuse(req(sym("CELL_ID"), num(3)));
    EXPECT_EQ(status_of(cell_id, req(sym("CELL_ID"), num(4))), FPP_REQUIREMENT::CODE_SATISFIED);
}

TEST_F(FppDesignTest, SumsPoolTheirPartsAndSummariesOnlyCheckThePool) {
    const FPP_SYMBOL BONDED = sym("BONDED_IO_PAD");
    FPP_LOCATION* cluster = location("cluster", CLUSTER);
    std::vector<FPP_RESOURCE*> parts;
    for (int i = 0; i < 3; ++i) {
        // Three pads under the cluster, each with a bonded unit for one user, make up the parts to
        // sum.
        FPP_LOCATION* pad = location("pad", PAD);
        cluster->add_child(pad);
        parts.push_back(FPP_RESOURCE::create_consumable(BONDED, FPP_NULL, 1, 1));
        pad->add_resource(parts.back(), true);
    }
    // The sum takes its name from its parts; the second argument is the value, not the name.
    FPP_RESOURCE* sum = FPP_RESOURCE::create_sum(parts, FPP_NULL);
    FPP_RESOURCE* summary = FPP_RESOURCE::create_sum_constant(parts, BONDED);
    cluster->add_resource(sum, true);
    cluster->add_resource(summary, true);
    EXPECT_EQ(sum->name(), BONDED);
    // Remaining pools the parts: 1 + 1 + 1 = 3.
    EXPECT_EQ(sum->get_remaining(FPP_NULL), 3);

    // A use of 2 drains parts in order: parts 0 and 1 go to 0 and part 2 keeps its unit.
    sum->use(req(BONDED, FPP_NULL, 2));
    EXPECT_EQ(parts[0]->get_remaining(FPP_NULL), 0);
    EXPECT_EQ(parts[1]->get_remaining(FPP_NULL), 0);
    EXPECT_EQ(parts[2]->get_remaining(FPP_NULL), 1);
    // The summary reads the same pool, so with one unit left an amount of 2 is exhausted.
    EXPECT_EQ(status_of(summary, req(BONDED, FPP_NULL, 2)), FPP_REQUIREMENT::CODE_EXHAUSTED);
    summary->use(req(BONDED, FPP_NULL, 1));
    EXPECT_EQ(summary->get_remaining(FPP_NULL), 1);  // a summary uses nothing up
    // An unuse must match a requirement actually used: the sum took one amount of 2, never an
    // amount of 1.
    FTK_EXPECT_INTERNAL_ERROR(sum->unuse(req(BONDED, FPP_NULL, 1)), "unuse of a requirement in use");
    sum->unuse(req(BONDED, FPP_NULL, 2));
    EXPECT_EQ(sum->get_remaining(FPP_NULL), 3);

    // A resource named PAD cannot join a sum of bonded parts.
    FPP_RESOURCE* other_name = FPP_RESOURCE::create_cell(PAD);
    cluster->add_resource(other_name, true);
    FTK_EXPECT_INTERNAL_ERROR(FPP_RESOURCE::create_sum({parts[0], other_name}, FPP_NULL),
                              "every summed resource has the first one's name");
}

// Two drivers' merge-group options summed with no value of the sum's own, as a side
// clock's driver sums them: it answers for every group its parts offer, each part
// holding one group, and gives both back.
TEST_F(FppDesignTest, ASumWithoutAValueAnswersForItsParts) {
    const FPP_SYMBOL GROUP = sym("FFPLL_MERGE_GROUP");
    FPP_LOCATION* side = location("side", CLUSTER);
    std::vector<FPP_RESOURCE*> parts;
    for (int i = 0; i < 2; ++i) {
        FPP_LOCATION* driver = location("driver", PAD);
        side->add_child(driver);
        // Each driver offers any group from 0 up, held one at a time.
        parts.push_back(FPP_RESOURCE::create_range_option(GROUP, 0, INT_MAX, 0, 1));
        driver->add_resource(parts.back(), true);
    }
    FPP_RESOURCE* sum = FPP_RESOURCE::create_sum(parts, FPP_NULL);
    side->add_resource(sum, true);
    // With no value of its own, the sum offers any group its parts offer and reports INT_MAX
    // remaining for group 7.
    EXPECT_TRUE(sum->has_value(num(7)));
    EXPECT_EQ(sum->get_remaining(num(7)), INT_MAX);
    // Group -1 is below both ranges, so no part offers it.
    EXPECT_EQ(status_of(sum, req(GROUP, num(-1))), FPP_REQUIREMENT::CODE_NOT_OFFERED);

    // Each distinct group goes to a separate part: 7 to the first and 1 to the second.
    sum->use(req(GROUP, num(7)));
    sum->use(req(GROUP, num(1)));
    EXPECT_EQ(status_of(parts[0], req(GROUP, num(7))), FPP_REQUIREMENT::CODE_SATISFIED);
    EXPECT_EQ(status_of(parts[1], req(GROUP, num(1))), FPP_REQUIREMENT::CODE_SATISFIED);
    // With both parts holding a group, a third group finds no free part and is exhausted rather
    // than conflicting.
    EXPECT_EQ(status_of(sum, req(GROUP, num(3))), FPP_REQUIREMENT::CODE_EXHAUSTED);
    sum->unuse(req(GROUP, num(1)));
    sum->unuse(req(GROUP, num(7)));
    // After both are given back, the first part is free to take group 3.
    EXPECT_EQ(status_of(parts[0], req(GROUP, num(3))), FPP_REQUIREMENT::CODE_SATISFIED);

    // A sum made with a value answers for that value alone.
    FPP_RESOURCE* seven = FPP_RESOURCE::create_sum(parts, num(7));
    side->add_resource(seven, true);
    EXPECT_EQ(status_of(seven, req(GROUP, num(1))), FPP_REQUIREMENT::CODE_NOT_OFFERED);
    EXPECT_EQ(status_of(seven, req(GROUP, num(7))), FPP_REQUIREMENT::CODE_SATISFIED);
}

TEST_F(FppDesignTest, PlacementChecksTypeRoomRegionAndRequirements) {
    FPP_LOCATION* pad = location("pad", PAD);
    FPP_LOCATION* shared = location("shared", PAD, true);
    FPP_LOCATION* other = location("other", CLUSTER);
    // The coordinates matter for the region box below, which holds pad's point but not shared's
    // (5,5).
    pad->set_coordinates(1, 1, 0);
    shared->set_coordinates(5, 5, 0);
    pad->add_resource(FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 1, 1), true);
    FPP_CELL* a = cell("a", PAD, 10);
    FPP_CELL* b = cell("b", PAD, 11);
    FPP_CELL* c = cell("c", PAD, 12);

    // Failures decided before any resource is looked at: no location, and a CLUSTER location for a
    // PAD cell.
    const struct {
        FPP_CELL* cell;
        FPP_LOCATION* location;
        int code;
    } cases[] = {
        {a, nullptr, FPP_CELL::PLACE_NO_LOCATION},
        {a, other, FPP_CELL::PLACE_WRONG_TYPE},
    };
    for (const auto& t : cases) {
        // The code starts at -1, so a place that writes no code would fail the check.
        int code = -1;
        EXPECT_FALSE(t.cell->place(t.location, &code));
        EXPECT_EQ(code, t.code);
    }

    a->add_requirement(req(SE_IO, FPP_NULL));
    // This takes pad's only SE_IO unit.
    ASSERT_TRUE(a->place(pad));
    EXPECT_TRUE(a->place(pad));  // again where it is
    EXPECT_EQ(a->location(), pad);
    EXPECT_EQ(pad->get_cells(), (std::vector<FPP_CELL*>{a}));
    int code = -1;
    // A placed cell is not moved by place; it has to be unplaced first.
    EXPECT_FALSE(a->place(shared, &code));
    EXPECT_EQ(code, FPP_CELL::PLACE_ALREADY_PLACED);
    // pad is unshareable, so b is refused as occupied even though it needs no resource.
    EXPECT_FALSE(b->place(pad, &code));
    EXPECT_EQ(code, FPP_CELL::PLACE_OCCUPIED);

    // A shareable location takes several cells; a missing resource refuses a cell.
    EXPECT_TRUE(b->place(shared));
    // The box does not hold shared's coordinates, so the region check refuses before requirements
    // are tried.
    c->set_region_constraint(new FPP_REGION_CONSTRAINT(FPP_BBOX(0, 0, 2, 2), nullptr, "box"));
    EXPECT_FALSE(c->place(shared, &code));
    EXPECT_EQ(code, FPP_CELL::PLACE_OUTSIDE_REGION);
    // Constraining c to shared itself passes the region check, leaving the SE_IO requirement,
    // which shared cannot meet yet.
    c->set_region_constraint(new FPP_REGION_CONSTRAINT(shared, nullptr, "location"));
    c->add_requirement(req(SE_IO, FPP_NULL));
    EXPECT_FALSE(c->place(shared, &code));
    EXPECT_EQ(code, FPP_CELL::PLACE_REQUIREMENT);
    // Adding the resource after the refusal is enough for the same placement to succeed.
    shared->add_resource(FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 1, 1), true);
    EXPECT_TRUE(c->place(shared));
    // Cells are listed in the order they were placed.
    EXPECT_EQ(shared->get_cells(), (std::vector<FPP_CELL*>{b, c}));

    // Unplacing gives the resource back.
    a->unplace();
    EXPECT_EQ(a->location(), nullptr);
    EXPECT_TRUE(pad->get_cells().empty());
    // The resource is looked up by name and value and is back to its one unit.
    EXPECT_EQ(pad->resource(SE_IO, FPP_NULL)->get_remaining(FPP_NULL), 1);
}

TEST_F(FppDesignTest, RequirementKindsBindWhereOfferedOrOnlyAsPreference) {
    // Kind 1 requirements bind only where offered, and kind 2 requirements are preferences.
    const FPP_SYMBOL GROUP = sym("GROUP"), FAST = sym("FAST");
    FPP_LOCATION* bare = location("bare", PAD);
    FPP_LOCATION* merged = location("merged", PAD);
    FPP_LOCATION* fast = location("fast", PAD);
    // Only merged offers GROUP and only fast offers FAST; bare offers neither.
    merged->add_resource(FPP_RESOURCE::create_range_option(GROUP, 0, 100, 1, 1), true);
    fast->add_resource(FPP_RESOURCE::create_constant(FAST, FPP_NULL, 1), true);
    FPP_CELL* first = cell("first", PAD);
    FPP_CELL* second = cell("second", PAD);
    FPP_CELL* third = cell("third", PAD);
    // first wants group 5 and second group 6, both of kind 1.
    for (FPP_CELL* c : {first, second}) c->add_requirement(FPP_REQUIREMENT(GROUP, num(c == first ? 5 : 6), 1, 1));
    third->add_requirement(FPP_REQUIREMENT(FAST, FPP_NULL, 1, 2));

    // Where offered: binding only on a location with a resource of the name.
    EXPECT_TRUE(fpp_fit_kind(first, bare).ok());
    ASSERT_TRUE(first->place(merged));
    // Making merged shareable after first is placed means second is refused for its group, not for
    // occupancy.
    merged->set_shareable(true);
    int code = -1;
    // The range option holds group 5 for first, so group 6 conflicts.
    EXPECT_FALSE(second->place(merged, &code));
    EXPECT_EQ(code, FPP_CELL::PLACE_REQUIREMENT);
    EXPECT_EQ(fpp_fit_kind(second, merged).result, FPP_FIT::FIT_REQUIREMENT);
    EXPECT_TRUE(second->place(bare));
    second->unplace();
    first->unplace();
    // Once first is gone, merged's option is free to hold group 6.
    EXPECT_TRUE(second->place(merged));

    // A preference never refuses; a location that misses it costs more.
    const FPP_FIT on_fast = fpp_fit_kind(third, fast);
    const FPP_FIT on_bare = fpp_fit_kind(third, bare);
    EXPECT_TRUE(on_fast.ok() && on_bare.ok());
    // Both locations fit third, but missing FAST makes bare cost more.
    EXPECT_LT(on_fast.cost, on_bare.cost);
    EXPECT_TRUE(third->place(bare));
    third->unplace();
    EXPECT_TRUE(bare->get_cells().empty());
}

TEST_F(FppDesignTest, ARefusedPlacementGivesBackWhatItTook) {
    FPP_LOCATION* pad = location("pad", PAD);
    FPP_RESOURCE* se_io = FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 1, 1);
    pad->add_resource(se_io, true);
    FPP_CELL* a = cell("a", PAD);
    a->add_requirement(req(SE_IO, FPP_NULL));
    a->add_requirement(req(SE_IO, FPP_NULL));  // the one unit cannot serve both
    // The first requirement takes the unit, the second finds none, and the place is refused.
    EXPECT_FALSE(a->place(pad));
    // The unit taken for the first requirement is given back and no cell is left on pad.
    EXPECT_EQ(se_io->get_remaining(FPP_NULL), 1);
    EXPECT_TRUE(pad->get_cells().empty());
}

TEST_F(FppDesignTest, RollbackToAMarkRestoresPlacementAndResources) {
    // The manager is reached through get_instance rather than through the design.
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    FPP_LOCATION* p0 = location("p0", PAD);
    FPP_LOCATION* p1 = location("p1", PAD);
    FPP_RESOURCE* se_io = FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 1, 1);
    p1->add_resource(se_io, true);
    FPP_CELL* a = cell("a", PAD);
    FPP_CELL* b = cell("b", PAD);
    b->add_requirement(req(SE_IO, FPP_NULL));
    ASSERT_TRUE(a->place(p0));

    // Nothing has changed since a fresh mark.
    const int mark = manager->mark();
    EXPECT_FALSE(manager->changed_since(mark));
    a->unplace();
    ASSERT_TRUE(b->place(p1));
    EXPECT_TRUE(manager->changed_since(mark));
    EXPECT_EQ(se_io->get_remaining(FPP_NULL), 0);

    // Rolling back undoes both the unplace and the new placement, including the used unit.
    manager->rollback(mark);
    EXPECT_EQ(a->location(), p0);
    EXPECT_EQ(b->location(), nullptr);
    EXPECT_EQ(p0->get_cells(), (std::vector<FPP_CELL*>{a}));
    EXPECT_TRUE(p1->get_cells().empty());
    EXPECT_EQ(se_io->get_remaining(FPP_NULL), 1);
    EXPECT_FALSE(manager->changed_since(mark));

    // The mark stays usable; a later mark rolled back over is gone.
    const int later = manager->mark();
    ASSERT_TRUE(b->place(p1));
    manager->rollback(mark);
    EXPECT_EQ(b->location(), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(manager->rollback(later), "rollback to a mark in force");
}

TEST_F(FppDesignTest, ACommittedMarkHandsItsChangesToTheMarkBeforeOrLetsThemGo) {
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    FPP_LOCATION* p0 = location("p0", PAD);
    FPP_LOCATION* p1 = location("p1", PAD);
    FPP_CELL* a = cell("a", PAD);
    FPP_CELL* b = cell("b", PAD);

    // outer covers a's first placement; inner covers the moves after it.
    const int outer = manager->mark();
    ASSERT_TRUE(a->place(p0));
    const int inner = manager->mark();
    a->unplace();
    ASSERT_TRUE(a->place(p1));
    ASSERT_TRUE(b->place(p0));
    // Committing inner keeps its changes in force and hands them to outer, so they now count as
    // changes since outer.
    manager->commit(inner);
    EXPECT_EQ(a->location(), p1);
    EXPECT_EQ(b->location(), p0);
    EXPECT_TRUE(manager->changed_since(outer));
    // inner no longer exists after its commit.
    FTK_EXPECT_INTERNAL_ERROR(manager->rollback(inner), "rollback to a mark in force");
    // Rolling back outer undoes everything since it, including a's placement made before inner.
    manager->rollback(outer);
    EXPECT_EQ(a->location(), nullptr);
    EXPECT_EQ(b->location(), nullptr);
    EXPECT_TRUE(p0->get_cells().empty());
    EXPECT_TRUE(p1->get_cells().empty());

    // With no mark before it, nothing is kept to roll back.
    manager->forget_marks();
    // After forget_marks, only is the sole mark.
    const int only = manager->mark();
    ASSERT_TRUE(a->place(p0));
    // Committing the only mark keeps the placement, but no change is kept: changed_since reports
    // none and a second commit is refused as the mark is gone.
    manager->commit(only);
    EXPECT_FALSE(manager->changed_since(only));
    EXPECT_EQ(a->location(), p0);
    FTK_EXPECT_INTERNAL_ERROR(manager->commit(only), "commit of a mark in force");
}

TEST_F(FppDesignTest, ChildrenOfATypeAreTheDirectOnesInOrder) {
    FPP_CELL* cluster = cell("cluster", CLUSTER);
    FPP_CELL* inner = cell("inner", CLUSTER);
    FPP_CELL* b = cell("b", PAD);
    FPP_CELL* a = cell("a", PAD);
    cluster->add_child(b);
    cluster->add_child(inner);
    cluster->add_child(a);
    // deep is a grandchild of cluster and never appears in its children.
    inner->add_child(cell("deep", PAD));
    EXPECT_EQ(cluster->children(PAD), (std::vector<FPP_CELL*>{b, a}));
    // FPP_NULL gives all direct children, in the order they were added.
    EXPECT_EQ(cluster->children(FPP_NULL), (std::vector<FPP_CELL*>{b, inner, a}));
    EXPECT_EQ(cluster->children(CLUSTER), (std::vector<FPP_CELL*>{inner}));
    EXPECT_TRUE(a->children(FPP_NULL).empty());
}

TEST_F(FppDesignTest, ConnectedCellsAreOneLinkAwayWithTheOptionsChoosingTheLinks) {
    const FPP_SYMBOL GROUP = sym("GROUP"), CHAIN = sym("CHAIN"), PLL = sym("PLL"), COUNTER = sym("COUNTER");
    const FPP_SYMBOL OUT = sym("OUT"), IN = sym("IN");
    // group holds block holds select; chains and counters link to the select and the group.
    FPP_CELL* group = cell("group", GROUP);
    FPP_CELL* block = cell("block", CLUSTER);
    FPP_CELL* select = cell("select", PAD);
    group->add_child(block);
    block->add_child(select);
    FPP_CELL* chain_in = cell("chain_in", CHAIN);
    FPP_CELL* chain_out = cell("chain_out", CHAIN);
    FPP_CELL* chain_far = cell("chain_far", CHAIN);
    FPP_CELL* pll = cell("pll", PLL);
    FPP_CELL* counter = cell("counter", COUNTER);
    pll->add_child(counter);
    FPP_CELL* inner_chain = cell("inner_chain", CHAIN);
    block->add_child(inner_chain);
    // The links, by direction: chain_out into select, group out to chain_in, chain_in out to
    // chain_far, counter into select, and select out to inner_chain.
    FPP_LINK::create(chain_out, OUT, select, IN, {});
    FPP_LINK::create(group, OUT, chain_in, IN, {});
    FPP_LINK::create(chain_in, OUT, chain_far, IN, {});
    FPP_LINK::create(counter, OUT, select, IN, {});
    FPP_LINK::create(select, OUT, inner_chain, IN, {});

    using CELLS = std::vector<FPP_CELL*>;
    // group's only link of its own goes out to chain_in; chain_far is two links away and never
    // appears.
    EXPECT_EQ(group->connected_cells(CHAIN, false, false, false), CELLS{chain_in});
    EXPECT_EQ(group->connected_cells(CHAIN, true, false, false), CELLS{chain_in});
    // The second flag adds chain_out, whose link points into select, a cell inside group.
    EXPECT_EQ(group->connected_cells(CHAIN, true, true, false), (CELLS{chain_in, chain_out}));
    // From select, the link in from chain_out and the link out to inner_chain both count.
    EXPECT_EQ(select->connected_cells(CHAIN, false, true, false), (CELLS{chain_out, inner_chain}));
    // No PLL has a link to group or its cells, so only the third flag, which brings in pll through
    // its child counter, finds it.
    EXPECT_TRUE(group->connected_cells(PLL, true, true, false).empty());
    EXPECT_EQ(group->connected_cells(PLL, true, true, true), CELLS{pll});
    // counter itself matches COUNTER, so the same link yields counter rather than pll.
    EXPECT_EQ(group->connected_cells(COUNTER, true, true, true), CELLS{counter});
    // From pll, the link of its child counter into select leads to select's ancestor group.
    EXPECT_EQ(pll->connected_cells(GROUP, true, false, true), CELLS{group});
    EXPECT_TRUE(pll->connected_cells(GROUP, false, true, true).empty());
    // chain_in has only a link coming in from group, so it is found only with the second flag.
    EXPECT_EQ(chain_in->connected_cells(GROUP, false, true, false), CELLS{group});
    EXPECT_TRUE(chain_in->connected_cells(GROUP, false, false, false).empty());
}

TEST_F(FppDesignTest, CellsFormTreesAndCarryRequirementsLinksAndSignals) {
    FPP_CELL* cluster = cell("cluster", CLUSTER);
    FPP_CELL* a = cell("a", PAD, 7);
    FPP_CELL* b = cell("b", PAD, 8);
    cluster->add_child(a);
    cluster->add_child(b);
    // Adding a child twice leaves one copy, so there are 2 children.
    cluster->add_child(a);
    EXPECT_EQ(cluster->children().size(), 2u);
    EXPECT_EQ(a->parent(), cluster);
    // ancestor returns the cell itself when its own type matches.
    EXPECT_EQ(a->ancestor(CLUSTER), cluster);
    EXPECT_EQ(a->ancestor(PAD), a);
    EXPECT_EQ(cluster->descendants(PAD), (std::vector<FPP_CELL*>{a, b}));
    // Descendants include the cell itself, first.
    EXPECT_EQ(cluster->descendants(FPP_NULL).front(), cluster);
    // A cell that already has a parent cannot join another.
    FTK_EXPECT_INTERNAL_ERROR(cell("other", CLUSTER)->add_child(a), "child->parent() == NULL");
    // A cell cannot take its own ancestor as a child.
    FTK_EXPECT_INTERNAL_ERROR(a->add_child(cluster), "child is not an ancestor of its parent");

    EXPECT_EQ(design->get_cells(PAD), (std::vector<FPP_CELL*>{a, b}));
    // The count of 4 includes other, made in the refused add above.
    EXPECT_EQ(design->get_cells().size(), 4u);
    EXPECT_EQ(design->get_cell_by_payload(8), b);
    // No cell has payload 9, so the lookup gives null.
    EXPECT_EQ(design->get_cell_by_payload(9), nullptr);
    EXPECT_EQ(cluster->payload(), FPP_UNUSED_CELL_PAYLOAD);

    a->add_requirement(req(SE_IO, num(3), 2));
    EXPECT_TRUE(a->has_requirement(SE_IO));
    EXPECT_EQ(a->requirement(SE_IO).amount(), 2);
    // A missing requirement comes back with FPP_NULL as its name.
    EXPECT_EQ(a->requirement(VCCIO).name(), FPP_NULL);

    const FPP_SYMBOL OUT = sym("OUT"), IN = sym("IN");
    // When the link exists, create_unless_exists returns it and ignores the new symbols.
    FPP_LINK* link = FPP_LINK::create_unless_exists(a, OUT, b, IN, {sym("DEST_ROTATOR")});
    EXPECT_EQ(FPP_LINK::create_unless_exists(a, OUT, b, IN, {}), link);
    EXPECT_TRUE(FPP_LINK::exists(a, b, OUT, IN));
    // Links have a direction: swapping the cells and ports finds nothing.
    EXPECT_FALSE(FPP_LINK::exists(b, a, IN, OUT));
    EXPECT_FALSE(FPP_LINK::exists(a, b, OUT, OUT));
    // With true as the last argument, the link is found although OUT does not match its IN port.
    EXPECT_TRUE(FPP_LINK::exists(a, b, OUT, OUT, true));
    // create makes a second link on the same ports without checking.
    FPP_LINK::create(a, OUT, b, IN, {});
    EXPECT_EQ(design->links().size(), 2u);
    EXPECT_EQ(b->links(IN).size(), 2u);
    // The first link keeps the symbol it was made with.
    EXPECT_EQ(b->links(IN)[0].symbols(), (std::vector<FPP_SYMBOL>{sym("DEST_ROTATOR")}));
    EXPECT_TRUE(a->links(IN).empty());
    EXPECT_TRUE(a->has_link(OUT));

    b->set_port_signal(IN, 4);
    EXPECT_EQ(b->port_signal(IN), 4);
    // Reading a port signal that was never set is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(a->port_signal(IN), "has_port_signal(port)");
}

TEST_F(FppDesignTest, DeletingTheDesignLeavesTheDeviceFreeAndForgetsMarks) {
    FPP_LOCATION* pad = location("pad", PAD);
    FPP_RESOURCE* se_io = FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 1, 1);
    pad->add_resource(se_io, true);
    FPP_CELL* a = cell("a", PAD);
    a->add_requirement(req(SE_IO, FPP_NULL));
    // The mark is taken before placing, so it covers a's placement.
    const int mark = FPP_MEMENTO_MANAGER::get_instance()->mark();
    ASSERT_TRUE(a->place(pad));
    delete design;
    // Clearing the pointer keeps TearDown from deleting the design twice.
    design = nullptr;
    EXPECT_TRUE(pad->get_cells().empty());
    EXPECT_EQ(se_io->get_remaining(FPP_NULL), 1);
    // Deleting the design also dropped its marks.
    FTK_EXPECT_INTERNAL_ERROR(FPP_MEMENTO_MANAGER::get_instance()->rollback(mark), "rollback to a mark in force");
}

TEST_F(FppDesignTest, TheDesignWritesItselfAndItsPlacementIntoTheDumpFolder) {
    FPP_LOCATION* pad = location("pad", PAD);
    FPP_CELL* a = cell("a", PAD, 5);
    cell("b", PAD);
    ASSERT_TRUE(a->place(pad));
    a->add_requirement(req(SE_IO, num(2)));
    a->set_port_signal(sym("IN"), 3);

    std::ostringstream text;
    design->write(text);
    // Cells and locations are written by index; parent -1 marks a cell with no parent.
    EXPECT_NE(text.str().find("cell 0 \"a\" type PAD payload 5 parent -1 location 0 \"pad\""), std::string::npos);
    EXPECT_NE(text.str().find("  requirement SE_IO 2 amount 1 kind 0"), std::string::npos);
    EXPECT_NE(text.str().find("  port_signal IN 3"), std::string::npos);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fpp_design_test_dumps";
    std::filesystem::remove_all(dir);
    // Files named below are written inside the folder set as dump_dir.
    cfg_set_value("dump_dir", dir.string().c_str());
    // The path given is turned into a single file name directly in the dump folder, as the read
    // below expects.
    ASSERT_TRUE(design->write_placement_to_file("../fpp placement/1.txt"));
    std::ifstream in((dir / "_fpp_placement_1.txt").string());
    std::stringstream placement;
    placement << in.rdbuf();
    // Each cell gets a line in index order, and b, never placed, is written as unplaced.
    EXPECT_EQ(placement.str(), "0 \"a\" -> 0 \"pad\"\n1 \"b\" -> unplaced\n");
    EXPECT_TRUE(design->write_to_file("fpp_design.x.1.txt"));
    EXPECT_TRUE(device.write_to_file("fpp_device.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "fpp_design.x.1.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "fpp_device.txt"));
    // A name of .. is refused.
    EXPECT_FALSE(design->write_to_file(".."));
    std::filesystem::remove_all(dir);
    // Unsetting dump_dir keeps later tests from writing into the removed folder.
    cfg_unset("dump_dir");
}

}  // namespace

TEST_F(FppDesignTest, RemovedRequirementsGiveBackWhatTheirResourcesProvided) {
    FPP_RESOURCE* se_io = FPP_RESOURCE::create_consumable(SE_IO, FPP_NULL, 1, 1);
    FPP_LOCATION* pad = location("pad", PAD);
    pad->add_resource(se_io, true);
    // The constant keeps VCCIO at 1.8V, alongside the one SE_IO unit the cell will take.
    pad->add_resource(FPP_RESOURCE::create_constant(VCCIO, sym("1.8V"), 4), true);
    FPP_CELL* placed = cell("placed", PAD);
    placed->add_requirement(req(VCCIO, sym("1.8V")));
    placed->add_requirement(req(SE_IO, FPP_NULL));
    ASSERT_TRUE(placed->place(pad));
    EXPECT_EQ(se_io->get_remaining(FPP_NULL), 0);

    // Name and value must both match.
    EXPECT_EQ(placed->remove_requirement(SE_IO, sym("1.8V")), 0);
    // The removed requirement's unit goes back to the resource while the cell stays placed.
    EXPECT_EQ(placed->remove_requirement(SE_IO, FPP_NULL), 1);
    EXPECT_FALSE(placed->has_requirement(SE_IO));
    EXPECT_EQ(se_io->get_remaining(FPP_NULL), 1);
    EXPECT_EQ(placed->location(), pad);
    // The requirement that stays keeps its provider.
    placed->unplace();
    // Unplacing does not drop requirements; the VCCIO one is still there.
    EXPECT_EQ(placed->requirements().size(), 1u);

    FPP_CELL* twice = cell("twice", PAD);
    for (int i = 0; i < 2; ++i) twice->add_requirement(req(SE_IO, FPP_NULL));
    // Every matching duplicate is removed and counted.
    EXPECT_EQ(twice->remove_requirement(SE_IO, FPP_NULL), 2);
    EXPECT_TRUE(twice->requirements().empty());
    EXPECT_TRUE(capture.internal_errors().empty());
}
