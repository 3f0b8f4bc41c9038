/*
 * Decides whether a group of atoms can replace one another by comparing each atom with the first.
 * The checks run in a fixed order: atom type, then the parameters of each CGA data kind, then the
 * connected inputs, and finally are_atoms_equivalent_custom on a copy of the group. Which
 * parameters and inputs take part is decided by is_valid_for_compare, using the first atom's type.
 * The first difference found ends the comparison, and it is reported as a local debug message only
 * when the configured debug setting is on.
 */
#include "host/cut/cut_compare_atoms.h"

#include <map>
#include <utility>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cfg/cfg.h"
#include "host/msg/msg.h"

namespace {

const char* text_or_empty(const char* text) { return text ? text : ""; }

// The kept keys of one kind an atom carries, ascending.
template <class KEY, class KEEP>
std::vector<KEY> kept_keys(const CGA_KEY_VECTOR<KEY>& keys, KEEP keep) {
    std::vector<KEY> kept;
    for (KEY key : keys)
        if (keep(key)) kept.push_back(key);
    return kept;
}

template <class KEY, class VALUE, class KEYS, class GET, class KEEP>
bool same_kind(const CDB_ATOM_NODE* a, const CDB_ATOM_NODE* b, KEYS keys, GET get, KEEP keep) {
    // The kept key lists must be identical, so a key one atom carries and the other lacks is a
    // difference even before any value is read.
    std::vector<KEY> a_keys = kept_keys<KEY>(keys(a), keep);
    if (a_keys != kept_keys<KEY>(keys(b), keep)) return false;
    for (KEY key : a_keys) {
        // Values are value-initialized, so a kind with no default of its own (for example bool or
        // int) starts at false or 0 before get fills it.
        VALUE a_value{};
        VALUE b_value{};
        // A failed read on either atom counts as a difference, the same as unequal values.
        if (!get(a, key, &a_value) || !get(b, key, &b_value) || !(a_value == b_value)) return false;
    }
    return true;
}

// What drives one connected input: the source terminal (none for a tie) and the
// inversion. An unconnected or missing terminal has no entry.
using INPUT_DRIVE = std::pair<const CDB_ATOM_OTERM*, bool>;
using INPUT_KEY = std::pair<int, unsigned short>;

}  // namespace

CUT_COMPARE_ATOMS::CUT_COMPARE_ATOMS(const char* debug_setting, const char* csv_setting,
                                     const char* profiler_setting, const char* area, const char* name,
                                     const char* description)
    : m_debug_setting(text_or_empty(debug_setting)), m_area(text_or_empty(area)), m_name(text_or_empty(name)) {
    (void)csv_setting;
    (void)profiler_setting;
    (void)description;
}

bool CUT_COMPARE_ATOMS::are_atoms_equivalent(const std::vector<CDB_ATOM_NODE*>& atoms,
                                             CUT_COMPARE_CHECK_TYPE check_type, CUT_MSGR* messages) const {
    // An empty group, or a group with a null member, is never equivalent. A single atom skips the
    // pairwise loop and is judged by the custom check alone.
    if (atoms.empty()) return false;
    const CDB_ATOM_NODE* first = atoms.front();
    if (!first) return false;
    for (size_t i = 1; i < atoms.size(); ++i) {
        const CDB_ATOM_NODE* other = atoms[i];
        if (!other) return false;
        if (other->get_atom_type() != first->get_atom_type()) {
            debug(first, other, "atom type");
            return false;
        }
        if (!parameters_equivalent(first, other) || !inputs_equivalent(first, other, check_type)) return false;
    }
    // The custom check receives a copy, so whatever it does to its vector never reaches the
    // caller's.
    std::vector<CDB_ATOM_NODE*> custom(atoms);
    return are_atoms_equivalent_custom(custom, messages);
}

