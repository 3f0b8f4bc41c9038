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
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_netlist.h"

namespace {

using NET = FTK_TEST_CLOCK_NETLIST;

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

TEST(FtkModuleClocksReservations, DriversBeyondTheUsersLimitAreReserved) {
    {
        NET t;
        t.create_for_promotion(16);
        t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "10");
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->GCLK, 0), 6);
        const std::vector<FPP_CELL*> groups = t.fpp_design->get_cells(t.m->CLKMUX_GROUP);
        ASSERT_EQ(groups.size(), 6u);
        for (size_t i = 0; i < groups.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(groups[i]->name(), "RESERVEDCLKMUXGROUPGCLK" + std::to_string(i));
            EXPECT_EQ(requirement_names(groups[i]), (STRINGS{"FFPLL_MERGE_GROUP=0", "NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK",
                                                             "PHYSICAL_CLKENA", "UNMERGEABLE_CLKENA"}));
            const std::vector<FPP_CELL*> clkenas = groups[i]->children(t.m->CLKENA);
            ASSERT_EQ(clkenas.size(), 1u);
            EXPECT_EQ(clkenas[0]->name(), "RESERVEDCLKENAGCLK" + std::to_string(i));
            EXPECT_EQ(clkenas[0]->payload(), FPP_UNUSED_CELL_PAYLOAD);
            EXPECT_EQ(requirement_names(clkenas[0]), STRINGS{"FFPLL_MERGE_GROUP=0"});
        }
        EXPECT_TRUE(t.debug("CLOCKS: Reserved 6 CLKMUX_GROUPS with GCLK (out of 16 available)"));
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_reservation_clkena_cells(t.m->SIDECLK, 0), "clk_resource != SIDECLK");
        FTK_EXPECT_INTERNAL_ERROR(t.m->create_reservation_clkena_cells(t.m->GCLK, 17), "num_available >= 0");
    }
    // Without a limit nothing is reserved.
    {
        NET t;
        t.create_for_promotion(16);
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->GCLK, 0), 0);
        EXPECT_TRUE(t.debug("CLOCKS: Reserved 0 CLKMUX_GROUPS with GCLK (out of 16 available)"));
    }
    // The type reservations count against the limit on all clock buffers.
    {
        NET t;
        t.create_for_promotion(24);
        t.f->compile.set_setting("fsac_clock_manager_max_clocks_allowed", "20");
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->PHYSICAL_CLKENA, 6), 0);
        EXPECT_TRUE(t.debug("CLOCKS: Reserved 0 CLKMUX_GROUPS with PHYSICAL_CLKENA (out of 18 available)"));
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->PHYSICAL_CLKENA, 2), 2);
        const std::vector<FPP_CELL*> groups = t.fpp_design->get_cells(t.m->CLKMUX_GROUP);
        ASSERT_EQ(groups.size(), 2u);
        EXPECT_EQ(requirement_names(groups[0]), (STRINGS{"NOT_SIDECLK", "PHYSICAL_CLKENA", "UNMERGEABLE_CLKENA"}));
    }
    // Without merging the reservations get no merge group.
    {
        NET t;
        t.create_for_promotion(4);
        t.m->m_enable_merging = false;
        t.f->compile.set_setting("fsac_clock_manager_max_gclks_allowed", "3");
        EXPECT_EQ(t.m->create_reservation_clkena_cells(t.m->GCLK, 0), 1);
        const FPP_CELL* group = t.fpp_design->get_cells(t.m->CLKMUX_GROUP).front();
        EXPECT_EQ(requirement_names(group),
                  (STRINGS{"NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA", "UNMERGEABLE_CLKENA"}));
        EXPECT_TRUE(requirement_names(group->children(t.m->CLKENA).front()).empty());
    }
}

namespace {

// A pattern as the tables write it: types by name, ports by number, -1 for any index.
using PATTERN = std::tuple<std::string, int, int, std::string, int, int, bool, bool>;

std::vector<PATTERN> patterns_of(const FTK_CLUSTER_INFO& request) {
    std::vector<PATTERN> result;
    for (const FTK_CLUSTERING_CONNECTION& c : request.connections) {
        const auto index = [](unsigned short i) { return i == 0xFFFF ? -1 : static_cast<int>(i); };
        result.emplace_back(c.m_src_type.name(), static_cast<int>(c.m_src_port), index(c.m_src_port_index),
                            c.m_dest_type.is_null() ? "" : c.m_dest_type.name(), static_cast<int>(c.m_dest_port),
                            index(c.m_dest_port_index), c.m_create_link, c.m_single_cell_cluster);
    }
    return result;
}

PATTERN single(const char* type) { return PATTERN(type, 6992, -1, "", 6069, -1, false, true); }
PATTERN pair(const char* src, int oport, const char* dest, int iport, bool link = false) {
    return PATTERN(src, oport, -1, dest, iport, -1, link, false);
}

}  // namespace

TEST(FtkModuleClocksClustering, TheFiveRequestsInOrder) {
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        NET t;
        t.create_for_promotion(1);
        t.m->m_enable_merging = merging;
        t.m->m_preinitialized_location_types.insert(t.m->IO_PAD);
        std::vector<FTK_CLUSTER_INFO> requests;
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
            for (const FPP_SYMBOL& type : *types) links.push_back(pair("CLKENA", 21, type.cname(), 6069, true));
        }
        EXPECT_EQ(patterns_of(requests[4]), links);
    }
}

