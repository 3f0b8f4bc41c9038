/*
 * Checks how the periphery placement utility carries placement between the FPP model and the atom
 * netlist. It writes placed cells back as atom location indices and placement-source locked
 * constraints, and re-places cells from atoms that already have a location. It turns user locked
 * constraints into FPP region constraints, and offers placements from a previous compile.
 * WRITEBACK_FIXTURE builds the default catalogue device, adds a WRITEBACK_MODULE whose pads can be
 * left unlocked, and creates the utility singleton after the module is in the env. Most tests
 * refresh the env, place or constrain cells, then call the utility and read the netlist or cell
 * back.
 */
#include <gtest/gtest.h>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_incremental_utility.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_propagate.h"
#include "host/fpp/fpp_region_constraint.h"
#include "tests/support/ftk_test_module.h"

namespace {

// The source under which written placements are expected; written() reads locked constraints from
// this source only.
constexpr FMAIN_CONSTRAINT_SOURCE PLACEMENT_SOURCE(0, 1);

// Core atoms stand for the pins: the I/O module clusters every real pad itself.
DESIGN* two_pin_design(DEV_FAMILY_ENUM family) {
    DESIGN_BUILDER b("writeback", family);
    CDB_ATOM_NODE* pad_a = b.add_atom(CDB_ATOM_BASIC_FF, "din");
    CDB_ATOM_NODE* ibuf_a = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "din~input");
    CDB_ATOM_NODE* pad_b = b.add_atom(CDB_ATOM_BASIC_FF, "dout");
    CDB_ATOM_NODE* ibuf_b = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "dout~input");
    b.connect(pad_a, DB_OPORT_Q, ibuf_a, DB_IPORT_DATAA);
    b.connect(pad_b, DB_OPORT_Q, ibuf_b, DB_IPORT_DATAA);
    return b.take();
}

// Two I/O clusters of a pad and an input buffer; four I/O blocks to put them on.
FTK_TEST_MODULE_DESC two_cluster_desc() {
    FTK_TEST_MODULE_DESC desc;
    desc.elements = {{DEV_ELEMENT_IO, {"IO_CLUSTER"}},
                     {DEV_ELEMENT_IO_PAD, {"IO_PAD"}},
                     {DEV_ELEMENT_IO_INPUT_BUFFER, {"IBUF"}},
                     {DEV_ELEMENT_IO_OUTPUT_BUFFER, {"OBUF"}}};
    desc.atom_types = {{CDB_ATOM_BASIC_FF, "IO_PAD"}, {CDB_ATOM_BASIC_LCELL_COMB, "IBUF"}};
    desc.trees = {{DEV_ELEMENT_IO, true, true, 4}};
    desc.cells = {{"cluster_a", "IO_CLUSTER", false, ""},   {"din", "IO_PAD", true, "cluster_a"},
                  {"din~input", "IBUF", true, "cluster_a"}, {"cluster_b", "IO_CLUSTER", false, ""},
                  {"dout", "IO_PAD", true, "cluster_b"},    {"dout~input", "IBUF", true, "cluster_b"}};
    return desc;
}

// The test module, with the pads kept free for the core placer on request.
class WRITEBACK_MODULE : public FTK_TEST_MODULE {
public:
    explicit WRITEBACK_MODULE(const FTK_TEST_MODULE_DESC& desc) : FTK_TEST_MODULE(desc) {}
    // Locks every placed cell except IO_PAD cells, and those only while m_keep_pads_free is set.
    bool lock_placed_cells(FPP_CELL* cell) override {
        return !m_keep_pads_free || cell->type() != ftk_test_symbol("IO_PAD");
    }
    bool m_keep_pads_free = false;
};

