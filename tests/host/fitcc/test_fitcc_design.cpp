// Location constraints: their sources, and the constraints the design view loads from
// the user's location assignments.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// A single constraint keeps one part per source. Three parts are set here: a locked user
// assignment at y 3, a floating region part with id 7, and a locked fitter placement at y 4. The
// table then checks what each kind of query sees.
TEST(FmainLocationConstraint, QueriesSeeTheSourcesTheySelect) {
    FMAIN_LOCATION_CONSTRAINT constraint;
    EXPECT_FALSE(constraint.has_locked_constraint(FMAIN_IN_FORCE_SOURCE));
    EXPECT_EQ(constraint.get_descriptive_location_string(), "unconstrained");

    constraint.set_locked_constraint(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, 0, 3, 1),
                                     FMAIN_USER_ASSIGNMENT_SOURCE);
    constraint.set_floating_constraint(FMAIN_FLOATING_CONSTRAINT(7), FMAIN_REGION_SOURCE);
    constraint.set_locked_constraint(FMAIN_LOCKED_CONSTRAINT(0, 4, 0), FMAIN_FITTER_PLACEMENT_SOURCE);

    struct CASE {
        FMAIN_CONSTRAINT_SOURCE query;
        bool locked;
        int y;
        bool floating;
    };
    // Each row gives a query and what it should find: whether a locked part comes back, that
    // part's y, and whether a floating part is present. The in-force query sees both the last
    // locked part set and the floating part. A query naming user assignment and region together
    // returns the user's locked part at y 3 and also sees the region's floating part.
    const CASE cases[] = {
        {FMAIN_USER_ASSIGNMENT_SOURCE, true, 3, false},
        {FMAIN_FITTER_PLACEMENT_SOURCE, true, 4, false},
        {FMAIN_REGION_SOURCE, false, -1, true},
        // The part set last is in force.
        {FMAIN_IN_FORCE_SOURCE, true, 4, true},
        {FMAIN_CONSTRAINT_SOURCE(FMAIN_CONSTRAINT_SOURCE_USER_ASSIGNMENT | FMAIN_CONSTRAINT_SOURCE_REGION, 0), true, 3,
         true},
        {FMAIN_CONSTRAINT_SOURCE(0x2, 0), false, -1, false},
    };
    for (const CASE& c : cases) {
        // Failures are labelled with the query's own description.
        SCOPED_TRACE(c.query.get_descriptive_source_string());
        // Declared afresh for each row, so rows whose query finds no locked part expect y -1 from
        // it.
        FMAIN_LOCKED_CONSTRAINT locked;
        EXPECT_EQ(constraint.get_locked_constraint(locked, c.query), c.locked);
        EXPECT_EQ(locked.get_y(), c.y);
        EXPECT_EQ(constraint.has_floating_constraint(c.query), c.floating);
    }
    FMAIN_FLOATING_CONSTRAINT floating;
    ASSERT_TRUE(constraint.get_floating_constraint(floating, FMAIN_IN_FORCE_SOURCE));
    EXPECT_EQ(floating.get_pennark_id(), 7);
    // The location text follows the locked part in force, here the fitter's (0, 4, 0), printed as
    // X, Y and N fields.
    EXPECT_EQ(constraint.get_descriptive_location_string(), "X0 Y4 N0");

    // Replacing a source's part makes it the one in force again.
    constraint.set_locked_constraint(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, 0, 5, 1),
                                     FMAIN_USER_ASSIGNMENT_SOURCE);
    FMAIN_LOCKED_CONSTRAINT in_force;
    ASSERT_TRUE(constraint.get_locked_constraint(in_force, FMAIN_IN_FORCE_SOURCE));
    EXPECT_EQ(in_force, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, 0, 5, 1));
    // Clearing the user's part drops it entirely, so the locked part in force falls back to the
    // fitter placement set earlier, at y 4.
    constraint.clear_source(FMAIN_USER_ASSIGNMENT_SOURCE);
    ASSERT_TRUE(constraint.get_locked_constraint(in_force, FMAIN_IN_FORCE_SOURCE));
    EXPECT_EQ(in_force.get_y(), 4);
}

