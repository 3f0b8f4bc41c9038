#include "host/fpp/fpp_route.h"

#include <algorithm>
#include <climits>
#include <queue>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

bool fpp_marked_with_any(const FPP_RR_NODE* node, const std::vector<FPP_SYMBOL>& symbols) {
    for (const FPP_SYMBOL& symbol : symbols)
        if (node->is_marked(symbol)) return true;
    return false;
}

struct FPP_QUEUE_ENTRY {
    int64_t cost;
    int hops;
    int id;
    // The priority queue pops the smallest entry.
    bool operator<(const FPP_QUEUE_ENTRY& other) const {
        if (cost != other.cost) return cost > other.cost;
        if (hops != other.hops) return hops > other.hops;
        return id > other.id;
    }
};

// An exit of a source that has default destinations is a node with an edge to one of
// them: one of the port's physical outputs. The position of the route's first exit, 0
// when the source has no exit or the route passes none.
size_t fpp_route_exit(const FPP_RR_NODE* source, const FPP_ROUTE& route) {
    const std::vector<FPP_RR_NODE*>& default_dests = source->default_dests();
    if (default_dests.empty()) return 0;
    for (size_t k = 0; k < route.nodes.size(); ++k)
        for (const FPP_RR_NODE* dest : default_dests)
            if (route.nodes[k]->has_fanout(dest)) return k;
    return 0;
}

bool fpp_same_link(const FPP_LINK& a, const FPP_LINK& b) {
    return a.src() == b.src() && a.dst() == b.dst() && a.src_port() == b.src_port() && a.dst_port() == b.dst_port() &&
           a.symbols() == b.symbols();
}

// The index of the route of `link` among the routes of `source`, or -1. A copy of a
// design's link finds the route of the design's link that it equals.
int fpp_find_link_route(const FPP_RR_NODE* source, const FPP_LINK& link) {
    const std::vector<FPP_ROUTE>& routes = source->routes();
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i].link == &link) return static_cast<int>(i);
    for (size_t i = 0; i < routes.size(); ++i)
        if (routes[i].link != nullptr && fpp_same_link(*routes[i].link, link)) return static_cast<int>(i);
    return -1;
}

// Whether a route could lead from `source` to `dest` over nodes that are open and not
// marked with `symbols`, whatever they carry (as fpp_reachable_nodes sees the graph). It
// stops at the destination and, once every node behind the destination is marked
// (`behind`), keeps to them: every node of such a way is behind it. The backward marks
// stay.
bool fpp_route_reaches(FPP_RR_NODE* source, const FPP_RR_NODE* dest, const std::vector<FPP_SYMBOL>& symbols,
                       FPP_NODE_SEARCH& search, bool behind) {
    if (source == dest) return true;
    search.restart();
    std::vector<const FPP_RR_NODE*> reached{source};
    search.visit(source->id());
    for (size_t next = 0; next < reached.size(); ++next)
        for (const FPP_RR_NODE* node : reached[next]->fanout()) {
            if (search.visited(node->id()) || (behind && !search.visited_back(node->id()))) continue;
            if (node->cost() == INT_MAX || fpp_marked_with_any(node, symbols)) continue;
            if (node == dest) return true;
            search.visit(node->id());
            reached.push_back(node);
        }
    return false;
}

}  // namespace

void FPP_NODE_SEARCH::begin(size_t num_nodes) {
    if (m_stamp.size() < num_nodes) {
        m_stamp.resize(num_nodes, 0);
        m_back_stamp.resize(num_nodes, 0);
        m_cost.resize(num_nodes, 0);
        m_hops.resize(num_nodes, 0);
        m_prev.resize(num_nodes, -1);
        m_start_route.resize(num_nodes, -1);
        m_start_pos.resize(num_nodes, 0);
        m_done.resize(num_nodes, 0);
    }
    restart();
    if (++m_back_epoch == 0) {
        std::fill(m_back_stamp.begin(), m_back_stamp.end(), 0u);
        m_back_epoch = 1;
    }
}

