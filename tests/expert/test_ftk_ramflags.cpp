// RAM physical-port flags: each RAM atom's physical-mode flags of both ports, derived
// from its logical flags, its placement on a physical port and the clock and clear
// exchanges.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <set>
#include <string>

#include "fitter/ftk/expert/ftk_expert.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cut/cut_ram_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_compile.h"

namespace {

using FLAGS = std::set<int>;

// Holds the logical flags of both ports and the physical flags stored on both ports before
// processing. It also holds the port the RAM is placed on and the physical flags expected on each
// port afterwards.
struct RAM_FLAG_CASE {
    const char* name;
    FLAGS logical_a;
    FLAGS logical_b;
    FLAGS stored_pa;
    FLAGS stored_pb;
    CDB_RAM_PORT_ENUM physical_port;
    FLAGS expected_pa;
    FLAGS expected_pb;
};

void PrintTo(const RAM_FLAG_CASE& c, std::ostream* out) { *out << c.name; }

// Builds a vector of the given size with each listed index set to true.
YTL_BOOL_VECTOR to_vector(const FLAGS& flags, unsigned size) {
    YTL_BOOL_VECTOR vector(size, false);
    for (int flag : flags) vector[flag] = true;
    return vector;
}

// This is the reverse of to_vector, so flag vectors can be compared as sets and printed when they
// differ.
FLAGS to_set(const YTL_BOOL_VECTOR& vector) {
    FLAGS flags;
    for (unsigned i = 0; i < vector.size(); ++i) {
        if (vector.test(static_cast<int>(i))) flags.insert(static_cast<int>(i));
    }
    return flags;
}

void store(CDB_ATOM_NODE* ram, bool physical, CDB_RAM_PORT_ENUM port, const FLAGS& flags) {
    // Physical and logical flag vectors have different lengths, bounded by their own MAX values.
    const unsigned size = physical ? unsigned(CDB_RAM_PHYSICAL_MODE_MAX) : unsigned(CDB_RAM_FLAG_MAX);
    ASSERT_TRUE(cga_set_ram_flags(cga_current_interface(), ram, physical, port, to_vector(flags, size)));
}

// Uses EXPECT rather than ASSERT, because gtest's ASSERT can only return from a void function.
FLAGS physical_flags(const CDB_ATOM_NODE* ram, CDB_RAM_PORT_ENUM port) {
    YTL_BOOL_VECTOR flags;
    EXPECT_TRUE(cga_get_ram_flags(cga_current_interface(), ram, true, port, flags));
    return to_set(flags);
}

class FtkRamFlags : public testing::TestWithParam<RAM_FLAG_CASE> {};

}  // namespace

// Worked cases: with nothing set, each port gets {0, 2, 14, 16}, the first flag of each of the
// four encoded pairs. In dual_port_without_exchange, logical 24 on port A gives 1 instead of 0,
// and logical 26 on port B gives 3 instead of 2. The stored physical 5 on A survives. In
// port_a_clear_exchange, logical 62 on A turns 14 and 16 into 15 and 17 on A only.
TEST_P(FtkRamFlags, DerivesThePhysicalFlagsOfBothPorts) {
    const RAM_FLAG_CASE& c = GetParam();
    DESIGN_BUILDER builder("ram_flags", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    store(ram, false, CDB_RAM_PORT_A, c.logical_a);
    store(ram, false, CDB_RAM_PORT_B, c.logical_b);
    store(ram, true, CDB_RAM_PORT_A, c.stored_pa);
    store(ram, true, CDB_RAM_PORT_B, c.stored_pb);
    // The physical port is set on the builder's atom before the compile takes the design.
    ASSERT_TRUE(CUT_RAM_UTIL::set_physical_port(ram, c.physical_port));
    // The LUT is a bystander. Its count of bool keys, taken after setup, must be unchanged by the
    // processing.
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, builder.take());
    FITCC_ENV* env = compile.setup();
    // Atoms are looked up again in the environment after setup; the builder's pointers are not
    // used past this point.
    lut = ftk_test_env_atom(env, "lut");
    const size_t lut_bool_keys = cga_current_interface()->get_bool_keys(lut).size();

    FTK_EXPERT expert(env);
    expert.process_ram_physical_mode();

    ram = ftk_test_env_atom(env, "ram");
    EXPECT_EQ(physical_flags(ram, CDB_RAM_PORT_A), c.expected_pa);
    EXPECT_EQ(physical_flags(ram, CDB_RAM_PORT_B), c.expected_pb);
    YTL_BOOL_VECTOR logical;
    ASSERT_TRUE(cga_get_ram_flags(cga_current_interface(), ram, false, CDB_RAM_PORT_A, logical));
    // The logical flags of port A must come through the processing unchanged.
    EXPECT_EQ(to_set(logical), c.logical_a);
    EXPECT_EQ(cga_current_interface()->get_bool_keys(lut).size(), lut_bool_keys);
    expert.fitter_post_cleanup();
}

