// Steps of the device stage that work on the finished clock routing graph: bundles of
// parallel wires, the routing that PLL merging needs, and the graph's verification.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"

namespace {

// Level passed to both profile bins this file opens, for create_bundles and verify_rr_nodes.
constexpr int FTK_CLOCKS_BUNDLES_BIN_LEVEL = 0x7ffffeff;
const char* const s_create_bundles_title = "FTK_MODULE_CLOCKS::create_bundles";
const char* const s_verify_rr_nodes_title = "FTK_MODULE_CLOCKS::verify_rr_nodes";

using FTK_INT_VECTOR = std::vector<int, MEM_STL_ALLOCATOR<int> >;
using FTK_XY = std::pair<int, int>;

// Hashes a tile coordinate by shifting x into the upper bits and XOR-ing y; for example (3, 5)
// gives (3 << 16) ^ 5 = 196613. Negative or very large coordinates can give the same hash, while
// equal compares both coordinates exactly.
struct FTK_CLOCKS_XY_OPS {
    unsigned hash(const FTK_XY& key) const {
        return (static_cast<unsigned>(key.first) << 16) ^ static_cast<unsigned>(key.second);
    }
    bool equal(const FTK_XY& a, const FTK_XY& b) const { return a == b; }
};

using FTK_TILE_BUNDLES = YTL_HASH_LITE<FTK_XY, FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR, FTK_CLOCKS_XY_OPS>;
using FTK_TILE_BUNDLES_BY_KIND = std::map<DEV_ELEMENT_ENUM, FTK_TILE_BUNDLES, std::less<DEV_ELEMENT_ENUM>,
                                          MEM_STL_ALLOCATOR<std::pair<const DEV_ELEMENT_ENUM, FTK_TILE_BUNDLES> > >;
using FTK_LEIM_BUNDLES = std::map<int, FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR, std::less<int>,
                                  MEM_STL_ALLOCATOR<std::pair<const int, FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR> > >;

// Row clocks first, then spine clocks: the order the bundles are registered in.
constexpr DEV_ELEMENT_ENUM s_tile_bundle_kinds[] = {DEV_ELEMENT_LABC, DEV_ELEMENT_TBIOC, DEV_ELEMENT_SCLK};

// LEIM row and column nodes are grouped by the clocks they reach, not by tile.
bool l_ftk_clocks_is_leim(DEV_ELEMENT_ENUM element) {
    return element == DEV_ELEMENT_LEIM_ROW || element == DEV_ELEMENT_LEIM_COLUMN;
}

// The ids of the clock-driver group nodes the node reaches, as the host lists them.
void l_ftk_clocks_clkmux_node_ids(const FPP_RR_NODE* rr_node, FPP_SYMBOL clkmux_group, FTK_INT_VECTOR* ids) {
    // Gathers everything downstream of the node. Only nodes whose location has the given group
    // type contribute their ids, so the order follows the set's iteration.
    FPP_RR_NODE_SET downstream;
    rr_node->get_downstream(&downstream);
    for (const FPP_RR_NODE* node : downstream) {
        if (node->location()->has_type(clkmux_group)) ids->push_back(node->id());
    }
}

// Copies into a plain std::vector, because the bundle vector uses the module allocator and
// add_bundle takes the standard type.
void l_ftk_clocks_add_bundle(FPP_DEVICE* device, const FTK_MODULE_CLOCKS::FTK_RR_NODE_VECTOR& nodes) {
    device->add_bundle(std::vector<FPP_RR_NODE*>(nodes.begin(), nodes.end()));
}

}  // namespace

// Returns the largest clock-driver id the node reaches, or -1 when it reaches none; for example,
// reached ids {4, 9, 2} give 9.
int FTK_MODULE_CLOCKS::get_max_clock_id_in_leim_fanout(const FPP_RR_NODE* rr_node) const {
    FTK_INT_VECTOR ids;
    l_ftk_clocks_clkmux_node_ids(rr_node, CLKMUX_GROUP, &ids);
    return ids.empty() ? -1 : *std::max_element(ids.begin(), ids.end());
}

