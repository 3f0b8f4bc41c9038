/*
 * Exercises the cut utilities that turn an atom output into an equation, judge one atom's legality
 * per device family and count a cell's data inputs, along with swapping a cell's input ports and
 * widening a LUT mask to 64 bits. Each test builds a small netlist through FTK_TEST_LOGIC_DESIGN,
 * calls one utility, and compares the result with text or values worked out by hand. Equations are
 * read back through two local helpers: one flattens an equation's cells into a string, and the
 * other fetches its first sub-equation.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_eqn.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_legality.h"
#include "host/cut/cut_eqn_util.h"
#include "host/cut/cut_rpt_utility.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// The equation as one line, sub-equations by name.
std::string text_of(const CDB_EQN_INFO& equation) {
    std::string text;
    for (const CDB_EQN_CELL* cell : equation.get_cells()) {
        switch (cell->get_type()) {
            case CDB_EQN_CELL_STRING:
                text += cell->get_string();
                break;
            case CDB_EQN_CELL_SUBEQ:
                text += std::string("<") + cell->get_collapsed_name() + ">";
                break;
            case CDB_EQN_CELL_ATOM_OTERM:
                text += static_cast<const CDB_ATOM_OTERM*>(cell->get_ptr())->get_very_short_string_name();
                break;
        }
    }
    return text;
}

// Returns the equation held by the first sub-equation cell, or nullptr when the equation has none.
const CDB_EQN_INFO* first_subeq(const CDB_EQN_INFO& equation) {
    for (const CDB_EQN_CELL* cell : equation.get_cells()) {
        if (cell->get_type() == CDB_EQN_CELL_SUBEQ) return static_cast<const CDB_EQN_INFO*>(cell->get_ptr());
    }
    return nullptr;
}

TEST(CutEqnUtil, LutFunctionsExpandDrivingCellsIntoSubEquations) {
    FTK_TEST_LOGIC_DESIGN design;
    CDB_ATOM_NODE* a = design.add_input("top|a");
    CDB_ATOM_NODE* b = design.add_input("top|b");
    // inner = a | b; outer = !inner & VCC-tied datab (a mask over two inputs).
    CDB_ATOM_NODE* inner = design.add_lcell("top|inner", 2, 0xE);
    design.drive(a, inner, DB_IPORT_DATAA);
    design.drive(b, inner, DB_IPORT_DATAB);
    CDB_ATOM_NODE* outer = design.add_lcell("top|outer", 2, 0x4);
    design.drive(inner, outer, DB_IPORT_DATAA);
    design.builder().tie_to_vcc(outer, DB_IPORT_DATAB);
    const CDB_ATOM_OTERM* combout = outer->get_output_term_by_type(DB_OPORT_COMBOUT);

    CDB_EQN_INFO equation;
    // With DB_MAX_INPUT_PORT_TYPE as the port limit, no port is cut. A fourth argument of -1 lets
    // the driving LUT expand into a sub-equation.
    CUT_EQN_UTIL::fill_in_eqn(combout, equation, DB_MAX_INPUT_PORT_TYPE, -1, 0);
    // Outer's mask 0x4 sets only row 2 (row = datab*2 + dataa), where datab is high and dataa low.
    // This prints as !<inner> & VCC because datab is tied to VCC.
    EXPECT_EQ(text_of(equation), "(!<inner> & VCC)");
    ASSERT_NE(first_subeq(equation), nullptr);
    // Inner's mask 0xE sets rows 1, 2 and 3, and each set row becomes one product joined by #: row
    // 1 is a & !b, row 2 is !a & b, and row 3 is a & b.
    EXPECT_EQ(text_of(*first_subeq(equation)), "(a & !b) # (!a & b) # (a & b)");

    // At the depth limit the driver stays a reference.
    CDB_EQN_INFO shallow;
    // A depth of 0 keeps inner as a plain output-term reference, so it prints without angle
    // brackets.
    CUT_EQN_UTIL::fill_in_eqn(combout, shallow, DB_MAX_INPUT_PORT_TYPE, 0, 0);
    EXPECT_EQ(text_of(shallow), "(!inner & VCC)");
    // Ports at or above the limit read as unconnected.
    CDB_EQN_INFO cut;
    // The cut datab prints as GND in place of its VCC tie, while dataa, which is below the limit,
    // still expands into <inner>.
    CUT_EQN_UTIL::fill_in_eqn(combout, cut, DB_IPORT_DATAB, -1, 0);
    EXPECT_EQ(text_of(cut), "(!<inner> & GND)");
}

TEST(CutEqnUtil, AdderOutputsAndLoopsOfCells) {
    FTK_TEST_LOGIC_DESIGN design;
    const std::vector<CDB_ATOM_NODE*> chain = design.add_carry_chain("s", 2);
    CDB_EQN_INFO sum;
    // The second cell's sum is its operand term joined by $ with the first cell's carry-out, which
    // expands into a sub-equation. Inside that sub-equation, the first cell's own carry side reads
    // GND.
    CUT_EQN_UTIL::fill_in_eqn(chain[1]->get_output_term_by_type(DB_OPORT_SUMOUT), sum, DB_MAX_INPUT_PORT_TYPE, -1, 0);
    EXPECT_EQ(text_of(sum), "((s_a[1] & !s_b) # (!s_a[1] & s_b)) $ <s[0]~COUT>");
    EXPECT_EQ(text_of(*first_subeq(sum)), "((s_a[0] & !s_b) # (!s_a[0] & s_b)) & GND");

    // A cell feeding itself is referenced, not expanded again.
    CDB_ATOM_NODE* loop = design.add_lcell("loop", 1, 0x1);
    // Driving the cell's own dataa makes a one-cell loop. Mask 0x1 is true only on row 0 (dataa
    // low), so the expansion is !loop, and the inner loop reference is not expanded again.
    design.drive(loop, loop, DB_IPORT_DATAA);
    CDB_EQN_INFO looped;
    CUT_EQN_UTIL::fill_in_eqn(loop->get_output_term_by_type(DB_OPORT_COMBOUT), looped, DB_MAX_INPUT_PORT_TYPE, -1, 0);
    EXPECT_EQ(text_of(looped), "!loop");

    // Other outputs are references to themselves.
    CDB_EQN_INFO q;
    // s_q[0] is an atom that add_carry_chain created, looked up by name. Its Q output prints as
    // the bare name.
    CUT_EQN_UTIL::fill_in_eqn(design.atom("s_q[0]")->get_output_term_by_type(DB_OPORT_Q), q, DB_MAX_INPUT_PORT_TYPE, -1,
                              0);
    EXPECT_EQ(text_of(q), "s_q[0]");
}

TEST(CutAtomLegality, PerAtomRulesDependOnTheFamily) {
    // Each case builds one atom in a design of its family and checks it with a CUT_ATOM_LEGALITY
    // built with nullptr for the fitter flow. SCOPED_TRACE tags a failure with the case text and
    // the family number.
    FTK_TEST_CAPTURE capture;
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* what;
        bool legal;
    };
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, "plain", true},           {DEV_FAMILY_TORVIK, "datag", false},
        {DEV_FAMILY_TORVIK, "extended datag", true},  {DEV_FAMILY_DRALEN, "extended datag", false},
        {DEV_FAMILY_TORVIK, "extended adder", false}, {DEV_FAMILY_TORVIK, "shareout", false},
        {DEV_FAMILY_TORVIK, "shared shareout", true}, {DEV_FAMILY_TORVIK, "lut register", true},
        {DEV_FAMILY_MIRTEL, "lut register", false},   {DEV_FAMILY_TORVIK, "two load inputs", false},
        {DEV_FAMILY_DRALEN, "lutram", true},          {DEV_FAMILY_MIRTEL, "lutram", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on family " + std::to_string(c.family));
        FTK_TEST_LOGIC_DESIGN design(c.family);
        const std::string what = c.what;
        CDB_ATOM_NODE* atom = nullptr;
        if (what == "lut register") {
            atom = design.add_lut_register("r");
        } else if (what == "two load inputs") {
            atom = design.add_register("r");
            design.drive(design.add_input("x"), atom, DB_IPORT_ADATA);
            design.drive(design.add_input("y"), atom, DB_IPORT_ASDATA);
        } else if (what == "lutram") {
            atom = design.add_lutram("m");
        } else {
            atom = design.add_lcell("c");
            // find(...) == 0 is a prefix test, so "shared shareout" sets the shared-arithmetic bit
            // while plain "shareout" does not, although both connect shareout below.
            if (what.find("extended") == 0) atom->set_bit(CDB_ATOM_BITS_EXTENDED_LUT);
            if (what.find("shared") == 0) atom->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
            if (what.find("datag") != std::string::npos) design.drive(design.add_input("g"), atom, DB_IPORT_DATAG);
            if (what.find("adder") != std::string::npos) {
                // Feeding a register from the sum output makes the adder used. Combined with the
                // extended bit, this makes the cell illegal on TORVIK.
                design.builder().connect(atom, DB_OPORT_SUMOUT, design.add_register("q"), DB_IPORT_DATAIN);
            }
            if (what.find("shareout") != std::string::npos) {
                design.builder().connect(atom, DB_OPORT_SHAREOUT, design.add_lcell("next"), DB_IPORT_SHAREIN);
            }
        }
        CUT_ATOM_LEGALITY checker(nullptr, c.family);
        EXPECT_EQ(checker.check_atom(atom, CUT_ATOM_LEGALITY_FLOW_FITTER), c.legal);
    }
    // A primitive of another family is never legal.
    FTK_TEST_LOGIC_DESIGN torvik;
    EXPECT_FALSE(
        CUT_ATOM_LEGALITY(nullptr, DEV_FAMILY_DRALEN).check_atom(torvik.add_lcell("c"), CUT_ATOM_LEGALITY_FLOW_FITTER));
    // A checker for DEV_FAMILY_INVALID has no rules, so the constructor raises an internal error
    // from its rules_of check.
    FTK_EXPECT_INTERNAL_ERROR(CUT_ATOM_LEGALITY(nullptr, DEV_FAMILY_INVALID), "rules_of(family) != nullptr");
}

TEST(CutRptUtility, OnlySignalsTakeLutInputs) {
    FTK_TEST_LOGIC_DESIGN design;
    CDB_ATOM_NODE* cell = design.add_lcell("c");
    design.drive(design.add_input("a"), cell, DB_IPORT_DATAA);
    design.drive(design.add_input("g"), cell, DB_IPORT_DATAG);
    design.builder().tie_to_vcc(cell, DB_IPORT_DATAB);
    design.builder().input(cell, DB_IPORT_DATAC);
    // Only dataa and datag are driven by signals, so the count is 2: the VCC-tied datab and datac,
    // which is added by input() without a source, do not count. A register fed by the cell has no
    // LUT data inputs and counts 0.
    EXPECT_EQ(CUT_RPT_UTILITY::count_num_data_inputs(cell), 2);
    EXPECT_EQ(CUT_RPT_UTILITY::count_num_data_inputs(design.add_register("r", cell)), 0);
}

TEST(CdbAtomNode, SwappingPortsMovesTheirDrivesAndTheLutMaskWithThem) {
    FTK_TEST_CAPTURE capture;
    FTK_TEST_LOGIC_DESIGN design;
    // dataa & !datab, dataa driven inverted, datab tied to GND.
    CDB_ATOM_NODE* cell = design.add_lcell("c", 2, 0x2);
    CDB_ATOM_NODE* x = design.add_input("x");
    design.drive(x, cell, DB_IPORT_DATAA, true);
    design.builder().tie_to_gnd(cell, DB_IPORT_DATAB);

    // Swapping dataa with the unused datac moves x's drive and its inversion to datac and leaves
    // dataa unconnected. The LUT mask is rewritten so the function follows the moved port.
    cell->swap_iterms_connected_to_ports(DB_IPORT_DATAA, DB_IPORT_DATAC);
    const CDB_ATOM_ITERM* datac = cell->get_input_term_by_type(DB_IPORT_DATAC);
    ASSERT_NE(datac, nullptr);
    EXPECT_EQ(datac->get_source()->get_my_node(), x);
    EXPECT_TRUE(datac->is_inverted());
    EXPECT_FALSE(cell->get_input_term_by_type(DB_IPORT_DATAA)->is_marked_connected());
    // Now datac & !datab.
    CDB_LUTMASK mask;
    ASSERT_TRUE(cga_current_interface()->get_lutmask_data(cell, CGA_LUTMASK_SUM, &mask));
    // With three inputs, row = datac*4 + datab*2 + dataa. datac & !datab holds on rows 4 and 5
    // only, which gives bits 4 and 5, or 0x30.
    EXPECT_EQ(mask, CDB_LUTMASK(3, 0x30));

    // Swapping datab with the carry input moves the GND tie to cin and leaves datab unconnected.
    cell->swap_iterms_connected_to_ports(DB_IPORT_DATAB, DB_IPORT_CIN);
    EXPECT_TRUE(cell->get_input_term_by_type(DB_IPORT_CIN)->is_logical_gnd());
    EXPECT_FALSE(cell->get_input_term_by_type(DB_IPORT_DATAB)->is_marked_connected());
    // The carry input is no LUT input: the mask stays.
    ASSERT_TRUE(cga_current_interface()->get_lutmask_data(cell, CGA_LUTMASK_SUM, &mask));
    EXPECT_EQ(mask, CDB_LUTMASK(3, 0x30));
    // The cell type has no clk port, so the swap fails its find_input check on both ports.
    FTK_EXPECT_INTERNAL_ERROR(cell->swap_iterms_connected_to_ports(DB_IPORT_DATAA, DB_IPORT_CLK),
                              "m_type->find_input(port1) != nullptr && m_type->find_input(port2) != nullptr");
}

TEST(CdbLutmask, FullValueRepeatsTheRowsOverUnusedInputs) {
    // A mask over n inputs covers 2^n rows, and get_full_value repeats those rows across all 64
    // bits. Two inputs give the four bits 0110, repeated sixteen times to 0x6666666666666666. A
    // one-input VCC mask is true on both rows and so fills every bit. Six inputs already cover 64
    // rows, so 0x1234 is unchanged.
    EXPECT_EQ(CDB_LUTMASK(2, 0x6).get_full_value(), 0x6666666666666666ull);
    EXPECT_EQ(CDB_LUTMASK::get_vcc_mask(1).get_full_value(), ~0ull);
    EXPECT_EQ(CDB_LUTMASK(6, 0x1234).get_full_value(), 0x1234ull);
}

}  // namespace
