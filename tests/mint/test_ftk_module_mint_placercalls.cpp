// The memory-interface module's placer callbacks: edge classes, the DLL location check,
// the next cell to place, flexibility and equivalence classes, the PLL requirements and
// resources, the placement set-up and the order of leveling-delay-chain locations.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_placercalls.h"
#include "host/catalogue/catalogue_families.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_region_constraint.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_part_design.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

using INTERFACE = FTK_TEST_MINT_INTERFACE;

int device_nx() { return FITCC_ENV::s_env->get_device()->get_nx(); }
int device_ny() { return FITCC_ENV::s_env->get_device()->get_ny(); }

// The DLL side by hand: dll -> DELAYCTRL -> chain -> CLKOUT -> each group, and pll ->
// CLKIN of the DLL.
struct DLL_SIDE {
    DLL_SIDE(INTERFACE& t, const std::vector<FPP_CELL*>& groups) : mint(*t.mint()) {
        dll = t.add_cell(mint.DLL, "dll_cell", nullptr);
        chain = t.add_cell(mint.LEVELING_DELAY_CHAIN, "chain", nullptr);
        pll = t.add_cell(mint.FFPLL_GROUP, "pll", nullptr);
        t.link(dll, mint.DELAYCTRL, chain, mint.DELAYCTRL);
        t.link(pll, mint.DLLOUT, dll, mint.CLKIN);
        for (FPP_CELL* group : groups) t.link(chain, mint.CLKOUT, group, mint.CLKIN);
    }
    FTK_MODULE_MINT& mint;
    FPP_CELL* dll;
    FPP_CELL* chain;
    FPP_CELL* pll;
};


using PART_DESIGN = FTK_TEST_MINT_PART_DESIGN;

}  // namespace

// Edge classes use 0 for the low edge, 1 for the high edge and 2 for the middle, as the
// expectations read them. The DLL variants count a band of 25 columns or rows from each end as an
// edge, while the plain variants count only the outermost column or row. For a part 100 wide, x =
// 24 gives 0, x = 25 and x = 74 give 2, and x = 75 gives 1. A negative coordinate raises an
// internal error.
TEST(FtkModuleMintPlacerCalls, EdgeClassesOnTheMemoryInterfacePart) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(ftk_test_part_named("TRV44M"));
    const int X_MAX = device_nx();
    const int Y_MAX = device_ny();
    // Both 25-wide DLL bands must fit with a middle left between them, so the part has to be more
    // than 50 wide and tall.
    ASSERT_GT(X_MAX, 50);
    ASSERT_GT(Y_MAX, 50);
    EXPECT_EQ(get_horiz_edge_enum_dll(24), 0);
    EXPECT_EQ(get_horiz_edge_enum_dll(25), 2);
    EXPECT_EQ(get_horiz_edge_enum_dll(X_MAX - 26), 2);
    EXPECT_EQ(get_horiz_edge_enum_dll(X_MAX - 25), 1);
    EXPECT_EQ(get_vert_edge_enum_dll(24), 0);
    // Only the middle row is probed for the vertical middle class; the low band is checked at its
    // inner limit of 24 and the high band at Y_MAX - 25.
    EXPECT_EQ(get_vert_edge_enum_dll(Y_MAX / 2), 2);
    EXPECT_EQ(get_vert_edge_enum_dll(Y_MAX - 25), 1);
    // The plain classes move to the middle after one step: column 1 is already 2, and row Y_MAX -
    // 2 is 2 while Y_MAX - 1 is 1.
    EXPECT_EQ(get_horiz_edge_enum(0), 0);
    EXPECT_EQ(get_horiz_edge_enum(1), 2);
    EXPECT_EQ(get_horiz_edge_enum(X_MAX - 1), 1);
    EXPECT_EQ(get_vert_edge_enum(0), 0);
    EXPECT_EQ(get_vert_edge_enum(Y_MAX - 2), 2);
    EXPECT_EQ(get_vert_edge_enum(Y_MAX - 1), 1);
    FTK_EXPECT_INTERNAL_ERROR(get_horiz_edge_enum_dll(-1), "x >= 0");
    FTK_EXPECT_INTERNAL_ERROR(get_vert_edge_enum_dll(-1), "y >= 0");
}

