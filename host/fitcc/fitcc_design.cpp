/*
 * Wraps the design's atom netlist and keeps each atom's location constraints in a map by id. When
 * it is built on a device, it turns the user's location assignments into locked constraints. Every
 * constraint edit ends in constraint_changed. That method keeps two mirrored maps in step,
 * position to atom ids and atom id to position, so exact user positions are found by lookup.
 * Netlist edits bump the cookie (insert_atom only when asked), and inserting or deleting an atom
 * also tells the periphery placer through netlist_changed. Output terminals get lasting numbers
 * keyed by atom id, port type and bit.
 */
#include "host/fitcc/fitcc_design.h"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/design/design.h"
#include "host/dev/dev_device.h"
#include "host/dev/dloc_translator.h"
#include "host/dygr/dygr_die_info.h"
#include "host/cdb/wys_info.h"
#include "host/fitcc/fitcc_boundary_port_manager.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fio/fio_dump.h"
#include "host/fpp/fpp_env.h"
#include "host/fitcc/fitcc_msgs.h"
#include "host/gen/gen.h"

namespace {

// A single shared empty constraint is returned by reference for atoms without an entry, so callers
// never hold a reference to a temporary.
const FMAIN_LOCATION_CONSTRAINT& empty_constraint() {
    static const FMAIN_LOCATION_CONSTRAINT s_empty;
    return s_empty;
}

using LOCATION_MAP =
    std::map<std::string, DEV_GLOBAL_ID, std::less<>, MEM_STL_ALLOCATOR<std::pair<const std::string, DEV_GLOBAL_ID>>>;

// The device's blocks by the user's names of them, as the part's location translator
// gives them; only the names in `wanted`, since a device has far more blocks than a
// design has assignments.
LOCATION_MAP block_location_names(const DEV_DEVICE* device, const std::set<std::string_view>& wanted) {
    LOCATION_MAP names;
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    DLOC_TRANSLATOR translator(device->get_basic_info()->get_part_enum());
    const int num_blocks = die->get_place_info()->get_num_blocks();
    // Every block of the die is translated; a block whose name fails to translate or is not wanted
    // is skipped, and when blocks share a name, the first gid stays because emplace does not
    // overwrite.
    for (int i = 0; i < num_blocks; ++i) {
        const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(i);
        std::string name;
        if (translator.get_location_name(die->get_element_enum(gid), gid, name, 0, 0) && wanted.count(name) != 0)
            names.emplace(name, gid);
    }
    return names;
}

}  // namespace

FITCC_DESIGN::FITCC_DESIGN(FITCC_ENV* env, DESIGN* design, const DEV_DEVICE* device) : m_env(env), m_design(design) {
    load_location_assignments(device);
}

