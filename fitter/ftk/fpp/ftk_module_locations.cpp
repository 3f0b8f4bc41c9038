/*
 * Builds FPP locations for device blocks and groups them under cluster locations. A location is
 * created from types and a name, or from a gid whose element supplies its name, cell types,
 * payload and coordinates, and it can be grown down the block hierarchy. create_clustered_location
 * puts two locations, or ancestors chosen for them, under one parent of the cluster type, reusing
 * a parent that one side already has. Two walks find the pairs: one over the FPP routing graph
 * from each source location's port, one over the device routing graph from each enabled source
 * block's output bit. Both are bounded by max_rr_depth and pruned by a budget memo, and the
 * caller's num_clusters counter numbers new clusters.
 */
#include "fitter/ftk/fpp/ftk_module.h"

#include <algorithm>
#include <list>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_walk_within_budget.h"
#include "host/cfg/cfg.h"
#include "host/dstr/dstr_translator.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

using FTK_LOCATION_LIST = std::list<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;

// Joining a cluster makes it exclusive when either side is, so that merging never puts
// an exclusive block's cells together with others.
void ftk_join_cluster(FPP_LOCATION* cluster, FPP_LOCATION* child, bool relax_merging_restrictions) {
    // With the relax flag on, joining leaves the cluster's shareability as it was.
    if (!relax_merging_restrictions && (!cluster->is_shareable() || !child->is_shareable())) {
        cluster->set_shareable(false);
    }
    cluster->add_child(child);
}

}  // namespace

FPP_LOCATION* FTK_MODULE::create_location(const std::vector<FPP_SYMBOL>& types, const std::string& name,
                                          bool exclusive) {
    FTK_IE_UNLESS_TEXT(m_fpp_device != NULL, "m_fpp_device");
    FPP_LOCATION* location = FPP_LOCATION::create(m_fpp_device);
    location->set_name(name);
    location->set_types(types);
    // Only a non-exclusive location is marked shareable; an exclusive one keeps whatever
    // shareability FPP_LOCATION::create gives it.
    if (!exclusive) location->set_shareable(true);
    return location;
}

FPP_LOCATION* FTK_MODULE::create_location(const FPP_SYMBOL type, const std::string& name, bool exclusive) {
    const std::vector<FPP_SYMBOL> types(1, type);
    return create_location(types, name, exclusive);
}

FPP_LOCATION* FTK_MODULE::create_location_with_gid(const std::vector<FPP_SYMBOL>& types, DEV_GLOBAL_ID gid,
                                                   bool exclusive) {
    // gid must have an element description. The name comes from create_fpp_name_for_location, and
    // set_gid_on_location then requires gid to be a place block, storing it as payload along with
    // the block's coordinates.
    const DEV_ELEMENT_DESC* dev_element_desc = m_die_info->get_element_desc(gid);
    FTK_IE_UNLESS_TEXT(dev_element_desc != NULL, "dev_element_desc");
    const DEV_ELEMENT_ENUM dev_element = dev_element_desc->get_element_enum();
    FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);
    std::string name;
    create_fpp_name_for_location(dev_element, gid, name);
    FPP_LOCATION* location = create_location(types, name, exclusive);
    set_gid_on_location(location, gid);
    return location;
}

FPP_LOCATION* FTK_MODULE::create_location_with_gid(const FPP_SYMBOL type, DEV_GLOBAL_ID gid, bool exclusive) {
    const std::vector<FPP_SYMBOL> types(1, type);
    return create_location_with_gid(types, gid, exclusive);
}

