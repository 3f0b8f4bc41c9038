/*
 * Builds and tears down the compile's fitter environment, and keeps a process-wide registry of the
 * services a back end installs. The constructor makes the ECO view, the chip database entry with
 * its own configuration database, the design view, the device view and the fixed utilities. Other
 * services are made on first request or handed in through setters that take ownership. The
 * registry lives apart from any environment, so registrations may precede one; the destructor
 * clears every registration except the device factory.
 */
#include "host/fitcc/fitcc_env.h"

#include <string>

#include "host/amm/amm_atom_mod_utility.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_atom_io.h"
#include "host/design/design.h"
#include "host/dev/dev_device.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_clock_region_checker.h"
#include "host/fitcc/fitcc_clock_region_checker_atom_util.h"
#include "host/fitcc/fitcc_constraint_reuse_manager.h"
#include "host/fitcc/fmain_xacto_region_list.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_eco.h"
#include "host/fitcc/fitcc_fsyn_expert.h"
#include "host/fitcc/fitcc_incremental_utility.h"
#include "host/fitcc/fitcc_placement_director.h"
#include "host/fitcc/fitcc_pr_utility.h"
#include "host/fitcc/fitcc_register_packing_hints_for_vpr.h"
#include "host/fitcc/fitcc_tdc_utility.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_env.h"
#include "host/fpp/fpp_env.h"
#include "host/gen/gen.h"
#include "host/gen/gen_owned.h"
#include "host/u2b/u2b_config_db.h"

