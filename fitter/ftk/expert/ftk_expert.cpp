/*
 * Sets up and tears down the fitter's family-specific services. Construction applies per-family
 * INI overrides for keys the user left unset, then creates and registers each host service the
 * host does not yet hold, driven by the service table. create_and_initialize_utilities reads the
 * user I/O settings and runs OCT manager setup, I/O-standard promotion, I/O legality and
 * periphery-placement setup in an order chosen by config switches. io_smart_recompile installs the
 * family's location listener before running that same setup. fitter_post_cleanup deletes and
 * unregisters the services, in the cleanup table's order and then one by one.
 */
#include "fitter/ftk/expert/ftk_expert.h"

#include <span>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_complement_pin_utils.h"
#include "fitter/ftk/logic/ftk_ram_enable_conversion_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_block_check.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cdb_ff_atoms.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_modal.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_lut_ram_utility.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fitcc_pdc_utility.h"
#include "host/fitcc/fitcc_register_packing_hints_for_vpr.h"
#include "host/fitcc/fmain_clock_insertion_util.h"
#include "host/fitcc/fmain_env.h"
#include "host/foct/foct_oct_mgr.h"
#include "host/fsac/fsac_atom_utils.h"
#include "host/fsac/fsac_clkbuf.h"
#include "host/fsac/fsac_device_migration_constraints.h"
#include "host/fsac/fsac_gnd_lcell_manager.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/fsac/fsac_post_fit_netlist_adjust_op.h"
#include "host/fsac/fsac_ram_enable_conversion_util.h"
#include "host/fsac/fsac_ram_merge.h"
#include "host/gen/gen_profile_bins.h"

