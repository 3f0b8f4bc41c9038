#include "host/fitcc/fitcc_expert.h"

#include <set>
#include <string>
#include <vector>

#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/dev/dev_family_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_core_router.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_family_expert.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/fitcc/fitcc_msgs.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_env.h"
#include "host/fitcc/fmain_fpp_lifecycle_util.h"
#include "host/fitcc/fmain_vpr_facade.h"
#include "host/fio/fio_db_folder.h"
#include "host/fio/fio_dump.h"
#include "host/msg/msg.h"

FITCC_EXPERT::FITCC_EXPERT(CMP_FACADE* cmp, int mode) : m_env(nullptr), m_mode(mode) {
    m_env = new FITCC_ENV(cmp);
    FITCC_ENV::s_env = m_env;
}

FITCC_EXPERT::~FITCC_EXPERT() {
    // A preparation that ended early never released the per-compile transceiver utility.
    if (CUT_TORVIK_HSSI_PMA_UTIL::util_exists()) CUT_TORVIK_HSSI_PMA_UTIL::destroy_util();
    if (FITCC_ENV::s_env == m_env) FITCC_ENV::s_env = nullptr;
    delete m_env;
}

bool FITCC_EXPERT::run_core_placer() {
    fitcc_fit_report_note_periphery_placement(m_env);
    // An I/O smart recompile keeps the periphery where the last compile put it, and runs
    // no periphery operation: the core placer asks for no periphery model then.
    FMAIN_FPP_LIFECYCLE_UTIL* lifecycle =
        m_env->get_cmp()->is_io_smart_recompile() ? nullptr : FMAIN_ENV::get_fpp_lifecycle_util();
    bool placed = true;
    if (lifecycle != nullptr) {
        fitcc_trace_note("load_fpp_for_vpr");
        placed = lifecycle->load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT_VPR);
    }
    if (placed) {
        FMAIN_VPR_FACADE* facade = FMAIN_ENV::get_vpr_facade();
        FMAIN_VPR_FACADE default_facade;
        placed = (facade != nullptr ? facade : &default_facade)->place(m_env);
        if (!placed) fitcc_msg_core_placement_failed()->post();
        // Routing belongs to the same stand-in run as the placement it follows; it
        // reports its own failure.
        if (placed) placed = FITCC_CORE_ROUTER(m_env).route();
    }
    if (lifecycle != nullptr) {
        fitcc_trace_note("free_fpp_after_vpr", placed ? "placed" : "not placed");
        lifecycle->free_fpp_after_vpr(placed);
    }
    return placed;
}

bool FITCC_EXPERT::check_every_atom_placed() {
    fitcc_fit_report_count_unplaced(m_env);
    // Every atom of a design has a module or the core placer to place it, so a fit that
    // leaves one without a location has not done its work.
    const std::vector<int>& unplaced = fitcc_fit_report().unplaced_ids;
    if (unplaced.empty()) return true;
    MSG_E* msg = fitcc_msg_atoms_left_unplaced(std::to_string(unplaced.size()).c_str());
    for (int id : unplaced) msg->add_atom_location(static_cast<unsigned>(id), m_env->get_design()->get_atom_name(id));
    msg->post();
    enter_stage("fitter placement check");
    return false;
}

void FITCC_EXPERT::enter_stage(const char* stage) {
    m_stage = stage;
    m_stage_failures = fitcc_trace_failure_count();
}

void FITCC_EXPERT::fail_stage() {
    fitcc_fit_report_set_failed_stage(m_stage, fitcc_trace_last_failure(m_stage_failures));
}

bool FITCC_EXPERT::run_stages() {
    const FITCC_FAMILY_EXPERT* expert = FITCC_ENV::get_family_expert();
    bool ok;
    if (m_env->get_cmp()->is_io_smart_recompile()) {
        enter_stage("I/O smart recompile");
        fitcc_trace_note("io_smart_recompile");
        ok = expert->io_smart_recompile();
    } else {
        enter_stage("fitter preparation");
        fitcc_trace_note("fitter_preparation");
        ok = expert->fitter_preparation();
        // A failed retry still reports the preparation as the stage that failed.
        if (!ok) {
            fitcc_trace_note("fitter_retry_preparation");
            ok = expert->fitter_retry_preparation();
        }
    }
    if (ok) {
        enter_stage("core placement and routing");
        ok = run_core_placer();
    }
    // The post operations read every atom's location, as they would after a real placer;
    // a placement that left atoms without one ends here.
    if (ok) ok = check_every_atom_placed();
    if (ok) {
        enter_stage("fitter post operations");
        fitcc_trace_note("fitter_post_operations");
        ok = expert->fitter_post_operations();
    }
    if (ok) {
        enter_stage("fitter post check");
        fitcc_trace_note("fitter_post_check");
        ok = expert->fitter_post_check();
    }
    if (!ok) fail_stage();
    return ok;
}

