// RAM flags of a RAM atom, per port: the logical flags (how the design uses the port)
// and the physical-mode flags (how the port of the physical RAM block is configured).
// They are kept among the atom's boolean parameters, one key per flag, so that they
// travel with the atom, appear in its dumps and round-trip through design files.
#pragma once

#include "host/cdb/cga_interface.h"

class CDB_ATOM_NODE;
class YTL_BOOL_VECTOR;

enum CDB_RAM_PORT_ENUM : int {
    CDB_RAM_PORT_A = 0,
    CDB_RAM_PORT_B = 1,
    CDB_RAM_PORT_MAX = 2,
    // No port: what a query answers for an atom it does not apply to.
    CDB_RAM_PORT_INVALID = -1,
};

enum CDB_RAM_FLAG_ENUM : int {
    // The RAM uses one port only; its placement picks the physical port.
    CDB_RAM_FLAG_SINGLE_PORT = 31,
    CDB_RAM_FLAG_MAX = 87,
};

enum CDB_RAM_PHYSICAL_MODE_ENUM : int {
    CDB_RAM_PHYSICAL_MODE_MAX = 18,
};

// Boolean-parameter keys of the flags: logical flags of port A then B, physical-mode
// flags of port A then B, then the physical port a placed single-port RAM uses.
constexpr int CGA_BOOL_RAM_LOGICAL_FLAG_BASE = 800;
constexpr int CGA_BOOL_RAM_PHYSICAL_FLAG_BASE = CGA_BOOL_RAM_LOGICAL_FLAG_BASE + 2 * int(CDB_RAM_FLAG_MAX);
constexpr int CGA_BOOL_RAM_ON_PHYSICAL_PORT_B = CGA_BOOL_RAM_PHYSICAL_FLAG_BASE + 2 * int(CDB_RAM_PHYSICAL_MODE_MAX);
static_assert(CGA_BOOL_RAM_ON_PHYSICAL_PORT_B < CGA_BOOL_DATA_MAX);

// Fills `flags` with the atom's stored flags of one set (`physical` false: logical
// flags) and port; flags the atom does not carry are clear. The vector takes the set's
// size. False, leaving `flags` alone, for a null atom, an atom that is not a RAM or a
// port other than A and B.
bool cga_get_ram_flags(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, bool physical, CDB_RAM_PORT_ENUM port,
                       YTL_BOOL_VECTOR& flags);
// Stores every flag of one set and port, set or clear. The same refusals as the read,
// and a vector of another size.
bool cga_set_ram_flags(const CGA_INTERFACE* cga, CDB_ATOM_NODE* atom, bool physical, CDB_RAM_PORT_ENUM port,
                       const YTL_BOOL_VECTOR& flags);
