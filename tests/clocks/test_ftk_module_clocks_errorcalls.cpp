// Clock cells and locations in user words, and the clock module's placement errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/clocks/ftk_module_clocks_errorcalls.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_cells.h"

namespace {

using NODE_SET = std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>;

// The message's number and text, then its sub-messages indented, one per line.
std::string outline(MSG_POST* message) {
    // A null message stands for "nothing posted", printed as "none"; otherwise the function takes
    // ownership and deletes the message after reading it.
    if (message == nullptr) return "none";
    std::string text;
    // The generic lambda is passed itself as self, since a lambda cannot name itself; each depth
    // indents two spaces, so 177003 with sub 177023 with sub 177024 prints at indents 0, 2 and 4.
    const auto add = [&text](const MSG_RECORD& record, int depth, const auto& self) -> void {
        text += std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(record.number) + " " + record.text +
                "\n";
        for (const MSG_RECORD& sub : record.sub_messages) self(sub, depth + 1, self);
    };
    add(message->to_record(), 0, add);
    delete message;
    return text;
}

// The three row clocks differ only in the fifth field; the names the tests expect, LABC:X1Y2Z0I0
// to I2, follow it.
const FTK_TEST_CLOCK_RE LABC_0{DEV_ELEMENT_LABC, 1, 2, 0, 0, 1};
const FTK_TEST_CLOCK_RE LABC_1{DEV_ELEMENT_LABC, 1, 2, 0, 1, 1};
const FTK_TEST_CLOCK_RE LABC_2{DEV_ELEMENT_LABC, 1, 2, 0, 2, 1};
const FTK_TEST_CLOCK_RE GCLK_0{DEV_ELEMENT_GCLK, 2, 7, 0, 0, 1};

// Clock cells of each kind with readable names, a region whose description holds two
// atoms, and a bundle of three row clocks.
struct ERRORS {
    // Two atoms, then the route elements are set before the module is created; the row-clock and
    // global nodes below are made from them.
    ERRORS() {
        r1 = t.b.add_atom(CDB_ATOM_BASIC_FF, "r1");
        r2 = t.b.add_atom(CDB_ATOM_BASIC_FF, "r2");
        t.device.route_elements = {LABC_0, LABC_1, LABC_2, GCLK_0};
        m = t.create();
        // As the I/O module's device stage would leave it.
        m->m_preinitialized_location_types.insert(m->FF);
        // The global group forbids every type but global and the regional group every type but
        // regional, which sets the words "global clock driver gbuf" and "regional clock driver
        // qbuf".
        global = t.group("G", {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA}, nullptr, "gbuf");
        regional = t.group("Q", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_PCLK, m->PHYSICAL_CLKENA}, nullptr, "qbuf");
        region = t.cell(m->CLK_REGION, "region");
        // The description ties atom r1 to the region, which is why messages about the region name
        // "node r1".
        FTK_CLOCKS_CLKREG_CELL_DESCRIPTION description;
        description.add_fanout(r1);
        description.set_clk_region_cell(region);
        m->m_clkreg_descriptions.push_back(description);
        // The global driver feeds the region, so the region's only driver is gbuf.
        t.link(global, m->CLKENA_OPORT_OUTCLK, region, m->IPORT_REGIONCLK.front());
        for (const FTK_TEST_CLOCK_RE& re : {LABC_0, LABC_1, LABC_2}) {
            rowclks.push_back(m->create_rr_node(t.f->route_element(re)));
            // The tile the row clocks serve.
            rowclks.back()->set_bbox(FPP_BBOX(1, 2, 1, 2));
        }
        // The three row clocks form one bundle, the report's pool of 3 resources; the global wire
        // sits alone in its own bundle.
        t.fpp_device->add_bundle(rowclks);
        gclk = m->create_rr_node(t.f->route_element(GCLK_0));
        t.fpp_device->add_bundle({gclk});
        // A node on a separate CLKMUX_GROUP location that tests use to occupy row clocks; its name
        // appears in the "is assigned to" lines.
        driver = FPP_RR_NODE::create(t.location(m->CLKMUX_GROUP, "driver"), m->CLKENA_OPORT_OUTCLK);
    }
    // Wraps the name and value in a requirement with fixed counts 1 and 0; handled is only ever
    // set by the module, so tests reset it between calls.
    MSG_POST* requirement(FPP_CELL* cell, FPP_SYMBOL name, int code, FPP_SYMBOL value = FPP_NULL) {
        return m->user_error_requirement(cell, FPP_REQUIREMENT(name, value, 1, 0), code, &handled);
    }
    // The node set is taken by value and passed by pointer, so the module works on a copy local to
    // the call.
    MSG_POST* link(FPP_CELL* src, FPP_SYMBOL src_port, FPP_CELL* dst, FPP_SYMBOL dst_port, int code,
                   NODE_SET nodes = {}) {
        return m->user_error_link(src, FPP_LINK(src, src_port, dst, dst_port, {}), code, &nodes, &handled);
    }

    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = nullptr;
    CDB_ATOM_NODE* r1 = nullptr;
    CDB_ATOM_NODE* r2 = nullptr;
    FPP_CELL* global = nullptr;
    FPP_CELL* regional = nullptr;
    FPP_CELL* region = nullptr;
    std::vector<FPP_RR_NODE*> rowclks;
    FPP_RR_NODE* gclk = nullptr;
    FPP_RR_NODE* driver = nullptr;
    // Set by the module when an error call flags the failure as handled; it is never cleared
    // between calls.
    bool handled = false;
};

}  // namespace

