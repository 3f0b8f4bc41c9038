// The clock module's answers to the periphery placer while it places clock cells: which
// locations to skip early, which cell to place next, the order of a clock driver's
// locations, and how urgent each clock cell is.
#include "fitter/ftk/clocks/ftk_module_clocks_placercalls.h"

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_symbol.h"

// Puts every CLK_REGION cell in class 0 and every other cell in class -1, so all clock regions
// share one class.
int FTK_MODULE_CLOCKS::get_equivalence_class(FPP_CELL* cell) const { return cell->type() == CLK_REGION ? 0 : -1; }

// Screens a clock region against a location before the placer tries it. cost and message are never
// set. The answer is true for a missing location, a non-CLK_REGION cell or a cell without the
// AUTOCLK requirement. Otherwise it bounds the clock types that the region's driving CLKMUX_GROUP
// cells can reach.
bool FTK_MODULE_CLOCKS::can_likely_place(FPP_CELL* cell, FPP_LOCATION* location, int* cost, MSG_POST** message) {
    (void)cost;
    (void)message;
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_allow_smaller_regions =
        cfg_is_on("ftk_module_clocks_allow_clkmuxes_to_drive_smaller_clk_regions", false);
    if (location == NULL || cell->type() != CLK_REGION || !cell->has_requirement(AUTOCLK)) return true;

    // The first symbol in IPORT_REGIONCLK names the region input. An empty list falls back to
    // FPP_NULL, and the assertion below still needs at least one link.
    const FPP_SYMBOL region_input = IPORT_REGIONCLK.empty() ? FPP_NULL : IPORT_REGIONCLK.front();
    const std::vector<FPP_LINK> inputs = cell->links(region_input);
    FTK_IE_UNLESS(inputs.size() >= 1);

    // Both bounds start at GCLK and are only narrowed through ftk_clocks_min_clock_type.
    FPP_SYMBOL min_clkreg = GCLK;
    FPP_SYMBOL max_clkreg = GCLK;
    int num_unplaced = 0;
    for (const FPP_LINK& link : inputs) {
        FTK_IE_UNLESS(link.dst() == cell);
        FPP_CELL* clkmux = link.src();
        FTK_IE_UNLESS(clkmux && clkmux->type() == CLKMUX_GROUP);
        FPP_SYMBOL smallest;
        FPP_SYMBOL largest;
        // A placed driver pins both bounds to its location's type. An unplaced one contributes the
        // smallest and largest types it could still take.
        if (clkmux->location() != NULL) {
            smallest = get_clock_type_of_location(clkmux->location());
            largest = smallest;
        } else {
            ++num_unplaced;
            smallest = get_smallest_possible_clock_type(clkmux, true);
            largest = get_largest_possible_clock_type(clkmux, true);
        }
        // A FAKECLK result leaves the matching bound unchanged.
        if (smallest != FAKECLK) min_clkreg = ftk_clocks_min_clock_type(min_clkreg, smallest);
        if (largest != FAKECLK) max_clkreg = ftk_clocks_min_clock_type(max_clkreg, largest);
        // The bounds must never cross: min_clkreg stays the smaller of the pair after every
        // driver.
        FTK_IE_UNLESS(::ftk_clocks_min_clock_type(min_clkreg, max_clkreg) == min_clkreg);
    }

    const FPP_SYMBOL location_type = get_clock_type_of_location(location);
    const int value = location_type.value().i;
    // With any driver unplaced, the location's type value must lie in the inclusive range. For
    // example, with bound values 1 and 3, value 2 passes and 4 fails.
    if (num_unplaced > 0) return min_clkreg.value().i <= value && value <= max_clkreg.value().i;
    // All drivers are placed. The setting admits any location whose type value is at most the
    // upper bound.
    if (s_allow_smaller_regions) return value <= max_clkreg.value().i;
    // With every driver placed and no such setting, both bounds must name one type and the
    // location must match it exactly.
    FTK_IE_UNLESS(min_clkreg == max_clkreg);
    return location_type == min_clkreg;
}

// Offers the placer a different cell when another unplaced cell of the same type has a larger
// global promotion weight. Only CLKMUX_GROUP and FFPLL_GROUP cells compete. A zero weight for the
// placer's cell, or no heavier rival, returns NULL, which keeps the placer's choice.
FPP_CELL* FTK_MODULE_CLOCKS::next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>& cells) {
    const FPP_SYMBOL type = cell->type();
    if (type != CLKMUX_GROUP && type != FFPLL_GROUP) return NULL;
    const unsigned weight = get_global_promotion_weight(cell);
    if (weight == 0) return NULL;

    FPP_CELL* best = NULL;
    unsigned best_weight = weight;
    // For example, with weight 5 and candidates weighing 3, 7 and 7, the first 7 is returned.
    for (FPP_CELL* candidate : cells) {
        if (candidate->type() != type || candidate->location() != NULL || candidate == cell) continue;
        const unsigned candidate_weight = get_global_promotion_weight(candidate);
        // Strictly heavier only: the placer's own choice and the earlier candidate win ties.
        if (candidate_weight > best_weight) {
            best = candidate;
            best_weight = candidate_weight;
        }
    }
    if (best != NULL) {
        ftk_msg_debug("CLOCKS next_cell: Was going to pick %s %d with weight %d, but picked %d with weight %d (%s, %s)",
                      type.cname(), cell->id(), static_cast<int>(weight), best->id(), static_cast<int>(best_weight),
                      cell->cname(), best->cname());
        return best;
    }
    ftk_msg_debug("CLOCKS next_cell: Picked default %s %d with weight %d (%s)", type.cname(), cell->id(),
                  static_cast<int>(weight), cell->cname());
    return NULL;
}

