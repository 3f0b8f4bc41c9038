// After placement the bonded PCS chains follow where their channels landed: the 10G
// masters and compensation counts, the above/below coding, the PIPE copies of the 8G
// receive coding, and the chain inputs from each physical neighbour.
#include <algorithm>
#include <climits>
#include <iterator>
#include <span>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"

namespace {

constexpr DB_OUTPUT_PORT_TYPE cpf_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

constexpr DEV_ELEMENT_ENUM s_cpf_pipe_element = DEV_ELEMENT_HSSI_RX_PCS_DATAPATH;
// Output port of the TX CGB that carries the bonded clock;
// check_if_master_cgb_placed_in_channel_cluster treats a CGB cell linked on this port as the
// master CGB.
constexpr DB_OUTPUT_PORT_TYPE s_cpf_master_cgb_bonded_clock_out = cpf_op(5800);

// Indexed by the distance to the far end of the group minus the distance to the master.
constexpr int FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_ARRAY[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// The same counts shifted up by one. They are used when FTK_HSSI_UTIL reports
// has_10g_tx_pcs_comp_cnt_zero_bug() and the cfg check is on, so the channel at the far end gets 1
// instead of 0.
constexpr int FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_FOR_ES_WITH_ZERO_BUG_ARRAY[] = {1, 2, 3,  4,  5,  6, 7,
                                                                                      8, 9, 10, 11, 12, 13};
// Both tables are indexed by the same bound, comp_cnt_array_size, so their lengths must match;
// with 13 entries the largest valid index is 12.
static_assert(std::size(FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_ARRAY) ==
              std::size(FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_FOR_ES_WITH_ZERO_BUG_ARRAY));
constexpr unsigned comp_cnt_array_size = std::size(FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_ARRAY);
// Times a distance in channels, a latency stays within an int.
constexpr int s_cpf_max_latency_per_channel = 1000000;

// One PCS kind's chain: the ports of the above/below coding and of the rewiring.
struct FTK_HSSI_CP_FIXUP_CHAIN {
    // Element whose atoms the chain's steps act on.
    DEV_ELEMENT_ENUM pcs_type;
    // Output ports that feed the chain upward and downward; each is paired with the opposite
    // bundle below.
    DB_OUTPUT_PORT_TYPE up_out;
    DB_OUTPUT_PORT_TYPE down_out;
    // Input bundles: parameter coding uses only element [0], while rewiring uses the whole span,
    // so neither span may be empty.
    std::span<const DB_INPUT_PORT_TYPE> dn_bundle;
    std::span<const DB_INPUT_PORT_TYPE> up_bundle;
};

// Index k must match accessors[k] in fixup_netlist_for_control_plane_bonding, which lists the 8G
// TX, 8G RX and 10G TX utilities in this order.
const FTK_HSSI_CP_FIXUP_CHAIN s_cpf_chains[] = {
    {DEV_ELEMENT_HSSI_8G_TX_PCS, cpf_op(5598), cpf_op(5597), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE,
     FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, cpf_op(5598), cpf_op(5597), FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE,
     FTK_HSSI_8G_RX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE},
    {DEV_ELEMENT_HSSI_10G_TX_PCS, cpf_op(6534), cpf_op(6529), FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE,
     FTK_HSSI_10G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE},
};

}  // namespace

bool FTK_MODULE_HSSI::fixup_netlist_for_control_plane_bonding() {
    ftk_msg_debug("%s fixup_netlist_for_control_plane_bonding", ftk_hssi_prefix.c_str());
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    const FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL rx8;
    const FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx10;
    const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* accessors[] = {&tx8, &rx8, &tx10};

    // First, so that the 10G masters it moves are the masters of the steps below.
    const bool result = fixup_10g_tx_pcs_atom_parameters_for_control_plane_bonding();
    // Codes each chain's above/below parameters from the placed locations, using only the first
    // input port of each bundle.
    for (size_t k = 0; k < std::size(s_cpf_chains); ++k) {
        const FTK_HSSI_CP_FIXUP_CHAIN& chain = s_cpf_chains[k];
        fixup_atom_parameters_for_control_plane_bonding(chain.pcs_type, chain.up_out, chain.dn_bundle[0],
                                                        chain.down_out, chain.up_bundle[0], accessors[k]);
    }
    // Runs after the 8G RX coding above so the PIPE copies take the values just written.
    fixup_pipe_atom_parameters_for_control_plane_bonding();
    for (size_t k = 0; k < std::size(s_cpf_chains); ++k) {
        const FTK_HSSI_CP_FIXUP_CHAIN& chain = s_cpf_chains[k];
        // Rewiring gets each bundle as pointer plus count, so every input of the bundle is
        // reconnected to the physical neighbour.
        rewire_atom_inputs_for_control_plane_bonding(chain.pcs_type, chain.up_out,
                                                     static_cast<unsigned>(chain.dn_bundle.size()),
                                                     chain.dn_bundle.data(), chain.down_out,
                                                     static_cast<unsigned>(chain.up_bundle.size()),
                                                     chain.up_bundle.data(), accessors[k]);
    }
    insert_dummy_channels();
    // Contiguity is only checked on a final placement, that is, when no second placement is
    // pending and every HSSI cell has a location.
    if (!FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->is_second_placement_requested() && all_hssi_cells_placed())
        check_contiguity_of_bonded_channels();
    ftk_msg_debug("%s fixup_netlist_for_control_plane_bonding .. DONE", ftk_hssi_prefix.c_str());
    // Only the 10G master and compensation step can fail this call; the later steps do not affect
    // the returned value.
    return result;
}

void FTK_MODULE_HSSI::fixup_pipe_atom_parameters_for_control_plane_bonding() {
    ftk_hssi_fixup_pipe_atom_parameters_for_control_plane_bonding(*this, m_fpp_design, s_cpf_pipe_element);
}

bool FTK_MODULE_HSSI::fixup_10g_tx_pcs_atom_parameters_for_control_plane_bonding() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    // A latency below one lets any distance through. The compensation table ends at the
    // distance whose latency is the largest count it absorbs: a larger count, the default
    // with a latency of one too, allows no more than that.
    static const int s_latency_per_channel = ftk_cfg_get_int_in_range(
        "ftk_module_hssi_10g_tx_pcs_control_plane_bonding_latency_per_channel", 2, 1, s_cpf_max_latency_per_channel);
    // Largest count the table can absorb is latency × 12. With the default latency 2 that is 24,
    // the same as the default maximum. With latency 1 it is 12, so a configured 24 is clipped to
    // 12.
    static const int s_largest_cp_count = s_latency_per_channel * static_cast<int>(comp_cnt_array_size - 1);
    static const int s_max_cp_count = std::min(
        ftk_cfg_get_int_in_range("ftk_module_hssi_10g_tx_pcs_control_plane_bonding_max_cp_count", 24, 0, INT_MAX),
        s_largest_cp_count);
    static const bool s_check_for_comp_cnt_zero_bug =
        cfg_is_on("ftk_module_hssi_10g_tx_pcs_check_for_comp_cnt_zero_bug", true);
    const int* comp_cnt_array = FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_ARRAY;
    // The shifted table is used only when the device reports the zero bug and the check has not
    // been turned off.
    if (FTK_HSSI_UTIL::get_util()->has_10g_tx_pcs_comp_cnt_zero_bug() && s_check_for_comp_cnt_zero_bug)
        comp_cnt_array = FTK_HSSI_10G_TX_PCS_DISTANCE_TO_COMP_CNT_FOR_ES_WITH_ZERO_BUG_ARRAY;

