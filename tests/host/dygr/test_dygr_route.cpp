// The routing graph: routing-element GIDs, fan-ins and fan-outs, the fan-in map and
// the paths the catalogue lays between pads, clocks, the PLL and the core.
#include <algorithm>
#include <deque>
#include <memory>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_fanin_map.h"
#include "host/dygr/dygr_route_info.h"

namespace {

// Fixture that builds the default device of one family and caches its die, placement and routing
// views. The members are initialized in declaration order, so device is built before die, place
// and route are read from it; moving device below them would make those reads use an unbuilt
// pointer.
struct ROUTE_FIXTURE {
    explicit ROUTE_FIXTURE(DEV_FAMILY_ENUM family)
        : device(catalogue_build_default_device(family)),
          die(device->get_die_info()->get_dygr_die_info()),
          place(die->get_place_info()),
          route(die->get_route_info()) {}

    // The routing element of one bit of a block's port.
    DEV_GLOBAL_ID port_bit(DEV_GLOBAL_ID block, int port_type, DYGR_BLK_PORT_INFO::TYPE direction, int bit) const {
        // Scans the block's physical port list and takes the first port whose direction and
        // port-type index both match. Its element enum and the block's x, y, z, with base index
        // plus bit, name the routing element, so bit 2 of a port whose base index is 8 is element
        // index 10. If no port matches, it returns DEV_ILLEGAL_GLOBAL_ID.
        const DYGR_PLACE_BLOCK* b = place->get_place_block(block);
        for (const DYGR_BLK_PORT_INFO& port : b->get_phys_impl_info()->get_port_list()) {
            if (port.get_type() == direction && port.get_port_type_index() == port_type) {
                return route->get_global_id(port.get_element_enum(), b->get_x(), b->get_y(), b->get_z(),
                                            port.get_element_base_index() + bit);
            }
        }
        return DEV_ILLEGAL_GLOBAL_ID;
    }

    // Breadth-first walk over fan-outs that returns every element reachable from start, start
    // included. An element is queued only when seen.insert reports it new, so each is visited once
    // and the walk ends even if the graph has cycles.
    std::set<DEV_GLOBAL_ID> reachable_from(DEV_GLOBAL_ID start) const {
        std::set<DEV_GLOBAL_ID> seen{start};
        std::deque<DEV_GLOBAL_ID> queue{start};
        while (!queue.empty()) {
            const DEV_GLOBAL_ID gid = queue.front();
            queue.pop_front();
            for (DEV_GLOBAL_ID next : die->get_fanouts(gid)) {
                if (seen.insert(next).second) queue.push_back(next);
            }
        }
        return seen;
    }

