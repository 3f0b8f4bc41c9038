/*
 * Runs the three register-packing passes of the pre-fit stage (user, opportunistic and migration),
 * each by building an FSAC_FF_REGISTER_PACKER_OP and calling one packing method on it. Each pass
 * opens its own profile bin on entry and closes it before returning, and returns true when it is
 * switched off. The switches come from configuration settings and the compile's check-I/Os-only
 * mode, latched in function statics at each pass's first call in the process. The user pass first
 * sweeps inverters and wire LUTs, then initializes and sweeps the netlist, and packs for location
 * assignments only if that sweep succeeded.
 */
#include "fitter/ftk/expert/ftk_expert_regpack.h"

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_family_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_register_packing_hints_for_vpr.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fsac/fsac_register_packer.h"
#include "host/gen/gen_profile_bins.h"

namespace {

// A missing environment or compile facade reads as a full compile rather than a check-I/Os-only
// one.
bool ftk_regpack_is_check_ios_only(const FITCC_ENV* env) {
    return env && env->get_cmp() && env->get_cmp()->is_check_ios_only();
}

}  // namespace

// Every lcell register is an FF; its mode then tells a register in a LAB's register position from
// one packed in a LUT.
bool ftk_is_lcell_register(const CDB_ATOM_NODE* atom) {
    return atom->is_ff() && (atom->get_mode() == DEV_PHYS_IMPL_LAB || atom->get_mode() == CDB_FF_MODE_LUT_REGISTER);
}

bool ftk_check_for_user_locked_ffs(FITCC_ENV* env) {
    const FITCC_DESIGN* design = env->get_design();
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        // Only registers are examined; atoms of any other kind are skipped.
        if (!atom->is_ff() && !ftk_is_lcell_register(atom)) continue;
        const FMAIN_LOCATION_CONSTRAINT& constraint =
            design->get_atom_location_constraint(static_cast<int>(atom->get_id()));
        if (constraint.has_locked_constraint(FMAIN_USER_ASSIGNMENT_SOURCE) ||
            constraint.has_floating_constraint(FMAIN_USER_ASSIGNMENT_SOURCE)) {
            // The scan stops at the first register with a user locked or floating assignment; an
            // empty netlist, or one whose registers carry no user assignment, gives false.
            return true;
        }
    }
    return false;
}

bool ftk_do_user_register_packing(FITCC_ENV* env) {
    FTK_IE_UNLESS(env);
    GEN_PROFILE_BINS::open("FTK", "Register Packing (User)", FTK_PROFILE_LEVEL);

    DEV_FAMILY_MANAGER family_mgr;
    // Calling the user pass for a family with technology-migration support is an internal error.
    FTK_IE_UNLESS(!family_mgr.test_trait_of(FITCC_ENV::get_env()->get_base_family_code(),
                                            DEV_FAMILY_TRAIT_HAS_TECHNOLOGY_MIGRATION_SUPPORT));

    // With registers the user locked, packing must honour them whatever the setting.
    const bool allow_early_exit =
        !ftk_check_for_user_locked_ffs(env) && cfg_is_on("ftk_allow_early_exit_skip_of_user_regpack", true);

    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_regpack_enabled = cfg_is_on("ftk_enable_regpack", true);
    static const bool s_all_prefit_ops_enabled = cfg_is_on("ftk_enable_all_prefit_ops", true);
    // Latched from the env of the first call; a later call with another env keeps this first
    // answer.
    static const bool s_check_ios_only = ftk_regpack_is_check_ios_only(env);

    bool result = true;
    // When early exit is allowed (no user-locked registers and the setting on), nothing is packed
    // and the result stays true.
    if (s_all_prefit_ops_enabled && s_regpack_enabled && !s_check_ios_only && !allow_early_exit) {
        GEN_PROFILE_BINS::open("FTK", "Sweep inverters and wire LUTs at packable boundaries", FTK_PROFILE_LEVEL);
        FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries(env);
        GEN_PROFILE_BINS::close("Sweep inverters and wire LUTs at packable boundaries");
        {
            // Each packer is a fresh object, and the first is destroyed before the second is
            // built.
            FSAC_FF_REGISTER_PACKER_OP packer;
            result = packer.initialize_and_sweep_netlist();
        }
        // A failed netlist sweep skips location packing and is what the pass returns.
        if (result) {
            FSAC_FF_REGISTER_PACKER_OP packer;
            result = packer.pack_registers_due_to_location_assignments();
        }
    }

    GEN_PROFILE_BINS::close("Register Packing (User)");
    return result;
}

