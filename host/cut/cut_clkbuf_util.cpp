/*
 * Implements the clock-buffer helpers on top of the current CGA interface and the selected
 * device's placement data. Two static tables map clock-buffer site implementations and
 * input-terminal global settings to clock types. The global-setting table is read in both
 * directions: by setting to get a clock type, and by clock type to get a setting. A third table
 * holds the user's names for enable-register modes. No state is kept between calls; the interface
 * and device are looked up each time.
 */
#include "host/cut/cut_clkbuf_util.h"

#include "host/cdb/cga_interface.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/gen/gen_named_key.h"

namespace {

struct CUT_CLKBUF_SITE_TYPE {
    DEV_PHYS_IMPL_ENUM impl;
    CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type;
};

// Each implementation appears once, so the lookup's first match is the only match. An
// implementation missing from this table gives an invalid clock type.
const CUT_CLKBUF_SITE_TYPE s_site_types[] = {
    {DEV_PHYS_IMPL_CLKENA_GCLK, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
    {DEV_PHYS_IMPL_CLKENA_QCLK, CDB_CLKBUF_CLOCK_TYPE_REGIONAL},
    {DEV_PHYS_IMPL_CLKENA_PCLK, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
};

struct CUT_ITERM_GLOBAL_CLOCK_TYPE {
    CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type;
    CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type;
};

// Every setting and every clock type appears once here, which makes the reverse lookup by clock
// type unambiguous.
const CUT_ITERM_GLOBAL_CLOCK_TYPE s_iterm_global_types[] = {
    {CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL_CLOCK, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL_CLOCK, CDB_CLKBUF_CLOCK_TYPE_REGIONAL},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_PERIPHERY_CLOCK, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
    {CDB_ATOM_ITERM_GLOBAL_TYPE_DUAL_REGIONAL_CLOCK, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL},
};

const GEN_NAMED_KEY<int> s_register_mode_names[] = {
    {CDB_CLKBUF_REGISTER_MODE_NONE, "none"},
    {CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE, "falling edge"},
    {CDB_CLKBUF_REGISTER_MODE_RISING_EDGE, "rising edge"},
    {CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED, "always enabled"},
};

}  // namespace

std::string CUT_CLKBUF_UTIL::get_ena_register_mode_user_string(int mode) {
    const char* name = gen_name_of(s_register_mode_names, mode);
    // A mode with no name in the table is shown as its decimal number, for example 7 as "7".
    return name != nullptr ? name : std::to_string(mode);
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::get_clock_type(const CDB_ATOM_NODE* atom) {
    // Starts as automatic, so automatic is what is returned whenever get_enum_data writes no
    // value.
    int value = CDB_CLKBUF_CLOCK_TYPE_AUTO;
    cga_current_interface()->get_enum_data(atom, CGA_ENUM_CLKBUF_CLOCK_TYPE, &value);
    return static_cast<CDB_CLKBUF_CLOCK_TYPE_ENUM>(value);
}

bool CUT_CLKBUF_UTIL::set_clock_type(CDB_ATOM_NODE* atom, CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type) {
    return cga_current_interface()->set_enum_data(atom, CGA_ENUM_CLKBUF_CLOCK_TYPE, clock_type);
}

bool CUT_CLKBUF_UTIL::is_pure_clkbuf(const CDB_ATOM_NODE* atom) {
    if (atom == nullptr || !atom->is_clkbuf() || get_clock_type(atom) == CDB_CLKBUF_CLOCK_TYPE_EXTERNAL) return false;
    const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(DB_IPORT_ENA, 0);
    // An enable counts as unused when its terminal is missing, not marked connected, or tied to
    // logical VCC; any other driven enable means the buffer gates its clock.
    return enable == nullptr || !enable->is_marked_connected() || enable->is_logical_vcc();
}

CDB_ATOM_NODE* CUT_CLKBUF_UTIL::create_clkbuf_atom(CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type, DEV_FAMILY_ENUM family) {
    CDB_ATOM_NODE* atom = CDB_ATOM_NODE::create_node(family, CDB_ATOM_BASIC_CLKBUF, false, false);
    // The type is set only on a node that was created; a null node is returned unchanged.
    if (atom != nullptr) set_clock_type(atom, clock_type);
    return atom;
}

CDB_ATOM_ITERM* CUT_CLKBUF_UTIL::create_iterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port,
                                                            unsigned short index) {
    // Reusing an existing terminal means repeated calls for the same port and bit never add a
    // second terminal. The atom must be non-null, since it is dereferenced.
    CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, index);
    return iterm != nullptr ? iterm : atom->create_input_term(port, index);
}

CDB_ATOM_OTERM* CUT_CLKBUF_UTIL::create_oterm_on_clkbuf_atom(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port,
                                                            unsigned short index) {
    CDB_ATOM_OTERM* oterm = atom->get_output_term_by_type(port, index);
    return oterm != nullptr ? oterm : atom->create_output_term(port, index);
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::find_clock_type_for_gid(DEV_GLOBAL_ID gid) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Each link of the chain (device, die information, placement information, place block) may be
    // missing. Any missing link gives an invalid clock type rather than failing.
    if (device == nullptr || device->get_die_info() == nullptr) return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    const DYGR_PLACE_INFO* place_info = die != nullptr ? die->get_place_info() : nullptr;
    const DYGR_PLACE_BLOCK* block = place_info != nullptr ? place_info->get_place_block(gid) : nullptr;
    // Only a clock-enable block with implementation information is a clock-buffer site.
    if (block == nullptr || block->get_element_enum() != DEV_ELEMENT_CLKENA || block->get_phys_impl_info() == nullptr)
        return CDB_CLKBUF_CLOCK_TYPE_INVALID;
    for (const CUT_CLKBUF_SITE_TYPE& entry : s_site_types) {
        if (entry.impl == block->get_phys_impl_info()->get_phys_impl()) return entry.clock_type;
    }
    return CDB_CLKBUF_CLOCK_TYPE_INVALID;
}

CDB_CLKBUF_CLOCK_TYPE_ENUM CUT_CLKBUF_UTIL::convert_from_iterm_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM global_type,
                                                                          CDB_CLKBUF_CLOCK_TYPE_ENUM default_type) {
    for (const CUT_ITERM_GLOBAL_CLOCK_TYPE& entry : s_iterm_global_types) {
        // A global setting with no clock type in the table falls back to the caller's default.
        if (entry.global_type == global_type) return entry.clock_type;
    }
    return default_type;
}

CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM CUT_CLKBUF_UTIL::find_global_type_for_clkbuf(const CDB_ATOM_NODE* atom) {
    const CDB_CLKBUF_CLOCK_TYPE_ENUM clock_type = get_clock_type(atom);
    for (const CUT_ITERM_GLOBAL_CLOCK_TYPE& entry : s_iterm_global_types) {
        if (entry.clock_type == clock_type) return entry.global_type;
    }
    // Clock types with no network setting in the table, such as automatic, external or invalid,
    // map to the plain global setting.
    return CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL;
}

int CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(const CDB_ATOM_OTERM* oterm) {
    // A soft-CDR receiver's recovered clock reaches the core only over its periphery clock.
    const CDB_ATOM_NODE* atom = oterm != nullptr ? oterm->get_my_node() : nullptr;
    if (atom != nullptr && atom->is_serdes_dpa() && oterm->is_used_as(DB_OPORT_DPA_DIVFWDCLK))
        return CDB_CLKBUF_CLOCK_TYPE_PERIPHERY;
    if (atom != nullptr && atom->is_lvds_rx() && oterm->is_used_as(DB_OPORT_DIVFWDCLK))
        return CDB_CLKBUF_CLOCK_TYPE_PERIPHERY;
    // The int return type allows -1, a value outside the clock-type enumeration, to mean that the
    // source requires no particular type.
    return -1;
}
