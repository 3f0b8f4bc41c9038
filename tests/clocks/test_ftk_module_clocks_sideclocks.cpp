// Side clocks: the region over two regional regions, the clock-driver group over two
// regional groups, and the side-clock locations built from the drivers that common
// sources reach.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_core_locations.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;
using WRAPPER = FTK_CLOCKS_CLK_REGION_WRAPPER;

// Joins names with single spaces and no leading space; an empty input gives an empty string.
// Expectations compare orders this way.
std::string joined_names(const std::vector<FPP_RR_NODE*>& nodes) {
    std::string text;
    for (const FPP_RR_NODE* node : nodes) text += (text.empty() ? "" : " ") + node->name();
    return text;
}

std::string joined_names(const std::vector<FPP_LOCATION*>& locations) {
    std::string text;
    for (const FPP_LOCATION* location : locations) text += (text.empty() ? "" : " ") + location->name();
    return text;
}

std::string joined_resource_names(const FPP_LOCATION* location) {
    std::string text;
    for (FPP_RESOURCE* resource : location->resources()) text += (text.empty() ? "" : " ") + resource->name().name();
    return text;
}

// The region model of a device with 16 spine regions, four per quadrant, and hand-made
// regional drivers, sources and wires on it.
FTK_TEST_CLOCK_DEVICE sixteen_sclk_device() {
    // Sixteen spine regions make the four quadrant regions that the fixture collects.
    FTK_TEST_CLOCK_DEVICE device;
    device.sclk_regions = 16;
    return device;
}

struct SIDECLK_FIXTURE {
    // The order matters: the module, then its XY locations, then the core regions, and only then
    // are the QCLK wrappers' locations collected as quadrants.
    SIDECLK_FIXTURE() : f(sixteen_sclk_device()) {
        m = f.create_for_device();
        // The port translation needs the types a device stage would have found.
        m->m_preinitialized_location_types.insert(m->FF);
        FTK_CLOCKS_XY_TO_LOCATIONS xy;
        m->add_all_locations_to_xy(&xy);
        m->create_core_region_locations();
        for (WRAPPER* wrapper : m->m_core_locations->m_clk_region_wrappers) {
            if (wrapper->clk_region_type() == m->QCLK) quadrants.push_back(wrapper->m_location);
        }
        // The clock-buffer input and output symbols are looked up once and reused by every driver
        // and expectation.
        inclk = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second;
        outclk = m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_CLOCK_OUT, 0).second;
    }
    // at() throws on a quadrant index outside 0 to 3.
    FPP_LOCATION* region(int quadrant) const { return quadrants.at(static_cast<size_t>(quadrant)); }
    // A regional driver whose clock buffer `<name>_clkena` sits at (x, y) and whose output
    // feeds the first port of each region given.
    FPP_LOCATION* driver(const std::string& name, int x, int y, const std::vector<FPP_LOCATION*>& regions,
                         bool merge_group = true) {
        // The group gets QCLK resources and, unless asked not to, an FFPLL_MERGE_GROUP option
        // covering 0 to INT_MAX. Its input and output nodes sit on the group, not on the clock
        // buffer, whose only role here is its (x, y) position.
        FPP_LOCATION* group = m->create_location(m->CLKMUX_GROUP, name, true);
        m->add_clkmux_resources_for_clock_type(group, m->QCLK);
        if (merge_group) {
            group->add_resource(FPP_RESOURCE::create_range_option(m->FFPLL_MERGE_GROUP, 0, INT_MAX, 0, 1), true);
        }
        FPP_LOCATION* clkena = m->create_location(m->CLKENA, name + "_clkena", true);
        clkena->set_coordinates(x, y, 0);
        group->add_child(clkena);
        FPP_RR_NODE::create(group, inclk);
        FPP_RR_NODE* out = FPP_RR_NODE::create(group, outclk);
        // Each listed region is reached through its REGIONCLK[0] port, and an empty list leaves
        // the output with no fanout.
        for (FPP_LOCATION* r : regions) out->add_fanout(r->rr_node(m->IPORT_REGIONCLK[0]));
        return group;
    }
    FPP_RR_NODE* in(const FPP_LOCATION* group) const { return group->rr_node(inclk); }
    FPP_RR_NODE* source(FPP_SYMBOL type, const std::string& name) {
        // The node name appears as "<name>.OPORT_BUFFEROUT" in the expectations.
        return FPP_RR_NODE::create(m->create_location(type, name, true), m->OPORT_BUFFEROUT);
    }
    FPP_RR_NODE* wire(const std::string& name) {
        // A wire is a node of the device without a location, so it can link sources to drivers but
        // is never a source itself.
        FPP_RR_NODE* node = FPP_RR_NODE::create(f.fpp_device.get());
        node->set_name(name);
        return node;
    }
    // Filters the device's clock-mux groups to those whose clock type is SIDECLK.
    std::vector<FPP_LOCATION*> sideclk_clkmuxes() const {
        std::vector<FPP_LOCATION*> result;
        for (FPP_LOCATION* group : f.fpp_device->locations(m->CLKMUX_GROUP)) {
            if (m->is_location_of_clock_type(group, m->SIDECLK)) result.push_back(group);
        }
        return result;
    }
    // Does the same for clock regions.
    std::vector<FPP_LOCATION*> sideclk_regions() const {
        std::vector<FPP_LOCATION*> result;
        for (FPP_LOCATION* region : f.fpp_device->locations(m->CLK_REGION)) {
            if (m->is_location_of_clock_type(region, m->SIDECLK)) result.push_back(region);
        }
        return result;
    }

    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m = nullptr;
    // SW, SE, NW, NE.
    std::vector<FPP_LOCATION*> quadrants;
    FPP_SYMBOL inclk;
    FPP_SYMBOL outclk;
};

}  // namespace

