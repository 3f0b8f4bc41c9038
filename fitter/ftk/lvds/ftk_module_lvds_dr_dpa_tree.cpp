/*
 * Builds the DPA clock trees and the DPA side links. For each PLL DPA output block, its PHOUT
 * route element must reach exactly one IQTXRXCLK element, which in turn leads to one or two
 * starting DPA clock tree elements. An INT_MAX-capacity PHOUT node then fans out to the first node
 * of each tree. create_dpa_tree walks the chain of tree elements, orients it so that it begins at
 * an element feeding no DPA, and links the consecutive elements that feed a DPA. Tree nodes are
 * looked up and created by payload in the FPP device, so a start element that already has a node
 * is skipped. create_dpa_links separately connects each DPA's DIVFWDCLK output to its clock buffer
 * and adds a loopback pair.
 */
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

// Hop limit from a PLL DPA output's PHOUT route element to the IQTXRXCLK element.
constexpr int s_dr_phout_to_pll_re_hops = 3;
// Hop limit used to collect the whole chain of DPA clock tree route elements from one start.
constexpr int s_dr_dpa_tree_hops = 500;
// Hop limit from a DPA's DIVFWDCLK route element to a CLKBUFBLOCK_INPUT.
constexpr int s_dr_divfwdclk_to_clkbuf_hops = 3;

}  // namespace

void FTK_MODULE_LVDS_DR::create_pll_dpa_output_locations() {
    const FPP_SYMBOL ph_out = oport_enum_to_symbol(m_pll_dpa_output_symbol, DB_OPORT_PLL_DPA_PHOUT, 0).second;
    const int num_outputs = m_place_info->get_num_element(DEV_ELEMENT_PLL_DPA_OUTPUT);
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR   ::create_pll_dpa_output_locations  %d", num_outputs);
    // The first dump truncates the debug file, and every later dump appends to it.
    bool first_call = true;
    for (int i = 0; i < num_outputs; ++i) {
        const DEV_GLOBAL_ID pll_dpa_output_gid = m_place_info->get_global_id(DEV_ELEMENT_PLL_DPA_OUTPUT, i);
        // GID 0 is a block like any other; -1 is none.
        FTK_IE_UNLESS_TEXT(pll_dpa_output_gid != DEV_ILLEGAL_GLOBAL_ID, "pll_dpa_output_gid != DEV_ELEMENT_INVALID");
        const DEV_GLOBAL_ID dpa_phout_rgid = get_oport_re_gid_from_block_gid(pll_dpa_output_gid, DB_OPORT_PHOUT);
        FTK_IE_UNLESS_TEXT(dpa_phout_rgid != DEV_ILLEGAL_GLOBAL_ID,
                           "dpa_phout_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"DPA_OUTPUT block missing PHOUT port\"");
        std::vector<unsigned> gid_vec;
        collect_res_in_fanout_by_type(dpa_phout_rgid, DEV_ELEMENT_IQTXRXCLK, s_dr_phout_to_pll_re_hops, gid_vec);
        // Exactly one IQTXRXCLK element must be reached, otherwise an internal error is raised.
        FTK_IE_UNLESS_TEXT(1 == gid_vec.size(),
                           "1==gid_vec.size()  \"Expect 1 FF_PLL_RE driven from a PLL_DPA_OUTPUT block\"");
        std::vector<unsigned> start_res;
        collect_res_in_fanout_by_type(gid_vec.front(), DEV_ELEMENT_DPA_CLOCK_TREE_RE, 1, start_res);
        // Outputs with no tree element one hop away are skipped before any location lookup or node
        // creation.
        if (start_res.empty()) continue;
        FTK_IE_UNLESS_TEXT(start_res.size() <= 2,
                           "count <= 2  \"Expect only 1 or 2 DPA_REs from a PLL_DPA_OUTPUT block.\"");
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR      New FPP PLL_DPA_OUT location  %s",
                          gid_to_string(pll_dpa_output_gid).c_str());
        FPP_LOCATION* pll_dpa_out_location = m_fpp_device->location_by_payload(pll_dpa_output_gid, false);
        FTK_IE_UNLESS_TEXT(pll_dpa_out_location != NULL,
                           "pll_dpa_out_location!=NULL  \"Expect PLL_DPA_OUTPUT gid to exist\"");
        FPP_RR_NODE* ph_out_node = FPP_RR_NODE::create(pll_dpa_out_location, ph_out);
        ph_out_node->set_capacity(INT_MAX);
        for (unsigned start_re : start_res) {
            // The list is seeded with the start element's route element gid, so index 0 is a route
            // element. The DPA block gids appended by create_dpa_tree follow it, which is the
            // layout the dump expects.
            std::vector<unsigned> dpa_gids = {start_re};
            create_dpa_tree(static_cast<unsigned>(pll_dpa_output_gid), start_re, &dpa_gids);
            // The start element has a node at this point, either from this create_dpa_tree call or
            // from an earlier one.
            ph_out_node->add_fanout(m_fpp_device->rr_node_by_payload(static_cast<int64_t>(start_re)));
            if (m_debug) {
                debug_dump_dpa_clock_tree(static_cast<unsigned>(pll_dpa_output_gid), i, &dpa_gids, first_call);
                first_call = false;
            }
        }
    }
}