// The edge classes read the current device's size on every call, so after the device changes the
// same coordinate can change class.
TEST(FtkModuleMintPlacerCalls, EdgeClassesFollowTheCurrentDevice) {
    int first_x_max = 0;
    {
        // This fixture lives in its own scope so it is gone before the second device is set up.
        FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK);
        first_x_max = device_nx();
        EXPECT_EQ(get_horiz_edge_enum(first_x_max - 1), 1);
    }
    FTK_TEST_MINT_DEVICE_FIXTURE f(ftk_test_part_named("TRV44M"));
    ASSERT_NE(device_nx(), first_x_max);
    // The first device's right edge lies inside the second.
    EXPECT_EQ(get_horiz_edge_enum(first_x_max - 1), first_x_max - 1 < device_nx() - 1 ? 2 : 1);
    EXPECT_EQ(get_horiz_edge_enum(device_nx() - 1), 1);
}

// For each memory-interface part, checks how the model marks PLL groups. A group lacking output
// counters or the GPPLL resource carries neither mark. Otherwise the position of its first counter
// decides: only groups in the middle band of the top or bottom edge are high-speed. Groups on the
// sides never share a whole-group resource, and a group that has one shares the very same resource
// object with its other half.
TEST(FtkModuleMintPlacerCalls, PllResourcesOnTheMemoryInterfaceParts) {
    for (const char* name : {"TRV44M", "DRL8M", "MRT15M"}) {
        SCOPED_TRACE(name);
        FTK_TEST_MINT_DEVICE_FIXTURE f(ftk_test_part_named(name));
        f.build_model();
        FTK_MODULE_MINT* mint = f.mint();
        // Building the model must not post any internal error, or the resource checks below would
        // test a half-built model.
        EXPECT_TRUE(f.capture().internal_errors().empty());
        int high_speed = 0;
        int shared = 0;
        for (FPP_LOCATION* group : f.device()->locations(mint->FFPLL_GROUP)) {
            const std::vector<FPP_LOCATION*> counters = group->descendants(mint->PLL_OUTPUT_COUNTER);
            FPP_RESOURCE* whole = group->resource(mint->MINT_WHOLE_FFPLL_GROUP, FPP_NULL);
            const bool fast = group->resource(mint->MINT_HIGH_SPEED_PLL, FPP_NULL) != nullptr;
            if (counters.empty() || !group->has_resource(mint->GPPLL)) {
                EXPECT_FALSE(fast || whole != nullptr) << group->name();
                continue;
            }
            DEV_LOCATION position;
            // The position comes from the die location of the first counter's grid id, not from
            // the group location itself.
            f.dev_device()->get_die_info()->get_location(FTK_MODULE::get_gid_from_fpp_location(counters.front()), position);
            // A y inside the middle DLL band puts the group on the left or right side of the chip.
            const bool on_side = get_vert_edge_enum_dll(position[DEV_LOCATION_Y]) == 2;
            const bool middle = !on_side && get_horiz_edge_enum_dll(position[DEV_LOCATION_X]) == 2;
            EXPECT_EQ(fast, middle) << group->name();
            if (on_side) {
                EXPECT_EQ(whole, nullptr) << group->name();
            }
            high_speed += fast ? 1 : 0;
            FPP_LOCATION* other = mint->get_other_half_ffpll_group(group);
            if (whole != nullptr) {
                ASSERT_NE(other, nullptr) << group->name();
                // Both halves must point to the same resource object, which is what lets one
                // requirement claim the whole group.
                EXPECT_EQ(other->resource(mint->MINT_WHOLE_FFPLL_GROUP, FPP_NULL), whole) << group->name();
                ++shared;
            }
        }
        EXPECT_GT(high_speed, 0);
        // Mirtel's PLL groups have a single half.
        EXPECT_EQ(shared > 0, std::string(name) != "MRT15M");
    }
}

