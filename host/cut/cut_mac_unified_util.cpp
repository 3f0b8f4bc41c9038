/*
 * Reads and writes the configuration parameters of DSP (MAC) atoms through the current CGA
 * interface: the basic mode, the chained sub-location, per-port clocks and signedness, and four
 * boolean feature flags. Per-port settings go through a table that maps a port number and
 * direction to the parameter keys that hold them, so each port method first finds its row and then
 * reads or writes that key. A query answers a neutral value (unknown mode, 0 or false) for a null
 * atom, an atom that is no MAC or a port without a row, and a setter then returns false without
 * writing.
 */
#include "host/cut/cut_mac_unified_util.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"

// The parameter is read with CUT_MAC_BASIC_MODE_UNKNOWN as the fallback, so an atom that carries
// no mode and a non-MAC atom answer alike.
int CUT_MAC_UNIFIED_UTIL::get_basic_mode(const CDB_ATOM_NODE* atom) const {
    if (atom == nullptr || !atom->is_mac()) return CUT_MAC_BASIC_MODE_UNKNOWN;
    return cut_cga_get_int_data(atom, CGA_INT_MAC_BASIC_MODE, CUT_MAC_BASIC_MODE_UNKNOWN);
}

int CUT_MAC_UNIFIED_UTIL::get_mode_sub_location(const CDB_ATOM_NODE* atom) const {
    if (atom == nullptr || !atom->is_mac()) return 0;
    return cut_cga_get_int_data(atom, CGA_INT_MAC_MODE_SUB_LOCATION, 0);
}

namespace {

// One row per port that has per-port settings: the port number, whether it is an output, the CGA
// key of its clock and, for operands, the key of its signedness.
struct CUT_MAC_PORT_KEYS {
    int port;
    bool output;
    int clock_key;
    int signed_key;  // -1 for a port without signedness
};

// Input and output port enums are searched separately, so a row is picked only when both the
// number and the direction agree.
constexpr CUT_MAC_PORT_KEYS s_mac_port_keys[] = {
    {405, false, CUT_MAC_PARAM_CLOCK_OF_DATAA0, CUT_MAC_PARAM_SIGNED_DATAA0},
    {406, false, CUT_MAC_PARAM_CLOCK_OF_DATAB0, CUT_MAC_PARAM_SIGNED_DATAB0},
    {407, false, CUT_MAC_PARAM_CLOCK_OF_DATAA1, CUT_MAC_PARAM_SIGNED_DATAA1},
    {408, false, CUT_MAC_PARAM_CLOCK_OF_DATAB1, CUT_MAC_PARAM_SIGNED_DATAB1},
    {3037, false, CUT_MAC_PARAM_CLOCK_OF_DATAC0, CUT_MAC_PARAM_SIGNED_DATAC0},
    {3358, false, CUT_MAC_PARAM_CLOCK_OF_DATAC1, CUT_MAC_PARAM_SIGNED_DATAC1},
    {3039, false, CUT_MAC_PARAM_CLOCK_OF_COEFSELA, -1},
    {3042, false, CUT_MAC_PARAM_CLOCK_OF_COEFSELB, -1},
    {362, true, CUT_MAC_PARAM_CLOCK_OF_RESULT0, -1},
    {363, true, CUT_MAC_PARAM_CLOCK_OF_RESULT1, -1},
    {222, true, CUT_MAC_PARAM_CLOCK_OF_CHAINOUT, -1},
};

// Linear search; null when the port has no row, which the callers turn into 0 or false.
const CUT_MAC_PORT_KEYS* find_port_keys(int port, bool output) {
    for (const CUT_MAC_PORT_KEYS& keys : s_mac_port_keys) {
        if (keys.port == port && keys.output == output) return &keys;
    }
    return nullptr;
}

// A port that has a row but no clock parameter on the atom reads 0, the same as a port with no
// row.
int get_port_clock(const CDB_ATOM_NODE* atom, int port, bool output) {
    const CUT_MAC_PORT_KEYS* keys = find_port_keys(port, output);
    if (atom == nullptr || !atom->is_mac() || keys == nullptr) return 0;
    return cut_cga_get_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(keys->clock_key), 0);
}

