// The Dralen and Mirtel LVDS modules' clock trees: the PLL LVDS outputs' routing to the
// channels and the Dralen LVDS quadrants, on the catalogue parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Re-exports protected FTK_MODULE members as public through using-declarations, so the tests can
// read the module's place and die info and map a block's output port to its routing-element GID;
// BASE must derive from FTK_MODULE.
template <typename BASE>
class TREE_PROBE : public BASE {
public:
    using FTK_MODULE::get_oport_re_gid_from_block_gid;
    using FTK_MODULE::m_dev_die_info;
    using FTK_MODULE::m_place_info;
};
using DR_TREE_PROBE = TREE_PROBE<FTK_MODULE_LVDS_DR>;
using MT_TREE_PROBE = TREE_PROBE<FTK_MODULE_LVDS_MT>;

FPP_RR_NODE* clock_tree_node(const FPP_LOCATION* location, const char* port) {
    // A port name the symbol table never registered gives FPP_NULL, and the function then returns
    // null without querying the location, so callers can test the result against nullptr.
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(port);
    return symbol == FPP_NULL ? nullptr : location->rr_node(symbol);
}

std::vector<FPP_LOCATION*> tree_locations(const FPP_DEVICE* device, const char* type) {
    // An unregistered location type gives an empty list rather than a lookup on FPP_NULL.
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(type);
    return symbol == FPP_NULL ? std::vector<FPP_LOCATION*>{} : device->locations(symbol);
}

// Whether `to` is reached from `from` along fan-outs.
bool tree_reaches(FPP_RR_NODE* from, const FPP_RR_NODE* to) {
    // Depth-first walk with an explicit stack; `seen` stops the walk from expanding a node twice,
    // so cycles and shared fan-ins end the search instead of looping.
    std::vector<FPP_RR_NODE*> stack = {from};
    std::set<FPP_RR_NODE*> seen;
    while (!stack.empty()) {
        FPP_RR_NODE* node = stack.back();
        stack.pop_back();
        // The target test comes before the `seen` check, so `from == to` is true even for a node
        // with no fan-out.
        if (node == to) return true;
        // `second` is false when the node was already expanded, so its fan-outs are not pushed
        // again.
        if (!seen.insert(node).second) continue;
        for (FPP_RR_NODE* next : node->fanout()) stack.push_back(next);
    }
    return false;
}

// Each enabled PLL LVDS output's two port nodes, each standing for its port's element.
template <typename PROBE>
std::vector<std::pair<FPP_RR_NODE*, FPP_RR_NODE*>> tree_expect_output_nodes(FTK_TEST_LVDS_DR_FIXTURE<PROBE>& f) {
    std::vector<std::pair<FPP_RR_NODE*, FPP_RR_NODE*>> outputs;
    PROBE* p = f.probe();
    // Walks every PLL LVDS output element and keeps only those the die enables; disabled outputs
    // are expected to have no location.
    for (int i = 0; i < p->m_place_info->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT); ++i) {
        const DEV_GLOBAL_ID gid = p->m_place_info->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        if (!p->m_dev_die_info->is_global_id_enabled(gid)) continue;
        // The location is found by its payload, which holds the block's global ID.
        const FPP_LOCATION* location = f.device()->location_by_payload(gid);
        EXPECT_NE(location, nullptr);
        // The EXPECT records the failure, and `continue` keeps the loop from dereferencing null.
        if (location == nullptr) continue;
        FPP_RR_NODE* lvdsclk = clock_tree_node(location, "OPORT_LVDSCLK");
        FPP_RR_NODE* loaden = clock_tree_node(location, "OPORT_LOADEN");
        EXPECT_NE(lvdsclk, nullptr) << location->name();
        EXPECT_NE(loaden, nullptr) << location->name();
        if (lvdsclk == nullptr || loaden == nullptr) continue;
        // Each port node's payload must be the routing-element GID that the module derives from
        // the block GID and port.
        EXPECT_EQ(lvdsclk->payload(), static_cast<int64_t>(p->get_oport_re_gid_from_block_gid(gid, DB_OPORT_LVDSCLK)));
        EXPECT_EQ(loaden->payload(), static_cast<int64_t>(p->get_oport_re_gid_from_block_gid(gid, DB_OPORT_LOADEN)));
        outputs.emplace_back(lvdsclk, loaden);
    }
    // With no enabled output, every later `tree_fed` check would be false, so an empty list is
    // reported here first.
    EXPECT_FALSE(outputs.empty());
    return outputs;
}

