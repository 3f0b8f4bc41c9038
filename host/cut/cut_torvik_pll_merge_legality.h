// The merge comparer of the fractional-PLL family's atoms (PLLs, their counters,
// selectors and the clock buffers beside them): atoms of one kind whose parameters and
// inputs all agree may share one PLL group.
#pragma once

#include "host/cut/cut_compare_atoms.h"

class CUT_TORVIK_PLL_MERGE_LEGALITY : public CUT_COMPARE_ATOMS {
public:
    MEM_CLASS_NEW_DELETE(CUT_TORVIK_PLL_MERGE_LEGALITY)

    CUT_TORVIK_PLL_MERGE_LEGALITY();
};
