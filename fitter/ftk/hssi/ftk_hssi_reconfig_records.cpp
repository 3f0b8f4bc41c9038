/*
 * Holds the records built for transceiver reconfiguration. A controller group owns one RAM cell,
 * which tracks RAM atoms and their shared memory init file, and a map of SNMM cell groups keyed by
 * logical interface id. Each SNMM cell group owns a location cell and may own a refclk cell and a
 * CGB cell. The RAM cell's file is read into binary word strings, and each location cell decodes
 * the word at step size × logical interface id + its slot into a physical interface id and a
 * physical channel id. Validation, word-count checks and debug dumps all read layout values from
 * the single FTK_HSSI_RECONFIG_OP instance.
 */
#include "fitter/ftk/hssi/ftk_hssi_reconfig_records.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_logdb_hssi_reconfig_log.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_ram_util.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"

namespace {

// Element symbols come from the transceiver table when there is one, else by name.
FPP_SYMBOL hrr_element_symbol(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table, DEV_ELEMENT_ENUM element, const char* name) {
    // With a table the element enum alone picks the symbol and name is ignored; the name is used
    // only when no table is given.
    if (symbol_table != nullptr) return symbol_table->lookup(element);
    return FPP_SYMBOL::get_or_create(name);
}

// The seven types a channel's placement is read through; an SNMM cell group and its
// location cell share them.
void hrr_fill_channel_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table, FPP_SYMBOL* symbols) {
    // The slot order 0..6 is fixed, and symbols must have room for seven entries. The three
    // cluster types and IO_PAD are always looked up by name; only the PMA buffers and the CDR PLL
    // can come from the table.
    symbols[0] = FPP_SYMBOL::get_or_create("HSSI_RX_CHANNEL_CLUSTER");
    symbols[1] = FPP_SYMBOL::get_or_create("HSSI_TX_CHANNEL_CLUSTER");
    symbols[2] = FPP_SYMBOL::get_or_create("HSSI_SIX_PACK_CLUSTER");
    symbols[3] = hrr_element_symbol(symbol_table, DEV_ELEMENT_HSSI_PMA_RX_BUF, "HSSI_PMA_RX_BUF");
    symbols[4] = hrr_element_symbol(symbol_table, DEV_ELEMENT_HSSI_PMA_TX_BUF, "HSSI_PMA_TX_BUF");
    symbols[5] = hrr_element_symbol(symbol_table, DEV_ELEMENT_CDR_PLL, "CDR_PLL");
    symbols[6] = FPP_SYMBOL::get_or_create("IO_PAD");
}

// Every caller in this file dereferences the result directly, so a missing operation object is
// caught here as an internal error rather than at the call site.
FTK_HSSI_RECONFIG_OP* hrr_op() {
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    FTK_IE_UNLESS_TEXT(op != nullptr, "FTK_HSSI_RECONFIG_OP::get_op() != 0");
    return op;
}

}  // namespace

// Each counter hands out sequential ids from its class's constructors and is never reset here, so
// ids keep growing across every instance of that class.
int FTK_HSSI_RECONFIG_LOCATION_CELL::s_count = 0;
int FTK_HSSI_RECONFIG_REFCLK_CELL::s_count = 0;
int FTK_HSSI_RECONFIG_CGB_CELL::s_count = 0;
int FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::s_count = 0;
int FTK_HSSI_RECONFIG_RAM_CELL::s_count = 0;
int FTK_HSSI_RECONFIG_CONTROLLER_GROUP::s_count = 0;

// The leading word_size - MEM_BITS_USED_FOR_CHANNEL_NUM characters are the interface id and the
// trailing MEM_BITS_USED_FOR_CHANNEL_NUM characters are the channel id, both in base 2. For
// instance, if the channel field were 3 bits, the word "01101" would give interface "01" = 1 and
// channel "101" = 5.
void extract_channel_info_from_mem_word(int word_size, const std::string& word_str, unsigned* physical_interface_id,
                                        unsigned* physical_channel_id) {
    FTK_IE_UNLESS(physical_interface_id != 0);
    FTK_IE_UNLESS(physical_channel_id != 0);
    // This keeps at least one character in the interface part; with word_size equal to the channel
    // width, the interface substring would be empty.
    FTK_IE_UNLESS(word_size > MEM_BITS_USED_FOR_CHANNEL_NUM);
    FTK_IE_UNLESS_TEXT(static_cast<size_t>(word_size) == word_str.size(), "word_size == word_str.size()");
    const std::string interface_str = word_str.substr(0, word_size - MEM_BITS_USED_FOR_CHANNEL_NUM);
    const std::string channel_str = word_str.substr(word_size - MEM_BITS_USED_FOR_CHANNEL_NUM);
    // strtol in base 2 stops at the first character that is not 0 or 1, and a string with no
    // leading binary digit yields 0. The sign check rejects a leading minus sign.
    long val = std::strtol(interface_str.c_str(), nullptr, 2);
    FTK_IE_UNLESS(val >= 0);
    *physical_interface_id = static_cast<unsigned>(val);
    val = std::strtol(channel_str.c_str(), nullptr, 2);
    FTK_IE_UNLESS(val >= 0);
    *physical_channel_id = static_cast<unsigned>(val);
}