TEST(FtkModuleClocksErrorCalls, TypesAndClockTypesInUserWords) {
    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = t.create();
    std::string text = "unchanged";
    // A type with no user words returns false and leaves the text untouched.
    EXPECT_FALSE(m->user_type_description(m->IO_CLUSTER, text));
    EXPECT_EQ(text, "unchanged");
    for (const auto& [type, expected] : std::vector<std::pair<FPP_SYMBOL, const char*>>{
             {m->CLKMUX_GROUP, "clock driver"},
             {m->FFPLL_GROUP, "FF-PLL"},
             {m->HSSI_REFCLK_DIVIDER, "HSSI REFCLK Divider"},
             {m->ROWCLK_REGION, "core region"}}) {
        EXPECT_TRUE(m->user_type_description(type, text));
        EXPECT_EQ(text, expected);
    }

    struct CASE {
        std::vector<FPP_SYMBOL> forbidden;
        const char* text;
    };
    // Each forbidden symbol drops one word: NOT_GCLK global, NOT_SIDECLK dual-regional, NOT_QCLK
    // regional, NOT_PCLK periphery; PHYSICAL_CLKENA drops none. Two words join with "or", three
    // with commas and ", or", and nothing forbidden gives "auto".
    const CASE cases[] = {
        {{}, "auto"},
        {{m->NOT_QCLK, m->NOT_PCLK}, "global or dual-regional"},
        {{m->NOT_QCLK}, "global, dual-regional, or periphery"},
        {{m->NOT_SIDECLK}, "global, regional, or periphery"},
        {{m->NOT_SIDECLK, m->NOT_QCLK}, "global or periphery"},
        {{m->NOT_GCLK}, "dual-regional, regional, or periphery"},
        {{m->NOT_GCLK, m->NOT_SIDECLK}, "regional or periphery"},
        {{m->NOT_GCLK, m->NOT_PCLK}, "dual-regional or regional"},
        {{m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA}, "dual-regional"},
        {{m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->PHYSICAL_CLKENA}, "periphery"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(m->user_clock_type_description(t.cell(m->CLKMUX_GROUP, "g", c.forbidden)), c.text);
    }
    // CLK_REGION cells are described by the same rule as clock drivers.
    EXPECT_STREQ(m->user_clock_type_description(t.cell(m->CLK_REGION, "r", {m->NOT_GCLK, m->NOT_SIDECLK})),
                 "regional or periphery");
    // A driver left only the fake type has no words.
    FPP_CELL* fake = t.cell(m->CLKMUX_GROUP, "fake", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK});
    FTK_EXPECT_INTERNAL_ERROR(m->user_clock_type_description(fake), "bad clock type");
    // The null is cast so that the cell overload is called.
    FTK_EXPECT_INTERNAL_ERROR(m->user_clock_type_description(static_cast<const FPP_CELL*>(nullptr)), "cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->user_clock_type_description(t.cell(m->CLKENA, "b")),
                              "cell->type() == CLK_REGION || cell->type() == CLKMUX_GROUP");
}

