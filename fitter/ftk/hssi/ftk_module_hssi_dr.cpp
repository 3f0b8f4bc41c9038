/*
 * Lifecycle of the transceiver module. The constructor reads configuration switches and sets up
 * the symbol table and utility hook. create_device and create_design build the device and design
 * models, the legality checks run before placement, and post_process_legal_placement rewrites the
 * netlist to match the placement. The GPIO-only setting skips every transceiver step in both
 * create stages but still adjusts GPIO resources and requirements on non-transceiver pads. The
 * destructor undoes the constructor's global state.
 */
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_dralen_hssi_merge_legality.h"
#include "host/cut/cut_hssi_parameter_solver.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/gen/gen.h"

namespace {

// Read by both create stages at each call, not cached.
const char s_dr_gpio_only_setting[] = "ftk_periphery_placement_module_hssi_enable_gpio_resource_only";
const char s_dr_source_path[] = "fitter/ftk/ftk_module_hssi_dr";  // this file, as its hack banners name it
const char s_dr_banner_author[] = "the HSSI team";

// The kinds whose cells and locations carry the transceiver supply restrictions, before
// the reference-clock clusters.
const DEV_ELEMENT_ENUM s_dr_power_location_elements[] = {
    DEV_ELEMENT_HSSI_PMA_TX_BUF,
    DEV_ELEMENT_HSSI_PMA_RX_BUF,
    DEV_ELEMENT_CDR_PLL,
    DEV_ELEMENT_HD_BXLPE2_HIP_TOP,
};

}  // namespace

// Switches are read once per module instance in the initializer list. The debug switch, symbol
// table and utility hook are set in the body before the symbol lookups.
FTK_MODULE_HSSI_DR::FTK_MODULE_HSSI_DR()
    : m_enable_merging(cfg_is_on("ftk_module_hssi_enable_merging", true)),
      m_enable_hssi_pma_aux_duplication(cfg_is_on("ftk_module_hssi_enable_hssi_pma_aux_duplication", true)),
      m_enable_hssi_to_clkbuf(cfg_is_on("ftk_module_hssi_enable_hssi_to_clkbuf", true)),
      m_enable_pma_clock_to_clkbuf(cfg_is_on("ftk_module_hssi_enable_pma_clock_to_clkbuf", false)),
      m_enable_all_clkbuf_to_hssi(cfg_is_on("ftk_module_hssi_enable_all_clkbuf_to_hssi", true)),
      m_pcie_support(cfg_is_on("ftk_module_hssi_pcie_support", true)),
      m_symbol_table(nullptr),
      m_leaf_elements_computed(false) {
    ftk_msg_debug("%s constructor", ftk_dr_hssi_prefix.c_str());
    m_debug = cfg_is_on("ftk_module_hssi_debug", false);
    // Paired with release in the destructor.
    m_symbol_table = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
    FTK_HSSI_UTIL::set_util(new FTK_DR_HSSI_UTIL_TK(m_enable_pma_clock_to_clkbuf, m_enable_hssi_to_clkbuf));

    look_up_symbols_before_banner();
    // Static per call site, so the banner prints once per process, even across module instances.
    static bool was_printed = false;
    ftk_hack_banner(was_printed, s_dr_source_path, __LINE__, s_dr_banner_author,
                    "a transceiver module that builds its own device and design models");
    look_up_symbols_after_banner();
    // Fills m_power_location_types and m_pads_by_design_name, which power_location_types and
    // pad_by_design_name serve afterwards.
    finish_construction(FTK_DR_HSSI_POWER_SUPPLY_SYMBOL, m_power_location_types, s_dr_power_location_elements,
                        m_pads_by_design_name);
    ftk_msg_debug("%s constructor .. DONE", ftk_dr_hssi_prefix.c_str());
}

