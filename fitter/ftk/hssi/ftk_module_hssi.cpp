/*
 * Implements the transceiver placement module, plus a factory that picks the module class by
 * device family and keeps one live module per process. The constructor reads config switches,
 * takes a symbol-table reference and installs the TK hook; the destructor undoes these and
 * releases the design and device models. The placer calls create_device to add locations, routing
 * and merging resources. It calls create_design to build cells and the reconfiguration operation
 * from the design's transceiver atoms. It calls post_process_legal_placement to rewrite the
 * netlist after placement and run the reconfiguration work. A GPIO-only setting skips the
 * transceiver steps in both build stages but keeps the GPIO pad steps.
 */
#include "fitter/ftk/hssi/ftk_module_hssi.h"

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_hssi_tx_pll_split.h"
#include "fitter/ftk/hssi/ftk_hssi_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_hssi_parameter_solver.h"
#include "host/cut/cut_torvik_hssi_merge_legality.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_element_desc.h"
#include "host/dev/dev_pad_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/gen/gen.h"

const DEV_POWER_SUPPLY_ENUM FTK_HSSI_POWER_SUPPLY[FTK_HSSI_POWER_SUPPLY_COUNT] = {
    DEV_POWER_SUPPLY_HSSI_RX_BUFFER, DEV_POWER_SUPPLY_HSSI_PLL,     DEV_POWER_SUPPLY_HSSI_AUX,
    DEV_POWER_SUPPLY_HSSI_DIGITAL,   DEV_POWER_SUPPLY_HSSI_TX_BUFFER,
};

namespace {

// The same setting is read by create_device and by create_design, each at the moment it is called.
const char s_gpio_only_setting[] = "ftk_periphery_placement_module_hssi_enable_gpio_resource_only";

// Clock inputs beyond the clock-generation block's multiplexer inputs and bonded clocks.
const DB_INPUT_PORT_TYPE s_other_input_clock_ports[] = {
    static_cast<DB_INPUT_PORT_TYPE>(785),  static_cast<DB_INPUT_PORT_TYPE>(3045), static_cast<DB_INPUT_PORT_TYPE>(3070),
    static_cast<DB_INPUT_PORT_TYPE>(3072), static_cast<DB_INPUT_PORT_TYPE>(3150), static_cast<DB_INPUT_PORT_TYPE>(3163),
    static_cast<DB_INPUT_PORT_TYPE>(3255), static_cast<DB_INPUT_PORT_TYPE>(3359), static_cast<DB_INPUT_PORT_TYPE>(4057),
    static_cast<DB_INPUT_PORT_TYPE>(4462), static_cast<DB_INPUT_PORT_TYPE>(4525), static_cast<DB_INPUT_PORT_TYPE>(4551),
    static_cast<DB_INPUT_PORT_TYPE>(4673), static_cast<DB_INPUT_PORT_TYPE>(4674), static_cast<DB_INPUT_PORT_TYPE>(4698),
    static_cast<DB_INPUT_PORT_TYPE>(4740), static_cast<DB_INPUT_PORT_TYPE>(4769), static_cast<DB_INPUT_PORT_TYPE>(4784),
    static_cast<DB_INPUT_PORT_TYPE>(4792), static_cast<DB_INPUT_PORT_TYPE>(4796), static_cast<DB_INPUT_PORT_TYPE>(4799),
    static_cast<DB_INPUT_PORT_TYPE>(4800), static_cast<DB_INPUT_PORT_TYPE>(4801), static_cast<DB_INPUT_PORT_TYPE>(4810),
    static_cast<DB_INPUT_PORT_TYPE>(4856), static_cast<DB_INPUT_PORT_TYPE>(4862), static_cast<DB_INPUT_PORT_TYPE>(5651),
    static_cast<DB_INPUT_PORT_TYPE>(5669), static_cast<DB_INPUT_PORT_TYPE>(5939), static_cast<DB_INPUT_PORT_TYPE>(5987),
    static_cast<DB_INPUT_PORT_TYPE>(6035), static_cast<DB_INPUT_PORT_TYPE>(6037), static_cast<DB_INPUT_PORT_TYPE>(6052),
    static_cast<DB_INPUT_PORT_TYPE>(6053),
};

// Inclusive ranges over the element enum, so a range covers every kind whose value lies between
// its ends, such as the run from 10G RX PCS to GEN3 RX PCS. The ranges serve
// is_hardcoded_hssi_type and, through family(), the list the leaf scan is checked against.
const FTK_HSSI_ELEMENT_RANGE s_hardcoded_hssi_types[] = {
    {DEV_ELEMENT_LC_PLL, DEV_ELEMENT_LC_PLL},
    {DEV_ELEMENT_HSSI_10G_RX_PCS, DEV_ELEMENT_HSSI_GEN3_RX_PCS},
    {DEV_ELEMENT_HSSI_10G_TX_PCS, DEV_ELEMENT_HSSI_GEN3_TX_PCS},
    {DEV_ELEMENT_HSSI_SUPERBLOCK, DEV_ELEMENT_HSSI_SUPERBLOCK},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, DEV_ELEMENT_HSSI_SNMM_INTERFACE},
    {DEV_ELEMENT_CDR_PLL, DEV_ELEMENT_CDR_PLL},
    {DEV_ELEMENT_HSSI_COMMON_INTERFACE, DEV_ELEMENT_HSSI_PMA_TX_SER},
    {DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE},
    {DEV_ELEMENT_HSSI_GEN3_PCIE_HIP, DEV_ELEMENT_HSSI_GEN3_PCIE_HIP},
    {DEV_ELEMENT_HSSI_RX_PCS_ALIGNER, DEV_ELEMENT_HSSI_PMA_TX_ATT},
};

