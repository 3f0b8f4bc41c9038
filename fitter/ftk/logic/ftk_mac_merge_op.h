// Merges small DSP atoms (MACs) that can share a DSP block, only as far as the device
// needs it: the MACs are placed on a floorplan of the device's DSP locations, shared
// locations are spread back out while free blocks remain, and what still shares a
// location is merged by the family's rules.
#pragma once

#include <vector>

#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class DEV_DIE_INFO;
class DYGR_PLACE_INFO;
class FITCC_DESIGN;
class FITCC_ENV;
class FTK_YDSP_MERGE_UTIL_INTERFACE;

struct FTK_MAC_MERGE_MAC_INFO {
    MEM_CLASS_NEW_DELETE(FTK_MAC_MERGE_MAC_INFO)
    CDB_ATOM_NODE* atom = nullptr;
    int mode = -1;
    bool has_been_placed = false;
    int logical_group = -1;
    int x_min = -1;
    int x_max = -1;
    int y_min = -1;
    int y_max = -1;
};

struct FTK_MAC_TRIO {
    MEM_CLASS_NEW_DELETE(FTK_MAC_TRIO)
    FTK_MAC_MERGE_MAC_INFO* slot[3] = {nullptr, nullptr, nullptr};
};

class FTK_MAC_MERGE_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_MAC_MERGE_OP)
    explicit FTK_MAC_MERGE_OP(FITCC_ENV* env);
    ~FTK_MAC_MERGE_OP();
    FTK_MAC_MERGE_OP(const FTK_MAC_MERGE_OP&) = delete;
    FTK_MAC_MERGE_OP& operator=(const FTK_MAC_MERGE_OP&) = delete;

    bool work();

private:
    using MAC_INFO_VECTOR = std::vector<FTK_MAC_MERGE_MAC_INFO*, MEM_STL_ALLOCATOR<FTK_MAC_MERGE_MAC_INFO*>>;
    // A column without DSP location is empty; otherwise one entry per row, null where
    // the location is no DSP block.
    using FTK_MAC_COLUMN = std::vector<FTK_MAC_TRIO*, MEM_STL_ALLOCATOR<FTK_MAC_TRIO*>>;
    using FTK_MAC_FLOORPLAN = std::vector<FTK_MAC_COLUMN, MEM_STL_ALLOCATOR<FTK_MAC_COLUMN>>;

    void gather_mac_info();
    bool mac_info_sort(const FTK_MAC_MERGE_MAC_INFO* a, const FTK_MAC_MERGE_MAC_INFO* b) const;
    bool place_mac_at_xy_location_if_legal(FTK_MAC_MERGE_MAC_INFO* mac_info, int x, int y, bool verbose);
    bool find_placement_for_given_mac(FTK_MAC_MERGE_MAC_INFO* mac_info, bool allow_sharing);
    bool find_placement_for_given_mac_multi_pass(FTK_MAC_MERGE_MAC_INFO* mac_info);
    bool spread_macs(int num_dsp_locations_used);
    void compact_trios();
    bool check_floorplan(int* num_dsp_locations_used, bool report);
    void print_user_nofit_message() const;
    bool perform_merges();
    void dump_debug_info_to_file() const;
    void alloc_2d_array_of_dsp_floorplan();
    void destroy_2d_array_of_dsp_floorplan();
    FTK_MAC_TRIO* trio(int x, int y) const;

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_design;
    DEV_DIE_INFO* m_die_info;
    DYGR_PLACE_INFO* m_place_info;
    FTK_YDSP_MERGE_UTIL_INTERFACE* m_merge_util;
    FTK_MAC_FLOORPLAN* m_dsp_floorplan;
    MAC_INFO_VECTOR m_mac_infos;
    int m_num_dsp_blocks;
    int m_num_rows;
    int m_num_cols;
    bool m_debug;
    bool m_reuse_constraints;
};
