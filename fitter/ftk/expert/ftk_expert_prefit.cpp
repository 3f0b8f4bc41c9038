/*
 * Runs the fitter's pre-fit preparation and its retry and RAM follow-ups. fitter_preparation reads
 * settings into one FTK_PREFIT_RUN record, runs power-up and the optional power-down, then calls
 * eleven stage functions in a fixed order, all sharing the record's running flag. ftk_prefit_step
 * skips a step once that flag is false and clears it on failure, so the first failing step stops
 * every later gated step, while unguarded bookkeeping and releases still run. fsyn_post_cleanup
 * rechecks and repacks the netlist after a fast-synthesis stage; it is called from the early stage
 * and from fitter_retry_preparation, which either runs the cluster-retry stage once or restores
 * the pre-early netlist. postfit_ram_processing repeats the pre-fit RAM transforms.
 */
#include <cstring>
#include <initializer_list>

#include "fitter/ftk/expert/ftk_chain_loc_propagate_op.h"
#include "fitter/ftk/expert/ftk_dll_input_op.h"
#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/expert/ftk_expert_regpack.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_opportunistic_power_down_op.h"
#include "fitter/ftk/expert/ftk_prefit_netlist_check_op.h"
#include "fitter/ftk/expert/ftk_u2b_prefit.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/logic/ftk_check_lcell_legality_op.h"
#include "fitter/ftk/logic/ftk_mac_location_check.h"
#include "fitter/ftk/logic/ftk_mac_merge_op.h"
#include "fitter/ftk/logic/ftk_mac_sign_extension.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io_assignment_legality.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fiomgr/fiomgr_reserve_pin_op.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_eco.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_fsyn_expert.h"
#include "host/fitcc/fitcc_incremental_utility.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fitcc_pdc_utility.h"
#include "host/fitcc/fitcc_placement_director.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fitcc_register_packing_hints_for_vpr.h"
#include "host/fitcc/fmain_env.h"
#include "host/fsac/fsac_bin.h"
#include "host/fsac/fsac_clock_manager.h"
#include "host/fsac/fsac_delay_chain_op.h"
#include "host/fsac/fsac_dll_util.h"
#include "host/fsac/fsac_ff_power_up_op.h"
#include "host/fsac/fsac_global_asgn_op.h"
#include "host/fsac/fsac_gnd_lcell_manager.h"
#include "host/fsac/fsac_metastable_ff_conversion_op.h"
#include "host/fsac/fsac_pin_assignment_check.h"
#include "host/fsac/fsac_place_ops.h"
#include "host/fsac/fsac_pll_ops.h"
#include "host/fsac/fsac_power_opt_dsp.h"
#include "host/fsac/fsac_pre_fit_netlist_adjust_op.h"
#include "host/fsac/fsac_ram_ops.h"
#include "host/fsac/fsac_register_packer.h"
#include "host/gen/gen_profile_bins.h"
#include "host/hdb/hdb_option.h"
#include "host/sin/sin_legality_checker.h"

