/*
 * Defines this family's transceiver port tables and builds its routing graph from mcf
 * connectivity. create_routing_networks fills one reused destination vector per group, clearing it
 * between groups, and asks for block-to-block, PLL-counter or routing-element-to-block routes,
 * each with its own depth limit. Sources that have output rotation info take the rotation-aware
 * path. The refclk mux, clkcdr, bonded clock and IQTXRX tables are also read by the merge and port
 * rotation code. The remaining members forward to shared ftk_hssi_* steps together with
 * device_context().
 */
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"

namespace {

constexpr DEV_ELEMENT_ENUM s_dr_pll_refclk_select = DEV_ELEMENT_PLL_REFCLK_SELECT;
constexpr DEV_ELEMENT_ENUM s_dr_iqtxrx_feed_re = DEV_ELEMENT_HSSI_CLOCK_LINE;
constexpr DEV_ELEMENT_ENUM s_dr_clkbuf_re = DEV_ELEMENT_LABC;
constexpr DB_INPUT_PORT_TYPE s_dr_pll_refclk_select_iqtxrx_iport = DB_IPORT_IQTXRXCLK;
constexpr int s_dr_bonded_clk_columns = FTK_DR_HSSI_BONDED_CLK_COLUMNS;

}  // namespace

// Holds all 13 ports from 4696 to 4708, each once, but not in numeric order. This order is the
// order the refclk divider's destinations are added, and the same array appears in the input
// rotation rows.
const DB_INPUT_PORT_TYPE FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4698), static_cast<DB_INPUT_PORT_TYPE>(4699),
    static_cast<DB_INPUT_PORT_TYPE>(4701), static_cast<DB_INPUT_PORT_TYPE>(4702),
    static_cast<DB_INPUT_PORT_TYPE>(4703), static_cast<DB_INPUT_PORT_TYPE>(4704),
    static_cast<DB_INPUT_PORT_TYPE>(4705), static_cast<DB_INPUT_PORT_TYPE>(4706),
    static_cast<DB_INPUT_PORT_TYPE>(4707), static_cast<DB_INPUT_PORT_TYPE>(4708),
    static_cast<DB_INPUT_PORT_TYPE>(4700), static_cast<DB_INPUT_PORT_TYPE>(4696),
    static_cast<DB_INPUT_PORT_TYPE>(4697),
};
// The three clkcdr inputs of the transmit CGB. They are the CDR PLL's routing destinations, a
// rotation row's candidates and the merge context's port list.
const DB_INPUT_PORT_TYPE FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY[] = {
    static_cast<DB_INPUT_PORT_TYPE>(4769),
    static_cast<DB_INPUT_PORT_TYPE>(4767),
    static_cast<DB_INPUT_PORT_TYPE>(4768),
};
// Each row is one bonded bundle. Column 0 is the lead and each later column adds 4: for example,
// 4773, 4777, …, 4793. The four rows of six columns cover 4773..4796 exactly once.
const int FTK_DR_HSSI_BONDED_CLK_IPORTS[][s_dr_bonded_clk_columns] = {
    {4774, 4778, 4782, 4786, 4790, 4794},
    {4773, 4777, 4781, 4785, 4789, 4793},
    {4775, 4779, 4783, 4787, 4791, 4795},
    {4776, 4780, 4784, 4788, 4792, 4796},
};
// Seven IQTXRX clock sources, one per transceiver element. The serializer (5813) and deserializer
// (5793) entries are the ones ftk_dr_hssi_is_pma_clock recognises.
const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_DR_HSSI_IQTXRX_SOURCE_ARRAY[] = {
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5855), 0},
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5877), 0},
    {DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5863), 0},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5821), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, static_cast<DB_OUTPUT_PORT_TYPE>(5813), 0},
    {DEV_ELEMENT_HSSI_PMA_RX_DESER, static_cast<DB_OUTPUT_PORT_TYPE>(5793), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, static_cast<DB_OUTPUT_PORT_TYPE>(6888), 0},
};
const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_IQTXRX_DESTINATION_ARRAY[] = {
    {s_dr_pll_refclk_select, s_dr_pll_refclk_select_iqtxrx_iport, 0},
    {DEV_ELEMENT_FRACTIONAL_PLL, static_cast<DB_INPUT_PORT_TYPE>(4060), 0},
    {DEV_ELEMENT_CDR_PLL, static_cast<DB_INPUT_PORT_TYPE>(3163), 0},
};
const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_TO_CLKBUF_DESTINATION_ARRAY[] = {
    {DEV_ELEMENT_CLKENA, static_cast<DB_INPUT_PORT_TYPE>(68), 0},
};
const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY[] = {
    {DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE, static_cast<DB_INPUT_PORT_TYPE>(4856), 0},
    {DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_INPUT_PORT_TYPE>(4835), 0},
};
// These destinations are added only when m_enable_all_clkbuf_to_hssi is set. The PCS table above
// is always used.
const FTK_HSSI_ELEMENT_INPUT_PORT_INFO FTK_DR_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY[] = {
    {DEV_ELEMENT_HSSI_PMA_AUX, static_cast<DB_INPUT_PORT_TYPE>(4692), 0},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, static_cast<DB_INPUT_PORT_TYPE>(3355), 0},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, static_cast<DB_INPUT_PORT_TYPE>(3346), 0},
    {DEV_ELEMENT_HSSI_PMA_TX_BUF, static_cast<DB_INPUT_PORT_TYPE>(4740), 0},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, static_cast<DB_INPUT_PORT_TYPE>(4068), 0},
};
const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO FTK_DR_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY[] = {
    {DEV_ELEMENT_CLKENA, DB_OPORT_CLOCK_OUT, 0},
};

