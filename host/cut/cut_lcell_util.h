// Logic cells that only pass a signal on: wire LUTs (the output equals one data input)
// and inverter LUTs (its inverse), and logic cells whose output is a constant. Every
// question is answered from the cell's LUT mask.
#pragma once

#include "host/cdb/cdb_port_types.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

// A logic cell that holds a value: its combinational output feeds one of its own
// inputs. `flags` bit 0 says the loop is the cell's own; `port` is the input it
// enters.
struct CUT_LCELL_LATCH_INFO {
    unsigned flags = 0;
    DB_INPUT_PORT_TYPE port = DB_MAX_INPUT_PORT_TYPE;
};

constexpr unsigned CUT_LCELL_LATCH_FEEDBACK = 1u;

// A logic cell's LUT inputs in the order of the LUT mask's address bits.
inline constexpr DB_INPUT_PORT_TYPE CUT_LUT_INPUTS[] = {
    DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD, DB_IPORT_DATAE, DB_IPORT_DATAF,
};

class CUT_LCELL_UTIL {
public:
    // False, leaving `info` alone, for an atom that is no logic cell or implements no
    // latch (read from the netlist).
    static bool get_latch_info(const CDB_ATOM_NODE* atom, CUT_LCELL_LATCH_INFO* info);
    // A null atom or an atom that is no logic cell is neither.
    static bool atom_is_wire_lut(const CDB_ATOM_NODE* atom);
    static bool atom_is_inverter_lut(const CDB_ATOM_NODE* atom);
    // A wire LUT that only routes: its combinational output is its one used output.
    static bool atom_is_wire_lut_used_for_routing(const CDB_ATOM_NODE* atom);
    // The data input a wire or inverter LUT passes on; null for any other atom.
    static CDB_ATOM_ITERM* get_wire_lut_iterm(const CDB_ATOM_NODE* atom);
    static CDB_ATOM_ITERM* get_inverter_lut_iterm(const CDB_ATOM_NODE* atom);
    // The combinational output of a logic cell whose mask is constant.
    static bool oterm_is_comb_vcc(const CDB_ATOM_OTERM* oterm);
    static bool oterm_is_comb_gnd(const CDB_ATOM_OTERM* oterm);
};
