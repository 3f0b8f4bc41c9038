// Which chip edges a DQ group reaches, as the DLL location check reads it: a group not
// placed yet through its region, a placed one on Torvik through its bank's name.
#include <gtest/gtest.h>

#include <string>

#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_region_constraint.h"
#include "tests/support/ftk_test_mint_part_design.h"

namespace {

// A DLL that controls one group, confined to the box, through one chain.
FPP_CELL* dll_of_group_in(FTK_TEST_MINT_PART_DESIGN& d, const FPP_BBOX& box, const std::string& name) {
    FTK_MODULE_MINT* mint = d.mint;
    FPP_CELL* group = d.cell(mint->DQ_GROUP, "group_" + name);
    group->set_region_constraint(new FPP_REGION_CONSTRAINT(box, nullptr, name));
    FPP_CELL* dll = d.cell(mint->DLL, "dll_" + name);
    FPP_CELL* chain = d.cell(mint->LEVELING_DELAY_CHAIN, "chain_" + name);
    FPP_LINK::create(dll, mint->DELAYCTRL, chain, mint->DELAYCTRL, {});
    FPP_LINK::create(chain, mint->CLKOUT, group, mint->CLKIN, {});
    return dll;
}

}  // namespace

TEST(FtkModuleMintPlacerReach, ARegionReachesTheLeftEdgeOnlyFromItsFirstColumn) {
    FTK_TEST_MINT_PART_DESIGN d("DRL8M");
    const int X_MAX = FITCC_ENV::s_env->get_device()->get_nx();
    const int Y_MAX = FITCC_ENV::s_env->get_device()->get_ny();
    FPP_LOCATION* left = d.dll_location_at(0, Y_MAX / 2);
    for (const int x1 : {0, 1}) {
        SCOPED_TRACE(x1);
        FPP_CELL* dll = dll_of_group_in(d, FPP_BBOX(x1, 1, X_MAX / 2, Y_MAX - 2), "x" + std::to_string(x1));
        EXPECT_EQ(d.mint->can_likely_place(dll, left, nullptr, nullptr), x1 == 0);
    }
}

TEST(FtkModuleMintPlacerReach, OnTorvikARegionFromTheMiddleRowUpReachesTheTop) {
    FTK_TEST_MINT_PART_DESIGN d("TRV44M");
    const int X_MAX = FITCC_ENV::s_env->get_device()->get_nx();
    const int Y_MAX = FITCC_ENV::s_env->get_device()->get_ny();
    FPP_LOCATION* top = d.dll_location_at(X_MAX / 2, Y_MAX - 1);
    FPP_LOCATION* bottom = d.dll_location_at(X_MAX / 2, 0);
    // Inside the chip's width, so that neither side edge is reached; the top of the box
    // does not count.
    for (const int y1 : {Y_MAX / 2, Y_MAX / 2 - 1}) {
        SCOPED_TRACE(y1);
        FPP_CELL* dll = dll_of_group_in(d, FPP_BBOX(X_MAX / 4, y1, X_MAX / 2, Y_MAX - 1), "y" + std::to_string(y1));
        const bool upper = y1 == Y_MAX / 2;
        EXPECT_EQ(d.mint->can_likely_place(dll, top, nullptr, nullptr), upper);
        EXPECT_EQ(d.mint->can_likely_place(dll, bottom, nullptr, nullptr), !upper);
    }
}

TEST(FtkModuleMintPlacerReach, OnTorvikOnlyTheBankNamedExactlySixAReachesTheTopFromTheRight) {
    FTK_TEST_MINT_PART_DESIGN d("TRV44M");
    FTK_MODULE_MINT* mint = d.mint;
    const int X_MAX = FITCC_ENV::s_env->get_device()->get_nx();
    const int Y_MAX = FITCC_ENV::s_env->get_device()->get_ny();
    FPP_LOCATION* group_loc = nullptr;
    for (FPP_LOCATION* loc : d.f.device()->locations(mint->DQ_GROUP)) {
        FPP_LOCATION* bank = d.banks->get_bank_from_loc(loc);
        if (bank != nullptr && bank->name() == "6A") group_loc = loc;
    }
    ASSERT_NE(group_loc, nullptr);
    FPP_CELL* group = d.cell(mint->DQ_GROUP, "group");
    ASSERT_TRUE(group->place(group_loc));
    FPP_CELL* dll = d.cell(mint->DLL, "dll");
    FPP_CELL* chain = d.cell(mint->LEVELING_DELAY_CHAIN, "chain");
    FPP_LINK::create(dll, mint->DELAYCTRL, chain, mint->DELAYCTRL, {});
    FPP_LINK::create(chain, mint->CLKOUT, group, mint->CLKIN, {});
    FPP_LOCATION* top = d.dll_location_at(X_MAX / 2, Y_MAX - 1);
    FPP_LOCATION* right = d.dll_location_at(X_MAX - 1, Y_MAX / 2);
    EXPECT_TRUE(mint->can_likely_place(dll, top, nullptr, nullptr));
    // The same bank under another name keeps only its own edge.
    d.banks->get_bank_from_loc(group_loc)->set_name("6B");
    EXPECT_FALSE(mint->can_likely_place(dll, top, nullptr, nullptr));
    EXPECT_TRUE(mint->can_likely_place(dll, right, nullptr, nullptr));
}
