// Block-RAM configuration records: which physical control input of an M10K block
// drives each clock, clear and enable input of its RAM slices, read off the placed
// routing, and constant inputs resolved from their coupled inputs.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

#include "fitter/ftk/expert/ftk_u2b_postfit.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cdb/cdb_re_node.h"
#include "host/cut/cut_ram_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/u2b/u2b_config_dr_m10k.h"
#include "tests/support/ftk_test_compile.h"

namespace {

using M10K_TYPE = U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_TYPE;
using ROUTE = std::vector<CDB_RE_TYPE>;  // nearest the RAM first

// LEIM indexes placed at the M10K block's position in the test device; every LEIM index used by a
// case below comes from this list, so the global-id lookup in leim() finds an element.
constexpr int s_leim_indexes[] = {5, 17, 18, 19, 20, 38, 39, 40, 41};

// One M10K block with the LEIMs of the indexes above at its position.
DEV_DEVICE* m10k_device() {
    // A small catalogue part of the DRALEN family, built from scratch so the test controls exactly
    // which blocks and routing elements exist.
    CATALOGUE_BUILDER builder(CATALOGUE_PART{DEV_FAMILY_DRALEN, DEV_PART_GENERIC, 1, "m10k_test", 3, 3});
    // The M10K block sits at position (1, 1, 0), the same position the LEIMs are added at below,
    // so they count as that block's LEIMs.
    builder.add_block(builder.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0);
    for (int index : s_leim_indexes) builder.add_route_element(DEV_ELEMENT_LEIM, 1, 1, 0, index, 1);
    // The caller takes ownership; the fixture holds the result in a unique_ptr.
    return builder.finish();
}

// RAM atoms whose control inputs are driven by one LUT or tied, and their routing.
class M10K_FIXTURE {
public:
    // Members are initialized in declaration order: the device first, then the design, then the
    // LUT driver added to that design, then the routing netlist over the design's atom netlist, so
    // m_design must stay declared before m_driver and m_routing.
    M10K_FIXTURE()
        : m_device(m10k_device()),
          m_design("m10k", DEV_FAMILY_DRALEN),
          m_driver(m_design.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "driver")),
          m_routing(m_design.design()->get_netlist()) {}

    // The die the builder under test reads LEIM global ids from, so it must be the die of this
    // fixture's device.
    const DEV_DIE_INFO* die() const { return m_device->get_die_info(); }

    // Adds a RAM atom whose port A flags are exactly the listed flag indexes (all others false)
    // and records which physical port it occupies; with the defaults it has no flags and sits on
    // port A.
    CDB_ATOM_NODE* add_ram(const char* name, std::initializer_list<int> port_a_flags = {},
                           CDB_RAM_PORT_ENUM physical_port = CDB_RAM_PORT_A) {
        CDB_ATOM_NODE* ram = m_design.add_atom(CDB_ATOM_BASIC_RAM, name);
        // One bit per RAM flag, all cleared, so only the requested flags end up set.
        YTL_BOOL_VECTOR flags(CDB_RAM_FLAG_MAX, false);
        for (int flag : port_a_flags) flags[flag] = true;
        cga_set_ram_flags(cga_current_interface(), ram, false, CDB_RAM_PORT_A, flags);
        CUT_RAM_UTIL::set_physical_port(ram, physical_port);
        return ram;
    }

