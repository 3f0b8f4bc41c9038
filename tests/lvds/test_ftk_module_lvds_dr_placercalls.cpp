// The Dralen and Mirtel LVDS modules' PLL rules and placer callbacks: edge classes, the
// edge-PLL resource and preference, the cells handed to the module, the next cell to
// place, the candidate order, and the texts and errors the placer asks of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/design/design_lvds.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rand.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"
#include "tests/support/ftk_test_msg_cases.h"

namespace {

// Lifts the Dralen module's verbose flag and its edge-PLL resource pass into public view, so a
// test can switch the listing on and run the resource pass again after adding a location.
class LPC_DR_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE_LVDS_DR::m_verbose_debug;
    using FTK_MODULE_LVDS_DR::add_lvds_pll_resources;
};

// Lifts the Mirtel module's debug flag and random generator into public view: a test turns debug
// lines on and copies the generator to replay the draws the sort will make.
class LPC_MT_PROBE : public FTK_MODULE_LVDS_MT {
public:
    using FTK_MODULE_LVDS_MT::m_debug;
    using FTK_MODULE_LVDS_MT::m_rand;
};

using LPC_DR_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LPC_DR_PROBE>;
using LPC_MT_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LPC_MT_PROBE>;

// Creates a cell of the given type and name, owned by the module, with no links, children or
// placement; each test wires only what its case needs.
FPP_CELL* lpc_new_cell(FPP_DESIGN* design, FPP_MODULE* module, const char* type, const char* name) {
    FPP_CELL* cell = FPP_CELL::create(design, module);
    cell->set_type(ftk_symbol(type));
    cell->set_name(name);
    return cell;
}

// A receiver clocked by the PLL's LVDS and DPA outputs.
FTK_TEST_LVDS_DR_RX lpc_add_rx(DESIGN_BUILDER& b, const FTK_TEST_LVDS_PLL& pll, const std::string& name) {
    // The receiver's DPA mode is set to receiver here, so the test designs do not depend on the
    // mode the helper leaves.
    const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, name, true);
    b.set_enum(rx.dpa, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
    // The fast clock and the load enable both come from the PLL's LVDS output; these two links are
    // what tie the DPA to the PLL group.
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
    b.connect(pll.lvds_out, DB_OPORT_LOADEN, rx.dpa, DB_IPORT_DPA_RX_LOADEN);
    // Both bits 0 and 1 of the DPA clock input take bit 0 of the DPA output's phase port.
    for (unsigned short bit = 0; bit < 2; ++bit)
        b.connect(pll.dpa_out, DB_OPORT_PHOUT, 0, rx.dpa, DB_IPORT_DPA_CLKIN, bit);
    return rx;
}

// A Dralen device of 50 columns and 100 rows with one block.
DEV_DEVICE* lpc_build_device(int nx, int ny) {
    // Builds a generic Dralen part from the given column and row counts; the tests that use it
    // pass 50 and 100.
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_DRALEN;
    part.part = DEV_PART_GENERIC;
    part.name = "lpcfixture";
    part.nx = nx;
    part.ny = ny;
    CATALOGUE_BUILDER b(part);
    // Adds a single block of the default fractional-PLL implementation; the device has no other
    // elements.
    b.add_block(b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 2, 0);
    return b.finish();
}

// Creates a group location with a name and coordinates at layer 0 and nothing else: no resources
// and no counters.
FPP_LOCATION* lpc_new_location(FPP_DEVICE* device, const char* name, int x, int y) {
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->add_type(ftk_symbol("FFPLL_GROUP"));
    location->set_name(name);
    location->set_coordinates(x, y, 0);
    return location;
}

// Compares orders by name so that a failed expectation prints readable names instead of pointers.
std::vector<std::string> lpc_names(const std::vector<FPP_LOCATION*>& locations) {
    std::vector<std::string> names;
    for (const FPP_LOCATION* location : locations) names.push_back(location->name());
    return names;
}

