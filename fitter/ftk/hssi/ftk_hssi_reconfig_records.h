// The records a reconfiguration build keeps per controller: the controller group, its
// channel-map RAM cell, one SNMM cell group per logical interface, and the memory-word
// cells that stand for the words of one logical interface's block.
#pragma once

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fitter/h/fpp_symbols_export.h"
#include "host/mem/mem.h"
#include "host/mio/mio_file.h"

class CDB_ATOM_NODE;
class FITCC_MSGR;
class MSG_POST;
class FTK_HSSI_RECONFIG_CONTROLLER_GROUP;
class FTK_HSSI_RECONFIG_LOCATION_CELL;
class FTK_HSSI_RECONFIG_SNMM_CELL_GROUP;
class FTK_MODULE_HSSI_SYMBOL_TABLE;

// The channel-map word's layout, shared by the records that read it and the file that writes it.
inline constexpr int MEM_BITS_USED_FOR_CHANNEL_NUM = 3;
inline constexpr int NUM_REFCLKS_SUPPORTED = 5;
inline constexpr int NUM_CGB_INPUTS_SUPPORTED = 5;

enum FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE {
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_REGULAR = 0,
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_CDR_TX_PLL = 1,
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL = 2,
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_TX = 3,
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX = 4,
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID = 5,
};

enum {
    FTK_HSSI_RECONFIG_RELATIVE_INDEX_STEP = 4,
    FTK_HSSI_RECONFIG_LOCATION_CELL_RELATIVE_INDEX = 0,
    FTK_HSSI_RECONFIG_REFCLK_CELL_RELATIVE_INDEX = 1,
    FTK_HSSI_RECONFIG_CGB_CELL_RELATIVE_INDEX = 2,
    FTK_HSSI_RECONFIG_MEM_FILE_WORD_SIZE = 32,
};

using FTK_HSSI_RECONFIG_WORD_VEC = MIO_WORD_VECTOR;
// Merge records: kept atom id to the ids merged into it.
using FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH =
    std::map<unsigned, std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>>, std::less<unsigned>,
             MEM_STL_ALLOCATOR<std::pair<const unsigned, std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>>>>>;
using FTK_HSSI_RECONFIG_ATOM_ID_VEC = std::vector<unsigned, MEM_STL_ALLOCATOR<unsigned>>;

// Splits a location word into its interface field (all but the last three bits) and its
// channel field (the last three bits).
void extract_channel_info_from_mem_word(int word_size, const std::string& word_str, unsigned* physical_interface_id,
                                        unsigned* physical_channel_id);

// The producer of one memory word of a logical interface's block.
class FTK_HSSI_RECONFIG_BASE_CELL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_BASE_CELL)

    FTK_HSSI_RECONFIG_BASE_CELL(const FTK_HSSI_RECONFIG_BASE_CELL&) = delete;
    FTK_HSSI_RECONFIG_BASE_CELL& operator=(const FTK_HSSI_RECONFIG_BASE_CELL&) = delete;
    virtual ~FTK_HSSI_RECONFIG_BASE_CELL() {}

    virtual int get_id() const = 0;
    virtual unsigned get_logical_interface_id() const;
    virtual void initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table);
    virtual int get_relative_index_in_mem_word_vec() const = 0;
    // Invariants of the cell; true, or an internal error.
    virtual bool validate(FITCC_MSGR* msgr) const;
    virtual void debug_dump(std::ostream& out, bool regtest_mode) const;
    // Writes the cell's word into its place in `mem_word_vec`.
    virtual void fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const = 0;
    // The cell's values from the placement and parameters of its atoms.
    virtual void generate_mappings() = 0;

    int get_index_in_mem_word_vec() const;
    // The last `removed` of the list gives way to `kept`, appended at the end.
    void replace_atom_id(unsigned removed, unsigned kept);

    FTK_HSSI_RECONFIG_ATOM_ID_VEC& get_atom_id_vec() { return m_atom_id_vec; }
    const FTK_HSSI_RECONFIG_ATOM_ID_VEC& get_atom_id_vec() const { return m_atom_id_vec; }
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* get_parent_snmm_cell_group() const { return m_parent_snmm_cell_group; }
    void set_parent_snmm_cell_group(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group) { m_parent_snmm_cell_group = group; }
    const FPP_SYMBOL& get_symbol(int index) const { return m_symbols[index]; }