FPP_LOCATION* FTK_MODULE::create_location(DEV_GLOBAL_ID gid, bool exclusive, bool report_if_unmapped) {
    const DEV_ELEMENT_DESC* dev_element_desc = m_die_info->get_element_desc(gid);
    FTK_IE_UNLESS_TEXT(dev_element_desc != NULL, "dev_element_desc");
    const DEV_ELEMENT_ENUM dev_element = dev_element_desc->get_element_enum();
    FTK_IE_UNLESS(dev_element != DEV_ELEMENT_INVALID);
    std::vector<FPP_SYMBOL> types;
    get_cell_type_symbols_from_dev_element(dev_element, types);
    // An element that maps to no cell types yields NULL, reported only when report_if_unmapped is
    // set, so callers can probe elements without errors.
    if (!types.empty()) return create_location_with_gid(types, gid, exclusive);
    if (report_if_unmapped) {
        const std::string element_name = DSTR_TRANSLATOR::get_instance()->get_debug_string(dev_element);
        FTK_IE(stl_sprintf("Unknown DEV_ELEMENT_ENUM %s (%d)", element_name.c_str(), static_cast<int>(dev_element))
                   .c_str());
    }
    return NULL;
}

FPP_LOCATION* FTK_MODULE::create_location_recursively(DEV_GLOBAL_ID gid, bool exclusive, bool children_exclusive,
                                                      bool report_if_unmapped) {
    FPP_LOCATION* location = create_location(gid, exclusive, report_if_unmapped);
    if (location == NULL) return NULL;
    for (DEV_GLOBAL_ID child = m_block_hierarchy_info->get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
         child = m_block_hierarchy_info->get_next_sibling(child)) {
        // This three-argument call resolves to the overload that passes children_exclusive as both
        // flags, so every level below gid, not only its direct children, uses children_exclusive.
        // A child with no mapped cell types returns NULL and its whole subtree is left out.
        FPP_LOCATION* child_location = create_location_recursively(child, children_exclusive, report_if_unmapped);
        if (child_location != NULL) location->add_child(child_location);
    }
    return location;
}

FPP_LOCATION* FTK_MODULE::create_location_recursively(DEV_GLOBAL_ID gid, bool exclusive, bool report_if_unmapped) {
    // gid and every level below it get the same exclusivity.
    return create_location_recursively(gid, exclusive, exclusive, report_if_unmapped);
}

FPP_LOCATION* FTK_MODULE::get_ancestor_with_type(FPP_LOCATION* loc, const FPP_SYMBOL type) const {
    FTK_IE_UNLESS(loc != NULL);
    if (type == FPP_NULL) return NULL;
    const std::vector<FPP_LOCATION*> parent_locs = loc->ancestors(type);
    if (parent_locs.empty()) return NULL;
    // More than one ancestor of the type logs each ancestor's id before the check fails.
    if (parent_locs.size() > 1) {
        ftk_msg_debug("FTK_MODULE::get_ancestor_with_type() found multiple ancestors for %s with type %s", loc->cname(),
                      type.cname());
        for (FPP_LOCATION* temp_loc : parent_locs) {
            FTK_IE_UNLESS_TEXT(temp_loc != NULL, "temp_loc");
            ftk_msg_debug("\tAncestor ID: %d", temp_loc->id());
        }
        FTK_IE_UNLESS(parent_locs.size() == 1);
    }
    return parent_locs.front();
}

FPP_LOCATION* FTK_MODULE::get_ancestor_with_resource(FPP_LOCATION* loc, const FPP_SYMBOL resource_name) const {
    FTK_IE_UNLESS(loc != NULL);
    if (resource_name == FPP_NULL) return NULL;
    const std::vector<FPP_LOCATION*> parent_locs = loc->ancestors_with_resource(resource_name, FPP_NULL);
    if (parent_locs.empty()) return NULL;
    // Ancestors are matched by resource name with FPP_NULL as the second filter; more than one
    // match fails the check.
    FTK_IE_UNLESS(parent_locs.size() == 1);
    return parent_locs.front();
}