namespace {

using FTK_DR_HSSI_DESTINATIONS = std::vector<MCF_DESTINATION_PORT>;

// When no index is given, the destination uses index 0.
void ftk_dr_hssi_add_destination(FTK_DR_HSSI_DESTINATIONS& dsts, DEV_ELEMENT_ENUM element, int port,
                                 unsigned short index = 0) {
    dsts.push_back(MCF_DESTINATION_PORT{element, static_cast<DB_INPUT_PORT_TYPE>(port), index});
}

void ftk_dr_hssi_add_destinations(FTK_DR_HSSI_DESTINATIONS& dsts,
                                  std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> table) {
    for (const FTK_HSSI_ELEMENT_INPUT_PORT_INFO& d : table) ftk_dr_hssi_add_destination(dsts, d.element, d.port, d.index);
}

// Each group starts from an empty list with its storage given back.
void ftk_dr_hssi_reset(FTK_DR_HSSI_DESTINATIONS& dsts) { FTK_DR_HSSI_DESTINATIONS().swap(dsts); }

// The predicate passed to the HSSI-to-core routing step. It matches on port number alone, whatever
// the element.
bool ftk_dr_hssi_is_pma_clock(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src) {
    return src.port == static_cast<DB_OUTPUT_PORT_TYPE>(5813) || src.port == static_cast<DB_OUTPUT_PORT_TYPE>(5793);
}

}  // namespace

// Both paths use depth 35. The rotation-aware path is taken only when this family has output
// rotation info for src.
void FTK_MODULE_HSSI_DR::create_routing_with_rotation_check(const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src,
                                                            const std::vector<MCF_DESTINATION_PORT>& dsts,
                                                            bool stop_at_boundary_types,
                                                            bool link_to_existing_re_nodes) {
    if (ftk_dr_hssi_find_output_rotation_info(src) != nullptr)
        create_blk_to_blk_routing_from_mcf_for_output_port_rotation(src.element, src.port, src.index, dsts, 35,
                                                                    stop_at_boundary_types, link_to_existing_re_nodes);
    else
        create_blk_to_blk_routing_from_mcf(src.element, src.port, src.index, dsts, 35, stop_at_boundary_types,
                                           link_to_existing_re_nodes);
}

