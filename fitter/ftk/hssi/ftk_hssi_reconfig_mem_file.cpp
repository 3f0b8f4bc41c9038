/*
 * Turns each reconfiguration controller's memory-initialization file into a per-compile copy and
 * writes the placed map into it. make_mem_files_unique walks the controller groups and has each
 * RAM cell reread its source, pick a free numbered name in the database folder, write the copy and
 * repoint every slice atom to it. Later, write_mappings fills each group's words: location words,
 * unused-channel words, then reference-clock and CGB index words. It rewrites the copy, and
 * update_ram_content loads the file into every slice's RAM content. Three function-local statics
 * hold the copies written, the next copy number and a name-taken flag. A RAM cell's fault flag,
 * once set, makes every later reread fail, so each cell reports at most one fault.
 */
#include "fitter/ftk/hssi/ftk_hssi_reconfig_mem_file.h"

#include <filesystem>
#include <set>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/astr/astr_enum_strings.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_ram_content.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_ram_util.h"
#include "host/fio/fio_file_system.h"
#include "host/fio/fio_path.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/gen/gen.h"
#include "host/mio/mio_file.h"

namespace {

constexpr int MEM_BITS_USED_FOR_REFCLK_INDEX = 5;
// 31 is the largest value a 5-bit field holds, and get_physical_index_num_for_refclk_sel_enum
// returns it for the unused selection.
constexpr int NUM_REFCLK_UNUSED_INDEX = 31;
constexpr int MEM_BITS_USED_FOR_CGB_INDEX = 4;
// 15 is the largest value a 4-bit CGB field holds, and the x1 clock-select table returns it for
// its unused row.
constexpr int NUM_CGB_INPUTS_UNUSED_INDEX = 15;
// The pad character that every binary field in this file is left-filled with.
constexpr char ZERO_CHAR = '0';
// Location tags returned for the special cell-group types; the unused-channel tag is the channel
// id written into words of groups that have no placement.
constexpr unsigned FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_LC_TAG = 3;
constexpr unsigned FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_ATT_TX_TAG = 4;
constexpr unsigned FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_ATT_RX_TAG = 5;
constexpr unsigned FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_UNUSED_CHANNEL_TAG = 7;
// The longest extension a copy keeps.
constexpr size_t HRM_MAX_EXTENSION = 16;
// The RAM-content change of the netlist-change rules.
constexpr int HRM_ATOM_MOD_RAM_CONTENT = 23;

// Every helper here that needs the design, the environment or the fake-location flag goes through
// this function. A missing operation stops with an internal error instead of returning null.
FTK_HSSI_RECONFIG_OP* hrm_op() {
    FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
    FTK_IE_UNLESS_TEXT(op != nullptr, "FTK_HSSI_RECONFIG_OP::get_op() != 0");
    return op;
}

// The copies this compile wrote, by absolute path. Only they are rewritten in place: a
// name that merely looks like a copy may be the user's own file. Held beyond the
// compile, so it is not one of the compile's allocations.
std::set<std::string>& hrm_copies_written() {
    // Being function-local, the set is built on first use and so does not depend on the order in
    // which globals are initialized.
    static std::set<std::string> s_copies;
    return s_copies;
}

// The number of the next copy. From 0 in every compile, so that the same fit in the
// same folder writes the same files and the same netlist.
int& hrm_copy_count() {
    static int s_count = 0;
    return s_count;
}

// Set by a copy that found its name held by another running writer.
bool& hrm_copy_name_taken() {
    static bool s_taken = false;
    return s_taken;
}

// The error_code overload reports nothing on failure, and then yields an empty path. For example,
// "db/./x/../reconfig_map_0.mif" becomes the working directory followed by
// "/db/reconfig_map_0.mif".
std::string hrm_copy_key(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::absolute(name, ignored).lexically_normal().string();
}

// One file however the two names reach it, through links or other spellings: the same
// device and inode. Names of no file are one only as one absolute, normal path.
bool hrm_same_file(const std::string& name, const std::string& other) {
    // An empty name matches only another empty name, so a RAM that names no file never matches a
    // real path.
    if (name.empty() || other.empty()) return name == other;
    if (FIO_FILE_SYSTEM::same_file(name, other)) return true;
    return hrm_copy_key(name) == hrm_copy_key(other);
}

// This is a linear scan rather than a set lookup: the set holds normalized paths, but a link or
// another spelling of a copy is only caught by hrm_same_file's device-and-inode test.
bool hrm_is_copy_written(const std::string& name) {
    for (const std::string& written : hrm_copies_written())
        if (hrm_same_file(name, written)) return true;
    return false;
}

// A copy lands only where no controller reads and no other copy of this compile is:
// whatever else stands there is what an earlier fit left, which the copy replaces unless
// a running fit holds it.
bool hrm_copy_name_is_free(const std::string& name, const std::vector<std::string>& sources) {
    // Sources are checked before this compile's copies, so the debug message names the first rule
    // that refused the name.
    for (const std::string& source : sources) {
        if (hrm_same_file(name, source)) {
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Not duplicating to %s: a controller reads it", name.c_str());
            return false;
        }
    }
    if (hrm_is_copy_written(name)) {
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Not duplicating to %s: another copy of this fit", name.c_str());
        return false;
    }
    return true;
}

// An extension a copy's name can carry as it is.
bool hrm_extension_is_safe(const std::string& extension) {
    // The extension must be 1 to 16 characters long and use only ASCII letters, digits and
    // underscores. Anything else, including an empty extension, is refused.
    if (extension.empty() || extension.size() > HRM_MAX_EXTENSION) return false;
    for (char c : extension) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Replaces *word_str with the interface id in binary, left-padded to word_size minus
// MEM_BITS_USED_FOR_CHANNEL_NUM bits, followed by the channel id padded to
// MEM_BITS_USED_FOR_CHANNEL_NUM bits. For example, with an 8-bit word and a 3-bit channel field,
// interface 2 and channel 5 give "00010" then "101". An id too wide for its field stops with an
// internal error instead of being truncated.
void hrm_fill_channel_info(int word_size, unsigned interface_id, unsigned channel_id, std::string* word_str) {
    FTK_IE_UNLESS(word_str != 0);
    const int bits_available_for_interface_id = word_size - MEM_BITS_USED_FOR_CHANNEL_NUM;
    FTK_IE_UNLESS(bits_available_for_interface_id > 0);
    std::string interface_str = gen_itoa(interface_id, 2);
    const int interface_id_str_size = static_cast<int>(interface_str.size());
    FTK_IE_UNLESS(interface_id_str_size <= bits_available_for_interface_id);
    interface_str.insert(0, static_cast<size_t>(bits_available_for_interface_id - interface_id_str_size), ZERO_CHAR);
    const int bits_available_for_channel_id = MEM_BITS_USED_FOR_CHANNEL_NUM;
    std::string channel_str = gen_itoa(channel_id, 2);
    const int channel_id_str_size = static_cast<int>(channel_str.size());
    FTK_IE_UNLESS(channel_id_str_size <= bits_available_for_channel_id);
    channel_str.insert(0, static_cast<size_t>(bits_available_for_channel_id - channel_id_str_size), ZERO_CHAR);
    *word_str = interface_str + channel_str;
    // Both fields together must fill the word exactly, so the callers' later padding changes
    // nothing.
    FTK_IE_UNLESS(word_str->size() == static_cast<size_t>(word_size));
}

// The word of five fields that the reference-clock and CGB cells write.
std::string hrm_index_word(const std::vector<int, MEM_STL_ALLOCATOR<int>>& indexes, int field_width, int word_size) {
    std::string word;
    for (int index : indexes) append_index_to_str(index, field_width, &word);
    pad_to_word_size(word_size, &word);
    return word;
}

}  // namespace

// The static is built on the first call, so the database folder read then is used for every copy
// name for the rest of the process.
const std::string& ftk_hssi_reconfig_mem_map_file_postfix() {
    static const std::string s_postfix = gen_get_db_dir_path() + "reconfig_map_";
    return s_postfix;
}

// Zeros go on the left, so the value of a binary string is kept. An equal length leaves the string
// unchanged, and a longer one stops with an internal error.
void pad_to_word_size(int word_size, std::string* word_str) {
    FTK_IE_UNLESS(word_str != 0);
    const int current_str_size = static_cast<int>(word_str->size());
    FTK_IE_UNLESS(current_str_size <= word_size);
    word_str->insert(0, static_cast<size_t>(word_size - current_str_size), ZERO_CHAR);
}

// The index is padded to mem_bits_used_for_index bits and inserted at the front of the word, not
// the back. An index that needs more bits stops with an internal error.
void append_index_to_str(int index, int mem_bits_used_for_index, std::string* word_str) {
    FTK_IE_UNLESS(word_str != 0);
    std::string index_str = gen_itoa(index, 2);
    const int physical_index_str_size = static_cast<int>(index_str.size());
    FTK_IE_UNLESS(physical_index_str_size <= mem_bits_used_for_index);
    index_str.insert(0, static_cast<size_t>(mem_bits_used_for_index - physical_index_str_size), ZERO_CHAR);
    word_str->insert(0, index_str);
}

void fill_channel_info_into_mem_word(int word_size, unsigned interface_id, unsigned channel_id,
                                     std::string* word_str) {
    FTK_IE_UNLESS(word_str != 0);
    // In fake-location mode the channel id is written one higher; for example, channel 2 is stored
    // as 3.
    const unsigned written = hrm_op()->is_fake_location_mappings() ? channel_id + 1 : channel_id;
    hrm_fill_channel_info(word_size, interface_id, written, word_str);
}

// Traced through the branches: selections 5 to 28 map to indexes 0 to 23 (10 gives 5), 3 gives 24,
// 4 gives 25, and 29 gives the unused index 31. Any other value stops with an internal error, and
// -1 is returned only if that check returns.
int get_physical_index_num_for_refclk_sel_enum(CDB_CDR_REFCLK_SELECT_ENUM value) {
    const int select = static_cast<int>(value);
    if (select == 3) return 24;
    if (select == 4) return 25;
    if (select >= 5 && select <= 28) return select - 5;
    if (select == 29) return NUM_REFCLK_UNUSED_INDEX;
    FTK_IE_UNLESS_TEXT(false, "Unexpected enum in get_physical_index_num_for_refclk_sel_enum()");
    return -1;
}

int get_physical_index_num_for_x1_clock_sel_enum(CDB_TORVIK_CGB_X1_CLOCK_SOURCE_SEL_ENUM value) {
    static const struct {
        int select;
        int index;
    } s_hrm_x1_indexes[] = {{0, 6}, {1, 7}, {2, 5}, {3, 1},  {4, 2},
                            {5, 0}, {10, NUM_CGB_INPUTS_UNUSED_INDEX}, {11, 3}, {12, 4}};
    for (const auto& row : s_hrm_x1_indexes)
        if (row.select == static_cast<int>(value)) return row.index;
    FTK_IE_UNLESS_TEXT(false, "Unexpected enum in get_physical_index_num_for_x1_clock_sel_enum()");
    return -1;
}

unsigned get_location_tag_for_special_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_TYPE type) {
    switch (type) {
    case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_LC_PLL:
        return FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_LC_TAG;
    case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_TX:
        return FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_ATT_TX_TAG;
    case FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX:
        return FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_ATT_RX_TAG;
    default:
        // Only the three special group types have a location tag; any other type stops here.
        FTK_IE_UNLESS_TEXT(false, "Invalid location cell type!");
        return 0;
    }
}

