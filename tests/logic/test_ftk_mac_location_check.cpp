/*
 * Drives FTK_MAC_LOCATION_CHECK and the post-fit MAC check on TORVIK designs of DSP atoms. Some
 * atoms are chained through cascade terminals, and some are locked to DSP locations by user
 * constraints. The fixture builds atoms m0, m1, ..., compiles with FTK debug level 4 captured,
 * then adds location constraints to the compiled design before running the check for a named
 * phase. Tests read debug lines and message records by number to see which error was posted and
 * whether later stages ran. Cases cover the block count, duplicate locks, reused constraints,
 * relative chain placement, rings and fan-out on the chain output.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/logic/ftk_mac_location_check.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_basic_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_constraint_reuse_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// DSP atoms "m0", "m1", ... of one design; a chain joins cascadeout to cascadein.
class MacLocationCheck : public ::testing::Test {
protected:
    // Each test starts from an empty builder.
    MacLocationCheck() { reset(); }

    // A new, empty design; the compile of the previous one ends.
    void reset() {
        // The previous compile ends before the builder is replaced, and stale atom pointers are
        // dropped.
        m_compile.reset();
        m_macs.clear();
        m_builder = std::make_unique<DESIGN_BUILDER>("macs", DEV_FAMILY_TORVIK);
    }

    CDB_ATOM_NODE* add_mac() {
        const std::string name = "m" + std::to_string(m_macs.size());
        // Names follow the index, so m_macs[i] is named "m<i>".
        m_macs.push_back(m_builder->add_atom(CDB_ATOM_BASIC_MAC, name.c_str()));
        return m_macs.back();
    }
    // mac[i] feeds mac[i + 1] through bit 0 of the chain.
    void chain(int from, int to, unsigned short in_bit = 0) {
        // in_bit lets a second link into the same atom use another input bit, as the ring test
        // does.
        m_builder->connect(m_macs[from], DB_OPORT_COUT, 0, m_macs[to], DB_IPORT_CIN, in_bit);
    }
    FITCC_ENV* compile() {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_builder->take());
        m_compile->capture().enable_debug("FTK", 4);
        FITCC_ENV* env = m_compile->setup();
        // ny is read after setup, from the compiled device's place info; chain cases count rows
        // back from it.
        m_ny = ftk_test_place_info()->get_ny();
        return env;
    }
    // Must run after compile(): the lock is added to the compiled design as a user constraint at
    // sub-location 0.
    void lock(int mac, int x, int y) {
        const FMAIN_LOCATION_CONSTRAINT constraint(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_DSP, x, y, 0),
                                                   FMAIN_USER_ASSIGNMENT_SOURCE);
        m_compile->env()->get_design()->add_atom_location_constraint(static_cast<int>(m_macs[mac]->get_id()),
                                                                     constraint, FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // Builds a new check for each call, so the phase name appears in that check's debug lines.
    bool work(const char* phase, bool check_block_count) {
        FTK_MAC_LOCATION_CHECK check(m_compile->env(), phase);
        return check.work(check_block_count);
    }
    int device_dsp_blocks() const {
        // Reads the current device, so a compile must already be set up; the tests use probe
        // compiles for this.
        return DMGR_UTILITY::get_current_device()
            ->get_basic_info()
            ->get_element_by_enum(DEV_ELEMENT_DSP)
            ->get_int_data(DEV_ELEMENT_DESC_INT_NUM_BLOCKS);
    }
    // The first DSP block of the device.
    std::pair<int, int> dsp_block() const {
        // Scans place blocks in global id order and returns the position of the first DSP block,
        // or (-1, -1) if there is none.
        const DYGR_PLACE_INFO* info = ftk_test_place_info();
        for (int i = 0; i < info->get_num_blocks(); ++i) {
            const DYGR_PLACE_BLOCK* block = info->get_place_block(static_cast<DEV_GLOBAL_ID>(i));
            if (block->get_element_enum() == DEV_ELEMENT_DSP) return {block->get_x(), block->get_y()};
        }
        return {-1, -1};
    }
    FTK_TEST_CAPTURE& capture() { return m_compile->capture(); }
    // Expected text of the chain-constraint error for a node locked at X<x> Y<y> N0.
    std::string relative_illegal_text(const char* name, int x, int y) const {
        return std::string("Node \"") + name +
               "\" of type torvik_mac is part of a DSP chain and has the following incorrect or inconsistent "
               "location constraint: X" +
               std::to_string(x) + " Y" + std::to_string(y) + " N0";
    }

    std::unique_ptr<DESIGN_BUILDER> m_builder;
    std::vector<CDB_ATOM_NODE*> m_macs;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    int m_ny = 0;
};

// Using exactly the device's count passes and one more atom fails. With fake counts and 3 atoms,
// "2" fails while "-1" and "-7" pass. A failure posts one error and skips the chain check.
TEST_F(MacLocationCheck, BlockCountAgainstTheDeviceAndTheFakeCount) {
    struct CASE {
        const char* fake;  // null: the device's count
        int extra_macs;    // beyond the device's count, or the number of atoms with a fake count
        bool passes;
    };
    const CASE cases[] = {{nullptr, 0, true}, {nullptr, 1, false}, {"2", 3, false}, {"-1", 3, true}, {"-7", 3, true}};
    int available = 0;
    {
        // A probe compile of an empty design, used only to read the device's DSP block count.
        FTK_TEST_COMPILE probe(DEV_FAMILY_TORVIK);
        probe.setup();
        available = device_dsp_blocks();
    }
    ASSERT_GE(available, 3);
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.fake ? c.fake : "device") + " +" + std::to_string(c.extra_macs));
        reset();
        const int atoms = c.fake ? c.extra_macs : available + c.extra_macs;
        for (int i = 0; i < atoms; ++i) add_mac();
        compile();
        // The setting is applied after compile but before work(), which reads it.
        if (c.fake) m_compile->set_setting("ftk_fake_mac_device_count", c.fake);
        EXPECT_EQ(work("last", true), c.passes);
        // The debug line shows the fake count as given ("2" shows 2, "-7" shows -7), except "-1",
        // which shows the device's count.
        const int shown = c.fake && std::string(c.fake) != "-1" ? std::stoi(c.fake) : available;
        EXPECT_TRUE(capture().has_debug_line_containing("Using " + std::to_string(atoms) + " MAC blocks out of " +
                                                        std::to_string(shown) + " available"));
        const std::vector<MSG_RECORD> errors = capture().records_with_number(184035);
        if (c.passes) {
            EXPECT_TRUE(errors.empty());
        } else {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].text, "Design uses " + std::to_string(atoms) + " DSP blocks, but only " +
                                          std::to_string(shown) + " DSP blocks are available in the device");
            EXPECT_EQ(errors[0].identifier, "EFTK_FTK_MAC_TOO_MANY_MAC_BLOCKS");
            // A failed count ends the check before the chains.
            EXPECT_FALSE(capture().has_debug_line_containing("Number of dsp chains checked"));
        }
    }
}

// Three atoms locked to the first DSP block at N0: each later atom is reported against m0, giving
// two duplicate errors, and the check stops before the chains.
TEST_F(MacLocationCheck, ThreeDspsOnOneBlockPostTwoDuplicateErrorsNamingTheFirst) {
    for (int i = 0; i < 3; ++i) add_mac();
    compile();
    const auto [x, y] = dsp_block();
    for (int i = 0; i < 3; ++i) lock(i, x, y);

    EXPECT_FALSE(work("first", false));
    const std::vector<MSG_RECORD> errors = capture().records_with_number(184034);
    ASSERT_EQ(errors.size(), 2u);
    const std::string where = "X" + std::to_string(x) + " Y" + std::to_string(y) + " N0";
    EXPECT_EQ(errors[0].text,
              "Node \"m1\" and \"m0\" of type torvik_mac are assigned to the same location " + where + ".");
    EXPECT_EQ(errors[1].text,
              "Node \"m2\" and \"m0\" of type torvik_mac are assigned to the same location " + where + ".");
    EXPECT_EQ(errors[0].identifier, "EFTK_FTK_MAC_DUPLICATE_CONSTRAINTS");
    EXPECT_TRUE(
        capture().has_debug_line_containing("Error: found two MAC blocks are locked to same location: m1 and m0"));
    EXPECT_FALSE(capture().has_debug_line_containing("Number of dsp chains checked"));
}

TEST_F(MacLocationCheck, ReusedConstraintsSkipTheOverlapCheck) {
    for (int i = 0; i < 2; ++i) add_mac();
    FITCC_ENV* env = compile();
    const auto [x, y] = dsp_block();
    lock(0, x, y);
    lock(1, x, y);
    // Marking atom 0's constraint as reused makes two atoms on one location post no duplicate
    // error.
    auto* reuse = new FITCC_CONSTRAINT_REUSE_MANAGER(true);
    reuse->add_reused_constraint(0, FMAIN_LOCATION_CONSTRAINT());
    env->set_constraint_reuse_manager(reuse);

    EXPECT_TRUE(work("first", false));
    EXPECT_EQ(capture().count_with_number(184034), 0u);
    EXPECT_TRUE(capture().has_debug_line_containing("START Location Check: first"));
    // With no atom chained, no chain is counted.
    EXPECT_TRUE(capture().has_debug_line_containing("Number of dsp chains checked: 0"));
}

// Chains of the head "m0" and the atoms after it; a lock is (atom, dx, dy) relative to
// a column x0 and a head row given per case.
struct CHAIN_CASE {
    const char* what;
    int length;  // atoms after the head
    struct LOCK {
        int atom;
        int dx;
        int row;  // absolute; negative counts from ny: -1 is ny - 1
    } locks[2];
    // Only the first num_locks entries are used; one-lock cases repeat that lock to fill the
    // array.
    int num_locks;
    // Index of the atom named in the expected error, at the location it is locked to.
    int failing_atom;  // -1: passes
};

// Negative rows count back from ny; for example, row -3 with ny 20 gives 17.
int resolve_row(int row, int ny) { return row < 0 ? ny + row : row; }

// A follower one row below in the same column passes, and in another column it passes only one row
// below. A head at row 3 fails with three unlocked followers but passes with two. Atom 2 locked at
// ny - 3 fails, since 2 rows on gives ny - 1, while ny - 4 passes.
const CHAIN_CASE s_chain_cases[] = {
    {"next one row below in the same column", 1, {{0, 0, 5}, {1, 0, 4}}, 2, -1},
    {"next in another column and another row", 1, {{0, 0, 5}, {1, 1, 3}}, 2, 1},
    {"next in another column, row below", 1, {{0, 0, 5}, {1, 1, 4}}, 2, -1},
    {"unlocked atoms reach row 0", 3, {{0, 0, 3}, {0, 0, 3}}, 1, 0},
    {"unlocked atoms stop at row 1", 2, {{0, 0, 3}, {0, 0, 3}}, 1, -1},
    {"second atom's row plus 2 reaches ny - 1", 2, {{2, 0, -3}, {2, 0, -3}}, 1, 2},
    {"second atom's row plus 2 stays below ny - 1", 2, {{2, 0, -4}, {2, 0, -4}}, 1, -1},
};

TEST_F(MacLocationCheck, ChainConstraintEdgeCases) {
    for (const CHAIN_CASE& c : s_chain_cases) {
        SCOPED_TRACE(c.what);
        reset();
        for (int i = 0; i <= c.length; ++i) add_mac();
        for (int i = 0; i < c.length; ++i) chain(i, i + 1);
        compile();
        const int x0 = dsp_block().first;
        int failing_row = -1;
        for (int i = 0; i < c.num_locks; ++i) {
            const int row = resolve_row(c.locks[i].row, m_ny);
            lock(c.locks[i].atom, x0 + c.locks[i].dx, row);
            // Only the failing atom's row is kept, for the expected message text.
            if (c.locks[i].atom == c.failing_atom) failing_row = row;
        }

        const bool passed = work("first", false);
        // Every case builds one chain, headed by m0.
        EXPECT_TRUE(capture().has_debug_line_containing("Number of dsp chains checked: 1"));
        const std::vector<MSG_RECORD> errors = capture().records_with_number(184033);
        if (c.failing_atom < 0) {
            EXPECT_TRUE(passed);
            EXPECT_TRUE(errors.empty());
            continue;
        }
        EXPECT_FALSE(passed);
        ASSERT_EQ(errors.size(), 1u);
        int failing_dx = 0;
        for (int i = 0; i < c.num_locks; ++i) {
            if (c.locks[i].atom == c.failing_atom) failing_dx = c.locks[i].dx;
        }
        const std::string name = "m" + std::to_string(c.failing_atom);
        EXPECT_EQ(errors[0].text, relative_illegal_text(name.c_str(), x0 + failing_dx, failing_row));
        EXPECT_TRUE(capture().has_debug_line_containing("Error: found an illegal chain constraint on atom " + name));
    }
}

// m0 and m1 feed each other, so neither has an undriven chain input. No head is found, no chain is
// walked, and the check passes.
TEST_F(MacLocationCheck, DrivenChainInputIsNoHeadSoAClosedRingIsNotWalked) {
    for (int i = 0; i < 2; ++i) add_mac();
    chain(0, 1);
    chain(1, 0);
    compile();
    EXPECT_TRUE(work("first", false));
    EXPECT_TRUE(capture().has_debug_line_containing("Number of dsp chains checked: 0"));
}

// m0 is an undriven head. The walk from it must end even though m2 loops back into m1, and it
// counts one chain.
TEST_F(MacLocationCheck, RingBehindAnUnlockedHeadEnds) {
    for (int i = 0; i < 3; ++i) add_mac();
    chain(0, 1);
    chain(1, 2);
    // m2 feeds m1 again on another bit: m0 -> m1 -> m2 -> m1 ...
    chain(2, 1, 1);
    compile();
    EXPECT_TRUE(work("first", false));
    EXPECT_TRUE(capture().has_debug_line_containing("Number of dsp chains checked: 1"));
}

// m0's chain output drives two atoms, but the walk requires exactly one fan-out.
TEST_F(MacLocationCheck, ChainOutputWithTwoFanOutsIsAnInternalError) {
    for (int i = 0; i < 3; ++i) add_mac();
    chain(0, 1);
    chain(0, 2);
    compile();
    FTK_EXPECT_INTERNAL_ERROR(work("first", false), "chain_oterm->get_number_of_fanout() == 1");
}

// ftk_postfit_mac_check runs the check as phase post_check and turns the failure caused by the
// duplicate locks into an internal error.
TEST_F(MacLocationCheck, FailedPostFitCheckIsAnInternalError) {
    for (int i = 0; i < 2; ++i) add_mac();
    FITCC_ENV* env = compile();
    const auto [x, y] = dsp_block();
    lock(0, x, y);
    lock(1, x, y);
    FTK_EXPECT_INTERNAL_ERROR(ftk_postfit_mac_check(env), "Post Fit Check of MAC failed");
    EXPECT_TRUE(capture().has_debug_line_containing("START Location Check: post_check"));
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_LOCATION_CHECK('post_check') failed"));
}

// Locations set in the design itself put all three atoms on one DSP block. The full run fails at
// the "first" check with two duplicate errors, and the "last" check never starts.
TEST_F(MacLocationCheck, DuplicateAssignmentsFailThePreFitAtTheFirstCheck) {
    std::pair<int, int> block;
    {
        FTK_TEST_COMPILE probe(DEV_FAMILY_TORVIK);
        probe.setup();
        block = dsp_block();
    }
    const std::string location = "DSP_X" + std::to_string(block.first) + "_Y" + std::to_string(block.second) + "_N0";
    for (int i = 0; i < 3; ++i) m_builder->set_location(add_mac(), location.c_str());
    m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_builder->take());
    // Debug capture is enabled before run(), so the check's lines are recorded during the whole
    // flow.
    m_compile->capture().enable_debug("FTK", 4);

    EXPECT_FALSE(m_compile->run());
    EXPECT_EQ(capture().count_with_number(184034), 2u);
    EXPECT_TRUE(capture().has_debug_line_containing("START Location Check: first"));
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_LOCATION_CHECK('first') failed"));
    EXPECT_FALSE(capture().has_debug_line_containing("START Location Check: last"));
}

}  // namespace
