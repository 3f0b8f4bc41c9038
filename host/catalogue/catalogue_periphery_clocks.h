// Periphery clocks: each bank's periphery clock buffer drives a wire of its own to a
// spine of its own in each of two spine-clock regions beside the bank's rows, and those
// two regions form the bank's periphery-clock region.
#pragma once

#include "host/catalogue/catalogue_builder.h"

// For every periphery clock buffer on an I/O tile of the left or right edge, in GID
// order, and with `top_bottom_banks` of the bottom and top edges too, whose periphery
// clock takes the two spine-clock regions of its quadrant nearest its edge; needs the
// spine-clock regions, the logic blocks' clocks and the banks' I/O blocks.
void catalogue_add_periphery_clocks(CATALOGUE_BUILDER& b, bool top_bottom_banks = false);
