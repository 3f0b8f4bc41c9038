// Netlist edits of the memory-interface module after placement.
#pragma once

class AMM_ATOM_MOD_UTILITY;

// The atom-modification utility that the running periphery operation lends; asking
// outside an operation is an internal error.
AMM_ATOM_MOD_UTILITY* ftk_mint_lent_atom_mod_util();
