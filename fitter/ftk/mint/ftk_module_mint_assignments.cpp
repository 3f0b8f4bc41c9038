/*
 * Checks DQ group assignments between two I/O atoms, one I/O cluster at a time. Each
 * FTK_DQS_ASSIGNMENT records a from atom, a to atom, a group width and a creation number. It can
 * check that both ends lie in I/O clusters and that the width is one of the four network sizes.
 * FTK_IO_ASSIGNMENT_GROUP collects the assignments that touch one I/O cluster and requires that
 * they all name the same from cluster, which becomes the DQ group leader. Failures come back as an
 * error message with sub-messages when the caller passes out, and are deleted otherwise.
 */
#include "fitter/ftk/mint/ftk_module_mint_assignments.h"

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/hdb/hdb_instance_name.h"

namespace {

// Shared by all assignments and never reset here, so creation numbers grow across every assignment
// made.
unsigned s_next_assignment_number = 0;

// The networks a DQ group can have.
const int s_dq_group_values[] = {4, 9, 18, 36};

// An atom without a name gives an empty path instead of a null dereference.
std::string ftk_short_path(const CDB_ATOM_NODE* atom) {
    return atom->get_name() != nullptr ? atom->get_name()->get_short_hpath(HDB_HPATH_FORMAT_INSTANCES) : std::string();
}

}  // namespace

// Each assignment takes the next creation number even if its checks fail. Null ends and any type
// other than ACF_DQ_GROUP are reported.
FTK_DQS_ASSIGNMENT::FTK_DQS_ASSIGNMENT(FTK_MODULE_MINT& mint, ACF_VARIABLE_TYPE_ENUM type, CDB_ATOM_NODE* from_atom,
                                       CDB_ATOM_NODE* to_atom, int value)
    : m_mint(mint),
      m_assignment_type(type),
      m_from_atom(from_atom),
      m_to_atom(to_atom),
      m_value(value),
      m_creation_number(s_next_assignment_number++) {
    FTK_IE_UNLESS(m_from_atom != 0);
    FTK_IE_UNLESS(m_to_atom != 0);
    FTK_IE_UNLESS_TEXT(m_assignment_type == ACF_DQ_GROUP, "m_assignment_type == ACF_VARIABLE_TYPE_DQ_GROUP");
}

// The cluster is looked up through the module on each call, not stored, so the result follows the
// module's current clustering.
FPP_CELL* FTK_DQS_ASSIGNMENT::get_from_cell() const { return m_mint.get_io_cluster(m_from_atom); }

FPP_CELL* FTK_DQS_ASSIGNMENT::get_to_cell() const { return m_mint.get_io_cluster(m_to_atom); }

MSG_I* FTK_DQS_ASSIGNMENT::get_info_msg(FITCC_MSGR& msgr) const {
    (void)msgr;
    MSG_I* msg = MSG_FTK_MODULE_MINT::I::DQS_ASSIGNMENT_WITH_VALUE_INFO(
        acf_variable_type_to_string(m_assignment_type), ftk_short_path(m_from_atom).c_str(),
        ftk_short_path(m_to_atom).c_str(), m_value);
    FITCC_MSGR::add_atom_location_to_msg(msg, m_from_atom);
    FITCC_MSGR::add_atom_location_to_msg(msg, m_to_atom);
    return msg;
}

