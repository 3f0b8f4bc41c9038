// DQ group locations of every supported mode, with their DQS network and clock routing,
// on the default parts and on small edits of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "host/fpp/fpp_resource.h"
#include "host/msg/msg.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_mint_module.h"
#include "tests/support/ftk_test_module.h"

namespace {

using NODE_SET = std::set<FPP_RR_NODE*>;

// A pair is bonded as a whole: the pad's partner stays bonded, single-ended only.
void unbond(DEV_DEVICE* device, int pad_id) {
    DEV_PAD_INFO* pad_info = device->get_pad_info();
    DEV_PAD* pad = pad_info->get_pad(pad_id);
    pad->edit_data().set_bool(DEV_PAD_BOOL_IS_BONDED, false);
    for (DEV_PAD* member : {pad, pad_info->get_pad(pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID))}) {
        for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_LVDS_POS, DEV_PAD_BOOL_IS_DIFF_IN,
                                           DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER, DEV_PAD_BOOL_IS_DIFF_OUT,
                                           DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER}) {
            member->edit_data().set_bool(key, false);
        }
    }
}

// Wider groups name their DQS pad in the pin's data; -1 leaves the pin outside.
void set_x9_dqs_pad(DEV_DEVICE* device, int pad_id, int dqs_pad_id) {
    DEV_NUMBERED_DATA& pin = ftk_test_pin_data_of_pad(device, pad_id);
    if (dqs_pad_id == -1) {
        pin.erase_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID);
    } else {
        pin.set_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID, dqs_pad_id);
    }
}

const std::vector<std::pair<const char*, bool>> DEBUG = {{"ftk_module_mint_debug", true}};

FPP_LOCATION* group_named(FTK_TEST_MINT_DEVICE_FIXTURE& f, const std::string& name) {
    for (FPP_LOCATION* group : f.device()->locations(f.mint()->DQ_GROUP)) {
        if (group->name() == name) return group;
    }
    return nullptr;
}

// The group of the mode whose basic block serves `dqs_pad_id`.
FPP_LOCATION* group_of(FTK_TEST_MINT_DEVICE_FIXTURE& f, int dqs_pad_id, FTK_DQS_MODE mode) {
    FTK_MODULE_MINT* mint = f.mint();
    for (FPP_LOCATION* dqslb : mint->m_dqslb_locs) {
        if (mint->get_dqs_pad_id_for_dqslb(dqslb) != dqs_pad_id) continue;
        return group_named(f, dqslb->name() + mint->m_arch->dqs_mode_names(mode));
    }
    return nullptr;
}

bool is_member(FPP_LOCATION* group, FPP_LOCATION* loc) {
    const std::vector<FPP_LOCATION*>& children = group->children();
    return std::find(children.begin(), children.end(), loc) != children.end();
}

NODE_SET port_nodes(const std::vector<FPP_LOCATION*>& locs, FPP_SYMBOL port) {
    NODE_SET nodes;
    for (FPP_LOCATION* loc : locs) nodes.insert(loc->rr_node(port));
    return nodes;
}

FPP_RR_NODE* x4_node(FTK_MODULE_MINT* mint, FPP_LOCATION* dqslb) { return dqslb->rr_node(mint->DQSSIGS)->fanout()[0]; }
FPP_RR_NODE* xn_node(FTK_MODULE_MINT* mint, FPP_LOCATION* dqslb) { return dqslb->rr_node(mint->DQSSIGS)->fanout()[1]; }

struct DEFAULT_GROUPS {
    DEV_FAMILY_ENUM family;
    // Groups of each mode, the DQS logic blocks of a group of each mode and the
    // capacity of a group's clock input by mode.
    int groups[4];
    int blocks[4];
    int clkin_capacity[4];
    bool offset_control;
};

