#include "host/fitcc/fitcc_atom_mod_drc.h"

#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgs.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

FITCC_ATOM_MOD_DRC::FITCC_ATOM_MOD_DRC(FITCC_ENV* env) : m_env(env) {
    m_refreshed_cookie = env != nullptr && env->get_design() != nullptr ? env->get_design()->get_cookie() : 0;
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(int atom_id, int operation, const char* operation_name,
                                                        unsigned flags, FITCC_MSG_VECTOR* messages, bool post) const {
    (void)flags;
    if (m_env->get_design()->get_cdb_atom_node(atom_id) != nullptr) return true;
    if (messages != nullptr || post) {
        const std::string what =
            operation_name != nullptr && *operation_name ? std::string(operation_name) : stl_sprintf("%d", operation);
        MSG_E* msg = fitcc_msg_atom_mod_refused(atom_id, what.c_str());
        if (messages != nullptr)
            messages->push_back(msg);
        else
            msg->post();
    }
    return false;
}

bool FITCC_ATOM_MOD_DRC::refresh_if_necessary() {
    const unsigned long long cookie = m_env->get_design()->get_cookie();
    if (cookie == m_refreshed_cookie) return false;
    m_refreshed_cookie = cookie;
    fitcc_trace_note("timing refresh", stl_sprintf("cookie %llu", cookie));
    return true;
}
