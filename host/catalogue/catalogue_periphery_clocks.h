// Periphery clocks: each bank's periphery clock buffer reaches the spines of the
// spine-clock regions beside the bank's rows over a wire of its own, and those regions
// form the bank's periphery-clock region.
#pragma once

#include "host/catalogue/catalogue_builder.h"

// For every periphery clock buffer on an I/O tile of the left or right edge, in GID
// order; needs the spine-clock regions, their spines and the banks' I/O blocks.
void catalogue_add_periphery_clocks(CATALOGUE_BUILDER& b);
