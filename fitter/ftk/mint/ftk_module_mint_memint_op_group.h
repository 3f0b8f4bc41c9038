// The memory interfaces of the periphery design as the placement sees them: DQ and
// address/command groups that share their PLLs or leveling delay chains form one
// optimisation group with those PLL and chain cells. Rebuilt for every design.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_order.h"
#include "host/mem/mem.h"

class FITCC_ENV;
class FPP_ENV;
class FTK_MODULE_MINT;

// The index of no group (all bits set when held as unsigned).
constexpr int UNASSIGNED_MEMINT_GROUP_ID = -1;

using FTK_MEMINT_CELL_SET = std::set<FPP_CELL*, FPP_LESS_PTR_BY_ID<FPP_CELL>, MEM_STL_ALLOCATOR<FPP_CELL*>>;
using FTK_MEMINT_INT_SET = std::set<int, std::less<int>, MEM_STL_ALLOCATOR<int>>;

class FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP {
public:
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP();

    // "Memory Interface # <id>"; asked before the ids are set, an internal error.
    std::string get_name() const;
    // Appends the members of the type (FPP_NULL: all) in id order; for IO_CLUSTER also
    // the clusters below every member DQ or address/command group.
    void get_cells(std::vector<FPP_CELL*>& cells, FPP_SYMBOL type) const;
    void print() const;

    FTK_MEMINT_CELL_SET m_cells;
    int m_id;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL DQ_GROUP;
    FPP_SYMBOL ADD_CMD_GROUP;
};

class FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR {
public:
    MEM_CLASS_NEW_DELETE(FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR)

    using FTK_CELL_TO_IDX_MAP = std::map<FPP_CELL*, unsigned, FPP_LESS_PTR_BY_ID<FPP_CELL>,
                                         MEM_STL_ALLOCATOR<std::pair<FPP_CELL* const, unsigned>>>;
    using FTK_IDX_TO_GROUP_MAP =
        std::map<unsigned, FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP, std::less<unsigned>,
                 MEM_STL_ALLOCATOR<std::pair<const unsigned, FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP>>>;

    explicit FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR(FTK_MODULE_MINT& mint);
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR(const FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR&) = delete;
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR& operator=(const FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR&) = delete;

    // The groups of the current periphery design, afresh.
    bool do_grouping();
    bool infer_groupings();
    // A cell never moves to another group: with `keep_existing` a grouped cell stays,
    // without it the index must be its own.
    void add_cell_to_group(FPP_CELL* cell, unsigned group_id, bool keep_existing);
    void add_cells_to_group(const FTK_MEMINT_CELL_SET& cells, unsigned group_id, bool keep_existing);
    void cleanup();
    // The user names no groups yet.
    bool read_groupings_from_ysf();
    void set_group_ids();
    // Null for a null or ungrouped cell.
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP* get_memory_interface_group(FPP_CELL* cell);
    // Adds the index of every grouped cell; `ids` is not emptied.
    void get_related_group_ids(const FTK_MEMINT_CELL_SET& cells, FTK_MEMINT_INT_SET& ids) const;
    void print_groupings() const;

    FITCC_ENV* m_env;
    FPP_ENV* m_fpp_env;
    bool m_debug;
    FTK_MEMINT_CELL_SET m_ungrouped_cells;
    FTK_CELL_TO_IDX_MAP m_cell_to_idx_map;
    FTK_IDX_TO_GROUP_MAP m_idx_to_group_map;
    FTK_MODULE_MINT& m_mint;
    unsigned m_last_idx;
    FPP_SYMBOL TYPE;
    FPP_SYMBOL IO_CLUSTER;
    FPP_SYMBOL DQ_GROUP;
    FPP_SYMBOL ADD_CMD_GROUP;
    FPP_SYMBOL LEVELING_DELAY_CHAIN;
    FPP_SYMBOL FFPLL_GROUP;
};