// The module and the utility, whose singleton goes before the compile does.
struct WRITEBACK_FIXTURE {
    explicit WRITEBACK_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK)
        : fixture(family, two_cluster_desc(), catalogue_build_default_device(family), two_pin_design(family), false) {
        // This separate module instance is the one the tests hold, so they can set
        // m_keep_pads_free on it; module() returns it.
        m_module = new WRITEBACK_MODULE(two_cluster_desc());
        fixture.fpp_env()->add_module(m_module);
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }
    ~WRITEBACK_FIXTURE() { FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton(); }

    WRITEBACK_MODULE* module() const { return m_module; }
    FPP_DESIGN* design() const { return fixture.fpp_env()->get_design(); }
    FPP_DEVICE* device() const { return fixture.fpp_env()->get_device(); }
    FITCC_DESIGN* fitcc_design() const { return fixture.env()->get_design(); }
    CDB_ATOM_NODE* atom(const char* name) const { return module()->atom(name); }
    FPP_CELL* cell(const char* name) const { return module()->cell(name); }
    // Maps an element kind and index to the device's global id through the module's place info.
    // Tests use it to pick specific blocks, such as the pad at index 2.
    DEV_GLOBAL_ID gid(DEV_ELEMENT_ENUM element, int index) const {
        return module()->m_place_info->get_global_id(element, index);
    }
    FPP_LOCATION* location(DEV_GLOBAL_ID block) const { return device()->location_by_payload(block); }
    // The block location holding the location of `block`.
    FPP_LOCATION* parent_of(DEV_GLOBAL_ID block) const { return location(block)->parents().front(); }
    // Writes under the user-assignment source, which get_region_constraint reads and the
    // write-back must leave alone.
    void set_constraint(const char* name, const FMAIN_LOCKED_CONSTRAINT& locked) {
        fitcc_design()->add_atom_location_constraint(static_cast<int>(atom(name)->get_id()),
                                                     FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                                     FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // Returns a default locked constraint, whose has_constraint() is false, when nothing was
    // written under PLACEMENT_SOURCE.
    FMAIN_LOCKED_CONSTRAINT written(const char* name) const {
        FMAIN_LOCKED_CONSTRAINT locked;
        fitcc_design()
            ->get_atom_location_constraint(static_cast<int>(atom(name)->get_id()))
            .get_locked_constraint(locked, PLACEMENT_SOURCE);
        return locked;
    }

    FTK_TEST_MODULE_FIXTURE fixture;
    WRITEBACK_MODULE* m_module = nullptr;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = nullptr;
};

}  // namespace

// After standard propagation and placement, each atom's location index must equal the gid of its
// cell's location. Its placement-source locked constraint must carry that block's x, y and z.
TEST(FtkPpWriteback, PlacedCellsBecomeLockedConstraintsWithTheirPlacementSource) {
    WRITEBACK_FIXTURE f;
    ASSERT_TRUE(f.util->refresh_fpp_env());
    ASSERT_TRUE(fpp_propagate_constraints(f.design(), f.device(), true));
    ASSERT_TRUE(fpp_std_place(f.design(), f.device(), true));

    f.util->annotate_fpp_placement_to_netlist(f.design(), true);
    for (const char* name : {"din", "din~input", "dout", "dout~input"}) {
        SCOPED_TRACE(name);
        FPP_LOCATION* location = f.cell(name)->location();
        ASSERT_NE(location, nullptr);
        const DEV_GLOBAL_ID gid = FTK_MODULE::get_gid_from_fpp_location(location);
        EXPECT_EQ(f.atom(name)->get_location_index(), static_cast<int>(gid));
        const DYGR_PLACE_BLOCK* block = f.module()->m_place_info->get_place_block(gid);
        const FMAIN_LOCKED_CONSTRAINT locked = f.written(name);
        EXPECT_EQ(locked.get_x(), block->get_x());
        EXPECT_EQ(locked.get_y(), block->get_y());
        EXPECT_EQ(locked.get_sub_location(), block->get_z());
        // The user's own assignments are a source of their own and stay untouched.
        EXPECT_FALSE(f.fitcc_design()
                         ->get_atom_location_constraint(static_cast<int>(f.atom(name)->get_id()))
                         .has_locked_constraint(FMAIN_USER_ASSIGNMENT_SOURCE));
    }
    // Both pads are counted as locked because lock_placed_cells locks everything by default.
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing(
        "FTK_PERIPHERY_PLACEMENT_UTIL: Found 2 IO_PADS ( 0 free + 2 locked for VPR)"));

    // Annotating the same placement again is harmless.
    f.util->annotate_fpp_placement_to_netlist(f.design(), true);
    f.util->annotate_fpp_placement_to_netlist(nullptr, true);
}

