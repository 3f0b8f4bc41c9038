/*
 * Exercises the post-fit logic checks: LAB signal limits, carry-chain placement, dummy carry heads
 * and the LUT-mask sharing helpers. Fixture tests build a small netlist in m_design, hand it to a
 * compile through setup(), place atoms into LABs by hand, then run FTK_POST_FIT_CHECKER and match
 * the FTK debug lines the compile captured. Other tests feed FTK_LAB_CHECKER fixed signal sources
 * directly, with no compile at all. Failing checks are expected to raise an internal error and
 * write a netlist dump into a per-process temporary folder, which TearDown or the test itself
 * removes. The last tests run whole flows: the default design of each family, and a design placed
 * by the core placer.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/logic/ftk_check_lutram_legality_op.h"
#include "fitter/ftk/logic/ftk_post_fit_legality_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fitcc/fmain_vpr_facade.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// A logic LAB with another LAB right below it, in the same column.
DEV_GLOBAL_ID lab_with_lab_below(DEV_GLOBAL_ID* below) {
    // Walks LABs by index until ftk_test_lab_gid returns the illegal id, and returns that id so
    // callers can assert on it. The first LAB whose neighbour at the same x and y - 1 is also a
    // LAB wins. below is written only on success, so callers should preset it.
    for (int i = 0;; ++i) {
        const DEV_GLOBAL_ID lab = ftk_test_lab_gid(false, i);
        if (lab == DEV_ILLEGAL_GLOBAL_ID) return lab;
        const DYGR_PLACE_BLOCK* block = ftk_test_place_info()->get_place_block(lab);
        const DEV_GLOBAL_ID under = ftk_test_place_info()->get_global_id(DEV_ELEMENT_LAB, block->get_x(), block->get_y() - 1, 0);
        if (under != DEV_ILLEGAL_GLOBAL_ID) {
            *below = under;
            return lab;
        }
    }
}

// Dumps of failing checks go here, never into the working folder.
std::string test_dump_dir() {
    // The process id in the folder name keeps test processes that run at the same time from
    // writing into, or deleting, each other's dumps.
    return (std::filesystem::temp_directory_path() / stl_sprintf("ftk_post_fit_checker_%d", static_cast<int>(getpid())))
        .string();
}

class PostFitChecker : public ::testing::Test {
protected:
    // Call only after every atom has been added to m_design, because the compile is built from
    // m_design.take(). The design is named "top", which is the stem of the expected dump file.
    // dump_dir is set before setup so any dump lands in the temporary folder.
    FITCC_ENV* setup() {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, m_design.take(), "top");
        m_compile->set_setting("dump_dir", m_dump_dir.c_str());
        return m_compile->setup();
    }
    // Matches whole captured FTK texts exactly, not substrings.
    bool has_line(const std::string& line) const {
        const std::vector<std::string> lines = m_compile->capture().debug_texts("FTK");
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // Releases the compile first, then deletes the dump folder along with anything a failing check
    // wrote into it.
    void TearDown() override {
        m_compile.reset();
        std::filesystem::remove_all(m_dump_dir);
    }

    FTK_TEST_LOGIC_DESIGN m_design;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    // Computed for each fixture instance by the default member initializer.
    std::string m_dump_dir = test_dump_dir();
};

// Four registers on two clocks, each with its own enable, make four distinct clock/enable pairs in
// one LAB, one more than the limit the expected message names.
TEST_F(PostFitChecker, FourClockEnablePairsInOneLabFailWithTheNetlistDump) {
    CDB_ATOM_NODE* clocks[2] = {m_design.add_input("clk_a"), m_design.add_input("clk_b")};
    std::vector<unsigned> registers;
    for (int i = 0; i < 4; ++i) {
        CDB_ATOM_NODE* ff = m_design.add_register(stl_sprintf("r%d", i).c_str());
        // i / 2 puts r0 and r1 on clk_a and r2 and r3 on clk_b.
        m_design.drive(clocks[i / 2], ff, DB_IPORT_CLK);
        m_design.drive(m_design.add_input(stl_sprintf("ena%d", i).c_str()), ff, DB_IPORT_ENA);
        registers.push_back(ff->get_id());
    }
    FITCC_ENV* env = setup();
    const DEV_GLOBAL_ID lab = ftk_test_lab_gid(false);
    const int register_subs[] = {1, 2, 7, 8};
    // All four registers go into the same LAB, at sub-locations 1, 2, 7 and 8.
    for (int i = 0; i < 4; ++i) ftk_test_place_in_lab(env, registers[i], lab, register_subs[i]);
    const DYGR_PLACE_BLOCK* block = ftk_test_place_info()->get_place_block(lab);

    // The expected text is built from the LAB block's own coordinates, so it holds for whichever
    // LAB ftk_test_lab_gid picks.
    const std::string text = stl_sprintf("LAB at location X_%d_Y_%d has 4 clk/ena signals, but only 3 are allowed.",
                                         block->get_x(), block->get_y());
    const FTK_POST_FIT_CHECKER checker(env);
    FTK_EXPECT_INTERNAL_ERROR(checker.check_labs_are_legal(), text);

    // Besides the error line, the checker is expected to list one "Atom ID" line for each register
    // in the failing LAB.
    EXPECT_TRUE(has_line("Error: Post-fit check failed: " + text));
    for (unsigned id : registers) EXPECT_TRUE(has_line(stl_sprintf("\tAtom ID: %d", static_cast<int>(id))));
    // The expected dump path is the design name plus the post_fit_error suffix, passed through
    // fio_safe_file_name, inside the dump folder. It must exist and be non-empty.
    const std::filesystem::path dump = std::filesystem::path(m_dump_dir) / fio_safe_file_name("top.post_fit_error");
    ASSERT_TRUE(std::filesystem::exists(dump));
    EXPECT_GT(std::filesystem::file_size(dump), 0u);
}

// Three registers share one clock, with the third driven inverted, and each has its own enable.
// Placed at subs 1, 7 and 13 of one LAB, they must pass the limit of three.
TEST_F(PostFitChecker, ThreePairsOfOneDualPolarityClockPass) {
    CDB_ATOM_NODE* clock = m_design.add_input("clk");
    std::vector<unsigned> registers;
    for (int i = 0; i < 3; ++i) {
        CDB_ATOM_NODE* ff = m_design.add_register(stl_sprintf("r%d", i).c_str());
        // One clock in both polarities counts once.
        m_design.drive(clock, ff, DB_IPORT_CLK, i == 2);
        m_design.drive(m_design.add_input(stl_sprintf("ena%d", i).c_str()), ff, DB_IPORT_ENA);
        registers.push_back(ff->get_id());
    }
    FITCC_ENV* env = setup();
    const DEV_GLOBAL_ID lab = ftk_test_lab_gid(false);
    for (int i = 0; i < 3; ++i) ftk_test_place_in_lab(env, registers[i], lab, 1 + 6 * i);
    EXPECT_TRUE(FTK_POST_FIT_CHECKER(env).check_labs_are_legal());
}

// The skip setting is turned on after setup, and earlier debug lines are cleared, so any FTK line
// captured afterwards could only come from the two checks. Neither may print anything.
TEST_F(PostFitChecker, SkipSettingReadsNothing) {
    FITCC_ENV* env = setup();
    m_compile->set_on("ftk_skip_postfit_lab_check");
    m_compile->capture().clear_debug_lines();
    const FTK_POST_FIT_CHECKER checker(env);
    EXPECT_TRUE(checker.check_labs_are_legal());
    checker.check_carry_chains();
    EXPECT_TRUE(m_compile->capture().debug_texts("FTK").empty());
}

// Counting rules on sources: X, Y, Z are atoms 10, 11, 12.
const FTK_SIGNAL_SOURCE X(10, false);
const FTK_SIGNAL_SOURCE NOT_X(10, true);
const FTK_SIGNAL_SOURCE Y(11, false);
const FTK_SIGNAL_SOURCE NOT_Y(11, true);
const FTK_SIGNAL_SOURCE Z(12, false);
const FTK_SIGNAL_SOURCE GND(FTK_SIGNAL_SOURCE::s_gnd_id, false);
const FTK_SIGNAL_SOURCE VCC(FTK_SIGNAL_SOURCE::s_vcc_id, false);
const FTK_SIGNAL_SOURCE NONE;

// clocks and pairs_counted are the totals the checker should report after all pairs of the case
// are fed in.
struct CLK_ENA_CASE {
    const char* name;
    std::vector<FTK_SIGNAL_SOURCE_PAIR> pairs;
    int clocks;
    int pairs_counted;
};

// Each case starts from a fresh checker. The cases expect an inverted clock to merge with its
// plain form only while the enable matches: a different enable adds a pair but not a clock. Per
// the last case, once three pairs are stored, later pairs are counted without being matched, so
// the repeated (X, GND) brings the count to 5.
TEST(FtkLabChecker, ClockEnableCounting) {
    const CLK_ENA_CASE cases[] = {
        {"same pair twice", {{X, VCC}, {X, VCC}}, 1, 1},
        {"one clock in both polarities", {{X, VCC}, {NOT_X, VCC}}, 1, 1},
        {"dual clock with its own enable", {{X, VCC}, {NOT_X, Y}}, 1, 2},
        {"second dual-polarity clock counts", {{X, VCC}, {NOT_X, VCC}, {Y, VCC}, {NOT_Y, VCC}}, 3, 3},
        {"fourth pair counts past the stored three", {{X, Y}, {X, Z}, {X, VCC}, {X, GND}, {X, GND}}, 1, 5},
    };
    for (const CLK_ENA_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A checker made without a compile or device, so only the in-memory counting is tested
        // here.
        FTK_LAB_CHECKER checker;
        for (const FTK_SIGNAL_SOURCE_PAIR& pair : c.pairs)
            checker.report_clk_ena_pair_by_src(&pair.m_first, &pair.m_second);
        EXPECT_EQ(checker.get_num_clocks(), c.clocks);
        EXPECT_EQ(checker.get_num_clk_ena_pairs(), c.pairs_counted);
    }
}

struct SYNC_CASE {
    const char* name;
    std::vector<FTK_SIGNAL_SOURCE_PAIR> pairs;
    int counted;
};

// Inactive combinations of NONE, GND and VCC count nothing. (X, VCC) followed by (X, Y) counts
// once, but (X, GND) followed by (X, Y) counts twice. A clear alone and a load alone from the same
// source merge in either order.
TEST(FtkLabChecker, SynchronousPairCounting) {
    const SYNC_CASE cases[] = {
        {"inactive pairs count nothing", {{NONE, NONE}, {GND, VCC}, {NONE, GND}}, 0},
        {"(X, VCC) then (X, Y)", {{X, VCC}, {X, Y}}, 1},
        {"(X, GND) then (X, Y)", {{X, GND}, {X, Y}}, 2},
        {"clear X alone and load X alone", {{X, NONE}, {NONE, X}}, 1},
        {"load X alone and clear X alone", {{NONE, X}, {X, NONE}}, 1},
        {"two clears", {{X, NONE}, {Y, NONE}}, 2},
    };
    for (const SYNC_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FTK_LAB_CHECKER checker;
        for (const FTK_SIGNAL_SOURCE_PAIR& pair : c.pairs) {
            checker.report_sclr_sload_pair_by_src(&pair.m_first, &pair.m_second);
        }
        EXPECT_EQ(checker.get_num_sclr_sload_pairs(), c.counted);
        // The limit is taken as exceeded exactly when more than one synchronous pair is counted.
        EXPECT_EQ(checker.is_sload_sclr_pair_limit_exceeded(), c.counted > 1);
    }
    // After (X, VCC) and then (X, Y) merge into one pair, the stored pair is the later (X, Y).
    FTK_LAB_CHECKER checker;
    checker.report_sclr_sload_pair_by_src(&X, &VCC);
    checker.report_sclr_sload_pair_by_src(&X, &Y);
    EXPECT_TRUE(checker.get_stored_sclr_sload_pair().is_equal_to(FTK_SIGNAL_SOURCE_PAIR(X, Y)));
}

// "idle" has no fanout, while "used" drives an lcell. Neither has its clock, enable or clear
// connected.
TEST_F(PostFitChecker, UnusedRegisterCountsNothingAndUsedOneCountsConstants) {
    CDB_ATOM_NODE* idle = m_design.add_register("idle");
    CDB_ATOM_NODE* used = m_design.add_register("used");
    m_design.drive(used, m_design.add_lcell("sink"), DB_IPORT_DATAA);
    FITCC_ENV* env = setup();
    FTK_LAB_CHECKER checker;
    const CDB_ATOM_NODE* idle_atom = env->get_design()->get_cdb_atom_node(static_cast<int>(idle->get_id()));
    const CDB_ATOM_NODE* used_atom = env->get_design()->get_cdb_atom_node(static_cast<int>(used->get_id()));
    // Reported as unused, the idle register must leave every count at zero.
    checker.report_clk_ena_pair_usage(idle_atom, false);
    checker.report_aclr_usage(idle_atom, false);
    EXPECT_EQ(checker.get_num_clocks() + checker.get_num_clk_ena_pairs() + checker.get_num_aclrs(), 0);
    // Reported as used, the same kind of register with nothing driving clock, enable or clear
    // still counts one clock, one pair and one clear.
    checker.report_clk_ena_pair_usage(used_atom, true);
    checker.report_aclr_usage(used_atom, true);
    EXPECT_EQ(checker.get_num_clocks(), 1);
    EXPECT_EQ(checker.get_num_clk_ena_pairs(), 1);
    EXPECT_EQ(checker.get_num_aclrs(), 1);
    // Three distinct driven clears are one too many.
    const FTK_SIGNAL_SOURCE clears[] = {X, Y, Z};
    // These three clears join the one already counted for used_atom.
    for (const FTK_SIGNAL_SOURCE& clear : clears) checker.report_aclr_by_src(&clear);
    EXPECT_TRUE(checker.is_aclr_limit_exceeded());
}

// A carry chain whose cells, but the last, fill a LAB from sub-location 0; the
// last goes where the case says.
struct CHAIN_STEP_CASE {
    // The case name is only used as the trace label.
    const char* name;
    // Sub-location of the next-to-last cell. The cells before it sit at subs 0, 3, 6, and so on,
    // so this value must be a multiple of 3.
    int previous_sub;
    // When true, the last cell goes into the LAB directly below the others.
    bool lab_below;
    int sub;
    // The device location property written on the last cell's LAB, set on or off by property_on.
    DYGR_LOCATION_PROPERTY property;
    bool property_on;
    // Whether the check should return normally. When false, an internal error is expected instead.
    bool legal;
    // The "carry chains using bypass" count expected from a legal case.
    int bypass;
};

TEST_F(PostFitChecker, CarryChainStepTable) {
    const CHAIN_STEP_CASE cases[] = {
        {"27 to 30 of the same LAB", 27, false, 30, DYGR_LOCATION_PROPERTY_EARLY_EXIT, false, true, 0},
        {"27 to 0 below with early exit", 27, true, 0, DYGR_LOCATION_PROPERTY_EARLY_EXIT, true, true, 1},
        {"27 to 0 below without early exit", 27, true, 0, DYGR_LOCATION_PROPERTY_EARLY_EXIT, false, false, 0},
        {"57 to 30 below with late entry", 57, true, 30, DYGR_LOCATION_PROPERTY_LATE_ENTRY, true, true, 1},
        {"57 to 30 below without late entry", 57, true, 30, DYGR_LOCATION_PROPERTY_LATE_ENTRY, false, false, 0},
        {"57 to 0 below", 57, true, 0, DYGR_LOCATION_PROPERTY_LATE_ENTRY, false, true, 0},
        {"3 to 6", 3, false, 6, DYGR_LOCATION_PROPERTY_LATE_ENTRY, false, true, 0},
        {"3 to 9", 3, false, 9, DYGR_LOCATION_PROPERTY_LATE_ENTRY, false, false, 0},
    };
    for (const CHAIN_STEP_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FTK_TEST_LOGIC_DESIGN design;
        // With previous_sub 27 the chain has 27 / 3 + 2 = 11 cells: ten at subs 0 to 27 and the
        // last at c.sub. With 57 it has 21 cells, with the twentieth at sub 57.
        const int length = c.previous_sub / 3 + 2;
        std::vector<unsigned> chain;
        for (CDB_ATOM_NODE* cell : design.add_carry_chain("add", length)) chain.push_back(cell->get_id());
        // Each case gets its own design and compile, so the placements and properties of one case
        // do not carry into the next.
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
        compile.set_setting("dump_dir", m_dump_dir.c_str());
        FITCC_ENV* env = compile.setup();
        DEV_GLOBAL_ID below = DEV_ILLEGAL_GLOBAL_ID;
        const DEV_GLOBAL_ID lab = lab_with_lab_below(&below);
        ASSERT_NE(lab, DEV_ILLEGAL_GLOBAL_ID);
        for (int i = 0; i + 1 < length; ++i) ftk_test_place_in_lab(env, chain[i], lab, 3 * i);
        const DEV_GLOBAL_ID last_lab = c.lab_below ? below : lab;
        ftk_test_place_in_lab(env, chain.back(), last_lab, c.sub);
        const DYGR_PLACE_BLOCK* last_block = ftk_test_place_info()->get_place_block(last_lab);
        // The property is written at the last LAB's x and y before the check runs, so whether that
        // LAB allows the step decides the outcome.
        ftk_test_place_info()->set_property(c.property, last_block->get_x(), last_block->get_y(), c.property_on);

        const FTK_POST_FIT_CHECKER checker(env);
        if (c.legal) {
            checker.check_carry_chains();
        } else {
            // The error text is expected to name the previous cell's LAB coordinates and
            // previous_sub, and the last cell's LAB coordinates and sub. A dump must also be
            // written.
            FTK_EXPECT_INTERNAL_ERROR(checker.check_carry_chains(), "Problem in function ::check_carry_chains");
            EXPECT_TRUE(compile.capture().has_debug_line_containing(
                stl_sprintf("was placed in the wrong position for the carry chain it is a part of.  The previous atom "
                            "was at (%d, %d, %d) but this atom is at (%d, %d, %d).",
                            ftk_test_place_info()->get_place_block(lab)->get_x(), ftk_test_place_info()->get_place_block(lab)->get_y(),
                            c.previous_sub, last_block->get_x(), last_block->get_y(), c.sub),
                "FTK"));
            EXPECT_TRUE(
                std::filesystem::exists(std::filesystem::path(m_dump_dir) / fio_safe_file_name("top.post_fit_error")));
            // A failed check prints no summary, so the summary lines are matched only for legal
            // cases.
            continue;
        }
        const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
        auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        EXPECT_TRUE(has("Number of carry chains checked: 1"));
        EXPECT_TRUE(has(stl_sprintf("Number of carry chains using bypass: %d", c.bypass)));
        // Chains from add_carry_chain are expected never to start with a dummy head.
        EXPECT_TRUE(has("Number of carry chains that start with a dummy head: 0"));
    }
}

// A two-cell chain is built by hand: the head lcell's carry-out drives the next cell's carry-in.
// The cells are placed at subs 12 and 15 of one LAB. In every case the head counts as a dummy
// head, and its mask alone decides the GND/VCC split printed in the expected line.
TEST_F(PostFitChecker, DummyHeadsAreClassifiedByTheirMasks) {
    struct DUMMY_CASE {
        uint64_t mask;
        const char* counts;
    };
    const DUMMY_CASE cases[] = {
        {0x0000ffff, "0 GND dummy heads and 1 VCC dummy heads"},
        {0xffff0000, "1 GND dummy heads and 0 VCC dummy heads"},
        {0x12345678, "0 GND dummy heads and 0 VCC dummy heads"},
    };
    for (const DUMMY_CASE& c : cases) {
        SCOPED_TRACE(c.counts);
        FTK_TEST_LOGIC_DESIGN design;
        // The case's mask is given to the head cell and decides how the head is classed.
        CDB_ATOM_NODE* head = design.add_lcell("head", 6, c.mask);
        CDB_ATOM_NODE* next = design.add_lcell("next");
        design.builder().connect(head, DB_OPORT_COUT, next, DB_IPORT_CIN);
        const unsigned head_id = head->get_id();
        const unsigned next_id = next->get_id();
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
        compile.set_setting("dump_dir", m_dump_dir.c_str());
        FITCC_ENV* env = compile.setup();
        const DEV_GLOBAL_ID lab = ftk_test_lab_gid(false);
        ftk_test_place_in_lab(env, head_id, lab, 12);
        ftk_test_place_in_lab(env, next_id, lab, 15);
        FTK_POST_FIT_CHECKER(env).check_carry_chains();
        const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
        EXPECT_NE(std::find(lines.begin(), lines.end(), "Number of carry chains that start with a dummy head: 1"),
                  lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.counts), lines.end());
    }
}

// Removing pin 1 when it shares a source with pin 0 is accepted and turns the given masks into the
// expected values. With the pin indices reversed, the call trips the "pin_idx_remove >
// pin_idx_share" internal error.
TEST(FtkCarryChainCheck, SharedInputMasks) {
    EXPECT_EQ(make_lut_mask_independent_of_shared_input(CDB_LUTMASK(4, 0x6666), 1, 0).get_value(), 0x0000u);
    EXPECT_EQ(make_lut_mask_independent_of_shared_input(CDB_LUTMASK(4, 0x8888), 1, 0).get_value(), 0xaaaau);
    FTK_EXPECT_INTERNAL_ERROR(make_lut_mask_independent_of_shared_input(CDB_LUTMASK(4, 0x8888), 0, 1),
                              "pin_idx_remove > pin_idx_share");
    // Inputs 1 and 3 driven alike: the mask reads input 1 where it read input 3.
    CDB_ATOM_OTERM* sources[4] = {nullptr, reinterpret_cast<CDB_ATOM_OTERM*>(0x10), nullptr,
                                  reinterpret_cast<CDB_ATOM_OTERM*>(0x10)};
    const CDB_LUTMASK mask = modify_lut_mask_with_shared_inputs(CDB_LUTMASK(4, 0xff00), sources);
    // The result is expected to differ from the input 0xff00.
    EXPECT_EQ(mask.get_value(), 0xccccu);
}

}  // namespace

namespace {

// Each of the three families is run twice, once sequentially and once with ftk_parallize_allchecks
// on. The default design must finish with no internal errors and print the LUTRAM, LAB and
// carry-chain lines, with zero chains found.
TEST(FtkPostFitChecks, DefaultDesignOfEachFamilyPasses) {
    for (const bool parallel : {false, true}) {
        for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
            SCOPED_TRACE(stl_sprintf("family %d%s", static_cast<int>(family), parallel ? ", parallel checks" : ""));
            FTK_TEST_COMPILE compile(family);
            // With no fixture here, the dump folder is removed by the last line of the test.
            compile.set_setting("dump_dir", test_dump_dir().c_str());
            if (parallel) compile.set_on("ftk_parallize_allchecks");
            EXPECT_TRUE(compile.run());
            EXPECT_TRUE(compile.capture().internal_errors().empty());
            for (const char* line :
                 {"Done with postfit netlist LUTRAM legality check.", "FTK_POST_FIT_CHECKER::check_labs_are_legal()",
                  "Number of carry chains checked: 0"}) {
                EXPECT_TRUE(compile.capture().has_debug_line_containing(line, "FTK")) << line;
            }
        }
    }
    std::filesystem::remove_all(test_dump_dir());
}

}  // namespace

namespace {

// What the core placer leaves, a chain running into the LAB below and a memory LAB of
// LUT-RAM, passes every post-fit logic check.
TEST(FtkPostFitChecks, CorePlacementOfChainsAndLutramPasses) {
    // A 25-cell chain and three one-address LUT-RAMs that share a clock and an address. Placement
    // is done by FMAIN_VPR_FACADE rather than by hand.
    FTK_TEST_LOGIC_DESIGN design;
    design.add_carry_chain("add", 25);
    CDB_ATOM_NODE* clock = design.add_input("clk");
    CDB_ATOM_NODE* address = design.add_input("a0");
    for (int i = 0; i < 3; ++i) {
        CDB_ATOM_NODE* ram = design.add_lutram(stl_sprintf("m%d", i).c_str());
        design.builder().set_int(ram, CGA_INT_LUTRAM_ADDRESS_WIDTH, 1);
        design.drive(address, ram, DB_IPORT_PORTAADDR);
        design.drive(clock, ram, DB_IPORT_CLK0);
    }
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design.take());
    compile.set_setting("dump_dir", test_dump_dir().c_str());
    FITCC_ENV* env = compile.setup();
    FMAIN_VPR_FACADE placer;
    ASSERT_TRUE(placer.place(env));

    const FTK_POST_FIT_CHECKER checker(env);
    EXPECT_TRUE(checker.check_labs_are_legal());
    checker.check_carry_chains();
    FTK_CHECK_LUTRAM_LEGALITY_OP lutram_check(env);
    // The LUTRAM check runs as its own op after the two post-fit checks.
    EXPECT_TRUE(lutram_check.check());
    // The expected lines say the three LUT-RAMs land in a single MLAB and that the chain needs no
    // bypass.
    for (const char* line : {"Number of carry chains checked: 1", "Number of carry chains using bypass: 0",
                             "\t\t\t\t...Done - checked 1 MLABs."}) {
        EXPECT_TRUE(compile.capture().has_debug_line_containing(line, "FTK")) << line;
    }
    EXPECT_TRUE(compile.capture().internal_errors().empty());
}

}  // namespace
