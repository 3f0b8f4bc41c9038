/*
 * Reads the current instance assignments made to one terminal's hierarchical path and keeps those
 * of one variable. Each kept assignment is paired with the candidate whose path matches the
 * assignment's source and with its value parsed as an integer option.
 */
#include "host/cut/cut_acf_assignment_util.h"

#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_internal_error.h"
#include "host/hdb/hdb_option.h"

void CUT_ACF_ASSIGNMENT_UTIL::get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool sources_from_candidates,
                                                  const std::vector<CDB_ATOM_OTERM*>& candidates,
                                                  const CDB_ATOM_OTERM* to_oterm, CUT_ACF_SOURCE_VALUE_LIST& result) {
    CUT_IE_UNLESS(sources_from_candidates);
    CUT_IE_UNLESS(to_oterm != nullptr);
    result.clear();
    const HDB_TWO_ENDED_ASSIGNMENT_VECTOR made_to =
        HDB_INSTANCE_ASSIGNMENTS::get_current()->find_two_ended(to_oterm->get_string_hpath());
    for (const HDB_TWO_ENDED_ASSIGNMENT& assignment : made_to) {
        // Assignments of other variables are skipped, so `result` may end up empty even when the
        // path has assignments.
        if (assignment.variable != variable) continue;
        CDB_ATOM_OTERM* source = nullptr;
        for (CDB_ATOM_OTERM* candidate : candidates) {
            // The first matching candidate wins and null candidates are passed over; with no match
            // the entry is still added, with a null source.
            if (candidate != nullptr && assignment.from_hpath == candidate->get_string_hpath()) {
                source = candidate;
                break;
            }
        }
        result.emplace_back(source, HDB_INT_OPTION(variable, assignment.value.c_str()).get_value());
    }
}
