// The clock module's PLL netlist updates after placement: output counters rewired to
// the PLL of the pair they were placed with and to their placed shift-enable index
// (with the counter-select LUT masks), and external-clock and DLL outputs taking their
// clocks on the inputs of their sources' placed positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks_postproc.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_pll.h"

namespace {

// A PLL with `phases` VCO phases feeding counter "cnt" on the inputs of `vco_port`, the
// counter's controls and outputs on the first PLL's side, and a reconfiguration block
// whose shift-enable output `shiften` drives the counter and whose counter-select bit 0
// comes from "sel" (a 2-input LUT of mask `sel_mask`), behind which two more logic
// cells lead to "fpll_sel", the constant that names the PLL.
struct COUNTER_DESIGN {
    // Defaults give three VCO phases on DB_IPORT_VCOPH0 and shift-enable index 1. With the
    // select-mask rule used below (row 3 - j holds counter j), index 1 owns row 2, so the default
    // mask 0x4 sets just that row's bit and agrees with the default shift-enable.
    explicit COUNTER_DESIGN(DEV_FAMILY_ENUM family, DB_INPUT_PORT_TYPE vco_port = DB_IPORT_VCOPH0, int phases = 3,
                            unsigned short shiften = 1, unsigned long long sel_mask = 0x4)
        : b("cnt", family) {
        pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt");
        // Phase j of the PLL lands on terminal j of `vco_port`, so `phases` fixes how many of the
        // counter's VCO terminals exist; the first test relies on index 3 being absent.
        for (unsigned short j = 0; j < phases; ++j) b.connect(pll, DB_OPORT_VCOPH, j, counter, vco_port, j, false);
        ctrl = b.add_atom(CDB_ATOM_BASIC_FF, "ctrl");
        b.output(ctrl, DB_OPORT_Q);
        // One flip-flop drives two control inputs on the first PLL's side, so a swap must move
        // both CNTCTRL0 and CNTCTRL4, not just one.
        b.connect(ctrl, DB_OPORT_Q, 0, counter, DB_IPORT_FPLL0_CNTCTRL0, 0, false);
        b.connect(ctrl, DB_OPORT_Q, 0, counter, DB_IPORT_FPLL0_CNTCTRL4, 0, false);
        sink = b.add_atom(CDB_ATOM_BASIC_FF, "sink");
        // The sink reads the counter's FPLL0 output port, and tests check which output port it
        // reads after a swap.
        b.connect(counter, DB_OPORT_FPLL0_CNTOUT, 0, sink, DB_IPORT_DATAIN, 0, false);

        reconfig = b.add_atom(CDB_ATOM_BASIC_PLL_RECONFIG, "rcfg");
        // `shiften` picks the reconfiguration output index that feeds the counter; the pass
        // compares it with the counter's placed index to decide whether to move it.
        b.connect(reconfig, DB_OPORT_SHIFTENOUT, shiften, counter, DB_IPORT_SHIFTEN, 0, false);
        // The reconfiguration block's data output drives the PLL's reconfiguration input.
        b.connect(reconfig, DB_OPORT_DATAOUT, 0, pll, DB_IPORT_RECONFIGIN, 0, false);
        sel = lut("sel", 2, sel_mask);
        // Only select bit 0 comes from "sel" here; one case adds bit 3 as well.
        b.connect(sel, DB_OPORT_COMBOUT, 0, reconfig, DB_IPORT_CNTSEL, 0, false);
        CDB_ATOM_NODE* middle = lut("mid", 1, 0x2);
        // The chain runs fpll_sel into mid (DATAA) and mid into sel (DATAF), so "fpll_sel" sits
        // two logic cells behind the select LUT.
        b.connect(middle, DB_OPORT_COMBOUT, 0, sel, DB_IPORT_DATAF, 0, false);
        // Built with an all-zero mask, so any nonzero mask seen later was written by the pass.
        fpll_sel = lut("fpll_sel", 2, 0x0);
        b.connect(fpll_sel, DB_OPORT_COMBOUT, 0, middle, DB_IPORT_DATAA, 0, false);
    }
    // Adds a combinational cell, gives it a mask over `inputs` inputs, and marks COMBOUT as an
    // output. A 2-input mask has four rows, so an all-ones mask is 0xf and index 5 has no row.
    CDB_ATOM_NODE* lut(const char* name, unsigned inputs, unsigned long long mask) {
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name);
        b.set_lutmask(atom, CGA_LUTMASK_SUM, inputs, mask);
        b.output(atom, DB_OPORT_COMBOUT);
        return atom;
    }

