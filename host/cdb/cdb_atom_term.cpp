/*
 * Keeps the links between atom terminals: each input terminal sits in a doubly linked fan-out list
 * owned by its source output terminal, which holds the head, the tail and a count that connect and
 * leave_source keep in step. connect places each new input by fanout_after, walking back from the
 * tail, so the list stays sorted whatever the order of connection. disconnect, tie and both
 * destructors go through leave_source, so a terminal is unlinked before it changes state or is
 * freed. Each terminal also keeps a small list of port types it serves as, with no duplicates, and
 * input terminals keep a 16-bit mask of delay-chain kinds.
 */
#include "host/cdb/cdb_atom_term.h"

#include <algorithm>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_internal_error.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

// Linear search, so cost grows with the number of usages, which add_usage keeps free of
// duplicates.
template <class VECTOR, class PORT>
bool has_usage(const VECTOR& usages, PORT port_type) {
    return std::find(usages.begin(), usages.end(), port_type) != usages.end();
}

// Adding a type already present does nothing, so each type appears at most once.
template <class VECTOR, class PORT>
void add_usage(VECTOR& usages, PORT port_type) {
    if (!has_usage(usages, port_type)) usages.push_back(port_type);
}

// Erase-remove: removes every copy of the type; a type not present leaves the vector unchanged.
template <class VECTOR, class PORT>
void remove_usage(VECTOR& usages, PORT port_type) {
    usages.erase(std::remove(usages.begin(), usages.end(), port_type), usages.end());
}

}  // namespace

// The terminal starts out serving as its own port type, so is_used_as(port_type) is true and
// get_any_usage_as returns it until the caller clears it.
CDB_ATOM_ITERM::CDB_ATOM_ITERM(CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE port_type, unsigned short literal_index)
    : m_node(node), m_port_type(port_type), m_literal_index(literal_index) {
    m_usages.push_back(port_type);
}

// Unlinking here keeps the source's head, tail and count from pointing at a freed terminal.
CDB_ATOM_ITERM::~CDB_ATOM_ITERM() { leave_source(); }

// Every net term of this host belongs to an atom.
int CDB_NET_ITERM::get_port_index() const {
    const CDB_ATOM_ITERM* iterm = static_cast<const CDB_ATOM_ITERM*>(this);
    // The position comes from the owning atom's own search of its fan-in, not from a field stored
    // on the terminal.
    return iterm->get_my_node()->find_fanin_position(this);
}

void CDB_NET_ITERM::disconnect_from_source(CDB_CONNECT_STATE state) {
    // Any state other than unconnected or released is an internal error.
    CDB_IE_UNLESS(state == CDB_CONNECT_STATE_UNCONNECTED || state == CDB_CONNECT_STATE_RELEASED);
    CDB_ATOM_ITERM* iterm = static_cast<CDB_ATOM_ITERM*>(this);
    // Unconnected always disconnects, which also clears a VCC or GND tie; released disconnects
    // only a driven terminal, so a tie to a constant survives.
    if (state == CDB_CONNECT_STATE_UNCONNECTED || iterm->get_source() != nullptr) iterm->disconnect();
}

bool CDB_NET_OTERM::has_fanout_exactly(unsigned count) const {
    // The count is the one connect and leave_source maintain, so no walk of the list is needed.
    return static_cast<const CDB_ATOM_OTERM*>(this)->get_number_of_fanout() == count;
}

void CDB_ATOM_ITERM::set_port_type(DB_INPUT_PORT_TYPE port_type) {
    m_port_type = port_type;
    // The atom is told after the field changes, so it sees the new port type.
    m_node->input_term_retyped();
}

void CDB_ATOM_ITERM::set_literal_index(unsigned short literal_index) {
    m_literal_index = literal_index;
    // Same notification as for a new port type, after the index is stored.
    m_node->input_term_retyped();
}

bool CDB_ATOM_ITERM::is_used_as(DB_INPUT_PORT_TYPE port_type) const { return has_usage(m_usages, port_type); }

