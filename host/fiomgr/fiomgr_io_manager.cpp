/*
 * Counts the pins that carry user I/O settings, checks each pin against the role of the pad it
 * sits on, gives programming pins a standard their pad supports, keeps the map from pins to pads,
 * and completes transceiver pairs by making and placing partner pins. Each netlist walk uses
 * `m_env` when set, else the process's environment, and each pad lookup uses the current device. A
 * pin's pad comes first from `m_pad_of_atom`, then from its placement, then from the user's locked
 * location. `m_pad_atom_index` mirrors that map by pad, and `other_atom_on_pad` adds the pins the
 * manager never placed. Several checks and reports only record or trace their call.
 */
#include "host/fiomgr/fiomgr_io_manager.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cut/cut_atom_io.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fiomgr/fiomgr_msgs.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fsac/fsac_op.h"
#include "host/hdb/hdb_option.h"

namespace {

// The I/O settings a pin may carry.
constexpr ACF_VARIABLE_TYPE_ENUM s_io_setting_variables[] = {
    ACF_IO_STANDARD,   ACF_CURRENT_STRENGTH, ACF_SLEW_RATE, ACF_INPUT_TERMINATION,
    ACF_OUTPUT_TERMINATION, ACF_WEAK_PULL_UP, ACF_BUS_HOLD,
};

// True when the pin's instance assignments, found by its name, set any of the settings listed
// above; a pin with no assignment record has none.
bool has_io_setting(const CDB_ATOM_NODE* pad) {
    const HDB_OPTION_INTERFACE* assignments = HDB_INSTANCE_ASSIGNMENTS::find(pad->get_name());
    if (!assignments) return false;
    for (ACF_VARIABLE_TYPE_ENUM variable : s_io_setting_variables) {
        if (assignments->is_assigned(variable)) return true;
    }
    return false;
}

}  // namespace

// The count is reset first, so a second call recounts rather than adds; with no netlist it stays 0
// but the call still goes on.
bool FIOMGR_IO_MANAGER::read_all_user_assigned_io_settings(FITCC_MSGR* msgr) {
    m_num_pins_with_io_settings = 0;
    const FITCC_ENV* env = m_env ? m_env : FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    if (netlist) {
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            if ((*it)->is_io_pad() && has_io_setting(*it)) ++m_num_pins_with_io_settings;
        }
    }
    // The && short-circuits: transceiver pairs are completed only when the record succeeds, and a
    // failed record returns false before they are.
    return fsac_record("FIOMGR_IO_MANAGER::read_all_user_assigned_io_settings",
                       fsac_trace_args(m_num_pins_with_io_settings)) &&
           complete_transceiver_pairs(msgr);
}

// No atom is looked at; the result is the record's alone.
bool FIOMGR_IO_MANAGER::is_all_io_atom_legal(FITCC_MSGR* /*msgr*/) {
    return fsac_record("FIOMGR_IO_MANAGER::is_all_io_atom_legal");
}

namespace {

// A key the pad does not carry reads as false, so a pad with no bonding data counts as not bonded
// in legality_check.
bool fiomgr_pad_bool(const DEV_PAD* pad, DEV_PAD_BOOL_DATA_ENUM key) {
    return pad->is_valid_bool_enum(key) && pad->get_bool_data(key);
}

// A pad without a name is called by its numeric id.
std::string fiomgr_pad_name(const DEV_PAD* pad) {
    return pad->is_valid_string_enum(DEV_PAD_STRING_NAME) ? pad->get_string_data(DEV_PAD_STRING_NAME)
                                                          : std::to_string(pad->get_id());
}

// A pin its buffer takes as the positive side of a pair; a pin without a buffer is none.
bool fiomgr_is_positive_pin(const CDB_ATOM_NODE* pin) {
    // Both flags start false, so a buffer that is absent adds no negative side.
    bool in_negative = false;
    bool out_negative = false;
    const bool has_in = CUT_ATOM_IO::get_input_buffer(pin, &in_negative) != nullptr;
    const bool has_out = CUT_ATOM_IO::get_output_buffer(pin, &out_negative) != nullptr;
    // At least one buffer is needed, and either one marked negative makes the pin not positive; a
    // positive input buffer and no output buffer gives true.
    return (has_in || has_out) && !in_negative && !out_negative;
}

// The user's positive pin on a transceiver pair's negative pad: the pair it would take
// is another one, whichever pin the positive pad holds.
bool fiomgr_on_negative_pad(const CDB_ATOM_NODE* pin) {
    return CUT_ATOM_IO::is_hssi_neg(pin) && fiomgr_is_positive_pin(pin);
}

// The message goes to the messenger with the atom it concerns; with no messenger it is deleted so
// it is not leaked.
void fiomgr_collect(FITCC_MSGR* msgr, MSG_POST* message, const CDB_ATOM_NODE* atom) {
    if (msgr != nullptr) {
        msgr->add_msg(message, atom);
    } else {
        delete message;
    }
}

}  // namespace

