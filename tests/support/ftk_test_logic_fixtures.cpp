/*
 * Builds small logic designs for tests through DESIGN_BUILDER and finds LAB positions on the
 * device DMGR_UTILITY reports as current. Each add_ method creates an atom and marks the output
 * that carries its logic. drive wires an input to the source's output, which primary_output picks
 * by the source's basic type. The LAB helpers return DEV_ILLEGAL_GLOBAL_ID or an empty name when
 * no device is current, but ftk_test_place_info and ftk_test_place_in_lab expect one to be
 * selected.
 */
#include "tests/support/ftk_test_logic_fixtures.h"

#include <string>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/gen/gen.h"

FTK_TEST_LOGIC_DESIGN::FTK_TEST_LOGIC_DESIGN(DEV_FAMILY_ENUM family, const char* name)
    : m_family(family), m_builder(name, family) {}

// The buffer takes `name` itself and the pad takes "<name>~pad", so atom(name) and
// drive(name-atom, ...) both reach the buffer output that logic reads.
CDB_ATOM_NODE* FTK_TEST_LOGIC_DESIGN::add_input(const char* name) {
    // A whole pin: the I/O module clusters buffers with their pads only.
    CDB_ATOM_NODE* pad = m_builder.add_atom(CDB_ATOM_BASIC_IO_PAD, (std::string(name) + "~pad").c_str());
    CDB_ATOM_NODE* ibuf = m_builder.add_atom(CDB_ATOM_BASIC_IO_IBUF, name);
    m_builder.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    m_builder.output(ibuf, DB_OPORT_BUFFER_OUT);
    return ibuf;
}

CDB_ATOM_NODE* FTK_TEST_LOGIC_DESIGN::add_lcell(const char* name, unsigned lut_inputs, uint64_t mask) {
    CDB_ATOM_NODE* cell = m_builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name);
    m_builder.set_lutmask(cell, CGA_LUTMASK_SUM, lut_inputs, mask);
    m_builder.output(cell, DB_OPORT_COMBOUT);
    return cell;
}

CDB_ATOM_NODE* FTK_TEST_LOGIC_DESIGN::add_register(const char* name, CDB_ATOM_NODE* d_source) {
    CDB_ATOM_NODE* ff = m_builder.add_atom(CDB_ATOM_BASIC_FF, name);
    m_builder.set_mode(ff, DEV_PHYS_IMPL_LAB);
    m_builder.output(ff, DB_OPORT_Q);
    if (d_source != nullptr) drive(d_source, ff, DB_IPORT_DATAIN);
    return ff;
}

// It is first built by add_register, so `d_source` is wired the same way, and only then given the
// LUT-register mode.
CDB_ATOM_NODE* FTK_TEST_LOGIC_DESIGN::add_lut_register(const char* name, CDB_ATOM_NODE* d_source) {
    CDB_ATOM_NODE* ff = add_register(name, d_source);
    m_builder.set_mode(ff, CDB_FF_MODE_LUT_REGISTER);
    return ff;
}

CDB_ATOM_NODE* FTK_TEST_LOGIC_DESIGN::add_lutram(const char* name) {
    CDB_ATOM_NODE* cell = m_builder.add_atom(CDB_ATOM_BASIC_LUTRAM, name);
    m_builder.output(cell, DB_OPORT_PORTBDATAOUT);
    return cell;
}

CDB_ATOM_OTERM* FTK_TEST_LOGIC_DESIGN::primary_output(CDB_ATOM_NODE* atom) {
    struct OUTPUT_OF_KIND {
        CDB_ATOM_BASIC_TYPE kind;
        DB_OUTPUT_PORT_TYPE port;
    };
    static const OUTPUT_OF_KIND s_outputs[] = {
        {CDB_ATOM_BASIC_LCELL_COMB, DB_OPORT_COMBOUT},
        {CDB_ATOM_BASIC_FF, DB_OPORT_Q},
        {CDB_ATOM_BASIC_IO_IBUF, DB_OPORT_BUFFER_OUT},
        {CDB_ATOM_BASIC_LUTRAM, DB_OPORT_PORTBDATAOUT},
    };
    // The ports here are the ones the add_ methods mark, so for these kinds the builder hands back
    // the output they already made; a register yields q, for example.
    for (const OUTPUT_OF_KIND& output : s_outputs) {
        if (atom->get_basic_type() == output.kind) return m_builder.output(atom, output.port);
    }
    // Any other kind falls back to the atom's own primary output term.
    return atom->get_primary_output_term();
}

CDB_ATOM_ITERM* FTK_TEST_LOGIC_DESIGN::drive(CDB_ATOM_NODE* source, CDB_ATOM_NODE* destination, DB_INPUT_PORT_TYPE port,
                                             bool inverted) {
    CDB_ATOM_ITERM* iterm = m_builder.input(destination, port);
    iterm->connect(primary_output(source));
    // The inversion is set on the input after connecting; the default false leaves the signal
    // plain.
    iterm->set_inverted(inverted);
    return iterm;
}

