/*
 * Runs the HSSI module's cleanup steps and its pre-placement and post-placement legality checks.
 * pre_placement_legality_checks always checks for unclustered cells, then, unless a setting skips
 * them, block capacities and the CDR and LC PLL reference clock inputs, posting gathered messages
 * through one messenger. Other methods recognise one part with a 2208-pin package, warn once per
 * process about LC PLLs in alternating rows, and report routes that occupy IQCLK routing elements
 * at the places of disabled PMA triplets. Cluster and pad type lists reach shared check helpers
 * through context structs built here.
 */
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_util.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_route.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

// In the order the pad passes test them.
constexpr FPP_SYMBOL FTK_MODULE_HSSI::*s_hssi_pad_owning_cluster_types[] = {
    &FTK_MODULE_HSSI::HSSI_TX_CHANNEL_CLUSTER,     &FTK_MODULE_HSSI::HSSI_RX_CHANNEL_CLUSTER,
    &FTK_MODULE_HSSI::HSSI_TX_ATT_CHANNEL_CLUSTER, &FTK_MODULE_HSSI::HSSI_RX_ATT_CHANNEL_CLUSTER,
    &FTK_MODULE_HSSI::HSSI_REFCLK_CLUSTER,
};

}  // namespace

// Empties the PCS-location map first, then deletes every owned bonding utility and empties the
// list; always returns true.
bool FTK_MODULE_HSSI::cleanup_device() {
    m_pcs_location_id_to_cp_bonding_util.clear();
    for (FTK_HSSI_CP_BONDING_UTIL* util : m_cp_bonding_utils) delete util;
    m_cp_bonding_utils.clear();
    return true;
}

// The master-to-group map is emptied and every owned cell group is deleted; always returns true.
bool FTK_MODULE_HSSI::cleanup_design() {
    m_cp_bonding_master_to_group.clear();
    for (CELLS* cells : m_cp_bonded_cell_groups) delete cells;
    m_cp_bonded_cell_groups.clear();
    return true;
}

// pad_owning_count is the size of s_hssi_pad_owning_cluster_types, five. Each pointer to member is
// read from this object, so the copied types are this module's symbols.
FTK_HSSI_PAD_CONTEXT FTK_MODULE_HSSI::pad_context() const {
    FTK_HSSI_PAD_CONTEXT c{m_fpp_design, &ftk_hssi_prefix, {}, std::size(s_hssi_pad_owning_cluster_types),
                           IO_CLUSTER,   IO_PAD,           GPIO, GPIO_HSSI, PROGRAMMING_PAD, JTAG_PAD};
    for (size_t i = 0; i < c.pad_owning_count; ++i) c.pad_owning_types[i] = this->*s_hssi_pad_owning_cluster_types[i];
    return c;
}