TEST(FtkModuleClocksClustering, LonePllsAndBuffersGetGroupsOfTheirOwn) {
    NET t;
    CDB_ATOM_NODE* pll = t.b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    CDB_ATOM_NODE* clkbuf = t.clkbuf("buf", CDB_CLKBUF_CLOCK_TYPE_GLOBAL, t.logic("src"));
    t.f = std::make_unique<FTK_TEST_CLOCK_MODULE_FIXTURE>(t.device, t.b.take());
    // Clustering runs inside a periphery operation of the utility, which makes the modules.
    FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    FTK_MODULE_CLOCKS* m = dynamic_cast<FTK_MODULE_CLOCKS*>(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());
    ASSERT_NE(m, nullptr);
    FPP_DEVICE device;
    FPP_DESIGN design(&device);
    m->set_design(&design);
    m->m_preinitialized_location_types.insert(m->IO_PAD);
    FPP_CELL* pll_cell = m->create_cell(m->FRACTIONAL_PLL, pll);
    FPP_CELL* clkena_cell = m->create_cell(m->CLKENA, clkbuf);
    std::vector<FTK_CLUSTER_INFO> requests;
    m->initialize_cell_clusterer(&requests);
    for (const FTK_CLUSTER_INFO& request : requests) EXPECT_TRUE(m->cluster_cells(request));
    ASSERT_NE(pll_cell->parent(), nullptr);
    EXPECT_EQ(pll_cell->parent()->type(), m->F_PLL_GROUP);
    ASSERT_NE(pll_cell->parent()->parent(), nullptr);
    EXPECT_EQ(pll_cell->parent()->parent()->type(), m->FFPLL_GROUP);
    ASSERT_NE(clkena_cell->parent(), nullptr);
    EXPECT_EQ(clkena_cell->parent()->type(), m->CLKMUX_GROUP);
    EXPECT_EQ(clkena_cell->parent()->children().size(), 1u);
    m->set_design(nullptr);
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
}

namespace {

// Clock-driver groups over clock-buffer cells, and the merge grouping of the design.
struct GROUPS : NET {
    ~GROUPS() { delete merge_groups; }
    void start(bool merging = true) {
        create_for_promotion(2);
        m->m_enable_merging = merging;
        if (merging) {
            merge_groups = new FTK_MERGE_ATOM_GROUPS(
                "FFPLL", &m->m_clkena_merge_legality, FTK_MODULE_CLOCKS::FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES,
                FTK_MODULE_CLOCKS::FTK_MODULE_CLOCKS_FFPLL_MERGEABLE_ELEMENT_TYPES_END, 3);
            merge_groups->add_atoms_from_design(design());
        }
    }
    // A group over buffer cells; a null atom makes a buffer cell without one.
    FPP_CELL* group(const char* name, const std::vector<CDB_ATOM_NODE*>& clkbufs) {
        FPP_CELL* g = m->create_cell(m->CLKMUX_GROUP, std::string(name));
        for (CDB_ATOM_NODE* atom : clkbufs) {
            g->add_child(atom != nullptr ? m->create_cell(m->CLKENA, atom)
                                         : m->create_cell(m->CLKENA, std::string(name) + "_clkena"));
        }
        return g;
    }
    std::string atom_group(CDB_ATOM_NODE* atom) {
        FPP_CELL* probe = m->create_cell(m->CLKENA, std::string("probe"));
        merge_groups->add_requirement(probe, atom, m->FFPLL_MERGE_GROUP, 0);
        return "FFPLL_MERGE_GROUP=" + probe->requirement(m->FFPLL_MERGE_GROUP).value().name();
    }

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
        for (const char* name : {"p0", "p1", "p2"}) t.reg(name, ibuf);
        t.start(merging);
        FPP_CELL* global_group = t.group("G", {global});
        FPP_CELL* dual_group = t.group("D", {dual});
        // The sideclock grouping may have forbidden the other types already.
        for (FPP_SYMBOL name : {t.m->NOT_GCLK, t.m->NOT_QCLK, t.m->NOT_PCLK})
            dual_group->add_requirement(FPP_REQUIREMENT(name, FPP_NULL, 1, 0));
        FPP_CELL* promoted_group = t.group("A", {nullptr});
        t.m->m_auto_promoted_clkenas[promoted_group->children().front()].source_oterm = NET::out(ibuf);
        EXPECT_TRUE(t.m->add_clkena_requirements_to_cells(t.merge_groups));

        const STRINGS global_types = {"PHYSICAL_CLKENA", "NOT_SIDECLK", "NOT_QCLK", "NOT_PCLK"};
        STRINGS expected = global_types;
        expected.push_back(merging ? t.atom_group(global) : "UNMERGEABLE_CLKENA");
        EXPECT_EQ(requirement_names(global_group), expected);
        expected = {"NOT_GCLK", "NOT_QCLK", "NOT_PCLK", "PHYSICAL_CLKENA"};
        if (merging) {
            expected.push_back(t.atom_group(dual));
            expected.push_back("FFPLL_MERGE_GROUP=1");
        } else {
            expected.push_back("UNMERGEABLE_CLKENA");
        }
        EXPECT_EQ(requirement_names(dual_group), expected);
        expected = {"NOT_QCLK", "NOT_SIDECLK", "UNMERGEABLE_CLKENA"};
        if (merging) expected.push_back("FFPLL_MERGE_GROUP=2");
        expected.push_back("NOT_PCLK");
        EXPECT_EQ(requirement_names(promoted_group), expected);
        EXPECT_TRUE(t.debug("CLKMUX_GROUP cell " + std::to_string(global_group->id()) + " has weight 0 (name G)"));
        EXPECT_TRUE(t.debug("CLKMUX_GROUP cell " + std::to_string(promoted_group->id()) + " has weight 30 (name A)"));
    }
}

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
        FTK_EXPECT_INTERNAL_ERROR(t.m->add_clkena_requirements_to_cells(t.merge_groups), c.condition);
    }
}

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
    EXPECT_TRUE(requirement_names(unassigned_cell).empty());
}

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