// A pin's role comes from its atom; the pad it sits on must be bonded out and, unless
// it is a general-purpose one, of the pin's role. A user pin on a dual-purpose
// programming pad is legal but warned about.
bool FIOMGR_IO_MANAGER::legality_check(FITCC_MSGR* msgr) {
    // A failed record ends the check before any pin is looked at.
    if (!fsac_record("FIOMGR_IO_MANAGER::legality_check")) return false;
    const FITCC_ENV* env = m_env ? m_env : FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    // With no netlist there is nothing to refuse, so the check passes.
    if (netlist == nullptr) return true;
    bool ok = true;
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        const CDB_ATOM_NODE* atom = *it;
        if (!atom->is_io_pad()) continue;
        // A pin with no pad resolves to -1, which get_dev_pad turns into null, so unplaced pins
        // are skipped.
        const DEV_PAD* pad = get_dev_pad(get_io_id_at_atom(atom));
        if (pad == nullptr) continue;
        const std::string pad_name = fiomgr_pad_name(pad);
        const char* pin = atom->get_string_hpath();
        const bool programming_pin = CUT_ATOM_IO::is_pad_of_kind(atom, CUT_ATOM_IO_PAD_KIND_PROGRAMMING);
        const bool dual_purpose = fiomgr_pad_bool(pad, DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD);
        // At most one refusal per pin, taken in order: an unbonded pad first, then a JTAG pad
        // holding a non-JTAG pin, then a programming pad, not dual-purpose, holding a
        // non-programming pin. An unbonded JTAG pad thus yields only the not-bonded refusal.
        MSG_E* refusal = nullptr;
        if (!fiomgr_pad_bool(pad, DEV_PAD_BOOL_IS_BONDED)) {
            refusal = fiomgr_msg_pad_not_bonded(pin, pad_name.c_str());
        } else if (fiomgr_pad_bool(pad, DEV_PAD_BOOL_IS_JTAG_PAD) &&
                   !CUT_ATOM_IO::is_pad_of_kind(atom, CUT_ATOM_IO_PAD_KIND_JTAG)) {
            refusal = fiomgr_msg_pad_of_role(pin, pad_name.c_str(), "JTAG");
        } else if (fiomgr_pad_bool(pad, DEV_PAD_BOOL_IS_PROGRAMMING_PAD) && !dual_purpose && !programming_pin) {
            refusal = fiomgr_msg_pad_of_role(pin, pad_name.c_str(), "programming");
        } else if (dual_purpose && !programming_pin) {
            // The dual-purpose warning comes only when nothing was refused, and it leaves `ok` as
            // it was.
            fiomgr_collect(msgr, fiomgr_msg_dual_purpose_pad(pin, pad_name.c_str()), atom);
        }
        // The loop goes on after a refusal, so every bad pin gets its own message.
        if (refusal == nullptr) continue;
        ok = false;
        fiomgr_collect(msgr, refusal, atom);
    }
    return ok;
}

// Only the record is made; its result is returned and the arguments are unused.
bool FIOMGR_IO_MANAGER::post_fit_legality_check(FITCC_ENV* /*env*/, FITCC_MSGR* /*msgr*/, bool post_fit) {
    return fsac_record("FIOMGR_IO_MANAGER::post_fit_legality_check", fsac_trace_args(post_fit));
}

bool FIOMGR_IO_MANAGER::warnings_check(FITCC_MSGR* /*msgr*/) {
    return fsac_record("FIOMGR_IO_MANAGER::warnings_check");
}

// Only a trace note is made; nothing is reported or changed. The same holds for the trace-only
// methods below.
void FIOMGR_IO_MANAGER::report_user_location_assignment_information_on_pins(FITCC_ENV* /*env*/) {
    fitcc_trace_note("FIOMGR_IO_MANAGER::report_user_location_assignment_information_on_pins");
}

void FIOMGR_IO_MANAGER::translate_current_strengths(bool use_defaults) {
    fitcc_trace_note("FIOMGR_IO_MANAGER::translate_current_strengths", fsac_trace_args(use_defaults));
}

void FIOMGR_IO_MANAGER::reset_device(bool keep_assignments) {
    fitcc_trace_note("FIOMGR_IO_MANAGER::reset_device", fsac_trace_args(keep_assignments));
}

