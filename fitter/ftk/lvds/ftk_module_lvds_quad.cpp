/*
 * Builds the placer's model of the LVDS clock trees. For each PLL LVDS output it follows device
 * routing elements (PLL output, then FF_PLL, then IM_SYSCLK, then its two outputs) to an LVDS
 * clock tree element. It then creates or reuses one quadrant location per tree coordinate and
 * wires the PLL's LVDSCLK node to the quadrant's QUAD_CLK_IN. A new quadrant's QUAD_CLK_OUT is
 * wired to the CLOCK0 node of every LVDS receiver and transmitter the tree reaches, and
 * QUAD_FDBK_OUT feeds back to the PLL's parents. Clock input buffers take a matching IM_SYSCLK
 * path to quadrants that must already exist, so the PLL pass has to run first. With
 * m_es_dpa_restriction, PLL block ids are derived from sorted receiver block id lists.
 */
#include <algorithm>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cut/cut_ffpll_loc_info.h"
#include "host/dev/dev_device.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"

namespace {

// Constant amount of the LVDSCLK resource added once to each FF-PLL group that lacks it.
constexpr int s_lvdsclk_resource_amount = 10;
// Capacity given to each new quadrant's QUAD_CLK_IN node.
constexpr int s_quad_clk_in_capacity = 4;
// Converts an x coordinate into a map key: x = 3 gives 3 << 12 = 12288.
constexpr int s_position_key_shift = 12;

}  // namespace

