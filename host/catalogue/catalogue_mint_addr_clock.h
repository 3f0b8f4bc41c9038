// The address/command clock of a part's primitive-mode DQS groups: the clock phase
// select of that kind in a group's leveling-mux path clocks the output-enable DDIO of
// every pad of the group, so that address and command pins may sit there.
#pragma once

#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_mint_blocks.h"

// Gives every clock phase select its output's routing element. Each group's path gets
// selects up to the family's address/command position (Torvik the first, Dralen and
// Mirtel the fifth), clocked like the path's first; that select drives the clock input
// of the multi-purpose DDIO output enable of each pad of the group and, on Dralen and
// Mirtel, also of the pads of the tile after the group when the tile has I/Os and no
// group holds it. Added last, so that the blocks and routing elements before keep their
// GIDs.
void catalogue_add_addr_clock_routing(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                                      const DEV_VECTOR<CATALOGUE_DQS_GROUP>& groups);
