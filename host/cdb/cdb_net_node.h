// The connectivity layer under atoms. A node files its input terms in a fan-in array:
// its first positions are the ordered section, one slot per port that the node keeps
// at a fixed place (null while the port has no term), and the rest is the unordered
// fan-in list. The "type unsafe" setters file a term where they are told, whatever its
// port type says; the caller retypes the term to match.
#pragma once

#include <vector>

#include "host/mem/mem.h"

class CDB_NET_NODE;

// What an input keeps of its connected mark when it leaves its source.
enum CDB_CONNECT_STATE : int {
    // Unused afterwards, a tie included.
    CDB_CONNECT_STATE_UNCONNECTED = 0,
    // Only a driven input becomes unused; an unused or tied one stays as it is.
    CDB_CONNECT_STATE_RELEASED = 2,
};

class CDB_NET_ITERM {
public:
    // The term's position in its node's fan-in array; -1 while it is filed nowhere.
    int get_port_index() const;
    // Leaves the source's fan-out, which stays ordered and counted. Any other state is
    // an internal error.
    void disconnect_from_source(CDB_CONNECT_STATE state);

protected:
    CDB_NET_ITERM() = default;
    ~CDB_NET_ITERM() = default;
};

class CDB_NET_OTERM {
public:
    bool has_fanout_exactly(unsigned count) const;

protected:
    CDB_NET_OTERM() = default;
    ~CDB_NET_OTERM() = default;
};

class CDB_NET_NODE {
public:
    using FANIN_VECTOR = std::vector<CDB_NET_ITERM*, MEM_STL_ALLOCATOR<CDB_NET_ITERM*>>;

    virtual ~CDB_NET_NODE() = default;

    int get_num_ordered_input_terms() const { return m_num_ordered; }
    // Ordered slots, then the unordered list; an entry may be null.
    const FANIN_VECTOR& get_fanin_array() const { return m_fanin; }
    // -1 when the term is filed nowhere.
    int find_fanin_position(const CDB_NET_ITERM* iterm) const;

    // A term filed anew leaves the position it had; a term it displaces is filed nowhere
    // until the caller files it again (the node keeps owning it). A position outside
    // the ordered section, or beyond the array, is an internal error.
    void set_type_unsafe_ordered_input_term(int position, CDB_NET_ITERM* iterm);
    void insert_type_unsafe_unordered_fanin_term(CDB_NET_ITERM* iterm);
    // Null empties the position.
    void set_type_unsafe_input_term(int position, CDB_NET_ITERM* iterm);

protected:
    explicit CDB_NET_NODE(int num_ordered);
    // After every change of the fan-in array.
    virtual void fanin_changed() {}
    // Empties the term's position; nothing when it has none.
    void unfile(const CDB_NET_ITERM* iterm);

private:
    FANIN_VECTOR m_fanin;
    int m_num_ordered;
};
