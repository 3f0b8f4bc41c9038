/*
 * Implements the routing nodes and the checkpointed list of a node's own routes. Nodes are made
 * through the device, which hands out their ids, and edges are kept twice, as fan-outs of one node
 * and fan-ins of the other. Structural edits call FPP_MEMENTO_MANAGER::note_edit, while the
 * routing state (the cost set and the signals passing) sits in a tracked value. A node's own
 * routes live in an FPP_ROUTE_LIST, made on the first route; its saved states hold only a count
 * until an erase makes them copy the routes.
 */
#include "host/fpp/fpp_rr_node.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_symbol.h"

// Each constructor raises it to the largest id seen, so s_max_id + 1 sizes the id-indexed scratch
// arrays of the searches.
int FPP_RR_NODE::s_max_id = -1;
uint64_t FPP_RR_NODE::s_cost_edits = 0;
// routes() returns this for nodes that never got a route list, so reading routes allocates
// nothing.
const std::vector<FPP_ROUTE> FPP_RR_NODE::s_no_routes;

// A saved state of a route list: the number of routes while only routes were added since,
// else the routes themselves.
class FPP_ROUTE_LIST::SAVED : public FPP_MEMENTO {
public:
    MEM_CLASS_NEW_DELETE(FPP_ROUTE_LIST_SAVED)
    SAVED(FPP_ROUTE_LIST* owner, size_t count) : m_owner(owner), m_count(count) {}
    // A state still counting is listed in its owner's m_counted; it takes itself out so that a
    // later erase does not write into freed memory.
    ~SAVED() override {
        if (m_counted) m_owner->forget(this);
    }
    SAVED(const SAVED&) = delete;
    SAVED& operator=(const SAVED&) = delete;
    void listen(FPP_MEMENTO_LISTENER* listener) override { (void)listener; }
    FPP_MEMENTO* clone() override {
        MSG_INTERNAL_ERROR::report("a saved route list is not saved again", "FPP", __FILE__, __LINE__);
        return nullptr;
    }
    void restore(FPP_MEMENTO* saved) override {
        (void)saved;
        MSG_INTERNAL_ERROR::report("a saved route list is not restored into", "FPP", __FILE__, __LINE__);
    }

    FPP_ROUTE_LIST* m_owner;
    size_t m_count;
    bool m_counted = true;
    std::vector<FPP_ROUTE> m_routes;
};

FPP_ROUTE_LIST::FPP_ROUTE_LIST() { FPP_MEMENTO_MANAGER::get_instance()->register_memento(this); }

FPP_ROUTE_LIST::~FPP_ROUTE_LIST() {
    if (FPP_MEMENTO_MANAGER::is_tracked(this)) FPP_MEMENTO_MANAGER::get_instance()->unregister_memento(this);
}

// Runs before every change, so listeners hear of it while the old routes are still in place.
void FPP_ROUTE_LIST::changing() {
    for (FPP_MEMENTO_LISTENER* listener : m_listeners) listener->memento_changing(this);
}

void FPP_ROUTE_LIST::append(FPP_ROUTE route) {
    changing();
    m_routes.push_back(std::move(route));
}

// Routes are only appended while counted states exist, so each count is at most the list's size.
// Taking a route out breaks that: saved at 3 routes, then 2 appended and route 1 erased, cutting
// back to 3 would keep a wrong route. So every counted state first copies its first m_count routes
// and stops counting.
void FPP_ROUTE_LIST::erase(size_t index) {
    if (index >= m_routes.size()) MSG_INTERNAL_ERROR::report("index < routes.size()", "FPP", __FILE__, __LINE__);
    changing();
    for (SAVED* saved : m_counted) {
        saved->m_routes.assign(m_routes.begin(), m_routes.begin() + static_cast<std::ptrdiff_t>(saved->m_count));
        saved->m_counted = false;
    }
    m_counted.clear();
    m_routes.erase(m_routes.begin() + static_cast<std::ptrdiff_t>(index));
}

// Saving costs the same whatever the number of routes: only the size is kept, and the state joins
// m_counted.
FPP_MEMENTO* FPP_ROUTE_LIST::clone() {
    SAVED* saved = new SAVED(this, m_routes.size());
    m_counted.push_back(saved);
    return saved;
}

// Listeners hear of the restore before the routes change. The state is deleted afterwards; if it
// still counted, its destructor takes it out of m_counted.
void FPP_ROUTE_LIST::restore(FPP_MEMENTO* saved) {
    SAVED* state = dynamic_cast<SAVED*>(saved);
    if (state == nullptr || state->m_owner != this)
        MSG_INTERNAL_ERROR::report("saved memento of the same kind", "FPP", __FILE__, __LINE__);
    for (FPP_MEMENTO_LISTENER* listener : m_listeners) listener->memento_restored(this, saved);
    if (state->m_counted) {
        // Only routes were added since: they go again.
        m_routes.erase(m_routes.begin() + static_cast<std::ptrdiff_t>(state->m_count), m_routes.end());
    } else {
        m_routes = std::move(state->m_routes);
    }
    delete state;
}

