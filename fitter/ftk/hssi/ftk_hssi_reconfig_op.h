// The transceiver reconfiguration operation of the Torvik flow: one per process at a
// time, it finds each reconfiguration controller's channel-map RAM and the logical
// interfaces behind it, so that the map can be rewritten once channels are placed.
#pragma once

#include <ostream>
#include <string>

#include <map>
#include <vector>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_records.h"
#include "fitter/h/fpp_symbols_export.h"
#include "host/cdb/cdb_port_types.h"
#include "host/mem/mem.h"

class CDB_ATOM_NODE;
class DEV_PAD_INFO;
class FITCC_DESIGN;
class FITCC_ENV;
class FITCC_MSGR;
class FPP_CELL;
class FPP_ENV;
class FTK_MODULE_HSSI_SYMBOL_TABLE;


// The traced input-port types of an atom the trace expands.
int get_iport_num_for_atom(const CDB_ATOM_NODE* node);
void get_iport_type(const CDB_ATOM_NODE* node, int iport_num_index, DB_INPUT_PORT_TYPE* iport_type);

class FTK_HSSI_RECONFIG_MAPPER;

class FTK_HSSI_RECONFIG_OP {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_OP)

    using CONTROLLER_GROUP_VEC =
        std::vector<FTK_HSSI_RECONFIG_CONTROLLER_GROUP*, MEM_STL_ALLOCATOR<FTK_HSSI_RECONFIG_CONTROLLER_GROUP*>>;

    // The operation's periphery types, in the order they are filled.
    enum SYMBOL_INDEX {
        SYM_HSSI_RX_CHANNEL_CLUSTER,
        SYM_HSSI_TX_CHANNEL_CLUSTER,
        SYM_CDR_PLL_MUX_CLUSTER,
        SYM_HSSI_SIX_PACK_CLUSTER,
        SYM_HSSI_PMA_RX_BUF,
        SYM_HSSI_PMA_TX_BUF,
        SYM_CDR_PLL,
        SYM_LC_PLL,
        SYM_HSSI_PMA_TX_ATT,
        SYM_HSSI_PMA_RX_ATT,
        SYM_HSSI_PMA_CDR_REFCLK_SELECT_MUX,
        SYM_HSSI_PMA_TX_CGB,
        SYM_COUNT
    };

    virtual ~FTK_HSSI_RECONFIG_OP();
    FTK_HSSI_RECONFIG_OP(const FTK_HSSI_RECONFIG_OP&) = delete;
    FTK_HSSI_RECONFIG_OP& operator=(const FTK_HSSI_RECONFIG_OP&) = delete;

    static FTK_HSSI_RECONFIG_OP* get_op() { return s_reconfig_op; }
    static void create();
    static void destroy_op();

    // Discovery and set-up; false on a failure the user must see.
    bool build(FITCC_ENV* env);
    // After placement; the mappers' result.
    bool do_work();
    // One merge of `removed_atom_id` into `kept_atom_id`, filed by the kept atom's kind.
    void merged_atoms(unsigned kept_atom_id, unsigned removed_atom_id);

    void initialize(FITCC_ENV* env);
    void initialize_fpp_symbols();
    void tear_down();
    void cleanup() { release_merge_hashes(); }
    void allocate_merge_hashes();
    void release_merge_hashes();
    bool build_reconfig_controller_groups(FITCC_MSGR* msgr);
    // The step and the indexes of the memory words, against each other and the files the
    // controllers read: a setting the user gave that does not fit is error 184055 (once
    // per compile), naming the range that would, and every value goes back to its
    // default; false then.
    bool check_word_layout(const CONTROLLER_GROUP_VEC& controller_groups);
    // The text dump of every controller; `regtest_mode` adds the lines regression tests
    // compare.
    void debug_dump(std::ostream& out, bool regtest_mode) const;
    // The text dump into `file_name` in the dump folder.
    void write_debug_dump(const std::string& file_name) const;
    void generate_post_mapping_debug_dumps() const;
    // Which SNMM atoms each kept one consumed, as debug lines.
    void dump_merging_decisions() const;
    // The periphery design and device as the placer dumps them, into the dump folder.
    void dump_fpp_design(std::string file_name) const;
    void dump_fpp_device(std::string file_name) const;
    // Every controller until the first that fails; with `msgr` its failure is posted.
    bool validate_reconfig_structures(FITCC_MSGR* msgr) const;
    // A controller's memory file was refused after its first read (error 184054 told).
    bool has_mem_file_fault() const;
    // Every build copies the memory files to names of its own.
    bool are_mem_files_unique() const { return false; }
    bool has_work() const { return m_has_work; }
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* get_snmm_merge_decisions_hash() const {
        return m_snmm_merge_decisions_hash;
    }
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* get_tx_pll_merge_decisions_hash() const {
        return m_tx_pll_merge_decisions_hash;
    }
    const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* get_cdr_refclk_select_mux_merge_decisions_hash() const {
        return m_cdr_refclk_select_mux_merge_decisions_hash;
    }

    static int s_debug_dump_count;
    // Each periphery operation of a compile builds the operation afresh; its findings
    // (184042, 184043) and the faults of its word layout are told once per compile, and
    // the copies it wrote are its own only within that compile. The entry point calls
    // this as a compile starts and ends.
    static void reset_compile_state();

    int get_step_size_in_mem_vec() const { return m_step_size; }
    int get_location_relative_index() const { return m_location_relative_index; }
    int get_refclk_relative_index() const { return m_refclk_relative_index; }
    int get_cgb_relative_index() const { return m_cgb_relative_index; }
    bool is_fake_location_mappings() const { return m_fake_location_mappings; }
    bool is_debug_dump() const { return m_debug_dump; }

    bool is_strict_mode() const { return m_strict_mode; }
    bool is_fake_interface_mappings() const { return m_fake_interface_mappings; }
    FPP_ENV* get_fpp_env() const { return m_fpp_env; }
    DEV_PAD_INFO* get_pad_info() const { return m_pad_info; }

    // Replaces the mapper list with the location, reference-clock and CGB mappers.
    void compose_reconfig_mappers();
    // Deletes the mappers.
    void release_mappers();
    // Copies every controller's memory file to a name of its own that no controller
    // reads; false, after error 184054, when a copy cannot be written.
    bool make_mem_files_unique(FITCC_MSGR* msgr);
    // Rewrites every controller's file; false when one of them posted 184047.
    bool write_mappings();
    bool is_deep_debug() const { return m_deep_debug; }
    FITCC_ENV* get_env() const { return m_env; }
    FITCC_DESIGN* get_fitcc_design() const { return m_fitcc_design; }
    const FPP_SYMBOL& get_symbol(SYMBOL_INDEX index) const { return m_symbols[index]; }
    CONTROLLER_GROUP_VEC* get_controller_group_vec() const { return m_controller_group_vec; }
    // Starts an empty controller-group list when there is none.
    CONTROLLER_GROUP_VEC* ensure_controller_group_vec();
    // The controllers in the order their memory files' copies are numbered: by the
    // smallest name of their channel-map RAM slices, so that a copy's name follows the
    // netlist, not the order of the atoms in the file.
    CONTROLLER_GROUP_VEC controller_groups_in_copy_order() const;

    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* get_reconfig_controller_group_from_snmm_atom(unsigned snmm_atom_id) const;
    void add_to_snmm_atom_to_controller_group_hash(unsigned snmm_atom_id,
                                                   FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group);
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* get_reconfig_controller_group_for_map_ram_cell(
        const FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell) const;
    // False, with no group left, when the atom's links conflict.
    bool create_snmm_cell_group(CDB_ATOM_NODE* snmm_atom, int logical_if_number,
                                FTK_HSSI_RECONFIG_SNMM_CELL_GROUP** snmm_cell_group);
    bool is_cdr_pll_cell_a_tx_pll(const FPP_CELL* cdr_pll_cell) const;
    void setup_refclk_cell_vecs();
    void setup_cgb_cell_vecs();

    // The trace from an SNMM interface back to its controller's channel-map RAM.
    void fill_map_ram_cell_from_snmm_atom(CDB_ATOM_NODE* snmm_atom, int* logical_if_number,
                                          FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell);
    int fill_map_ram_cell_from_snmm_atom_by_port(CDB_ATOM_NODE* snmm_atom, int* logical_if_number,
                                                 bool want_number, FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell,
                                                 DB_INPUT_PORT_TYPE iport_type, unsigned iport_index);
    void fill_ram_cell(CDB_ATOM_NODE* node, int* logical_if_number, bool want_number,
                       FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell, int rec_depth, int ff_rec_depth);
    bool matches_channel_ram_signature(const CDB_ATOM_NODE* ram_atom) const;
    int find_reconfig_ip_logical_if_number(const CDB_ATOM_NODE* atom) const;

