/*
 * Builds the LVDS clock routing that fans out from PLL LVDS output blocks. The LVDSCLK and LOADEN
 * ports are first routed to the family's destination tables within a configured hop budget, and
 * then LVDS quadrant locations are built. For each PLL LVDS output, the LDC_GROUP_CLK_OUT route
 * elements reached from its LVDSCLK route element become quadrant roots, and each distinct root
 * coordinate gets one quadrant location holding an inclk node and an fclk node. The fclk node fans
 * out to the fclk ports of the SERDES DPAs reached from the root and of their TX or RX IO
 * clusters. The drivers of each DPA's TX and RX fclk ports are wired into the quadrant inclk.
 */
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_mcf_destination_port.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fpp/fpp_symbol.h"
#include "host/gen/gen.h"

namespace {

// Capacity set on every quadrant inclk node, while the quadrant fclk node gets INT_MAX.
constexpr int s_lvds_quad_inclk_capacity = 2;
// Hop limit for the search from a PLL LVDSCLK route element to LDC_GROUP_CLK_OUT roots.
constexpr int s_lvds_quad_root_hops = 4;
// Hop limit for the search from a quadrant root to SERDES_DPA_INPUT route elements.
constexpr int s_lvds_quad_dpa_hops = 10;

// Pairs the first table.count entries of table.ports with table.element and a trailing 0. A count
// of zero or less gives an empty vector.
std::vector<MCF_DESTINATION_PORT> lvds_clock_destinations(const FTK_LVDS_CLOCK_DESTINATIONS& table) {
    std::vector<MCF_DESTINATION_PORT> dsts;
    for (int i = 0; i < table.count; ++i)
        dsts.push_back({table.element, static_cast<DB_INPUT_PORT_TYPE>(table.ports[i]), 0});
    return dsts;
}

}  // namespace

void FTK_MODULE_LVDS_DR_MT_IMPL::create_lvds_clock_tree() {
    FTK_LVDS_INT_SETTING_STATE& hops = *m_family.pll_lvds_output_hops;
    // The budget is read from configuration only once and cached in the shared state, so later
    // calls reuse hops.value. The family default is passed as the fallback.
    if (!hops.read) {
        hops.value = ftk_cfg_get_walk_budget("ftk_module_lvds_max_pll_lvds_output_to_dpa_re_hops",
                                              m_family.pll_lvds_output_hops_default, 1);
        hops.read = true;
    }
    // LVDSCLK is routed before LOADEN, and both use the same hop budget and the same flags.
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_LVDS_OUTPUT, DB_OPORT_LVDSCLK, 0,
                                       lvds_clock_destinations(m_family.lvdsclk_destinations), hops.value, false,
                                       false);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_LVDS_OUTPUT, DB_OPORT_LOADEN, 0,
                                       lvds_clock_destinations(m_family.loaden_destinations), hops.value, false,
                                       false);
    // Quadrants come after both routings. The call does nothing unless m_create_lvds_quadrant is
    // set.
    create_lvds_quadrants();
}

void FTK_MODULE_LVDS_DR::create_lvds_quadrants() {
    if (!m_create_lvds_quadrant) return;
    // The list is emptied so that each pass rebuilds it. The duplicate check in
    // create_lvds_quadrant therefore only sees quadrants made in this pass.
    m_lvds_quadrant_locations.clear();
    // Disabled blocks too: the catalogue gives each its routing element.
    const int num_outputs = m_place_info->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    for (int i = 0; i < num_outputs; ++i) {
        const DEV_GLOBAL_ID pll_lvds_output_gid = m_place_info->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        // Any index without a global id is an internal error.
        FTK_IE_UNLESS_TEXT(pll_lvds_output_gid != DEV_ILLEGAL_GLOBAL_ID, "pll_lvds_output_gid != DEV_ELEMENT_INVALID");
        const DEV_GLOBAL_ID pll_lvdsclk_rgid = get_oport_re_gid_from_block_gid(pll_lvds_output_gid, DB_OPORT_LVDSCLK);
        FTK_IE_UNLESS_TEXT(pll_lvdsclk_rgid != DEV_ILLEGAL_GLOBAL_ID,
                           "pll_lvdsclk_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"PLL_LVDS_OUTPUT block missing LVDSCLK port\"");
        std::vector<unsigned> roots;
        collect_res_in_fanout_by_type(pll_lvdsclk_rgid, DEV_ELEMENT_LDC_GROUP_CLK_OUT, s_lvds_quad_root_hops, roots);
        // Outputs whose LVDSCLK reaches no root are skipped.
        if (!roots.empty()) create_lvds_quadrant(&roots);
    }
}

