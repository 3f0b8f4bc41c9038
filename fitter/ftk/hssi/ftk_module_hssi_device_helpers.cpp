/*
 * Device-model helpers for the transceiver module. They reshape the routing graph around LC PLL
 * reference clocks and close the routing nodes of disabled IQ clocks. They also find a channel's
 * duplex partner and a location's power region, count named routing elements along a route, and
 * list PMA triplets whose channels are all disabled. A power region is found by climbing from a
 * location to its HSSI_CHANNEL parent and matching that against the locations of the power-supply
 * table. The matched location's x then picks left or right.
 */
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_location.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

namespace {

// The fan-in element of an LC PLL reference clock driven by a reference-clock divider.
constexpr DEV_ELEMENT_ENUM s_hssi_refclk_divider_fanin = DEV_ELEMENT_HSSI_REFCLK_DIVIDER_RE;
// Raw input-port value for the hard-IP hard reset route, converted to a symbol when the route is
// added.
constexpr DB_INPUT_PORT_TYPE s_hssi_hip_hard_reset_iport = static_cast<DB_INPUT_PORT_TYPE>(5721);
// Channels per PMA triplet; a triplet counts as disabled only when this many of its channels are.
constexpr int s_hssi_triplet_channels = 3;

}  // namespace

// For each enabled LC PLL, moves every fan-in of its alternate reference-clock input that is not a
// reference-clock divider behind one new routing node carrying base_cost. Routes that do not come
// from a divider then pay that extra cost (5 by default), while divider fan-ins keep their direct
// edge.
void FTK_MODULE_HSSI::create_routing_for_lc_pll() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    // The router adds costs along a path, so none is negative, and INT_MAX closes a node.
    static const int base_cost =
        ftk_cfg_get_int_in_range("ftk_module_hssi_lc_pll_not_refclk_divider_base_cost", 5, 0, INT_MAX - 1);
    const FPP_SYMBOL refclk_port = m_symbol_table->lookup(DB_IPORT_LC_PLL_REFCLK_ALT);
    const int count = m_place_info->get_num_element(DEV_ELEMENT_LC_PLL);
    for (int n = 0; n < count; ++n) {
        const DEV_GLOBAL_ID gid = m_place_info->get_global_id(DEV_ELEMENT_LC_PLL, n);
        FTK_IE_UNLESS(gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(gid)) continue;
        FPP_LOCATION* location = m_fpp_device->location_by_payload(static_cast<int64_t>(gid));
        FTK_IE_UNLESS(location != NULL);
        // The copies: the edits below change both lists.
        const std::vector<FPP_RR_NODE*> rr_nodes = location->rr_nodes();
        for (FPP_RR_NODE* refclk_rr : rr_nodes) {
            if (refclk_rr->port() != refclk_port) continue;
            const std::vector<FPP_RR_NODE*> fanins = refclk_rr->fanin();
            // One new node per reference-clock node, made for the first fan-in that is moved and
            // shared by the rest. None is made when every fan-in is a divider.
            FPP_RR_NODE* new_rr = nullptr;
            for (FPP_RR_NODE* fanin_rr : fanins) {
                const DEV_GLOBAL_ID fanin_gid = get_gid_from_fpp_rr_node(fanin_rr);
                DEV_ELEMENT_ENUM fanin_element = DEV_ELEMENT_INVALID;
                if (fanin_gid != DEV_ILLEGAL_GLOBAL_ID) {
                    const DEV_ELEMENT_DESC* fanin_element_desc = m_dev_die_info->get_element_desc(fanin_gid);
                    FTK_IE_UNLESS(fanin_element_desc != NULL);
                    fanin_element = fanin_element_desc->get_element_enum();
                }
                // Fan-ins with no global id are treated as non-dividers and are moved.
                if (fanin_gid != DEV_ILLEGAL_GLOBAL_ID && fanin_element == s_hssi_refclk_divider_fanin) continue;
                if (new_rr == nullptr) {
                    new_rr = FPP_RR_NODE::create(m_fpp_device);
                    new_rr->set_cost(base_cost);
                    new_rr->add_fanout(refclk_rr);
                }
                // The fan-in loses its direct edge to the reference clock and now reaches it only
                // through the new node.
                fanin_rr->remove_fanout(refclk_rr);
                fanin_rr->add_fanout(new_rr);
            }
        }
    }
}

