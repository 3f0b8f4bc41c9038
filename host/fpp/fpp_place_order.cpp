// The order in which the search takes the trees of a design: by flexibility, then by
// kind and what the netlist makes them, or as a restart weighs them (fpp_place.h, steps 2
// and 5); and the keys that break ties between locations.
#include "host/fpp/fpp_placer.h"

#include <algorithm>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_symbol.h"

namespace {

// Links of a tree beyond which linked_mass does not go through it.
const size_t FPP_MASS_HUB_LINKS = 64;

// How far out a cell's key looks along links, parents and children.
const int FPP_KEY_ROUNDS = 4;

uint64_t fpp_key_mix(uint64_t key, uint64_t value) {
    uint64_t z = key ^ (value + 0x9e3779b97f4a7c15ULL + (key << 6) + (key >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

uint64_t fpp_key_fold(uint64_t key, std::vector<uint64_t>& parts) {
    std::sort(parts.begin(), parts.end());
    for (const uint64_t part : parts) key = fpp_key_mix(key, part);
    return key;
}

// A text symbol by its spelling (ids follow the order texts were first met); any other
// by its kind alone, as modules number groups in an order of their own.
class FPP_SYMBOL_KEYS {
public:
    uint64_t operator()(const FPP_SYMBOL& symbol) {
        if (symbol.type() != FPP_SYMBOL::TYPE_TEXT) return static_cast<uint64_t>(symbol.type()) + 1;
        const std::pair<std::unordered_map<int, uint64_t>::iterator, bool> slot = m_keys.emplace(symbol.id(), 0);
        if (slot.second) slot.first->second = FPP_RAND::key_of(fpp_symbol_text(symbol));
        return slot.first->second;
    }

private:
    std::unordered_map<int, uint64_t> m_keys;
};

}  // namespace

int FPP_PLACER::key_slot(const FPP_CELL* cell) const {
    if (cell == nullptr || cell->design() != m_design) return -1;
    if (m_below_one_cell) {
        const std::unordered_map<int, int>::const_iterator found = m_key_slot_below.find(cell->id());
        return found != m_key_slot_below.end() ? found->second : -1;
    }
    const size_t id = static_cast<size_t>(cell->id());
    return id < m_key_slot.size() ? m_key_slot[id] : -1;
}

void FPP_PLACER::key_cells(const std::vector<FPP_CELL*>& tops) {
    // Ties go by what a cell is and how it is linked, never by its name or id, so that
    // neither renaming a design nor reordering its atoms moves a cell: its type,
    // requirements, region, placement and candidates, then its links, parent and
    // children, a few rounds out. Trees of one key differ in their names at most, which
    // then only number them: renaming swaps like for like.
    // The trees' cells, each in a slot of its own: below one placed cell the rest of the
    // design does not count, and the work stays that of the tree.
    std::vector<const FPP_CELL*> keyed;
    // A tree's cells take the slots from tree_first[tree] on.
    std::vector<size_t> tree_first;
    tree_first.reserve(tops.size() + 1);
    m_key_slot.clear();
    m_key_slot_below.clear();
    if (!m_below_one_cell) m_key_slot.assign(m_cells.size(), -1);
    for (const FPP_CELL* top : tops) {
        tree_first.push_back(keyed.size());
        for (const FPP_CELL* cell : top->descendants(FPP_NULL)) {
            if (m_below_one_cell)
                m_key_slot_below[cell->id()] = static_cast<int>(keyed.size());
            else
                m_key_slot[static_cast<size_t>(cell->id())] = static_cast<int>(keyed.size());
            keyed.push_back(cell);
        }
    }
    tree_first.push_back(keyed.size());
    const size_t count = keyed.size();
    FPP_SYMBOL_KEYS symbol_key;
    std::vector<uint64_t> key(count, 0);
    std::vector<uint64_t> parts;
    for (size_t slot = 0; slot < count; ++slot) {
        const FPP_CELL* cell = keyed[slot];
        parts.clear();
        for (const FPP_REQUIREMENT& requirement : cell->requirements())
            parts.push_back(fpp_key_mix(fpp_key_mix(symbol_key(requirement.name()), static_cast<uint64_t>(requirement.amount())),
                                        static_cast<uint64_t>(requirement.kind())));
        if (const FPP_REGION_CONSTRAINT* region = cell->region_constraint()) {
            const FPP_BBOX box = region->bbox();
            uint64_t part = fpp_key_mix(region->location() != nullptr ? static_cast<uint64_t>(region->location()->id()) + 1 : 0, 7);
            for (const int coordinate : {box.x0(), box.y0(), box.x1(), box.y1()}) part = fpp_key_mix(part, static_cast<uint64_t>(coordinate));
            parts.push_back(part);
        }
        if (cell->location() != nullptr) parts.push_back(fpp_key_mix(static_cast<uint64_t>(cell->location()->id()), 11));
        if (m_use_lists) {
            const FPP_ID_SPAN& ids = m_propagation->candidates(cell)->ids;
            uint64_t part = fpp_key_mix(ids.size(), 13);
            if (!ids.empty()) part = fpp_key_mix(fpp_key_mix(part, static_cast<uint64_t>(ids.front())), static_cast<uint64_t>(ids[ids.size() - 1]));
            parts.push_back(part);
        }
        key[slot] = fpp_key_fold(fpp_key_mix(symbol_key(cell->type()), cell->payload() >= 0 ? 1 : 2), parts);
    }
    // Each cell's links, parent and children, read once in the order the rounds walk
    // them: the ports at both ends and the direction of a link (a parent or a child its
    // own mark), and the other end's slot, or its fixed key where it lies outside the trees.
    struct NEIGHBOUR {
        uint64_t tie;
        uint64_t outside;
        int slot;
        bool link;
    };
    std::vector<NEIGHBOUR> neighbours;
    std::vector<size_t> first_neighbour(count + 1, 0);
    const auto add_neighbour = [this, &neighbours](const FPP_CELL* other, uint64_t tie, bool link) {
        const int slot = other != nullptr ? key_slot(other) : -1;
        uint64_t outside = 0;
        if (other != nullptr && slot < 0)
            outside = other->location() != nullptr ? fpp_key_mix(static_cast<uint64_t>(other->location()->id()), 17) : 17;
        neighbours.push_back(NEIGHBOUR{tie, outside, slot, link});
    };
    for (size_t slot = 0; slot < count; ++slot) {
        const FPP_CELL* cell = keyed[slot];
        first_neighbour[slot] = neighbours.size();
        for (const FPP_LINK* link : cell->links())
            add_neighbour(fpp_other_end(link, cell),
                          fpp_key_mix(fpp_key_mix(symbol_key(link->src_port()), symbol_key(link->dst_port())),
                                      link->src() == cell ? 1 : 2),
                          true);
        if (cell->parent() != nullptr) add_neighbour(cell->parent(), 3, false);
        for (const FPP_CELL* child : cell->children()) add_neighbour(child, 4, false);
    }
    first_neighbour[count] = neighbours.size();
    std::vector<uint64_t> next(count, 0);
    for (int round = 0; round < FPP_KEY_ROUNDS; ++round) {
        for (size_t slot = 0; slot < count; ++slot) {
            parts.clear();
            for (size_t at = first_neighbour[slot]; at < first_neighbour[slot + 1]; ++at) {
                const NEIGHBOUR& neighbour = neighbours[at];
                const uint64_t far = neighbour.slot >= 0 ? key[static_cast<size_t>(neighbour.slot)] : neighbour.outside;
                parts.push_back(neighbour.link ? fpp_key_mix(neighbour.tie, far) : fpp_key_mix(far, neighbour.tie));
            }
            next[slot] = fpp_key_fold(key[slot], parts);
        }
        key.swap(next);
    }
    // Trees of one key are numbered (m_twin) the way trees already numbered that they link
    // to are, so a copy's trees take the same number; where nothing tells them apart, by
    // the smallest atom name they hold (a tree without an atom by its cells' names).
    struct TREE {
        uint64_t key;
        const std::string* name;
        FPP_CELL* top;
        // Links to other trees: (what the two ends are, the other tree).
        std::vector<std::pair<uint64_t, size_t>> edges;
        std::vector<std::pair<uint64_t, int>> signature;
        int twin = 0;
    };
    std::vector<TREE> trees;
    trees.reserve(tops.size());
    std::vector<int> tree_of(count, -1);
    for (FPP_CELL* top : tops) {
        parts.clear();
        const std::string* atom_name = nullptr;
        const std::string* cell_name = nullptr;
        for (size_t slot = tree_first[trees.size()]; slot < tree_first[trees.size() + 1]; ++slot) {
            const FPP_CELL* cell = keyed[slot];
            parts.push_back(key[slot]);
            tree_of[slot] = static_cast<int>(trees.size());
            if (cell_name == nullptr || cell->name() < *cell_name) cell_name = &cell->name();
            if (cell->payload() >= 0 && (atom_name == nullptr || cell->name() < *atom_name)) atom_name = &cell->name();
        }
        trees.push_back(TREE{fpp_key_fold(0, parts), atom_name != nullptr ? atom_name : cell_name, top, {}, {}, 0});
    }
    for (size_t slot = 0; slot < count; ++slot)
        for (size_t at = first_neighbour[slot]; at < first_neighbour[slot + 1]; ++at) {
            const NEIGHBOUR& neighbour = neighbours[at];
            if (!neighbour.link) continue;
            const uint64_t ends = neighbour.tie;
            const int other = neighbour.slot;
            if (other < 0) continue;
            const int from = tree_of[slot];
            const int to = tree_of[static_cast<size_t>(other)];
            if (to == from) continue;
            trees[static_cast<size_t>(from)].edges.emplace_back(
                fpp_key_mix(fpp_key_mix(ends, key[slot]), key[static_cast<size_t>(other)]), static_cast<size_t>(to));
        }
    // Classes: trees of one key, in key order.
    std::vector<size_t> by_key(trees.size());
    for (size_t at = 0; at < by_key.size(); ++at) by_key[at] = at;
    std::sort(by_key.begin(), by_key.end(), [&trees](size_t a, size_t b) {
        return trees[a].key != trees[b].key ? trees[a].key < trees[b].key : a < b;
    });
    std::vector<std::pair<size_t, size_t>> classes;
    std::vector<size_t> class_of(trees.size(), 0);
    for (size_t at = 0; at < by_key.size(); ++at) {
        if (at == 0 || trees[by_key[at - 1]].key != trees[by_key[at]].key) classes.emplace_back(at, at);
        ++classes.back().second;
        class_of[by_key[at]] = classes.size() - 1;
    }
    // Each class of more than one tree numbered in turn: first one linked to a class
    // numbered before, else the next in key order (a tree alone keeps number 0).
    const auto shared = [&classes](size_t c) { return classes[c].second - classes[c].first > 1; };
    std::vector<char> numbered(classes.size(), 0);
    std::set<size_t> pulled;
    size_t unpulled = 0;
    for (;;) {
        size_t next = classes.size();
        if (!pulled.empty()) {
            next = *pulled.begin();
            pulled.erase(pulled.begin());
        } else {
            while (unpulled < classes.size() && (numbered[unpulled] != 0 || !shared(unpulled))) ++unpulled;
            next = unpulled;
        }
        if (next == classes.size()) break;
        numbered[next] = 1;
        const std::vector<size_t>::iterator first = by_key.begin() + static_cast<std::ptrdiff_t>(classes[next].first);
        const std::vector<size_t>::iterator last = by_key.begin() + static_cast<std::ptrdiff_t>(classes[next].second);
        for (std::vector<size_t>::iterator it = first; it != last; ++it) {
            TREE& tree = trees[*it];
            tree.signature.clear();
            for (const std::pair<uint64_t, size_t>& edge : tree.edges)
                if (numbered[class_of[edge.second]] != 0 && shared(class_of[edge.second]))
                    tree.signature.emplace_back(edge.first, trees[edge.second].twin);
            std::sort(tree.signature.begin(), tree.signature.end());
        }
        std::sort(first, last, [&trees](size_t a, size_t b) {
            if (trees[a].signature != trees[b].signature) return trees[a].signature < trees[b].signature;
            const int order = trees[a].name->compare(*trees[b].name);
            return order != 0 ? order < 0 : trees[a].top->id() < trees[b].top->id();
        });
        int twin = 0;
        for (std::vector<size_t>::iterator it = first; it != last; ++it) {
            trees[*it].twin = twin++;
            for (const std::pair<uint64_t, size_t>& edge : trees[*it].edges) {
                const size_t linked = class_of[edge.second];
                if (numbered[linked] == 0 && shared(linked)) pulled.insert(linked);
            }
        }
    }
    m_cell_key = key;
    m_tree_key.assign(count, 0);
    m_twin.assign(count, 0);
    std::vector<std::pair<uint64_t, size_t>> members;
    for (size_t at = 0; at < trees.size(); ++at) {
        const TREE& tree = trees[at];
        const int twin = tree.twin;
        const size_t first = tree_first[at];
        m_tree_key[first] = tree.key;
        m_twin[first] = twin;
        // Cells of one key in one tree are numbered in the tree's order.
        members.clear();
        for (size_t position = 0; first + position < tree_first[at + 1]; ++position)
            members.emplace_back(key[first + position], position);
        std::sort(members.begin(), members.end());
        for (size_t k = 0; k < members.size(); ++k) {
            const uint64_t number = k > 0 && members[k - 1].first == members[k].first ? k : 0;
            const size_t slot = first + members[k].second;
            m_cell_key[slot] = fpp_key_mix(fpp_key_mix(fpp_key_mix(key[slot], tree.key), static_cast<uint64_t>(twin)), number);
        }
    }
}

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
    // trees of one kind are taken together; within a kind by their key, trees of one key
    // together (key_cells). A main run that starts again takes a kind's trees by what
    // hangs on them first (linked_mass), then in an order drawn from their keys.
    struct KEY {
        std::string type;
        uint32_t drawn;
        uint64_t key;
        int twin;
        FPP_CELL* top;
        int mass;
    };
    const bool drawn = !m_probing && m_restarts > 0;
    std::vector<KEY> keys;
    keys.reserve(tops.size());
    for (FPP_CELL* top : tops) {
        const size_t slot = static_cast<size_t>(key_slot(top));
        const uint64_t key = m_tree_key[slot];
        const int twin = m_twin[slot];
        keys.push_back(KEY{fpp_symbol_text(top->type()), drawn ? FPP_RAND::keyed(tie_seed(), key, static_cast<uint64_t>(twin)) : 0u,
                           key, twin, top, drawn ? linked_mass(top) : 0});
    }
    std::sort(keys.begin(), keys.end(), [](const KEY& a, const KEY& b) {
        const int order = a.type.compare(b.type);
        if (order != 0) return order < 0;
        if (a.mass != b.mass) return a.mass > b.mass;
        if (a.drawn != b.drawn) return a.drawn < b.drawn;
        if (a.key != b.key) return a.key < b.key;
        return a.twin != b.twin ? a.twin < b.twin : a.top->id() < b.top->id();
    });
    m_rank_of_cell.assign(m_cells.size(), -1);
    m_top_of_rank.clear();
    for (const KEY& key : keys) {
        m_rank_of_cell[static_cast<size_t>(key.top->id())] = static_cast<int>(m_top_of_rank.size());
        m_top_of_rank.push_back(key.top);
    }
}

int FPP_PLACER::linked_mass(const FPP_CELL* top) const {
    std::set<const FPP_CELL*> seen{top};
    std::vector<const FPP_CELL*> trees{top};
    int mass = 0;
    for (int hop = 0; hop < 2; ++hop) {
        std::vector<const FPP_CELL*> reached;
        for (const FPP_CELL* tree : trees) {
            const std::vector<FPP_CELL*> cells = tree->descendants(FPP_NULL);
            if (hop > 0) {
                // A tree that many trees link to (an unplaced clock) is not gone through:
                // every tree would reach every other by it.
                size_t links = 0;
                for (const FPP_CELL* cell : cells) links += cell->links().size();
                if (links > FPP_MASS_HUB_LINKS) continue;
            }
            for (const FPP_CELL* cell : cells)
                for (const FPP_LINK* link : cell->links()) {
                    const FPP_CELL* other = fpp_other_end(link, cell);
                    if (other == nullptr || other->location() != nullptr) continue;
                    const FPP_CELL* other_top = fpp_top_cell(other);
                    if (!seen.insert(other_top).second) continue;
                    mass += static_cast<int>(other_top->descendants(FPP_NULL).size());
                    reached.push_back(other_top);
                }
        }
        trees.swap(reached);
    }
    return mass;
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
    if (!unit.changed) {
        unit.changed = true;
        m_remaining_changes.push_back(index);
    }
}

void FPP_PLACER::unqueue_unit(size_t index) {
    UNIT& unit = m_units[index];
    if (!unit.queued) return;
    unit.queued = false;
    m_queue.erase(queue_key(unit, unit.flexibility));
    if (!unit.changed) {
        unit.changed = true;
        m_remaining_changes.push_back(index);
    }
}

void FPP_PLACER::update_remaining() {
    const auto before = [this](const FPP_CELL* listed, int rank) {
        return m_rank_of_cell[static_cast<size_t>(listed->id())] < rank;
    };
    for (size_t index : m_remaining_changes) {
        UNIT& unit = m_units[index];
        unit.changed = false;
        if (unit.queued == unit.listed) continue;
        const std::vector<FPP_CELL*>::iterator at =
            std::lower_bound(m_remaining.begin(), m_remaining.end(), unit.rank, before);
        if (unit.queued)
            m_remaining.insert(at, unit.top);
        else
            m_remaining.erase(at);
        unit.listed = unit.queued;
    }
    m_remaining_changes.clear();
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
        update_remaining();
        const FPP_CELL* named = top->module()->next_cell_to_place(top, m_remaining);
        if (named != nullptr && named->design() == m_design) {
            const int other = m_unit_of_cell[static_cast<size_t>(fpp_top_cell(named)->id())];
            if (other >= 0 && m_units[static_cast<size_t>(other)].queued) index = other;
        }
    }
    unqueue_unit(static_cast<size_t>(index));
    return index;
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
