// The partitions' boundary ports and the partial-reconfiguration utility's queries: the
// ports' records and chains, the terminals that drive them, reconfigurable partitions
// with their floor-plan regions, atom positions and blocks, the clock allocation's
// records and the routing kept by empty partitions.
#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_lutmask.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/pku/pku_region_manager.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// src (top) drives u_p|a and u_p|b, and u_q|c; each crossing gets a port.
struct PR_HOST {
    // Builds the design, hands it to the compile with b.take(), and names partitions p over u_p
    // and q over u_q before setup; the tests find three partitions, with p as 1 and q as 2.
    PR_HOST() {
        DESIGN_BUILDER b("pr", DEV_FAMILY_TORVIK);
        src = b.add_atom(CDB_ATOM_BASIC_FF, "src");
        b.output(src, DB_OPORT_Q);
        // connect returns the sink's input terminal, so a, bb and c are the CLK inputs that src's
        // Q output drives.
        a = b.connect(src, DB_OPORT_Q, b.add_atom(CDB_ATOM_BASIC_FF, "u_p|a"), DB_IPORT_CLK);
        bb = b.connect(src, DB_OPORT_Q, b.add_atom(CDB_ATOM_BASIC_FF, "u_p|b"), DB_IPORT_CLK);
        c = b.connect(src, DB_OPORT_Q, b.add_atom(CDB_ATOM_BASIC_FF, "u_q|c"), DB_IPORT_CLK);
        compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, b.take());
        compile->set_setting("fitcc_design_partitions", "p=u_p,q=u_q");
        env = compile->setup();
    }
    FITCC_BOUNDARY_PORT_MANAGER* ports() const { return env->get_boundary_port_manager(); }
    FITCC_PR_UTILITY* pr() const { return env->get_pr_utility(); }

    CDB_ATOM_NODE* src = nullptr;
    CDB_ATOM_ITERM* a = nullptr;
    CDB_ATOM_ITERM* bb = nullptr;
    CDB_ATOM_ITERM* c = nullptr;
    // Owned here, so the compile and the env taken from its setup are usable for the whole life of
    // a PR_HOST.
    std::unique_ptr<FTK_TEST_COMPILE> compile;
    FITCC_ENV* env = nullptr;
};

}  // namespace

TEST(FitccPrUtility, BoundaryPortsHaveRecordsAndChains) {
    PR_HOST t;
    FITCC_BOUNDARY_PORT_MANAGER* ports = t.ports();
    ASSERT_NE(ports, nullptr);
    // Only the default signal so far: no partition, no direction, no driver.
    EXPECT_EQ(ports->get_num_boundary_ports(), 1);
    EXPECT_EQ(ports->get_boundary_port_partition_id(0), BPM_OPEN);
    EXPECT_EQ(ports->get_boundary_port_direction(0), -1);
    // get_boundary_port_driver fills the tuple through the pointer and returns whether a driver
    // exists; port 0 has none.
    std::tuple<unsigned, int, unsigned short> driver;
    EXPECT_FALSE(ports->get_boundary_port_driver(0, &driver));

    // A crossing found by a terminal: an input of its partition, driven by the source.
    const int crossing = ports->get_boundary_port_id(t.a);
    EXPECT_EQ(crossing, 1);
    // a and bb are in the same partition and have the same driver, so both map to the same
    // crossing, port 1.
    EXPECT_EQ(ports->get_boundary_port_id(t.bb), 1);
    EXPECT_EQ(ports->get_boundary_port_partition_id(crossing), 1);
    EXPECT_EQ(ports->get_boundary_port_direction(crossing), FITCC_PR_BOUNDARY_INPUT);
    // A crossing found from a terminal is chained to no other port, so this reads -1.
    EXPECT_EQ(ports->get_boundary_port_connected_from(crossing), -1);
    EXPECT_EQ(t.pr()->get_oterm_driving_boundary_port(crossing), t.src->get_output_term_by_type(DB_OPORT_Q, 0));

    // A declared port answers for its terminal and chains to another.
    const int declared = ports->add_boundary_port(2, FITCC_PR_BOUNDARY_OUTPUT, t.c, crossing, 7);
    EXPECT_EQ(declared, 2);
    EXPECT_EQ(ports->get_boundary_port_id(t.c), declared);
    EXPECT_EQ(ports->get_boundary_port_connected_from(declared), crossing);
    EXPECT_EQ(ports->get_boundary_port_iname_id(declared), 7);
    // This port has no terminal, so the driver query gives nullptr even though its chain leads
    // through declared to a crossing that has a driver.
    const int inner = ports->add_boundary_port(2, FITCC_PR_BOUNDARY_INPUT, nullptr, declared, -1);
    EXPECT_EQ(t.pr()->get_oterm_driving_boundary_port(inner), nullptr);
    // An id past the last port reads as BPM_OPEN, like the default signal.
    EXPECT_EQ(ports->get_boundary_port_partition_id(99), BPM_OPEN);
}

