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
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Gets the symbol for a name, creating it when it does not exist yet. The helpers below name every
// location type and port through this call.
FPP_SYMBOL cpbd_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// The strip with all periphery modules' device stages run on it.
struct CPBD_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    using FTK_TEST_HSSI_STRIP_ENV::FTK_TEST_HSSI_STRIP_ENV;
    // The blocks of the kind in the strip, from the lowest row up.
    std::vector<DEV_GLOBAL_ID> blocks(DEV_ELEMENT_ENUM element) const {
        // Collects every block of the element from the die's place info, then orders them by the y
        // of each block's place block. stable_sort keeps the place-info order for blocks on the
        // same row, so the channel numbers the tests use come out the same on every run.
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
            // A block with no device location gives a null entry, so indexes still line up with
            // blocks(). The first ancestor of the cluster type is taken; at(0) throws if the
            // location has none.
            FPP_LOCATION* loc = f.device()->location_by_payload(static_cast<int64_t>(gid));
            result.push_back(loc == nullptr ? nullptr : loc->ancestors(cpbd_sym(cluster_type)).at(0));
        }
        return result;
    }
};

// The wire a channel cluster's chain output drives.
FPP_RR_NODE* cpbd_wire(const FPP_LOCATION* cluster) {
    // Returns null when the cluster has no chain output port. It also returns null when that port
    // fans out to anything other than exactly one node, so callers can compare wires without ever
    // holding a missing one.
    const FPP_RR_NODE* out = cluster->rr_node(cpbd_sym("OPORT_CP_BONDING"));
    return out != nullptr && out->fanout().size() == 1 ? out->fanout()[0] : nullptr;
}

// What a channel's wire reaches: "in" for its own cluster's chain input, else the
// channel number of each neighbouring wire.
std::vector<std::string> cpbd_wire_fanouts(const std::vector<FPP_LOCATION*>& clusters, size_t channel) {
    std::vector<std::string> reached;
    // Expects clusters[channel] to be non-null and to have a wire. The tests call this only for
    // enabled channels.
    for (const FPP_RR_NODE* node : cpbd_wire(clusters[channel])->fanout()) {
        if (node == clusters[channel]->rr_node(cpbd_sym("IPORT_CP_BONDING"))) {
            reached.push_back("in");
            continue;
        }
        // Null clusters are skipped, so a disabled channel never matches. A node that equals
        // several channels' wires would add each of their numbers.
        for (size_t k = 0; k < clusters.size(); ++k)
            if (clusters[k] != nullptr && node == cpbd_wire(clusters[k])) reached.push_back(std::to_string(k));
    }
    // Sorted as strings, so "in" comes after the digits and "10" would sort before "2". The
    // expected vectors in the tests are written in this order.
    std::sort(reached.begin(), reached.end());
    return reached;
}

// Chain ports of the 8G transmit PCS. They carry the single-port links of the m/up1/up2/dn1 chain
// and are passed as the up and down ports to create_links_for_control_plane_bonding.
constexpr DB_OUTPUT_PORT_TYPE CPBD_UP_OUT = static_cast<DB_OUTPUT_PORT_TYPE>(5598);
constexpr DB_OUTPUT_PORT_TYPE CPBD_DOWN_OUT = static_cast<DB_OUTPUT_PORT_TYPE>(5597);
constexpr DB_INPUT_PORT_TYPE CPBD_UP_IN = static_cast<DB_INPUT_PORT_TYPE>(4523);
constexpr DB_INPUT_PORT_TYPE CPBD_DOWN_IN = static_cast<DB_INPUT_PORT_TYPE>(4522);