// A default locked part holds nothing. (x, y, z) alone is an exact position with no block kind,
// and adding an element makes it name a block. make_region(1, 1, 4, 5) spans the corners (1, 1)
// and (4, 5); it counts as a constraint but not as an exact one.
TEST(FmainLocationConstraint, LockedPartKinds) {
    const FMAIN_LOCKED_CONSTRAINT none;
    const FMAIN_LOCKED_CONSTRAINT position(2, 3, 0);
    const FMAIN_LOCKED_CONSTRAINT block(DEV_ELEMENT_LAB, 2, 3, 0);
    const FMAIN_LOCKED_CONSTRAINT region = FMAIN_LOCKED_CONSTRAINT::make_region(1, 1, 4, 5);
    EXPECT_FALSE(none.has_constraint());
    EXPECT_TRUE(position.is_specified_exactly());
    EXPECT_FALSE(position.specifies_block());
    EXPECT_TRUE(block.specifies_block());
    EXPECT_TRUE(region.is_region());
    EXPECT_TRUE(region.has_constraint());
    EXPECT_FALSE(region.is_specified_exactly());
    FMAIN_LOCATION_CONSTRAINT boxed(region, FMAIN_USER_ASSIGNMENT_SOURCE);
    // A region is described by its two corners, in the same X and Y form as a position.
    EXPECT_EQ(boxed.get_descriptive_location_string(), "region (X1 Y1)-(X4 Y5)");
    // A source that names more than one part is described by the parts' names joined with " + ".
    EXPECT_EQ(FMAIN_CONSTRAINT_SOURCE(0x8000, 1).get_descriptive_source_string(),
              "User location assignment + Fitter placement");
}

// Reads the die of the current device; it is called only after an FTK_TEST_COMPILE has been
// constructed in the test.
const DYGR_DIE_INFO* current_die() { return DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info(); }

// The default Torvik design carries a user location assignment on the atom named clk. setup()
// loads it as that atom's user part, which is then also the part in force; there is no fitter
// placement yet.
TEST(FitccDesign, LoadsUserConstraintsFromLocationAssignments) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FITCC_DESIGN* design = compile.setup()->get_design();
    const CDB_ATOM_NETLIST* netlist = design->get_atom_netlist();
    const HDB_INSTANCE_NAME* clk_name = netlist->get_name_table()->find("clk");
    ASSERT_NE(clk_name, nullptr);
    const CDB_ATOM_NODE* clk = netlist->find_node_by_name(clk_name);
    ASSERT_NE(clk, nullptr);

    // The design indexes constraints by an int atom id, hence the cast from the node's id.
    const FMAIN_LOCATION_CONSTRAINT& constraint = design->get_atom_location_constraint(static_cast<int>(clk->get_id()));
    FMAIN_LOCKED_CONSTRAINT locked;
    ASSERT_TRUE(constraint.get_locked_constraint(locked, FMAIN_USER_ASSIGNMENT_SOURCE));
    EXPECT_TRUE(constraint.has_locked_constraint(FMAIN_IN_FORCE_SOURCE));
    EXPECT_FALSE(constraint.has_locked_constraint(FMAIN_FITTER_PLACEMENT_SOURCE));
    ASSERT_TRUE(locked.specifies_block());
    EXPECT_EQ(locked.get_element(), DEV_ELEMENT_IO_PAD);
    // The block at the constraint is the pad the user named.
    const DEV_GLOBAL_ID gid = current_die()->get_place_info()->get_global_id(locked.get_element(), locked.get_x(),
                                                                             locked.get_y(), locked.get_sub_location());
    // The locked part's element, x, y and sub-location map back to a global id, and through it to
    // a pad whose design name is checked against A1.
    const DEV_PAD* pad = compile.device()->get_pad_info()->get_pad_by_global_id(gid);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME), "A1");

    // Atoms without an assignment have no constraint.
    const CDB_ATOM_NODE* ibuf = netlist->find_node_by_name(netlist->get_name_table()->find("clk~input"));
    ASSERT_NE(ibuf, nullptr);
    // clk~input has no assignment of its own: a constraint on clk does not spread to it.
    EXPECT_TRUE(design->get_atom_location_constraint(static_cast<int>(ibuf->get_id())).is_empty());
    // Loading valid assignments posts no message.
    EXPECT_TRUE(compile.capture().records().empty());
}

