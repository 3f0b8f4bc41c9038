/*
 * Builds routing-resource (RR) nodes and edges in the FPP device from the device's routing fabric,
 * and searches RR graphs and the fabric. The two create_*_routing_from_mcf entry points start from
 * every element of a type, or from every enabled block's output port. Each walks element fan-outs
 * within a hop budget and creates nodes only along branches that reach a destination block input,
 * linking each such element to the nodes it reaches. The walks run through ftk_walk_within_budget,
 * which calls a walker's enter, neighbours, follow, returned and leave hooks; FTK_RE_COLLECTOR and
 * the local WALK class are the two walkers here. The find_* calls search an existing RR graph for
 * locations with a given port type, and the collect_* calls gather element ids around a fabric
 * element.
 */
#include "fitter/ftk/fpp/ftk_module.h"

#include <algorithm>
#include <functional>
#include <set>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_walk_within_budget.h"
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

// Depth-first search over the existing RR graph with no visited set: the depth bound alone ends
// the recursion, and a location reached along several paths is appended once for each. Depth 0
// tests only direct neighbours. The source node itself is never tested.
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
    using NODE = DEV_GLOBAL_ID;
    using RESULT = bool;
    using NEIGHBOURS = DEV_GID_VECTOR;
    struct STATE {};

    // gid_vec belongs to the caller and is only appended to. A re_dev_type of DEV_ELEMENT_INVALID
    // collects neighbours of any type.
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

    // The walk from `gid`, which counts as depth 1.
    void walk(DEV_GLOBAL_ID gid) { ftk_walk_within_budget(*this, gid, m_max_depth - 1); }

    // `budget` is the maximum depth less the element's.
    bool enter(NODE gid, int budget, STATE*, RESULT*) {
        // The start is added to m_visited before any neighbour is checked, so it is never
        // collected itself. An element is marked visited even when it turns out not to be
        // expandable, so it is not tried again.
        if (budget < 0 || m_visited.count(gid) != 0) return false;
        m_visited.insert(gid);
        if (m_route_info->get_route_element(gid) == NULL) return false;
        const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
        // Elements with no route element or an invalid descriptor are not expanded, but follow may
        // already have collected them.
        return desc != NULL && desc->get_element_enum() != DEV_ELEMENT_INVALID;
    }
    const NEIGHBOURS& neighbours(NODE gid, const STATE&) const {
        return m_fanout ? m_die_info->get_fanouts(gid) : m_die_info->get_fanins(gid);
    }
    // Collection happens here, on the edge, and not in enter. A core wire can therefore be
    // collected while the walk never passes through it, because false stops the step.
    bool follow(NODE, STATE*, NODE neighbour) {
        if (neighbour == DEV_ILLEGAL_GLOBAL_ID) return false;
        const DEV_ELEMENT_DESC* neighbour_desc = m_die_info->get_element_desc(neighbour);
        if (neighbour_desc == NULL || neighbour_desc->get_element_enum() == DEV_ELEMENT_INVALID) return false;
        const DEV_ELEMENT_ENUM neighbour_type = neighbour_desc->get_element_enum();
        const bool type_matches = m_re_dev_type == DEV_ELEMENT_INVALID || m_re_dev_type == neighbour_type;
        if (type_matches && m_visited.count(neighbour) == 0 && is_wanted_port_bit(neighbour)) {
            m_gid_vec.push_back(neighbour);
        }
        return !ftk_is_boundary_re_type(neighbour_type);
    }
    void returned(NODE, STATE*, NODE, RESULT) const {}
    // The walk result is unused; everything collected goes to m_gid_vec.
    RESULT leave(NODE, int, STATE*) const { return false; }

private:
    // Maps the element to the block of m_block_type at the element's position, then checks whether
    // the element is among that block's input elements for m_port_type. The search is linear for
    // each neighbour.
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

// What the routing walk gives for an element: the node standing for it (null when no
// destination is reachable) and the hops to the nearest destination.
struct FTK_ROUTING_REACHED {
    FPP_RR_NODE* node = nullptr;
    FTK_WALK_MEMO::REACH reach;
};

}  // namespace

// For every element of re_dev_type, makes its RR node and walks its fan-outs. The path set starts
// fresh for each source, and is_source stops the start from matching itself as a destination. The
// walk must give back this same node or none; any other node for the element is an internal error.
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