// The first location of the type the cell can be placed on.
bool lpc_place_anywhere(FPP_DEVICE* device, FPP_CELL* cell) {
    // Tries every location of the cell's type in the device's order and stops at the first one
    // that accepts the cell; returns false when none does.
    for (FPP_LOCATION* location : device->locations(cell->type()))
        if (cell->place(location)) return true;
    return false;
}

}  // namespace

// The device size is read once per process: each of these runs in a fresh one.
TEST(FtkModuleLvdsDrPlacerCallsFresh, EdgeClassesOfThePllBands) {
    // This 50 by 100 device must be the first one built in the process, because the bands below
    // come from the size that is read once. With 50 columns, column 0 is class 0, columns 1 to 48
    // are class 2 and column 49 (the last) is class 1.
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, {}, lpc_build_device(50, 100), nullptr);
    const struct {
        const char* what;
        int (*edge_class)(int);
        int coordinate;
        int expected;
    } cases[] = {
        {"Dralen bottom rows", get_vert_edge_enum_pll, 16, 0},
        {"Dralen first middle row", get_vert_edge_enum_pll, 17, 2},
        {"Dralen last middle row", get_vert_edge_enum_pll, 62, 2},
        {"Dralen top rows", get_vert_edge_enum_pll, 63, 1},
        {"Mirtel bottom rows", get_vert_edge_enum_pll_mt, 24, 0},
        {"Mirtel first middle row", get_vert_edge_enum_pll_mt, 25, 2},
        {"Mirtel last middle row", get_vert_edge_enum_pll_mt, 74, 2},
        {"Mirtel top rows", get_vert_edge_enum_pll_mt, 75, 1},
        {"left column", get_horiz_edge_enum_pll, 0, 0},
        {"first inner column", get_horiz_edge_enum_pll, 1, 2},
        {"last inner column", get_horiz_edge_enum_pll, 48, 2},
        {"right column", get_horiz_edge_enum_pll, 49, 1},
        {"Mirtel left column", get_horiz_edge_enum_pll_mt, 0, 0},
        {"Mirtel inner column", get_horiz_edge_enum_pll_mt, 48, 2},
        {"Mirtel right column", get_horiz_edge_enum_pll_mt, 49, 1},
    };
    // Each row checks a band boundary from both sides: 0 for the bottom or left band, 2 for the
    // middle and 1 for the top or right band. For Dralen, row 16 is still bottom and row 17 is
    // middle.
    for (const auto& c : cases) EXPECT_EQ(c.edge_class(c.coordinate), c.expected) << c.what;
    // A negative row is outside every band and trips an internal assertion in both families, not a
    // class value.
    FTK_EXPECT_INTERNAL_ERROR(get_vert_edge_enum_pll(-1), "y >= 0");
    FTK_EXPECT_INTERNAL_ERROR(get_vert_edge_enum_pll_mt(-1), "y >= 0");
}

