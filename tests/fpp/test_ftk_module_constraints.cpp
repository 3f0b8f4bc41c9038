/*
 * Tests FTK_MODULE's helpers for location constraints. They classify a constraint as a region or a
 * single block and convert between global ids, constraints and coordinates. They also check how
 * has_atom_location picks a location, preferring an atom's placement over its constraint. Each
 * test builds its own compile or module fixture, and expected coordinates are read from that
 * module's place or route info.
 */
#include <gtest/gtest.h>

#include "fitter/ftk/fpp/ftk_module.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "tests/support/ftk_test_module.h"

namespace {

// One constraint with the expected results of does_location_specify_region and
// does_location_specify_block.
struct REGION_CASE {
    const char* name;
    FMAIN_LOCATION_CONSTRAINT constraint;
    bool region;
    bool block;
};

FMAIN_LOCATION_CONSTRAINT floating_only() {
    // A constraint with only a floating part and no locked part.
    return FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(3), FMAIN_REGION_SOURCE);
}

// Wraps a locked part as a user assignment.
FMAIN_LOCATION_CONSTRAINT locked(const FMAIN_LOCKED_CONSTRAINT& part) {
    return FMAIN_LOCATION_CONSTRAINT(part, FMAIN_USER_ASSIGNMENT_SOURCE);
}

// Two pads: the test places one and leaves the other to constraints.
DESIGN* two_pins(DEV_FAMILY_ENUM family) {
    DESIGN_BUILDER b("constraints", family);
    b.add_atom(CDB_ATOM_BASIC_IO_PAD, "placed");
    b.add_atom(CDB_ATOM_BASIC_IO_PAD, "floating");
    return b.take();
}

}  // namespace

TEST(FtkModuleConstraints, RegionAndBlockTests) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    // Only make_region counts as a region. Only a locked part with both an element type and
    // coordinates counts as a block. A site without an element, a floating-only constraint and an
    // empty one count as neither.
    const REGION_CASE cases[] = {
        {"region", locked(FMAIN_LOCKED_CONSTRAINT::make_region(0, 0, 3, 3)), true, false},
        {"block", locked(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, 0, 2, 1)), false, true},
        {"site without element", locked(FMAIN_LOCKED_CONSTRAINT(0, 2, 1)), false, false},
        {"floating only", floating_only(), false, false},
        {"empty", FMAIN_LOCATION_CONSTRAINT(), false, false},
    };
    for (const REGION_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FTK_MODULE::does_location_specify_region(&c.constraint), c.region);
        EXPECT_EQ(FTK_MODULE::does_location_specify_block(&c.constraint), c.block);
    }
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::does_location_specify_region(nullptr), "constraint != 0");
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::does_location_specify_block(nullptr), "constraint != 0");
}

TEST(FtkModuleConstraints, GidRoundTripsThroughAConstraint) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_MIRTEL, {});
    FTK_TEST_MODULE* module = fixture.module();
    const DEV_GLOBAL_ID pad = module->m_place_info->get_global_id(DEV_ELEMENT_IO_PAD, 3);
    const DYGR_PLACE_BLOCK* block = module->m_place_info->get_place_block(pad);

    // Converts the gid to a constraint and back, to show the round trip keeps the element type,
    // coordinates and sub-location.
    const FMAIN_LOCATION_CONSTRAINT constraint = FTK_MODULE::find_location_constraint_from_gid(pad);
    int x = -1;
    int y = -1;
    int sub_loc = -1;
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    FTK_MODULE::get_coordinates_from_location_constraint(&constraint, &x, &y, &sub_loc, &element);
    EXPECT_EQ(element, DEV_ELEMENT_IO_PAD);
    EXPECT_EQ(x, block->get_x());
    EXPECT_EQ(y, block->get_y());
    // The sub-location is the block's z coordinate.
    EXPECT_EQ(sub_loc, block->get_z());
    EXPECT_TRUE(FTK_MODULE::does_location_specify_block(&constraint));
    EXPECT_EQ(module->get_gid_from_location(constraint), pad);
    // A location with no block there gives DEV_ILLEGAL_GLOBAL_ID rather than an error.
    EXPECT_EQ(module->get_gid_from_location(locked(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, 40, 40, 0))),
              DEV_ILLEGAL_GLOBAL_ID);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::find_location_constraint_from_gid(DEV_ILLEGAL_GLOBAL_ID),
                              "gid != DEV_ILLEGAL_GLOBAL_ID");
    FTK_EXPECT_INTERNAL_ERROR(
        FTK_MODULE::get_coordinates_from_location_constraint(nullptr, &x, &y, &sub_loc, &element), "constraint != 0");
}

