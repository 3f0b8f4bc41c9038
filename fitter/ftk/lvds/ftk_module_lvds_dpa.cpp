/*
 * Builds the device-side routing for DPA clocks. For each PLL_DPA_OUTPUT block,
 * create_pll_dpa_output_locations follows the PHOUT port to its one IQTXRXCLK RE, then to the
 * DPA_REs one hop past it. It gives the output location a PH_OUT node of INT_MAX capacity that
 * fans out to each DPA RE's node. create_dpa_tree turns each DPA RE chain into rr nodes, and
 * connect_to_lvds_rxs links consecutive chain nodes to the DPA_CLK_IN0 and DPA_CLK_IN1 nodes of
 * the receiver fed by the later RE. A chain whose first RE already has a node is left alone, so a
 * tree reached from several outputs is built once.
 */
#include <algorithm>
#include <climits>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

// Hop limit for the search from a DPA output's PHOUT to its IQTXRXCLK RE.
constexpr int s_dpa_output_to_pll_re_hops = 3;
// Hop limit for following a DPA RE chain in create_dpa_tree.
constexpr int s_dpa_tree_hops = 500;

}  // namespace

void FTK_MODULE_LVDS::create_pll_dpa_output_locations() {
    const FPP_SYMBOL PH_OUT = ftk_symbol("PH_OUT");
    const int num_dpa_outputs = m_place_info->get_num_element(DEV_ELEMENT_PLL_DPA_OUTPUT);
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS   ::create_pll_dpa_output_locations  %d", num_dpa_outputs);
    for (int i = 0; i < num_dpa_outputs; ++i) {
        const DEV_GLOBAL_ID pll_dpa_output_gid = m_place_info->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, i);
        FTK_IE_UNLESS(pll_dpa_output_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID dpa_phout_rgid = get_oport_re_gid_from_block_gid(pll_dpa_output_gid, DB_OPORT_PHOUT);
        FTK_IE_UNLESS_TEXT(dpa_phout_rgid != DEV_ILLEGAL_GLOBAL_ID,
                           "dpa_phout_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"DPA_OUTPUT block missing PHOUT port\"");
        std::vector<unsigned> gid_vec;
        collect_res_in_fanout_by_type(dpa_phout_rgid, DEV_ELEMENT_IQTXRXCLK, s_dpa_output_to_pll_re_hops, gid_vec);
        // Exactly one IQTXRXCLK RE must be found; zero or several is an internal error.
        FTK_IE_UNLESS_TEXT(1 == gid_vec.size(),
                           "1==gid_vec.size()  \"Expect 1 FF_PLL_RE driven from a PLL_DPA_OUTPUT block\"");
        std::vector<unsigned> dpa_res;
        collect_res_in_fanout_by_type(gid_vec.front(), DEV_ELEMENT_DPA_RE, 1, dpa_res);
        // An output that reaches no DPA RE gets no PH_OUT node at all.
        if (dpa_res.empty()) continue;
        FTK_IE_UNLESS_TEXT(dpa_res.size() <= 2,
                           "count <= 2  \"Expect only 1 or 2 DPA_REs from a PLL_DPA_OUTPUT block.\"");
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      New FPP PLL_DPA_OUT location  %s",
                          gid_to_string(pll_dpa_output_gid).c_str());
        FPP_LOCATION* pll_dpa_out_location = m_fpp_device->location_by_payload(pll_dpa_output_gid);
        FTK_IE_UNLESS_TEXT(pll_dpa_out_location != NULL,
                           "pll_dpa_out_location!=NULL  \"Expect PLL_DPA_OUTPUT gid to exist\"");
        FPP_RR_NODE* ph_out = FPP_RR_NODE::create(pll_dpa_out_location, PH_OUT);
        // INT_MAX capacity lets any number of users share the single PH_OUT node.
        ph_out->set_capacity(INT_MAX);
        if (m_debug) grid_add(pll_dpa_output_gid, 'D');
        for (unsigned dpa_re : dpa_res) {
            // The tree is built before the lookup on the next line, so a node that create_dpa_tree
            // makes for this RE is already there to receive the fanout.
            create_dpa_tree(pll_dpa_output_gid, dpa_re);
            ph_out->add_fanout(m_fpp_device->rr_node_by_payload(static_cast<int64_t>(dpa_re)));
            if (m_debug) grid_add(dpa_re, '^');
        }
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      --create_pll_dpa_output_locations");
}