// Compares the two reached-id lists as multisets. The size check returns early, and sorting
// removes the order dependence; for example, {3, 1} and {1, 3} match.
bool FTK_MODULE_CLOCKS::same_fanout_clocks(const FPP_RR_NODE* rr_node_a, const FPP_RR_NODE* rr_node_b) const {
    FTK_INT_VECTOR ids_a;
    FTK_INT_VECTOR ids_b;
    l_ftk_clocks_clkmux_node_ids(rr_node_a, CLKMUX_GROUP, &ids_a);
    l_ftk_clocks_clkmux_node_ids(rr_node_b, CLKMUX_GROUP, &ids_b);
    if (ids_a.size() != ids_b.size()) return false;
    std::sort(ids_a.begin(), ids_a.end());
    std::sort(ids_b.begin(), ids_b.end());
    return ids_a == ids_b;
}

// Gathers bundles in one pass over every RR node and registers them afterwards. LEIM nodes are
// keyed by their largest reached clock id and only when create_leim_bundles is on. Nodes of the
// three tile kinds are keyed by kind and tile coordinate.
void FTK_MODULE_CLOCKS::create_bundles() {
    GEN_PROFILE_BINS::open("FTK", s_create_bundles_title, FTK_CLOCKS_BUNDLES_BIN_LEVEL);
    const bool create_leim_bundles = cfg_is_on("create_leim_bundles", false);
    FTK_TILE_BUNDLES_BY_KIND tile_bundles;
    // Pre-inserting the three kinds makes the find below reject every other element kind. It also
    // means tile_bundles[kind] later reads an existing entry.
    for (DEV_ELEMENT_ENUM kind : s_tile_bundle_kinds) tile_bundles.emplace(kind, FTK_TILE_BUNDLES());
    FTK_LEIM_BUNDLES leim_bundles;
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();

    for (FPP_RR_NODE* rr_node : m_fpp_device->rr_nodes()) {
        const DEV_GLOBAL_ID gid = get_gid_from_fpp_rr_node(rr_node);
        // Nodes with no global id have no element description and take part in no bundle.
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        const DEV_ELEMENT_DESC* desc = m_die_info->get_element_desc(gid);
        if (desc == NULL) {
            FTK_IE("re_desc != NULL");
            continue;
        }
        const DEV_ELEMENT_ENUM element = desc->get_element_enum();
        if (l_ftk_clocks_is_leim(element)) {
            if (!create_leim_bundles) continue;
            const int clock_id = get_max_clock_id_in_leim_fanout(rr_node);
            if (clock_id == -1) continue;
            FTK_RR_NODE_VECTOR& bundle = leim_bundles[clock_id];
            // A node joins only if it reaches exactly the same clock ids as the bundle's first
            // node; otherwise it is dropped, not placed elsewhere. For example, a first node
            // reaching {2, 5} and a second reaching {5} share key 5, but the second is skipped.
            if (bundle.empty() || same_fanout_clocks(rr_node, bundle.front())) bundle.push_back(rr_node);
            continue;
        }
        const FTK_TILE_BUNDLES_BY_KIND::iterator kind_bundles = tile_bundles.find(element);
        if (kind_bundles == tile_bundles.end()) continue;
        const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(gid);
        if (re == NULL) {
            FTK_IE("re != NULL");
            continue;
        }
        // Nodes of one kind on the same route-element (x, y) form one bundle.
        kind_bundles->second[FTK_XY(re->get_x(), re->get_y())].push_back(rr_node);
    }

    // Registered in ascending clock id, since the map is ordered. A LEIM bundle of a single node
    // is not registered.
    for (const auto& leim_bundle : leim_bundles) {
        if (leim_bundle.second.size() >= 2) l_ftk_clocks_add_bundle(m_fpp_device, leim_bundle.second);
    }
    // Tile bundles go in the kind order of s_tile_bundle_kinds and in hash order within a kind;
    // every size, including one, is registered.
    for (DEV_ELEMENT_ENUM kind : s_tile_bundle_kinds) {
        const FTK_TILE_BUNDLES& bundles = tile_bundles[kind];
        for (FTK_TILE_BUNDLES::ITERATOR it = bundles.begin(); it != bundles.end(); ++it)
            l_ftk_clocks_add_bundle(m_fpp_device, it.value());
    }
    GEN_PROFILE_BINS::close(s_create_bundles_title);
}

