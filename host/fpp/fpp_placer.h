// The search of the periphery placer (fpp_place.h) as its parts share it: the placer's
// state and the decisions it undoes. The parts live in files of their own: the order of
// trees (fpp_place_order.cpp), the look ahead of a try (fpp_place_narrow.cpp), the
// matching of the cells bound to exclusive locations (fpp_place_matching.cpp) and the
// causes of a dead end and of a failure (fpp_place_causes.cpp); the search itself, its
// runs and the entry points are fpp_place.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_rand.h"
#include "host/fpp/fpp_route.h"

// The other end of `link` seen from `cell`; `cell` itself for a link of one cell.
inline FPP_CELL* fpp_other_end(const FPP_LINK* link, const FPP_CELL* cell) {
    return link->src() == cell ? link->dst() : link->src();
}

// A link that could not be routed, and the full nodes that stood in its way.
struct FPP_ROUTE_FAILURE {
    const FPP_LINK* link = nullptr;
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
};

// The decisions that a refused location or a dead end depends on: every decision below
// `prefix` and those listed (ascending), by their place on the stack.
struct FPP_CAUSES {
    size_t prefix = 0;
    std::vector<int> ids;

    bool empty() const { return prefix == 0 && ids.empty(); }
    void clear() {
        prefix = 0;
        ids.clear();
    }
    void add(int decision) {
        if (decision < 0 || static_cast<size_t>(decision) < prefix) return;
        const std::vector<int>::iterator at = std::lower_bound(ids.begin(), ids.end(), decision);
        if (at == ids.end() || *at != decision) ids.insert(at, decision);
    }
    void add_below(size_t bound) {
        if (bound <= prefix) return;
        prefix = bound;
        ids.erase(ids.begin(), std::lower_bound(ids.begin(), ids.end(), static_cast<int>(bound)));
    }
    void merge(const FPP_CAUSES& other) {
        add_below(other.prefix);
        for (int decision : other.ids) add(decision);
    }
    // Keeps the decisions below `bound` only.
    void keep_below(size_t bound) {
        if (prefix > bound) prefix = bound;
        ids.erase(std::lower_bound(ids.begin(), ids.end(), static_cast<int>(bound)), ids.end());
    }
    int latest() const {
        const int last = static_cast<int>(prefix) - 1;
        return !ids.empty() && ids.back() > last ? ids.back() : last;
    }
};

// The search over the cells of a design, or below one placed cell. A dead end goes back
// to the latest decision among its causes (the placed cells whose resources, links or
// narrowing took the dead cell's candidates; every earlier decision for what only a
// module knows), skipping the decisions in between, which cannot change the outcome; a
// dead end whose causes are few is remembered as a combination of placements not to
// make again. Until it starts again, the first placement found is the one a search that
// undoes the most recent decision finds, as the branches skipped hold none.
// Hidden: nothing outside the host calls it, and a member the shared library could not
// replace from outside is one the compiler may inline, as it could while the search was
// one file's own.
class __attribute__((visibility("hidden"))) FPP_PLACER {
public:
    FPP_PLACER(FPP_DESIGN* design, FPP_PLACE_ERRORS* errors);