    // Drives the input from the LUT over a route of routing elements; a LEIM on the
    // route is the die's LEIM of `leim_index`.
    void drive(CDB_ATOM_NODE* ram, DB_INPUT_PORT_TYPE input, const ROUTE& route, int leim_index = -1,
               bool inverted = false) {
        // Connects the LUT's combinational output to the RAM input, optionally inverted; the
        // returned terminal is what the route gets attached to.
        const CDB_ATOM_ITERM* iterm = m_design.connect(m_driver, DB_OPORT_COMBOUT, ram, input, inverted);
        CDB_RE_NODE* nearest = nullptr;
        CDB_RE_NODE* previous = nullptr;
        // Builds a chain of routing nodes in list order, the first one nearest the RAM.
        for (CDB_RE_TYPE type : route) {
            // Only LEIM elements get a real location; every other element type carries
            // DEV_ILLEGAL_GLOBAL_ID, so the lookup can only learn which LEIM is used, not which
            // select.
            const DEV_GLOBAL_ID gid = type == CDB_RE_LEIM_ENUM ? leim(leim_index) : DEV_ILLEGAL_GLOBAL_ID;
            CDB_RE_NODE* node = m_routing.add_node(type, gid);
            // Links each new node to the one before it in the list, the one a step nearer the RAM,
            // so walking back from the RAM input visits the route in list order.
            if (previous != nullptr) m_routing.connect(node, previous);
            if (nearest == nullptr) nearest = node;
            previous = node;
        }
        // An empty route leaves the terminal unrouted; the "not_routed" case relies on this to
        // reach the "re_iterm != NULL" check.
        if (!route.empty()) m_routing.route_atom_input(iterm, nearest);
    }
    // Creates the input terminal with no driver, which differs from ABSENT, where no terminal is
    // created at all.
    void leave_unused(CDB_ATOM_NODE* ram, DB_INPUT_PORT_TYPE input) { m_design.input(ram, input); }
    void tie(CDB_ATOM_NODE* ram, DB_INPUT_PORT_TYPE input, bool to_gnd) {
        if (to_gnd) {
            m_design.tie_to_gnd(ram, input);
        } else {
            m_design.tie_to_vcc(ram, input);
        }
    }

private:
    // Global id of the LEIM at the block's position with the given index; it resolves only for
    // indexes listed in s_leim_indexes.
    DEV_GLOBAL_ID leim(int index) const {
        return m_device->get_die_info()->get_dygr_die_info()->get_route_info()->get_global_id(DEV_ELEMENT_LEIM, 1, 1,
                                                                                               0, index);
    }

    // Owns the device built by m10k_device(), so it outlives every lookup made through die().
    std::unique_ptr<DEV_DEVICE> m_device;
    DESIGN_BUILDER m_design;
    // The single LUT that drives every routed input of every RAM in a fixture.
    CDB_ATOM_NODE* m_driver;
    CDB_RE_NETLIST m_routing;
};

// Clock and clear route: M10K input, then a global/local select, then a LEIM; the error cases
// below expect the lookup to check each of these steps in turn.
const ROUTE s_leim_clock = {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIM_ENUM};
// Same route as s_leim_clock, but with a row clock select in place of the LEIM, so no LEIM index
// is needed.
const ROUTE s_row_clock = {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_ROWCLKSEL};
// Clock enable route: a LEIM select directly behind the M10K input, then the LEIM whose index
// picks the result.
const ROUTE s_enable = {CDB_RE_M10K_INPUT, CDB_RE_LEIMSEL, CDB_RE_LEIM_ENUM};
// Read and write enable route of four elements; the cases expect both the last element to be a
// LEIM and the LEIM index to match the input.
const ROUTE s_leim_read_write = {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIMSEL, CDB_RE_LEIM_ENUM};

// UNUSED: a terminal that is not connected; ABSENT: no terminal at all.
enum DRIVE { DRIVEN, TIED_VCC, TIED_GND, UNUSED, ABSENT };

// One lookup of one RAM input; fields that the chosen drive does not use (route, LEIM index,
// inversion) are ignored.
struct LOOKUP_CASE {
    const char* name;
    DB_INPUT_PORT_TYPE input;
    DRIVE drive;
    ROUTE route;
    // Index into s_leim_indexes values, used only when the route contains a LEIM; -1 otherwise.
    int leim_index;
    bool inverted;
    // Port A flag indexes set on the RAM before the lookup.
    std::vector<int> port_a_flags;
    CDB_RAM_PORT_ENUM physical_port;
    int expected_type;           // when there is no error
    // Text of the internal assertion the lookup must fail with; when set, expected_type is not
    // checked.
    const char* internal_error = nullptr;
};

// Lets gtest print a failing parameter by its case name instead of as raw bytes.
void PrintTo(const LOOKUP_CASE& c, std::ostream* out) { *out << c.name; }

class FtkU2bM10kLookup : public testing::TestWithParam<LOOKUP_CASE> {};

}  // namespace

