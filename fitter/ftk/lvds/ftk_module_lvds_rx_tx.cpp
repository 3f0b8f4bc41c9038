/*
 * Builds the LVDS transmitter and receiver locations of the placement device and wires them to the
 * I/O hardware around them. The i-th TX and i-th RX form a pair. Each gets clock nodes, the RX's
 * DIVFWDCLK output feeds the INCLK node of its clock buffer, the TX joins every
 * differential-output I/O cluster that holds its output buffer, and an RX-to-TX loopback edge is
 * added. connect_rx_buffers_to_lvds_rx must run after create_lvds_rx_tx_locations, since it looks
 * each RX up by global id and stops on a missing one; it adopts the RX into the differential-input
 * clusters of its input buffer and can record per-edge pad block ids. The walk budgets are read
 * from config once and cached in members.
 */
#include <climits>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"

namespace {

// Every cluster of `parent_type` above `child_of_parents` that has `diff_resource`
// holds `lvds_location` and one constant resource named after its type.
std::vector<FPP_LOCATION*> ftk_lvds_adopt_by_diff_clusters(FPP_LOCATION* child_of_parents, FPP_LOCATION* lvds_location,
                                                           FPP_SYMBOL parent_type, FPP_SYMBOL diff_resource) {
    // Returns only the parents that took the location, so callers can report or inspect them. A
    // parent without the differential resource is left unchanged, and a child with no parents
    // yields an empty list and no adoption.
    std::vector<FPP_LOCATION*> adopters;
    const std::vector<FPP_LOCATION*> parents = child_of_parents->parents();
    for (FPP_LOCATION* io : parents) {
        FTK_IE_UNLESS_TEXT(io->has_type(parent_type), "io->has_type(IO_CLUSTER)");
        if (!io->has_resource(diff_resource)) continue;
        io->add_child(lvds_location);
        // Each adopting cluster gets, beside the new child, a constant resource with value 1 named
        // after the LVDS location's type.
        io->add_resource(FPP_RESOURCE::create_constant(lvds_location->type(), FPP_NULL, 1), true);
        adopters.push_back(io);
    }
    return adopters;
}

}  // namespace

