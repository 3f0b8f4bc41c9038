// The embedded design of the Dralen LVDS part, fitted on it when no design is given: a
// PLL whose counter drives a PLL LVDS output and whose phases drive a PLL DPA output; a
// receiver through a DPA and its BSLIP and DESER FIFOs into a core register, and a
// transmitter from that register through its SER FIFO and a DPA of its own to an output
// pair. A second transmitter's DPA takes the receiver's loopback, so that it shares the
// receiver's block and the two DPA atoms are merged after placement. Every LVDS pin but
// the receiver's negative one has the user's LVDS standard.
#pragma once

#include "host/design/design.h"

// A new design; null for a family without such a part.
DESIGN* design_create_lvds(DEV_FAMILY_ENUM family);