// A PLL group feeding two DPAs is handed to the module once, with one edge-PLL
// preference; the resource is on the bottom and top groups only. The bands are those of
// the process's first Dralen device: this binary's parts all share DRL8L's size.
TEST(FtkModuleLvdsDrPlacerCalls, EdgePllRulesOnTheGroupOfTheDpas) {
    // One PLL feeds two receivers through lpc_add_rx, so two DPAs share a single PLL group.
    DESIGN_BUILDER b("lpc_rules", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx0 = lpc_add_rx(b, pll, "rx0");
    const FTK_TEST_LVDS_DR_RX rx1 = lpc_add_rx(b, pll, "rx1");
    LPC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    LPC_DR_PROBE* p = f.probe();
    // The resource that the module puts on edge-PLL groups and that the group's requirement asks
    // for.
    const FPP_SYMBOL high_speed = ftk_symbol("LVDS_HIGH_SPEED_PLL");

    // DRL8L: groups on the bottom and top rows away from the corners, and side groups
    // in the corner columns.
    std::vector<std::string> with_resource;
    // Collects every group location that carries the resource; a location never carries more than
    // one.
    for (FPP_LOCATION* group : f.device()->locations(ftk_symbol("FFPLL_GROUP"))) {
        if (group->has_resource(high_speed)) with_resource.push_back(group->name());
        EXPECT_LE(group->resources(high_speed).size(), 1u) << group->name();
    }
    // The half groups, where the placer puts a group, are group locations too.
    EXPECT_EQ(with_resource,
              (std::vector<std::string>{"PLLGROUP_X1_Y0_N68", "PLLGROUP_X1_Y0_N68_FPLL0", "PLLGROUP_X1_Y0_N68_FPLL1",
                                        "PLLGROUP_X4_Y13_N68", "PLLGROUP_X4_Y13_N68_FPLL0",
                                        "PLLGROUP_X4_Y13_N68_FPLL1"}));

    FPP_CELL* dpa0 = ftk_test_lvds_cell(f.design(), rx0.dpa);
    FPP_CELL* dpa1 = ftk_test_lvds_cell(f.design(), rx1.dpa);
    // The PLL group is found as the group ancestor of the PLL's LVDS output cell; the DPAs lead to
    // it through their clock links.
    FPP_CELL* group = ftk_test_lvds_cell(f.design(), pll.lvds_out)->ancestor(ftk_symbol("FFPLL_GROUP"));
    ASSERT_TRUE(dpa0 && dpa1 && group);
    // The module takes ownership of the group once, although two DPAs lead to it.
    EXPECT_EQ(group->handed_module(), p);
    int requirements = 0;
    // Counts the requirements by name: one requirement means the second DPA did not add a
    // duplicate.
    for (const FPP_REQUIREMENT& r : group->requirements()) requirements += r.name() == high_speed ? 1 : 0;
    ASSERT_EQ(requirements, 1);
    const FPP_REQUIREMENT requirement = group->requirement(high_speed);
    // The requirement names no particular value and asks for an amount of 1.
    EXPECT_EQ(requirement.value(), FPP_NULL);
    EXPECT_EQ(requirement.amount(), 1);
    EXPECT_EQ(requirement.kind(), 2);

    // A group location without counters is passed over.
    FPP_LOCATION* bare = FPP_LOCATION::create(f.device());
    // A location on the bottom row (y 0) at column 3, so its row alone would qualify it for the
    // resource.
    bare->add_type(ftk_symbol("FFPLL_GROUP"));
    bare->set_coordinates(3, 0, 0);
    // Runs the resource pass again after the bare location was added; it must skip that location
    // instead of failing on it.
    p->add_lvds_pll_resources();
    EXPECT_FALSE(bare->has_resource(high_speed));
}

TEST(FtkModuleLvdsDrPlacerCalls, NextCellIsTheDpasUnplacedPllGroup) {
    DESIGN_BUILDER b("lpc_next", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx = lpc_add_rx(b, pll, "rx0");
    // A DPA atom with no links to any PLL, so it has no group to lead to.
    CDB_ATOM_NODE* lone = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "lone~dpa");
    LPC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    LPC_DR_PROBE* p = f.probe();
    FPP_CELL* dpa = ftk_test_lvds_cell(f.design(), rx.dpa);
    FPP_CELL* group = ftk_test_lvds_cell(f.design(), pll.lvds_out)->ancestor(ftk_symbol("FFPLL_GROUP"));
    ASSERT_TRUE(dpa && group);

    // From a DPA the next cell is its unplaced group. The group itself, a null cell and the lone
    // DPA all give null.
    EXPECT_EQ(p->next_cell_to_place(dpa, {}), group);
    EXPECT_EQ(p->next_cell_to_place(group, {}), nullptr);
    EXPECT_EQ(p->next_cell_to_place(nullptr, {}), nullptr);
    EXPECT_EQ(p->next_cell_to_place(ftk_test_lvds_cell(f.design(), lone), {}), nullptr);

    // Placed, the group leaves its unplaced I/O-cluster sources next; with none placed,
    // the DPA's further PLL cells (the same group, through its fast clock) and then null.
    FPP_CELL* cluster = lpc_new_cell(f.design(), p, "IO_CLUSTER", "ref~cluster");
    // Linking the cluster's output into the group makes the cluster a source of the group.
    FPP_LINK::create(cluster, ftk_symbol("OUT"), group, ftk_symbol("IN"), {});
    ASSERT_TRUE(lpc_place_anywhere(f.device(), group));
    // With the group placed, the DPA now leads to the group's unplaced source instead.
    EXPECT_EQ(p->next_cell_to_place(dpa, {}), cluster);
    ASSERT_TRUE(lpc_place_anywhere(f.device(), cluster));
    // With both placed, nothing is left and the answer is null.
    EXPECT_EQ(p->next_cell_to_place(dpa, {}), nullptr);
}

TEST(FtkModuleLvdsDrPlacerCalls, DralenSortOnlyListsWithTheVerboseSetting) {
    LPC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L");
    ASSERT_TRUE(f.refresh());
    LPC_DR_PROBE* p = f.probe();
    FPP_CELL* group = lpc_new_cell(f.design(), p, "FFPLL_GROUP", "group");
    FPP_CELL* dpa = lpc_new_cell(f.design(), p, "SERDES_DPA", "dpa");
    // PLL_B at column 1 comes before PLL_A at column 0, an order that sorting by name or by column
    // would change, so an unchanged list shows that the Dralen sort does not reorder.
    std::vector<FPP_LOCATION*> locations = {lpc_new_location(f.device(), "PLL_B", 1, 0),
                                            lpc_new_location(f.device(), "PLL_A", 0, 0)};
    const std::vector<FPP_LOCATION*> before = locations;

    f.capture().clear_debug_lines();
    // Without the verbose setting, the order is kept and no FTK debug line is written.
    p->sort_locations(group, locations);
    EXPECT_EQ(locations, before);
    EXPECT_TRUE(f.capture().debug_texts("FTK").empty());

    p->m_verbose_debug = true;
    // Verbose, but the cell is a DPA, not a group: the listing is written only for group cells.
    p->sort_locations(dpa, locations);
    EXPECT_TRUE(f.capture().debug_texts("FTK").empty());
    // For a group the listing is a header, then each location numbered from 1 in its unchanged
    // order.
    p->sort_locations(group, locations);
    EXPECT_EQ(locations, before);
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              (std::vector<std::string>{"FTK_MODULE_LVDS::sort_locations() - START Printing LVDS FFPLL_GROUP Ordering",
                                        "1 PLL_B", "2 PLL_A"}));
}