void FTK_MODULE_LVDS::create_dpa_tree(unsigned dpa_output_gid, unsigned dpa_re_gid) {
    // Made to exist for the modules that share them; the tree itself needs none.
    for (const char* text : {"DPA_CLOCK_TREE", "DPA_RR_NODE", "DPA_CLK_IN", "PH_OUT"}) ftk_symbol(text);
    // A node already on this RE means another output, or another RE of the same chain, built the
    // tree, so nothing is redone.
    if (m_fpp_device->rr_node_by_payload(static_cast<int64_t>(dpa_re_gid)) != NULL) {
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            DPA tree already scanned.  Ignoring connecting.");
        return;
    }
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            Creating DPA tree   %s---%s---",
                      gid_to_string(dpa_output_gid).c_str(), gid_to_string(dpa_re_gid).c_str());

    std::vector<unsigned> chain;
    // The chain is this RE followed by the DPA_REs found in its fanout within the hop limit, in
    // the order the search returns them.
    collect_res_in_fanout_by_type(dpa_re_gid, DEV_ELEMENT_DPA_RE, s_dpa_tree_hops, chain);
    chain.insert(chain.begin(), dpa_re_gid);
    const auto rx_inputs_of = [this](unsigned re_gid) {
        std::vector<unsigned> vec;
        collect_res_in_fanout_by_type(re_gid, DEV_ELEMENT_LVDS_RX_INPUT, 1, vec);
        return vec;
    };
    // A chain must start at an RE with no RX input. If the front has exactly one, the chain is
    // reversed, and the new front must have none; otherwise the chain has no lone end.
    if (rx_inputs_of(chain.front()).size() == 1) {
        ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS            Reversing DPA RE list.");
        std::reverse(chain.begin(), chain.end());
        FTK_IE_UNLESS_TEXT(rx_inputs_of(chain.front()).size() == 0,
                           "vec.size()==0  \"DPA RE clock tree does not begin nor end with a lone RE.\"");
    }

    // A reversed chain may begin where another tree already put its node; no two nodes
    // share an element.
    FPP_RR_NODE* from = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(chain.front()));
    if (from == NULL) {
        from = FPP_RR_NODE::create(m_fpp_device);
        from->set_payload(static_cast<int64_t>(chain.front()));
    }
    // Starts at 1 because the front is the anchor node already held in from.
    for (size_t i = 1; i < chain.size(); ++i) {
        const unsigned re_gid = chain[i];
        const std::vector<unsigned> rx_inputs = rx_inputs_of(re_gid);
        // An RE with zero or several RX inputs gets no node here, and from stays where it is, so
        // the next RE with one input links back across it. In a chain A, B, C where B has no RX
        // input, A and C are linked to C's receiver.
        if (rx_inputs.size() != 1) continue;
        const DEV_GLOBAL_ID rx_gid = get_block_gid_from_re_gid(rx_inputs.front(), DEV_ELEMENT_LVDS_RX);
        FPP_RR_NODE* to = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
        if (to == NULL) {
            ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS            Need to create initial DPA clock tree RE.");
            to = FPP_RR_NODE::create(m_fpp_device);
            to->set_payload(static_cast<int64_t>(re_gid));
        }
        if (m_debug) {
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            Connecting %s", gid_to_string(rx_gid).c_str());
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS               %s",
                          gid_to_string(static_cast<DEV_GLOBAL_ID>(from->payload())).c_str());
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS               %s", gid_to_string(re_gid).c_str());
        }
        connect_to_lvds_rxs(from, to, rx_gid);
        if (m_debug) grid_add(rx_gid, 'd');
        // Each connected RE becomes the start of the next link.
        from = to;
    }
}

// from drives the receiver's DPA_CLK_IN0, to drives its DPA_CLK_IN1, and from drives to. With the
// config switch on, which is the default, to also drives from, so the chain can be routed both
// ways. The receiver location must carry both input nodes.
void FTK_MODULE_LVDS::connect_to_lvds_rxs(FPP_RR_NODE* from, FPP_RR_NODE* to, unsigned rx_gid) {
    const FPP_SYMBOL DPA_CLK_IN0 = ftk_symbol("DPA_CLK_IN0");
    const FPP_SYMBOL DPA_CLK_IN1 = ftk_symbol("DPA_CLK_IN1");
    FPP_LOCATION* lvds_rx_location = m_fpp_device->location_by_payload(rx_gid);
    FTK_IE_UNLESS_TEXT(lvds_rx_location != NULL,
                       "lvds_rx_location!=NULL  \"No associated FPP CELL for LVDS RX atom ID.\"");
    FPP_RR_NODE* dpa_clk_in0 = lvds_rx_location->rr_node(DPA_CLK_IN0);
    FPP_RR_NODE* dpa_clk_in1 = lvds_rx_location->rr_node(DPA_CLK_IN1);
    FTK_IE_UNLESS(dpa_clk_in0 != NULL && dpa_clk_in1 != NULL);
    from->add_fanout(dpa_clk_in0);
    to->add_fanout(dpa_clk_in1);
    from->add_fanout(to);
    if (cfg_is_on("ftk_module_dpa_tree_bidirectional", true)) to->add_fanout(from);
}
