#include "host/fpp/fpp_place.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_rand.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_symbol.h"

namespace {

// The other end of `link` seen from `cell`; `cell` itself for a link of one cell.
FPP_CELL* fpp_other_end(const FPP_LINK* link, const FPP_CELL* cell) {
    return link->src() == cell ? link->dst() : link->src();
}

// Where fpp_put stopped.
enum FPP_PUT_STAGE { FPP_PUT_FIT = 0, FPP_PUT_PLACE = 1, FPP_PUT_ROUTE = 2 };

// The counts of the last search, for the tests.
FPP_PLACE_COUNTS s_last_counts;
bool s_backjumping = true;
int s_max_backtracks = FPP_PLACE_MAX_BACKTRACKS;
long s_max_tries = FPP_PLACE_MAX_TRIES;

// A link that could not be routed, and the full nodes that stood in its way.
struct FPP_ROUTE_FAILURE {
    const FPP_LINK* link = nullptr;
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
};

// Places the cell and routes its links to placed cells. A refusal leaves its reason in
// `errors`, where it stopped in `stage` (and the link that did not route in `failure`),
// and what was done for the caller to roll back.
bool fpp_put(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors, int* stage = nullptr,
             FPP_ROUTE_FAILURE* failure = nullptr) {
    int ignored = 0;
    if (stage == nullptr) stage = &ignored;
    *stage = FPP_PUT_FIT;
    const FPP_FIT fit = fpp_fit(cell, location);
    if (!fit.ok()) {
        errors->fit_failed(cell, location, fit);
        return false;
    }
    *stage = FPP_PUT_PLACE;
    if (!cell->place(location)) {
        // Each requirement fits alone, so two of one name asked for more than is left.
        const std::vector<FPP_REQUIREMENT>& requirements = cell->requirements();
        for (size_t i = 0; i < requirements.size(); ++i)
            for (size_t j = i + 1; j < requirements.size(); ++j)
                if (requirements[i].name() == requirements[j].name()) {
                    errors->requirement_failed(cell, requirements[j], FPP_REQUIREMENT::CODE_EXHAUSTED, location);
                    return false;
                }
        errors->type_failed(cell, FPP_REQUIREMENT::CODE_EXHAUSTED, location);
        return false;
    }
    *stage = FPP_PUT_ROUTE;
    for (const FPP_LINK* link : cell->links()) {
        const FPP_CELL* other = fpp_other_end(link, cell);
        if (other == nullptr || other->location() == nullptr) continue;
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
        int code = FPP_LINK::CODE_ROUTED;
        if (fpp_route_link(link, &code, &congested)) continue;
        errors->link_failed(cell, link, code, congested);
        if (failure != nullptr) {
            failure->link = link;
            failure->congested = std::move(congested);
        }
        return false;
    }
    return true;
}

// The modules registered with a cell hear of its moves, in the order they registered;
// a refusal takes the cell away from those that accepted.
bool fpp_tell_module(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors) {
    const std::vector<FPP_MODULE*>& modules = cell->registered_modules();
    for (size_t i = 0; i < modules.size(); ++i) {
        MSG_POST* message = nullptr;
        if (modules[i]->move(cell, nullptr, location, &message)) {
            delete message;
            continue;
        }
        errors->module_refused(cell, modules[i], message);
        while (i-- > 0) modules[i]->move(cell, location, nullptr, nullptr);
        return false;
    }
    return true;
}

void fpp_tell_module_leaving(FPP_CELL* cell, FPP_LOCATION* location) {
    const std::vector<FPP_MODULE*>& modules = cell->registered_modules();
    for (size_t i = modules.size(); i-- > 0;) modules[i]->move(cell, location, nullptr, nullptr);
}

unsigned fpp_seed_of(const FPP_DESIGN* design) {
    return design->env() ? design->env()->get_seed() : 1u;
}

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
class FPP_PLACER {
public:
    FPP_PLACER(FPP_DESIGN* design, FPP_PLACE_ERRORS* errors)
        : m_design(design),
          m_device(design->device()),
          m_cells(design->get_cells()),
          m_errors(errors),
          m_manager(FPP_MEMENTO_MANAGER::get_instance()),
          m_propagation(new FPP_PROPAGATION(design)),
          m_rand(fpp_seed_of(design)),
          m_use_lists(false),
          m_below_one_cell(false),
          m_backtracks(0),
          m_max_backtracks(FPP_PLACE_MAX_BACKTRACKS),
          m_tries(0),
          m_decisions(0),
          m_next_dead_end(0),
          m_culprit(nullptr) {}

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
    };
    struct ENTRY {
        FPP_LOCATION* location;
        int cost;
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

