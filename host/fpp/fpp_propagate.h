// Constraint propagation of the periphery placer: each cell's candidate locations.
//
// A cell's first candidates are the locations that have its type, have room for it, lie
// in its region and whose resources satisfy each of its requirements as things stand
// (one by one; placing weighs them together). A placed cell's only candidate is its
// location. The candidates are then narrowed until nothing changes:
// - a cell of a cluster keeps a location only below a candidate of its parent, and a
//   parent keeps a location only above a candidate of each child;
// - a cell keeps a location only when, for each of its links, the routing graph leads
//   from the link's port node there to the port node of a candidate of the cell at the
//   other end (or from there, for the destination), over nodes that are open and not
//   marked with the link's symbols. Capacity is the router's business: what is full now
//   may be the same signal's later.
// A link whose ends are one cell narrows nothing. Cells of one kind share their lists, so
// a design of many like cells costs what its few kinds cost; kinds that differ only in
// values no resource tells apart (a merge group per copy of a design) share one check, and
// are checked again only where a resource lists or holds one of their values.
//
// fpp_propagate_constraints then asks each unplaced cell's module whether it can likely
// place the cell on one of its candidates (can_likely_place, a quick filter that depends
// on the placement so far). A cell left without candidate fails the call; its reasons are
// explained as fpp_place_errors.h describes, and posted when `report_errors` is set. A
// cell left with one candidate is placed there (fpp_std_place's single-cell form without
// its children), and the narrowing goes on until no such cell is left, so the call may
// place cells. It goes on incrementally: a placement re-checks only the candidate lists
// holding its location or a location sharing one of its resources, the narrowing follows
// only the cells whose lists changed, and the modules are asked again only about those
// cells and the cells linked or clustered with the cells just placed; so forced
// placements that arrive one at a time cost about linear time.
#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fitter/h/fpp_module_export.h"

class FPP_DESIGN;
class FPP_DEVICE;
class FPP_LOCATION;
class FPP_PLACE_ERRORS;

bool fpp_propagate_constraints(FPP_DESIGN* design, FPP_DEVICE* device, bool report_errors);

// A set of ids emptied in constant time: an id is in it when its stamp is the current one.
class FPP_ID_MARKS {
public:
    size_t size() const { return m_stamps.size(); }
    // Ids 0 .. size - 1, none marked.
    void reset(size_t size) {
        m_stamps.assign(size, 0);
        m_epoch = 1;
    }
    void clear() {
        // Should the count come round, the stamps are cleared by hand.
        if (++m_epoch == 0) {
            std::fill(m_stamps.begin(), m_stamps.end(), 0u);
            m_epoch = 1;
        }
    }
    bool marked(int id) const { return m_stamps[static_cast<size_t>(id)] == m_epoch; }
    // Marks `id`; false when it was marked already.
    bool mark(int id) {
        unsigned& stamp = m_stamps[static_cast<size_t>(id)];
        if (stamp == m_epoch) return false;
        stamp = m_epoch;
        return true;
    }

private:
    std::vector<unsigned> m_stamps;
    unsigned m_epoch = 1;
};

// Location ids kept in a propagation's pool; valid while the propagation lives.
class FPP_ID_SPAN {
public:
    typedef int value_type;
    typedef const int* iterator;
    typedef const int* const_iterator;

    FPP_ID_SPAN() = default;
    FPP_ID_SPAN(const int* data, size_t size) : m_data(data), m_size(size) {}

    const int* begin() const { return m_data; }
    const int* end() const { return m_data + m_size; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    int front() const { return m_data[0]; }
    int operator[](size_t at) const { return m_data[at]; }
    bool operator==(const FPP_ID_SPAN& other) const;
    bool operator==(const std::vector<int>& other) const;

private:
    const int* m_data = nullptr;
    size_t m_size = 0;
};

// A candidate list: location ids in ascending order. Lists are shared and never change;
// the propagation that made them owns them all and frees them together.
struct FPP_CANDIDATES {
    int serial = 0;
    FPP_ID_SPAN ids;
    bool contains(int id) const;
};
typedef const FPP_CANDIDATES* FPP_CANDIDATES_PTR;

class FPP_PROPAGATION {
public:
    MEM_CLASS_NEW_DELETE(FPP_PROPAGATION)

    explicit FPP_PROPAGATION(FPP_DESIGN* design);
    FPP_PROPAGATION(const FPP_PROPAGATION&) = delete;
    FPP_PROPAGATION& operator=(const FPP_PROPAGATION&) = delete;

