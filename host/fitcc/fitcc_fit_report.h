// What the last fitter run leaves for its driver once the compile's environment is
// gone: the stage that failed and the atoms left without a location.
#pragma once

#include <map>
#include <string>

#include "host/cdb/cdb_atom_types.h"

class FITCC_ENV;

struct FITCC_FIT_REPORT {
    // Empty when every stage succeeded.
    std::string failed_stage;
    // Atoms without an exact location in force, counted by WYSIWYG type.
    std::map<CDB_WYSIWYG_TYPE, unsigned> unplaced_by_type;
};

const FITCC_FIT_REPORT& fitcc_fit_report();
void fitcc_fit_report_clear();
void fitcc_fit_report_set_failed_stage(const char* stage);
// Counts the design's atoms that have no exact location in force.
void fitcc_fit_report_count_unplaced(const FITCC_ENV* env);
