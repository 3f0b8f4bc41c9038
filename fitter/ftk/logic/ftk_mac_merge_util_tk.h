// Which DSP atoms (MACs) may share a DSP block and how the netlist is rewritten when
// they do. One algorithm for every family; a family differs only by its table.
#pragma once

#include <vector>

#include "fitter/ftk/expert/ftk_main.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class AMM_ATOM_MOD_UTILITY;
class CDB_ATOM_NODE;
class CGA_INTERFACE;
class CUT_MAC_UNIFIED_UTIL;
class FITCC_ENV;
class FITCC_RDB_TABLE;

using FTK_MAC_ATOM_VECTOR = std::vector<CDB_ATOM_NODE*, MEM_STL_ALLOCATOR<CDB_ATOM_NODE*>>;
using FTK_MAC_MODE_VECTOR = std::vector<int, MEM_STL_ALLOCATOR<int>>;

// Abstract interface with a virtual default destructor, so a derived merge utility can be deleted
// through a pointer to this type.
class FTK_EXPORT FTK_YDSP_MERGE_UTIL_INTERFACE {
public:
    virtual bool merge_mac_atoms(FTK_MAC_ATOM_VECTOR* mac_atoms, int merge_mode) = 0;
    virtual int get_mergeable_mode_of_atom(CDB_ATOM_NODE* mac_atom) = 0;
    virtual bool mac_atoms_are_compatible(FTK_MAC_ATOM_VECTOR* mac_atoms, FTK_MAC_MODE_VECTOR* modes) = 0;
    virtual void get_params_for_family(int num_merge_types, int* max_macs_per_dsp_loc, int* num_dsp_locs_per_merge_type,
                                       int* mac_mode_per_merge_type) = 0;
    virtual ~FTK_YDSP_MERGE_UTIL_INTERFACE() = default;
};

// What sets a family's rules apart.
struct FTK_YDSP_MERGE_FAMILY_TABLE {
    // Each of these three arrays holds three entries indexed by merge type, so one table can
    // describe at most three merge types.
    int max_macs_per_dsp_loc[3];
    int num_dsp_locs_per_merge_type[3];
    int mac_mode_per_merge_type[3];
    // 18x18 full atoms become compact or partial by their result width, else they stay full.
    bool splits_full_mode;
    // The first chain pair, input 3193 and boolean parameter 478 keep an atom apart.
    bool checks_cascade_ports;
    // A plain pointer, not a copy, so the text it points at must live at least as long as the
    // table.
    const char* mode_clock_ie_text;
};

// Implements every interface method once; what differs between families is read from m_table, and
// the derived family class below overrides nothing.
class FTK_EXPORT FTK_YDSP_MERGE_UTIL_BASE : public FTK_YDSP_MERGE_UTIL_INTERFACE {
public:
    MEM_CLASS_NEW_DELETE(FTK_YDSP_MERGE_UTIL_BASE)
    FTK_YDSP_MERGE_UTIL_BASE(FITCC_ENV* env, const FTK_YDSP_MERGE_FAMILY_TABLE& table);
    ~FTK_YDSP_MERGE_UTIL_BASE() override;
    // Copying is disabled, so the environment pointers and the table reference are never
    // duplicated into a second utility object.
    FTK_YDSP_MERGE_UTIL_BASE(const FTK_YDSP_MERGE_UTIL_BASE&) = delete;
    FTK_YDSP_MERGE_UTIL_BASE& operator=(const FTK_YDSP_MERGE_UTIL_BASE&) = delete;

