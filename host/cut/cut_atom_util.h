// Netlist walks shared by the fitter's operations: from an atom through one of its
// terminals to the atom on the other side.
#pragma once

#include <vector>

#include "host/cdb/cdb_atom_node.h"
#include "host/mem/mem.h"

// Accepts or rejects the atom a walk reaches.
class CUT_ATOM_FILTER {
public:
    virtual ~CUT_ATOM_FILTER() = default;
    virtual bool accept(const CDB_ATOM_NODE* atom) const = 0;
};

using CUT_ATOM_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;

class CUT_ATOM_UTIL {
public:
    // Null when the atom is null or has no such terminal.
    static CDB_ATOM_ITERM* get_input_term_by_type(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                  unsigned short index = 0);
    static CDB_ATOM_OTERM* get_output_term_by_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                   unsigned short index = 0);

    // The atom driving the atom's input `iport` (bit `index`); null when that input is
    // missing, not driven or tied to a constant, or when the filter rejects the driver.
    static CDB_ATOM_NODE* get_atom_via_atom_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                  unsigned short index = 0, const CUT_ATOM_FILTER* filter = nullptr);
    // The same through any output; `match_usage` as in get_atom_via_atom_iterm_oterm.
    static CDB_ATOM_NODE* get_atom_via_atom_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                  unsigned short index, bool match_usage,
                                                  const CUT_ATOM_FILTER* filter);
    // The same, only when the driving output terminal is of port type `oport`
    // (DB_MAX_OUTPUT_PORT_TYPE: any). With `match_usage` the terminal's usages count
    // instead of the port it is filed under.
    static CDB_ATOM_NODE* get_atom_via_atom_iterm_oterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport,
                                                        DB_OUTPUT_PORT_TYPE oport, unsigned short index = 0,
                                                        bool match_usage = false,
                                                        const CUT_ATOM_FILTER* filter = nullptr);
    // The first atom, in fan-out order, that the atom's output `oport` (bit `index`)
    // drives and the filter accepts; null when there is none.
    static CDB_ATOM_NODE* get_atom_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                  unsigned short index = 0, const CUT_ATOM_FILTER* filter = nullptr);
    // Every such atom, in fan-out order, each once.
    static CUT_ATOM_VECTOR get_atoms_via_atom_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                    unsigned short index = 0,
                                                    const CUT_ATOM_FILTER* filter = nullptr);

    // The first atom, in fan-out order, fed by `oterm` through an input terminal used as
    // `iport` (DB_MAX_INPUT_PORT_TYPE: any) that the filter accepts; null when there is
    // none or the terminal is null.
    static CDB_ATOM_NODE* get_atom_via_oterm_iterm(const CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE iport,
                                                   const CUT_ATOM_FILTER* filter = nullptr);
    // The atom whose output, used as `oport` (DB_MAX_OUTPUT_PORT_TYPE: any), drives the
    // terminal; null when the terminal is null, not driven or driven otherwise.
    static CDB_ATOM_NODE* get_atom_via_iterm_oterm(const CDB_ATOM_ITERM* iterm, DB_OUTPUT_PORT_TYPE oport);

    // For a logic cell whose LUT passes or inverts exactly one data input: the atom
    // driving that input. Null for any other atom and for an undriven input.
    static CDB_ATOM_NODE* get_atom_driving_wirelut_or_inverter_lut(const CDB_ATOM_NODE* atom);

    // Appends, in fan-out order and each once, the atoms of basic type `type` that the
    // atom's output `oport` drives on an input used as `iport` (DB_MAX_INPUT_PORT_TYPE:
    // any): every bit of the output, lowest first, or bit `index` only.
    static void get_atoms_via_atom_oterm_iterm_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                    DB_INPUT_PORT_TYPE iport, CDB_ATOM_BASIC_TYPE type,
                                                    CUT_ATOM_VECTOR& atoms);
    static void get_atoms_via_atom_oterm_iterm_type(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE oport,
                                                    unsigned short index, DB_INPUT_PORT_TYPE iport,
                                                    CDB_ATOM_BASIC_TYPE type, CUT_ATOM_VECTOR& atoms);

    // Walks that look through delay chains: a delay chain on the data path stands for the
    // atoms on the other side of it (the loads of its data output going downstream, the
    // driver of its data input going upstream). A delay chain reached on another input
    // is an ordinary load.
    // Appends, in fan-out order and each once, the atoms of basic type `type` that the
    // atom's output `oport` drives on an input used as `iport` (DB_MAX_INPUT_PORT_TYPE: any).
    static void get_atoms_via_atom_oterm_iterm_type_skip_delay_chains(const CDB_ATOM_NODE* atom,
                                                                      DB_OUTPUT_PORT_TYPE oport,
                                                                      DB_INPUT_PORT_TYPE iport,
                                                                      CDB_ATOM_BASIC_TYPE type,
                                                                      CUT_ATOM_VECTOR& atoms);
    // Every atom the filter accepts that the atom's output `oport` (bit `index`) drives,
    // in fan-out order, each once.
    static CUT_ATOM_VECTOR get_atoms_via_atom_oterm_skip_delay_chains(const CDB_ATOM_NODE* atom,
                                                                      DB_OUTPUT_PORT_TYPE oport,
                                                                      unsigned short index = 0,
                                                                      const CUT_ATOM_FILTER* filter = nullptr);
    // The atom driving the atom's input `iport` (bit `index`); null when the input or a
    // delay chain on the way is not driven, or the filter rejects the driver.
    static CDB_ATOM_NODE* get_atom_via_atom_iterm_skip_delay_chains(const CDB_ATOM_NODE* atom,
                                                                    DB_INPUT_PORT_TYPE iport, unsigned short index = 0,
                                                                    const CUT_ATOM_FILTER* filter = nullptr);

    // Appends the series of atoms that the filter accepts and that contains `seed`, first
    // to last: each member's output `oport` (bit `oport_index`) drives the next member's
    // input `iport` (bit `iport_index`). Downstream the first accepted fan-out continues
    // the series; an atom already in the series ends it, so a loop is listed once.
    // A null seed or vector is an internal error.
    static void get_atoms_of_same_type_connected_in_series(CDB_ATOM_NODE* seed, DB_INPUT_PORT_TYPE iport,
                                                           DB_OUTPUT_PORT_TYPE oport, CUT_ATOM_VECTOR* series,
                                                           unsigned short iport_index, unsigned short oport_index,
                                                           const CUT_ATOM_FILTER* filter);
};
