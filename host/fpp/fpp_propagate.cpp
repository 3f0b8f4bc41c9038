/*
 * Narrows each cell's candidate locations until the design's parent-child and link constraints
 * agree, and places the cells left with a single candidate. Candidate lists are interned: equal
 * sets of location ids share one FPP_CANDIDATES with a serial, so narrowings are memoized by pairs
 * of serials, and a per-location chain finds every list that holds a location. Cells with equal
 * keys form kinds that share one fit computation, and holdings record which cells of a kind
 * currently hold which list. run gives every cell its first list and drains a queue of
 * constraints. After cells are placed, refresh drops the locations that their neighbours no longer
 * fit and drains again, while fpp_propagate_constraints loops over placing and refreshing.
 */
#include "host/fpp/fpp_propagate.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <tuple>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_route.h"

namespace {

// Only a hard requirement narrows the locations a cell may take.
const FPP_REQUIREMENT* fpp_first_hard_requirement(const FPP_CELL* cell) {
    // The first hard requirement in the cell's own order is returned, or null when none is hard.
    // For a cell without a region location, null in initial_candidates leads to a scan of every
    // location of its type.
    for (const FPP_REQUIREMENT& requirement : cell->requirements())
        if (requirement.kind() == FPP_REQUIREMENT_HARD) return &requirement;
    return nullptr;
}

// An order-sensitive hash of a sorted id list, seeded with its length. Equal lists always give
// equal hashes, and m_list_index relies on this before it compares the ids themselves.
size_t fpp_hash_ids(const std::vector<int>& ids) {
    size_t h = ids.size();
    for (int id : ids) h = h * 1000003u ^ static_cast<size_t>(id);
    return h;
}

size_t fpp_hash_mix(size_t h, size_t value) {
    return h * 1000003u ^ value;
}

// Folds each symbol's FPP_SYMBOL_HASH into h in turn, so the same symbols in another order may
// hash differently.
size_t fpp_hash_symbols(size_t h, const std::vector<FPP_SYMBOL>& symbols) {
    for (const FPP_SYMBOL& symbol : symbols) h = fpp_hash_mix(h, FPP_SYMBOL_HASH()(symbol));
    return h;
}

// Spreads a hash's bits: ids hash to runs of near values, which linear probing would
// pile up.
uint64_t fpp_mix_hash(size_t hash) {
    uint64_t h = static_cast<uint64_t>(hash);
    // Each shift of 33 folds the upper bits into the lower ones, and the multiply spreads them
    // back up. Only the low 32 bits survive in tag_of, and the slot index is masked from those.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
}

// Moves `at` on to the first id of `sorted` not below `id` and tells whether it is `id`;
// ids asked for ascend. A list far longer than the `asked` ids is searched, else walked.
bool fpp_advance_to(const std::vector<int>& sorted, size_t& at, int id, size_t asked) {
    // Example: 10000 listed ids against 50 asked ids (10000 > 400) use lower_bound from `at`,
    // while 300 listed ids against 50 are stepped through. `at` only moves forward, so over the
    // ascending asked ids a walked list is passed at most once.
    if (sorted.size() > 8 * asked)
        at = static_cast<size_t>(std::lower_bound(sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end(), id) -
                                 sorted.begin());
    else
        while (at < sorted.size() && sorted[at] < id) ++at;
    return at < sorted.size() && sorted[at] == id;
}

// True when any descendant at any depth already has a location; the recursion stops at the first
// such descendant.
bool fpp_placed_below(const FPP_CELL* cell) {
    for (const FPP_CELL* child : cell->children())
        if (child->location() != nullptr || fpp_placed_below(child)) return true;
    return false;
}

// Leaves ids ascending and without repeats, which is the form that contains, the binary searches
// and set_union here expect of every list.
void fpp_sort_unique(std::vector<int>& ids) {
    // Most lists come in order already: checking costs less than sorting them again.
    if (!std::is_sorted(ids.begin(), ids.end())) std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

// Element-wise comparison: spans of different lengths are unequal, and two empty spans are equal.
bool FPP_ID_SPAN::operator==(const FPP_ID_SPAN& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

// The same comparison against a vector, which intern uses to check a found list against the ids
// asked for.
bool FPP_ID_SPAN::operator==(const std::vector<int>& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
}

// A binary search, so it is correct only because intern keeps every list's ids sorted and unique.
bool FPP_CANDIDATES::contains(int id) const {
    return std::binary_search(ids.begin(), ids.end(), id);
}

// Two keys match when both list serials, both ports and the symbol sequence are equal.
// narrow_tree's keys carry FPP_NULL ports and no symbols.
bool FPP_PROPAGATION::PAIR_KEY::operator==(const PAIR_KEY& other) const {
    return std::tie(first, second, src_port, dst_port, symbols) ==
           std::tie(other.first, other.second, other.src_port, other.dst_port, other.symbols);
}

// Mixes the two serials, then each port's hash, then the symbols in order: exactly the fields that
// operator== compares.
size_t FPP_PROPAGATION::PAIR_KEY_HASH::operator()(const PAIR_KEY& key) const {
    size_t h = fpp_hash_mix(static_cast<size_t>(key.first), static_cast<size_t>(key.second));
    h = fpp_hash_mix(h, FPP_SYMBOL_HASH()(key.src_port));
    h = fpp_hash_mix(h, FPP_SYMBOL_HASH()(key.dst_port));
    return fpp_hash_symbols(h, key.symbols);
}

// The per-location tables start with one entry per device location, where -1 or null means no list
// yet. add_list grows the two chain tables if a larger id appears; intern sends ids beyond
// m_single_at to the hash path.
FPP_PROPAGATION::FPP_PROPAGATION(FPP_DESIGN* design)
    : m_design(design), m_device(design->device()), m_failed_cell(nullptr) {
    m_first_list_at.assign(m_device->locations().size(), -1);
    m_single_at.assign(m_device->locations().size(), nullptr);
    m_last_list_at.assign(m_device->locations().size(), -1);
}

// Copies ids into pooled blocks whose addresses do not move, so the span can be stored in lists
// and in m_ends for as long as m_pool keeps its blocks. An empty list gets an empty span and no
// storage.
FPP_ID_SPAN FPP_PROPAGATION::keep(const std::vector<int>& ids) {
    if (ids.empty()) return FPP_ID_SPAN();
    if (ids.size() > m_pool_left) {
        // Blocks of 256 KiB: a few per run, whatever the number of lists.
        const size_t block = std::max<size_t>(ids.size(), 65536);
        m_pool.emplace_back(new int[block]);
        m_pool_next = m_pool.back().get();
        m_pool_left = block;
    }
    // When a list is longer than what remains, a new block of max(size, 65536) ints is started and
    // the old block's tail stays unused. A list of 70000 ids gets a block of exactly 70000.
    int* data = m_pool_next;
    std::copy(ids.begin(), ids.end(), data);
    m_pool_next += ids.size();
    m_pool_left -= ids.size();
    return FPP_ID_SPAN(data, ids.size());
}

// Each slot stores this tag, so most mismatches are rejected without calling the caller's
// comparison; the tag is also masked to pick the first slot.
uint32_t FPP_PROPAGATION::HASH_INDEX::tag_of(size_t hash) {
    return static_cast<uint32_t>(fpp_mix_hash(hash));
}

// Linear probing from the tag's slot. It returns the first number whose tag matches and that
// `matches` accepts, or -1 at the first empty slot. Entries are never removed, so an empty slot
// ends every chain.
template <typename MATCHES>
int FPP_PROPAGATION::HASH_INDEX::find(size_t hash, MATCHES matches) const {
    if (m_slots.empty()) return -1;
    const uint32_t tag = tag_of(hash);
    const size_t mask = m_slots.size() - 1;
    // The loop has no exit of its own: it ends because add always keeps at least half the slots
    // empty.
    for (size_t at = tag & mask;; at = (at + 1) & mask) {
        const SLOT& slot = m_slots[at];
        if (slot.number < 0) return -1;
        if (slot.tag == tag && matches(slot.number)) return slot.number;
    }
}

// Places the entry in the first empty slot at or after the tag's slot. add uses it for new entries
// and for moving old ones into a larger table, where the stored tags are reused without rehashing.
void FPP_PROPAGATION::HASH_INDEX::put(uint32_t tag, int number) {
    const size_t mask = m_slots.size() - 1;
    size_t at = tag & mask;
    while (m_slots[at].number >= 0) at = (at + 1) & mask;
    m_slots[at] = SLOT{tag, number};
}

void FPP_PROPAGATION::HASH_INDEX::add(size_t hash, int number) {
    // The table grows before it would pass half full. At 64 slots the 32nd entry still fits (2 *
    // 32 = 64), while the 33rd first doubles the table to 128. The first add allocates 64 slots.
    if (2 * (m_count + 1) > m_slots.size()) {
        std::vector<SLOT> old(std::max<size_t>(64, 2 * m_slots.size()), SLOT{0, -1});
        old.swap(m_slots);
        for (const SLOT& each : old)
            if (each.number >= 0) put(each.tag, each.number);
    }
    put(tag_of(hash), number);
    ++m_count;
}

// Only touches the first slot that find would probe; it does not change any result.
void FPP_PROPAGATION::HASH_INDEX::prefetch(size_t hash) const {
    if (!m_slots.empty()) __builtin_prefetch(&m_slots[tag_of(hash) & (m_slots.size() - 1)]);
}

void FPP_PROPAGATION::HASH_INDEX::clear() {
    m_slots.clear();
    m_count = 0;
}

// There is no bounds check: id must be a device location id.
FPP_LOCATION* FPP_PROPAGATION::location(int id) const {
    return m_device->locations()[static_cast<size_t>(id)];
}

// Indexed by cell id, and valid only after run has sized m_lists to the design's cells.
const FPP_CANDIDATES_PTR& FPP_PROPAGATION::candidates(const FPP_CELL* cell) const {
    return m_lists[static_cast<size_t>(cell->id())];
}

void FPP_PROPAGATION::set_candidates(const FPP_CELL* cell, const FPP_CANDIDATES_PTR& list) {
    assign(cell, list);
}

// Sets a cell's list and moves the cell between holdings: it releases the old list's holding and
// holds the new one, but only for cells with a kind. Placed cells, and every cell before run sizes
// m_kind_of_cell, have no kind.
void FPP_PROPAGATION::assign(const FPP_CELL* cell, const FPP_CANDIDATES_PTR& list) {
    const size_t id = static_cast<size_t>(cell->id());
    FPP_CANDIDATES_PTR& current = m_lists[id];
    if (current == list) return;
    const int kind = id < m_kind_of_cell.size() ? m_kind_of_cell[id] : -1;
    // The release happens before the overwrite. release finds the cell's holding through
    // m_holding_of_cell, and the cell must currently hold one.
    if (kind >= 0 && current) release(cell->id());
    current = list;
    if (kind >= 0 && list) hold(list->serial, kind, cell->id());
}

// Finds or makes the holding for this list serial and kind, then links the cell at the head of
// that holding's doubly linked cell list. Holdings are chained per kind, newest first through
// next_of_kind, and per list serial, oldest first through next; drop_unfit walks the per-serial
// chain.
void FPP_PROPAGATION::hold(int serial, int kind, int cell_id) {
    const size_t list = static_cast<size_t>(serial);
    if (list >= m_first_holding.size()) {
        m_first_holding.resize(list + 1, -1);
        m_last_holding.resize(list + 1, -1);
    }
    // A kind's few holdings are walked; the hash index only takes those of kinds with many.
    KIND& of_kind = m_kinds[static_cast<size_t>(kind)];
    int found = -1;
    // A kind with at most s_kind_holdings_walked holdings is searched along its own chain. Past
    // that, the shared m_holding_index is asked, keyed by serial and kind together.
    if (of_kind.holdings <= s_kind_holdings_walked) {
        for (int each = of_kind.first_holding; each >= 0 && found < 0;
             each = m_holdings[static_cast<size_t>(each)].next_of_kind)
            if (m_holdings[static_cast<size_t>(each)].serial == serial) found = each;
    } else {
        found = m_holding_index.find(holding_hash(serial, kind), [this, serial, kind](int each) {
            const HOLDING& holding = m_holdings[static_cast<size_t>(each)];
            return holding.serial == serial && holding.kind == kind;
        });
    }
    if (found < 0) {
        found = static_cast<int>(m_holdings.size());
        m_holdings.push_back(HOLDING{serial, kind, -1, -1, of_kind.first_holding});
        of_kind.first_holding = found;
        // The holding that takes the kind past the threshold puts the whole chain, itself
        // included, into the index at once, because the earlier holdings were never added. After
        // that, only each new holding is added.
        if (++of_kind.holdings == s_kind_holdings_walked + 1) {
            for (int each = found; each >= 0; each = m_holdings[static_cast<size_t>(each)].next_of_kind)
                m_holding_index.add(holding_hash(m_holdings[static_cast<size_t>(each)].serial, kind), each);
        } else if (of_kind.holdings > s_kind_holdings_walked) {
            m_holding_index.add(holding_hash(serial, kind), found);
        }
        // Appended at the tail, so a list's holdings are walked in the order they were made.
        if (m_last_holding[list] < 0)
            m_first_holding[list] = found;
        else
            m_holdings[static_cast<size_t>(m_last_holding[list])].next = found;
        m_last_holding[list] = found;
    }
    HOLDING& holding = m_holdings[static_cast<size_t>(found)];
    const size_t cell = static_cast<size_t>(cell_id);
    // A cell is in one holding at a time. release reads these three fields to unlink it in
    // constant time.
    m_holding_of_cell[cell] = found;
    m_previous_holder[cell] = -1;
    m_next_holder[cell] = holding.first_cell;
    if (holding.first_cell >= 0) m_previous_holder[static_cast<size_t>(holding.first_cell)] = cell_id;
    holding.first_cell = cell_id;
}

// The serial goes in the upper 32 bits and the kind in the lower: serial 5 with kind 2 gives
// 0x0000000500000002.
size_t FPP_PROPAGATION::holding_hash(int serial, int kind) {
    return static_cast<size_t>(static_cast<uint64_t>(static_cast<uint32_t>(serial)) << 32 | static_cast<uint32_t>(kind));
}

// Unlinks the cell from its holding's cell list. The holding itself stays, with first_cell -1 once
// its last cell leaves, and drop_unfit then skips it.
void FPP_PROPAGATION::release(int cell_id) {
    const size_t cell = static_cast<size_t>(cell_id);
    HOLDING& holding = m_holdings[static_cast<size_t>(m_holding_of_cell[cell])];
    const int previous = m_previous_holder[cell];
    const int next = m_next_holder[cell];
    if (previous >= 0)
        m_next_holder[static_cast<size_t>(previous)] = next;
    else
        holding.first_cell = next;
    if (next >= 0) m_previous_holder[static_cast<size_t>(next)] = previous;
    m_holding_of_cell[cell] = -1;
}

// Returns the one shared list for this set of ids, making it the first time the set is seen, so
// lists can be compared and memoized by serial. ids is sorted and deduplicated in place, and the
// caller sees that change.
FPP_CANDIDATES_PTR FPP_PROPAGATION::intern(std::vector<int>& ids) {
    fpp_sort_unique(ids);
    // Every placed cell's list is its location alone: found by location, not hashed.
    if (ids.size() == 1 && static_cast<size_t>(ids.front()) < m_single_at.size()) {
        FPP_CANDIDATES_PTR& single = m_single_at[static_cast<size_t>(ids.front())];
        if (single == nullptr) single = add_list(ids);
        return single;
    }
    // An empty set also takes this path, so every list narrowed to nothing is one shared object.
    const size_t hash = fpp_hash_ids(ids);
    const int found = m_list_index.find(hash, [this, &ids](int serial) { return list_of(serial)->ids == ids; });
    if (found >= 0) return list_of(found);
    FPP_CANDIDATES_PTR made = add_list(ids);
    m_list_index.add(hash, made->serial);
    return made;
}

// Makes a new list and, for each of its locations, appends a link to its serial at the tail of
// that location's chain. drop_unfit uses these chains to find every list holding a location.
FPP_CANDIDATES_PTR FPP_PROPAGATION::add_list(const std::vector<int>& ids) {
    m_made.emplace_back();
    FPP_CANDIDATES* made = &m_made.back();
    // Serials start at 1 and equal the number of lists made so far; they index m_first_holding,
    // m_last_holding and list_of.
    made->serial = static_cast<int>(m_made.size());
    made->ids = keep(ids);
    for (int id : made->ids) {
        const size_t at = static_cast<size_t>(id);
        if (at >= m_first_list_at.size()) {
            m_first_list_at.resize(at + 1, -1);
            m_last_list_at.resize(at + 1, -1);
        }
        const int link = static_cast<int>(m_lists_at.size());
        m_lists_at.push_back(LIST_AT{made->serial, -1});
        if (m_last_list_at[at] < 0)
            m_first_list_at[at] = link;
        else
            m_lists_at[static_cast<size_t>(m_last_list_at[at])].next = link;
        m_last_list_at[at] = link;
    }
    return made;
}

// Keeps the ids of list that also appear in ids. When nothing drops, list itself is returned and
// nothing new is interned. Both sides must be ascending, and m_intersected is reused across calls.
FPP_CANDIDATES_PTR FPP_PROPAGATION::intersect(const FPP_CANDIDATES_PTR& list, const FPP_ID_SPAN& ids) {
    // The shorter side is walked and the longer searched: a clock's ends are thousands of
    // locations, its sink's list a few, and the other way round for a member's list.
    std::vector<int>& kept = m_intersected;
    kept.clear();
    if (ids.size() <= list->ids.size()) {
        for (int id : ids)
            if (list->contains(id)) kept.push_back(id);
    } else {
        for (int id : list->ids)
            if (std::binary_search(ids.begin(), ids.end(), id)) kept.push_back(id);
    }
    // Only a subset of list's ids can be kept, so an equal count means an equal set.
    if (kept.size() == list->ids.size()) return list;
    return intern(kept);
}

FPP_ID_SPAN FPP_PROPAGATION::link_ends(FPP_LOCATION* location, const FPP_LINK& link, bool from_source) {
    return ends_at(location->id(), link, from_source);
}

// Returns the sorted, unique ids of locations whose rr node at the link's far port is reachable
// from this location's node at the near port. The search runs forward from the source or backward
// from the destination. Each answer is computed once per end kind and location and kept as a span
// in m_ends.
FPP_ID_SPAN FPP_PROPAGATION::ends_at(int location_id, const FPP_LINK& link, bool from_source) {
    const FPP_SYMBOL start_port = from_source ? link.src_port() : link.dst_port();
    const FPP_SYMBOL port = from_source ? link.dst_port() : link.src_port();
    size_t kind = 0;
    // End kinds are compared one by one. Each new combination of ports, direction and symbols adds
    // a table with one slot per location.
    while (kind < m_end_kinds.size() &&
           !(m_end_kinds[kind].start_port == start_port && m_end_kinds[kind].forward == from_source &&
             m_end_kinds[kind].port == port && m_end_kinds[kind].symbols == link.symbols()))
        ++kind;
    if (kind == m_end_kinds.size()) {
        m_end_kinds.push_back(END_KIND{start_port, from_source, port, link.symbols()});
        m_ends_at.emplace_back(m_device->locations().size(), 0);
    }
    std::vector<int>& known = m_ends_at[kind];
    const size_t at = static_cast<size_t>(location_id);
    if (at >= known.size()) known.resize(at + 1, 0);
    // known holds the answer's index plus one, so 0 means not computed yet.
    if (known[at] > 0) return m_ends[static_cast<size_t>(known[at] - 1)];
    FPP_RR_NODE* start = location(location_id)->rr_node(start_port);
    // A location with no node at that port reaches nothing. This empty answer is not stored, so
    // the next call for it runs this check again.
    if (start == nullptr) return FPP_ID_SPAN();
    std::vector<int> ends;
    const std::pair<size_t, size_t> located = reached_located(start, from_source, link.symbols());
    // Reached nodes at other ports are ignored. Several matching nodes at one location give its id
    // once after fpp_sort_unique.
    for (size_t k = located.first; k < located.second; ++k)
        if (m_reached_pool[k]->port() == port) ends.push_back(m_reached_pool[k]->location()->id());
    fpp_sort_unique(ends);
    m_ends.push_back(keep(ends));
    known[at] = static_cast<int>(m_ends.size());
    return m_ends.back();
}

// Returns the range in m_reached_pool of the located nodes that fpp_reachable_nodes finds from
// start, cached per direction, symbol list and start node. The pool is only appended to, so stored
// ranges keep pointing at the same nodes.
std::pair<size_t, size_t> FPP_PROPAGATION::reached_located(FPP_RR_NODE* start, bool forward,
                                                           const std::vector<FPP_SYMBOL>& symbols) {
    size_t kind = 0;
    while (kind < m_reach_kinds.size() &&
           !(m_reach_kinds[kind].forward == forward && m_reach_kinds[kind].symbols == symbols))
        ++kind;
    if (kind == m_reach_kinds.size()) {
        m_reach_kinds.push_back(REACH_KIND{forward, symbols});
        m_reach_of_node.emplace_back(m_device->rr_nodes().size(), 0);
    }
    std::vector<size_t>& known = m_reach_of_node[kind];
    const size_t at = static_cast<size_t>(start->id());
    if (at >= known.size()) known.resize(at + 1, 0);
    // As in ends_at, a stored value of 0 means unknown and anything else is the span's index plus
    // one.
    if (known[at] > 0) return m_reach_spans[known[at] - 1];
    fpp_reachable_nodes(start, forward, symbols, m_reached);
    const size_t first = m_reached_pool.size();
    // Nodes without a location are dropped here, so ends_at only sees nodes it can turn into
    // location ids.
    for (const FPP_RR_NODE* node : m_reached)
        if (node->location() != nullptr) m_reached_pool.push_back(node);
    m_reach_spans.emplace_back(first, m_reached_pool.size());
    known[at] = m_reach_spans.size();
    return m_reach_spans.back();
}

// Builds in key the values that make cells fit alike and returns its hash. A placed cell gets an
// empty key and hash 0, which initial_candidates never looks up.
size_t FPP_PROPAGATION::kind_key(const FPP_CELL* cell, std::vector<int64_t>& key) {
    key.clear();
    if (cell->location() != nullptr) return 0;
    const FPP_REGION_CONSTRAINT* region = cell->region_constraint();
    const FPP_BBOX box = region && !region->location() ? region->bbox() : FPP_BBOX();
    int region_location = -1;
    if (region && region->location()) region_location = region->location()->id();
    // region_location is -1 with no region or with a valid box region, the location's id when the
    // region names one, and -2 when the region has neither. The box fields hold the default
    // FPP_BBOX unless a box region is given.
    if (region && !region->location() && !box.is_valid()) region_location = -2;
    const auto add_symbol = [&key](const FPP_SYMBOL& symbol) {
        key.push_back(symbol.id());
        key.push_back(symbol.value().i);
    };
    add_symbol(cell->type());
    key.push_back(region_location);
    key.push_back(box.x0());
    key.push_back(box.y0());
    key.push_back(box.x1());
    key.push_back(box.y1());
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        add_symbol(requirement.name());
        add_symbol(requirement.value());
        key.push_back(requirement.amount());
        key.push_back(requirement.kind());
    }
    // What its placed descendants hold counts for such a cell: it is a kind of its own.
    if (fpp_sums_descendants(cell)) key.push_back(cell->id());
    // Seeded with the key's length, the same way as FIT_KEY_HASH.
    size_t hash = key.size();
    for (int64_t value : key) hash = fpp_hash_mix(hash, static_cast<size_t>(value));
    return hash;
}

// Gives a cell its first list. A placed cell gets its location alone and no kind. A cell whose key
// matches a known kind shares that kind's list. Otherwise the list comes from a cached fit answer
// or from fitting locations, and a new kind is made. m_key must hold this cell's key from
// kind_key.
FPP_CANDIDATES_PTR FPP_PROPAGATION::initial_candidates(FPP_CELL* cell, size_t hash) {
    std::vector<int>& ids = m_ids;
    ids.clear();
    // Reset first, so a placed cell, which returns just below, has no kind and is never held.
    m_kind_of_cell[static_cast<size_t>(cell->id())] = -1;
    if (cell->location() != nullptr) {
        ids.push_back(cell->location()->id());
        return intern(ids);
    }
    const FPP_REGION_CONSTRAINT* region = cell->region_constraint();
    // A hash match alone is not enough: the kind's stored key slice at its offset is compared with
    // m_key value by value.
    const int kind = m_kind_index.find(hash, [this, hash](int each) {
        const KIND& known = m_kinds[static_cast<size_t>(each)];
        return known.hash == hash && known.length == m_key.size() &&
               std::equal(m_key.begin(), m_key.end(), m_kind_keys.begin() + static_cast<std::ptrdiff_t>(known.offset));
    });
    if (kind >= 0) {
        m_kind_of_cell[static_cast<size_t>(cell->id())] = kind;
        return m_kinds[static_cast<size_t>(kind)].list;
    }
    // The fit key leaves out what cannot change the answer, so cells of several kinds can share
    // one cached fit.
    make_fit_key(cell);
    const auto shared = m_fit_answers.find(m_fit_key);
    if (shared != m_fit_answers.end()) {
        FPP_CANDIDATES_PTR list = shared->second.list;
        const std::vector<int>& uncertain = shared->second.uncertain;
        if (!uncertain.empty() || !m_exceptions.empty()) {
            // The shared answer but at the locations where it may not hold: checked there.
            std::vector<int>& checked = m_held;
            checked.clear();
            std::set_union(uncertain.begin(), uncertain.end(), m_exceptions.begin(), m_exceptions.end(),
                           std::back_inserter(checked));
            // Merges the shared list with the checked locations, both ascending. Checked ids are
            // refit and kept only if they fit; other ids are kept as they are. List {2, 5, 9} with
            // checked {5, 7} keeps 2, refits 5 and skips the list's copy of it, refits 7, and
            // keeps 9.
            size_t at = 0;
            for (int id : list->ids) {
                for (; at < checked.size() && checked[at] <= id; ++at)
                    if (fpp_fit_kind(cell, location(checked[at])).ok()) ids.push_back(checked[at]);
                if (at == 0 || checked[at - 1] != id) ids.push_back(id);
            }
            for (; at < checked.size(); ++at)
                if (fpp_fit_kind(cell, location(checked[at])).ok()) ids.push_back(checked[at]);
            list = intern(ids);
        }
        return add_kind(cell, hash, list);
    }
    if (region && region->location()) {
        for (FPP_LOCATION* location : region->location()->descendants(cell->type()))
            if (fpp_fit_kind(cell, location).ok()) ids.push_back(location->id());
    } else if (fpp_first_hard_requirement(cell) != nullptr) {
        // Cells of many kinds would each scan the whole device otherwise.
        for (int id : offering(cell))
            if (fpp_fit_kind(cell, location(id)).ok()) ids.push_back(id);
    } else {
        for (FPP_LOCATION* location : m_device->locations(cell->type()))
            if (fpp_fit_kind(cell, location).ok()) ids.push_back(location->id());
    }
    // The answer is stored with this cell's exceptions as its uncertain locations. Those are where
    // this cell's exact values are held, so another cell's fit there may differ.
    FPP_CANDIDATES_PTR list = intern(ids);
    m_fit_answers.emplace(m_fit_key, FIT_ANSWER{list, m_exceptions});
    return add_kind(cell, hash, list);
}

// A new kind under the key in m_key, and the cell its first member.
FPP_CANDIDATES_PTR FPP_PROPAGATION::add_kind(const FPP_CELL* cell, size_t hash, FPP_CANDIDATES_PTR list) {
    // The kind's key is appended to m_kind_keys, and the kind records its hash, offset and length
    // there for the comparison in initial_candidates.
    const int kind = static_cast<int>(m_kinds.size());
    m_kinds.push_back(KIND{hash, m_kind_keys.size(), m_key.size(), list, -1, 0});
    m_kind_keys.insert(m_kind_keys.end(), m_key.begin(), m_key.end());
    m_kind_index.add(hash, kind);
    m_kind_of_cell[static_cast<size_t>(cell->id())] = kind;
    return list;
}

// The same seeded chain as kind_key's hash, taken over the fit key's values.
size_t FPP_PROPAGATION::FIT_KEY_HASH::operator()(const std::vector<int64_t>& key) const {
    size_t h = key.size();
    for (int64_t value : key) h = fpp_hash_mix(h, static_cast<size_t>(value));
    return h;
}

// Decides once per run which requirement names are compared by value ranges instead of exact
// values. A name qualifies only when unplaced cells ask for more than 8 distinct values of it,
// every resource of that name is a host resource whose fresh_values_alike succeeds, and at most 64
// distinct ranges appear. holders then lists each reported (value, location) pair.
void FPP_PROPAGATION::read_fresh_values() {
    m_fresh_read = true;
    m_fresh_names.clear();
    // Only the names that the cells ask for with many values are worth reading: a few
    // values make a few kinds anyway. `held` lists the values asked for meanwhile.
    for (const FPP_CELL* cell : m_cells) {
        if (cell == nullptr || cell->location() != nullptr) continue;
        for (const FPP_REQUIREMENT& requirement : cell->requirements())
            if (requirement.kind() != FPP_REQUIREMENT_PREFERENCE)
                m_fresh_names[requirement.name()].held.push_back(requirement.value().value().i);
    }
    for (auto& each : m_fresh_names) {
        std::vector<int64_t>& asked = each.second.held;
        std::sort(asked.begin(), asked.end());
        // Example: asked values 3, 3, 7 give 2 distinct values, so the name stays exact; 9
        // distinct values make it a candidate for ranges.
        each.second.known = std::unique(asked.begin(), asked.end()) - asked.begin() > 8;
        asked.clear();
    }
    std::vector<std::pair<int64_t, int64_t>> ranges;
    for (FPP_LOCATION* location : m_device->locations())
        for (FPP_RESOURCE* resource : location->resources()) {
            const auto it = m_fresh_names.find(resource->name());
            if (it == m_fresh_names.end() || !it->second.known) continue;
            FRESH_NAME& name = it->second;
            FPP_HOST_RESOURCE* host = dynamic_cast<FPP_HOST_RESOURCE*>(resource);
            ranges.clear();
            name.held.clear();
            // A single resource of the name that is not a host resource, or whose values are not
            // alike, returns the name to exact values across the whole device.
            if (host == nullptr || !host->fresh_values_alike(ranges, name.held)) name.known = false;
            for (int64_t value : name.held) name.holders.emplace_back(value, location->id());
            for (const std::pair<int64_t, int64_t>& range : ranges)
                if (std::find(name.ranges.begin(), name.ranges.end(), range) == name.ranges.end())
                    name.ranges.push_back(range);
            // A value's ranges are a mask of 64 bits.
            if (name.ranges.size() > 64) name.known = false;
        }
    // Sorted by value, then by location, so make_fit_key can find a value's holders with
    // lower_bound.
    for (auto& each : m_fresh_names) {
        std::vector<std::pair<int64_t, int>>& holders = each.second.holders;
        std::sort(holders.begin(), holders.end());
        holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    }
}

// Copies m_key into m_fit_key and replaces what cannot change the fit: each preference becomes one
// fixed pair, and each value of a range-read name becomes its null flag and range mask. The
// locations where the exact value is held go into m_exceptions, to be refit one by one.
void FPP_PROPAGATION::make_fit_key(const FPP_CELL* cell) {
    if (!m_fresh_read) read_fresh_values();
    m_fit_key = m_key;
    m_exceptions.clear();
    // m_key: type (2), region (5), then per requirement name (2), value (2), amount, kind,
    // then the cell's id when its descendants count. They count only once one is placed,
    // and only where a resource of a name it asks for reads what its parts have left:
    // else it fits as a cell without them, and a cluster of each copy of a design would
    // read the device's locations once per copy.
    size_t at = 7;
    // The key is longer than type, region and requirements only when kind_key appended the cell's
    // id.
    if (m_fit_key.size() > at + 6 * cell->requirements().size()) {
        bool summed = false;
        for (const FPP_REQUIREMENT& requirement : cell->requirements())
            summed = summed || m_device->is_summed(requirement.name());
        // The id is dropped unless some requirement's name is summed and a descendant is already
        // placed.
        if (!summed || !fpp_placed_below(cell)) m_fit_key.pop_back();
    }
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        // Each requirement takes 6 values, and its value symbol is the pair at offsets 2 and 3 of
        // its block.
        int64_t* value = &m_fit_key[at + 2];
        at += 6;
        if (requirement.kind() == FPP_REQUIREMENT_PREFERENCE) {
            // A preference never refuses a location.
            value[0] = INT64_MIN;
            value[1] = 0;
            continue;
        }
        const auto it = m_fresh_names.find(requirement.name());
        // A name read as exact keeps its exact value in the key.
        if (it != m_fresh_names.end() && !it->second.known) continue;
        if (it != m_fresh_names.end()) {
            const std::vector<std::pair<int64_t, int>>& holders = it->second.holders;
            const int64_t value = requirement.value().value().i;
            // Starts at the value's first holder, because pairing the value with INT_MIN sorts
            // before every location id stored with it.
            for (auto held = std::lower_bound(holders.begin(), holders.end(), std::make_pair(value, INT_MIN));
                 held != holders.end() && held->first == value; ++held)
                m_exceptions.push_back(held->second);
        }
        // Bit k is set when in_range accepts the value for the name's kth range: a value accepted
        // only by the second range gives mask 2. A name with no entry keeps mask 0.
        uint64_t ranges = 0;
        if (it != m_fresh_names.end())
            for (size_t k = 0; k < it->second.ranges.size(); ++k)
                if (FPP_RANGE_OPTION_RESOURCE::in_range(requirement.value(), it->second.ranges[k].first,
                                                        it->second.ranges[k].second))
                    ranges |= uint64_t(1) << k;
        // INT64_MIN plus 1 or 2 marks null or non-null. Together with the preference's INT64_MIN,
        // the three cases keep distinct pairs.
        value[0] = INT64_MIN + (requirement.value().is_null() ? 1 : 2);
        value[1] = static_cast<int64_t>(ranges);
    }
    // Several requirements may name the same location.
    fpp_sort_unique(m_exceptions);
}

// Returns the ascending ids of the type's locations where every hard requirement's value is listed
// or its name is open. The smallest starting set is built first: either every location of the
// type, or one requirement's listed-or-open union. Each remaining hard requirement then filters
// that set.
std::vector<int> FPP_PROPAGATION::offering(const FPP_CELL* cell) {
    // A cell fits only a location of its type where each hard requirement is offered.
    // Cells of the copies of a design ask for values (merge groups) that every location
    // of a kind across the device is open to: the shortest of these lists is read, and
    // each of its locations kept when it is on the others too.
    const FPP_REQUIREMENT* fewest = nullptr;
    size_t fewest_size = SIZE_MAX;
    const std::vector<int>* fewest_listed = nullptr;
    const std::vector<int>* fewest_open = nullptr;
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        if (requirement.kind() != FPP_REQUIREMENT_HARD) continue;
        const std::vector<int>& listed = m_device->locations_listing(requirement.name(), requirement.value());
        const std::vector<int>& open = m_device->locations_open_to(requirement.name());
        // Sizes are added, not united, so an id on both lists counts twice; this only affects
        // which requirement is chosen.
        if (listed.size() + open.size() < fewest_size) {
            fewest = &requirement;
            fewest_size = listed.size() + open.size();
            fewest_listed = &listed;
            fewest_open = &open;
        }
    }
    std::vector<int> ids;
    // The ids of each type's locations, read once: kinds of one type are many.
    auto typed = m_typed_ids.find(cell->type());
    if (typed == m_typed_ids.end()) {
        typed = m_typed_ids.emplace(cell->type(), std::vector<int>()).first;
        for (const FPP_LOCATION* each : m_device->locations(cell->type())) typed->second.push_back(each->id());
    }
    // Example: 200 typed locations against a requirement with 40 listed and 10 open locations
    // reads the union of those 50, and that requirement is skipped below.
    if (typed->second.size() < fewest_size) {
        fewest = nullptr;
        ids = typed->second;
    } else {
        ids.reserve(fewest_size);
        std::set_union(fewest_listed->begin(), fewest_listed->end(), fewest_open->begin(), fewest_open->end(),
                       std::back_inserter(ids));
    }
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        if (requirement.kind() != FPP_REQUIREMENT_HARD || &requirement == fewest) continue;
        const std::vector<int>& listed = m_device->locations_listing(requirement.name(), requirement.value());
        const std::vector<int>& open = m_device->locations_open_to(requirement.name());
        size_t at_listed = 0;
        size_t at_open = 0;
        size_t kept = 0;
        // A location stays when either list has it. Both cursors advance with the ascending ids.
        for (int id : ids)
            if (fpp_advance_to(listed, at_listed, id, ids.size()) || fpp_advance_to(open, at_open, id, ids.size()))
                ids[kept++] = id;
        ids.resize(kept);
    }
    return ids;
}