TEST(FtkModuleClocksSideclocks, RegionOverTwoQuadrantsCopiesTheirDrivers) {
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* sw = t.region(0);
    FPP_LOCATION* se = t.region(1);
    // The side-clock region requires the first region's id to be the smaller one, and this check
    // confirms that SW is.
    ASSERT_LT(sw->id(), se->id());
    // Ports 0 to 3 of each quadrant have a driver; port 4 of SW too, which no side-clock
    // port copies.
    for (int i = 0; i < 5; ++i) {
        t.wire("sw" + std::to_string(i))->add_fanout(sw->rr_node(m->IPORT_REGIONCLK[static_cast<size_t>(i)]));
        if (i < 4) t.wire("se" + std::to_string(i))->add_fanout(se->rr_node(m->IPORT_REGIONCLK[static_cast<size_t>(i)]));
    }
    const size_t wrappers = m->m_core_locations->m_clk_region_wrappers.size();
    // Calling it twice adds one wrapper, so a second call for the same pair reuses the region.
    m->create_sideclk_clkreg_if_needed(sw, se);
    m->create_sideclk_clkreg_if_needed(sw, se);
    ASSERT_EQ(m->m_core_locations->m_clk_region_wrappers.size(), wrappers + 1);
    // Side clocks follow the global region's wrapper.
    const WRAPPER* wrapper = m->m_core_locations->m_clk_region_wrappers[1];
    EXPECT_EQ(wrapper->clk_region_type(), m->SIDECLK);
    ASSERT_EQ(wrapper->m_sub_clk_regions.size(), 2u);
    EXPECT_EQ(wrapper->m_sub_clk_regions[0]->m_location, sw);
    EXPECT_EQ(wrapper->m_sub_clk_regions[1]->m_location, se);

    const std::vector<FPP_LOCATION*> regions = t.sideclk_regions();
    ASSERT_EQ(regions.size(), 1u);
    FPP_LOCATION* side = regions.front();
    EXPECT_EQ(wrapper->m_location, side);
    EXPECT_EQ(side->name(), "SIDECLK~" + sw->name() + "~" + se->name());
    // The box (0, 0, 7, 3) covers both quadrants together.
    EXPECT_EQ(side->bbox(), FPP_BBOX(0, 0, 7, 3));
    EXPECT_EQ(joined_resource_names(side), "AUTOCLK NOT_GCLK NOT_QCLK NOT_PCLK PHYSICAL_CLKENA");
    const auto entry = m->m_sideclk_clk_regions_by_name.find(YTL_STL_STRING(side->name().c_str()));
    ASSERT_NE(entry, m->m_sideclk_clk_regions_by_name.end());
    EXPECT_EQ(entry.value(), side);
    // Port p copies quadrant port p % 4, taken from SW when p % 8 is below 4 and from SE
    // otherwise. For example, p = 9 gives 9 % 8 = 1, so SW, and 9 % 4 = 1, so "sw1". The wire sw4
    // is never copied.
    for (int p = 0; p < 16; ++p) {
        SCOPED_TRACE(p);
        const std::string expected = (p % 8 < 4 ? "sw" : "se") + std::to_string(p % 4);
        EXPECT_EQ(joined_names(side->rr_node(m->IPORT_REGIONCLK[static_cast<size_t>(p)])->fanin()), expected);
    }

    // Regions 3 and 2 are in descending id order, and the region named stray has no wrapper, so
    // both calls fail.
    FTK_EXPECT_INTERNAL_ERROR(m->create_sideclk_clkreg_if_needed(t.region(3), t.region(2)),
                              "clkreg_1->id() < clkreg_2->id()");
    // A region of no wrapper.
    FPP_LOCATION* stray = m->create_location(m->CLK_REGION, "stray", true);
    FTK_EXPECT_INTERNAL_ERROR(m->create_sideclk_clkreg_if_needed(t.region(2), stray), "qclk_wrapper2 != NULL");
}