TEST_P(FtkU2bM10kLookup, TypeOfOneInput) {
    const LOOKUP_CASE& c = GetParam();
    FTK_TEST_CAPTURE capture;
    M10K_FIXTURE fixture;
    // Added with no flags; the case's own flags are written just below, after the physical port
    // has been set.
    CDB_ATOM_NODE* ram = fixture.add_ram("ram", {}, c.physical_port);
    YTL_BOOL_VECTOR flags(CDB_RAM_FLAG_MAX, false);
    for (int flag : c.port_a_flags) flags[flag] = true;
    // Sets exactly the case's port A flags, replacing the all-false vector written by add_ram.
    cga_set_ram_flags(cga_current_interface(), ram, false, CDB_RAM_PORT_A, flags);
    if (c.drive == DRIVEN) {
        fixture.drive(ram, c.input, c.route, c.leim_index, c.inverted);
    } else if (c.drive == UNUSED) {
        fixture.leave_unused(ram, c.input);
    } else if (c.drive != ABSENT) {
        fixture.tie(ram, c.input, c.drive == TIED_GND);
    }
    // Built after the netlist and routing are complete, because the lookup reads the placed
    // routing of the RAM's input terminal.
    FTK_U2B_M10K_CFG_BUILDER builder(fixture.die());

    if (c.internal_error != nullptr) {
        // The lookup is expected to stop at the given assertion rather than return a type.
        FTK_EXPECT_INTERNAL_ERROR(builder.lookup_m10k_input_type(ram, c.input), c.internal_error);
    } else {
        EXPECT_EQ(builder.lookup_m10k_input_type(ram, c.input), c.expected_type);
    }
}

