#include "host/fpp/fpp_propagate.h"

#include <algorithm>
#include <tuple>

#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_route.h"

namespace {

size_t fpp_hash_ids(const std::vector<int>& ids) {
    size_t h = ids.size();
    for (int id : ids) h = h * 1000003u ^ static_cast<size_t>(id);
    return h;
}

void fpp_sort_unique(std::vector<int>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

bool FPP_CANDIDATES::contains(int id) const {
    return std::binary_search(ids.begin(), ids.end(), id);
}

bool FPP_PROPAGATION::BASE_KEY::operator<(const BASE_KEY& other) const {
    return std::tie(type, region_location, box[0], box[1], box[2], box[3], symbols, numbers) <
           std::tie(other.type, other.region_location, other.box[0], other.box[1], other.box[2], other.box[3],
                    other.symbols, other.numbers);
}

bool FPP_PROPAGATION::PAIR_KEY::operator<(const PAIR_KEY& other) const {
    return std::tie(first, second, src_port, dst_port, symbols) <
           std::tie(other.first, other.second, other.src_port, other.dst_port, other.symbols);
}

bool FPP_PROPAGATION::ENDS_KEY::operator<(const ENDS_KEY& other) const {
    return std::tie(node, forward, port, symbols) < std::tie(other.node, other.forward, other.port, other.symbols);
}

FPP_PROPAGATION::FPP_PROPAGATION(FPP_DESIGN* design)
    : m_design(design), m_device(design->device()), m_next_serial(1), m_failed_cell(nullptr) {}

FPP_LOCATION* FPP_PROPAGATION::location(int id) const {
    return m_device->locations()[static_cast<size_t>(id)];
}

const FPP_CANDIDATES_PTR& FPP_PROPAGATION::candidates(const FPP_CELL* cell) const {
    return m_lists[static_cast<size_t>(cell->id())];
}

void FPP_PROPAGATION::set_candidates(const FPP_CELL* cell, const FPP_CANDIDATES_PTR& list) {
    m_lists[static_cast<size_t>(cell->id())] = list;
}

FPP_CANDIDATES_PTR FPP_PROPAGATION::intern(std::vector<int>& ids) {
    fpp_sort_unique(ids);
    const size_t hash = fpp_hash_ids(ids);
    for (std::multimap<size_t, FPP_CANDIDATES_PTR>::const_iterator it = m_interned.lower_bound(hash);
         it != m_interned.end() && it->first == hash; ++it)
        if (it->second->ids == ids) return it->second;
    std::shared_ptr<FPP_CANDIDATES> made = std::make_shared<FPP_CANDIDATES>();
    made->serial = m_next_serial++;
    made->ids.swap(ids);
    m_interned.emplace(hash, made);
    return made;
}

FPP_CANDIDATES_PTR FPP_PROPAGATION::intersect(const FPP_CANDIDATES_PTR& list, const std::vector<int>& ids) {
    std::vector<int> kept;
    for (int id : ids)
        if (list->contains(id)) kept.push_back(id);
    if (kept.size() == list->ids.size()) return list;
    return intern(kept);
}

const std::vector<int>& FPP_PROPAGATION::link_ends(FPP_LOCATION* location, const FPP_LINK& link, bool from_source) {
    static const std::vector<int> s_none;
    FPP_RR_NODE* start = location->rr_node(from_source ? link.src_port() : link.dst_port());
    if (start == nullptr) return s_none;
    ENDS_KEY key{start->id(), from_source, from_source ? link.dst_port() : link.src_port(), link.symbols()};
    std::map<ENDS_KEY, std::vector<int>>::iterator it = m_ends.find(key);
    if (it != m_ends.end()) return it->second;
    std::vector<FPP_RR_NODE*> reached;
    fpp_reachable_nodes(start, from_source, link.symbols(), reached);
    std::vector<int> ends;
    for (const FPP_RR_NODE* node : reached)
        if (node->port() == key.port && node->location() != nullptr) ends.push_back(node->location()->id());
    fpp_sort_unique(ends);
    return m_ends.emplace(key, ends).first->second;
}

FPP_CANDIDATES_PTR FPP_PROPAGATION::initial_candidates(FPP_CELL* cell) {
    std::vector<int> ids;
    if (cell->location() != nullptr) {
        ids.push_back(cell->location()->id());
        return intern(ids);
    }
    BASE_KEY key;
    key.type = cell->type();
    key.region_location = -1;
    const FPP_REGION_CONSTRAINT* region = cell->region_constraint();
    const FPP_BBOX box = region && !region->location() ? region->bbox() : FPP_BBOX();
    key.box[0] = box.x0();
    key.box[1] = box.y0();
    key.box[2] = box.x1();
    key.box[3] = box.y1();
    if (region && region->location()) key.region_location = region->location()->id();
    if (region && !region->location() && !box.is_valid()) key.region_location = -2;
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        key.symbols.push_back(requirement.name());
        key.symbols.push_back(requirement.value());
        key.numbers.push_back(requirement.amount());
        key.numbers.push_back(requirement.kind());
    }
    std::map<BASE_KEY, FPP_CANDIDATES_PTR>::iterator it = m_base_lists.find(key);
    if (it != m_base_lists.end()) return it->second;
    const std::vector<FPP_LOCATION*> sources =
        region && region->location() ? region->location()->descendants(cell->type()) : m_device->locations(cell->type());
    for (FPP_LOCATION* location : sources)
        if (fpp_fit_kind(cell, location).ok()) ids.push_back(location->id());
    FPP_CANDIDATES_PTR list = intern(ids);
    m_base_lists.emplace(key, list);
    return list;
}

void FPP_PROPAGATION::explain_first_candidates(FPP_CELL* cell, FPP_PLACE_ERRORS* errors) {
    const FPP_REGION_CONSTRAINT* region = cell->region_constraint();
    const std::vector<FPP_LOCATION*> sources =
        region && region->location() ? region->location()->descendants(cell->type()) : m_device->locations(cell->type());
    if (sources.empty()) errors->type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, nullptr);
    for (FPP_LOCATION* location : sources) errors->fit_failed(cell, location, fpp_fit_kind(cell, location));
}

