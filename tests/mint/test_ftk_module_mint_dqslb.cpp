// DQS logic block locations on the default parts, some with their first DQS logic block
// varied, built after the periphery placement utility's own device stages (I/O
// clusters, clocks) as the memory-interface device stage builds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_helpers.h"

namespace {


using DQSLB_FIXTURE = FTK_TEST_MINT_DEVICE_FIXTURE;

// DQS pads of the first group of the first bank: pad 0, its DQSn pad 1.
constexpr int FIRST_DQS_PAD = 0;

// Returns a reference, so a device edit can set pin flags on the pad through it before the fixture
// builds the module; the restriction flag is set this way.
DEV_NUMBERED_DATA& pin_data_of(DEV_DEVICE* device, int pad_id) { return ftk_test_pin_data_of_pad(device, pad_id); }

// Resource names go through the test symbol helper before the lookup, so the checks can pass plain
// strings such as "T7" or "DELAY_CHAIN_LOW".
bool has_resource(FPP_LOCATION* loc, const std::string& name) { return loc->has_resource(ftk_test_symbol(name)); }

}  // namespace

// For each test family, builds the default part and checks each DQS logic block location: its
// routing nodes, the edges to its pads' I/O clusters, its delay-chain resources, its child paths,
// and the clock inputs that the clock module's fake driver group reaches.
TEST(FtkModuleMintDqslb, DefaultPartsModelEveryBlockWithItsPathsRoutingAndResources) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        // A new fixture is made for each family, so every pass starts from a fresh device and
        // fresh module state.
        DQSLB_FIXTURE f(family);
        // The clock module is read before the build because the clock-input checks at the end use
        // its fake clock-driver output node.
        FTK_MODULE_CLOCKS* clocks = f.clocks();
        ASSERT_NE(clocks, nullptr);
        f.build();
        FTK_MODULE_MINT* mint = f.mint();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        const bool torvik = family == DEV_FAMILY_TORVIK;
        // The expected block count comes from the die's placement info, so the module's location
        // list must match the device's element count exactly: 10 on Torvik, 3 on the other
        // families.
        const int blocks = f.compile().device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_num_element(
            DEV_ELEMENT_DQS_LOGIC_BLOCK);
        EXPECT_EQ(blocks, torvik ? 10 : 3);
        ASSERT_EQ(static_cast<int>(mint->m_dqslb_locs.size()), blocks);

        for (FPP_LOCATION* dqslb : mint->m_dqslb_locs) {
            SCOPED_TRACE(dqslb->name());
            // DQSSIGS fans out to the block's x4 node, then to its xN node.
            FPP_RR_NODE* dqssigs = dqslb->rr_node(mint->DQSSIGS);
            ASSERT_NE(dqssigs, nullptr);
            ASSERT_EQ(dqssigs->fanout().size(), 2u);
            FPP_RR_NODE* x4 = dqssigs->fanout()[0];
            FPP_RR_NODE* xn = dqssigs->fanout()[1];
            EXPECT_EQ(x4->name(), "DQSSIGS_X4_RR");
            EXPECT_EQ(xn->name(), "DQSSIGS_XN_RR");
            EXPECT_EQ(x4->base_cost(), 1);
            // The test fixes both base costs: 1 for the x4 node and 1000000 for the xN node.
            EXPECT_EQ(xn->base_cost(), 1000000);
            // Comparing presence with the family flag checks both cases: the N_DQSBUS node exists
            // on Torvik and is absent on the other families.
            EXPECT_EQ(dqslb->rr_node(mint->N_DQSBUS) != nullptr, torvik);
            ASSERT_NE(dqslb->rr_node(mint->DQSSIGSINTOUT), nullptr);
            EXPECT_TRUE(dqslb->rr_node(mint->DQSSIGSINTOUT)->has_fanout(dqslb->rr_node(mint->DQSSIGSINTIN)));

            // The DQS pad's cluster drives DQSIN and takes the x4 node's DQS signals.
            const int dqs_pad_id = mint->get_dqs_pad_id_for_dqslb(dqslb);
            FPP_RR_NODE* dqsin = dqslb->rr_node(mint->DQSIN);
            ASSERT_NE(dqsin, nullptr);
            // A pad may have more than one I/O cluster ancestor. Each of them must drive DQSIN
            // through its DATAOUT node and must be driven by the x4 node's DQS signals.
            for (FPP_LOCATION* cluster : f.location_of_pad(dqs_pad_id)->ancestors(mint->IO_CLUSTER)) {
                ASSERT_NE(cluster->rr_node(mint->DATAOUT), nullptr);
                EXPECT_TRUE(cluster->rr_node(mint->DATAOUT)->has_fanout(dqsin));
                EXPECT_TRUE(x4->has_fanout(cluster->rr_node(mint->DQSSIGS)));
            }
            // Every cluster of the block's pads has an I/O configuration block.
            std::vector<DEV_PAD*> pads;
            // The location's payload is cast to the block's device global id, which the pad lookup
            // takes; the block's pads are appended to the vector.
            mint->get_pads_for_dqslb(static_cast<DEV_GLOBAL_ID>(dqslb->payload()), pads);
            for (DEV_PAD* pad : pads) {
                for (FPP_LOCATION* cluster : f.location_of_pad(pad->get_id())->ancestors(mint->IO_CLUSTER)) {
                    // The cluster name is streamed so a failure shows which cluster has no I/O
                    // configuration child.
                    EXPECT_FALSE(cluster->children_of_type(mint->IO_CONFIG).empty()) << cluster->name();
                }
            }

            // The block's own delay chains: their implementation, then low and high by
            // their place among the chains of that implementation; a third T11 chain
            // gets the index resource.
            const std::vector<FPP_LOCATION*> chains = dqslb->descendants(mint->DELAY_CHAIN);
            // Seven chains per block: two T7, two T9 and three T11, matching the two tables below.
            ASSERT_EQ(chains.size(), 7u);
            const char* const implementations[] = {"T7", "T7", "T9", "T9", "T11", "T11", "T11"};
            const char* const places[] = {"DELAY_CHAIN_LOW",  "DELAY_CHAIN_HIGH", "DELAY_CHAIN_LOW", "DELAY_CHAIN_HIGH",
                                          "DELAY_CHAIN_LOW",  "DELAY_CHAIN_HIGH", "LOC_INDEX"};
            // Chain i must carry both implementations[i] and places[i]. The index is streamed so a
            // failure names the chain.
            for (size_t i = 0; i < chains.size(); ++i) {
                EXPECT_TRUE(has_resource(chains[i], implementations[i])) << i;
                EXPECT_TRUE(has_resource(chains[i], places[i])) << i;
            }
            // On the seventh chain, the LOC_INDEX resource must also be found under symbol value
            // 2, not just by name.
            EXPECT_NE(chains[6]->resource(ftk_test_symbol("LOC_INDEX"), FPP_SYMBOL(2)), nullptr);
            // The DQS delay chain sits in the delay-chain path beside the chains, the DQS
            // configuration in the scan-chain path beside the I/O configurations.
            const std::vector<FPP_LOCATION*> chain_paths = dqslb->children_of_type(mint->DQSLB_DELAY_CHAIN_PATH);
            // Each block has exactly one delay-chain path holding one DQS delay chain, and exactly
            // one scan-chain control path holding one DQS configuration.
            ASSERT_EQ(chain_paths.size(), 1u);
            EXPECT_EQ(chain_paths[0]->children_of_type(mint->DQS_DELAY_CHAIN).size(), 1u);
            const std::vector<FPP_LOCATION*> scan_paths =
                dqslb->children_of_type(mint->DQSLB_IP_SCAN_CHAIN_CONTROL_PATH);
            ASSERT_EQ(scan_paths.size(), 1u);
            EXPECT_EQ(scan_paths[0]->children_of_type(mint->DQS_CONFIG).size(), 1u);

            // FIFO paths on Dralen and Mirtel, control paths on Torvik.
            const std::vector<FPP_LOCATION*> vfifo_paths = dqslb->children_of_type(mint->DQSLB_VFIFO_PATH);
            // Torvik blocks have no VFIFO path. The other families have one, and the postamble
            // check below reads it at index 0.
            EXPECT_EQ(vfifo_paths.size(), torvik ? 0u : 1u);
            // The loop covers both the VFIFO and the LFIFO path types, whichever exist. Each such
            // path holds exactly two DDIO outputs: the first tagged low, the second tagged high.
            for (FPP_SYMBOL fifo_path : {mint->DQSLB_VFIFO_PATH, mint->DQSLB_LFIFO_PATH}) {
                for (FPP_LOCATION* path : dqslb->children_of_type(fifo_path)) {
                    const std::vector<FPP_LOCATION*> ddios = path->children_of_type(mint->DDIO_OUT);
                    ASSERT_EQ(ddios.size(), 2u) << path->name();
                    EXPECT_TRUE(has_resource(ddios[0], "DDIO_OUT") && has_resource(ddios[0], "DDIO_OUT_LOW"));
                    EXPECT_TRUE(has_resource(ddios[1], "DDIO_OUT") && has_resource(ddios[1], "DDIO_OUT_HIGH"));
                }
            }
            if (!torvik) {
                const std::vector<FPP_LOCATION*> postamble = dqslb->children_of_type(mint->DQSLB_POSTAMBLE_PATH);
                ASSERT_EQ(postamble.size(), 1u);
                // The VFIFO path is named after the postamble path: a postamble path named "P"
                // gives "P~VFIFOPATH". The postamble path itself stays childless, and the single
                // VFIFO lives under the VFIFO path.
                EXPECT_EQ(vfifo_paths[0]->name(), postamble[0]->name() + "~VFIFOPATH");
                EXPECT_TRUE(postamble[0]->children().empty());
                EXPECT_EQ(vfifo_paths[0]->children_of_type(mint->VFIFO).size(), 1u);
            } else {
                // On Torvik, every DDIO output in a FIFO control path is also a flip-flop and
                // carries both the full-rate and the FIFO-control resources.
                for (FPP_LOCATION* path : dqslb->children_of_type(mint->DQSLB_FIFO_CONTROL_PATH)) {
                    for (FPP_LOCATION* ddio : path->children_of_type(mint->DDIO_OUT)) {
                        EXPECT_TRUE(ddio->has_type(mint->FF));
                        EXPECT_TRUE(has_resource(ddio, "FULL_RATE") && has_resource(ddio, "FIFO_CTRL_FF"));
                    }
                }
                // In dynamic OCT control paths, every MP_DDIO_OE descendant must carry OCT_FF and
                // FULL_RATE, and every FF descendant must carry OCT_2X_FF.
                for (FPP_LOCATION* path : dqslb->children_of_type(mint->DQSLB_DYNAMIC_OCT_CONTROL_PATH)) {
                    for (FPP_LOCATION* oe : path->descendants(mint->MP_DDIO_OE)) {
                        EXPECT_TRUE(has_resource(oe, "OCT_FF") && has_resource(oe, "FULL_RATE"));
                    }
                    for (FPP_LOCATION* ff : path->descendants(mint->FF)) EXPECT_TRUE(has_resource(ff, "OCT_2X_FF"));
                }
            }
            // Only Mirtel finds a block's chain group behind its clock phase selects.
            const auto group = mint->m_dqslb_to_ldc_group_locs_map.find(dqslb);
            if (family == DEV_FAMILY_MIRTEL) {
                ASSERT_NE(group, mint->m_dqslb_to_ldc_group_locs_map.end());
                EXPECT_TRUE(group->second->has_type(mint->LEVELING_DELAY_CHAIN_GROUP));
            }
        }
        if (family != DEV_FAMILY_MIRTEL) {
            EXPECT_TRUE(mint->m_dqslb_to_ldc_group_locs_map.empty());
        }

        // The top/bottom I/O clocks and the fake clock-driver group reach the clock
        // inputs of the chains and of the configuration blocks.
        FPP_RR_NODE* fake = clocks->m_fake_clkmux_group_clkout;
        // A clock input counts as fed by both when it has at least two drivers and the fake
        // group's output is one of them. The other driver is not identified.
        const auto fed_by_both = [&](FPP_RR_NODE* clkin) {
            return clkin->fanin().size() >= 2 && fake->has_fanout(clkin);
        };
        // This covers every leveling delay chain on the device, not only those inside the blocks
        // checked above.
        for (FPP_LOCATION* ldc : f.device()->locations(mint->LEVELING_DELAY_CHAIN)) {
            FPP_RR_NODE* clkin = ldc->rr_node(mint->IPORT_LEVELING_DELAY_CLKIN);
            ASSERT_NE(clkin, nullptr) << ldc->name();
            EXPECT_TRUE(fed_by_both(clkin)) << ldc->name();
        }
        // Both configuration types are checked the same way, with the clock-input port picked per
        // type. Each type must have at least one location on the part.
        for (FPP_SYMBOL type : {mint->IO_CONFIG, mint->DQS_CONFIG}) {
            const std::vector<FPP_LOCATION*> configs = f.device()->locations(type);
            EXPECT_FALSE(configs.empty());
            for (FPP_LOCATION* config : configs) {
                FPP_RR_NODE* clkin = config->rr_node(type == mint->IO_CONFIG ? mint->IO_CONFIG_CLKIN
                                                                               : mint->DQS_CONFIG_CLKIN);
                ASSERT_NE(clkin, nullptr) << config->name();
                EXPECT_TRUE(fed_by_both(clkin)) << config->name();
            }
        }
    }
}

