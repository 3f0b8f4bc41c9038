// The mid-range families' post-fit check of the transceiver PCS core clocks: a recording
// stand-in built on the compile's atom netlist.
#pragma once

#include "host/mem/mem.h"

class CDB_ATOM_NETLIST;

class CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY {
public:
    MEM_CLASS_NEW_DELETE(CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY)

    explicit CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY(CDB_ATOM_NETLIST* netlist) : m_netlist(netlist) {}
    CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY(const CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY&) = delete;
    CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY& operator=(const CUT_DRALEN_HSSI_PCS_CORECLK_LEGALITY&) = delete;

    // Records the check with the netlist's atom count; false when made to fail.
    bool are_coreclk_connections_valid();

private:
    CDB_ATOM_NETLIST* m_netlist;
};
