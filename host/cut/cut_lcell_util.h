// Logic cells that only pass a signal on: wire LUTs (the output equals one data input)
// and inverter LUTs (its inverse), and logic cells whose output is a constant. Every
// question is answered from the cell's LUT mask.
#pragma once

#include <cstdint>

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class HDB_INSTANCE_NAME;
class MEM_MANAGER;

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

    // A new logic cell of the family, outside the netlist: named `name`, its mask of
    // `num_inputs` inputs `lut_mask` read through DATAA upward, its combinational output
    // made. With `create_iterms` its data inputs exist, unconnected; `first_input`, when
    // given, is copied onto DATAA (source, tie and inversion). The hierarchy is the one
    // the name lies in; the argument is accepted for the callers' sake. Null for a
    // family without logic cells or more inputs than a LUT has.
    static CDB_ATOM_NODE* create_specified_lcell_atom(MEM_MANAGER& segment, DEV_FAMILY_ENUM family,
                                                      HDB_INSTANCE_NAME* name, const HDB_INSTANCE_NAME* hierarchy,
                                                      unsigned num_inputs, uint64_t lut_mask, bool create_iterms,
                                                      const CDB_ATOM_ITERM* first_input);
};