// The Mirtel order acts only on devices of base family code 8, read once per process:
// each of these runs in a fresh one.
TEST(FtkModuleLvdsDrPlacerCallsFresh, MirtelSortShufflesEachPositionGroupOnDralen) {
    // A fresh process whose first device is the 50 by 100 Dralen one, so the Mirtel sort sees a
    // Dralen device of that size.
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, {}, lpc_build_device(50, 100), nullptr);
    ASSERT_TRUE(fixture.refresh());
    // Not asked to build its device: it only sorts.
    LPC_MT_PROBE* p = new LPC_MT_PROBE();
    fixture.fpp_env()->add_module(p);
    FPP_CELL* group = lpc_new_cell(fixture.design(), p, "FFPLL_GROUP", "group");
    FPP_DEVICE* device = fixture.device();
    // top lies on the top row (99) away from the corners. corner0 and corner1 sit where an edge
    // column meets an edge row. The sides sit in columns 0 and 49 between the edge rows.
    FPP_LOCATION* top = lpc_new_location(device, "top", 10, 99);
    FPP_LOCATION* corner0 = lpc_new_location(device, "corner0", 0, 0);
    FPP_LOCATION* corner1 = lpc_new_location(device, "corner1", 49, 99);
    FPP_LOCATION* side0 = lpc_new_location(device, "side0", 0, 50);
    FPP_LOCATION* side1 = lpc_new_location(device, "side1", 49, 40);
    FPP_LOCATION* side2 = lpc_new_location(device, "side2", 0, 60);
    std::vector<FPP_LOCATION*> locations = {side0, corner0, top, side1, corner1, side2};

    // Three draws: one for the corner pair, two for the three sides.
    FPP_RAND replay = *p->m_rand;
    std::vector<FPP_LOCATION*> corners = {corner0, corner1};
    std::swap(corners[1], corners[replay.rint_in_range(0, 1)]);
    std::vector<FPP_LOCATION*> sides = {side0, side1, side2};
    std::swap(sides[1], sides[replay.rint_in_range(0, 1)]);
    std::swap(sides[2], sides[replay.rint_in_range(0, 2)]);
    // The expected order is the top location first, then the corners and then the sides, each
    // group in its shuffled order.
    std::vector<FPP_LOCATION*> expected = {top};
    expected.insert(expected.end(), corners.begin(), corners.end());
    expected.insert(expected.end(), sides.begin(), sides.end());

    p->m_debug = true;
    fixture.capture().clear_debug_lines();
    p->sort_locations(group, locations);
    EXPECT_EQ(lpc_names(locations), lpc_names(expected));
    // Equal next values show that the sort used exactly the three replayed draws and no more.
    EXPECT_EQ(p->m_rand->next(), replay.next());
    // With debug on, the input order is listed as given, then the final order, each list numbered
    // from 1 and framed by START and END lines.
    std::vector<std::string> lines = {"FTK_MODULE_LVDS_MT::sort_locations() - START ORIGINAL_ORDERING",
                                      "1 side0", "2 corner0", "3 top", "4 side1", "5 corner1", "6 side2",
                                      "FTK_MODULE_LVDS_MT::sort_locations() - END ORIGINAL_ORDERING",
                                      "FTK_MODULE_LVDS_MT::sort_locations() - START FINAL_ORDERING"};
    for (size_t i = 0; i < expected.size(); ++i) lines.push_back(std::to_string(i + 1) + " " + expected[i]->name());
    lines.push_back("FTK_MODULE_LVDS_MT::sort_locations() - END FINAL_ORDERING");
    EXPECT_EQ(fixture.capture().debug_texts("FTK"), lines);
}

