// The I/O bank utility on small devices whose banks the I/O module builds: quadrant
// boxes from the clock regions, each bank's quadrant, edge, edge position and speed,
// the bank queries and the utility's life with the periphery placement utility.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_io_blocks.h"
#include "host/dev/dev_pad_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Tile coordinates run from 0 to GRID - 1, which is 11. QUARTERS splits the grid between 5 and 6
// in each direction.
const int GRID = 12;
// A pad with this speed gets no speed-class data. Its bank is then expected to read as
// FTK_IO_SPEED_DEFAULT.
const int NO_SPEED = -1;

// bank indexes plan.banks. x and y pick the tile.
struct PAD_PLAN {
    int bank;
    int x;
    int y;
    int speed_class;
    // The pad says it lies on no edge.
    bool no_edge = false;
};

// Region corners are inclusive, so (0, 0, 5, 5) covers 6 x 6 tiles.
struct REGION_PLAN {
    const char* name;
    int x0, y0, x1, y1;
};

// The four quarters of the grid, listed in an order unlike the quadrants' own.
const std::vector<REGION_PLAN> QUARTERS = {
    {"Q_SE", 6, 0, 11, 5}, {"Q_NE", 6, 6, 11, 11}, {"Q_SW", 0, 0, 5, 5}, {"Q_NW", 0, 6, 5, 11}};

// Regions default to the four quarters, and a plan replaces them only to test other quadrant
// layouts.
struct DEVICE_PLAN {
    std::vector<std::string> banks;
    std::vector<PAD_PLAN> pads;
    std::vector<REGION_PLAN> regions = QUARTERS;
};

// General-purpose pads on a GRID x GRID die; pads sharing a tile take its sub-locations.
DEV_DEVICE* build_device(const DEVICE_PLAN& plan) {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_TORVIK;
    part.part = DEV_PART_GENERIC;
    part.name = "bankfixture";
    part.nx = GRID;
    part.ny = GRID;
    CATALOGUE_BUILDER b(part);
    // One set of I/O block types serves every pad on the part.
    const CATALOGUE_IO_BLOCK_TYPES types = catalogue_define_io_block_types(b, 1);
    ftk_test_add_clock_block_types(b, part.family);
    for (const std::string& bank : plan.banks) b.add_bank(bank);
    DEV_IO_STANDARD_DESC* lvttl =
        b.add_io_standard(DEV_IO_STANDARD_LVTTL_3V3, false, DEV_VOLTAGE_3V3, DEV_VOLTAGE_INVALID);
    // Every region becomes a quadrant clock region, which is where the bank utility reads its
    // quadrant boxes from.
    for (const REGION_PLAN& r : plan.regions)
        b.add_clock_region(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT, r.name, r.x0, r.y0, r.x1, r.y1, 1);

    // Counts the pads already placed on each tile, so pads sharing a tile get z = 0, 1 and so on
    // in plan order.
    std::map<std::pair<int, int>, int> pads_on_tile;
    for (size_t index = 0; index < plan.pads.size(); ++index) {
        const PAD_PLAN& p = plan.pads[index];
        const int z = pads_on_tile[{p.x, p.y}]++;
        const CATALOGUE_IO_BLOCKS blocks = catalogue_add_io_blocks(b, types, p.x, p.y, z, p.bank);
        // Pins are named P0, P1 and so on after their index in the plan.
        const int pin = b.add_pin(stl_sprintf("P%d", static_cast<int>(index)));
        b.pin_data(pin).set_bool(DEV_PIN_BOOL_HAS_VCCPD_GROUP, false);
        DEV_PAD* pad = b.add_pad(blocks.pad, p.bank, pin);
        DEV_NUMBERED_DATA& data = pad->edit_data();
        data.set_bool(DEV_PAD_BOOL_IS_BONDED, true);
        data.set_bool(DEV_PAD_BOOL_IS_GPIO, true);
        // All special-pad flags are cleared, so every pad is a bonded general-purpose pad and
        // nothing else.
        for (DEV_PAD_BOOL_DATA_ENUM key :
             {DEV_PAD_BOOL_IS_LVDS_POS, DEV_PAD_BOOL_IS_HSSI_POS, DEV_PAD_BOOL_IS_HSSI_IN, DEV_PAD_BOOL_IS_HSSI_OUT,
              DEV_PAD_BOOL_IS_DIFF_IN, DEV_PAD_BOOL_IS_DIFF_OUT, DEV_PAD_BOOL_IS_JTAG_PAD,
              DEV_PAD_BOOL_IS_PROGRAMMING_PAD})
            data.set_bool(key, false);
        // The speed class is written only when the plan gives one. See the classification
        // expectations for how it becomes a bank speed.
        if (p.speed_class != NO_SPEED) data.set_int(DEV_PAD_INT_IO_SPEED_CLASS, p.speed_class);
        // no_edge clears all four edge flags, which makes the pad lie on no edge. Other pads keep
        // the edge flags their blocks give them.
        if (p.no_edge) {
            for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_ON_TOP_EDGE, DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE,
                                               DEV_PAD_BOOL_IS_ON_LEFT_EDGE, DEV_PAD_BOOL_IS_ON_RIGHT_EDGE})
                data.set_bool(key, false);
        }
        pad->add_io_standard_desc(lvttl);
    }
    catalogue_add_io_clock_divider_chains(b);
    return b.finish();
}

