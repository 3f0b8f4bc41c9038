/*
 * Implements the atom-parameter accessors on per-kind maps held by each CDB_ATOM_NODE, one map per
 * parameter kind plus the RAM content. Every public method checks the atom for null and then hands
 * the map to one of three templates: read (range check, find, copy out), write (range check,
 * insert or overwrite) or keys_of (collect the keys). One function-local interface object serves
 * the cut_cga_* helpers, which turn a failed read into a caller-supplied default.
 */
#include "host/cdb/cga_interface.h"

#include "host/cdb/cdb_atom_node.h"
#include "host/fitcc/fitcc_trace.h"

namespace {

// The checks run cheapest first, range and a null destination before the lookup; *value is
// assigned only after a hit, so on any failure it keeps whatever the caller put there.
template <class MAP, class VALUE>
bool read(const MAP& parameters, int key, int maximum, VALUE* value) {
    // maximum is the kind's *_DATA_MAX; e.g. an integer key of 1024 fails here without the map
    // being touched.
    if (key < 0 || key >= maximum || !value) return false;
    auto found = parameters.find(key);
    if (found == parameters.end()) return false;
    *value = found->second;
    return true;
}

template <class MAP, class VALUE>
bool write(MAP& parameters, int key, int maximum, const VALUE& value) {
    if (key < 0 || key >= maximum) return false;
    // operator[] default-constructs the entry for a new key and then assigns, so setting one key
    // twice keeps only the second value.
    parameters[key] = value;
    return true;
}

template <class KEY, class MAP>
CGA_KEY_VECTOR<KEY> keys_of(const MAP& parameters) {
    CGA_KEY_VECTOR<KEY> keys;
    // Each map key is cast back to the kind's enumeration, in the map's own iteration order.
    for (const auto& entry : parameters) keys.push_back(static_cast<KEY>(entry.first));
    return keys;
}

}  // namespace

bool CGA_INTERFACE::get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool* value) const {
    // The atom test comes first, so a null atom never reaches the member access.
    return atom && read(atom->m_bool_parameters, key, CGA_BOOL_DATA_MAX, value);
}

bool CGA_INTERFACE::set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool value) const {
    return atom && write(atom->m_bool_parameters, key, CGA_BOOL_DATA_MAX, value);
}

bool CGA_INTERFACE::get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int* value) const {
    return atom && read(atom->m_int_parameters, key, CGA_INT_DATA_MAX, value);
}

bool CGA_INTERFACE::set_int_data(CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int value) const {
    // Tests refuse integer writes through the host's failure switch.
    if (fitcc_trace_op_fails("CGA_INTERFACE::set_int_data")) return false;
    return atom && write(atom->m_int_parameters, key, CGA_INT_DATA_MAX, value);
}

bool CGA_INTERFACE::get_enum_data(const CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int* value) const {
    return atom && read(atom->m_enum_parameters, key, CGA_ENUM_DATA_MAX, value);
}

bool CGA_INTERFACE::set_enum_data(CDB_ATOM_NODE* atom, CGA_ENUM_DATA_ENUM key, int value) const {
    return atom && write(atom->m_enum_parameters, key, CGA_ENUM_DATA_MAX, value);
}

bool CGA_INTERFACE::get_lutmask_data(const CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM key,
                                     CDB_LUTMASK* value) const {
    return atom && read(atom->m_lutmask_parameters, key, CGA_LUTMASK_DATA_MAX, value);
}

bool CGA_INTERFACE::set_lutmask_data(CDB_ATOM_NODE* atom, CGA_LUTMASK_DATA_ENUM key,
                                     const CDB_LUTMASK& value) const {
    return atom && write(atom->m_lutmask_parameters, key, CGA_LUTMASK_DATA_MAX, value);
}

bool CGA_INTERFACE::get_time_data(const CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM key, BIG_TIME* value) const {
    return atom && read(atom->m_time_parameters, key, CGA_TIME_DATA_MAX, value);
}

bool CGA_INTERFACE::set_time_data(CDB_ATOM_NODE* atom, CGA_TIME_DATA_ENUM key, const BIG_TIME& value) const {
    return atom && write(atom->m_time_parameters, key, CGA_TIME_DATA_MAX, value);
}

