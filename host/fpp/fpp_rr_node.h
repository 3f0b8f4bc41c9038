// A routing node of the periphery device: a port of a location or a free wire, with its
// edges, capacity and cost, and the routes that currently pass through it.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_tracked_value.h"
#include "host/mem/mem.h"

class FPP_DEVICE;
class FPP_LINK;
class FPP_LOCATION;
class FPP_RR_NODE;
struct FPP_RR_NODE_LT;
using FPP_RR_NODE_SET = std::set<FPP_RR_NODE*, FPP_RR_NODE_LT, MEM_STL_ALLOCATOR<FPP_RR_NODE*>>;

// One route of the signal of a source node: the nodes from the source node to `dest`,
// both included. A route made for no link (a null `link`) is a default route.
struct FPP_ROUTE {
    const FPP_LINK* link = nullptr;
    FPP_RR_NODE* dest = nullptr;
    std::vector<FPP_RR_NODE*> nodes;
};

// The reservation that admits no signal.
constexpr int FPP_RESERVED_FOR_NONE = 2147483647;

// The routes of a node's own signal, in the order they were made, checkpointed for the
// memento manager. A route is mostly added, so a saved state first keeps only how many
// there were: a copy of every route of a clock at each try cost as much as the clock has
// sinks. Before a route is taken out, such states get the routes they stand for.
class FPP_ROUTE_LIST : public FPP_MEMENTO {
public:
    MEM_CLASS_NEW_DELETE(FPP_ROUTE_LIST)
    FPP_ROUTE_LIST();
    ~FPP_ROUTE_LIST() override;
    FPP_ROUTE_LIST(const FPP_ROUTE_LIST&) = delete;
    FPP_ROUTE_LIST& operator=(const FPP_ROUTE_LIST&) = delete;

    const std::vector<FPP_ROUTE>& get() const { return m_routes; }
    void append(FPP_ROUTE route);
    void erase(size_t index);

    void listen(FPP_MEMENTO_LISTENER* listener) override { m_listeners.push_back(listener); }
    FPP_MEMENTO* clone() override;
    void restore(FPP_MEMENTO* saved) override;

private:
    class SAVED;
    void changing();
    void forget(const SAVED* saved);

    std::vector<FPP_ROUTE> m_routes;
    std::vector<FPP_MEMENTO_LISTENER*> m_listeners;
    // The saved states that keep a count alone, oldest first.
    std::vector<SAVED*> m_counted;
};

class FPP_RR_NODE {
public:
    MEM_CLASS_NEW_DELETE(FPP_RR_NODE)

    // The largest id handed out so far, -1 before the first node.
    static int s_max_id;

    // A free node of `device` (no location, no port).
    static FPP_RR_NODE* create(FPP_DEVICE* device);
    // A new node of `port` on `location`, named after both; a location may hold several
    // nodes of one port, the first of which answers `rr_node`.
    static FPP_RR_NODE* create(FPP_LOCATION* location, FPP_SYMBOL port);

