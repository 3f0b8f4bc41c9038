// The clock module's write-back of a placement: automatic clock buffers that became
// atoms, global settings, clock types, region locks, side clocks and PLL feedback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_postproc.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cga_interface.h"
#include "host/fio/fio_dump.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fmain_env.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fsac/fsac_clkbuf.h"
#include "tests/support/ftk_test_compile.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_geometry.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_netlist.h"

namespace {

using NET = FTK_TEST_CLOCK_NETLIST;

// Automatic clock-buffer cells in clock-driver groups, placed on a global driver or on
// the fake group (a driver location without the physical-buffer resource).
struct AUTO_NET : NET {
    // Builds the compile and the clock module with create_for_promotion(1). The tests add their
    // atoms before calling this and add their cells and locations after it. It takes the first
    // CLKMUX_GROUP location as the global driver and makes a second driver location named FAKE.
    // FAKE gets the group type but no clock-type resources and no child sites.
    void start() {
        create_for_promotion(1);
        // front() needs the device to have at least one CLKMUX_GROUP location.
        global = f->fpp_device->locations(m->CLKMUX_GROUP).front();
        fake = FPP_LOCATION::create(f->fpp_device.get());
        fake->add_type(m->CLKMUX_GROUP);
        fake->set_name("FAKE");
    }
    // A buffer cell without an atom for `source`, placed on `where` (null: unplaced).
    FPP_CELL* promoted(const char* name, CDB_ATOM_NODE* source, const std::vector<CDB_ATOM_ITERM*>& plain,
                       const std::vector<CDB_ATOM_ITERM*>& inverted, FPP_LOCATION* where) {
        // Each promoted buffer gets its own group named after it plus "_group", so several
        // promoted buffers in one test never share a group cell.
        FPP_CELL* group = m->create_cell(m->CLKMUX_GROUP, std::string(name) + "_group");
        FPP_CELL* clkena = m->create_cell(m->CLKENA, std::string(name));
        group->add_child(clkena);
        // operator[] creates the record keyed by the buffer cell.
        // post_process_auto_promoted_clkenas later reads it to learn which output drove the buffer
        // and which destinations it may take over.
        FTK_CLOCKS_NON_ATOM_CLKENA_CONNECTIONS& record = m->m_auto_promoted_clkenas[clkena];
        // The plain destinations are reconnected as they are. The "inverted" ones are reconnected
        // with inversion, as the promotion test checks through is_inverted().
        record.source_oterm = out(source);
        record.promotable_iterms = plain;
        record.promotable_if_inverted_iterms = inverted;
        // A null location leaves both the group and the buffer unplaced, so the module finds no
        // driver for this record.
        if (where != nullptr) {
            // A separate CLKENA site is made under the driver for each buffer, for example
            // "FAKE_other~CLKENA0". This lets several promoted buffers sit on one driver without
            // sharing a site.
            FPP_LOCATION* site = FPP_LOCATION::create(f->fpp_device.get());
            site->add_type(m->CLKENA);
            site->set_name(std::string(where->name()) + "_" + name);
            where->add_child(site);
            // The group is placed on the driver before the buffer is placed on the driver's child
            // site.
            EXPECT_TRUE(group->place(where));
            EXPECT_TRUE(clkena->place(site));
        }
        return clkena;
    }
    // A buffer cell for the atom, in a clock-driver group of its own.
    FPP_CELL* buffer_cell(CDB_ATOM_NODE* atom) {
        // Unlike promoted(), the cell is created for an existing atom and no promotion record is
        // made. Every group made here is named "group", which is enough because each test using it
        // builds one.
        FPP_CELL* group = m->create_cell(m->CLKMUX_GROUP, std::string("group"));
        FPP_CELL* clkena = m->create_cell(m->CLKENA, atom);
        group->add_child(clkena);
        return clkena;
    }
    // The buffer and its group placed on the global driver.
    void place_on_global(FPP_CELL* clkena) {
        // The site is unnamed and is added as a new child of the global driver on every call.
        FPP_LOCATION* site = FPP_LOCATION::create(f->fpp_device.get());
        site->add_type(m->CLKENA);
        global->add_child(site);
        // The buffer's parent group goes onto the global driver first, then the buffer onto the
        // new site under it.
        EXPECT_TRUE(clkena->parent()->place(global));
        EXPECT_TRUE(clkena->place(site));
    }
    // Set by start(). Tests compare against it to place cells on the physical driver.
    FPP_LOCATION* global = nullptr;
    // Set by start(). It carries the CLKMUX_GROUP type only, which is what makes it a driver
    // without the physical-buffer resource.
    FPP_LOCATION* fake = nullptr;
};

}  // namespace

// With no promotion records, modify_placement still succeeds and logs the summary with every count
// at zero.
TEST(FtkClocksPostplace, NoAutomaticBufferStillWritesTheSummary) {
    AUTO_NET t;
    t.start();
    // modify_placement is the entry point. Only its summary line is checked here.
    EXPECT_TRUE(t.m->modify_placement());
    EXPECT_TRUE(t.debug("CLOCKS: Promoted 0 signals from 0 non-atom CLKENAs to clocks (0 not promoted)"));
}

// Three records: one on the global driver, one on FAKE, one unplaced. Only the first becomes a new
// buffer atom. The summary counts 3 buffers, 1 promoted and 1 not promoted; the unplaced one is in
// neither count and gets no "Did not promote" line.
TEST(FtkClocksPostplace, PlacedBuffersBecomeAtomsOnlyOnAPhysicalDriver) {
    AUTO_NET t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    CDB_ATOM_ITERM* plain = t.reg("r0", clk);
    CDB_ATOM_ITERM* inverted = t.reg("r1", clk);
    CDB_ATOM_NODE* other = t.logic("other");
    CDB_ATOM_ITERM* other_dest = t.reg("r2", other);
    CDB_ATOM_NODE* third = t.logic("third");
    t.reg("r3", third);
    t.start();
    t.mark_end_of_design();
    // r0 is passed as a plain destination and r1 as an inverted one. Both are driven by clk.
    FPP_CELL* placed = t.promoted("clk~CLKENA0", clk, {plain}, {inverted}, t.global);
    FPP_CELL* on_fake = t.promoted("other~CLKENA0", other, {other_dest}, {}, t.fake);
    t.promoted("third~CLKENA0", third, {}, {}, nullptr);
    // Runs the promotion step alone, without the rest of modify_placement.
    EXPECT_TRUE(t.m->post_process_auto_promoted_clkenas());

    // The one new clock buffer gets the AUTO clock type. Its atom id becomes the payload of the
    // placed cell, tying the cell to the atom.
    const std::vector<CDB_ATOM_NODE*> made = t.created_clkbufs();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(placed->payload(), made[0]->get_id());
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(made[0]), CDB_CLKBUF_CLOCK_TYPE_AUTO);
    EXPECT_EQ(NET::source_atom(plain), made[0]);
    // Both destinations of clk now take their clock from the new buffer, and only r1 is inverted.
    EXPECT_EQ(NET::source_atom(inverted), made[0]);
    EXPECT_FALSE(plain->is_inverted());
    EXPECT_TRUE(inverted->is_inverted());
    // The fake group's and the unplaced buffer keep their records and their routing.
    EXPECT_EQ(t.m->m_auto_promoted_clkenas.size(), 2u);
    // The promoted record is erased while the other two stay, so the map shrinks from 3 records to
    // 2.
    EXPECT_EQ(t.m->m_auto_promoted_clkenas.count(placed), 0u);
    // The FAKE cell still carries no atom, and r2 is still fed directly by its logic source.
    EXPECT_EQ(on_fake->payload(), FPP_UNUSED_CELL_PAYLOAD);
    EXPECT_EQ(NET::source_atom(other_dest), other);
    EXPECT_TRUE(t.debug("CLOCKS: Did not promote CLKENA " + std::to_string(on_fake->id()) + " (other~CLKENA0)"));
    EXPECT_TRUE(t.debug("CLOCKS: Promoted 1 signals from 3 non-atom CLKENAs to clocks (1 not promoted)"));
}