// On Dralen with pad 0 restricted, the first block keeps DQSBUS, DQSSIGS and its two fan-outs, but
// loses DQSIN. The clusters of pads 0 and 1 lose their DATAOUT node.
TEST(FtkModuleMintDqslb, UnusableDqsPadKeepsTheBlocksOwnNodesAndMapEntryOnly) {
    DQSLB_FIXTURE f(DEV_FAMILY_DRALEN,
                    [](DEV_DEVICE* device) { pin_data_of(device, FIRST_DQS_PAD).set_bool(DEV_PIN_BOOL_IS_RESTRICTED, true); });
    f.build();
    FTK_MODULE_MINT* mint = f.mint();
    EXPECT_TRUE(f.capture().internal_errors().empty());
    FPP_LOCATION* first = mint->m_dqslb_locs.front();
    // This is an ASSERT because the checks below are only meaningful if the first block maps to
    // pad 0.
    ASSERT_EQ(mint->get_dqs_pad_id_for_dqslb(first), FIRST_DQS_PAD);
    EXPECT_NE(first->rr_node(mint->DQSBUS), nullptr);
    ASSERT_NE(first->rr_node(mint->DQSSIGS), nullptr);
    EXPECT_EQ(first->rr_node(mint->DQSSIGS)->fanout().size(), 2u);
    EXPECT_EQ(first->rr_node(mint->DQSIN), nullptr);
    // Both pad 0, the DQS pad, and pad 1, its DQSn pad, are checked.
    for (int pad : {FIRST_DQS_PAD, FIRST_DQS_PAD + 1}) {
        for (FPP_LOCATION* cluster : f.location_of_pad(pad)->ancestors(mint->IO_CLUSTER)) {
            EXPECT_EQ(cluster->rr_node(mint->DATAOUT), nullptr) << cluster->name();
            // Its DQ groups still give the clusters the block's DQS signals, once.
            FPP_RR_NODE* dqssigs = cluster->rr_node(mint->DQSSIGS);
            ASSERT_NE(dqssigs, nullptr) << cluster->name();
            // Exactly one driver: even though both pads' clusters are visited, the DQS signals
            // feed is not duplicated.
            EXPECT_EQ(dqssigs->fanin().size(), 1u) << cluster->name();
        }
    }
    // The other blocks are whole.
    EXPECT_NE(mint->m_dqslb_locs.back()->rr_node(mint->DQSIN), nullptr);
}