void FTK_MODULE_LVDS::create_lvds_rx_tx_locations() {
    // Zero means not read yet: the budget is taken from the config key on the first call, with 6
    // passed as default, and later calls reuse the cached value.
    if (m_rx_tx_locations_depth == 0)
        m_rx_tx_locations_depth = ftk_cfg_get_walk_budget("ftk_module_create_lvds_rx_tx_locations_depth_limit", 6, 1);
    const int max_depth = m_rx_tx_locations_depth;
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS   ::create_lvds_rx_tx_locations");
    const FPP_SYMBOL IO_CLUSTER = FPP_SYMBOL::lookup("IO_CLUSTER");
    FTK_IE_UNLESS_TEXT(IO_CLUSTER != FPP_NULL, "IO_CLUSTER != FPP_NULL");
    const FPP_SYMBOL DIFF_IO_OUT = FPP_SYMBOL::lookup("DIFF_IO_OUT");
    FTK_IE_UNLESS_TEXT(DIFF_IO_OUT != FPP_NULL, "DIFF_IO_OUT != FPP_NULL");
    const FPP_SYMBOL CLOCK0 = ftk_symbol("CLOCK0");
    const FPP_SYMBOL DPA_CLK_IN0 = ftk_symbol("DPA_CLK_IN0");
    const FPP_SYMBOL DPA_CLK_IN1 = ftk_symbol("DPA_CLK_IN1");
    const FPP_SYMBOL LOOPBACK_IN = ftk_symbol("LOOPBACK_IN");
    const FPP_SYMBOL LOOPBACK_OUT = ftk_symbol("LOOPBACK_OUT");

    // RX and TX are paired by index, so both element counts must match; a mismatch is an internal
    // error before any location is made.
    const int num_lvds_rx = m_place_info->get_num_element(DEV_ELEMENT_LVDS_RX);
    const int num_lvds_tx = m_place_info->get_num_element(DEV_ELEMENT_LVDS_TX);
    FTK_IE_UNLESS(num_lvds_rx == num_lvds_tx);
    for (int i = 0; i < num_lvds_rx; ++i) {
        const DEV_GLOBAL_ID lvds_tx_gid = m_place_info->get_global_id(DEV_ELEMENT_LVDS_TX, i);
        FTK_IE_UNLESS(lvds_tx_gid != DEV_ILLEGAL_GLOBAL_ID);
        const DEV_GLOBAL_ID lvds_rx_gid = m_place_info->get_global_id(DEV_ELEMENT_LVDS_RX, i);
        FTK_IE_UNLESS(lvds_rx_gid != DEV_ILLEGAL_GLOBAL_ID);
        if (m_debug) {
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      New FPP location  (CLOCK0)%s",
                          gid_to_string(lvds_tx_gid).c_str());
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      New FPP location  (CLOCK0)%s",
                          gid_to_string(lvds_rx_gid).c_str());
            grid_add(lvds_tx_gid, 'T');
            grid_add(lvds_rx_gid, 'R');
        }

        // Both locations are made before connect_lvds_rx_and_pclk_mux, which finds the RX by its
        // global id and stops on a null result.
        FPP_LOCATION* tx_location = create_location_with_gid(get_fpp_symbol(lvds_tx_gid), lvds_tx_gid, true);
        FPP_LOCATION* rx_location = create_location_with_gid(get_fpp_symbol(lvds_rx_gid), lvds_rx_gid, true);
        ++m_lvds_tx_count;
        FPP_RR_NODE::create(tx_location, CLOCK0);
        FPP_RR_NODE::create(rx_location, CLOCK0);
        FPP_RR_NODE::create(rx_location, DPA_CLK_IN0);
        FPP_RR_NODE::create(rx_location, DPA_CLK_IN1);
        connect_lvds_rx_and_pclk_mux(lvds_rx_gid);

        // The TX's DATA_OUT port is followed through the routing fanout for at most max_depth
        // steps. Exactly one output-buffer input must be reached; its owning output buffer is
        // where the TX joins the I/O clusters.
        const DEV_GLOBAL_ID tx_lvds_out_re_gid = get_oport_re_gid_from_block_gid(lvds_tx_gid, DB_OPORT_DATAOUT);
        FTK_IE_UNLESS_TEXT(tx_lvds_out_re_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "tx_lvds_out_re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect TX place block to have a DATA_OUT "
                           "port.\"");
        std::vector<unsigned> gid_vec;
        collect_res_in_fanout_by_port_type(tx_lvds_out_re_gid, DEV_ELEMENT_IO_OUTPUT_BUFFER_INPUT, max_depth, gid_vec,
                                           DEV_ELEMENT_IO_OUTPUT_BUFFER, DB_IPORT_BUFFER_IN);
        FTK_IE_UNLESS_TEXT(gid_vec.size() == 1,
                           "gid_vec.size()==1  \"Expect output_buffer input GID count to be 1\"");
        const DEV_GLOBAL_ID obuf_in_re_gid = gid_vec.front();
        FTK_IE_UNLESS_TEXT(obuf_in_re_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "obuf_in_re_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect a TX place block to drive an "
                           "IO_OUTPUT_BUFFER_INPUT port\"");
        const DEV_GLOBAL_ID obuf_gid = get_block_gid_from_re_gid(obuf_in_re_gid, DEV_ELEMENT_IO_OUTPUT_BUFFER);
        FTK_IE_UNLESS_TEXT(obuf_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "obuf_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect an IO_OUTPUT_BUFFER_INPUT to connect to an "
                           "IO_OUTPUT_BUFFER block\"");
        if (m_debug) grid_add(obuf_gid, 'o');
        FPP_LOCATION* obuf_location = m_fpp_device->location_by_payload(obuf_gid);
        FTK_IE_UNLESS_TEXT(obuf_location != NULL,
                           "obuf_location!=NULL  \"Can't find obuf FPP location given obuf GID.\"");

        // Every IO_CLUSTER parent of the output buffer that has DIFF_IO_OUT takes the TX as a
        // child. The list may be empty, in which case the TX joins no cluster and the loop below
        // prints nothing.
        const std::vector<FPP_LOCATION*> clusters =
            ftk_lvds_adopt_by_diff_clusters(obuf_location, tx_location, IO_CLUSTER, DIFF_IO_OUT);
        if (m_debug) {
            for (const FPP_LOCATION* io : clusters)
                ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      connecting to %s in cluster %d",
                              gid_to_string(obuf_gid).c_str(), io->id());
        }

        // Loopback is one directed edge, from the RX's LOOPBACK_OUT to the LOOPBACK_IN of the TX
        // with the same index.
        FPP_RR_NODE* loopback_out = FPP_RR_NODE::create(rx_location, LOOPBACK_OUT);
        FPP_RR_NODE* loopback_in = FPP_RR_NODE::create(tx_location, LOOPBACK_IN);
        loopback_out->add_fanout(loopback_in);
        // Counted once per pair, after its output buffer was found and adopted, just as
        // m_lvds_tx_count is counted once per pair.
        ++m_lvds_obuf_count;
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      --create_lvds_rx_tx_locations");
}