    // The order of trees that are alike to the search: by their top cell's type, then the
    // smallest name of an atom they hold, for cell ids follow the file's order of atoms.
    void rank_trees(const std::vector<FPP_CELL*>& tops);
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
    // Per top cell id its tree's rank, and the top cells by rank.
    std::vector<int> m_rank_of_cell;
    std::vector<FPP_CELL*> m_top_of_rank;
    // Their top cells, by rank, made when a module asks (keeping it sorted on every change
    // of the queue costs time quadratic in the number of trees).
    std::vector<FPP_CELL*> m_remaining;
    bool m_remaining_stale = true;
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
    std::vector<int> m_behind;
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
    bool m_backjump = s_backjumping;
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
    // The main run's n-th start (n > 0) takes trees alike, and equally costly locations,
    // in an order drawn from the seed salted by n, so that one spelling of the names does
    // not lead every start the same way. Its later starts and the probes take first, among
    // trees equally flexible, those linked to the latest placement: a dead end then goes
    // back to decisions of its own copy rather than other copies'.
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

void FPP_PLACER::add_unit(FPP_CELL* top) {
    UNIT unit;
    unit.top = top;
    unit.rank = m_rank_of_cell[static_cast<size_t>(top->id())];
    unit.cells = top->descendants(FPP_NULL);
    bool open = false;
    // The main run takes the trees in their natural order.
    unit.weight = m_probing ? tree_weight(unit.cells) : 0;
    if (m_probing && !m_shape_weights.empty())
        unit.weight = std::max(unit.weight, m_shape_weights[tree_shape(unit.cells)]);
    for (const FPP_CELL* cell : unit.cells) {
        m_unit_of_cell[static_cast<size_t>(cell->id())] = static_cast<int>(m_units.size());
        if (cell->location() == nullptr) open = true;
    }
    m_units.push_back(unit);
    if (open) queue_unit(m_units.size() - 1);
}

void FPP_PLACER::rank_trees(const std::vector<FPP_CELL*>& tops) {
    // Trees go kind by kind (the type of their top cell), so the copies of a design's
    // trees of one kind are taken together; within a kind by the smallest atom name, and
    // a tree without an atom (cells a module made alone) by its cells' names. A main run
    // that starts again takes a kind's trees in an order drawn from those names instead.
    struct KEY {
        std::string type;
        uint32_t drawn;
        const std::string* name;
        FPP_CELL* top;
    };
    const bool drawn = !m_probing && m_restarts > 0;
    std::vector<KEY> keys;
    keys.reserve(tops.size());
    for (FPP_CELL* top : tops) {
        const std::string* atom_name = nullptr;
        const std::string* cell_name = nullptr;
        for (const FPP_CELL* cell : top->descendants(FPP_NULL)) {
            if (cell_name == nullptr || cell->name() < *cell_name) cell_name = &cell->name();
            if (cell->payload() >= 0 && (atom_name == nullptr || cell->name() < *atom_name)) atom_name = &cell->name();
        }
        const std::string* name = atom_name != nullptr ? atom_name : cell_name;
        keys.push_back(KEY{fpp_symbol_text(top->type()), drawn ? FPP_RAND::keyed(tie_seed(), FPP_RAND::key_of(*name), 0) : 0u,
                           name, top});
    }
    std::sort(keys.begin(), keys.end(), [](const KEY& a, const KEY& b) {
        int order = a.type.compare(b.type);
        if (order == 0 && a.drawn != b.drawn) return a.drawn < b.drawn;
        if (order == 0) order = a.name->compare(*b.name);
        return order != 0 ? order < 0 : a.top->id() < b.top->id();
    });
    m_rank_of_cell.assign(m_cells.size(), -1);
    m_top_of_rank.clear();
    for (const KEY& key : keys) {
        m_rank_of_cell[static_cast<size_t>(key.top->id())] = static_cast<int>(m_top_of_rank.size());
        m_top_of_rank.push_back(key.top);
    }
}

int FPP_PLACER::flexibility(const UNIT& unit) {
    int value = 1;
    for (const FPP_CELL* cell : unit.cells)
        if (cell->location() == nullptr) {
            if (m_use_lists) value = static_cast<int>(m_propagation->candidates(cell)->ids.size());
            break;
        }
    if (unit.top->module() != nullptr) unit.top->module()->adjust_flexibility(unit.top, value);
    return value;
}

void FPP_PLACER::queue_unit(size_t index) {
    UNIT& unit = m_units[index];
    if (unit.queued) return;
    unit.queued = true;
    unit.flexibility = flexibility(unit);
    m_queue.insert(queue_key(unit, unit.flexibility));
    m_remaining_stale = true;
}

void FPP_PLACER::unqueue_unit(size_t index) {
    UNIT& unit = m_units[index];
    if (!unit.queued) return;
    unit.queued = false;
    m_queue.erase(queue_key(unit, unit.flexibility));
    m_remaining_stale = true;
}

void FPP_PLACER::refresh_linked_units(const FPP_CELL* cell) {
    // The trees one placement links to come up by rank: cells list links in the file's order.
    const int stamp = follows_links() ? ++m_link_order : 0;
    for (const FPP_LINK* link : cell->links()) {
        const FPP_CELL* other = fpp_other_end(link, cell);
        if (other == nullptr) continue;
        const int index = m_unit_of_cell[static_cast<size_t>(other->id())];
        if (index < 0 || !m_units[static_cast<size_t>(index)].queued) continue;
        unqueue_unit(static_cast<size_t>(index));
        if (stamp > 0) m_units[static_cast<size_t>(index)].linked = stamp;
        queue_unit(static_cast<size_t>(index));
    }
}

int FPP_PLACER::choose_unit() {
    // Flexibilities go stale as placement goes on; the front one is checked before use.
    for (size_t guard = m_queue.size() + 1; guard > 0 && !m_queue.empty(); --guard) {
        UNIT& unit = m_units[unit_of_key(*m_queue.begin())];
        const int fresh = flexibility(unit);
        if (fresh == unit.flexibility) break;
        m_queue.erase(m_queue.begin());
        unit.flexibility = fresh;
        m_queue.insert(queue_key(unit, fresh));
    }
    if (m_queue.empty()) return -1;
    int index = static_cast<int>(unit_of_key(*m_queue.begin()));
    FPP_CELL* top = m_units[static_cast<size_t>(index)].top;
    if (!m_below_one_cell && top->module() != nullptr) {
        if (m_remaining_stale) {
            m_remaining.clear();
            for (FPP_CELL* ranked : m_top_of_rank) {
                const int queued = m_unit_of_cell[static_cast<size_t>(ranked->id())];
                if (queued >= 0 && m_units[static_cast<size_t>(queued)].queued) m_remaining.push_back(ranked);
            }
            m_remaining_stale = false;
        }
        const FPP_CELL* named = top->module()->next_cell_to_place(top, m_remaining);
        if (named != nullptr && named->design() == m_design) {
            const int other = m_unit_of_cell[static_cast<size_t>(fpp_top_cell(named)->id())];
            if (other >= 0 && m_units[static_cast<size_t>(other)].queued) index = other;
        }
    }
    unqueue_unit(static_cast<size_t>(index));
    return index;
}

FPP_CANDIDATES_PTR FPP_PLACER::decision_list(FPP_CELL* cell) {
    const FPP_CELL* parent = cell->parent();
    m_ids.clear();
    if (parent != nullptr && parent->location() != nullptr) {
        if (m_use_lists) {
            const FPP_CANDIDATES_PTR& list = m_propagation->candidates(cell);
            for (int below : m_propagation->below(parent->location()->id()))
                if (list->contains(below) && m_propagation->location(below)->has_type(cell->type()))
                    m_ids.push_back(below);
        } else {
            for (const FPP_LOCATION* below : parent->location()->descendants(cell->type()))
                if (below != parent->location()) m_ids.push_back(below->id());
        }
        return m_propagation->intern(m_ids);
    }
    if (m_use_lists) return m_propagation->candidates(cell);
    return m_propagation->intern(m_ids);
}

void FPP_PLACER::push_decision(size_t unit, size_t position, bool starts_unit) {
    DECISION decision;
    decision.cell = m_units[unit].cells[position];
    decision.unit = unit;
    decision.position = position;
    decision.starts_unit = starts_unit;
    decision.mark = m_manager->mark();
    decision.trail = m_trail.size();
    decision.list = decision_list(decision.cell);
    decision.window = m_windows.size();
    m_stack.push_back(std::move(decision));
    ++m_decisions;
}

bool FPP_PLACER::push_next() {
    if (!m_stack.empty()) {
        const DECISION& last = m_stack.back();
        const UNIT& unit = m_units[last.unit];
        for (size_t position = last.position + 1; position < unit.cells.size(); ++position)
            if (unit.cells[position]->location() == nullptr) {
                push_decision(last.unit, position, false);
                return true;
            }
    }
    for (;;) {
        const int index = choose_unit();
        if (index < 0) return false;
        const UNIT& unit = m_units[static_cast<size_t>(index)];
        for (size_t position = 0; position < unit.cells.size(); ++position)
            if (unit.cells[position]->location() == nullptr) {
                push_decision(static_cast<size_t>(index), position, true);
                return true;
            }
    }
}

bool FPP_PLACER::excluded(const FPP_CELL* cell, const FPP_LOCATION* location) const {
    return excluded_by(cell, location) >= 0;
}

int FPP_PLACER::excluded_by(const FPP_CELL* cell, const FPP_LOCATION* location) const {
    if (m_equivalent.empty() || cell->handed_module() == nullptr) return -1;
    const int klass = cell->handed_module()->get_equivalence_class(const_cast<FPP_CELL*>(cell));
    if (klass == -1) return -1;
    const auto found = m_equivalent.find(std::make_pair(klass, location->id()));
    return found == m_equivalent.end() ? -1 : found->second.back();
}

uint64_t fpp_placement_key(int cell, int location) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cell)) << 32) | static_cast<uint32_t>(location);
}

bool FPP_PLACER::refuted(const FPP_CELL* cell, const FPP_LOCATION* location, FPP_CAUSES* causes) {
    if (m_nogoods.empty()) return false;
    const auto found = m_nogoods_by_placement.find(fpp_placement_key(cell->id(), location->id()));
    if (found == m_nogoods_by_placement.end()) return false;
    for (int index : found->second) {
        const std::vector<std::pair<int, int>>& nogood = m_nogoods[static_cast<size_t>(index)];
        bool holds = true;
        for (const std::pair<int, int>& placement : nogood) {
            if (placement.first == cell->id()) continue;
            const FPP_CELL* other = m_cells[static_cast<size_t>(placement.first)];
            if (other->location() == nullptr || other->location()->id() != placement.second ||
                m_decision_of_cell[static_cast<size_t>(placement.first)] < 0) {
                holds = false;
                break;
            }
        }
        if (!holds) continue;
        if (causes == nullptr) return true;
        for (const std::pair<int, int>& placement : nogood)
            if (placement.first != cell->id()) causes->add(m_decision_of_cell[static_cast<size_t>(placement.first)]);
        return true;
    }
    return false;
}

void FPP_PLACER::learn(const FPP_CAUSES& causes) {
    // A long combination seldom comes back; every earlier decision never does.
    if (causes.prefix != 0 || causes.ids.size() > FPP_PLACE_MAX_LEARNT_SIZE) return;
    std::vector<std::pair<int, int>> nogood;
    for (int index : causes.ids) {
        const DECISION& decision = m_stack[static_cast<size_t>(index)];
        if (decision.placed == nullptr) return;
        nogood.push_back(std::make_pair(decision.cell->id(), decision.placed->id()));
    }
    const int number = static_cast<int>(m_nogoods.size());
    for (const std::pair<int, int>& placement : nogood)
        m_nogoods_by_placement[fpp_placement_key(placement.first, placement.second)].push_back(number);
    m_nogoods.push_back(std::move(nogood));
}

// Lists longer than this narrow little and cost much to follow; the work one try may spend.
// Copies' dividers and channel clusters have lists of hundreds, and a conflict among them
// shows only when followed through them.
const size_t FPP_NARROW_FURTHER_LIST = 1000;
const long FPP_NARROW_FURTHER_STEPS = 100000;
// The main run narrows further once it has met this many dead ends: a design placed at
// once does not pay for it, and one whose copies compete for shared locations far from
// where they are chosen learns of it at the try rather than thousands of dead ends later.
const int FPP_NARROW_FURTHER_AFTER = 100;

// The work one check may do before it lets the try stand: a check that would cost more
// than the search it saves is not worth making. Cells of long lists take part too: in a
// part of many copies the channels of a copy are among hundreds, and a copy's cluster put
// on full strips shows only through them.
const long FPP_MATCH_CHECK_STEPS = 20000;