// A compile on the device with the periphery placement utility made on demand, and so
// the I/O module and the bank utility.
class BANK_FIXTURE {
public:
    explicit BANK_FIXTURE(const DEVICE_PLAN& plan)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(DEV_FAMILY_TORVIK, FTK_TEST_MODULE_DESC{},
                                                              build_device(plan), nullptr, false)) {}
    // The placement singleton is destroyed while the compile it was made in still exists. Only
    // then is the fixture torn down.
    ~BANK_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }

    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    // Restored when the fixture ends.
    void set_setting(const char* key, const char* value) { m_fixture->compile().set_setting(key, value); }
    // The singleton is created on first use. The region cases show that creating it already reads
    // the quadrant regions and can raise their internal errors.
    FTK_PERIPHERY_PLACEMENT_UTIL* pp() {
        if (!FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }
    // Rebuilds the periphery device through the placement utility's refresh.
    bool refresh() {
        FTK_PERIPHERY_PLACEMENT_UTIL* util = pp();
        // Marking the environment as changed makes the refresh rebuild the periphery device, which
        // reinitialises the bank utility.
        m_fixture->fpp_env()->m_changed = true;
        return util->refresh_fpp_env();
    }
    FTK_IO_BANK_UTIL* util() { return pp()->get_io_bank_util(); }
    FPP_DEVICE* device() const { return m_fixture->fpp_env()->get_device(); }
    // Linear search of the device's locations by name. It returns nullptr when no location has
    // that name.
    FPP_LOCATION* location(const std::string& name) const {
        for (FPP_LOCATION* candidate : device()->locations())
            if (candidate->name() == name) return candidate;
        return nullptr;
    }
    FTK_IO_BANK_INFO* info(const std::string& bank) { return util()->get_bank_info(location(bank)); }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
};

struct BANK_EXPECTATION {
    const char* bank;
    FTK_QUADRANT_TYPE quadrant;
    FTK_EDGE_TYPE edge;
    FTK_BANK_EDGE_POS_TYPE edge_pos;
    FTK_IO_SPEED_TYPE speed;
};

// Compares the categories through their name tables, so a mismatch prints names rather than
// numbers. It also checks that the bank id maps back to the same location.
void expect_bank(BANK_FIXTURE& f, const BANK_EXPECTATION& e) {
    SCOPED_TRACE(e.bank);
    const FTK_IO_BANK_INFO* info = f.info(e.bank);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->m_bank_loc, f.location(e.bank));
    EXPECT_STREQ(FTK_QUADRANT_NAMES[info->m_quadrant], FTK_QUADRANT_NAMES[e.quadrant]);
    EXPECT_STREQ(FTK_EDGE_NAMES[info->m_edge], FTK_EDGE_NAMES[e.edge]);
    EXPECT_STREQ(FTK_EDGE_POS_NAMES[info->m_edge_pos], FTK_EDGE_POS_NAMES[e.edge_pos]);
    EXPECT_STREQ(FTK_IO_SPEED_NAMES[info->m_io_speed], FTK_IO_SPEED_NAMES[e.speed]);
    EXPECT_EQ(f.util()->get_bank_by_id(info->m_bank_id), f.location(e.bank));
}

// Banks of every shape the classification tells apart. The pads of a bank are listed
// in the order the I/O module walks them.
DEVICE_PLAN classification_device() {
    DEVICE_PLAN plan;
    plan.banks = {"TOPLEFT", "BOTRIGHT", "LEFTHIGH", "STRADDLE", "TIE_NS", "TIE_WE", "TIE_EAST", "CORNER"};
    // TOPLEFT's speeds 3 and 2 make it MEDIUM and BOTRIGHT's 3 and 1 make it SLOW, while
    // STRADDLE's 3, 3, 3 make it FAST. So the slowest pad decides: 1 is SLOW, 2 MEDIUM, 3 FAST.
    // Bank boxes split by rows or columns go to the quadrant with the larger share, and ties go
    // north or west.
    plan.pads = {
        {0, 0, 9, 3},         {0, 2, 11, 2},         // left then top: TOP_EDGE
        {1, 11, 2, 3},        {1, 9, 0, 1},          // right then bottom: BOTTOM_EDGE
        {2, 0, 7, NO_SPEED},  {2, 0, 8, NO_SPEED},   // left, inside NORTH_WEST
        {3, 0, 4, 3},         {3, 0, 5, 3},         {3, 0, 6, 3},  // two rows south, one north
        {4, 0, 5, NO_SPEED},  {4, 0, 6, NO_SPEED},   // one row each of SOUTH_WEST and NORTH_WEST
        {5, 5, 11, NO_SPEED}, {5, 6, 11, NO_SPEED},  // one column each of NORTH_WEST and NORTH_EAST
        {6, 11, 5, NO_SPEED}, {6, 11, 6, NO_SPEED},  // one row each of SOUTH_EAST and NORTH_EAST
        {7, 0, 0, NO_SPEED},                         // left and bottom at once: the left edge first
    };
    return plan;
}