// With pads kept free and the second argument false, "din" still gets a location index but no
// locked constraint, while its buffer is locked. Passing true locks the pad as well.
TEST(FtkPpWriteback, ModulesKeepCellsFreeUnlessEverythingIsLocked) {
    WRITEBACK_FIXTURE f;
    ASSERT_TRUE(f.util->refresh_fpp_env());
    ASSERT_TRUE(fpp_propagate_constraints(f.design(), f.device(), true));
    ASSERT_TRUE(fpp_std_place(f.design(), f.device(), true));
    f.module()->m_keep_pads_free = true;

    f.util->annotate_fpp_placement_to_netlist(f.design(), false);
    EXPECT_NE(f.atom("din")->get_location_index(), -1);
    EXPECT_FALSE(f.written("din").has_constraint());
    EXPECT_TRUE(f.written("din~input").has_constraint());
    // The clusters carry no atom but are locked, so their pads count as locked.
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing("Found 2 IO_PADS ( 0 free + 2 locked for VPR)"));

    f.util->annotate_fpp_placement_to_netlist(f.design(), true);
    EXPECT_TRUE(f.written("din").has_constraint());
}

// The cluster is placed on the pad's parent block first, so the pad can then be placed on pad 0.
// Moving the atom to pad 1 afterwards makes the cell's gid and the atom's gid disagree.
TEST(FtkPpWriteback, AnAtomPlacedElsewhereIsAnInternalError) {
    WRITEBACK_FIXTURE f;
    ASSERT_TRUE(f.util->refresh_fpp_env());
    FPP_CELL* pad = f.cell("din");
    FPP_LOCATION* pad_location = f.location(f.gid(DEV_ELEMENT_IO_PAD, 0));
    ASSERT_TRUE(fpp_std_place(f.cell("cluster_a"), pad_location->parents().front(), false, false));
    ASSERT_TRUE(pad->place(pad_location));
    f.atom("din")->set_location_index(static_cast<int>(f.gid(DEV_ELEMENT_IO_PAD, 1)));
    FTK_EXPECT_INTERNAL_ERROR(f.util->annotate_cell_placement_to_netlist(pad, true),
                              "FTK_PERIPHERY_PLACEMENT_UTIL::annotate_cell_placement_to_netlist() failed - "
                              "Incompatible GIDs for atom");
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing(
        "because atom " + std::to_string(f.atom("din")->get_id()) + " is already placed to a different GID"));
}

// An atom that already has a location index pulls its cell back to that block while loading. Cells
// whose atom has none, and the atom-less cluster, get no existing location.
TEST(FtkPpWriteback, AtomsAlreadyLocatedArePlacedThereFirst) {
    WRITEBACK_FIXTURE f;
    const DEV_GLOBAL_ID pad_gid = f.gid(DEV_ELEMENT_IO_PAD, 3);
    f.atom("dout")->set_location_index(static_cast<int>(pad_gid));
    ASSERT_TRUE(f.util->refresh_fpp_env());
    // The cluster goes first, so that its pad has somewhere to go.
    ASSERT_TRUE(fpp_std_place(f.cell("cluster_b"), f.parent_of(pad_gid), false, false));

    f.util->load_cell_constraints_from_netlist();
    EXPECT_EQ(f.cell("dout")->location(), f.location(pad_gid));
    EXPECT_EQ(f.cell("din")->location(), nullptr);
    EXPECT_EQ(f.util->get_existing_location(f.cell("din")), nullptr);
    EXPECT_EQ(f.util->get_existing_location(f.cell("cluster_a")), nullptr);
}

// An input-buffer atom on a pad gid cannot be re-placed there, which raises an internal error
// after a dump of the cell and its location.
TEST(FtkPpWriteback, AnAtomThatCannotGoBackIsAnInternalError) {
    WRITEBACK_FIXTURE f;
    // An input buffer's atom located on a pad: the cell refuses that location.
    f.atom("din~input")->set_location_index(static_cast<int>(f.gid(DEV_ELEMENT_IO_PAD, 0)));
    ASSERT_TRUE(f.util->refresh_fpp_env());
    FTK_EXPECT_INTERNAL_ERROR(f.util->load_cell_constraints_from_netlist(),
                              "FTK_PERIPHERY_PLACEMENT_UTIL::load_cell_constraints_from_netlist - Failed to re-place "
                              "cell");
    const std::vector<std::string> lines = f.fixture.capture().debug_texts("FTK");
    ASSERT_GE(lines.size(), 5u);
    // The last five FTK lines are the error, the cell header, the cell text, the location header
    // and the line after it.
    const size_t first = lines.size() - 5;
    EXPECT_EQ(lines[first], "Error: Couldn't re-place cell into location it has already been placed into");
    EXPECT_EQ(lines[first + 1], "~~~Printing Cell~~~");
    EXPECT_NE(lines[first + 2].find("din~input"), std::string::npos);
    EXPECT_EQ(lines[first + 3], "~~~Printing Location~~~");
}

