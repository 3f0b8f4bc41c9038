// Input-term swaps of the Torvik transceiver module after routing, and the selection
// parameters that follow the moved inputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"

namespace {

using SW_SWAPS = FTK_MODULE_HSSI::ITERM_SWAP_VECTOR;

// Casts a raw number to the port enum so tests can name ports that have no symbolic constant;
// sw_key does the same for the enum keys that param reads back.
DB_INPUT_PORT_TYPE sw_port(int number) { return static_cast<DB_INPUT_PORT_TYPE>(number); }
CGA_ENUM_DATA_ENUM sw_key(int number) { return static_cast<CGA_ENUM_DATA_ENUM>(number); }

// Reference-clock inputs A to D of the CDR multiplexer, and the x1 inputs of the clock
// generation block with the single selection of each.
const DB_INPUT_PORT_TYPE SW_A = sw_port(4696);  // selected by 4
const DB_INPUT_PORT_TYPE SW_B = sw_port(4697);  // 3
const DB_INPUT_PORT_TYPE SW_C = sw_port(4698);  // 5
const DB_INPUT_PORT_TYPE SW_D = sw_port(4699);  // 6
// No atom in sw_design connects this port, so a move onto it finds an empty target and is carried
// out at once rather than recorded.
const DB_INPUT_PORT_TYPE SW_FREE = sw_port(4704);
const DB_INPUT_PORT_TYPE SW_X1_4767 = sw_port(4767);
const DB_INPUT_PORT_TYPE SW_X1_4768 = sw_port(4768);
const DB_INPUT_PORT_TYPE SW_X1_4769 = sw_port(4769);
const DB_INPUT_PORT_TYPE SW_X1_5978 = sw_port(5978);
const DB_INPUT_PORT_TYPE SW_X1_5979 = sw_port(5979);

// Each test builds its own fixture and uses separate multiplexers within it: mux0 for the move
// kinds, mux1 to mux4 for the rotation cases, mux1 to mux3 for selections, and mux4 for the
// mappings.
constexpr int SW_NUM_MUXES = 8;

// Multiplexers whose four first reference clocks come from four clock pins, selecting
// input A; clock generation blocks fed on x1 inputs by the same pins; an LC PLL with a
// reference clock and an alternate one tied to ground; an auxiliary block.
DESIGN* sw_design() {
    DESIGN_BUILDER b("swaps", DEV_FAMILY_TORVIK);
    std::vector<CDB_ATOM_NODE*> clocks;
    for (const char* name : {"clk_a", "clk_b", "clk_c", "clk_d"})
        clocks.push_back(b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, name));
    // Every multiplexer gets clk_a to clk_d on A to D, so all four reference-clock ports are
    // occupied. That is what makes a move between them recorded instead of immediate. Port 4700 is
    // added with no driver, which gives the no-source case.
    for (int i = 0; i < SW_NUM_MUXES; ++i) {
        CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, ("mux" + std::to_string(i)).c_str());
        const DB_INPUT_PORT_TYPE ports[] = {SW_A, SW_B, SW_C, SW_D};
        for (int k = 0; k < 4; ++k) b.connect(clocks[static_cast<size_t>(k)], DB_OPORT_COMBOUT, mux, ports[k]);
        b.input(mux, sw_port(4700));
        // Each multiplexer starts with selection 4, which is input A.
        b.set_enum(mux, sw_key(3562), 4);
    }
    // driven[k] is fed by clocks[k], so a row may list at most four ports; for example, cgb_gen3
    // gets clk_a on 4768, clk_b on 5979, clk_c on 4769 and clk_d on 5978.
    struct CGB_ROW {
        const char* name;
        int x1_sel;
        std::vector<DB_INPUT_PORT_TYPE> driven;
    };
    const CGB_ROW cgbs[] = {
        {"cgb_single", 4, {SW_X1_4767, SW_X1_4768, SW_X1_4769}},
        {"cgb_gen3", 21, {SW_X1_4768, SW_X1_5979, SW_X1_4769, SW_X1_5978}},
        {"cgb_gen2", 21, {SW_X1_4768, SW_X1_4769}},
        {"cgb_bonded", 4, {SW_X1_4767}},
    };
    for (const CGB_ROW& row : cgbs) {
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, row.name);
        for (size_t k = 0; k < row.driven.size(); ++k)
            b.connect(clocks[k], DB_OPORT_COMBOUT, cgb, row.driven[k]);
        b.set_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, row.x1_sel);
    }
    // cgb_bonded also gets clk_b on bundle port 4773, the port that move_bundle_iterm moves later.
    CDB_ATOM_NODE* bonded = b.atom("cgb_bonded");
    b.connect(clocks[1], DB_OPORT_COMBOUT, bonded, sw_port(4773));
    CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    b.connect(clocks[0], DB_OPORT_COMBOUT, lc, DB_IPORT_LC_PLL_REFCLK);
    // The alternate reference clock is grounded, so a move onto it exchanges with ground, the one
    // exchange the module accepts on an occupied port.
    b.tie_to_gnd(lc, DB_IPORT_LC_PLL_REFCLK_ALT);
    // PLDCLK is driven by a real clock, so a move onto it hits the internal error in the first
    // test.
    b.connect(clocks[1], DB_OPORT_COMBOUT, lc, DB_IPORT_LC_PLL_PLDCLK);
    CDB_ATOM_NODE* aux = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux");
    b.connect(clocks[0], DB_OPORT_COMBOUT, aux, DB_IPORT_PMA_AUX_REFCLK);
    return b.take();
}