const DEFAULT_GROUPS DEFAULTS[] = {
    {DEV_FAMILY_TORVIK, {10, 5, 0, 0}, {1, 2, 0, 0}, {3, 3, 0, 0}, true},
    {DEV_FAMILY_DRALEN, {0, 3, 1, 0}, {0, 1, 2, 0}, {0, 4, 8, 0}, false},
    // The second bank shares the first bank's chains.
    {DEV_FAMILY_MIRTEL, {0, 3, 1, 0}, {0, 1, 2, 0}, {0, 4, 4, 0}, false},
};

}  // namespace

TEST(FtkModuleMintDqGroups, DefaultPartsModelEveryGroupWithItsMembersRoutingAndClocks) {
    for (const DEFAULT_GROUPS& c : DEFAULTS) {
        SCOPED_TRACE(c.family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(c.family);
        f.build();
        FTK_MODULE_MINT* mint = f.mint();
        mint->add_summary_resources_to_ldcs();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        const FPP_SYMBOL size_symbols[] = {mint->DQ_X4, mint->DQ_X9, mint->DQ_X18, mint->DQ_X36};
        int groups_of_mode[4] = {};
        for (FPP_LOCATION* group : f.device()->locations(mint->DQ_GROUP)) {
            SCOPED_TRACE(group->name());
            const FTK_DQS_MODE mode = mint->get_dqs_mode_of_dqsxn_group_loc(group);
            ASSERT_LT(mode, FTK_DQS_MODE_INVALID);
            ++groups_of_mode[mode];
            int size_resources = 0;
            for (FPP_RESOURCE* resource : group->resources()) {
                size_resources += static_cast<int>(std::count(std::begin(size_symbols), std::end(size_symbols),
                                                              resource->name()));
            }
            EXPECT_EQ(size_resources, 1);

            // Named after the basic block, the first of its blocks by DQS pad.
            const std::vector<FPP_LOCATION*> blocks = group->children_of_type(mint->DQS_LOGIC_BLOCK);
            ASSERT_EQ(static_cast<int>(blocks.size()), c.blocks[mode]);
            FPP_LOCATION* basic = blocks.front();
            EXPECT_EQ(group->name(), basic->name() + mint->m_arch->dqs_mode_names(mode));
            const std::vector<FPP_LOCATION*> clusters = group->children_of_type(mint->IO_CLUSTER);
            const int bonded = mint->count_bonded_se_ios(clusters);
            EXPECT_GE(bonded, mint->m_arch->dqs_max_dq_pads_in_group(mode));
            EXPECT_LE(bonded, mint->m_arch->dqs_max_pads_in_group(mode));

            // One switch of the basic block's DQS bus feeds the bus node of every member.
            const NODE_SET buses = port_nodes(clusters, mint->DQSBUS);
            int switches = 0;
            for (FPP_RR_NODE* sw : basic->rr_node(mint->DQSBUS)->fanout()) {
                if (NODE_SET(sw->fanout().begin(), sw->fanout().end()) != buses) continue;
                EXPECT_EQ(sw->name(), "DQSBUS_RR_SWITCH");
                ++switches;
            }
            EXPECT_EQ(switches, 1);

            // Members take their DQS signals from their own block's x4 node; a wider
            // group's xN node feeds the x4 nodes of the other blocks it spans only.
            for (FPP_LOCATION* cluster : clusters) {
                FPP_RR_NODE* dqssigs = cluster->rr_node(mint->DQSSIGS);
                ASSERT_EQ(dqssigs->fanin().size(), 1u) << cluster->name();
                EXPECT_EQ(dqssigs->fanin()[0], x4_node(mint, mint->get_primitive_dqslb_location(cluster)));
            }
            NODE_SET other_x4s;
            for (FPP_LOCATION* block : blocks) {
                if (block != basic) other_x4s.insert(x4_node(mint, block));
            }
            if (mode != mint->m_arch->dqs_modes(0)) {
                const std::vector<FPP_RR_NODE*>& fed = xn_node(mint, basic)->fanout();
                EXPECT_EQ(NODE_SET(fed.begin(), fed.end()), other_x4s);
            }

            // Pad identities shared with the DQS pair's pads; no CQn pins here.
            FPP_RESOURCE* dqs_pos = group->resource(mint->DQS_IO_ID_POS, FPP_NULL);
            FPP_RESOURCE* dqs_neg = group->resource(mint->DQS_IO_ID_NEG, FPP_NULL);
            ASSERT_TRUE(dqs_pos != nullptr && dqs_neg != nullptr);
            const int dqs_pad_id = mint->get_dqs_pad_id_for_dqslb(basic);
            EXPECT_EQ(dqs_pos->owner(), f.location_of_pad(dqs_pad_id));
            EXPECT_EQ(dqs_neg->owner(), f.location_of_pad(dqs_pad_id + 1));
            EXPECT_FALSE(group->has_resource(mint->CQB_IO_ID_POS) || group->has_resource(mint->CQB_IO_ID_NEG));
            for (FPP_LOCATION* dqs_cluster : f.clusters_of_pad(dqs_pad_id)) {
                EXPECT_TRUE(dqs_cluster->has_resource(mint->get_dqs_symbol_by_mode(mode)));
            }

            // Delay control from the DQS pad's bank, offset control where the family
            // has it, and a clock input fed by every chain that may clock the group.
            EXPECT_EQ(group->rr_node(mint->OFFSETCTRL) != nullptr, c.offset_control);
            ASSERT_NE(group->rr_node(mint->DELAYCTRL), nullptr);
            EXPECT_EQ(group->rr_node(mint->DELAYCTRL)->fanin().size(), 1u);
            FPP_RR_NODE* clkin = group->rr_node(mint->CLKIN);
            ASSERT_NE(clkin, nullptr);
            EXPECT_EQ(clkin->capacity(), c.clkin_capacity[mode]);
            EXPECT_EQ(static_cast<int>(clkin->fanin().size()), clkin->capacity());
            EXPECT_TRUE(f.capture().has_debug_line_containing("DQ_GROUP " + group->name() + " (id=" +
                                                              std::to_string(group->id()) + ") is associated with"));
        }
        for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(groups_of_mode[mode], c.groups[mode]) << mode;
        for (FPP_RR_NODE* node : f.device()->rr_nodes()) EXPECT_NE(node->name(), "N_DQSBUS_RR_SWITCH");

        // Each chain that clocks a group sums the bonded pads of the groups it clocks.
        for (FPP_LOCATION* ldc : f.device()->locations(mint->LEVELING_DELAY_CHAIN)) {
            SCOPED_TRACE(ldc->name());
            std::set<FPP_LOCATION*> pads;
            if (FPP_RR_NODE* clkout = ldc->rr_node(mint->CLKOUT)) {
                for (FPP_RR_NODE* clkin : clkout->fanout()) {
                    for (FPP_LOCATION* pad : clkin->location()->descendants(mint->IO_PAD)) {
                        if (pad->has_resource(mint->BONDED_IO_PAD)) pads.insert(pad);
                    }
                }
            }
            if (pads.empty()) {
                EXPECT_FALSE(ldc->has_resource(mint->BONDED_IO_PAD));
                continue;
            }
            auto* sum = dynamic_cast<FPP_SUM_CONSTANT_RESOURCE*>(ldc->resource(mint->BONDED_IO_PAD, FPP_NULL));
            ASSERT_NE(sum, nullptr);
            EXPECT_EQ(sum->parts().size(), pads.size());
        }
    }
}

TEST(FtkModuleMintDqGroups, DqsnSingleEndedClustersCountTowardsTheGroupItsDifferentialClusterDoesNot) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK);
    f.build();
    FTK_MODULE_MINT* mint = f.mint();
    const std::vector<FPP_LOCATION*> dqsn_clusters = f.clusters_of_pad(1);
    ASSERT_EQ(dqsn_clusters.size(), 2u);
    EXPECT_EQ(mint->count_bonded_se_ios(dqsn_clusters), 1);
    EXPECT_EQ(mint->count_bonded_se_ios({nullptr, dqsn_clusters[0], f.location_of_pad(1)}), 1);
}

