// The host's LUT-RAM conversion: the checks of LUT-RAMs before fitting and the
// building of LUT-RAM atoms from block-RAM slices. A recording stand-in: it builds no
// atom.
#pragma once

#include "host/fsac/fsac_op.h"

class CDB_ATOM_NODE;

class FSAC_LUT_RAM_CONVERSION_UTIL : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_LUT_RAM_CONVERSION_UTIL)
    // A null environment stands for the compile's.
    explicit FSAC_LUT_RAM_CONVERSION_UTIL(FITCC_ENV* env = nullptr) : FSAC_OP(env, "FSAC_LUT_RAM_CONVERSION_UTIL") {}
    bool perform_prefit_lutram_netlist_checks();
    static bool perform_prefit_lutram_netlist_checks(FITCC_ENV* env);
    // Null: the conversion is not modelled, so the slice stays a block RAM.
    CDB_ATOM_NODE* create_new_lutram_atom_from_ram_slice(CDB_ATOM_NODE* ram, int* port_map, int width, int depth);
    bool duplicate_lutram_datain_register(CDB_ATOM_NODE* lutram, CDB_ATOM_NODE* reg);
};