// Three assignments are made. reg goes to a LAB at X99 Y99, which the device lacks. ghost is a
// name with no atom in the design. lut goes to a real LAB and is set only once the compile exists,
// because its location name is built from the device's own place info.
TEST(FitccDesign, UnknownAtomsAndLocationsAreWarnedAboutAndLeftOut) {
    const DYGR_PLACE_INFO* place = nullptr;
    DESIGN_BUILDER builder("assign", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* reg = builder.add_atom(CDB_ATOM_BASIC_FF, "reg");
    builder.set_location(reg, "LAB_X99_Y99_N0");
    HDB_INSTANCE_NAME* ghost = builder.design()->get_netlist()->get_name_table()->get_or_create("ghost");
    builder.design()->set_location_assignment(ghost, "PIN_A1");

    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
    place = current_die()->get_place_info();
    // Index 0 of the LAB element gives a LAB the device has; the assert stops the test if it has
    // none.
    const DEV_GLOBAL_ID lab = place->get_global_id(DEV_ELEMENT_LAB, 0);
    ASSERT_NE(lab, DEV_ILLEGAL_GLOBAL_ID);
    const DYGR_PLACE_BLOCK* block = place->get_place_block(lab);
    // Builds the location name in the device's format: prefix, then X, Y and N fields. For
    // instance, a prefix of LAB and a block at (1, 1, 0) give LAB_X1_Y1_N0.
    const std::string lab_name =
        stl_sprintf("%s_X%d_Y%d_N%d", current_die()->get_location_prefix(DEV_ELEMENT_LAB).c_str(), block->get_x(),
                    block->get_y(), block->get_z());
    // Set on the compile's design before setup(), so the load sees it alongside the builder's
    // assignments.
    compile.design()->set_location_assignment(lut->get_name(), lab_name.c_str());

    FITCC_DESIGN* design = compile.setup()->get_design();
    FMAIN_LOCKED_CONSTRAINT locked;
    ASSERT_TRUE(design->get_atom_location_constraint(static_cast<int>(lut->get_id()))
                    .get_locked_constraint(locked, FMAIN_IN_FORCE_SOURCE));
    // The locked part names the LAB block at exactly that block's x, y and z.
    EXPECT_EQ(locked, FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_LAB, block->get_x(), block->get_y(), block->get_z()));
    // reg's assignment is left out rather than kept as a constraint to a missing place.
    EXPECT_TRUE(design->get_atom_location_constraint(static_cast<int>(reg->get_id())).is_empty());

    const std::vector<MSG_RECORD> records = compile.capture().records();
    // Only the two bad assignments warn, ghost's first; lut's valid one posts nothing.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].number, static_cast<unsigned>(FITCC_MSG_UNKNOWN_ASSIGNMENT_ATOM));
    EXPECT_EQ(records[0].text, "Location assignment to ghost ignored: the design has no such atom");
    EXPECT_EQ(records[1].number, static_cast<unsigned>(FITCC_MSG_UNKNOWN_ASSIGNMENT_LOCATION));
    EXPECT_EQ(records[1].text, "Location assignment LAB_X99_Y99_N0 of reg ignored: the device has no such location");
    // The location warning carries reg's id, tying it to that atom.
    EXPECT_EQ(records[1].atom_ids, std::vector<unsigned>{reg->get_id()});
}

