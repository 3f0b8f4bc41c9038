// Logic equations of atom outputs: a sequence of cells, each a text, a named
// sub-equation or a reference to the output terminal of an atom. An equation owns its
// cells and each sub-equation cell owns its equation.
#pragma once

#include <vector>

#include "host/mem/mem.h"
#include "host/ytl/ytl_ops.h"

class CDB_ATOM_OTERM;
class CDB_EQN_INFO;

enum CDB_EQN_CELL_TYPE : int {
    CDB_EQN_CELL_STRING = 0,
    CDB_EQN_CELL_SUBEQ = 1,
    CDB_EQN_CELL_ATOM_OTERM = 2,
};

class CDB_EQN_CELL {
public:
    MEM_CLASS_NEW_DELETE(CDB_EQN_CELL)
    ~CDB_EQN_CELL();
    CDB_EQN_CELL(const CDB_EQN_CELL&) = delete;
    CDB_EQN_CELL& operator=(const CDB_EQN_CELL&) = delete;

    CDB_EQN_CELL_TYPE get_type() const { return m_type; }
    // A text cell's text; "" for the other kinds.
    const char* get_string() const { return m_type == CDB_EQN_CELL_STRING ? m_text.c_str() : ""; }
    // A sub-equation cell's name; "" for the other kinds.
    const char* get_collapsed_name() const { return m_type == CDB_EQN_CELL_SUBEQ ? m_text.c_str() : ""; }
    // A sub-equation cell's CDB_EQN_INFO or an output-reference cell's CDB_ATOM_OTERM;
    // null for a text cell.
    const void* get_ptr() const { return m_ptr; }

private:
    friend class CDB_EQN_INFO;
    CDB_EQN_CELL(CDB_EQN_CELL_TYPE type, const char* text, const void* ptr);

    CDB_EQN_CELL_TYPE m_type;
    YTL_STL_STRING m_text;
    const void* m_ptr;
};

class CDB_EQN_INFO {
public:
    MEM_CLASS_NEW_DELETE(CDB_EQN_INFO)
    using CELL_VECTOR = std::vector<CDB_EQN_CELL*, MEM_STL_ALLOCATOR<CDB_EQN_CELL*>>;

    CDB_EQN_INFO() = default;
    ~CDB_EQN_INFO() { clear(); }
    CDB_EQN_INFO(const CDB_EQN_INFO&) = delete;
    CDB_EQN_INFO& operator=(const CDB_EQN_INFO&) = delete;

    void append_string(const char* text);
    // Takes `equation` over; a null equation is an internal error.
    void append_subeq(const char* name, CDB_EQN_INFO* equation);
    // A null terminal is an internal error.
    void append_oterm(const CDB_ATOM_OTERM* oterm);

    const CELL_VECTOR& get_cells() const { return m_cells; }
    bool is_empty() const { return m_cells.empty(); }
    // Destroys every cell and the sub-equations they own.
    void clear();

private:
    CELL_VECTOR m_cells;
};
