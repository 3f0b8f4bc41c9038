/*
 * Bounded-depth walks over the die's routing-element fan-out graph, each a class that
 * ftk_walk_within_budget drives through the same hooks: enter decides whether an element is
 * expanded, neighbours gives its fan-outs, follow may skip one, returned folds a fan-out's result
 * into the element's state, and leave yields the element's result. One walk only collects GIDs of
 * an element type; the others make FPP_RR_NODE routing nodes through the module, either bottom-up
 * (an element gets a node once something below it got one, and feeds it) or top-down from a given
 * node. An FTK_WALK_MEMO keyed by GID, or by GID and node id, keeps an element from being expanded
 * again with no more hops left. The core-region walk runs the x/y walk from each spine-clock
 * element it meets, and both use the caller's FTK_CLOCKS_GID_CACHE and its visited set.
 */
#include "fitter/ftk/clocks/ftk_clocks_walks.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "fitter/ftk/clocks/ftk_clocks_core_locations.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_walk_within_budget.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// Indentation of the routing lines: `base` less two columns per hop left, never negative.
int l_ftk_clocks_indent(int base, int max_hops) {
    // Callers pass the hops left, so deeper lines indent further: with base 20, 3 hops left gives
    // 14 columns, and 10 or more hops left give 0.
    const int width = base - 2 * max_hops;
    return width < 0 ? 0 : width;
}

// What a walk does at a GID the route information has no element for: either way the
// branch ends there.
enum FTK_CLOCKS_MISSING_RE { FTK_CLOCKS_MISSING_RE_WARNS, FTK_CLOCKS_MISSING_RE_IS_INTERNAL_ERROR };

// The routing element of `gid`; null once its absence is reported as `missing` says.
const DYGR_ROUTE_ELEMENT* l_ftk_clocks_walk_re(const DYGR_ROUTE_INFO* route_info, DEV_GLOBAL_ID gid,
                                               FTK_CLOCKS_MISSING_RE missing) {
    // A null element is never returned silently: the branch is reported first, as an internal
    // error or as a debug warning, and the caller ends that branch.
    const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(gid);
    if (re != NULL) return re;
    if (missing == FTK_CLOCKS_MISSING_RE_IS_INTERNAL_ERROR)
        FTK_IE(stl_sprintf("CLOCKS: Missing DYGR_ROUTE_ELEMENT for RE GID %u", static_cast<unsigned>(gid)).c_str());
    else
        ftk_msg_debug("CLOCKS: Warning: Missing DYGR_ROUTE_ELEMENT for RE GID %u", static_cast<unsigned>(gid));
    return NULL;
}

const DYGR_ROUTE_ELEMENT* l_ftk_clocks_walk_re(const FTK_MODULE_CLOCKS* module, DEV_GLOBAL_ID gid,
                                               FTK_CLOCKS_MISSING_RE missing) {
    // The same lookup through the route information of the module's die.
    return l_ftk_clocks_walk_re(module->get_die_info()->get_route_info(), gid, missing);
}

// Appends to `m_out` the GID of each element of `m_type` within the hops, walking on below a find,
// and tells through REACH how far the nearest find lies. An element of the type met along several
// paths is appended at each arrival, since the append comes before the memo test. With a barren
// map, elements below which nothing was found are remembered across walks, with the hops they had.
class FTK_CLOCKS_COLLECTING_WALK {
public:
    using NODE = DEV_GLOBAL_ID;
    using RESULT = FTK_WALK_MEMO::REACH;
    using NEIGHBOURS = DEV_GID_VECTOR;
    // The element being expanded and the reach gathered so far from itself and its fan-outs.
    struct STATE {
        const DYGR_ROUTE_ELEMENT* re = nullptr;
        RESULT reach;
    };

    // `barren` may be null; then no knowledge is kept between walks.
    FTK_CLOCKS_COLLECTING_WALK(const DYGR_ROUTE_INFO* route_info, FTK_MODULE_CLOCKS::FTK_GID_VECTOR* out,
                               DEV_ELEMENT_ENUM type, FTK_CLOCKS_BARREN_WALKS* barren)
        : m_route_info(route_info), m_out(out), m_type(type), m_barren(barren) {}

    bool enter(NODE gid, int budget, STATE* state, RESULT* result) {
        const DYGR_ROUTE_ELEMENT* re = l_ftk_clocks_walk_re(m_route_info, gid, FTK_CLOCKS_MISSING_RE_WARNS);
        if (re == NULL) {
            // Not barren: the next walk warns of it again.
            result->cut = true;
            return false;
        }
        // A find sets its own distance to 0 but does not end the branch: finds further below are
        // still collected.
        if (re->get_element_enum() == m_type) {
            m_out->push_back(static_cast<unsigned int>(gid));
            result->hops = 0;
        }
        // With no hops left the element is a leaf; its own find, if any, is already in `*result`.
        if (budget <= 0) return false;
        // A barren record answers only for as many hops as it was made with: recorded at 5, a
        // visit with 3 hops left is skipped, one with 7 is walked.
        if (m_barren != nullptr) {
            const auto it = m_barren->find(static_cast<unsigned>(gid));
            if (it != m_barren->end() && it->second >= budget) return false;
        }
        RESULT known;
        // An earlier expansion with at least these hops answers for the element; its reach is
        // merged into the result, which may already hold this element's own find.
        if (m_memo.covers(static_cast<uint64_t>(gid), budget, &known)) {
            result->add(known);
            return false;
        }
        state->re = re;
        // The reach starts from this element's own find (hops 0) when it is of the type, and takes
        // in what the memo gives for the expansion now starting.
        state->reach = *result;
        state->reach.add(m_memo.expand(static_cast<uint64_t>(gid), budget));
        return true;
    }
    const NEIGHBOURS& neighbours(NODE, const STATE& state) const { return state.re->get_fanouts(); }
    bool follow(NODE, STATE*, NODE) const { return true; }
    // Each fan-out's reach is merged as seen from this element, one hop further on.
    void returned(NODE, STATE* state, NODE, const RESULT& reach) { state->reach.add(reach.beyond()); }
    RESULT leave(NODE gid, int budget, STATE* state) {
        // Recorded before returning, so later arrivals at this GID with no more hops can use it.
        m_memo.expanded(static_cast<uint64_t>(gid), state->reach);
        // A cycle may hide a find from this walk, not from the next one.
        if (m_barren != nullptr && state->reach.hops == FTK_WALK_MEMO::NOTHING && !state->reach.cut) {
            // The map keeps the largest budget a miss was seen with: a miss at 4 after one at 6
            // leaves 6.
            int& barren_budget = (*m_barren)[static_cast<unsigned>(gid)];
            if (barren_budget < budget) barren_budget = budget;
        }
        return state->reach;
    }

private:
    const DYGR_ROUTE_INFO* m_route_info;
    FTK_MODULE_CLOCKS::FTK_GID_VECTOR* m_out;
    DEV_ELEMENT_ENUM m_type;
    FTK_CLOCKS_BARREN_WALKS* m_barren;
    FTK_WALK_MEMO m_memo;
};

