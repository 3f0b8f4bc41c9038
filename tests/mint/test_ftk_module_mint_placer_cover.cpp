// The covering rule of the leveling-delay-chain and DQ-group location checks: the chains
// of a placed wide DQ group must still be able to take every chain location of their
// kind that reaches the group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_part_design.h"

namespace {

FPP_SYMBOL ldc_kind_of(FTK_MODULE_MINT* mint, FPP_LOCATION* ldc_loc) {
    const std::vector<FPP_RESOURCE*> kinds = ldc_loc->resources(mint->LDC_TYPE);
    EXPECT_EQ(kinds.size(), 1u) << ldc_loc->name();
    return kinds.empty() ? FPP_NULL : kinds.front()->value(0);
}

std::vector<FPP_LOCATION*> reachable_chains(FTK_MODULE_MINT* mint, FPP_LOCATION* group_loc) {
    std::vector<FPP_LOCATION*> found;
    FTK_MODULE::find_locs_from_fpp_rr_graph(group_loc, mint->CLKIN, mint->LEVELING_DELAY_CHAIN, mint->CLKOUT, found, 3,
                                            false);
    return found;
}

// On Dralen's memory-interface part: a group location of the mode that the chains of
// one kind reach from `wanted` locations.
struct WIDE_GROUP {
    WIDE_GROUP(FTK_TEST_MINT_PART_DESIGN& d, FPP_SYMBOL mode, size_t wanted) : mint(d.mint) {
        for (FPP_LOCATION* loc : d.f.device()->locations(mint->DQ_GROUP)) {
            if (!loc->has_resource(mode)) continue;
            const std::vector<FPP_LOCATION*> chains = reachable_chains(mint, loc);
            if (chains.empty()) continue;
            std::vector<FPP_LOCATION*> same;
            for (FPP_LOCATION* chain : chains)
                if (ldc_kind_of(mint, chain) == ldc_kind_of(mint, chains.front())) same.push_back(chain);
            if (same.size() != wanted) continue;
            location = loc;
            kind = ldc_kind_of(mint, chains.front());
            kind_locs = same;
            for (FPP_LOCATION* chain : chains)
                if (ldc_kind_of(mint, chain) != kind) other_kind_locs.push_back(chain);
            return;
        }
    }
    FTK_MODULE_MINT* mint;
    FPP_LOCATION* location = nullptr;
    FPP_SYMBOL kind = FPP_NULL;
    std::vector<FPP_LOCATION*> kind_locs;
    std::vector<FPP_LOCATION*> other_kind_locs;
};

FPP_CELL* chain_feeding(FTK_TEST_MINT_PART_DESIGN& d, const std::string& name, FPP_SYMBOL kind, FPP_CELL* group) {
    FPP_CELL* chain = d.cell(d.mint->LEVELING_DELAY_CHAIN, name);
    chain->add_requirement(FPP_REQUIREMENT(d.mint->LDC_TYPE, kind, 1, 0));
    FPP_LINK::create(chain, d.mint->CLKOUT, group, d.mint->CLKIN, {});
    return chain;
}

FPP_CELL* group_of_mode(FTK_TEST_MINT_PART_DESIGN& d, const std::string& name, FPP_SYMBOL mode) {
    FPP_CELL* group = d.cell(d.mint->DQ_GROUP, name);
    group->add_requirement(FPP_REQUIREMENT(mode, FPP_NULL, 1, 0));
    return group;
}

}  // namespace

TEST(FtkModuleMintPlacerCover, ChainsOfAPlacedWideGroupMustCoverItsReachableChainLocations) {
    FTK_TEST_MINT_PART_DESIGN d("DRL8M", {{"ftk_module_mint_debug", true}});
    FTK_MODULE_MINT* mint = d.mint;
    WIDE_GROUP wide(d, mint->DQ_X18, 2);
    ASSERT_NE(wide.location, nullptr);
    ASSERT_FALSE(wide.other_kind_locs.empty());
    FPP_LOCATION* first = wide.kind_locs[0];
    FPP_LOCATION* second = wide.kind_locs[1];

    FPP_CELL* group = group_of_mode(d, "group", mint->DQ_X18);
    ASSERT_TRUE(group->place(wide.location));
    FPP_CELL* chain = chain_feeding(d, "chain", wide.kind, group);
    // A chain of another kind takes none of these locations and is not counted.
    chain_feeding(d, "other_kind", ldc_kind_of(mint, wide.other_kind_locs.front()), group);

    // Two free locations, one chain left to take them.
    EXPECT_FALSE(mint->can_likely_place(chain, first, nullptr, nullptr));
    EXPECT_FALSE(mint->can_likely_place(chain, second, nullptr, nullptr));
    EXPECT_TRUE(d.f.capture().has_debug_line_containing("FTK_MODULE_MINT: Rejected placing DQ group cell " +
                                                        std::to_string(group->id()) + " to location " +
                                                        std::to_string(first->id())));

    // Another chain of the group holds one: the chain must take the free one.
    FPP_CELL* placed = chain_feeding(d, "placed", wide.kind, group);
    ASSERT_TRUE(placed->place(first));
    EXPECT_TRUE(mint->can_likely_place(chain, second, nullptr, nullptr));
    EXPECT_FALSE(mint->can_likely_place(chain, first, nullptr, nullptr));
    EXPECT_TRUE(d.f.capture().has_debug_line_containing("FTK_MODULE_MINT: Rejected placing LDC cell " +
                                                        std::to_string(chain->id()) + " to location " +
                                                        std::to_string(first->id())));

    // More chains left than free locations: nothing to cover.
    placed->unplace();
    chain_feeding(d, "third", wide.kind, group);
    EXPECT_TRUE(mint->can_likely_place(chain, first, nullptr, nullptr));

    // A group of the narrow mode, or one not placed yet, does not restrict its chains.
    WIDE_GROUP narrow_loc(d, mint->DQ_X9, 1);
    ASSERT_NE(narrow_loc.location, nullptr);
    FPP_CELL* narrow = group_of_mode(d, "narrow", mint->DQ_X9);
    ASSERT_TRUE(narrow->place(narrow_loc.location));
    FPP_CELL* narrow_chain = chain_feeding(d, "narrow_chain", wide.kind, narrow);
    EXPECT_TRUE(mint->can_likely_place(narrow_chain, first, nullptr, nullptr));
    FPP_CELL* open_group = group_of_mode(d, "open", mint->DQ_X18);
    FPP_CELL* open_chain = chain_feeding(d, "open_chain", wide.kind, open_group);
    EXPECT_TRUE(mint->can_likely_place(open_chain, first, nullptr, nullptr));

    FTK_EXPECT_INTERNAL_ERROR(mint->can_likely_place(chain, wide.other_kind_locs.front(), nullptr, nullptr),
                              "location->resource(LDC_TYPE, ldc_type)");
    FPP_CELL* bare = d.cell(mint->LEVELING_DELAY_CHAIN, "bare");
    FTK_EXPECT_INTERNAL_ERROR(mint->can_likely_place(bare, first, nullptr, nullptr),
                              "ldc_cell->has_requirement(LDC_TYPE)");
}