// clk already feeds a GLOBAL buffer, so the placed promotion reuses it. No atom is made, the
// cell's payload becomes the existing buffer's id, and r0 moves onto it. The record is dropped and
// the summary counts 0 promoted from 1.
TEST(FtkClocksPostplace, ABufferAlreadyOnTheSourceTakesTheDestinations) {
    AUTO_NET t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    CDB_ATOM_NODE* existing = t.clkbuf("existing", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, clk);
    t.reg("on_buffer", existing);
    CDB_ATOM_ITERM* dest = t.reg("r0", clk);
    t.start();
    t.mark_end_of_design();
    FPP_CELL* placed = t.promoted("clk~CLKENA0", clk, {dest}, {}, t.global);
    EXPECT_TRUE(t.m->post_process_auto_promoted_clkenas());
    EXPECT_TRUE(t.created_clkbufs().empty());
    EXPECT_EQ(placed->payload(), existing->get_id());
    EXPECT_EQ(NET::source_atom(dest), existing);
    EXPECT_TRUE(t.m->m_auto_promoted_clkenas.empty());
    EXPECT_TRUE(t.debug("CLOCKS: Promoted 0 signals from 1 non-atom CLKENAs to clocks (0 not promoted)"));
}

// Each case sets a global setting on a register's clock input and runs
// clear_nonglobal_iterm_global_settings. AUTO, GLOBAL and REGIONAL stay whatever the source. LOCAL
// stays only behind a clock buffer or the PLL's FBCLK output. Otherwise LOCAL and GLOBAL_CLOCK
// become GLOBAL, logged except when the input has no source.
TEST(FtkClocksPostplace, OnlyClockOutputsKeepAGlobalSetting) {
    // What feeds the register's clock input.
    enum SOURCE { LOGIC, BUFFER, PLL_COUNTER_OUTPUT, PLL_OTHER_OUTPUT, NONE };
    struct CASE {
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM before;
        SOURCE source;
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM after;
        bool debug_line;
    };
    // Each row lists the setting before, the source kind, the expected setting after, and whether
    // the forcing debug line appears.
    const CASE cases[] = {
        {CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO, LOGIC, CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO, false},
        {CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, LOGIC, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, false},
        {CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL, LOGIC, CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL, false},
        {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, BUFFER, CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, false},
        {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, LOGIC, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, true},
        {CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK, LOGIC, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, true},
        // A fractional PLL's counter output keeps the setting; its other outputs do not.
        {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, PLL_COUNTER_OUTPUT, CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, false},
        {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, PLL_OTHER_OUTPUT, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, true},
        // A terminal without a source loses it without a word.
        {CDB_ATOM_ITERM_GLOBAL_TYPE_LOCAL, NONE, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL, false},
    };
    for (const CASE& c : cases) {
        // The trace tag is before × 10 + source. SOURCE has five values, 0 to 4, so the source
        // kind always fits in the units digit.
        SCOPED_TRACE(static_cast<int>(c.before) * 10 + c.source);
        NET t;
        CDB_ATOM_NODE* src = t.logic("src");
        // Every case builds the same atoms: a logic source, a GLOBAL buffer on it, and a
        // fractional PLL with VCOPH and FBCLK outputs. Only what feeds the register differs.
        CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src);
        CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        for (DB_OUTPUT_PORT_TYPE port : {DB_OPORT_VCOPH, DB_OPORT_FBCLK}) t.b.output(pll, port);
        CDB_ATOM_ITERM* iterm = nullptr;
        switch (c.source) {
        case LOGIC:
            iterm = t.reg("r", src);
            break;
        case BUFFER:
            iterm = t.reg("r", buffer);
            break;
        case PLL_COUNTER_OUTPUT:
        case PLL_OTHER_OUTPUT:
            // The counter-output case feeds the register from FBCLK and the other-output case from
            // VCOPH.
            iterm = t.b.connect(pll, c.source == PLL_COUNTER_OUTPUT ? DB_OPORT_FBCLK : DB_OPORT_VCOPH,
                                t.b.add_atom(CDB_ATOM_BASIC_FF, "r"), DB_IPORT_CLK);
            break;
        case NONE:
            // Only the input terminal is made, so the clock port has no source at all.
            iterm = t.b.input(t.b.add_atom(CDB_ATOM_BASIC_FF, "r"), DB_IPORT_CLK);
            break;
        }
        // The global setting is applied after create(), on the built netlist, so nothing during
        // creation can reset it.
        t.create();
        // Verbose pre-processing makes the module log each forced terminal; debug_line checks that
        // log.
        t.m->m_verbose_pre_proc = true;
        iterm->set_global_type(c.before);
        EXPECT_TRUE(t.m->clear_nonglobal_iterm_global_settings());
        EXPECT_EQ(iterm->get_global_type(), c.after);
        EXPECT_EQ(t.debug("CLOCKS: Forcing global setting of iterm r."), c.debug_line);
    }
}

// Before the buffer cell is placed, post_process_global_flags returns false, logs that placement
// is incomplete and leaves AUTO. Once it is placed on the global driver, the buffer becomes GLOBAL
// and its destination becomes GLOBAL_CLOCK. A later run whose destination disagrees stops with an
// internal error.
TEST(FtkClocksPostplace, PlacedBuffersTakeTheirDriversTypeAndPassItOn) {
    AUTO_NET t;
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_AUTO, t.logic("src"));
    CDB_ATOM_ITERM* dest = t.reg("r", buffer);
    t.start();
    FPP_CELL* clkena = t.buffer_cell(buffer);
    // A second call after placing shows the pass can be retried once the design is placed.
    EXPECT_FALSE(t.m->post_process_global_flags());
    EXPECT_TRUE(t.debug("CLOCKS: Design is not fully placed yet!"));
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(buffer), CDB_CLKBUF_CLOCK_TYPE_AUTO);

    t.place_on_global(clkena);
    EXPECT_TRUE(t.m->post_process_global_flags());
    EXPECT_TRUE(t.debug("CLOCKS: Design is successfully placed"));
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(buffer), CDB_CLKBUF_CLOCK_TYPE_GLOBAL);
    EXPECT_EQ(dest->get_global_type(), CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK);
    // A destination that already names another network is a broken invariant.
    dest->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK);
    // The setting written by the earlier successful run is overwritten with REGIONAL_CLOCK. The
    // rerun then fails the check that compares each fan-out with the buffer's setting.
    FTK_EXPECT_INTERNAL_ERROR(t.m->post_process_global_flags(), "iterm->get_global() == clkena_iterm_global_type");
}

