// The DPA clock trees of a Dralen part: from the PLL DPA outputs' phase outputs to the
// SERDES DPA blocks, and the DPAs' divided clocks to their periphery clock buffers.
#pragma once

#include "host/catalogue/catalogue_builder.h"

// Every PLL DPA output with a phase output gets that port's element, feeding a PLL
// element (IQTXRXCLK) of its own that reaches nothing else. With `dpa_trees`, the
// enabled DPA blocks are grouped by the bank of their tile: the PLL element of the
// bottom- or top-edge output nearest a bank's first DPA drives the head of the bank's chain of DPA clock
// tree elements, and each further element, one per DPA in GID order, feeds that DPA's
// first clock input and the next element; one periphery clock buffer per bank (a clock
// driver holding it, at the first DPA's tile) is reached from each DPA's divided clock
// through an element of its own. Added after every other block and routing element.
void catalogue_add_dpa_clock_trees(CATALOGUE_BUILDER& builder, bool dpa_trees);

// The PLL outputs of `outputs` on the bottom and top edges, away from the corners: the
// only ones whose clocks reach the DPA blocks.
DEV_GID_VECTOR catalogue_dpa_edge_pll_outputs(const CATALOGUE_BUILDER& builder, const DEV_GID_VECTOR& outputs);
