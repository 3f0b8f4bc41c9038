#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"

namespace {

constexpr DEV_ELEMENT_ENUM s_dr_rx_channel_siblings[] = {
    DEV_ELEMENT_HSSI_RX_PCS_AUX,
    DEV_ELEMENT_HSSI_RX_PIPE,
    DEV_ELEMENT_HSSI_RX_PCS_DATAPATH,
};
// After the last receive channel row; the transmit side has no siblings here.
const FTK_HSSI_SIBLING_LIST s_dr_sibling_lists[] = {
    {6, DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, "HSSI_RX_CHANNEL_CLUSTER", s_dr_rx_channel_siblings},
};
const FTK_HSSI_LOCATION_FAMILY s_dr_location_family = {
    "ftk_dr_hssi_locations.txt",
    std::span<const DEV_ELEMENT_ENUM>(FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES, FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT),
    false,
    DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
    false,
    s_dr_sibling_lists,
};

// Several PLLs may drive one CGB's clock select; up to thirteen reference clocks one
// reference-clock select.
constexpr int s_dr_tx_pll_capacity = 3;
constexpr int s_dr_ref_clk_capacity = 13;
constexpr DB_INPUT_PORT_TYPE s_dr_tx_cgb_pll_iport = static_cast<DB_INPUT_PORT_TYPE>(4769);
constexpr DB_INPUT_PORT_TYPE s_dr_refclk_mux_iport = static_cast<DB_INPUT_PORT_TYPE>(4698);
constexpr DB_INPUT_PORT_TYPE s_dr_hip_hard_reset_iport = static_cast<DB_INPUT_PORT_TYPE>(5721);

}  // namespace

FTK_HSSI_DEVICE_CONTEXT FTK_MODULE_HSSI_DR::device_context() const {
    return FTK_HSSI_DEVICE_CONTEXT{m_dev_die_info, m_die_info, m_route_info,      m_place_info,    m_block_hierarchy_info,
                                   m_fpp_device,        m_debug,         m_enable_merging,
                                   &ftk_dr_hssi_prefix, &ftk_dr_hssi_prefix_tab_only,
                                   ftk_dr_hssi_indent_up, ftk_dr_hssi_indent_dn};
}

void FTK_MODULE_HSSI_DR::create_leaf_locations() {
    ftk_hssi_create_leaf_locations(*this, device_context(), s_dr_location_family);
}

void FTK_MODULE_HSSI_DR::create_leaf_locations_recursive(unsigned int gid, FILE* out) {
    ftk_hssi_create_leaf_locations_recursive(*this, device_context(), s_dr_location_family, gid, out);
}

void FTK_MODULE_HSSI_DR::create_clustered_locations() {
    ftk_hssi_create_clustered_locations(*this, device_context(), s_dr_location_family);
}

void FTK_MODULE_HSSI_DR::create_clustered_locations_from_blk_list(DEV_ELEMENT_ENUM leaf_dev_type,
                                                                  FPP_SYMBOL cluster_type,
                                                                  std::span<const DEV_ELEMENT_ENUM> blk_types) {
    ftk_hssi_create_clustered_locations_from_blk_list(*this, device_context(), leaf_dev_type, cluster_type, blk_types);
}

void FTK_MODULE_HSSI_DR::add_gpio_resource_to_non_hssi_pads() {
    ftk_hssi_add_gpio_resource_to_non_hssi_pads(device_context());
}

void FTK_MODULE_HSSI_DR::create_merging_resource(FPP_SYMBOL location_type, bool allow_zero) {
    ftk_hssi_create_merging_resource(m_fpp_device, location_type, allow_zero);
}

void FTK_MODULE_HSSI_DR::handle_multiple_tx_plls() {
    ftk_hssi_raise_shared_input_capacity(*this, device_context(), DEV_ELEMENT_HSSI_PMA_TX_CGB, s_dr_tx_cgb_pll_iport,
                                         s_dr_tx_pll_capacity, "tx_cgb_symbol != FPP_NULL", false);
}

void FTK_MODULE_HSSI_DR::handle_multiple_ref_clks() {
    ftk_hssi_raise_shared_input_capacity(*this, device_context(), DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
                                         s_dr_refclk_mux_iport, s_dr_ref_clk_capacity,
                                         "refclk_mux_symbol != FPP_NULL", true);
}

void FTK_MODULE_HSSI_DR::find_dst_locs(FPP_LOCATION* src_loc, FPP_SYMBOL src_port_type, FPP_SYMBOL dst_loc_type,
                                       FPP_SYMBOL dst_port_type, std::vector<FPP_LOCATION*>& dst_locs,
                                       int max_rr_depth) const {
    ftk_hssi_find_dst_locs(src_loc, src_port_type, dst_loc_type, dst_port_type, dst_locs, max_rr_depth);
}

void FTK_MODULE_HSSI_DR::find_dst_locs_recursive(FPP_RR_NODE* rr, FPP_SYMBOL dst_loc_type, FPP_SYMBOL dst_port_type,
                                                 std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth,
                                                 bool is_source) const {
    ftk_hssi_find_dst_locs_recursive(rr, dst_loc_type, dst_port_type, dst_locs, max_rr_depth, is_source);
}

bool FTK_MODULE_HSSI_DR::are_all_power_values_acceptable(std::span<const DEV_VOLTAGE_ENUM> legal_power_values,
                                                         std::span<const DEV_VOLTAGE_ENUM> acceptable_power_values) {
    return FTK_MODULE_HSSI::are_all_power_values_acceptable(legal_power_values, acceptable_power_values);
}

DEV_POWER_REGION_ENUM FTK_MODULE_HSSI_DR::get_power_region_for_loc(const FPP_LOCATION* loc) {
    return FTK_MODULE_HSSI::get_power_region_for_loc(loc);
}

void FTK_MODULE_HSSI_DR::add_cvp_resource_to_pcie_hip(unsigned int pcie_hip_gid) {
    ftk_hssi_add_cvp_resource_to_pcie_hip(*this, device_context(), static_cast<DEV_GLOBAL_ID>(pcie_hip_gid));
}

void FTK_MODULE_HSSI_DR::add_pcie_hip_hard_reset_route(unsigned int pcie_hip_gid) {
    ftk_hssi_add_pcie_hip_hard_reset_route(*this, device_context(), static_cast<DEV_GLOBAL_ID>(pcie_hip_gid),
                                           m_symbol_table->lookup(s_dr_hip_hard_reset_iport));
}

bool FTK_MODULE_HSSI_DR::check_if_any_cell_with_pll_channel_as_parent(const std::vector<FPP_CELL*>& cells) const {
    const FPP_SYMBOL pll_channel_types[] = {CDR_PLL_CHANNEL_CLUSTER};
    return ftk_hssi_any_cell_with_parent_of_types(cells, pll_channel_types);
}

void FTK_MODULE_HSSI_DR::convert_to_cluster_cells(std::vector<FPP_CELL*>* cell_list,
                                                  const FPP_SYMBOL& cluster_type) const {
    ftk_hssi_convert_to_cluster_cells(cell_list, cluster_type);
}

void FTK_MODULE_HSSI_DR::add_children_to_cluster(FPP_CELL* cluster_cell, const std::vector<FPP_CELL*>& cells) {
    ftk_hssi_add_children_to_cluster(cluster_cell, cells);
}
