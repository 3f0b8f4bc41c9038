/*
 * Runs the periphery operations of the pre-fit pipeline: I/O standard auto promotion, constraint
 * propagation and placement. Each operation borrows the atom-modification utility under an
 * FTK_ATOM_MOD_UTIL_SCOPE, refreshes the host environment, and lets the host run the modules'
 * stages through perform_op. Propagation and placement write placements back to the netlist and
 * delete the host design at the end. On failure each operation names the settings that narrowed it
 * and, with ftk_ie_on_failed_fpp_op on, turns the failure into an internal error. Static counters
 * per operation number the debug dumps across calls, and the file also checks that cells and their
 * clusters are placed.
 */
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/io/ftk_module_oct.h"
#include "host/cfg/cfg.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_memento_manager.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_propagate.h"
#include "host/gen/gen.h"
#include "host/gen/gen_profile_bins.h"

namespace {

const int FTK_PP_PROFILE_LEVEL = 0x7fffffff;

// Read once per process, on the first failure check.
bool ftk_pp_ie_on_failed_fpp_op() {
    static const bool s_ie_on_failed_fpp_op = cfg_is_on("ftk_ie_on_failed_fpp_op", false);  // once per process
    return s_ie_on_failed_fpp_op;
}

// Posts what the modules' promotion stages collected and ends the pass; true when a
// change was refused.
bool ftk_pp_post_io_std_changes() {
    // has_errors is read before post and destroy_util, because destroy_util ends the utility that
    // holds the errors.
    FTK_CHANGE_IO_STD_UTIL* change_io_std_util = FTK_CHANGE_IO_STD_UTIL::get_util();
    const bool refused = change_io_std_util->has_errors();
    change_io_std_util->post();
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
    return refused;
}

}  // namespace

// With setup false the caller must already hold a utility, for example one kept by an earlier call
// with cleanup false. With cleanup false, lent.keep() hands the utility on to the next operation
// instead of returning it.
bool FTK_PERIPHERY_PLACEMENT_UTIL::do_auto_promote_io_std(bool setup, bool cleanup) {
    static const char* const s_title = "FTK I/O standard auto promotion";
    GEN_PROFILE_BINS::open("FTK", s_title, FTK_PP_PROFILE_LEVEL);
    static int times_called = 0;
    static const bool s_disable_module_oct_create_design =
        cfg_is_on("ftk_auto_promote_io_std_disable_module_oct_create_design", false);  // once per process

    dump_atom_netlist("fpp_dump_netlist_before_auto_promote_io_std", "netlist_before_auto_promote_io_std",
                      times_called);
    dump_atm_netlist("fpp_dump_atm_netlist_before_auto_promote_io_std", "netlist_before_auto_promote_io_std.atm",
                     times_called);
    ftk_msg_debug("FTK_PERIPHERY_PLACEMENT_UTIL::auto_promote_io_std()");

    // The OCT module's create-design step is skipped only for this operation, and every return
    // path switches it back on.
    if (s_disable_module_oct_create_design) ftk_module_oct_set_skip_create_design(m_fpp, true);
    FTK_ATOM_MOD_UTIL_SCOPE lent(this);
    if (setup) {
        setup_atom_mod_util();
        refresh_fpp_env();
    }

    FPP_DEVICE* device = m_fpp->get_device();
    FTK_IE_UNLESS_TEXT(device != nullptr, "fpp_device");
    FPP_DESIGN* design = m_fpp->get_design();
    if (design == nullptr) {
        // Nothing was promoted: no dumps and no count, but neither the switch nor the
        // utility may outlive the operation.
        tell_settings_behind_failure();
        if (s_disable_module_oct_create_design) ftk_module_oct_set_skip_create_design(m_fpp, false);
        destroy_atom_mod_util();
        GEN_PROFILE_BINS::close(s_title);
        return false;
    }

    dump_fpp_netlists("fpp_dump_netlist_before_auto_promote_io_std", "before_auto_promote_io_std", device, design,
                      times_called);
    bool ok = m_fpp->perform_op(FPP_ENV::FPP_OP_AUTO_PROMOTE_IO_STD);
    // Changes are posted and the promotion utility destroyed even when the operation failed. A
    // refused change turns a success into a failure.
    const bool refused_changes = ftk_pp_post_io_std_changes();
    if (ok && refused_changes) ok = false;

    if (s_disable_module_oct_create_design) ftk_module_oct_set_skip_create_design(m_fpp, false);
    if (cleanup)
        destroy_atom_mod_util();
    else
        lent.keep();

    dump_atom_netlist("fpp_dump_netlist_after_auto_promote_io_std", "netlist_after_auto_promote_io_std",
                      times_called);
    dump_atm_netlist("fpp_dump_atm_netlist_after_auto_promote_io_std", "netlist_after_auto_promote_io_std.atm",
                     times_called);
    dump_fpp_netlists("fpp_dump_netlist_after_auto_promote_io_std", "after_auto_promote_io_std",
                      m_fpp->get_device(), m_fpp->get_design(), times_called);
    // Counts only the passes that reached a design, and serves as the index in their dump file
    // names.
    ++times_called;
    if (!ok) tell_settings_behind_failure();

    if (!ok && ftk_pp_ie_on_failed_fpp_op()) {
        FTK_IE("FPP I/O standards promotion failed.  Internal Error triggered because ftk_ie_on_failed_fpp_op=ON");
    }
    GEN_PROFILE_BINS::close(s_title);
    return ok;
}

