/*
 * Implements a design cell: a node in a parent/child tree, typed by a symbol, with links to other
 * cells, per-port signals, requirements and an owned region constraint. Placing a cell checks
 * device, type, occupancy and region, then lets each requirement take a resource at the location.
 * The chosen providers are kept in the same order as m_requirements, and remove_requirement and
 * unplace rely on that order. Most setters call FPP_MEMENTO_MANAGER::note_edit before changing
 * state, and type and payload changes reach the design together with their old values.
 */
#include "host/fpp/fpp_cell.h"

#include <algorithm>
#include <ostream>

#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_order.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_symbol.h"

// The design builds and registers the cell through add_cell; a null design is reported as an
// internal error.
FPP_CELL* FPP_CELL::create(FPP_DESIGN* design, FPP_MODULE* module) {
    if (design == nullptr) MSG_INTERNAL_ERROR::report("design != NULL", "FPP", __FILE__, __LINE__);
    return design->add_cell(module);
}

FPP_CELL::FPP_CELL(FPP_DESIGN* design, FPP_MODULE* module, int id)
    : m_id(id),
      m_type(FPP_NULL),
      m_parent(nullptr),
      m_module(module),
      m_region_constraint(nullptr),
      m_handed(false),
      m_design(design),
      m_payload(FPP_UNUSED_CELL_PAYLOAD) {}

FPP_CELL::~FPP_CELL() {
    delete m_region_constraint;
}

void FPP_CELL::set_type(FPP_SYMBOL type) {
    FPP_MEMENTO_MANAGER::note_edit();
    const FPP_SYMBOL old_type = m_type;
    m_type = type;
    // The design receives the old type so it can update whatever it keys by type.
    m_design->type_changed(this, old_type);
}

void FPP_CELL::set_payload(int64_t payload) {
    FPP_MEMENTO_MANAGER::note_edit();
    const int64_t old_payload = m_payload;
    m_payload = payload;
    m_design->payload_changed(this, old_payload);
}

// Duplicates are matched by pointer and ignored. note_edit runs even when the module is null or
// already registered.
void FPP_CELL::register_module(FPP_MODULE* module) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (module == nullptr) return;
    for (const FPP_MODULE* registered : m_registered_modules)
        if (registered == module) return;
    m_registered_modules.push_back(module);
}

// A child must belong to the same design and have no parent, and adding it again to the same
// parent does nothing. The walk up from this cell refuses a child that is this cell or one of its
// ancestors, which would close a loop.
void FPP_CELL::add_child(FPP_CELL* child) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (child == nullptr) MSG_INTERNAL_ERROR::report("child != NULL", "FPP", __FILE__, __LINE__);
    if (child->m_design != m_design)
        MSG_INTERNAL_ERROR::report("child->design() == design()", "FPP", __FILE__, __LINE__);
    if (child->m_parent == this) return;
    if (child->m_parent != nullptr)
        MSG_INTERNAL_ERROR::report("child->parent() == NULL", "FPP", __FILE__, __LINE__);
    for (const FPP_CELL* up = this; up != nullptr; up = up->m_parent)
        if (up == child) MSG_INTERNAL_ERROR::report("child is not an ancestor of its parent", "FPP", __FILE__, __LINE__);
    child->m_parent = this;
    m_children.push_back(child);
}

// A null type selects every direct child.
std::vector<FPP_CELL*> FPP_CELL::children(FPP_SYMBOL type) const {
    std::vector<FPP_CELL*> result;
    for (FPP_CELL* child : m_children)
        if (type.is_null() || child->m_type == type) result.push_back(child);
    return result;
}

// Depth-first pre-order that includes this cell itself. Children are pushed in reverse so they pop
// in their stored order. For example, A with children B and C, where B has child D, yields A, B,
// D, C.
std::vector<FPP_CELL*> FPP_CELL::descendants(FPP_SYMBOL type) const {
    std::vector<FPP_CELL*> result;
    std::vector<const FPP_CELL*> stack(1, this);
    while (!stack.empty()) {
        const FPP_CELL* cell = stack.back();
        stack.pop_back();
        if (type.is_null() || cell->m_type == type) result.push_back(const_cast<FPP_CELL*>(cell));
        for (std::vector<FPP_CELL*>::const_reverse_iterator it = cell->m_children.rbegin();
             it != cell->m_children.rend(); ++it)
            stack.push_back(*it);
    }
    return result;
}

FPP_CELL* FPP_CELL::contained_cell(FPP_SYMBOL type) const {
    for (FPP_CELL* cell : descendants(type)) {
        // descendants lists this cell first when its type matches, so it is skipped here.
        if (cell != this) return cell;
    }
    return nullptr;
}

// Starts at this cell itself, so a cell of the given type is its own ancestor.
FPP_CELL* FPP_CELL::ancestor(FPP_SYMBOL type) const {
    for (const FPP_CELL* cell = this; cell != nullptr; cell = cell->m_parent)
        if (type.is_null() || cell->m_type == type) return const_cast<FPP_CELL*>(cell);
    return nullptr;
}