std::vector<CDB_ATOM_NODE*> FTK_TEST_LOGIC_DESIGN::add_carry_chain(const char* prefix, int length) {
    std::vector<CDB_ATOM_NODE*> cells;
    // One "<prefix>_b" input feeds datab of every cell. With `length` 0 this input is still added
    // and the vector comes back empty.
    CDB_ATOM_NODE* b = add_input(stl_sprintf("%s_b", prefix).c_str());
    for (int i = 0; i < length; ++i) {
        CDB_ATOM_NODE* a = add_input(stl_sprintf("%s_a[%d]", prefix, i).c_str());
        CDB_ATOM_NODE* cell = m_builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, stl_sprintf("%s[%d]", prefix, i).c_str());
        // The sum of dataa and datab; the adder takes the carry.
        m_builder.set_lutmask(cell, CGA_LUTMASK_SUM, 2, 0x6);
        drive(a, cell, DB_IPORT_DATAA);
        drive(b, cell, DB_IPORT_DATAB);
        // cells.back() is cell i-1 here, so its cout drives this cell's cin; the first cell's cin
        // stays unconnected.
        if (!cells.empty()) m_builder.connect(cells.back(), DB_OPORT_COUT, cell, DB_IPORT_CIN);
        CDB_ATOM_NODE* q = add_register(stl_sprintf("%s_q[%d]", prefix, i).c_str());
        m_builder.connect(cell, DB_OPORT_SUMOUT, q, DB_IPORT_DATAIN);
        cells.push_back(cell);
    }
    return cells;
}

DEV_GLOBAL_ID ftk_test_lab_gid(bool memory_lab, int index) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    const DEV_PHYS_IMPL_ENUM wanted = memory_lab ? DEV_PHYS_IMPL_MLAB : DEV_PHYS_IMPL_LAB;
    for (int i = 0; i < place_info->get_num_element(DEV_ELEMENT_LAB); ++i) {
        const DEV_GLOBAL_ID gid = place_info->get_global_id(DEV_ELEMENT_LAB, i);
        const DYGR_PHYS_IMPL_INFO* impl = place_info->get_place_block(gid)->get_phys_impl_info();
        // The post-decrement counts matching LABs: with index 1 the first match turns index to 0
        // and the second match is returned. A negative index never reaches 0, so it gives
        // DEV_ILLEGAL_GLOBAL_ID. Blocks without implementation info are skipped.
        if (impl != nullptr && impl->get_phys_impl() == wanted && index-- == 0) return gid;
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

DEV_GLOBAL_ID ftk_test_lab_cell_gid(DEV_GLOBAL_ID lab, int sub_location) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(lab);
    if (block == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    // The cell is looked up at the LAB block's x and y with `sub_location` as its index.
    return place_info->get_global_id(DEV_ELEMENT_LAB_CELL, block->get_x(), block->get_y(), sub_location);
}

std::string ftk_test_lab_location_name(DEV_GLOBAL_ID lab) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) return std::string();
    const DYGR_PLACE_BLOCK* block = device->get_die_info()->get_dygr_die_info()->get_place_info()->get_place_block(lab);
    if (block == nullptr) return std::string();
    // A block at x 1, y 2, z 0 gives "LAB_X1_Y2_N0".
    return stl_sprintf("LAB_X%d_Y%d_N%d", block->get_x(), block->get_y(), block->get_z());
}

DYGR_PLACE_INFO* ftk_test_place_info() {
    // Nothing is checked on this path, so a device must be current.
    return DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info();
}

void ftk_test_place_in_lab(FITCC_ENV* env, unsigned atom_id, DEV_GLOBAL_ID lab, int sub_location) {
    const DYGR_PLACE_BLOCK* block = ftk_test_place_info()->get_place_block(lab);
    // A failed ASSERT_NE returns from this void function, so nothing is placed for an unknown LAB.
    ASSERT_NE(block, nullptr);
    // The atom gets the logic cell's GID as its location. The locked constraint then pins the same
    // LAB x, y and sub-location, both with the fitter placement source.
    env->get_design()->get_cdb_atom_node(static_cast<int>(atom_id))->set_location_index(
        static_cast<int>(ftk_test_lab_cell_gid(lab, sub_location)));
    const FMAIN_LOCATION_CONSTRAINT constraint(
        FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, block->get_x(), block->get_y(), sub_location),
        FMAIN_FITTER_PLACEMENT_SOURCE);
    env->get_design()->add_atom_location_constraint(static_cast<int>(atom_id), constraint,
                                                    FMAIN_FITTER_PLACEMENT_SOURCE);
}