void FTK_MODULE_LVDS::create_pll_lvds_output_and_quad_locations() {
    ftk_symbol("LVDS_QUADRANT");
    // Also passed to the connection builder, which does not use it.
    const int num_pll_lvds_outputs = m_place_info->get_num_element(DEV_ELEMENT_PLL_LVDS_OUTPUT);
    if (m_debug) {
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS   ::create_pll_lvds_output_and_quad_locations  %d",
                      num_pll_lvds_outputs);
        // Debug only: marks the fractional PLLs and output counters on the debug grid.
        for (int i = 0; i < m_place_info->get_num_element(DEV_ELEMENT_FRACTIONAL_PLL); ++i)
            grid_add(m_place_info->get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, i), '~');
        for (int i = 0; i < m_place_info->get_num_element(DEV_ELEMENT_PLL_OUTPUT_COUNTER); ++i)
            grid_add(m_place_info->get_global_id(DEV_ELEMENT_PLL_OUTPUT_COUNTER, i), 'c');
    }

    for (int i = 0; i < num_pll_lvds_outputs; ++i) {
        const DEV_GLOBAL_ID pll_lvds_output_gid = m_place_info->get_global_id(DEV_ELEMENT_PLL_LVDS_OUTPUT, i);
        FTK_IE_UNLESS(pll_lvds_output_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (m_debug) grid_add(pll_lvds_output_gid, 'L');
        FPP_LOCATION* pll_lvds_location = m_fpp_device->location_by_payload(pll_lvds_output_gid);
        FTK_IE_UNLESS_TEXT(pll_lvds_location != NULL,
                           "pll_lvds_location!=NULL  \"Expect PLL LVDS output FPP location to exist.\"");
        const DEV_GLOBAL_ID pll_out_re_gid = get_oport_re_gid_from_block_gid(pll_lvds_output_gid, DB_OPORT_LVDSCLK);
        FTK_IE_UNLESS_TEXT(pll_out_re_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "pll_out_re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect PLL OUTPUT place block to have port "
                           "OPORT_LVDSCLK.\"");
        // Takes the single fanout of the PLL output's LVDSCLK routing element.
        const unsigned ff_pll_re_gid = find_next_rgid_from_rgid_single_fanout(pll_out_re_gid);
        const DEV_GID_VECTOR& ff_pll_re_fanouts = m_die_info->get_fanouts(ff_pll_re_gid);
        // A PLL output whose next element drives nothing reaches no clock tree and gets no
        // quadrant connection.
        if (ff_pll_re_fanouts.empty()) continue;
        FTK_IE_UNLESS_TEXT(ff_pll_re_fanouts.size() == 1,
                           "ff_pll_re_fanouts.size()==1  \"Expect FF_PLL_RE to fanout to one RE.\"");
        const DEV_GLOBAL_ID imsysclk_input_gid = ff_pll_re_fanouts.front();
        FTK_IE_UNLESS_TEXT(imsysclk_input_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "imsysclk_input_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect FF_PLL_RE to fanout to an "
                           "IM_SYSCLK_RE.\"");
        const DEV_GID_VECTOR& imsysclk_input_fanouts = m_die_info->get_fanouts(imsysclk_input_gid);
        // Each of the two IM_SYSCLK outputs that drives a tree gives one connection, so one PLL
        // LVDS output can reach two quadrants.
        FTK_IE_UNLESS_TEXT(imsysclk_input_fanouts.size() == 2,
                           "imsysclk_input_fanouts.size()==2  \"Expect IM_SYSCLK_RE to fanout to two REs.\"");
        for (const DEV_GLOBAL_ID imsysclk_output_gid : imsysclk_input_fanouts) {
            FTK_IE_UNLESS_TEXT(imsysclk_output_gid != DEV_ILLEGAL_GLOBAL_ID,
                               "imsysclk_output_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IM_SYSCLK_RE to fanout to "
                               "another IM_SYSCLK_RE.\"");
            const DEV_GID_VECTOR& imsysclk_output_fanouts = m_die_info->get_fanouts(imsysclk_output_gid);
            // An IM_SYSCLK output with no fanout leads to no tree and is skipped.
            if (imsysclk_output_fanouts.empty()) continue;
            FTK_IE_UNLESS_TEXT(imsysclk_output_fanouts.size() == 1,
                               "imsysclk_output_fanouts.size()==1  \"Expect IM_SYSCLK_RE to fanout to one RE.\"");
            const DEV_GLOBAL_ID lvds_clock_tree_rgid = imsysclk_output_fanouts.front();
            FTK_IE_UNLESS_TEXT(lvds_clock_tree_rgid != DEV_ILLEGAL_GLOBAL_ID,
                               "lvds_clock_tree_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IM_SYSCLK_RE to fanout to an "
                               "LVDS_CLOCK_TREE_RE.\"");
            create_connection_from_pll_out_to_lvds_quadrant(pll_lvds_location, lvds_clock_tree_rgid,
                                                            num_pll_lvds_outputs);
        }
    }

    // Runs after every quadrant is built; it reads the receiver block id lists, so those must be
    // filled by then.
    if (m_es_dpa_restriction) assign_pll_block_ids();
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      --create_pll_lvds_output_and_quad_locations");
}

// Chooses the receiver block id for a PLL on one edge. Classes 0 and 2 take an end of the sorted
// list: on top, class 2 gives the smallest id and class 0 the largest; on the bottom this is
// reversed. With top list {3, 7, 9}, class 2 gives 3 and class 0 gives 9. An empty list or an
// unknown class gives -1.
int FTK_MODULE_LVDS::pll_block_id(int x, int pll_class, bool top) const {
    const FTK_LVDS_VECTOR<int>& list = top ? m_top_rx_block_id_list : m_bottom_rx_block_id_list;
    const FTK_LVDS_MAP<int, int>& by_key = top ? m_top_rx_block_ids : m_bottom_rx_block_ids;
    // The list is sorted; the bottom edge runs the other way round.
    const bool smallest = top ? pll_class == 2 : pll_class == 0;
    switch (pll_class) {
        case 0:
        case 2:
            if (list.empty()) return -1;
            return smallest ? list.front() : list.back();
        case 1: {
            // Class 1 takes the first key strictly above x's position key: x = 5 searches above
            // 20480, and -1 means no key is above it.
            const auto above = by_key.upper_bound(x << s_position_key_shift);
            return above == by_key.end() ? -1 : above->second;
        }
        default:
            return -1;
    }
}