void FTK_MODULE_LVDS::connect_lvds_rx_and_pclk_mux(unsigned rx_gid) {
    const FPP_SYMBOL DIVFWDCLK = ftk_symbol("DIVFWDCLK");
    const FPP_SYMBOL INCLK = ftk_symbol("INCLK");
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      ::connect_lvds_rx_and_pclk_mux");
    FPP_LOCATION* lvds_rx_location = m_fpp_device->location_by_payload(rx_gid);
    FTK_IE_UNLESS_TEXT(lvds_rx_location != NULL,
                       "lvds_rx_location!=NULL  \"Expect an FPP LVDS RX FPP location to exist.\"");

    std::vector<unsigned> gid_vec;
    // The DIVFWDCLK output's fanout is walked for at most 3 steps and must reach exactly one
    // CLKBUFBLOCK_INPUT. That input's owning CLKENA block gives the buffer location.
    collect_res_in_fanout_by_type(get_oport_re_gid_from_block_gid(rx_gid, DB_OPORT_DIVFWDCLK),
                                  DEV_ELEMENT_CLKBUFBLOCK_INPUT, 3, gid_vec);
    FTK_IE_UNLESS_TEXT(1 == gid_vec.size(),
                       "1==gid_vec.size()  \"Expect 1 CLKBUFBLOCK_INPUT driven from an LVDS_RX block\"");
    const DEV_GLOBAL_ID clkbuf_gid = get_block_gid_from_re_gid(gid_vec.front(), DEV_ELEMENT_CLKENA);
    FPP_LOCATION* clkbuf_location = m_fpp_device->location_by_payload(clkbuf_gid);
    FTK_IE_UNLESS_TEXT(clkbuf_location != NULL,
                       "clkbuf_location!=NULL  \"Expect an LVDS PCLK buffer FPP location to exist.\"");
    if (m_debug)
        ftk_msg_debug(MSG_D_LEVEL_3, "Connecting RX to %s in a clkmux group.", gid_to_string(clkbuf_gid).c_str());

    FPP_RR_NODE* divfwdclk = FPP_RR_NODE::create(lvds_rx_location, DIVFWDCLK);
    // The host keeps one node per port of a location: the receivers of one buffer share it.
    FPP_RR_NODE* inclk = clkbuf_location->rr_node(INCLK);
    // The first receiver to reach a buffer creates its INCLK node, and later ones reuse it. For
    // example, two receivers feeding one buffer leave one INCLK node with two incoming DIVFWDCLK
    // edges.
    if (inclk == NULL) inclk = FPP_RR_NODE::create(clkbuf_location, INCLK);
    divfwdclk->add_fanout(inclk);
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS         --connect_lvds_rx_and_pclk_mux");
}