    // Computes and narrows the candidates of every cell. False when a cell is left without;
    // failed_cell() names it and `errors` holds its reasons.
    bool run(FPP_PLACE_ERRORS* errors);
    // After `placed` were placed since the last run or refresh: drops the candidates the
    // placements made unfit and narrows again. `changed` gets the unplaced cells whose
    // lists changed, by id. False as run() fails.
    bool refresh(const std::vector<FPP_CELL*>& placed, FPP_PLACE_ERRORS* errors, std::vector<FPP_CELL*>& changed);
    FPP_CELL* failed_cell() const { return m_failed_cell; }

    const FPP_CANDIDATES_PTR& candidates(const FPP_CELL* cell) const;
    void set_candidates(const FPP_CELL* cell, const FPP_CANDIDATES_PTR& list);

    FPP_DESIGN* design() const { return m_design; }
    FPP_LOCATION* location(int id) const;
    // The shared list of these ids (sorted and made unique here).
    FPP_CANDIDATES_PTR intern(std::vector<int>& ids);
    // The ids of `list` that are also in `ids` (both ascending).
    FPP_CANDIDATES_PTR intersect(const FPP_CANDIDATES_PTR& list, const FPP_ID_SPAN& ids);
    // The locations of the other end of `link` that the graph leads to from the link's
    // port node at `location` (the source end when `from_source`, else the destination).
    FPP_ID_SPAN link_ends(FPP_LOCATION* location, const FPP_LINK& link, bool from_source);
    // The ids of the locations strictly below location `location_id`, each once; valid
    // until the next call.
    const std::vector<int>& below(int location_id) {
        walk(location_id, true);
        return m_walked;
    }
    // The ids of the locations strictly above it, likewise.
    const std::vector<int>& above(int location_id) {
        walk(location_id, false);
        return m_walked;
    }

private:
    enum { CONSTRAINT_LINK = 0, CONSTRAINT_TREE = 1 };
    struct CONSTRAINT {
        int kind;
        FPP_CELL* first;   // the link's source, or the parent
        FPP_CELL* second;  // the link's destination, or the child
        const FPP_LINK* link;
    };
    struct PAIR_KEY {
        int first;
        int second;
        FPP_SYMBOL src_port;
        FPP_SYMBOL dst_port;
        std::vector<FPP_SYMBOL> symbols;
        bool operator==(const PAIR_KEY& other) const;
    };
    struct PAIR_KEY_HASH {
        size_t operator()(const PAIR_KEY& key) const;
    };
    // What link_ends() answers depend on besides the location: the port searched from,
    // the direction, the port looked for and the symbols that bar nodes.
    struct END_KIND {
        FPP_SYMBOL start_port;
        bool forward;
        FPP_SYMBOL port;
        std::vector<FPP_SYMBOL> symbols;
    };
    typedef std::pair<FPP_CANDIDATES_PTR, FPP_CANDIDATES_PTR> LIST_PAIR;
    // Numbers (of lists, kinds, holdings) by hash, open addressing over a power of two of
    // slots at most half full. A slot keeps 32 bits of the mixed hash beside its number:
    // a probe reads the table alone, and the table stays small enough to stay in cache.
    class HASH_INDEX {
    public:
        // The number whose entry `matches`, or -1.
        template <typename MATCHES>
        int find(size_t hash, MATCHES matches) const;
        void add(size_t hash, int number);
        // Asks the cache for the slot a look-up of `hash` starts at.
        void prefetch(size_t hash) const;
        void clear();

    private:
        struct SLOT {
            uint32_t tag;
            int number;  // -1: free
        };
        static uint32_t tag_of(size_t hash);
        void put(uint32_t tag, int number);
        std::vector<SLOT> m_slots;
        size_t m_count = 0;
    };
    // A kind of cell: what its first candidates depend on (type, region, requirements),
    // flattened into m_kind_keys[offset .. offset + length).
    // Its holdings chain through HOLDING::next_of_kind from first_holding.
    struct KIND {
        size_t hash;
        size_t offset;
        size_t length;
        FPP_CANDIDATES_PTR list;
        int first_holding;
        int holdings;
    };
    // The unplaced cells of one kind that hold one list: a chain through m_next_holder
    // from first_cell; holdings of one list chain through `next`.
    struct HOLDING {
        int serial;
        int kind;
        int first_cell;
        int next;
        int next_of_kind;
    };
    // A kind with up to this many holdings finds them by walking them.
    static constexpr int s_kind_holdings_walked = 8;

