// Port rotation of the Dralen and Mirtel transceiver module: the netlist follows the
// clock ports the placer routed to, and the selections follow the moved inputs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_torvik_hssi_clk_sel_to_input_port_mapper.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/design/design_hssi.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_route.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_dr_env.h"

namespace {

// Casts a raw number to the input-port enum, so the tests can name inputs by number, including
// inputs with no named constant.
DB_INPUT_PORT_TYPE drprt_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
// Casts a raw number to the enum-data key in the same way, for keys such as 3562 that the tests
// use without a name.
CGA_ENUM_DATA_ENUM drprt_key(int key) { return static_cast<CGA_ENUM_DATA_ENUM>(key); }

// A line counts once however often the text occurs in it, so the result is the number of matching
// lines; an empty vector gives 0.
int drprt_count(const std::vector<std::string>& lines, const std::string& text) {
    int count = 0;
    for (const std::string& line : lines) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// "atom.port[index]" of the term's source; "-" undriven, "(none)" without a term.
std::string drprt_source(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index = 0) {
    // A missing term (nullptr) and a term with no source are told apart, so "(none)" and "-" in
    // the expectations below mean different things.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    if (iterm == nullptr) return "(none)";
    if (iterm->get_source() == nullptr) return "-";
    const CDB_ATOM_OTERM* oterm = iterm->get_source();
    // The port type is printed as its integer value; for example, clk_a's DB_OPORT_COMBOUT appears
    // below as "clk_a.8[0]", so the expectations compare numbers, not names.
    return std::string(oterm->get_my_node()->get_string_hpath()) + "." +
           std::to_string(static_cast<int>(oterm->get_port_type())) + "[" +
           std::to_string(oterm->get_literal_index()) + "]";
}

// Starts at -1, and the call's result is ignored; if the call leaves the value untouched, the
// helper returns -1.
int drprt_enum(CDB_ATOM_NODE* atom, int key) {
    int value = -1;
    cga_current_interface()->get_enum_data(atom, drprt_key(key), &value);
    return value;
}

// Adds name lookup and debug capture to the transceiver test environment; the constructors are
// inherited unchanged.
struct DRPRT_FIXTURE : FTK_TEST_HSSI_DR_ENV {
    using FTK_TEST_HSSI_DR_ENV::FTK_TEST_HSSI_DR_ENV;
    // Looks the atom up by name in the current fitter environment, so it only works while the
    // fixture's compile is live.
    CDB_ATOM_NODE* atom(const char* name) const { return ftk_test_env_atom(FITCC_ENV::get_env(), name); }
    // Returns the debug texts captured so far by the fixture's compile; drprt_count then counts
    // lines in them.
    std::vector<std::string> debug() { return f.capture().debug_texts(); }
};

// Clock sources for the selectors: a CDR reference-clock multiplexer selecting 4698 of
// its four driven inputs, with 4700 undriven; a CGB with its three CDR clocks, selecting
// `x1_sel`, and a bonded clock on the bundle led by 4773; an AUX block on its reference.
DESIGN* drprt_selector_design(int x1_sel = 4) {
    // Builds the design on the Dralen family; the six LCELL atoms stand in only as drivers for the
    // clock inputs.
    DESIGN_BUILDER b("drprt", DEV_FAMILY_DRALEN);
    std::vector<CDB_ATOM_NODE*> clocks;
    for (const char* name : {"clk_a", "clk_b", "clk_c", "clk_d", "clk_e", "clk_f"})
        clocks.push_back(b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name));
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux");
    const int mux_inputs[] = {4696, 4697, 4698, 4699};
    // clk_a to clk_d go onto 4696 to 4699 in order, so clk_c sits on 4698, the input that the
    // selection value 5 names in the table test.
    for (size_t k = 0; k < 4; ++k) b.connect(clocks[k], DB_OPORT_COMBOUT, mux, drprt_ip(mux_inputs[k]));
    // Adds a term with no source on 4700, so drprt_source reports "-" for it, and moving it has
    // nothing to carry.
    b.input(mux, drprt_ip(4700));
    // Value 5 selects 4698 (clk_c), per the value-to-input table checked in
    // SelectionValuesNameTheirInputs.
    b.set_enum(mux, drprt_key(3562), 5);
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    const int cgb_inputs[] = {4767, 4768, 4769};
    // clk_a, clk_b and clk_c go onto 4767, 4768 and 4769; the x1 rules below map 4, 3 and 5 to
    // these inputs respectively.
    for (size_t k = 0; k < 3; ++k) b.connect(clocks[k], DB_OPORT_COMBOUT, cgb, drprt_ip(cgb_inputs[k]));
    b.set_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, x1_sel);
    // Clock k goes onto 4773 + 4k, so the bundle inputs are 4773, 4777, …, 4793, one per clock;
    // the rotation tests shift this whole stride by one.
    for (int k = 0; k < 6; ++k) b.connect(clocks[static_cast<size_t>(k)], DB_OPORT_COMBOUT, cgb, drprt_ip(4773 + 4 * k));
    CDB_ATOM_NODE* aux = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux");
    // clk_a drives the AUX reference and clk_b its calibration clock, so both AUX inputs are
    // occupied and an exchange between them has no free target.
    b.connect(clocks[0], DB_OPORT_COMBOUT, aux, DB_IPORT_PMA_AUX_REFCLK);
    b.connect(clocks[1], DB_OPORT_COMBOUT, aux, DB_IPORT_PMA_AUX_CAL_CLK);
    // Hands the built design to the caller; the fixture constructor consumes it.
    return b.take();
}

