// SERDES DPA blocks of a Dralen part with LVDS channels.
#pragma once

#include "host/catalogue/catalogue_builder.h"

// A SERDES DPA block at every receiver pair (a pair with true differential input
// buffers), its data input fed by the positive pad's input buffer and its receive output
// reaching that pad's FIFO USERDES; each transmitter pair's FIFO, in pad order, feeds the
// next DPA in turn, whose local fast clock reaches that FIFO's write clock. One more DPA
// block, disabled, is reached by nothing. Needs the FIFO USERDES blocks
// (catalogue_add_fifo_userdes_blocks) and at least as many transmitter pairs as
// receiver pairs; added after every other block and routing element.
void catalogue_add_dpa_blocks(CATALOGUE_BUILDER& builder);
