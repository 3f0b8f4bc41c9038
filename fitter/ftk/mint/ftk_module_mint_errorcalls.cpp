/*
 * Builds the memory-interface module's device-data checks and its user-facing placement messages.
 * The two checks of device data scan every pad or IO cluster, print each problem to the debug log
 * through a FTK_MINT_PROBLEM_LOG, and raise one internal error that names the count and the first
 * problem. The requirement and link hooks map a failed placer requirement or link to a message,
 * return nullptr when they have none, and set *suppress for failures they hide. The posting
 * helpers describe DQ group cells by their DQS pad and build error messages whose sub-messages
 * list sizes, members or pin locations, using ftk_mint_user_name for every cell name.
 */
#include "fitter/ftk/mint/ftk_module_mint_errorcalls.h"

#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_dqs_mode.h"
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_pad_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen.h"

namespace {

// Printed before each recorded problem so that consecutive problems stay apart in the debug log.
const char* const s_problem_separator = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

// Printed after a group membership problem: a heading line, then the pad data fields a maintainer
// should inspect for that pin.
const char* const s_pad_data_entries[] = {
    "\tCheck the following PAD Data entries for this pin:", "\t\tDEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID",
    "\t\tDEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID",         "\t\tDEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID",
    "\t\tDEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID",
};

// Gives the pad's IC design name, or an empty string when the pad has no valid entry for it, so
// the result can always go into a %s field.
std::string ftk_mint_pnum(const DEV_PAD* pad) {
    return pad->is_valid_string_enum(DEV_PAD_STRING_IC_DESIGN_NAME) ? pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME)
                                                                     : std::string();
}

// Names the pad data flag that marks the pad; callers pass only DQS or DQS_B pads, so false here
// means a DQS_B pad.
const char* ftk_mint_dqs_flag_name(bool is_dqs) {
    return is_dqs ? "DEV_PAD_BOOL_IS_DQS_PAD" : "DEV_PAD_BOOL_IS_DQS_B_PAD";
}

}  // namespace

// Keeps only the first text and counts every call, so the caller can raise one error with the
// total and the first problem while the debug log holds all of them.
void FTK_MINT_PROBLEM_LOG::record(const std::string& text) {
    if (m_count == 0) m_first = text;
    ++m_count;
    ftk_msg_debug("%s", s_problem_separator);
    ftk_msg_debug("%s", text.c_str());
}