// What a walk that builds nodes gives for an RE: its node (null when nothing was found
// below it) and the hops to the nearest find.
struct FTK_CLOCKS_BUILT {
    // Null when nothing was found below, or when the module made no node for the element.
    FPP_RR_NODE* node = nullptr;
    // Distance from the element to its nearest find, used by the memo.
    FTK_WALK_MEMO::REACH reach;
};

// The walks that give an RE a node when they find something below it, the node feeding
// what was found. An RE met again with no more hops left than an earlier expansion gets
// its node when that expansion found something within the hops it has now.
class FTK_CLOCKS_BUILDING_WALK {
public:
    using NODE = DEV_GLOBAL_ID;
    using RESULT = FTK_CLOCKS_BUILT;
    using NEIGHBOURS = DEV_GID_VECTOR;
    // The element being expanded and the node and reach built for it so far.
    struct STATE {
        const DYGR_ROUTE_ELEMENT* re = nullptr;
        RESULT built;
    };

    explicit FTK_CLOCKS_BUILDING_WALK(FTK_MODULE_CLOCKS* module) : m_module(module) {}

    const NEIGHBOURS& neighbours(NODE, const STATE& state) const { return state.re->get_fanouts(); }
    bool follow(NODE, STATE*, NODE) const { return true; }
    // The first fan-out that returns a node makes this element's node, and each such fan-out node
    // is added to its fan-outs; a fan-out without a node only adds to the reach.
    void returned(NODE gid, STATE* state, NODE, const RESULT& below) {
        state->built.reach.add(below.reach.beyond());
        if (below.node == NULL) return;
        // create_rr_node_if_needed may give null; then the fan-out is not linked, but its reach
        // still counts.
        if (state->built.node == NULL) state->built.node = m_module->create_rr_node_if_needed(gid);
        if (state->built.node != NULL) state->built.node->add_fanout(below.node);
    }
    RESULT leave(NODE gid, int, STATE* state) {
        // The memo keeps only the reach; the node is found again through the module's GID map in
        // known.
        m_memo.expanded(static_cast<uint64_t>(gid), state->built.reach);
        return state->built;
    }

protected:
    // Whether an earlier expansion answers for the RE; then `*result` is its answer.
    bool known(NODE gid, int budget, RESULT* result) {
        FTK_WALK_MEMO::REACH reach;
        // Not covered means this many hops were never expanded at the element; the caller walks
        // it.
        if (!m_memo.covers(static_cast<uint64_t>(gid), budget, &reach)) return false;
        result->reach = reach;
        // An earlier expansion covers the element, but its node counts only when its find lies
        // within the hops left now: a find 5 hops down does not serve a visit with 3 hops left,
        // which gets a null node but the memo's reach.
        result->node = reach.found_within(budget) ? m_module->get_rr_node_for_gid(gid) : NULL;
        return true;
    }
    void expand(NODE gid, int budget, const DYGR_ROUTE_ELEMENT* re, STATE* state) {
        state->re = re;
        // Starting the reach from the memo's answer keeps a cycle back to this element from
        // counting as a find.
        state->built.reach = m_memo.expand(static_cast<uint64_t>(gid), budget);
    }

    FTK_MODULE_CLOCKS* m_module;

private:
    FTK_WALK_MEMO m_memo;
};

// Where the x/y walk and the core-region walk part, besides what they make of an element.
struct FTK_CLOCKS_NODE_WALK_FORM {
    // How a GID without a route element is reported; the branch ends either way.
    FTK_CLOCKS_MISSING_RE missing_re;
    // A fan-out that has a node already is joined to the element's node, not walked.
    bool joins_existing_nodes;
};

// The x/y walk treats a missing element as an internal error and walks every fan-out; its examine
// checks the hops left itself.
const FTK_CLOCKS_NODE_WALK_FORM s_xy_walk_form = {FTK_CLOCKS_MISSING_RE_IS_INTERNAL_ERROR, false};
// The core-region walk only warns of missing elements, and joins existing nodes in follow, where
// the hops left are also checked.
const FTK_CLOCKS_NODE_WALK_FORM s_core_region_walk_form = {FTK_CLOCKS_MISSING_RE_WARNS, true};

