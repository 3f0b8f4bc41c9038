// The Torvik transceiver module's block-to-block search over the device routing graph and
// the xN six-pack clusters built on it, on a generated strip of two triplets whose routing
// graph the tests extend by a few wires; and the strips' power supplies and voltages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_voltage_util.h"
#include "host/design/design_builder.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

using SPECIAL_GIDS = std::vector<unsigned int>;

const DB_INPUT_PORT_TYPE special_cgb_clock_in = static_cast<DB_INPUT_PORT_TYPE>(4769);
const DB_INPUT_PORT_TYPE special_cgb_lc_in = static_cast<DB_INPUT_PORT_TYPE>(4767);

// TRV44H with one strip of two triplets and a module of its own over it.
struct SPECIAL_FIXTURE : FTK_TEST_HSSI_STRIP {
    explicit SPECIAL_FIXTURE(bool debug = false, DESIGN* design = nullptr,
                             const std::vector<CATALOGUE_HSSI_STRIP_LAYOUT>& layout = strips())
        : FTK_TEST_HSSI_STRIP(DEV_FAMILY_TORVIK, design,
                              catalogue_build_device(*catalogue_find_part_by_name("TRV44H"), 1, {}, layout)) {
        if (debug) compile.set_on("ftk_module_hssi_debug");
        build();
    }
    static std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips() {
        CATALOGUE_HSSI_STRIP_LAYOUT strip;
        strip.channels = 6;
        return {strip};
    }
    DYGR_ROUTE_INFO* route() const { return die()->get_route_info(); }
    DEV_GLOBAL_ID block(DEV_ELEMENT_ENUM element, int index) const {
        return die()->get_place_info()->get_global_id(element, index);
    }
    DEV_GLOBAL_ID out_re(DEV_GLOBAL_ID blk, DB_OUTPUT_PORT_TYPE port, unsigned bit = 0) const {
        std::vector<unsigned> gids;
        module->get_blk_output_re_gids(blk, port, &gids);
        return bit < gids.size() ? static_cast<DEV_GLOBAL_ID>(gids[bit]) : DEV_ILLEGAL_GLOBAL_ID;
    }
    DEV_GLOBAL_ID in_re(DEV_GLOBAL_ID blk, DB_INPUT_PORT_TYPE port, unsigned bit = 0) const {
        std::vector<unsigned> gids;
        module->get_blk_input_re_gids(blk, port, &gids);
        return bit < gids.size() ? static_cast<DEV_GLOBAL_ID>(gids[bit]) : DEV_ILLEGAL_GLOBAL_ID;
    }
    // A free wire beside the block, of no block's port.
    DEV_GLOBAL_ID wire(DEV_GLOBAL_ID near_blk) {
        DEV_LOCATION at;
        die()->get_location(near_blk, at);
        route()->set_data_unloaded();
        const DEV_GLOBAL_ID gid = route()->add_route_element(DEV_ELEMENT_LABC, at[DEV_LOCATION_X], at[DEV_LOCATION_Y],
                                                             0, 900 + m_wires++, 1);
        route()->set_data_loaded();
        return gid;
    }
    // What the I/O and clock modules leave in the periphery device before this module's
    // device stage, then that stage.
    bool create_device() {
        for (DEV_ELEMENT_ENUM element :
             {DEV_ELEMENT_IO_INPUT_BUFFER, DEV_ELEMENT_IO_OUTPUT_BUFFER, DEV_ELEMENT_PLL_OUTPUT_COUNTER})
            for (int i = 0; i < die()->get_place_info()->get_num_element(element); ++i)
                module->create_location_with_gid(module->dev_element_enum_to_symbol(element), block(element, i), true);
        for (int i = 0; i < die()->get_place_info()->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER); ++i) {
            const DEV_GLOBAL_ID gid = block(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, i);
            FPP_LOCATION* refclk = module->create_location(FPP_SYMBOL::get_or_create("HSSI_REFCLK_CLUSTER"),
                                                           "refclk_" + std::to_string(gid), false);
            refclk->add_child(module->create_location_with_gid(FPP_SYMBOL::get_or_create("HSSI_REFCLK_DIVIDER"), gid,
                                                               true));
            // The generated pads lie outside the strips; stand-ins inside one where asked.
            if (i < static_cast<int>(refclk_pads.size()))
                for (DEV_GLOBAL_ID pad : refclk_pads[i]) {
                    FPP_LOCATION* pad_loc = module->create_location(FPP_SYMBOL::get_or_create("IO_PAD"),
                                                                    "pad_" + std::to_string(m_pads++), true);
                    module->set_gid_on_location(pad_loc, pad);
                    refclk->add_child(pad_loc);
                }
        }
        const FPP_SYMBOL select_type = module->dev_element_enum_to_symbol(DEV_ELEMENT_PLL_REFCLK_SELECT);
        const FPP_SYMBOL select_input = module->iport_enum_to_symbol(select_type, DB_IPORT_IQTXRXCLK, 0).second;
        for (int i = 0; i < die()->get_place_info()->get_num_element(DEV_ELEMENT_PLL_REFCLK_SELECT); ++i) {
            const DEV_GLOBAL_ID gid = block(DEV_ELEMENT_PLL_REFCLK_SELECT, i);
            FPP_LOCATION* group =
                module->create_location_with_gid(FPP_SYMBOL::get_or_create("F_PLL_GROUP"),
                                                 die()->get_place_info()->get_hierarchy_info()->get_parent(gid), false);
            group->add_child(module->create_location_with_gid(select_type, gid, true));
            FPP_RR_NODE::create(group, select_input)->set_payload(static_cast<int64_t>(in_re(gid, DB_IPORT_IQTXRXCLK)));
        }
        return module->create_device();
    }
    // The die takes new wires only while its routing data counts as not loaded.
    void edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to) {
        route()->set_data_unloaded();
        route()->add_edge(from, to);
        route()->set_data_loaded();
    }
    SPECIAL_GIDS find(DEV_GLOBAL_ID src, DB_OUTPUT_PORT_TYPE oport, DEV_ELEMENT_ENUM dst, DB_INPUT_PORT_TYPE iport,
                      unsigned short bit, int depth) const {
        SPECIAL_GIDS found;
        module->find_dst_blks(src, oport, 0, dst, iport, bit, depth, found);
        return found;
    }

    // By divider index: the GIDs of the IO_PAD locations its cluster gets.
    std::vector<std::vector<DEV_GLOBAL_ID>> refclk_pads;
    int m_wires = 0;
    int m_pads = 0;
};

}  // namespace