FPP_PROPAGATION::LIST_PAIR FPP_PROPAGATION::narrow_link(const CONSTRAINT& constraint, const FPP_CANDIDATES_PTR& sources,
                                                        const FPP_CANDIDATES_PTR& dests) {
    const FPP_LINK& link = *constraint.link;
    PAIR_KEY key{sources->serial, dests->serial, link.src_port(), link.dst_port(), link.symbols()};
    std::map<PAIR_KEY, LIST_PAIR>::iterator it = m_narrowed.find(key);
    if (it != m_narrowed.end()) return it->second;
    // Search from the shorter side; the other side keeps what the searches met.
    const bool from_source = sources->ids.size() <= dests->ids.size();
    const FPP_CANDIDATES_PTR& near = from_source ? sources : dests;
    const FPP_CANDIDATES_PTR& far = from_source ? dests : sources;
    std::vector<int> near_kept;
    std::vector<int> far_kept;
    for (int id : near->ids) {
        bool supported = false;
        for (int end : link_ends(location(id), link, from_source))
            if (far->contains(end)) {
                supported = true;
                far_kept.push_back(end);
            }
        if (supported) near_kept.push_back(id);
    }
    FPP_CANDIDATES_PTR near_list = near_kept.size() == near->ids.size() ? near : intern(near_kept);
    fpp_sort_unique(far_kept);
    FPP_CANDIDATES_PTR far_list = far_kept.size() == far->ids.size() ? far : intern(far_kept);
    LIST_PAIR result = from_source ? LIST_PAIR(near_list, far_list) : LIST_PAIR(far_list, near_list);
    m_narrowed.emplace(key, result);
    return result;
}

