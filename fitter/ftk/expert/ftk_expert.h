// The family expert: the stages the host's fitter run calls for the three families.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/fitcc/fitcc_family_expert.h"

class FITCC_ENV;
class YTL_BOOL_VECTOR;

class FTK_EXPERT : public FITCC_FAMILY_EXPERT {
public:
    MEM_CLASS_NEW_DELETE(FTK_EXPERT)
    explicit FTK_EXPERT(FITCC_ENV* env);
    ~FTK_EXPERT() override = default;

    bool fitter_preparation() const override;
    bool fitter_retry_preparation() const override;
    bool can_retry_fitting_with_tighter_register_packing_settings() const override { return false; }
    bool io_smart_recompile() const override;
    bool fitter_post_cleanup() const override;
    bool reentrant_fitter_preparation() const override { return fitter_preparation(); }
    bool always_run_fitter_for_vantel_compile() const override { return true; }
    void report_io_rules() const override;
    bool postfit_ram_processing() const override;
    // Failures are debug lines or internal errors; both return true.
    bool fitter_post_operations() const override;
    bool fitter_post_check() const override;

    bool create_and_initialize_utilities() const;
    bool auto_promote_io_std_and_create_complement_pins(bool refresh_first, bool second) const;
    void set_location_listener() const;
    bool fsyn_post_cleanup() const;
    bool vantel_fitter_preparation() const;

    // Derives both ports' physical-mode RAM flags of every RAM atom from its logical flags.
    void process_ram_physical_mode() const;
    // Adds the physical-mode flags that one port's logical flags imply.
    void copy_ram_flags(const YTL_BOOL_VECTOR& logical_flags, YTL_BOOL_VECTOR& physical_flags) const;

    FITCC_ENV* get_env() const { return m_env; }
    DEV_FAMILY_ENUM get_family() const { return m_family; }

private:
    FITCC_ENV* m_env;
    DEV_FAMILY_ENUM m_family;
};

void ftk_set_ini_hacks(DEV_FAMILY_ENUM code);
bool ftk_do_global_asgn_op(FITCC_ENV* env);
void ftk_dump_working_placement(FITCC_ENV* env, const char* setting, const char* tag);
bool ftk_do_constraint_propagation(bool lock_all);

// One post-fit check queued for the parallel job.
struct FTK_CHECK_TASK {
    void (*m_check)(FITCC_ENV* env);
    FITCC_ENV* m_env;
};

// The parallel job's worker entry: runs the task's check on the task's environment.
void ftk_run_check(FTK_CHECK_TASK* task);

// The post-fit checks; each reports through debug lines, messages and internal errors.
void ftk_final_check(FITCC_ENV* env);
void ftk_postfit_mac_check(FITCC_ENV* env);
void ftk_postfit_lcell_check(FITCC_ENV* env);
void ftk_postfit_lab_check(FITCC_ENV* env);
void ftk_postfit_globals_check(FITCC_ENV* env);
void ftk_io_legality_check(FITCC_ENV* env);
