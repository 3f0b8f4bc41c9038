/*
 * Builds the periphery device and its lookup indexes. Locations and routing nodes take ids equal
 * to their positions in the owning vectors. The private *_added and *_changed methods, open to
 * FPP_LOCATION and FPP_RR_NODE, keep the by-type, payload, listing, open-to, summed-name and
 * sharer indexes current as those objects are filled in. sharers_of caches a host resource's list
 * index on the resource itself, tagged with this device's serial, and hashes any other resource by
 * pointer.
 */
#include "host/fpp/fpp_device.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <ostream>

#include "fitter/h/fpp_module_export.h"
#include "host/fio/fio_dump.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_order.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"

namespace {

// Tells devices apart where a pointer could be reused by a later device.
uint64_t s_fpp_device_serials = 0;

}  // namespace

// Serials start at 1, so 0 in a host resource's m_sharers_device means no device has claimed it.
FPP_DEVICE::FPP_DEVICE() : m_serial(++s_fpp_device_serials), m_node_search(nullptr) {}

FPP_DEVICE::~FPP_DEVICE() {
    delete m_node_search;
    mem_stl_delete_all_pointers(m_rr_nodes);
    mem_stl_delete_all_pointers(m_locations);
}

std::vector<FPP_LOCATION*> FPP_DEVICE::locations(FPP_SYMBOL type) const {
    if (type.is_null()) return m_locations;
    std::map<FPP_SYMBOL, std::vector<FPP_LOCATION*>>::const_iterator it = m_locations_by_type.find(type);
    return it == m_locations_by_type.end() ? std::vector<FPP_LOCATION*>() : it->second;
}

FPP_LOCATION* FPP_DEVICE::location_by_payload(int64_t payload, bool must_exist) const {
    const auto it = m_locations_by_payload.find(payload);
    // Erasing every holder leaves the entry with a null first, which counts as missing.
    if (it != m_locations_by_payload.end() && it->second.first != nullptr) return it->second.first;
    if (must_exist) MSG_INTERNAL_ERROR::report("location_by_payload(payload) != NULL", "FPP", __FILE__, __LINE__);
    return nullptr;
}

FPP_RR_NODE* FPP_DEVICE::rr_node_by_payload(int64_t payload) const {
    const auto it = m_rr_nodes_by_payload.find(payload);
    return it == m_rr_nodes_by_payload.end() ? nullptr : it->second.first;
}

void FPP_DEVICE::add_bundle(const std::vector<FPP_RR_NODE*>& nodes) {
    FPP_MEMENTO_MANAGER::note_edit();
    // Every node is checked before any is recorded.
    for (const FPP_RR_NODE* node : nodes)
        if (node == nullptr || node->device() != this)
            MSG_INTERNAL_ERROR::report("bundle node of this device", "FPP", __FILE__, __LINE__);
    // emplace does not overwrite, so a node put in bundles 0 and 2 maps to 0.
    for (const FPP_RR_NODE* node : nodes) m_bundle_of_node.emplace(node->id(), m_bundles.size());
    m_bundles.push_back(nodes);
}

const std::vector<FPP_RR_NODE*>& FPP_DEVICE::rr_node_group(const FPP_RR_NODE* node) const {
    static const std::vector<FPP_RR_NODE*> s_none;
    if (node == nullptr) return s_none;
    std::map<int, size_t>::const_iterator it = m_bundle_of_node.find(node->id());
    // The reference points into m_bundles, so a later add_bundle may reallocate it.
    return it == m_bundle_of_node.end() ? s_none : m_bundles[it->second];
}

FPP_NODE_SEARCH* FPP_DEVICE::node_search() const {
    // Made on first use; the member is mutable so this const accessor can create it.
    if (m_node_search == nullptr) m_node_search = new FPP_NODE_SEARCH();
    return m_node_search;
}