void FIOMGR_IO_MANAGER::set_chip_entry() { fitcc_trace_note("FIOMGR_IO_MANAGER::set_chip_entry"); }

void FIOMGR_IO_MANAGER::report_io_rules(bool verbose) {
    fitcc_trace_note("FIOMGR_IO_MANAGER::report_io_rules", fsac_trace_args(verbose));
}

// A programming pin without a standard of the user's takes the device's default when
// its pad does not support the one it has.
bool FIOMGR_IO_MANAGER::fix_io_std_for_programming_pins() {
    // As in legality_check, a failed record returns false before any pin changes.
    if (!fsac_record("FIOMGR_IO_MANAGER::fix_io_std_for_programming_pins")) return false;
    const FITCC_ENV* env = m_env ? m_env : FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_PAD_INFO* pad_info = device ? device->get_pad_info() : nullptr;
    // With no netlist, no pad data or no device default standard there is nothing to fall back to,
    // so the step passes untouched.
    if (netlist == nullptr || pad_info == nullptr ||
        !pad_info->is_valid_int_enum(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD))
        return true;
    const auto fallback = static_cast<DEV_IO_STANDARD_ENUM>(pad_info->get_int_data(DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD));
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        CDB_ATOM_NODE* atom = *it;
        // Pins the user gave a standard keep it, even one their pad does not support.
        if (!CUT_ATOM_IO::is_pad_of_kind(atom, CUT_ATOM_IO_PAD_KIND_PROGRAMMING) || is_io_standard_asgn_specified(atom))
            continue;
        const DEV_PAD* pad = get_dev_pad(get_io_id_at_atom(atom));
        if (pad == nullptr) continue;
        const DEV_IO_STANDARD_ENUM current = CUT_ATOM_IO::get_atom_io_std_using_cga(atom);
        const DEV_IO_STANDARD_DESC_VECTOR& supported = pad->get_io_standard_descs();
        // The pin's current standard is kept when its pad lists it: a pad supporting {A, B} keeps
        // a pin at A, while a pin at C takes the device default.
        if (std::any_of(supported.begin(), supported.end(),
                        [current](const DEV_IO_STANDARD_DESC* desc) { return desc->get_io_standard() == current; }))
            continue;
        // The result of the change is not checked; the step returns true however many pins
        // changed.
        CUT_ATOM_IO::set_atom_io_std_using_cga(atom, fallback);
    }
    return true;
}

int FIOMGR_IO_MANAGER::get_io_id_at_atom(const CDB_ATOM_NODE* atom) const {
    // Null atoms have no pad.
    if (atom == nullptr) return -1;
    const auto assigned = m_pad_of_atom.find(atom->get_id());
    // The manager's own entry decides, -1 included: a pin unassigned through
    // unassign_atom_from_pad resolves to -1 even when it is placed.
    if (assigned != m_pad_of_atom.end()) return assigned->second;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_pad_info() == nullptr) return -1;
    // A non-negative location index means the atom is placed; its global id is mapped to the pad
    // at that id.
    if (atom->get_location_index() >= 0)
        return device->get_pad_info()->get_pad_id_by_global_id(static_cast<DEV_GLOBAL_ID>(atom->get_location_index()));
    // An unplaced pin falls back to the pad the user chose for it.
    return user_pad_of(atom);
}

int FIOMGR_IO_MANAGER::user_pad_of(const CDB_ATOM_NODE* atom) const {
    const auto assigned = m_user_pad_of_atom.find(atom->get_id());
    // An entry here, -1 included, is the user's choice and overrides any location constraint.
    if (assigned != m_user_pad_of_atom.end()) return assigned->second;
    const FITCC_ENV* env = m_env ? m_env : FITCC_ENV::get_env();
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (env == nullptr || env->get_design() == nullptr || device == nullptr || device->get_pad_info() == nullptr ||
        device->get_die_info() == nullptr)
        return -1;
    FMAIN_LOCKED_CONSTRAINT locked;
    const FMAIN_LOCATION_CONSTRAINT& constraint =
        env->get_design()->get_atom_location_constraint(static_cast<int>(atom->get_id()));
    // Only a locked constraint from the user's source that names a block gives a pad; any other
    // gives -1.
    if (!constraint.get_locked_constraint(locked, FMAIN_USER_ASSIGNMENT_SOURCE) || !locked.specifies_block()) return -1;
    // The locked element and x, y and sub-location become a global id, which the pad data maps to
    // a pad id.
    const DEV_GLOBAL_ID gid = device->get_die_info()->get_dygr_die_info()->get_place_info()->get_global_id(
        locked.get_element(), locked.get_x(), locked.get_y(), locked.get_sub_location());
    return device->get_pad_info()->get_pad_id_by_global_id(gid);
}