TEST(FtkModuleClocksSideclocks, GroupOverTwoRegionalGroupsIsMadeOnce) {
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* a = t.driver("A", 3, 3, {t.region(0)});
    FPP_LOCATION* b = t.driver("B", 3, 3, {t.region(1)});
    // A's output gains a second fanout, which the side group's output must also take over.
    a->rr_node(t.outclk)->add_fanout(t.wire("a_extra"));
    bool found = true;
    // found starts true, so its false result shows that a new group was made.
    FPP_LOCATION* side = m->get_sideclk_from_qclk_clkmuxes(a, b, &found);
    ASSERT_NE(side, nullptr);
    EXPECT_FALSE(found);
    EXPECT_EQ(side->name(), "SIDECLK_CLKMUX~A_clkena~B_clkena");
    EXPECT_EQ(joined_names(side->children()), "A_clkena B_clkena");
    // A's clock buffer now has two parents: its own group and the side group.
    EXPECT_EQ(joined_names(a->children().front()->parents()), "A SIDECLK_CLKMUX~A_clkena~B_clkena");
    EXPECT_EQ(joined_resource_names(side), "NOT_GCLK NOT_QCLK NOT_PCLK PHYSICAL_CLKENA FFPLL_MERGE_GROUP");
    FPP_RESOURCE* merge = side->resource(m->FFPLL_MERGE_GROUP, FPP_NULL);
    // The side group's merge resource is a host resource over A's and B's merge resources, in
    // argument order.
    ASSERT_NE(dynamic_cast<FPP_HOST_RESOURCE*>(merge), nullptr);
    EXPECT_EQ(dynamic_cast<FPP_HOST_RESOURCE*>(merge)->parts(),
              (std::vector<FPP_RESOURCE*>{a->resource(m->FFPLL_MERGE_GROUP, FPP_NULL),
                                          b->resource(m->FFPLL_MERGE_GROUP, FPP_NULL)}));
    ASSERT_EQ(side->rr_nodes().size(), 3u);
    EXPECT_EQ(side->rr_nodes()[0]->port(), t.inclk);
    EXPECT_EQ(side->rr_nodes()[1]->port(), m->CLKENA_IPORT_INCLK2);
    EXPECT_EQ(side->rr_nodes()[2]->port(), t.outclk);
    // The output fanout is the union of both drivers' fanouts in argument order: A's region, then
    // A's extra wire, then B's region.
    EXPECT_EQ(side->rr_nodes()[2]->fanout(),
              (std::vector<FPP_RR_NODE*>{t.region(0)->rr_node(m->IPORT_REGIONCLK[0]),
                                         a->rr_node(t.outclk)->fanout()[1],
                                         t.region(1)->rr_node(m->IPORT_REGIONCLK[0])}));

    // A second call returns the same group and reports that it already existed.
    EXPECT_EQ(m->get_sideclk_from_qclk_clkmuxes(a, b, &found), side);
    EXPECT_TRUE(found);
    EXPECT_EQ(t.sideclk_clkmuxes().size(), 1u);
}