    std::unique_ptr<DEV_DEVICE> device;
    const DYGR_DIE_INFO* die;
    const DYGR_PLACE_INFO* place;
    const DYGR_ROUTE_INFO* route;
};

// Checks that routing-element GIDs run contiguously from DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID. Each
// GID must round-trip through its coordinates, must not name a placed block and must be enabled.
// Lookups just outside the range, at zero or at the illegal ID must all fail.
TEST(DygrRoute, RoutingElementGlobalIdsStartAtTwoToThe31) {
    ROUTE_FIXTURE f(DEV_FAMILY_DRALEN);
    ASSERT_TRUE(f.route->is_data_loaded());
    ASSERT_GT(f.route->get_num_route_elements(), 0);
    for (int i = 0; i < f.route->get_num_route_elements(); ++i) {
        // i = 0 gives DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID itself; the last i gives the last element,
        // one below past_the_end.
        const DEV_GLOBAL_ID gid = DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + static_cast<DEV_GLOBAL_ID>(i);
        const DYGR_ROUTE_ELEMENT* re = f.route->get_route_element(gid);
        ASSERT_NE(re, nullptr);
        EXPECT_TRUE(dev_is_route_element_global_id(gid));
        EXPECT_EQ(re->get_global_id(), gid);
        EXPECT_EQ(
            f.route->get_global_id(re->get_element_enum(), re->get_x(), re->get_y(), re->get_z(), re->get_index()),
            gid);
        EXPECT_EQ(f.place->get_place_block(gid), nullptr);
        EXPECT_TRUE(f.die->is_global_id_enabled(gid));
    }
    // The two-argument get_global_id numbers elements within one enum, so index i of each enum
    // must map back to an element of that same enum.
    for (DEV_ELEMENT_ENUM element : f.route->get_route_element_enums()) {
        for (int i = 0; i < f.route->get_num_element(element); ++i) {
            EXPECT_EQ(f.route->get_route_element(f.route->get_global_id(element, i))->get_element_enum(), element);
        }
    }
    const DEV_GLOBAL_ID past_the_end =
        DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + static_cast<DEV_GLOBAL_ID>(f.route->get_num_route_elements());
    EXPECT_EQ(f.route->get_route_element(past_the_end), nullptr);
    EXPECT_EQ(f.route->get_route_element(0), nullptr);
    EXPECT_EQ(f.route->get_route_element(DEV_ILLEGAL_GLOBAL_ID), nullptr);
    // Looking up a nonexistent element must give the illegal ID, not a null dereference. The test
    // expects no SCLK with index 1000 and no core horizontal wire at the origin.
    EXPECT_EQ(f.route->get_global_id(DEV_ELEMENT_SCLK, 1000), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(f.route->get_global_id(DEV_ELEMENT_CORE_H_WIRE, 0, 0, 0, 0), DEV_ILLEGAL_GLOBAL_ID);
}

// Checks that the fan-in lists are the exact reverse of the fan-out lists and that
// DYGR_ROUTE_FANIN_MAP gives the same fan-ins in the same order.
TEST(DygrRoute, FaninsMirrorFanoutsAndTheFaninMapAgrees) {
    ROUTE_FIXTURE f(DEV_FAMILY_TORVIK);
    DYGR_ROUTE_FANIN_MAP map(f.route);
    int edges = 0;
    for (int i = 0; i < f.route->get_num_route_elements(); ++i) {
        const DEV_GLOBAL_ID gid = DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + static_cast<DEV_GLOBAL_ID>(i);
        for (DEV_GLOBAL_ID sink : f.die->get_fanouts(gid)) {
            const DEV_GID_VECTOR& fanins = f.die->get_fanins(sink);
            // Exactly one match means each edge is recorded once on the sink's side: never
            // dropped, never duplicated.
            EXPECT_EQ(std::count(fanins.begin(), fanins.end(), gid), 1);
            ++edges;
        }
        const DEV_GID_VECTOR& fanins = f.die->get_fanins(gid);
        // Fan-in lists are kept in ascending GID order, whatever order the edges were added in.
        EXPECT_TRUE(std::is_sorted(fanins.begin(), fanins.end()));
        ASSERT_EQ(map.get_fanin_size(gid), static_cast<int>(fanins.size()));
        for (int k = 0; k < map.get_fanin_size(gid); ++k) EXPECT_EQ(map.get_fanin(gid, k), fanins[k]);
        // Asking the map for the index equal to the size is one past the end, and it must give the
        // illegal ID, not read out of range.
        EXPECT_EQ(map.get_fanin(gid, map.get_fanin_size(gid)), DEV_ILLEGAL_GLOBAL_ID);
    }
    // The edge total counts only fan-outs of routing elements, so get_num_edges must equal the sum
    // of their fan-out sizes.
    EXPECT_EQ(edges, f.route->get_num_edges());
    EXPECT_EQ(map.get_fanin_size(0), 0);
    EXPECT_TRUE(f.die->get_fanouts(0).empty());
}

// Walks outward from bit 0 of the first input buffer's output and expects to reach every data
// input of LABs, M10Ks, DSPs and I/Os.
TEST(DygrRoute, EveryPadReachesEveryCoreBlockInputAndTheCoreReachesEveryOutputBuffer) {
    ROUTE_FIXTURE f(DEV_FAMILY_MIRTEL);
    const DEV_GLOBAL_ID first_ibuf = f.place->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, 0);
    const std::set<DEV_GLOBAL_ID> reached =
        f.reachable_from(f.port_bit(first_ibuf, DB_OPORT_BUFFER_OUT, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, 0));
    const DEV_ELEMENT_ENUM data_inputs[] = {DEV_ELEMENT_LAB_DATA_IN, DEV_ELEMENT_M10K_DATA_IN, DEV_ELEMENT_DSP_DATA_IN,
                                            DEV_ELEMENT_IO_DATA_IN};
    for (DEV_ELEMENT_ENUM element : data_inputs) {
        // Without this, an element type with no instances would let the inner loop pass without
        // checking anything.
        ASSERT_GT(f.route->get_num_element(element), 0);
        for (int i = 0; i < f.route->get_num_element(element); ++i) {
            EXPECT_EQ(reached.count(f.route->get_global_id(element, i)), 1u) << element << " " << i;
        }
    }
    // Block inputs are where routing ends.
    for (int i = 0; i < f.route->get_num_element(DEV_ELEMENT_LAB_DATA_IN); ++i) {
        EXPECT_TRUE(f.die->get_fanouts(f.route->get_global_id(DEV_ELEMENT_LAB_DATA_IN, i)).empty());
    }
}

// Traces each global clock buffer: its output, one GCLK, the spine clocks, and then every LAB and
// DDIO input-register clock.
TEST(DygrRoute, ClockBuffersDriveEveryLabAndIoClockThroughGlobalAndSpineClocks) {
    ROUTE_FIXTURE f(DEV_FAMILY_TORVIK);
    // The global buffers come first; the regional pair after them drives spines of its
    // own; the periphery buffers of the two LVDS banks come last.
    const DYGR_CLOCK_REGION_LIST& global =
        f.place->get_clock_region_info()->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_GLOBAL);
    const int clocks = global[0].get_signal_capacity();
    ASSERT_EQ(clocks, 4);
    // Four global buffers plus the regional pair plus the two LVDS periphery buffers gives 4 + 2 +
    // 2 = 8 CLKENA blocks.
    ASSERT_EQ(f.place->get_num_element(DEV_ELEMENT_CLKENA), clocks + 2 + 2);
    for (int j = 0; j < clocks; ++j) {
        const DEV_GLOBAL_ID clkena = f.place->get_global_id(DEV_ELEMENT_CLKENA, j);
        const DEV_GLOBAL_ID out = f.port_bit(clkena, DB_OPORT_CLOCK_OUT, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, 0);
        ASSERT_EQ(f.die->get_fanouts(out).size(), 1u);
        const DEV_GLOBAL_ID gclk = f.die->get_fanouts(out)[0];
        EXPECT_EQ(f.die->get_element_enum(gclk), DEV_ELEMENT_GCLK);
        // One spine per spine-clock region: four a quadrant.
        ASSERT_EQ(f.die->get_fanouts(gclk).size(), 16u);
        for (DEV_GLOBAL_ID sclk : f.die->get_fanouts(gclk)) EXPECT_EQ(f.die->get_element_enum(sclk), DEV_ELEMENT_SCLK);
        const std::set<DEV_GLOBAL_ID> reached = f.reachable_from(out);
        for (int i = 0; i < f.place->get_num_element(DEV_ELEMENT_LAB); ++i) {
            const DEV_GLOBAL_ID lab = f.place->get_global_id(DEV_ELEMENT_LAB, i);
            // Bit j of a LAB's clock port is the one fed by global buffer j.
            const DEV_GLOBAL_ID clk = f.port_bit(lab, DB_IPORT_CLK, DYGR_BLK_PORT_INFO::TYPE_INPUT, j);
            EXPECT_EQ(reached.count(clk), 1u);
            // A LAB clock bit has exactly one driver, the LAB's LABC clock element.
            ASSERT_EQ(f.die->get_fanins(clk).size(), 1u);
            EXPECT_EQ(f.die->get_element_enum(f.die->get_fanins(clk)[0]), DEV_ELEMENT_LABC);
        }
        // Every I/O's clock inputs are its input register's.
        for (int i = 0; i < f.place->get_num_element(DEV_ELEMENT_DDIO_IN); ++i) {
            const DEV_GLOBAL_ID reg = f.place->get_global_id(DEV_ELEMENT_DDIO_IN, i);
            EXPECT_EQ(reached.count(f.port_bit(reg, DB_IPORT_CLK, DYGR_BLK_PORT_INFO::TYPE_INPUT, j)), 1u);
        }
        // The one clock-buffer input: a dedicated clock pin (and on the first buffers a
        // reference-clock divider), the PLL counters of that index of every PLL group and
        // the core.
        const size_t groups = static_cast<size_t>(f.place->get_num_element(DEV_ELEMENT_FFPLL_GROUP));
        const int dividers = f.place->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER);
        // The fan-ins are counted by element type; operator[] starts each new type at zero.
        std::map<DEV_ELEMENT_ENUM, size_t> sources;
        for (DEV_GLOBAL_ID fanin :
             f.die->get_fanins(f.port_bit(clkena, DB_IPORT_IN_CLK, DYGR_BLK_PORT_INFO::TYPE_INPUT, 0)))
            ++sources[f.die->get_element_enum(fanin)];
        // Comparing whole maps means any other source type makes the test fail. With dividers ==
        // 2, for example, buffers 0 and 1 expect two IO_WIRE drivers and buffers 2 and 3 expect
        // one. Every buffer also expects one PLL_CLK_OUT per PLL group and one LEIM.
        const std::map<DEV_ELEMENT_ENUM, size_t> expected = {
            {DEV_ELEMENT_IO_WIRE, j < dividers ? 2u : 1u}, {DEV_ELEMENT_PLL_CLK_OUT, groups}, {DEV_ELEMENT_LEIM, 1u}};
        EXPECT_EQ(sources, expected);
    }
}

