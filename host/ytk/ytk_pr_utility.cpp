/*
 * Holds the process-wide utility pointer, which get_instance returns as set_instance left it,
 * ignoring create. The forced-promotion set is keyed by output terminal, so a null terminal is
 * neither added nor ever reported as forced.
 */
#include "host/ytk/ytk_pr_utility.h"

#include "host/cdb/cdb_atom_node.h"

namespace {

YTK_PR_UTILITY* s_instance = nullptr;

}  // namespace

YTK_PR_UTILITY* YTK_PR_UTILITY::get_instance(bool create) {
    (void)create;
    return s_instance;
}

void YTK_PR_UTILITY::set_instance(YTK_PR_UTILITY* utility) { s_instance = utility; }

YTK_PR_UTILITY::~YTK_PR_UTILITY() {
    // The utility owns the reserved routing elements and deletes each one with itself.
    for (YTK_EMPTY_UTIL_RESERVED_RR_NODE* node : m_reserved_rr_nodes) delete node;
}

bool YTK_PR_UTILITY::is_forced_promotion(const CDB_ATOM_OTERM* oterm) const {
    return oterm != nullptr && m_forced_promotions.count(cdb_term_key(oterm)) != 0;
}

void YTK_PR_UTILITY::force_promotion(const CDB_ATOM_OTERM* oterm) {
    if (oterm != nullptr) m_forced_promotions.insert(cdb_term_key(oterm));
}