void FPP_NODE_SEARCH::restart() {
    if (++m_epoch == 0) {
        std::fill(m_stamp.begin(), m_stamp.end(), 0u);
        m_epoch = 1;
    }
}

bool FPP_ROUTER::route(FPP_RR_NODE* source, FPP_RR_NODE* dest, const FPP_LINK* link,
                       const std::vector<FPP_SYMBOL>& symbols, int* code,
                       std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* congested) {
    if (source == nullptr || dest == nullptr) MSG_INTERNAL_ERROR::report("source && dest", "FPP", __FILE__, __LINE__);
    if (source->device() != dest->device())
        MSG_INTERNAL_ERROR::report("source->device() == dest->device()", "FPP", __FILE__, __LINE__);
    int local_code = FPP_LINK::CODE_ROUTED;
    int& result = code ? *code : local_code;
    result = FPP_LINK::CODE_ROUTED;

    const FPP_DEVICE* device = source->device();
    const std::vector<FPP_RR_NODE*>& nodes = device->rr_nodes();
    FPP_NODE_SEARCH& search = *device->node_search();
    search.begin(nodes.size());
    std::priority_queue<FPP_QUEUE_ENTRY> queue;
    std::vector<FPP_RR_NODE*> full;
    const std::vector<FPP_ROUTE>& tree = source->routes();

    // Only the nodes that can still reach the destination can lie on its route, and the
    // order in which the search takes them does not depend on the others; so once the
    // nodes behind the destination are known, the search keeps to them and finds the
    // route it finds over the whole graph. They are collected backwards over every node
    // that the search or the reachability check below could enter (not marked, open or
    // carrying the signal already), first while that costs less than the signal's tree
    // (its nodes are where the search starts), then beside the search. A destination
    // that nothing the search starts from can reach ends the search at once.
    const auto passable = [&](const FPP_RR_NODE* node) {
        return (node->cost() != INT_MAX || node->is_source(source)) && !fpp_marked_with_any(node, symbols);
    };
    // A branch of a signal that has routes, avoids no marks and waits for no exit may
    // start at any node that carries the signal, at no cost: a node whose every way to
    // the destination passes such a node can lie on no route the search prefers, so the
    // nodes behind the destination are first collected only up to the carriers. A
    // clock's new branch then looks at the few nodes between its tree and the sink, not
    // at every node of the clock network behind the sink, which grows with the part.
    // When that finds no route, or one that starts at a carrier outside the signal's
    // routes, the search runs again over everything behind the destination.
    bool stop_at_carriers = !tree.empty() && symbols.empty() && source->default_dests().empty();
    size_t back_next = 0;
    // False once every node behind the destination is marked.
    const auto step_back = [&]() {
        if (back_next == search.m_back.size()) return false;
        const FPP_RR_NODE* node = nodes[static_cast<size_t>(search.m_back[back_next++])];
        if (node != dest && (!passable(node) || (stop_at_carriers && node->is_source(source)))) return true;
        for (const FPP_RR_NODE* prev : node->fanin()) {
            if (search.visited_back(prev->id())) continue;
            search.visit_back(prev->id());
            search.m_back.push_back(prev->id());
        }
        return true;
    };
    size_t tree_size = 1;
    for (const FPP_ROUTE& route : tree) tree_size += route.nodes.size();
    bool collecting = true;
    bool keep_behind = false;
    const auto collect_back = [&]() {
        search.m_back.clear();
        search.visit_back(dest->id());
        search.m_back.push_back(dest->id());
        back_next = 0;
        collecting = true;
        while (collecting && (stop_at_carriers || search.m_back.size() <= tree_size)) collecting = step_back();
        keep_behind = !collecting;
    };
    collect_back();

    const auto has_room = [source](const FPP_RR_NODE* node) {
        return node->is_source(source) || node->get_occupancy() < node->capacity();
    };
    // A large tree seeds from the nodes behind the destination that carry the signal, when
    // the full walk could skip none of them (no marks to avoid, no exit to wait for): the
    // same seeds, and which route each one comes first in is looked up for the route's
    // start alone. Walking the tree made a clock's n-th route cost n.
    bool from_behind = false;
    bool seeded = false;
    const auto seed = [&](FPP_RR_NODE* node, int route_index, int position) {
        const int id = node->id();
        if (search.visited(id)) return;
        if (keep_behind && !search.visited_back(id)) return;
        seeded = true;
        search.visit(id);
        search.m_cost[static_cast<size_t>(id)] = 0;
        search.m_hops[static_cast<size_t>(id)] = 0;
        search.m_prev[static_cast<size_t>(id)] = -1;
        search.m_start_route[static_cast<size_t>(id)] = route_index;
        search.m_start_pos[static_cast<size_t>(id)] = position;
        search.m_done[static_cast<size_t>(id)] = 0;
        queue.push(FPP_QUEUE_ENTRY{0, 0, id});
    };
    enum { SEARCH_FOUND, SEARCH_EXHAUSTED, SEARCH_AGAIN };
    const auto search_from_tree = [&]() {
        seeded = false;
        // The signal's tree: a branch may leave it wherever its way from the source avoids
        // the link's marked nodes, but not before the exit that its routes took.
        if (tree.empty()) {
            if (!has_room(source)) full.push_back(source);
            else if (!fpp_marked_with_any(source, symbols)) seed(source, -1, 0);
        }
        if (from_behind) {
            for (int id : search.m_back)
                if (nodes[static_cast<size_t>(id)]->is_source(source)) seed(nodes[static_cast<size_t>(id)], -2, 0);
        }
        for (size_t r = 0; r < tree.size() && !from_behind; ++r) {
            const size_t exit = fpp_route_exit(source, tree[r]);
            for (size_t k = 0; k < tree[r].nodes.size(); ++k) {
                FPP_RR_NODE* node = tree[r].nodes[k];
                if (fpp_marked_with_any(node, symbols)) break;
                if (k >= exit) seed(node, static_cast<int>(r), static_cast<int>(k));
            }
        }
        while (!queue.empty()) {
            if (collecting && !(collecting = step_back())) return SEARCH_AGAIN;
            const FPP_QUEUE_ENTRY entry = queue.top();
            queue.pop();
            const size_t at = static_cast<size_t>(entry.id);
            if (search.m_done[at]) continue;
            search.m_done[at] = 1;
            if (entry.id == dest->id()) return SEARCH_FOUND;
            const auto relax = [&](FPP_RR_NODE* next) {
                const bool carries = next->is_source(source);
                if ((next->cost() == INT_MAX && !carries) || fpp_marked_with_any(next, symbols)) return;
                if (!next->admits_source(source)) return;
                if (!has_room(next)) {
                    full.push_back(next);
                    return;
                }
                const size_t id = static_cast<size_t>(next->id());
                const int64_t cost = entry.cost + (carries ? 0 : next->cost());
                const int hops = entry.hops + (next->is_default_route() ? 0 : 1);
                if (search.visited(next->id())) {
                    if (search.m_done[id]) return;
                    if (cost > search.m_cost[id] || (cost == search.m_cost[id] && hops >= search.m_hops[id])) return;
                }
                search.visit(next->id());
                search.m_cost[id] = cost;
                search.m_hops[id] = hops;
                search.m_prev[id] = entry.id;
                search.m_start_route[id] = -1;
                search.m_done[id] = 0;
                queue.push(FPP_QUEUE_ENTRY{cost, hops, next->id()});
            };
            const FPP_RR_NODE* popped = nodes[at];
            // A clock spine fans out to far more nodes than lie behind the destination:
            // asking it about those finds the same ones, and each fan-out is relaxed on
            // its own terms, so the order they come in changes nothing.
            if (keep_behind && popped->fanout().size() > search.m_back.size()) {
                for (int id : search.m_back)
                    if (popped->has_fanout(nodes[static_cast<size_t>(id)])) relax(nodes[static_cast<size_t>(id)]);
                continue;
            }
            for (FPP_RR_NODE* next : popped->fanout())
                if (!keep_behind || search.visited_back(next->id())) relax(next);
        }
        return SEARCH_EXHAUSTED;
    };
    const auto search_again = [&](bool behind) {
        keep_behind = behind;
        search.restart();
        queue = std::priority_queue<FPP_QUEUE_ENTRY>();
        full.clear();
        return search_from_tree();
    };
    // The full nodes that a search over the whole graph meets when it fails: it takes
    // every node it can reach from where it starts, whatever their costs, so a walk in
    // any order meets the same ones, without the queue.
    const auto name_full_nodes = [&]() {
        search.restart();
        full.clear();
        std::vector<FPP_RR_NODE*> walked;
        const auto enter = [&](FPP_RR_NODE* node) {
            if (search.visited(node->id())) return;
            search.visit(node->id());
            walked.push_back(node);
        };
        if (tree.empty()) {
            if (!has_room(source)) full.push_back(source);
            else if (!fpp_marked_with_any(source, symbols)) enter(source);
        }
        for (const FPP_ROUTE& route : tree) {
            const size_t exit = fpp_route_exit(source, route);
            for (size_t k = 0; k < route.nodes.size(); ++k) {
                if (fpp_marked_with_any(route.nodes[k], symbols)) break;
                if (k >= exit) enter(route.nodes[k]);
            }
        }
        for (size_t next = 0; next < walked.size(); ++next)
            for (FPP_RR_NODE* node : walked[next]->fanout()) {
                if ((node->cost() == INT_MAX && !node->is_source(source)) || fpp_marked_with_any(node, symbols)) continue;
                if (!node->admits_source(source)) continue;
                if (!has_room(node))
                    full.push_back(node);
                else
                    enter(node);
            }
    };
    const auto may_seed_from_behind = [&]() {
        return keep_behind && !tree.empty() && symbols.empty() && source->default_dests().empty() &&
               (stop_at_carriers || search.m_back.size() < tree_size);
    };
    // Where the route leaves the tree: the first route that passes that node.
    int start_route = -1;
    int start_pos = 0;
    int start_at = -1;
    int outcome = SEARCH_EXHAUSTED;
    for (;;) {
        from_behind = may_seed_from_behind();
        outcome = search_from_tree();
        if (outcome == SEARCH_AGAIN) {
            from_behind = may_seed_from_behind();
            outcome = search_again(true);
        }
        start_route = -1;
        start_pos = 0;
        start_at = -1;
        if (outcome == SEARCH_FOUND) {
            start_at = dest->id();
            while (search.m_prev[static_cast<size_t>(start_at)] != -1)
                start_at = search.m_prev[static_cast<size_t>(start_at)];
            start_route = search.m_start_route[static_cast<size_t>(start_at)];
            start_pos = search.m_start_pos[static_cast<size_t>(start_at)];
            if (start_route == -2) {
                const FPP_RR_NODE* start = nodes[static_cast<size_t>(start_at)];
                for (size_t r = 0; r < tree.size() && start_route == -2; ++r)
                    for (size_t k = 0; k < tree[r].nodes.size(); ++k)
                        if (tree[r].nodes[k] == start) {
                            start_route = static_cast<int>(r);
                            start_pos = static_cast<int>(k);
                            break;
                        }
                // A node that carries the signal outside its routes: the tree's own answer.
                if (start_route == -2 && !stop_at_carriers) {
                    from_behind = false;
                    outcome = search_again(true);
                    start_at = -1;
                }
            }
        }
        if (!stop_at_carriers || (outcome == SEARCH_FOUND && start_route != -2)) break;
        stop_at_carriers = false;
        search.begin(nodes.size());
        queue = std::priority_queue<FPP_QUEUE_ENTRY>();
        full.clear();
        collect_back();
    }
    if (outcome == SEARCH_FOUND && start_at < 0) {
        start_at = dest->id();
        while (search.m_prev[static_cast<size_t>(start_at)] != -1) start_at = search.m_prev[static_cast<size_t>(start_at)];
        start_route = search.m_start_route[static_cast<size_t>(start_at)];
        start_pos = search.m_start_pos[static_cast<size_t>(start_at)];
    }
    const bool found = outcome == SEARCH_FOUND;
    // Neither the tree nor the source reaches the destination: no way, full or not.
    const bool no_path = keep_behind && !seeded && !search.visited_back(source->id());

    if (!found) {
        if (!has_room(dest)) {
            result = FPP_LINK::CODE_CONGESTED;
            if (congested) congested->insert(dest);
            return false;
        }
        // Whether the way is only full or not there at all. Which full nodes stood in the
        // way is a question for the whole graph, asked only when there is a way.
        bool reachable = !no_path && (collecting || search.visited_back(source->id())) &&
                         fpp_route_reaches(source, dest, symbols, search, !collecting);
        if (reachable && keep_behind) name_full_nodes();
        reachable = reachable && !full.empty();
        result = reachable ? FPP_LINK::CODE_OVER_CAPACITY : FPP_LINK::CODE_NO_PATH;
        if (reachable && congested)
            for (FPP_RR_NODE* node : full) congested->insert(node);
        return false;
    }

    std::vector<FPP_RR_NODE*> branch;
    int at = dest->id();
    while (search.m_prev[static_cast<size_t>(at)] != -1) {
        branch.push_back(nodes[static_cast<size_t>(at)]);
        at = search.m_prev[static_cast<size_t>(at)];
    }
    FPP_ROUTE made;
    made.link = link;
    made.dest = dest;
    if (start_route < 0) {
        made.nodes.push_back(source);
    } else {
        const std::vector<FPP_RR_NODE*>& prefix = tree[static_cast<size_t>(start_route)].nodes;
        made.nodes.assign(prefix.begin(), prefix.begin() + start_pos + 1);
    }
    made.nodes.insert(made.nodes.end(), branch.rbegin(), branch.rend());

    for (FPP_RR_NODE* node : made.nodes)
        if (!node->is_source(source)) node->occupy(source);
    source->route_list().append(std::move(made));
    return true;
}

