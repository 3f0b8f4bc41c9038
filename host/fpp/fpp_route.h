// The periphery placer's router: routes of links and default routes over the fan-out
// edges of the routing nodes, and what is routed where.
//
// A route carries the signal of its source node, the route's first node. The routes of
// one signal form a tree: a new route may branch off any node that an earlier route of
// the signal passes, so a node carries a signal once however many of its routes pass
// there, and its occupancy counts signals. A source that has default destinations is a
// port that may leave through one of several physical outputs, the nodes with an edge to
// a default destination (its exits): once a route of its signal passes an exit, later
// routes branch off at that exit or beyond, so that the signal takes one physical output
// for all its sinks. A route enters a node only when
// - the node's cost is below INT_MAX (INT_MAX closes a node to new routes);
// - the node is not marked with a symbol that the link carries (a default route carries
//   none);
// - the node carries the signal already, or fewer signals than its capacity.
// Of the routes that qualify the router takes the cheapest (the sum of the costs of the
// nodes it newly enters), then the one through the fewest nodes, not counting nodes
// marked as lying on a default route; on equal terms the first one found over the
// fan-outs in their order.
//
// A link is routed from its source cell's port node to its destination cell's port node
// while both cells are placed; taking either cell off its location unroutes the link.
// A default route leads a signal that has no real destination from its node to the
// node's default destinations. Routing a link from a node first removes the node's
// default route (and puts it back if the link cannot be routed).
//
// Routes and occupancy live in the nodes' checkpointed state, so the memento manager's
// rollback takes them back with the placement.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/mem/mem.h"

// Scratch space of the searches over one device's routing nodes, reused from search to
// search so that a search costs what it visits.
class FPP_NODE_SEARCH {
public:
    MEM_CLASS_NEW_DELETE(FPP_NODE_SEARCH)

    // Starts a search over `num_nodes` nodes; every node is unvisited, both ways.
    void begin(size_t num_nodes);
    // Starts the forward search again; the backward marks stay.
    void restart();
    bool visited(int id) const { return m_stamp[static_cast<size_t>(id)] == m_epoch; }
    void visit(int id) { m_stamp[static_cast<size_t>(id)] = m_epoch; }
    // The marks of a search backwards from the destination, beside the forward one.
    bool visited_back(int id) const { return m_back_stamp[static_cast<size_t>(id)] == m_back_epoch; }
    void visit_back(int id) { m_back_stamp[static_cast<size_t>(id)] = m_back_epoch; }

    std::vector<int64_t> m_cost;
    std::vector<int> m_hops;
    std::vector<int> m_prev;
    std::vector<int> m_start_route;
    std::vector<int> m_start_pos;
    std::vector<char> m_done;
    std::vector<int> m_back;

private:
    std::vector<unsigned> m_stamp;
    unsigned m_epoch = 0;
    std::vector<unsigned> m_back_stamp;
    unsigned m_back_epoch = 0;
};

class FPP_ROUTER {
public:
    // Routes the signal of `source` to `dest`, avoiding nodes marked with `symbols`, and
    // records the route for `link` (null: a default route). On failure `code` receives an
    // FPP_LINK::CODE and `congested` the full nodes that stood in the way.
    static bool route(FPP_RR_NODE* source, FPP_RR_NODE* dest, const FPP_LINK* link,
                      const std::vector<FPP_SYMBOL>& symbols, int* code,
                      std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* congested);
    // Removes route `index` of `source`; the nodes that no other route of the signal
    // passes give the signal up.
    static void unroute(FPP_RR_NODE* source, size_t index);
};

// The port node that the link leaves from, or enters, on its cell's location; null while
// the cell is unplaced or its location has no node for the port.
FPP_RR_NODE* fpp_link_source_node(const FPP_LINK& link);
FPP_RR_NODE* fpp_link_dest_node(const FPP_LINK& link);

// Routes a link whose two cells are placed; true when it is routed (also when it was).
// On failure `code` receives an FPP_LINK::CODE and `congested` the full nodes in the way.
// A link from a cell to itself that other signals block is CODE_CONGESTED (every path
// is in use), never CODE_OVER_CAPACITY, which tells of congestion between two cells.
bool fpp_route_link(const FPP_LINK* link, int* code = nullptr,
                    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* congested = nullptr);
// Removes the link's route, if it has one.
void fpp_unroute_link(const FPP_LINK* link);
bool fpp_is_link_routed(const FPP_LINK* link);

// Routes the signal of `node` to each of its default destinations, unless the signal has a
// real route. True when the node's default route is in place afterwards; a node without
// default destinations has none. A default route that cannot be completed is not kept.
bool fpp_route_default(FPP_RR_NODE* node);
// Removes the node's default route, if it has one.
void fpp_unroute_default(FPP_RR_NODE* node);
bool fpp_has_default_route(const FPP_RR_NODE* node);

// The nodes of the link's route, from the source port node to the destination port node;
// empty when the link is not routed. `link` may be a copy of the design's link.
void fpp_get_route(const FPP_LINK& link, std::vector<FPP_RR_NODE*>& nodes, bool* found = nullptr);
// The nodes of the route of `from`'s signal that reaches `to`, from `from` to `to`.
void fpp_get_route(FPP_RR_NODE* from, FPP_RR_NODE* to, std::vector<FPP_RR_NODE*>& nodes,
                   bool* found = nullptr);
// The destinations of the routes of `node`'s signal, default destinations included; for
// a node inside routes of another source, the destinations of those that pass it.
void fpp_get_routed_dests(FPP_RR_NODE* node, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& dests,
                          bool* found = nullptr);

// The nodes a route could reach from `start` (`forward`) or come from to reach `start`,
// over nodes that are open and not marked with `symbols`, whatever they carry: the
// routing graph as the placer's narrowing sees it. `start` itself is included.
void fpp_reachable_nodes(FPP_RR_NODE* start, bool forward, const std::vector<FPP_SYMBOL>& symbols,
                         std::vector<FPP_RR_NODE*>& reached);
// What a further branch of `source`'s signal could reach once its routes went out through
// one of its physical outputs: forward from where the router lets a branch leave them.
// False, with `reached` empty, while a branch may still leave through any output.
bool fpp_reachable_behind_exit(FPP_RR_NODE* source, const std::vector<FPP_SYMBOL>& symbols,
                               std::vector<FPP_RR_NODE*>& reached);
