// The Torvik transceiver module's device-model helpers on generated transceiver strips:
// locations and routing nodes made with the module's base builders, then the helpers'
// clustering, routing, searches, hard-IP resources, power regions, merge groups and the
// disabled-triplet scan.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_module.h"

namespace {

using HELP_STRIPS = std::vector<CATALOGUE_HSSI_STRIP_LAYOUT>;
using HELP_LOCS = std::vector<FPP_LOCATION*>;

// Exercises the transceiver module's device-model helpers on a Torvik part built from catalogue
// strip layouts. Each test makes a HELP_FIXTURE, which builds the module into a periphery device
// and design of its own. Tests then add locations and routing nodes, either through the module's
// builders or directly with FPP_RR_NODE, and check what the helpers find, route, cluster or
// report. build_strip_locations has to run before a test reads leaf locations with t.loc, because
// those locations exist only once the channel trees are made. A broken precondition is checked by
// the text of the condition its internal error names.
const CATALOGUE_PART_DESC& help_part() { return *catalogue_find_part_by_name("TRV44H"); }

// Copies the part's strip layouts into a std::vector, so a test can edit a strip (disabled
// triplets, hard IP, position) or append a copy before the device is built.
HELP_STRIPS help_part_strips() {
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips = catalogue_part_hssi_strips(help_part());
    return HELP_STRIPS(strips.begin(), strips.end());
}

// A transceiver part with the given strips, its module, and a periphery device and design
// of the test's own that the module builds into.
struct HELP_FIXTURE : FTK_TEST_HSSI_STRIP {
    // Defaults to the part's own strips. The device is built from the given layouts and build()
    // runs at once, so every member is usable as soon as construction returns.
    explicit HELP_FIXTURE(const HELP_STRIPS& strips = help_part_strips())
        : FTK_TEST_HSSI_STRIP(DEV_FAMILY_TORVIK, catalogue_build_device(help_part(), 1, {}, strips)) {
        build();
    }
    // Maps an element kind and its index among elements of that kind to the global id that the
    // module and t.loc use.
    DEV_GLOBAL_ID gid(DEV_ELEMENT_ENUM element, int index) const {
        return die()->get_place_info()->get_global_id(element, index);
    }
    // The location tree of every strip, as the device stage's leaf step will make it.
    void build_strip_locations() {
        // Iterates over channel elements. Each call builds that channel's location and everything
        // under it, so later lookups by a leaf's global id find a location.
        for (int s = 0; s < die()->get_place_info()->get_num_element(DEV_ELEMENT_HSSI_CHANNEL); ++s)
            module->create_location_recursively(gid(DEV_ELEMENT_HSSI_CHANNEL, s), true, false);
    }
    // Makes a location with a type and a name but no global id, for graphs wired by hand. The type
    // symbol is created if it does not exist yet.
    FPP_LOCATION* named_loc(const char* type, const char* name) {
        return module->create_location(sym(type), name, true);
    }
    // get_or_create returns the same symbol for the same text, so symbols made here compare equal
    // to the ones the module made.
    static FPP_SYMBOL sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }
};

// Keeps order and duplicates, so a test can check both how often and in which order a search found
// each location.
std::vector<std::string> help_names(const HELP_LOCS& locs) {
    std::vector<std::string> names;
    for (const FPP_LOCATION* loc : locs) names.push_back(loc->name());
    return names;
}

}  // namespace

namespace {

// The first LC PLL's reference clock fed by the strip's dividers only, the second's also
// by two nodes of no block; the second's shared node after create_routing_for_lc_pll.
FPP_RR_NODE* help_lc_pll_shared_node(HELP_FIXTURE& t) {
    FTK_MODULE_HSSI* m = t.module.get();
    // Only the PLL locations are made, not whole strip trees, so the divider routing below has
    // targets to attach to.
    for (int n = 0; n < t.die()->get_place_info()->get_num_element(DEV_ELEMENT_LC_PLL); ++n)
        m->create_location(t.gid(DEV_ELEMENT_LC_PLL, n), true, false);
    // Routes from the reference-clock divider routing elements into each PLL's alternate
    // reference-clock input. Afterwards each PLL's input node has one fanin line per divider of
    // its strip.
    m->create_re_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_REFCLK_DIVIDER_RE,
                                         {{DEV_ELEMENT_LC_PLL, DB_IPORT_LC_PLL_REFCLK_ALT, 0}}, 1, false, false);
    // The symbol table maps the database port enum to the port symbol that rr nodes are keyed by.
    const FPP_SYMBOL refclk = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(DB_IPORT_LC_PLL_REFCLK_ALT);
    FPP_RR_NODE* only_dividers = t.loc(t.gid(DEV_ELEMENT_LC_PLL, 0))->rr_node(refclk);
    FPP_RR_NODE* mixed = t.loc(t.gid(DEV_ELEMENT_LC_PLL, 1))->rr_node(refclk);
    EXPECT_NE(only_dividers, nullptr);
    EXPECT_NE(mixed, nullptr);
    // ASSERT macros work only in functions returning void, so the helper reports failure with
    // EXPECT and returns null, which each caller then ASSERTs on.
    if (only_dividers == nullptr || mixed == nullptr) return nullptr;
    // Both dividers of the strip reach each PLL over a line of their own.
    EXPECT_EQ(only_dividers->fanin().size(), 2u);
    // Copied before the routing call, so the original divider lines can still be checked after
    // mixed's fanin has grown.
    const std::vector<FPP_RR_NODE*> divider_lines = mixed->fanin();
    EXPECT_EQ(divider_lines.size(), 2u);
    // Two nodes owned by the device with no location stand for fanins from outside the dividers.
    // Both feed only the second PLL.
    FPP_RR_NODE* core_a = FPP_RR_NODE::create(t.fpp_device.get());
    FPP_RR_NODE* core_b = FPP_RR_NODE::create(t.fpp_device.get());
    core_a->add_fanout(mixed);
    core_b->add_fanout(mixed);
    // Counting nodes before the call proves that exactly one node is added for the whole device,
    // not one per PLL or one per outside fanin.
    const size_t nodes_before = t.fpp_device->rr_nodes().size();

