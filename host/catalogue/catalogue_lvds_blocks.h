// The LVDS channels of the Torvik parts, shared by every layout of the family.
#pragma once

#include <span>

#include "host/catalogue/catalogue_builder.h"

// Added after every other block and routing element, so that none of them moves; the
// PLL group, I/O and clock block types must be defined and the I/O blocks placed.
//
// Every PLL DPA output gets its phase output, reaching an IQTXRXCLK element of its own.
// On each bank of `lvds_banks` the tiles of the differential pairs alternate: receiver i
// sits at pair 2i, fed by that pair's input buffer, and transmitter i at pair 2i + 1,
// driving that pair's output buffer, so that loopback partners are neighbours. Each bank has one periphery clock buffer (a clock
// driver holding a periphery clkena), which its receivers' forwarded clocks reach, and a
// DPA clock line: a head, then one element per receiver feeding its DPA clock input and
// the next element. The IQTXRXCLK element of a DPA output reaches the head of the line of
// every bank on its border.
//
// A scaled part's bank holds as many runs of pads as `run_groups` has entries (one when
// empty): each run of each bank gets the channels, periphery clock buffer and DPA line of
// a bank, and each run its own clock network and clock-pin paths. The LVDS and DPA
// outputs of the PLL groups `run_groups[r]` beside a further run r serve that run only;
// the other outputs serve the first run.
void catalogue_add_lvds_blocks(CATALOGUE_BUILDER& builder, std::span<const int> lvds_banks,
                               const DEV_VECTOR<DEV_GID_VECTOR>& run_groups = {});

// Dralen and Mirtel: a FIFO USERDES block below every I/O block, and in
// each differential pair the positive pad's FIFO BSLIPOUT reaching the negative pad's
// FIFO BSLIPIN through one FIFO-input element. Added after every other block and
// routing element, so that none of them moves.
void catalogue_add_fifo_userdes_blocks(CATALOGUE_BUILDER& builder);