FPP_LOCATION* FTK_MODULE::get_ancestor(FPP_LOCATION* loc, const FPP_SYMBOL symbol) const {
    FTK_IE_UNLESS(loc != NULL);
    // A resource match is preferred; only when none exists is symbol tried as a location type.
    FPP_LOCATION* ancestor = get_ancestor_with_resource(loc, symbol);
    return ancestor != NULL ? ancestor : get_ancestor_with_type(loc, symbol);
}

void FTK_MODULE::create_clustered_location(const FPP_SYMBOL common_ancestor_cluster_type, FPP_LOCATION* first_loc,
                                           FPP_LOCATION* second_loc, int index, FPP_SYMBOL first_ancestor_type,
                                           FPP_SYMBOL second_ancestor_type, bool* created) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_relax_merging_restrictions = cfg_is_on("relax_periphery_merging_restrictions", false);
    FTK_IE_UNLESS(common_ancestor_cluster_type != FPP_NULL);
    FTK_IE_UNLESS_TEXT(first_loc != NULL, "first_loc");
    FTK_IE_UNLESS_TEXT(second_loc != NULL, "second_loc");
    if (created != NULL) *created = false;

    FPP_LOCATION* first_child = NULL;
    // Each side is clustered through its ancestor of the given ancestor type when it has one, else
    // directly, so a whole group joins the cluster instead of a single location.
    if (first_ancestor_type != FPP_NULL) first_child = get_ancestor(first_loc, first_ancestor_type);
    if (first_child == NULL) first_child = first_loc;
    FPP_LOCATION* second_child = NULL;
    if (second_ancestor_type != FPP_NULL) second_child = get_ancestor(second_loc, second_ancestor_type);
    if (second_child == NULL) second_child = second_loc;

    // Existing cluster parents are looked up from the original locations, not from the resolved
    // children.
    const std::vector<FPP_LOCATION*> first_parents = first_loc->ancestors(common_ancestor_cluster_type);
    const std::vector<FPP_LOCATION*> second_parents = second_loc->ancestors(common_ancestor_cluster_type);
    // When both sides already have cluster parents nothing is created or joined; every parent of
    // the first must also be a parent of the second, or the mismatch is reported.
    if (!first_parents.empty() && !second_parents.empty()) {
        for (FPP_LOCATION* parent : first_parents) {
            if (std::find(second_parents.begin(), second_parents.end(), parent) == second_parents.end()) {
                FTK_IE("Non-matching Parents for blocks to be clustered");
            }
        }
        return;
    }
    // When only one side has cluster parents, the other side's resolved child joins each of them,
    // with exclusivity carried by ftk_join_cluster.
    if (!first_parents.empty()) {
        for (FPP_LOCATION* parent : first_parents) ftk_join_cluster(parent, second_child, s_relax_merging_restrictions);
        return;
    }
    if (!second_parents.empty()) {
        for (FPP_LOCATION* parent : second_parents) ftk_join_cluster(parent, first_child, s_relax_merging_restrictions);
        return;
    }

    // Neither side is clustered yet: a new cluster named from the type and index, for index 3
    // "<type>_3", is exclusive unless both children are shareable. Only this path sets *created.
    const std::string name = stl_sprintf("%s_%d", common_ancestor_cluster_type.cname(), index);
    const bool exclusive = !(first_child->is_shareable() && second_child->is_shareable());
    FPP_LOCATION* ancestor_loc = create_location(common_ancestor_cluster_type, name, exclusive);
    FTK_IE_UNLESS(ancestor_loc != NULL);
    if (created != NULL) *created = true;
    ancestor_loc->add_child(first_child);
    ancestor_loc->add_child(second_child);
}

namespace {

// The pair-finding walk over the periphery routing graph: every node reached is offered
// as a destination, and nodes are walked on while edges are left. A node met again with
// no more edges left than before offers nothing new below it.
class FTK_RR_CLUSTER_WALK {
public:
    using NODE = FPP_RR_NODE*;
    using RESULT = bool;
    using NEIGHBOURS = std::vector<FPP_RR_NODE*>;
    // The walk keeps no per-path state.
    struct STATE {};

