/*
 * Builds the extra device locations and capacities for this family that plain device blocks do not
 * provide: PCIe hard-IP cluster locations of each width together with their channels, six-pack
 * locations for the channels one CDR PLL feeds, and CPRI resources on channels that serve no hard
 * IP. It also raises the input capacity of the CGB PLL select and the refclk select mux, and adds
 * hard-IP CVP resources and hard-reset routes through shared ftk_hssi steps given
 * device_context(). Locations are found by global id through location_by_payload, then walked via
 * ancestors and the duplex link between a TX channel cluster and its RX neighbour; disabled blocks
 * are skipped.
 */
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/dev/dev_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr DEV_ELEMENT_ENUM s_dr_rx_channel_siblings[] = {
    DEV_ELEMENT_HSSI_RX_PCS_AUX,
    DEV_ELEMENT_HSSI_RX_PIPE,
    DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
};
// After the last receive channel row; the transmit side has no siblings here.
const FTK_HSSI_SIBLING_LIST s_dr_sibling_lists[] = {
    {6, DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, "HSSI_RX_CHANNEL_CLUSTER", s_dr_rx_channel_siblings},
};
}  // namespace

// The mergeable span reuses the element list from the hooks file with its declared count, so both
// places use one list.
const FTK_HSSI_LOCATION_FAMILY FTK_DR_HSSI_LOCATION_TABLE = {
    "ftk_dr_hssi_locations.txt",
    std::span<const DEV_ELEMENT_ENUM>(FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES, FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT),
    false,
    DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
    false,
    s_dr_sibling_lists,
};

namespace {

// Several PLLs may drive one CGB's clock select; up to thirteen reference clocks one
// reference-clock select.
constexpr int s_dr_tx_pll_capacity = 3;
constexpr int s_dr_ref_clk_capacity = 13;
// The CGB input whose capacity handle_multiple_tx_plls raises to 3; it is the same port number as
// the CGB CDR clock input in the design model.
constexpr DB_INPUT_PORT_TYPE s_dr_tx_cgb_pll_iport = static_cast<DB_INPUT_PORT_TYPE>(4769);
constexpr DB_INPUT_PORT_TYPE s_dr_refclk_mux_iport = static_cast<DB_INPUT_PORT_TYPE>(4698);
constexpr DB_INPUT_PORT_TYPE s_dr_hip_hard_reset_iport = static_cast<DB_INPUT_PORT_TYPE>(5721);

}  // namespace

// Raises the shared capacity of every TX CGB's PLL select input to three; the final flag is false
// here and true for the refclk mux below.
void FTK_MODULE_HSSI_DR::handle_multiple_tx_plls() {
    ftk_hssi_raise_shared_input_capacity(*this, device_context(), DEV_ELEMENT_HSSI_PMA_TX_CGB, s_dr_tx_cgb_pll_iport,
                                         s_dr_tx_pll_capacity, "tx_cgb_symbol != FPP_NULL", false);
}

// Raises the refclk select mux input's shared capacity to thirteen.
void FTK_MODULE_HSSI_DR::handle_multiple_ref_clks() {
    ftk_hssi_raise_shared_input_capacity(*this, device_context(), DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
                                         s_dr_refclk_mux_iport, s_dr_ref_clk_capacity,
                                         "refclk_mux_symbol != FPP_NULL", true);
}

// Defers entirely to the base HSSI module.
bool FTK_MODULE_HSSI_DR::are_all_power_values_acceptable(std::span<const DEV_VOLTAGE_ENUM> legal_power_values,
                                                         std::span<const DEV_VOLTAGE_ENUM> acceptable_power_values) {
    return FTK_MODULE_HSSI::are_all_power_values_acceptable(legal_power_values, acceptable_power_values);
}

// Defers entirely to the base HSSI module.
DEV_POWER_REGION_ENUM FTK_MODULE_HSSI_DR::get_power_region_for_loc(const FPP_LOCATION* loc) {
    return FTK_MODULE_HSSI::get_power_region_for_loc(loc);
}

// Converts the unsigned id back to a global id before calling the shared step.
void FTK_MODULE_HSSI_DR::add_cvp_resource_to_pcie_hip(unsigned int pcie_hip_gid) {
    ftk_hssi_add_cvp_resource_to_pcie_hip(*this, device_context(), static_cast<DEV_GLOBAL_ID>(pcie_hip_gid));
}