    // Tests call take() on the builder to hand its design to FTK_TEST_CLOCK_PLL, then go on using
    // the atom pointers below to place and inspect atoms.
    DESIGN_BUILDER b;
    CDB_ATOM_NODE* pll;
    CDB_ATOM_NODE* counter;
    CDB_ATOM_NODE* ctrl;
    CDB_ATOM_NODE* sink;
    CDB_ATOM_NODE* reconfig;
    CDB_ATOM_NODE* sel;
    CDB_ATOM_NODE* fpll_sel;
};

}  // namespace

// The counter is wired to the first PLL's side (VCOPH0, FPLL0 controls and output) while the PLL
// is placed at PLL 1. This mismatch makes the pass swap every paired port. The counter sits at
// index 2 while the shift-enable comes from index 1, so the shift-enable must move as well.
TEST(FtkClocksPostprocCounters, CounterOnTheOtherPllSwapsEveryPairedPortAndFlipsItsSource) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    t.m->m_verbose_post_proc = true;
    t.place(d.pll, t.pll_location(1));
    t.place(d.counter, t.counter_location(2));

    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    // Three phases, three swaps: the counter now divides the second PLL's phases.
    for (unsigned short j = 0; j < 3; ++j) {
        EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH1, j), d.pll) << j;
        EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_VCOPH1, j), j);
        // The old terminals must be left unconnected, not merely shadowed by new ones.
        EXPECT_FALSE(cdb_is_connected(d.counter->get_input_term_by_type(DB_IPORT_VCOPH0, j))) << j;
    }
    EXPECT_EQ(d.counter->get_input_term_by_type(DB_IPORT_VCOPH0, 3), nullptr);
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_FPLL1_CNTCTRL0), d.ctrl);
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_FPLL1_CNTCTRL4), d.ctrl);
    // After the move no FPLL0 control terminal keeps a source.
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_FPLL0_CNTCTRL0), nullptr);
    EXPECT_EQ(ftk_test_source_of(d.sink, DB_IPORT_DATAIN), d.counter);
    // The sink keeps the same driver atom, but now reads it through the second PLL's output port.
    EXPECT_EQ(d.sink->get_input_term_by_type(DB_IPORT_DATAIN)->get_source()->get_port_type(), DB_OPORT_FPLL1_CNTOUT);
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC), CDB_PLL_C_CNT_FPLL_SRC_FPLL_1);
    // The constant behind the reconfiguration block names the second PLL.
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::lutmask_of(d.fpll_sel), 0xfu);
    // The debug line prints the written mask in hex, matching the 0xf checked above.
    EXPECT_TRUE(t.debug("\t lutmask_val to be assigned to the lcell fpll_sel = f"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Swapped ports of cnt"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Moved SHIFTEN port of rcfg"));

    // The next pass finds the counter on the matching PLL and leaves it.
    t.capture().clear_debug_lines();
    // A second pass over the already adjusted netlist must succeed and change nothing.
    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC), CDB_PLL_C_CNT_FPLL_SRC_FPLL_1);
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH1, 2), d.pll);
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Left VCO inputs of cnt alone"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Left SHIFTEN ports of rcfg alone"));
}

// Each case wires the counter to the VCO input of the PLL it is placed beside and presets the
// source parameter to match. Shift-enable 0 with the counter at index 0 means nothing should move.
TEST(FtkClocksPostprocCounters, CounterOnTheMatchingPllKeepsItsWiring) {
    struct CASE {
        DB_INPUT_PORT_TYPE vco_port;
        int pll_index;
    };
    for (const CASE& c : {CASE{DB_IPORT_VCOPH0, 0}, CASE{DB_IPORT_VCOPH1, 1}}) {
        SCOPED_TRACE(c.pll_index);
        COUNTER_DESIGN d(DEV_FAMILY_TORVIK, c.vco_port, 2, 0);
        // The parameter is set on the atom before take(), so the design starts out agreeing with
        // its wiring.
        cga_current_interface()->set_enum_data(d.counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC, c.pll_index);
        FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
        t.place(d.pll, t.pll_location(c.pll_index));
        t.place(d.counter, t.counter_location(0));
        EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
        EXPECT_EQ(ftk_test_source_of(d.counter, c.vco_port, 1), d.pll);
        EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_FPLL0_CNTCTRL0), d.ctrl);
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC), c.pll_index);
        // The select constant keeps its all-zero mask, so nothing was written to it.
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::lutmask_of(d.fpll_sel), 0u);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// On this family the counter's only phase sits on VCOPH1, which the pass does not read, so it
// finds no VCO connection and raises the quoted internal error.
TEST(FtkClocksPostprocCounters, MirtelCountersReadOnlyTheFirstVcoInput) {
    COUNTER_DESIGN d(DEV_FAMILY_MIRTEL, DB_IPORT_VCOPH1, 1, 0);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_MIRTEL, d.b.take());
    t.place(d.pll, t.pll_location(0));
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m),
                              "Found a PLL_OUTPUT_COUNTER without any VCOPH connections from a FRACTIONAL_PLL");
}

