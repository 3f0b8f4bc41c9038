// The clock module's port rotators: which PLL-group ports the device stage makes
// rotatable, the selector and DLL-output parameters that follow a rotated input, and
// the terminal moves that the post-placement updates share.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks_postproc.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_pll.h"

namespace {

// A clock module on a periphery device whose PLL-group locations the test makes.
struct ROTATOR_DEVICE {
    // The fixture builds the module for the device. Every helper below dereferences m, so helpers
    // can only be used after this constructor has run.
    ROTATOR_DEVICE() {
        m = f.create_for_device();
        // The I/O locations' types, which the device stage learns first.
        m->m_preinitialized_location_types.insert(m->FF);
    }

    // The new location gets exactly one type and the given name on the fixture's device. With a
    // parent, it is also added as that parent's child, which is how the groups below nest their
    // counters and selectors.
    FPP_LOCATION* location(FPP_SYMBOL type, const std::string& name, FPP_LOCATION* parent = nullptr) {
        FPP_LOCATION* made = FPP_LOCATION::create(f.fpp_device.get());
        made->set_types({type});
        made->set_name(name);
        if (parent != nullptr) parent->add_child(made);
        return made;
    }
    // A node for `port` at `at`. Giving an output or input its node is what makes it count as
    // routed in the tests below.
    FPP_RR_NODE* node(FPP_LOCATION* at, FPP_SYMBOL port) { return FPP_RR_NODE::create(at, port); }
    // A full group with `counters` counters and `extclks` external-clock outputs, the
    // first `routed_counters` and `routed_extclks` of them with their output's node, and
    // its half group, which repeats the counters.
    FPP_LOCATION* group(const std::string& name, int counters, int routed_counters, int extclks = 1,
                        int routed_extclks = 0) {
        FPP_LOCATION* full = location(m->FFPLL_GROUP, name);
        FPP_LOCATION* half = location(m->FFPLL_GROUP, name + "_FPLL0");
        // The half group has the same FFPLL_GROUP type as the full group. Apart from its "_FPLL0"
        // name, it differs only by this constant HALF_FFPLL_GROUP resource.
        half->add_resource(FPP_RESOURCE::create_constant(m->HALF_FFPLL_GROUP, FPP_NULL, 1), true);
        for (int k = 0; k < counters; ++k) {
            FPP_LOCATION* counter = location(m->PLL_OUTPUT_COUNTER, name + "_C" + std::to_string(k), full);
            // Each counter therefore has two parents, the full group and the half group, while the
            // external-clock outputs belong only to the full group.
            half->add_child(counter);
            // For example, group("G0", 3, 2) makes G0_C0 and G0_C1 with a DIVCLK node and leaves
            // G0_C2 without one.
            if (k < routed_counters) node(counter, m->OPORT_DIVCLK);
        }
        for (int k = 0; k < extclks; ++k) {
            FPP_LOCATION* extclk = location(m->PLL_EXTCLK_OUTPUT, name + "_E" + std::to_string(k), full);
            if (k < routed_extclks) node(extclk, m->OPORT_EXTCLK);
        }
        return full;
    }
    // A reference-clock selector in a half group of its own, with the nodes of the
    // listed clock inputs.
    FPP_LOCATION* selector(FPP_LOCATION* group, const std::string& name, const std::vector<unsigned short>& clkins) {
        // The selector's half group is an F_PLL_GROUP placed under the given group.
        FPP_LOCATION* half = location(m->F_PLL_GROUP, name + "_HALF", group);
        FPP_LOCATION* select = location(m->PLL_REFCLK_SELECT, name, half);
        // The clock-input nodes sit on the half group, not on the selector. Each bit becomes a
        // port symbol through iport_enum_to_symbol, and .second is that symbol.
        for (unsigned short bit : clkins) node(half, m->iport_enum_to_symbol(m->PLL_REFCLK_SELECT, DB_IPORT_CLKIN, bit).second);
        return select;
    }
    // Returns every captured debug line that contains `needle`, in capture order, so a test can
    // count both exact and partial matches.
    std::vector<std::string> debug_containing(const std::string& needle) {
        std::vector<std::string> lines;
        for (const std::string& line : f.debug_texts())
            if (line.find(needle) != std::string::npos) lines.push_back(line);
        return lines;
    }