TEST(FitccPrUtility, PartitionsAreEmptyUntilAnAtomLiesInThem) {
    PR_HOST t;
    FITCC_BOUNDARY_PORT_MANAGER* ports = t.ports();
    ASSERT_NE(ports, nullptr);
    // Three partitions: the two named in the setting plus partition 0. Each holds an atom at the
    // start.
    ASSERT_EQ(ports->get_num_partitions(), 3);
    for (int partition : {0, 1, 2}) EXPECT_FALSE(ports->is_partition_empty(partition)) << partition;
    // Numbers that name no partition hold nothing.
    EXPECT_TRUE(ports->is_partition_empty(3));
    EXPECT_TRUE(ports->is_partition_empty(BPM_OPEN));
    // Moving the only atom of "q" to "p" empties it.
    ports->assign_atom_to_partition(t.c->get_my_node(), 1);
    EXPECT_TRUE(ports->is_partition_empty(2));
    EXPECT_FALSE(ports->is_partition_empty(1));
}

TEST(FitccPrUtility, PartitionsRegionsPositionsAndRecords) {
    PR_HOST t;
    FITCC_PR_UTILITY* pr = t.pr();
    // Marks partition 1 (p) reconfigurable with floor-plan region 4. Partitions that are not
    // marked answer false and region -1.
    pr->set_partition_reconfigurable(1, 4);
    EXPECT_TRUE(pr->is_partition_reconfigurable(1));
    EXPECT_FALSE(pr->is_partition_reconfigurable(2));
    EXPECT_EQ(pr->get_region_id_of_partition(1), 4);
    EXPECT_EQ(pr->get_region_id_of_partition(2), -1);
    // a's atom lies in p, so it counts; src lies outside p.
    EXPECT_TRUE(pr->is_atom_in_reconfigurable_partition(t.a->get_my_node()));
    EXPECT_FALSE(pr->is_atom_in_reconfigurable_partition(t.src));

    // Positions come from the constraint in force; a region gives none.
    const DYGR_PLACE_INFO* place =
        t.compile->device()->get_die_info()->get_dygr_die_info()->get_place_info();
    // The device die's first placement block supplies a real element and the x, y and z used in
    // the locked constraint below.
    const DYGR_PLACE_BLOCK* block = place->get_place_block(0);
    ASSERT_NE(block, nullptr);
    const int src_id = static_cast<int>(t.src->get_id());
    int x = 0, y = 0;
    // With no constraint in force on src, x comes back -1 and the block id is
    // DEV_ILLEGAL_GLOBAL_ID.
    pr->get_atom_coordinates(src_id, &x, &y);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(pr->get_atom_block_gid(t.src), DEV_ILLEGAL_GLOBAL_ID);
    t.env->get_design()->add_atom_location_constraint(
        src_id,
        FMAIN_LOCATION_CONSTRAINT(
            FMAIN_LOCKED_CONSTRAINT(block->get_element_enum(), block->get_x(), block->get_y(), block->get_z()),
            FMAIN_USER_ASSIGNMENT_SOURCE),
        FMAIN_USER_ASSIGNMENT_SOURCE);
    // Once a locked constraint names the block, the coordinates and the global id are read from
    // that block.
    pr->get_atom_coordinates(src_id, &x, &y);
    EXPECT_EQ(x, block->get_x());
    EXPECT_EQ(y, block->get_y());
    EXPECT_EQ(pr->get_atom_block_gid(t.src), block->get_global_id());

    // Records one destination of each kind for src's Q output.
    pr->record_pr_destination(1, 2, t.src->get_output_term_by_type(DB_OPORT_Q, 0));
    pr->record_static_destination(t.src->get_output_term_by_type(DB_OPORT_Q, 0), 0, 1, 3, 1);
    EXPECT_EQ(pr->get_pr_destinations().size(), 1u);
    EXPECT_EQ(pr->get_static_destinations().size(), 1u);
    // prepare_clock_allocation consumes both lists: they are empty afterwards, and one clock
    // allocation is counted.
    pr->prepare_clock_allocation();
    EXPECT_TRUE(pr->get_pr_destinations().empty());
    EXPECT_TRUE(pr->get_static_destinations().empty());
    EXPECT_EQ(pr->get_num_clock_allocations(), 1);
}

