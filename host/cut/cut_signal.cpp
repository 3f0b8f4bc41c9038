/*
 * Records source and inversion only for a terminal marked connected; equality compares those
 * fields only when both signals are used.
 */
#include "host/cut/cut_signal.h"

#include "host/cdb/cdb_atom_term.h"

CUT_SIGNAL::CUT_SIGNAL(const CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr || !iterm->is_marked_connected()) return;
    m_used = true;
    m_source = iterm->get_source();
    m_inverted = iterm->is_inverted();
}

bool CUT_SIGNAL::is_equal_to(const CUT_SIGNAL& other) const {
    if (m_used != other.m_used) return false;
    if (!m_used) return true;
    return m_source == other.m_source && m_inverted == other.m_inverted;
}
