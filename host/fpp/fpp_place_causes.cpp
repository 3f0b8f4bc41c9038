// Why the search met a dead end (the decisions it goes back to, fpp_place.h step 5), and
// which cell explains a failed search.
#include "host/fpp/fpp_placer.h"

#include <algorithm>
#include <climits>
#include <set>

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
