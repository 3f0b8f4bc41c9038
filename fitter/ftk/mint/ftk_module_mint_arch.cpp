/*
 * Turns a constant per-family table into the DQS mode, feature and per-mode limit answers of the
 * memory interface architecture. Each family subclass passes its table to the base constructor.
 * The constructor keeps a reference to the table, copies the table's first num_dqs_modes modes
 * into an ordered list and fills two mode-to-name maps from a shared name list. All per-mode
 * limits pass through one range check, and each subclass creates its own kind of leveling mux
 * manager.
 */
#include "fitter/ftk/mint/ftk_module_mint_arch.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux_dr.h"

namespace {

// One row of the shared name list: a mode, its internal name and the short name shown to users.
struct FTK_DQS_MODE_NAMES {
    FTK_DQS_MODE mode;
    const char* name;
    const char* user_name;
};

// Has a row for every FTK_DQS_MODE value including INVALID, so both name maps hold an entry for
// any mode.
const FTK_DQS_MODE_NAMES s_mode_names[] = {
    {FTK_DQS_MODE_X4, "~DQ_X4", "x4"},
    {FTK_DQS_MODE_X9, "~DQ_X8/9", "x9"},
    {FTK_DQS_MODE_X18, "~DQ_X16/18", "x18"},
    {FTK_DQS_MODE_X36, "~DQ_X32/36", "x36"},
    {FTK_DQS_MODE_INVALID, "INVALID_DQ_GROUP", "xN"},
};

// Marks a limit column for a mode the family lacks; limit() reports a request for it and returns
// 0.
const int NONE = -1;

// Modes x4, x8/x9, x16/x18, x32/x36, invalid.
constexpr FTK_MODULE_MINT_ARCH_TABLE s_torvik = {
    4,
    {FTK_DQS_MODE_X4, FTK_DQS_MODE_X9, FTK_DQS_MODE_X18, FTK_DQS_MODE_X36},
    true,
    true,
    true,
    false,
    false,
    true,
    false,
    false,
    true,
    false,
    2,
    {4, 9, 18, 36, NONE},
    {6, 12, 24, 48, NONE},
    {5, 10, 22, 46, NONE},
    {0, 4, 10, 22, NONE},
    {0, 6, 12, 24, NONE},
    {1, 2, 4, 8, NONE},
    {1, 2, 4, 8, NONE},
    // Asked with the invalid mode: whether a group may span sub-banks at all.
    {1, 1, 1, 1, 1},
};

// Same layout as the four-mode table, but with three modes starting at x8/x9. Every x4 entry is
// NONE, so any x4 limit is reported and comes back as 0. For example,
// dqs_max_subbanks_span_in_group(FTK_DQS_MODE_X36) gives 2 here.
constexpr FTK_MODULE_MINT_ARCH_TABLE s_dralen = {
    3,
    {FTK_DQS_MODE_X9, FTK_DQS_MODE_X18, FTK_DQS_MODE_X36},
    false,
    false,
    false,
    true,
    true,
    false,
    true,
    true,
    false,
    true,
    1,
    {NONE, 9, 18, 36, NONE},
    {NONE, 12, 24, 48, NONE},
    {NONE, 10, 22, 46, NONE},
    {NONE, 4, 10, 22, NONE},
    {NONE, 6, 12, 24, NONE},
    {NONE, 1, 2, 4, NONE},
    {NONE, 1, 2, 4, NONE},
    {NONE, 1, 2, 2, 2},
};

}  // namespace

// Only a reference to the table is kept, so the table must outlive the object; both subclasses
// pass namespace-scope constants. The name maps get every mode, even ones the table lacks. Only
// the first num_dqs_modes entries of dqs_modes are copied, for example 3 for the three-mode table.
FTK_MODULE_MINT_ARCH::FTK_MODULE_MINT_ARCH(const FTK_MODULE_MINT_ARCH_TABLE& table) : m_table(table) {
    for (const FTK_DQS_MODE_NAMES& names : s_mode_names) m_dqs_mode_names[names.mode] = names.name;
    for (const FTK_DQS_MODE_NAMES& names : s_mode_names) m_user_dqs_mode_names[names.mode] = names.user_name;
    m_dqs_modes.assign(table.dqs_modes, table.dqs_modes + table.num_dqs_modes);
}

bool FTK_MODULE_MINT_ARCH::has_dll_offset_ctrl() { return m_table.has_dll_offset_ctrl; }
bool FTK_MODULE_MINT_ARCH::has_n_dqsbus() { return m_table.has_n_dqsbus; }
bool FTK_MODULE_MINT_ARCH::has_output_alignment_block() { return m_table.has_output_alignment_block; }
bool FTK_MODULE_MINT_ARCH::has_hard_phy() { return m_table.has_hard_phy; }
bool FTK_MODULE_MINT_ARCH::has_hard_controller() { return m_table.has_hard_controller; }
bool FTK_MODULE_MINT_ARCH::has_fifo_control_path() { return m_table.has_fifo_control_path; }
bool FTK_MODULE_MINT_ARCH::has_lfifo_path() { return m_table.has_lfifo_path; }
bool FTK_MODULE_MINT_ARCH::has_vfifo_path() { return m_table.has_vfifo_path; }
bool FTK_MODULE_MINT_ARCH::has_multi_rank_write_ctrl_path() { return m_table.has_multi_rank_write_ctrl_path; }
bool FTK_MODULE_MINT_ARCH::is_dqs_trk_ff_clocked_by_dqsenable() { return m_table.is_dqs_trk_ff_clocked_by_dqsenable; }
int FTK_MODULE_MINT_ARCH::max_delay_chains_in_ouput_path() { return m_table.max_delay_chains_in_ouput_path; }

