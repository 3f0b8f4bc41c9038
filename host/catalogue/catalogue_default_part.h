// The default part of each family, laid out from the family's row of the catalogue
// table: I/O banks on the left and right edges, a core of LAB, M10K and DSP columns
// joined by horizontal and vertical wires, a PLL in the lower-left corner and clock
// drivers along the top edge feeding global, spine and LAB or I/O clocks. The spines
// of the lower two quadrants, and of the upper two, drive each other both ways.
#pragma once

#include <span>

#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dev/dev_device.h"

// `size` (1 and up) multiplies the pads of each bank, and so the rows of the core, and the
// channels of the transceiver strips: a scaled part for benchmarks;
// `first_dqslb` varies the part's first DQS logic block; `strips` replace the
// transceiver strips of the part (a part without strips gets them too). The caller owns
// the device.
DEV_DEVICE* catalogue_build_device(const CATALOGUE_PART_DESC& part, int size = 1,
                                   const CATALOGUE_DQSLB_VARIANT& first_dqslb = {},
                                   std::span<const CATALOGUE_HSSI_STRIP_LAYOUT> strips = {});
// The default part of a family; an internal error for a family the catalogue lacks.
DEV_DEVICE* catalogue_build_default_device(DEV_FAMILY_ENUM family, int size = 1,
                                           const CATALOGUE_DQSLB_VARIANT& first_dqslb = {});
