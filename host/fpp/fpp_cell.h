// A cell of the periphery design: something the placer puts on one location, usually
// for one netlist atom, with its requirements, links, port signals and region constraint.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_tracked_value.h"
#include "host/mem/mem.h"

class FPP_DESIGN;
class FPP_LINK;
class FPP_LOCATION;
class FPP_MODULE;
class FPP_REGION_CONSTRAINT;
class FPP_REQUIREMENT;
class FPP_RESOURCE;

// The payload of a cell that stands for no atom.
constexpr int64_t FPP_UNUSED_CELL_PAYLOAD = -1;

class FPP_CELL {
public:
    MEM_CLASS_NEW_DELETE(FPP_CELL)

    // Why place() refused.
    enum PLACE_CODE {
        PLACE_OK = 0,
        PLACE_NO_LOCATION = 1,
        PLACE_WRONG_TYPE = 2,
        PLACE_OCCUPIED = 3,
        PLACE_OUTSIDE_REGION = 4,
        PLACE_REQUIREMENT = 5,
        PLACE_ALREADY_PLACED = 6,
        PLACE_OTHER_DEVICE = 7
    };

    // A new cell of `design`, owned by the design, created for `module`.
    static FPP_CELL* create(FPP_DESIGN* design, FPP_MODULE* module);

    int id() const { return m_id; }
    const std::string& name() const { return m_name; }
    const char* cname() const { return m_name.c_str(); }
    void set_name(const std::string& name) {
        FPP_MEMENTO_MANAGER::note_edit();
        m_name = name;
    }
    FPP_SYMBOL type() const { return m_type; }
    void set_type(FPP_SYMBOL type);
    // The atom id, or FPP_UNUSED_CELL_PAYLOAD.
    int64_t payload() const { return m_payload; }
    void set_payload(int64_t payload);
    FPP_DESIGN* design() const { return m_design; }
    FPP_MODULE* module() const { return m_module; }
    // The module that owns the cell from now on: the placer asks its callbacks
    // (can_likely_place, sort_locations, ...) for the cell.
    void set_module(FPP_MODULE* module) {
        m_module = module;
        m_handed = true;
    }
    // The module the cell was handed to with set_module, else null: only such a module
    // answers for the cell's equivalence class; the module that merely made a cell is
    // never asked.
    FPP_MODULE* handed_module() const { return m_handed ? m_module : nullptr; }
    // Modules that have a stake in the cell besides the one that made it (the module of
    // a pin's I/O, for instance); registering a module again changes nothing.
    void register_module(FPP_MODULE* module);
    // In the order they registered.
    const std::vector<FPP_MODULE*>& registered_modules() const { return m_registered_modules; }

    FPP_CELL* parent() const { return m_parent; }
    const std::vector<FPP_CELL*>& children() const { return m_children; }
    // The children of the type (FPP_NULL: every child), in the order they were added.
    std::vector<FPP_CELL*> children(FPP_SYMBOL type) const;
    // Makes `child` a child of this cell; adding a child again changes nothing.
    void add_child(FPP_CELL* child);
    // This cell and the cells below it, in pre-order, of the type (FPP_NULL: every type).
    std::vector<FPP_CELL*> descendants(FPP_SYMBOL type) const;
    // The first cell of the type below this one, in pre-order; null when there is none.
    FPP_CELL* contained_cell(FPP_SYMBOL type) const;
    // The nearest of this cell and its ancestors with the type, or null.
    FPP_CELL* ancestor(FPP_SYMBOL type) const;
    // The cells of the type one link away, in id order: the far ends of the links
    // leaving this cell (with `descend`, leaving it or a cell below it, the tree walked
    // breadth first) and, with `fanins`, of the links entering them; with `enclosing`, a
    // far end also stands for the nearest cell of the type that holds it (a counter for
    // its PLL group). Cells of the walked tree are never found.
    std::vector<FPP_CELL*> connected_cells(FPP_SYMBOL type, bool descend, bool fanins, bool enclosing) const;

