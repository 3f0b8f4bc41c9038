// The embedded design of the Dralen LVDS part, fitted on it when no design is given: a
// PLL whose counter drives a PLL LVDS output and whose phases drive a PLL DPA output; a
// receiver through a DPA and its BSLIP and DESER FIFOs into a core register, and a
// transmitter from that register through its SER FIFO and a DPA of its own to an output
// pair. Every LVDS pin has the user's LVDS standard.
#pragma once

#include "host/design/design.h"

// A new design; null for a family without such a part.
DESIGN* design_create_lvds(DEV_FAMILY_ENUM family);
