// Whole-graph searches over the periphery routing graph: what a routing node reaches and
// what reaches it.
#pragma once

#include <climits>
#include <vector>

class FPP_RR_NODE;

// Depth-first from `node` along fan-outs (fan-ins for the sources), in the order the nodes
// list their edges; `node` itself is never part of the result, and each node is entered
// once per search, at its first meeting. A node more than `max_depth` edges away is not
// entered. A node with a location is a port; the search passes through at most
// `max_port_depth` ports that lead on and ends at the next one. The ends are appended to
// `result` in the order they are met: ports where the search stops and nodes without
// further edges (a free node among them is a dead end the caller may reject).
// A path costs the sum of the current costs of the nodes it enters after `node`; a node
// is not entered along a path whose cost passes `max_cost`, and is entered again when a
// cheaper path reaches it later (it is still appended once). INT_MAX means no limit.
void fpp_get_destinations(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth,
                          int max_port_depth, int max_cost = INT_MAX);

// As `fpp_get_destinations`, backwards. With `all_nodes` every node entered is appended,
// not only the ends, so that two searches can tell where their paths meet.
void fpp_get_sources(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth, int max_port_depth,
                     bool all_nodes, int max_cost = INT_MAX);

// The nearest ports behind `node`: its fan-ins that have a location, and through each
// free fan-in those behind it, each once, in the order met. Free nodes that nothing
// located feeds add nothing.
void fpp_get_fanin_ports(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result);