    FTK_TEST_CLOCK_MODULE_FIXTURE f;
    FTK_MODULE_CLOCKS* m = nullptr;
};

}  // namespace

// G0 has three counters with the first two routed, so it yields one rotator. G1 has only one
// routed counter of two, so it yields none.
TEST(FtkClocksRotators, OutputRotatorsNeedTwoRoutedPortsInAFullGroup) {
    ROTATOR_DEVICE d;
    FPP_LOCATION* two = d.group("G0", 3, 2);
    d.group("G1", 2, 1);
    d.m->create_port_rotators();
    ASSERT_EQ(d.m->m_output_port_rotators.size(), 1u);
    EXPECT_EQ(d.m->m_all_port_rotators, d.m->m_output_port_rotators);
    EXPECT_TRUE(d.m->m_input_port_rotators.empty());
    // The output rotator must be a cell-based rotator, and its locations are the routed counters.
    const auto* cells = dynamic_cast<FTK_PORT_ROTATION_UTIL_CELLS*>(d.m->m_output_port_rotators.front());
    ASSERT_NE(cells, nullptr);
    // Copying the range into a vector compares both membership and order. Counters are added
    // before the external-clock outputs, so children 0 and 1 are G0_C0 and G0_C1.
    const std::vector<FPP_LOCATION*> counters(cells->locations().begin(), cells->locations().end());
    EXPECT_EQ(counters, std::vector<FPP_LOCATION*>({two->children()[0], two->children()[1]}));
    // The placer's checks pass on a device without cells.
    EXPECT_TRUE(d.m->pre_placement_legality_checks());
}

TEST(FtkClocksRotators, SettingOfOneKindSkipsOnlyItsRotators) {
    struct CASE {
        const char* off;
        size_t outputs;
        size_t inputs;
        size_t skipped_lines;
    };
    // With everything on, the group's two routed counters and two routed external-clock outputs
    // give two output rotators, and the selector's one routed input gives one input rotator.
    // Turning off PLL_EXTCLK_OUTPUT removes one output rotator and logs one skip line. Turning off
    // the selectors removes the input rotator. Turning off all ports removes every rotator without
    // logging a skip line.
    for (const CASE& c : {CASE{nullptr, 2, 1, 0}, CASE{"ftk_module_clocks_rotate_PLL_EXTCLK_OUTPUT", 1, 1, 1},
                          CASE{"ftk_module_clocks_rotate_pll_refclk_selectors", 2, 0, 0},
                          CASE{"ftk_module_clocks_rotate_ports", 0, 0, 0}}) {
        SCOPED_TRACE(c.off != nullptr ? c.off : "all on");
        ROTATOR_DEVICE d;
        // The setting must be off before create_port_rotators runs, because that call reads it.
        if (c.off != nullptr) d.f.compile.set_off(c.off);
        FPP_LOCATION* group = d.group("G0", 2, 2, 2, 2);
        d.selector(group, "SEL0", {1});
        d.m->create_port_rotators();
        EXPECT_EQ(d.m->m_output_port_rotators.size(), c.outputs);
        EXPECT_EQ(d.m->m_input_port_rotators.size(), c.inputs);
        EXPECT_EQ(d.m->m_all_port_rotators.size(), c.outputs + c.inputs);
        const std::string line = std::string("Skipped output rotation of PLL_EXTCLK_OUTPUT.") +
                                 d.m->OPORT_EXTCLK.cname() + " due to INI ftk_module_clocks_rotate_PLL_EXTCLK_OUTPUT";
        EXPECT_EQ(d.debug_containing(line).size(), c.skipped_lines);
        // This broader count shows that the counters never log a skipped-output line.
        EXPECT_EQ(d.debug_containing("Skipped output rotation of").size(), c.skipped_lines);
    }
}