// Skips blocks that are disabled, have no elements for the output port, or have no ancestor of the
// carrier type. src_port_index must fall within the block's output elements. The port node lives
// on the carrier ancestor and carries the output element id as payload, and the walk starts from
// that element.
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

        // The pair is the ancestor location type that carries the port, then the port symbol on
        // it.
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
            // A new port node gets the element id as payload, so the check after the walk can
            // compare against it.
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

// Single-destination form of the overload above.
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

// Returns the RR node for re_gid when some destination lies within max_rr_depth along its
// fan-outs, and null otherwise. Nodes are created bottom-up as the branches that reach
// destinations return.
FPP_RR_NODE* FTK_MODULE::create_re_to_blk_routing_from_mcf_recursive(DEV_GLOBAL_ID re_gid,
                                                                     const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                                     int max_rr_depth,
                                                                     YTL_HASH_SET_LITE<unsigned int>* path,
                                                                     bool is_source, bool stop_at_boundary_types,
                                                                     bool link_to_existing_re_nodes) {
    // A destination does not end its branch. An element met again with no more edges
    // left than an earlier expansion is not walked again: its node stands for it when
    // that expansion reached a destination within the edges left now.
    class WALK {
    public:
        using NODE = DEV_GLOBAL_ID;
        using RESULT = FTK_ROUTING_REACHED;
        using NEIGHBOURS = DEV_GID_VECTOR;
        struct STATE {
            // Set by find_destination, or in returned once some fan-out reaches a node.
            FPP_RR_NODE* node = nullptr;
            // The element is a destination that gave a node.
            bool found_here = false;
            // Through the element's fan-outs only.
            FTK_WALK_MEMO::REACH reach;
        };

        WALK(FTK_MODULE* module, const std::vector<MCF_DESTINATION_PORT>& dsts, YTL_HASH_SET_LITE<unsigned int>* path,
             bool is_source, bool stop_at_boundary_types, bool link_to_existing_re_nodes)
            : m_module(module),
              m_dsts(dsts),
              m_path(path),
              m_is_source(is_source),
              m_stop_at_boundary_types(stop_at_boundary_types),
              m_link_to_existing_re_nodes(link_to_existing_re_nodes) {}

        // Only the first element entered skips the destination test, because m_is_source is
        // cleared at once. A destination still returns its node when the budget is spent or the
        // element is a boundary wire that is not passed through.
        bool enter(NODE gid, int budget, STATE* state, RESULT* result) {
            FTK_MODULE& module = *m_module;
            FTK_IE_UNLESS_TEXT(budget >= 0, "max_rr_depth >= 0");
            const DYGR_ROUTE_ELEMENT* re = module.m_route_info->get_route_element(gid);
            FTK_IE_UNLESS(re != NULL);
            if (!m_is_source) find_destination(gid, re, state);
            m_is_source = false;
            // In linking mode with no existing node for the element, the match leaves the node
            // null and is treated as no destination.
            state->found_here = state->node != NULL;
            result->node = state->node;
            if (state->found_here) result->reach.hops = 0;
            if (budget <= 0 || (m_stop_at_boundary_types && ftk_is_boundary_re_type(re->get_element_enum())))
                return false;
            FTK_WALK_MEMO::REACH known;
            // A memo hit stops the expansion. The earlier expansion's reach is reused, and when
            // that reach found a destination within the budget left now, the node left for this
            // element is looked up by its payload.
            if (m_memo.covers(static_cast<uint64_t>(gid), budget, &known)) {
                if (known.found_within(budget)) {
                    result->node = module.m_fpp_device->rr_node_by_payload(static_cast<int64_t>(gid));
                }
                result->reach.add(known);
                return false;
            }
            // Registers this expansion and its budget; leave closes it with the reach gathered
            // from the fan-outs.
            state->reach = m_memo.expand(static_cast<uint64_t>(gid), budget);
            return true;
        }
        const NEIGHBOURS& neighbours(NODE gid, const STATE&) const { return m_module->m_die_info->get_fanouts(gid); }
        // m_path is the set of elements on the current path: an element is inserted here and
        // erased in returned, so that each cycle is cut once.
        bool follow(NODE, STATE*, NODE next) {
            FTK_IE_UNLESS_TEXT(next != DEV_ILLEGAL_GLOBAL_ID, "dst_re_gid != DEV_ILLEGAL_GLOBAL_ID");
            // Only the current path is guarded: other paths may pass this element again.
            if (m_path->find(next) != m_path->end()) return false;
            m_path->insert(next);
            return true;
        }
        void returned(NODE gid, STATE* state, NODE next, const RESULT& reached) {
            m_path->erase(m_path->find(next));
            // The child's reach is counted one hop further on, so it is seen from this element.
            state->reach.add(reached.reach.beyond());
            if (reached.node == NULL) return;
            FTK_MODULE& module = *m_module;
            FTK_IE_UNLESS_TEXT(state->node == NULL ||
                                   state->node == module.m_fpp_device->rr_node_by_payload(static_cast<int64_t>(gid)),
                               "re_gid_rr == NULL || re_gid_rr == m_fpp_device->get_rr_node_by_payload(re_gid)");
            // A node is made only once some fan-out reached a destination, so elements on dead-end
            // branches get no RR node. The has_fanout test keeps a single edge when this element
            // was already linked to the same node.
            state->node = module.create_rr_node_for_re(gid);
            if (!state->node->has_fanout(reached.node)) state->node->add_fanout(reached.node);
        }
        RESULT leave(NODE gid, int, STATE* state) {
            m_memo.expanded(static_cast<uint64_t>(gid), state->reach);
            RESULT result;
            result.node = state->node;
            result.reach = state->reach;
            // An element that is itself a destination reports zero hops, even when deeper
            // destinations were also found.
            if (state->found_here) result.reach.hops = 0;
            return result;
        }

    private:
        // For each destination, the element qualifies when a block of that type at the same x, y,
        // z is enabled, its input type for the port equals the element's type, and the element is
        // that port's dst_port_index-th input element. Outside linking mode at most one
        // destination may match, as the null check before assignment shows.
        void find_destination(DEV_GLOBAL_ID re_gid, const DYGR_ROUTE_ELEMENT* re, STATE* state) const {
            FTK_MODULE& module = *m_module;
            for (const MCF_DESTINATION_PORT& dst : m_dsts) {
                FTK_IE_UNLESS_TEXT(
                    dst.dst_dev_type != DEV_ELEMENT_INVALID && dst.dst_port_type != DB_MAX_INPUT_PORT_TYPE,
                    "itr->dst_dev_type != DEV_ELEMENT_INVALID && itr->dst_port_type != "
                    "DB_MAX_INPUT_PORT_TYPE");
                const DEV_GLOBAL_ID dst_blk_gid =
                    module.m_place_info->get_global_id(dst.dst_dev_type, re->get_x(), re->get_y(), re->get_z());
                if (dst_blk_gid == DEV_ILLEGAL_GLOBAL_ID || !module.m_dev_die_info->is_global_id_enabled(dst_blk_gid))
                    continue;
                if (module.get_blk_input_re_dev_type(dst_blk_gid, dst.dst_port_type) != re->get_element_enum())
                    continue;
                std::vector<unsigned> input_re_gids;
                module.get_blk_input_re_gids(dst_blk_gid, dst.dst_port_type, &input_re_gids);
                if (input_re_gids.size() <= dst.dst_port_index || input_re_gids[dst.dst_port_index] != re_gid) continue;

                if (m_link_to_existing_re_nodes) {
                    state->node = module.m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
                    continue;
                }
                FPP_LOCATION* dst_loc = module.m_fpp_device->location_by_payload(static_cast<int64_t>(dst_blk_gid));
                FTK_IE_UNLESS(dst_loc != NULL);
                const std::pair<FPP_SYMBOL, FPP_SYMBOL> carrier =
                    module.iport_enum_to_symbol(dst_loc->type(), dst.dst_port_type, dst.dst_port_index);
                FPP_LOCATION* dst_sub_cluster_loc = module.get_ancestor(dst_loc, carrier.first);
                FTK_IE_UNLESS(dst_sub_cluster_loc != NULL);
                FTK_IE_UNLESS_TEXT(state->node == NULL, "re_gid_rr == NULL");
                state->node = dst_sub_cluster_loc->rr_node(carrier.second);
                if (state->node == NULL) state->node = FPP_RR_NODE::create(dst_sub_cluster_loc, carrier.second);
                FTK_IE_UNLESS_TEXT(state->node != NULL, "re_gid_rr != NULL");
            }
        }

        FTK_MODULE* m_module;
        const std::vector<MCF_DESTINATION_PORT>& m_dsts;
        YTL_HASH_SET_LITE<unsigned int>* m_path;
        bool m_is_source;
        bool m_stop_at_boundary_types;
        bool m_link_to_existing_re_nodes;
        FTK_WALK_MEMO m_memo;
    };
    WALK walk(this, dsts, path, is_source, stop_at_boundary_types, link_to_existing_re_nodes);
    return ftk_walk_within_budget(walk, re_gid, max_rr_depth).node;
}

