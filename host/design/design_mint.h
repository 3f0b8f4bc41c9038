// The embedded memory-interface design of each family, fitted on the family's
// memory-interface part when no design is given: one interface of the family's
// smallest DQS mode on the pins of the part's first DQ group.
#pragma once

#include "host/design/design.h"

// A new design; null for a family without one.
DESIGN* design_create_mint(DEV_FAMILY_ENUM family);