void FIOMGR_IO_MANAGER::set_pad_of_atom(unsigned atom_id, int pad_id) {
    // Keeps `m_pad_atom_index` as the by-pad mirror of every non-negative entry: moving atom 5
    // from pad 3 to pad 7 erases {3, 5} and inserts {7, 5}. Setting -1 keeps the atom's entry at
    // -1 with nothing indexed.
    const auto [entry, added] = m_pad_of_atom.try_emplace(atom_id, pad_id);
    if (!added) {
        if (entry->second >= 0) m_pad_atom_index.erase({entry->second, atom_id});
        entry->second = pad_id;
    }
    if (pad_id >= 0) m_pad_atom_index.insert({pad_id, atom_id});
}

// The first pin in id order, as a walk of the netlist would find it.
const CDB_ATOM_NODE* FIOMGR_IO_MANAGER::other_atom_on_pad(const CDB_ATOM_NODE* atom, int pad_id) const {
    const FITCC_ENV* env = m_env ? m_env : FITCC_ENV::get_env();
    const CDB_ATOM_NETLIST* netlist = env ? env->get_atom_netlist() : nullptr;
    if (netlist == nullptr) return nullptr;
    const CDB_ATOM_NODE* found = nullptr;
    // The index is ordered by pad and then atom id, so starting at {pad, 0} visits the pad's atoms
    // lowest id first, and the first pin other than `atom` is the one wanted.
    for (auto it = m_pad_atom_index.lower_bound({pad_id, 0U}); it != m_pad_atom_index.end() && it->first == pad_id;
         ++it) {
        const CDB_ATOM_NODE* other = netlist->get_node(it->second);
        if (other != nullptr && other != atom && other->is_pin()) {
            found = other;
            break;
        }
    }
    // A pin the manager never placed is on the pad when placed on the pad's block, or
    // unplaced and put there by the user: the only pins filed under that block or its
    // position.
    const DEV_PAD* pad = get_dev_pad(pad_id);
    // With no element global id on the pad, the manager's own pins are the whole answer.
    if (pad == nullptr || !pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID)) return found;
    const DEV_PAD_INFO* pad_info = DMGR_UTILITY::get_current_device()->get_pad_info();
    int gid = pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID);
    // When the element's global id does not lead back to this pad, the global id the pad data
    // gives for the pad is used instead.
    if (pad_info->get_pad_id_by_global_id(static_cast<DEV_GLOBAL_ID>(gid)) != pad_id)
        gid = static_cast<int>(pad_info->get_global_id_of_pad(pad_id));
    // Only an id lower than the current find may replace it, so the lowest id wins across all
    // sources: with 12 found in the index, a 9 here replaces it and a 15 does not. Pins in
    // `m_pad_of_atom` are skipped, as the index has already answered for them, and
    // get_io_id_at_atom confirms the pin resolves to this pad.
    const auto consider = [&](unsigned id) {
        if (found != nullptr && id > found->get_id()) return;
        const CDB_ATOM_NODE* other = netlist->get_node(id);
        if (other != nullptr && other != atom && other->is_pin() && m_pad_of_atom.count(id) == 0 &&
            get_io_id_at_atom(other) == pad_id)
            found = other;
    };
    // Pins placed at the pad's global id.
    for (unsigned id : netlist->get_node_ids_at_location(gid)) consider(id);
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Pins the user put at the block's x, y and z, placed or not.
    if (env->get_design() != nullptr && device->get_die_info() != nullptr) {
        const DYGR_PLACE_BLOCK* block =
            device->get_die_info()->get_dygr_die_info()->get_place_info()->get_place_block(static_cast<DEV_GLOBAL_ID>(gid));
        if (block != nullptr) {
            for (int id : env->get_design()->get_atoms_with_user_location_at(block->get_x(), block->get_y(), block->get_z()))
                consider(static_cast<unsigned>(id));
        }
    }
    return found;
}

int FIOMGR_IO_MANAGER::get_atom_id_at_pad(int pad_id) const {
    // A null atom excludes nothing, so the lowest-id pin on the pad is returned; negative pad ids
    // and empty pads give -1.
    const CDB_ATOM_NODE* atom = pad_id < 0 ? nullptr : other_atom_on_pad(nullptr, pad_id);
    return atom != nullptr ? static_cast<int>(atom->get_id()) : -1;
}

