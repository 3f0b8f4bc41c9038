// The routing steps both transceiver modules share: block-to-block searches, duplex and
// control-plane bonding pseudo-connections, PLD clock copies onto PLL-channel clusters
// and the builders for rotated outputs and PLL counters.
#pragma once

#include <algorithm>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/dygr/dygr_route_info.h"
#include "host/mem/mem.h"

// Orders routing nodes by their id rather than by pointer value, so a set using it holds one entry
// per id: two distinct node objects with the same id count as one.
struct FTK_HSSI_RR_NODE_BY_ID {
    bool operator()(const FPP_RR_NODE* a, const FPP_RR_NODE* b) const { return a->id() < b->id(); }
};

// How far a chain output may wander through routing elements to the next block's input.
constexpr int FTK_HSSI_CP_BONDING_MAX_RR_DEPTH = 7;

// Depth-first search from one routing element along the die's fan-outs. It records each block of
// `dst_dev_type` whose input routing element at `dst_port_index` of `dst_port_type` is reached.
// `path_re_gids` holds only the elements on the current branch. The same block is appended once
// for every distinct route that reaches its input within the depth, so callers get duplicates if
// two routes exist.
template <class MODULE>
void ftk_hssi_find_dst_blks_recursive(const MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, unsigned int re_gid,
                                      DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
                                      unsigned short dst_port_index, int max_rr_depth,
                                      std::vector<unsigned int>& path_re_gids, std::vector<unsigned int>& dst_blk_gids,
                                      bool is_source) {
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(max_rr_depth >= 0);
    const DYGR_ROUTE_ELEMENT* re = c.route_info->get_route_element(re_gid);
    FTK_IE_UNLESS(re != NULL);
    // The early return keeps a null element from being dereferenced if the check above lets
    // execution go on.
    if (re == nullptr) return;
    // The only candidate is the destination-type block at the element's own x, y and z, or the
    // illegal id if none sits there.
    const DEV_GLOBAL_ID candidate = c.place_info->get_global_id(dst_dev_type, re->get_x(), re->get_y(), re->get_z());
    // `is_source` keeps the starting element from matching itself. The element must also be of the
    // routing kind that feeds the candidate's input port, not just share its coordinates.
    if (!is_source && candidate != DEV_ILLEGAL_GLOBAL_ID &&
        re->get_element_enum() == m.get_blk_input_re_dev_type(candidate, dst_port_type)) {
        // Another bit of the destination's input layer ends the branch too: nothing
        // leads on from an input.
        std::vector<unsigned> input_re_gids;
        m.get_blk_input_re_gids(candidate, dst_port_type, &input_re_gids);
        // A match needs the element at exactly `dst_port_index` in the block's input list. Another
        // bit of the same port ends the branch without a record. An index past the list's end also
        // records nothing.
        if (input_re_gids.size() > dst_port_index && input_re_gids[dst_port_index] == re_gid)
            dst_blk_gids.push_back(candidate);
        return;
    }
    // The depth counts hops. With a depth of 7 the search follows at most seven fan-out steps past
    // the start, and an element reached with 0 left is only tested, never expanded.
    if (max_rr_depth == 0) return;
    for (const DEV_GLOBAL_ID dst_re_gid : c.die_info->get_fanouts(re_gid)) {
        FTK_IE_UNLESS(dst_re_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (dst_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        // Skips elements already on the current branch so a loop cannot recurse forever. The
        // starting element is never on the list, so a loop back to it is followed again, bounded
        // only by the depth.
        if (std::find(path_re_gids.begin(), path_re_gids.end(), dst_re_gid) != path_re_gids.end()) continue;
        // Push before recursing and pop after, so `path_re_gids` always equals the current branch
        // and sibling branches may reuse the same elements.
        path_re_gids.push_back(dst_re_gid);
        ftk_hssi_find_dst_blks_recursive(m, c, dst_re_gid, dst_dev_type, dst_port_type, dst_port_index,
                                         max_rr_depth - 1, path_re_gids, dst_blk_gids, false);
        path_re_gids.pop_back();
    }
}

// Entry point of the search: picks the source block's output routing element at `src_port_index`
// and starts the recursion from it with `is_source` set. Results are appended to `dst_blk_gids`
// without clearing it, and a port with no routing elements leaves it unchanged.
template <class MODULE>
void ftk_hssi_find_dst_blks(const MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, unsigned int src_blk_gid,
                            DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
                            DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
                            unsigned short dst_port_index, int max_rr_depth, std::vector<unsigned int>& dst_blk_gids) {
    FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FTK_IE_UNLESS(src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(max_rr_depth > 0);
    std::vector<unsigned> src_re_gids;
    m.get_blk_output_re_gids(src_blk_gid, src_port_type, &src_re_gids);
    if (src_re_gids.empty()) return;
    FTK_IE_UNLESS(src_port_index < src_re_gids.size());
    std::vector<unsigned int> path_re_gids;
    ftk_hssi_find_dst_blks_recursive(m, c, src_re_gids[src_port_index], dst_dev_type, dst_port_type, dst_port_index,
                                     max_rr_depth, path_re_gids, dst_blk_gids, true);
}

// For each enabled PCS channel, finds the RX and TX 8G PCS placed beneath it and climbs to their
// channel clusters. It then links them with two pseudo-edges: TX duplex out to RX duplex in, and
// RX duplex out to TX duplex in. The PLL-channel-cluster step searches along the TX-out to RX-in
// pair and demands exactly one RX cluster, so it depends on these edges being made first.
template <class MODULE>
void ftk_hssi_create_routing_for_duplex_channels(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c) {
    if (c.debug) ftk_msg_debug("%s create_routing_for_duplex_channels", c.prefix->c_str());
    const FPP_SYMBOL rx_pcs = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_RX_PCS);
    const FPP_SYMBOL tx_pcs = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS);
    const int num_channels = c.place_info->get_num_element(DEV_ELEMENT_HSSI_PCS_CHANNEL);
    for (int i = 0; i < num_channels; ++i) {
        const DEV_GLOBAL_ID pcs_channel_gid = c.place_info->get_global_id(DEV_ELEMENT_HSSI_PCS_CHANNEL, i);
        FTK_IE_UNLESS(pcs_channel_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (!c.dev_die_info->is_global_id_enabled(pcs_channel_gid)) continue;
        FPP_LOCATION* rx_channel_cluster_loc = NULL;
        FPP_LOCATION* tx_channel_cluster_loc = NULL;
        for (DEV_GLOBAL_ID subblk_gid = c.hierarchy->get_first_child(pcs_channel_gid);
             subblk_gid != DEV_ILLEGAL_GLOBAL_ID; subblk_gid = c.hierarchy->get_next_sibling(subblk_gid)) {
            // Every child of an enabled channel must itself be enabled; a disabled child is an
            // internal error rather than being skipped.
            FTK_IE_UNLESS_TEXT(c.dev_die_info->is_global_id_enabled(subblk_gid),
                               "m_dev_die_info->is_global_id_enabled(subblk_gid)");
            const DEV_ELEMENT_DESC* element_desc = c.dev_die_info->get_element_desc(subblk_gid);
            FTK_IE_UNLESS(element_desc != NULL);
            FPP_LOCATION* subblk_loc = c.fpp_device->location_by_payload(static_cast<int64_t>(subblk_gid));
            // Sub-blocks without a placement location take no part; other sub-block kinds fall
            // through both branches.
            if (subblk_loc == NULL) continue;
            if (subblk_loc->type() == rx_pcs) {
                // A second RX PCS under the same channel is an internal error, since the cluster
                // found first would be overwritten.
                FTK_IE_UNLESS(rx_channel_cluster_loc == NULL);
                rx_channel_cluster_loc = m.get_ancestor(subblk_loc, m.HSSI_RX_CHANNEL_CLUSTER);
                FTK_IE_UNLESS(rx_channel_cluster_loc != NULL);
            } else if (subblk_loc->type() == tx_pcs) {
                FTK_IE_UNLESS(tx_channel_cluster_loc == NULL);
                tx_channel_cluster_loc = m.get_ancestor(subblk_loc, m.HSSI_TX_CHANNEL_CLUSTER);
                FTK_IE_UNLESS(tx_channel_cluster_loc != NULL);
            }
        }
        // Each enabled channel must yield both clusters; a channel missing either PCS location
        // fails here.
        FTK_IE_UNLESS(rx_channel_cluster_loc != NULL);
        FTK_IE_UNLESS(tx_channel_cluster_loc != NULL);
        FPP_RR_NODE* tx_out_rr = FPP_RR_NODE::create(tx_channel_cluster_loc, m.OPORT_TX_DUPLEX_OUT);
        FTK_IE_UNLESS(tx_out_rr != NULL);
        FPP_RR_NODE* rx_in_rr = FPP_RR_NODE::create(rx_channel_cluster_loc, m.IPORT_RX_DUPLEX_IN);
        FTK_IE_UNLESS(rx_in_rr != NULL);
        tx_out_rr->add_fanout(rx_in_rr);
        FPP_RR_NODE* rx_out_rr = FPP_RR_NODE::create(rx_channel_cluster_loc, m.OPORT_RX_DUPLEX_OUT);
        FTK_IE_UNLESS(rx_out_rr != NULL);
        FPP_RR_NODE* tx_in_rr = FPP_RR_NODE::create(tx_channel_cluster_loc, m.IPORT_TX_DUPLEX_IN);
        FTK_IE_UNLESS(tx_in_rr != NULL);
        rx_out_rr->add_fanout(tx_in_rr);
    }
    if (c.debug) ftk_msg_debug("%s create_routing_for_duplex_channels .. DONE", c.prefix->c_str());
}

// Cuts every existing edge from a routing element of `re_dev_type` to any input-port node of
// `blk_dev_type` blocks. It first gathers the port nodes of all such blocks, with no enabled
// check, then scans each routing element's node once.
template <class MODULE>
void ftk_hssi_remove_direct_connection_from_re_to_block_iport(const MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                                              DEV_ELEMENT_ENUM re_dev_type,
                                                              DEV_ELEMENT_ENUM blk_dev_type,
                                                              DB_INPUT_PORT_TYPE blk_port_type) {
    // Only `count` is used on this set, so the id ordering only matters for folding equal ids
    // together.
    std::set<FPP_RR_NODE*, FTK_HSSI_RR_NODE_BY_ID, MEM_STL_ALLOCATOR<FPP_RR_NODE*>> iport_nodes;
    const int num_blocks = c.place_info->get_num_element(blk_dev_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID blk_gid = c.place_info->get_global_id(blk_dev_type, i);
        std::vector<unsigned> input_re_gids;
        m.get_blk_input_re_gids(blk_gid, blk_port_type, &input_re_gids);
        for (unsigned re_gid : input_re_gids) {
            FPP_RR_NODE* node = c.fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
            if (node != NULL) iport_nodes.insert(node);
        }
    }
    const int num_res = c.route_info->get_num_element(re_dev_type);
    for (int i = 0; i < num_res; ++i) {
        const DEV_GLOBAL_ID re_gid = c.route_info->get_global_id(re_dev_type, i);
        FPP_RR_NODE* node = c.fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
        if (node == NULL) continue;
        // Takes a copy of the fan-out list because `remove_fanout` changes the node's own list,
        // which a loop over it directly could not survive.
        const std::vector<FPP_RR_NODE*> fanouts = node->fanout();
        for (FPP_RR_NODE* fanout : fanouts)
            if (iport_nodes.count(fanout) != 0) node->remove_fanout(fanout);
    }
}

// The first location of the type below `loc`, or null.
inline FPP_LOCATION* ftk_hssi_contained_location(const FPP_LOCATION* loc, FPP_SYMBOL type) {
    // Leaves out `loc` itself in case it is of the requested type and appears among its own
    // descendants.
    for (FPP_LOCATION* inside : loc->descendants(type))
        if (inside != loc) return inside;
    return nullptr;
}

// For each PLD clock input present in the HSSI channel cluster, makes a node of the same port
// symbol on the PLL channel cluster. The new node is fed by every driver of the channel's port
// node, so the copy shares the original's fan-ins but gets no fan-outs. Inputs whose element or
// port node is absent are skipped. Port index 0 is always used.
template <class MODULE>
void ftk_hssi_copy_pld_clk_routing(MODULE& m, FPP_LOCATION* pll_channel_cluster_location,
                                   FPP_LOCATION* hssi_channel_cluster_location,
                                   std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> pld_clock_inputs) {
    // This check also covers the TX channel passed in unchecked by the caller, since
    // `get_ancestor` may return null.
    FTK_IE_UNLESS(pll_channel_cluster_location != NULL && hssi_channel_cluster_location != NULL);
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& input : pld_clock_inputs) {
        const FPP_SYMBOL element_symbol = m.dev_element_enum_to_symbol(input.element);
        FPP_LOCATION* sub_location = ftk_hssi_contained_location(hssi_channel_cluster_location, element_symbol);
        if (sub_location == NULL) continue;
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port = m.iport_enum_to_symbol(element_symbol, input.port, 0);
        FPP_RR_NODE* channel_node = sub_location->rr_node(carrier_port.second);
        if (channel_node == NULL) continue;
        FPP_RR_NODE* copy = FPP_RR_NODE::create(pll_channel_cluster_location, carrier_port.second);
        for (FPP_RR_NODE* fanin : channel_node->fanin()) fanin->add_fanout(copy);
    }
}

// For each location of `cluster_type`, copies PLD clock inputs from two sources: the TX channel
// that holds its TX CGB, and the RX channel paired with it by the duplex pseudo-edge. The duplex
// routing must therefore already exist. A cluster without a TX CGB, or a TX channel with no RX
// channel or several, is an internal error.
template <class MODULE>
void ftk_hssi_create_routing_for_pll_channel_cluster_locations(
    MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, const FPP_SYMBOL& cluster_type,
    std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> pld_clock_inputs) {
    const FPP_SYMBOL tx_cgb_symbol = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    for (FPP_LOCATION* cluster : c.fpp_device->locations(cluster_type)) {
        FPP_LOCATION* tx_cgb_location = ftk_hssi_contained_location(cluster, tx_cgb_symbol);
        FTK_IE_UNLESS(tx_cgb_location != NULL);
        FPP_LOCATION* tx_channel_location = m.get_ancestor(tx_cgb_location, m.HSSI_TX_CHANNEL_CLUSTER);
        ftk_hssi_copy_pld_clk_routing(m, cluster, tx_channel_location, pld_clock_inputs);
        std::vector<FPP_LOCATION*> rx_channel_locations;
        ftk_hssi_find_dst_locs(tx_channel_location, m.OPORT_TX_DUPLEX_OUT, m.HSSI_RX_CHANNEL_CLUSTER,
                               m.IPORT_RX_DUPLEX_IN, rx_channel_locations, 1);
        FTK_IE_UNLESS_TEXT(rx_channel_locations.size() == 1, "Unable to find unique adjacent RX-channel loc");
        // The same cluster receives copies from both channels, so port symbols present in both
        // channels are copied twice onto it.
        ftk_hssi_copy_pld_clk_routing(m, cluster, rx_channel_locations.front(), pld_clock_inputs);
    }
}

// The channel cluster of an 8G PCS location: receive for an RX PCS, transmit otherwise.
template <class MODULE>
FPP_LOCATION* ftk_hssi_pcs_channel_cluster(const MODULE& m, FPP_LOCATION* pcs_loc) {
    const FPP_SYMBOL rx_pcs = m.dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_RX_PCS);
    return m.get_ancestor_with_type(pcs_loc,
                                    pcs_loc->type() == rx_pcs ? m.HSSI_RX_CHANNEL_CLUSTER : m.HSSI_TX_CHANNEL_CLUSTER);
}

