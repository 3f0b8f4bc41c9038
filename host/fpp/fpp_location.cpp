/*
 * Keeps one device location's types, resources and links to parent and child locations, and
 * answers queries over the graph those links form. Each mutator first moves the global edit count
 * through FPP_MEMENTO_MANAGER::note_edit, then changes its fields and reports to the owning device
 * through callbacks such as type_added, child_added and resource_added. The graph queries walk a
 * chain of single parents directly and switch to a breadth- or depth-first search only where a
 * location has several parents. m_one_type and m_first_type cache the single-type case for
 * has_type, and add_resource and add_child set the dual-purpose pad flags. Resources added as
 * owned are deleted with the location.
 */
#include "host/fpp/fpp_location.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_fit.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"

FPP_LOCATION* FPP_LOCATION::create(FPP_DEVICE* device) {
    if (device == nullptr) MSG_INTERNAL_ERROR::report("device != NULL", "FPP", __FILE__, __LINE__);
    // The constructor is private and FPP_DEVICE is a friend, so the device builds the location,
    // gives it its id and keeps it.
    return device->add_location();
}

// Payload and coordinates start at -1, which bbox() reads as no coordinates; m_first_type keeps
// its default, since has_type reads it only while m_one_type is true.
FPP_LOCATION::FPP_LOCATION(FPP_DEVICE* device, int id)
    : m_id(id),
      m_shareable(false),
      m_one_type(false),
      m_dual_purpose_pad(false),
      m_offers_dual_purpose_pad(false),
      m_device(device),
      m_payload(-1),
      m_x(-1),
      m_y(-1),
      m_z(-1) {}

FPP_LOCATION::~FPP_LOCATION() {
    // Only resources added with own are in m_owned_resources; those the location merely offers
    // stay with the location that owns them.
    mem_stl_delete_all_pointers(m_owned_resources);
}

bool FPP_LOCATION::has_type(FPP_SYMBOL type) const {
    // Most locations have one type: kept in the object, it costs no look at the list.
    if (m_one_type) return m_first_type == type;
    return std::find(m_types.begin(), m_types.end(), type) != m_types.end();
}

// Removals are reported first, for old types absent from the new list, and the new list is then
// added one type at a time. Example: old {A, B}, new {B, C}: type_removed(A), then add_type(B) and
// add_type(C), each reaching type_added since m_types was emptied; a type repeated in the new list
// is added once.
void FPP_LOCATION::set_types(const std::vector<FPP_SYMBOL>& types) {
    FPP_MEMENTO_MANAGER::note_edit();
    // A copy, because m_types is cleared before the old types are walked.
    const std::vector<FPP_SYMBOL> old_types = m_types;
    m_types.clear();
    // Without this, has_type would still answer from the old cached first type, and add_type could
    // skip a new type equal to it.
    m_one_type = false;
    for (const FPP_SYMBOL& type : old_types)
        if (std::find(types.begin(), types.end(), type) == types.end()) m_device->type_removed(this, type);
    for (const FPP_SYMBOL& type : types) add_type(type);
}

void FPP_LOCATION::add_type(FPP_SYMBOL type) {
    FPP_MEMENTO_MANAGER::note_edit();
    // A type already held changes nothing more, though the edit count has moved already.
    if (has_type(type)) return;
    m_types.push_back(type);
    // Recomputed after every push: once there are two types, has_type falls back to searching the
    // list.
    m_first_type = m_types.front();
    m_one_type = m_types.size() == 1;
    m_device->type_added(this, type);
}

void FPP_LOCATION::set_payload(int64_t payload) {
    FPP_MEMENTO_MANAGER::note_edit();
    const int64_t old_payload = m_payload;
    m_payload = payload;
    // The device gets the old payload beside the location, which already holds the new one.
    m_device->location_payload_changed(this, old_payload);
}

void FPP_LOCATION::set_coordinates(int x, int y, int z) {
    // Coordinates reach no device callback; bbox() reads them on each call.
    FPP_MEMENTO_MANAGER::note_edit();
    m_x = x;
    m_y = y;
    m_z = z;
}

// Nothing is cached: a location with neither box nor coordinates unites its children's boxes,
// recursively, on each call. Example: children at points (2, 3) and (5, 1) give the union of the
// boxes (2, 3, 2, 3) and (5, 1, 5, 1).
FPP_BBOX FPP_LOCATION::bbox() const {
    if (m_bbox.is_valid()) return m_bbox;
    // A coordinate of -1 means unset; z is not tested, so x and y alone make the point.
    if (m_x != -1 && m_y != -1) return FPP_BBOX(m_x, m_y, m_x, m_y);
    FPP_BBOX box;
    for (const FPP_LOCATION* child : m_children) box = box.united(child->bbox());
    return box;
}