    bool place_design();
    bool place_below(FPP_CELL* cell);
    // The cell that explains a failure.
    FPP_CELL* culprit() const;
    // The cell whose reasons explain the dead ends of `cell`: itself, or the member of
    // its tree stopped most often when it has no reasons of its own.
    FPP_CELL* explained(FPP_CELL* cell) const;
    // The cell it was placing when it stopped at its bound, if it did.
    FPP_CELL* stopped_at() const { return m_gave_up ? m_stopped_at : nullptr; }
    int backtracks() const { return m_backtracks; }
    int tries() const { return m_tries; }
    int decisions() const { return m_decisions; }
    FPP_PLACE_COUNTS counts() const {
        FPP_PLACE_COUNTS counts;
        counts.decisions = m_decisions;
        counts.tries = m_tries;
        counts.backtracks = m_backtracks;
        counts.skipped = m_skipped;
        counts.learnt = static_cast<int>(m_nogoods.size());
        counts.gave_up = m_gave_up;
        return counts;
    }

private:
    struct UNIT {
        FPP_CELL* top = nullptr;
        std::vector<FPP_CELL*> cells;  // pre-order
        int flexibility = 0;
        // After a restart: how often its cells ran out of locations in the runs before.
        int weight = 0;
        int rank = 0;
        // When the runs follow links: the latest placement of a cell linked to it.
        int linked = 0;
        bool queued = false;
        // In m_remaining; queued or left since m_remaining was last brought up to date.
        bool listed = false;
        bool changed = false;
    };
    struct ENTRY {
        FPP_LOCATION* location;
        int cost;
        // FPP_FIT::joins: of two locations alike in cost, the one joined fewer times first.
        int joins;
        uint32_t tie;
    };
    struct DECISION {
        FPP_CELL* cell = nullptr;
        size_t unit = 0;
        size_t position = 0;
        bool starts_unit = false;
        int mark = -1;
        size_t trail = 0;
        FPP_CANDIDATES_PTR list;
        size_t scan = 0;
        // The window's location ids are m_windows[window .. window + window_size).
        size_t window = 0;
        size_t window_size = 0;
        size_t next = 0;
        bool saw_room = false;
        FPP_LOCATION* placed = nullptr;
        std::vector<std::pair<int, int>> equivalent;
        // What refused its locations so far, and what the dead ends below it that came
        // back to it depend on besides it.
        FPP_CAUSES causes;
    };
    // A candidate list that a placement narrowed: the cell, the list it had, the decision
    // that narrowed it, the cell's entry before, and what the narrowing read besides the
    // decision's location: the list of a member below (`from`), the routes of a source
    // cell's signal (`signal`).
    struct NARROWED {
        int cell = -1;
        FPP_CANDIDATES_PTR list = nullptr;
        int decision = -1;
        int previous = -1;
        int from = -1;
        int signal = -1;
    };

    bool search();
    // Whether the run has spent the work it may (then it is over: abandon_all() done).
    bool out_of_work();
    // search() whose decisions' marks go once it is over: what it placed stays.
    bool search_kept();
    bool push_next();
    void push_decision(size_t unit, size_t position, bool starts_unit);
    FPP_CANDIDATES_PTR decision_list(FPP_CELL* cell);
    bool advance(DECISION& decision);
    void fill_window(DECISION& decision);
    bool attempt(DECISION& decision, FPP_LOCATION* location);
    // fpp_tell_module, noting when a module's move set a node's cost.
    bool tell_module(FPP_CELL* cell, FPP_LOCATION* location);
    bool narrow_linked_cells(FPP_CELL* cell, FPP_LOCATION* location);
    bool narrow_unplaced_ancestors(FPP_CELL* cell, FPP_LOCATION* location);
    // After a restart, or once the main run met a few dead ends: the lists a try narrowed
    // narrow the lists of their members and of the cells linked to them in turn, as far as
    // a few steps go, so a conflict two links away shows at the try (and in the matching)
    // rather than many decisions later.
    bool narrow_further(FPP_LOCATION* location);
    FPP_CANDIDATES_PTR narrow_behind_exit(const FPP_LINK& link, FPP_CANDIDATES_PTR list);
    bool backtrack();
    void undo_placement(DECISION& decision);
    void pop_decision();
    void abandon_top();
    void abandon_all();
    void restore_trail(size_t size);
    void narrowed_list(int cell, FPP_CANDIDATES_PTR list, int from, int signal);
    bool excluded(const FPP_CELL* cell, const FPP_LOCATION* location) const;
    // The latest decision whose failure below it keeps `cell`'s class off `location`, or -1.
    int excluded_by(const FPP_CELL* cell, const FPP_LOCATION* location) const;
    // Whether a learnt combination keeps `cell` off `location`; its other placements'
    // decisions go to `causes` when given.
    bool refuted(const FPP_CELL* cell, const FPP_LOCATION* location, FPP_CAUSES* causes);
    void learn(const FPP_CAUSES& causes);