// The debug dump writes a header, then one row per driver group: the location name padded to 40
// columns, a tab and the group name. An unplaced group shows "<unplaced>", which is 10 characters,
// followed by 30 spaces to reach 40.
TEST(FtkClocksPostplace, PlacementTableListsEveryDriverGroup) {
    AUTO_NET t;
    t.start();
    FPP_CELL* placed = t.m->create_cell(t.m->CLKMUX_GROUP, std::string("placed_group"));
    FPP_CELL* unplaced = t.m->create_cell(t.m->CLKMUX_GROUP, std::string("unplaced_group"));
    // Each group gets one buffer cell named after the group plus "_clkena".
    for (FPP_CELL* group : {placed, unplaced}) group->add_child(t.m->create_cell(t.m->CLKENA, group->name() + "_clkena"));
    ASSERT_TRUE(placed->place(t.global));
    ftk_clocks_debug_dump_clkmux_group_placement(t.m);
    EXPECT_TRUE(t.debug("CLKMUXG\t    Type\t    Weight\tLocation Name"));
    // The padding 40 - name size assumes the global driver's name is shorter than 40 characters.
    EXPECT_TRUE(t.debug(std::string(t.global->name()) + std::string(40 - t.global->name().size(), ' ') + "\tplaced_group"));
    EXPECT_TRUE(t.debug("<unplaced>" + std::string(30, ' ') + "\tunplaced_group"));
}

namespace {

// The box a region lock of the clock module gave the atom; invalid when none.
FPP_BBOX clock_region_lock(const NET& t, const CDB_ATOM_NODE* atom) {
    // Only a lock recorded under FMAIN_CONSTRAINT_SOURCE(0, 1) counts. The user lock added with
    // FMAIN_USER_ASSIGNMENT_SOURCE does not show here: the held atom's check expects the empty
    // box.
    FMAIN_LOCKED_CONSTRAINT locked;
    if (!t.design()->get_atom_location_constraint(atom->get_id()).get_locked_constraint(locked,
                                                                                        FMAIN_CONSTRAINT_SOURCE(0, 1))) {
        // A default FPP_BBOX is the invalid box that callers compare against.
        return FPP_BBOX();
    }
    return FPP_BBOX(locked.get_xmin(), locked.get_ymin(), locked.get_xmax(), locked.get_ymax());
}

}  // namespace

// A CLK_REGION cell is placed on a location with QCLK or GCLK resources, and a, b and held are its
// fan-outs. Under QCLK, a and b get a lock to the region's box (1, 1, 3, 3). held keeps its user
// lock at (10, 10, 12, 12) and logs a warning instead. Under GCLK nothing is locked and nothing is
// warned.
TEST(FtkClocksPostplace, RegionalClockRegionsLockTheirAtomsToTheirBox) {
    for (bool global : {false, true}) {
        SCOPED_TRACE(global);
        AUTO_NET t;
        CDB_ATOM_NODE* a = t.logic("a");
        CDB_ATOM_NODE* b = t.logic("b");
        CDB_ATOM_NODE* held = t.logic("held");
        t.start();
        // The user's earlier lock elsewhere stays (the skip key is on by default).
        t.design()->add_atom_location_constraint(
            held->get_id(),
            FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT::make_region(10, 10, 12, 12), FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
        FPP_LOCATION* where = FPP_LOCATION::create(t.f->fpp_device.get());
        where->add_type(t.m->CLK_REGION);
        where->set_name("REGION");
        where->set_bbox(FPP_BBOX(1, 1, 3, 3));
        // The clock-type resources decide whether the region counts as regional; only the QCLK
        // case locks.
        t.m->add_clkmux_resources_for_clock_type(where, global ? t.m->GCLK : t.m->QCLK);
        FPP_CELL* region = t.m->create_cell(t.m->CLK_REGION, std::string("region"));
        ASSERT_TRUE(region->place(where));
        FTK_CLOCKS_CLKREG_CELL_DESCRIPTION desc;
        // The description links the region cell to the atoms it feeds. The module reads it from
        // m_clkreg_descriptions.
        desc.set_clk_region_cell(region);
        for (CDB_ATOM_NODE* atom : {a, b, held}) desc.add_fanout(atom);
        t.m->m_clkreg_descriptions.push_back(desc);
        // The log counts one CLK_REGION cell in both cases, so a GCLK region is visited but
        // skipped.
        t.m->add_location_constraints_to_clkreg_desc_atoms();
        EXPECT_TRUE(t.debug("CLOCKS Postproc: Constraining fanouts of 1 CLK_REGION cells"));
        const FPP_BBOX expected = global ? FPP_BBOX() : FPP_BBOX(1, 1, 3, 3);
        EXPECT_EQ(clock_region_lock(t, a), expected);
        EXPECT_EQ(clock_region_lock(t, b), expected);
        EXPECT_EQ(clock_region_lock(t, held), FPP_BBOX());
        // The warning appears only where a lock would have been made, that is in the regional
        // case.
        EXPECT_EQ(t.debug("Warning: atom " + std::to_string(held->get_id()) + " cannot be locked to region"), !global);
    }
}

// The buffer sits at (5, 5). Inside the box (4, 4, 6, 6) the check returns false. Outside (1, 1,
// 3, 3) it returns true with a warning when the last argument is true. With false it raises an
// internal error and logs the key that would allow locking.
TEST(FtkClocksPostplace, APeripheryCellOutsideItsRegionIsReportedOrKept) {
    AUTO_NET t;
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("src"));
    t.start();
    FPP_CELL* cell = t.m->create_cell(t.m->CLKENA, buffer);
    FPP_LOCATION* site = FPP_LOCATION::create(t.f->fpp_device.get());
    site->add_type(t.m->CLKENA);
    site->set_bbox(FPP_BBOX(5, 5, 5, 5));
    ASSERT_TRUE(cell->place(site));
    EXPECT_FALSE(t.m->is_cell_locked_outside_its_region(cell, FPP_BBOX(4, 4, 6, 6), false));
    // The shared text describes the cell, its atom, its placement and the expected region, and the
    // warning and the error both begin with it.
    const std::string text = "CLKENA " + std::to_string(cell->id()) + " (atom id " + std::to_string(buffer->get_id()) +
                             ") was placed at (5, 5) but should have been in the region " +
                             fpp_bbox_describe(FPP_BBOX(1, 1, 3, 3)) + ".";
    EXPECT_TRUE(t.m->is_cell_locked_outside_its_region(cell, FPP_BBOX(1, 1, 3, 3), true));
    EXPECT_TRUE(t.debug("Warning: " + text + " Must lock all related atoms in their current locations to compensate."));
    FTK_EXPECT_INTERNAL_ERROR(t.m->is_cell_locked_outside_its_region(cell, FPP_BBOX(1, 1, 3, 3), false),
                              text + " Changing the seed may allow you to work around this issue.");
    EXPECT_TRUE(t.debug("Try setting ftk_module_clocks_lock_atoms_outside_regions=on to work around this error."));
}