// The name generator turns each case name into the test name, so names must stay unique and
// consist only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FtkU2bM10kLookup,
    testing::Values(
        LOOKUP_CASE{"clock_through_leim", DB_IPORT_CLK0, DRIVEN, s_leim_clock, 17, false, {}, CDB_RAM_PORT_A, 24},
        LOOKUP_CASE{"inverted_clock_through_leim", DB_IPORT_CLK0, DRIVEN, s_leim_clock, 17, true, {}, CDB_RAM_PORT_A,
                    26},
        LOOKUP_CASE{"clock_through_row_clock", DB_IPORT_CLK0, DRIVEN, s_row_clock, -1, true, {}, CDB_RAM_PORT_A, 27},
        LOOKUP_CASE{"constant_clock_1", DB_IPORT_CLK1, TIED_GND, {}, -1, false, {}, CDB_RAM_PORT_A, 54},
        LOOKUP_CASE{"clear_through_leim", DB_IPORT_CLR0, DRIVEN, s_leim_clock, 17, true, {}, CDB_RAM_PORT_A, 2},
        LOOKUP_CASE{"clear_tied_to_vcc", DB_IPORT_CLR0, TIED_VCC, {}, -1, false, {}, CDB_RAM_PORT_A, 2},
        LOOKUP_CASE{"clear_tied_to_gnd", DB_IPORT_CLR0, TIED_GND, {}, -1, false, {}, CDB_RAM_PORT_A, 0},
        LOOKUP_CASE{"clear_1_through_row_clock", DB_IPORT_CLR1, DRIVEN, s_row_clock, -1, true, {}, CDB_RAM_PORT_A,
                    31},
        LOOKUP_CASE{"enable_0_leim_19", DB_IPORT_ENA0, DRIVEN, s_enable, 19, true, {}, CDB_RAM_PORT_A, 19},
        LOOKUP_CASE{"enable_1_leim_18", DB_IPORT_ENA1, DRIVEN, s_enable, 18, false, {}, CDB_RAM_PORT_A, 44},
        LOOKUP_CASE{"enable_2_leim_39", DB_IPORT_ENA2, DRIVEN, s_enable, 39, false, {}, CDB_RAM_PORT_A, 21},
        LOOKUP_CASE{"enable_3_leim_40", DB_IPORT_ENA3, DRIVEN, s_enable, 40, true, {}, CDB_RAM_PORT_A, 50},
        LOOKUP_CASE{"constant_enable", DB_IPORT_ENA0, TIED_GND, {}, -1, false, {}, CDB_RAM_PORT_A, 56},
        LOOKUP_CASE{"write_enable_a_leim_38", DB_IPORT_PORTAWE, DRIVEN, s_leim_read_write, 38, false, {},
                    CDB_RAM_PORT_A, 11},
        LOOKUP_CASE{"read_enable_a_row_clock", DB_IPORT_PORTARE, DRIVEN, s_row_clock, -1, true, {}, CDB_RAM_PORT_A,
                    9},
        LOOKUP_CASE{"write_enable_b_leim_17", DB_IPORT_PORTBWE, DRIVEN, s_leim_read_write, 17, false, {},
                    CDB_RAM_PORT_A, 39},
        LOOKUP_CASE{"read_enable_b_leim_41", DB_IPORT_PORTBRE, DRIVEN, s_leim_read_write, 41, true, {},
                    CDB_RAM_PORT_A, 35},
        LOOKUP_CASE{"constant_write_enable", DB_IPORT_PORTAWE, TIED_VCC, {}, -1, false, {}, CDB_RAM_PORT_A, 57},
        LOOKUP_CASE{"unused_input", DB_IPORT_CLK0, UNUSED, {}, -1, false, {}, CDB_RAM_PORT_A, 58},
        LOOKUP_CASE{"absent_input", DB_IPORT_PORTBWE, ABSENT, {}, -1, false, {31}, CDB_RAM_PORT_A, 58},
        // Single-port RAMs: swapped clocks and clears, and port B's enables on port B.
        LOOKUP_CASE{"single_port_clock_swapped", DB_IPORT_CLK0, DRIVEN, s_leim_clock, 17, false, {31, 52},
                    CDB_RAM_PORT_A, 52},
        LOOKUP_CASE{"single_port_clear_swapped", DB_IPORT_CLR0, DRIVEN, s_row_clock, -1, true, {31, 53},
                    CDB_RAM_PORT_A, 31},
        LOOKUP_CASE{"single_port_on_b_write_enable", DB_IPORT_PORTAWE, DRIVEN, s_leim_read_write, 38, false, {31},
                    CDB_RAM_PORT_B, 38},
        LOOKUP_CASE{"single_port_clock_1_swapped", DB_IPORT_CLK1, DRIVEN, s_leim_clock, 17, false, {31, 52},
                    CDB_RAM_PORT_A, 0, "clock1 should not be flipped"},
        LOOKUP_CASE{"single_port_port_b_input", DB_IPORT_PORTBWE, DRIVEN, s_leim_read_write, 17, false, {31},
                    CDB_RAM_PORT_A, 0, "unexpected port type"},
        LOOKUP_CASE{"not_routed", DB_IPORT_CLK0, DRIVEN, {}, -1, false, {}, CDB_RAM_PORT_A, 0, "re_iterm != NULL"},
        LOOKUP_CASE{"first_element_not_m10k_input", DB_IPORT_CLK0, DRIVEN,
                    {CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIM_ENUM}, 17, false, {},
                    CDB_RAM_PORT_A, 0, "previous_re_type1 == CDB_RE_M10K_INPUT"},
        LOOKUP_CASE{"clock_through_leim_select", DB_IPORT_CLK0, DRIVEN, s_enable, 17, false, {}, CDB_RAM_PORT_A, 0,
                    "previous_re_type2 == CDB_RE_GLOBAL_LOCAL_SEL"},
        LOOKUP_CASE{"clock_from_neither", DB_IPORT_CLK0, DRIVEN,
                    {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIMSEL}, -1, false, {}, CDB_RAM_PORT_A, 0,
                    "previous_re_type3 == CDB_RE_ROWCLKSEL"},
        LOOKUP_CASE{"short_route", DB_IPORT_CLK0, DRIVEN, {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL}, -1, false, {},
                    CDB_RAM_PORT_A, 0, "previous_node3 != NULL"},
        LOOKUP_CASE{"enable_through_global_select", DB_IPORT_ENA0, DRIVEN, s_leim_clock, 18, false, {},
                    CDB_RAM_PORT_A, 0, "previous_re_type2 == CDB_RE_LEIMSEL"},
        LOOKUP_CASE{"enable_from_row_clock", DB_IPORT_ENA0, DRIVEN,
                    {CDB_RE_M10K_INPUT, CDB_RE_LEIMSEL, CDB_RE_ROWCLKSEL}, -1, false, {}, CDB_RAM_PORT_A, 0,
                    "previous_re_type3 == CDB_RE_LEIM_ENUM"},
        LOOKUP_CASE{"enable_from_other_leim", DB_IPORT_ENA0, DRIVEN, s_enable, 5, false, {}, CDB_RAM_PORT_A, 0,
                    "iterm_is_constant"},
        LOOKUP_CASE{"write_enable_from_other_leim", DB_IPORT_PORTAWE, DRIVEN, s_leim_read_write, 5, false, {},
                    CDB_RAM_PORT_A, 0, "re_index == 38"},
        LOOKUP_CASE{"write_enable_select_from_row_clock", DB_IPORT_PORTAWE, DRIVEN,
                    {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIMSEL, CDB_RE_ROWCLKSEL}, -1, false, {},
                    CDB_RAM_PORT_A, 0, "previous_re_type4 == CDB_RE_LEIM_ENUM"},
        LOOKUP_CASE{"write_enable_select_undriven", DB_IPORT_PORTAWE, DRIVEN,
                    {CDB_RE_M10K_INPUT, CDB_RE_GLOBAL_LOCAL_SEL, CDB_RE_LEIMSEL}, -1, false, {}, CDB_RAM_PORT_A, 0,
                    "previous_node4 != NULL"},
        LOOKUP_CASE{"read_enable_from_leim", DB_IPORT_PORTARE, DRIVEN, s_leim_clock, 20, false, {}, CDB_RAM_PORT_A,
                    0, "iterm_is_constant"}),
    [](const testing::TestParamInfo<LOOKUP_CASE>& info) { return std::string(info.param.name); });