    FTK_RR_CLUSTER_WALK(FTK_MODULE& module, const FPP_SYMBOL& common_ancestor_cluster_type, int* num_clusters,
                        FPP_LOCATION* src_location, const FPP_SYMBOL& src_ancestor_type, const FPP_SYMBOL& dst_loc_type,
                        const FPP_SYMBOL& dst_port, const FPP_SYMBOL& dst_ancestor_type)
        : m_module(module),
          m_common_ancestor_cluster_type(common_ancestor_cluster_type),
          m_num_clusters(num_clusters),
          m_src_location(src_location),
          m_src_ancestor_type(src_ancestor_type),
          m_dst_loc_type(dst_loc_type),
          m_dst_port(dst_port),
          m_dst_ancestor_type(dst_ancestor_type) {}

    // `budget`: the edges left after the one into the node; the source has all of them.
    bool enter(NODE node, int budget, STATE*, RESULT*) {
        // The first node entered is the source itself and is never offered as a destination.
        if (m_is_source) {
            m_is_source = false;
        } else {
            offer(node);
        }
        FTK_WALK_MEMO::REACH reach;
        // A node is offered each time it is reached, even when the memo then stops the walk below
        // it. A negative budget stops descent, while a zero budget still expands the node.
        if (budget < 0 || m_memo.covers(static_cast<uint64_t>(node->id()), budget, &reach)) return false;
        m_memo.expand(static_cast<uint64_t>(node->id()), budget);
        return true;
    }
    const NEIGHBOURS& neighbours(NODE node, const STATE&) const { return node->fanout(); }
    bool follow(NODE, STATE*, NODE) const { return true; }
    void returned(NODE, STATE*, NODE, RESULT) const {}
    RESULT leave(NODE node, int, STATE*) {
        // Marks the node fully expanded with an empty reach; this walk's outcome is carried only
        // by the clusters it creates.
        m_memo.expanded(static_cast<uint64_t>(node->id()), FTK_WALK_MEMO::REACH());
        return false;
    }

private:
    void offer(FPP_RR_NODE* node) {
        FPP_LOCATION* dst_location = node->location();
        // Only a node at the destination port whose location has the destination type is paired
        // with the source.
        if (node->port() != m_dst_port || dst_location == NULL || dst_location->type() != m_dst_loc_type) return;
        bool created = false;
        m_module.create_clustered_location(m_common_ancestor_cluster_type, m_src_location, dst_location,
                                           *m_num_clusters, m_src_ancestor_type, m_dst_ancestor_type, &created);
        // The counter rises only for a new cluster, so successive clusters get successive indices
        // in their names.
        if (created) ++*m_num_clusters;
    }

    FTK_MODULE& m_module;
    FPP_SYMBOL m_common_ancestor_cluster_type;
    // Owned by the caller and shared across the walks of every source.
    int* m_num_clusters;
    FPP_LOCATION* m_src_location;
    FPP_SYMBOL m_src_ancestor_type;
    FPP_SYMBOL m_dst_loc_type;
    FPP_SYMBOL m_dst_port;
    FPP_SYMBOL m_dst_ancestor_type;
    // Stays true until the first enter, which is the source node.
    bool m_is_source = true;
    // Lives in the walk object, and each source gets a new walk, so each starts with an empty
    // memo.
    FTK_WALK_MEMO m_memo;
};

void ftk_cluster_from_fpp_rr_node(FTK_MODULE& module, const FPP_SYMBOL& common_ancestor_cluster_type, int* num_clusters,
                                  FPP_LOCATION* src_location, FPP_RR_NODE* src_rr_node,
                                  const FPP_SYMBOL& src_ancestor_type, const FPP_SYMBOL& dst_loc_type,
                                  const FPP_SYMBOL& dst_port, const FPP_SYMBOL& dst_ancestor_type, int max_rr_depth) {
    FTK_IE_UNLESS_TEXT(src_rr_node != NULL, "src_rr_node");
    // A depth of 0 passes here; the public caller requires at least 1.
    FTK_IE_UNLESS(num_clusters && *num_clusters >= 0);
    FTK_IE_UNLESS(max_rr_depth >= 0);
    FTK_RR_CLUSTER_WALK walk(module, common_ancestor_cluster_type, num_clusters, src_location, src_ancestor_type,
                             dst_loc_type, dst_port, dst_ancestor_type);
    ftk_walk_within_budget(walk, src_rr_node, max_rr_depth);
}

}  // namespace

