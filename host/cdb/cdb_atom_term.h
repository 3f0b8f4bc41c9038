// Terminals of atoms. An input terminal is driven by at most one output terminal, its
// source; an output terminal keeps its fan-out, the input terminals it drives, ordered
// by their atoms' ids and then by the atoms' terminal order, whatever the order of
// connection (terminals of atoms outside a netlist come last, in connection order).
//
// An input terminal carries a connected mark. Marked with a source, it is driven;
// marked without a source, it is tied to a constant: GND when its inversion flag is
// set, VCC otherwise. Unmarked, it is unused whatever else it holds.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "host/cdb/cdb_net_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;

// How the signal on an input reaches it: chosen automatically, over local routing, or
// over a global or a regional clock network.
enum CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM : int {
    CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO = 0,
    CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL = 1,
    CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL = 2,
    CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL = 3,
    // The user's choice of clock network for the signal.
    CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK = 4,
    CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK = 5,
    CDB_ATOM_ITERM_GLOBAL_TYPE_PERIPHERY_CLOCK = 6,
    CDB_ATOM_ITERM_GLOBAL_TYPE_OFF = 7,
    CDB_ATOM_ITERM_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK = 8,
};

class CDB_ATOM_ITERM : public CDB_NET_ITERM {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_ITERM)
    CDB_ATOM_ITERM(const CDB_ATOM_ITERM&) = delete;
    CDB_ATOM_ITERM& operator=(const CDB_ATOM_ITERM&) = delete;

    using USAGE_VECTOR = std::vector<DB_INPUT_PORT_TYPE, MEM_STL_ALLOCATOR<DB_INPUT_PORT_TYPE>>;

    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    // The port type the terminal is filed under in its atom, and its bit in that port.
    DB_INPUT_PORT_TYPE get_port_type() const { return m_port_type; }
    unsigned short get_literal_index() const { return m_literal_index; }
    // Retyping leaves the term where its atom filed it and its usages as they are;
    // the caller moves and re-uses it to match.
    void set_port_type(DB_INPUT_PORT_TYPE port_type);
    void set_literal_index(unsigned short literal_index);

    // The port types the terminal serves as; a new terminal serves as its own.
    bool is_used_as(DB_INPUT_PORT_TYPE port_type) const;
    // The first usage, DB_MAX_INPUT_PORT_TYPE when there is none.
    DB_INPUT_PORT_TYPE get_any_usage_as() const;
    USAGE_VECTOR::const_iterator begin_usage() const { return m_usages.begin(); }
    USAGE_VECTOR::const_iterator end_usage() const { return m_usages.end(); }
    void set_usage_as(DB_INPUT_PORT_TYPE port_type);
    void clear_usage_as(DB_INPUT_PORT_TYPE port_type);

    CDB_ATOM_OTERM* get_source() const { return m_source; }
    bool is_marked_connected() const { return m_connected; }
    bool is_inverted() const { return m_inverted; }
    void set_inverted(bool inverted) { m_inverted = inverted; }
    bool is_logical_vcc() const { return m_connected && !m_source && !m_inverted; }
    bool is_logical_gnd() const { return m_connected && !m_source && m_inverted; }
    bool is_vcc_or_gnd() const { return m_connected && !m_source; }

    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM get_global_type() const { return m_global_type; }
    void set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type) { m_global_type = global_type; }

    // Whether the input is reached through a delay chain of the kind (0 to 15); a kind
    // outside the range is never connected.
    bool is_connected_to_delay_chain(int delay_chain_type) const;
    void set_connected_to_delay_chain(int delay_chain_type, bool connected);

    // The next and previous terminal on the same source; null at the ends.
    CDB_ATOM_ITERM* get_next_fanout() const { return m_next_fanout; }
    CDB_ATOM_ITERM* get_prev_fanout() const { return m_prev_fanout; }

    // Makes the terminal a fan-out of `source`, leaving any earlier source, and marks
    // it connected. The inversion flag is kept. A null source is an internal
    // error; so is a source that belongs to no atom.
    void connect(CDB_ATOM_OTERM* source);
    // Leaves the source, if any, and clears the connected mark.
    void disconnect();
    void set_logical_vcc();
    void set_logical_gnd();

