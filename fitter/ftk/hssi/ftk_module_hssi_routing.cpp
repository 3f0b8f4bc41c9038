#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/mem/mem.h"

namespace {

struct FTK_HSSI_RR_NODE_BY_ID {
    bool operator()(const FPP_RR_NODE* a, const FPP_RR_NODE* b) const { return a->id() < b->id(); }
};
using FTK_HSSI_RR_NODE_SET = std::set<FPP_RR_NODE*, FTK_HSSI_RR_NODE_BY_ID, MEM_STL_ALLOCATOR<FPP_RR_NODE*>>;

// A clock-select input that several PLLs or reference clocks may drive at once.
struct FTK_HSSI_SHARED_INPUT {
    DEV_ELEMENT_ENUM element;
    int port;
    int capacity;
    const char* symbol_condition;
    // The reference-clock lines are printed even without the debug flag.
    bool always_print;
};
constexpr FTK_HSSI_SHARED_INPUT s_hssi_multiple_tx_plls = {DEV_ELEMENT_HSSI_PMA_TX_CGB, 4769, 5,
                                                           "tx_cgb_symbol != FPP_NULL", false};
constexpr FTK_HSSI_SHARED_INPUT s_hssi_multiple_ref_clks = {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4698, 13,
                                                            "refclk_mux_symbol != FPP_NULL", true};

}  // namespace

void FTK_MODULE_HSSI::create_routing_for_duplex_channels() {
    if (m_debug) ftk_msg_debug("%s create_routing_for_duplex_channels", ftk_hssi_prefix.c_str());
    const int num_channels = m_place_info->get_num_element(DEV_ELEMENT_HSSI_PCS_CHANNEL);
    for (int i = 0; i < num_channels; ++i) {
        const DEV_GLOBAL_ID pcs_channel_gid = m_place_info->get_global_id(DEV_ELEMENT_HSSI_PCS_CHANNEL, i);
        FTK_IE_UNLESS(pcs_channel_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!m_dev_die_info->is_global_id_enabled(pcs_channel_gid)) continue;
        FPP_LOCATION* rx_channel_cluster_loc = NULL;
        FPP_LOCATION* tx_channel_cluster_loc = NULL;
        for (DEV_GLOBAL_ID subblk_gid = m_block_hierarchy_info->get_first_child(pcs_channel_gid);
             subblk_gid != DEV_ILLEGAL_GLOBAL_ID; subblk_gid = m_block_hierarchy_info->get_next_sibling(subblk_gid)) {
            FTK_IE_UNLESS(m_dev_die_info->is_global_id_enabled(subblk_gid));
            const DEV_ELEMENT_DESC* element_desc = m_dev_die_info->get_element_desc(subblk_gid);
            FTK_IE_UNLESS(element_desc != NULL);
            FPP_LOCATION* subblk_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(subblk_gid));
            if (subblk_loc == NULL) continue;
            if (subblk_loc->type() == dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_RX_PCS)) {
                FTK_IE_UNLESS(rx_channel_cluster_loc == NULL);
                rx_channel_cluster_loc = get_ancestor(subblk_loc, HSSI_RX_CHANNEL_CLUSTER);
                FTK_IE_UNLESS(rx_channel_cluster_loc != NULL);
            } else if (subblk_loc->type() == dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS)) {
                FTK_IE_UNLESS(tx_channel_cluster_loc == NULL);
                tx_channel_cluster_loc = get_ancestor(subblk_loc, HSSI_TX_CHANNEL_CLUSTER);
                FTK_IE_UNLESS(tx_channel_cluster_loc != NULL);
            }
        }
        FTK_IE_UNLESS(rx_channel_cluster_loc != NULL);
        FTK_IE_UNLESS(tx_channel_cluster_loc != NULL);
        FPP_RR_NODE* tx_out_rr = FPP_RR_NODE::create(tx_channel_cluster_loc, OPORT_TX_DUPLEX_OUT);
        FTK_IE_UNLESS(tx_out_rr != NULL);
        FPP_RR_NODE* rx_in_rr = FPP_RR_NODE::create(rx_channel_cluster_loc, IPORT_RX_DUPLEX_IN);
        FTK_IE_UNLESS(rx_in_rr != NULL);
        FPP_RR_NODE* rx_out_rr = FPP_RR_NODE::create(rx_channel_cluster_loc, OPORT_RX_DUPLEX_OUT);
        FTK_IE_UNLESS(rx_out_rr != NULL);
        FPP_RR_NODE* tx_in_rr = FPP_RR_NODE::create(tx_channel_cluster_loc, IPORT_TX_DUPLEX_IN);
        FTK_IE_UNLESS(tx_in_rr != NULL);
        tx_out_rr->add_fanout(rx_in_rr);
        rx_out_rr->add_fanout(tx_in_rr);
    }
    if (m_debug) ftk_msg_debug("%s create_routing_for_duplex_channels .. DONE", ftk_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI::remove_direct_connection_from_re_to_block_iport(DEV_ELEMENT_ENUM re_dev_type,
                                                                      DEV_ELEMENT_ENUM blk_dev_type,
                                                                      DB_INPUT_PORT_TYPE blk_port_type) {
    FTK_HSSI_RR_NODE_SET iport_nodes;
    const int num_blocks = m_place_info->get_num_element(blk_dev_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID blk_gid = m_place_info->get_global_id(blk_dev_type, i);
        std::vector<unsigned> input_re_gids;
        get_blk_input_re_gids(blk_gid, blk_port_type, &input_re_gids);
        for (unsigned re_gid : input_re_gids) {
            FPP_RR_NODE* node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
            if (node != NULL) iport_nodes.insert(node);
        }
    }
    const int num_res = m_route_info->get_num_element(re_dev_type);
    for (int i = 0; i < num_res; ++i) {
        const DEV_GLOBAL_ID re_gid = m_route_info->get_global_id(re_dev_type, i);
        FPP_RR_NODE* node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
        if (node == NULL) continue;
        const std::vector<FPP_RR_NODE*> fanouts = node->fanout();
        for (FPP_RR_NODE* fanout : fanouts)
            if (iport_nodes.count(fanout) != 0) node->remove_fanout(fanout);
    }
}

void FTK_MODULE_HSSI::raise_shared_input_capacity(DEV_ELEMENT_ENUM element, DB_INPUT_PORT_TYPE port, int capacity,
                                                  const char* symbol_condition, bool always_print) {
    const FPP_SYMBOL element_symbol = dev_element_enum_to_symbol(element);
    FTK_IE_UNLESS_TEXT(element_symbol != FPP_NULL, symbol_condition);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port = iport_enum_to_symbol(element_symbol, port, 0);
    const bool print = always_print || m_debug;
    for (FPP_LOCATION* loc : m_fpp_device->locations(element_symbol)) {
        FPP_LOCATION* current_sub_cluster_loc = get_ancestor(loc, carrier_port.first);
        FTK_IE_UNLESS(current_sub_cluster_loc != NULL);
        if (print) {
            ftk_msg_debug("Name of parent = %s", carrier_port.first.cname());
            ftk_msg_debug("Name of port = %s", carrier_port.second.cname());
            ftk_msg_debug("Name of dst_sub_clust_loc = %s", current_sub_cluster_loc->cname());
        }
        FPP_RR_NODE* current_rr_node = current_sub_cluster_loc->rr_node(carrier_port.second);
        FTK_IE_UNLESS(current_rr_node != NULL);
        if (always_print) ftk_msg_debug("Current Capacity of the RR_NODE = %d", current_rr_node->capacity());
        current_rr_node->set_capacity(capacity);
    }
}

void FTK_MODULE_HSSI::handle_multiple_tx_plls() {
    const FTK_HSSI_SHARED_INPUT& s = s_hssi_multiple_tx_plls;
    raise_shared_input_capacity(s.element, static_cast<DB_INPUT_PORT_TYPE>(s.port), s.capacity, s.symbol_condition,
                                s.always_print);
}

void FTK_MODULE_HSSI::handle_multiple_ref_clks() {
    const FTK_HSSI_SHARED_INPUT& s = s_hssi_multiple_ref_clks;
    raise_shared_input_capacity(s.element, static_cast<DB_INPUT_PORT_TYPE>(s.port), s.capacity, s.symbol_condition,
                                s.always_print);
}

namespace {

// The PCS clock inputs that the core clock network reaches, in order.
struct FTK_HSSI_PCS_CLOCK_INPUT {
    DEV_ELEMENT_ENUM element;
    int port;
};
constexpr FTK_HSSI_PCS_CLOCK_INPUT s_hssi_clkbuf_to_hssi_pcs_destinations[] = {
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 4856},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, 6052},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 4835},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, 6025},
};

