// The block types of the PLL and clock-driver kinds, shared by every part: their ports
// differ between families only as the family table below says.
#pragma once

#include "host/catalogue/catalogue_builder.h"

struct CATALOGUE_CLOCK_BLOCK {
    DEV_ELEMENT_ENUM element;
    DEV_PHYS_IMPL_ENUM impl;
    DEV_VECTOR<CATALOGUE_PORT> ports;
};

// One entry per clock-driver kind (with the clock driver that holds a clock buffer),
// per PLL kind and per PLL group, in a fixed order.
DEV_VECTOR<CATALOGUE_CLOCK_BLOCK> catalogue_clock_blocks(DEV_FAMILY_ENUM family);

// The clock-buffer clock input bus: 0 a dedicated clock pin, 1 a PLL counter, 2 the core.
constexpr int CATALOGUE_CLKENA_CLOCK_INPUTS = 3;
