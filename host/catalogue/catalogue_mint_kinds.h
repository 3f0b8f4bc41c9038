// The kinds of a part's leveling delay chains: a chain's kind is its position among the
// chains of its group, so every group holds one chain of each kind of its family.
#pragma once

#include "host/catalogue/catalogue_builder.h"
#include "host/dev/dev_enums.h"

// The number of leveling-delay-chain kinds of the family: 3 on Torvik, 4 on Dralen and Mirtel.
int catalogue_ldc_kinds(DEV_FAMILY_ENUM family);

// Adds chains to every group that holds fewer than the family's kinds, after the group's
// last; each new chain's clock input is fed by whatever feeds the group's first chain.
// Added last, so that the blocks and routing elements before keep their GIDs.
void catalogue_complete_ldc_groups(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family);
