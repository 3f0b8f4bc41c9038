// The Torvik LVDS module: construction and settings, the device stage, the shared
// helpers of the device model, the debug grid, the factory and whole fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_location.h"
#include "host/dev/dev_part_manager.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_module.h"

namespace {

using LVDS_PROBE = FTK_TEST_LVDS_PROBE;
using LVDS_FIXTURE = FTK_TEST_LVDS_FIXTURE;

// Routing elements of a small device, by their fan-outs: `single` drives one element,
// `forked` two, `open` one wire off the die, `dead_end` none.
struct LVDS_SMALL_DEVICE {
    DEV_GLOBAL_ID pll = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID single = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID single_child = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID forked = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID open = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID dead_end = DEV_ILLEGAL_GLOBAL_ID;
};

DEV_DEVICE* lvds_build_small_device(int nx, int ny, LVDS_SMALL_DEVICE* gids) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = DEV_PART_GENERIC;
    part.name = "lvdsfixture";
    part.nx = nx;
    part.ny = ny;
    CATALOGUE_BUILDER b(part);
    gids->pll = b.add_block(b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 2, 0);
    int index = 0;
    const auto wire = [&]() { return b.add_route_element(DEV_ELEMENT_IO_RE, 1, 1, 0, index++, 1); };
    gids->single = wire();
    gids->single_child = wire();
    b.connect(gids->single, gids->single_child);
    gids->forked = wire();
    b.connect(gids->forked, gids->single);
    b.connect(gids->forked, gids->single_child);
    gids->open = wire();
    b.connect_open(gids->open);
    gids->dead_end = wire();
    return b.finish();
}

LVDS_FIXTURE* lvds_small_fixture(int nx, int ny, LVDS_SMALL_DEVICE* gids) {
    // The I/O and clock modules make these symbols before the LVDS module looks them up;
    // a test alone in its process has neither module to do it.
    FTK_TEST_MODULE_DESC io_stand_in;
    io_stand_in.device_stage = [](FTK_TEST_MODULE&) {
        for (const char* name : {"IO_CLUSTER", "DIFF_IO_IN", "DIFF_IO_OUT", "F_PLL_GROUP", "FFPLL_GROUP"})
            ftk_symbol(name);
        return true;
    };
    LVDS_FIXTURE* f = new LVDS_FIXTURE(lvds_build_small_device(nx, ny, gids), io_stand_in);
    EXPECT_TRUE(f->refresh());
    return f;
}

std::vector<std::string> lvds_lines_starting(const FTK_TEST_CAPTURE& capture, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& text : capture.debug_texts("FTK"))
        if (text.rfind(prefix, 0) == 0) found.push_back(text);
    return found;
}

