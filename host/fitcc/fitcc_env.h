// The compile's fitter environment: the design and device the compile works on, the
// services it owns and the registry of those the family back end installs. One
// environment lives per compile; FITCC_EXPERT builds it and sets s_env.
#pragma once

#include "host/dev/dev_enums.h"
#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_NETLIST;
class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;
class CUT_ATOM_IO;
class FITCC_ATOM_MOD_DRC;
class FITCC_BOUNDARY_PORT_MANAGER;
class FITCC_CLOCK_REGION_CHECKER;
class FITCC_CONSTRAINT_REUSE_MANAGER;
class FITCC_DESIGN;
class FITCC_DEVICE;
class FITCC_ECO;
class FITCC_ENV;
class FITCC_FAMILY_EXPERT;
class FITCC_FSYN_EXPERT;
class FITCC_INCREMENTAL_UTILITY;
class FITCC_LUT_RAM_CONVERSION_UTIL;
class FITCC_PR_UTILITY;
class FITCC_RDB_TABLE;
class FITCC_TDC_UTILITY;
class FITCC_REGISTER_PACKING_HINTS_FOR_VPR;
class FPP_ENV;
class FMAIN_XACTO_REGION_LIST;
class FSAC_ATOM_DUP_UTILITY;
class U2B_CONFIG_DB;

// Builds the compile's device view; without one the environment builds a plain
// FITCC_DEVICE on the facade's device.
using FITCC_DEVICE_FACTORY_FN = FITCC_DEVICE* (*)(FITCC_ENV* env);

class FITCC_ENV {
public:
    MEM_CLASS_NEW_DELETE(FITCC_ENV)

    // The environment of the running compile; null outside one.
    static FITCC_ENV* s_env;
    static FITCC_ENV* get_env() { return s_env; }

    // The facade must carry a device and a design.
    explicit FITCC_ENV(CMP_FACADE* cmp);
    // Deletes what the environment owns and withdraws the registrations of the
    // compile; deletes nothing the back end registered.
    ~FITCC_ENV();
    FITCC_ENV(const FITCC_ENV&) = delete;
    FITCC_ENV& operator=(const FITCC_ENV&) = delete;

    CMP_FACADE* get_cmp() const { return m_cmp; }
    FITCC_DESIGN* get_design() const { return m_design; }
    FITCC_DEVICE* get_device() const { return m_device; }
    CDB_ATOM_NETLIST* get_atom_netlist() const;
    // The device's family; the three families are their own base families.
    DEV_FAMILY_ENUM get_internal_family_code() const { return m_family; }
    DEV_FAMILY_ENUM get_base_family_code() const { return m_family; }

    FITCC_ECO* get_eco() const { return m_eco; }
    FPP_ENV* get_fpp_env() const { return m_fpp_env; }
    // The chip's database entry, holding the configuration-record database the
    // environment made. Whoever takes that database out of the entry deletes it;
    // whatever the entry holds at the end, the environment deletes.
    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const { return m_chip_db_entry; }
    // The database the chip entry holds; null once it was taken out.
    U2B_CONFIG_DB* get_u2b_config_db() const;
    FITCC_ATOM_MOD_DRC* get_atom_mod_drc() const { return m_atom_mod_drc; }
    // Built on first use, owned by the environment.
    CUT_ATOM_IO* get_cut_atom_io();
    // Built on first use from the settings, owned by the environment; null while the
    // compile has no partitions.
    FITCC_BOUNDARY_PORT_MANAGER* get_boundary_port_manager();
    // The manager when one was made already; never makes one.
    FITCC_BOUNDARY_PORT_MANAGER* find_boundary_port_manager() const { return m_boundary_port_manager; }
    FITCC_PR_UTILITY* get_pr_utility() const { return m_pr_utility; }

    // Registrations of the back end's services. The registrant keeps ownership.
    static void set_fitcc_device_factory_fn(FITCC_DEVICE_FACTORY_FN fn);
    static FITCC_DEVICE_FACTORY_FN get_fitcc_device_factory_fn();
    static void set_family_expert(FITCC_FAMILY_EXPERT* expert);
    static FITCC_FAMILY_EXPERT* get_family_expert();
    static void set_atom_dup_util(FSAC_ATOM_DUP_UTILITY* util);
    static FSAC_ATOM_DUP_UTILITY* get_atom_dup_util();
    static void set_lut_ram_conversion_util(FITCC_LUT_RAM_CONVERSION_UTIL* util);
    static FITCC_LUT_RAM_CONVERSION_UTIL* get_lut_ram_conversion_util();

    // The clock-region checker, loaded from the design and the registered
    // clock-region checker atom utility. Loading replaces one that exists.
    void alloc_and_load_clock_region_checker();
    void free_clock_region_checker();
    FITCC_CLOCK_REGION_CHECKER* get_clock_region_checker() const { return m_clock_region_checker; }