namespace {

void ftk_expert_create_pp_util() {
    // The singleton is created first and then read back; a null read-back raises an internal
    // error.
    FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
    FTK_PERIPHERY_PLACEMENT_UTIL* pp_util = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    FTK_IE_UNLESS(pp_util);
}

bool ftk_expert_do_auto_promote_io_std(bool first, bool second) {
    // An internal error follows when the singleton does not exist yet, so the periphery placement
    // utility must be created before any promotion.
    FTK_PERIPHERY_PLACEMENT_UTIL* pp_util =
        FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created() ? FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton() : nullptr;
    FTK_IE_UNLESS(pp_util != NULL);
    return pp_util->do_auto_promote_io_std(first, second);
}

void ftk_expert_create_ram_enable_conversion_util() { FTK_RAM_ENABLE_CONVERSION_UTIL::create_utility(); }

// Written once per process per banner flag.
void ftk_expert_hack_banner(bool& shown, int line, const char* author, const char* fix_by) {
    ftk_hack_banner(shown, "ftk_expert.cpp", line, author, fix_by);
}

template <class T, T* (*GET)()>
bool ftk_is_registered() {
    // A service counts as registered when the host's getter returns non-null.
    return GET() != nullptr;
}

// Withdraws the registration, then deletes what was registered.
template <class T, T* (*GET)(), void (*SET)(T*)>
void ftk_delete_registered() {
    if (T* held = GET()) {
        // Clearing the registration first means the getter already returns null while the object's
        // destructor runs.
        SET(nullptr);
        delete held;
    }
}

// A host service the expert provides when the host holds none.
struct FTK_EXPERT_SERVICE {
    // The constructor checks this before calling m_create, so a service the host already holds is
    // kept and never replaced.
    bool (*m_is_registered)();
    // Creates the service and registers it (or lets it register itself); returns it.
    const void* (*m_create)(FITCC_ENV* env);
    // Internal error when the creation yields nothing; null: not checked.
    const char* m_null_check;
};

// The constructor walks the rows in this order. Rows with a null m_null_check get no check on what
// their creation returned.
const FTK_EXPERT_SERVICE s_expert_services[] = {
    {ftk_is_registered<FSAC_RAM_PACKING_CHECK_BODY, &FMAIN_ENV::get_fmain_ram_packer>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_RAM_PACKING_CHECK_BODY* ram_packing_check = new FSAC_RAM_PACKING_CHECK_BODY(env);
         FMAIN_ENV::set_fmain_ram_packer(ram_packing_check);
         return ram_packing_check;
     },
     "ram_packing_check != 0"},
    {ftk_is_registered<FSAC_MERGE_RAM_OP_BODY, &FMAIN_ENV::get_fmain_ram_merger>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_MERGE_RAM_OP_BODY* merge_ram_op = nullptr;
         // The switch is on by default and chooses which merger class is built. Both are
         // registered through the same base pointer, so the getter and the cleanup treat them
         // alike.
         if (cfg_is_on("fitter_use_new_ram_merger", true)) {
             merge_ram_op = new FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY(env, true);
         } else {
             merge_ram_op = new FSAC_MERGE_RAM_OP_BODY(env, true);
         }
         FMAIN_ENV::set_fmain_ram_merger(merge_ram_op);
         return merge_ram_op;
     },
     "merge_ram_op != 0"},
    {ftk_is_registered<FSAC_CLKBUF_FIX_ATOM_NETLIST, &FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_CLKBUF_FIX_ATOM_NETLIST* clkbuf_fix_atom_netlist = new FSAC_CLKBUF_FIX_ATOM_NETLIST(env);
         FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist(clkbuf_fix_atom_netlist);
         return clkbuf_fix_atom_netlist;
     },
     "clkbuf_fix_atom_netlist != 0"},
    {ftk_is_registered<FSAC_GND_LCELL_MANAGER, &FMAIN_ENV::get_fmain_gnd_lcell_manager>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_GND_LCELL_MANAGER* gnd_lcell_manager = new FSAC_GND_LCELL_MANAGER(env);
         FMAIN_ENV::set_fmain_gnd_lcell_manager(gnd_lcell_manager);
         return gnd_lcell_manager;
     },
     "gnd_lcell_manager != 0"},
    {ftk_is_registered<FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY, &FMAIN_ENV::get_fmain_device_migration_constraints_util>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY* device_migration_constraints_util =
             new FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY(env);
         FMAIN_ENV::set_fmain_device_migration_constraints_util(device_migration_constraints_util);
         return device_migration_constraints_util;
     },
     "device_migration_constraints_util != 0"},
    {ftk_is_registered<FSAC_ATOM_NETLIST_MOD_UTIL, &FMAIN_ENV::get_fmain_atom_netlist_mod_util>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_ATOM_NETLIST_MOD_UTIL* atom_netlist_mod_util = new FSAC_ATOM_NETLIST_MOD_UTIL(env);
         FMAIN_ENV::set_fmain_atom_netlist_mod_util(atom_netlist_mod_util);
         return atom_netlist_mod_util;
     },
     "atom_netlist_mod_util != 0"},
    {ftk_is_registered<FSAC_VPR_CLKBUF_UTILITY, &FMAIN_ENV::get_fmain_vpr_clkbuf_utility>,
     [](FITCC_ENV*) -> const void* {
         // This is a shared instance rather than a new object. For that reason, cleanup clears its
         // registration and calls destroy_instance instead of deleting it, and it is not listed
         // among the deleted services.
         FSAC_VPR_CLKBUF_UTILITY* vpr_clkbuf_utility = FSAC_VPR_CLKBUF_UTILITY::get_instance();
         FMAIN_ENV::set_fmain_vpr_clkbuf_utility(vpr_clkbuf_utility);
         return vpr_clkbuf_utility;
     },
     nullptr},
    {ftk_is_registered<FITCC_LUT_RAM_UTILITY, &FMAIN_ENV::get_lut_ram_utility>,
     [](FITCC_ENV*) -> const void* {
         // The argument is 0 when the switch is on and 6 otherwise. The lambda registers nothing
         // itself.
         const bool full_dout_regpack = cfg_is_on("fitter_enable_full_opportunistic_dout_regpack_for_lutram", false);
         return FITCC_LUT_RAM_UTILITY::create_utility(full_dout_regpack ? 0 : 6);
     },
     nullptr},
    {ftk_is_registered<FSAC_RAM_ENABLE_CONVERSION_UTIL, &FMAIN_ENV::get_ram_enable_conversion_util>,
     [](FITCC_ENV*) -> const void* {
         ftk_expert_create_ram_enable_conversion_util();
         // Returns whatever is registered after creation, which is null if create_utility
         // registered nothing.
         return FMAIN_ENV::get_ram_enable_conversion_util();
     },
     nullptr},
    {ftk_is_registered<FSAC_POST_FIT_NETLIST_ADJUST_OP, &FMAIN_ENV::get_post_fit_netlist_adjust_interface>,
     [](FITCC_ENV* env) -> const void* {
         FSAC_POST_FIT_NETLIST_ADJUST_OP* post_fit_netlist_adjust = new FSAC_POST_FIT_NETLIST_ADJUST_OP(env);
         FMAIN_ENV::set_post_fit_netlist_adjust_interface(post_fit_netlist_adjust);
         return post_fit_netlist_adjust;
     },
     nullptr},
};

