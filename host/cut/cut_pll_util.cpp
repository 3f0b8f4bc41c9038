/*
 * Returns 0 for a null atom, otherwise the atom's own output port width.
 */
#include "host/cut/cut_pll_util.h"

#include "host/cdb/cdb_atom_node.h"

unsigned short CUT_PLL_UTIL::get_output_port_size(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    return atom ? atom->get_output_port_width(port) : 0;
}