TEST(FtkModuleMintDqGroups, BondedSingleEndedIosMustFitTheModesWindow) {
    // Torvik's first x4 group has six pads: five bonded make a group, four skip it (one
    // pad of the second group goes too, so that the x8/x9 group above them is skipped).
    struct CASE {
        std::vector<int> unbonded;
        bool made;
    };
    const CASE cases[] = {{{}, true}, {{5}, true}, {{4, 5, 10}, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.unbonded.size());
        FTK_TEST_MINT_DEVICE_FIXTURE f(
            DEV_FAMILY_TORVIK, [&](DEV_DEVICE* device) { for (int pad : c.unbonded) unbond(device, pad); }, DEBUG);
        f.build();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        EXPECT_EQ(group_of(f, 0, FTK_DQS_MODE_X4) != nullptr, c.made);
        // The DQS clusters are members already: they get no second wiring.
        EXPECT_TRUE(f.capture().has_debug_line_containing("\tAdding DQ "));
        EXPECT_FALSE(f.capture().has_debug_line_containing("\tAdding DQS "));
        EXPECT_EQ(f.capture().has_debug_line_containing(
                      "\tSkipped group -> not enough bonded DQ pins (Bonded=4 < Expected=5)"),
                  !c.made);
    }
    // The second bank's first pair joins the first bank's x8/x9 group: fourteen bonded
    // are too many.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
        for (int pad : {12, 13}) set_x9_dqs_pad(device, pad, 0);
    }, DEBUG);
    FTK_EXPECT_INTERNAL_ERROR(f.build(), "Device Error");
    EXPECT_TRUE(
        f.capture().has_debug_line_containing("\tSkipped group -> too many bonded DQ pins (Bonded=14 > Maximum=12)"));
}