namespace {

// Runs `fn` inside the profile bin `title`.
template <class FN>
bool ftk_profiled(const char* title, FN&& fn) {
    GEN_PROFILE_BINS::open("FTK", title, FTK_PROFILE_LEVEL);
    // The result of fn is kept and returned after the bin is closed.
    const bool result = fn();
    GEN_PROFILE_BINS::close(title);
    return result;
}

// The shape most pre-fit steps share: the step runs only while the running flag holds
// and the step is enabled, inside its profile bin when it has a title; a failure
// writes its text, when it has one, and clears the flag.
template <class FN>
void ftk_prefit_step(bool& flag, bool enabled, const char* title, const char* failure_text, FN&& fn) {
    // The flag only ever goes from true to false here. A disabled step leaves it as it was, so the
    // next enabled step still runs, whereas a failed step stops every later one.
    if (!flag || !enabled) return;
    // A null title runs fn outside any profile bin, which lets callers that opened their own bin
    // avoid nesting another.
    const bool result = title ? ftk_profiled(title, fn) : fn();
    if (!result) {
        if (failure_text) ftk_msg_debug("%s", failure_text);
        flag = false;
    }
}

void ftk_prefit_hack_banner(bool& printed, int line, const char* fixer) {
    // Each caller passes its own static flag. Unlike the atomic flags of the post-fit banners,
    // these are plain bools.
    ftk_hack_banner(printed, "ftk_expert_prefit.cpp", line, "the FTK team", fixer);
}

// Null until the step "Init Periphery Placement Utility" made it.
FTK_PERIPHERY_PLACEMENT_UTIL* ftk_pp_util_if_created() {
    // is_singleton_created is checked first, so get_singleton is called only when the utility
    // exists.
    return FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()
                                                                : nullptr;
}

// Delay-chain steps run in order, each only after the previous one succeeded.
bool ftk_process_delay_chains(FITCC_ENV* env, std::initializer_list<int> steps) {
    // For example, steps {0, 2} call work(0) and then work(2), and work(2) only if work(0)
    // returned true. The last result is returned, and an empty list returns true.
    ftk_msg_debug("*** start:  DELAY CHAIN PROCESSING  ***");
    FSAC_DELAY_CHAIN_OP delay_chain_op(env);
    bool result = true;
    for (int step : steps) {
        result = delay_chain_op.work(step);
        if (!result) break;
    }
    ftk_msg_debug("*** end:  DELAY CHAIN PROCESSING  ***");
    return result;
}

bool ftk_add_ground_address_lines_to_ram(FITCC_ENV* env) {
    FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP op(env);
    return op.work();
}

bool ftk_breakup_ram(FITCC_ENV* env) {
    FSAC_RAM_BREAKUP_OP op(env);
    return op.work();
}

bool ftk_dup_ram_data(FITCC_ENV* env) {
    FSAC_RAM_DUP_DATA_OP op(env);
    return op.work();
}

FITCC_REGISTER_PACKING_HINTS_FOR_VPR* ftk_ensure_register_packing_hints(FITCC_ENV* env) {
    // A hints object is created only when the environment has none and is handed to the
    // environment; later calls return that same object.
    if (!env->get_register_packing_hints_for_vpr()) {
        FITCC_REGISTER_PACKING_HINTS_FOR_VPR* fitcc_rp_hints = new FITCC_REGISTER_PACKING_HINTS_FOR_VPR;
        FTK_IE_UNLESS(fitcc_rp_hints);
        env->set_register_packing_hints_for_vpr(fitcc_rp_hints);
    }
    return env->get_register_packing_hints_for_vpr();
}

// The logic-cell counts after pre-fitting, and the stop the setting asks for.
bool ftk_count_lcells_after_prefit(FITCC_ENV* env, bool check_ios_only) {
    // A missing design or a check-I/Os-only compile skips the counting and returns true, so
    // debug_stop_after_prefit has no effect in those cases.
    if (!env->get_design() || check_ios_only) {
        ftk_msg_debug("*** WARNING: lcell count debug code skipped due to no design ****");
        return true;
    }
    ftk_msg_debug("Counting number of lcells after fitter pre-processing...");
    const FITCC_DESIGN* design = env->get_design();
    FTK_IE_UNLESS(design!=0);
    int num_combs = 0;
    int num_ffs = 0;
    const int max_atom_id = design->get_max_atom_id();
    // Ids run from 0 to max inclusive, and ids with no atom are skipped. A combinational cell is
    // counted before the register test, and other atoms are counted in neither; for example, 3
    // combs and 2 registers log num_lcells 5.
    for (int atom_id = 0; atom_id <= max_atom_id; ++atom_id) {
        const CDB_ATOM_NODE* atom = design->get_cdb_atom_node(atom_id);
        if (!atom) continue;
        if (atom->is_lcell_comb()) {
            ++num_combs;
        } else if (ftk_is_lcell_register(atom)) {
            ++num_ffs;
        }
    }
    ftk_msg_debug("num_lcells_after_prefit= %i", num_combs + num_ffs);
    ftk_msg_debug("num_lcell_combs_after_prefit= %i", num_combs);
    ftk_msg_debug("num_lcell_ffs_after_prefit= %i", num_ffs);
    if (cfg_is_on("debug_stop_after_prefit", false)) {
        ftk_msg_debug("****** Stopping after prefit as per INI config *******");
        // A failed fit says what failed, even when the user asked for it.
        MSG_FTK::E::FTK_FIT_STOPPED_BY_SETTING("debug_stop_after_prefit", "the pre-fit operations")->post();
        // Returning false clears the running flag, so the releases stage skips the I/O legality
        // check and the input boundary logic, and fitter_preparation returns false.
        return false;
    }
    return true;
}

// What the pre-fit steps share: the expert, the values read at the start of the call and
// the running flag.
struct FTK_PREFIT_RUN {
    // Stage functions call the expert's own members through this reference, such as utility
    // creation, promotion and fsyn_post_cleanup.
    const FTK_EXPERT& expert;
    FITCC_ENV* env;
    DEV_FAMILY_ENUM family;
    CDB_ATOM_NETLIST* netlist;
    bool all_prefit;
    bool early_promotion;
    bool mac_location_check_skip;
    bool mac_merge_skip;
    bool mac_width_adjust_skip;
    bool skip_prefit_ale_check;
    bool skip_prefit_netlist_check;
    bool dr_skip_fpp;
    bool check_ios_only;
    bool is_eco_compile;
    bool eco_without_placer;
    // Written by the location-and-chain stage and read by the packing stage, so those two stages
    // must keep their order.
    bool skip_initial_delay_chains = false;
    // Starts true; power-down may set it first, then each failing step clears it.
    bool flag = true;
};

// Transceiver analog settings; Mirtel has no transceiver pre-fitter yet.
void ftk_prefit_transceiver_settings(FTK_PREFIT_RUN& run) {
    static bool s_hssi_start_banner_printed = false;
    const DEV_FAMILY_ENUM family = run.family;
    CDB_ATOM_NETLIST* const netlist = run.netlist;
    bool& flag = run.flag;
    // Torvik and Dralen apply the PMA parameters only while the flag holds. Any other family must
    // be Mirtel, or an internal error is raised; Mirtel only logs and prints its banner.
    if (family == DEV_FAMILY_TORVIK || family == DEV_FAMILY_DRALEN) {
        if (flag) {
            CUT_TORVIK_HSSI_PMA_UTIL* hssi_pma_util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
            FTK_IE_UNLESS(hssi_pma_util != NULL);
            hssi_pma_util->process_hssi_pma_acf_parameters(netlist);
        }
    } else {
        FTK_IE_UNLESS_TEXT(family==DEV_FAMILY_MIRTEL, "m_family==DEV_FAMILY_MIRTEL");
        ftk_msg_debug("TODO: ~~~ TORVIK ~~~ The Mirtel transceiver pre-fitter is not implemented: "
                      "transceiver analog settings are not applied");
        ftk_prefit_hack_banner(s_hssi_start_banner_printed, __LINE__, "the Mirtel transceiver pre-fitter");
    }
}

// Netlist preparation and the placement of the special blocks.
void ftk_prefit_netlist_and_special_blocks(FTK_PREFIT_RUN& run) {
    FITCC_ENV* const env = run.env;
    const DEV_FAMILY_ENUM family = run.family;
    const bool eco_without_placer = run.eco_without_placer;
    const bool all_prefit = run.all_prefit;
    bool& flag = run.flag;
    // A transceiver design on a part without its blocks is the user's choice of part.
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] { return ftk_hssi_check_atoms_have_blocks(env, family); });
    ftk_prefit_step(flag, true, "Netlist Adjustments", "Failed in FSAC_PRE_FIT_NETLIST_ADJUST_OP", [&] {
        FSAC_PRE_FIT_NETLIST_ADJUST_OP op(env);
        return op.work();
    });
    // The U2B pre-fit pass runs only while the flag holds, and its result does not affect the
    // flag.
    if (flag) {
        FTK_U2B_PREFIT u2b_prefit(env);
        u2b_prefit.work();
    }
    // This step always returns true, so a missing ground-lcell manager silently skips the creation
    // instead of failing.
    ftk_prefit_step(flag, !cfg_is_on("fitter_dont_create_gnd_lcell", false) && !eco_without_placer,
                    "Find or Create Gnd Lcell", nullptr, [&] {
                        FSAC_GND_LCELL_MANAGER* gnd_lcell_manager = FMAIN_ENV::get_fmain_gnd_lcell_manager();
                        if (gnd_lcell_manager) gnd_lcell_manager->find_or_create_gnd_lcell();
                        return true;
                    });
    {
        // Runs whatever the flag. A null device also trips the guard, because basic_info is then
        // null.
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        const DEV_BASIC_INFO* basic_info = device ? device->get_basic_info() : nullptr;
        FTK_IE_UNLESS(basic_info != NULL);
    }
    ftk_prefit_step(flag, all_prefit && !eco_without_placer, "Process Reserve Pins",
                    "FSAC_DEVICE_OPT_OP operation failed", [&] {
                        FIOMGR_RESERVE_PIN_OP reserve_pin_op(env);
                        // The reserve-pin op is driven through its FSAC_DEVICE_OPT_OP base here;
                        // its reserve_configure_as_input_pins is used in a later stage.
                        FSAC_DEVICE_OPT_OP& device_opt_op = reserve_pin_op;
                        return device_opt_op.work();
                    });
    ftk_prefit_step(flag, true, "Process JTAG Atoms", "Fail in JTAG placement", [&] {
        FSAC_JTAG_PLACE_OP op(env);
        return op.work();
    });
    ftk_prefit_step(flag, true, "Place CRC/RU Blocks", "FSAC_CONFIG_PLACE_OP operation failed", [&] {
        FSAC_CONFIG_PLACE_OP op(env);
        return op.work();
    });
    // On by default; ftk_dll_input_op's result decides whether the flag survives.
    ftk_prefit_step(flag, cfg_is_on("ftk_enable_pll_dll_output_insertion", true), "PLL_DLL_OUTPUT Insertion",
                    "PLL_DLL_OUTPUT Insertion failed", [&] { return ftk_dll_input_op(env); });
}