// Depth, the destination's input layer and branches: the strip's own CDR PLL to CGB wire,
// then wires the test adds.
TEST(FtkModuleHssiSpecialLocations, FindDstBlksWalksTheRoutingGraph) {
    SPECIAL_FIXTURE t;
    const DEV_GLOBAL_ID pll = t.block(DEV_ELEMENT_CDR_PLL, 0);
    const DEV_GLOBAL_ID cgb = t.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, 0);
    const DEV_GLOBAL_ID other_cgb = t.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, 1);
    ASSERT_NE(t.in_re(cgb, special_cgb_lc_in), DEV_ILLEGAL_GLOBAL_ID);

    // The direct wire is one step; a port the block lacks finds nothing.
    EXPECT_EQ(t.find(pll, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_clock_in, 0, 1), SPECIAL_GIDS{cgb});
    EXPECT_TRUE(t.find(pll, static_cast<DB_OUTPUT_PORT_TYPE>(6981), DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_clock_in,
                       0, 5)
                    .empty());

    // Two wires in a row to the other channel's CGB: depth 1 stops before them.
    const DEV_GLOBAL_ID first = t.wire(pll);
    const DEV_GLOBAL_ID second = t.wire(pll);
    t.edge(t.out_re(pll, DB_OPORT_CLKCDR), first);
    t.edge(first, second);
    t.edge(second, t.in_re(other_cgb, special_cgb_lc_in));
    EXPECT_TRUE(t.find(pll, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_lc_in, 0, 2).empty());
    EXPECT_EQ(t.find(pll, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_lc_in, 0, 3),
              SPECIAL_GIDS{other_cgb});

    // A second branch to the same input lists the block twice; a cycle back to the start
    // stays bounded by the path.
    t.edge(first, t.in_re(other_cgb, special_cgb_lc_in));
    t.edge(second, t.out_re(pll, DB_OPORT_CLKCDR));
    EXPECT_EQ(t.find(pll, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_lc_in, 0, 5),
              (SPECIAL_GIDS{other_cgb, other_cgb}));

    // An input of the destination's layer ends its branch even when it is another port's
    // element: the wire on from the CGB's clock input is never walked.
    const DEV_GLOBAL_ID past = t.wire(cgb);
    t.edge(t.in_re(cgb, special_cgb_clock_in), past);
    t.edge(past, t.in_re(cgb, special_cgb_lc_in));
    EXPECT_TRUE(t.find(pll, DB_OPORT_CLKCDR, DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_lc_in, 0, 5) ==
                (SPECIAL_GIDS{other_cgb, other_cgb}));
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
}

// The appended list is not cleared, and the broken requests are internal errors.
TEST(FtkModuleHssiSpecialLocations, FindDstBlksAppendsAndRejectsBrokenRequests) {
    SPECIAL_FIXTURE t;
    const DEV_GLOBAL_ID pll = t.block(DEV_ELEMENT_CDR_PLL, 0);
    SPECIAL_GIDS found{7u};
    t.module->find_dst_blks(pll, DB_OPORT_CLKCDR, 0, DEV_ELEMENT_HSSI_PMA_TX_CGB, special_cgb_clock_in, 0, 1, found);
    EXPECT_EQ(found, (SPECIAL_GIDS{7u, static_cast<unsigned>(t.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, 0))}));
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());

    struct {
        DEV_GLOBAL_ID src;
        unsigned short src_bit;
        DEV_ELEMENT_ENUM dst;
        int depth;
        const char* error;
    } const cases[] = {
        {DEV_ILLEGAL_GLOBAL_ID, 0, DEV_ELEMENT_HSSI_PMA_TX_CGB, 1, "src_blk_gid != DEV_ILLEGAL_GLOBAL_ID"},
        {pll, 0, DEV_ELEMENT_INVALID, 1,
         "dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE"},
        {pll, 0, DEV_ELEMENT_HSSI_PMA_TX_CGB, 0, "max_rr_depth > 0"},
        {pll, 1, DEV_ELEMENT_HSSI_PMA_TX_CGB, 1, "src_port_index < src_re_gids.size()"},
    };
    for (const auto& c : cases) {
        SPECIAL_GIDS none;
        FTK_EXPECT_INTERNAL_ERROR(
            t.module->find_dst_blks(c.src, DB_OPORT_CLKCDR, c.src_bit, c.dst, special_cgb_clock_in, 0, c.depth, none),
            c.error);
    }
}

