/*
 * Registers each routing netlist under its atom netlist in a process-wide map for the routing's
 * whole lifetime, owns its routing-element nodes and the terminals made for atom inputs, and frees
 * both on destruction. Atom inputs are keyed by atom id, port and bit, so route_atom_input and the
 * lookups agree on one terminal without keeping the atom terminal itself.
 */
#include "host/cdb/cdb_re_node.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_internal_error.h"

namespace {

using RE_NETLIST_REGISTRY =
    std::map<const CDB_ATOM_NETLIST*, CDB_RE_NETLIST*, std::less<const CDB_ATOM_NETLIST*>,
             MEM_STL_ALLOCATOR<std::pair<const CDB_ATOM_NETLIST* const, CDB_RE_NETLIST*>>>;

RE_NETLIST_REGISTRY& re_netlist_registry() {
    // Created on first use, so routings built while static objects are initialised still find it.
    static RE_NETLIST_REGISTRY s_registry;
    return s_registry;
}

}  // namespace

CDB_RE_NETLIST::CDB_RE_NETLIST(const CDB_ATOM_NETLIST* atom_netlist) : m_atom_netlist(atom_netlist) {
    CDB_IE_UNLESS(atom_netlist != nullptr && re_netlist_registry().count(atom_netlist) == 0);
    re_netlist_registry()[atom_netlist] = this;
}

CDB_RE_NETLIST::~CDB_RE_NETLIST() {
    // Unregistered first, so find stops returning this routing before its terminals and nodes are
    // freed.
    re_netlist_registry().erase(m_atom_netlist);
    for (auto& entry : m_atom_iterms) delete entry.second;
    mem_stl_delete_all_pointers(m_nodes);
}

CDB_RE_NODE* CDB_RE_NETLIST::add_node(CDB_RE_TYPE type, DEV_GLOBAL_ID gid, const DYGR_ROUTE_ELEMENT* route_element) {
    m_nodes.push_back(new CDB_RE_NODE(type, gid, route_element));
    return m_nodes.back();
}

CDB_RE_ITERM* CDB_RE_NETLIST::route_atom_input(const CDB_ATOM_ITERM* iterm, CDB_RE_NODE* last) {
    CDB_IE_UNLESS(iterm != nullptr && iterm->get_my_node()->get_netlist() == m_atom_netlist);
    const TERM_KEY key(iterm->get_my_node()->get_id(), iterm->get_port_type(), iterm->get_literal_index());
    // operator[] inserts a null entry for a new key, and the reference lets the new terminal be
    // stored in place; routing the same input again reuses its terminal and only replaces the
    // source.
    CDB_RE_ITERM*& re_iterm = m_atom_iterms[key];
    // No owner node, as for every atom-input terminal.
    if (re_iterm == nullptr) re_iterm = new CDB_RE_ITERM(nullptr);
    re_iterm->set_source(last);
    return re_iterm;
}

CDB_RE_ITERM* CDB_RE_NETLIST::get_equivalent_re_iterm(const CDB_ATOM_ITERM* iterm) const {
    if (iterm == nullptr) return nullptr;
    const TERM_KEY key(iterm->get_my_node()->get_id(), iterm->get_port_type(), iterm->get_literal_index());
    auto found = m_atom_iterms.find(key);
    return found == m_atom_iterms.end() ? nullptr : found->second;
}

CDB_RE_NETLIST* CDB_RE_NETLIST::find(const CDB_ATOM_NETLIST* atom_netlist) {
    auto found = re_netlist_registry().find(atom_netlist);
    return found == re_netlist_registry().end() ? nullptr : found->second;
}

CDB_RE_ITERM* cdb_get_equivalent_re_iterm(const CDB_ATOM_ITERM* iterm) {
    // A terminal whose atom node is null has no netlist to look up.
    if (iterm == nullptr || iterm->get_my_node() == nullptr) return nullptr;
    const CDB_RE_NETLIST* routing = CDB_RE_NETLIST::find(iterm->get_my_node()->get_netlist());
    return routing != nullptr ? routing->get_equivalent_re_iterm(iterm) : nullptr;
}
