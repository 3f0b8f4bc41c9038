/*
 * Keeps one process-wide fit report that outlives the compile's environment.
 * fitcc_fit_report_clear resets it to defaults, the setters fill in the failed stage, its ending
 * operation and the ran-to-end flag, and the two design scans fill the atom lists.
 * fitcc_fit_report_note_periphery_placement must run before fitcc_fit_report_count_unplaced,
 * because the second rewrites the list the first made. Both scans read the design and the device
 * through the environment, so they must run while it still exists.
 */
#include "host/fitcc/fitcc_fit_report.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/dbs/dbs_translator.h"
#include "host/fitcc/fitcc_design.h"
#include "host/dev/dev_device.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"

namespace {

// A function-local static, so the report is built on first use and lives until the process ends;
// every function here reaches it through this call.
FITCC_FIT_REPORT& report() {
    static FITCC_FIT_REPORT s_report;
    return s_report;
}

}  // namespace

const FITCC_FIT_REPORT& fitcc_fit_report() { return report(); }

// Assigning a default-constructed report empties both strings and all three containers and puts
// ran_to_end back to false.
void fitcc_fit_report_clear() { report() = FITCC_FIT_REPORT(); }

// Only this call sets the flag, and only fitcc_fit_report_clear takes it back.
void fitcc_fit_report_set_ran_to_end() { report().ran_to_end = true; }

void fitcc_fit_report_set_failed_stage(const char* stage, const std::string& ending_operation) {
    // The first failure is the one that stopped the fit; clean-up may fail after it.
    if (!report().failed_stage.empty()) return;
    report().failed_stage = stage;
    // The operation is stored only along with the first stage;
    // fitcc_fit_report_set_ending_operation can still overwrite it afterwards.
    report().ending_operation = ending_operation;
}

// Unlike the stage setter, this overwrites any earlier value without checking it.
void fitcc_fit_report_set_ending_operation(const std::string& op) { report().ending_operation = op; }

namespace {

// True only when `source` gives the atom a locked constraint and that constraint names an exact
// location; on true, `locked` holds the constraint so the caller can read its coordinates.
bool l_fitcc_has_exact_location(const FITCC_DESIGN* design, int id, const FMAIN_CONSTRAINT_SOURCE& source,
                                FMAIN_LOCKED_CONSTRAINT* locked) {
    return design->get_atom_location_constraint(id).get_locked_constraint(*locked, source) &&
           locked->is_specified_exactly();
}

}  // namespace

// An atom counts as placed when it has a location index of 0 or more, or when the fitter placement
// source locks it exactly. Only the ids are stored here; names, types and locations are filled in
// later by fitcc_fit_report_count_unplaced.
void fitcc_fit_report_note_periphery_placement(const FITCC_ENV* env) {
    report().periphery_placed.clear();
    const FITCC_DESIGN* design = env->get_design();
    // Ids run from 0 through get_max_atom_id inclusive; ids with no atom are skipped.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        // A pin left free for the core placer has its location but no constraint yet.
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        FMAIN_LOCKED_CONSTRAINT locked;
        if (atom == nullptr ||
            (atom->get_location_index() < 0 &&
             !l_fitcc_has_exact_location(design, id, FMAIN_FITTER_PLACEMENT_SOURCE, &locked)))
            continue;
        FITCC_PLACED_ATOM placed;
        placed.atom_id = id;
        report().periphery_placed.push_back(placed);
    }
}

// An atom is unplaced when no in-force constraint locks it exactly. For example, two unplaced
// atoms of type A with ids 4 and 9 and one of type B with id 6 give {A: 2, B: 1} and ids [4, 6,
// 9], in the loop's id order.
void fitcc_fit_report_count_unplaced(const FITCC_ENV* env) {
    report().unplaced_by_type.clear();
    report().unplaced_ids.clear();
    const FITCC_DESIGN* design = env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        FMAIN_LOCKED_CONSTRAINT locked;
        if (design->get_atom_location_constraint(id).get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE) &&
            locked.is_specified_exactly())
            continue;
        ++report().unplaced_by_type[atom->get_wysiwyg_type()];
        report().unplaced_ids.push_back(id);
    }
    // Atoms merged or deleted since are left out.
    std::vector<FITCC_PLACED_ATOM> placed;
    const DEV_DIE_INFO* die = env->get_device()->get_dev_device()->get_die_info();
    // Each entry is taken by value and filled in before it is kept. Entries whose atom is gone, or
    // no longer has an exact in-force location, are dropped.
    for (FITCC_PLACED_ATOM entry : report().periphery_placed) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(entry.atom_id);
        FMAIN_LOCKED_CONSTRAINT locked;
        if (atom == nullptr || !l_fitcc_has_exact_location(design, entry.atom_id, FMAIN_IN_FORCE_SOURCE, &locked))
            continue;
        entry.name = design->get_atom_name(entry.atom_id);
        entry.type = atom->get_wysiwyg_type();
        const int gid = atom->get_location_index();
        // The die's name for the global id is used first. When the id is negative or the die gives
        // an empty name, the locked coordinates are used instead, for example "X3 Y7 Z0".
        entry.location = gid >= 0 ? die->get_name(static_cast<DEV_GLOBAL_ID>(gid)) : std::string();
        if (entry.location.empty())
            entry.location = stl_sprintf("X%d Y%d Z%d", locked.get_x(), locked.get_y(), locked.get_sub_location());
        if (atom->is_clkbuf())
            entry.clock_type = DBS_TRANSLATOR::get_debug_string_name(CUT_CLKBUF_UTIL::get_clock_type(atom));
        placed.push_back(entry);
    }
    // The filled-in list replaces the list that was noted.
    report().periphery_placed = placed;
}