// A user's bonded 8G transmitter of four channels: the master "m", "up1" and "up2"
// chained above it, "dn1" below it; "solo" is not bonded, "rx" is an unbonded receiver
// duplex with "up1". "a", "n" and "b" are PCS blocks for the chain edits, "a" above "b"
// and "x" driving "n". Each transmit PCS has its channel: PCS-PMA interface, serializer
// and clock generation block.
DESIGN* cpbd_design() {
    using IN = DB_INPUT_PORT_TYPE;
    using OUT = DB_OUTPUT_PORT_TYPE;
    // Each transmit entry pairs an atom name with the value set on that PCS's bonding-consumption
    // enum.
    DESIGN_BUILDER b("cpb", DEV_FAMILY_TORVIK);
    const std::pair<const char*, int> tx[] = {{"m", 1}, {"up1", 3}, {"up2", 3}, {"dn1", 2}, {"solo", 0},
                                              {"a", 0},  {"n", 0},   {"b", 0},   {"x", 0}};
    // Each transmit PCS feeds its PCS-PMA interface, the interface feeds the serializer, and the
    // clock generation block also feeds the serializer. Atom names carry the channel name plus a
    // suffix, which is how up1_pma is found below.
    for (const auto& [name, consumption] : tx) {
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name);
        b.set_enum(pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, consumption);
        const std::string channel(name);
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, (channel + "_pma").c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, (channel + "_ser").c_str());
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, (channel + "_cgb").c_str());
        b.connect(pcs, OUT(5535), pma, IN(4811));
        b.connect(pma, OUT(5861), ser, IN(4459));
        b.connect(cgb, OUT(4190), ser, IN(3071));
    }
    // The receiver is driven from up1's PCS-PMA interface. The sorting tests assert that this
    // gives up1 and the receiver duplex links both ways.
    CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, "rx");
    b.set_enum(rx, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    b.connect(rx, OUT(5535), b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld"), IN(4811));
    b.connect(b.atom("up1_pma"), OUT(5817), rx, IN(4441));
    // m drives up1 upward, up1 drives up2, and m drives dn1 downward. These links make the group
    // of m, up1, up2 and dn1 that LinksAndGroupsFollowTheNetlistChains checks.
    b.connect(b.atom("m"), CPBD_UP_OUT, b.atom("up1"), CPBD_DOWN_IN);
    b.connect(b.atom("up1"), CPBD_UP_OUT, b.atom("up2"), CPBD_DOWN_IN);
    b.connect(b.atom("m"), CPBD_DOWN_OUT, b.atom("dn1"), CPBD_UP_IN);
    // Gives m's down chain input to a design input rather than to another PCS.
    b.input(b.atom("m"), CPBD_DOWN_IN);
    // a and b are chained both ways across all four bundle ports, with a above b. x drives both of
    // n's chain inputs, so n starts with x as its source from above and from below. The insertion
    // and rethreading tests check which of these sources move.
    for (int k = 0; k < 4; ++k) {
        b.connect(b.atom("a"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[k], b.atom("b"),
                  FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[k]);
        b.connect(b.atom("b"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[k], b.atom("a"),
                  FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]);
        b.connect(b.atom("x"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[k], b.atom("n"),
                  FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[k]);
        b.connect(b.atom("x"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[k], b.atom("n"),
                  FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]);
    }
    // The built design goes to the caller, which here is the fixture's constructor.
    return b.take();
}

// The source of an atom's input, "atom.port" or "-" when undriven.
std::string cpbd_source(const char* atom_name, DB_INPUT_PORT_TYPE port) {
    // Reads the first input term of that port type. The result is the driving atom's hierarchical
    // path plus the numeric port type its source is used as, for example "a.5597".
    const CDB_ATOM_ITERM* iterm = ftk_test_env_atom(FITCC_ENV::get_env(), atom_name)->get_input_term_by_type(port, 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
    return std::string(iterm->get_source()->get_my_node()->get_string_hpath()) + "." +
           std::to_string(static_cast<int>(iterm->get_source()->get_any_usage_as()));
}

// The channel clusters the design stage made around the PCS blocks.
struct CPBD_CELLS {
    // Holds references only, so the fixture and module must outlive this object.
    CPBD_CELLS(CPBD_FIXTURE& t, FTK_MODULE_HSSI* m) : t(t), m(m) {}
    FPP_CELL* channel(const char* pcs_atom, bool rx = false) {
        // Maps the atom to its placement cell by atom id. EXPECT rather than ASSERT records a
        // failure but still returns null, which each test then checks with an ASSERT.
        FPP_CELL* pcs = t.f.design()->get_cell_by_payload(ftk_test_env_atom(FITCC_ENV::get_env(), pcs_atom)->get_id());
        EXPECT_NE(pcs, nullptr) << pcs_atom;
        FPP_CELL* cluster =
            pcs == nullptr ? nullptr : pcs->ancestor(rx ? m->HSSI_RX_CHANNEL_CLUSTER : m->HSSI_TX_CHANNEL_CLUSTER);
        EXPECT_NE(cluster, nullptr) << pcs_atom;
        return cluster;
    }
    // The symbol of the clock generation block's element type, used to find that block's cell or
    // location under a channel.
    FPP_SYMBOL cgb_type() const { return m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB); }
    CPBD_FIXTURE& t;
    FTK_MODULE_HSSI* m;
};

// Lists each link whose source is the cell, formatted as src_port->dst.dst_port. Links that only
// end at the cell are skipped.
std::vector<std::string> cpbd_links_from(const FPP_CELL* cell) {
    std::vector<std::string> links;
    for (const FPP_LINK* link : cell->links())
        if (link->src() == cell)
            links.push_back(std::string(link->src_port().cname()) + "->" + link->dst()->name() + "." + link->dst_port().cname());
    return links;
}

// A null group gives an empty list, so comparing it with an expected group fails instead of
// dereferencing null.
std::vector<std::string> cpbd_names(const std::vector<FPP_CELL*>* cells) {
    std::vector<std::string> names;
    if (cells != nullptr)
        for (const FPP_CELL* cell : *cells) names.push_back(cell->name());
    return names;
}

// Channel numbers of the locations in their order; -1 for one outside the list.
std::vector<int> cpbd_channels(const std::vector<FPP_LOCATION*>& order, const std::vector<FPP_LOCATION*>& channels) {
    // Example: order {tx[4], elsewhere} against tx gives {4, -1}.
    std::vector<int> numbers;
    for (const FPP_LOCATION* loc : order) {
        const auto it = std::find(channels.begin(), channels.end(), loc);
        numbers.push_back(it == channels.end() ? -1 : static_cast<int>(it - channels.begin()));
    }
    return numbers;
}

// Placement errors are gathered and dropped; only the success flag comes back, and the tests
// assert on it.
bool cpbd_place(FPP_CELL* cell, FPP_LOCATION* loc) {
    FPP_PLACE_ERRORS errors;
    return fpp_place_cell_at(cell, loc, &errors);
}

}  // namespace

TEST(FtkModuleHssiCpBonding, DeviceStageBuildsAColumnPerChainAndWiresBetweenNeighbours) {
    CPBD_FIXTURE t;
    // refresh runs the module's device stage on the strip; a null result fails the test at once.
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
    const std::vector<FPP_LOCATION*> rx = t.clusters(DEV_ELEMENT_HSSI_8G_RX_PCS, "HSSI_RX_CHANNEL_CLUSTER");
    // The test strip has six channels of each kind.
    ASSERT_EQ(tx.size(), 6u);
    ASSERT_EQ(rx.size(), 6u);

    // 8G TX, 8G RX and 10G TX columns; the transmit clusters keep their 10G column.
    ASSERT_EQ(m->cp_bonding_utils().size(), 3u);
    // The indexes here rely on the column order: 8G TX, 8G RX, then 10G TX.
    const FTK_HSSI_CP_BONDING_UTIL* tx8 = m->cp_bonding_utils()[0];
    const FTK_HSSI_CP_BONDING_UTIL* rx8 = m->cp_bonding_utils()[1];
    const FTK_HSSI_CP_BONDING_UTIL* tx10 = m->cp_bonding_utils()[2];
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        // Transmit clusters map to the 10G column, yet both transmit columns give each channel its
        // rank from the bottom of the strip as its index.
        EXPECT_EQ(m->cp_bonding_util_of(tx[k]->id()), tx10);
        EXPECT_EQ(m->cp_bonding_util_of(rx[k]->id()), rx8);
        EXPECT_EQ(tx8->get_channel_index(tx[k]->id()), static_cast<int>(k));
        EXPECT_EQ(tx10->get_channel_index(tx[k]->id()), static_cast<int>(k));
        EXPECT_EQ(rx8->get_channel_index(rx[k]->id()), static_cast<int>(k));
    }

    // Each 8G channel's wire reaches its own chain input and the wires next to it.
    for (const std::vector<FPP_LOCATION*>* clusters : {&tx, &rx}) {
        // The end channels 0 and 5 each reach one neighbour. Channel 3 reaches both 2 and 4, and
        // every wire also reaches its own chain input.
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
    // With 3 given, the cluster lookup for channel 3 comes back null.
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
    // The column keeps the five enabled channels, and indexes close up over the gap: tx[4] has
    // index 3 and tx[5] stays in the same column.
    EXPECT_EQ(column->get_num_channels(), 5);
    EXPECT_EQ(m->cp_bonding_util_of(tx[5]->id()), column);
    EXPECT_EQ(column->get_channel_index(tx[4]->id()), 3);
    // Wires on either side of the gap do not reach across it: channel 2 reaches only 1, and
    // channel 4 reaches only 5.
    EXPECT_EQ(cpbd_wire_fanouts(tx, 2), (std::vector<std::string>{"1", "in"}));
    EXPECT_EQ(cpbd_wire_fanouts(tx, 4), (std::vector<std::string>{"5", "in"}));
}

TEST(FtkModuleHssiCpBonding, LinksAndGroupsFollowTheNetlistChains) {
    CPBD_FIXTURE t(-1, cpbd_design());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    CPBD_CELLS c(t, m);
    FPP_CELL* dn1 = c.channel("dn1");
    FPP_CELL* up2 = c.channel("up2");
    FPP_CELL* master = c.channel("m");
    FPP_CELL* up1 = c.channel("up1");
    FPP_CELL* solo = c.channel("solo");
    ASSERT_TRUE(master != nullptr && up1 != nullptr && up2 != nullptr && dn1 != nullptr && solo != nullptr);
    // Passed as param_util to the master search; a null one is rejected further down.
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    auto wire_to = [](const FPP_CELL* cell) { return "OPORT_CP_BONDING->" + cell->name() + ".IPORT_CP_BONDING"; };

    // The master's own wire, then its slaves: up the chain nearest first, then down.
    auto bonding_links_from = [](const FPP_CELL* cell) {
        std::vector<std::string> links;
        for (const std::string& link : cpbd_links_from(cell))
            if (link.rfind("OPORT_CP_BONDING->", 0) == 0) links.push_back(link);
        return links;
    };
    // The master's wire fans out to its own input, then up1 and up2 in chain order, then dn1. A
    // slave such as up1 drives no bonding link of its own, and an unbonded channel wires only
    // itself.
    EXPECT_EQ(bonding_links_from(master),
              (std::vector<std::string>{wire_to(master), wire_to(up1), wire_to(up2), wire_to(dn1)}));
    EXPECT_EQ(bonding_links_from(solo), (std::vector<std::string>{wire_to(solo)}));
    EXPECT_TRUE(bonding_links_from(up1).empty());
    const std::vector<std::string> group = {master->name(), up1->name(), up2->name(), dn1->name()};
    // Every member maps to the same group, listed master first in the same order.
    for (const FPP_CELL* member : {master, up1, up2, dn1}) EXPECT_EQ(cpbd_names(m->cp_bonded_group_of(member)), group);
    EXPECT_EQ(m->cp_bonded_group_of(solo), nullptr);
    // The chain's master is found through the PCS blocks.
    EXPECT_EQ(m->find_control_plane_bonding_master_cell({up2, dn1, master, up1},
                                                        m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS), &tx8),
              master);
    EXPECT_EQ(m->find_control_plane_bonding_master_cell({up2, dn1},
                                                        m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS), &tx8),
              nullptr);

    // A null param util is rejected by both calls. Searching with the 10G PCS symbol over 8G cells
    // fails the "pcs_cell != NULL" check instead.
    FTK_EXPECT_INTERNAL_ERROR(m->create_links_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS, CPBD_UP_OUT,
                                                                        CPBD_DOWN_IN, CPBD_DOWN_OUT, CPBD_UP_IN, nullptr),
                              "param_util != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_control_plane_bonding_master_cell(
                                  {master}, m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS), nullptr),
                              "param_util != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->find_control_plane_bonding_master_cell(
                                  {master}, m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_10G_TX_PCS), &tx8),
                              "pcs_cell != NULL");

    // Cleaning up the design drops the groups, so a cell of the old design maps to no group.
    m->cleanup_design();
    EXPECT_EQ(m->cp_bonded_group_of(master), nullptr);
}