    // Worked count: mixed starts with 2 divider lines plus core_a and core_b. Afterwards it has
    // the 2 lines and one new shared node that takes over both core fanins, so 3 fanins. The first
    // PLL has no outside fanins and keeps its 2.
    m->create_routing_for_lc_pll();
    EXPECT_EQ(t.fpp_device->rr_nodes().size(), nodes_before + 1);
    EXPECT_EQ(only_dividers->fanin().size(), 2u);
    EXPECT_EQ(mixed->fanin().size(), 3u);
    // The shared node is appended last, after the divider lines, which stay in place.
    FPP_RR_NODE* shared = mixed->fanin().back();
    EXPECT_EQ(shared->location(), nullptr);
    // The shared node's fanins follow the order in which the core nodes fed mixed: core_a, then
    // core_b.
    EXPECT_EQ(shared->fanin(), (std::vector<FPP_RR_NODE*>{core_a, core_b}));
    // core_a now feeds only the shared node, so its direct edge to mixed is moved rather than kept
    // beside the new one.
    EXPECT_EQ(core_a->fanout(), std::vector<FPP_RR_NODE*>{shared});
    for (FPP_RR_NODE* line : divider_lines) EXPECT_TRUE(line->has_fanout(mixed));
    return shared;
}

}  // namespace

// With no setting, the shared node gets the base cost, 5 here.
TEST(FtkModuleHssiDeviceHelpers, LcPllFaninsOtherThanDividersShareOneCostlyNode) {
    HELP_FIXTURE t;
    FPP_RR_NODE* shared = help_lc_pll_shared_node(t);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->cost(), 5);
}

// Fresh process: the cost is read once.
TEST(FtkModuleHssiDeviceHelpersFresh, LcPllBaseCostFromTheSetting) {
    HELP_FIXTURE t;
    // The setting has to be in place before the helper runs, because the cost is read on first use
    // and then kept for the process. That is why this case sits in the Fresh suite.
    t.compile.set_setting("ftk_module_hssi_lc_pll_not_refclk_divider_base_cost", "9");
    FPP_RR_NODE* shared = help_lc_pll_shared_node(t);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->cost(), 9);
}

TEST(FtkModuleHssiDeviceHelpers, DestinationSearchStopsAtEveryOtherLocationsPort) {
    HELP_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    const FPP_SYMBOL out = HELP_FIXTURE::sym("OUT");
    const FPP_SYMBOL in = HELP_FIXTURE::sym("IN");
    // src's OUT node is where the search starts. near, far and behind are candidates of the asked
    // type; third is of another type and sits in front of behind.
    FPP_LOCATION* src = t.named_loc("HSSI_TX_CHANNEL_CLUSTER", "src");
    FPP_LOCATION* near = t.named_loc("HSSI_RX_CHANNEL_CLUSTER", "near");
    FPP_LOCATION* far = t.named_loc("HSSI_RX_CHANNEL_CLUSTER", "far");
    FPP_LOCATION* behind = t.named_loc("HSSI_RX_CHANNEL_CLUSTER", "behind");
    FPP_LOCATION* third = t.named_loc("CDR_PLL_MUX_CLUSTER", "third");
    FPP_RR_NODE* src_out = FPP_RR_NODE::create(src, out);
    FPP_RR_NODE* wire = FPP_RR_NODE::create(t.fpp_device.get());
    FPP_RR_NODE* third_in = FPP_RR_NODE::create(third, in);
    FPP_RR_NODE* third_out = FPP_RR_NODE::create(third, out);
    // near gets both an IN and an OUT node. Only IN matches the asked port type, so the OUT edge
    // must not count.
    src_out->add_fanout(FPP_RR_NODE::create(near, in));
    src_out->add_fanout(FPP_RR_NODE::create(near, out));  // the wrong port
    // wire has no location, so the search passes through it to the next depth instead of stopping.
    src_out->add_fanout(wire);
    wire->add_fanout(FPP_RR_NODE::create(far, in));
    // This path enters another location's port. The walk ends at third, so behind, two steps past
    // it, is not reached at any depth.
    src_out->add_fanout(third_in);
    third_in->add_fanout(third_out);
    third_out->add_fanout(FPP_RR_NODE::create(behind, in));
    // A second route to near over wire, so a deeper search reaches near twice.
    wire->add_fanout(near->rr_node(in));

    HELP_LOCS found;
    // Depth 1 sees only src_out's direct fanouts. near's IN matches; far lies one step deeper,
    // behind wire.
    m->find_dst_locs(src, out, t.sym("HSSI_RX_CHANNEL_CLUSTER"), in, found, 1);
    EXPECT_EQ(help_names(found), (std::vector<std::string>{"near"}));
    // Deeper, over the free wire, a location once per path; never behind the third one.
    found.clear();
    // Depth 5 finds near directly, then far and near again through wire, in the order wire's
    // fanouts were added.
    m->find_dst_locs(src, out, t.sym("HSSI_RX_CHANNEL_CLUSTER"), in, found, 5);
    EXPECT_EQ(help_names(found), (std::vector<std::string>{"near", "far", "near"}));

    // Each failing precondition raises an internal error naming the checked condition: a depth of
    // zero, a source without a node for the given port (src has no IN node), and a null
    // destination type.
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_locs(src, out, t.sym("HSSI_RX_CHANNEL_CLUSTER"), in, found, 0),
                              "max_rr_depth > 0");
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_locs(src, in, t.sym("HSSI_RX_CHANNEL_CLUSTER"), in, found, 1),
                              "src_port_rr != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_dst_locs(src, out, FPP_NULL, in, found, 1),
                              "dst_loc_type != FPP_NULL && dst_port_type != FPP_NULL");
}