// A cell gives a constraint only through its atom's user locked constraint. An exact x, y, z
// becomes a location, a region becomes a bounding box, and an exact position on no block gives
// nothing.
TEST(FtkPpWriteback, RegionConstraintsFromTheNetlist) {
    WRITEBACK_FIXTURE f;
    ASSERT_TRUE(f.util->refresh_fpp_env());
    const DEV_GLOBAL_ID pad_gid = f.gid(DEV_ELEMENT_IO_PAD, 2);
    const DYGR_PLACE_BLOCK* pad_block = f.module()->m_place_info->get_place_block(pad_gid);

    // No atom, no constraint.
    EXPECT_EQ(f.util->get_region_constraint(f.cell("cluster_a")), nullptr);
    EXPECT_EQ(f.util->get_region_constraint(f.cell("din")), nullptr);

    // An exact position names the block.
    f.set_constraint(
        "din", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, pad_block->get_x(), pad_block->get_y(), pad_block->get_z()));
    // The caller owns the returned constraint, so the test deletes each one.
    FPP_REGION_CONSTRAINT* exact = f.util->get_region_constraint(f.cell("din"));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->location(), f.location(pad_gid));
    EXPECT_EQ(exact->description(), "Location constraint in force");
    delete exact;
    // The user's assignment text names where the constraint came from.
    f.fitcc_design()->get_design_data()->set_location_assignment(f.atom("din")->get_name(), "PIN_7");
    exact = f.util->get_region_constraint(f.cell("din"));
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->description(), "Location constraint in force (PIN_7)");
    delete exact;

    // A box stays a box.
    f.set_constraint("dout", FMAIN_LOCKED_CONSTRAINT::make_region(0, 0, 5, 6));
    FPP_REGION_CONSTRAINT* box = f.util->get_region_constraint(f.cell("dout"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->location(), nullptr);
    EXPECT_EQ(box->bbox().lower_left(), FPP_2D(0, 0));
    EXPECT_EQ(box->bbox().upper_right(), FPP_2D(5, 6));
    delete box;

    // An exact position naming no block and no box: nothing.
    f.set_constraint("din~input", FMAIN_LOCKED_CONSTRAINT(500, 500, 0));
    EXPECT_EQ(f.util->get_region_constraint(f.cell("din~input")), nullptr);

    // The constraint is given to the cell while loading.
    f.util->load_cell_constraints_from_netlist();
    ASSERT_NE(f.cell("din")->region_constraint(), nullptr);
    EXPECT_EQ(f.cell("din")->region_constraint()->location(), f.location(pad_gid));
    EXPECT_EQ(f.cell("din~input")->region_constraint(), nullptr);
}

// Three internal errors. Region (5, 0, 1, 3) has its first x above its second and fails the "bbox"
// check. A locked pad 0 against an atom already on pad 1 fails the placement match. An unknown gid
// has no element description.
TEST(FtkPpWriteback, MalformedConstraintsAreInternalErrors) {
    WRITEBACK_FIXTURE f;
    ASSERT_TRUE(f.util->refresh_fpp_env());
    f.set_constraint("din", FMAIN_LOCKED_CONSTRAINT::make_region(5, 0, 1, 3));
    FTK_EXPECT_INTERNAL_ERROR(f.util->get_region_constraint(f.cell("din")), "bbox");

    const DEV_GLOBAL_ID pad_gid = f.gid(DEV_ELEMENT_IO_PAD, 0);
    const DYGR_PLACE_BLOCK* pad_block = f.module()->m_place_info->get_place_block(pad_gid);
    f.set_constraint("dout", FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_IO_PAD, pad_block->get_x(), pad_block->get_y(),
                                                     pad_block->get_z()));
    f.atom("dout")->set_location_index(static_cast<int>(f.gid(DEV_ELEMENT_IO_PAD, 1)));
    FTK_EXPECT_INTERNAL_ERROR(f.util->get_region_constraint(f.cell("dout")), "existing_placement == atom_gid");

    FTK_EXPECT_INTERNAL_ERROR(f.util->get_dev_element_from_gid(0x7ffffff0u), "dev_element_desc");
    // A known gid maps back to the element kind it was built from.
    EXPECT_EQ(f.util->get_dev_element_from_gid(pad_gid), DEV_ELEMENT_IO_PAD);
}