// Base cells have no interface id of their own: they take it from the parent SNMM cell group,
// which must be linked before this is called.
unsigned FTK_HSSI_RECONFIG_BASE_CELL::get_logical_interface_id() const {
    FTK_IE_UNLESS(m_parent_snmm_cell_group != 0);
    return m_parent_snmm_cell_group->get_logical_interface_id();
}

void FTK_HSSI_RECONFIG_BASE_CELL::initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table) {
    hrr_fill_channel_symbols(symbol_table, m_symbols);
}

// Each logical interface owns a block of step-size words, and each cell type picks a fixed slot
// inside that block. For example, with a step of 4, logical interface 2 and a relative index of 1,
// the cell reads word 4*2+1 = 9.
int FTK_HSSI_RECONFIG_BASE_CELL::get_index_in_mem_word_vec() const {
    return hrr_op()->get_step_size_in_mem_vec() * static_cast<int>(get_logical_interface_id()) +
           get_relative_index_in_mem_word_vec();
}

FTK_HSSI_RECONFIG_LOCATION_CELL::FTK_HSSI_RECONFIG_LOCATION_CELL() : m_id(s_count++) {}

void FTK_HSSI_RECONFIG_LOCATION_CELL::initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table) {
    hrr_fill_channel_symbols(symbol_table, m_symbols);
}

int FTK_HSSI_RECONFIG_LOCATION_CELL::get_relative_index_in_mem_word_vec() const {
    return hrr_op()->get_location_relative_index();
}

// This needs the word vector already filled by setup_mem_word_attributes. The assertion bounds
// only the interface id, so the computed block index can still lie past the end of the vector.
void FTK_HSSI_RECONFIG_LOCATION_CELL::get_physical_if_and_channel_id(const FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec,
                                                                     int word_size) {
    FTK_IE_UNLESS(mem_word_vec != 0);
    FTK_IE_UNLESS_TEXT(get_logical_interface_id() < mem_word_vec->size(),
                       "this->get_logical_interface_id() < mem_word_vec->size()");
    const int index = get_index_in_mem_word_vec();
    // An out-of-range index leaves the physical ids untouched and only logs. A file too short for
    // these indexes is what check_word_count reports as a user error.
    if (index >= 0 && static_cast<size_t>(index) < mem_word_vec->size()) {
        const std::string& word = (*mem_word_vec)[index];
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: logical interface: %d, word: %s",
                      static_cast<int>(get_logical_interface_id()), word.c_str());
        extract_channel_info_from_mem_word(word_size, word, &m_physical_interface_id, &m_physical_channel_id);
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Reconfig snmm cell group (id: %d) has logical interface id: %d, "
                      "physical interface id: %d, physical channel id: %d ",
                      m_id, static_cast<int>(get_logical_interface_id()), static_cast<int>(m_physical_interface_id),
                      static_cast<int>(m_physical_channel_id));
    } else {
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: invalid mem_word vec size!! Expecting error later in flow!");
    }
}

// The refclk mapping starts as the identity, so logical input i maps to physical input i for each
// of the NUM_REFCLKS_SUPPORTED inputs.
FTK_HSSI_RECONFIG_REFCLK_CELL::FTK_HSSI_RECONFIG_REFCLK_CELL() : m_id(s_count++) {
    for (int i = 0; i < NUM_REFCLKS_SUPPORTED; ++i) m_physical_indexes.push_back(i);
}

int FTK_HSSI_RECONFIG_REFCLK_CELL::get_relative_index_in_mem_word_vec() const {
    return hrr_op()->get_refclk_relative_index();
}

// Like the refclk cell, the CGB mapping starts as the identity over NUM_CGB_INPUTS_SUPPORTED
// inputs.
FTK_HSSI_RECONFIG_CGB_CELL::FTK_HSSI_RECONFIG_CGB_CELL() : m_id(s_count++) {
    for (int i = 0; i < NUM_CGB_INPUTS_SUPPORTED; ++i) m_physical_indexes.push_back(i);
}