void FTK_MODULE::create_clustered_locations_from_fpp_rr_graph(const FPP_SYMBOL common_ancestor_cluster_type,
                                                              int* num_clusters, const FPP_SYMBOL src_loc_type,
                                                              const FPP_SYMBOL src_port,
                                                              const FPP_SYMBOL src_ancestor_type,
                                                              const FPP_SYMBOL dst_loc_type, const FPP_SYMBOL dst_port,
                                                              const FPP_SYMBOL dst_ancestor_type, int max_rr_depth) {
    FTK_IE_UNLESS(common_ancestor_cluster_type != FPP_NULL);
    FTK_IE_UNLESS(src_loc_type != FPP_NULL);
    FTK_IE_UNLESS(dst_loc_type != FPP_NULL);
    FTK_IE_UNLESS(max_rr_depth > 0);
    FTK_IE_UNLESS_TEXT(m_fpp_device != NULL, "m_fpp_device");
    const std::vector<FPP_LOCATION*> of_type = m_fpp_device->locations(src_loc_type);
    const FTK_LOCATION_LIST src_locations(of_type.begin(), of_type.end());
    // Every location of the source type is a source; one without an rr node at src_port is
    // skipped, and each other one gets its own walk.
    for (FPP_LOCATION* src_location : src_locations) {
        FTK_IE_UNLESS(src_location != NULL);
        FPP_RR_NODE* src_rr_node = src_location->rr_node(src_port);
        if (src_rr_node == NULL) continue;
        ftk_cluster_from_fpp_rr_node(*this, common_ancestor_cluster_type, num_clusters, src_location, src_rr_node,
                                     src_ancestor_type, dst_loc_type, dst_port, dst_ancestor_type, max_rr_depth);
    }
}

namespace {

// The pair-finding walk over the device routing graph: a routing element of the
// destination port's type at a destination block ends it, whether or not it is the
// asked bit. An element met again with no more hops left than before finds nothing new.
class FTK_MCF_CLUSTER_WALK {
public:
    using NODE = DEV_GLOBAL_ID;
    using RESULT = bool;
    using NEIGHBOURS = DEV_GID_VECTOR;
    struct STATE {};

    FTK_MCF_CLUSTER_WALK(FTK_MODULE& module, const DYGR_DIE_INFO* die_info, const DEV_DIE_INFO* dev_die_info,
                         const DYGR_PLACE_INFO* place_info, const DYGR_ROUTE_INFO* route_info,
                         const FPP_DEVICE* fpp_device, const FPP_SYMBOL& common_ancestor_cluster_type,
                         int* num_clusters, const FPP_SYMBOL& src_ancestor_type, DEV_ELEMENT_ENUM dst_dev_type,
                         DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                         const FPP_SYMBOL& dst_ancestor_type)
        : m_module(module),
          m_die_info(die_info),
          m_dev_die_info(dev_die_info),
          m_place_info(place_info),
          m_route_info(route_info),
          m_fpp_device(fpp_device),
          m_common_ancestor_cluster_type(common_ancestor_cluster_type),
          m_num_clusters(num_clusters),
          m_src_ancestor_type(src_ancestor_type),
          m_dst_dev_type(dst_dev_type),
          m_dst_port_type(dst_port_type),
          m_dst_port_index(dst_port_index),
          m_dst_ancestor_type(dst_ancestor_type) {}

