// The host's conversion of block-RAM slices into half-RAM atoms. A recording stand-in:
// it builds no atom.
#pragma once

#include "host/fsac/fsac_op.h"

class CDB_ATOM_NODE;

class FSAC_HRAM_CONVERSION_UTIL : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_HRAM_CONVERSION_UTIL)
    // A null environment stands for the compile's.
    explicit FSAC_HRAM_CONVERSION_UTIL(FITCC_ENV* env = nullptr) : FSAC_OP(env, "FSAC_HRAM_CONVERSION_UTIL") {}
    // Null: the slices stay block RAMs.
    CDB_ATOM_NODE* create_new_hram_atom_from_ram_slice(CDB_ATOM_NODE** rams, int num_rams, int* port_map, int* widths);
};