int FTK_HSSI_RECONFIG_CGB_CELL::get_relative_index_in_mem_word_vec() const {
    return hrr_op()->get_cgb_relative_index();
}

FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::FTK_HSSI_RECONFIG_SNMM_CELL_GROUP() : m_id(s_count++) {}

// The group owns all three cells. The refclk and CGB cells may be null, and deleting null does
// nothing.
FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::~FTK_HSSI_RECONFIG_SNMM_CELL_GROUP() {
    delete m_location_cell;
    delete m_refclk_cell;
    delete m_cgb_cell;
}

void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::initialize_fpp_symbols(FTK_MODULE_HSSI_SYMBOL_TABLE* symbol_table) {
    hrr_fill_channel_symbols(symbol_table, m_symbols);
}

// Channel atoms are stored on the location cell, so a group must have its location cell before any
// channel atom is added.
void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::insert_channel_atom_id(unsigned atom_id) {
    FTK_IE_UNLESS(m_location_cell != 0);
    m_location_cell->get_atom_id_vec().push_back(atom_id);
}

int FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::get_channel_atom_id_vec_size() const {
    FTK_IE_UNLESS(m_location_cell != 0);
    return static_cast<int>(m_location_cell->get_atom_id_vec().size());
}

unsigned FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::get_channel_atom_id(int index) const {
    FTK_IE_UNLESS(m_location_cell != 0);
    // The index is checked against the current count, so index 0 fails on a group that has no
    // channel atoms yet.
    FTK_IE_UNLESS(index >= 0 && index < get_channel_atom_id_vec_size());
    return m_location_cell->get_atom_id_vec()[index];
}

unsigned FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::get_physical_interface_id() const {
    FTK_IE_UNLESS(m_location_cell != 0);
    return m_location_cell->get_physical_interface_id();
}

void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::set_physical_interface_id(unsigned id) {
    FTK_IE_UNLESS(m_location_cell != 0);
    m_location_cell->set_physical_interface_id(id);
}

unsigned FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::get_physical_channel_id() const {
    FTK_IE_UNLESS(m_location_cell != 0);
    return m_location_cell->get_physical_channel_id();
}

// Only the location cell decodes physical ids. Refclk and CGB cells keep their own index mappings.
void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::get_physical_if_and_channel_id(const FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec,
                                                                       int word_size) {
    FTK_IE_UNLESS(m_location_cell != 0);
    m_location_cell->get_physical_if_and_channel_id(mem_word_vec, word_size);
}

// The cell owns the file object and the word vector and frees both in its destructor.
FTK_HSSI_RECONFIG_RAM_CELL::FTK_HSSI_RECONFIG_RAM_CELL()
    : m_mem_file(new MIO_FILE(true)), m_mem_word_vec(new FTK_HSSI_RECONFIG_WORD_VEC()), m_id(s_count++) {
    FTK_IE_UNLESS(this->m_mem_file != 0);
    FTK_IE_UNLESS(m_mem_word_vec != 0);
}

FTK_HSSI_RECONFIG_RAM_CELL::~FTK_HSSI_RECONFIG_RAM_CELL() {
    delete m_mem_file;
    delete m_mem_word_vec;
}

// The set ignores duplicate ids. Each call points the memory file at that atom's init file, so the
// most recent atom decides the file name. validate later requires every atom to name the same
// file. Binary memory radix matters because words are decoded with base-2 parsing.
void FTK_HSSI_RECONFIG_RAM_CELL::insert_atom_id(unsigned atom_id) {
    m_atom_ids.insert(atom_id);
    FTK_HSSI_RECONFIG_OP* op = hrr_op();
    CDB_ATOM_NODE* atom =
        op->get_fitcc_design() != nullptr ? op->get_fitcc_design()->get_cdb_atom_node(static_cast<int>(atom_id)) : nullptr;
    FTK_IE_UNLESS(atom != 0);
    std::string file_name;
    cga_current_interface()->get_string_data(atom, CGA_STRING_MEM_INIT_FILE, &file_name);
    m_mem_file->set_file_type(MIO_FILE_TYPE_MIF);
    m_mem_file->set_file_name(file_name);
    m_mem_file->set_address_radix(MIO_RADIX_HEX);
    m_mem_file->set_memory_radix(MIO_RADIX_BIN);
}