// Fitter environment on part DRL8H with the selector design; `m` is the module under test and `f`
// the compile.
struct DRPRT_SELECTORS : DRPRT_FIXTURE {
    explicit DRPRT_SELECTORS(int x1_sel = 4)
        : DRPRT_FIXTURE("DRL8H", drprt_selector_design(x1_sel), {{"ftk_module_hssi_debug", true}}) {}
    const FTK_HSSI_ITERM_SWAP_VECTOR* recorded(const char* name) const {
        // The deferred swaps are keyed by atom id cast to int; nullptr means no move has been
        // recorded for that atom.
        auto it = m->deferred_iterm_swaps().find(static_cast<int>(atom(name)->get_id()));
        return it == m->deferred_iterm_swaps().end() ? nullptr : &it->second;
    }
};

}  // namespace

// Runs a full compile of the embedded transceiver design and checks the netlist after port
// rotation, per part and option.
TEST(FtkModuleHssiDrPortRotation, FitsReDriveTheClockBufferFromTheRoutedTxOutput) {
    struct CASE {
        const char* part;
        bool pma_clock_to_clkbuf;
        const char* source;
    };
    // Only the TX PCS-PMA interface's 5863 reaches the buffers; with only the PMA clocks
    // allowed there, nothing of the TX interfaces is rotated.
    const CASE cases[] = {{"DRL8H", false, "xcvr:u_duplex|tx_pma.5863[0]"},
                          {"MRT15H", false, "xcvr:u_duplex|tx_pma.5863[0]"},
                          {"DRL8H", true, "xcvr:u_duplex|tx_pld.5877[0]"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.pma_clock_to_clkbuf ? " pma clocks" : ""));
        const CATALOGUE_PART_DESC* desc = catalogue_find_part_by_name(c.part);
        // Each case builds its own device and embedded design from the part's family, so cases
        // share no netlist.
        FTK_TEST_COMPILE compile(desc->family, design_create_hssi(desc->family), catalogue_build_device(*desc));
        // With PMA clocks allowed to reach the clock buffer, the buffer is expected to stay on
        // tx_pld's 5877 and no rotation line appears.
        if (c.pma_clock_to_clkbuf) compile.set_on("ftk_module_hssi_enable_pma_clock_to_clkbuf");
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        ASSERT_NE(compile.design(), nullptr);
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        // Looks the buffer up through the netlist's name table by its full hierarchical name.
        CDB_ATOM_NODE* buffer = netlist->find_node_by_name(netlist->get_name_table()->find("xcvr:u_duplex|pld_clk"));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(drprt_source(buffer, DB_IPORT_IN_CLK), c.source);
        // Both members of the group are visited; the second finds the netlist following.
        const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
        // One rotation line without the option and none with it, matching which source the buffer
        // ends on.
        EXPECT_EQ(drprt_count(lines, "needs its oterms rotated to match placement"), c.pma_clock_to_clkbuf ? 0 : 1);
        // The CMU of the neighbour channel reaches the CGB on 4767 or 4768 only; the
        // divider reaches the multiplexers on 4698 only, and the selection follows.
        CDB_ATOM_NODE* cgb = netlist->find_node_by_name(netlist->get_name_table()->find("xcvr:u_duplex|cgb"));
        ASSERT_NE(cgb, nullptr);
        // The CDR clock input 4769 ends with no term at all, not merely an undriven one.
        EXPECT_EQ(drprt_source(cgb, drprt_ip(4769)), "(none)");
        const bool on_4767 = drprt_source(cgb, drprt_ip(4767)) == "xcvr:u_duplex|cmu.5106[0]";
        const bool on_4768 = drprt_source(cgb, drprt_ip(4768)) == "xcvr:u_duplex|cmu.5106[0]";
        EXPECT_TRUE(on_4767 || on_4768);
        // The selection must name wherever the CMU clock landed: 4 if it is on 4767, 3 if on 4768,
        // per the x1 rules in the table test.
        EXPECT_EQ(drprt_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL), on_4767 ? 4 : 3);
        for (const char* name : {"xcvr:u_duplex|cmu_mux", "xcvr:u_duplex|cdr_mux"}) {
            CDB_ATOM_NODE* mux = netlist->find_node_by_name(netlist->get_name_table()->find(name));
            ASSERT_NE(mux, nullptr);
            EXPECT_EQ(drprt_source(mux, drprt_ip(4698)), "xcvr:u_duplex|refclk_div.5816[0]") << name;
            EXPECT_EQ(drprt_source(mux, drprt_ip(4699)), "(none)") << name;
            // The divider stays on 4698, so the selection 5, which names 4698, is unchanged in
            // both multiplexers.
            EXPECT_EQ(drprt_enum(mux, 3562), 5) << name;
        }
        // Checks that the compile left no library objects allocated.
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