void FTK_MODULE_LVDS::assign_pll_block_ids() {
    // Sorting is what makes front() and back() the smallest and largest ids that pll_block_id
    // relies on.
    std::sort(m_bottom_rx_block_id_list.begin(), m_bottom_rx_block_id_list.end());
    std::sort(m_top_rx_block_id_list.begin(), m_top_rx_block_id_list.end());
    for (int i = 0; i < m_place_info->get_num_element(DEV_ELEMENT_FRACTIONAL_PLL); ++i) {
        const DEV_GLOBAL_ID ffpll_gid = m_place_info->get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, i);
        FTK_IE_UNLESS(ffpll_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_LOCATION* ffpll_location = m_fpp_device->location_by_payload(ffpll_gid);
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        FTK_IE_UNLESS(device != 0);
        const DEV_DIE_INFO* die_info = device->get_die_info();
        FTK_IE_UNLESS(die_info != 0);
        const DYGR_DIE_INFO* dygr_die_info = die_info->get_dygr_die_info();
        FTK_IE_UNLESS(dygr_die_info != 0);
        // A PLL without a location has no edge to index by.
        if (ffpll_location == nullptr || !CUT_FFPLL_LOC_INFO::is_top_bottom_pll(die_info, ffpll_gid)) continue;
        const int x = ffpll_location->x();
        const bool top = is_top_side_location(ffpll_location);
        const int block_id = pll_block_id(x, get_pll_location_type(ffpll_location), top);
        (top ? m_top_pll_block_ids : m_bottom_pll_block_ids).emplace(x, block_id);
        if (m_debug)
            for (const auto& [pll_x, id] : m_bottom_pll_block_ids)
                ftk_msg_debug(MSG_D_LEVEL_0, "Bottom PLL X: %d BlockID %d", pll_x, id);
    }
}