void FTK_MODULE_MINT::assert_dqs_pad_data() const {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_do_dqs_pad_checks = cfg_is_on("ftk_module_mint_do_dqs_pad_checks", false);
    // Either switch enables the PHYS_IMPL and complement checks; the group membership check
    // further down runs for every pad whatever these flags say.
    const bool check_implementation = s_do_dqs_pad_checks || m_do_all_device_checks;
    FTK_MINT_PROBLEM_LOG problems;
    const unsigned num_modes = m_arch->num_supported_dqs_modes();
    for (int j = 0; j < m_pad_info->get_number_of_pads(); ++j) {
        const DEV_PAD* dev_pad = m_pad_info->get_pad(j);
        FTK_IE_UNLESS(dev_pad);
        if (dev_pad == nullptr) continue;
        const bool is_dqs = is_pad_dqs(dev_pad);
        // Only DQS and DQS_B pads must have a default or differential physical implementation and
        // an LVDS complement pad.
        if (check_implementation && (is_dqs || is_pad_dqs_b(dev_pad))) {
            const DEV_GLOBAL_ID pad_gid = dev_pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID);
            FTK_IE_UNLESS(pad_gid != DEV_ILLEGAL_GLOBAL_ID);
            const DYGR_PLACE_BLOCK* place_blk = m_place_info->get_place_block(pad_gid);
            FTK_IE_UNLESS(place_blk != NULL);
            if (place_blk == nullptr) continue;
            const DEV_PHYS_IMPL_ENUM impl = place_blk->get_phys_impl_info()->get_phys_impl();
            if (impl != DEV_PHYS_IMPL_DEFAULT && impl != DEV_PHYS_IMPL_DIFFERENTIAL_IO) {
                problems.record(stl_sprintf("PAD Data Error (PAD: %d, PNUM=%s) - Wrong PHYS_IMPL for dqs/dqsb pad", j,
                                            ftk_mint_pnum(dev_pad).c_str()));
                ftk_msg_debug("\tPad %d is marked as a %s ", j, ftk_mint_dqs_flag_name(is_dqs));
                ftk_msg_debug("\tIO_PAD GID=%d, PHYS_IMPL=%s, expected PHYS_IMPL of a DQS/DQSB Pad to be %s or %s",
                              pad_gid, dstr_get_user_string(impl).c_str(),
                              dstr_get_user_string(DEV_PHYS_IMPL_DEFAULT).c_str(),
                              dstr_get_user_string(DEV_PHYS_IMPL_DIFFERENTIAL_IO).c_str());
            }
            // The complement counts as present only when the field is valid and its ID is not -1.
            const bool has_complement = dev_pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) &&
                                        dev_pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID) != -1;
            if (!has_complement) {
                problems.record(stl_sprintf("PAD Data Error (PAD: %d, PNUM=%s) - DQS/DQSb pad is not differential", j,
                                            ftk_mint_pnum(dev_pad).c_str()));
                ftk_msg_debug("\tPad %d is marked as a %s ", j, ftk_mint_dqs_flag_name(is_dqs));
                ftk_msg_debug(
                    "\tExpected this pad to have a differential Compilement pin marked with "
                    "DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, but found none.");
            }
        }

        // Membership in a wide group implies membership in every narrower one.
        FTK_DQS_MODE widest_mode = FTK_DQS_MODE_INVALID;
        std::string widest_dqs_pnum;
        // Walks the mode indices from num_modes-1 down to 0; the `i-- > 0` form never wraps the
        // unsigned index, and with num_modes of 0 the body never runs.
        for (unsigned i = num_modes; i-- > 0;) {
            const FTK_DQS_MODE mode = m_arch->dqs_modes(i);
            const int dqs_pad_id = get_dqs_pad_id_for_io(dev_pad, mode);
            // The first mode met (highest index) in which the pad has a DQS pad is taken as its
            // widest group, and that DQS pad's name is kept for the messages.
            if (dqs_pad_id != -1 && widest_mode == FTK_DQS_MODE_INVALID) {
                const DEV_PAD* dqs_pad = m_pad_info->get_pad(dqs_pad_id);
                FTK_IE_UNLESS(dqs_pad);
                // A DQS pad ID that resolves to no pad leaves widest_mode unset, so the next lower
                // index can still become the widest.
                if (dqs_pad == nullptr) continue;
                widest_mode = mode;
                widest_dqs_pnum = ftk_mint_pnum(dqs_pad);
            } else if (dqs_pad_id == -1 && widest_mode != FTK_DQS_MODE_INVALID && !is_dqs && !is_pad_dqs_b(dev_pad)) {
                problems.record(stl_sprintf("PAD Data Error (PAD: %d, PNUM=%s)", j, ftk_mint_pnum(dev_pad).c_str()));
                ftk_msg_debug("\tPad %d is contained in DQS group type %s (DQS pad=%s)", j,
                              m_arch->dqs_mode_names(widest_mode), widest_dqs_pnum.c_str());
                ftk_msg_debug("\tWe expect this pad to also be a member of a smaller DQS group of type %s, but it is not",
                              m_arch->dqs_mode_names(mode));
                for (const char* line : s_pad_data_entries) ftk_msg_debug("%s", line);
            }
        }
    }
    // Raised once after every pad has been scanned, so the debug log already lists every problem
    // when the error stops the run.
    if (problems.count() > 0) {
        FTK_IE(stl_sprintf("DQS PAD Data has %d errors.  First error was: %s", problems.count(),
                           problems.first().c_str())
                   .c_str());
    }
}

void FTK_MODULE_MINT::assert_io_config_data() const {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_do_io_config_checks = cfg_is_on("ftk_module_mint_do_io_config_checks", false);
    // Runs only when the config switch or the all-device-checks flag is on.
    if (!s_do_io_config_checks && !m_do_all_device_checks) return;
    FTK_MINT_PROBLEM_LOG problems;
    for (FPP_LOCATION* io_loc : m_device->locations(IO_CLUSTER)) {
        // descendants() and ancestors() include the location itself, which has neither type.
        if (io_loc->descendants(IO_CONFIG).empty() && !io_loc->ancestors(DQS_LOGIC_BLOCK).empty()) {
            problems.record(stl_sprintf(
                "FTK_MODULE_MINT: Critical Warning: DQ/DQS IO %s could not be related to any IO_CONFIG location in "
                "the floorplan",
                io_loc->cname()));
        }
    }
    if (problems.count() > 0) {
        FTK_IE(stl_sprintf("DQ/DQS has %d errors.  First error was: %s", problems.count(), problems.first().c_str())
                   .c_str());
    }
}