FPP_LOCATION* FPP_DEVICE::add_location() {
    FPP_LOCATION* location = new FPP_LOCATION(this, static_cast<int>(m_locations.size()));
    m_locations.push_back(location);
    return location;
}

FPP_RR_NODE* FPP_DEVICE::add_rr_node(FPP_LOCATION* location, FPP_SYMBOL port) {
    FPP_RR_NODE* node = new FPP_RR_NODE(this, location, port, static_cast<int>(m_rr_nodes.size()));
    m_rr_nodes.push_back(node);
    return node;
}

void FPP_DEVICE::type_added(FPP_LOCATION* location, FPP_SYMBOL type) {
    fpp_insert_by_id(m_locations_by_type[type], location);
}

void FPP_DEVICE::type_removed(FPP_LOCATION* location, FPP_SYMBOL type) {
    fpp_erase_from(m_locations_by_type[type], location);
}

namespace {

// Keeps `ids` ascending without repeats; locations mostly arrive in id order.
void fpp_add_id(std::vector<int>& ids, int id) {
    // Appending covers ids above the last; otherwise back() is not below id, so lower_bound stays
    // short of end: for {2, 5, 9}, id 5 adds nothing and id 4 goes before 5.
    if (ids.empty() || ids.back() < id) {
        ids.push_back(id);
        return;
    }
    const std::vector<int>::iterator at = std::lower_bound(ids.begin(), ids.end(), id);
    if (*at != id) ids.insert(at, id);
}

const std::vector<int> s_no_ids;

}  // namespace

std::vector<int>& FPP_DEVICE::sharers_of(FPP_RESOURCE* resource) {
    FPP_HOST_RESOURCE* host = dynamic_cast<FPP_HOST_RESOURCE*>(resource);
    // A host tagged with this serial reads its list directly, and an untagged one is claimed with
    // a new list; any other resource, including a host claimed by another device, goes through
    // m_other_sharers.
    if (host != nullptr && host->m_sharers_device == m_serial) return m_sharer_lists[host->m_sharers_index];
    if (host != nullptr && host->m_sharers_device == 0) {
        host->m_sharers_device = m_serial;
        host->m_sharers_index = static_cast<int>(m_sharer_lists.size());
        // The reference lives in a vector, so it holds only until the next list is added.
        return m_sharer_lists.emplace_back();
    }
    // A new list is created only when the resource was not yet hashed.
    const auto [it, added] = m_other_sharers.emplace(resource, static_cast<int>(m_sharer_lists.size()));
    if (added) m_sharer_lists.emplace_back();
    return m_sharer_lists[it->second];
}

void FPP_DEVICE::resource_added(FPP_LOCATION* location, FPP_RESOURCE* resource) {
    const FPP_HOST_RESOURCE* host = dynamic_cast<const FPP_HOST_RESOURCE*>(resource);
    // The location shares the resource and each of its parts, so locations_sharing of a part
    // includes the hosts that draw on it.
    fpp_add_id(sharers_of(resource), location->id());
    if (host != nullptr)
        for (FPP_RESOURCE* part : host->parts()) fpp_add_id(sharers_of(part), location->id());
    if (host != nullptr && host->reads_parts()) m_summed_names.insert(resource->name());
    // A non-host or non-listing resource is indexed as open to any value; a listing host goes
    // under each (name, value) pair and never into m_open_to.
    if (host == nullptr || !host->lists_values()) {
        fpp_add_id(m_open_to[resource->name()], location->id());
        return;
    }
    for (const FPP_SYMBOL& value : resource->values())
        fpp_add_id(m_listing[std::make_pair(resource->name(), value)], location->id());
}

void FPP_DEVICE::child_added(FPP_LOCATION* parent, FPP_LOCATION* child) {
    m_child_links.emplace_back(parent->id(), child->id());
}

const std::vector<int>& FPP_DEVICE::locations_listing(FPP_SYMBOL name, FPP_SYMBOL value) const {
    const auto it = m_listing.find(std::make_pair(name, value));
    return it == m_listing.end() ? s_no_ids : it->second;
}