TEST(FtkModuleHssiCpBonding, SortOrdersABondedGroupsCandidatesByCost) {
    CPBD_FIXTURE t(-1, cpbd_design());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
    const std::vector<FPP_LOCATION*> rx = t.clusters(DEV_ELEMENT_HSSI_8G_RX_PCS, "HSSI_RX_CHANNEL_CLUSTER");
    CPBD_CELLS c(t, m);
    FPP_CELL* master = c.channel("m");
    FPP_CELL* up1 = c.channel("up1");
    FPP_CELL* up2 = c.channel("up2");
    FPP_CELL* dn1 = c.channel("dn1");
    FPP_CELL* solo = c.channel("solo");
    FPP_CELL* receiver = c.channel("rx", true);
    ASSERT_NE(receiver, nullptr);
    // up1 is a duplex channel; the receiver's own PCS is not bonded.
    ASSERT_TRUE(FPP_LINK::exists(up1, receiver, m->OPORT_TX_DUPLEX_OUT, m->IPORT_RX_DUPLEX_IN));
    ASSERT_TRUE(FPP_LINK::exists(receiver, up1, m->OPORT_RX_DUPLEX_OUT, m->IPORT_TX_DUPLEX_IN));
    // The clock generation block's location under tx[0], which belongs to no bonding column.
    FPP_LOCATION* elsewhere = tx[0]->descendants(c.cgb_type()).at(0);  // in no column

    // Nothing placed: every channel costs the same, and the placer's order stays.
    std::vector<FPP_LOCATION*> order = {tx[4], elsewhere, tx[1], tx[5], tx[0]};
    m->sort_locations(up2, order);
    EXPECT_EQ(cpbd_channels(order, tx), (std::vector<int>{4, 1, 5, 0, -1}));

    // With m on channel 2 and dn1 on channel 4, sorting for up2 puts free channel 3 first and the
    // taken channels 2 and 4 last. tx[0], at the far end of the strip, costs 5.
    ASSERT_TRUE(cpbd_place(master, tx[2]));
    ASSERT_TRUE(cpbd_place(dn1, tx[4]));
    const std::vector<FPP_LOCATION*> all = {tx[0], tx[1], tx[2], tx[3], tx[4], tx[5]};
    order = all;
    m->sort_locations(up2, order);
    EXPECT_EQ(cpbd_channels(order, tx), (std::vector<int>{3, 1, 5, 0, 2, 4}));
    EXPECT_EQ(m->control_plane_bonding_find_location_cost(tx[0], false), 5);
    // With dn1 and m placed, the column of m's channel comes back. With up2 and solo both
    // unplaced, none does.
    EXPECT_EQ(m->find_any_cp_bonding_util({up2, dn1, master}), m->cp_bonding_util_of(tx[2]->id()));
    EXPECT_EQ(m->find_any_cp_bonding_util({up2, solo}), nullptr);

    // The receiver follows its duplex transmitter's group, costed by the transmit channels.
    std::vector<FPP_LOCATION*> rx_order = {rx[0], rx[1], rx[2], rx[3], rx[4], rx[5]};
    // The receiver gets the same order as its duplex transmitter up1.
    m->sort_locations(receiver, rx_order);
    EXPECT_EQ(cpbd_channels(rx_order, rx), (std::vector<int>{3, 1, 5, 0, 2, 4}));
    // The flag changes the cost for the same location: rx[3] costs 3 with false and 1 with true.
    EXPECT_EQ(m->control_plane_bonding_find_location_cost(rx[3], false), 3);  // its own, empty column
    EXPECT_EQ(m->control_plane_bonding_find_location_cost(rx[3], true), 1);

    // A cell of no group keeps the placer's order.
    order = {tx[5], tx[3], tx[0]};
    // solo is in no group, so its candidates are left as given.
    m->sort_locations(solo, order);
    EXPECT_EQ(cpbd_channels(order, tx), (std::vector<int>{5, 3, 0}));
    FTK_EXPECT_INTERNAL_ERROR(m->sort_locations(nullptr, order), "sample_cell != NULL");
}