// A DLL location is accepted only on an edge that every DQ group behind the DLL's chain can reach
// through its region. A refusal can return a message, numbered 181021 here. An interior location
// is refused for such a DLL, but accepted for a DLL that drives only hard PHY cells or nothing at
// all.
TEST(FtkModuleMintPlacerCalls, DllLocationMustReachEveryGroupItControls) {
    // On the memory-interface part, where the chip has an interior; cells by hand.
    PART_DESIGN d("DRL8M");
    FTK_MODULE_MINT* mint = d.mint;
    const auto cell = [&d](FPP_SYMBOL type, const char* name) { return d.cell(type, name); };
    // Each call builds a new DLL and chain, links them through DELAYCTRL, and links the chain's
    // CLKOUT to the CLKIN of each given cell.
    const auto dll_side = [&](const std::vector<FPP_CELL*>& groups) {
        FPP_CELL* dll = cell(mint->DLL, "dll");
        FPP_CELL* chain = cell(mint->LEVELING_DELAY_CHAIN, "chain");
        FPP_LINK::create(dll, mint->DELAYCTRL, chain, mint->DELAYCTRL, {});
        for (FPP_CELL* group : groups) FPP_LINK::create(chain, mint->CLKOUT, group, mint->CLKIN, {});
        return dll;
    };
    const auto dll_location_at = [&d](int x, int y) { return d.dll_location_at(x, y); };
    const int X_MAX = device_nx();
    const int Y_MAX = device_ny();
    FPP_CELL* group = cell(mint->DQ_GROUP, "group");
    // The group may go only to the left half of the chip.
    group->set_region_constraint(new FPP_REGION_CONSTRAINT(FPP_BBOX(0, 0, X_MAX / 2, Y_MAX - 1), nullptr, "left"));
    FPP_CELL* dll = dll_side({group});
    FPP_CELL* hard_dll = dll_side({cell(mint->HPHY, "hphy"), cell(mint->HMCPHY, "hmcphy")});
    FPP_CELL* lone_dll = dll_side({});

    // The left-half box spans columns 0 to X_MAX / 2 and every row, so it touches the left, bottom
    // and top edges but not the right one.
    EXPECT_TRUE(mint->can_likely_place(dll, dll_location_at(0, Y_MAX / 2), nullptr, nullptr));
    EXPECT_TRUE(mint->can_likely_place(dll, dll_location_at(X_MAX / 2, 0), nullptr, nullptr));
    EXPECT_TRUE(mint->can_likely_place(dll, dll_location_at(X_MAX / 2, Y_MAX - 1), nullptr, nullptr));
    MSG_POST* message = nullptr;
    FPP_LOCATION* right = dll_location_at(X_MAX - 1, Y_MAX / 2);
    // Passing a message pointer asks for a message on refusal; the caller then owns it and must
    // delete it.
    EXPECT_FALSE(mint->can_likely_place(dll, right, nullptr, &message));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->get_number(), 181021u);
    delete message;

    // Interior: rejected while the DLL controls a group; no message unless asked for one.
    FPP_LOCATION* interior = dll_location_at(X_MAX / 2, Y_MAX / 2);
    EXPECT_FALSE(mint->can_likely_place(dll, interior, nullptr, nullptr));
    // Neither the HPHY nor the HMCPHY cell is a DQ group, so no reach rule limits this DLL.
    EXPECT_TRUE(mint->can_likely_place(hard_dll, interior, nullptr, nullptr));
    EXPECT_TRUE(mint->can_likely_place(lone_dll, interior, nullptr, nullptr));

    // A group of another type behind the chain is a broken design.
    FPP_CELL* odd_dll = dll_side({cell(mint->IO_CLUSTER, "cluster")});
    // Any cell behind the chain that is neither a DQ group nor an address/command group trips the
    // assertion inside the check.
    FTK_EXPECT_INTERNAL_ERROR(mint->can_likely_place(odd_dll, interior, nullptr, nullptr),
                              "dq_group_cell->type() == DQ_GROUP || dq_group_cell->type() == ADD_CMD_GROUP");
}

