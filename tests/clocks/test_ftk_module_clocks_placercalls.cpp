// The clock module's placer callbacks on hand-made clock cells and locations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_placercalls.h"
#include "host/dbs/dbs_translator.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_cells.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// An automatic clock region fed by the given drivers, each placed on a location of its
// clock type or left unplaced (FPP_NULL).
struct REGION {
    // The fields are pointers to members so that a case table can name module symbols before any
    // module exists; the constructor resolves them with ->* once create has returned one.
    // forbidden lists requirement symbols for the driver's group, and placed_on is the clock type
    // of its location, or nullptr for an unplaced driver.
    struct DRIVER {
        std::vector<FPP_SYMBOL FTK_MODULE_CLOCKS::*> forbidden;
        FPP_SYMBOL FTK_MODULE_CLOCKS::*placed_on;
    };
    // Each driver becomes a CLKMUX group named g0, g1 and so on, all linked into the same first
    // region-clock input of the region cell. A placed driver gets its own new location, at0, at1
    // and so on. The placement must succeed, because a failed one would leave that driver open and
    // change what the region accepts.
    explicit REGION(const std::vector<DRIVER>& drivers) {
        m = t.create();
        region = t.cell(m->CLK_REGION, "region", {m->AUTOCLK});
        for (size_t i = 0; i < drivers.size(); ++i) {
            std::vector<FPP_SYMBOL> requirements;
            for (FPP_SYMBOL FTK_MODULE_CLOCKS::*forbidden : drivers[i].forbidden) requirements.push_back(m->*forbidden);
            FPP_CELL* g = t.group("g" + std::to_string(i), requirements);
            t.link(g, m->CLKENA_OPORT_OUTCLK, region, m->IPORT_REGIONCLK.front());
            if (drivers[i].placed_on != nullptr) {
                EXPECT_TRUE(g->place(t.location(m->CLKMUX_GROUP, "at" + std::to_string(i), m->*drivers[i].placed_on)));
            }
        }
    }
    // The region types the region's cell accepts, in preference order.
    std::string accepted() {
        // Makes one fresh CLK_REGION location for each type in AUTO_CLOCK_PREFERENCES and keeps
        // the names that can_likely_place accepts. The names are joined by single spaces in
        // preference order; when all are accepted the text reads GCLK SIDECLK QCLK PCLK FAKECLK.
        std::string text;
        for (const FPP_SYMBOL& type : m->AUTO_CLOCK_PREFERENCES) {
            FPP_LOCATION* location = t.location(m->CLK_REGION, "r_" + type.name(), type);
            if (m->can_likely_place(region, location, nullptr, nullptr)) text += (text.empty() ? "" : " ") + type.name();
        }
        return text;
    }

    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = nullptr;
    FPP_CELL* region = nullptr;
};

}  // namespace