// The strip's compile runs the clock and transceiver modules' stages, as a fit does.
struct SW_FIXTURE {
    // A fresh environment per fixture means each test starts from the unmoved netlist; refresh
    // hands back the module, which every test checks for null before use.
    SW_FIXTURE() : env(-1, sw_design()) { m = env.refresh(); }
    CDB_ATOM_NODE* atom(const std::string& name) const {
        return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str());
    }
    CDB_ATOM_NODE* mux(int i) const { return atom("mux" + std::to_string(i)); }
    // The clock pin driving the port; "-" when undriven, "(none)" without a term.
    std::string src(const std::string& name, DB_INPUT_PORT_TYPE port) const {
        // Three outcomes: no term on the port gives "(none)", a term without a source gives "-",
        // otherwise the driving atom's hierarchical path.
        const CDB_ATOM_ITERM* iterm = atom(name)->get_input_term_by_type(port);
        if (iterm == nullptr) return "(none)";
        if (iterm->get_source() == nullptr) return "-";
        return iterm->get_source()->get_my_node()->get_string_hpath();
    }
    int param(const std::string& name, int key) const {
        // If nothing is written, the starting value -1 comes back, and the cgb_bonded sweep relies
        // on that to show a key was never set.
        int value = -1;
        cga_current_interface()->get_enum_data(atom(name), sw_key(key), &value);
        return value;
    }
    const SW_SWAPS* recorded(const std::string& name) const {
        // The module's map is keyed by the atom's id as an int; a null result means no move on
        // that atom has been recorded.
        auto it = m->deferred_iterm_swaps().find(static_cast<int>(atom(name)->get_id()));
        return it == m->deferred_iterm_swaps().end() ? nullptr : &it->second;
    }
    // Fixes up the parameters from the recorded swaps and commits the completed list.
    void settle(const std::string& name) {
        // Dereferenced without a check, so only call settle after a move was recorded. The fix-up
        // gets the recorded moves without the closing swaps: mux2's {A->C} completes to {A->C,
        // C->A}, yet selection 4 becomes 5 from A->C alone, and only then is the completed list
        // committed.
        const SW_SWAPS swaps = *recorded(name);
        SW_SWAPS completed;
        m->create_sorted_swaps(swaps, completed);
        m->fixup_parameters_for_deferred_atoms(atom(name), swaps);
        m->commit_sorted_swaps(completed, atom(name));
    }

    FTK_TEST_HSSI_STRIP_ENV env;
    FTK_MODULE_HSSI* m = nullptr;
};

// Only the port types are filled; the terms are null and the indices zero. That is enough for the
// port checks in create_sorted_swaps and for the parameter fix-ups fed these swaps here.
FTK_HSSI_ITERM_SWAP sw_swap(DB_INPUT_PORT_TYPE from, DB_INPUT_PORT_TYPE to) {
    return {from, 0, nullptr, to, 0, nullptr};
}

}  // namespace

