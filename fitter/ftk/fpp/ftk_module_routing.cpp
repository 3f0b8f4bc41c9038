#include "fitter/ftk/fpp/ftk_module.h"

#include <algorithm>
#include <functional>
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

using FTK_RE_GID_SET = std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>>;

// Core wires: the walks stay out of the core routing, which is large and cyclic.
bool ftk_is_boundary_re_type(DEV_ELEMENT_ENUM element) {
    return element == DEV_ELEMENT_CORE_H_WIRE || element == DEV_ELEMENT_CORE_V_WIRE;
}

void ftk_find_locs_from_fpp_rr_node(FPP_RR_NODE* src_rr_node, const FPP_SYMBOL& dst_loc_type,
                                    const FPP_SYMBOL& dst_port, std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth,
                                    bool fanout) {
    FTK_IE_UNLESS_TEXT(src_rr_node != NULL, "src_rr_node");
    FTK_IE_UNLESS(max_rr_depth >= 0);
    const std::vector<FPP_RR_NODE*>& neighbours = fanout ? src_rr_node->fanout() : src_rr_node->fanin();
    for (FPP_RR_NODE* neighbour : neighbours) {
        FPP_LOCATION* location = neighbour->location();
        if (neighbour->port() == dst_port && location != NULL && location->type() == dst_loc_type) {
            dst_locs.push_back(location);
        }
        if (max_rr_depth > 0) {
            ftk_find_locs_from_fpp_rr_node(neighbour, dst_loc_type, dst_port, dst_locs, max_rr_depth - 1, fanout);
        }
    }
}

// One collecting walk: every element is entered at most once, at the depth of its first
// visit; an element met again at the last level is appended once more.
class FTK_RE_COLLECTOR {
public:
    FTK_RE_COLLECTOR(const FTK_MODULE& module, const DYGR_DIE_INFO* die_info, const DYGR_ROUTE_INFO* route_info,
                     DEV_ELEMENT_ENUM re_dev_type, int max_depth, bool fanout, std::vector<unsigned>& gid_vec)
        : m_module(module),
          m_die_info(die_info),
          m_route_info(route_info),
          m_re_dev_type(re_dev_type),
          m_max_depth(max_depth),
          m_fanout(fanout),
          m_gid_vec(gid_vec) {}

    // Only bits of that input port of the block of that type at the element's position.
    void restrict_to_port(DEV_ELEMENT_ENUM block_type, DB_INPUT_PORT_TYPE port_type) {
        m_port_restricted = true;
        m_block_type = block_type;
        m_port_type = port_type;
    }

    void walk(DEV_GLOBAL_ID gid, int depth) {
        if (depth > m_max_depth || m_visited.count(gid) != 0) return;
        m_visited.insert(gid);
        if (m_route_info->get_route_element(gid) == NULL) return;
        const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
        if (desc == NULL || desc->get_element_enum() == DEV_ELEMENT_INVALID) return;
        const DEV_GID_VECTOR& neighbours = m_fanout ? m_die_info->get_fanouts(gid) : m_die_info->get_fanins(gid);
        for (DEV_GLOBAL_ID neighbour : neighbours) {
            if (neighbour == DEV_ILLEGAL_GLOBAL_ID) continue;
            const DEV_ELEMENT_DESC* neighbour_desc = m_die_info->get_element_desc(neighbour);
            if (neighbour_desc == NULL || neighbour_desc->get_element_enum() == DEV_ELEMENT_INVALID) continue;
            const DEV_ELEMENT_ENUM neighbour_type = neighbour_desc->get_element_enum();
            const bool type_matches = m_re_dev_type == DEV_ELEMENT_INVALID || m_re_dev_type == neighbour_type;
            if (type_matches && m_visited.count(neighbour) == 0 && is_wanted_port_bit(neighbour)) {
                m_gid_vec.push_back(neighbour);
            }
            if (!ftk_is_boundary_re_type(neighbour_type)) walk(neighbour, depth + 1);
        }
    }

private:
    bool is_wanted_port_bit(DEV_GLOBAL_ID re_gid) const {
        if (!m_port_restricted) return true;
        const DEV_GLOBAL_ID blk_gid = m_module.get_block_gid_from_re_gid(re_gid, m_block_type);
        std::vector<unsigned> port_re_gids;
        m_module.get_blk_input_re_gids(blk_gid, m_port_type, &port_re_gids);
        return std::find(port_re_gids.begin(), port_re_gids.end(), re_gid) != port_re_gids.end();
    }

