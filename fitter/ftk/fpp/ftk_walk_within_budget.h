// Depth-first walks over a routing graph that may go a budget of hops from their start.
// The walk runs off a stack of its own, so a budget of any size never exhausts the
// program's stack, and a walk remembers the nodes it expanded, so its time follows the
// nodes and edges within the budget instead of the paths through them.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/mem/mem.h"

// What one walk learnt of the nodes it expanded: the largest budget a node was expanded
// with, and the fewest hops from it to something the walk looks for. A node met again
// with no more budget than that is not expanded again: nothing below it is new, and what
// it leads to within the smaller budget follows from those hops. A node met again while
// it is still being expanded (through a cycle) finds nothing there; the hops of every
// node whose expansion met such a cycle are marked as possibly too many.
class FTK_WALK_MEMO {
public:
    static constexpr int NOTHING = INT_MAX;

    // What the walk learns of a node: hops to the nearest find (NOTHING: none), and
    // whether a cycle may have hidden a nearer one.
    struct REACH {
        int hops = NOTHING;
        bool cut = false;

        void add(const REACH& other) {
            if (other.hops < hops) hops = other.hops;
            cut = cut || other.cut;
        }
        // What a node learns of the node after it.
        REACH beyond() const { return REACH{hops == NOTHING ? NOTHING : hops + 1, cut}; }
        bool found_within(int budget) const { return hops <= budget; }
    };

    // Whether an expansion with at least `budget` was done or is under way; `*reach` is
    // then what it found.
    bool covers(uint64_t node, int budget, REACH* reach) const {
        const auto it = m_entries.find(node);
        if (it == m_entries.end() || it->second.budget < budget) return false;
        *reach = it->second.reach;
        if (it->second.under_way) reach->cut = true;
        return true;
    }
    // The node is about to be expanded with `budget`; returns what an earlier, smaller
    // expansion found, which still holds.
    REACH expand(uint64_t node, int budget) {
        ENTRY& entry = m_entries[node];
        entry.budget = budget;
        entry.under_way = true;
        return entry.reach;
    }
    // The node's expansion ended with `reach`.
    void expanded(uint64_t node, const REACH& reach) {
        ENTRY& entry = m_entries[node];
        entry.reach = reach;
        entry.under_way = false;
    }
    void clear() { m_entries.clear(); }

private:
    struct ENTRY {
        int budget = -1;
        bool under_way = false;
        REACH reach;
    };
    std::unordered_map<uint64_t, ENTRY, std::hash<uint64_t>, std::equal_to<uint64_t>,
                       MEM_STL_ALLOCATOR<std::pair<const uint64_t, ENTRY>>>
        m_entries;
};

// Walks from `start` with `budget`. WALK supplies:
//   NODE, RESULT, STATE (one per node being expanded, default-constructed), NEIGHBOURS;
//   bool enter(NODE, int budget, STATE*, RESULT*): on arriving at a node; true expands it
//       (its neighbours are walked with budget - 1), false ends the branch with RESULT;
//   const NEIGHBOURS& neighbours(NODE, const STATE&): the nodes after it, held outside
//       STATE and unchanged while it is expanded;
//   bool follow(NODE, STATE*, NODE next): whether to walk on to `next`;
//   void returned(NODE, STATE*, NODE next, const RESULT&): what the walk to `next` gave;
//   RESULT leave(NODE, int budget, STATE*): the node's expansion ended.
// The calls come in the order a recursive walk would make them.
template <class WALK>
typename WALK::RESULT ftk_walk_within_budget(WALK& walk, typename WALK::NODE start, int budget) {
    using NODE = typename WALK::NODE;
    using RESULT = typename WALK::RESULT;
    using STATE = typename WALK::STATE;
    using NEIGHBOURS = typename WALK::NEIGHBOURS;
    struct FRAME {
        NODE node;
        int budget;
        const NEIGHBOURS* neighbours;
        size_t next;
        STATE state;
    };
    std::vector<FRAME, MEM_STL_ALLOCATOR<FRAME>> stack;
    RESULT result{};
    {
        FRAME frame{start, budget, nullptr, 0, STATE{}};
        if (!walk.enter(frame.node, frame.budget, &frame.state, &result)) return result;
        frame.neighbours = &walk.neighbours(frame.node, frame.state);
        stack.push_back(std::move(frame));
    }
    while (!stack.empty()) {
        FRAME& top = stack.back();
        if (top.next < top.neighbours->size()) {
            const NODE next = (*top.neighbours)[top.next++];
            if (!walk.follow(top.node, &top.state, next)) continue;
            FRAME frame{next, top.budget - 1, nullptr, 0, STATE{}};
            RESULT next_result{};
            if (walk.enter(frame.node, frame.budget, &frame.state, &next_result)) {
                frame.neighbours = &walk.neighbours(frame.node, frame.state);
                stack.push_back(std::move(frame));
            } else {
                walk.returned(top.node, &top.state, next, next_result);
            }
            continue;
        }
        result = walk.leave(top.node, top.budget, &top.state);
        const NODE done = top.node;
        stack.pop_back();
        if (!stack.empty()) walk.returned(stack.back().node, &stack.back().state, done, result);
    }
    return result;
}
