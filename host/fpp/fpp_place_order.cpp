// The order in which the search takes the trees of a design: by flexibility, then by
// kind and names, or as a restart weighs them (fpp_place.h, steps 2 and 5).
#include "host/fpp/fpp_placer.h"

#include <algorithm>
#include <set>
#include <string>

#include "host/fpp/fpp_symbol.h"

namespace {

// Links of a tree beyond which linked_mass does not go through it.
const size_t FPP_MASS_HUB_LINKS = 64;

}  // namespace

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
    // that starts again takes a kind's trees by what hangs on them first (linked_mass),
    // then in an order drawn from those names.
    struct KEY {
        std::string type;
        uint32_t drawn;
        const std::string* name;
        FPP_CELL* top;
        int mass;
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
                           name, top, drawn ? linked_mass(top) : 0});
    }
    std::sort(keys.begin(), keys.end(), [](const KEY& a, const KEY& b) {
        int order = a.type.compare(b.type);
        if (order == 0 && a.mass != b.mass) return a.mass > b.mass;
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