// On Torvik, pads 0 and 1 are unbonded. The cluster of pad 2 then holds exactly one I/O
// configuration, and the module logs that it could not pair it with that cluster because the first
// block does not reach it.
TEST(FtkModuleMintDqslb, BlockWithoutPadsSkipsThePadCountAndCountsNoConfigurationBlock) {
    // An unbonded DQS pair leaves its group without pads, yet the block's configuration
    // blocks still drive the group's other I/Os: they hang on those clusters unpaired.
    DQSLB_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
        for (int pad : {FIRST_DQS_PAD, FIRST_DQS_PAD + 1}) {
            device->get_pad_info()->get_pad(pad)->edit_data().set_bool(DEV_PAD_BOOL_IS_BONDED, false);
        }
    });
    f.build();
    EXPECT_TRUE(f.capture().internal_errors().empty());
    FTK_MODULE_MINT* mint = f.mint();
    FPP_LOCATION* first = mint->m_dqslb_locs.front();
    // Pad 2 is the first pad after the DQS pair, and the first cluster above it is the one
    // checked.
    FPP_LOCATION* cluster = f.location_of_pad(FIRST_DQS_PAD + 2)->ancestors(mint->IO_CLUSTER).front();
    const std::vector<FPP_LOCATION*> configs = cluster->children_of_type(mint->IO_CONFIG);
    ASSERT_EQ(configs.size(), 1u);
    // The whole debug message is matched as a substring with both location names and the block's
    // name in quotes, so any change to the wording breaks this check.
    EXPECT_TRUE(f.capture().has_debug_line_containing("Trying to pair IO_CONFIG_LOC \"" + configs[0]->name() +
                                                      "\" with IO_CLUSTER_LOC \"" + cluster->name() +
                                                      "\", but IO_CLUSTER not reachable from DQSLB \"" +
                                                      first->name() + "\""));
}