DB_INPUT_PORT_TYPE CDB_ATOM_ITERM::get_any_usage_as() const {
    // Once every usage has been cleared, the MAX value is returned as the empty marker.
    return m_usages.empty() ? DB_MAX_INPUT_PORT_TYPE : m_usages.front();
}

void CDB_ATOM_ITERM::set_usage_as(DB_INPUT_PORT_TYPE port_type) { add_usage(m_usages, port_type); }

void CDB_ATOM_ITERM::clear_usage_as(DB_INPUT_PORT_TYPE port_type) { remove_usage(m_usages, port_type); }

bool CDB_ATOM_ITERM::is_connected_to_delay_chain(int delay_chain_type) const {
    // The mask is an unsigned short, so only kinds 0 to 15 have a bit; testing others returns
    // false instead of shifting past the width.
    if (delay_chain_type < 0 || delay_chain_type >= 16) return false;
    return (m_delay_chains >> delay_chain_type) & 1u;
}

void CDB_ATOM_ITERM::set_connected_to_delay_chain(int delay_chain_type, bool connected) {
    if (delay_chain_type < 0 || delay_chain_type >= 16) return;
    // Kind 3 gives bit 0x0008; setting ORs it in and clearing ANDs with its complement, leaving
    // other kinds alone.
    const unsigned short bit = static_cast<unsigned short>(1u << delay_chain_type);
    m_delay_chains = static_cast<unsigned short>(connected ? (m_delay_chains | bit) : (m_delay_chains & ~bit));
}

void CDB_ATOM_ITERM::leave_source() {
    // A terminal with no source is in no list, so there is nothing to unlink.
    if (!m_source) return;
    CDB_ATOM_OTERM* source = m_source;
    // With no previous neighbour this terminal is the head, so the source's head moves to the next
    // one.
    if (m_prev_fanout) {
        m_prev_fanout->m_next_fanout = m_next_fanout;
    } else {
        source->m_first_fanout = m_next_fanout;
    }
    // Likewise a terminal with no next neighbour is the tail, and the tail moves back.
    if (m_next_fanout) {
        m_next_fanout->m_prev_fanout = m_prev_fanout;
    } else {
        source->m_last_fanout = m_prev_fanout;
    }
    --source->m_number_of_fanout;
    // Clearing the links lets a later connect start clean; the connected mark and inversion flag
    // are left to the caller.
    m_source = nullptr;
    m_next_fanout = nullptr;
    m_prev_fanout = nullptr;
}

bool CDB_ATOM_ITERM::fanout_after(const CDB_ATOM_ITERM* other) const {
    // A higher atom id sorts later, so a list over ids 3, 5, 9 stays in that order.
    if (m_node->get_id() != other->m_node->get_id()) return m_node->get_id() > other->m_node->get_id();
    if (m_node != other->m_node) return true;  // both outside a netlist: connection order
    // Same atom: order by the position of the port type in the atom type's inputs, then by bit
    // index.
    const WYS_TYPE_DESC* type = m_node->get_type_desc();
    int position = type->input_position(m_port_type);
    int other_position = type->input_position(other->m_port_type);
    if (position != other_position) return position > other_position;
    // Fully equal keys return false, so a new terminal is placed before an equal one already in
    // the list.
    return m_literal_index > other->m_literal_index;
}