// Undoes construction in reverse: the utility hook is cleared before the symbol table is released.
FTK_MODULE_HSSI_DR::~FTK_MODULE_HSSI_DR() {
    ftk_hssi_module_destroyed(this);
    // Swapping with an empty vector frees the capacity, which clear would keep.
    VECTOR<FPP_SYMBOL>().swap(m_power_location_types);
    m_pads_by_design_name.clear();
    FTK_HSSI_UTIL::set_util(nullptr);
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
}

const std::string& FTK_MODULE_HSSI_DR::name() const {
    // A function-local static, so the returned reference stays valid for the whole process.
    static const std::string s_name("FTK_MODULE_HSSI_DR");
    return s_name;
}

const DEV_PAD* FTK_MODULE_HSSI_DR::pad_by_design_name(const std::string& name) const {
    const auto it = m_pads_by_design_name.find(name);
    // Null for a design name that has no pad.
    return it == m_pads_by_design_name.end() ? nullptr : it->second;
}

// Always returns true.
bool FTK_MODULE_HSSI_DR::create_device() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_device");
    ftk_msg_debug("%s create_device", ftk_dr_hssi_prefix.c_str());
    const bool gpio_only = cfg_is_on(s_dr_gpio_only_setting, false);
    // Route data is loaded only when not already present, so repeated calls do not reload it.
    if (!m_die_info->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE)) {
        ftk_msg_debug("%s Loading ROUTE info", ftk_dr_hssi_prefix.c_str());
        m_die_info->load_data(DYGR_DIE_INFO::DATA_ROUTE);
    }
    if (gpio_only) {
        ftk_msg_debug("%s skipped non gpio resource steps", ftk_dr_hssi_prefix.c_str());
    } else {
        create_leaf_locations();
        create_clustered_locations();
        create_routing_networks();
        create_routing_for_pll_channel_cluster_locations(CDR_PLL_CHANNEL_CLUSTER);
        create_merging_resource(CDR_PLL_MUX_CLUSTER, false);
        create_merging_resource(CDR_PLL_CHANNEL_CLUSTER, false);
        create_special_locations_for_pcie_hip();
        create_special_locations_for_xn_restrictions();
        // Only Dralen has CPRI channels.
        if (cfg_is_on("ftk_module_hssi_dr_cpri_restrictions", true) && m_family_enum == DEV_FAMILY_DRALEN)
            create_special_locations_for_cpri();
        create_special_locations_for_power_restrictions();
    }
    static bool was_printed = false;
    ftk_hack_banner(was_printed, s_dr_source_path, __LINE__, s_dr_banner_author,
                    "transceiver locations that need no GPIO resources of their own");
    // Runs in every mode, including GPIO-only.
    add_gpio_resource_to_non_hssi_pads();
    ftk_msg_debug("%s create_device .. DONE", ftk_dr_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI_DR::cleanup_device() { return true; }

bool FTK_MODULE_HSSI_DR::create_design() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_duplicate_bonded_tx_plls = cfg_is_on("ftk_module_hssi_duplicate_bonded_tx_plls", false);
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_design");
    ftk_msg_debug("%s create_design", ftk_dr_hssi_prefix.c_str());
    // Cells of an earlier operation's design are gone.
    m_aux_copy_partners.clear();
    bool result = true;
    if (cfg_is_on(s_dr_gpio_only_setting, false)) {
        ftk_msg_debug("%s skipped non gpio resource steps", ftk_dr_hssi_prefix.c_str());
    } else {
        CUT_DRALEN_HSSI_MERGE_LEGALITY merge_legality;
        FTK_MERGE_ATOM_GROUPS merge_groups(
            "HSSI", &merge_legality, FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES,
            FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPES + FTK_DR_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT, 1);
        // Collected again after duplication so that m_hssi_atoms reflects the netlist the
        // duplication changed.
        collect_hssi_atoms();
        if (s_duplicate_bonded_tx_plls) {
            duplicate_bonded_tx_plls();
            collect_hssi_atoms();
        }
        // With merging off, the groups stay empty but are still passed to the cell builders.
        if (m_enable_merging) merge_groups.add_atoms_from_design(m_fitcc_design);
        result = create_leaf_cells(merge_groups);
        // Clustering runs only after every leaf cell was made.
        if (result) result = create_clustered_and_linked_cells(merge_groups);
    }
    static bool was_printed = false;
    ftk_hack_banner(was_printed, s_dr_source_path, __LINE__, s_dr_banner_author,
                    "GPIO requirements that the I/O module sets itself");
    // In GPIO-only mode result is still true here, so the pad requirements are adjusted in every
    // mode unless a cell stage failed.
    if (result) {
        result = add_gpio_requirement_to_non_hssi_pads();
        // Requirements go onto non-transceiver pads before they are removed from transceiver pads;
        // a failure of the first step skips the second.
        if (result) result = remove_gpio_requirement_from_hssi_pads();
    }
    ftk_msg_debug("%s create_design .. DONE", ftk_dr_hssi_prefix.c_str());
    return result;
}