TEST(FtkModuleClocksSideclocks, GroupNeedsWhatItCopies) {
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* a = t.driver("A", 3, 3, {t.region(0)});
    FPP_LOCATION* no_merge_group = t.driver("N", 3, 3, {t.region(1)}, false);
    FPP_LOCATION* no_clkena = m->create_location(m->CLKMUX_GROUP, "E", true);
    FPP_LOCATION* no_output = m->create_location(m->CLKMUX_GROUP, "O", true);
    no_output->add_child(m->create_location(m->CLKENA, "O_clkena", true));
    const size_t groups = t.f.fpp_device->locations(m->CLKMUX_GROUP).size();
    bool found = true;
    // The merge-group check names which argument lacks the resource: [1] for the second, [0] for
    // the first.
    FTK_EXPECT_INTERNAL_ERROR(m->get_sideclk_from_qclk_clkmuxes(a, no_merge_group, &found),
                              "ffpll_merge_group_resources[1]");
    FTK_EXPECT_INTERNAL_ERROR(m->get_sideclk_from_qclk_clkmuxes(no_merge_group, a, &found),
                              "ffpll_merge_group_resources[0]");
    FTK_EXPECT_INTERNAL_ERROR(m->get_sideclk_from_qclk_clkmuxes(no_clkena, a, &found), "clkena1 != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->get_sideclk_from_qclk_clkmuxes(a, no_output, &found), "clkmux_out_2 != NULL");
    // found started true and ends false, so the failing calls write it before they fail.
    EXPECT_FALSE(found);
    // A failure makes no group.
    EXPECT_EQ(t.f.fpp_device->locations(m->CLKMUX_GROUP).size(), groups);
    EXPECT_EQ(joined_names(a->children().front()->parents()), "A");
}

// Sources: an I/O cluster feeding both drivers directly and a counter behind a wire that
// feeds both; the drivers are met SE first, so the regions are swapped into id order.
TEST(FtkModuleClocksSideclocks, PairedDriversGetOneSideclockFedByTheNearestCommonSources) {
    // B is made before A, so the pair is met with SE first.
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* b = t.driver("B", 3, 3, {t.region(1)});
    FPP_LOCATION* a = t.driver("A", 3, 3, {t.region(0)});
    FPP_RR_NODE* counter = t.source(m->PLL_OUTPUT_COUNTER, "k0");
    FPP_RR_NODE* io = t.source(m->IO_CLUSTER, "io");
    FPP_RR_NODE* w = t.wire("w");
    counter->add_fanout(w);
    w->add_fanout(t.in(b));
    w->add_fanout(t.in(a));
    io->add_fanout(t.in(b));
    io->add_fanout(t.in(a));
    // A driver elsewhere and a source of another kind change nothing.
    FPP_LOCATION* c = t.driver("C", 1, 1, {t.region(2)});
    t.source(m->FF, "ff")->add_fanout(t.in(c));

    m->create_sideclock_locations();
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
    // The two sources are the counter and the I/O cluster, and the three muxes are A, B and C.
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing("sideclocks: found 2 sources to 3 QCLK muxes"));
    const std::vector<FPP_LOCATION*> sides = t.sideclk_clkmuxes();
    ASSERT_EQ(sides.size(), 1u);
    EXPECT_EQ(sides.front()->name(), "SIDECLK_CLKMUX~A_clkena~B_clkena");
    EXPECT_EQ(joined_names(t.sideclk_regions()), "SIDECLK~" + t.region(0)->name() + "~" + t.region(1)->name());
    // Both sources reach the pair, yet the inputs are hooked up once.
    EXPECT_EQ(joined_names(sides.front()->rr_node(t.inclk)->fanin()), "w io.OPORT_BUFFEROUT");
    EXPECT_EQ(joined_names(sides.front()->rr_node(m->CLKENA_IPORT_INCLK2)->fanin()), "w io.OPORT_BUFFEROUT");
    EXPECT_EQ(m->get_qclk_clkreg_of_clkmux(a), t.region(0));
    // Looking up B's region fills the cache keyed by the group id.
    EXPECT_EQ(m->m_qclk_clkreg_cache.find(b->id()).value(), t.region(1));
}