// Cells are equal when their file names and sizes match and every atom in this cell also appears
// in other. Partial overlap is an internal error: for sets {1,2} and {1,3}, num_matches is 1 while
// equal is false, so the assertion fires.
bool FTK_HSSI_RECONFIG_RAM_CELL::operator==(const FTK_HSSI_RECONFIG_RAM_CELL& other) const {
    const std::string name = m_mem_file->get_file_name();
    const std::string other_name = other.m_mem_file->get_file_name();
    bool equal = name == other_name && size() == other.size();
    int num_matches = 0;
    for (unsigned atom_id : m_atom_ids) {
        if (other.atom_id_exists_in_set(atom_id))
            ++num_matches;
        else
            equal = false;
    }
    if (!equal) FTK_IE_UNLESS(num_matches == 0);
    return equal;
}

FTK_HSSI_RECONFIG_CONTROLLER_GROUP::FTK_HSSI_RECONFIG_CONTROLLER_GROUP() : m_id(s_count++) {}

// The group owns its RAM cell and every SNMM cell group in its map.
FTK_HSSI_RECONFIG_CONTROLLER_GROUP::~FTK_HSSI_RECONFIG_CONTROLLER_GROUP() {
    delete m_ram_cell;
    for (auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        delete snmm_cell_group;
    }
}

// The map keeps one group per logical interface id, and the first one added wins. Only an accepted
// group gets its parent link set and becomes owned by the controller. The error path reads channel
// atom 0 of both groups, so each group needs at least one channel atom.
bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::add_snmm_cell_group(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group,
                                                             FITCC_MSGR* msgr) {
    FTK_IE_UNLESS(snmm_cell_group != 0);
    const unsigned key = snmm_cell_group->get_logical_interface_id();
    auto found = m_snmm_cell_groups.find(key);
    if (found == m_snmm_cell_groups.end()) {
        m_snmm_cell_groups[key] = snmm_cell_group;
        snmm_cell_group->set_parent_controller_group(this);
        return true;
    }
    // The rejected group is not in the map, so this controller never deletes it. Without a
    // messenger the caller sees only false.
    if (msgr == nullptr) return false;

    FITCC_ENV* env = hrr_op()->get_env();
    FTK_IE_UNLESS(env != 0);
    FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* existing_snmm_cell_group = found->second;
    FTK_IE_UNLESS(existing_snmm_cell_group != 0);
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Problem in bxl_xcvr_reconfig connectivity: Found 2 channels with logical "
                  "interface id (%d): Channel atom(Id: %d), SNMM atom(Id: %d) and Channel atom(Id: %d), SNMM "
                  "atom(Id: %d)",
                  static_cast<int>(key), static_cast<int>(snmm_cell_group->get_channel_atom_id(0)),
                  static_cast<int>(snmm_cell_group->get_snmm_atom_id()),
                  static_cast<int>(existing_snmm_cell_group->get_channel_atom_id(0)),
                  static_cast<int>(existing_snmm_cell_group->get_snmm_atom_id()));
    // One error names the clashing logical interface, and one sub-message per group names its SNMM
    // atom and first channel atom. A null atom name is printed as an empty string.
    MSG_E* error = MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_TOP_MSG(static_cast<int>(key));
    FITCC_DESIGN* design = env->get_design();
    const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* groups[] = {snmm_cell_group, existing_snmm_cell_group};
    for (const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group : groups) {
        const char* snmm_name = design->get_atom_name(static_cast<int>(group->get_snmm_atom_id()));
        const char* channel_name = design->get_atom_name(static_cast<int>(group->get_channel_atom_id(0)));
        MSG_I* sub = MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_GROUP_SAME_LOGICAL_CHANNEL_SUB_MSG(
            snmm_name ? snmm_name : "", channel_name ? channel_name : "", static_cast<int>(key));
        // A sub-message that cannot be attached to the error is deleted here.
        if (error != nullptr && sub != nullptr)
            error->add_sub_message(sub);
        else
            delete sub;
    }
    msgr->add_msg(error);
    return false;
}

// This fills the RAM cell's word vector and records the word size and that the words are known. It
// must run before get_physical_if_and_channel_ids and get_words_per_interface, which read that
// vector. A failed reread returns false; a failed word extraction is an internal error.
bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::setup_mem_word_attributes(FITCC_MSGR* msgr) {
    FTK_IE_UNLESS(m_ram_cell != 0);
    MIO_FILE* mem_file = m_ram_cell->get_mem_file();
    FTK_IE_UNLESS(mem_file != 0);
    FTK_IE_UNLESS(mem_file->can_proceed_with_read());
    if (!m_ram_cell->reread_mem_file(msgr)) return false;
    const int word_size = mem_file->get_word_size();
    FTK_IE_UNLESS_TEXT(mem_file->get_data_words(m_ram_cell->get_mem_word_vec()),
                       "mem_file->get_data_words(this->m_ram_cell->get_mem_word_vec())");
    m_ram_cell->set_word_size(word_size);
    m_ram_cell->set_words_known();
    return true;
}

bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::check_mem_file(FITCC_MSGR* msgr) {
    FTK_IE_UNLESS(m_ram_cell != 0);
    // Both steps run in order, and the record validation is skipped when the file read fails.
    return m_ram_cell->read_mem_file(msgr) && validate_records(msgr);
}

// Every group decodes its own word from the same shared vector, using the word size recorded by
// setup_mem_word_attributes.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::get_physical_if_and_channel_ids() {
    FTK_IE_UNLESS(m_ram_cell != 0);
    const FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec = m_ram_cell->get_mem_word_vec();
    FTK_IE_UNLESS(mem_word_vec != 0);
    for (auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        snmm_cell_group->get_physical_if_and_channel_id(mem_word_vec, m_ram_cell->get_word_size());
    }
}

// This stores borrowed pointers, and ownership stays with the SNMM cell groups. Each call appends
// again without clearing, so a second call would list each cell twice.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::setup_refclk_cell_vec() {
    for (auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        if (snmm_cell_group->get_refclk_cell() != nullptr) m_refclk_cell_vec.push_back(snmm_cell_group->get_refclk_cell());
    }
}

// This follows the same rules as setup_refclk_cell_vec: borrowed pointers, and repeated calls
// append duplicates.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::setup_cgb_cell_vec() {
    for (auto& entry : m_snmm_cell_groups) {
        FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        if (snmm_cell_group->get_cgb_cell() != nullptr) m_cgb_cell_vec.push_back(snmm_cell_group->get_cgb_cell());
    }
}

// Every failed check is an internal error, and the messenger is unused. Keeping the slot below the
// step size stops one interface's slot from landing in the next interface's block of words.
bool FTK_HSSI_RECONFIG_BASE_CELL::validate(FITCC_MSGR*) const {
    FTK_IE_UNLESS_TEXT(m_atom_id_vec.size() != 0, "this->m_atom_id_vec.size() != 0");
    FTK_IE_UNLESS_TEXT(m_parent_snmm_cell_group != 0, "this->m_parent_snmm_cell_group != 0");
    FTK_IE_UNLESS_TEXT(get_relative_index_in_mem_word_vec() < hrr_op()->get_step_size_in_mem_vec(),
                       "this->get_relative_index_in_mem_word_vec() < "
                       "FTK_HSSI_RECONFIG_OP::get_op()->get_step_size_in_mem_vec()");
    return true;
}

bool FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::validate(FITCC_MSGR*) const {
    FTK_IE_UNLESS_TEXT(m_parent_controller_group != 0, "this->m_parent_controller_group != 0");
    FTK_IE_UNLESS_TEXT(m_type != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID,
                       "this->m_type != FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID");
    FTK_IE_UNLESS_TEXT(m_location_cell != 0, "this->m_location_cell != 0");
    return true;
}

// The first atom in set iteration order is used as the RAM's identifying atom, so the set must not
// be empty.
void FTK_HSSI_RECONFIG_RAM_CELL::get_identifying_name_and_atom(std::string* name, CDB_ATOM_NODE** atom) const {
    FTK_IE_UNLESS(name != 0);
    FTK_IE_UNLESS(atom != 0);
    auto iter = m_atom_ids.begin();
    FTK_IE_UNLESS_TEXT(iter != m_atom_ids.end(), "iter != this->m_atom_ids.end()");
    const FITCC_DESIGN* design = hrr_op()->get_fitcc_design();
    CDB_ATOM_NODE* ram_atom = design != nullptr ? design->get_cdb_atom_node(static_cast<int>(*iter)) : nullptr;
    FTK_IE_UNLESS(ram_atom != 0);
    const char* atom_name = design->get_atom_name(static_cast<int>(*iter));
    *name = atom_name != nullptr ? atom_name : "";
    *atom = ram_atom;
}

// This builds the top-level "needs update" error naming the RAM and takes ownership of sub, either
// attaching it or deleting it.
void FTK_HSSI_RECONFIG_RAM_CELL::add_needs_update_msg(FITCC_MSGR* msgr, MSG_POST* sub) const {
    FTK_IE_UNLESS(msgr != 0);
    std::string name;
    CDB_ATOM_NODE* ram_atom = nullptr;
    get_identifying_name_and_atom(&name, &ram_atom);
    if (ram_atom == nullptr) delete sub;
    FTK_IE_UNLESS(ram_atom != 0);
    MSG_POST* top = MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_NEEDS_UPDATE(name.c_str());
    if (top != nullptr && sub != nullptr)
        top->add_sub_message(sub);
    else
        delete sub;
    msgr->add_msg(top);
}