// Every leveling delay chain's clock input has a routing node that something drives.
static void expect_every_chain_clock_input_driven(DQSLB_FIXTURE& f) {
    // An ASSERT failing inside this void helper returns from the helper only; the calling test
    // goes on.
    FTK_MODULE_MINT* mint = f.mint();
    const std::vector<FPP_LOCATION*> ldcs = f.device()->locations(mint->LEVELING_DELAY_CHAIN);
    ASSERT_FALSE(ldcs.empty());
    for (FPP_LOCATION* ldc : ldcs) {
        ASSERT_NE(ldc->rr_node(mint->IPORT_LEVELING_DELAY_CLKIN), nullptr) << ldc->name();
        // Each clock input must have at least one driver; which driver it is does not matter here.
        EXPECT_FALSE(ldc->rr_node(mint->IPORT_LEVELING_DELAY_CLKIN)->fanin().empty());
    }
}

// With the clocks module disabled by option, the utility has no clocks module, yet the Dralen
// build logs no internal error and every chain's clock input is still driven.
TEST(FtkModuleMintDqslb, WithoutAClockModuleTheClockRoutingStillReachesTheChains) {
    DQSLB_FIXTURE f(DEV_FAMILY_DRALEN, {}, {{"ftk_periphery_placement_module_clocks_enable", false}});
    // Confirms that the option took effect before the build runs.
    ASSERT_EQ(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module(), nullptr);
    f.build();
    EXPECT_TRUE(f.capture().internal_errors().empty());
    expect_every_chain_clock_input_driven(f);
}

