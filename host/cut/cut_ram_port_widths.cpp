/*
 * Each width is the atom's width parameter when it has one, else the width of the matching input
 * port of its type; an atom that is no RAM answers 0.
 */
#include "host/cut/cut_ram_port_widths.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"

namespace {

// The byte-enable port of a RAM; the types here have none, so without a parameter
// the mask is 0 bits wide.
const DB_INPUT_PORT_TYPE CUT_RAM_BYTEENA_PORT = static_cast<DB_INPUT_PORT_TYPE>(170);

// The port width is only the fallback handed to the parameter read.
int cut_ram_width(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, DB_INPUT_PORT_TYPE port) {
    if (atom == nullptr || !atom->is_ram()) return 0;
    return cut_cga_get_int_data(atom, key, atom->get_input_port_width(port));
}

}  // namespace

// A port other than A or B has no address width and answers 0.
int cut_ram_get_address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    if (port == CDB_RAM_PORT_A) return cut_ram_width(atom, CGA_INT_RAM_PORT_A_ADDRESS_WIDTH, DB_IPORT_PORTAADDR);
    if (port == CDB_RAM_PORT_B) return cut_ram_width(atom, CGA_INT_RAM_PORT_B_ADDRESS_WIDTH, DB_IPORT_PORTBADDR);
    return 0;
}

int cut_ram_get_data_width(const CDB_ATOM_NODE* atom) {
    return cut_ram_width(atom, CGA_INT_RAM_PORT_A_DATA_WIDTH, DB_IPORT_PORTADATAIN);
}

int cut_ram_get_byte_enable_mask_width(const CDB_ATOM_NODE* atom) {
    return cut_ram_width(atom, CGA_INT_RAM_PORT_A_BYTE_ENABLE_WIDTH, CUT_RAM_BYTEENA_PORT);
}
