// Dedicated clock inputs on the I/O fixture device: reference-clock I/Os, the clusters
// that feed clock-driver groups and the groups each cluster reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

// The I/O fixture's device model with a clock module beside it whose device stage has
// not run, and hand-made clock inputs: pads 0/1 are an LVDS pair, 6 is unbonded, 11 to
// 15 are single-ended only.
struct PIN_FIXTURE {
    // Expects the clock fixture to report that it refreshed, loads the module's preinitialized
    // locations before any test builds on them, and keeps the second symbol of the CLKENA IN_CLK
    // port pair as the input-node name every group gets.
    PIN_FIXTURE() : f(clocks.f), m(clocks.module.get()) {
        EXPECT_TRUE(clocks.refreshed);
        m->load_preinitialized_locations();
        inclk = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second;
    }
    FPP_LOCATION* io(const std::string& name) const { return f.location(name); }
    // Reuses the cluster's BUFFEROUT node when it already has one and creates it otherwise, so
    // repeated calls for the same cluster add fanouts to a single node.
    FPP_RR_NODE* bufferout(const std::string& cluster) const {
        FPP_LOCATION* location = io(cluster);
        FPP_RR_NODE* node = location->rr_node(m->OPORT_BUFFEROUT);
        return node != nullptr ? node : FPP_RR_NODE::create(location, m->OPORT_BUFFEROUT);
    }
    // A free-standing routing node on the device; cost 1 models an ordinary wire, and the tests
    // pass the module's core supernode base cost to model a path through the core.
    FPP_RR_NODE* wire(int cost = 1) {
        FPP_RR_NODE* node = FPP_RR_NODE::create(f.device());
        node->set_cost(cost);
        return node;
    }
    // Groups built with with_input false have no IN_CLK node, which is the case the connectivity
    // dump reports as having no inport.
    FPP_LOCATION* group(const std::string& name, FPP_SYMBOL clock_type, bool with_input = true) {
        FPP_LOCATION* location = m->create_location(m->CLKMUX_GROUP, name, true);
        m->add_clkmux_resources_for_clock_type(location, clock_type);
        if (with_input) FPP_RR_NODE::create(location, inclk);
        return location;
    }
    // The owners of the parts of the location's resources of that name, one resource
    // per "|".
    std::string parts(const FPP_LOCATION* location, FPP_SYMBOL name) const {
        std::string text;
        for (FPP_RESOURCE* resource : location->resources(name)) {
            if (!text.empty()) text += " |";
            for (FPP_RESOURCE* part : dynamic_cast<FPP_HOST_RESOURCE*>(resource)->parts())
                text += (text.empty() || text.back() == '|' ? "" : " ") + part->owner()->name();
        }
        return text;
    }

    // Declared before f and m, which the constructor binds to its members; members initialize in
    // declaration order.
    FTK_TEST_IO_CLOCKS_FIXTURE clocks;
    FTK_TEST_IO_DEVICE_FIXTURE& f;
    FTK_MODULE_CLOCKS* m = nullptr;
    FPP_SYMBOL inclk;
};

// A single-ended pin (11) and the LVDS pair's differential cluster feed the global group
// G; pin 11 also feeds the regional group Q. The unbonded pin 6 and pin 12, through the
// core, feed G too.
struct CLKBUF_FIXTURE : PIN_FIXTURE {
    // P11 reaches G through a cost-1 wire and Q directly. The tests expect only P11 and the
    // differential cluster to be recorded as dedicated pins, not the unbonded P6 nor P12, whose
    // path crosses the core.
    CLKBUF_FIXTURE() {
        g = group("G", m->GCLK);
        q = group("Q", m->QCLK);
        FPP_RR_NODE* w = wire();
        bufferout("PIN_P11")->add_fanout(w);
        w->add_fanout(g->rr_node(inclk));
        bufferout("PIN_P11")->add_fanout(q->rr_node(inclk));
        bufferout("PIN_P0~DIFF")->add_fanout(g->rr_node(inclk));
        bufferout("PIN_P6")->add_fanout(g->rr_node(inclk));
        FPP_RR_NODE* core = wire(m->m_core_supernode_base_cost);
        bufferout("PIN_P12")->add_fanout(core);
        core->add_fanout(g->rr_node(inclk));
    }
    FPP_LOCATION* g = nullptr;
    FPP_LOCATION* q = nullptr;
};

}  // namespace