// A wrong word size is the only user-facing failure here. Every other check is an internal error:
// each atom must be a RAM, must name the same init file as the first atom iterated, and must have
// a content view port.
bool FTK_HSSI_RECONFIG_RAM_CELL::validate(FITCC_MSGR* msgr) const {
    FTK_IE_UNLESS_TEXT(m_mem_file != 0, "this->m_mem_file != 0");
    FTK_IE_UNLESS_TEXT(m_mem_file->can_proceed_with_read(), "this->m_mem_file->can_proceed_with_read()");
    if (!reread_mem_file(msgr)) return false;
    const int word_size = m_mem_file->get_word_size();
    // The messenger is optional. Without one, the mismatch is only logged and the function returns
    // false.
    if (word_size != FTK_HSSI_RECONFIG_MEM_FILE_WORD_SIZE) {
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found incorrect word_size!");
        if (msgr != nullptr)
            add_needs_update_msg(msgr, MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_BAD_WORD_SIZE(
                                           word_size, FTK_HSSI_RECONFIG_MEM_FILE_WORD_SIZE));
        return false;
    }
    const FITCC_DESIGN* design = hrr_op()->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    bool first = true;
    std::string golden_mem_file_name;
    for (unsigned atom_id : m_atom_ids) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        FTK_IE_UNLESS(atom->is_ram());
        std::string test_mem_file_name;
        cga_current_interface()->get_string_data(atom, CGA_STRING_MEM_INIT_FILE, &test_mem_file_name);
        if (first) {
            golden_mem_file_name = test_mem_file_name;
            first = false;
        }
        FTK_IE_UNLESS(test_mem_file_name == golden_mem_file_name);
        const CDB_RAM_PORT_ENUM ram_content_view_port = CUT_RAM_UTIL::get_content_view(atom);
        FTK_IE_UNLESS(ram_content_view_port != CDB_RAM_PORT_INVALID);
    }
    FTK_IE_UNLESS_TEXT(word_size >= this->size(), "word_size >= this->size()");
    return true;
}

bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::validate(FITCC_MSGR* msgr) const {
    // The word count is checked only after every record passes.
    return validate_records(msgr) && check_word_count(msgr);
}

// The RAM cell is always validated. With no SNMM groups its result is returned directly. Otherwise
// the groups are checked in map order, stopping at the first failure.
bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::validate_records(FITCC_MSGR* msgr) const {
    FTK_IE_UNLESS_TEXT(m_ram_cell != 0, "ram_cell != 0");
    bool result = m_ram_cell->validate(msgr);
    if (!m_snmm_cell_groups.empty()) {
        if (!result) return false;
        for (const auto& entry : m_snmm_cell_groups) {
            const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
            FTK_IE_UNLESS(snmm_cell_group != 0);
            result = snmm_cell_group->validate(msgr);
            if (!result) break;
        }
    }
    return result;
}

namespace {

// The logical interfaces a controller's words must hold: up to its highest one.
unsigned hrr_interface_count(const FTK_HSSI_RECONFIG_CONTROLLER_GROUP::SNMM_CELL_GROUP_MAP& snmm_cell_groups) {
    // Ids need not be contiguous: groups at ids 0 and 5 give 6 interfaces, because the gaps still
    // take their blocks. An empty map gives 1.
    unsigned highest_logical_interface_id = 0;
    for (const auto& entry : snmm_cell_groups) {
        FTK_IE_UNLESS(entry.second != 0);
        highest_logical_interface_id = std::max(highest_logical_interface_id, entry.second->get_logical_interface_id());
    }
    return highest_logical_interface_id + 1;
}

}  // namespace

// The words are divided evenly across the interfaces, and any remainder is dropped. For example,
// 26 words with a highest id of 2 give 26 / 3 = 8. The result is clamped to INT_MAX for the int
// return.
int FTK_HSSI_RECONFIG_CONTROLLER_GROUP::get_words_per_interface() const {
    FTK_IE_UNLESS_TEXT(m_ram_cell != 0, "ram_cell != 0");
    const size_t num_words = m_ram_cell->get_mem_word_vec()->size();
    return static_cast<int>(std::min<size_t>(num_words / hrr_interface_count(m_snmm_cell_groups), INT_MAX));
}

bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::check_word_count(FITCC_MSGR* msgr) const {
    FTK_IE_UNLESS_TEXT(m_ram_cell != 0, "ram_cell != 0");
    // The words are indexed by the operation's step, so that is what the file must hold.
    const unsigned num_words = static_cast<unsigned>(m_ram_cell->get_mem_word_vec()->size());
    // For example, groups at ids 0 and 3 with a step of 4 need (3+1)*4 = 16 words, so a 12-word
    // file fails and the message carries 12 and 16.
    const unsigned required_words =
        hrr_interface_count(m_snmm_cell_groups) * static_cast<unsigned>(hrr_op()->get_step_size_in_mem_vec());
    if (num_words >= required_words) return true;
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found incorrect num of words!");
    if (msgr != nullptr)
        m_ram_cell->add_needs_update_msg(msgr, MSG_FTK::I::FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_WORD_NUM(
                                                   static_cast<int>(num_words), static_cast<int>(required_words)));
    return false;
}

namespace {

// This returns an empty string when there is no design or no name, so output streams never receive
// a null pointer.
const char* hrr_atom_name(unsigned atom_id) {
    const FITCC_DESIGN* design = hrr_op()->get_fitcc_design();
    const char* name = design != nullptr ? design->get_atom_name(static_cast<int>(atom_id)) : nullptr;
    return name != nullptr ? name : "";
}

}  // namespace

void FTK_HSSI_RECONFIG_BASE_CELL::dump_base(std::ostream& out) const {
    out << "\n       " << m_atom_id_vec.size() << " Atoms .. ";
}

void FTK_HSSI_RECONFIG_BASE_CELL::debug_dump(std::ostream& out, bool) const { dump_base(out); }

// Shared by the refclk and CGB dumps: it prints a header with the cell id, each atom with its
// name, then the logical-to-physical index mapping.
void FTK_HSSI_RECONFIG_BASE_CELL::dump_atoms_and_indexes(
    std::ostream& out, const char* title, const char* label,
    const std::vector<int, MEM_STL_ALLOCATOR<int>>& physical_indexes) const {
    out << title << get_id() << ")";
    dump_base(out);
    for (unsigned atom_id : m_atom_id_vec) out << label << atom_id << ")" << " Name: " << hrr_atom_name(atom_id);
    for (size_t i = 0; i < physical_indexes.size(); ++i)
        out << "\n                   Logical index:" << i << " maps to Physical index:" << physical_indexes[i];
}

void FTK_HSSI_RECONFIG_REFCLK_CELL::debug_dump(std::ostream& out, bool) const {
    dump_atoms_and_indexes(out, "\n ------> REFCLK cell (id: ", "\n             REFCLK atom (id: ", m_physical_indexes);
}

void FTK_HSSI_RECONFIG_CGB_CELL::debug_dump(std::ostream& out, bool) const {
    dump_atoms_and_indexes(out, "\n ------> CGB cell (id: ", "\n             CGB atom (id: ", m_physical_indexes);
}

// In regtest mode, each PMA RX or TX buffer atom gets an extra tagged line with its pin name and
// the three ids. Other atoms are only listed.
void FTK_HSSI_RECONFIG_LOCATION_CELL::debug_dump(std::ostream& out, bool regtest_mode) const {
    out << "\n ------> LOCATION cell (id: " << m_id << ")";
    dump_base(out);
    for (unsigned atom_id : m_atom_id_vec) {
        out << "\n              Location atom (id: " << atom_id << ")" << " Name: " << hrr_atom_name(atom_id);
        if (!regtest_mode) continue;
        // Unlike hrr_atom_name, this path requires a design to be present.
        const CDB_ATOM_NODE* atom = hrr_op()->get_fitcc_design()->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        // Only transceiver buffer atoms have a pin to report, so any other atom type is skipped.
        if (!atom->is_hssi_pma_rx_buf() && !atom->is_hssi_pma_tx_buf()) continue;
        const std::string pad_name = FTK_LOGDB_HSSI_RECONFIG_LOG::find_pin_name(atom_id);
        out << "\n\n" << REGTEST_MODE_STR << ": " << pad_name << ", Logical interface (id: " << get_logical_interface_id()
            << ")" << ", Physical interface (id: " << m_physical_interface_id << ")"
            << ", Physical location (id: " << m_physical_channel_id << ")" << "\n";
    }
    // The physical ids are printed as stored, even if decoding skipped this cell because its index
    // was out of range.
    out << "\n       Logical interface (id: " << get_logical_interface_id() << ")";
    out << "\n       Physical interface (id: " << m_physical_interface_id << ")";
    out << "\n       Physical location (id: " << m_physical_channel_id << ")";
}