bool FIOMGR_IO_MANAGER::assign_atom_to_pad(const CDB_ATOM_NODE* atom, int pad_id, bool user_assignment,
                                           bool check_legality, FITCC_MSGR* msgr, std::string* detail) {
    if (atom == nullptr) return false;
    // With a legality check every reason is gathered before refusing, a reserved pad that is also
    // in use giving two messages.
    if (check_legality) {
        std::vector<MSG_E*> reasons;
        const DEV_PAD* pad = get_dev_pad(pad_id);
        if (pad == nullptr) {
            reasons.push_back(fiomgr_msg_no_such_pad(atom->get_string_hpath(), pad_id));
        } else {
            const std::string pad_name = pad->is_valid_string_enum(DEV_PAD_STRING_NAME)
                                             ? pad->get_string_data(DEV_PAD_STRING_NAME)
                                             : std::to_string(pad_id);
            if (m_reserved_pads.count(pad_id) != 0)
                reasons.push_back(fiomgr_msg_pad_reserved(atom->get_string_hpath(), pad_name.c_str()));
            if (const CDB_ATOM_NODE* other = other_atom_on_pad(atom, pad_id))
                reasons.push_back(
                    fiomgr_msg_pad_in_use(atom->get_string_hpath(), pad_name.c_str(), other->get_string_hpath()));
        }
        if (!reasons.empty()) {
            // The detail is taken from the first reason before the messages are handed on or
            // deleted, since a deleted message can no longer be read.
            if (detail != nullptr) *detail = reasons.front()->text();
            for (MSG_E* reason : reasons) {
                if (msgr != nullptr) {
                    msgr->add_msg(reason, atom);
                } else {
                    delete reason;
                }
            }
            return false;
        }
    }
    // Without a legality check the pad is taken as given, reserved or held.
    set_pad_of_atom(atom->get_id(), pad_id);
    // Recorded as the user's choice too, which user_pad_of returns before any location constraint.
    if (user_assignment) m_user_pad_of_atom[atom->get_id()] = pad_id;
    return true;
}

bool FIOMGR_IO_MANAGER::unassign_atom_from_pad(const CDB_ATOM_NODE* atom, int pad_id, bool user_assignment,
                                               bool must_hold) {
    if (atom == nullptr) return false;
    // With `must_hold` the atom must resolve to `pad_id` now; without it `pad_id` is not used.
    if (must_hold && get_io_id_at_atom(atom) != pad_id) return false;
    // The -1 entry masks the atom's placement: get_io_id_at_atom returns -1 for it from here on.
    set_pad_of_atom(atom->get_id(), -1);
    // Likewise a -1 user entry stops user_pad_of from reading the user's location constraint.
    if (user_assignment) m_user_pad_of_atom[atom->get_id()] = -1;
    return true;
}

DEV_PAD* FIOMGR_IO_MANAGER::get_dev_pad(int io_id) const {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Negative ids and a missing device or pad data give null.
    return device && device->get_pad_info() && io_id >= 0 ? device->get_pad_info()->get_pad(io_id) : nullptr;
}

bool FIOMGR_IO_MANAGER::is_io_standard_asgn_specified(const CDB_ATOM_NODE* atom) const {
    const HDB_OPTION_INTERFACE* assignments = atom ? HDB_INSTANCE_ASSIGNMENTS::find(atom->get_name()) : nullptr;
    // Only whether a standard is assigned counts, not which one.
    return assignments && assignments->is_assigned(ACF_IO_STANDARD);
}

bool FIOMGR_IO_MANAGER::atom_property_change_allowed_by_qid(const CDB_ATOM_NODE* atom) const {
    // An atom may change unless it is in the frozen set; a null atom never may.
    return atom != nullptr && m_frozen_atom_ids.count(atom->get_id()) == 0;
}

// Inserting or erasing an id already there or absent changes nothing, so calls may repeat.
void FIOMGR_IO_MANAGER::set_atom_property_change_allowed(const CDB_ATOM_NODE* atom, bool allowed) {
    if (atom == nullptr) return;
    if (allowed) {
        m_frozen_atom_ids.erase(atom->get_id());
    } else {
        m_frozen_atom_ids.insert(atom->get_id());
    }
}

bool FIOMGR_IO_MANAGER::change_io_std(CDB_ATOM_NODE* atom, DEV_IO_STANDARD_ENUM io_std, FITCC_MSGR* /*msgr*/) {
    // Rejects the INVALID value and everything from MAX on, so only real standards are set.
    if (io_std <= DEV_IO_STANDARD_INVALID || io_std >= DEV_IO_STANDARD_MAX) return false;
    // Only I/O pad atoms that are not frozen may change.
    if (atom == nullptr || !atom->is_io_pad() || !atom_property_change_allowed_by_qid(atom)) return false;
    return CUT_ATOM_IO::set_atom_io_std_using_cga(atom, io_std);
}

