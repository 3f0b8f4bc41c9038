/*
 * Tests the clock module of periphery placement. The tests cover reserving clock-driver groups
 * past a user limit, the five clustering requests and their connection patterns, requirements on
 * clock-driver and PLL groups including merge groups, the buffer merge policy, and the region
 * cells made for core atoms. Each test adds atoms through the netlist fixture's builder, then
 * builds the module with create_for_promotion or create_for_core (directly or through a helper's
 * start). It then calls the module's methods and compares cell names, requirement strings, link
 * ports and logged debug lines. GROUPS and CORE extend the fixture with helpers for group
 * construction, merge grouping and the spine-region model.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_netlist.h"

namespace {

using NET = FTK_TEST_CLOCK_NETLIST;

// Renders each requirement of the cell, in the cell's own order, as its name, then "=value" when
// the value is not FPP_NULL, then "/kind" when the kind is nonzero. For example, a merge-group
// requirement with value 0 and kind 0 becomes "FFPLL_MERGE_GROUP=0". Because the result is a
// vector, every expectation built on it also checks the order in which the module added the
// requirements.
std::vector<std::string> requirement_names(const FPP_CELL* cell) {
    std::vector<std::string> names;
    for (const FPP_REQUIREMENT& requirement : cell->requirements()) {
        std::string text = requirement.name().name();
        if (requirement.value() != FPP_NULL) text += "=" + requirement.value().name();
        if (requirement.kind() != 0) text += "/" + std::to_string(requirement.kind());
        names.push_back(text);
    }
    return names;
}

using STRINGS = std::vector<std::string>;

}  // namespace

// The second argument is subtracted from the fixture's buffer count before the limit is applied,
// as the logged "out of 18 available" for 24 buffers and an argument of 6 shows. The surplus over
// the limit is what gets reserved.
TEST(FtkModuleClocksReservations, DriversBeyondTheUsersLimitAreReserved) {
    {
        NET t;
        t.create_for_promotion(16);
        // With 16 GCLKs available and a limit of 10, the surplus is 16 - 10 = 6 reserved groups.
        t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "10");
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->GCLK, 0), 6);
        const std::vector<FPP_CELL*> groups = t.fpp_design->get_cells(t.m->CLKMUX_GROUP);
        ASSERT_EQ(groups.size(), 6u);
        for (size_t i = 0; i < groups.size(); ++i) {
            SCOPED_TRACE(i);
            // Reservations are numbered from 0 in creation order, and the numbering is embedded in
            // the group names.
            EXPECT_EQ(groups[i]->name(), "RESERVEDCLKMUXGROUPGCLK" + std::to_string(i));
            // Order of the requirements: the merge group first, then the bans on the other clock
            // types, then PHYSICAL_CLKENA and UNMERGEABLE_CLKENA.
            EXPECT_EQ(requirement_names(groups[i]), (STRINGS{"FFPLL_MERGE_GROUP=0", "NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK",
                                                             "PHYSICAL_CLKENA", "UNMERGEABLE_CLKENA"}));
            const std::vector<FPP_CELL*> clkenas = groups[i]->children(t.m->CLKENA);
            ASSERT_EQ(clkenas.size(), 1u);
            EXPECT_EQ(clkenas[0]->name(), "RESERVEDCLKENAGCLK" + std::to_string(i));
            // The reserved buffer cell is built without an atom, so it carries the unused payload.
            EXPECT_EQ(clkenas[0]->payload(), FPP_UNUSED_CELL_PAYLOAD);
            EXPECT_EQ(requirement_names(clkenas[0]), STRINGS{"FFPLL_MERGE_GROUP=0"});
        }
        EXPECT_TRUE(t.debug("CLOCKS: Reserved 6 CLKMUX_GROUPS with GCLK (out of 16 available)"));
        // Only non-sideclock resources may be reserved. An argument of 17 against 16 available
        // leaves a negative count, which the module's own check stops.
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_reservation_clkena_cells(t.m->SIDECLK, 0), "clk_resource != SIDECLK");
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_reservation_clkena_cells(t.m->GCLK, 17), "num_available >= 0");
    }
    // Without a limit nothing is reserved.
    {
        NET t;
        t.create_for_promotion(16);
        // With no limit setting, nothing is reserved, yet the summary line is still logged.
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->GCLK, 0), 0);
        EXPECT_TRUE(t.debug("CLOCKS: Reserved 0 CLKMUX_GROUPS with GCLK (out of 16 available)"));
    }
    // The type reservations count against the limit on all clock buffers.
    {
        NET t;
        t.create_for_promotion(24);
        // This limit applies to all clock buffers, not just GCLKs.
        t.f->compile.set_setting("fsac_clock_manager_max_clocks_allowed", "20");
        // 24 - 6 = 18 available, which is within the limit of 20, so no reservations are made.
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->PHYSICAL_CLKENA, 6), 0);
        EXPECT_TRUE(t.debug("CLOCKS: Reserved 0 CLKMUX_GROUPS with PHYSICAL_CLKENA (out of 18 available)"));
        // 24 - 2 = 22 available, and 22 - 20 = 2 groups are reserved.
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->PHYSICAL_CLKENA, 2), 2);
        const std::vector<FPP_CELL*> groups = t.fpp_design->get_cells(t.m->CLKMUX_GROUP);
        ASSERT_EQ(groups.size(), 2u);
        // For a PHYSICAL_CLKENA reservation, the expected list bans only SIDECLK and carries no
        // merge group.
        EXPECT_EQ(requirement_names(groups[0]), (STRINGS{"NOT_SIDECLK", "PHYSICAL_CLKENA", "UNMERGEABLE_CLKENA"}));
    }
    // Without merging the reservations get no merge group.
    {
        NET t;
        t.create_for_promotion(4);
        // Merging is turned off before the call, so the module sees it when building requirements.
        t.m->m_enable_merging = false;
        t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "3");
        // 4 buffers against a limit of 3 leaves 1 reservation.
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->GCLK, 0), 1);
        const FPP_CELL* group = t.fpp_design->get_cells(t.m->CLKMUX_GROUP).front();
        EXPECT_EQ(requirement_names(group),
                  (STRINGS{"NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA", "UNMERGEABLE_CLKENA"}));
        // Without merging, the reserved buffer cell carries no requirements at all.
        EXPECT_TRUE(requirement_names(group->children(t.m->CLKENA).front()).empty());
    }
}

namespace {

// A pattern as the tables write it: types by name, ports by number, -1 for any index.
using PATTERN = std::tuple<std::string, int, int, std::string, int, int, bool, bool>;

// Turns each connection of a cluster request into a PATTERN, keeping the request's order. This
// lets a whole request be compared against a table written with type names and plain port numbers.
std::vector<PATTERN> patterns_of(const FTK_CLUSTER_INFO& request) {
    std::vector<PATTERN> result;
    for (const FTK_CLUSTERING_CONNECTION& c : request.connections) {
        // 0xFFFF marks "any port index" and is written as -1 in the tables. Every other index is
        // kept as its number.
        const auto index = [](unsigned short i) { return i == 0xFFFF ? -1 : static_cast<int>(i); };
        // A connection with a null destination type, as single-cell entries have, gets an empty
        // destination name.
        result.emplace_back(c.m_src_type.name(), static_cast<int>(c.m_src_port), index(c.m_src_port_index),
                            c.m_dest_type.is_null() ? "" : c.m_dest_type.name(), static_cast<int>(c.m_dest_port),
                            index(c.m_dest_port_index), c.m_create_link, c.m_single_cell_cluster);
    }
    return result;
}

// A single-cell-cluster entry for the type. It has no destination type and no link, and uses the
// fixed port numbers the tables write for such entries.
PATTERN single(const char* type) { return PATTERN(type, 6992, -1, "", 6069, -1, false, true); }
// A connection between any port indexes of the two types. It creates a link only when asked, so
// plain clustering pairs default to no link.
PATTERN pair(const char* src, int oport, const char* dest, int iport, bool link = false) {
    return PATTERN(src, oport, -1, dest, iport, -1, link, false);
}

}  // namespace

// Runs once with merging on and once off. The requests must come in a fixed order: HSSI reference
// clock, clock-driver group, half-PLL group, full PLL group, and a last request with no cluster
// type that holds only links.
TEST(FtkModuleClocksClustering, TheFiveRequestsInOrder) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        NET t;
        t.create_for_promotion(1);
        t.m->m_enable_merging = merging;
        // IO_PAD is inserted here so that the final links loop yields a CLKENA link to it as well.
        t.m->m_preinitialized_location_types.insert(t.m->IO_PAD);
        std::vector<FTK_CLUSTER_INFO> requests;
        // Requests are appended to the vector passed in, which starts empty here, so exactly five
        // are expected.
        t.m->initialize_cell_clusterer(&requests);
        ASSERT_EQ(requests.size(), 5u);
        EXPECT_EQ(requests[0].cluster_type, t.m->HSSI_REFCLK_CLUSTER);
        EXPECT_EQ(patterns_of(requests[0]),
                  std::vector<PATTERN>{pair("IO_INPUT_BUFFER", 113, "HSSI_REFCLK_DIVIDER", 3255)});
        EXPECT_EQ(requests[1].cluster_type, t.m->CLKMUX_GROUP);
        EXPECT_EQ(patterns_of(requests[1]),
                  (std::vector<PATTERN>{pair("CLKSELECT", 21, "CLKENA", 68), pair("CLKBURST", 5114, "CLKENA", 7),
                                        single("CLKENA")}));
        EXPECT_EQ(requests[2].cluster_type, t.m->F_PLL_GROUP);
        EXPECT_EQ(patterns_of(requests[2]),
                  (std::vector<PATTERN>{pair("PLL_REFCLK_SELECT", 4509, "FRACTIONAL_PLL", 3255),
                                        pair("PLL_RECONFIG", 5949, "FRACTIONAL_PLL", 3267),
                                        pair("FRACTIONAL_PLL", 4346, "PLL_DPA_OUTPUT", 4954), single("PLL_REFCLK_SELECT"),
                                        single("PLL_RECONFIG"), single("FRACTIONAL_PLL")}));
        EXPECT_EQ(requests[3].cluster_type, t.m->FFPLL_GROUP);
        std::vector<PATTERN> ffpll;
        // With merging, two index-0 links from the PLL to its output counters come first. That is
        // why the count below is 13 instead of 11.
        if (merging) {
            ffpll.emplace_back("FRACTIONAL_PLL", 4346, 0, "PLL_OUTPUT_COUNTER", 4967, 0, true, false);
            ffpll.emplace_back("FRACTIONAL_PLL", 4346, 0, "PLL_OUTPUT_COUNTER", 4968, 0, true, false);
        }
        for (const PATTERN& p :
             {pair("FRACTIONAL_PLL", 4346, "PLL_OUTPUT_COUNTER", 4967), pair("FRACTIONAL_PLL", 4346, "PLL_OUTPUT_COUNTER", 4968),
              pair("PLL_OUTPUT_COUNTER", 4423, "PLL_EXTCLK_OUTPUT", 3249), pair("FRACTIONAL_PLL", 4512, "PLL_EXTCLK_OUTPUT", 4955),
              pair("FRACTIONAL_PLL", 4512, "PLL_EXTCLK_OUTPUT", 4956), pair("PLL_OUTPUT_COUNTER", 4423, "PLL_DLL_OUTPUT", 3249),
              pair("PLL_OUTPUT_COUNTER", 4423, "PLL_LVDS_OUTPUT", 3305, merging), single("PLL_REFCLK_SELECT"),
              single("PLL_RECONFIG"), single("FRACTIONAL_PLL"), single("PLL_DLL_OUTPUT")}) {
            ffpll.push_back(p);
        }
        EXPECT_EQ(patterns_of(requests[3]), ffpll);
        EXPECT_EQ(requests[3].connections.size(), merging ? 13u : 11u);
        // The fifth request has a null cluster type, so it forms no group and carries only the
        // links.
        EXPECT_TRUE(requests[4].cluster_type.is_null());
        std::vector<PATTERN> links = {
            pair("IO_INPUT_BUFFER", 113, "FRACTIONAL_PLL", 4062, true),
            pair("PLL_OUTPUT_COUNTER", 4423, "PLL_REFCLK_SELECT", 4983, true),
            pair("PLL_OUTPUT_COUNTER", 4423, "PLL_REFCLK_SELECT", 3294, true),
            pair("PLL_OUTPUT_COUNTER", 4423, "PLL_REFCLK_SELECT", 4068, true),
            pair("IO_INPUT_BUFFER", 113, "PLL_REFCLK_SELECT", 3294, true),
            pair("IO_INPUT_BUFFER", 113, "PLL_REFCLK_SELECT", 4068, true),
            pair("IO_INPUT_BUFFER", 113, "CLKENA", 68, true),
            pair("IO_INPUT_BUFFER", 113, "CLKSELECT", 68, true),
            pair("IO_INPUT_BUFFER", 113, "PLL_DLL_OUTPUT", 3294, true),
            pair("HSSI_REFCLK_DIVIDER", 5816, "PLL_REFCLK_SELECT", 3294, true),
            pair("HSSI_REFCLK_DIVIDER", 5816, "PLL_REFCLK_SELECT", 4068, true),
            pair("HSSI_REFCLK_DIVIDER", 5816, "PLL_REFCLK_SELECT", 4694, true),
            pair("HSSI_REFCLK_DIVIDER", 5816, "PLL_REFCLK_SELECT", 4985, true),
            pair("HSSI_REFCLK_DIVIDER", 5816, "CLKENA", 68, true),
            pair("HSSI_REFCLK_DIVIDER", 5816, "CLKSELECT", 68, true),
            pair("PLL_EXTCLK_OUTPUT", 4435, "IO_OUTPUT_BUFFER", 8, true),
            pair("PLL_EXTCLK_OUTPUT", 4435, "PSEUDO_DIFF_OUT", 9, true),
            pair("PLL_OUTPUT_COUNTER", 4423, "CLKSELECT", 68, true),
            pair("PLL_OUTPUT_COUNTER", 4423, "CLKENA", 68, true),
        };
        // Then a clock buffer's output to every I/O clock, PLL and clock-driver type.
        for (const auto* types : {&t.m->m_preinitialized_location_types, &t.m->m_pll_atom_cell_types,
                                  &t.m->m_clkmux_atom_cell_types}) {
            // These links follow the fixed ones, walking the three type sets in this order and
            // each set in its own iteration order, since the comparison is order-sensitive.
            for (const FPP_SYMBOL& type : *types) links.push_back(pair("CLKENA", 21, type.cname(), 6069, true));
        }
        EXPECT_EQ(patterns_of(requests[4]), links);
    }
}

// A PLL and a clock buffer with no partners must still be clustered: the PLL into a half-PLL group
// nested in a full PLL group, and the buffer alone in a clock-driver group.
TEST(FtkModuleClocksClustering, LonePllsAndBuffersGetGroupsOfTheirOwn) {
    NET t;
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    CDB_ATOM_NODE* clkbuf = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("src"));
    // take() moves the built netlist into the fixture, so the atoms must be added to the builder
    // before this line.
    t.f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(t.device, t.b.take());
    // Clustering runs inside a periphery operation of the utility, which makes the modules.
    FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    // The cast yields null if the singleton's clocks module is not an FTK_MODULE_CLOCKS, which the
    // next assertion catches.
    FTK_MODULE_CLOCKS* m = dynamic_cast<FTK_MODULE_CLOCKS*>(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());
    ASSERT_NE(m, nullptr);
    // The design lives on this stack frame. The module is pointed at it here and pointed away
    // before the frame ends.
    FPP_DEVICE device;
    FPP_DESIGN design(&device);
    m->set_design(&design);
    m->m_preinitialized_location_types.insert(m->IO_PAD);
    FPP_CELL* pll_cell = m->create_cell(m->FRACTIONAL_PLL, pll);
    FPP_CELL* clkena_cell = m->create_cell(m->CLKENA, clkbuf);
    std::vector<FTK_CLUSTER_INFO> requests;
    m->initialize_cell_clusterer(&requests);
    // Requests are clustered in the order initialize_cell_clusterer returned them, and each one
    // must succeed.
    for (const FTK_CLUSTER_INFO& request : requests) EXPECT_TRUE(m->cluster_cells(request));
    ASSERT_NE(pll_cell->parent(), nullptr);
    EXPECT_EQ(pll_cell->parent()->type(), m->F_PLL_GROUP);
    ASSERT_NE(pll_cell->parent()->parent(), nullptr);
    EXPECT_EQ(pll_cell->parent()->parent()->type(), m->FFPLL_GROUP);
    ASSERT_NE(clkena_cell->parent(), nullptr);
    EXPECT_EQ(clkena_cell->parent()->type(), m->CLKMUX_GROUP);
    // The group holds only the buffer's cell.
    EXPECT_EQ(clkena_cell->parent()->children().size(), 1u);
    // Clearing the design and destroying the singleton keeps the module from holding the stack
    // design after the test.
    m->set_design(nullptr);
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
}

namespace {

// Clock-driver groups over clock-buffer cells, and the merge grouping of the design.
struct GROUPS : NET {
    // merge_groups stays null when start ran without merging, and deleting null does nothing.
    ~GROUPS() { delete merge_groups; }
    // Builds the module with 2 promoted buffers. Any atoms a test needs must be added to the
    // builder before this call.
    void start(bool merging = true) {
        create_for_promotion(2);
        m->m_enable_merging = merging;
        if (merging) {
            // Only with merging: the grouping uses the module's buffer merge legality and its
            // FFPLL mergeable element types, then collects the design's atoms.
            merge_groups = new FTK_MERGE_ATOM_GROUPS(
                "FFPLL", &m->m_clkena_merge_legality, FTK_MODULE_CLOCKS::FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES,
                FTK_MODULE_CLOCKS::FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END, 3);
            merge_groups->add_atoms_from_design(design());
        }
    }
    // A group over buffer cells; a null atom makes a buffer cell without one.
    FPP_CELL* group(const char* name, const std::vector<CDB_ATOM_NODE*>& clkbufs) {
        // Each non-null atom gets a CLKENA cell of its own. A null entry gets an atomless buffer
        // cell named after the group plus "_clkena".
        FPP_CELL* g = m->create_cell(m->CLKMUX_GROUP, std::string(name));
        for (CDB_ATOM_NODE* atom : clkbufs) {
            g->add_child(atom != nullptr ? m->create_cell(m->CLKENA, atom)
                                         : m->create_cell(m->CLKENA, std::string(name) + "_clkena"));
        }
        return g;
    }
    // Gives the expected merge-group string for an atom by asking the grouping to tag a throwaway
    // CLKENA cell. It needs start(true), since merge_groups must be non-null.
    std::string atom_group(CDB_ATOM_NODE* atom) {
        FPP_CELL* probe = m->create_cell(m->CLKENA, std::string("probe"));
        merge_groups->add_requirement(probe, atom, m->FFPLL_MERGE_GROUP, 0);
        return "FFPLL_MERGE_GROUP=" + probe->requirement(m->FFPLL_MERGE_GROUP).value().name();
    }

    // Set only by start(true).
    FTK_MERGE_ATOM_GROUPS* merge_groups = nullptr;
};

}  // namespace

TEST(FtkModuleClocksRequirements, ClockTypesOfClockDriverGroups) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        GROUPS t;
        CDB_ATOM_NODE* global = t.clkbuf("global", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("g_src"));
        CDB_ATOM_NODE* dual = t.clkbuf("dual", CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, t.logic("d_src"));
        CDB_ATOM_NODE* ibuf = t.b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin~input");
        // Three registers hang off the input buffer, which serves as the source of the
        // auto-promoted buffer below.
        for (const char* name : {"p0", "p1", "p2"}) t.reg(name, ibuf);
        t.start(merging);
        FPP_CELL* global_group = t.group("G", {global});
        FPP_CELL* dual_group = t.group("D", {dual});
        // The sideclock grouping may have forbidden the other types already.
        for (FPP_SYMBOL name : {t.m->NOT_GCLK, t.m->NOT_QCLK, t.m->NOT_PCLK})
            dual_group->add_requirement(FPP_REQUIREMENT(name, FPP_NULL, 1, 0));
        // This buffer cell has no atom. Entering it in m_auto_promoted_clkenas with the input
        // buffer's output marks it as auto-promoted from that pin.
        FPP_CELL* promoted_group = t.group("A", {nullptr});
        t.m->m_auto_promoted_clkenas[promoted_group->children().front()].source_oterm = NET::out(ibuf);
        // Requirements are added to every clock-driver group in one pass. merge_groups is null
        // when merging is off.
        EXPECT_TRUE(t.m->add_clkena_requirements_to_cells(t.merge_groups));

        // A global buffer's group gets PHYSICAL_CLKENA first, then bans on the other three types,
        // then either its atom's merge group or UNMERGEABLE_CLKENA.
        const STRINGS global_types = {"PHYSICAL_CLKENA", "NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK"};
        STRINGS expected = global_types;
        expected.push_back(merging ? t.atom_group(global) : "UNMERGEABLE_CLKENA");
        EXPECT_EQ(requirement_names(global_group), expected);
        // The bans added before the call stay first. With merging, the dual-regional group gets
        // both its atom's merge group and FFPLL_MERGE_GROUP=1.
        expected = {"NOT_GCLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA"};
        if (merging) {
            expected.push_back(t.atom_group(dual));
            expected.push_back("FFPLL_MERGE_GROUP=1");
        } else {
            expected.push_back("UNMERGEABLE_CLKENA");
        }
        EXPECT_EQ(requirement_names(dual_group), expected);
        // The auto-promoted group gets no PHYSICAL_CLKENA, and its NOT_PCLK comes last, after the
        // merge group of value 2.
        expected = {"NOT_QCLK", "NOT_SIDECLK", "UNMERGEABLE_CLKENA"};
        if (merging) expected.push_back("FFPLL_MERGE_GROUP=2");
        expected.push_back("NOT_PCLK");
        EXPECT_EQ(requirement_names(promoted_group), expected);
        // Each group's weight is logged with its id and name: 0 for the global group and 30 for
        // the promoted one.
        EXPECT_TRUE(t.debug("CLKMUX_GROUP cell " + std::to_string(global_group->id()) + " has weight 0 (name G)"));
        EXPECT_TRUE(t.debug("CLKMUX_GROUP cell " + std::to_string(promoted_group->id()) + " has weight 30 (name A)"));
    }
}

// With the setting on, the promoted group gets the same requirements as in the test above, but the
// three bans come first, before UNMERGEABLE_CLKENA and the merge group.
TEST(FtkModuleClocksRequirements, PromotedBuffersAsGlobalsWithTheSetting) {
    GROUPS t;
    CDB_ATOM_NODE* ibuf = t.b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "pin~input");
    t.reg("p0", ibuf);
    t.start();
    t.f->compile.set_on("ftk_module_clocks_only_auto_promote_to_gclks");
    FPP_CELL* promoted_group = t.group("A", {nullptr});
    t.m->m_auto_promoted_clkenas[promoted_group->children().front()].source_oterm = NET::out(ibuf);
    EXPECT_TRUE(t.m->add_clkena_requirements_to_cells(t.merge_groups));
    EXPECT_EQ(requirement_names(promoted_group),
              (STRINGS{"NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK", "UNMERGEABLE_CLKENA", "FFPLL_MERGE_GROUP=2"}));
}

// Each case builds one group whose buffers break a rule. The call must stop at the module's check
// whose text is given: an empty group, more than two buffers, or buffers of differing clock types.
TEST(FtkModuleClocksRequirements, GroupsNeedOneOrTwoBuffersOfOneType) {
    struct CASE {
        const char* name;
        std::vector<CDB_CLKBUF_CLOCK_TYPE_ENUM> types;
        const char* condition;
    };
    const CASE cases[] = {
        {"none", {}, "!clkenas.empty()"},
        {"three",
         {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
         "clkenas.size() <= 2"},
        {"two types",
         {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, CDB_CLKBUF_CLOCK_TYPE_REGIONAL},
         "clkbuf_type == this->get_clock_type_enum(other_clkena_atom)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        GROUPS t;
        std::vector<CDB_ATOM_NODE*> clkbufs;
        for (size_t i = 0; i < c.types.size(); ++i) {
            const std::string name = "b" + std::to_string(i);
            clkbufs.push_back(t.clkbuf(name.c_str(), c.types[i], t.logic((name + "_src").c_str())));
        }
        t.start();
        t.group("G", clkbufs);
        // start() runs after the buffers are added, so their atoms are part of the merge grouping.
        FTK_EXPECT_INTERNAL_ERROR(t.m->add_clkena_requirements_to_cells(t.merge_groups), c.condition);
    }
}

// A full PLL group with one half group gets HALF_FFPLL_GROUP, while one with two half groups gets
// nothing. A PLL atom with sub-location index 2 gets that index as a requirement, and an index of
// -1 adds none.
TEST(FtkModuleClocksRequirements, PllGroupsAndSubLocations) {
    GROUPS t;
    CDB_ATOM_NODE* assigned = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "assigned");
    t.b.set_assignment(assigned, ACF_SUB_LOCATION_INDEX, "2");
    CDB_ATOM_NODE* unassigned = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "unassigned");
    t.b.set_assignment(unassigned, ACF_SUB_LOCATION_INDEX, "-1");
    t.start();
    FTK_MODULE_CLOCKS* m = t.m;
    // The device stage leaves the I/O clock types, which the port translation needs.
    m->m_preinitialized_location_types.insert(m->IO_PAD);
    FPP_CELL* assigned_cell = m->create_cell(m->FRACTIONAL_PLL, assigned);
    FPP_CELL* unassigned_cell = m->create_cell(m->FRACTIONAL_PLL, unassigned);
    FPP_CELL* single = m->create_cell(m->FFPLL_GROUP, std::string("single"));
    FPP_CELL* half = m->create_cell(m->F_PLL_GROUP, std::string("half"));
    half->add_child(assigned_cell);
    single->add_child(half);
    FPP_CELL* pair = m->create_cell(m->FFPLL_GROUP, std::string("pair"));
    pair->add_child(m->create_cell(m->F_PLL_GROUP, std::string("h0")));
    pair->add_child(m->create_cell(m->F_PLL_GROUP, std::string("h1")));
    EXPECT_TRUE(m->add_ffpll_requirements_to_cells());
    EXPECT_EQ(requirement_names(single), STRINGS{"HALF_FFPLL_GROUP"});
    EXPECT_TRUE(requirement_names(pair).empty());
    EXPECT_EQ(requirement_names(assigned_cell), STRINGS{"SUB_LOCATION_INDEX=2"});
    // The unassigned PLL cell belongs to no group and is still checked, so the index requirement
    // does not depend on grouping.
    EXPECT_TRUE(requirement_names(unassigned_cell).empty());
}

// The PLL cell takes its atom's merge group and the full PLL group takes it from its only PLL. A
// CLKENA cell that no step gave a group makes the call fail with its id and name.
TEST(FtkModuleClocksRequirements, MergeableCellsTakeTheirAtomsGroups) {
    GROUPS t;
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    t.start();
    FTK_MODULE_CLOCKS* m = t.m;
    FPP_CELL* pll_cell = m->create_cell(m->FRACTIONAL_PLL, pll);
    FPP_CELL* ffpll = m->create_cell(m->FFPLL_GROUP, std::string("ffpll"));
    FPP_CELL* half = m->create_cell(m->F_PLL_GROUP, std::string("half"));
    half->add_child(pll_cell);
    ffpll->add_child(half);
    m->add_requirements_on_mergeable_cells(t.merge_groups);
    // Computed after the call, from the same grouping, so it must match what the module assigned.
    const std::string group = t.atom_group(pll);
    EXPECT_EQ(requirement_names(pll_cell), STRINGS{group});
    // The PLL group takes its only PLL's group.
    EXPECT_EQ(requirement_names(ffpll), STRINGS{group});
    // A buffer cell no step gave a group stops the run.
    FPP_CELL* lost = m->create_cell(m->CLKENA, std::string("lost"));
    FTK_EXPECT_INTERNAL_ERROR(m->add_requirements_on_mergeable_cells(t.merge_groups),
                              "Mergeable cell " + std::to_string(lost->id()) +
                                  " is missing an FFPLL_MERGE_GROUP requirement! (lost)");
}

// The policy rules out some data kinds for buffers: enum kind 1, HDBID kind 0, pointer kind 1, and
// unsigned ids 3 and 4. It keeps the clock type, HDBID 1, pointer 0 and other unsigned ids, and
// defers to the base class for int data.
TEST(FtkModuleClocksRequirements, TheMergePolicyLeavesOutParametersThatDoNotMatter) {
    const FTK_CLOCKS_CLKENA_MERGE_LEGALITY policy;
    const CDB_ATOM_TYPE type = CDB_ATOM_CLKBUF_ENUM;
    EXPECT_FALSE(policy.is_valid_for_compare(type, static_cast<CGA_ENUM_DATA_ENUM>(1)));
    EXPECT_TRUE(policy.is_valid_for_compare(type, CGA_ENUM_CLKBUF_CLOCK_TYPE));
    EXPECT_FALSE(policy.is_valid_for_compare(type, static_cast<CGA_HDBID_DATA_ENUM>(0)));
    EXPECT_TRUE(policy.is_valid_for_compare(type, static_cast<CGA_HDBID_DATA_ENUM>(1)));
    EXPECT_FALSE(policy.is_valid_for_compare(type, static_cast<CGA_POINTER_DATA_ENUM>(1)));
    EXPECT_TRUE(policy.is_valid_for_compare(type, static_cast<CGA_POINTER_DATA_ENUM>(0)));
    for (int id = 0; id < 8; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(policy.is_valid_for_compare(type, static_cast<CGA_UINT_DATA_ENUM>(id)), id != 3 && id != 4);
    }
    // Other kinds keep the base's answer.
    EXPECT_TRUE(policy.is_valid_for_compare(type, static_cast<CGA_INT_DATA_ENUM>(1)));
}

namespace {

// Registers clocked through clock-driver groups on a device of 16 spine-clock regions
// (one row band of a quadrant each) whose region model is built.
struct CORE : NET {
    // The spine-region count is set before start, which is why the test below expects 16 REGIONCLK
    // ports.
    CORE() { device.sclk_regions = 16; }
    // create_gclk_region_cell may run only once per module, since a second call trips its null
    // check.
    void start() {
        create_for_core();
        m->create_gclk_region_cell();
    }
    // A group over the clock buffer's cell, forbidden the types given.
    FPP_CELL* group(CDB_ATOM_NODE* clkbuf, const std::vector<FPP_SYMBOL>& forbidden) {
        // The group name is "G_" plus the buffer's hierarchical path, which keeps groups of
        // different buffers apart.
        FPP_CELL* g = m->create_cell(m->CLKMUX_GROUP, std::string("G_") + clkbuf->get_string_hpath());
        g->add_child(m->create_cell(m->CLKENA, clkbuf));
        // Each forbidden type is added as a requirement with a null value.
        for (const FPP_SYMBOL& name : forbidden) g->add_requirement(FPP_REQUIREMENT(name, FPP_NULL, 1, 0));
        return g;
    }
    // Clock-type bans for a group that must use GCLKs, and for one limited to regional or smaller
    // clocks.
    std::vector<FPP_SYMBOL> gclk_only() const { return {m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA}; }
    std::vector<FPP_SYMBOL> regional() const { return {m->NOT_GCLK, m->NOT_SIDECLK}; }
    // Records a user-sourced location constraint on the atom's id in the design.
    void lock(const CDB_ATOM_NODE* atom, const FMAIN_LOCKED_CONSTRAINT& locked) {
        design()->add_atom_location_constraint(static_cast<int>(atom->get_id()),
                                               FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                               FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // The input ports of `dst` that `src`'s clock output is linked to.
    static STRINGS linked_ports(const FPP_CELL* src, const FPP_CELL* dst) {
        // Walks src's links in order and keeps the destination port of each link that runs from
        // src to dst.
        STRINGS ports;
        for (const FPP_LINK* link : src->links()) {
            if (link->src() == src && link->dst() == dst) ports.push_back(link->dst_port().name());
        }
        return ports;
    }
    // Names of REGIONCLK ports first through first + count - 1, in index order.
    STRINGS regionclk_ports(size_t first, size_t count) const {
        STRINGS ports;
        for (size_t k = first; k < first + count; ++k) ports.push_back(m->IPORT_REGIONCLK[k].name());
        return ports;
    }
};

}  // namespace

TEST(FtkModuleClocksClkreg, CoreAtomsReserveSpineClocksOfTheirDrivers) {
    CORE t;
    CDB_ATOM_NODE* gclk_buf = t.clkbuf("gbuf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("gsrc"));
    CDB_ATOM_NODE* qclk_buf = t.clkbuf("qbuf", CDB_CLKBUF_CLOCK_TYPE_AUTO, t.logic("qsrc"));
    CDB_ATOM_NODE* open_buf = t.clkbuf("obuf", CDB_CLKBUF_CLOCK_TYPE_AUTO, t.logic("osrc"));
    // A register on plain logic, with no clock buffer, as a control case.
    CDB_ATOM_NODE* unclocked = t.reg("unclocked", t.logic("plain"))->get_my_node();
    CDB_ATOM_NODE* in_row = t.reg("in_row", qclk_buf)->get_my_node();
    CDB_ATOM_NODE* global = t.reg("global", gclk_buf)->get_my_node();
    CDB_ATOM_NODE* boxed = t.reg("boxed", qclk_buf)->get_my_node();
    CDB_ATOM_NODE* free1 = t.reg("free1", qclk_buf)->get_my_node();
    CDB_ATOM_NODE* free2 = t.reg("free2", qclk_buf)->get_my_node();
    CDB_ATOM_NODE* open = t.reg("open", open_buf)->get_my_node();
    t.start();
    FTK_MODULE_CLOCKS* m = t.m;
    ASSERT_EQ(m->IPORT_REGIONCLK.size(), 16u);
    FPP_CELL* gclk_group = t.group(gclk_buf, t.gclk_only());
    FPP_CELL* qclk_group = t.group(qclk_buf, t.regional());
    FPP_CELL* open_group = t.group(open_buf, {m->PHYSICAL_CLKENA});
    // One row of the south-west quadrant, and a box over two of its rows.
    t.lock(in_row, FMAIN_LOCKED_CONSTRAINT::make_region(1, 2, 2, 2));
    // The box covers x 0..1 and y 0..1, inside the south-west quadrant's two bottom row bands.
    t.lock(boxed, FMAIN_LOCKED_CONSTRAINT::make_region(0, 0, 1, 1));
    // Builds the fixed GCLK-region links, row-clock regions for row-constrained atoms, and region
    // cells for unconstrained fanout.
    m->create_cells_for_core_atoms();

    // The clock buffers have cells of the clock module, which keeps them where placed.
    EXPECT_EQ(m->m_clk_region_unconstrained_atom_ids.count(static_cast<int>(gclk_buf->get_id())), 1u);
    // Registers are not entered as unconstrained here, whether unclocked or clocked by a global
    // buffer.
    EXPECT_EQ(m->m_clk_region_unconstrained_atom_ids.count(static_cast<int>(unclocked->get_id())), 0u);
    EXPECT_EQ(m->m_clk_region_unconstrained_atom_ids.count(static_cast<int>(global->get_id())), 0u);

    // in_row fits one row-clock region, so its buffer's group is linked to that region's ROWCLK
    // port.
    FPP_CELL* row = m->get_rowclk_region_cell(in_row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->type(), m->ROWCLK_REGION);
    EXPECT_EQ(CORE::linked_ports(qclk_group, row), STRINGS{m->IPORT_ROWCLK.name()});

    // The fixed cell bans all but GCLK, and a global buffer's group is linked to all 16 REGIONCLK
    // ports in order.
    FPP_CELL* fixed = m->m_gclk_region_cell;
    EXPECT_EQ(fixed->name(), "fixed_clk_region");
    EXPECT_EQ(requirement_names(fixed), (STRINGS{"NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK"}));
    EXPECT_EQ(CORE::linked_ports(gclk_group, fixed), t.regionclk_ports(0, 16));
    // The box touches the spine regions of the quadrant's two bottom rows only.
    STRINGS touched;
    // The expected ports for the boxed register are found from the device's spine regions whose
    // bounding box starts at or below (1,1). Exactly two must qualify.
    const DYGR_CLOCK_REGION_LIST& sclks =
        DMGR_UTILITY::get_current_device()->get_die_info()->get_dygr_die_info()->get_place_info()
            ->get_clock_region_info()
            ->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
    for (size_t k = 0; k < sclks.size(); ++k) {
        const FPP_BBOX box = ftk_clocks_dygr_clock_region_bbox(&sclks[k]);
        if (box.x0() <= 1 && box.y0() <= 1) touched.push_back(m->IPORT_REGIONCLK[k].name());
    }
    EXPECT_EQ(touched.size(), 2u);
    // The regional buffer reaches the fixed cell only through the spine regions its boxed register
    // touches.
    EXPECT_EQ(CORE::linked_ports(qclk_group, fixed), touched);

    // Two descriptions are expected: one for the regional buffer's unconstrained registers and one
    // for the open buffer's.
    ASSERT_EQ(m->m_clkreg_descriptions.size(), 2u);
    const FTK_CLOCKS_CLKREG_CELL_DESCRIPTION& regional = m->m_clkreg_descriptions[0];
    const FPP_CELL* qclk_region = regional.clk_region_cell();
    // The name starts with this prefix, and the rest is not fixed by the test.
    EXPECT_EQ(qclk_region->name().rfind("QCLK_OR_SMALLER_REGION~", 0), 0u);
    EXPECT_EQ(requirement_names(qclk_region), (STRINGS{"AUTOCLK", "NOT_GCLK", "NOT_SIDECLK"}));
    EXPECT_EQ(qclk_region->module(), m);
    EXPECT_EQ(CORE::linked_ports(qclk_group, qclk_region), t.regionclk_ports(0, 4));
    // in_row and boxed are constrained, so only free1 and free2 count as this region's fanout.
    EXPECT_EQ(regional.num_fanout(), 2u);
    EXPECT_TRUE(regional.fanout().find(free1) != regional.fanout().end());
    EXPECT_TRUE(regional.fanout().find(free2) != regional.fanout().end());
    const FPP_CELL* gclk_region = m->m_clkreg_descriptions[1].clk_region_cell();
    EXPECT_EQ(requirement_names(gclk_region), STRINGS{"AUTOCLK"});
    // The open buffer bans only PHYSICAL_CLKENA, so its region cell has just AUTOCLK and links to
    // all 16 ports.
    EXPECT_EQ(CORE::linked_ports(open_group, gclk_region), t.regionclk_ports(0, 16));
    EXPECT_TRUE(m->m_clk_region_unconstrained_atom_ids.count(static_cast<int>(open->get_id())) == 0);
    EXPECT_TRUE(t.debug("Creating clkreg cell: " + qclk_region->name()));
    EXPECT_TRUE(t.debug("Created 2 CLK_REGION cells"));
    EXPECT_TRUE(t.debug("   2 atoms: " + qclk_region->name()));

    // Both builders refuse a second run, and a null atom is rejected by is_clk_region_constrained.
    FTK_EXPECT_INTERNAL_ERROR(m->create_gclk_region_cell(), "this->m_gclk_region_cell == NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->create_cells_for_core_atoms(), "m_clkreg_descriptions.size() == 0");
    FTK_EXPECT_INTERNAL_ERROR(m->is_clk_region_constrained(nullptr), "atom != NULL");
}

TEST(FtkModuleClocksClkreg, RegionConstraintsAndRowClockRegions) {
    CORE t;
    CDB_ATOM_NODE* free = t.b.add_atom(CDB_ATOM_BASIC_FF, "free");
    CDB_ATOM_NODE* point = t.b.add_atom(CDB_ATOM_BASIC_FF, "point");
    CDB_ATOM_NODE* across = t.b.add_atom(CDB_ATOM_BASIC_FF, "across");
    t.start();
    t.lock(point, FMAIN_LOCKED_CONSTRAINT(5, 6, 0));
    t.lock(across, FMAIN_LOCKED_CONSTRAINT::make_region(2, 3, 5, 3));
    FTK_MODULE_CLOCKS* m = t.m;
    // An atom with no constraint gets the huge bounding box.
    EXPECT_EQ(m->get_region_constraint(free), fpp_bbox_huge());
    // A point lock at (5,6) becomes a 1-by-1 box at (5,6).
    EXPECT_EQ(m->get_region_constraint(point), FPP_BBOX(5, 6, 5, 6));
    EXPECT_EQ(m->get_region_constraint(across), FPP_BBOX(2, 3, 5, 3));
    // An unconstrained atom has no row-clock region.
    EXPECT_EQ(m->get_rowclk_region_for_atom(free), nullptr);
    EXPECT_EQ(m->get_rowclk_region_for_atom(point), m->m_core_locations->rowclk_region_for_xy(5, 6));
    // Across the two quadrants' row-clock regions: none.
    EXPECT_EQ(m->get_rowclk_region_for_atom(across), nullptr);
    // The cell is made on first request and the same cell is returned on the next.
    FPP_CELL* cell = m->get_rowclk_region_cell(point);
    EXPECT_EQ(m->get_rowclk_region_cell(point), cell);
    // The cell is named after the region's debug string and carries a region constraint.
    EXPECT_EQ(cell->name(), m->m_core_locations->rowclk_region_for_xy(5, 6)->debug_string());
    ASSERT_NE(cell->region_constraint(), nullptr);
    // A null region wrapper gives a null cell instead of a new one.
    EXPECT_EQ(m->get_rowclk_region_cell(static_cast<FTK_CLOCKS_CLK_REGION_WRAPPER*>(nullptr)), nullptr);
}
