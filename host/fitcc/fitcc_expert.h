// The host's fitter run: builds the compile's environment and runs the registered
// family expert's stages.
#pragma once

#include "host/mem/mem.h"

class CMP_FACADE;
class FITCC_ENV;

class FITCC_EXPERT {
public:
    MEM_CLASS_NEW_DELETE(FITCC_EXPERT)

    // Builds the environment and makes it FITCC_ENV::s_env.
    FITCC_EXPERT(CMP_FACADE* cmp, int mode);
    // Deletes the environment and clears FITCC_ENV::s_env.
    ~FITCC_EXPERT();
    FITCC_EXPERT(const FITCC_EXPERT&) = delete;
    FITCC_EXPERT& operator=(const FITCC_EXPERT&) = delete;

    FITCC_ENV* get_env() const { return m_env; }
    int get_mode() const { return m_mode; }

    // Preparation (or the I/O smart recompile), the core placer between the periphery
    // life-cycle callbacks, post operations, post check, and always the clean-up. An
    // internal error fails the compile with "Internal Error: <condition>" posted; the
    // clean-up still runs. True when the fit succeeded. Leaves the failed stage and
    // the unplaced atoms in fitcc_fit_report().
    bool invoke_fitter();

private:
    bool run_stages();
    bool run_core_placer();
    // Posts the atoms left without a location, if any; false then.
    bool check_every_atom_placed();
    void enter_stage(const char* stage);
    // Reports the running stage as failed, ended by the last forced failure made in it.
    void fail_stage();

    FITCC_ENV* m_env;
    int m_mode;
    // The stage running, for the report of a failed fit.
    const char* m_stage = "";
    // The forced failures of the trace when the stage began.
    size_t m_stage_failures = 0;
};