// Names are translated on the selected device; a design view built without it keeps
// no user constraints.
void FITCC_DESIGN::load_location_assignments(const DEV_DEVICE* device) {
    const DESIGN::ASSIGNMENT_MAP& assignments = m_design->get_location_assignments();
    if (assignments.empty() || device == nullptr) return;
    // The views point into the assignment map's strings, which stay in place for the whole call;
    // duplicate locations collapse into one entry.
    std::set<std::string_view> wanted;
    for (const auto& [path, location] : assignments) wanted.emplace(location.c_str());
    const LOCATION_MAP locations = block_location_names(device, wanted);
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    const HDB_INSTANCE_NAME_TABLE* names = get_atom_netlist()->get_name_table();
    // Each assigned name's first atom in id order, from one walk of the netlist rather
    // than one per assignment; the map is only looked up, never walked.
    std::unordered_map<const HDB_INSTANCE_NAME*, const CDB_ATOM_NODE*> atom_of_name;
    // Seeding with null marks which names matter, so the walk below fills only those, and an atom
    // with an unassigned name costs one failed lookup.
    for (const auto& [path, location] : assignments) {
        if (const HDB_INSTANCE_NAME* name = names->find(path.c_str())) atom_of_name.emplace(name, nullptr);
    }
    for (auto it = get_atom_netlist()->begin_node_list(); it != get_atom_netlist()->end_node_list(); ++it) {
        const auto named = atom_of_name.find((*it)->get_name());
        // The null test keeps the first atom met for a name; a later atom with the same name does
        // not replace it.
        if (named != atom_of_name.end() && named->second == nullptr) named->second = *it;
    }
    FITCC_MSGR msgr(m_env);
    for (const auto& [path, location] : assignments) {
        const HDB_INSTANCE_NAME* name = names->find(path.c_str());
        // at() cannot miss here, because the seeding loop inserted every name that find() returns;
        // an assigned name with no atom in the netlist stays null and is reported as an unknown
        // atom.
        const CDB_ATOM_NODE* atom = name != nullptr ? atom_of_name.at(name) : nullptr;
        if (atom == nullptr) {
            msgr.add_msg(fitcc_msg_unknown_assignment_atom(path.c_str()));
            continue;
        }
        auto found = locations.find(std::string_view(location.c_str()));
        DEV_LOCATION place;
        // A name the translator gave, but whose gid has no location on the die, is reported in the
        // same way as an unknown name.
        if (found == locations.end() || !die->get_location(found->second, place)) {
            msgr.add_msg(fitcc_msg_unknown_assignment_location(location.c_str(), path.c_str()), atom);
            continue;
        }
        // The periphery finds the atom's block at the location's position by the atom's
        // kind; a location with none of that kind there would leave it without one. The
        // core's atoms are checked against the core's sites by the fit itself, and an atom
        // of no kind of block is placed with another: both keep their assignments.
        const DEV_ELEMENT_ENUM location_kind = die->get_element_enum(found->second);
        // Only an atom with an element kind that fits no core site is checked; for example, a
        // periphery atom assigned to a position holding only a LAB gets DEV_ILLEGAL_GLOBAL_ID,
        // unless that block also serves as its element, and the assignment is refused.
        if (atom->get_dev_element_enum() != DEV_ELEMENT_INVALID &&
            FITCC_DEVICE::get_core_site_kind(atom->get_atom_type(), atom->get_mode()) == FITCC_CORE_SITE_NONE &&
            fitcc_gid_for_atom(device, atom, place[DEV_LOCATION_X], place[DEV_LOCATION_Y],
                               place[DEV_LOCATION_SUB_LOCATION]) == DEV_ILLEGAL_GLOBAL_ID) {
            // A kind without a debug name is shown as "?".
            const char* kind_name = dev_element_debug_name(location_kind);
            msgr.add_msg(fitcc_msg_wrong_kind_assignment_location(
                             location.c_str(), path.c_str(), kind_name != nullptr ? kind_name : "?",
                             WYS_INFO::get_wysiwyg_string_name(atom->get_wysiwyg_type(), m_design->get_family())),
                         atom);
            continue;
        }
        // The locked constraint takes the location's own element kind, not the atom's, with the
        // exact x, y and sub-location.
        const FMAIN_LOCKED_CONSTRAINT locked(location_kind, place[DEV_LOCATION_X], place[DEV_LOCATION_Y],
                                             place[DEV_LOCATION_SUB_LOCATION]);
        // set_locked_constraint replaces the user-assignment part, so a second assignment of the
        // same atom overrides the first; constraint_changed then files the atom under the new
        // position.
        m_constraints[static_cast<int>(atom->get_id())].set_locked_constraint(locked, FMAIN_USER_ASSIGNMENT_SOURCE);
        constraint_changed(static_cast<int>(atom->get_id()));
    }
    // All warnings gathered above are posted together after the loop, each with its atom attached
    // where one is known.
    msgr.post();
}

CDB_ATOM_NETLIST* FITCC_DESIGN::get_atom_netlist() const { return m_design->get_netlist(); }

CDB_ATOM_NODE* FITCC_DESIGN::get_cdb_atom_node(int atom_id) const {
    // Negative ids map to null before the unsigned cast, which would otherwise turn -1 into a huge
    // id.
    return atom_id < 0 ? nullptr : get_atom_netlist()->get_node(static_cast<unsigned>(atom_id));
}

// The id bound is one past the largest id given, so a bound of 5 yields 4.
int FITCC_DESIGN::get_max_atom_id() const { return static_cast<int>(get_atom_netlist()->get_id_bound()) - 1; }

int FITCC_DESIGN::get_num_atoms() const { return static_cast<int>(get_atom_netlist()->get_node_count()); }

const char* FITCC_DESIGN::get_atom_name(int atom_id) const {
    const CDB_ATOM_NODE* atom = get_cdb_atom_node(atom_id);
    return atom != nullptr ? atom->get_string_hpath() : "";
}

HDB_INSTANCE_NAME* FITCC_DESIGN::get_hdb_instance_name(int atom_id) const {
    const CDB_ATOM_NODE* atom = get_cdb_atom_node(atom_id);
    return atom != nullptr ? atom->get_name() : nullptr;
}

const FMAIN_LOCATION_CONSTRAINT& FITCC_DESIGN::get_atom_location_constraint(int atom_id) const {
    auto found = m_constraints.find(atom_id);
    return found == m_constraints.end() ? empty_constraint() : found->second;
}

bool FITCC_DESIGN::get_pre_or_post_fit_location_constraint(int atom_id, FMAIN_LOCATION_CONSTRAINT& constraint) const {
    // The constraint is copied into the caller's object, and whether it is empty decides the
    // result.
    constraint = get_atom_location_constraint(atom_id);
    return !constraint.is_empty();
}

