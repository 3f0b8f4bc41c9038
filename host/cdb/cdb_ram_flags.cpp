/*
 * Maps each RAM flag of a port to one boolean-parameter key on the atom and reads or writes the
 * whole set at once. Both directions share the same refusals and the same key layout.
 */
#include "host/cdb/cdb_ram_flags.h"

#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cdb_atom_node.h"

namespace {

unsigned flag_count(bool physical) {
    return physical ? unsigned(CDB_RAM_PHYSICAL_MODE_MAX) : unsigned(CDB_RAM_FLAG_MAX);
}

// With the header's constants, logical port B uses keys 887 to 973 (800 + 1 × 87). Physical port A
// starts at 974 and physical port B at 992.
int first_key(bool physical, CDB_RAM_PORT_ENUM port) {
    return (physical ? CGA_BOOL_RAM_PHYSICAL_FLAG_BASE : CGA_BOOL_RAM_LOGICAL_FLAG_BASE) +
           static_cast<int>(port) * static_cast<int>(flag_count(physical));
}

bool can_hold_flags(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port) {
    return cga && atom && atom->is_ram() && (port == CDB_RAM_PORT_A || port == CDB_RAM_PORT_B);
}

}  // namespace

bool cga_get_ram_flags(const CGA_INTERFACE* cga, const CDB_ATOM_NODE* atom, bool physical, CDB_RAM_PORT_ENUM port,
                       YTL_BOOL_VECTOR& flags) {
    if (!can_hold_flags(cga, atom, port)) return false;
    const unsigned count = flag_count(physical);
    flags.assign(count, false);
    const int base = first_key(physical, port);
    for (unsigned i = 0; i < count; ++i) {
        bool value = false;
        // A key the atom has never stored reads as false, as does a stored false.
        if (cga->get_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(base + static_cast<int>(i)), &value) && value) {
            flags[static_cast<int>(i)] = true;
        }
    }
    return true;
}

bool cga_set_ram_flags(const CGA_INTERFACE* cga, CDB_ATOM_NODE* atom, bool physical, CDB_RAM_PORT_ENUM port,
                       const YTL_BOOL_VECTOR& flags) {
    // The size must match exactly, so a logical-size vector of 87 is refused for the physical set
    // of 18.
    if (!can_hold_flags(cga, atom, port) || flags.size() != flag_count(physical)) return false;
    const int base = first_key(physical, port);
    for (unsigned i = 0; i < flags.size(); ++i) {
        cga->set_bool_data(atom, static_cast<CGA_BOOL_DATA_ENUM>(base + static_cast<int>(i)),
                           flags.test(static_cast<int>(i)));
    }
    return true;
}