TEST(FtkModuleClocksClkPins, ReferenceClockIos) {
    PIN_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    // The pair's first symbol names the selector's location type, the second its CLKIN input;
    // inputs 0 to 3 are made below.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> refsel_in = m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 0);
    FPP_LOCATION* refsel = m->create_location(refsel_in.first, "refsel", true);
    std::vector<FPP_RR_NODE*> ins;
    for (unsigned short i = 0; i < 4; ++i) {
        ins.push_back(FPP_RR_NODE::create(refsel, m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, DB_IPORT_CLKIN, i).second));
    }
    FPP_RR_NODE* w = t.wire();
    t.bufferout("PIN_P0")->add_fanout(w);
    w->add_fanout(ins[0]);
    // The pair's negative pad feeds two selector inputs.
    t.bufferout("PIN_P1")->add_fanout(ins[0]);
    t.bufferout("PIN_P1")->add_fanout(ins[1]);
    t.bufferout("PIN_P11")->add_fanout(ins[2]);
    FPP_RR_NODE* core = t.wire(m->m_core_supernode_base_cost);
    t.bufferout("PIN_P12")->add_fanout(core);
    core->add_fanout(ins[3]);
    // A flip-flop is not an I/O cluster, so its drive on input 3 adds no reference clock, as P12's
    // does not through the core; that leaves 3 of the 5 drivers.
    FPP_RR_NODE::create(m->create_location(m->FF, "ff", true), m->OPORT_BUFFEROUT)->add_fanout(ins[3]);

    m->identify_refclk_ios();
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("Identified 3 refclks"));
    std::vector<std::string> marked;
    std::vector<std::string> negative;
    // The expected lists are in the order the device returns its I/O clusters.
    for (FPP_LOCATION* io : t.f.device()->locations(m->IO_CLUSTER)) {
        if (io->has_resource(m->PLL_REFCLK_SELECT)) {
            marked.push_back(io->name());
            ASSERT_EQ(io->resources(m->PLL_REFCLK_SELECT).size(), 1u);
            EXPECT_EQ(io->resource(m->PLL_REFCLK_SELECT, FPP_NULL)->get_remaining(FPP_NULL), 10);
        }
        if (io->has_resource(m->PLL_REFCLK_SELECT_N)) {
            negative.push_back(io->name());
            ASSERT_EQ(io->resources(m->PLL_REFCLK_SELECT_N).size(), 1u);
            EXPECT_EQ(io->resource(m->PLL_REFCLK_SELECT_N, FPP_NULL)->get_remaining(FPP_NULL), 10);
        }
    }
    EXPECT_EQ(marked, (std::vector<std::string>{"PIN_P0", "PIN_P1", "PIN_P11"}));
    // Marked itself, the negative pad still is one.
    EXPECT_EQ(negative, (std::vector<std::string>{"PIN_P1"}));

    // A second run over the same device reports no new reference clocks.
    m->identify_refclk_ios();
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("Identified 0 refclks"));
}