// next_cell_to_place walks the clock chain back from a group, chain or DLL to the PLL that feeds
// the DLL. The PLL itself and an unrelated cluster have no next cell. Once the PLL is placed, the
// next cell becomes its unplaced reference clock, then the DLL, then the chain, so placement runs
// from the source outwards.
TEST(FtkModuleMintPlacerCalls, NextCellFollowsTheClockChainToItsSource) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* group = t.group();
    DLL_SIDE side(t, {});
    t.link(side.chain, mint->CLKOUT, group, mint->CLKIN);
    EXPECT_EQ(mint->next_cell_to_place(group, {}), side.pll);
    EXPECT_EQ(mint->next_cell_to_place(side.chain, {}), side.pll);
    EXPECT_EQ(mint->next_cell_to_place(side.dll, {}), side.pll);
    EXPECT_EQ(mint->next_cell_to_place(side.pll, {}), nullptr);
    EXPECT_EQ(mint->next_cell_to_place(t.cluster("dq0"), {}), nullptr);

    // A placed PLL group points at its unplaced reference clock, the chain and DLL
    // still unplaced.
    const auto place_by_hand = [&](FPP_CELL* cell) {
        // A bare location of the cell's own type lets the cell be placed without any device
        // geometry; a failed ASSERT here returns only from the lambda.
        FPP_LOCATION* loc = FPP_LOCATION::create(t.design()->device());
        loc->set_types({cell->type()});
        loc->set_name(cell->name() + "_LOC");
        ASSERT_TRUE(cell->place(loc));
    };
    FPP_CELL* refclk = t.add_cell(mint->IO_CLUSTER, "refclk", nullptr);
    t.link(refclk, mint->DATAOUT, side.pll, mint->CLKIN);
    place_by_hand(side.pll);
    EXPECT_EQ(mint->next_cell_to_place(group, {}), refclk);
    place_by_hand(refclk);
    EXPECT_EQ(mint->next_cell_to_place(group, {}), side.dll);
    place_by_hand(side.dll);
    EXPECT_EQ(mint->next_cell_to_place(group, {}), side.chain);

    // Another group's chains, partly placed, come before this group's.
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR& mgr = *mint->m_optimization_group_mgr;
    FPP_CELL* other_placed = t.add_cell(mint->LEVELING_DELAY_CHAIN, "other_placed", nullptr);
    FPP_CELL* other_open = t.add_cell(mint->LEVELING_DELAY_CHAIN, "other_open", nullptr);
    place_by_hand(other_placed);
    mgr.cleanup();
    mgr.add_cell_to_group(side.chain, 1, false);
    mgr.add_cell_to_group(other_placed, 2, false);
    mgr.add_cell_to_group(other_open, 2, false);
    mgr.set_group_ids();
    // Group 2 already has one chain placed, so its open chain is returned ahead of this group's
    // own chain.
    EXPECT_EQ(mint->next_ldc_cell_to_place(side.chain), other_open);
    EXPECT_EQ(mint->next_ldc_cell_to_place(other_open), nullptr);
    // A DLL is not a leveling-delay chain, so it gets no next chain.
    EXPECT_EQ(mint->next_ldc_cell_to_place(side.dll), nullptr);
}

// With a chain that drives a DQ group and an address/command group, adjust_flexibility raises 7 to
// 8 and leaves 2 unchanged. A group whose chain is unplaced is left alone. PLLs and groups share
// equivalence class 0, each DLL and chain forms a class of its own id, and an address/command
// group raises an internal error.
TEST(FtkModuleMintPlacerCalls, FlexibilityAndEquivalenceClasses) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* group = t.group();
    DLL_SIDE side(t, {group});
    FPP_CELL* add_cmd = t.add_cell(mint->ADD_CMD_GROUP, "add_cmd", nullptr);
    t.link(side.chain, mint->CLKOUT, add_cmd, mint->CLKIN);

    int flexibility = 7;
    mint->adjust_flexibility(side.chain, flexibility);
    EXPECT_EQ(flexibility, 8);
    flexibility = 2;
    mint->adjust_flexibility(side.chain, flexibility);
    EXPECT_EQ(flexibility, 2);
    // The group's chain is not placed: no change.
    flexibility = 7;
    mint->adjust_flexibility(group, flexibility);
    EXPECT_EQ(flexibility, 7);

    EXPECT_EQ(mint->get_equivalence_class(side.pll), 0);
    EXPECT_EQ(mint->get_equivalence_class(group), 0);
    EXPECT_EQ(mint->get_equivalence_class(side.dll), side.dll->id());
    EXPECT_EQ(mint->get_equivalence_class(side.chain), side.chain->id());
    FTK_EXPECT_INTERNAL_ERROR(mint->get_equivalence_class(add_cmd), "Unexpected cell type");
}