namespace {

// One resolution of a constant input: the input starts out holding `constant`, and its coupled
// input holds `coupled`; both are raw port-info type values.
struct COUPLING_CASE {
    DB_INPUT_PORT_TYPE input;
    int constant;
    int coupled;
    // For example, ENA0 holding 57 with a coupled input of 44 is expected to become 17, while CLK0
    // holding 57 is expected to keep 57.
    int expected_type;
    const char* internal_error;
};

// Cases have no names, so failures print the three numbers that identify them.
void PrintTo(const COUPLING_CASE& c, std::ostream* out) {
    *out << "input " << c.input << " constant " << c.constant << " coupled " << c.coupled;
}

class FtkU2bM10kCoupling : public testing::TestWithParam<COUPLING_CASE> {};

// Assertion expected when ENA0's coupled input holds a type that the resolution does not accept.
constexpr const char* s_ce0_b_expected =
    "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_CE0_LEIMCE01 || "
    "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_CE0_LEIMCE01_INV || coupled_port_unused";
// Assertion expected when PORTAWE's coupled input holds a type outside the accepted pair.
constexpr const char* s_we_b_expected =
    "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_WE_LEIMWE1_INV || "
    "coupled_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::B_WE_LEIMWE1";

}  // namespace

TEST_P(FtkU2bM10kCoupling, ResolvesAConstantFromItsCoupledInput) {
    const COUPLING_CASE& c = GetParam();
    FTK_TEST_CAPTURE capture;
    U2B_CFG_DR_M10K_SLICE_PORT_INFO info;
    // The input must already hold the constant before resolution; the error cases show the current
    // value must be GND or VCC.
    info.set_input_port(c.input, static_cast<M10K_TYPE>(c.constant));
    // No die is given: resolving from the coupled type needs no routing, so these cases never
    // touch the device.
    FTK_U2B_M10K_CFG_BUILDER builder(nullptr);
    // Wrapped in a lambda so the same call can either run directly or be passed to the
    // internal-error macro.
    auto resolve = [&]() {
        builder.fill_port_info_based_on_coupled_port(&info, static_cast<M10K_TYPE>(c.constant), c.input,
                                                     static_cast<M10K_TYPE>(c.coupled));
    };
    if (c.internal_error != nullptr) {
        FTK_EXPECT_INTERNAL_ERROR(resolve(), c.internal_error);
    } else {
        resolve();
        // Only the resolved input is checked; the coupled type is passed in by value and is not
        // stored on info.
        EXPECT_EQ(info.get_input_port(c.input), c.expected_type);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, FtkU2bM10kCoupling,
    testing::Values(COUPLING_CASE{DB_IPORT_ENA0, 57, 44, 17, nullptr},
                    COUPLING_CASE{DB_IPORT_ENA0, 56, 46, 19, nullptr},
                    COUPLING_CASE{DB_IPORT_ENA0, 57, 58, 16, nullptr},
                    COUPLING_CASE{DB_IPORT_ENA0, 56, 47, 18, nullptr},
                    COUPLING_CASE{DB_IPORT_ENA1, 56, 16, 47, nullptr},
                    COUPLING_CASE{DB_IPORT_ENA3, 57, 23, 48, nullptr},
                    COUPLING_CASE{DB_IPORT_PORTAWE, 56, 58, 13, nullptr},
                    COUPLING_CASE{DB_IPORT_PORTAWE, 57, 42, 11, nullptr},
                    COUPLING_CASE{DB_IPORT_PORTBRE, 57, 5, 33, nullptr},
                    COUPLING_CASE{DB_IPORT_PORTBWE, 56, 12, 41, nullptr},
                    // Clocks and clears are not resolved.
                    COUPLING_CASE{DB_IPORT_CLK0, 57, 58, 57, nullptr},
                    COUPLING_CASE{DB_IPORT_ENA0, 57, 16, 0, s_ce0_b_expected},
                    COUPLING_CASE{DB_IPORT_PORTAWE, 57, 10, 0, s_we_b_expected},
                    COUPLING_CASE{DB_IPORT_ENA0, 58, 44, 0,
                                  "(current_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::GND) || "
                                  "(current_port_info == U2B_CFG_DR_M10K_SLICE_PORT_INFO::VCC)"},
                    COUPLING_CASE{DB_IPORT_ENA0, 57, 59, 0,
                                  "coupled_port_info != U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID"}));

// Slice 1's clock enable 0 is tied to VCC; slice 0's clock enable 1 comes from LEIM 18.
TEST(FtkU2bM10kRecord, ConstantClockEnableFollowsTheOtherSlice) {
    // Two RAMs in one record: slice 0 drives clock enable 1 through LEIM 18, and slice 1 ties
    // clock enable 0 high.
    FTK_TEST_CAPTURE capture;
    M10K_FIXTURE fixture;
    CDB_ATOM_NODE* first = fixture.add_ram("first");
    CDB_ATOM_NODE* second = fixture.add_ram("second");
    fixture.drive(first, DB_IPORT_ENA1, s_enable, 18);
    fixture.tie(second, DB_IPORT_ENA0, false);
    // An unused input drives nothing, also after the driven one: the coupled type stays.
    fixture.leave_unused(second, DB_IPORT_ENA1);
    U2B_CONFIG_DR_M10K record;
    // Slices are assigned explicitly; both adds must succeed, or the record would hold only one
    // atom.
    ASSERT_TRUE(record.add_atom_to_config(first, 0));
    ASSERT_TRUE(record.add_atom_to_config(second, 1));

    // Fills every slice's input types from the placed routing, then resolves constants from their
    // coupled inputs.
    FTK_U2B_M10K_CFG_BUILDER(fixture.die()).fill_in_config_data(&record);

    // The tied input of slice 1 takes its type from slice 0's driven enable rather than staying a
    // plain VCC.
    EXPECT_EQ(record.get_slice_port_info(1)->get_input_port(DB_IPORT_ENA0),
              U2B_CFG_DR_M10K_SLICE_PORT_INFO::A_CE0_LEIMCE01);
    // The driven enable keeps its looked-up value, the same 44 that the "enable_1_leim_18" lookup
    // case expects.
    EXPECT_EQ(record.get_slice_port_info(0)->get_input_port(DB_IPORT_ENA1), 44);
    // All other slice 1 inputs, whether left unused (ENA1) or never created, are expected to read
    // as UNUSED.
    for (DB_INPUT_PORT_TYPE input : {DB_IPORT_CLK0, DB_IPORT_CLK1, DB_IPORT_CLR0, DB_IPORT_CLR1, DB_IPORT_ENA1,
                                     DB_IPORT_ENA2, DB_IPORT_ENA3, DB_IPORT_PORTAWE, DB_IPORT_PORTARE,
                                     DB_IPORT_PORTBWE, DB_IPORT_PORTBRE}) {
        EXPECT_EQ(record.get_slice_port_info(1)->get_input_port(input), U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED);
    }
}

TEST(FtkU2bM10kRecord, TwoDrivenClockEnablesOfAGroupLeaveAConstantUnresolvable) {
    FTK_TEST_CAPTURE capture;
    M10K_FIXTURE fixture;
    CDB_ATOM_NODE* first = fixture.add_ram("first");
    CDB_ATOM_NODE* second = fixture.add_ram("second");
    // Both RAMs drive clock enables from LEIM 18, while the first RAM also ties its ENA1 to VCC.
    fixture.drive(first, DB_IPORT_ENA0, s_enable, 18);
    fixture.tie(first, DB_IPORT_ENA1, false);
    fixture.drive(second, DB_IPORT_ENA1, s_enable, 18);
    U2B_CONFIG_DR_M10K record;
    ASSERT_TRUE(record.add_atom_to_config(first, 0));
    ASSERT_TRUE(record.add_atom_to_config(second, 1));

    // The constant cannot be matched to a usable coupled type, so filling the record is expected
    // to hit the same assertion as the last coupling case.
    FTK_EXPECT_INTERNAL_ERROR(FTK_U2B_M10K_CFG_BUILDER(fixture.die()).fill_in_config_data(&record),
                              "coupled_port_info != U2B_CFG_DR_M10K_SLICE_PORT_INFO::M10K_INPUT_PORT_INVALID");
}

namespace {

// One run of record creation over two RAMs under a pair of settings and a device family.
struct CREATE_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    // Value of the "ftk_dr_m10k_u2b_supports_packed_mode" setting.
    bool packed;
    // Value of the "ftk_dr_m10k_create_config" setting.
    bool create;
    // Marks the first RAM single-port and places it on physical port B; when false it is placed on
    // port A with no flags.
    bool first_single_port_on_b;
    bool second_single_port_on_b;
    int expected_records;       // with the atoms' slices below
    int first_slice;
    int second_slice;
    // When set, record creation is expected to fail with this assertion and nothing else is
    // checked.
    const char* internal_error = nullptr;
};

void PrintTo(const CREATE_CASE& c, std::ostream* out) { *out << c.name; }

class FtkU2bM10kCreate : public testing::TestWithParam<CREATE_CASE> {};

}  // namespace