// The bottom-up walks that return an element's node: it gets one when a fan-out's walk
// returns a node, and feeds that node. `examine` says what the walk makes of an element.
class FTK_CLOCKS_NODE_WALK {
public:
    using NODE = DEV_GLOBAL_ID;
    using RESULT = FPP_RR_NODE*;
    using NEIGHBOURS = DEV_GID_VECTOR;
    // `budget` is kept for follow, which stops fan-outs once no hops are left; `pruned` marks an
    // element walked only because pruning checks are on.
    struct STATE {
        const DYGR_ROUTE_ELEMENT* re = nullptr;
        FPP_RR_NODE* node = nullptr;
        int budget = 0;
        bool pruned = false;
    };

    // The form is held by reference; both callers pass the file's namespace-level forms, which
    // outlive any walk.
    FTK_CLOCKS_NODE_WALK(FTK_MODULE_CLOCKS* module, const FTK_CLOCKS_NODE_WALK_FORM& form)
        : m_module(module), m_form(form) {}
    virtual ~FTK_CLOCKS_NODE_WALK() = default;

    bool enter(NODE gid, int budget, STATE* state, RESULT* result) {
        const DYGR_ROUTE_ELEMENT* re = l_ftk_clocks_walk_re(m_module, gid, m_form.missing_re);
        // When examine ends the branch, `*result` is whatever it set, which returned then joins to
        // the parent like any other node.
        if (re == NULL || !examine(gid, budget, re, state, result)) return false;
        state->re = re;
        // The node so far is what examine gave, e.g. a spine-clock node made before its fan-outs
        // are walked.
        state->node = *result;
        state->budget = budget;
        return true;
    }
    const NEIGHBOURS& neighbours(NODE, const STATE& state) const { return state.re->get_fanouts(); }
    bool follow(NODE gid, STATE* state, NODE fanout) {
        // The x/y form walks every fan-out; its examine ends the branch when no hops are left.
        if (!m_form.joins_existing_nodes) return true;
        FPP_RR_NODE* fanout_rr_node = m_module->get_rr_node_for_gid(fanout);
        // A fan-out without a node is walked while hops remain; the core-region examine does not
        // check the hops, so this is where that walk stops.
        if (fanout_rr_node == NULL) return state->budget > 0;
        // An element that already has a node must already feed something; the join relies on that
        // node being complete.
        FTK_IE_UNLESS(!fanout_rr_node->fanout().empty());
        // The existing node is joined as if the fan-out had been walked and had returned it, so
        // the region below it is not walked again.
        returned(gid, state, fanout, fanout_rr_node);
        return false;
    }
    void returned(NODE gid, STATE* state, NODE, FPP_RR_NODE* fanout_rr) {
        // A fan-out that found nothing leaves this element unchanged.
        if (fanout_rr == NULL) return;
        // A pruned element is walked on only to check pruning; its reaching a node means pruning
        // would have lost a connection, which is reported but still linked.
        if (state->pruned) {
            ftk_msg_debug("CLOCKS: internal error: Overpruned RE %s (feeds %s id %d)",
                          m_module->get_die_info()->get_route_info()->get_string_representation(gid).c_str(),
                          fanout_rr->name().c_str(), fanout_rr->id());
        }
        // The element gets its node from the first fan-out that returns one; a null from the
        // module leaves the link out.
        if (state->node == NULL) state->node = m_module->create_rr_node_if_needed(gid);
        if (state->node != NULL) state->node->add_fanout(fanout_rr);
    }
    RESULT leave(NODE gid, int, STATE* state) {
        // The subclass hook runs before the node is handed to the parent.
        left(gid, *state);
        return state->node;
    }

protected:
    // On arriving at an element that exists: true walks on below it with `*result` as its
    // node so far; false ends the branch with `*result`.
    virtual bool examine(NODE gid, int budget, const DYGR_ROUTE_ELEMENT* re, STATE* state, RESULT* result) = 0;
    // By default nothing is recorded on leaving.
    virtual void left(NODE, const STATE&) {}

    FTK_MODULE_CLOCKS* m_module;

private:
    const FTK_CLOCKS_NODE_WALK_FORM& m_form;
};

// Whether the grid holds no location at the cell; cells off the grid hold none.
bool l_ftk_clocks_xy_cell_empty(const FTK_CLOCKS_XY_TO_LOCATIONS* xy, int x, int y) {
    // The grid is indexed by x first, then y; columns may have different lengths.
    const FTK_CLOCKS_XY_TO_LOCATIONS::FTK_LOCATION_GRID& grid = xy->m_xy_to_locations;
    // Negative coordinates or an x past the last column count as empty, so the neighbour tests
    // need no bounds checks of their own.
    if (x < 0 || y < 0 || static_cast<size_t>(x) >= grid.size()) return true;
    const FTK_CLOCKS_XY_TO_LOCATIONS::FTK_LOCATION_COLUMN& column = grid[static_cast<size_t>(x)];
    return static_cast<size_t>(y) >= column.size() || column[static_cast<size_t>(y)].empty();
}

bool l_ftk_clocks_is_dest_gid(const FTK_CLOCKS_GID_CACHE* gid_cache, DEV_GLOBAL_ID block_gid) {
    // The binary search needs `m_gids` sorted; an illegal GID is never a destination.
    return block_gid != DEV_ILLEGAL_GLOBAL_ID &&
           std::binary_search(gid_cache->m_gids.begin(), gid_cache->m_gids.end(), static_cast<unsigned int>(block_gid));
}

}  // namespace

void ftk_clocks_collect_re_destinations(const DYGR_ROUTE_INFO* route_info, FTK_MODULE_CLOCKS::FTK_GID_VECTOR* out,
                                        DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM type, int max_hops,
                                        FTK_CLOCKS_BARREN_WALKS* barren) {
    FTK_CLOCKS_COLLECTING_WALK walk(route_info, out, type, barren);
    // The walk starts at `re_gid` with `max_hops` hops; what it finds is appended to `out`, which
    // is not cleared first.
    ftk_walk_within_budget(walk, re_gid, max_hops);
}