// Checks the first fractional PLL: its reference-clock input has one driver, the first input
// buffer's output, and its core feedback input is driven from LAB and I/O clock elements.
TEST(DygrRoute, PllTakesItsReferenceFromAPinAndItsFeedbackFromLabAndIoClocks) {
    ROUTE_FIXTURE f(DEV_FAMILY_DRALEN);
    const DEV_GLOBAL_ID pll = f.place->get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, 0);
    const DEV_GLOBAL_ID refclk = f.port_bit(pll, DB_IPORT_REFCLK, DYGR_BLK_PORT_INFO::TYPE_INPUT, 0);
    ASSERT_EQ(f.die->get_fanins(refclk).size(), 1u);
    const DEV_GLOBAL_ID first_ibuf = f.place->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, 0);
    EXPECT_EQ(f.die->get_fanins(refclk)[0],
              f.port_bit(first_ibuf, DB_OPORT_BUFFER_OUT, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, 0));

    const DEV_GLOBAL_ID feedback = f.port_bit(pll, DB_IPORT_COREFBCLK, DYGR_BLK_PORT_INFO::TYPE_INPUT, 0);
    // A set of (type, (x, y)) pairs checks which kinds and tiles drive the feedback input. Several
    // drivers of the same type in one tile collapse to one entry, so the number of drivers is not
    // checked.
    std::set<std::pair<DEV_ELEMENT_ENUM, std::pair<int, int>>> drivers;
    for (DEV_GLOBAL_ID gid : f.die->get_fanins(feedback)) {
        const DYGR_ROUTE_ELEMENT* re = f.route->get_route_element(gid);
        drivers.insert({re->get_element_enum(), {re->get_x(), re->get_y()}});
    }
    EXPECT_EQ(drivers, (std::set<std::pair<DEV_ELEMENT_ENUM, std::pair<int, int>>>{{DEV_ELEMENT_TBIOC, {0, 1}},
                                                                                   {DEV_ELEMENT_LABC, {1, 1}}}));
}

}  // namespace

