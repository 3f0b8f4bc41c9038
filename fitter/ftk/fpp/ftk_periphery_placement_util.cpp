/*
 * Builds and owns the one periphery placement utility of the process. A file-scope pointer holds
 * it between create_singleton and destroy_singleton, and get_singleton refuses any use before
 * creation. The constructor walks a fixed table of module steps in order and adds each enabled
 * module's factory result to the host's periphery placement environment, keeping pointers to the
 * clocks and YIC modules. It then seeds the placer, fetches the die info, registers itself with
 * the host as the lifecycle utility and creates the I/O bank utility. load_fpp_for_vpr borrows an
 * atom-modification utility for one refresh, propagation and placement pass and gives it back on
 * every exit; free_fpp_after_vpr drops the design and device afterwards.
 */
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"

#include <cstdlib>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_module.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/io/ftk_module_oct.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/acf/acf_variables.h"
#include "host/cfg/cfg.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_env.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_propagate.h"
#include "host/hdb/hdb_option.h"

namespace {

// Set only by create_singleton and cleared by destroy_singleton. FTK_MODULE::util reads it through
// get_singleton, so modules may ask for the utility only inside that window.
FTK_PERIPHERY_PLACEMENT_UTIL* s_singleton = nullptr;

// Handed to the host as the algorithm argument when setup_atom_mod_util creates the
// atom-modification utility.
const int FTK_PP_ALGORITHM = 2;

using FTK_PP_MODULE_FACTORY = FPP_MODULE* (*)(DEV_FAMILY_ENUM family);

// Tells the constructor which created module to remember: the clocks module for get_clocks_module
// and tell_settings_behind_failure, and the YIC module for m_yic_module. Modules with any other
// role are only handed to the host.
enum FTK_PP_MODULE_ROLE { FTK_PP_ROLE_OTHER, FTK_PP_ROLE_CLOCKS, FTK_PP_ROLE_YIC };

// One step of the module creation. A step without a setting always runs; a family
// step refuses families outside the three; a step without a factory names the module
// whose subsystem is not part of the library yet.
struct FTK_PP_MODULE_STEP {
    // Switch read with cfg_is_on, defaulting to on. Null means the step has no switch.
    const char* setting;
    // When set and the internal family is not in s_fpp_families, the constructor raises an
    // internal error rather than skipping the step.
    bool family_specific;
    FTK_PP_MODULE_ROLE role;
    // Used only in the debug line printed when the factory is null.
    const char* module_names;
    // Receives the internal family code. A null result means no module was made, and the
    // constructor moves on to the next step.
    FTK_PP_MODULE_FACTORY factory;
};

// The I/O module comes first: later modules look its symbols up by name; the clock
// module right after it.
const FTK_PP_MODULE_STEP s_module_steps[] = {
    {nullptr, false, FTK_PP_ROLE_OTHER, "FTK_MODULE_IO",
     [](DEV_FAMILY_ENUM) -> FPP_MODULE* { return ftk_create_io_module(); }},
    {"ftk_periphery_placement_module_clocks_enable", false, FTK_PP_ROLE_CLOCKS, "FTK_MODULE_CLOCKS",
     [](DEV_FAMILY_ENUM) -> FPP_MODULE* { return ftk_create_clocks_module(); }},
    {"ftk_periphery_placement_module_hssi_enable", true, FTK_PP_ROLE_OTHER, "FTK_MODULE_HSSI",
     [](DEV_FAMILY_ENUM family) -> FPP_MODULE* { return ftk_create_hssi_module(family); }},
    {"ftk_periphery_placement_module_lvds_enable", true, FTK_PP_ROLE_OTHER, "FTK_MODULE_LVDS",
     [](DEV_FAMILY_ENUM family) -> FPP_MODULE* { return ftk_create_lvds_module(family); }},
    {"ftk_periphery_placement_module_mint_enable", false, FTK_PP_ROLE_OTHER, "FTK_MODULE_MINT",
     [](DEV_FAMILY_ENUM) -> FPP_MODULE* { return ftk_create_mint_module(); }},
    // Bound to the memory-interface module made by the step before.
    {"ftk_periphery_placement_module_mint_enable", false, FTK_PP_ROLE_OTHER, "FTK_MODULE_MINT_PHYCLK",
     [](DEV_FAMILY_ENUM family) -> FPP_MODULE* { return ftk_create_mint_phyclk_module(family); }},
    {nullptr, true, FTK_PP_ROLE_OTHER, "FTK_MODULE_OCT",
     [](DEV_FAMILY_ENUM) -> FPP_MODULE* { return ftk_create_oct_module(); }},
    {"ftk_periphery_placement_module_yic_enable", false, FTK_PP_ROLE_YIC, "FTK_MODULE_YIC",
     [](DEV_FAMILY_ENUM) -> FPP_MODULE* { return ftk_create_yic_module(); }},
};

// ftk_pp_is_fpp_family scans this list, so a family added here is accepted by every
// family-specific step at once.
const DEV_FAMILY_ENUM s_fpp_families[] = {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL, DEV_FAMILY_TORVIK};

bool ftk_pp_is_fpp_family(DEV_FAMILY_ENUM family) {
    for (DEV_FAMILY_ENUM known : s_fpp_families) {
        if (known == family) return true;
    }
    return false;
}

}  // namespace