// With no reuse utility set, loading offers nothing and returns false. In the offered set,
// "cluster_b" and "dout" are placed (added 2). The buffer refuses its pad location (failed 1), and
// the unknown gid for "din" counts as nonexistent (1). The GQ lines come from the soft-constraint
// debug switch.
TEST(FtkPpWriteback, PreviousCompilePlacementsAreOfferedFirst) {
    WRITEBACK_FIXTURE f;
    f.fixture.compile().set_on("ftk_soft_constraint_debug");
    ASSERT_TRUE(f.util->refresh_fpp_env());
    // Without a previous compile nothing is offered and nothing is said.
    EXPECT_FALSE(f.util->load_cell_constraints_from_previous_compile());
    EXPECT_FALSE(f.fixture.capture().has_debug_line_containing("YIC: added"));

    FITCC_INCREMENTAL_UTILITY* reuse = new FITCC_INCREMENTAL_UTILITY(f.fixture.env(), false);
    const DEV_GLOBAL_ID io_gid = f.gid(DEV_ELEMENT_IO, 1);
    reuse->set_previous_gid("cluster_b", io_gid);
    reuse->set_previous_gid("dout", f.gid(DEV_ELEMENT_IO_PAD, 1));
    // A pad location for an input buffer is refused; an unknown GID does not exist.
    reuse->set_previous_gid("dout~input", f.gid(DEV_ELEMENT_IO_PAD, 2));
    reuse->set_previous_gid("din", 0x7ffffff0u);
    f.fixture.env()->set_netlist_reuse_utility(reuse);

    EXPECT_TRUE(f.util->load_cell_constraints_from_previous_compile());
    EXPECT_EQ(f.cell("cluster_b")->location(), f.location(io_gid));
    EXPECT_EQ(f.cell("dout")->location(), f.location(f.gid(DEV_ELEMENT_IO_PAD, 1)));
    EXPECT_EQ(f.cell("dout~input")->location(), nullptr);
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing(
        "YIC: added 2 constraints from previous compile (failed=1, nonexist=1)"));
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing("GQ: processing cell: cluster_a"));
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing("GQ:\tatom_name: din"));
}

// With the faked failure, the unknown gid of "din" is still counted as nonexistent. After it, the
// first existing location (cluster_b's block) is asked for by every cell: the cluster takes it and
// "dout" and "dout~input" fail, giving added 1, failed 2, nonexist 1. The debug switch is off, so
// no GQ lines appear.
TEST(FtkPpWriteback, AFakedSoftConstraintFailureSendsEveryCellToTheFirstFoundLocation) {
    WRITEBACK_FIXTURE f;
    f.fixture.compile().set_on("ftk_fake_soft_constraint_failure");
    ASSERT_TRUE(f.util->refresh_fpp_env());
    FITCC_INCREMENTAL_UTILITY* reuse = new FITCC_INCREMENTAL_UTILITY(f.fixture.env(), false);
    const DEV_GLOBAL_ID io_gid = f.gid(DEV_ELEMENT_IO, 1);
    reuse->set_previous_gid("din", 0x7ffffff0u);
    reuse->set_previous_gid("cluster_b", io_gid);
    reuse->set_previous_gid("dout", f.gid(DEV_ELEMENT_IO_PAD, 1));
    reuse->set_previous_gid("dout~input", f.gid(DEV_ELEMENT_IO_INPUT_BUFFER, 1));
    f.fixture.env()->set_netlist_reuse_utility(reuse);

    // The unknown GID comes before any found one; afterwards the cells all ask for the
    // cluster's location, which only the cluster can take.
    EXPECT_TRUE(f.util->load_cell_constraints_from_previous_compile());
    EXPECT_EQ(f.cell("cluster_b")->location(), f.location(io_gid));
    EXPECT_EQ(f.cell("dout")->location(), nullptr);
    EXPECT_EQ(f.cell("dout~input")->location(), nullptr);
    EXPECT_TRUE(f.fixture.capture().has_debug_line_containing(
        "YIC: added 1 constraints from previous compile (failed=2, nonexist=1)"));
    EXPECT_FALSE(f.fixture.capture().has_debug_line_containing("GQ:"));
}
