#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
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
    ftk_hssi_raise_shared_input_capacity(*this, device_context(), element, port, capacity, symbol_condition,
                                         always_print);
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
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& input : FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY) {
        const FPP_SYMBOL element_symbol = dev_element_enum_to_symbol(input.element);
        FPP_LOCATION* sub_location = ftk_hssi_contained_location(hssi_channel_cluster_location, element_symbol);
        if (sub_location == NULL) continue;
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            iport_enum_to_symbol(element_symbol, input.port, 0);
        FPP_RR_NODE* channel_node = sub_location->rr_node(carrier_port.second);
        if (channel_node == NULL) continue;
        FPP_RR_NODE* copy = FPP_RR_NODE::create(pll_channel_cluster_location, carrier_port.second);
        for (FPP_RR_NODE* fanin : channel_node->fanin()) fanin->add_fanout(copy);
    }
}

namespace {

using FTK_HSSI_DESTINATION_LIST = std::vector<MCF_DESTINATION_PORT>;

// The blocks the SNMM interface serves.
constexpr DEV_ELEMENT_ENUM s_hssi_snmm_served_blocks[] = {
    DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF,     DEV_ELEMENT_CDR_PLL,      DEV_ELEMENT_LC_PLL,
    DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, DEV_ELEMENT_HSSI_PMA_TX_ATT, DEV_ELEMENT_HSSI_PMA_RX_ATT,
    DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER,
};
constexpr int s_hssi_bonding_clock_output = 5800;
constexpr DEV_ELEMENT_ENUM s_hssi_iqtxrx_feed_re = static_cast<DEV_ELEMENT_ENUM>(877);

void ftk_hssi_add_destination(FTK_HSSI_DESTINATION_LIST& dsts, DEV_ELEMENT_ENUM element, int port,
                              unsigned short index = 0) {
    dsts.push_back(MCF_DESTINATION_PORT{element, static_cast<DB_INPUT_PORT_TYPE>(port), index});
}

template <size_t N>
void ftk_hssi_add_destinations(FTK_HSSI_DESTINATION_LIST& dsts, const FTK_HSSI_ELEMENT_INPUT_PORT_INFO (&table)[N]) {
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& d : table) ftk_hssi_add_destination(dsts, d.element, d.port, d.index);
}

}  // namespace