// The hard-reset route ends at the hard-IP input port looked up from s_dr_hip_hard_reset_iport.
void FTK_MODULE_HSSI_DR::add_pcie_hip_hard_reset_route(unsigned int pcie_hip_gid) {
    ftk_hssi_add_pcie_hip_hard_reset_route(*this, device_context(), static_cast<DEV_GLOBAL_ID>(pcie_hip_gid),
                                           m_symbol_table->lookup(s_dr_hip_hard_reset_iport));
}

// True when some cell's parent is a CDR PLL channel cluster; this type list holds only that one
// type.
bool FTK_MODULE_HSSI_DR::check_if_any_cell_with_pll_channel_as_parent(const std::vector<FPP_CELL*>& cells) const {
    const FPP_SYMBOL pll_channel_types[] = {CDR_PLL_CHANNEL_CLUSTER};
    return ftk_hssi_any_cell_with_parent_of_types(cells, pll_channel_types);
}

// Handles each enabled hard IP in device index order: first its cluster locations, then the CVP
// resource and the hard-reset route. The index i becomes the suffix of the cluster names, so
// disabled hard IPs leave gaps in the numbering.
void FTK_MODULE_HSSI_DR::create_special_locations_for_pcie_hip() {
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_pcie_hip", ftk_dr_hssi_prefix.c_str());
    const int num_hips = m_place_info->get_num_element(DEV_ELEMENT_HD_BXLPE2_HIP_TOP);
    for (int i = 0; i < num_hips; ++i) {
        const DEV_GLOBAL_ID pcie_hip_gid = m_place_info->get_global_id(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, i);
        FTK_IE_UNLESS(pcie_hip_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(pcie_hip_gid)) continue;
        create_pcie_hip_cluster_location(static_cast<unsigned int>(pcie_hip_gid), i);
        add_cvp_resource_to_pcie_hip(static_cast<unsigned int>(pcie_hip_gid));
        add_pcie_hip_hard_reset_route(static_cast<unsigned int>(pcie_hip_gid));
    }
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_pcie_hip .. DONE", ftk_dr_hssi_prefix.c_str());
}