TEST(FtkModuleClocksErrorCalls, CellsAreDescribedByTheirTopCell) {
    ERRORS e;
    FTK_MODULE_CLOCKS* m = e.m;
    FTK_TEST_CLOCK_CELLS& t = e.t;
    const std::vector<FPP_SYMBOL> dual = {m->NOT_GCLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA};
    const std::vector<FPP_SYMBOL> global = {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA};
    // The dual-regional pair is named "de" and the global one "abc"; the group and its last child
    // both give the same words, because children are described by their top cell.
    for (const auto& [requirements, expected] : std::vector<std::pair<std::vector<FPP_SYMBOL>, std::string>>{
             {dual, "dual-regional clock driver de"}, {global, "global clock driver abc"}}) {
        FPP_CELL* group = t.group("pair", requirements, nullptr, "abc");
        for (const char* name : {"de", "fg"}) group->add_child(m->create_cell(m->CLKENA, std::string(name)));
        EXPECT_EQ(m->user_cell_description(group), expected);
        EXPECT_EQ(m->user_cell_description(group->children().back()), expected);
    }
    FPP_CELL* pll = t.cell(m->FFPLL_GROUP, "pll");
    FPP_CELL* half = t.cell(m->F_PLL_GROUP, "half");
    pll->add_child(half);
    // The FF-PLL group keeps its own name; the half group, once it holds a fractional PLL, is
    // described by that PLL.
    EXPECT_EQ(m->user_cell_description(pll), "FF-PLL pll");
    half->add_child(t.cell(m->FRACTIONAL_PLL, "fpll"));
    EXPECT_EQ(m->user_cell_description(half), "fractional PLL fpll");
    EXPECT_EQ(m->user_cell_description(t.cell(m->INTERNAL_GLOBAL_SOURCE, "src")), "internal global signal source src");
    EXPECT_EQ(m->user_cell_description(t.cell(m->PLL_OUTPUT_COUNTER, "c0")), "PLL counter c0");

    // Regions: the logic they drive and their drivers in id order, each counted once.
    EXPECT_EQ(m->user_cell_description(e.region), "node r1 fed by clock driver: global clock driver gbuf");
    FPP_CELL* shared = t.cell(m->CLK_REGION, "shared");
    // The regional driver is linked twice but counted once, so three drivers are listed, in the
    // order the expected text gives: global, regional, dual-regional.
    for (FPP_CELL* driver : {e.regional, e.global, e.regional}) {
        t.link(driver, m->CLKENA_OPORT_OUTCLK, shared, m->IPORT_REGIONCLK.front());
    }
    FPP_CELL* third = t.group("third", dual, nullptr, "sbuf");
    t.link(third, m->CLKENA_OPORT_OUTCLK, shared, m->IPORT_REGIONCLK.front());
    EXPECT_EQ(m->user_clk_region_srcs_description(shared),
              "3 clock drivers: global clock driver gbuf, regional clock driver qbuf and dual-regional clock driver "
              "sbuf");
    // A region with no description has unknown logic, and one with no driver has unknown clocks.
    EXPECT_EQ(m->user_clk_region_atoms_description(shared), "unknown core logic");
    EXPECT_EQ(m->user_clk_region_srcs_description(t.cell(m->CLK_REGION, "undriven")), "unknown clocks");
    m->m_clkreg_descriptions.back().add_fanout(e.r2);
    const std::string two = m->user_clk_region_atoms_description(e.region);
    // With two atoms, one is named and the rest counted; which atom comes first is not fixed.
    EXPECT_TRUE(two == "node r1 and 1 other node(s)" || two == "node r2 and 1 other node(s)") << two;

    // A row-clock region that drives no atom.
    t.build_region_model();
    FTK_CLOCKS_CLK_REGION_WRAPPER* row = m->m_core_locations->rowclk_region_for_xy(1, 1);
    ASSERT_NE(row, nullptr);
    FPP_CELL* row_cell = m->get_rowclk_region_cell(row);
    EXPECT_EQ(m->user_clk_region_atoms_description(row_cell), "core logic");
    EXPECT_EQ(m->user_clk_region_srcs_description(row_cell), "unknown clocks");
    // Atoms locked inside the row, counted from the lowest id.
    FITCC_DESIGN* design = FITCC_ENV::s_env->get_design();
    // r2 is locked at column 0 and r1 at column 2, both in row 1; each maps to the row, and the
    // words name r1, the lower id, plus one other.
    for (const auto& [atom, x] : std::vector<std::pair<CDB_ATOM_NODE*, int>>{{e.r2, 0}, {e.r1, 2}}) {
        design->add_atom_location_constraint(
            static_cast<int>(atom->get_id()),
            FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT::make_region(x, 1, x, 1), FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
        EXPECT_EQ(m->get_rowclk_region_for_atom(atom), row);
    }
    EXPECT_EQ(m->user_clk_region_atoms_description(row_cell), "node r1 and 1 other node(s)");
    // A row-clock cell not made from the region model has no wrapper, which trips the check.
    FTK_EXPECT_INTERNAL_ERROR(m->user_clk_region_atoms_description(t.cell(m->ROWCLK_REGION, "loose")),
                              "wrapper != NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->user_clk_region_atoms_description(pll),
                              "cell->type() == CLK_REGION || cell->type() == ROWCLK_REGION");
    FTK_EXPECT_INTERNAL_ERROR(m->user_cell_description(t.cell(m->CLKMUX_GROUP, "empty")), "!clkenas.empty()");
}

TEST(FtkModuleClocksErrorCalls, LocationsInUserWords) {
    FTK_TEST_CLOCK_CELLS t;
    // Rows 2 and 3 of the south-east quadrant make one taller row-clock region.
    for (int y : {2, 3}) {
        for (int x = 4; x < 8; ++x) t.device.rowclk_gaps.insert({x, y});
    }
    t.device.extra_rowclk_regions = {{4, 2, 7, 3}};
    FTK_MODULE_CLOCKS* m = t.create();
    t.build_region_model();

    FPP_LOCATION* pair = t.location(m->CLKMUX_GROUP, "pair", m->GCLK);
    for (const char* name : {"CLKCTRL_A", "CLKCTRL_B"}) pair->add_child(t.location(m->CLKENA, name));
    // Two clock controls give the plural "locations" with both names joined by "and"; one gives
    // the singular.
    EXPECT_EQ(m->user_location_description(pair), "global clock driver locations \"CLKCTRL_A\" and \"CLKCTRL_B\"");
    FPP_LOCATION* single = t.location(m->CLKMUX_GROUP, "single", m->QCLK);
    single->add_child(t.location(m->CLKENA, "CLKCTRL_C"));
    EXPECT_EQ(m->user_location_description(single), "regional clock driver location \"CLKCTRL_C\"");
    FPP_LOCATION* bare = t.location(m->CLKMUX_GROUP, "bare", m->QCLK);
    // A driver location with no controls falls back to its own name and logs a warning and a trace
    // line.
    EXPECT_EQ(m->user_location_description(bare), "device location \"bare\"");
    EXPECT_TRUE(t.capture().has_debug_line_containing("CLOCKS warning: No CLKENAs in CLKMUX_GROUP bare"));
    EXPECT_TRUE(t.capture().has_debug_line_containing("CLOCKS: user_location_description(bare)"));

    std::set<std::string> rows;
    for (FPP_LOCATION* location : t.fpp_device->locations(m->ROWCLK_REGION)) rows.insert(m->user_location_description(location));
    EXPECT_EQ(rows.count("the core fabric row 1 (between columns 0 and 3)"), 1u);
    EXPECT_EQ(rows.count("the core fabric from (4, 2) to (7, 3)"), 1u);
    const FTK_CLOCKS_CLK_REGION_WRAPPER* gclk = m->m_core_locations->get_gclk_region_wrapper();
    ASSERT_NE(gclk, nullptr);
    // The global clock region spans the whole modelled core, from (0, 0) to (7, 7).
    EXPECT_EQ(m->user_location_description(gclk->m_location),
              "the core fabric from (0, 0) to (7, 7) (spanned by a global clock)");
    // A clock-region location outside the model falls back to its own name.
    EXPECT_EQ(m->user_location_description(t.location(m->CLK_REGION, "unmodelled", m->QCLK)),
              "device location \"unmodelled\"");

    FPP_LOCATION* half = t.location(m->F_PLL_GROUP, "half");
    half->add_child(t.location(m->FRACTIONAL_PLL, "FRACTIONALPLL_X0"));
    // A half group with one fractional PLL is named after it; a full group is named after that PLL
    // only when it carries the half-group resource; a half group with two PLLs keeps its own name.
    EXPECT_EQ(m->user_location_description(half), "device location \"FRACTIONALPLL_X0\"");
    FPP_LOCATION* group = t.location(m->FFPLL_GROUP, "group");
    group->add_child(half);
    EXPECT_EQ(m->user_location_description(group), "device location \"group\"");
    group->add_resource(FPP_RESOURCE::create_constant(m->HALF_FFPLL_GROUP, FPP_NULL, 1), true);
    EXPECT_EQ(m->user_location_description(group), "device location \"FRACTIONALPLL_X0\"");
    half->add_child(t.location(m->FRACTIONAL_PLL, "FRACTIONALPLL_X1"));
    EXPECT_EQ(m->user_location_description(half), "device location \"half\"");
    // An internal global source is placed in the core fabric, with no location name.
    EXPECT_EQ(m->user_location_description(t.location(m->INTERNAL_GLOBAL_SOURCE, "core")), "the core fabric");
    FTK_EXPECT_INTERNAL_ERROR(m->user_location_description(nullptr), "loc != NULL");
}

TEST(FtkModuleClocksErrorCalls, RequirementFailures) {
    ERRORS e;
    FTK_MODULE_CLOCKS* m = e.m;
    FTK_TEST_CLOCK_CELLS& t = e.t;
    // A driver limited to global or dual-regional that runs out of room gets message 177000 with
    // those words and is not marked handled.
    FPP_CELL* open = t.group("open", {m->NOT_QCLK, m->NOT_PCLK}, nullptr, "obuf");
    EXPECT_EQ(outline(e.requirement(open, m->NOT_QCLK, 1)),
              "177000 There were not enough global or dual-regional clock drivers available\n");
    EXPECT_FALSE(e.handled);
    // The same requirement on a region posts nothing and marks the failure handled, with a trace
    // line naming code 1.
    EXPECT_EQ(outline(e.requirement(e.region, m->NOT_QCLK, 1)), "none");
    EXPECT_TRUE(e.handled);
    EXPECT_TRUE(t.capture().has_debug_line_containing("CLOCKS: user_error_requirement(cell region (" +
                                                      std::to_string(e.region->id()) + "), requirement NOT_QCLK, code " +
                                                      FPP_REQUIREMENT::code_desc[1]));

    // No room: told for the driver around a buffer; a core source names the driver it
    // could not reach.
    e.handled = false;
    // Code 3 on a buffer inside the regional group reports for the group around it.
    EXPECT_EQ(outline(e.requirement(e.regional->children().front(), m->TYPE, 3)),
              "177000 There were not enough regional clock drivers available\n");
    FPP_CELL* source = t.cell(m->INTERNAL_GLOBAL_SOURCE, "core_sig");
    // An unlinked core source has no driver to name and posts nothing; once linked to gbuf it gets
    // 177001 naming it.
    EXPECT_EQ(outline(e.requirement(source, m->TYPE, 3)), "none");
    t.link(source, m->OPORT_CORE_ROUTING, e.global, m->CLKENA_IPORT_INCLK2);
    EXPECT_EQ(outline(e.requirement(source, m->TYPE, 3)),
              "177001 There were not enough LAB line inputs (LEIMs) for core_sig to route to global clock driver gbuf\n");
    EXPECT_EQ(outline(e.requirement(e.region, m->TYPE, 3)), "none");

    FPP_CELL* pll = t.cell(m->FFPLL_GROUP, "pll");
    EXPECT_EQ(outline(e.requirement(pll, m->HALF_FFPLL_GROUP, 1)),
              "177011 Cannot find a compatible fractional PLL location for FF-PLL pll\n");
    const FPP_SYMBOL hard = FPP_SYMBOL::create("YIC_PARTITION_HARD", 0);
    // A hard-partition failure with code 2 and partition value 0 names that partition; code 1 or
    // value -1 posts nothing and leaves handled false.
    EXPECT_EQ(outline(e.requirement(pll, hard, 2, FPP_SYMBOL(0))),
              "177016 The FF-PLL pll can only be merged with other logic from partition " +
                  FITCC_ENV::s_env->get_boundary_port_manager()->get_partition_name(0) + "\n");
    EXPECT_EQ(outline(e.requirement(pll, hard, 1, FPP_SYMBOL(0))), "none");
    EXPECT_EQ(outline(e.requirement(pll, hard, 2, FPP_SYMBOL(-1))), "none");
    EXPECT_FALSE(e.handled);
    // Soft-partition, unmergeable and physical-control failures post nothing but are each marked
    // handled.
    for (FPP_SYMBOL flagged : {FPP_SYMBOL::create("YIC_PARTITION_SOFT", 0), m->UNMERGEABLE_CLKENA, m->PHYSICAL_CLKENA}) {
        e.handled = false;
        EXPECT_EQ(outline(e.requirement(pll, flagged, 1)), "none");
        EXPECT_TRUE(e.handled) << flagged.name();
    }
    e.handled = false;
    // A merge-group failure gets a longer explanation that includes this sentence.
    EXPECT_NE(outline(e.requirement(pll, m->FFPLL_MERGE_GROUP, 2))
                  .find("Node is not compatible with other nodes placed at the same location either because there are too "
                        "few available FF-PLL locations"),
              std::string::npos);
    // A GPPLL failure posts nothing and is not marked handled.
    EXPECT_EQ(outline(e.requirement(pll, m->GPPLL, 2)), "none");
    EXPECT_FALSE(e.handled);
}

TEST(FtkModuleClocksErrorCalls, LinkFailuresOfClockDrivers) {
    ERRORS e;
    FTK_MODULE_CLOCKS* m = e.m;
    // The first two row clocks are taken, the third is free; the global wire's bundle is
    // not of a kind the report covers.
    e.rowclks[2]->occupy(e.driver);
    e.rowclks[0]->occupy(e.driver);
    const std::string driver_name = e.driver->name();
    EXPECT_EQ(outline(e.link(e.global, m->CLKENA_OPORT_OUTCLK, e.region, m->IPORT_REGIONCLK.front(), 2,
                             {e.gclk, e.rowclks[1]})),
              "177003 Fitter encountered congestion in the clock network while routing from global clock driver gbuf "
              "to node r1\n"
              "  177023 row clock region bounded by (1,2) and (1,2) is congested due to limited connectivity, with 2 "
              "of 3 available resources used by other signals.\n"
              "    177024 row clock node LABC:X1Y2Z0I0 is assigned to " +
                  driver_name +
                  "\n"
                  "    177024 row clock node LABC:X1Y2Z0I2 is assigned to " +
                  driver_name + "\n");
    // With all three taken, the region is reported as overused, with 177022, rather than
    // congested.
    e.rowclks[1]->occupy(e.driver);
    const std::string overused = outline(e.link(e.global, m->CLKENA_OPORT_OUTCLK, e.region,
                                                m->IPORT_REGIONCLK.front(), 1, {e.rowclks[0]}));
    EXPECT_NE(overused.find("  177022 row clock region bounded by (1,2) and (1,2) is overused, with all 3 available "
                            "resources used by other signals.\n"),
              std::string::npos)
        << overused;
    EXPECT_TRUE(e.t.capture().has_debug_line_containing("Detected clock congestion with 1 node(s)"));
    // A set holding only the global wire yields the bare 177003 line with no sub-messages.
    EXPECT_EQ(outline(e.link(e.global, m->CLKENA_OPORT_OUTCLK, e.region, m->IPORT_REGIONCLK.front(), 2, {e.gclk})),
              "177003 Fitter encountered congestion in the clock network while routing from global clock driver gbuf "
              "to node r1\n");

    // No path from a global driver: flagged, and the general answer still speaks.
    EXPECT_FALSE(e.handled);
    // Code 3 gives 177015, marks the failure handled and logs both disconnected-graph lines for a
    // global driver.
    const std::string impossible =
        outline(e.link(e.global, m->CLKENA_OPORT_OUTCLK, e.region, m->IPORT_REGIONCLK.front(), 3));
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(impossible.substr(0, impossible.find('\n')),
              "177015 No paths exist from global clock driver gbuf to node r1");
    EXPECT_TRUE(e.t.capture().has_debug_line_containing(">>> Error! GCLK has disconnected RR graph! <<<"));
    EXPECT_TRUE(e.t.capture().has_debug_line_containing(">>> Error! disconnected RR graph! <<<"));
    e.handled = false;
    // Code 4 from a regional driver gives 177002, is not marked handled, and logs a trace line
    // naming code 4.
    EXPECT_EQ(outline(e.link(e.regional, m->CLKENA_OPORT_OUTCLK, e.region, m->IPORT_REGIONCLK.front(), 4)),
              "177002 The Fitter could not use locations for node r1 that were in the same clock region as regional "
              "clock driver qbuf\n");
    EXPECT_FALSE(e.handled);
    EXPECT_TRUE(e.t.capture().has_debug_line_containing(
        "CLOCKS: user_error_link(cell Q (" + std::to_string(e.regional->id()) +
        "), link src Q.CLKENA_OPORT_OUTCLK link dst region." + e.m->IPORT_REGIONCLK.front().name() + ", code " +
        FPP_LINK::code_desc[4] + ")"));
    // A link with a null source trips the check before any message is made.
    FTK_EXPECT_INTERNAL_ERROR(
        m->user_error_link(nullptr, FPP_LINK(nullptr, FPP_NULL, e.region, FPP_NULL, {}), 1, nullptr, &e.handled),
        "src && dst");
    FTK_EXPECT_INTERNAL_ERROR(m->user_error_congested_clock_link(nullptr, nullptr), "nodes");
}

TEST(FtkModuleClocksErrorCalls, LinkFailuresOfOtherClockCells) {
    ERRORS e;
    FTK_MODULE_CLOCKS* m = e.m;
    FTK_TEST_CLOCK_CELLS& t = e.t;
    e.rowclks[0]->occupy(e.driver);
    // The counter is placed and the fractional PLL is not, which the two 184040 and 184041
    // sub-lines report.
    FPP_CELL* counter = t.cell(m->PLL_OUTPUT_COUNTER, "counter");
    FPP_CELL* fpll = t.cell(m->FRACTIONAL_PLL, "fpll");
    ASSERT_TRUE(counter->place(t.location(m->PLL_OUTPUT_COUNTER, "COUNTER_X0")));

    // The general answer: both ends' placement, and the congestion report.
    EXPECT_EQ(outline(e.link(counter, m->OPORT_DIVCLK, fpll, m->CLKENA_IPORT_INCLK2, 2, {e.rowclks[0]})),
              "177003 Fitter encountered congestion in the clock network while routing from PLL output counter output "
              "counter to destination fpll\n"
              "  177023 row clock region bounded by (1,2) and (1,2) is congested due to limited connectivity, with 1 "
              "of 3 available resources used by other signals.\n"
              "    177024 row clock node LABC:X1Y2Z0I0 is assigned to " +
                  e.driver->name() +
                  "\n"
                  "  184040 PLL counter counter was placed into device location \"COUNTER_X0\"\n"
                  "  184041 fractional PLL fpll could not be placed into any device location to satisfy its connectivity "
                  "requirements\n");

    struct CASE {
        FPP_SYMBOL src_port;
        int code;
        const char* first_line;
    };
    // The source port sets the words before the counter's name, and the code picks the message: 1
    // gives 177012, 4 gives 177013, 5 gives 177014, 3 gives 177015, 6 gives none.
    const CASE cases[] = {
        {m->OPORT_VCOPH, 1, "177012 Route from fractional PLL VCO output counter to destination fpll is over congested"},
        {m->OPORT_EXTCLK, 4,
         "177013 Cannot route from PLL external clock output counter to destination fpll because the destination is "
         "in the wrong region"},
        {m->OPORT_MCNTOUT, 5, "177014 Invalid port found on the path from fractional PLL feedback output counter to "
                              "destination fpll"},
        {m->OPORT_REFCLKOUT, 3, "177015 No paths exist from HSSI reference clock divider output counter to destination fpll"},
        {m->OPORT_DIVCLK, 6, "none"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.first_line);
        const std::string text = outline(e.link(counter, c.src_port, fpll, m->CLKENA_IPORT_INCLK2, c.code));
        EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line);
    }

    // The PLL's feedback input.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> feedback = m->iport_enum_to_symbol(m->FRACTIONAL_PLL, DB_IPORT_COREFBCLK, 0);
    FPP_CELL* fb_owner = t.cell(feedback.first, "fb_pll");
    EXPECT_EQ(outline(e.link(counter, m->OPORT_DIVCLK, fb_owner, feedback.second, 1)),
              std::string("177004 The Fitter encountered congestion in the clock network while routing the PLL "
                          "feedback clock for ") +
                  (feedback.first == m->F_PLL_GROUP ? "fractional PLL fb_pll" : "destination fb_pll") + "\n");
    EXPECT_FALSE(e.handled);
    // Losing the feedback path altogether gives 177015, marks the failure handled and logs a
    // disconnected-graph line.
    const std::string lost = outline(e.link(counter, m->OPORT_DIVCLK, fb_owner, feedback.second, 3));
    EXPECT_TRUE(e.handled);
    EXPECT_EQ(lost.substr(0, 6), "177015");
    EXPECT_TRUE(t.capture().has_debug_line_containing(">>> Error! PLL feedback has disconnected RR graph! <<<"));

    // A reference clock from a pin that is not a dedicated input.
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> ibuf = m->oport_enum_to_symbol(m->IO_INPUT_BUFFER, DB_OPORT_BUFFER_OUT, 0);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> refclk = m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, DB_IPORT_CLKIN, 0);
    FPP_CELL* pin = t.cell(ibuf.first, "pin");
    FPP_CELL* selector = t.cell(refclk.first, "selector");
    // The reference-clock input belongs to the half group, which is what makes the words
    // "fractional PLL selector".
    ASSERT_EQ(refclk.first, m->F_PLL_GROUP);
    EXPECT_EQ(outline(e.link(pin, ibuf.second, selector, refclk.second, 3)),
              "177020 The PLL reference clock input " + m->user_cell_description(pin) +
                  " was not placed in a dedicated input pin that can reach fractional PLL selector\n");
    // An LVDS output's failures are the host's to tell.
    FPP_CELL* lvds = t.cell(m->PLL_LVDS_OUTPUT, "lvds");
    // Failures of an LVDS output post nothing here.
    EXPECT_EQ(outline(e.link(lvds, m->OPORT_DIVCLK, fpll, m->CLKENA_IPORT_INCLK2, 1)), "none");
}

