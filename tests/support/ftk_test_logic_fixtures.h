// Logic fixtures for tests: designs of logic cells with LUT masks, carry chains and
// registers, with location assignments to LABs, built through DESIGN_BUILDER.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/design/design_builder.h"
#include "host/dev/dev_types.h"

class DYGR_PLACE_INFO;
class FITCC_ENV;

class FTK_TEST_LOGIC_DESIGN {
public:
    explicit FTK_TEST_LOGIC_DESIGN(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK, const char* name = "logic_fixture");

    DESIGN_BUILDER& builder() { return m_builder; }
    DEV_FAMILY_ENUM family() const { return m_family; }
    CDB_ATOM_NODE* atom(const char* name) const { return m_builder.atom(name); }

    // A design input: a pad and its input buffer, whose output drives logic.
    CDB_ATOM_NODE* add_input(const char* name);
    // A combinational cell computing `mask` over its first `lut_inputs` data inputs.
    CDB_ATOM_NODE* add_lcell(const char* name, unsigned lut_inputs = 2, uint64_t mask = 0x8);
    // A register in LAB mode, its d driven by `d_source` when given.
    CDB_ATOM_NODE* add_register(const char* name, CDB_ATOM_NODE* d_source = nullptr);
    // A register implemented in a LUT's combinational position.
    CDB_ATOM_NODE* add_lut_register(const char* name, CDB_ATOM_NODE* d_source = nullptr);
    // A LUT-RAM cell of the family.
    CDB_ATOM_NODE* add_lutram(const char* name);

    // The output that carries an atom's logic: combout, q, the buffer's output, the
    // LUT-RAM's read data.
    CDB_ATOM_OTERM* primary_output(CDB_ATOM_NODE* atom);
    // Drives `port` of `destination` from the primary output of `source`.
    CDB_ATOM_ITERM* drive(CDB_ATOM_NODE* source, CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE port,
                          bool inverted = false);

    // `length` arithmetic cells "<prefix>[i]" chained cout to cin, the first with its
    // cin unconnected; each adds dataa ("<prefix>_a[i]") and datab (the shared
    // "<prefix>_b") and its sumout feeds a register "<prefix>_q[i]".
    std::vector<CDB_ATOM_NODE*> add_carry_chain(const char* prefix, int length);

    // A user location assignment, such as "LAB_X1_Y1_N0".
    void set_location(CDB_ATOM_NODE* atom, const char* location) { m_builder.set_location(atom, location); }

    DESIGN* take() { return m_builder.take(); }

private:
    DEV_FAMILY_ENUM m_family;
    DESIGN_BUILDER m_builder;
};

// The `index`-th LAB block (a memory LAB with `memory_lab`) of the selected device in
// GID order; -1 when there is none.
DEV_GLOBAL_ID ftk_test_lab_gid(bool memory_lab, int index = 0);
// The LAB's logic cell of that sub-location, where the core placer puts an atom; -1
// when there is none.
DEV_GLOBAL_ID ftk_test_lab_cell_gid(DEV_GLOBAL_ID lab, int sub_location = 0);
// The current device's placement blocks.
DYGR_PLACE_INFO* ftk_test_place_info();
// Puts the atom at a sub-location of a LAB as the core placer would.
void ftk_test_place_in_lab(FITCC_ENV* env, unsigned atom_id, DEV_GLOBAL_ID lab, int sub_location);
// The user's name of a LAB block ("LAB_X1_Y2_N0"); empty for an unknown GID.
std::string ftk_test_lab_location_name(DEV_GLOBAL_ID lab);

// Reasons the logic-cell legality check gives.
inline constexpr const char* FTK_TEST_LCELL_R_SHARED_ARITH =
    "combinational node in ALM combinational position 1 has a different shared arithmetic mode than the "
    "combinational node in ALM combinational position 0";
inline constexpr const char* FTK_TEST_LCELL_R_ARITH4 =
    "combinational nodes in arithmetic mode require more unique inputs to the dataa, datab, and datac ports than the "
    "maximum number of 4 ALM LUT inputs for arithmetic mode";
inline constexpr const char* FTK_TEST_LCELL_R_COMB0_ILLEGAL =
    "combinational node in ALM combinational position 0 is illegal";

// The multiplier-accumulator's data inputs of its two halves.
inline constexpr auto FTK_TEST_MAC_DATAA0 = static_cast<DB_INPUT_PORT_TYPE>(405);
inline constexpr auto FTK_TEST_MAC_DATAB0 = static_cast<DB_INPUT_PORT_TYPE>(406);
inline constexpr auto FTK_TEST_MAC_DATAA1 = static_cast<DB_INPUT_PORT_TYPE>(407);
inline constexpr auto FTK_TEST_MAC_DATAB1 = static_cast<DB_INPUT_PORT_TYPE>(408);
