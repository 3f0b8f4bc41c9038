/*
 * Traces the logic that feeds an SNMM interface atom back through combinational cells and
 * registers, to find which map RAM slices the controller reads and which logical interface number
 * it serves. fill_map_ram_cell_from_snmm_atom walks the address, write-data and write ports, and
 * hands each port's driver to fill_ram_cell. fill_ram_cell either answers from a memo or calls
 * expand_node, which visits every input bit and recurses back through fill_ram_cell. RAM atoms
 * whose names hold the map-RAM fragment join the RAM cell, and register names holding the channel
 * fragment with a bracketed index give the number. The memo lives on the operation and holds only
 * for the RAM cell and SNMM atom recorded with it, so it is cleared whenever either changes.
 */
#include <cstring>
#include <iterator>
#include <string>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/wys_info.h"
#include "host/fitcc/fitcc_design.h"

namespace {

// Any path deeper than this many atoms from the SNMM port is cut off and reports no number.
constexpr int MAX_RECURSION_DEPTH = 20;
// The first register met on a path is expanded; a second one gets register depth 2 and only has
// its name checked. For example, SNMM <- comb <- FF1 (depth 1, expanded) <- comb <- FF2 (depth 2,
// name read, inputs skipped).
constexpr int MAX_FF_RECURSION_DEPTH = 2;
// The highest input index that fits the unsigned short that the input-term lookup takes.
constexpr unsigned MAX_IPORT_INDEX = 65535;
// More digits than this cannot be an interface number; reading them would overflow.
constexpr size_t MAX_LOGICAL_IF_DIGITS = 9;

// The inputs searched on a combinational cell, in this order; get_iport_type maps an index from 0
// to 6 onto one of these.
constexpr DB_INPUT_PORT_TYPE lcell_comb_inputs[] = {DB_IPORT_DATAA, DB_IPORT_DATAB, DB_IPORT_DATAC, DB_IPORT_DATAD,
                                                    DB_IPORT_DATAE, DB_IPORT_DATAF, DB_IPORT_CIN};
// A register is traced through its data input only, so its other inputs never add RAMs or numbers.
constexpr DB_INPUT_PORT_TYPE ff_inputs[] = {DB_IPORT_DATAIN};

// The driving atom of an input bit; null when the bit is absent, unused or tied.
CDB_ATOM_NODE* hrt_driver_of(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE iport_type, unsigned short index,
                             const char* src_atom_condition) {
    // An unconnected bit gives null, so callers skip it. A connected bit must have a source term
    // and a node, or there is an internal error carrying the caller's condition text.
    const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(iport_type, index);
    if (!cdb_is_connected(iterm)) return nullptr;
    const CDB_ATOM_OTERM* src_oterm = iterm->get_source();
    FTK_IE_UNLESS(src_oterm != 0);
    CDB_ATOM_NODE* src_atom = src_oterm->get_my_node();
    FTK_IE_UNLESS_TEXT(src_atom != nullptr, src_atom_condition);
    return src_atom;
}

// The first number found is kept; a different one later is a broken controller.
void hrt_merge_number(int* current_logical_if_number, int found_logical_if_number) {
    // -1 means no number yet. For example, current -1 and found 3 gives 3, current 3 and found -1
    // keeps 3, and current 3 with found 4 is an internal error.
    if (*current_logical_if_number == -1) {
        *current_logical_if_number = found_logical_if_number;
    } else if (found_logical_if_number != -1) {
        FTK_IE_UNLESS_TEXT(*current_logical_if_number == found_logical_if_number,
                           "current_logical_if_number == found_logical_if_number");
    }
}

}  // namespace

// The count of traced inputs is 7 for a combinational cell and 1 for a register. Any other atom is
// an internal error and gives 0, so a loop bounded by it does nothing.
int get_iport_num_for_atom(const CDB_ATOM_NODE* node) {
    FTK_IE_UNLESS(node != 0);
    if (!(node->is_lcell_comb() || node->is_ff())) {
        FTK_IE("node->is_lcell_comb() || node->is_ff()");
        FTK_IE("Unexpected atom type!");
        return 0;
    }
    return node->is_lcell_comb() ? static_cast<int>(std::size(lcell_comb_inputs)) : static_cast<int>(std::size(ff_inputs));
}

// An out-of-range index is an internal error. The index picks from the same table whose size
// get_iport_num_for_atom reports.
void get_iport_type(const CDB_ATOM_NODE* node, int iport_num_index, DB_INPUT_PORT_TYPE* iport_type) {
    FTK_IE_UNLESS(node != 0);
    FTK_IE_UNLESS(node->is_lcell_comb() || node->is_ff());
    const int num_elements = get_iport_num_for_atom(node);
    FTK_IE_UNLESS_TEXT(iport_num_index >= 0 && iport_num_index < num_elements, "iport_num_index < num_elements");
    *iport_type = node->is_lcell_comb() ? lcell_comb_inputs[iport_num_index] : ff_inputs[iport_num_index];
}

