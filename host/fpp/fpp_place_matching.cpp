// The matching of the cells still to place that need an exclusive location of their own
// (fpp_place.h, step 4).
#include "host/fpp/fpp_placer.h"

namespace {

// The work one check may do before it lets the try stand: a check that would cost more
// than the search it saves is not worth making. Cells of long lists take part too: in a
// part of many copies the channels of a copy are among hundreds, and a copy's cluster put
// on full strips shows only through them.
const long FPP_MATCH_CHECK_STEPS = 20000;

}  // namespace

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
