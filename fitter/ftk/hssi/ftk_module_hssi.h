// The Torvik transceiver module.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"
#include "host/cut/cut_enums.h"

// The transceiver supplies, in the order the power-down step walks them.
extern const DEV_POWER_SUPPLY_ENUM FTK_HSSI_POWER_SUPPLY[FTK_HSSI_POWER_SUPPLY_COUNT];