// Orders field by field: atom id, depth, register depth, then whether a number is wanted. Two keys
// are equal only when all four match, so an entry from a walk that wanted no number never answers
// one that does.
bool FTK_HSSI_RECONFIG_OP::TRACE_KEY::operator<(const TRACE_KEY& other) const {
    if (atom_id != other.atom_id) return atom_id < other.atom_id;
    if (rec_depth != other.rec_depth) return rec_depth < other.rec_depth;
    if (ff_rec_depth != other.ff_rec_depth) return ff_rec_depth < other.ff_rec_depth;
    return want_number < other.want_number;
}

// Sets *logical_if_number to the one interface number that the address bits and the write strobe
// agree on, or -1 when none is found. Every matching RAM slice reached is added to map_ram_cell.
void FTK_HSSI_RECONFIG_OP::fill_map_ram_cell_from_snmm_atom(CDB_ATOM_NODE* snmm_atom, int* logical_if_number,
                                                           FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell) {
    FTK_IE_UNLESS(snmm_atom != 0);
    FTK_IE_UNLESS(logical_if_number != 0);
    FTK_IE_UNLESS(map_ram_cell != 0);
    FTK_IE_UNLESS(snmm_atom->is_hssi_snmm_interface());
    // Starts a fresh memo bound to this RAM cell and SNMM atom, since entries made for another
    // cell would skip the insertions this one needs.
    m_trace_memo.clear();
    m_trace_memo_cell = map_ram_cell;
    m_trace_memo_atom = snmm_atom->get_id();

    WYS_INPUT_PORT_MAP_VALUE port_map =
        WYS_INFO::get_input_port_map_value(snmm_atom->get_wysiwyg_type(), DB_IPORT_SNMMADDRESS, 1);
    FTK_IE_UNLESS(port_map.port_type_index == ::DB_IPORT_SNMMADDRESS);
    // Every address bit must lead to the same number; bits whose cone gives none are ignored.
    int current_logical_if_number = -1;
    for (unsigned index = 0; index < port_map.size; ++index) {
        int found_logical_if_number = -1;
        fill_map_ram_cell_from_snmm_atom_by_port(snmm_atom, &found_logical_if_number, true, map_ram_cell,
                                                 DB_IPORT_SNMMADDRESS, index);
        if (current_logical_if_number == -1) {
            current_logical_if_number = found_logical_if_number;
            if (m_deep_debug && found_logical_if_number != -1)
                ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found logical if number %d from SNMMADDRESS[%d] port of SNMM "
                              "atom (id: %d)",
                              found_logical_if_number, static_cast<int>(index), static_cast<int>(snmm_atom->get_id()));
        } else if (found_logical_if_number != -1) {
            FTK_IE_UNLESS(current_logical_if_number == found_logical_if_number);
        }
    }

    // Write-data bits are traced only for the RAM slices they reach; no number is asked for or
    // checked on them.
    port_map = WYS_INFO::get_input_port_map_value(snmm_atom->get_wysiwyg_type(), DB_IPORT_SNMMWRITEDATA, 1);
    FTK_IE_UNLESS(port_map.port_type_index == ::DB_IPORT_SNMMWRITEDATA);
    for (unsigned index = 0; index < port_map.size; ++index) {
        int ignored = -1;
        fill_map_ram_cell_from_snmm_atom_by_port(snmm_atom, &ignored, false, map_ram_cell, DB_IPORT_SNMMWRITEDATA,
                                                 index);
    }

    // The write strobe may only confirm the address number: any number it gives must equal the one
    // from the address bits, even when those gave -1.
    int found_logical_if_number = -1;
    fill_map_ram_cell_from_snmm_atom_by_port(snmm_atom, &found_logical_if_number, true, map_ram_cell,
                                             DB_IPORT_SNMMWRITE, 0);
    if (found_logical_if_number != -1) {
        if (m_deep_debug)
            ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found logical if number %d from SNMMWRITE port of SNMM atom (id: %d)",
                          found_logical_if_number, static_cast<int>(snmm_atom->get_id()));
        FTK_IE_UNLESS(current_logical_if_number == found_logical_if_number);
    }
    *logical_if_number = current_logical_if_number;
    // Resetting the memo cell to null keeps a later direct fill_ram_cell call from reading these
    // entries.
    m_trace_memo.clear();
    m_trace_memo_cell = nullptr;
}