void FPP_PLACER::start_matching() {
    // The plain search stays the one it compares with.
    if (!m_backjump) return;
    const size_t locations = m_device->locations().size();
    m_in_matching.assign(m_cells.size(), 0);
    m_matched_location.assign(m_cells.size(), -1);
    m_matched_cell.assign(locations, -1);
    m_match_seen.reset(locations);
    m_unmatched.clear();
    // Many cells share a list: each list is looked at once.
    std::vector<signed char> exclusive_list;
    for (const FPP_CELL* cell : m_cells) {
        if (cell->location() != nullptr) continue;
        const FPP_CANDIDATES_PTR& list = m_propagation->candidates(cell);
        const FPP_ID_SPAN& ids = list->ids;
        if (ids.size() == 0) continue;
        const size_t serial = static_cast<size_t>(list->serial);
        if (serial >= exclusive_list.size()) exclusive_list.resize(serial + 1, -1);
        signed char& exclusive = exclusive_list[serial];
        if (exclusive < 0) {
            exclusive = 1;
            for (int id : ids)
                if (m_propagation->location(id)->is_shareable()) {
                    exclusive = 0;
                    break;
                }
        }
        if (exclusive == 0) continue;
        m_in_matching[static_cast<size_t>(cell->id())] = 1;
        m_unmatched.push_back(cell->id());
    }
    m_match_budget = FPP_MATCH_CHECK_STEPS + 50 * static_cast<long>(m_unmatched.size());
    m_match_spent = false;
    for (int cell : m_unmatched) {
        m_match_seen.clear();
        m_match_reached.clear();
        if (augment(cell)) continue;
        if (!m_match_spent) m_unmatchable = cell;
        return;
    }
    m_unmatched.clear();
    m_matching = true;
}

int FPP_PLACER::match_holder(int location) {
    const int holder = m_matched_cell[static_cast<size_t>(location)];
    // A cell a module placed on the way holds a location of its own.
    if (holder >= 0 && m_cells[static_cast<size_t>(holder)]->location() != nullptr) {
        unmatch(holder);
        return -1;
    }
    return holder;
}

void FPP_PLACER::unmatch(int cell) {
    int& location = m_matched_location[static_cast<size_t>(cell)];
    if (location < 0) return;
    m_matched_cell[static_cast<size_t>(location)] = -1;
    location = -1;
}

void FPP_PLACER::wait_for_match(int cell) {
    if (m_matching && m_in_matching[static_cast<size_t>(cell)]) m_unmatched.push_back(cell);
}

bool FPP_PLACER::augment(int cell) {
    m_match_reached.push_back(cell);
    const FPP_CANDIDATES_PTR& list = m_propagation->candidates(m_cells[static_cast<size_t>(cell)]);
    const FPP_ID_SPAN& ids = list->ids;
    // Most cells find a free location: the path stays one step long. Cells of one list
    // take its locations in turn, so the look starts after the last one found and comes
    // round to the start: one look per cell rather than one per cell matched before it.
    const size_t serial = static_cast<size_t>(list->serial);
    if (serial >= m_match_cursor.size()) m_match_cursor.resize(serial + 1, 0);
    size_t& cursor = m_match_cursor[serial];
    const size_t size = ids.size();
    if (cursor >= size) cursor = 0;
    for (size_t step = 0, at = cursor; step < size; ++step, at = at + 1 == size ? 0 : at + 1) {
        const int id = ids[at];
        if (m_match_seen.marked(id) || match_holder(id) >= 0 ||
            !m_propagation->location(id)->get_cells().empty())
            continue;
        m_matched_cell[static_cast<size_t>(id)] = cell;
        m_matched_location[static_cast<size_t>(cell)] = id;
        cursor = at + 1;
        return true;
    }
    for (int id : ids) {
        if (!m_match_seen.mark(id)) continue;
        const int holder = match_holder(id);
        if (holder < 0 || holder == cell) continue;
        if (--m_match_budget < 0) {
            m_match_spent = true;
            return false;
        }
        if (!augment(holder)) {
            if (m_match_spent) return false;
            continue;
        }
        m_matched_cell[static_cast<size_t>(id)] = cell;
        m_matched_location[static_cast<size_t>(cell)] = id;
        return true;
    }
    return false;
}

bool FPP_PLACER::keep_matching(const DECISION& decision, FPP_LOCATION* location) {
    if (!m_matching) return true;
    const int placed = decision.cell->id();
    unmatch(placed);
    if (!location->is_shareable()) {
        const int holder = match_holder(location->id());
        if (holder >= 0) {
            unmatch(holder);
            m_unmatched.push_back(holder);
        }
    }
    for (size_t at = decision.trail; at < m_trail.size(); ++at) {
        const int cell = m_trail[at].cell;
        const int matched = m_matched_location[static_cast<size_t>(cell)];
        if (matched < 0 || m_propagation->candidates(m_cells[static_cast<size_t>(cell)])->contains(matched)) continue;
        unmatch(cell);
        m_unmatched.push_back(cell);
    }
    m_match_budget = FPP_MATCH_CHECK_STEPS;
    m_match_spent = false;
    size_t kept = 0;
    bool ok = true;
    for (size_t i = 0; i < m_unmatched.size(); ++i) {
        const int cell = m_unmatched[i];
        if (!ok || m_match_spent) {
            m_unmatched[kept++] = cell;
            continue;
        }
        if (m_cells[static_cast<size_t>(cell)]->location() != nullptr || m_matched_location[static_cast<size_t>(cell)] >= 0)
            continue;
        m_match_seen.clear();
        m_match_reached.clear();
        if (augment(cell)) continue;
        m_unmatched[kept++] = cell;
        if (m_match_spent) continue;
        ok = false;
        // The cells reached can only go where placed cells stand or where one another
        // stands: the decisions that placed those, and that narrowed their lists, are why.
        const size_t k = top_index();
        ++m_walk;
        if (m_location_seen.size() < m_device->locations().size())
            m_location_seen.resize(m_device->locations().size(), 0);
        for (int reached : m_match_reached) {
            list_causes(reached, m_trail.size(), m_failure, k);
            for (int id : m_propagation->candidates(m_cells[static_cast<size_t>(reached)])->ids) {
                if (m_location_seen[static_cast<size_t>(id)] == m_walk) continue;
                m_location_seen[static_cast<size_t>(id)] = m_walk;
                for (const FPP_CELL* there : m_propagation->location(id)->get_cells()) cell_causes(there, m_failure, k);
            }
        }
        m_errors->type_failed(m_cells[static_cast<size_t>(cell)], FPP_REQUIREMENT::CODE_EXHAUSTED, nullptr);
    }
    m_unmatched.resize(kept);
    return ok;
}

void FPP_PLACER::start_search() {
    m_decision_of_cell.assign(m_cells.size(), -1);
    m_placed_before.assign(m_cells.size(), 0);
    m_trail_head.assign(m_cells.size(), -1);
    for (const FPP_CELL* cell : m_cells)
        if (cell->location() != nullptr) m_placed_before[static_cast<size_t>(cell->id())] = 1;
}

void FPP_PLACER::cell_causes(const FPP_CELL* placed, FPP_CAUSES& causes, size_t k) {
    const size_t id = static_cast<size_t>(placed->id());
    if (id >= m_decision_of_cell.size() || placed->design() != m_design) {
        causes.add_below(k);
        return;
    }
    const int decision = m_decision_of_cell[id];
    if (decision >= 0) {
        if (static_cast<size_t>(decision) < k) causes.add(decision);
        return;
    }
    if (m_placed_before[id] || (k < m_stack.size() && m_stack[k].cell == placed)) return;
    causes.add_below(k);
}

void FPP_PLACER::list_causes(int cell, size_t below, FPP_CAUSES& causes, size_t k) {
    if (m_graph_edited && m_trail_head[static_cast<size_t>(cell)] >= 0) causes.add_below(k);
    for (int entry = m_trail_head[static_cast<size_t>(cell)]; entry >= 0;
         entry = m_trail[static_cast<size_t>(entry)].previous) {
        const size_t at = static_cast<size_t>(entry);
        if (at >= below) continue;
        if (m_entry_seen.size() < m_trail.size()) m_entry_seen.resize(m_trail.size(), 0);
        if (m_entry_seen[at] == m_walk) continue;
        m_entry_seen[at] = m_walk;
        const NARROWED& narrowing = m_trail[at];
        if (narrowing.decision >= 0 && static_cast<size_t>(narrowing.decision) < k) causes.add(narrowing.decision);
        if (narrowing.from >= 0) list_causes(narrowing.from, at, causes, k);
        if (narrowing.signal >= 0)
            signal_causes(m_cells[static_cast<size_t>(narrowing.signal)], causes, k,
                          static_cast<size_t>(narrowing.decision));
    }
}

int FPP_PLACER::route_decision(const FPP_ROUTE& route, size_t k) const {
    if (route.link == nullptr) return -1;
    const int from = placing_decision(route.link->src(), k);
    const int to = placing_decision(route.link->dst(), k);
    if (from == -2 || to == -2) return -2;
    return std::max(from, to);
}

