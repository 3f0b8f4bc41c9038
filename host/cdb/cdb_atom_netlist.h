// The atom netlist of a compile: it owns its atoms and their instance names, gives
// each added atom the next id and never gives an id twice.
#pragma once

#include <cstddef>
#include <iterator>
#include <map>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/mem/mem.h"

class CDB_ATOM_NETLIST {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_NETLIST)

    using NODE_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

    // Walks the atoms in id order. It holds a position, not an element, so adding or
    // deleting atoms during a walk keeps it valid: deleted atoms are skipped and
    // atoms added meanwhile are reached.
    class NODE_ITERATOR {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CDB_ATOM_NODE*;
        using difference_type = std::ptrdiff_t;
        using pointer = CDB_ATOM_NODE* const*;
        using reference = CDB_ATOM_NODE*;

        NODE_ITERATOR() = default;
        CDB_ATOM_NODE* operator*() const { return (*m_nodes)[m_position]; }
        NODE_ITERATOR& operator++();
        NODE_ITERATOR operator++(int) {
            NODE_ITERATOR before = *this;
            ++*this;
            return before;
        }
        // Every end iterator of a netlist equals every other, however atoms were added.
        bool operator==(const NODE_ITERATOR& other) const;
        bool operator!=(const NODE_ITERATOR& other) const { return !(*this == other); }

    private:
        friend class CDB_ATOM_NETLIST;
        NODE_ITERATOR(const NODE_VECTOR* nodes, size_t position);
        void skip_deleted();
        bool at_end() const { return !m_nodes || m_position >= m_nodes->size(); }

        const NODE_VECTOR* m_nodes = nullptr;
        size_t m_position = 0;
    };

    CDB_ATOM_NETLIST();
    ~CDB_ATOM_NETLIST();
    CDB_ATOM_NETLIST(const CDB_ATOM_NETLIST&) = delete;
    CDB_ATOM_NETLIST& operator=(const CDB_ATOM_NETLIST&) = delete;

    NODE_ITERATOR begin_node_list() const { return NODE_ITERATOR(&m_nodes, 0); }
    NODE_ITERATOR end_node_list() const { return NODE_ITERATOR(&m_nodes, m_nodes.size()); }

    // Takes the atom over and gives it the next id, which it returns. An atom that is
    // null or belongs to a netlist already is an internal error.
    unsigned add_node(CDB_ATOM_NODE* atom);
    // Disconnects every terminal of the atom (its fan-outs lose their source and
    // their connected mark) and destroys it. Its id is not given again.
    void delete_node(CDB_ATOM_NODE* atom);

    // Null for an id without an atom.
    CDB_ATOM_NODE* get_node(unsigned id) const { return id < m_nodes.size() ? m_nodes[id] : nullptr; }
    // Every id given so far is below this bound.
    unsigned get_id_bound() const { return static_cast<unsigned>(m_nodes.size()); }
    size_t get_node_count() const { return m_node_count; }
    // The first atom, in id order, of that name; null when none has it.
    CDB_ATOM_NODE* find_node_by_name(const HDB_INSTANCE_NAME* name) const;

    using ID_VECTOR = std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>>;
    // Ids of the atoms placed on the block, in id order; kept as atoms are placed,
    // added and deleted, so asking which atom sits on a block walks no netlist.
    const ID_VECTOR& get_node_ids_at_location(int gid) const;

    // Names of this netlist's atoms and terminals live here.
    HDB_INSTANCE_NAME_TABLE* get_name_table() { return &m_names; }
    const HDB_INSTANCE_NAME_TABLE* get_name_table() const { return &m_names; }

private:
    friend class CDB_ATOM_NODE;
    void location_changed(const CDB_ATOM_NODE* atom, int from_gid, int to_gid);

    HDB_INSTANCE_NAME_TABLE m_names;
    NODE_VECTOR m_nodes;
    size_t m_node_count = 0;
    std::map<int, ID_VECTOR, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, ID_VECTOR>>> m_ids_at_location;
};