TEST(FtkModuleHssiCpBonding, AMasterClockChannelMayBeSkippedAndTakenOnlyWithoutADuplexPartner) {
    // The master clock generation block's own cell decides: inside a CDR PLL channel its
    // channel's CDR is the transmit PLL, inside an LC PLL channel it is not, and in an
    // ordinary transmit channel the block is no PLL's and its channel no exception. Its
    // location says nothing: every one lies in a CDR PLL channel.
    struct MASTER_CASE {
        const char* what;
        const char* parent_type;
        int tx_only_cost;
        int duplex_cost;
        std::vector<int> duplex_order;
    };
    // Only a CDR PLL holder makes channel 1 cost 10000 for a duplex group, which moves it behind 0
    // in the order {3, 5, 0, 1, 2, 4}. Transmit-only costs are 2 under either PLL holder and 3
    // under an ordinary channel.
    const MASTER_CASE cases[] = {
        {"CDR PLL channel", "CDR_PLL_CHANNEL_CLUSTER", 2, 10000, {3, 5, 0, 1, 2, 4}},
        {"LC PLL channel", "LC_PLL_CHANNEL_CLUSTER", 2, 2, {3, 1, 5, 0, 2, 4}},
        {"ordinary transmit channel", "HSSI_TX_CHANNEL_CLUSTER", 3, 3, {3, 1, 5, 0, 2, 4}},
    };
    for (const MASTER_CASE& mc : cases) {
        SCOPED_TRACE(mc.what);
        // Each case builds a fresh fixture because it adds cells and links to the design.
        CPBD_FIXTURE t(-1, cpbd_design());
        FTK_MODULE_HSSI* m = t.refresh();
        ASSERT_NE(m, nullptr);
        const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
        const std::vector<FPP_LOCATION*> rx = t.clusters(DEV_ELEMENT_HSSI_8G_RX_PCS, "HSSI_RX_CHANNEL_CLUSTER");
        CPBD_CELLS c(t, m);
        FPP_CELL* master = c.channel("m");
        FPP_CELL* up1 = c.channel("up1");
        c.channel("up2");
        FPP_CELL* dn1 = c.channel("dn1");
        FPP_CELL* receiver = c.channel("rx", true);
        ASSERT_NE(receiver, nullptr);
        ASSERT_TRUE(FPP_LINK::exists(up1, receiver, m->OPORT_TX_DUPLEX_OUT, m->IPORT_RX_DUPLEX_IN));
        // The group's master clock generation block drives the slaves' bonded clock input
        // from channel 1, whose block location lies in both an LC PLL and a CDR PLL channel.
        FTK_MODULE_HSSI_SYMBOL_TABLE* symbols = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
        const FPP_SYMBOL bonded_out = symbols->lookup(static_cast<DB_OUTPUT_PORT_TYPE>(5800));
        const FPP_SYMBOL bonded_in = symbols->lookup(static_cast<DB_INPUT_PORT_TYPE>(4774));
        FTK_MODULE_HSSI_SYMBOL_TABLE::release();
        // The holder's type is what varies between cases. The master block is created as its
        // child, so that type is the master block's parent.
        FPP_CELL* holder = ftk_test_add_cell(t.f.design(), mc.parent_type, "master_clock_holder");
        FPP_CELL* master_cgb = ftk_test_add_cell(t.f.design(), c.cgb_type().cname(), "master_cgb", holder);
        // Links the master block to the clock generation block inside each of the four group
        // members.
        for (FPP_CELL* member : *m->cp_bonded_group_of(master))
            FPP_LINK::create(master_cgb, bonded_out, member->descendants(c.cgb_type()).at(0), bonded_in, {});
        // Channel 1's block location lies under both PLL cluster types, as the asserts check, so
        // the location alone cannot tell the cases apart.
        FPP_LOCATION* cgb1 = tx[1]->descendants(c.cgb_type()).at(0);
        ASSERT_FALSE(cgb1->ancestors(m->CDR_PLL_CHANNEL_CLUSTER).empty());
        ASSERT_FALSE(cgb1->ancestors(m->LC_PLL_CHANNEL_CLUSTER).empty());
        ASSERT_TRUE(cpbd_place(master_cgb, cgb1));
        ASSERT_TRUE(cpbd_place(master, tx[2]));
        ASSERT_TRUE(cpbd_place(dn1, tx[4]));

        const std::vector<FPP_LOCATION*> all = {tx[0], tx[1], tx[2], tx[3], tx[4], tx[5]};
        // Transmit only: channel 1, next to the span, costs 2 when the chain may pass it.
        std::vector<FPP_LOCATION*> order = all;
        // dn1 has no duplex partner, while up1 does. The cost query after each sort follows the
        // cell last sorted: tx[1] gives tx_only_cost after dn1 and duplex_cost after up1.
        m->sort_locations(dn1, order);
        EXPECT_EQ(cpbd_channels(order, tx), (std::vector<int>{3, 1, 5, 0, 2, 4}));
        EXPECT_EQ(m->control_plane_bonding_find_location_cost(tx[1], false), mc.tx_only_cost);
        // Duplex: a channel whose CDR serves as the transmit PLL is out of reach.
        order = all;
        m->sort_locations(up1, order);
        EXPECT_EQ(cpbd_channels(order, tx), mc.duplex_order);
        EXPECT_EQ(m->control_plane_bonding_find_location_cost(tx[1], false), mc.duplex_cost);
        // Channel 3 ranks ahead of channel 1 for the receiver in every case, whether channel 1
        // costs 2, 3 or 10000.
        std::vector<FPP_LOCATION*> rx_order = {rx[1], rx[3]};
        m->sort_locations(receiver, rx_order);
        EXPECT_EQ(cpbd_channels(rx_order, rx), (std::vector<int>{3, 1}));
        EXPECT_EQ(m->control_plane_bonding_find_location_cost(rx[1], true), mc.duplex_cost);
    }
}

