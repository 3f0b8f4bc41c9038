// Port queries of PLL and transceiver clock atoms.
#pragma once

#include "host/cdb/cdb_port_types.h"

class CDB_ATOM_NODE;

class CUT_PLL_UTIL {
public:
    // The width of the atom type's output port; 0 for a null atom or a type without it.
    static unsigned short get_output_port_size(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
};