TEST(FtkModuleHssiDrPortRotation, MovesAreImmediateRecordedOrRefused) {
    // Uses the default x1 selection 4; the multiplexer starts with clk_a–clk_d on 4696–4699, 4700
    // undriven, and selection 5.
    DRPRT_SELECTORS t;
    ASSERT_NE(t.m, nullptr);
    CDB_ATOM_NODE* mux = t.atom("mux");
    // The basic atom type from the builder is reported as the Dralen-specific type after the
    // environment is set up.
    ASSERT_EQ(mux->get_atom_type(), CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM);

    // No source: nothing moves, even onto an occupied input.
    t.m->move_single_iterm(mux, drprt_ip(4700), 0, drprt_ip(4696), 0);
    EXPECT_EQ(t.recorded("mux"), nullptr);
    // clk_a is still on 4696, so neither the undriven source nor the occupied target was touched.
    EXPECT_EQ(drprt_source(mux, drprt_ip(4696)), "clk_a.8[0]");

    // A free input takes the term at once, and the selection follows at once.
    t.m->move_single_iterm(mux, drprt_ip(4699), 0, drprt_ip(4704), 0);
    // The fixup writes 10, the value the table gives for 4704, although the selected input, 4698
    // under 5, did not move.
    t.m->fixup_atom_parameters_for_iterm_rotation(mux, drprt_ip(4699), drprt_ip(4704));
    EXPECT_EQ(t.recorded("mux"), nullptr);
    EXPECT_EQ(drprt_source(mux, drprt_ip(4704)), "clk_d.8[0]");
    EXPECT_EQ(drprt_source(mux, drprt_ip(4699)), "(none)");
    // 10 names 4704, the input that now holds clk_d.
    EXPECT_EQ(drprt_enum(mux, 3562), 10);

    // An occupied input is recorded; the selection then waits for the completion.
    t.m->move_single_iterm(mux, drprt_ip(4698), 0, drprt_ip(4696), 0);
    // 4696 is held by clk_a, so the move is recorded instead of done; exactly one swap is stored
    // for the multiplexer.
    ASSERT_NE(t.recorded("mux"), nullptr);
    EXPECT_EQ(t.recorded("mux")->size(), 1u);
    EXPECT_EQ(drprt_count(t.debug(), "Buffering the following atom - mux"), 1);
    // clk_c is still on 4698, because a recorded move changes no terms until the completion.
    EXPECT_EQ(drprt_source(mux, drprt_ip(4698)), "clk_c.8[0]");
    t.m->move_single_iterm(mux, drprt_ip(4697), 0, drprt_ip(4705), 0);
    // With a swap recorded for the multiplexer, the fixup leaves the selection at 10 instead of
    // writing 11, the value for 4705.
    t.m->fixup_atom_parameters_for_iterm_rotation(mux, drprt_ip(4697), drprt_ip(4705));
    // A move onto a free input is still done at once while the atom has recorded swaps.
    EXPECT_EQ(drprt_source(mux, drprt_ip(4705)), "clk_b.8[0]");
    EXPECT_EQ(drprt_enum(mux, 3562), 10);

    // Outside the deferred inputs an exchange needs a free target.
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->move_single_iterm(t.atom("aux"), DB_IPORT_PMA_AUX_REFCLK, 0, DB_IPORT_PMA_AUX_CAL_CLK, 0),
        "!cdb_is_connected(new_iterm) || new_iterm->is_logical_gnd()");
}