// Two placed global drivers allow only GCLK. An open driver that forbids PCLK, beside one placed
// on SIDECLK, yields SIDECLK QCLK. A lone open driver that forbids GCLK yields SIDECLK QCLK PCLK.
TEST(FtkModuleClocksPlacerCalls, AnAutomaticRegionTakesTheTypesItsDriversLeave) {
    using M = FTK_MODULE_CLOCKS;
    struct CASE {
        const char* name;
        std::vector<REGION::DRIVER> drivers;
        const char* accepted;
    };
    const CASE cases[] = {
        {"placed global drivers", {{{}, &M::GCLK}, {{}, &M::GCLK}}, "GCLK"},
        {"an open driver and a placed dual-regional one",
         {{{&M::NOT_PCLK}, nullptr}, {{}, &M::SIDECLK}},
         "SIDECLK QCLK"},
        // A fake placement narrows nothing; an open driver's fake end is left out.
        {"a fake driver beside a regional one", {{{}, &M::FAKECLK}, {{}, &M::QCLK}}, "QCLK"},
        {"an open driver only", {{{&M::NOT_GCLK}, nullptr}}, "SIDECLK QCLK PCLK"},
    };
    // A fresh REGION for each case keeps one case's cells and placements out of the next, and no
    // case may raise an internal error.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        REGION r(c.drivers);
        EXPECT_EQ(r.accepted(), c.accepted);
        EXPECT_TRUE(r.t.capture().internal_errors().empty());
    }

    REGION r({{{}, &M::GCLK}});
    FTK_MODULE_CLOCKS* m = r.m;
    // Only automatic regions are examined.
    FPP_CELL* fixed = r.t.cell(m->CLK_REGION, "fixed");
    FPP_LOCATION* pclk = r.t.location(m->CLK_REGION, "pclk", m->PCLK);
    // A region without AUTOCLK is accepted on a PCLK location even though its driver sits on GCLK,
    // and an automatic region is accepted when no location is given.
    EXPECT_TRUE(m->can_likely_place(fixed, pclk, nullptr, nullptr));
    EXPECT_TRUE(m->can_likely_place(r.region, nullptr, nullptr, nullptr));
    // Both region cells share equivalence class 0, while a CLKMUX group gets -1.
    EXPECT_EQ(m->get_equivalence_class(r.region), 0);
    EXPECT_EQ(m->get_equivalence_class(fixed), 0);
    EXPECT_EQ(m->get_equivalence_class(r.t.cell(m->CLKMUX_GROUP, "g")), -1);

    FPP_CELL* orphan = r.t.cell(m->CLK_REGION, "orphan", {m->AUTOCLK});
    // An automatic region needs at least one input, and that input must come from a CLKMUX group.
    // A region with no input, or one fed straight from a CLKENA cell, raises the internal error
    // quoted with each check.
    FTK_EXPECT_INTERNAL_ERROR(m->can_likely_place(orphan, pclk, nullptr, nullptr), "inputs.size() >= 1");
    FPP_CELL* fed_by_buffer = r.t.cell(m->CLK_REGION, "fed by a buffer", {m->AUTOCLK});
    r.t.link(r.t.cell(m->CLKENA, "lone"), m->CLKENA_OPORT_OUTCLK, fed_by_buffer, m->IPORT_REGIONCLK.front());
    FTK_EXPECT_INTERNAL_ERROR(m->can_likely_place(fed_by_buffer, pclk, nullptr, nullptr),
                              "clkmux && clkmux->type() == CLKMUX_GROUP");
}

TEST(FtkModuleClocksPlacerCalls, TheAllowKeyLetsPlacedDriversFeedSmallerRegions) {
    using M = FTK_MODULE_CLOCKS;
    {
        REGION r({{{}, &M::GCLK}, {{}, &M::GCLK}});
        // The key is set after the module is created and still changes the answer, so it is read
        // when the question is asked; with it, two placed global drivers accept every type.
        r.t.f->compile.set_on("ftk_module_clocks_allow_clkmuxes_to_drive_smaller_clk_regions");
        EXPECT_EQ(r.accepted(), "GCLK SIDECLK QCLK PCLK FAKECLK");
    }
    // Drivers of two types allow nothing wider than the narrower one.
    REGION mixed({{{}, &M::GCLK}, {{}, &M::QCLK}});
    // Without the key, a GCLK driver and a QCLK driver together leave only QCLK and the types
    // after it in preference order.
    EXPECT_EQ(mixed.accepted(), "QCLK PCLK FAKECLK");
}