void FTK_MODULE_HSSI_DR::create_routing_networks() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_routing_networks");
    if (m_debug) ftk_msg_debug("%s create_routing_networks", ftk_dr_hssi_prefix.c_str());
    FTK_DR_HSSI_DESTINATIONS dsts;

    // The refclk divider reaches the 13 refclk mux ports plus one PMA aux cal clock destination
    // per ref IQ clock index, with depth 35.
    for (DB_INPUT_PORT_TYPE port : FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY)
        ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, port);
    for (unsigned short i = 0; i < FTK_DR_HSSI_NUMBER_OF_REF_IQCLKS; ++i)
        ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_AUX, DB_IPORT_PMA_AUX_CAL_CLK, i);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DB_OPORT_REFCLKOUT, 0, dsts, 35, false, false);

    // Without this reset, the divider's destinations would be routed again from the CDR PLL.
    ftk_dr_hssi_reset(dsts);
    for (DB_INPUT_PORT_TYPE port : FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY)
        ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_TX_CGB, port);
    // The CDR PLL's clkcdr output reaches the three CGB clkcdr inputs, with depth 5.
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_CDR_PLL, DB_OPORT_CLKCDR, 0, dsts, 5, false, false);

    ftk_dr_hssi_reset(dsts);
    // Only each bundle's lead port (column 0) becomes a destination, with depth 40. Ports in the
    // other columns are reached through bonded_clk_bundle_port.
    for (const int (&row)[s_dr_bonded_clk_columns] : FTK_DR_HSSI_BONDED_CLK_IPORTS)
        ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_TX_CGB, row[0]);
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_TX_CGB, static_cast<DB_OUTPUT_PORT_TYPE>(5800), 0, dsts,
                                       40, false, false);

    create_routing_for_duplex_channels();

    ftk_dr_hssi_reset(dsts);
    // The eight HIP ports 4141..4148 form one group, all fed from a single receive PCS output.
    for (int port = 4141; port <= 4148; ++port) ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HD_BXLPE2_HIP_TOP, port);
    ftk_msg_debug("creating mcf routing RXDATA -> EMSIPRXOUT");
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE, static_cast<DB_OUTPUT_PORT_TYPE>(5827),
                                       0, dsts, 5, false, false);
    ftk_msg_debug("creating mcf routing TXDATA -> EMSIPIN");
    // Eight separate single-destination calls: each HIP output 5264..5271 is routed to the same
    // transmit PCS input 4851.
    for (int port = 5264; port <= 5271; ++port)
        create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, static_cast<DB_OUTPUT_PORT_TYPE>(port), 0,
                                           DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE,
                                           static_cast<DB_INPUT_PORT_TYPE>(4851), 0, 5, false, false);

    ftk_dr_hssi_reset(dsts);
    for (DEV_ELEMENT_ENUM element :
         {DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_HSSI_REFCLK_DIVIDER})
        ftk_dr_hssi_add_destination(dsts, element, DB_IPORT_PMA_BUF_SERIAL_CLK);
    // The PMA aux output is routed to the serial clock input of the receive buffer, transmit
    // buffer and refclk divider.
    create_blk_to_blk_routing_from_mcf(DEV_ELEMENT_HSSI_PMA_AUX, static_cast<DB_OUTPUT_PORT_TYPE>(5759), 0, dsts, 35,
                                       false, false);

    ftk_dr_hssi_reset(dsts);
    ftk_dr_hssi_add_destinations(dsts, FTK_DR_HSSI_IQTXRX_DESTINATION_ARRAY);
    // IQTXRX routes stop at boundary types and do not link to existing routing-element nodes. The
    // direct clock-line connection is removed only after all seven sources have been routed.
    for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : FTK_DR_HSSI_IQTXRX_SOURCE_ARRAY)
        create_routing_with_rotation_check(src, dsts, true, false);
    remove_direct_connection_from_re_to_block_iport(s_dr_iqtxrx_feed_re, s_dr_pll_refclk_select,
                                                    s_dr_pll_refclk_select_iqtxrx_iport);

    ftk_dr_hssi_reset(dsts);
    // The PLL output counter's divclk reaches only these two refclk mux ports, and it goes through
    // the PLL-counter routing step.
    ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4697);
    ftk_dr_hssi_add_destination(dsts, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 4696);
    create_pll_output_counter_to_blk_routing_from_mcf(DEV_ELEMENT_PLL_OUTPUT_COUNTER, DB_OPORT_DIVCLK, 0, dsts, 35);

    // The PMA-clock source table takes precedence when both flags are set, matching
    // fixup_netlist_for_output_port_rotation. These routes may link to existing routing-element
    // nodes.
    if (m_enable_hssi_to_clkbuf || m_enable_pma_clock_to_clkbuf) {
        ftk_dr_hssi_reset(dsts);
        ftk_dr_hssi_add_destinations(dsts, FTK_DR_HSSI_TO_CLKBUF_DESTINATION_ARRAY);
        const std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> sources =
            m_enable_pma_clock_to_clkbuf
                ? std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO>(FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_ARRAY)
                : std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO>(FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY);
        for (const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO& src : sources)
            create_routing_with_rotation_check(src, dsts, true, true);
    }

    ftk_dr_hssi_reset(dsts);
    ftk_dr_hssi_add_destinations(dsts, FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY);
    if (m_enable_all_clkbuf_to_hssi) ftk_dr_hssi_add_destinations(dsts, FTK_DR_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY);
    // Routes from the LABC routing element to the chosen destinations, with depth 9.
    create_re_to_blk_routing_from_mcf(s_dr_clkbuf_re, dsts, 9, false, false);

    create_routing_for_control_plane_bonding();
    // HSSI-to-core routing runs only when HSSI-to-clkbuf is enabled without the PMA-clock variant.
    if (m_enable_hssi_to_clkbuf && !m_enable_pma_clock_to_clkbuf) create_routing_for_hssi_to_core_routing();
    handle_multiple_tx_plls();
    handle_multiple_ref_clks();
    if (m_debug) ftk_msg_debug("%s create_routing_networks .. DONE", ftk_dr_hssi_prefix.c_str());
}