// Leaf flags the scan cannot tell from the block hierarchy.
const std::pair<DEV_ELEMENT_ENUM, bool> s_forced_leaf_flags[] = {
    {DEV_ELEMENT_HSSI_PMA_CLOCK_MUX, false},
    {DEV_ELEMENT_HSSI_COMMON_INTERFACE, true},
    {DEV_ELEMENT_HSSI_REFCLK_DIVIDER, false},
    {DEV_ELEMENT_HSSI_SUPERBLOCK, true},
};

// The kinds whose cells and locations carry the transceiver supply restrictions.
const DEV_ELEMENT_ENUM s_power_restricted_elements[] = {
    DEV_ELEMENT_HSSI_PMA_TX_BUF, DEV_ELEMENT_HSSI_PMA_RX_BUF, DEV_ELEMENT_CDR_PLL,
    DEV_ELEMENT_LC_PLL,          DEV_ELEMENT_HSSI_GEN3_PCIE_HIP,
};

// The live module the factory made; one at a time per process.
FTK_MODULE* s_ftk_module_hssi = nullptr;

}  // namespace

// A module still registered is an internal error. DRALEN and MIRTEL share the DR class, TORVIK
// gets the base class, and any other family raises an internal error.
FTK_MODULE* ftk_create_hssi_module(DEV_FAMILY_ENUM family) {
    FTK_IE_UNLESS(s_ftk_module_hssi == NULL);
    switch (family) {
        case DEV_FAMILY_DRALEN:
        case DEV_FAMILY_MIRTEL:
            s_ftk_module_hssi = new FTK_MODULE_HSSI_DR();
            break;
        case DEV_FAMILY_TORVIK:
            s_ftk_module_hssi = new FTK_MODULE_HSSI();
            break;
        default:
            FTK_IE("Unsupported family");
    }
    return s_ftk_module_hssi;
}

// Only the registered module clears the registration; destroying any other module leaves it in
// place.
void ftk_hssi_module_destroyed(const FTK_MODULE* module) {
    // The next compile in this process builds its own module.
    if (s_ftk_module_hssi == module) s_ftk_module_hssi = nullptr;
}