TEST(FtkModuleClocksPlacerCalls, TheNextCellIsTheFirstStrictlyHeavierOneOfItsType) {
    // Five CLKMUX groups and one PLL group get weights, and one group is placed, so the candidate
    // lists can test the weight, placement and type rules one at a time.
    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = t.create();
    FPP_CELL* own = t.group("own", {});
    FPP_CELL* equal = t.group("equal", {});
    FPP_CELL* placed = t.group("placed", {});
    FPP_CELL* first = t.group("first", {});
    FPP_CELL* second = t.group("second", {});
    FPP_CELL* pll = t.cell(m->FFPLL_GROUP, "pll");
    t.weigh(own, 5);
    t.weigh(equal, 5);
    t.weigh(placed, 9);
    t.weigh(first, 7);
    t.weigh(second, 7);
    t.weigh(pll, 20);
    ASSERT_TRUE(placed->place(t.location(m->CLKMUX_GROUP, "somewhere")));

    // Starting from own at weight 5: equal is not heavier, placed at 9 is already placed, and pll
    // at 20 is of another type. first and second tie at 7, so first, which comes earlier in the
    // list, is chosen.
    EXPECT_EQ(m->next_cell_to_place(own, {own, equal, placed, pll, first, second}), first);
    // The debug line names the type, both ids and both weights, then the two cell names in
    // parentheses.
    EXPECT_EQ(t.capture().debug_texts("FTK").back(),
              "CLOCKS next_cell: Was going to pick CLKMUX_GROUP " + std::to_string(own->id()) +
                  " with weight 5, but picked " + std::to_string(first->id()) + " with weight 7 (own, first)");
    // With first and second absent nothing qualifies, so nullptr comes back and the debug line
    // reports own kept as the default.
    EXPECT_EQ(m->next_cell_to_place(own, {equal, own, placed, pll}), nullptr);
    EXPECT_EQ(t.capture().debug_texts("FTK").back(),
              "CLOCKS next_cell: Picked default CLKMUX_GROUP " + std::to_string(own->id()) + " with weight 5 (own)");

    // Weightless cells and cells of other types are never steered, and say nothing.
    FPP_CELL* light = t.group("light", {});
    t.weigh(light, 0);
    // Clearing the lines first means the emptiness check covers only the calls for the weight-0
    // group and the region cell, which both get nullptr even with heavier groups offered.
    t.capture().clear_debug_lines();
    EXPECT_EQ(m->next_cell_to_place(light, {first, second}), nullptr);
    EXPECT_EQ(m->next_cell_to_place(t.cell(m->CLK_REGION, "region"), {first}), nullptr);
    EXPECT_TRUE(t.capture().debug_texts("FTK").empty());
    FPP_CELL* other_pll = t.cell(m->FFPLL_GROUP, "other pll");
    t.weigh(other_pll, 3);
    // PLL groups follow the same rule: other pll at weight 3 passes over first, a CLKMUX group,
    // and gets pll at weight 20.
    EXPECT_EQ(m->next_cell_to_place(other_pll, {first, pll}), pll);
}