// A second call raises an internal error instead of replacing the live instance, because the host
// and the modules still hold the old pointer.
void FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() {
    FTK_IE_UNLESS_TEXT(s_singleton == nullptr,
                       "FTK_PERIPHERY_PLACEMENT_UTIL is a singleton class.  Do not call "
                       "FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() multiple times");
    s_singleton = new FTK_PERIPHERY_PLACEMENT_UTIL();
    FTK_IE_UNLESS(s_singleton);
}

FTK_PERIPHERY_PLACEMENT_UTIL* FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() {
    FTK_IE_UNLESS_TEXT(s_singleton != nullptr,
                       "Need to call FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() before singleton can be used");
    return s_singleton;
}

bool FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() { return s_singleton != nullptr; }

// The option text is read as base 10, so "42" gives 42, and text that starts with no digits gives
// 0. A missing option gives 1.
unsigned FTK_PERIPHERY_PLACEMENT_UTIL::project_seed(FITCC_ENV* env) {
    const HDB_INT_OPTION* seed_option =
        HDB_INT_OPTION::get_int_option(env->get_cmp()->get_option_interface(), ACF_FITTER_SEED);
    if (seed_option == nullptr) return 1;
    return static_cast<unsigned>(std::strtol(seed_option->get_value_str_for_internal_read(), nullptr, 10));
}

// Does nothing when no instance exists, so repeated calls are allowed.
void FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton() {
    if (s_singleton == nullptr) return;
    delete s_singleton;
    s_singleton = nullptr;
}