// Reports why a cell has no first candidates: one fit failure per location of its type or under
// its region location, or not offered when there are none. It scans these locations directly,
// without offering.
void FPP_PROPAGATION::explain_first_candidates(FPP_CELL* cell, FPP_PLACE_ERRORS* errors) {
    const FPP_REGION_CONSTRAINT* region = cell->region_constraint();
    const std::vector<FPP_LOCATION*> sources =
        region && region->location() ? region->location()->descendants(cell->type()) : m_device->locations(cell->type());
    if (sources.empty()) errors->type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, nullptr);
    for (FPP_LOCATION* location : sources) errors->fit_failed(cell, location, fpp_fit_kind(cell, location));
}

// Keeps the source candidates that reach some destination candidate over the link's ports and
// symbols, and the destination candidates so reached. The answer depends only on the two lists and
// the link's ports and symbols, so it is memoized under their serials.
FPP_PROPAGATION::LIST_PAIR FPP_PROPAGATION::narrow_link(const CONSTRAINT& constraint, const FPP_CANDIDATES_PTR& sources,
                                                        const FPP_CANDIDATES_PTR& dests) {
    const FPP_LINK& link = *constraint.link;
    PAIR_KEY key{sources->serial, dests->serial, link.src_port(), link.dst_port(), link.symbols()};
    const auto it = m_narrowed.find(key);
    if (it != m_narrowed.end()) return it->second;
    // Search from the shorter side; the other side keeps what the searches met.
    const bool from_source = sources->ids.size() <= dests->ids.size();
    const FPP_CANDIDATES_PTR& near = from_source ? sources : dests;
    const FPP_CANDIDATES_PTR& far = from_source ? dests : sources;
    std::vector<int> near_kept;
    std::vector<int> far_kept;
    for (int id : near->ids) {
        bool supported = false;
        const FPP_ID_SPAN ends = ends_at(id, link, from_source);
        // A clock source reaches across the part: the other side's few candidates are
        // looked up in its ends rather than the other way round.
        if (ends.size() > 8 * far->ids.size()) {
            for (int end : far->ids)
                if (std::binary_search(ends.begin(), ends.end(), end)) {
                    supported = true;
                    far_kept.push_back(end);
                }
        } else {
            for (int end : ends)
                if (far->contains(end)) {
                    supported = true;
                    far_kept.push_back(end);
                }
        }
        if (supported) near_kept.push_back(id);
    }
    // An unchanged side returns the same list, so update sees no change for that cell and queues
    // nothing.
    FPP_CANDIDATES_PTR near_list = near_kept.size() == near->ids.size() ? near : intern(near_kept);
    // far_kept gathers the ends of every near id, so it can hold repeats and arrive out of order.
    fpp_sort_unique(far_kept);
    FPP_CANDIDATES_PTR far_list = far_kept.size() == far->ids.size() ? far : intern(far_kept);
    // The pair always puts the source first and the destination second, whichever side was
    // searched.
    LIST_PAIR result = from_source ? LIST_PAIR(near_list, far_list) : LIST_PAIR(far_list, near_list);
    m_narrowed.emplace(key, result);
    return result;
}