TEST(FtkModuleHssiCpBonding, InsertingAPcsIntoAChainRelinksOnlyItsNeighbours) {
    using TX = DB_INPUT_PORT_TYPE;
    struct INSERT_CASE {
        const char* what;
        const char* above;
        const char* below;
        // Sources after the insertion of n's top input, n's bottom input, a's bottom input
        // and b's top input (first port of each bundle).
        std::vector<std::string> sources;
    };
    // Between a and b: n's top input takes a's output, n's bottom input takes b's, and a and b now
    // take n's outputs. With nothing above, n's top input is opened and a keeps b as its source.
    // With neither, n's inputs are opened and a and b keep each other.
    const INSERT_CASE cases[] = {
        {"between a and b", "a", "b", {"a.5597", "b.5598", "n.5598", "n.5597"}},
        {"no atom above", nullptr, "b", {"-", "b.5598", "b.5598", "n.5597"}},
        {"neither", nullptr, nullptr, {"-", "-", "b.5598", "a.5597"}},
    };
    for (const INSERT_CASE& ic : cases) {
        SCOPED_TRACE(ic.what);
        CPBD_FIXTURE t(-1, cpbd_design());
        FTK_MODULE_HSSI* m = t.refresh();
        ASSERT_NE(m, nullptr);
        auto atom = [](const char* name) {
            return name == nullptr ? nullptr : ftk_test_env_atom(FITCC_ENV::get_env(), name);
        };
        // Each bundle is passed with its size, and matching pairs must be the same size, as the
        // two error cases at the end show.
        FTK_MODULE_HSSI::connect_control_plane_bonding_ports(
            atom(ic.above), atom("n"), atom(ic.below), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, 4, t.lent->get());
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        const std::vector<std::string> sources = {
            cpbd_source("n", TX(4523)), cpbd_source("n", TX(4522)), cpbd_source("a", TX(4522)),
            cpbd_source("b", TX(4523))};
        EXPECT_EQ(sources, ic.sources);
        // Every port of the bundle moves with the first.
        EXPECT_EQ(cpbd_source("n", TX(4549)) == "-", ic.sources[0] == "-");
    }
    CPBD_FIXTURE t(-1, cpbd_design());
    ASSERT_NE(t.refresh(), nullptr);
    CDB_ATOM_NODE* n = ftk_test_env_atom(FITCC_ENV::get_env(), "n");
    // A top output bundle of 3 against a bottom input bundle of 4 is refused.
    FTK_EXPECT_INTERNAL_ERROR(
        FTK_MODULE_HSSI::connect_control_plane_bonding_ports(
            nullptr, n, nullptr, FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE, 3,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, 4, t.lent->get()),
        "Expect control plane bonding signals bottom input ports to match up to top output ports");
    // A top input bundle of 2 against a bottom output bundle of 4 is refused.
    FTK_EXPECT_INTERNAL_ERROR(
        FTK_MODULE_HSSI::connect_control_plane_bonding_ports(
            nullptr, n, nullptr, FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE, 4,
            FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE, 2, t.lent->get()),
        "Expect control plane bonding signals bottom output ports to match up to top input ports");
}