TEST(FtkModuleClocksSideclocks, GroupsThatMakeNoSideclock) {
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_RR_NODE* counter = t.source(m->PLL_OUTPUT_COUNTER, "k0");
    // One position, one region.
    counter->add_fanout(t.in(t.driver("A", 3, 3, {t.region(0)})));
    counter->add_fanout(t.in(t.driver("B", 3, 3, {t.region(0)})));
    // Two regions, two positions.
    counter->add_fanout(t.in(t.driver("C", 2, 2, {t.region(1)})));
    m->create_sideclock_locations();
    EXPECT_TRUE(t.f.compile.capture().internal_errors().empty());
    EXPECT_TRUE(t.sideclk_clkmuxes().empty());
    EXPECT_TRUE(t.sideclk_regions().empty());
}

TEST(FtkModuleClocksSideclocks, ClassificationFailures) {
    struct CASE {
        const char* name;
        // Regions of the three drivers at one position; -1 for none, 4 for SW and SE.
        std::vector<int> regions;
        const char* internal_error;
    };
    const CASE cases[] = {
        {"three quadrants", {0, 1, 2}, "too many quadrants fed from (x,y)"},
        {"no region", {0, -1, 1}, "clkreg"},
        {"two regions", {4}, "clkreg == clkmux_dest"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        SIDECLK_FIXTURE t;
        FPP_RR_NODE* counter = t.source(t.m->PLL_OUTPUT_COUNTER, "k0");
        for (size_t i = 0; i < c.regions.size(); ++i) {
            // -1 gives a driver no region, 4 gives it both SW and SE, and 0 to 3 give it that one
            // quadrant. All drivers sit at (3, 3) and share the counter as a source.
            const int r = c.regions[i];
            std::vector<FPP_LOCATION*> regions;
            if (r == 4) regions = {t.region(0), t.region(1)};
            if (r >= 0 && r < 4) regions = {t.region(r)};
            counter->add_fanout(t.in(t.driver("D" + std::to_string(i), 3, 3, regions)));
        }
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_sideclock_locations(), c.internal_error);
    }
}

TEST(FtkModuleClocksSideclocks, HookUpOfDriversWithoutCommonSources) {
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* a = t.driver("A", 3, 3, {t.region(0)});
    // Only B is fed, so A and B share no source and both side inputs stay empty.
    FPP_LOCATION* b = t.driver("B", 3, 3, {t.region(1)});
    FPP_RR_NODE* w = t.wire("w");
    t.source(m->PLL_OUTPUT_COUNTER, "k0")->add_fanout(w);
    w->add_fanout(t.in(b));
    bool found = true;
    FPP_LOCATION* side = m->get_sideclk_from_qclk_clkmuxes(a, b, &found);
    m->hook_up_sideclk_clkmux_to_qclk_inputs(side, a, b);
    EXPECT_TRUE(side->rr_node(t.inclk)->fanin().empty());
    EXPECT_TRUE(side->rr_node(m->CLKENA_IPORT_INCLK2)->fanin().empty());

    // Hook-up requires that no core routing supernode be set, and the member is cleared again
    // after the check.
    m->m_core_routing_supernode = t.wire("core");
    FTK_EXPECT_INTERNAL_ERROR(m->hook_up_sideclk_clkmux_to_qclk_inputs(side, a, b),
                              "this->m_core_routing_supernode == NULL");
    m->m_core_routing_supernode = nullptr;
}

