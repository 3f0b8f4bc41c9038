// The registry of the compile's fitter services. Whoever registers a service keeps
// owning it; the registry only holds the pointer, and the environment's destruction
// withdraws every registration left (deleting nothing).
#pragma once

class FITCC_LUT_RAM_UTILITY;
class FITCC_PDC_UTILITY;
class FMAIN_CLOCK_INSERTION_UTIL;
class FMAIN_FPP_LIFECYCLE_UTIL;
class FMAIN_VPR_FACADE;
class FSAC_ATOM_NETLIST_MOD_UTIL;
class FSAC_CLKBUF_FIX_ATOM_NETLIST;
class FSAC_CLOCK_SKEW_UTIL;
class FSAC_DELAY_CHAIN_UTIL_BODY;
class FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY;
class FSAC_GND_LCELL_MANAGER;
class FSAC_MERGE_RAM_OP_BODY;
class FSAC_POST_FIT_NETLIST_ADJUST_OP;
class FSAC_RAM_ENABLE_CONVERSION_UTIL;
class FSAC_RAM_PACKING_CHECK_BODY;
class FSAC_VPR_CLKBUF_UTILITY;

class FMAIN_ENV {
public:
    static FSAC_DELAY_CHAIN_UTIL_BODY* get_delay_chain_util();
    static void set_delay_chain_util(FSAC_DELAY_CHAIN_UTIL_BODY* util);
    static FSAC_CLOCK_SKEW_UTIL* get_clock_skew_util();
    static void set_clock_skew_util(FSAC_CLOCK_SKEW_UTIL* util);

    // Creates the core placer's facade unless one is held; the caller deletes it
    // (get_vpr_facade) and then clears the registration.
    static void set_vpr20k_facade();
    static FMAIN_VPR_FACADE* get_vpr_facade();
    static void clear_vpr_facade();

    static FSAC_RAM_PACKING_CHECK_BODY* get_fmain_ram_packer();
    static void set_fmain_ram_packer(FSAC_RAM_PACKING_CHECK_BODY* packer);
    // Either RAM merger; both derive from FSAC_MERGE_RAM_OP_BODY.
    static FSAC_MERGE_RAM_OP_BODY* get_fmain_ram_merger();
    static void set_fmain_ram_merger(FSAC_MERGE_RAM_OP_BODY* merger);
    static FSAC_CLKBUF_FIX_ATOM_NETLIST* get_fmain_clkbuf_fix_atom_netlist();
    static void set_fmain_clkbuf_fix_atom_netlist(FSAC_CLKBUF_FIX_ATOM_NETLIST* fix);
    static FSAC_GND_LCELL_MANAGER* get_fmain_gnd_lcell_manager();
    static void set_fmain_gnd_lcell_manager(FSAC_GND_LCELL_MANAGER* manager);
    static FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY* get_fmain_device_migration_constraints_util();
    static void set_fmain_device_migration_constraints_util(FSAC_DEVICE_MIGRATION_CONSTRAINTS_BODY* util);
    static FSAC_ATOM_NETLIST_MOD_UTIL* get_fmain_atom_netlist_mod_util();
    static void set_fmain_atom_netlist_mod_util(FSAC_ATOM_NETLIST_MOD_UTIL* util);
    static FSAC_VPR_CLKBUF_UTILITY* get_fmain_vpr_clkbuf_utility();
    static void set_fmain_vpr_clkbuf_utility(FSAC_VPR_CLKBUF_UTILITY* util);
    static FMAIN_CLOCK_INSERTION_UTIL* get_fmain_clock_insertion_util();
    static void set_fmain_clock_insertion_util(FMAIN_CLOCK_INSERTION_UTIL* util);
    static FITCC_PDC_UTILITY* get_fmain_pdc_utility();
    static void set_fmain_pdc_utility(FITCC_PDC_UTILITY* util);

    static FITCC_LUT_RAM_UTILITY* get_lut_ram_utility();
    static void set_lut_ram_utility(FITCC_LUT_RAM_UTILITY* util);
    static FSAC_RAM_ENABLE_CONVERSION_UTIL* get_ram_enable_conversion_util();
    static void set_ram_enable_conversion_util(FSAC_RAM_ENABLE_CONVERSION_UTIL* util);
    static FSAC_POST_FIT_NETLIST_ADJUST_OP* get_post_fit_netlist_adjust_interface();
    static void set_post_fit_netlist_adjust_interface(FSAC_POST_FIT_NETLIST_ADJUST_OP* op);

    static FMAIN_FPP_LIFECYCLE_UTIL* get_fpp_lifecycle_util();
    static void set_fpp_lifecycle_util(FMAIN_FPP_LIFECYCLE_UTIL* util);

    // Withdraws every registration. The core placer's facade, which the registry
    // created, is deleted when still held.
    static void clear_registrations();
};
