/*
 * Runs the fitter's post-fit stage. fitter_post_operations applies a fixed sequence of netlist
 * adjustments after the fit: the U2B post-fit pass, delay chains, time borrowing, the RAM
 * physical-mode flags, PLL delay chains, clock buffers, power-up and a signal-routing-debug op,
 * each gated by settings, family traits and whether the compile is an ECO. fitter_post_check then
 * runs the legality checks. Each check either runs at once on the calling thread or is stored as
 * an FTK_CHECK_TASK record, and the records are handed by address to a four-worker parallel job
 * that calls ftk_run_check. The checks report through debug lines, messages and internal errors
 * rather than return values, so both methods return true whenever they reach their end.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_u2b_postfit.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_legality_checker.h"
#include "fitter/ftk/logic/ftk_check_lutram_legality_op.h"
#include "fitter/ftk/logic/ftk_mac_location_check.h"
#include "fitter/ftk/logic/ftk_post_fit_legality_op.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_eco.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fmain_env.h"
#include "host/fsac/fsac_delay_chain_op.h"
#include "host/fsac/fsac_ff_power_up_op.h"
#include "host/fsac/fsac_gnd_lcell_manager.h"
#include "host/fsac/fsac_netlist_check_op.h"
#include "host/fsac/fsac_post_fit_ops.h"
#include "host/gen/gen_profile_bins.h"
#include "host/mem/mem.h"
#include "host/put/put_spmd_job.h"
#include "host/u2b/u2b_config_db.h"

namespace {

// Worker count given to create_job. At most six checks can be queued (final, MAC, logic cell, LAB,
// globals, I/O), so the count of tasks may be below or above it.
const int FTK_NUM_CHECK_WORKERS = 4;

// Once per process per flag; the flags of the checks may be reached on a worker.
void ftk_postfit_hack_banner(std::atomic<bool>& shown, int line, const char* fix_by) {
    // exchange sets the flag and returns its previous value in one atomic step. Of two threads
    // racing here, only the one that saw false prints the banner; every later call returns at
    // once.
    if (shown.exchange(true)) return;
    ftk_msg_debug("****** HACK WARNING ******");
    ftk_msg_debug("\t%s(%d) contains a hack by %s.", "ftk_expert_postfit.cpp", line, "the FTK team");
    ftk_msg_debug("\tIt should be fixed by %s.", fix_by);
    ftk_msg_debug("**** END HACK WARNING ****");
}

// One flag per banner call site: the LUT-RAM banner in fitter_post_check, and the logic-cell and
// LAB check banners, which may run on job workers.
std::atomic<bool> s_post_check_banner_shown{false};
std::atomic<bool> s_lcell_check_banner_shown{false};
std::atomic<bool> s_lab_check_banner_shown{false};

using FTK_CHECK_TASK_VECTOR = std::vector<FTK_CHECK_TASK, MEM_STL_ALLOCATOR<FTK_CHECK_TASK>>;

// Runs the check at once, or queues it for the parallel job.
void ftk_run_or_queue_check(void (*check)(FITCC_ENV*), FITCC_ENV* env, bool queue, FTK_CHECK_TASK_VECTOR& tasks) {
    // With queue true, the pair is stored and runs later inside the job. With queue false, the
    // check runs now, so unqueued checks keep the order of the calls in fitter_post_check.
    if (queue) {
        tasks.push_back({check, env});
    } else {
        check(env);
    }
}

}  // namespace

// The job passes back the pointer given to add_task, so the record must stay alive until
// run_and_wait returns.
void ftk_run_check(FTK_CHECK_TASK* task) { task->m_check(task->m_env); }

void ftk_final_check(FITCC_ENV* env) {
    // netlist_is_ok alone decides the outcome. Success gives only a debug line; failure gives a
    // debug line followed by an internal error.
    FSAC_NETLIST_CHECK_OP netlist_check(env);
    if (netlist_check.netlist_is_ok()) {
        ftk_msg_debug("Final postfit netlist check succeeded");
        return;
    }
    ftk_msg_debug("Final postfit netlist check failed");
    FTK_IE("Final postfit netlist check failed");
}

void ftk_postfit_mac_check(FITCC_ENV* env) {
    bool passed = false;
    {
        // The checker lives only in this block, so it is destroyed before the result is logged or
        // the internal error is raised.
        FTK_MAC_LOCATION_CHECK check(env, "post_check");
        passed = check.work(true);
    }
    if (passed) {
        ftk_msg_debug("FTK_MAC_LOCATION_CHECK('post_check') passed");
        return;
    }
    ftk_msg_debug("FTK_MAC_LOCATION_CHECK('post_check') failed");
    FTK_IE("Post Fit Check of MAC failed");
}

// The environment is unused: the check only logs its debug line and prints its banner once per
// process.
void ftk_postfit_lcell_check(FITCC_ENV*) {
    ftk_msg_debug("TODO: ~~~ TORVIK ~~~ FTK_CHECK_LCELL_LEGALITY_OP has no post-fit logic-cell check yet");
    ftk_postfit_hack_banner(s_lcell_check_banner_shown, __LINE__, "the post-fit logic-cell check");
}

void ftk_postfit_lab_check(FITCC_ENV* env) {
    ftk_msg_debug("TODO: ~~~ TORVIK ~~~ FTK_POST_FIT_CHECKER checks LAB control signals and carry chains only");
    ftk_postfit_hack_banner(s_lab_check_banner_shown, __LINE__, "the post-fit LAB check");
    // Each violation is already an internal error inside the checks.
    const FTK_POST_FIT_CHECKER checker(env);
    checker.check_labs_are_legal();
    checker.check_carry_chains();
}

void ftk_postfit_globals_check(FITCC_ENV* env) {
    // Built with a second argument of 0. The result of work, if any, is not examined here, so this
    // check adds no debug line or internal error of its own.
    FSAC_POST_FIT_GLOBAL_CHECKER_OP global_checker(env, 0);
    global_checker.work();
}

void ftk_io_legality_check(FITCC_ENV* env) {
    // A missing manager is an internal error; fitter_post_check queues or runs this check only
    // when get_manager returns non-null.
    FIOMGR_IO_MANAGER* io_manager = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(io_manager != NULL);
    FITCC_MSGR msgr(env);
    // Cleared before the check; the messenger is posted only when the legality check fails, right
    // before the internal error.
    msgr.clear();
    if (!io_manager->post_fit_legality_check(env, &msgr, true)) {
        msgr.post();
        FTK_IE("Fitter generated an invalid I/O placement");
    }
}

// The memory guards are checked both at the start and at the end of the whole pass. The steps run
// in the order written, and several reuse objects or values made earlier in it.
bool FTK_EXPERT::fitter_post_operations() const {
    ftk_msg_debug("FTK_EXPERT::fitter_post_operations()");
    MEM_MANAGER::check_memory_guards();

    // The same object is kept for the whole method because the U2B BCM netlist is rebuilt from it
    // near the end. The environment is then told the atom netlist changed.
    FTK_U2B_POSTFIT u2b_postfit(m_env);
    u2b_postfit.work();
    m_env->indicate_that_atom_netlist_is_modified();

    // One op object serves two passes: work(4) is logged as the fix pass and work(6) below as the
    // auto pass. Failure of either pass is only a debug line and does not fail the stage.
    FSAC_DELAY_CHAIN_OP delay_chain_op(m_env);
    if (delay_chain_op.work(4)) {
        ftk_msg_debug("* END Fix Delay Chain  : SUCCESS!!!");
    } else {
        ftk_msg_debug("* END Fix Delay Chain : FAILED");
    }

    // Read once and reused to gate both the auto delay-chain pass and the PLL delay-chain op.
    const bool is_eco_compile = m_env->get_eco()->is_eco_compile();
    // Runs only when its setting (default on) holds and tdc_is_on is true; the result of work is
    // not checked.
    if (cfg_is_on("ftk_run_tborrow_optimization", true) && m_env->tdc_is_on()) {
        FSAC_TBORROW_OP tborrow_op(m_env);
        tborrow_op.work(0);
    }

    // An ECO compile runs the auto pass only with force_auto_delay_chain_in_eco on. For example,
    // with is_eco true and force off, !(true && true) is false and the pass is skipped; a non-ECO
    // compile needs only the main setting.
    if (cfg_is_on("ftk_run_auto_delay_chain", true) &&
        !(is_eco_compile && !cfg_is_on("force_auto_delay_chain_in_eco", false))) {
        if (delay_chain_op.work(6)) {
            ftk_msg_debug("* END Auto Delay Chain : SUCCESS!!!");
        } else {
            ftk_msg_debug("* END Auto Delay Chain : FAILED");
        }
    }

    process_ram_physical_mode();

    FIOMGR_IO_MANAGER* io_manager = FIOMGR_IO_MANAGER::get_manager();
    // The I/O manager is optional here: when it is null, both this translation and the reset below
    // are skipped. A missing ground-lcell manager, by contrast, is an internal error.
    if (io_manager != nullptr) io_manager->translate_current_strengths(true);

    FSAC_POST_FIT_SLM_ADJUST slm_adjust(m_env);
    slm_adjust.work();

    FSAC_GND_LCELL_MANAGER* gnd_lcell_manager = FMAIN_ENV::get_fmain_gnd_lcell_manager();
    FTK_IE_UNLESS(gnd_lcell_manager != NULL);
    gnd_lcell_manager->post_fit_processing();

    DEV_FAMILY_MANAGER family_manager;
    const DEV_FAMILY_ENUM family = m_env->get_internal_family_code();
    const bool has_pll_timing = family_manager.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_PLL_DELAY_CHAIN_TIMING);
    // All three conditions must hold: the setting (default on), not an ECO unless force_dat_ops_on
    // is set, and the family trait. For example, a non-ECO compile on a family without the trait
    // gives false, so the skip branch runs and posts the missing-timing warning.
    const bool run_pll_delay_chain_op = cfg_is_on("ftk_do_pll_delay_chain_op", true) &&
                                        !(is_eco_compile && !cfg_is_on("force_dat_ops_on", false)) &&
                                        has_pll_timing;
    if (run_pll_delay_chain_op) {
        FSAC_PLL_DELAY_CHAIN_OP pll_delay_chain_op(m_env);
        if (!pll_delay_chain_op.work()) FTK_IE("PLL delay chain op failed");
    } else {
        ftk_msg_debug("skipping FSAC_PLL_DELAY_CHAIN_OP");
        // The warning is posted only when the family lacks the trait; a skip caused by the setting
        // or by ECO leaves just the debug line.
        if (!has_pll_timing) {
            FITCC_MSGR msgr(m_env);
            msgr.add_msg(MSG_FTK::W::FTK_MISSING_TIMING_INFO(), nullptr, nullptr);
            msgr.post();
        }
    }

    // The clock-skew check depends on the PLL delay-chain op having been chosen to run, and also
    // needs TDC, the family trait and its own setting.
    if (run_pll_delay_chain_op && m_env->tdc_is_on() &&
        family_manager.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK) &&
        cfg_is_on("ftk_do_postfit_clock_skew_check", true)) {
        FSAC_POST_FIT_CLOCK_SKEW_CHECKER_OP clock_skew_checker(m_env);
        clock_skew_checker.work();
    }

    FSAC_CLKBUF_POST_FIT_NETLIST_ADJUST_OP clkbuf_adjust(m_env);
    // Failures of the clock-buffer adjustment and of the PLL op become internal errors, while the
    // delay-chain passes and the routing-debug op only log theirs.
    if (!clkbuf_adjust.work(nullptr)) FTK_IE("Failed in adjusting post fit netlist for CLKBUF");

    FSAC_FF_POWER_UP_OP power_up_op(m_env);
    // Run with argument 1 here; the pre-fit preparation runs the same op with argument 0.
    power_up_op.work(1);

    if (io_manager != nullptr) {
        // The same reset-then-set_chip_entry pair ends the pre-fit releases.
        io_manager->reset_device(true);
        io_manager->set_chip_entry();
    }
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_run_vantel =
        cfg_is_on("ftk_enable_vantel", true) &&
        family_manager.test_trait_of(family, DEV_FAMILY_TRAIT_HAS_SIGNAL_ROUTING_DEBUG);
    // The static is initialised on the first call only, so the first compile's family trait and
    // setting decide for every later compile. A failure of the op is only logged.
    if (s_run_vantel) {
        FSAC_VANTEL_OP vantel_op(m_env);
        if (!vantel_op.work(false)) ftk_msg_debug("FSAC_VANTEL_OP failed");
    }

    // Rebuilt from the U2B post-fit object constructed at the start of this method.
    if (cfg_is_on("ftk_rebuild_u2b_bcm_netlist", true)) u2b_postfit.make_u2b_bcm_netlist(true);

    if (!cfg_is_on("ftk_keep_u2b_cfg_database", true)) {
        CDB_CHIP_DB_ENTRY* chip_entry = m_env->get_chip_db_entry();
        // When the keep setting is off, the entry's config database is detached before it is
        // deleted, so the entry holds no pointer to freed memory. A null database is left alone.
        if (U2B_CONFIG_DB* config_db = chip_entry->get_u2b_config_db()) {
            chip_entry->set_u2b_config_db(nullptr);
            delete config_db;
        }
    }

    // A missing partial-reconfiguration utility instance is an internal error rather than a
    // skipped step.
    FITCC_PR_UTILITY* pr_util = FITCC_PR_UTILITY::get_instance(false);
    FTK_IE_UNLESS(pr_util);
    pr_util->post_fit_operations();

    MEM_MANAGER::check_memory_guards();
    // Always true; every failure above is logged or raised as an internal error instead.
    return true;
}

// Every setting is read before any check starts, so queued checks and unqueued checks see the same
// choices for the whole call.
bool FTK_EXPERT::fitter_post_check() const {
    const bool dump_netlist = cfg_is_on("ftk_dump_post_check_netlist", false);
    const bool skip_ale_check = cfg_is_on("ftk_skip_postfit_ale_check", false);
    const bool run_globals_check = cfg_is_on("ftk_enable_postfit_globals_check", false);
    const bool skip_lutram_check = cfg_is_on("ftk_skip_postfit_lutram_check", false);
    const bool skip_mac_check = cfg_is_on("ftk_skip_postfit_mac_check", false);
    const bool skip_lab_check = cfg_is_on("ftk_skip_postfit_lab_check", false);
    const bool parallel_all = cfg_is_on("ftk_parallize_allchecks", false);
    const bool parallel_mac = cfg_is_on("ftk_parallize_mac_check", false);
    const bool parallel_ale = cfg_is_on("ftk_parallize_ale_check", false);
    const bool parallel_lab = cfg_is_on("ftk_parallize_lab_check", false);
    const bool parallel_global = cfg_is_on("ftk_parallize_global_check", false);
    const bool parallel_io = cfg_is_on("ftk_parallize_io_legality_check", false);
    const bool parallel_final = cfg_is_on("ftk_parallize_final_check", false);

    DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(device != NULL);
    const DEV_BASIC_INFO* basic_info = device->get_basic_info();
    FTK_IE_UNLESS(basic_info != NULL);
    // Devices of HLE logic elements have no ALMs, so no LABs of this kind to check.
    const bool is_hle_device = basic_info->get_element_by_enum(DEV_ELEMENT_HLE) != nullptr;

    ftk_msg_debug("FTK_EXPERT::fitter_post_check()");

    if (!cfg_is_on("ftk_skip_hssi_post_fit_check", false)) {
        ftk_msg_debug("FTK_HSSI_LEGALITY_CHECKER::are_coreclk_connections_valid()");
        // On this thread, before any check is queued; what it finds it posts itself.
        FTK_HSSI_LEGALITY_CHECKER checker(m_env);
        checker.are_coreclk_connections_valid();
    }

    // The dump is named after the compile; for example, compile name "top" gives
    // "top_post_check_dump.abo". It is written inside its own profile bin.
    if (dump_netlist) {
        GEN_PROFILE_BINS::open("FTK", "Dump Post Check", FTK_PROFILE_LEVEL);
        const CUT_ATOM_DUMPER dumper(m_env->get_chip_db_entry());
        dumper.dump_current_atom_netlist(std::string(m_env->get_cmp()->get_compile_name()) + "_post_check_dump.abo",
                                         true);
        GEN_PROFILE_BINS::close("Dump Post Check");
    }

    // The job reads the records by address, so the array stays as it is until the job ends.
    FTK_CHECK_TASK_VECTOR tasks;
    // The final netlist check is the only one that is always run or queued; the others depend on
    // skip or enable settings, the device kind or the I/O manager. For example, with only
    // ftk_parallize_mac_check on, the MAC check is queued and the others run now, in this order.
    ftk_run_or_queue_check(ftk_final_check, m_env, parallel_all || parallel_final, tasks);
    ftk_msg_debug("TODO Stub: FTK_EXPERT::check_rams_are_legal()");
    if (!skip_mac_check) ftk_run_or_queue_check(ftk_postfit_mac_check, m_env, parallel_all || parallel_mac, tasks);
    if (!skip_ale_check) ftk_run_or_queue_check(ftk_postfit_lcell_check, m_env, parallel_all || parallel_ale, tasks);
    // Devices with HLE elements skip the LAB, globals and LUT-RAM checks. The globals check is
    // opt-in (default off), whereas the other checks are opt-out.
    if (!is_hle_device && !skip_lab_check) {
        ftk_run_or_queue_check(ftk_postfit_lab_check, m_env, parallel_all || parallel_lab, tasks);
    }
    if (!is_hle_device && run_globals_check) {
        ftk_run_or_queue_check(ftk_postfit_globals_check, m_env, parallel_all || parallel_global, tasks);
    }
    // Run or queued only when a manager exists, which keeps the internal-error guard inside the
    // check from firing.
    if (FIOMGR_IO_MANAGER::get_manager() != nullptr) {
        ftk_run_or_queue_check(ftk_io_legality_check, m_env, parallel_all || parallel_io, tasks);
    }

    ftk_msg_debug("TODO: ~~~ TORVIK ~~~ The post-fit LUT-RAM legality check runs on this thread, before any queued "
                  "check");
    ftk_postfit_hack_banner(s_post_check_banner_shown, __LINE__, "the parallel post-fit LUT-RAM check");

    // Runs on this thread after every unqueued check and before any queued one; a failure is only
    // a debug line.
    if (!is_hle_device && !skip_lutram_check) {
        ftk_msg_debug("Starting FTK_CHECK_LUTRAM_LEGALITY_OP::check() during fitter post-check");
        FTK_CHECK_LUTRAM_LEGALITY_OP lutram_check(m_env);
        if (!lutram_check.check()) ftk_msg_debug("FTK_CHECK_LUTRAM_LEGALITY_OP postfit operation failed");
    }

    // No job is created when nothing was queued. Queued checks run only after everything above,
    // and their order among themselves is left to the job.
    if (!tasks.empty()) {
        ftk_msg_debug("FTK Parallel checks running\n");
        const std::unique_ptr<PUT_SPMD_JOB_VOID_PTR> job(
            PUT_SPMD_JOB_VOID_PTR::create_job(ftk_run_check, FTK_NUM_CHECK_WORKERS, true, nullptr, nullptr));
        // Each task gets the address of a vector element. The vector is not changed after this
        // point, so those addresses stay valid until run_and_wait returns.
        for (FTK_CHECK_TASK& task : tasks) job->add_task(&task);
        job->run_and_wait();
    }
    // Always true; failed checks have already raised internal errors or posted messages.
    return true;
}
