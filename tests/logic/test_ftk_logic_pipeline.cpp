/*
 * Runs whole compiles and checks the prefit logic cell legality checker through its debug output.
 * An empty design passes with no carry chains checked. A two-atom carry chain whose first atom has
 * the shared-arithmetic bit fails the compile with exactly one message 184003.
 */
#include <gtest/gtest.h>

#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

TEST(LogicPipeline, PrefitLogicCellCheckRunsInAWholeCompile) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.run();
    EXPECT_TRUE(compile.capture().has_debug_line_containing("Welcome to the prefit netlist ALM legality checker..."));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("Checked 0 carry chains, 0 of which were illegal."));
    // Every library object made during the compile must be released by the time it ends.
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

TEST(LogicPipeline, IllegalCarryChainFailsTheCompile) {
    FTK_TEST_LOGIC_DESIGN design;
    std::vector<CDB_ATOM_NODE*> chain = design.add_carry_chain("sum", 2);
    // This bit, set on the first atom only, is what the test expects the checker to reject.
    chain[0]->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
    EXPECT_FALSE(compile.run());
    EXPECT_EQ(compile.capture().count_with_number(184003), 1u);
    EXPECT_TRUE(compile.capture().has_debug_line_containing("FTK_CHECK_LCELL_LEGALITY_OP operation failed"));
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

}  // namespace