// Each case connects clock buffers of given types directly to a PLL output counter, or behind a
// CLKSELECT fed by it. It then checks the mimic type the module derives and the return value. A
// direct GLOBAL beside a selected REGIONAL, or a REGIONAL against an earlier GLOBAL, returns false
// and leaves GLOBAL.
TEST(FtkClocksPostplace, ACountersClockBuffersDecideItsMimicType) {
    struct CASE {
        const char* name;
        std::vector<CDB_CLKBUF_CLOCK_TYPE_ENUM> direct;
        std::vector<CDB_CLKBUF_CLOCK_TYPE_ENUM> behind_select;
        CDB_PLL_MIMIC_FBCLK_ENUM start;
        CDB_PLL_MIMIC_FBCLK_ENUM mimic;
        bool result;
    };
    const CASE cases[] = {
        {"none", {}, {}, CDB_PLL_MIMIC_FBCLK_NONE, CDB_PLL_MIMIC_FBCLK_NONE, true},
        {"global", {CDB_CLKBUF_CLOCK_TYPE_GLOBAL}, {}, CDB_PLL_MIMIC_FBCLK_NONE, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, true},
        {"selected dual", {}, {CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL}, CDB_PLL_MIMIC_FBCLK_NONE,
         CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK, true},
        {"both", {CDB_CLKBUF_CLOCK_TYPE_GLOBAL}, {CDB_CLKBUF_CLOCK_TYPE_REGIONAL}, CDB_PLL_MIMIC_FBCLK_NONE,
         CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, false},
        {"against earlier", {CDB_CLKBUF_CLOCK_TYPE_REGIONAL}, {}, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK,
         CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        NET t;
        CDB_ATOM_NODE* counter = t.b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt");
        t.b.output(counter, DB_OPORT_DIVCLK);
        CDB_ATOM_NODE* select = t.b.add_atom(CDB_ATOM_BASIC_CLKSELECT, "sel");
        t.b.output(select, DB_OPORT_CLOCK_OUT);
        t.b.connect(counter, DB_OPORT_DIVCLK, select, DB_IPORT_IN_CLK);
        // One counter across both loops keeps buffer names unique, for example d0 then s1.
        int n = 0;
        for (CDB_CLKBUF_CLOCK_TYPE_ENUM type : c.direct) {
            // Buffers are made without a source and then driven from the counter's DIVCLK or from
            // the select's CLOCK_OUT.
            CDB_ATOM_NODE* buffer = t.clkbuf(("d" + std::to_string(n++)).c_str(), type, nullptr);
            t.b.connect(counter, DB_OPORT_DIVCLK, buffer, DB_IPORT_IN_CLK);
        }
        for (CDB_CLKBUF_CLOCK_TYPE_ENUM type : c.behind_select) {
            CDB_ATOM_NODE* buffer = t.clkbuf(("s" + std::to_string(n++)).c_str(), type, nullptr);
            t.b.connect(select, DB_OPORT_CLOCK_OUT, buffer, DB_IPORT_IN_CLK);
        }
        t.create();
        // The mimic value is passed in and out, so the start value models a decision already made
        // for another counter.
        CDB_PLL_MIMIC_FBCLK_ENUM mimic = c.start;
        EXPECT_EQ(t.m->get_mimic_clock_type_for_pll_output_counter(counter, &mimic), c.result);
        EXPECT_EQ(mimic, c.mimic);
    }
}

// An AUTO buffer's group is placed on a driver and linked to a CLK_REGION cell. A GCLK driver
// feeding a QCLK region is accepted, and the register takes the buffer's global type. A QCLK
// driver feeding a GCLK region is wider than its driver and stops with an internal error.
TEST(FtkClocksPostplace, AnUndecidedDriverMustBeAtLeastAsWideAsItsRegions) {
    for (bool regional_driver : {false, true}) {
        SCOPED_TRACE(regional_driver);
        AUTO_NET t;
        CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_AUTO, t.logic("src"));
        CDB_ATOM_ITERM* dest = t.reg("r", buffer);
        t.start();
        // The flag skips the clock-type post-processing of buffer cells so that only
        // set_global_flags_on_atom_fanout is exercised.
        t.m->m_skip_clkena_clock_type_post_processing = true;
        // The helper makes a location of the given type and box and gives it the clkmux resources
        // of one clock type.
        auto location = [&](FPP_SYMBOL type, FPP_SYMBOL clock_type, const FPP_BBOX& box) {
            FPP_LOCATION* where = FPP_LOCATION::create(t.f->fpp_device.get());
            where->add_type(type);
            where->set_bbox(box);
            t.m->add_clkmux_resources_for_clock_type(where, clock_type);
            return where;
        };
        // The driver has an empty box; its width comes only from its clock-type resources.
        FPP_LOCATION* driver = location(t.m->CLKMUX_GROUP, regional_driver ? t.m->QCLK : t.m->GCLK, FPP_BBOX());
        FPP_LOCATION* site = FPP_LOCATION::create(t.f->fpp_device.get());
        site->add_type(t.m->CLKENA);
        driver->add_child(site);
        FPP_CELL* group = t.m->create_cell(t.m->CLKMUX_GROUP, std::string("group"));
        FPP_CELL* clkena = t.m->create_cell(t.m->CLKENA, buffer);
        group->add_child(clkena);
        ASSERT_TRUE(group->place(driver));
        ASSERT_TRUE(clkena->place(site));
        FPP_CELL* region = t.m->create_cell(t.m->CLK_REGION, std::string("region"));
        ASSERT_TRUE(region->place(location(t.m->CLK_REGION, regional_driver ? t.m->GCLK : t.m->QCLK,
                                           FPP_BBOX(0, 0, 2, 2))));
        // This link from the group's output to the region is what the fan-out pass follows to
        // compare driver and region.
        FPP_LINK::create(group, t.m->CLKENA_OPORT_OUTCLK, region, t.m->CLKENA_OPORT_OUTCLK, {});
        if (regional_driver) {
            FTK_EXPECT_INTERNAL_ERROR(t.m->set_global_flags_on_atom_fanout(clkena),
                                      "Clkmux and core region placed in inconsistent locations");
            EXPECT_TRUE(t.debug("clkmux feeds a smaller region than the CLK_REGION"));
        } else {
            t.m->set_global_flags_on_atom_fanout(clkena);
            // The expected value comes from the buffer's own type rather than a fixed setting.
            EXPECT_EQ(dest->get_global_type(), CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(buffer));
        }
    }
}