void split_file_name_into_extension(std::string* file_name, std::string* extension) {
    FTK_IE_UNLESS(file_name != 0);
    FTK_IE_UNLESS(extension != 0);
    // On return, *file_name holds the path without its extension and *extension holds what
    // FIO_PATH reports as the extension.
    FIO_PATH path(*file_name);
    *extension = path.extension();
    path.no_extension();
    *file_name = path.fullpath();
}

bool FTK_HSSI_RECONFIG_OP::make_mem_files_unique(FITCC_MSGR* msgr) {
    // The counter is a reference to the static, so the numbers used here continue across calls
    // until ftk_hssi_reconfig_forget_copies resets them.
    int& mem_file_count = hrm_copy_count();
    // Nothing is copied when the files are already unique or when there are no controller groups;
    // both cases count as success.
    if (are_mem_files_unique() || m_controller_group_vec == nullptr) return true;
    // A copy never lands on a file some controller reads: not the user's, not a re-fit's
    // input, not another controller's source.
    std::vector<std::string> sources;
    // All sources are gathered before any cell is repointed, so a later group's copy still avoids
    // an earlier group's original file after that group has moved to its copy.
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        const FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = controller_group->get_ram_cell();
        FTK_IE_UNLESS(ram_cell != 0);
        sources.push_back(ram_cell->get_mem_file()->get_file_name());
    }
    // The order comes from controller_groups_in_copy_order, and it decides which group gets which
    // number.
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : controller_groups_in_copy_order()) {
        FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = controller_group->get_ram_cell();
        for (;;) {
            // A cell already pointing at one of this compile's copies keeps its name and skips the
            // search. Otherwise the count moves past every name that is a source or another copy.
            if (!ram_cell->holds_own_copy()) {
                while (!hrm_copy_name_is_free(ram_cell->get_copy_name(mem_file_count), sources)) ++mem_file_count;
            }
            // The flag is cleared before each attempt, so only this attempt's refusal is read.
            hrm_copy_name_taken() = false;
            if (ram_cell->update_mem_file(mem_file_count, msgr)) break;
            // Any failure other than a name held by another writer ends the whole pass; a held
            // name moves on to the next number and tries again.
            if (!hrm_copy_name_taken()) return false;
            ++mem_file_count;
        }
        // The count moves on even for a cell that kept its own copy, so the next group starts past
        // this group's name.
        ++mem_file_count;
    }
    if (m_debug_dump) {
        CUT_ATOM_DUMPER dumper(m_env != nullptr ? m_env->get_chip_db_entry() : nullptr);
        if (!dumper.dump_current_atom_netlist("ftk_hssi_reconfig_after_mem_file_updates.abo", true))
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: could not write %s", "ftk_hssi_reconfig_after_mem_file_updates.abo");
    }
    return true;
}