TEST(FtkModuleClocksClkPins, GroupsRecordTheirDedicatedPins) {
    CLKBUF_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* no_sources = t.group("S", m->GCLK);
    FPP_LOCATION* no_input = t.group("N", m->GCLK, false);
    // S has an input node but nothing drives it, and N has no input node; neither gets SE_IO,
    // while G and Q still do.
    m->identify_dedicated_clk_pin_location_pairs();
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(t.parts(t.g, m->SE_IO), "PIN_P11");
    EXPECT_EQ(t.parts(t.g, m->DIFF_IO_IN), "PIN_P0~DIFF");
    EXPECT_EQ(t.parts(t.q, m->SE_IO), "PIN_P11");
    // A group with sources but no dedicated pin gets empty sums.
    EXPECT_EQ(t.q->resources(m->DIFF_IO_IN).size(), 1u);
    EXPECT_EQ(t.parts(t.q, m->DIFF_IO_IN), "");
    EXPECT_FALSE(no_sources->has_resource(m->SE_IO));
    EXPECT_FALSE(no_input->has_resource(m->SE_IO));
    // One cell resource per cluster, shared by the groups.
    FPP_LOCATION* p11 = t.io("PIN_P11");
    EXPECT_EQ(p11->resources(m->CELL_ID).size(), 1u);
    // The unbonded P6 and the core-fed P12 reach G but are not dedicated pins, so they get no cell
    // resource; nor does the group itself while merging is on.
    EXPECT_FALSE(t.io("PIN_P6")->has_resource(m->CELL_ID));
    EXPECT_FALSE(t.io("PIN_P12")->has_resource(m->CELL_ID));
    EXPECT_FALSE(t.g->has_resource(m->CELL_ID));

    // The clusters' sums over the groups' forbidding resources.
    EXPECT_EQ(t.parts(p11, m->NOT_SIDECLK), "G Q");
    EXPECT_EQ(t.parts(p11, m->NOT_PCLK), "G Q");
    EXPECT_EQ(t.parts(p11, m->PHYSICAL_CLKENA), "G Q");
    // G appears only in the NOT_QCLK sum and Q only in the NOT_GCLK sum, matching the clock type
    // each group was built with.
    EXPECT_EQ(t.parts(p11, m->NOT_QCLK), "G");
    EXPECT_EQ(t.parts(p11, m->NOT_GCLK), "Q");
    // With merging on the cluster gets no GCLK sum; the tests below show it once merging is off or
    // the reference-clock preference is on.
    EXPECT_FALSE(p11->has_resource(m->GCLK));
    EXPECT_EQ(t.parts(t.io("PIN_P0~DIFF"), m->NOT_QCLK), "G");
    // P12 reaches G only through the core and P13 reaches no group, so neither gets a forbidding
    // sum.
    EXPECT_FALSE(t.io("PIN_P12")->has_resource(m->NOT_QCLK));
    EXPECT_FALSE(t.io("PIN_P13")->has_resource(m->NOT_QCLK));
}

TEST(FtkModuleClocksClkPins, MergingOffNeedsTheSetting) {
    CLKBUF_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    // Turning merging off without the setting makes the pass stop with an internal error before G
    // receives any SE_IO resource.
    m->m_enable_merging = false;
    FTK_EXPECT_INTERNAL_ERROR(m->identify_dedicated_clk_pin_location_pairs(), "Cannot disable clock merging");
    EXPECT_TRUE(t.f.capture().has_debug_line_containing(
        "This code hasn't been tested yet. Enable ftk_module_clocks_allow_dedicated_pins_without_merging=on to bypass"));
    EXPECT_FALSE(t.g->has_resource(m->SE_IO));

    // Once the setting allows it, the same fixture is run again; each cluster now gets a sum per
    // clock type it reaches (GCLK from G, QCLK from Q, none for SIDECLK), and G gets its own cell
    // resource.
    t.f.compile().set_on("ftk_module_clocks_allow_dedicated_pins_without_merging");
    m->identify_dedicated_clk_pin_location_pairs();
    FPP_LOCATION* p11 = t.io("PIN_P11");
    EXPECT_EQ(t.parts(p11, m->GCLK), "G");
    EXPECT_EQ(t.parts(p11, m->QCLK), "Q");
    EXPECT_EQ(t.parts(p11, m->NOT_QCLK), "G");
    EXPECT_FALSE(p11->has_resource(m->SIDECLK));
    EXPECT_EQ(t.g->resources(m->CELL_ID).size(), 1u);
}

TEST(FtkModuleClocksClkPins, ReferenceClockPreferenceSumsTheGlobalGroups) {
    PIN_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    m->m_enable_clkbuf_refclk_io_preference = true;
    FPP_LOCATION* g = t.group("G", m->GCLK);
    FPP_LOCATION* q = t.group("Q", m->QCLK);
    t.bufferout("PIN_P11")->add_fanout(g->rr_node(t.inclk));
    t.bufferout("PIN_P11")->add_fanout(q->rr_node(t.inclk));
    // With the preference on and merging left on, P11 gets a GCLK sum holding only the global
    // group G, while the regional group Q shows up in NOT_GCLK.
    m->identify_dedicated_clk_pin_location_pairs();
    EXPECT_EQ(t.parts(t.io("PIN_P11"), m->GCLK), "G");
    EXPECT_EQ(t.parts(t.io("PIN_P11"), m->NOT_GCLK), "Q");
}

