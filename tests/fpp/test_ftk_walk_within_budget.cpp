#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <map>
#include <set>
#include <vector>

#include "fitter/ftk/fpp/ftk_walk_within_budget.h"

namespace {

using BUDGET_GRAPH = std::vector<std::vector<int>>;

// Collects the marked nodes within the budget and tells each caller whether a marked
// node lies within the hops it has left, as the library's routing walks do.
class BUDGET_GRAPH_WALK {
public:
    using NODE = int;
    using RESULT = FTK_WALK_MEMO::REACH;
    using NEIGHBOURS = std::vector<int>;
    struct STATE {
        RESULT reach;
    };

    BUDGET_GRAPH_WALK(const BUDGET_GRAPH& graph, const std::set<int>& marked) : m_graph(graph), m_marked(marked) {}

    bool enter(NODE node, int budget, STATE* state, RESULT* result) {
        if (m_marked.count(node) != 0) {
            m_found.insert(node);
            result->hops = 0;
        }
        if (budget <= 0) return false;
        RESULT known;
        if (m_memo.covers(static_cast<uint64_t>(node), budget, &known)) {
            result->add(known);
            return false;
        }
        ++m_expansions;
        ++m_expansions_of[node];
        state->reach = *result;
        state->reach.add(m_memo.expand(static_cast<uint64_t>(node), budget));
        return true;
    }
    const NEIGHBOURS& neighbours(NODE node, const STATE&) const { return m_graph[static_cast<size_t>(node)]; }
    bool follow(NODE, STATE*, NODE) const { return true; }
    void returned(NODE, STATE* state, NODE next, const RESULT& reach) {
        state->reach.add(reach.beyond());
        if (next == m_watched) m_watched_answers.push_back(reach.hops);
    }
    RESULT leave(NODE node, int, STATE* state) {
        m_memo.expanded(static_cast<uint64_t>(node), state->reach);
        return state->reach;
    }

    std::set<int> m_found;
    int m_expansions = 0;
    std::map<int, int> m_expansions_of;
    // What each arrival at the watched node answered: hops to the nearest marked node.
    int m_watched = -1;
    std::vector<int> m_watched_answers;

private:
    const BUDGET_GRAPH& m_graph;
    const std::set<int>& m_marked;
    FTK_WALK_MEMO m_memo;
};

// The marked nodes that a path of at most `budget` edges reaches.
std::set<int> marked_within(const BUDGET_GRAPH& graph, const std::set<int>& marked, int start, int budget) {
    std::vector<int> distance(graph.size(), INT_MAX);
    std::deque<int> queue = {start};
    distance[static_cast<size_t>(start)] = 0;
    while (!queue.empty()) {
        const int node = queue.front();
        queue.pop_front();
        for (int next : graph[static_cast<size_t>(node)]) {
            if (distance[static_cast<size_t>(next)] != INT_MAX) continue;
            distance[static_cast<size_t>(next)] = distance[static_cast<size_t>(node)] + 1;
            queue.push_back(next);
        }
    }
    std::set<int> result;
    for (int node : marked)
        if (distance[static_cast<size_t>(node)] <= budget) result.insert(node);
    return result;
}

// Diamonds in a row, each with a shortcut past it: 2^n paths through n diamonds, and
// most nodes reached along paths of several lengths.
BUDGET_GRAPH diamonds_with_shortcuts(int diamonds) {
    BUDGET_GRAPH graph(static_cast<size_t>(3 * diamonds + 1));
    for (int d = 0; d < diamonds; ++d) {
        const int top = 3 * d;
        graph[static_cast<size_t>(top)] = {top + 1, top + 2};
        graph[static_cast<size_t>(top + 1)] = {top + 3};
        graph[static_cast<size_t>(top + 2)] = {top + 3};
        if (top + 6 <= 3 * diamonds) graph[static_cast<size_t>(top + 2)].push_back(top + 6);
    }
    return graph;
}

}  // namespace

