// A transceiver column's channel marks, distances and placement costs, and the
// parameter accessors of control-plane bonded PCS atoms.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

namespace {

using CPB_IDS = std::vector<int, MEM_STL_ALLOCATOR<int>>;

// Channel k of an eight-channel column sits at location id 100 + k.
CPB_IDS cpb_column() { return {100, 101, 102, 103, 104, 105, 106, 107}; }
// An id outside the column; every lookup of it answers -1 or the cost 10000.
constexpr int CPB_OUTSIDE = 99;
int cpb_id(int channel) { return 100 + channel; }

// One placement case: the channels marked used, skippable and placeable, the channel asked about,
// and the cost find_cost must return.
struct CPB_CASE {
    const char* what;
    std::vector<int> used;
    std::vector<int> skippable;
    std::vector<int> placeable;
    int channel;  // -1: an id outside the column
    int cost;
};

// Builds a util over the eight-channel column and marks the case's channels in the order used,
// skippable, placeable.
std::unique_ptr<FTK_HSSI_CP_BONDING_UTIL> cpb_marked(const CPB_CASE& c) {
    auto util = std::make_unique<FTK_HSSI_CP_BONDING_UTIL>(cpb_column());
    for (int k : c.used) util->set_location_used(cpb_id(k));
    for (int k : c.skippable) util->set_location_skippable(cpb_id(k));
    for (int k : c.placeable) util->set_location_placeable(cpb_id(k));
    return util;
}

}  // namespace

// With 2 and 5 used, a free channel between them costs 1, the first channel beyond either end
// costs 3 and the second 5. A used channel, a channel outside the column, or one that is skippable
// but not placeable costs 10000. Marking a channel both skippable and placeable takes one off: 1
// becomes 0 inside the span, and with nothing used channel 0 costs 2 instead of 3.
TEST(FtkHssiCpBondingUtil, CostsOrderChannelsOutwardFromTheUsedSpan) {
    FTK_TEST_CAPTURE capture;
    const CPB_CASE cases[] = {
        {"inside the span", {2, 5}, {}, {}, 3, 1},
        {"inside the span, skippable and placeable", {2, 5}, {3}, {3}, 3, 0},
        {"next above the span", {2, 5}, {}, {}, 6, 3},
        {"two below the span", {2, 5}, {}, {}, 0, 5},
        {"used", {2, 5}, {}, {}, 2, 10000},
        {"used, also skippable and placeable", {2, 5}, {2}, {2}, 2, 10000},
        {"between neighbours", {4, 6}, {}, {}, 5, 1},
        {"next below", {4, 6}, {}, {}, 3, 3},
        {"next above", {4, 6}, {}, {}, 7, 3},
        {"two below", {4, 6}, {}, {}, 2, 5},
        {"nothing used", {}, {}, {}, 6, 3},
        {"nothing used, skippable and placeable", {}, {0}, {0}, 0, 2},
        {"skippable, not placeable", {2, 5}, {3}, {}, 3, 10000},
        {"placeable alone changes nothing", {2, 5}, {}, {3}, 3, 1},
        {"outside the column", {2, 5}, {}, {}, -1, 10000},
    };
    for (const CPB_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh util per case, so marks never carry over between cases.
        const auto util = cpb_marked(c);
        EXPECT_EQ(util->find_cost(c.channel < 0 ? CPB_OUTSIDE : cpb_id(c.channel)), c.cost);
    }
}

