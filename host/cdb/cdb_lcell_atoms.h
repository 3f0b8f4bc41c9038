// The combinational logic-cell atoms of the two family groups, which the library
// creates itself: Torvik's, and the one Dralen and Mirtel share.
#pragma once

#include "host/cdb/cdb_atom_node.h"

class CDB_ATOM_TORVIK_LCELL_COMB : public CDB_ATOM_NODE {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_TORVIK_LCELL_COMB)
    // See CDB_ATOM_NODE for `create_terminals`.
    explicit CDB_ATOM_TORVIK_LCELL_COMB(bool create_terminals);
};

class CDB_ATOM_DRALEN_LCELL_COMB : public CDB_ATOM_NODE {
public:
    MEM_CLASS_NEW_DELETE(CDB_ATOM_DRALEN_LCELL_COMB)
    explicit CDB_ATOM_DRALEN_LCELL_COMB(bool create_terminals);
};
