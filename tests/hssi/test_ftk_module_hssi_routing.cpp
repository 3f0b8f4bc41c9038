// The Torvik transceiver module's device stage on a generated strip of two triplets whose
// PLL output counters also clock the CDR reference-clock selects: the routing networks,
// the PLL channel clusters built on them, and what the clock-buffer switch adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip.h"

namespace {

FPP_SYMBOL routing_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

using ROUTING_NODES = std::vector<FPP_RR_NODE*>;

// Node ids in order, -1 for a missing node.
std::vector<int> routing_sorted(const ROUTING_NODES& nodes) {
    std::vector<int> ids;
    for (const FPP_RR_NODE* node : nodes) ids.push_back(node != nullptr ? node->id() : -1);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// TRV44H with one strip of two triplets, the module building into a periphery device of
// the test's own that already holds what the I/O and clock modules give it: the pads'
// buffers, the reference-clock dividers in their clusters, the PLL output counters with their DIVCLK port
// nodes and the PLL reference-clock selects in their half groups, each select's
// channel-clock input node standing for its routing element.
struct ROUTING_FIXTURE : FTK_TEST_HSSI_STRIP {
    explicit ROUTING_FIXTURE(bool extras = false)
        : FTK_TEST_HSSI_STRIP(DEV_FAMILY_TORVIK, catalogue_build_device(*catalogue_find_part_by_name("TRV44H"), 1,
                                                                          {}, routing_strips(extras))) {}
    // With `extras`, ATT blocks, an SNMM interface and a hard IP too, whose clusters span
    // three triplets.
    static std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> routing_strips(bool extras) {
        CATALOGUE_HSSI_STRIP_LAYOUT strip;
        strip.channels = extras ? 9 : 6;
        strip.counter_refclks = true;
        strip.att = strip.snmm = strip.hard_ip = extras;
        return {strip};
    }
    FTK_MODULE_HSSI* build() {
        FTK_TEST_HSSI_STRIP::build();
        for (DEV_ELEMENT_ENUM element :
             {DEV_ELEMENT_IO_INPUT_BUFFER, DEV_ELEMENT_IO_OUTPUT_BUFFER, DEV_ELEMENT_PLL_OUTPUT_COUNTER})
            for (DEV_GLOBAL_ID gid : blocks(element))
                module->create_location_with_gid(module->dev_element_enum_to_symbol(element), gid, true);
        for (DEV_GLOBAL_ID gid : blocks(DEV_ELEMENT_HSSI_REFCLK_DIVIDER))
            module->create_location(routing_sym("HSSI_REFCLK_CLUSTER"), "refclk_" + std::to_string(gid), false)
                ->add_child(module->create_location_with_gid(routing_sym("HSSI_REFCLK_DIVIDER"), gid, true));
        const FPP_SYMBOL select_type = module->dev_element_enum_to_symbol(DEV_ELEMENT_PLL_REFCLK_SELECT);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> select_input =
            module->iport_enum_to_symbol(select_type, DB_IPORT_IQTXRXCLK, 0);
        for (DEV_GLOBAL_ID gid : blocks(DEV_ELEMENT_PLL_REFCLK_SELECT)) {
            FPP_LOCATION* group = module->create_location_with_gid(
                routing_sym("F_PLL_GROUP"), die()->get_place_info()->get_hierarchy_info()->get_parent(gid), false);
            group->add_child(module->create_location_with_gid(select_type, gid, true));
            FPP_RR_NODE* input = FPP_RR_NODE::create(group, select_input.second);
            input->set_payload(static_cast<int64_t>(input_re(gid, DB_IPORT_IQTXRXCLK)));
        }
        return module.get();
    }
    std::vector<DEV_GLOBAL_ID> res(DEV_ELEMENT_ENUM element) const {
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < die()->get_route_info()->get_num_element(element); ++i)
            gids.push_back(die()->get_route_info()->get_global_id(element, i));
        return gids;
    }
    DEV_GLOBAL_ID input_re(DEV_GLOBAL_ID block, DB_INPUT_PORT_TYPE port) const {
        std::vector<unsigned> gids;
        module->get_blk_input_re_gids(block, port, &gids);
        return gids.empty() ? DEV_ILLEGAL_GLOBAL_ID : static_cast<DEV_GLOBAL_ID>(gids[0]);
    }
    FPP_RR_NODE* output_node(DEV_GLOBAL_ID block, int port) const {
        std::vector<unsigned> gids;
        module->get_blk_output_re_gids(block, static_cast<DB_OUTPUT_PORT_TYPE>(port), &gids);
        return gids.empty() ? nullptr : fpp_device->rr_node_by_payload(static_cast<int64_t>(gids[0]));
    }
    // The node of an input as the module names it, on the block's carrier.
    FPP_RR_NODE* input_node(DEV_GLOBAL_ID block, int port, unsigned short index = 0) const {
        FPP_LOCATION* location = loc(block);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            module->iport_enum_to_symbol(location->type(), static_cast<DB_INPUT_PORT_TYPE>(port), index);
        return location->ancestors(carrier_port.first).at(0)->rr_node(carrier_port.second);
    }
};

// The counters as the clock module leaves them: the first DIVCLK port node with a
// physical twin among its two fan-outs, the second with two plain fan-outs, the third's
// routing element already a node of its own.
struct ROUTING_COUNTERS {
    explicit ROUTING_COUNTERS(ROUTING_FIXTURE& t) {
        const std::vector<DEV_GLOBAL_ID> counters = t.blocks(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
        const FPP_SYMBOL type = t.module->dev_element_enum_to_symbol(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
        const FPP_SYMBOL port = t.module->oport_enum_to_symbol(type, DB_OPORT_DIVCLK, 0).second;
        for (int k = 0; k < 2; ++k) {
            ports[k] = FPP_RR_NODE::create(t.loc(counters[k]), port);
            FPP_RR_NODE* first = FPP_RR_NODE::create(t.fpp_device.get());
            twin = FPP_RR_NODE::create(t.fpp_device.get());
            if (k == 0) twin->set_name(ports[k]->name() + "~phys");
            ports[k]->add_fanout(first);
            ports[k]->add_fanout(twin);
        }
        std::vector<unsigned> gids;
        t.module->get_blk_output_re_gids(counters[2], DB_OPORT_DIVCLK, &gids);
        earlier = FPP_RR_NODE::create(t.fpp_device.get());
        earlier->set_payload(static_cast<int64_t>(gids.at(0)));
        ports[2] = FPP_RR_NODE::create(t.loc(counters[2]), port);
        first_twin = ports[0]->fanout()[1];
    }
    FPP_RR_NODE* ports[3] = {};
    FPP_RR_NODE* twin = nullptr;
    FPP_RR_NODE* first_twin = nullptr;
    FPP_RR_NODE* earlier = nullptr;
};

}  // namespace

// The whole device stage: every step of the routing networks between the leaves and
// clusters before and the PLL channel clusters after.
TEST(FtkModuleHssiRouting, DeviceStageBuildsTheRoutingNetworks) {
    ROUTING_FIXTURE t;
    t.compile.set_on("ftk_module_hssi_debug");
    FTK_MODULE_HSSI* m = t.build();
    ROUTING_COUNTERS counters(t);
    t.compile.capture().clear_debug_lines();
    EXPECT_TRUE(m->create_device());
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    EXPECT_TRUE(t.compile.capture().has_debug_line_containing("FTK_MODULE_HSSI :: create_routing_networks .. DONE"));
    EXPECT_TRUE(t.compile.capture().has_debug_line_containing(
        "FTK_MODULE_HSSI :: create_routing_for_control_plane_bonding .. DONE"));
    EXPECT_FALSE(t.compile.capture().has_debug_line_containing("control_plane_bonding_util_map not available"));
    EXPECT_FALSE(m->cp_bonding_utils().empty());

    std::vector<DEV_GLOBAL_ID> dividers;
    for (DEV_GLOBAL_ID divider : t.blocks(DEV_ELEMENT_HSSI_REFCLK_DIVIDER))
        if (t.die()->get_place_info()->get_place_block(divider)->get_x() == 0) dividers.push_back(divider);
    ASSERT_EQ(dividers.size(), 2u);
    const std::vector<DEV_GLOBAL_ID> cgbs = t.blocks(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const std::vector<DEV_GLOBAL_ID> muxes = t.blocks(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX);
    const std::vector<DEV_GLOBAL_ID> cdr_plls = t.blocks(DEV_ELEMENT_CDR_PLL);
    const std::vector<DEV_GLOBAL_ID> lc_plls = t.blocks(DEV_ELEMENT_LC_PLL);
    ASSERT_EQ(cgbs.size(), 6u);
    ASSERT_EQ(lc_plls.size(), 2u);

    // Reference clocks and counters meet at the shared select input of each channel,
    // which takes thirteen clocks; a counter reaching it hangs off its twin, its port
    // node or, when its element had a node before, that node alone.
    const std::vector<DEV_GLOBAL_ID> counter_blocks = t.blocks(DEV_ELEMENT_PLL_OUTPUT_COUNTER);
    FPP_RR_NODE* counter_nodes[3];
    for (int k = 0; k < 3; ++k) counter_nodes[k] = t.output_node(counter_blocks[k], DB_OPORT_DIVCLK);
    EXPECT_EQ(counter_nodes[2], counters.earlier);
    EXPECT_EQ(counters.first_twin->fanout(), ROUTING_NODES{counter_nodes[0]});
    EXPECT_EQ(counters.ports[0]->fanout().size(), 2u);
    EXPECT_EQ(counters.ports[1]->fanout().size(), 3u);
    EXPECT_TRUE(counters.ports[1]->has_fanout(counter_nodes[1]));
    EXPECT_TRUE(counters.ports[2]->fanout().empty());
    // A divider reaches its triplet's selects over the triplet's reference-clock line.
    const std::vector<DEV_GLOBAL_ID> ref_lines = t.res(DEV_ELEMENT_REF_IQCLK_RE);
    ASSERT_EQ(ref_lines.size(), 2u);
    for (size_t c = 0; c < muxes.size(); ++c) {
        SCOPED_TRACE(c);
        FPP_RR_NODE* refclk = t.input_node(muxes[c], DB_IPORT_CDR_REFCLK_SELECT_IN2);
        ASSERT_NE(refclk, nullptr);
        EXPECT_EQ(refclk->capacity(), 13);
        FPP_RR_NODE* ref_line = t.fpp_device->rr_node_by_payload(static_cast<int64_t>(ref_lines[c / 3]));
        ASSERT_NE(ref_line, nullptr);
        EXPECT_EQ(routing_sorted(refclk->fanin()),
                  routing_sorted({ref_line, counter_nodes[0], counter_nodes[1], counter_nodes[2]}));
        EXPECT_EQ(ref_line->fanin(), ROUTING_NODES{t.output_node(dividers[c / 3], DB_OPORT_REFCLKOUT)});
    }
    // The auxiliary block's calibration clocks: the dividers reach its last two inputs.
    FPP_RR_NODE* aux = t.input_node(t.blocks(DEV_ELEMENT_HSSI_PMA_AUX).at(0), DB_IPORT_PMA_AUX_CAL_CLK, 10);
    ASSERT_NE(aux, nullptr);
    EXPECT_EQ(routing_sorted(aux->fanin()), routing_sorted({t.output_node(dividers[0], DB_OPORT_REFCLKOUT),
                                                            t.output_node(dividers[1], DB_OPORT_REFCLKOUT)}));
    // The LC PLL's reference input keeps the dividers' lines: neither the counter on its
    // core clock input nor anything else reaches it.
    for (DEV_GLOBAL_ID lc_pll : lc_plls) {
        FPP_RR_NODE* refclk = t.input_node(lc_pll, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[0]);
        ASSERT_NE(refclk, nullptr);
        ASSERT_EQ(refclk->fanin().size(), 2u);
        for (FPP_RR_NODE* fanin : refclk->fanin())
            EXPECT_EQ(t.die()->get_element_desc(static_cast<DEV_GLOBAL_ID>(fanin->payload()))->get_element_enum(),
                      DEV_ELEMENT_HSSI_REFCLK_DIVIDER_RE);
    }
    // Each CGB's clock select takes its CDR PLL and its triplet's LC PLL, five at most;
    // the middle CGB's bonding clock reaches the other two over the x6 lines down and up,
    // and the other triplet's channels over the line towards it.
    for (size_t c = 0; c < cgbs.size(); ++c) {
        SCOPED_TRACE(c);
        FPP_RR_NODE* select = t.input_node(cgbs[c], 4769);
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->capacity(), 5);
        EXPECT_EQ(routing_sorted(select->fanin()),
                  routing_sorted({t.output_node(cdr_plls[c], DB_OPORT_CLKCDR), t.output_node(lc_plls[c / 3], 6981)}));
        if (c % 3 == 1) continue;
        FPP_RR_NODE* bonded = t.input_node(cgbs[c], 4774);
        ASSERT_NE(bonded, nullptr);
        const std::vector<DEV_GLOBAL_ID> x6_lines =
            t.res(c % 3 == 0 ? DEV_ELEMENT_CPULSE_X6_DN_IN : DEV_ELEMENT_CPULSE_X6_UP_IN);
        ASSERT_EQ(x6_lines.size(), 2u);
        FPP_RR_NODE* x6_line = t.fpp_device->rr_node_by_payload(static_cast<int64_t>(x6_lines[c / 3]));
        ASSERT_NE(x6_line, nullptr);
        const std::vector<DEV_GLOBAL_ID> other_lines =
            t.res(c < 3 ? DEV_ELEMENT_CPULSE_X6_DN_IN : DEV_ELEMENT_CPULSE_X6_UP_IN);
        FPP_RR_NODE* other_line = t.fpp_device->rr_node_by_payload(static_cast<int64_t>(other_lines.at(c < 3 ? 1 : 0)));
        EXPECT_EQ(routing_sorted(bonded->fanin()), routing_sorted({x6_line, other_line}));
        EXPECT_EQ(x6_line->fanin(), ROUTING_NODES{t.output_node(cgbs[c - c % 3 + 1], 5800)});
    }

    // Channel clocks reach the select's input over the clock line, whose straight edge
    // is gone while its edge to the select's own clock input stays; the PCS clocks,
    // being rotatable, keep a port node of their own in front of their element's node.
    const std::vector<DEV_GLOBAL_ID> lines = t.res(DEV_ELEMENT_HSSI_CLOCK_LINE);
    ASSERT_EQ(lines.size(), 1u);
    FPP_RR_NODE* line = t.fpp_device->rr_node_by_payload(static_cast<int64_t>(lines[0]));
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->fanout().size(), 1u);
    FPP_RR_NODE* feed = line->fanout()[0];
    EXPECT_EQ(t.die()->get_element_desc(static_cast<DEV_GLOBAL_ID>(feed->payload()))->get_element_enum(),
              DEV_ELEMENT_IQTXRXCLK);
    ASSERT_EQ(feed->fanout().size(), 1u);
    EXPECT_EQ(feed->fanout()[0]->port(),
              m->iport_enum_to_symbol(routing_sym("PLL_REFCLK_SELECT"), DB_IPORT_IQTXRXCLK, 0).second);
    EXPECT_EQ(line->fanin().size(), 12u);
    std::vector<std::string> carriers;
    for (FPP_RR_NODE* pcs_clock : line->fanin()) {
        ASSERT_EQ(pcs_clock->fanin().size(), 1u);
        FPP_RR_NODE* port = pcs_clock->fanin()[0];
        EXPECT_EQ(port->payload(), -1);
        ASSERT_NE(port->location(), nullptr);
        carriers.push_back(port->location()->type().name());
    }
    EXPECT_EQ(std::count(carriers.begin(), carriers.end(), "HSSI_TX_CHANNEL_CLUSTER"), 6);
    EXPECT_EQ(std::count(carriers.begin(), carriers.end(), "HSSI_RX_CHANNEL_CLUSTER"), 6);

