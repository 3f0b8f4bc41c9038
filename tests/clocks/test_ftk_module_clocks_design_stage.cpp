/*
 * Tests the clock module's design stage inside the periphery placement utility. The stage turns
 * clock atoms into cells, clusters them into clock-mux groups, links them, runs its netlist
 * passes, and can be cleaned up and run again. Most tests build a small netlist with the fixture's
 * builder and call start(), which creates the placement singleton, the device locations and an
 * I/O-cluster periphery design. They then drive the module's stage methods directly and check the
 * resulting cells, links, requirements and captured debug lines. rerun() follows the order the
 * module needs between runs: cleanup_design, a fresh design, then create_design.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/tdb/tdb_graph.h"
#include "host/tdc/tdc_accessories.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_netlist.h"

namespace {

using STRINGS = std::vector<std::string>;

// A periphery operation of the placement utility on a clock test device of 16
// spine-clock regions whose region model is built, with global clock-driver locations:
// the clock module's design stage runs on its periphery design.
struct STAGE : FTK_TEST_CLOCK_NETLIST {
    // The loop adds 128 spine-clock route elements. The second and third fields are i % 8 and i /
    // 8 % 8, so i = 0..63 covers all 64 pairs once and i = 64..127 covers them again; for example
    // i = 77 gives 5 and 1. The fifth field is i itself, so every element differs there.
    STAGE() {
        device.sclk_regions = 16;
        for (int i = 0; i < 128; ++i) device.route_elements.push_back({DEV_ELEMENT_SCLK, i % 8, i / 8 % 8, 1, i, 1});
    }
    // util is only set by start(), so a test that never started skips the tear-down. The design is
    // detached from the module before the unique_ptr frees it, so the module is not left pointing
    // at a freed design. The singleton is destroyed last.
    ~STAGE() {
        if (util == nullptr) return;
        m->set_design(nullptr);
        fpp_design.reset();
        util->destroy_atom_mod_util();
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    }
    // Each step needs the one before it. The fixture takes the builder's netlist, the singleton
    // hands over its clocks module, and the device and core locations are set before the design is
    // built. setup_atom_mod_util runs only after new_design has given the module its periphery
    // design. Pins must therefore be added with pin() before this call.
    FTK_MODULE_CLOCKS* start(int gclks = 4) {
        f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(device, b.take());
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
        m = dynamic_cast<FTK_MODULE_CLOCKS*>(util->get_clocks_module());
        f->fpp_device.reset(new FPP_DEVICE());
        m->set_device(f->fpp_device.get());
        // The core-location container is set before create_core_region_locations runs. The xy map
        // is local, so it only lives for the call to add_all_locations_to_xy.
        m->m_core_locations = new FTK_CLOCKS_CORE_LOCATIONS();
        FTK_CLOCKS_XY_TO_LOCATIONS xy;
        m->add_all_locations_to_xy(&xy);
        m->create_core_region_locations();
        // The I/O clock destinations the device stage finds below I/O clusters.
        m->m_preinitialized_location_types.insert(m->IO_PAD);
        m->m_preinitialized_location_types.insert(m->IO_OUTPUT_BUFFER);
        // The output buffer's output enable, as the device stage names it from a part's
        // block ports; this device has no output buffers.
        m->IPORT_SYMBOLS[m->IO_OUTPUT_BUFFER][DB_IPORT_OE].push_back(FPP_SYMBOL::create("IO_OUTPUT_BUFFER.IPORT_OE", 0));
        // Each driver location is a CLKMUX_GROUP named GCLK0, GCLK1 and so on, with a constant
        // PHYSICAL_CLKENA resource of 1 and the clock-mux resources of the GCLK clock type. With
        // the default of 4 that gives GCLK0..GCLK3. The reserved group named after GCLK0 in the
        // alter-design test comes from these locations.
        for (int i = 0; i < gclks; ++i) {
            FPP_LOCATION* location = FPP_LOCATION::create(f->fpp_device.get());
            location->add_type(m->CLKMUX_GROUP);
            location->set_name("GCLK" + std::to_string(i));
            location->add_resource(FPP_RESOURCE::create_constant(m->PHYSICAL_CLKENA, FPP_NULL, 1), true);
            m->add_clkmux_resources_for_clock_type(location, m->GCLK);
        }
        new_design();
        util->setup_atom_mod_util();
        return m;
    }
    // The periphery design with the I/O module's cells of the pins: a single-ended I/O
    // cluster over each input buffer.
    void new_design() {
        // The module is detached first because resetting fpp_design frees the old design it still
        // points at.
        m->set_design(nullptr);
        fpp_design = std::make_unique<FPP_DESIGN>(f->fpp_device.get());
        m->set_design(fpp_design.get());
        // Each recorded pin becomes an IO_CLUSTER cell named by the pin's hierarchical path,
        // carrying an SE_IO requirement, with the input buffer's atom cell as its child. A pin
        // "pin" therefore lists as "IO_CLUSTER pin" then "IO_INPUT_BUFFER pin < IO_CLUSTER".
        for (CDB_ATOM_NODE* ibuf : pins) {
            FPP_CELL* io = m->create_cell(m->IO_CLUSTER, ibuf->get_string_hpath());
            io->add_requirement(FPP_REQUIREMENT(m->SE_IO, FPP_NULL, 1, 0));
            io->add_child(m->create_cell(m->IO_INPUT_BUFFER, ibuf));
        }
    }
    // The clean-up of the operation and a new one's design stage.
    bool rerun() {
        // Without this clean-up a second create_design trips the module's assertion on the fixed
        // row-clock cells, as RowClockCellsNeedTheCleanUpBeforeTheNextRun shows.
        m->cleanup_design();
        new_design();
        return m->create_design();
    }
    std::vector<FPP_CELL*> cells(FPP_SYMBOL type) const { return fpp_design->get_cells(type); }
    // Atom cells carry their atom's id as payload, so the lookup is by id. A cell the stage makes
    // on its own, such as an automatically promoted CLKENA, has FPP_UNUSED_CELL_PAYLOAD and is not
    // found this way.
    FPP_CELL* cell_of(const CDB_ATOM_NODE* atom) const {
        return fpp_design->get_cell_by_payload(static_cast<int64_t>(atom->get_id()));
    }
    // Every cell as "type name < parent type", in id order.
    STRINGS cell_list() const {
        STRINGS list;
        for (const FPP_CELL* cell : fpp_design->get_cells()) {
            // A cell without a parent gets no suffix. For example, "CLKENA buf" is a top-level
            // cell, while "IO_INPUT_BUFFER pin < IO_CLUSTER" is a child cell.
            list.push_back(cell->type().name() + " " + cell->name() +
                           (cell->parent() != nullptr ? " < " + cell->parent()->type().name() : ""));
        }
        return list;
    }
    // Scans every link of the design and keeps those ending at dst on port, in the design's link
    // order. The result is empty when none match.
    std::vector<const FPP_LINK*> links_into(const FPP_CELL* dst, FPP_SYMBOL port) const {
        std::vector<const FPP_LINK*> result;
        for (const FPP_LINK* link : fpp_design->links()) {
            if (link->dst() == dst && link->dst_port() == port) result.push_back(link);
        }
        return result;
    }
    // The pair's first member is the cell type that owns the port, which the feedback test looks
    // up with ancestor(). The second member is the port symbol, here the CLKENA clock input that
    // clusters and groups are fed on.
    FPP_SYMBOL clkena_inclk() const { return m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0).second; }
    CDB_ATOM_NODE* pin(const char* name) {
        // The atom is also recorded so that new_design builds an I/O cluster for it. Atoms made
        // with b.add_atom directly, such as output buffers, get no cluster.
        pins.push_back(b.add_atom(CDB_ATOM_BASIC_IO_IBUF, name));
        return pins.back();
    }
    void lock(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& locked) {
        // The constraint is a user assignment keyed by the atom id, narrowed to int.
        design()->add_atom_location_constraint(static_cast<int>(atom->get_id()),
                                               FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                               FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // Gives an exact count where debug() only tells whether a line appeared. This lets the tests
    // tell one run's log line from two.
    size_t debug_count(const std::string& needle) const { return capture().debug_lines_containing(needle).size(); }

    // Stays null until start(), and the destructor uses it to tell whether there is anything to
    // tear down.
    FTK_PERIPHERY_PLACEMENT_UTIL* util = nullptr;
    std::vector<CDB_ATOM_NODE*> pins;
};

// The lines of the netlist passes that the switches below leave as their only trace.
const char* const s_pass_lines[] = {
    "CLOCKS: skipped user CLKENA insertion via INI",
    "CLOCKS: skipped missing CLKENA insertion via INI",
    "CLOCKS: skipped CLKENA clock type adjustment for location asgs via INI",
};

// Sets the three skip switches. Each switch logs one line from s_pass_lines, which is how the
// tests see whether the netlist passes ran at all.
void skip_traced_passes(FTK_MODULE_CLOCKS* m) {
    m->m_skip_user_clkena_insertion = true;
    m->m_skip_missing_clkena_insertion = true;
    m->m_skip_clkena_clock_type_adjustment_for_location_asgs = true;
}

}  // namespace

TEST(FtkModuleClocksDesignStage, LaterRunsEditNothingAndBuildTheSameCells) {
    STAGE t;
    // The mimic feedback type is set because a PLL without it fails an assertion when its feedback
    // links are built, as the bare-PLL case in PllFeedbackLinksFollowTheFeedbackType shows.
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    t.b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
    CDB_ATOM_NODE* counter = t.b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    t.b.connect(pll, DB_OPORT_VCOPH, counter, DB_IPORT_VCOPH0);
    t.b.output(counter, DB_OPORT_DIVCLK);
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, nullptr);
    t.b.connect(counter, DB_OPORT_DIVCLK, buffer, DB_IPORT_IN_CLK);
    // The three registers only give the buffer fan-out; registers get no cells of their own.
    for (const char* name : {"r0", "r1", "r2"}) t.reg(name, buffer);
    t.start();
    skip_traced_passes(t.m);
    // The highest atom id marks the netlist's size, so an unchanged value after the rerun means no
    // atoms were added.
    const int atoms_before = t.design()->get_max_atom_id();
    ASSERT_TRUE(t.m->create_design());
    // Each skip line appears exactly once: the netlist passes ran in this first run.
    for (const char* line : s_pass_lines) EXPECT_EQ(t.debug_count(line), 1u) << line;
    // The three atom cells are the PLL, the counter and the buffer.
    EXPECT_TRUE(t.debug("CLOCKS: Created 3 cells from atoms"));
    EXPECT_TRUE(t.debug("CLOCKS: Done clustering"));
    EXPECT_FALSE(t.debug("CLOCKS: create_design failed!"));
    const STRINGS first = t.cell_list();
    // The buffer, the PLL group with its counter, and the global clock-region cell.
    ASSERT_NE(t.cell_of(buffer), nullptr);
    EXPECT_EQ(t.cell_of(buffer)->parent()->type(), t.m->CLKMUX_GROUP);
    EXPECT_NE(t.cell_of(pll)->ancestor(t.m->FFPLL_GROUP), nullptr);
    EXPECT_EQ(t.cell_of(counter)->ancestor(t.m->FFPLL_GROUP), t.cell_of(pll)->ancestor(t.m->FFPLL_GROUP));
    EXPECT_EQ(t.cells(t.m->CLK_REGION).size(), 1u);
    // A counter fed clock gets no internal global source.
    EXPECT_TRUE(t.cells(t.m->INTERNAL_GLOBAL_SOURCE).empty());

    ASSERT_TRUE(t.rerun());
    // The counts are still 1 after the rerun. The netlist passes only run once per module, so the
    // rerun logs none of their lines.
    for (const char* line : s_pass_lines) EXPECT_EQ(t.debug_count(line), 1u) << line;
    EXPECT_EQ(t.design()->get_max_atom_id(), atoms_before);
    // Equal lists mean the rerun rebuilt the same cells with the same types, names and parents, in
    // the same order.
    EXPECT_EQ(t.cell_list(), first);
    // Cell creation, unlike the netlist passes, runs again on every run, so its line now appears
    // twice.
    EXPECT_EQ(t.debug_count("CLOCKS: Created 3 cells from atoms"), 2u);
}

TEST(FtkModuleClocksDesignStage, AFailedPassLeavesTheOthersRunningAndEveryLaterRunFails) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    CDB_ATOM_NODE* ena = t.logic("ena");
    CDB_ATOM_NODE* external = t.clkbuf("external", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, clk);
    // The external buffer is given enable-register mode 7 and an enable input, and with these the
    // external-clock pass fails.
    t.b.set_enum(external, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, 7);
    t.feed(ena, external, DB_IPORT_ENA);
    CDB_ATOM_NODE* global = t.clkbuf("global", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, clk);
    t.reg("r", global);
    t.start();
    skip_traced_passes(t.m);
    // The failure only shows in the return value and one log line. The rest of the stage still
    // ran, as the next checks show.
    EXPECT_FALSE(t.m->create_design());
    // The external-clock pass failed; the passes after it ran all the same.
    for (const char* line : s_pass_lines) EXPECT_EQ(t.debug_count(line), 1u) << line;
    EXPECT_EQ(t.debug_count("CLOCKS: create_design failed!"), 1u);
    // Only the atom cells exist.
    EXPECT_EQ(t.cell_list(), (STRINGS{"CLKENA global", "PLL_EXTCLK_OUTPUT external~PLL_EXTCLK_OUTPUT"}));
    EXPECT_FALSE(t.debug("CLOCKS: Done clustering"));

    // A later run fails again. The pass lines stay at one, so the failed run still counts as
    // having done its netlist edits.
    EXPECT_FALSE(t.rerun());
    for (const char* line : s_pass_lines) EXPECT_EQ(t.debug_count(line), 1u) << line;
    EXPECT_EQ(t.debug_count("CLOCKS: create_design failed!"), 2u);
}

TEST(FtkModuleClocksDesignStage, MergingBuildsTheGroupingAndItsRequirements) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        STAGE t;
        CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.pin("pin"));
        t.reg("r", buffer);
        t.start();
        t.m->m_enable_merging = merging;
        ASSERT_TRUE(t.m->create_design());
        // The mergeable-cell step gives the buffer's own cell its atom's group.
        EXPECT_EQ(t.cell_of(buffer)->has_requirement(t.m->FFPLL_MERGE_GROUP), merging);
        // This loop only checks when merging is off. In that case no cell, including groups and
        // sources, may carry the merge-group requirement.
        for (const FPP_CELL* cell : t.fpp_design->get_cells()) {
            if (merging) continue;
            EXPECT_FALSE(cell->has_requirement(t.m->FFPLL_MERGE_GROUP)) << cell->name();
        }
    }
}

TEST(FtkModuleClocksDesignStage, APartialReconfigurationCompileTurnsPromotionOff) {
    STAGE t;
    t.reg("r", t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("clk")));
    t.start();
    // The partial-reconfiguration flag is set on the shared utility instance before the stage
    // reads it.
    FITCC_PR_UTILITY::get_instance(false)->set_pr_compile(true);
    skip_traced_passes(t.m);
    EXPECT_TRUE(t.m->pr_disable_auto_global_promotion_if_neccessary());
    // Both promotion weights become -1, the value the stage uses for promotion being off.
    EXPECT_EQ(t.m->m_min_weight_for_global_promotion, -1);
    EXPECT_EQ(t.m->m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion, -1);
    // The weight is set back to 20 by hand to check that create_design sets it to -1 again rather
    // than keeping it.
    t.m->m_min_weight_for_global_promotion = 20;
    // The stage keeps promotion off in a partial-reconfiguration compile.
    t.m->create_design();
    EXPECT_EQ(t.m->m_min_weight_for_global_promotion, -1);
    EXPECT_EQ(t.m->m_min_weight_for_hssi_pll_reset_reg_clear_input_global_promotion, -1);
}

TEST(FtkModuleClocksDesignStage, RowClockCellsNeedTheCleanUpBeforeTheNextRun) {
    STAGE t;
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.pin("pin"));
    CDB_ATOM_ITERM* clock = t.reg("r", buffer);
    t.start();
    // The register's location is locked at (5, 6, 0). This fixed placement is what makes the stage
    // build a row-clock region cell.
    t.lock(clock->get_my_node(), FMAIN_LOCKED_CONSTRAINT(5, 6, 0));
    ASSERT_TRUE(t.m->create_design());
    EXPECT_EQ(t.cells(t.m->ROWCLK_REGION).size(), 1u);
    // A second create_design without clean-up fails the assertion that the fixed row-clock list
    // starts empty.
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_design(), "this->m_fixed_rowclk_region_cells.empty()");
    EXPECT_TRUE(t.rerun());
    // After the rerun there is still exactly one row-clock cell, not two, so the clean-up emptied
    // the list and discarded the old cell.
    EXPECT_EQ(t.cells(t.m->ROWCLK_REGION).size(), 1u);
}

TEST(FtkModuleClocksDesignStage, TheCorePlacersContextDropsBufferLinksIntoIoClusters) {
    // The same links are built under the fitter context and under the VPR context. Only the VPR
    // context is expected to drop the driver's OUTCLK links.
    for (FPP_ENV::FPP_CONTEXT context : {FPP_ENV::FPP_CONTEXT_FITTER, FPP_ENV::FPP_CONTEXT_VPR}) {
        SCOPED_TRACE(context);
        STAGE t;
        t.reg("r", t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.pin("pin")));
        CDB_ATOM_NODE* obuf_atom = t.b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf");
        t.start();
        t.f->compile.env()->get_fpp_env()->set_context(context);
        // An I/O cluster the I/O module made, clocked by a driver group and fed on its data.
        FPP_CELL* io = t.m->create_cell(t.m->IO_CLUSTER, std::string("io"));
        FPP_CELL* driver = t.m->create_cell(t.m->INTERNAL_GLOBAL_SOURCE, std::string("driver"));
        // The output enable as the module's own port translation names it (the I/O
        // module's tests check the name a part's device stage gives it).
        const FPP_SYMBOL oe = t.m->iport_enum_to_symbol(t.m->IO_OUTPUT_BUFFER, DB_IPORT_OE, 0).second;
        // IPORT_IOCLK is listed twice, so two identical links exist. The fitter keeps both and VPR
        // drops both.
        for (FPP_SYMBOL port : {t.m->IPORT_IOCLK, oe, t.m->IPORT_IOCLK}) {
            FPP_LINK::create(driver, t.m->CLKENA_OPORT_OUTCLK, io, port, {});
        }
        // This core-routing link comes from a different output port and is kept in both contexts.
        FPP_LINK::create(driver, t.m->OPORT_CORE_ROUTING, io, t.m->IPORT_IOCLK, {});
        // The clustering links a clock into the output enable of the cluster's output buffer.
        FPP_CELL* obuf = t.m->create_cell(t.m->IO_OUTPUT_BUFFER, obuf_atom);
        io->add_child(obuf);
        FPP_LINK::create(driver, t.m->CLKENA_OPORT_OUTCLK, obuf, oe, {});
        ASSERT_TRUE(t.m->create_design());
        const bool vpr = context == FPP_ENV::FPP_CONTEXT_VPR;
        EXPECT_EQ(t.debug("CLOCKS: Removing CLKENA to IOCLK links for VPR"), vpr);
        STRINGS ports;
        for (const FPP_LINK* link : io->links()) ports.push_back(link->src_port().name() + ">" + link->dst_port().name());
        const std::string outclk = t.m->CLKENA_OPORT_OUTCLK.name();
        const std::string ioclk = t.m->IPORT_IOCLK.name();
        const std::string core = t.m->OPORT_CORE_ROUTING.name() + ">" + ioclk;
        // In VPR only the core-routing link is left on the cluster. Every OUTCLK link is gone,
        // including the one into the output-enable port, even though the log line names only
        // IOCLK. In the fitter context all four stay, in creation order.
        EXPECT_EQ(ports, vpr ? STRINGS{core}
                             : (STRINGS{outclk + ">" + ioclk, outclk + ">" + oe.name(), outclk + ">" + ioclk, core}));
        EXPECT_EQ(obuf->links().size(), vpr ? 0u : 1u);
        // The links left the driver too.
        EXPECT_EQ(driver->links().size(), vpr ? 1u : 5u);
    }
}

TEST(FtkModuleClocksDesignStage, AlterDesignSortsDriverGroupsAndCleanUpEmptiesThem) {
    STAGE t;
    CDB_ATOM_NODE* buffer = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.pin("pin"));
    t.reg("r", buffer);
    CDB_ATOM_NODE* signal = t.logic("signal");
    t.b.set_assignment(signal, ACF_AUTO_GLOBAL_PROMOTION, "on");
    for (const char* name : {"s0", "s1", "s2"}) t.reg(name, signal);
    t.start();
    // The limit of 3 global clocks leaves room for the automatically promoted signal, which drives
    // three registers.
    t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "3");
    ASSERT_TRUE(t.m->create_design());
    ASSERT_TRUE(t.m->alter_design());
    // The automatically promoted signal's group is the automatic one.
    ASSERT_EQ(t.m->m_auto_clkmux_group_cells.size(), 1u);
    // The automatic group's first child is a CLKENA the stage made itself, so it has no atom
    // payload.
    EXPECT_EQ(t.m->m_auto_clkmux_group_cells[0]->children().front()->payload(), FPP_UNUSED_CELL_PAYLOAD);
    STRINGS user;
    for (const FPP_CELL* group : t.m->m_user_clkmux_group_cells) user.push_back(group->name());
    // The user groups are the buffer's own group and the reserved group named after the GCLK0
    // driver location, in that order.
    EXPECT_EQ(user, (STRINGS{t.cell_of(buffer)->parent()->name(), "RESERVEDCLKMUXGROUPGCLK0"}));
    EXPECT_TRUE(t.m->alter_design());
    // alter_design is not idempotent: a second call adds another automatic group, giving two.
    EXPECT_EQ(t.m->m_auto_clkmux_group_cells.size(), 2u);
    EXPECT_TRUE(t.m->cleanup_design());
    EXPECT_TRUE(t.m->m_auto_clkmux_group_cells.empty());
    EXPECT_TRUE(t.m->m_user_clkmux_group_cells.empty());
    EXPECT_TRUE(t.m->m_auto_promoted_clkenas.empty());
    EXPECT_EQ(t.m->m_gclk_region_cell, nullptr);
    EXPECT_TRUE(t.m->m_clkreg_descriptions.empty());
    // The clean-up empties the group lists, the promoted CLKENAs, the region cell and the
    // descriptions. It keeps the netlist-edits flag set, which is why later runs skip the netlist
    // passes.
    EXPECT_TRUE(t.m->m_netlist_edits_done);
}

// Needs a fresh process: the design dumps are numbered per process.
TEST(FtkModuleClocksDesignStage, DumpOfAFailedRun) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ftk_clocks_design_dump";
    // Removing the directory first keeps files from an earlier process out of the existence
    // checks.
    std::filesystem::remove_all(dir);
    STAGE t;
    CDB_ATOM_NODE* external = t.clkbuf("external", CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, t.logic("clk"));
    t.b.set_enum(external, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, 7);
    t.feed(t.logic("ena"), external, DB_IPORT_ENA);
    t.start();
    t.f->compile.set_setting("dump_dir", dir.string().c_str());
    // While m_dump is off, a dump request writes nothing.
    t.m->debug_dump_design("x");
    EXPECT_FALSE(std::filesystem::exists(dir / "x0.txt"));
    t.m->m_dump = true;
    // With m_dump on, the failed run writes its dump. The numbers count dumps in this process: the
    // failed run's dump is 0 and the "post" dump is 1. The file name puts the tag after "des_" and
    // before the number.
    EXPECT_FALSE(t.m->create_design());
    EXPECT_TRUE(t.debug("CLOCKS: Dumping design into des_0.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir / "des_0.txt"));
    t.m->debug_dump_design("post");
    EXPECT_TRUE(std::filesystem::exists(dir / "des_post1.txt"));
    std::filesystem::remove_all(dir);
}

TEST(FtkModuleClocksCells, OnlyClockAtomsGetCells) {
    {
        STAGE t;
        t.reg("r", t.pin("pin"));
        t.start();
        // A register fed straight by a pin involves no clock atom, so no cells are added beyond
        // the two the I/O module made.
        EXPECT_TRUE(t.m->create_atom_cells());
        EXPECT_TRUE(t.debug("CLOCKS: Created 0 cells from atoms"));
        EXPECT_EQ(t.cell_list(), (STRINGS{"IO_CLUSTER pin", "IO_INPUT_BUFFER pin < IO_CLUSTER"}));
    }
    STAGE t;
    t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.pin("pin"));
    t.b.set_enum(t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll"), CGA_ENUM_MIMIC_FBCLK_TYPE, 0);
    t.b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "out");
    t.start();
    EXPECT_TRUE(t.m->create_atom_cells());
    // The input buffer's cell is the I/O module's.
    EXPECT_EQ(t.cell_list(),
              (STRINGS{"IO_CLUSTER pin", "IO_INPUT_BUFFER pin < IO_CLUSTER", "CLKENA buf", "FRACTIONAL_PLL pll"}));
    FTK_MODULE_CLOCKS::FTK_CELL_VECTOR plls;
    t.m->get_cells_of_type(&plls, t.m->FRACTIONAL_PLL);
    ASSERT_EQ(plls.size(), 1u);
    EXPECT_EQ(plls[0]->name(), "pll");
    // get_cells_of_type needs a non-null, empty output vector. Reusing plls, which already holds
    // the PLL, fails the empty check.
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_cells_of_type(&plls, t.m->CLKENA), "result->empty()");
    FTK_EXPECT_INTERNAL_ERROR(t.m->get_cells_of_type(nullptr, t.m->CLKENA), "result != NULL");
}

TEST(FtkModuleClocksCells, DualRegionalBuffersOfOneSourcePairUp) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    CDB_ATOM_NODE* a = t.clkbuf("a", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, clk);
    CDB_ATOM_NODE* global = t.clkbuf("global", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, clk);
    CDB_ATOM_NODE* b = t.clkbuf("b", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, clk);
    // Another parameter makes the buffer different.
    CDB_ATOM_NODE* other = t.clkbuf("other", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, clk);
    // A different enable-register mode makes this buffer unequal to a and b, although it has the
    // same source.
    t.b.set_enum(other, CGA_ENUM_CLKBUF_ENA_REGISTER_MODE, CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE);
    CDB_ATOM_NODE* lone = t.clkbuf("lone", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, nullptr);
    t.start();
    t.m->create_atom_cells();
    t.m->create_sideclk_clkmux_cells();
    const std::vector<FPP_CELL*> groups = t.cells(t.m->CLKMUX_GROUP);
    // The three groups are a with b (same source and parameters), lone (no input clock), and
    // other. The global buffer is not grouped by this step.
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->name(), "SIDECLKMUXGROUP0~a");
    EXPECT_EQ(groups[0]->children(), (std::vector<FPP_CELL*>{t.cell_of(a), t.cell_of(b)}));
    // The buffers go by name, not by the order of their atoms.
    EXPECT_EQ(groups[1]->name(), "SIDECLKMUXGROUP1~lone");
    EXPECT_EQ(groups[1]->children(), std::vector<FPP_CELL*>{t.cell_of(lone)});
    EXPECT_EQ(groups[2]->name(), "SIDECLKMUXGROUP2~other");
    EXPECT_EQ(groups[2]->children(), std::vector<FPP_CELL*>{t.cell_of(other)});
    EXPECT_EQ(t.cell_of(global)->parent(), nullptr);
    // Right after grouping, the groups still have the AUTOCLK clock type. After a full
    // create_design the next test sees SIDECLK.
    for (const FPP_CELL* group : groups) EXPECT_EQ(t.m->get_clock_type_of_cell(group), t.m->AUTOCLK);
    EXPECT_TRUE(t.debug("CLOCKS: WARNING: Missing DB_IN_CLK on CLKENA atom " + std::to_string(lone->get_id()) + " (lone)"));
    EXPECT_TRUE(t.debug("Created 3 sideclock clkmuxes"));
}

TEST(FtkModuleClocksCells, ASideclockGroupTakesItsClockOnBothInputsOnce) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    for (const char* name : {"a", "b"}) t.reg((std::string(name) + "_r").c_str(), t.clkbuf(name, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, clk));
    t.start();
    ASSERT_TRUE(t.m->create_design());
    const std::vector<FPP_CELL*> groups = t.cells(t.m->CLKMUX_GROUP);
    ASSERT_EQ(groups.size(), 1u);
    FPP_CELL* group = groups[0];
    EXPECT_EQ(t.m->get_clock_type_of_cell(group), t.m->SIDECLK);
    // The second buffer of the group finds the input linked already.
    const std::vector<const FPP_LINK*> inclk = t.links_into(group, t.clkena_inclk());
    ASSERT_EQ(inclk.size(), 1u);
    EXPECT_EQ(inclk[0]->src()->type(), t.m->INTERNAL_GLOBAL_SOURCE);
    const std::vector<const FPP_LINK*> inclk2 = t.links_into(group, t.m->CLKENA_IPORT_INCLK2);
    ASSERT_EQ(inclk2.size(), 1u);
    EXPECT_EQ(inclk2[0]->src(), inclk[0]->src());
    EXPECT_EQ(inclk2[0]->src_port(), inclk[0]->src_port());
    // Running the input duplication again adds nothing: the second input stays at one link.
    t.m->duplicate_sideclk_clkmux_inputs();
    EXPECT_EQ(t.links_into(group, t.m->CLKENA_IPORT_INCLK2).size(), 1u);
}

TEST(FtkModuleClocksCells, AThirdEquivalentSideclockBufferIsTooMany) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    for (const char* name : {"a", "b", "c"}) t.clkbuf(name, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, clk);
    t.start();
    t.m->create_atom_cells();
    // Two equivalent dual-regional buffers share a group in the previous test, but three exceed
    // the per-group limit and fail the assertion.
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_sideclk_clkmux_cells(), "num_qclk_muxes <= MAX_QCLK_MUXES_PER_SIDECLK");
}

TEST(FtkModuleClocksCells, CoreClocksShareOneInternalGlobalSource) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    std::vector<CDB_ATOM_NODE*> buffers;
    for (const char* name : {"g0", "g1", "g2"}) {
        buffers.push_back(t.clkbuf(name, CDB_CLKBUF_CLOCK_TYPE_GLOBAL, clk));
        t.reg((std::string(name) + "_r").c_str(), buffers.back());
    }
    CDB_ATOM_NODE* pin = t.pin("pin");
    CDB_ATOM_NODE* pinned = t.clkbuf("pinned", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, pin);
    t.reg("pinned_r", pinned);
    t.start();
    ASSERT_TRUE(t.m->create_design());
    const std::vector<FPP_CELL*> sources = t.cells(t.m->INTERNAL_GLOBAL_SOURCE);
    // The three global buffers share one source clock from the core, so a single internal source
    // named after it feeds all of their groups.
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->name(), "clk");
    for (const CDB_ATOM_NODE* buffer : buffers) {
        const std::vector<const FPP_LINK*> links = t.links_into(t.cell_of(buffer)->parent(), t.clkena_inclk());
        ASSERT_EQ(links.size(), 1u) << buffer->get_string_hpath();
        EXPECT_EQ(links[0]->src(), sources[0]);
        EXPECT_EQ(links[0]->src_port(), t.m->OPORT_CORE_ROUTING);
    }
    // The pin's own link comes first.
    const std::vector<const FPP_LINK*> pin_links = t.links_into(t.cell_of(pinned)->parent(), t.clkena_inclk());
    ASSERT_EQ(pin_links.size(), 1u);
    EXPECT_EQ(pin_links[0]->src()->type(), t.m->IO_CLUSTER);
    // A rerun makes its own source cell.
    ASSERT_TRUE(t.rerun());
    EXPECT_EQ(t.cells(t.m->INTERNAL_GLOBAL_SOURCE).size(), 1u);
    // A pin's output has a dedicated path to a clock buffer, while a core logic output does not. A
    // null output fails the assertion.
    EXPECT_TRUE(t.m->has_dedicated_path_to_clkena(FTK_TEST_CLOCK_NETLIST::out(pin)));
    EXPECT_FALSE(t.m->has_dedicated_path_to_clkena(FTK_TEST_CLOCK_NETLIST::out(clk)));
    FTK_EXPECT_INTERNAL_ERROR(t.m->has_dedicated_path_to_clkena(nullptr), "oterm != NULL");
}

TEST(FtkModuleClocksCells, PllFeedbackLinksFollowTheFeedbackType) {
    const struct {
        int type;
        const char* port;
    } cases[] = {{0, "OPORT_GCLK_MCNTOUT"}, {1, "OPORT_QCLK_MCNTOUT"}, {2, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        STAGE t;
        CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        t.b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, c.type);
        t.b.connect(pll, DB_OPORT_FBCLK, pll, DB_IPORT_COREFBCLK);
        t.start();
        ASSERT_TRUE(t.m->create_design());
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> fb = t.m->iport_enum_to_symbol(t.m->FRACTIONAL_PLL, DB_IPORT_COREFBCLK, 0);
        // The feedback input lives on an ancestor of the PLL cell, of the cell type that the port
        // lookup returns as its first member.
        FPP_CELL* dest = t.cell_of(pll)->ancestor(fb.first);
        ASSERT_NE(dest, nullptr);
        const std::vector<const FPP_LINK*> links = t.links_into(dest, fb.second);
        if (c.port == nullptr) {
            EXPECT_TRUE(links.empty());
            continue;
        }
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0]->src(), t.cell_of(pll));
        EXPECT_EQ(links[0]->src_port().name(), c.port);
        // Building the feedback links again leaves exactly one link, so the call adds no
        // duplicates.
        t.m->create_fpll_feedback_links();
        EXPECT_EQ(t.links_into(dest, fb.second).size(), 1u);
    }
    // A PLL carries its feedback type from its creation; one whose netlist lost it is broken.
    STAGE t;
    CDB_ATOM_NODE* bare = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    // Clearing all the atom's data removes its feedback type, which makes the feedback-link step
    // fail its validity assertion.
    cga_current_interface()->clear_all_data(bare);
    t.start();
    t.m->create_atom_cells();
    FTK_EXPECT_INTERNAL_ERROR(t.m->create_fpll_feedback_links(), "mimic_fbclk_type_valid");
}

TEST(FtkModuleClocksCells, DedicatedPinsTakeTheirDriversTypes) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        STAGE t;
        t.start();
        t.m->m_enable_merging = merging;
        t.m->m_enable_clkbuf_refclk_io_preference = true;
        FPP_CELL* group = t.m->create_cell(t.m->CLKMUX_GROUP, std::string("group"));
        const FPP_SYMBOL seven = FPP_SYMBOL(7);
        group->add_requirement(FPP_REQUIREMENT(t.m->NOT_QCLK, seven, 1, 0));
        group->add_requirement(FPP_REQUIREMENT(t.m->NOT_PCLK, FPP_NULL, 1, 0));
        FPP_CELL* io = t.m->create_cell(t.m->IO_CLUSTER, std::string("io"));
        io->add_requirement(FPP_REQUIREMENT(t.m->DIFF_IO_IN, FPP_NULL, 1, 0));
        FPP_CELL* data_io = t.m->create_cell(t.m->IO_CLUSTER, std::string("data_io"));
        // The I/O cluster feeds the group's clock input from its buffer output. This input link is
        // what makes the two a dedicated pin pair.
        FPP_LINK::create(io, t.m->OPORT_BUFFEROUT, group, t.clkena_inclk(), {});
        // Links out of the group do not count.
        FPP_LINK::create(group, t.m->CLKENA_OPORT_OUTCLK, data_io, t.m->IPORT_IOCLK, {});
        EXPECT_TRUE(t.m->identify_dedicated_clk_pin_cell_pairs());
        const std::string id = std::to_string(group->id());
        const auto text = [](const FPP_REQUIREMENT& r) {
            return r.name().name() + "=" + (r.value().is_null() ? std::string("NULL") : r.value().name()) + "/" +
                   std::to_string(r.kind());
        };
        STRINGS io_requirements;
        for (const FPP_REQUIREMENT& r : io->requirements()) io_requirements.push_back(text(r));
        // The cluster keeps its own requirement and gains the group's two exclusions with kind 1,
        // plus a GCLK requirement on the group id with kind 2. With merging on, the exclusions
        // copy the group's values ("7" and NULL). With merging off, they carry the group's id; for
        // a group with id 3 they would read "NOT_QCLK=3/1" and "NOT_PCLK=3/1".
        EXPECT_EQ(io_requirements, (STRINGS{"DIFF_IO_IN=NULL/0", "NOT_QCLK=" + (merging ? std::string("7") : id) + "/1",
                                            "NOT_PCLK=" + (merging ? std::string("NULL") : id) + "/1",
                                            "GCLK=" + id + "/2"}));
        // The group in turn gains a DIFF_IO_IN requirement on the cluster's id, with kind 1, at
        // the end of its requirement list.
        EXPECT_EQ(text(group->requirements().back()), "DIFF_IO_IN=" + std::to_string(io->id()) + "/1");
        EXPECT_TRUE(data_io->requirements().empty());
        FPP_LINK::create(data_io, t.m->OPORT_BUFFEROUT, group, t.clkena_inclk(), {});
        // data_io has neither SE_IO nor DIFF_IO_IN, so once it drives the group's clock input the
        // pairing step fails its assertion.
        FTK_EXPECT_INTERNAL_ERROR(t.m->identify_dedicated_clk_pin_cell_pairs(),
                                  "io->has_requirement(SE_IO) || io->has_requirement(DIFF_IO_IN)");
    }
}

TEST(FtkModuleClocksCells, ClockPathsComeFromTheInstalledSkewAnalysis) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    CDB_ATOM_ITERM* on_path = t.reg("on_path", clk);
    CDB_ATOM_ITERM* path_ends = t.reg("path_ends", clk);
    CDB_ATOM_ITERM* off_path = t.reg("off_path", clk);
    CDB_ATOM_NODE* out = t.b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "out");
    CDB_ATOM_ITERM* periphery = t.feed(clk, out, DB_IPORT_BUFFER_IN);
    t.start();
    // Without a skew analysis both sets stay empty.
    t.m->find_intermediate_clock_paths();
    // The utility gets created even though no skew analysis is installed; only the path search is
    // skipped, so nothing is logged.
    ASSERT_NE(t.m->m_tdc_utility, nullptr);
    EXPECT_EQ(t.m->m_clock_path_iterms.size(), 0u);
    EXPECT_FALSE(t.debug("CLOCKS: Finding all intermediate clock paths"));

    TDC_SKEW_ANALYSIS* analysis = new TDC_SKEW_ANALYSIS;
    TDB_NODE* source = analysis->add_node(nullptr);
    // Of the five edges, only on_path's is kept. path_ends and off_path differ from it in the edge
    // flags. The output buffer's input has the same flags but is not kept. The null node has no
    // term at all.
    analysis->add_edge(source, analysis->add_node(on_path), true, false);
    analysis->add_edge(source, analysis->add_node(path_ends), true, true);
    analysis->add_edge(source, analysis->add_node(off_path), false, false);
    analysis->add_edge(source, analysis->add_node(periphery), true, false);
    analysis->add_edge(source, analysis->add_node(nullptr), true, false);
    tdc_get_accessories()->install_default_skew_analysis(analysis);
    t.m->find_intermediate_clock_paths();
    EXPECT_TRUE(t.debug("CLOCKS: Finding all intermediate clock paths to help restrict autopromotion candidates"));
    EXPECT_EQ(t.m->m_clock_path_iterms.size(), 1u);
    EXPECT_NE(t.m->m_clock_path_iterms.find(on_path), t.m->m_clock_path_iterms.end());
    EXPECT_EQ(t.m->m_clock_path_atoms.size(), 1u);
    EXPECT_NE(t.m->m_clock_path_atoms.find(on_path->get_my_node()), t.m->m_clock_path_atoms.end());
    // The sets are replaced on every run and emptied by the clean-up.
    t.m->find_intermediate_clock_paths();
    EXPECT_EQ(t.m->m_clock_path_iterms.size(), 1u);
    t.m->cleanup_design();
    EXPECT_EQ(t.m->m_clock_path_iterms.size(), 0u);
    EXPECT_EQ(t.m->m_clock_path_atoms.size(), 0u);

    analysis->add_edge(source, analysis->add_node(on_path, false), true, false);
    // A node added with false as its second argument fails the m_info assertion during the search.
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_intermediate_clock_paths(), "m_info != 0");
}

TEST(FtkModuleClocksCells, AutomaticBuffersAreReportedToClustering) {
    STAGE t;
    CDB_ATOM_NODE* signal = t.logic("signal");
    t.b.set_assignment(signal, ACF_AUTO_GLOBAL_PROMOTION, "on");
    std::vector<CDB_ATOM_ITERM*> clocks;
    for (const char* name : {"r0", "r1", "r2"}) clocks.push_back(t.reg(name, signal));
    t.start();
    FTK_NON_ATOM_CELL_MAP before;
    t.m->get_non_atom_cells(&before);
    // Before the stage runs there are no cells without atoms.
    EXPECT_TRUE(before.empty());
    ASSERT_TRUE(t.m->create_design());
    FTK_NON_ATOM_CELL_MAP cells;
    t.m->get_non_atom_cells(&cells);
    ASSERT_EQ(cells.size(), 1u);
    const FTK_NON_ATOM_CELL_CONNECTIONS& connections = cells.begin()->second;
    EXPECT_EQ(cells.begin()->first->type(), t.m->CLKENA);
    EXPECT_EQ(cells.begin()->first->payload(), FPP_UNUSED_CELL_PAYLOAD);
    ASSERT_EQ(connections.iterms.size(), 1u);
    // The buffer's one input is the promoted signal's output on its clock input. Its one output
    // reaches the three register clocks, in the order the registers were created.
    EXPECT_EQ(connections.iterms[0].source_oterm, FTK_TEST_CLOCK_NETLIST::out(signal));
    EXPECT_EQ(connections.iterms[0].port_type, DB_IPORT_IN_CLK);
    ASSERT_EQ(connections.oterms.size(), 1u);
    EXPECT_EQ(connections.oterms[0].port_type, DB_OPORT_CLOCK_OUT);
    EXPECT_EQ(connections.oterms[0].dest_iterms, clocks);
    // Clustering put the buffer into a group of its own, fed from the core.
    FPP_CELL* group = cells.begin()->first->parent();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(t.links_into(group, t.clkena_inclk()).size(), 1u);
    EXPECT_EQ(t.links_into(group, t.clkena_inclk())[0]->src()->name(), "signal");
}

TEST(FtkModuleClocksDesignStage, WithoutTheDeviceModelTheStageIsSkipped) {
    STAGE t;
    t.reg("r", t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.pin("pin")));
    t.start();
    t.m->cleanup_device();
    // With the device model removed, the stage returns true without doing anything. The netlist
    // edits stay undone and only the I/O module's cells exist.
    EXPECT_TRUE(t.m->create_design());
    EXPECT_TRUE(t.debug("CLOCKS: clock device model not available: design stage skipped"));
    EXPECT_FALSE(t.m->m_netlist_edits_done);
    EXPECT_EQ(t.cell_list(), (STRINGS{"IO_CLUSTER pin", "IO_INPUT_BUFFER pin < IO_CLUSTER"}));
}

namespace {

// A transceiver module's hook that knows one output.
struct HOOK : FTK_HSSI_UTIL {
    // Reports a dedicated path only for the one output stored in dedicated.
    bool has_dedicated_path_to_clkena(const CDB_ATOM_OTERM* oterm) const override { return oterm == dedicated; }
    const CDB_ATOM_OTERM* dedicated = nullptr;
};

}  // namespace

TEST(FtkModuleClocksCells, TransceiverOutputsAskTheInstalledHook) {
    STAGE t;
    CDB_ATOM_NODE* clk = t.logic("clk");
    t.start();
    // The Torvik transceiver module's hook while the compile's modules live.
    FTK_HSSI_UTIL* installed = FTK_HSSI_UTIL::get_util();
    ASSERT_NE(installed, nullptr);
    // Two calls return the same instance, so get_util does not create a new hook each time.
    EXPECT_EQ(FTK_HSSI_UTIL::get_util(), installed);
    EXPECT_FALSE(installed->has_dedicated_path_to_clkena(FTK_TEST_CLOCK_NETLIST::out(clk)));
    EXPECT_FALSE(t.m->has_dedicated_path_to_clkena(FTK_TEST_CLOCK_NETLIST::out(clk)));
    // The installed hook belongs to the class, which deletes it when it is replaced.
    HOOK* hook = new HOOK();
    hook->dedicated = FTK_TEST_CLOCK_NETLIST::out(clk);
    FTK_HSSI_UTIL::set_util(hook);
    // The module asks the installed hook, so the logic output, which had no dedicated path before,
    // now has one.
    EXPECT_TRUE(t.m->has_dedicated_path_to_clkena(FTK_TEST_CLOCK_NETLIST::out(clk)));
    FTK_HSSI_UTIL::set_util(nullptr);
    // After clearing, the hook the class hands out is no longer the test's hook, and the module
    // answers false again.
    EXPECT_EQ(dynamic_cast<HOOK*>(FTK_HSSI_UTIL::get_util()), nullptr);
    EXPECT_FALSE(t.m->has_dedicated_path_to_clkena(FTK_TEST_CLOCK_NETLIST::out(clk)));
}