void FPP_PLACER::route_causes(const FPP_ROUTE_FAILURE& failure, FPP_CAUSES& causes, size_t k) {
    // Where a route may go is fixed by the routes made up to now: the other end's
    // placement, where the signal's own routes go (a branch leaves from them, behind
    // their exit), and the routes holding the full nodes around what the search could
    // reach. A node stays full while the first route that took it there stays, so holding
    // the decisions up to the latest of those keeps the route from being made; a route
    // made by this try went where the earlier ones left room, and so may any decision.
    const FPP_LINK* link = failure.link;
    if (m_graph_edited || link == nullptr) {
        causes.add_below(k);
        return;
    }
    cell_causes(fpp_other_end(link, m_stack[k].cell), causes, k);
    int latest = -1;
    const FPP_RR_NODE* source = fpp_link_source_node(*link);
    if (source != nullptr)
        for (const FPP_ROUTE& route : source->routes()) latest = std::max(latest, route_decision(route, k));
    for (const FPP_RR_NODE* node : failure.congested) {
        if (latest >= static_cast<int>(k) || latest == -2) break;
        for (const FPP_RR_NODE* signal : node->routed_sources()) {
            int first = INT_MAX;
            for (const FPP_ROUTE& route : signal->routes())
                if (std::find(route.nodes.begin(), route.nodes.end(), node) != route.nodes.end()) {
                    const int made = route_decision(route, k);
                    first = made == -2 ? -2 : first == -2 ? -2 : std::min(first, made);
                }
            // A node that carries the signal outside its routes: no route tells why.
            if (first == INT_MAX) first = static_cast<int>(k);
            latest = first == -2 ? -2 : std::max(latest, first);
        }
    }
    if (latest == -2 || latest >= static_cast<int>(k))
        causes.add_below(k);
    else if (latest >= 0)
        causes.add_below(static_cast<size_t>(latest) + 1);
}

int FPP_PLACER::placing_decision(const FPP_CELL* cell, size_t k) const {
    const size_t id = static_cast<size_t>(cell->id());
    if (id >= m_decision_of_cell.size() || cell->design() != m_design) return -2;
    const int decision = m_decision_of_cell[id];
    if (decision >= 0) return decision;
    if (m_placed_before[id]) return -1;
    if (k < m_stack.size() && m_stack[k].cell == cell) return static_cast<int>(k);
    return -2;
}

void FPP_PLACER::signal_causes(const FPP_CELL* source, FPP_CAUSES& causes, size_t k, size_t bound) {
    // The exit a signal's routes share is wherever its first route found room among the
    // routes made before it, another signal's as well, and its later routes went on from
    // there likewise: every decision up to the latest of its routes the narrowing saw
    // counts, not only the signal's own ends.
    if (m_graph_edited) {
        causes.add_below(k);
        return;
    }
    m_signal_nodes.clear();
    int latest = -1;
    for (const FPP_LINK* link : source->links()) {
        if (link->src() != source) continue;
        const FPP_RR_NODE* node = fpp_link_source_node(*link);
        if (node == nullptr || node->default_dests().empty() ||
            std::find(m_signal_nodes.begin(), m_signal_nodes.end(), node) != m_signal_nodes.end())
            continue;
        m_signal_nodes.push_back(node);
        for (const FPP_ROUTE& route : node->routes()) {
            if (route.link == nullptr) continue;
            const int from = placing_decision(route.link->src(), k);
            const int to = placing_decision(route.link->dst(), k);
            // A route whose cell something else placed may be older than any decision.
            if (from == -2 || to == -2) {
                causes.add_below(k);
                return;
            }
            const int made = std::max(from, to);
            if (made <= static_cast<int>(bound)) latest = std::max(latest, made);
        }
    }
    if (latest >= 0) causes.add_below(static_cast<size_t>(latest) + 1);
}

void FPP_PLACER::resource_causes(FPP_RESOURCE* resource, FPP_CAUSES& causes, size_t k, int depth) {
    for (int id : m_device->locations_sharing(resource)) {
        if (m_location_seen[static_cast<size_t>(id)] == m_walk) continue;
        m_location_seen[static_cast<size_t>(id)] = m_walk;
        for (const FPP_CELL* there : m_propagation->location(id)->get_cells()) cell_causes(there, causes, k);
    }
    const FPP_HOST_RESOURCE* host = dynamic_cast<const FPP_HOST_RESOURCE*>(resource);
    if (host == nullptr) return;
    // A sum draws on resources that cells elsewhere use too.
    if (depth > 8) {
        causes.add_below(k);
        return;
    }
    for (FPP_RESOURCE* part : host->parts()) resource_causes(part, causes, k, depth + 1);
}

void FPP_PLACER::location_causes(const FPP_CELL* cell, FPP_LOCATION* location, const FPP_FIT& fit,
                                 FPP_CAUSES& causes, size_t k) {
    if (fit.result == FPP_FIT::FIT_WRONG_TYPE || fit.result == FPP_FIT::FIT_OUTSIDE_REGION) return;
    if (fit.result == FPP_FIT::FIT_OUTSIDE_TREE) {
        for (const FPP_CELL* member : fpp_top_cell(cell)->descendants(FPP_NULL))
            if (member != cell && member->location() != nullptr) cell_causes(member, causes, k);
        return;
    }
    if (m_location_seen.size() < m_device->locations().size()) m_location_seen.resize(m_device->locations().size(), 0);
    const size_t id = static_cast<size_t>(location->id());
    if (m_location_seen[id] != m_walk) {
        m_location_seen[id] = m_walk;
        for (const FPP_CELL* there : location->get_cells()) cell_causes(there, causes, k);
    }
    for (FPP_RESOURCE* resource : location->resources()) resource_causes(resource, causes, k, 0);
}

void FPP_PLACER::dead_end_causes(DECISION& decision, FPP_CAUSES& causes) {
    const size_t k = top_index();
    FPP_CELL* cell = decision.cell;
    ++m_walk;
    const FPP_CELL* parent = cell->parent();
    if (parent != nullptr && parent->location() != nullptr) cell_causes(parent, causes, k);
    if (m_use_lists) list_causes(cell->id(), m_trail.size(), causes, k);
    for (int id : decision.list->ids) {
        FPP_LOCATION* location = m_propagation->location(id);
        if (!location->is_shareable() && !location->get_cells().empty()) {
            for (const FPP_CELL* there : location->get_cells()) cell_causes(there, causes, k);
            continue;
        }
        // A location the decision itself left is explained by what came back to it.
        const int recorder = excluded_by(cell, location);
        if (recorder >= 0) {
            if (static_cast<size_t>(recorder) < k) causes.add_below(static_cast<size_t>(recorder) + 1);
            continue;
        }
        if (refuted(cell, location, &causes)) continue;
        const FPP_FIT fit = fpp_fit(cell, location);
        if (!fit.ok()) location_causes(cell, location, fit, causes, k);
        // Otherwise it was tried, and the try or the dead ends below it left their causes.
    }
}

void FPP_PLACER::fill_window(DECISION& decision) {
    // The decision is the last on the stack: its window is the top of m_windows.
    m_windows.resize(decision.window);
    decision.window_size = 0;
    decision.next = 0;
    m_entries.clear();
    FPP_CELL* cell = decision.cell;
    const uint64_t cell_key = FPP_RAND::key_of(cell->name());
    // As in the propagation: the core placer's refresh restores what the modules accepted.
    const bool vpr = m_design->env() != nullptr && m_design->env()->get_context() == FPP_ENV::FPP_CONTEXT_VPR;
    FPP_MODULE* module = vpr ? nullptr : cell->module();
    const FPP_ID_SPAN& ids = decision.list->ids;
    const size_t serial = static_cast<size_t>(decision.list->serial);
    if (serial >= m_hints.size()) m_hints.resize(serial + 1);
    HINT& slot = m_hints[serial];
    if (slot.epoch != m_hint_epoch) {
        slot.epoch = m_hint_epoch;
        slot.at = 0;
    }
    size_t& hint = slot.at;
    if (decision.scan < hint) decision.scan = hint;
    while (m_entries.size() < FPP_PLACE_WINDOW && decision.scan < ids.size()) {
        const size_t at = decision.scan++;
        FPP_LOCATION* location = m_propagation->location(ids[at]);
        if (!location->is_shareable() && !location->get_cells().empty()) {
            if (hint == at) hint = at + 1;
            continue;
        }
        decision.saw_room = true;
        if (excluded(cell, location) || refuted(cell, location, nullptr)) continue;
        const FPP_FIT fit = fpp_fit(cell, location);
        if (!fit.ok()) {
            m_errors->fit_failed(cell, location, fit);
            continue;
        }
        int cost = fit.cost;
        if (module != nullptr) {
            int extra = 0;
            MSG_POST* message = nullptr;
            if (!module->can_likely_place(cell, location, &extra, &message)) {
                // What the module weighs is not known here.
                decision.causes.add_below(top_index());
                m_errors->module_refused(cell, module, message);
                m_errors->type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
                continue;
            }
            delete message;
            cost += extra;
        }
        // A tie depends on the names of the cell and the location alone, so blocks or
        // cells added elsewhere do not move this one.
        m_entries.push_back(ENTRY{location, cost, FPP_RAND::keyed(tie_seed(), cell_key, FPP_RAND::key_of(location->name()))});
    }
    const bool by_id = m_restarted;
    const bool from_last = m_from_last;
    std::sort(m_entries.begin(), m_entries.end(), [by_id, from_last](const ENTRY& a, const ENTRY& b) {
        if (a.cost != b.cost) return a.cost < b.cost;
        if (by_id) return from_last ? a.location->id() > b.location->id() : a.location->id() < b.location->id();
        if (a.tie != b.tie) return a.tie < b.tie;
        return a.location->id() < b.location->id();
    });
    decision.window_size = m_entries.size();
    if (module == nullptr || m_entries.empty() || m_restarted) {
        for (const ENTRY& entry : m_entries) m_windows.push_back(entry.location->id());
        return;
    }
    std::vector<FPP_LOCATION*> order;
    for (const ENTRY& entry : m_entries) order.push_back(entry.location);
    module->sort_locations(cell, order);
    // The module reorders; anything it adds is ignored, anything it drops goes last.
    std::vector<char> used(m_entries.size(), 0);
    for (const FPP_LOCATION* location : order)
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (!used[i] && m_entries[i].location == location) {
                used[i] = 1;
                m_windows.push_back(location->id());
                break;
            }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!used[i]) m_windows.push_back(m_entries[i].location->id());
}

