// The configuration record of one M10K block RAM: up to two slices, each one RAM atom
// placed in the block, and for each slice which physical control input of the block
// drives each clock, clear and enable input of the atom.
#pragma once

#include <map>

#include "host/cdb/cdb_port_types.h"
#include "host/u2b/u2b_config_db.h"

class U2B_CFG_DR_M10K_SLICE_PORT_INFO {
public:
    // Values 0 to 55 name a physical input in groups of the block's ports: port A
    // clear 0-3, read enable 4-9, write enable 10-15, clock enable 0 16-19, clock
    // enable 1 20-23, clock 24-27; port B likewise from 28.
    enum M10K_INPUT_PORT_TYPE : int {
        A_CLR_FIRST = 0,
        A_RE_FIRST = 4,
        A_RE_LEIMRE1 = 5,
        A_RE_LEIMRE1_INV = 8,
        A_WE_FIRST = 10,
        A_WE_LEIMWE1 = 11,
        A_WE_LEIMWE1_INV = 14,
        A_CE0_FIRST = 16,
        A_CE0_LEIMCE01 = 17,
        A_CE0_LEIMCE01_INV = 19,
        A_CE1_FIRST = 20,
        A_CE1_LEIMCE11 = 21,
        A_CE1_LEIMCE11_INV = 23,
        A_CLK_FIRST = 24,
        B_CLR_FIRST = 28,
        B_RE_FIRST = 32,
        B_RE_LEIMRE1 = 33,
        B_RE_LEIMRE1_INV = 36,
        B_WE_FIRST = 38,
        B_WE_LEIMWE1 = 39,
        B_WE_LEIMWE1_INV = 42,
        B_CE0_FIRST = 44,
        B_CE0_LEIMCE01 = 45,
        B_CE0_LEIMCE01_INV = 47,
        B_CE1_FIRST = 48,
        B_CE1_LEIMCE11 = 49,
        B_CE1_LEIMCE11_INV = 51,
        B_CLK_FIRST = 52,
        // An unconnected input: GND when it is inverted, VCC otherwise.
        GND = 56,
        VCC = 57,
        UNUSED = 58,
        M10K_INPUT_PORT_INVALID = 59,
    };

    void set_input_port(DB_INPUT_PORT_TYPE input, M10K_INPUT_PORT_TYPE type) { m_types[input] = type; }
    // M10K_INPUT_PORT_INVALID for an input that was never set.
    M10K_INPUT_PORT_TYPE get_input_port(DB_INPUT_PORT_TYPE input) const;
    // The inputs set so far, ascending.
    using TYPE_MAP = std::map<DB_INPUT_PORT_TYPE, M10K_INPUT_PORT_TYPE, std::less<DB_INPUT_PORT_TYPE>,
                              MEM_STL_ALLOCATOR<std::pair<const DB_INPUT_PORT_TYPE, M10K_INPUT_PORT_TYPE>>>;
    const TYPE_MAP& get_input_ports() const { return m_types; }

private:
    TYPE_MAP m_types;
};

class U2B_CONFIG_DR_M10K : public U2B_CONFIG {
public:
    MEM_CLASS_NEW_DELETE(U2B_CONFIG_DR_M10K)
    static constexpr int NUM_SLICES = 2;

    U2B_CONFIG_DR_M10K() : U2B_CONFIG(U2B_CONFIG_TYPE_DR_M10K) {}
    const U2B_CONFIG_DR_M10K* get_dr_m10k_config() const override { return this; }

    // Puts a RAM atom into an empty slice, before the record goes to the database; the
    // record's atoms are then its slices' atoms in slice order. False for a null atom,
    // an atom that is not a RAM, a slice out of range or taken, and an atom that is in
    // the other slice.
    bool add_atom_to_config(CDB_ATOM_NODE* atom, int slice);
    // Null for an empty slice or a slice out of range.
    CDB_ATOM_NODE* get_slice_atom(int slice) const;
    // Null for a slice out of range.
    U2B_CFG_DR_M10K_SLICE_PORT_INFO* get_slice_port_info(int slice);
    const U2B_CFG_DR_M10K_SLICE_PORT_INFO* get_slice_port_info(int slice) const;

private:
    void on_atom_dropped(size_t position) override;

    CDB_ATOM_NODE* m_slice_atoms[NUM_SLICES] = {nullptr, nullptr};
    U2B_CFG_DR_M10K_SLICE_PORT_INFO m_port_info[NUM_SLICES];
};