// A clock module without its fake driver group (ftk_module_clocks_dont_create_fake_clkena_location)
// has nothing to offer the clock inputs; they keep the row clocks' routing.
TEST(FtkModuleMintDqslb, ClockModuleWithoutItsFakeClockDriverGroupLeavesTheClockInputsToTheRowClocks) {
    DQSLB_FIXTURE f(DEV_FAMILY_MIRTEL);
    ASSERT_NE(f.clocks(), nullptr);
    // FTK debug output at level 2 is captured so the module's line about the missing group can be
    // matched.
    f.capture().enable_debug("FTK", 2);
    // The clock module's device stage made the group; the module forgets it.
    f.clocks()->m_fake_clkmux_group_clkout = nullptr;
    f.build(false);
    EXPECT_TRUE(f.capture().internal_errors().empty());
    EXPECT_TRUE(
        f.capture().has_debug_line_containing("MINT: no 'fake' clkmux group to hook the memory interface up to"));
    expect_every_chain_clock_input_driven(f);
}

// On Torvik, pad 0 is restricted and the second block names the first block's pin. By default the
// IO_CONFIG count assertion fails. With that assertion skipped, the count is only logged, and the
// build then fails on the DQS pad to block map lookup.
TEST(FtkModuleMintDqslb, SecondBlockOfOneDqsPadPairsNoConfigurationBlockAndIsRefused) {
    // The second block of the first bank names the first block's DQS pin: the
    // configuration blocks it drives serve pads outside that group. The pad is not
    // usable, so neither block adds nodes to its cluster.
    const auto same_pin = [](DEV_DEVICE* device) {
        pin_data_of(device, FIRST_DQS_PAD).set_bool(DEV_PIN_BOOL_IS_RESTRICTED, true);
        DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
        // The second DQS logic block is the one at same-type index 1 in the placement info.
        const DEV_GLOBAL_ID second = die->get_place_info()->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, 1);
        // Replaces the second block's DQS pin string so that it names the same pin as the first
        // block.
        die->get_gid_info_database()->edit_data(second).set_string(DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER, "A1");
    };
    // The count message expects 0 associated configurations where 6 are required.
    const std::string count_text = "DQSLB is associated with 0 IO_CONFIGs, but 6 is expected";
    {
        // The scope ends this fixture before the second one is built.
        DQSLB_FIXTURE f(DEV_FAMILY_TORVIK, same_pin);
        FTK_EXPECT_INTERNAL_ERROR(f.build(), count_text);
    }
    // Setting the IO_CONFIG skip option turns the count failure into a debug line and lets the
    // build go on to the map check.
    DQSLB_FIXTURE f(DEV_FAMILY_TORVIK, same_pin, {{"ftk_module_mint_skip_device_assertions_for_io_config", true}});
    FTK_EXPECT_INTERNAL_ERROR(f.build(),
                              "dqs_pad_to_basic_dqslb_map.find(dqs_pad_id) == dqs_pad_to_basic_dqslb_map.end()");
    EXPECT_TRUE(f.capture().has_debug_line_containing(count_text));
}

