// The pad counts of a DQ group (or address/command group) cell by kind, from which the
// group's DQS mode is chosen and its size errors are worded.
#pragma once

#include <vector>

#include "host/fpp/fpp_cell.h"
#include "host/mem/mem.h"

class FTK_DQ_GROUP_PAD_STATS {
public:
    explicit FTK_DQ_GROUP_PAD_STATS(FPP_CELL* dqsxn_group_cell);

    FPP_CELL* m_cell;
    // Two pads for a differential strobe; empty without a DQS I/O cluster.
    std::vector<FPP_CELL*> m_dqs_pads;
    // Cluster by cluster.
    std::vector<FPP_CELL*> m_dq_pads;
    // Over the one-pad clusters; a bidirectional pin counts in all three.
    int m_num_se_in;
    int m_num_se_out;
    int m_num_se_bidir;
    // Over the two-pad clusters, 2 per cluster.
    int m_num_diff_in;
    int m_num_diff_out;
    int m_num_pseudo_diff_out;
    int m_num_diff_and_pseudo_diff_out;
};
