// The WYSIWYG primitives: for each type its atom type, basic type, family group,
// device element, default mode and the port maps of its input and output ports.
// All of it is constant data, so every query answers during static initialisation.
#pragma once

#include <span>

#include "host/cdb/cdb_atom_types.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_enums.h"

enum WYS_PORT_FLAG : unsigned {
    WYS_PORT_ACTIVE_LOW = 1u,
    WYS_PORT_PROGRAMMABLE_INVERT = 2u,
};

// One port of a primitive: its port type, width in bits, the primitive's own name of
// the port and WYS_PORT_FLAG bits.
struct WYS_PORT_DESC {
    int port_type;
    unsigned short size;
    const char* name;
    unsigned flags;
};

enum WYS_FAMILY_GROUP : int {
    WYS_ALL_FAMILIES,
    WYS_TORVIK_FAMILY,
    WYS_DRALEN_FAMILIES,  // Dralen and Mirtel
};

struct WYS_TYPE_DESC {
    CDB_WYSIWYG_TYPE wysiwyg_type;
    CDB_ATOM_TYPE atom_type;
    CDB_ATOM_BASIC_TYPE basic_type;
    WYS_FAMILY_GROUP families;
    const char* stem;  // the name without the family prefix
    DEV_ELEMENT_ENUM element;
    DEV_PHYS_IMPL_ENUM default_mode;
    unsigned lut_inputs;  // 0 for a primitive without a LUT
    std::span<const WYS_PORT_DESC> inputs;
    std::span<const WYS_PORT_DESC> outputs;

    // Position of a port in the port list, -1 when the primitive lacks it.
    int input_position(int port_type) const;
    int output_position(int port_type) const;
    const WYS_PORT_DESC* find_input(int port_type) const;
    const WYS_PORT_DESC* find_output(int port_type) const;
    bool is_for_family(DEV_FAMILY_ENUM family) const;
};

// A port-map entry: `port_type_index` is the asked port when the type has it
// (otherwise DB_MAX_INPUT_PORT_TYPE or DB_MAX_OUTPUT_PORT_TYPE, size 0, and an input
// entry without name).
struct WYS_INPUT_PORT_MAP_VALUE {
    DB_INPUT_PORT_TYPE port_type_index;
    unsigned short size;
    // The primitive's own name of the port.
    const char* name = nullptr;
};

struct WYS_OUTPUT_PORT_MAP_VALUE {
    DB_OUTPUT_PORT_TYPE port_type_index;
    unsigned short size;
};

enum WYS_PORT_DIRECTION : int {
    WYS_PORT_INPUT = 0,
    WYS_PORT_OUTPUT = 1,
};

// One port of a type's port map: an input or output port type number, its direction
// and its width. Wider than the atoms' 16-bit indices only in principle.
struct WYS_PORT_MAP_ENTRY {
    int port_type_index;
    WYS_PORT_DIRECTION direction;
    unsigned size;
};

class WYS_INFO {
public:
    // Ports do not depend on the physical implementation here; it is accepted for the
    // callers' sake.
    static WYS_INPUT_PORT_MAP_VALUE get_input_port_map_value(CDB_WYSIWYG_TYPE type, DB_INPUT_PORT_TYPE port,
                                                             int phys_impl);
    static WYS_OUTPUT_PORT_MAP_VALUE get_output_port_map_value(CDB_WYSIWYG_TYPE type, DB_OUTPUT_PORT_TYPE port,
                                                               int phys_impl);

    // Every port of the type, its inputs in port-list order and then its outputs; null
    // with size 0 for an unknown type. The table lives as long as the process.
    static const WYS_PORT_MAP_ENTRY* get_port_map(CDB_WYSIWYG_TYPE type, int phys_impl);
    static int get_port_map_size(CDB_WYSIWYG_TYPE type, int phys_impl);

    // "torvik_lcell_comb": the family's prefix and the primitive's stem. A type of one
    // family group named for a family outside it takes the group's own prefix; an
    // unknown type is "UNKNOWN_WYSIWYG". The text lives as long as the process.
    static const char* get_wysiwyg_string_name(CDB_WYSIWYG_TYPE type, DEV_FAMILY_ENUM family);

    // Null for an unknown type.
    static const WYS_TYPE_DESC* get_type_desc(CDB_WYSIWYG_TYPE type);
    // The type whose name for `family` is `name`; null when there is none.
    static const WYS_TYPE_DESC* find_type_by_name(const char* name, DEV_FAMILY_ENUM family);
    // Every type, in ascending WYSIWYG number.
    static std::span<const WYS_TYPE_DESC> all_types();
};

// The family's prefix of primitive names ("torvik"); null for another family.
const char* cdb_family_prefix(DEV_FAMILY_ENUM family);

// Atom type of the family's primitive of a basic type. When the family has none:
// CDB_ATOM_INVALID_ENUM, or with `must_exist` an internal error.
CDB_ATOM_TYPE cdb_get_atom_type(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic_type, bool must_exist);
// WYSIWYG type of an atom type; CDB_WYSIWYG_INVALID_ENUM when unknown.
CDB_WYSIWYG_TYPE cdb_get_wys_type(CDB_ATOM_TYPE atom_type);