// For each full FFPLL group, collects the VCO phase outputs of its PLL children and the VCO phase
// inputs of its output counters. It then crosses them with crossbar_fanouts.
void FTK_MODULE_CLOCKS::create_routing_for_merging() {
    // Looked up at the first counter: a device without counters needs no such port.
    FPP_SYMBOL counter_vcoph = FPP_NULL;
    for (FPP_LOCATION* group : m_fpp_device->locations(FFPLL_GROUP)) {
        // Groups marked with the half resource are skipped.
        if (group->has_resource(HALF_FFPLL_GROUP)) continue;
        FTK_RR_NODE_VECTOR vco_phases;
        FTK_RR_NODE_VECTOR counter_inputs;
        for (FPP_LOCATION* child : group->children()) {
            FPP_SYMBOL port = FPP_NULL;
            FTK_RR_NODE_VECTOR* list = NULL;
            if (child->has_type(F_PLL_GROUP)) {
                port = OPORT_VCOPH;
                list = &vco_phases;
            } else if (child->has_type(PLL_OUTPUT_COUNTER)) {
                if (counter_vcoph == FPP_NULL)
                    counter_vcoph = iport_enum_to_symbol_helper(PLL_OUTPUT_COUNTER, DB_IPORT_VCOPH0, 0);
                port = counter_vcoph;
                list = &counter_inputs;
            } else {
                continue;
            }
            FPP_RR_NODE* node = child->rr_node(port);
            // A missing RR node is created on the spot, so every PLL and counter child contributes
            // one entry.
            list->push_back(node != NULL ? node : FPP_RR_NODE::create(child, port));
        }
        // Runs even when either list is empty.
        crossbar_fanouts(vco_phases, counter_inputs);
    }
}

// The first pass collects every node that appears in some fanout list and reports duplicate links.
// The second pass checks each node against that fan-in set.
void FTK_MODULE_CLOCKS::verify_rr_nodes(const FTK_RR_NODE_SET& allowed_rr_nodes_with_no_fanin) const {
    GEN_PROFILE_BINS::open("FTK", s_verify_rr_nodes_title, FTK_CLOCKS_BUNDLES_BIN_LEVEL);
    const std::vector<FPP_RR_NODE*>& rr_nodes = m_fpp_device->rr_nodes();
    FTK_RR_NODE_SET fanin_set;
    for (FPP_RR_NODE* rr_node : rr_nodes) {
        const std::vector<FPP_RR_NODE*>& fanouts = rr_node->fanout();
        for (std::vector<FPP_RR_NODE*>::const_iterator it = fanouts.begin(); it != fanouts.end(); ++it) {
            fanin_set.insert(*it);
            // Searching only after the current entry reports a link repeated n times n-1 times;
            // for example, [a, a, a] reports twice.
            if (std::find(it + 1, fanouts.end(), *it) != fanouts.end()) {
                FTK_IE(stl_sprintf("Duplicate fanout links found from RR node %d to RR node %d", rr_node->id(),
                                   (*it)->id())
                           .c_str());
            }
        }
    }
    for (FPP_RR_NODE* rr_node : rr_nodes) {
        const FPP_LOCATION* location = rr_node->location();
        const bool has_fanout = !rr_node->fanout().empty();
        const bool has_fanin = fanin_set.count(rr_node) != 0;
        // Nodes with a location must carry a port and may not have both fan-in and fan-out.
        // Location-less nodes need fan-out and, unless listed as allowed, fan-in. A location-less
        // node without fan-out is not checked for fan-in.
        if (location != NULL) {
            if (rr_node->port() == FPP_NULL)
                FTK_IE(stl_sprintf("Missing port on RR node at %s", location->cname()).c_str());
            if (has_fanout && has_fanin) {
                FTK_IE(stl_sprintf("RR node %d (%s) at location %s has fan-in and fan-out!", rr_node->id(),
                                   rr_node->cname(), location->cname())
                           .c_str());
            }
        } else if (!has_fanout) {
            FTK_IE(stl_sprintf("Missing fanout on RR node %d", rr_node->id()).c_str());
        } else if (!has_fanin && allowed_rr_nodes_with_no_fanin.count(rr_node) == 0) {
            FTK_IE(stl_sprintf("Missing fanin on RR node %d", rr_node->id()).c_str());
        }
        // A positive payload is read as a global id and must map back to this very node.
        if (rr_node->payload() > 0) {
            FTK_IE_UNLESS_TEXT(get_rr_node_for_gid(static_cast<DEV_GLOBAL_ID>(rr_node->payload())) == rr_node,
                               "this->get_rr_node_for_gid(static_cast<DEV_GLOBAL_ID>(rr_node->payload())) == rr_node");
        }
    }
    ftk_msg_debug("CLOCKS: All RR nodes verified");
    GEN_PROFILE_BINS::close(s_verify_rr_nodes_title);
}