    // Row clocks reach the PLD interfaces' clock inputs, and each PLL channel cluster
    // offers copies of those of its transmit channel and that channel's partner.
    const FPP_SYMBOL tx_pld = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL rx_pld = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL pld_inputs[] = {m->iport_enum_to_symbol(tx_pld, static_cast<DB_INPUT_PORT_TYPE>(4856), 0).second,
                                     m->iport_enum_to_symbol(tx_pld, static_cast<DB_INPUT_PORT_TYPE>(6052), 0).second,
                                     m->iport_enum_to_symbol(rx_pld, static_cast<DB_INPUT_PORT_TYPE>(4835), 0).second,
                                     m->iport_enum_to_symbol(rx_pld, static_cast<DB_INPUT_PORT_TYPE>(6025), 0).second};
    struct ROUTING_PLL_CLUSTER_CASE {
        const char* type;
        size_t count;
    };
    for (const ROUTING_PLL_CLUSTER_CASE& c :
         {ROUTING_PLL_CLUSTER_CASE{"CDR_PLL_CHANNEL_CLUSTER", 6}, ROUTING_PLL_CLUSTER_CASE{"LC_PLL_CHANNEL_CLUSTER", 2}}) {
        SCOPED_TRACE(c.type);
        const std::vector<FPP_LOCATION*> clusters = t.fpp_device->locations(routing_sym(c.type));
        ASSERT_EQ(clusters.size(), c.count);
        for (FPP_LOCATION* cluster : clusters) {
            for (const FPP_SYMBOL& input : pld_inputs) {
                FPP_RR_NODE* copy = cluster->rr_node(input);
                ASSERT_NE(copy, nullptr) << cluster->name() << " " << input.name();
                ASSERT_EQ(copy->fanin().size(), 1u);
                EXPECT_EQ(t.die()->get_element_desc(static_cast<DEV_GLOBAL_ID>(copy->fanin()[0]->payload()))
                              ->get_element_enum(),
                          DEV_ELEMENT_LABC);
            }
        }
    }
    // The LC PLL clusters with the middle CGB of its triplet, whose bonding clock leaves it.
    const std::vector<FPP_LOCATION*> lc_clusters = t.fpp_device->locations(routing_sym("LC_PLL_CHANNEL_CLUSTER"));
    for (size_t i = 0; i < lc_clusters.size(); ++i) {
        EXPECT_EQ(lc_clusters[i]->name(), "LC_PLL_CHANNEL_CLUSTER_" + std::to_string(i));
        EXPECT_EQ(lc_clusters[i]->children().at(1), t.loc(cgbs[i * 3 + 1]));
    }
}

// The clock-buffer steps run only with their switch: the last of them asks for the
// placement utility, which this module alone does not have.
TEST(FtkModuleHssiRouting, ClockBufferStepsOnlyWithTheirSwitch) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        ROUTING_FIXTURE t;
        if (on) t.compile.set_on("ftk_module_hssi_enable_hssi_to_clkbuf");
        FTK_MODULE_HSSI* m = t.build();
        ROUTING_COUNTERS counters(t);
        m->create_leaf_locations();
        m->create_clustered_locations();
        if (on) {
            FTK_EXPECT_INTERNAL_ERROR(
                m->create_routing_networks(),
                "Need to call FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() before singleton can be used");
        } else {
            m->create_routing_networks();
            EXPECT_TRUE(t.compile.capture().internal_errors().empty());
        }
    }
}