TEST(FtkModuleMintDqGroups, ClusterWithAPadOutsideTheModeOrOnAnUnbondedDqsPadIsLeftOut) {
    // On Dralen the pad 3 names the unbonded pad of the last bank as its x16/x18 DQS
    // pad: its clusters leave that mode's group but stay in their x8/x9 group.
    const int unbonded_pad = 3 * 12 + 6;
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN, [&](DEV_DEVICE* device) {
        ftk_test_pin_data_of_pad(device, 3).set_int(DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID, unbonded_pad);
    });
    f.build();
    EXPECT_TRUE(f.capture().internal_errors().empty());
    FPP_LOCATION* x18 = group_of(f, 0, FTK_DQS_MODE_X18);
    FPP_LOCATION* x9 = group_of(f, 0, FTK_DQS_MODE_X9);
    ASSERT_TRUE(x18 != nullptr && x9 != nullptr);
    const std::vector<FPP_LOCATION*> pad3_clusters = f.clusters_of_pad(3);
    ASSERT_EQ(pad3_clusters.size(), 2u);
    for (FPP_LOCATION* cluster : pad3_clusters) {
        EXPECT_FALSE(is_member(x18, cluster)) << cluster->name();
        EXPECT_TRUE(is_member(x9, cluster)) << cluster->name();
    }
    EXPECT_TRUE(is_member(x18, f.clusters_of_pad(2).front()));
    EXPECT_EQ(f.mint()->count_bonded_se_ios(x18->children()), 23);

}

TEST(FtkModuleMintDqGroups, PadsOfOneClusterMustNameOneDqsPad) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) { set_x9_dqs_pad(device, 3, 12); });
    FTK_EXPECT_INTERNAL_ERROR(f.build(), "golden_dqs_pad_id == dqs_pad_id");
}