// The same VCOPH1 wiring on another family is read. With the parameter at 1 and the PLL at index
// 0, the counter moves to VCOPH0 and its source becomes 0.
TEST(FtkClocksPostprocCounters, OtherFamiliesReadTheSecondVcoInputToo) {
    COUNTER_DESIGN d(DEV_FAMILY_DRALEN, DB_IPORT_VCOPH1, 1, 0);
    cga_current_interface()->set_enum_data(d.counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC, 1);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_DRALEN, d.b.take());
    t.place(d.pll, t.pll_location(0));
    t.place(d.counter, t.counter_location(0));
    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH0), d.pll);
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.counter, CGA_ENUM_PLL_C_CNT_FPLL_SRC), 0);
    // The first PLL's constant is all zeros: nothing to write.
    EXPECT_FALSE(t.debug("lutmask_val to be assigned to the lcell fpll_sel"));
}

// Each row gives the starting shift-enable index, the placed counter index, the starting and
// expected select masks, and whether sel also drives a second select bit. Worked case "moved":
// index 1 owns row 3 - 1 = 2 (0x4); index 2 owns row 1, so the bit moves to 0x2.
TEST(FtkClocksPostprocCounters, ShiftEnableMovesToThePlacedIndexAndTheSelectCodeFollows) {
    struct CASE {
        const char* name;
        unsigned short shiften;
        int placed;
        unsigned long long mask;
        unsigned long long expected;
        bool second_bit;
    };
    const CASE cases[] = {
        // Row 3 - j holds counter j: the 1 on the row of index 1 moves to the row of index 2.
        {"moved", 1, 2, 0x4, 0x2, false},
        // Both rows alike: the same mask, written again.
        {"equal rows", 1, 2, 0x6, 0x6, false},
        // One cell on two select bits is remapped once.
        {"two bits", 1, 2, 0x4, 0x2, true},
        // Index 5 has no row in a 2-input LUT.
        {"no row", 1, 5, 0x4, 0x4, false},
        // Already on its placed index: no LUT is touched.
        {"in place", 2, 2, 0x4, 0x4, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        COUNTER_DESIGN d(DEV_FAMILY_TORVIK, DB_IPORT_VCOPH0, 1, c.shiften, c.mask);
        // Connects sel to select bit 3 as well, so the same cell is found on two bits.
        if (c.second_bit) d.b.connect(d.sel, DB_OPORT_COMBOUT, 0, d.reconfig, DB_IPORT_CNTSEL, 3, false);
        FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
        t.place(d.pll, t.pll_location(0));
        t.place(d.counter, t.counter_location(c.placed));
        EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
        // The "two bits" row ends at 0x2 like "moved", even though two writes are logged: the
        // second write does not shift the bit again.
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::lutmask_of(d.sel), c.expected);
        EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_SHIFTEN), d.reconfig);
        // Every row moves the shift-enable to the placed index, including "no row", where the mask
        // is left as it was.
        EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_SHIFTEN), c.placed);
        // Counts the logged mask writes to sel so each row can check how often it was rewritten.
        const size_t writes = t.capture().debug_lines_containing("lutmask_val to be assigned to the lcell sel").size();
        if (c.shiften == c.placed) {
            EXPECT_EQ(writes, 0u);
            EXPECT_FALSE(t.debug("Found phase reconfiguration remapping LCELL"));
        } else if (c.placed >= 4) {
            EXPECT_EQ(writes, 0u);
            EXPECT_TRUE(t.debug("CLOCKS Postproc: Left lutmask of sel alone: counter index 5 has no row among its 4"));
        } else {
            EXPECT_EQ(writes, c.second_bit ? 2u : 1u);
            EXPECT_TRUE(t.debug("\t Found phase reconfiguration remapping LCELL(0): sel"));
        }
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