TEST(FtkHssiCpBondingUtil, DistancesAndSpan) {
    FTK_TEST_CAPTURE capture;
    // Channels keep the order given, not sorted by id: 100 sits at index 1, and the distance from
    // 107 (index 0) to 103 (index 2) is their index difference, 2.
    FTK_HSSI_CP_BONDING_UTIL util({107, 100, 103});
    EXPECT_EQ(util.get_channel_index(100), 1);
    EXPECT_EQ(util.get_channel_index(CPB_OUTSIDE), -1);
    EXPECT_EQ(util.find_distance_between(107, 103), 2);
    EXPECT_EQ(util.find_distance_between(103, CPB_OUTSIDE), -1);
    // Nothing used: no span and no distance to it.
    EXPECT_EQ(util.find_total_distance(), 0);
    EXPECT_EQ(util.find_distance_to_lowest_used_channel(103), -1);
    EXPECT_EQ(util.find_distance_to_highest_used_channel(103), -1);
    // With nothing used the search returns its end argument: (0, 3) gives 3, (2, -1) gives -1 and
    // (1, 1) gives 1.
    EXPECT_EQ(util.find_first_used_channel_index(0, 3), 3);
    EXPECT_EQ(util.find_first_used_channel_index(2, -1), -1);
    EXPECT_EQ(util.find_first_used_channel_index(1, 1), 1);

    // Marking an id outside the column changes nothing.
    util.set_location_used(CPB_OUTSIDE);
    EXPECT_EQ(util.find_total_distance(), 0);
    // One used channel spans one channel, so the total distance is 1; 103 at index 2 is one from
    // the lowest used index 1, and 107 at index 0 is one from the highest.
    util.set_location_used(100);
    EXPECT_EQ(util.find_total_distance(), 1);
    EXPECT_EQ(util.find_distance_to_lowest_used_channel(103), 1);
    EXPECT_EQ(util.find_distance_to_highest_used_channel(107), 1);
    EXPECT_EQ(util.find_distance_to_lowest_used_channel(CPB_OUTSIDE), -1);
    util.set_location_used(103);
    EXPECT_EQ(util.find_total_distance(), 2);
    // The search runs from start towards end and returns the first used index: going up from 0,
    // index 0 is free and 1 is used; going down from 2, index 2 itself is used.
    EXPECT_EQ(util.find_first_used_channel_index(0, 3), 1);
    EXPECT_EQ(util.find_first_used_channel_index(2, 0), 2);

    // The span of channels 2 and 5 of eight.
    auto eight = cpb_marked({"", {2, 5}, {}, {}, 0, 0});
    // Channels 2 to 5 inclusive give a total distance of 4; channel 2 is 0 from the lowest used
    // channel and 3 from the highest.
    EXPECT_EQ(eight->find_total_distance(), 4);
    EXPECT_EQ(eight->find_distance_to_lowest_used_channel(cpb_id(2)), 0);
    EXPECT_EQ(eight->find_distance_to_highest_used_channel(cpb_id(2)), 3);
    eight->clear_location_usage();
    EXPECT_EQ(eight->find_total_distance(), 0);
    // Once usage is cleared, channel 2 costs the same 3 as in the nothing-used case of the cost
    // table.
    EXPECT_EQ(eight->find_cost(cpb_id(2)), 3);

    // start must lie in [0, size) and end in [-1, size]; breaking either bound raises an internal
    // error that names its condition.
    FTK_EXPECT_INTERNAL_ERROR(util.find_first_used_channel_index(3, 3),
                              "start >= 0 && start < static_cast<int>(m_channel_used.size())");
    FTK_EXPECT_INTERNAL_ERROR(util.find_first_used_channel_index(-1, 2),
                              "start >= 0 && start < static_cast<int>(m_channel_used.size())");
    FTK_EXPECT_INTERNAL_ERROR(util.find_first_used_channel_index(0, 4),
                              "end <= static_cast<int>(m_channel_used.size())");
    FTK_EXPECT_INTERNAL_ERROR(util.find_first_used_channel_index(2, -2), "end >= -1");
}

