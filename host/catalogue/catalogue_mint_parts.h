// The memory-interface part of each family: a die of 60 x 60 tiles with I/O banks on
// all four edges, large enough for the memory-interface module's edge, quadrant and
// PLL rules. Its banks hold DQS groups of every mode the family supports (on Torvik
// x4 to x32/x36 within one bank of 48 pads, on Dralen and Mirtel x8/x9 and x16/x18
// within a bank of 24 pads, x32/x36 over a pair of banks and further x16/x18 groups
// across the two banks of another pair), its
// corners DLLs (on Torvik in DLL groups with offset controls), every bank a
// leveling-delay-chain group, every primitive-mode group a DQS logic block with its
// paths; PLL groups with 18 output counters sit in the middle of the side, top and
// bottom edges, and on Dralen and Mirtel a hard controller and PHY at the top-left
// corner.
#pragma once

#include <string>

#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_device.h"

// The caller owns the device; an internal error for a part that is no
// memory-interface part. `first_dqslb` varies the part's first DQS logic block. A part
// of `size` above 1 stacks that many sections of the side edges' rows (banks, PLL
// groups, DLLs, PHY clock buffers and core rows) between one bottom and one top edge.
DEV_DEVICE* catalogue_build_mint_device(const CATALOGUE_PART_DESC& part,
                                        const CATALOGUE_DQSLB_VARIANT& first_dqslb = {}, int size = 1);

// The letters of a bank in its pins' names ("A" to "Z", then "AA", ...).
std::string catalogue_mint_bank_letters(int bank);
// Banks of an edge in one section of a part, and of the bottom and top edges: the left
// edge's banks come first, then the bottom edge's, the right edge's and the top edge's.
int catalogue_mint_side_banks_per_section(DEV_FAMILY_ENUM family);
// The name of a bank of the left edge.
std::string catalogue_mint_bank_name(DEV_FAMILY_ENUM family, int bank);

// Pads of the part, for the part record.
int catalogue_mint_part_pin_count(DEV_FAMILY_ENUM family);
