// The memory-interface blocks of a part: a DLL on each side, which on the high-end
// family sits in a DLL group with two offset-control blocks, and a leveling-delay-chain
// group of two chains in every bank that holds DQS pads. Each block that drives banks
// lists them in one bank row; a chain group names its bank in its die integer, on the
// low-cost family in a bank row instead (its first group serves two banks).
#pragma once

#include "host/catalogue/catalogue_builder.h"

// The block types; the DLL's clock input has a routing element.
void catalogue_define_mint_block_types(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family);

struct CATALOGUE_MINT_SIDE {
    int x, y;
    DEV_INT_VECTOR banks;
};

// Per bank with DQS pads, the tile of its first pads.
struct CATALOGUE_MINT_BANK {
    int bank;
    int x, y;
};

// The DLLs of `sides`, and their clock inputs fed by the clock output of every
// PLL-to-DLL output block of the part; the chain groups of `banks`.
void catalogue_add_mint_blocks(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                               const DEV_VECTOR<CATALOGUE_MINT_SIDE>& sides,
                               const DEV_VECTOR<CATALOGUE_MINT_BANK>& banks);