FPP_PROPAGATION::LIST_PAIR FPP_PROPAGATION::narrow_tree(const FPP_CANDIDATES_PTR& parents,
                                                        const FPP_CANDIDATES_PTR& children) {
    PAIR_KEY key{parents->serial, children->serial, FPP_NULL, FPP_NULL, std::vector<FPP_SYMBOL>()};
    std::map<PAIR_KEY, LIST_PAIR>::iterator it = m_narrowed.find(key);
    if (it != m_narrowed.end()) return it->second;
    std::vector<int> parents_kept;
    std::vector<int> children_kept;
    if (parents->ids.size() <= children->ids.size()) {
        for (int id : parents->ids) {
            FPP_LOCATION* parent = location(id);
            bool supported = false;
            for (const FPP_LOCATION* below : parent->descendants(FPP_NULL))
                if (below != parent && children->contains(below->id())) {
                    supported = true;
                    children_kept.push_back(below->id());
                }
            if (supported) parents_kept.push_back(id);
        }
    } else {
        for (int id : children->ids) {
            FPP_LOCATION* child = location(id);
            bool supported = false;
            for (const FPP_LOCATION* above : child->ancestors(FPP_NULL))
                if (above != child && parents->contains(above->id())) {
                    supported = true;
                    parents_kept.push_back(above->id());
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

void FPP_PROPAGATION::update(FPP_CELL* cell, const FPP_CANDIDATES_PTR& list, size_t except) {
    FPP_CANDIDATES_PTR& current = m_lists[static_cast<size_t>(cell->id())];
    if (current == list) return;
    current = list;
    for (size_t index : m_constraints_of_cell[static_cast<size_t>(cell->id())]) {
        if (index == except || m_queued[index]) continue;
        m_queued[index] = 1;
        m_queue.push_back(index);
    }
}

bool FPP_PROPAGATION::apply(size_t index, FPP_PLACE_ERRORS* errors) {
    const CONSTRAINT& constraint = m_constraints[index];
    FPP_CELL* first = constraint.first;
    FPP_CELL* second = constraint.second;
    const FPP_CANDIDATES_PTR first_list = candidates(first);
    const FPP_CANDIDATES_PTR second_list = candidates(second);
    const LIST_PAIR narrowed = constraint.kind == CONSTRAINT_LINK ? narrow_link(constraint, first_list, second_list)
                                                                  : narrow_tree(first_list, second_list);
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
    update(first, narrowed.first, index);
    update(second, narrowed.second, index);
    return true;
}

bool FPP_PROPAGATION::run(FPP_PLACE_ERRORS* errors) {
    const std::vector<FPP_CELL*> cells = m_design->get_cells();
    m_lists.assign(cells.size(), FPP_CANDIDATES_PTR());
    m_constraints.clear();
    m_constraints_of_cell.assign(cells.size(), std::vector<size_t>());
    m_failed_cell = nullptr;

    for (FPP_CELL* cell : cells) {
        m_lists[static_cast<size_t>(cell->id())] = initial_candidates(cell);
        if (!candidates(cell)->ids.empty()) continue;
        m_failed_cell = cell;
        explain_first_candidates(cell, errors);
        return false;
    }

    for (FPP_CELL* cell : cells)
        if (cell->parent() != nullptr)
            m_constraints.push_back(CONSTRAINT{CONSTRAINT_TREE, cell->parent(), cell, nullptr});
    for (const FPP_LINK* link : m_design->links())
        if (link->src() != nullptr && link->dst() != nullptr && link->src() != link->dst())
            m_constraints.push_back(CONSTRAINT{CONSTRAINT_LINK, link->src(), link->dst(), link});
    for (size_t i = 0; i < m_constraints.size(); ++i) {
        m_constraints_of_cell[static_cast<size_t>(m_constraints[i].first->id())].push_back(i);
        m_constraints_of_cell[static_cast<size_t>(m_constraints[i].second->id())].push_back(i);
    }

    m_queued.assign(m_constraints.size(), 1);
    m_queue.clear();
    for (size_t i = 0; i < m_constraints.size(); ++i) m_queue.push_back(i);
    for (size_t next = 0; next < m_queue.size(); ++next) {
        const size_t index = m_queue[next];
        m_queued[index] = 0;
        if (!apply(index, errors)) return false;
    }
    return true;
}

namespace {

// Whether the cell's module accepts one of its candidates; the refusals' messages and
// locations become the cell's reasons.
bool fpp_likely_placeable(FPP_CELL* cell, const FPP_PROPAGATION& propagation, FPP_PLACE_ERRORS* errors) {
    FPP_MODULE* module = cell->module();
    if (module == nullptr) return true;
    for (int id : propagation.candidates(cell)->ids) {
        FPP_LOCATION* location = propagation.location(id);
        int cost = 0;
        MSG_POST* message = nullptr;
        const bool accepted = module->can_likely_place(cell, location, &cost, &message);
        if (accepted) {
            delete message;
            return true;
        }
        errors->module_refused(cell, message);
        errors->type_failed(cell, FPP_REQUIREMENT::CODE_NOT_OFFERED, location);
    }
    return false;
}

}  // namespace

bool fpp_propagate_constraints(FPP_DESIGN* design, FPP_DEVICE* device, bool report_errors) {
    if (design == nullptr) MSG_INTERNAL_ERROR::report("design != NULL", "FPP", __FILE__, __LINE__);
    if (design->device() != device) MSG_INTERNAL_ERROR::report("design->device() == device", "FPP", __FILE__, __LINE__);
    FPP_PLACE_ERRORS errors;
    FPP_CELL* failed = nullptr;
    int placed = 0;
    for (;;) {
        FPP_PROPAGATION propagation(design);
        if (!propagation.run(&errors)) {
            failed = propagation.failed_cell();
            break;
        }
        std::vector<FPP_CELL*> single;
        for (FPP_CELL* cell : design->get_cells()) {
            if (cell->location() != nullptr) continue;
            if (!fpp_likely_placeable(cell, propagation, &errors)) {
                failed = cell;
                break;
            }
            if (propagation.candidates(cell)->ids.size() == 1) single.push_back(cell);
        }
        if (failed != nullptr) break;
        for (FPP_CELL* cell : single) {
            if (cell->location() != nullptr) continue;
            FPP_LOCATION* location = propagation.location(propagation.candidates(cell)->ids.front());
            if (!fpp_place_cell_at(cell, location, &errors)) {
                failed = cell;
                break;
            }
            ++placed;
        }
        if (failed != nullptr || single.empty()) break;
    }
    if (failed != nullptr) {
        msg_local_debug("FPP", 2, "FPP: constraint propagation left cell %s (%d) without a location", failed->cname(),
                        failed->id());
        if (report_errors) errors.post(failed, fpp_error_modules(design));
        return false;
    }
    msg_local_debug("FPP", 2, "FPP: constraint propagation placed %d cells with a single candidate", placed);
    return true;
}