// With the fixed-mask bit set, sel keeps 0x4 although the counter moved from index 1 to 2. The
// shift-enable still follows the placement.
TEST(FtkClocksPostprocCounters, FixedLutMasksAreNotRemapped) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK, DB_IPORT_VCOPH0, 1, 1, 0x4);
    d.sel->set_bit(CDB_ATOM_BITS_FIXED_LUTMASK);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    t.place(d.pll, t.pll_location(0));
    t.place(d.counter, t.counter_location(2));
    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::lutmask_of(d.sel), 0x4u);
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_SHIFTEN), 2);
}

// Calls the mask-remap step directly on a mask whose rows for indices 1 and 2 are both set. The
// cookie read before the call must grow even though the mask comes out as 0x6, so an unchanged
// result still counts as a modification. No move is recorded in the map.
TEST(FtkClocksPostprocCounters, EqualRowsStillMarkTheNetlistModified) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK, DB_IPORT_VCOPH0, 1, 1, 0x6);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    FTK_CLOCKS_ROTATED_COUNTER_MAP moves;
    const unsigned long long cookie = t.env()->get_design()->get_cookie();
    EXPECT_TRUE(ftk_clocks_post_process_compute_and_set_remap_lutmask(t.env(), moves, d.reconfig, d.sel, 5, 0, 1, 2));
    EXPECT_GT(t.env()->get_design()->get_cookie(), cookie);
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::lutmask_of(d.sel), 0x6u);
    EXPECT_TRUE(moves.empty());
}

// t.cell gives each atom only its cell type, with no location. The pass then keeps the counter on
// VCOPH0 and its shift-enable on index 1.
TEST(FtkClocksPostprocCounters, UnplacedPllOrCounterIsLeftAlone) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK, DB_IPORT_VCOPH0, 1, 1);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    t.cell(d.pll, t.m->FRACTIONAL_PLL);
    t.cell(d.counter, t.m->PLL_OUTPUT_COUNTER);
    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH0), d.pll);
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_SHIFTEN), 1);
}

// Nothing is placed or given a cell, so the lookup of the PLL's cell fails the quoted assertion.
TEST(FtkClocksPostprocCounters, PllWithoutACellIsAnInternalError) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m),
                              "fpll_cell != NULL");
}

// Several entries share one block id. From 0 the lookup reaches 5 by way of 1, and starting from 1
// also ends at 5. From 5 nothing leads on, so it returns -1, as it does on an empty map. Entries
// under id + 1 are ignored.
TEST(FtkClocksPostprocCounters, FinalRotatedIndexFollowsTheMovesOfOneBlock) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    const unsigned id = d.reconfig->get_id();
    FTK_CLOCKS_ROTATED_COUNTER_MAP moves;
    EXPECT_EQ(ftk_clocks_post_process_find_final_rotated_output_counter_loc(moves, d.reconfig, 0), -1);
    moves.insert({id, {0, 0, 1}});
    moves.insert({id, {1, 1, 5}});
    // Another block's moves and a logic cell's record do not count.
    moves.insert({id + 1, {5, 5, 7}});
    EXPECT_EQ(ftk_clocks_post_process_find_final_rotated_output_counter_loc(moves, d.reconfig, 0), 5);
    EXPECT_EQ(ftk_clocks_post_process_find_final_rotated_output_counter_loc(moves, d.reconfig, 1), 5);
    EXPECT_EQ(ftk_clocks_post_process_find_final_rotated_output_counter_loc(moves, d.reconfig, 5), -1);
    // Two counters that traded places.
    moves.insert({id, {5, 5, 0}});
    // The entry from 5 back to 0 closes a cycle 0, 1, 5, 0, and the lookup reports -1 instead of a
    // final index.
    EXPECT_EQ(ftk_clocks_post_process_find_final_rotated_output_counter_loc(moves, d.reconfig, 0), -1);
    // A null reconfiguration block is an internal error, not a -1 result.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_post_process_find_final_rotated_output_counter_loc(moves, nullptr, 0),
                              "pll_reconfig != NULL");
}