// Status, pin-assignment checks and global signals.
void ftk_prefit_pin_checks(FTK_PREFIT_RUN& run) {
    static bool s_clkbuf_banner_printed = false;
    FITCC_ENV* const env = run.env;
    CDB_ATOM_NETLIST* const netlist = run.netlist;
    const bool all_prefit = run.all_prefit;
    bool& flag = run.flag;
    // The environment binding and the status report happen even when an earlier step has already
    // cleared the flag.
    fsac_bin_set_env(env);
    env->report_fitter_status(FITCC_FITTER_STATUS_PERIPHERY_CHECKS, 0);

    if (all_prefit) {
        // One bin wraps both pin checks, so the two steps pass no title of their own.
        GEN_PROFILE_BINS::open("FTK", "Check Pin Assignments", FTK_PROFILE_LEVEL);
        ftk_prefit_step(flag, true, nullptr, "FSAC_PIN_ASSIGNMENT_CHECK operation failed", [&] {
            FSAC_PIN_ASSIGNMENT_CHECK check(env, env->get_cut_atom_io());
            return check.work();
        });
        ftk_prefit_step(flag, cfg_is_on("enable_cut_atom_io_assignment_legality", true), nullptr,
                        "CUT_ATOM_IO_ASSIGNMENT_LEGALITY operation failed", [&] {
                            // The utility is created and destroyed inside the step, and it is
                            // destroyed before the result is returned whether or not work
                            // succeeded.
                            CUT_ATOM_IO_ASSIGNMENT_LEGALITY* io_checker =
                                CUT_ATOM_IO_ASSIGNMENT_LEGALITY::create_utility(env->get_cmp());
                            FTK_IE_UNLESS(io_checker != NULL);
                            const bool result = io_checker->work(netlist);
                            CUT_ATOM_IO_ASSIGNMENT_LEGALITY::destroy_utility();
                            return result;
                        });
        GEN_PROFILE_BINS::close("Check Pin Assignments");
    }

    // ftk_do_global_asgn_op logs its own failure text, so the step passes none.
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] { return ftk_do_global_asgn_op(env); });
    ftk_msg_debug("TODO: ~~~ TORVIK --> Merge Clkbufs() needs to be implemented for Torvik");
    ftk_prefit_hack_banner(s_clkbuf_banner_printed, __LINE__, "the Torvik clock-buffer merging");
}

// Location checks, delay chains and chain assignments.
void ftk_prefit_locations_and_chains(FTK_PREFIT_RUN& run) {
    FITCC_ENV* const env = run.env;
    const bool check_ios_only = run.check_ios_only;
    const bool eco_without_placer = run.eco_without_placer;
    const bool mac_location_check_skip = run.mac_location_check_skip;
    bool& flag = run.flag;
    // The outer test includes the flag, so the "skipping" line is also logged when an earlier step
    // failed.
    if (flag && !check_ios_only && !mac_location_check_skip) {
        ftk_prefit_step(flag, true, "MAC Loc Check", "FTK_MAC_LOCATION_CHECK('first') failed",
                        [&] { return FTK_MAC_LOCATION_CHECK(env, "first").work(false); });
    } else {
        ftk_msg_debug("skipping FTK_MAC_LOCATION_CHECK('first')");
    }
    ftk_prefit_step(flag, !check_ios_only, "RAM Location Check", "Failed in FSAC_RAM_LOCATION_CHECK", [&] {
        FSAC_RAM_LOCATION_CHECK check(env, false);
        return check.work();
    });
    // Read on every call, even after a failure, because the packing stage reads it from the record
    // to skip the second delay-chain pass too.
    run.skip_initial_delay_chains = cfg_is_on("ftk_skip_initial_delay_chains", false);
    ftk_prefit_step(flag, !check_ios_only && !eco_without_placer && !run.skip_initial_delay_chains,
                    "Process Delay Chains", nullptr, [&] { return ftk_process_delay_chains(env, {0, 2}); });
    ftk_prefit_step(flag, true, "Propagate Chain Assignments", "Failed in chain user location propagation", [&] {
        FTK_CHAIN_LOC_PROPAGATE_OP op(env);
        return op.work();
    });
    ftk_prefit_step(flag, true, "Change DLL Dynamic Modes",
                    "Failed to change DLL dynamic_add/dynamic_sub modes to dynamic_addnsub",
                    [&] { return fsac_dll_adjust_dynamic_add_and_dynamic_sub_to_dynamic_addnsub(env); });
}

