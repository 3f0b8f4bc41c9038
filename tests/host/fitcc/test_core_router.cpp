// The stand-in core router: routes of the block RAMs' control inputs over each M10K
// block's routing elements, and a clean failure when the device lacks one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_core_router.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_expert.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The element types of an input's route, nearest the RAM first.
std::vector<CDB_RE_TYPE> route_of(const CDB_ATOM_ITERM* iterm) {
    // The route is walked back from the routing-element input matching the atom's input, through
    // each node's single input's source, until none is left. It is empty when the input has no
    // routing counterpart or nothing drives it.
    std::vector<CDB_RE_TYPE> types;
    const CDB_RE_ITERM* re_iterm = cdb_get_equivalent_re_iterm(iterm);
    for (const CDB_RE_NODE* node = re_iterm ? re_iterm->get_source() : nullptr; node != nullptr;
         node = node->get_single_iterm()->get_source()) {
        types.push_back(node->get_re_type());
    }
    return types;
}

// This looks the atom up by name through the netlist's name table.
CDB_ATOM_NODE* env_atom(FITCC_ENV* env, const char* name) {
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    return netlist->find_node_by_name(netlist->get_name_table()->find(name));
}

// A RAM clocked from a clock buffer and from the core, with a core-driven write
// enable, a tied read enable and a core-driven clock enable.
DESIGN* ram_design(bool with_clock_enable) {
    // CLK0 and the write enable come from the clock buffer, and CLK1 from logic. The read enable
    // is tied to VCC, and ENA0 is connected only when requested.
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

// No placer runs here: the RAM is put on the first M10K block by writing that block's global id as
// its location index.
void place_ram_on_m10k(FTK_TEST_COMPILE& compile, FITCC_ENV* env) {
    const DYGR_PLACE_INFO* place_info = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
    env_atom(env, "ram")->set_location_index(static_cast<int>(place_info->get_global_id(DEV_ELEMENT_M10K, 0)));
}

}  // namespace

TEST(FitccCoreRouter, RoutesTheControlInputsOfPlacedRams) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, ram_design(false));
    FITCC_ENV* env = compile.setup();
    place_ram_on_m10k(compile, env);

    // Routing must build a routing-element netlist for the chip database entry.
    ASSERT_TRUE(FITCC_CORE_ROUTER(env).route());

    ASSERT_NE(env->get_chip_db_entry()->get_re_netlist(), nullptr);
    const CDB_ATOM_NODE* ram = env_atom(env, "ram");
    // Inputs driven by the clock buffer arrive through ROWCLKSEL, the logic-driven CLK1 through
    // LEIM_ENUM, and the tied read enable gets no route at all.
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_CLK0)),
              (std::vector<CDB_RE_TYPE>{CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_ROWCLKSEL}));
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_CLK1)),
              (std::vector<CDB_RE_TYPE>{CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIM_ENUM}));
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_PORTAWE)),
              (std::vector<CDB_RE_TYPE>{CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_ROWCLKSEL}));
    EXPECT_TRUE(route_of(ram->get_input_term_by_type(DB_IPORT_PORTARE)).empty());

    // Routing again replaces the routing.
    EXPECT_TRUE(FITCC_CORE_ROUTER(env).route());
    // A second route call leaves three elements on CLK0, not six, so the route is replaced rather
    // than appended.
    EXPECT_EQ(route_of(ram->get_input_term_by_type(DB_IPORT_CLK0)).size(), 3u);
}

// The test never gives the RAM a location. Routing still succeeds, but its CLK0 has no route.
TEST(FitccCoreRouter, UnplacedRamsAreNotRouted) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, ram_design(true));
    FITCC_ENV* env = compile.setup();
    ASSERT_TRUE(FITCC_CORE_ROUTER(env).route());
    EXPECT_TRUE(route_of(env_atom(env, "ram")->get_input_term_by_type(DB_IPORT_CLK0)).empty());
}