// Builds two compressed adjacency arrays from the device's (parent, child) pairs: m_below_start
// with m_below gives each location's children, and m_above_start with m_above gives its parents.
void FPP_PROPAGATION::build_hierarchy() {
    const std::vector<FPP_LOCATION*>& locations = m_device->locations();
    // From the device's array of parent and child ids, not from the locations: each
    // location's children in the order added, its parents by id.
    const std::vector<std::pair<int, int>>& links = m_device->child_links();
    // Example with 4 locations and links (0,2), (1,2), (0,3): m_below_start becomes 0,2,3,3,3 and
    // m_below 2,3,2; m_above_start becomes 0,0,0,2,3 and m_above 0,1,0, so child 2's parents are 0
    // then 1.
    m_below_start.assign(locations.size() + 1, 0);
    std::vector<size_t> parents(locations.size() + 1, 0);
    for (const std::pair<int, int>& link : links) {
        ++m_below_start[static_cast<size_t>(link.first) + 1];
        ++parents[static_cast<size_t>(link.second) + 1];
    }
    for (size_t id = 0; id < locations.size(); ++id) {
        m_below_start[id + 1] += m_below_start[id];
        parents[id + 1] += parents[id];
    }
    m_below.resize(links.size());
    // Fill cursors start at each parent's offset; the last offset only marks the end and gets no
    // cursor.
    std::vector<size_t> filled(m_below_start.begin(), m_below_start.end() - 1);
    for (const std::pair<int, int>& link : links)
        m_below[filled[static_cast<size_t>(link.first)]++] = link.second;
    m_above_start = parents;
    m_above.resize(m_below.size());
    // Parents are taken in id order, so each location's parents come out ascending. parents has
    // already been copied into m_above_start and is reused here as the fill cursor.
    for (size_t id = 0; id < locations.size(); ++id)
        for (size_t k = m_below_start[id]; k < m_below_start[id + 1]; ++k)
            m_above[parents[static_cast<size_t>(m_below[k])]++] = static_cast<int>(id);
    m_walk_marks.reset(locations.size());
}