    // A cell that can only go to exclusive locations needs one of its own: the cells still
    // to place keep a matching onto distinct free locations of their lists. A try after
    // which none exists is refused at once, so a pigeonhole among copies shows at the
    // decision that makes it instead of after every arrangement of the decisions between.
    // A design without such a matching to begin with has no placement (m_unmatchable),
    // unless the look for one ran out of work. The matching is off then, and the search
    // goes on only to explain the failure: for one slice (step 5 of fpp_place.h), whose
    // dead ends are what the modules explain in their words.
    void start_matching();
    bool keep_matching(const DECISION& decision, FPP_LOCATION* location);
    // Finds `cell` a location, moving matched cells along a path (false when none is left,
    // or when the work allowed ran out, which sets m_match_spent).
    bool augment(int cell);
    // The cell matched to the location, or -1 when it is free for the matching.
    int match_holder(int location);
    void unmatch(int cell);
    void wait_for_match(int cell);

    void start_search();
    // Takes up every tree again for a new run, a probe or the main run (m_probing); what
    // the runs learnt stays.
    void restart();
    // A probe may pay off: the main run learnt a combination, or a cell ran out of
    // locations for the first time, since the last one.
    bool learnt_since_probe() const;
    // How often the cells of a tree ran out of locations so far.
    int tree_weight(const std::vector<FPP_CELL*>& cells) const;
    // Trees alike: the top cell's type, the tree's size and the top cell's candidates.
    using SHAPE = std::tuple<int, size_t, size_t>;
    SHAPE tree_shape(const std::vector<FPP_CELL*>& cells) const;
    size_t top_index() const { return m_stack.size() - 1; }
    // Causes below decision `k`: the decision that placed `placed`; none for a cell placed
    // before the search; every earlier one for a cell placed otherwise.
    void cell_causes(const FPP_CELL* placed, FPP_CAUSES& causes, size_t k);
    // The narrowings of `cell`'s list in the trail entries below `below`.
    void list_causes(int cell, size_t below, FPP_CAUSES& causes, size_t k);
    // What the exit of `source`'s signals depends on, as the routes made up to decision
    // `bound` left it.
    void signal_causes(const FPP_CELL* source, FPP_CAUSES& causes, size_t k, size_t bound);
    // The decision below or at `k` that placed `cell`: -1 for a cell placed before the
    // search, -2 for one placed otherwise (by a module, or of another design).
    int placing_decision(const FPP_CELL* cell, size_t k) const;
    // The decision that made a route (the later of its link's ends, as placing_decision
    // tells); -1 for a default route, made before the search.
    int route_decision(const FPP_ROUTE& route, size_t k) const;
    // What a link that could not be routed depends on.
    void route_causes(const FPP_ROUTE_FAILURE& failure, FPP_CAUSES& causes, size_t k);
    // The placed cells that hold `location`, or resources it shares, or the cell's tree.
    void location_causes(const FPP_CELL* cell, FPP_LOCATION* location, const FPP_FIT& fit, FPP_CAUSES& causes,
                         size_t k);
    void resource_causes(FPP_RESOURCE* resource, FPP_CAUSES& causes, size_t k, int depth);
    void dead_end_causes(DECISION& decision, FPP_CAUSES& causes);

    // What each cell is as the netlist makes it, whatever its name or id (m_cell_key), and
    // each tree (m_tree_key, with m_twin its place among trees of one key).
    void key_cells(const std::vector<FPP_CELL*>& tops);
    // A keyed cell's slot in m_cell_key (a top cell's in m_tree_key and m_twin), or -1.
    int key_slot(const FPP_CELL* cell) const;
    // The order of trees that are alike to the search: by their top cell's type, then
    // their key and their number among the trees of that key (key_cells), never by cell
    // id, for ids follow the file's order of atoms.
    void rank_trees(const std::vector<FPP_CELL*>& tops);
    // The cells of the unplaced trees within two links of the tree: trees alike that
    // carry more go first, as the larger items of a packing do, so the copies whose
    // groups need a strip of their own take theirs before smaller ones split the strips.
    int linked_mass(const FPP_CELL* top) const;
    void add_unit(FPP_CELL* top);
    void queue_unit(size_t unit);
    void unqueue_unit(size_t unit);
    int flexibility(const UNIT& unit);
    using QUEUE_KEY = std::tuple<int, int, int, int>;
    static QUEUE_KEY queue_key(const UNIT& unit, int flexibility) {
        return std::make_tuple(-unit.weight, flexibility, -unit.linked, unit.rank);
    }
    size_t unit_of_key(const QUEUE_KEY& key) const {
        return static_cast<size_t>(m_unit_of_cell[static_cast<size_t>(m_top_of_rank[static_cast<size_t>(std::get<3>(key))]->id())]);
    }
    int choose_unit();
    void refresh_linked_units(const FPP_CELL* cell);

