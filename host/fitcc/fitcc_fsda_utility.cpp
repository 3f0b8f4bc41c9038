/*
 * Keeps the process's single FSDA utility behind a pointer that is made on request.
 * destroy_instance deletes it and nulls the pointer, so a later get_instance(true) makes a new
 * one. The group check only records an operation in the trace.
 */
#include "host/fitcc/fitcc_fsda_utility.h"

#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/gen/gen.h"

namespace {

// Returns a reference to the static pointer, so get_instance and destroy_instance read and write
// the same slot.
FITCC_FSDA_UTILITY*& instance() {
    static FITCC_FSDA_UTILITY* s_instance = nullptr;
    return s_instance;
}

}  // namespace

FITCC_FSDA_UTILITY* FITCC_FSDA_UTILITY::get_instance(bool create) {
    if (instance() == nullptr && create) instance() = new FITCC_FSDA_UTILITY();
    return instance();
}

void FITCC_FSDA_UTILITY::destroy_instance() {
    delete instance();
    instance() = nullptr;
}

bool FITCC_FSDA_UTILITY::is_enabled() const { return cfg_is_on("fsda_enable", false); }

bool FITCC_FSDA_UTILITY::check_periphery_group(const std::vector<CDB_ATOM_NODE*>& atoms, bool placed_together,
                                               bool report_errors) {
    // The outcome comes wholly from the trace. For example, four atoms placed together without
    // error reporting give the detail "4 atoms, 1, 0".
    return fitcc_trace_run("fsda check periphery group",
                           stl_sprintf("%zu atoms, %d, %d", atoms.size(), placed_together ? 1 : 0,
                                       report_errors ? 1 : 0));
}
