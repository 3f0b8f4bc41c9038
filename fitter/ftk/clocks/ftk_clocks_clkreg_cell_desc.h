// The record behind one clock-region cell: the clock-driver groups that feed a group of
// core atoms, the widest clock-region type they allow, the atoms and the cell.
#pragma once

#include <set>

#include "fitter/h/fpp_symbols_export.h"
#include "h/ytl_hash_set_lite_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/fpp/fpp_cell.h"
#include "host/mem/mem.h"

class FTK_CLOCKS_CLKREG_CELL_DESCRIPTION {
public:
    FPP_SYMBOL m_largest_possible_clk_region_type = FPP_NULL;
    std::set<FPP_CELL*, FPP_CELL_SORTER, MEM_STL_ALLOCATOR<FPP_CELL*> > m_clkmuxes;
    FPP_CELL* m_clk_region_cell = nullptr;
    YTL_HASH_SET_LITE<CDB_ATOM_NODE*> m_fanout{48};
};