// Only CLKMUX_GROUP locations are reordered; every other cell's list stays as the placer gave it.
void FTK_MODULE_CLOCKS::sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    if (cell->type() == CLKMUX_GROUP) sort_clkmux_locations(cell, locations);
}

// Regroups the locations by clock type in AUTO_CLOCK_PREFERENCES order, keeping their original
// order within each type.
void FTK_MODULE_CLOCKS::sort_clkmux_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    size_t num_forbidden = 0;
    for (const FPP_SYMBOL& clock_type : AUTO_CLOCK_PREFERENCES) {
        if (cell->has_requirement(get_not_clock_type(clock_type))) ++num_forbidden;
    }
    // When every preference type but one is forbidden, the order is left alone. With four types
    // and three forbidden, 3 + 1 == 4 returns here.
    if (num_forbidden + 1 == AUTO_CLOCK_PREFERENCES.size()) return;

    // A transceiver channel's clock stays as local as it can; everything else takes the
    // widest network first.
    const bool smallest_first = is_hssi_channel_clkout_clkmux(cell);
    std::vector<FPP_LOCATION*> sorted;
    sorted.reserve(locations.size());
    const size_t num_types = AUTO_CLOCK_PREFERENCES.size();
    for (size_t i = 0; i < num_types; ++i) {
        // The index runs backwards for a transceiver clock. With three types, i = 0 reads index 2,
        // the last preference.
        const FPP_SYMBOL clock_type = AUTO_CLOCK_PREFERENCES[smallest_first ? num_types - 1 - i : i];
        for (FPP_LOCATION* location : locations) {
            if (is_location_of_clock_type(location, clock_type)) sorted.push_back(location);
        }
    }
    // The count matches only when each location has exactly one preference type; anything else
    // trips the assertion.
    FTK_IE_UNLESS(sorted.size() == locations.size());
    // swap hands the sorted order back through the caller's own vector.
    locations.swap(sorted);
}

// Returns true when the source of the clock input on the group's first CLKENA is an HSSI channel
// clock output. A missing CLKENA, atom, input or source gives false.
bool FTK_MODULE_CLOCKS::is_hssi_channel_clkout_clkmux(FPP_CELL* clkmux_group) const {
    FTK_IE_UNLESS(clkmux_group != NULL);
    FTK_IE_UNLESS(clkmux_group->type() == CLKMUX_GROUP);
    const std::vector<FPP_CELL*> clkenas = clkmux_group->children(CLKENA);
    if (clkenas.empty()) return false;
    const CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(clkenas.front());
    if (atom == NULL) return false;
    const CDB_ATOM_ITERM* inclk = atom->get_input_term_by_type(DB_IPORT_IN_CLK, 0);
    if (inclk == NULL || inclk->get_source() == NULL) return false;
    return ftk_clocks_is_oterm_hssi_channel_clkout(inclk->get_source());
}

// Moves clock-related cells earlier or later in placement order by rewriting flexibility. Types
// other than the four handled here keep the value they came with.
void FTK_MODULE_CLOCKS::adjust_flexibility(FPP_CELL* cell, int& flexibility) {
    const FPP_SYMBOL type = cell->type();
    if (type == CLK_REGION) {
        // A GCLK region keeps its flexibility; only smaller regions are held back or pushed
        // forward.
        if (get_clock_type_of_cell(cell) == GCLK) return;
        // A smaller region waits until all of its drivers have their places.
        for (const FPP_LINK* link : cell->links()) {
            if (link->dst() != cell) continue;
            const FPP_CELL* clkmux = link->src();
            FTK_IE_UNLESS_TEXT(clkmux, "clkmux");
            FTK_IE_UNLESS(clkmux->type() == CLKMUX_GROUP);
            if (clkmux->location() == NULL) {
                flexibility = FTK_CLOCKS_FLEX_DEFER;
                return;
            }
        }
        // Every driver has a location, so the region is placed at once.
        flexibility = FTK_CLOCKS_FLEX_PLACE_NOW;
    } else if (type == IO_CLUSTER) {
        // Read once per process on purpose: every compile of the process keeps the first value.
        static const int s_min_adjustable = ftk_cfg_get_int_in_range("ftk_module_clocks_min_adjustable_io_flexibility",
                                                                     FTK_CLOCKS_FLEX_DEFER, 0, INT_MAX);
        // Pins already at or below the threshold, which lies in 0 to INT_MAX and defaults to
        // FTK_CLOCKS_FLEX_DEFER, are not changed.
        if (flexibility <= s_min_adjustable) return;
        // The pair is the cell type and port of a CLKENA's clock input. Only buffer-out links into
        // exactly that type and port count.
        const std::pair<FPP_SYMBOL, FPP_SYMBOL> inclk = iport_enum_to_symbol(CLKENA, DB_IPORT_IN_CLK, 0);
        bool non_global = false;
        for (const FPP_LINK& link : cell->links(OPORT_BUFFEROUT)) {
            const FPP_CELL* clkbuf = link.dst();
            if (clkbuf == NULL || clkbuf->type() != inclk.first || link.dst_port() != inclk.second) continue;
            // One placed clock buffer leaves the pin's flexibility untouched, even when an earlier
            // buffer had marked it non-global.
            if (clkbuf->location() != NULL) return;
            if (get_clock_type_of_cell(clkbuf) != GCLK) non_global = true;
        }
        // A pin that feeds only smaller clock networks goes after their drivers.
        if (non_global) flexibility = FTK_CLOCKS_FLEX_DEFER;
    } else if (type == CLKMUX_GROUP) {
        adjust_flexibility_for_clkbuf(cell, flexibility);
    } else if (type == INTERNAL_GLOBAL_SOURCE) {
        // Internal global sources are always placed at once.
        flexibility = FTK_CLOCKS_FLEX_PLACE_NOW;
    }
}