// Makes one quadrant per new root coordinate and wires its nodes to the DPAs the root reaches,
// along with their IO clusters.
void FTK_MODULE_LVDS_DR::create_lvds_quadrant(std::vector<unsigned>* re_gids) {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR   ::create_lvds_quadrant_locations");
    // The DPA RX and TX fclk input symbols are resolved once, before the root loop.
    const FPP_SYMBOL rx_fclk = iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_RX_FCLK, 0).second;
    const FPP_SYMBOL tx_fclk = iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_TX_FCLK, 0).second;
    for (unsigned root_gid : *re_gids) {
        const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(root_gid);
        FTK_IE_UNLESS_TEXT(re != NULL,
                           "lvl_dly_group_re!=NULL  \"DYGR_route_element missing from DYGR_route_info given an RE "
                           "gid.\"");
        const int x = re->get_x();
        const int y = re->get_y();
        const int z = re->get_z();
        // A root at the same x, y, z as an existing quadrant is skipped entirely, so a second PLL
        // output reaching that root adds no connections.
        if (get_lvds_quad_location_by_coord(x, y, z) != nullptr) continue;
        // For example, a root at (3, 7, 0) gives the quadrant symbol text followed by _X3_Y7_N0.
        const std::string name = stl_sprintf("%s_X%d_Y%d_N%d", fpp_symbol_text(m_lvds_quadrant_symbol).c_str(), x, y, z);
        FPP_LOCATION* quad = create_location(m_lvds_quadrant_symbol, name, false);
        quad->set_coordinates(x, y, z);
        m_lvds_quadrant_locations.push_back(quad);
        FPP_RR_NODE* quad_inclk = FPP_RR_NODE::create(quad, m_lvds_quad_inclk_symbol);
        quad_inclk->set_capacity(s_lvds_quad_inclk_capacity);
        FPP_RR_NODE* quad_fclk = FPP_RR_NODE::create(quad, m_lvds_quad_fclk_symbol);
        quad_fclk->set_capacity(INT_MAX);
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR      Created LVDS Quadrant: %s", quad->name().c_str());

        std::vector<unsigned> dpa_inputs;
        collect_res_in_fanout_by_type(root_gid, DEV_ELEMENT_SERDES_DPA_INPUT, s_lvds_quad_dpa_hops, dpa_inputs);
        std::set<DEV_GLOBAL_ID> dpa_gids;
        // The set collapses several inputs of one DPA into a single block gid and visits gids in
        // ascending order, so each DPA is wired only once per quadrant.
        for (unsigned input : dpa_inputs) dpa_gids.insert(get_block_gid_from_re_gid(input, DEV_ELEMENT_SERDES_DPA));
        for (DEV_GLOBAL_ID dpa_gid : dpa_gids) {
            // A disabled DPA has no location to feed.
            FPP_LOCATION* dpa_loc = m_fpp_device->location_by_payload(dpa_gid, false);
            if (dpa_loc == nullptr) continue;
            // The DPA fclk node is created only once. If another quadrant already made it, this
            // quadrant's fclk does not fan out to it.
            if (dpa_loc->rr_node(m_lvds_fclk_symbol) == nullptr)
                quad_fclk->add_fanout(FPP_RR_NODE::create(dpa_loc, m_lvds_fclk_symbol));
            // Every current driver of the DPA TX fclk port also drives the quadrant inclk. The
            // driver list is copied before the loop.
            if (FPP_RR_NODE* tx = dpa_loc->rr_node(tx_fclk)) {
                const std::vector<FPP_RR_NODE*> fanins = tx->fanin();
                for (FPP_RR_NODE* fanin : fanins) fanin->add_fanout(quad_inclk);
                std::vector<FPP_LOCATION*> io_locs;
                // Each IO location in the DPA's TX cluster gets its fclk port node fed from the
                // quadrant fclk.
                get_tx_io_cluster_from_dpa(dpa_loc, &io_locs);
                for (FPP_LOCATION* io_loc : io_locs) {
                    FTK_IE_UNLESS_TEXT(io_loc != NULL, "io_loc != NULL");
                    quad_fclk->add_fanout(port_node(io_loc, m_lvds_fclk_symbol));
                }
            }
            if (FPP_RR_NODE* rx = dpa_loc->rr_node(rx_fclk)) {
                const std::vector<FPP_RR_NODE*> fanins = rx->fanin();
                for (FPP_RR_NODE* fanin : fanins) fanin->add_fanout(quad_inclk);
                // The RX FIFO must have exactly one ancestor holding DIFF_IO_IN, and that
                // ancestor's fclk port is fed from the quadrant fclk.
                const std::vector<FPP_LOCATION*> io_cluster_locs =
                    get_rx_fifo_from_dpa(dpa_loc)->ancestors_with_resource(m_diff_io_in_symbol, FPP_NULL);
                FTK_IE_UNLESS_TEXT(io_cluster_locs.size() == 1,
                                   "(io_cluster_locs.size() == 1)  \"Expect fifo to be a child of an IO cluster with "
                                   "DIFF_IO_IN resource\"");
                quad_fclk->add_fanout(port_node(io_cluster_locs.front(), m_lvds_fclk_symbol));
            }
        }
    }
}

// Searches the current pass's quadrants linearly and returns the first one with matching
// coordinates, or nullptr if none matches. A null entry is an internal error.
FPP_LOCATION* FTK_MODULE_LVDS_DR::get_lvds_quad_location_by_coord(int x, int y, int z) {
    for (FPP_LOCATION* quad : m_lvds_quadrant_locations) {
        FTK_IE_UNLESS_TEXT(quad != NULL,
                           "lvds_quad_loc!=NULL  \"LVDS_QUAD Location Vector contains an Invalid LVDS_QUAD location\"");
        if (quad->x() == x && quad->y() == y && quad->z() == z) return quad;
    }
    return nullptr;
}