TEST(FtkModuleLvdsDrPlacerCallsFresh, MirtelSortLeavesMirtelListsAlone) {
    // On a Mirtel device the Mirtel sort changes nothing, even with debug on.
    LPC_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A");
    ASSERT_TRUE(f.refresh());
    LPC_MT_PROBE* p = f.probe();
    FPP_CELL* group = lpc_new_cell(f.design(), p, "FFPLL_GROUP", "group");
    std::vector<FPP_LOCATION*> locations = {lpc_new_location(f.device(), "b", 0, 0),
                                            lpc_new_location(f.device(), "a", 3, 0),
                                            lpc_new_location(f.device(), "c", 0, 1)};
    const std::vector<FPP_LOCATION*> before = locations;
    // The replay copy checks that the sort draws nothing from the generator here.
    FPP_RAND replay = *p->m_rand;
    p->m_debug = true;
    f.capture().clear_debug_lines();
    p->sort_locations(group, locations);
    // The order is unchanged, no draw was used and no debug line was written.
    EXPECT_EQ(locations, before);
    EXPECT_EQ(p->m_rand->next(), replay.next());
    EXPECT_TRUE(f.capture().debug_texts("FTK").empty());
}

TEST(FtkModuleLvdsDrPlacerCalls, EveryHandedCellIsAPllGroupOfOneClass) {
    LPC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L");
    ASSERT_TRUE(f.refresh());
    LPC_DR_PROBE* p = f.probe();
    FPP_CELL* group = lpc_new_cell(f.design(), p, "FFPLL_GROUP", "group");
    FPP_CELL* clkmux = lpc_new_cell(f.design(), p, "CLKMUX_GROUP", "clkmux");
    // The cells are given to the module, as handed cells are, before their class is asked for.
    group->set_module(p);
    clkmux->set_module(p);
    // Every group is in class 0; a cell of any other type trips an internal assertion instead of
    // getting a class.
    EXPECT_EQ(p->get_equivalence_class(group), 0);
    FTK_EXPECT_INTERNAL_ERROR(p->get_equivalence_class(clkmux), "cell->type() == FFPLL_GROUP");
}

