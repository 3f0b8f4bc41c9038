#include "host/fitcc/fitcc_fit_report.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"

namespace {

FITCC_FIT_REPORT& report() {
    static FITCC_FIT_REPORT s_report;
    return s_report;
}

}  // namespace

const FITCC_FIT_REPORT& fitcc_fit_report() { return report(); }

void fitcc_fit_report_clear() { report() = FITCC_FIT_REPORT(); }

void fitcc_fit_report_set_failed_stage(const char* stage) {
    // The first failure is the one that stopped the fit; clean-up may fail after it.
    if (report().failed_stage.empty()) report().failed_stage = stage;
}

void fitcc_fit_report_count_unplaced(const FITCC_ENV* env) {
    report().unplaced_by_type.clear();
    const FITCC_DESIGN* design = env->get_design();
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        FMAIN_LOCKED_CONSTRAINT locked;
        if (design->get_atom_location_constraint(id).get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE) &&
            locked.is_specified_exactly())
            continue;
        ++report().unplaced_by_type[atom->get_wysiwyg_type()];
    }
}