// Both ends are checked before the value, so one failure can carry up to three sub-errors.
// Example: both ends in clusters with value 8 gives a single invalid-value sub-error, while 9
// passes.
bool FTK_DQS_ASSIGNMENT::check_legality(FITCC_MSGR& msgr, MSG_POST** out) {
    std::vector<MSG_POST*> subs;
    bool ok = true;
    for (CDB_ATOM_NODE* end : {m_from_atom, m_to_atom}) {
        if (m_mint.get_io_cluster(end) != nullptr) continue;
        MSG_E* sub = MSG_FTK_MODULE_MINT::E::DQS_ASSIGNMENTS_INVALID_TARGET_NOT_AN_IO(ftk_short_path(end).c_str());
        FITCC_MSGR::add_atom_location_to_msg(sub, end);
        subs.push_back(sub);
        ok = false;
    }
    bool value_ok = false;
    for (int value : s_dq_group_values) value_ok = value_ok || m_value == value;
    if (!value_ok) {
        MSG_E* sub = MSG_FTK_MODULE_MINT::E::DQS_ASSIGNMENT_INVALID_VALUE();
        FITCC_MSGR::add_atom_location_to_msg(sub, m_to_atom);
        subs.push_back(sub);
        ok = false;
    }
    // On failure, the info message describing the assignment becomes the parent of the sub-errors.
    // It goes to out when out is given; otherwise it is deleted.
    if (!ok) {
        MSG_I* info = get_info_msg(msgr);
        for (MSG_POST* sub : subs) info->add_sub_message(sub);
        if (out != nullptr) {
            *out = info;
        } else {
            delete info;
        }
    }
    return ok;
}

FTK_IO_ASSIGNMENT_GROUP::FTK_IO_ASSIGNMENT_GROUP(FTK_MODULE_MINT& mint, FPP_CELL* io_cluster)
    : m_mint(mint), m_io_cluster(io_cluster), m_dq_group_leader_io_cluster(nullptr) {
    FTK_IE_UNLESS_TEXT(m_io_cluster && m_io_cluster->type() == m_mint.IO_CLUSTER,
                       "m_io_cluster && m_io_cluster->type() == IO_CLUSTER");
}

void FTK_IO_ASSIGNMENT_GROUP::insert_dqs_assignment(FTK_DQS_ASSIGNMENT* assignment) {
    FTK_IE_UNLESS(assignment != 0);
    m_assignments.insert(assignment);
}

// Runs once per group, so the leader must still be null on entry. Each assignment must touch this
// cluster at one end. The first assignment seen sets the leader from its from cell, and any later
// from cell that differs fails. Example: with A to C and B to C in C's group, whichever comes
// first becomes leader and the other fails.
bool FTK_IO_ASSIGNMENT_GROUP::process_assignments(FITCC_MSGR& msgr, MSG_POST** out) {
    FTK_IE_UNLESS(m_dq_group_leader_io_cluster == NULL);
    bool ok = true;
    for (FTK_DQS_ASSIGNMENT* assignment : m_assignments) {
        FTK_IE_UNLESS_TEXT(assignment, "assignment");
        FPP_CELL* from_io_cell = assignment->get_from_cell();
        FPP_CELL* to_io_cell = assignment->get_to_cell();
        FTK_IE_UNLESS(from_io_cell && to_io_cell);
        const bool is_from_cell = from_io_cell == m_io_cluster;
        const bool is_to_cell = to_io_cell == m_io_cluster;
        FTK_IE_UNLESS(is_from_cell || is_to_cell);
        if (assignment->get_type() != ACF_DQ_GROUP) FTK_IE("Unexpected ACF type");
        if (m_dq_group_leader_io_cluster == nullptr) {
            m_dq_group_leader_io_cluster = from_io_cell;
        } else if (from_io_cell != m_dq_group_leader_io_cluster) {
            ok = false;
        }
    }
    if (ok) return true;

    // The error lists every assignment of the cluster, not only the ones that disagree, so the
    // user sees the whole conflicting set.
    MSG_E* msg = MSG_FTK_MODULE_MINT::E::DQS_ASSIGNMENTS_INCONSISTENT_FOR_IO(m_io_cluster->cname());
    for (FTK_DQS_ASSIGNMENT* assignment : m_assignments) msg->add_sub_message(assignment->get_info_msg(msgr));
    if (out != nullptr) {
        *out = msg;
    } else {
        delete msg;
    }
    return false;
}