// Traces one input bit of the SNMM atom. It returns the number found, also stored in
// *logical_if_number, or -1 when the bit is unconnected or want_number is false.
int FTK_HSSI_RECONFIG_OP::fill_map_ram_cell_from_snmm_atom_by_port(CDB_ATOM_NODE* snmm_atom, int* logical_if_number,
                                                                   bool want_number,
                                                                   FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell,
                                                                   DB_INPUT_PORT_TYPE iport_type, unsigned iport_index) {
    FTK_IE_UNLESS(snmm_atom != 0);
    FTK_IE_UNLESS(logical_if_number != 0);
    FTK_IE_UNLESS(map_ram_cell != 0);
    FTK_IE_UNLESS(snmm_atom->is_hssi_snmm_interface());
    FTK_IE_UNLESS_TEXT(iport_index <= MAX_IPORT_INDEX, "iport_index argument is beyond the max value supported by atoms");
    // Remembered expansions hold only for the RAM cell and SNMM atom they were made for.
    if (m_trace_memo_cell != map_ram_cell || m_trace_memo_atom != snmm_atom->get_id()) {
        m_trace_memo.clear();
        m_trace_memo_cell = map_ram_cell;
        m_trace_memo_atom = snmm_atom->get_id();
    }

    int result = -1;
    CDB_ATOM_NODE* atom =
        hrt_driver_of(snmm_atom, iport_type, static_cast<unsigned short>(iport_index), "atom != 0");
    if (atom != nullptr) {
        int found_logical_if_number = -1;
        fill_ram_cell(atom, &found_logical_if_number, want_number, map_ram_cell, 0, 0);
        // A walk that did not ask for a number reports -1, even if it passed a numbered register.
        result = want_number ? found_logical_if_number : -1;
    }
    *logical_if_number = result;
    return result;
}

// The depth-limited entry point of the recursion. It gives -1 for atoms that are neither
// combinational cells nor registers, and for any call past either depth limit. Otherwise it
// answers from the memo or expands the node.
void FTK_HSSI_RECONFIG_OP::fill_ram_cell(CDB_ATOM_NODE* node, int* logical_if_number, bool want_number,
                                         FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell, int rec_depth, int ff_rec_depth) {
    FTK_IE_UNLESS(node != 0);
    FTK_IE_UNLESS(rec_depth >= 0);
    FTK_IE_UNLESS(ff_rec_depth >= 0);
    FTK_IE_UNLESS(logical_if_number != 0);
    FTK_IE_UNLESS(map_ram_cell != 0);
    if (!(node->is_lcell_comb() || node->is_ff()) || rec_depth >= MAX_RECURSION_DEPTH ||
        ff_rec_depth >= MAX_FF_RECURSION_DEPTH) {
        *logical_if_number = -1;
        return;
    }
    // Reconvergent logic reaches one atom on many paths; its expansion gives the same
    // RAMs and number each time, so it is done once.
    const TRACE_KEY key = {node->get_id(), rec_depth, ff_rec_depth, want_number};
    if (m_trace_memo_cell == map_ram_cell) {
        auto found = m_trace_memo.find(key);
        if (found != m_trace_memo.end()) {
            *logical_if_number = found->second;
            return;
        }
    }
    expand_node(node, logical_if_number, want_number, map_ram_cell, rec_depth, ff_rec_depth);
    // The result is stored even when it is -1, so a cone with no number is not walked again for
    // the same key.
    if (m_trace_memo_cell == map_ram_cell) m_trace_memo[key] = *logical_if_number;
}