TEST(FtkModuleLvdsDrPlacerCalls, TypeAndCellTexts) {
    LPC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L");
    ASSERT_TRUE(f.refresh());
    LPC_DR_PROBE* p = f.probe();
    // Rows with text are types the module describes: the call returns true and writes the text.
    // Rows with null are types it does not describe: the call returns false.
    const struct {
        const char* type;
        const char* text;
    } types[] = {
        {"IR_FIFO_USERDES", "SERDES Channel"},
        {"SERDES_DPA", "SERDES DPA"},
        {"FFPLL_GROUP", "FF-PLL"},
        {"FPLL_GROUP", "Fractional PLL"},
        {"PLL_LVDS_OUTPUT", "PLL LVDS Output"},
        {"CORE_TO_IO_RE", "Path required to route a signal from PLD core to the"},
        {"IO_TO_CORE_RE", "Path required to route a signal to PLD core from the"},
        {"PLL_DPA_OUTPUT", nullptr},
        {"LVDS_QUADRANT", nullptr},
    };
    for (const auto& row : types) {
        SCOPED_TRACE(row.type);
        // Presetting the text shows whether the call wrote it when it returned false.
        std::string text = "untouched";
        EXPECT_EQ(p->user_type_description(ftk_symbol(row.type), text), row.text != nullptr);
        EXPECT_EQ(text, row.text != nullptr ? row.text : "untouched");
    }

    FPP_DESIGN* d = f.design();
    FPP_CELL* cluster = lpc_new_cell(d, p, "IO_CLUSTER", "rx~cluster");
    FPP_CELL* pad_p = lpc_new_cell(d, p, "IO_PAD", "p");
    FPP_CELL* pad_n = lpc_new_cell(d, p, "IO_PAD", "n");
    // The requirement marks pad n as the negative pad. It is added to the cluster before pad p, so
    // the order of the children does not decide which pad is which.
    pad_n->add_requirement(FPP_REQUIREMENT(ftk_symbol("NEGATIVE_PAD"), FPP_NULL, 1, 0));
    cluster->add_child(pad_n);
    cluster->add_child(pad_p);
    FPP_CELL* in_re = lpc_new_cell(d, p, "IO_TO_CORE_RE", "in_re");
    FPP_CELL* negative_in_re = lpc_new_cell(d, p, "IO_TO_CORE_RE", "negative_in_re");
    // This requirement marks the second receive element as the negative one.
    negative_in_re->add_requirement(FPP_REQUIREMENT(ftk_symbol("NEGATIVE_IBUF_OUT_RE"), FPP_NULL, 1, 0));
    cluster->add_child(in_re);
    cluster->add_child(negative_in_re);
    FPP_CELL* out_re = lpc_new_cell(d, p, "CORE_TO_IO_RE", "out_re");
    FPP_CELL* dpa0 = lpc_new_cell(d, p, "SERDES_DPA", "dpa0");
    FPP_CELL* dpa1 = lpc_new_cell(d, p, "SERDES_DPA", "dpa1");
    // The core-to-I/O element drives both DPAs and sits in no cluster, so it can only be named
    // through a DPA.
    for (FPP_CELL* dpa : {dpa0, dpa1}) FPP_LINK::create(out_re, ftk_symbol("OUT"), dpa, ftk_symbol("IN"), {});
    FPP_CELL* group = lpc_new_cell(d, p, "FPLL_GROUP", "group");
    FPP_CELL* half = lpc_new_cell(d, p, "F_PLL_GROUP", "half");
    group->add_child(half);
    half->add_child(lpc_new_cell(d, p, "FRACTIONAL_PLL", "pll0"));

    // Elements inside a cluster are named by the pad of the same polarity: the negative one by pad
    // n, the other one by pad p.
    EXPECT_EQ(p->user_cell_description(negative_in_re), "I/O pin n");
    EXPECT_EQ(p->user_cell_description(in_re), "I/O pin p");
    // Without a cluster the element is named by a DPA it drives, with the type text in front; dpa1
    // is the expected one.
    EXPECT_EQ(p->user_cell_description(out_re), "SERDES DPA dpa1");
    EXPECT_EQ(p->user_cell_description(dpa0), "dpa0");
    // A PLL group is named by the fractional PLL inside its half group.
    EXPECT_EQ(p->user_cell_description(group), "pll0");
    // A group with no atom cells under it has no name to give and trips an assertion.
    FTK_EXPECT_INTERNAL_ERROR(p->user_cell_description(lpc_new_cell(d, p, "FFPLL_GROUP", "empty")),
                              "atom_cells.size() > 0");
    FTK_EXPECT_INTERNAL_ERROR(p->user_cell_description(nullptr), "cell != NULL");
    // Neither a cluster nor a DPA to name.
    FTK_EXPECT_INTERNAL_ERROR(p->user_cell_description(lpc_new_cell(d, p, "IO_TO_CORE_RE", "stray")),
                              "error_cell != NULL");
}