// Skips any start element that already has a node. Otherwise it orders the tree chain, creates
// nodes per element and links the elements that feed exactly one DPA input, appending each such
// DPA's gid to dpa_gids.
void FTK_MODULE_LVDS_DR::create_dpa_tree(unsigned pll_dpa_output_gid, unsigned start_re_gid,
                                         std::vector<unsigned>* dpa_gids) {
    if (m_fpp_device->rr_node_by_payload(static_cast<int64_t>(start_re_gid)) != NULL) {
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR            DPA tree already scanned.  Ignoring connecting.");
        return;
    }
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR            Creating DPA tree   %s---%s---",
                      gid_to_string(pll_dpa_output_gid).c_str(), gid_to_string(start_re_gid).c_str());

    std::vector<unsigned> chain;
    collect_res_in_fanout_by_type(start_re_gid, DEV_ELEMENT_DPA_CLOCK_TREE_RE, s_dr_dpa_tree_hops, chain);
    // The start element is placed in front of the collected tree elements.
    chain.insert(chain.begin(), start_re_gid);
    const auto dpa_inputs_of = [this](unsigned re_gid) {
        std::vector<unsigned> dpa_in_re_vec;
        collect_res_in_fanout_by_type(re_gid, DEV_ELEMENT_SERDES_DPA_INPUT, 1, dpa_in_re_vec);
        return dpa_in_re_vec;
    };
    // A start element that itself feeds one DPA input is treated as the far end, so the chain is
    // reversed. The new front must feed no DPA input.
    if (dpa_inputs_of(start_re_gid).size() == 1) {
        // Found from its far end.
        ftk_msg_debug(MSG_D_LEVEL_0, "FTK_MODULE_LVDS_DR            Reversing DPA RE list.");
        std::reverse(chain.begin(), chain.end());
        FTK_IE_UNLESS_TEXT(dpa_inputs_of(chain.front()).empty(),
                           "dpa_in_re_vec.size()==0  \"DPA RE clock tree does not begin nor end with a lone RE.\"");
    }

    // The front element always gets a fresh node carrying its gid as payload, and no DPA is
    // attached to it.
    FPP_RR_NODE* previous = FPP_RR_NODE::create(m_fpp_device);
    previous->set_payload(static_cast<int64_t>(chain.front()));
    unsigned previous_re = chain.front();
    for (size_t k = 1; k < chain.size(); ++k) {
        const unsigned re_gid = chain[k];
        const std::vector<unsigned> dpa_in_re_vec = dpa_inputs_of(re_gid);
        // An element feeding zero DPA inputs, or more than one, is skipped without moving
        // previous. For example, with chain A, B, C where B feeds none, A is linked directly to C.
        if (dpa_in_re_vec.size() != 1) continue;
        const DEV_GLOBAL_ID dpa_gid = get_block_gid_from_re_gid(dpa_in_re_vec.front(), DEV_ELEMENT_SERDES_DPA);
        dpa_gids->push_back(static_cast<unsigned>(dpa_gid));
        // An element reached from another tree start may already have a node, which is then
        // reused.
        FPP_RR_NODE* current = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(re_gid));
        if (current == NULL) {
            if (m_debug)
                ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS_DR            Need to create initial DPA clock tree RE.");
            current = FPP_RR_NODE::create(m_fpp_device);
            current->set_payload(static_cast<int64_t>(re_gid));
        }
        if (m_debug) {
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR            Connecting %s", gid_to_string(dpa_gid).c_str());
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR               %s", gid_to_string(previous_re).c_str());
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR               %s", gid_to_string(re_gid).c_str());
        }
        connect_dpa_tree_to_serdes_dpa(previous, current, static_cast<unsigned>(dpa_gid));
        previous = current;
        previous_re = re_gid;
    }
}