TEST(FtkIoBankUtil, EveryBankGetsItsQuadrantEdgePositionAndSpeed) {
    BANK_FIXTURE f(classification_device());
    ASSERT_TRUE(f.refresh());
    ASSERT_TRUE(f.util()->is_initialized());
    const BANK_EXPECTATION expected[] = {
        {"TOPLEFT", FTK_NORTH_WEST, FTK_TOP_EDGE, FTK_TOP_EDGE_LEFT, FTK_IO_SPEED_MEDIUM},
        {"BOTRIGHT", FTK_SOUTH_EAST, FTK_BOTTOM_EDGE, FTK_BOTTOM_EDGE_RIGHT, FTK_IO_SPEED_SLOW},
        {"LEFTHIGH", FTK_NORTH_WEST, FTK_LEFT_EDGE, FTK_LEFT_EDGE_TOP, FTK_IO_SPEED_DEFAULT},
        {"STRADDLE", FTK_SOUTH_WEST, FTK_LEFT_EDGE, FTK_LEFT_EDGE_BOTTOM, FTK_IO_SPEED_FAST},
        {"TIE_NS", FTK_NORTH_WEST, FTK_LEFT_EDGE, FTK_LEFT_EDGE_TOP, FTK_IO_SPEED_DEFAULT},
        {"TIE_WE", FTK_NORTH_WEST, FTK_TOP_EDGE, FTK_TOP_EDGE_LEFT, FTK_IO_SPEED_DEFAULT},
        {"TIE_EAST", FTK_NORTH_EAST, FTK_RIGHT_EDGE, FTK_RIGHT_EDGE_TOP, FTK_IO_SPEED_DEFAULT},
        {"CORNER", FTK_SOUTH_WEST, FTK_LEFT_EDGE, FTK_LEFT_EDGE_BOTTOM, FTK_IO_SPEED_DEFAULT},
    };
    for (const BANK_EXPECTATION& e : expected) expect_bank(f, e);

    // Category sets and flags agree with the records.
    std::vector<std::string> north_west;
    // Banks of a quadrant come back in location order, which is the order of plan.banks.
    for (FPP_LOCATION* bank : f.util()->get_io_banks_in_quadrant(FTK_NORTH_WEST)) north_west.push_back(bank->name());
    EXPECT_EQ(north_west, (std::vector<std::string>{"TOPLEFT", "LEFTHIGH", "TIE_NS", "TIE_WE"}));
    FTK_IO_BANK_FLAGS flags;
    // Each category is a bitmask with one bit per enum value present among the given banks.
    f.util()->categorize_banks({f.location("TOPLEFT"), f.location("BOTRIGHT")}, flags);
    EXPECT_EQ(flags.m_quadrants, (1u << FTK_NORTH_WEST) | (1u << FTK_SOUTH_EAST));
    EXPECT_EQ(flags.m_edges, (1u << FTK_TOP_EDGE) | (1u << FTK_BOTTOM_EDGE));
    EXPECT_EQ(flags.m_edge_positions, (1u << FTK_TOP_EDGE_LEFT) | (1u << FTK_BOTTOM_EDGE_RIGHT));
    EXPECT_EQ(flags.m_io_speeds, (1u << FTK_IO_SPEED_MEDIUM) | (1u << FTK_IO_SPEED_SLOW));
    // An empty list leaves every mask at 0, even though flags still held the previous result. The
    // call resets the flags rather than adding to them.
    f.util()->categorize_banks({}, flags);
    EXPECT_EQ(flags.m_quadrants | flags.m_edges | flags.m_edge_positions | flags.m_io_speeds, 0u);

    // The eight banks use ids 0 to 7, so 8 and -1 both fall outside and yield nullptr.
    EXPECT_EQ(f.util()->get_bank_by_id(8), nullptr);
    EXPECT_EQ(f.util()->get_bank_by_id(-1), nullptr);
}

// One debug line per bank, in location order, from the bank's own pads' box.
TEST(FtkIoBankUtil, InitialisationLogsEveryBank) {
    BANK_FIXTURE f(classification_device());
    ASSERT_TRUE(f.refresh());
    // Lines on the "FTK" channel containing "Bank ": one per bank, so eight here.
    const std::vector<FTK_TEST_DEBUG_LINE> lines = f.capture().debug_lines_containing("Bank ", "FTK");
    ASSERT_EQ(lines.size(), 8u);
    const FPP_LOCATION* bank = f.location("TOPLEFT");
    // The box is the minimum and maximum of TOPLEFT's pad tiles, (0, 9) and (2, 11).
    EXPECT_EQ(lines[0].text, stl_sprintf("Bank TOPLEFT, FPP ID %d, Quad: NORTH_WEST, Edge: TOP_EDGE, Edge_pos: "
                                         "TOP_EDGE_LEFT, I/O Speed: MEDIUM, FPP BBOX: (0, 9) -> (2, 11)",
                                         bank->id()));
    // CORNER is the last bank in location order, so its line comes last.
    EXPECT_NE(lines[7].text.find("Bank CORNER,"), std::string::npos);
}