bool FPP_PLACER::narrow_linked_cells(FPP_CELL* cell, FPP_LOCATION* location) {
    // Routes change between calls: narrow_behind_exit's search serves one call.
    m_reached_from = nullptr;
    for (const FPP_LINK* link : cell->links()) {
        FPP_CELL* other = fpp_other_end(link, cell);
        if (other == nullptr || other == cell || other->location() != nullptr) continue;
        const FPP_ID_SPAN ends = m_propagation->link_ends(location, *link, link->src() == cell);
        const FPP_CANDIDATES_PTR current = m_propagation->candidates(other);
        FPP_CANDIDATES_PTR narrowed = m_propagation->intersect(current, ends);
        bool behind = false;
        if (link->src() == cell && !narrowed->ids.empty()) {
            const FPP_CANDIDATES_PTR before = narrowed;
            narrowed = narrow_behind_exit(*link, narrowed);
            behind = narrowed != before;
        }
        if (narrowed->ids.empty()) {
            ++m_walk;
            list_causes(other->id(), m_trail.size(), m_failure, top_index());
            if (behind) signal_causes(cell, m_failure, top_index(), top_index());
            m_errors->link_failed(cell, link, FPP_LINK::CODE_NO_PATH, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>());
            return false;
        }
        if (narrowed == current) continue;
        narrowed_list(other->id(), current, -1, behind ? cell->id() : -1);
        m_propagation->set_candidates(other, narrowed);
        if (!narrow_unplaced_ancestors(other, location)) return false;
    }
    // A route this placement made may have fixed the physical output a placed source's
    // signal leaves by: that signal's sinks still to place can only be behind it.
    for (const FPP_LINK* link : cell->links()) {
        FPP_CELL* source = link->src();
        if (link->dst() != cell || source == nullptr || source == cell || source->location() == nullptr) continue;
        for (const FPP_LINK* sibling : source->links()) {
            FPP_CELL* other = sibling->dst();
            if (sibling->src() != source || sibling->src_port() != link->src_port() || other == nullptr ||
                other->location() != nullptr)
                continue;
            const FPP_CANDIDATES_PTR current = m_propagation->candidates(other);
            const FPP_CANDIDATES_PTR narrowed = narrow_behind_exit(*sibling, current);
            if (narrowed->ids.empty()) {
                ++m_walk;
                list_causes(other->id(), m_trail.size(), m_failure, top_index());
                signal_causes(source, m_failure, top_index(), top_index());
                m_errors->link_failed(other, sibling, FPP_LINK::CODE_NO_PATH, std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>());
                return false;
            }
            if (narrowed == current) continue;
            narrowed_list(other->id(), current, -1, source->id());
            m_propagation->set_candidates(other, narrowed);
            if (!narrow_unplaced_ancestors(other, location)) return false;
        }
    }
    // The members still to place keep only the locations below this one, and each needs
    // one with room for it: an exclusive one that another cell holds is no candidate, or
    // a parent among full locations would be tried in vain. (Their lists narrowed here
    // are what the matching sees; the decisions that place them take the same locations.)
    bool below_walked = false;
    for (FPP_CELL* member : cell->descendants(FPP_NULL)) {
        if (member == cell || member->location() != nullptr) continue;
        if (!below_walked) {
            const std::vector<int>& below = m_propagation->below(location->id());
            m_below_placed.assign(below.begin(), below.end());
            std::sort(m_below_placed.begin(), m_below_placed.end());
            below_walked = true;
        }
        const FPP_CANDIDATES_PTR current = m_propagation->candidates(member);
        const FPP_CANDIDATES_PTR narrowed =
            m_propagation->intersect(current, FPP_ID_SPAN(m_below_placed.data(), m_below_placed.size()));
        bool room = false;
        m_taken_below.clear();
        for (int candidate : narrowed->ids) {
            const FPP_LOCATION* there = m_propagation->location(candidate);
            if (!there->is_shareable() && !there->get_cells().empty()) {
                m_taken_below.push_back(candidate);
                continue;
            }
            room = true;
            break;
        }
        if (!room) {
            ++m_walk;
            list_causes(member->id(), m_trail.size(), m_failure, top_index());
            for (int taken : m_taken_below)
                for (const FPP_CELL* there : m_propagation->location(taken)->get_cells())
                    cell_causes(there, m_failure, top_index());
            m_errors->type_failed(member,
                                  m_taken_below.empty() ? FPP_REQUIREMENT::CODE_NOT_OFFERED
                                                        : FPP_REQUIREMENT::CODE_EXHAUSTED,
                                  location);
            return false;
        }
        if (narrowed == current) continue;
        narrowed_list(member->id(), current, -1, -1);
        m_propagation->set_candidates(member, narrowed);
    }
    return !(m_restarted || m_main_backtracks >= FPP_NARROW_FURTHER_AFTER) || narrow_further(location);
}

