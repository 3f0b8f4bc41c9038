// Selectors of the high/low resources and requirements that steer a cell to one of
// two like sibling locations.
#pragma once

#include "fitter/h/fpp_symbols_export.h"

enum FTK_LOC_IDX_TYPE : int {
    FTK_LOC_IDX_HIGH = 0,
    FTK_LOC_IDX_LOW = 1,
    FTK_LOC_IDX_TYPE_MAX = 2,
};

// The symbol named by the base type's text and "_HIGH" or "_LOW", created when missing.
FPP_SYMBOL get_high_low_symbol(const FPP_SYMBOL& base_type, FTK_LOC_IDX_TYPE loc_idx_type);