    const FTK_MODULE& m_module;
    const DYGR_DIE_INFO* m_die_info;
    const DYGR_ROUTE_INFO* m_route_info;
    DEV_ELEMENT_ENUM m_re_dev_type;
    int m_max_depth;
    bool m_fanout;
    std::vector<unsigned>& m_gid_vec;
    bool m_port_restricted = false;
    DEV_ELEMENT_ENUM m_block_type = DEV_ELEMENT_INVALID;
    DB_INPUT_PORT_TYPE m_port_type = DB_MAX_INPUT_PORT_TYPE;
    FTK_RE_GID_SET m_visited;
};

}  // namespace

void FTK_MODULE::create_re_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM re_dev_type,
                                                   const std::vector<MCF_DESTINATION_PORT>& dsts, int max_rr_depth,
                                                   bool stop_at_boundary_types, bool link_to_existing_re_nodes) {
    FTK_IE_UNLESS(re_dev_type != DEV_ELEMENT_INVALID);
    FTK_IE_UNLESS(max_rr_depth > 0);
    FTK_IE_UNLESS_TEXT(m_fpp_device != NULL, "m_fpp_device");
    const int num_res = m_route_info->get_num_element(re_dev_type);
    for (int i = 0; i < num_res; ++i) {
        const DEV_GLOBAL_ID re_gid = m_route_info->get_global_id(re_dev_type, i);
        FTK_IE_UNLESS(re_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_RR_NODE* re_gid_rr = create_rr_node_for_re(re_gid);
        YTL_HASH_SET_LITE<unsigned int> path(48);
        FPP_RR_NODE* reached = create_re_to_blk_routing_from_mcf_recursive(
            re_gid, dsts, max_rr_depth, &path, true, stop_at_boundary_types, link_to_existing_re_nodes);
        FTK_IE_UNLESS_TEXT(reached == NULL || reached == re_gid_rr, "Duplicate RR_NODEs found");
    }
}

void FTK_MODULE::create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                                    unsigned short src_port_index,
                                                    const std::vector<MCF_DESTINATION_PORT>& dsts, int max_rr_depth,
                                                    bool stop_at_boundary_types, bool link_to_existing_re_nodes) {
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(max_rr_depth > 0);
    FTK_IE_UNLESS_TEXT(m_fpp_device != NULL, "m_fpp_device");
    const int num_blocks = m_place_info->get_num_element(src_dev_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID src_blk_gid = m_place_info->get_global_id(src_dev_type, i);
        FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<unsigned> output_re_gids;
        get_blk_output_re_gids(src_blk_gid, src_port_type, &output_re_gids);
        if (!m_dev_die_info->is_global_id_enabled(src_blk_gid) || output_re_gids.empty()) continue;
        FPP_LOCATION* src_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(src_blk_gid));
        FTK_IE_UNLESS(src_loc != NULL);
        FTK_IE_UNLESS(src_port_index < output_re_gids.size());
        const int64_t src_output_re_gid = output_re_gids[src_port_index];

        const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier =
            oport_enum_to_symbol(src_loc->type(), src_port_type, src_port_index);
        FPP_LOCATION* carrier_loc = get_ancestor(src_loc, carrier.first);
        if (carrier_loc == NULL) continue;

        FPP_RR_NODE* src_port_rr = carrier_loc->rr_node(carrier.second);
        if (src_port_rr != NULL) {
            // A port node made apart from its routing element leads straight to it.
            if (src_port_rr->payload() != src_output_re_gid) {
                FTK_IE_UNLESS(src_port_rr->fanout().size() == 1);
                src_port_rr = src_port_rr->fanout().front();
            }
            FTK_IE_UNLESS(src_port_rr->payload() == src_output_re_gid);
        } else {
            src_port_rr = FPP_RR_NODE::create(carrier_loc, carrier.second);
            src_port_rr->set_payload(src_output_re_gid);
        }

        YTL_HASH_SET_LITE<unsigned int> path(48);
        FPP_RR_NODE* reached = create_re_to_blk_routing_from_mcf_recursive(
            static_cast<DEV_GLOBAL_ID>(src_output_re_gid), dsts, max_rr_depth, &path, true, stop_at_boundary_types,
            link_to_existing_re_nodes);
        FTK_IE_UNLESS_TEXT(reached == NULL || reached == src_port_rr, "Duplicate RR_NODEs found at OPORT");
    }
}

