#include "host/fpp/fpp_rr_search.h"

#include <utility>

#include "host/fpp/fpp_rr_node.h"
#include "host/msg/msg.h"

namespace {

struct FPP_RR_SEARCH_STEP {
    FPP_RR_NODE* node;
    int depth;
    int ports;
};

// An explicit stack keeps long wire chains off the call stack; edges are pushed in
// reverse so that they are entered in the order the node lists them.
void fpp_rr_search(const FPP_RR_NODE* start, std::vector<FPP_RR_NODE*>* result, int max_depth, int max_port_depth,
                   bool forward, bool all_nodes) {
    if (start == nullptr || result == nullptr) {
        MSG_INTERNAL_ERROR::report("node != NULL && result != NULL", "FPP", __FILE__, __LINE__);
        return;
    }
    std::vector<bool> entered(static_cast<size_t>(FPP_RR_NODE::s_max_id + 1), false);
    entered[static_cast<size_t>(start->id())] = true;
    std::vector<FPP_RR_SEARCH_STEP> stack;
    auto push_edges = [&](const FPP_RR_NODE* node, int depth, int ports) {
        if (depth >= max_depth) return;
        const std::vector<FPP_RR_NODE*>& edges = forward ? node->fanout() : node->fanin();
        for (auto it = edges.rbegin(); it != edges.rend(); ++it) stack.push_back({*it, depth + 1, ports});
    };
    push_edges(start, 0, 0);
    while (!stack.empty()) {
        const FPP_RR_SEARCH_STEP step = stack.back();
        stack.pop_back();
        if (entered[static_cast<size_t>(step.node->id())]) continue;
        entered[static_cast<size_t>(step.node->id())] = true;
        FPP_RR_NODE* node = step.node;
        const std::vector<FPP_RR_NODE*>& edges = forward ? node->fanout() : node->fanin();
        const bool is_port = node->location() != nullptr;
        const bool is_end = edges.empty() || (is_port && step.ports >= max_port_depth);
        if (is_end || all_nodes) result->push_back(node);
        if (is_end) continue;
        push_edges(node, step.depth, step.ports + (is_port ? 1 : 0));
    }
}

}  // namespace

void fpp_get_destinations(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth,
                          int max_port_depth) {
    fpp_rr_search(node, result, max_depth, max_port_depth, true, false);
}

void fpp_get_sources(const FPP_RR_NODE* node, std::vector<FPP_RR_NODE*>* result, int max_depth, int max_port_depth,
                     bool all_nodes) {
    fpp_rr_search(node, result, max_depth, max_port_depth, false, all_nodes);
}
