// The covering rule of the leveling-delay-chain and DQ-group location checks: on families
// whose DQ groups may span sub-banks, every chain location of a kind that reaches a
// placed group must still be taken by one of the group's own chains of that kind.
#include <algorithm>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_location.h"

namespace {

// The hop limit for the routing-graph search from a DQ group's clock input back to chain outputs;
// chains further away are not counted as reaching the group.
constexpr int FTK_MINT_LDC_SEARCH_DEPTH = 3;

bool ftk_mint_contains(const std::vector<FPP_LOCATION*>& locations, const FPP_LOCATION* location) {
    return std::find(locations.begin(), locations.end(), location) != locations.end();
}

// A placed feeder's location leaves the reachable list (one entry) for the occupied one;
// a second feeder on the same location finds it there.
void ftk_mint_take_occupied_ldc_loc(FPP_LOCATION* ldc_loc, std::vector<FPP_LOCATION*>& reachable,
                                    std::vector<FPP_LOCATION*>& occupied_ldc_locs) {
    const std::vector<FPP_LOCATION*>::iterator found = std::find(reachable.begin(), reachable.end(), ldc_loc);
    if (found != reachable.end()) {
        reachable.erase(found);
        occupied_ldc_locs.push_back(ldc_loc);
        return;
    }
    // A location that is no longer reachable must have been taken by an earlier feeder, so every
    // placed feeder must lie within reach of the group location searched.
    FTK_IE_UNLESS_TEXT(ftk_mint_contains(occupied_ldc_locs, ldc_loc),
                       "STL_FIND(occupied_ldc_locs.begin(), occupied_ldc_locs.end(), ldc_loc) != "
                       "occupied_ldc_locs.end()");
}

// Entries of the list, a location listed twice counting twice.
int ftk_mint_count_offering(const std::vector<FPP_LOCATION*>& locations, FPP_SYMBOL name, FPP_SYMBOL value) {
    int count = 0;
    for (const FPP_LOCATION* location : locations) count += location->resource(name, value) != nullptr ? 1 : 0;
    return count;
}

}  // namespace

// Considers only the chain's placed DQ groups whose DQS mode lets them span sub-banks. For each
// one, free is the number of reachable locations of this kind that no placed feeder holds, and
// unplaced is the number of this kind's unplaced feeders, this chain included. If free is greater
// than unplaced, some location would stay empty, so the placement is rejected. If the two are
// equal, the chain must take one of the free locations, so an occupied one is rejected.
bool FTK_MODULE_MINT::can_likely_place_ldc(FPP_CELL* ldc_cell, FPP_LOCATION* location, int* cost,
                                           MSG_POST** message) {
    (void)cost;
    (void)message;
    // When the architecture reports a one-sub-bank span for the invalid mode, the check is skipped
    // for every chain.
    if (m_arch->dqs_max_subbanks_span_in_group(FTK_DQS_MODE_INVALID) == 1) return true;
    FTK_IE_UNLESS(ldc_cell->type() == LEVELING_DELAY_CHAIN);
    FTK_IE_UNLESS(ldc_cell->has_requirement(LDC_TYPE));
    const FPP_SYMBOL ldc_type = ldc_cell->requirement(LDC_TYPE).value();
    FTK_IE_UNLESS(location->type() == LEVELING_DELAY_CHAIN);
    FTK_IE_UNLESS_TEXT(location->resource(LDC_TYPE, ldc_type) != nullptr, "location->resource(LDC_TYPE, ldc_type)");

    std::vector<FPP_CELL*> dq_groups;
    get_linked_cells_through_port(ldc_cell, CLKOUT, dq_groups);
    bool result = true;
    for (FPP_CELL* dq_group : dq_groups) {
        if (!result) break;
        // Address/command groups and the HPHY, HMC and HMCPHY cells are exempt from the covering
        // rule.
        if (dq_group->type() == ADD_CMD_GROUP || dq_group->type() == HPHY || dq_group->type() == HMC ||
            dq_group->type() == HMCPHY) {
            continue;
        }
        FTK_IE_UNLESS(dq_group->type() == DQ_GROUP);
        // An unplaced group has no reachable set to cover yet.
        if (dq_group->location() == nullptr) continue;
        if (m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_cell(dq_group)) == 1) continue;

        std::vector<FPP_LOCATION*> reachable;
        find_locs_from_fpp_rr_graph(dq_group->location(), CLKIN, LEVELING_DELAY_CHAIN, CLKOUT, reachable,
                                    FTK_MINT_LDC_SEARCH_DEPTH, false);
        std::vector<FPP_CELL*> feeders;
        get_linked_cells_through_port(dq_group, CLKIN, feeders);
        std::vector<FPP_LOCATION*> occupied_ldc_locs;
        int unplaced = 0;
        bool found_orig_cell = false;
        for (FPP_CELL* other_ldc_cell : feeders) {
            if (other_ldc_cell->requirement(LDC_TYPE).value() != ldc_type) continue;
            FPP_LOCATION* ldc_loc = other_ldc_cell->location();
            if (ldc_loc != nullptr) {
                // The chain being placed must not already have a location.
                FTK_IE_UNLESS(other_ldc_cell != ldc_cell);
                FTK_IE_UNLESS_TEXT(ldc_loc->resource(LDC_TYPE, ldc_type) != nullptr,
                                   "ldc_loc->resource(LDC_TYPE, ldc_type)");
                ftk_mint_take_occupied_ldc_loc(ldc_loc, reachable, occupied_ldc_locs);
            } else {
                ++unplaced;
                if (other_ldc_cell == ldc_cell) {
                    // The chain being placed must appear exactly once among the group's unplaced
                    // feeders.
                    FTK_IE_UNLESS(!found_orig_cell);
                    found_orig_cell = true;
                }
            }
        }
        FTK_IE_UNLESS(found_orig_cell);

        const int free = ftk_mint_count_offering(reachable, LDC_TYPE, ldc_type);
        // For example, with 3 reachable locations of this kind and 1 of them taken, free is 2; if
        // 2 feeders are unplaced, the chain must land on one of those 2 free locations.
        if (free > unplaced) {
            result = false;
            if (m_debug) {
                ftk_msg_debug("FTK_MODULE_MINT: Rejected placing DQ group cell %d to location %d", dq_group->id(),
                              location->id());
            }
        } else if (free == unplaced) {
            const bool location_is_occupied = ftk_mint_contains(occupied_ldc_locs, location);
            const bool location_is_unoccupied = ftk_mint_contains(reachable, location);
            // The candidate location must be either taken or still free within reach, never
            // neither and never both.
            FTK_IE_UNLESS(location_is_occupied != location_is_unoccupied);
            if (location_is_occupied) {
                result = false;
                if (m_debug) {
                    ftk_msg_debug("FTK_MODULE_MINT: Rejected placing LDC cell %d to location %d", ldc_cell->id(),
                                  location->id());
                }
            }
        }
    }
    return result;
}