void FITCC_DESIGN::add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint,
                                                const FMAIN_CONSTRAINT_SOURCE& source) {
    // An id with no atom is reported as an internal error before the merge.
    if (get_cdb_atom_node(atom_id) == nullptr) {
        MSG_INTERNAL_ERROR::report("get_cdb_atom_node(atom_id) != NULL", "FITCC", __FILE__, __LINE__);
    }
    m_constraints[atom_id].merge(constraint, source);
    constraint_changed(atom_id);
}

bool FITCC_DESIGN::may_add_atom_location_constraint(int atom_id, const FMAIN_LOCATION_CONSTRAINT& constraint,
                                                    const FMAIN_CONSTRAINT_SOURCE& source, std::string* reason) const {
    FMAIN_LOCKED_CONSTRAINT added;
    // A constraint with no locked part for `source` can always be added.
    if (!constraint.get_locked_constraint(added, source)) return true;
    FMAIN_LOCATION_CONSTRAINT others = get_atom_location_constraint(atom_id);
    // Removing `source`'s own parts first means a new constraint of the same source is never
    // judged against the one it replaces.
    others.clear_source(source);
    FMAIN_LOCKED_CONSTRAINT existing;
    // If the other sources have no locked part in force, or one without a constraint, nothing can
    // conflict.
    if (!others.get_locked_constraint(existing, FMAIN_IN_FORCE_SOURCE) || !existing.has_constraint()) return true;
    // Two closed boxes overlap when, on both axes, each one's min is at most the other's max; for
    // example, x 2..4 against 4..6 touch at 4 and overlap, while 2..3 against 4..6 do not.
    const bool overlap = added.get_box_xmin() <= existing.get_box_xmax() && existing.get_box_xmin() <= added.get_box_xmax() &&
                         added.get_box_ymin() <= existing.get_box_ymax() && existing.get_box_ymin() <= added.get_box_ymax();
    if (!overlap && reason != nullptr) *reason = "outside " + others.get_descriptive_location_string();
    return overlap;
}

void FITCC_DESIGN::remove_atom_location_constraint(int atom_id, const FMAIN_CONSTRAINT_SOURCE& source) {
    auto found = m_constraints.find(atom_id);
    // An atom without constraints has nothing to remove and is not filed under any position.
    if (found == m_constraints.end()) return;
    found->second.clear_source(source);
    // Dropping the entry once it is empty lets get_atom_location_constraint fall back to the
    // shared empty constraint, so no empty entries are stored.
    if (found->second.is_empty()) m_constraints.erase(found);
    constraint_changed(atom_id);
}

unsigned FITCC_DESIGN::insert_atom(CDB_ATOM_NODE* atom, bool notify) {
    const unsigned id = get_atom_netlist()->add_node(atom);
    // The boundary port manager hears of the atom only when there is an environment and it has a
    // manager.
    if (FITCC_BOUNDARY_PORT_MANAGER* bpm = m_env != nullptr ? m_env->find_boundary_port_manager() : nullptr)
        bpm->atom_inserted(atom);
    // With notify false the cookie stays put, but the periphery placer is still told.
    if (notify) bump_cookie();
    netlist_changed();
    return id;
}

void FITCC_DESIGN::delete_atom(CDB_ATOM_NODE* atom) {
    if (atom == nullptr || atom->get_netlist() != get_atom_netlist()) {
        MSG_INTERNAL_ERROR::report("atom && atom->get_netlist() == get_atom_netlist()", "FITCC", __FILE__, __LINE__);
    }
    // The id is read while the atom still exists; its constraints and user-position filing are
    // dropped before delete_node removes it.
    m_constraints.erase(static_cast<int>(atom->get_id()));
    constraint_changed(static_cast<int>(atom->get_id()));
    get_atom_netlist()->delete_node(atom);
    bump_cookie();
    netlist_changed();
}

void FITCC_DESIGN::netlist_changed() const {
    if (FPP_ENV* fpp = m_env != nullptr ? m_env->get_fpp_env() : nullptr) fpp->netlist_changed();
}

HDB_INSTANCE_NAME* FITCC_DESIGN::create_unique_synthesized_name(const HDB_INSTANCE_NAME* parent, const char* suffix,
                                                                bool notify) {
    if (parent == nullptr || suffix == nullptr) return nullptr;
    HDB_INSTANCE_NAME_TABLE* table = parent->get_table();
    const std::string base = HDB_INSTANCE_NAME_TABLE::synthesized_path(parent, suffix);
    std::string path = base;
    // Suffixes start at 1 and climb until a free path turns up; for example, with base and base~1
    // taken, the result is base~2.
    for (int n = 1; table->find(path.c_str()) != nullptr; ++n) path = stl_sprintf("%s~%d", base.c_str(), n);
    if (notify) bump_cookie();
    return table->get_or_create(path.c_str());
}