// m_rdb_table is built from m_env, which has a value here only because m_env is declared before it
// in the class; reordering those fields would hand the table an uninitialized pointer.
FTK_PERIPHERY_PLACEMENT_UTIL::FTK_PERIPHERY_PLACEMENT_UTIL()
    : m_env(FITCC_ENV::s_env),
      m_fitcc_design(nullptr),
      m_fitcc_device(nullptr),
      m_fpp(nullptr),
      m_die_info(nullptr),
      m_amm_atom_mod_util(nullptr),
      m_rdb_table(m_env),
      m_clocks_module(nullptr),
      m_yic_module(nullptr),
      m_io_bank_util(nullptr),
      m_second_placement_requested(false),
      m_pennark_cleanup_done(false) {
    FTK_IE_UNLESS(m_env != NULL);
    m_fpp = m_env->get_fpp_env();
    FTK_IE_UNLESS(m_fpp != NULL);
    m_fitcc_design = m_env->get_design();
    FTK_IE_UNLESS(m_fitcc_design != NULL);
    m_fitcc_device = m_env->get_device();
    FTK_IE_UNLESS_TEXT(m_fitcc_device != NULL, "m_fitcc_device!= NULL");

    // The base family must carry the pre-fitter FPP trait, and this is checked before any module
    // is created.
    FTK_IE_UNLESS_TEXT(DEV_FAMILY_MANAGER().test_trait_of(m_env->get_base_family_code(),
                                                          DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT),
                       "DEV_FAMILY_MANAGER().test_trait_of(m_env->get_base_family_code(), "
                       "DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT)");

    const DEV_FAMILY_ENUM family = m_env->get_internal_family_code();
    // Steps run in table order, so the I/O module is added before the modules that look up its
    // symbols.
    for (const FTK_PP_MODULE_STEP& step : s_module_steps) {
        // A step is skipped only when its switch is explicitly off. The two MINT steps share one
        // switch, so they are enabled and disabled together.
        if (step.setting != nullptr && !cfg_is_on(step.setting, true)) continue;
        // The OCT step has no switch and is family-specific, so a family outside the list always
        // reaches this error, even when the HSSI and LVDS switches are off.
        if (step.family_specific && !ftk_pp_is_fpp_family(family)) FTK_IE("Unexepected family in FTK initialization");
        if (step.factory == nullptr) {
            ftk_msg_debug("%s not available: skipped", step.module_names);
            continue;
        }
        FPP_MODULE* module = step.factory(family);
        // A factory whose family module is not part of the library yet said so and made none.
        if (module == nullptr) continue;
        m_fpp->add_module(module);
        // Each role appears once in the table, so each pointer is set at most once.
        if (step.role == FTK_PP_ROLE_CLOCKS) m_clocks_module = module;
        if (step.role == FTK_PP_ROLE_YIC) m_yic_module = module;
    }

    // With fpp_randomize off, set_seed is never called and the host keeps its own seed.
    if (cfg_is_on("fpp_randomize", true)) m_fpp->set_seed(project_seed(m_env));

    // The die info comes from the host's current device, not from m_fitcc_device.
    DEV_DEVICE* dev_device = DMGR_UTILITY::get_current_device();
    FTK_IE_UNLESS(dev_device != NULL);
    DEV_DIE_INFO* ddi = dev_device->get_die_info();
    FTK_IE_UNLESS(ddi != NULL);
    m_die_info = ddi->get_dygr_die_info();
    FTK_IE_UNLESS(m_die_info != NULL);

    m_second_placement_requested = false;

    // Raises an internal error if another lifecycle utility is already registered. Once
    // registered, this object's load_fpp_for_vpr and free_fpp_after_vpr overrides become the
    // host's lifecycle utility.
    FTK_IE_UNLESS(FMAIN_ENV::get_fpp_lifecycle_util() == NULL);
    FMAIN_ENV::set_fpp_lifecycle_util(this);

    // Owned by this object: refresh_fpp_env reinitializes it whenever the device stamp changes,
    // and the destructor cleans it up and deletes it.
    m_io_bank_util = new FTK_IO_BANK_UTIL();
}

// The operations call this after a failure. The clock limits are told only when the clocks step
// created a module; the cast relies on the clocks-role module coming from
// ftk_create_clocks_module.
void FTK_PERIPHERY_PLACEMENT_UTIL::tell_settings_behind_failure() {
    if (m_clocks_module != nullptr) static_cast<FTK_MODULE_CLOCKS*>(m_clocks_module)->tell_limits_kept();
    ftk_tell_walk_budgets_below_default();
}

FTK_PERIPHERY_PLACEMENT_UTIL::~FTK_PERIPHERY_PLACEMENT_UTIL() {
    // The host must not call back into a deleted utility.
    if (FMAIN_ENV::get_fpp_lifecycle_util() == this) FMAIN_ENV::set_fpp_lifecycle_util(nullptr);
    // Calls cleanup before delete, the same pair refresh_fpp_env uses before it reinitializes the
    // bank utility.
    if (m_io_bank_util != nullptr) {
        m_io_bank_util->cleanup();
        delete m_io_bank_util;
        m_io_bank_util = nullptr;
    }
}

// Precondition: no utility is held. Calling setup twice without destroy_atom_mod_util in between
// raises an internal error. The new utility records its modifications in m_rdb_table.
void FTK_PERIPHERY_PLACEMENT_UTIL::setup_atom_mod_util() {
    FTK_IE_UNLESS(m_amm_atom_mod_util == NULL);
    m_amm_atom_mod_util = m_env->create_atom_mod_utility_for_algorithm(FTK_PP_ALGORITHM, &m_rdb_table, false);
    FTK_IE_UNLESS(m_amm_atom_mod_util != NULL);
}

// Modules call this while an operation runs. Outside setup_atom_mod_util and destroy_atom_mod_util
// it raises an internal error.
AMM_ATOM_MOD_UTILITY* FTK_PERIPHERY_PLACEMENT_UTIL::get_amm_atom_mod_utility() const {
    FTK_IE_UNLESS_TEXT(m_amm_atom_mod_util != nullptr,
                       "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint propagation & "
                       "placement)");
    return m_amm_atom_mod_util;
}

