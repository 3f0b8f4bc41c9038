// The embedded design of the Torvik transceiver parts, fitted on them when no design is
// given: core logic and a few I/O pins on the default layout's banks, and a bonded
// transmit group with one duplex channel on the transceiver strips.
#pragma once

#include "host/design/design.h"

// A new design; null for a family without transceiver parts. The Dralen and Mirtel
// transceiver parts get their family's default design with a duplex channel, bonded
// transmit groups, a hard IP and CPRI channels. With
// `reconfig_controller` (TRV44H) the Torvik design also reconfigures its duplex channel
// through a transceiver reconfiguration controller, whose channel-map memory file ships
// with the design.
DESIGN* design_create_hssi(DEV_FAMILY_ENUM family, bool reconfig_controller = false);
