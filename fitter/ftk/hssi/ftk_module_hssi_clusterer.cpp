// The clustering rules of the Torvik transceiver module: which blocks form one channel,
// PLL or attenuator channel, and which block-to-block connections the placer keeps.
#include <span>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"

namespace {

using HCL_END = FTK_HSSI_CLUSTER_END<FTK_MODULE_HSSI>;
using HCL_ROW = FTK_HSSI_CLUSTER_ROW<FTK_MODULE_HSSI>;

// Builds an end that names a block by its device element and leaves the cell symbol null. cl_cell
// fills the other field, so each end is given by exactly one of the two.
constexpr HCL_END cl_blk(DEV_ELEMENT_ENUM element) { return {element, nullptr}; }
// Builds an end that names a cell type by a symbol member of the module, with DEV_ELEMENT_INVALID
// as its element. The symbol is kept as a member pointer because symbol values are only looked up
// or created at run time, while these tables are constexpr. The value must therefore be read from
// a module instance when the rows are added.
constexpr HCL_END cl_cell(FPP_SYMBOL FTK_MODULE_HSSI::*symbol) { return {DEV_ELEMENT_INVALID, symbol}; }

// Bit index for no particular bit. cl_row and cl_each put it in both bit fields, while cl_bit0
// puts 0 there.
constexpr int s_hcl_any = -1;

// One port to one port. Both counts are 1, the port array is null, so dest_port itself is the
// target, and both bit fields are s_hcl_any. In the channel and CDR mux tables every cl_row passes
// link false, and in the other tables it passes true.
constexpr HCL_ROW cl_row(HCL_END src, int src_port, HCL_END dest, int dest_port,
                                      bool link) {
    return {src, src_port, 1, s_hcl_any, dest, dest_port, 1, nullptr, 1, s_hcl_any, link};
}

// Fans one source port out to every input in dest_ports. The list's data and size fill the
// port-array and count fields, dest_port is 0, and link is always true. A four-entry list gives
// one row with count 4.
constexpr HCL_ROW cl_each(HCL_END src, int src_port, HCL_END dest,
                                       std::span<const DB_INPUT_PORT_TYPE> dest_ports) {
    // Cast first, because a brace initializer would reject narrowing the span's size_t to an int.
    const int count = static_cast<int>(dest_ports.size());
    return {src, src_port, 1, s_hcl_any, dest, 0, count, dest_ports.data(), 1, s_hcl_any, true};
}

// A link between the first bits of two ports.
constexpr HCL_ROW cl_bit0(HCL_END src, int src_port, int src_ports,
                                       HCL_END dest, int dest_port, int dest_ports) {
    // The caller gives the counts, and both bit fields are 0 instead of s_hcl_any. For example,
    // cl_bit0(s_hcl_rx_pld, 5827, 1, s_hcl_hip, 4141, 8) gives source count 1 and destination
    // count 8.
    return {src, src_port, src_ports, 0, dest, dest_port, dest_ports, nullptr, 1, 0, true};
}

// Cross products of the routing tables.
enum FTK_HSSI_CLUSTER_CROSS {
    // Adds nothing. Every rule with rows of its own uses it, and each rule whose rows are
    // s_hcl_no_rows uses one of the other values.
    FTK_HSSI_CROSS_NONE,
    FTK_HSSI_CROSS_IQTXRX,
    FTK_HSSI_CROSS_HSSI_TO_CLKBUF,
    FTK_HSSI_CROSS_CLKBUF_TO_PCS,
    FTK_HSSI_CROSS_CLKBUF_TO_INI,
};

// The setting a rule or cross product depends on.
enum FTK_HSSI_CLUSTER_CONDITION {
    FTK_HSSI_ALWAYS,
    FTK_HSSI_WITH_HSSI_TO_CLKBUF,
    // Guards only the extra cross product of the clock-buffer rule, never a whole rule.
    FTK_HSSI_WITH_ALL_CLKBUF_TO_HSSI,
};

struct FTK_HSSI_CLUSTER_RULE {
    // Member holding the cluster's symbol. nullptr makes the info carry FPP_NULL, as in every rule
    // after the first five.
    FPP_SYMBOL FTK_MODULE_HSSI::*cluster_type;
    // Gates the whole rule: when it fails, no info is produced and neither cross product is looked
    // at.
    FTK_HSSI_CLUSTER_CONDITION condition;
    std::span<const HCL_ROW> rows;
    FTK_HSSI_CLUSTER_CROSS cross;
    // A second cross product after the first, under its own condition.
    FTK_HSSI_CLUSTER_CROSS extra_cross;
    // Checked only after condition holds.
    FTK_HSSI_CLUSTER_CONDITION extra_condition;
};

// The I/O buffers and PLL counter are cell symbols; every other end in these tables is a block.
constexpr auto s_hcl_io_in = cl_cell(&FTK_MODULE_HSSI::IO_INPUT_BUFFER);
constexpr auto s_hcl_io_out = cl_cell(&FTK_MODULE_HSSI::IO_OUTPUT_BUFFER);
constexpr auto s_hcl_counter = cl_cell(&FTK_MODULE_HSSI::PLL_OUTPUT_COUNTER);
constexpr auto s_hcl_cdr_mux = cl_blk(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX);
constexpr auto s_hcl_cdr_pll = cl_blk(DEV_ELEMENT_CDR_PLL);
constexpr auto s_hcl_lc_pll = cl_blk(DEV_ELEMENT_LC_PLL);
constexpr auto s_hcl_rx_buf = cl_blk(DEV_ELEMENT_HSSI_PMA_RX_BUF);
constexpr auto s_hcl_rx_deser = cl_blk(DEV_ELEMENT_HSSI_PMA_RX_DESER);
constexpr auto s_hcl_rx_pcs_pma = cl_blk(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE);
constexpr auto s_hcl_rx_pld = cl_blk(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
constexpr auto s_hcl_rx_8g = cl_blk(DEV_ELEMENT_HSSI_8G_RX_PCS);
constexpr auto s_hcl_rx_10g = cl_blk(DEV_ELEMENT_HSSI_10G_RX_PCS);
constexpr auto s_hcl_rx_gen3 = cl_blk(DEV_ELEMENT_HSSI_GEN3_RX_PCS);
constexpr auto s_hcl_tx_buf = cl_blk(DEV_ELEMENT_HSSI_PMA_TX_BUF);
constexpr auto s_hcl_tx_ser = cl_blk(DEV_ELEMENT_HSSI_PMA_TX_SER);
constexpr auto s_hcl_tx_cgb = cl_blk(DEV_ELEMENT_HSSI_PMA_TX_CGB);
constexpr auto s_hcl_tx_pcs_pma = cl_blk(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE);
constexpr auto s_hcl_tx_pld = cl_blk(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
constexpr auto s_hcl_tx_8g = cl_blk(DEV_ELEMENT_HSSI_8G_TX_PCS);
constexpr auto s_hcl_tx_10g = cl_blk(DEV_ELEMENT_HSSI_10G_TX_PCS);
constexpr auto s_hcl_tx_gen3 = cl_blk(DEV_ELEMENT_HSSI_GEN3_TX_PCS);
constexpr auto s_hcl_rx_att = cl_blk(DEV_ELEMENT_HSSI_PMA_RX_ATT);
constexpr auto s_hcl_rx_att_buf = cl_blk(DEV_ELEMENT_HSSI_PMA_RX_ATT_BUF);
constexpr auto s_hcl_rx_att_deser = cl_blk(DEV_ELEMENT_HSSI_PMA_RX_ATT_DESER);
constexpr auto s_hcl_tx_att = cl_blk(DEV_ELEMENT_HSSI_PMA_TX_ATT);
constexpr auto s_hcl_tx_att_ser = cl_blk(DEV_ELEMENT_HSSI_PMA_TX_ATT_SER);
constexpr auto s_hcl_refclk_divider = cl_blk(DEV_ELEMENT_HSSI_REFCLK_DIVIDER);
constexpr auto s_hcl_pma_aux = cl_blk(DEV_ELEMENT_HSSI_PMA_AUX);
constexpr auto s_hcl_snmm = cl_blk(DEV_ELEMENT_HSSI_SNMM_INTERFACE);
constexpr auto s_hcl_hip = cl_blk(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP);

constexpr HCL_ROW s_hcl_cdr_pll_mux_rows[] = {
    cl_row(s_hcl_cdr_mux, DB_OPORT_CLKOUT, s_hcl_cdr_pll, 3150, false),
};

// Receive data path: I/O input buffer, RX buffer, CDR PLL, deserializer, PCS-PMA interface, then
// the 8G, 10G or Gen3 PCS toward the PLD interface or aligner. The PCS auxiliary and PIPE blocks
// hang off this path, and no row sets link.
constexpr HCL_ROW s_hcl_rx_channel_rows[] = {
    cl_row(s_hcl_io_in, DB_OPORT_BUFFER_OUT, s_hcl_rx_buf, 4459, false),
    cl_row(s_hcl_rx_buf, 5535, s_hcl_cdr_pll, 2891, false),
    cl_row(s_hcl_cdr_pll, 4266, s_hcl_rx_deser, 3073, false),
    cl_row(s_hcl_rx_deser, 4194, s_hcl_rx_pcs_pma, 4802, false),
    cl_row(s_hcl_rx_pcs_pma, 5818, s_hcl_rx_8g, 4459, false),
    cl_row(s_hcl_rx_pcs_pma, 6892, s_hcl_rx_10g, 5637, false),
    cl_row(s_hcl_rx_8g, 5535, s_hcl_rx_pld, 4811, false),
    cl_row(s_hcl_rx_10g, 4598, s_hcl_rx_pld, 5988, false),
    cl_row(s_hcl_cdr_pll, 4255, cl_blk(DEV_ELEMENT_HSSI_RX_PCS_AUX), 3219, false),
    cl_row(cl_blk(DEV_ELEMENT_HSSI_RX_PIPE), 5715, s_hcl_rx_8g, 4484, false),
    cl_row(cl_blk(DEV_ELEMENT_HSSI_RX_PCS_AUX), 5702, cl_blk(DEV_ELEMENT_HSSI_RX_PIPE), 4666, false),
    cl_row(s_hcl_rx_8g, 5555, cl_blk(DEV_ELEMENT_HSSI_RX_PCS_DATAPATH), 4677, false),
    cl_row(s_hcl_rx_pcs_pma, 6891, cl_blk(DEV_ELEMENT_HSSI_RX_PCS_ALIGNER), 5860, false),
    cl_row(s_hcl_rx_pcs_pma, 6893, s_hcl_rx_gen3, 4459, false),
    cl_row(s_hcl_rx_gen3, 5535, cl_blk(DEV_ELEMENT_HSSI_RX_PCS_ALIGNER), 5898, false),
};

// Transmit path in the opposite direction: PLD interface, PCS, PCS-PMA interface, serializer,
// buffer, I/O output buffer. The CGB feeds the serializer, and the PCS-PMA interface and
// serializer are joined both ways.
constexpr HCL_ROW s_hcl_tx_channel_rows[] = {
    cl_row(s_hcl_tx_buf, 5535, s_hcl_io_out, DB_IPORT_BUFFER_IN, false),
    cl_row(s_hcl_tx_ser, 5535, s_hcl_tx_buf, 4459, false),
    cl_row(s_hcl_tx_ser, 5813, s_hcl_tx_pcs_pma, 4801, false),
    cl_row(s_hcl_tx_pcs_pma, 5861, s_hcl_tx_ser, 4459, false),
    cl_row(s_hcl_tx_8g, 5535, s_hcl_tx_pcs_pma, 4811, false),
    cl_row(s_hcl_tx_10g, 6546, s_hcl_tx_pcs_pma, 5988, false),
    cl_row(s_hcl_tx_pld, 5818, s_hcl_tx_8g, 4459, false),
    cl_row(s_hcl_tx_pld, 6892, s_hcl_tx_10g, 3367, false),
    cl_row(s_hcl_tx_cgb, 4190, s_hcl_tx_ser, 3071, false),
    cl_row(s_hcl_tx_gen3, 5535, s_hcl_tx_pcs_pma, 6031, false),
};

constexpr HCL_ROW s_hcl_rx_att_channel_rows[] = {
    cl_row(s_hcl_io_in, DB_OPORT_BUFFER_OUT, s_hcl_rx_att, 5952, false),
    cl_row(s_hcl_rx_att, 6873, s_hcl_rx_att_buf, 2891, false),
    cl_row(s_hcl_rx_att_buf, 6845, s_hcl_rx_att_deser, 5914, false),
};

constexpr HCL_ROW s_hcl_tx_att_channel_rows[] = {
    cl_row(s_hcl_tx_att_ser, 6882, s_hcl_tx_att, 5967, false),
    cl_row(s_hcl_tx_att, 6887, s_hcl_io_out, DB_IPORT_BUFFER_IN, false),
};

// The duplex and loopback connections between the two halves of a channel.
constexpr HCL_ROW s_hcl_duplex_rows[] = {
    cl_row(s_hcl_tx_pcs_pma, 5817, s_hcl_rx_8g, 4441, true),
    cl_row(s_hcl_tx_pcs_pma, 6946, s_hcl_rx_10g, 4441, true),
    cl_row(s_hcl_tx_ser, 5814, s_hcl_rx_buf, 4751, true),
    cl_bit0(s_hcl_tx_10g, 6535, 1, s_hcl_rx_10g, DB_IPORT_LPBKDATAIN, 1),
    cl_bit0(s_hcl_tx_8g, 5605, 1, s_hcl_rx_8g, 4478, 1),
    cl_bit0(s_hcl_rx_8g, 5551, 1, s_hcl_tx_8g, 4544, 1),
    cl_bit0(s_hcl_tx_gen3, 6808, 1, s_hcl_rx_gen3, 5857, 1),
    cl_bit0(s_hcl_rx_gen3, 6800, 1, s_hcl_tx_gen3, DB_IPORT_LPBKDATAIN, 1),
};

// A separate rule with no cluster type carries the one link between the attenuator halves.
constexpr HCL_ROW s_hcl_att_duplex_rows[] = {
    cl_row(s_hcl_rx_att, 5792, s_hcl_tx_att, 5973, true),
};

// One row covering every input of the CDR refclk select mux, each fed from the divider's
// REFCLKOUT. The counter rule below feeds the same inputs from DIVCLK.
constexpr HCL_ROW s_hcl_refclk_divider_to_cdr_mux_rows[] = {
    cl_each(s_hcl_refclk_divider, DB_OPORT_REFCLKOUT, s_hcl_cdr_mux,
            FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY),
};

constexpr HCL_ROW s_hcl_counter_to_cdr_mux_rows[] = {
    cl_each(s_hcl_counter, DB_OPORT_DIVCLK, s_hcl_cdr_mux, FTK_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY),
};

constexpr HCL_ROW s_hcl_cdr_pll_to_cgb_rows[] = {
    cl_each(s_hcl_cdr_pll, DB_OPORT_CLKCDR, s_hcl_tx_cgb, FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY),
};

// Only the first input of each bonded-clock row.
constexpr HCL_ROW s_hcl_bonded_clk_rows[] = {
    {s_hcl_tx_cgb, 5800, 1, s_hcl_any, s_hcl_tx_cgb, 0, FTK_HSSI_BONDED_CLK_ROWS, &FTK_HSSI_BONDED_CLK_IPORTS[0][0],
     FTK_HSSI_BONDED_CLK_COLUMNS, s_hcl_any, true},
};

// The HIP side has eight ports in both directions: eight destinations from the RX PLD interface
// and eight sources to the TX PLD interface.
constexpr HCL_ROW s_hcl_hip_rows[] = {
    cl_bit0(s_hcl_rx_pld, 5827, 1, s_hcl_hip, 4141, 8),
    cl_bit0(s_hcl_hip, 5264, 8, s_hcl_tx_pld, 4851, 1),
};

// The LC PLL's reference inputs come from both the divider and the counter. Its output goes to the
// CGB clock inputs and, as one link, to the attenuator serializer.
constexpr HCL_ROW s_hcl_lc_pll_rows[] = {
    cl_each(s_hcl_refclk_divider, DB_OPORT_REFCLKOUT, s_hcl_lc_pll, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY),
    cl_each(s_hcl_counter, DB_OPORT_DIVCLK, s_hcl_lc_pll, FTK_HSSI_LC_PLL_REFCLK_MUX_IPORT_ARRAY),
    cl_each(s_hcl_lc_pll, 6981, s_hcl_tx_cgb, FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY),
    cl_row(s_hcl_lc_pll, 6982, s_hcl_tx_att_ser, 5959, true),
};

// The divider feeds two aux inputs, and the aux block's single output returns to one port on the
// RX buffer, the TX buffer and the divider itself.
constexpr HCL_ROW s_hcl_pma_aux_rows[] = {
    cl_row(s_hcl_refclk_divider, DB_OPORT_REFCLKOUT, s_hcl_pma_aux, 4692, true),
    cl_row(s_hcl_refclk_divider, DB_OPORT_REFCLKOUT, s_hcl_pma_aux, 4694, true),
    cl_row(s_hcl_pma_aux, 5759, s_hcl_rx_buf, 4752, true),
    cl_row(s_hcl_pma_aux, 5759, s_hcl_tx_buf, 4752, true),
    cl_row(s_hcl_pma_aux, 5759, s_hcl_refclk_divider, 4752, true),
};

// One SNMM output reaches the same input port on eight block kinds, one row each.
constexpr HCL_ROW s_hcl_snmm_rows[] = {
    cl_row(s_hcl_snmm, 4616, s_hcl_rx_buf, 3355, true),     cl_row(s_hcl_snmm, 4616, s_hcl_tx_buf, 3355, true),
    cl_row(s_hcl_snmm, 4616, s_hcl_cdr_pll, 3355, true),    cl_row(s_hcl_snmm, 4616, s_hcl_lc_pll, 3355, true),
    cl_row(s_hcl_snmm, 4616, s_hcl_tx_att, 3355, true),     cl_row(s_hcl_snmm, 4616, s_hcl_rx_att, 3355, true),
    cl_row(s_hcl_snmm, 4616, s_hcl_tx_att_ser, 3355, true), cl_row(s_hcl_snmm, 4616, s_hcl_rx_att_deser, 3355, true),
};

// Default-constructed, so it has zero size, and the rows step of a rule using it adds nothing.
constexpr std::span<const HCL_ROW> s_hcl_no_rows;

// In the order the design model hands them to the clusterer.
constexpr FTK_HSSI_CLUSTER_RULE s_hcl_hssi_cluster_rules[] = {
    {&FTK_MODULE_HSSI::CDR_PLL_MUX_CLUSTER, FTK_HSSI_ALWAYS, s_hcl_cdr_pll_mux_rows, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {&FTK_MODULE_HSSI::HSSI_RX_CHANNEL_CLUSTER, FTK_HSSI_ALWAYS, s_hcl_rx_channel_rows, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {&FTK_MODULE_HSSI::HSSI_TX_CHANNEL_CLUSTER, FTK_HSSI_ALWAYS, s_hcl_tx_channel_rows, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {&FTK_MODULE_HSSI::HSSI_RX_ATT_CHANNEL_CLUSTER, FTK_HSSI_ALWAYS, s_hcl_rx_att_channel_rows, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {&FTK_MODULE_HSSI::HSSI_TX_ATT_CHANNEL_CLUSTER, FTK_HSSI_ALWAYS, s_hcl_tx_att_channel_rows, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_duplex_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_att_duplex_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_refclk_divider_to_cdr_mux_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_no_rows, FTK_HSSI_CROSS_IQTXRX, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_WITH_HSSI_TO_CLKBUF, s_hcl_no_rows, FTK_HSSI_CROSS_HSSI_TO_CLKBUF, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_counter_to_cdr_mux_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE,
     FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_cdr_pll_to_cgb_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_bonded_clk_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_hip_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_no_rows, FTK_HSSI_CROSS_CLKBUF_TO_PCS, FTK_HSSI_CROSS_CLKBUF_TO_INI,
     FTK_HSSI_WITH_ALL_CLKBUF_TO_HSSI},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_lc_pll_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_pma_aux_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
    {nullptr, FTK_HSSI_ALWAYS, s_hcl_snmm_rows, FTK_HSSI_CROSS_NONE, FTK_HSSI_CROSS_NONE, FTK_HSSI_ALWAYS},
};

// Adds one routing-table cross product to cluster_info through the module's span overload of
// add_to_cluster_info, always with link set.
void ftk_hssi_add_cluster_cross_product(FTK_MODULE_HSSI* module, FTK_CLUSTER_INFO* cluster_info,
                                        FTK_HSSI_CLUSTER_CROSS cross) {
    // There is no default case, so an enum value without a case here adds nothing.
    switch (cross) {
    case FTK_HSSI_CROSS_IQTXRX:
        module->add_to_cluster_info(cluster_info, FTK_HSSI_IQTXRX_SOURCE_ARRAY, FTK_HSSI_IQTXRX_DESTINATION_ARRAY,
                                    true);
        break;
    case FTK_HSSI_CROSS_HSSI_TO_CLKBUF:
        module->add_to_cluster_info(cluster_info, FTK_HSSI_TO_CLKBUF_SOURCE_ARRAY, FTK_HSSI_TO_CLKBUF_DESTINATION_ARRAY,
                                    true);
        break;
    // Both clock-buffer cases use the same source array and differ only in the destination array.
    case FTK_HSSI_CROSS_CLKBUF_TO_PCS:
        module->add_to_cluster_info(cluster_info, FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY,
                                    FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY, true);
        break;
    case FTK_HSSI_CROSS_CLKBUF_TO_INI:
        module->add_to_cluster_info(cluster_info, FTK_HSSI_CLKBUF_TO_HSSI_SOURCE_ARRAY,
                                    FTK_HSSI_INI_CLKBUF_TO_HSSI_DESTINATION_ARRAY, true);
        break;
    case FTK_HSSI_CROSS_NONE:
        break;
    }
}

}  // namespace

// Appends one FTK_CLUSTER_INFO per rule whose condition holds, in table order, after whatever
// cluster_infos already holds. It never clears the vector and always returns true.
bool FTK_MODULE_HSSI::initialize_cell_clusterer(std::vector<FTK_CLUSTER_INFO>* cluster_infos) {
    FTK_IE_UNLESS(cluster_infos != NULL);
    // Maps each condition to the module flag that enables it. FTK_HSSI_ALWAYS falls to the default
    // and holds.
    const auto holds = [this](FTK_HSSI_CLUSTER_CONDITION condition) {
        switch (condition) {
        case FTK_HSSI_WITH_HSSI_TO_CLKBUF:
            return m_enable_hssi_to_clkbuf;
        case FTK_HSSI_WITH_ALL_CLKBUF_TO_HSSI:
            return m_enable_all_clkbuf_to_hssi;
        default:
            return true;
        }
    };
    for (const FTK_HSSI_CLUSTER_RULE& rule : s_hcl_hssi_cluster_rules) {
        // Skipped rules leave no entry, so positions shift. With m_enable_hssi_to_clkbuf false,
        // table index 9 is dropped and the counter-to-mux rule at index 10 lands at position 9.
        if (!holds(rule.condition)) continue;
        // this->* reads the symbol the member holds now, and the link list starts empty.
        FTK_CLUSTER_INFO info{rule.cluster_type != nullptr ? this->*rule.cluster_type : FPP_NULL, {}};
        // Rows first, then the cross product, then the extra cross product if its own condition
        // holds, all into the same info.
        ftk_hssi_add_cluster_rows(*this, &info, rule.rows);
        ftk_hssi_add_cluster_cross_product(this, &info, rule.cross);
        if (holds(rule.extra_condition)) ftk_hssi_add_cluster_cross_product(this, &info, rule.extra_cross);
        cluster_infos->push_back(std::move(info));
    }
    return true;
}
