// The clock module in partial-reconfiguration compiles: row-clock region cells of the
// reconfigurable regions, the clock drivers the partitions use, the occupancy check and
// the global routing kept for named nets.
#include <climits>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "tests/support/ftk_test_pr_fixture.h"

namespace {

using STRINGS = std::vector<std::string>;
using PR = FTK_TEST_PR_FIXTURE;

// Name of the row-clock region cell covering columns 0 to 3 of row 1; a coordinate such as (0,1)
// or (1,1) falls in it, since the cell names carry the region's two corners.
const char* const ROW1 = "CLK_REGION_X0Y1_TO_X3Y1";

// The echo files go to a dump folder of the test's own.
std::string echo_into_dump_folder(PR& t, const char* folder) {
    // The folder name is appended straight to the temporary directory, so each test passes its own
    // name to keep its echo files apart from the other tests' files.
    const std::string dir = testing::TempDir() + folder;
    t.f->compile.set_setting("dump_dir", dir.c_str());
    // The echo files and the "Dumping ... into" debug lines checked after the module runs are
    // expected only with this debug setting on.
    t.f->compile.set_on("fitcc_pr_debug");
    // The trailing slash lets callers append an echo file name directly.
    return dir + "/";
}

// A clock buffer of the top partition whose clock reaches a register of a partition
// through a declared input port of that partition.
CDB_ATOM_NODE* buffer_into(PR& t, const char* name, const char* reg_name) {
    // The buffer's source logic is named after it with "_src" added, so "buf" gets "buf_src" and
    // two buffers never share a source name.
    CDB_ATOM_NODE* buf = t.clkbuf(name, CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic((std::string(name) + "_src").c_str()));
    // The register's name decides its partition: a "u_pr|" prefix puts it in partition 1, while a
    // name with no prefix stays in the top partition.
    t.reg(reg_name, buf);
    return buf;
}

// Adds an input boundary port for the partition on the register's first clock input term and
// returns the port's id, which another port can name as its root.
int declare_input_port(PR& t, int partition_id, const CDB_ATOM_NODE* reg) {
    return t.ports()->add_boundary_port(partition_id, FITCC_PR_BOUNDARY_INPUT,
                                        reg->get_input_term_by_type(DB_IPORT_CLK, 0), -1, -1);
}

// Looks the atom up by hierarchical path over every id up to and including the largest, skipping
// empty ids. It returns null when no atom matches, so callers must look atoms up only after the
// netlist is built by start().
CDB_ATOM_NODE* atom(PR& t, const char* name) {
    for (int id = 0; id <= t.design()->get_max_atom_id(); ++id) {
        CDB_ATOM_NODE* a = t.design()->get_atom(id);
        if (a != nullptr && std::string(a->get_string_hpath()) == name) return a;
    }
    return nullptr;
}

}  // namespace

// start(false) runs a compile that is not partial reconfiguration; the region, port and group are
// still set up, so every empty result below comes from the module skipping the stage, not from
// missing input.
TEST(FtkModuleClocksPr, OutsideAPartialReconfigurationCompileNothingHappens) {
    PR t;
    CDB_ATOM_NODE* buf = buffer_into(t, "buf", "u_pr|r");
    t.start(false);
    FPP_CELL* g = t.group(buf);
    t.reconfigurable(1, 0, 0, 7, 7);
    declare_input_port(t, 1, atom(t, "u_pr|r"));
    // The stage still reports success even though it does nothing.
    EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
    EXPECT_TRUE(t.rowclk_cells().empty());
    EXPECT_TRUE(t.rowclk_links(g).empty());
    size_t closed = 0;
    // A node counts as closed when its reserved source is 0 or more; -1 means no reservation at
    // all.
    for (const FPP_RR_NODE* node : t.f->fpp_device->rr_nodes()) closed += node->reserved_for_source() >= 0 ? 1 : 0;
    EXPECT_EQ(closed, 0u);
    EXPECT_EQ(t.pr()->get_num_clock_allocations(), 0);
    // go_on starts true so the call can be seen to leave it alone or change it.
    bool go_on = true;
    EXPECT_EQ(t.m->get_pr_required_signal_type_for_oterm(PR::out(buf), &go_on), CDB_CLKBUF_CLOCK_TYPE_INVALID);
}