// tree is this cell plus, when descend is set, all of its descendants in breadth-first order. An
// index loop is used because push_back can invalidate iterators while the vector grows.
std::vector<FPP_CELL*> FPP_CELL::connected_cells(FPP_SYMBOL type, bool descend, bool fanins, bool enclosing) const {
    std::vector<const FPP_CELL*> tree(1, this);
    for (size_t i = 0; descend && i < tree.size(); ++i)
        for (const FPP_CELL* child : tree[i]->m_children) tree.push_back(child);
    const auto in_tree = [&tree](const FPP_CELL* cell) {
        return std::find(tree.begin(), tree.end(), cell) != tree.end();
    };
    std::vector<FPP_CELL*> found;
    const auto reach = [&](FPP_CELL* far_end) {
        if (far_end == nullptr) return;
        // With enclosing, a far end stands for its nearest ancestor of the type, possibly itself.
        // Cells inside tree never count, so links within the subtree are ignored.
        FPP_CELL* cell = enclosing ? far_end->ancestor(type) : far_end;
        if (cell == nullptr || cell->m_type != type || in_tree(cell)) return;
        fpp_insert_by_id(found, cell);
    };
    for (const FPP_CELL* cell : tree) {
        for (const FPP_LINK* link : cell->m_links) {
            if (link->src() == cell) reach(link->dst());
            // Fanouts are always followed; fanins only when asked for.
            if (fanins && link->dst() == cell) reach(link->src());
        }
    }
    return found;
}

bool FPP_CELL::has_requirement(FPP_SYMBOL name) const {
    for (const FPP_REQUIREMENT& requirement : m_requirements)
        if (requirement.name() == name) return true;
    return false;
}

FPP_REQUIREMENT FPP_CELL::requirement(FPP_SYMBOL name) const {
    for (const FPP_REQUIREMENT& requirement : m_requirements)
        if (requirement.name() == name) return requirement;
    // Returns a default-constructed requirement when none has this name.
    return FPP_REQUIREMENT();
}

void FPP_CELL::add_requirement(const FPP_REQUIREMENT& requirement) {
    FPP_MEMENTO_MANAGER::note_edit();
    // A placed cell keeps its providers for the requirements it had when it was placed.
    m_requirements.push_back(requirement);
}