// Only a CDR PLL whose clock reaches CGB clock inputs 4767 or 4768 gets a six-pack: its
// TX channels, each followed by its RX channel, counted from 0.
TEST(FtkModuleHssiSpecialLocations, SixPacksForCdrPllsThatDriveCgbs) {
    // The strip's CDR PLLs reach only input 4769: no six-pack.
    {
        SPECIAL_FIXTURE plain(true);
        EXPECT_TRUE(plain.create_device());
        EXPECT_TRUE(plain.fpp_device->locations(FPP_SYMBOL::get_or_create("HSSI_SIX_PACK_CLUSTER")).empty());
        EXPECT_TRUE(plain.compile.capture().has_debug_line_containing(
            "create_special_locations_for_xn_restrictions .. DONE"));
        EXPECT_TRUE(plain.compile.capture().internal_errors().empty());
    }
    SPECIAL_FIXTURE t;
    const DEV_GLOBAL_ID pll = t.block(DEV_ELEMENT_CDR_PLL, 4);
    for (int c : {1, 2})
        t.edge(t.out_re(pll, DB_OPORT_CLKCDR),
                            t.in_re(t.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, c), special_cgb_lc_in));
    EXPECT_TRUE(t.create_device());
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    const std::vector<FPP_LOCATION*> six_packs =
        t.fpp_device->locations(FPP_SYMBOL::get_or_create("HSSI_SIX_PACK_CLUSTER"));
    ASSERT_EQ(six_packs.size(), 1u);
    EXPECT_EQ(six_packs[0]->name(), "HSSI_SIX_PACK_CLUSTER_0");
    std::vector<std::string> children;
    for (const FPP_LOCATION* child : six_packs[0]->children()) children.push_back(child->type().cname());
    EXPECT_EQ(children, (std::vector<std::string>{"HSSI_TX_CHANNEL_CLUSTER", "HSSI_RX_CHANNEL_CLUSTER",
                                                  "HSSI_TX_CHANNEL_CLUSTER", "HSSI_RX_CHANNEL_CLUSTER"}));
    for (int c : {1, 2}) {
        FPP_LOCATION* cgb = t.fpp_device->location_by_payload(
            static_cast<int64_t>(t.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, c)));
        ASSERT_NE(cgb, nullptr);
        EXPECT_EQ(cgb->ancestors(FPP_SYMBOL::get_or_create("HSSI_TX_CHANNEL_CLUSTER")).at(0),
                  six_packs[0]->children()[2 * (c - 1)]);
    }
}

// With its x1 lines a strip's six channels form one six-pack; channels the die disables
// stay out of it, and a six whose channels are all disabled forms none.
TEST(FtkModuleHssiSpecialLocations, X1LinesMakeASixPackOfEachSixEnabledChannels) {
    struct CASE {
        int channels;
        DEV_INT_VECTOR disabled_triplets;
        size_t tx_channels;
    } const cases[] = {{6, {}, 6}, {12, {2, 3}, 6}, {6, {1}, 3}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.channels);
        CATALOGUE_HSSI_STRIP_LAYOUT strip;
        strip.channels = c.channels;
        strip.disabled_triplets = c.disabled_triplets;
        strip.x1_lines = true;
        SPECIAL_FIXTURE t(false, nullptr, {strip});
        EXPECT_TRUE(t.create_device());
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const std::vector<FPP_LOCATION*> six_packs =
            t.fpp_device->locations(FPP_SYMBOL::get_or_create("HSSI_SIX_PACK_CLUSTER"));
        ASSERT_EQ(six_packs.size(), 1u);
        size_t tx = 0;
        for (const FPP_LOCATION* child : six_packs[0]->children())
            if (child->type().cname() == std::string("HSSI_TX_CHANNEL_CLUSTER")) ++tx;
        EXPECT_EQ(tx, c.tx_channels);
        EXPECT_EQ(six_packs[0]->children().size(), 2 * c.tx_channels);
    }
}