// setup_placement_callbacks claims every linked cell for the module and derives PLL requirements.
// The PLL feeding the DLL gets a high-speed requirement but no whole-group one. A PLL whose
// merge-group requirement is value 5, amount 1, kind 0 gets a whole-group requirement with the
// same value and amount at kind 1, plus a high-speed requirement of kind 2. A PLL with no links
// gets neither.
TEST(FtkModuleMintPlacerCalls, PllRequirementsAndThePlacementSetUp) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    DLL_SIDE side(t, {t.group()});
    FPP_CELL* merged = t.add_cell(mint->FFPLL_GROUP, "merged", nullptr);
    merged->add_requirement(FPP_REQUIREMENT(mint->FFPLL_MERGE_GROUP, FPP_SYMBOL(5), 1, 0));
    t.link(merged, mint->CLKOUT, side.chain, mint->CLKIN);
    FPP_CELL* unused = t.add_cell(mint->FFPLL_GROUP, "unused", nullptr);

    ASSERT_TRUE(mint->setup_placement_callbacks());
    for (FPP_CELL* cell : {side.dll, side.chain, side.pll, merged, t.group()}) EXPECT_EQ(cell->module(), mint);
    EXPECT_FALSE(unused->has_requirement(mint->MINT_HIGH_SPEED_PLL));
    const FPP_REQUIREMENT whole = merged->requirement(mint->MINT_WHOLE_FFPLL_GROUP);
    EXPECT_EQ(whole.value(), FPP_SYMBOL(5));
    EXPECT_EQ(whole.amount(), 1);
    EXPECT_EQ(whole.kind(), 1);
    EXPECT_EQ(merged->requirement(mint->MINT_HIGH_SPEED_PLL).kind(), 2);
    EXPECT_TRUE(side.pll->has_requirement(mint->MINT_HIGH_SPEED_PLL));
    EXPECT_FALSE(side.pll->has_requirement(mint->MINT_WHOLE_FFPLL_GROUP));

    FTK_MEMINT_CELL_SET wrong{side.dll};
    // The set must hold a PLL group; a DLL in it raises an internal error.
    FTK_EXPECT_INTERNAL_ERROR(mint->add_mint_pll_requirements(wrong), "pll_cell && pll_cell->type() == FFPLL_GROUP");
}

// With one candidate, sort_locations leaves it as it is. With optimization off, the order is kept
// unchanged. With optimization on and no group, the result is a reordering of the same locations.
TEST(FtkModuleMintPlacerCalls, ChainLocationOrderKeepsOneCandidateAndTheSwitchedOffOrder) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    FPP_CELL* chain = t.add_cell(mint->LEVELING_DELAY_CHAIN, "chain", nullptr);
    // The placement utility sets up its bank data when it refreshes the periphery.
    FTK_IO_BANK_UTIL* banks = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
    // Any bank data left from an earlier device is dropped before the current device's banks are
    // read.
    banks->cleanup();
    banks->initalize(t.design()->device());
    std::vector<FPP_LOCATION*> all = t.design()->device()->locations(mint->LEVELING_DELAY_CHAIN);
    ASSERT_GE(all.size(), 2u);
    // The reversed list keeps an unchanged result from matching the device's own order by chance.
    std::vector<FPP_LOCATION*> reversed(all.rbegin(), all.rend());

    std::vector<FPP_LOCATION*> one{reversed.front()};
    mint->sort_locations(chain, one);
    EXPECT_EQ(one, std::vector<FPP_LOCATION*>{reversed.front()});

    mint->m_allow_memint_group_placement_optimization = false;
    std::vector<FPP_LOCATION*> order = reversed;
    mint->sort_locations(chain, order);
    EXPECT_EQ(order, reversed);

    // On, without a group: a permutation with clean locations first.
    mint->m_allow_memint_group_placement_optimization = true;
    mint->sort_locations(chain, order);
    EXPECT_EQ(order.size(), reversed.size());
    EXPECT_TRUE(std::is_permutation(order.begin(), order.end(), reversed.begin()));
}

