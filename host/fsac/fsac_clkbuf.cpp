/*
 * Keeps the side-clock records of the clock-buffer fix-up in two maps keyed by atom id, and holds
 * the one process-wide clock-buffer utility in a file-level pointer. Each recording call also
 * traces its step through record_step. Lookups fill only the outputs that are not null and return
 * false for an unknown id.
 */
#include "host/fsac/fsac_clkbuf.h"

namespace {
FSAC_VPR_CLKBUF_UTILITY* s_instance = nullptr;
}

bool FSAC_CLKBUF_FIX_ATOM_NETLIST::find_sideclk_partner(int atom_id, int* partner_id) const {
    const auto found = m_sideclk_partners.find(atom_id);
    if (found == m_sideclk_partners.end()) return false;
    if (partner_id) *partner_id = found->second;
    return true;
}

void FSAC_CLKBUF_FIX_ATOM_NETLIST::record_sideclk_clkena(int atom_id, const FPP_BBOX& first_area,
                                                         const FPP_BBOX& second_area) {
    m_sideclk_areas[atom_id] = {first_area, second_area};
    record_step("record_sideclk_clkena", fsac_trace_args(atom_id));
}

// Pairing a with b and then a with c leaves b still naming a as its partner, while a now names c.
void FSAC_CLKBUF_FIX_ATOM_NETLIST::record_sideclk_pair(int atom_id_1, int atom_id_2) {
    m_sideclk_partners[atom_id_1] = atom_id_2;
    m_sideclk_partners[atom_id_2] = atom_id_1;
    record_step("record_sideclk_pair", fsac_trace_args(atom_id_1, atom_id_2));
}

bool FSAC_CLKBUF_FIX_ATOM_NETLIST::find_sideclk_areas(int atom_id, FPP_BBOX* first_area, FPP_BBOX* second_area) const {
    const auto found = m_sideclk_areas.find(atom_id);
    if (found == m_sideclk_areas.end()) return false;
    if (first_area) *first_area = found->second.first;
    if (second_area) *second_area = found->second.second;
    return true;
}

// A call after destroy_instance creates a fresh utility.
FSAC_VPR_CLKBUF_UTILITY* FSAC_VPR_CLKBUF_UTILITY::get_instance() {
    if (!s_instance) s_instance = new FSAC_VPR_CLKBUF_UTILITY();
    return s_instance;
}

bool FSAC_VPR_CLKBUF_UTILITY::instance_exists() { return s_instance != nullptr; }

// Deleting a null pointer does nothing, so a second call has no effect.
void FSAC_VPR_CLKBUF_UTILITY::destroy_instance() {
    delete s_instance;
    s_instance = nullptr;
}