// For each family, every block's DQS and DQSn clusters each hold one DQSSIGS node, and the block's
// x4 node is that node's only driver.
TEST(FtkModuleMintDqslb, EachDqsClusterGetsOneDqsSignalsNodeFedByItsOwnBlockOnly) {
    // A cluster holding both the DQS and the DQSn pad is reached twice by its block and
    // may be reached again by a later block: it keeps the one node and the one edge.
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        DQSLB_FIXTURE f(family);
        f.build();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        FTK_MODULE_MINT* mint = f.mint();
        const DEV_PAD_INFO* pad_info = f.compile().device()->get_pad_info();
        for (FPP_LOCATION* dqslb : mint->m_dqslb_locs) {
            SCOPED_TRACE(dqslb->name());
            const DEV_PAD* dqs_pad = pad_info->get_pad(mint->get_dqs_pad_id_for_dqslb(dqslb));
            ASSERT_NE(dqs_pad, nullptr);
            std::vector<FPP_LOCATION*> clusters;
            // The DQSn pad id comes from the module's mapping of the block's DQS pad.
            for (int pad : {dqs_pad->get_id(), mint->get_dqs_b_pad_id_for_dqs_pad(dqs_pad)}) {
                for (FPP_LOCATION* cluster : f.location_of_pad(pad)->ancestors(mint->IO_CLUSTER)) {
                    // A cluster that holds both pads is listed once, so the single-driver check
                    // below is not repeated for it.
                    if (std::find(clusters.begin(), clusters.end(), cluster) == clusters.end()) {
                        clusters.push_back(cluster);
                    }
                }
            }
            ASSERT_FALSE(clusters.empty());
            // The x4 node is the first fan-out of DQSSIGS, as the first test established.
            FPP_RR_NODE* x4 = dqslb->rr_node(mint->DQSSIGS)->fanout()[0];
            // Beyond them, the block's x4 node reaches only the clusters of its own group.
            for (FPP_RR_NODE* fed : x4->fanout()) {
                ASSERT_NE(fed->location(), nullptr);
                // Every node the x4 node drives must belong to a location whose x4 DQS pad is this
                // block's DQS pad.
                EXPECT_EQ(mint->get_x4_dqs_pad_id_for_io(fed->location()), dqs_pad->get_id()) << fed->location()->name();
            }
            for (FPP_LOCATION* cluster : clusters) {
                FPP_RR_NODE* node = cluster->rr_node(mint->DQSSIGS);
                ASSERT_NE(node, nullptr) << cluster->name();
                // Exactly one driver, even when a later block's group would also reach this
                // cluster.
                ASSERT_EQ(node->fanin().size(), 1u) << cluster->name();
                EXPECT_EQ(node->fanin()[0], x4) << cluster->name();
            }
        }
    }
}