// Returns at once unless the device check passes. Otherwise it sets base cost INT_MAX on the
// routing node of each disabled IQ clock element, which closes that node to the router.
void FTK_MODULE_HSSI::close_disabled_iqclk_routing() {
    if (!is_g3es_2208c_device()) return;
    for (const DEV_GLOBAL_ID gid : get_disabled_iqclk_re_gids()) {
        FPP_RR_NODE* node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(gid));
        // Elements without a routing node are skipped.
        if (node != nullptr) node->set_base_cost(INT_MAX);
    }
}

// Returns the channel location of the other direction joined by the duplex ports: TX for an RX
// cluster, RX for a TX cluster. Returns null when there is none. More than one partner, or a
// source of any other type, is an internal error.
FPP_LOCATION* FTK_MODULE_HSSI::find_duplex_loc(FPP_LOCATION* src_loc) const {
    FTK_IE_UNLESS(src_loc != NULL);
    std::vector<FPP_LOCATION*> partners;
    const bool is_rx = src_loc->type() == HSSI_RX_CHANNEL_CLUSTER;
    if (is_rx) {
        find_dst_locs(src_loc, OPORT_RX_DUPLEX_OUT, HSSI_TX_CHANNEL_CLUSTER, IPORT_TX_DUPLEX_IN, partners, 1);
    } else {
        FTK_IE_UNLESS(src_loc->type() == HSSI_TX_CHANNEL_CLUSTER);
        find_dst_locs(src_loc, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN, partners, 1);
    }
    if (partners.empty()) return nullptr;
    if (partners.size() > 1)
        FTK_IE(is_rx ? "Unable to find unique TX from the RX of a duplex channel location"
                     : "Unable to find unique RX from the TX of a duplex channel location");
    return partners.front();
}

// Counts route nodes whose routing element sits in a block of blc_type and whose name, with any
// bracketed index removed, equals re_type_name ignoring case. Nodes without a global id, route
// element or block identifiers are skipped.
int FTK_MODULE_HSSI::find_number_of_routing_elements_of_blc_type(const std::vector<FPP_RR_NODE*>& rr_nodes,
                                                                  DEV_ELEMENT_ENUM blc_type,
                                                                  const char* re_type_name) const {
    FTK_IE_UNLESS(re_type_name != NULL);
    int count = 0;
    for (FPP_RR_NODE* rr : rr_nodes) {
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_rr_node(rr);
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
        if (re == nullptr) continue;
        DEV_ELEMENT_ENUM blc_element = DEV_ELEMENT_INVALID;
        std::string blc_name;
        if (!m_route_info->get_blc_identifiers(gid, &blc_element, &blc_name)) continue;
        if (blc_element != blc_type) continue;
        // Example: "REF_IQCLK_RE[3]" becomes "REF_IQCLK_RE". A name without '[' is kept whole,
        // since find returns npos.
        const std::string type_name = blc_name.substr(0, blc_name.find('['));
        if (gen_stricmp(type_name.c_str(), re_type_name) == 0) ++count;
    }
    return count;
}

void FTK_MODULE_HSSI::add_cvp_resource_to_pcie_hip(DEV_GLOBAL_ID pcie_hip_gid) {
    ftk_hssi_add_cvp_resource_to_pcie_hip(*this, device_context(), pcie_hip_gid);
}

void FTK_MODULE_HSSI::add_pcie_hip_hard_reset_route(DEV_GLOBAL_ID pcie_hip_gid) {
    ftk_hssi_add_pcie_hip_hard_reset_route(*this, device_context(), pcie_hip_gid,
                                           m_symbol_table->lookup(s_hssi_hip_hard_reset_iport));
}

DEV_POWER_REGION_ENUM FTK_MODULE_HSSI::get_power_region_for_loc(const FPP_LOCATION* loc) {
    FTK_IE_UNLESS(loc != 0);
    // Only x separates the regions: column 0 is left and any other column is right.
    return loc->x() == 0 ? DEV_POWER_REGION_HSSI_LEFT : DEV_POWER_REGION_HSSI_RIGHT;
}