bool CUT_COMPARE_ATOMS::parameters_equivalent(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* other) const {
    const CGA_INTERFACE* cga = cga_current_interface();
    const CDB_ATOM_TYPE type = first->get_atom_type();
    // The six kinds are checked in order: boolean, integer, enumeration, LUT mask, time and
    // string. Only the first kind that differs is reported.
    if (!same_kind<CGA_BOOL_DATA_ENUM, bool>(
            first, other, [cga](const CDB_ATOM_NODE* a) { return cga->get_bool_keys(a); },
            [cga](const CDB_ATOM_NODE* a, CGA_BOOL_DATA_ENUM k, bool* v) { return cga->get_bool_data(a, k, v); },
            [this, type](CGA_BOOL_DATA_ENUM k) { return is_valid_for_compare(type, k); })) {
        debug(first, other, "boolean parameters");
        return false;
    }
    if (!same_kind<CGA_INT_DATA_ENUM, int>(
            first, other, [cga](const CDB_ATOM_NODE* a) { return cga->get_int_keys(a); },
            [cga](const CDB_ATOM_NODE* a, CGA_INT_DATA_ENUM k, int* v) { return cga->get_int_data(a, k, v); },
            [this, type](CGA_INT_DATA_ENUM k) { return is_valid_for_compare(type, k); })) {
        debug(first, other, "integer parameters");
        return false;
    }
    if (!same_kind<CGA_ENUM_DATA_ENUM, int>(
            first, other, [cga](const CDB_ATOM_NODE* a) { return cga->get_enum_keys(a); },
            [cga](const CDB_ATOM_NODE* a, CGA_ENUM_DATA_ENUM k, int* v) { return cga->get_enum_data(a, k, v); },
            [this, type](CGA_ENUM_DATA_ENUM k) { return is_valid_for_compare(type, k); })) {
        debug(first, other, "enumeration parameters");
        return false;
    }
    if (!same_kind<CGA_LUTMASK_DATA_ENUM, CDB_LUTMASK>(
            first, other, [cga](const CDB_ATOM_NODE* a) { return cga->get_lutmask_keys(a); },
            [cga](const CDB_ATOM_NODE* a, CGA_LUTMASK_DATA_ENUM k, CDB_LUTMASK* v) {
                return cga->get_lutmask_data(a, k, v);
            },
            [this, type](CGA_LUTMASK_DATA_ENUM k) { return is_valid_for_compare(type, k); })) {
        debug(first, other, "LUT masks");
        return false;
    }
    if (!same_kind<CGA_TIME_DATA_ENUM, BIG_TIME>(
            first, other, [cga](const CDB_ATOM_NODE* a) { return cga->get_time_keys(a); },
            [cga](const CDB_ATOM_NODE* a, CGA_TIME_DATA_ENUM k, BIG_TIME* v) { return cga->get_time_data(a, k, v); },
            [this, type](CGA_TIME_DATA_ENUM k) { return is_valid_for_compare(type, k); })) {
        debug(first, other, "time parameters");
        return false;
    }
    if (!same_kind<CGA_STRING_DATA_ENUM, std::string>(
            first, other, [cga](const CDB_ATOM_NODE* a) { return cga->get_string_keys(a); },
            [cga](const CDB_ATOM_NODE* a, CGA_STRING_DATA_ENUM k, std::string* v) {
                return cga->get_string_data(a, k, v);
            },
            [this, type](CGA_STRING_DATA_ENUM k) { return is_valid_for_compare(type, k); })) {
        debug(first, other, "string parameters");
        return false;
    }
    return true;
}

bool CUT_COMPARE_ATOMS::inputs_equivalent(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* other,
                                          CUT_COMPARE_CHECK_TYPE check_type) const {
    const CDB_ATOM_TYPE type = first->get_atom_type();
    // The map is keyed by port type and bit, so the result does not depend on the order in which
    // terminals are stored. Filtered-out and unconnected inputs have no entry, so two atoms differ
    // when their sets of connected inputs differ.
    auto drives = [this, type, check_type](const CDB_ATOM_NODE* atom) {
        std::map<INPUT_KEY, INPUT_DRIVE> result;
        for (const CDB_ATOM_ITERM* iterm : atom->get_input_terms()) {
            if (!is_valid_for_compare(type, iterm->get_port_type(), iterm->get_literal_index(), check_type)) continue;
            if (!iterm->is_marked_connected()) continue;
            // Sources are compared as terminal pointers, so both atoms must be driven by the very
            // same output terminal with the same inversion. Example: DATAA bit 0 driven by X's
            // output inverted on one atom and not inverted on the other is a difference.
            result[INPUT_KEY(iterm->get_port_type(), iterm->get_literal_index())] =
                INPUT_DRIVE(iterm->get_source(), iterm->is_inverted());
        }
        return result;
    };
    if (drives(first) != drives(other)) {
        debug(first, other, "inputs");
        return false;
    }
    return true;
}

void CUT_COMPARE_ATOMS::debug(const CDB_ATOM_NODE* first, const CDB_ATOM_NODE* other, const char* what) const {
    // Nothing is formatted unless a debug setting was given and cfg_is_on reports it on. The
    // message area defaults to "CUT" when none was given.
    if (m_debug_setting.empty() || !cfg_is_on(m_debug_setting.c_str())) return;
    msg_local_debug(m_area.empty() ? "CUT" : m_area.c_str(), 0, "%s: %s and %s differ in their %s", m_name.c_str(),
                    first->get_string_hpath(), other->get_string_hpath(), what);
}