// Whether some output's node of the pair's kind reaches the node.
bool tree_fed(const std::vector<std::pair<FPP_RR_NODE*, FPP_RR_NODE*>>& outputs, bool fast_clock,
              const FPP_RR_NODE* node) {
    // A null node is never fed, so a missing port fails the caller's EXPECT_TRUE instead of
    // crashing; `fast_clock` picks the LVDSCLK node, otherwise the LOADEN node.
    return node != nullptr && std::any_of(outputs.begin(), outputs.end(), [&](const auto& output) {
               return tree_reaches(fast_clock ? output.first : output.second, node);
           });
}

}  // namespace

TEST(FtkModuleLvdsDrClockTree, DpaPartRoutesEveryDpaThroughItsQuadrant) {
    FTK_TEST_LVDS_DR_FIXTURE<DR_TREE_PROBE> f(DEV_FAMILY_DRALEN, "DRL8L");
    ASSERT_TRUE(f.refresh());
    const auto outputs = tree_expect_output_nodes(f);
    const std::vector<FPP_LOCATION*> quads = tree_locations(f.device(), "LVDS_QUADRANT");
    ASSERT_FALSE(quads.empty());
    std::set<std::tuple<int, int, int>> places;
    for (const FPP_LOCATION* quad : quads) {
        SCOPED_TRACE(quad->name());
        // Quadrant names encode their coordinates; for example a quadrant at x=4, y=4, z=0 must be
        // named "LVDS_QUADRANT_X4_Y4_N0".
        EXPECT_EQ(quad->name(), "LVDS_QUADRANT_X" + std::to_string(quad->x()) + "_Y" + std::to_string(quad->y()) +
                                    "_N" + std::to_string(quad->z()));
        // `insert` returns false on a repeated (x, y, z), so two quadrants at one place fail here.
        EXPECT_TRUE(places.insert({quad->x(), quad->y(), quad->z()}).second);
        const FPP_RR_NODE* inclk = clock_tree_node(quad, "LVDS_QUAD_INCLK");
        const FPP_RR_NODE* fclk = clock_tree_node(quad, "LVDS_QUAD_FCLK");
        ASSERT_NE(inclk, nullptr);
        ASSERT_NE(fclk, nullptr);
        // The quadrant's input node takes at most two feeds, while its fast-clock node is
        // unbounded.
        EXPECT_EQ(inclk->capacity(), 2);
        EXPECT_EQ(fclk->capacity(), INT_MAX);
        EXPECT_TRUE(tree_fed(outputs, true, inclk));
        EXPECT_FALSE(fclk->fanout().empty());
    }
    const std::vector<FPP_LOCATION*> dpas = tree_locations(f.device(), "SERDES_DPA");
    ASSERT_FALSE(dpas.empty());
    for (FPP_LOCATION* dpa : dpas) {
        SCOPED_TRACE(dpa->name());
        for (const char* port : {"IPORT_TX_FCLK", "IPORT_RX_FCLK"}) EXPECT_TRUE(tree_fed(outputs, true, clock_tree_node(dpa, port)));
        for (const char* port : {"IPORT_TX_LOADEN", "IPORT_RX_LOADEN"})
            EXPECT_TRUE(tree_fed(outputs, false, clock_tree_node(dpa, port)));
        // Fed by exactly one quadrant, whose input the DPA's fast-clock feeds also reach.
        const FPP_RR_NODE* fclk = clock_tree_node(dpa, "LVDS_FCLK");
        ASSERT_NE(fclk, nullptr);
        // Exactly one fan-in means each DPA's LVDS_FCLK hangs off a single quadrant.
        ASSERT_EQ(fclk->fanin().size(), 1u);
        const FPP_LOCATION* quad = fclk->fanin().front()->location();
        ASSERT_NE(quad, nullptr);
        EXPECT_EQ(quad->type(), FPP_SYMBOL::lookup("LVDS_QUADRANT"));
        const FPP_RR_NODE* inclk = clock_tree_node(quad, "LVDS_QUAD_INCLK");
        // Every node feeding the DPA's TX fast-clock port must also feed the quadrant input, tying
        // the quadrant to the same PLL clock.
        for (const FPP_RR_NODE* feed : clock_tree_node(dpa, "IPORT_TX_FCLK")->fanin()) EXPECT_TRUE(feed->has_fanout(inclk));
        // The receiver's cluster and the transmitters' clusters are fed by the same quadrant.
        std::vector<FPP_LOCATION*> clusters;
        // Collects the DPA's transmitter clusters, then appends the receiver FIFO's ancestors that
        // carry a DIFF_IO_IN resource.
        f.probe()->get_tx_io_cluster_from_dpa(dpa, &clusters);
        for (FPP_LOCATION* rx : f.probe()->get_rx_fifo_from_dpa(dpa)->ancestors_with_resource(
                 FPP_SYMBOL::lookup("DIFF_IO_IN"), FPP_NULL))
            clusters.push_back(rx);
        // At least one receiver and one transmitter cluster are expected.
        ASSERT_GE(clusters.size(), 2u);
        for (const FPP_LOCATION* cluster : clusters) {
            const FPP_RR_NODE* cluster_fclk = clock_tree_node(cluster, "LVDS_FCLK");
            ASSERT_NE(cluster_fclk, nullptr) << cluster->name();
            // The quadrant's fast-clock node, the DPA's only fan-in, must also drive each
            // cluster's LVDS_FCLK.
            EXPECT_TRUE(fclk->fanin().front()->has_fanout(cluster_fclk)) << cluster->name();
        }
    }
}