TEST(FtkWalkWithinBudget, FindsWhatAPathWithinTheBudgetReachesExpandingEachNodeOncePerLargerBudget) {
    const int diamonds = 40;
    const BUDGET_GRAPH graph = diamonds_with_shortcuts(diamonds);
    const std::set<int> marked = {3, 31, 61, 3 * diamonds};
    for (int budget : {0, 1, 5, 20, 45, 80, 120, INT_MAX}) {
        SCOPED_TRACE(budget);
        BUDGET_GRAPH_WALK walk(graph, marked);
        const FTK_WALK_MEMO::REACH reach = ftk_walk_within_budget(walk, 0, budget);
        const std::set<int> expected = marked_within(graph, marked, 0, budget);
        EXPECT_EQ(walk.m_found, expected);
        EXPECT_EQ(reach.found_within(budget), !expected.empty());
        // A node is expanded again only with more hops left than before, never once per
        // path (2^40 of them).
        EXPECT_LE(walk.m_expansions, static_cast<int>(graph.size() * graph.size()));
    }
}

TEST(FtkWalkWithinBudget, ANodeMetFirstWithFewHopsLeftIsWalkedAgainWithMore) {
    // 0 -> 1 -> 2 -> 3 -> 4 -> 5, and 0 -> 3 after the long way round.
    const BUDGET_GRAPH graph = {{1, 3}, {2}, {3}, {4}, {5}, {}};
    const std::set<int> marked = {5};
    BUDGET_GRAPH_WALK walk(graph, marked);
    walk.m_watched = 3;
    ftk_walk_within_budget(walk, 0, 4);
    EXPECT_EQ(walk.m_found, std::set<int>{5});
    // First with one hop left, short of the mark two hops away; then with three.
    EXPECT_EQ(walk.m_watched_answers, (std::vector<int>{FTK_WALK_MEMO::NOTHING, 2}));
}

TEST(FtkWalkWithinBudget, ANodeMetAgainWithNoMoreHopsLeftAnswersFromItsFirstExpansion) {
    // 0 -> 1 -> 3 (marked), and 0 -> 2 -> 1 reaches 1 again with less left.
    const BUDGET_GRAPH graph = {{1, 2}, {3}, {1}, {}};
    const std::set<int> marked = {3};
    for (const auto& [budget, answers] : std::vector<std::pair<int, std::vector<int>>>{
             {3, {1, 1}},                       // the second arrival has one hop left: enough
             {2, {1, FTK_WALK_MEMO::NOTHING}},  // none left the second time
         }) {
        SCOPED_TRACE(budget);
        BUDGET_GRAPH_WALK walk(graph, marked);
        walk.m_watched = 1;
        ftk_walk_within_budget(walk, 0, budget);
        EXPECT_EQ(walk.m_watched_answers, answers);
        EXPECT_EQ(walk.m_expansions_of[1], 1);
    }
}

TEST(FtkWalkWithinBudget, AnyBudgetEndsOnLongChainsAndCycles) {
    // Far deeper than a recursive walk's stack allows.
    const int length = 300000;
    BUDGET_GRAPH chain(static_cast<size_t>(length));
    for (int i = 0; i + 1 < length; ++i) chain[static_cast<size_t>(i)] = {i + 1};
    const std::set<int> chain_end = {length - 1};
    BUDGET_GRAPH_WALK chain_walk(chain, chain_end);
    EXPECT_TRUE(ftk_walk_within_budget(chain_walk, 0, INT_MAX).found_within(INT_MAX));
    EXPECT_EQ(chain_walk.m_found, chain_end);

    // A ring with a way out of every node: walked round once, whatever the budget.
    const int ring = 50;
    BUDGET_GRAPH cyclic(static_cast<size_t>(2 * ring));
    for (int i = 0; i < ring; ++i) cyclic[static_cast<size_t>(i)] = {(i + 1) % ring, ring + i};
    std::set<int> exits;
    for (int i = 0; i < ring; ++i) exits.insert(ring + i);
    for (int budget : {1000000, INT_MAX}) {
        BUDGET_GRAPH_WALK walk(cyclic, exits);
        ftk_walk_within_budget(walk, 0, budget);
        EXPECT_EQ(walk.m_found, exits);
        EXPECT_EQ(walk.m_expansions, 2 * ring);
    }
}