bool FPP_PLACER::narrow_further(FPP_LOCATION* location) {
    long steps = FPP_NARROW_FURTHER_STEPS;
    if (m_reach_marks.size() < m_device->locations().size()) m_reach_marks.reset(m_device->locations().size());
    std::vector<int> ids;
    // The trail grows while it is walked: what this walk narrows is narrowed on from too.
    for (size_t at = m_stack.back().trail; at < m_trail.size() && steps > 0; ++at) {
        const int narrowed_id = m_trail[at].cell;
        FPP_CELL* narrowed = m_cells[static_cast<size_t>(narrowed_id)];
        const FPP_CANDIDATES_PTR list = m_propagation->candidates(narrowed);
        if (narrowed->location() != nullptr || list->ids.size() > FPP_NARROW_FURTHER_LIST) continue;
        steps -= static_cast<long>(list->ids.size());
        std::vector<std::pair<FPP_CELL*, const FPP_LINK*>> others;
        for (FPP_CELL* child : narrowed->children())
            if (child->location() == nullptr) others.push_back(std::make_pair(child, nullptr));
        for (const FPP_LINK* link : narrowed->links()) {
            FPP_CELL* other = fpp_other_end(link, narrowed);
            if (other != nullptr && other != narrowed && other->location() == nullptr)
                others.push_back(std::make_pair(other, link));
        }
        for (const std::pair<FPP_CELL*, const FPP_LINK*>& next : others) {
            FPP_CELL* other = next.first;
            // What the list's locations reach, each once, kept where the other's list has it:
            // the reached locations are many (a clock's ends), the kept ones few.
            const FPP_CANDIDATES_PTR current = m_propagation->candidates(other);
            ids.clear();
            m_reach_marks.clear();
            size_t reached_size = 0;
            if (next.second != nullptr)
                for (int id : list->ids)
                    reached_size += m_propagation
                                        ->link_ends(m_propagation->location(id), *next.second, next.second->src() == narrowed)
                                        .size();
            if (next.second != nullptr && reached_size > current->ids.size()) {
                for (int id : list->ids)
                    for (int end :
                         m_propagation->link_ends(m_propagation->location(id), *next.second, next.second->src() == narrowed))
                        m_reach_marks.mark(end);
                for (int id : current->ids)
                    if (m_reach_marks.marked(id)) ids.push_back(id);
            } else if (next.second == nullptr && current->ids.size() <= list->ids.size()) {
                // A member with few candidates: each looks up for one of the list's.
                for (int id : current->ids)
                    for (int above : m_propagation->above(id))
                        if (list->contains(above)) {
                            ids.push_back(id);
                            break;
                        }
            } else {
                for (int id : list->ids) {
                    const auto keep_reached = [&](int reached) {
                        if (m_reach_marks.mark(reached) && current->contains(reached)) ids.push_back(reached);
                    };
                    if (next.second == nullptr) {
                        for (int below : m_propagation->below(id)) keep_reached(below);
                    } else {
                        for (int end : m_propagation->link_ends(m_propagation->location(id), *next.second,
                                                                next.second->src() == narrowed))
                            keep_reached(end);
                    }
                }
            }
            const FPP_CANDIDATES_PTR kept =
                ids.size() == current->ids.size() ? current : m_propagation->intern(ids);
            if (kept == current) continue;
            if (kept->ids.empty()) {
                ++m_walk;
                list_causes(other->id(), m_trail.size(), m_failure, top_index());
                list_causes(narrowed_id, m_trail.size(), m_failure, top_index());
                if (next.second == nullptr)
                    m_errors->type_failed(other, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
                else
                    m_errors->link_failed(other, next.second, FPP_LINK::CODE_NO_PATH,
                                          std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>());
                return false;
            }
            narrowed_list(other->id(), current, narrowed_id, -1);
            m_propagation->set_candidates(other, kept);
            if (next.second != nullptr && !narrow_unplaced_ancestors(other, location)) return false;
        }
    }
    return true;
}

// Two members of one cluster narrowed by different placements may leave their cluster no
// location holding both: each ancestor still to place keeps only the locations above a
// candidate of the narrowed member, so the conflict refuses the placement that makes it.
bool FPP_PLACER::narrow_unplaced_ancestors(FPP_CELL* cell, FPP_LOCATION* location) {
    for (FPP_CELL* child = cell; child->parent() != nullptr && child->parent()->location() == nullptr;
         child = child->parent()) {
        FPP_CELL* parent = child->parent();
        const FPP_CANDIDATES_PTR child_list = m_propagation->candidates(child);
        const FPP_CANDIDATES_PTR current = m_propagation->candidates(parent);
        std::vector<int> kept;
        if (child_list->ids.size() < current->ids.size()) {
            // A member narrowed by a link has few candidates and its cluster many: walk up
            // from the member's, which finds the same ones (ascending, as the list is).
            for (int candidate : child_list->ids)
                for (int above : m_propagation->above(candidate))
                    if (current->contains(above)) kept.push_back(above);
            std::sort(kept.begin(), kept.end());
            kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        } else {
            for (int candidate : current->ids)
                for (int below : m_propagation->below(candidate))
                    if (child_list->contains(below)) {
                        kept.push_back(candidate);
                        break;
                    }
        }
        if (kept.size() == current->ids.size()) return true;
        if (kept.empty()) {
            ++m_walk;
            list_causes(parent->id(), m_trail.size(), m_failure, top_index());
            list_causes(child->id(), m_trail.size(), m_failure, top_index());
            m_errors->type_failed(parent, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
            return false;
        }
        narrowed_list(parent->id(), current, child->id(), -1);
        m_propagation->set_candidates(parent, m_propagation->intern(kept));
    }
    return true;
}

FPP_CANDIDATES_PTR FPP_PLACER::narrow_behind_exit(const FPP_LINK& link, FPP_CANDIDATES_PTR list) {
    // The link ends a location reaches hold for any physical output; once the signal's
    // routes took one, a further sink can only be behind it.
    FPP_RR_NODE* source = fpp_link_source_node(link);
    // Sinks of one signal mostly carry the same symbols: one search serves them.
    if (source != m_reached_from || link.symbols() != m_reached_symbols) {
        m_reached_from = source;
        m_reached_symbols = link.symbols();
        m_behind_exit = fpp_reachable_behind_exit(source, link.symbols(), m_reached);
    }
    if (!m_behind_exit) return list;
    m_behind.clear();
    for (const FPP_RR_NODE* node : m_reached)
        if (node->port() == link.dst_port() && node->location() != nullptr) m_behind.push_back(node->location()->id());
    std::sort(m_behind.begin(), m_behind.end());
    m_behind.erase(std::unique(m_behind.begin(), m_behind.end()), m_behind.end());
    return m_propagation->intersect(list, FPP_ID_SPAN(m_behind.data(), m_behind.size()));
}

bool FPP_PLACER::attempt(DECISION& decision, FPP_LOCATION* location) {
    ++m_tries;
    if (m_probing)
        ++m_probe_tries;
    else
        ++m_main_tries;
    FPP_CELL* cell = decision.cell;
    m_failure.clear();
    int stage = FPP_PUT_FIT;
    FPP_ROUTE_FAILURE route_failure;
    if (!fpp_put(cell, location, m_errors, &stage, &route_failure)) {
        if (stage == FPP_PUT_PLACE) {
            ++m_walk;
            FPP_FIT fit;
            fit.result = FPP_FIT::FIT_REQUIREMENT;
            location_causes(cell, location, fit, m_failure, top_index());
        } else if (stage == FPP_PUT_ROUTE) {
            route_causes(route_failure, m_failure, top_index());
        }
        // A location that does not fit is explained at the dead end, as things then stand.
    } else if (m_use_lists && !narrow_linked_cells(cell, location)) {
    } else if (!keep_matching(decision, location)) {
        wait_for_match(cell->id());
    } else if (!tell_module(cell, location)) {
        m_failure.add_below(top_index());
        wait_for_match(cell->id());
    } else {
        return true;
    }
    decision.causes.merge(m_failure);
    m_manager->rollback(decision.mark);
    restore_trail(decision.trail);
    return false;
}

bool FPP_PLACER::tell_module(FPP_CELL* cell, FPP_LOCATION* location) {
    const uint64_t costs = FPP_RR_NODE::cost_edits();
    const bool told = fpp_tell_module(cell, location, m_errors);
    if (FPP_RR_NODE::cost_edits() != costs) m_graph_edited = true;
    return told;
}

bool FPP_PLACER::advance(DECISION& decision) {
    for (;;) {
        if (decision.next >= decision.window_size) {
            fill_window(decision);
            if (decision.window_size == 0) {
                if (!decision.saw_room)
                    m_errors->type_failed(decision.cell,
                                          decision.list->ids.empty() ? FPP_REQUIREMENT::CODE_NOT_OFFERED
                                                                     : FPP_REQUIREMENT::CODE_EXHAUSTED,
                                          nullptr);
                return false;
            }
        }
        FPP_LOCATION* location = m_propagation->location(m_windows[decision.window + decision.next++]);
        if (excluded(decision.cell, location)) continue;
        if (!attempt(decision, location)) continue;
        decision.placed = location;
        m_decision_of_cell[static_cast<size_t>(decision.cell->id())] = static_cast<int>(top_index());
        refresh_linked_units(decision.cell);
        return true;
    }
}

void FPP_PLACER::restore_trail(size_t size) {
    while (m_trail.size() > size) {
        const NARROWED& last = m_trail.back();
        m_propagation->set_candidates(m_cells[static_cast<size_t>(last.cell)], last.list);
        m_trail_head[static_cast<size_t>(last.cell)] = last.previous;
        m_trail.pop_back();
    }
}

void FPP_PLACER::narrowed_list(int cell, FPP_CANDIDATES_PTR list, int from, int signal) {
    NARROWED entry;
    entry.cell = cell;
    entry.list = list;
    entry.decision = static_cast<int>(top_index());
    entry.previous = m_trail_head[static_cast<size_t>(cell)];
    entry.from = from;
    entry.signal = signal;
    m_trail_head[static_cast<size_t>(cell)] = static_cast<int>(m_trail.size());
    m_trail.push_back(entry);
}

void FPP_PLACER::undo_placement(DECISION& decision) {
    FPP_LOCATION* location = decision.placed;
    fpp_tell_module_leaving(decision.cell, location);
    m_manager->rollback(decision.mark);
    restore_trail(decision.trail);
    ++m_hint_epoch;
    decision.placed = nullptr;
    m_decision_of_cell[static_cast<size_t>(decision.cell->id())] = -1;
    wait_for_match(decision.cell->id());
    FPP_MODULE* module = decision.cell->handed_module();
    const int klass = module ? module->get_equivalence_class(decision.cell) : -1;
    if (klass != -1) {
        const std::pair<int, int> key(klass, location->id());
        decision.equivalent.push_back(key);
        m_equivalent[key].push_back(static_cast<int>(&decision - m_stack.data()));
    }
    refresh_linked_units(decision.cell);
}

void FPP_PLACER::pop_decision() {
    DECISION& decision = m_stack.back();
    restore_trail(decision.trail);
    for (size_t i = decision.equivalent.size(); i-- > 0;) {
        const std::map<std::pair<int, int>, std::vector<int>>::iterator found = m_equivalent.find(decision.equivalent[i]);
        found->second.pop_back();
        if (found->second.empty()) m_equivalent.erase(found);
    }
    const bool starts_unit = decision.starts_unit;
    const size_t unit = decision.unit;
    m_windows.resize(decision.window);
    m_stack.pop_back();
    if (starts_unit) queue_unit(unit);
}

void FPP_PLACER::abandon_top() {
    DECISION& top = m_stack.back();
    if (top.placed != nullptr) {
        fpp_tell_module_leaving(top.cell, top.placed);
        m_manager->rollback(top.mark);
        restore_trail(top.trail);
        ++m_hint_epoch;
        m_decision_of_cell[static_cast<size_t>(top.cell->id())] = -1;
        wait_for_match(top.cell->id());
        top.placed = nullptr;
        refresh_linked_units(top.cell);
    }
    pop_decision();
}

void FPP_PLACER::abandon_all() {
    // What the search placed goes again, its modules told in reverse order.
    while (!m_stack.empty()) {
        DECISION& last = m_stack.back();
        if (last.placed != nullptr) {
            fpp_tell_module_leaving(last.cell, last.placed);
            m_manager->rollback(last.mark);
            m_decision_of_cell[static_cast<size_t>(last.cell->id())] = -1;
        }
        restore_trail(last.trail);
        m_windows.resize(last.window);
        m_stack.pop_back();
    }
}

bool FPP_PLACER::backtrack() {
    DECISION& dead = m_stack.back();
    FPP_CELL* dead_cell = dead.cell;
    std::pair<int, int>& count = m_dead_ends[dead.cell->id()];
    if (count.first++ == 0) count.second = m_next_dead_end++;
    const size_t k = top_index();
    FPP_CAUSES causes = std::move(dead.causes);
    if (m_backjump)
        dead_end_causes(dead, causes);
    else
        causes.add_below(k);
    causes.keep_below(k);
    pop_decision();
    if (m_stack.empty()) return false;
    if (causes.empty()) {
        // No decision made so far took the cell's locations: no other will give it one.
        msg_local_debug("FPP", 2, "FPP: placement stopped: no decision leaves cell %s (%d) a location",
                        dead_cell->cname(), dead_cell->id());
        abandon_all();
        return false;
    }
    ++m_backtracks;
    if (!m_probing && ++m_main_backtracks > m_max_backtracks) {
        msg_local_debug("FPP", 2, "FPP: placement gave up after %d backtracks", m_backtracks);
        m_gave_up = m_unmatchable < 0;
        m_stopped_at = dead_cell;
        abandon_all();
        return false;
    }
    learn(causes);
    if (m_probing && ++m_probe_backtracks >= m_slice) {
        m_run_over = true;
        abandon_all();
        return false;
    }
    const size_t target = static_cast<size_t>(causes.latest());
    while (top_index() > target) {
        ++m_skipped;
        abandon_top();
    }
    DECISION& back = m_stack.back();
    causes.keep_below(target);
    back.causes.merge(causes);
    undo_placement(back);
    if (!m_probing && m_slice > 0 && m_main_backtracks >= m_slice_end) {
        if (m_unmatchable >= 0) {
            // What the search could still find is only a better explanation: the dead ends
            // of a slice show which cells run out, as far as the modules can tell why.
            const FPP_CELL* cell = m_cells[static_cast<size_t>(m_unmatchable)];
            msg_local_debug("FPP", 2,
                            "FPP: placement stopped after %d backtracks: no placement leaves cell %s (%d) a location of "
                            "its own",
                            m_backtracks, cell->cname(), cell->id());
            abandon_all();
            return false;
        }
        if (learnt_since_probe()) {
            m_run_over = true;
            abandon_all();
            return false;
        }
        m_slice *= 2;
        m_slice_end = m_main_backtracks + m_slice;
    }
    return true;
}

bool FPP_PLACER::learnt_since_probe() const {
    return m_nogoods.size() > m_learnt_at_probe || m_dead_ends.size() > m_dead_cells_at_probe;
}

bool FPP_PLACER::search_kept() {
    const int base = m_manager->mark();
    const bool done = search();
    m_manager->commit(base);
    return done;
}

bool FPP_PLACER::out_of_work() {
    if (m_probing) {
        // A probe may go as far as the main run has, and at least place every cell a few times.
        if (m_probe_tries < std::max(m_main_tries, 4 * static_cast<long>(m_cells.size()))) return false;
        m_run_over = true;
    } else {
        if (m_main_tries <= m_max_tries) return false;
        msg_local_debug("FPP", 2, "FPP: placement gave up after %d tries", m_tries);
        // Where no placement exists the bound leaves nothing open.
        m_gave_up = m_unmatchable < 0;
        if (!m_stack.empty()) m_stopped_at = m_stack.back().cell;
    }
    abandon_all();
    return true;
}

bool FPP_PLACER::search() {
    for (;;) {
        if (out_of_work()) return false;
        if (!m_stack.empty() && m_stack.back().placed == nullptr) {
            if (advance(m_stack.back())) continue;
            if (!backtrack()) return false;
            continue;
        }
        if (!push_next()) return true;
    }
}

FPP_CELL* FPP_PLACER::culprit() const {
    // A dead end blames its cell as far as the cell itself was refused: dead ends that only
    // met learnt combinations, or locations a decision above left, repeat an earlier
    // failure elsewhere, and backjumping meets them many times over. Refusals by its own
    // tree's cells count for nothing: the tree's arrangement was tried over, and another
    // tree's cells are why none held.
    int best = -1;
    int best_refused = 0;
    int best_count = 0;
    int best_order = 0;
    for (const std::pair<const int, std::pair<int, int>>& dead : m_dead_ends) {
        const FPP_CELL* blamed = explained(m_cells[static_cast<size_t>(dead.first)]);
        const int refused = std::min(dead.second.first, m_errors->failures_beyond_tree(blamed));
        if (best < 0 || refused > best_refused ||
            (refused == best_refused && (dead.second.first > best_count ||
                                         (dead.second.first == best_count && dead.second.second < best_order)))) {
            best = dead.first;
            best_refused = refused;
            best_count = dead.second.first;
            best_order = dead.second.second;
        }
    }
    return best < 0 ? m_culprit : explained(m_cells[static_cast<size_t>(best)]);
}

FPP_CELL* FPP_PLACER::explained(FPP_CELL* cell) const {
    if (m_errors->failures(cell) > 0) return cell;
    // Its tries were refused for a member that found no room below them.
    FPP_CELL* most = cell;
    int failures = 0;
    for (FPP_CELL* member : cell->descendants(FPP_NULL)) {
        const int member_failures = m_errors->failures(member);
        if (member_failures <= failures) continue;
        most = member;
        failures = member_failures;
    }
    return most;
}

bool FPP_PLACER::place_design() {
    std::unique_ptr<FPP_PROPAGATION> kept = m_design->take_propagation();
    if (kept != nullptr) {
#ifndef NDEBUG
        FPP_PLACE_ERRORS scratch;
        FPP_PROPAGATION fresh(m_design);
        bool same = fresh.run(&scratch);
        for (const FPP_CELL* cell : m_cells)
            if (same && !(fresh.candidates(cell)->ids == kept->candidates(cell)->ids)) same = false;
        if (!same) MSG_INTERNAL_ERROR::report("kept propagation == fresh propagation", "FPP", __FILE__, __LINE__);
#endif
        m_propagation = std::move(kept);
    } else if (!m_propagation->run(m_errors)) {
        m_culprit = m_propagation->failed_cell();
        return false;
    }
    m_use_lists = true;
    for (const FPP_LINK* link : m_design->links()) {
        if (link->src() == nullptr || link->dst() == nullptr || link->src()->location() == nullptr ||
            link->dst()->location() == nullptr || fpp_is_link_routed(link))
            continue;
        std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> congested;
        int code = FPP_LINK::CODE_ROUTED;
        if (fpp_route_link(link, &code, &congested)) continue;
        m_culprit = link->dst();
        m_errors->link_failed(link->dst(), link, code, congested);
        return false;
    }
    m_unit_of_cell.assign(m_cells.size(), -1);
    std::vector<FPP_CELL*> tops;
    for (FPP_CELL* cell : m_cells)
        if (cell->parent() == nullptr) tops.push_back(cell);
    rank_trees(tops);
    for (FPP_CELL* cell : tops) add_unit(cell);
    m_max_backtracks = s_max_backtracks + 10 * static_cast<int>(m_cells.size());
    m_max_tries = s_max_tries + 20 * static_cast<long>(m_cells.size());
    // A decision per cell at most: the stack never moves its decisions.
    m_stack.reserve(m_cells.size() + 1);
    start_search();
    start_matching();
    // A run that meets many dead ends has mostly gone wrong early, in a way its causes are
    // too many to learn. A probe takes first the trees that ran out of locations (and the
    // trees alike), keeps what was learnt and looks further ahead. The plain search does
    // not start again.
    m_slice = m_backjump ? FPP_PLACE_RUN_BACKTRACKS : 0;
    m_slice_end = m_slice;
    bool placed = search_kept();
    while (!placed && m_run_over) {
        m_run_over = false;
        m_probing = !m_probing;
        m_restarted = m_probing;
        if (m_probing) {
            msg_local_debug("FPP", 2, "FPP: placement starts again after %d backtracks", m_backtracks);
            m_probe_backtracks = 0;
            m_probe_tries = 0;
            m_from_last = !m_from_last;
            m_learnt_at_probe = m_nogoods.size();
            m_dead_cells_at_probe = m_dead_ends.size();
        } else {
            ++m_restarts;
            msg_local_debug("FPP", 2, "FPP: placement starts its main run again after %d backtracks", m_backtracks);
            m_slice *= 2;
            m_slice_end = m_main_backtracks + m_slice;
        }
        restart();
        placed = search_kept();
    }
    if (!placed) return false;
    for (FPP_RR_NODE* node : m_device->rr_nodes_with_default_dests())
        if (node->routes().empty()) fpp_route_default(node);
    return true;
}

int FPP_PLACER::tree_weight(const std::vector<FPP_CELL*>& cells) const {
    int weight = 0;
    for (const FPP_CELL* cell : cells) {
        const std::map<int, std::pair<int, int>>::const_iterator dead = m_dead_ends.find(cell->id());
        if (dead != m_dead_ends.end()) weight = std::min(weight + dead->second.first, 1 << 20);
    }
    return weight;
}

FPP_PLACER::SHAPE FPP_PLACER::tree_shape(const std::vector<FPP_CELL*>& cells) const {
    const FPP_CELL* top = cells.front();
    return SHAPE(top->type().id(), cells.size(), m_propagation->candidates(top)->ids.size());
}

void FPP_PLACER::restart() {
    // Copies of one instance meet the same conflicts: what one tree learnt, its like take
    // first too.
    m_shape_weights.clear();
    if (m_probing)
        for (const UNIT& unit : m_units) {
            int& weight = m_shape_weights[tree_shape(unit.cells)];
            weight = std::max(weight, tree_weight(unit.cells));
        }
    m_units.clear();
    m_queue.clear();
    m_remaining.clear();
    m_remaining_stale = true;
    m_equivalent.clear();
    ++m_hint_epoch;
    m_unit_of_cell.assign(m_cells.size(), -1);
    std::vector<FPP_CELL*> tops;
    for (FPP_CELL* cell : m_cells)
        if (cell->parent() == nullptr) tops.push_back(cell);
    rank_trees(tops);
    for (FPP_CELL* cell : tops) add_unit(cell);
    if (m_matching) {
        m_matching = false;
        start_matching();
    }
}

bool FPP_PLACER::place_below(FPP_CELL* cell) {
    m_below_one_cell = true;
    m_unit_of_cell.assign(m_cells.size(), -1);
    rank_trees(std::vector<FPP_CELL*>{cell});
    add_unit(cell);
    m_max_backtracks = s_max_backtracks + 10 * static_cast<int>(m_units.front().cells.size());
    m_max_tries = s_max_tries + 20 * static_cast<long>(m_units.front().cells.size());
    m_stack.reserve(m_units.front().cells.size() + 1);
    start_search();
    return search_kept();
}

}  // namespace

FPP_PLACE_COUNTS fpp_last_place_counts() { return s_last_counts; }

void fpp_place_set_backjumping(bool on) { s_backjumping = on; }

void fpp_place_set_bounds(int backtracks, long tries) {
    s_max_backtracks = backtracks < 0 ? FPP_PLACE_MAX_BACKTRACKS : backtracks;
    s_max_tries = tries < 0 ? FPP_PLACE_MAX_TRIES : tries;
}

bool fpp_std_place(FPP_DESIGN* design, FPP_DEVICE* device, bool report_errors) {
    if (design == nullptr) MSG_INTERNAL_ERROR::report("design != NULL", "FPP", __FILE__, __LINE__);
    if (design->device() != device) MSG_INTERNAL_ERROR::report("design->device() == device", "FPP", __FILE__, __LINE__);
    FPP_PLACE_ERRORS errors;
    FPP_PLACER placer(design, &errors);
    const bool placed = placer.place_design();
    s_last_counts = placer.counts();
    if (!placed) {
        FPP_CELL* const stopped = placer.stopped_at();
        FPP_CELL* culprit = stopped != nullptr ? stopped : placer.culprit();
        if (culprit != nullptr) {
            msg_local_debug("FPP", 2, "FPP: placement failed: cell %s (%d) has no location", culprit->cname(),
                            culprit->id());
            if (report_errors && stopped != nullptr)
                FPP_PLACE_ERRORS::post_stopped(stopped, placer.tries());
            else if (report_errors)
                errors.post(culprit, fpp_error_modules(design));
        }
        return false;
    }
    msg_local_debug("FPP", 2, "FPP: placement done: %d cells decided, %d tries, %d backtracks", placer.decisions(),
                    placer.tries(), placer.backtracks());
    return true;
}

bool fpp_place_cell_at(FPP_CELL* cell, FPP_LOCATION* location, FPP_PLACE_ERRORS* errors) {
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    const int mark = manager->mark();
    if (fpp_put(cell, location, errors) && fpp_tell_module(cell, location, errors)) {
        manager->commit(mark);
        return true;
    }
    manager->rollback(mark);
    return false;
}

bool fpp_std_place(FPP_CELL* cell, FPP_LOCATION* location, bool report_errors, bool with_children) {
    if (cell == nullptr) MSG_INTERNAL_ERROR::report("cell != NULL", "FPP", __FILE__, __LINE__);
    if (location == nullptr) return false;
    if (cell->location() != nullptr && cell->location() != location) {
        msg_local_debug("FPP", 2, "FPP: cell %s (%d) is placed at %s already", cell->cname(), cell->id(),
                        cell->location()->cname());
        return false;
    }
    FPP_MEMENTO_MANAGER* manager = FPP_MEMENTO_MANAGER::get_instance();
    FPP_PLACE_ERRORS errors;
    const int mark = manager->mark();
    const bool arrives = cell->location() == nullptr;
    bool ok = !arrives || (fpp_put(cell, location, &errors) && fpp_tell_module(cell, location, &errors));
    FPP_CELL* culprit = cell;
    long stopped_after = -1;
    if (ok && with_children) {
        FPP_PLACER placer(cell->design(), &errors);
        ok = placer.place_below(cell);
        s_last_counts = placer.counts();
        if (!ok) {
            if (placer.culprit() != nullptr) culprit = placer.culprit();
            if (placer.stopped_at() != nullptr) {
                culprit = placer.stopped_at();
                stopped_after = placer.tries();
            }
            if (arrives) fpp_tell_module_leaving(cell, location);
        }
    }
    if (ok) {
        manager->commit(mark);
        return true;
    }
    manager->rollback(mark);
    msg_local_debug("FPP", 2, "FPP: cell %s (%d) cannot be placed at %s", cell->cname(), cell->id(), location->cname());
    if (report_errors && stopped_after >= 0)
        FPP_PLACE_ERRORS::post_stopped(culprit, stopped_after);
    else if (report_errors)
        errors.post(culprit, fpp_error_modules(cell->design()));
    return false;
}

bool fpp_std_unplace(FPP_CELL* cell, FPP_LOCATION* location) {
    if (cell == nullptr) MSG_INTERNAL_ERROR::report("cell != NULL", "FPP", __FILE__, __LINE__);
    FPP_LOCATION* from = cell->location();
    if (from == nullptr) return location == nullptr;
    if (location != nullptr && location != from) return false;
    const std::vector<FPP_MODULE*>& modules = cell->registered_modules();
    for (size_t i = 0; i < modules.size(); ++i) {
        MSG_POST* message = nullptr;
        const bool left = modules[i]->move(cell, from, nullptr, &message);
        delete message;
        if (left) continue;
        while (i-- > 0) modules[i]->move(cell, nullptr, from, nullptr);
        return false;
    }
    std::vector<FPP_RR_NODE*> sources;
    for (const FPP_LINK* link : cell->links())
        if (fpp_is_link_routed(link)) sources.push_back(fpp_link_source_node(*link));
    cell->unplace();
    for (FPP_RR_NODE* source : sources)
        if (source->routes().empty() && !source->default_dests().empty()) fpp_route_default(source);
    return true;
}
