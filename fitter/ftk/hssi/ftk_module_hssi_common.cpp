/*
 * Shared member bodies for FTK_MODULE_HSSI and FTK_MODULE_HSSI_DR, reached through self() so each
 * call works on the derived class's state. Symbol set-up fills the module's symbol members from
 * three name tables, keeping rows whose family bits match, then seeds the element-to-symbol table.
 * finish_construction reads symbols filled by look_up_symbols_before_banner, so that look-up must
 * run first. Most other methods forward to free step functions, passing self() with device_context
 * or the derived rotation, power or pad context. Clustering runs through cluster_hssi_cells using
 * the rules from initialize_cell_clusterer.
 */
#include "fitter/ftk/hssi/ftk_module_hssi_common.h"

#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_design_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_device_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_errorcall_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_port_rotation_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_power_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_routing_steps.h"
#include "fitter/ftk/hssi/ftk_hssi_tx_pll_split.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_pad_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"

namespace {

// One symbol member to fill: the member, its name as text, and the family bits for which it is
// filled.
struct FTK_HSSI_SYMBOL_ROW {
    FPP_SYMBOL FTK_HSSI_MODULE_SYMBOLS::*member;
    const char* text;
    unsigned families;
};

constexpr unsigned HMC_TK = FTK_HSSI_SYMBOLS_TK;
constexpr unsigned HMC_DR = FTK_HSSI_SYMBOLS_DR;
constexpr unsigned HMC_BOTH = HMC_TK | HMC_DR;

// Stringizes the member name, so a symbol's text always equals its field name. For example,
// HMC_ROW(TYPE, HMC_BOTH) gives {&FTK_HSSI_MODULE_SYMBOLS::TYPE, "TYPE", HMC_BOTH}.
#define HMC_ROW(member, families) {&FTK_HSSI_MODULE_SYMBOLS::member, #member, families}

// The look-up order is the order in which the symbols not there yet are created.
const FTK_HSSI_SYMBOL_ROW s_hmc_rows_before_seeds[] = {
    HMC_ROW(TYPE, HMC_BOTH),
    HMC_ROW(IO_CLUSTER, HMC_BOTH),
    HMC_ROW(IO_PAD, HMC_BOTH),
    HMC_ROW(JTAG_PAD, HMC_BOTH),
    HMC_ROW(PROGRAMMING_PAD, HMC_BOTH),
    HMC_ROW(DUAL_PURPOSE_PROGRAMMING_PAD, HMC_BOTH),
    HMC_ROW(IO_OUTPUT_BUFFER, HMC_BOTH),
    HMC_ROW(IO_INPUT_BUFFER, HMC_BOTH),
    HMC_ROW(HSSI_TX_CHANNEL_CLUSTER, HMC_BOTH),
    HMC_ROW(HSSI_RX_CHANNEL_CLUSTER, HMC_BOTH),
};

// Rows marked HMC_TK are skipped for a family without that bit, so members such as
// LC_PLL_CHANNEL_CLUSTER keep the value they already had there.
const FTK_HSSI_SYMBOL_ROW s_hmc_rows_before_banner[] = {
    HMC_ROW(HSSI_TX_ATT_CHANNEL_CLUSTER, HMC_TK),
    HMC_ROW(HSSI_RX_ATT_CHANNEL_CLUSTER, HMC_TK),
    HMC_ROW(CDR_PLL_MUX_CLUSTER, HMC_BOTH),
    HMC_ROW(HSSI_REFCLK_CLUSTER, HMC_BOTH),
    HMC_ROW(HSSI_SIX_PACK_CLUSTER, HMC_BOTH),
    HMC_ROW(CDR_PLL_CHANNEL_CLUSTER, HMC_BOTH),
    HMC_ROW(LC_PLL_CHANNEL_CLUSTER, HMC_TK),
    HMC_ROW(DIFF_IO_OUT, HMC_BOTH),
    HMC_ROW(DIFF_IO_IN, HMC_BOTH),
    HMC_ROW(OPORT_TX_PCS_CLOCK_OUT, HMC_BOTH),
    HMC_ROW(OPORT_RX_PCS_CLOCK_OUT, HMC_BOTH),
    HMC_ROW(CLKENA, HMC_BOTH),
    HMC_ROW(CLKMUX_GROUP, HMC_BOTH),
    HMC_ROW(CLKENA_OPORT_OUTCLK, HMC_BOTH),
    HMC_ROW(PLL_OUTPUT_COUNTER, HMC_BOTH),
    HMC_ROW(OPORT_DIVCLK, HMC_BOTH),
    HMC_ROW(PLL_REFCLK_SELECT, HMC_BOTH),
    HMC_ROW(FRACTIONAL_PLL, HMC_BOTH),
    HMC_ROW(F_PLL_GROUP, HMC_BOTH),
    HMC_ROW(OPORT_TX_DUPLEX_OUT, HMC_BOTH),
    HMC_ROW(OPORT_RX_DUPLEX_OUT, HMC_BOTH),
    HMC_ROW(IPORT_TX_DUPLEX_IN, HMC_BOTH),
    HMC_ROW(IPORT_RX_DUPLEX_IN, HMC_BOTH),
    HMC_ROW(HSSI_PCIE_HIP_X1_CLUSTER, HMC_BOTH),
    HMC_ROW(HSSI_PCIE_HIP_X2_CLUSTER, HMC_BOTH),
    HMC_ROW(HSSI_PCIE_HIP_X4_CLUSTER, HMC_BOTH),
    HMC_ROW(HSSI_PCIE_HIP_X8_CLUSTER, HMC_BOTH),
    HMC_ROW(IPORT_CP_BONDING, HMC_BOTH),
    HMC_ROW(OPORT_CP_BONDING, HMC_BOTH),
    HMC_ROW(OPORT_HIPHARDRESET, HMC_BOTH),
    HMC_ROW(GPIO, HMC_BOTH),
};

// Filled only by look_up_symbols_after_banner, so HSSI_MERGE_GROUP, used by
// copy_merging_requirement_from_child, holds its earlier value until then.
const FTK_HSSI_SYMBOL_ROW s_hmc_rows_after_banner[] = {
    HMC_ROW(GPIO_HSSI, HMC_BOTH),
    HMC_ROW(HSSI_MERGE_GROUP, HMC_BOTH),
    HMC_ROW(HSSI_SNMM_INTERFACE_GROUP, HMC_BOTH),
    HMC_ROW(CVP_HIP, HMC_BOTH),
    HMC_ROW(HSSI_NO_XN_ROUTE, HMC_TK),
    HMC_ROW(CPRI_CHANNEL, HMC_DR),
};

#undef HMC_ROW

// The table answers these kinds with the symbols the I/O and clock modules use.
struct FTK_HSSI_SEEDED_ELEMENT {
    DEV_ELEMENT_ENUM element;
    FPP_SYMBOL FTK_HSSI_MODULE_SYMBOLS::*symbol;
};

// finish_construction maps each of these eight elements to the value its member holds at that
// moment. IO_PAD and the buffers come from the seed rows and the rest from the before-banner rows,
// so both look-ups must have run.
const FTK_HSSI_SEEDED_ELEMENT s_hmc_seeded_elements[] = {
    {DEV_ELEMENT_IO_PAD, &FTK_HSSI_MODULE_SYMBOLS::IO_PAD},
    {DEV_ELEMENT_IO_OUTPUT_BUFFER, &FTK_HSSI_MODULE_SYMBOLS::IO_OUTPUT_BUFFER},
    {DEV_ELEMENT_IO_INPUT_BUFFER, &FTK_HSSI_MODULE_SYMBOLS::IO_INPUT_BUFFER},
    {DEV_ELEMENT_CLKENA, &FTK_HSSI_MODULE_SYMBOLS::CLKENA},
    {DEV_ELEMENT_PLL_OUTPUT_COUNTER, &FTK_HSSI_MODULE_SYMBOLS::PLL_OUTPUT_COUNTER},
    {DEV_ELEMENT_PLL_REFCLK_SELECT, &FTK_HSSI_MODULE_SYMBOLS::PLL_REFCLK_SELECT},
    {DEV_ELEMENT_FRACTIONAL_PLL, &FTK_HSSI_MODULE_SYMBOLS::FRACTIONAL_PLL},
    {DEV_ELEMENT_F_PLL_GROUP, &FTK_HSSI_MODULE_SYMBOLS::F_PLL_GROUP},
};

// Fills each member whose row shares a bit with family. An existing symbol of that name is reused
// and a missing one is created, so new symbols appear in row order.
void hmc_look_up(FTK_HSSI_MODULE_SYMBOLS& symbols, std::span<const FTK_HSSI_SYMBOL_ROW> rows, unsigned family) {
    for (const FTK_HSSI_SYMBOL_ROW& row : rows) {
        if ((row.families & family) == 0) continue;
        const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(row.text);
        symbols.*row.member = symbol == FPP_NULL ? FPP_SYMBOL::create(row.text, 0) : symbol;
    }
}

}  // namespace

