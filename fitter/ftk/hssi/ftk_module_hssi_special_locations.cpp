/*
 * Builds extra placement clusters that group HSSI blocks which must be placed together, and marks
 * routing fan-ins that bonded clocks may not use. For each enabled PCIe hard IP,
 * create_pcie_hip_cluster_location makes one cluster per lane width and walks the chain of 8G PCS
 * blocks upward from the hard IP's first channel. It uses the TX-channel-to-LC-PLL map from
 * create_tx_channel_to_lc_pll_map to attach one LC PLL to each width's cluster.
 * create_special_locations_for_xn_restrictions groups the channels each CDR PLL drives into a
 * numbered six-pack cluster, and create_routing_xn_attributes marks fan-ins of TX clock generation
 * blocks.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

// Number of channel positions the walk in create_pcie_hip_cluster_location visits, one per step up
// the bonding chain.
constexpr int s_hssi_hip_positions = FTK_HSSI_HIP_POSITIONS;
// Lane widths x1, x2, x4 and x8 index every per-width table in that order, so setting names,
// defaults and cluster types must stay aligned.
constexpr int s_hssi_hip_widths = FTK_HSSI_HIP_WIDTHS;
const char* const s_hssi_hip_lc_pll_index_settings[s_hssi_hip_widths] = {
    "ftk_module_hssi_pcie_hip_x1_lc_pll_index",
    "ftk_module_hssi_pcie_hip_x2_lc_pll_index",
    "ftk_module_hssi_pcie_hip_x4_lc_pll_index",
    "ftk_module_hssi_pcie_hip_x8_lc_pll_index",
};
// By default the x1 cluster takes the first LC PLL met on the channel walk and the wider clusters
// take the second.
constexpr int s_hssi_hip_lc_pll_index_defaults[s_hssi_hip_widths] = {0, 1, 1, 1};
// Each configured index is clamped to 0..s_hssi_hip_lc_plls - 1, that is 0..2.
constexpr int s_hssi_hip_lc_plls = 3;

// One LC PLL choice per lane width, each an index into the list of LC PLLs collected along the
// hard IP's channels.
struct FTK_HSSI_HIP_LC_PLL_INDEXES {
    int index[s_hssi_hip_widths];
};

// Read once, together; a value outside the three LC PLLs names its setting.
FTK_HSSI_HIP_LC_PLL_INDEXES ftk_hssi_read_hip_lc_pll_indexes() {
    FTK_HSSI_HIP_LC_PLL_INDEXES indexes{};
    for (int w = 0; w < s_hssi_hip_widths; ++w) {
        indexes.index[w] = ftk_cfg_get_int_in_range(s_hssi_hip_lc_pll_index_settings[w],
                                                    s_hssi_hip_lc_pll_index_defaults[w], 0, s_hssi_hip_lc_plls - 1);
    }
    return indexes;
}

}  // namespace

// Handles each enabled PCIe hard IP in element index order: its width clusters are built first,
// then the CVP resource and the hard reset route are attached. Disabled hard IPs get no cluster,
// but the loop index still names the clusters, so suffixes can have gaps.
void FTK_MODULE_HSSI::create_special_locations_for_pcie_hip() {
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_pcie_hip", ftk_hssi_prefix.c_str());
    const int num_hips = m_place_info->get_num_element(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP);
    for (int i = 0; i < num_hips; ++i) {
        const DEV_GLOBAL_ID pcie_hip_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, i);
        FTK_IE_UNLESS(pcie_hip_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(pcie_hip_gid)) continue;
        create_pcie_hip_cluster_location(static_cast<unsigned int>(pcie_hip_gid), i);
        add_cvp_resource_to_pcie_hip(pcie_hip_gid);
        add_pcie_hip_hard_reset_route(pcie_hip_gid);
    }
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_pcie_hip .. DONE", ftk_hssi_prefix.c_str());
}

// Makes four clusters for hard IP number index, one per lane width. Each holds the hard IP, the TX
// and RX channel clusters at the positions its width uses, and one LC PLL. Each name is the
// cluster type's name, an underscore and index, so the third hard IP's clusters end in _2.
void FTK_MODULE_HSSI::create_pcie_hip_cluster_location(unsigned int pcie_hip_gid, int index) {
    FTK_IE_UNLESS(m_dev_die_info->is_global_id_enabled(pcie_hip_gid));
    FPP_LOCATION* pcie_hip_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(pcie_hip_gid));
    FTK_IE_UNLESS(pcie_hip_loc != NULL);
    const FPP_SYMBOL cluster_types[s_hssi_hip_widths] = {HSSI_PCIE_HIP_X1_CLUSTER, HSSI_PCIE_HIP_X2_CLUSTER,
                                                         HSSI_PCIE_HIP_X4_CLUSTER, HSSI_PCIE_HIP_X8_CLUSTER};
    FPP_LOCATION* clusters[s_hssi_hip_widths];
    for (int w = 0; w < s_hssi_hip_widths; ++w) {
        clusters[w] =
            create_location(cluster_types[w], std::string(cluster_types[w].cname()) + "_" + std::to_string(index), true);
        clusters[w]->add_child(pcie_hip_loc);
    }

    std::vector<unsigned int> dst_blk_gids;
    // Position 0 starts from the TX PLD-PCS interface reached from a fixed hard IP output. Exactly
    // one must be found, and its TX channel cluster and the RX channel cluster on that cluster's
    // duplex output are then located.
    find_dst_blks(pcie_hip_gid, static_cast<DB_OUTPUT_PORT_TYPE>(5264), 0, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,
                  static_cast<DB_INPUT_PORT_TYPE>(4851), 0, 5, dst_blk_gids);
    if (dst_blk_gids.size() != 1) FTK_IE("Unable to find unique TX-channel 0 from PCIE HIP");
    FTK_IE_UNLESS(dst_blk_gids[0] != DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* tx_pld_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(dst_blk_gids[0]));
    FTK_IE_UNLESS(tx_pld_loc != NULL);
    FPP_LOCATION* tx_channel_cluster_loc = get_ancestor(tx_pld_loc, HSSI_TX_CHANNEL_CLUSTER);
    FTK_IE_UNLESS(tx_channel_cluster_loc != NULL);
    std::vector<FPP_LOCATION*> rx_channel_locs;
    find_dst_locs(tx_channel_cluster_loc, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN,
                  rx_channel_locs, 1);
    if (rx_channel_locs.size() != 1) FTK_IE("Unable to find unique adjacent RX-channel loc");
    // Returns the global ID of the one child of cluster whose type is element's symbol; zero or
    // several such children is an internal error.
    const auto single_child_gid = [&](FPP_LOCATION* cluster, DEV_ELEMENT_ENUM element) {
        std::vector<FPP_LOCATION*> child_locs;
        for (FPP_LOCATION* child : cluster->children())
            if (child->type() == m_symbol_table->lookup(element)) child_locs.push_back(child);
        FTK_IE_UNLESS(child_locs.size() == 1);
        return static_cast<unsigned int>(get_gid_from_fpp_location(child_locs.front()));
    };
    unsigned int hssi_8g_tx_pcs_blk_gid = single_child_gid(tx_channel_cluster_loc, DEV_ELEMENT_HSSI_8G_TX_PCS);
    unsigned int hssi_8g_rx_pcs_blk_gid = single_child_gid(rx_channel_locs.front(), DEV_ELEMENT_HSSI_8G_RX_PCS);

    // Maps TX channel cluster IDs to their LC PLL location; rebuilt on every call.
    LOCATION_BY_ID tx_channel_to_lc_pll;
    create_tx_channel_to_lc_pll_map(&tx_channel_to_lc_pll);
    std::vector<FPP_LOCATION*> lc_pll_locs;
    // Each pass handles one position, then steps the TX and RX 8G PCS blocks one position up
    // together. An LC PLL is appended only when the TX cluster has a map entry and that PLL
    // differs from the last one appended. Clusters mapped to A, A, B, B, C give [A, B, C], while
    // A, B, A gives [A, B, A].
    for (int p = 0; p < s_hssi_hip_positions; ++p) {
        FTK_IE_UNLESS(hssi_8g_tx_pcs_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        FTK_IE_UNLESS(hssi_8g_rx_pcs_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Clusters are found again from the current PCS blocks because after the first pass the
        // PCS IDs come from the bonding walk, not from tx_channel_cluster_loc.
        FPP_LOCATION* tx_pcs_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(hssi_8g_tx_pcs_blk_gid));
        FPP_LOCATION* rx_pcs_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(hssi_8g_rx_pcs_blk_gid));
        FTK_IE_UNLESS(tx_pcs_loc != NULL && rx_pcs_loc != NULL);
        FPP_LOCATION* tx_cluster = get_ancestor(tx_pcs_loc, HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS_TEXT(tx_cluster != NULL, "tx_channel_cluster_loc != NULL");
        FPP_LOCATION* rx_cluster = get_ancestor(rx_pcs_loc, HSSI_RX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS_TEXT(rx_cluster != NULL, "rx_channel_cluster_loc != NULL");
        const auto lc_pll = tx_channel_to_lc_pll.find(tx_cluster->id());
        if (lc_pll != tx_channel_to_lc_pll.end() && (lc_pll_locs.empty() || lc_pll_locs.back() != lc_pll->second))
            lc_pll_locs.push_back(lc_pll->second);
        for (int w = 0; w < s_hssi_hip_widths; ++w) {
            // A width takes only the positions FTK_HSSI_HIP_WIDTH_HAS_POSITION marks for it.
            if (!FTK_HSSI_HIP_WIDTH_HAS_POSITION[p][w]) continue;
            clusters[w]->add_child(tx_cluster);
            clusters[w]->add_child(rx_cluster);
        }
        // Nothing above the last position is needed: the hard IP may end its column.
        if (p + 1 == s_hssi_hip_positions) break;
        // Emptied before each search so the size check sees only that search's result.
        dst_blk_gids.clear();
        find_dst_blks(hssi_8g_tx_pcs_blk_gid, static_cast<DB_OUTPUT_PORT_TYPE>(5598), 0, DEV_ELEMENT_HSSI_8G_TX_PCS,
                      static_cast<DB_INPUT_PORT_TYPE>(4522), 0, 7, dst_blk_gids);
        if (dst_blk_gids.size() != 1) FTK_IE("Unable to find unique TX-channel bonding up");
        hssi_8g_tx_pcs_blk_gid = dst_blk_gids[0];
        dst_blk_gids.clear();
        find_dst_blks(hssi_8g_rx_pcs_blk_gid, static_cast<DB_OUTPUT_PORT_TYPE>(5598), 0, DEV_ELEMENT_HSSI_8G_RX_PCS,
                      static_cast<DB_INPUT_PORT_TYPE>(4522), 0, 7, dst_blk_gids);
        if (dst_blk_gids.size() != 1) FTK_IE("Unable to find unique RX-channel bonding up");
        hssi_8g_rx_pcs_blk_gid = dst_blk_gids[0];
    }

    // Static, so the four settings are read on the first call, and every later hard IP and compile
    // in the process uses those values.
    static const FTK_HSSI_HIP_LC_PLL_INDEXES s_lc_pll_indexes = ftk_hssi_read_hip_lc_pll_indexes();
    // After repeats are dropped the walk must have met exactly three LC PLLs. Each width takes the
    // one its index names, and at() keeps an index from reaching past them.
    FTK_IE_UNLESS(lc_pll_locs.size() == 3);
    for (int w = 0; w < s_hssi_hip_widths; ++w) clusters[w]->add_child(lc_pll_locs.at(s_lc_pll_indexes.index[w]));
}

// Fills the map for TX channel clusters reached from enabled LC PLLs. For each PLL, TX clock
// generation blocks on a fixed output are searched, at most three are allowed, and each block's
// enclosing TX channel cluster ID is mapped to the PLL's location. When two PLLs reach one channel
// cluster, the later PLL in element order overwrites the entry. Blocks with no location or outside
// any TX channel cluster are skipped.
void FTK_MODULE_HSSI::create_tx_channel_to_lc_pll_map(LOCATION_BY_ID* tx_cgb_to_lc_pll_map) {
    FTK_IE_UNLESS(tx_cgb_to_lc_pll_map != NULL);
    const int num_lc_plls = m_place_info->get_num_element(DEV_ELEMENT_LC_PLL);
    for (int i = 0; i < num_lc_plls; ++i) {
        const DEV_GLOBAL_ID gid = m_place_info->get_global_id(DEV_ELEMENT_LC_PLL, i);
        FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(gid)) continue;
        FPP_LOCATION* location = m_fpp_device->location_by_payload(static_cast<int64_t>(gid));
        FTK_IE_UNLESS(location != NULL);
        std::vector<unsigned int> tx_cgb_blk_gids;
        // The second input port is searched only when the first finds nothing, so a PLL's blocks
        // all come through one port.
        for (int iport : {5978, 5979}) {
            find_dst_blks(gid, static_cast<DB_OUTPUT_PORT_TYPE>(6981), 0, DEV_ELEMENT_HSSI_PMA_TX_CGB,
                          static_cast<DB_INPUT_PORT_TYPE>(iport), 0, 2, tx_cgb_blk_gids);
            if (!tx_cgb_blk_gids.empty()) break;
        }
        FTK_IE_UNLESS(tx_cgb_blk_gids.size() <= 3);
        for (const unsigned int tx_cgb_gid : tx_cgb_blk_gids) {
            FPP_LOCATION* tx_cgb_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_cgb_gid));
            if (tx_cgb_loc == nullptr) continue;
            FPP_LOCATION* tx_channel_cluster_loc = get_ancestor(tx_cgb_loc, HSSI_TX_CHANNEL_CLUSTER);
            if (tx_channel_cluster_loc == nullptr) continue;
            (*tx_cgb_to_lc_pll_map)[tx_channel_cluster_loc->id()] = location;
        }
    }
}

// Creates a six-pack cluster for each enabled CDR PLL that drives any TX clock generation block
// and is not already inside such a cluster. The cluster holds each TX channel cluster containing a
// driven block and the RX channel cluster on that channel's duplex output. A CDR PLL that drives
// nothing uses no number, so names run consecutively from 0.
void FTK_MODULE_HSSI::create_special_locations_for_xn_restrictions() {
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_xn_restrictions", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL cdr_pll_type = m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL);
    const FPP_SYMBOL tx_cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    int six_pack_count = 0;
    const int num_cdr_plls = m_place_info->get_num_element(DEV_ELEMENT_CDR_PLL);
    for (int i = 0; i < num_cdr_plls; ++i) {
        const DEV_GLOBAL_ID cdr_pll_gid = m_place_info->get_global_id(DEV_ELEMENT_CDR_PLL, i);
        FTK_IE_UNLESS(cdr_pll_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (cdr_pll_gid == DEV_ILLEGAL_GLOBAL_ID || !m_die_info->is_global_id_enabled(cdr_pll_gid)) continue;
        FPP_LOCATION* cdr_pll_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(cdr_pll_gid));
        FTK_IE_UNLESS(cdr_pll_loc != 0 && cdr_pll_loc->type() == m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL));
        if (cdr_pll_loc == nullptr || cdr_pll_loc->type() != cdr_pll_type) continue;
        if (!cdr_pll_loc->ancestors(HSSI_SIX_PACK_CLUSTER).empty()) continue;

        std::vector<unsigned int> tx_cgb_gids;
        find_dst_blks(cdr_pll_gid, DB_OPORT_CLKCDR, 0, DEV_ELEMENT_HSSI_PMA_TX_CGB, static_cast<DB_INPUT_PORT_TYPE>(4767),
                      0, 5, tx_cgb_gids);
        find_dst_blks(cdr_pll_gid, DB_OPORT_CLKCDR, 0, DEV_ELEMENT_HSSI_PMA_TX_CGB, static_cast<DB_INPUT_PORT_TYPE>(4768),
                      0, 5, tx_cgb_gids);
        if (tx_cgb_gids.empty()) continue;

        const std::string name = std::string(HSSI_SIX_PACK_CLUSTER.cname()) + "_" + std::to_string(six_pack_count);
        FPP_LOCATION* six_pack_loc = create_location(HSSI_SIX_PACK_CLUSTER, name, false);
        for (const unsigned int tx_cgb_gid : tx_cgb_gids) {
            FTK_IE_UNLESS(tx_cgb_gid != DEV_ILLEGAL_GLOBAL_ID && m_die_info->is_global_id_enabled(tx_cgb_gid));
            FPP_LOCATION* tx_cgb_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_cgb_gid));
            FTK_IE_UNLESS(tx_cgb_loc != 0 && tx_cgb_loc->type() == tx_cgb_type);
            if (tx_cgb_loc == nullptr) continue;
            FPP_LOCATION* tx_channel_cluster_loc = get_ancestor(tx_cgb_loc, HSSI_TX_CHANNEL_CLUSTER);
            FTK_IE_UNLESS(tx_channel_cluster_loc != 0);
            if (tx_channel_cluster_loc == nullptr) continue;
            six_pack_loc->add_child(tx_channel_cluster_loc);
            std::vector<FPP_LOCATION*> rx_channel_locs;
            find_dst_locs(tx_channel_cluster_loc, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN,
                          rx_channel_locs, 1);
            if (rx_channel_locs.size() != 1) {
                FTK_IE("Unable to find unique adjacent RX-channel loc");
                continue;
            }
            six_pack_loc->add_child(rx_channel_locs.front());
        }
        ++six_pack_count;
    }
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_xn_restrictions .. DONE", ftk_hssi_prefix.c_str());
}

// For each TX clock generation block, looks at the routing fan-ins of its input port 4774. It
// marks with HSSI_NO_XN_ROUTE each fan-in whose single device fan-out lands on that block's input
// port 4775 or 4776. All three ports sit in the first column of FTK_HSSI_BONDED_CLK_IPORTS.
// Fan-ins with no global ID, or with zero or several fan-outs, stay unmarked.
void FTK_MODULE_HSSI::create_routing_xn_attributes() {
    if (m_debug) ftk_msg_debug("%s create_routing_xn_attributes", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL bonded_clk_port = m_symbol_table->lookup(static_cast<DB_INPUT_PORT_TYPE>(4774));
    for (FPP_LOCATION* location : m_fpp_device->locations(m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB))) {
        const DEV_GLOBAL_ID location_gid = get_gid_from_fpp_location(location);
        FTK_IE_UNLESS(location_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (location_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        FPP_RR_NODE* rr_node = location->rr_node(bonded_clk_port);
        if (rr_node == nullptr) continue;
        for (FPP_RR_NODE* fanin : rr_node->fanin()) {
            const DEV_GLOBAL_ID fanin_re_gid = get_gid_from_fpp_rr_node(fanin);
            if (fanin_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
            const DEV_GID_VECTOR& fanouts = m_die_info->get_fanouts(fanin_re_gid);
            if (fanouts.size() != 1 || fanouts.front() == DEV_ILLEGAL_GLOBAL_ID) continue;
            // The fan-out's global ID is turned into this block's input port and index; only the
            // port is compared.
            const DB_INPUT_PORT_TYPE port = input_re_gid_to_input_port_index_pair(location_gid, fanouts.front()).first;
            if (port == static_cast<DB_INPUT_PORT_TYPE>(4775) || port == static_cast<DB_INPUT_PORT_TYPE>(4776))
                fanin->mark(HSSI_NO_XN_ROUTE);
        }
    }
    if (m_debug) ftk_msg_debug("%s create_routing_xn_attributes .. DONE", ftk_hssi_prefix.c_str());
}
