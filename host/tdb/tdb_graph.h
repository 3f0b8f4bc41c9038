// The timing graph as the timing accessories show it: nodes for netlist terminals and
// edges between them, each edge in its source node's list.
#pragma once

#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_ITERM;
class TDB_NODE;

class TDB_EDGE {
public:
    MEM_CLASS_NEW_DELETE(TDB_EDGE)

    TDB_EDGE(int id, TDB_NODE* dst, bool clock_path_mark, bool clock_path_end_mark)
        : m_id(id), m_dst(dst), m_marks{clock_path_mark, clock_path_end_mark} {}
    TDB_EDGE(const TDB_EDGE&) = delete;
    TDB_EDGE& operator=(const TDB_EDGE&) = delete;

    int get_id() const { return m_id; }
    TDB_NODE* get_dst_node() const { return m_dst; }
    TDB_EDGE* get_next() const { return m_next; }
    // What the clock-path analysis finds for the edge: whether a clock path runs over it,
    // and whether the path ends at the edge's destination.
    bool get_mark(int which) const { return m_marks[which != 0]; }

private:
    friend class TDB_NODE;
    int m_id;
    TDB_NODE* m_dst;
    TDB_EDGE* m_next = nullptr;
    bool m_marks[2];
};

// A node stands for a netlist input terminal (or none); its timing information exists
// once the node was annotated.
class TDB_NODE {
public:
    MEM_CLASS_NEW_DELETE(TDB_NODE)

    TDB_NODE(int id, CDB_ATOM_ITERM* iterm, bool annotated) : m_id(id), m_iterm(iterm), m_annotated(annotated) {}
    ~TDB_NODE();
    TDB_NODE(const TDB_NODE&) = delete;
    TDB_NODE& operator=(const TDB_NODE&) = delete;

    int get_id() const { return m_id; }
    TDB_EDGE* get_first_edge() const { return m_first_edge; }
    // The node's netlist input terminal, null for none; an internal error on a node
    // without timing information.
    CDB_ATOM_ITERM* get_atom_iterm() const;
    // The node owns the edge; edges keep the order they were added in.
    void add_edge(TDB_EDGE* edge);

private:
    int m_id;
    CDB_ATOM_ITERM* m_iterm;
    bool m_annotated;
    TDB_EDGE* m_first_edge = nullptr;
    TDB_EDGE* m_last_edge = nullptr;
};

// Walks one node's edge list from the edge it starts at.
class TDB_EDGE_ITER {
public:
    explicit TDB_EDGE_ITER(TDB_EDGE* first) : m_edge(first) {}
    bool valid() const { return m_edge != nullptr; }
    TDB_EDGE* get() const { return m_edge; }
    void next() { m_edge = m_edge != nullptr ? m_edge->get_next() : nullptr; }

private:
    TDB_EDGE* m_edge;
};