// Reuses a utility kept by an earlier promotion, or else borrows its own. Either way it gives the
// utility back and deletes the design at the end.
bool FTK_PERIPHERY_PLACEMENT_UTIL::do_constraint_propagation(bool lock_all) {
    static const char* const s_title = "FTK Periphery Constraint Propagation";
    GEN_PROFILE_BINS::open("FTK", s_title, FTK_PP_PROFILE_LEVEL);
    static int times_called = 0;

    dump_atom_netlist("fpp_dump_netlist_before_constraint_propagation", "netlist_before_fpp_constraint_propagation",
                      times_called);
    dump_atm_netlist("fpp_dump_atm_netlist_before_constraint_propagation",
                     "netlist_before_fpp_constraint_propagation.atm", times_called);
    ftk_msg_debug("FTK_PERIPHERY_PLACEMENT_UTIL::do_constraint_propagation()");

    FTK_ATOM_MOD_UTIL_SCOPE lent(this);
    if (m_amm_atom_mod_util == nullptr) setup_atom_mod_util();

    bool ok = refresh_fpp_env();
    if (ok) {
        FPP_DEVICE* device = m_fpp->get_device();
        FTK_IE_UNLESS_TEXT(device != nullptr, "fpp_device");
        FPP_DESIGN* design = m_fpp->get_design();
        // Short-circuits in order: a missing design, a group rejected by the unforced pennark
        // clean-up, or failed legality checks each stop the pass before propagation.
        ok = design != nullptr && cleanup_pennark_membership_for_periphery_atoms(false) &&
             m_fpp->perform_op(FPP_ENV::FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS);
        if (ok) {
            load_cell_constraints_from_netlist();
            dump_fpp_netlists("fpp_dump_netlist_before_constraint_propagation", "before_constraint_propagation",
                              device, design, times_called);
            ok = fpp_propagate_constraints(design, device, true);
        }
        if (ok) {
            // The unlocked write-back happens before the post-process stage, so that stage sees
            // the propagated placements in the netlist.
            annotate_fpp_placement_to_netlist(design, false);
            ok = m_fpp->perform_op(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT);
        }
        if (ok) {
            dump_atom_netlist("fpp_dump_netlist_after_constraint_propagation",
                              "netlist_after_fpp_constraint_propagation", times_called);
            dump_atm_netlist("fpp_dump_atm_netlist_after_constraint_propagation",
                             "netlist_after_fpp_constraint_propagation.atm", times_called);
            dump_fpp_netlists("fpp_dump_netlist_after_constraint_propagation", "after_constraint_propagation",
                              device, design, times_called);
        }
    }

    // With lock_all the placement is written back again, locked, even after a failure, before the
    // design is deleted.
    if (lock_all) annotate_fpp_placement_to_netlist(m_fpp->get_design(), true);
    if (!ok) tell_settings_behind_failure();

    m_fpp->delete_design();
    destroy_atom_mod_util();
    ++times_called;

    if (!ok && ftk_pp_ie_on_failed_fpp_op()) {
        FTK_IE("FPP constraint propagation failed.  Internal Error triggered because ftk_ie_on_failed_fpp_op=ON");
    }
    GEN_PROFILE_BINS::close(s_title);
    return ok;
}