// Does nothing when the state is not found, as after erase has already emptied m_counted.
void FPP_ROUTE_LIST::forget(const SAVED* saved) {
    for (size_t i = m_counted.size(); i-- > 0;)
        if (m_counted[i] == saved) {
            m_counted.erase(m_counted.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Made lazily; routes() reads through the pointer and falls back to s_no_routes while it is null.
FPP_ROUTE_LIST& FPP_RR_NODE::route_list() {
    if (m_route_list == nullptr) m_route_list.reset(new FPP_ROUTE_LIST);
    return *m_route_list;
}

FPP_RR_NODE* FPP_RR_NODE::create(FPP_DEVICE* device) {
    if (device == nullptr) MSG_INTERNAL_ERROR::report("device != NULL", "FPP", __FILE__, __LINE__);
    // A free node: no location and port FPP_NULL, so it gets no name here.
    return device->add_rr_node(nullptr, FPP_NULL);
}

FPP_RR_NODE* FPP_RR_NODE::create(FPP_LOCATION* location, FPP_SYMBOL port) {
    if (location == nullptr) MSG_INTERNAL_ERROR::report("location != NULL", "FPP", __FILE__, __LINE__);
    FPP_RR_NODE* node = location->device()->add_rr_node(location, port);
    // Named "<location>.<port>"; appending to the location's list keeps the first node of a port
    // ahead of later ones.
    node->m_name = location->name() + "." + fpp_symbol_text(port);
    location->m_rr_nodes.push_back(node);
    return node;
}

FPP_RR_NODE::FPP_RR_NODE(FPP_DEVICE* device, FPP_LOCATION* location, FPP_SYMBOL port, int id)
    : m_id(id),
      m_base_cost(1),
      m_port(port),
      m_location(location),
      m_capacity(1),
      m_device(device),
      m_payload(-1),
      m_default_route(false) {
    if (id > s_max_id) s_max_id = id;
}

void FPP_RR_NODE::set_payload(int64_t payload) {
    FPP_MEMENTO_MANAGER::note_edit();
    const int64_t old_payload = m_payload;
    m_payload = payload;
    // The old payload is passed along so the device sees both the old and the new value.
    m_device->rr_node_payload_changed(this, old_payload);
}

FPP_BBOX FPP_RR_NODE::bbox() const {
    if (m_bbox.is_valid()) return m_bbox;
    if (m_location != nullptr) return m_location->bbox();
    return FPP_BBOX();
}

// Fan-in is mirrored on `to`. When the 17th fan-out arrives, all 17 are copied into the hash set;
// from then on, each new edge also goes into the set.
void FPP_RR_NODE::add_fanout(FPP_RR_NODE* to) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (to == nullptr) MSG_INTERNAL_ERROR::report("to != NULL", "FPP", __FILE__, __LINE__);
    if (to->m_device != m_device) MSG_INTERNAL_ERROR::report("to->device() == device()", "FPP", __FILE__, __LINE__);
    if (has_fanout(to)) return;
    m_fanout.push_back(to);
    to->m_fanin.push_back(this);
    if (m_fanout_set != nullptr) {
        m_fanout_set->nodes.insert(to);
    } else if (m_fanout.size() > s_fanout_set_threshold) {
        m_fanout_set.reset(new FANOUT_SET);
        m_fanout_set->nodes.insert(m_fanout.begin(), m_fanout.end());
    }
}

bool FPP_RR_NODE::has_fanout(const FPP_RR_NODE* to) const {
    if (m_fanout_set != nullptr) return m_fanout_set->nodes.count(to) != 0;
    return std::find(m_fanout.begin(), m_fanout.end(), to) != m_fanout.end();
}

// A missing edge is ignored. The hash set stays in use even if the fan-outs drop back below the
// threshold.
void FPP_RR_NODE::remove_fanout(FPP_RR_NODE* to) {
    FPP_MEMENTO_MANAGER::note_edit();
    std::vector<FPP_RR_NODE*>::iterator it = std::find(m_fanout.begin(), m_fanout.end(), to);
    if (it == m_fanout.end()) return;
    m_fanout.erase(it);
    if (m_fanout_set != nullptr) m_fanout_set->nodes.erase(to);
    to->m_fanin.erase(std::find(to->m_fanin.begin(), to->m_fanin.end(), this));
}

// Depth-first over fan-outs with ids as the seen set; seeding the start's id keeps a cycle back to
// this node from adding it. Located nodes are collected but not expanded, and free nodes are
// expanded but not collected.
void FPP_RR_NODE::get_downstream(FPP_RR_NODE_SET* result) const {
    if (result == nullptr) MSG_INTERNAL_ERROR::report("result != NULL", "FPP", __FILE__, __LINE__);
    std::set<int> seen{m_id};
    std::vector<const FPP_RR_NODE*> stack{this};
    while (!stack.empty()) {
        const FPP_RR_NODE* node = stack.back();
        stack.pop_back();
        for (FPP_RR_NODE* next : node->m_fanout) {
            if (!seen.insert(next->m_id).second) continue;
            if (next->m_location != nullptr) {
                result->insert(next);
            } else {
                stack.push_back(next);
            }
        }
    }
}

void FPP_RR_NODE::set_capacity(int capacity) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (capacity < 0) MSG_INTERNAL_ERROR::report("capacity >= 0", "FPP", __FILE__, __LINE__);
    m_capacity = capacity;
}

// The counter moves even when the cost is unchanged. An equal cost returns before modify(), so no
// change is recorded.
void FPP_RR_NODE::set_cost(int cost) {
    FPP_MEMENTO_MANAGER::note_edit();
    ++s_cost_edits;
    if (m_routing.get().has_cost && cost == m_routing.get().cost) return;
    ROUTING& routing = m_routing.modify();
    routing.has_cost = true;
    routing.cost = cost;
}

void FPP_RR_NODE::reset_cost() {
    FPP_MEMENTO_MANAGER::note_edit();
    ++s_cost_edits;
    if (m_routing.get().has_cost) m_routing.modify().has_cost = false;
}

void FPP_RR_NODE::add_default_dest(FPP_RR_NODE* dest) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (dest == nullptr) MSG_INTERNAL_ERROR::report("dest != NULL", "FPP", __FILE__, __LINE__);
    // Duplicates are not stored again, but the device is told on every call.
    if (std::find(m_default_dests.begin(), m_default_dests.end(), dest) == m_default_dests.end())
        m_default_dests.push_back(dest);
    m_device->default_dest_added(this);
}