void FPP_ROUTER::unroute(FPP_RR_NODE* source, size_t index) {
    if (index >= source->routes().size())
        MSG_INTERNAL_ERROR::report("index < source->routes().size()", "FPP", __FILE__, __LINE__);
    const FPP_ROUTE removed = source->routes()[index];
    source->route_list().erase(index);
    // The nodes the other routes pass are marked once: asking every route about each
    // node made a clock's unroute cost its routes times the route's length.
    const FPP_DEVICE* device = source->device();
    FPP_NODE_SEARCH& search = *device->node_search();
    search.begin(device->rr_nodes().size());
    for (const FPP_ROUTE& other : source->routes())
        for (const FPP_RR_NODE* node : other.nodes) search.visit(node->id());
    for (FPP_RR_NODE* node : removed.nodes)
        if (!search.visited(node->id()) && node->is_source(source)) node->release(source);
}

FPP_RR_NODE* fpp_link_source_node(const FPP_LINK& link) {
    const FPP_LOCATION* location = link.src() ? link.src()->location() : nullptr;
    return location ? location->rr_node(link.src_port()) : nullptr;
}

FPP_RR_NODE* fpp_link_dest_node(const FPP_LINK& link) {
    const FPP_LOCATION* location = link.dst() ? link.dst()->location() : nullptr;
    return location ? location->rr_node(link.dst_port()) : nullptr;
}