const std::vector<int>& FPP_DEVICE::locations_open_to(FPP_SYMBOL name) const {
    const auto it = m_open_to.find(name);
    return it == m_open_to.end() ? s_no_ids : it->second;
}

const std::vector<int>& FPP_DEVICE::locations_sharing(const FPP_RESOURCE* resource) const {
    const FPP_HOST_RESOURCE* host = dynamic_cast<const FPP_HOST_RESOURCE*>(resource);
    // Nothing is claimed here: an untagged host or an unknown resource falls through to the hash,
    // and a miss gives the empty list.
    if (host != nullptr && host->m_sharers_device == m_serial) return m_sharer_lists[host->m_sharers_index];
    const auto it = m_other_sharers.find(resource);
    return it == m_other_sharers.end() ? s_no_ids : m_sharer_lists[it->second];
}

void FPP_DEVICE::location_payload_changed(FPP_LOCATION* location, int64_t old_payload) {
    // -1 means no payload and is never indexed.
    if (old_payload != -1) m_locations_by_payload[old_payload].erase(location);
    if (location->payload() != -1) m_locations_by_payload[location->payload()].insert(location);
}

void FPP_DEVICE::rr_node_payload_changed(FPP_RR_NODE* node, int64_t old_payload) {
    if (old_payload != -1) m_rr_nodes_by_payload[old_payload].erase(node);
    if (node->payload() != -1) m_rr_nodes_by_payload[node->payload()].insert(node);
}

template <class T>
void FPP_DEVICE::PAYLOAD_HOLDERS<T>::insert(T* object) {
    // first holds the lowest id; re-inserting it changes nothing, and a lower newcomer swaps in:
    // first 8, then insert 3, gives first 3 and rest {8}.
    if (first == nullptr) {
        first = object;
        return;
    }
    if (object == first) return;
    if (object->id() < first->id()) std::swap(first, object);
    fpp_insert_by_id(rest, object);
}

template <class T>
void FPP_DEVICE::PAYLOAD_HOLDERS<T>::erase(T* object) {
    // Removing first promotes rest's front, the next lowest id; with rest empty, first turns null
    // but the entry stays.
    if (object != first) {
        fpp_erase_from(rest, object);
    } else if (rest.empty()) {
        first = nullptr;
    } else {
        first = rest.front();
        rest.erase(rest.begin());
    }
}

void FPP_DEVICE::default_dest_added(FPP_RR_NODE* node) {
    fpp_insert_by_id(m_rr_nodes_with_default_dests, node);
}

void FPP_DEVICE::write(std::ostream& out) const {
    out << "periphery device: " << m_locations.size() << " locations, " << m_rr_nodes.size() << " routing nodes, "
        << m_bundles.size() << " bundles\n";
    for (const FPP_LOCATION* location : m_locations) {
        location->print(out);
        out << "\n  parents";
        for (const FPP_LOCATION* parent : location->parents()) out << " " << parent->id();
        out << "\n  children";
        for (const FPP_LOCATION* child : location->children()) out << " " << child->id();
        out << "\n";
        for (FPP_RESOURCE* resource : location->resources()) {
            out << "  resource " << fpp_symbol_text(resource->name()) << " owner "
                << (resource->owner() ? resource->owner()->id() : -1) << "\n  ";
            resource->write(out);
        }
    }
    for (const FPP_RR_NODE* node : m_rr_nodes) {
        node->print(out);
        out << "\n";
    }
    for (size_t i = 0; i < m_bundles.size(); ++i) {
        out << "bundle " << i;
        for (const FPP_RR_NODE* node : m_bundles[i]) out << " " << node->id();
        out << "\n";
    }
}

bool FPP_DEVICE::write_to_file(const std::string& file_name) const {
    std::ostringstream out;
    write(out);
    return fio_write_dump_file(file_name, out.str(), false);
}