namespace {

// Fractional PLLs sharing one PLL location, each with counters whose clock buffers have
// the given types; `compensated` marks a counter as the one the user asked to compensate.
struct FEEDBACK : AUTO_NET {
    // One PLL output counter. compensated sets the compensated-output assignment, and buffers
    // lists the types of clock buffers driven by the counter.
    struct COUNTER {
        bool compensated;
        std::vector<CDB_CLKBUF_CLOCK_TYPE_ENUM> buffers;
    };
    // Every PLL starts with a REGIONAL mimic type, so a change to GLOBAL is visible. Counters are
    // fed from its VCOPH output. With feedback, a logic node "<name>_fb" drives COREFBCLK and its
    // terminal is kept in feedback. A later PLL with feedback would replace it.
    CDB_ATOM_NODE* pll(const char* name, const std::vector<COUNTER>& counters, bool with_feedback = false) {
        CDB_ATOM_NODE* atom = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, name);
        b.set_enum(atom, CGA_ENUM_MIMIC_FBCLK_TYPE, CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK);
        b.output(atom, DB_OPORT_VCOPH);
        if (with_feedback) feedback = feed(logic((std::string(name) + "_fb").c_str()), atom, DB_IPORT_COREFBCLK);
        int n = 0;
        for (const COUNTER& c : counters) {
            // Counters and buffers are named from the PLL, for example "pll_a~counter0" and
            // "pll_a~counter0_buf0".
            const std::string counter_name = std::string(name) + "~counter" + std::to_string(n++);
            CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, counter_name.c_str());
            b.output(counter, DB_OPORT_DIVCLK);
            b.connect(atom, DB_OPORT_VCOPH, counter, DB_IPORT_VCOPH0);
            if (c.compensated) b.set_assignment(counter, ACF_PLL_COMPENSATED_OUTPUT, "ON");
            int k = 0;
            for (CDB_CLKBUF_CLOCK_TYPE_ENUM type : c.buffers) {
                // Buffers are made without a source and then driven by the counter's DIVCLK
                // output.
                CDB_ATOM_NODE* buffer = clkbuf((counter_name + "_buf" + std::to_string(k++)).c_str(), type, nullptr);
                b.connect(counter, DB_OPORT_DIVCLK, buffer, DB_IPORT_IN_CLK);
            }
        }
        // The order of plls is the order of creation; message checks rely on pll_a coming first.
        plls.push_back(atom);
        return atom;
    }
    // Places every PLL's cell at one location.
    void place_plls() {
        // Calls start(), so every PLL must be built before this call.
        start();
        // The location is shareable, so every PLL cell can be placed at the same site.
        FPP_LOCATION* where = FPP_LOCATION::create(f->fpp_device.get());
        where->add_type(m->FRACTIONAL_PLL);
        where->set_name("FRACTIONALPLL_X0_Y0_N64");
        where->set_shareable(true);
        for (CDB_ATOM_NODE* atom : plls) EXPECT_TRUE(m->create_cell(m->FRACTIONAL_PLL, atom)->place(where));
    }
    // Returns -1 when get_enum_data writes nothing, which never equals a real mimic type.
    int mimic(const CDB_ATOM_NODE* atom) const {
        int value = -1;
        cga_current_interface()->get_enum_data(atom, CGA_ENUM_MIMIC_FBCLK_TYPE, &value);
        return value;
    }
    // Every PLL built so far, in creation order.
    std::vector<CDB_ATOM_NODE*> plls;
    // The feedback input terminal of the PLL built with feedback, or null.
    CDB_ATOM_ITERM* feedback = nullptr;
};

}  // namespace