// A fan-in of a CGB's bonded-clock input is marked only when its element's single fan-out
// is the CGB's input 4775 or 4776.
TEST(FtkModuleHssiSpecialLocations, NoXnRouteMarksOnlySingleFeedersOfTheXnInputs) {
    SPECIAL_FIXTURE t;
    const DEV_GLOBAL_ID cgb = t.block(DEV_ELEMENT_HSSI_PMA_TX_CGB, 0);
    struct {
        std::vector<int> feeds;
        bool marked;
    } const cases[] = {
        {{4775}, true}, {{4776}, true}, {{4768}, false}, {{4775, 4776}, false}, {{}, false},
    };
    std::vector<DEV_GLOBAL_ID> wires;
    for (const auto& c : cases) {
        wires.push_back(t.wire(cgb));
        for (int port : c.feeds) {
            ASSERT_NE(t.in_re(cgb, static_cast<DB_INPUT_PORT_TYPE>(port)), DEV_ILLEGAL_GLOBAL_ID) << port;
            t.edge(wires.back(), t.in_re(cgb, static_cast<DB_INPUT_PORT_TYPE>(port)));
        }
    }
    ASSERT_TRUE(t.create_device());
    FPP_LOCATION* cgb_loc = t.fpp_device->location_by_payload(static_cast<int64_t>(cgb));
    ASSERT_NE(cgb_loc, nullptr);
    const FPP_SYMBOL bonded = t.module->iport_enum_to_symbol(cgb_loc->type(), static_cast<DB_INPUT_PORT_TYPE>(4774), 0)
                                  .second;
    FPP_RR_NODE* bonded_node = cgb_loc->rr_node(bonded);
    if (bonded_node == nullptr) bonded_node = FPP_RR_NODE::create(cgb_loc, bonded);
    const FPP_SYMBOL mark = FPP_SYMBOL::get_or_create("HSSI_NO_XN_ROUTE");
    // The strip's own feeders (the bonding clock drives two CGBs) stay unmarked.
    for (FPP_RR_NODE* feeder : bonded_node->fanin()) EXPECT_FALSE(feeder->is_marked(mark));
    std::vector<FPP_RR_NODE*> feeders;
    for (DEV_GLOBAL_ID wire : wires) {
        feeders.push_back(FPP_RR_NODE::create(t.fpp_device.get()));
        feeders.back()->set_payload(static_cast<int64_t>(wire));
        feeders.back()->add_fanout(bonded_node);
    }
    FPP_RR_NODE* without_element = FPP_RR_NODE::create(t.fpp_device.get());
    without_element->add_fanout(bonded_node);
    t.module->create_routing_xn_attributes();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    for (size_t k = 0; k < feeders.size(); ++k) EXPECT_EQ(feeders[k]->is_marked(mark), cases[k].marked) << k;
    EXPECT_FALSE(without_element->is_marked(mark));
}

// Which supplies the block types draw; an unknown supply is an internal error.
TEST(FtkModuleHssiSpecialLocations, PowerRelevanceBySupply) {
    SPECIAL_FIXTURE t;
    FTK_MODULE_HSSI* m = t.module.get();
    const FPP_SYMBOL tx_buf = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_BUF);
    const FPP_SYMBOL rx_buf = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_RX_BUF);
    const FPP_SYMBOL cdr = m->dev_element_enum_to_symbol(DEV_ELEMENT_CDR_PLL);
    const FPP_SYMBOL lc = m->dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL);
    const FPP_SYMBOL hip = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP);
    const FPP_SYMBOL refclk = FPP_SYMBOL::get_or_create("HSSI_REFCLK_CLUSTER");
    const FPP_SYMBOL cgb = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const FPP_SYMBOL types[] = {tx_buf, rx_buf, cdr, lc, hip, refclk, cgb};
    struct {
        int supply;
        std::vector<bool> relevant;  // in the order of `types`
    } const cases[] = {
        {9, {true, true, false, false, false, false, false}},
        {18, {false, false, false, false, true, false, false}},
        {21, {true, true, true, true, false, true, false}},
        {22, {true, true, true, true, false, true, false}},
        {23, {true, true, true, true, false, true, false}},
    };
    for (const auto& c : cases)
        for (size_t k = 0; k < std::size(types); ++k)
            EXPECT_EQ(m->is_power_relevant_to_location_type(static_cast<DEV_POWER_SUPPLY_ENUM>(c.supply), types[k]),
                      c.relevant[k])
                << c.supply << " " << types[k].cname();
    FTK_EXPECT_INTERNAL_ERROR(m->is_power_relevant_to_location_type(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, tx_buf),
                              "Unknown power_type");
    FTK_EXPECT_INTERNAL_ERROR(m->is_power_relevant_to_location_type(DEV_POWER_SUPPLY_INVALID, tx_buf),
                              "power_supply != DEV_POWER_SUPPLY_INVALID");
    FTK_EXPECT_INTERNAL_ERROR(m->is_power_relevant_to_location_type(DEV_POWER_SUPPLY_HSSI_PLL, FPP_NULL),
                              "location_type != FPP_NULL");
}

namespace {

// Three strips of one triplet: two on the left side (rows 1 and 4), one on the right.
std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> power_strips() {
    std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips(3);
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> sides =
        catalogue_part_hssi_strips(*catalogue_find_part_by_name("TRV44H"));
    for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) strip.channels = 3;
    strips[1].first_y = 4;
    strips[2].x = sides.back().x;
    return strips;
}

const char* const power_supply_names[] = {"HSSI_RX_BUFFER", "HSSI_PLL", "HSSI_AUX", "HSSI_DIGITAL",
                                          "HSSI_TX_BUFFER"};