// Only cells that exist are asked; a group without a RAM cell counts as no fault here.
bool FTK_HSSI_RECONFIG_OP::has_mem_file_fault() const {
    if (m_controller_group_vec == nullptr) return false;
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        const FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = controller_group->get_ram_cell();
        if (ram_cell != nullptr && ram_cell->has_mem_file_fault()) return true;
    }
    return false;
}

// Resets the written set and the counter for the next compile; the name-taken flag is cleared
// before every attempt anyway.
void ftk_hssi_reconfig_forget_copies() {
    hrm_copies_written().clear();
    hrm_copy_count() = 0;
}

// This is true once update_mem_file has repointed the cell to a copy it wrote in this compile.
bool FTK_HSSI_RECONFIG_RAM_CELL::holds_own_copy() const {
    return hrm_is_copy_written(m_mem_file->get_file_name());
}

// The name is the database prefix, the decimal count, a dot, and then the source's extension or
// nothing. For example, count 12 gives a name ending in "reconfig_map_12." followed by the kept
// extension.
std::string FTK_HSSI_RECONFIG_RAM_CELL::get_copy_name(int mem_file_count) const {
    std::string base = m_mem_file->get_file_name();
    std::string extension;
    split_file_name_into_extension(&base, &extension);
    // A design-given extension goes into the name only when it is plainly one.
    if (!hrm_extension_is_safe(extension)) extension.clear();
    return ftk_hssi_reconfig_mem_map_file_postfix() + gen_itoa(mem_file_count, 10) + "." + extension;
}