bool FIOMGR_IO_MANAGER::is_differential_io_std(const CDB_ATOM_NODE* atom) const {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (atom == nullptr || device == nullptr || device->get_pad_info() == nullptr) return false;
    // The device's default descriptor for the pin's standard decides; a descriptor without the
    // differential flag counts as single-ended.
    const DEV_IO_STANDARD_DESC* desc =
        device->get_pad_info()->get_default_desc_for_io_standard(CUT_ATOM_IO::get_atom_io_std_using_cga(atom));
    return desc != nullptr && desc->is_valid_bool_enum(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL) &&
           desc->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL);
}

bool FIOMGR_IO_MANAGER::is_true_differential_io_std(const CDB_ATOM_NODE* atom) const {
    // Standards of current-mode differential buffers; the differential SSTL, HSTL,
    // HSUL and POD standards pair two single-ended buffers.
    static constexpr DEV_IO_STANDARD_ENUM s_true_differential[] = {
        DEV_IO_STANDARD_LVDS,   DEV_IO_STANDARD_MINI_LVDS, DEV_IO_STANDARD_RSDS,     DEV_IO_STANDARD_BLVDS,
        DEV_IO_STANDARD_SLVS,   DEV_IO_STANDARD_SUB_LVDS,  DEV_IO_STANDARD_LVPECL,   DEV_IO_STANDARD_HCSL,
        DEV_IO_STANDARD_TMDS,   DEV_IO_STANDARD_PPDS,      DEV_IO_STANDARD_SLVS_400, DEV_IO_STANDARD_HISPI,
        DEV_IO_STANDARD_PCML_1V2, DEV_IO_STANDARD_PCML_1V4, DEV_IO_STANDARD_PCML_1V5, DEV_IO_STANDARD_PCML_2V5,
    };
    // A standard must both be differential by the device's data and appear in the list above.
    if (!is_differential_io_std(atom)) return false;
    const DEV_IO_STANDARD_ENUM io_std = CUT_ATOM_IO::get_atom_io_std_using_cga(atom);
    for (DEV_IO_STANDARD_ENUM standard : s_true_differential) {
        if (standard == io_std) return true;
    }
    return false;
}

bool FIOMGR_IO_MANAGER::copy_or_verify_io_assignments(const CDB_ATOM_NODE* from, CDB_ATOM_NODE* to, bool verify_only) {
    if (from == nullptr || to == nullptr) return false;
    const HDB_OPTION_INTERFACE* source = HDB_INSTANCE_ASSIGNMENTS::find(from->get_name());
    // A pair whose settings cannot agree fails its caller's step: say which pins.
    const auto refuse = [from, to](MSG_E* (*make)(const char*, const char*)) {
        MSG_E* message = make(from->get_string_hpath(), to->get_string_hpath());
        message->add_atom_location(to->get_id(), to->get_string_hpath());
        message->post();
        return false;
    };
    // Verifying changes nothing: each setting must be absent on both pins or equal on both, and
    // the two standards must match; a slew rate on `from` only is refused.
    if (verify_only) {
        const HDB_OPTION_INTERFACE* target = HDB_INSTANCE_ASSIGNMENTS::find(to->get_name());
        for (ACF_VARIABLE_TYPE_ENUM variable : s_io_setting_variables) {
            const char* a = source ? source->get_value(variable) : nullptr;
            const char* b = target ? target->get_value(variable) : nullptr;
            // The first test leaves both values null or both set, so strcmp only sees two strings.
            if ((a == nullptr) != (b == nullptr) || (a != nullptr && std::strcmp(a, b) != 0))
                return refuse(fiomgr_msg_pair_settings_differ);
        }
        if (CUT_ATOM_IO::get_atom_io_std_using_cga(from) != CUT_ATOM_IO::get_atom_io_std_using_cga(to))
            return refuse(fiomgr_msg_pair_settings_differ);
        return true;
    }
    // A frozen target or one with an empty hierarchical path cannot take the copy.
    if (!atom_property_change_allowed_by_qid(to) || to->get_string_hpath()[0] == '\0')
        return refuse(fiomgr_msg_pair_settings_not_copied);
    // A pin without settings of its own gets no empty record.
    if (source != nullptr || HDB_INSTANCE_ASSIGNMENTS::find(to->get_name()) != nullptr) {
        HDB_OPTION_INTERFACE* target = HDB_INSTANCE_ASSIGNMENTS::get_or_create(to->get_string_hpath());
        for (ACF_VARIABLE_TYPE_ENUM variable : s_io_setting_variables) {
            target->set_value(variable, source ? source->get_value(variable) : nullptr);
        }
    }
    // The standard is copied last; failing to set it refuses the copy.
    if (!CUT_ATOM_IO::set_atom_io_std_using_cga(to, CUT_ATOM_IO::get_atom_io_std_using_cga(from)))
        return refuse(fiomgr_msg_pair_settings_not_copied);
    return true;
}