// One or two PLLs share a location; each case lists counters, compensation and buffer types. Every
// PLL at the location must end with the same mimic type. The feedback input takes the matching
// global type. The counts of "missing" and "ambiguous" messages must match the row.
TEST(FtkClocksPostplace, PllFeedbackFollowsTheCompensatedClocksNetwork) {
    using C = FEEDBACK::COUNTER;
    // G and R are short names for the GLOBAL and REGIONAL clock-buffer types.
    const auto G = CDB_CLKBUF_CLOCK_TYPE_GLOBAL;
    const auto R = CDB_CLKBUF_CLOCK_TYPE_REGIONAL;
    struct CASE {
        const char* name;
        std::vector<C> first;
        std::vector<C> second;
        int mimic;
        size_t missing;    // 177007
        size_t ambiguous;  // 177009
    };
    const CASE cases[] = {
        {"two PLLs on global buffers", {{true, {G}}}, {{true, {G}}}, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, 0, 0},
        {"compensated regional and global", {{true, {R}}}, {{true, {G}}}, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, 0, 1},
        {"uncompensated regional beside global", {{false, {R}}, {false, {G}}}, {}, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, 1, 1},
        {"uncompensated global", {{false, {G}}}, {}, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, 1, 0},
        {"compensated without buffer", {{true, {}}, {false, {R}}}, {}, CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK, 0, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FEEDBACK t;
        t.pll("pll_a", c.first, true);
        if (!c.second.empty()) t.pll("pll_b", c.second);
        t.place_plls();
        // The pass returns nothing; everything is checked through the netlist and the captured
        // messages.
        t.m->post_process_pll_feedback_flags();
        for (const CDB_ATOM_NODE* atom : t.plls) EXPECT_EQ(t.mimic(atom), c.mimic) << t.name(atom);
        // The feedback terminal's global type is derived from the mimic type by the shared helper,
        // so the two always agree.
        EXPECT_EQ(t.feedback->get_global_type(),
                  ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(static_cast<CDB_PLL_MIMIC_FBCLK_ENUM>(c.mimic)));
        for (unsigned number : {177007u, 177009u}) {
            const std::vector<MSG_RECORD> posted = t.capture().records_with_number(number);
            // ASSERT stops the case if the count differs, so the loop below only inspects expected
            // records.
            ASSERT_EQ(posted.size(), number == 177007u ? c.missing : c.ambiguous);
            for (const MSG_RECORD& record : posted) {
                EXPECT_NE(record.text.find("FRACTIONALPLL_X0_Y0_N64"), std::string::npos) << record.text;
                // One PLL name per cell at the location.
                ASSERT_EQ(record.sub_messages.size(), t.plls.size());
                // The first sub-message names pll_a, the first PLL placed at the location.
                EXPECT_EQ(record.sub_messages[0].number, 177008u);
                EXPECT_EQ(record.sub_messages[0].text, "PLL pll_a");
            }
        }
        // The default line appears only in the case that ends REGIONAL.
        EXPECT_EQ(t.debug("CLOCKS Postproc: No clocks to compensate were found for pll_a, defaulting to "),
                  c.mimic == CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK);
    }
}

// A PLL whose type is left undetermined gives no counters: nothing is written.
TEST(FtkClocksPostplace, APllLeftUndeterminedIsNotDecided) {
    // The PLL's mimic type is set to NONE after pll() set it to REGIONAL. The pass then writes
    // neither the mimic type nor the feedback setting, and posts no "missing" message even though
    // no counter is compensated.
    FEEDBACK t;
    CDB_ATOM_NODE* pll = t.pll("pll_a", {{false, {CDB_CLKBUF_CLOCK_TYPE_GLOBAL}}}, true);
    t.b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, CDB_PLL_MIMIC_FBCLK_NONE);
    t.place_plls();
    t.m->post_process_pll_feedback_flags();
    EXPECT_EQ(t.mimic(pll), CDB_PLL_MIMIC_FBCLK_NONE);
    EXPECT_EQ(t.feedback->get_global_type(), CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
    EXPECT_EQ(t.capture().count_with_number(177007), 0u);
}

namespace {

// A dual-regional driver group whose buffers may sit in either half's regional driver,
// each half reaching its own regional clock region.
struct SIDECLOCK : AUTO_NET {
    // Turns on the placement utility before start(), sets up its atom-modification helper, and
    // registers rewirer as the buffer netlist fixer. It then builds a SIDE driver with SIDECLK
    // resources and two QCLK driver halves, each with one CLKENA site. A routing node links each
    // half's clock output to a region node covering areas[half].
    void start_sideclock() {
        with_placement_util = true;
        start();
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->setup_atom_mod_util();
        FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(&rewirer);
        side = FPP_LOCATION::create(f->fpp_device.get());
        side->add_type(m->CLKMUX_GROUP);
        side->set_name("SIDE");
        m->add_clkmux_resources_for_clock_type(side, m->SIDECLK);
        // The second member of the pair is the symbol for the buffer's CLOCK_OUT port.
        const FPP_SYMBOL outclk = m->oport_enum_to_symbol(m->CLKENA, DB_OPORT_CLOCK_OUT, 0).second;
        for (int half = 0; half < 2; ++half) {
            FPP_LOCATION* driver = FPP_LOCATION::create(f->fpp_device.get());
            driver->add_type(m->CLKMUX_GROUP);
            m->add_clkmux_resources_for_clock_type(driver, m->QCLK);
            side->add_child(driver);
            sites[half] = FPP_LOCATION::create(f->fpp_device.get());
            sites[half]->add_type(m->CLKENA);
            driver->add_child(sites[half]);
            FPP_LOCATION* region = FPP_LOCATION::create(f->fpp_device.get());
            region->add_type(m->CLK_REGION);
            region->set_bbox(areas[half]);
            m->add_clkmux_resources_for_clock_type(region, m->QCLK);
            // This edge lets the module trace which region each half reaches.
            FPP_RR_NODE::create(driver, outclk)->add_fanout(FPP_RR_NODE::create(region, m->CLKENA_OPORT_OUTCLK));
        }
    }
    // Unregisters the fixer and tears down the helper only when the placement utility was set up,
    // so a fixture never started is also destroyed without touching the singleton.
    ~SIDECLOCK() {
        FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(nullptr);
        if (f != nullptr && f->placement_util) FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->destroy_atom_mod_util();
    }
    // A group that can only be dual-regional, with a cell for each buffer.
    FPP_CELL* group(const std::vector<CDB_ATOM_NODE*>& buffers) {
        // The requirements named NOT_GCLK, NOT_QCLK, NOT_PCLK and PHYSICAL_CLKENA leave the
        // side-clock driver as the group's only kind. Each buffer gets an unplaced child cell.
        FPP_CELL* cell = m->create_cell(m->CLKMUX_GROUP, std::string("sclk_group"));
        for (FPP_SYMBOL name : {m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA})
            cell->add_requirement(FPP_REQUIREMENT(name, FPP_NULL, 1, 0));
        for (CDB_ATOM_NODE* buffer : buffers) cell->add_child(m->create_cell(m->CLKENA, buffer));
        return cell;
    }
    // Reads the request from the placement-utility singleton set up in start_sideclock().
    bool second_placement_requested() const {
        return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->is_second_placement_requested();
    }
    // Registered in start_sideclock(). Tests query it for recorded side-clock pairs and areas.
    FSAC_CLKBUF_FIX_ATOM_NETLIST rewirer{nullptr};
    FPP_LOCATION* side = nullptr;
    FPP_LOCATION* sites[2] = {};
    // The two halves split columns 0–7 into 0–3 and 4–7 over rows 0–7.
    const FPP_BBOX areas[2] = {FPP_BBOX(0, 0, 3, 7), FPP_BBOX(4, 0, 7, 7)};
};

// Counts exact matches of one trace entry.
size_t count_ops(const std::vector<std::string>& ops, const std::string& op) {
    return static_cast<size_t>(std::count(ops.begin(), ops.end(), op));
}

}  // namespace

// While the group is unplaced, post_process_sideclocks returns false and nothing changes. Once the
// group sits on SIDE with its single buffer on no site, the pass copies the buffer into a new atom
// with the same clock source and asks for a second placement.
TEST(FtkClocksPostplace, ALoneSideClockBufferIsDuplicatedForASecondPlacement) {
    SIDECLOCK t;
    CDB_ATOM_NODE* buffer = t.clkbuf("sclk", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, t.logic("src"));
    t.reg("r", buffer);
    t.start_sideclock();
    t.mark_end_of_design();
    FPP_CELL* group = t.group({buffer});
    // Unplaced, the pass is not complete and nothing is duplicated.
    EXPECT_FALSE(t.m->post_process_sideclocks());
    EXPECT_TRUE(t.created_clkbufs().empty());
    EXPECT_FALSE(t.second_placement_requested());

    ASSERT_TRUE(group->place(t.side));
    EXPECT_TRUE(t.m->post_process_sideclocks());
    ASSERT_EQ(t.created_clkbufs().size(), 1u);
    // The copy is driven by the same source as the original, so the pair can later drive both
    // halves.
    EXPECT_EQ(t.created_clkbufs()[0]->get_input_term_by_type(DB_IPORT_IN_CLK, 0)->get_source(),
              buffer->get_input_term_by_type(DB_IPORT_IN_CLK, 0)->get_source());
    EXPECT_TRUE(t.second_placement_requested());
    EXPECT_TRUE(t.debug("Duplicating clkena for sideclk: " + std::to_string(group->children()[0]->id()) + " sclk"));
    EXPECT_TRUE(t.debug("Duplicated 1 sideclock clkenas; will replace"));
}

// Two buffers of one source sit on the two halves. Running the pass twice records the pair once
// and each buffer once. Each buffer's two areas equal its own half's area, and no second placement
// is requested.
TEST(FtkClocksPostplace, APlacedSideClockPairIsRecordedOnce) {
    SIDECLOCK t;
    CDB_ATOM_NODE* src = t.logic("src");
    CDB_ATOM_NODE* first = t.clkbuf("sclk", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, src);
    CDB_ATOM_NODE* second = t.clkbuf("sclk_dup", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, src);
    t.start_sideclock();
    FPP_CELL* group = t.group({first, second});
    ASSERT_TRUE(group->place(t.side));
    for (int half = 0; half < 2; ++half) ASSERT_TRUE(group->children()[half]->place(t.sites[half]));
    // The second call shows that repeating the pass adds no records.
    EXPECT_TRUE(t.m->post_process_sideclocks());
    EXPECT_TRUE(t.m->post_process_sideclocks());

    int partner = -1;
    // Atom ids are passed as int because the fixer's lookups take int ids.
    ASSERT_TRUE(t.rewirer.find_sideclk_partner(static_cast<int>(first->get_id()), &partner));
    EXPECT_EQ(partner, static_cast<int>(second->get_id()));
    int half = 0;
    for (const CDB_ATOM_NODE* atom : {first, second}) {
        FPP_BBOX box_1, box_2;
        ASSERT_TRUE(t.rewirer.find_sideclk_areas(static_cast<int>(atom->get_id()), &box_1, &box_2));
        EXPECT_EQ(box_1, t.areas[half]);
        EXPECT_EQ(box_2, t.areas[half]);
        ++half;
    }
    const std::vector<std::string> ops = t.f->compile.trace_ops();
    EXPECT_EQ(count_ops(ops, "FSAC_CLKBUF_FIX_ATOM_NETLIST record_sideclk_pair"), 1u);
    EXPECT_EQ(count_ops(ops, "FSAC_CLKBUF_FIX_ATOM_NETLIST record_sideclk_clkena"), 2u);
    EXPECT_FALSE(t.second_placement_requested());
}

// While a side-clock driver is unplaced, PLL feedback and the promotion flag wait.
TEST(FtkClocksPostplace, TheStageWaitsForACompletePlacement) {
    SIDECLOCK t;
    CDB_ATOM_NODE* buffer = t.clkbuf("sclk", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, t.logic("src"));
    t.start_sideclock();
    // Merging off: no merge dump even when asked for.
    t.f->compile.set_on("ftk_module_clocks_merge_dump_netlist");
    t.m->m_enable_merging = false;
    FPP_CELL* group = t.group({buffer});
    EXPECT_TRUE(t.m->post_process_legal_placement());
    EXPECT_FALSE(t.m->m_pll_feedback_done);
    EXPECT_FALSE(t.m->m_auto_promotion_done);

    ASSERT_TRUE(group->place(t.side));
    ASSERT_TRUE(group->children()[0]->place(t.sites[0]));
    EXPECT_TRUE(t.m->post_process_legal_placement());
    EXPECT_TRUE(t.m->m_pll_feedback_done);
    EXPECT_TRUE(t.m->m_auto_promotion_done);
    EXPECT_TRUE(t.debug("CLOCKS: Design is successfully placed"));
    EXPECT_FALSE(t.debug("Dumping atom netlist"));
}

namespace {

// Scans every node of the netlist for an exact hierarchical path and returns null when none
// matches.
const CDB_ATOM_NODE* find_atom(const FTK_TEST_COMPILE& compile, const std::string& name) {
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if (name == (*it)->get_string_hpath()) return *it;
    }
    return nullptr;
}

// The directory name holds the test name and the process id, so concurrent runs use different
// folders. Leftovers from an earlier run are removed first. The directory itself is not created
// here.
std::filesystem::path fresh_dump_dir() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("ftk_clocks_postplace_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

}  // namespace

// The whole clock flow of a fit: the promoted pin becomes a buffer atom typed by its
// global driver, its fan-out takes the buffer's global setting, the PLL its mimic type.
TEST(FtkClocksPostplace, AFitWritesThePlacementBackIntoTheNetlist) {
    // Runs a whole compile on each family. It checks the two named buffers are GLOBAL and every
    // fan-out has the buffer's global type. It also checks the PLL's mimic type is GLOBAL, no
    // "missing" message was posted and no library objects were left over.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        for (const char* name : {"clk2~input~CLKENA0", "clocks:u_clocks|gclk"}) {
            const CDB_ATOM_NODE* buffer = find_atom(compile, name);
            ASSERT_NE(buffer, nullptr) << name;
            EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(buffer), CDB_CLKBUF_CLOCK_TYPE_GLOBAL) << name;
            const CDB_ATOM_OTERM* out = buffer->get_output_term_by_type(DB_OPORT_CLOCK_OUT, 0);
            // Requiring a fan-out keeps the loop below from passing on an empty list.
            ASSERT_NE(out->get_first_fanout(), nullptr) << name;
            for (const CDB_ATOM_ITERM* iterm = out->get_first_fanout(); iterm != nullptr; iterm = iterm->get_next_fanout())
                EXPECT_EQ(iterm->get_global_type(), CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(buffer)) << name;
        }
        int mimic = -1;
        cga_current_interface()->get_enum_data(find_atom(compile, "clocks:u_clocks|pll"), CGA_ENUM_MIMIC_FBCLK_TYPE,
                                               &mimic);
        EXPECT_EQ(mimic, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK);
        EXPECT_EQ(compile.capture().count_with_number(177007), 0u);
        EXPECT_TRUE(compile.capture().has_debug_line_containing("CLOCKS: Design is successfully placed"));
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