void FTK_MODULE_CLOCKS::get_re_destinations_of_type(FTK_GID_VECTOR* out, DEV_GLOBAL_ID re_gid,
                                                    DEV_ELEMENT_ENUM type, int max_hops) const {
    // No barren map: a walk from here keeps nothing for later walks.
    ftk_clocks_collect_re_destinations(m_die_info->get_route_info(), out, re_gid, type, max_hops, nullptr);
}

// Builds nodes from `re_gid` down to each element of `type` within `max_hops`; returns its node,
// or null when nothing was found.
FPP_RR_NODE* FTK_MODULE_CLOCKS::connect_re_to_res_of_type_by_mcf(DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM type,
                                                                 int max_hops) {
    class WALK : public FTK_CLOCKS_BUILDING_WALK {
    public:
        WALK(FTK_MODULE_CLOCKS* module, DEV_ELEMENT_ENUM type) : FTK_CLOCKS_BUILDING_WALK(module), m_type(type) {}
        bool enter(NODE gid, int budget, STATE* state, RESULT* result) {
            const DYGR_ROUTE_ELEMENT* re = l_ftk_clocks_walk_re(m_module, gid, FTK_CLOCKS_MISSING_RE_WARNS);
            if (re == NULL) return false;
            // An element of the type is a find and ends its branch: nothing below it is walked,
            // unlike the collecting walk.
            if (re->get_element_enum() == m_type) {
                result->node = m_module->create_rr_node_if_needed(gid);
                result->reach.hops = 0;
                return false;
            }
            // No hops left, or an earlier expansion answers (known fills `*result`), ends the
            // branch.
            if (budget <= 0 || known(gid, budget, result)) return false;
            expand(gid, budget, re, state);
            return true;
        }

    private:
        DEV_ELEMENT_ENUM m_type;
    };
    WALK walk(this, type);
    // Only the root's node is kept; the nodes below are kept by the module.
    return ftk_walk_within_budget(walk, re_gid, max_hops).node;
}

// Builds nodes from `re_gid` down to elements that are `dest_port` inputs of `dest_type` blocks,
// and appends each block's location once to `dest_locations`.
FPP_RR_NODE* FTK_MODULE_CLOCKS::connect_re_to_destinations_by_mcf(DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM dest_type,
                                                                  DB_INPUT_PORT_TYPE dest_port, int max_hops,
                                                                  std::vector<FPP_LOCATION*>* dest_locations) {
    // A hit ends its branch; core routing is looked at, never walked into.
    class WALK : public FTK_CLOCKS_BUILDING_WALK {
    public:
        WALK(FTK_MODULE_CLOCKS* module, DEV_ELEMENT_ENUM dest_type, DB_INPUT_PORT_TYPE dest_port,
             std::vector<FPP_LOCATION*>* dest_locations)
            : FTK_CLOCKS_BUILDING_WALK(module),
              m_dest_type(dest_type),
              m_dest_port(dest_port),
              m_dest_locations(dest_locations) {}
        bool enter(NODE gid, int budget, STATE* state, RESULT* result) {
            FTK_MODULE_CLOCKS& module = *m_module;
            const DYGR_ROUTE_ELEMENT* re = l_ftk_clocks_walk_re(&module, gid, FTK_CLOCKS_MISSING_RE_WARNS);
            if (re == NULL) return false;
            bool hit = false;
            // The block that could take this element as an input is the one of the destination
            // type at the element's own coordinates.
            const DEV_GLOBAL_ID block =
                module.m_place_info->get_global_id(m_dest_type, re->get_x(), re->get_y(), re->get_z());
            if (block != DEV_ILLEGAL_GLOBAL_ID) {
                FTK_GID_VECTOR port_gids;
                // The element is a hit when it is one of that port's input elements; its position
                // in the list is the port index, e.g. third in the list gives index 2.
                module.get_input_re_gids(block, m_dest_port, &port_gids);
                for (size_t i = 0; i < port_gids.size() && !hit; ++i) {
                    if (port_gids[i] != static_cast<unsigned int>(gid)) continue;
                    hit = true;
                    // The block's location is found by its GID as payload; a block without a
                    // location is an internal error and ends the branch.
                    FPP_LOCATION* dest_loc = module.m_fpp_device->location_by_payload(static_cast<int64_t>(block));
                    if (dest_loc == NULL) {
                        FTK_IE("dest_loc != NULL");
                        return false;
                    }
                    result->node = module.create_rr_node_for_input_gid_if_needed(dest_loc, m_dest_port,
                                                                                 static_cast<unsigned short>(i), gid);
                    result->reach.hops = 0;
                    // The search keeps each location once however many port bits or paths reach
                    // it.
                    if (std::find(m_dest_locations->begin(), m_dest_locations->end(), dest_loc) ==
                        m_dest_locations->end())
                        m_dest_locations->push_back(dest_loc);
                }
            }
            if (module.m_show_mcf_routing) {
                const DEV_ELEMENT_DESC* re_desc = module.m_die_info->get_element_desc(gid);
                // The block is named only for a hit; a block at the coordinates that this element
                // does not enter stays unnamed.
                const DEV_ELEMENT_DESC* block_desc = hit ? module.m_die_info->get_element_desc(block) : NULL;
                ftk_msg_debug(
                    "CLOCKS: mcf routing [%2d] %*s %1s %s x%d y%d z%d i%d %s", budget, l_ftk_clocks_indent(20, budget),
                    "", hit ? "@" : " ",
                    re_desc != NULL ? re_desc->get_string_data(DEV_ELEMENT_DESC_STRING_SHORT_NAME).c_str() : "",
                    re->get_x(), re->get_y(), re->get_z(), re->get_index(),
                    block_desc != NULL ? block_desc->get_string_data(DEV_ELEMENT_DESC_STRING_NAME).c_str() : "");
            }
            // A hit ends the branch, as does an element that goes into core routing: it is printed
            // but never expanded.
            if (hit || budget <= 0 || module.does_re_go_to_core_routing(gid)) return false;
            if (known(gid, budget, result)) return false;
            expand(gid, budget, re, state);
            return true;
        }

    private:
        DEV_ELEMENT_ENUM m_dest_type;
        DB_INPUT_PORT_TYPE m_dest_port;
        std::vector<FPP_LOCATION*>* m_dest_locations;
    };
    WALK walk(this, dest_type, dest_port, dest_locations);
    return ftk_walk_within_budget(walk, re_gid, max_hops).node;
}