TEST(FtkModuleClocksSideclocks, SourcesOfRegionalDrivers) {
    SIDECLK_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* a = t.driver("A", 3, 3, {t.region(0)});
    FPP_RR_NODE* w = t.wire("w");
    FPP_RR_NODE* io = t.source(m->IO_CLUSTER, "io");
    FPP_RR_NODE* cluster = t.source(m->HSSI_REFCLK_CLUSTER, "hssi");
    io->add_fanout(w);
    cluster->add_fanout(w);
    // The loose wire has no location, and it is not reported as a source.
    t.wire("loose")->add_fanout(w);
    w->add_fanout(t.in(a));
    t.source(m->PLL_OUTPUT_COUNTER, "k0")->add_fanout(t.in(a));
    FTK_MODULE_CLOCKS::FTK_RR_NODE_SET sources;
    m->get_all_qclk_sources(&sources);
    // The I/O, HSSI and counter sources are found whether they reach A through w or directly.
    EXPECT_EQ(joined_names(std::vector<FPP_RR_NODE*>(sources.begin(), sources.end())),
              "io.OPORT_BUFFEROUT hssi.OPORT_BUFFEROUT k0.OPORT_BUFFEROUT");

    // A regional driver without a clock input: an error unless prototyping.
    m->create_location(m->CLKMUX_GROUP, "bare", true);
    // This QCLK group has no clock-input node.
    m->add_clkmux_resources_for_clock_type(t.f.fpp_device->locations(m->CLKMUX_GROUP).back(), m->QCLK);
    const std::string missing = "CLOCKS: error: Missing " + std::string(t.inclk.name()) +
                                " iport on QCLK CLKMUX_GROUP bare - this is likely due to having no MCF input paths "
                                "from pins, HSSI, core, etc on the CLKMUX_GROUP";
    sources.clear();
    FTK_EXPECT_INTERNAL_ERROR(m->get_all_qclk_sources(&sources), missing);
    // In prototype mode the same message goes to the debug log instead, and the three sources are
    // still found.
    m->m_is_prototype = true;
    sources.clear();
    m->get_all_qclk_sources(&sources);
    EXPECT_EQ(sources.size(), 3u);
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing(missing));

    // No side-clock group may exist yet.
    bool found = false;
    // Once a side-clock group exists, collecting QCLK sources fails.
    m->get_sideclk_from_qclk_clkmuxes(a, t.driver("B", 3, 3, {t.region(1)}), &found);
    FTK_EXPECT_INTERNAL_ERROR(m->get_all_qclk_sources(&sources), "!this->is_location_of_clock_type(loc, SIDECLK)");
}

TEST(FtkModuleClocksSideclocks, DisableSettingLeavesNone) {
    SIDECLK_FIXTURE t;
    // The setting must be on before create_sideclock_locations runs, so that call stops before
    // searching for sources and makes no side-clock locations.
    t.f.compile.set_setting("ftk_module_clocks_disable_sideclocks", "on");
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_RR_NODE* counter = t.source(m->PLL_OUTPUT_COUNTER, "k0");
    counter->add_fanout(t.in(t.driver("A", 3, 3, {t.region(0)})));
    counter->add_fanout(t.in(t.driver("B", 3, 3, {t.region(1)})));
    m->create_sideclock_locations();
    EXPECT_TRUE(t.f.compile.capture().has_debug_line_containing("CLOCKS: did not create SIDECLK locations via INI"));
    EXPECT_FALSE(t.f.compile.capture().has_debug_line_containing("sideclocks: found"));
    EXPECT_TRUE(t.sideclk_clkmuxes().empty());
    EXPECT_TRUE(t.sideclk_regions().empty());
}
