// Hard-IP, six-pack and CPRI cells of the Dralen and Mirtel transceivers: the design side
// of the special locations.
#include <iterator>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

constexpr int s_dsc_hip_lanes = 8;
constexpr int s_dsc_hip_rx_lane_input = 4141;
constexpr int s_dsc_hip_tx_lane_output = 5264;
constexpr int s_dsc_rx_pld_hip_output = 5827;
constexpr int s_dsc_tx_pld_hip_input = 4851;
constexpr int s_dsc_cgb_bonded_clock_output = 5800;
constexpr int s_dsc_cgb_bonded_clock_input = 4774;
constexpr int s_dsc_cgb_cdr_clock_input = 4769;

constexpr DB_INPUT_PORT_TYPE dsc_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE dsc_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// The lane counts of the x1, x2, x4 and x8 clusters.
constexpr size_t s_dsc_hip_lane_counts[] = {1, 2, 4, 8};
constexpr int s_dsc_hip_x1 = 0;
constexpr int s_dsc_hip_x8 = 3;

// The PCS parameters whose values 2 and 3 are CPRI modes, and the channel each PCS sits in.
struct FTK_DR_HSSI_CPRI_PCS {
    DEV_ELEMENT_ENUM pcs;
    CGA_ENUM_DATA_ENUM mode;
    FPP_SYMBOL FTK_MODULE_HSSI_DR::*channel;
    const char* channel_condition;
};
const FTK_DR_HSSI_CPRI_PCS s_dsc_cpri_pcs[] = {
    {DEV_ELEMENT_HSSI_8G_RX_PCS, CGA_ENUM_HSSI_8G_RX_PROT_MODE, &FTK_MODULE_HSSI_DR::HSSI_RX_CHANNEL_CLUSTER,
     "channel_cluster_cell->type() == HSSI_RX_CHANNEL_CLUSTER"},
    {DEV_ELEMENT_HSSI_8G_TX_PCS, CGA_ENUM_HSSI_8G_TX_PROT_MODE, &FTK_MODULE_HSSI_DR::HSSI_TX_CHANNEL_CLUSTER,
     "channel_cluster_cell->type() == HSSI_TX_CHANNEL_CLUSTER"},
};

}  // namespace

bool FTK_MODULE_HSSI_DR::create_special_cells_for_pcie_hip() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_pcie_hip", ftk_dr_hssi_prefix.c_str());
    const FPP_SYMBOL hip_type = m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP);
    const std::vector<FPP_CELL*> cells = m_fpp_design->get_cells(FPP_NULL);
    bool result = true;
    int index = 0;
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != hip_type) continue;
        if (result) result = create_pcie_hip_cluster_cell(cell, index);
        ++index;
    }
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_pcie_hip .. DONE", ftk_dr_hssi_prefix.c_str());
    return result;
}