// Periphery set-up and constraint propagation.
void ftk_prefit_periphery_setup(FTK_PREFIT_RUN& run) {
    const bool dr_skip_fpp = run.dr_skip_fpp;
    const bool early_promotion = run.early_promotion;
    bool& flag = run.flag;
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] { return run.expert.create_and_initialize_utilities(); });
    // The assignment check comes first, and boundary output logic is inserted only if it passed.
    // For example, when check_all_assignments is false, the flag is cleared and
    // insert_boundary_logic is never called.
    if (flag) {
        FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
        FTK_IE_UNLESS(pr_util);
        if (!pr_util->check_all_assignments(true)) {
            ftk_msg_debug("FITCC_PR_UTILITY::check_all_assignments() returned false!");
            flag = false;
        } else if (!pr_util->insert_boundary_logic(FITCC_PR_BOUNDARY_OUTPUT)) {
            ftk_msg_debug("FITCC_PR_UTILITY::insert_boundary_logic() returned false!");
            flag = false;
        }
    }
    {
        // The promotion hands its utility on to the constraint propagation; whatever ends
        // the two, an internal error between them included, it goes back.
        FTK_ATOM_MOD_UTIL_SCOPE lent(FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()
                                         ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()
                                         : nullptr);
        // s_early_promotion is a process-wide static, so when it is on, this promotion is skipped
        // for every compile of the process.
        ftk_prefit_step(flag, !early_promotion, nullptr, nullptr,
                        [&] { return run.expert.auto_promote_io_std_and_create_complement_pins(true, false); });
        // Locks all constraints; the early fast-synthesis path calls the same propagation with
        // false.
        ftk_prefit_step(flag, !dr_skip_fpp, nullptr, nullptr, [] { return ftk_do_constraint_propagation(true); });
    }

    // Always, so that an existing utility gives its atom-modification utility back.
    if (FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) {
        // A missing singleton after is_singleton_created said it exists is an internal error.
        FTK_PERIPHERY_PLACEMENT_UTIL* pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
        FTK_IE_UNLESS(pp_util);
        pp_util->destroy_atom_mod_util();
    }
}

// Legality, DSP power and user packing, then the periphery placement.
void ftk_prefit_legality_and_placement(FTK_PREFIT_RUN& run) {
    FITCC_ENV* const env = run.env;
    CDB_ATOM_NETLIST* const netlist = run.netlist;
    const bool check_ios_only = run.check_ios_only;
    const bool dr_skip_fpp = run.dr_skip_fpp;
    bool& flag = run.flag;
    const bool enable_sin_legality_checker = cfg_is_on("enable_sin_legality_checker", true);
    ftk_prefit_step(flag, enable_sin_legality_checker, "SIN Legality Checker", "SIN_LEGALITY_CHECKER operation failed",
                    [&] {
                        SIN_LEGALITY_CHECKER* sin_checker = SIN_LEGALITY_CHECKER::create_utility(env);
                        FTK_IE_UNLESS(sin_checker != NULL);
                        const bool result = sin_checker->work(netlist);
                        SIN_LEGALITY_CHECKER::destroy_utility();
                        return result;
                    });
    ftk_prefit_step(flag, !check_ios_only, "Optimize DSP Power (before regpack)", nullptr, [&] {
        // A re-entered preparation keeps the utility it registered the first time.
        if (!FMAIN_ENV::get_fmain_pdc_utility()) FMAIN_ENV::set_fmain_pdc_utility(new FITCC_PDC_UTILITY(env));
        // Its result is ignored; the step always returns true.
        FSAC_POWER_OPT_DSP::optimize_power_in_dsp_before_normal_regpacking(env);
        return true;
    });
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] {
        FSAC_METASTABLE_FF_CONVERSION_OP op(env);
        return op.work();
    });
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] { return ftk_do_user_register_packing(env); });
    // Runs only when an I/O manager exists and dr_skip_fpp is off, and it calls the singleton
    // directly through get_singleton.
    ftk_prefit_step(flag, FIOMGR_IO_MANAGER::get_manager() != nullptr && !dr_skip_fpp, "FPP Placement", nullptr,
                    [] { return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->do_placement(); });

    // Both clock managers are destroyed whatever the flag, once placement has had its chance to
    // use them.
    FSAC_CLOCK_MANAGER::destroy_impl();
    FSAC_CLOCK_REGION_CHECKER_MANAGER::destroy_impl();
}

// PLLs.
void ftk_prefit_plls(FTK_PREFIT_RUN& run) {
    FITCC_ENV* const env = run.env;
    const DEV_FAMILY_ENUM family = run.family;
    bool& flag = run.flag;
    // Torvik only, and on unless ftk_disable_add_ground_to_unconnected_pll_resets is set.
    ftk_prefit_step(flag,
                    !cfg_is_on("ftk_disable_add_ground_to_unconnected_pll_resets", false) &&
                        family == DEV_FAMILY_TORVIK,
                    "Add GND lines to unconnected reset port on plls",
                    "FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESET_OP operation failed!", [&] {
                        FSAC_ADD_GROUND_TO_UNCONNECTED_PLL_RESETS_OP op(env);
                        return op.work();
                    });
    // PLLs are collected first; the result of configuring them decides the flag.
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] {
        FSAC_PLL_COUNTER_REMAP_LUT_OP op(env);
        op.collect_plls();
        return op.configure_all_plls();
    });
    // The post-fit RCF is created whenever a reuse utility exists, even after a failure.
    if (FITCC_INCREMENTAL_UTILITY* netlist_reuse = env->get_netlist_reuse_utility()) {
        netlist_reuse->create_postfit_rcf();
    }
    // Opt-in (default off). The outer flag test makes the skip line appear also when an earlier
    // step failed.
    if (flag && cfg_is_on("ftk_do_pll_fixed_delay_chain_op", false)) {
        ftk_prefit_step(flag, true, "Set PLL Fixed Delay Chain Settings", "FSAC_PLL_FIXED_DELAY_CHAIN_OP failed", [&] {
            FSAC_PLL_FIXED_DELAY_CHAIN_OP op(env);
            return op.work();
        });
    } else {
        ftk_msg_debug("skipped FSAC_PLL_FIXED_DELAY_CHAIN_OP");
    }
}

