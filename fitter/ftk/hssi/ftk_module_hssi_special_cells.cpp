// Hard-IP and six-pack cluster cells: the design side of the hard-IP and xN locations.
#include <iterator>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_hssi_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_io.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

constexpr int s_sc_hip_lanes = 8;
constexpr int s_sc_hip_rx_lane_input = 4141;
constexpr int s_sc_hip_tx_lane_output = 5264;
constexpr int s_sc_rx_pld_hip_output = 5827;
constexpr int s_sc_tx_pld_hip_input = 4851;
constexpr int s_sc_hip_hard_reset_input = 5721;
constexpr int s_sc_cgb_bonded_clock_output = 5800;
constexpr int s_sc_cgb_bonded_clock_input = 4774;
constexpr int s_sc_cgb_cdr_clock_input = 4769;

constexpr DB_INPUT_PORT_TYPE sc_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE sc_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// The lane counts of the x1, x2, x4 and x8 clusters.
constexpr size_t s_sc_hip_lane_counts[] = {1, 2, 4, 8};
constexpr int s_sc_hip_x1 = 0;
constexpr int s_sc_hip_x8 = 3;

}  // namespace

bool FTK_MODULE_HSSI::create_special_cells_for_pcie_hip() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_pcie_hip", ftk_hssi_prefix.c_str());
    const FPP_SYMBOL hip_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP);
    const std::vector<FPP_CELL*> cells = m_fpp_design->get_cells(FPP_NULL);
    bool result = true;
    int index = 0;
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != hip_type) continue;
        if (result) result = create_pcie_hip_cluster_cell(cell, index);
        if (result) result = add_cvp_requirement_to_pcie_hip(cell);
        if (result) result = add_pcie_hip_hard_reset_link(cell);
        ++index;
    }
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_pcie_hip .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

bool FTK_MODULE_HSSI::create_pcie_hip_cluster_cell(FPP_CELL* cell, int index) {
    FTK_IE_UNLESS(cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    const FPP_SYMBOL rx_pld_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_RX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL tx_pld_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    const FPP_SYMBOL cgb_type = m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB);

    CELLS rx_cells;
    for (int lane = 0; lane < s_sc_hip_lanes; ++lane)
        find_src_cells(cell, m_symbol_table->lookup(sc_ip(s_sc_hip_rx_lane_input + lane)), rx_pld_type,
                       m_symbol_table->lookup(sc_op(s_sc_rx_pld_hip_output)), rx_cells);
    convert_to_cluster_cells(&rx_cells, HSSI_RX_CHANNEL_CLUSTER);
    CELLS tx_cells;
    for (int lane = 0; lane < s_sc_hip_lanes; ++lane)
        find_dst_cells(cell, m_symbol_table->lookup(sc_op(s_sc_hip_tx_lane_output + lane)), tx_pld_type,
                       m_symbol_table->lookup(sc_ip(s_sc_tx_pld_hip_input)), tx_cells);
    convert_to_cluster_cells(&tx_cells, HSSI_TX_CHANNEL_CLUSTER);

    if (rx_cells.size() != tx_cells.size())
        FTK_IE(("Different number of RX (" + std::to_string(rx_cells.size()) + ") and TX (" +
                std::to_string(tx_cells.size()) + ") connected to HIP")
                   .c_str());
    const FPP_SYMBOL cluster_types[] = {HSSI_PCIE_HIP_X1_CLUSTER, HSSI_PCIE_HIP_X2_CLUSTER, HSSI_PCIE_HIP_X4_CLUSTER,
                                        HSSI_PCIE_HIP_X8_CLUSTER};
    int width = -1;
    for (int w = 0; w < static_cast<int>(std::size(s_sc_hip_lane_counts)); ++w)
        if (s_sc_hip_lane_counts[w] == rx_cells.size()) width = w;
    if (width < 0) FTK_IE("Unexpected number of RX/TX connected to HIP, must be either 1/2/4/8");
    const FPP_SYMBOL cluster_type = cluster_types[width];

    FPP_CELL* cluster_cell = create_cell(cluster_type, std::string(cluster_type.cname()) + "_" + std::to_string(index));
    ftk_msg_debug("%s Created %s cluster for HIP %s", ftk_hssi_prefix.c_str(), cluster_cell->type().cname(),
                  cell->cname());
    add_children_to_cluster(cluster_cell, CELLS{cell});
    add_children_to_cluster(cluster_cell, rx_cells);
    add_children_to_cluster(cluster_cell, tx_cells);

    FPP_CELL* tx_channel_cluster0_cell = tx_cells.front();
    FTK_IE_UNLESS(tx_channel_cluster0_cell != NULL);
    const CELLS lane0_cgbs = tx_channel_cluster0_cell->children(cgb_type);
    if (lane0_cgbs.size() != 1) FTK_IE("No CGB in channel");
    FPP_CELL* master_tx_cgb_cell = width == s_sc_hip_x1 ? lane0_cgbs.front() : find_master_cgb(lane0_cgbs.front());
    FTK_IE_UNLESS(master_tx_cgb_cell != NULL);
    FPP_CELL* master_channel = master_tx_cgb_cell->ancestor(HSSI_TX_CHANNEL_CLUSTER);
    if (master_channel == nullptr) FTK_IE("Master CGB is not clustered");
    CELLS tx_cgb_src_cells;
    find_tx_plls(master_tx_cgb_cell, &tx_cgb_src_cells);
    FTK_IE_UNLESS(tx_cgb_src_cells.size() == 1);
    FPP_CELL* tx_pll = tx_cgb_src_cells.front();

    if (width != s_sc_hip_x8) {
        add_child_unless_parented(cluster_cell, tx_pll);
    } else {
        add_child_unless_parented(cluster_cell, master_channel);
        CELLS rx_of_master;
        find_dst_cells(master_channel, OPORT_TX_DUPLEX_OUT, HSSI_RX_CHANNEL_CLUSTER, IPORT_RX_DUPLEX_IN, rx_of_master);
        if (rx_of_master.size() != 1) FTK_IE("Unable to find RX part of dummy x8 channel");
        add_child_unless_parented(cluster_cell, rx_of_master.front());
        if (tx_pll->type() == m_symbol_table->lookup(DEV_ELEMENT_LC_PLL))
            add_child_unless_parented(cluster_cell, tx_pll);
        else
            add_child_unless_parented(rx_of_master.front(), tx_pll);
    }
    return true;
}