// Chain locations are ranked by the quadrant of the one bank each location drives. Non-slow banks
// come before slow ones, and within each class the group's quadrant comes first; the sort is
// stable, so the given order holds otherwise. Once the group holds a slow bank, only the quadrant
// counts. A group with nothing placed goes to the quadrant whose non-slow top and bottom banks
// have the most free pads.
TEST(FtkModuleMintPlacerCalls, ChainLocationOrderFollowsTheGroupsQuadrant) {
    PART_DESIGN d("TRV44M");
    FTK_MODULE_MINT* mint = d.mint;
    FTK_IO_BANK_UTIL* banks = d.banks;
    FTK_TEST_MINT_DEVICE_FIXTURE& f = d.f;
    const auto cell = [&d](FPP_SYMBOL type, const std::string& name) { return d.cell(type, name); };
    const auto quadrant_of = [&](FPP_LOCATION* ldc_loc) {
        FTK_IO_BANK_LOC_SET driven;
        mint->get_banks_driven_by_ldc(ldc_loc, driven);
        // Each chain location is expected to drive exactly one bank; the quadrant is read from
        // that bank.
        EXPECT_EQ(driven.size(), 1u);
        return banks->get_bank_info(*driven.begin())->m_quadrant;
    };
    const auto slow = [&](FPP_LOCATION* ldc_loc) {
        FTK_IO_BANK_LOC_SET driven;
        mint->get_banks_driven_by_ldc(ldc_loc, driven);
        return banks->get_bank_info(*driven.begin())->m_io_speed == FTK_IO_SPEED_SLOW;
    };
    const std::vector<FPP_LOCATION*> all = f.device()->locations(mint->LEVELING_DELAY_CHAIN);
    ASSERT_GE(all.size(), 4u);
    // The part has no slow corner banks: the first chain's bank of each quadrant with
    // several chains becomes one.
    std::map<int, std::vector<FPP_LOCATION*>> by_quadrant;
    for (FPP_LOCATION* loc : all) by_quadrant[quadrant_of(loc)].push_back(loc);
    std::set<int> quadrants;
    for (const auto& [quadrant, locs] : by_quadrant) {
        quadrants.insert(quadrant);
        if (locs.size() < 2) continue;
        FTK_IO_BANK_LOC_SET driven;
        mint->get_banks_driven_by_ldc(locs.front(), driven);
        // The bank info is edited in place, so the slow mark holds for the rest of the test in
        // this bank utility.
        banks->get_bank_info(*driven.begin())->m_io_speed = FTK_IO_SPEED_SLOW;
    }
    // With fewer than two quadrants, the matching and non-matching sets could not both be tested.
    ASSERT_GE(quadrants.size(), 2u);

    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR& mgr = *mint->m_optimization_group_mgr;
    FPP_CELL* chain = cell(mint->LEVELING_DELAY_CHAIN, "chain");
    // Without a group every location matches: the clean ones first, in the given order.
    std::vector<FPP_LOCATION*> order = all;
    mint->sort_locations(chain, order);
    std::vector<FPP_LOCATION*> expected;
    for (bool awkward : {false, true})
        for (FPP_LOCATION* loc : all)
            if (slow(loc) == awkward) expected.push_back(loc);
    EXPECT_EQ(order, expected);

    // The group's placed chain names the quadrant; its chains go there first.
    FPP_LOCATION* placed_at = nullptr;
    // The last non-slow location in device order becomes the group's placed chain.
    for (FPP_LOCATION* loc : all)
        if (!slow(loc)) placed_at = loc;
    FPP_CELL* placed = cell(mint->LEVELING_DELAY_CHAIN, "placed");
    ASSERT_TRUE(placed->place(placed_at));
    mgr.cleanup();
    mgr.add_cell_to_group(chain, 1, false);
    mgr.add_cell_to_group(placed, 1, false);
    mgr.set_group_ids();
    const int target = quadrant_of(placed_at);
    order = all;
    mint->sort_locations(chain, order);
    expected.clear();
    for (bool awkward : {false, true})
        for (bool matches : {true, false})
            for (FPP_LOCATION* loc : all)
                if (slow(loc) == awkward && (quadrant_of(loc) == target) == matches) expected.push_back(loc);
    EXPECT_EQ(order, expected);

    // Once the group uses a slow bank only the quadrant counts.
    FPP_LOCATION* slow_at = nullptr;
    for (FPP_LOCATION* loc : all)
        if (slow(loc) && quadrant_of(loc) == target) slow_at = loc;
    ASSERT_NE(slow_at, nullptr);
    {
        FPP_CELL* slow_chain = cell(mint->LEVELING_DELAY_CHAIN, "slow_chain");
        // Placing a chain on a slow bank of the target quadrant is what switches the ranking to
        // quadrant only.
        ASSERT_TRUE(slow_chain->place(slow_at));
        mgr.add_cell_to_group(slow_chain, 1, false);
        order = all;
        mint->sort_locations(chain, order);
        expected.clear();
        for (bool matches : {true, false})
            for (FPP_LOCATION* loc : all)
                if ((quadrant_of(loc) == target) == matches) expected.push_back(loc);
        EXPECT_EQ(order, expected);
        // The slow chain is unplaced so that the pad count below no longer sees a slow bank in
        // use.
        slow_chain->unplace();
    }

    // The group's first chain goes to the quadrant with the most free pads on Torvik's top
    // and bottom non-slow banks, the lower one on a tie.
    placed->unplace();
    std::map<int, int> free_pads;
    for (int quadrant : quadrants) {
        for (FPP_LOCATION* bank : banks->get_io_banks_in_quadrant(static_cast<FTK_QUADRANT_TYPE>(quadrant))) {
            const FTK_IO_BANK_INFO* info = banks->get_bank_info(bank);
            if (info->m_io_speed == FTK_IO_SPEED_SLOW) continue;
            if (info->m_edge != FTK_TOP_EDGE && info->m_edge != FTK_BOTTOM_EDGE) continue;
            // Each empty pad adds true, which counts as 1, to its quadrant's tally.
            for (FPP_LOCATION* pad : bank->descendants(mint->IO_PAD)) free_pads[quadrant] += pad->get_cells().empty();
        }
    }
    // The set is walked in ascending order and only a strictly larger count wins, so a tie keeps
    // the lower quadrant.
    int best = *quadrants.begin();
    for (int quadrant : quadrants)
        if (free_pads[quadrant] > free_pads[best]) best = quadrant;
    order = all;
    mint->sort_locations(chain, order);
    EXPECT_FALSE(slow(order.front()));
    EXPECT_EQ(quadrant_of(order.front()), best);
}

