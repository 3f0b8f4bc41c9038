// The record behind one clock-region cell: the clock-driver groups that feed a group of
// core atoms, the widest clock-region type they allow, the atoms and the cell.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "h/ytl_hash_set_lite_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fpp/fpp_cell.h"
#include "host/mem/mem.h"

class FTK_CLOCKS_CLKREG_CELL_DESCRIPTION {
public:
    using CLKMUX_SET = std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*> >;
    using FANOUT_SET = YTL_HASH_SET_LITE<CDB_ATOM_NODE*>;

    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION() = default;
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION(const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION&) = default;
    FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& operator=(const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION&) = default;
    ~FTK_CLOCKS_CLKREG_CELL_DESCRIPTION() = default;

    FPP_SYMBOL largest_possible_clk_region_type() const { return m_largest_possible_clk_region_type; }
    void set_largest_possible_clk_region_type(FPP_SYMBOL clock_type) { m_largest_possible_clk_region_type = clock_type; }
    bool clkmuxes_empty() const { return m_clkmuxes.empty(); }
    const CLKMUX_SET& clkmuxes() const { return m_clkmuxes; }
    FPP_CELL* clk_region_cell() const { return m_clk_region_cell; }
    bool fanout_empty() const { return m_fanout.size() == 0; }
    const FANOUT_SET& fanout() const { return m_fanout; }
    unsigned num_fanout() const { return m_fanout.size(); }

    // Leaves the clock type alone.
    void add_clkmux(FPP_CELL* clkmux);
    void add_fanout(CDB_ATOM_NODE* atom);
    // "QCLK_OR_SMALLER_REGION~A~B": the name depends on the type and the set of groups
    // only, so atoms with the same drivers share one description.
    void create_clk_region_name(std::string& name) const;
    void set_clk_region_cell(FPP_CELL* cell);

private:
    FPP_SYMBOL m_largest_possible_clk_region_type = FPP_NULL;
    CLKMUX_SET m_clkmuxes;
    FPP_CELL* m_clk_region_cell = nullptr;
    FANOUT_SET m_fanout{48};
};

// The description that owns the clock-region cell; null when none does.
FTK_CLOCKS_CLKREG_CELL_DESCRIPTION* ftk_clocks_find_clkreg_cell_description(
    const std::vector<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION, MEM_STL_ALLOCATOR<FTK_CLOCKS_CLKREG_CELL_DESCRIPTION> >&
        descriptions,
    const FPP_CELL* clk_region);