struct SPLIT_CASE {
    const char* name;
    bool hacks;
};

class FtkIoBankUtilSplitEdges : public ::testing::TestWithParam<SPLIT_CASE> {};

// Pads on the bottom and then the top edge; the bank's box ties between the two west
// quadrants, so it lies in NORTH_WEST.
TEST_P(FtkIoBankUtilSplitEdges, TopAndBottomPads) {
    DEVICE_PLAN plan;
    plan.banks = {"SPLIT"};
    plan.pads = {{0, 3, 0, NO_SPEED}, {0, 3, 11, NO_SPEED}};
    BANK_FIXTURE f(plan);
    if (GetParam().hacks) {
        // With the device hacks on, the bank's split edges are accepted and the bank reads as
        // TOP_EDGE.
        f.set_setting("fitter_enable_mirtel_device_hacks", "on");
        ASSERT_TRUE(f.refresh());
        expect_bank(f, {"SPLIT", FTK_NORTH_WEST, FTK_TOP_EDGE, FTK_TOP_EDGE_LEFT, FTK_IO_SPEED_DEFAULT});
        return;
    }
    // With the hacks off the split is an internal error. The debug line names both edges in the
    // order of the bank's pads.
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "Found I/O Bank with pads on more than one edge of the chip");
    EXPECT_TRUE(f.capture().has_debug_line_containing("Bank SPLIT has I/Os split across two edges: BOTTOM_EDGE and "
                                                      "TOP_EDGE"));
}

INSTANTIATE_TEST_SUITE_P(Hacks, FtkIoBankUtilSplitEdges,
                         ::testing::Values(SPLIT_CASE{"Off", false}, SPLIT_CASE{"On", true}),
                         [](const ::testing::TestParamInfo<SPLIT_CASE>& info) { return std::string(info.param.name); });

DEVICE_PLAN one_bank_device(const std::vector<REGION_PLAN>& regions) {
    DEVICE_PLAN plan;
    plan.banks = {"B"};
    // Two left-edge pads at rows 9 and 10, which lie inside the north-west quarter of QUARTERS.
    plan.pads = {{0, 0, 9, NO_SPEED}, {0, 0, 10, NO_SPEED}};
    plan.regions = regions;
    return plan;
}

struct BANK_FAULT_CASE {
    const char* name;
    DEVICE_PLAN plan;
    const char* condition;
};

// Makes gtest print a case by its name instead of dumping its bytes.
void PrintTo(const BANK_FAULT_CASE& c, std::ostream* out) { *out << c.name; }

class FtkIoBankUtilBankFaults : public ::testing::TestWithParam<BANK_FAULT_CASE> {};

TEST_P(FtkIoBankUtilBankFaults, InitialisationStops) {
    BANK_FIXTURE f(GetParam().plan);
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), GetParam().condition);
}

// Quadrant boxes in the corners of the grid only, leaving its middle rows to none.
const std::vector<REGION_PLAN> CORNERS = {
    {"SW", 0, 0, 2, 2}, {"SE", 9, 0, 11, 2}, {"NW", 0, 9, 2, 11}, {"NE", 9, 9, 11, 11}};

// PadOnNoEdge uses a second pad with every edge flag cleared. LeftAndRight puts pads at x = 0 and
// x = 11. OutsideEveryQuadrant puts the pad at row 5, which is between the CORNERS boxes.
// BankWithoutPads leaves "EMPTY" with no pads at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkIoBankUtilBankFaults,
    ::testing::Values(
        BANK_FAULT_CASE{"PadOnNoEdge",
                        {{"B"}, {{0, 0, 1, NO_SPEED}, {0, 0, 2, NO_SPEED, true}}},
                        "pad_edge_type != FTK_MAX_EDGE_TYPE"},
        BANK_FAULT_CASE{"LeftAndRight",
                        {{"B"}, {{0, 0, 1, NO_SPEED}, {0, 11, 1, NO_SPEED}}},
                        "Found I/O Bank with pads on more than one edge of the chip"},
        BANK_FAULT_CASE{"OutsideEveryQuadrant",
                        {{"B"}, {{0, 0, 5, NO_SPEED}}, CORNERS},
                        "Couldn't determine quadrant of I/O Bank"},
        // Without pads a bank has no box, and so no quadrant before it has no edge.
        BANK_FAULT_CASE{"BankWithoutPads",
                        {{"B", "EMPTY"}, {{0, 0, 1, NO_SPEED}}},
                        "Couldn't determine quadrant of I/O Bank"}),
    [](const ::testing::TestParamInfo<BANK_FAULT_CASE>& info) { return std::string(info.param.name); });