    // The key of an unplaced cell's kind into `key` and its hash (0 and none for a placed
    // cell).
    static size_t kind_key(const FPP_CELL* cell, std::vector<int64_t>& key);
    // `hash` and m_key: the cell's kind_key.
    FPP_CANDIDATES_PTR initial_candidates(FPP_CELL* cell, size_t hash);
    // m_key with each value replaced by what it shares with other values as far as the fit
    // goes: a preference's value, or one of a name whose resources answer alike for values
    // they do not list or hold (then only which of the name's ranges hold it, and whether
    // it is null, count). Kinds whose keys are equal fit alike but where a resource lists or
    // holds one of their values: those locations go to m_exceptions (ascending).
    void make_fit_key(const FPP_CELL* cell);
    void read_fresh_values();
    bool apply(size_t index, FPP_PLACE_ERRORS* errors);
    LIST_PAIR narrow_link(const CONSTRAINT& constraint, const FPP_CANDIDATES_PTR& sources,
                          const FPP_CANDIDATES_PTR& dests);
    LIST_PAIR narrow_tree(const FPP_CANDIDATES_PTR& parents, const FPP_CANDIDATES_PTR& children);
    void update(FPP_CELL* cell, const FPP_CANDIDATES_PTR& list, size_t except);
    void explain_first_candidates(FPP_CELL* cell, FPP_PLACE_ERRORS* errors);
    bool drain(FPP_PLACE_ERRORS* errors);
    void assign(const FPP_CELL* cell, const FPP_CANDIDATES_PTR& list);
    void hold(int serial, int kind, int cell_id);
    static size_t holding_hash(int serial, int kind);
    void release(int cell_id);
    // Adds `location` to m_touched and its resources and their parts to
    // m_touched_resources: a placement there may change the fit of those locations and of
    // the resources' sharers.
    void add_touched(const FPP_LOCATION* location);
    bool drop_unfit(int location_id, FPP_PLACE_ERRORS* errors);
    // The ids of the locations of `cell`'s type that may satisfy each of its hard
    // requirements (it has one at least): those with a resource of the requirement's name
    // listing its value, or open to any.
    std::vector<int> offering(const FPP_CELL* cell);
    // The ids of the locations strictly below location `from` (`down`) or above it into
    // m_walked, each once.
    void walk(int from, bool down);
    void build_hierarchy();
    FPP_ID_SPAN ends_at(int location_id, const FPP_LINK& link, bool from_source);
    // The located nodes that fpp_reachable_nodes reaches from `start`, remembered: the
    // ends of every port looked for from one node come from one search. They are
    // m_reached_pool[first .. second).
    std::pair<size_t, size_t> reached_located(FPP_RR_NODE* start, bool forward, const std::vector<FPP_SYMBOL>& symbols);
    FPP_ID_SPAN keep(const std::vector<int>& ids);
    FPP_CANDIDATES_PTR add_kind(const FPP_CELL* cell, size_t hash, FPP_CANDIDATES_PTR list);
    // A new list of these ids (sorted, unique), indexed by location but not by hash.
    FPP_CANDIDATES_PTR add_list(const std::vector<int>& ids);
    FPP_CANDIDATES_PTR list_of(int serial) const { return &m_made[static_cast<size_t>(serial) - 1]; }