// The original counter takes shift-enable 0 and is placed at 1, while the second takes 1 and is
// placed at 0, so the two indices trade. Mask 0x8 sets row 3, which belongs to index 0.
TEST(FtkClocksPostprocCounters, TwoCountersTradingIndicesOfOneBlockBothMove) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK, DB_IPORT_VCOPH0, 1, 0, 0x8);
    CDB_ATOM_NODE* second = d.b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt2");
    d.b.connect(d.pll, DB_OPORT_VCOPH, 0, second, DB_IPORT_VCOPH0, 0, false);
    d.b.connect(d.reconfig, DB_OPORT_SHIFTENOUT, 1, second, DB_IPORT_SHIFTEN, 0, false);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    t.place(d.pll, t.pll_location(0));
    t.place(d.counter, t.counter_location(1));
    t.place(second, t.counter_location(0));
    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    // Both counters end on the shift-enable index of their placement.
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_SHIFTEN), 1);
    EXPECT_EQ(ftk_test_source_index(second, DB_IPORT_SHIFTEN), 0);
    // The cycle falls back on each move's own target: index 0's row (3) goes to row 2,
    // then row 2 back to row 3.
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::lutmask_of(d.sel), 0x8u);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkClocksPostprocCounters, SkipSettingLeavesCountersAlone) {
    COUNTER_DESIGN d(DEV_FAMILY_TORVIK);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    // With this setting on, PLL 1 and counter index 4 would otherwise force a swap and a
    // shift-enable move. The pass logs the skip and changes neither.
    t.f->compile.set_on("ftk_module_clocks_skip_pll_output_counter_parameter_post_processing");
    t.place(d.pll, t.pll_location(1));
    t.place(d.counter, t.counter_location(4));
    EXPECT_TRUE(ftk_clocks_post_process_pll_output_counter_parameters(t.env(), t.m));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: skipped PLL output counter post processing via INI"));
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH0), d.pll);
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_SHIFTEN), 1);
}

namespace {

// One output of each kind with its source parameter and the port its counters feed.
struct OUTPUT_KIND {
    // The output kind's name, its atom type, the parameter that selects its counter, the pass
    // under test, the setting that skips that pass, and the debug line logged when it is skipped.
    const char* name;
    CDB_ATOM_BASIC_TYPE type;
    CGA_ENUM_DATA_ENUM parameter;
    bool (*stage)(FTK_MODULE_CLOCKS*);
    const char* skip_key;
    const char* skip_line;
};

// The loops below run over this table, so each output test covers both the extclk pass and the DLL
// pass.
const OUTPUT_KIND s_kinds[] = {
    {"extclk", CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT, CGA_ENUM_EXTCLK_COUNTER_SELECT,
     ftk_clocks_post_process_pll_extclk_output_parameters,
     "ftk_module_clocks_skip_pll_extclk_output_parameter_post_processing",
     "CLOCKS Postproc: skipped PLL extclk output post processing via INI"},
    {"dll", CDB_ATOM_BASIC_PLL_DLL_OUTPUT, CGA_ENUM_PLL_DLL_SRC, ftk_clocks_post_process_pll_dll_output_parameters,
     "ftk_module_clocks_skip_pll_dll_output_parameter_post_processing",
     "CLOCKS Postproc: skipped PLL DLL output post processing via INI"},
};

// Counters c0, c1, c2 on the output's counter-clock inputs 0, 1, 2; the parameter
// selects input 0 (counter setting 0 on both kinds).
struct OUTPUT_DESIGN {
    // Counter k is fed from PLL phase 0 and drives the output's CNTCLKIN[k]. Nothing is placed
    // here, and the family is fixed to Torvik whatever the kind.
    OUTPUT_DESIGN(const OUTPUT_KIND& kind, int counters) : b("out", DEV_FAMILY_TORVIK) {
        pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        output = b.add_atom(kind.type, "out");
        for (int k = 0; k < counters; ++k) {
            // The name string is a temporary that lives until add_atom returns.
            CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, ("c" + std::to_string(k)).c_str());
            b.connect(pll, DB_OPORT_VCOPH, 0, counter, DB_IPORT_VCOPH0, 0, false);
            b.connect(counter, DB_OPORT_DIVCLK, 0, output, DB_IPORT_CNTCLKIN, static_cast<unsigned short>(k), false);
            counters_.push_back(counter);
        }
    }
    DESIGN_BUILDER b;
    CDB_ATOM_NODE* pll;
    CDB_ATOM_NODE* output;
    std::vector<CDB_ATOM_NODE*> counters_;
};

}  // namespace