// With the switch off the module is always required. With it on, the design is rescanned, and the
// module is required only if at least one HSSI atom was found; m_hssi_atoms stays filled
// afterwards.
template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::is_required() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_autodisable = cfg_is_on("ftk_module_hssi_experimental_autodisable", false);
    if (!s_autodisable) return true;
    self().collect_hssi_atoms();
    return !self().m_hssi_atoms.empty();
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::auto_promote_io_std() {
    return ftk_hssi_auto_promote_io_std(self().pad_context());
}

// Answers from the derived module's symbol table, which the before-banner look-up and
// finish_construction write into.
template <class MODULE>
FPP_SYMBOL FTK_HSSI_MODULE_COMMON<MODULE>::dev_element_enum_to_symbol(DEV_ELEMENT_ENUM element) const {
    return self().m_symbol_table->lookup(element);
}

template <class MODULE>
FPP_SYMBOL FTK_HSSI_MODULE_COMMON<MODULE>::get_atom_symbol(CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != NULL);
    return dev_element_enum_to_symbol(atom->get_dev_element_enum());
}

template <class MODULE>
FPP_SYMBOL FTK_HSSI_MODULE_COMMON<MODULE>::get_fpp_symbol(const char* symbol_name) const {
    FTK_IE_UNLESS(symbol_name != NULL);
    const FPP_SYMBOL symbol = FPP_SYMBOL::lookup(symbol_name);
    return symbol == FPP_NULL ? FPP_SYMBOL::create(symbol_name, 0) : symbol;
}

