/*
 * Answers questions about RAM atoms from their CGA parameters, with defaults derived from port
 * widths when a parameter is missing. The slice queries chain together: the last address defaults
 * to the first address plus the logical depth minus one, the depth to 2 to the power of the
 * address width, and the logical width to the port's data width, so a RAM without slice parameters
 * describes itself whole. Initial contents are copied in both directions between the atom's own
 * content store and a bool vector.
 */
#include "host/cut/cut_ram_util.h"

#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_ram_port_widths.h"

#include <string>

// A failed flag read or a flag outside the returned vector (negative or past its end) reads as not
// set.
bool CUT_RAM_UTIL::ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag) {
    YTL_BOOL_VECTOR flags;
    if (!cga_get_ram_flags(cga_current_interface(), atom, false, port, flags)) return false;
    return flag >= 0 && static_cast<unsigned>(flag) < flags.size() && flags.test(flag);
}

CDB_RAM_PORT_ENUM CUT_RAM_UTIL::get_physical_port(const CDB_ATOM_NODE* atom) {
    bool on_port_b = false;
    if (atom && atom->is_ram()) {
        // A missing parameter leaves on_port_b false, so the answer falls back to port A.
        cga_current_interface()->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_RAM_ON_PHYSICAL_PORT_B),
                                               &on_port_b);
    }
    return on_port_b ? CDB_RAM_PORT_B : CDB_RAM_PORT_A;
}

bool CUT_RAM_UTIL::set_physical_port(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    if (!atom || !atom->is_ram() || (port != CDB_RAM_PORT_A && port != CDB_RAM_PORT_B)) return false;
    return cga_current_interface()->set_bool_data(
        atom, static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_RAM_ON_PHYSICAL_PORT_B), port == CDB_RAM_PORT_B);
}

int CUT_RAM_UTIL::get_data_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    if (atom == nullptr) return 0;
    // Checked before is_ram: a LUT-RAM answers only for its read port B, taking the width of that
    // output port.
    if (atom->is_lutram()) return port == CDB_RAM_PORT_B ? atom->get_output_port_width(DB_OPORT_PORTBDATAOUT) : 0;
    if (!atom->is_ram()) return 0;
    if (port == CDB_RAM_PORT_A) {
        return cut_cga_get_int_data(atom, CGA_INT_RAM_PORT_A_DATA_WIDTH, atom->get_input_port_width(DB_IPORT_PORTADATAIN));
    }
    if (port == CDB_RAM_PORT_B) {
        return cut_cga_get_int_data(atom, CGA_INT_RAM_PORT_B_DATA_WIDTH, atom->get_input_port_width(DB_IPORT_PORTBDATAIN));
    }
    return 0;
}

CDB_RAM_PORT_ENUM CUT_RAM_UTIL::get_content_view(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr || !atom->is_ram()) return CDB_RAM_PORT_INVALID;
    std::string file_name;
    // Only whether a non-empty file name is present matters; the file is not read, and the view is
    // always port A.
    if (!cga_current_interface()->get_string_data(atom, CGA_STRING_MEM_INIT_FILE, &file_name) || file_name.empty())
        return CDB_RAM_PORT_INVALID;
    return CDB_RAM_PORT_A;
}

namespace {

bool cut_ram_slice_port_ok(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    return atom != nullptr && atom->is_ram() && (port == CDB_RAM_PORT_A || port == CDB_RAM_PORT_B);
}

int cut_ram_whole_depth(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    const int address_width = cut_ram_get_address_width(atom, port);
    // The bound keeps the shift inside int: width 10 gives 1 << 10 = 1024, while a negative width
    // or one of 31 or more gives 0.
    return address_width >= 0 && address_width < 31 ? 1 << address_width : 0;
}

}  // namespace

int CUT_RAM_UTIL::get_first_bit_number(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    return cut_ram_slice_port_ok(atom, port) ? cut_cga_get_int_data(atom, CGA_INT_RAM_FIRST_BIT_NUMBER, 0) : 0;
}

int CUT_RAM_UTIL::get_logical_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    if (!cut_ram_slice_port_ok(atom, port)) return 0;
    return cut_cga_get_int_data(atom, CGA_INT_RAM_LOGICAL_WIDTH, get_data_width(atom, port));
}

int CUT_RAM_UTIL::get_first_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    return cut_ram_slice_port_ok(atom, port) ? cut_cga_get_int_data(atom, CGA_INT_RAM_FIRST_ADDRESS, 0) : 0;
}

int CUT_RAM_UTIL::get_logical_depth(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    if (!cut_ram_slice_port_ok(atom, port)) return 0;
    return cut_cga_get_int_data(atom, CGA_INT_RAM_LOGICAL_DEPTH, cut_ram_whole_depth(atom, port));
}

int CUT_RAM_UTIL::get_last_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    if (!cut_ram_slice_port_ok(atom, port)) return 0;
    // Without the parameter, first address 0 and depth 1024 give 1023; a depth of 0 gives the
    // first address minus one.
    return cut_cga_get_int_data(atom, CGA_INT_RAM_LAST_ADDRESS,
                                get_first_address(atom, port) + get_logical_depth(atom, port) - 1);
}

int CUT_RAM_UTIL::get_data_interleave_width_in_bits(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr || !atom->is_ram()) return 0;
    // The interleave width defaults to port A's data width, whatever port the RAM uses.
    return cut_cga_get_int_data(atom, CGA_INT_RAM_DATA_INTERLEAVE_WIDTH, get_data_width(atom, CDB_RAM_PORT_A));
}

int CUT_RAM_UTIL::get_data_interleave_offset_in_bits(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr || !atom->is_ram()) return 0;
    return cut_cga_get_int_data(atom, CGA_INT_RAM_DATA_INTERLEAVE_OFFSET, 0);
}

YTL_BOOL_VECTOR CUT_RAM_UTIL::get_content(const CDB_ATOM_NODE* atom) {
    YTL_BOOL_VECTOR bits;
    if (atom == nullptr || !atom->is_ram()) return bits;
    // Resized first so every index is valid; only the true bits are then written.
    bits.resize(static_cast<YTL_BOOL_VECTOR::size_type>(atom->m_ram_content.size()));
    for (size_t i = 0; i < atom->m_ram_content.size(); ++i)
        if (atom->m_ram_content[i]) bits[static_cast<int>(i)] = true;
    return bits;
}

bool CUT_RAM_UTIL::set_content(CDB_ATOM_NODE* atom, const YTL_BOOL_VECTOR& bits) {
    if (atom == nullptr || !atom->is_ram()) return false;
    // Replaces the old contents entirely: they are reset to bits.size() false entries before the
    // copy.
    atom->m_ram_content.assign(bits.size(), false);
    for (YTL_BOOL_VECTOR::size_type i = 0; i < bits.size(); ++i) atom->m_ram_content[i] = bits.test(static_cast<int>(i));
    return true;
}
