// A memory-interface design on a part without the blocks its atoms need: the user's
// choice of part, refused before the periphery models are built.
#pragma once

class FITCC_ENV;

// Posts one error per block type that the part lacks and an atom of the design needs,
// naming the first such atom; false when it posted one.
bool ftk_mint_check_atoms_have_blocks(FITCC_ENV* env);