private:
    friend class CDB_ATOM_NODE;
    friend class CDB_ATOM_OTERM;
    CDB_ATOM_ITERM(CDB_ATOM_NODE* node, DB_INPUT_PORT_TYPE port_type, unsigned short literal_index);
    ~CDB_ATOM_ITERM();
    void leave_source();
    void tie(bool to_gnd);
    // True when this terminal's place in a fan-out list is after `other`'s.
    bool fanout_after(const CDB_ATOM_ITERM* other) const;

    CDB_ATOM_NODE* m_node;
    DB_INPUT_PORT_TYPE m_port_type;
    unsigned short m_literal_index;
    bool m_connected = false;
    bool m_inverted = false;
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM m_global_type = CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO;
    unsigned short m_delay_chains = 0;
    CDB_ATOM_OTERM* m_source = nullptr;
    CDB_ATOM_ITERM* m_next_fanout = nullptr;
    CDB_ATOM_ITERM* m_prev_fanout = nullptr;
    USAGE_VECTOR m_usages;
};

class CDB_ATOM_OTERM : public CDB_NET_OTERM {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_OTERM)
    CDB_ATOM_OTERM(const CDB_ATOM_OTERM&) = delete;
    CDB_ATOM_OTERM& operator=(const CDB_ATOM_OTERM&) = delete;

    using USAGE_VECTOR = std::vector<DB_OUTPUT_PORT_TYPE, MEM_STL_ALLOCATOR<DB_OUTPUT_PORT_TYPE>>;

    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    DB_OUTPUT_PORT_TYPE get_port_type() const { return m_port_type; }
    unsigned short get_literal_index() const { return m_literal_index; }

    bool is_used_as(DB_OUTPUT_PORT_TYPE port_type) const;
    DB_OUTPUT_PORT_TYPE get_any_usage_as() const;
    USAGE_VECTOR::const_iterator begin_usage() const { return m_usages.begin(); }
    USAGE_VECTOR::const_iterator end_usage() const { return m_usages.end(); }
    void set_usage_as(DB_OUTPUT_PORT_TYPE port_type);
    void clear_usage_as(DB_OUTPUT_PORT_TYPE port_type);

    // Fan-out in connection order; null when nothing is driven.
    CDB_ATOM_ITERM* get_first_fanout() const { return m_first_fanout; }
    CDB_ATOM_ITERM* get_last_fanout() const { return m_last_fanout; }
    unsigned get_number_of_fanout() const { return m_number_of_fanout; }
    // Disconnects every fan-out terminal.
    void disconnect_all_fanouts();

    // The instance name; the primary output of an atom shares the atom's.
    HDB_INSTANCE_NAME* get_name() const { return m_name; }
    void set_name(HDB_INSTANCE_NAME* name) { m_name = name; }
    // The name's full path; "" without a name.
    const char* get_string_hpath() const;
    // The last instance of the path without its entity ("u0|cnt~1" gives "cnt~1");
    // "" without a name.
    std::string get_very_short_string_name() const;

private:
    friend class CDB_ATOM_NODE;
    friend class CDB_ATOM_ITERM;
    CDB_ATOM_OTERM(CDB_ATOM_NODE* node, DB_OUTPUT_PORT_TYPE port_type, unsigned short literal_index);
    ~CDB_ATOM_OTERM();

    CDB_ATOM_NODE* m_node;
    DB_OUTPUT_PORT_TYPE m_port_type;
    unsigned short m_literal_index;
    unsigned m_number_of_fanout = 0;
    CDB_ATOM_ITERM* m_first_fanout = nullptr;
    CDB_ATOM_ITERM* m_last_fanout = nullptr;
    HDB_INSTANCE_NAME* m_name = nullptr;
    USAGE_VECTOR m_usages;
};

// Driven: marked connected and with a source. A tie to VCC or GND is not.
inline bool cdb_is_connected(const CDB_ATOM_ITERM* iterm) {
    return iterm && iterm->is_marked_connected() && iterm->get_source();
}

// Used: drives at least one terminal.
inline bool cdb_is_connected(const CDB_ATOM_OTERM* oterm) { return oterm && oterm->get_first_fanout(); }

// A terminal by its atom's id, port type and bit: a key that outlives the terminal's
// object and orders by ids.
using CDB_TERM_KEY = std::tuple<unsigned, int, unsigned short>;
CDB_TERM_KEY cdb_term_key(const CDB_ATOM_ITERM* iterm);
CDB_TERM_KEY cdb_term_key(const CDB_ATOM_OTERM* oterm);