TEST(FtkModuleHssiItermSwaps, MovesAreImmediateOrRecorded) {
    SW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    CDB_ATOM_NODE* mux = t.mux(0);
    ASSERT_EQ(mux->get_atom_type(), CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM);

    // No source: nothing moves, nothing is recorded.
    t.m->move_single_iterm(mux, sw_port(4700), 0, SW_A, 0);
    EXPECT_EQ(t.recorded("mux0"), nullptr);
    EXPECT_EQ(t.src("mux0", SW_A), "clk_a");

    // A free target takes the term at once, even from a deferred port.
    t.m->move_single_iterm(mux, SW_D, 0, SW_FREE, 0);
    // D is occupied and deferred, but SW_FREE is empty, so the term moves at once: D is left with
    // no term at all, and the moved term reports SW_FREE as its usage.
    EXPECT_EQ(t.recorded("mux0"), nullptr);
    EXPECT_EQ(t.src("mux0", SW_FREE), "clk_d");
    EXPECT_EQ(t.src("mux0", SW_D), "(none)");
    EXPECT_EQ(mux->get_input_term_by_type(SW_FREE)->get_any_usage_as(), SW_FREE);

    // An occupied target is recorded and the netlist waits.
    t.m->move_single_iterm(mux, SW_A, 0, SW_B, 0);
    // B is held by clk_b, so A->B is only recorded. The entry keeps A's and B's own terms, and
    // both ports keep their sources until a commit.
    ASSERT_NE(t.recorded("mux0"), nullptr);
    ASSERT_EQ(t.recorded("mux0")->size(), 1u);
    EXPECT_EQ(t.recorded("mux0")->front().old_iterm, mux->get_input_term_by_type(SW_A));
    EXPECT_EQ(t.recorded("mux0")->front().new_iterm, mux->get_input_term_by_type(SW_B));
    EXPECT_EQ(t.src("mux0", SW_A), "clk_a");
    EXPECT_EQ(t.src("mux0", SW_B), "clk_b");

    // Off the deferred ports an occupied target is exchanged: allowed onto ground only.
    CDB_ATOM_NODE* lc = t.atom("lc");
    // The PLL's ports are not deferred, so the occupied but grounded REFCLK_ALT is exchanged:
    // clk_a lands on ALT and ground on REFCLK.
    t.m->move_single_iterm(lc, DB_IPORT_LC_PLL_REFCLK, 0, DB_IPORT_LC_PLL_REFCLK_ALT, 0);
    EXPECT_EQ(t.src("lc", DB_IPORT_LC_PLL_REFCLK_ALT), "clk_a");
    EXPECT_TRUE(lc->get_input_term_by_type(DB_IPORT_LC_PLL_REFCLK)->is_logical_gnd());
    // PLDCLK carries clk_b, neither free nor ground, so the assertion on new_iterm fires.
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->move_single_iterm(lc, DB_IPORT_LC_PLL_REFCLK_ALT, 0, DB_IPORT_LC_PLL_PLDCLK, 0),
        "!cdb_is_connected(new_iterm) || new_iterm->is_logical_gnd()");
    // Only mux0's list exists; neither PLL move added one.
    EXPECT_EQ(t.m->deferred_iterm_swaps().size(), 1u);
}

