// The periphery device: the locations and routing nodes that the modules' device stages
// build, owned here and listed in creation order.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/mem/mem.h"

class FPP_LOCATION;
class FPP_NODE_SEARCH;
class FPP_RESOURCE;
class FPP_RR_NODE;

class FPP_DEVICE {
public:
    MEM_CLASS_NEW_DELETE(FPP_DEVICE)

    FPP_DEVICE();
    ~FPP_DEVICE();
    FPP_DEVICE(const FPP_DEVICE&) = delete;
    FPP_DEVICE& operator=(const FPP_DEVICE&) = delete;

    const std::vector<FPP_LOCATION*>& locations() const { return m_locations; }
    // The locations that have the type (FPP_NULL: all), by id.
    std::vector<FPP_LOCATION*> locations(FPP_SYMBOL type) const;
    // The location with the payload (the lowest id when several have it), or null;
    // with `must_exist` a missing one is an internal error.
    FPP_LOCATION* location_by_payload(int64_t payload, bool must_exist = false) const;

    // The ids of the locations with a resource of the name that lists the value, and
    // of those with a resource of the name open to any value (one that lists none);
    // each list ascending. Kept as resources are added, so propagations need not scan
    // the device (a resource's name and values do not change once it is made).
    const std::vector<int>& locations_listing(FPP_SYMBOL name, FPP_SYMBOL value) const;
    const std::vector<int>& locations_open_to(FPP_SYMBOL name) const;
    // Whether a resource of the name reads what its parts have left (a sum that hands out
    // nothing of its own): only through such a resource do a cell's placed descendants
    // count for its fit.
    bool is_summed(FPP_SYMBOL name) const { return m_summed_names.count(name) != 0; }
    // The ids of the locations holding the resource or a sum drawing on it, ascending;
    // kept as resources are added, so that a propagation's re-check after each placement
    // need not index the whole device.
    const std::vector<int>& locations_sharing(const FPP_RESOURCE* resource) const;

    // Every (parent id, child id) of the location hierarchy, in the order the children
    // were added: the hierarchy in one array, read without visiting the locations.
    const std::vector<std::pair<int, int>>& child_links() const { return m_child_links; }

    const std::vector<FPP_RR_NODE*>& rr_nodes() const { return m_rr_nodes; }
    FPP_RR_NODE* rr_node_by_payload(int64_t payload) const;
    // The nodes that have default destinations, by id.
    const std::vector<FPP_RR_NODE*>& rr_nodes_with_default_dests() const { return m_rr_nodes_with_default_dests; }

    // Routing nodes that the router treats as one bundle of parallel wires.
    void add_bundle(const std::vector<FPP_RR_NODE*>& nodes);
    const std::vector<std::vector<FPP_RR_NODE*>>& bundles() const { return m_bundles; }
    // The nodes interchangeable with `node`, itself among them: the first bundle that
    // holds it, in the bundle's order; empty when no bundle does.
    const std::vector<FPP_RR_NODE*>& rr_node_group(const FPP_RR_NODE* node) const;

    // The router's scratch space for this device's nodes.
    FPP_NODE_SEARCH* node_search() const;

    // Every location with its resources and every routing node, one per line.
    void write(std::ostream& out) const;
    // The same into `file_name` in the dump folder; false when it cannot be written.
    bool write_to_file(const std::string& file_name) const;

private:
    friend class FPP_LOCATION;
    friend class FPP_RR_NODE;

    FPP_LOCATION* add_location();
    FPP_RR_NODE* add_rr_node(FPP_LOCATION* location, FPP_SYMBOL port);
    void type_added(FPP_LOCATION* location, FPP_SYMBOL type);
    void type_removed(FPP_LOCATION* location, FPP_SYMBOL type);
    void resource_added(FPP_LOCATION* location, FPP_RESOURCE* resource);
    void child_added(FPP_LOCATION* parent, FPP_LOCATION* child);
    void location_payload_changed(FPP_LOCATION* location, int64_t old_payload);
    void rr_node_payload_changed(FPP_RR_NODE* node, int64_t old_payload);
    void default_dest_added(FPP_RR_NODE* node);

    std::vector<FPP_LOCATION*> m_locations;
    std::vector<FPP_RR_NODE*> m_rr_nodes;
    std::map<FPP_SYMBOL, std::vector<FPP_LOCATION*>> m_locations_by_type;
    struct SYMBOL_PAIR_HASH {
        size_t operator()(const std::pair<FPP_SYMBOL, FPP_SYMBOL>& key) const {
            return FPP_SYMBOL_HASH()(key.first) * 1000003u ^ FPP_SYMBOL_HASH()(key.second);
        }
    };
    // For look-up only; nothing iterates them.
    std::unordered_map<std::pair<FPP_SYMBOL, FPP_SYMBOL>, std::vector<int>, SYMBOL_PAIR_HASH> m_listing;
    std::unordered_map<FPP_SYMBOL, std::vector<int>, FPP_SYMBOL_HASH> m_open_to;
    std::unordered_set<FPP_SYMBOL, FPP_SYMBOL_HASH> m_summed_names;
    // Per resource, the index of its list of sharers: a host resource keeps it itself;
    // only a resource of another kind is hashed.
    std::vector<int>& sharers_of(FPP_RESOURCE* resource);
    std::vector<std::vector<int>> m_sharer_lists;
    std::unordered_map<const FPP_RESOURCE*, int> m_other_sharers;
    uint64_t m_serial;
    // Hashed, for look-up only: the modules ask per location and node, and an ordered
    // map's walk down a tree of the whole device missed the cache at every level.
    // The objects of one payload in id order: nearly always one, which needs no list.
    template <class T>
    struct PAYLOAD_HOLDERS {
        T* first = nullptr;  // null only while `rest` is empty
        std::vector<T*> rest;
        void insert(T* object);
        void erase(T* object);
    };
    std::unordered_map<int64_t, PAYLOAD_HOLDERS<FPP_LOCATION>> m_locations_by_payload;
    std::unordered_map<int64_t, PAYLOAD_HOLDERS<FPP_RR_NODE>> m_rr_nodes_by_payload;
    std::vector<FPP_RR_NODE*> m_rr_nodes_with_default_dests;
    std::vector<std::pair<int, int>> m_child_links;
    std::vector<std::vector<FPP_RR_NODE*>> m_bundles;
    // Node id to the index of the first bundle that holds it.
    std::map<int, size_t> m_bundle_of_node;
    mutable FPP_NODE_SEARCH* m_node_search;
};