// Counter k is expected to end on the input named by its placed position, and the parameter on the
// position of counter 0, which the preset setting selects. A nonzero setting must be logged
// exactly once; a setting of 0 is never logged.
TEST(FtkClocksPostprocOutputs, InputsFollowTheirCountersAndTheParameterTheSelectedClock) {
    struct CASE {
        const char* name;
        std::vector<int> placed;
        std::vector<int> expected_inputs;
        int expected_setting;
    };
    const CASE cases[] = {
        // Every counter at the position its input names.
        {"in place", {0, 1}, {0, 1}, 0},
        // Two counters that traded places: the parameter follows counter 0's clock.
        {"traded", {1, 0}, {1, 0}, 1},
        // The selected counter goes to 2 and counter 1 onto the selected position: the
        // parameter is written once, from the first terminal met.
        {"written once", {2, 0}, {2, 0}, 2},
    };
    for (const OUTPUT_KIND& kind : s_kinds) {
        for (const CASE& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + " " + c.name);
            OUTPUT_DESIGN d(kind, static_cast<int>(c.placed.size()));
            FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
            t.m->m_verbose_post_proc = true;
            // Only the counters are placed; the PLL keeps no location in these cases.
            for (size_t k = 0; k < c.placed.size(); ++k) t.place(d.counters_[k], t.counter_location(c.placed[k]));
            EXPECT_TRUE(kind.stage(t.m));
            for (size_t k = 0; k < c.placed.size(); ++k) {
                const unsigned short at = static_cast<unsigned short>(c.expected_inputs[k]);
                // The streamed k tells which counter failed.
                EXPECT_EQ(ftk_test_source_of(d.output, DB_IPORT_CNTCLKIN, at), d.counters_[k]) << k;
            }
            EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.output, kind.parameter), c.expected_setting);
            const size_t writes = t.capture().debug_lines_containing("param setting from").size();
            // When the setting stays 0, nothing is written and no "param setting from" line
            // appears.
            EXPECT_EQ(writes, c.expected_setting == 0 ? 0u : 1u);
            EXPECT_TRUE(t.capture().internal_errors().empty());
        }
    }
}

// A single counter placed at index 3 moves the output's input 0 to 3 and the setting to C_CNT_3.
// The four lines show the begin and end markers around the rotation and parameter lines.
TEST(FtkClocksPostprocOutputs, DebugLinesNameTheMovedInput) {
    OUTPUT_DESIGN e(s_kinds[0], 1);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, e.b.take());
    t.m->m_verbose_post_proc = true;
    t.place(e.counters_[0], t.counter_location(3));
    EXPECT_TRUE(ftk_clocks_post_process_pll_extclk_output_parameters(t.m));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Begin adjusting PLL extclk output parameters"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: PLL_EXTCLK_OUTPUT rotating iterm on IPORT_CNTCLKIN[0] to IPORT_CNTCLKIN[3]"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: PLL_EXTCLK_OUTPUT param setting from main port: C_CNT_3"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Finished adjusting PLL extclk output parameters"));
}

