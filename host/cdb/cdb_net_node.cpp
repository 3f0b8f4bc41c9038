/*
 * Keeps a node's fan-in array so that each term sits in at most one slot. Every setter first
 * unfiles the term from any old slot, then files it, then calls the fanin_changed hook that
 * subclasses override. The ordered section is fixed in size at construction, and the unordered
 * list only grows.
 */
#include "host/cdb/cdb_net_node.h"

#include <algorithm>

#include "host/cdb/cdb_internal_error.h"

// The ordered section starts as num_ordered null slots; a negative count would wrap in the size_t
// cast.
CDB_NET_NODE::CDB_NET_NODE(int num_ordered)
    : m_fanin(static_cast<size_t>(num_ordered), nullptr), m_num_ordered(num_ordered) {}

int CDB_NET_NODE::find_fanin_position(const CDB_NET_ITERM* iterm) const {
    if (iterm == nullptr) return -1;
    auto found = std::find(m_fanin.begin(), m_fanin.end(), iterm);
    return found == m_fanin.end() ? -1 : static_cast<int>(found - m_fanin.begin());
}

void CDB_NET_NODE::unfile(const CDB_NET_ITERM* iterm) {
    const int position = find_fanin_position(iterm);
    if (position >= 0) m_fanin[static_cast<size_t>(position)] = nullptr;
}

// Only the ordered bound is checked here; the array bound is checked in
// set_type_unsafe_input_term.
void CDB_NET_NODE::set_type_unsafe_ordered_input_term(int position, CDB_NET_ITERM* iterm) {
    CDB_IE_UNLESS(position >= 0 && position < m_num_ordered);
    set_type_unsafe_input_term(position, iterm);
}

void CDB_NET_NODE::insert_type_unsafe_unordered_fanin_term(CDB_NET_ITERM* iterm) {
    CDB_IE_UNLESS(iterm != nullptr);
    // A term moved here from an ordered slot leaves that slot null, and the array grows by one.
    unfile(iterm);
    m_fanin.push_back(iterm);
    fanin_changed();
}

void CDB_NET_NODE::set_type_unsafe_input_term(int position, CDB_NET_ITERM* iterm) {
    CDB_IE_UNLESS(position >= 0 && static_cast<size_t>(position) < m_fanin.size());
    // Unfiling before the store keeps the term unique: a term moved from slot 1 to slot 3 leaves
    // slot 1 null.
    unfile(iterm);
    m_fanin[static_cast<size_t>(position)] = iterm;
    fanin_changed();
}
