// Netlist-editing services the host's fitter holds for its operations: the atom
// netlist modification utility and the atom duplication utility. Recording stand-ins.
#pragma once

#include "host/cdb/cdb_port_types.h"
#include "host/fsac/fsac_op.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;

class FSAC_ATOM_NETLIST_MOD_UTIL : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_ATOM_NETLIST_MOD_UTIL)
    explicit FSAC_ATOM_NETLIST_MOD_UTIL(FITCC_ENV* env) : FSAC_OP(env, "FSAC_ATOM_NETLIST_MOD_UTIL") {}

    // A new, unconnected input terminal of the atom; null when the atom's type lacks
    // the port or bit, or the terminal exists already.
    CDB_ATOM_ITERM* create_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) const;
    // A new input terminal of the atom driven like `model` (source or constant tie,
    // inversion and routing kind); null as for `create_iterm` or without a model.
    CDB_ATOM_ITERM* copy_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index,
                               const CDB_ATOM_ITERM* model) const;
};

class FSAC_ATOM_DUP_UTILITY : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_ATOM_DUP_UTILITY)
    // A null environment stands for the compile's.
    explicit FSAC_ATOM_DUP_UTILITY(FITCC_ENV* env = nullptr) : FSAC_OP(env, "FSAC_ATOM_DUP_UTILITY") {}
};
