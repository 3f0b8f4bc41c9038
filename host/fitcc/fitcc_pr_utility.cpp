#include "host/fitcc/fitcc_pr_utility.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"

FITCC_PR_UTILITY* FITCC_PR_UTILITY::get_instance(bool create) {
    (void)create;
    return FITCC_ENV::s_env != nullptr ? FITCC_ENV::s_env->get_pr_utility() : nullptr;
}

bool FITCC_PR_UTILITY::check_all_assignments(bool post_messages) {
    return fitcc_trace_run("PR check assignments", post_messages ? "post" : "quiet");
}

bool FITCC_PR_UTILITY::post_fit_operations() { return fitcc_trace_run("PR post fit operations"); }

bool FITCC_PR_UTILITY::insert_boundary_logic(int direction) {
    return fitcc_trace_run("PR insert boundary logic", direction == FITCC_PR_BOUNDARY_INPUT ? "input" : "output");
}

bool FITCC_PR_UTILITY::is_legal_global_dest(const CDB_ATOM_ITERM* iterm) const {
    (void)iterm;
    return true;
}

bool FITCC_PR_UTILITY::is_global_promotion_allowed(const CDB_ATOM_OTERM* oterm) const {
    if (!m_pr_compile || oterm == nullptr) return true;
    return m_refused_promotions.count(cdb_term_key(oterm)) == 0;
}

void FITCC_PR_UTILITY::refuse_global_promotion(const CDB_ATOM_OTERM* oterm) {
    if (oterm != nullptr) m_refused_promotions.insert(cdb_term_key(oterm));
}

bool FITCC_PR_UTILITY::is_boundary_wire(const CDB_ATOM_NODE* atom) const {
    return m_pr_compile && atom != nullptr && atom->is_bit_legal(CDB_ATOM_BITS_PR_WIRE_CELL) &&
           atom->test_bit(CDB_ATOM_BITS_PR_WIRE_CELL);
}
