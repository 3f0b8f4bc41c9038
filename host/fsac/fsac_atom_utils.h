// Netlist-editing services the host's fitter holds for its operations: the atom
// netlist modification utility and the atom duplication utility. Recording stand-ins.
#pragma once

#include "host/fsac/fsac_op.h"

class FSAC_ATOM_NETLIST_MOD_UTIL : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_ATOM_NETLIST_MOD_UTIL)
    explicit FSAC_ATOM_NETLIST_MOD_UTIL(FITCC_ENV* env) : FSAC_OP(env, "FSAC_ATOM_NETLIST_MOD_UTIL") {}
};

class FSAC_ATOM_DUP_UTILITY : public FSAC_OP {
public:
    MEM_CLASS_NEW_DELETE(FSAC_ATOM_DUP_UTILITY)
    // A null environment stands for the compile's.
    explicit FSAC_ATOM_DUP_UTILITY(FITCC_ENV* env = nullptr) : FSAC_OP(env, "FSAC_ATOM_DUP_UTILITY") {}
};
