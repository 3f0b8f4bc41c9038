#include "host/cdb/cdb_atom_netlist.h"

#include "host/cdb/cdb_internal_error.h"

CDB_ATOM_NETLIST::NODE_ITERATOR::NODE_ITERATOR(const NODE_VECTOR* nodes, size_t position)
    : m_nodes(nodes), m_position(position) {
    skip_deleted();
}

void CDB_ATOM_NETLIST::NODE_ITERATOR::skip_deleted() {
    while (!at_end() && (*m_nodes)[m_position] == nullptr) ++m_position;
}

CDB_ATOM_NETLIST::NODE_ITERATOR& CDB_ATOM_NETLIST::NODE_ITERATOR::operator++() {
    ++m_position;
    skip_deleted();
    return *this;
}

bool CDB_ATOM_NETLIST::NODE_ITERATOR::operator==(const NODE_ITERATOR& other) const {
    if (at_end() || other.at_end()) return at_end() && other.at_end();
    return m_nodes == other.m_nodes && m_position == other.m_position;
}

CDB_ATOM_NETLIST::CDB_ATOM_NETLIST() = default;

CDB_ATOM_NETLIST::~CDB_ATOM_NETLIST() {
    // Terminals first, so that no atom is destroyed while another still points at it.
    for (CDB_ATOM_NODE* atom : m_nodes) {
        if (!atom) continue;
        for (CDB_ATOM_ITERM* iterm : atom->m_owned_iterms) iterm->disconnect();
    }
    for (CDB_ATOM_NODE* atom : m_nodes) delete atom;
}

unsigned CDB_ATOM_NETLIST::add_node(CDB_ATOM_NODE* atom) {
    CDB_IE_UNLESS(atom != nullptr && atom->get_netlist() == nullptr);
    atom->m_id = static_cast<unsigned>(m_nodes.size());
    atom->m_netlist = this;
    m_nodes.push_back(atom);
    ++m_node_count;
    return atom->m_id;
}

void CDB_ATOM_NETLIST::delete_node(CDB_ATOM_NODE* atom) {
    CDB_IE_UNLESS(atom != nullptr && atom->get_netlist() == this);
    m_nodes[atom->get_id()] = nullptr;
    --m_node_count;
    delete atom;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::find_node_by_name(const HDB_INSTANCE_NAME* name) const {
    if (!name) return nullptr;
    for (CDB_ATOM_NODE* atom : m_nodes) {
        if (atom && atom->get_name() == name) return atom;
    }
    return nullptr;
}