TEST(FtkModuleLvdsDrClockTree, PartsWithoutQuadrants) {
    struct CASE {
        const char* name;
        DEV_FAMILY_ENUM family;
        const char* part;
        bool quadrant_setting;
    };
    // Two Dralen cases, one part without roots and one with quadrant creation turned off, plus a
    // Mirtel part; each must build no quadrant locations.
    const CASE cases[] = {
        {"Dralen without roots", DEV_FAMILY_DRALEN, "DRL8A", true},
        {"quadrant setting off", DEV_FAMILY_DRALEN, "DRL8L", false},
        {"Mirtel", DEV_FAMILY_MIRTEL, "MRT15A", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Overrides the quadrant-creation setting for the fixture; it is on for two cases and off
        // for the other.
        const FTK_TEST_LVDS_FIXTURE::SETTINGS settings = {
            {"ftk_module_lvds_create_lvds_quadrant", c.quadrant_setting}};
        // Each family needs its own probe type, so each fixture lives inside its own branch.
        if (c.family == DEV_FAMILY_DRALEN) {
            FTK_TEST_LVDS_DR_FIXTURE<DR_TREE_PROBE> f(c.family, c.part, {}, settings);
            ASSERT_TRUE(f.refresh());
            const auto outputs = tree_expect_output_nodes(f);
            EXPECT_TRUE(tree_locations(f.device(), "LVDS_QUADRANT").empty());
            // The routing does not depend on the quadrants.
            for (FPP_LOCATION* dpa : tree_locations(f.device(), "SERDES_DPA")) {
                EXPECT_TRUE(tree_fed(outputs, true, clock_tree_node(dpa, "IPORT_RX_FCLK")));
                // Without quadrants, no DPA gets an LVDS_FCLK node.
                EXPECT_EQ(clock_tree_node(dpa, "LVDS_FCLK"), nullptr);
            }
            // Skips the Mirtel checks below.
            continue;
        }
        FTK_TEST_LVDS_DR_FIXTURE<MT_TREE_PROBE> f(c.family, c.part, {}, settings);
        ASSERT_TRUE(f.refresh());
        const auto outputs = tree_expect_output_nodes(f);
        EXPECT_TRUE(tree_locations(f.device(), "LVDS_QUADRANT").empty());
        int fifos = 0;
        for (FPP_LOCATION* fifo : tree_locations(f.device(), "IR_FIFO_USERDES")) {
            const FPP_RR_NODE* writeclk = clock_tree_node(fifo, "IPORT_WRITECLK");
            // FIFOs without a write-clock node are skipped; `fifos` counts the rest so that at
            // least one is really checked.
            if (writeclk == nullptr) continue;
            ++fifos;
            EXPECT_TRUE(tree_fed(outputs, true, writeclk)) << fifo->name();
            EXPECT_TRUE(tree_fed(outputs, false, clock_tree_node(fifo, "IPORT_LOADEN"))) << fifo->name();
        }
        EXPECT_GT(fifos, 0);
    }
}

// Run on its own: the hop limit is read once per process.
// A limit of no hops reaches no destination: the user's setting, refused, and the clock
// tree built with the family's default.
TEST(FtkModuleLvdsDrClockTreeFresh, HopLimitOfZeroStops) {
    FTK_TEST_LVDS_DR_FIXTURE<MT_TREE_PROBE> f(DEV_FAMILY_MIRTEL, "MRT15A");
    // Zero lies below the accepted range of 1 to INT_MAX, so the module must refuse it with a
    // message rather than an internal error.
    f.compile().set_setting("ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops", "0");
    // The result is not asserted; only the messages and the absence of internal errors are
    // checked.
    f.refresh();
    EXPECT_TRUE(f.compile().capture().internal_errors().empty());
    const std::vector<std::string> texts = f.compile().capture().texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(),
                        "Setting ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops has the value 0, outside the range "
                        "1 to 2147483647 that it accepts"),
              texts.end());
}