// Checks that the CGB's x1 selection is rewritten only when the moved input is the one selected,
// and only on the first move.
TEST(FtkModuleHssiDrPortRotation, TheCgbX1SelectionIsRewrittenOncePerSingleSource) {
    struct CASE {
        int x1_sel;
        int old_port;
        int new_port;
        int written;  // the selection afterwards
        // Whether the CGB is marked as touched after the first fixup.
        bool touched;
    };
    // Selection 4 names 4767, so moving it to 4769 writes 5; selection 5 names 4769, so moving it
    // to 4768 writes 3.
    const CASE cases[] = {
        {4, 4767, 4769, 5, true},   // the selected single source moved
        {3, 4767, 4769, 3, false},  // 3 selects 4768 alone: the moved clock is not selected
        {5, 4769, 4768, 3, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.x1_sel);
        // Each case builds a fresh environment, so "touched" state does not carry from one case to
        // the next.
        DRPRT_SELECTORS t(c.x1_sel);
        ASSERT_NE(t.m, nullptr);
        CDB_ATOM_NODE* cgb = t.atom("cgb");
        t.m->fixup_atom_parameters_for_iterm_rotation(cgb, drprt_ip(c.old_port), drprt_ip(c.new_port));
        EXPECT_EQ(drprt_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL), c.written);
        // Touched is set exactly when the first fixup rewrote the selection.
        EXPECT_EQ(t.m->has_been_touched_before(cgb), c.touched);
        if (!c.touched) continue;
        // Touched once, a single selection stays whatever moves next.
        t.m->fixup_atom_parameters_for_iterm_rotation(cgb, drprt_ip(c.new_port), drprt_ip(4767));
        EXPECT_EQ(drprt_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL), c.written);
        EXPECT_EQ(drprt_count(t.debug(), "NOT changing the value of x1_clock_source_sel enum"), 1);
        // The touched set holds the single CGB once, even after two fixups.
        EXPECT_EQ(t.m->touched_tx_cgb_atoms().size(), 1u);
    }
}

TEST(FtkModuleHssiDrPortRotation, SelectionsOfTheOtherInputsAndTheirFailures) {
    DRPRT_SELECTORS t;
    ASSERT_NE(t.m, nullptr);
    CDB_ATOM_NODE* cgb = t.atom("cgb");
    CDB_ATOM_NODE* aux = t.atom("aux");
    // Every fixup starts from 4773, so each value depends only on the new leader: 4774→3, 4775→2,
    // 4776→0, 4773→1 for key 3594.
    const std::pair<int, int> bonded[] = {{4774, 3}, {4775, 2}, {4776, 0}, {4773, 1}};
    for (const auto& [lead, selection] : bonded) {
        t.m->fixup_atom_parameters_for_iterm_rotation(cgb, drprt_ip(4773), drprt_ip(lead));
        EXPECT_EQ(drprt_enum(cgb, 3594), selection) << lead;
    }
    // Moving the AUX reference onto the calibration clock input writes 1 to key 3557.
    t.m->fixup_atom_parameters_for_iterm_rotation(aux, DB_IPORT_PMA_AUX_REFCLK, DB_IPORT_PMA_AUX_CAL_CLK);
    EXPECT_EQ(drprt_enum(aux, 3557), 1);

    struct FAILURE {
        const char* atom;
        int old_port;
        int new_port;
        const char* condition;
    };
    const FAILURE failures[] = {
        {"cgb", 4773, 4777, "Unrecognised port type"},            // no bundle leader
        {"cgb", 4790, 4774, "Unrecognised port type"},            // neither clock nor bundle input
        {"cgb", 4767, 4774, "Unrecognised port type"},            // the mapper's 51
        {"mux", 4696, 4774, "Unrecognised port type"},            // the mapper's 30
        {"aux", DB_IPORT_PMA_AUX_REFCLK, 4774, "Unrecognised port type"},  // the mapper's 12
        {"clk_a", 4696, 4698, "Unrecognised atom type"},
    };
    // Each bad pairing must raise the named internal error, not silently write a value.
    for (const FAILURE& c : failures) {
        SCOPED_TRACE(std::string(c.atom) + " " + std::to_string(c.new_port));
        FTK_EXPECT_INTERNAL_ERROR(
            t.m->fixup_atom_parameters_for_iterm_rotation(t.atom(c.atom), drprt_ip(c.old_port), drprt_ip(c.new_port)),
            c.condition);
    }
}