// Each pass writes a netlist before and after merging, numbered on across passes, into
// the dump folder whatever the revision's name holds.
TEST(FtkClocksPostplace, MergeDumpsAreNumberedAcrossPassesInTheDumpFolder) {
    // The revision name holds path separators. Dump files must still land directly in the dump
    // folder, with a file name from fio_safe_file_name that has no '/'.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, "../up/top");
    const std::filesystem::path dir = fresh_dump_dir();
    compile.set_setting("dump_dir", dir.string().c_str());
    compile.set_on("ftk_module_clocks_merge_dump_netlist");
    ASSERT_TRUE(compile.run());
    const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
    // Ids run on across passes: pass 0 writes before = 1 and after = 2, and pass 1 writes 3 and 4.
    int id = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (const char* tag : {"clocks_before_merge_atoms", "clocks_after_merge_atoms"}) {
            ++id;
            const std::string file = fio_safe_file_name("../up/top_" + std::string(tag) + std::to_string(id) + ".abo");
            EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
            EXPECT_EQ(file.find('/'), std::string::npos);
            EXPECT_TRUE(compile.capture().has_debug_line_containing("Dumping atom netlist for " + std::string(tag) +
                                                                    " with id " + std::to_string(id) + " to "));
        }
    }
    // No id 5 means dumps are written in exactly two passes.
    EXPECT_FALSE(compile.capture().has_debug_line_containing(" with id 5 "));
    std::filesystem::remove_all(dir);
}