// Makes one cluster location per hard-IP width, each holding the hard-IP location. It then finds
// the hard IP's channel 0 and walks the bonding chain through successive 8G PCS pairs, adding each
// position's TX and RX channel clusters to the width clusters that FTK_HSSI_HIP_WIDTH_HAS_POSITION
// marks for that position.
void FTK_MODULE_HSSI_DR::create_pcie_hip_cluster_location(unsigned int pcie_hip_gid, int index) {
    if (m_debug) ftk_msg_debug("%s create_pcie_hip_cluster_location", ftk_dr_hssi_prefix.c_str());
    FTK_IE_UNLESS(m_dev_die_info->is_global_id_enabled(pcie_hip_gid));
    // The hard IP's own location must exist for its global id.
    FPP_LOCATION* pcie_hip_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(pcie_hip_gid));
    FTK_IE_UNLESS(pcie_hip_loc != NULL);
    const FPP_SYMBOL cluster_types[FTK_HSSI_HIP_WIDTHS] = {HSSI_PCIE_HIP_X1_CLUSTER, HSSI_PCIE_HIP_X2_CLUSTER,
                                                           HSSI_PCIE_HIP_X4_CLUSTER, HSSI_PCIE_HIP_X8_CLUSTER};
    FPP_LOCATION* clusters[FTK_HSSI_HIP_WIDTHS];
    for (int w = 0; w < FTK_HSSI_HIP_WIDTHS; ++w) {
        // Each name is the cluster type followed by _ and the hard-IP index; index 1, for example,
        // gives the type name followed by _1.
        clusters[w] =
            create_location(cluster_types[w], std::string(cluster_types[w].cname()) + "_" + std::to_string(index), true);
        clusters[w]->add_child(pcie_hip_loc);
    }

    std::vector<unsigned int> dst_blk_gids;
    // Exactly one TX PLD PCS interface must be found from the hard IP. Its TX channel cluster is
    // channel 0, and that cluster's duplex RX neighbour is found next.
    find_dst_blks(pcie_hip_gid, static_cast<DB_OUTPUT_PORT_TYPE>(5264), 0, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,
                  static_cast<DB_INPUT_PORT_TYPE>(4851), 0, 5, dst_blk_gids);
    FTK_IE_UNLESS_TEXT(dst_blk_gids.size() == 1, "Unable to find unique TX-channel 0 from PCIE HIP");
    FTK_IE_UNLESS(dst_blk_gids[0] != DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* tx_pld_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(dst_blk_gids[0]));
    FPP_LOCATION* tx_channel_cluster_loc =
        tx_pld_loc != nullptr ? get_ancestor(tx_pld_loc, HSSI_TX_CHANNEL_CLUSTER) : nullptr;
    FTK_IE_UNLESS(tx_channel_cluster_loc != NULL);
    std::vector<FPP_LOCATION*> rx_channel_locs;
    find_dst_locs(tx_channel_cluster_loc, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN,
                  rx_channel_locs, 1);
    FTK_IE_UNLESS_TEXT(rx_channel_locs.size() == 1, "Unable to find unique adjacent RX-channel loc");
    // Returns the global id of the cluster's only child of the given element type; finding none or
    // several is an internal error.
    const auto single_child_gid = [&](FPP_LOCATION* cluster, DEV_ELEMENT_ENUM element) {
        std::vector<FPP_LOCATION*> child_locs;
        for (FPP_LOCATION* child : cluster->children())
            if (child->type() == m_symbol_table->lookup(element)) child_locs.push_back(child);
        FTK_IE_UNLESS(child_locs.size() == 1);
        return get_gid_from_fpp_location(child_locs.front());
    };
    DEV_GLOBAL_ID tx_pcs_gid = single_child_gid(tx_channel_cluster_loc, DEV_ELEMENT_HSSI_8G_TX_PCS);
    DEV_GLOBAL_ID rx_pcs_gid = single_child_gid(rx_channel_locs.front(), DEV_ELEMENT_HSSI_8G_RX_PCS);
    // The two families differ here only in how many channel positions a hard IP spans.
    const int last_position =
        m_family_enum == DEV_FAMILY_MIRTEL ? FTK_MT_HSSI_MAX_HIP_CHANNELS : FTK_DR_HSSI_MAX_HIP_CHANNELS;
    // If channel 0 has no TX or RX 8G PCS id, the width clusters keep only the hard IP and no
    // channels.
    if (tx_pcs_gid == DEV_ILLEGAL_GLOBAL_ID || rx_pcs_gid == DEV_ILLEGAL_GLOBAL_ID) return;
    // The next PCS up the bonding chain; none unless exactly one.
    const auto next_pcs = [&](DEV_GLOBAL_ID pcs_gid, DEV_ELEMENT_ENUM pcs_type) {
        std::vector<unsigned int> next;
        find_dst_blks(static_cast<unsigned int>(pcs_gid), static_cast<DB_OUTPUT_PORT_TYPE>(5598), 0, pcs_type,
                      static_cast<DB_INPUT_PORT_TYPE>(4522), 0, 7, next);
        return next.size() == 1 ? static_cast<DEV_GLOBAL_ID>(next.front()) : DEV_ILLEGAL_GLOBAL_ID;
    };
    // Stops at the family's last position, at the size of the shared position table, at the first
    // disabled PCS, or when the chain has no single next PCS. With last_position 3, for example,
    // positions 0 to 3 are added and the chain is not followed past 3.
    for (int position = 0; position <= last_position && position < FTK_HSSI_HIP_POSITIONS; ++position) {
        if (!m_dev_die_info->is_global_id_enabled(tx_pcs_gid) || !m_dev_die_info->is_global_id_enabled(rx_pcs_gid))
            break;
        FPP_LOCATION* tx_pcs_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_pcs_gid));
        FTK_IE_UNLESS_TEXT(tx_pcs_loc != NULL, "Expect enabled 8G TX PCS block to have a valid FPP location");
        FPP_LOCATION* tx_cluster = get_ancestor(tx_pcs_loc, HSSI_TX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS_TEXT(tx_cluster != NULL, "Expect TX_CHANNEL_CLUSTER to have a valid location");
        FPP_LOCATION* rx_pcs_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(rx_pcs_gid));
        FTK_IE_UNLESS_TEXT(rx_pcs_loc != NULL, "Expect 8G RX PCS block to have a valid FPP location");
        FPP_LOCATION* rx_cluster = get_ancestor(rx_pcs_loc, HSSI_RX_CHANNEL_CLUSTER);
        FTK_IE_UNLESS_TEXT(rx_cluster != NULL, "Expect RX_CHANNEL_CLUSTER to have a valid location");
        for (int w = 0; w < FTK_HSSI_HIP_WIDTHS; ++w) {
            // A position joins only the widths the table marks for it.
            if (!FTK_HSSI_HIP_WIDTH_HAS_POSITION[position][w]) continue;
            clusters[w]->add_child(tx_cluster);
            clusters[w]->add_child(rx_cluster);
        }
        // Breaking here avoids searching for a next PCS beyond the last position.
        if (position == last_position) break;
        tx_pcs_gid = next_pcs(tx_pcs_gid, DEV_ELEMENT_HSSI_8G_TX_PCS);
        rx_pcs_gid = next_pcs(rx_pcs_gid, DEV_ELEMENT_HSSI_8G_RX_PCS);
        if (tx_pcs_gid == DEV_ILLEGAL_GLOBAL_ID || rx_pcs_gid == DEV_ILLEGAL_GLOBAL_ID) break;
    }
    if (m_debug) ftk_msg_debug("%s create_pcie_hip_cluster_location .. DONE", ftk_dr_hssi_prefix.c_str());
}

