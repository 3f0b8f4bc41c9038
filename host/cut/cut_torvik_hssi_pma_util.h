// The transceiver analog (PMA) utility of the compile: one object, created on first
// use and destroyed by `destroy_util`.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;

class CUT_TORVIK_HSSI_PMA_UTIL {
public:
    MEM_CLASS_NEW_DELETE(CUT_TORVIK_HSSI_PMA_UTIL)

    // Never null.
    static CUT_TORVIK_HSSI_PMA_UTIL* get_util();
    static bool util_exists();
    static void destroy_util();

    // Applies the user's transceiver analog settings to the atoms; a recording stand-in.
    bool process_hssi_pma_acf_parameters(CDB_ATOM_NETLIST* netlist);

private:
    CUT_TORVIK_HSSI_PMA_UTIL() = default;
    ~CUT_TORVIK_HSSI_PMA_UTIL() = default;
};