TEST(FtkClocksRotators, InputRotatorsTakeEveryRoutedClockInputOfASelector) {
    ROTATOR_DEVICE d;
    // One routed counter is below the two needed, so this group gives no output rotator.
    FPP_LOCATION* group = d.group("G0", 1, 1);
    d.selector(group, "SEL0", {2});
    d.selector(group, "SEL1", {});
    d.selector(group, "SEL2", {0, 1, 3});
    // A DLL output's clock input is one more.
    FPP_LOCATION* dll = d.location(d.m->PLL_DLL_OUTPUT, "DLL0", group);
    d.node(dll, d.m->iport_enum_to_symbol(d.m->PLL_DLL_OUTPUT, DB_IPORT_CLKIN, 0).second);
    d.m->create_port_rotators();
    EXPECT_TRUE(d.m->m_output_port_rotators.empty());
    // In creation order, the expected port counts 1, 3, 1 match SEL0's single input, SEL2's three
    // inputs and the DLL output's input. SEL1, which has no routed input, adds no rotator.
    ASSERT_EQ(d.m->m_input_port_rotators.size(), 3u);
    const int ports[] = {1, 3, 1};
    for (size_t i = 0; i < 3; ++i) {
        const auto* base = dynamic_cast<FTK_PORT_ROTATION_UTIL_BASE*>(d.m->m_input_port_rotators[i]);
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(static_cast<int>(base->logical_ports().size()), ports[i]) << i;
    }
    EXPECT_TRUE(d.m->pre_placement_legality_checks());
}

TEST(FtkClocksRotators, LocationIndicesAreCheckedByKind) {
    // The PLL helper is built with 18 counters, so counter indices run from 0 to 17, and only fPLL
    // indices 0 and 1 are accepted.
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, DESIGN_BUILDER("idx", DEV_FAMILY_TORVIK).take(), 18);
    EXPECT_EQ(ftk_clocks_get_pll_output_counter_location_index(t.m->get_die_info(), t.counter_location(17)), 17);
    EXPECT_EQ(ftk_clocks_get_fpll_location_index(t.m->get_die_info(), t.pll_location(1)), 1);
    // A PLL location passed to the counter-index lookup fails the range check. A counter location
    // passed to the fPLL lookup fails the fPLL check.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_pll_output_counter_location_index(t.m->get_die_info(), t.pll_location(0)),
                              "index <= 17");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_fpll_location_index(t.m->get_die_info(), t.counter_location(0)),
                              "fpll_index == 0 || fpll_index == 1");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_get_pll_output_counter_location_index(t.m->get_die_info(), nullptr),
                              "pll_output_counter_location != NULL");
}

TEST(FtkClocksRotators, SourceTranslatorsRoundTrip) {
    // DB_MAX_INPUT_PORT_TYPE marks an enum value with no input port, and those values are skipped.
    // Every other value must map back to itself through the reverse lookup.
    for (int v = 0; v < CDB_PLL_DLL_SRC_MAX; ++v) {
        const auto iport = ftk_clocks_get_pll_dll_src_iport_and_index(static_cast<CDB_PLL_DLL_SRC_ENUM>(v));
        if (iport.first != DB_MAX_INPUT_PORT_TYPE) {
            EXPECT_EQ(ftk_clocks_get_pll_dll_src_enum(iport.first, iport.second), v);
        }
    }
    for (int v = 0; v < CDB_PLL_EXTCLK_CNT_SRC_MAX; ++v) {
        const auto iport = ftk_clocks_get_extclk_src_iport_and_index(static_cast<CDB_PLL_EXTCLK_CNT_SRC_ENUM>(v));
        if (iport.first != DB_MAX_INPUT_PORT_TYPE) {
            EXPECT_EQ(ftk_clocks_get_extclk_src_enum(iport.first, iport.second), v);
        }
    }
    // Examples: CNTCLKIN[17] is the DLL's C_CNT_17. CLKIN[1] has no DLL source and returns -1.
    // FPLL1CLKIN[0] is the external clock's FPLL_1. CNTCLKIN[18] is past the last counter and
    // returns -1.
    EXPECT_EQ(ftk_clocks_get_pll_dll_src_enum(DB_IPORT_CNTCLKIN, 17), CDB_PLL_DLL_SRC_C_CNT_17);
    EXPECT_EQ(ftk_clocks_get_pll_dll_src_enum(DB_IPORT_CLKIN, 1), -1);
    EXPECT_EQ(ftk_clocks_get_extclk_src_enum(DB_IPORT_FPLL1CLKIN, 0), CDB_PLL_EXTCLK_CNT_SRC_FPLL_1);
    EXPECT_EQ(ftk_clocks_get_extclk_src_enum(DB_IPORT_CNTCLKIN, 18), -1);
}