// Breadth-first walk that leaves in m_walked every location below (down) or above `from`, at any
// depth, each once, without `from` itself.
void FPP_PROPAGATION::walk(int from, bool down) {
    // Built on the first walk, when the start array does not yet match the device's location
    // count.
    if (m_below_start.size() != m_device->locations().size() + 1) build_hierarchy();
    m_walk_marks.clear();
    const std::vector<size_t>& start = down ? m_below_start : m_above_start;
    const std::vector<int>& next_ids = down ? m_below : m_above;
    m_walked.clear();
    m_walked.push_back(from);
    m_walk_marks.mark(from);
    for (size_t next = 0; next < m_walked.size(); ++next) {
        const size_t at = static_cast<size_t>(m_walked[next]);
        for (size_t k = start[at]; k < start[at + 1]; ++k)
            if (m_walk_marks.mark(next_ids[k])) m_walked.push_back(next_ids[k]);
    }
    m_walked.erase(m_walked.begin());
}

// Keeps the parent candidates with some child candidate among their descendants, and the child
// candidates with some parent candidate among their ancestors. It walks from the shorter list and
// is memoized like narrow_link.
FPP_PROPAGATION::LIST_PAIR FPP_PROPAGATION::narrow_tree(const FPP_CANDIDATES_PTR& parents,
                                                        const FPP_CANDIDATES_PTR& children) {
    PAIR_KEY key{parents->serial, children->serial, FPP_NULL, FPP_NULL, std::vector<FPP_SYMBOL>()};
    const auto it = m_narrowed.find(key);
    if (it != m_narrowed.end()) return it->second;
    std::vector<int> parents_kept;
    std::vector<int> children_kept;
    if (parents->ids.size() <= children->ids.size()) {
        for (int id : parents->ids) {
            walk(id, true);
            bool supported = false;
            for (int below : m_walked)
                if (children->contains(below)) {
                    supported = true;
                    children_kept.push_back(below);
                }
            if (supported) parents_kept.push_back(id);
        }
    } else {
        for (int id : children->ids) {
            walk(id, false);
            bool supported = false;
            for (int above : m_walked)
                if (parents->contains(above)) {
                    supported = true;
                    parents_kept.push_back(above);
                }
            if (supported) children_kept.push_back(id);
        }
    }
    fpp_sort_unique(parents_kept);
    fpp_sort_unique(children_kept);
    FPP_CANDIDATES_PTR parent_list = parents_kept.size() == parents->ids.size() ? parents : intern(parents_kept);
    FPP_CANDIDATES_PTR child_list = children_kept.size() == children->ids.size() ? children : intern(children_kept);
    LIST_PAIR result(parent_list, child_list);
    m_narrowed.emplace(key, result);
    return result;
}