// Two RAMs placed in the first M10K block of the default device.
TEST_P(FtkU2bM10kCreate, RecordsPerBlockOrPerRam) {
    const CREATE_CASE& c = GetParam();
    DESIGN_BUILDER design("m10k_records", c.family);
    for (const char* name : {"first", "second"}) {
        // Names are compared as strings, since comparing the two char pointers would not reliably
        // tell the literals apart.
        const bool on_b = name == std::string("first") ? c.first_single_port_on_b : c.second_single_port_on_b;
        CDB_ATOM_NODE* ram = design.add_atom(CDB_ATOM_BASIC_RAM, name);
        YTL_BOOL_VECTOR flags(CDB_RAM_FLAG_MAX, false);
        // Only RAMs placed on port B are marked single-port; a RAM on port A gets no flags.
        flags[CDB_RAM_FLAG_SINGLE_PORT] = on_b;
        cga_set_ram_flags(cga_current_interface(), ram, false, CDB_RAM_PORT_A, flags);
        CUT_RAM_UTIL::set_physical_port(ram, on_b ? CDB_RAM_PORT_B : CDB_RAM_PORT_A);
    }
    // The compile takes ownership of the built design, so it is read back below through the
    // environment's netlist, not the builder.
    FTK_TEST_COMPILE compile(c.family, design.take());
    compile.set_setting("ftk_dr_m10k_u2b_supports_packed_mode", c.packed ? "on" : "off");
    compile.set_setting("ftk_dr_m10k_create_config", c.create ? "on" : "off");
    // Setup must follow the settings so they are in effect when the builder reads them.
    FITCC_ENV* env = compile.setup();
    const DYGR_PLACE_INFO* place_info = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
    // Location of the first M10K block; the assertion stops the test if the default device has
    // none.
    const DEV_GLOBAL_ID m10k = place_info->get_global_id(DEV_ELEMENT_M10K, 0);
    ASSERT_NE(m10k, DEV_ILLEGAL_GLOBAL_ID);
    const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
    CDB_ATOM_NODE* first = netlist->find_node_by_name(netlist->get_name_table()->find("first"));
    CDB_ATOM_NODE* second = netlist->find_node_by_name(netlist->get_name_table()->find("second"));
    // Both RAMs are forced into the same block, so packing can place them together in one record.
    first->set_location_index(static_cast<int>(m10k));
    second->set_location_index(static_cast<int>(m10k));
    FTK_U2B_POSTFIT builder(env);

    if (c.internal_error != nullptr) {
        // Creation is expected to abort, for instance when both RAMs claim the same slice; the
        // early return skips the record checks.
        FTK_EXPECT_INTERNAL_ERROR(builder.create_u2b_config_for_m10k(), c.internal_error);
        return;
    }
    builder.create_u2b_config_for_m10k();

    const U2B_CONFIG_DB* db = env->get_u2b_config_db();
    // Counts only DR M10K records: 1 when packed, 2 when each RAM gets its own, 0 when switched
    // off or for the other family.
    EXPECT_EQ(db->count_configs_of_type(U2B_CONFIG_TYPE_DR_M10K), size_t(c.expected_records));
    // With no records, lookup_config would have nothing to return for the atoms.
    if (c.expected_records == 0) return;
    const U2B_CONFIG_DR_M10K* first_record = db->lookup_config(first)->get_dr_m10k_config();
    const U2B_CONFIG_DR_M10K* second_record = db->lookup_config(second)->get_dr_m10k_config();
    ASSERT_NE(first_record, nullptr);
    ASSERT_NE(second_record, nullptr);
    // When packed, both atoms share one record at slices 0 and 1; unpacked, each sits in slice 0
    // of its own record.
    EXPECT_EQ(first_record->get_slice_atom(c.first_slice), first);
    EXPECT_EQ(second_record->get_slice_atom(c.second_slice), second);
    // No input is connected on these RAMs, so clock enable 0 of the first slice is expected to
    // read as UNUSED.
    EXPECT_EQ(first_record->get_slice_port_info(c.first_slice)->get_input_port(DB_IPORT_ENA0),
              U2B_CFG_DR_M10K_SLICE_PORT_INFO::UNUSED);
}