bool FTK_MODULE_HSSI_DR::create_pcie_hip_cluster_cell(FPP_CELL* cell, int index) {
    FTK_IE_UNLESS_TEXT(cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP),
                       "cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HD_BXLPE2_HIP_TOP)");
    const FPP_SYMBOL rx_pld_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL tx_pld_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);
    const FPP_SYMBOL cdr_pll_type = m_symbol_table->lookup(DEV_ELEMENT_CDR_PLL);

    CELLS rx_cells;
    for (int lane = 0; lane < s_dsc_hip_lanes; ++lane)
        find_src_cells(cell, m_symbol_table->lookup(dsc_ip(s_dsc_hip_rx_lane_input + lane)), rx_pld_type,
                       m_symbol_table->lookup(dsc_op(s_dsc_rx_pld_hip_output)), rx_cells);
    convert_to_cluster_cells(&rx_cells, HSSI_RX_CHANNEL_CLUSTER);
    CELLS tx_cells;
    for (int lane = 0; lane < s_dsc_hip_lanes; ++lane)
        find_dst_cells(cell, m_symbol_table->lookup(dsc_op(s_dsc_hip_tx_lane_output + lane)), tx_pld_type,
                       m_symbol_table->lookup(dsc_ip(s_dsc_tx_pld_hip_input)), tx_cells);
    convert_to_cluster_cells(&tx_cells, HSSI_TX_CHANNEL_CLUSTER);

    if (rx_cells.size() != tx_cells.size())
        FTK_IE(("Different number of RX (" + std::to_string(rx_cells.size()) + ") and TX (" +
                std::to_string(tx_cells.size()) + ") connected to HIP")
                   .c_str());
    const FPP_SYMBOL cluster_types[] = {HSSI_PCIE_HIP_X1_CLUSTER, HSSI_PCIE_HIP_X2_CLUSTER, HSSI_PCIE_HIP_X4_CLUSTER,
                                        HSSI_PCIE_HIP_X8_CLUSTER};
    int width = -1;
    for (int w = 0; w < static_cast<int>(std::size(s_dsc_hip_lane_counts)); ++w)
        if (s_dsc_hip_lane_counts[w] == rx_cells.size()) width = w;
    if (width < 0) FTK_IE("Unexpected number of RX/TX connected to HIP, must be either 1/2/4/8");
    const FPP_SYMBOL cluster_type = cluster_types[width];

    FPP_CELL* cluster_cell = create_cell(cluster_type, std::string(cluster_type.cname()) + "_" + std::to_string(index));
    ftk_msg_debug("%s Created %s cluster for HIP %s", ftk_dr_hssi_prefix.c_str(), cluster_type.cname(),
                  cell->cname());
    add_children_to_cluster(cluster_cell, CELLS{cell});
    add_children_to_cluster(cluster_cell, rx_cells);
    add_children_to_cluster(cluster_cell, tx_cells);

    FPP_CELL* tx_channel_cluster0_cell = tx_cells.front();
    FTK_IE_UNLESS(tx_channel_cluster0_cell != NULL);
    const CELLS lane0_cgbs = tx_channel_cluster0_cell->descendants(cgb_type);
    if (lane0_cgbs.size() != 1) FTK_IE("No CGB in channel");
    FPP_CELL* master_tx_cgb_cell = lane0_cgbs.front();
    if (width != s_dsc_hip_x1) {
        CELLS sources;
        find_src_cells(lane0_cgbs.front(), m_symbol_table->lookup(dsc_ip(s_dsc_cgb_bonded_clock_input)), cgb_type,
                       m_symbol_table->lookup(dsc_op(s_dsc_cgb_bonded_clock_output)), sources);
        if (sources.size() != 1) FTK_IE("Unable to find distinct bonded clock source");
        master_tx_cgb_cell = sources.front();
    }
    FTK_IE_UNLESS(master_tx_cgb_cell != NULL);
    FPP_CELL* master_channel = master_tx_cgb_cell->ancestor(HSSI_TX_CHANNEL_CLUSTER);
    if (master_channel == nullptr) FTK_IE("Master CGB is not clustered");
    CELLS tx_cgb_src_cells;
    find_src_cells(master_tx_cgb_cell, m_symbol_table->lookup(dsc_ip(s_dsc_cgb_cdr_clock_input)), cdr_pll_type,
                   m_symbol_table->lookup(DB_OPORT_CLKCDR), tx_cgb_src_cells);
    convert_to_cluster_cells(&tx_cgb_src_cells, CDR_PLL_MUX_CLUSTER);
    FTK_IE_UNLESS(tx_cgb_src_cells.size() == 1);
    FPP_CELL* tx_pll = tx_cgb_src_cells.front();

    if (width != s_dsc_hip_x8) {
        ftk_hssi_add_child_unless_parented(ftk_dr_hssi_prefix, cluster_cell, tx_pll);
    } else {
        ftk_hssi_add_child_unless_parented(ftk_dr_hssi_prefix, cluster_cell, master_channel);
        CELLS rx_of_master;
        find_dst_cells(master_channel, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN, rx_of_master);
        if (rx_of_master.size() != 1) FTK_IE("Unable to find RX part of dummy x8 channel");
        ftk_hssi_add_child_unless_parented(ftk_dr_hssi_prefix, cluster_cell, rx_of_master.front());
        ftk_hssi_add_child_unless_parented(ftk_dr_hssi_prefix, rx_of_master.front(), tx_pll);
    }
    return true;
}

bool FTK_MODULE_HSSI_DR::create_special_cells_for_xn_restrictions() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_xn_restrictions", ftk_dr_hssi_prefix.c_str());
    ftk_hssi_create_special_cells_for_xn_restrictions(*this, m_fpp_design, ftk_dr_hssi_prefix);
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_xn_restrictions .. DONE", ftk_dr_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI_DR::create_special_cells_for_cpri() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_cpri", ftk_dr_hssi_prefix.c_str());
    const std::vector<FPP_CELL*> cells = m_fpp_design->get_cells(FPP_NULL);
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        for (const FTK_DR_HSSI_CPRI_PCS& row : s_dsc_cpri_pcs) {
            if (cell->type() != m_symbol_table->lookup(row.pcs)) continue;
            int mode = 0;
            if (!cga_current_interface()->get_enum_data(get_atom_from_fpp_cell(cell), row.mode, &mode)) continue;
            if (mode != 2 && mode != 3) continue;
            FPP_CELL* channel_cluster_cell = cell->parent();
            FTK_IE_UNLESS_TEXT(channel_cluster_cell != nullptr && channel_cluster_cell->type() == this->*row.channel,
                               row.channel_condition);
            channel_cluster_cell->add_requirement(FPP_REQUIREMENT(CPRI_CHANNEL, FPP_NULL, 1, 0));
        }
    }
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_cpri .. DONE", ftk_dr_hssi_prefix.c_str());
    return true;
}