    const FPP_SYMBOL pcs_symbol = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_10G_TX_PCS);
    const FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx10;
    const CGA_INTERFACE* cga = cga_current_interface();
    bool result = true;
    for (const CELLS* group : m_cp_bonded_cell_groups) {
        // Groups whose front cell holds no 10G TX PCS are left to the other chains.
        if (group == nullptr || group->empty() || group->front()->contained_cell(pcs_symbol) == nullptr) continue;
        FTK_HSSI_CP_BONDING_UTIL* util = find_any_cp_bonding_util(*group);
        if (util == nullptr) continue;
        // Usage is cleared and then set from this group alone, so the distances below count only
        // this group's channels.
        util->clear_location_usage();
        set_cp_bonding_util_location_used_for(*group);
        const int span = util->find_total_distance();
        // Quick rejection: even a master in the middle is span/2 channels from the far end. With
        // latency 2 and max 24, a span of 25 gives 12×2=24 and passes, while 26 gives 26 and is
        // reported as an error.
        if (s_latency_per_channel * (span / 2) > s_max_cp_count) {
            post_10g_tx_pcs_comp_cnt_error_msg(*group, util);
            result = false;
            continue;
        }
        int min_distance_to_edge = 0;
        FPP_CELL* best = find_best_cell_for_10g_tx_pcs_control_plane_bonding(&min_distance_to_edge, *group, *util,
                                                                             s_latency_per_channel, s_max_cp_count);
        // No candidate within the budget: the group keeps its master and counts, and the result is
        // not changed.
        if (best == nullptr) continue;
        FPP_CELL* master = find_control_plane_bonding_master_cell(*group, pcs_symbol, &tx10);
        FTK_IE_UNLESS_TEXT(master != NULL, "Cannot find the control plane bonding master for 10G TX PCS");
        // Moves the master flag: it is cleared on the old master first and then set on the chosen
        // cell.
        if (best != master) {
            tx10.set_master(get_atom_from_fpp_cell(master->contained_cell(pcs_symbol)), false);
            tx10.set_master(get_atom_from_fpp_cell(best->contained_cell(pcs_symbol)), true);
        }
        if (best->location() == nullptr) continue;
        for (FPP_CELL* cell : *group) {
            if (cell->location() == nullptr) continue;
            // Each channel's count comes from the index (distance of the best cell to its farther
            // edge) − (distance of this channel to the master). Example: edge distance 3 gives the
            // master index 3 (count 3, or 4 with the zero-bug table) and the edge channel index 0
            // (count 0, or 1).
            const int distance_to_new_master =
                util->find_distance_between(cell->location()->id(), best->location()->id());
            FTK_IE_UNLESS(distance_to_new_master >= 0 && distance_to_new_master <= min_distance_to_edge);
            // Past the table's end nothing is written: the report stops the compile.
            FTK_IE_UNLESS(min_distance_to_edge - distance_to_new_master < static_cast<int>(comp_cnt_array_size));
            FPP_CELL* pcs_cell = cell->contained_cell(pcs_symbol);
            FTK_IE_UNLESS(pcs_cell != NULL);
            cga->set_enum_data(get_atom_from_fpp_cell(pcs_cell), CGA_ENUM_HSSI_10G_TX_CTRL_PLANE_BONDING_COMP_CNT,
                               comp_cnt_array[min_distance_to_edge - distance_to_new_master]);
        }
    }
    return result;
}