// Equal buffers at one site merge, except at the fake group's site, where unpromoted
// buffers of unrelated signals wait; without a fake group every site merges.
TEST(FtkClocksPostplace, MergingSkipsOnlyTheFakeGroupsSite) {
    // Two equal GLOBAL buffers sit on the fake group's site and two on a site under the global
    // driver. With the fake group's clock output set, only the pair on the global site merges and
    // the node count drops by 1. Without it both pairs merge, it drops by 2, and at least one
    // fake-site buffer is gone.
    for (bool with_fake : {true, false}) {
        SCOPED_TRACE(with_fake);
        SIDECLOCK t;
        CDB_ATOM_NODE* src = t.logic("src");
        CDB_ATOM_NODE* on_fake[2] = {t.clkbuf("f0", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src),
                                     t.clkbuf("f1", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src)};
        CDB_ATOM_NODE* on_site[2] = {t.clkbuf("s0", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src),
                                     t.clkbuf("s1", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, src)};
        // Set before start_sideclock(), so the current device's place info has the CLKENA global
        // ids 0 and 1 used below.
        t.device.clock_drivers = {{1, 7, 2, DEV_PHYS_IMPL_CLKENA_GCLK}};
        t.start_sideclock();
        // The merge log names each site's device block.
        const DYGR_PLACE_INFO* place_info =
            DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info();
        FPP_LOCATION* fake_site = FPP_LOCATION::create(t.f->fpp_device.get());
        // Ties the location to a device block so the merge log can name it.
        t.m->set_gid_on_location(fake_site, place_info->get_global_id(DEV_ELEMENT_CLKENA, 0));
        fake_site->add_type(t.m->CLKENA);
        // Shareable sites let two buffer cells be placed on one site, which is where merging
        // applies.
        fake_site->set_shareable(true);
        t.fake->add_child(fake_site);
        if (with_fake) {
            // Setting this node is how the module knows which driver is the fake group.
            t.m->m_fake_clkmux_group_clkout =
                FPP_RR_NODE::create(t.fake, t.m->oport_enum_to_symbol(t.m->CLKENA, DB_OPORT_CLOCK_OUT, 0).second);
        }
        FPP_LOCATION* site = FPP_LOCATION::create(t.f->fpp_device.get());
        t.m->set_gid_on_location(site, place_info->get_global_id(DEV_ELEMENT_CLKENA, 1));
        site->add_type(t.m->CLKENA);
        site->set_shareable(true);
        t.global->add_child(site);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(t.m->create_cell(t.m->CLKENA, on_fake[i])->place(fake_site));
            ASSERT_TRUE(t.m->create_cell(t.m->CLKENA, on_site[i])->place(site));
        }
        // The node count is taken before merging, so the drop equals the number of atoms merged
        // away.
        const int before = static_cast<int>(t.design()->get_atom_netlist()->get_node_count());
        // Ids are saved before merging because merged atoms are looked up by id afterwards and may
        // be gone.
        const int fake_ids[2] = {static_cast<int>(on_fake[0]->get_id()), static_cast<int>(on_fake[1]->get_id())};
        t.m->merge_atoms_after_placement();
        EXPECT_EQ(static_cast<int>(t.design()->get_atom_netlist()->get_node_count()), before - (with_fake ? 1 : 2));
        const bool both_kept = t.design()->get_atom(fake_ids[0]) != nullptr && t.design()->get_atom(fake_ids[1]) != nullptr;
        EXPECT_EQ(both_kept, with_fake);
        t.m->m_fake_clkmux_group_clkout = nullptr;
    }
}

// The iterm skip key leaves every fan-out as it was; clock types and region locks are
// still written.
TEST(FtkClocksPostplace, TheItermSkipKeyLeavesFanoutsAlone) {
    // With the skip key on, the buffer still becomes GLOBAL, but its destination keeps AUTO and
    // the skip is logged. The region pass still runs, over zero CLK_REGION cells here.
    AUTO_NET t;
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_AUTO, t.logic("src"));
    CDB_ATOM_ITERM* dest = t.reg("r", buffer);
    t.start();
    t.f->compile.set_on("ftk_module_clocks_skip_iterm_global_post_processing");
    t.place_on_global(t.buffer_cell(buffer));
    EXPECT_TRUE(t.m->post_process_global_flags());
    EXPECT_EQ(CUT_CLKBUF_UTIL::get_clock_type(buffer), CDB_CLKBUF_CLOCK_TYPE_GLOBAL);
    EXPECT_EQ(dest->get_global_type(), CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
    EXPECT_TRUE(t.debug("CLOCKS Postproc: skipped iterm global post_processing via INI"));
    EXPECT_TRUE(t.debug("CLOCKS Postproc: Constraining fanouts of 0 CLK_REGION cells"));
}

// With the skip key off, a region lock is added even beside an incompatible user lock.
TEST(FtkClocksPostplace, IncompatibleLocksAreAddedWithTheSkipKeyOff) {
    // With the skip key off, lock_atom_to_bbox adds the region lock beside a user lock at (10, 10,
    // 12, 12) and logs no warning.
    AUTO_NET t;
    CDB_ATOM_NODE* held = t.logic("held");
    t.start();
    t.f->compile.set_off("ftk_module_clocks_skip_incompatible_regions");
    t.design()->add_atom_location_constraint(
        held->get_id(),
        FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT::make_region(10, 10, 12, 12), FMAIN_USER_ASSIGNMENT_SOURCE),
        FMAIN_USER_ASSIGNMENT_SOURCE);
    t.m->lock_atom_to_bbox(held, FPP_BBOX(1, 1, 3, 3));
    EXPECT_EQ(clock_region_lock(t, held), FPP_BBOX(1, 1, 3, 3));
    EXPECT_FALSE(t.debug("cannot be locked to region"));
}

// With locking allowed, a periphery cell placed outside its region is locked to the exact
// site it was placed on instead of the region.
TEST(FtkClocksPostplace, ACellOutsideItsRegionIsLockedWhereItIs) {
    // With locking outside regions on, a buffer cell placed on a device block is locked to a box
    // starting one column right of the block. It is then locked to the block itself: its element,
    // x and sub-location come from the block, and a warning names the site.
    AUTO_NET t;
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("src"));
    // Set before start(), so the place info holds the CLKENA block with global id 1 that is looked
    // up below.
    t.device.clock_drivers = {{1, 7, 2, DEV_PHYS_IMPL_CLKENA_GCLK}};
    t.start();
    t.f->compile.set_on("ftk_module_clocks_lock_atoms_outside_regions");
    const DYGR_PLACE_INFO* place_info =
        DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info();
    const DEV_GLOBAL_ID gid = place_info->get_global_id(DEV_ELEMENT_CLKENA, 1);
    const DYGR_PLACE_BLOCK* block = place_info->get_place_block(gid);
    ASSERT_NE(block, nullptr);
    FPP_LOCATION* site = FPP_LOCATION::create(t.f->fpp_device.get());
    t.m->set_gid_on_location(site, gid);
    site->add_type(t.m->CLKENA);
    // The site's box is the single point of the block, so the cell's placement matches the block
    // exactly.
    site->set_bbox(FPP_BBOX(block->get_x(), block->get_y(), block->get_x(), block->get_y()));
    FPP_CELL* cell = t.m->create_cell(t.m->CLKENA, buffer);
    ASSERT_TRUE(cell->place(site));
    // The box spans x + 1 to x + 3, which never contains the block's x, so the cell is always
    // outside it.
    t.m->lock_cell_to_bbox(cell, FPP_BBOX(block->get_x() + 1, 0, block->get_x() + 3, 2));

    FMAIN_LOCKED_CONSTRAINT locked;
    ASSERT_TRUE(t.design()->get_atom_location_constraint(buffer->get_id()).get_locked_constraint(
        locked, FMAIN_CONSTRAINT_SOURCE(0, 1)));
    // The lock names a block rather than a region, which is the fallback this key allows.
    EXPECT_TRUE(locked.specifies_block());
    EXPECT_EQ(locked.get_element(), block->get_element_enum());
    EXPECT_EQ(locked.get_x(), block->get_x());
    EXPECT_EQ(locked.get_sub_location(), block->get_z());
    EXPECT_TRUE(t.debug("Warning: locking CLKENA " + std::to_string(cell->id()) + " (atom " +
                        std::to_string(buffer->get_id()) + ") to (" + std::to_string(block->get_x()) + ", " +
                        std::to_string(block->get_y()) + ", " + std::to_string(block->get_z()) +
                        ") due to inconsistent regions"));
}
