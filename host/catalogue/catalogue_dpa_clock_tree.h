// The DPA clock trees of a Dralen part: from the PLL DPA outputs' phase outputs to the
// SERDES DPA blocks, and the DPAs' divided clocks to their periphery clock buffers.
#pragma once

#include <map>

#include "host/catalogue/catalogue_builder.h"

// Every PLL DPA output with a phase output gets that port's element, feeding a PLL
// element (IQTXRXCLK) of its own that reaches nothing else. With `dpa_trees`, the
// enabled DPA blocks are grouped by the bank of their tile: the PLL element of the
// bottom- or top-edge output nearest a bank's first DPA drives the head of the bank's chain of DPA clock
// tree elements, and each further element, one per DPA in GID order, feeds that DPA's
// first clock input and the next element; one periphery clock buffer per bank (a clock
// driver holding it, at the first DPA's tile) is reached from each DPA's divided clock
// through an element of its own. Added after every other block and routing element.
// A scaled part's bank holds as many runs of pads as `run_groups` has entries: its DPAs
// split into that many runs, each with a chain and a buffer of its own, and the DPAs of a
// further run r take their clocks from the PLL groups `run_groups[r]` beside that run.
void catalogue_add_dpa_clock_trees(CATALOGUE_BUILDER& builder, bool dpa_trees,
                                   const DEV_VECTOR<DEV_GID_VECTOR>& run_groups = {});

// The PLL outputs of `outputs` on the bottom and top edges, away from the corners: the
// only ones whose clocks reach the DPA blocks of a part's first run of pads.
DEV_GID_VECTOR catalogue_dpa_edge_pll_outputs(const CATALOGUE_BUILDER& builder, const DEV_GID_VECTOR& outputs);

// The run of pads of each enabled DPA block (all in run 0 at size 1), by GID: a bank's
// DPAs, in GID order, split into `runs` runs of equal length.
std::map<DEV_GLOBAL_ID, int> catalogue_dpa_runs(const CATALOGUE_BUILDER& builder, int runs);

// The outputs of `outputs` whose clocks reach the DPA blocks of run `run`: the edge
// outputs for the first run, those of the groups `run_groups[run]` for a further one.
DEV_GID_VECTOR catalogue_dpa_run_pll_outputs(const CATALOGUE_BUILDER& builder, const DEV_GID_VECTOR& outputs,
                                             const DEV_VECTOR<DEV_GID_VECTOR>& run_groups, int run);
