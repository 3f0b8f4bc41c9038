// The transceiver design model: a leaf cell per transceiver atom, channel, PLL and
// reference-clock clusters, PLL channel clusters and the links the placer must route.
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/gen/gen.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/cfg/cfg.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"

namespace {

// Convert raw port numbers to the port enums so the port tables can stay plain ints.
constexpr DB_INPUT_PORT_TYPE dm_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE dm_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// SNMM interface inputs the partition module must not see, in the order it is told.
constexpr int s_dm_snmm_ignored_ports[] = {3348, 3354, 3356, 3357, 3345, 3377};

// Raw ports that create_pll_channel_cluster_cells resolves through m_symbol_table before handing
// them to the helper.
constexpr int s_dm_cgb_cdr_clock_input = 4769;
constexpr int s_dm_cgb_bonded_clock_output = 5800;
constexpr int s_dm_cgb_bonded_clock_input = 4774;
constexpr int s_dm_serializer_feedback_output = 5813;
constexpr int s_dm_cdr_pll_feedback_input = 3163;
constexpr int s_dm_lc_pll_feedback_input = 3560;

}  // namespace

// Optionally tells the YIC module to ignore the SNMM ports, then builds one leaf cell per
// transceiver atom and merges them according to m_enable_merging. Always returns true.
bool FTK_MODULE_HSSI::create_leaf_cells(const FTK_MERGE_ATOM_GROUPS& groups) {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_ignore_yic_for_snmm = cfg_is_on("ftk_hssi_ignore_yic_for_snmm", true);
    if (m_debug) ftk_msg_debug("%s create_leaf_cells", ftk_hssi_prefix.c_str());
    ftk_hssi_indent_up();
    if (s_ignore_yic_for_snmm) {
        // Without a YIC module the ports are simply not ignored, and no error is raised.
        if (FTK_MODULE_YIC* yic = find_yic_module()) {
            const FPP_SYMBOL snmm_type = dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_SNMM_INTERFACE);
            for (int port : s_dm_snmm_ignored_ports) yic->ignore_port(snmm_type, dm_ip(port));
        }
    }
    ftk_hssi_create_leaf_cells_for_atoms(
        *this, m_hssi_atoms, groups,
        {m_debug, m_enable_merging, HSSI_MERGE_GROUP, &ftk_hssi_prefix});
    // Balances ftk_hssi_indent_up above so later debug output keeps its indentation.
    ftk_hssi_indent_dn();
    if (m_debug) ftk_msg_debug("%s create_leaf_cells .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

// Each step after the first runs only while result is still true, so the first failure skips the
// rest and is returned. The cfg switches below are read on every call, unlike the static reads
// elsewhere.
bool FTK_MODULE_HSSI::create_clustered_and_linked_cells(const FTK_MERGE_ATOM_GROUPS& groups) {
    if (m_debug) ftk_msg_debug("%s create_clustered_and_linked_cells", ftk_hssi_prefix.c_str());
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx_8g_util;
    const FTK_HSSI_8G_RX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL rx_8g_util;
    const FTK_HSSI_10G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx_10g_util;

    const bool clustered = cluster_hssi_cells();
    // Runs even when clustering failed, because its result is not checked.
    create_missing_links_for_duplex_channels(HSSI_RX_CHANNEL_CLUSTER);

    bool result = clustered;
    if (result) result = create_pll_channel_cluster_cells();
    if (result) {
        // Requirements are copied upward in order: first mux element to CDR mux cluster, then mux
        // cluster to CDR channel cluster. The second copy therefore sees what the first one set.
        copy_merging_requirement_from_child(CDR_PLL_MUX_CLUSTER,
                                            dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX));
        copy_merging_requirement_from_child(CDR_PLL_CHANNEL_CLUSTER, CDR_PLL_MUX_CLUSTER);
        copy_merging_requirement_from_child(LC_PLL_CHANNEL_CLUSTER, dev_element_enum_to_symbol(DEV_ELEMENT_LC_PLL));
    }
    // Same output ports per chain as s_cpf_chains in the bonding fixups, so the links built here
    // are the ones coded and rewired after placement.
    if (result)
        result = create_links_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS, dm_op(5598), dm_ip(4522),
                                                        dm_op(5597), dm_ip(4523), &tx_8g_util);
    if (result)
        result = create_links_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_RX_PCS, dm_op(5598), dm_ip(4522),
                                                        dm_op(5597), dm_ip(4523), &rx_8g_util);
    if (result)
        result = create_links_for_control_plane_bonding(DEV_ELEMENT_HSSI_10G_TX_PCS, dm_op(6534), dm_ip(5645),
                                                        dm_op(6529), dm_ip(5650), &tx_10g_util);
    if (result) result = create_special_cells_for_pcie_hip();
    if (result && cfg_is_on("ftk_module_hssi_enable_xn_restrictions", true))
        result = create_special_cells_for_xn_restrictions();
    if (result && cfg_is_on("ftk_module_hssi_enable_power_restrictions", true))
        result = create_special_cells_for_power_restrictions();
    if (result && m_enable_hssi_pma_aux_duplication) result = create_hssi_pma_aux_cells_for_refclk_divider(groups);
    if (m_debug) ftk_msg_debug("%s create_clustered_and_linked_cells .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

// For each RX channel cluster that has duplex input links but no duplex output, adds a reverse
// link from its OPORT_RX_DUPLEX_OUT to each source TX cluster's IPORT_TX_DUPLEX_IN. Clusters that
// already have the output are skipped, so running it again adds no duplicates.
void FTK_MODULE_HSSI::create_missing_links_for_duplex_channels(const FPP_SYMBOL& cluster_type) {
    FTK_IE_UNLESS_TEXT(cluster_type == HSSI_RX_CHANNEL_CLUSTER, "cluster_type == HSSI_RX_CHANNEL_CLUSTER");
    const FPP_SYMBOL src_cluster_type = HSSI_TX_CHANNEL_CLUSTER;
    for (FPP_CELL* rx_cell : m_fpp_design->get_cells(cluster_type)) {
        const std::vector<FPP_LINK> in_links = rx_cell->links(IPORT_RX_DUPLEX_IN);
        if (in_links.empty() || rx_cell->has_link(OPORT_RX_DUPLEX_OUT)) continue;
        for (const FPP_LINK& link : in_links) {
            FPP_CELL* src_cell = link.src();
            // Links without a source cell are skipped. Any other source must be a TX channel
            // cluster, or an internal error is raised.
            if (src_cell == nullptr) continue;
            FTK_IE_UNLESS(src_cell->type() == src_cluster_type);
            FPP_LINK::create(rx_cell, OPORT_RX_DUPLEX_OUT, src_cell, IPORT_TX_DUPLEX_IN, {});
        }
    }
}

bool FTK_MODULE_HSSI::create_pll_channel_cluster_cells() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_reroute_tx_pld_clk =
        cfg_is_on("ftk_module_hssi_always_reroute_tx_pld_clk_to_pll_channel", false);
    static const bool s_reroute_rx_pld_clk =
        cfg_is_on("ftk_module_hssi_always_reroute_rx_pld_clk_to_pll_channel", false);
    // All cluster types, duplex ports, clock ports and reroute flags go to the helper in one
    // aggregate, so their order must follow the helper's parameter order.
    return ftk_hssi_create_pll_channel_cluster_cells(
        *this, {m_fpp_design,
                find_yic_module(),
                CDR_PLL_CHANNEL_CLUSTER,
                LC_PLL_CHANNEL_CLUSTER,
                CDR_PLL_MUX_CLUSTER,
                HSSI_TX_CHANNEL_CLUSTER,
                HSSI_RX_CHANNEL_CLUSTER,
                OPORT_TX_DUPLEX_OUT,
                IPORT_RX_DUPLEX_IN,
                HSSI_MERGE_GROUP,
                m_symbol_table->lookup(dm_ip(s_dm_cgb_cdr_clock_input)),
                m_symbol_table->lookup(dm_op(s_dm_cgb_bonded_clock_output)),
                m_symbol_table->lookup(dm_ip(s_dm_cgb_bonded_clock_input)),
                m_symbol_table->lookup(dm_op(s_dm_serializer_feedback_output)),
                m_symbol_table->lookup(dm_ip(s_dm_cdr_pll_feedback_input)),
                m_symbol_table->lookup(dm_ip(s_dm_lc_pll_feedback_input)),
                HSSI_NO_XN_ROUTE,
                true,
                s_reroute_tx_pld_clk,
                s_reroute_rx_pld_clk,
                FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY});
}

void FTK_MODULE_HSSI::copy_pld_clk_links_to_pll_channel_cluster_cell(FPP_CELL* pll_channel_cluster_cell,
                                                                      const FPP_CELL* hssi_channel_cluster_cell) {
    // Uses the same destination array as the PLL channel cluster creation, so copied links match
    // the ones made there.
    ftk_hssi_copy_pld_clk_links_to_pll_channel_cluster_cell(*this, pll_channel_cluster_cell, hssi_channel_cluster_cell,
                                                            FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY);
}

FTK_HSSI_AUX_COPY_CONTEXT FTK_MODULE_HSSI::aux_copy_context() {
    // Requests LC PLL copies with unless_exists off. The helper gets the module's
    // m_aux_copy_partners by address.
    return ftk_hssi_aux_copy_context(*this, {.lc_plls = true, .unless_exists = false}, m_fpp_design, m_symbol_table,
                                     &m_aux_copy_partners);
}
