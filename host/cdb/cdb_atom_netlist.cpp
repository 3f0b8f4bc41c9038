/*
 * Holds atoms in a vector indexed by their id, where a deleted atom leaves a null slot so the
 * remaining ids stay valid. NODE_ITERATOR walks that vector and skips the null slots. A map from
 * location GID to the sorted ids placed there is kept in step by location_changed, which add_node
 * and delete_node call.
 */
#include "host/cdb/cdb_atom_netlist.h"

#include <algorithm>

#include "host/cdb/cdb_internal_error.h"

CDB_ATOM_NETLIST::NODE_ITERATOR::NODE_ITERATOR(const NODE_VECTOR* nodes, size_t position)
    : m_nodes(nodes), m_position(position) {
    // Moving to the first live slot here keeps begin() off a deleted atom.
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
    // Any two iterators at their end compare equal, even over different vectors.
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
    // An atom may join only one netlist, and only once.
    CDB_IE_UNLESS(atom != nullptr && atom->get_netlist() == nullptr);
    // The id is the next slot index, and slots are never reused, so ids are never reused. With
    // three slots, one of them null, the next atom gets id 3.
    atom->m_id = static_cast<unsigned>(m_nodes.size());
    atom->m_netlist = this;
    m_nodes.push_back(atom);
    ++m_node_count;
    location_changed(atom, -1, atom->get_location_index());
    return atom->m_id;
}

void CDB_ATOM_NETLIST::delete_node(CDB_ATOM_NODE* atom) {
    CDB_IE_UNLESS(atom != nullptr && atom->get_netlist() == this);
    // The atom leaves the location map while its id and location can still be read, before the
    // slot is cleared and the atom freed.
    location_changed(atom, atom->get_location_index(), -1);
    m_nodes[atom->get_id()] = nullptr;
    --m_node_count;
    delete atom;
}

CDB_ATOM_NODE* CDB_ATOM_NETLIST::find_node_by_name(const HDB_INSTANCE_NAME* name) const {
    if (!name) return nullptr;
    // Linear scan; returns the first atom whose name matches.
    for (CDB_ATOM_NODE* atom : m_nodes) {
        if (atom && atom->get_name() == name) return atom;
    }
    return nullptr;
}

const CDB_ATOM_NETLIST::ID_VECTOR& CDB_ATOM_NETLIST::get_node_ids_at_location(int gid) const {
    // A static empty vector lets a location with no atoms still return a reference.
    static const ID_VECTOR s_none;
    const auto found = m_ids_at_location.find(gid);
    return found == m_ids_at_location.end() ? s_none : found->second;
}

// A negative GID means no location. Each list stays sorted so lower_bound can find and insert ids,
// and an emptied list is erased. With ids {2, 5} at GID 7, moving atom 5 to GID 9 leaves {2} at 7
// and {5} at 9.
void CDB_ATOM_NETLIST::location_changed(const CDB_ATOM_NODE* atom, int from_gid, int to_gid) {
    if (from_gid == to_gid) return;
    const unsigned id = atom->get_id();
    if (from_gid >= 0) {
        const auto found = m_ids_at_location.find(from_gid);
        CDB_IE_UNLESS(found != m_ids_at_location.end());
        ID_VECTOR& ids = found->second;
        const auto at = std::lower_bound(ids.begin(), ids.end(), id);
        CDB_IE_UNLESS(at != ids.end() && *at == id);
        ids.erase(at);
        if (ids.empty()) m_ids_at_location.erase(found);
    }
    if (to_gid >= 0) {
        ID_VECTOR& ids = m_ids_at_location[to_gid];
        ids.insert(std::lower_bound(ids.begin(), ids.end(), id), id);
    }
}