    int id() const { return m_id; }
    FPP_DEVICE* device() const { return m_device; }
    const std::string& name() const { return m_name; }
    const char* cname() const { return m_name.c_str(); }
    void set_name(const std::string& name) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_name = name;
    }
    FPP_SYMBOL port() const { return m_port; }
    FPP_LOCATION* location() const { return m_location; }
    // The GID of the routing element, or -1.
    int64_t payload() const { return m_payload; }
    void set_payload(int64_t payload);
    // The area the node serves: the box set on it, else its location's box, else an
    // invalid box.
    FPP_BBOX bbox() const;
    void set_bbox(const FPP_BBOX& box) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_bbox = box;
    }

    const std::vector<FPP_RR_NODE*>& fanin() const { return m_fanin; }
    const std::vector<FPP_RR_NODE*>& fanout() const { return m_fanout; }
    // Adds the edge from this node to `to`; an edge that exists is not added again.
    void add_fanout(FPP_RR_NODE* to);
    bool has_fanout(const FPP_RR_NODE* to) const;
    void remove_fanout(FPP_RR_NODE* to);
    // Adds to `result` the ports (nodes with a location) this node reaches through its
    // fan-outs: free nodes are passed through, a port ends the path. The node itself is
    // never added.
    void get_downstream(FPP_RR_NODE_SET* result) const;

    // How many signals may pass through the node at once (1 unless set).
    int capacity() const { return m_capacity; }
    void set_capacity(int capacity);

    // INT_MAX closes the node: no new route enters it. The cost set last, else the
    // base cost.
    int cost() const { return m_routing.get().has_cost ? m_routing.get().cost : m_base_cost; }
    void set_cost(int cost);
    // Back to the base cost.
    void reset_cost();
    // A count that set_cost and reset_cost move: equal counts mean no cost was set in
    // between (the placer learns so whether a module's callback changed the graph).
    static uint64_t cost_edits() { return s_cost_edits; }
    // Belongs to the device, not to a placement: rolling a placement back keeps it.
    int base_cost() const { return m_base_cost; }
    void set_base_cost(int cost) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_base_cost = cost;
    }

    // Where a route from this node goes when its net has no real destination.
    const std::vector<FPP_RR_NODE*>& default_dests() const { return m_default_dests; }
    void add_default_dest(FPP_RR_NODE* dest);
    // The node lies on the default route of the ports it feeds.
    bool is_default_route() const { return m_default_route; }
    void set_default_route() {
        FPP_MEMENTO_MANAGER::note_edit();
        m_default_route = true;
    }

    // Only the signal of the source node of that id may pass through the node
    // (FPP_RESERVED_FOR_NONE: none at all); -1, the default, lets every signal pass.
    // Belongs to the device, like the base cost.
    int reserved_for_source() const { return m_reserved_for_source; }
    void reserve_for_source(int source_id) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_reserved_for_source = source_id;
    }
    bool admits_source(const FPP_RR_NODE* source) const {
        return m_reserved_for_source < 0 || (source != nullptr && source->id() == m_reserved_for_source);
    }

    // A link that carries one of the node's marks may not be routed through it.
    void mark(FPP_SYMBOL symbol);
    bool is_marked(FPP_SYMBOL symbol) const;
    const std::vector<FPP_SYMBOL>& marks() const { return m_marks; }

    // The signals routed through the node: one source node per signal, however many of
    // its routes pass here, in the order they came (fpp_route.h).
    int get_occupancy() const { return static_cast<int>(m_routing.get().sources.size()); }
    const std::vector<FPP_RR_NODE*>& routed_sources() const { return m_routing.get().sources; }
    bool is_source(const FPP_RR_NODE* source) const;
    // The name of the signal that holds the node: the source cell of the first signal
    // routed through it (the source node's name when its routes serve no link); empty
    // while the node is free.
    std::string occupant_name() const;
    // The signal of `source` passes through the node; beyond the capacity is an internal error.
    void occupy(FPP_RR_NODE* source);
    // The signal of `source` leaves the node.
    void release(FPP_RR_NODE* source);

    // The routes of this node's own signal, in the order they were made.
    const std::vector<FPP_ROUTE>& routes() const { return m_route_list ? m_route_list->get() : s_no_routes; }

    // One line: id, name, port, location, payload, capacity, cost and fan-out ids.
    void print(std::ostream& out) const;

private:
    friend class FPP_DEVICE;
    friend class FPP_ROUTER;
    template <class CONTAINER>
    friend void mem_stl_delete_all_pointers(CONTAINER& container);

    struct ROUTING {
        bool has_cost = false;
        int cost = 1;
        std::vector<FPP_RR_NODE*> sources;
    };
    // Made with the node's first route: most nodes never carry a signal of their own.
    FPP_ROUTE_LIST& route_list();

    FPP_RR_NODE(FPP_DEVICE* device, FPP_LOCATION* location, FPP_SYMBOL port, int id);
    ~FPP_RR_NODE() = default;
    FPP_RR_NODE(const FPP_RR_NODE&) = delete;
    FPP_RR_NODE& operator=(const FPP_RR_NODE&) = delete;

    // What searches of the graph read come first: id, base cost, port and location in
    // the first cache line, the fan-outs and the cost set in the second.
    int m_id;
    int m_base_cost;
    FPP_SYMBOL m_port;
    FPP_LOCATION* m_location;
    int m_capacity;
    int m_reserved_for_source = -1;
    std::vector<FPP_RR_NODE*> m_fanout;
    FPP_TRACKED_VALUE<ROUTING> m_routing;
    std::vector<FPP_RR_NODE*> m_fanin;
    std::vector<FPP_SYMBOL> m_marks;
    FPP_DEVICE* m_device;
    int64_t m_payload;
    std::string m_name;
    FPP_BBOX m_bbox;
    std::vector<FPP_RR_NODE*> m_default_dests;
    bool m_default_route;

    // Nodes that fan out across the device made the duplicate check of each new edge a
    // walk of all the others: past a few fan-outs, they are also kept in a hash set.
    static constexpr size_t s_fanout_set_threshold = 16;
    struct FANOUT_SET {
        MEM_CLASS_NEW_DELETE(FANOUT_SET)
        std::unordered_set<const FPP_RR_NODE*, std::hash<const FPP_RR_NODE*>, std::equal_to<const FPP_RR_NODE*>,
                           MEM_STL_ALLOCATOR<const FPP_RR_NODE*>>
            nodes;
    };
    std::unique_ptr<FANOUT_SET> m_fanout_set;
    std::unique_ptr<FPP_ROUTE_LIST> m_route_list;
    static uint64_t s_cost_edits;
    static const std::vector<FPP_ROUTE> s_no_routes;
};

// Orders routing nodes by id.
struct FPP_RR_NODE_LT {
    bool operator()(const FPP_RR_NODE* a, const FPP_RR_NODE* b) const {
        if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
        return a->id() < b->id();
    }
};
