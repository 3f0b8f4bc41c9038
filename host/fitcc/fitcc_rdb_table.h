// The record of the netlist edits of one algorithm run: the atoms it created,
// modified and deleted, with the algorithm and the reasons it pushed. Flushing hands
// the edits to the environment and empties the record.
#pragma once

#include <vector>

#include "host/mem/mem.h"

class FITCC_ENV;

enum FITCC_RDB_CHANGE : int { FITCC_RDB_ATOM_CREATED = 0, FITCC_RDB_ATOM_MODIFIED = 1, FITCC_RDB_ATOM_DELETED = 2 };

struct FITCC_RDB_ENTRY {
    unsigned atom_id = 0;
    FITCC_RDB_CHANGE change = FITCC_RDB_ATOM_MODIFIED;
    int algorithm = 0;
    int reason = 0;
};

class FITCC_RDB_TABLE {
public:
    MEM_CLASS_NEW_DELETE(FITCC_RDB_TABLE)
    using ENTRY_VECTOR = std::vector<FITCC_RDB_ENTRY, MEM_STL_ALLOCATOR<FITCC_RDB_ENTRY>>;

    explicit FITCC_RDB_TABLE(FITCC_ENV* env) : m_env(env) {}
    // Whatever is still recorded is flushed.
    ~FITCC_RDB_TABLE();
    FITCC_RDB_TABLE(const FITCC_RDB_TABLE&) = delete;
    FITCC_RDB_TABLE& operator=(const FITCC_RDB_TABLE&) = delete;

    void set_algorithm(int algorithm) { m_algorithm = algorithm; }
    int get_algorithm() const { return m_algorithm; }
    void push_reason(int reason);
    void pop_reason();
    // 0 when none is pushed.
    int get_reason() const;

    void record(unsigned atom_id, FITCC_RDB_CHANGE change);
    const ENTRY_VECTOR& get_entries() const { return m_entries; }
    // Tells the environment about the recorded edits, then forgets them.
    void flush();

private:
    FITCC_ENV* m_env;
    int m_algorithm = 0;
    std::vector<int, MEM_STL_ALLOCATOR<int>> m_reasons;
    ENTRY_VECTOR m_entries;
};
