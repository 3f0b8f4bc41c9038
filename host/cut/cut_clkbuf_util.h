// Clock-buffer helpers: the buffer's clock type (parameter 41), the type a clock-buffer
// site offers, and the clock type an input's global setting asks for.
#pragma once

#include <string>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/dev/dev_enums.h"
#include "host/dev/dev_types.h"

class CUT_CLKBUF_UTIL {
public:
    // Automatic when the buffer carries no type.
    static CDB_CLKBUF_CLOCK_TYPE_ENUM get_clock_type(const CDB_ATOM_NODE* atom);
    static bool set_clock_type(CDB_ATOM_NODE* atom, CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type);
    // A buffer that only passes its clock on: no external clock type and an enable that
    // is missing, unused or tied to VCC. False for any other atom.
    static bool is_pure_clkbuf(const CDB_ATOM_NODE* atom);
    // A new clock buffer of the family, in no netlist, with the type and no terminals;
    // null when the family has none.
    static CDB_ATOM_NODE* create_clkbuf_atom(CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type, DEV_FAMILY_ENUM family);
    // Its terminals; the existing one when there is one already.
    static CDB_ATOM_ITERM* create_iterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                       unsigned short index);
    static CDB_ATOM_OTERM* create_oterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                       unsigned short index);
    // The type of the clock network the site's implementation drives, on the selected
    // device; invalid for a GID that is no clock-buffer site.
    static CDB_CLKBUF_CLOCK_TYPE_ENUM find_clock_type_for_gid(DEV_GLOBAL_ID gid);
    // The user's name of an enable-register mode ("falling edge"); the number as text
    // for an unknown mode.
    static std::string get_ena_register_mode_user_string(int mode);
    // The clock type an input's global setting names; `default_type` for a setting that
    // names none.
    // The clock-buffer type a clock source needs whatever its fan-outs: the periphery type
    // for a SERDES DPA's divided clock (4604); -1 for a source that needs none.
    static int get_oterm_required_core_clock_type(const CDB_ATOM_OTERM* oterm);
    // The global setting a buffer's destinations take: that of its clock type's
    // network, the plain global setting for a buffer of no network type.
    static CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM find_global_type_for_clkbuf(const CDB_ATOM_NODE* atom);
    static CDB_CLKBUF_CLOCK_TYPE_ENUM convert_from_iterm_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type,
                                                                     CDB_CLKBUF_CLOCK_TYPE_ENUM default_type);
};