    const std::vector<FPP_REQUIREMENT>& requirements() const { return m_requirements; }
    bool has_requirement(FPP_SYMBOL name) const;
    // The first requirement of the name; a requirement named FPP_NULL when there is none.
    FPP_REQUIREMENT requirement(FPP_SYMBOL name) const;
    // The cell keeps its own copy.
    void add_requirement(const FPP_REQUIREMENT& requirement);
    // Removes every requirement of the name and value; a placed cell gives back what
    // their resources provided. The number removed.
    int remove_requirement(FPP_SYMBOL name, FPP_SYMBOL value);

    // Links leaving or entering the cell, in creation order.
    const std::vector<FPP_LINK*>& links() const { return m_links; }
    // Copies of the links on `port` of this cell.
    std::vector<FPP_LINK> links(FPP_SYMBOL port) const;
    bool has_link(FPP_SYMBOL port) const;
    // Deletes the cell's links that leave `src_port` and enter `dst_port` (the cell at
    // either end), unrouted first; the number removed.
    int remove_links(FPP_SYMBOL src_port, FPP_SYMBOL dst_port);

    // The signal on an input port; cells merged on one location must agree on it.
    void set_port_signal(FPP_SYMBOL port, int signal);
    bool has_port_signal(FPP_SYMBOL port) const;
    int port_signal(FPP_SYMBOL port) const;
    const std::map<FPP_SYMBOL, int>& port_signals() const { return m_port_signals; }

    // The cell takes ownership; a previous constraint is deleted.
    void set_region_constraint(FPP_REGION_CONSTRAINT* constraint);
    FPP_REGION_CONSTRAINT* region_constraint() const { return m_region_constraint; }

    FPP_LOCATION* location() const { return m_placement.get().location; }
    // The resource that provides each requirement while the cell is placed, by
    // requirement index (null for one that went unmet).
    const std::vector<FPP_RESOURCE*>& providers() const { return m_placement.get().providers; }
    // Places the cell on `location` when the location has the cell's type, has room for
    // it, lies in its region and its resources satisfy every requirement, which they
    // then provide. Placing a cell again where it is succeeds and changes nothing.
    bool place(FPP_LOCATION* location, int* code = nullptr);
    // Takes the cell off its location, gives its resources back and unroutes its links.
    void unplace();

    // One line: id, name, type, payload and location.
    void print(std::ostream& out) const;

private:
    friend class FPP_DESIGN;
    friend class FPP_LINK;
    template <class CONTAINER>
    friend void mem_stl_delete_all_pointers(CONTAINER& container);

    struct PLACEMENT {
        FPP_LOCATION* location = nullptr;
        // The resource that provides each requirement, by requirement index.
        std::vector<FPP_RESOURCE*> providers;
    };

    FPP_CELL(FPP_DESIGN* design, FPP_MODULE* module, int id);
    ~FPP_CELL();
    FPP_CELL(const FPP_CELL&) = delete;
    FPP_CELL& operator=(const FPP_CELL&) = delete;

    // What propagation and placement read of every cell come first, so that a pass over
    // the cells touches two cache lines of each: id, type, tree, module, region and
    // requirements in the first, the placement in the second.
    int m_id;
    FPP_SYMBOL m_type;
    FPP_CELL* m_parent;
    FPP_MODULE* m_module;
    FPP_REGION_CONSTRAINT* m_region_constraint;
    bool m_handed;
    std::vector<FPP_REQUIREMENT> m_requirements;
    FPP_TRACKED_VALUE<PLACEMENT> m_placement;
    std::vector<FPP_CELL*> m_children;
    std::vector<FPP_LINK*> m_links;
    std::vector<FPP_MODULE*> m_registered_modules;
    FPP_DESIGN* m_design;
    int64_t m_payload;
    std::string m_name;
    std::map<FPP_SYMBOL, int> m_port_signals;
};

// Orders cells by id.
struct FPP_CELL_SORTER {
    bool operator()(const FPP_CELL* a, const FPP_CELL* b) const {
        if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
        return a->id() < b->id();
    }
};

#include "fitter/h/fpp_module_export.h"
