// Logic equations of atom outputs, built from the netlist as it stands.
#pragma once

#include "host/cdb/cdb_port_types.h"

class CDB_ATOM_OTERM;
class CDB_EQN_INFO;

class CUT_EQN_UTIL {
public:
    // Appends the current logic of `oterm` to `equation`. A logic cell's combout is its
    // LUT function as a sum of products over the data inputs the mask depends on
    // ("#" or, "&" and, "!" not); its sumout is that function "$" (exclusive or) its
    // carry in, its cout the two "&"-ed. Any other output is a reference to itself. An
    // input reads as the output that drives it, "VCC" or "GND" when tied (an
    // unconnected input reads GND); data inputs of port types at or above
    // `last_port` count as unconnected. A driving combout, sumout or cout of another
    // logic cell becomes a sub-equation named after that output while `depth` is
    // below `max_depth` (-1: no limit) and the cell is not already being expanded.
    // A null terminal is an internal error.
    static void fill_in_eqn(const CDB_ATOM_OTERM* oterm, CDB_EQN_INFO& equation, DB_INPUT_PORT_TYPE last_port,
                            int max_depth, int depth);
};