template <class MODULE>
FTK_MODULE_YIC* FTK_HSSI_MODULE_COMMON<MODULE>::find_yic_module() const {
    return ftk_hssi_find_yic_module(m_fpp_env);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::is_hssi_type(DEV_ELEMENT_ENUM element) {
    compute_leaf_elements();
    return static_cast<unsigned>(element) < DEV_ELEMENT_MAX && self().m_is_leaf_element[element];
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::is_hssi_type(const FPP_SYMBOL& symbol) {
    // The same test, after the symbol table turns the symbol back into an element.
    return is_hssi_type(self().m_symbol_table->convert_to_element(symbol));
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::compute_leaf_elements() {
    if (self().m_leaf_elements_computed) return;
    ftk_hssi_compute_leaf_elements(m_place_info, m_dev_die_info, m_block_hierarchy_info, MODULE::family().leaf_rules,
                                   self().m_is_leaf_element);
    self().m_leaf_elements_computed = true;
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::collect_hssi_atoms() {
    auto& atoms = self().m_hssi_atoms;
    // Swapping with a new empty container drops both the old contents and their storage.
    std::remove_reference_t<decltype(atoms)>().swap(atoms);
    const int max_atom_id = m_fitcc_design->get_max_atom_id();
    // A negative maximum means there are no atom ids, so the list stays empty.
    if (max_atom_id < 0) return;
    // The bound is inclusive because the maximum is itself an id: with a maximum of 3, ids 0, 1, 2
    // and 3 are tried.
    for (int id = 0; id <= max_atom_id; ++id) {
        CDB_ATOM_NODE* atom = m_fitcc_design->get_cdb_atom_node(id);
        if (atom == nullptr) continue;
        const FPP_SYMBOL type = get_atom_symbol(atom);
        if (is_hssi_type(type)) atoms.emplace_back(atom, type);
    }
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::look_up_symbols_before_banner() {
    const FTK_HSSI_MODULE_FAMILY& family = MODULE::family();
    hmc_look_up(*this, s_hmc_rows_before_seeds, family.symbols);
    // The clock module names the divider and its output so; the table must agree.
    self().m_symbol_table->set_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, get_fpp_symbol("HSSI_REFCLK_DIVIDER"));
    self().m_symbol_table->set_symbol(DB_OPORT_REFCLKOUT, get_fpp_symbol("OPORT_REFCLKOUT"));
    hmc_look_up(*this, s_hmc_rows_before_banner, family.symbols);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::look_up_symbols_after_banner() {
    hmc_look_up(*this, s_hmc_rows_after_banner, MODULE::family().symbols);
}

// Resets four sets of state in turn: the supply symbols, the power location types, the seeded
// element symbols and the pad map. It then clears the leaf cache so is_hssi_type rescans.
template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::finish_construction(
    FPP_SYMBOL (&supply_symbols)[FTK_HSSI_POWER_SUPPLY_COUNT], VECTOR<FPP_SYMBOL>& power_types,
    std::span<const DEV_ELEMENT_ENUM> power_elements, ORDERED_MAP<std::string, DEV_PAD*>& pads_by_design_name) {
    // Each supply symbol is created from the debug string of its enum value, passed through a
    // plain "%s" format.
    for (int i = 0; i < FTK_HSSI_POWER_SUPPLY_COUNT; ++i)
        supply_symbols[i] =
            FPP_SYMBOL::create(stl_sprintf("%s", astr_get_debug_string(FTK_HSSI_POWER_SUPPLY[i]).c_str()), 0);

    // Emptied, then refilled with one entry per power element in the given order, with
    // HSSI_REFCLK_CLUSTER last. Three power elements give four types.
    VECTOR<FPP_SYMBOL>().swap(power_types);
    for (DEV_ELEMENT_ENUM element : power_elements) power_types.push_back(self().m_symbol_table->lookup(element));
    power_types.push_back(HSSI_REFCLK_CLUSTER);

    for (const FTK_HSSI_SEEDED_ELEMENT& seed : s_hmc_seeded_elements)
        self().m_symbol_table->set_symbol(seed.element, this->*seed.symbol);

    // Rebuilt from every pad. If two pads share a design name, the later index overwrites the
    // earlier one, since operator[] assigns.
    pads_by_design_name.clear();
    for (int j = 0; j < m_pad_info->get_number_of_pads(); ++j) {
        DEV_PAD* dev_pad = m_pad_info->get_pad(j);
        FTK_IE_UNLESS(dev_pad != 0);
        // Every pad must carry a design name.
        FTK_IE_UNLESS(dev_pad->is_valid_string_enum(DEV_PAD_STRING_IC_DESIGN_NAME));
        pads_by_design_name[dev_pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME)] = dev_pad;
    }

    self().m_leaf_elements_computed = false;
    for (bool& leaf : self().m_is_leaf_element) leaf = false;
}

template <class MODULE>
FTK_HSSI_DEVICE_CONTEXT FTK_HSSI_MODULE_COMMON<MODULE>::device_context() const {
    const FTK_HSSI_MODULE_FAMILY& family = MODULE::family();
    return FTK_HSSI_DEVICE_CONTEXT{m_dev_die_info,         m_die_info,
                                   m_route_info,           m_place_info,
                                   m_block_hierarchy_info, m_fpp_device,
                                   m_debug,                self().m_enable_merging,
                                   family.prefix,          family.prefix_tab_only,
                                   family.indent_up,       family.indent_dn};
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_leaf_locations() {
    // Dereferences the family's locations table, so every family must supply one. The recursive
    // and clustered variants below use the same table.
    ftk_hssi_create_leaf_locations(self(), device_context(), *MODULE::family().locations);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_leaf_locations_recursive(unsigned int gid, FILE* out) {
    ftk_hssi_create_leaf_locations_recursive(self(), device_context(), *MODULE::family().locations, gid, out);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_clustered_locations() {
    ftk_hssi_create_clustered_locations(self(), device_context(), *MODULE::family().locations);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::compute_leaf_elements_recursive(unsigned int gid) {
    // Writes into m_is_leaf_element for the subtree of gid but leaves m_leaf_elements_computed as
    // it was.
    ftk_hssi_scan_leaf_elements(m_dev_die_info, m_block_hierarchy_info, gid, self().m_is_leaf_element);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_clustered_locations_from_blk_list(
    DEV_ELEMENT_ENUM leaf_dev_type, FPP_SYMBOL cluster_type, std::span<const DEV_ELEMENT_ENUM> blk_types) {
    ftk_hssi_create_clustered_locations_from_blk_list(self(), device_context(), leaf_dev_type, cluster_type, blk_types);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::add_gpio_resource_to_non_hssi_pads() {
    ftk_hssi_add_gpio_resource_to_non_hssi_pads(device_context());
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_merging_resource(FPP_SYMBOL location_type, bool allow_zero) {
    ftk_hssi_create_merging_resource(m_fpp_device, location_type, allow_zero);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::copy_merging_requirement_from_child(FPP_SYMBOL parent_type,
                                                                         FPP_SYMBOL child_type) {
    // HSSI_MERGE_GROUP comes from the after-banner rows, so look_up_symbols_after_banner must have
    // run first.
    ftk_hssi_copy_merging_requirement_from_child(m_fpp_design, HSSI_MERGE_GROUP, parent_type, child_type);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_dst_locs(FPP_LOCATION* src_loc, FPP_SYMBOL src_port_type,
                                                   FPP_SYMBOL dst_loc_type, FPP_SYMBOL dst_port_type,
                                                   std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth) const {
    ftk_hssi_find_dst_locs(src_loc, src_port_type, dst_loc_type, dst_port_type, dst_locs, max_rr_depth);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_dst_locs_recursive(FPP_RR_NODE* rr, FPP_SYMBOL dst_loc_type,
                                                             FPP_SYMBOL dst_port_type,
                                                             std::vector<FPP_LOCATION*>& dst_locs, int max_rr_depth,
                                                             bool is_first_node) const {
    ftk_hssi_find_dst_locs_recursive(rr, dst_loc_type, dst_port_type, dst_locs, max_rr_depth, is_first_node);
}

template <class MODULE>
FPP_LOCATION* FTK_HSSI_MODULE_COMMON<MODULE>::find_descendant_location_with_re_as_port(
    FPP_LOCATION* top_level_location, DYGR_BLK_PORT_INFO::TYPE port_type, DEV_GLOBAL_ID re_gid) const {
    return ftk_hssi_find_descendant_location_with_re_as_port(self(), self().rotation_context(), top_level_location,
                                                             port_type, re_gid);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_dst_blks(unsigned int src_blk_gid, DB_OUTPUT_PORT_TYPE src_port_type,
                                                   unsigned short src_port_index, DEV_ELEMENT_ENUM dst_dev_type,
                                                   DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index,
                                                   int max_rr_depth, std::vector<unsigned int>& dst_blk_gids) const {
    ftk_hssi_find_dst_blks(self(), device_context(), src_blk_gid, src_port_type, src_port_index, dst_dev_type,
                           dst_port_type, dst_port_index, max_rr_depth, dst_blk_gids);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_dst_blks_recursive(unsigned int re_gid, DEV_ELEMENT_ENUM dst_dev_type,
                                                             DB_INPUT_PORT_TYPE dst_port_type,
                                                             unsigned short dst_port_index, int max_rr_depth,
                                                             std::vector<unsigned int>& path_re_gids,
                                                             std::vector<unsigned int>& dst_blk_gids,
                                                             bool is_source) const {
    ftk_hssi_find_dst_blks_recursive(self(), device_context(), re_gid, dst_dev_type, dst_port_type, dst_port_index,
                                     max_rr_depth, path_re_gids, dst_blk_gids, is_source);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_routing_for_duplex_channels() {
    ftk_hssi_create_routing_for_duplex_channels(self(), device_context());
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_routing_for_pll_channel_cluster_locations(
    const FPP_SYMBOL& cluster_type) {
    // Both PLL-channel routing methods take the family's clkbuf_to_pcs_destinations table.
    ftk_hssi_create_routing_for_pll_channel_cluster_locations(self(), device_context(), cluster_type,
                                                              MODULE::family().clkbuf_to_pcs_destinations);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::copy_pld_clk_routing_to_pll_channel_cluster_location(
    FPP_LOCATION* pll_channel_cluster_location, FPP_LOCATION* hssi_channel_cluster_location) {
    ftk_hssi_copy_pld_clk_routing(self(), pll_channel_cluster_location, hssi_channel_cluster_location,
                                  MODULE::family().clkbuf_to_pcs_destinations);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_blk_to_blk_routing_from_mcf_for_output_port_rotation(
    DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    const std::vector<MCF_DESTINATION_PORT>& dsts, int max_rr_depth, bool stop_at_boundary_types,
    bool link_to_existing_re_nodes) {
    // The step calls back through this lambda. The lambda forwards to this module's recursive MCF
    // routine with true as its fifth argument and passes the other arguments through unchanged.
    ftk_hssi_create_blk_to_blk_routing_for_output_port_rotation(
        self(), device_context(),
        [this](DEV_GLOBAL_ID re_gid, const std::vector<MCF_DESTINATION_PORT>& d, int depth,
               YTL_HASH_SET_LITE<unsigned int>* path, bool stop, bool link) {
            return create_re_to_blk_routing_from_mcf_recursive(re_gid, d, depth, path, true, stop, link);
        },
        src_dev_type, src_port_type, src_port_index, dsts, max_rr_depth, stop_at_boundary_types,
        link_to_existing_re_nodes);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_routing_for_control_plane_bonding() {
    const std::string& prefix = *MODULE::family().prefix;
    if (m_debug) ftk_msg_debug("%s create_routing_for_control_plane_bonding", prefix.c_str());
    // The 8G TX PCS blocks are routed before the 8G RX ones.
    create_control_plane_bonding_routing_for_pcs_blk_type(DEV_ELEMENT_HSSI_8G_TX_PCS);
    create_control_plane_bonding_routing_for_pcs_blk_type(DEV_ELEMENT_HSSI_8G_RX_PCS);
    if (m_debug) ftk_msg_debug("%s create_routing_for_control_plane_bonding .. DONE", prefix.c_str());
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_control_plane_bonding_routing_for_pcs_blk_type(
    DEV_ELEMENT_ENUM pcs_blk_type) {
    ftk_hssi_create_control_plane_bonding_routing_for_pcs_blk_type(self(), device_context(), pcs_blk_type);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::is_power_relevant_to_location_type(DEV_POWER_SUPPLY_ENUM power_supply,
                                                                        FPP_SYMBOL location_type) const {
    // The power queries and steps all read the derived module's power context. The voltage step
    // also writes into the chip database entry of the design's environment.
    return ftk_hssi_is_power_relevant_to_location_type(self().power_context(), power_supply, location_type);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_special_locations_for_power_restrictions() {
    ftk_hssi_create_special_locations_for_power_restrictions(self().power_context());
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::create_special_cells_for_power_restrictions() {
    return ftk_hssi_create_special_cells_for_power_restrictions(self().power_context());
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::set_voltage_database_entries() {
    ftk_hssi_set_voltage_database_entries(self().power_context(), m_fitcc_design->get_env()->get_chip_db_entry());
}

// Single-source overload: one cell type and output port against a list of inputs.
template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info, FPP_SYMBOL src_type,
                                                         DB_OUTPUT_PORT_TYPE src_port,
                                                         std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports,
                                                         bool create_link) {
    ftk_hssi_add_to_cluster_info(self(), cluster_info, src_type, src_port, dest_ports, create_link);
}

// Span overload used by the clusterer's cross products. Unlike the single-source overload, it also
// passes the family's find_output_rotation_info.
template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::add_to_cluster_info(FTK_CLUSTER_INFO* cluster_info,
                                                         std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> src_ports,
                                                         std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dest_ports,
                                                         bool create_link) {
    ftk_hssi_add_to_cluster_info(self(), cluster_info, src_ports, dest_ports, create_link,
                                 MODULE::family().find_output_rotation_info);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::check_if_channel_cell_is_bonded(
    FPP_CELL* channel_cell, DEV_ELEMENT_ENUM pcs_type, const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    // The PCS element is turned into its symbol before the check.
    return ftk_hssi_check_if_channel_cell_is_bonded(channel_cell, dev_element_enum_to_symbol(pcs_type), param_util);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::create_hssi_pma_aux_cells_for_refclk_divider(
    const FTK_MERGE_ATOM_GROUPS& groups) {
    return ftk_hssi_create_hssi_pma_aux_cells_for_refclk_divider(self(), groups, self().aux_copy_context());
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::create_special_cells_for_xn_restrictions() {
    const std::string& prefix = *MODULE::family().prefix;
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_xn_restrictions", prefix.c_str());
    ftk_hssi_create_special_cells_for_xn_restrictions(self(), m_fpp_design, prefix);
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_xn_restrictions .. DONE", prefix.c_str());
    return true;
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::remove_gpio_requirement_from_hssi_pads() {
    return ftk_hssi_remove_gpio_requirement_from_hssi_pads(self().pad_context());
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::add_gpio_requirement_to_non_hssi_pads() {
    return ftk_hssi_add_gpio_requirement_to_non_hssi_pads(self().pad_context());
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::check_block_capacity(FPP_SYMBOL blk_type, FITCC_MSGR& msgr) {
    return ftk_hssi_check_block_capacity(*this, m_fpp_design, m_fpp_device, blk_type, msgr);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::check_cdr_lc_pll_pld_clk_input(FITCC_MSGR* msgr, DEV_ELEMENT_ENUM element,
                                                                    const DB_INPUT_PORT_TYPE* ports,
                                                                    unsigned num_ports) {
    // The raw pointer and count become a span, so a num_ports of 0 gives an empty span. The
    // symbols for the checked element, the CDR refclk select mux and the CDR PLL are looked up on
    // each call.
    return ftk_hssi_check_cdr_lc_pll_pld_clk_input(
        self(), m_fpp_design, msgr, dev_element_enum_to_symbol(element),
        dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX),
        dev_element_enum_to_symbol(DEV_ELEMENT_CDR_PLL), std::span<const DB_INPUT_PORT_TYPE>(ports, num_ports));
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_cluster_cells(CELLS* cluster_cell_list, const CELLS& cell_list,
                                                        FPP_SYMBOL cluster_type) const {
    ftk_hssi_find_cluster_cells(cluster_cell_list, cell_list, cluster_type);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::convert_to_cluster_cells(CELLS* cell_list, FPP_SYMBOL cluster_type) const {
    ftk_hssi_convert_to_cluster_cells(cell_list, cluster_type);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::add_children_to_cluster(FPP_CELL* cluster_cell, const CELLS& cells) const {
    ftk_hssi_add_children_to_cluster(cluster_cell, cells);
}

template <class MODULE>
FPP_CELL* FTK_HSSI_MODULE_COMMON<MODULE>::get_single_descendant_cell(FPP_CELL* cell, FPP_SYMBOL type) const {
    return ftk_hssi_get_single_descendant_cell(cell, type);
}

template <class MODULE>
FPP_CELL* FTK_HSSI_MODULE_COMMON<MODULE>::get_positive_io_pad_cell(FPP_CELL* channel_cell) const {
    // Both pad-location queries go through the derived module's pad owners.
    return ftk_hssi_get_positive_io_pad_cell(self().pad_owners(), channel_cell);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::add_io_cell_pad_location_for_cluster_to_msg(MSG_POST* msg,
                                                                                 FPP_CELL* channel_cell) const {
    ftk_hssi_add_io_cell_pad_location_for_cluster_to_msg(self().pad_owners(), msg, channel_cell);
}

template <class MODULE>
CDB_ATOM_NODE* FTK_HSSI_MODULE_COMMON<MODULE>::find_any_atom_placed_in_location(const FPP_LOCATION* location) const {
    return ftk_hssi_find_any_atom_placed_in_location(location);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::is_cdr_lc_pll_dedicated_clock_source(const CDB_ATOM_OTERM* oterm) {
    return ftk_hssi_is_cdr_lc_pll_dedicated_clock_source(oterm);
}

template <class MODULE>
MSG_POST* FTK_HSSI_MODULE_COMMON<MODULE>::user_error_port_signal(FPP_CELL* cell, int code, bool* handled) {
    (void)code;
    (void)handled;
    // Neither code nor handled is read here, so *handled stays as the caller set it.
    return ftk_hssi_user_error_port_signal(m_env, cell);
}

template <class MODULE>
MSG_POST* FTK_HSSI_MODULE_COMMON<MODULE>::user_error_link(FPP_CELL* cell, FPP_LINK link, int code, bool* handled) {
    // Unlike the port-signal variant, this one passes code and handled on, together with the
    // derived module's errorcall table.
    return ftk_hssi_user_error_link(self(), self().errorcall_table(), cell, link, code, handled);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::check_if_location_part_of_chain(unsigned src_gid, DB_OUTPUT_PORT_TYPE out_port,
                                                                     unsigned short out_index, unsigned target_gid,
                                                                     DEV_ELEMENT_ENUM pcs_type,
                                                                     DB_INPUT_PORT_TYPE in_port,
                                                                     unsigned short in_index) const {
    return ftk_hssi_check_if_location_part_of_chain(self(), src_gid, out_port, out_index, target_gid, pcs_type,
                                                    in_port, in_index);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::fixup_atom_parameters_for_control_plane_bonding(
    DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out, DB_INPUT_PORT_TYPE down_in, DB_OUTPUT_PORT_TYPE down_out,
    DB_INPUT_PORT_TYPE up_in, const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    ftk_hssi_fixup_atom_parameters_for_control_plane_bonding(self(), m_fpp_design, pcs_type, up_out, down_in,
                                                             down_out, up_in, param_util);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_chained_gids(std::vector<unsigned>* chained_gid_list,
                                                       DEV_ELEMENT_ENUM pcs_type, unsigned gid,
                                                       DB_OUTPUT_PORT_TYPE out_port,
                                                       DB_INPUT_PORT_TYPE in_port) const {
    ftk_hssi_find_chained_gids(self(), chained_gid_list, pcs_type, gid, out_port, in_port);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::rewire_atom_inputs_for_control_plane_bonding(
    DEV_ELEMENT_ENUM pcs_type, DB_OUTPUT_PORT_TYPE up_out, unsigned dn_iport_bundle_size,
    const DB_INPUT_PORT_TYPE* dn_iport_bundle, DB_OUTPUT_PORT_TYPE down_out, unsigned up_iport_bundle_size,
    const DB_INPUT_PORT_TYPE* up_iport_bundle, const FTK_HSSI_CTRL_PLANE_BONDING_PARAM_UTIL* param_util) {
    ftk_hssi_rewire_atom_inputs_for_control_plane_bonding(self(), m_fpp_design, pcs_type, up_out,
                                                          dn_iport_bundle_size, dn_iport_bundle, down_out,
                                                          up_iport_bundle_size, up_iport_bundle, param_util);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_chained_atoms(FTK_ATOM_LIST* chained_atom_list, CDB_ATOM_NODE* atom,
                                                        DB_OUTPUT_PORT_TYPE oport, DB_INPUT_PORT_TYPE iport) const {
    ftk_hssi_find_chained_atoms(chained_atom_list, atom, oport, iport);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::rewire_control_plane_bonding_bundle(const FTK_ATOM_LIST& atoms,
                                                                         unsigned iport_bundle_size,
                                                                         const DB_INPUT_PORT_TYPE* iport_bundle) {
    ftk_hssi_rewire_control_plane_bonding_bundle(self(), atoms, iport_bundle_size, iport_bundle);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::fixup_netlist_based_on_routing_for_output_port_rotation(
    std::span<const FTK_HSSI_ELEMENT_OUTPUT_PORT_INFO> srcs, std::span<const FTK_HSSI_ELEMENT_INPUT_PORT_INFO> dsts) {
    // Both rotation fixups and the plain routing fixup below take the derived module's rotation
    // context.
    ftk_hssi_fixup_netlist_based_on_routing_for_output_port_rotation(self(), self().rotation_context(), srcs, dsts);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::fixup_netlist_based_on_routing_for_output_port_rotation(
    DEV_ELEMENT_ENUM src_dev_type, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    DEV_ELEMENT_ENUM dst_dev_type, DB_INPUT_PORT_TYPE dst_port_type, unsigned short dst_port_index) {
    ftk_hssi_fixup_netlist_based_on_routing_for_output_port_rotation(self(), self().rotation_context(), src_dev_type,
                                                                     src_port_type, src_port_index, dst_dev_type,
                                                                     dst_port_type, dst_port_index);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::fixup_netlist_for_link_routing_in_output_port_rotation(
    const std::vector<FPP_LINK>& links, CDB_ATOM_NODE* src_atom, FPP_CELL* src_parent_cell,
    const FPP_SYMBOL& src_port_symbol, DB_OUTPUT_PORT_TYPE src_port_type, unsigned short src_port_index,
    FPP_CELL* dst_parent_cell, CDB_ATOM_ITERM* dst_iterm) {
    ftk_hssi_fixup_netlist_for_link_routing_in_output_port_rotation(self(), self().rotation_context(), links, src_atom,
                                                                    src_parent_cell, src_port_symbol, src_port_type,
                                                                    src_port_index, dst_parent_cell, dst_iterm);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::fixup_netlist_based_on_routing(DEV_ELEMENT_ENUM src_dev_type,
                                                                    DB_OUTPUT_PORT_TYPE src_port_type,
                                                                    unsigned short src_port_index,
                                                                    DEV_ELEMENT_ENUM dst_dev_type,
                                                                    DB_INPUT_PORT_TYPE dst_port_type,
                                                                    unsigned short dst_port_index) {
    ftk_hssi_fixup_netlist_based_on_routing(self(), self().rotation_context(), src_dev_type, src_port_type,
                                            src_port_index, dst_dev_type, dst_port_type, dst_port_index);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::move_bundle_iterm(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE old_iport_type,
                                                       DB_INPUT_PORT_TYPE new_iport_type) {
    ftk_hssi_move_bundle_iterm(atom, old_iport_type, new_iport_type);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::move_fanout_to(CDB_ATOM_ITERM* fanout_iterm, CDB_ATOM_NODE* new_src_atom,
                                                    DB_OUTPUT_PORT_TYPE new_src_port_type,
                                                    unsigned short new_src_port_index) {
    ftk_hssi_move_fanout_to(self().rotation_context(), fanout_iterm, new_src_atom, new_src_port_type,
                            new_src_port_index);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::create_iterm_swap(DB_INPUT_PORT_TYPE port_a, DB_INPUT_PORT_TYPE port_b,
                                                       const ITERM_SWAP_VECTOR& swaps, FTK_HSSI_ITERM_SWAP& swap) {
    ftk_hssi_create_iterm_swap(port_a, port_b, swaps, swap);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::commit_sorted_swaps(ITERM_SWAP_VECTOR swaps, CDB_ATOM_NODE* atom) {
    // swaps arrives by value, so the step works on a copy and the caller's vector is not changed
    // through it.
    ftk_hssi_commit_sorted_swaps(swaps, atom);
}

template <class MODULE>
DB_INPUT_PORT_TYPE FTK_HSSI_MODULE_COMMON<MODULE>::get_original_cdr_ref_clk_iport_from_enum(int cdr_refclk_select) {
    return ftk_hssi_original_cdr_ref_clk_iport_from_enum(cdr_refclk_select);
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::can_split_bonded_tx_cgb_group(CDB_ATOM_NODE* master_atom) const {
    // Each TX PLL split method fetches the family's split table on every call and forwards to the
    // matching split step.
    return ftk_hssi_split_can_split_group(MODULE::family().tx_pll_split(), master_atom);
}

template <class MODULE>
CDB_ATOM_NODE* FTK_HSSI_MODULE_COMMON<MODULE>::find_pll_driving_tx_cgb(CDB_ATOM_NODE* atom) const {
    return ftk_hssi_split_find_pll(MODULE::family().tx_pll_split(), atom);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_pll_driving_tx_cgb(FTK_ATOM_VECTOR* pll_atom_list,
                                                             const FTK_ATOM_VECTOR& atoms) const {
    ftk_hssi_split_find_plls(MODULE::family().tx_pll_split(), pll_atom_list, atoms);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::rewire_bonded_tx_cgbs(const FTK_ATOM_VECTOR& cgbs, CDB_ATOM_NODE* master_atom) {
    ftk_hssi_split_rewire_bonded_tx_cgbs(MODULE::family().tx_pll_split(), cgbs, master_atom);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::rewire_pll_to_master_tx_cgbs(const FTK_ATOM_VECTOR& masters,
                                                                  CDB_ATOM_NODE* master_atom) {
    ftk_hssi_split_rewire_pll_to_masters(MODULE::family().tx_pll_split(), masters, master_atom);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::duplicate_pll_driving_tx_cgb(CDB_ATOM_NODE* atom) {
    ftk_hssi_split_duplicate_pll(MODULE::family().tx_pll_split(), *this, atom);
}

template <class MODULE>
CDB_ATOM_OTERM* FTK_HSSI_MODULE_COMMON<MODULE>::find_pll_lock_oterm(CDB_ATOM_NODE* atom, bool create) {
    return ftk_hssi_split_find_lock(MODULE::family().tx_pll_split(), atom, create);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_pll_lock_oterm(OTERM_VECTOR* oterm_list, const FTK_ATOM_VECTOR& atoms,
                                                         bool create) {
    ftk_hssi_split_find_locks(MODULE::family().tx_pll_split(), oterm_list, atoms, create);
}

template <class MODULE>
CDB_ATOM_OTERM* FTK_HSSI_MODULE_COMMON<MODULE>::create_and_lcell(const OTERM_VECTOR& oterm_list,
                                                                 CDB_ATOM_OTERM* original_oterm) {
    return ftk_hssi_split_create_and_lcell(MODULE::family().tx_pll_split(), oterm_list, original_oterm);
}

template <class MODULE>
CDB_ATOM_OTERM* FTK_HSSI_MODULE_COMMON<MODULE>::build_and_logic_tree(const OTERM_VECTOR& oterm_list,
                                                                     CDB_ATOM_OTERM* original_oterm) {
    return ftk_hssi_split_build_and_tree(MODULE::family().tx_pll_split(), oterm_list, original_oterm);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::transfer_connections(const FTK_ITERM_VECTOR& iterms,
                                                          CDB_ATOM_OTERM* new_oterm) {
    ftk_hssi_split_transfer_connections(iterms, new_oterm);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::dump_netlist(const char* label, int number) const {
    ftk_hssi_dump_netlist(m_env, label, number);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_dst_cells(FPP_CELL* src_cell, FPP_SYMBOL src_port_type,
                                                    FPP_SYMBOL dst_cell_type, FPP_SYMBOL dst_port_type,
                                                    CELLS& dst_cells) const {
    ftk_hssi_find_dst_cells(src_cell, src_port_type, dst_cell_type, dst_port_type, dst_cells);
}

// Results for every source cell accumulate in the one dst_cells, which this loop never clears.
template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_dst_cells(const CELLS& src_cells, FPP_SYMBOL src_port_type,
                                                    FPP_SYMBOL dst_cell_type, FPP_SYMBOL dst_port_type,
                                                    CELLS& dst_cells) const {
    for (FPP_CELL* src_cell : src_cells) {
        find_dst_cells(src_cell, src_port_type, dst_cell_type, dst_port_type, dst_cells);
    }
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_src_cells(FPP_CELL* dst_cell, FPP_SYMBOL dst_port_type,
                                                    FPP_SYMBOL src_cell_type, FPP_SYMBOL src_port_type,
                                                    CELLS& src_cells) const {
    ftk_hssi_find_src_cells(dst_cell, dst_port_type, src_cell_type, src_port_type, src_cells);
}

template <class MODULE>
void FTK_HSSI_MODULE_COMMON<MODULE>::find_src_cells(const CELLS& dst_cells, FPP_SYMBOL dst_port_type,
                                                    FPP_SYMBOL src_cell_type, FPP_SYMBOL src_port_type,
                                                    CELLS& src_cells) const {
    // Same accumulation for sources: src_cells is never cleared here.
    for (FPP_CELL* dst_cell : dst_cells) {
        find_src_cells(dst_cell, dst_port_type, src_cell_type, src_port_type, src_cells);
    }
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::cluster_hssi_cells() {
    std::vector<FTK_CLUSTER_INFO> cluster_infos;
    self().initialize_cell_clusterer(&cluster_infos);
    // The links from a divider need it in its pin's cluster.
    if (!ftk_hssi_check_refclk_dividers_clustered(
            m_fpp_design, dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER), HSSI_REFCLK_CLUSTER)) {
        return false;
    }
    for (const FTK_CLUSTER_INFO& cluster_info : cluster_infos) {
        if (!cluster_cells(cluster_info)) return false;
    }
    return true;
}

template <class MODULE>
bool FTK_HSSI_MODULE_COMMON<MODULE>::create_special_cells_for_each_pcie_hip(
    DEV_ELEMENT_ENUM hip_element, bool (MODULE::*steps)(FPP_CELL* cell, int index)) {
    const std::string& prefix = *MODULE::family().prefix;
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_pcie_hip", prefix.c_str());
    const FPP_SYMBOL hip_type = dev_element_enum_to_symbol(hip_element);
    // Held as its own vector, so cells that steps adds to the design do not change the list being
    // walked.
    const std::vector<FPP_CELL*> cells = ftk_hssi_cells_by_name(m_fpp_design);
    bool result = true;
    int index = 0;
    for (FPP_CELL* cell : cells) {
        FTK_IE_UNLESS(cell != NULL);
        if (cell->type() != hip_type) continue;
        if (result) result = (self().*steps)(cell, index);
        ++index;
    }
    if (m_debug) ftk_msg_debug("%s create_special_cells_for_pcie_hip .. DONE", prefix.c_str());
    return result;
}

// The member bodies live in this file, so these two explicit instantiations are what give both
// module classes their definitions at link time.
template class FTK_HSSI_MODULE_COMMON<FTK_MODULE_HSSI>;
template class FTK_HSSI_MODULE_COMMON<FTK_MODULE_HSSI_DR>;