// Physical flags 0/1, 2/3, 14/15 and 16/17 encode logical 24, 26, 25 and 27; physical 4
// to 13 are only ever set, by logical 65 to 72 (12 and 13 by 69 and 70).
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkRamFlags,
    testing::Values(
        RAM_FLAG_CASE{"dual_port_without_exchange", {24, 60, 65, 69}, {26, 60, 71}, {5}, {}, CDB_RAM_PORT_A,
                      {1, 2, 4, 5, 8, 12, 14, 16}, {0, 3, 10, 14, 16}},
        RAM_FLAG_CASE{"nothing_set_still_writes_both_ports", {}, {}, {}, {}, CDB_RAM_PORT_A, {0, 2, 14, 16},
                      {0, 2, 14, 16}},
        // Port A's flags go to port B; A is cleared, so only port B exchanges.
        RAM_FLAG_CASE{"single_port_placed_on_b", {24, 31, 59, 66}, {}, {7}, {9}, CDB_RAM_PORT_B, {7},
                      {0, 3, 4, 8, 14, 16}},
        RAM_FLAG_CASE{"single_port_placed_on_a_keeps_port_b", {24, 31, 65}, {26}, {}, {9, 1}, CDB_RAM_PORT_A,
                      {1, 2, 4, 14, 16}, {1, 9}},
        // With 4 and 54, port A's flags also configure port B and its exchanges follow A's.
        RAM_FLAG_CASE{"single_port_on_a_also_configures_b", {4, 25, 31, 54, 59, 67}, {}, {}, {11}, CDB_RAM_PORT_A,
                      {1, 3, 7, 15, 16}, {1, 3, 7, 10, 15, 16}},
        RAM_FLAG_CASE{"mode_1_and_54_add_port_a_to_port_b", {1, 26, 54, 67}, {65}, {}, {}, CDB_RAM_PORT_A,
                      {0, 2, 6, 14, 16}, {0, 3, 4, 6, 14, 16}},
        // Both flags of the couple 4/5 set: the first is cleared.
        RAM_FLAG_CASE{"port_a_clock_exchange", {24, 26, 59, 65, 66}, {60}, {5}, {}, CDB_RAM_PORT_A,
                      {0, 2, 5, 14, 16}, {0, 2, 14, 16}},
        RAM_FLAG_CASE{"port_b_clock_exchange_moves_12_to_13", {70}, {59, 69}, {}, {}, CDB_RAM_PORT_A,
                      {0, 2, 9, 13, 14, 16}, {1, 3, 9, 13, 14, 16}},
        RAM_FLAG_CASE{"port_a_clear_exchange", {62}, {}, {}, {}, CDB_RAM_PORT_A, {0, 2, 15, 17}, {0, 2, 14, 16}},
        RAM_FLAG_CASE{"port_b_clear_exchange_needs_20", {}, {20, 62}, {}, {}, CDB_RAM_PORT_A, {0, 2, 14, 16},
                      {0, 2, 15, 17}},
        RAM_FLAG_CASE{"port_b_input_clear_kept_without_20", {}, {62}, {}, {}, CDB_RAM_PORT_A, {0, 2, 14, 16},
                      {0, 2, 14, 17}}),
    [](const testing::TestParamInfo<RAM_FLAG_CASE>& info) { return std::string(info.param.name); });