struct POWER_FIXTURE : SPECIAL_FIXTURE {
    explicit POWER_FIXTURE(DESIGN* design = nullptr, bool debug = false,
                           const std::vector<CATALOGUE_HSSI_STRIP_LAYOUT>& layout = power_strips())
        : SPECIAL_FIXTURE(debug, design, layout) {}
    DEV_GLOBAL_ID strip_of(DEV_GLOBAL_ID gid) const {
        return die()->get_place_info()->get_hierarchy_info()->find_parent(gid, DEV_ELEMENT_HSSI_CHANNEL);
    }
    // The first block of the kind in the strip.
    DEV_GLOBAL_ID block_in_strip(DEV_ELEMENT_ENUM element, int strip) const {
        for (int i = 0; i < die()->get_place_info()->get_num_element(element); ++i)
            if (strip_of(block(element, i)) == block(DEV_ELEMENT_HSSI_CHANNEL, strip)) return block(element, i);
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    FPP_LOCATION* loc(DEV_GLOBAL_ID gid) const { return fpp_device->location_by_payload(static_cast<int64_t>(gid)); }
    FPP_LOCATION* power_loc(const char* supply, int strip) const {
        for (FPP_LOCATION* l : fpp_device->locations(FPP_SYMBOL::get_or_create(supply)))
            if (l->name() == std::string(supply) + "_" + std::to_string(strip)) return l;
        return nullptr;
    }
    FPP_RESOURCE* supply_resource(FPP_LOCATION* l, const char* supply) const {
        return l->resource(FPP_SYMBOL::get_or_create(supply), FPP_NULL);
    }
    // A cell of the location's type for the atom (none: no atom).
    FPP_CELL* cell_for(FPP_LOCATION* l, CDB_ATOM_NODE* atom) {
        FPP_CELL* cell = FPP_CELL::create(fpp_design.get(), module.get());
        cell->set_type(l->type());
        if (atom != nullptr) cell->set_payload(static_cast<int64_t>(atom->get_id()));
        return cell;
    }
    CDB_CHIP_DB_ENTRY* chip() const { return compile.env()->get_chip_db_entry(); }
};

std::string power_requirement_of(const FPP_CELL* cell, const char* supply) {
    const FPP_SYMBOL name = FPP_SYMBOL::get_or_create(supply);
    return cell->has_requirement(name) ? cell->requirement(name).value().cname() : "";
}

}  // namespace

// One location per supply and strip, named by both; its resource lists the supply's legal
// voltages and is the very resource of every location of the strip the supply powers,
// and of every other strip of the same power region.
TEST(FtkModuleHssiPower, PowerLocationsShareOneResourcePerRegion) {
    POWER_FIXTURE t;
    // Channel blocks of strip 1, which have no locations, stand in for the first cluster's pads.
    t.refclk_pads = {
        {t.block_in_strip(DEV_ELEMENT_HSSI_PMA_CHANNEL, 1), t.block_in_strip(DEV_ELEMENT_HSSI_PCS_CHANNEL, 1)}};
    ASSERT_TRUE(t.create_device());
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    for (const char* supply : power_supply_names) {
        const std::vector<FPP_LOCATION*> locs = t.fpp_device->locations(FPP_SYMBOL::get_or_create(supply));
        ASSERT_EQ(locs.size(), 3u) << supply;
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(locs[j]->name(), std::string(supply) + "_" + std::to_string(j));
            EXPECT_EQ(FTK_MODULE::get_gid_from_fpp_location(locs[j]), t.block(DEV_ELEMENT_HSSI_CHANNEL, j));
        }
        // Strips 0 and 1 are on the left, strip 2 on the right.
        EXPECT_EQ(t.supply_resource(locs[0], supply), t.supply_resource(locs[1], supply)) << supply;
        EXPECT_NE(t.supply_resource(locs[0], supply), t.supply_resource(locs[2], supply)) << supply;
        EXPECT_EQ(t.supply_resource(locs[0], supply)->owner(), locs[0]) << supply;
        EXPECT_EQ(t.supply_resource(locs[2], supply)->owner(), locs[2]) << supply;
    }
    std::vector<std::string> values;
    for (const FPP_SYMBOL& v : t.supply_resource(t.power_loc("HSSI_TX_BUFFER", 0), "HSSI_TX_BUFFER")->values())
        values.push_back(v.cname());
    EXPECT_EQ(values, (std::vector<std::string>{"1V0", "1V1", "1V2"}));

    struct {
        DEV_ELEMENT_ENUM element;
        const char* supply;
        bool powered;
    } const cases[] = {
        {DEV_ELEMENT_HSSI_PMA_TX_BUF, "HSSI_TX_BUFFER", true}, {DEV_ELEMENT_HSSI_PMA_TX_BUF, "HSSI_PLL", true},
        {DEV_ELEMENT_HSSI_PMA_RX_BUF, "HSSI_DIGITAL", true},   {DEV_ELEMENT_CDR_PLL, "HSSI_AUX", true},
        {DEV_ELEMENT_LC_PLL, "HSSI_TX_BUFFER", true},          {DEV_ELEMENT_CDR_PLL, "HSSI_PLL", false},
        {DEV_ELEMENT_HSSI_PMA_TX_BUF, "HSSI_RX_BUFFER", false}, {DEV_ELEMENT_HSSI_PMA_TX_CGB, "HSSI_TX_BUFFER", false},
    };
    for (const auto& c : cases)
        for (int j = 0; j < 3; ++j) {
            FPP_LOCATION* l = t.loc(t.block_in_strip(c.element, j));
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(t.supply_resource(l, c.supply),
                      c.powered ? t.supply_resource(t.power_loc(c.supply, j), c.supply) : nullptr)
                << dstr_get_debug_string(c.element) << " " << c.supply << " " << j;
        }

    // A reference clock is powered by the strip of its first pad, and only by the
    // supplies of the channels' PLLs; one without pads by none.
    const std::vector<FPP_LOCATION*> refclks = t.fpp_device->locations(FPP_SYMBOL::get_or_create("HSSI_REFCLK_CLUSTER"));
    ASSERT_GE(refclks.size(), 2u);
    for (const char* supply : {"HSSI_TX_BUFFER", "HSSI_DIGITAL", "HSSI_AUX"}) {
        EXPECT_EQ(t.supply_resource(refclks[0], supply), t.supply_resource(t.power_loc(supply, 1), supply));
        EXPECT_EQ(t.supply_resource(refclks[1], supply), nullptr);
    }
    EXPECT_EQ(t.supply_resource(refclks[0], "HSSI_PLL"), nullptr);

    // A placed cell takes the shared value: another location of the region cannot ask
    // for a different one, a strip of the other region can.
    FPP_CELL* first = t.cell_for(t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_TX_BUF, 0)), nullptr);
    first->add_requirement(FPP_REQUIREMENT(FPP_SYMBOL::get_or_create("HSSI_TX_BUFFER"),
                                           FPP_SYMBOL::get_or_create("1V1"), 1, 0));
    ASSERT_TRUE(first->place(t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_TX_BUF, 0))));
    for (int j : {0, 1, 2}) {
        FPP_CELL* other = t.cell_for(t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_RX_BUF, j)), nullptr);
        other->add_requirement(FPP_REQUIREMENT(FPP_SYMBOL::get_or_create("HSSI_TX_BUFFER"),
                                               FPP_SYMBOL::get_or_create("1V2"), 1, 0));
        EXPECT_EQ(other->place(t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_RX_BUF, j))), j == 2) << j;
    }
}