TEST(FtkModuleHssiItermSwaps, RecordedSwapsCompleteToAPermutation) {
    SW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    struct CASE {
        std::vector<std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE>> moves;
        std::vector<std::pair<DB_INPUT_PORT_TYPE, DB_INPUT_PORT_TYPE>> closing;
        // The pins on A, B, C, D after the commit.
        std::vector<std::string> after;
    };
    // Closing swaps are what completion appends to turn the moves into a permutation. In the third
    // case, A->B and B->C leave C's term with nowhere to go, so C->A is added, giving clk_c,
    // clk_a, clk_b on A, B, C. The fourth case closes A->D and C->B into one cycle with B->A and
    // D->C.
    const CASE cases[] = {
        {{{SW_A, SW_B}, {SW_B, SW_A}}, {}, {"clk_b", "clk_a", "clk_c", "clk_d"}},
        {{{SW_A, SW_B}}, {{SW_B, SW_A}}, {"clk_b", "clk_a", "clk_c", "clk_d"}},
        {{{SW_A, SW_B}, {SW_B, SW_C}}, {{SW_C, SW_A}}, {"clk_c", "clk_a", "clk_b", "clk_d"}},
        {{{SW_A, SW_D}, {SW_C, SW_B}}, {{SW_B, SW_A}, {SW_D, SW_C}}, {"clk_b", "clk_c", "clk_d", "clk_a"}},
    };
    // Starting at 1 gives each case its own multiplexer, mux1 to mux4; the increment happens after
    // the name is built.
    int i = 1;
    for (const CASE& c : cases) {
        SCOPED_TRACE(i);
        const std::string name = "mux" + std::to_string(i);
        CDB_ATOM_NODE* mux = t.mux(i++);
        for (const auto& [from, to] : c.moves) t.m->move_single_iterm(mux, from, 0, to, 0);
        ASSERT_NE(t.recorded(name), nullptr);
        SW_SWAPS completed;
        t.m->create_sorted_swaps(*t.recorded(name), completed);
        // The completed list holds the moves in their order, followed by the closing swaps.
        ASSERT_EQ(completed.size(), c.moves.size() + c.closing.size());
        for (size_t k = 0; k < c.closing.size(); ++k) {
            const FTK_HSSI_ITERM_SWAP& closing = completed[c.moves.size() + k];
            EXPECT_EQ(closing.old_iport_type, c.closing[k].first);
            EXPECT_EQ(closing.new_iport_type, c.closing[k].second);
            EXPECT_EQ(closing.old_iterm, mux->get_input_term_by_type(c.closing[k].first));
        }
        t.m->commit_sorted_swaps(completed, mux);
        const std::vector<std::string> after = {t.src(name, SW_A), t.src(name, SW_B), t.src(name, SW_C),
                                                t.src(name, SW_D)};
        EXPECT_EQ(after, c.after);
        // After the commit, every term reports its own port as usage, including terms that arrived
        // from another port.
        for (DB_INPUT_PORT_TYPE port : {SW_A, SW_B, SW_C, SW_D})
            EXPECT_EQ(mux->get_input_term_by_type(port)->get_any_usage_as(), port);
    }

    SW_SWAPS completed;
    // A is moved twice, so the ports do not pair up one to one.
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_sorted_swaps(SW_SWAPS{sw_swap(SW_A, SW_B), sw_swap(SW_A, SW_C)}, completed),
                              "Incorrect number of ports found during port rotation.");
    FTK_HSSI_ITERM_SWAP swap{};
    // The only recorded swap starts at A, so closing from C finds no matching port type.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI::create_iterm_swap(SW_C, SW_A, SW_SWAPS{sw_swap(SW_A, SW_B)}, swap),
                              "Found mis-match in port types during port rotation.");
}

TEST(FtkModuleHssiItermSwaps, MultiplexerSelectionFollowsItsSelectedInput) {
    SW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    // mux1 rotates inputs it does not select; mux2 rotates the selected A onto C.
    t.m->move_single_iterm(t.mux(1), SW_B, 0, SW_C, 0);
    t.m->move_single_iterm(t.mux(2), SW_A, 0, SW_C, 0);
    // At an immediate move a buffered multiplexer keeps its selection for the deferred step.
    t.m->fixup_atom_parameters_for_iterm_rotation(t.mux(2), SW_A, SW_C);
    // mux2 has a recorded swap, so the immediate fix-up leaves the selection at 4 for the deferred
    // step.
    EXPECT_EQ(t.param("mux2", 3562), 4);
    t.settle("mux1");
    t.settle("mux2");
    // mux1 moved B onto C; neither is the selected A, so 4 stays.
    EXPECT_EQ(t.param("mux1", 3562), 4);
    // A went to C, whose selection value is 5.
    EXPECT_EQ(t.param("mux2", 3562), 5);
    EXPECT_EQ(t.src("mux2", SW_C), "clk_a");

    // Unbuffered, the immediate move sets it from the new input.
    t.m->fixup_atom_parameters_for_iterm_rotation(t.mux(3), SW_A, SW_D);
    // mux3 has no recorded list, so the fix-up writes D's value, 6, straight away.
    EXPECT_EQ(t.param("mux3", 3562), 6);
    // An x1 port is not one of the multiplexer's reference-clock inputs.
    FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_atom_parameters_for_iterm_rotation(t.mux(3), SW_A, SW_X1_4767),
                              "Unrecognised port type");
}

