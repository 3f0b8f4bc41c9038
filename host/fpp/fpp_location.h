// A location of the periphery device: a place for cells, usually one device block, with
// its types, resources and routing nodes. Locations form a graph in which a location may
// have several parents (a block that belongs to several clusters).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_tracked_value.h"
#include "host/mem/mem.h"

class FPP_CELL;
class FPP_DEVICE;
class FPP_RESOURCE;
class FPP_RR_NODE;

class FPP_LOCATION {
public:
    MEM_CLASS_NEW_DELETE(FPP_LOCATION)

    // A new location of `device`, owned by the device; ids follow creation order.
    static FPP_LOCATION* create(FPP_DEVICE* device);

    int id() const { return m_id; }
    FPP_DEVICE* device() const { return m_device; }
    const std::string& name() const { return m_name; }
    const char* cname() const { return m_name.c_str(); }
    void set_name(const std::string& name) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_name = name;
    }

    const std::vector<FPP_SYMBOL>& types() const { return m_types; }
    // The first type, FPP_NULL for none.
    FPP_SYMBOL type() const { return m_types.empty() ? FPP_NULL : m_types.front(); }
    bool has_type(FPP_SYMBOL type) const;
    void set_types(const std::vector<FPP_SYMBOL>& types);
    void add_type(FPP_SYMBOL type);

    // The GID, or -1.
    int64_t payload() const { return m_payload; }
    void set_payload(int64_t payload);

    int x() const { return m_x; }
    int y() const { return m_y; }
    int z() const { return m_z; }
    void set_coordinates(int x, int y, int z);
    // The box set on the location; else the point of its coordinates; else the union of
    // its children's boxes; else an invalid box.
    FPP_BBOX bbox() const;
    void set_bbox(const FPP_BBOX& box) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_bbox = box;
    }

    // A shareable location may hold several cells at once.
    bool is_shareable() const { return m_shareable; }
    void set_shareable(bool shareable) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_shareable = shareable;
    }

    const std::vector<FPP_LOCATION*>& parents() const { return m_parents; }
    const std::vector<FPP_LOCATION*>& children() const { return m_children; }
    // Makes `child` a child of this location; adding a child again changes nothing.
    void add_child(FPP_LOCATION* child);
    // This location and those above it, nearest first, each once, of the type
    // (FPP_NULL: every type).
    std::vector<FPP_LOCATION*> ancestors(FPP_SYMBOL type) const;
    // Whether this is `other` or lies below it.
    bool is_below(const FPP_LOCATION* other) const;
    // This location and those below it, in pre-order, each once, of the type.
    std::vector<FPP_LOCATION*> descendants(FPP_SYMBOL type) const;
    // This location and those above it that hold resource(name, value).
    std::vector<FPP_LOCATION*> ancestors_with_resource(FPP_SYMBOL name, FPP_SYMBOL value) const;
    // The direct parents named `name`, in parent order: those of that type, and those
    // that offer a resource of that name whose value is `filter` (FPP_NULL: any value).
    std::vector<FPP_LOCATION*> parent_locations(FPP_SYMBOL name, FPP_SYMBOL filter) const;
    // The children of the type, in child order.
    std::vector<FPP_LOCATION*> children_of_type(FPP_SYMBOL type) const;

    // Every resource offered here, owned or shared, in the order added.
    const std::vector<FPP_RESOURCE*>& resources() const { return m_resources; }
    std::vector<FPP_RESOURCE*> resources(FPP_SYMBOL name) const;
    // The first resource of the name that has the value (FPP_NULL: any value), or null.
    FPP_RESOURCE* resource(FPP_SYMBOL name, FPP_SYMBOL value) const;
    bool has_resource(FPP_SYMBOL name) const;
    // Whether it offers the resource DUAL_PURPOSE_PROGRAMMING_PAD (a pad that the device's
    // configuration may still want), or shares a child with a location that does (the
    // differential cluster of such a pad).
    bool is_dual_purpose_pad() const { return m_dual_purpose_pad; }
    // With `own` the location becomes the resource's owner and deletes it; without, it
    // only offers a resource that another location owns.
    void add_resource(FPP_RESOURCE* resource, bool own);

    // The first routing node of a port, or null.
    FPP_RR_NODE* rr_node(FPP_SYMBOL port) const;
    const std::vector<FPP_RR_NODE*>& rr_nodes() const { return m_rr_nodes; }

    // The cells placed here, in the order they were placed.
    const std::vector<FPP_CELL*>& get_cells() const { return m_cells.get(); }

    // One line: id, name, types, payload and coordinates.
    void print(std::ostream& out) const;

private:
    friend class FPP_CELL;
    friend class FPP_DEVICE;
    friend class FPP_RR_NODE;
    template <class CONTAINER>
    friend void mem_stl_delete_all_pointers(CONTAINER& container);

    FPP_LOCATION(FPP_DEVICE* device, int id);
    ~FPP_LOCATION();
    FPP_LOCATION(const FPP_LOCATION&) = delete;
    FPP_LOCATION& operator=(const FPP_LOCATION&) = delete;

    // What fitting and placing a cell read come first, so that a look at a location
    // touches two cache lines: id, room, type and resources in the first, the cells
    // placed in the second.
    int m_id;
    bool m_shareable;
    bool m_one_type;          // exactly one type
    bool m_dual_purpose_pad;
    bool m_offers_dual_purpose_pad;
    FPP_SYMBOL m_first_type;  // m_types.front() while there is one
    std::vector<FPP_RESOURCE*> m_resources;
    FPP_TRACKED_VALUE<std::vector<FPP_CELL*>> m_cells;
    std::vector<FPP_SYMBOL> m_types;
    std::vector<FPP_RR_NODE*> m_rr_nodes;
    std::vector<FPP_LOCATION*> m_children;
    std::vector<FPP_LOCATION*> m_parents;
    FPP_DEVICE* m_device;
    std::string m_name;
    int64_t m_payload;
    int m_x;
    int m_y;
    int m_z;
    FPP_BBOX m_bbox;
    std::vector<FPP_RESOURCE*> m_owned_resources;
};