TEST(FtkClocksPostprocOutputs, DllOutputLinesNameTheAtomAndItsClockInputStays) {
    OUTPUT_DESIGN d(s_kinds[1], 1);
    // The input pin drives the DLL output's CLKIN, a terminal that is not a counter clock input.
    CDB_ATOM_NODE* pin = d.b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "clk~input");
    d.b.connect(pin, DB_OPORT_BUFFER_OUT, 0, d.output, DB_IPORT_CLKIN, 0, false);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    t.m->m_verbose_post_proc = true;
    t.place(d.counters_[0], t.counter_location(1));
    // Outside the group's counters the clock input stays where it is.
    t.place(pin, t.location(t.m->PLL_REFCLK_SELECT, DEV_ELEMENT_PLL_REFCLK_SELECT, 0));
    EXPECT_TRUE(ftk_clocks_post_process_pll_dll_output_parameters(t.m));
    EXPECT_EQ(ftk_test_source_of(d.output, DB_IPORT_CNTCLKIN, 1), d.counters_[0]);
    // The DLL output's debug line includes the atom id, which the extclk line in the test above
    // does not.
    const std::string id = std::to_string(d.output->get_id());
    EXPECT_TRUE(t.debug("CLOCKS Postproc: PLL_DLL_OUTPUT atom " + id +
                        " rotating iterm on IPORT_CNTCLKIN[0] to IPORT_CNTCLKIN[1]"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: PLL_DLL_OUTPUT param setting from main port: C_CNT_1"));
}

// No counters are built. The PLL drives FPLL0CLKIN with the select set to FPLL_0, so placing the
// PLL at index 1 must move the terminal to FPLL1CLKIN and the select to FPLL_1.
TEST(FtkClocksPostprocOutputs, ExternalClockFedByTheSecondPllMovesToItsInput) {
    OUTPUT_DESIGN d(s_kinds[0], 0);
    d.b.connect(d.pll, DB_OPORT_VCOPH, 0, d.output, DB_IPORT_FPLL0CLKIN, 0, false);
    cga_current_interface()->set_enum_data(d.output, CGA_ENUM_EXTCLK_COUNTER_SELECT, CDB_PLL_EXTCLK_CNT_SRC_FPLL_0);
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    t.place(d.pll, t.pll_location(1));
    EXPECT_TRUE(ftk_clocks_post_process_pll_extclk_output_parameters(t.m));
    EXPECT_EQ(ftk_test_source_of(d.output, DB_IPORT_FPLL1CLKIN), d.pll);
    EXPECT_FALSE(cdb_is_connected(d.output->get_input_term_by_type(DB_IPORT_FPLL0CLKIN)));
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.output, CGA_ENUM_EXTCLK_COUNTER_SELECT), CDB_PLL_EXTCLK_CNT_SRC_FPLL_1);
}

// Counter 0 has only a cell type and no location, so its terminal on input 0 stays. Counter 1,
// placed at 3, leaves input 1 empty. The parameter stays 0 because the selected counter did not
// move.
TEST(FtkClocksPostprocOutputs, UnplacedSourceLeavesItsTerminal) {
    for (const OUTPUT_KIND& kind : s_kinds) {
        SCOPED_TRACE(kind.name);
        OUTPUT_DESIGN d(kind, 2);
        FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
        t.cell(d.counters_[0], t.m->PLL_OUTPUT_COUNTER);
        t.place(d.counters_[1], t.counter_location(3));
        EXPECT_TRUE(kind.stage(t.m));
        EXPECT_EQ(ftk_test_source_of(d.output, DB_IPORT_CNTCLKIN, 0), d.counters_[0]);
        EXPECT_EQ(ftk_test_source_of(d.output, DB_IPORT_CNTCLKIN, 3), d.counters_[1]);
        EXPECT_FALSE(cdb_is_connected(d.output->get_input_term_by_type(DB_IPORT_CNTCLKIN, 1)));
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.output, kind.parameter), 0);
    }
}

// Each case pairs a kind with the condition text its pass reports.
TEST(FtkClocksPostprocOutputs, SourceOfNoKnownPositionIsAnInternalError) {
    struct CASE {
        const OUTPUT_KIND& kind;
        const char* condition;
    };
    for (const CASE& c : {CASE{s_kinds[0], "Unsupported PLL_EXTCLK_OUTPUT source"},
                          CASE{s_kinds[1], "Unsupported PLL_DLL_OUTPUT source"}}) {
        SCOPED_TRACE(c.kind.name);
        OUTPUT_DESIGN d(c.kind, 1);
        FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
        // The counter stands on the PLL's place.
        t.place(d.counters_[0], t.location(t.m->PLL_REFCLK_SELECT, DEV_ELEMENT_PLL_REFCLK_SELECT, 0));
        FTK_EXPECT_INTERNAL_ERROR(c.kind.stage(t.m), c.condition);
    }
}

// Placing the counter at 3 would otherwise rotate input 0 to 3. With the kind's skip setting on,
// the wiring and a setting of 0 stay.
TEST(FtkClocksPostprocOutputs, SkipSettingChangesNothing) {
    for (const OUTPUT_KIND& kind : s_kinds) {
        SCOPED_TRACE(kind.name);
        OUTPUT_DESIGN d(kind, 1);
        FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
        t.f->compile.set_on(kind.skip_key);
        t.place(d.counters_[0], t.counter_location(3));
        EXPECT_TRUE(kind.stage(t.m));
        EXPECT_TRUE(t.debug(kind.skip_line));
        EXPECT_EQ(ftk_test_source_of(d.output, DB_IPORT_CNTCLKIN, 0), d.counters_[0]);
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(d.output, kind.parameter), 0);
    }
}
