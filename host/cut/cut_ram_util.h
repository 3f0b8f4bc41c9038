// Queries of RAM atoms: their logical modes and the physical port a placed
// single-port RAM uses.
#pragma once

#include "host/cdb/cdb_ram_flags.h"

class CDB_ATOM_NODE;
class YTL_BOOL_VECTOR;

class CUT_RAM_UTIL {
public:
    // Whether logical flag `flag` of `port` is set; false for an atom that is not a RAM.
    static bool ram_mode_is(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, CDB_RAM_FLAG_ENUM flag);
    // The physical port of the RAM block that the placed RAM uses: port B only when its
    // placement put it there, port A otherwise (every RAM that uses both ports).
    static CDB_RAM_PORT_ENUM get_physical_port(const CDB_ATOM_NODE* atom);
    // For the placer. False for an atom that is not a RAM or a port other than A and B.
    static bool set_physical_port(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    // Bits of the port's data: the atom's width parameter, else the width of the type's
    // data input of that port; a LUT-RAM cell's output width on its read port (B) and 0
    // on A. 0 for any other atom or port.
    static int get_data_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    // The port through which the RAM's initial content is seen: port A for a RAM atom
    // that names a memory-initialisation file, CDB_RAM_PORT_INVALID otherwise.
    static CDB_RAM_PORT_ENUM get_content_view(const CDB_ATOM_NODE* atom);

    // The slice a RAM atom implements, from its slice parameters; without them the
    // whole RAM: bits from 0, the port's data width, addresses 0 to 2^(address width)
    // - 1, interleaving by the width of port A from offset 0. Each answers 0 for an atom
    // that is not a RAM or a port other than A and B.
    static int get_first_bit_number(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static int get_logical_width(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static int get_first_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static int get_last_address(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static int get_logical_depth(const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port);
    static int get_data_interleave_width_in_bits(const CDB_ATOM_NODE* atom);
    static int get_data_interleave_offset_in_bits(const CDB_ATOM_NODE* atom);
    // The initial contents the atom keeps (empty until set, and for any other atom).
    static YTL_BOOL_VECTOR get_content(const CDB_ATOM_NODE* atom);
    // False, changing nothing, for an atom that is not a RAM.
    static bool set_content(CDB_ATOM_NODE* atom, const YTL_BOOL_VECTOR& bits);
};