// The owning module's description when the cell has a module, otherwise the raw cell name.
std::string ftk_mint_user_name(const FPP_CELL* cell) {
    return cell->module() != nullptr ? cell->module()->user_cell_description(cell) : cell->name();
}

namespace {

// Prints "NULL" for an empty port symbol in debug lines.
std::string ftk_mint_symbol_or_null(FPP_SYMBOL symbol) { return symbol.is_null() ? "NULL" : symbol.name(); }

}  // namespace

// Decides the message for a requirement the placer could not meet. A nullptr result means no
// message here; *suppress is set only on the paths below that assign it and is otherwise returned
// as it came.
MSG_POST* FTK_MODULE_MINT::user_error_requirement(FPP_CELL* cell, FPP_REQUIREMENT requirement, int code,
                                                  bool* suppress) {
    const FPP_SYMBOL name = requirement.name();
    // These three requirements are hidden for any cell type.
    if (name == MEMINT_OPT_GROUP || name == MINT_HIGH_SPEED_PLL || name == MINT_WHOLE_FFPLL_GROUP) {
        *suppress = true;
        return nullptr;
    }
    const FPP_SYMBOL type = cell->type();
    if (type == DQ_GROUP) {
        // Only the four DQ size-mode requirements of a DQ group are reported; any other
        // requirement on a DQ group is suppressed.
        const std::pair<FPP_SYMBOL, const char*> words[] = {
            {DQ_X4, "x4"}, {DQ_X9, "x9"}, {DQ_X18, "x18"}, {DQ_X36, "x36"}};
        const char* mode_word = nullptr;
        for (const auto& [size, word] : words)
            if (name == size) mode_word = word;
        if (mode_word == nullptr) {
            *suppress = true;
            return nullptr;
        }
        // A caller that already set *suppress gets no message, even for a size-mode requirement.
        if (*suppress) return nullptr;
        return MSG_FTK_MODULE_MINT::E::CANNOT_FIND_DQS_GROUP_LOCATIONS(mode_word, ftk_mint_user_name(cell).c_str());
    }
    // An IO cluster whose DQS or CQB bus requirement was not offered is reported as an IO that
    // cannot drive that bus of its group's mode.
    if (type == IO_CLUSTER && code == FPP_REQUIREMENT::CODE_NOT_OFFERED) {
        const char* bus_kind = nullptr;
        for (FTK_DQS_MODE mode : {FTK_DQS_MODE_X4, FTK_DQS_MODE_X9, FTK_DQS_MODE_X18, FTK_DQS_MODE_X36}) {
            if (name == get_dqs_symbol_by_mode(mode)) bus_kind = "DQS";
            if (name == get_cqb_symbol_by_mode(mode)) bus_kind = "CQB";
        }
        // Any other not-offered requirement of an IO cluster produces no message and leaves
        // *suppress unchanged.
        if (bus_kind == nullptr) return nullptr;
        FPP_CELL* dqs_xn_group_cell = cell->ancestor(DQ_GROUP);
        // A cluster outside every DQ group cannot name a mode, so no message is built.
        if (dqs_xn_group_cell == nullptr) return nullptr;
        const std::string cluster_name = ftk_mint_user_name(cell);
        MSG_POST* error = MSG_FTK_MODULE_MINT::E::DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS(
            cluster_name.c_str(), m_arch->user_dqs_mode_names(get_dqs_mode_of_dqsxn_group_cell(dqs_xn_group_cell)),
            bus_kind);
        // The placed location is added only when the cell already has one.
        if (FPP_LOCATION* location = cell->location()) {
            error->add_sub_message(
                MSG_FTK_MODULE_MINT::I::CELL_PLACED_TO_LOCATION_SUBMSG(cluster_name.c_str(), location->cname()));
        }
        return error;
    }
    // Failures on cells of a DQ size type are hidden; every other case returns nullptr and leaves
    // *suppress as it came.
    if (type == DQ_X4 || type == DQ_X9 || type == DQ_X18 || type == DQ_X36) *suppress = true;
    return nullptr;
}