// The trailing int is unnamed and not used.
void FTK_MODULE_LVDS::create_connection_from_pll_out_to_lvds_quadrant(FPP_LOCATION* pll_lvds_location,
                                                                      unsigned tree_rgid, int) {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      ::create_connection_from_pll_out_to_lvds_quadrant");
    const FPP_SYMBOL LVDS_QUADRANT = ftk_symbol("LVDS_QUADRANT");
    const FPP_SYMBOL LVDSCLK = ftk_symbol("LVDSCLK");
    const FPP_SYMBOL QUAD_FDBK_OUT = ftk_symbol("QUAD_FDBK_OUT");
    const FPP_SYMBOL QUAD_CLK_IN = ftk_symbol("QUAD_CLK_IN");
    const FPP_SYMBOL QUAD_CLK_OUT = ftk_symbol("QUAD_CLK_OUT");
    const FPP_SYMBOL FFPLL_GROUP = ftk_symbol("FFPLL_GROUP");

    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(tree_rgid);
    FTK_IE_UNLESS_TEXT(re != NULL,
                       "re!=NULL  \"DYGR_route_element missing from DYGR_route_info given an RE gid.\"");
    const int x = re->get_x();
    const int y = re->get_y();
    const int z = re->get_z();
    // For example, a tree element at x = 10, y = 2, z = 1 gives "LVDS_CLK_TREE_X10_Y2_N1".
    const std::string name = stl_sprintf("LVDS_CLK_TREE_X%d_Y%d_N%d", x, y, z);
    // A tree is reached from several PLL outputs and from both IM_SYSCLK paths, so its quadrant is
    // created once and found by coordinates later.
    FPP_LOCATION* quad = get_lvds_quad_location_by_coord(x, y, z);
    if (quad == nullptr) {
        if (m_debug) {
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS         New lvds_clock_tree name \"%s\"", name.c_str());
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            New lvds_clock_tree GID \"%u\"", tree_rgid);
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            New lvds_clock_tree Location X%d_Y%d_N%d", x, y,
                          z);
        }
        quad = create_location(LVDS_QUADRANT, name, false);
        quad->set_coordinates(x, y, z);
        FPP_RR_NODE::create(quad, QUAD_FDBK_OUT);
        FPP_RR_NODE::create(quad, QUAD_CLK_IN)->set_capacity(s_quad_clk_in_capacity);
        // The tree element's gid goes on QUAD_CLK_OUT so the quadrant can be traced back to its
        // routing element.
        FPP_RR_NODE::create(quad, QUAD_CLK_OUT)->set_payload(static_cast<int64_t>(tree_rgid));
        // Channel connections are built only when the quadrant is new, so each channel's CLOCK0 is
        // linked once per quadrant.
        create_connection_from_quad_to_lvds(quad, tree_rgid);
        m_lvds_quad_locations.push_back(quad);
    } else if (m_debug) {
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS         Found lvds_clock_tree \"%s\"", quad->name().c_str());
    }

    FPP_RR_NODE* lvdsclk = pll_lvds_location->rr_node(LVDSCLK);
    const std::vector<FPP_LOCATION*> ffplls = pll_lvds_location->ancestors(FFPLL_GROUP);
    FTK_IE_UNLESS(!ffplls.empty());
    // The has_resource check keeps repeated calls for the same PLL from adding a second LVDSCLK
    // resource.
    for (FPP_LOCATION* ffpll : ffplls) {
        if (!ffpll->has_resource(LVDSCLK))
            ffpll->add_resource(FPP_RESOURCE::create_constant(LVDSCLK, FPP_NULL, s_lvdsclk_resource_amount), true);
    }
    // The existing LVDSCLK node is reused, so a PLL output reaching two trees has one node with
    // two fanouts.
    if (lvdsclk == nullptr) lvdsclk = FPP_RR_NODE::create(pll_lvds_location, LVDSCLK);
    FPP_RR_NODE* in_rr = quad->rr_node(QUAD_CLK_IN);
    FTK_IE_UNLESS_TEXT(in_rr != NULL, "in_rr!=NULL  \"LVDS quad FPP location missing QUAD_CLK_IN port.\"");

    // In this mode an extra node is placed between LVDSCLK and QUAD_CLK_IN. It is keyed by the
    // next tree element's gid, so PLL outputs reaching the same tree share it, and its link to
    // QUAD_CLK_IN is added only once.
    if (m_insert_rr_nodes_before_quad) {
        const unsigned next_rgid = find_next_rgid_from_rgid_single_fanout(tree_rgid);
        FTK_IE_UNLESS_TEXT(m_die_info->get_element_enum(next_rgid) == DEV_ELEMENT_LVDS_CLOCK_TREE_RE,
                           "element_enum == DEV_ELEMENT_LVDS_CLOCK_TREE_RE  \"Expect LVDS_CLOCK_TREE RE to drive "
                           "another LVDS_CLOCK_TREE RE.\"");
        FPP_RR_NODE* tree_node = m_fpp_device->rr_node_by_payload(static_cast<int64_t>(next_rgid));
        if (tree_node != nullptr) {
            ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS: Found another PLL_LVDS_OUTPUT driving existing LVDS_CLK_TREE %u...",
                          tree_rgid);
        } else {
            tree_node = FPP_RR_NODE::create(m_fpp_device);
            tree_node->set_payload(static_cast<int64_t>(next_rgid));
            ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS: New lvds_clock_tree GID %u", tree_rgid);
        }
        lvdsclk->add_fanout(tree_node);
        if (!does_rr_fanout_exists(tree_node, in_rr)) tree_node->add_fanout(in_rr);
    } else {
        lvdsclk->add_fanout(in_rr);
    }

    // Feedback is wired only when a PLL output does not drive two clock trees.
    if (!m_pll_output_drives_two_clk_trees) create_compensation_feedback_connection_from_quad_to_fpll(pll_lvds_location, quad);
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS         --create_connection_from_pll_out_to_lvds_quadrant");
}