// Returns the region of the power-supply location whose global id equals the HSSI_CHANNEL parent
// of loc. It is invalid when loc, its id, its parent or a match is missing.
DEV_POWER_REGION_ENUM FTK_MODULE_HSSI::find_power_region_for_hssi_location(FPP_LOCATION* loc,
                                                                          DEV_POWER_SUPPLY_ENUM supply) const {
    // The clock network's supply has the transmit buffers' regions.
    if (supply == DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK) supply = DEV_POWER_SUPPLY_HSSI_TX_BUFFER;
    if (loc == nullptr) return DEV_POWER_REGION_INVALID;
    const DEV_GLOBAL_ID gid = get_gid_from_fpp_location(loc);
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_POWER_REGION_INVALID;
    const DEV_GLOBAL_ID strip_gid = m_block_hierarchy_info->find_parent(gid, DEV_ELEMENT_HSSI_CHANNEL);
    if (strip_gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_POWER_REGION_INVALID;
    DEV_POWER_REGION_ENUM region = DEV_POWER_REGION_INVALID;
    // The outer loop stops at the first match, and only table entries of the requested supply are
    // searched.
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT && region == DEV_POWER_REGION_INVALID; ++i) {
        if (FTK_HSSI_POWER_SUPPLY[i] != supply) continue;
        for (FPP_LOCATION* power_loc : m_fpp_device->locations(FTK_HSSI_POWER_SUPPLY_SYMBOL[i])) {
            if (get_gid_from_fpp_location(power_loc) != strip_gid) continue;
            region = get_power_region_for_loc(power_loc);
            break;
        }
    }
    return region;
}

// True when every required voltage appears in legal, and also when the required list is empty.
// DEV_VOLTAGE_INVALID among the required values is an internal error.
bool FTK_MODULE_HSSI::are_all_power_values_acceptable(std::span<const DEV_VOLTAGE_ENUM> required,
                                                      std::span<const DEV_VOLTAGE_ENUM> legal) {
    for (DEV_VOLTAGE_ENUM valid_voltage : required) {
        FTK_IE_UNLESS(valid_voltage != DEV_VOLTAGE_INVALID);
        if (std::find(legal.begin(), legal.end(), valid_voltage) == legal.end()) return false;
    }
    return true;
}

// Writes the global ids of fully disabled PMA triplets into gids, at most count of them, in device
// order. It raises an internal error unless exactly count triplets are disabled.
void FTK_MODULE_HSSI::get_disabled_pma_triplet_gids(DEV_GLOBAL_ID* gids, int count) const {
    int disabled_triplets = 0;
    const int triplets = m_place_info->get_num_element(DEV_ELEMENT_HSSI_PMA_TRIPLET);
    for (int n = 0; n < triplets; ++n) {
        const DEV_GLOBAL_ID pma_triplet_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_PMA_TRIPLET, n);
        FTK_IE_UNLESS(pma_triplet_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_ELEMENT_DESC* pma_triplet_desc = m_dev_die_info->get_element_desc(pma_triplet_gid);
        FTK_IE_UNLESS_TEXT(pma_triplet_desc != nullptr &&
                               pma_triplet_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE),
                           "pma_triplet_desc->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE)");
        int disabled_channels = 0;
        for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(pma_triplet_gid);
             child != DEV_ILLEGAL_GLOBAL_ID; child = m_block_hierarchy_info->get_next_sibling(child)) {
            if (m_die_info->get_element_enum(child) == DEV_ELEMENT_HSSI_PMA_CHANNEL &&
                !m_dev_die_info->is_global_id_enabled(child))
                ++disabled_channels;
        }
        // A triplet with some but not all channels disabled falls through to an internal error.
        if (disabled_channels == 0) continue;
        if (disabled_channels == s_hssi_triplet_channels) {
            // The guard keeps extra triplets from writing past gids. They are still counted, so
            // the final check fails.
            if (disabled_triplets < count) gids[disabled_triplets] = pma_triplet_gid;
            ++disabled_triplets;
            continue;
        }
        FTK_IE("The three channels in the PMA triplet should be same status: enabled or disabled.");
    }
    if (disabled_triplets != count) FTK_IE("In G3ES2208C device, 4 PMA Triplet should be disabled");
}