namespace {

// The default part with its first DQS logic block varied.
DEV_DEVICE* varied_part(DEV_FAMILY_ENUM family, const CATALOGUE_DQSLB_VARIANT& variant) {
    // The catalogue builds the family's default part with the variant's changes applied.
    return catalogue_build_default_device(family, 1, variant);
}

const DYGR_PLACE_INFO* dqslb_place_of(DQSLB_FIXTURE& f) {
    // The placement info is read from the fixture's device, so block and child global ids can be
    // found before the build.
    return f.dev_device()->get_die_info()->get_dygr_die_info()->get_place_info();
}

}  // namespace

// On Mirtel, with unclocked phase selects, the first block finds no leveling delay chain group. By
// default this is only logged and that block gets no map entry. When the LDC assertion is not
// skipped, the build raises an internal error.
TEST(FtkModuleMintDqslb, MirtelBlockWithoutChainGroupIsOnlyLoggedUnlessAsked) {
    CATALOGUE_DQSLB_VARIANT variant;
    variant.unclocked_phase_selects = true;
    {
        DQSLB_FIXTURE f(DEV_FAMILY_MIRTEL, varied_part(DEV_FAMILY_MIRTEL, variant), {}, {});
        f.build();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        FTK_MODULE_MINT* mint = f.mint();
        FPP_LOCATION* first = mint->m_dqslb_locs.front();
        EXPECT_TRUE(f.capture().has_debug_line_containing(
            "DQSLB " + std::to_string(first->id()) + " in bank 0 is not connected to a leveling delay chain group"));
        EXPECT_EQ(mint->m_dqslb_to_ldc_group_locs_map.count(first), 0u);
        // Every other block still gets its entry, so the map holds exactly one fewer entry than
        // there are blocks.
        EXPECT_EQ(mint->m_dqslb_to_ldc_group_locs_map.size(), mint->m_dqslb_locs.size() - 1);
    }
    DQSLB_FIXTURE f(DEV_FAMILY_MIRTEL, varied_part(DEV_FAMILY_MIRTEL, variant), {},
                    {{"ftk_module_mint_skip_device_assertions_for_ldc", false}});
    FTK_EXPECT_INTERNAL_ERROR(f.build(), "DQSLB is not connected to a leveling delay chain group");
}