TEST(FtkModuleHssiDeviceHelpers, DuplexPartnerIsUniqueOrNone) {
    HELP_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    FPP_LOCATION* tx = t.named_loc("HSSI_TX_CHANNEL_CLUSTER", "tx");
    FPP_LOCATION* rx = t.named_loc("HSSI_RX_CHANNEL_CLUSTER", "rx");
    FPP_LOCATION* lone_tx = t.named_loc("HSSI_TX_CHANNEL_CLUSTER", "lone_tx");
    FPP_LOCATION* rx2 = t.named_loc("HSSI_RX_CHANNEL_CLUSTER", "rx2");
    FPP_LOCATION* other = t.named_loc("CDR_PLL_MUX_CLUSTER", "other");
    // lone_tx has a duplex output with no fanout, so no RX can be reached from it.
    FPP_RR_NODE::create(lone_tx, m->OPORT_TX_DUPLEX_OUT);
    // tx and rx are cross-linked. TX duplex out feeds RX duplex in, and RX duplex out feeds TX
    // duplex in, which is what find_duplex_loc follows from either side.
    FPP_RR_NODE::create(tx, m->OPORT_TX_DUPLEX_OUT)->add_fanout(FPP_RR_NODE::create(rx, m->IPORT_RX_DUPLEX_IN));
    FPP_RR_NODE::create(rx, m->OPORT_RX_DUPLEX_OUT)->add_fanout(FPP_RR_NODE::create(tx, m->IPORT_TX_DUPLEX_IN));
    EXPECT_EQ(m->find_duplex_loc(tx), rx);
    EXPECT_EQ(m->find_duplex_loc(rx), tx);
    EXPECT_EQ(m->find_duplex_loc(lone_tx), nullptr);

    // A second RX on tx's output makes the answer ambiguous. That is an internal error rather than
    // a choice between the two.
    tx->rr_node(m->OPORT_TX_DUPLEX_OUT)->add_fanout(FPP_RR_NODE::create(rx2, m->IPORT_RX_DUPLEX_IN));
    FTK_EXPECT_INTERNAL_ERROR(m->find_duplex_loc(tx),
                              "Unable to find unique RX from the TX of a duplex channel location");
    // Likewise, a second TX is now reachable from rx's output.
    rx->rr_node(m->OPORT_RX_DUPLEX_OUT)->add_fanout(FPP_RR_NODE::create(lone_tx, m->IPORT_TX_DUPLEX_IN));
    FTK_EXPECT_INTERNAL_ERROR(m->find_duplex_loc(rx),
                              "Unable to find unique TX from the RX of a duplex channel location");
    // A location that is neither a TX nor an RX channel cluster fails the type check.
    FTK_EXPECT_INTERNAL_ERROR(m->find_duplex_loc(other), "src_loc->type() == HSSI_TX_CHANNEL_CLUSTER");
}