// With its debug switch the utility logs the banks of each speed and the banks it
// places by their larger overlap.
TEST(FtkIoBankUtil, DebugLinesOfTheSpeedsAndGuesses) {
    // Uses the same classification device as the first test, with the utility's debug output
    // switched on.
    BANK_FIXTURE f(classification_device());
    f.set_setting("ftk_io_bank_util_debug", "on");
    ASSERT_TRUE(f.refresh());
    std::vector<std::string> lines;
    for (const std::string& line : f.capture().debug_texts("FTK")) {
        // Keeps only the speed lists and the overlap warnings, each recognised by its prefix.
        if (line.rfind("Bank Speed Type", 0) == 0 || line.rfind("Bank: ", 0) == 0 || line.rfind("Warning", 0) == 0)
            lines.push_back(line);
    }
    // Banks are listed under speed types 0 to 3 in location order. A warning is given only for the
    // banks whose boxes cross a quadrant border. LEFTHIGH and CORNER stay inside one quadrant, so
    // they get none.
    const std::vector<std::string> expected = {
        "Bank Speed Type: 0 - Num Banks 5 ", "Bank: LEFTHIGH", "Bank: TIE_NS", "Bank: TIE_WE", "Bank: TIE_EAST",
        "Bank: CORNER", "Bank Speed Type: 1 - Num Banks 1 ", "Bank: BOTRIGHT", "Bank Speed Type: 2 - Num Banks 1 ",
        "Bank: TOPLEFT", "Bank Speed Type: 3 - Num Banks 1 ", "Bank: STRADDLE",
        "Warning: I/O Bank: STRADDLE spans multiple quadrants.  Guessing which one to use ",
        "Warning: I/O Bank: TIE_NS spans multiple quadrants.  Guessing which one to use ",
        "Warning: I/O Bank: TIE_WE spans multiple quadrants.  Guessing which one to use ",
        "Warning: I/O Bank: TIE_EAST spans multiple quadrants.  Guessing which one to use "};
    EXPECT_EQ(lines, expected);
}

// A region touching the left and bottom borders is SOUTH_WEST whatever else it touches.
TEST(FtkIoBankUtil, TallWestRegionIsSouthWest) {
    // TALL covers columns 0 to 1 over every row, so it touches the left, bottom and top borders.
    // The bank's pads at rows 9 and 10 fall inside it.
    BANK_FIXTURE f(one_bank_device(
        {{"TALL", 0, 0, 1, 11}, {"NW", 2, 6, 5, 11}, {"SE", 6, 0, 11, 5}, {"NE", 6, 6, 11, 11}}));
    f.set_setting("ftk_io_bank_util_debug", "on");
    ASSERT_TRUE(f.refresh());
    // The utility logs each quadrant's box as it reads it.
    EXPECT_TRUE(f.capture().has_debug_line_containing("FTK_IO_BANK_UTIL: Quadrant TALL: (0, 0) -> (1, 11) "));
    expect_bank(f, {"B", FTK_SOUTH_WEST, FTK_LEFT_EDGE, FTK_LEFT_EDGE_BOTTOM, FTK_IO_SPEED_DEFAULT});
}

struct REGION_CASE {
    const char* name;
    std::vector<REGION_PLAN> regions;
    const char* condition;
    std::vector<std::string> lines;
};

void PrintTo(const REGION_CASE& c, std::ostream* out) { *out << c.name; }

class FtkIoBankUtilRegions : public ::testing::TestWithParam<REGION_CASE> {};