// Does nothing when the source location has no node for src_port; otherwise results are appended
// to dst_locs, with the duplicates described above.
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

// Breadth-first version that lists each location once. Round k inspects nodes k edges from the
// source, up to max_rr_depth + 1 edges. Example: depth 0 inspects only direct neighbours, the same
// as the recursive search, and depth 1 also inspects their neighbours. Results come in order of
// distance.
void FTK_MODULE::find_distinct_locs_from_fpp_rr_graph(FPP_LOCATION* src_location, const FPP_SYMBOL src_port,
                                                      const FPP_SYMBOL dst_loc_type, const FPP_SYMBOL dst_port,
                                                      std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth,
                                                      bool fanout) {
    FTK_IE_UNLESS_TEXT(src_location != NULL, "src_location");
    FTK_IE_UNLESS(src_port != FPP_NULL);
    FTK_IE_UNLESS(dst_port != FPP_NULL);
    FTK_IE_UNLESS(max_rr_depth >= 0);
    FPP_RR_NODE* src_rr_node = src_location->rr_node(src_port);
    if (src_rr_node == NULL) return;
    // A node is met first at its fewest edges from the source, so a node met again has
    // nothing new within the budget.
    std::set<const FPP_RR_NODE*, std::less<const FPP_RR_NODE*>, MEM_STL_ALLOCATOR<const FPP_RR_NODE*>> met;
    std::set<const FPP_LOCATION*, std::less<const FPP_LOCATION*>, MEM_STL_ALLOCATOR<const FPP_LOCATION*>> listed;
    std::vector<FPP_RR_NODE*> level{src_rr_node};
    for (int edges = 1; !level.empty() && edges - 1 <= max_rr_depth; ++edges) {
        std::vector<FPP_RR_NODE*> next_level;
        for (FPP_RR_NODE* node : level) {
            for (FPP_RR_NODE* neighbour : fanout ? node->fanout() : node->fanin()) {
                // The source is not in met at the start, so a cycle back to it inspects and
                // expands it once.
                if (!met.insert(neighbour).second) continue;
                next_level.push_back(neighbour);
                FPP_LOCATION* location = neighbour->location();
                if (neighbour->port() == dst_port && location != NULL && location->type() == dst_loc_type &&
                    listed.insert(location).second)
                    dst_locs.push_back(location);
            }
        }
        level.swap(next_level);
    }
}

