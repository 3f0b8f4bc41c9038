// Transceiver clocking a netlist cannot have: a receiver's clock data recovery PLL, which
// the fitter keeps in its receive channel, also clocking a transmitter's clock generation
// block, which the fitter puts into the channel of the PLL that clocks it.
#pragma once

#include "host/design/design.h"
#include "host/design/design_netlist_check.h"

// False, with the first such clock generation block in atom order, naming the PLL, the
// receiver it serves and the block's other PLL source when it has one.
bool design_check_netlist_hssi(const DESIGN& design, DESIGN_NETLIST_FAULT* fault);