// Links a new quadrant to every LVDS channel its tree reaches. It steps once to the next tree
// element and then walks that element's fanouts. A DPA element is passed through by one more
// single-fanout step, and fanouts that are neither TX nor RX inputs are skipped.
void FTK_MODULE_LVDS::create_connection_from_quad_to_lvds(FPP_LOCATION* quad, unsigned tree_rgid) {
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS         ::create_connection_from_quad_to_lvds  [lvds_clock_tree_re](%s)---",
                      gid_to_string(tree_rgid).c_str());
    const FPP_SYMBOL QUAD_CLK_OUT = ftk_symbol("QUAD_CLK_OUT");
    const FPP_SYMBOL CLOCK0 = ftk_symbol("CLOCK0");
    FPP_RR_NODE* quad_out_rr = quad->rr_node(QUAD_CLK_OUT);
    FTK_IE_UNLESS_TEXT(quad_out_rr != NULL,
                       "quad_out_rr!=NULL  \"LVDS quad FPP location missing QUAD_CLK_OUT port.\"");
    const unsigned next_rgid = find_next_rgid_from_rgid_single_fanout(tree_rgid);
    FTK_IE_UNLESS_TEXT(m_die_info->get_element_enum(next_rgid) == DEV_ELEMENT_LVDS_CLOCK_TREE_RE,
                       "element_enum == DEV_ELEMENT_LVDS_CLOCK_TREE_RE  \"Expect LVDS_CLOCK_TREE RE to drive another "
                       "LVDS_CLOCK_TREE RE.\"");
    const DEV_GID_VECTOR& fanouts = m_die_info->get_fanouts(next_rgid);
    // The next tree element must drive at least one element.
    FTK_IE_UNLESS(fanouts.begin() != fanouts.end());
    for (DEV_GLOBAL_ID e : fanouts) {
        if (m_die_info->get_element_enum(e) == DEV_ELEMENT_DPA_RE) e = find_next_rgid_from_rgid_single_fanout(e);
        DEV_GLOBAL_ID lvds_gid = DEV_ILLEGAL_GLOBAL_ID;
        switch (m_die_info->get_element_enum(e)) {
            case DEV_ELEMENT_LVDS_TX_INPUT:
                lvds_gid = get_block_gid_from_re_gid(e, DEV_ELEMENT_LVDS_TX);
                break;
            case DEV_ELEMENT_LVDS_RX_INPUT:
                lvds_gid = get_block_gid_from_re_gid(e, DEV_ELEMENT_LVDS_RX);
                break;
            default:
                // The continue applies to the enclosing for loop, so this fanout is skipped.
                continue;
        }
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            Connecting quad location to %s",
                          gid_to_string(lvds_gid).c_str());
        FPP_LOCATION* lvds_location = m_fpp_device->location_by_payload(lvds_gid);
        FTK_IE_UNLESS_TEXT(lvds_location != NULL,
                           "lvds_location!=NULL  \"Can't find LVDS_RX/TX FPP location given LVDS_RX/TX GID.\"");
        FPP_RR_NODE* in_rr = nullptr;
        // All nodes are scanned, so if several carry CLOCK0 the last one found is linked.
        for (FPP_RR_NODE* node : lvds_location->rr_nodes())
            if (node->port() == CLOCK0) in_rr = node;
        FTK_IE_UNLESS_TEXT(in_rr != NULL, "in_rr!=NULL  \"LVDS_RX/TX FPP location is missing port CLOCK0\"");
        quad_out_rr->add_fanout(in_rr);
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            --create_connection_from_quad_to_lvds");
}