// Services the clean-up deletes, whoever created them, in this order.
void (*const s_cleanup_services[])() = {
    ftk_delete_registered<FSAC_RAM_PACKING_CHECK_BODY, &FMAIN_ENV::get_fmain_ram_packer,
                          &FMAIN_ENV::set_fmain_ram_packer>,
    ftk_delete_registered<FSAC_MERGE_RAM_OP_BODY, &FMAIN_ENV::get_fmain_ram_merger, &FMAIN_ENV::set_fmain_ram_merger>,
    ftk_delete_registered<FSAC_CLKBUF_FIX_ATOM_NETLIST, &FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist,
                          &FMAIN_ENV::set_fmain_clkbuf_fix_atom_netlist>,
    ftk_delete_registered<FSAC_GND_LCELL_MANAGER, &FMAIN_ENV::get_fmain_gnd_lcell_manager,
                          &FMAIN_ENV::set_fmain_gnd_lcell_manager>,
    ftk_delete_registered<FMAIN_CLOCK_INSERTION_UTIL, &FMAIN_ENV::get_fmain_clock_insertion_util,
                          &FMAIN_ENV::set_fmain_clock_insertion_util>,
    ftk_delete_registered<FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY,
                          &FMAIN_ENV::get_fmain_device_migration_constraints_util,
                          &FMAIN_ENV::set_fmain_device_migration_constraints_util>,
    ftk_delete_registered<FSAC_ATOM_NETLIST_MOD_UTIL, &FMAIN_ENV::get_fmain_atom_netlist_mod_util,
                          &FMAIN_ENV::set_fmain_atom_netlist_mod_util>,
};

// INI hacks: overrides of settings (the INI file's keys) the user left unset, per family group.
struct FTK_INI_HACK {
    // m_key names an INI key, and m_on is the value forced on it when the user left it unset.
    const char* m_key;
    bool m_on;
};

const FTK_INI_HACK s_mirtel_ini_hacks[] = {
    {"fitter_enable_mirtel_device_hacks", true},
    {"ftk_periphery_placement_module_hssi_enable", false},
    {"ftk_periphery_placement_module_lvds_enable", false},
    {"ftk_periphery_placement_module_oct_enable", false},
    {"ftk_periphery_placement_module_mint_enable", false},
};

const FTK_INI_HACK s_dralen_ini_hacks[] = {
    {"ftk_run_auto_promote_io_std_before_io_legality", false},
    {"enable_sin_legality_checker", false},
    {"ftk_skip_power_down", true},
    {"fiomgr_enable_early_iobank_assignment_check", false},
};

const DEV_FAMILY_ENUM s_mirtel_families[] = {DEV_FAMILY_MIRTEL};
// Mirtel is in both lists, so a Mirtel compile applies both groups. The two hack lists share no
// key, so neither group's overrides block the other's.
const DEV_FAMILY_ENUM s_dralen_families[] = {DEV_FAMILY_MIRTEL, DEV_FAMILY_DRALEN};

// Printed as debug messages each time the group applies.
const char* const s_mirtel_todo_lines[] = {
    "TODO: ~~~ MIRTEL ~~~ Mirtel compiles run with INI overrides until its periphery modules are ready.",
    "TODO: ~~~ MIRTEL ~~~ Only keys the user left unset are overridden.",
    "TODO: ~~~ MIRTEL ~~~ Remove these overrides when Mirtel joins the Dralen flow.",
};