void FTK_HSSI_RECONFIG_SNMM_CELL_GROUP::debug_dump(std::ostream& out, bool regtest_mode) const {
    out << "\n\n ---> SNMM cell (id: " << m_id << ")" << " Type:"
        << FTK_LOGDB_HSSI_RECONFIG_LOG::get_string_for_snmm_cell_group_type(m_type);
    // The location cell is required, while the refclk and CGB cells print only when present.
    FTK_IE_UNLESS(m_location_cell != 0);
    m_location_cell->debug_dump(out, regtest_mode);
    if (m_refclk_cell != nullptr) m_refclk_cell->debug_dump(out, regtest_mode);
    if (m_cgb_cell != nullptr) m_cgb_cell->debug_dump(out, regtest_mode);
}

void FTK_HSSI_RECONFIG_RAM_CELL::debug_dump(std::ostream& out, bool regtest_mode) const {
    out << "\n ---> RAM cell (id: " << m_id << ")" << "\n        MEM file: " << m_mem_file->get_file_name();
    FTK_IE_UNLESS_TEXT(m_mem_file->can_proceed_with_read(), "this->m_mem_file->can_proceed_with_read()");
    // The dump rereads the file into a local vector, so m_mem_word_vec is not changed. A null
    // messenger means a failed read is only noted in the output.
    if (reread_mem_file(nullptr)) {
        out << "\n           word_size: " << m_mem_file->get_word_size();
        FTK_HSSI_RECONFIG_WORD_VEC mem_word_vec;
        FTK_IE_UNLESS_TEXT(m_mem_file->get_data_words(&mem_word_vec),
                           "this->m_mem_file->get_data_words(&mem_word_vec)");
        out << "\n           num_words: " << mem_word_vec.size();
        for (size_t i = 0; i < mem_word_vec.size(); ++i) out << "\n       word " << i << ": " << mem_word_vec[i];
    } else {
        out << "\n           the file can't be used";
    }
    out << "\n\n .... " << m_atom_ids.size() << " RAM atoms" << "\n";
    const FITCC_DESIGN* design = hrr_op()->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    // Each slice's atom, content port and first bit, checked as the dump reads them.
    auto slice = [design](unsigned atom_id, CDB_RAM_PORT_ENUM* port) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        const CDB_RAM_PORT_ENUM ram_content_view_port = CUT_RAM_UTIL::get_content_view(atom);
        FTK_IE_UNLESS(ram_content_view_port != CDB_RAM_PORT_INVALID);
        *port = ram_content_view_port;
        return atom;
    };
    auto contents_and_port = [](std::ostream& os, const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
        os << ", RAM contents: " << CUT_RAM_UTIL::get_content(atom).to_string()
           << ", Port: " << astr_get_debug_string(port);
    };
    for (unsigned atom_id : m_atom_ids) {
        CDB_RAM_PORT_ENUM port = CDB_RAM_PORT_INVALID;
        const CDB_ATOM_NODE* atom = slice(atom_id, &port);
        out << "\n         RAM atom (id: " << atom_id << " Name: " << hrr_atom_name(atom_id);
        out << "\n                 -- Slice_index: " << CUT_RAM_UTIL::get_first_bit_number(atom, port);
        contents_and_port(out, atom, port);
    }
    // Regtest lines are ordered by each slice's first bit number from 0 to word_size-1, so their
    // order does not depend on set iteration order. Atoms whose first bit is outside that range
    // are not printed here.
    if (regtest_mode) {
        out << "\n\n" << REGTEST_MODE_STR << ": " << " RAM cell (id: " << m_id << ")";
        for (int i = 0; i < m_mem_file->get_word_size(); ++i) {
            for (unsigned atom_id : m_atom_ids) {
                CDB_RAM_PORT_ENUM port = CDB_RAM_PORT_INVALID;
                const CDB_ATOM_NODE* atom = slice(atom_id, &port);
                if (CUT_RAM_UTIL::get_first_bit_number(atom, port) != i) continue;
                out << "\n      " << REGTEST_MODE_STR << ": -- Slice_index: " << i;
                contents_and_port(out, atom, port);
            }
        }
        out << "\n";
    }
    out << "\n\n";
}

// The banner is followed by the RAM cell's dump and then each SNMM cell group's dump in map order.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::debug_dump(std::ostream& out, bool regtest_mode) const {
    const std::string rule(29, '-');
    out << "\n " << rule << " " << "\n ---> Controller Group (id: " << m_id << ")" << "\n " << rule << " \n";
    FTK_IE_UNLESS(m_ram_cell != 0);
    m_ram_cell->debug_dump(out, regtest_mode);
    out << ".... " << m_snmm_cell_groups.size() << " snmm cell groups \n";
    for (const auto& entry : m_snmm_cell_groups) {
        const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        snmm_cell_group->debug_dump(out, regtest_mode);
    }
    out << "\n ";
}