TEST(FtkModuleMintPlacerCover, AWideGroupGoesOnlyWhereItsChainsCoverTheReachableChainLocations) {
    FTK_TEST_MINT_PART_DESIGN d("DRL8M", {{"ftk_module_mint_debug", true}});
    FTK_MODULE_MINT* mint = d.mint;
    WIDE_GROUP wide(d, mint->DQ_X18, 2);
    ASSERT_NE(wide.location, nullptr);

    FPP_CELL* group = group_of_mode(d, "group", mint->DQ_X18);
    chain_feeding(d, "chain", wide.kind, group);
    EXPECT_FALSE(mint->can_likely_place(group, wide.location, nullptr, nullptr));
    EXPECT_TRUE(d.f.capture().has_debug_line_containing("FTK_MODULE_MINT: Rejected placing DQ group cell " +
                                                        std::to_string(group->id()) + " to location " +
                                                        std::to_string(wide.location->id())));
    // A placed chain of the group holds one of the two.
    FPP_CELL* placed = chain_feeding(d, "placed", wide.kind, group);
    ASSERT_TRUE(placed->place(wide.kind_locs[0]));
    EXPECT_TRUE(mint->can_likely_place(group, wide.location, nullptr, nullptr));
    placed->unplace();
    // Two chains left for two locations.
    EXPECT_TRUE(mint->can_likely_place(group, wide.location, nullptr, nullptr));

    // Every reachable location taken by the group's own chains: nothing left to cover.
    WIDE_GROUP single(d, mint->DQ_X18, 1);
    ASSERT_NE(single.location, nullptr);
    FPP_CELL* covered = group_of_mode(d, "covered", mint->DQ_X18);
    std::vector<FPP_LOCATION*> all = single.kind_locs;
    all.insert(all.end(), single.other_kind_locs.begin(), single.other_kind_locs.end());
    for (FPP_LOCATION* loc : all) {
        FPP_CELL* feeder = chain_feeding(d, "feeder_" + loc->name(), ldc_kind_of(mint, loc), covered);
        ASSERT_TRUE(feeder->place(loc));
    }
    chain_feeding(d, "spare", single.kind, covered);
    EXPECT_TRUE(mint->can_likely_place(covered, single.location, nullptr, nullptr));

    // A placed chain that the location does not reach.
    FTK_EXPECT_INTERNAL_ERROR(mint->can_likely_place(covered, wide.location, nullptr, nullptr),
                              "STL_FIND(occupied_ldc_locs.begin(), occupied_ldc_locs.end(), ldc_loc) != "
                              "occupied_ldc_locs.end()");
    // The narrow mode goes anywhere.
    FPP_CELL* narrow = group_of_mode(d, "narrow", mint->DQ_X9);
    chain_feeding(d, "narrow_chain", wide.kind, narrow);
    EXPECT_TRUE(mint->can_likely_place(narrow, wide.location, nullptr, nullptr));
}

TEST(FtkModuleMintPlacerCover, OnTorvikGroupsNeverSpanSubBanks) {
    FTK_TEST_MINT_INTERFACE t(DEV_FAMILY_TORVIK);
    FTK_MODULE_MINT* mint = t.mint();
    ASSERT_NE(mint, nullptr);
    // Neither check looks further: a chain without a kind, a group at a chain location.
    FPP_CELL* chain = t.add_cell(mint->LEVELING_DELAY_CHAIN, "chain", nullptr);
    t.link(chain, mint->CLKOUT, t.group(), mint->CLKIN);
    FPP_LOCATION* chain_loc = t.design()->device()->locations(mint->LEVELING_DELAY_CHAIN).front();
    EXPECT_TRUE(mint->can_likely_place(chain, chain_loc, nullptr, nullptr));
    EXPECT_TRUE(mint->can_likely_place(t.group(), chain_loc, nullptr, nullptr));
    EXPECT_TRUE(t.capture().internal_errors().empty());
}
