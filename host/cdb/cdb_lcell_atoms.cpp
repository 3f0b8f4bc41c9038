/*
 * Each constructor only passes its family group's atom type and the terminal flag on to
 * CDB_ATOM_NODE.
 */
#include "host/cdb/cdb_lcell_atoms.h"

CDB_ATOM_TORVIK_LCELL_COMB::CDB_ATOM_TORVIK_LCELL_COMB(bool create_terminals)
    : CDB_ATOM_NODE(CDB_TORVIK_LCELL_COMB_ENUM, create_terminals) {}

CDB_ATOM_DRALEN_LCELL_COMB::CDB_ATOM_DRALEN_LCELL_COMB(bool create_terminals)
    : CDB_ATOM_NODE(CDB_DRALEN_LCELL_COMB_ENUM, create_terminals) {}