const char* const s_dralen_todo_lines[] = {
    "TODO: ~~~ DRALEN ~~~ Dralen and Mirtel compiles run with INI overrides of the Torvik defaults.",
    "TODO: ~~~ DRALEN ~~~ Only keys the user left unset are overridden.",
    "TODO: ~~~ DRALEN ~~~ Remove these overrides when the Dralen flow matches Torvik's.",
};

// Set once the Mirtel banner is written; it is file-level, so it persists across compiles in one
// process.
bool s_mirtel_ini_hack_banner_shown = false;

struct FTK_INI_HACK_GROUP {
    std::span<const DEV_FAMILY_ENUM> m_families;
    // m_master_key is the config switch that enables the whole group, read with m_master_default
    // as its default: off for Mirtel, on for Dralen.
    const char* m_master_key;
    bool m_master_default;
    bool* m_banner_shown;  // null: the group has no hack banner
    std::span<const char* const> m_todo_lines;
    std::span<const FTK_INI_HACK> m_hacks;
};

// Mirtel takes its own rows first, then the Dralen rows.
const FTK_INI_HACK_GROUP s_ini_hack_groups[] = {
    {s_mirtel_families, "ftk_expert_mirtel_enable_ini_hacks", false, &s_mirtel_ini_hack_banner_shown,
     s_mirtel_todo_lines, s_mirtel_ini_hacks},
    {s_dralen_families, "ftk_expert_dralen_enable_ini_hacks", true, nullptr, s_dralen_todo_lines,
     s_dralen_ini_hacks},
};

// Linear search of a short list; an empty list matches no family.
bool ftk_is_family_in(std::span<const DEV_FAMILY_ENUM> families, DEV_FAMILY_ENUM code) {
    for (DEV_FAMILY_ENUM family : families) {
        if (family == code) return true;
    }
    return false;
}

// The host's modal registers of each family group report every location set to the
// compiler utilities, which update the register's mode.
struct FTK_LOCATION_LISTENER {
    DEV_FAMILY_ENUM m_family;
    void (*m_install)(CDB_LOCATION_LISTENER);
};

// Mirtel installs the Dralen register's listener. Matching uses the base family code, and the
// first matching row wins.
const FTK_LOCATION_LISTENER s_location_listeners[] = {
    {DEV_FAMILY_DRALEN, CDB_ATOM_DRALEN_FF::set_location_listener},
    {DEV_FAMILY_MIRTEL, CDB_ATOM_DRALEN_FF::set_location_listener},
    {DEV_FAMILY_TORVIK, CDB_ATOM_TORVIK_FF::set_location_listener},
};

// The variables an I/O smart recompile processes, in the order the user sees them.
const ACF_VARIABLE_TYPE_ENUM s_io_smart_recompile_variables[] = {
    ACF_IO_STANDARD,        ACF_CURRENT_STRENGTH, ACF_SLEW_RATE, ACF_INPUT_TERMINATION,
    ACF_OUTPUT_TERMINATION, ACF_WEAK_PULL_UP,     ACF_BUS_HOLD,
};

}  // namespace

void ftk_set_ini_hacks(DEV_FAMILY_ENUM code) {
    for (const FTK_INI_HACK_GROUP& group : s_ini_hack_groups) {
        // A group applies only when the family is listed and its master switch is on.
        if (!ftk_is_family_in(group.m_families, code)) continue;
        if (!cfg_is_on(group.m_master_key, group.m_master_default)) continue;
        if (group.m_banner_shown != nullptr) {
            ftk_expert_hack_banner(*group.m_banner_shown, __LINE__, "the family expert",
                                   "the Mirtel production release");
        }
        for (const char* line : group.m_todo_lines) ftk_msg_debug("%s", line);
        for (const FTK_INI_HACK& hack : group.m_hacks) {
            // A key whose current value is non-empty is treated as user-set and left alone. For
            // example, on a Dralen compile with enable_sin_legality_checker unset, the key is set
            // off and the debug line "INI HACK enable_sin_legality_checker=OFF" is written.
            if (cfg_get_value(hack.m_key)[0] != '\0') continue;
            if (hack.m_on) {
                ftk_msg_debug("\t INI HACK %s=ON", hack.m_key);
                cfg_set_on(hack.m_key);
            } else {
                ftk_msg_debug("\t INI HACK %s=OFF", hack.m_key);
                cfg_set_off(hack.m_key);
            }
        }
    }
}