void FITCC_DESIGN::disconnect_iterm(CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr) return;
    iterm->disconnect();
    bump_cookie();
}

void FITCC_DESIGN::insert_fanout(CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* source) {
    if (iterm == nullptr || source == nullptr) {
        MSG_INTERNAL_ERROR::report("iterm && source", "FITCC", __FILE__, __LINE__);
    }
    iterm->connect(source);
    bump_cookie();
}

int FITCC_DESIGN::get_unique_pin_id(const CDB_ATOM_OTERM* oterm) {
    const CDB_ATOM_NODE* atom = oterm != nullptr ? oterm->get_my_node() : nullptr;
    // The atom must be the one stored at its id in this design; a terminal of an atom not found
    // there gets -1.
    if (atom == nullptr || get_atom(static_cast<int>(atom->get_id())) != atom) return -1;
    const auto key = std::make_pair(atom->get_id(), std::make_pair(static_cast<int>(oterm->get_port_type()),
                                                                   oterm->get_literal_index()));
    // emplace keeps an existing number, and for a new key size() is read before the insertion, so
    // the first terminal gets 0, the next new one 1, and so on.
    return m_unique_pin_ids.emplace(key, static_cast<int>(m_unique_pin_ids.size())).first->second;
}

bool FITCC_DESIGN::break_connection_between_iterm_and_oterm(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm) {
    // Only an iterm currently driven by exactly this oterm is disconnected; any other pairing
    // changes nothing and leaves the cookie alone.
    if (iterm == nullptr || oterm == nullptr || iterm->get_source() != oterm) return false;
    iterm->disconnect();
    bump_cookie();
    return true;
}

void FITCC_DESIGN::swap_iterms_connected_to_ports(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port1,
                                                  DB_INPUT_PORT_TYPE port2) {
    atom->swap_iterms_connected_to_ports(port1, port2);
    bump_cookie();
}

void FITCC_DESIGN::replace_this_atoms_constraints_in_a_dangerous_manner(int atom_id,
                                                                         const FMAIN_LOCATION_CONSTRAINT& constraint) {
    if (get_cdb_atom_node(atom_id) == nullptr) {
        MSG_INTERNAL_ERROR::report("get_cdb_atom_node(atom_id) != NULL", "FITCC", __FILE__, __LINE__);
    }
    // An empty constraint erases the entry instead of storing it, so no empty entry is kept.
    if (constraint.is_empty()) {
        m_constraints.erase(atom_id);
    } else {
        m_constraints.insert_or_assign(atom_id, constraint);
    }
    constraint_changed(atom_id);
}

void FITCC_DESIGN::constraint_changed(int atom_id) {
    // The previous filing is undone first; the two maps are kept in step, so an atom found in
    // m_user_position_of_atom is always in that position's set, and a set left empty is dropped.
    const auto filed = m_user_position_of_atom.find(atom_id);
    if (filed != m_user_position_of_atom.end()) {
        const auto atoms = m_user_position_atoms.find(filed->second);
        atoms->second.erase(atom_id);
        if (atoms->second.empty()) m_user_position_atoms.erase(atoms);
        m_user_position_of_atom.erase(filed);
    }
    FMAIN_LOCKED_CONSTRAINT locked;
    // Only a user-assignment locked part that names one exact position is filed; a region, or a
    // constraint from another source, leaves the atom unfiled.
    if (!get_atom_location_constraint(atom_id).get_locked_constraint(locked, FMAIN_USER_ASSIGNMENT_SOURCE) ||
        !locked.is_specified_exactly())
        return;
    const POSITION position = {locked.get_x(), locked.get_y(), locked.get_sub_location()};
    m_user_position_atoms[position].insert(atom_id);
    m_user_position_of_atom.emplace(atom_id, position);
}

const FITCC_DESIGN::ATOM_ID_SET& FITCC_DESIGN::get_atoms_with_user_location_at(int x, int y, int sub_location) const {
    // A static empty set is returned for unfiled positions, so the reference stays valid.
    static const ATOM_ID_SET s_none;
    const auto found = m_user_position_atoms.find(POSITION{x, y, sub_location});
    return found == m_user_position_atoms.end() ? s_none : found->second;
}

bool FITCC_DESIGN::dump_current_atom_netlist_to_atm_file(const std::string& file_name) const {
    // The atom count in the header is taken when the dump is made.
    const std::string text = "ATM netlist, " + std::to_string(get_num_atoms()) + " atoms\n" +
                             CUT_ATOM_DUMPER::format_atom_netlist(get_atom_netlist(), true);
    return fio_write_dump_file(file_name, text, false);
}
