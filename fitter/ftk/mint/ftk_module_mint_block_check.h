// What a memory-interface design asks that no part gives, refused before the periphery
// models are built: blocks the chosen part lacks, a hard PHY bit that leads to two pins.
#pragma once

class FITCC_ENV;

// Posts one error per block type that the part lacks and an atom of the design needs,
// naming the first such atom; false when it posted one.
bool ftk_mint_check_atoms_have_blocks(FITCC_ENV* env);

// Posts an error for every bit of a hard PHY's outputs that feeds the output paths of two
// pins (a bit has one route, to the I/O of one pin); false when it posted one.
bool ftk_mint_check_phy_bits_reach_one_pin(FITCC_ENV* env);
