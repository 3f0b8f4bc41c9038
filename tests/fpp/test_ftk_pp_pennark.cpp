/*
 * Checks the cleanup that takes periphery atoms out of floating region (pennark) constraints. The
 * table shows an I/O group's atoms leaving their region when one of the group's pads is outside
 * it. Groups without pads are left alone, and only the case with an atom in the locked region sets
 * the env's m_changed flag. PENNARK_FIXTURE builds a small design whose core atoms play the pads
 * and buffers, maps them into two I/O clusters and a padless DQ group, and installs two unlocked
 * regions and one locked one. Further tests cover running only once unless forced, the disable
 * switch, and a failing FSDA group check.
 */
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_fsda_utility.h"
#include "host/fitcc/fmain_xacto_region_list.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_module.h"

namespace {

constexpr int ORDINARY_REGION = 3;
constexpr int OTHER_REGION = 4;
constexpr int LOCKED_REGION = 9;

// Core atoms stand for the pins: the I/O module clusters every real pad itself.
DESIGN* group_design() {
    // FF atoms take the IO_PAD role and LCELL_COMB atoms the IBUF role through group_desc's
    // atom_types. "lone~input" has no pad driving it.
    DESIGN_BUILDER b("pennark", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* pad_a = b.add_atom(CDB_ATOM_BASIC_FF, "din");
    CDB_ATOM_NODE* ibuf_a = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "din~input");
    CDB_ATOM_NODE* pad_b = b.add_atom(CDB_ATOM_BASIC_FF, "dout");
    CDB_ATOM_NODE* ibuf_b = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "dout~input");
    b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lone~input");
    b.connect(pad_a, DB_OPORT_Q, ibuf_a, DB_IPORT_DATAA);
    b.connect(pad_b, DB_OPORT_Q, ibuf_b, DB_IPORT_DATAA);
    return b.take();
}

// Two I/O clusters of a pad and a buffer, and a DQ group without a pad.
FTK_TEST_MODULE_DESC group_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {
        {DEV_ELEMENT_IO, {"IO_CLUSTER"}}, {DEV_ELEMENT_IO_PAD, {"IO_PAD"}}, {DEV_ELEMENT_IO_INPUT_BUFFER, {"IBUF"}}};
    desc.atom_types = {{CDB_ATOM_BASIC_FF, "IO_PAD"}, {CDB_ATOM_BASIC_LCELL_COMB, "IBUF"}};
    // Of the three tree element kinds, only the cluster level is given a tree here.
    desc.trees = {{DEV_ELEMENT_IO, true, true, 2}};
    desc.cells = {{"cluster_a", "IO_CLUSTER", false, ""},
                  {"din", "IO_PAD", true, "cluster_a"},
                  {"din~input", "IBUF", true, "cluster_a"},
                  {"cluster_b", "IO_CLUSTER", false, ""},
                  {"dout", "IO_PAD", true, "cluster_b"},
                  {"dout~input", "IBUF", true, "cluster_b"},
                  {"dq", "DQ_GROUP", false, ""},
                  {"lone~input", "IBUF", true, "dq"}};
    return desc;
}

struct PENNARK_FIXTURE {
    PENNARK_FIXTURE() : fixture(DEV_FAMILY_TORVIK, group_desc(), group_design()) {
        // The region ids are only labels for the constraints; the boolean marks LOCKED_REGION as
        // the locked one.
        regions = new FMAIN_XACTO_REGION_LIST();
        regions->add_region(ORDINARY_REGION, false);
        regions->add_region(OTHER_REGION, false);
        regions->add_region(LOCKED_REGION, true);
        fixture.env()->set_xacto_region_list(regions);
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }
    ~PENNARK_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        // Destroys the FSDA instance as well, so a test that created it leaves none behind for the
        // next fixture.
        FITCC_FSDA_UTILITY::destroy_instance();
    }

    int atom_id(const char* name) const { return static_cast<int>(fixture.module()->atom(name)->get_id()); }
    // Adds a floating constraint for the region under the region source. This is the membership
    // that the cleanup removes and region_of reads.
    void join(const char* name, int region) {
        fixture.env()->get_design()->add_atom_location_constraint(
            atom_id(name), FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(region), FMAIN_REGION_SOURCE),
            FMAIN_REGION_SOURCE);
    }
    // Reads only the region-source floating constraint. An atom never joined, or cleaned out, is
    // expected to give -1, matching MEMBERSHIP.
    int region_of(const char* name) const {
        FMAIN_FLOATING_CONSTRAINT floating;
        fixture.env()
            ->get_design()
            ->get_atom_location_constraint(atom_id(name))
            .get_floating_constraint(floating, FMAIN_REGION_SOURCE);
        return floating.get_pennark_id();
    }
    // True if the cleanup logged its update line at all, whatever count it gave.
    bool cleanup_said_something() { return fixture.capture().has_debug_line_containing("Updated PKR constraints"); }

    FTK_TEST_MODULE_FIXTURE fixture;
    FMAIN_XACTO_REGION_LIST* regions = nullptr;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = nullptr;
};

struct MEMBERSHIP {
    const char* atom;
    int region;  // -1: in no region
};

struct PENNARK_CASE {
    const char* name;
    std::vector<MEMBERSHIP> before;
    std::vector<MEMBERSHIP> after;
    // The N expected in "Updated PKR constraints for N IO component atoms".
    int updated;  // 0: no debug line
    bool changed_flag;
};