TEST(FtkModuleLvdsDrPlacerCalls, ClockLinkErrorsOfBothFamilies) {
    // Runs the same cases on both families through the shared base pointer. Only the chosen
    // fixture is created, and it lives until the end of the iteration.
    for (const bool mirtel : {false, true}) {
        SCOPED_TRACE(mirtel ? "Mirtel" : "Dralen");
        std::unique_ptr<LPC_DR_FIXTURE> dr;
        std::unique_ptr<LPC_MT_FIXTURE> mt;
        FTK_MODULE_LVDS_DR_MT_IMPL* p = nullptr;
        FPP_DESIGN* d = nullptr;
        if (mirtel) {
            mt = std::make_unique<LPC_MT_FIXTURE>(DEV_FAMILY_MIRTEL, "MRT15A");
            ASSERT_TRUE(mt->refresh());
            p = mt->probe();
            d = mt->design();
        } else {
            dr = std::make_unique<LPC_DR_FIXTURE>(DEV_FAMILY_DRALEN, "DRL8L");
            ASSERT_TRUE(dr->refresh());
            p = dr->probe();
            d = dr->design();
        }
        FPP_CELL* pll_out = lpc_new_cell(d, p, "PLL_LVDS_OUTPUT", "pll_out");
        FPP_CELL* dpa_out = lpc_new_cell(d, p, "PLL_DPA_OUTPUT", "pll_dpa");
        FPP_CELL* rx_dpa = lpc_new_cell(d, p, "SERDES_DPA", "rx_dpa");
        // A quadrant cell, named after the DPA it serves.
        FPP_CELL* quadrant = lpc_new_cell(d, p, "LVDS_QUADRANT", "rx_dpa~RXQUAD");
        FPP_CELL* fifo = lpc_new_cell(d, p, "IR_FIFO_USERDES", "rx~bslip");
        // The clock-pair text names the SERDES DPA on Mirtel and the LVDS clock tree on Dralen.
        const char* const clock_pairs =
            mirtel ? "Can't place PLL LVDS Output pll_out because the SERDES DPA is already driven by 2 clock and "
                     "clock enable pairs"
                   : "Can't place PLL LVDS Output pll_out because the LVDS clock tree is already driven by 2 clock "
                     "and clock enable pairs";
        const char* const overlapping =
            "Can't place SERDES DPA rx_dpa because the DPA clock tree does not support overlapping DPA groups";
        // A number of 0 with a null text means the link must produce no error message.
        const struct {
            const char* what;
            FPP_CELL* src;
            FPP_CELL* dst;
            unsigned number;
            const char* text;
        } cases[] = {
            {"LVDS output to a DPA", pll_out, rx_dpa, 180002, clock_pairs},
            {"LVDS output to a quadrant", pll_out, quadrant, mirtel ? 0u : 180002u, mirtel ? nullptr : clock_pairs},
            {"source taken from the cell placed", nullptr, rx_dpa, 180002, clock_pairs},
            {"DPA output to a DPA", dpa_out, rx_dpa, 180003, overlapping},
            {"LVDS output to a FIFO", pll_out, fifo, 0, nullptr},
            {"DPA output to a FIFO", dpa_out, fifo, 0, nullptr},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            // The placed cell is always pll_out; the helper checks the message number and text for
            // the link from src to dst.
            ftk_test_expect_lvds_link_error(p, pll_out, c.src, c.dst, c.number, c.text);
        }
        // A link with no ends at all trips the module's assertion instead of producing a message.
        const FPP_LINK endless(nullptr, ftk_symbol("OUT"), nullptr, ftk_symbol("IN"), {});
        FTK_EXPECT_INTERNAL_ERROR(p->user_error_link(nullptr, endless, 0, nullptr), "src && dst");
    }
}

