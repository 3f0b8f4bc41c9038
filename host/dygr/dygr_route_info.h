// The routing graph of a die: routing elements, by GID, by element type and index, and
// by element type, position and index, with their fan-outs and fan-ins.
#pragma once

#include <deque>
#include <string>

#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"
#include "host/dygr/dygr_position_map.h"

class DYGR_ROUTE_ELEMENT {
public:
    MEM_CLASS_NEW_DELETE(DYGR_ROUTE_ELEMENT)

    DYGR_ROUTE_ELEMENT(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM element, short x, short y, int z, int index, int length)
        : m_gid(gid), m_element(element), m_x(x), m_y(y), m_z(z), m_index(index), m_length(length) {}

    DEV_GLOBAL_ID get_global_id() const { return m_gid; }
    DEV_ELEMENT_ENUM get_element_enum() const { return m_element; }
    short get_x() const { return m_x; }
    short get_y() const { return m_y; }
    int get_z() const { return m_z; }
    int get_index() const { return m_index; }
    // Grid steps the wire spans; 0 for the element of a block port.
    int get_length() const { return m_length; }
    // Fan-outs in the order they were connected; fan-ins in ascending GID order.
    const DEV_GID_VECTOR& get_fanouts() const { return m_fanouts; }
    const DEV_GID_VECTOR& get_fanins() const { return m_fanins; }
    // The first fan-out whose edge only duplicates another path (the device keeps it for
    // timing, not connectivity); -1 when every edge is needed.
    DEV_GLOBAL_ID get_first_purely_redundant_edge() const {
        return m_redundant_fanouts.empty() ? DEV_ILLEGAL_GLOBAL_ID : m_redundant_fanouts.front();
    }

private:
    friend class DYGR_ROUTE_INFO;

    DEV_GLOBAL_ID m_gid;
    DEV_ELEMENT_ENUM m_element;
    short m_x;
    short m_y;
    int m_z;
    int m_index;
    int m_length;
    DEV_GID_VECTOR m_fanouts;
    DEV_GID_VECTOR m_fanins;
    DEV_GID_VECTOR m_redundant_fanouts;
};

class DYGR_PLACE_INFO;

class DYGR_ROUTE_INFO {
public:
    MEM_CLASS_NEW_DELETE(DYGR_ROUTE_INFO)

    DYGR_ROUTE_INFO() = default;
    ~DYGR_ROUTE_INFO();
    DYGR_ROUTE_INFO(const DYGR_ROUTE_INFO&) = delete;
    DYGR_ROUTE_INFO& operator=(const DYGR_ROUTE_INFO&) = delete;

    bool is_data_loaded() const { return m_data_loaded; }

    int get_num_route_elements() const { return static_cast<int>(m_elements.size()); }
    int get_num_edges() const { return m_num_edges; }
    int get_num_element(DEV_ELEMENT_ENUM element) const;
    // -1 when there is no such routing element.
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int index) const;
    DEV_GLOBAL_ID get_global_id(DEV_ELEMENT_ENUM element, int x, int y, int z, int index) const;
    // Null for a GID that is not a routing element of the die.
    const DYGR_ROUTE_ELEMENT* get_route_element(DEV_GLOBAL_ID gid) const;
    // Element types that have routing elements, ascending.
    DEV_VECTOR<DEV_ELEMENT_ENUM> get_route_element_enums() const;
    // "RE <gid> E<element> X<x>Y<y>Z<z>I<index>L<length>"; empty for a GID that is not
    // a routing element.
    std::string get_string_representation(DEV_GLOBAL_ID gid) const;
    // The block-level component of a routing element: the kind of the first block (by
    // GID) at the element's position, and the element's type name with its index
    // ("TYPE[n]"). False, the outputs untouched, for a GID that is no routing element or
    // one where no block stands.
    bool get_blc_identifiers(DEV_GLOBAL_ID gid, DEV_ELEMENT_ENUM* blc_element, std::string* blc_name) const;
    // The blocks the element positions are looked up in; set by the die.
    void set_place_info(const DYGR_PLACE_INFO* place_info) { m_place_info = place_info; }

    // For the builder of the die. Routing elements get consecutive GIDs from 2^31.
    DEV_GLOBAL_ID add_route_element(DEV_ELEMENT_ENUM element, int x, int y, int z, int index, int length);
    // A second edge between the same two elements, or an edge from an element to
    // itself, is an internal error.
    void add_edge(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to, bool purely_redundant = false);
    // A fan-out entry of -1: a wire whose far end the die does not model. Readers of
    // fan-out lists meet it as the database hands it out.
    void add_open_fanout(DEV_GLOBAL_ID from);
    // Hands every fan-out of `from` to `to`, which has none yet.
    void move_fanouts(DEV_GLOBAL_ID from, DEV_GLOBAL_ID to);
    void set_data_loaded();
    void set_data_unloaded() { m_data_loaded = false; }

private:
    DYGR_ROUTE_ELEMENT* edit_route_element(DEV_GLOBAL_ID gid);
    // The element's key in the map by position.
    DYGR_POSITION_KEY position_of(DEV_GLOBAL_ID gid) const;

    bool m_data_loaded = false;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    int m_num_edges = 0;
    // By GID less the first; a deque keeps the elements where they are as more are
    // added, without an allocation each.
    std::deque<DYGR_ROUTE_ELEMENT, MEM_STL_ALLOCATOR<DYGR_ROUTE_ELEMENT>> m_elements;
    // Indexed by element type: callers walk a type's elements by index, and each answer
    // must cost no search.
    DEV_VECTOR<DEV_GID_VECTOR> m_elements_by_type = DEV_VECTOR<DEV_GID_VECTOR>(DEV_ELEMENT_MAX);
    DYGR_POSITION_MAP m_elements_by_position;
};