TEST(FtkModuleHssiPower, ReferenceClockWithOnePadIsAnInternalError) {
    POWER_FIXTURE t;
    t.refclk_pads = {{t.block_in_strip(DEV_ELEMENT_HSSI_PMA_CHANNEL, 0)}};
    FTK_EXPECT_INTERNAL_ERROR(t.create_device(), "child_locs.size() == 2");
}

// Only an atom that accepts a single voltage of a supply, and not every legal one, makes
// its cell require it; reference clocks never require one.
TEST(FtkModuleHssiPower, RequirementsOnlyForSingleVoltageAtoms) {
    DESIGN_BUILDER b("power", DEV_FAMILY_TORVIK);
    struct {
        CGA_ENUM_DATA_ENUM key;
        int value;  // -1: no parameter
        const char* supply;
        const char* required;
    } const cases[] = {
        {CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, -1, "HSSI_TX_BUFFER", ""},
        {CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, DEV_VOLTAGE_AUTO, "HSSI_TX_BUFFER", ""},
        {CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, DEV_VOLTAGE_1V2, "HSSI_TX_BUFFER", "1V2"},
        {CGA_ENUM_HSSI_DIGITAL_SUPPLY_VOLTAGE, DEV_VOLTAGE_0V9, "HSSI_DIGITAL", "0V9"},
        // The one legal voltage is every legal voltage.
        {CGA_ENUM_HSSI_AUX_SUPPLY_VOLTAGE, DEV_VOLTAGE_1V8, "HSSI_AUX", ""},
    };
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const auto& c : cases) {
        atoms.push_back(b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, ("tx_buf_" + std::to_string(atoms.size())).c_str()));
        if (c.value >= 0) b.set_enum(atoms.back(), c.key, c.value);
    }
    CDB_ATOM_NODE* refclk_atom = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "refclk");
    b.set_enum(refclk_atom, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, DEV_VOLTAGE_1V2);
    POWER_FIXTURE t(b.take(), true);
    ASSERT_TRUE(t.create_device());
    FPP_LOCATION* tx_buf = t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_TX_BUF, 0));
    std::vector<FPP_CELL*> cells;
    for (CDB_ATOM_NODE* atom : atoms) cells.push_back(t.cell_for(tx_buf, atom));
    FPP_CELL* without_atom = t.cell_for(tx_buf, nullptr);
    FPP_CELL* refclk = t.cell_for(t.fpp_device->locations(FPP_SYMBOL::get_or_create("HSSI_REFCLK_CLUSTER"))[0],
                                  refclk_atom);
    EXPECT_TRUE(t.module->create_special_cells_for_power_restrictions());
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(power_requirement_of(cells[k], cases[k].supply), cases[k].required) << k;
        EXPECT_EQ(cells[k]->requirements().size(), *cases[k].required ? 1u : 0u) << k;
    }
    EXPECT_TRUE(without_atom->requirements().empty());
    EXPECT_TRUE(refclk->requirements().empty());
    EXPECT_TRUE(t.compile.capture().has_debug_line_containing("create_special_cells_for_power_restrictions .. DONE"));
}

