// Control-plane bonding in the Torvik transceiver module: the columns and chain wires of
// the device stage, the costs that order a bonded group's candidate channels, and the
// rewiring and messages of bonded PCS chains.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

FPP_SYMBOL cpbd_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// TRV44H with one strip of six channels, all periphery modules' device stages run on it;
// `disabled_channel` (0, 3 or -1) is the die's disabled channel, the first of a triplet.
struct CPBD_FIXTURE {
    explicit CPBD_FIXTURE(int disabled_channel = -1, DESIGN* design = nullptr)
        : device(catalogue_build_device(*catalogue_find_part_by_name("TRV44H"), 1, {}, strips(disabled_channel))),
          f(DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{}, device, design, false) {
        // The fixture leaves out the modules a test does not name.
        f.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        f.compile().set_on("ftk_periphery_placement_module_hssi_enable");
    }
    ~CPBD_FIXTURE() {
        lent.reset();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    static std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips(int disabled_channel) {
        CATALOGUE_HSSI_STRIP_LAYOUT strip;
        strip.channels = 6;
        if (disabled_channel >= 0) {
            strip.disabled_triplets = {disabled_channel / 3};
            strip.partly_disabled = true;
        }
        return {strip};
    }
    FTK_MODULE_HSSI* refresh() {
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        // The clock module's design stage edits the netlist, as inside a periphery operation.
        if (!lent) lent = std::make_unique<FTK_TEST_LENT_ATOM_MOD_UTIL>();
        FPP_ENV* fpp_env = f.fpp_env();
        fpp_env->m_changed = true;
        if (!fpp_env->refresh_fpp_env()) return nullptr;
        for (FPP_MODULE* candidate : fpp_env->modules())
            if (FTK_MODULE_HSSI* hssi = dynamic_cast<FTK_MODULE_HSSI*>(candidate)) return hssi;
        return nullptr;
    }
    const DYGR_DIE_INFO* die() const { return device->get_die_info()->get_dygr_die_info(); }
    // The blocks of the kind in the strip, from the lowest row up.
    std::vector<DEV_GLOBAL_ID> blocks(DEV_ELEMENT_ENUM element) const {
        std::vector<DEV_GLOBAL_ID> gids;
        const DYGR_PLACE_INFO* place = die()->get_place_info();
        for (int i = 0; i < place->get_num_element(element); ++i) gids.push_back(place->get_global_id(element, i));
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID a, DEV_GLOBAL_ID b) {
            return place->get_place_block(a)->get_y() < place->get_place_block(b)->get_y();
        });
        return gids;
    }
    // The channel cluster of each channel's block of the kind; null for a disabled one.
    std::vector<FPP_LOCATION*> clusters(DEV_ELEMENT_ENUM element, const char* cluster_type) const {
        std::vector<FPP_LOCATION*> result;
        for (DEV_GLOBAL_ID gid : blocks(element)) {
            FPP_LOCATION* loc = f.device()->location_by_payload(static_cast<int64_t>(gid));
            result.push_back(loc == nullptr ? nullptr : loc->ancestors(cpbd_sym(cluster_type)).at(0));
        }
        return result;
    }

    DEV_DEVICE* device;  // the fixture's
    FTK_TEST_MODULE_FIXTURE f;
    std::unique_ptr<FTK_TEST_LENT_ATOM_MOD_UTIL> lent;
};

// The wire a channel cluster's chain output drives.
FPP_RR_NODE* cpbd_wire(const FPP_LOCATION* cluster) {
    const FPP_RR_NODE* out = cluster->rr_node(cpbd_sym("OPORT_CP_BONDING"));
    return out != nullptr && out->fanout().size() == 1 ? out->fanout()[0] : nullptr;
}