bool FTK_MODULE_HSSI::add_cvp_requirement_to_pcie_hip(FPP_CELL* cell) {
    FTK_IE_UNLESS(cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    CDB_ATOM_NODE* pcie_hip_atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(pcie_hip_atom != 0 && pcie_hip_atom->is_hssi_gen3_pcie_hip());
    YTL_ENUM_TYPE<CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_ENUM> cvp_mode(CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_NOT_CVP);
    FTK_IE_UNLESS_TEXT(
        cga_current_interface()->get_enum_data(pcie_hip_atom, CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, &cvp_mode),
        "cga_iface->get_enum_data(pcie_hip_atom, CGA_ENUM_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE, &cvp_mode)");
    if (cvp_mode.get_value() == CDB_HD_BXLPE3_HIP_GEN3_IN_CVP_MODE_CVP)
        cell->add_requirement(FPP_REQUIREMENT(CVP_HIP, FPP_NULL, 1, 0));
    return true;
}

bool FTK_MODULE_HSSI::add_pcie_hip_hard_reset_link(FPP_CELL* cell) {
    FTK_IE_UNLESS(cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_GEN3_PCIE_HIP));
    CDB_ATOM_NODE* pcie_hip_atom = get_atom_from_fpp_cell(cell);
    FTK_IE_UNLESS(pcie_hip_atom != 0 && pcie_hip_atom->is_hssi_gen3_pcie_hip());
    CDB_ATOM_ITERM* iterm = pcie_hip_atom->get_input_term_by_type(sc_ip(s_sc_hip_hard_reset_input), 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return true;
    CDB_ATOM_OTERM* oterm = iterm->get_source();
    FTK_IE_UNLESS(oterm != 0);
    CDB_ATOM_NODE* src_atom = oterm->get_my_node();
    FTK_IE_UNLESS(src_atom != 0);
    if (!src_atom->is_io_ibuf()) return true;
    CDB_ATOM_NODE* pad_atom = CUT_ATOM_IO::get_pad_from_buffer(src_atom, true);
    FTK_IE_UNLESS(pad_atom != 0);
    FPP_CELL* pad_cell = m_fpp_design->get_cell_by_payload(pad_atom->get_id());
    FTK_IE_UNLESS_TEXT(pad_cell != 0 && pad_cell->type() == IO_PAD, "pad_cell != 0 && pad_cell->type() == IO_PAD");
    FPP_LINK::create(pad_cell, OPORT_HIPHARDRESET, cell, m_symbol_table->lookup(sc_ip(s_sc_hip_hard_reset_input)),
                     {});
    return true;
}

bool FTK_MODULE_HSSI::create_special_cells_for_xn_restrictions() {
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_xn_restrictions", ftk_hssi_prefix.c_str());
    ftk_hssi_create_special_cells_for_xn_restrictions(*this, m_fpp_design, ftk_hssi_prefix);
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_xn_restrictions .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI::add_child_unless_parented(FPP_CELL* cluster_cell, FPP_CELL* child_cell) const {
    return ftk_hssi_add_child_unless_parented(ftk_hssi_prefix, cluster_cell, child_cell);
}
