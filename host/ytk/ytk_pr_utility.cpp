#include "host/ytk/ytk_pr_utility.h"

#include "host/cdb/cdb_atom_node.h"

namespace {

YTK_PR_UTILITY* s_instance = nullptr;

std::tuple<unsigned, int, unsigned short> ytk_oterm_key(const CDB_ATOM_OTERM* oterm) {
    return std::tuple<unsigned, int, unsigned short>(oterm->get_my_node()->get_id(), oterm->get_port_type(),
                                                     oterm->get_literal_index());
}

}  // namespace

YTK_PR_UTILITY* YTK_PR_UTILITY::get_instance(bool create) {
    (void)create;
    return s_instance;
}

void YTK_PR_UTILITY::set_instance(YTK_PR_UTILITY* utility) { s_instance = utility; }

bool YTK_PR_UTILITY::is_forced_promotion(const CDB_ATOM_OTERM* oterm) const {
    return oterm != nullptr && m_forced_promotions.count(ytk_oterm_key(oterm)) != 0;
}

void YTK_PR_UTILITY::force_promotion(const CDB_ATOM_OTERM* oterm) {
    if (oterm != nullptr) m_forced_promotions.insert(ytk_oterm_key(oterm));
}