MSG_POST* FTK_MODULE_MINT::user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* suppress) {
    // A link with no source or destination cell has that end taken to be the reporting cell
    // itself.
    FPP_CELL* src = link.src() != nullptr ? link.src() : cell;
    FPP_CELL* dst = link.dst() != nullptr ? link.dst() : cell;
    FTK_IE_UNLESS(src && dst);
    if (src == nullptr || dst == nullptr) return nullptr;
    MSG_POST* error = nullptr;
    if (src->type() == DQS_LOGIC_BLOCK) {
        // Failures on the DQSSIGS outputs are hidden, while the DQSBUS outputs are reported as a
        // bus that cannot reach the destination IO. Other ports of the DQS logic block produce no
        // message.
        if (link.src_port() == DQSSIGS || link.src_port() == DQSSIGSINTOUT) {
            *suppress = true;
        } else if (link.src_port() == DQSBUS || link.src_port() == N_DQSBUS) {
            FPP_CELL* dqs_xn_group_cell = src->ancestor(DQ_GROUP);
            FTK_IE_UNLESS(dqs_xn_group_cell);
            if (dqs_xn_group_cell == nullptr) return nullptr;
            error = MSG_FTK_MODULE_MINT::E::DQSBUS_CANNOT_DRIVE_IO(
                m_arch->user_dqs_mode_names(get_dqs_mode_of_dqsxn_group_cell(dqs_xn_group_cell)),
                ftk_mint_user_name(dqs_xn_group_cell).c_str(), ftk_mint_user_name(dst).c_str());
        }
    } else if (src->type() == IO_CLUSTER && dst->type() == DQS_LOGIC_BLOCK &&
               (link.dst_port() == DQSIN || link.dst_port() == N_DQSIN)) {
        FPP_CELL* dqs_xn_group_cell = dst->ancestor(DQ_GROUP);
        FTK_IE_UNLESS(dqs_xn_group_cell);
        if (dqs_xn_group_cell == nullptr) return nullptr;
        const std::string src_name = ftk_mint_user_name(src);
        error = MSG_FTK_MODULE_MINT::E::DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS(
            src_name.c_str(), m_arch->user_dqs_mode_names(get_dqs_mode_of_dqsxn_group_cell(dqs_xn_group_cell)),
            link.dst_port() == N_DQSIN ? "nDQS" : "DQS");
        if (FPP_LOCATION* location = src->location()) {
            error->add_sub_message(
                MSG_FTK_MODULE_MINT::I::CELL_PLACED_TO_LOCATION_SUBMSG(src_name.c_str(), location->cname()));
        }
    } else if ((src->type() == DLL && dst->type() == LEVELING_DELAY_CHAIN) ||
               (src->type() == LEVELING_DELAY_CHAIN && dst->type() == DQ_GROUP)) {
        // In the DLL to leveling delay chain to DQ group path, only the no-path and outside-region
        // codes are reported; other codes are hidden.
        if (code != FPP_LINK::CODE_NO_PATH && code != FPP_LINK::CODE_OUTSIDE_REGION) {
            *suppress = true;
        } else {
            FPP_CELL* dll = nullptr;
            FPP_CELL* ldc = nullptr;
            FPP_CELL* group = nullptr;
            std::vector<FPP_CELL*> linked;
            // The failed link gives two of the three cells; the third comes from the chain's other
            // port: CLKOUT leads to the group, DELAYCTRL to the DLL. Only the first linked cell is
            // used.
            if (src->type() == DLL) {
                dll = src;
                ldc = dst;
                get_linked_cells_through_port(ldc, CLKOUT, linked);
                if (!linked.empty()) group = linked.front();
            } else {
                ldc = src;
                group = dst;
                get_linked_cells_through_port(ldc, DELAYCTRL, linked);
                if (!linked.empty()) dll = linked.front();
            }
            error = MSG_FTK_MODULE_MINT::E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP();
            // Adds one sub-message for each cell that was found, with its location when placed and
            // without it otherwise; a cell that was not found is skipped.
            for (FPP_CELL* end : {dll, ldc, group}) {
                if (end == nullptr) continue;
                const std::string end_name = ftk_mint_user_name(end);
                if (FPP_LOCATION* location = end->location()) {
                    error->add_sub_message(MSG_FTK_MODULE_MINT::E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE1(
                        end_name.c_str(), location->cname()));
                } else {
                    error->add_sub_message(
                        MSG_FTK_MODULE_MINT::E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE2(
                            end_name.c_str()));
                }
            }
        }
    }
    // Logs every suppressed link, including suppression the caller set before the call.
    if (*suppress) {
        ftk_msg_debug("FTK_MODULE_MINT:: Suppressed user_error_link() for link (%s, %s)->(%s, %s) and code %d (cell %d %s)",
                      link.src() ? link.src()->type().name().c_str() : "NULL",
                      ftk_mint_symbol_or_null(link.src_port()).c_str(),
                      link.dst() ? link.dst()->type().name().c_str() : "NULL",
                      ftk_mint_symbol_or_null(link.dst_port()).c_str(), code, cell->id(), cell->cname());
    }
    return error;
}