std::string ftk_hssi_reconfig_read_failure_reason(const MIO_FILE& mem_file) {
    const int line = mem_file.get_read_error_line();
    // Each read status becomes the reason text shown to the user; MIO_READ_OK and any status not
    // listed fall through to the generic text.
    switch (mem_file.get_read_status()) {
    case MIO_READ_OK:
        break;
    case MIO_READ_NO_NAME:
        return "the RAM names no file";
    case MIO_READ_MISSING:
        return "the file does not exist";
    case MIO_READ_NOT_A_FILE:
        return "the name is not a regular file";
    case MIO_READ_UNREADABLE:
        return mem_file.get_read_error().empty() ? std::string("the file can't be read")
                                                 : "the file can't be read: " + mem_file.get_read_error();
    case MIO_READ_TOO_LARGE:
        // The size limit is printed as a decimal count of bytes.
        return "the file is larger than " + gen_itoa(static_cast<long long>(MIO_MAX_FILE_BYTES), 10) + " bytes";
    case MIO_READ_EMPTY:
        return "the file is empty";
    case MIO_READ_BAD_HEADER:
        return "its first line is not a word size and a number of words";
    case MIO_READ_BAD_WORD_LENGTH:
        return "line " + gen_itoa(line, 10) + " is not a word of the word size";
    case MIO_READ_BAD_WORD_CHARACTER:
        return "line " + gen_itoa(line, 10) + " holds a character other than 0 and 1";
    case MIO_READ_WRONG_WORD_COUNT:
        return "it holds " + gen_itoa(mem_file.get_read_words_found(), 10) + " words, but its first line gives " +
               gen_itoa(mem_file.get_read_words_expected(), 10);
    }
    return "the file can't be read";
}

// Uses the RAM's identifying name, and a RAM atom must be found for it.
void FTK_HSSI_RECONFIG_RAM_CELL::add_bad_mem_file_msg(FITCC_MSGR* msgr, const std::string& file_name,
                                                      const std::string& reason) const {
    FTK_IE_UNLESS(msgr != 0);
    std::string name;
    CDB_ATOM_NODE* ram_atom = nullptr;
    get_identifying_name_and_atom(&name, &ram_atom);
    FTK_IE_UNLESS(ram_atom != 0);
    msgr->add_msg(
        MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE(file_name.c_str(), name.c_str(), reason.c_str()));
}

// Fails with one error when the slices of this RAM name different files, then gives every slice
// the single spelling held by the memory file. For example, if the first slice names nothing and a
// later one names "a.mif", the first slice is blamed. If the first names "a.mif" and a later one
// "b.mif", the later one is blamed.
bool FTK_HSSI_RECONFIG_RAM_CELL::check_slice_files(FITCC_MSGR* msgr) {
    FITCC_DESIGN* design = hrm_op()->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    const auto slice_name = [design](unsigned atom_id) {
        const char* name = design->get_atom_name(static_cast<int>(atom_id));
        return std::string(name != nullptr ? name : "");
    };
    const auto slice_file = [design](unsigned atom_id) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        std::string file_name;
        cga_current_interface()->get_string_data(atom, CGA_STRING_MEM_INIT_FILE, &file_name);
        return file_name;
    };
    // The first slice by id is the reference, as for the validation after the copy.
    FTK_IE_UNLESS_TEXT(!m_atom_ids.empty(), "iter != this->m_atom_ids.end()");
    const unsigned first = *m_atom_ids.begin();
    const std::string first_file = slice_file(first);
    for (unsigned atom_id : m_atom_ids) {
        const std::string slice_file_name = slice_file(atom_id);
        // Names that match as strings or as one file on disk are accepted, so links and other
        // spellings do not count as a conflict.
        if (slice_file_name == first_file || hrm_same_file(slice_file_name, first_file)) continue;
        // At fault: the first slice when it names no file, else the later one.
        const unsigned at_fault = first_file.empty() ? first : atom_id;
        const unsigned other = at_fault == first ? atom_id : first;
        const std::string fault_file = at_fault == first ? first_file : slice_file_name;
        const std::string other_file = at_fault == first ? slice_file_name : first_file;
        const std::string reason =
            (fault_file.empty() ? std::string("the slice names no file") : "the slice names another file") +
            ", but slice " + slice_name(other) + " of the same RAM names \"" + other_file + "\"";
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Slices of one map RAM name different files: %s and %s",
                      first_file.c_str(), slice_file_name.c_str());
        if (msgr != nullptr)
            msgr->add_msg(MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE(
                fault_file.c_str(), slice_name(at_fault).c_str(), reason.c_str()));
        return false;
    }
    // The name the slices are set to is the memory file's own, which can spell the file
    // differently from the first slice.
    const std::string file_name = m_mem_file->get_file_name();
    // Spellings of one file become one spelling, so the slices read one name.
    for (unsigned atom_id : m_atom_ids) {
        if (slice_file(atom_id) == file_name) continue;
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Slice %s names %s as %s", slice_name(atom_id).c_str(), file_name.c_str(),
                      slice_file(atom_id).c_str());
        cga_current_interface()->set_string_data(atom, CGA_STRING_MEM_INIT_FILE, file_name);
    }
    return true;
}