TEST(FtkModuleClocksPr, PartitionsLinkTheirBuffersToTheRowClockRegionsTheyCover) {
    PR t;
    // A capacity of one lets a single global signal fill a row-clock region, so a second signal in
    // the same region would raise error 177018.
    t.device.rowclk_capacity = 1;
    CDB_ATOM_NODE* buf = buffer_into(t, "buf", "u_pr|r");
    // The same buffer also drives a register of partition 2, so two partitions use one buffer.
    t.reg("u_other|r", buf);
    // A PLL whose feedback clock enters the partition: named, never linked.
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    t.b.output(pll, DB_OPORT_FBCLK);
    t.b.connect(pll, DB_OPORT_FBCLK, t.b.add_atom(CDB_ATOM_BASIC_FF, "u_pr|fb"), DB_IPORT_CLK);
    // This buffer drives only a top-partition register with no boundary port, so no partition uses
    // it and it must never be reported.
    CDB_ATOM_NODE* idle = t.clkbuf("idle", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("idle_src"));
    t.reg("plain", idle);
    t.start();
    const std::string dumps = echo_into_dump_folder(t, "pr_links");
    FPP_CELL* g = t.group(buf);
    t.group(idle);
    // The PLL gets a cell so its feedback clock can be looked at as a global source.
    t.m->create_cell(t.m->FRACTIONAL_PLL, pll);
    // Two coordinates of the SW row 1, the second one also in the other partition's
    // region; a third partition with no buffer covers part of row 2 of the SE quadrant.
    t.reconfigurable(1, 0, 1, 1, 1);
    // The second partition's one coordinate, (1,1), is also inside the first partition's box, so
    // both partitions map to the ROW1 region.
    t.reconfigurable(2, 1, 1, 1, 1);
    t.reconfigurable(3, 4, 2, 5, 2);
    declare_input_port(t, 1, atom(t, "u_pr|r"));
    declare_input_port(t, 2, atom(t, "u_other|r"));
    // The PLL's feedback register gets a port of its own, but the test expects it only to be
    // named, with no row-clock link.
    declare_input_port(t, 1, atom(t, "u_pr|fb"));

    EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
    // Cells are made per region that a reconfigurable box touches: ROW1 for partitions 1 and 2,
    // and columns 4 to 7 of row 2 for partition 3, whose box (4,2)-(5,2) falls inside them, even
    // though partition 3 uses no buffer.
    EXPECT_EQ(t.rowclk_cells(), (STRINGS{ROW1, "CLK_REGION_X4Y2_TO_X7Y2"}));
    // The buffer is linked to ROW1 only once, although two partitions reach it there.
    EXPECT_EQ(t.rowclk_links(g), STRINGS{ROW1});
    // 177018 is the overfull-region error; one signal against a capacity of one is within the
    // limit.
    EXPECT_EQ(t.capture().count_with_number(177018), 0u);
    EXPECT_TRUE(t.debug("FTK_PR - found name pll as global"));
    EXPECT_TRUE(t.debug("FTK_PR - found name buf as global"));
    EXPECT_TRUE(t.debug("PR:  PID 1 uses clkbuf buf"));
    EXPECT_TRUE(t.debug("PR:  PID 2 uses clkbuf buf"));
    EXPECT_FALSE(t.debug("uses clkbuf idle"));
    // The one link, counted once, at the first coordinate that made it.
    ASSERT_EQ(t.pr()->get_pr_destinations().size(), 1u);
    EXPECT_EQ(t.pr()->get_pr_destinations()[0].x, 0);
    EXPECT_EQ(t.pr()->get_pr_destinations()[0].y, 1);
    // Both partitions share one signal in one region, so the host sees a single allocation.
    EXPECT_EQ(t.pr()->get_num_clock_allocations(), 1);
    // The echo gives each region's corners, then its occupancy against its capacity.
    EXPECT_EQ(ftk_test_read_file(dumps + "ftk_pr_rowclk_usage.echo"), "PR: Rowclk (0,1)-->(3,1) - Occ: 1  Cap: 1\n");
    EXPECT_TRUE(t.debug("CLOCKS: Dumping pr rowclk usage into ftk_pr_rowclk_usage.echo"));
}

TEST(FtkModuleClocksPr, PartitionsWithoutRegionOrOutsideTheirPolygonAddNothing) {
    {
        PR t;
        CDB_ATOM_NODE* buf = buffer_into(t, "buf", "u_pr|r");
        t.reg("u_other|r", buf);
        t.start();
        FPP_CELL* g = t.group(buf);
        // The buffer's partition has no region; the other one covers the grid but uses no
        // buffer.
        t.pr()->set_partition_reconfigurable(1, -1);
        // Partition 2 covers the whole 8 by 8 grid but has no port and uses no buffer.
        t.reconfigurable(2, 0, 0, 7, 7);
        declare_input_port(t, 1, atom(t, "u_pr|r"));
        EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
        // The whole grid is 8 rows of two four-column regions, so 2 times 8 gives 16 cells, all of
        // them empty.
        EXPECT_EQ(t.rowclk_cells().size(), 16u);
        // Partition 1 declared a port for the buffer's register, but with no region it gives the
        // buffer no link and records no destination.
        EXPECT_TRUE(t.rowclk_links(g).empty());
        EXPECT_TRUE(t.pr()->get_pr_destinations().empty());
    }
    // A region off the grid bounds no coordinate.
    PR u;
    CDB_ATOM_NODE* ubuf = buffer_into(u, "buf", "u_pr|r");
    u.start();
    FPP_CELL* ug = u.group(ubuf);
    // The grid runs from 0 to 7, so a box from (8,8) to (9,9) contains no coordinate and makes no
    // cell.
    u.reconfigurable(1, 8, 8, 9, 9);
    declare_input_port(u, 1, atom(u, "u_pr|r"));
    EXPECT_TRUE(u.m->create_rowclock_cell_for_pr_regions());
    EXPECT_TRUE(u.rowclk_cells().empty());
    EXPECT_TRUE(u.rowclk_links(ug).empty());
}

