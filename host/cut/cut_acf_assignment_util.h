// The user's two-ended assignments of the running compile, read as the terminals they
// join: an assignment made to an instance from another one names both by their full
// hierarchical paths, and a terminal stands for the instance that shares its name.
#pragma once

#include <list>
#include <utility>
#include <vector>

#include "host/acf/acf_variables.h"
#include "host/mem/mem.h"

class CDB_ATOM_OTERM;

// The source of one assignment and its value.
using CUT_ACF_SOURCE_VALUE = std::pair<CDB_ATOM_OTERM*, int>;
using CUT_ACF_SOURCE_VALUE_LIST = std::list<CUT_ACF_SOURCE_VALUE, MEM_STL_ALLOCATOR<CUT_ACF_SOURCE_VALUE>>;

class CUT_ACF_ASSIGNMENT_UTIL {
public:
    // Replaces `result` with the assignments of `variable` made to the instance of
    // `to_oterm`, in the order they were set: the source terminal and the value as a
    // decimal number (0 for a text that is no number). With `sources_from_candidates`
    // the source is the candidate named like the assignment's source instance, or null
    // when none is; the stand-in looks nowhere else, so false is an internal error.
    static void get_acf_assignments(ACF_VARIABLE_TYPE_ENUM variable, bool sources_from_candidates,
                                    const std::vector<CDB_ATOM_OTERM*>& candidates, const CDB_ATOM_OTERM* to_oterm,
                                    CUT_ACF_SOURCE_VALUE_LIST& result);
};
