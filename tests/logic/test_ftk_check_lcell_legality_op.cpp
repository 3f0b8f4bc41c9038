/*
 * Drives FTK_CHECK_LCELL_LEGALITY_OP on small TORVIK netlists and checks its pass or fail result,
 * the FTK debug lines it writes, and the error messages it posts. Carry chains are checked in
 * consecutive pairs of cells plus any odd last cell. An illegal chain posts one top message with a
 * sub-message per failing pair or single cell, and each sub-message carries the rule reasons.
 * Further tests cover the list of location-constrained cells, the lutmask remap regression mode
 * that dumps equations into a folder, and output_equations writing sub-equations ahead of the
 * equation.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/logic/ftk_check_lcell_legality_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_eqn.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {


// Builds the full text of an ALM placement sub-message for one rule reason, as posted beneath a
// failing pair or single cell.
std::string illegality(const char* reason) {
    return stl_sprintf("Can't place combinational or register nodes in Adaptive Logic Module (ALM): %s", reason);
}

// A test adds atoms to m_design, then calls check(), which hands the design to a new
// FTK_TEST_COMPILE and runs the prefit check. capture() and has_line() read that compile's output,
// so they work only after check() has run or after a test has set m_compile itself.
class CheckLcellLegality : public ::testing::Test {
protected:
    // Runs the check on the design built so far.
    bool check() {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_design.take());
        FTK_CHECK_LCELL_LEGALITY_OP op(m_compile->setup());
        return op.check_netlist_lcells_prefit();
    }
    FTK_TEST_CAPTURE& capture() { return m_compile->capture(); }
    // Matches whole lines only, leading tabs included, among the debug texts filed under FTK.
    // Substring checks use capture().has_debug_line_containing instead.
    bool has_line(const std::string& line) {
        const std::vector<std::string> lines = capture().debug_texts("FTK");
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Cells i and j of a chain get new, distinct signals on datac.
    void drive_datac(const std::vector<CDB_ATOM_NODE*>& chain, std::initializer_list<int> cells) {
        for (int i : cells) {
            // m_inputs keeps names unique across calls: a first call with cells {2, 3} makes
            // inputs c2_0 and c3_1, and a second call with {0} makes c0_2.
            m_design.drive(m_design.add_input(stl_sprintf("c%d_%d", i, m_inputs++).c_str()), chain[i], DB_IPORT_DATAC);
        }
    }

    FTK_TEST_LOGIC_DESIGN m_design;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    int m_inputs = 0;
};

TEST_F(CheckLcellLegality, NothingToCheckPasses) {
    // A lone lcell is neither location-constrained nor part of a carry chain. The check passes,
    // reports zero chains, prints no length stats and posts no messages.
    m_design.add_lcell("plain");
    EXPECT_TRUE(check());
    EXPECT_TRUE(has_line("\t\tNo location-constrained lcells to check."));
    EXPECT_TRUE(has_line("\t\t\t\tChecked 0 carry chains, 0 of which were illegal."));
    EXPECT_FALSE(capture().has_debug_line_containing("Chain Length Stats"));
    EXPECT_TRUE(capture().records().empty());
}

TEST_F(CheckLcellLegality, LegalChainIsTestedInPairsAndCounted) {
    // The three cells are checked as the pair (0, 1) and the odd cell 2. All are legal, so one
    // chain is counted, and shortest, average and longest are all 3.
    m_design.add_carry_chain("sum", 3);
    EXPECT_TRUE(check());
    EXPECT_TRUE(has_line("\t\tNow checking legality of implied ALM placement due to carry chains..."));
    EXPECT_TRUE(has_line("\t\t\t\tChecked 1 carry chains, 0 of which were illegal."));
    EXPECT_TRUE(has_line("\t\t\t\t\t\tChain Length Stats: Shortest: 3 combs, Average: 3.00 combs, Longest: 3 combs"));
    EXPECT_TRUE(capture().records().empty());
}

TEST_F(CheckLcellLegality, ConflictingPairPostsOneChainErrorWithItsReasons) {
    const std::vector<CDB_ATOM_NODE*> chain = m_design.add_carry_chain("sum", 4);
    // Cells 3 and 4 share an ALM: different shared-arithmetic modes and five signals
    // on dataa to datac.
    chain[2]->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    drive_datac(chain, {2, 3});
    EXPECT_FALSE(check());

    const std::vector<MSG_RECORD> records = capture().records();
    ASSERT_EQ(records.size(), 1u);
    const MSG_RECORD& top = records[0];
    // The top record names the chain by its first cell and lists only that cell's atom id. The
    // pair sub-message lists both cells' ids.
    EXPECT_EQ(top.number, 184003u);
    EXPECT_EQ(top.type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(top.text, "Can't place carry chain that starts with node \"sum[0]\"");
    EXPECT_EQ(top.identifier, "EFTK_FTK_DECLARE_ILLEGAL_CHAIN");
    EXPECT_EQ(top.atom_ids, std::vector<unsigned>{chain[0]->get_id()});
    ASSERT_EQ(top.sub_messages.size(), 1u);
    const MSG_RECORD& half = top.sub_messages[0];
    EXPECT_EQ(half.number, 184005u);
    EXPECT_EQ(half.text,
              "Can't place combinational node \"sum[2]\" and combinational node \"sum[3]\" in the same ALM -- nodes "
              "appear consecutively in a carry chain");
    EXPECT_EQ(half.atom_ids, (std::vector<unsigned>{chain[2]->get_id(), chain[3]->get_id()}));
    ASSERT_EQ(half.sub_messages.size(), 2u);
    EXPECT_EQ(half.sub_messages[0].number, 184006u);
    EXPECT_EQ(half.sub_messages[0].text, illegality(FTK_TEST_LCELL_R_SHARED_ARITH));
    EXPECT_EQ(half.sub_messages[1].number, 184006u);
    EXPECT_EQ(half.sub_messages[1].text, illegality(FTK_TEST_LCELL_R_ARITH4));
    EXPECT_TRUE(has_line("\t\t\t\tChecked 1 carry chains, 1 of which were illegal."));
}

TEST_F(CheckLcellLegality, EachIllegalChainIsPostedOnItsOwnWithItsHalvesInChainOrder) {
    const std::vector<CDB_ATOM_NODE*> first = m_design.add_carry_chain("x", 4);
    // Shared arithmetic on cells 0 and 2 only puts each pair, (0, 1) and (2, 3), into mixed modes.
    // Both pairs fail and appear in chain order.
    first[0]->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    first[2]->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    // An odd last cell, illegal by itself, gets the single-cell message.
    const std::vector<CDB_ATOM_NODE*> second = m_design.add_carry_chain("y", 3);
    // The second chain's pair (0, 1) is legal. Its odd cell 2 fails alone because datag is used
    // outside extended-LUT mode.
    m_design.drive(m_design.add_input("g"), second[2], DB_IPORT_DATAG);
    EXPECT_FALSE(check());

    // records_with_number keeps only the chain-level records, one per illegal chain, in the order
    // the chains were checked.
    const std::vector<MSG_RECORD> records = capture().records_with_number(184003);
    ASSERT_EQ(records.size(), 2u);
    ASSERT_EQ(records[0].sub_messages.size(), 2u);
    EXPECT_EQ(records[0].sub_messages[0].atom_ids, (std::vector<unsigned>{first[0]->get_id(), first[1]->get_id()}));
    EXPECT_EQ(records[0].sub_messages[1].atom_ids, (std::vector<unsigned>{first[2]->get_id(), first[3]->get_id()}));
    ASSERT_EQ(records[1].sub_messages.size(), 1u);
    const MSG_RECORD& single = records[1].sub_messages[0];
    EXPECT_EQ(single.number, 184004u);
    EXPECT_EQ(single.text, "Can't place combinational node \"y[2]\" -- node appears in a carry chain");
    ASSERT_EQ(single.sub_messages.size(), 1u);
    EXPECT_EQ(single.sub_messages[0].text, illegality(FTK_TEST_LCELL_R_COMB0_ILLEGAL));
    EXPECT_TRUE(has_line("\t\t\t\tChecked 2 carry chains, 2 of which were illegal."));
}

TEST_F(CheckLcellLegality, CoutFeedingBackIntoTheChainEndsIt) {
    const std::vector<CDB_ATOM_NODE*> chain = m_design.add_carry_chain("loop", 3);
    // The last cout feeds the first cell's datac rather than its cin, so the chain is neither
    // extended nor restarted and still counts once with length 3.
    m_design.builder().connect(chain[2], DB_OPORT_COUT, chain[0], DB_IPORT_DATAC);
    EXPECT_TRUE(check());
    EXPECT_TRUE(has_line("\t\t\t\tChecked 1 carry chains, 0 of which were illegal."));
    EXPECT_TRUE(has_line("\t\t\t\t\t\tChain Length Stats: Shortest: 3 combs, Average: 3.00 combs, Longest: 3 combs"));
}

TEST_F(CheckLcellLegality, TiedCarryInStartsAChainAndUnusedCarryOutNever) {
    const std::vector<CDB_ATOM_NODE*> chain = m_design.add_carry_chain("tied", 2);
    // A carry input tied to GND still lets the first cell start a chain, so the two-cell chain is
    // counted.
    m_design.builder().tie_to_gnd(chain[0], DB_IPORT_CIN);
    // A cell with an unconnected cin but no used cout is no chain.
    m_design.add_lcell("lonely");
    EXPECT_TRUE(check());
    EXPECT_TRUE(has_line("\t\t\t\tChecked 1 carry chains, 0 of which were illegal."));
    EXPECT_TRUE(has_line("\t\t\t\t\t\tChain Length Stats: Shortest: 2 combs, Average: 2.00 combs, Longest: 2 combs"));
}

TEST_F(CheckLcellLegality, ConstrainedCellsThatTheirLocationsHoldAreListed) {
    CDB_ATOM_NODE* cell = m_design.add_lcell("cell");
    CDB_ATOM_NODE* reg = m_design.add_register("reg", cell);
    CDB_ATOM_NODE* misplaced = m_design.add_register("misplaced", cell);
    CDB_ATOM_NODE* lut_reg = m_design.add_lut_register("lutreg", cell);
    // Three cells are constrained to the same LAB. Only those whose kind fits their position enter
    // the BLE list: cell at LUT position 0, and reg, whose constraint is added directly at
    // register position 1 below. misplaced, a plain register at position 0, and the LUT register
    // stay out of the list.
    m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_design.take());
    // A LAB's sub-location 0 is a LUT position, 1 a register position.
    const std::string lab = ftk_test_lab_location_name(ftk_test_lab_gid(false));
    for (CDB_ATOM_NODE* atom : {cell, misplaced, lut_reg}) {
        m_compile->design()->set_location_assignment(atom->get_name(), lab.c_str());
    }
    FITCC_ENV* env = m_compile->setup();
    FMAIN_LOCKED_CONSTRAINT at_lab;
    // Reads back the locked LAB constraint that the assignment made for cell, to get the LAB's x
    // and y for reg's register-position constraint.
    ASSERT_TRUE(env->get_design()
                    ->get_atom_location_constraint(static_cast<int>(cell->get_id()))
                    .get_locked_constraint(at_lab, FMAIN_IN_FORCE_SOURCE));
    const FMAIN_LOCKED_CONSTRAINT register_position(DEV_ELEMENT_LAB, at_lab.get_x(), at_lab.get_y(), 1);
    env->get_design()->add_atom_location_constraint(
        static_cast<int>(reg->get_id()), FMAIN_LOCATION_CONSTRAINT(register_position, FMAIN_USER_ASSIGNMENT_SOURCE),
        FMAIN_USER_ASSIGNMENT_SOURCE);

    FTK_CHECK_LCELL_LEGALITY_OP op(env);
    FTK_BLE_LIST list;
    op.fill_ble_list(list);
    std::vector<int> ids;
    for (const ATOM_LOC_LCELL& record : list) ids.push_back(record.atom_id);
    // The list holds cell and then reg. reg's record keeps sub-location 1 from its constraint.
    EXPECT_EQ(ids, (std::vector<int>{static_cast<int>(cell->get_id()), static_cast<int>(reg->get_id())}));
    EXPECT_EQ(list.back().z, 1);
    EXPECT_TRUE(has_line("\t\t...Done. 2 such BLEs."));
    EXPECT_TRUE(has_line("ff atom assigned to location which cannot support that atom type!"));
    EXPECT_TRUE(has_line(
        stl_sprintf("Atom ID %u placed at location (x,y,z) = (%d,%d,0) which cannot support atom type and mode",
                    misplaced->get_id(), at_lab.get_x(), at_lab.get_y())));
    // The prefit check can still run on the same op after fill_ble_list, and with both listed
    // cells in fitting positions it passes.
    EXPECT_TRUE(op.check_netlist_lcells_prefit());
    EXPECT_TRUE(has_line("\t\tChecking netlist ALM legality based on user constraints..."));
}

TEST_F(CheckLcellLegality, ConstraintOnABlockThatCannotHoldTheCellIsOnlyADebugLine) {
    CDB_ATOM_NODE* cell = m_design.add_lcell("cell");
    m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_design.take());
    m_compile->design()->set_location_assignment(cell->get_name(), "M10K_X3_Y1_N0");
    FTK_CHECK_LCELL_LEGALITY_OP op(m_compile->setup());
    EXPECT_TRUE(op.check_netlist_lcells_prefit());
    // The M10K block cannot hold an lcell, so the cell is only reported. The X3 and Y1 of the
    // location name appear as x = 3 and y = 1 in the debug line.
    EXPECT_TRUE(capture().has_debug_line_containing(stl_sprintf(
        "Atom ID %u placed at location (x,y,z) = (3,1,0) which cannot support atom type and mode", cell->get_id())));
    EXPECT_TRUE(has_line("lcell comb atom assigned to location which cannot support that atom type!"));
    // Once the unsupported constraint is dropped, no constrained lcell is left to check and
    // nothing is posted.
    EXPECT_TRUE(has_line("\t\tNo location-constrained lcells to check."));
    EXPECT_TRUE(capture().records().empty());
}

std::vector<std::string> read_lines(const std::string& path) {
    // Returns the file's lines without their newlines. A missing file yields an empty vector, so a
    // size assertion on it fails rather than throwing.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the check in regression-test mode with the remap test on, dumping into a
// folder of its own.
class LutmaskRemapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name gives separate test processes separate dump folders.
        m_dump_dir = ::testing::TempDir() + stl_sprintf("ftk_remap_%d", static_cast<int>(::getpid()));
    }
    void TearDown() override {
        // The compile is reset before its dump folder is deleted together with everything in it.
        m_compile.reset();
        std::filesystem::remove_all(m_dump_dir);
    }
    bool run_remap_test(FTK_TEST_LOGIC_DESIGN& design) {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, design.take());
        // The dump folder and both switches are set before setup(), so the op built from the
        // set-up environment sees them.
        m_compile->set_setting("dump_dir", m_dump_dir.c_str());
        m_compile->set_on("regtest_mode");
        m_compile->set_on("ftk_do_lutmask_remap_test");
        FTK_CHECK_LCELL_LEGALITY_OP op(m_compile->setup());
        return op.check_netlist_lcells_prefit();
    }
    // Reads a file that the remap test wrote into this test's dump folder.
    std::vector<std::string> dumped(const char* file) const { return read_lines(m_dump_dir + "/" + file); }

    std::string m_dump_dir;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
};

TEST_F(LutmaskRemapTest, ComboutModeSwapsEveryPairAndTheFunctionStays) {
    FTK_TEST_LOGIC_DESIGN design;
    // a & !b: the swaps must carry the inversion to whichever port b moves to.
    CDB_ATOM_NODE* cell = design.add_lcell("gate", 2, 0x2);
    CDB_ATOM_NODE* a = design.add_input("a");
    CDB_ATOM_NODE* b = design.add_input("b");
    design.drive(a, cell, DB_IPORT_DATAA);
    design.drive(b, cell, DB_IPORT_DATAB);
    design.add_register("q", cell);
    // In remap-test mode the check returns false and stops before printing the prefit netlist
    // banner.
    EXPECT_FALSE(run_remap_test(design));
    EXPECT_FALSE(m_compile->capture().has_debug_line_containing("Welcome to the prefit netlist"));

    const std::vector<std::string> lines = dumped("regtest_eqn_combout.txt");
    // The combout remap writes sixteen lines for this two-input gate. Each line must be a & !b
    // with its operands in either order, so the inversion stayed on b wherever b was moved.
    ASSERT_EQ(lines.size(), 16u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line == "gate = (a & !b);" || line == "gate = (!b & a);") << line;
    }
    // The swaps stay in the design: the fifteen of them move b to datae and a to dataf.
    auto source_of = [cell](DB_INPUT_PORT_TYPE port) {
        // Returns the node driving a port, or nullptr when the cell has no term for that port or
        // the term has no source.
        const CDB_ATOM_ITERM* iterm = cell->get_input_term_by_type(port);
        return iterm != nullptr && iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
    };
    EXPECT_EQ(source_of(DB_IPORT_DATAA), nullptr);
    EXPECT_EQ(source_of(DB_IPORT_DATAB), nullptr);
    EXPECT_EQ(source_of(DB_IPORT_DATAE), b);
    EXPECT_EQ(source_of(DB_IPORT_DATAF), a);
}

TEST_F(LutmaskRemapTest, SumoutModeSwapsWithinTheAdderHalvesAndAppendsRunAfterRun) {
    // SetUp runs once for the whole test, so both runs share one dump folder. The second run
    // appends five more sumout lines to the file, giving 5 * run lines.
    for (int run = 1; run <= 2; ++run) {
        FTK_TEST_LOGIC_DESIGN design;
        design.add_carry_chain("add", 1);
        EXPECT_FALSE(run_remap_test(design));
        const std::vector<std::string> lines = dumped("regtest_eqn_sumout.txt");
        // A one-cell chain has no carry in, so each sum line ends in $ GND.
        ASSERT_EQ(lines.size(), 5u * run);
        // The same sum whichever of the two ports each operand sits on.
        for (const std::string& line : lines) {
            EXPECT_TRUE(line == "add[0] = ((add_a[0] & !add_b) # (!add_a[0] & add_b)) $ GND;" ||
                        line == "add[0] = ((add_b & !add_a[0]) # (!add_b & add_a[0])) $ GND;")
                << line;
        }
    }
}

TEST(OutputEquations, WritesEachSubEquationOnceBeforeTheEquation) {
    CDB_EQN_INFO equation;
    CDB_EQN_INFO* sub = new CDB_EQN_INFO;
    sub->append_string("x & y");
    // Both sub-equation cells are named s. output_equations writes s's definition once, ahead of
    // f, and both references print as s.
    equation.append_subeq("s", sub);
    equation.append_string(" # ");
    CDB_EQN_INFO* again = new CDB_EQN_INFO;
    again->append_string("x & y");
    equation.append_subeq("s", again);
    std::ostringstream out;
    output_equations(out, equation, "f");
    EXPECT_EQ(out.str(), "s = x & y;\nf = s # s;\n");

    CDB_EQN_INFO empty;
    std::ostringstream empty_out;
    // An empty equation still writes its name with an empty right-hand side and the closing
    // semicolon.
    output_equations(empty_out, empty, "nothing");
    EXPECT_EQ(empty_out.str(), "nothing = ;\n");
}

}  // namespace
