// Which I/O clusters and DQS logic blocks form one DQ group: the grouping of the last
// design build, the user's DQ_GROUP assignments, the netlist paths from each block to
// its I/Os and the links between blocks, in this order of precedence. A group is a
// number while the grouping runs.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/fpp/fpp_order.h"

class FITCC_ENV;
class FITCC_MSGR;
class FPP_DESIGN;
class FPP_ENV;

constexpr int FTK_UNASSIGNED_XN_GROUP_ID = -1;

class DQ_GROUPING_UTILITY {
public:
    using FTK_CELL_INT_MAP = std::map<FPP_CELL*, int, FPP_LESS_PTR_BY_ID<FPP_CELL>,
                                      MEM_STL_ALLOCATOR<std::pair<FPP_CELL* const, int>>>;
    // Cells under one id keep their order of insertion.
    using FTK_INT_CELL_MMAP =
        std::multimap<int, FPP_CELL*, std::less<int>, MEM_STL_ALLOCATOR<std::pair<const int, FPP_CELL*>>>;
    using FTK_INT_SET = std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>>;

    DQ_GROUPING_UTILITY(FTK_MODULE_MINT& mint, const FTK_MODULE_MINT::FTK_VECTOR<FPP_CELL*>& dqslb_cells,
                        FITCC_MSGR& msgr);
    ~DQ_GROUPING_UTILITY() = default;
    DQ_GROUPING_UTILITY(const DQ_GROUPING_UTILITY&) = delete;
    DQ_GROUPING_UTILITY& operator=(const DQ_GROUPING_UTILITY&) = delete;

    // Forms the groups afresh and saves them for the next build; true when every step
    // but the saving succeeded.
    bool do_grouping();
    // Ascending; valid until the next call.
    const FTK_INT_SET& get_xn_group_ids();
    // Replace `cells` with the group's, in the order they joined it.
    void get_io_clusters(int idxn, std::vector<FPP_CELL*>& cells) const;
    void get_dqs_logic_blocks(int idxn, std::vector<FPP_CELL*>& cells) const;
    // The mode whose network width the DQ_GROUP value of the group's leader names;
    // FTK_DQS_MODE_INVALID when the user named none.
    FTK_DQS_MODE get_dqs_mode_specified_by_user(FPP_CELL* dq_group_cell) const;

    bool infer_groupings(FTK_PATH_TO_FOLLOW kind);
    // Puts the I/Os, and the block when there is one, into the group the grouped ones
    // already share, or into a new one; false after the report of I/Os in two groups.
    bool try_to_group(FPP_CELL* dqslb, const std::vector<FPP_CELL*>& ios);
    bool can_ios_be_merged_into_same_xn_group(const std::vector<FPP_CELL*>& ios, int* idxn_out) const;
    bool resolve_xn_group_id(FPP_CELL* dqslb, int idxn, int* idxn_out) const;
    void add_cell_to_int_maps_if_necessary(int idxn, FPP_CELL* cell, FTK_CELL_INT_MAP& cell_to_id_map,
                                           FTK_INT_CELL_MMAP& id_to_cell_mmap);
    void add_cells_to_int_maps_if_necessary(int idxn, const std::vector<FPP_CELL*>& cells,
                                            FTK_CELL_INT_MAP& cell_to_id_map, FTK_INT_CELL_MMAP& id_to_cell_mmap);
    // Moves every cell of group `from_id` after those of `to_id`.
    void merge_entries_in_cell_int_maps(int from_id, int to_id, FTK_INT_CELL_MMAP& id_to_cell_mmap,
                                        FTK_CELL_INT_MAP& cell_to_id_map);
    bool merge_groups_through_dqsbus();
    bool merge_groups_through_postmble_samping_path();
    bool merge_groups_through_dqssigs();

    // The user's groups.
    bool read_groupings_from_ysf();
    // The grouping of the last build.
    void save_grouping_data();
    bool restore_saved_groupings();

private:
    FTK_MODULE_MINT& m_mint;
    const FTK_MODULE_MINT::FTK_VECTOR<FPP_CELL*>& m_dqslb_cells;
    FITCC_MSGR& m_msgr;
    int m_next_idxn;
    bool m_debug;
    FTK_INT_SET m_xn_group_ids;
    FTK_CELL_INT_MAP m_group_leader_to_dq_group_value_map;
    FTK_CELL_INT_MAP m_dqslb_to_idxn_map;
    FTK_INT_CELL_MMAP m_idxn_to_dqslb_mmap;
    FTK_CELL_INT_MAP m_io_to_idxn_map;
    FTK_INT_CELL_MMAP m_idxn_to_io_mmap;
    FITCC_ENV* m_env;
    FPP_ENV* m_fpp_env;
    FPP_DESIGN* m_fpp_design;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL DQSLB_POSTAMBLE_PATH;
    FPP_SYMBOL DQSLB_VFIFO_PATH;
    FPP_SYMBOL DQS_ENABLE_CTRL;
    FPP_SYMBOL DQSSIGSINTOUT;
    FPP_SYMBOL DQS_LOGIC_BLOCK;
    FPP_SYMBOL DQSBUS;
    FPP_SYMBOL N_DQSBUS;
    // Set once I/Os of two groups were reported: the blocks that could not be grouped
    // then stay out of the DQSBUS merge instead of breaking it.
    bool m_reported_conflict;
};

// Ids saved by another compile's netlist would name unrelated atoms: each build of the
// memory-interface module starts without a saved grouping.
void ftk_mint_forget_saved_dq_groupings();