int FPP_CELL::remove_requirement(FPP_SYMBOL name, FPP_SYMBOL value) {
    int removed = 0;
    // Walks backwards, so erasing index i never shifts an index still to be visited.
    for (size_t i = m_requirements.size(); i-- > 0;) {
        if (m_requirements[i].name() != name || m_requirements[i].value() != value) continue;
        FPP_MEMENTO_MANAGER::note_edit();
        // Requirements added after placement have no provider slot, hence the size check. The
        // provider gives back its use before both vectors lose index i together, which keeps them
        // aligned.
        if (i < m_placement.get().providers.size()) {
            PLACEMENT& placement = m_placement.modify();
            if (placement.providers[i] != nullptr) placement.providers[i]->unuse(m_requirements[i]);
            placement.providers.erase(placement.providers.begin() + static_cast<std::ptrdiff_t>(i));
        }
        m_requirements.erase(m_requirements.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    return removed;
}

std::vector<FPP_LINK> FPP_CELL::links(FPP_SYMBOL port) const {
    std::vector<FPP_LINK> result;
    // A link counts when this cell is its source on the port or its destination on the port. A
    // self-link matching both is still added once, and the links are returned as copies.
    for (const FPP_LINK* link : m_links)
        if ((link->src() == this && link->src_port() == port) || (link->dst() == this && link->dst_port() == port))
            result.push_back(*link);
    return result;
}

bool FPP_CELL::has_link(FPP_SYMBOL port) const {
    for (const FPP_LINK* link : m_links)
        if ((link->src() == this && link->src_port() == port) || (link->dst() == this && link->dst_port() == port))
            return true;
    return false;
}

void FPP_CELL::set_port_signal(FPP_SYMBOL port, int signal) {
    FPP_MEMENTO_MANAGER::note_edit();
    m_port_signals[port] = signal;
}

bool FPP_CELL::has_port_signal(FPP_SYMBOL port) const {
    return m_port_signals.count(port) != 0;
}

// A port without a signal is reported as an internal error.
int FPP_CELL::port_signal(FPP_SYMBOL port) const {
    std::map<FPP_SYMBOL, int>::const_iterator it = m_port_signals.find(port);
    if (it == m_port_signals.end()) MSG_INTERNAL_ERROR::report("has_port_signal(port)", "FPP", __FILE__, __LINE__);
    return it->second;
}

void FPP_CELL::set_region_constraint(FPP_REGION_CONSTRAINT* constraint) {
    FPP_MEMENTO_MANAGER::note_edit();
    // Setting the same pointer again returns early, so the cell never deletes the constraint it is
    // keeping; the cell owns it and deletes it on destruction.
    if (constraint == m_region_constraint) return;
    delete m_region_constraint;
    m_region_constraint = constraint;
}

bool FPP_CELL::place(FPP_LOCATION* location, int* code) {
    int local_code = PLACE_OK;
    // With no code pointer the result goes to a local, so callers may pass null. The order of the
    // checks below decides which code a failure reports.
    int& result = code ? *code : local_code;
    result = PLACE_OK;
    if (location == nullptr) {
        result = PLACE_NO_LOCATION;
        return false;
    }
    if (location->device() != m_design->device()) {
        result = PLACE_OTHER_DEVICE;
        return false;
    }
    const FPP_LOCATION* current = this->location();
    // Placing a cell where it already is succeeds and takes nothing more.
    if (current == location) return true;
    if (current != nullptr) {
        result = PLACE_ALREADY_PLACED;
        return false;
    }
    if (!location->has_type(m_type)) {
        result = PLACE_WRONG_TYPE;
        return false;
    }
    if (!location->get_cells().empty() && !location->is_shareable()) {
        result = PLACE_OCCUPIED;
        return false;
    }
    if (m_region_constraint != nullptr && !m_region_constraint->allows(location)) {
        result = PLACE_OUTSIDE_REGION;
        return false;
    }
    // Requirements take their resources one after another, so two requirements of one
    // name cannot both count on the last unit; a failure gives back what was taken.
    std::vector<FPP_RESOURCE*> providers;
    for (const FPP_REQUIREMENT& requirement : m_requirements) {
        FPP_RESOURCE* provider = nullptr;
        FPP_REQUIREMENT used = requirement;
        // Keeps the status of the last resource that failed; it stays CODE_NO_RESOURCE when the
        // location has no resource of this name.
        int code = FPP_REQUIREMENT::CODE_NO_RESOURCE;
        for (FPP_RESOURCE* resource : location->resources()) {
            if (resource->name() != requirement.name()) continue;
            int status = FPP_REQUIREMENT::CODE_SATISFIED;
            used = requirement;
            bool met = resource->satisfies(used, nullptr, &status);
            // An exhausted resource is retried with the reduced requirement from
            // fpp_requirement_left, but only when that changes the amount.
            if (!met && status == FPP_REQUIREMENT::CODE_EXHAUSTED) {
                used = fpp_requirement_left(this, requirement, resource);
                if (used.amount() != requirement.amount()) met = resource->satisfies(used, nullptr, &status);
            }
            if (met) {
                provider = resource;
                break;
            }
            code = status;
        }
        // An unmet requirement that may stay unmet has no provider.
        if (provider == nullptr && !fpp_requirement_may_go_unmet(requirement, code)) {
            // Earlier requirements give back their resources in reverse order before the failure
            // is reported.
            for (size_t i = providers.size(); i-- > 0;)
                if (providers[i] != nullptr) providers[i]->unuse(m_requirements[i]);
            result = PLACE_REQUIREMENT;
            return false;
        }
        if (provider != nullptr) provider->use(used);
        // A null provider is pushed too, so index i still matches m_requirements[i].
        providers.push_back(provider);
    }
    // The placement is stored only after every requirement is settled, and the location lists the
    // cell.
    PLACEMENT& placement = m_placement.modify();
    placement.location = location;
    placement.providers = providers;
    location->m_cells.modify().push_back(this);
    return true;
}

int FPP_CELL::remove_links(FPP_SYMBOL src_port, FPP_SYMBOL dst_port) {
    // All matching links are collected before any is removed, so the loop over m_links finishes
    // before the design removes links.
    std::vector<FPP_LINK*> doomed;
    for (FPP_LINK* link : m_links) {
        if (link->src_port() == src_port && link->dst_port() == dst_port) doomed.push_back(link);
    }
    for (FPP_LINK* link : doomed) m_design->remove_link(link);
    return static_cast<int>(doomed.size());
}

void FPP_CELL::unplace() {
    FPP_LOCATION* location = this->location();
    if (location == nullptr) return;
    // A route needs both of its cells where they are.
    for (const FPP_LINK* link : m_links) fpp_unroute_link(link);
    // The provider list is copied before resources are given back in reverse order and the
    // placement is cleared.
    const std::vector<FPP_RESOURCE*> providers = m_placement.get().providers;
    for (size_t i = providers.size(); i-- > 0;)
        if (providers[i] != nullptr) providers[i]->unuse(m_requirements[i]);
    std::vector<FPP_CELL*>& cells = location->m_cells.modify();
    // The cell must be on its location's list when placed, since the iterator from find is erased
    // without a check.
    cells.erase(std::find(cells.begin(), cells.end(), this));
    PLACEMENT& placement = m_placement.modify();
    placement.location = nullptr;
    placement.providers.clear();
}

void FPP_CELL::print(std::ostream& out) const {
    // Prints, for example, cell 3 "u1" type T payload 0 parent -1 unplaced; an unplaced cell gets
    // that last word in place of its location.
    out << "cell " << m_id << " \"" << m_name << "\" type " << fpp_symbol_text(m_type) << " payload " << m_payload
        << " parent " << (m_parent ? m_parent->m_id : -1);
    const FPP_LOCATION* location = this->location();
    if (location)
        out << " location " << location->id() << " \"" << location->name() << "\"";
    else
        out << " unplaced";
}