// The first location of the type below `loc`, or null.
FPP_LOCATION* ftk_hssi_contained_location(const FPP_LOCATION* loc, FPP_SYMBOL type) {
    for (FPP_LOCATION* inside : loc->descendants(type))
        if (inside != loc) return inside;
    return nullptr;
}

}  // namespace

void FTK_MODULE_HSSI::create_routing_for_pll_channel_cluster_locations(const FPP_SYMBOL& cluster_type) {
    const FPP_SYMBOL tx_cgb_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    for (FPP_LOCATION* cluster : m_fpp_device->locations(cluster_type)) {
        FPP_LOCATION* tx_cgb_location = ftk_hssi_contained_location(cluster, tx_cgb_symbol);
        FTK_IE_UNLESS(tx_cgb_location != NULL);
        FPP_LOCATION* tx_channel_location = get_ancestor(tx_cgb_location, HSSI_TX_CHANNEL_CLUSTER);
        copy_pld_clk_routing_to_pll_channel_cluster_location(cluster, tx_channel_location);
        std::vector<FPP_LOCATION*> rx_channel_locations;
        find_dst_locs(tx_channel_location, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN,
                      rx_channel_locations, 1);
        FTK_IE_UNLESS_TEXT(rx_channel_locations.size() == 1, "Unable to find unique adjacent RX-channel loc");
        copy_pld_clk_routing_to_pll_channel_cluster_location(cluster, rx_channel_locations.front());
    }
}

void FTK_MODULE_HSSI::copy_pld_clk_routing_to_pll_channel_cluster_location(
    FPP_LOCATION* pll_channel_cluster_location, FPP_LOCATION* hssi_channel_cluster_location) {
    FTK_IE_UNLESS(pll_channel_cluster_location != NULL && hssi_channel_cluster_location != NULL);
    for (const FTK_HSSI_PCS_CLOCK_INPUT& input : s_hssi_clkbuf_to_hssi_pcs_destinations) {
        const FPP_SYMBOL element_symbol = dev_element_enum_to_symbol(input.element);
        FPP_LOCATION* sub_location = ftk_hssi_contained_location(hssi_channel_cluster_location, element_symbol);
        if (sub_location == NULL) continue;
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            iport_enum_to_symbol(element_symbol, static_cast<DB_INPUT_PORT_TYPE>(input.port), 0);
        FPP_RR_NODE* channel_node = sub_location->rr_node(carrier_port.second);
        if (channel_node == NULL) continue;
        FPP_RR_NODE* copy = FPP_RR_NODE::create(pll_channel_cluster_location, carrier_port.second);
        for (FPP_RR_NODE* fanin : channel_node->fanin()) fanin->add_fanout(copy);
    }
}