void FTK_MODULE::create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                                    unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                                    DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                                                    int max_rr_depth, bool stop_at_boundary_types,
                                                    bool link_to_existing_re_nodes) {
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    const std::vector<MCF_DESTINATION_PORT> dsts = {{dst_dev_type, dst_port_type, dst_port_index}};
    create_blk_to_blk_routing_from_mcf(src_dev_type, src_port_type, src_port_index, dsts, max_rr_depth,
                                       stop_at_boundary_types, link_to_existing_re_nodes);
}

FPP_RR_NODE* FTK_MODULE::create_re_to_blk_routing_from_mcf_recursive(DEV_GLOBAL_ID re_gid,
                                                                     const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                     int max_rr_depth,
                                                                     YTL_HASH_SET_LITE<unsigned int>* path,
                                                                     bool is_source, bool stop_at_boundary_types,
                                                                     bool link_to_existing_re_nodes) {
    FTK_IE_UNLESS(max_rr_depth >= 0);
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(re_gid);
    FTK_IE_UNLESS(re != NULL);
    FPP_RR_NODE* re_gid_rr = NULL;

    if (!is_source) {
        for (std::vector<MCF_DESTINATION_PORT>::const_iterator itr = dsts.begin(); itr != dsts.end(); ++itr) {
            FTK_IE_UNLESS(itr->dst_dev_type != DEV_ELEMENT_INVALID && itr->dst_port_type != DB_MAX_INPUT_PORT_TYPE);
            const DEV_GLOBAL_ID dst_blk_gid =
                m_place_info->get_global_id(itr->dst_dev_type, re->get_x(), re->get_y(), re->get_z());
            if (dst_blk_gid == DEV_ILLEGAL_GLOBAL_ID || !m_dev_die_info->is_global_id_enabled(dst_blk_gid)) continue;
            if (get_blk_input_re_dev_type(dst_blk_gid, itr->dst_port_type) != re->get_element_enum()) continue;
            std::vector<unsigned> input_re_gids;
            get_blk_input_re_gids(dst_blk_gid, itr->dst_port_type, &input_re_gids);
            if (input_re_gids.size() <= itr->dst_port_index || input_re_gids[itr->dst_port_index] != re_gid) continue;

            if (link_to_existing_re_nodes) {
                re_gid_rr = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
                continue;
            }
            FPP_LOCATION* dst_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(dst_blk_gid));
            FTK_IE_UNLESS(dst_loc != NULL);
            const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier =
                iport_enum_to_symbol(dst_loc->type(), itr->dst_port_type, itr->dst_port_index);
            FPP_LOCATION* dst_sub_cluster_loc = get_ancestor(dst_loc, carrier.first);
            FTK_IE_UNLESS(dst_sub_cluster_loc != NULL);
            FTK_IE_UNLESS(re_gid_rr == NULL);
            re_gid_rr = dst_sub_cluster_loc->rr_node(carrier.second);
            if (re_gid_rr == NULL) re_gid_rr = FPP_RR_NODE::create(dst_sub_cluster_loc, carrier.second);
            FTK_IE_UNLESS(re_gid_rr != NULL);
        }
    }

    if (max_rr_depth > 0 && !(stop_at_boundary_types && ftk_is_boundary_re_type(re->get_element_enum()))) {
        for (DEV_GLOBAL_ID dst_re_gid : m_die_info->get_fanouts(re_gid)) {
            FTK_IE_UNLESS(dst_re_gid != DEV_ILLEGAL_GLOBAL_ID);
            // Only the current path is guarded: other paths may pass this element again.
            if (path->find(dst_re_gid) != path->end()) continue;
            path->insert(dst_re_gid);
            FPP_RR_NODE* reached = create_re_to_blk_routing_from_mcf_recursive(
                dst_re_gid, dsts, max_rr_depth - 1, path, false, stop_at_boundary_types, link_to_existing_re_nodes);
            path->erase(path->find(dst_re_gid));
            if (reached == NULL) continue;
            FTK_IE_UNLESS_TEXT(
                re_gid_rr == NULL || re_gid_rr == m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid)),
                "re_gid_rr == NULL || re_gid_rr == m_fpp_device->get_rr_node_by_payload(re_gid)");
            re_gid_rr = create_rr_node_for_re(re_gid);
            if (!re_gid_rr->has_fanout(reached)) re_gid_rr->add_fanout(reached);
        }
    }
    return re_gid_rr;
}