namespace {

// A buffer of the top partition, an inverter after it (its partition follows from its
// name) and the inverted clock entering partition 1 through a chain of two ports: the
// partition's port has no driver of its own, the root sits on the register's input.
bool buffer_reaches_partition_through_inverter(const char* inverter_name, bool setting_on = false) {
    // Builds a fresh fixture on each call, so a setting turned on in one call cannot carry over
    // into the next. It returns whether the debug output reports partition 1 using the buffer.
    PR t;
    CDB_ATOM_NODE* buf = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("src"));
    // The last argument makes the wire an inverting one; its name alone sets its partition.
    CDB_ATOM_NODE* inv = t.wire(inverter_name, buf, true);
    t.reg("u_pr|r", inv);
    t.start();
    // The setting is turned on after start() but before the stage runs, so the stage is the one
    // that reads it.
    if (setting_on) t.f->compile.set_on("ftk_pr_disable_promotion_through_inverter_luts");
    t.group(buf);
    t.reconfigurable(1, 0, 0, 3, 0);
    // The root is an output port of partition 0 on the register's clock input; the input port
    // below has no terminal of its own and reaches the register only through this root's id.
    const int root = t.ports()->add_boundary_port(0, FITCC_PR_BOUNDARY_OUTPUT,
                                                  atom(t, "u_pr|r")->get_input_term_by_type(DB_IPORT_CLK, 0), -1, -1);
    t.ports()->add_boundary_port(1, FITCC_PR_BOUNDARY_INPUT, nullptr, root, -1);
    EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
    return t.debug("PR:  PID 1 uses clkbuf buf");
}

}  // namespace

TEST(FtkModuleClocksPr, AnInverterOfTheBuffersPartitionPassesTheBufferOn) {
    // An inverter with no prefix is in the top partition along with the buffer, so the buffer's
    // use goes through it; the same inverter named inside u_other stops it.
    EXPECT_TRUE(buffer_reaches_partition_through_inverter("inv"));
    EXPECT_FALSE(buffer_reaches_partition_through_inverter("u_other|inv"));
}

// Each compile reads the setting again.
TEST(FtkModuleClocksPr, TheSettingStopsPromotionThroughInverters) {
    EXPECT_FALSE(buffer_reaches_partition_through_inverter("inv", true));
    // The run with the setting off, between two runs with it on, shows each run decides from its
    // own setting.
    EXPECT_TRUE(buffer_reaches_partition_through_inverter("inv", false));
    EXPECT_FALSE(buffer_reaches_partition_through_inverter("inv", true));
}

// The inverter input is the data term whose inversion the LUT mask gives as the output;
// non-inverting LUTs, plain logic and an inverter with no driver all give null.
TEST(FtkModuleClocksPr, TheInverterInputIsTheOneTheMaskInverts) {
    PR t;
    CDB_ATOM_NODE* a = t.logic("a");
    CDB_ATOM_NODE* inv_b = t.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "inv_b");
    // Two inputs, the output the inverse of the second.
    t.b.set_lutmask(inv_b, CGA_LUTMASK_SUM, 2, 0x3);
    t.b.output(inv_b, DB_OPORT_COMBOUT);
    t.feed(a, inv_b, DB_IPORT_DATAA);
    // The second input's term is kept because the mask inverts that input and not the first, so
    // the lookup must pick it.
    CDB_ATOM_ITERM* second = t.feed(a, inv_b, DB_IPORT_DATAB);
    CDB_ATOM_NODE* inv = t.wire("inv", a, true);
    CDB_ATOM_NODE* wire = t.wire("wire", a, false);
    // An inverter with no driver still gets no input term back.
    CDB_ATOM_NODE* loose = t.wire("loose", nullptr, true);
    t.start();
    EXPECT_EQ(FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(inv_b), second);
    EXPECT_EQ(FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(inv), inv->get_input_term_by_type(DB_IPORT_DATAA, 0));
    EXPECT_EQ(FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(wire), nullptr);
    EXPECT_EQ(FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(loose), nullptr);
    EXPECT_EQ(FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(atom(t, "a")), nullptr);
    // A null atom is caught as an internal error by the inverter check before any term is looked
    // at.
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_CLOCKS::my_get_inverter_lut_iterm(nullptr),
                              "CUT_LCELL_UTIL::atom_is_inverter_lut(..) was passed a null atom pointer");
}