void FTK_MODULE_HSSI::create_routing_networks() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_routing_networks");
    if (m_debug) ftk_msg_debug("%s create_routing_networks", ftk_hssi_prefix.c_str());
    FTK_HSSI_DESTINATION_LIST dsts;

    // Reference clocks to the CDR and LC PLL reference muxes and the PMA auxiliary block.
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, port);
    // The LC PLL's third reference input is not a reference-clock destination.
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[0]);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[1]);
    for (unsigned short i = 0; i < FTK_HSSI_NUMBER_OF_REF_IQCLKS; ++i)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_AUX, DB_IPORT_PMA_AUX_CAL_CLK, i);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, 0, dsts, 35, false, false);

    dsts.clear();
    for (DB_INPUT_PORT_TYPE port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_TX_CGB, port);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_CDR_PLL, DB_OPORT_CLKCDR, 0, dsts, 5, false, false);
    const FTK_HSSI_DESTINATION_LIST clkcdr_mux_dsts = dsts;

    dsts.clear();
    for (const DB_INPUT_PORT_TYPE (&row)[FTK_HSSI_BONDED_CLK_COLUMNS] : FTK_HSSI_BONDED_CLK_IPORTS)
        ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_TX_CGB, row[0]);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_TX_CGB,
                                       static_cast<DB_OUTPUT_PORT_TYPE>(s_hssi_bonding_clock_output), 0, dsts, 40,
                                       false, false);

    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_LC_PLL, static_cast<DB_OUTPUT_PORT_TYPE>(6981), 0,
                                       clkcdr_mux_dsts, 5, false, false);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_LC_PLL, static_cast<DB_OUTPUT_PORT_TYPE>(6982), 0,
                                       DEV_ELEMENT_HSSI_PMA_TX_ATT_SER, static_cast<DB_INPUT_PORT_TYPE>(5959), 0, 20,
                                       false, false);
    create_routing_for_duplex_channels();
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_RX_ATT, static_cast<DB_OUTPUT_PORT_TYPE>(5792), 0,
                                       DEV_ELEMENT_HSSI_PMA_TX_ATT, static_cast<DB_INPUT_PORT_TYPE>(5973), 0, 20,
                                       false, false);

    // The PLD-PCS interfaces and the PCI Express hard IP.
    dsts.clear();
    for (int port = 4141; port <= 4148; ++port) ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, port);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5827),
                                       0, dsts, 5, false, false);
    for (int k = 0; k < 8; ++k)
        create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, static_cast<DB_OUTPUT_PORT_TYPE>(5264 + k),
                                           0, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,
                                           static_cast<DB_INPUT_PORT_TYPE>(4851), 0, 5, false, false);

    dsts.clear();
    for (DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_HSSI_REFCLK_DIVIDER})
        ftk_hssi_add_destination(dsts, element, DB_IPORT_PMA_BUF_SERIAL_CLK);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_AUX, static_cast<DB_OUTPUT_PORT_TYPE>(5759), 0, dsts, 35,
                                       false, false);

    dsts.clear();
    for (DEV_ELEMENT_ENUM element : s_hssi_snmm_served_blocks) ftk_hssi_add_destination(dsts, element, 3355);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_SNMM_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(4616), 0,
                                       dsts, 40, false, false);

    // Channel clock outputs to the PLL reference inputs, then no direct edges from the
    // clock lines into the PLL reference-clock selects.
    dsts.clear();
    ftk_hssi_add_destinations(dsts, FTK_HSSI_IQTXRX_DESTINATION_ARRAY);
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : FTK_HSSI_IQTXRX_SOURCE_ARRAY)
        create_routing_with_rotation_check(src.element, src.port, src.index, dsts, true, false);
    remove_direct_connection_from_re_to_block_iport(s_hssi_iqtxrx_feed_re, DEV_ELEMENT_PLL_REFCLK_SELECT,
                                                    DB_IPORT_IQTXRXCLK);

    dsts.clear();
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DB_IPORT_CDR_REFCLK_SELECT_IN1);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, DB_IPORT_CDR_REFCLK_SELECT_IN0);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[0]);
    ftk_hssi_add_destination(dsts, DEV_ELEMENT_LC_PLL, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY[1]);
    create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0, dsts, 35);

    if (m_enable_hssi_to_clkbuf) {
        dsts.clear();
        ftk_hssi_add_destinations(dsts, FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
        for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY)
            create_routing_with_rotation_check(src.element, src.port, src.index, dsts, true, true);
    }

    // The core clock network to the PCS clock inputs.
    dsts.clear();
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& input : FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY)
        ftk_hssi_add_destination(dsts, input.element, input.port);
    if (m_enable_all_clkbuf_to_hssi) ftk_hssi_add_destinations(dsts, FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY);
    create_re_to_blk_routing_from_mcf(DEV_ELEMENT_LABC, dsts, 9, false, false);

    create_routing_for_control_plane_bonding();
    create_location_id_to_control_plane_bonding_util_map();
    create_routing_for_lc_pll();
    if (m_enable_hssi_to_clkbuf) create_routing_for_hssi_to_core_routing();
    handle_multiple_tx_plls();
    handle_multiple_ref_clks();
    if (m_debug) ftk_msg_debug("%s create_routing_networks .. DONE", ftk_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI::create_routing_with_rotation_check(DEV_ELEMENT_ENUM src_dev_type, int src_port_type,
                                                         unsigned short src_port_index,
                                                         const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                         bool stop_at_boundary_types,
                                                         bool link_to_existing_re_nodes) {
    const DB_OUTPUT_PORT_TYPE port = static_cast<DB_OUTPUT_PORT_TYPE>(src_port_type);
    if (ftk_hssi_find_output_rotation_info({src_dev_type, port, src_port_index}) != nullptr)
        create_blk_to_blk_routing_from_mcf_for_output_port_rotation(src_dev_type, port, src_port_index, dsts, 35,
                                                                    stop_at_boundary_types, link_to_existing_re_nodes);
    else
        create_blk_to_blk_routing_from_mcf(src_dev_type, port, src_port_index, dsts, 35, stop_at_boundary_types,
                                           link_to_existing_re_nodes);
}

void FTK_MODULE_HSSI::create_blk_to_blk_routing_from_mcf_for_output_port_rotation(
    DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    const std::vector<MCF_DESTINATION_PORT>& dsts, int max_rr_depth, bool stop_at_boundary_types,
    bool link_to_existing_re_nodes) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(max_rr_depth > 0);
    const int num_blocks = m_place_info->get_num_element(src_dev_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID src_blk_gid = m_place_info->get_global_id(src_dev_type, i);
        FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<unsigned> output_re_gids;
        get_blk_output_re_gids(src_blk_gid, src_port_type, &output_re_gids);
        if (!m_dev_die_info->is_global_id_enabled(src_blk_gid) || output_re_gids.empty()) continue;
        FPP_LOCATION* src_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(src_blk_gid));
        if (src_loc == NULL) continue;
        FTK_IE_UNLESS(src_port_index < output_re_gids.size());
        const DEV_GLOBAL_ID src_re_gid = static_cast<DEV_GLOBAL_ID>(output_re_gids[src_port_index]);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            oport_enum_to_symbol(src_loc->type(), src_port_type, src_port_index);
        FPP_LOCATION* carrier = get_ancestor(src_loc, carrier_port.first);
        if (carrier == NULL) continue;
        YTL_HASH_SET_LITE<unsigned int> path(48);
        FPP_RR_NODE* reached = create_re_to_blk_routing_from_mcf_recursive(
            src_re_gid, dsts, max_rr_depth, &path, true, stop_at_boundary_types, link_to_existing_re_nodes);
        if (reached == NULL) continue;
        FPP_RR_NODE* port_rr = carrier->rr_node(carrier_port.second);
        if (port_rr == NULL) port_rr = FPP_RR_NODE::create(carrier, carrier_port.second);
        if (!port_rr->has_fanout(reached)) port_rr->add_fanout(reached);
    }
}

