/*
 * Tests the clock module's core region model. This covers the wrapper list of global, side,
 * quadrant, periphery and row clock regions, and the locations built for them with their
 * resources, input nodes and boxes. It also covers the row-clock grid and its coverage checks, the
 * spine-wire port walk and the downstream search over routing nodes. Most tests build a synthetic
 * device through the clock fixture, fill the location grid and then create the region locations,
 * the order the helpers use. Broken inputs are checked with FTK_EXPECT_INTERNAL_ERROR and the
 * assertion text each one must report.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_core_locations.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/h/fpp_module_export.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;
using WRAPPER = FTK_CLOCKS_CLK_REGION_WRAPPER;

// 16 spine regions (four row bands per quadrant), periphery regions on the bottom and
// top rows and spine wires in SW row 2, SE rows 0 and 1 and NW row 5.
FTK_TEST_CLOCK_DEVICE sixteen_sclk_spine_device() {
    FTK_TEST_CLOCK_DEVICE device;
    device.sclk_regions = 16;
    device.periphery_regions = true;
    // Each pair is an (x, y) cell, looked up later through f.spine_wire with the same numbers.
    device.spine_wires = {{1, 2}, {5, 0}, {5, 1}, {2, 5}};
    return device;
}

// The module on a new periphery device with its region model built.
FTK_MODULE_CLOCKS* build_region_model(CLOCK_FIXTURE& f) {
    // Filling the grid also sizes the core's row-clock grid, which the region locations then use;
    // the local grid itself is not kept.
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    FTK_CLOCKS_XY_TO_LOCATIONS xy;
    m->add_all_locations_to_xy(&xy);
    m->create_core_region_locations();
    return m;
}

// Lists wrapper types in list order, which is what the ordering tests compare.
std::vector<std::string> type_names(const FTK_CLOCKS_CORE_LOCATIONS& core) {
    std::vector<std::string> result;
    for (const WRAPPER* wrapper : core.m_clk_region_wrappers) result.push_back(wrapper->clk_region_type().name());
    return result;
}

std::vector<std::string> resource_names(const FPP_LOCATION* location) {
    std::vector<std::string> result;
    for (FPP_RESOURCE* resource : location->resources()) result.push_back(resource->name().name());
    return result;
}

std::vector<std::string> port_names(const FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR& nodes) {
    std::vector<std::string> result;
    for (const FPP_RR_NODE* node : nodes) result.push_back(node->port().name());
    return result;
}

std::vector<std::string> regionclk_ports(std::initializer_list<int> indexes) {
    std::vector<std::string> result;
    for (int i : indexes) result.push_back("IPORT_REGIONCLK" + std::to_string(i));
    return result;
}

// The wrapper of a device region with these corners.
WRAPPER* wrapper_at(const FTK_CLOCKS_CORE_LOCATIONS& core, FPP_SYMBOL type, int x0, int y0, int x1, int y1) {
    // Only wrappers backed by a device region match, so side clocks built from two quadrants are
    // never returned.
    for (WRAPPER* wrapper : core.m_clk_region_wrappers) {
        if (wrapper->clk_region_type() == type && wrapper->m_dygr_clk_region != nullptr &&
            wrapper->bbox() == FPP_BBOX(x0, y0, x1, y1))
            return wrapper;
    }
    return nullptr;
}

// The region model of the 16-spine device and its four quadrants.
struct QUADRANT_MODEL {
    FTK_MODULE_CLOCKS* m;
    FTK_CLOCKS_CORE_LOCATIONS* core;
    WRAPPER* sw;
    WRAPPER* se;
    WRAPPER* nw;
    WRAPPER* ne;
};

QUADRANT_MODEL build_quadrant_model(CLOCK_FIXTURE& f) {
    FTK_MODULE_CLOCKS* m = build_region_model(f);
    const FTK_CLOCKS_CORE_LOCATIONS& core = *m->m_core_locations;
    // The corners assume an 8 by 8 core split into 4 by 4 quadrants: SW (0,0)-(3,3), SE
    // (4,0)-(7,3), NW (0,4)-(3,7) and NE (4,4)-(7,7).
    QUADRANT_MODEL model = {m,
                            m->m_core_locations,
                            wrapper_at(core, m->QCLK, 0, 0, 3, 3),
                            wrapper_at(core, m->QCLK, 4, 0, 7, 3),
                            wrapper_at(core, m->QCLK, 0, 4, 3, 7),
                            wrapper_at(core, m->QCLK, 4, 4, 7, 7)};
    EXPECT_TRUE(model.sw && model.se && model.nw && model.ne);
    return model;
}

// A composite of two regions with its location, as the side clocks are made.
WRAPPER* make_sideclock(FTK_MODULE_CLOCKS* m, WRAPPER* first, WRAPPER* second) {
    // A side clock has no device region of its own, and it gets its location only after both
    // sub-wrappers are added.
    WRAPPER* sideclock = m->m_core_locations->create_clk_region_wrapper(m->SIDECLK, nullptr);
    sideclock->add_sub_clk_region_wrapper(first);
    sideclock->add_sub_clk_region_wrapper(second);
    m->create_location_for_clk_region(sideclock);
    return sideclock;
}

}  // namespace

TEST(FtkClocksCoreLocations, RegionAndSideClockNames) {
    CLOCK_FIXTURE f;
    const FTK_MODULE_CLOCKS* m = f.create();
    const DYGR_CLOCK_REGION region("R", {0, 0}, {9, 19}, 16);
    const WRAPPER wrapper(m->QCLK, &region);
    // The name comes from the region's corners.
    EXPECT_EQ(wrapper.debug_string(), "CLK_REGION_X0Y0_TO_X9Y19");
    // The area counts cells inclusively: 10 columns by 20 rows give 200.
    EXPECT_EQ(wrapper.bbox_area(), 200);

    FPP_DEVICE device;
    FPP_LOCATION* first = FPP_LOCATION::create(&device);
    FPP_LOCATION* second = FPP_LOCATION::create(&device);
    first->set_name("Q_FIRST");
    second->set_name("Q_SECOND");
    // Both argument orders give the same name, with the location created first placed first.
    for (const auto& pair : {std::make_pair(first, second), std::make_pair(second, first)}) {
        std::string name;
        ftk_clocks_get_sideclk_clk_region_name(&name, pair.first, pair.second);
        EXPECT_EQ(name, "SIDECLK~Q_FIRST~Q_SECOND");
    }
    std::string same;
    // Passing one location twice breaks the strict id order the name requires.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_sideclk_clk_region_name(&same, first, first),
                              "qclk_region1->id() < qclk_region2->id()");
}

// Side clocks go right after the global region, before the quadrants, periphery and row regions,
// in the order they were made.
TEST(FtkClocksCoreLocations, WrapperListKeepsSideClocksAfterTheGlobalRegion) {
    CLOCK_FIXTURE f(sixteen_sclk_spine_device());
    const auto [m, model_core, sw, se, nw, ne] = build_quadrant_model(f);
    FTK_CLOCKS_CORE_LOCATIONS& core = *model_core;
    WRAPPER* south = make_sideclock(m, se, sw);
    WRAPPER* north = make_sideclock(m, nw, ne);

    // One global, two side clocks, four quadrants, the bottom and top periphery regions and then
    // the 16 row-clock regions.
    std::vector<std::string> expected = {"GCLK", "SIDECLK", "SIDECLK", "QCLK", "QCLK", "QCLK", "QCLK", "PCLK", "PCLK"};
    expected.insert(expected.end(), 16, "ROWCLK_REGION");
    EXPECT_EQ(type_names(core), expected);
    EXPECT_EQ(core.m_clk_region_wrappers[1], south);
    EXPECT_EQ(core.m_clk_region_wrappers[2], north);
    // The quadrants and periphery regions keep the device's order; the west halves of rows 0 and 1
    // are the first row regions.
    const std::vector<std::string> host_order = {"CLK_REGION_X0Y0_TO_X3Y3", "CLK_REGION_X4Y0_TO_X7Y3",
                                                 "CLK_REGION_X0Y4_TO_X3Y7", "CLK_REGION_X4Y4_TO_X7Y7",
                                                 "CLK_REGION_X0Y0_TO_X7Y0", "CLK_REGION_X0Y7_TO_X7Y7",
                                                 "CLK_REGION_X0Y0_TO_X3Y0", "CLK_REGION_X0Y1_TO_X3Y1"};
    // Index 3 is the first wrapper after the global region and the two side clocks.
    for (size_t i = 0; i < host_order.size(); ++i) {
        EXPECT_EQ(core.m_clk_region_wrappers[3 + i]->m_location->name(), host_order[i]);
    }

    // The smaller location id comes first whichever quadrant was added first.
    EXPECT_EQ(south->m_location->name(), "SIDECLK~CLK_REGION_X0Y0_TO_X3Y3~CLK_REGION_X4Y0_TO_X7Y3");
    // The side clock's box spans both south quadrants, and its area is their sum, 16 + 16 = 32
    // cells.
    EXPECT_EQ(south->bbox(), FPP_BBOX(0, 0, 7, 3));
    EXPECT_EQ(south->bbox_area(), sw->bbox_area() + se->bbox_area());
    EXPECT_EQ(south->m_location->bbox(), south->bbox());
    EXPECT_EQ(core.find_clk_region_wrapper_for_location(south->m_location), south);
    // Each region location carries AUTOCLK, PHYSICAL_CLKENA and a NOT_ resource for every other
    // region type, so here SIDECLK's own is the one left out.
    EXPECT_EQ(resource_names(south->m_location),
              (std::vector<std::string>{"AUTOCLK", "NOT_GCLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA"}));
    const DYGR_ROUTE_INFO* routes = f.compile.device()->get_die_info()->get_dygr_die_info()->get_route_info();
    // The (5,1) wire lies in SE, inside the south side clock. The (2,5) wire lies in NW, so only
    // the north side clock holds it.
    EXPECT_TRUE(south->is_re_in_region(routes->get_route_element(f.spine_wire(5, 1))));
    EXPECT_FALSE(south->is_re_in_region(routes->get_route_element(f.spine_wire(2, 5))));
    EXPECT_TRUE(north->is_re_in_region(routes->get_route_element(f.spine_wire(2, 5))));
    // Every wrapper, side clocks included, has its location by now.
    EXPECT_NO_THROW(core.verify_locations());
}

TEST(FtkClocksCoreLocations, ListOrderChecks) {
    CLOCK_FIXTURE f;
    const FTK_MODULE_CLOCKS* m = f.create();
    const DYGR_CLOCK_REGION global("GLOBAL", {0, 0}, {7, 7}, 16);
    // A bare core with 8 by 8 limits lets the list rules be checked without a device.
    FTK_CLOCKS_CORE_LOCATIONS core;
    core.set_xy_limits(8, 8);
    // The first wrapper must be the global one; the refused one is not kept.
    FTK_EXPECT_INTERNAL_ERROR(core.create_clk_region_wrapper(m->QCLK, &global),
                              "region_wrapper->clk_region_type() == GCLK");
    EXPECT_TRUE(core.m_clk_region_wrappers.empty());

    core.create_clk_region_wrapper(m->GCLK, &global);
    // With nothing after the global region a side clock has no place before another
    // wrapper: it is reported and kept at the end.
    FTK_EXPECT_INTERNAL_ERROR(core.create_clk_region_wrapper(m->SIDECLK, nullptr),
                              "iter != this->m_clk_region_wrappers.end()");
    // The misplaced side clock is reported and still appended after the global region.
    EXPECT_EQ(type_names(core), (std::vector<std::string>{"GCLK", "SIDECLK"}));
}

TEST(FtkClocksCoreLocations, RowClockGridCoverage) {
    struct CASE {
        std::set<std::pair<int, int>> gaps;
        const char* error;
    };
    // Gaps at the four corners of the 8 by 8 grid are accepted and any other gap is reported. In
    // the fifth case (7,0) is a corner, so only (4,0) is named.
    const CASE cases[] = {
        {{}, nullptr},
        {{{0, 0}}, nullptr},
        {{{0, 0}, {7, 0}, {0, 7}, {7, 7}}, nullptr},
        {{{0, 3}}, "(0, 3) is missing a ROWCLK_REGION!"},
        {{{7, 0}, {4, 0}}, "(4, 0) is missing a ROWCLK_REGION!"},
        {{{2, 2}}, "(2, 2) is missing a ROWCLK_REGION!"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.error != nullptr ? c.error : "covered");
        FTK_TEST_CLOCK_DEVICE device;
        device.rowclk_gaps = c.gaps;
        CLOCK_FIXTURE f(device);
        // For accepted gaps, the gap cells have no row region, a neighbouring cell still has one,
        // and nothing was reported.
        if (c.error == nullptr) {
            const FTK_MODULE_CLOCKS* m = build_region_model(f);
            for (const std::pair<int, int>& gap : c.gaps) {
                EXPECT_EQ(m->m_core_locations->rowclk_region_for_xy(gap.first, gap.second), nullptr);
            }
            EXPECT_NE(m->m_core_locations->rowclk_region_for_xy(1, 0), nullptr);
            EXPECT_TRUE(f.compile.capture().internal_errors().empty());
        } else {
            FTK_EXPECT_INTERNAL_ERROR(build_region_model(f), c.error);
        }
    }
}

TEST(FtkClocksCoreLocations, OverlappingRowClockRegionsNameTheOneAlreadyThereFirst) {
    FTK_TEST_CLOCK_DEVICE device;
    // The extra region (5,5)-(6,5) lies inside the row region (4,5)-(7,5), so one of the cells is
    // claimed twice.
    device.extra_rowclk_regions = {{5, 5, 6, 5}};
    CLOCK_FIXTURE f(device);
    FTK_EXPECT_INTERNAL_ERROR(build_region_model(f),
                              "Found overlapping clock regions of type ROWCLK_REGION at (5, 5): "
                              "CLK_REGION_X4Y5_TO_X7Y5 and CLK_REGION_X5Y5_TO_X6Y5");
}

TEST(FtkClocksCoreLocations, RowClockRegionsBeyondTheGrid) {
    CLOCK_FIXTURE f;
    const FTK_MODULE_CLOCKS* m = f.create();
    const DYGR_CLOCK_REGION global("GLOBAL", {0, 0}, {7, 7}, 16);
    // (2,6)-(3,9) runs past the top row 7, and (6,0)-(8,0) runs past the last column 7.
    const DYGR_CLOCK_REGION past_the_rows("R", {2, 6}, {3, 9}, 16);
    const DYGR_CLOCK_REGION past_the_columns("C", {6, 0}, {8, 0}, 16);
    FTK_CLOCKS_CORE_LOCATIONS core;
    core.set_xy_limits(8, 8);
    core.create_clk_region_wrapper(m->GCLK, &global);

    // Reported like the columns, with the cells inside the grid marked.
    FTK_EXPECT_INTERNAL_ERROR(core.create_clk_region_wrapper(m->ROWCLK_REGION, &past_the_rows),
                              "static_cast<int>((*zone)[x].size()) > upper_right.second");
    // The refused region is still appended, and its in-grid cells point at it.
    const WRAPPER* rows = core.m_clk_region_wrappers.back();
    for (int x : {2, 3}) {
        for (int y : {6, 7}) EXPECT_EQ(core.rowclk_region_for_xy(x, y), rows);
    }
    EXPECT_EQ(core.rowclk_region_for_xy(2, 5), nullptr);

    FTK_EXPECT_INTERNAL_ERROR(core.create_clk_region_wrapper(m->ROWCLK_REGION, &past_the_columns),
                              "static_cast<int>(zone->size()) > upper_right.first");
    // Unlike the row overflow, the column overflow leaves even its in-grid cell (6,0) unassigned.
    EXPECT_EQ(core.rowclk_region_for_xy(6, 0), nullptr);
}

TEST(FtkClocksCoreLocations, RegionLocationsCarryTheirResourcesNodesAndBoxes) {
    CLOCK_FIXTURE f(sixteen_sclk_spine_device());
    const FTK_MODULE_CLOCKS* m = build_region_model(f);
    const FTK_CLOCKS_CORE_LOCATIONS& core = *m->m_core_locations;
    struct CASE {
        FPP_SYMBOL type;
        FTK_TEST_CLOCK_BOX box;
        std::vector<std::string> resources;
    };
    // One case per device-backed region type: the global region, the NE quadrant and the top
    // periphery row.
    const CASE cases[] = {
        {m->GCLK, {0, 0, 7, 7}, {"AUTOCLK", "NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA"}},
        {m->QCLK, {4, 4, 7, 7}, {"AUTOCLK", "NOT_GCLK", "NOT_SIDECLK", "NOT_PCLK", "PHYSICAL_CLKENA"}},
        {m->PCLK, {0, 7, 7, 7}, {"AUTOCLK", "NOT_GCLK", "NOT_SIDECLK", "NOT_QCLK", "PHYSICAL_CLKENA"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.type.name());
        const WRAPPER* wrapper = wrapper_at(core, c.type, c.box.x0, c.box.y0, c.box.x1, c.box.y1);
        ASSERT_NE(wrapper, nullptr);
        const FPP_LOCATION* location = wrapper->m_location;
        // Region locations of every type here share the CLK_REGION location type.
        EXPECT_EQ(location->types(), std::vector<FPP_SYMBOL>{m->CLK_REGION});
        EXPECT_EQ(location->bbox(), FPP_BBOX(c.box.x0, c.box.y0, c.box.x1, c.box.y1));
        EXPECT_EQ(resource_names(location), c.resources);
        // One REGIONCLK input node per port index, each with unlimited capacity.
        ASSERT_EQ(location->rr_nodes().size(), 16u);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(location->rr_nodes()[i]->port(), m->IPORT_REGIONCLK[i]);
            EXPECT_EQ(location->rr_nodes()[i]->capacity(), INT_MAX);
        }
    }
    // (6,5) falls in the row region (4,5)-(7,5). A row-clock location has no resources and a
    // single IPORT_ROWCLK node.
    const WRAPPER* rowclk = core.rowclk_region_for_xy(6, 5);
    ASSERT_NE(rowclk, nullptr);
    EXPECT_EQ(rowclk->m_location->name(), "CLK_REGION_X4Y5_TO_X7Y5");
    EXPECT_EQ(rowclk->m_location->types(), std::vector<FPP_SYMBOL>{m->ROWCLK_REGION});
    EXPECT_TRUE(rowclk->m_location->resources().empty());
    ASSERT_EQ(rowclk->m_location->rr_nodes().size(), 1u);
    EXPECT_EQ(rowclk->m_location->rr_node(m->IPORT_ROWCLK)->capacity(), INT_MAX);
    EXPECT_EQ(rowclk->m_location->bbox(), FPP_BBOX(4, 5, 7, 5));
}

TEST(FtkClocksCoreLocations, RegionInputPortsOfASpineWire) {
    CLOCK_FIXTURE f(sixteen_sclk_spine_device());
    [[maybe_unused]] const auto [m, model_core, sw, se, nw, ne] = build_quadrant_model(f);
    FTK_CLOCKS_CORE_LOCATIONS& core = *model_core;
    const WRAPPER* south = make_sideclock(m, sw, se);
    const FPP_LOCATION* gclk = core.get_gclk_region_wrapper()->m_location;
    const FPP_LOCATION* bottom = wrapper_at(core, m->PCLK, 0, 0, 7, 0)->m_location;
    struct CASE {
        std::pair<int, int> wire;
        const FPP_LOCATION* location;
        std::vector<std::string> ports;
    };
    // The first port is the wire's spine-region index within the location, and the step is the
    // number of spine regions the location spans, up to port 15. The four of SW give 2, 6, 10, 14;
    // the eight of the south side clock give 5, 13; the sixteen of the global region give one
    // port.
    const CASE cases[] = {
        // The third spine region of the quadrant.
        {{1, 2}, sw->m_location, regionclk_ports({2, 6, 10, 14})},
        {{5, 1}, se->m_location, regionclk_ports({1, 5, 9, 13})},
        // The sixth of the two quadrants of the side clock.
        {{5, 1}, south->m_location, regionclk_ports({5, 13})},
        {{5, 1}, gclk, regionclk_ports({5})},
        {{2, 5}, gclk, regionclk_ports({9})},
        // Two spine regions lie on the bottom row; the wire is in the second.
        {{5, 0}, bottom, regionclk_ports({1, 3, 5, 7, 9, 11, 13, 15})},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.location->name());
        const FPP_LOCATION* location = c.location;
        const WRAPPER* wrapper = core.find_clk_region_wrapper_for_location(location);
        ASSERT_NE(wrapper, nullptr);
        FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR iports;
        m->get_clk_region_iports(f.spine_wire(c.wire.first, c.wire.second), location, wrapper->clk_region_type(),
                                 &iports);
        EXPECT_EQ(port_names(iports), c.ports);
    }

    FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR iports;
    // The (1,2) wire lies in SW, so the SE quadrant has no spine region holding it.
    FTK_EXPECT_INTERNAL_ERROR(m->get_clk_region_iports(f.spine_wire(1, 2), se->m_location, m->QCLK, &iports),
                              "Cannot find SCLK region for RE at (1 2)");
    // A row-clock location is not a CLK_REGION location, so it is refused.
    FTK_EXPECT_INTERNAL_ERROR(
        m->get_clk_region_iports(f.spine_wire(1, 2), core.rowclk_region_for_xy(1, 2)->m_location, m->QCLK, &iports),
        "clk_region_location->type() == CLK_REGION");
    // Neither refused call added a port to the result.
    EXPECT_TRUE(iports.empty());
}

// With fewer than four spine regions a regional clock spans none, and the port walk
// would never end.
TEST(FtkClocksCoreLocations, APortStepOfNoSpineRegionIsAnInternalError) {
    FTK_TEST_CLOCK_DEVICE device;
    device.sclk_regions = 2;
    device.spine_wires = {{1, 1}};
    CLOCK_FIXTURE f(device);
    FTK_MODULE_CLOCKS* m = build_region_model(f);
    FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR iports;
    const FPP_LOCATION* gclk = m->m_core_locations->get_gclk_region_wrapper()->m_location;
    // Only the QCLK walk over this location is refused; the GCLK walk over the same location
    // succeeds.
    FTK_EXPECT_INTERNAL_ERROR(m->get_clk_region_iports(f.spine_wire(1, 1), gclk, m->QCLK, &iports), "port_step > 0");
    m->get_clk_region_iports(f.spine_wire(1, 1), gclk, m->GCLK, &iports);
    EXPECT_EQ(port_names(iports), regionclk_ports({0}));
}

TEST(FtkClocksCoreLocations, LocationGridHoldsLeavesWithAGid) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    FPP_DEVICE* device = f.fpp_device.get();
    // The payload set here decides, together with the coordinates and children, which locations
    // the grid keeps.
    auto located = [device](int x, int y, int64_t payload) {
        FPP_LOCATION* location = FPP_LOCATION::create(device);
        location->set_coordinates(x, y, 0);
        location->set_payload(payload);
        return location;
    };
    FPP_LOCATION* parent = located(1, 1, 10);
    FPP_LOCATION* first_leaf = located(1, 1, 11);
    parent->add_child(first_leaf);
    located(1, 1, -1);
    located(-1, 1, 12);
    FPP_LOCATION* second_leaf = located(1, 1, 13);
    FPP_LOCATION* corner = located(7, 7, 14);

    FTK_CLOCKS_XY_TO_LOCATIONS xy;
    m->add_all_locations_to_xy(&xy);
    // The grid takes the 8 by 8 size of the fixture's device.
    ASSERT_EQ(xy.m_xy_to_locations.size(), 8u);
    ASSERT_EQ(xy.m_xy_to_locations[1].size(), 8u);
    // Only leaves with a non-negative payload and in-grid coordinates are kept, in creation order.
    // The parent, the payload -1 location and the x -1 location are left out.
    EXPECT_EQ(xy.m_xy_to_locations[1][1], (FTK_CLOCKS_XY_TO_LOCATIONS::FTK_LOCATION_VECTOR{first_leaf, second_leaf}));
    EXPECT_EQ(xy.m_xy_to_locations[7][7], FTK_CLOCKS_XY_TO_LOCATIONS::FTK_LOCATION_VECTOR{corner});
    // Filling the grid also gave the core's row-clock grid one column per x.
    EXPECT_EQ(m->m_core_locations->m_xy_to_rowclk_wrapper.size(), 8u);

    // Each grid is sized once.
    FTK_CLOCKS_XY_TO_LOCATIONS other;
    FTK_EXPECT_INTERNAL_ERROR(m->add_all_locations_to_xy(&other), "this->m_xy_to_rowclk_wrapper.empty()");
    FTK_EXPECT_INTERNAL_ERROR(xy.set_xy_limits(8, 8), "this->m_xy_to_locations.empty()");
    // x 8 is one past the last column.
    FPP_LOCATION* outside = located(8, 0, 15);
    FTK_EXPECT_INTERNAL_ERROR(xy.add_location_to_xy(outside),
                              "static_cast<int>(this->m_xy_to_locations.size()) > location->x()");
    // y 8 is one past the last row.
    outside->set_coordinates(0, 8, 0);
    FTK_EXPECT_INTERNAL_ERROR(xy.add_location_to_xy(outside),
                              "static_cast<int>(this->m_xy_to_locations[location->x()].size()) > location->y()");
}

TEST(FtkClocksCoreLocations, RowClockRegionsDownstreamOfANode) {
    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    FPP_DEVICE* device = f.fpp_device.get();
    // Each region node is the ROWCLK input of a new row-clock location with that name.
    auto rowclk_node = [&](const char* name) {
        FPP_LOCATION* location = m->create_location(m->ROWCLK_REGION, name, false);
        return FPP_RR_NODE::create(location, m->IPORT_ROWCLK);
    };
    auto free_node = [device]() { return FPP_RR_NODE::create(device); };
    // Two wires from `top` that meet again at `bottom`; the two wires.
    auto diamond_between = [&](FPP_RR_NODE* top, FPP_RR_NODE* bottom) {
        std::vector<FPP_RR_NODE*> sides = {free_node(), free_node()};
        for (FPP_RR_NODE* side : sides) {
            top->add_fanout(side);
            side->add_fanout(bottom);
        }
        return sides;
    };
    // The visited vector is indexed by node id and belongs to the caller, so one vector can span a
    // whole walk.
    auto walk = [m](FPP_RR_NODE* start, YTL_BOOL_VECTOR* visited) {
        FTK_MODULE_CLOCKS::FTK_LOCATION_SET regions;
        m->get_rowclk_regions_downstream(&regions, start, visited);
        std::vector<std::string> names;
        for (const FPP_LOCATION* location : regions) names.push_back(location->name());
        return names;
    };

    // A diamond to one region, and a region behind another one.
    FPP_RR_NODE* row_a = rowclk_node("ROW_A");
    FPP_RR_NODE* row_b = rowclk_node("ROW_B");
    FPP_RR_NODE* row_c = rowclk_node("ROW_C");
    // ROW_C is reachable only through ROW_A, and the walk does not go past a region node, so ROW_C
    // is not found from the diamond.
    row_a->add_fanout(row_c);
    FPP_RR_NODE* diamond = free_node();
    // Only the second side of the diamond also feeds ROW_B.
    diamond_between(diamond, row_a).back()->add_fanout(row_b);

    // A cycle of wires with a region off it.
    FPP_RR_NODE* cycle = free_node();
    FPP_RR_NODE* cycle_next = free_node();
    cycle->add_fanout(cycle_next);
    // The two wires feed each other, so the walk must rely on visited marks to end.
    cycle_next->add_fanout(cycle);
    cycle_next->add_fanout(row_b);

    // Twenty diamonds in a row: a walk per path would take a million steps.
    FPP_RR_NODE* chain = free_node();
    std::vector<FPP_RR_NODE*> chain_nodes = {chain};
    FPP_RR_NODE* joint = chain;
    for (int i = 0; i < 20; ++i) {
        FPP_RR_NODE* next = free_node();
        const std::vector<FPP_RR_NODE*> sides = diamond_between(joint, next);
        chain_nodes.insert(chain_nodes.end(), sides.begin(), sides.end());
        chain_nodes.push_back(next);
        joint = next;
    }
    joint->add_fanout(row_c);

    // Node ids run up to s_max_id, so the vector has one slot per node made so far.
    const unsigned size = static_cast<unsigned>(FPP_RR_NODE::s_max_id + 1);
    {
        YTL_BOOL_VECTOR visited(size);
        EXPECT_EQ(walk(diamond, &visited), (std::vector<std::string>{"ROW_A", "ROW_B"}));
        // The walk stopped at ROW_A and never reached ROW_C.
        EXPECT_FALSE(visited.test(row_c->id()));
    }
    {
        YTL_BOOL_VECTOR visited(size);
        // The cycle is left once both wires are marked, and ROW_B is found once.
        EXPECT_EQ(walk(cycle, &visited), std::vector<std::string>{"ROW_B"});
    }
    YTL_BOOL_VECTOR visited(size);
    EXPECT_EQ(walk(chain, &visited), std::vector<std::string>{"ROW_C"});
    // The nodes stay marked for the whole walk.
    for (const FPP_RR_NODE* node : chain_nodes) EXPECT_TRUE(visited.test(node->id()));
}

TEST(FtkClocksCoreLocations, EachFamilysDefaultPartBuildsAndVerifiesItsModel) {
    // Each family's default part must build its model without internal errors.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_CLOCK_DEVICE part;
        part.family = family;
        part.default_part = true;
        CLOCK_FIXTURE f(part);
        FTK_MODULE_CLOCKS* m = nullptr;
        ASSERT_NO_THROW(m = build_region_model(f));
        EXPECT_TRUE(f.compile.capture().internal_errors().empty());
        const DYGR_CLOCK_REGION_INFO* regions =
            f.compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_clock_region_info();
        const size_t rowclks = regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_ROW_CLOCK).size();
        // The Torvik default part's LVDS banks each have a periphery-clock region.
        const size_t pclks = regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_PERIPHERY_CLOCK).size();
        EXPECT_EQ(pclks, family == DEV_FAMILY_TORVIK ? 2u : 0u);
        const FTK_CLOCKS_CORE_LOCATIONS& core = *m->m_core_locations;
        // One global region, four quadrants, the periphery regions and one wrapper per row-clock
        // region; no side clocks are made here.
        EXPECT_EQ(core.m_clk_region_wrappers.size(), 1 + 4 + pclks + rowclks);
        const FPP_BBOX global = core.get_gclk_region_wrapper()->bbox();
        // The row-clock grid has one column per x of the global region.
        EXPECT_EQ(core.m_xy_to_rowclk_wrapper.size(), static_cast<size_t>(global.x1() + 1));
        // The global region, the four quadrants and the periphery regions: 5 plus pclks CLK_REGION
        // locations.
        EXPECT_EQ(f.fpp_device->locations(m->CLK_REGION).size(), 5u + pclks);
        EXPECT_EQ(f.fpp_device->locations(m->ROWCLK_REGION).size(), rowclks);
    }
}

// After the report of a missing object the operation leaves its result empty rather
// than going on with the null.
TEST(FtkClocksCoreLocations, MissingObjectsAreReportedAndLeaveNoResult) {
    CLOCK_FIXTURE f(sixteen_sclk_spine_device());
    FTK_MODULE_CLOCKS* m = f.create_for_device();
    FTK_CLOCKS_CORE_LOCATIONS* core = m->m_core_locations;

    // With the core cleared, filling the grid is refused and leaves the grid unsized.
    m->m_core_locations = nullptr;
    FTK_CLOCKS_XY_TO_LOCATIONS xy;
    FTK_EXPECT_INTERNAL_ERROR(m->add_all_locations_to_xy(&xy), "m_core_locations != NULL");
    EXPECT_TRUE(xy.m_xy_to_locations.empty());
    // The model is not built yet, so zone verification finds no global wrapper.
    FTK_EXPECT_INTERNAL_ERROR(core->verify_zones(core->m_xy_to_rowclk_wrapper), "gclk_wrapper != NULL");
    m->m_core_locations = core;

    m->add_all_locations_to_xy(&xy);
    m->create_core_region_locations();
    FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR iports;
    // An illegal global id gives no route element, and no port is added.
    FTK_EXPECT_INTERNAL_ERROR(
        m->get_clk_region_iports(DEV_ILLEGAL_GLOBAL_ID, core->get_gclk_region_wrapper()->m_location, m->GCLK, &iports),
        "re != NULL");
    EXPECT_TRUE(iports.empty());

    std::string name = "unchanged";
    // The region check comes first here, and the named string is left as it was.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_sideclk_clk_region_name(&name, nullptr, nullptr), "qclk_region1 != NULL");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_sideclk_clk_region_name(nullptr, nullptr, nullptr), "result != NULL");
    EXPECT_EQ(name, "unchanged");
    // A wrapper handed a null location stays without one.
    WRAPPER unset(m->QCLK, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(unset.set_location(nullptr), "loc != NULL");
    EXPECT_EQ(unset.m_location, nullptr);
}

TEST(FtkClocksCoreLocations, BrokenWrappersAreInternalErrors) {
    CLOCK_FIXTURE f(sixteen_sclk_spine_device());
    [[maybe_unused]] const auto [m, model_core, sw, se, nw, ne] = build_quadrant_model(f);
    FTK_CLOCKS_CORE_LOCATIONS& core = *model_core;
    // Corners given in reverse: min x 3 is above max x 1.
    const DYGR_CLOCK_REGION backwards("B", {3, 0}, {1, 0}, 16);
    const DYGR_ROUTE_ELEMENT* wire =
        f.compile.device()->get_die_info()->get_dygr_die_info()->get_route_info()->get_route_element(
            f.spine_wire(1, 2));

    // A side clock with a single sub-wrapper fails every query that needs two.
    WRAPPER lone(m->SIDECLK, nullptr);
    lone.add_sub_clk_region_wrapper(sw);
    // Sub-wrappers are accepted on a wrapper with no device region, but only a SIDECLK composite
    // can be named.
    WRAPPER pair_of_quadrants(m->QCLK, nullptr);
    pair_of_quadrants.add_sub_clk_region_wrapper(sw);
    pair_of_quadrants.add_sub_clk_region_wrapper(se);
    // A location may be set only once per wrapper.
    WRAPPER located_twice(m->QCLK, sw->m_dygr_clk_region);
    located_twice.set_location(sw->m_location);
    // AUTOCLK is not a region type a location can be made for.
    WRAPPER autoclk(m->AUTOCLK, sw->m_dygr_clk_region);
    struct CASE {
        std::function<void()> run;
        std::string error;
    };
    // The backwards region gets a wrapper but no location, which verify_locations then reports by
    // name. Adding sub-wrappers to sw, which has a device region, is refused.
    const CASE cases[] = {
        {[&] { lone.bbox(); }, "this->m_sub_clk_regions.size() > 1"},
        {[&] { lone.is_re_in_region(wire); }, "this->m_sub_clk_regions.size() > 1"},
        {[&] { lone.debug_string(); }, "this->m_sub_clk_regions.size() == 2"},
        {[&] { pair_of_quadrants.debug_string(); }, "this->m_clk_region_type == SIDECLK"},
        {[&] { lone.verify(); }, "this->m_location != NULL"},
        {[&] { sw->add_sub_clk_region_wrapper(se); }, "this->m_dygr_clk_region == NULL"},
        {[&] { located_twice.set_location(se->m_location); }, "this->m_location == NULL"},
        {[&] { m->create_location_for_clk_region(&autoclk); }, "found_clk_type"},
        {[&] { ftk_clocks_is_re_in_dygr_clk_region(wire, &backwards); }, "region_min_x <= region_max_x"},
        {[&] { core.create_clk_region_wrapper(m->QCLK, &backwards); core.verify_locations(); },
         "Missing CLK_REGION location for CLK_REGION_X3Y0_TO_X1Y0"},
    };
    // Each case runs on its own and must report its named assertion.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.error);
        FTK_EXPECT_INTERNAL_ERROR(c.run(), c.error);
    }
}