// The reverse check: for the proposed group location, for each chain kind among the feeders, the
// free reachable locations of that kind must not outnumber that kind's unplaced feeders. For
// example, 2 free locations of a kind with only 1 unplaced feeder of that kind leads to rejection.
// Placed feeders must lie within reach of the proposed location.
bool FTK_MODULE_MINT::can_likely_place_dq_group(FPP_CELL* dq_group, FPP_LOCATION* location, int* cost,
                                                MSG_POST** message) {
    (void)cost;
    (void)message;
    FTK_IE_UNLESS(dq_group->type() == DQ_GROUP);
    if (m_arch->dqs_max_subbanks_span_in_group(get_dqs_mode_of_dqsxn_group_cell(dq_group)) == 1) return true;
    FTK_IE_UNLESS(location->type() == DQ_GROUP);

    std::vector<FPP_LOCATION*> reachable;
    find_locs_from_fpp_rr_graph(location, CLKIN, LEVELING_DELAY_CHAIN, CLKOUT, reachable, FTK_MINT_LDC_SEARCH_DEPTH,
                                false);
    std::vector<FPP_CELL*> feeders;
    get_linked_cells_through_port(dq_group, CLKIN, feeders);

    // Kinds in the order the feeders first name them.
    std::vector<FPP_SYMBOL> kinds;
    std::vector<FPP_LOCATION*> occupied_ldc_locs;
    for (FPP_CELL* ldc_cell : feeders) {
        const FPP_SYMBOL ldc_type = ldc_cell->requirement(LDC_TYPE).value();
        if (std::find(kinds.begin(), kinds.end(), ldc_type) == kinds.end()) kinds.push_back(ldc_type);
        FPP_LOCATION* ldc_loc = ldc_cell->location();
        if (ldc_loc == nullptr) continue;
        FTK_IE_UNLESS_TEXT(ldc_loc->resource(LDC_TYPE, ldc_type) != nullptr, "ldc_loc->resource(LDC_TYPE, ldc_type)");
        ftk_mint_take_occupied_ldc_loc(ldc_loc, reachable, occupied_ldc_locs);
    }

    for (const FPP_SYMBOL& kind : kinds) {
        int unplaced = 0;
        for (FPP_CELL* ldc_cell : feeders) {
            if (ldc_cell->location() == nullptr && ldc_cell->requirement(LDC_TYPE).value() == kind) ++unplaced;
        }
        // With every reachable location taken there is nothing left to cover, so each kind passes.
        if (reachable.empty()) continue;
        if (unplaced < ftk_mint_count_offering(reachable, LDC_TYPE, kind)) {
            if (m_debug) {
                ftk_msg_debug("FTK_MODULE_MINT: Rejected placing DQ group cell %d to location %d", dq_group->id(),
                              location->id());
            }
            return false;
        }
    }
    return true;
}