bool FPP_LOCATION::is_below(const FPP_LOCATION* other) const {
    // Up the chain of single parents without a list; the general walk only from a
    // location of several parents.
    const FPP_LOCATION* location = this;
    // The loop steps to front() only after the empty check has returned for a location with no
    // parents, so reaching a root ends the walk with false.
    for (; location->m_parents.size() <= 1; location = location->m_parents.front()) {
        if (location == other) return true;
        if (location->m_parents.empty()) return false;
    }
    // Breadth first over the locations above, in lists kept from call to call: the placer
    // asks this of every candidate it weighs, and a new list each time cost an allocation.
    thread_local std::vector<const FPP_LOCATION*> s_queue;
    // s_seen holds, per location id, the epoch that last saw it, so a new call needs no clearing:
    // only entries equal to the current epoch count as seen. Ids must be below locations().size()
    // to index it.
    thread_local std::vector<unsigned> s_seen;
    thread_local unsigned s_epoch = 0;
    const size_t locations = m_device->locations().size();
    // The device may have gained locations since the last call; new entries are 0, an epoch never
    // in use.
    if (s_seen.size() < locations) s_seen.resize(locations, 0);
    // When the counter wraps to 0, the value that marks unseen, every entry is cleared and
    // counting restarts at 1.
    if (++s_epoch == 0) {
        std::fill(s_seen.begin(), s_seen.end(), 0u);
        s_epoch = 1;
    }
    s_queue.clear();
    s_queue.push_back(location);
    s_seen[static_cast<size_t>(location->m_id)] = s_epoch;
    // next walks the queue as it grows, so s_queue serves both as the queue and as the record of
    // visit order.
    for (size_t next = 0; next < s_queue.size(); ++next) {
        const FPP_LOCATION* at = s_queue[next];
        if (at == other) return true;
        for (const FPP_LOCATION* parent : at->m_parents) {
            unsigned& seen = s_seen[static_cast<size_t>(parent->m_id)];
            if (seen == s_epoch) continue;
            seen = s_epoch;
            s_queue.push_back(parent);
        }
    }
    return false;
}

// The checks run before anything changes: a null or foreign child is an internal error, and a
// child already held returns early.
void FPP_LOCATION::add_child(FPP_LOCATION* child) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (child == nullptr) MSG_INTERNAL_ERROR::report("child != NULL", "FPP", __FILE__, __LINE__);
    if (child->m_device != m_device)
        MSG_INTERNAL_ERROR::report("child->device() == device()", "FPP", __FILE__, __LINE__);
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) return;
    // If this location is the child or lies below it, the new edge would close a cycle in the
    // parent graph.
    if (is_below(child))
        MSG_INTERNAL_ERROR::report("child is not an ancestor of its parent", "FPP", __FILE__, __LINE__);
    // Sharing a child with a parent that offers the dual-purpose pad flags this location; the
    // other parents are not changed here.
    for (const FPP_LOCATION* other : child->m_parents)
        if (other->m_offers_dual_purpose_pad) m_dual_purpose_pad = true;
    m_children.push_back(child);
    // Both directions are kept; a child's parents are in the order of the add_child calls that
    // named it.
    child->m_parents.push_back(this);
    m_device->child_added(this, child);
}

// Example: this location has parent P, P has parents Q and R, and both of those have parent S. The
// chain loop adds this location and moves to P; the queue then adds P, Q, R and S, and S, queued
// from Q, is skipped when R meets it.
std::vector<FPP_LOCATION*> FPP_LOCATION::ancestors(FPP_SYMBOL type) const {
    std::vector<FPP_LOCATION*> result;
    // A chain of single parents comes first in breadth-first order, and nothing above
    // can lead back into it: it needs no queue.
    const FPP_LOCATION* location = this;
    for (; location->m_parents.size() <= 1; location = location->m_parents.front()) {
        // const_cast because the method is const but returns pointers that callers may change.
        if (type.is_null() || location->has_type(type)) result.push_back(const_cast<FPP_LOCATION*>(location));
        if (location->m_parents.empty()) return result;
    }
    // Breadth first, so that nearer ancestors come first. The queue is every location
    // seen; it is short, so it is searched rather than kept in a set, until it is not.
    std::vector<const FPP_LOCATION*> queue(1, location);
    std::set<int> seen;
    for (size_t next = 0; next < queue.size(); ++next) {
        const FPP_LOCATION* at = queue[next];
        if (type.is_null() || at->has_type(type)) result.push_back(const_cast<FPP_LOCATION*>(at));
        for (FPP_LOCATION* parent : at->m_parents) {
            // Below 32 entries the queue itself is searched; at 32 the set is filled once from the
            // queue and is then used alone, since it stays non-empty.
            if (queue.size() < 32) {
                if (std::find(queue.begin(), queue.end(), parent) != queue.end()) continue;
            } else {
                if (seen.empty())
                    for (const FPP_LOCATION* each : queue) seen.insert(each->m_id);
                if (!seen.insert(parent->m_id).second) continue;
            }
            queue.push_back(parent);
        }
    }
    return result;
}