bool fpp_route_link(const FPP_LINK* link, int* code, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* congested) {
    int local_code = FPP_LINK::CODE_ROUTED;
    int& result = code ? *code : local_code;
    result = FPP_LINK::CODE_ROUTED;
    if (link == nullptr) MSG_INTERNAL_ERROR::report("link != NULL", "FPP", __FILE__, __LINE__);
    if (link->src() == nullptr || link->dst() == nullptr || link->src()->location() == nullptr ||
        link->dst()->location() == nullptr) {
        result = FPP_LINK::CODE_NO_PATH;
        return false;
    }
    FPP_RR_NODE* source = fpp_link_source_node(*link);
    FPP_RR_NODE* dest = fpp_link_dest_node(*link);
    if (source == nullptr || dest == nullptr) {
        result = FPP_LINK::CODE_INVALID_PORT;
        return false;
    }
    if (fpp_find_link_route(source, *link) >= 0) return true;
    const bool had_default = fpp_has_default_route(source);
    fpp_unroute_default(source);
    // A location may hold several nodes of one port (one per path into it); any of them ends the link.
    for (FPP_RR_NODE* node : link->dst()->location()->rr_nodes()) {
        if (node->port() != link->dst_port()) continue;
        if (FPP_ROUTER::route(source, node, link, link->symbols(), &result, congested)) return true;
    }
    if (had_default) fpp_route_default(source);
    // A link from a cell to itself has no way round: the signals that hold its nodes
    // leave it no path at all.
    if (link->src() == link->dst() && result == FPP_LINK::CODE_OVER_CAPACITY) result = FPP_LINK::CODE_CONGESTED;
    return false;
}