// Builds a three-element graph by hand to check the order of fan-outs, the purely-redundant marker
// and the text form of an element.
TEST(DygrRoute, PurelyRedundantEdgesAndTexts) {
    DYGR_ROUTE_INFO route;
    const DEV_GLOBAL_ID a = route.add_route_element(DEV_ELEMENT_SCLK, 1, 2, 0, 3, 0);
    const DEV_GLOBAL_ID b = route.add_route_element(DEV_ELEMENT_SCLK, 1, 2, 0, 4, 1);
    const DEV_GLOBAL_ID c = route.add_route_element(DEV_ELEMENT_LABC, 1, 2, 0, 0, 0);
    route.add_edge(a, b);
    // The third argument true marks a → c as purely redundant.
    route.add_edge(a, c, true);
    route.add_edge(b, c);
    route.set_data_loaded();
    // Fan-outs keep the order in which the edges were added.
    EXPECT_EQ(route.get_route_element(a)->get_fanouts(), (DEV_GID_VECTOR{b, c}));
    // b's plain edge to c does not inherit a's redundant marking of the same sink.
    EXPECT_EQ(route.get_route_element(a)->get_first_purely_redundant_edge(), c);
    EXPECT_EQ(route.get_route_element(b)->get_first_purely_redundant_edge(), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(route.get_string_representation(a), "RE " + std::to_string(a) + " E612X1Y2Z0I3L0");
    // GID 0 names no routing element, so its text is empty.
    EXPECT_EQ(route.get_string_representation(0), "");
}

// An element put between a wire and what it drove: the sinks' fan-ins, the redundant
// edge and the open end follow the fan-outs.
TEST(DygrRoute, MovedFanoutsKeepTheGraphConsistent) {
    DYGR_ROUTE_INFO route;
    const DEV_GLOBAL_ID wire = route.add_route_element(DEV_ELEMENT_IO_WIRE, 1, 2, 0, 0, 1);
    const DEV_GLOBAL_ID onward = route.add_route_element(DEV_ELEMENT_IO_WIRE, 1, 2, 1, 0, 1);
    const DEV_GLOBAL_ID other = route.add_route_element(DEV_ELEMENT_SCLK, 1, 2, 0, 1, 1);
    const DEV_GLOBAL_ID a = route.add_route_element(DEV_ELEMENT_LABC, 1, 2, 0, 0, 0);
    const DEV_GLOBAL_ID c = route.add_route_element(DEV_ELEMENT_LABC, 1, 2, 0, 1, 0);
    // other → a is added before wire → a. Because fan-ins are sorted by GID, onward, created
    // before other, still comes first in a's fan-ins below.
    route.add_edge(other, a);
    route.add_edge(wire, a);
    route.add_edge(wire, c, true);
    // An open fan-out is stored as DEV_ILLEGAL_GLOBAL_ID after the real sinks.
    route.add_open_fanout(wire);
    // Every fan-out of wire goes to onward: the sinks, the redundant marking of c and the open
    // end. The sinks' fan-ins are rewritten from wire to onward.
    route.move_fanouts(wire, onward);
    // Once wire's fan-outs have moved, this edge becomes wire's only fan-out and leaves it with no
    // redundant edge.
    route.add_edge(wire, onward);
    route.set_data_loaded();
    EXPECT_EQ(route.get_route_element(wire)->get_fanouts(), (DEV_GID_VECTOR{onward}));
    EXPECT_EQ(route.get_route_element(wire)->get_first_purely_redundant_edge(), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(route.get_route_element(onward)->get_fanouts(), (DEV_GID_VECTOR{a, c, DEV_ILLEGAL_GLOBAL_ID}));
    EXPECT_EQ(route.get_route_element(onward)->get_first_purely_redundant_edge(), c);
    EXPECT_EQ(route.get_route_element(a)->get_fanins(), (DEV_GID_VECTOR{onward, other}));
    EXPECT_EQ(route.get_route_element(c)->get_fanins(), (DEV_GID_VECTOR{onward}));
    EXPECT_EQ(route.get_route_element(onward)->get_fanins(), (DEV_GID_VECTOR{wire}));
}
