// The family's carry chains for the host's chain location propagation: a chain runs
// from a logic cell's carry or share output to the cell it drives.
#pragma once

#include "host/fsac/fsac_chain_loc_propagate_op.h"

class FTK_CHAIN_LOC_PROPAGATE_OP : public FSAC_CHAIN_LOC_PROPAGATE_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_CHAIN_LOC_PROPAGATE_OP)
    explicit FTK_CHAIN_LOC_PROPAGATE_OP(FITCC_ENV* env) : FSAC_CHAIN_LOC_PROPAGATE_OP(env) {}

    bool carry_chain_is_head(CDB_ATOM_NODE* atom) override;
    CDB_ATOM_NODE* carry_chain_get_next_atom(CDB_ATOM_NODE* atom) override;
};