// One extra delay chain is added to the first Dralen block. An extra T9 chain breaks the rule that
// a third chain must be T11. An extra T11 chain is a fourth T11, and it fails the same-type index
// range check.
TEST(FtkModuleMintDqslb, ThirdDelayChainOfAnImplementationMustBeT11AndAFourthIsRefused) {
    struct CASE {
        DEV_PHYS_IMPL_ENUM extra;
        const char* condition;
        bool out_of_range;
    };
    // Each case gives the extra chain's implementation, the internal-error condition text, and
    // whether the out-of-range debug lines should appear.
    const CASE cases[] = {
        {DEV_PHYS_IMPL_DELAY_CHAIN_T9, "delay_chain_symbol == T11", false},
        {DEV_PHYS_IMPL_DELAY_CHAIN_T11, "DEV_ELEMENT same_type_index is out-of-range for FPP", true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.condition);
        CATALOGUE_DQSLB_VARIANT variant;
        variant.extra_delay_chains = {c.extra};
        DQSLB_FIXTURE f(DEV_FAMILY_DRALEN, varied_part(DEV_FAMILY_DRALEN, variant), {}, {});
        FTK_EXPECT_INTERNAL_ERROR(f.build(), c.condition);
        const std::vector<FPP_LOCATION*> chains = f.mint()->m_dqslb_locs.front()->descendants(f.mint()->DELAY_CHAIN);
        // Eight chains: the default seven plus the extra one, which descendant order places last.
        ASSERT_EQ(chains.size(), 8u);
        EXPECT_EQ(f.capture().has_debug_line_containing("Error building FPP representation of DEVICE element: " +
                                                        chains.back()->name()),
                  c.out_of_range);
        // The FPP build error line and the out-of-range line appear only in the T11 case.
        EXPECT_EQ(f.capture().has_debug_line_containing("\tFound same_type_idx for block=3, which is out-of-range"),
                  c.out_of_range);
        // The chains before it got their resources; it got only its implementation.
        EXPECT_TRUE(has_resource(chains[6], "LOC_INDEX"));
        EXPECT_FALSE(has_resource(chains.back(), "LOC_INDEX"));
    }
}

// The first Dralen block gets one I/O configuration that drives no I/O. Without the skip option,
// the build fails. With it, the configuration is logged, left without a parent, and not counted.
TEST(FtkModuleMintDqslb, ConfigurationBlockDrivingNoIoIsRefusedOrLeftParentlessAndUncounted) {
    CATALOGUE_DQSLB_VARIANT variant;
    variant.io_configs_without_delay_chain = 1;
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        DQSLB_FIXTURE f(DEV_FAMILY_DRALEN, varied_part(DEV_FAMILY_DRALEN, variant), {},
                        {{"ftk_module_mint_skip_device_assertions_for_io_config", skip}});
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = dqslb_place_of(f)->get_hierarchy_info();
        const DEV_GLOBAL_ID dqslb = dqslb_place_of(f)->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, 0);
        const DEV_GLOBAL_ID scan_chain =
            hierarchy->get_child_blocks(dqslb, DEV_ELEMENT_DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, false).front();
        const DEV_GID_VECTOR configs = hierarchy->get_child_blocks(scan_chain, DEV_ELEMENT_IO_CONFIG, false);
        // Thirteen configurations: twelve that each drive an I/O, plus the one the variant adds.
        ASSERT_EQ(configs.size(), 13u);
        // The global id is printed as unsigned in the module's message.
        const std::string text = "Couldn't associate IO_CONFIG at GID " +
                                 std::to_string(static_cast<unsigned>(configs.back())) + " with any IO";
        if (!skip) {
            FTK_EXPECT_INTERNAL_ERROR(f.build(), text);
            // A failed build leaves nothing to inspect, so the loop moves on to the skip pass.
            continue;
        }
        f.build();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        EXPECT_TRUE(f.capture().has_debug_line_containing(text));
        // Twelve of the thirteen count: the count matches the group's pads.
        EXPECT_FALSE(f.capture().has_debug_line_containing("DQSLB is associated with"));
        for (DEV_GLOBAL_ID config : configs) {
            // Each configuration is found through its global id, which serves as the location's
            // payload.
            FPP_LOCATION* loc = f.device()->location_by_payload(static_cast<int64_t>(config));
            ASSERT_NE(loc, nullptr);
            EXPECT_TRUE(loc->has_type(f.mint()->IO_CONFIG));
            // Only the last configuration, the one driving no I/O, is left without a parent.
            EXPECT_EQ(loc->parents().empty(), config == configs.back()) << loc->name();
        }
    }
}