// Sets a cell's narrowed list, records the cell as changed once, and queues each of its
// constraints that is not already queued, except the one at `except`. SIZE_MAX queues them all.
void FPP_PROPAGATION::update(FPP_CELL* cell, const FPP_CANDIDATES_PTR& list, size_t except) {
    const size_t id = static_cast<size_t>(cell->id());
    if (m_lists[id] == list) return;
    assign(cell, list);
    if (!m_changed_flag[id]) {
        m_changed_flag[id] = 1;
        m_changed.push_back(cell->id());
    }
    for (size_t at = m_constraint_start[id]; at < m_constraint_start[id + 1]; ++at) {
        const size_t index = m_constraint_index[at];
        if (index == except || m_queued[index]) continue;
        m_queued[index] = 1;
        m_queue.push_back(index);
    }
}

// Narrows both ends of one constraint. If either side becomes empty, propagation fails: the blamed
// cell goes to m_failed_cell and the reason to errors.
bool FPP_PROPAGATION::apply(size_t index, FPP_PLACE_ERRORS* errors) {
    const CONSTRAINT& constraint = m_constraints[index];
    FPP_CELL* first = constraint.first;
    FPP_CELL* second = constraint.second;
    const FPP_CANDIDATES_PTR first_list = candidates(first);
    const FPP_CANDIDATES_PTR second_list = candidates(second);
    const LIST_PAIR narrowed = constraint.kind == CONSTRAINT_LINK ? narrow_link(constraint, first_list, second_list)
                                                                  : narrow_tree(first_list, second_list);
    // A tree failure is blamed on the child: none of its candidates lies below any parent
    // candidate.
    if (narrowed.first->ids.empty() || narrowed.second->ids.empty()) {
        if (constraint.kind == CONSTRAINT_TREE) {
            m_failed_cell = second;
            errors->type_failed(second, FPP_REQUIREMENT::CODE_NOT_OFFERED, nullptr);
        } else {
            // Both ends lose everything at once; blame the destination unless only the
            // source could still move.
            m_failed_cell = second->location() != nullptr && first->location() == nullptr ? first : second;
            errors->link_failed(m_failed_cell, constraint.link, FPP_LINK::CODE_NO_PATH,
                                std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>());
        }
        return false;
    }
    // Passing index keeps this constraint from queueing itself, while the other constraints of
    // both cells are queued.
    update(first, narrowed.first, index);
    update(second, narrowed.second, index);
    return true;
}

