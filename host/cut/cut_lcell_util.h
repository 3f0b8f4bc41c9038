// Logic cells that only pass a signal on: wire LUTs (the output equals one data input)
// and inverter LUTs (its inverse), and logic cells whose output is a constant. Every
// question is answered from the cell's LUT mask.
#pragma once

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;

class CUT_LCELL_UTIL {
public:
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
