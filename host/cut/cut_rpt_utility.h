// Netlist counts used by the fitter's reports and packing rules.
#pragma once

class CDB_ATOM_NODE;

class CUT_RPT_UTILITY {
public:
    // The data inputs (dataa to datag) of a logic cell that a signal drives; inputs
    // tied to a constant take no LUT input. An atom without data inputs has 0; a null
    // atom is an internal error.
    static int count_num_data_inputs(const CDB_ATOM_NODE* atom);
};