TEST(FtkModuleHssiDrPortRotation, BundlesMoveWholeAndKeepTheirIndexes) {
    DRPRT_SELECTORS t;
    ASSERT_NE(t.m, nullptr);
    CDB_ATOM_NODE* cgb = t.atom("cgb");
    // Captures the design cookie so the test can show that the rotation marked the design as
    // changed.
    const unsigned long long cookie = FITCC_ENV::get_env()->get_design()->get_cookie();
    // Rotating the leader from 4773 to 4774 carries the whole bundle: clock k moves from 4773 + 4k
    // to 4774 + 4k, and its index stays 0.
    t.m->rotate_iterms_to_routed_port(cgb, drprt_ip(4773), 0, drprt_ip(4774), 0);
    const char* clocks[] = {"clk_a", "clk_b", "clk_c", "clk_d", "clk_e", "clk_f"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(drprt_source(cgb, drprt_ip(4774 + 4 * k)), std::string(clocks[k]) + ".8[0]") << k;
        // The vacated inputs keep no term at all, not an undriven one.
        EXPECT_EQ(cgb->get_input_term_by_type(drprt_ip(4773 + 4 * k), 0), nullptr) << k;
    }
    // The bundle selection becomes 3, the same value the fixup writes for a leader on 4774.
    EXPECT_EQ(drprt_enum(cgb, 3594), 3);
    EXPECT_NE(FITCC_ENV::get_env()->get_design()->get_cookie(), cookie);

    // A non-zero term index on the source port is rejected.
    FTK_EXPECT_INTERNAL_ERROR(t.m->rotate_iterms_to_routed_port(cgb, drprt_ip(4774), 1, drprt_ip(4775), 0),
                              "No support for fixup of bus ports");
    // The report left the rotation's indentation raised; later tests read the prefix.
    ftk_dr_hssi_indent_dn();
    // 4696 is not a bundle input of the CGB, so the port map lookup finds nothing and the size
    // assertion fires.
    FTK_EXPECT_INTERNAL_ERROR(t.m->move_bundle_iterm(cgb, drprt_ip(4696), drprt_ip(4774)),
                              "old_port_map_value.size > 0");
}