bool FTK_MODULE_HSSI_DR::cleanup_design() { return true; }

bool FTK_MODULE_HSSI_DR::pre_placement_legality_checks() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::pre_placement_legality_checks");
    ftk_msg_debug("%s pre_placement_legality_checks", ftk_dr_hssi_prefix.c_str());
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_cdr_lc_pll_pldclk = cfg_is_on("ftk_module_hssi_enable_cdr_lc_pll_pldclk", false);
    // Unclustered cells break every later stage, so the skip setting never covers them.
    bool result = check_for_unclustered_cells();
    if (cfg_is_on("ftk_module_hssi_skip_pre_placement_legality_checks", false)) {
        ftk_msg_debug("%s pre_placement_legality_checks .. SKIPPED", ftk_dr_hssi_prefix.c_str());
    } else {
        FITCC_MSGR msgr(m_env);
        if (result) result = check_block_capacities(msgr);
        // 13 is the length of FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY. The
        // check runs only when PLD clocks into CDR and LC PLLs are not enabled.
        if (result && !s_enable_cdr_lc_pll_pldclk)
            result = check_cdr_lc_pll_pld_clk_input(&msgr, DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
                                                    FTK_DR_HSSI_PMA_CDR_REFCLK_SELECT_MUX_REFCLK_MUX_IPORT_ARRAY,
                                                    13);
        // Messages from both checks are posted together, even after a failure.
        msgr.post();
    }
    ftk_msg_debug("%s pre_placement_legality_checks .. DONE", ftk_dr_hssi_prefix.c_str());
    return result;
}

// Always returns true. Port-rotation fix-ups run first, then control-plane bonding, voltage
// entries, parameter solving, and finally the merge of atoms that share a location.
bool FTK_MODULE_HSSI_DR::post_process_legal_placement() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_enable_fixup_netlist_for_control_plane_bonding =
        cfg_is_on("ftk_module_hssi_enable_fixup_netlist_for_control_plane_bonding", true);
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::post_process_legal_placement");
    ftk_msg_debug("%s post_process_legal_placement", ftk_dr_hssi_prefix.c_str());
    fixup_netlist_for_clock_input_rotation();
    fixup_netlist_for_output_port_rotation();
    if (s_enable_fixup_netlist_for_control_plane_bonding)
        fixup_netlist_for_control_plane_bonding();
    if (cfg_is_on("ftk_module_hssi_enable_power_restrictions", true))
        set_voltage_database_entries();

    // The solver is created and destroyed within each call; it is not kept between calls.
    CUT_HSSI_PARAMETER_SOLVER* solver =
        CUT_HSSI_PARAMETER_SOLVER::create_solver(m_fitcc_design->get_env()->get_chip_db_entry());
    solver->solve(1);
    CUT_HSSI_PARAMETER_SOLVER::destroy_solver(solver);

    merge_atoms_after_placement();
    ftk_msg_debug("%s post_process_legal_placement .. DONE", ftk_dr_hssi_prefix.c_str());
    return true;
}
