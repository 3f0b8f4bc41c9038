// The periphery placer's module base class with the stage and callback defaults every
// module inherits, and the value classes its slots pass: requirements, links, resources.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_order.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"

class FPP_DEVICE;
class FPP_DESIGN;
class FPP_LOCATION;
class FPP_RR_NODE;
struct FPP_RR_NODE_LT;

// What a cell asks of the location it is placed on: `amount` of the resource named
// `name` with the value `value`. The kind is passed through to the resources.
class FPP_REQUIREMENT {
public:
    MEM_CLASS_NEW_DELETE(FPP_REQUIREMENT)

    // Why a resource does not satisfy a requirement; indexes code_desc.
    enum CODE {
        CODE_SATISFIED = 0,
        CODE_NOT_OFFERED = 1,
        CODE_VALUE_CONFLICT = 2,
        CODE_EXHAUSTED = 3,
        CODE_NO_RESOURCE = 4,
        CODE_MAX = 5
    };
    static const char* const code_desc[CODE_MAX];

    FPP_REQUIREMENT() : m_name(FPP_NULL), m_value(FPP_NULL), m_amount(0), m_kind(0) {}
    FPP_REQUIREMENT(FPP_SYMBOL name, FPP_SYMBOL value, int amount, int kind)
        : m_name(name), m_value(value), m_amount(amount), m_kind(kind) {}
    virtual ~FPP_REQUIREMENT() {}

    FPP_SYMBOL name() const { return m_name; }
    FPP_SYMBOL value() const { return m_value; }
    int amount() const { return m_amount; }
    int kind() const { return m_kind; }

private:
    FPP_SYMBOL m_name;
    FPP_SYMBOL m_value;
    int m_amount;
    int m_kind;
};

// A connection the placer must route: from an output port of the source cell to an
// input port of the destination cell. The design owns its links; cells list them.
class FPP_LINK {
public:
    MEM_CLASS_NEW_DELETE(FPP_LINK)

    // Why the placer could not route a link; indexes code_desc.
    enum CODE {
        CODE_ROUTED = 0,
        CODE_CONGESTED = 1,
        CODE_OVER_CAPACITY = 2,
        CODE_NO_PATH = 3,
        CODE_OUTSIDE_REGION = 4,
        CODE_INVALID_PORT = 5,
        CODE_MAX = 6
    };
    static const char* const code_desc[CODE_MAX];

    FPP_LINK(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port,
             const std::vector<FPP_SYMBOL>& symbols)
        : m_src(src), m_dst(dst), m_src_port(src_port), m_dst_port(dst_port), m_symbols(symbols) {}
    virtual ~FPP_LINK() {}

    FPP_CELL* src() const { return m_src; }
    FPP_CELL* dst() const { return m_dst; }
    FPP_SYMBOL src_port() const { return m_src_port; }
    FPP_SYMBOL dst_port() const { return m_dst_port; }
    const std::vector<FPP_SYMBOL>& symbols() const { return m_symbols; }

    // A new link in the design of its cells (at least one is needed, both of one design).
    static FPP_LINK* create(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port,
                            const std::vector<FPP_SYMBOL>& symbols);
    // The existing link with these cells and ports, else a new one.
    static FPP_LINK* create_unless_exists(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst,
                                          FPP_SYMBOL dst_port, const std::vector<FPP_SYMBOL>& symbols);
    // Whether a link joins `src` to `dst` on these ports; with `any_ports`, on any ports.
    static bool exists(FPP_CELL* src, FPP_CELL* dst, FPP_SYMBOL src_port, FPP_SYMBOL dst_port,
                       bool any_ports = false);

private:
    FPP_CELL* m_src;
    FPP_CELL* m_dst;
    FPP_SYMBOL m_src_port;
    FPP_SYMBOL m_dst_port;
    std::vector<FPP_SYMBOL> m_symbols;
};

// What a location offers to the requirements of the cells placed on it.
class FPP_RESOURCE {
public:
    virtual ~FPP_RESOURCE() {}
    virtual void set_owner(FPP_LOCATION* owner) = 0;
    virtual FPP_SYMBOL name() = 0;
    virtual const std::vector<FPP_SYMBOL>& values() = 0;
    virtual FPP_SYMBOL value(int index) = 0;
    virtual bool has_value(FPP_SYMBOL value) = 0;
    virtual int cost() { return 1; }
    virtual FPP_LOCATION* owner() = 0;
    virtual int get_remaining(FPP_SYMBOL value) = 0;
    // `status` receives an FPP_REQUIREMENT::CODE; `cost` the cost of using it.
    virtual bool satisfies(const FPP_REQUIREMENT& requirement, int* cost, int* status) = 0;
    virtual void use(const FPP_REQUIREMENT& requirement) = 0;
    virtual void unuse(const FPP_REQUIREMENT& requirement) = 0;
    virtual void write(std::ostream& out) = 0;
    virtual void read(std::istream& in) = 0;