// Adds to the cluster of `src` each `dest_type` block found at the coordinates of an element
// within `max_hops`. With `reaching`, only listed elements are expanded. The walk's results are
// always false; its effect is the blocks added through the module.
void FTK_MODULE_CLOCKS::add_destinations_to_cluster_by_mcf(FPP_LOCATION* src, FPP_SYMBOL cluster_type,
                                                           DEV_GLOBAL_ID re_gid, DEV_ELEMENT_ENUM dest_type,
                                                           DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type,
                                                           int max_hops, const FTK_GID_HASH_SET* reaching) {
    // A block of the type ends the branch whether or not this element enters it.
    class WALK {
    public:
        using NODE = DEV_GLOBAL_ID;
        using RESULT = bool;
        using NEIGHBOURS = DEV_GID_VECTOR;
        struct STATE {
            const DYGR_ROUTE_ELEMENT* re = nullptr;
        };

        WALK(FTK_MODULE_CLOCKS* module, FPP_LOCATION* src, FPP_SYMBOL cluster_type, DEV_ELEMENT_ENUM dest_type,
             DB_INPUT_PORT_TYPE dest_port, FPP_SYMBOL inner_type, const FTK_GID_HASH_SET* reaching)
            : m_module(module),
              m_src(src),
              m_cluster_type(cluster_type),
              m_dest_type(dest_type),
              m_dest_port(dest_port),
              m_inner_type(inner_type),
              m_reaching(reaching) {}
        // The block test comes before the `reaching` filter, so a block is added even at an
        // element that is not listed.
        bool enter(NODE gid, int budget, STATE* state, RESULT*) {
            const DYGR_ROUTE_ELEMENT* re = l_ftk_clocks_walk_re(m_module, gid, FTK_CLOCKS_MISSING_RE_WARNS);
            if (re == NULL) return false;
            const DEV_GLOBAL_ID block =
                m_module->m_place_info->get_global_id(m_dest_type, re->get_x(), re->get_y(), re->get_z());
            if (block != DEV_ILLEGAL_GLOBAL_ID) {
                m_module->add_block_to_cluster_by_mcf(m_src, m_cluster_type, block, gid, m_dest_port, m_inner_type);
                return false;
            }
            if (m_reaching != nullptr && m_reaching->count(static_cast<unsigned int>(gid)) == 0) return false;
            FTK_WALK_MEMO::REACH reach;
            // The memo records each expansion with an empty reach, so an element is walked again
            // only with more hops left than any earlier visit.
            if (budget <= 0 || m_memo.covers(static_cast<uint64_t>(gid), budget, &reach)) return false;
            m_memo.expand(static_cast<uint64_t>(gid), budget);
            state->re = re;
            return true;
        }
        const NEIGHBOURS& neighbours(NODE, const STATE& state) const { return state.re->get_fanouts(); }
        bool follow(NODE, STATE*, NODE) const { return true; }
        void returned(NODE, STATE*, NODE, RESULT) const {}
        RESULT leave(NODE gid, int, STATE*) {
            // Nothing is found in this walk's terms; the record serves only to stop repeats.
            m_memo.expanded(static_cast<uint64_t>(gid), FTK_WALK_MEMO::REACH());
            return false;
        }

    private:
        FTK_MODULE_CLOCKS* m_module;
        FPP_LOCATION* m_src;
        FPP_SYMBOL m_cluster_type;
        DEV_ELEMENT_ENUM m_dest_type;
        DB_INPUT_PORT_TYPE m_dest_port;
        FPP_SYMBOL m_inner_type;
        const FTK_GID_HASH_SET* m_reaching;
        FTK_WALK_MEMO m_memo;
    };
    WALK walk(this, src, cluster_type, dest_type, dest_port, inner_type, reaching);
    ftk_walk_within_budget(walk, re_gid, max_hops);
}