// On Torvik, a group placed in bank 6A reaches the top and right edges, 5A reaches the bottom and
// right, and 4A reaches only the bottom. Each case builds its own group, DLL and chain under names
// tagged with the bank.
TEST(FtkModuleMintPlacerCalls, OnTorvikTheBanksAtTheTopEndsOfTheSidesReachTheTop) {
    PART_DESIGN d("TRV44M");
    FTK_MODULE_MINT* mint = d.mint;
    FTK_IO_BANK_UTIL* banks = d.banks;
    FTK_TEST_MINT_DEVICE_FIXTURE& f = d.f;
    const auto cell = [&d](FPP_SYMBOL type, const std::string& name) { return d.cell(type, name); };
    const auto dll_location_at = [&d](int x, int y) { return d.dll_location_at(x, y); };
    const auto group_location_in = [&](const std::string& bank) -> FPP_LOCATION* {
        for (FPP_LOCATION* loc : f.device()->locations(mint->DQ_GROUP)) {
            FPP_LOCATION* bank_loc = banks->get_bank_from_loc(loc);
            // Only an empty DQ group location is taken, so each case places its group at a fresh
            // spot.
            if (bank_loc != nullptr && bank_loc->name() == bank && loc->get_cells().empty()) return loc;
        }
        return nullptr;
    };
    FPP_LOCATION* top = dll_location_at(device_nx() / 2, device_ny() - 1);
    FPP_LOCATION* bottom = dll_location_at(device_nx() / 2, 0);
    FPP_LOCATION* right = dll_location_at(device_nx() - 1, device_ny() / 2);
    struct CASE {
        const char* bank;
        bool top;
        bool bottom;
        bool right;
    };
    const CASE cases[] = {{"6A", true, false, true}, {"5A", false, true, true}, {"4A", false, true, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.bank);
        FPP_LOCATION* where = group_location_in(c.bank);
        ASSERT_NE(where, nullptr);
        FPP_CELL* group = cell(mint->DQ_GROUP, std::string("group_") + c.bank);
        ASSERT_TRUE(group->place(where));
        FPP_CELL* dll = cell(mint->DLL, std::string("dll_") + c.bank);
        FPP_CELL* chain = cell(mint->LEVELING_DELAY_CHAIN, std::string("chain_") + c.bank);
        FPP_LINK::create(dll, mint->DELAYCTRL, chain, mint->DELAYCTRL, {});
        FPP_LINK::create(chain, mint->CLKOUT, group, mint->CLKIN, {});
        EXPECT_EQ(mint->can_likely_place(dll, top, nullptr, nullptr), c.top);
        EXPECT_EQ(mint->can_likely_place(dll, bottom, nullptr, nullptr), c.bottom);
        EXPECT_EQ(mint->can_likely_place(dll, right, nullptr, nullptr), c.right);
    }
}
