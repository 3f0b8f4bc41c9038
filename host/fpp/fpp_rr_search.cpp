#include "host/fpp/fpp_rr_search.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/msg/msg.h"

namespace {

struct FPP_RR_SEARCH_STEP {
    FPP_RR_NODE* node;
    int depth;
    int ports;
    long long cost;
};

// An explicit stack keeps long wire chains off the call stack; edges are pushed in
// reverse so that they are entered in the order the node lists them.
void fpp_rr_search(const FPP_RR_NODE* start, std::vector<FPP_RR_NODE*>* result, int max_depth, int max_port_depth,
                   bool forward, bool all_nodes, int max_cost) {
    if (start == nullptr || result == nullptr) {
        MSG_INTERNAL_ERROR::report("node != NULL && result != NULL", "FPP", __FILE__, __LINE__);
        return;
    }
    const bool limited = max_cost != INT_MAX;
    // The device's scratch marks, so that a search costs what it enters, not the size of
    // the part: entered nodes are marked forward (with their cost when limited), listed
    // ones backward.
    FPP_NODE_SEARCH& marks = *start->device()->node_search();
    marks.begin(static_cast<size_t>(FPP_RR_NODE::s_max_id + 1));
    // With a limit a node may be entered again, each time more cheaply, but is listed once.
    marks.visit(start->id());
    marks.m_cost[static_cast<size_t>(start->id())] = 0;
    std::vector<FPP_RR_SEARCH_STEP> stack;
    auto push_edges = [&](const FPP_RR_NODE* node, int depth, int ports, long long cost) {
        if (depth >= max_depth) return;
        const std::vector<FPP_RR_NODE*>& edges = forward ? node->fanout() : node->fanin();
        for (auto it = edges.rbegin(); it != edges.rend(); ++it) stack.push_back({*it, depth + 1, ports, cost});
    };
    push_edges(start, 0, 0, 0);
    while (!stack.empty()) {
        const FPP_RR_SEARCH_STEP step = stack.back();
        stack.pop_back();
        FPP_RR_NODE* node = step.node;
        const int id = node->id();
        // Negative costs would let a cycle lower its cost for ever.
        const long long cost = limited ? step.cost + std::max(node->cost(), 0) : 0;
        if (limited) {
            if (cost > max_cost || (marks.visited(id) && cost >= marks.m_cost[static_cast<size_t>(id)])) continue;
            marks.m_cost[static_cast<size_t>(id)] = cost;
        } else if (marks.visited(id)) {
            continue;
        }
        marks.visit(id);
        const std::vector<FPP_RR_NODE*>& edges = forward ? node->fanout() : node->fanin();
        const bool is_port = node->location() != nullptr;
        const bool is_end = edges.empty() || (is_port && step.ports >= max_port_depth);
        bool append = is_end || all_nodes;
        if (append && limited) {
            append = !marks.visited_back(id);
            marks.visit_back(id);
        }
        if (append) result->push_back(node);
        if (is_end) continue;
        push_edges(node, step.depth, step.ports + (is_port ? 1 : 0), cost);
    }
}

}  // namespace

void fpp_get_destinations(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth,
                          int max_port_depth, int max_cost) {
    fpp_rr_search(node, result, max_depth, max_port_depth, true, false, max_cost);
}

void fpp_get_sources(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth, int max_port_depth,
                     bool all_nodes, int max_cost) {
    fpp_rr_search(node, result, max_depth, max_port_depth, false, all_nodes, max_cost);
}

void fpp_get_fanin_ports(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result) {
    std::vector<FPP_RR_NODE*> entered;
    // Ends are the located nodes and the free nodes without fan-ins; every port is an end.
    fpp_rr_search(node, &entered, INT_MAX, 0, false, false, INT_MAX);
    for (FPP_RR_NODE* end : entered) {
        if (end->location() != nullptr) result->push_back(end);
    }
}