TEST(FtkModuleClocksPr, AnOverfullRegionIsReportedWithItsCornersAndCounts) {
    PR t;
    // Capacity one with two buffers in the same region forces the overfull case.
    t.device.rowclk_capacity = 1;
    CDB_ATOM_NODE* buf1 = buffer_into(t, "buf1", "u_pr|r1");
    CDB_ATOM_NODE* buf2 = buffer_into(t, "buf2", "u_pr|r2");
    t.start();
    t.group(buf1);
    t.group(buf2);
    // Partition 1's box is column 0 of rows 1 and 2, so it touches two regions, each running from
    // column 0 to column 3. Both buffers reach both rows, giving 2 signals where 1 fits in each.
    t.reconfigurable(1, 0, 1, 0, 2);
    declare_input_port(t, 1, atom(t, "u_pr|r1"));
    declare_input_port(t, 1, atom(t, "u_pr|r2"));
    // An overfull region makes the stage fail, and it reports a single error covering every
    // overfull region.
    EXPECT_FALSE(t.m->create_rowclock_cell_for_pr_regions());
    const std::vector<MSG_RECORD> errors = t.capture().records_with_number(177018);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              "One or more areas overlapped by partial reconfiguration region(s) use more global signals than are "
              "allowed for those areas");
    // One 177019 sub-message per overfull region, in row order, each giving the region's corners,
    // its use and the capacity.
    ASSERT_EQ(errors[0].sub_messages.size(), 2u);
    EXPECT_EQ(errors[0].sub_messages[0].number, 177019u);
    EXPECT_EQ(errors[0].sub_messages[0].text,
              "The area from coordinate (0,1) to coordinate (3,1) uses 2 global signals, but only 1 global signals "
              "are allowed");
    EXPECT_EQ(errors[0].sub_messages[1].text,
              "The area from coordinate (0,2) to coordinate (3,2) uses 2 global signals, but only 1 global signals "
              "are allowed");
    // The cells and links made so far stay.
    EXPECT_EQ(t.rowclk_cells().size(), 2u);
}