protected:
    FTK_HSSI_RECONFIG_BASE_CELL() = default;
    // The atom count line every cell's dump carries.
    void dump_base(std::ostream& out) const;
    // The atoms with their names under `label`, for the reference-clock and CGB cells.
    void dump_atoms_and_indexes(std::ostream& out, const char* title, const char* label,
                                const std::vector<int, MEM_STL_ALLOCATOR<int>>& physical_indexes) const;

    FTK_HSSI_RECONFIG_ATOM_ID_VEC m_atom_id_vec;
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* m_parent_snmm_cell_group = nullptr;
    // Channel clusters, six-pack cluster, the two buffers, the CDR PLL and the pad.
    FPP_SYMBOL m_symbols[7];
};

class FTK_HSSI_RECONFIG_LOCATION_CELL : public FTK_HSSI_RECONFIG_BASE_CELL {
public:
    FTK_HSSI_RECONFIG_LOCATION_CELL();

    int get_id() const override { return m_id; }
    void initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table) override;
    int get_relative_index_in_mem_word_vec() const override;
    void debug_dump(std::ostream& out, bool regtest_mode) const override;
    void fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const override;
    void generate_mappings() override;

    // Reads its own word of `mem_word_vec` into the physical ids, when the file has it.
    void get_physical_if_and_channel_id(const FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size);

    unsigned get_physical_interface_id() const { return m_physical_interface_id; }
    void set_physical_interface_id(unsigned id) { m_physical_interface_id = id; }
    unsigned get_physical_channel_id() const { return m_physical_channel_id; }

    static int s_count;

private:
    int m_id;
    unsigned m_physical_interface_id = 0;
    unsigned m_physical_channel_id = 0;
};

class FTK_HSSI_RECONFIG_REFCLK_CELL : public FTK_HSSI_RECONFIG_BASE_CELL {
public:
    FTK_HSSI_RECONFIG_REFCLK_CELL();

    int get_id() const override { return m_id; }
    void initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE*) override {}
    int get_relative_index_in_mem_word_vec() const override;
    bool validate(FITCC_MSGR*) const override { return true; }
    void debug_dump(std::ostream& out, bool regtest_mode) const override;
    void fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const override;
    void generate_mappings() override;
    // Physical index of each selection, entry 0 first.
    std::vector<int, MEM_STL_ALLOCATOR<int>>& get_physical_indexes() { return m_physical_indexes; }

    static int s_count;

private:
    int m_id;
    std::vector<int, MEM_STL_ALLOCATOR<int>> m_physical_indexes;
};

class FTK_HSSI_RECONFIG_CGB_CELL : public FTK_HSSI_RECONFIG_BASE_CELL {
public:
    FTK_HSSI_RECONFIG_CGB_CELL();

    int get_id() const override { return m_id; }
    void initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE*) override {}
    int get_relative_index_in_mem_word_vec() const override;
    bool validate(FITCC_MSGR*) const override { return true; }
    void debug_dump(std::ostream& out, bool regtest_mode) const override;
    void fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const override;
    void generate_mappings() override;
    // Physical index of each selection, entry 0 first.
    std::vector<int, MEM_STL_ALLOCATOR<int>>& get_physical_indexes() { return m_physical_indexes; }

    static int s_count;

private:
    int m_id;
    std::vector<int, MEM_STL_ALLOCATOR<int>> m_physical_indexes;
};