// Cells of a DQ group and its logic paths are described as their type text plus the DQS pad that
// feeds them, and an address/command group by its first IO pad. When the type text or pad is
// missing, the base module's description is used.
std::string FTK_MODULE_MINT::user_cell_description(const FPP_CELL* cell) {
    FTK_IE_UNLESS(cell != NULL);
    if (cell == nullptr) return std::string();
    const FPP_SYMBOL type = cell->type();
    std::string text;
    if (type == DQ_GROUP || type == DQS_LOGIC_BLOCK || type == DQSLB_LMUX_PATH || type == DQSLB_POSTAMBLE_PATH ||
        type == DQSLB_DYNAMIC_OCT_CONTROL_PATH || type == DQSLB_IP_SCAN_CHAIN_CONTROL_PATH) {
        if (user_type_description(type, text)) {
            if (FPP_CELL* dqs_pad = get_dqs_pad_cell(const_cast<FPP_CELL*>(cell)))
                return text + " fed by DQS " + ftk_mint_user_name(dqs_pad);
        }
    } else if (type == ADD_CMD_GROUP) {
        if (user_type_description(type, text)) {
            const std::vector<FPP_CELL*> pads = cell->descendants(IO_PAD);
            if (!pads.empty()) return text + " fed by " + ftk_mint_user_name(pads.front());
        }
    }
    return FTK_MODULE::user_cell_description(cell);
}

// Names the group by its first DQS pad, or by its first DQ pad when it has no DQS pad. The
// sub-message sets each count beside its limit for the mode; for example, 2 DQS and 10 DQ pads
// print 12 pins against dqs_max_pads_in_group(mode) and 10 against the DQ-only limit.
void FTK_MODULE_MINT::post_dq_group_exceeded_error_message(FPP_CELL* dqgroup_cell, FTK_DQS_MODE mode) {
    FTK_IE_UNLESS(dqgroup_cell && dqgroup_cell->type() == DQ_GROUP);
    if (dqgroup_cell == nullptr) return;
    const FTK_DQ_GROUP_PAD_STATS stats(dqgroup_cell);
    const std::vector<FPP_CELL*>& dq_pad_cells = stats.m_dq_pads;
    const char* mode_name = m_arch->user_dqs_mode_names(mode);
    MSG_POST* error = nullptr;
    if (!stats.m_dqs_pads.empty()) {
        error = MSG_FTK_MODULE_MINT::E::DQ_GROUP_SIZE_EXCEEDED(ftk_mint_user_name(stats.m_dqs_pads.front()).c_str(),
                                                               mode_name);
    } else {
        FTK_IE_UNLESS(!dq_pad_cells.empty());
        if (dq_pad_cells.empty()) return;
        error = MSG_FTK_MODULE_MINT::E::DQ_GROUP_SIZE_EXCEEDED_2(ftk_mint_user_name(dq_pad_cells.front()).c_str(),
                                                                 mode_name);
    }
    error->add_sub_message(MSG_FTK_MODULE_MINT::E::DQ_GROUP_SIZE_EXCEEDED_SUBMSG(
        mode_name, static_cast<int>(stats.m_dqs_pads.size() + dq_pad_cells.size()),
        m_arch->dqs_max_pads_in_group(mode), static_cast<int>(dq_pad_cells.size()),
        m_arch->dqs_max_dq_pads_in_group(mode), stats.m_num_diff_in, m_arch->dqs_max_diff_in_dq_pads_in_group(mode),
        stats.m_num_diff_out, m_arch->dqs_max_diff_out_dq_pads_in_group(mode)));
    // The member list is appended only when the group has at least one pin.
    if (MSG_POST* membership = get_dq_group_membership_message(dqgroup_cell)) error->add_sub_message(membership);
    error->post();
}