TEST(FitccPrUtility, DestinationsAreConstrainedInsideTheirSignalsRecordedBoxesOfTheStaticRegion) {
    PR_HOST t;
    FITCC_PR_UTILITY* pr = t.pr();
    pr->set_pr_compile(true);
    pr->set_partition_reconfigurable(1, 4);
    // Locks an atom at (x, y) with no element and z 0. The test calls it on c again and relies on
    // the latest position being the one in force.
    const auto place = [&t](const CDB_ATOM_ITERM* iterm, int x, int y) {
        t.env->get_design()->add_atom_location_constraint(
            static_cast<int>(iterm->get_my_node()->get_id()),
            FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_INVALID, x, y, 0),
                                      FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
    };
    // a lies in a reconfigurable partition, c in the static one; both inside the box.
    place(t.a, 2, 1);
    place(t.c, 3, 1);
    // c is placed inside the box and the compile is a PR one, but no static destination has been
    // recorded yet for src's output, so c is not constrained.
    EXPECT_FALSE(pr->should_constrain_destination(t.c));
    pr->record_static_destination(t.src->get_output_term_by_type(DB_OPORT_Q, 0), 0, 1, 3, 1);
    // Now true: the signal has a recorded box from x 0 to 3 at y 1, c at (3,1) lies inside it, and
    // c's partition is not reconfigurable.
    EXPECT_TRUE(pr->should_constrain_destination(t.c));
    // a at (2,1) is inside the same box, but it lies in reconfigurable partition 1, so it is not
    // constrained.
    EXPECT_FALSE(pr->should_constrain_destination(t.a));
    // Unplaced, or outside the box.
    EXPECT_FALSE(pr->should_constrain_destination(t.bb));
    place(t.c, 4, 1);
    // x 4 is past the box's right edge at 3.
    EXPECT_FALSE(pr->should_constrain_destination(t.c));
    pr->set_pr_compile(false);
    place(t.c, 3, 1);
    // c is inside the box again, but with the PR compile off it is not constrained.
    EXPECT_FALSE(pr->should_constrain_destination(t.c));

    // The box is stored as x0, y0, x1 and y1, and the output is stored as its cdb_term_key, as the
    // checks below read back.
    pr->record_region_dependency(7, DEV_ILLEGAL_GLOBAL_ID, t.src->get_output_term_by_type(DB_OPORT_Q, 0),
                                 FPP_BBOX(0, 1, 3, 1));
    ASSERT_EQ(pr->get_region_dependencies().size(), 1u);
    const FITCC_PR_UTILITY::REGION_DEPENDENCY& told = pr->get_region_dependencies()[0];
    EXPECT_EQ(told.previous_gid, DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(told.oterm, cdb_term_key(t.src->get_output_term_by_type(DB_OPORT_Q, 0)));
    EXPECT_EQ((std::vector<int>{told.x0, told.y0, told.x1, told.y1}), (std::vector<int>{0, 1, 3, 1}));
}

TEST(FitccPrUtility, GlobalWiresAndTheRoutingOfEmptyPartitions) {
    PR_HOST t;
    FITCC_PR_UTILITY* pr = t.pr();
    // GCLK, SCLK, LABC and TBIOC count as global wires; the clock driver output, the clock
    // feedback and the LAB do not.
    for (DEV_ELEMENT_ENUM wire : {DEV_ELEMENT_GCLK, DEV_ELEMENT_SCLK, DEV_ELEMENT_LABC, DEV_ELEMENT_TBIOC})
        EXPECT_TRUE(pr->is_global_wire_element(wire));
    for (DEV_ELEMENT_ENUM other : {DEV_ELEMENT_CLOCK_DRIVER_OUT, DEV_ELEMENT_GCLK_FEEDBACK, DEV_ELEMENT_LAB})
        EXPECT_FALSE(pr->is_global_wire_element(other));

    // Reserves a GCLK node at x 3, y 7, z 1, index 2 for the net clk. fill_reserved_rr_nodes
    // copies the reserved nodes into the list it is given.
    pr->add_empty_partition_reserved_rr_node(DEV_ELEMENT_GCLK, 3, 7, 1, 2, "clk");
    YTK_PR_UTILITY ytk;
    pr->fill_reserved_rr_nodes(ytk.get_reserved_rr_nodes());
    ASSERT_EQ(ytk.get_reserved_rr_nodes()->size(), 1u);
    DEV_ELEMENT_ENUM element = DEV_ELEMENT_INVALID;
    unsigned short x = 0, y = 0, z = 0, index = 0;
    ytk.get_reserved_rr_nodes()->front()->get_data(&element, &x, &y, &z, &index);
    EXPECT_EQ(element, DEV_ELEMENT_GCLK);
    EXPECT_EQ((std::vector<int>{x, y, z, index}), (std::vector<int>{3, 7, 1, 2}));
    EXPECT_EQ(ytk.get_reserved_rr_nodes()->front()->get_net_name(), "clk");
    // A fresh YTK_PR_UTILITY needs no global-signal routing constraints; after set_flow(true,
    // true) it does.
    EXPECT_FALSE(ytk.needs_routing_constraints_for_global_signals());
    ytk.set_flow(true, true);
    EXPECT_TRUE(ytk.needs_routing_constraints_for_global_signals());
    // Both calls are counted, giving two texts, but the getter returns only the last text,
    // "second".
    ytk.set_routing_constraints_for_global_signals("first");
    ytk.set_routing_constraints_for_global_signals("second");
    EXPECT_EQ(ytk.get_routing_constraints_for_global_signals(), "second");
    EXPECT_EQ(ytk.get_num_routing_constraint_texts(), 2);
}

TEST(FitccPrUtility, InstanceNamesByIdAndRegionPolygons) {
    PR_HOST t;
    const HDB_INSTANCE_NAME_TABLE* names = t.env->get_atom_netlist()->get_name_table();
    const int id = names->get_id(t.src->get_name());
    ASSERT_GE(id, 0);
    // get_iname maps an id back to its instance name; -1 and an id past the table give nullptr.
    EXPECT_EQ(HDB_NAME_MGR::get_iname(id), t.src->get_name());
    EXPECT_EQ(HDB_NAME_MGR::get_iname(-1), nullptr);
    EXPECT_EQ(HDB_NAME_MGR::get_iname(100000), nullptr);

    PKU_REGION_MANAGER floor_plan;
    PKU_REGION* region = floor_plan.add_region();
    // A new region has no polygons, so index 0 reads as nullptr until one is added.
    EXPECT_EQ(region->get_polygon(0), nullptr);
    region->add_polygon(PKU_POLYGON(1, 1, 2, 3));
    // (2,3) counts as bounded by the polygon; (0,1) does not.
    EXPECT_TRUE(region->get_polygon(0)->is_bounded(2, 3));
    EXPECT_FALSE(region->get_polygon(0)->is_bounded(0, 1));
    // Region ids are handed out in order: the second region gets id 1 and starts with no polygons.
    EXPECT_EQ(floor_plan.add_region()->get_id(), 1);
    EXPECT_EQ(floor_plan.get_region_by_id(1)->get_num_polygons(), 0);
    // Slot 2 is empty until set_instance registers the local manager. It is reset to nullptr
    // afterwards, so no pointer to this stack object stays registered past the test.
    EXPECT_EQ(PKU_REGION_MANAGER::get_instance(2, false, false), nullptr);
    PKU_REGION_MANAGER::set_instance(2, &floor_plan);
    EXPECT_EQ(PKU_REGION_MANAGER::get_instance(2, false, false), &floor_plan);
    PKU_REGION_MANAGER::set_instance(2, nullptr);

    // The inverter masks of a LUT.
    EXPECT_EQ(CDB_LUTMASK::imask(1, 0).get_value(), 0x1u);
    EXPECT_EQ(CDB_LUTMASK::imask(2, 1).get_value(), 0x3u);
    EXPECT_EQ(CDB_LUTMASK::imask(6, 0).get_value(), 0x5555555555555555ull);
}