TEST(FtkModuleMintDqGroups, WiderGroupNeedsEachMemberInAPrimitiveGroupAndTheModesBlockCount) {
    // Two unbonded pads skip the first x4 group but leave enough for the x8/x9 group
    // above it: the skipped group's clusters have no x4 node to take DQS signals from.
    {
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
            for (int pad : {4, 5}) unbond(device, pad);
        });
        FTK_EXPECT_INTERNAL_ERROR(f.build(), "I/O is part of a XN group but not a X4 Group");
    }
    // The second bank's first pair takes the place of the last pair: the group then
    // spans three x4 groups.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
        for (int pad : {10, 11}) set_x9_dqs_pad(device, pad, -1);
        for (int pad : {12, 13}) set_x9_dqs_pad(device, pad, 0);
    });
    // The check's listing of the group's I/Os may report first (see README).
    EXPECT_THROW(f.build(), HOST_INTERNAL_ERROR);
    EXPECT_TRUE(f.capture().has_debug_line_containing(
        "Expected to relate DQS PAD (id=0) to 2 DQS_LOGIC_BLOCKS in ~DQ_X8/9 mode, but only found 3 related "
        "DQS_LOGIC_BLOCKS"));
    EXPECT_TRUE(f.capture().has_debug_line_containing("Printing DQSLBs related to DQS PAD id=0 in ~DQ_X8/9 mode"));
}

TEST(FtkModuleMintDqGroups, CqnClustersGetTheirSwitchResourcesAndPadIdentities) {
    // Pads 8 and 9 of the second x4 group are the CQn pins of the first bank's x8/x9
    // group.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
        for (int pad : {8, 9}) ftk_test_pin_data_of_pad(device, pad).set_bool(DEV_PIN_BOOL_IS_CQ_B_X9, true);
    });
    f.build();
    EXPECT_TRUE(f.capture().internal_errors().empty());
    FTK_MODULE_MINT* mint = f.mint();
    FPP_LOCATION* group = group_of(f, 0, FTK_DQS_MODE_X9);
    ASSERT_NE(group, nullptr);
    const std::vector<FPP_LOCATION*> blocks = group->children_of_type(mint->DQS_LOGIC_BLOCK);
    ASSERT_EQ(blocks.size(), 2u);
    FPP_LOCATION* cqb_block = blocks[1];
    ASSERT_NE(cqb_block->rr_node(mint->N_DQSIN), nullptr);
    std::vector<FPP_LOCATION*> cqb_clusters = f.clusters_of_pad(8);
    cqb_clusters.push_back(f.clusters_of_pad(9).front());
    for (FPP_LOCATION* cluster : cqb_clusters) {
        SCOPED_TRACE(cluster->name());
        EXPECT_TRUE(cluster->has_resource(mint->CQB_X9_IO));
        EXPECT_FALSE(cluster->has_resource(mint->CQB_X4_IO));
        ASSERT_NE(cluster->rr_node(mint->DATAOUT), nullptr);
        EXPECT_TRUE(cluster->rr_node(mint->DATAOUT)->has_fanout(cqb_block->rr_node(mint->N_DQSIN)));
    }
    const std::vector<FPP_RR_NODE*>& switches = cqb_block->rr_node(mint->N_DQSBUS)->fanout();
    ASSERT_EQ(switches.size(), 1u);
    EXPECT_EQ(switches[0]->name(), "N_DQSBUS_RR_SWITCH");
    const std::vector<FPP_RR_NODE*>& fed = switches[0]->fanout();
    EXPECT_EQ(NODE_SET(fed.begin(), fed.end()), port_nodes(group->descendants(mint->IO_CLUSTER), mint->N_DQSBUS));
    FPP_RESOURCE* pos = group->resource(mint->CQB_IO_ID_POS, FPP_NULL);
    FPP_RESOURCE* neg = group->resource(mint->CQB_IO_ID_NEG, FPP_NULL);
    ASSERT_TRUE(pos != nullptr && neg != nullptr);
    EXPECT_EQ(pos->owner(), f.location_of_pad(8));
    EXPECT_EQ(neg->owner(), f.location_of_pad(9));
    EXPECT_EQ(f.location_of_pad(8)->resource(mint->CQB_IO_ID_POS, FPP_NULL), pos);
    // The x4 group of those pads has no CQn side.
    FPP_LOCATION* x4 = group_of(f, 6, FTK_DQS_MODE_X4);
    ASSERT_NE(x4, nullptr);
    EXPECT_FALSE(x4->has_resource(mint->CQB_IO_ID_POS));
}