TEST_P(FtkIoBankUtilRegions, BadQuadrantRegionsAreInternalErrors) {
    const REGION_CASE& c = GetParam();
    BANK_FIXTURE f(one_bank_device(c.regions));
    // The fault is found while the singleton is created, before any refresh.
    FTK_EXPECT_INTERNAL_ERROR(f.pp(), c.condition);
    const std::vector<std::string> lines = f.capture().debug_texts("FTK");
    for (const std::string& line : c.lines) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// Three and Five have the wrong number of regions. Middle's box touches no border of the grid.
// TwoSouthWest replaces Q_NW with a second box on the left and bottom borders, so no region is
// north-west.
INSTANTIATE_TEST_SUITE_P(
    Cases, FtkIoBankUtilRegions,
    ::testing::Values(
        REGION_CASE{"Three", {QUARTERS.begin(), QUARTERS.begin() + 3}, "Expecting 4 Quadrants", {}},
        REGION_CASE{"Five",
                    {QUARTERS[0], QUARTERS[1], QUARTERS[2], QUARTERS[3], {"EXTRA", 0, 0, 1, 1}},
                    "Expecting 4 Quadrants",
                    {}},
        // The south-east box shares column 5 with the south-west one; the lines name
        // those two regions, not the regions at list positions 2 and 3.
        REGION_CASE{"SharedColumn",
                    {{"Q_SE", 5, 0, 11, 5}, QUARTERS[1], QUARTERS[2], QUARTERS[3]},
                    "Error: 2 Quadrants in the clock regions file intersect",
                    {"Error: 2 Quadrants in the clock regions file intersect",
                     "\tQuadrant 1: Q_SW: (0, 0) -> (5, 5)", "\tQuadrant 2: Q_SE: (5, 0) -> (11, 5)"}},
        REGION_CASE{"Middle",
                    {QUARTERS[0], QUARTERS[1], QUARTERS[2], {"MID", 4, 4, 7, 7}},
                    "Error: Couldn't categorize Quadrant",
                    {"Error: Couldn't categorize Quadrant MID based on its coordinates: (4, 4) -> (7, 7)",
                     "\tFPGA Chip coordinates (0, 0) -> (10, 10)"}},
        REGION_CASE{"TwoSouthWest",
                    {QUARTERS[0], QUARTERS[1], QUARTERS[2], {"SW2", 0, 0, 1, 1}},
                    "Couldn't identify QUADRANT",
                    {}}),
    [](const ::testing::TestParamInfo<REGION_CASE>& info) { return std::string(info.param.name); });

// Locations the memory-interface module will build, made by hand on the device.
struct MEMORY_LOCATIONS {
    // A DQS logic block, which reaches its bank through routing.
    FPP_LOCATION* dqs_lb;
    // A DQ group holding dqs_lb as a child.
    FPP_LOCATION* dq_group;
    // A DQ group with no children.
    FPP_LOCATION* empty_dq_group;
    // An address and command group sharing a phase-select child with dqs_lb.
    FPP_LOCATION* add_cmd_group;
};

// The new location has a type and a name but no parent, so it lies below no bank.
FPP_LOCATION* new_location(FPP_DEVICE* device, const char* type, const char* name) {
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->add_type(ftk_test_symbol(type));
    location->set_name(name);
    return location;
}

// The DQS logic block's DQSBUS reaches the DQSBUS of an I/O cluster of `cluster_bank`
// over two free wires.
MEMORY_LOCATIONS build_memory_locations(BANK_FIXTURE& f, const std::string& cluster_bank) {
    FPP_DEVICE* device = f.device();
    const FPP_SYMBOL DQSBUS = ftk_test_symbol("DQSBUS");
    MEMORY_LOCATIONS m;
    m.dqs_lb = new_location(device, "DQS_LOGIC_BLOCK", "DQSLB");
    // The target is the last I/O cluster child of the given bank.
    FPP_LOCATION* cluster = f.location(cluster_bank)->children_of_type(ftk_test_symbol("IO_CLUSTER")).back();
    // The route runs from dqs_lb's DQSBUS through two plain nodes to the cluster's DQSBUS.
    FPP_RR_NODE* first = FPP_RR_NODE::create(device);
    FPP_RR_NODE* second = FPP_RR_NODE::create(device);
    FPP_RR_NODE::create(m.dqs_lb, DQSBUS)->add_fanout(first);
    first->add_fanout(second);
    second->add_fanout(FPP_RR_NODE::create(cluster, DQSBUS));

    m.dq_group = new_location(device, "DQ_GROUP", "DQ");
    m.dq_group->add_child(m.dqs_lb);
    m.empty_dq_group = new_location(device, "DQ_GROUP", "DQ_EMPTY");
    m.add_cmd_group = new_location(device, "ADD_CMD_GROUP", "ADDCMD");
    // The phase-select child shared by ADDCMD and dqs_lb is what leads from the command group to
    // the DQS block.
    FPP_LOCATION* phase_select = new_location(device, "CLK_PHASE_SELECT", "CPS");
    m.add_cmd_group->add_child(phase_select);
    m.dqs_lb->add_child(phase_select);
    return m;
}

TEST(FtkIoBankUtil, BankOfAnyLocation) {
    BANK_FIXTURE f(classification_device());
    ASSERT_TRUE(f.refresh());
    FTK_IO_BANK_UTIL* util = f.util();
    const MEMORY_LOCATIONS m = build_memory_locations(f, "BOTRIGHT");
    FPP_LOCATION* botright = f.location("BOTRIGHT");

    // Locations below a bank find it as their ancestor.
    FPP_LOCATION* pad = f.location("TOPLEFT")->descendants(ftk_test_symbol("IO_PAD")).front();
    EXPECT_EQ(util->get_bank_from_loc(pad), f.location("TOPLEFT"));
    EXPECT_EQ(util->get_bank_from_loc(f.location("TOPLEFT")), f.location("TOPLEFT"));

    // The DQS block finds BOTRIGHT along its DQSBUS route. The DQ group finds it through its DQS
    // child, and the command group through the shared phase-select child.
    EXPECT_EQ(util->get_bank_from_loc(m.dqs_lb), botright);
    EXPECT_EQ(util->get_bank_from_loc(m.dq_group), botright);
    EXPECT_EQ(util->get_bank_from_loc(m.add_cmd_group), botright);
    // A group with no DQS child, a DQS block with no route and a location of unknown type all
    // yield nullptr.
    EXPECT_EQ(util->get_bank_from_loc(m.empty_dq_group), nullptr);
    EXPECT_EQ(util->get_bank_from_loc(new_location(f.device(), "DQS_LOGIC_BLOCK", "UNROUTED")), nullptr);
    EXPECT_EQ(util->get_bank_from_loc(new_location(f.device(), "SOMETHING", "LOOSE")), nullptr);

    // A leveling delay chain reads the bank id of its block's parent, the I/O block.
    const FPP_LOCATION* pad_of_straddle = f.location("STRADDLE")->descendants(ftk_test_symbol("IO_PAD")).front();
    FPP_LOCATION* chain = new_location(f.device(), "LEVELING_DELAY_CHAIN", "LDC");
    // The chain shares the payload of a pad in STRADDLE, and the bank is read from that payload.
    chain->set_payload(pad_of_straddle->payload());
    EXPECT_EQ(util->get_bank_from_loc(chain), f.location("STRADDLE"));

    FPP_LOCATION* lone_add_cmd = new_location(f.device(), "ADD_CMD_GROUP", "ADDCMD_LONE");
    // A command group with no DQS descendant is an internal error, unlike the empty DQ group,
    // which yields nullptr.
    FTK_EXPECT_INTERNAL_ERROR(util->get_bank_from_loc(lone_add_cmd), "descendant");
    FTK_EXPECT_INTERNAL_ERROR(util->get_bank_from_loc(nullptr), "loc");
    // get_bank_info only accepts bank locations. A pad is rejected.
    FTK_EXPECT_INTERNAL_ERROR(util->get_bank_info(pad), "bank_loc && bank_loc->type() == IO_BANK");
    FTK_EXPECT_INTERNAL_ERROR(util->get_io_banks_in_quadrant(FTK_MAX_QUADRANT_TYPE),
                              "quadrant < FTK_MAX_QUADRANT_TYPE");
    FTK_IO_BANK_FLAGS flags;
    FTK_EXPECT_INTERNAL_ERROR(util->categorize_banks({pad}, flags), "bank_info");
}

TEST(FtkIoBankUtil, QueriesNeedInitialisation) {
    BANK_FIXTURE f(classification_device());
    ASSERT_TRUE(f.refresh());
    FTK_IO_BANK_UTIL* util = f.util();
    FPP_LOCATION* bank = f.location("TOPLEFT");
    // Initialising an already initialised utility is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(util->initalize(f.device()), "!m_is_initialized");

    // After cleanup every query needs a new initialisation. A second cleanup raises no error.
    util->cleanup();
    FTK_IO_BANK_FLAGS flags;
    FTK_EXPECT_INTERNAL_ERROR(util->get_bank_by_id(0), "m_is_initialized");
    FTK_EXPECT_INTERNAL_ERROR(util->get_bank_info(bank), "m_is_initialized");
    FTK_EXPECT_INTERNAL_ERROR(util->categorize_banks({}, flags), "m_is_initialized");
    FTK_EXPECT_INTERNAL_ERROR(util->get_io_banks_in_quadrant(FTK_NORTH_WEST), "m_is_initialized");
    FTK_EXPECT_INTERNAL_ERROR(util->get_bank_from_loc(bank), "m_is_initialized");
    util->cleanup();
    // Initialising with a null device is an internal error.
    FTK_EXPECT_INTERNAL_ERROR(util->initalize(nullptr), "fpp_device");

    // Every rebuilt device initialises the utility afresh.
    ASSERT_TRUE(f.refresh());
    EXPECT_TRUE(f.util()->is_initialized());
    expect_bank(f, {"TOPLEFT", FTK_NORTH_WEST, FTK_TOP_EDGE, FTK_TOP_EDGE_LEFT, FTK_IO_SPEED_MEDIUM});
}

// The details file is written once per process, into the dump folder; later
// initialisations log the bank lines.
TEST(FtkIoBankUtil, DetailsFileOnlyOnTheFirstInitialisation) {
    // The folder is removed before and after the test, so the file seen was written by this run.
    const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "ftk_io_bank_details_dumps";
    std::filesystem::remove_all(folder);
    BANK_FIXTURE f(classification_device());
    f.set_setting("dump_dir", folder.string().c_str());
    // With this debug switch on, the first initialisation writes the details file instead of the
    // bank lines.
    f.set_setting("ftk_fpp_debug", "on");
    ASSERT_TRUE(f.refresh());
    EXPECT_FALSE(f.capture().has_debug_line_containing("Bank TOPLEFT,"));
    std::ifstream file(folder / "ftk_io_bank_details.txt");
    ASSERT_TRUE(file.good());
    std::vector<std::string> rows;
    for (std::string row; std::getline(file, row);) rows.push_back(row);
    // A header row and one row per bank, in location order, so rows[2] is the second bank,
    // BOTRIGHT.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "Bank\tFPP_ID\tQuad\tEdge\tEdge_pos\tIO_SPEED\tFPP BBOX(x0, y0)\tFPP BBOX(x1, y1)");
    EXPECT_EQ(rows[2], stl_sprintf("BOTRIGHT\t%d\tSOUTH_EAST\tBOTTOM_EDGE\tBOTTOM_EDGE_RIGHT\tSLOW (corner)\t(9, 0)\t"
                                   "(11, 2)",
                                   f.location("BOTRIGHT")->id()));
    file.close();
    // The file is removed so the next check can show that the second initialisation does not write
    // it again.
    std::filesystem::remove(folder / "ftk_io_bank_details.txt");

    ASSERT_TRUE(f.refresh());
    EXPECT_FALSE(std::filesystem::exists(folder / "ftk_io_bank_details.txt"));
    // The second initialisation logs the bank lines instead.
    EXPECT_TRUE(f.capture().has_debug_line_containing("Bank TOPLEFT,"));
    std::filesystem::remove_all(folder);
}

struct BANK_FIT_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    std::vector<std::string> banks;
};