// For every enabled CDR PLL not already inside a six-pack, gathers the TX CGBs that PLL drives on
// either CGB input. If there are any, it makes a new six-pack location holding each enabled CGB's
// TX channel cluster and that cluster's duplex RX neighbour.
void FTK_MODULE_HSSI_DR::create_special_locations_for_xn_restrictions() {
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_xn_restrictions", ftk_dr_hssi_prefix.c_str());
    const int num_plls = m_place_info->get_num_element(DEV_ELEMENT_CDR_PLL);
    int count = 0;
    for (int i = 0; i < num_plls; ++i) {
        const DEV_GLOBAL_ID cdr_pll_gid = m_place_info->get_global_id(DEV_ELEMENT_CDR_PLL, i);
        FTK_IE_UNLESS(cdr_pll_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(cdr_pll_gid)) continue;
        FPP_LOCATION* cdr_pll_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(cdr_pll_gid));
        // The PLL's location must exist and must be of the CDR PLL type.
        FTK_IE_UNLESS(cdr_pll_loc != 0 && cdr_pll_loc->type() == m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL));
        // A PLL already under a six-pack makes no new one.
        if (get_ancestor(cdr_pll_loc, HSSI_SIX_PACK_CLUSTER) != nullptr) continue;
        std::vector<unsigned int> tx_cgb_gids;
        // Both CGB inputs are searched into the same list.
        for (const int cgb_input : {4767, 4768})
            find_dst_blks(static_cast<unsigned int>(cdr_pll_gid), DB_OPORT_CLKCDR, 0, DEV_ELEMENT_HSSI_PMA_TX_CGB,
                          static_cast<DB_INPUT_PORT_TYPE>(cgb_input), 0, 5, tx_cgb_gids);
        if (tx_cgb_gids.empty()) continue;
        // count grows only when a six-pack is made, so names run _0, _1 and so on, with no gaps
        // for skipped PLLs.
        FPP_LOCATION* six_pack = create_location(
            HSSI_SIX_PACK_CLUSTER, std::string(HSSI_SIX_PACK_CLUSTER.cname()) + "_" + std::to_string(count), false);
        ++count;
        for (const unsigned int gid : tx_cgb_gids) {
            const DEV_GLOBAL_ID tx_cgb_gid = static_cast<DEV_GLOBAL_ID>(gid);
            FTK_IE_UNLESS(tx_cgb_gid != DEV_ILLEGAL_GLOBAL_ID);
            // A disabled CGB is skipped, so a six-pack whose CGBs are all disabled is made but
            // gets no children.
            if (!m_dev_die_info->is_global_id_enabled(tx_cgb_gid)) continue;
            FPP_LOCATION* tx_cgb_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_cgb_gid));
            FTK_IE_UNLESS(tx_cgb_loc != 0 &&
                          tx_cgb_loc->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB));
            FPP_LOCATION* tx_channel_cluster_loc = get_ancestor(tx_cgb_loc, HSSI_TX_CHANNEL_CLUSTER);
            FTK_IE_UNLESS(tx_channel_cluster_loc != 0);
            std::vector<FPP_LOCATION*> rx_channel_locs;
            find_dst_locs(tx_channel_cluster_loc, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN,
                          rx_channel_locs, 1);
            // Each TX channel must have exactly one duplex RX neighbour.
            FTK_IE_UNLESS_TEXT(rx_channel_locs.size() == 1, "Unable to find unique adjacent RX-channel loc");
            six_pack->add_child(tx_channel_cluster_loc);
            six_pack->add_child(rx_channel_locs.front());
        }
    }
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_xn_restrictions .. DONE", ftk_dr_hssi_prefix.c_str());
}

