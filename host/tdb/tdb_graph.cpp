/*
 * Nodes keep a singly linked edge list with head and tail pointers, so appending takes constant
 * time and keeps the order of adding, and a node deletes its edges when destroyed.
 */
#include "host/tdb/tdb_graph.h"

#include "host/msg/msg.h"

TDB_NODE::~TDB_NODE() {
    for (TDB_EDGE* edge = m_first_edge; edge != nullptr;) {
        TDB_EDGE* next = edge->get_next();
        delete edge;
        edge = next;
    }
}

CDB_ATOM_ITERM* TDB_NODE::get_atom_iterm() const {
    if (!m_annotated) MSG_INTERNAL_ERROR::report("m_info != 0", "TDB", __FILE__, __LINE__);
    return m_iterm;
}

void TDB_NODE::add_edge(TDB_EDGE* edge) {
    if (m_last_edge != nullptr) {
        m_last_edge->m_next = edge;
    } else {
        m_first_edge = edge;
    }
    m_last_edge = edge;
}