TEST(FtkModuleHssiItermSwaps, ClockGenerationBlockSelections) {
    SW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    struct CASE {
        const char* cgb;
        int x1_sel;
        SW_SWAPS swaps;
        int expected;
    };
    // 4 = single 4767, 3 = single 4768, 5 = single 4769; 21 = Gen2 4768 with Gen3 5979,
    // 40 = 4769 with 5979, 41 = 4769 with 5978.
    const CASE cases[] = {
        {"cgb_single", 4, {sw_swap(SW_X1_4768, SW_X1_4769)}, 4},
        {"cgb_single", 4, {sw_swap(SW_X1_4767, SW_X1_4768)}, 3},
        {"cgb_gen3", 21, {sw_swap(SW_X1_4768, SW_X1_4769), sw_swap(SW_X1_5979, SW_X1_5978)}, 41},
        {"cgb_gen3", 21, {sw_swap(SW_X1_4768, SW_X1_4769)}, 40},
        {"cgb_gen3", 21, {sw_swap(SW_X1_4767, SW_X1_4769)}, 21},
        {"cgb_gen2", 21, {sw_swap(SW_X1_5979, SW_X1_5978)}, 21},
        {"cgb_gen2", 21, {sw_swap(SW_X1_4768, SW_X1_4769)}, 40},
    };
    // Each case rewrites the x1 selection first, so cases on the same atom do not carry results
    // forward. For example, cgb_gen3 at 21 (4768 with 5979): moving 4768 to 4769 alone gives 40,
    // also moving 5979 to 5978 gives 41, and moving 4767, which neither half uses, leaves 21.
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.cgb) + " " + std::to_string(c.expected));
        ASSERT_TRUE(cga_current_interface()->set_enum_data(t.atom(c.cgb), CGA_ENUM_X1_CLOCK_SOURCE_SEL, c.x1_sel));
        // The hand-made swaps go straight to the fix-up; nothing is recorded or committed, so the
        // connections stay as built.
        t.m->fixup_parameters_for_deferred_atoms(t.atom(c.cgb), c.swaps);
        EXPECT_EQ(t.param(c.cgb, 3593), c.expected);
    }
    // A Gen2 input moved where no dual selection keeps the Gen3 half.
    ASSERT_TRUE(cga_current_interface()->set_enum_data(t.atom("cgb_gen2"), CGA_ENUM_X1_CLOCK_SOURCE_SEL, 21));
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->fixup_parameters_for_deferred_atoms(t.atom("cgb_gen2"), SW_SWAPS{sw_swap(SW_X1_4768, SW_X1_5978)}),
        "Unrecognised port type");

    // A recorded move keeps the immediate fix-up off the x1 selection.
    CDB_ATOM_NODE* single = t.atom("cgb_single");
    ASSERT_TRUE(cga_current_interface()->set_enum_data(single, CGA_ENUM_X1_CLOCK_SOURCE_SEL, 4));
    // 4768 is held by clk_b, so the move is recorded.
    t.m->move_single_iterm(single, SW_X1_4767, 0, SW_X1_4768, 0);
    t.m->fixup_atom_parameters_for_iterm_rotation(single, SW_X1_4767, SW_X1_4768);
    // Because the move is recorded, the immediate fix-up leaves the value at 4.
    EXPECT_EQ(t.param("cgb_single", 3593), 4);
    t.settle("cgb_single");
    // Settling applies 4767 moved onto 4768, giving 3, and the commit then exchanges clk_a and
    // clk_b between the two ports.
    EXPECT_EQ(t.param("cgb_single", 3593), 3);
    EXPECT_EQ(t.src("cgb_single", SW_X1_4768), "clk_a");
    EXPECT_EQ(t.src("cgb_single", SW_X1_4767), "clk_b");

    // Unbuffered, the x1 move is written at once; a bonded bundle writes the xN selection.
    CDB_ATOM_NODE* bonded = t.atom("cgb_bonded");
    t.m->fixup_atom_parameters_for_iterm_rotation(bonded, SW_X1_4767, SW_X1_4769);
    // cgb_bonded has no recorded list, so the x1 fix-up from 4767 to 4769 writes 5 at once.
    EXPECT_EQ(t.param("cgb_bonded", 3593), 5);
    t.m->move_bundle_iterm(bonded, sw_port(4773), sw_port(4774));
    t.m->fixup_atom_parameters_for_iterm_rotation(bonded, sw_port(4773), sw_port(4774));
    // The bundle fix-up writes key 3594 from the target port: 4774 gives 3.
    EXPECT_EQ(t.param("cgb_bonded", 3594), 3);
    EXPECT_EQ(t.src("cgb_bonded", sw_port(4774)), "clk_b");
    // The value depends only on the target: 4773 gives 1, 4775 gives 2, 4776 gives 0.
    for (const auto& [to, xn] : {std::pair{4773, 1}, {4775, 2}, {4776, 0}}) {
        t.m->fixup_atom_parameters_for_iterm_rotation(bonded, sw_port(4774), sw_port(to));
        EXPECT_EQ(t.param("cgb_bonded", 3594), xn) << to;
    }
    // 4778 is not a source port the bundle fix-up recognises.
    FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_atom_parameters_for_iterm_rotation(bonded, sw_port(4778), sw_port(4774)),
                              "Unrecognised port type");
}