// Children are pushed in reverse so that the first child pops first, giving pre-order. Only
// locations with several parents are checked against seen, by id; any other location is reached
// through its single parent, which is met once.
std::vector<FPP_LOCATION*> FPP_LOCATION::descendants(FPP_SYMBOL type) const {
    std::vector<FPP_LOCATION*> result;
    std::vector<const FPP_LOCATION*> stack(1, this);
    // Only a location of several parents can be met twice; most have one.
    std::set<int> seen;
    while (!stack.empty()) {
        const FPP_LOCATION* location = stack.back();
        stack.pop_back();
        // The check comes on pop, so a shared location may sit on the stack twice but is reported
        // and expanded once.
        if (location->m_parents.size() > 1 && !seen.insert(location->m_id).second) continue;
        if (type.is_null() || location->has_type(type)) result.push_back(const_cast<FPP_LOCATION*>(location));
        for (std::vector<FPP_LOCATION*>::const_reverse_iterator it = location->m_children.rbegin();
             it != location->m_children.rend(); ++it)
            stack.push_back(*it);
    }
    return result;
}

std::vector<FPP_LOCATION*> FPP_LOCATION::ancestors_with_resource(FPP_SYMBOL name, FPP_SYMBOL value) const {
    std::vector<FPP_LOCATION*> result;
    // ancestors(FPP_NULL) includes this location, nearest first, so the result keeps that order.
    for (FPP_LOCATION* location : ancestors(FPP_NULL))
        if (location->resource(name, value) != nullptr) result.push_back(location);
    return result;
}

std::vector<FPP_LOCATION*> FPP_LOCATION::parent_locations(FPP_SYMBOL name, FPP_SYMBOL filter) const {
    std::vector<FPP_LOCATION*> result;
    for (FPP_LOCATION* parent : m_parents)
        if (parent->has_type(name) || parent->resource(name, filter) != nullptr) result.push_back(parent);
    return result;
}

std::vector<FPP_LOCATION*> FPP_LOCATION::children_of_type(FPP_SYMBOL type) const {
    std::vector<FPP_LOCATION*> result;
    for (FPP_LOCATION* child : m_children)
        if (type.is_null() || child->has_type(type)) result.push_back(child);
    return result;
}

std::vector<FPP_RESOURCE*> FPP_LOCATION::resources(FPP_SYMBOL name) const {
    std::vector<FPP_RESOURCE*> result;
    for (FPP_RESOURCE* resource : m_resources)
        if (resource->name() == name) result.push_back(resource);
    return result;
}

FPP_RESOURCE* FPP_LOCATION::resource(FPP_SYMBOL name, FPP_SYMBOL value) const {
    for (FPP_RESOURCE* resource : m_resources)
        if (resource->name() == name && (value.is_null() || resource->has_value(value))) return resource;
    return nullptr;
}

bool FPP_LOCATION::has_resource(FPP_SYMBOL name) const {
    for (FPP_RESOURCE* resource : m_resources)
        if (resource->name() == name) return true;
    return false;
}

void FPP_LOCATION::add_resource(FPP_RESOURCE* resource, bool own) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (resource == nullptr) MSG_INTERNAL_ERROR::report("resource != NULL", "FPP", __FILE__, __LINE__);
    if (std::find(m_resources.begin(), m_resources.end(), resource) != m_resources.end())
        MSG_INTERNAL_ERROR::report("resource added to a location once", "FPP", __FILE__, __LINE__);
    m_resources.push_back(resource);
    // Offering the pad flags this location and every location that shares a child with it; this
    // location is itself among the parents of each of its children.
    if (resource->name() == fpp_dual_purpose_pad_symbol()) {
        m_offers_dual_purpose_pad = true;
        m_dual_purpose_pad = true;
        for (const FPP_LOCATION* child : m_children)
            for (FPP_LOCATION* sharer : child->m_parents) sharer->m_dual_purpose_pad = true;
    }
    if (own) {
        // Ownership is checked only with own, so a resource can be offered by many locations but
        // owned, and deleted, by one.
        if (resource->owner() != nullptr)
            MSG_INTERNAL_ERROR::report("resource->owner() == NULL", "FPP", __FILE__, __LINE__);
        resource->set_owner(this);
        m_owned_resources.push_back(resource);
    }
    // The device hears of the resource once the location's lists and flags already hold it.
    m_device->resource_added(this, resource);
}

FPP_RR_NODE* FPP_LOCATION::rr_node(FPP_SYMBOL port) const {
    for (FPP_RR_NODE* node : m_rr_nodes)
        if (node->port() == port) return node;
    return nullptr;
}

void FPP_LOCATION::print(std::ostream& out) const {
    // Example line: location 7 "<name>" types <type> payload -1 xyz 3 4 0 exclusive cells 0, with
    // no newline after the cell count.
    out << "location " << m_id << " \"" << m_name << "\" types";
    for (const FPP_SYMBOL& type : m_types) out << " " << fpp_symbol_text(type);
    out << " payload " << m_payload << " xyz " << m_x << " " << m_y << " " << m_z
        << (m_shareable ? " shareable" : " exclusive") << " cells " << get_cells().size();
}