bool FITCC_EXPERT::invoke_fitter() {
    fitcc_fit_report_clear();
    const size_t errors_before = MSG_LOG::get().count(MSG_POST_TYPE_ERROR);
    const size_t trace_before = fitcc_trace().size();
    const size_t failures_before = fitcc_trace_failure_count();
    const FITCC_FAMILY_EXPERT* expert = FITCC_ENV::get_family_expert();
    if (expert == nullptr) {
        fitcc_fit_report_set_failed_stage("family expert look-up");
        const std::string family = DEV_FAMILY_MANAGER().get_family_name(m_env->get_internal_family_code());
        fitcc_msg_no_family_expert(family.empty() ? "(unknown)" : family.c_str())->post();
        return false;
    }
    // The dump and database folders are opened once for the whole fit and closed when it ends.
    const FIO_DUMP_FOLDER_SCOPE dump_folder;
    const FIO_DB_FOLDER_SCOPE db_folder;
    bool ok = false;
    bool stages_ran = false;
    try {
        ok = run_stages();
        stages_ran = ok;
    } catch (const HOST_INTERNAL_ERROR& error) {
        fitcc_msg_internal_error(error.condition().c_str())->post();
        fail_stage();
        ok = false;
    }
    // Clean-up runs after a failure too, so that nothing the stages built is left;
    // an internal error here ends the run.
    try {
        enter_stage("fitter post cleanup");
        fitcc_trace_note("fitter_post_cleanup");
        if (!expert->fitter_post_cleanup()) {
            fail_stage();
            ok = false;
        } else if (stages_ran) {
            fitcc_fit_report_set_ran_to_end();
        }
    } catch (const HOST_INTERNAL_ERROR& error) {
        fitcc_msg_internal_error(error.condition().c_str())->post();
        fail_stage();
        ok = false;
    }
    // A host operation made to fail says nothing itself (a real one would): the one that
    // ended a fit without another error is named in an error, and any other forced
    // failure, which the fit went past or which ended it with an error of its own, in a
    // warning.
    {
        const std::vector<FITCC_TRACE_ENTRY> trace = fitcc_trace();
        std::set<std::string> named;
        if (!ok && MSG_LOG::get().count(MSG_POST_TYPE_ERROR) == errors_before) {
            // A stage that failed silently on no forced failure of its own can only have been
            // led there by an earlier one.
            if (fitcc_fit_report().ending_operation.empty())
                fitcc_fit_report_set_ending_operation(fitcc_trace_last_failure(failures_before));
            const std::string& ending = fitcc_fit_report().ending_operation;
            if (!ending.empty()) {
                fitcc_msg_host_operation_failed(ending.c_str())->post();
                named.insert(ending);
            }
        }
        for (size_t i = trace_before; i < trace.size(); ++i) {
            if (trace[i].failed && named.insert(trace[i].op).second)
                fitcc_msg_host_operation_forced(trace[i].op.c_str())->post();
        }
    }
    if (ok) {
        ok = check_every_atom_placed();
        if (!ok) fail_stage();
    } else {
        fitcc_fit_report_count_unplaced(m_env);
    }
    // A compile that posted an error has failed, whatever the stages answered: a module
    // may report a problem and still let the flow go on.
    if (ok && MSG_LOG::get().count(MSG_POST_TYPE_ERROR) > errors_before) {
        enter_stage("fitter error check");
        fail_stage();
        ok = false;
    }
    // The files the fit staged (the transceiver map copies) take their names now that
    // all its work is done, each at once: those it wrote again whatever the result, its
    // first copies only when it fitted.
    for (const FIO_UNPLACED_FILE& file : fio_place_staged_files(ok)) {
        fitcc_msg_file_not_written(file.path.c_str(), file.reason.c_str())->post();
        if (ok) {
            enter_stage("fitter file placement");
            fail_stage();
        }
        ok = false;
    }
    return ok;
}
