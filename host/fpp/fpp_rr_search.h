// Whole-graph searches over the periphery routing graph: what a routing node reaches and
// what reaches it.
#pragma once

#include <vector>

class FPP_RR_NODE;

// Depth-first from `node` along fan-outs (fan-ins for the sources), in the order the nodes
// list their edges; `node` itself is never part of the result, and each node is entered
// once per search, at its first meeting. A node more than `max_depth` edges away is not
// entered. A node with a location is a port; the search passes through at most
// `max_port_depth` ports that lead on and ends at the next one. The ends are appended to
// `result` in the order they are met: ports where the search stops and nodes without
// further edges (a free node among them is a dead end the caller may reject).
void fpp_get_destinations(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth,
                          int max_port_depth);

// As `fpp_get_destinations`, backwards. With `all_nodes` every node entered is appended,
// not only the ends, so that two searches can tell where their paths meet.
void fpp_get_sources(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth, int max_port_depth,
                     bool all_nodes);