TEST(FtkModuleHssiDrPortRotation, DeferredSwapsCommitAndTheSelectionFollowsOnlyRecordedMoves) {
    {
        // The clock selected on 4698 is routed to 4696, whose term goes the other way.
        DRPRT_SELECTORS t;
        ASSERT_NE(t.m, nullptr);
        CDB_ATOM_NODE* mux = t.atom("mux");
        // 4696 is occupied by clk_a, so this move is recorded; the reverse move is recorded too,
        // giving a closed pair.
        t.m->move_single_iterm(mux, drprt_ip(4698), 0, drprt_ip(4696), 0);
        t.m->move_single_iterm(mux, drprt_ip(4696), 0, drprt_ip(4698), 0);
        const FTK_HSSI_ITERM_SWAP_VECTOR recorded = *t.recorded("mux");
        FTK_HSSI_ITERM_SWAP_VECTOR complete;
        // The two recorded moves already form a cycle, so no closing swap is added and the
        // complete list holds 2.
        t.m->create_sorted_swaps(recorded, complete);
        EXPECT_EQ(complete.size(), 2u);
        t.m->commit_sorted_swaps(complete, mux);
        // The parameter fixup is given the recorded moves, not the completed list, so it follows
        // only moves actually requested.
        t.m->fixup_parameters_for_deferred_atoms(mux, recorded);
        EXPECT_EQ(drprt_source(mux, drprt_ip(4696)), "clk_c.8[0]");
        EXPECT_EQ(drprt_source(mux, drprt_ip(4698)), "clk_a.8[0]");
        CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
        CDB_CDR_REFCLK_SELECT_ENUM expected = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
        mapper.map_from_input_port(mux->get_atom_type(), DB_IPORT_CLK, drprt_ip(4696), 0, &expected);
        // The selection follows clk_c from 4698 to 4696; the mapper's value for 4696 is 4,
        // matching the table row.
        EXPECT_EQ(drprt_enum(mux, 3562), expected);
        EXPECT_EQ(expected, 4);
    }
    {
        // Only the unselected 4696 was recorded; the selected 4698 moves in the closing swap.
        DRPRT_SELECTORS t;
        ASSERT_NE(t.m, nullptr);
        CDB_ATOM_NODE* mux = t.atom("mux");
        // Only one move is recorded; completion must add 4698→4696 to fill the vacated input.
        t.m->move_single_iterm(mux, drprt_ip(4696), 0, drprt_ip(4698), 0);
        const FTK_HSSI_ITERM_SWAP_VECTOR recorded = *t.recorded("mux");
        FTK_HSSI_ITERM_SWAP_VECTOR complete;
        t.m->create_sorted_swaps(recorded, complete);
        // The recorded swap comes first and the closing swap second, so index 1 is the added
        // 4698→4696.
        ASSERT_EQ(complete.size(), 2u);
        EXPECT_EQ(complete[1].old_iport_type, drprt_ip(4698));
        EXPECT_EQ(complete[1].new_iport_type, drprt_ip(4696));
        t.m->commit_sorted_swaps(complete, mux);
        t.m->fixup_parameters_for_deferred_atoms(mux, recorded);
        // 4698 moved only in the closing swap, not in the recorded list, so the selection stays at
        // 5.
        EXPECT_EQ(drprt_enum(mux, 3562), 5);
        EXPECT_EQ(drprt_count(t.debug(), "The original iport was not moved, hence parameter was not updated"), 1);
        // 16 lies outside the table's values 3 to 15, so the fixup must report the value as
        // incorrect.
        cga_current_interface()->set_enum_data(mux, drprt_key(3562), 16);
        FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_parameters_for_deferred_atoms(mux, recorded),
                                  "Incorrect value of the CDR_REFCLK_SELECT ENUM");
    }
}

TEST(FtkModuleHssiDrPortRotation, SelectionValuesNameTheirInputs) {
    // Values 3–14 map to 4697, 4696, 4698, 4699 and then 4701–4708; 4700 is named by 15, not by
    // its place in the run.
    const std::pair<int, int> rows[] = {{3, 4697},  {4, 4696},  {5, 4698},  {6, 4699},  {7, 4701},
                                        {8, 4702},  {9, 4703},  {10, 4704}, {11, 4705}, {12, 4706},
                                        {13, 4707}, {14, 4708}, {15, 4700}};
    CUT_TORVIK_HSSI_CLK_SEL_TO_INPUT_PORT_MAPPER mapper;
    for (const auto& [value, port] : rows) {
        // The module's enum-to-input lookup and the mapper's input-to-enum lookup are checked
        // against each other in both directions.
        EXPECT_EQ(FTK_MODULE_HSSI_DR::get_original_cdr_ref_clk_iport_from_enum(value), drprt_ip(port)) << value;
        CDB_CDR_REFCLK_SELECT_ENUM mapped = CDB_CDR_REFCLK_SELECT_UNRECOGNISED;
        mapper.map_from_input_port(CDB_ATOM_DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM, DB_IPORT_CLK, drprt_ip(port), 0,
                                   &mapped);
        EXPECT_EQ(mapped, value) << port;
    }
    // The x1 rules: only 3, 4 and 5 are single sources, each of one input.
    for (int value = 0; value < 60; ++value) {
        const bool single = value >= 3 && value <= 5;
        EXPECT_EQ(FTK_MODULE_HSSI_DR::is_dual_x1_selector(value), !single) << value;
        for (int port : {4767, 4768, 4769}) {
            const bool selects = (value == 3 && port == 4768) || (value == 4 && port == 4767) ||
                                 (value == 5 && port == 4769);
            // An update is needed for any dual value, and for a single value only when the moved
            // input is the one it selects: 3↔4768, 4↔4767, 5↔4769.
            EXPECT_EQ(FTK_MODULE_HSSI_DR::need_to_update_x1_clock_source_sel(drprt_ip(port), value),
                      !single || selects)
                << value << " " << port;
        }
    }
}

