/*
 * Runs FTK_CHECK_LUTRAM_LEGALITY_OP on TORVIK designs whose atoms are placed by hand into one
 * memory LAB. Each MlabRules case builds LUT-RAM cells that share clock, write-enable and address
 * inputs, applies an optional edit, and compiles. It then places each cell at its sub-location and
 * expects either a passing check with its FTK summary lines or an internal error naming the
 * failing assertion. Other tests place plain logic cells in the LAB, or call assign_secondary
 * directly on a two-entry table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/logic/ftk_check_lutram_legality_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// Cells of one memory LAB: each at its sub-location, with its address width and
// its address bits, clock and write enable driven from shared inputs unless a
// case says otherwise.
struct MLAB_CELL {
    // False puts a plain register at this sub-location, and addr_width is then unused.
    bool lutram;
    // Position within the LAB passed to ftk_test_place_in_lab; the cases use 0, 3, 6 and 13.
    int sub_location;
    int addr_width;
};

struct LUTRAM_CASE {
    const char* name;
    std::vector<MLAB_CELL> cells;
    // Changes the design after the shared wiring; may be empty.
    std::function<void(FTK_TEST_LOGIC_DESIGN&, const std::vector<CDB_ATOM_NODE*>&)> edit;
    const char* internal_error;  // empty when the MLAB is legal
};

// Cases cover equal address widths for cells at sub-locations 0 and 6, same source and same
// inversion on shared address bits, a connected clock on both cells, at most 5 address bits
// outside sub-location 0 or when two cells share an ALM, and no register beside LUT-RAM.
TEST(FtkCheckLutramLegality, MlabRules) {
    const LUTRAM_CASE cases[] = {
        {"address widths 5 and 6", {{true, 0, 5}, {true, 6, 6}}, nullptr, "addr_width1 == addr_width2"},
        {"equal widths of 5 ignore address bit 5",
         {{true, 0, 5}, {true, 6, 5}},
         [](FTK_TEST_LOGIC_DESIGN& d, const std::vector<CDB_ATOM_NODE*>& cells) {
             // At width 5, bit 5 is not part of the address, so a different source on it is
             // accepted.
             d.builder().connect(d.add_input("other_a5"), DB_OPORT_BUFFER_OUT, 0, cells[1], DB_IPORT_PORTAADDR, 5);
         },
         ""},
        {"different address bit 4",
         {{true, 0, 5}, {true, 6, 5}},
         [](FTK_TEST_LOGIC_DESIGN& d, const std::vector<CDB_ATOM_NODE*>& cells) {
             d.builder().connect(d.add_input("other_a4"), DB_OPORT_BUFFER_OUT, 0, cells[1], DB_IPORT_PORTAADDR, 4);
         },
         "iterm1->get_source() == iterm2->get_source()"},
        {"clock of the second cell unused",
         {{true, 0, 5}, {true, 6, 5}},
         [](FTK_TEST_LOGIC_DESIGN&, const std::vector<CDB_ATOM_NODE*>& cells) {
             // The second cell's clock is disconnected, which fails the check that it is
             // connected.
             cells[1]->get_input_term_by_type(DB_IPORT_CLK0)->disconnect();
         },
         "cdb_is_connected (iterm2)"},
        {"address bit 0 tied to VCC in one cell and to GND in the other",
         {{true, 0, 5}, {true, 6, 5}},
         [](FTK_TEST_LOGIC_DESIGN& d, const std::vector<CDB_ATOM_NODE*>& cells) {
             // Constants of opposite value fail the inversion comparison, not the source
             // comparison.
             d.builder().tie_to_vcc(cells[0], DB_IPORT_PORTAADDR, 0);
             d.builder().tie_to_gnd(cells[1], DB_IPORT_PORTAADDR, 0);
         },
         "iterm1->is_inverted() == iterm2->is_inverted()"},
        {"address bit 0 tied to VCC in one cell and driven in the other",
         {{true, 0, 5}, {true, 6, 5}},
         [](FTK_TEST_LOGIC_DESIGN& d, const std::vector<CDB_ATOM_NODE*>& cells) {
             // A constant on one cell against a driven input on the other fails on source.
             d.builder().tie_to_vcc(cells[0], DB_IPORT_PORTAADDR, 0);
         },
         "iterm1->get_source() == iterm2->get_source()"},
        {"address bit 0 tied to GND in both cells",
         {{true, 0, 5}, {true, 6, 5}},
         [](FTK_TEST_LOGIC_DESIGN& d, const std::vector<CDB_ATOM_NODE*>& cells) {
             // Equal constants in both cells pass.
             d.builder().tie_to_gnd(cells[0], DB_IPORT_PORTAADDR, 0);
             d.builder().tie_to_gnd(cells[1], DB_IPORT_PORTAADDR, 0);
         },
         ""},
        {"six address bits alone in the lower LUT", {{true, 0, 6}}, nullptr, ""},
        {"six address bits in the upper LUT", {{true, 3, 6}}, nullptr, "addr_width <= 5"},
        {"two cells of five bits share an ALM", {{true, 0, 5}, {true, 3, 5}}, nullptr, ""},
        {"two cells of six bits share an ALM", {{true, 0, 6}, {true, 3, 6}}, nullptr, "addr_width <= 5"},
        {"register beside LUT-RAM", {{true, 0, 5}, {false, 13, 0}}, nullptr, "ff0 == 0 && ff1 == 0"},
    };
    for (const LUTRAM_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FTK_TEST_LOGIC_DESIGN design;
        CDB_ATOM_NODE* clock = design.add_input("clk");
        CDB_ATOM_NODE* enable = design.add_input("we");
        std::vector<CDB_ATOM_NODE*> address;
        // Six shared inputs a0 to a5; a cell of width w connects the first w of them.
        for (int bit = 0; bit < 6; ++bit) address.push_back(design.add_input(stl_sprintf("a%d", bit).c_str()));
        std::vector<CDB_ATOM_NODE*> cells;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const MLAB_CELL& cell = c.cells[i];
            if (!cell.lutram) {
                cells.push_back(design.add_register(stl_sprintf("r%zu", i).c_str()));
                continue;
            }
            CDB_ATOM_NODE* ram = design.add_lutram(stl_sprintf("m%zu", i).c_str());
            design.builder().set_int(ram, CGA_INT_LUTRAM_ADDRESS_WIDTH, cell.addr_width);
            for (int bit = 0; bit < cell.addr_width; ++bit) {
                design.builder().connect(address[bit], DB_OPORT_BUFFER_OUT, 0, ram, DB_IPORT_PORTAADDR,
                                         static_cast<unsigned short>(bit));
            }
            design.drive(clock, ram, DB_IPORT_CLK0);
            design.drive(enable, ram, DB_IPORT_ENA0);
            cells.push_back(ram);
        }
        // Edits run after the shared wiring so they can override or remove it.
        if (c.edit) c.edit(design, cells);
        std::vector<unsigned> ids;
        // Ids are collected before take() hands the design to the compile; placement uses them
        // afterwards.
        for (const CDB_ATOM_NODE* cell : cells) ids.push_back(cell->get_id());

        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
        FITCC_ENV* env = compile.setup();
        // ftk_test_lab_gid(true) gives the memory LAB, and every cell of the case goes into that
        // one LAB.
        const DEV_GLOBAL_ID mlab = ftk_test_lab_gid(true);
        ASSERT_NE(mlab, DEV_ILLEGAL_GLOBAL_ID);
        for (size_t i = 0; i < ids.size(); ++i) ftk_test_place_in_lab(env, ids[i], mlab, c.cells[i].sub_location);

        FTK_CHECK_LUTRAM_LEGALITY_OP op(env);
        // An empty internal_error means the MLAB must pass.
        if (*c.internal_error != '\0') {
            FTK_EXPECT_INTERNAL_ERROR(op.check(), c.internal_error);
            continue;
        }
        EXPECT_TRUE(op.check());
        const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
        // A pass must log the count of one checked MLAB and the final done line.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t\t\t...Done - checked 1 MLABs."), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Done with postfit netlist LUTRAM legality check."),
                  lines.end());
    }
}

// Two ordinary logic cells at sub-locations 0 and 3 are counted as BLEs, and the MLAB is reported
// as 0 checked.
TEST(FtkCheckLutramLegality, OrdinaryLogicInAnMlabIsLeftUnchecked) {
    FTK_TEST_LOGIC_DESIGN design;
    const unsigned a = design.add_lcell("a")->get_id();
    const unsigned b = design.add_lcell("b")->get_id();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
    FITCC_ENV* env = compile.setup();
    const DEV_GLOBAL_ID mlab = ftk_test_lab_gid(true);
    ftk_test_place_in_lab(env, a, mlab, 0);
    ftk_test_place_in_lab(env, b, mlab, 3);
    FTK_CHECK_LUTRAM_LEGALITY_OP op(env);
    EXPECT_TRUE(op.check());
    const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t...Done. 2 such BLEs."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\t\t\t\t...Done - checked 0 MLABs."), lines.end());
}

// A logic cell at sub-location 6 beside LUT-RAM fails the assertion that the atom there is a
// flip-flop.
TEST(FtkCheckLutramLegality, LogicCellBesideLutramIsAnInternalError) {
    FTK_TEST_LOGIC_DESIGN design;
    const unsigned ram = design.add_lutram("m")->get_id();
    const unsigned cell = design.add_lcell("c")->get_id();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
    FITCC_ENV* env = compile.setup();
    const DEV_GLOBAL_ID mlab = ftk_test_lab_gid(true);
    ftk_test_place_in_lab(env, ram, mlab, 0);
    ftk_test_place_in_lab(env, cell, mlab, 6);
    FTK_CHECK_LUTRAM_LEGALITY_OP op(env);
    FTK_EXPECT_INTERNAL_ERROR(op.check(), "atom->is_ff()");
}

// Calls assign_secondary directly on a two-entry table. Id 7 plain and id 7 inverted take both
// slots, and a repeat of plain 7 passes. Id 8 then raises an internal error whose expected text is
// "done".
TEST(FtkCheckLutramLegality, SecondaryTableFull) {
    FTK_TEST_LOGIC_DESIGN design;
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
    FTK_CHECK_LUTRAM_LEGALITY_OP op(compile.setup());
    // Both slots start at id -2 and not inverted.
    int ids[2] = {-2, -2};
    bool inverted[2] = {false, false};
    op.assign_secondary(7, false, 2, ids, inverted);
    op.assign_secondary(7, true, 2, ids, inverted);
    op.assign_secondary(7, false, 2, ids, inverted);
    EXPECT_EQ(ids[1], 7);
    EXPECT_TRUE(inverted[1]);
    FTK_EXPECT_INTERNAL_ERROR(op.assign_secondary(8, false, 2, ids, inverted), "done");
}

}  // namespace