bool CGA_INTERFACE::get_string_data(const CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM key, std::string* value) const {
    return atom && read(atom->m_string_parameters, key, CGA_STRING_DATA_MAX, value);
}

bool CGA_INTERFACE::set_string_data(CDB_ATOM_NODE* atom, CGA_STRING_DATA_ENUM key, const std::string& value) const {
    return atom && write(atom->m_string_parameters, key, CGA_STRING_DATA_MAX, value);
}

CGA_KEY_VECTOR<CGA_BOOL_DATA_ENUM> CGA_INTERFACE::get_bool_keys(const CDB_ATOM_NODE* atom) const {
    return atom ? keys_of<CGA_BOOL_DATA_ENUM>(atom->m_bool_parameters) : CGA_KEY_VECTOR<CGA_BOOL_DATA_ENUM>();
}

CGA_KEY_VECTOR<CGA_INT_DATA_ENUM> CGA_INTERFACE::get_int_keys(const CDB_ATOM_NODE* atom) const {
    return atom ? keys_of<CGA_INT_DATA_ENUM>(atom->m_int_parameters) : CGA_KEY_VECTOR<CGA_INT_DATA_ENUM>();
}

CGA_KEY_VECTOR<CGA_ENUM_DATA_ENUM> CGA_INTERFACE::get_enum_keys(const CDB_ATOM_NODE* atom) const {
    return atom ? keys_of<CGA_ENUM_DATA_ENUM>(atom->m_enum_parameters) : CGA_KEY_VECTOR<CGA_ENUM_DATA_ENUM>();
}

CGA_KEY_VECTOR<CGA_LUTMASK_DATA_ENUM> CGA_INTERFACE::get_lutmask_keys(const CDB_ATOM_NODE* atom) const {
    return atom ? keys_of<CGA_LUTMASK_DATA_ENUM>(atom->m_lutmask_parameters)
                : CGA_KEY_VECTOR<CGA_LUTMASK_DATA_ENUM>();
}

CGA_KEY_VECTOR<CGA_TIME_DATA_ENUM> CGA_INTERFACE::get_time_keys(const CDB_ATOM_NODE* atom) const {
    return atom ? keys_of<CGA_TIME_DATA_ENUM>(atom->m_time_parameters) : CGA_KEY_VECTOR<CGA_TIME_DATA_ENUM>();
}

CGA_KEY_VECTOR<CGA_STRING_DATA_ENUM> CGA_INTERFACE::get_string_keys(const CDB_ATOM_NODE* atom) const {
    return atom ? keys_of<CGA_STRING_DATA_ENUM>(atom->m_string_parameters) : CGA_KEY_VECTOR<CGA_STRING_DATA_ENUM>();
}

void CGA_INTERFACE::clear_all_data(CDB_ATOM_NODE* atom) const {
    if (!atom) return;
    atom->m_bool_parameters.clear();
    atom->m_int_parameters.clear();
    atom->m_enum_parameters.clear();
    atom->m_lutmask_parameters.clear();
    atom->m_time_parameters.clear();
    atom->m_string_parameters.clear();
    // The RAM content is dropped too, though no accessor here reads or writes it.
    atom->m_ram_content.clear();
}

CGA_INTERFACE* cga_current_interface() {
    // Function-local static, created on the first call and shared by every caller; CGA_INTERFACE
    // holds no state, so every call through it behaves the same.
    static CGA_INTERFACE s_interface;
    return &s_interface;
}

bool cut_cga_get_bool_data(const CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool default_value) {
    bool value = default_value;
    // The result is ignored on purpose: after any failure value still holds the default; e.g. a
    // null atom returns default_value unchanged.
    cga_current_interface()->get_bool_data(atom, key, &value);
    return value;
}

bool cut_cga_set_bool_data(CDB_ATOM_NODE* atom, CGA_BOOL_DATA_ENUM key, bool value) {
    return cga_current_interface()->set_bool_data(atom, key, value);
}

int cut_cga_get_int_data(const CDB_ATOM_NODE* atom, CGA_INT_DATA_ENUM key, int default_value) {
    int value = default_value;
    // As for booleans, a key that is unset or at or above CGA_INT_DATA_MAX leaves the default in
    // place.
    cga_current_interface()->get_int_data(atom, key, &value);
    return value;
}
