// The library's one entry into the host's periphery placer: it creates the family's
// periphery modules, runs the periphery operations of the pre-fit pipeline and lends
// the host's atom-modification utility to the modules while an operation runs.
#pragma once

#include <string>
#include <vector>

#include "host/dev/dev_enums.h"
#include "host/fitcc/fitcc_rdb_table.h"
#include "host/fitcc/fmain_fpp_lifecycle_util.h"
#include "host/fpp/fpp_env.h"
#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_NODE;
class DYGR_DIE_INFO;
class FITCC_DESIGN;
class FITCC_DEVICE;
class FITCC_ENV;
class FPP_CELL;
class FPP_DESIGN;
class FPP_DEVICE;
class FPP_LOCATION;
class FPP_MODULE;
class FPP_REGION_CONSTRAINT;
class FTK_IO_BANK_UTIL;

class FTK_PERIPHERY_PLACEMENT_UTIL : public FMAIN_FPP_LIFECYCLE_UTIL {
public:
    MEM_CLASS_NEW_DELETE(FTK_PERIPHERY_PLACEMENT_UTIL)

    static void create_singleton();
    static FTK_PERIPHERY_PLACEMENT_UTIL* get_singleton();
    static bool is_singleton_created();
    static void destroy_singleton();
    // The project's placer seed option, 1 when it is not set.
    static unsigned project_seed(FITCC_ENV* env);

    ~FTK_PERIPHERY_PLACEMENT_UTIL() override;
    FTK_PERIPHERY_PLACEMENT_UTIL(const FTK_PERIPHERY_PLACEMENT_UTIL&) = delete;
    FTK_PERIPHERY_PLACEMENT_UTIL& operator=(const FTK_PERIPHERY_PLACEMENT_UTIL&) = delete;

    bool load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT context) override;
    void free_fpp_after_vpr(bool dump) override;

    // Atom-modification utility of the running operation.
    void setup_atom_mod_util();
    AMM_ATOM_MOD_UTILITY* get_amm_atom_mod_utility() const;
    // Also flushes the modification record when no utility is held.
    void destroy_atom_mod_util();
    bool holds_atom_mod_util() const { return m_amm_atom_mod_util != nullptr; }

    bool setup_non_module_data_structures();
    bool refresh_fpp_env();
    bool perform_post_fit_netlist_modifications();

    FPP_MODULE* get_clocks_module() const { return m_clocks_module; }
    FTK_IO_BANK_UTIL* get_io_bank_util() const { return m_io_bank_util; }
    void request_second_placement() { m_second_placement_requested = true; }
    bool is_second_placement_requested() const { return m_second_placement_requested; }

    // Periphery operations.
    bool do_auto_promote_io_std(bool setup, bool cleanup);
    bool do_constraint_propagation(bool lock_all);
    bool do_placement();
    // A periphery placement that failed names the settings that narrowed it: a clock
    // limit that kept clock drivers free (184057) and a walk budget below its default
    // (184058), whatever error the failure itself posted.
    void tell_settings_behind_failure();
    void assert_all_cells_placed() const;

    // Placement write-back and placement constraints
    void annotate_fpp_placement_to_netlist(FPP_DESIGN* design, bool lock_all);
    void annotate_cell_placement_to_netlist(FPP_CELL* cell, bool lock);
    void load_cell_constraints_from_netlist();
    // Rapid recompile: the previous compile's placements as starting placements.
    bool load_cell_constraints_from_previous_compile();
    // A new constraint the caller hands on, or null.
    FPP_REGION_CONSTRAINT* get_region_constraint(FPP_CELL* cell) const;
    FPP_LOCATION* get_existing_location(FPP_CELL* cell) const;
    DEV_ELEMENT_ENUM get_dev_element_from_gid(unsigned gid) const;

    // Region-membership clean-up; a pennark is the floor-plan region an atom is a member of.
    // False only when the host's FSDA check rejected a group.
    bool cleanup_pennark_membership_for_periphery_atoms(bool force);

    // Debug dumps
    void dump_atom_netlist(const char* step_key, const char* file_name, int index) const;
    void dump_atm_netlist(const char* step_key, const char* file_name, int index) const;
    void dump_fpp_netlists(const char* step_key, const char* suffix, FPP_DEVICE* device, FPP_DESIGN* design,
                           int index) const;

private:
    FTK_PERIPHERY_PLACEMENT_UTIL();

    FITCC_ENV* m_env;
    FITCC_DESIGN* m_fitcc_design;
    FITCC_DEVICE* m_fitcc_device;
    FPP_ENV* m_fpp;
    DYGR_DIE_INFO* m_die_info;
    AMM_ATOM_MOD_UTILITY* m_amm_atom_mod_util;
    FITCC_RDB_TABLE m_rdb_table;
    FPP_MODULE* m_clocks_module;
    FPP_MODULE* m_yic_module;
    FTK_IO_BANK_UTIL* m_io_bank_util;
    bool m_second_placement_requested;
    bool m_pennark_cleanup_done;
};

// A cell passes when its top-level ancestor is placed and every child along the way
// down to it, and every child of its own, is placed.
bool ftk_check_cell_and_containing_cluster_is_fully_placed(FPP_CELL* cell);
bool ftk_check_all_cells_and_containing_clusters_are_fully_placed(const std::vector<FPP_CELL*>& cells);

// One periphery location or cell, as it prints itself, as one debug line.
template <class T>
void write_fpp_to_vdebug(T object);
template <>
void write_fpp_to_vdebug<FPP_LOCATION*>(FPP_LOCATION* object);
template <>
void write_fpp_to_vdebug<FPP_CELL*>(FPP_CELL* object);

// Gives a lent atom-modification utility back to the host when the scope ends, also when
// an internal error unwinds the operation that borrowed it. keep() leaves a utility that
// the operation hands on to the next one.
class FTK_ATOM_MOD_UTIL_SCOPE {
public:
    explicit FTK_ATOM_MOD_UTIL_SCOPE(FTK_PERIPHERY_PLACEMENT_UTIL* util) : m_util(util) {}
    ~FTK_ATOM_MOD_UTIL_SCOPE() {
        if (m_util != nullptr && m_util->holds_atom_mod_util()) m_util->destroy_atom_mod_util();
    }
    FTK_ATOM_MOD_UTIL_SCOPE(const FTK_ATOM_MOD_UTIL_SCOPE&) = delete;
    FTK_ATOM_MOD_UTIL_SCOPE& operator=(const FTK_ATOM_MOD_UTIL_SCOPE&) = delete;

    void keep() { m_util = nullptr; }

private:
    FTK_PERIPHERY_PLACEMENT_UTIL* m_util;
};