void FTK_MODULE::find_locs_from_fpp_rr_graph(FPP_LOCATION* src_location, const FPP_SYMBOL src_port,
                                             const FPP_SYMBOL dst_loc_type, const FPP_SYMBOL dst_port,
                                             std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth, bool fanout) {
    FTK_IE_UNLESS_TEXT(src_location != NULL, "src_location");
    FTK_IE_UNLESS(src_port != FPP_NULL);
    FTK_IE_UNLESS(dst_port != FPP_NULL);
    FPP_RR_NODE* src_rr_node = src_location->rr_node(src_port);
    if (src_rr_node == NULL) return;
    ftk_find_locs_from_fpp_rr_node(src_rr_node, dst_loc_type, dst_port, dst_locs, max_rr_depth, fanout);
}

void FTK_MODULE::collect_res_in_fanin_by_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                              std::vector<unsigned>& gid_vec) const {
    FTK_IE_UNLESS(gid_vec.empty());
    FTK_IE_UNLESS(max_depth > 0);
    FTK_RE_COLLECTOR collector(*this, m_die_info, m_route_info, re_dev_type, max_depth, false, gid_vec);
    collector.walk(gid, 1);
}

void FTK_MODULE::collect_res_in_fanout_by_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                               std::vector<unsigned>& gid_vec) const {
    FTK_IE_UNLESS(gid_vec.empty());
    FTK_IE_UNLESS(max_depth > 0);
    FTK_RE_COLLECTOR collector(*this, m_die_info, m_route_info, re_dev_type, max_depth, true, gid_vec);
    collector.walk(gid, 1);
}

void FTK_MODULE::collect_res_in_fanout_by_port_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                                    std::vector<unsigned>& gid_vec, DEV_ELEMENT_ENUM block_type,
                                                    DB_INPUT_PORT_TYPE port_type) const {
    FTK_IE_UNLESS(gid_vec.empty());
    FTK_IE_UNLESS(max_depth > 0);
    FTK_RE_COLLECTOR collector(*this, m_die_info, m_route_info, re_dev_type, max_depth, true, gid_vec);
    collector.restrict_to_port(block_type, port_type);
    collector.walk(gid, 1);
}