TEST(FtkModuleConstraints, CoordinatesOfARoutingElement) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {});
    FTK_TEST_MODULE* module = fixture.module();
    const DEV_GLOBAL_ID wire = module->m_route_info->get_global_id(DEV_ELEMENT_CORE_V_WIRE, 2);
    const DYGR_ROUTE_ELEMENT* re = module->m_route_info->get_route_element(wire);
    int x = -1;
    int y = -1;
    int sub_loc = -1;
    // The overload without an element pointer fills only the coordinates.
    FTK_MODULE::get_coordinates_from_gid(wire, &x, &y, &sub_loc);
    EXPECT_EQ(x, re->get_x());
    EXPECT_EQ(y, re->get_y());
    EXPECT_EQ(sub_loc, re->get_z());
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    FTK_MODULE::get_coordinates_from_gid(wire, &x, &y, &sub_loc, &element);
    EXPECT_EQ(element, DEV_ELEMENT_CORE_V_WIRE);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE::get_coordinates_from_gid(DEV_ILLEGAL_GLOBAL_ID, &x, &y, &sub_loc),
                              "gid != DEV_ILLEGAL_GLOBAL_ID");
}

TEST(FtkModuleConstraints, AtomLocationPrefersThePlacement) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {}, two_pins(DEV_FAMILY_TORVIK));
    FTK_TEST_MODULE* module = fixture.module();
    FITCC_DESIGN* design = module->m_fitcc_design;
    CDB_ATOM_NODE* placed = module->atom("placed");
    CDB_ATOM_NODE* floating = module->atom("floating");

    const DEV_GLOBAL_ID pad = module->m_place_info->get_global_id(DEV_ELEMENT_IO_PAD, 5);
    const DYGR_PLACE_BLOCK* block = module->m_place_info->get_place_block(pad);
    // The placement comes from the location index; the locked constraint at (0, 1, 0) below is
    // ignored, since the results match the placed block.
    placed->set_location_index(static_cast<int>(pad));
    design->add_atom_location_constraint(static_cast<int>(placed->get_id()),
                                         locked(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, 0, 1, 0)),
                                         FMAIN_USER_ASSIGNMENT_SOURCE);
    int x = -1;
    int y = -1;
    int sub_loc = -1;
    ASSERT_TRUE(module->has_atom_location(placed, &x, &y, &sub_loc));
    EXPECT_EQ(x, block->get_x());
    EXPECT_EQ(y, block->get_y());
    EXPECT_EQ(sub_loc, block->get_z());
    EXPECT_TRUE(module->has_atom_location(placed));

    // Unplaced: only an exact locked part counts, and a refusal writes nothing.
    const int floating_id = static_cast<int>(floating->get_id());
    // With no placement and no constraint, there is no location.
    EXPECT_FALSE(module->has_atom_location(floating));
    design->add_atom_location_constraint(floating_id, locked(FMAIN_LOCKED_CONSTRAINT::make_region(0, 0, 2, 2)),
                                         FMAIN_USER_ASSIGNMENT_SOURCE);
    x = y = sub_loc = -9;
    // A region constraint does not count as a location.
    EXPECT_FALSE(module->has_atom_location(floating, &x, &y, &sub_loc));
    EXPECT_EQ(x, -9);
    EXPECT_EQ(y, -9);
    EXPECT_EQ(sub_loc, -9);
    design->add_atom_location_constraint(floating_id, locked(FMAIN_LOCKED_CONSTRAINT(3, 4, 1)),
                                         FMAIN_USER_ASSIGNMENT_SOURCE);
    // A null output pointer is allowed; y keeps its old value, and a locked site without an
    // element gives (3, 4, 1).
    ASSERT_TRUE(module->has_atom_location(floating, &x, nullptr, &sub_loc));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -9);
    EXPECT_EQ(sub_loc, 1);
    FTK_EXPECT_INTERNAL_ERROR(module->has_atom_location(nullptr), "atom != NULL");
}