// After placement each in-use strip writes its supplies' voltages into its region: the
// one a placed cell requires, else the default; one that requires nothing never
// overrides one that does. The strips of a region share the supply's resource, so a
// cell that needs another voltage than the region holds cannot be placed there at all.
TEST(FtkModuleHssiPower, VoltagesOfInUseStripsIntoTheirRegions) {
    struct PLACED {
        int strip;
        int voltage;  // of the TX buffer supply; 0: none required
    };
    struct {
        const char* name;
        std::vector<PLACED> placed;
        int left;  // HSSI_TX_BUFFER voltage of each region; -1: not written
        int right;
        int refused;  // the placed cell the region's resource refuses; -1: none
    } const cases[] = {
        {"nothing placed", {}, -1, -1, -1},
        {"right strip by default", {{2, 0}}, -1, 1000, -1},
        {"required", {{0, DEV_VOLTAGE_1V2}}, 1200, -1, -1},
        {"required then free", {{0, DEV_VOLTAGE_1V2}, {1, 0}}, 1200, -1, -1},
        {"free then required", {{0, 0}, {1, DEV_VOLTAGE_1V1}}, 1100, -1, -1},
        {"same in both", {{0, DEV_VOLTAGE_1V1}, {1, DEV_VOLTAGE_1V1}}, 1100, -1, -1},
        {"one per side", {{0, DEV_VOLTAGE_1V1}, {2, DEV_VOLTAGE_1V2}}, 1100, 1200, -1},
        {"conflict in a region", {{0, DEV_VOLTAGE_1V1}, {1, DEV_VOLTAGE_1V2}}, 1100, -1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("power", DEV_FAMILY_TORVIK);
        std::vector<CDB_ATOM_NODE*> atoms;
        for (const PLACED& p : c.placed) {
            atoms.push_back(
                b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, ("tx_buf_" + std::to_string(atoms.size())).c_str()));
            if (p.voltage != 0) b.set_enum(atoms.back(), CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, p.voltage);
        }
        POWER_FIXTURE t(b.take(), true);
        ASSERT_TRUE(t.create_device());
        std::vector<FPP_CELL*> cells;
        for (size_t k = 0; k < atoms.size(); ++k)
            cells.push_back(t.cell_for(t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_TX_BUF, c.placed[k].strip)),
                                       atoms[k]));
        ASSERT_TRUE(t.module->create_special_cells_for_power_restrictions());
        for (size_t k = 0; k < cells.size(); ++k) {
            const bool refused = static_cast<int>(k) == c.refused;
            int code = FPP_CELL::PLACE_OK;
            EXPECT_EQ(cells[k]->place(t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_TX_BUF, c.placed[k].strip)), &code),
                      !refused)
                << k;
            EXPECT_EQ(code, refused ? FPP_CELL::PLACE_REQUIREMENT : FPP_CELL::PLACE_OK) << k;
        }
        t.module->set_voltage_database_entries();
        ASSERT_TRUE(t.compile.capture().internal_errors().empty());
        const int expected[] = {c.left, c.right};
        for (int region : {1, 2}) {
            const int tx = expected[region - 1];
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, region, 0), tx) << region;
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, region, 0), tx);
            // A used transmit buffer draws the other channel supplies at their defaults, and
            // never the hard IP's.
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_DIGITAL, region, 0), tx < 0 ? -1 : 850);
            EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_PLL, region, 0), tx < 0 ? -1 : 1500);
            EXPECT_FALSE(t.chip()->has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, region, 0));
        }
        // Each placed buffer follows its region's voltage; a refused one is left alone.
        for (size_t k = 0; k < atoms.size(); ++k) {
            int setting = 0;
            const bool written = cga_current_interface()->get_enum_data(
                atoms[k], CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting);
            ASSERT_EQ(written, static_cast<int>(k) != c.refused) << k;
            if (!written) continue;
            int millivolts = 0;
            ASSERT_TRUE(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(static_cast<DEV_VOLTAGE_ENUM>(setting),
                                                                        &millivolts));
            EXPECT_EQ(millivolts, c.placed[k].strip == 2 ? c.right : c.left) << k;
        }
        const bool right_used = c.right > 0;
        EXPECT_EQ(t.compile.capture().has_debug_line_containing("Power supply HSSI_TX_BUFFER_2 <HSSI_RIGHT> ON"),
                  right_used);
        EXPECT_TRUE(t.compile.capture().has_debug_line_containing("set_voltage_database_entries .. DONE"));
    }
}

// The post-placement stage writes the voltages only under its switch.
TEST(FtkModuleHssiPower, PostPlacementSwitch) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        DESIGN_BUILDER b("power", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "tx_buf");
        b.set_enum(atom, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, DEV_VOLTAGE_1V1);
        POWER_FIXTURE t(b.take());
        if (!on) t.compile.set_off("ftk_module_hssi_enable_power_restrictions");
        ASSERT_TRUE(t.create_device());
        FPP_LOCATION* tx_buf = t.loc(t.block_in_strip(DEV_ELEMENT_HSSI_PMA_TX_BUF, 2));
        FPP_CELL* cell = t.cell_for(tx_buf, atom);
        ASSERT_TRUE(t.module->create_special_cells_for_power_restrictions());
        ASSERT_TRUE(cell->place(tx_buf));
        // The stage runs inside a periphery operation, which lends the netlist editor.
        // The operation's own modules are left out: the module under test is the one made here.
        for (const char* other : {"clocks", "hssi", "lvds", "mint", "yic"})
            t.compile.set_off(("ftk_periphery_placement_module_" + std::string(other) + "_enable").c_str());
        FSAC_IO_MANAGER::create_manager(FITCC_ENV::get_env());
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        {
            FTK_TEST_LENT_ATOM_MOD_UTIL lent;
            EXPECT_TRUE(t.module->post_process_legal_placement());
        }
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        FSAC_IO_MANAGER::destroy_manager();
        EXPECT_EQ(t.chip()->get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 2, 0), on ? 1100 : -1);
        int setting = 0;
        EXPECT_EQ(cga_current_interface()->get_enum_data(atom, CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting),
                  on);
    }
}