    // Register-packing hints for the core placer; the environment owns what it is given.
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR* get_register_packing_hints_for_vpr() const { return m_rp_hints; }
    void set_register_packing_hints_for_vpr(FITCC_REGISTER_PACKING_HINTS_FOR_VPR* hints);
    void free_register_packing_hints_for_vpr();

    // Fast synthesis. Its early stage saves the netlist state first; restoring brings
    // it back and drops the saved state.
    FITCC_FSYN_EXPERT* get_fsyn_expert() const { return m_fsyn_expert; }
    bool has_pre_early_fsyn_netlist() const { return m_has_pre_early_fsyn_netlist; }
    void save_pre_early_fsyn_netlist();
    void restore_early_fsyn_netlist();
    void set_early_fsyn_state(unsigned char state) { m_early_fsyn_state = state; }

    // Null unless the compile reuses a previous netlist; the environment owns what it
    // is given.
    FITCC_INCREMENTAL_UTILITY* get_netlist_reuse_utility() const { return m_netlist_reuse_utility; }
    void set_netlist_reuse_utility(FITCC_INCREMENTAL_UTILITY* util);
    // Null unless the compile reuses a previous compile's constraints; owned likewise.
    FITCC_CONSTRAINT_REUSE_MANAGER* get_constraint_reuse_manager() const { return m_constraint_reuse_manager; }
    void set_constraint_reuse_manager(FITCC_CONSTRAINT_REUSE_MANAGER* manager);
    // Null unless the design has floor-plan regions; owned likewise.
    FMAIN_XACTO_REGION_LIST* get_xacto_region_list() const { return m_xacto_region_list; }
    void set_xacto_region_list(FMAIN_XACTO_REGION_LIST* list);

    // A utility whose edits are recorded in `table` (may be null: then each edit is
    // reported to the environment at once). Hand it back with
    // free_atom_mod_utility_for_algorithm.
    AMM_ATOM_MOD_UTILITY* create_atom_mod_utility_for_algorithm(int algorithm, FITCC_RDB_TABLE* table,
                                                                bool incremental);
    void free_atom_mod_utility_for_algorithm(AMM_ATOM_MOD_UTILITY* util);

    // Timing-driven compilation: the setting "fitter_timing_driven_compile", default on.
    bool tdc_is_on() const;
    // The timing utility, made on the first request and owned by the environment;
    // `utility` gets it (null when making it failed). The request type and the flags
    // shape a timing model, which the stand-in does not build.
    bool get_tdc_utility_or_create_if_necessary(int request_type, FITCC_TDC_UTILITY** utility, bool flag1, bool flag2,
                                                bool flag3, bool flag4, bool flag5, bool flag6);
    FITCC_TDC_UTILITY* get_tdc_utility() const { return m_tdc_utility; }

    // Notes a milestone in the operation trace ("fitter status").
    void report_fitter_status(int status, int detail);
    // The netlist changed: the design's cookie moves on.
    void indicate_that_atom_netlist_is_modified();
    void indicate_that_atom_netlist_is_modified(unsigned atom_id);

private:
    CMP_FACADE* m_cmp;
    DEV_FAMILY_ENUM m_family;
    FITCC_DESIGN* m_design = nullptr;
    FITCC_DEVICE* m_device = nullptr;
    FITCC_ECO* m_eco = nullptr;
    FPP_ENV* m_fpp_env = nullptr;
    CDB_CHIP_DB_ENTRY* m_chip_db_entry = nullptr;
    FITCC_ATOM_MOD_DRC* m_atom_mod_drc = nullptr;
    CUT_ATOM_IO* m_cut_atom_io = nullptr;
    FITCC_BOUNDARY_PORT_MANAGER* m_boundary_port_manager = nullptr;
    FITCC_PR_UTILITY* m_pr_utility = nullptr;
    FITCC_TDC_UTILITY* m_tdc_utility = nullptr;
    FITCC_CLOCK_REGION_CHECKER* m_clock_region_checker = nullptr;
    FITCC_REGISTER_PACKING_HINTS_FOR_VPR* m_rp_hints = nullptr;
    FITCC_FSYN_EXPERT* m_fsyn_expert = nullptr;
    FITCC_INCREMENTAL_UTILITY* m_netlist_reuse_utility = nullptr;
    FITCC_CONSTRAINT_REUSE_MANAGER* m_constraint_reuse_manager = nullptr;
    FMAIN_XACTO_REGION_LIST* m_xacto_region_list = nullptr;
    bool m_has_pre_early_fsyn_netlist = false;
    unsigned char m_early_fsyn_state = 0;
    int m_live_atom_mod_utilities = 0;
};