TEST(FtkModuleClocksPlacerCalls, ClockDriverLocationsGroupByTypeWidestFirst) {
    FTK_TEST_CLOCK_CELLS t;
    // channel_buf is a clock buffer fed by an HSSI receiver interface and core_buf is one fed by
    // core logic; groups holding them are sorted differently below.
    CDB_ATOM_NODE* rx_pld = t.b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
    CDB_ATOM_NODE* channel_buf = t.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "channel_buf");
    t.b.connect(rx_pld, DB_OPORT_RX_PLD_CLK, channel_buf, DB_IPORT_IN_CLK);
    CDB_ATOM_NODE* logic = t.b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");
    CDB_ATOM_NODE* core_buf = t.b.add_atom(CDB_ATOM_BASIC_CLKBUF, "core_buf");
    t.b.connect(logic, DB_OPORT_COMBOUT, core_buf, DB_IPORT_IN_CLK);
    FTK_MODULE_CLOCKS* m = t.create();

    struct AT {
        const char* name;
        FPP_SYMBOL FTK_MODULE_CLOCKS::*type;
    };
    // One location of each type, with two of GCLK, in a scrambled order so that any reordering by
    // the sort is visible.
    const AT ats[] = {{"p1", &FTK_MODULE_CLOCKS::PCLK},    {"g1", &FTK_MODULE_CLOCKS::GCLK},
                      {"f1", &FTK_MODULE_CLOCKS::FAKECLK}, {"q1", &FTK_MODULE_CLOCKS::QCLK},
                      {"s1", &FTK_MODULE_CLOCKS::SIDECLK}, {"g2", &FTK_MODULE_CLOCKS::GCLK}};
    std::vector<FPP_LOCATION*> given;
    for (const AT& at : ats) given.push_back(t.location(m->CLKMUX_GROUP, at.name, m->*at.type));
    // Copies the scrambled list on each call, so every sort starts from the same order, and
    // returns the resulting names joined by spaces.
    const auto sorted = [&](FPP_CELL* cell) {
        std::vector<FPP_LOCATION*> locations = given;
        m->sort_locations(cell, locations);
        std::string text;
        for (const FPP_LOCATION* location : locations) text += (text.empty() ? "" : " ") + location->name();
        return text;
    };

    FPP_CELL* channel = t.group("channel", {}, channel_buf);
    FPP_CELL* core = t.group("core", {}, core_buf);
    FPP_CELL* no_atom = t.group("no atom", {});
    EXPECT_TRUE(m->is_hssi_channel_clkout_clkmux(channel));
    EXPECT_FALSE(m->is_hssi_channel_clkout_clkmux(core));
    EXPECT_FALSE(m->is_hssi_channel_clkout_clkmux(no_atom));
    // A group whose atom is an HSSI channel clock buffer gets the narrowest types first. Other
    // groups, including one with no atom, get the widest first. Within GCLK, g1 stays ahead of g2
    // as in the input.
    EXPECT_EQ(sorted(channel), "f1 p1 q1 s1 g1 g2");
    EXPECT_EQ(sorted(core), "g1 g2 s1 q1 p1 f1");
    EXPECT_EQ(sorted(no_atom), "g1 g2 s1 q1 p1 f1");
    // One type left: the placer's order stands.
    FPP_CELL* regional_only = t.group("regional only", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    // Even locations of types this group cannot use keep their places.
    EXPECT_EQ(sorted(regional_only), "p1 g1 f1 q1 s1 g2");
    // Other cells keep it too.
    EXPECT_EQ(sorted(t.cell(m->CLK_REGION, "region")), "p1 g1 f1 q1 s1 g2");

    // A location must offer exactly one type.
    given.push_back(t.location(m->CLKMUX_GROUP, "open"));
    // The untyped location belongs to no type, so the sorted result is shorter than the input and
    // the size check fails.
    FTK_EXPECT_INTERNAL_ERROR(sorted(core), "sorted.size() == locations.size()");
    // The CLKMUX test rejects a null cell and any cell that is not a CLKMUX group.
    FTK_EXPECT_INTERNAL_ERROR(m->is_hssi_channel_clkout_clkmux(nullptr), "clkmux_group != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->is_hssi_channel_clkout_clkmux(t.cell(m->CLKENA, "b")),
                              "clkmux_group->type() == CLKMUX_GROUP");
    // guess_atom_name gives the atom's name for a cell that carries an atom and falls back to the
    // cell's own name otherwise; a null cell is an internal error.
    EXPECT_EQ(m->guess_atom_name(channel->children().front()), "channel_buf");
    EXPECT_EQ(m->guess_atom_name(no_atom), "no atom");
    FTK_EXPECT_INTERNAL_ERROR(m->guess_atom_name(nullptr), "cell");
}