void FTK_MODULE_HSSI::create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type,
                                                                       DB_OUTPUT_PORT_TYPE src_port_type,
                                                                       unsigned short src_port_index,
                                                                       const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                       int max_rr_depth) {
    FTK_IE_UNLESS(src_dev_type == DEV_ELEMENT_PLL_OUTPUT_COUNTER && src_port_type == DB_OPORT_DIVCLK);
    FTK_IE_UNLESS(max_rr_depth > 0);
    const int num_blocks = m_place_info->get_num_element(src_dev_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID src_blk_gid = m_place_info->get_global_id(src_dev_type, i);
        FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<unsigned> output_re_gids;
        get_blk_output_re_gids(src_blk_gid, src_port_type, &output_re_gids);
        if (!m_dev_die_info->is_global_id_enabled(src_blk_gid) || output_re_gids.empty()) continue;
        FTK_IE_UNLESS(src_port_index < output_re_gids.size());
        const DEV_GLOBAL_ID src_re_gid = static_cast<DEV_GLOBAL_ID>(output_re_gids[src_port_index]);
        // Paths from a node another step or module made hang off that node.
        const bool had_node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(src_re_gid)) != NULL;
        YTL_HASH_SET_LITE<unsigned int> path(48);
        create_re_to_blk_routing_from_mcf_recursive(src_re_gid, dsts, max_rr_depth, &path, true, false, false);
        FPP_RR_NODE* re_rr = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(src_re_gid));
        if (had_node || re_rr == NULL) continue;
        FPP_LOCATION* src_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(src_blk_gid));
        FTK_IE_UNLESS(src_loc != NULL);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            oport_enum_to_symbol(src_loc->type(), src_port_type, src_port_index);
        FPP_LOCATION* carrier = get_ancestor(src_loc, carrier_port.first);
        if (carrier == NULL) continue;
        FPP_RR_NODE* port_rr = carrier->rr_node(carrier_port.second);
        FTK_IE_UNLESS_TEXT(port_rr != NULL, "The PLL_OUTPUT_COUNTER's DIVCLK port should already be created");
        FPP_RR_NODE* attach = port_rr;
        if (port_rr->fanout().size() == 2) {
            for (FPP_RR_NODE* fanout : port_rr->fanout())
                if (fanout->name() == port_rr->name() + "~phys") attach = fanout;
        }
        attach->add_fanout(re_rr);
    }
}

void FTK_MODULE_HSSI::create_routing_for_hssi_to_core_routing() {
    FTK_MODULE* clocks = dynamic_cast<FTK_MODULE*>(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());
    if (clocks == NULL) return;
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY) {
        const FPP_SYMBOL type = dev_element_enum_to_symbol(src.element);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port = oport_enum_to_symbol(type, src.port, src.index);
        for (FPP_LOCATION* loc : m_fpp_device->locations(type)) {
            const std::vector<FPP_LOCATION*> carriers = loc->ancestors(carrier_port.first);
            if (carriers.empty()) continue;
            FPP_LOCATION* carrier = carriers.front();
            FPP_RR_NODE* port_rr = carrier->rr_node(carrier_port.second);
            if (port_rr != NULL) ftk_clocks_module_add_fanin_to_core_routing_supernode(clocks, port_rr);
        }
    }
}