    bool merge_mac_atoms(FTK_MAC_ATOM_VECTOR* mac_atoms, int merge_mode) override;
    int get_mergeable_mode_of_atom(CDB_ATOM_NODE* mac_atom) override;
    bool mac_atoms_are_compatible(FTK_MAC_ATOM_VECTOR* mac_atoms, FTK_MAC_MODE_VECTOR* modes) override;
    void get_params_for_family(int num_merge_types, int* max_macs_per_dsp_loc, int* num_dsp_locs_per_merge_type,
                               int* mac_mode_per_merge_type) override;

protected:
    bool check_for_unsupported_mac_features(CDB_ATOM_NODE* mac_atom, int merge_mode) const;
    bool check_misc_mac_settings(CDB_ATOM_NODE* mac1, CDB_ATOM_NODE* mac2, int merge_mode) const;
    bool check_or_modify_clock_usage_on_mac(CDB_ATOM_NODE* mac_to, CDB_ATOM_NODE* mac_from, int merge_mode,
                                            bool check_only);
    bool do_clocks_match(CDB_ATOM_NODE* mac1, int clk1, CDB_ATOM_NODE* mac2, int clk2) const;
    int find_clk_match(CDB_ATOM_NODE* mac_to, CDB_ATOM_NODE* mac_from, int clk) const;
    // The clock map is read through a const pointer, so this lookup cannot change the caller's
    // map.
    int find_unused_and_unclaimed_clk(CDB_ATOM_NODE* mac_to, const int* clk_map) const;
    void copy_clk(CDB_ATOM_NODE* mac_to, CDB_ATOM_NODE* mac_from, int mac_to_clk, int mac_from_clk);
    bool do_all_iterms_on_bus_match(CDB_ATOM_NODE* mac1, CDB_ATOM_NODE* mac2, DB_INPUT_PORT_TYPE port) const;
    // Both port queries return a bool and hand back an extra value through an out pointer: an
    // index for inputs, a width for outputs.
    bool is_input_port_used(const CDB_ATOM_NODE* mac_atom, DB_INPUT_PORT_TYPE port, int* index) const;
    bool is_output_port_used(const CDB_ATOM_NODE* mac_atom, DB_OUTPUT_PORT_TYPE port, int* width) const;
    int num_clocks(const CDB_ATOM_NODE* mac_atom) const;

    // The two overloads differ only in port type, so overload resolution picks the input or output
    // version, and mixing an input port with an output port in one call does not compile.
    void move_bits(CDB_ATOM_NODE* from, DB_INPUT_PORT_TYPE from_port, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE to_port,
                   int from_bit, int to_bit, int count);
    void move_bits(CDB_ATOM_NODE* from, DB_OUTPUT_PORT_TYPE from_port, CDB_ATOM_NODE* to, DB_OUTPUT_PORT_TYPE to_port,
                   int from_bit, int to_bit, int count);
    void move_mac_data_input_and_output_for_9x9(FTK_MAC_ATOM_VECTOR* mac_atoms);
    void move_mac_data_input_and_output_for_18x18_two(FTK_MAC_ATOM_VECTOR* mac_atoms, int result_bits);
    void set_mac_params_for_18x18_two(FTK_MAC_ATOM_VECTOR* mac_atoms);
    void move_mac_data_input_and_output_for_18x18_compact(FTK_MAC_ATOM_VECTOR* mac_atoms);
    void set_mac_params_for_18x18_compact(FTK_MAC_ATOM_VECTOR* mac_atoms);

    FITCC_ENV* m_env;
    AMM_ATOM_MOD_UTILITY* m_atom_mod_util;
    FITCC_RDB_TABLE* m_rdb_table;
    CGA_INTERFACE* m_cga_interface;
    CUT_MAC_UNIFIED_UTIL* m_mac_util;
    // A reference member, so the table passed to the constructor must outlive this object; binding
    // a temporary table would leave it dangling after construction.
    const FTK_YDSP_MERGE_FAMILY_TABLE& m_table;
};

// Adds only a constructor taking the environment; every merge method is inherited unchanged from
// the base.
class FTK_EXPORT FTK_YDSP_MERGE_UTIL_TK : public FTK_YDSP_MERGE_UTIL_BASE {
public:
    MEM_CLASS_NEW_DELETE(FTK_YDSP_MERGE_UTIL_TK)
    explicit FTK_YDSP_MERGE_UTIL_TK(FITCC_ENV* env);
};