TEST(FtkModuleClocksPlacerCalls, FlexibilityOfRegionsAndSourcesWaitsForTheirDrivers) {
    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = t.create();
    // adjust_flexibility changes its value argument in place, and the lambda returns that value so
    // each check reads the result.
    const auto adjusted = [m](FPP_CELL* cell, int value) {
        m->adjust_flexibility(cell, value);
        return value;
    };
    // Only the global type left.
    FPP_CELL* global = t.cell(m->CLK_REGION, "global", {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    // A region left only GCLK keeps its value, while a non-automatic region that forbids only GCLK
    // is placed at once.
    EXPECT_EQ(adjusted(global, 37), 37);
    FPP_CELL* lonely = t.cell(m->CLK_REGION, "lonely", {m->NOT_GCLK});
    EXPECT_EQ(adjusted(lonely, 37), FTK_CLOCKS_FLEX_PLACE_NOW);

    FPP_CELL* region = t.cell(m->CLK_REGION, "region", {m->AUTOCLK});
    FPP_CELL* a = t.group("a", {});
    FPP_CELL* b = t.group("b", {});
    t.link(a, m->CLKENA_OPORT_OUTCLK, region, m->IPORT_REGIONCLK.front());
    t.link(b, m->CLKENA_OPORT_OUTCLK, region, m->IPORT_REGIONCLK.front());
    ASSERT_TRUE(a->place(t.location(m->CLKMUX_GROUP, "at_a", m->GCLK)));
    // An automatic region waits while any of its drivers is open: with only a placed it defers,
    // and once b is placed too it is placed now.
    EXPECT_EQ(adjusted(region, 37), FTK_CLOCKS_FLEX_DEFER);
    ASSERT_TRUE(b->place(t.location(m->CLKMUX_GROUP, "at_b", m->QCLK)));
    EXPECT_EQ(adjusted(region, 37), FTK_CLOCKS_FLEX_PLACE_NOW);

    // An internal global source is placed at once, and a PLL group keeps its value.
    EXPECT_EQ(adjusted(t.cell(m->INTERNAL_GLOBAL_SOURCE, "source"), 37), FTK_CLOCKS_FLEX_PLACE_NOW);
    EXPECT_EQ(adjusted(t.cell(m->FFPLL_GROUP, "pll"), 37), 37);

    // An I/O that feeds clock drivers: its flexibility is capped while a non-global one
    // waits, and left once one of them is placed.
    // As the I/O module's device stage would leave it.
    m->m_preinitialized_location_types.insert(m->FF);
    // Maps the CLKENA clock input to the cell type and port it belongs to; the assertion confirms
    // that type is the CLKMUX group, so the links below land on the driver groups.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> inclk = m->iport_enum_to_symbol(m->CLKENA, DB_IPORT_IN_CLK, 0);
    ASSERT_EQ(inclk.first, m->CLKMUX_GROUP);
    FPP_CELL* io = t.cell(m->IO_CLUSTER, "io");
    FPP_CELL* regional = t.group("regional", {m->NOT_GCLK, m->NOT_SIDECLK});
    FPP_CELL* gclk = t.group("gclk", {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    t.link(io, m->OPORT_BUFFEROUT, gclk, inclk.second);
    // While io feeds only the global driver it keeps even 2000000. Once it also feeds the unplaced
    // regional driver, 1000000 still passes but 2000000 becomes a defer, and placing gclk brings
    // 2000000 back.
    EXPECT_EQ(adjusted(io, 2000000), 2000000);
    t.link(io, m->OPORT_BUFFEROUT, regional, inclk.second);
    EXPECT_EQ(adjusted(io, 1000000), 1000000);
    EXPECT_EQ(adjusted(io, 2000000), FTK_CLOCKS_FLEX_DEFER);
    ASSERT_TRUE(gclk->place(t.location(m->CLKMUX_GROUP, "at_gclk", m->GCLK)));
    EXPECT_EQ(adjusted(io, 2000000), 2000000);
    EXPECT_TRUE(t.capture().internal_errors().empty());

    FPP_CELL* stray = t.cell(m->CLK_REGION, "stray", {m->NOT_GCLK});
    t.link(t.cell(m->CLKENA, "lone"), m->CLKENA_OPORT_OUTCLK, stray, m->IPORT_REGIONCLK.front());
    // A CLKENA feeding a region directly breaks the check that every driver is a CLKMUX group.
    FTK_EXPECT_INTERNAL_ERROR(adjusted(stray, 3), "clkmux->type() == CLKMUX_GROUP");
}

TEST(FtkModuleClocksPlacerCalls, ClockDriversDeferAutomaticOnesAndTakeTheRootOfDualRegionalValues) {
    FTK_TEST_CLOCK_CELLS t;
    // Verbose placement is turned on before the module is created. Groups with PHYSICAL_CLKENA act
    // as the user's drivers and those without it as automatic ones, as the defer messages below
    // show.
    t.settings_on.push_back("fpp_place_verbose");
    FTK_MODULE_CLOCKS* m = t.create();
    const auto adjusted = [](FTK_MODULE_CLOCKS* module, FPP_CELL* cell, int value) {
        module->adjust_flexibility(cell, value);
        return value;
    };
    const std::vector<FPP_SYMBOL> dual = {m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA};
    FPP_CELL* user_dual = t.group("user_dual", dual);
    FPP_CELL* user_global = t.group("user_global", {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    FPP_CELL* heavy = t.group("heavy", {});
    FPP_CELL* light = t.group("light", {m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK});
    t.weigh(heavy, 9);
    t.weigh(light, 4);
    ASSERT_TRUE(m->alter_design());

    // A user driver limited to the dual-regional type has positive values cut to their square root
    // rounded up: 10 and 16 both give 4, and 1 stays 1. -5 and 0 pass through, and a user driver
    // limited to GCLK keeps 10.
    EXPECT_EQ(adjusted(m, user_dual, 10), 4);
    EXPECT_EQ(adjusted(m, user_dual, 16), 4);
    EXPECT_EQ(adjusted(m, user_dual, 1), 1);
    EXPECT_EQ(adjusted(m, user_dual, -5), -5);
    EXPECT_EQ(adjusted(m, user_dual, 0), 0);
    EXPECT_EQ(adjusted(m, user_global, 10), 10);

    // The user's drivers first, then the automatic ones by weight.
    EXPECT_EQ(adjusted(m, light, 10), FTK_CLOCKS_FLEX_DEFER_AUTO);
    // While any user driver is unplaced, light is deferred; the expected text keeps two spaces
    // before the dash.
    EXPECT_EQ(t.capture().debug_texts("FTK").back(),
              "FTK_MODULE_CLOCKS: Defer placement of AUTO CLKMUX_GROUP " + std::to_string(light->id()) +
                  "  - Design has unplaced \"REAL\" CLKMUX_GROUPS");
    ASSERT_TRUE(user_dual->place(t.location(m->CLKMUX_GROUP, "at_dual", m->SIDECLK)));
    ASSERT_TRUE(user_global->place(t.location(m->CLKMUX_GROUP, "at_global", m->GCLK)));
    // With both user drivers placed, light is still deferred, because heavy at weight 9 outweighs
    // it at 4 and is unplaced; the message names heavy and its weight.
    EXPECT_EQ(adjusted(m, light, 10), FTK_CLOCKS_FLEX_DEFER_AUTO);
    EXPECT_EQ(t.capture().debug_texts("FTK").back(),
              "FTK_MODULE_CLOCKS: Defer placement of AUTO CLKMUX_GROUP " + std::to_string(light->id()) +
                  " (weight=4) - Design has unplaced AUTO CLKMUX_GROUP with higher weight - e.g. CLKMUX_GROUP " +
                  std::to_string(heavy->id()) + " (weight=9) ");
    // Neither deferred nor corrected, though its types are open up to dual-regional.
    EXPECT_EQ(adjusted(m, heavy, 10), 10);
    ASSERT_TRUE(heavy->place(t.location(m->CLKMUX_GROUP, "at_heavy", m->GCLK)));
    t.capture().clear_debug_lines();
    // Once heavy is placed, light keeps its value and logs nothing.
    EXPECT_EQ(adjusted(m, light, 10), 10);
    EXPECT_TRUE(t.capture().debug_texts("FTK").empty());
}

TEST(FtkModuleClocksPlacerCalls, TheSwitchesLeaveAutomaticAndDualRegionalDriversAlone) {
    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = t.create();
    // Both switches are turned off after the module is created and before alter_design runs.
    t.f->compile.set_off("ftk_module_clocks_defer_autoclk_placement");
    t.f->compile.set_off("ftk_sideclk_flex_correction");
    FPP_CELL* automatic = t.group("automatic", {m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK});
    FPP_CELL* user_dual = t.group("user_dual", {m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    ASSERT_TRUE(m->alter_design());
    // An automatic driver goes among the others while a user's driver waits.
    for (FPP_CELL* cell : {automatic, user_dual}) {
        int value = 10;
        m->adjust_flexibility(cell, value);
        // Neither value changes: the automatic driver is not deferred and the user's dual-regional
        // one gets no square root.
        EXPECT_EQ(value, 10);
    }
}

TEST(FtkModuleClocksPlacerCalls, MimicFeedbackTypesOfClockBufferTypes) {
    FTK_TEST_CLOCK_CELLS t;
    // counter has a DIVCLK output and the compensated-output assignment, other has the output
    // without the assignment, and bare has no output at all.
    CDB_ATOM_NODE* counter = t.b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    CDB_ATOM_NODE* other = t.b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "other");
    CDB_ATOM_NODE* bare = t.b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "bare");
    t.b.output(counter, DB_OPORT_DIVCLK);
    t.b.output(other, DB_OPORT_DIVCLK);
    t.b.set_assignment(counter, ACF_PLL_COMPENSATED_OUTPUT, "on");
    FTK_MODULE_CLOCKS* m = t.create();

    struct CASE {
        CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type;
        CDB_PLL_MIMIC_FBCLK_ENUM mimic;
        CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global;
    };
    // Global maps to the global mimic clock and a global-clock term. Regional and dual-regional
    // both map to regional. Periphery maps to no mimic clock and a plain global term.
    const CASE cases[] = {
        {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK},
        {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK, CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK},
        {CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK,
         CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK},
        {CDB_CLKBUF_CLOCK_TYPE_PERIPHERY, CDB_PLL_MIMIC_FBCLK_NONE, CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.clock_type);
        // Clearing the lines on each pass lets the count show that only the periphery case logs,
        // and only once.
        t.capture().clear_debug_lines();
        EXPECT_EQ(m->get_mimic_clock_type_for_clkbuf_clock_type(c.clock_type), c.mimic);
        EXPECT_EQ(ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(c.mimic), c.global);
        EXPECT_EQ(t.capture().debug_texts("FTK").size(), c.mimic == CDB_PLL_MIMIC_FBCLK_NONE ? 1u : 0u);
    }
    EXPECT_EQ(t.capture().debug_texts("FTK").back(),
              "CLOCKS: WARNING: Did not expect CLKBUF with clock_type=CLOCK_TYPE_PERIPHERY in a fully placed design");
    // An out-of-range mimic value raises an internal error whose text carries the number.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_iterm_global_type_for_mimic_fbclk_type(CDB_PLL_MIMIC_FBCLK_ENUM(7)),
                              "Unknown PLL mimic_fbclk_type = MIMIC_FBCLK_7");

    // Compensation follows the assignment; a counter with no output term, or a null counter, is an
    // internal error.
    EXPECT_TRUE(m->is_pll_output_counter_compensated(counter));
    EXPECT_FALSE(m->is_pll_output_counter_compensated(other));
    FTK_EXPECT_INTERNAL_ERROR(m->is_pll_output_counter_compensated(bare), "oterm != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->is_pll_output_counter_compensated(nullptr), "pll_output_counter != NULL");
}

TEST(FtkModuleClocksPlacerCalls, EveryFamilysFitPlacesItsClockDriversThroughTheCallbacks) {
    // For each family, a full compile must succeed without internal errors, log a default
    // next_cell pick for both CLKMUX and PLL groups, and leave zero library objects.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family);
        EXPECT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        for (const char* type : {"CLKMUX_GROUP", "FFPLL_GROUP"}) {
            EXPECT_TRUE(compile.capture().has_debug_line_containing(std::string("CLOCKS next_cell: Picked default ") +
                                                                    type))
                << type;
        }
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}