// The packed cases expect the first RAM in slice 0 and the second in slice 1 whichever port each
// uses; two port A RAMs packed together fail to share a block.
INSTANTIATE_TEST_SUITE_P(
    Settings, FtkU2bM10kCreate,
    testing::Values(
        CREATE_CASE{"packed_second_on_port_b", DEV_FAMILY_DRALEN, true, true, false, true, 1, 0, 1, nullptr},
        CREATE_CASE{"packed_first_always_slice_0", DEV_FAMILY_DRALEN, true, true, true, true, 1, 0, 1, nullptr},
        CREATE_CASE{"unpacked_one_record_per_ram", DEV_FAMILY_DRALEN, false, true, false, true, 2, 0, 0, nullptr},
        CREATE_CASE{"switched_off", DEV_FAMILY_DRALEN, true, false, false, true, 0, 0, 0, nullptr},
        CREATE_CASE{"torvik_has_none", DEV_FAMILY_TORVIK, true, true, false, true, 0, 0, 0, nullptr},
        CREATE_CASE{"packed_two_rams_on_one_slice", DEV_FAMILY_DRALEN, true, true, false, false, 0, 0, 0,
                    "record->add_atom_to_config(atom, slice)"}),
    [](const testing::TestParamInfo<CREATE_CASE>& info) { return std::string(info.param.name); });