// Adjusts a CLKMUX_GROUP's flexibility. Automatic groups wait for user groups and then for heavier
// automatic groups. Other groups on SIDECLK get their flexibility reduced.
void FTK_MODULE_CLOCKS::adjust_flexibility_for_clkbuf(FPP_CELL* cell, int& flexibility) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_defer_autoclks = cfg_is_on("ftk_module_clocks_defer_autoclk_placement", true);
    if (s_defer_autoclks && is_auto_clk_cell(cell)) {
        // Automatic drivers take what the user's drivers leave.
        for (const FPP_CELL* user_clkmux : m_user_clkmux_group_cells) {
            // Any single unplaced user group is enough to defer.
            if (user_clkmux->location() != NULL) continue;
            flexibility = FTK_CLOCKS_FLEX_DEFER_AUTO;
            if (m_fpp_place_verbose) {
                ftk_msg_debug(
                    "FTK_MODULE_CLOCKS: Defer placement of AUTO CLKMUX_GROUP %d  - Design has unplaced \"REAL\" "
                    "CLKMUX_GROUPS",
                    cell->id());
            }
            return;
        }
        // Read once per process on purpose: every compile of the process keeps the first value.
        static const bool s_sort_by_weight = cfg_is_on("ftk_module_clocks_sort_autoclks_by_weight", true);
        if (s_sort_by_weight) {
            const unsigned weight = get_global_promotion_weight(cell);
            for (FPP_CELL* auto_clkmux : m_auto_clkmux_group_cells) {
                if (auto_clkmux->location() != NULL) continue;
                const unsigned other_weight = get_global_promotion_weight(auto_clkmux);
                // The cell itself, and any group of equal weight, never defers it. With weights 4
                // and 6 unplaced, the 4 waits and the 6 does not.
                if (other_weight <= weight) continue;
                flexibility = FTK_CLOCKS_FLEX_DEFER_AUTO;
                if (m_fpp_place_verbose) {
                    ftk_msg_debug("FTK_MODULE_CLOCKS: Defer placement of AUTO CLKMUX_GROUP %d (weight=%d) - Design has "
                                  "unplaced AUTO CLKMUX_GROUP with higher weight - e.g. CLKMUX_GROUP %d (weight=%d) ",
                                  cell->id(), static_cast<int>(weight), auto_clkmux->id(),
                                  static_cast<int>(other_weight));
                }
                return;
            }
        }
        // Automatic groups return here, so the SIDECLK correction below only reaches groups that
        // are not automatic.
        return;
    }
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_sideclk_correction = cfg_is_on("ftk_sideclk_flex_correction", true);
    // The root of a value of 0 or below would not be a number; such a value stays.
    if (s_sideclk_correction && get_clock_type_of_cell(cell) == SIDECLK && flexibility > 0) {
        // The new value is the rounded-up square root: 10 becomes 4, 16 becomes 4, and 1 stays 1.
        flexibility = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(flexibility))));
    }
}

// Reads ACF_PLL_COMPENSATED_OUTPUT from the counter's first DIVCLK output for the current device
// family. The answer depends on that option, not on the counter's connections.
bool FTK_MODULE_CLOCKS::is_pll_output_counter_compensated(CDB_ATOM_NODE* pll_output_counter) const {
    FTK_IE_UNLESS(pll_output_counter != NULL);
    const CDB_ATOM_OTERM* divclk = pll_output_counter->get_output_term_by_type(DB_OPORT_DIVCLK, 0);
    return ftk_clocks_get_bool_option(divclk, ACF_PLL_COMPENSATED_OUTPUT,
                                      static_cast<DEV_FAMILY_ENUM>(FTK_MODULE::get_family_code()));
}