const std::array<int, 4>& FIOMGR_IO_MANAGER::bank_box(int bank_id) const {
    static const std::array<int, 4> s_no_box = {-1, -1, -1, -1};
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (!device || !device->get_pad_info() || !device->get_die_info()) return s_no_box;
    // The boxes are built once per device and rebuilt when the current device changes; the
    // reference returned stays valid until then.
    if (m_bank_boxes_device != device) {
        m_bank_boxes.clear();
        m_bank_boxes_device = device;
        const DEV_PAD_INFO* pad_info = device->get_pad_info();
        const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
        for (int index = 0; index < pad_info->get_number_of_pads(); ++index) {
            const DEV_PAD* pad = pad_info->get_pad(index);
            // Pads without a bank, a negative bank, or no placement block add nothing.
            if (!pad->is_valid_int_enum(DEV_PAD_INT_IO_BANK_ID) || !pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID))
                continue;
            const int bank = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
            if (bank < 0) continue;
            const DYGR_PLACE_BLOCK* block =
                place_info->get_place_block(static_cast<DEV_GLOBAL_ID>(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)));
            if (!block) continue;
            // New slots are filled with the empty box, so a bank without pads reads -1 on every
            // side.
            if (static_cast<size_t>(bank) >= m_bank_boxes.size()) m_bank_boxes.resize(static_cast<size_t>(bank) + 1, s_no_box);
            std::array<int, 4>& box = m_bank_boxes[static_cast<size_t>(bank)];
            // A box whose x minimum is -1 has no pad yet and takes the first block as is: pads of
            // bank 2 at (3, 5) and (1, 8) give {1, 5, 3, 8}.
            const bool first = box[0] == -1;
            box[0] = first ? block->get_x() : std::min(box[0], block->get_x());
            box[1] = first ? block->get_y() : std::min(box[1], block->get_y());
            box[2] = first ? block->get_x() : std::max(box[2], block->get_x());
            box[3] = first ? block->get_y() : std::max(box[3], block->get_y());
        }
    }
    // Unknown or negative banks get the empty box.
    if (bank_id < 0 || static_cast<size_t>(bank_id) >= m_bank_boxes.size()) return s_no_box;
    return m_bank_boxes[static_cast<size_t>(bank_id)];
}

// The four getters read one side of the bank's box: x minimum, y minimum, x maximum and y maximum,
// -1 for a bank with no box.
int FIOMGR_IO_MANAGER::get_xmin(int bank_id) const { return bank_box(bank_id)[0]; }

int FIOMGR_IO_MANAGER::get_ymin(int bank_id) const { return bank_box(bank_id)[1]; }

int FIOMGR_IO_MANAGER::get_xmax(int bank_id) const { return bank_box(bank_id)[2]; }

int FIOMGR_IO_MANAGER::get_ymax(int bank_id) const { return bank_box(bank_id)[3]; }