void FTK_MODULE_HSSI_DR::create_control_plane_bonding_rr_node_for_pcs_blk(unsigned int hssi_8g_pcs_blk_gid) {
    ftk_hssi_create_control_plane_bonding_rr_node_for_pcs_blk(*this, device_context(), hssi_8g_pcs_blk_gid);
}

void FTK_MODULE_HSSI_DR::connect_control_plane_bonding_rr_nodes_based_on_mcf(
    unsigned int hssi_8g_pcs_blk_gid, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index) {
    ftk_hssi_connect_control_plane_bonding_rr_nodes_based_on_mcf(*this, device_context(), hssi_8g_pcs_blk_gid,
                                                                src_port_type, src_port_index, dst_dev_type,
                                                                dst_port_type, dst_port_index);
}

void FTK_MODULE_HSSI_DR::create_routing_for_hssi_to_core_routing() {
    ftk_hssi_create_routing_for_hssi_to_core_routing(*this, device_context(), FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY,
                                                     ftk_dr_hssi_is_pma_clock);
}

void FTK_MODULE_HSSI_DR::remove_direct_connection_from_re_to_block_iport(DEV_ELEMENT_ENUM re_type,
                                                                         DEV_ELEMENT_ENUM blk_type,
                                                                         DB_INPUT_PORT_TYPE iport) {
    ftk_hssi_remove_direct_connection_from_re_to_block_iport(*this, device_context(), re_type, blk_type, iport);
}

void FTK_MODULE_HSSI_DR::create_pll_output_counter_to_blk_routing_from_mcf(
    DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    const std::vector<MCF_DESTINATION_PORT>& dsts, int max_rr_depth) {
    ftk_hssi_create_pll_output_counter_to_blk_routing_from_mcf(
        *this, device_context(),
        [this](DEV_GLOBAL_ID re_gid, const std::vector<MCF_DESTINATION_PORT>& d, int depth,
               YTL_HASH_SET_LITE<unsigned int>* path, bool stop, bool link) {
            return create_re_to_blk_routing_from_mcf_recursive(re_gid, d, depth, path, true, stop, link);
        },
        src_dev_type, src_port_type, src_port_index, dsts, max_rr_depth);
}