class FTK_HSSI_RECONFIG_SNMM_CELL_GROUP {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP)

    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP();
    virtual ~FTK_HSSI_RECONFIG_SNMM_CELL_GROUP();
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP(const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP&) = delete;
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP& operator=(const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP&) = delete;

    int get_id() const { return m_id; }
    unsigned get_snmm_atom_id() const { return m_snmm_atom_id; }
    void set_snmm_atom_id(unsigned id) { m_snmm_atom_id = id; }
    unsigned get_logical_interface_id() const { return m_logical_interface_id; }
    void set_logical_interface_id(unsigned id) { m_logical_interface_id = id; }
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* get_parent_controller_group() const { return m_parent_controller_group; }
    void set_parent_controller_group(FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { m_parent_controller_group = group; }
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE get_type() const { return m_type; }
    void set_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type) { m_type = type; }

    FTK_HSSI_RECONFIG_LOCATION_CELL* get_location_cell() const { return m_location_cell; }
    void set_location_cell(FTK_HSSI_RECONFIG_LOCATION_CELL* cell) { m_location_cell = cell; }
    FTK_HSSI_RECONFIG_BASE_CELL* get_refclk_cell() const { return m_refclk_cell; }
    void set_refclk_cell(FTK_HSSI_RECONFIG_BASE_CELL* cell) { m_refclk_cell = cell; }
    FTK_HSSI_RECONFIG_BASE_CELL* get_cgb_cell() const { return m_cgb_cell; }
    void set_cgb_cell(FTK_HSSI_RECONFIG_BASE_CELL* cell) { m_cgb_cell = cell; }

    void initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table);
    const FPP_SYMBOL& get_symbol(int index) const { return m_symbols[index]; }

    // The channel atoms live in the location cell's atom list.
    void insert_channel_atom_id(unsigned atom_id);
    int get_channel_atom_id_vec_size() const;
    unsigned get_channel_atom_id(int index) const;
    unsigned get_physical_interface_id() const;
    void set_physical_interface_id(unsigned id);
    unsigned get_physical_channel_id() const;
    void get_physical_if_and_channel_id(const FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size);
    // Invariants of the group (not of its cells); true, or an internal error.
    bool validate(FITCC_MSGR* msgr) const;
    void generate_physical_location_mapping();
    // Parameter 493 (the channel index) on the atoms of the group's channels.
    void update_atom_snmm_group_indices();
    void replace_atom_id(unsigned removed, unsigned kept);
    void debug_dump(std::ostream& out, bool regtest_mode) const;

    static int s_count;

private:
    int m_id;
    unsigned m_snmm_atom_id = 0;
    unsigned m_logical_interface_id = 0;
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* m_parent_controller_group = nullptr;
    FPP_SYMBOL m_symbols[7];
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE m_type = FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID;
    FTK_HSSI_RECONFIG_LOCATION_CELL* m_location_cell = nullptr;
    FTK_HSSI_RECONFIG_BASE_CELL* m_refclk_cell = nullptr;
    FTK_HSSI_RECONFIG_BASE_CELL* m_cgb_cell = nullptr;
};