// A transceiver pad has no use alone: its partner pad must carry the pair's other pin.
bool FIOMGR_IO_MANAGER::complete_transceiver_pairs(FITCC_MSGR* msgr) {
    FITCC_ENV* env = m_env ? m_env : FITCC_ENV::get_env();
    FITCC_DESIGN* design = env ? env->get_design() : nullptr;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // Without a design, device, pad data or die data no pair can be completed, and the step
    // passes.
    if (design == nullptr || device == nullptr || device->get_pad_info() == nullptr ||
        device->get_die_info() == nullptr)
        return true;
    CUT_ATOM_IO* cut_io = env->get_cut_atom_io();
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    // The pins are gathered before the loop, which inserts new atoms into the design; partners
    // made here are not visited themselves.
    std::vector<CDB_ATOM_NODE*> pins;
    const CDB_ATOM_NETLIST* netlist = design->get_atom_netlist();
    for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
        if ((*it)->is_io_pad()) pins.push_back(*it);
    }
    bool ok = true;
    for (CDB_ATOM_NODE* pin : pins) {
        // Only transceiver pins take part.
        if (!CUT_ATOM_IO::is_hssi_pos(pin) && !CUT_ATOM_IO::is_hssi_neg(pin)) continue;
        // A positive pin on a negative pad whose positive pad is known is refused, naming both
        // pads, and gets no partner.
        if (fiomgr_on_negative_pad(pin)) {
            const DEV_PAD* pad = CUT_ATOM_IO::get_dev_pad_of_pin(pin);
            const DEV_PAD* positive_pad = pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID)
                                              ? get_dev_pad(pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID))
                                              : nullptr;
            if (positive_pad != nullptr) {
                fiomgr_collect(msgr,
                               fiomgr_msg_negative_pad_of_pair(pin->get_string_hpath(), fiomgr_pad_name(pad).c_str(),
                                                               fiomgr_pad_name(positive_pad).c_str()),
                               pin);
                ok = false;
                continue;
            }
        }
        const CDB_ATOM_NODE* complement = cut_io->get_complement_io(pin);
        // A pin whose complement already has a pad needs nothing.
        if (complement != nullptr && CUT_ATOM_IO::get_dev_pad_of_pin(complement) != nullptr) continue;
        const DEV_PAD* pad = CUT_ATOM_IO::get_dev_pad_of_pin(pin);
        // A pad with no complement pad id is not one of a pair.
        if (!pad->is_valid_int_enum(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID)) continue;
        // A pin after its pad's first is the user's conflict, refused for those two pins
        // when the fitter pairs its complements: no partner is made for it here.
        const int pad_id = get_io_id_at_atom(pin);
        // get_atom_id_at_pad gives the pad's lowest-id pin, so only that pin goes on.
        const int first = pad_id < 0 ? -1 : get_atom_id_at_pad(pad_id);
        if (first >= 0 && first != static_cast<int>(pin->get_id())) continue;
        const int partner_pad_id = pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID);
        const DEV_PAD* partner_pad = get_dev_pad(partner_pad_id);
        DEV_LOCATION place;
        // A partner pad that is missing or has no place on the die is passed over without a
        // failure.
        if (partner_pad == nullptr || !partner_pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID)) continue;
        const DEV_GLOBAL_ID partner_gid =
            static_cast<DEV_GLOBAL_ID>(partner_pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
        if (!die->get_location(partner_gid, place)) continue;

        CDB_ATOM_NODE* partner = cut_io->get_complement_pad_atom_if_exists(pin, nullptr);
        // A partner already sitting on a pad is not moved; the conflict is reported at the
        // partner.
        if (partner != nullptr && CUT_ATOM_IO::get_dev_pad_of_pin(partner) != nullptr) {
            MSG_E* message = fiomgr_msg_partner_on_other_pad(
                partner->get_string_hpath(), fiomgr_pad_name(partner_pad).c_str(), pin->get_string_hpath(),
                fiomgr_pad_name(CUT_ATOM_IO::get_dev_pad_of_pin(partner)).c_str());
            fiomgr_collect(msgr, message, partner);
            ok = false;
            continue;
        }
        // A positive pin on the partner pad is refused for that pad; no partner is made to
        // collide with it.
        const int holder = get_atom_id_at_pad(partner_pad_id);
        const CDB_ATOM_NODE* holding = holder < 0 ? nullptr : netlist->get_node(static_cast<unsigned>(holder));
        // The partner itself holding the pad is no conflict.
        if (holding != nullptr && holding != partner && fiomgr_on_negative_pad(holding)) {
            ok = false;
            continue;
        }
        // A missing partner is made and every atom made with it enters the design; a failed
        // creation fails the step.
        if (partner == nullptr) {
            CUT_ATOM_NODE_LIST new_atoms;
            partner = cut_io->create_lvds_complement_atom(MEM_MANAGER::get_default_segment(), pin, true, new_atoms);
            if (partner == nullptr) {
                ok = false;
                continue;
            }
            for (CDB_ATOM_NODE* atom : new_atoms) design->insert_atom(atom, false);
        }
        // Placed as the user's choice with the legality check, so a reserved or held partner pad
        // is refused with its messages.
        if (!assign_atom_to_pad(partner, partner_pad_id, true, true, msgr, nullptr)) {
            ok = false;
            continue;
        }
        // The partner then gets a locked user location at the partner pad's element and position,
        // which user_pad_of reads.
        const FMAIN_LOCKED_CONSTRAINT locked(die->get_element_enum(partner_gid), place[DEV_LOCATION_X],
                                             place[DEV_LOCATION_Y], place[DEV_LOCATION_SUB_LOCATION]);
        design->add_atom_location_constraint(static_cast<int>(partner->get_id()),
                                             FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
                                             FMAIN_USER_ASSIGNMENT_SOURCE);
    }
    // False when any pin's pair failed; the loop still handles every pin.
    return ok;
}