namespace {

// Two strips of three triplets each with a hard IP, both ending their columns: the die
// disables the left one's.
std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> hip_strips() {
    std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips(2);
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> sides =
        catalogue_part_hssi_strips(*catalogue_find_part_by_name("TRV44H"));
    for (CATALOGUE_HSSI_STRIP_LAYOUT& strip : strips) {
        strip.channels = 9;
        strip.hard_ip = true;
    }
    strips[0].hard_ip_enabled = false;
    strips[1].x = sides.back().x;
    return strips;
}

struct HIP_FIXTURE : POWER_FIXTURE {
    explicit HIP_FIXTURE(bool debug = false) : POWER_FIXTURE(nullptr, debug, hip_strips()) {}
    // The c-th block of the kind in the right strip.
    DEV_GLOBAL_ID right(DEV_ELEMENT_ENUM element, int c) const {
        int seen = 0;
        for (int i = 0; i < die()->get_place_info()->get_num_element(element); ++i)
            if (strip_of(block(element, i)) == block(DEV_ELEMENT_HSSI_CHANNEL, 1) && seen++ == c)
                return block(element, i);
        return DEV_ILLEGAL_GLOBAL_ID;
    }
    FPP_LOCATION* tx_channel(int c) const {
        return loc(right(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, c))
            ->ancestors(FPP_SYMBOL::get_or_create("HSSI_TX_CHANNEL_CLUSTER"))
            .at(0);
    }
    FPP_LOCATION* rx_channel(int c) const {
        return loc(right(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, c))
            ->ancestors(FPP_SYMBOL::get_or_create("HSSI_RX_CHANNEL_CLUSTER"))
            .at(0);
    }
};

}  // namespace

// Four clusters per enabled hard IP, named by its index among all hard IPs: the hard IP,
// the channels of each width's positions and one LC PLL of the three its channels use.
TEST(FtkModuleHssiPcieHip, ClustersByWidthOfAHardIpEndingItsColumn) {
    HIP_FIXTURE t(true);
    ASSERT_TRUE(t.create_device());
    ASSERT_TRUE(t.compile.capture().internal_errors().empty());
    struct {
        const char* type;
        std::vector<int> positions;
        int lc_pll;
    } const widths[] = {
        {"HSSI_PCIE_HIP_X1_CLUSTER", {0, 1}, 0},
        {"HSSI_PCIE_HIP_X2_CLUSTER", {0, 1, 4}, 1},
        {"HSSI_PCIE_HIP_X4_CLUSTER", {0, 1, 2, 3, 4}, 1},
        {"HSSI_PCIE_HIP_X8_CLUSTER", {0, 1, 2, 3, 4, 5, 6, 7, 8}, 1},
    };
    for (const auto& w : widths) {
        SCOPED_TRACE(w.type);
        const std::vector<FPP_LOCATION*> clusters = t.fpp_device->locations(FPP_SYMBOL::get_or_create(w.type));
        ASSERT_EQ(clusters.size(), 1u);
        EXPECT_EQ(clusters[0]->name(), std::string(w.type) + "_1");
        std::vector<FPP_LOCATION*> expected{t.loc(t.right(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, 0))};
        for (int p : w.positions) {
            expected.push_back(t.tx_channel(p));
            expected.push_back(t.rx_channel(p));
        }
        expected.push_back(t.loc(t.right(DEV_ELEMENT_LC_PLL, w.lc_pll)));
        EXPECT_EQ(clusters[0]->children(), expected);
    }
    EXPECT_TRUE(t.compile.capture().has_debug_line_containing("create_special_locations_for_pcie_hip .. DONE"));
}

// The LC PLL of a channel is found through CGB input 5978 first; only a PLL that reaches
// no CGB there is searched through 5979; more than a triplet's CGBs is an internal error.
TEST(FtkModuleHssiPcieHip, LcPllOfEachTxChannel) {
    HIP_FIXTURE t;
    // The last LC PLL also reaches a CGB of the second triplet through 5979, which would
    // make it that channel's PLL, the later one.
    const DEV_GLOBAL_ID first_pll = t.right(DEV_ELEMENT_LC_PLL, 0);
    t.edge(t.out_re(t.right(DEV_ELEMENT_LC_PLL, 2), static_cast<DB_OUTPUT_PORT_TYPE>(6981)),
           t.in_re(t.right(DEV_ELEMENT_HSSI_PMA_TX_CGB, 3), static_cast<DB_INPUT_PORT_TYPE>(5979)));
    ASSERT_TRUE(t.create_device());
    FTK_MODULE_HSSI::LOCATION_BY_ID map;
    t.module->create_tx_channel_to_lc_pll_map(&map);
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(map.at(t.tx_channel(c)->id()), t.loc(t.right(DEV_ELEMENT_LC_PLL, c / 3))) << c;
    FTK_EXPECT_INTERNAL_ERROR(t.module->create_tx_channel_to_lc_pll_map(nullptr), "tx_cgb_to_lc_pll_map != NULL");

    t.edge(t.out_re(first_pll, static_cast<DB_OUTPUT_PORT_TYPE>(6981)),
           t.in_re(t.right(DEV_ELEMENT_HSSI_PMA_TX_CGB, 4), static_cast<DB_INPUT_PORT_TYPE>(5978)));
    FTK_EXPECT_INTERNAL_ERROR(t.module->create_tx_channel_to_lc_pll_map(&map), "tx_cgb_blk_gids.size() <= 3");
}

// Needs a fresh process: the four index settings are read once.
TEST(FtkModuleHssiPcieHip, LcPllIndexOutsideTheThreePllsNamesItsSetting) {
    HIP_FIXTURE t;
    t.compile.set_setting("ftk_module_hssi_pcie_hip_x4_lc_pll_index", "3");
    t.create_device();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    const std::vector<MSG_RECORD> errors = t.compile.capture().records_with_number(184055);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Setting ftk_module_hssi_pcie_hip_x4_lc_pll_index has the value 3, outside the range 0 "
                              "to 2 that it accepts");
}