void FPP_RR_NODE::mark(FPP_SYMBOL symbol) {
    FPP_MEMENTO_MANAGER::note_edit();
    if (!is_marked(symbol)) m_marks.push_back(symbol);
}

bool FPP_RR_NODE::is_marked(FPP_SYMBOL symbol) const {
    return std::find(m_marks.begin(), m_marks.end(), symbol) != m_marks.end();
}

// The first signal that arrived names the node, through the source cell of its first route that
// has a link with a source.
std::string FPP_RR_NODE::occupant_name() const {
    const std::vector<FPP_RR_NODE*>& sources = routed_sources();
    if (sources.empty()) return std::string();
    const FPP_RR_NODE* source = sources.front();
    for (const FPP_ROUTE& route : source->routes())
        if (route.link != nullptr && route.link->src() != nullptr) return route.link->src()->name();
    return source->name();
}

bool FPP_RR_NODE::is_source(const FPP_RR_NODE* source) const {
    const std::vector<FPP_RR_NODE*>& sources = m_routing.get().sources;
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

// Each call adds an entry without looking for the source, so a signal counts once only if the
// router occupies a node once per signal. The capacity check ignores the reservation.
void FPP_RR_NODE::occupy(FPP_RR_NODE* source) {
    if (source == nullptr) MSG_INTERNAL_ERROR::report("source != NULL", "FPP", __FILE__, __LINE__);
    if (get_occupancy() >= m_capacity)
        MSG_INTERNAL_ERROR::report("get_occupancy() < capacity()", "FPP", __FILE__, __LINE__);
    m_routing.modify().sources.push_back(source);
}

// Erases the one entry of `source`; a source that does not pass here is an internal error.
void FPP_RR_NODE::release(FPP_RR_NODE* source) {
    if (!is_source(source)) MSG_INTERNAL_ERROR::report("is_source(source)", "FPP", __FILE__, __LINE__);
    std::vector<FPP_RR_NODE*>& sources = m_routing.modify().sources;
    sources.erase(std::find(sources.begin(), sources.end(), source));
}

// The reservation is printed only when set, that is when it is not negative.
void FPP_RR_NODE::print(std::ostream& out) const {
    out << "rr_node " << m_id << " \"" << m_name << "\" port " << fpp_symbol_text(m_port) << " location "
        << (m_location ? m_location->id() : -1) << " payload " << m_payload << " capacity " << m_capacity << " cost "
        << cost() << " fanout";
    for (const FPP_RR_NODE* node : m_fanout) out << " " << node->m_id;
    for (const FPP_SYMBOL& symbol : m_marks) out << " mark " << fpp_symbol_text(symbol);
    if (m_reserved_for_source >= 0) out << " reserved_for " << m_reserved_for_source;
}
