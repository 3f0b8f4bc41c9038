// The family expert the host's fitter run calls at each stage. The defaults are what
// the host does for a family that adds nothing.
#pragma once

#include "host/mem/mem.h"

class FITCC_FAMILY_EXPERT {
public:
    MEM_CLASS_NEW_DELETE(FITCC_FAMILY_EXPERT)
    virtual ~FITCC_FAMILY_EXPERT() = default;

    virtual bool fitter_preparation() const { return true; }
    virtual bool fitter_retry_preparation() const { return false; }
    virtual bool can_retry_fitting_with_tighter_register_packing_settings() const { return false; }
    virtual bool io_smart_recompile() const { return true; }
    virtual bool fitter_post_operations() const { return true; }
    virtual bool fitter_post_check() const { return true; }
    virtual bool fitter_post_cleanup() const { return true; }
    virtual bool reentrant_fitter_preparation() const { return fitter_preparation(); }
    virtual bool always_run_fitter_for_vantel_compile() const { return false; }
    virtual void report_io_rules() const {}
    virtual bool postfit_ram_processing() const { return true; }
};
