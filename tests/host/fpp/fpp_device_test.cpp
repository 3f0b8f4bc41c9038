// The periphery device model: locations, routing nodes, symbols of the host table,
// geometry and the device's text.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/host/fpp/fpp_test_symbol.h"

namespace {

// Creates a location through the device, so it takes the device's next id (0, 1, 2… in creation
// order, counted per device). It also names it and sets its type list; type() later answers the
// first entry of that list.
FPP_LOCATION* make_location(FPP_DEVICE* device, const char* name, std::vector<FPP_SYMBOL> types) {
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->set_name(name);
    location->set_types(types);
    return location;
}

// Keeps the order of the input, so comparing its result with EXPECT_EQ checks order as well as
// membership.
std::vector<int> ids_of(const std::vector<FPP_LOCATION*>& locations) {
    std::vector<int> ids;
    for (const FPP_LOCATION* location : locations) ids.push_back(location->id());
    return ids;
}

TEST(FppSymbolTable, CreateInternsEachTextOnceWithIdsInCreationOrder) {
    // The symbol table is static and shared with every other test, so ids are checked relative to
    // its size before this test. Ids start at 1: the symbol with id n sits at s_symbols[n - 1].
    const int before = static_cast<int>(FPP_SYMBOL::s_symbols.size());
    const FPP_SYMBOL first = FPP_SYMBOL::create("IO_PAD", 0);
    // The number given at creation is stored with the text and read back through value().i.
    const FPP_SYMBOL seven = FPP_SYMBOL::create("7", static_cast<FPP_SYMBOL::value_type_t>(7));
    EXPECT_EQ(first.id(), before + 1);
    EXPECT_EQ(seven.id(), before + 2);
    EXPECT_EQ(seven.value().i, 7);
    // Creating an existing text returns the same symbol and adds no entry, so the table grows by
    // exactly the two new texts.
    EXPECT_EQ(FPP_SYMBOL::create("IO_PAD", 0), first);
    EXPECT_EQ(FPP_SYMBOL::s_symbols.size(), static_cast<size_t>(before + 2));
    EXPECT_EQ(FPP_SYMBOL::s_symbols[static_cast<size_t>(seven.id() - 1)], seven);
    EXPECT_EQ(FPP_SYMBOL::s_table.at("7"), seven.id());
    // Case matters, and "NULL" is always the null symbol.
    EXPECT_NE(FPP_SYMBOL::create("io_pad", 0), first);
    EXPECT_EQ(FPP_SYMBOL::create("NULL", 0), FPP_NULL);
    EXPECT_EQ(fpp_symbol_text(first), "IO_PAD");
    // Symbols built from a number have no interned text and print the number itself, for both
    // integer and floating values.
    EXPECT_EQ(fpp_symbol_text(FPP_SYMBOL(static_cast<FPP_SYMBOL::value_type_t>(-3))), "-3");
    EXPECT_EQ(fpp_symbol_text(FPP_SYMBOL(0.25)), "0.25");
    EXPECT_EQ(fpp_symbol_text(FPP_NULL), "NULL");
}

TEST(FppGeometry, MinMaxAndContainment) {
    // Min and max work per component: for (1,5) and (3,2), x gives 1 and 3, y gives 2 and 5.
    EXPECT_EQ(fpp_2d_min(FPP_2D(1, 5), FPP_2D(3, 2)), FPP_2D(1, 2));
    EXPECT_EQ(fpp_2d_max(FPP_2D(1, 5), FPP_2D(3, 2)), FPP_2D(3, 5));
    // Boxes are given as lower x, lower y, upper x, upper y. Containment includes the edges, so a
    // box contains itself.
    const FPP_BBOX outer(0, 0, 10, 10);
    EXPECT_TRUE(outer.contains(FPP_BBOX(2, 3, 4, 5)));
    EXPECT_TRUE(outer.contains(outer));
    EXPECT_FALSE(outer.contains(FPP_BBOX(2, 3, 11, 5)));
    EXPECT_FALSE(outer.contains(FPP_BBOX(4, 3, 2, 5)));  // not ordered
    // A default box is invalid, and an invalid box is never contained, even by a valid outer box.
    EXPECT_FALSE(FPP_BBOX().is_valid());
    EXPECT_FALSE(outer.contains(FPP_BBOX()));
    // The union takes the smaller lower corner and the larger upper corner per axis: x 1..6, y
    // 0..2.
    EXPECT_EQ(FPP_BBOX(1, 1, 2, 2).united(FPP_BBOX(5, 0, 6, 1)), FPP_BBOX(1, 0, 6, 2));
    EXPECT_TRUE(fpp_bbox_huge().contains(outer));
}

TEST(FppGeometry, IntersectionOfOrderedBoxes) {
    // The intersection takes the larger lower corner and the smaller upper corner: x
    // max(0,3)..min(5,9) = 3..5, y 4..5.
    EXPECT_EQ(fpp_bbox_intersect(FPP_BBOX(0, 0, 5, 5), FPP_BBOX(3, 4, 9, 9)), FPP_BBOX(3, 4, 5, 5));
    // Boxes sharing one column meet in it.
    EXPECT_EQ(fpp_bbox_intersect(FPP_BBOX(0, 0, 5, 5), FPP_BBOX(5, 0, 11, 5)), FPP_BBOX(5, 0, 5, 5));
    EXPECT_FALSE(fpp_bbox_intersect(FPP_BBOX(0, 0, 5, 5), FPP_BBOX(6, 6, 9, 9)).is_valid());
    // A gap on one axis alone is enough to make the result invalid: x would run 6..5.
    EXPECT_FALSE(fpp_bbox_intersect(FPP_BBOX(0, 0, 5, 5), FPP_BBOX(6, 0, 9, 9)).is_valid());
    // An unordered or invalid operand yields an invalid result rather than a box built from its
    // raw corners.
    EXPECT_FALSE(fpp_bbox_intersect(FPP_BBOX(0, 0, 5, 5), FPP_BBOX(4, 4, 2, 2)).is_valid());
    EXPECT_FALSE(fpp_bbox_intersect(FPP_BBOX(), FPP_BBOX(0, 0, 5, 5)).is_valid());
}

// Members are built in declaration order, so the capture and the device exist before the shared
// symbols are interned through sym.
class FppDeviceTest : public ::testing::Test {
protected:
    FTK_TEST_CAPTURE capture;
    FPP_DEVICE device;
    FPP_SYMBOL BANK = sym("BANK");
    FPP_SYMBOL CLUSTER = sym("CLUSTER");
    FPP_SYMBOL PAD = sym("PAD");
    FPP_SYMBOL GROUP = sym("GROUP");
};

TEST_F(FppDeviceTest, LocationsFormAGraphWithSeveralParents) {
    FPP_LOCATION* bank = make_location(&device, "bank", {BANK});
    FPP_LOCATION* group = make_location(&device, "group", {GROUP});
    FPP_LOCATION* cluster = make_location(&device, "cluster", {CLUSTER, GROUP});
    FPP_LOCATION* pad = make_location(&device, "pad", {PAD});
    // Ids follow creation order within the device, starting at 0.
    EXPECT_EQ(ids_of(device.locations()), (std::vector<int>{0, 1, 2, 3}));
    bank->add_child(cluster);
    group->add_child(cluster);
    cluster->add_child(pad);
    // Adding the same child twice keeps one link.
    cluster->add_child(pad);
    EXPECT_EQ(cluster->children().size(), 1u);
    // Parents are listed in the order the links were made.
    EXPECT_EQ(cluster->parents(), (std::vector<FPP_LOCATION*>{bank, group}));

    // Ancestors and descendants count the location itself and list each location once.
    EXPECT_EQ(ids_of(pad->ancestors(FPP_NULL)), (std::vector<int>{3, 2, 0, 1}));
    // The type filter matches any of a location's types, not only its first. Cluster passes
    // through its second type, GROUP.
    EXPECT_EQ(ids_of(pad->ancestors(GROUP)), (std::vector<int>{2, 1}));
    EXPECT_EQ(ids_of(pad->ancestors(PAD)), (std::vector<int>{3}));
    EXPECT_EQ(ids_of(bank->descendants(FPP_NULL)), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(ids_of(group->descendants(PAD)), (std::vector<int>{3}));
    EXPECT_EQ(cluster->type(), CLUSTER);
    EXPECT_TRUE(cluster->has_type(GROUP));

    // Adding an ancestor as a child would close a cycle and is an internal error; a location
    // counts as its own ancestor.
    FTK_EXPECT_INTERNAL_ERROR(pad->add_child(bank), "child is not an ancestor of its parent");
    FTK_EXPECT_INTERNAL_ERROR(pad->add_child(pad), "child is not an ancestor of its parent");
}

// The parents named by a type or by a resource whose value passes the filter.
TEST_F(FppDeviceTest, ParentLocationsByTypeOrResource) {
    // Parents of buffer are single, diff and bank. Only diff carries a DIFF resource (value ONE);
    // single carries SE with a NULL value.
    const FPP_SYMBOL DIFF = sym("DIFF"), SE = sym("SE"), ONE = sym("ONE"), TWO = sym("TWO");
    FPP_LOCATION* single = make_location(&device, "single", {CLUSTER});
    FPP_LOCATION* diff = make_location(&device, "diff", {CLUSTER});
    FPP_LOCATION* bank = make_location(&device, "bank", {BANK});
    FPP_LOCATION* buffer = make_location(&device, "buffer", {PAD});
    single->add_resource(FPP_RESOURCE::create_consumable(SE, FPP_NULL, 1, 1), true);
    diff->add_resource(FPP_RESOURCE::create_consumable(DIFF, ONE, 1, 1), true);
    for (FPP_LOCATION* parent : {single, diff, bank}) parent->add_child(buffer);
    bank->add_child(diff);
    // A NULL value filter accepts a resource of the named kind whatever its value.
    EXPECT_EQ(buffer->parent_locations(DIFF, FPP_NULL), std::vector<FPP_LOCATION*>{diff});
    EXPECT_EQ(buffer->parent_locations(DIFF, ONE), std::vector<FPP_LOCATION*>{diff});
    EXPECT_TRUE(buffer->parent_locations(DIFF, TWO).empty());
    EXPECT_EQ(buffer->parent_locations(CLUSTER, FPP_NULL), (std::vector<FPP_LOCATION*>{single, diff}));
    EXPECT_EQ(buffer->parent_locations(BANK, FPP_NULL), std::vector<FPP_LOCATION*>{bank});
    // Only direct parents are searched. Diff's sole parent is bank, which is not a CLUSTER, and
    // diff itself is not counted.
    EXPECT_TRUE(diff->parent_locations(CLUSTER, FPP_NULL).empty());
}

TEST_F(FppDeviceTest, LocationsOfATypeAndByPayloadComeInIdOrder) {
    FPP_LOCATION* a = make_location(&device, "a", {PAD});
    FPP_LOCATION* b = make_location(&device, "b", {BANK});
    FPP_LOCATION* c = make_location(&device, "c", {PAD});
    // A type added after creation still yields id order (0, 1, 2), not the order the locations
    // joined the type.
    b->add_type(PAD);  // an older location joins the type late
    EXPECT_EQ(ids_of(device.locations(PAD)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(device.locations(sym("NOTHING")).size(), 0u);
    // Replacing the type list drops b from PAD.
    b->set_types({BANK});
    EXPECT_EQ(ids_of(device.locations(PAD)), (std::vector<int>{0, 2}));

    c->set_payload(1234);
    // With two locations on one payload, the lookup answers the lower id, a (0). Once a moves to
    // 99, c is found.
    a->set_payload(1234);
    EXPECT_EQ(device.location_by_payload(1234), a);
    a->set_payload(99);
    EXPECT_EQ(device.location_by_payload(1234), c);
    EXPECT_EQ(device.location_by_payload(99), a);
    EXPECT_EQ(device.location_by_payload(5), nullptr);
    // With the second argument true, a missing payload is an internal error instead of a null
    // result.
    FTK_EXPECT_INTERNAL_ERROR(device.location_by_payload(5, true), "location_by_payload(payload) != NULL");
}

// What propagation reads from the device instead of visiting its locations and nodes:
// the offered values, the hierarchy and the nodes with default destinations, kept as
// they are added, in whatever order that is.
TEST_F(FppDeviceTest, OfferedValuesHierarchyAndDefaultSourcesAreKeptAsTheyAreAdded) {
    const FPP_SYMBOL VCCIO = sym("VCCIO"), INDEX = sym("INDEX"), V18 = sym("1.8V"), V25 = sym("2.5V");
    FPP_LOCATION* bank = make_location(&device, "bank", {BANK});
    FPP_LOCATION* p0 = make_location(&device, "p0", {PAD});
    FPP_LOCATION* p1 = make_location(&device, "p1", {PAD});
    // The value list holds 1.8V twice. Each location still appears once per listed value.
    FPP_RESOURCE* voltage = FPP_RESOURCE::create_constant(VCCIO, {V18, V25, V18}, 1);
    // The second argument is true for the owning location and false for one the resource is only
    // offered at. Either kind is listed, in ascending id whatever the order of adding.
    p1->add_resource(voltage, false);  // an offer that arrives before its owner's
    bank->add_resource(voltage, true);
    p0->add_resource(voltage, false);
    // A range option lists no values, so INDEX is found only through locations_open_to, never
    // through a listed value.
    p1->add_resource(FPP_RESOURCE::create_range_option(INDEX, 0, 3, 0, 1), true);
    EXPECT_EQ(device.locations_listing(VCCIO, V18), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(device.locations_listing(VCCIO, V25), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(device.locations_listing(VCCIO, sym("3.3V")).empty());
    // A resource that lists no values is open to any.
    EXPECT_TRUE(device.locations_listing(INDEX, FPP_SYMBOL(1)).empty());
    EXPECT_EQ(device.locations_open_to(INDEX), std::vector<int>{2});
    // VCCIO lists values, so no location is open to any value of it.
    EXPECT_TRUE(device.locations_open_to(VCCIO).empty());

    bank->add_child(p1);
    bank->add_child(p0);
    // The repeated link bank→p1 is kept once. Links stay in the order first made: (0,2), (0,1),
    // (1,2).
    bank->add_child(p1);
    p0->add_child(p1);
    EXPECT_EQ(device.child_links(), (std::vector<std::pair<int, int>>{{0, 2}, {0, 1}, {1, 2}}));

    FPP_RR_NODE* first = FPP_RR_NODE::create(&device);
    FPP_RR_NODE* second = FPP_RR_NODE::create(&device);
    second->add_default_dest(first);
    first->add_default_dest(second);
    first->add_default_dest(second);
    // Each node appears once, even though first added second twice. First precedes second here,
    // although second gained a default destination first.
    EXPECT_EQ(device.rr_nodes_with_default_dests(), (std::vector<FPP_RR_NODE*>{first, second}));
}

// The locations a placement's re-check visits: those holding a resource, directly or
// through a sum drawing on it, each once and ascending whatever the order of adding.
TEST_F(FppDeviceTest, SharersOfAResourceIncludeTheHoldersOfItsSums) {
    const FPP_SYMBOL COUNT = sym("COUNT");
    FPP_LOCATION* bank = make_location(&device, "bank", {BANK});
    FPP_LOCATION* p0 = make_location(&device, "p0", {PAD});
    FPP_LOCATION* p1 = make_location(&device, "p1", {PAD});
    FPP_LOCATION* p2 = make_location(&device, "p2", {PAD});
    // Two consumables of one kind, each held by a different pad. The sum at the bank draws on
    // both.
    FPP_RESOURCE* first = FPP_RESOURCE::create_consumable(COUNT, FPP_NULL, 2, 2);
    FPP_RESOURCE* second = FPP_RESOURCE::create_consumable(COUNT, FPP_NULL, 2, 2);
    FPP_RESOURCE* both = FPP_RESOURCE::create_sum({first, second}, FPP_NULL);
    p2->add_resource(first, true);
    bank->add_resource(both, true);
    p1->add_resource(second, true);
    p0->add_resource(first, false);
    p2->add_resource(both, false);
    // first is held by p2 (3) and offered at p0 (1); the bank (0) joins through the sum. The
    // result is ascending regardless of adding order.
    EXPECT_EQ(device.locations_sharing(first), (std::vector<int>{0, 1, 3}));
    // second is held by p1 (2) and reaches the bank (0) through the sum. p2 (3) joins because the
    // sum is offered there.
    EXPECT_EQ(device.locations_sharing(second), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(device.locations_sharing(both), (std::vector<int>{0, 3}));
}

// Parts without a limit keep a constant sum without one, not an overflowed negative.
TEST_F(FppDeviceTest, ConstantSumOfUnlimitedPartsStaysUnlimited) {
    const FPP_SYMBOL COUNT = sym("COUNT");
    // A count of INT_MAX marks a part without a limit.
    FPP_RESOURCE* first = FPP_RESOURCE::create_constant(COUNT, FPP_NULL, INT_MAX);
    FPP_RESOURCE* second = FPP_RESOURCE::create_constant(COUNT, FPP_NULL, INT_MAX);
    FPP_RESOURCE* both = FPP_RESOURCE::create_sum_constant({first, second}, COUNT);
    FPP_LOCATION* bank = make_location(&device, "bank", {BANK});
    bank->add_resource(first, true);
    bank->add_resource(second, true);
    bank->add_resource(both, true);
    // Adding INT_MAX twice would overflow. The expected remaining of the sum stays INT_MAX.
    EXPECT_EQ(both->get_remaining(FPP_NULL), INT_MAX);
}

TEST_F(FppDeviceTest, BoxesComeFromTheSetBoxTheCoordinatesOrTheChildren) {
    FPP_LOCATION* cluster = make_location(&device, "cluster", {CLUSTER});
    FPP_LOCATION* p = make_location(&device, "p", {PAD});
    FPP_LOCATION* q = make_location(&device, "q", {PAD});
    // Without a set box, coordinates or children, a location has no valid box.
    EXPECT_FALSE(cluster->bbox().is_valid());
    // The first two coordinates give a point box; the third does not appear in the box.
    p->set_coordinates(2, 7, 0);
    q->set_coordinates(5, 3, 1);
    cluster->add_child(p);
    cluster->add_child(q);
    EXPECT_EQ(p->bbox(), FPP_BBOX(2, 7, 2, 7));
    // The parent's box is the union of its children's: x 2..5 from p and q, y 3..7.
    EXPECT_EQ(cluster->bbox(), FPP_BBOX(2, 3, 5, 7));
    // A set box takes precedence over the one computed from the children.
    cluster->set_bbox(FPP_BBOX(0, 0, 9, 9));
    EXPECT_EQ(cluster->bbox(), FPP_BBOX(0, 0, 9, 9));
}

TEST_F(FppDeviceTest, RoutingNodesHaveEdgesCapacityAndRoutes) {
    FPP_LOCATION* pad = make_location(&device, "pad", {PAD});
    const FPP_SYMBOL OUT = sym("OUT");
    FPP_RR_NODE* port = FPP_RR_NODE::create(pad, OUT);
    FPP_RR_NODE* wire = FPP_RR_NODE::create(&device);
    FPP_RR_NODE* sink = FPP_RR_NODE::create(&device);
    // Node ids count from 0 per device, while the static s_max_id only has to reach the largest id
    // handed out.
    EXPECT_EQ(port->id(), 0);
    EXPECT_EQ(sink->id(), 2);
    EXPECT_GE(FPP_RR_NODE::s_max_id, 2);
    // A node created on a location's port is named location.port and is found through
    // rr_node(port). A port without a node gives null.
    EXPECT_EQ(port->name(), "pad.OUT");
    EXPECT_EQ(port->location(), pad);
    EXPECT_EQ(pad->rr_node(OUT), port);
    EXPECT_EQ(pad->rr_node(sym("IN")), nullptr);
    // A second node of the port is a node of its own; the port still answers the first.
    FPP_RR_NODE* second = FPP_RR_NODE::create(pad, OUT);
    EXPECT_NE(second, port);
    EXPECT_EQ(pad->rr_node(OUT), port);
    EXPECT_EQ(pad->rr_nodes(), (std::vector<FPP_RR_NODE*>{port, second}));

    port->add_fanout(wire);
    // A repeated fanout edge is stored once. The fanin of the destination mirrors each fanout
    // edge.
    port->add_fanout(wire);
    wire->add_fanout(sink);
    EXPECT_EQ(port->fanout(), (std::vector<FPP_RR_NODE*>{wire}));
    EXPECT_EQ(sink->fanin(), (std::vector<FPP_RR_NODE*>{wire}));
    // Removing an edge clears both sides, the source's fanout and the destination's fanin.
    wire->remove_fanout(sink);
    EXPECT_TRUE(sink->fanin().empty());
    EXPECT_TRUE(wire->fanout().empty());

    wire->set_payload(0x80000005LL);
    EXPECT_EQ(device.rr_node_by_payload(0x80000005LL), wire);

    // The default capacity is 1, so a second source is refused while the first still occupies the
    // node.
    EXPECT_EQ(wire->capacity(), 1);
    wire->occupy(port);
    EXPECT_EQ(wire->get_occupancy(), 1);
    EXPECT_TRUE(wire->is_source(port));
    FTK_EXPECT_INTERNAL_ERROR(wire->occupy(sink), "get_occupancy() < capacity()");
    wire->release(port);
    EXPECT_EQ(wire->get_occupancy(), 0);
    // Releasing a source that does not occupy the node is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(wire->release(port), "is_source(source)");
    // With capacity INT_MAX, several sources fit. They are listed in the order they occupied the
    // node.
    sink->set_capacity(INT_MAX);
    sink->occupy(port);
    sink->occupy(wire);
    EXPECT_EQ(sink->routed_sources(), (std::vector<FPP_RR_NODE*>{port, wire}));

    wire->set_cost(INT_MAX);
    EXPECT_EQ(wire->cost(), INT_MAX);
    // Resetting returns the cost to the base cost, which is 1 when none was set.
    wire->reset_cost();
    EXPECT_EQ(wire->cost(), 1);
    // Marks are kept per symbol; one mark answers only its own symbol.
    wire->mark(sym("SOURCE_ROTATOR"));
    EXPECT_TRUE(wire->is_marked(sym("SOURCE_ROTATOR")));
    EXPECT_FALSE(wire->is_marked(sym("DEST_ROTATOR")));
    port->add_default_dest(sink);
    EXPECT_EQ(port->default_dests(), (std::vector<FPP_RR_NODE*>{sink}));
}

TEST_F(FppDeviceTest, BaseCostSurvivesRollbackWhileASetCostDoesNot) {
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    FPP_RR_NODE* node = FPP_RR_NODE::create(&device);
    // The mark is taken before either cost is changed, so the rollback covers both calls.
    const int mark = manager->mark();
    node->set_base_cost(1000000);
    EXPECT_EQ(node->cost(), 1000000);
    node->set_cost(INT_MAX);
    // The rollback undoes the set cost but not the base cost. Cost afterwards reads the base cost,
    // 1000000, and so does a later reset.
    manager->rollback(mark);
    EXPECT_EQ(node->base_cost(), 1000000);
    EXPECT_EQ(node->cost(), 1000000);
    node->set_cost(7);
    node->reset_cost();
    EXPECT_EQ(node->cost(), 1000000);
}

TEST_F(FppDeviceTest, TheDeviceTextListsLocationsResourcesNodesAndBundles) {
    FPP_LOCATION* bank = make_location(&device, "bank", {BANK});
    FPP_LOCATION* pad = make_location(&device, "pad", {PAD});
    bank->add_child(pad);
    pad->set_payload(42);
    pad->add_resource(FPP_RESOURCE::create_consumable(sym("SE_IO"), FPP_NULL, 1, 1), true);
    FPP_RR_NODE* node = FPP_RR_NODE::create(pad, sym("OUT"));
    device.add_bundle({node});
    std::ostringstream out;
    // Each expected fragment is searched in the whole written text, which is printed on failure to
    // show what was written.
    device.write(out);
    const std::string text = out.str();
    // A location line carries its id, quoted name, types and payload. The resource line names its
    // owner by location id.
    EXPECT_NE(text.find("location 1 \"pad\" types PAD payload 42"), std::string::npos) << text;
    EXPECT_NE(text.find("resource SE_IO owner 1"), std::string::npos) << text;
    // A consumable line is followed by end_resource on the next line.
    EXPECT_NE(text.find("consumable NULL count 1 capacity 1 used 0 by 0\nend_resource"), std::string::npos) << text;
    EXPECT_NE(text.find("rr_node 0 \"pad.OUT\" port OUT location 1"), std::string::npos) << text;
    EXPECT_NE(text.find("bundle 0 0"), std::string::npos) << text;
}

// A location below many parents that share grandparents: breadth first, each once,
// however long the walk's queue grows; a cycle through them is still refused.
TEST_F(FppDeviceTest, AncestorsOfAWideGraphComeOnceInBreadthFirstOrder) {
    // Pad is 0, left 1, right 2, and the forty groups take ids 3 to 42.
    FPP_LOCATION* pad = make_location(&device, "pad", {PAD});
    FPP_LOCATION* left = make_location(&device, "left", {BANK});
    FPP_LOCATION* right = make_location(&device, "right", {BANK});
    std::vector<int> expected = {0};
    for (int i = 0; i < 40; ++i) {
        FPP_LOCATION* group = make_location(&device, "group", {GROUP});
        group->add_child(pad);
        (i % 2 == 0 ? right : left)->add_child(group);
        if (i == 0) left->add_child(group);
        expected.push_back(group->id());
    }
    expected.push_back(right->id());
    expected.push_back(left->id());
    // Expected order: pad, then the groups in link order, then right and left once each, though
    // many groups share them.
    EXPECT_EQ(ids_of(pad->ancestors(FPP_NULL)), expected);
    EXPECT_EQ(ids_of(pad->ancestors(BANK)), (std::vector<int>{right->id(), left->id()}));
    // Left is an ancestor of pad through the groups, so linking it below pad is refused.
    FTK_EXPECT_INTERNAL_ERROR(pad->add_child(left), "child is not an ancestor of its parent");
}

// A resource offered by locations of two devices: each device lists its own sharers.
TEST_F(FppDeviceTest, SharersOfAResourceAreKeptPerDevice) {
    FPP_DEVICE other;
    FPP_LOCATION* here = make_location(&device, "here", {PAD});
    // Ids restart in each device, so there takes id 1 in other.
    make_location(&other, "first", {PAD});
    FPP_LOCATION* there = make_location(&other, "there", {PAD});
    FPP_RESOURCE* resource = FPP_RESOURCE::create_consumable(sym("COUNT"), FPP_NULL, 1, 1);
    here->add_resource(resource, true);
    there->add_resource(resource, false);
    // Each device lists only its own locations holding the shared resource.
    EXPECT_EQ(device.locations_sharing(resource), std::vector<int>{0});
    EXPECT_EQ(other.locations_sharing(resource), std::vector<int>{1});
}

}  // namespace
