/*
 * Decides whether the fitter may modify an atom, and notices when the design has changed. An atom
 * is refused when it is unknown, or when the boundary port manager puts it in a partition whose
 * name "fitcc_preserved_partitions" lists. A refusal becomes an error message that is either added
 * to a list or posted. The change check compares the design's cookie with the one seen at
 * construction or at the last refresh.
 */
#include "host/fitcc/fitcc_atom_mod_drc.h"

#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgs.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"
#include "host/msg/msg.h"

namespace {

// The name of the preserved partition the atom lies in; empty when it lies in none.
std::string fitcc_preserved_partition_of(FITCC_ENV* env, const CDB_ATOM_NODE* atom) {
    // The setting is read on every check, so a change to it applies from the next call.
    const char* value = cfg_get_value("fitcc_preserved_partitions");
    const std::string setting = value != nullptr ? value : "";
    if (setting.empty()) return std::string();
    FITCC_BOUNDARY_PORT_MANAGER* partitions = env->get_boundary_port_manager();
    if (partitions == nullptr) return std::string();
    const int partition_id = partitions->get_partition_id(atom);
    // An atom the manager puts in no partition is never preserved.
    if (partition_id == BPM_OPEN) return std::string();
    const std::string name = partitions->get_partition_name(partition_id);
    // Looping while start <= size also takes the entry after the last comma. For "Top, core" the
    // entries are "Top" and "core" after trimming. An atom under no listed hierarchy is in
    // partition 0, whose name is "Top", so it is preserved.
    size_t start = 0;
    while (start <= setting.size()) {
        size_t end = setting.find(',', start);
        if (end == std::string::npos) end = setting.size();
        std::string entry = setting.substr(start, end - start);
        const size_t first = entry.find_first_not_of(" \t");
        const size_t last = entry.find_last_not_of(" \t");
        // Blanks and tabs around an entry are dropped; an all-blank entry becomes empty and
        // matches nothing.
        entry = first == std::string::npos ? std::string() : entry.substr(first, last - first + 1);
        if (!entry.empty() && entry == name) return name;
        start = end + 1;
    }
    return std::string();
}

}  // namespace

FITCC_ATOM_MOD_DRC::FITCC_ATOM_MOD_DRC(FITCC_ENV* env) : m_env(env) {
    // Starting from the design's current cookie means the first refresh_if_necessary after
    // construction reports nothing unless the design has changed since.
    m_refreshed_cookie = env != nullptr && env->get_design() != nullptr ? env->get_design()->get_cookie() : 0;
}

bool FITCC_ATOM_MOD_DRC::atom_mod_allowed_for_operation(int atom_id, int operation, const char* operation_name,
                                                        unsigned flags, FITCC_MSG_VECTOR* messages, bool post) const {
    (void)flags;
    const CDB_ATOM_NODE* atom = m_env->get_design()->get_cdb_atom_node(atom_id);
    // Only a non-null atom is looked up, so an unknown id falls through to the refusal with an
    // empty partition name.
    const std::string preserved = atom != nullptr ? fitcc_preserved_partition_of(m_env, atom) : std::string();
    if (atom != nullptr && preserved.empty()) return true;
    if (messages != nullptr || post) {
        const std::string what =
            operation_name != nullptr && *operation_name ? std::string(operation_name) : stl_sprintf("%d", operation);
        MSG_E* msg = atom != nullptr ? fitcc_msg_atom_mod_preserved(atom_id, what.c_str(), preserved.c_str())
                                     : fitcc_msg_atom_mod_refused(atom_id, what.c_str());
        // A message list takes priority: with both a list and post, the message is only added to
        // the list.
        if (messages != nullptr)
            messages->push_back(msg);
        else
            msg->post();
    }
    return false;
}

bool FITCC_ATOM_MOD_DRC::refresh_if_necessary() {
    const unsigned long long cookie = m_env->get_design()->get_cookie();
    // Equal cookies mean no change since the last refresh; otherwise the new cookie is stored, so
    // the next call answers false until the design changes again.
    if (cookie == m_refreshed_cookie) return false;
    m_refreshed_cookie = cookie;
    fitcc_trace_note("timing refresh", stl_sprintf("cookie %llu", cookie));
    return true;
}
