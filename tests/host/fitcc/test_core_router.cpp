// The stand-in core router: routes of the block RAMs' control inputs over each M10K
// block's routing elements, and a clean failure when the device lacks one.
#include <gtest/gtest.h>

#include <vector>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_core_router.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The element types of an input's route, nearest the RAM first.
std::vector<CDB_RE_TYPE> route_of(const CDB_ATOM_ITERM* iterm) {
    std::vector<CDB_RE_TYPE> types;
    const CDB_RE_ITERM* re_iterm = cdb_get_equivalent_re_iterm(iterm);
    for (const CDB_RE_NODE* node = re_iterm ? re_iterm->get_source() : nullptr; node != nullptr;
         node = node->get_single_iterm()->get_source()) {
        types.push_back(node->get_re_type());
    }
    return types;
}

CDB_ATOM_NODE* env_atom(FITCC_ENV* env, const char* name) {
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

// A RAM clocked from a clock buffer and from the core, with a core-driven write
// enable, a tied read enable and a core-driven clock enable.
DESIGN* ram_design(bool with_clock_enable) {
    DESIGN_BUILDER builder("routed", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* clock = builder.add_atom(CDB_ATOM_BASIC_CLKBUF, "clock");
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    builder.connect(clock, DB_OPORT_CLOCK_OUT, ram, DB_IPORT_CLK0);
    builder.connect(lut, DB_OPORT_COMBOUT, ram, DB_IPORT_CLK1);
    builder.connect(clock, DB_OPORT_CLOCK_OUT, ram, DB_IPORT_PORTAWE);
    builder.tie_to_vcc(ram, DB_IPORT_PORTARE);
    if (with_clock_enable) builder.connect(lut, DB_OPORT_COMBOUT, ram, DB_IPORT_ENA0);
    return builder.take();
}

void place_ram_on_m10k(FTK_TEST_COMPILE& compile, FITCC_ENV* env) {
    const DYGR_PLACE_INFO* place_info = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
    env_atom(env, "ram")->set_location_index(static_cast<int>(place_info->get_global_id(DEV_ELEMENT_M10K, 0)));
}

}  // namespace

TEST(FitccCoreRouter, RoutesTheControlInputsOfPlacedRams) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, ram_design(false));
    FITCC_ENV* env = compile.setup();
    place_ram_on_m10k(compile, env);

    ASSERT_TRUE(FITCC_CORE_ROUTER(env).route());

    ASSERT_NE(env->get_chip_db_entry()->get_re_netlist(), nullptr);
    const CDB_ATOM_NODE* ram = env_atom(env, "ram");
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_CLK0)),
              (std::vector<CDB_RE_TYPE>{CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_ROWCLKSEL}));
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_CLK1)),
              (std::vector<CDB_RE_TYPE>{CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIM_ENUM}));
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_PORTAWE)),
              (std::vector<CDB_RE_TYPE>{CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_ROWCLKSEL}));
    EXPECT_TRUE(route_of(ram->get_input_term_by_type(DB_IPORT_PORTARE)).empty());

    // Routing again replaces the routing.
    EXPECT_TRUE(FITCC_CORE_ROUTER(env).route());
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_CLK0)).size(), 3u);
}

TEST(FitccCoreRouter, UnplacedRamsAreNotRouted) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, ram_design(true));
    FITCC_ENV* env = compile.setup();
    ASSERT_TRUE(FITCC_CORE_ROUTER(env).route());
    EXPECT_TRUE(route_of(env_atom(env, "ram")->get_input_term_by_type(DB_IPORT_CLK0)).empty());
}

// The default device has no LEIM of a clock enable's index at its M10K blocks.
TEST(FitccCoreRouter, FailsWithoutTheLeimAnEnableNeeds) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, ram_design(true));
    compile.capture().enable_debug("FITCC", 4);
    FITCC_ENV* env = compile.setup();
    place_ram_on_m10k(compile, env);

    EXPECT_FALSE(FITCC_CORE_ROUTER(env).route());

    EXPECT_EQ(env->get_chip_db_entry()->get_re_netlist(), nullptr);
    EXPECT_TRUE(compile.capture().has_debug_line_containing("core router: no LEIM for input 38 of RAM ram"));
}