void FTK_MODULE_LVDS::connect_rx_buffers_to_lvds_rx() {
    // Same cached-budget pattern as the TX side, with 5 passed as the default depth.
    if (m_rx_buffers_depth == 0)
        m_rx_buffers_depth = ftk_cfg_get_walk_budget("ftk_module_connect_rx_buffers_to_lvds_rx_depth_limit", 5, 1);
    const int max_depth = m_rx_buffers_depth;
    const bool pad_debug = cfg_is_on("ftk_module_connect_rx_buffers_to_lvds_rx_debug", false);
    const FPP_SYMBOL DIFF_IO_IN = FPP_SYMBOL::lookup("DIFF_IO_IN");
    FTK_IE_UNLESS_TEXT(DIFF_IO_IN != FPP_NULL, "DIFF_IO_IN != FPP_NULL");
    const FPP_SYMBOL IO_CLUSTER = FPP_SYMBOL::lookup("IO_CLUSTER");
    FTK_IE_UNLESS_TEXT(IO_CLUSTER != FPP_NULL, "IO_CLUSTER != FPP_NULL");
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS   ::connect_rx_buffers_to_lvds_rx");

    // Every input buffer of the device is tried, but only those whose output reaches an LVDS_RX
    // data input are connected.
    const int num_ibufs = m_place_info->get_num_element(DEV_ELEMENT_IO_INPUT_BUFFER);
    for (int i = 0; i < num_ibufs; ++i) {
        const DEV_GLOBAL_ID ibuf_gid = m_place_info->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, i);
        const DEV_GLOBAL_ID ibuf_out_re_gid = get_oport_re_gid_from_block_gid(ibuf_gid, DB_OPORT_BUFFER_OUT);
        // A buffer without a BUFFER_OUT port is skipped without a message.
        if (ibuf_out_re_gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        std::vector<unsigned> gid_vec;
        collect_res_in_fanout_by_port_type(ibuf_out_re_gid, DEV_ELEMENT_LVDS_RX_INPUT, max_depth, gid_vec,
                                           DEV_ELEMENT_LVDS_RX, DB_IPORT_DATAIN);
        // Only the first collected LVDS_RX input is used. An empty result or an illegal id means
        // this buffer feeds no receiver, so it is skipped.
        if (gid_vec.empty() || gid_vec.front() == DEV_ILLEGAL_GLOBAL_ID) {
            if (m_debug)
                ftk_msg_debug(MSG_D_LEVEL_4,
                              "FTK_MODULE_LVDS      Not connecting:  %s oport RE %s does not route to an "
                              "LVDS_RX_INPUT RE block",
                              gid_to_string(ibuf_gid).c_str(), gid_to_string(ibuf_out_re_gid).c_str());
            continue;
        }
        const DEV_GLOBAL_ID lvds_rx_gid = get_block_gid_from_re_gid(gid_vec.front(), DEV_ELEMENT_LVDS_RX);
        FTK_IE_UNLESS_TEXT(lvds_rx_gid != DEV_ILLEGAL_GLOBAL_ID,
                           "lvds_rx_gid!=DEV_ILLEGAL_GLOBAL_ID  \"Expect LVDS_RX_INPUT port RE block to be part of "
                           "an LVDS_RX place block.\"");
        if (m_debug) {
            ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      Connecting %s to %s", gid_to_string(ibuf_gid).c_str(),
                          gid_to_string(lvds_rx_gid).c_str());
            grid_add(ibuf_gid, 'i');
        }
        FPP_LOCATION* lvds_rx_location = m_fpp_device->location_by_payload(lvds_rx_gid);
        FTK_IE_UNLESS_TEXT(lvds_rx_location != NULL,
                           "lvds_rx_location!=NULL  \"Can't find LVDS_RX location given LVDS_RX GID.\"");
        FPP_LOCATION* ibuf_location = m_fpp_device->location_by_payload(ibuf_gid);
        FTK_IE_UNLESS_TEXT(ibuf_location != NULL, "ibuf_location!=NULL  \"Can't find ibuf FPP location given ibuf GID.\"");

        // The RX location is adopted by each DIFF_IO_IN cluster above the input buffer, the same
        // way the TX side uses DIFF_IO_OUT.
        const std::vector<FPP_LOCATION*> clusters =
            ftk_lvds_adopt_by_diff_clusters(ibuf_location, lvds_rx_location, IO_CLUSTER, DIFF_IO_IN);
        // Adoption is all that most fits need; the pad walk below runs only for pad debugging or
        // the DPA restriction.
        if (!pad_debug && !m_es_dpa_restriction) continue;
        // Reset for each input buffer. It holds the prior cluster's bonded flag, so the '!' grid
        // mark goes only on a cluster that starts a run of bonded pads; flags false, true, true
        // mark only the second cluster.
        bool previous_bonded = false;
        for (FPP_LOCATION* io : clusters) {
            const FPP_SYMBOL IO_PAD = ftk_symbol("IO_PAD");
            FTK_IE_UNLESS_TEXT(NULL != m_pad_info, "NULL != pad_info");
            // Only the first IO_PAD child of each cluster is read, and its payload is used as the
            // pad's global id.
            const std::vector<FPP_LOCATION*> io_pads = io->children_of_type(IO_PAD);
            FTK_IE_UNLESS_TEXT(!io_pads.empty() && io_pads.front() != NULL,
                               "io_pad  \"Expect to find an IO pad given an IO cluster.\"");
            const DEV_GLOBAL_ID pad_gid = static_cast<DEV_GLOBAL_ID>(io_pads.front()->payload());
            DEV_PAD* pad = m_pad_info->get_pad_by_global_id(pad_gid);
            // A cluster whose pad is not in the pad data is skipped for both the debug lines and
            // the restriction tables.
            if (pad == NULL) continue;
            const int block_id = pad->get_int_data(DEV_PAD_INT_EDGE_IO_BLOCK_INDEX);
            if (pad_debug) {
                const bool is_bonded = pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED);
                if (m_debug && is_bonded && !previous_bonded) grid_add(pad_gid, '!');
                previous_bonded = is_bonded;
                const std::string pad_name =
                    pad->is_valid_string_enum(DEV_PAD_STRING_NAME) ? pad->get_string_data(DEV_PAD_STRING_NAME) : "";
                // The pad is named by its id, not its address, so that equal fits print equal lines.
                ftk_msg_debug(MSG_D_LEVEL_0, "BF: io_pad  is_bonded:%d  gid %d   pad %d  %s---%s", is_bonded ? 1 : 0,
                              static_cast<int>(pad_gid), pad->get_id(), pad_name.c_str(),
                              gid_to_string(ibuf_gid).c_str());
                ftk_msg_debug(MSG_D_LEVEL_0, "BF: loc_constr name  %s  block id %d",
                              find_location_constraint_from_gid(pad_gid).get_descriptive_location_string().c_str(),
                              block_id);
            }
            if (m_es_dpa_restriction) {
                int x = 0;
                int y = 0;
                int z = 0;
                get_coordinates_from_gid(lvds_rx_gid, &x, &y, &z);
                // The key packs x with the low 12 bits of y: x=3, y=10 gives 3*4096+10 = 12298.
                // Distinct (x, y) pairs give distinct keys only while y stays between 0 and 4095.
                const int key = x * 4096 + (y & 4095);
                // The pad's bottom-edge flag picks which pair of tables gets the block id. The
                // list keeps every id in visit order, repeats included.
                const bool bottom = pad->get_bool_data(DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE);
                (bottom ? m_bottom_rx_block_ids : m_top_rx_block_ids).emplace(key, block_id);
                (bottom ? m_bottom_rx_block_id_list : m_top_rx_block_id_list).push_back(block_id);
                if (m_debug) {
                    ftk_msg_debug(MSG_D_LEVEL_0, "RX Location: %d %d , BlockId: %d , Name: %s", x, y, block_id,
                                  pad->get_string_data(DEV_PAD_STRING_DIFF_IO_NAME).c_str());
                }
            }
        }
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_3, "FTK_MODULE_LVDS      --connect_rx_buffers_to_lvds_rx");
}
