// The embedded memory-interface design of each family, fitted on the family's
// memory-interface part when no design is given: one interface of the family's
// smallest DQS mode on the pins of the part's first DQ group.
#pragma once

#include <string>
#include <vector>

#include "host/design/design.h"

// A new design; null for a family without one.
DESIGN* design_create_mint(DEV_FAMILY_ENUM family);

// The same interface driven by the hard controller and PHY: the PHY launches the data
// pins, and an LFIFO enables a read FIFO behind each; null for a family without them
// (Dralen and Mirtel only).
DESIGN* design_create_mint_hmc(DEV_FAMILY_ENUM family);

// The same interface with an x8/x9 group in place of the smallest mode's, its data pins
// in both x4 halves of the group's pads; null for a family without one (Torvik only).
DESIGN* design_create_mint_x9(DEV_FAMILY_ENUM family);

// The general I/O of a scaled memory-interface part's sections, one set per bank of
// `banks` (the letters of its pins): an SSTL-15 input and a differential SSTL-15 input,
// each through a register of the core clocked by the interface's clock buffer (an atom of
// the same name stands in for it here) to an SSTL-15 output. Null for a family without an
// interface design.
DESIGN* design_create_mint_section_io(DEV_FAMILY_ENUM family, const std::vector<std::string>& banks);
