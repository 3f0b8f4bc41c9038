/*
 * Chooses the DQS mode (group size) of a DQ group from its pad counts. FTK_DQ_GROUP_PAD_STATS
 * walks the group cell's I/O clusters once, splits the pads into strobe and DQ pads and counts
 * them by single-ended and differential kind. get_dqs_mode_by_num_pads takes the first
 * architecture mode whose limits all hold. get_dqs_mode_of_dqsxn_group_cell reads back the mode
 * recorded as a size requirement, and the other helpers give plain pad counts and a mode's mux
 * count.
 */
#include "fitter/ftk/mint/ftk_module_mint_dqs_mode.h"

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"

// Counts the pads of one group cell. Strobe pads go to m_dqs_pads, every other cluster's pads to
// m_dq_pads, and the kind counters are filled from the one- and two-pad DQ clusters only.
FTK_DQ_GROUP_PAD_STATS::FTK_DQ_GROUP_PAD_STATS(FPP_CELL* dqsxn_group_cell)
    : m_cell(dqsxn_group_cell),
      m_num_se_in(0),
      m_num_se_out(0),
      m_num_se_bidir(0),
      m_num_diff_in(0),
      m_num_diff_out(0),
      m_num_pseudo_diff_out(0),
      m_num_diff_and_pseudo_diff_out(0) {
    const FPP_SYMBOL IO_INPUT_BUFFER = ftk_symbol("IO_INPUT_BUFFER");
    const FPP_SYMBOL IO_OUTPUT_BUFFER = ftk_symbol("IO_OUTPUT_BUFFER");
    const FPP_SYMBOL DIFF_IO_IN = ftk_symbol("DIFF_IO_IN");
    const FPP_SYMBOL DIFF_IO_OUT = ftk_symbol("DIFF_IO_OUT");
    // The I/O module's name for the requirement of a pseudo-differential output cluster.
    const FPP_SYMBOL PSEUDO_DIFF_OUT = ftk_symbol("PSEUDO_DIFF_IO_OUT");
    const FPP_SYMBOL DQ_GROUP = ftk_symbol("DQ_GROUP");
    const FPP_SYMBOL IO_CLUSTER = ftk_symbol("IO_CLUSTER");
    const FPP_SYMBOL IO_PAD = ftk_symbol("IO_PAD");
    const FPP_SYMBOL ADD_CMD_GROUP = ftk_symbol("ADD_CMD_GROUP");

    FTK_IE_UNLESS(dqsxn_group_cell &&
                  ((dqsxn_group_cell->type() == DQ_GROUP) || (dqsxn_group_cell->type() == ADD_CMD_GROUP)));
    // A null cell leaves every count at zero; a cell of the wrong type is reported but still
    // counted.
    if (dqsxn_group_cell == nullptr) return;
    bool found_dqs_io = false;
    for (FPP_CELL* io_cluster : dqsxn_group_cell->descendants(IO_CLUSTER)) {
        const bool is_dqs = FTK_MODULE_MINT::is_io_cluster_dqs(io_cluster);
        // A second strobe cluster is reported, yet its pads are still added to m_dqs_pads and
        // enlarge the strobe count.
        if (is_dqs && found_dqs_io) FTK_IE("Multiple DQS IO_CLUSTERs associated with single DQS group");
        const std::vector<FPP_CELL*> pads = io_cluster->descendants(IO_PAD);
        if (is_dqs) {
            found_dqs_io = true;
            m_dqs_pads.insert(m_dqs_pads.end(), pads.begin(), pads.end());
            continue;
        }
        m_dq_pads.insert(m_dq_pads.end(), pads.begin(), pads.end());
        // A one-pad cluster with both an input and an output buffer adds one each to in, out and
        // bidir, so in-only is in minus bidir.
        if (pads.size() == 1) {
            const bool has_in = !io_cluster->descendants(IO_INPUT_BUFFER).empty();
            const bool has_out = !io_cluster->descendants(IO_OUTPUT_BUFFER).empty();
            if (has_in && has_out) ++m_num_se_bidir;
            if (has_in) ++m_num_se_in;
            if (has_out) ++m_num_se_out;
        } else if (pads.size() == 2) {
            const bool diff_out = io_cluster->has_requirement(DIFF_IO_OUT);
            const bool pseudo_diff_out = io_cluster->has_requirement(PSEUDO_DIFF_OUT);
            if (io_cluster->has_requirement(DIFF_IO_IN)) m_num_diff_in += 2;
            if (diff_out) m_num_diff_out += 2;
            if (pseudo_diff_out) m_num_pseudo_diff_out += 2;
            if (diff_out && pseudo_diff_out) m_num_diff_and_pseudo_diff_out += 2;
        }
    }
}

