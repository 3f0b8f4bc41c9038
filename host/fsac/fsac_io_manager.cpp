/*
 * Holds the one I/O manager in a file-level pointer that create_manager, destroy_manager and
 * FIOMGR_IO_MANAGER::get_manager share; get_manager returns null before creation and after
 * destruction.
 */
#include "host/fsac/fsac_io_manager.h"

#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/foct/foct_oct_mgr.h"

namespace {
FIOMGR_IO_MANAGER* s_io_manager = nullptr;
}

FIOMGR_IO_MANAGER* FSAC_IO_MANAGER::create_manager(FITCC_ENV* env) {
    if (!s_io_manager) {
        // A later call with another environment returns the first manager unchanged.
        s_io_manager = new FIOMGR_IO_MANAGER(env);
        fitcc_trace_note("FSAC_IO_MANAGER::create_manager");
    }
    return s_io_manager;
}

void FSAC_IO_MANAGER::destroy_manager() {
    // The termination manager is released first, even when no I/O manager exists.
    FOCT_OCT_MGR_CREATOR::destroy_manager();
    if (!s_io_manager) return;
    delete s_io_manager;
    s_io_manager = nullptr;
    fitcc_trace_note("FSAC_IO_MANAGER::destroy_manager");
}

FIOMGR_IO_MANAGER* FIOMGR_IO_MANAGER::get_manager() { return s_io_manager; }