void fpp_unroute_link(const FPP_LINK* link) {
    if (link == nullptr) return;
    FPP_RR_NODE* source = fpp_link_source_node(*link);
    if (source == nullptr) return;
    const int index = fpp_find_link_route(source, *link);
    if (index >= 0) FPP_ROUTER::unroute(source, static_cast<size_t>(index));
}

bool fpp_is_link_routed(const FPP_LINK* link) {
    const FPP_RR_NODE* source = link ? fpp_link_source_node(*link) : nullptr;
    return source != nullptr && fpp_find_link_route(source, *link) >= 0;
}

bool fpp_has_default_route(const FPP_RR_NODE* node) {
    if (node == nullptr) return false;
    for (const FPP_ROUTE& route : node->routes())
        if (route.link == nullptr) return true;
    return false;
}

bool fpp_route_default(FPP_RR_NODE* node) {
    if (node == nullptr) MSG_INTERNAL_ERROR::report("node != NULL", "FPP", __FILE__, __LINE__);
    if (node->default_dests().empty()) return false;
    for (const FPP_ROUTE& route : node->routes())
        if (route.link != nullptr) return false;
    if (fpp_has_default_route(node)) return true;
    const std::vector<FPP_SYMBOL> no_symbols;
    for (FPP_RR_NODE* dest : node->default_dests()) {
        if (FPP_ROUTER::route(node, dest, nullptr, no_symbols, nullptr, nullptr)) continue;
        msg_local_debug("FPP", 2, "FPP: no default route from %s to %s", node->cname(), dest->cname());
        fpp_unroute_default(node);
        return false;
    }
    return true;
}