TEST(FtkModuleClocksClkPins, ConnectivityFileOncePerProcess) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ftk_clocks_clk_pin_dump";
    // Starts from an empty dump directory so the existence checks below see only files this test
    // writes.
    std::filesystem::remove_all(dir);
    const std::filesystem::path file = dir / "ftk_module_clocks_clk_pin_connectivity.txt";
    {
        CLKBUF_FIXTURE t;
        t.f.compile().set_setting("dump_dir", dir.string().c_str());
        // m_dump is still off, so this first run writes nothing.
        t.m->identify_dedicated_clk_pin_location_pairs();
        EXPECT_FALSE(std::filesystem::exists(file));
        t.m->m_dump = true;
        // N and S are added so the dump carries the no-inport and no-sources error lines.
        t.group("N", t.m->GCLK, false);
        t.group("S", t.m->GCLK);
        t.m->identify_dedicated_clk_pin_location_pairs();
        ASSERT_TRUE(std::filesystem::exists(file));
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        // The dump names groups and clusters by id followed by name, so the expected lines are
        // built from the ids the fixture got.
        const std::string g = std::to_string(t.g->id());
        const std::string q = std::to_string(t.q->id());
        const std::string p11 = std::to_string(t.io("PIN_P11")->id());
        const std::string diff = std::to_string(t.io("PIN_P0~DIFF")->id());
        for (const std::string& line : std::vector<std::string>{
                 "CLKBUF CONNECTIVITY\n", "Clkbuf " + g + " (G): " + p11 + " (PIN_P11); " + diff + " (PIN_P0~DIFF)\n",
              "Clkbuf " + q + " (Q): " + p11 + " (PIN_P11)\n", " (N): Error, no inport!\n",
              " (S): Error, no sources!\n", "\n\nIO CONNECTIVITY\n",
              "IO " + p11 + " (PIN_P11) (NORMAL_IO): " + g + " (G - global); " + q + " (Q - regional)\n",
              " (PIN_P13) (NORMAL_IO): No dests\n"}) {
            // Each expected line is searched as a substring, so other lines and their order do not
            // matter.
            EXPECT_NE(text.str().find(line), std::string::npos) << line;
        }
        std::filesystem::remove(file);
        // The file was removed and m_dump is still on, yet a later run in the same process does
        // not write it again.
        t.m->identify_dedicated_clk_pin_location_pairs();
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    std::filesystem::remove_all(dir);
}

TEST(FtkModuleClocksClkPins, IoLocationsAndClockTypeTexts) {
    PIN_FIXTURE t;
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_LOCATION* pad = t.io("PIN_P0")->children_of_type(m->IO_PAD).front();
    std::vector<FPP_LOCATION*> clusters;
    // A pad yields both clusters built over it, the single-ended cluster and its differential one.
    m->get_io_locations(pad, &clusters);
    EXPECT_EQ(clusters.size(), 2u);
    EXPECT_EQ(std::count(clusters.begin(), clusters.end(), t.io("PIN_P0~DIFF")), 1);
    EXPECT_EQ(std::count(clusters.begin(), clusters.end(), t.io("PIN_P0")), 1);
    // The output vector must be empty on entry; the call above left two entries in it.
    FTK_EXPECT_INTERNAL_ERROR(m->get_io_locations(pad, &clusters), "io_clusters->empty()");
    clusters.clear();
    // A cluster passed directly yields just itself.
    m->get_io_locations(t.io("PIN_P11"), &clusters);
    EXPECT_EQ(clusters, std::vector<FPP_LOCATION*>{t.io("PIN_P11")});

    const struct {
        FPP_SYMBOL type;
        const char* text;
    } cases[] = {{m->GCLK, "global"}, {m->SIDECLK, "dual-regional"}, {m->QCLK, "regional"},
                 {m->PCLK, "periphery"}, {m->FAKECLK, "unknown"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each group is named after its clock type's symbol and built without an input node, which
        // the description does not need.
        EXPECT_STREQ(m->user_clock_type_description(t.group(c.type.name(), c.type, false)), c.text);
    }
    FTK_EXPECT_INTERNAL_ERROR(m->user_clock_type_description(static_cast<const FPP_LOCATION*>(nullptr)), "location != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->user_clock_type_description(t.io("PIN_P11")),
                              "location->has_type(CLKMUX_GROUP) || location->has_type(CLK_REGION)");
}