TEST(FtkModuleHssiDeviceHelpers, RoutingElementsByBlockTypeAndPortOwner) {
    HELP_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    // The strip locations are needed so that t.loc can find the PLL and its triplet parent below.
    t.build_strip_locations();
    const DYGR_ROUTE_INFO* route = t.die()->get_route_info();
    const DEV_GLOBAL_ID pll = t.gid(DEV_ELEMENT_LC_PLL, 0);
    std::vector<FPP_RR_NODE*> nodes;
    // Nodes for the first three reference-clock divider routing elements, found by index in the
    // route info.
    for (int i = 0; i < 3; ++i)
        nodes.push_back(m->create_rr_node_for_re(route->get_global_id(DEV_ELEMENT_HSSI_REFCLK_DIVIDER_RE, i)));
    std::vector<unsigned> pll_inputs;
    m->get_blk_input_re_gids(pll, DB_IPORT_LC_PLL_REFCLK_ALT, &pll_inputs);
    // The PLL's alternate reference-clock input has exactly one routing element feeding it on this
    // part.
    ASSERT_EQ(pll_inputs.size(), 1u);
    nodes.push_back(m->create_rr_node_for_re(pll_inputs.front()));
    // A node with no routing element behind it, which matches none of the queries.
    nodes.push_back(FPP_RR_NODE::create(t.fpp_device.get()));

    // The lines stand beside the PLLs' triplets; the PLL's input is the PLL's own.
    EXPECT_EQ(m->find_number_of_routing_elements_of_blc_type(nodes, DEV_ELEMENT_HSSI_PMA_TRIPLET,
                                                             "hssi_refclk_divider_re"),
              3);
    // The same divider elements asked for under the LC PLL kind count 0: the owning block kind has
    // to match as well as the element type name.
    EXPECT_EQ(m->find_number_of_routing_elements_of_blc_type(nodes, DEV_ELEMENT_LC_PLL, "HSSI_REFCLK_DIVIDER_RE"), 0);
    // Under the LC PLL kind, only the PLL's own input element counts, by that element's type name.
    EXPECT_EQ(m->find_number_of_routing_elements_of_blc_type(nodes, DEV_ELEMENT_LC_PLL, "Pll_Refclk_In"), 1);
    // A name that matches no element type gives 0 rather than an error. Only a null name is an
    // error.
    EXPECT_EQ(m->find_number_of_routing_elements_of_blc_type(nodes, DEV_ELEMENT_HSSI_PMA_TRIPLET, "PLL_REFCLK"), 0);
    FTK_EXPECT_INTERNAL_ERROR(m->find_number_of_routing_elements_of_blc_type(nodes, DEV_ELEMENT_LC_PLL, nullptr),
                              "re_type_name != NULL");

    // The triplet is the PLL's parent in the place hierarchy, and the descendant search starts
    // there.
    FPP_LOCATION* triplet = t.loc(t.die()->get_place_info()->get_hierarchy_info()->get_parent(pll));
    ASSERT_NE(triplet, nullptr);
    const DEV_GLOBAL_ID pll_input = static_cast<DEV_GLOBAL_ID>(pll_inputs.front());
    // The search looks under the top location for a descendant whose port of the given direction
    // is this routing element. Here that is the PLL's input.
    EXPECT_EQ(m->find_descendant_location_with_re_as_port(triplet, DYGR_BLK_PORT_INFO::TYPE_INPUT, pll_input),
              t.loc(pll));
    // The same element asked for as an output port gives no match, so the port direction is part
    // of the match.
    EXPECT_EQ(m->find_descendant_location_with_re_as_port(triplet, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, pll_input),
              nullptr);
    // Under another triplet the search gives null; only descendants of the given top location are
    // searched.
    EXPECT_EQ(m->find_descendant_location_with_re_as_port(t.loc(t.gid(DEV_ELEMENT_HSSI_PMA_TRIPLET, 1)),
                                                          DYGR_BLK_PORT_INFO::TYPE_INPUT, pll_input),
              nullptr);
    // A null top location is rejected by the precondition before any search.
    FTK_EXPECT_INTERNAL_ERROR(
        m->find_descendant_location_with_re_as_port(nullptr, DYGR_BLK_PORT_INFO::TYPE_INPUT, pll_input),
        "top_level_location != NULL && re_gid != DEV_ILLEGAL_GLOBAL_ID");
}

TEST(FtkModuleHssiDeviceHelpers, ChannelSiblingsJoinTheLeafsCluster) {
    HELP_STRIPS strips = help_part_strips();
    // Triplet 1 of the second strip is disabled, so the leaves of its channels are not enabled
    // global ids.
    strips[1].disabled_triplets = {1};
    HELP_FIXTURE t(strips);
    FTK_MODULE_HSSI* m = t.module.get();
    t.build_strip_locations();
    const FPP_SYMBOL rx_cluster = HELP_FIXTURE::sym("HSSI_RX_CHANNEL_CLUSTER");
    const int leaves = t.die()->get_place_info()->get_num_element(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE);
    HELP_LOCS clusters;
    for (int n = 0; n < leaves; ++n) {
        const DEV_GLOBAL_ID leaf_gid = t.gid(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, n);
        // Disabled leaves get no cluster here, so the helper must skip those leaves.
        if (!t.die()->is_global_id_enabled(leaf_gid)) continue;
        FPP_LOCATION* leaf = t.loc(leaf_gid);
        FPP_LOCATION* cluster = m->create_location(rx_cluster, "rx" + std::to_string(n), true);
        // Each enabled RX PCS-PMA leaf becomes the first child of its own RX cluster. The helper
        // finds each cluster through this parent link.
        cluster->add_child(leaf);
        clusters.push_back(cluster);
    }
    // The disabled triplet's channels have no cluster and are passed over.
    ASSERT_EQ(clusters.size(), 9u);
    // The sibling kinds to add beside each leaf. Each cluster's children must come out in this
    // order, after the leaf.
    const DEV_ELEMENT_ENUM receive_siblings[] = {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, DEV_ELEMENT_HSSI_RX_PCS_AUX,
                                                 DEV_ELEMENT_HSSI_RX_PIPE, DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
                                                 DEV_ELEMENT_HSSI_RX_PCS_ALIGNER};
    // For each leaf of the given kind, the helper takes the leaf's cluster of the given type and
    // adds the leaf's sibling blocks of the listed kinds as children.
    m->create_clustered_locations_from_blk_list(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, rx_cluster, receive_siblings);
    const FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    for (FPP_LOCATION* cluster : clusters) {
        SCOPED_TRACE(cluster->name());
        std::vector<DEV_ELEMENT_ENUM> kinds;
        for (FPP_LOCATION* child : cluster->children())
            kinds.push_back(table->convert_to_element(child->type()));
        EXPECT_EQ(kinds, (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE,
                                                        DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE,
                                                        DEV_ELEMENT_HSSI_RX_PCS_AUX, DEV_ELEMENT_HSSI_RX_PIPE,
                                                        DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
                                                        DEV_ELEMENT_HSSI_RX_PCS_ALIGNER}));
    }
    // No TX clusters were made, so looking up a TX leaf's cluster fails.
    FTK_EXPECT_INTERNAL_ERROR(
        m->create_clustered_locations_from_blk_list(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE,
                                                    HELP_FIXTURE::sym("HSSI_TX_CHANNEL_CLUSTER"), receive_siblings),
        "cluster_location != NULL");
    // An invalid leaf kind is rejected before any lookup.
    FTK_EXPECT_INTERNAL_ERROR(
        m->create_clustered_locations_from_blk_list(DEV_ELEMENT_INVALID, rx_cluster, receive_siblings),
        "leaf_dev_type != DEV_ELEMENT_INVALID");
}