TEST(FtkModuleClocksErrorCalls, CongestedNodesOfTheCoveredKindsReadTheirIndex) {
    ERRORS e;
    // Named by the die so that the kind's format reads the index.
    EXPECT_EQ(e.rowclks[1]->name(), "LABC:X1Y2Z0I1");
    int index = -1;
    const FTK_CLOCKS_CONGESTION_KIND* kind = ftk_clocks_find_congestion_kind(DEV_ELEMENT_LABC);
    ASSERT_NE(kind, nullptr);
    // The LABC kind's scan format reads the index 1 from the name of the second row clock.
    EXPECT_EQ(std::sscanf(e.rowclks[1]->cname(), kind->name_format, &index), 1);
    EXPECT_EQ(index, 1);
    kind = ftk_clocks_find_congestion_kind(DEV_ELEMENT_LEIM_COLUMN);
    ASSERT_NE(kind, nullptr);
    EXPECT_STREQ(kind->kind, "LEIM");
    // The global clock kind has no entry, so its nodes are left out of congestion sub-lines.
    EXPECT_EQ(ftk_clocks_find_congestion_kind(DEV_ELEMENT_GCLK), nullptr);
}

TEST(FtkModuleClocksErrorCalls, ThePlacerPostsTheClockModulesErrorForAGlobalDriverWithoutRoom) {
    FTK_TEST_CLOCK_CELLS t;
    FTK_MODULE_CLOCKS* m = t.create();
    // One global and one regional location, each with one physical clock control.
    for (const auto& [name, type] : std::vector<std::pair<std::string, FPP_SYMBOL>>{{"G0", m->GCLK}, {"Q0", m->QCLK}}) {
        FPP_LOCATION* group = t.location(m->CLKMUX_GROUP, name, type);
        group->add_resource(FPP_RESOURCE::create_constant(m->PHYSICAL_CLKENA, FPP_NULL, 1), true);
        group->add_child(t.location(m->CLKENA, name + ".CLKCTRL"));
    }
    const std::vector<FPP_SYMBOL> global = {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA};
    t.group("first", global, nullptr, "buf1");
    t.group("second", global, nullptr, "buf2");

    // Two global-only drivers compete for the single global location, so placement fails with
    // exactly one 177000, posted for the second driver and with no internal error.
    EXPECT_FALSE(fpp_std_place(t.fpp_design.get(), t.fpp_device.get(), true));
    const std::vector<MSG_RECORD> errors = t.capture().records_with_number(177000);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().text, "There were not enough global clock drivers available");
    EXPECT_TRUE(t.capture().has_debug_line_containing("CLOCKS: user_error_requirement(cell second ("));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}