// Opportunistic packing, reserve pins and the second delay-chain pass.
void ftk_prefit_packing_and_second_chains(FTK_PREFIT_RUN& run) {
    FITCC_ENV* const env = run.env;
    const bool check_ios_only = run.check_ios_only;
    const bool skip_initial_delay_chains = run.skip_initial_delay_chains;
    const bool all_prefit = run.all_prefit;
    bool& flag = run.flag;
    ftk_prefit_step(flag, true, nullptr, nullptr, [&] {
        // A packing failure fails the step. In a check-I/Os-only compile the step ends right after
        // packing, which is also the case where no PDC utility was registered earlier.
        if (!ftk_do_opportunistic_register_packing(env)) return false;
        if (check_ios_only) return true;
        FITCC_PDC_UTILITY* pdc_utility = FMAIN_ENV::get_fmain_pdc_utility();
        FTK_IE_UNLESS(pdc_utility != 0);
        if (pdc_utility->should_load_signal_activity()) {
            // The results of loading signal activity and of the DSP power optimisation are not
            // checked; only the packing above can fail this step.
            ftk_profiled("PDC Load Signal Activity", [&] { return pdc_utility->load_signal_activity(); });
        }
        if (all_prefit) {
            ftk_profiled("Optimize DSP Power (after regpack)",
                         [&] { return FSAC_POWER_OPT_DSP::optimize_power_in_dsp_after_regpacking(env); });
        }
        FSAC_RP_UTIL::rectify_dsp_control_signals(env);
        return true;
    });
    // Runs only with all pre-fit ops enabled; the op is rebuilt here rather than reused from the
    // reserve-pin step.
    ftk_prefit_step(flag, all_prefit, "Configure reserve pins as inputs", "CONFIGURE_AS_INPUT pin placement failed",
                    [&] {
                        FIOMGR_RESERVE_PIN_OP reserve_pin_op(env);
                        return reserve_pin_op.reserve_configure_as_input_pins();
                    });
    // Steps 1, 2 and 3 run in order, each after the previous succeeded. The pass is skipped
    // together with the first pass when ftk_skip_initial_delay_chains is set.
    ftk_prefit_step(flag, !check_ios_only && !skip_initial_delay_chains, "Process delay chains (2)", nullptr,
                    [&] { return ftk_process_delay_chains(env, {1, 2, 3}); });
}

// Logic-cell and DSP checks and transforms.
void ftk_prefit_logic_and_dsp(FTK_PREFIT_RUN& run) {
    static bool s_lcell_check_banner_printed = false;
    FITCC_ENV* const env = run.env;
    const bool check_ios_only = run.check_ios_only;
    const bool is_eco_compile = run.is_eco_compile;
    const bool mac_location_check_skip = run.mac_location_check_skip;
    const bool mac_merge_skip = run.mac_merge_skip;
    const bool mac_width_adjust_skip = run.mac_width_adjust_skip;
    const bool skip_prefit_ale_check = run.skip_prefit_ale_check;
    bool& flag = run.flag;
    ftk_msg_debug("TODO: ~~~ TORVIK ~~~ FTK_CHECK_LCELL_LEGALITY_OP checks the packed logic cells only");
    ftk_prefit_hack_banner(s_lcell_check_banner_printed, __LINE__, "the Torvik logic-cell legality check");
    ftk_prefit_step(flag, !skip_prefit_ale_check && !check_ios_only, "Check ALE Legality",
                    "FTK_CHECK_LCELL_LEGALITY_OP operation failed", [&] {
                        // An ECO compile on a family with the skip trait passes the check without
                        // running it.
                        if (is_eco_compile &&
                            DEV_FAMILY_MANAGER().test_trait_of(env->get_base_family_code(),
                                                               DEV_FAMILY_TRAIT_SKIPS_ECO_PREFIT_LCELL_CHECK)) {
                            ftk_msg_debug("Skipping FTK_CHECK_LCELL_LEGALITY_OP for WZX in ECO flow");
                            return true;
                        }
                        ftk_msg_debug("Starting FTK_CHECK_LCELL_LEGALITY_OP::check_netlist_lcells_prefit at end of "
                                      "pre-fitter");
                        FTK_CHECK_LCELL_LEGALITY_OP op(env);
                        return op.check_netlist_lcells_prefit();
                    });
    ftk_prefit_step(flag, !mac_merge_skip && !check_ios_only, "MAC Merge Op", nullptr,
                    [&] { return FTK_MAC_MERGE_OP(env).work(); });
    ftk_prefit_step(flag, !mac_width_adjust_skip && !check_ios_only, "MAC Sign Extension", nullptr,
                    [&] {
                        // The op is made on the heap and deleted right after work, so its result
                        // is copied out first.
                        FTK_MAC_SIGN_EXTENSION* op = new FTK_MAC_SIGN_EXTENSION(env);
                        const bool ok = op->work();
                        delete op;
                        return ok;
                    });
    // The outer flag test logs the skip line also when an earlier step failed.
    if (flag && !mac_location_check_skip && !check_ios_only) {
        ftk_prefit_step(flag, true, "MAC Loc Check", "FSAC_MAC_LOCATION_CHECK('last') failed",
                        [&] { return FTK_MAC_LOCATION_CHECK(env, "last").work(true); });
    } else {
        ftk_msg_debug("skipping FSAC_MAC_LOCATION_CHECK('last')");
    }
    ftk_prefit_step(flag, !check_ios_only, nullptr, nullptr,
                    [&] { return FSAC_CLOCK_REGION_CHECKER_OP::says_ok(env, true); });
    // The checker is freed whatever the flag or the check's outcome.
    env->free_clock_region_checker();
}