TEST(FtkModuleHssiDeviceHelpers, HardIpResourceAndResetRouteFollowTheDieData) {
    // Three hard IPs: with both data, with neither, and naming a pad the device lacks.
    HELP_STRIPS strips = help_part_strips();
    // A copy of strip 1 placed at first_y 10 gives a third strip, and so a third hard IP.
    strips.push_back(strips[1]);
    strips[2].first_y = 10;
    for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) strip.hard_ip = true;
    // Only strip 0 gets a reset pad and only strip 1 loses CVP. Strip 0 ends up with both, so CVP
    // is on unless it is cleared.
    strips[0].hard_ip_reset_pad = "A2";
    strips[1].hard_ip_cvp = false;
    strips[2].hard_ip_reset_pad = "NO_SUCH_PAD";
    HELP_FIXTURE t(strips);
    FTK_MODULE_HSSI* m = t.module.get();
    t.build_strip_locations();
    // The pad is found by its design name. Its location is made by hand because only strip
    // locations exist so far.
    const DEV_PAD* reset_pad = m->pad_by_design_name("A2");
    ASSERT_NE(reset_pad, nullptr);
    FPP_LOCATION* pad_loc = m->create_location(reset_pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID), true, false);
    ASSERT_NE(pad_loc, nullptr);
    // The hard IP's reset input symbol, taken from the table by its database port enum.
    const FPP_SYMBOL reset_in =
        FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(static_cast<DB_INPUT_PORT_TYPE>(5721));

    const DEV_GLOBAL_ID full = t.gid(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, 0);
    const DEV_GLOBAL_ID bare = t.gid(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, 1);
    // Both helpers run for both hard IPs. What they add depends only on each hard IP's strip data.
    for (DEV_GLOBAL_ID hip : {full, bare}) {
        m->add_cvp_resource_to_pcie_hip(hip);
        m->add_pcie_hip_hard_reset_route(hip);
    }
    // The CVP resource appears only where the strip keeps CVP on.
    EXPECT_TRUE(t.loc(full)->has_resource(m->CVP_HIP));
    EXPECT_FALSE(t.loc(bare)->has_resource(m->CVP_HIP));
    // The route runs from the pad's hard-reset output straight to the hard IP's reset input: one
    // fanout and no intermediate node.
    FPP_RR_NODE* reset_out = pad_loc->rr_node(m->OPORT_HIPHARDRESET);
    ASSERT_NE(reset_out, nullptr);
    ASSERT_EQ(reset_out->fanout().size(), 1u);
    EXPECT_EQ(reset_out->fanout().front(), t.loc(full)->rr_node(reset_in));
    // Without a reset pad, the bare hard IP gets no routing nodes at all.
    EXPECT_TRUE(t.loc(bare)->rr_nodes().empty());

    // A named pad that the device lacks is an internal error, not a skipped route.
    FTK_EXPECT_INTERNAL_ERROR(m->add_pcie_hip_hard_reset_route(t.gid(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, 2)), "pad != 0");
}