// The dump's lines from the one that names `title` to the closing header.
std::vector<std::string> lvds_dump_of(const FTK_TEST_CAPTURE& capture, const std::string& title) {
    const std::vector<std::string> texts = capture.debug_texts("FTK");
    std::vector<std::string> dump;
    bool in_dump = false;
    int headers = 0;
    for (const std::string& text : texts) {
        if (!in_dump && text.rfind("Device Size [", 0) == 0 && text.find(title) != std::string::npos) in_dump = true;
        if (!in_dump) continue;
        dump.push_back(text);
        if (text.find_first_not_of(' ', 4) != std::string::npos && text.rfind("    ", 0) == 0 &&
            std::all_of(text.begin() + 4, text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            ++headers;
        if (headers == 6) break;
    }
    return dump;
}

}  // namespace

TEST(FtkModuleLvds, SettingsSymbolsAndTheEngineeringSampleRule) {
    struct CASE {
        const char* part;
        bool restriction_setting;
        bool debug;
        bool restriction_after;
    };
    const CASE cases[] = {
        {"TRV44A", true, false, false},
        {"TRV44A-ES", true, true, true},
        {"TRV44A-ES", false, false, false},
    };
    // Part-trait tests of each case's device build; the other modules ask too.
    std::vector<unsigned long long> trait_tests_of_case;
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.restriction_setting ? " rule on" : " rule off"));
        LVDS_FIXTURE f(c.part, {{"ftk_module_lvds_enable_es_dpa_placement_restriction", c.restriction_setting},
                                {"ftk_module_lvds_debug", c.debug},
                                {"ftk_module_lvds_rotate_ports", false},
                                {"ftk_module_lvds_PllOutputDrivesTwoClkTrees", true}});
        LVDS_PROBE* p = f.probe();
        EXPECT_EQ(p->m_debug, c.debug);
        EXPECT_TRUE(p->m_insert_rr_nodes_before_quad);
        EXPECT_FALSE(p->m_rotate_ports);
        EXPECT_TRUE(p->m_pll_output_drives_two_clk_trees);
        EXPECT_EQ(p->m_io_cluster_symbol, FPP_SYMBOL::lookup("IO_CLUSTER"));
        EXPECT_EQ(p->m_oport_bufferout_symbol, FPP_SYMBOL::lookup("OPORT_BUFFEROUT"));
        for (const char* text : {"TYPE", "IO_INPUT_BUFFER"}) EXPECT_NE(FPP_SYMBOL::lookup(text), FPP_NULL) << text;
        EXPECT_EQ(lvds_lines_starting(f.capture(), "FTK_MODULE_LVDS   ::constructor").size(), 1u);

        const unsigned long long trait_tests = DEV_PART_MANAGER::get_trait_test_count();
        EXPECT_TRUE(f.refresh());
        EXPECT_EQ(p->m_es_dpa_restriction, c.restriction_after);
        trait_tests_of_case.push_back(DEV_PART_MANAGER::get_trait_test_count() - trait_tests);
        EXPECT_EQ(lvds_lines_starting(f.capture(), "FTK_MODULE_LVDS::create_device"),
                  std::vector<std::string>{"FTK_MODULE_LVDS::create_device"});
        // No step is skipped; the rule's row tables exist only while it is on.
        for (const std::string& line : lvds_lines_starting(f.capture(), "FTK_MODULE_LVDS::"))
            EXPECT_EQ(line.find("not available: skipped"), std::string::npos) << line;
        EXPECT_EQ(p->m_dpa_row_tables.size(), c.restriction_after ? 4u : 0u);
        EXPECT_EQ(lvds_lines_starting(f.capture(), "FTK_MODULE_LVDS   --create_device").size(), 1u);
        EXPECT_EQ(f.capture().has_debug_line_containing("Post FPP device creation."), c.debug);

        // A production part found once keeps the rule off, setting or not.
        if (!c.restriction_after && c.restriction_setting) {
            EXPECT_TRUE(f.refresh());
            EXPECT_FALSE(p->m_es_dpa_restriction);
        }
    }
    // With the setting off the part is not asked.
    ASSERT_EQ(trait_tests_of_case.size(), 3u);
    EXPECT_EQ(trait_tests_of_case[1] - trait_tests_of_case[2], 1u);
}

TEST(FtkModuleLvds, SwitchedOffAtTheDeviceStageItBuildsNothing) {
    LVDS_FIXTURE f("TRV44A");
    f.compile().set_off("ftk_periphery_placement_module_lvds_enable");
    EXPECT_TRUE(f.refresh());
    EXPECT_EQ(lvds_lines_starting(f.capture(), "FTK_MODULE_LVDS::create_device"),
              std::vector<std::string>{"FTK_MODULE_LVDS::create_device DISABLED"});
    for (const char* type : {"LVDS_RX", "LVDS_TX"}) EXPECT_TRUE(f.device()->locations(ftk_symbol(type)).empty());
    EXPECT_FALSE(f.capture().has_debug_line_containing("FTK_MODULE_LVDS::create_port_rotators"));
    EXPECT_EQ(lvds_lines_starting(f.capture(), "FTK_MODULE_LVDS   --create_device").size(), 1u);
}

TEST(FtkModuleLvds, UnequalTransmitterAndOutputBufferCountsAreAnInternalError) {
    LVDS_FIXTURE f("TRV44A");
    f.probe()->m_lvds_tx_count = 1;
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(),
                              "m_lvds_tx_count==m_lvds_obuf_count  \"Did not associate equal number of LVDS TX and "
                              "output buffer locations.\"");
}