namespace {

// Global IDs of the three DPAs built by quad_edge_device, returned so the test can find their
// locations.
struct QUAD_EDGE_BLOCKS {
    DEV_GLOBAL_ID twice_reached;
    DEV_GLOBAL_ID shared;
    DEV_GLOBAL_ID disabled;
};

// PLL LVDS outputs and DPAs whose inputs feed nothing the channels use. The first output
// reaches two roots at one place, the second that place and another; the first DPA is
// reached from the first root through both its inputs, the second from both places, the
// third, disabled, from the second place; the third output's root is a level too far.
// With `portless`, a fourth output has no fast-clock element.
DEV_DEVICE* quad_edge_device(QUAD_EDGE_BLOCKS* blocks, bool portless) {
    using catalogue_table::IN;
    using catalogue_table::OUT;
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_DRALEN;
    part.name = "QUADEDGE";
    // An 8 by 8 part large enough for every block and root placed below.
    part.nx = 8;
    part.ny = 8;
    CATALOGUE_BUILDER b(part);
    ftk_test_add_quadrant_regions(b, part);
    // The output type has only an LVDSCLK port, so it offers no LOADEN node.
    const DYGR_PHYS_IMPL_INFO* output_impl = b.add_phys_impl(
        DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_PHYS_IMPL_DEFAULT,
        {{OUT, DB_OPORT_LVDSCLK, DEV_ELEMENT_PLL_LVDS_CLK_OUT, 0, 1, true, "lvdsclk"}});
    // Two data-input bits at indices 0 and 1, the TX fast-clock input at index 2, and one local
    // fast-clock output.
    const DYGR_PHYS_IMPL_INFO* dpa_impl =
        b.add_phys_impl(DEV_ELEMENT_SERDES_DPA, DEV_PHYS_IMPL_DEFAULT,
                        {{IN, DB_IPORT_DPA_DATAIN, DEV_ELEMENT_SERDES_DPA_INPUT, 0, 2, true, "datain"},
                         {IN, DB_IPORT_DPA_TX_FCLK, DEV_ELEMENT_SERDES_DPA_INPUT, 2, 1, true, "txfclk"},
                         {OUT, DB_OPORT_TX_LOCAL_FCLK, DEV_ELEMENT_IO_RE, 0, 1, true, "txlocalfclk"}});
    const DYGR_PHYS_IMPL_INFO* fifo_impl =
        b.add_phys_impl(DEV_ELEMENT_IR_FIFO_USERDES, DEV_PHYS_IMPL_DEFAULT,
                        {{IN, DB_IPORT_FIFO_WRITECLK, DEV_ELEMENT_IR_FIFO_USERDES_INPUT, 0, 1, true, "writeclk"}});
    const DEV_GLOBAL_ID first = b.add_block(output_impl, 1, 1, 0);
    const DEV_GLOBAL_ID second = b.add_block(output_impl, 2, 1, 0);
    const DEV_GLOBAL_ID far = b.add_block(output_impl, 3, 1, 0);
    // An output built with a port-less implementation, so it has no LVDSCLK routing element at
    // all.
    if (portless) b.add_block(b.add_phys_impl(DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_PHYS_IMPL_CLKENA_GCLK, {}), 4, 1, 0);
    blocks->twice_reached = b.add_block(dpa_impl, 6, 1, 0);
    blocks->shared = b.add_block(dpa_impl, 6, 2, 0);
    blocks->disabled = b.add_block(dpa_impl, 6, 3, 0);
    // The disabled DPA must end up with no location.
    b.disable_block(blocks->disabled);
    // The shared DPA's fast clock, which both places feed, clocks a transmitter FIFO.
    const DEV_GLOBAL_ID fifo = b.add_block(fifo_impl, 6, 4, 0);
    b.connect(b.port_route_element(blocks->shared, OUT, DB_OPORT_TX_LOCAL_FCLK, 0),
              b.port_route_element(fifo, IN, DB_IPORT_FIFO_WRITECLK, 0));
    const auto lvdsclk = [&](DEV_GLOBAL_ID output) { return b.port_route_element(output, OUT, DB_OPORT_LVDSCLK, 0); };
    const auto input = [&](DEV_GLOBAL_ID dpa, int bit) { return b.port_route_element(dpa, IN, DB_IPORT_DPA_DATAIN, bit); };
    // `root` and `beside` share place (4,4) and differ only in index; `other` sits at (5,5), which
    // gives the two quadrant names checked by the test.
    const DEV_GLOBAL_ID root = b.add_route_element(DEV_ELEMENT_LDC_GROUP_CLK_OUT, 4, 4, 0, 0, 1);
    const DEV_GLOBAL_ID beside = b.add_route_element(DEV_ELEMENT_LDC_GROUP_CLK_OUT, 4, 4, 0, 1, 1);
    const DEV_GLOBAL_ID other = b.add_route_element(DEV_ELEMENT_LDC_GROUP_CLK_OUT, 5, 5, 0, 0, 1);
    b.connect(lvdsclk(first), root);
    b.connect(lvdsclk(first), beside);
    b.connect(lvdsclk(second), root);
    b.connect(lvdsclk(second), other);
    // Both of twice_reached's data inputs hang off `root`, so one quadrant reaches that DPA twice.
    b.connect(root, input(blocks->twice_reached, 0));
    b.connect(root, input(blocks->twice_reached, 1));
    b.connect(root, input(blocks->shared, 0));
    b.connect(beside, input(blocks->shared, 1));
    // The shared DPA's second bit is fed from both places, which makes the two quadrants compete
    // for it.
    b.connect(other, input(blocks->shared, 1));
    b.connect(other, input(blocks->disabled, 0));
    const DEV_GLOBAL_ID shared_txfclk = b.port_route_element(blocks->shared, IN, DB_IPORT_DPA_TX_FCLK, 0);
    b.connect(root, shared_txfclk);
    b.connect(other, shared_txfclk);
    // From the third output's LVDSCLK run four wires, then a root at (7,7); the test expects no
    // quadrant there, so this depth is beyond the walk.
    DEV_GLOBAL_ID previous = lvdsclk(far);
    for (int i = 0; i < 4; ++i) {
        const DEV_GLOBAL_ID wire = b.add_route_element(DEV_ELEMENT_IO_WIRE, 3, 3, 0, i, 1);
        b.connect(previous, wire);
        previous = wire;
    }
    const DEV_GLOBAL_ID too_far = b.add_route_element(DEV_ELEMENT_LDC_GROUP_CLK_OUT, 7, 7, 0, 0, 1);
    b.connect(previous, too_far);
    b.connect(too_far, input(blocks->twice_reached, 0));
    return b.finish();
}

// Names the location types the test module creates for PLL LVDS outputs and transmitter FIFOs, and
// gives each a tree entry.
FTK_TEST_MODULE_DESC quad_edge_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_PLL_LVDS_OUTPUT, {"PLL_LVDS_OUTPUT"}}, {DEV_ELEMENT_IR_FIFO_USERDES, {"IR_FIFO_USERDES"}}};
    desc.trees = {{DEV_ELEMENT_PLL_LVDS_OUTPUT, false, false, -1}, {DEV_ELEMENT_IR_FIFO_USERDES, false, false, -1}};
    return desc;
}