// Write enable, clock enable, clock and clear driven from logic enter a RAM through the
// core inputs of its own M10K block, on every family.
TEST(FitccCoreRouter, LogicDrivenControlInputsEnterThroughTheBlocksCoreInputs) {
    // `core_input` is the index of the M10K core input that the route must use; `route` lists the
    // expected element types, nearest the RAM first.
    struct INPUT {
        DB_INPUT_PORT_TYPE port;
        int core_input;
        std::vector<CDB_RE_TYPE> route;
    };
    // The write enable passes through both GLOBAL_LOCAL_SEL and LEIMSEL, while the clock enable
    // skips GLOBAL_LOCAL_SEL. Clock and clear both use core input 0.
    const std::vector<INPUT> inputs = {
        {DB_IPORT_PORTAWE, 17, {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIMSEL, CDB_RE_LEIM_ENUM}},
        {DB_IPORT_ENA0, 18, {CDB_RE_M10K_INPUT, CDB_RE_LEIMSEL, CDB_RE_LEIM_ENUM}},
        {DB_IPORT_CLK0, 0, {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIM_ENUM}},
        {DB_IPORT_CLR0, 0, {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIM_ENUM}},
    };
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DESIGN_BUILDER builder("routed", family);
        CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
        CDB_ATOM_NODE* ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
        for (const INPUT& input : inputs) builder.connect(lut, DB_OPORT_COMBOUT, ram, input.port);
        FTK_TEST_COMPILE compile(family, builder.take());
        FITCC_ENV* env = compile.setup();
        const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
        // The check needs at least one M10K block on each family's default part.
        const int num_m10k = die->get_place_info()->get_num_element(DEV_ELEMENT_M10K);
        ASSERT_GT(num_m10k, 0);
        // The last M10K block, so that a route through the first one's elements shows.
        const DYGR_PLACE_INFO* place_info = die->get_place_info();
        const DYGR_PLACE_BLOCK* block =
            place_info->get_place_block(place_info->get_global_id(DEV_ELEMENT_M10K, num_m10k - 1));
        env_atom(env, "ram")->set_location_index(static_cast<int>(block->get_global_id()));

        ASSERT_TRUE(FITCC_CORE_ROUTER(env).route());

        const CDB_ATOM_NODE* placed = env_atom(env, "ram");
        for (const INPUT& input : inputs) {
            SCOPED_TRACE(input.port);
            const CDB_ATOM_ITERM* iterm = placed->get_input_term_by_type(input.port);
            EXPECT_EQ(route_of(iterm), input.route);
            // The walk stops at the first LEIM_ENUM element, which is the core input the route
            // entered through.
            const CDB_RE_NODE* core_input = cdb_get_equivalent_re_iterm(iterm)->get_source();
            while (core_input != nullptr && core_input->get_re_type() != CDB_RE_LEIM_ENUM) {
                core_input = core_input->get_single_iterm()->get_source();
            }
            ASSERT_NE(core_input, nullptr);
            // That element must be the one the route info gives for this block's x and y at the
            // expected core-input index.
            EXPECT_EQ(core_input->get_global_id(),
                      die->get_route_info()->get_global_id(DEV_ELEMENT_LEIM, block->get_x(), block->get_y(), 0,
                                                           input.core_input));
            // This rules out both sides being the illegal id, which would make the equality above
            // pass trivially.
            EXPECT_NE(core_input->get_global_id(), DEV_ILLEGAL_GLOBAL_ID);
        }
    }
}

// A device whose M10K block has no core inputs: the router refuses the route and says
// which atom, input and why.
TEST(FitccCoreRouter, AMissingCoreInputIsARoutingFailure) {
    // A 3x3 Dralen part is built with a single M10K block at X1Y1S0, whose implementation has an
    // empty list.
    CATALOGUE_BUILDER device(CATALOGUE_PART{DEV_FAMILY_DRALEN, DEV_PART_GENERIC, 1, "bare_m10k", 3, 3});
    const DEV_GLOBAL_ID m10k =
        device.add_block(device.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0);
    DESIGN_BUILDER builder("routed", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    builder.connect(lut, DB_OPORT_COMBOUT, ram, DB_IPORT_CLK0);
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, builder.take());
    const std::unique_ptr<DEV_DEVICE> bare(device.finish());
    // The bare device is made current only while the environment built on it exists. The compile's
    // own device is restored after the block, once the facade and expert are destroyed.
    DMGR_UTILITY::set_current_device(bare.get());
    {
        CMP_FACADE facade(bare.get(), compile.design(), "top");
        FITCC_EXPERT expert(&facade, 0);
        FITCC_ENV* env = expert.get_env();
        env_atom(env, "ram")->set_location_index(static_cast<int>(m10k));

        // A failed route leaves no routing-element netlist behind.
        EXPECT_FALSE(FITCC_CORE_ROUTER(env).route());
        EXPECT_EQ(env->get_chip_db_entry()->get_re_netlist(), nullptr);
    }
    DMGR_UTILITY::set_current_device(compile.device());
    // Exactly one error is expected; it names the RAM, and its sub-messages give the atom, the
    // input and the missing core input's block location.
    const std::vector<MSG_RECORD> errors = compile.capture().records_with_number(FITCC_MSG_CORE_ROUTING_FAILED);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Core routing failed");
    EXPECT_EQ(errors[0].atom_names, (std::vector<std::string>{"ram"}));
    std::vector<std::string> subs;
    for (const MSG_RECORD& sub : errors[0].sub_messages) subs.push_back(sub.text);
    EXPECT_EQ(subs, (std::vector<std::string>{"Atom: ram", "Input: CLK0",
                                              "Reason: the device has no core input 0 at M10K:X1Y1S0"}));
}