// The embedded LVDS design places its PLL group on an edge PLL; locked to a side group,
// whose outputs reach no DPA, the fit fails with the module's text naming the output.
TEST(FtkModuleLvdsDrPlacerCalls, WholeFitsOnDrl8l) {
    {
        // The embedded design with DRL8L's default settings.
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN),
                                 catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        const CDB_ATOM_NODE* pll = netlist->find_node_by_name(netlist->get_name_table()->find("lvds:u_lvds|pll"));
        ASSERT_NE(pll, nullptr);
        // The PLL atom's location index leads to its place block, whose row must be 0 or 13, the
        // bottom and top rows that carry the edge-PLL resource.
        const DYGR_PLACE_BLOCK* block = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info()
                                            ->get_place_block(static_cast<DEV_GLOBAL_ID>(pll->get_location_index()));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->get_y() == 0 || block->get_y() == 13) << block->get_y();
    }
    // A receiver alone leaves its PLL group several edge PLLs, which the module orders
    // (the embedded design's pseudo-differential transmitter leaves it one).
    {
        DESIGN_BUILDER b("lpc_edge_pll", DEV_FAMILY_DRALEN);
        // A PLL and one receiver; only the fast clock is connected.
        const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", false);
        const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, "rx0", true);
        b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, b.take(),
                                 catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
        // The verbose setting makes the module's listing of group candidates appear, which shows
        // that the module did the ordering.
        compile.set_on("ftk_module_lvds_verbose_debug");
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(compile.capture().has_debug_line_containing(
            "FTK_MODULE_LVDS::sort_locations() - START Printing LVDS FFPLL_GROUP Ordering"));
    }
    DESIGN_BUILDER b("lpc_side_pll", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", false);
    const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, "rx0", true);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
    // Locking the PLL to a side location in column 0 leaves its outputs with no path to the DPA.
    b.set_location(b.atom("pll0"), "FRACTIONALPLL_X0_Y2_N64");
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, b.take(), catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
    // The fit fails cleanly: no internal error and no library object left behind.
    EXPECT_FALSE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
    std::vector<MSG_RECORD> errors;
    // Keeps only the error records, in the order they were posted; the first one is the module's
    // text naming the LVDS output cell pll0~lvds.
    for (const MSG_RECORD& record : compile.capture().records())
        if (record.type == MSG_POST_TYPE_ERROR) errors.push_back(record);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].number, 180002u);
    EXPECT_EQ(errors[0].text,
              "Can't place PLL LVDS Output pll0~lvds because the LVDS clock tree is already driven by 2 clock and "
              "clock enable pairs");
}