class FTK_HSSI_RECONFIG_RAM_CELL {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_RAM_CELL)

    using ATOM_ID_SET = std::set<unsigned, std::less<unsigned>, MEM_STL_ALLOCATOR<unsigned>>;

    FTK_HSSI_RECONFIG_RAM_CELL();
    virtual ~FTK_HSSI_RECONFIG_RAM_CELL();
    FTK_HSSI_RECONFIG_RAM_CELL(const FTK_HSSI_RECONFIG_RAM_CELL&) = delete;
    FTK_HSSI_RECONFIG_RAM_CELL& operator=(const FTK_HSSI_RECONFIG_RAM_CELL&) = delete;

    // Adds a RAM slice and points the file at the slice's memory-initialisation file.
    void insert_atom_id(unsigned atom_id);
    bool atom_id_exists_in_set(unsigned atom_id) const { return m_atom_ids.count(atom_id) != 0; }
    int size() const { return static_cast<int>(m_atom_ids.size()); }
    const ATOM_ID_SET& get_atom_ids() const { return m_atom_ids; }
    // The same controller: the same slices from the same file.
    bool operator==(const FTK_HSSI_RECONFIG_RAM_CELL& other) const;

    FTK_HSSI_RECONFIG_WORD_VEC* get_mem_word_vec() const { return m_mem_word_vec; }
    MIO_FILE* get_mem_file() const { return m_mem_file; }
    int get_word_size() const { return m_word_size; }
    void set_word_size(int word_size) { m_word_size = word_size; }
    int get_id() const { return m_id; }
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* get_controller_group() const { return m_controller_group; }
    void set_controller_group(FTK_HSSI_RECONFIG_CONTROLLER_GROUP* group) { m_controller_group = group; }

    // Rereads the memory file. False for a file of the wrong word size (with `msgr`,
    // error 184053 with 184049), or one the reread refuses; other faults are internal
    // errors.
    bool validate(FITCC_MSGR* msgr) const;
    // Reads the file into the word list; false, with error 184054 (given `msgr`), when the
    // slices name different files or the file cannot be read or parsed.
    bool read_mem_file(FITCC_MSGR* msgr);
    // Copies the file to the next name of the database folder and points the slices at
    // the copy, unless this compile wrote the file as such a copy. False, with error
    // 184054, when the file changed since it was read or the copy cannot be written;
    // false alone when another running fit holds the name.
    bool update_mem_file(int mem_file_count, FITCC_MSGR* msgr);
    // The file is a copy this compile wrote.
    bool holds_own_copy() const;
    // "db/reconfig_map_<n>.<extension of the file>".
    std::string get_copy_name(int mem_file_count) const;
    // Error 184054 on `file_name`, naming the controller.
    void add_bad_mem_file_msg(FITCC_MSGR* msgr, const std::string& file_name, const std::string& reason) const;
    // Refills each slice's contents from the file; the flag tells whether a changed
    // slice lies where the netlist may not change. Stops at a file the reread refuses.
    void update_ram_content(bool* contents_modified_in_violation_of_yic);
    // Every read after the first: false, after error 184054 naming the file and why
    // (into `msgr`, else posted), when the file can't be read or no longer holds the
    // words the fit holds for it; the user may change it while the fit runs.
    bool reread_mem_file(FITCC_MSGR* msgr) const;
    // Error 184054 on `file_name` (into `msgr`, else posted); only the first is told,
    // and the file is not used again.
    void tell_mem_file_fault(FITCC_MSGR* msgr, const std::string& file_name, const std::string& reason) const;
    bool has_mem_file_fault() const { return m_mem_file_fault; }
    // The word list holds the file's words, which every later read must find.
    void set_words_known() { m_words_known = true; }
    // The first slice, by id, stands for the controller in messages.
    void get_identifying_name_and_atom(std::string* name, CDB_ATOM_NODE** atom) const;
    // Error 184053 naming the controller, with `sub` attached.
    void add_needs_update_msg(FITCC_MSGR* msgr, MSG_POST* sub) const;
    void debug_dump(std::ostream& out, bool regtest_mode) const;

    static int s_count;

private:
    // False, with error 184054 naming the slice at fault and its file, when two slices
    // name different files; spellings of one file become the one the cell reads.
    bool check_slice_files(FITCC_MSGR* msgr);

    ATOM_ID_SET m_atom_ids;
    MIO_FILE* m_mem_file;
    FTK_HSSI_RECONFIG_WORD_VEC* m_mem_word_vec;
    int m_word_size = 0;
    int m_id;
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* m_controller_group = nullptr;
    bool m_words_known = false;
    // Told to the user: a read of a const cell may find the file changed.
    mutable bool m_mem_file_fault = false;
};

class FTK_HSSI_RECONFIG_CONTROLLER_GROUP {
public:
    MEM_CLASS_NEW_DELETE(FTK_HSSI_RECONFIG_CONTROLLER_GROUP)

    // Ordered by logical interface id, so every walk over a controller's interfaces is.
    using SNMM_CELL_GROUP_MAP =
        std::map<unsigned, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP*, std::less<unsigned>,
                 MEM_STL_ALLOCATOR<std::pair<const unsigned, FTK_HSSI_RECONFIG_SNMM_CELL_GROUP*>>>;
    using CELL_VEC = std::vector<FTK_HSSI_RECONFIG_BASE_CELL*, MEM_STL_ALLOCATOR<FTK_HSSI_RECONFIG_BASE_CELL*>>;

    FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    virtual ~FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP(const FTK_HSSI_RECONFIG_CONTROLLER_GROUP&) = delete;
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP& operator=(const FTK_HSSI_RECONFIG_CONTROLLER_GROUP&) = delete;

    int get_id() const { return m_id; }
    FTK_HSSI_RECONFIG_RAM_CELL* get_ram_cell() const { return m_ram_cell; }
    void set_ram_cell(FTK_HSSI_RECONFIG_RAM_CELL* cell) { m_ram_cell = cell; }
    const SNMM_CELL_GROUP_MAP& get_snmm_cell_groups() const { return m_snmm_cell_groups; }
    const CELL_VEC& get_refclk_cell_vec() const { return m_refclk_cell_vec; }
    const CELL_VEC& get_cgb_cell_vec() const { return m_cgb_cell_vec; }

    // False when the group's logical interface is taken; with `msgr`, also error 184045.
    bool add_snmm_cell_group(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group, FITCC_MSGR* msgr);
    // Rereads the file into the word list; false after error 184054 (into `msgr`, else
    // posted) when the reread refuses it.
    bool setup_mem_word_attributes(FITCC_MSGR* msgr);
    // Reads the user's file and validates its map RAM and SNMM cell groups before any
    // copy is made; false after an error (184054, or 184053 with its reason) when they
    // do not fit. The word count is check_word_count's.
    bool check_mem_file(FITCC_MSGR* msgr);
    // The words the file holds against the highest logical interface, by the operation's
    // step; with `msgr`, a shortfall posts 184053 with 184052.
    bool check_word_count(FITCC_MSGR* msgr) const;
    // The words the file holds for each logical interface up to the highest one.
    int get_words_per_interface() const;
    void get_physical_if_and_channel_ids();
    void setup_refclk_cell_vec();
    void setup_cgb_cell_vec();
    // The map RAM, the SNMM cell groups, then the word count against the highest
    // logical interface; with `msgr`, a failure posts 184053 with its reason.
    bool validate(FITCC_MSGR* msgr) const;
    bool validate_records(FITCC_MSGR* msgr) const;
    void generate_location_mappings();
    void generate_refclk_mappings();
    void generate_cgb_mappings();
    // The merged-away TX PLLs and multiplexers of this controller give way to the kept
    // ones. `owned`: every id some controller of the operation holds (null: none); in
    // strict mode a removed id nobody holds is an internal error.
    void update_for_tx_pll_merging_results(const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* tx_pll_merge_decisions_hash,
                                           const std::set<unsigned>* owned = nullptr);
    void update_for_cdr_refclk_select_mux_merging_results(
        const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* cdr_refclk_select_mux_merge_decisions_hash,
        const std::set<unsigned>* owned = nullptr);
    // The TX PLL atoms and reference-clock multiplexer atoms the controller holds.
    void collect_tx_pll_atom_ids(std::set<unsigned>* ids) const;
    void collect_refclk_select_mux_atom_ids(std::set<unsigned>* ids) const;
    // Records every later interface as merged into the first one.
    void generate_fake_merging_results();
    // Channel 7 in the location word of every block without an SNMM cell group.
    void fill_unused_channel_information(int word_size, FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec) const;
    // Rewrites the file with the mapped words and refreshes the slices; false, after
    // error 184047, when a changed slice lies in a preserved partition.
    bool write_mappings();
    void debug_dump(std::ostream& out, bool regtest_mode) const;

    static int s_count;

private:
    int m_id;
    FTK_HSSI_RECONFIG_RAM_CELL* m_ram_cell = nullptr;
    SNMM_CELL_GROUP_MAP m_snmm_cell_groups;
    CELL_VEC m_refclk_cell_vec;
    CELL_VEC m_cgb_cell_vec;
};