private:
    // What one expansion of the trace found, kept for the rest of one SNMM atom's trace.
    struct TRACE_KEY {
        unsigned atom_id;
        int rec_depth;
        int ff_rec_depth;
        bool want_number;
        bool operator<(const TRACE_KEY& other) const;
    };
    using TRACE_MEMO = std::map<TRACE_KEY, int, std::less<TRACE_KEY>, MEM_STL_ALLOCATOR<std::pair<const TRACE_KEY, int>>>;

    FTK_HSSI_RECONFIG_OP();
    void expand_node(CDB_ATOM_NODE* node, int* logical_if_number, bool want_number,
                     FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell, int rec_depth, int ff_rec_depth);

    static FTK_HSSI_RECONFIG_OP* s_reconfig_op;
    static bool s_findings_posted;
    static bool s_layout_faults_posted;

    FITCC_ENV* m_env = nullptr;
    FITCC_DESIGN* m_fitcc_design = nullptr;
    FPP_ENV* m_fpp_env = nullptr;
    DEV_PAD_INFO* m_pad_info = nullptr;
    bool m_debug_dump;
    bool m_fpp_debug_dump;
    bool m_regtest_mode_dump;
    bool m_deep_debug;
    bool m_fake_location_mappings;
    bool m_fake_interface_mappings;
    bool m_strict_mode;
    bool m_has_work = false;
    std::map<unsigned, FTK_HSSI_RECONFIG_CONTROLLER_GROUP*, std::less<unsigned>,
             MEM_STL_ALLOCATOR<std::pair<const unsigned, FTK_HSSI_RECONFIG_CONTROLLER_GROUP*>>>
        m_snmm_atom_id_to_controller_group_hash;
    FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* m_snmm_merge_decisions_hash = nullptr;
    FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* m_tx_pll_merge_decisions_hash = nullptr;
    FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* m_cdr_refclk_select_mux_merge_decisions_hash = nullptr;
    FPP_SYMBOL m_symbols[SYM_COUNT];
    FTK_MODULE_HSSI_SYMBOL_TABLE* m_symbol_table;
    CONTROLLER_GROUP_VEC* m_controller_group_vec = nullptr;
    std::vector<FTK_HSSI_RECONFIG_MAPPER*, MEM_STL_ALLOCATOR<FTK_HSSI_RECONFIG_MAPPER*>> m_mapper_vec;
    int m_step_size;
    int m_location_relative_index;
    int m_refclk_relative_index = FTK_HSSI_RECONFIG_REFCLK_CELL_RELATIVE_INDEX;
    int m_cgb_relative_index = FTK_HSSI_RECONFIG_CGB_CELL_RELATIVE_INDEX;
    // Of the SNMM atom being traced; cleared when its trace starts.
    TRACE_MEMO m_trace_memo;
    const FTK_HSSI_RECONFIG_RAM_CELL* m_trace_memo_cell = nullptr;
    unsigned m_trace_memo_atom = 0;
};
