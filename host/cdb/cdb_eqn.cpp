/*
 * Equations are built by appending heap cells made through the private constructor. Each cell's
 * destructor deletes the sub-equation it holds, and clear deletes every cell, so destroying the
 * root frees the whole tree of sub-equations.
 */
#include "host/cdb/cdb_eqn.h"

#include "host/cdb/cdb_internal_error.h"

// A null text is stored as "", so the text getters never return null.
CDB_EQN_CELL::CDB_EQN_CELL(CDB_EQN_CELL_TYPE type, const char* text, const void* ptr)
    : m_type(type), m_text(text ? text : ""), m_ptr(ptr) {}

CDB_EQN_CELL::~CDB_EQN_CELL() {
    // Only sub-equation cells own their pointer; a terminal referenced by an output-reference cell
    // is left alone.
    if (m_type == CDB_EQN_CELL_SUBEQ) delete static_cast<const CDB_EQN_INFO*>(m_ptr);
}

void CDB_EQN_INFO::append_string(const char* text) {
    m_cells.push_back(new CDB_EQN_CELL(CDB_EQN_CELL_STRING, text, nullptr));
}

void CDB_EQN_INFO::append_subeq(const char* name, CDB_EQN_INFO* equation) {
    CDB_IE_UNLESS(equation != nullptr);
    m_cells.push_back(new CDB_EQN_CELL(CDB_EQN_CELL_SUBEQ, name, equation));
}

void CDB_EQN_INFO::append_oterm(const CDB_ATOM_OTERM* oterm) {
    CDB_IE_UNLESS(oterm != nullptr);
    m_cells.push_back(new CDB_EQN_CELL(CDB_EQN_CELL_ATOM_OTERM, nullptr, oterm));
}

void CDB_EQN_INFO::clear() { mem_stl_delete_all_pointers(m_cells); }