    void walk(FPP_LOCATION* src_loc, DEV_GLOBAL_ID re_gid, int max_rr_depth) {
        FTK_IE_UNLESS_TEXT(m_common_ancestor_cluster_type != FPP_NULL, "common_ancestor_cluster_type != FPP_NULL");
        FTK_IE_UNLESS_TEXT(m_num_clusters && *m_num_clusters >= 0, "num_clusters && *num_clusters >= 0");
        FTK_IE_UNLESS(src_loc != NULL);
        FTK_IE_UNLESS_TEXT(m_dst_dev_type != DEV_ELEMENT_INVALID && m_dst_port_type != DB_MAX_INPUT_PORT_TYPE,
                           "dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE");
        FTK_IE_UNLESS(max_rr_depth >= 0);
        m_src_loc = src_loc;
        // Each source's walk starts from a cleared memo, so budgets recorded for one source's bit
        // never prune another's walk.
        m_memo.clear();
        ftk_walk_within_budget(*this, re_gid, max_rr_depth);
    }

    bool enter(NODE re_gid, int budget, STATE*, RESULT*) {
        const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(re_gid);
        FTK_IE_UNLESS(re != NULL);

        // The candidate destination is the block of dst_dev_type at the element's x, y, z.
        const DEV_GLOBAL_ID dst_blk_gid =
            m_place_info->get_global_id(m_dst_dev_type, re->get_x(), re->get_y(), re->get_z());
        // An enabled destination block reached at an element of its input port's type ends this
        // branch whether or not it is the asked bit. Only the dst_port_index-th gid of that port
        // is clustered, so another bit of the same port neither clusters nor walks on.
        if (dst_blk_gid != DEV_ILLEGAL_GLOBAL_ID && m_dev_die_info->is_global_id_enabled(dst_blk_gid) &&
            re->get_element_enum() == m_module.get_blk_input_re_dev_type(dst_blk_gid, m_dst_port_type)) {
            std::vector<unsigned> input_re_gids;
            m_module.get_blk_input_re_gids(dst_blk_gid, m_dst_port_type, &input_re_gids);
            if (m_dst_port_index < input_re_gids.size() && input_re_gids[m_dst_port_index] == re_gid) {
                // The destination location is the one whose payload holds the block gid.
                FPP_LOCATION* dst_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(dst_blk_gid));
                bool created = false;
                m_module.create_clustered_location(m_common_ancestor_cluster_type, m_src_loc, dst_loc, *m_num_clusters,
                                                   m_src_ancestor_type, m_dst_ancestor_type, &created);
                if (created) ++*m_num_clusters;
            }
            return false;
        }
        FTK_WALK_MEMO::REACH reach;
        // Unlike the routing-graph walk, an element entered with no hops left is only checked as a
        // destination, not expanded: with max_rr_depth 1 the source's output element is expanded
        // and its fanouts are checked but not walked past.
        if (budget <= 0 || m_memo.covers(static_cast<uint64_t>(re_gid), budget, &reach)) return false;
        m_memo.expand(static_cast<uint64_t>(re_gid), budget);
        return true;
    }
    const NEIGHBOURS& neighbours(NODE re_gid, const STATE&) const { return m_die_info->get_fanouts(re_gid); }
    bool follow(NODE, STATE*, NODE next) const {
        // Every fanout of a routing element must be a valid gid.
        FTK_IE_UNLESS_TEXT(next != DEV_ILLEGAL_GLOBAL_ID, "dst_re_gid != DEV_ILLEGAL_GLOBAL_ID");
        return true;
    }
    void returned(NODE, STATE*, NODE, RESULT) const {}
    RESULT leave(NODE re_gid, int, STATE*) {
        // Marks the element fully expanded with an empty reach; results live only in the clusters
        // created.
        m_memo.expanded(static_cast<uint64_t>(re_gid), FTK_WALK_MEMO::REACH());
        return false;
    }

private:
    FTK_MODULE& m_module;
    const DYGR_DIE_INFO* m_die_info;
    const DEV_DIE_INFO* m_dev_die_info;
    const DYGR_PLACE_INFO* m_place_info;
    const DYGR_ROUTE_INFO* m_route_info;
    const FPP_DEVICE* m_fpp_device;
    FPP_SYMBOL m_common_ancestor_cluster_type;
    int* m_num_clusters;
    FPP_SYMBOL m_src_ancestor_type;
    DEV_ELEMENT_ENUM m_dst_dev_type;
    DB_INPUT_PORT_TYPE m_dst_port_type;
    unsigned short m_dst_port_index;
    FPP_SYMBOL m_dst_ancestor_type;
    // Set by walk() to the source location whose bit is being walked.
    FPP_LOCATION* m_src_loc = nullptr;
    FTK_WALK_MEMO m_memo;
};

}  // namespace