bool FTK_HSSI_RECONFIG_RAM_CELL::read_mem_file(FITCC_MSGR* msgr) {
    FTK_IE_UNLESS_TEXT(m_mem_file != 0, "this->m_mem_file != 0");
    // The slice check runs first, so no file is read while the slices disagree.
    if (!check_slice_files(msgr)) return false;
    if (!m_mem_file->read_file(0, 0)) {
        const std::string reason = ftk_hssi_reconfig_read_failure_reason(*m_mem_file);
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Can't read mem file %s: %s", m_mem_file->get_file_name(), reason.c_str());
        if (msgr != nullptr) add_bad_mem_file_msg(msgr, m_mem_file->get_file_name(), reason);
        return false;
    }
    // The words and word size stored here are what later rereads compare against, and
    // m_words_known switches that comparison on.
    FTK_IE_UNLESS_TEXT(m_mem_file->get_data_words(m_mem_word_vec), "this->m_mem_file->get_data_words(m_mem_word_vec)");
    m_word_size = m_mem_file->get_word_size();
    m_words_known = true;
    return true;
}

// Although const, this sets the fault flag through tell_mem_file_fault. Once a fault is set it
// returns false without reading, so every later step of this cell stops quietly. Before
// read_mem_file has stored words, a successful read alone is enough.
bool FTK_HSSI_RECONFIG_RAM_CELL::reread_mem_file(FITCC_MSGR* msgr) const {
    FTK_IE_UNLESS_TEXT(m_mem_file != 0, "this->m_mem_file != 0");
    if (m_mem_file_fault) return false;
    const std::string file_name = m_mem_file->get_file_name();
    if (!m_mem_file->read_file(0, 0)) {
        tell_mem_file_fault(msgr, file_name, ftk_hssi_reconfig_read_failure_reason(*m_mem_file));
        return false;
    }
    if (!m_words_known) return true;
    FTK_HSSI_RECONFIG_WORD_VEC words;
    FTK_IE_UNLESS_TEXT(m_mem_file->get_data_words(&words), "this->m_mem_file->get_data_words(&mem_word_vec)");
    // Any change in word size or in any word counts as a changed file.
    if (m_mem_file->get_word_size() == m_word_size && words == *m_mem_word_vec) return true;
    tell_mem_file_fault(msgr, file_name, "the file changed while the fit ran");
    return false;
}

void FTK_HSSI_RECONFIG_RAM_CELL::tell_mem_file_fault(FITCC_MSGR* msgr, const std::string& file_name,
                                                     const std::string& reason) const {
    // Only the first fault is reported. With a messenger the message goes there; without one it is
    // built and posted directly.
    if (m_mem_file_fault) return;
    m_mem_file_fault = true;
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Can't use mem file %s: %s", file_name.c_str(), reason.c_str());
    if (msgr != nullptr) {
        add_bad_mem_file_msg(msgr, file_name, reason);
        return;
    }
    std::string name;
    CDB_ATOM_NODE* ram_atom = nullptr;
    get_identifying_name_and_atom(&name, &ram_atom);
    MSG_E* msg = MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_BAD_MEM_FILE(file_name.c_str(), name.c_str(), reason.c_str());
    if (msg != nullptr) msg->post();
}

// Rereads the source first, so a file that changed or became unreadable is never copied. The words
// written are the ones just reread.
bool FTK_HSSI_RECONFIG_RAM_CELL::update_mem_file(int mem_file_count, FITCC_MSGR* msgr) {
    FTK_IE_UNLESS_TEXT(m_mem_file->can_proceed_with_read(), "this->m_mem_file->can_proceed_with_read()");
    if (!reread_mem_file(msgr)) return false;
    const int word_size = m_mem_file->get_word_size();
    const int number_of_words = m_mem_file->get_number_of_words();
    FTK_HSSI_RECONFIG_WORD_VEC mem_word_vec;
    FTK_IE_UNLESS_TEXT(m_mem_file->get_data_words(&mem_word_vec), "this->m_mem_file->get_data_words(&mem_word_vec)");
    const std::string old_name = m_mem_file->get_file_name();
    // A cell already on its own copy writes nothing. This happens when it is called again for a
    // group repointed in this compile.
    if (holds_own_copy()) {
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Skipping mem file update for %s", old_name.c_str());
        return true;
    }
    const std::string new_name = get_copy_name(mem_file_count);
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Duplicating to mem file: %s to %s", old_name.c_str(), new_name.c_str());
    // What stands there is an earlier fit's copy. The words copied wait beside it, read
    // by this fit only, until the placed words replace it at once (write_mappings): a
    // fit killed or refused by the disk before leaves it as it was. A running fit's copy
    // leaves this one the next name.
    if (FIO_FILE_SYSTEM::exists(new_name))
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Overwriting existing file %s", new_name.c_str());
    // The copy is always written as MIF with hex addresses and binary data, whatever format the
    // source had.
    m_mem_file->set_file_type(MIO_FILE_TYPE_MIF);
    m_mem_file->set_file_name(new_name);
    m_mem_file->set_number_of_words(number_of_words);
    m_mem_file->set_word_size(word_size);
    m_mem_file->set_address_radix(MIO_RADIX_HEX);
    m_mem_file->set_memory_radix(MIO_RADIX_BIN);
    FTK_IE_UNLESS_TEXT(m_mem_file->set_data_words(&mem_word_vec), "mem_file->set_data_words(mem_word_vec)");
    FTK_IE_UNLESS_TEXT(m_mem_file->can_proceed_with_write(), "this->m_mem_file->can_proceed_with_write()");
    if (!m_mem_file->write_claimed_file()) {
        if (m_mem_file->get_write_status() == MIO_WRITE_NAME_TAKEN) {
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Not duplicating to %s: another writer holds it", new_name.c_str());
            // The source name is restored so that the retry's reread and get_copy_name work from
            // the source rather than the refused name.
            m_mem_file->set_file_name(old_name);
            hrm_copy_name_taken() = true;
            return false;
        }
        // The project's database folder is the user's: a full disk, or a folder at the
        // copy's name, is theirs to mend.
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Can't write mem file %s", new_name.c_str());
        tell_mem_file_fault(msgr, new_name, "the copy can't be written: " + m_mem_file->get_write_error());
        return false;
    }
    // The copy is recorded by normalized absolute path, the form hrm_is_copy_written compares
    // against.
    hrm_copies_written().insert(hrm_copy_key(new_name));
    FITCC_DESIGN* design = hrm_op()->get_fitcc_design();
    FTK_IE_UNLESS(design != 0);
    // Every slice is repointed, keeping the rule that all slices of one RAM name the same file.
    for (unsigned atom_id : m_atom_ids) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        cga_current_interface()->set_string_data(atom, CGA_STRING_MEM_INIT_FILE, new_name);
    }
    return true;
}