// The periphery finds an atom's block at its location by the atom's kind, so a location
// of another kind is warned about and left out like one the device lacks. A core atom,
// which the fit checks against the core's sites, and an atom of no block kind of its own,
// placed with another, keep their assignments.
TEST(FitccDesign, LocationsOfAnotherKindAreWarnedAboutAndLeftOut) {
    // Rows with a null warning keep their assignment: reg is a core flip-flop, even at a PLL
    // location; tpll and upad sit at locations of their own kind; vdll sits at a pin. The sgate
    // row is a CLKBUF atom, and its warning names the type torvik_clkena.
    DESIGN_BUILDER builder("kinds", DEV_FAMILY_TORVIK);
    const struct {
        CDB_ATOM_BASIC_TYPE type;
        const char* name;
        const char* location;
        const char* warning;  // null: the assignment is a constraint
    } cases[] = {
        {CDB_ATOM_BASIC_IO_PAD, "pad", "LAB_X1_Y1_N0",
         "Location assignment LAB_X1_Y1_N0 of pad ignored: location kind LAB cannot hold atom type torvik_io_pad"},
        {CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll", "PIN_A4",
         "Location assignment PIN_A4 of pll ignored: location kind IO_PAD cannot hold atom type "
         "torvik_fractional_pll"},
        {CDB_ATOM_BASIC_FF, "reg", "FRACTIONALPLL_X0_Y0_N64", nullptr},
        {CDB_ATOM_BASIC_CLKBUF, "sgate", "LAB_X1_Y1_N0",
         "Location assignment LAB_X1_Y1_N0 of sgate ignored: location kind LAB cannot hold atom type torvik_clkena"},
        {CDB_ATOM_BASIC_FRACTIONAL_PLL, "tpll", "FRACTIONALPLL_X0_Y0_N64", nullptr},
        {CDB_ATOM_BASIC_IO_PAD, "upad", "PIN_A4", nullptr},
        {CDB_ATOM_BASIC_PLL_DLL_OUTPUT, "vdll", "PIN_A5", nullptr},
    };
    std::vector<CDB_ATOM_NODE*> atoms;
    for (const auto& c : cases) {
        atoms.push_back(builder.add_atom(c.type, c.name));
        // Assignments are set in row order, and the warnings are expected in that same order
        // below.
        builder.set_location(atoms.back(), c.location);
    }
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
    FITCC_DESIGN* design = compile.setup()->get_design();

    // The warnings come in the assignments' order, by name.
    std::vector<MSG_RECORD> records = compile.capture().records();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int id = static_cast<int>(atoms[i]->get_id());
        // An atom's constraint is empty exactly when its row expects a warning.
        EXPECT_EQ(design->get_atom_location_constraint(id).is_empty(), cases[i].warning != nullptr);
        if (cases[i].warning == nullptr) continue;
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().number, static_cast<unsigned>(FITCC_MSG_WRONG_KIND_ASSIGNMENT_LOCATION));
        EXPECT_EQ(records.front().text, cases[i].warning);
        EXPECT_EQ(records.front().atom_ids, std::vector<unsigned>{atoms[i]->get_id()});
        // Dropping the matched record lines the next warned row up with the next record.
        records.erase(records.begin());
    }
    // Nothing is left over, so no kept row posted a warning.
    EXPECT_TRUE(records.empty());
}

// Each netlist edit that takes effect advances the design's cookie by one; a refused edit leaves
// it alone.
TEST(FitccDesign, EditsMoveTheCookieOn) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    FITCC_DESIGN* design = compile.setup()->get_design();
    const CDB_ATOM_NODE* pll = nullptr;
    // Atom ids run from 0 to get_max_atom_id() inclusive, with null entries for unused ids. The
    // loop keeps the last fractional PLL it finds.
    for (int id = 0; id <= design->get_max_atom_id(); ++id) {
        if (design->get_cdb_atom_node(id) != nullptr && design->get_cdb_atom_node(id)->is_fractional_pll()) {
            pll = design->get_cdb_atom_node(id);
        }
    }
    ASSERT_NE(pll, nullptr);
    CDB_ATOM_ITERM* refclk = pll->get_input_terms().front();
    CDB_ATOM_OTERM* source = refclk->get_source();
    ASSERT_NE(source, nullptr);
    const unsigned long long before = design->get_cookie();
    // The PLL's own first output does not drive refclk, so there is nothing to break: the call
    // returns false and the cookie does not move.
    EXPECT_FALSE(design->break_connection_between_iterm_and_oterm(pll->get_output_terms().front(), refclk));
    EXPECT_EQ(design->get_cookie(), before);
    EXPECT_TRUE(design->break_connection_between_iterm_and_oterm(source, refclk));
    EXPECT_FALSE(cdb_is_connected(refclk));
    design->insert_fanout(refclk, source);
    EXPECT_EQ(refclk->get_source(), source);
    // One break and one reconnection give before + 2.
    EXPECT_EQ(design->get_cookie(), before + 2);

    HDB_INSTANCE_NAME* first = design->create_unique_synthesized_name(pll->get_name(), "~FITTER_INSERTED", true);
    ASSERT_NE(first, nullptr);
    HDB_INSTANCE_NAME* second = design->create_unique_synthesized_name(pll->get_name(), "~FITTER_INSERTED", true);
    // Asking again with the same base and suffix yields the first name's full path with ~1
    // appended.
    EXPECT_EQ(std::string(second->get_full_hpath()), std::string(first->get_full_hpath()) + "~1");
}

}  // namespace