namespace {

// Only the destination fields are set, and every other field keeps its default. That is all the
// rotate handlers below read.
AMM_CONNECTION connection(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, unsigned short index) {
    AMM_CONNECTION made;
    made.dst_atom = atom;
    made.dst_port_type = port;
    made.dst_port_index = index;
    return made;
}

}  // namespace

TEST(FtkClocksRotators, SelectorParametersFollowOnlyTheInputTheySelect) {
    struct CASE {
        const char* name;
        DB_INPUT_PORT_TYPE from_port;
        unsigned short from;
        DB_INPUT_PORT_TYPE to_port;
        unsigned short to;
        int clkin_0;
        int clkin_1;
    };
    // Trace for "first": CLKIN[0] moves to CLKIN[3], so the CLKIN_0 parameter, which named CLK_0,
    // becomes CLK_3, and CLKIN_1 stays CLK_1. For "second", CLKIN[1] moves to CASCADEIN[0], so
    // CLKIN_1 becomes CASCADE_CLK. For "neither", CLKIN[2] is not selected, so nothing changes.
    // Both parameters use the CLKIN_0_SRC enum values.
    const CASE cases[] = {
        {"neither", DB_IPORT_CLKIN, 2, DB_IPORT_CLKIN, 3, CDB_PLL_CLKIN_0_SRC_CLK_0, CDB_PLL_CLKIN_0_SRC_CLK_1},
        {"first", DB_IPORT_CLKIN, 0, DB_IPORT_CLKIN, 3, CDB_PLL_CLKIN_0_SRC_CLK_3, CDB_PLL_CLKIN_0_SRC_CLK_1},
        {"second", DB_IPORT_CLKIN, 1, DB_IPORT_CASCADEIN, 0, CDB_PLL_CLKIN_0_SRC_CLK_0,
         CDB_PLL_CLKIN_0_SRC_CASCADE_CLK},
    };
    DESIGN_BUILDER b("sel", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* select = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "sel");
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, b.take());
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new selector takes its first two clock inputs.
        cga_current_interface()->set_enum_data(select, CGA_ENUM_PLL_CLKIN_0_SRC, CDB_PLL_CLKIN_0_SRC_CLK_0);
        cga_current_interface()->set_enum_data(select, CGA_ENUM_PLL_CLKIN_1_SRC, CDB_PLL_CLKIN_0_SRC_CLK_1);
        ftk_clocks_on_rotate_iterm_of_pll_refclk_select(connection(select, c.from_port, c.from),
                                                        connection(select, c.to_port, c.to));
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(select, CGA_ENUM_PLL_CLKIN_0_SRC), c.clkin_0);
        EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(select, CGA_ENUM_PLL_CLKIN_1_SRC), c.clkin_1);
    }
    // A selector input no setting selects cannot be a rotation's target.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_on_rotate_iterm_of_pll_refclk_select(
                                  connection(select, DB_IPORT_CLKIN, 0), connection(select, DB_IPORT_CLKIN, 9)),
                              "clkin_src_enum != CDB_PLL_CLKIN_0_SRC_INVALID");
}