// Builds nodes from `re_gid` to the input elements of the blocks in `gid_cache`, pruning elements
// that feed no periphery unless the x/y grid holds locations around them. Returns `re_gid`'s node
// or null.
FPP_RR_NODE* FTK_MODULE_CLOCKS::connect_re_to_xy_destinations_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS* xy,
                                                                     DEV_GLOBAL_ID re_gid,
                                                                     FTK_CLOCKS_GID_CACHE* gid_cache,
                                                                     FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                                                     int max_hops) {
    // The cache's visited set keeps each element to one visit, whatever the hops left.
    class WALK : public FTK_CLOCKS_NODE_WALK {
    public:
        WALK(FTK_MODULE_CLOCKS* module, const FTK_CLOCKS_XY_TO_LOCATIONS* xy, FTK_CLOCKS_GID_CACHE* gid_cache,
             FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache)
            : FTK_CLOCKS_NODE_WALK(module, s_xy_walk_form),
              m_xy(xy),
              m_gid_cache(gid_cache),
              m_input_cache(input_cache) {}

    protected:
        bool examine(NODE gid, int budget, const DYGR_ROUTE_ELEMENT* re, STATE* state, RESULT* result) override {
            FTK_MODULE_CLOCKS& module = *m_module;
            // An element met again keeps what its first visit made, whatever the hops left now.
            if (!m_gid_cache->m_visited_re_gids.insert(static_cast<unsigned int>(gid)).second) {
                *result = module.get_rr_node_for_gid(gid);
                return false;
            }
            // A row-clock element is connected by its own routine; the node it gives is the node
            // so far, and the walk still goes on below it.
            if (module.is_rowclk_re(gid)) *result = module.connect_rowclk_re_to_destinations_by_mcf(gid);
            DB_INPUT_PORT_TYPE iport_type = DB_MAX_INPUT_PORT_TYPE;
            unsigned short iport_index = 0;
            // The block whose input this element is, with the port and bit; an illegal GID when it
            // is no block input.
            const DEV_GLOBAL_ID block_gid = module.get_re_input_block(m_input_cache, gid, &iport_type, &iport_index);
            const bool is_dest = l_ftk_clocks_is_dest_gid(m_gid_cache, block_gid);
            if (is_dest) {
                // A destination input must be a zero-length element with a known port.
                FTK_IE_UNLESS(re->get_length() == 0);
                FTK_IE_UNLESS(iport_type != DB_MAX_INPUT_PORT_TYPE);
                *result = module.create_rr_node_for_input_gid_if_needed(
                    module.m_fpp_device->location_by_payload(static_cast<int64_t>(block_gid)), iport_type, iport_index,
                    gid);
            }
            if (module.m_show_mcf_routing) {
                const DEV_ELEMENT_DESC* re_desc = module.m_die_info->get_element_desc(gid);
                ftk_msg_debug(
                    "CLOCKS: mcf routing [%2d] %*s %1s %s x%d y%d z%d i%d", budget, l_ftk_clocks_indent(20, budget), "",
                    is_dest ? "@" : " ",
                    re_desc != NULL ? re_desc->get_string_data(DEV_ELEMENT_DESC_STRING_SHORT_NAME).c_str() : "",
                    re->get_x(), re->get_y(), re->get_z(), re->get_index());
            }
            // A destination ends its branch: nothing below a block input is walked.
            if (is_dest) return false;
            // The check setting walks on past a pruned element to report it, so the test here
            // prunes as if the setting were off.
            bool pruned = false;
            // The element counts as pruned only when it feeds no periphery; without a grid it
            // stays pruned.
            if (!module.re_feeds_periphery(gid, true)) {
                pruned = true;
                if (m_xy != NULL) {
                    const int x = re->get_x();
                    const int y = re->get_y();
                    // Neighbours past the grid's last column or row are not required to be empty:
                    // at x = nx - 1 only the cell and the one above are tested.
                    const bool right = x + 1 < module.m_place_info->get_nx();
                    const bool above = y + 1 < module.m_place_info->get_ny();
                    // Pruned only when the cell and its right, upper and upper-right neighbours
                    // all hold no locations; any location there keeps the element.
                    pruned = l_ftk_clocks_xy_cell_empty(m_xy, x, y) &&
                             (!right || l_ftk_clocks_xy_cell_empty(m_xy, x + 1, y)) &&
                             (!above || l_ftk_clocks_xy_cell_empty(m_xy, x, y + 1)) &&
                             (!right || !above || l_ftk_clocks_xy_cell_empty(m_xy, x + 1, y + 1));
                }
                // With pruning checks on, a pruned element is still walked, and returned reports
                // it if a node turns up below.
                if (pruned && !module.m_check_re_pruning) return false;
            }
            if (budget <= 0 || module.does_re_go_to_core_routing(gid)) return false;
            // Reaching here means the element will be expanded; the flag is read by returned.
            state->pruned = pruned;
            return true;
        }

    private:
        const FTK_CLOCKS_XY_TO_LOCATIONS* m_xy;
        FTK_CLOCKS_GID_CACHE* m_gid_cache;
        FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& m_input_cache;
    };
    WALK walk(this, xy, gid_cache, input_cache);
    return ftk_walk_within_budget(walk, re_gid, max_hops);
}

