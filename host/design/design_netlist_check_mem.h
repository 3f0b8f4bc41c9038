// What a read memory interface must hold beyond the pairs every netlist carries: the
// leveling delay chains that clock one hard PHY pass on clocks of their own, and the PHY's
// DQ bits and the DQ pins leave on the data's clock.
#pragma once

#include "host/design/design.h"
#include "host/design/design_netlist_check.h"

// False, with the first fault in atom order (the hard PHYs' before the selects'), for a hard
// PHY clocked by two chains of one physical clock source: the fit takes chains of one source
// in a bank for copies of one chain and merges them, so the PHY would lose one of its
// clocks; for a DDIO output of the PHY's DQ bits clocked by a select of the address/command
// source or behind the strobe's chain; and for a pin the strobe captures, a DQ pin,
// launched by a select of the address/command source.
bool design_check_netlist_mem(const DESIGN& design, DESIGN_NETLIST_FAULT* fault);
