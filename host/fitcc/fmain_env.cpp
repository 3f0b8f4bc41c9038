/*
 * Implements FMAIN_ENV's static accessors over one process-wide record of service pointers,
 * reached through a function-local static so it exists on first use. Each setter overwrites its
 * slot and each getter reads it back, null until set. The registry never deletes these services.
 * The core placer's facade differs: the registry allocates it itself, and clear_registrations
 * deletes it before resetting every slot to null.
 */
#include "host/fitcc/fmain_env.h"

#include "host/fitcc/fmain_vpr_facade.h"

namespace {

// One nullable pointer per service. A default-constructed instance is the all-clear state that
// clear_registrations assigns.
struct FMAIN_REGISTRY {
    FSAC_DELAY_CHAIN_UTIL_BODY* delay_chain_util = nullptr;
    FSAC_CLOCK_SKEW_UTIL* clock_skew_util = nullptr;
    FMAIN_VPR_FACADE* vpr_facade = nullptr;
    FSAC_RAM_PACKING_CHECK_BODY* ram_packer = nullptr;
    FSAC_MERGE_RAM_OP_BODY* ram_merger = nullptr;
    FSAC_CLKBUF_FIX_ATOM_NETLIST* clkbuf_fix_atom_netlist = nullptr;
    FSAC_GND_LCELL_MANAGER* gnd_lcell_manager = nullptr;
    FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY* device_migration_constraints_util = nullptr;
    FSAC_ATOM_NETLIST_MOD_UTIL* atom_netlist_mod_util = nullptr;
    FSAC_VPR_CLKBUF_UTILITY* vpr_clkbuf_utility = nullptr;
    FMAIN_CLOCK_INSERTION_UTIL* clock_insertion_util = nullptr;
    FITCC_PDC_UTILITY* pdc_utility = nullptr;
    FITCC_LUT_RAM_UTILITY* lut_ram_utility = nullptr;
    FSAC_RAM_ENABLE_CONVERSION_UTIL* ram_enable_conversion_util = nullptr;
    FSAC_POST_FIT_NETLIST_ADJUST_OP* post_fit_netlist_adjust = nullptr;
    FMAIN_FPP_LIFECYCLE_UTIL* fpp_lifecycle_util = nullptr;
};

FMAIN_REGISTRY& fmain_registry() {
    static FMAIN_REGISTRY s_registry;
    return s_registry;
}

}  // namespace

// Expands to a getter and setter pair for one slot. Setting null withdraws a registration, and a
// setter never frees the pointer it replaces.
#define FMAIN_ENV_SLOT(TYPE, GETTER, SETTER, FIELD)        \
    TYPE* FMAIN_ENV::GETTER() { return fmain_registry().FIELD; } \
    void FMAIN_ENV::SETTER(TYPE* value) { fmain_registry().FIELD = value; }

FMAIN_ENV_SLOT(FSAC_DELAY_CHAIN_UTIL_BODY, get_delay_chain_util, set_delay_chain_util, delay_chain_util)
FMAIN_ENV_SLOT(FSAC_CLOCK_SKEW_UTIL, get_clock_skew_util, set_clock_skew_util, clock_skew_util)
FMAIN_ENV_SLOT(FSAC_RAM_PACKING_CHECK_BODY, get_fmain_ram_packer, set_fmain_ram_packer, ram_packer)
FMAIN_ENV_SLOT(FSAC_MERGE_RAM_OP_BODY, get_fmain_ram_merger, set_fmain_ram_merger, ram_merger)
FMAIN_ENV_SLOT(FSAC_CLKBUF_FIX_ATOM_NETLIST, get_fmain_clkbuf_fix_atom_netlist, set_fmain_clkbuf_fix_atom_netlist,
               clkbuf_fix_atom_netlist)
FMAIN_ENV_SLOT(FSAC_GND_LCELL_MANAGER, get_fmain_gnd_lcell_manager, set_fmain_gnd_lcell_manager, gnd_lcell_manager)
FMAIN_ENV_SLOT(FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY, get_fmain_device_migration_constraints_util,
               set_fmain_device_migration_constraints_util, device_migration_constraints_util)
FMAIN_ENV_SLOT(FSAC_ATOM_NETLIST_MOD_UTIL, get_fmain_atom_netlist_mod_util, set_fmain_atom_netlist_mod_util,
               atom_netlist_mod_util)
FMAIN_ENV_SLOT(FSAC_VPR_CLKBUF_UTILITY, get_fmain_vpr_clkbuf_utility, set_fmain_vpr_clkbuf_utility, vpr_clkbuf_utility)
FMAIN_ENV_SLOT(FMAIN_CLOCK_INSERTION_UTIL, get_fmain_clock_insertion_util, set_fmain_clock_insertion_util,
               clock_insertion_util)
FMAIN_ENV_SLOT(FITCC_PDC_UTILITY, get_fmain_pdc_utility, set_fmain_pdc_utility, pdc_utility)
FMAIN_ENV_SLOT(FITCC_LUT_RAM_UTILITY, get_lut_ram_utility, set_lut_ram_utility, lut_ram_utility)
FMAIN_ENV_SLOT(FSAC_RAM_ENABLE_CONVERSION_UTIL, get_ram_enable_conversion_util, set_ram_enable_conversion_util,
               ram_enable_conversion_util)
FMAIN_ENV_SLOT(FSAC_POST_FIT_NETLIST_ADJUST_OP, get_post_fit_netlist_adjust_interface,
               set_post_fit_netlist_adjust_interface, post_fit_netlist_adjust)
FMAIN_ENV_SLOT(FMAIN_FPP_LIFECYCLE_UTIL, get_fpp_lifecycle_util, set_fpp_lifecycle_util, fpp_lifecycle_util)

#undef FMAIN_ENV_SLOT

void FMAIN_ENV::set_vpr20k_facade() {
    // A second call while a facade is held keeps the existing one rather than allocating another.
    if (fmain_registry().vpr_facade == nullptr) fmain_registry().vpr_facade = new FMAIN_VPR_FACADE;
}

FMAIN_VPR_FACADE* FMAIN_ENV::get_vpr_facade() { return fmain_registry().vpr_facade; }

// Only the pointer is dropped; the facade is not deleted here, so whoever holds it must delete it.
void FMAIN_ENV::clear_vpr_facade() { fmain_registry().vpr_facade = nullptr; }

void FMAIN_ENV::clear_registrations() {
    // The delete must come before the reset, because the reset drops the only pointer the registry
    // holds. A null facade makes the delete do nothing.
    delete fmain_registry().vpr_facade;
    fmain_registry() = FMAIN_REGISTRY();
}