// Gives an enabled 8G PCS block's channel cluster a control-plane bonding input node and output
// node, plus a free wire node on the device. It wires them as output to wire to input. The wire's
// first fan-out is thus its own channel's input, and the connect step later adds wire-to-wire
// edges from it.
template <class MODULE>
void ftk_hssi_create_control_plane_bonding_rr_node_for_pcs_blk(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                                               unsigned gid) {
    const DEV_GLOBAL_ID hssi_8g_pcs_blk_gid = static_cast<DEV_GLOBAL_ID>(gid);
    FTK_IE_UNLESS(hssi_8g_pcs_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* hssi_8g_pcs_loc = c.fpp_device->location_by_payload(static_cast<int64_t>(gid));
    FTK_IE_UNLESS(hssi_8g_pcs_loc != NULL);
    FPP_LOCATION* channel_cluster_loc = ftk_hssi_pcs_channel_cluster(m, hssi_8g_pcs_loc);
    FTK_IE_UNLESS(channel_cluster_loc != NULL);
    FPP_RR_NODE* iport_rr = FPP_RR_NODE::create(channel_cluster_loc, m.IPORT_CP_BONDING);
    FPP_RR_NODE* oport_rr = FPP_RR_NODE::create(channel_cluster_loc, m.OPORT_CP_BONDING);
    FPP_RR_NODE* wire = FPP_RR_NODE::create(c.fpp_device);
    wire->add_fanout(iport_rr);
    oport_rr->add_fanout(wire);
}

// The internal-error texts of one end of a control-plane wire.
struct FTK_HSSI_CP_WIRE_END {
    const char* loc;
    const char* cluster;
    const char* oport;
    const char* fanouts;
};
// The source and destination ends differ only in their `dst_` prefixes, which let a failure
// message name the failing side.
inline constexpr FTK_HSSI_CP_WIRE_END FTK_HSSI_CP_WIRE_SRC = {
    "hssi_8g_pcs_loc != NULL", "src_channel_cluster_loc != NULL", "src_channel_oport_rr != NULL",
    "src_channel_rr_fanouts.size() == 1"};
inline constexpr FTK_HSSI_CP_WIRE_END FTK_HSSI_CP_WIRE_DST = {
    "dst_hssi_8g_pcs_loc != NULL", "dst_channel_cluster_loc != NULL", "dst_channel_oport_rr != NULL",
    "dst_channel_rr_fanouts.size() == 1"};

// The wire node that the output node of the PCS block's channel cluster feeds, its only fan-out.
template <class MODULE>
FPP_RR_NODE* ftk_hssi_cp_bonding_wire(const MODULE& m, FPP_LOCATION* pcs_loc, const FTK_HSSI_CP_WIRE_END& end) {
    FTK_IE_UNLESS_TEXT(pcs_loc != NULL, end.loc);
    FPP_LOCATION* channel_cluster_loc = ftk_hssi_pcs_channel_cluster(m, pcs_loc);
    FTK_IE_UNLESS_TEXT(channel_cluster_loc != NULL, end.cluster);
    FPP_RR_NODE* channel_oport_rr = channel_cluster_loc->rr_node(m.OPORT_CP_BONDING);
    FTK_IE_UNLESS_TEXT(channel_oport_rr != NULL, end.oport);
    const std::vector<FPP_RR_NODE*>& channel_rr_fanouts = channel_oport_rr->fanout();
    // The output node's single fan-out is the wire made by the create step. Later edges go only
    // from wire to wire, so this stays true however many links are added.
    FTK_IE_UNLESS_TEXT(channel_rr_fanouts.size() == 1, end.fanouts);
    return channel_rr_fanouts.front();
}

// Links one enabled PCS block's bonding wire to the wire of the block its chain output reaches. It
// uses the module's destination search, limited to `FTK_HSSI_CP_BONDING_MAX_RR_DEPTH` hops. The
// source wire is resolved before the search, so a block lacking its wire fails even when no
// destination exists.
template <class MODULE>
void ftk_hssi_connect_control_plane_bonding_rr_nodes_based_on_mcf(
    MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, unsigned gid, DB_OUTPUT_PORT_TYPE src_port_type,
    unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
    unsigned short dst_port_index) {
    const DEV_GLOBAL_ID hssi_8g_pcs_blk_gid = static_cast<DEV_GLOBAL_ID>(gid);
    FTK_IE_UNLESS(hssi_8g_pcs_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
    FTK_IE_UNLESS(src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    FPP_RR_NODE* src_wire = ftk_hssi_cp_bonding_wire(
        m, c.fpp_device->location_by_payload(static_cast<int64_t>(gid)), FTK_HSSI_CP_WIRE_SRC);

    std::vector<unsigned int> dst_blk_gids;
    m.find_dst_blks(gid, src_port_type, src_port_index, dst_dev_type, dst_port_type, dst_port_index,
                    FTK_HSSI_CP_BONDING_MAX_RR_DEPTH, dst_blk_gids);
    // More than one destination is an internal error, including the same block found twice along
    // different routes; none simply means the chain ends here.
    FTK_IE_UNLESS(dst_blk_gids.size() == 0 || dst_blk_gids.size() == 1);
    if (dst_blk_gids.empty()) return;
    const DEV_GLOBAL_ID dst_gid = static_cast<DEV_GLOBAL_ID>(dst_blk_gids.front());
    // A disabled neighbour ends the wire chain.
    if (!c.dev_die_info->is_global_id_enabled(dst_gid)) return;
    src_wire->add_fanout(ftk_hssi_cp_bonding_wire(
        m, c.fpp_device->location_by_payload(static_cast<int64_t>(dst_gid)), FTK_HSSI_CP_WIRE_DST));
}

// Builds bonding wires for every enabled block of one 8G PCS kind, then links them in a second
// pass. Each block's two outputs are searched for inputs on blocks of that same kind, each at
// index 0.
template <class MODULE>
void ftk_hssi_create_control_plane_bonding_routing_for_pcs_blk_type(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                                                    DEV_ELEMENT_ENUM pcs_blk_type) {
    FTK_IE_UNLESS(pcs_blk_type == DEV_ELEMENT_HSSI_8G_TX_PCS || pcs_blk_type == DEV_ELEMENT_HSSI_8G_RX_PCS);
    const int count = c.place_info->get_num_element(pcs_blk_type);
    if (count < 1) return;
    for (int i = 0; i < count; ++i) {
        const DEV_GLOBAL_ID hssi_8g_pcs_blk_gid = c.place_info->get_global_id(pcs_blk_type, i);
        FTK_IE_UNLESS(hssi_8g_pcs_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (c.dev_die_info->is_global_id_enabled(hssi_8g_pcs_blk_gid))
            m.create_control_plane_bonding_rr_node_for_pcs_blk(hssi_8g_pcs_blk_gid);
    }
    // Every wire exists before the first edge between wires.
    for (int i = 0; i < count; ++i) {
        const DEV_GLOBAL_ID hssi_8g_pcs_blk_gid = c.place_info->get_global_id(pcs_blk_type, i);
        FTK_IE_UNLESS(hssi_8g_pcs_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        // Disabled blocks are skipped here as in the first pass, since they have no wire to start
        // from.
        if (!c.dev_die_info->is_global_id_enabled(hssi_8g_pcs_blk_gid)) continue;
        m.connect_control_plane_bonding_rr_nodes_based_on_mcf(hssi_8g_pcs_blk_gid,
                                                              static_cast<DB_OUTPUT_PORT_TYPE>(5598), 0, pcs_blk_type,
                                                              static_cast<DB_INPUT_PORT_TYPE>(4522), 0);
        m.connect_control_plane_bonding_rr_nodes_based_on_mcf(hssi_8g_pcs_blk_gid,
                                                              static_cast<DB_OUTPUT_PORT_TYPE>(5597), 0, pcs_blk_type,
                                                              static_cast<DB_INPUT_PORT_TYPE>(4523), 0);
    }
}

// Each transceiver source that reaches a clock buffer joins the clock module's core
// routing supernode; `skip` leaves some outputs out.
template <class MODULE>
void ftk_hssi_create_routing_for_hssi_to_core_routing(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                                      std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> sources,
                                                      bool (*skip)(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO&)) {
    // Without a clocks module of type `FTK_MODULE`, nothing joins the supernode and the step is
    // silent.
    FTK_MODULE* clocks = dynamic_cast<FTK_MODULE*>(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());
    if (clocks == NULL) return;
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : sources) {
        // A null `skip` keeps every source.
        if (skip != nullptr && skip(src)) continue;
        const FPP_SYMBOL type = m.dev_element_enum_to_symbol(src.element);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port = m.oport_enum_to_symbol(type, src.port, src.index);
        // Every placed location of the source's element kind is tried; no nodes are created here,
        // only existing carrier port nodes are added.
        for (FPP_LOCATION* loc : c.fpp_device->locations(type)) {
            const std::vector<FPP_LOCATION*> carriers = loc->ancestors(carrier_port.first);
            if (carriers.empty()) continue;
            // The carrier is the first ancestor of the carrier type that `ancestors` returns.
            FPP_RR_NODE* port_rr = carriers.front()->rr_node(carrier_port.second);
            if (port_rr != NULL) ftk_clocks_module_add_fanin_to_core_routing_supernode(clocks, port_rr);
        }
    }
}

// `visit(blk_gid, output_re_gids)` for each enabled block of the type whose output has
// routing elements, in device order.
template <class MODULE, class VISIT>
void ftk_hssi_for_each_enabled_output_blk(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, DEV_ELEMENT_ENUM blk_type,
                                          DB_OUTPUT_PORT_TYPE port_type, VISIT visit) {
    const int num_blocks = c.place_info->get_num_element(blk_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID src_blk_gid = c.place_info->get_global_id(blk_type, i);
        FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<unsigned> output_re_gids;
        m.get_blk_output_re_gids(src_blk_gid, port_type, &output_re_gids);
        // Blocks are visited in index order; the output list is fetched first, so an enabled block
        // with an empty port is also skipped.
        if (!c.dev_die_info->is_global_id_enabled(src_blk_gid) || output_re_gids.empty()) continue;
        visit(src_blk_gid, output_re_gids);
    }
}

// `walk(re_gid, dsts, depth, path, stop, link)` is the module's routing walk from one
// routing element, the node it made or null.
template <class MODULE, class WALK>
void ftk_hssi_create_blk_to_blk_routing_for_output_port_rotation(
    MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c, WALK walk, DEV_ELEMENT_ENUM src_dev_type,
    DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index, const std::vector<MCF_DESTINATION_PORT>& dsts,
    int max_rr_depth, bool stop_at_boundary_types, bool link_to_existing_re_nodes) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(max_rr_depth > 0);
    const auto from_blk = [&](DEV_GLOBAL_ID src_blk_gid, const std::vector<unsigned>& output_re_gids) {
        FPP_LOCATION* src_loc = c.fpp_device->location_by_payload(static_cast<int64_t>(src_blk_gid));
        if (src_loc == NULL) return;
        FTK_IE_UNLESS(src_port_index < output_re_gids.size());
        const DEV_GLOBAL_ID src_re_gid = static_cast<DEV_GLOBAL_ID>(output_re_gids[src_port_index]);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            m.oport_enum_to_symbol(src_loc->type(), src_port_type, src_port_index);
        FPP_LOCATION* carrier = m.get_ancestor(src_loc, carrier_port.first);
        // Checked before the walk, so no routing is built from a block whose port cannot be
        // attached.
        if (carrier == NULL) return;
        YTL_HASH_SET_LITE<unsigned int> path(48);
        FPP_RR_NODE* reached =
            walk(src_re_gid, dsts, max_rr_depth, &path, stop_at_boundary_types, link_to_existing_re_nodes);
        if (reached == NULL) return;
        FPP_RR_NODE* port_rr = carrier->rr_node(carrier_port.second);
        if (port_rr == NULL) port_rr = FPP_RR_NODE::create(carrier, carrier_port.second);
        // The `has_fanout` test keeps a repeated run, or two sources reaching the same node, from
        // adding a parallel edge.
        if (!port_rr->has_fanout(reached)) port_rr->add_fanout(reached);
    };
    ftk_hssi_for_each_enabled_output_blk(m, c, src_dev_type, src_port_type, from_blk);
}

// Runs the walk from each enabled PLL output counter's DIVCLK routing element and ignores its
// return value. The routing element's node is looked up afterwards, and only a node that the walk
// itself made is attached to the counter's already existing DIVCLK port node.
template <class MODULE, class WALK>
void ftk_hssi_create_pll_output_counter_to_blk_routing_from_mcf(MODULE& m, const FTK_HSSI_DEVICE_CONTEXT& c,
                                                                WALK walk, DEV_ELEMENT_ENUM src_dev_type,
                                                                DB_OUTPUT_PORT_TYPE src_port_type,
                                                                unsigned short src_port_index,
                                                                const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                int max_rr_depth) {
    FTK_IE_UNLESS(src_dev_type == DEV_ELEMENT_PLL_OUTPUT_COUNTER && src_port_type == DB_OPORT_DIVCLK);
    FTK_IE_UNLESS(max_rr_depth > 0);
    const auto from_blk = [&](DEV_GLOBAL_ID src_blk_gid, const std::vector<unsigned>& output_re_gids) {
        FTK_IE_UNLESS(src_port_index < output_re_gids.size());
        const DEV_GLOBAL_ID src_re_gid = static_cast<DEV_GLOBAL_ID>(output_re_gids[src_port_index]);
        // Paths from a node another step or module made hang off that node.
        const bool had_node = c.fpp_device->rr_node_by_payload(static_cast<int64_t>(src_re_gid)) != NULL;
        YTL_HASH_SET_LITE<unsigned int> path(48);
        // Both flags are false here, unlike the rotation builder, which passes its caller's
        // choices.
        walk(src_re_gid, dsts, max_rr_depth, &path, false, false);
        FPP_RR_NODE* re_rr = c.fpp_device->rr_node_by_payload(static_cast<int64_t>(src_re_gid));
        // No node after the walk means nothing was built; a node that existed before is already
        // attached elsewhere.
        if (had_node || re_rr == NULL) return;
        FPP_LOCATION* src_loc = c.fpp_device->location_by_payload(static_cast<int64_t>(src_blk_gid));
        // A missing location is an internal error here, where the rotation builder simply skips
        // the block.
        FTK_IE_UNLESS(src_loc != NULL);
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier_port =
            m.oport_enum_to_symbol(src_loc->type(), src_port_type, src_port_index);
        FPP_LOCATION* carrier = m.get_ancestor(src_loc, carrier_port.first);
        if (carrier == NULL) return;
        FPP_RR_NODE* port_rr = carrier->rr_node(carrier_port.second);
        FTK_IE_UNLESS_TEXT(port_rr != NULL, "The PLL_OUTPUT_COUNTER's DIVCLK port should already be created");
        FPP_RR_NODE* attach = port_rr;
        // The attach point moves only when the port has exactly two fan-outs and one is named
        // after the port plus `~phys`. For example, port `X` with fan-outs `X~phys` and `Y`
        // attaches from `X~phys`. With one, three, or two unmatched fan-outs, the port node itself
        // is used.
        if (port_rr->fanout().size() == 2) {
            for (FPP_RR_NODE* fanout : port_rr->fanout())
                if (fanout->name() == port_rr->name() + "~phys") attach = fanout;
        }
        attach->add_fanout(re_rr);
    };
    ftk_hssi_for_each_enabled_output_blk(m, c, src_dev_type, src_port_type, from_blk);
}