// times_called is copied into n before any recursion, so the nested second attempt sees n == 1.
// That call skips the start and end messages, the forced pennark clean-up and the rapid recompile
// path.
bool FTK_PERIPHERY_PLACEMENT_UTIL::do_placement() {
    static const char* const s_title = "FTK Periphery Placement";
    static int times_called = 0;
    static const bool ftk_die_after_fpp = cfg_is_on("ftk_die_after_fpp", false);  // once per process
    static bool was_printed = false;
    static int num_extra_placement_tries = 0;
    const int n = times_called;

    bool reports_end = false;
    double start_time = 0.0;
    if (n == 0) {
        MSG_FTK::I::FTK_FITTER_PERIPHERY_PLACEMENT_START_INFO()->post();
        start_time = gen_get_sec_wallclock();
        reports_end = true;
    }

    dump_atom_netlist("fpp_dump_netlist_before_placement", "netlist_before_fpp_placement", n);
    dump_atm_netlist("fpp_dump_atm_netlist_before_placement", "netlist_before_fpp_placement.atm", n);

    GEN_PROFILE_BINS::open("FTK", s_title, FTK_PP_PROFILE_LEVEL);
    FTK_ATOM_MOD_UTIL_SCOPE lent(this);
    setup_atom_mod_util();

    if (!refresh_fpp_env() || !setup_non_module_data_structures() || m_fpp->get_design() == nullptr) {
        // No periphery to place: nothing is annotated, dumped or counted, but the
        // utility goes back to the host.
        tell_settings_behind_failure();
        destroy_atom_mod_util();
        GEN_PROFILE_BINS::close(s_title);
        return false;
    }
    FPP_DEVICE* device = m_fpp->get_device();
    FTK_IE_UNLESS_TEXT(device != nullptr, "fpp_device");
    FPP_DESIGN* design = m_fpp->get_design();
    FPP_MEMENTO_MANAGER* mementos = FPP_MEMENTO_MANAGER::get_instance();

    bool ok = true;
    // The forced pennark clean-up runs only on the first call of the process.
    if (n == 0) ok = cleanup_pennark_membership_for_periphery_atoms(true);
    if (ok) {
        load_cell_constraints_from_netlist();
        ok = fpp_propagate_constraints(design, device, true) &&
             m_fpp->perform_op(FPP_ENV::FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS);
    }
    if (!ok) {
        ftk_msg_debug("FPP Placement failed!!!\n");
    } else {
        // Marks the memento state so that a failed rapid recompile attempt is rolled back before
        // the ordinary placement runs.
        const int before_rr = mementos->mark();
        bool placed_by_rr = false;
        // The rapid recompile path is tried only on the first call, and only when the previous
        // compile's placements were loaded.
        if (n == 0 && load_cell_constraints_from_previous_compile()) {
            ftk_msg_debug("Netlist cookie before FPP rapid recompile placement: %llu", m_fitcc_design->get_cookie());
            dump_fpp_netlists("fpp_dump_netlist_before_rr_placement", "before_rr_placement", device, design, n);
            placed_by_rr = fpp_propagate_constraints(design, device, false) && fpp_std_place(design, device, false);
            if (placed_by_rr) {
                ftk_msg_debug("FPP Placement succeed!!!\n");
            } else {
                mementos->rollback(before_rr);
            }
        }
        if (!placed_by_rr) {
            ftk_msg_debug("Netlist cookie before FPP placement: %llu", m_fitcc_design->get_cookie());
            dump_fpp_netlists("fpp_dump_netlist_before_placement", "before_placement", device, design, n);
            ok = fpp_std_place(design, device, true);
            ftk_msg_debug(ok ? "FPP Placement succeed!!!\n" : "FPP Placement failed!!!\n");
        }
    }
    if (!ok) tell_settings_behind_failure();

    if (ok) {
        dump_fpp_netlists("fpp_dump_netlist_after_placement", "after_placement", device, design, 0);
        assert_all_cells_placed();
        // The second dump is written only if the modify stage changed anything since this mark.
        const int before_modify = mementos->mark();
        ok = m_fpp->perform_op(FPP_ENV::FPP_OP_MODIFY_PLACEMENT);
        if (mementos->changed_since(before_modify)) {
            dump_fpp_netlists("fpp_dump_netlist_after_placement", "after_placement_mod", device, design, 0);
        }
        if (ok) perform_post_fit_netlist_modifications();
    }

    // Runs even after a failure, so the netlist receives whatever placements the design holds
    // before the design is deleted.
    annotate_fpp_placement_to_netlist(design, false);
    if (ok) ok = m_fpp->perform_op(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT);

    ftk_msg_debug("Netlist cookie after FPP placement: %llu", m_fitcc_design->get_cookie());
    dump_atom_netlist("fpp_dump_netlist_after_placement", "netlist_after_fpp_placement", n);
    dump_atm_netlist("fpp_dump_atm_netlist_after_placement", "netlist_after_fpp_placement.atm", n);

    m_fpp->delete_design();
    destroy_atom_mod_util();

    // ftk_die_after_fpp raises its internal error only after the design and the utility are
    // released.
    if (ftk_die_after_fpp) FTK_IE("As you wish.");

    // Counted before the second attempt, which is what gives the nested call n == 1.
    ++times_called;
    bool result = ok;
    // ftk_exit_after_fpp posts an error and reports failure even though the placement succeeded.
    if (result && cfg_is_on("ftk_exit_after_fpp", false)) {
        MSG_FTK::E::FTK_FIT_STOPPED_BY_SETTING("ftk_exit_after_fpp", "the periphery placement")->post();
        result = false;
    } else if (result && m_second_placement_requested) {
        ftk_hack_banner(was_printed, "ftk_periphery_placement_util_ops.cpp", __LINE__, "the FPP team",
                        "modules that leave the netlist placeable in one pass");
        m_second_placement_requested = false;
        if (num_extra_placement_tries == 0) {
            ftk_msg_debug("~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
            ftk_msg_debug("FPP duplications detected; performing second FPP placement attempt");
            ++num_extra_placement_tries;
            result = do_placement();
        } else {
            ftk_msg_debug("FPP second placement already performed; request for another one ignored");
        }
    }

    // Measured after any nested attempt, so the end message covers both passes. A negative
    // interval from the wall clock is shown as zero.
    if (reports_end) {
        double elapsed = gen_get_sec_wallclock() - start_time;
        if (elapsed < 0) elapsed = 0;
        const std::string text = gen_format_elapsed_sec(elapsed);
        MSG_FTK::I::FTK_FITTER_PERIPHERY_PLACEMENT_END_INFO(text.c_str())->post();
    }

    if (!result && ftk_pp_ie_on_failed_fpp_op()) {
        FTK_IE("FPP placement failed.  Internal Error triggered because ftk_ie_on_failed_fpp_op=ON");
    }
    GEN_PROFILE_BINS::close(s_title);
    return result;
}

// Logs one debug line for each unplaced cell, then raises a single internal error with the error
// count and the first error.
void FTK_PERIPHERY_PLACEMENT_UTIL::assert_all_cells_placed() const {
    FPP_DESIGN* fpp_design = m_fpp->get_design();
    FTK_IE_UNLESS(fpp_design);
    int num_errors = 0;
    std::string first_error;
    for (FPP_CELL* cell : fpp_design->get_cells(FPP_NULL)) {
        if (cell->location() != nullptr) continue;
        const std::string text = stl_sprintf("FPP Placement Error -> Cell %s (ID=%d) has no location after placement",
                                             cell->cname(), cell->id());
        if (num_errors == 0) first_error = text;
        ++num_errors;
        ftk_msg_debug("%s", text.c_str());
    }
    if (num_errors > 0) {
        const std::string text = stl_sprintf("FPP_PLACEMENT legality check failed with %d errors.  First error was: %s",
                                             num_errors, first_error.c_str());
        FTK_IE(text.c_str());
    }
}

// Checks the ancestors first. For a cell C with parent P, the result is P placed, every child of P
// placed, then every child of C placed. For a cell without a parent, it checks its own location
// and then its children. The first unplaced cell found stops the loop.
bool ftk_check_cell_and_containing_cluster_is_fully_placed(FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    bool result = cell->parent() != nullptr ? ftk_check_cell_and_containing_cluster_is_fully_placed(cell->parent())
                                            : cell->location() != nullptr;
    for (FPP_CELL* child : cell->children()) {
        if (!result) break;
        result = child->location() != nullptr;
    }
    return result;
}

// Stops at the first cell that fails; an empty vector gives true.
bool ftk_check_all_cells_and_containing_clusters_are_fully_placed(const std::vector<FPP_CELL*>& cells) {
    for (FPP_CELL* cell : cells) {
        if (!ftk_check_cell_and_containing_cluster_is_fully_placed(cell)) return false;
    }
    return true;
}