// The interface's own result is passed back; a failed lookup returns false before anything is
// written.
bool set_port_clock(CDB_ATOM_NODE* atom, int port, bool output, int clock) {
    const CUT_MAC_PORT_KEYS* keys = find_port_keys(port, output);
    if (atom == nullptr || !atom->is_mac() || keys == nullptr) return false;
    return cga_current_interface()->set_int_data(atom, static_cast<CGA_INT_DATA_ENUM>(keys->clock_key), clock);
}

// Reads a boolean parameter with false as the fallback, so a missing flag reads as not set.
bool get_mac_flag(const CDB_ATOM_NODE* atom, int key) {
    return atom != nullptr && atom->is_mac() &&
           cut_cga_get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(key), false);
}

}  // namespace

bool CUT_MAC_UNIFIED_UTIL::set_basic_mode(CDB_ATOM_NODE* atom, int mode) const {
    if (atom == nullptr || !atom->is_mac()) return false;
    return cga_current_interface()->set_int_data(atom, CGA_INT_MAC_BASIC_MODE, mode);
}

// The width is the atom's own port width; only the MAC check is added here.
unsigned short CUT_MAC_UNIFIED_UTIL::get_input_port_width(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
    return atom != nullptr && atom->is_mac() ? atom->get_input_port_width(port) : 0;
}

unsigned short CUT_MAC_UNIFIED_UTIL::get_output_port_width(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
    return atom != nullptr && atom->is_mac() ? atom->get_output_port_width(port) : 0;
}

int CUT_MAC_UNIFIED_UTIL::get_input_port_clock(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
    return get_port_clock(atom, port, false);
}

int CUT_MAC_UNIFIED_UTIL::get_output_port_clock(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) const {
    return get_port_clock(atom, port, true);
}

bool CUT_MAC_UNIFIED_UTIL::set_input_port_clock(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, int clock) const {
    return set_port_clock(atom, port, false, clock);
}

bool CUT_MAC_UNIFIED_UTIL::set_output_port_clock(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port, int clock) const {
    return set_port_clock(atom, port, true, clock);
}

bool CUT_MAC_UNIFIED_UTIL::is_input_port_signed(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) const {
    const CUT_MAC_PORT_KEYS* keys = find_port_keys(port, false);
    // A row with signed_key -1 (the coefficient selects and every output) has no signedness, so it
    // reads unsigned and cannot be set.
    if (atom == nullptr || !atom->is_mac() || keys == nullptr || keys->signed_key < 0) return false;
    return cut_cga_get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(keys->signed_key), false);
}

bool CUT_MAC_UNIFIED_UTIL::set_input_port_signed(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port, bool is_signed) const {
    const CUT_MAC_PORT_KEYS* keys = find_port_keys(port, false);
    if (atom == nullptr || !atom->is_mac() || keys == nullptr || keys->signed_key < 0) return false;
    return cga_current_interface()->set_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(keys->signed_key), is_signed);
}

bool CUT_MAC_UNIFIED_UTIL::can_have_chainout_adder(const CDB_ATOM_NODE* atom) const {
    return get_mac_flag(atom, CUT_MAC_PARAM_CHAINOUT_ADDER);
}

bool CUT_MAC_UNIFIED_UTIL::can_have_chainout_accum(const CDB_ATOM_NODE* atom) const {
    return get_mac_flag(atom, CUT_MAC_PARAM_CHAINOUT_ACCUM);
}

bool CUT_MAC_UNIFIED_UTIL::is_coef_used(const CDB_ATOM_NODE* atom) const {
    return get_mac_flag(atom, CUT_MAC_PARAM_COEF_USED);
}

bool CUT_MAC_UNIFIED_UTIL::is_preadder_used(const CDB_ATOM_NODE* atom) const {
    return get_mac_flag(atom, CUT_MAC_PARAM_PREADDER_USED);
}