// Netlist check, RAM transforms and early fast synthesis.
void ftk_prefit_netlist_check_and_ram(FTK_PREFIT_RUN& run) {
    FITCC_ENV* const env = run.env;
    const bool check_ios_only = run.check_ios_only;
    const bool eco_without_placer = run.eco_without_placer;
    const bool skip_prefit_netlist_check = run.skip_prefit_netlist_check;
    const bool dr_skip_fpp = run.dr_skip_fpp;
    bool& flag = run.flag;
    ftk_prefit_step(flag, !skip_prefit_netlist_check, "Check Netlist Legality",
                    "FTK_PREFIT_NETLIST_CHECK_OP operation failed", [&] {
                        ftk_msg_debug("Starting FTK_PREFIT_NETLIST_CHECK_OP::work at end of pre-fitter");
                        FTK_PREFIT_NETLIST_CHECK_OP check(env);
                        return check.work();
                    });
    if (FITCC_INCREMENTAL_UTILITY* netlist_reuse = env->get_netlist_reuse_utility()) {
        // Runs whatever the flag; the hide set is determined only when the reuse utility's empty
        // flow is on.
        if (netlist_reuse->is_empty_flow_enabled()) netlist_reuse->determine_hide_set(nullptr);
    }
    ftk_prefit_step(flag,
                    cfg_is_on("ftk_add_ground_address_lines_to_ram_op", true) && !check_ios_only && !eco_without_placer,
                    "Add GND Addr lines to RAM", "FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP operation failed",
                    [&] { return ftk_add_ground_address_lines_to_ram(env); });
    ftk_prefit_step(flag, !eco_without_placer, "Breakup RAM", "FSAC_RAM_BREAK_UP_OP Failed",
                    [&] { return ftk_breakup_ram(env); });
    ftk_prefit_step(flag, !cfg_is_on("ftk_disable_data_demux", false) && !check_ios_only && !eco_without_placer,
                    "DUP Ram signals", nullptr, [&] { return ftk_dup_ram_data(env); });
    FITCC_FSYN_EXPERT* fsyn_expert = env->get_fsyn_expert();
    // A null fsyn expert disables the step before the lambda would use it. The early stage, then
    // constraint propagation without locking, then fsyn_post_cleanup must all succeed; "Early FSYN
    // FAILED" is logged only when one of the first two fails.
    ftk_prefit_step(flag, !check_ios_only && fsyn_expert && fsyn_expert->stage_applies(FITCC_FSYN_STAGE_EARLY),
                    "Fsyn (Early)", nullptr, [&] {
                        if (fsyn_expert->run_stage(FITCC_FSYN_STAGE_EARLY) && ftk_do_constraint_propagation(false)) {
                            return run.expert.fsyn_post_cleanup();
                        }
                        ftk_msg_debug("Early FSYN FAILED");
                        return false;
                    });
    ftk_prefit_step(flag, !dr_skip_fpp, nullptr, nullptr, [] {
        FTK_PERIPHERY_PLACEMENT_UTIL* pp_util = ftk_pp_util_if_created();
        FTK_IE_UNLESS(pp_util != NULL);
        // A missing utility is an internal error; the step runs only when dr_skip_fpp is off and
        // the flag holds.
        return pp_util->cleanup_pennark_membership_for_periphery_atoms(true);
    });
}

// Bookkeeping and releases, most of them whatever the flag.
void ftk_prefit_releases(FTK_PREFIT_RUN& run) {
    static bool s_hssi_end_banner_printed = false;
    FITCC_ENV* const env = run.env;
    const DEV_FAMILY_ENUM family = run.family;
    const bool check_ios_only = run.check_ios_only;
    bool& flag = run.flag;
    // The register packer's permanent data is freed first, whatever the flag.
    FSAC_FF_REGISTER_PACKER_OP::free_permanent_data();
    FTK_IE_UNLESS_TEXT(env!=0, "m_env!=0");
    // Dumps only when the ftk_dump_working_placement setting is on.
    ftk_dump_working_placement(env, "ftk_dump_working_placement", "fit_prep_final");

    ftk_prefit_step(flag, true, nullptr, nullptr, [&] { return ftk_count_lcells_after_prefit(env, check_ios_only); });

    FIOMGR_IO_MANAGER* io_manager = FIOMGR_IO_MANAGER::get_manager();
    // Only in a check-I/Os-only compile is the I/O placement checked here. A failure posts the
    // messages and raises an internal error; with the flag already false, the device is reset
    // instead.
    if (io_manager && check_ios_only) {
        GEN_PROFILE_BINS::open("FTK", "Post fit legality", FTK_PROFILE_LEVEL);
        if (flag) {
            FITCC_MSGR msgr(env);
            flag = io_manager->post_fit_legality_check(env, &msgr, true);
            if (!flag) {
                msgr.post();
                FTK_IE("Fitter generated an invalid I/O placement");
            }
            io_manager->translate_current_strengths(true);
        } else {
            io_manager->reset_device(true);
        }
        GEN_PROFILE_BINS::close("Post fit legality");
    }
    if (io_manager) {
        // Every compile with an I/O manager then resets it and sets the chip entry again, after
        // any check above.
        io_manager->reset_device(true);
        io_manager->set_chip_entry();
    }
    MEM_MANAGER::check_memory_guards();

    // Mirrors the transceiver-settings stage: the PMA utility is destroyed only when it exists,
    // and any family other than Torvik or Dralen must be Mirtel.
    if (family == DEV_FAMILY_TORVIK || family == DEV_FAMILY_DRALEN) {
        if (CUT_TORVIK_HSSI_PMA_UTIL::util_exists()) CUT_TORVIK_HSSI_PMA_UTIL::destroy_util();
    } else {
        FTK_IE_UNLESS_TEXT(family==DEV_FAMILY_MIRTEL, "m_family==DEV_FAMILY_MIRTEL");
        ftk_msg_debug("TODO: ~~~ TORVIK ~~~ The Mirtel transceiver pre-fitter has no transceiver utility to release");
        ftk_prefit_hack_banner(s_hssi_end_banner_printed, __LINE__, "the Mirtel transceiver pre-fitter");
    }

    if (flag) {
        FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
        FTK_IE_UNLESS(pr_util);
        // Input boundary logic is inserted last and only when the flag holds; output boundary
        // logic was inserted in the periphery set-up stage.
        if (!pr_util->insert_boundary_logic(FITCC_PR_BOUNDARY_INPUT)) {
            ftk_msg_debug("FITCC_PR_UTILITY::insert_boundary_logic(INPUT) returned false!");
            flag = false;
        }
    }
}

}  // namespace

