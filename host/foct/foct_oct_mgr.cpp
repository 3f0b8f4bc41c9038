/*
 * Keeps a single manager in a file-static pointer. create_manager builds it only on the first
 * call, so later calls ignore their env and return that first manager. destroy_manager deletes it
 * and clears the pointer, after which create_manager makes a new one.
 */
#include "host/foct/foct_oct_mgr.h"

#include "host/fitcc/fitcc_trace.h"
#include "host/fsac/fsac_op.h"

namespace {
FOCT_OCT_MGR* s_manager = nullptr;
}

bool FOCT_OCT_MGR::initialize() {
    // The manager counts as initialised exactly when fsac_record succeeds.
    m_initialized = fsac_record("FOCT_OCT_MGR::initialize");
    return m_initialized;
}

FOCT_OCT_MGR* FOCT_OCT_MGR_CREATOR::create_manager(FITCC_ENV* env) {
    if (!s_manager) {
        s_manager = new FOCT_OCT_MGR(env);
        fitcc_trace_note("FOCT_OCT_MGR_CREATOR::create_manager");
    }
    return s_manager;
}

FOCT_OCT_MGR* FOCT_OCT_MGR_CREATOR::get_manager() { return s_manager; }

void FOCT_OCT_MGR_CREATOR::destroy_manager() {
    if (!s_manager) return;
    delete s_manager;
    s_manager = nullptr;
    fitcc_trace_note("FOCT_OCT_MGR_CREATOR::destroy_manager");
}