TEST(FtkModuleMintDqGroups, CqnPadsOfTheGroupsOwnBlockAreRefused) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
        for (int pad : {2, 3}) ftk_test_pin_data_of_pad(device, pad).set_bool(DEV_PIN_BOOL_IS_CQ_B_X9, true);
    });
    FTK_EXPECT_INTERNAL_ERROR(f.build(), "CQB pin drives same DQS_LOGIC_BLOCK as the DQS pin -- This is not possible");
}

TEST(FtkModuleMintDqGroups, GroupMayNotSpanMoreBanksThanItsMode) {
    // The second block of Torvik's first bank reads its DQS pad in the second bank.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, [](DEV_DEVICE* device) {
        device->get_pad_info()->get_pad(6)->edit_data().set_int(DEV_PAD_INT_IO_BANK_ID, 1);
    });
    FTK_EXPECT_INTERNAL_ERROR(
        f.build(), "bank_ids.size() <= m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_loc(xn_loc))");
    EXPECT_TRUE(f.capture().has_debug_line_containing("~DQ_X8/9 (id=") &&
                f.capture().has_debug_line_containing("is associated with 2 banks (max 1 bank)"));
}

TEST(FtkModuleMintDqGroups, GroupWithoutDqsLogicBlocksSpansNoBank) {
    // A group location the device holds already, without blocks below it.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
    FTK_MODULE_MINT* mint = f.mint();
    FPP_LOCATION* empty = FPP_LOCATION::create(f.device());
    empty->set_types({mint->DQ_GROUP});
    empty->set_name("EMPTY~DQ_X8/9");
    empty->add_resource(FPP_RESOURCE::create_consumable(mint->DQ_X9, FPP_NULL, 1, 1), true);
    FTK_EXPECT_INTERNAL_ERROR(f.build(), "!bank_ids.empty()");
    EXPECT_TRUE(f.capture().has_debug_line_containing("DQ_GROUP EMPTY~DQ_X8/9 (id=" + std::to_string(empty->id()) +
                                                      ") is associated with 0 banks (max 1 bank)"));
}