FTK_EXPERT::FTK_EXPERT(FITCC_ENV* env) : m_env(env), m_family(env->get_internal_family_code()) {
    // The overrides are applied before any service is created, so config reads made during
    // creation already see them.
    ftk_set_ini_hacks(m_family);
    for (const FTK_EXPERT_SERVICE& service : s_expert_services) {
        if (service.m_is_registered()) continue;
        const void* created = service.m_create(m_env);
        // Only rows that name a check turn a null creation into an internal error carrying that
        // text.
        if (service.m_null_check != nullptr) FTK_IE_UNLESS_TEXT(created != nullptr, service.m_null_check);
    }
}

void FTK_EXPERT::set_location_listener() const {
    // Reads the base family code from the global environment, not m_family, which holds the
    // internal code.
    const DEV_FAMILY_ENUM family = FITCC_ENV::s_env->get_base_family_code();
    for (const FTK_LOCATION_LISTENER& listener : s_location_listeners) {
        if (listener.m_family == family) {
            listener.m_install(cut_modal_update_mode_on_location_set);
            return;
        }
    }
    // Reached only when no row matches the base family.
    FTK_IE("Unknown family");
}

bool FTK_EXPERT::create_and_initialize_utilities() const {
    // A memory interface on a part without the blocks it needs is the user's choice of
    // part; the periphery models would find nothing to build for it. The checks post.
    const bool blocks_found = ftk_mint_check_atoms_have_blocks(m_env);
    // blocks_found is computed first, so both checks always run and post their messages before
    // either can end the method. This return happens before the profile bin is opened, so it needs
    // no close.
    if (!ftk_mint_check_phy_bits_reach_one_pin(m_env) || !blocks_found) return false;
    GEN_PROFILE_BINS::open("FTK", "Init Periphery Placement Utility", FTK_PROFILE_LEVEL);
    // Read once per process on purpose: every compile of the process keeps the first values.
    static const bool s_enable_all_prefit_ops = cfg_is_on("ftk_enable_all_prefit_ops", true);
    static const bool s_foct_oct_placer = cfg_is_on("foct_oct_placer", true);
    static const bool s_early_promotion = cfg_is_on("ftk_run_auto_promote_io_std_before_io_legality", false);
    static const bool s_oct_before_io_legality = cfg_is_on("ftk_run_oct_manager_initialize_before_io_legality", false);
    const bool dr_skip_fpp = cfg_is_on("dr_skip_fpp", false);

    FSAC_IO_MANAGER::create_manager(m_env);
    FIOMGR_IO_MANAGER* fio_mgr = FIOMGR_IO_MANAGER::get_manager();
    FTK_IE_UNLESS(fio_mgr != NULL);

    // The Torvik PHY-clock module is made with the utility; forced on a netlist without a
    // memory interface it has no chains to build to.
    if (s_early_promotion) {
        // On the early path, the utility and the forced PHY-clock check come before the I/O
        // settings are read. The promotion below needs the utility already in place.
        ftk_expert_create_pp_util();
        if (!ftk_mint_check_forced_phy_clk_network()) {
            // Each exit after the bin opens must close it; the remaining paths close it at the
            // end.
            GEN_PROFILE_BINS::close("Init Periphery Placement Utility");
            return false;
        }
    }

    bool result = false;
    {
        FITCC_MSGR msgr(m_env);
        // The messenger is scoped so that its messages are posted before any later step runs.
        result = fio_mgr->read_all_user_assigned_io_settings(&msgr);
        msgr.post();
    }

    auto create_and_initialize_oct_manager = [this, &result]() {
        FOCT_OCT_MGR_CREATOR::create_manager(m_env);
        FOCT_OCT_MGR* oct_mgr = FOCT_OCT_MGR_CREATOR::get_manager();
        if (oct_mgr == nullptr) FTK_IE("OCT manager was not created!");
        // The manager's initialize result overwrites result, so a failure there stops the later
        // steps.
        result = oct_mgr->initialize();
    };
    // The OCT manager is set up once, either before or after I/O legality depending on a single
    // switch. In both positions it also needs the prefit-ops and OCT-placer switches on and every
    // earlier step to have succeeded.
    if (s_oct_before_io_legality && s_enable_all_prefit_ops && s_foct_oct_placer && result) {
        create_and_initialize_oct_manager();
    }

    // Promotion runs here only on the early path; on the late path this method does not promote.
    if (s_early_promotion && result) result = auto_promote_io_std_and_create_complement_pins(true, true);

    if (result) {
        FITCC_MSGR msgr(m_env);
        // First checks every I/O atom. The fuller legality check then runs only when that passes,
        // a manager exists and dr_skip_fpp is off.
        result = fio_mgr->is_all_io_atom_legal(&msgr);
        msgr.post();
        FIOMGR_IO_MANAGER* io_mgr = FIOMGR_IO_MANAGER::get_manager();
        if (result && io_mgr != nullptr && !dr_skip_fpp) {
            FIOMGR_IO_MANAGER::report_user_location_assignment_information_on_pins(m_env);
            FITCC_MSGR legality_msgr(m_env);
            legality_msgr.clear();
            result = io_mgr->legality_check(&legality_msgr);
            // Legality messages are posted only when the check fails.
            if (!result) legality_msgr.post();
        }
    }

    if (!s_oct_before_io_legality && s_enable_all_prefit_ops && s_foct_oct_placer && result) {
        create_and_initialize_oct_manager();
    }

    if (!s_early_promotion && result) {
        // On the late path, the utility is created only after I/O legality has passed, and its
        // PHY-clock check decides the result.
        ftk_expert_create_pp_util();
        result = ftk_mint_check_forced_phy_clk_network();
    }

    // Hints are made only on success, outside check-ios-only runs, and only when none are
    // registered yet, so repeated calls keep the first hints.
    if (result && !m_env->get_cmp()->is_check_ios_only() && m_env->get_register_packing_hints_for_vpr() == nullptr) {
        FITCC_REGISTER_PACKING_HINTS_FOR_VPR* fitcc_rp_hints = new FITCC_REGISTER_PACKING_HINTS_FOR_VPR();
        FTK_IE_UNLESS(fitcc_rp_hints);
        m_env->set_register_packing_hints_for_vpr(fitcc_rp_hints);
    }

    GEN_PROFILE_BINS::close("Init Periphery Placement Utility");
    return result;
}