// Gives a CPRI_CHANNEL constant of 1 to each RX channel whose PLD PCS interface feeds no hard IP.
// It then does the same for each TX channel whose duplex RX partner's interface feeds none. The RX
// pass must run first, because it fills hip_serving for the TX pass.
void FTK_MODULE_HSSI_DR::create_special_locations_for_cpri() {
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_cpri", ftk_dr_hssi_prefix.c_str());
    const auto add_cpri_resource = [&](FPP_LOCATION* channel) {
        channel->add_resource(FPP_RESOURCE::create_constant(CPRI_CHANNEL, FPP_NULL, 1), true);
    };
    std::vector<DEV_GLOBAL_ID> hip_serving;
    const int num_rx = m_place_info->get_num_element(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
    for (int i = 0; i < num_rx; ++i) {
        const DEV_GLOBAL_ID rx_pld_pcs_if_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, i);
        FTK_IE_UNLESS(rx_pld_pcs_if_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(rx_pld_pcs_if_gid)) continue;
        std::vector<unsigned int> hips;
        // Reaching any of the three hard-IP inputs from this interface's output marks the
        // interface as serving a hard IP.
        for (const int hip_input : {4141, 4142, 4143})
            find_dst_blks(static_cast<unsigned int>(rx_pld_pcs_if_gid), static_cast<DB_OUTPUT_PORT_TYPE>(5827), 0,
                          DEV_ELEMENT_HD_BXLPE2_HIP_TOP, static_cast<DB_INPUT_PORT_TYPE>(hip_input), 0, 5, hips);
        if (!hips.empty()) {
            hip_serving.push_back(rx_pld_pcs_if_gid);
            continue;
        }
        FPP_LOCATION* rx_pld_pcs_if_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(rx_pld_pcs_if_gid));
        FTK_IE_UNLESS(rx_pld_pcs_if_loc != 0 &&
                      rx_pld_pcs_if_loc->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE));
        FPP_LOCATION* rx_channel = get_ancestor(rx_pld_pcs_if_loc, HSSI_RX_CHANNEL_CLUSTER);
        // An interface outside every RX channel cluster gets nothing.
        if (rx_channel != nullptr) add_cpri_resource(rx_channel);
    }
    const int num_tx = m_place_info->get_num_element(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    for (int i = 0; i < num_tx; ++i) {
        const DEV_GLOBAL_ID tx_pld_pcs_if_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, i);
        FTK_IE_UNLESS(tx_pld_pcs_if_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(tx_pld_pcs_if_gid)) continue;
        FPP_LOCATION* tx_pld_pcs_if_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(tx_pld_pcs_if_gid));
        FTK_IE_UNLESS(tx_pld_pcs_if_loc != 0 &&
                      tx_pld_pcs_if_loc->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE));
        FPP_LOCATION* tx_channel = get_ancestor(tx_pld_pcs_if_loc, HSSI_TX_CHANNEL_CLUSTER);
        if (tx_channel == nullptr) continue;
        std::vector<FPP_LOCATION*> rx_channel_locs;
        find_dst_locs(tx_channel, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN, rx_channel_locs, 1);
        FTK_IE_UNLESS_TEXT(rx_channel_locs.size() == 1, "Unable to find unique adjacent RX-channel loc");
        std::vector<FPP_LOCATION*> child_locs;
        for (FPP_LOCATION* child : rx_channel_locs.front()->children())
            if (child->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE))
                child_locs.push_back(child);
        // The partner RX cluster must hold exactly one PLD PCS interface, whose global id is then
        // compared with the hard-IP list.
        FTK_IE_UNLESS(child_locs.size() == 1);
        const DEV_GLOBAL_ID rx_gid = get_gid_from_fpp_location(child_locs.front());
        // The TX channel follows its partner: if the RX interface serves a hard IP, neither
        // channel gets the CPRI resource.
        if (std::find(hip_serving.begin(), hip_serving.end(), rx_gid) != hip_serving.end()) continue;
        add_cpri_resource(tx_channel);
    }
    if (m_debug) ftk_msg_debug("%s create_special_locations_for_cpri .. DONE", ftk_dr_hssi_prefix.c_str());
}