// Builds nodes from `re_gid` down to the core clock regions: each spine-clock element gets a node
// that feeds the input ports of every region holding it and, through an x/y walk, the destinations
// of `gid_cache`. Returns `re_gid`'s node or null.
FPP_RR_NODE* FTK_MODULE_CLOCKS::connect_re_to_core_regions_by_mcf(const FTK_CLOCKS_XY_TO_LOCATIONS& xy,
                                                                  FTK_CLOCKS_GID_CACHE* gid_cache,
                                                                  FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                                                  DEV_GLOBAL_ID re_gid, int max_hops) {
    // Without core locations there are no regions to connect; this is an internal error and
    // nothing is built.
    if (m_core_locations == NULL) {
        FTK_IE("m_core_locations != NULL");
        return NULL;
    }
    // No visited set: an element that has a node is joined, not walked again, so the walk
    // ends wherever an earlier one made nodes. An element whose walk found nothing finds
    // nothing again with no more hops left as long as no element got a node since.
    class WALK : public FTK_CLOCKS_NODE_WALK {
    public:
        WALK(FTK_MODULE_CLOCKS* module, const FTK_CLOCKS_XY_TO_LOCATIONS& xy, FTK_CLOCKS_GID_CACHE* gid_cache,
             FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache)
            : FTK_CLOCKS_NODE_WALK(module, s_core_region_walk_form),
              m_xy(xy),
              m_gid_cache(gid_cache),
              m_input_cache(input_cache) {}

    protected:
        bool examine(NODE re_gid, int budget, const DYGR_ROUTE_ELEMENT* re, STATE*, RESULT* result) override {
            FTK_MODULE_CLOCKS& module = *m_module;
            // An element is skipped when an earlier visit had at least these hops and is either
            // still under way (a cycle back to it) or found nothing while the node count has not
            // changed since.
            const auto barren = m_barren.find(static_cast<unsigned>(re_gid));
            if (barren != m_barren.end() && barren->second.budget >= budget &&
                (barren->second.under_way || barren->second.nodes == module.m_gid_to_rr_node.size()))
                return false;
            FPP_RR_NODE* re_gid_rr = NULL;
            // Only spine-clock elements get a node here before their fan-outs are walked; others
            // get one only when a fan-out returns a node.
            if (re->get_element_enum() == DEV_ELEMENT_SCLK) {
                re_gid_rr = module.create_rr_node_if_needed(re_gid);
                if (re_gid_rr == NULL) {
                    FTK_IE("re_gid_rr != NULL");
                    return false;
                }
                // A failed region connection ends the branch.
                if (!connect_sclk(re_gid, re, re_gid_rr)) return false;
            }
            // The record is overwritten with the current hops, marking the element under way until
            // left.
            BARREN& entry = m_barren[static_cast<unsigned>(re_gid)];
            entry.budget = budget;
            entry.under_way = true;
            *result = re_gid_rr;
            return true;
        }
        void left(NODE re_gid, const STATE& state) override {
            BARREN& entry = m_barren[static_cast<unsigned>(re_gid)];
            entry.under_way = false;
            // A miss stores the count of elements with nodes at that moment; a find stores
            // UINT_MAX, which the skip test in examine does not match. A miss at 40 nodes is
            // skipped later while the map still holds 40, and walked again once it holds 41.
            entry.nodes = state.node == NULL ? m_module->m_gid_to_rr_node.size() : UINT_MAX;
        }

    private:
        struct BARREN {
            // A fresh entry holds -1, so with any budget of 0 or more it does not skip a visit.
            int budget = -1;
            bool under_way = false;
            // How many elements had nodes when the walk found nothing below this one.
            unsigned nodes = UINT_MAX;
        };

        // Feeds each region input port of every region that holds the spine-clock element from its
        // node, then runs an x/y walk from the element to link its destinations.
        bool connect_sclk(DEV_GLOBAL_ID re_gid, const DYGR_ROUTE_ELEMENT* re, FPP_RR_NODE* re_gid_rr) {
            FTK_MODULE_CLOCKS& module = *m_module;
            FTK_CLOCKS_GID_CACHE* gid_cache = m_gid_cache;
            if (!gid_cache->m_core_region_wrappers_known) {
                // The regions do not change during the walks: the row-clock ones, as many as
                // the rows, are left out once rather than passed over per spine clock.
                gid_cache->m_core_region_wrappers_known = true;
                for (FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : module.m_core_locations->m_clk_region_wrappers) {
                    // Wrappers without a location are kept so that the loop below reports them as
                    // internal errors.
                    if (wrapper->m_location == NULL || wrapper->m_location->has_type(module.CLK_REGION))
                        gid_cache->m_core_region_wrappers.push_back(wrapper);
                }
            }
            for (FTK_CLOCKS_CLK_REGION_WRAPPER* wrapper : gid_cache->m_core_region_wrappers) {
                FPP_LOCATION* location = wrapper->m_location;
                if (location == NULL) {
                    FTK_IE("location != NULL");
                    return false;
                }
                if (!wrapper->is_re_in_region(re)) continue;
                FTK_RR_NODE_VECTOR region_iport_rrs;
                module.get_clk_region_iports(re_gid, location, wrapper->clk_region_type(), &region_iport_rrs);
                // Every region that holds the element must offer at least one input port node.
                FTK_IE_UNLESS(region_iport_rrs.size() > 0);
                for (FPP_RR_NODE* iport_rr : region_iport_rrs) re_gid_rr->add_fanout(iport_rr);
            }
            // Read once per process on purpose: every compile of the process keeps the first value.
            static const int max_sclk_to_dests_re_hops =
                ftk_cfg_get_walk_budget("ftk_module_clocks_max_sclk_to_dests_re_hops", 15, 1);
            // The walk's returned node is not used here; its effect is the nodes and fan-outs it
            // adds to the module. It uses this walk's grid and caches, so its visited set carries
            // over between spine clocks.
            module.connect_re_to_xy_destinations_by_mcf(&m_xy, re_gid, m_gid_cache, m_input_cache,
                                                        max_sclk_to_dests_re_hops);
            return true;
        }

        const FTK_CLOCKS_XY_TO_LOCATIONS& m_xy;
        FTK_CLOCKS_GID_CACHE* m_gid_cache;
        FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& m_input_cache;
        std::unordered_map<unsigned, BARREN, std::hash<unsigned>, std::equal_to<unsigned>,
                           MEM_STL_ALLOCATOR<std::pair<const unsigned, BARREN>>>
            m_barren;
    };
    WALK walk(this, xy, gid_cache, input_cache);
    // The walk's state, including the barren map, lasts for this one call.
    return ftk_walk_within_budget(walk, re_gid, max_hops);
}