// Resets the per-run state, gives every cell its first list, builds the constraints and each
// cell's constraint index, then queues every constraint once and drains the queue. Kinds, interned
// lists and memoized narrowings are not cleared here; holdings and fit answers are.
bool FPP_PROPAGATION::run(FPP_PLACE_ERRORS* errors) {
    const std::vector<FPP_CELL*> cells = m_design->get_cells();
    m_lists.assign(cells.size(), FPP_CANDIDATES_PTR());
    m_constraints.clear();
    m_failed_cell = nullptr;
    m_cells.assign(cells.size(), nullptr);
    m_kind_of_cell.assign(cells.size(), -1);
    m_holding_of_cell.assign(cells.size(), -1);
    m_next_holder.assign(cells.size(), -1);
    m_previous_holder.assign(cells.size(), -1);
    m_holdings.clear();
    m_holding_index.clear();
    for (KIND& kind : m_kinds) {
        kind.first_holding = -1;
        kind.holdings = 0;
    }
    m_first_holding.clear();
    m_last_holding.clear();
    m_changed_flag.assign(cells.size(), 0);
    m_changed.clear();
    m_fresh_read = false;
    m_fit_answers.clear();

    for (FPP_CELL* cell : cells) m_cells[static_cast<size_t>(cell->id())] = cell;
    // Each cell's kind is keyed one cell ahead and the slot of its key fetched meanwhile:
    // with many kinds each look-up would otherwise wait for memory.
    size_t hash = cells.empty() ? 0 : kind_key(cells.front(), m_key);
    for (size_t at = 0; at < cells.size(); ++at) {
        FPP_CELL* cell = cells[at];
        size_t next_hash = 0;
        if (at + 1 < cells.size()) {
            next_hash = kind_key(cells[at + 1], m_next_key);
            m_kind_index.prefetch(next_hash);
        }
        // initial_candidates reads m_key, which holds this cell's key at this point; the swap
        // below moves the next cell's key in.
        assign(cell, initial_candidates(cell, hash));
        // A cell with no fitting location stops the run before any constraint is built.
        if (candidates(cell)->ids.empty()) {
            m_failed_cell = cell;
            explain_first_candidates(cell, errors);
            return false;
        }
        m_key.swap(m_next_key);
        hash = next_hash;
    }

    // One tree constraint per cell with a parent, and one link constraint per link with two
    // distinct ends. Links missing an end, or looping on one cell, constrain nothing here.
    for (FPP_CELL* cell : cells)
        if (cell->parent() != nullptr)
            m_constraints.push_back(CONSTRAINT{CONSTRAINT_TREE, cell->parent(), cell, nullptr});
    for (const FPP_LINK* link : m_design->links())
        if (link->src() != nullptr && link->dst() != nullptr && link->src() != link->dst())
            m_constraints.push_back(CONSTRAINT{CONSTRAINT_LINK, link->src(), link->dst(), link});
    // Each cell's constraints in one array, by constraint index.
    m_constraint_start.assign(cells.size() + 1, 0);
    // Each constraint is counted under both of its cells, so a cell's range lists every constraint
    // it takes part in. A cell in none has an empty range.
    for (const CONSTRAINT& constraint : m_constraints) {
        ++m_constraint_start[static_cast<size_t>(constraint.first->id()) + 1];
        ++m_constraint_start[static_cast<size_t>(constraint.second->id()) + 1];
    }
    for (size_t id = 0; id < cells.size(); ++id) m_constraint_start[id + 1] += m_constraint_start[id];
    m_constraint_index.resize(m_constraint_start.back());
    // Fill cursors, as in build_hierarchy: constraint i lands in both of its cells' ranges in
    // index order.
    std::vector<size_t> filled(m_constraint_start.begin(), m_constraint_start.end() - 1);
    for (size_t i = 0; i < m_constraints.size(); ++i) {
        m_constraint_index[filled[static_cast<size_t>(m_constraints[i].first->id())]++] = i;
        m_constraint_index[filled[static_cast<size_t>(m_constraints[i].second->id())]++] = i;
    }

    // Every constraint starts queued and flagged, so update cannot queue one a second time before
    // it has run.
    m_queued.assign(m_constraints.size(), 1);
    m_queue.clear();
    for (size_t i = 0; i < m_constraints.size(); ++i) m_queue.push_back(i);
    if (!drain(errors)) return false;
    for (int id : m_changed) m_changed_flag[static_cast<size_t>(id)] = 0;
    m_changed.clear();
    return true;
}