FTK_DQS_MODE FTK_MODULE_MINT::get_dqs_mode_by_num_pads(FPP_CELL* dqsxn_group_cell, unsigned int* num_pads) const {
    FTK_IE_UNLESS(dqsxn_group_cell && dqsxn_group_cell->type() == DQ_GROUP);
    const FTK_DQ_GROUP_PAD_STATS stats(dqsxn_group_cell);
    const int num_dqs = static_cast<int>(stats.m_dqs_pads.size());
    const int num_dq = static_cast<int>(stats.m_dq_pads.size());
    FTK_DQS_MODE result = FTK_DQS_MODE_INVALID;
    // The modes are tried in the architecture's order, and the first whose limits all hold wins;
    // when none fits, the result stays FTK_DQS_MODE_INVALID.
    for (unsigned i = 0; i < m_arch->num_supported_dqs_modes(); ++i) {
        const FTK_DQS_MODE mode = m_arch->dqs_modes(i);
        // The total includes the strobe pads: a differential strobe (2 pads) plus 8 DQ pads needs
        // a mode allowing 10.
        if (num_dqs + num_dq > m_arch->dqs_max_pads_in_group(mode)) continue;
        // A group without a strobe is not held to the DQ pad limit.
        if (num_dqs != 0 && num_dq > m_arch->dqs_max_dq_pads_in_group(mode)) continue;
        // Pseudo-differential outputs take differential-input resources.
        if (stats.m_num_diff_in + stats.m_num_pseudo_diff_out > m_arch->dqs_max_diff_in_dq_pads_in_group(mode))
            continue;
        if (stats.m_num_diff_out > m_arch->dqs_max_diff_out_dq_pads_in_group(mode)) continue;
        result = mode;
        break;
    }
    // The total is reported even when no mode fits.
    if (num_pads != nullptr) *num_pads = static_cast<unsigned int>(num_dqs + num_dq);
    if (m_debug) {
        ftk_msg_debug("FTK_MODULE_MINT: Choosing DQS Mode for DQ_GROUP:");
        ftk_msg_debug("Printing DQ_GROUP PAD stats:");
        ftk_msg_debug("\tDQ_GROUP: %s", dqsxn_group_cell->cname());
        ftk_msg_debug("\tDQS Pads: %d", num_dqs);
        ftk_msg_debug("\tDQ Pads:  %d", num_dq);
        ftk_msg_debug("\tSingle Ended DQ Pads:  %d", stats.m_num_se_in + stats.m_num_se_out);
        ftk_msg_debug("\t\tSE Inputs:           %d", stats.m_num_se_in - stats.m_num_se_bidir);
        ftk_msg_debug("\t\tSE Outputs:          %d", stats.m_num_se_out - stats.m_num_se_bidir);
        ftk_msg_debug("\t\tSE Bidirs:           %d", stats.m_num_se_bidir);
        // Pads counted as both a true and a pseudo-differential output are subtracted once. For
        // one such cluster: 0 + 2 + 2 - 2 = 2 pads.
        ftk_msg_debug("\tDifferential DQ Pads:  %d", stats.m_num_diff_in + stats.m_num_diff_out +
                                                        stats.m_num_pseudo_diff_out -
                                                        stats.m_num_diff_and_pseudo_diff_out);
        ftk_msg_debug("\t\tTrue Diff Inputs:    %d", stats.m_num_diff_in);
        ftk_msg_debug("\t\tTrue Diff Outputs:   %d", stats.m_num_diff_out);
        ftk_msg_debug("\t\tPseudo Diff Outputs: %d", stats.m_num_pseudo_diff_out);
        ftk_msg_debug("FTK_MODULE_MINT: Mode selected = %s", m_arch->user_dqs_mode_names(result));
    }
    return result;
}

// Counts strobes per cluster (and the two-pad ones as differential) but DQ pads per pad; any
// output pointer may be null.
void FTK_MODULE_MINT::count_pads_in_xn_group(FPP_CELL* dqsxn_group_cell, unsigned int* num_dq_pads,
                                             unsigned int* num_dqs_ios, unsigned int* num_diff_dqs_ios) const {
    FTK_IE_UNLESS(dqsxn_group_cell && dqsxn_group_cell->type() == DQ_GROUP);
    unsigned int dq_pads = 0;
    unsigned int dqs_ios = 0;
    unsigned int diff_dqs_ios = 0;
    for (FPP_CELL* io_cluster : dqsxn_group_cell->descendants(IO_CLUSTER)) {
        const size_t num_pads = io_cluster->descendants(IO_PAD).size();
        // A cluster with more than two pads is reported but still counted.
        FTK_IE_UNLESS(num_pads <= 2);
        if (is_io_cluster_dqs(io_cluster)) {
            ++dqs_ios;
            if (num_pads == 2) ++diff_dqs_ios;
        } else {
            dq_pads += static_cast<unsigned int>(num_pads);
        }
    }
    if (num_dq_pads != nullptr) *num_dq_pads = dq_pads;
    if (num_dqs_ios != nullptr) *num_dqs_ios = dqs_ios;
    if (num_diff_dqs_ios != nullptr) *num_diff_dqs_ios = diff_dqs_ios;
}

FTK_DQS_MODE FTK_MODULE_MINT::get_dqs_mode_of_dqsxn_group_cell(FPP_CELL* dqsxn_group_cell) const {
    FTK_IE_UNLESS(dqsxn_group_cell && dqsxn_group_cell->type() == DQ_GROUP);
    // The size requirements published by publish_groups_to_fpp. The first requirement naming any
    // of these sizes decides the mode.
    const std::pair<FPP_SYMBOL, FTK_DQS_MODE> sizes[] = {
        {DQ_X4, FTK_DQS_MODE_X4}, {DQ_X9, FTK_DQS_MODE_X9}, {DQ_X18, FTK_DQS_MODE_X18}, {DQ_X36, FTK_DQS_MODE_X36}};
    for (const FPP_REQUIREMENT& requirement : dqsxn_group_cell->requirements()) {
        for (const auto& [size, mode] : sizes)
            if (requirement.name() == size) return mode;
    }
    return FTK_DQS_MODE_INVALID;
}

// There is no mux count for an invalid mode, so the caller must have chosen a real one.
int FTK_MODULE_MINT::get_min_dqs_mux_usage_for_xn_group(FTK_DQS_MODE dqs_mode) const {
    FTK_IE_UNLESS(dqs_mode != FTK_DQS_MODE_INVALID);
    return m_arch->dqs_num_dqs_muxes(dqs_mode);
}