TEST(FtkModuleHssiItermSwaps, PllAndAuxiliarySelectionsAndLogicalToPhysicalParameters) {
    SW_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    CDB_ATOM_NODE* lc = t.atom("lc");
    CDB_ATOM_NODE* aux = t.atom("aux");
    t.m->fixup_atom_parameters_for_iterm_rotation(lc, DB_IPORT_LC_PLL_REFCLK, DB_IPORT_LC_PLL_REFCLK_ALT);
    // Moving the reference clock onto the alternate input sets key 7317 to 1.
    EXPECT_EQ(t.param("lc", 7317), 1);
    t.m->fixup_atom_parameters_for_iterm_rotation(aux, DB_IPORT_PMA_AUX_REFCLK, DB_IPORT_PMA_AUX_CAL_CLK);
    EXPECT_EQ(t.param("aux", 3557), 1);
    // 3560 is not a port that the PLL fix-up handles.
    FTK_EXPECT_INTERNAL_ERROR(t.m->fixup_atom_parameters_for_iterm_rotation(lc, DB_IPORT_LC_PLL_REFCLK, sw_port(3560)),
                              "Unrecognised port type");
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->fixup_atom_parameters_for_iterm_rotation(aux, DB_IPORT_PMA_AUX_REFCLK, DB_IPORT_DATAIN),
        "Unrecognised port type");
    // A combinational cell is neither a transceiver multiplexer, a clock generation block, a PLL
    // nor an auxiliary block.
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->fixup_atom_parameters_for_iterm_rotation(t.atom("clk_a"), DB_IPORT_DATAA, DB_IPORT_DATAB),
        "Unrecognised atom type");

    // The multiplexer's logical A now on physical B: A's parameter holds B's selection.
    CDB_ATOM_NODE* mux = t.mux(4);
    // Before any mapping, physical B is not marked as set.
    EXPECT_FALSE(t.m->logical_to_physical_mapping_already_set(mux, SW_B));
    t.m->set_logical_to_physical_mapping(mux, SW_A, SW_B);
    // The key written belongs to logical A (7219), and the value 3 is B's selection, matching the
    // table below where 3 maps back to port 4697.
    EXPECT_EQ(t.param("mux4", 7219), 3);
    EXPECT_TRUE(t.m->logical_to_physical_mapping_already_set(mux, SW_B));
    // Physical B is written once (C's entry keeps its creation value, unused); C, first
    // seen, is written.
    t.m->set_logical_to_physical_mapping(mux, SW_C, SW_B);
    // B was already written, so the call does nothing and C's key keeps its creation value.
    EXPECT_EQ(t.param("mux4", 7194), CDB_CDR_REFCLK_SELECT_UNUSED);
    t.m->set_logical_to_physical_mapping(mux, SW_C, SW_C);
    // C is seen as a physical port for the first time, so its selection value, 5, is written.
    EXPECT_EQ(t.param("mux4", 7194), 5);

    CDB_ATOM_NODE* cgb = t.atom("cgb_bonded");
    // The bundle mapping marks 4774 as set without writing any of the swept keys.
    t.m->set_logical_to_physical_mapping(cgb, sw_port(4773), sw_port(4774));
    t.m->set_logical_to_physical_mapping(cgb, SW_X1_4767, SW_X1_5979);
    // Logical x1 4767 on physical 5979 writes 11 to key 7295.
    EXPECT_EQ(t.param("cgb_bonded", 7295), 11);
    EXPECT_TRUE(t.m->logical_to_physical_mapping_already_set(cgb, sw_port(4774)));
    // Every other key from 7194 to 7297 reads back param's -1, so only 7295 was written on this
    // atom.
    for (int key = 7194; key <= 7297; ++key) {
        if (key != 7295) {
            EXPECT_EQ(t.param("cgb_bonded", key), -1) << key;
        }
    }

    // Other atoms are passed over.
    t.m->set_logical_to_physical_mapping(lc, DB_IPORT_LC_PLL_REFCLK, DB_IPORT_LC_PLL_REFCLK_ALT);
    // The mapping call on the PLL is passed over silently, but the already-set query asserts that
    // the atom is a multiplexer or a clock generation block.
    FTK_EXPECT_INTERNAL_ERROR(t.m->logical_to_physical_mapping_already_set(lc, DB_IPORT_LC_PLL_REFCLK),
                              "atom_type == CDB_ATOM_TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_ENUM || atom_type == "
                              "CDB_ATOM_TORVIK_HSSI_PMA_TX_CGB_ENUM");
}