TEST(FtkModuleHssiCpBonding, ABundleIsRethreadedInPlacementOrder) {
    using TX = DB_INPUT_PORT_TYPE;
    CPBD_FIXTURE t(-1, cpbd_design());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    auto atom = [](const char* name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name); };
    // The master's chain upward, placed with up1 at the bottom, then the master, then up2.
    m->rewire_control_plane_bonding_bundle({atom("up1"), atom("m"), atom("up2")}, 1,
                                           FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(cpbd_source("up1", TX(4522)), "-");
    EXPECT_EQ(cpbd_source("m", TX(4522)), "up1.5598");
    EXPECT_EQ(cpbd_source("up2", TX(4522)), "m.5598");

    // One driven atom: its inputs are only opened, the whole bundle.
    m->rewire_control_plane_bonding_bundle({atom("a")}, 4, FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(cpbd_source("a", FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]), "-");
    EXPECT_EQ(cpbd_source("n", TX(4522)), "x.5598");

    m->rewire_control_plane_bonding_bundle({}, 4, FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE);
    // A bundle size of 0 is refused. For solo, rethreading one port fails on the output-port
    // check.
    FTK_EXPECT_INTERNAL_ERROR(m->rewire_control_plane_bonding_bundle({atom("m")}, 0,
                                                                     FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE),
                              "iport_bundle_size > 0 && iport_bundle != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->rewire_control_plane_bonding_bundle({atom("solo")}, 1,
                                                                     FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE),
                              "oport != DB_MAX_OUTPUT_PORT_TYPE");
}