// Example: FTK_DQS_MODE_X18 is index 2, so the four-mode table's network_width gives 18. An index
// of 5 or more, or a NONE entry, is reported and gives 0.
int FTK_MODULE_MINT_ARCH::limit(const int (&limits)[FTK_MODULE_MINT_ARCH_TABLE::NUM_MODES], FTK_DQS_MODE mode) {
    // Taken as unsigned, so a negative mode is out of range as well.
    const unsigned index = static_cast<unsigned>(mode);
    if (index >= FTK_MODULE_MINT_ARCH_TABLE::NUM_MODES || limits[index] == NONE) {
        FTK_IE("Invalid DQS mode");
        return 0;
    }
    return limits[index];
}

// Each limit accessor is virtual so a subclass could answer differently; here all of them read
// their table column through limit().
int FTK_MODULE_MINT_ARCH::dqs_network_width(FTK_DQS_MODE mode) { return limit(m_table.network_width, mode); }
int FTK_MODULE_MINT_ARCH::dqs_max_pads_in_group(FTK_DQS_MODE mode) { return limit(m_table.max_pads, mode); }
int FTK_MODULE_MINT_ARCH::dqs_max_dq_pads_in_group(FTK_DQS_MODE mode) { return limit(m_table.max_dq_pads, mode); }
int FTK_MODULE_MINT_ARCH::dqs_max_diff_in_dq_pads_in_group(FTK_DQS_MODE mode) {
    return limit(m_table.max_diff_in_dq_pads, mode);
}
int FTK_MODULE_MINT_ARCH::dqs_max_diff_out_dq_pads_in_group(FTK_DQS_MODE mode) {
    return limit(m_table.max_diff_out_dq_pads, mode);
}
int FTK_MODULE_MINT_ARCH::dqs_num_dqs_muxes(FTK_DQS_MODE mode) { return limit(m_table.num_dqs_muxes, mode); }
int FTK_MODULE_MINT_ARCH::dqs_max_dqs_lb_in_group(FTK_DQS_MODE mode) { return limit(m_table.max_dqs_lb, mode); }
int FTK_MODULE_MINT_ARCH::dqs_max_subbanks_span_in_group(FTK_DQS_MODE mode) {
    return limit(m_table.max_subbanks_span, mode);
}

// The order follows the table, so index 0 of the three-mode table is FTK_DQS_MODE_X9, not X4.
FTK_DQS_MODE FTK_MODULE_MINT_ARCH::dqs_modes(unsigned i) const {
    FTK_IE_UNLESS(i < m_dqs_modes.size());
    // The report does not return under the host; elsewhere the caller gets no mode.
    if (i >= m_dqs_modes.size()) return FTK_DQS_MODE_INVALID;
    return m_dqs_modes[i];
}

// Because s_mode_names fills every mode, a null name is returned only after the report.
const char* FTK_MODULE_MINT_ARCH::dqs_mode_names(FTK_DQS_MODE mode) const {
    const FTK_MODE_NAME_MAP::const_iterator it = m_dqs_mode_names.find(mode);
    FTK_IE_UNLESS(m_dqs_mode_names.find(mode) != m_dqs_mode_names.end());
    return it == m_dqs_mode_names.end() ? nullptr : it->second;
}

const char* FTK_MODULE_MINT_ARCH::user_dqs_mode_names(FTK_DQS_MODE mode) const {
    const FTK_MODE_NAME_MAP::const_iterator it = m_user_dqs_mode_names.find(mode);
    FTK_IE_UNLESS(m_user_dqs_mode_names.find(mode) != m_user_dqs_mode_names.end());
    return it == m_user_dqs_mode_names.end() ? nullptr : it->second;
}

FTK_MODULE_MINT_ARCH_TK::FTK_MODULE_MINT_ARCH_TK() : FTK_MODULE_MINT_ARCH(s_torvik) {}

// Each family subclass pairs its table with a leveling mux manager of its own kind, newly
// allocated for the given module.
FTK_LEVELING_MUX_MGR* FTK_MODULE_MINT_ARCH_TK::create_leveling_mux_mgr(FTK_MODULE_MINT& module) {
    return new FTK_LEVELING_MUX_MGR_TK(module);
}

FTK_MODULE_MINT_ARCH_DR::FTK_MODULE_MINT_ARCH_DR() : FTK_MODULE_MINT_ARCH(s_dralen) {}

FTK_LEVELING_MUX_MGR* FTK_MODULE_MINT_ARCH_DR::create_leveling_mux_mgr(FTK_MODULE_MINT& module) {
    return new FTK_LEVELING_MUX_MGR_DR(module);
}