void FTK_HSSI_RECONFIG_LOCATION_CELL::fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const {
    FTK_IE_UNLESS(mem_word_vec != 0);
    const int index_into_mem_word_vec = get_index_in_mem_word_vec();
    // The cell's index must fall inside the word vector; otherwise the fill stops with an internal
    // error.
    FTK_IE_UNLESS(index_into_mem_word_vec >= 0);
    FTK_IE_UNLESS_TEXT(static_cast<size_t>(index_into_mem_word_vec) < mem_word_vec->size(),
                       "index_into_mem_word_vec < mem_word_vec->size()");
    // The word must be wider than the channel field so the interface field has at least one bit,
    // which hrm_fill_channel_info also checks.
    FTK_IE_UNLESS(word_size > MEM_BITS_USED_FOR_CHANNEL_NUM);
    std::string word;
    fill_channel_info_into_mem_word(word_size, m_physical_interface_id, m_physical_channel_id, &word);
    // The word is already exactly word_size long here, so this padding leaves it unchanged.
    pad_to_word_size(word_size, &word);
    std::string& slot = (*mem_word_vec)[static_cast<size_t>(index_into_mem_word_vec)];
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Reconfig op set word %s for logical interface: %d (previous word was %s) "
                  "(at mem_file line: %d)",
                  word.c_str(), static_cast<int>(get_logical_interface_id()), slot.c_str(), index_into_mem_word_vec);
    slot = word;
}

void FTK_HSSI_RECONFIG_REFCLK_CELL::fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const {
    FTK_IE_UNLESS(mem_word_vec != 0);
    const int index_into_mem_word_vec = get_index_in_mem_word_vec();
    FTK_IE_UNLESS(index_into_mem_word_vec >= 0);
    FTK_IE_UNLESS_TEXT(static_cast<size_t>(index_into_mem_word_vec) < mem_word_vec->size(),
                       "index_into_mem_word_vec < mem_word_vec->size()");
    // The word must be wider than five bits per supported reference clock, so every field fits.
    FTK_IE_UNLESS(word_size > (MEM_BITS_USED_FOR_REFCLK_INDEX * NUM_REFCLKS_SUPPORTED));
    const std::string word = hrm_index_word(m_physical_indexes, MEM_BITS_USED_FOR_REFCLK_INDEX, word_size);
    std::string& slot = (*mem_word_vec)[static_cast<size_t>(index_into_mem_word_vec)];
    // The previous word is copied before the slot is overwritten, so the debug line can show both.
    const std::string previous = slot;
    slot = word;
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Reconfig op set REFCLK word %s for logical interface: %d (previous word was "
                  "%s) (at mem_file line: %d)",
                  word.c_str(), static_cast<int>(get_logical_interface_id()), previous.c_str(),
                  index_into_mem_word_vec);
}

void FTK_HSSI_RECONFIG_CGB_CELL::fill_word(FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec, int word_size) const {
    FTK_IE_UNLESS(mem_word_vec != 0);
    const int index_into_mem_word_vec = get_index_in_mem_word_vec();
    FTK_IE_UNLESS(index_into_mem_word_vec >= 0);
    FTK_IE_UNLESS_TEXT(static_cast<size_t>(index_into_mem_word_vec) < mem_word_vec->size(),
                       "index_into_mem_word_vec < mem_word_vec->size()");
    // The word must be wider than four bits per supported CGB input.
    FTK_IE_UNLESS(word_size > (MEM_BITS_USED_FOR_CGB_INDEX * NUM_CGB_INPUTS_SUPPORTED));
    const std::string word = hrm_index_word(m_physical_indexes, MEM_BITS_USED_FOR_CGB_INDEX, word_size);
    std::string& slot = (*mem_word_vec)[static_cast<size_t>(index_into_mem_word_vec)];
    const std::string previous = slot;
    slot = word;
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Reconfig op set CGB word %s for logical interface: %d (previous word was "
                  "%s) (at mem_file line: %d)",
                  word.c_str(), static_cast<int>(get_logical_interface_id()), previous.c_str(),
                  index_into_mem_word_vec);
}

