// The family's factory of raw combinational logic cells, installed in the design.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_NODE;

class FITCC_LCELL_ATOM_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FITCC_LCELL_ATOM_UTIL)
    virtual ~FITCC_LCELL_ATOM_UTIL() = default;
    // A new, unconnected atom in no netlist; the caller owns it.
    virtual CDB_ATOM_NODE* create_raw_lcell_comb_atom() = 0;
};
