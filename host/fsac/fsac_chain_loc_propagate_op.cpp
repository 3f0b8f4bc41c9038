#include "host/fsac/fsac_chain_loc_propagate_op.h"

#include <set>
#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"

namespace {

// The sources whose constraints the user gives and a chain shares.
const FMAIN_CONSTRAINT_SOURCE s_chain_sources[] = {FMAIN_USER_ASSIGNMENT_SOURCE, FMAIN_REGION_SOURCE};

// A position names one block for the head only; the members share its block and the
// placer orders them in it.
FMAIN_LOCKED_CONSTRAINT member_locked_constraint(const FMAIN_LOCKED_CONSTRAINT& head) {
    if (head.is_region() || head.get_sub_location() < 0) return head;
    return FMAIN_LOCKED_CONSTRAINT(head.get_element(), head.get_x(), head.get_y(), -1);
}

// Gives `member` the head's parts of `source` that it lacks; true when it got one.
bool propagate(FITCC_DESIGN* design, const FMAIN_LOCATION_CONSTRAINT& head, int member_id,
               const FMAIN_CONSTRAINT_SOURCE& source) {
    const FMAIN_LOCATION_CONSTRAINT& own = design->get_atom_location_constraint(member_id);
    bool changed = false;
    FMAIN_LOCKED_CONSTRAINT locked;
    if (head.get_locked_constraint(locked, source) && !own.has_locked_constraint(source)) {
        design->add_atom_location_constraint(
            member_id, FMAIN_LOCATION_CONSTRAINT(member_locked_constraint(locked), source), source);
        changed = true;
    }
    FMAIN_FLOATING_CONSTRAINT floating;
    if (head.get_floating_constraint(floating, source) &&
        !design->get_atom_location_constraint(member_id).has_floating_constraint(source)) {
        design->add_atom_location_constraint(member_id, FMAIN_LOCATION_CONSTRAINT(floating, source), source);
        changed = true;
    }
    return changed;
}

}  // namespace

bool FSAC_CHAIN_LOC_PROPAGATE_OP::work() {
    m_num_propagated = 0;
    if (!record()) return false;
    FITCC_ENV* env = get_env() ? get_env() : FITCC_ENV::get_env();
    FITCC_DESIGN* design = env ? env->get_design() : nullptr;
    if (!design) return true;

    bool ok = true;
    const int max_id = design->get_max_atom_id();
    for (int id = 0; id <= max_id; ++id) {
        CDB_ATOM_NODE* head = design->get_cdb_atom_node(id);
        if (!head || !carry_chain_is_head(head)) continue;

        std::vector<CDB_ATOM_NODE*> members;
        std::set<unsigned> seen = {head->get_id()};
        bool cycle = false;
        for (CDB_ATOM_NODE* next = carry_chain_get_next_atom(head); next; next = carry_chain_get_next_atom(next)) {
            if (!seen.insert(next->get_id()).second) {
                cycle = true;
                break;
            }
            members.push_back(next);
        }
        if (cycle) {
            ok = false;
            continue;
        }

        // A copy: the head's constraint may move while members are given theirs.
        const FMAIN_LOCATION_CONSTRAINT head_constraint = design->get_atom_location_constraint(id);
        if (head_constraint.is_empty()) continue;
        for (CDB_ATOM_NODE* member : members) {
            bool changed = false;
            for (const FMAIN_CONSTRAINT_SOURCE& source : s_chain_sources)
                changed = propagate(design, head_constraint, static_cast<int>(member->get_id()), source) || changed;
            if (changed) ++m_num_propagated;
        }
    }
    return ok;
}
