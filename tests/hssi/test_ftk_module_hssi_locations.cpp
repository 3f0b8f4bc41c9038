// The Torvik transceiver module's device stage on generated strips: the leaf locations
// with their merge resources and the debug walk in the dump folder, and the GPIO
// resource of ordinary pads' I/O clusters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip.h"

namespace {

using LOCS_STRIPS = std::vector<CATALOGUE_HSSI_STRIP_LAYOUT>;

FPP_SYMBOL locs_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// One strip of two triplets with an SNMM interface; the second triplet disabled.
LOCS_STRIPS locs_two_triplets() {
    CATALOGUE_HSSI_STRIP_LAYOUT strip;
    strip.channels = 6;
    strip.snmm = true;
    strip.disabled_triplets = {1};
    return {strip};
}

// A transceiver part with the strips.
struct LOCS_FIXTURE : FTK_TEST_HSSI_STRIP {
    explicit LOCS_FIXTURE(const LOCS_STRIPS& strips = locs_two_triplets())
        : FTK_TEST_HSSI_STRIP(DEV_FAMILY_TORVIK,
                              catalogue_build_device(*catalogue_find_part_by_name("TRV44H"), 1, {}, strips)) {}
};

std::string locs_resource_text(const FPP_LOCATION* loc, const char* name) {
    FPP_RESOURCE* resource = loc->resource(locs_sym(name), FPP_NULL);
    if (resource == nullptr) return "";
    std::ostringstream out;
    resource->write(out);
    return out.str().substr(0, out.str().find('\n'));
}

struct LOCS_LEAF_CASE {
    DEV_ELEMENT_ENUM element;
    bool mergeable;
    bool snmm_group;
};
const LOCS_LEAF_CASE s_locs_leaf_cases[] = {
    {DEV_ELEMENT_CDR_PLL, true, false},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, true, false},
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, true, false},
    {DEV_ELEMENT_LC_PLL, true, false},
    {DEV_ELEMENT_HSSI_PMA_AUX, true, false},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, true, true},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, true, false},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, false, false},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, false, false},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, false, false},
};

void locs_check_leaves(LOCS_FIXTURE& t, bool merging) {
    for (const LOCS_LEAF_CASE& c : s_locs_leaf_cases) {
        SCOPED_TRACE(static_cast<int>(c.element));
        const std::vector<DEV_GLOBAL_ID> gids = t.blocks(c.element);
        ASSERT_FALSE(gids.empty());
        int made = 0;
        for (DEV_GLOBAL_ID gid : gids) {
            FPP_LOCATION* loc = t.loc(gid);
            if (!t.enabled(gid)) {
                EXPECT_EQ(loc, nullptr);
                continue;
            }
            ASSERT_NE(loc, nullptr);
            ++made;
            EXPECT_EQ(loc->types(), std::vector<FPP_SYMBOL>{t.module->dev_element_enum_to_symbol(c.element)});
            const bool shared = merging && c.mergeable;
            EXPECT_EQ(loc->is_shareable(), shared);
            EXPECT_EQ(locs_resource_text(loc, "HSSI_MERGE_GROUP"), shared ? "range_option 1 2147483647 cost 0 values 1"
                                                                          : "");
            EXPECT_EQ(locs_resource_text(loc, "HSSI_SNMM_INTERFACE_GROUP"),
                      shared && c.snmm_group ? "range_option 0 2147483647 cost 0 values 1" : "");
        }
        EXPECT_GT(made, 0);
    }
}

}  // namespace

TEST(FtkModuleHssiLocations, LeafLocationsPerEnabledLeafWithMergeResources) {
    LOCS_FIXTURE t;
    t.build()->create_leaf_locations();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    locs_check_leaves(t, true);
    // Composite blocks stay without a location of their own.
    for (DEV_GLOBAL_ID gid : t.blocks(DEV_ELEMENT_HSSI_PMA_TRIPLET)) EXPECT_EQ(t.loc(gid), nullptr);
    for (DEV_GLOBAL_ID gid : t.blocks(DEV_ELEMENT_HSSI_CHANNEL)) EXPECT_EQ(t.loc(gid), nullptr);
}