void fpp_unroute_default(FPP_RR_NODE* node) {
    if (node == nullptr) return;
    for (size_t i = node->routes().size(); i-- > 0;)
        if (node->routes()[i].link == nullptr) FPP_ROUTER::unroute(node, i);
}

void fpp_get_route(const FPP_LINK& link, std::vector<FPP_RR_NODE*>& nodes, bool* found) {
    nodes.clear();
    const FPP_RR_NODE* source = fpp_link_source_node(link);
    const int index = source ? fpp_find_link_route(source, link) : -1;
    if (index >= 0) nodes = source->routes()[static_cast<size_t>(index)].nodes;
    if (found) *found = index >= 0;
}

void fpp_get_route(FPP_RR_NODE* from, FPP_RR_NODE* to, std::vector<FPP_RR_NODE*>& nodes, bool* found) {
    nodes.clear();
    if (from != nullptr && to != nullptr) {
        // A route that ends at `to` first, else the first that passes it.
        for (const FPP_ROUTE& route : from->routes())
            if (route.dest == to) {
                nodes = route.nodes;
                break;
            }
        if (nodes.empty())
            for (const FPP_ROUTE& route : from->routes()) {
                std::vector<FPP_RR_NODE*>::const_iterator it = std::find(route.nodes.begin(), route.nodes.end(), to);
                if (it == route.nodes.end()) continue;
                nodes.assign(route.nodes.begin(), it + 1);
                break;
            }
    }
    if (found) *found = !nodes.empty();
}