// Applies the queued constraints in order while update appends more, until none are left or one
// fails. On failure the queue and its flags are left as they were.
bool FPP_PROPAGATION::drain(FPP_PLACE_ERRORS* errors) {
    for (size_t next = 0; next < m_queue.size(); ++next) {
        const size_t index = m_queue[next];
        // Unflagged before apply, so a later change can queue it again.
        m_queued[index] = 0;
        if (!apply(index, errors)) return false;
    }
    m_queue.clear();
    return true;
}

// Adds the location, every resource on it, and the parts of its host resources to the touched sets
// that refresh reads.
void FPP_PROPAGATION::add_touched(const FPP_LOCATION* location) {
    m_touched.push_back(location->id());
    for (FPP_RESOURCE* resource : location->resources()) {
        m_touched_resources.push_back(resource);
        const FPP_HOST_RESOURCE* host = dynamic_cast<const FPP_HOST_RESOURCE*>(resource);
        if (host != nullptr) m_touched_resources.insert(m_touched_resources.end(), host->parts().begin(), host->parts().end());
    }
}

// Removes a location from the lists of every kind that no longer fits it, and updates all cells of
// those kinds. It fails when a list would become empty, blaming that kind's lowest-id cell.
bool FPP_PROPAGATION::drop_unfit(int location_id, FPP_PLACE_ERRORS* errors) {
    FPP_LOCATION* at = location(location_id);
    // A location beyond the chain table is on no list and needs nothing.
    if (static_cast<size_t>(location_id) >= m_first_list_at.size()) return true;
    // Lists made here never hold this location, so the index may grow behind the loop.
    for (int k = m_first_list_at[static_cast<size_t>(location_id)]; k >= 0; k = m_lists_at[static_cast<size_t>(k)].next) {
        const size_t serial = static_cast<size_t>(m_lists_at[static_cast<size_t>(k)].serial);
        if (serial >= m_first_holding.size()) continue;
        for (int h = m_first_holding[serial]; h >= 0; h = m_holdings[static_cast<size_t>(h)].next) {
            // The kinds whose cells were all placed or narrowed away hold it no longer.
            if (m_holdings[static_cast<size_t>(h)].first_cell < 0) continue;
            // The cells are copied out first, because update moves each one to another holding,
            // which rewrites the links walked here.
            std::vector<int>& held = m_held;
            held.clear();
            for (int cell = m_holdings[static_cast<size_t>(h)].first_cell; cell >= 0;
                 cell = m_next_holder[static_cast<size_t>(cell)])
                held.push_back(cell);
            if (held.empty()) continue;
            // After sorting, the representative is the lowest cell id, so the blamed cell does not
            // depend on link order.
            std::sort(held.begin(), held.end());
            FPP_CELL* first = m_cells[static_cast<size_t>(held.front())];
            // Cells of one kind fit a location alike.
            if (fpp_fit_kind(first, at).ok()) continue;
            std::vector<int>& ids = m_ids;
            ids.clear();
            // The new list is the representative's list without this location, and every held cell
            // has that same list.
            for (int id : m_lists[static_cast<size_t>(first->id())]->ids)
                if (id != location_id) ids.push_back(id);
            if (ids.empty()) {
                m_failed_cell = first;
                explain_first_candidates(first, errors);
                return false;
            }
            // update may append holdings through hold, so the loops above keep indexes into
            // m_holdings rather than references.
            const FPP_CANDIDATES_PTR narrowed = intern(ids);
            for (int id : held) update(m_cells[static_cast<size_t>(id)], narrowed, SIZE_MAX);
        }
    }
    return true;
}