// The start counts as depth 1. Example: max_depth 1 gives a budget of 0, so only the start's
// direct fan-ins that match are collected, and the start itself never is. gid_vec must arrive
// empty.
void FTK_MODULE::collect_res_in_fanin_by_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                              std::vector<unsigned>& gid_vec) const {
    FTK_IE_UNLESS(gid_vec.empty());
    FTK_IE_UNLESS(max_depth > 0);
    FTK_RE_COLLECTOR collector(*this, m_die_info, m_route_info, re_dev_type, max_depth, false, gid_vec);
    collector.walk(gid);
}

// Same as the fan-in form, but the walk follows fan-outs.
void FTK_MODULE::collect_res_in_fanout_by_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                               std::vector<unsigned>& gid_vec) const {
    FTK_IE_UNLESS(gid_vec.empty());
    FTK_IE_UNLESS(max_depth > 0);
    FTK_RE_COLLECTOR collector(*this, m_die_info, m_route_info, re_dev_type, max_depth, true, gid_vec);
    collector.walk(gid);
}

// Fan-out collection that also requires each collected element to be an input element of port_type
// on the block of block_type at its position.
void FTK_MODULE::collect_res_in_fanout_by_port_type(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM re_dev_type, int max_depth,
                                                    std::vector<unsigned>& gid_vec, DEV_ELEMENT_ENUM block_type,
                                                    DB_INPUT_PORT_TYPE port_type) const {
    FTK_IE_UNLESS(gid_vec.empty());
    FTK_IE_UNLESS(max_depth > 0);
    FTK_RE_COLLECTOR collector(*this, m_die_info, m_route_info, re_dev_type, max_depth, true, gid_vec);
    collector.restrict_to_port(block_type, port_type);
    collector.walk(gid);
}
