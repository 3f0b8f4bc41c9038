// What the last fitter run leaves for its driver once the compile's environment is
// gone: the stage that failed, the atoms the periphery placement placed and the atoms
// left without a location.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/cdb/cdb_atom_types.h"

class FITCC_ENV;

struct FITCC_PLACED_ATOM {
    int atom_id = -1;
    std::string name;
    CDB_WYSIWYG_TYPE type{};
    // The device's name of the block, or its coordinates.
    std::string location;
    // A clock buffer's clock type ("CLOCK_TYPE_GLOBAL"); empty for other atoms.
    std::string clock_type;
};

struct FITCC_FIT_REPORT {
    // Empty when every stage succeeded.
    std::string failed_stage;
    // The forced failure that ended the fit: the host operation made to fail last in the
    // stage that failed (or, when the fit failed without an error, last in the fit); empty
    // when none did.
    std::string ending_operation;
    // Every stage ran, the clean-up too, whatever errors they posted: a setting the fit
    // did not read then is one that nothing in it reads.
    bool ran_to_end = false;
    // Atoms without an exact location in force, counted by WYSIWYG type.
    std::map<CDB_WYSIWYG_TYPE, unsigned> unplaced_by_type;
    // The same atoms' ids, in id order.
    std::vector<int> unplaced_ids;
    // Atoms the fitter had placed when the core placer started, by atom id, where they
    // stand at the end of the fit.
    std::vector<FITCC_PLACED_ATOM> periphery_placed;
};

const FITCC_FIT_REPORT& fitcc_fit_report();
void fitcc_fit_report_clear();
// The first failed stage is kept, with the forced failure that ended it, if any.
void fitcc_fit_report_set_failed_stage(const char* stage, const std::string& ending_operation = std::string());
void fitcc_fit_report_set_ending_operation(const std::string& op);
void fitcc_fit_report_set_ran_to_end();
// Notes the atoms the fitter has placed so far: those of the periphery placement.
void fitcc_fit_report_note_periphery_placement(const FITCC_ENV* env);
// Counts the design's atoms that have no exact location in force, and gives the noted
// periphery atoms still in the design their final locations.
void fitcc_fit_report_count_unplaced(const FITCC_ENV* env);