// Defaults when unset: merging and AUX duplication on, HSSI-to-clock-buffer paths off, all
// clock-buffer-to-HSSI paths on.
FTK_MODULE_HSSI::FTK_MODULE_HSSI()
    : m_enable_merging(cfg_is_on("ftk_module_hssi_enable_merging", true)),
      m_enable_hssi_pma_aux_duplication(cfg_is_on("ftk_module_hssi_enable_hssi_pma_aux_duplication", true)),
      m_enable_hssi_to_clkbuf(cfg_is_on("ftk_module_hssi_enable_hssi_to_clkbuf", false)),
      m_enable_all_clkbuf_to_hssi(cfg_is_on("ftk_module_hssi_enable_all_clkbuf_to_hssi", true)),
      m_symbol_table(nullptr),
      m_leaf_elements_computed(false) {
    ftk_msg_debug("%s constructor", ftk_hssi_prefix.c_str());
    m_debug = cfg_is_on("ftk_module_hssi_debug", false);
    // Acquired here and released at the end of the destructor, so each live module holds one
    // reference.
    m_symbol_table = FTK_MODULE_HSSI_SYMBOL_TABLE::acquire();
    // Replaces and deletes any earlier non-base hook. The new hook keeps its own copy of the
    // clock-buffer flag, so later changes to the member do not reach it.
    FTK_HSSI_UTIL::set_util(new FTK_HSSI_UTIL_TK(m_enable_hssi_to_clkbuf));

    // Symbol lookups are split around the banner; the banner itself shows once per process because
    // its flag is static.
    look_up_symbols_before_banner();
    static bool s_constructor_banner_shown = false;
    ftk_hack_banner(s_constructor_banner_shown, "ftk_module_hssi.cpp", __LINE__, "the HSSI team",
                    "a transceiver module that builds its own device and design models");
    look_up_symbols_after_banner();
    // Fills the power-restricted symbol list from the five restricted kinds and builds the
    // pad-by-name map that pad_by_design_name reads.
    finish_construction(FTK_HSSI_POWER_SUPPLY_SYMBOL, m_power_restricted_types, s_power_restricted_elements,
                        m_pad_by_design_name);
    ftk_msg_debug("%s constructor .. DONE", ftk_hssi_prefix.c_str());
}

FTK_MODULE_HSSI::~FTK_MODULE_HSSI() {
    // Unregisters before any cleanup, so the factory can build the next module. The design model
    // is cleaned before the device model.
    ftk_hssi_module_destroyed(this);
    cleanup_design();
    cleanup_device();
    // Swapping with an empty vector releases the capacity, not just the elements.
    VECTOR<FPP_SYMBOL>().swap(m_power_restricted_types);
    m_pad_by_design_name.clear();
    // Removes this module's hook; later get_util calls fall back to the base hook, which answers
    // false.
    FTK_HSSI_UTIL::set_util(nullptr);
    FTK_MODULE_HSSI_SYMBOL_TABLE::release();
}

const std::string& FTK_MODULE_HSSI::name() const {
    static const std::string s_name("FTK_MODULE_HSSI");
    return s_name;
}

const DEV_PAD* FTK_MODULE_HSSI::pad_by_design_name(const std::string& name) const {
    // A name with no entry in the map gives null.
    const auto it = m_pad_by_design_name.find(name);
    return it == m_pad_by_design_name.end() ? nullptr : it->second;
}

bool FTK_MODULE_HSSI::create_device() {
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_device");
    ftk_msg_debug("%s create_device", ftk_hssi_prefix.c_str());
    const bool gpio_only = cfg_is_on(s_gpio_only_setting, false);
    // Route data is loaded only when the die info lacks it, so a second call reuses the loaded
    // data.
    if (!m_die_info->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE)) {
        ftk_msg_debug("%s Loading ROUTE info", ftk_hssi_prefix.c_str());
        m_die_info->load_data(DYGR_DIE_INFO::DATA_ROUTE);
    }
    if (gpio_only) {
        ftk_msg_debug("%s skipped non gpio resource steps", ftk_hssi_prefix.c_str());
    } else {
        // Locations are made first, then cluster locations, then routing for the PLL-channel
        // clusters, then merging resources for the three cluster kinds, then the special
        // locations.
        create_leaf_locations();
        create_clustered_locations();
        create_routing_networks();
        create_lc_pll_channel_cluster_locations();
        create_routing_for_pll_channel_cluster_locations(CDR_PLL_CHANNEL_CLUSTER);
        create_routing_for_pll_channel_cluster_locations(LC_PLL_CHANNEL_CLUSTER);
        create_merging_resource(CDR_PLL_MUX_CLUSTER, false);
        create_merging_resource(CDR_PLL_CHANNEL_CLUSTER, false);
        create_merging_resource(LC_PLL_CHANNEL_CLUSTER, false);
        create_special_locations_for_pcie_hip();
        create_special_locations_for_xn_restrictions();
        create_routing_xn_attributes();
        create_special_locations_for_power_restrictions();
    }
    static bool s_create_device_banner_shown = false;
    ftk_hack_banner(s_create_device_banner_shown, "ftk_module_hssi.cpp", __LINE__, "the HSSI team",
                    "transceiver locations that need no GPIO resources of their own");
    // Runs in GPIO-only mode too; create_device reports true in every case.
    add_gpio_resource_to_non_hssi_pads();
    ftk_msg_debug("%s create_device .. DONE", ftk_hssi_prefix.c_str());
    return true;
}