// Example, "OneFreePadFreesItsGroupOnly": "din" is in no region, so "din~input" leaves
// ORDINARY_REGION. cluster_b has its pad and buffer in the same region and keeps both, so the line
// reports 1 atom.
const PENNARK_CASE s_cases[] = {
    {"PadsInDifferentRegionsKeepTheirGroup",
     {{"din", ORDINARY_REGION}, {"dout", OTHER_REGION}, {"din~input", ORDINARY_REGION}, {"dout~input", OTHER_REGION}},
     {{"din", ORDINARY_REGION}, {"dout", OTHER_REGION}, {"din~input", ORDINARY_REGION}, {"dout~input", OTHER_REGION}},
     0,
     false},
    {"OneFreePadFreesItsGroupOnly",
     {{"dout", ORDINARY_REGION}, {"din~input", ORDINARY_REGION}, {"dout~input", ORDINARY_REGION}},
     {{"din", -1}, {"dout", ORDINARY_REGION}, {"din~input", -1}, {"dout~input", ORDINARY_REGION}},
     1,
     false},
    {"ALockedRegionAsksForARebuild",
     {{"din~input", LOCKED_REGION}, {"dout~input", OTHER_REGION}},
     {{"din~input", -1}, {"dout~input", -1}},
     2,
     true},
    {"AGroupWithoutPadsIsLeftAlone", {{"lone~input", ORDINARY_REGION}}, {{"lone~input", ORDINARY_REGION}}, 0, false},
};

// Lets gtest print a failing case by its name instead of as raw bytes.
void PrintTo(const PENNARK_CASE& c, std::ostream* out) { *out << c.name; }

}  // namespace

class FtkPpPennarkCases : public ::testing::TestWithParam<PENNARK_CASE> {};

TEST_P(FtkPpPennarkCases, ComponentAtomsLeaveRegionsWhenAPadIsOutside) {
    const PENNARK_CASE& c = GetParam();
    PENNARK_FIXTURE f;
    for (const MEMBERSHIP& m : c.before) f.join(m.atom, m.region);
    // Cleared after the joins so the check below sees only what the cleanup sets.
    f.fixture.fpp_env()->m_changed = false;

    // An unforced call in a fresh fixture is that fixture's first run, so it always cleans up.
    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(false));
    for (const MEMBERSHIP& m : c.after) EXPECT_EQ(f.region_of(m.atom), m.region) << m.atom;
    EXPECT_EQ(f.fixture.fpp_env()->m_changed, c.changed_flag);
    if (c.updated == 0) {
        EXPECT_FALSE(f.cleanup_said_something());
    } else {
        EXPECT_TRUE(f.fixture.capture().has_debug_line_containing("Updated PKR constraints for " +
                                                                  std::to_string(c.updated) + " IO component atoms"));
    }
}

// Uses each case's name as the test suffix, so the names in s_cases must be unique valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Groups, FtkPpPennarkCases, ::testing::ValuesIn(s_cases),
                         [](const ::testing::TestParamInfo<PENNARK_CASE>& info) {
                             return std::string(info.param.name);
                         });

// After the first unforced run, a second unforced run leaves "din~input" in its region even though
// "din" is free. Only the forced run (true) removes it.
TEST(FtkPpPennark, OnlyTheFirstUnforcedRunCleansUp) {
    PENNARK_FIXTURE f;
    f.join("dout", ORDINARY_REGION);
    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(false));

    f.join("din~input", ORDINARY_REGION);
    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(false));
    EXPECT_EQ(f.region_of("din~input"), ORDINARY_REGION);

    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(true));
    EXPECT_EQ(f.region_of("din~input"), -1);
}

// Running with the disable switch on still uses up the single unforced run. Switching it off
// afterwards changes nothing and logs nothing.
TEST(FtkPpPennark, SwitchedOffTheCleanUpStillCountsAsARun) {
    PENNARK_FIXTURE f;
    f.fixture.compile().set_on("pkr_disable_cleanup_floating_pks_for_periphery_atoms");
    f.join("din~input", ORDINARY_REGION);
    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(false));
    EXPECT_EQ(f.region_of("din~input"), ORDINARY_REGION);

    f.fixture.compile().set_off("pkr_disable_cleanup_floating_pks_for_periphery_atoms");
    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(false));
    EXPECT_EQ(f.region_of("din~input"), ORDINARY_REGION);
    EXPECT_FALSE(f.cleanup_said_something());
}

TEST(FtkPpPennark, ARejectedGroupFailsTheRunButIsStillCleanedUp) {
    PENNARK_FIXTURE f;
    f.fixture.compile().set_on("fsda_enable");
    // Makes the FSDA periphery-group check fail, so the cleanup result is false.
    f.fixture.compile().set_setting("host_fail_ops", "fsda check periphery group");
    FITCC_FSDA_UTILITY::get_instance(true);
    f.join("din~input", ORDINARY_REGION);

    // Fails the run but still frees "din~input", as with any other free pad.
    EXPECT_FALSE(f.util->cleanup_pennark_membership_for_periphery_atoms(true));
    EXPECT_EQ(f.region_of("din~input"), -1);
    // Asked once per group with pads; the DQ group has none.
    const std::vector<std::string> ops = f.fixture.compile().trace_ops();
    // Two checks, one each for cluster_a and cluster_b; the padless DQ group is never asked.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "fsda check periphery group"), 2);

    // Disabled, the utility is not asked.
    f.fixture.compile().set_off("fsda_enable");
    // With FSDA off no group check runs, so the same forced cleanup succeeds.
    EXPECT_TRUE(f.util->cleanup_pennark_membership_for_periphery_atoms(true));
}