TEST(FtkModuleHssiDrPortRotation, RecordedMovesAreClosedIntoOnePermutation) {
    struct CASE {
        std::vector<std::pair<int, int>> recorded;
        std::vector<std::pair<int, int>> closing;
    };
    // Case 2 is the chain 4696→4697→4698, closed by 4698→4696; in case 3 the target-only inputs
    // 4697 and 4698 go back to the source-only inputs 4696 and 4699.
    const CASE cases[] = {
        {{{4696, 4697}, {4697, 4696}}, {}},
        {{{4696, 4697}, {4697, 4698}}, {{4698, 4696}}},
        {{{4696, 4698}, {4699, 4697}}, {{4697, 4696}, {4698, 4699}}},
    };
    DRPRT_SELECTORS t;
    ASSERT_NE(t.m, nullptr);
    for (const CASE& c : cases) {
        FTK_HSSI_ITERM_SWAP_VECTOR recorded;
        // Each swap is given as old port, index 0 and null, then new port, index 0 and null; only
        // the port types vary here.
        for (const auto& [from, to] : c.recorded) recorded.push_back({drprt_ip(from), 0, nullptr, drprt_ip(to), 0, nullptr});
        FTK_HSSI_ITERM_SWAP_VECTOR complete;
        t.m->create_sorted_swaps(recorded, complete);
        // The complete list is the recorded swaps followed by the closing ones, so the closing
        // swaps are read from offset recorded.size().
        ASSERT_EQ(complete.size(), c.recorded.size() + c.closing.size());
        for (size_t k = 0; k < c.closing.size(); ++k) {
            const FTK_HSSI_ITERM_SWAP& swap = complete[c.recorded.size() + k];
            EXPECT_EQ(swap.old_iport_type, drprt_ip(c.closing[k].first)) << k;
            EXPECT_EQ(swap.new_iport_type, drprt_ip(c.closing[k].second)) << k;
        }
    }
    // Two moves target 4697 and none leaves it, so the inputs cannot form one permutation and an
    // error is raised.
    const FTK_HSSI_ITERM_SWAP_VECTOR unpaired = {{drprt_ip(4696), 0, nullptr, drprt_ip(4697), 0, nullptr},
                                                 {drprt_ip(4698), 0, nullptr, drprt_ip(4697), 0, nullptr}};
    FTK_HSSI_ITERM_SWAP_VECTOR complete;
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_sorted_swaps(unpaired, complete),
                              "Incorrect number of ports found during port rotation.");
}

TEST(FtkModuleHssiDrPortRotation, TheCompletionCommitsEveryAtomAndSelectsOnlyForMultiplexers) {
    DRPRT_SELECTORS t;
    ASSERT_NE(t.m, nullptr);
    CDB_ATOM_NODE* mux = t.atom("mux");
    CDB_ATOM_NODE* cgb = t.atom("cgb");
    // The 4698↔4699 pair on the multiplexer and the single 4769→4767 move on the CGB are all
    // recorded, because each target is occupied.
    t.m->move_single_iterm(mux, drprt_ip(4698), 0, drprt_ip(4699), 0);
    t.m->move_single_iterm(mux, drprt_ip(4699), 0, drprt_ip(4698), 0);
    t.m->move_single_iterm(cgb, drprt_ip(4769), 0, drprt_ip(4767), 0);
    // Two atoms have recorded moves; the multiplexer's two moves share one entry.
    ASSERT_EQ(t.m->deferred_iterm_swaps().size(), 2u);
    t.m->post_process_input_rotation_for_deferred_atoms();
    // The completion commits and clears every recorded atom.
    EXPECT_TRUE(t.m->deferred_iterm_swaps().empty());
    EXPECT_EQ(drprt_source(mux, drprt_ip(4699)), "clk_c.8[0]");
    EXPECT_EQ(drprt_source(mux, drprt_ip(4698)), "clk_d.8[0]");
    // 6 names 4699, where clk_c now sits, so the multiplexer's selection followed its selected
    // clock.
    EXPECT_EQ(drprt_enum(mux, 3562), 6);
    // The CGB's terms exchange; its selection is the moves' business, not the completion's.
    EXPECT_EQ(drprt_source(cgb, drprt_ip(4767)), "clk_c.8[0]");
    EXPECT_EQ(drprt_source(cgb, drprt_ip(4769)), "clk_a.8[0]");
    // The completion leaves the CGB's x1 selection at 4, now naming 4767, which holds clk_c.
    EXPECT_EQ(drprt_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL), 4);
    // One un-buffering line per committed atom: two.
    EXPECT_EQ(drprt_count(t.debug(), "Currently un-buffering the following atom  = "), 2);
}