TEST(FtkModuleHssiDeviceHelpers, PowerRegionsBySideAndSupply) {
    HELP_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    t.build_strip_locations();
    // One power location per supply and strip, as the device stage makes them.
    for (int s = 0; s < 2; ++s) {
        // Each supply symbol gets a location carrying the channel's global id, for channels 0 and
        // 1.
        for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i)
            m->create_location_with_gid(FTK_HSSI_POWER_SUPPLY_SYMBOL[i], t.gid(DEV_ELEMENT_HSSI_CHANNEL, s), true);
    }
    // RX buffer 0 sits at x 0 and buffer 6 to its right. The asserts pin this layout down before
    // the side is judged.
    FPP_LOCATION* left_buf = t.loc(t.gid(DEV_ELEMENT_HSSI_PMA_RX_BUF, 0));
    FPP_LOCATION* right_buf = t.loc(t.gid(DEV_ELEMENT_HSSI_PMA_RX_BUF, 6));
    ASSERT_EQ(left_buf->x(), 0);
    ASSERT_GT(right_buf->x(), 0);
    // The side comes from the location alone: the buffer at x 0 is left, and the one at a larger x
    // is right.
    EXPECT_EQ(FTK_MODULE_HSSI::get_power_region_for_loc(left_buf), DEV_POWER_REGION_HSSI_LEFT);
    EXPECT_EQ(FTK_MODULE_HSSI::get_power_region_for_loc(right_buf), DEV_POWER_REGION_HSSI_RIGHT);
    // The supply-aware lookup agrees with that side for each transceiver supply.
    for (DEV_POWER_SUPPLY_ENUM supply : FTK_HSSI_POWER_SUPPLY) {
        EXPECT_EQ(m->find_power_region_for_hssi_location(left_buf, supply), DEV_POWER_REGION_HSSI_LEFT);
        EXPECT_EQ(m->find_power_region_for_hssi_location(right_buf, supply), DEV_POWER_REGION_HSSI_RIGHT);
    }
    EXPECT_EQ(m->find_power_region_for_hssi_location(right_buf, DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK),
              DEV_POWER_REGION_HSSI_RIGHT);
    // A supply value outside the transceiver supplies gives an invalid region rather than an
    // error.
    EXPECT_EQ(m->find_power_region_for_hssi_location(right_buf, static_cast<DEV_POWER_SUPPLY_ENUM>(5)),
              DEV_POWER_REGION_INVALID);
    // Null, a location without a global id, and a location outside the strips (an I/O pad) all
    // give invalid. The static side lookup, in contrast, treats null as an internal error.
    EXPECT_EQ(m->find_power_region_for_hssi_location(nullptr, DEV_POWER_SUPPLY_HSSI_PLL), DEV_POWER_REGION_INVALID);
    EXPECT_EQ(m->find_power_region_for_hssi_location(t.named_loc("HSSI_RX_CHANNEL_CLUSTER", "no_gid"),
                                                     DEV_POWER_SUPPLY_HSSI_PLL),
              DEV_POWER_REGION_INVALID);
    FPP_LOCATION* outside = m->create_location(t.gid(DEV_ELEMENT_IO_PAD, 0), true, false);
    EXPECT_EQ(m->find_power_region_for_hssi_location(outside, DEV_POWER_SUPPLY_HSSI_PLL), DEV_POWER_REGION_INVALID);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI::get_power_region_for_loc(nullptr), "loc != 0");

    // Voltage check: every value in the first list must appear in the second.
    const DEV_VOLTAGE_ENUM legal[] = {DEV_VOLTAGE_0V85, DEV_VOLTAGE_1V0};
    const DEV_VOLTAGE_ENUM one_legal[] = {DEV_VOLTAGE_1V0};
    const DEV_VOLTAGE_ENUM one_missing[] = {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V5};
    // Two empty lists pass. A non-empty list against an empty legal list fails.
    EXPECT_TRUE(FTK_MODULE_HSSI::are_all_power_values_acceptable({}, {}));
    EXPECT_TRUE(FTK_MODULE_HSSI::are_all_power_values_acceptable(one_legal, legal));
    EXPECT_FALSE(FTK_MODULE_HSSI::are_all_power_values_acceptable(one_missing, legal));
    EXPECT_FALSE(FTK_MODULE_HSSI::are_all_power_values_acceptable(one_legal, {}));
    // An invalid voltage in the list being checked is an internal error.
    const DEV_VOLTAGE_ENUM invalid[] = {DEV_VOLTAGE_INVALID};
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI::are_all_power_values_acceptable(invalid, legal),
                              "valid_voltage != DEV_VOLTAGE_INVALID");
}