void CDB_ATOM_ITERM::connect(CDB_ATOM_OTERM* source) {
    // Both a null source and a source with no atom are internal errors.
    CDB_IE_UNLESS(source != nullptr && source->get_my_node() != nullptr);
    // Leaving first keeps the count right when reconnecting to the same source, which would
    // otherwise link the terminal twice.
    leave_source();
    m_source = source;
    // Mostly the newest atom connects last, so the place is found at the tail.
    CDB_ATOM_ITERM* before = source->m_last_fanout;
    while (before && !fanout_after(before)) before = before->m_prev_fanout;
    // Connecting id 7 to the list 3, 5, 9 starts at 9, where fanout_after is false, steps back to
    // 5, where it is true, and stops, so 7 goes between 5 and 9.
    m_prev_fanout = before;
    // With no terminal before it, the new one goes at the head, ahead of the old first entry.
    m_next_fanout = before ? before->m_next_fanout : source->m_first_fanout;
    if (before) {
        before->m_next_fanout = this;
    } else {
        source->m_first_fanout = this;
    }
    if (m_next_fanout) {
        m_next_fanout->m_prev_fanout = this;
    } else {
        source->m_last_fanout = this;
    }
    ++source->m_number_of_fanout;
    // The inversion flag is not touched, so a term tied to GND keeps it set when connected.
    m_connected = true;
}

void CDB_ATOM_ITERM::disconnect() {
    leave_source();
    m_connected = false;
}

void CDB_ATOM_ITERM::tie(bool to_gnd) {
    // A tie leaves any source and then marks the term connected with none, which is what the
    // header reads as a constant.
    leave_source();
    m_connected = true;
    // The inversion flag chooses the constant: set means GND, clear means VCC.
    m_inverted = to_gnd;
}

void CDB_ATOM_ITERM::set_logical_vcc() { tie(false); }

void CDB_ATOM_ITERM::set_logical_gnd() { tie(true); }

CDB_ATOM_OTERM::CDB_ATOM_OTERM(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type, unsigned short literal_index)
    : m_node(node), m_port_type(port_type), m_literal_index(literal_index) {
    m_usages.push_back(port_type);
}

CDB_ATOM_OTERM::~CDB_ATOM_OTERM() { disconnect_all_fanouts(); }

bool CDB_ATOM_OTERM::is_used_as(DB_OUTPUT_PORT_TYPE port_type) const { return has_usage(m_usages, port_type); }

DB_OUTPUT_PORT_TYPE CDB_ATOM_OTERM::get_any_usage_as() const {
    return m_usages.empty() ? DB_MAX_OUTPUT_PORT_TYPE : m_usages.front();
}

void CDB_ATOM_OTERM::set_usage_as(DB_OUTPUT_PORT_TYPE port_type) { add_usage(m_usages, port_type); }

void CDB_ATOM_OTERM::clear_usage_as(DB_OUTPUT_PORT_TYPE port_type) { remove_usage(m_usages, port_type); }

// Each disconnect unlinks the head through leave_source, which advances m_first_fanout, so the
// loop ends once the list is empty.
void CDB_ATOM_OTERM::disconnect_all_fanouts() {
    while (m_first_fanout) m_first_fanout->disconnect();
}

// Without a name the result is the empty literal, never null.
const char* CDB_ATOM_OTERM::get_string_hpath() const { return m_name ? m_name->get_full_hpath() : ""; }

std::string CDB_ATOM_OTERM::get_very_short_string_name() const {
    if (!m_name) return std::string();
    std::string path = m_name->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES);
    // "u0|cnt~1" splits at its last bar and gives "cnt~1"; a path with no bar is returned whole.
    size_t bar = path.rfind('|');
    return bar == std::string::npos ? path : path.substr(bar + 1);
}

CDB_TERM_KEY cdb_term_key(const CDB_ATOM_ITERM* iterm) {
    // The key copies ids and types rather than pointers, so it stays valid after the terminal is
    // freed; the terminal must still belong to an atom when the key is made.
    return CDB_TERM_KEY(iterm->get_my_node()->get_id(), iterm->get_port_type(), iterm->get_literal_index());
}

CDB_TERM_KEY cdb_term_key(const CDB_ATOM_OTERM* oterm) {
    // Same key layout as for inputs, so input and output keys compare in one ordering by atom id
    // first.
    return CDB_TERM_KEY(oterm->get_my_node()->get_id(), oterm->get_port_type(), oterm->get_literal_index());
}