TEST(FtkModuleHssiLocations, LeafLocationsExclusiveWithMergingOff) {
    LOCS_FIXTURE t;
    t.compile.set_off("ftk_module_hssi_enable_merging");
    t.build()->create_leaf_locations();
    locs_check_leaves(t, false);
}

// The walk's lines in the dump folder: a disabled composite block writes one line and
// nothing below it; a file planted there as a link is neither followed nor written.
TEST(FtkModuleHssiLocations, DebugWalkWritesIntoDumpFolderOnly) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ftk_hssi_locs_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path victim = dir / "victim.txt";
    {
        std::ofstream(victim) << "keep\n";
    }
    std::filesystem::create_symlink(victim, dir / "ftk_hssi_locations.txt");
    {
        LOCS_FIXTURE t;
        t.compile.set_on("ftk_module_hssi_debug");
        t.compile.set_setting("dump_dir", dir.string().c_str());
        t.build()->create_leaf_locations();
        locs_check_leaves(t, true);
    }
    std::ifstream victim_in(victim);
    std::string victim_text((std::istreambuf_iterator<char>(victim_in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(victim_text, "keep\n");

    std::filesystem::remove(dir / "ftk_hssi_locations.txt");
    LOCS_FIXTURE t;
    t.compile.set_on("ftk_module_hssi_debug");
    t.compile.set_setting("dump_dir", dir.string().c_str());
    t.build()->create_leaf_locations();
    std::ifstream in(dir / "ftk_hssi_locations.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove_all(dir);

    int disabled = 0, created = 0;
    for (const std::string& line : lines) {
        disabled += line.ends_with("\t: Disabled GID");
        created += line.ends_with("\t: FPP_LOCATION created");
    }
    // The three PMA and three PCS channel blocks of the disabled triplet.
    EXPECT_EQ(disabled, 6);
    EXPECT_EQ(created, static_cast<int>(t.fpp_device->locations().size()));
    ASSERT_FALSE(lines.empty());
    // The strip is the walk's root, its children one tab deeper.
    EXPECT_NE(lines[0][0], '\t');
    EXPECT_EQ(lines[1].rfind('\t', 0), 0u);
    // Lines of the disabled channels' children would follow them one tab deeper.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].ends_with("\t: Disabled GID")) continue;
        const size_t depth = lines[i].find_first_not_of('\t');
        EXPECT_LE(lines[i + 1].find_first_not_of('\t'), depth) << lines[i + 1];
    }
}

// Ordinary pads' I/O clusters: dual-purpose programming ones too, dedicated programming
// and JTAG ones not, nor the clusters of pads inside transceiver channels.
TEST(FtkModuleHssiLocations, GpioResourceMarksOrdinaryPadClusters) {
    LOCS_FIXTURE t;
    FTK_MODULE_HSSI* m = t.build();
    struct LOCS_GPIO_CASE {
        const char* name;
        std::vector<const char*> resources;
        const char* owner;
        bool gets_gpio;
    };
    const LOCS_GPIO_CASE cases[] = {
        {"plain", {}, nullptr, true},
        {"dual_purpose", {"PROGRAMMING_PAD", "DUAL_PURPOSE_PROGRAMMING_PAD"}, nullptr, true},
        {"programming", {"PROGRAMMING_PAD"}, nullptr, false},
        {"jtag", {"JTAG_PAD"}, nullptr, false},
        {"rx_channel", {}, "HSSI_RX_CHANNEL_CLUSTER", false},
        {"tx_channel", {}, "HSSI_TX_CHANNEL_CLUSTER", false},
        {"refclk", {}, "HSSI_REFCLK_CLUSTER", false},
    };
    std::vector<FPP_LOCATION*> clusters;
    for (const LOCS_GPIO_CASE& c : cases) {
        FPP_LOCATION* cluster = m->create_location(locs_sym("IO_CLUSTER"), std::string(c.name), true);
        for (const char* resource : c.resources)
            cluster->add_resource(FPP_RESOURCE::create_constant(locs_sym(resource), FPP_NULL, 1), true);
        // Two pads: the cluster is met twice.
        for (int k = 0; k < 2; ++k)
            cluster->add_child(m->create_location(locs_sym("IO_PAD"), std::string(c.name) + "_pad" + std::to_string(k), true));
        if (c.owner != nullptr)
            m->create_location(locs_sym(c.owner), std::string(c.name) + "_owner", true)->add_child(cluster);
        clusters.push_back(cluster);
    }
    m->add_gpio_resource_to_non_hssi_pads();
    m->add_gpio_resource_to_non_hssi_pads();
    for (size_t i = 0; i < clusters.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(clusters[i]->resources(locs_sym("GPIO_HSSI")).size(), cases[i].gets_gpio ? 1u : 0u);
    }
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
}

namespace {

std::vector<std::string> locs_child_types(const FPP_LOCATION* cluster) {
    std::vector<std::string> types;
    for (const FPP_LOCATION* child : cluster->children()) types.push_back(child->type().name());
    std::sort(types.begin(), types.end());
    return types;
}

std::vector<std::string> locs_sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// Channels wired as the strip wires them: each enabled channel gets its receive, transmit,
// ATT and CDR PLL channel clusters, named from 0 per type; the disabled triplet none.
TEST(FtkModuleHssiLocations, ClustersGroupEachChannelsWiredBlocks) {
    LOCS_STRIPS strips = locs_two_triplets();
    strips[0].att = true;
    LOCS_FIXTURE t(strips);
    FTK_MODULE_HSSI* m = t.build();
    // The pads' buffers, as the I/O module's device stage leaves them.
    for (const char* type : {"IO_INPUT_BUFFER", "IO_OUTPUT_BUFFER"}) {
        const DEV_ELEMENT_ENUM element =
            std::string(type) == "IO_INPUT_BUFFER" ? DEV_ELEMENT_IO_INPUT_BUFFER : DEV_ELEMENT_IO_OUTPUT_BUFFER;
        for (DEV_GLOBAL_ID gid : t.blocks(element)) m->create_location_with_gid(locs_sym(type), gid, true);
    }
    m->create_leaf_locations();
    m->create_clustered_locations();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());

    struct LOCS_CLUSTER_CASE {
        const char* type;
        std::vector<std::string> children;
    };
    const LOCS_CLUSTER_CASE cases[] = {
        {"HSSI_RX_CHANNEL_CLUSTER",
         {"IO_INPUT_BUFFER", "HSSI_PMA_RX_BUF", "CDR_PLL_MUX_CLUSTER", "HSSI_PMA_RX_DESER",
          "HSSI_RX_PCS_PMA_INTERFACE", "HSSI_8G_RX_PCS", "HSSI_RX_PLD_PCS_INTERFACE", "HSSI_10G_RX_PCS",
          "HSSI_RX_PCS_AUX", "HSSI_RX_PIPE", "HSSI_RX_PCS_DATAPATH", "HSSI_RX_PCS_ALIGNER", "HSSI_GEN3_RX_PCS"}},
        {"HSSI_TX_CHANNEL_CLUSTER",
         {"HSSI_TX_PLD_PCS_INTERFACE", "HSSI_8G_TX_PCS", "HSSI_TX_PCS_PMA_INTERFACE", "HSSI_PMA_TX_SER",
          "HSSI_PMA_TX_BUF", "IO_OUTPUT_BUFFER", "HSSI_PMA_TX_CGB", "HSSI_10G_TX_PCS", "HSSI_GEN3_TX_PCS"}},
        {"CDR_PLL_MUX_CLUSTER", {"HSSI_PMA_CDR_REFCLK_SELECT_MUX", "CDR_PLL"}},
        {"CDR_PLL_CHANNEL_CLUSTER", {"CDR_PLL_MUX_CLUSTER", "HSSI_PMA_TX_CGB", "HSSI_PMA_TX_SER"}},
        {"HSSI_TX_ATT_CHANNEL_CLUSTER", {"HSSI_PMA_TX_ATT_SER", "HSSI_PMA_TX_ATT", "IO_OUTPUT_BUFFER"}},
        {"HSSI_RX_ATT_CHANNEL_CLUSTER",
         {"IO_INPUT_BUFFER", "HSSI_PMA_RX_ATT", "HSSI_PMA_RX_ATT_BUF", "HSSI_PMA_RX_ATT_DESER"}},
    };
    for (const LOCS_CLUSTER_CASE& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<FPP_LOCATION*> clusters = t.fpp_device->locations(locs_sym(c.type));
        ASSERT_EQ(clusters.size(), 3u);
        std::vector<std::string> names;
        for (const FPP_LOCATION* cluster : clusters) {
            names.push_back(cluster->name());
            EXPECT_EQ(locs_child_types(cluster), locs_sorted(c.children)) << cluster->name();
        }
        const std::string prefix = std::string(c.type) + "_";
        EXPECT_EQ(locs_sorted(names), locs_sorted({prefix + "0", prefix + "1", prefix + "2"}));
    }
}

namespace {

// Leaves and clusters of the two-triplet strip, with the pads' buffers.
FTK_MODULE_HSSI* locs_build_clusters(LOCS_FIXTURE& t) {
    FTK_MODULE_HSSI* m = t.build();
    for (DEV_GLOBAL_ID gid : t.blocks(DEV_ELEMENT_IO_INPUT_BUFFER))
        m->create_location_with_gid(locs_sym("IO_INPUT_BUFFER"), gid, true);
    for (DEV_GLOBAL_ID gid : t.blocks(DEV_ELEMENT_IO_OUTPUT_BUFFER))
        m->create_location_with_gid(locs_sym("IO_OUTPUT_BUFFER"), gid, true);
    m->create_leaf_locations();
    m->create_clustered_locations();
    return m;
}

}  // namespace

// Each enabled PCS channel pairs its transmit and receive clusters both ways; without
// the clusters the receive side is missing.
TEST(FtkModuleHssiLocations, DuplexNodesPairEachChannelsHalves) {
    {
        LOCS_FIXTURE bare;
        FTK_MODULE_HSSI* leaves_only = bare.build();
        leaves_only->create_leaf_locations();
        FTK_EXPECT_INTERNAL_ERROR(leaves_only->create_routing_for_duplex_channels(), "rx_channel_cluster_loc != NULL");
    }
    LOCS_FIXTURE t;
    FTK_MODULE_HSSI* m = locs_build_clusters(t);
    m->create_routing_for_duplex_channels();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    int pairs = 0;
    for (DEV_GLOBAL_ID pcs : t.blocks(DEV_ELEMENT_HSSI_8G_TX_PCS)) {
        if (!t.enabled(pcs)) continue;
        FPP_LOCATION* tx = t.loc(pcs)->ancestors(locs_sym("HSSI_TX_CHANNEL_CLUSTER")).at(0);
        // The receive half of the same PCS channel.
        const DEV_GLOBAL_ID rx_pcs = pcs - 1;
        ASSERT_EQ(t.loc(rx_pcs)->type(), locs_sym("HSSI_8G_RX_PCS"));
        FPP_LOCATION* rx = t.loc(rx_pcs)->ancestors(locs_sym("HSSI_RX_CHANNEL_CLUSTER")).at(0);
        FPP_RR_NODE* tx_out = tx->rr_node(locs_sym("OPORT_TX_DUPLEX_OUT"));
        FPP_RR_NODE* rx_out = rx->rr_node(locs_sym("OPORT_RX_DUPLEX_OUT"));
        ASSERT_NE(tx_out, nullptr);
        ASSERT_NE(rx_out, nullptr);
        EXPECT_EQ(tx_out->fanout(), std::vector<FPP_RR_NODE*>{rx->rr_node(locs_sym("IPORT_RX_DUPLEX_IN"))});
        EXPECT_EQ(rx_out->fanout(), std::vector<FPP_RR_NODE*>{tx->rr_node(locs_sym("IPORT_TX_DUPLEX_IN"))});
        ++pairs;
    }
    EXPECT_EQ(pairs, 3);
    EXPECT_EQ(t.fpp_device->rr_nodes().size(), 12u);
}

// The CGB's clock-select input takes five PLLs, the CDR reference-clock select thirteen
// clocks; only the latter's lines show without the debug flag.
TEST(FtkModuleHssiLocations, SharedClockInputsGetTheirCapacities) {
    LOCS_FIXTURE t;
    FTK_MODULE_HSSI* m = locs_build_clusters(t);
    struct LOCS_SHARED_CASE {
        DEV_ELEMENT_ENUM element;
        int port;
        void (FTK_MODULE_HSSI::*step)();
        int capacity;
        bool lines_without_debug;
    };
    const LOCS_SHARED_CASE cases[] = {
        {DEV_ELEMENT_HSSI_PMA_TX_CGB, 4769, &FTK_MODULE_HSSI::handle_multiple_tx_plls, 5, false},
        {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4698, &FTK_MODULE_HSSI::handle_multiple_ref_clks, 13, true},
    };
    for (const LOCS_SHARED_CASE& c : cases) {
        SCOPED_TRACE(c.capacity);
        const FPP_SYMBOL type = m->dev_element_enum_to_symbol(c.element);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            m->iport_enum_to_symbol(type, static_cast<DB_INPUT_PORT_TYPE>(c.port), 0);
        const std::vector<FPP_LOCATION*> locs = t.fpp_device->locations(type);
        ASSERT_EQ(locs.size(), 3u);
        // Without the carrier's port node the step stops.
        FTK_EXPECT_INTERNAL_ERROR((m->*c.step)(), "current_rr_node != NULL");
        std::vector<FPP_RR_NODE*> nodes;
        for (FPP_LOCATION* loc : locs) {
            FPP_LOCATION* carrier = loc->ancestors(carrier_port.first).at(0);
            if (carrier->rr_node(carrier_port.second) == nullptr) FPP_RR_NODE::create(carrier, carrier_port.second);
            nodes.push_back(carrier->rr_node(carrier_port.second));
        }
        t.compile.capture().clear_debug_lines();
        (m->*c.step)();
        for (FPP_RR_NODE* node : nodes) EXPECT_EQ(node->capacity(), c.capacity);
        EXPECT_EQ(t.compile.capture().has_debug_line_containing("Name of port = " + carrier_port.second.name()),
                  c.lines_without_debug);
        EXPECT_EQ(t.compile.capture().has_debug_line_containing("Current Capacity of the RR_NODE = 1"),
                  c.lines_without_debug);
    }
}

// A CDR PLL channel cluster offers copies of the PLD clock inputs of its transmit channel
// and of that channel's duplex partner, fed by the same nodes; a missing input is passed
// over.
TEST(FtkModuleHssiLocations, PllChannelClustersCopyTheChannelsPldClockInputs) {
    LOCS_FIXTURE t;
    FTK_MODULE_HSSI* m = locs_build_clusters(t);
    const FPP_SYMBOL cdr_channel = locs_sym("CDR_PLL_CHANNEL_CLUSTER");
    // Without duplex nodes the partner search has nothing to start from.
    FTK_EXPECT_INTERNAL_ERROR(m->create_routing_for_pll_channel_cluster_locations(cdr_channel),
                              "src_port_rr != NULL");
    m->create_routing_for_duplex_channels();

    struct LOCS_PLD_INPUT {
        DEV_ELEMENT_ENUM element;
        int port;
        bool made;
    };
    // The second RX input has no node of its own.
    const LOCS_PLD_INPUT inputs[] = {
        {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 4856, true},
        {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 6052, true},
        {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4835, true},
        {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 6025, false},
    };
    FPP_RR_NODE* core_a = FPP_RR_NODE::create(t.fpp_device.get());
    FPP_RR_NODE* core_b = FPP_RR_NODE::create(t.fpp_device.get());
    std::vector<FPP_SYMBOL> ports;
    for (const LOCS_PLD_INPUT& input : inputs) {
        const FPP_SYMBOL type = m->dev_element_enum_to_symbol(input.element);
        const FPP_SYMBOL port = m->iport_enum_to_symbol(type, static_cast<DB_INPUT_PORT_TYPE>(input.port), 0).second;
        ports.push_back(port);
        if (!input.made) continue;
        for (FPP_LOCATION* loc : t.fpp_device->locations(type)) {
            FPP_RR_NODE* node = FPP_RR_NODE::create(loc, port);
            core_a->add_fanout(node);
            core_b->add_fanout(node);
        }
    }
    m->create_routing_for_pll_channel_cluster_locations(cdr_channel);
    EXPECT_EQ(t.compile.capture().internal_errors().size(), 1u);
    const std::vector<FPP_LOCATION*> clusters = t.fpp_device->locations(cdr_channel);
    ASSERT_EQ(clusters.size(), 3u);
    for (FPP_LOCATION* cluster : clusters) {
        SCOPED_TRACE(cluster->name());
        for (size_t i = 0; i < ports.size(); ++i) {
            FPP_RR_NODE* copy = cluster->rr_node(ports[i]);
            if (!inputs[i].made) {
                EXPECT_EQ(copy, nullptr);
                continue;
            }
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(copy->fanin(), (std::vector<FPP_RR_NODE*>{core_a, core_b}));
        }
    }
    // Three copies per cluster besides the channel inputs and the duplex nodes.
    EXPECT_EQ(core_a->fanout().size(), 3u * 3u * 2u);
}

// An LC PLL clusters with the first CGB of its triplet whose bonding clock has a fan-out,
// and with that CGB's serializer; an LC PLL whose CGBs drive nothing gets no cluster.
TEST(FtkModuleHssiLocations, LcPllClustersWithTheFirstCgbDrivingABondingClock) {
    LOCS_STRIPS strips = locs_two_triplets();
    strips[0].disabled_triplets.clear();
    LOCS_FIXTURE t(strips);
    FTK_MODULE_HSSI* m = locs_build_clusters(t);
    const FPP_SYMBOL bonding_clock = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current()->lookup(
        static_cast<DB_OUTPUT_PORT_TYPE>(5800));
    const std::vector<DEV_GLOBAL_ID> cgbs = t.blocks(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    ASSERT_EQ(cgbs.size(), 6u);
    FPP_RR_NODE* sink = FPP_RR_NODE::create(t.fpp_device.get());
    // First triplet: the first CGB's node drives nothing, the second's drives the sink.
    FPP_RR_NODE::create(t.loc(cgbs[0]), bonding_clock);
    FPP_RR_NODE::create(t.loc(cgbs[1]), bonding_clock)->add_fanout(sink);
    FPP_RR_NODE::create(t.loc(cgbs[2]), bonding_clock)->add_fanout(sink);
    // Second triplet: a node without fan-out only.
    FPP_RR_NODE::create(t.loc(cgbs[3]), bonding_clock);
    m->create_lc_pll_channel_cluster_locations();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());

    const std::vector<FPP_LOCATION*> clusters = t.fpp_device->locations(locs_sym("LC_PLL_CHANNEL_CLUSTER"));
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0]->name(), "LC_PLL_CHANNEL_CLUSTER_0");
    const std::vector<DEV_GLOBAL_ID> lc_plls = t.blocks(DEV_ELEMENT_LC_PLL);
    ASSERT_EQ(lc_plls.size(), 2u);
    FPP_LOCATION* serializer = t.loc(cgbs[1])->ancestors(locs_sym("HSSI_TX_CHANNEL_CLUSTER")).at(0)->children_of_type(
        locs_sym("HSSI_PMA_TX_SER")).at(0);
    EXPECT_EQ(clusters[0]->children(), (std::vector<FPP_LOCATION*>{t.loc(lc_plls[0]), t.loc(cgbs[1]), serializer}));
    EXPECT_TRUE(t.loc(lc_plls[1])->ancestors(locs_sym("LC_PLL_CHANNEL_CLUSTER")).empty());
}