bool FTK_EXPERT::auto_promote_io_std_and_create_complement_pins(bool refresh_first, bool second) const {
    const bool dr_skip_fpp = cfg_is_on("dr_skip_fpp", false);
    // Pseudo-differential output legality is checked both before and after complement pins are
    // created; either failure returns false with a debug message.
    if (!ftk_check_legality_for_pseudo_diff_out(m_env)) {
        ftk_msg_debug("ftk_check_legality_for_pseudo_diff_out failed before negative pin creation");
        return false;
    }
    // dr_skip_fpp skips only the promotion. The legality checks still run.
    if (!dr_skip_fpp && !ftk_expert_do_auto_promote_io_std(refresh_first, second)) return false;

    const bool enable_complement_pin_creation = cfg_is_on("enable_complement_pin_creation", true);
    // Complement pins are created only when an I/O manager exists and the switch is on, which is
    // its default.
    if (FIOMGR_IO_MANAGER::get_manager() != nullptr && enable_complement_pin_creation &&
        !ftk_create_complement_pins(m_env)) {
        ftk_msg_debug("FTK_CREATE_COMPLEMENT_PINS failed");
        return false;
    }
    if (!ftk_check_legality_for_pseudo_diff_out(m_env)) {
        ftk_msg_debug("ftk_check_legality_for_pseudo_diff_out failed after negative pin creation");
        return false;
    }
    const bool true_diff_legal = ftk_check_legality_for_true_diff(m_env);
    if (!true_diff_legal) ftk_msg_debug("ftk_check_legality_for_true_diff failed");
    // The result is the true-differential legality check, the last step.
    return true_diff_legal;
}