void FTK_MODULE::create_clustered_locations_from_mcf(const FPP_SYMBOL common_ancestor_cluster_type, int* num_clusters,
                                                     DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type,
                                                     unsigned short src_port_index, const FPP_SYMBOL src_ancestor_type,
                                                     DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type,
                                                     unsigned short dst_port_index, const FPP_SYMBOL dst_ancestor_type,
                                                     int max_rr_depth) {
    FTK_IE_UNLESS(common_ancestor_cluster_type != FPP_NULL);
    FTK_IE_UNLESS_TEXT(num_clusters != NULL && *num_clusters >= 0, "*num_clusters >= 0");
    FTK_IE_UNLESS(src_dev_type != DEV_ELEMENT_INVALID && src_port_type != DB_MAX_OUTPUT_PORT_TYPE);
    FTK_IE_UNLESS(dst_dev_type != DEV_ELEMENT_INVALID && dst_port_type != DB_MAX_INPUT_PORT_TYPE);
    FTK_IE_UNLESS(max_rr_depth > 0);
    FTK_IE_UNLESS_TEXT(m_fpp_device != NULL, "m_fpp_device");
    // One walk object serves all sources, since walk() resets its memo and source each time.
    FTK_MCF_CLUSTER_WALK cluster_walk(*this, m_die_info, m_dev_die_info, m_place_info, m_route_info, m_fpp_device,
                                      common_ancestor_cluster_type, num_clusters, src_ancestor_type, dst_dev_type,
                                      dst_port_type, dst_port_index, dst_ancestor_type);
    // Every block of src_dev_type is tried in placement index order.
    const int num_blocks = m_place_info->get_num_element(src_dev_type);
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID src_blk_gid = m_place_info->get_global_id(src_dev_type, i);
        FTK_IE_UNLESS(src_blk_gid != DEV_ILLEGAL_GLOBAL_ID);
        std::vector<unsigned> output_re_gids;
        get_blk_output_re_gids(src_blk_gid, src_port_type, &output_re_gids);
        // Output gids are fetched before the enable check. Disabled blocks and blocks with no
        // routed matching output are skipped, as are blocks with no FPP location carrying their
        // gid.
        if (!m_dev_die_info->is_global_id_enabled(src_blk_gid) || output_re_gids.empty()) continue;
        FPP_LOCATION* src_loc = m_fpp_device->location_by_payload(static_cast<int64_t>(src_blk_gid));
        if (src_loc == NULL) continue;
        // src_port_index must pick an existing bit of the output port, and the walk starts from
        // that bit's routing element.
        FTK_IE_UNLESS(src_port_index < output_re_gids.size());
        cluster_walk.walk(src_loc, output_re_gids[src_port_index], max_rr_depth);
    }
}