TEST(FtkModuleClocksPr, StaticDestinationsFillRegionsAndSkipBlocksWithoutRowClocks) {
    PR t;
    t.device.rowclk_capacity = 1;
    // The transceiver channel element gets no ports and a single block at (6,5), so a register
    // placed there lands on a block with no row clock.
    t.device.ports[DEV_ELEMENT_HSSI_CHANNEL] = {};
    t.device.blocks = {{DEV_ELEMENT_HSSI_CHANNEL, 6, 5, 0}};
    CDB_ATOM_NODE* buf = buffer_into(t, "buf", "u_pr|r");
    CDB_ATOM_NODE* sbuf = t.clkbuf("sbuf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("ssrc"));
    CDB_ATOM_ITERM* in_row = t.reg("static_a", sbuf);
    CDB_ATOM_ITERM* same_row = t.reg("static_b", sbuf);
    // Periphery registers: the first sits on a transceiver channel, the second on no block.
    CDB_ATOM_ITERM* on_hssi = t.reg("static_c", sbuf);
    // This register is never placed, so it is missing from the static echo.
    t.reg("static_unplaced", sbuf);
    CDB_ATOM_ITERM* periphery = t.reg("static_e", sbuf);
    // Both registers get the default physical mode; the one on the transceiver block and the one
    // that is on no block then differ only by where they are placed.
    t.b.set_mode(on_hssi->get_my_node(), DEV_PHYS_IMPL_DEFAULT);
    t.b.set_mode(periphery->get_my_node(), DEV_PHYS_IMPL_DEFAULT);
    t.start();
    const std::string dumps = echo_into_dump_folder(t, "pr_static");
    t.group(buf);
    FPP_CELL* g = t.group(sbuf);
    // Partition 1's box is the single coordinate (0,1), so it uses ROW1.
    t.reconfigurable(1, 0, 1, 0, 1);
    declare_input_port(t, 1, atom(t, "u_pr|r"));
    t.place(in_row->get_my_node(), 2, 1);
    // A second static register in the same row adds no new line to the echo, which has one line
    // for in_row in ROW1 and none for same_row.
    t.place(same_row->get_my_node(), 3, 1);
    // At (6,5) on the transceiver block, this row is written with the box (4,5)-(7,5) and marked
    // skipped, and no link to that region is made.
    t.place(on_hssi->get_my_node(), 6, 5);
    // At (5,6) on no block, this row is added and links the static buffer to the region of columns
    // 4 to 7 of row 6.
    t.place(periphery->get_my_node(), 5, 6);
    // The static buffer joins the partition's buffer in row 1: two signals where one fits.
    EXPECT_FALSE(t.m->create_rowclock_cell_for_pr_regions());
    // An overfull region is reported as a user error, not an internal one.
    EXPECT_TRUE(t.capture().internal_errors().empty());
    const std::vector<MSG_RECORD> errors = t.capture().records_with_number(177018);
    ASSERT_EQ(errors.size(), 1u);
    ASSERT_EQ(errors[0].sub_messages.size(), 1u);
    EXPECT_EQ(errors[0].sub_messages[0].text,
              "The area from coordinate (0,1) to coordinate (3,1) uses 2 global signals, but only 1 global signals "
              "are allowed");
    // The static buffer links to ROW1 and row 6 but not to the skipped row 5.
    EXPECT_EQ(t.rowclk_links(g), (STRINGS{ROW1, "CLK_REGION_X4Y6_TO_X7Y6"}));
    const std::string sbuf_id = std::to_string(sbuf->get_id());
    // Each row of the echo gives the source and destination atom ids, the destination coordinate,
    // the region box and whether it was added or skipped.
    EXPECT_EQ(ftk_test_read_file(dumps + "ftk_pr_static_rowclk_usage.echo"),
              "src_atom, dst_atom, dst_x, dst_y, bbox_x0, bbox_y0, bbox_x1, bbox_y1, skipped\n" + sbuf_id + "," +
                  std::to_string(in_row->get_my_node()->get_id()) + ",2,1,0,1,3,1,added\n" + sbuf_id + "," +
                  std::to_string(on_hssi->get_my_node()->get_id()) + ",6,5,4,5,7,5,skipped\n" + sbuf_id + "," +
                  std::to_string(periphery->get_my_node()->get_id()) + ",5,6,4,6,7,6,added\n");
    EXPECT_TRUE(t.debug("CLOCKS: Dumping pr rowclk usage into ftk_pr_static_rowclk_usage.echo"));
    // Every static destination with a row clock is told to the host, linked or not.
    EXPECT_EQ(t.pr()->get_static_destinations().size(), 3u);
}

TEST(FtkModuleClocksPr, WithoutStaticRecordsOnlyThePartitionsCount) {
    PR t;
    t.device.rowclk_capacity = 1;
    CDB_ATOM_NODE* buf = buffer_into(t, "buf", "u_pr|r");
    CDB_ATOM_ITERM* in_row = t.reg("static_a", buf);
    t.start();
    // Turning the static records off after start() is enough: the stage then reports no static
    // destinations and, at capacity one, succeeds.
    t.pr()->set_records_static_destinations(false);
    t.group(buf);
    t.reconfigurable(1, 0, 1, 0, 1);
    declare_input_port(t, 1, atom(t, "u_pr|r"));
    t.place(in_row->get_my_node(), 2, 1);
    EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
    EXPECT_TRUE(t.pr()->get_static_destinations().empty());
}

// could_atom_use_global_resources answers for PLLs, plain logic, ungrouped and grouped buffers,
// and fills the output term or source node it is asked for.
TEST(FtkModuleClocksPr, GlobalResourcesOfAtoms) {
    PR t;
    CDB_ATOM_NODE* buf = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("src"));
    t.reg("r", buf);
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    t.b.output(pll, DB_OPORT_FBCLK);
    CDB_ATOM_NODE* lonely = t.clkbuf("lonely", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, nullptr);
    t.start();
    t.m->create_cell(t.m->FRACTIONAL_PLL, pll);
    // The PLL's feedback output has no fanout, so it cannot use global resources, and a debug line
    // gives the atom's id.
    EXPECT_FALSE(t.m->could_atom_use_global_resources(pll, nullptr, nullptr));
    EXPECT_TRUE(t.debug("Atom " + std::to_string(pll->get_id()) + " is pll with no fbclk"));
    // Plain logic never uses global resources.
    EXPECT_FALSE(t.m->could_atom_use_global_resources(atom(t, "src"), nullptr, nullptr));
    // A buffer not yet grouped has no cell, which is caught as an internal error and not answered
    // false.
    FTK_EXPECT_INTERNAL_ERROR(t.m->could_atom_use_global_resources(lonely, nullptr, nullptr), "atom_cell");
    FTK_EXPECT_INTERNAL_ERROR(t.m->could_atom_use_global_resources(nullptr, nullptr, nullptr), "node");
    t.group(buf);
    CDB_ATOM_OTERM* oterm = nullptr;
    // Once grouped, the buffer qualifies and its output term comes back through the last argument.
    EXPECT_TRUE(t.m->could_atom_use_global_resources(buf, nullptr, &oterm));
    EXPECT_EQ(oterm, PR::out(buf));
    // An unplaced group has no clock output node yet.
    FPP_RR_NODE* source = nullptr;
    FTK_EXPECT_INTERNAL_ERROR(t.m->could_atom_use_global_resources(buf, &source, nullptr), "src_node != NULL");
}