void PrintTo(const BANK_FIT_CASE& c, std::ostream* out) { *out << c.name; }

class FtkIoBankUtilWholeCompile : public ::testing::TestWithParam<BANK_FIT_CASE> {};

// Every compile initialises the utility from the I/O module's banks: the left banks
// from the bottom up, then the right ones, each in the quadrant holding most of it.
TEST_P(FtkIoBankUtilWholeCompile, BanksOfTheDefaultPart) {
    const BANK_FIT_CASE& c = GetParam();
    FTK_TEST_COMPILE compile(c.family);
    EXPECT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    std::vector<std::string> banks;
    // Lines on the "FTK" channel containing "Bank B", which holds for every bank name in the
    // default parts.
    for (const FTK_TEST_DEBUG_LINE& line : compile.capture().debug_lines_containing("Bank B", "FTK")) {
        const size_t fpp_id = line.text.find(", FPP ID ");
        const size_t quad = line.text.find(", Quad: ");
        const size_t bbox = line.text.find(", FPP BBOX");
        ASSERT_TRUE(fpp_id != std::string::npos && quad != std::string::npos && bbox != std::string::npos);
        // substr(5, ...) drops the 5-character "Bank " prefix and keeps the name up to ", FPP ID
        // ". The text from ", Quad: " up to ", FPP BBOX" is then appended, dropping the id and the
        // box. For example, a B1 line becomes "B1, Quad: SOUTH_WEST, ... I/O Speed: MEDIUM".
        banks.push_back(line.text.substr(5, fpp_id - 5) + line.text.substr(quad, bbox - quad));
    }
    // At least one full set of bank lines per compile.
    ASSERT_GE(banks.size(), c.banks.size());
    // The same lines again at every later device refresh.
    EXPECT_EQ(banks.size() % c.banks.size(), 0u);
    EXPECT_EQ(std::vector<std::string>(banks.begin(), banks.begin() + c.banks.size()), c.banks);
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

// The text between a bank's name and its speed for each of the four edge positions.
const char* const WEST_LOW = ", Quad: SOUTH_WEST, Edge: LEFT_EDGE, Edge_pos: LEFT_EDGE_BOTTOM, I/O Speed: ";
const char* const WEST_HIGH = ", Quad: NORTH_WEST, Edge: LEFT_EDGE, Edge_pos: LEFT_EDGE_TOP, I/O Speed: ";
const char* const EAST_LOW = ", Quad: SOUTH_EAST, Edge: RIGHT_EDGE, Edge_pos: RIGHT_EDGE_BOTTOM, I/O Speed: ";
const char* const EAST_HIGH = ", Quad: NORTH_EAST, Edge: RIGHT_EDGE, Edge_pos: RIGHT_EDGE_TOP, I/O Speed: ";

// Builds the expected shortened line: bank name, its position text and its speed.
std::string row(const char* bank, const char* where, const char* speed) {
    return std::string(bank) + where + speed;
}

INSTANTIATE_TEST_SUITE_P(
    Families, FtkIoBankUtilWholeCompile,
    ::testing::Values(
        BANK_FIT_CASE{"Dralen",
                 DEV_FAMILY_DRALEN,
                 {row("B1", WEST_LOW, "MEDIUM"), row("B2", WEST_HIGH, "MEDIUM"), row("B3", EAST_LOW, "MEDIUM"),
                  row("B4", EAST_HIGH, "MEDIUM")}},
        BANK_FIT_CASE{"Mirtel",
                 DEV_FAMILY_MIRTEL,
                 {row("B1", WEST_LOW, "SLOW (corner)"), row("B2", WEST_HIGH, "SLOW (corner)"),
                  row("B3", EAST_LOW, "SLOW (corner)"), row("B4", EAST_HIGH, "SLOW (corner)")}},
        // The middle banks have as many rows in each half: the tie goes to the north.
        BANK_FIT_CASE{"Torvik",
                 DEV_FAMILY_TORVIK,
                 {row("B1", WEST_LOW, "FAST"), row("B2", WEST_HIGH, "FAST"), row("B3", WEST_HIGH, "FAST"),
                  row("B4", EAST_LOW, "FAST"), row("B5", EAST_HIGH, "FAST"), row("B6", EAST_HIGH, "FAST")}}),
    [](const ::testing::TestParamInfo<BANK_FIT_CASE>& info) { return std::string(info.param.name); });

}  // namespace
