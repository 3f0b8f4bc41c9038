// Passes the post-placement merges of transceiver atoms on to the reconfiguration
// operation, so that its channel map follows the atoms that remain. Without an operation
// (the flows that never build one) it accepts every notification and records nothing.
#pragma once

#include <vector>

#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/mem/mem.h"

class FTK_HSSI_RECONFIG_OP;

class FTK_HSSI_RECONFIG_MERGE_LOG : public FTK_MERGE_LOG {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_MERGE_LOG)

    FTK_HSSI_RECONFIG_MERGE_LOG();
    ~FTK_HSSI_RECONFIG_MERGE_LOG() override;
    FTK_HSSI_RECONFIG_MERGE_LOG(const FTK_HSSI_RECONFIG_MERGE_LOG&) = delete;
    FTK_HSSI_RECONFIG_MERGE_LOG& operator=(const FTK_HSSI_RECONFIG_MERGE_LOG&) = delete;

    void update_cells_to_merge(const FPP_LOCATION* location, const std::vector<FPP_CELL*>& cells) override;
    void update_merged_cell(const FPP_LOCATION* location, FPP_CELL* merged_cell) override;

    // True once a merge has been passed on.
    bool has_merged() const { return m_merged; }

private:
    FTK_HSSI_RECONFIG_OP* m_reconfig_op;
    std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>> m_atom_ids_to_merge;
    bool m_merged = false;
};