TEST(FtkModuleHssiDeviceHelpers, MergeGroupsAddedOnceAndCopiedFromTheFirstChild) {
    HELP_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    const FPP_SYMBOL mux = HELP_FIXTURE::sym("CDR_PLL_MUX_CLUSTER");
    FPP_LOCATION* plain = t.named_loc("CDR_PLL_MUX_CLUSTER", "plain");
    FPP_LOCATION* held = t.named_loc("CDR_PLL_MUX_CLUSTER", "held");
    // held already carries merge group 7; plain has none.
    held->add_resource(FPP_RESOURCE::create_constant(m->HSSI_MERGE_GROUP, FPP_SYMBOL(7), 1), true);
    // Called twice, with the flag off and then on. Each location still ends with exactly one
    // merge-group resource, so a location that already has one is left alone.
    m->create_merging_resource(mux, false);
    m->create_merging_resource(mux, true);
    EXPECT_EQ(plain->resources(m->HSSI_MERGE_GROUP).size(), 1u);
    EXPECT_EQ(held->resources(m->HSSI_MERGE_GROUP).size(), 1u);
    // held keeps its own group 7 rather than getting a new value.
    EXPECT_EQ(held->resource(m->HSSI_MERGE_GROUP, FPP_SYMBOL(7)), held->resources(m->HSSI_MERGE_GROUP).front());

    // A requirement for one unit of the given merge-group value.
    const auto group = [&](int value) { return FPP_REQUIREMENT(m->HSSI_MERGE_GROUP, FPP_SYMBOL(value), 1, 0); };
    FPP_DESIGN* design = t.fpp_design.get();
    // takes_first has no requirement of its own and two CDR PLL children asking for groups 1 and
    // 2.
    FPP_CELL* takes_first = ftk_test_add_cell(design, "CDR_PLL_MUX_CLUSTER", "takes_first");
    ftk_test_add_cell(design, "CDR_PLL", "a", takes_first)->add_requirement(group(1));
    ftk_test_add_cell(design, "CDR_PLL", "b", takes_first)->add_requirement(group(2));
    // keeps_own already requires group 3, and its child asks for 4.
    FPP_CELL* keeps_own = ftk_test_add_cell(design, "CDR_PLL_MUX_CLUSTER", "keeps_own");
    keeps_own->add_requirement(group(3));
    ftk_test_add_cell(design, "CDR_PLL", "c", keeps_own)->add_requirement(group(4));
    // In first_has_none, the first child asks for no group and the second asks for 5.
    FPP_CELL* first_has_none = ftk_test_add_cell(design, "CDR_PLL_MUX_CLUSTER", "first_has_none");
    ftk_test_add_cell(design, "CDR_PLL", "d", first_has_none);
    ftk_test_add_cell(design, "CDR_PLL", "e", first_has_none)->add_requirement(group(5));
    FPP_CELL* childless = ftk_test_add_cell(design, "CDR_PLL_MUX_CLUSTER", "childless");

    // A cluster takes its first child's group only when it has none of its own. takes_first gets
    // 1. keeps_own stays at 3 with a single requirement. first_has_none gets nothing, since only
    // the first child is read. childless gets nothing.
    m->copy_merging_requirement_from_child(mux, HELP_FIXTURE::sym("CDR_PLL"));
    EXPECT_EQ(takes_first->requirement(m->HSSI_MERGE_GROUP).value(), FPP_SYMBOL(1));
    EXPECT_EQ(keeps_own->requirements().size(), 1u);
    EXPECT_EQ(keeps_own->requirement(m->HSSI_MERGE_GROUP).value(), FPP_SYMBOL(3));
    EXPECT_FALSE(first_has_none->has_requirement(m->HSSI_MERGE_GROUP));
    EXPECT_FALSE(childless->has_requirement(m->HSSI_MERGE_GROUP));
}

TEST(FtkModuleHssiDeviceHelpers, DisabledTripletsAreWholeAndCounted) {
    // Three strips of two triplets; the disabled ones by (strip, triplet).
    struct TRIPLET_CASE {
        const char* what;
        // Pairs of strip index and triplet index within that strip.
        std::vector<std::pair<int, int>> disabled;
        // Sets partly_disabled on every listed strip. Only the case expecting the same-status
        // error uses it.
        bool partly;
        const char* condition;  // null: no internal error
    };
    // The message raised for three and for five disabled triplets alike.
    const char* const count_text = "In G3ES2208C device, 4 PMA Triplet should be disabled";
    const std::vector<TRIPLET_CASE> cases = {
        {"four", {{0, 1}, {1, 0}, {1, 1}, {2, 0}}, false, nullptr},
        {"three", {{0, 1}, {1, 0}, {2, 1}}, false, count_text},
        {"five", {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}}, false, count_text},
        {"partly", {{1, 0}}, true, "The three channels in the PMA triplet should be same status: enabled or disabled."},
    };
    for (const TRIPLET_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        HELP_STRIPS strips = help_part_strips();
        // Three strips of two triplets, six in all. Global triplet index = strip * 2 + triplet.
        strips.push_back(strips[1]);
        strips[2].first_y = 10;
        for (const auto& [strip, triplet] : c.disabled) {
            strips[static_cast<size_t>(strip)].disabled_triplets.push_back(triplet);
            // Set on each listed strip; strips not listed keep their default.
            strips[static_cast<size_t>(strip)].partly_disabled = c.partly;
        }
        HELP_FIXTURE t(strips);
        // Slots start illegal, so any slot the scan fills stands out.
        DEV_GLOBAL_ID gids[4] = {DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID,
                                 DEV_ILLEGAL_GLOBAL_ID};
        if (c.condition != nullptr) {
            FTK_EXPECT_INTERNAL_ERROR(t.module->get_disabled_pma_triplet_gids(gids, 4), c.condition);
            // Five disabled map to indexes 0, 1, 2, 3 and 4. The 4-slot array still holds 0 to 3
            // when the count error is raised.
            if (c.disabled.size() == 5) {
                // At most the first four are stored.
                for (int i = 0; i < 4; ++i) EXPECT_EQ(gids[i], t.gid(DEV_ELEMENT_HSSI_PMA_TRIPLET, i));
            }
            continue;
        }
        // The four disabled (0,1), (1,0), (1,1) and (2,0) map to triplet indexes 1, 2, 3 and 4, in
        // that order.
        t.module->get_disabled_pma_triplet_gids(gids, 4);
        // Triplet 1 of the first strip, both of the second, the first of the third.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(gids[i], t.gid(DEV_ELEMENT_HSSI_PMA_TRIPLET, i + 1));
    }
}