// After the move from CNTCLKIN[0] to CNTCLKIN[4], the DLL source reads C_CNT_4. A move to CLKIN[1]
// has no DLL-source value, as the round-trip test shows, so it fails.
TEST(FtkClocksRotators, DllOutputParameterFollowsItsClockInput) {
    DESIGN_BUILDER b("dll", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_PLL_DLL_OUTPUT, "dll");
    CDB_ATOM_NODE* select = b.add_atom(CDB_ATOM_BASIC_PLL_REFCLK_SELECT, "sel");
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, b.take());
    // The parameter names a counter: a clock input's move leaves it.
    ftk_clocks_on_rotate_iterm_of_pll_dll_output(connection(dll, DB_IPORT_CLKIN, 0), connection(dll, DB_IPORT_CLKIN, 0));
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(dll, CGA_ENUM_PLL_DLL_SRC), CDB_PLL_DLL_SRC_C_CNT_0);
    ftk_clocks_update_pll_dll_output_src_parameter(dll, DB_IPORT_CNTCLKIN, 0, DB_IPORT_CNTCLKIN, 4);
    EXPECT_EQ(FTK_TEST_CLOCK_PLL::enum_of(dll, CGA_ENUM_PLL_DLL_SRC), CDB_PLL_DLL_SRC_C_CNT_4);
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_update_pll_dll_output_src_parameter(dll, DB_IPORT_CNTCLKIN, 4, DB_IPORT_CLKIN, 1),
                              "pll_dll_source_enum != CDB_PLL_DLL_SRC_INVALID");
    // A rotation must stay on one atom, and the selector handler accepts only a selector atom.
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_on_rotate_iterm_of_pll_dll_output(connection(dll, DB_IPORT_CLKIN, 0),
                                                                           connection(select, DB_IPORT_CLKIN, 0)),
                              "old_connection.dst_atom == new_connection.dst_atom");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_on_rotate_iterm_of_pll_refclk_select(connection(dll, DB_IPORT_CLKIN, 0),
                                                                              connection(dll, DB_IPORT_CLKIN, 1)),
                              "old_connection.dst_atom->is_pll_refclk_select()");
}

namespace {

// Counters c0 to c3 on the external-clock output's counter inputs 0 to 3.
struct TERMINAL_DESIGN {
    // The PLL's VCOPH outputs 0, 1 and 2 feed the counter's VCOPH0[0], VCOPH0[1] and VCOPH1[1],
    // and VCOPH1[0] is left open. The swap test needs exactly these pairs.
    TERMINAL_DESIGN() : b("terms", DEV_FAMILY_TORVIK) {
        pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
        counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "cnt");
        b.connect(pll, DB_OPORT_VCOPH, 0, counter, DB_IPORT_VCOPH0, 0, false);
        b.connect(pll, DB_OPORT_VCOPH, 1, counter, DB_IPORT_VCOPH0, 1, false);
        b.connect(pll, DB_OPORT_VCOPH, 2, counter, DB_IPORT_VCOPH1, 1, false);
        out = b.add_atom(CDB_ATOM_BASIC_PLL_EXTCLK_OUTPUT, "out");
        for (unsigned short k = 0; k < 4; ++k) {
            CDB_ATOM_NODE* c = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, ("c" + std::to_string(k)).c_str());
            b.connect(c, DB_OPORT_DIVCLK, 0, out, DB_IPORT_CNTCLKIN, k, false);
            counters.push_back(c);
        }
    }
    // The builder's design is taken by each test, so every test builds its own TERMINAL_DESIGN.
    DESIGN_BUILDER b;
    CDB_ATOM_NODE* pll;
    CDB_ATOM_NODE* counter;
    CDB_ATOM_NODE* out;
    std::vector<CDB_ATOM_NODE*> counters;
};

}  // namespace

// First swap: VCOPH0[0] carries PLL output 0 and VCOPH1[0] has no terminal, so afterwards
// VCOPH1[0] carries output 0 and VCOPH0[0] is disconnected.
TEST(FtkClocksRotators, SwapOfOneTerminalMovesItsSourceAndLeavesItsPlaceEmpty) {
    TERMINAL_DESIGN d;
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    // Only the first exists.
    EXPECT_TRUE(ftk_clocks_swap_iterms(d.counter, DB_IPORT_VCOPH0, 0, DB_IPORT_VCOPH1, 0));
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH1, 0), d.pll);
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_VCOPH1, 0), 0);
    EXPECT_FALSE(cdb_is_connected(d.counter->get_input_term_by_type(DB_IPORT_VCOPH0, 0)));
    // Only the second exists, and the first is left unconnected from before.
    EXPECT_TRUE(ftk_clocks_swap_iterms(d.counter, DB_IPORT_VCOPH0, 0, DB_IPORT_VCOPH1, 0));
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH0, 0), d.pll);
    EXPECT_FALSE(cdb_is_connected(d.counter->get_input_term_by_type(DB_IPORT_VCOPH1, 0)));
    // Both exist: they trade sources.
    EXPECT_TRUE(ftk_clocks_swap_iterms(d.counter, DB_IPORT_VCOPH0, 1, DB_IPORT_VCOPH1, 1));
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_VCOPH0, 1), 2);
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_VCOPH1, 1), 1);
    // Neither exists.
    EXPECT_TRUE(ftk_clocks_swap_iterms(d.counter, DB_IPORT_VCOPH0, 5, DB_IPORT_VCOPH1, 5));
    EXPECT_EQ(d.counter->get_input_term_by_type(DB_IPORT_VCOPH0, 5), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_swap_iterms(nullptr, DB_IPORT_VCOPH0, 0, DB_IPORT_VCOPH1, 0),
                              "atom != NULL");
}