// Location words sit at every position whose remainder by the step size equals the location index,
// and the quotient is the cell-group key. For example, with step 4 and index 1, word 9 belongs to
// group 2. Words of keys with no group get the unused channel tag and keep the interface id read
// from the old word.
void FTK_HSSI_RECONFIG_CONTROLLER_GROUP::fill_unused_channel_information(
    int word_size, FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec) const {
    FTK_IE_UNLESS(mem_word_vec != 0);
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Writing unused channel info for controller group: %d", m_id);
    const FTK_HSSI_RECONFIG_OP* op = hrm_op();
    const size_t step = static_cast<size_t>(op->get_step_size_in_mem_vec());
    const size_t location_index = static_cast<size_t>(op->get_location_relative_index());
    for (size_t i = 0; i < mem_word_vec->size(); ++i) {
        if (i % step != location_index) continue;
        if (m_snmm_cell_groups.count(static_cast<unsigned>(i / step)) != 0) continue;
        unsigned physical_interface_id = 0;
        unsigned physical_channel_id = 0;
        extract_channel_info_from_mem_word(word_size, (*mem_word_vec)[i], &physical_interface_id,
                                           &physical_channel_id);
        // Channel 7 also in fake-location mode: 8 would not fit the field.
        hrm_fill_channel_info(word_size, physical_interface_id, FTK_HSSI_RECONFIG_PHYSICAL_LOCATION_UNUSED_CHANNEL_TAG,
                              &(*mem_word_vec)[i]);
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Writing unused channel info for controller group: %d, word: %d "
                      "(previous physical channel id was: %d)",
                      m_id, static_cast<int>(i), static_cast<int>(physical_channel_id));
    }
}

// Rereads the copy and fails at once if it faulted earlier or changed. Then it fills location
// words, then unused-channel words, then reference-clock and CGB words into the cell's word vector
// in place, rewrites the copy, and loads the file into the RAM atoms.
bool FTK_HSSI_RECONFIG_CONTROLLER_GROUP::write_mappings() {
    FTK_IE_UNLESS(m_ram_cell != 0);
    MIO_FILE* mem_file = m_ram_cell->get_mem_file();
    FTK_IE_UNLESS(mem_file != 0);
    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Writing mappings for controller group: %d", m_id);
    FTK_IE_UNLESS(mem_file->can_proceed_with_read());
    // Without a messenger, a fault found here is posted directly by tell_mem_file_fault.
    if (!m_ram_cell->reread_mem_file(nullptr)) return false;
    const int word_size = mem_file->get_word_size();
    FTK_HSSI_RECONFIG_WORD_VEC* mem_word_vec = m_ram_cell->get_mem_word_vec();
    FTK_IE_UNLESS(mem_word_vec != 0);
    FTK_IE_UNLESS(mem_file->can_proceed_with_write());
    for (const auto& entry : m_snmm_cell_groups) {
        const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* snmm_cell_group = entry.second;
        FTK_IE_UNLESS(snmm_cell_group != 0);
        const FTK_HSSI_RECONFIG_LOCATION_CELL* cell = snmm_cell_group->get_location_cell();
        FTK_IE_UNLESS(cell != 0);
        cell->fill_word(mem_word_vec, word_size);
    }
    fill_unused_channel_information(word_size, mem_word_vec);
    for (const CELL_VEC* cells : {&m_refclk_cell_vec, &m_cgb_cell_vec}) {
        for (const FTK_HSSI_RECONFIG_BASE_CELL* cell : *cells) {
            FTK_IE_UNLESS(cell != 0);
            cell->fill_word(mem_word_vec, word_size);
        }
    }
    FTK_IE_UNLESS_TEXT(mem_file->set_data_words(mem_word_vec), "mem_file->set_data_words(mem_word_vec)");
    // write_file rewrites the copy under its current name, which make_mem_files_unique set to this
    // compile's copy.
    if (!mem_file->write_file()) {
        // A full disk is the user's to mend; the name keeps the earlier fit's copy.
        m_ram_cell->tell_mem_file_fault(nullptr, mem_file->get_file_name(),
                                        "the copy can't be written: " + mem_file->get_write_error());
        return false;
    }
    bool contents_modified_in_violation_of_yic = false;
    m_ram_cell->update_ram_content(&contents_modified_in_violation_of_yic);
    // A fault raised while loading the content fails this group even though the file itself was
    // written.
    if (m_ram_cell->has_mem_file_fault()) return false;
    // Success unless a change was refused by the netlist-change rules and a group exists to name
    // in the message.
    if (!contents_modified_in_violation_of_yic || m_snmm_cell_groups.empty()) return true;
    // The user learns that the preserved controller no longer matches its placement.
    const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* first = m_snmm_cell_groups.begin()->second;
    FTK_IE_UNLESS(first != 0);
    // The error names the atom of the group with the lowest key and attaches its location.
    const char* name = hrm_op()->get_fitcc_design()->get_atom_name(static_cast<int>(first->get_snmm_atom_id()));
    MSG_E* msg = MSG_FTK::E::FTK_HSSI_RECONFIG_CONTROLLER_INCORRECT_NUM_SLICES(name != nullptr ? name : "");
    if (msg != nullptr) {
        msg->add_atom_location(first->get_snmm_atom_id(), name != nullptr ? name : "");
        msg->post();
    }
    return false;
}

