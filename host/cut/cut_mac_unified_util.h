// Queries of DSP atoms common to the families: the DSP mode an atom is configured in
// and, in the chained mode, which sub-block of the chain it is.
#pragma once

#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"

class CDB_ATOM_NODE;

// DSP modes that the callers tell apart.
enum CUT_MAC_BASIC_MODE : int {
    CUT_MAC_BASIC_MODE_UNKNOWN = -1,
    CUT_MAC_BASIC_MODE_9X9 = 0,
    CUT_MAC_BASIC_MODE_18X18_COMPACT = 1,
    CUT_MAC_BASIC_MODE_18X18_FULL = 2,
    CUT_MAC_BASIC_MODE_18X18_PARTIAL = 3,
    CUT_MAC_BASIC_MODE_CHAINED = 8,
    CUT_MAC_BASIC_MODE_27X27 = 9,
};

// Per-port DSP settings kept as atom parameters: the clock of each registered port
// and the signedness of each operand.
enum CUT_MAC_PORT_PARAM : int {
    CUT_MAC_PARAM_CLOCK_OF_DATAA0 = 600,
    CUT_MAC_PARAM_CLOCK_OF_DATAB0 = 601,
    CUT_MAC_PARAM_CLOCK_OF_DATAA1 = 602,
    CUT_MAC_PARAM_CLOCK_OF_DATAB1 = 603,
    CUT_MAC_PARAM_CLOCK_OF_COEFSELA = 604,
    CUT_MAC_PARAM_CLOCK_OF_RESULT0 = 605,
    CUT_MAC_PARAM_CLOCK_OF_RESULT1 = 606,
    CUT_MAC_PARAM_CLOCK_OF_CHAINOUT = 607,
    CUT_MAC_PARAM_CLOCK_OF_COEFSELB = 608,
    CUT_MAC_PARAM_CLOCK_OF_DATAC0 = 614,
    CUT_MAC_PARAM_CLOCK_OF_DATAC1 = 615,
    CUT_MAC_PARAM_SIGNED_DATAA0 = 610,
    CUT_MAC_PARAM_SIGNED_DATAB0 = 611,
    CUT_MAC_PARAM_SIGNED_DATAA1 = 612,
    CUT_MAC_PARAM_SIGNED_DATAB1 = 613,
    CUT_MAC_PARAM_SIGNED_DATAC0 = 616,
    CUT_MAC_PARAM_SIGNED_DATAC1 = 617,
    // Boolean parameters.
    CUT_MAC_PARAM_CHAINOUT_ADDER = 620,
    CUT_MAC_PARAM_CHAINOUT_ACCUM = 621,
    CUT_MAC_PARAM_COEF_USED = 622,
    CUT_MAC_PARAM_PREADDER_USED = 623,
};

class CUT_MAC_UNIFIED_UTIL {
public:
    explicit CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_ENUM family) : m_family(family) {}

    DEV_FAMILY_ENUM get_family() const { return m_family; }
    // The atom's mode parameter; unknown for an atom that is no DSP atom or carries none.
    int get_basic_mode(const CDB_ATOM_NODE* atom) const;
    // The atom's sub-location within a chained DSP group; 0 when it carries none.
    int get_mode_sub_location(const CDB_ATOM_NODE* atom) const;
    bool set_basic_mode(CDB_ATOM_NODE* atom, int mode) const;

    // Bits of the port on this kind of DSP atom; 0 when it lacks the port.
    unsigned short get_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
    unsigned short get_output_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;

    // The clock number (0 none, n for clock n) that registers the port; 0 for a port
    // that is not registered.
    int get_input_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
    int get_output_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const;
    bool set_input_port_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clock) const;
    bool set_output_port_clock(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int clock) const;

    // Whether the operand on the port is signed; unsigned when the atom says nothing.
    bool is_input_port_signed(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const;
    bool set_input_port_signed(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool is_signed) const;

    bool can_have_chainout_adder(const CDB_ATOM_NODE* atom) const;
    bool can_have_chainout_accum(const CDB_ATOM_NODE* atom) const;
    bool is_coef_used(const CDB_ATOM_NODE* atom) const;
    bool is_preadder_used(const CDB_ATOM_NODE* atom) const;


private:
    DEV_FAMILY_ENUM m_family;
};