// Picks the placed cell that minimises the larger of its distances to the highest and lowest used
// channels, within the latency budget. A channel holding the master CGB is preferred over any
// closer channel without one. The winning distance is written to *cell_distance_to_edge only when
// a cell is found.
FPP_CELL* FTK_MODULE_HSSI::find_best_cell_for_10g_tx_pcs_control_plane_bonding(int* cell_distance_to_edge,
                                                                               const CELLS& group,
                                                                               const FTK_HSSI_CP_BONDING_UTIL& util,
                                                                               int latency_per_channel,
                                                                               int max_cp_count) {
    FTK_IE_UNLESS(cell_distance_to_edge != NULL);
    FPP_CELL* best = nullptr;
    int best_distance = INT_MAX;
    bool best_has_cgb = false;
    for (FPP_CELL* cell : group) {
        FPP_LOCATION* location = cell->location();
        if (location == nullptr) continue;
        const int up = util.find_distance_to_highest_used_channel(location->id());
        const int down = util.find_distance_to_lowest_used_channel(location->id());
        // A negative distance means the location is not among the used channels.
        if (up < 0 || down < 0) continue;
        const int distance = std::max(up, down);
        if (latency_per_channel * distance > max_cp_count) continue;
        const bool has_cgb = check_if_master_cgb_placed_in_channel_cluster(location);
        // The comparison is strict, so on equal distance the first cell in group order stays.
        if (has_cgb == best_has_cgb) {
            if (distance < best_distance) {
                best = cell;
                best_distance = distance;
            }
        } else if (has_cgb) {
            // A channel that holds the master CGB is never given up for one without it.
            best = cell;
            best_distance = distance;
            best_has_cgb = true;
        }
    }
    if (best != nullptr) *cell_distance_to_edge = best_distance;
    return best;
}

// Looks at the first TX CGB location under the channel cluster and returns true if any cell there
// has a link on the bonded clock output. The cluster must contain a TX CGB location, or an
// internal error is raised.
bool FTK_MODULE_HSSI::check_if_master_cgb_placed_in_channel_cluster(FPP_LOCATION* channel_cluster_location) {
    const auto [cgb_type, cgb_port] = oport_enum_to_symbol(dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB),
                                                           s_cpf_master_cgb_bonded_clock_out, 0);
    FTK_IE_UNLESS(channel_cluster_location != NULL);
    const std::vector<FPP_LOCATION*> cgb_locations = channel_cluster_location->descendants(cgb_type);
    FPP_LOCATION* tx_cgb_location = cgb_locations.empty() ? nullptr : cgb_locations.front();
    FTK_IE_UNLESS(tx_cgb_location != NULL);
    for (const FPP_CELL* cell : tx_cgb_location->get_cells()) {
        if (cell->has_link(cgb_port)) return true;
    }
    return false;
}