namespace {

// Reserved global routing: three global wires, a clock-driver output node fed by two
// clock-driver groups of different types and a PLL feedback node fed by two PLLs.
struct RESERVED : PR {
    // Three global wires at x 0 to 2 in row 7, one clock-driver output at (1,6), one feedback wire
    // at (1,0), and PLL blocks at x 0 and x 2 of row 0.
    RESERVED() {
        for (int i = 0; i < 3; ++i) device.route_elements.push_back({DEV_ELEMENT_GCLK, i, 7, 0, 0, 1});
        device.route_elements.push_back({DEV_ELEMENT_CLOCK_DRIVER_OUT, 1, 6, 0, 0, 1});
        device.route_elements.push_back({DEV_ELEMENT_GCLK_FEEDBACK, 1, 0, 0, 0, 1});
        device.blocks = {{DEV_ELEMENT_FRACTIONAL_PLL, 0, 0, 0}, {DEV_ELEMENT_FRACTIONAL_PLL, 2, 0, 0}};
        buf = clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, logic("src"));
        reg("r", buf);
        // A regional buffer as well as a global one, so the clock-driver node has two sources of
        // different clock types.
        qbuf = clkbuf("qbuf", CDB_CLKBUF_CLOCK_TYPE_REGIONAL, logic("qsrc"));
        reg("qr", qbuf);
        pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        b.output(pll, DB_OPORT_FBCLK);
        b.connect(pll, DB_OPORT_FBCLK, b.add_atom(CDB_ATOM_BASIC_FF, "fb"), DB_IPORT_CLK);
    }
    // Must run after the constructor's netlist is set up: start() builds the device, then the
    // routing nodes, groups and PLL locations are made by hand. The cells are placed last, since
    // placement needs the locations.
    void start_device() {
        start();
        FPP_DEVICE* device = f->fpp_device.get();
        for (int i = 0; i < 3; ++i) gclk.push_back(wire(f->route_element({DEV_ELEMENT_GCLK, i, 7, 0, 0, 1})));
        driver_out = wire(f->route_element({DEV_ELEMENT_CLOCK_DRIVER_OUT, 1, 6, 0, 0, 1}));
        feedback = wire(f->route_element({DEV_ELEMENT_GCLK_FEEDBACK, 1, 0, 0, 0, 1}));
        gclk_group = clkmux_location("GCLK_GROUP", m->GCLK);
        qclk_group = clkmux_location("QCLK_GROUP", m->QCLK);
        // Both groups fan into the one clock-driver output, so reserving that node for buf needs
        // the group whose type matches buf's, the GCLK one.
        gclk_group->rr_node(m->CLKENA_OPORT_OUTCLK)->add_fanout(driver_out);
        qclk_group->rr_node(m->CLKENA_OPORT_OUTCLK)->add_fanout(driver_out);
        const DYGR_PLACE_INFO* place_info =
            DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info();
        for (int x : {0, 2}) {
            FPP_LOCATION* location = FPP_LOCATION::create(device);
            location->add_type(m->FRACTIONAL_PLL);
            // Each PLL location carries the global id of the PLL block at its x, so the placed PLL
            // can be matched to the location that feeds the feedback wire.
            location->set_payload(place_info->get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, x, 0, 0));
            FPP_RR_NODE::create(location, m->OPORT_GCLK_MCNTOUT)->add_fanout(feedback);
            // The QCLK output has no fanout; only the GCLK output reaches the feedback wire.
            FPP_RR_NODE::create(location, m->OPORT_QCLK_MCNTOUT);
            pll_locations.push_back(location);
        }
        group(buf);
        group(qbuf);
        m->create_cell(m->FRACTIONAL_PLL, pll);
        // Placed at x 2, the PLL matches the second location, pll_locations[1].
        place(pll, 2, 0, DEV_ELEMENT_FRACTIONAL_PLL, 0);
    }
    // A routing node with no location, carrying only the element's global id.
    FPP_RR_NODE* wire(DEV_GLOBAL_ID gid) {
        FPP_RR_NODE* node = FPP_RR_NODE::create(f->fpp_device.get());
        node->set_payload(gid);
        return node;
    }
    FPP_LOCATION* clkmux_location(const char* name, FPP_SYMBOL type) {
        FPP_LOCATION* location = FPP_LOCATION::create(f->fpp_device.get());
        location->add_type(m->CLKMUX_GROUP);
        location->set_name(name);
        // Adds the clock-type resources to the location, so the location's type can later be
        // matched against a buffer's type.
        m->add_clkmux_resources_for_clock_type(location, type);
        FPP_RR_NODE::create(location, m->CLKENA_OPORT_OUTCLK);
        return location;
    }
    // Asks that the element at (x,y) be reserved for the named net, with 0 for the element's other
    // two coordinates.
    void reserve(DEV_ELEMENT_ENUM element, int x, int y, const char* net) {
        pr()->add_empty_partition_reserved_rr_node(element, x, y, 0, 0, net);
    }
    // The reserved source of each global wire in order: -1 when untouched, a source node id when
    // owned, or FPP_RESERVED_FOR_NONE when closed.
    std::vector<int> reservations() const {
        std::vector<int> result;
        for (const FPP_RR_NODE* node : gclk) result.push_back(node->reserved_for_source());
        return result;
    }

    CDB_ATOM_NODE* buf = nullptr;
    CDB_ATOM_NODE* qbuf = nullptr;
    CDB_ATOM_NODE* pll = nullptr;
    std::vector<FPP_RR_NODE*> gclk;
    FPP_RR_NODE* driver_out = nullptr;
    FPP_RR_NODE* feedback = nullptr;
    FPP_LOCATION* gclk_group = nullptr;
    FPP_LOCATION* qclk_group = nullptr;
    std::vector<FPP_LOCATION*> pll_locations;
};

}  // namespace

