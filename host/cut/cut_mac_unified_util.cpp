#include "host/cut/cut_mac_unified_util.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"

int CUT_MAC_UNIFIED_UTIL::get_basic_mode(const CDB_ATOM_NODE* atom) const {
    if (atom == nullptr || !atom->is_mac()) return CUT_MAC_BASIC_MODE_UNKNOWN;
    return cut_cga_get_int_data(atom, CGA_INT_MAC_BASIC_MODE, CUT_MAC_BASIC_MODE_UNKNOWN);
}

int CUT_MAC_UNIFIED_UTIL::get_mode_sub_location(const CDB_ATOM_NODE* atom) const {
    if (atom == nullptr || !atom->is_mac()) return 0;
    return cut_cga_get_int_data(atom, CGA_INT_MAC_MODE_SUB_LOCATION, 0);
}
