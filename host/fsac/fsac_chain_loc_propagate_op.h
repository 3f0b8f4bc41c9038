// Location assignments of carry chains. A chain is found through two hooks the family
// supplies: whether an atom heads a chain, and the atom that follows one in its chain.
// The location constraint of the head, when it has one, is given to every other
// member of its chain; a member with a constraint of its own keeps it.
#pragma once

#include "host/fsac/fsac_op.h"

class CDB_ATOM_NODE;

class FSAC_CHAIN_LOC_PROPAGATE_OP : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_CHAIN_LOC_PROPAGATE_OP)
    explicit FSAC_CHAIN_LOC_PROPAGATE_OP(FITCC_ENV* env) : FSAC_OP(env, "FSAC_CHAIN_LOC_PROPAGATE_OP") {}

    // Walks the heads in atom-id order. False when the operation is made to fail or
    // a chain runs back into itself; a chain with a cycle is left unchanged.
    bool work();

    virtual bool carry_chain_is_head(CDB_ATOM_NODE* atom) = 0;
    // The next atom of the chain; null after the last.
    virtual CDB_ATOM_NODE* carry_chain_get_next_atom(CDB_ATOM_NODE* atom) = 0;

    // Members that received the head's constraint in the last `work`.
    unsigned get_num_propagated() const { return m_num_propagated; }

private:
    unsigned m_num_propagated = 0;
};