// Counter paths need the counter's port node once its element got a node here.
TEST(FtkModuleHssiRouting, CounterWithoutPortNodeIsAnInternalError) {
    ROUTING_FIXTURE t;
    FTK_MODULE_HSSI* m = t.build();
    m->create_leaf_locations();
    m->create_clustered_locations();
    std::vector<MCF_DESTINATION_PORT> dsts = {
        {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DB_IPORT_CDR_REFCLK_SELECT_IN0, 0}};
    FTK_EXPECT_INTERNAL_ERROR(
        m->create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0, dsts, 35),
        "The PLL_OUTPUT_COUNTER's DIVCLK port should already be created");
    FTK_EXPECT_INTERNAL_ERROR(
        m->create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_CLKCDR, 0, dsts, 35),
        "src_dev_type == DEV_ELEMENT_PLL_OUTPUT_COUNTER && src_port_type == DB_OPORT_DIVCLK");
}

// The ATT chains, the hard IP and the SNMM interface: every input of theirs that the
// strip wires gets a node with a fan-in.
TEST(FtkModuleHssiRouting, AttHardIpAndSnmmConnectionsAreRouted) {
    ROUTING_FIXTURE t(true);
    FTK_MODULE_HSSI* m = t.build();
    ROUTING_COUNTERS counters(t);
    EXPECT_TRUE(m->create_device());
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    struct ROUTING_INPUT_CASE {
        DEV_ELEMENT_ENUM element;
        int port;
    };
    const ROUTING_INPUT_CASE cases[] = {
        {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, 5959}, {DEV_ELEMENT_HSSI_PMA_TX_ATT, 5973},
        {DEV_ELEMENT_HSSI_PMA_RX_BUF, 3355},
        {DEV_ELEMENT_HSSI_PMA_TX_BUF, 3355}, {DEV_ELEMENT_CDR_PLL, 3355},
        {DEV_ELEMENT_LC_PLL, 3355}, {DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, 3355},
        {DEV_ELEMENT_HSSI_PMA_TX_ATT, 3355}, {DEV_ELEMENT_HSSI_PMA_RX_ATT, 3355},
        {DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER, 3355},
    };
    for (const ROUTING_INPUT_CASE& c : cases) {
        for (DEV_GLOBAL_ID gid : t.blocks(c.element)) {
            SCOPED_TRACE(std::to_string(c.element) + " " + std::to_string(c.port) + " " + std::to_string(gid));
            FPP_RR_NODE* node = t.input_node(gid, c.port);
            ASSERT_NE(node, nullptr);
            EXPECT_FALSE(node->fanin().empty());
        }
    }
    // The hard IP's eight lanes reach every channel but the fifth, both ways.
    const DEV_GLOBAL_ID hip = t.blocks(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP).at(0);
    for (int k = 0; k < 8; ++k) {
        FPP_RR_NODE* node = t.input_node(hip, 4141 + k);
        ASSERT_NE(node, nullptr) << k;
        EXPECT_FALSE(node->fanin().empty()) << k;
    }
    const std::vector<DEV_GLOBAL_ID> tx_plds = t.blocks(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    ASSERT_EQ(tx_plds.size(), 9u);
    for (size_t c = 0; c < tx_plds.size(); ++c) {
        FPP_RR_NODE* node = t.input_node(tx_plds[c], 4851);
        EXPECT_EQ(node != nullptr && !node->fanin().empty(), c != 4) << c;
    }
}