bool FTK_EXPERT::fitter_preparation() const {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_all_prefit = cfg_is_on("ftk_enable_all_prefit_ops", true);
    static const bool s_early_promotion = cfg_is_on("ftk_run_auto_promote_io_std_before_io_legality", false);
    ftk_msg_debug("FTK_EXPERT::fitter_preparation()");
    MEM_MANAGER::check_memory_guards();

    // Unlike the two statics above, these settings are read again on every call.
    const bool mac_location_check_skip = cfg_is_on("ftk_mac_location_check_skip", false);
    const bool mac_merge_skip = cfg_is_on("ftk_mac_merge_skip", false);
    const bool mac_width_adjust_skip = cfg_is_on("fsac_mac_width_adjust_skip", false);
    const bool skip_prefit_ale_check = cfg_is_on("ftk_skip_prefit_ale_check", false);
    const bool skip_prefit_netlist_check = cfg_is_on("ftk_skip_prefit_netlist_check", false);
    const bool skip_power_down = cfg_is_on("ftk_skip_power_down", false);
    const bool dr_skip_fpp = cfg_is_on("dr_skip_fpp", false);
    const bool check_ios_only = m_env->get_cmp()->is_check_ios_only();
    const FITCC_ECO* eco = m_env->get_eco();
    const bool is_eco_compile = eco && eco->is_eco_compile();
    const bool eco_without_placer = is_eco_compile && eco->eco_skip_vpr();

    // Constructed before the run record; work(0) is the first step of the call, before the
    // location listener is set.
    FSAC_FF_POWER_UP_OP power_up_op(m_env);
    FTK_PREFIT_RUN run{.expert = *this,
                       .env = m_env,
                       .family = m_family,
                       .netlist = m_env->get_atom_netlist(),
                       .all_prefit = s_all_prefit,
                       .early_promotion = s_early_promotion,
                       .mac_location_check_skip = mac_location_check_skip,
                       .mac_merge_skip = mac_merge_skip,
                       .mac_width_adjust_skip = mac_width_adjust_skip,
                       .skip_prefit_ale_check = skip_prefit_ale_check,
                       .skip_prefit_netlist_check = skip_prefit_netlist_check,
                       .dr_skip_fpp = dr_skip_fpp,
                       .check_ios_only = check_ios_only,
                       .is_eco_compile = is_eco_compile,
                       .eco_without_placer = eco_without_placer};

    // The running flag starts with the power-down; the steps before it always run.
    power_up_op.work(0);
    set_location_listener();
    if (!skip_power_down) {
        FTK_OPPORTUNISTIC_POWER_DOWN_OP power_down_op(m_env);
        // Only the power-down result seeds the flag. With ftk_skip_power_down on, the flag stays
        // true.
        run.flag = power_down_op.do_work();
    }

    ftk_prefit_transceiver_settings(run);
    ftk_prefit_netlist_and_special_blocks(run);
    ftk_prefit_pin_checks(run);
    ftk_prefit_locations_and_chains(run);
    ftk_prefit_periphery_setup(run);
    ftk_prefit_legality_and_placement(run);
    ftk_prefit_plls(run);
    ftk_prefit_packing_and_second_chains(run);
    ftk_prefit_logic_and_dsp(run);
    ftk_prefit_netlist_check_and_ram(run);
    ftk_prefit_releases(run);
    // False when any gated step failed, including a stop requested by debug_stop_after_prefit.
    return run.flag;
}

bool FTK_EXPERT::fsyn_post_cleanup() const {
    GEN_PROFILE_BINS::open("FTK", "Fsyn post-cleanup", FTK_PROFILE_LEVEL);

    // The clock-region checker is freed and rebuilt so it reflects the netlist left by fast
    // synthesis.
    m_env->free_clock_region_checker();
    m_env->alloc_and_load_clock_region_checker();
    const bool clock_regions_ok = FSAC_CLOCK_REGION_CHECKER_OP::says_ok(m_env, false);
    ftk_msg_debug("Early FSYN netlist %s the FSAC_CLOCK_REGION_CHECKER", clock_regions_ok ? "PASSED" : "FAILED");
    if (!clock_regions_ok) {
        // On a failed clock-region check, the pre-fsyn netlist is restored and the early-fsyn
        // state is set to 0; the netlist check below then runs on the restored netlist.
        m_env->restore_early_fsyn_netlist();
        m_env->set_early_fsyn_state(0);
    }

    ftk_msg_debug("Starting FTK_PREFIT_NETLIST_CHECK_OP::work at end of early FSYN");
    FTK_PREFIT_NETLIST_CHECK_OP netlist_check(m_env);
    const bool netlist_ok = netlist_check.work();
    bool result = netlist_ok;

    // Packing needs both checks to pass. For example, a failed clock-region check with a good
    // netlist leaves result true, so packing is skipped but the RAM transforms and delay chains
    // below still run.
    if (netlist_ok && clock_regions_ok) {
        FSAC_FF_REGISTER_PACKER_OP packer;
        ftk_ensure_register_packing_hints(m_env);
        result = packer.pack_registers_opportunistically();
        if (result) FSAC_RP_UTIL::rectify_dsp_control_signals(m_env);
    }
    if (!netlist_ok) {
        ftk_msg_debug("FTK_PREFIT_NETLIST_CHECK_OP operation failed due to EARLY-FSYN");
        const HDB_STRING_OPTION* log_file = HDB_STRING_OPTION::get_string_option(
            m_env->get_cmp()->get_option_interface(), ACF_FAST_SYNTHESIS_LOG_FILE);
        // The log-file line is written only when the option exists and its value is not "OFF".
        if (log_file && std::strcmp(log_file->get_value(), "OFF") != 0) {
            ftk_msg_debug("Here is where the error message FARM_FSYN_LOG_FILE_OPERATIONS_COULD_NOT_BE_REPRODUCED "
                          "would go.");
            ftk_msg_debug("Only applies to WZII->TorvikII flow, not Ombrel.");
        }
    }
    m_env->free_clock_region_checker();

    // Each later step runs only while result is true, so the first failure stops the rest.
    if (result && cfg_is_on("ftk_add_ground_address_lines_to_ram_op", true)) {
        result = ftk_add_ground_address_lines_to_ram(m_env);
        if (!result) ftk_msg_debug("FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP operation failed");
    }
    if (result && !cfg_is_on("ftk_disable_data_demux", false)) result = ftk_dup_ram_data(m_env);
    // Steps 1, 2 and 3 match the second delay-chain pass of fitter_preparation.
    if (result) result = ftk_process_delay_chains(m_env, {1, 2, 3});

    GEN_PROFILE_BINS::close("Fsyn post-cleanup");
    return result;
}