    FPP_DESIGN* m_design;
    FPP_DEVICE* m_device;
    const std::vector<FPP_CELL*> m_cells;
    FPP_PLACE_ERRORS* m_errors;
    FPP_MEMENTO_MANAGER* m_manager;
    std::unique_ptr<FPP_PROPAGATION> m_propagation;
    FPP_RAND m_rand;
    bool m_use_lists;
    bool m_below_one_cell;

    std::vector<UNIT> m_units;
    std::vector<int> m_unit_of_cell;
    // (minus weight, flexibility, minus linked, rank) of the trees still to place.
    std::set<QUEUE_KEY> m_queue;
    // By key slot: a cell's key for ties between locations; a top cell's tree's key and
    // its place among the trees of that key. The slots by cell id (below one cell, by a
    // map: the rest of the design is not keyed).
    std::vector<uint64_t> m_cell_key;
    std::vector<uint64_t> m_tree_key;
    std::vector<int> m_twin;
    std::vector<int> m_key_slot;
    std::unordered_map<int, int> m_key_slot_below;
    // Per top cell id its tree's rank, and the top cells by rank.
    std::vector<int> m_rank_of_cell;
    std::vector<FPP_CELL*> m_top_of_rank;
    // Their top cells, by rank, brought up to date when a module asks: by the trees queued
    // or left since (m_remaining_changes), as making it anew for each tree costs time
    // quadratic in the number of trees.
    std::vector<FPP_CELL*> m_remaining;
    std::vector<size_t> m_remaining_changes;
    void update_remaining();
    std::vector<DECISION> m_stack;
    // The windows of the decisions on the stack, in stack order: only the last decision
    // fills its window, so they are kept as a stack too, not in a vector each.
    std::vector<int> m_windows;
    // fill_window's scratch.
    std::vector<ENTRY> m_entries;
    std::vector<int> m_ids;
    // narrow_behind_exit's last search: what a branch of `m_reached_from`'s signal,
    // carrying `m_reached_symbols`, reaches behind its exit, if it took one.
    FPP_RR_NODE* m_reached_from = nullptr;
    std::vector<FPP_SYMBOL> m_reached_symbols;
    bool m_behind_exit = false;
    std::vector<FPP_RR_NODE*> m_reached;
    // The locations behind the exit of the port `m_behind_port` (empty: not read yet).
    std::vector<int> m_behind;
    FPP_SYMBOL m_behind_port = FPP_NULL;
    // A module's move set a node's cost during the search: what the routing graph
    // reaches may have changed with any decision.
    bool m_graph_edited = false;
    bool m_gave_up = false;
    // The cell being placed when the search stopped at its bound.
    FPP_CELL* m_stopped_at = nullptr;
    // narrow_linked_cells' scratch: the locations below a placement, and those taken.
    std::vector<int> m_below_placed;
    std::vector<int> m_taken_below;
    // narrow_further's marks of the locations reached.
    FPP_ID_MARKS m_reach_marks;
    // signal_causes' scratch.
    std::vector<const FPP_RR_NODE*> m_signal_nodes;
    // Candidate lists that placements narrowed, and per cell id its latest entry.
    std::vector<NARROWED> m_trail;
    std::vector<int> m_trail_head;
    // Per cell id: the decision that placed it, or -1; whether it was placed before the search.
    std::vector<int> m_decision_of_cell;
    std::vector<char> m_placed_before;
    // What a refused attempt depends on, filled where it is refused.
    FPP_CAUSES m_failure;
    // Marks of the cause walks: locations and trail entries seen in the current walk.
    std::vector<unsigned> m_location_seen;
    std::vector<unsigned> m_entry_seen;
    unsigned m_walk = 0;
    // Learnt combinations: each a list of (cell id, location id) placements that no
    // placement of the design extends; filed by each of their placements.
    std::vector<std::vector<std::pair<int, int>>> m_nogoods;
    std::unordered_map<uint64_t, std::vector<int>> m_nogoods_by_placement;
    // fpp_place_set_backjumping, read when the search is made.
    bool m_backjump = true;
    // Per list serial, the first position that may have room: taken exclusive locations
    // before it. A hint counts while its epoch is the current one.
    struct HINT {
        unsigned epoch = 0;
        size_t at = 0;
    };
    std::vector<HINT> m_hints;
    unsigned m_hint_epoch = 1;
    // (equivalence class, location id) pairs that failed, with the decisions that recorded
    // them, in stack order.
    std::map<std::pair<int, int>, std::vector<int>> m_equivalent;
    // Per cell id: times it ran out of candidates, and the order of its first time.
    std::map<int, std::pair<int, int>> m_dead_ends;
    // The matching of the cells that need an exclusive location (start_matching).
    bool m_matching = false;
    // A cell the first matching found no location for, though it looked everywhere: the
    // design has no placement.
    int m_unmatchable = -1;
    // The main run is the search that the plain one is, but for what it leaves out; it
    // is never given up before its bound. When a slice of it ends having learnt
    // something, a probe as long as the slice searches in another order (m_probing),
    // and the main run starts again (m_restarts), with a slice twice as long. So probes
    // cost at most as many dead ends as the main run, and what its first slice finds is
    // found. m_slice is 0 when nothing starts again.
    int m_slice = 0;
    int m_slice_end = 0;
    int m_main_backtracks = 0;
    int m_probe_backtracks = 0;
    // Tries: the main run's, the current probe's, and the main run's bound. A probe tries
    // no more than the main run has, or than a few times the cells, and the main run ends
    // at its bound however few its dead ends: a try of a large design is costly where its
    // lists are long.
    long m_main_tries = 0;
    long m_probe_tries = 0;
    long m_max_tries = 0;
    size_t m_learnt_at_probe = 0;
    size_t m_dead_cells_at_probe = 0;
    bool m_probing = false;
    bool m_run_over = false;
    // The main run's n-th start (n > 0) takes trees alike by linked_mass, then in an order
    // drawn from the seed salted by n, and equally costly locations in id order, so that
    // no spelling of the names leads every start the same way. Its later starts and the
    // probes take first, among trees equally flexible, those linked to the latest
    // placement: a dead end then goes back to decisions of its own copy rather than other
    // copies'.
    int m_restarts = 0;
    int m_link_order = 0;
    bool follows_links() const { return m_probing || m_restarts > 0; }
    unsigned tie_seed() const { return m_rand.seed() + 0x9e3779b9u * static_cast<unsigned>(m_restarts); }
    // Probes narrow further (narrow_further) and take locations in id order, cost first:
    // copies of one instance then fill the device from one end instead of scattering over
    // it as the modules' orders and the ties spread them. The probes start from either end
    // in turn, the first from the last id: where the first copy's choice at one end shuts
    // the others out (a signal has one exit), the next probe starts from the other.
    bool m_restarted = false;
    bool m_from_last = false;
    // The greatest weight of the trees of each shape, for a restart.
    std::map<SHAPE, int> m_shape_weights;
    std::vector<char> m_in_matching;
    std::vector<int> m_matched_location;
    std::vector<int> m_matched_cell;
    // Cells of the matching that lost their location, or came back unplaced.
    std::vector<int> m_unmatched;
    // The locations the current search for a free location has met.
    FPP_ID_MARKS m_match_seen;
    // The cells the last failed search for a location reached.
    std::vector<int> m_match_reached;
    // Per list serial, where the next look for a free location of the list starts.
    std::vector<size_t> m_match_cursor;
    long m_match_budget = 0;
    bool m_match_spent = false;

    int m_backtracks;
    int m_skipped = 0;
    int m_max_backtracks;
    int m_tries;
    int m_decisions;
    int m_next_dead_end;
    FPP_CELL* m_culprit;
};