TEST(FtkModuleClocksPr, ReservedWiresBelongToTheirNetsFirstNodeAndTheRestIsClosed) {
    RESERVED t;
    t.start_device();
    // buf reserves the clock-driver output and the first global wire; that wire then gets the GCLK
    // group's output id, the first node of buf's signal found through the clock-driver node.
    t.reserve(DEV_ELEMENT_CLOCK_DRIVER_OUT, 1, 6, "buf");
    t.reserve(DEV_ELEMENT_GCLK, 0, 7, "buf");
    t.reserve(DEV_ELEMENT_GCLK_FEEDBACK, 1, 0, "pll");
    // The PLL's wire gets the GCLK output id of the location at x 2, where the PLL sits.
    t.reserve(DEV_ELEMENT_GCLK, 1, 7, "pll");
    t.reserve(DEV_ELEMENT_GCLK, 2, 7, "not_a_global_signal");
    EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
    // The last wire's net is no global signal: it is left as it was, not closed, since
    // a reserved node names it.
    EXPECT_EQ(t.reservations(), (std::vector<int>{t.gclk_group->rr_node(t.m->CLKENA_OPORT_OUTCLK)->id(),
                                                  t.pll_locations[1]->rr_node(t.m->OPORT_GCLK_MCNTOUT)->id(), -1}));
    // All five reservations are handed to the toolkit, including the one whose net is no global
    // signal.
    EXPECT_EQ(t.ytk.get_reserved_rr_nodes()->size(), 5u);

    // A signal may only pass a reserved wire it owns.
    EXPECT_TRUE(t.gclk[0]->admits_source(t.gclk_group->rr_node(t.m->CLKENA_OPORT_OUTCLK)));
    EXPECT_FALSE(t.gclk[0]->admits_source(t.qclk_group->rr_node(t.m->CLKENA_OPORT_OUTCLK)));
}

TEST(FtkModuleClocksPr, UnnamedGlobalWiresAreClosed) {
    RESERVED t;
    t.start_device();
    t.reserve(DEV_ELEMENT_GCLK, 0, 7, "not_a_global_signal");
    EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
    // Only the first wire has a reservation, and its net is no global signal, so it stays -1; the
    // two wires nothing names are closed.
    EXPECT_EQ(t.reservations(), (std::vector<int>{-1, FPP_RESERVED_FOR_NONE, FPP_RESERVED_FOR_NONE}));
    // Nodes of other kinds are no global wires.
    EXPECT_EQ(t.driver_out->reserved_for_source(), -1);
}

TEST(FtkModuleClocksPr, SkippedOrUnloadedOrEmptyReservationsTouchNothing) {
    // -1 for each of the three global wires means no reservation and no closing.
    const std::vector<int> untouched = {-1, -1, -1};
    {
        RESERVED t;
        t.start_device();
        t.reserve(DEV_ELEMENT_GCLK, 0, 7, "buf");
        // With the skip flag on, the stage leaves every wire alone and hands the toolkit no
        // reserved nodes.
        t.ytk.set_skip_reserved_rr_nodes(true);
        EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
        EXPECT_EQ(t.reservations(), untouched);
        EXPECT_TRUE(t.ytk.get_reserved_rr_nodes()->empty());
    }
    {
        RESERVED t;
        t.start_device();
        t.reserve(DEV_ELEMENT_GCLK, 0, 7, "buf");
        // With the device's routing data marked unloaded, the reservation is not applied.
        DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_route_info()->set_data_unloaded();
        EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
        EXPECT_EQ(t.reservations(), untouched);
    }
    {
        RESERVED t;
        t.start_device();
        // With no reservations at all, nothing is closed, and the debug line records that no
        // global signal is required.
        EXPECT_TRUE(t.m->create_rowclock_cell_for_pr_regions());
        EXPECT_EQ(t.reservations(), untouched);
        EXPECT_TRUE(t.debug("PR - require_usage_of_global_resources - there must not be any global signals!"));
    }
}