TEST(FtkModuleHssiItermSwaps, ValueTables) {
    // Each selection value maps back to the port it selects: 3 and 4 give B and A, 5 and 6 give C
    // and D, and 15 gives 4700, the multiplexer input left undriven in sw_design.
    const std::pair<int, int> selected[] = {{3, 4697}, {4, 4696}, {5, 4698}, {6, 4699}, {7, 4701},
                                            {8, 4702}, {9, 4703}, {10, 4704}, {11, 4705}, {12, 4706},
                                            {13, 4707}, {14, 4708}, {15, 4700}};
    for (const auto& [value, port] : selected)
        EXPECT_EQ(FTK_MODULE_HSSI::get_original_cdr_ref_clk_iport_from_enum(value), port) << value;
    // Value 2 lies below the table.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI::get_original_cdr_ref_clk_iport_from_enum(2),
                              "Incorrect value of the CDR_REFCLK_SELECT ENUM");
    // Port 4700 maps to key 7204 and port 5979 to key 7296; bundle port 4774 has no key.
    EXPECT_EQ(FTK_MODULE_HSSI::get_enum_to_change_from_iport(sw_port(4700)), 7204);
    EXPECT_EQ(FTK_MODULE_HSSI::get_enum_to_change_from_iport(sw_port(5979)), 7296);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_HSSI::get_enum_to_change_from_iport(sw_port(4774)),
                              "Incorrect/Unsupported value for the input-port-type.");
    for (int value : {3, 4, 5, 11, 12}) EXPECT_FALSE(FTK_MODULE_HSSI::is_dual_x1_selector(value)) << value;
    // 21 and 41 are the dual x1 selections used in the clock generation block cases.
    for (int value : {2, 10, 21, 41}) EXPECT_TRUE(FTK_MODULE_HSSI::is_dual_x1_selector(value)) << value;
    EXPECT_TRUE(FTK_MODULE_HSSI::is_bonding_port_on_tx_cgb(sw_port(4796)));
    EXPECT_FALSE(FTK_MODULE_HSSI::is_bonding_port_on_tx_cgb(sw_port(4771)));
    // Both a multiplexer input (4708) and the Gen3 x1 port are marked for post-processing; 4771
    // and bundle port 4773 are not.
    EXPECT_TRUE(FTK_MODULE_HSSI::port_needs_post_processing(sw_port(4708)));
    EXPECT_TRUE(FTK_MODULE_HSSI::port_needs_post_processing(SW_X1_5979));
    EXPECT_FALSE(FTK_MODULE_HSSI::port_needs_post_processing(sw_port(4771)));
    EXPECT_FALSE(FTK_MODULE_HSSI::port_needs_post_processing(sw_port(4773)));
}