// For each slice this reads its content view and geometry and builds new content from the
// rewritten file with cdb_set_ram_content. It then stores the new content and compares it with the
// old. The flag is raised only when a slice changed and the netlist-change rules refuse it.
void FTK_HSSI_RECONFIG_RAM_CELL::update_ram_content(bool* contents_modified_in_violation_of_yic) {
    FTK_IE_UNLESS(contents_modified_in_violation_of_yic != 0);
    FTK_IE_UNLESS_TEXT(m_mem_file->can_proceed_with_read(), "this->m_mem_file->can_proceed_with_read()");
    *contents_modified_in_violation_of_yic = false;
    // A reread failure has already raised the cell's fault, which write_mappings checks after this
    // returns.
    if (!reread_mem_file(nullptr)) return;
    const int word_size = m_mem_file->get_word_size();
    FTK_HSSI_RECONFIG_WORD_VEC mem_word_vec;
    FTK_IE_UNLESS_TEXT(m_mem_file->get_data_words(&mem_word_vec), "this->m_mem_file->get_data_words(&mem_word_vec)");
    const int num_words = static_cast<int>(mem_word_vec.size());
    FTK_HSSI_RECONFIG_OP* op = hrm_op();
    FITCC_DESIGN* design = op->get_fitcc_design();
    FITCC_ENV* env = op->get_env();
    FTK_IE_UNLESS(design != 0);
    FTK_IE_UNLESS(env != 0);
    const CMP_FACADE* cmp = env->get_cmp();
    for (unsigned atom_id : m_atom_ids) {
        CDB_ATOM_NODE* atom = design->get_cdb_atom_node(static_cast<int>(atom_id));
        FTK_IE_UNLESS(atom != 0);
        const CDB_RAM_PORT_ENUM ram_content_view_port = CUT_RAM_UTIL::get_content_view(atom);
        FTK_IE_UNLESS(ram_content_view_port != CDB_RAM_PORT_INVALID);
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: RAM cell (id: %d), has RAM atom (atom id: %d) has MIF port: %s", m_id,
                      static_cast<int>(atom_id), astr_get_debug_string(ram_content_view_port).c_str());
        const YTL_BOOL_VECTOR old_content = CUT_RAM_UTIL::get_content(atom);
        const int first_bit_number = CUT_RAM_UTIL::get_first_bit_number(atom, ram_content_view_port);
        const int logical_width = CUT_RAM_UTIL::get_logical_width(atom, ram_content_view_port);
        const int first_address = CUT_RAM_UTIL::get_first_address(atom, ram_content_view_port);
        const int last_address = CUT_RAM_UTIL::get_last_address(atom, ram_content_view_port);
        const int logical_depth = CUT_RAM_UTIL::get_logical_depth(atom, ram_content_view_port);
        const int data_width = CUT_RAM_UTIL::get_data_width(atom, ram_content_view_port);
        const int interleave_width = CUT_RAM_UTIL::get_data_interleave_width_in_bits(atom);
        const int interleave_offset = CUT_RAM_UTIL::get_data_interleave_offset_in_bits(atom);
        // The file's word size must equal the slice's logical width.
        FTK_IE_UNLESS(logical_width == word_size);
        // The buffer holds data_width bits for each word of the file, all cleared.
        YTL_BOOL_VECTOR new_content(static_cast<YTL_BOOL_VECTOR::size_type>(data_width * num_words), false);
        std::string error;
        // On failure, the first slice that fails ends the loop, leaving later slices as they were.
        if (!cdb_set_ram_content(&new_content, nullptr, m_mem_file->get_file_name(), first_address, last_address,
                                 first_bit_number, logical_depth, logical_width, nullptr, nullptr,
                                 cmp != nullptr ? cmp->get_cmp_action_pt_instance() : nullptr, data_width,
                                 interleave_width, interleave_offset, true, true, &error)) {
            // Read once more: a file gone or changed since is told so; one that reads
            // as it did failed that once, for the host's reason (an I/O error, say).
            if (reread_mem_file(nullptr)) tell_mem_file_fault(nullptr, m_mem_file->get_file_name(), error);
            return;
        }
        // The new content is stored before the rules are checked, so a refused change is reported
        // through the flag rather than undone.
        CUT_RAM_UTIL::set_content(atom, new_content);
        if (old_content == new_content) {
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: RAM cell (id: %d) (RAM slice atom id: %d) unchanged: ", m_id,
                          static_cast<int>(atom_id));
        } else if (env->get_atom_mod_drc() == nullptr ||
                   env->get_atom_mod_drc()->atom_mod_allowed_for_operation(static_cast<int>(atom_id),
                                                                           HRM_ATOM_MOD_RAM_CONTENT, nullptr, 0,
                                                                           nullptr, false)) {
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: RAM cell (id: %d) (RAM slice atom id: %d) UPDATED: ", m_id,
                          static_cast<int>(atom_id));
        } else {
            *contents_modified_in_violation_of_yic = true;
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: RAM cell (id: %d) (RAM slice atom id: %d) UPDATED -- YIC constraints "
                          "overridden: ",
                          m_id, static_cast<int>(atom_id));
        }
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: --> old RAM_CONTENT = %s", old_content.to_string().c_str());
        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: --> new RAM_CONTENT = %s", new_content.to_string().c_str());
    }
}

// Every group is written even after one fails, and the result is false if any group failed.
bool FTK_HSSI_RECONFIG_OP::write_mappings() {
    bool result = true;
    if (m_controller_group_vec == nullptr) return result;
    for (FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller_group : *m_controller_group_vec) {
        FTK_IE_UNLESS(controller_group != 0);
        if (!controller_group->write_mappings()) result = false;
    }
    return result;
}