namespace {

// A TX channel whose PLD interface's clock output 5877 feeds a PLL reference-clock select.
DESIGN* drprt_pcs_clock_design() {
    DESIGN_BUILDER b("drprt_pcs_clock", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb");
    CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
    CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "tx_pcs");
    CDB_ATOM_NODE* tx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, "tx_pld");
    // The control-plane bonding parameter of the TX PCS is set to 0 before placement.
    b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    // The chain cgb→ser, tx_pld→tx_pcs→tx_pma→ser puts the channel's blocks in one placement group
    // with the serializer.
    b.connect(cgb, static_cast<DB_OUTPUT_PORT_TYPE>(4190), ser, drprt_ip(3071));
    b.connect(tx_pld, static_cast<DB_OUTPUT_PORT_TYPE>(5818), tx_pcs, drprt_ip(4459));
    CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pma");
    b.connect(tx_pcs, static_cast<DB_OUTPUT_PORT_TYPE>(5535), tx_pma, drprt_ip(4811));
    b.connect(tx_pma, static_cast<DB_OUTPUT_PORT_TYPE>(5861), ser, drprt_ip(4459));
    // The select's IQ clock starts on tx_pld's clock output, printed below as "tx_pld.5877[0]".
    b.connect(tx_pld, DB_OPORT_TX_PLD_CLK, b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "sel"), DB_IPORT_IQTXRXCLK);
    return b.take();
}

// Climbs to the outermost cell; a null cell stays null, and a top cell is returned as is.
FPP_CELL* drprt_top(FPP_CELL* cell) {
    while (cell != nullptr && cell->parent() != nullptr) cell = cell->parent();
    return cell;
}

}  // namespace

// With the route taken through the other member's output, the select is re-driven from the atom
// placed there; with nothing placed there, an error is raised and the netlist is unchanged.
TEST(FtkModuleHssiDrPortRotation, AnIqClockRoutedOutOfTheOtherMemberIsReDrivenFromItsAtom) {
    for (bool atom_at_output : {true, false}) {
        SCOPED_TRACE(atom_at_output);
        DRPRT_FIXTURE t("DRL8H", drprt_pcs_clock_design());
        ASSERT_NE(t.m, nullptr);
        // Places the whole channel group by its top cell, found from the serializer's cell.
        FPP_CELL* channel = drprt_top(t.f.design()->get_cell_by_payload(t.atom("ser")->get_id()));
        // Uses the second location of the channel's type, so the group's layout is fixed before
        // the select is placed.
        ASSERT_TRUE(fpp_std_place(channel, t.f.device()->locations(channel->type()).at(1), false, true));
        // The select's PLL group on the first location its clock routes to.
        FPP_CELL* group = drprt_top(t.f.design()->get_cell_by_payload(t.atom("sel")->get_id()));
        bool routed = false;
        // Tries each location of the group's type and keeps the first where some link into the
        // group is routed; each failed location is unplaced again.
        for (FPP_LOCATION* loc : t.f.device()->locations(group->type())) {
            if (!fpp_std_place(group, loc, false, true)) continue;
            for (const FPP_LINK* link : t.f.design()->links())
                routed = routed || (drprt_top(link->dst()) == group && fpp_is_link_routed(link));
            if (routed) break;
            fpp_std_unplace(group, loc);
        }
        ASSERT_TRUE(routed);
        CDB_ATOM_NODE* select = t.atom("sel");
        if (!atom_at_output) {
            // Nothing sits at the output the route takes, and no atom is made for it.
            FPP_CELL* tx_pma = t.f.design()->get_cell_by_payload(t.atom("tx_pma")->get_id());
            // Unplacing tx_pma leaves no atom at the output the route uses.
            ASSERT_TRUE(fpp_std_unplace(tx_pma, tx_pma->location()));
            FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_netlist_for_output_port_rotation(),
                                      "FTK_MODULE_HSSI::fixup_netlist_for_link_routing_in_output_port_rotation() "
                                      "does not support creating new atoms when doing output port rotation");
            // After the error the select is still driven from tx_pld.
            EXPECT_EQ(drprt_source(select, DB_IPORT_IQTXRXCLK), "tx_pld.5877[0]");
            continue;
        }
        t.m->fixup_netlist_for_output_port_rotation();
        // The select now takes its clock from tx_pma's 5863, the output the route leaves through.
        EXPECT_EQ(drprt_source(select, DB_IPORT_IQTXRXCLK), "tx_pma.5863[0]");
        EXPECT_EQ(drprt_count(t.debug(), "needs its oterms rotated to match placement"), 1);
    }
}
