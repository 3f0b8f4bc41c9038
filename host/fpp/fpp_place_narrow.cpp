// The look ahead of a try: the candidates a placement leaves the cells linked to it, its
// members and their clusters (fpp_place.h, step 4).
#include "host/fpp/fpp_placer.h"

#include <algorithm>
#include <set>

namespace {

// Lists longer than this narrow little and cost much to follow; the work one try may spend.
// Copies' dividers and channel clusters have lists of hundreds, and a conflict among them
// shows only when followed through them.
const size_t FPP_NARROW_FURTHER_LIST = 1000;
const long FPP_NARROW_FURTHER_STEPS = 100000;
// The main run narrows further once it has met this many dead ends: a design placed at
// once does not pay for it, and one whose copies compete for shared locations far from
// where they are chosen learns of it at the try rather than thousands of dead ends later.
const int FPP_NARROW_FURTHER_AFTER = 100;

}  // namespace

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
        // A port without physical outputs to choose from narrows nothing: a clock's many
        // sinks are not walked at each of its sinks' placements.
        const FPP_RR_NODE* signal = fpp_link_source_node(*link);
        if (signal == nullptr || signal->default_dests().empty()) continue;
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
        m_behind_port = FPP_NULL;
        m_behind.clear();
    }
    if (!m_behind_exit) return list;
    // And mostly for one port: its locations behind the exit are read once.
    if (m_behind.empty() || link.dst_port() != m_behind_port) {
        m_behind_port = link.dst_port();
        m_behind.clear();
        for (const FPP_RR_NODE* node : m_reached)
            if (node->port() == link.dst_port() && node->location() != nullptr)
                m_behind.push_back(node->location()->id());
        std::sort(m_behind.begin(), m_behind.end());
        m_behind.erase(std::unique(m_behind.begin(), m_behind.end()), m_behind.end());
    }
    return m_propagation->intersect(list, FPP_ID_SPAN(m_behind.data(), m_behind.size()));
}
