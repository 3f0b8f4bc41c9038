/*
 * The comparer's debug message name, category and description are fixed here; no compare rules are
 * overridden.
 */
#include "host/cut/cut_torvik_pll_merge_legality.h"

CUT_TORVIK_PLL_MERGE_LEGALITY::CUT_TORVIK_PLL_MERGE_LEGALITY()
    : CUT_COMPARE_ATOMS("cut_torvik_pll_merge_legality_debug_msg", nullptr, nullptr, "CUT",
                        "cut_torvik_pll_merge_legality", "fractional PLL merge legality") {}
