// The routing of the placed design: routing-element nodes, each driven through its one
// input terminal by the node before it, and for each routed atom input the routing
// terminal equivalent to it, driven by the last node of its route.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NETLIST;
class CDB_RE_NODE;
class DYGR_ROUTE_ELEMENT;

enum CDB_RE_TYPE : int {
    CDB_RE_LEIM_ENUM = 445,
    CDB_RE_ROWCLKSEL = 600,
    CDB_RE_GLOBAL_LOCAL_SEL = 602,
    CDB_RE_LEIMSEL = 603,
    CDB_RE_M10K_INPUT = 819,
    // No routing element at all: what a constant input has.
    CDB_RE_UNROUTED = 1459,
};

class CDB_RE_ITERM {
public:
    MEM_CLASS_NEW_DELETE(CDB_RE_ITERM)
    explicit CDB_RE_ITERM(CDB_RE_NODE* node) : m_node(node) {}

    // The node the terminal belongs to; null for the terminal equivalent to an atom input.
    CDB_RE_NODE* get_my_node() const { return m_node; }
    // The node driving the terminal; null when nothing does.
    CDB_RE_NODE* get_source() const { return m_source; }
    void set_source(CDB_RE_NODE* source) { m_source = source; }

private:
    CDB_RE_NODE* m_node;
    CDB_RE_NODE* m_source = nullptr;
};

class CDB_RE_NODE {
public:
    MEM_CLASS_NEW_DELETE(CDB_RE_NODE)
    // A node for the die's routing element `gid`, or for the element `route_element`
    // refers to when the GID is not known directly.
    CDB_RE_NODE(CDB_RE_TYPE type, DEV_GLOBAL_ID gid, const DYGR_ROUTE_ELEMENT* route_element)
        : m_type(type), m_gid(gid), m_route_element(route_element), m_iterm(this) {}
    CDB_RE_NODE(const CDB_RE_NODE&) = delete;
    CDB_RE_NODE& operator=(const CDB_RE_NODE&) = delete;

    CDB_RE_TYPE get_re_type() const { return m_type; }
    // DEV_ILLEGAL_GLOBAL_ID when the node was made from its routing element only.
    DEV_GLOBAL_ID get_global_id() const { return m_gid; }
    // Null when the node was made from its GID only.
    const DYGR_ROUTE_ELEMENT* get_route_element() const { return m_route_element; }
    CDB_RE_ITERM* get_single_iterm() { return &m_iterm; }
    const CDB_RE_ITERM* get_single_iterm() const { return &m_iterm; }

private:
    CDB_RE_TYPE m_type;
    DEV_GLOBAL_ID m_gid;
    const DYGR_ROUTE_ELEMENT* m_route_element;
    CDB_RE_ITERM m_iterm;
};

// The routing of one atom netlist; while it lives, the netlist's atom inputs find
// their routing terminals through cdb_get_equivalent_re_iterm.
class CDB_RE_NETLIST {
public:
    MEM_CLASS_NEW_DELETE(CDB_RE_NETLIST)

    // A second routing for the same atom netlist is an internal error.
    explicit CDB_RE_NETLIST(const CDB_ATOM_NETLIST* atom_netlist);
    ~CDB_RE_NETLIST();
    CDB_RE_NETLIST(const CDB_RE_NETLIST&) = delete;
    CDB_RE_NETLIST& operator=(const CDB_RE_NETLIST&) = delete;

    CDB_RE_NODE* add_node(CDB_RE_TYPE type, DEV_GLOBAL_ID gid, const DYGR_ROUTE_ELEMENT* route_element = nullptr);
    // `from` drives `to`, replacing what drove it.
    void connect(CDB_RE_NODE* from, CDB_RE_NODE* to) { to->get_single_iterm()->set_source(from); }
    // Routes an atom input of the netlist: its routing terminal, driven by `last`. A
    // terminal of another netlist's atom is an internal error.
    CDB_RE_ITERM* route_atom_input(const CDB_ATOM_ITERM* iterm, CDB_RE_NODE* last);
    // Null for an input that is not routed.
    CDB_RE_ITERM* get_equivalent_re_iterm(const CDB_ATOM_ITERM* iterm) const;

    // The routing of an atom netlist; null when it has none.
    static CDB_RE_NETLIST* find(const CDB_ATOM_NETLIST* atom_netlist);

private:
    // Atom id, port and bit: ids are never given twice, so a deleted atom's routing
    // cannot be found by another atom.
    using TERM_KEY = std::tuple<unsigned, DB_INPUT_PORT_TYPE, unsigned short>;

    const CDB_ATOM_NETLIST* m_atom_netlist;
    std::vector<CDB_RE_NODE*, MEM_STL_ALLOCATOR<CDB_RE_NODE*>> m_nodes;
    std::map<TERM_KEY, CDB_RE_ITERM*, std::less<TERM_KEY>, MEM_STL_ALLOCATOR<std::pair<const TERM_KEY, CDB_RE_ITERM*>>>
        m_atom_iterms;
};

// The routing terminal equivalent to an atom input; null when its netlist has no
// routing or the input is not routed.
CDB_RE_ITERM* cdb_get_equivalent_re_iterm(const CDB_ATOM_ITERM* iterm);