// What a channel's wire reaches: "in" for its own cluster's chain input, else the
// channel number of each neighbouring wire.
std::vector<std::string> cpbd_wire_fanouts(const std::vector<FPP_LOCATION*>& clusters, size_t channel) {
    std::vector<std::string> reached;
    for (const FPP_RR_NODE* node : cpbd_wire(clusters[channel])->fanout()) {
        if (node == clusters[channel]->rr_node(cpbd_sym("IPORT_CP_BONDING"))) {
            reached.push_back("in");
            continue;
        }
        for (size_t k = 0; k < clusters.size(); ++k)
            if (clusters[k] != nullptr && node == cpbd_wire(clusters[k])) reached.push_back(std::to_string(k));
    }
    std::sort(reached.begin(), reached.end());
    return reached;
}

}  // namespace

TEST(FtkModuleHssiCpBonding, DeviceStageBuildsAColumnPerChainAndWiresBetweenNeighbours) {
    CPBD_FIXTURE t;
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
    const std::vector<FPP_LOCATION*> rx = t.clusters(DEV_ELEMENT_HSSI_8G_RX_PCS, "HSSI_RX_CHANNEL_CLUSTER");
    ASSERT_EQ(tx.size(), 6u);
    ASSERT_EQ(rx.size(), 6u);

    // 8G TX, 8G RX and 10G TX columns; the transmit clusters keep their 10G column.
    ASSERT_EQ(m->cp_bonding_utils().size(), 3u);
    const FTK_HSSI_CP_BONDING_UTIL* tx8 = m->cp_bonding_utils()[0];
    const FTK_HSSI_CP_BONDING_UTIL* rx8 = m->cp_bonding_utils()[1];
    const FTK_HSSI_CP_BONDING_UTIL* tx10 = m->cp_bonding_utils()[2];
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m->cp_bonding_util_of(tx[k]->id()), tx10);
        EXPECT_EQ(m->cp_bonding_util_of(rx[k]->id()), rx8);
        EXPECT_EQ(tx8->get_channel_index(tx[k]->id()), static_cast<int>(k));
        EXPECT_EQ(tx10->get_channel_index(tx[k]->id()), static_cast<int>(k));
        EXPECT_EQ(rx8->get_channel_index(rx[k]->id()), static_cast<int>(k));
    }

    // Each 8G channel's wire reaches its own chain input and the wires next to it.
    for (const std::vector<FPP_LOCATION*>* clusters : {&tx, &rx}) {
        EXPECT_EQ(cpbd_wire_fanouts(*clusters, 0), (std::vector<std::string>{"1", "in"}));
        EXPECT_EQ(cpbd_wire_fanouts(*clusters, 3), (std::vector<std::string>{"2", "4", "in"}));
        EXPECT_EQ(cpbd_wire_fanouts(*clusters, 5), (std::vector<std::string>{"4", "in"}));
    }

    // The columns are rebuilt with the device and gone with it.
    m->cleanup_device();
    EXPECT_TRUE(m->cp_bonding_utils().empty());
    EXPECT_EQ(m->cp_bonding_util_of(tx[0]->id()), nullptr);
}

TEST(FtkModuleHssiCpBonding, ADisabledChannelLeavesTheColumnButEndsTheWireChain) {
    CPBD_FIXTURE t(3);
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
    ASSERT_EQ(tx.size(), 6u);
    EXPECT_EQ(tx[3], nullptr);
    ASSERT_EQ(m->cp_bonding_utils().size(), 3u);
    const FTK_HSSI_CP_BONDING_UTIL* column = m->cp_bonding_util_of(tx[0]->id());
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->get_num_channels(), 5);
    EXPECT_EQ(m->cp_bonding_util_of(tx[5]->id()), column);
    EXPECT_EQ(column->get_channel_index(tx[4]->id()), 3);
    EXPECT_EQ(cpbd_wire_fanouts(tx, 2), (std::vector<std::string>{"1", "in"}));
    EXPECT_EQ(cpbd_wire_fanouts(tx, 4), (std::vector<std::string>{"5", "in"}));
}