// m_rdb_table is flushed even when no utility was held, so a call with nothing to free still
// clears the record.
void FTK_PERIPHERY_PLACEMENT_UTIL::destroy_atom_mod_util() {
    if (m_amm_atom_mod_util != nullptr) {
        m_env->free_atom_mod_utility_for_algorithm(m_amm_atom_mod_util);
        m_amm_atom_mod_util = nullptr;
    }
    m_rdb_table.flush();
}

// Reports only whether the host environment currently has a design.
bool FTK_PERIPHERY_PLACEMENT_UTIL::setup_non_module_data_structures() { return m_fpp->get_design() != nullptr; }

// Compares the host's device stamp before and after the refresh. When it changes, the I/O bank
// utility is rebuilt for the new device, even if the refresh itself failed. The refresh result is
// returned unchanged.
bool FTK_PERIPHERY_PLACEMENT_UTIL::refresh_fpp_env() {
    const int stamp = m_fpp->m_device_stamp;
    const bool result = m_fpp->refresh_fpp_env();
    if (m_fpp->m_device_stamp != stamp) {
        m_io_bank_util->cleanup();
        m_io_bank_util->initalize(m_fpp->get_device());
    }
    return result;
}

// Raises an internal error without a device. Otherwise it only reports whether a design exists.
bool FTK_PERIPHERY_PLACEMENT_UTIL::perform_post_fit_netlist_modifications() {
    FPP_DEVICE* fpp_device = m_fpp->get_device();
    FTK_IE_UNLESS(fpp_device != 0);
    return m_fpp->get_design() != nullptr;
}

bool FTK_PERIPHERY_PLACEMENT_UTIL::load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT context) {
    dump_atom_netlist("fpp_dump_netlist_before_vpr", "before_vpr", 0);
    m_fpp->set_context(context);
    // The design stages may edit the netlist (the memory interface clones atoms) in this
    // refresh as in any other.
    FTK_ATOM_MOD_UTIL_SCOPE lent(this);
    setup_atom_mod_util();
    if (!refresh_fpp_env()) {
        destroy_atom_mod_util();
        return false;
    }
    FPP_DEVICE* device = m_fpp->get_device();
    FPP_DESIGN* design = m_fpp->get_design();
    if (device == nullptr || design == nullptr) {
        destroy_atom_mod_util();
        return false;
    }

    // Static, so the banner prints once per process.
    static bool was_printed = false;
    ftk_hack_banner(was_printed, "ftk_periphery_placement_util.cpp", __LINE__, "the FPP team",
                    "a periphery placement that the core placer keeps");

    load_cell_constraints_from_netlist();
    dump_fpp_netlists("fpp_dump_netlist_before_vpr", "before_vpr_prep", device, design, 0);
    // Without the periphery placement of the preparation this is the periphery's first
    // placement, and a failure is the design's, which the placer has already explained.
    const bool first_placement = cfg_is_on("dr_skip_fpp", false);
    if (!fpp_propagate_constraints(design, device, true)) {
        if (first_placement) {
            destroy_atom_mod_util();
            return false;
        }
        FTK_IE("The periphery placer encountered a problem due to difficult routing constraints. Please try changing "
               "the seed to work around this.");
    }
    if (!fpp_std_place(design, device, true)) {
        if (first_placement) {
            destroy_atom_mod_util();
            return false;
        }
        FTK_IE("fpp_std_place(fpp_design, fpp_device)");
    }
    dump_fpp_netlists("fpp_dump_netlist_before_vpr", "before_vpr", device, design, 0);
    // Raises an internal error if any cell is still unplaced, before the utility is given back.
    assert_all_cells_placed();
    destroy_atom_mod_util();
    return true;
}

// Dumps only when the caller asks and fpp_always_rebuild_design_device is on. The design is
// deleted before the device.
void FTK_PERIPHERY_PLACEMENT_UTIL::free_fpp_after_vpr(bool dump) {
    if (dump && cfg_is_on("fpp_always_rebuild_design_device", false)) {
        dump_fpp_netlists("fpp_dump_netlist_after_vpr", "after_vpr", m_fpp->get_device(), m_fpp->get_design(), 0);
    }
    m_fpp->delete_design();
    m_fpp->delete_device();
}

// Every module shares the singleton, so calling this before create_singleton raises an internal
// error.
FTK_PERIPHERY_PLACEMENT_UTIL* FTK_MODULE::util() const { return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton(); }