bool FTK_MODULE_HSSI::create_design() {
    // Read once per process on purpose: every compile of the process keeps the first value.
    static const bool s_duplicate_bonded_tx_plls = cfg_is_on("ftk_module_hssi_duplicate_bonded_tx_plls", false);
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::create_design");
    ftk_msg_debug("%s create_design", ftk_hssi_prefix.c_str());
    // Cells of an earlier operation's design are gone.
    m_aux_copy_partners.clear();
    bool result = true;
    if (cfg_is_on(s_gpio_only_setting, false)) {
        ftk_msg_debug("%s skipped non gpio resource steps", ftk_hssi_prefix.c_str());
    } else {
        // The legality checker and merge groups live only for this call. They are built even with
        // merging off, but are filled with atoms only when merging is on.
        CUT_TORVIK_HSSI_MERGE_LEGALITY merge_legality;
        FTK_MERGE_ATOM_GROUPS merge_groups("HSSI", &merge_legality, FTK_HSSI_MERGEABLE_ELEMENT_TYPES,
                                           FTK_HSSI_MERGEABLE_ELEMENT_TYPES + FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT, 1);
        collect_hssi_atoms();
        // Atoms are collected a second time after duplication, so the later steps see the changed
        // netlist.
        if (s_duplicate_bonded_tx_plls) {
            duplicate_bonded_tx_plls();
            collect_hssi_atoms();
        }
        if (m_enable_merging) merge_groups.add_atoms_from_design(m_fitcc_design);
        // Clustered and linked cells are built only if the leaf cells succeeded.
        result = create_leaf_cells(merge_groups) && create_clustered_and_linked_cells(merge_groups);
        if (result && m_enable_merging) {
            // An operation that survived an earlier periphery operation is used as built.
            if (FTK_HSSI_RECONFIG_OP::get_op() == nullptr) {
                FTK_HSSI_RECONFIG_OP::create();
                // The build result decides whether SNMM interface requirements are added and
                // whether the GPIO steps below run.
                result = FTK_HSSI_RECONFIG_OP::get_op()->build(m_env);
            }
            if (result) create_snmm_interface_requirements();
        }
    }
    static bool s_create_design_banner_shown = false;
    ftk_hack_banner(s_create_design_banner_shown, "ftk_module_hssi.cpp", __LINE__, "the HSSI team",
                    "GPIO requirements that the I/O module sets itself");
    // These steps also run in GPIO-only mode, but only after earlier success. Each step runs only
    // if the one before returned true.
    if (result)
        result = add_gpio_requirement_to_non_hssi_pads() && remove_gpio_requirement_from_hssi_pads() &&
                 apply_duplicated_atom_location_constraints();
    ftk_msg_debug("%s create_design .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

bool FTK_MODULE_HSSI::post_process_legal_placement() {
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_fixup_control_plane_bonding =
        cfg_is_on("ftk_module_hssi_enable_fixup_netlist_for_control_plane_bonding", true);
    static const bool s_compute_tx_deskew = cfg_is_on("ftk_module_hssi_compute_clk_divtx_deskew", true);
    FTK_PROFILE_BIN bin("FTK_MODULE_HSSI::post_process_legal_placement");
    ftk_msg_debug("%s post_process_legal_placement", ftk_hssi_prefix.c_str());

    // Clock-input and output-port rotations are fixed before control-plane bonding, in that fixed
    // order.
    fixup_netlist_for_clock_input_rotation();
    fixup_netlist_for_output_port_rotation();
    bool bonding_fixed = true;
    // When the bonding fix-up is switched off, it counts as done, so deskew can still be computed.
    if (s_fixup_control_plane_bonding) bonding_fixed = fixup_netlist_for_control_plane_bonding();
    // With an SNMM-related cell unplaced the netlist is left for a later placement: no
    // fix-up, merge or reconfiguration work, and the operation lives on.
    const bool snmm_cells_placed = check_if_all_snmm_related_cells_are_placed();
    if (snmm_cells_placed) fixup_netlist_for_snmm_interface();
    // This setting is read on every call, unlike the static switches above.
    if (cfg_is_on("ftk_module_hssi_enable_power_restrictions", true)) set_voltage_database_entries();
    if (bonding_fixed && s_compute_tx_deskew) compute_tx_deskew_for_control_plane_bonding();

    // A fresh solver is made for the environment's chip entry on each call and destroyed right
    // after solving.
    CUT_HSSI_PARAMETER_SOLVER* solver =
        CUT_HSSI_PARAMETER_SOLVER::create_solver(m_fitcc_design->get_env()->get_chip_db_entry());
    solver->solve(1);
    CUT_HSSI_PARAMETER_SOLVER::destroy_solver(solver);

    // A controller whose rewrite posted an error (184047) fails the stage with it.
    bool reconfig_ok = true;
    // Merging and the reconfiguration work need both merging on and all SNMM-related cells placed.
    // After do_work the operation is destroyed whatever its result; otherwise it survives for a
    // later placement.
    if (m_enable_merging && snmm_cells_placed) {
        merge_atoms_after_placement(nullptr);
        if (FTK_HSSI_RECONFIG_OP* reconfig_op = FTK_HSSI_RECONFIG_OP::get_op()) {
            reconfig_ok = reconfig_op->do_work();
            FTK_HSSI_RECONFIG_OP::destroy_op();
        }
    }
    // The even-location warning is issued on every call, whatever happened above.
    warn_for_lc_plls_placed_on_even_locations();
    // The G3ES check always runs and is combined with the reconfiguration result, so either one
    // failing fails the stage.
    const bool result = check_disabled_re_usage_for_G3ES_2208C() && reconfig_ok;
    ftk_msg_debug("%s post_process_legal_placement .. DONE", ftk_hssi_prefix.c_str());
    return result;
}

// A linear search through three lists: the clock-generation multiplexer inputs, every row of
// bonded clock inputs, and the other clock inputs.
bool FTK_MODULE_HSSI::is_input_clock_port(DB_INPUT_PORT_TYPE port) {
    for (DB_INPUT_PORT_TYPE clock_port : FTK_HSSI_PMA_TX_CGB_CLKCDR_MUX_IPORT_ARRAY) {
        if (clock_port == port) return true;
    }
    for (const auto& row : FTK_HSSI_BONDED_CLK_IPORTS) {
        for (DB_INPUT_PORT_TYPE clock_port : row) {
            if (clock_port == port) return true;
        }
    }
    for (DB_INPUT_PORT_TYPE clock_port : s_other_input_clock_ports) {
        if (clock_port == port) return true;
    }
    return false;
}

bool FTK_MODULE_HSSI::is_hardcoded_hssi_type(DEV_ELEMENT_ENUM element) {
    return ftk_hssi_in_ranges(s_hardcoded_hssi_types, element);
}

// Built once on first call and shared by every caller. Its leaf rules pair the forced leaf flags
// with the hardcoded ranges for ftk_hssi_compute_leaf_elements.
const FTK_HSSI_MODULE_FAMILY& FTK_MODULE_HSSI::family() {
    static const FTK_HSSI_MODULE_FAMILY s_family = {
        FTK_HSSI_SYMBOLS_TK,
        &ftk_hssi_prefix,
        &ftk_hssi_prefix_tab_only,
        ftk_hssi_indent_up,
        ftk_hssi_indent_dn,
        ftk_hssi_find_output_rotation_info,
        FTK_HSSI_CLKBUF_TO_HSSI_PCS_DESTINATION_ARRAY,
        &FTK_HSSI_LOCATION_TABLE,
        []() -> const FTK_HSSI_TX_PLL_SPLIT_TABLE& { return FTK_HSSI_TX_PLL_SPLIT; },
        {s_forced_leaf_flags, s_hardcoded_hssi_types, ""},
    };
    return s_family;
}