// Returns false if any check fails. Capacity checks run only if no cells are unclustered, and the
// reference-clock checks run only if capacities passed and the PLD clock setting is off. Both
// reference-clock checks run before their results are combined, so messages from both reach msgr
// even when the first fails.
bool FTK_MODULE_HSSI::pre_placement_legality_checks() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::pre_placement_legality_checks");
    ftk_msg_debug("%s pre_placement_legality_checks", ftk_hssi_prefix.c_str());
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_cdr_lc_pll_pldclk = cfg_is_on("ftk_module_hssi_enable_cdr_lc_pll_pldclk", false);
    // Unclustered cells break every later stage, so the skip setting never covers them.
    bool result = check_for_unclustered_cells();
    if (cfg_is_on("ftk_module_hssi_skip_pre_placement_legality_checks", false)) {
        ftk_msg_debug("%s pre_placement_legality_checks .. SKIPPED", ftk_hssi_prefix.c_str());
    } else {
        // msgr exists only on the non-skipped path, and everything it gathered is posted once at
        // the end.
        FITCC_MSGR msgr(m_env);
        if (result) result = check_block_capacities(msgr);
        if (result && !s_enable_cdr_lc_pll_pldclk) {
            const bool cdr_ok = check_cdr_lc_pll_pld_clk_input(&msgr, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
                                                               FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY,
                                                               FTK_HSSI_CDR_REFCLK_MUX_IPORT_COUNT);
            const bool lc_ok = check_cdr_lc_pll_pld_clk_input(&msgr, DEV_ELEMENT_LC_PLL,
                                                              FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY,
                                                              FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_COUNT);
            result = cdr_ok && lc_ok;
        }
        msgr.post();
    }
    ftk_msg_debug("%s pre_placement_legality_checks .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

// Hands the exempt, cluster, pad-owning and pad-holder type lists to
// ftk_hssi_check_for_unclustered_cells, which considers only cells is_hssi_type accepts; its
// result is returned unchanged.
bool FTK_MODULE_HSSI::check_for_unclustered_cells() {
    ftk_msg_debug("%s check_for_unclustered_cells", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL exempt_types[] = {
        dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL), dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_AUX),
        dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1058)),
        dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1052)),
        dev_element_enum_to_symbol(static_cast<DEV_ELEMENT_ENUM>(1234))};
    const FPP_SYMBOL cluster_types[] = {HSSI_TX_CHANNEL_CLUSTER,
                                        HSSI_RX_CHANNEL_CLUSTER,
                                        HSSI_TX_ATT_CHANNEL_CLUSTER,
                                        HSSI_RX_ATT_CHANNEL_CLUSTER,
                                        CDR_PLL_MUX_CLUSTER,
                                        HSSI_REFCLK_CLUSTER,
                                        dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP),
                                        CDR_PLL_CHANNEL_CLUSTER,
                                        LC_PLL_CHANNEL_CLUSTER};
    const FPP_SYMBOL pad_owning_types[] = {HSSI_TX_CHANNEL_CLUSTER, HSSI_RX_CHANNEL_CLUSTER,
                                           HSSI_TX_ATT_CHANNEL_CLUSTER, HSSI_RX_ATT_CHANNEL_CLUSTER,
                                           HSSI_REFCLK_CLUSTER};
    // An x8 hard IP's channels and a transmitter's receive half reach their pads
    // through the enclosing cluster.
    const FPP_SYMBOL pad_holder_types[] = {HSSI_PCIE_HIP_X8_CLUSTER, HSSI_TX_CHANNEL_CLUSTER};
    const FTK_HSSI_CLUSTER_CHECK check{m_fpp_design,     &ftk_hssi_prefix, ftk_hssi_indent_up, ftk_hssi_indent_dn,
                                      exempt_types,     cluster_types,    pad_owning_types,   pad_holder_types,
                                      IO_PAD};
    const bool result =
        ftk_hssi_check_for_unclustered_cells(check, [this](const FPP_SYMBOL& type) { return is_hssi_type(type); });
    ftk_msg_debug("%s check_for_unclustered_cells .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

// check_block_capacity comes before && so every type is checked and reported even after an earlier
// failure.
bool FTK_MODULE_HSSI::check_block_capacities(FITCC_MSGR& msgr) {
    ftk_msg_debug("%s check_block_capacities", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL types[] = {dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP), HSSI_RX_CHANNEL_CLUSTER,
                                HSSI_TX_CHANNEL_CLUSTER,   HSSI_RX_ATT_CHANNEL_CLUSTER,
                                HSSI_TX_ATT_CHANNEL_CLUSTER, HSSI_REFCLK_CLUSTER};
    bool result = true;
    for (FPP_SYMBOL type : types) result = check_block_capacity(type, msgr) && result;
    ftk_msg_debug("%s check_block_capacities .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

// Runs at most once per process and only when the device check at the top passes. While any LC PLL
// cell is unplaced it returns without setting the flag, so a later call retries. Locations are
// split into x == 0 and any other x, and their y values are sorted. Rows at even positions in the
// sorted list are flagged: rows 10, 20, 30, 40 flag 10 and 30. Cells at a flagged location whose
// atom has LCVCO_SEL 0 are warned.
void FTK_MODULE_HSSI::warn_for_lc_plls_placed_on_even_locations() const {
    static bool s_pass_done = false;
    if (s_pass_done || !is_torvik_g3_es_device()) return;
    const FPP_SYMBOL lc_pll_type = dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL);
    for (const FPP_CELL* cell : m_fpp_design->get_cells(lc_pll_type))
        if (cell->location() == NULL) return;  // a later placement tries again

    const std::vector<FPP_LOCATION*> locations = m_fpp_device->locations(lc_pll_type);
    std::vector<int> loc1_y_vec;
    std::vector<int> loc2_y_vec;
    for (const FPP_LOCATION* location : locations)
        (location->x() == 0 ? loc1_y_vec : loc2_y_vec).push_back(location->y());
    std::sort(loc1_y_vec.begin(), loc1_y_vec.end());
    std::sort(loc2_y_vec.begin(), loc2_y_vec.end());
    // Both edges hold LC PLLs in the same rows; every other row of them is affected.
    std::set<int> even_rows;
    for (size_t i = 0; i < loc1_y_vec.size(); ++i) {
        FTK_IE_UNLESS_TEXT(i < loc2_y_vec.size() && loc1_y_vec[i] == loc2_y_vec[i], "loc1_y_vec[i] == loc2_y_vec[i]");
        if (i % 2 == 0) even_rows.insert(loc1_y_vec[i]);
    }
    for (const FPP_LOCATION* location : locations) {
        if (even_rows.count(location->y()) == 0) continue;
        // Only the first cell with an atom decides LCVCO_SEL, but every cell at the location gets
        // the warning.
        CDB_ATOM_NODE* atom = NULL;
        for (FPP_CELL* cell : location->get_cells()) {
            atom = get_atom_from_fpp_cell(cell);
            if (atom != NULL) break;
        }
        if (atom == NULL) continue;
        int lcvco_sel = 0;
        FTK_IE_UNLESS(cga_current_interface()->get_enum_data(atom, CGA_ENUM_LCVCO_SEL, &lcvco_sel));
        if (lcvco_sel != 0) continue;
        for (const FPP_CELL* cell : location->get_cells())
            MSG_FTK_MODULE_HSSI::W::FTK_LC_PLL_PLACED_ON_EVEN_LOCALATION(cell->cname(), location->x(), location->y())
                ->post();
    }
    s_pass_done = true;
}

// s_designation has ten characters, so sizeof - 2 indexes its last one, 'C'. The part matches when
// its package-file suffix is that one-character string, its pin count is 2208 and the device check
// also used by the LC PLL warning passes.
bool FTK_MODULE_HSSI::is_g3es_2208c_device() {
    // The designation's pin count and package-file suffix pick the one early-silicon part.
    static const char s_designation[] = "G3ES_2208C";
    const DEV_PART_ENUM part = DMGR_UTILITY::get_current_device()->get_basic_info()->get_part_enum();
    const DEV_PART_MANAGER part_manager;
    return is_torvik_g3_es_device() && part_manager.get_pin_count_of(part) == 2208 &&
           part_manager.get_ddb_package_file_suffix_of(part) == std::string(1, s_designation[sizeof(s_designation) - 2]);
}

// Returns the IQCLK routing elements that share an x and y with any of the four disabled PMA
// triplets, in route-info element order. The sub-location is ignored, so every element at a
// matching place is returned.
std::vector<DEV_GLOBAL_ID> FTK_MODULE_HSSI::get_disabled_iqclk_re_gids() const {
    constexpr int s_num_triplets = 4;
    DEV_GLOBAL_ID gids[s_num_triplets];
    get_disabled_pma_triplet_gids(gids, s_num_triplets);
    int xs[s_num_triplets];
    int ys[s_num_triplets];
    for (int i = 0; i < s_num_triplets; ++i) {
        int sub_loc = 0;
        get_coordinates_from_gid(gids[i], &xs[i], &ys[i], &sub_loc);
    }
    std::vector<DEV_GLOBAL_ID> result;
    const DYGR_ROUTE_INFO* route_info = m_die_info->get_route_info();
    const DEV_ELEMENT_ENUM iqclk_kind = DEV_ELEMENT_HSSI_IQCLK_RE;
    const int num_elements = route_info->get_num_element(iqclk_kind);
    for (int index = 0; index < num_elements; ++index) {
        const DEV_GLOBAL_ID gid = route_info->get_global_id(iqclk_kind, index);
        int x = 0;
        int y = 0;
        int sub_loc = 0;
        get_coordinates_from_gid(gid, &x, &y, &sub_loc);
        for (int i = 0; i < s_num_triplets; ++i) {
            if (xs[i] != x || ys[i] != y) continue;
            result.push_back(gid);
            break;
        }
    }
    return result;
}

// Returns true unless the part matches, reference clock placement is complete, and some IQCLK
// routing element at a disabled place carries routing. Placement is incomplete when any reference
// clock cell, or any destination of a link it drives, has no location. On failure one error lists
// the names for all routed sources and all routed destinations, each joined with ", ".
bool FTK_MODULE_HSSI::check_disabled_re_usage_for_G3ES_2208C() const {
    if (!is_g3es_2208c_device()) return true;

    // Only a complete placement of the reference clocks and what they drive is routed.
    for (const FPP_CELL* cell : m_fpp_design->get_cells(HSSI_REFCLK_CLUSTER)) {
        if (cell->location() == NULL) return true;
        for (const FPP_LINK* link : cell->links())
            if (link->src() == cell && link->dst() != NULL && link->dst()->location() == NULL) return true;
    }
    const std::vector<DEV_GLOBAL_ID> disabled_gids = get_disabled_iqclk_re_gids();
    ftk_msg_debug("%s On this device PMA 6 and 7 do not work: examining the routing elements in their places",
                  ftk_hssi_prefix.c_str());
    if (disabled_gids.empty()) return true;

    bool result = true;
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> sources;
    std::set<FPP_RR_NODE*, FPP_RR_NODE_LT> dests;
    for (const DEV_GLOBAL_ID gid : disabled_gids) {
        FPP_RR_NODE* node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(gid));
        // Absent or unoccupied nodes pass; one occupied node fails the check, and the others still
        // add their names.
        if (node == NULL || node->get_occupancy() == 0) continue;
        sources.insert(node->routed_sources().begin(), node->routed_sources().end());
        fpp_get_routed_dests(node, dests);
        result = false;
    }
    if (!result) {
        const auto join = [this](const std::set<FPP_RR_NODE*, FPP_RR_NODE_LT>& nodes) {
            std::string text;
            for (const FPP_RR_NODE* node : nodes) {
                std::string names;
                get_atom_or_cell_names_for_rr_node(node, names);
                text += (text.empty() ? "" : ", ") + names;
            }
            return text;
        };
        MSG_FTK_MODULE_HSSI::E::ROUTE_FROM_HSSI_REFCLK_TO_GCLK_QCLK_WILL_USE_NON_FUNCTIONAL_IQCLK_NETWORK(
            join(sources).c_str(), join(dests).c_str())
            ->post();
    }
    return result;
}
