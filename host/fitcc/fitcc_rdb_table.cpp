/*
 * Collects the netlist edits of an algorithm run, each stamped with the algorithm set at record
 * time and the top of the reason stack, and reports their atoms to the environment on flush or
 * destruction.
 */
#include "host/fitcc/fitcc_rdb_table.h"

#include "host/fitcc/fitcc_env.h"

FITCC_RDB_TABLE::~FITCC_RDB_TABLE() { flush(); }

void FITCC_RDB_TABLE::push_reason(int reason) { m_reasons.push_back(reason); }

void FITCC_RDB_TABLE::pop_reason() {
    // Popping an empty stack is ignored, so unmatched pops leave the reason at 0.
    if (!m_reasons.empty()) m_reasons.pop_back();
}

int FITCC_RDB_TABLE::get_reason() const { return m_reasons.empty() ? 0 : m_reasons.back(); }

void FITCC_RDB_TABLE::record(unsigned atom_id, FITCC_RDB_CHANGE change) {
    m_entries.push_back(FITCC_RDB_ENTRY{atom_id, change, m_algorithm, get_reason()});
}

void FITCC_RDB_TABLE::flush() {
    if (m_entries.empty()) return;
    if (m_env != nullptr) {
        // Every entry is reported, created and deleted atoms too, and an atom recorded three times
        // is reported three times.
        for (const FITCC_RDB_ENTRY& entry : m_entries) m_env->indicate_that_atom_netlist_is_modified(entry.atom_id);
    }
    // Entries are cleared even without an environment, so they are lost unreported in that case.
    m_entries.clear();
}
