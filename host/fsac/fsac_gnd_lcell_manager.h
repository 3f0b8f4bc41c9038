// The ground logic cell: a combinational cell without used inputs whose LUT computes
// GND, which operations tie inputs to. Found in the netlist or created there.
#pragma once

#include "host/fsac/fsac_op.h"

class CDB_ATOM_NODE;

class FSAC_GND_LCELL_MANAGER : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_GND_LCELL_MANAGER)
    explicit FSAC_GND_LCELL_MANAGER(FITCC_ENV* env) : FSAC_OP(env, "FSAC_GND_LCELL_MANAGER") {}

    // The ground cell of lowest id; when there is none, a new one of the compile's
    // family named "~GND" (or "~GND~<n>" when that name is taken). Null when the
    // operation is made to fail or the compile has no design.
    CDB_ATOM_NODE* find_or_create_gnd_lcell();
    // The ground cell of lowest id; null when the netlist has none.
    CDB_ATOM_NODE* find_gnd_lcell() const;
    // After placement; recorded as "FSAC_GND_LCELL_MANAGER post_fit_processing".
    bool post_fit_processing();

    static bool is_gnd_lcell(const CDB_ATOM_NODE* atom);
};