// Passes the condition as text, with file and line, to MSG_INTERNAL_ERROR::report when it is
// false; the do-while wrapper keeps the macro a single statement after an unbraced if.
#define FITCC_IE_UNLESS(COND)                                                        \
    do {                                                                             \
        if (!(COND)) MSG_INTERNAL_ERROR::report(#COND, "FITCC", __FILE__, __LINE__); \
    } while (0)

// Null until a FITCC_EXPERT points it at the environment it built; nothing in this file assigns
// it.
FITCC_ENV* FITCC_ENV::s_env = nullptr;

namespace {

// The pointers here are not owned: the registrant keeps them.
struct FITCC_REGISTRY {
    // When null, the constructor falls back to a plain FITCC_DEVICE.
    FITCC_DEVICE_FACTORY_FN device_factory_fn = nullptr;
    FITCC_FAMILY_EXPERT* family_expert = nullptr;
    FSAC_ATOM_DUP_UTILITY* atom_dup_util = nullptr;
    FITCC_LUT_RAM_CONVERSION_UTIL* lut_ram_conversion_util = nullptr;
};

// A function-local static is built on its first call, so a registration made before any
// environment exists still finds it.
FITCC_REGISTRY& fitcc_registry() {
    static FITCC_REGISTRY s_registry;
    return s_registry;
}

}  // namespace

FITCC_ENV::FITCC_ENV(CMP_FACADE* cmp) : m_cmp(cmp), m_family(DEV_FAMILY_INVALID) {
    FITCC_IE_UNLESS(cmp != nullptr && cmp->get_device() != nullptr && cmp->get_design() != nullptr);
    m_family = cmp->get_family();
    m_eco = new FITCC_ECO(cmp);
    // The entry is keyed by the device's part number and gets a fresh configuration database that
    // the environment deletes at the end.
    m_chip_db_entry = new CDB_CHIP_DB_ENTRY(cmp->get_device()->get_basic_info()->get_part_enum());
    m_chip_db_entry->set_u2b_config_db(new U2B_CONFIG_DB);
    // The design view is made before the device view because the factory receives this
    // environment.
    m_design = new FITCC_DESIGN(this, cmp->get_design(), cmp->get_device());
    FITCC_DEVICE_FACTORY_FN factory = fitcc_registry().device_factory_fn;
    // Either way, the environment owns and deletes the device view.
    m_device = factory != nullptr ? factory(this) : new FITCC_DEVICE(cmp->get_device());
    FITCC_IE_UNLESS(m_device != nullptr);
    m_fpp_env = new FPP_ENV;
    m_atom_mod_drc = new FITCC_ATOM_MOD_DRC(this);
    m_pr_utility = new FITCC_PR_UTILITY(this);
    m_fsyn_expert = new FITCC_FSYN_EXPERT(this);
}

FITCC_ENV::~FITCC_ENV() {
    // The device factory is installed before an environment exists and outlives it.
    FITCC_DEVICE_FACTORY_FN factory = fitcc_registry().device_factory_fn;
    // Assigning a default registry drops the family expert and utilities without deleting them.
    // The factory, saved above, is put back.
    fitcc_registry() = FITCC_REGISTRY();
    fitcc_registry().device_factory_fn = factory;
    FMAIN_ENV::clear_registrations();
    FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(nullptr);
    FITCC_PLACEMENT_DIRECTOR::destroy_director();

    // Lazily made services go first, then the constructor's objects in reverse order of their
    // making.
    delete m_xacto_region_list;
    delete m_constraint_reuse_manager;
    delete m_netlist_reuse_utility;
    delete m_fsyn_expert;
    delete m_rp_hints;
    delete m_clock_region_checker;
    delete m_pr_utility;
    delete m_tdc_utility;
    delete m_cut_atom_io;
    delete m_boundary_port_manager;
    delete m_atom_mod_drc;
    delete m_fpp_env;
    delete m_device;
    delete m_design;
    // The database is read out before its entry is deleted, since afterwards it cannot be reached;
    // it is null if it was taken out.
    U2B_CONFIG_DB* config_db = m_chip_db_entry->get_u2b_config_db();
    delete m_chip_db_entry;
    delete config_db;
    delete m_eco;
}

CDB_ATOM_NETLIST* FITCC_ENV::get_atom_netlist() const { return m_design->get_atom_netlist(); }

U2B_CONFIG_DB* FITCC_ENV::get_u2b_config_db() const { return m_chip_db_entry->get_u2b_config_db(); }

FITCC_BOUNDARY_PORT_MANAGER* FITCC_ENV::get_boundary_port_manager() {
    // If the settings give null, each later call tries again.
    if (m_boundary_port_manager == nullptr)
        m_boundary_port_manager = FITCC_BOUNDARY_PORT_MANAGER::create_from_settings();
    return m_boundary_port_manager;
}

bool FITCC_ENV::tdc_is_on() const { return cfg_is_on("fitter_timing_driven_compile", true); }

// The request type and flags only form the trace argument: type 3 with flag1 set and the rest
// clear gives "3,100000". The utility is made only when that trace run succeeds; after a failure
// the next call tries again.
bool FITCC_ENV::get_tdc_utility_or_create_if_necessary(int request_type, FITCC_TDC_UTILITY** utility, bool flag1,
                                                       bool flag2, bool flag3, bool flag4, bool flag5, bool flag6) {
    FITCC_IE_UNLESS(utility != nullptr);
    if (m_tdc_utility == nullptr) {
        const std::string args = std::to_string(request_type) + "," + std::to_string(flag1) + std::to_string(flag2) +
                                 std::to_string(flag3) + std::to_string(flag4) + std::to_string(flag5) +
                                 std::to_string(flag6);
        if (fitcc_trace_run("tdc_create_utility", args)) m_tdc_utility = new FITCC_TDC_UTILITY;
    }
    *utility = m_tdc_utility;
    return m_tdc_utility != nullptr;
}

CUT_ATOM_IO* FITCC_ENV::get_cut_atom_io() {
    // Made for the environment's family; tried again while creation yields null.
    if (m_cut_atom_io == nullptr) m_cut_atom_io = CUT_ATOM_IO::create_util(m_family);
    return m_cut_atom_io;
}

// A later registration replaces an earlier one without deleting it.
void FITCC_ENV::set_fitcc_device_factory_fn(FITCC_DEVICE_FACTORY_FN fn) { fitcc_registry().device_factory_fn = fn; }
FITCC_DEVICE_FACTORY_FN FITCC_ENV::get_fitcc_device_factory_fn() { return fitcc_registry().device_factory_fn; }
void FITCC_ENV::set_family_expert(FITCC_FAMILY_EXPERT* expert) { fitcc_registry().family_expert = expert; }
FITCC_FAMILY_EXPERT* FITCC_ENV::get_family_expert() { return fitcc_registry().family_expert; }
void FITCC_ENV::set_atom_dup_util(FSAC_ATOM_DUP_UTILITY* util) { fitcc_registry().atom_dup_util = util; }
FSAC_ATOM_DUP_UTILITY* FITCC_ENV::get_atom_dup_util() { return fitcc_registry().atom_dup_util; }
void FITCC_ENV::set_lut_ram_conversion_util(FITCC_LUT_RAM_CONVERSION_UTIL* util) {
    fitcc_registry().lut_ram_conversion_util = util;
}
FITCC_LUT_RAM_CONVERSION_UTIL* FITCC_ENV::get_lut_ram_conversion_util() { return fitcc_registry().lut_ram_conversion_util; }

void FITCC_ENV::alloc_and_load_clock_region_checker() {
    // Dropping the old checker first means a repeated call leaves one checker, loaded afresh.
    free_clock_region_checker();
    m_clock_region_checker = new FITCC_CLOCK_REGION_CHECKER(this);
    m_clock_region_checker->load();
}

void FITCC_ENV::free_clock_region_checker() {
    delete m_clock_region_checker;
    // Nulling the pointer keeps the destructor and a later load from deleting it twice.
    m_clock_region_checker = nullptr;
}

void FITCC_ENV::set_register_packing_hints_for_vpr(FITCC_REGISTER_PACKING_HINTS_FOR_VPR* hints) {
    gen_replace_owned(m_rp_hints, hints);
}

// Passing null leaves the environment without hints.
void FITCC_ENV::free_register_packing_hints_for_vpr() { set_register_packing_hints_for_vpr(nullptr); }

void FITCC_ENV::save_pre_early_fsyn_netlist() {
    // Only a flag is set and the design's cookie traced; no copy of the netlist is taken.
    m_has_pre_early_fsyn_netlist = true;
    fitcc_trace_note("save pre-early fsyn netlist",
                     stl_sprintf("cookie %llu", static_cast<unsigned long long>(m_design->get_cookie())));
}

// The stand-in fast synthesis changes no atom, so the saved netlist is the one in
// place: restoring only drops the saved state.
void FITCC_ENV::restore_early_fsyn_netlist() {
    // A restore with no save before it is an internal error.
    FITCC_IE_UNLESS(m_has_pre_early_fsyn_netlist);
    m_has_pre_early_fsyn_netlist = false;
    fitcc_trace_note("restore pre-early fsyn netlist");
}

void FITCC_ENV::set_netlist_reuse_utility(FITCC_INCREMENTAL_UTILITY* util) {
    gen_replace_owned(m_netlist_reuse_utility, util);
}

void FITCC_ENV::set_constraint_reuse_manager(FITCC_CONSTRAINT_REUSE_MANAGER* manager) {
    gen_replace_owned(m_constraint_reuse_manager, manager);
}

AMM_ATOM_MOD_UTILITY* FITCC_ENV::create_atom_mod_utility_for_algorithm(int algorithm, FITCC_RDB_TABLE* table,
                                                                       bool incremental) {
    fitcc_trace_note("create atom mod utility",
                     stl_sprintf("algorithm %d%s", algorithm, incremental ? ", incremental" : ""));
    // The count lets a free without a matching creation be detected; the incremental flag reaches
    // only the trace note.
    ++m_live_atom_mod_utilities;
    return new AMM_ATOM_MOD_UTILITY(this, algorithm, table);
}

void FITCC_ENV::free_atom_mod_utility_for_algorithm(AMM_ATOM_MOD_UTILITY* util) {
    // A null utility is ignored and leaves the count unchanged.
    if (util == nullptr) return;
    FITCC_IE_UNLESS(m_live_atom_mod_utilities > 0);
    --m_live_atom_mod_utilities;
    fitcc_trace_note("free atom mod utility", stl_sprintf("algorithm %d", util->get_algorithm()));
    delete util;
}

void FITCC_ENV::report_fitter_status(int status, int detail) {
    // Only traced: the environment's state does not change.
    fitcc_trace_note("fitter status", stl_sprintf("%d, %d", status, detail));
}

// Both overloads just advance the design's cookie.
void FITCC_ENV::indicate_that_atom_netlist_is_modified() { m_design->bump_cookie(); }

void FITCC_ENV::indicate_that_atom_netlist_is_modified(unsigned atom_id) {
    (void)atom_id;
    m_design->bump_cookie();
}