TEST(FtkModuleMintDqGroups, BlockWithoutLevelingDelayChainsLeavesItsGroupsUnclocked) {
    // Dralen's second block reads its DQS pad in the last bank, which has no chains.
    const auto edit = [](DEV_DEVICE* device) {
        device->get_pad_info()->get_pad(12)->edit_data().set_int(DEV_PAD_INT_IO_BANK_ID, 3);
    };
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN, edit,
                                       {{"ftk_module_mint_skip_device_assertions_for_ldc", skip}});
        FTK_MODULE_MINT* mint = f.mint();
        const auto block_id = [&] {
            for (FPP_LOCATION* dqslb : mint->m_dqslb_locs) {
                if (mint->get_dqs_pad_id_for_dqslb(dqslb) == 12) return std::to_string(dqslb->id());
            }
            return std::string();
        };
        if (!skip) {
            EXPECT_THROW(f.build(), HOST_INTERNAL_ERROR);
            ASSERT_EQ(f.capture().internal_errors().size(), 1u);
            EXPECT_EQ(f.capture().internal_errors()[0].condition,
                      "Error: Memory Interface Device - DQSLB " + block_id() +
                          " in bank 3 is not connected to any leveling delay chains");
            continue;
        }
        f.build();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        FPP_LOCATION* x9 = group_of(f, 12, FTK_DQS_MODE_X9);
        FPP_LOCATION* x18 = group_of(f, 0, FTK_DQS_MODE_X18);
        ASSERT_TRUE(x9 != nullptr && x18 != nullptr);
        for (FPP_LOCATION* group : {x9, x18}) {
            EXPECT_EQ(group->rr_node(mint->CLKIN), nullptr) << group->name();
            EXPECT_NE(group->rr_node(mint->DELAYCTRL), nullptr) << group->name();
            EXPECT_TRUE(f.capture().has_debug_line_containing("Not hooking up the LDC to DQ_GROUP " +
                                                              std::to_string(group->id())));
        }
        EXPECT_TRUE(f.capture().has_debug_line_containing("Couldn't find a Leveling delay chain for DQSLB " +
                                                          block_id() + " (bank 3)"));
        ASSERT_NE(group_of(f, 0, FTK_DQS_MODE_X9)->rr_node(mint->CLKIN), nullptr);
    }
}

TEST(FtkModuleMintDqGroups, ModeLookupsAnswerPerModeAndReportOthers) {
    FTK_TEST_MINT_MODULE_FIXTURE f(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = f.create_for_device();
    struct CASE {
        FTK_DQS_MODE mode;
        const char* group_size;
        const char* dqs;
        const char* cqb;
    };
    const CASE cases[] = {{FTK_DQS_MODE_X4, "DQ_X4", "DQS_X4_IO", "CQB_X4_IO"},
                          {FTK_DQS_MODE_X9, "DQ_X9", "DQS_X9_IO", "CQB_X9_IO"},
                          {FTK_DQS_MODE_X18, "DQ_X18", "DQS_X18_IO", "CQB_X18_IO"},
                          {FTK_DQS_MODE_X36, "DQ_X36", "DQS_X36_IO", "CQB_X36_IO"}};
    for (const CASE& c : cases) {
        EXPECT_EQ(mint->get_dqs_cell_type_from_dqs_enum(c.mode).name(), c.group_size);
        EXPECT_EQ(mint->get_dqs_symbol_by_mode(c.mode).name(), c.dqs);
        EXPECT_EQ(mint->get_cqb_symbol_by_mode(c.mode).name(), c.cqb);
        FPP_LOCATION* group = f.location(mint->DQ_GROUP, DEV_ILLEGAL_GLOBAL_ID);
        group->add_resource(FPP_RESOURCE::create_consumable(mint->BONDED_IO_PAD, FPP_NULL, 1, 1), true);
        group->add_resource(FPP_RESOURCE::create_consumable(ftk_test_symbol(c.group_size), FPP_NULL, 1, 1), true);
        EXPECT_EQ(mint->get_dqs_mode_of_dqsxn_group_loc(group), c.mode);
    }
    EXPECT_EQ(mint->get_dqs_mode_of_dqsxn_group_loc(f.location(mint->DQ_GROUP, DEV_ILLEGAL_GLOBAL_ID)),
              FTK_DQS_MODE_INVALID);
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_cell_type_from_dqs_enum(FTK_DQS_MODE_INVALID), "Illegal DQS Mode");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_symbol_by_mode(FTK_DQS_MODE_INVALID), "mode < FTK_DQS_MODE_INVALID");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_cqb_symbol_by_mode(static_cast<FTK_DQS_MODE>(-1)),
                              "Coudln't lookup DQS Pin requirement/resource symbol from a mode");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_mode_of_dqsxn_group_loc(f.location(mint->DQS_LOGIC_BLOCK, 0)),
                              "dqsxn_group_loc && dqsxn_group_loc->type() == DQ_GROUP");
}