// Every direct parent of the PLL LVDS output location gets a QUAD_FDBK_IN node, created if absent,
// and a single link from the quadrant's QUAD_FDBK_OUT.
void FTK_MODULE_LVDS::create_compensation_feedback_connection_from_quad_to_fpll(FPP_LOCATION* pll_lvds_location,
                                                                                FPP_LOCATION* quad) {
    const FPP_SYMBOL QUAD_FDBK_IN = ftk_symbol("QUAD_FDBK_IN");
    const FPP_SYMBOL QUAD_FDBK_OUT = ftk_symbol("QUAD_FDBK_OUT");
    FPP_RR_NODE* out_rr = quad->rr_node(QUAD_FDBK_OUT);
    FTK_IE_UNLESS_TEXT(out_rr != NULL, "out_rr!=NULL  \"LVDS quad FPP location missing QUAD_FDBK_OUT port.\"");
    for (FPP_LOCATION* parent : pll_lvds_location->parents()) {
        FPP_RR_NODE* in_rr = parent->rr_node(QUAD_FDBK_IN);
        if (in_rr == nullptr) in_rr = FPP_RR_NODE::create(parent, QUAD_FDBK_IN);
        // This check stops a repeated call for the same quadrant and parent from adding a second
        // feedback link.
        if (does_rr_fanout_exists(out_rr, in_rr)) continue;
        if (m_debug)
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            Connecting feedback \"%s\" to \"%s\"",
                          quad->name().c_str(), parent->name().c_str());
        out_rr->add_fanout(in_rr);
    }
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS            --create_compensation_feedback_connection_from_quad_to_fpll");
}

void FTK_MODULE_LVDS::create_connection_from_external_clk_to_lvds_quadrant() {
    const FPP_SYMBOL IO_CLUSTER = ftk_symbol("IO_CLUSTER");
    const FPP_SYMBOL PLL_REFCLK_SELECT = ftk_symbol("PLL_REFCLK_SELECT");
    ftk_symbol("QUAD_CLK_OUT");
    // Only buffers whose first IO_CLUSTER ancestor has the PLL_REFCLK_SELECT resource are
    // connected.
    for (int i = 0; i < m_place_info->get_num_element(DEV_ELEMENT_IO_INPUT_BUFFER); ++i) {
        const DEV_GLOBAL_ID ibuf_gid = m_place_info->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, i);
        FTK_IE_UNLESS(ibuf_gid != DEV_ILLEGAL_GLOBAL_ID);
        FPP_LOCATION* ibuf_location = m_fpp_device->location_by_payload(ibuf_gid);
        FTK_IE_UNLESS_TEXT(ibuf_location != NULL, "ibuf_location!=NULL  \"Expect ref clk location to exist.\"");
        const std::vector<FPP_LOCATION*> locs = ibuf_location->ancestors(IO_CLUSTER);
        FTK_IE_UNLESS_TEXT(locs.size() > 0, "locs.size()>0  \"Expect INPUT BUFFER to at least one IO CLUSTER\"");
        if (!locs.front()->has_resource(PLL_REFCLK_SELECT)) continue;
        const DEV_GLOBAL_ID ibuf_re_gid = get_oport_re_gid_from_block_gid(ibuf_gid, DB_OPORT_BUFFER_OUT);
        FTK_IE_UNLESS_TEXT(ibuf_re_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "ibuf_re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect intput buffer block to have port "
                           "DB_BUFFER_OUT.\"");
        const DEV_GID_VECTOR& ibuf_re_fanouts = m_die_info->get_fanouts(ibuf_re_gid);
        // The buffer output must have exactly two fanouts, and the IO routing element is chosen
        // from them by kind rather than by position.
        FTK_IE_UNLESS_TEXT(ibuf_re_fanouts.size() == 2,
                           "ibuf_re_fanouts.size()==2  \"Expect IM_SYSCLK_RE to fanout to two REs.\"");
        // Returns the first gid of the given element kind, or DEV_ILLEGAL_GLOBAL_ID when none has
        // that kind.
        const auto first_of_kind = [this](const DEV_GID_VECTOR& gids, DEV_ELEMENT_ENUM kind) {
            const auto it = std::find_if(gids.begin(), gids.end(), [this, kind](DEV_GLOBAL_ID gid) {
                return m_die_info->get_element_enum(gid) == kind;
            });
            return it == gids.end() ? DEV_ILLEGAL_GLOBAL_ID : *it;
        };
        const DEV_GLOBAL_ID io_re = first_of_kind(ibuf_re_fanouts, DEV_ELEMENT_IO_RE);
        FTK_IE_UNLESS_TEXT(io_re != DEV_ILLEGAL_GLOBAL_ID, "dev_element == DEV_ELEMENT_IO_RE");
        const DEV_GLOBAL_ID imsysclk_re = first_of_kind(m_die_info->get_fanouts(io_re), DEV_ELEMENT_IM_SYSCLK_RE);
        FTK_IE_UNLESS_TEXT(imsysclk_re != DEV_ILLEGAL_GLOBAL_ID, "dev_element == DEV_ELEMENT_IM_SYSCLK_RE");
        // Every IM_SYSCLK output that drives a tree element gives one connection; outputs with no
        // fanout are skipped.
        for (const DEV_GLOBAL_ID imsysclk_output : m_die_info->get_fanouts(imsysclk_re)) {
            const DEV_GID_VECTOR& imsysclk_re_fanouts1 = m_die_info->get_fanouts(imsysclk_output);
            if (imsysclk_re_fanouts1.empty()) continue;
            FTK_IE_UNLESS_TEXT(imsysclk_re_fanouts1.size() == 1,
                               "imsysclk_re_fanouts1.size()==1  \"Expect IM_SYSCLK_RE to fanout to one RE.\"");
            const DEV_GLOBAL_ID lvds_clock_tree_rgid = imsysclk_re_fanouts1.front();
            FTK_IE_UNLESS_TEXT(lvds_clock_tree_rgid != DEV_ILLEGAL_GLOBAL_ID,
                               "lvds_clock_tree_rgid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect IM_SYSCLK_RE to fanout to an "
                               "LVDS_CLOCK_TREE_RE.\"");
            FTK_IE_UNLESS_TEXT(m_die_info->get_element_enum(lvds_clock_tree_rgid) == DEV_ELEMENT_LVDS_CLOCK_TREE_RE,
                               "dev_element == DEV_ELEMENT_LVDS_CLOCK_TREE_RE");
            create_connection_from_clkibuf_to_lvds_quad(ibuf_location, lvds_clock_tree_rgid);
        }
    }
}