TEST(FtkModuleHssiCpBonding, CompensationCountErrorNamesTheEndsOfTheSpan) {
    CPBD_FIXTURE t(-1, cpbd_design());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
    CPBD_CELLS c(t, m);
    std::vector<FPP_CELL*> cells;
    // An I/O pad cell is added under each channel cell, one per member.
    for (const char* name : {"m", "up1", "up2"}) {
        cells.push_back(c.channel(name));
        ftk_test_add_cell(t.f.design(), "IO_PAD", std::string("pad_") + name, cells.back());
    }
    // The column of the channels the cells are placed on below.
    FTK_HSSI_CP_BONDING_UTIL* util = m->cp_bonding_util_of(tx[0]->id());
    ASSERT_NE(util, nullptr);
    struct SPAN_CASE {
        const char* what;
        std::vector<int> channels;  // per cell, -1 unplaced
        int first;
        int second;
    };
    // In the first case m sits on 4 (highest) and up1 on 1 (lowest), with up2 unplaced, so the
    // message names m then up1. In the second case only up1 is placed, on 3, so it is named at
    // both ends.
    const SPAN_CASE cases[] = {
        {"highest, then lowest", {4, 1, -1}, 0, 1},
        {"all placed on one channel", {-1, 3, -1}, 1, 1},
    };
    for (const SPAN_CASE& sc : cases) {
        SCOPED_TRACE(sc.what);
        // Every case starts from unplaced cells, so placements from the case before do not carry
        // over.
        for (FPP_CELL* cell : cells) cell->unplace();
        for (size_t k = 0; k < cells.size(); ++k) {
            if (sc.channels[k] >= 0) {
                ASSERT_TRUE(cpbd_place(cells[k], tx[sc.channels[k]]));
            }
        }
        // Usage is cleared before the placed cells are marked, so only this case's channels count.
        util->clear_location_usage();
        m->set_cp_bonding_util_location_used_for(cells);
        // The count taken before the call lets the test check that exactly one new record was
        // posted.
        const size_t before = t.f.capture().records_with_number(178015).size();
        m->post_10g_tx_pcs_comp_cnt_error_msg(cells, util);
        const std::vector<MSG_RECORD> posted = t.f.capture().records_with_number(178015);
        ASSERT_EQ(posted.size(), before + 1);
        FPP_CELL* first = cells[sc.first];
        FPP_CELL* second = cells[sc.second];
        EXPECT_EQ(posted.back().text,
                  "Cannot find a valid compensation counter setting for channels placed between " +
                      m->user_cell_description(first) + " (placed at " + first->location()->name() + ") and " +
                      m->user_cell_description(second) + " (placed at " + second->location()->name() + ")");
    }
    // A null location name is refused.
    FTK_EXPECT_INTERNAL_ERROR(m->find_atom_and_location_name_for_10g_tx_pcs_comp_cnt_error_msg(nullptr, cells[0]),
                              "location_name != NULL && cell != NULL");
}

// Needs a fresh process: the switch is read once.
TEST(FtkModuleHssiCpBondingFresh, WithSortingSwitchedOffTheOrderStays) {
    CPBD_FIXTURE t(-1, cpbd_design());
    // The switch is turned off before refresh, because it is read only once.
    t.f.compile().set_off("ftk_module_hssi_enable_sort_locations");
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const std::vector<FPP_LOCATION*> tx = t.clusters(DEV_ELEMENT_HSSI_8G_TX_PCS, "HSSI_TX_CHANNEL_CLUSTER");
    CPBD_CELLS c(t, m);
    FPP_CELL* master = c.channel("m");
    FPP_CELL* up1 = c.channel("up1");
    c.channel("up2");
    c.channel("dn1");
    ASSERT_NE(m->cp_bonded_group_of(master), nullptr);
    ASSERT_TRUE(cpbd_place(master, tx[2]));
    std::vector<FPP_LOCATION*> order = {tx[5], tx[2], tx[3]};
    m->sort_locations(up1, order);
    // Even with the master placed, up1's candidates keep the given order.
    EXPECT_EQ(cpbd_channels(order, tx), (std::vector<int>{5, 2, 3}));
    m->sort_locations(nullptr, order);  // not even looked at
}