// Visits every bit of each traced input. RAM drivers are collected but not entered. Register
// drivers are name-checked for a number and then, like combinational drivers, recursed into one
// level deeper. Numbers from all bits are merged, so two different numbers in one cone is an
// internal error.
void FTK_HSSI_RECONFIG_OP::expand_node(CDB_ATOM_NODE* node, int* logical_if_number, bool want_number,
                                       FTK_HSSI_RECONFIG_RAM_CELL* map_ram_cell, int rec_depth, int ff_rec_depth) {
    int current_logical_if_number = -1;
    int found_logical_if_number = -1;
    const int iport_num = get_iport_num_for_atom(node);
    for (int i = 0; i < iport_num; ++i) {
        DB_INPUT_PORT_TYPE iport_type = DB_MAX_INPUT_PORT_TYPE;
        get_iport_type(node, i, &iport_type);
        const WYS_INPUT_PORT_MAP_VALUE port_map =
            WYS_INFO::get_input_port_map_value(node->get_wysiwyg_type(), iport_type, 1);
        FTK_IE_UNLESS(port_map.port_type_index == iport_type);
        for (unsigned short index = 0; index < port_map.size; ++index) {
            CDB_ATOM_NODE* src_atom = hrt_driver_of(node, iport_type, index, "src_atom != 0");
            if (src_atom != nullptr) {
                const bool is_reg = src_atom->is_ff();
                if (m_deep_debug)
                    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: TRAV found atom id:%d name: %s (recursion depth %d, ff "
                                  "recursion depth %d) (is_reg: %d)",
                                  static_cast<int>(src_atom->get_id()),
                                  m_fitcc_design ? m_fitcc_design->get_atom_name(static_cast<int>(src_atom->get_id()))
                                                 : src_atom->get_string_hpath(),
                                  rec_depth, ff_rec_depth, is_reg ? 1 : 0);
                if (src_atom->is_ram()) {
                    if (m_deep_debug)
                        ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found ram_atom %d at (recursion depth %d, ff recursion "
                                      "depth %d)",
                                      static_cast<int>(src_atom->get_id()), rec_depth, ff_rec_depth);
                    // Only RAMs named like the map RAM join the cell; any other RAM ends the path
                    // quietly.
                    if (matches_channel_ram_signature(src_atom)) map_ram_cell->insert_atom_id(src_atom->get_id());
                } else {
                    // Register depth rises only when the driver is a register, so a purely
                    // combinational chain is bounded only by the overall depth limit.
                    const int src_ff_rec_depth = ff_rec_depth + (is_reg ? 1 : 0);
                    if (is_reg) {
                        found_logical_if_number = find_reconfig_ip_logical_if_number(src_atom);
                        if (want_number && found_logical_if_number != -1) {
                            if (current_logical_if_number == -1 && m_deep_debug)
                                ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found logical if number %d from FF atom (id: "
                                              "%d) (recursion depth %d, ff recursion depth %d)",
                                              found_logical_if_number, static_cast<int>(src_atom->get_id()),
                                              rec_depth, ff_rec_depth);
                            hrt_merge_number(&current_logical_if_number, found_logical_if_number);
                        }
                    }
                    fill_ram_cell(src_atom, &found_logical_if_number, want_number, map_ram_cell, rec_depth + 1,
                                  src_ff_rec_depth);
                }
            }
            // Each bit's cone result is merged into this node's number only when a number is
            // wanted.
            if (want_number) {
                if (current_logical_if_number == -1 && found_logical_if_number != -1 && m_deep_debug)
                    ftk_msg_debug("FTK_HSSI_RECONFIG_OP: Found logical if number %d from ALL inputs of atom (id: %d) "
                                  "(recursion depth %d, ff recursion depth %d)",
                                  found_logical_if_number, static_cast<int>(node->get_id()), rec_depth, ff_rec_depth);
                hrt_merge_number(&current_logical_if_number, found_logical_if_number);
            }
        }
    }
    *logical_if_number = current_logical_if_number;
}

// True when the atom's design name contains the map-RAM fragment. With no design or no name the
// result is false, so the RAM is skipped.
bool FTK_HSSI_RECONFIG_OP::matches_channel_ram_signature(const CDB_ATOM_NODE* ram_atom) const {
    FTK_IE_UNLESS(ram_atom != 0);
    const char* name = m_fitcc_design ? m_fitcc_design->get_atom_name(static_cast<int>(ram_atom->get_id())) : nullptr;
    return name != nullptr && std::strstr(name, RECONFIG_IP_MAP_RAM_STR.c_str()) != nullptr;
}

// Reads the bracketed index that follows the channel fragment in a register's name; for example, a
// name holding the fragment followed by [12] gives 12. The result is -1 for a non-register, an
// unnamed atom, a missing fragment, no '[' right after the fragment, too many digits, or any
// non-digit.
int FTK_HSSI_RECONFIG_OP::find_reconfig_ip_logical_if_number(const CDB_ATOM_NODE* atom) const {
    FTK_IE_UNLESS(atom != 0);
    if (!atom->is_ff()) return -1;
    const char* name_text = m_fitcc_design ? m_fitcc_design->get_atom_name(static_cast<int>(atom->get_id())) : nullptr;
    if (name_text == nullptr) return -1;
    const std::string name = name_text;
    const size_t fragment = name.find(RECONFIG_IP_CHANNEL_PIF_STR);
    if (fragment == std::string::npos) return -1;
    size_t pos = fragment + RECONFIG_IP_CHANNEL_PIF_STR.size();
    if (pos >= name.size() || name[pos] != '[') return -1;
    ++pos;
    const size_t close = name.find(']', pos);
    // The digits run to the first ']' after the '[', or to the end of the name when there is none.
    const std::string digits = name.substr(pos, close == std::string::npos ? std::string::npos : close - pos);
    // At most nine digits are read, so the largest value, 999999999, stays below the int limit of
    // 2147483647.
    if (digits.size() > MAX_LOGICAL_IF_DIGITS) return -1;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}