    // `count` units of `value`, for at most `capacity` requirements at once.
    static FPP_RESOURCE* create_consumable(FPP_SYMBOL name, FPP_SYMBOL value, int count, int capacity);
    // One of the values, never used up: every requirement placed on it must agree on
    // the same value. `count` is what get_remaining reports for an acceptable value.
    static FPP_RESOURCE* create_constant(FPP_SYMBOL name, FPP_SYMBOL value, int count);
    static FPP_RESOURCE* create_constant(FPP_SYMBOL name, const std::vector<FPP_SYMBOL>& values, int count);
    // The pooled remainder of other resources of one name, used up through them. The
    // resources stay owned by their own locations.
    static FPP_RESOURCE* create_sum(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL value);
    // The same pool as a summary: it only checks that the pool is large enough.
    static FPP_RESOURCE* create_sum_constant(const std::vector<FPP_RESOURCE*>& resources, FPP_SYMBOL name);
    // Integer values from `low` to `high`, at most `max_values` different ones at once,
    // each use costing `cost`.
    static FPP_RESOURCE* create_range_option(FPP_SYMBOL name, int low, int high, int cost, int max_values);
    // Any value, one at a time: the cells placed on it must all carry the same value
    // (the id of the cell they belong with).
    static FPP_RESOURCE* create_cell(FPP_SYMBOL name);
};

// A periphery module: the host runs its stages to build the periphery device and design
// and asks its callbacks while it places. Every slot has the default a module inherits.
class FPP_MODULE {
public:
    FPP_MODULE() : m_device(nullptr), m_fpp_device(nullptr), m_design(nullptr), m_fpp_design(nullptr), m_id(-1) {}
    virtual ~FPP_MODULE() {}

    virtual void set_device(FPP_DEVICE* device) {
        if (device && (m_device || m_fpp_device))
            MSG_INTERNAL_ERROR::report("!device || (!m_device && !m_fpp_device)", "FPP", __FILE__, __LINE__);
        m_device = device;
        m_fpp_device = device;
    }
    virtual void set_design(FPP_DESIGN* design) {
        if (design && (m_design || m_fpp_design))
            MSG_INTERNAL_ERROR::report("!design || (!m_design && !m_fpp_design)", "FPP", __FILE__, __LINE__);
        m_design = design;
        m_fpp_design = design;
    }
    virtual bool is_required() { return true; }
    virtual bool create_device() { return true; }
    virtual bool validate_device() { return true; }
    virtual bool alter_device() { return true; }
    virtual bool cleanup_device() { return true; }
    virtual bool create_design() { return true; }
    virtual bool validate_design() { return true; }
    virtual bool alter_design() { return true; }
    virtual bool cleanup_design() { return true; }
    virtual bool pre_placement_legality_checks() { return true; }
    virtual bool modify_placement() { return true; }
    virtual bool post_process_legal_placement() { return true; }
    virtual bool create_pr_rcf_for_global_signals() { return false; }
    virtual bool auto_promote_io_std() { return true; }
    virtual int id() const { return m_id; }
    virtual const std::string& name() const {
        static const std::string s_name("FPP_MODULE");
        return s_name;
    }
    virtual int get_equivalence_class(FPP_CELL* cell) const {
        (void)cell;
        return -1;
    }
    virtual bool can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) {
        (void)cell;
        (void)location;
        (void)cost;
        (void)message;
        return true;
    }
    virtual bool move(FPP_CELL* cell, FPP_LOCATION* from, FPP_LOCATION* to, MSG_POST** message) {
        (void)cell;
        (void)from;
        (void)to;
        (void)message;
        return true;
    }
    virtual FPP_CELL* next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) {
        (void)cell;
        (void)cells;
        return nullptr;
    }
    virtual void sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
        (void)cell;
        (void)locations;
    }
    virtual void adjust_flexibility(FPP_CELL* cell, int& flexibility) {
        (void)cell;
        (void)flexibility;
    }
    virtual std::string guess_atom_name(FPP_CELL* cell) { return cell->name(); }
    virtual std::string user_cell_description(const FPP_CELL* cell) { return cell->name(); }
    virtual bool user_type_description(FPP_SYMBOL type, std::string& text) {
        (void)type;
        (void)text;
        return false;
    }
    virtual MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                             const std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>>& locations,
                                             bool* handled) {
        (void)locations;
        return user_error_requirement(cell, requirement, code, handled);
    }
    virtual MSG_POST* user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code, bool* handled) {
        (void)cell;
        (void)requirement;
        (void)code;
        (void)handled;
        return nullptr;
    }
    virtual MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) {
        (void)cell;
        (void)link;
        (void)code;
        (void)handled;
        return nullptr;
    }
    virtual MSG_POST* user_error_link(FPP_CELL* cell, FPP_LINK link, int code,
                                      std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>* nodes, bool* handled) {
        (void)nodes;
        return user_error_link(cell, link, code, handled);
    }
    virtual MSG_POST* user_error_port_signal(FPP_CELL* cell, int code, bool* handled) {
        (void)cell;
        (void)code;
        (void)handled;
        return nullptr;
    }

protected:
    FPP_DEVICE* m_device;
    FPP_DEVICE* m_fpp_device;
    FPP_DESIGN* m_design;
    FPP_DESIGN* m_fpp_design;

private:
    friend class FPP_ENV;
    int m_id;
};