// Connects `current_rr`, and each node met below it, to destination block inputs within
// `max_hops`; elements that already have a node take over as the node feeding what lies below
// them.
void FTK_MODULE_CLOCKS::connect_re_directly_to_dests_by_mcf(FPP_RR_NODE* current_rr, FTK_CLOCKS_GID_CACHE* gid_cache,
                                                            FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache,
                                                            DEV_GLOBAL_ID re_gid, int max_hops) {
    // Top-down: the node of the last element with one feeds the destinations below it.
    // Only elements with a node are remembered in the cache: one without may lie on
    // several paths, and is walked again only when met with more hops left, or below
    // another node, than before.
    class WALK {
    public:
        using NODE = DEV_GLOBAL_ID;
        using RESULT = bool;
        using NEIGHBOURS = DEV_GID_VECTOR;
        struct STATE {
            const DYGR_ROUTE_ELEMENT* re = nullptr;
            int budget = 0;
        };

        WALK(FTK_MODULE_CLOCKS* module, FPP_RR_NODE* current_rr, FTK_CLOCKS_GID_CACHE* gid_cache,
             FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& input_cache)
            : m_module(module), m_gid_cache(gid_cache), m_input_cache(input_cache) {
            // The bottom of the stack is the caller's node; enter pushes one entry per expanded
            // element and leave pops it.
            m_current.push_back(current_rr);
        }
        bool enter(NODE re_gid, int budget, STATE* state, RESULT*) {
            FTK_MODULE_CLOCKS& module = *m_module;
            // Elements in the cache's visited set are never entered again, including ones marked
            // by other walks sharing the cache.
            if (m_gid_cache->m_visited_re_gids.count(static_cast<unsigned int>(re_gid)) != 0) return false;
            FPP_RR_NODE* current_rr = m_current.back();
            FPP_RR_NODE* re_rr = module.get_rr_node_for_gid(re_gid);
            // An element with a node is marked visited and becomes the feeding node below it.
            if (re_rr != NULL) {
                m_gid_cache->m_visited_re_gids.insert(static_cast<unsigned int>(re_gid));
                if (re_rr != current_rr) {
                    // Its node should already be fed by the node above; if not, the connection was
                    // missed and only warned of.
                    if (!ftk_clocks_rr_fanout_exists(current_rr, re_rr)) {
                        l_ftk_module_clocks_critical_warning(
                            "missed RR connection %d->%d (may need to increment "
                            "ftk_module_clocks_max_sclk_to_dests_re_hops)",
                            current_rr->id(), re_rr->id());
                    }
                    current_rr = re_rr;
                }
            }
            // The GID fills the upper 32 bits and the feeding node's id the lower: GID 7 under
            // node 3 gives 0x0000000700000003, so the same element below another node is walked
            // again.
            const uint64_t key =
                (static_cast<uint64_t>(static_cast<unsigned>(re_gid)) << 32) | static_cast<uint32_t>(current_rr->id());
            FTK_WALK_MEMO::REACH reach;
            // Only elements without a node use the memo; ones with a node were just marked
            // visited.
            if (re_rr == NULL && m_memo.covers(key, budget, &reach)) return false;
            DB_INPUT_PORT_TYPE iport_type = DB_MAX_INPUT_PORT_TYPE;
            unsigned short iport_index = 0;
            const DEV_GLOBAL_ID block_gid = module.get_re_input_block(m_input_cache, re_gid, &iport_type, &iport_index);
            // A destination input is fed from the current node, and the walk still goes on below
            // it.
            if (l_ftk_clocks_is_dest_gid(m_gid_cache, block_gid)) {
                FPP_LOCATION* block_location =
                    module.m_fpp_device->location_by_payload(static_cast<int64_t>(block_gid));
                if (block_location == NULL) {
                    l_ftk_module_clocks_critical_warning("missing FPP location for block %s (GID %u)",
                                                         module.m_die_info->get_name(block_gid).c_str(),
                                                         static_cast<unsigned>(block_gid));
                } else {
                    module.connect_rr_node_to_iports(current_rr, block_location, iport_type, iport_index);
                }
            } else if (!module.can_feed_periphery(re_gid)) {
                return false;
            }
            if (budget <= 0) return false;
            // A missing element ends the branch without a warning here.
            const DYGR_ROUTE_ELEMENT* re = module.m_die_info->get_route_info()->get_route_element(re_gid);
            if (re == NULL) return false;
            if (re_rr == NULL) m_memo.expand(key, budget);
            state->re = re;
            state->budget = budget;
            // The node this element's fan-outs are fed from; popped again in leave.
            m_current.push_back(current_rr);
            return true;
        }
        const NEIGHBOURS& neighbours(NODE, const STATE& state) const { return state.re->get_fanouts(); }
        bool follow(NODE re_gid, STATE* state, NODE fanout) const {
            // Debug output only; every fan-out is followed.
            if (m_module->m_show_mcf_routing) {
                const DEV_ELEMENT_DESC* fanout_desc = m_module->m_die_info->get_element_desc(fanout);
                ftk_msg_debug("[%2d] %*s %u->%u (%s)", state->budget - 1, l_ftk_clocks_indent(40, state->budget), "",
                              static_cast<unsigned>(re_gid), static_cast<unsigned>(fanout),
                              fanout_desc != NULL
                                  ? fanout_desc->get_string_data(DEV_ELEMENT_DESC_STRING_SHORT_NAME).c_str()
                                  : "");
            }
            return true;
        }
        void returned(NODE, STATE*, NODE, RESULT) const {}
        RESULT leave(NODE re_gid, int, STATE*) {
            // The key uses the node pushed in enter for this element, so it matches the one the
            // memo expanded.
            const uint64_t key = (static_cast<uint64_t>(static_cast<unsigned>(re_gid)) << 32) |
                                 static_cast<uint32_t>(m_current.back()->id());
            m_current.pop_back();
            // An element that gained a node meanwhile is left out of the memo, matching the test
            // in enter.
            if (m_module->get_rr_node_for_gid(re_gid) == NULL) m_memo.expanded(key, FTK_WALK_MEMO::REACH());
            return false;
        }

    private:
        FTK_MODULE_CLOCKS* m_module;
        FTK_CLOCKS_GID_CACHE* m_gid_cache;
        FTK_CLOCKS_RE_INPUT_BLOCK_CACHE& m_input_cache;
        // The node feeding the destinations below each element being expanded.
        std::vector<FPP_RR_NODE*, MEM_STL_ALLOCATOR<FPP_RR_NODE*>> m_current;
        FTK_WALK_MEMO m_memo;
    };
    WALK walk(this, current_rr, gid_cache, input_cache);
    ftk_walk_within_budget(walk, re_gid, max_hops);
}
