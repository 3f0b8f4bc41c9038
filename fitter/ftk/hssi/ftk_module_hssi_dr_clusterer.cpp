// The clustering rules of the Dralen and Mirtel transceiver module: the receive and
// transmit channels, the CDR PLL's multiplexer cluster, and the links the placer routes.
#include <span>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"

namespace {

using DCL_END = FTK_HSSI_CLUSTER_END<FTK_MODULE_HSSI_DR>;
using DCL_ROW = FTK_HSSI_CLUSTER_ROW<FTK_MODULE_HSSI_DR>;

// Index passed by dcl_row and dcl_each when a row pins no particular index. The duplex and hard-IP
// tables pass 0 instead.
constexpr int s_dcl_any = -1;

// Builds a row end named by a device element, leaving the member-symbol slot null, so that this
// end is matched by element kind.
constexpr DCL_END dcl_blk(DEV_ELEMENT_ENUM element) { return {element, nullptr}; }
// Builds a row end named by a module member symbol, with DEV_ELEMENT_INVALID in the element slot;
// each end carries either an element or a symbol, never both.
constexpr DCL_END dcl_cell(FPP_SYMBOL FTK_MODULE_HSSI_DR::*symbol) { return {DEV_ELEMENT_INVALID, symbol}; }

// Describes one port-to-port connection with a count of 1 on both sides and no port array, and
// uses the same index at both ends; by default that index is s_dcl_any.
constexpr DCL_ROW dcl_row(DCL_END src, int src_port, DCL_END dest, int dest_port, bool link,
                          int index = s_dcl_any) {
    return {src, src_port, 1, index, dest, dest_port, 1, nullptr, 1, index, link};
}

// A link from one source to each port of the array.
DCL_ROW dcl_each(DCL_END src, int src_port, DCL_END dest, std::span<const DB_INPUT_PORT_TYPE> dest_ports) {
    // Sets the destination port to 0 and hands over the array's pointer and size instead, so one
    // row covers every input in the array. The row keeps only the pointer, so the array must
    // outlive the row table.
    return {src, src_port, 1, s_dcl_any, dest, 0, static_cast<int>(dest_ports.size()), dest_ports.data(), 1,
            s_dcl_any, true};
}

constexpr auto s_dcl_io_in = dcl_cell(&FTK_MODULE_HSSI_DR::IO_INPUT_BUFFER);
constexpr auto s_dcl_io_out = dcl_cell(&FTK_MODULE_HSSI_DR::IO_OUTPUT_BUFFER);
constexpr auto s_dcl_counter = dcl_cell(&FTK_MODULE_HSSI_DR::PLL_OUTPUT_COUNTER);
constexpr auto s_dcl_cdr_mux = dcl_blk(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX);
constexpr auto s_dcl_cdr_pll = dcl_blk(DEV_ELEMENT_CDR_PLL);
constexpr auto s_dcl_rx_buf = dcl_blk(DEV_ELEMENT_HSSI_PMA_RX_BUF);
constexpr auto s_dcl_rx_deser = dcl_blk(DEV_ELEMENT_HSSI_PMA_RX_DESER);
constexpr auto s_dcl_rx_pcs_pma = dcl_blk(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE);
constexpr auto s_dcl_rx_pld = dcl_blk(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
constexpr auto s_dcl_rx_8g = dcl_blk(DEV_ELEMENT_HSSI_8G_RX_PCS);
constexpr auto s_dcl_rx_aux = dcl_blk(DEV_ELEMENT_HSSI_RX_PCS_AUX);
constexpr auto s_dcl_rx_pipe = dcl_blk(DEV_ELEMENT_HSSI_RX_PIPE);
constexpr auto s_dcl_rx_datapath = dcl_blk(DEV_ELEMENT_HSSI_RX_PCS_DATAPATH);
constexpr auto s_dcl_tx_buf = dcl_blk(DEV_ELEMENT_HSSI_PMA_TX_BUF);
constexpr auto s_dcl_tx_ser = dcl_blk(DEV_ELEMENT_HSSI_PMA_TX_SER);
constexpr auto s_dcl_tx_cgb = dcl_blk(DEV_ELEMENT_HSSI_PMA_TX_CGB);
constexpr auto s_dcl_tx_pcs_pma = dcl_blk(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE);
constexpr auto s_dcl_tx_pld = dcl_blk(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
constexpr auto s_dcl_tx_8g = dcl_blk(DEV_ELEMENT_HSSI_8G_TX_PCS);
constexpr auto s_dcl_divider = dcl_blk(DEV_ELEMENT_HSSI_REFCLK_DIVIDER);
constexpr auto s_dcl_pma_aux = dcl_blk(DEV_ELEMENT_HSSI_PMA_AUX);
constexpr auto s_dcl_hip = dcl_blk(DEV_ELEMENT_HD_BXLPE2_HIP_TOP);

// The rows of the three typed clusters here and below pass link false. Every table registered
// under FPP_NULL in initialize_cell_clusterer passes true.
constexpr DCL_ROW s_dcl_cdr_pll_mux_rows[] = {
    dcl_row(s_dcl_cdr_mux, DB_OPORT_CLKOUT, s_dcl_cdr_pll, 3150, false),
};

// Receive path from the input buffer through the receive buffer, the CDR PLL, the deserializer,
// the PCS-PMA interface and the 8G PCS to the PLD interface. A second branch runs from the CDR PLL
// through the aux and pipe blocks back into the 8G PCS. The CDR PLL also appears in the mux
// cluster above.
constexpr DCL_ROW s_dcl_rx_channel_rows[] = {
    dcl_row(s_dcl_io_in, DB_OPORT_BUFFER_OUT, s_dcl_rx_buf, 4459, false),
    dcl_row(s_dcl_rx_buf, 5535, s_dcl_cdr_pll, 2891, false),
    dcl_row(s_dcl_cdr_pll, 4266, s_dcl_rx_deser, 3073, false),
    dcl_row(s_dcl_rx_deser, 4194, s_dcl_rx_pcs_pma, 4802, false),
    dcl_row(s_dcl_rx_pcs_pma, 5818, s_dcl_rx_8g, 4459, false),
    dcl_row(s_dcl_rx_8g, 5535, s_dcl_rx_pld, 4811, false),
    dcl_row(s_dcl_cdr_pll, 4255, s_dcl_rx_aux, 3219, false),
    dcl_row(s_dcl_rx_pipe, 5715, s_dcl_rx_8g, 4484, false),
    dcl_row(s_dcl_rx_aux, 5702, s_dcl_rx_pipe, 4666, false),
    dcl_row(s_dcl_rx_8g, 5555, s_dcl_rx_datapath, 4677, false),
};

// Transmit path from the PLD interface through the 8G PCS, the PCS-PMA interface, the serializer
// and the transmit buffer to the output buffer, plus the clock generation block feeding the
// serializer. The serializer and the PCS-PMA interface are linked in both directions.
constexpr DCL_ROW s_dcl_tx_channel_rows[] = {
    dcl_row(s_dcl_tx_buf, 5535, s_dcl_io_out, DB_IPORT_BUFFER_IN, false),
    dcl_row(s_dcl_tx_ser, 5535, s_dcl_tx_buf, 4459, false),
    dcl_row(s_dcl_tx_ser, 5813, s_dcl_tx_pcs_pma, 4801, false),
    dcl_row(s_dcl_tx_pcs_pma, 5861, s_dcl_tx_ser, 4459, false),
    dcl_row(s_dcl_tx_8g, 5535, s_dcl_tx_pcs_pma, 4811, false),
    dcl_row(s_dcl_tx_pld, 5818, s_dcl_tx_8g, 4459, false),
    dcl_row(s_dcl_tx_cgb, 4190, s_dcl_tx_ser, 3071, false),
};

// The transmitter and receiver of one duplex channel.
constexpr DCL_ROW s_dcl_duplex_rows[] = {
    dcl_row(s_dcl_tx_pcs_pma, 5817, s_dcl_rx_8g, 4441, true),
    dcl_row(s_dcl_tx_ser, 5814, s_dcl_rx_buf, 4751, true),
    dcl_row(s_dcl_tx_8g, 5605, s_dcl_rx_8g, 4478, true, 0),
    dcl_row(s_dcl_rx_8g, 5551, s_dcl_tx_8g, 4544, true, 0),
};

// This table is const rather than constexpr because dcl_each is not constexpr; the same holds for
// the next two tables.
const DCL_ROW s_dcl_refclk_to_cdr_mux_rows[] = {
    dcl_each(s_dcl_divider, DB_OPORT_REFCLKOUT, s_dcl_cdr_mux, FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY),
};

const DCL_ROW s_dcl_counter_to_cdr_mux_rows[] = {
    dcl_each(s_dcl_counter, DB_OPORT_DIVCLK, s_dcl_cdr_mux, FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY),
};

const DCL_ROW s_dcl_cdr_pll_to_cgb_rows[] = {
    dcl_each(s_dcl_cdr_pll, DB_OPORT_CLKCDR, s_dcl_tx_cgb, FTK_DR_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY),
};

// Lane data of the hard IP, first bits only.
constexpr DCL_ROW s_dcl_hip_rows[] = {
    {s_dcl_rx_pld, 5827, 1, 0, s_dcl_hip, 4141, 8, nullptr, 1, 0, true},
    {s_dcl_hip, 5264, 8, 0, s_dcl_tx_pld, 4851, 1, nullptr, 1, 0, true},
};

// The divider feeds two aux input ports, and one aux output fans out to the receive buffer, the
// transmit buffer and back to the divider, on the same destination port number.
constexpr DCL_ROW s_dcl_pma_aux_rows[] = {
    dcl_row(s_dcl_divider, DB_OPORT_REFCLKOUT, s_dcl_pma_aux, 4692, true),
    dcl_row(s_dcl_divider, DB_OPORT_REFCLKOUT, s_dcl_pma_aux, 4694, true),
    dcl_row(s_dcl_pma_aux, 5759, s_dcl_rx_buf, 4752, true),
    dcl_row(s_dcl_pma_aux, 5759, s_dcl_tx_buf, 4752, true),
    dcl_row(s_dcl_pma_aux, 5759, s_dcl_divider, 4752, true),
};

}  // namespace

// Appends one FTK_CLUSTER_INFO per rule call, in call order, and always returns true.
bool FTK_MODULE_HSSI_DR::initialize_cell_clusterer(std::vector<FTK_CLUSTER_INFO>* cluster_infos) {
    FTK_IE_UNLESS(cluster_infos != NULL);
    // Each call push_backs, which may reallocate the vector. A reference returned by rule must
    // therefore be finished with before the next rule call, as bonded and clkbuf_to_hssi are.
    const auto rule = [&](FPP_SYMBOL cluster_type, std::span<const DCL_ROW> rows) -> FTK_CLUSTER_INFO& {
        cluster_infos->push_back(FTK_CLUSTER_INFO{cluster_type, {}});
        ftk_hssi_add_cluster_rows(*this, &cluster_infos->back(), rows);
        return cluster_infos->back();
    };
    // The three typed clusters come first; every later entry is untyped (FPP_NULL).
    rule(CDR_PLL_MUX_CLUSTER, s_dcl_cdr_pll_mux_rows);
    rule(HSSI_RX_CHANNEL_CLUSTER, s_dcl_rx_channel_rows);
    rule(HSSI_TX_CHANNEL_CLUSTER, s_dcl_tx_channel_rows);
    rule(FPP_NULL, s_dcl_duplex_rows);
    rule(FPP_NULL, s_dcl_refclk_to_cdr_mux_rows);
    // Starts with no rows and fills the connections from the paired source and destination arrays.
    add_to_cluster_info(&rule(FPP_NULL, {}), FTK_DR_HSSI_IQTXRX_SOURCE_ARRAY, FTK_DR_HSSI_IQTXRX_DESTINATION_ARRAY,
                        true);
    // When both flags are set, the PMA-clock source array wins; either flag leads to the same
    // destination array.
    if (m_enable_pma_clock_to_clkbuf || m_enable_hssi_to_clkbuf) {
        const std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> sources =
            m_enable_pma_clock_to_clkbuf ? std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO>(
                                               FTK_DR_HSSI_PMA_CLOCK_TO_CLKBUF_SOURCE_ARRAY)
                                         : std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO>(
                                               FTK_DR_HSSI_TO_CLKBUF_SOURCE_ARRAY);
        add_to_cluster_info(&rule(FPP_NULL, {}), sources, FTK_DR_HSSI_TO_CLKBUF_DESTINATION_ARRAY, true);
    }
    rule(FPP_NULL, s_dcl_counter_to_cdr_mux_rows);
    rule(FPP_NULL, s_dcl_cdr_pll_to_cgb_rows);
    // Only the first input of each bonded-clock row.
    FTK_CLUSTER_INFO& bonded = rule(FPP_NULL, {});
    // Source and destination are both the clock generation block, so each connection joins two
    // instances of that element.
    const FPP_SYMBOL cgb = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    // Only column 0 of each row is taken, so the other columns of FTK_DR_HSSI_BONDED_CLK_IPORTS
    // get no connection here.
    for (const int (&row)[FTK_DR_HSSI_BONDED_CLK_COLUMNS] : FTK_DR_HSSI_BONDED_CLK_IPORTS)
        bonded.connections.emplace_back(cgb, static_cast<DB_OUTPUT_PORT_TYPE>(5800), 0xFFFF, cgb,
                                        static_cast<DB_INPUT_PORT_TYPE>(row[0]), 0xFFFF, true, false);
    rule(FPP_NULL, s_dcl_hip_rows);
    // Always gets the PCS destinations; with m_enable_all_clkbuf_to_hssi set, the same sources are
    // also added toward the second destination array in this same entry.
    FTK_CLUSTER_INFO& clkbuf_to_hssi = rule(FPP_NULL, {});
    add_to_cluster_info(&clkbuf_to_hssi, FTK_DR_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY,
                        FTK_DR_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY, true);
    if (m_enable_all_clkbuf_to_hssi)
        add_to_cluster_info(&clkbuf_to_hssi, FTK_DR_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY,
                            FTK_DR_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY, true);
    rule(FPP_NULL, s_dcl_pma_aux_rows);
    return true;
}
