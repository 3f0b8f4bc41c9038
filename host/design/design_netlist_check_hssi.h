// Transceiver netlists synthesis never gives: a receiver's clock data recovery PLL, which
// the fitter keeps in its receive channel, also clocking a transmitter's clock generation
// block, which the fitter puts into the channel of the PLL that clocks it; and a Torvik
// reconfiguration interface whose inputs, traced back through core logic as the fitter
// traces them, reach no one logical interface of its controller.
#pragma once

#include "host/design/design.h"
#include "host/design/design_netlist_check.h"

// False, with the first such clock generation block in atom order, naming the PLL, the
// receiver it serves and the block's other PLL source when it has one; then with the
// first such reconfiguration interface, naming the arbiter registers or channel map met.
bool design_check_netlist_hssi(const DESIGN& design, DESIGN_NETLIST_FAULT* fault);