// Links two consecutive tree nodes at one SERDES DPA. The earlier node drives CLKIN 0, the current
// node drives CLKIN 1, and the two nodes drive each other in both directions.
void FTK_MODULE_LVDS_DR::connect_dpa_tree_to_serdes_dpa(FPP_RR_NODE* previous, FPP_RR_NODE* current,
                                                        unsigned dpa_gid) {
    FPP_LOCATION* serdes_dpa_location = m_fpp_device->location_by_payload(dpa_gid, false);
    FTK_IE_UNLESS_TEXT(serdes_dpa_location != NULL,
                       "serdes_dpa_location!=NULL  \"No associated FPP CELL for SERDES_DPA GID.\"");
    FPP_RR_NODE* clkin_0 =
        serdes_dpa_location->rr_node(iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_CLKIN, 0).second);
    FPP_RR_NODE* clkin_1 =
        serdes_dpa_location->rr_node(iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_CLKIN, 1).second);
    // Both come with the receiver routing, which runs first.
    FTK_IE_UNLESS(clkin_0 != NULL && clkin_1 != NULL);
    previous->add_fanout(clkin_0);
    current->add_fanout(clkin_1);
    previous->add_fanout(current);
    current->add_fanout(previous);
}

// Each entry of m_dpa_locations gets its clock buffer link and a loopback node that fans out to a
// loopback input node at the same location.
void FTK_MODULE_LVDS_DR::create_dpa_links() {
    for (FPP_LOCATION* dpa_loc : m_dpa_locations) {
        FTK_IE_UNLESS_TEXT(dpa_loc != NULL, "dpa_loc != NULL");
        connect_dpa_to_pclk_mux(dpa_loc);
        FPP_RR_NODE* loopback_out = FPP_RR_NODE::create(dpa_loc, m_loopback_out_symbol);
        loopback_out->add_fanout(FPP_RR_NODE::create(dpa_loc, m_loopback_in_symbol));
    }
}

void FTK_MODULE_LVDS_DR::connect_dpa_to_pclk_mux(FPP_LOCATION* dpa_location) {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS_DR      ::connect_dpa_and_pclk_mux");
    const DEV_GLOBAL_ID divfwdclk_rgid =
        get_oport_re_gid_from_block_gid(get_gid_from_fpp_location(dpa_location), DB_OPORT_DPA_DIVFWDCLK);
    std::vector<unsigned> gid_vec;
    // A DPA without a DIVFWDCLK route element leaves gid_vec empty, which fails the check below,
    // so every DPA must have one.
    if (divfwdclk_rgid != DEV_ILLEGAL_GLOBAL_ID)
        collect_res_in_fanout_by_type(divfwdclk_rgid, DEV_ELEMENT_CLKBUFBLOCK_INPUT, s_dr_divfwdclk_to_clkbuf_hops,
                                      gid_vec);
    // Exactly one CLKBUFBLOCK_INPUT must be reached within the hop limit.
    FTK_IE_UNLESS_TEXT(gid_vec.size() == 1,
                       "(gid_vec.size() == 1)  \"Expect 1 CLKBUFBLOCK_INPUT driven from a DPA block\"");
    // The buffer block is taken as the CLKENA block owning that input, and an illegal gid is
    // reported through the null-location check.
    const DEV_GLOBAL_ID clkbuf_gid = get_block_gid_from_re_gid(gid_vec.front(), DEV_ELEMENT_CLKENA);
    FPP_LOCATION* clkbuf_location =
        clkbuf_gid == DEV_ILLEGAL_GLOBAL_ID ? NULL : m_fpp_device->location_by_payload(clkbuf_gid, false);
    FTK_IE_UNLESS_TEXT(clkbuf_location != NULL,
                       "clkbuf_location!=NULL  \"Expect an LVDS PCLK buffer FPP location to exist.\"");
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "Connecting DPA to %s in a clkmux group.", gid_to_string(clkbuf_gid).c_str());
    const FPP_SYMBOL divfwdclk = oport_enum_to_symbol(m_serdes_dpa_symbol, DB_OPORT_DPA_DIVFWDCLK, 0).second;
    // Two DPAs on one buffer share its input node.
    FPP_RR_NODE::create(dpa_location, divfwdclk)->add_fanout(port_node(clkbuf_location, m_inclk_symbol));
}
