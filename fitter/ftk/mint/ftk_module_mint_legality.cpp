/*
 * Runs the DQ-group legality checks of the MINT module. validate_design checks the design as a
 * whole: x4 groups on one device class, unclustered atoms, and leveling-mux clock phase selects.
 * pre_placement_legality_checks first checks each DQS/DQ group's pads and OCT calibration blocks.
 * Only if those pass does it compare the design's DLL, DQS, nDQS and per-mode group counts with
 * the device's locations. Most checks add their messages to one FITCC_MSGR and fold their outcome
 * as `check() && result`, so every check still runs and reports after an earlier one fails.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_oct.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_dqs_mode.h"
#include "fitter/ftk/mint/ftk_module_mint_errorcalls.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_atom_io.h"
#include "host/dev/dev_basic_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"

namespace {

// Standards whose pins may serve in one DQ group although they differ; unordered.
constexpr int s_dqs_compatible_io_stds[][2] = {
    {41, 42}, {28, 29}, {26, 27}, {59, 37}, {60, 38}, {61, 41}, {62, 42}, {63, 43}, {64, 44}, {65, 45}, {66, 46},
    {68, 26}, {69, 27}, {70, 28}, {71, 29}, {72, 30}, {73, 31}, {74, 32}, {75, 33}, {76, 34}, {77, 35},
};

// Gives -1 for a missing atom so that debug text can still print an id.
int ftk_mint_atom_id_or_none(const CDB_ATOM_NODE* atom) { return atom != nullptr ? static_cast<int>(atom->get_id()) : -1; }

std::string ftk_mint_io_std_text(DEV_IO_STANDARD_ENUM standard) { return dstr_get_user_string(standard); }

}  // namespace

// Checks the design as a whole. Returns false if any check fails.
bool FTK_MODULE_MINT::validate_design() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::validate_design");
    // When a step hook is set it may skip the checks: any answer other than FTK_MINT_STEP_RUN
    // returns at once, and the result is true only for FTK_MINT_STEP_PASS.
    if (m_design_step_hook) {
        const FTK_MINT_STEP_HOOK_ANSWER answer = m_design_step_hook("validate_design");
        if (answer != FTK_MINT_STEP_RUN) return answer == FTK_MINT_STEP_PASS;
    }
    // The x4 check posts its own errors directly. The later checks collect theirs in msgr, which
    // is posted only when some check failed.
    bool result = do_check_for_dqs_x4_in_g3_es_part();
    FITCC_MSGR msgr(m_env);
    result = do_unclustered_atom_legality_check(msgr) && result;
    // The leveling-mux checks run only when a leveling-mux manager exists.
    if (m_lvl_mux_mgr != nullptr) result = m_lvl_mux_mgr->validate_design(m_fpp_design, msgr) && result;
    if (!result) msgr.post();
    return result;
}

bool FTK_MODULE_MINT::pre_placement_legality_checks() {
    const FTK_PROFILE_BIN bin("FTK_MODULE_MINT::pre_placement_legality_checks");
    FITCC_MSGR msgr(m_env);
    bool result = do_basic_legality_checks(msgr);
    // Counting the device's resources means little while a group is malformed.
    if (result) result = do_capacity_legality_checks(msgr);
    // Posted on both pass and fail, so warnings added by passing checks, such as the DQ standard
    // mismatch, are reported too.
    msgr.post();
    return result;
}

bool FTK_MODULE_MINT::do_basic_legality_checks(FITCC_MSGR& msgr) {
    bool result = true;
    // Every group is checked even after one fails, so all faulty groups are reported in one pass.
    for (FPP_CELL* xn_group_cell : m_dqs_xn_cells) result = do_xn_group_legality_checks(xn_group_cell, msgr) && result;
    return result;
}

// Checks one DQS/DQ group: DQS and nDQS standards agree, the DQ count fits the mode's limit, pads
// share compatible I/O standards, and all IO clusters use one OCT calibration block. Returns false
// on any error. A DQ standard difference that is voltage-compatible but not a listed
// DQS-compatible pair only adds a warning and keeps true.
bool FTK_MODULE_MINT::do_xn_group_legality_checks(FPP_CELL* xn_group_cell, FITCC_MSGR& msgr) {
    FTK_IE_UNLESS_TEXT(xn_group_cell != nullptr, "xn_group_cell");
    const std::vector<FPP_CELL*> io_cluster_cells = xn_group_cell->descendants(IO_CLUSTER);
    const FTK_DQS_MODE dqs_mode = get_dqs_mode_of_dqsxn_group_cell(xn_group_cell);
    FTK_IE_UNLESS(dqs_mode != FTK_DQS_MODE_INVALID);

    const FTK_DQ_GROUP_PAD_STATS stats(xn_group_cell);
    const size_t num_dqs_pads = stats.m_dqs_pads.size();
    // At most two DQS pads per group; only the first one is used below.
    FTK_IE_UNLESS_TEXT(num_dqs_pads <= 2, "num_dqs_pads <=2");
    const int num_dq_pads = static_cast<int>(stats.m_dq_pads.size());
    // pads holds every DQ pad followed by the DQS pads and feeds the standard and OCT reports.
    // dq_pads loses the nDQS pad below and only picks the reference standard.
    std::vector<FPP_CELL*> dq_pads = stats.m_dq_pads;
    std::vector<FPP_CELL*> pads = stats.m_dq_pads;
    pads.insert(pads.end(), stats.m_dqs_pads.begin(), stats.m_dqs_pads.end());
    // A group without a DQS pad has nothing to check and passes.
    if (num_dqs_pads == 0) return true;

    bool result = true;
    FPP_CELL* dqs_pad_cell = stats.m_dqs_pads.front();
    FPP_CELL* dqs_io_cluster_cell = dqs_pad_cell->ancestor(IO_CLUSTER);
    FTK_IE_UNLESS_TEXT(dqs_io_cluster_cell != nullptr, "dqs_io_cluster_cell");
    CDB_ATOM_NODE* dqs_atom = get_dqs_pad_atom(dqs_io_cluster_cell);
    // A null nDQS atom means no complementary strobe. The three cases below accept only a
    // differential DQS with a same-standard nDQS, or a single-ended DQS with no nDQS.
    CDB_ATOM_NODE* dqs_b_atom = get_dqs_b_from_dqs(dqs_atom);
    FPP_CELL* dqs_b_pad_cell = nullptr;
    if (dqs_b_atom != nullptr) {
        // The nDQS pad cell is found through its atom id, which the design uses as the cell
        // payload.
        dqs_b_pad_cell = m_fpp_design->get_cell_by_payload(static_cast<int64_t>(dqs_b_atom->get_id()));
        FTK_IE_UNLESS_TEXT(dqs_b_pad_cell != nullptr, "pad_cell");
        // A separately clustered nDQS pad still counts towards the fan-out below.
        dq_pads.erase(std::remove(dq_pads.begin(), dq_pads.end(), dqs_b_pad_cell), dq_pads.end());
    }
    const int dqs_atom_id = ftk_mint_atom_id_or_none(dqs_atom);
    const std::string dqs_pad_name = ftk_mint_user_name(dqs_pad_cell);

    const DEV_IO_STANDARD_ENUM dqs_io_std = m_cut_atom_io->get_atom_io_std_using_cga(dqs_atom);
    const std::string dqs_io_std_text = ftk_mint_io_std_text(dqs_io_std);
    if (m_fio_mgr->is_differential_io_std(dqs_atom)) {
        if (dqs_b_atom != nullptr) {
            const DEV_IO_STANDARD_ENUM dqs_b_io_std = m_cut_atom_io->get_atom_io_std_using_cga(dqs_b_atom);
            if (dqs_b_io_std != dqs_io_std) {
                const std::string dqs_b_io_std_text = ftk_mint_io_std_text(dqs_b_io_std);
                ftk_msg_debug("DQS I/O (atom id: %d) has IO standard %s, but its associated DQSB I/O (atom id: %d) has "
                              "IO standard %s",
                              dqs_atom_id, dqs_io_std_text.c_str(), ftk_mint_atom_id_or_none(dqs_b_atom),
                              dqs_b_io_std_text.c_str());
                msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQS_HAS_DIFFERENT_IO_STANDARD_FROM_NDQS(
                                 dqs_pad_name.c_str(), dqs_io_std_text.c_str(),
                                 ftk_mint_user_name(dqs_b_pad_cell).c_str(), dqs_b_io_std_text.c_str()),
                             dqs_atom);
                result = false;
            }
        } else {
            ftk_msg_debug("DQS I/O (atom id: %d) has a differential I/O standard (%s) but it does not have an "
                          "associated DQSB I/O atom",
                          dqs_atom_id, dqs_io_std_text.c_str());
            msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS(dqs_pad_name.c_str(),
                                                                                                dqs_io_std_text.c_str()),
                         dqs_atom);
            result = false;
        }
    } else if (dqs_b_atom != nullptr) {
        ftk_msg_debug("DQS I/O (atom id: %d) has a single-ended I/O standard (%s) but it also has an associated DQSB "
                      "I/O atom",
                      dqs_atom_id, dqs_io_std_text.c_str());
        msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQS_HAS_NDQS_WITH_SINGLE_ENDED_IO_STANDARD(
                         dqs_pad_name.c_str(), ftk_mint_user_name(dqs_b_pad_cell).c_str(), dqs_io_std_text.c_str()),
                     dqs_atom);
        result = false;
    }

    // num_dq_pads was taken before the nDQS pad was removed. For example, a mode limit of 8 with 8
    // DQ pads plus a separately clustered nDQS gives 9 > 8 and an error.
    const int max_dq_pads = m_arch->dqs_max_dq_pads_in_group(dqs_mode);
    if (num_dq_pads > max_dq_pads) {
        ftk_msg_debug("DQS I/O (atom id: %d) fans out to %d DQs", dqs_atom_id, num_dq_pads);
        msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQS_FANOUT_EXCEEDS_LIMIT(dqs_pad_name.c_str(), num_dq_pads, max_dq_pads),
                     dqs_atom);
        result = false;
    }

    // Every pad must map to an atom; this lambda turns a missing atom into an internal error.
    const auto pad_atom_of = [](FPP_CELL* pad_cell) {
        CDB_ATOM_NODE* pad_atom = get_atom_from_fpp_cell(pad_cell);
        FTK_IE_UNLESS_TEXT(pad_atom != nullptr, "pad_atom");
        return pad_atom;
    };
    // The role shown in sub-messages is picked by comparing atoms: DQS, then nDQS, else DQ.
    const auto role_of = [dqs_atom, dqs_b_atom](const CDB_ATOM_NODE* pad_atom) {
        return pad_atom == dqs_atom ? "DQS" : pad_atom == dqs_b_atom ? "nDQS" : "DQ";
    };

    // With no DQ pad left there is no reference standard, so the standard check is skipped.
    if (!dq_pads.empty()) {
        const DEV_IO_STANDARD_ENUM reference = m_cut_atom_io->get_atom_io_std_using_cga(pad_atom_of(dq_pads.front()));
        bool voltage_conflict = false;
        bool dq_mismatch = false;
        // Each pad, DQS and nDQS included, is compared with the first DQ pad's standard. A
        // voltage-incompatible standard is a conflict for any pad. A voltage-compatible difference
        // counts only on a DQ pad, and only if the pair is not in s_dqs_compatible_io_stds.
        for (FPP_CELL* pad_cell : pads) {
            CDB_ATOM_NODE* pad_atom = pad_atom_of(pad_cell);
            const DEV_IO_STANDARD_ENUM io_std = m_cut_atom_io->get_atom_io_std_using_cga(pad_atom);
            if (io_std == reference) continue;
            if (!m_fio_mgr->are_io_stds_voltage_compatible(io_std, reference)) {
                voltage_conflict = true;
            } else if (pad_atom != dqs_atom && pad_atom != dqs_b_atom && !are_io_stds_dqs_compatible(io_std, reference)) {
                dq_mismatch = true;
            }
        }
        // A voltage conflict takes precedence over a DQ mismatch: the conflict fails the group,
        // while the mismatch only warns. Either way, each listed pad gets a sub-message with its
        // role and standard.
        if (voltage_conflict || dq_mismatch) {
            ftk_msg_debug("IO Standard conflict in DQ group (DQS PAD atom id: %d)", dqs_atom_id);
            MSG_POST* conflict = nullptr;
            if (voltage_conflict) {
                conflict = MSG_FTK_MODULE_MINT::E::PINS_IN_DQS_GROUP_HAVE_INCOMPATIBLE_VOLTAGE_STANDARDS(
                    dqs_pad_cell->name().c_str());
                result = false;
            } else {
                conflict = MSG_FTK_MODULE_MINT::W::DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS(dqs_pad_name.c_str());
            }
            msgr.add_msg(conflict, dqs_atom);
            for (FPP_CELL* pad_cell : pads) {
                CDB_ATOM_NODE* pad_atom = pad_atom_of(pad_cell);
                const char* role = role_of(pad_atom);
                MSG_POST* info = MSG_FTK_MODULE_MINT::I::IO_CELL_HAS_IO_STANDARD(
                    role, ftk_mint_user_name(pad_cell).c_str(),
                    ftk_mint_io_std_text(m_cut_atom_io->get_atom_io_std_using_cga(pad_atom)).c_str());
                // A mismatch among DQ pads lists only them.
                if (!voltage_conflict && (pad_atom == dqs_atom || pad_atom == dqs_b_atom)) {
                    // This sub-message is never attached to the conflict, so it is freed here.
                    delete info;
                    continue;
                }
                FITCC_MSGR::add_atom_location_to_msg(info, pad_atom);
                conflict->add_sub_message(info);
            }
        }
    }

    // -1 means no reference yet. The first cluster with an OCT_CAL_BLOCK_ID requirement sets it,
    // and clusters without the requirement are ignored.
    int64_t reference_cal_block_id = -1;
    for (FPP_CELL* io_cluster_cell : io_cluster_cells) {
        if (!io_cluster_cell->has_requirement(OCT_CAL_BLOCK_ID)) continue;
        const int64_t cal_block_id = io_cluster_cell->requirement(OCT_CAL_BLOCK_ID).value().value().i;
        if (reference_cal_block_id == -1) {
            reference_cal_block_id = cal_block_id;
            continue;
        }
        // At the first differing id the group fails with one error listing each pad's calibration
        // block ("N/A" when none is found). The loop then stops so the error is not repeated for
        // later clusters.
        if (cal_block_id == reference_cal_block_id) continue;
        ftk_msg_debug("OCT Control Block conflict in DQ group (DQS PAD atom id: %d)", dqs_atom_id);
        MSG_POST* conflict = MSG_FTK_MODULE_MINT::E::MISMATCHED_OCT_CALIBRATION_ID(dqs_pad_cell->name().c_str());
        msgr.add_msg(conflict, dqs_atom);
        for (FPP_CELL* pad_cell : pads) {
            CDB_ATOM_NODE* pad_atom = pad_atom_of(pad_cell);
            // Pads without a parent have no IO cell to look up and are left out of the list.
            if (pad_cell->parent() == nullptr) continue;
            FPP_CELL* oct_cal_block = ftk_get_oct_cal_block_for_io(pad_cell->parent());
            const std::string block_name = oct_cal_block != nullptr ? oct_cal_block->name() : "N/A";
            MSG_POST* info = MSG_FTK_MODULE_MINT::I::IO_CELL_HAS_OCT_CAL_ID(
                role_of(pad_atom), ftk_mint_user_name(pad_cell).c_str(), block_name.c_str());
            FITCC_MSGR::add_atom_location_to_msg(info, pad_atom);
            conflict->add_sub_message(info);
        }
        result = false;
        break;
    }
    return result;
}

// Compares demand with supply: DLL cells with DLL locations; DQS pads, nDQS pads and DQS mux
// demand with the DQ_GROUP locations of the first supported mode; and group cells with locations
// per mode. Every failed comparison adds an error, and all comparisons run.
bool FTK_MODULE_MINT::do_capacity_legality_checks(FITCC_MSGR& msgr) {
    // The location count of mode 0, base_capacity, bounds the DQS, nDQS and mux totals. For
    // example, 10 such locations and 12 DQS pads give DQS_NUM_EXCEEDED(12, 10).
    const FTK_DQS_MODE base_mode = m_arch->dqs_modes(0);
    std::map<FTK_DQS_MODE, unsigned> num_dqs_xn_cells;
    std::map<FTK_DQS_MODE, unsigned> num_dqs_xn_locs;
    // Both maps start at zero for every supported mode, so the find checks below catch any group
    // or location whose mode the architecture does not list.
    for (unsigned i = 0; i < m_arch->num_supported_dqs_modes(); ++i) {
        num_dqs_xn_cells[m_arch->dqs_modes(i)] = 0;
        num_dqs_xn_locs[m_arch->dqs_modes(i)] = 0;
    }

    const unsigned num_dll_cells = static_cast<unsigned>(m_dll_cells.size());
    unsigned dqs_mux_demand = 0;
    unsigned num_dq = 0;
    unsigned num_dqs = 0;
    unsigned num_dqs_b = 0;
    for (FPP_CELL* xn_group_cell : m_dqs_xn_cells) {
        const FTK_DQS_MODE dqs_mode = get_dqs_mode_of_dqsxn_group_cell(xn_group_cell);
        // Each group adds the minimum number of DQS muxes its mode needs. The sum is compared with
        // base_capacity at the end.
        dqs_mux_demand += static_cast<unsigned>(get_min_dqs_mux_usage_for_xn_group(dqs_mode));
        unsigned group_dq = 0;
        unsigned group_dqs = 0;
        unsigned group_dqs_b = 0;
        count_pads_in_xn_group(xn_group_cell, &group_dq, &group_dqs, &group_dqs_b);
        num_dq += group_dq;
        num_dqs += group_dqs;
        num_dqs_b += group_dqs_b;
        FTK_IE_UNLESS(num_dqs_xn_cells.find(dqs_mode) != num_dqs_xn_cells.end());
        ++num_dqs_xn_cells[dqs_mode];
    }

    const unsigned num_dll_locs = static_cast<unsigned>(m_fpp_device->locations(DLL).size());
    for (FPP_LOCATION* dqs_xn_loc : m_fpp_device->locations(DQ_GROUP)) {
        const FTK_DQS_MODE dqs_mode = get_dqs_mode_of_dqsxn_group_loc(dqs_xn_loc);
        FTK_IE_UNLESS(num_dqs_xn_locs.find(dqs_mode) != num_dqs_xn_locs.end());
        ++num_dqs_xn_locs[dqs_mode];
    }
    const unsigned base_capacity = num_dqs_xn_locs[base_mode];

    bool result = true;
    if (num_dll_cells > num_dll_locs) {
        ftk_msg_debug("Design requires %d DLLs but the device only has %d DLLs", static_cast<int>(num_dll_cells),
                      static_cast<int>(num_dll_locs));
        msgr.add_msg(MSG_FTK_MODULE_MINT::E::DLL_NUM_EXCEEDED(static_cast<int>(num_dll_cells),
                                                               static_cast<int>(num_dll_locs)));
        result = false;
    }
    if (num_dqs > base_capacity) {
        ftk_msg_debug("Design requires %d DQS I/Os but the device only has %d DQS I/Os", static_cast<int>(num_dqs),
                      static_cast<int>(base_capacity));
        msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQS_NUM_EXCEEDED(static_cast<int>(num_dqs), static_cast<int>(base_capacity)));
        result = false;
    }
    if (num_dqs_b > base_capacity) {
        ftk_msg_debug("Design requires %d DQSB I/Os but the device only has %d DQSB I/Os", static_cast<int>(num_dqs_b),
                      static_cast<int>(base_capacity));
        // A device with no base-mode location has no nDQS at all, and that case gets its own
        // message.
        if (base_capacity == 0) {
            msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQSB_UNAVAILABLE(static_cast<int>(num_dqs_b)));
        } else {
            msgr.add_msg(
                MSG_FTK_MODULE_MINT::E::DQSB_NUM_EXCEEDED(static_cast<int>(num_dqs_b), static_cast<int>(base_capacity)));
        }
        result = false;
    }
    for (unsigned i = 0; i < m_arch->num_supported_dqs_modes(); ++i) {
        const FTK_DQS_MODE dqs_mode = m_arch->dqs_modes(i);
        const unsigned cells = num_dqs_xn_cells[dqs_mode];
        const unsigned locs = num_dqs_xn_locs[dqs_mode];
        // A mode passes when its group cells fit within its locations.
        if (cells <= locs) continue;
        const char* mode_name = m_arch->user_dqs_mode_names(dqs_mode);
        ftk_msg_debug("Design requires %d %s DQS I/Os but the device only has %d %s-capable DQS I/Os",
                      static_cast<int>(cells), mode_name, static_cast<int>(locs), mode_name);
        msgr.add_msg(
            MSG_FTK_MODULE_MINT::E::DQS_XN_NUM_EXCEEDED(static_cast<int>(cells), static_cast<int>(locs), mode_name));
        result = false;
    }
    ftk_msg_debug("Design needs at least %d out of %d available DQSMUXes", static_cast<int>(dqs_mux_demand),
                  static_cast<int>(base_capacity));
    if (dqs_mux_demand > base_capacity) {
        ftk_msg_debug("DQS MUX capacity exceeded -- needed %d, available %d", static_cast<int>(dqs_mux_demand),
                      static_cast<int>(base_capacity));
        msgr.add_msg(MSG_FTK_MODULE_MINT::E::DQS_X4_MUX_NUM_EXCEEDED(static_cast<int>(dqs_mux_demand),
                                                                      static_cast<int>(base_capacity)));
        result = false;
    }

    // The design summary goes to the debug log only on the first call in the process.
    static bool s_summary_written = false;
    if (!s_summary_written) {
        s_summary_written = true;
        if (num_dll_cells > 0) ftk_msg_debug("Design contains %d %s", static_cast<int>(num_dll_cells), "DLLs");
        if (!m_dqs_xn_cells.empty()) {
            ftk_msg_debug("Design contains %d %s", static_cast<int>(m_dqs_xn_cells.size()), "DQS I/Os");
            ftk_msg_debug("Design contains %d %s", static_cast<int>(num_dq), "DQ I/Os");
        }
    }
    return result;
}

// Table pairs are unordered, so both orders are tried. Equal standards are not listed and return
// false; the caller above skips equal standards before calling.
bool FTK_MODULE_MINT::are_io_stds_dqs_compatible(DEV_IO_STANDARD_ENUM a, DEV_IO_STANDARD_ENUM b) const {
    for (const int* pair : s_dqs_compatible_io_stds) {
        if ((pair[0] == a && pair[1] == b) || (pair[0] == b && pair[1] == a)) return true;
    }
    return false;
}

bool FTK_MODULE_MINT::do_check_for_dqs_x4_in_g3_es_part() const {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_x4_groups = cfg_is_on("enable_x4_groups_for_all_torvik_devices", false);
    if (s_enable_x4_groups) return true;
    // Only one device class is checked; every other device passes.
    if (!is_torvik_g3_es_device(m_dev_basic_info)) return true;
    bool result = true;
    for (FPP_CELL* io_cluster_cell : m_fpp_design->get_cells(IO_CLUSTER)) {
        if (!io_cluster_cell->has_requirement(DQS_X4_IO)) continue;
        // Each IO cluster that requires DQS_X4_IO posts its own error right away rather than
        // through a FITCC_MSGR.
        MSG_FTK_MODULE_MINT::E::X4_GROUPS_NOT_SUPPORTED_ERROR(ftk_mint_user_name(io_cluster_cell).c_str())->post();
        result = false;
    }
    return result;
}