bool FTK_EXPERT::io_smart_recompile() const {
    MSG_I* assignments = MSG_FTK::I::IO_SMART_RECOMPILE_ASSIGNMENTS();
    // Lists the seven processed variables as sub-messages of one posted message, in the table's
    // order.
    for (ACF_VARIABLE_TYPE_ENUM variable : s_io_smart_recompile_variables) {
        assignments->add_sub_message(
            MSG_FTK::I::IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT(acf_get_variable_ui_name_string(variable)));
    }
    assignments->post();

    // The listener is installed before the utilities are set up.
    set_location_listener();

    const bool result = create_and_initialize_utilities();
    FIOMGR_IO_MANAGER* io_mgr = FIOMGR_IO_MANAGER::get_manager();
    // The strength translation, device reset and chip-entry update run only when setup succeeded
    // and an I/O manager exists.
    if (result && io_mgr != nullptr) {
        io_mgr->translate_current_strengths(true);
        io_mgr->reset_device(true);
        io_mgr->set_chip_entry();
    }
    return result;
}

void FTK_EXPERT::report_io_rules() const {
    // Does nothing when no I/O manager exists.
    if (FIOMGR_IO_MANAGER* io_mgr = FIOMGR_IO_MANAGER::get_manager()) io_mgr->report_io_rules(true);
}

bool FTK_EXPERT::fitter_post_cleanup() const {
    // Table services are deleted first, in table order, whether or not this expert created them.
    for (void (*delete_service)() : s_cleanup_services) delete_service();

    if (FIOMGR_IO_MANAGER* io_mgr = FIOMGR_IO_MANAGER::get_manager()) {
        FITCC_MSGR msgr(m_env);
        msgr.clear();
        // Warnings are checked and posted while the I/O manager still exists, then the manager is
        // destroyed.
        io_mgr->warnings_check(&msgr);
        msgr.post();
        FSAC_IO_MANAGER::destroy_manager();
    }

    // The registration is cleared before the shared instance is destroyed, the same order the
    // deleting helper uses.
    FMAIN_ENV::set_fmain_vpr_clkbuf_utility(nullptr);
    FSAC_VPR_CLKBUF_UTILITY::destroy_instance();

    ftk_delete_registered<FITCC_PDC_UTILITY, &FMAIN_ENV::get_fmain_pdc_utility, &FMAIN_ENV::set_fmain_pdc_utility>();

    // The LUT-RAM utility withdraws its own registration as it goes.
    if (FITCC_LUT_RAM_UTILITY::get_utility() != nullptr) {
        FITCC_LUT_RAM_UTILITY::destroy_utility();
        FMAIN_ENV::set_lut_ram_utility(nullptr);
    }
    if (FSAC_RAM_ENABLE_CONVERSION_UTIL::get_utility() != nullptr) {
        // The registration is cleared first, then the utility is destroyed; the LUT-RAM block
        // above does the reverse.
        FMAIN_ENV::set_ram_enable_conversion_util(nullptr);
        FSAC_RAM_ENABLE_CONVERSION_UTIL::destroy_utility();
    }

    ftk_delete_registered<FSAC_POST_FIT_NETLIST_ADJUST_OP, &FMAIN_ENV::get_post_fit_netlist_adjust_interface,
                          &FMAIN_ENV::set_post_fit_netlist_adjust_interface>();

    if (m_env->get_register_packing_hints_for_vpr() != nullptr) m_env->free_register_packing_hints_for_vpr();

    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    // Always reports success.
    return true;
}

bool FTK_EXPERT::vantel_fitter_preparation() const {
    // Logs a debug line, then returns whatever the shared preparation step returns.
    ftk_msg_debug("FTK_EXPERT::vantel_fitter_preparation()");
    return fitter_preparation();
}