void fpp_get_routed_dests(FPP_RR_NODE* node, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& dests, bool* found) {
    bool any = false;
    if (node != nullptr) {
        for (const FPP_ROUTE& route : node->routes()) {
            dests.insert(route.dest);
            any = true;
        }
        // A node inside a route keeps no routes of its own: its signal reaches the
        // destinations of the source's routes that pass it.
        for (const FPP_RR_NODE* source : node->routed_sources()) {
            if (source == node) continue;
            for (const FPP_ROUTE& route : source->routes()) {
                if (std::find(route.nodes.begin(), route.nodes.end(), node) == route.nodes.end()) continue;
                dests.insert(route.dest);
                any = true;
            }
        }
    }
    if (found) *found = any;
}

void fpp_reachable_nodes(FPP_RR_NODE* start, bool forward, const std::vector<FPP_SYMBOL>& symbols,
                         std::vector<FPP_RR_NODE*>& reached) {
    reached.clear();
    if (start == nullptr) return;
    const FPP_DEVICE* device = start->device();
    FPP_NODE_SEARCH& search = *device->node_search();
    search.begin(device->rr_nodes().size());
    search.visit(start->id());
    reached.push_back(start);
    for (size_t next = 0; next < reached.size(); ++next) {
        const std::vector<FPP_RR_NODE*>& edges = forward ? reached[next]->fanout() : reached[next]->fanin();
        for (FPP_RR_NODE* node : edges) {
            if (search.visited(node->id())) continue;
            if (node->cost() == INT_MAX || fpp_marked_with_any(node, symbols)) continue;
            search.visit(node->id());
            reached.push_back(node);
        }
    }
}

bool fpp_reachable_behind_exit(FPP_RR_NODE* source, const std::vector<FPP_SYMBOL>& symbols,
                               std::vector<FPP_RR_NODE*>& reached) {
    reached.clear();
    if (source == nullptr || source->default_dests().empty()) return false;
    // The seeds FPP_ROUTER::route() gives a branch; a default route gives way to a link.
    std::vector<FPP_RR_NODE*> seeds;
    for (const FPP_ROUTE& route : source->routes()) {
        if (route.link == nullptr) continue;
        const size_t exit = fpp_route_exit(source, route);
        if (exit == 0) return false;
        for (size_t k = 0; k < route.nodes.size(); ++k) {
            if (fpp_marked_with_any(route.nodes[k], symbols)) break;
            if (k >= exit) seeds.push_back(route.nodes[k]);
        }
    }
    if (seeds.empty()) return false;
    const FPP_DEVICE* device = source->device();
    FPP_NODE_SEARCH& search = *device->node_search();
    search.begin(device->rr_nodes().size());
    for (FPP_RR_NODE* seed : seeds) {
        if (search.visited(seed->id())) continue;
        search.visit(seed->id());
        reached.push_back(seed);
    }
    for (size_t next = 0; next < reached.size(); ++next)
        for (FPP_RR_NODE* node : reached[next]->fanout()) {
            if (search.visited(node->id())) continue;
            if (node->cost() == INT_MAX || fpp_marked_with_any(node, symbols)) continue;
            search.visit(node->id());
            reached.push_back(node);
        }
    return true;
}