TEST(FtkModuleHssiDeviceHelpers, TransceiverPartPadsFormClustersWithTheirRoles) {
    // A full catalogue device built apart from HELP_FIXTURE, because this test runs the whole
    // environment refresh.
    DEV_DEVICE* device = catalogue_build_device(help_part());
    const DEV_PAD_INFO* pads = device->get_pad_info();
    // The part records count the strips' pins; the twin is the engineering sample, and
    // neither is the family's default.
    const DEV_PART_MANAGER parts;
    for (const char* name : {"TRV44H", "TRV44H-ES"}) {
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(name);
        ASSERT_NE(part, nullptr);
        const DEV_PART_ENUM part_enum = static_cast<DEV_PART_ENUM>(part->part);
        // The pin count of each part record matches the built package.
        EXPECT_EQ(parts.get_pin_count_of(part_enum), device->get_pkg_info()->get_number_of_pins()) << name;
        EXPECT_EQ(parts.test_part_trait_of(part_enum, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE),
                  std::string(name) == "TRV44H-ES");
        // Both parts share the device of TRV44A.
        EXPECT_EQ(catalogue_device_of(*part), catalogue_device_of(*catalogue_find_part_by_name("TRV44A")));
    }
    EXPECT_STREQ(catalogue_default_part_of(DEV_FAMILY_TORVIK)->name, "TRV44A");
    FTK_TEST_MODULE_FIXTURE f(DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{}, device, nullptr, false);
    f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
    // The placement singleton must exist, and its atom utility is lent only around refresh_fpp_env
    // and returned right after. The singleton itself is destroyed at the end of the test.
    FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    // Lent as a periphery operation does.
    FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->setup_atom_mod_util();
    FPP_ENV* fpp_env = f.fpp_env();
    // Marks the environment as changed before asking it to refresh.
    fpp_env->m_changed = true;
    const bool refreshed = fpp_env->refresh_fpp_env();
    FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
    ASSERT_TRUE(refreshed);
    FTK_MODULE_IO* io = nullptr;
    // Picks the I/O module out of the environment's modules. If there are several, the last one
    // wins.
    for (FPP_MODULE* candidate : fpp_env->modules())
        if (FTK_MODULE_IO* found = dynamic_cast<FTK_MODULE_IO*>(candidate)) io = found;
    ASSERT_NE(io, nullptr);

    int hssi_pairs = 0;
    HELP_LOCS refclk_pads;
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        // Only positive pads of transceiver pairs are visited, one per pair. A pad whose flag is
        // not valid is skipped before the flag is read.
        if (!pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_POS) || !pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_POS))
            continue;
        SCOPED_TRACE(pad->get_string_data(DEV_PAD_STRING_NAME));
        const bool out = pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_OUT);
        const bool refclk = pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD);
        FPP_LOCATION* cluster = FTK_TEST_IO_MODULE_PEER::io_location_of_pad(io, static_cast<unsigned>(i));
        ASSERT_NE(cluster, nullptr);
        // Each pair cluster carries its direction resource and exactly one of the transceiver or
        // reference-clock resources, and it holds both pads of the pair.
        EXPECT_TRUE(cluster->has_resource(out ? io->DIFF_IO_OUT : io->DIFF_IO_IN));
        EXPECT_TRUE(cluster->has_resource(refclk ? io->HSSI_REFCLK : io->HSSI));
        EXPECT_FALSE(cluster->has_resource(refclk ? io->HSSI : io->HSSI_REFCLK));
        EXPECT_EQ(cluster->children_of_type(io->IO_PAD).size(), 2u);
        if (refclk) refclk_pads.push_back(cluster);
        ++hssi_pairs;
    }
    // Two strips of two triplets: two pairs a channel and one a triplet.
    EXPECT_EQ(hssi_pairs, 2 * (6 * 2 + 2));
    ASSERT_EQ(refclk_pads.size(), 4u);
    // Each strip divider shares its reference-clock cluster with its own pad's cluster.
    for (FPP_LOCATION* pad_cluster : refclk_pads) {
        // Each reference-clock pair sits under exactly one reference-clock cluster, and that
        // cluster holds exactly one divider.
        const HELP_LOCS clusters = pad_cluster->ancestors(io->HSSI_REFCLK_CLUSTER);
        ASSERT_EQ(clusters.size(), 1u);
        const HELP_LOCS dividers = clusters.front()->descendants(HELP_FIXTURE::sym("HSSI_REFCLK_DIVIDER"));
        ASSERT_EQ(dividers.size(), 1u);
        const HELP_LOCS pad_locs = pad_cluster->children_of_type(io->IO_PAD);
        ASSERT_FALSE(pad_locs.empty());
        // The divider and the pair's first pad share both x and y.
        EXPECT_EQ(dividers.front()->x(), pad_locs.front()->x());
        EXPECT_EQ(dividers.front()->y(), pad_locs.front()->y());
    }
    // Pairs with create_singleton above.
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
}