TEST(FtkClocksRotators, RotationOfTerminalsLosesNoneOfThoseItMoves) {
    TERMINAL_DESIGN d;
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    // The terminal is looked up when the move is built, so a move names the connection currently
    // at `from` and its new index `to`.
    auto move = [&](unsigned short from, unsigned short to) {
        return FTK_DB_IPORT_IDX_SWAP_INFO{d.out->get_input_term_by_type(DB_IPORT_CNTCLKIN, from), DB_IPORT_CNTCLKIN, to};
    };
    // In this three-way cycle, c0 goes to index 1, c1 to 2 and c2 to 0. Index 3 is untouched, so
    // nothing is lost and nothing is logged.
    EXPECT_TRUE(ftk_clocks_rotate_iterms(d.out, {move(0, 1), move(1, 2), move(2, 0)}));
    EXPECT_EQ(ftk_test_source_of(d.out, DB_IPORT_CNTCLKIN, 1), d.counters[0]);
    EXPECT_EQ(ftk_test_source_of(d.out, DB_IPORT_CNTCLKIN, 2), d.counters[1]);
    EXPECT_EQ(ftk_test_source_of(d.out, DB_IPORT_CNTCLKIN, 0), d.counters[2]);
    EXPECT_EQ(ftk_test_source_of(d.out, DB_IPORT_CNTCLKIN, 3), d.counters[3]);
    EXPECT_FALSE(t.debug("loses the connection"));

    // A connection that stays where a moved one arrives is dropped, and said so.
    EXPECT_TRUE(ftk_clocks_rotate_iterms(d.out, {move(1, 3)}));
    EXPECT_EQ(ftk_test_source_of(d.out, DB_IPORT_CNTCLKIN, 3), d.counters[0]);
    EXPECT_FALSE(cdb_is_connected(d.out->get_input_term_by_type(DB_IPORT_CNTCLKIN, 1)));
    EXPECT_EQ(d.counters[3]->get_output_term_by_type(DB_OPORT_DIVCLK)->get_number_of_fanout(), 0u);
    EXPECT_TRUE(t.debug("CLOCKS Postproc: out loses the connection of input IPORT_CNTCLKIN[3] to a rotated input"));
}

TEST(FtkClocksRotators, ChangedSourceComesFromTheSameAtom) {
    TERMINAL_DESIGN d;
    FTK_TEST_CLOCK_PLL t(DEV_FAMILY_TORVIK, d.b.take());
    // The source changes from PLL output 0 to output 6 on the same PLL atom.
    EXPECT_TRUE(ftk_clocks_change_iterm_source(d.counter->get_input_term_by_type(DB_IPORT_VCOPH0, 0), DB_OPORT_VCOPH, 6));
    EXPECT_EQ(ftk_test_source_of(d.counter, DB_IPORT_VCOPH0, 0), d.pll);
    EXPECT_EQ(ftk_test_source_index(d.counter, DB_IPORT_VCOPH0, 0), 6);
    EXPECT_EQ(ftk_clocks_post_process_get_source_node(d.counter, DB_IPORT_VCOPH0), d.pll);
    // SHIFTEN has no connection, so no source node is found.
    EXPECT_EQ(ftk_clocks_post_process_get_source_node(d.counter, DB_IPORT_SHIFTEN), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_change_iterm_source(nullptr, DB_OPORT_VCOPH, 0), "iterm != NULL");
}