// Without channels: the device's DPAs serve no receiver.
class QUAD_EDGE_PROBE : public FTK_MODULE_LVDS_DR {
protected:
    // Empty overrides, so no channel links and no DPA device are created.
    void create_channel_links() override {}
    void create_dpa_device() override {}
};

}  // namespace

TEST(FtkModuleLvdsDrClockTree, QuadrantsOfSharedRootsAndDpas) {
    QUAD_EDGE_BLOCKS blocks;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, quad_edge_desc(), quad_edge_device(&blocks, false), nullptr);
    fixture.fpp_env()->add_module(new QUAD_EDGE_PROBE());
    ASSERT_TRUE(fixture.refresh());
    const std::vector<FPP_LOCATION*> quads = tree_locations(fixture.device(), "LVDS_QUADRANT");
    // Only the two reachable places become quadrants, listed in that order; (7,7) yields none.
    ASSERT_EQ(ftk_test_location_names(quads),
              (std::vector<std::string>{"LVDS_QUADRANT_X4_Y4_N0", "LVDS_QUADRANT_X5_Y5_N0"}));
    const FPP_RR_NODE* first_fclk = clock_tree_node(quads[0], "LVDS_QUAD_FCLK");
    const FPP_RR_NODE* second_fclk = clock_tree_node(quads[1], "LVDS_QUAD_FCLK");
    const FPP_LOCATION* twice_reached = fixture.device()->location_by_payload(blocks.twice_reached);
    const FPP_LOCATION* shared = fixture.device()->location_by_payload(blocks.shared);
    ASSERT_NE(twice_reached, nullptr);
    ASSERT_NE(shared, nullptr);
    // A disabled DPA block gets no location.
    EXPECT_EQ(fixture.device()->location_by_payload(blocks.disabled), nullptr);
    // One node per DPA, fed by the first quadrant that reached it; the second feeds nothing.
    EXPECT_EQ(first_fclk->fanout(),
              (std::vector<FPP_RR_NODE*>{clock_tree_node(twice_reached, "LVDS_FCLK"), clock_tree_node(shared, "LVDS_FCLK")}));
    // The second quadrant also reaches the shared DPA, but that DPA already has its feed, so the
    // second gets no fan-out.
    EXPECT_TRUE(second_fclk->fanout().empty());
    EXPECT_EQ(clock_tree_node(shared, "LVDS_FCLK")->fanin(), (std::vector<FPP_RR_NODE*>{clock_tree_node(quads[0], "LVDS_QUAD_FCLK")}));
    // Yet the second quadrant too joins every feed of the DPA's fast clock to its input.
    const FPP_RR_NODE* txfclk = clock_tree_node(shared, "IPORT_TX_FCLK");
    ASSERT_NE(txfclk, nullptr);
    // The shared DPA's TX fast clock has two feeds, `root` and `other`.
    ASSERT_EQ(txfclk->fanin().size(), 2u);
    for (const FPP_RR_NODE* feed : txfclk->fanin())
        for (const FPP_LOCATION* quad : quads) EXPECT_TRUE(feed->has_fanout(clock_tree_node(quad, "LVDS_QUAD_INCLK")));
}

// The port-less fourth output makes the module's LVDSCLK lookup fail, and the refresh must raise
// this exact internal error.
TEST(FtkModuleLvdsDrClockTree, OutputWithoutFastClockElementIsAnInternalError) {
    QUAD_EDGE_BLOCKS blocks;
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, quad_edge_desc(), quad_edge_device(&blocks, true), nullptr);
    fixture.fpp_env()->add_module(new QUAD_EDGE_PROBE());
    FTK_EXPECT_INTERNAL_ERROR(fixture.refresh(),
                              "pll_lvdsclk_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"PLL_LVDS_OUTPUT block missing LVDSCLK port\"");
}