// Unlike the PLL path, this never creates a quadrant: the one at the tree's coordinates must
// already exist.
void FTK_MODULE_LVDS::create_connection_from_clkibuf_to_lvds_quad(FPP_LOCATION* ibuf_location, unsigned tree_rgid) {
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      ::create_location_from_clkibuf_to_lvds_quad");
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(tree_rgid);
    FTK_IE_UNLESS_TEXT(re != NULL,
                       "re!=NULL  \"DYGR_route_element missing from DYGR_route_info given an RE gid.\"");
    FPP_LOCATION* lvds_quad_location = get_lvds_quad_location_by_coord(re->get_x(), re->get_y(), re->get_z());
    FTK_IE_UNLESS(lvds_quad_location);
    FPP_RR_NODE* in_rr = lvds_quad_location->rr_node(ftk_symbol("QUAD_CLK_IN"));
    FTK_IE_UNLESS(in_rr);
    // Every IO_CLUSTER ancestor of the buffer drives the quadrant input through its buffer-out
    // node, and each such node must exist.
    for (FPP_LOCATION* cluster : ibuf_location->ancestors(m_io_cluster_symbol)) {
        FPP_RR_NODE* out_rr = cluster->rr_node(m_oport_bufferout_symbol);
        FTK_IE_UNLESS(out_rr);
        out_rr->add_fanout(in_rr);
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS         --create_location_from_clkibuf_to_lvds_quad");
}