TEST(FtkHssiCpBondingUtil, AccessorsReadConsumptionAndWriteTheirParameters) {
    FTK_TEST_CAPTURE capture;
    // A one-atom Torvik design whose 8G TX PCS atom takes every write, whichever utility is
    // tested.
    DESIGN_BUILDER b("cpb", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "pcs");
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    const FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL rx8;
    const FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx10;
    const CGA_INTERFACE* cga = cga_current_interface();
    // Reads one enum key of the atom, giving -1 when the key is unset.
    auto value = [&](int key) {
        int v = -1;
        return cga->get_enum_data(atom, static_cast<CGA_ENUM_DATA_ENUM>(key), &v) ? v : -1;
    };
    struct WRITE_CASE {
        const char* what;
        const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* util;
        void (*write)(const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL*, CDB_ATOM_NODE*);
        std::vector<std::pair<int, int>> expected;
    };
    const auto master = [](const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* u, CDB_ATOM_NODE* a) { u->set_master(a, true); };
    const auto slave = [](const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* u, CDB_ATOM_NODE* a) { u->set_master(a, false); };
    const auto below = [](const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* u, CDB_ATOM_NODE* a) { u->set_consumption_below(a); };
    const auto above = [](const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* u, CDB_ATOM_NODE* a) { u->set_consumption_above(a); };
    // Each case clears the atom, runs one write, and compares every key then present with its
    // value. expected is sorted before the comparison, so the keys must come back in ascending
    // order and a write may set no key beyond those listed. Below and above set only the
    // consumption key, plus one more for 10G TX.
    const WRITE_CASE cases[] = {
        {"8G TX master", &tx8, master, {{3493, 1}, {3495, 0}}},
        {"8G TX slave", &tx8, slave, {{3493, 2}, {3495, 1}}},
        {"8G TX below", &tx8, below, {{3493, 2}}},
        {"8G TX above", &tx8, above, {{3493, 3}}},
        {"8G RX master", &rx8, master, {{3436, 1}, {3435, 0}}},
        {"8G RX slave", &rx8, slave, {{3436, 2}, {3435, 1}}},
        {"8G RX below", &rx8, below, {{3436, 2}}},
        {"8G RX above", &rx8, above, {{3436, 3}}},
        {"10G TX master", &tx10, master, {{6517, 1}, {6563, 0}, {6565, 0}, {6566, 0}}},
        {"10G TX slave", &tx10, slave, {{6517, 3}, {6563, 1}, {6565, 1}, {6566, 2}}},
        {"10G TX below", &tx10, below, {{6517, 3}, {6566, 2}}},
        {"10G TX above", &tx10, above, {{6517, 2}, {6566, 1}}},
    };
    for (const WRITE_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        cga->clear_all_data(atom);
        c.write(c.util, atom);
        std::vector<std::pair<int, int>> written;
        for (CGA_ENUM_DATA_ENUM key : cga->get_enum_keys(atom)) written.emplace_back(key, value(key));
        std::vector<std::pair<int, int>> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(written, expected);
    }

    // Reads: 1 is the master, anything but 0 bonded.
    for (const auto& [consumption, is_master, is_bonded] :
         std::vector<std::tuple<int, bool, bool>>{{0, false, false}, {1, true, true}, {2, false, true}, {3, false, true}}) {
        // Consumption 0 reads as unbonded, 1 as master, 2 and 3 as bonded non-masters, all through
        // the 10G TX accessors.
        cga->set_enum_data(atom, CGA_ENUM_HD_PCS10G_TX_CHNL_CTRL_PLANE_BONDING, consumption);
        EXPECT_EQ(tx10.is_master(atom), is_master) << consumption;
        EXPECT_EQ(tx10.is_bonded(atom), is_bonded) << consumption;
    }
    cga->clear_all_data(atom);
    // With no consumption key set, a read is an internal error rather than a default, for RX and
    // TX alike.
    FTK_EXPECT_INTERNAL_ERROR(rx8.is_bonded(atom), "found_consumption");
    FTK_EXPECT_INTERNAL_ERROR(tx8.is_master(atom), "found_consumption");

}
