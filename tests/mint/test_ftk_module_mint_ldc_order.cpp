// The banks a leveling-delay-chain location serves and the order the placer tries a
// chain's candidate locations in: the quadrant rules that the common cases leave out.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_mint_part_design.h"

namespace {

FTK_QUADRANT_TYPE quadrant_of(FTK_TEST_MINT_PART_DESIGN& d, FPP_LOCATION* ldc_loc) {
    FTK_IO_BANK_LOC_SET driven;
    d.mint->get_banks_driven_by_ldc(ldc_loc, driven);
    EXPECT_EQ(driven.size(), 1u) << ldc_loc->name();
    return d.banks->get_bank_info(*driven.begin())->m_quadrant;
}

// Torvik's chain locations by the quadrant of their bank, in id order.
std::map<FTK_QUADRANT_TYPE, std::vector<FPP_LOCATION*>> chains_by_quadrant(FTK_TEST_MINT_PART_DESIGN& d) {
    std::map<FTK_QUADRANT_TYPE, std::vector<FPP_LOCATION*>> by_quadrant;
    for (FPP_LOCATION* loc : d.f.device()->locations(d.mint->LEVELING_DELAY_CHAIN))
        by_quadrant[quadrant_of(d, loc)].push_back(loc);
    return by_quadrant;
}

// The chains as the one optimisation group of the design.
void group_chains(FTK_MODULE_MINT* mint, std::initializer_list<FPP_CELL*> chains) {
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR& mgr = *mint->m_optimization_group_mgr;
    mgr.cleanup();
    for (FPP_CELL* chain : chains) mgr.add_cell_to_group(chain, 1, false);
    mgr.set_group_ids();
}

}  // namespace

TEST(FtkModuleMintLdcOrder, AChainServesItsOwnBankOrOnMirtelItsGroupsBanks) {
    for (const char* part : {"TRV44M", "DRL8M"}) {
        SCOPED_TRACE(part);
        FTK_TEST_MINT_PART_DESIGN d(part);
        FPP_LOCATION* ldc_loc = d.f.device()->locations(d.mint->LEVELING_DELAY_CHAIN).front();
        FTK_IO_BANK_LOC_SET banks;
        d.mint->get_banks_driven_by_ldc(ldc_loc, banks);
        d.mint->get_banks_driven_by_ldc(ldc_loc, banks);
        ASSERT_EQ(banks.size(), 1u);
        EXPECT_EQ(*banks.begin(), d.banks->get_bank_from_loc(ldc_loc));
    }

    // Its device is its own: the test takes the banks from a group.
    FTK_TEST_MINT_PART_DESIGN d("MRT15M", {}, FTK_TEST_PART_DEVICE::OWN);
    FPP_LOCATION* ldc_loc = d.f.device()->locations(d.mint->LEVELING_DELAY_CHAIN).front();
    const DEV_GLOBAL_ID ldc_gid = FTK_MODULE::get_gid_from_fpp_location(ldc_loc);
    DYGR_DIE_INFO* die = d.f.dev_device()->get_die_info()->get_dygr_die_info();
    const DEV_GLOBAL_ID group_gid =
        die->get_place_info()->get_hierarchy_info()->find_parent(ldc_gid, DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP);
    ASSERT_NE(group_gid, DEV_ILLEGAL_GLOBAL_ID);
    const DEV_INT_VECTOR group_banks = d.mint->get_banks_driven_by_gid(static_cast<unsigned>(group_gid));
    ASSERT_FALSE(group_banks.empty());
    FTK_IO_BANK_LOC_SET banks;
    d.mint->get_banks_driven_by_ldc(ldc_loc, banks);
    d.mint->get_banks_driven_by_ldc(ldc_loc, banks);
    FTK_IO_BANK_LOC_SET expected;
    for (int bank_id : group_banks) expected.insert(d.banks->get_bank_by_id(bank_id));
    EXPECT_EQ(banks, expected);

    // A group that drives no bank adds none.
    die->get_gid_info_database()->edit_data(group_gid).set_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS,
                                                                  DEV_INT_2D_VECTOR{DEV_INT_VECTOR{}});
    d.mint->get_banks_driven_by_ldc(ldc_loc, banks);
    EXPECT_EQ(banks, expected);
}

TEST(FtkModuleMintLdcOrder, NoTargetFromTwoQuadrantsAndTheLowerQuadrantOnATie) {
    FTK_TEST_MINT_PART_DESIGN d("TRV44M");
    FTK_MODULE_MINT* mint = d.mint;
    const std::map<FTK_QUADRANT_TYPE, std::vector<FPP_LOCATION*>> by_quadrant = chains_by_quadrant(d);
    ASSERT_GE(by_quadrant.size(), 3u);
    const auto q = by_quadrant.begin();
    const auto r = std::next(q);
    ASSERT_GE(q->second.size(), 2u);
    ASSERT_GE(r->second.size(), 2u);

    // The group's placed chains in two quadrants.
    FPP_CELL* chain = d.cell(mint->LEVELING_DELAY_CHAIN, "chain");
    FPP_CELL* in_q = d.cell(mint->LEVELING_DELAY_CHAIN, "in_q");
    FPP_CELL* in_r = d.cell(mint->LEVELING_DELAY_CHAIN, "in_r");
    ASSERT_TRUE(in_q->place(q->second.front()));
    ASSERT_TRUE(in_r->place(r->second.front()));
    group_chains(mint, {chain, in_q, in_r});
    // A candidate of every quadrant, the last quadrant's first; with the part's slow
    // corner banks made fast every location is clean, and without a target the order stays.
    for (int quadrant = 0; quadrant < FTK_MAX_QUADRANT_TYPE; ++quadrant)
        for (FPP_LOCATION* bank : d.banks->get_io_banks_in_quadrant(static_cast<FTK_QUADRANT_TYPE>(quadrant)))
            d.banks->get_bank_info(bank)->m_io_speed = FTK_IO_SPEED_FAST;
    std::vector<FPP_LOCATION*> given;
    for (auto it = by_quadrant.rbegin(); it != by_quadrant.rend(); ++it)
        given.push_back(it->second.back());
    std::vector<FPP_LOCATION*> order = given;
    mint->sort_locations(chain, order);
    EXPECT_EQ(order, given);

    // The group's first chain, between two quadrants whose banks are all slow, so that
    // both count no free pads.
    in_q->unplace();
    in_r->unplace();
    group_chains(mint, {chain});
    for (const FTK_QUADRANT_TYPE quadrant : {q->first, r->first})
        for (FPP_LOCATION* bank : d.banks->get_io_banks_in_quadrant(quadrant))
            d.banks->get_bank_info(bank)->m_io_speed = FTK_IO_SPEED_SLOW;
    order = {r->second.front(), q->second.front()};
    mint->sort_locations(chain, order);
    EXPECT_EQ(order, (std::vector<FPP_LOCATION*>{q->second.front(), r->second.front()}));
}