TEST(FtkModuleLvds, PllLocationClassAndQuadrantLookup) {
    LVDS_SMALL_DEVICE gids;
    std::unique_ptr<LVDS_FIXTURE> f(lvds_small_fixture(100, 9, &gids));
    LVDS_PROBE* p = f->probe();

    const std::pair<int, int> classes[] = {{24, 0}, {25, 1}, {75, 1}, {76, 2}};
    for (const auto& [x, expected] : classes) EXPECT_EQ(p->get_pll_location_type(f->location(x, 3, 0)), expected) << x;
    EXPECT_EQ(p->get_pll_location_type(nullptr), 3);

    EXPECT_EQ(p->get_lvds_quad_location_by_coord(3, 4, 0), nullptr);
    FPP_LOCATION* z0 = f->location(3, 4, 0);
    FPP_LOCATION* z1 = f->location(3, 4, 1);
    p->m_lvds_quad_locations = {f->location(3, 5, 1), z0, z1};
    EXPECT_EQ(p->get_lvds_quad_location_by_coord(3, 4, 1), z1);
    EXPECT_EQ(p->get_lvds_quad_location_by_coord(3, 4, 0), z0);
    EXPECT_EQ(p->get_lvds_quad_location_by_coord(3, 4, 2), nullptr);
    p->m_lvds_quad_locations.insert(p->m_lvds_quad_locations.begin() + 1, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(
        p->get_lvds_quad_location_by_coord(3, 4, 0),
        "lvds_quad_loc!=NULL  \"LVDS_QUAD Location Vector contains an Invalid LVDS_QUAD location\"");

    FPP_RR_NODE* from = FPP_RR_NODE::create(f->device());
    FPP_RR_NODE* to = FPP_RR_NODE::create(f->device());
    EXPECT_FALSE(p->does_rr_fanout_exists(from, to));
    from->add_fanout(to);
    EXPECT_TRUE(p->does_rr_fanout_exists(from, to));
    EXPECT_FALSE(p->does_rr_fanout_exists(to, from));
}

TEST(FtkModuleLvds, SingleFanoutAndBlockSymbols) {
    LVDS_SMALL_DEVICE gids;
    std::unique_ptr<LVDS_FIXTURE> f(lvds_small_fixture(10, 9, &gids));
    LVDS_PROBE* p = f->probe();

    EXPECT_EQ(p->find_next_rgid_from_rgid_single_fanout(gids.single), gids.single_child);
    const std::string not_one = "fanouts.size()==1  \"Expect RE to fanout to just one RE.\"";
    FTK_EXPECT_INTERNAL_ERROR(p->find_next_rgid_from_rgid_single_fanout(gids.forked), not_one);
    FTK_EXPECT_INTERNAL_ERROR(p->find_next_rgid_from_rgid_single_fanout(gids.dead_end), not_one);
    FTK_EXPECT_INTERNAL_ERROR(p->find_next_rgid_from_rgid_single_fanout(gids.open),
                              "child_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"RE's child RE is invalid.\"");

    // The first block of a die has GID 0.
    ASSERT_EQ(gids.pll, 0u);
    const FPP_SYMBOL symbol = p->get_fpp_symbol(0);
    EXPECT_EQ(symbol.name(), "FRACTIONAL_PLL");
    FTK_EXPECT_INTERNAL_ERROR(p->get_fpp_symbol(-1), "gid != DEV_ELEMENT_INVALID");
}

// The half boundary is set by the first device asked about, for the process; each
// height runs in a fresh process.
TEST(FtkModuleLvds, TopSideOfAnOddHeight) {
    LVDS_SMALL_DEVICE gids;
    std::unique_ptr<LVDS_FIXTURE> f(lvds_small_fixture(10, 101, &gids));
    EXPECT_FALSE(f->probe()->is_top_side_location(f->location(5, 50, 0)));
    EXPECT_TRUE(f->probe()->is_top_side_location(f->location(5, 51, 0)));
    EXPECT_FALSE(f->probe()->is_top_side_location(f->location(5, 0, 0)));
}

TEST(FtkModuleLvds, TopSideOfAnotherHeight) {
    LVDS_SMALL_DEVICE gids;
    std::unique_ptr<LVDS_FIXTURE> f(lvds_small_fixture(10, 41, &gids));
    EXPECT_FALSE(f->probe()->is_top_side_location(f->location(5, 20, 0)));
    EXPECT_TRUE(f->probe()->is_top_side_location(f->location(5, 21, 0)));
}

TEST(FtkModuleLvds, DebugGridLinesAsWritten) {
    LVDS_SMALL_DEVICE gids;
    std::unique_ptr<LVDS_FIXTURE> f(lvds_small_fixture(5, 9, &gids));
    LVDS_PROBE* p = f->probe();
    p->m_debug = true;
    const std::vector<std::string> header = {"    00000", "    00000", "    01234"};
    const auto dump = [&](const char* title) {
        f->capture().clear_debug_lines();
        p->grid_dump(title);
        return f->capture().debug_texts("FTK");
    };
    const auto framed = [&](const std::string& first, const std::vector<std::string>& rows) {
        std::vector<std::string> lines = {first};
        lines.insert(lines.end(), header.begin(), header.end());
        lines.push_back(" ");
        lines.insert(lines.end(), rows.begin(), rows.end());
        lines.insert(lines.end(), header.begin(), header.end());
        return lines;
    };

    p->grid_add_xy(2, 1, 'T');
    p->grid_add_xy(2, 1, 'o');
    p->grid_add_xy(0, 1, 'R');
    EXPECT_EQ(dump("cells"), framed("Device Size [5 9]  cells", {"001 R T", "      o"}));

    p->grid_clear();
    EXPECT_EQ(dump(nullptr), framed("Device Size [5 9]  ", {}));
    EXPECT_EQ(p->m_debug_grid.size(), 2u);

    // The block's own position: GID 0 stands at (1, 2).
    p->grid_add(0, '~');
    p->grid_add_xy(3, 7, '*');
    EXPECT_EQ(p->m_debug_grid.size(), 8u);
    EXPECT_EQ(p->m_debug_grid[7].size(), 4u);
    EXPECT_TRUE(f->capture().has_debug_line_containing("FTK_MODULE_LVDS      Add to debug device grid |0  "));
    EXPECT_EQ(dump("marks"), framed("Device Size [5 9]  marks", {"002  ~", "007    *"}));

    // Without the debug flag only the blank line is written.
    p->m_debug = false;
    EXPECT_EQ(dump("quiet"), std::vector<std::string>{" "});
}

TEST(FtkModuleLvds, FactoryByFamily) {
    FTK_TEST_CAPTURE capture({{"FTK", 2}});
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_lvds_module(DEV_FAMILY_INVALID), "Unexepected family in FTK initialization");
}

// One debug fit of the default Torvik design: the device stage runs in every periphery
// device build, the grid marks each LVDS atom with a location, and the module leaves
// nothing allocated.
TEST(FtkModuleLvdsWholeFit, DebugGridOfTheDefaultDesign) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_on("ftk_module_lvds_debug");
    ASSERT_TRUE(compile.run());
    const FTK_TEST_CAPTURE& capture = compile.capture();
    EXPECT_EQ(lvds_lines_starting(capture, "FTK_MODULE_LVDS   ::constructor").size(), 1u);
    EXPECT_EQ(lvds_lines_starting(capture, "FTK_MODULE_LVDS   ::destructor").size(), 1u);
    EXPECT_GE(lvds_lines_starting(capture, "FTK_MODULE_LVDS::create_device").size(), 1u);
    EXPECT_EQ(lvds_lines_starting(capture, "FTK_MODULE_LVDS::create_device").size(),
              lvds_lines_starting(capture, "Device Size [").size() - 1);
    EXPECT_FALSE(lvds_dump_of(capture, "Post FPP device creation.").empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);

    // Each LVDS atom the fit placed: its position in the destructor's grid.
    const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
    std::vector<std::pair<int, int>> expected;
    CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        const DEV_ELEMENT_ENUM element = atom->get_dev_element_enum();
        if (std::find(std::begin(FTK_MODULE_LVDS::s_lvds_dev_elements), std::end(FTK_MODULE_LVDS::s_lvds_dev_elements),
                      element) == std::end(FTK_MODULE_LVDS::s_lvds_dev_elements) ||
            atom->get_location_index() == -1)
            continue;
        DEV_LOCATION location;
        die->get_location(static_cast<DEV_GLOBAL_ID>(atom->get_location_index()), location);
        expected.emplace_back(location[DEV_LOCATION_X], location[DEV_LOCATION_Y]);
    }
    ASSERT_FALSE(expected.empty());
    std::vector<std::pair<int, int>> marked;
    for (const std::string& line : lvds_dump_of(capture, "FTK destructor.")) {
        if (line.size() < 4 || line[3] != ' ' || !std::isdigit(static_cast<unsigned char>(line[0]))) continue;
        const int y = std::stoi(line.substr(0, 3));
        for (size_t x = 4; x < line.size(); ++x)
            if (line[x] == '*') marked.emplace_back(static_cast<int>(x - 4), y);
    }
    std::sort(marked.begin(), marked.end());
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(marked, expected);
}
