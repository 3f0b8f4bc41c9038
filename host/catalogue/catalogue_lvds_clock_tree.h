// The clock trees from the PLL LVDS outputs of a Dralen or Mirtel part to its channels.
#pragma once

#include "host/catalogue/catalogue_builder.h"

// Every PLL LVDS output gets the elements of its fast clock and load enable (both of
// the kind no other element has). With `fifo_trees`, the output nearest each bank's
// first FIFO USERDES reaches, through one tree element per output, the write clock and
// the load enable of every FIFO of the bank. With `dpa_quadrants`, the enabled DPA
// blocks, two by two in GID order, each pair get a quadrant root (a group clock-out
// element at the first one's tile) fed by the fast clock of the nearest output on the
// bottom or top edge (catalogue_dpa_edge_pll_outputs) and feeding
// both DPAs' fast clocks, and a tree element fed by that output's load enable feeding
// their load enables; then the DPA clock trees (catalogue_add_dpa_clock_trees, with
// `dpa_quadrants`). Added after every other block and routing element.
// On a scaled part the DPAs of a further run of pads take their quadrant roots from the
// outputs of that run's PLL groups (`run_groups`, catalogue_dpa_run_pll_outputs).
void catalogue_add_lvds_clock_trees(CATALOGUE_BUILDER& builder, bool fifo_trees, bool dpa_quadrants,
                                    const DEV_VECTOR<DEV_GID_VECTOR>& run_groups = {});

// Mirtel: a second FIFO USERDES block in the input path of every I/O block whose own
// FIFO USERDES a bank tree clocks, fed by the same tree elements, for the channel FIFOs
// that sit in an input path. Added right after the clock trees, before a part's
// transceiver strips, so that a strip part keeps the default layout's GIDs.
void catalogue_add_input_path_fifos(CATALOGUE_BUILDER& builder);