bool FTK_EXPERT::fitter_retry_preparation() const {
    FITCC_FSYN_EXPERT* fsyn_expert = m_env->get_fsyn_expert();
    // The cluster-retry stage runs at most once: it must apply and must not have run before. When
    // it succeeds, the answer is fsyn_post_cleanup's result.
    if (fsyn_expert && fsyn_expert->stage_applies(FITCC_FSYN_STAGE_CLUSTER_RETRY) &&
        !fsyn_expert->stage_has_run(FITCC_FSYN_STAGE_CLUSTER_RETRY)) {
        if (fsyn_expert->run_stage(FITCC_FSYN_STAGE_CLUSTER_RETRY)) return fsyn_post_cleanup();
        ftk_msg_debug("Cluster-Retry FSYN FAILED");
        return false;
    }
    // Otherwise a saved pre-early netlist is restored and true is returned; with neither option
    // available, false means there is nothing left to retry.
    if (m_env->has_pre_early_fsyn_netlist()) {
        ftk_msg_debug("Restoring pre-Early FSYN netlist and FITCC state");
        m_env->restore_early_fsyn_netlist();
        ftk_msg_debug("pre_early_netlist restored...");
        return true;
    }
    return false;
}

bool FTK_EXPERT::postfit_ram_processing() const {
    static bool s_hack_banner_printed = false;
    ftk_msg_debug("TODO: ~~~ TORVIK ~~~ postfit_ram_processing repeats the pre-fit RAM transforms");
    ftk_prefit_hack_banner(s_hack_banner_printed, __LINE__, "the Torvik post-fit RAM processing");

    // Each transform stops the method on failure with its own debug line; the data duplication's
    // result is returned directly.
    if (cfg_is_on("ftk_add_ground_address_lines_to_ram_op", true) &&
        !ftk_profiled("Add GND Addr lines to RAM", [&] { return ftk_add_ground_address_lines_to_ram(m_env); })) {
        ftk_msg_debug("FSAC_ADD_GROUND_ADDRESS_LINES_TO_RAM_OP operation failed");
        return false;
    }
    if (!ftk_profiled("Breakup RAM", [&] { return ftk_breakup_ram(m_env); })) {
        ftk_msg_debug("FSAC_RAM_BREAK_UP_OP Failed");
        return false;
    }
    if (!cfg_is_on("ftk_disable_data_demux", false)) {
        return ftk_profiled("DUP Ram signals", [&] { return ftk_dup_ram_data(m_env); });
    }
    return true;
}

bool ftk_do_global_asgn_op(FITCC_ENV* env) {
    FSAC_GLOBAL_ASGN_OP global_asgn_op(env);
    if (!global_asgn_op.work()) {
        ftk_msg_debug("Failed FSAC_GLOBAL_ASGN_OP");
        return false;
    }
    // Once the op has succeeded, ftk_skip_convert_global_asgn turns the conversion off and the
    // function returns true.
    if (cfg_is_on("ftk_skip_convert_global_asgn", false)) return true;
    const bool result = FSAC_GLOBAL_ASGN_CHECK_OP::convert_global_asgn_only(env);
    if (!result) ftk_msg_debug("Failed FSAC_GLOBAL_ASGN_CHECK_OP::convert_global_asgn_only()");
    return result;
}

void ftk_dump_working_placement(FITCC_ENV* env, const char* setting, const char* tag) {
    FTK_IE_UNLESS(env);
    // A null setting dumps unconditionally; otherwise the dump happens only when the setting is on
    // (default off).
    if (setting && !cfg_is_on(setting, false)) return;
    FITCC_PLACEMENT_DIRECTOR* placement_director = FITCC_PLACEMENT_DIRECTOR::get_director();
    // A director is created only when none exists and is destroyed after the dump, so an existing
    // director is left in place.
    const bool created_here = placement_director == nullptr;
    if (created_here) {
        placement_director = FITCC_PLACEMENT_DIRECTOR::create_director(env);
        FTK_IE_UNLESS(placement_director);
    }
    placement_director->dump_placement(tag);
    if (created_here) FITCC_PLACEMENT_DIRECTOR::destroy_director();
}

bool ftk_do_constraint_propagation(bool lock_all) {
    // lock_all is captured by value, and a missing periphery utility is an internal error inside
    // the profile bin.
    return ftk_profiled("Constraint Propagation", [lock_all] {
        FTK_PERIPHERY_PLACEMENT_UTIL* pp_util = ftk_pp_util_if_created();
        FTK_IE_UNLESS(pp_util);
        return pp_util->do_constraint_propagation(lock_all);
    });
}