bool ftk_do_opportunistic_register_packing(FITCC_ENV* env) {
    GEN_PROFILE_BINS::open("FTK", "Register Packing (Opportunistic)", FTK_PROFILE_LEVEL);
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_regpack_enabled = cfg_is_on("ftk_enable_regpack", true);
    static const bool s_all_prefit_ops_enabled = cfg_is_on("ftk_enable_all_prefit_ops", true);
    // A null env falls back to the global environment for this latch only; the packing below
    // always works on FITCC_ENV::s_env.
    static const bool s_check_ios_only = ftk_regpack_is_check_ios_only(env ? env : FITCC_ENV::s_env);

    bool result = true;
    if (s_all_prefit_ops_enabled && !s_check_ios_only && s_regpack_enabled) {
        FITCC_ENV* fitcc_env = FITCC_ENV::s_env;
        FTK_IE_UNLESS_TEXT(fitcc_env, "env");
        // The clock-region checker is built on demand and stays in the environment after the pass;
        // a second call reuses it.
        if (!fitcc_env->get_clock_region_checker()) {
            fitcc_env->alloc_and_load_clock_region_checker();
            FTK_IE_UNLESS_TEXT(fitcc_env->get_clock_region_checker(), "crc");
        }
        FSAC_FF_REGISTER_PACKER_OP packer;
        result = packer.pack_registers_opportunistically();
    }

    GEN_PROFILE_BINS::close("Register Packing (Opportunistic)");
    return result;
}

bool ftk_do_migration_register_packing(FITCC_ENV* env) {
    FTK_IE_UNLESS(env);
    GEN_PROFILE_BINS::open("FTK", "Register Packing (Migration)", FTK_PROFILE_LEVEL);
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_regpack_enabled = cfg_is_on("ftk_enable_regpack", false);
    static const bool s_check_ios_only = ftk_regpack_is_check_ios_only(env);

    bool result = true;
    if (s_regpack_enabled && !s_check_ios_only) {
        // The hints object is created only when the environment holds none, so repeated calls keep
        // the first one.
        if (!env->get_register_packing_hints_for_vpr()) {
            FITCC_REGISTER_PACKING_HINTS_FOR_VPR* fitcc_rp_hints = new FITCC_REGISTER_PACKING_HINTS_FOR_VPR;
            FTK_IE_UNLESS(fitcc_rp_hints);
            env->set_register_packing_hints_for_vpr(fitcc_rp_hints);
        }
        // Both migration flags of the packer utility are set here and stay set after the pass
        // returns.
        FSAC_RP_UTIL::set_register_packings_should_be_recorded_for_migration(true);
        FSAC_RP_UTIL::set_migration_register_packings_should_be_reproduced(true);
        if (FSAC_RP_UTIL::get_migration_register_packings_should_be_reproduced()) {
            {
                FSAC_FF_REGISTER_PACKER_OP packer;
                result = packer.pack_registers_due_to_device_family_migration();
            }
            // The working placement is dumped after migration packing whatever its result, under
            // the name applied_constraints_after_mig_regpack.
            ftk_dump_working_placement(env, "ftk_dump_working_placement", "applied_constraints_after_mig_regpack");
        }
    }

    GEN_PROFILE_BINS::close("Register Packing (Migration)");
    return result;
}