// Narrows after cells were placed. Each placed cell's list becomes its location, every location
// sharing a resource with a placed one is refit, and the queue is drained. `changed` gets the
// unplaced cells whose lists changed, in id order, even when the refresh fails.
bool FPP_PROPAGATION::refresh(const std::vector<FPP_CELL*>& placed, FPP_PLACE_ERRORS* errors,
                              std::vector<FPP_CELL*>& changed) {
    changed.clear();
    m_touched.clear();
    m_touched_resources.clear();
    for (FPP_CELL* cell : placed) {
        const size_t id = static_cast<size_t>(cell->id());
        // Released and made kindless first, so assign below does not hold the single list under
        // the cell's kind, and drop_unfit never picks the cell as a representative.
        if (m_kind_of_cell[id] >= 0) {
            release(cell->id());
            m_kind_of_cell[id] = -1;
        }
        m_ids.assign(1, cell->location()->id());
        update(cell, intern(m_ids), SIZE_MAX);
        add_touched(cell->location());
    }
    // A resource shared by many locations is met by many placed cells: its sharers count once.
    std::sort(m_touched_resources.begin(), m_touched_resources.end());
    m_touched_resources.erase(std::unique(m_touched_resources.begin(), m_touched_resources.end()),
                              m_touched_resources.end());
    // Locations sharing any touched resource join the touched set, since their fit may depend on
    // what was just taken.
    for (const FPP_RESOURCE* resource : m_touched_resources) {
        const std::vector<int>& sharers = m_device->locations_sharing(resource);
        m_touched.insert(m_touched.end(), sharers.begin(), sharers.end());
    }
    fpp_sort_unique(m_touched);
    bool ok = true;
    // After the first failure the remaining locations are skipped, and so is the drain.
    for (int id : m_touched)
        if (ok && !drop_unfit(id, errors)) ok = false;
    if (ok) ok = drain(errors);
    // Flags are cleared for every changed cell, placed ones included, so the next refresh starts
    // with none set.
    std::sort(m_changed.begin(), m_changed.end());
    for (int id : m_changed) {
        m_changed_flag[static_cast<size_t>(id)] = 0;
        if (m_cells[static_cast<size_t>(id)]->location() == nullptr) changed.push_back(m_cells[static_cast<size_t>(id)]);
    }
    m_changed.clear();
    return ok;
}

namespace {

// The modules' answers may depend on what was placed next to a cell: its linked and
// clustered cells are asked again. `cells` stays in id order without repeats.
void fpp_add_neighbours(const std::vector<FPP_CELL*>& placed, std::vector<FPP_CELL*>& cells) {
    // Entries may already be present from refresh; the sort by id and unique below remove the
    // repeats.
    for (FPP_CELL* cell : placed) {
        for (const FPP_LINK* link : cell->links()) {
            FPP_CELL* other = link->src() == cell ? link->dst() : link->src();
            if (other != nullptr) cells.push_back(other);
        }
        if (cell->parent() != nullptr) cells.push_back(cell->parent());
        for (FPP_CELL* child : cell->children()) cells.push_back(child);
    }
    std::sort(cells.begin(), cells.end(), [](const FPP_CELL* a, const FPP_CELL* b) { return a->id() < b->id(); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

// Whether the cell's module accepts one of its candidates; the refusals' messages and
// locations become the cell's reasons.
bool fpp_likely_placeable(FPP_CELL* cell, const FPP_PROPAGATION& propagation, FPP_PLACE_ERRORS* errors) {
    // A cell without a module is accepted.
    FPP_MODULE* module = cell->module();
    if (module == nullptr) return true;
    // Tries candidates in list order and stops at the first one accepted. With no candidates it
    // returns false.
    for (int id : propagation.candidates(cell)->ids) {
        FPP_LOCATION* location = propagation.location(id);
        int cost = 0;
        MSG_POST* message = nullptr;
        const bool accepted = module->can_likely_place(cell, location, &cost, &message);
        if (accepted) {
            // An accepted candidate's message is deleted here, while a refused one's message is
            // passed to errors.
            delete message;
            return true;
        }
        errors->module_refused(cell, module, message);
        errors->type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
    }
    return false;
}

}  // namespace

// Runs propagation, then loops. The unplaced cells in the work list are checked against their
// modules, those left with one candidate are placed there, and refresh narrows the rest and yields
// the next work list. It stops when a round places nothing or any step fails; on success the
// design keeps this propagation.
bool fpp_propagate_constraints(FPP_DESIGN* design, FPP_DEVICE* device, bool report_errors) {
    if (design == nullptr) MSG_INTERNAL_ERROR::report("design != NULL", "FPP", __FILE__, __LINE__);
    if (design->device() != device) MSG_INTERNAL_ERROR::report("design->device() == device", "FPP", __FILE__, __LINE__);
    FPP_PLACE_ERRORS errors;
    FPP_CELL* failed = nullptr;
    int placed = 0;
    // Drops any propagation kept from an earlier call before the new one is built.
    design->keep_propagation(nullptr);
    std::unique_ptr<FPP_PROPAGATION> kept(new FPP_PROPAGATION(design));
    FPP_PROPAGATION& propagation = *kept;
    if (!propagation.run(&errors)) failed = propagation.failed_cell();
    // After a failed run, failed is set and work stays empty, so the loop below does not run.
    std::vector<FPP_CELL*> work = failed == nullptr ? design->get_cells() : std::vector<FPP_CELL*>();
    // For the core placer the periphery placement is the one the fit made and the
    // modules already accepted: the netlist's locked locations restore it unasked.
    const bool ask_modules = design->env() == nullptr || design->env()->get_context() != FPP_ENV::FPP_CONTEXT_VPR;
    std::vector<FPP_CELL*> single;
    std::vector<FPP_CELL*> placed_now;
    while (failed == nullptr) {
        single.clear();
        for (FPP_CELL* cell : work) {
            if (cell->location() != nullptr) continue;
            if (ask_modules && !fpp_likely_placeable(cell, propagation, &errors)) {
                failed = cell;
                break;
            }
            // Collected first and placed after the scan, so every module check in this round sees
            // the same lists.
            if (propagation.candidates(cell)->ids.size() == 1) single.push_back(cell);
        }
        if (failed != nullptr) break;
        placed_now.clear();
        for (FPP_CELL* cell : single) {
            if (cell->location() != nullptr) continue;
            FPP_LOCATION* location = propagation.location(propagation.candidates(cell)->ids.front());
            if (!fpp_place_cell_at(cell, location, &errors)) {
                failed = cell;
                break;
            }
            placed_now.push_back(cell);
            ++placed;
        }
        // A round that places nothing means the lists have stopped yielding single candidates, and
        // the loop ends successfully.
        if (failed != nullptr || placed_now.empty()) break;
        // work is replaced by the unplaced cells whose lists changed, and the placed cells'
        // neighbours are added next.
        if (!propagation.refresh(placed_now, &errors, work)) {
            failed = propagation.failed_cell();
            break;
        }
        fpp_add_neighbours(placed_now, work);
    }
    if (failed != nullptr) {
        msg_local_debug("FPP", 2, "FPP: constraint propagation left cell %s (%d) without a location", failed->cname(),
                        failed->id());
        if (report_errors) errors.post(failed, fpp_error_modules(design));
        return false;
    }
    msg_local_debug("FPP", 2, "FPP: constraint propagation placed %d cells with a single candidate", placed);
    // Ownership moves to the design, so the candidate lists outlive this call; on failure they are
    // destroyed with kept.
    design->keep_propagation(std::move(kept));
    return true;
}