    FPP_DESIGN* m_design;
    FPP_DEVICE* m_device;
    std::vector<FPP_CELL*> m_cells;  // by id
    std::vector<FPP_CANDIDATES_PTR> m_lists;
    std::vector<CONSTRAINT> m_constraints;
    // The constraints of cell id k are m_constraint_index[m_constraint_start[k] ..
    // m_constraint_start[k + 1]).
    std::vector<size_t> m_constraint_start;
    std::vector<size_t> m_constraint_index;
    std::vector<char> m_queued;
    std::vector<size_t> m_queue;
    // Every list made, in the order made (serial k is m_made[k - 1]); addresses stay put
    // as it grows.
    std::deque<FPP_CANDIDATES> m_made;
    // The lists by the hash of their ids; for look-up only.
    HASH_INDEX m_list_index;
    // The lists of one location, by its id (null: not made yet); not in m_list_index.
    std::vector<FPP_CANDIDATES_PTR> m_single_at;
    // The kinds by number, looked up by hash.
    std::vector<KIND> m_kinds;
    std::vector<int64_t> m_kind_keys;
    HASH_INDEX m_kind_index;
    std::vector<int64_t> m_key;       // initial_candidates' scratch
    std::vector<int64_t> m_next_key;  // run's scratch
    // What make_fit_key knows of a requirement name's resources, read once per run: the
    // device does not change while the first candidates are made.
    struct FRESH_NAME {
        bool known = true;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        std::vector<int64_t> held;  // read_fresh_values' scratch
        // Each value listed or held and the id of a location with a resource that does,
        // ascending: one sorted array rather than a list per value.
        std::vector<std::pair<int64_t, int>> holders;
    };
    // The first candidates of a fit key, right but maybe at the `uncertain` locations.
    struct FIT_ANSWER {
        FPP_CANDIDATES_PTR list;
        std::vector<int> uncertain;
    };
    struct FIT_KEY_HASH {
        size_t operator()(const std::vector<int64_t>& key) const;
    };
    bool m_fresh_read = false;
    std::unordered_map<FPP_SYMBOL, FRESH_NAME, FPP_SYMBOL_HASH> m_fresh_names;
    std::vector<int64_t> m_fit_key;
    std::vector<int> m_exceptions;
    // The first candidates of each fit key made in this run.
    std::unordered_map<std::vector<int64_t>, FIT_ANSWER, FIT_KEY_HASH> m_fit_answers;
    // offering()'s ids of the locations of each type, ascending.
    std::unordered_map<FPP_SYMBOL, std::vector<int>, FPP_SYMBOL_HASH> m_typed_ids;
    // Per cell id: its kind, -1 once placed; its holding and neighbours there.
    std::vector<int> m_kind_of_cell;
    std::vector<int> m_holding_of_cell;
    std::vector<int> m_next_holder;
    std::vector<int> m_previous_holder;
    // Per list serial, its first and last holding (-1: none).
    std::vector<HOLDING> m_holdings;
    std::vector<int> m_first_holding;
    std::vector<int> m_last_holding;
    // The holdings of kinds with many by (list serial, kind): many kinds may hold one list.
    HASH_INDEX m_holding_index;
    // Per location id, the serials of the lists that contain it, in the order made: a
    // chain through m_lists_at from m_first_list_at (-1 ends it).
    struct LIST_AT {
        int serial;
        int next;
    };
    std::vector<int> m_first_list_at;
    std::vector<int> m_last_list_at;
    std::vector<LIST_AT> m_lists_at;
    // Scratch of initial_candidates, refresh and drop_unfit (none calls another while it
    // uses them): kept, as forced placements one at a time would allocate them each time.
    std::vector<int> m_touched;
    std::vector<const FPP_RESOURCE*> m_touched_resources;
    std::vector<int> m_held;
    std::vector<int> m_ids;
    std::vector<char> m_changed_flag;
    std::vector<int> m_changed;
    std::unordered_map<PAIR_KEY, LIST_PAIR, PAIR_KEY_HASH> m_narrowed;
    // link_ends' answers: per end kind, per location id, the index in m_ends + 1 (0: not
    // known yet).
    std::vector<END_KIND> m_end_kinds;
    std::vector<std::vector<int>> m_ends_at;
    std::vector<FPP_ID_SPAN> m_ends;
    std::vector<FPP_RR_NODE*> m_reached;  // link_ends' scratch
    // reached_located's answers: per way of searching (direction, barring symbols), per
    // start node id, the index in m_reach_spans + 1 (0: not known yet). A clock source
    // reaches across the part, and its sinks' ports are asked for one by one.
    struct REACH_KIND {
        bool forward;
        std::vector<FPP_SYMBOL> symbols;
    };
    std::vector<REACH_KIND> m_reach_kinds;
    std::vector<std::vector<size_t>> m_reach_of_node;
    std::vector<std::pair<size_t, size_t>> m_reach_spans;
    std::vector<const FPP_RR_NODE*> m_reached_pool;
    // The location hierarchy by id, read once per propagation (the device does not change
    // while cells are placed): the children of location k are m_below[m_below_start[k] ..
    // m_below_start[k + 1]), its parents likewise in m_above.
    std::vector<size_t> m_below_start;
    std::vector<int> m_below;
    std::vector<size_t> m_above_start;
    std::vector<int> m_above;
    // walk()'s result and the locations it met.
    std::vector<int> m_walked;
    FPP_ID_MARKS m_walk_marks;
    std::vector<int> m_intersected;  // intersect's scratch
    // The ids of the lists and look-up tables, in blocks freed together with the
    // propagation: a list costs no allocation of its own.
    std::vector<std::unique_ptr<int[]>> m_pool;
    int* m_pool_next = nullptr;
    size_t m_pool_left = 0;
    FPP_CELL* m_failed_cell;
};
