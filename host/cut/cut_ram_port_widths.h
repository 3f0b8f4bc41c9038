// Widths of a RAM atom's logical ports: the atom's own width parameters, or the width
// of the type's port when the atom carries none. 0 for an atom that is no RAM.
#pragma once

#include "host/cdb/cdb_ram_flags.h"

class CDB_ATOM_NODE;

int cut_ram_get_address_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
int cut_ram_get_data_width(const CDB_ATOM_NODE* atom);
int cut_ram_get_byte_enable_mask_width(const CDB_ATOM_NODE* atom);