// Lists DQS pads first and then DQ pads, each tied to the first pin as leader; for example, 1 DQS
// and 8 DQ pads give a count of 9 and nine sub-messages. A group with no pins gives nullptr.
MSG_POST* FTK_MODULE_MINT::get_dq_group_membership_message(FPP_CELL* dqgroup_cell) {
    FTK_IE_UNLESS(dqgroup_cell && dqgroup_cell->type() == DQ_GROUP);
    if (dqgroup_cell == nullptr) return nullptr;
    const FTK_DQ_GROUP_PAD_STATS stats(dqgroup_cell);
    std::vector<FPP_CELL*> pins = stats.m_dqs_pads;
    pins.insert(pins.end(), stats.m_dq_pads.begin(), stats.m_dq_pads.end());
    if (pins.empty()) return nullptr;
    const std::string leader = ftk_mint_user_name(pins.front());
    MSG_POST* info = MSG_FTK_MODULE_MINT::I::DQ_GROUP_INFO_MSG(leader.c_str(), static_cast<int>(pins.size()));
    for (FPP_CELL* pin : pins) {
        info->add_sub_message(MSG_FTK_MODULE_MINT::I::DQ_GROUP_INFO_SUBMSG(ftk_mint_user_name(pin).c_str(), leader.c_str()));
    }
    return info;
}

// Called from do_torvik_es_silicon_bug_drc_checks after every pad is placed, so each illegal pad
// has a location for its sub-message. The error is named after the enclosing group's first DQS
// pad, or after the first illegal pad when there is none.
void FTK_MODULE_MINT::post_g3_es_silicon_bug_error_message(std::vector<FPP_CELL*>& illegal_pad_cells) {
    FTK_IE_UNLESS(!illegal_pad_cells.empty());
    if (illegal_pad_cells.empty()) return;
    FPP_CELL* group = illegal_pad_cells.front()->ancestor(DQ_GROUP);
    if (group == nullptr) group = illegal_pad_cells.front()->ancestor(ADD_CMD_GROUP);
    // A pad in neither a DQ group nor an address/command group gets no message at all.
    if (group == nullptr) return;
    const FTK_DQ_GROUP_PAD_STATS stats(group);
    FPP_CELL* named_pad = stats.m_dqs_pads.empty() ? illegal_pad_cells.front() : stats.m_dqs_pads.front();
    MSG_POST* error =
        MSG_FTK_MODULE_MINT::E::TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR(ftk_mint_user_name(named_pad).c_str());
    for (FPP_CELL* pad_cell : illegal_pad_cells) {
        FTK_IE_UNLESS(pad_cell);
        FPP_LOCATION* pad_loc = pad_cell->location();
        FTK_IE_UNLESS(pad_loc);
        error->add_sub_message(MSG_FTK_MODULE_MINT::E::TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR_SUB(
            ftk_mint_user_name(pad_cell).c_str(), user_location_description(pad_loc).c_str()));
    }
    error->post();
}

// Converts the pad location to a global ID. With of_parent, the lookup moves to the enclosing IO
// element before the die string is read into value; the ES defect check reads the IO register
// group this way.
void FTK_MODULE_MINT::get_string_from_pad(const FPP_LOCATION& pad_location, DEV_DIE_INFO_STRING_DATA_ENUM which,
                                          std::string& value, bool of_parent) const {
    const FPP_SYMBOL IO_PAD_TYPE = ftk_symbol("IO_PAD");
    FTK_IE_UNLESS_TEXT(pad_location.type() == IO_PAD_TYPE, "io_pad_loc.type() == IO_PAD");
    DEV_GLOBAL_ID gid = get_gid_from_fpp_location(const_cast<FPP_LOCATION*>(&pad_location));
    // The parent lookup is skipped when the location has no valid global ID, so that ID goes to
    // the die info read unchanged.
    if (of_parent && gid != DEV_ILLEGAL_GLOBAL_ID) {
        const DEV_GLOBAL_ID parent_gid = m_block_hierarchy_info->find_parent(gid, DEV_ELEMENT_IO);
        FTK_IE_UNLESS(parent_gid != DEV_ILLEGAL_GLOBAL_ID);
        gid = parent_gid;
    }
    const DEV_DIE_INFO_STRING_DATA_ENUM string_data_enum = which;
    FTK_IE_UNLESS_TEXT(m_die_info->get_string_data(gid, string_data_enum, value),
                       "m_die_info->get_string_data(gid, string_data_enum, &value)");
}