TEST(FtkModuleClocksPr, FirstNodesMustBeUnambiguous) {
    // Two clock-driver groups of the buffer's type feed the node.
    {
        RESERVED t;
        t.start_device();
        // A second GCLK-type group also feeds the clock-driver node, so buf's signal gets two
        // candidate first nodes, which the first-node map rejects.
        t.clkmux_location("GCLK_GROUP2", t.m->GCLK)->rr_node(t.m->CLKENA_OPORT_OUTCLK)->add_fanout(t.driver_out);
        t.reserve(DEV_ELEMENT_CLOCK_DRIVER_OUT, 1, 6, "buf");
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_rowclock_cell_for_pr_regions(), "cur_mapping->second == node");
    }
    // The PLL sits where no PLL location feeds the node through its port.
    {
        RESERVED t;
        t.start_device();
        // At x 5 there is no PLL location, so no first node is found for the PLL's signal.
        t.place(t.pll, 5, 0, DEV_ELEMENT_FRACTIONAL_PLL, 0);
        t.reserve(DEV_ELEMENT_GCLK_FEEDBACK, 1, 0, "pll");
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_rowclock_cell_for_pr_regions(), "inserted");
    }
    // Two locations of the PLL's block feed the node.
    {
        RESERVED t;
        t.start_device();
        // A second location with the same block id also feeds the feedback wire, so the PLL maps
        // to two locations.
        FPP_LOCATION* twin = FPP_LOCATION::create(t.f->fpp_device.get());
        twin->add_type(t.m->FRACTIONAL_PLL);
        twin->set_payload(t.pll_locations[1]->payload());
        FPP_RR_NODE::create(twin, t.m->OPORT_GCLK_MCNTOUT)->add_fanout(t.feedback);
        t.reserve(DEV_ELEMENT_GCLK_FEEDBACK, 1, 0, "pll");
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_rowclock_cell_for_pr_regions(), "!inserted");
    }
}

TEST(FtkModuleClocksPr, TheFirstNodeMapKeepsOneNodePerSignal) {
    RESERVED t;
    t.start_device();
    FTK_MODULE_CLOCKS::FTK_PR_FIRST_NODE_MAP map;
    FPP_RR_NODE* first = t.gclk[0];
    // Inserting the same output term with the same node twice is accepted and kept once; a
    // different node for the same term is an internal error, and the first node stays.
    FTK_MODULE_CLOCKS::insert_rr_node_as_related_to_oterm(&map, PR::out(t.buf), first);
    FTK_MODULE_CLOCKS::insert_rr_node_as_related_to_oterm(&map, PR::out(t.buf), first);
    FTK_EXPECT_INTERNAL_ERROR(FTK_MODULE_CLOCKS::insert_rr_node_as_related_to_oterm(&map, PR::out(t.buf), t.gclk[1]),
                              "cur_mapping->second == node");
    EXPECT_EQ(map.size(), 1u);
    EXPECT_EQ(map.begin()->second, first);
}

TEST(FtkModuleClocksPr, ABoundaryPortsGlobalSignalAssignmentPromotesItsWireCell) {
    struct CASE {
        const char* name;
        int partition_id;
        int direction;
        bool port;
        int expected;
    };
    // Only an output port of a reconfigurable partition that carries a global signal assignment
    // promotes the wire; an input port, a port of non-reconfigurable partition 2, or no port at
    // all gives INVALID.
    const CASE cases[] = {
        {"assigned output port", 1, FITCC_PR_BOUNDARY_OUTPUT, true, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
        {"input port", 1, FITCC_PR_BOUNDARY_INPUT, true, CDB_CLKBUF_CLOCK_TYPE_INVALID},
        {"port of a static partition", 2, FITCC_PR_BOUNDARY_OUTPUT, true, CDB_CLKBUF_CLOCK_TYPE_INVALID},
        {"no port", 1, FITCC_PR_BOUNDARY_OUTPUT, false, CDB_CLKBUF_CLOCK_TYPE_INVALID},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PR t;
        CDB_ATOM_NODE* w = t.wire("u_pr|w", t.logic("src"));
        t.reg("u_pr|r", w);
        CDB_ATOM_NODE* named = t.logic("u_pr|bp");
        // The assignment sits on a separate atom; the port refers to it by the id of its name in
        // the netlist's name table.
        t.b.set_assignment(named, ACF_GLOBAL_SIGNAL, "150");
        t.start();
        t.reconfigurable(1, 0, 0, 3, 0);
        const int iname_id = t.design()->get_atom_netlist()->get_name_table()->get_id(named->get_name());
        if (c.port) {
            t.ports()->add_boundary_port(c.partition_id, c.direction, w->get_input_term_by_type(DB_IPORT_DATAA, 0), -1,
                                         iname_id);
        }
        bool go_on = true;
        EXPECT_EQ(t.m->get_pr_required_signal_type_for_oterm(PR::out(w), &go_on), c.expected);
        // go_on stays true in every case.
        EXPECT_TRUE(go_on);
        EXPECT_EQ(t.debug("Forcing user-promotion of u_pr|w with due to user assignment on its boundary port"),
                  c.expected != CDB_CLKBUF_CLOCK_TYPE_INVALID);
    }
    PR t;
    CDB_ATOM_NODE* w = t.wire("u_pr|w", t.logic("src"));
    t.reg("u_pr|r", w);
    t.start();
    t.reconfigurable(1, 0, 0, 3, 0);
    // 999 is not an id in the name table, which is caught as an internal error.
    t.ports()->add_boundary_port(1, FITCC_PR_BOUNDARY_OUTPUT, w->get_input_term_by_type(DB_IPORT_DATAA, 0), -1, 999);
    bool go_on = true;
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_pr_required_signal_type_for_oterm(PR::out(w), &go_on), "bp_iname");
}
