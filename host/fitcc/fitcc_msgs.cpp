/*
 * Registers the fitter's message numbers with their severities and builds each message from a
 * template, where the numbered placeholders take the arguments in order. s_numbers and s_kinds are
 * parallel arrays. Three warning builders check for suppression first and return a null warning,
 * which FITCC_MSGR::add_msg then deletes.
 */
#include "host/fitcc/fitcc_msgs.h"

#include "host/fitcc/fitcc_enums.h"

namespace {

// Entry i here pairs with entry i of s_kinds, so a new number needs its severity at the same
// position.
const unsigned s_numbers[] = {FITCC_MSG_INTERNAL_ERROR,
                              FITCC_MSG_NO_FAMILY_EXPERT,
                              FITCC_MSG_CORE_PLACEMENT_FAILED,
                              FITCC_MSG_UNKNOWN_ASSIGNMENT_ATOM,
                              FITCC_MSG_UNKNOWN_ASSIGNMENT_LOCATION,
                              FITCC_MSG_ATOM_MOD_REFUSED,
                              FITCC_MSG_CORE_PLACEMENT_NO_ROOM,
                              FITCC_MSG_CORE_ROUTING_FAILED,
                              FITCC_MSG_CORE_ROUTING_ATOM,
                              FITCC_MSG_CORE_ROUTING_INPUT,
                              FITCC_MSG_CORE_ROUTING_REASON,
                              FITCC_MSG_HOST_OPERATION_FAILED,
                              FITCC_MSG_ATOMS_LEFT_UNPLACED,
                              FITCC_MSG_WRONG_KIND_ASSIGNMENT_LOCATION,
                              FITCC_MSG_HOST_OPERATION_FORCED,
                              FITCC_MSG_FILE_NOT_WRITTEN};
// The fourth number, the unknown-atom assignment, pairs with the fourth kind, WARNING, which
// matches its MSG_W builder. The three routing detail numbers pair with INFO, which matches their
// MSG_I sub-messages.
const MSG_POST_TYPE s_kinds[] = {MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
                                 MSG_POST_TYPE_WARNING, MSG_POST_TYPE_WARNING, MSG_POST_TYPE_ERROR,
                                 MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_INFO,
                                 MSG_POST_TYPE_INFO,    MSG_POST_TYPE_INFO,  MSG_POST_TYPE_ERROR,
                                 MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_WARNING, MSG_POST_TYPE_WARNING,
                                 MSG_POST_TYPE_ERROR};
// A namespace-scope object, so the registration happens during static initialization. The count is
// taken from s_numbers (16), so s_kinds must hold at least as many entries.
const MSG_ID_REGISTRAR s_registrar(s_numbers, s_kinds, sizeof s_numbers / sizeof s_numbers[0]);

}  // namespace

MSG_E* fitcc_msg_internal_error(const char* condition) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_INTERNAL_ERROR, "Internal Error: %1!s!/EFITCC_INTERNAL_ERROR",
                                     condition);
}

MSG_E* fitcc_msg_no_family_expert(const char* family) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_NO_FAMILY_EXPERT,
                               "No family expert is registered for the device family %1!s!/EFITCC_NO_FAMILY_EXPERT",
                               family);
}

// The name is quoted in the text, and `kind` says what sort of thing could not be placed.
MSG_E* fitcc_msg_core_placement_no_room(const char* kind, const char* name) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_CORE_PLACEMENT_NO_ROOM,
                               "Core placement cannot place %1!s! \"%2!s!\": no legal location is left on the "
                               "device/EFITCC_CORE_PLACEMENT_NO_ROOM",
                               kind, name);
}

// This is an error, while fitcc_msg_host_operation_forced below is a warning; both texts name the
// setting host_fail_ops.
MSG_E* fitcc_msg_host_operation_failed(const char* op) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_HOST_OPERATION_FAILED,
                                     "Host operation %1!s! failed (host_fail_ops)/EFITCC_HOST_OPERATION_FAILED", op);
}

MSG_W* fitcc_msg_host_operation_forced(const char* op) {
    return fitcc_make_message<MSG_W>(FITCC_MSG_HOST_OPERATION_FORCED,
                                     "Host operation %1!s! failed because setting host_fail_ops names it"
                                     "/WFITCC_HOST_OPERATION_FORCED",
                                     op);
}

MSG_E* fitcc_msg_file_not_written(const char* path, const char* reason) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_FILE_NOT_WRITTEN,
                                     "The file %1!s! was not written: %2!s!/EFITCC_FILE_NOT_WRITTEN", path, reason);
}

// The count arrives as a string, so the caller formats the number.
MSG_E* fitcc_msg_atoms_left_unplaced(const char* count) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_ATOMS_LEFT_UNPLACED,
                                     "The fit left %1!s! atom(s) without a location/EFITCC_ATOMS_LEFT_UNPLACED", count);
}

MSG_E* fitcc_msg_core_placement_failed() {
    return fitcc_make_message<MSG_E>(FITCC_MSG_CORE_PLACEMENT_FAILED,
                                     "Core placement failed/EFITCC_CORE_PLACEMENT_FAILED");
}

// The error carries the atom as its location and three info sub-messages, in the order atom, input
// and reason. For example, atom 12 "a" with input "datac" and reason "no route" gives an error
// located at 12 with sub-messages "Atom: a", "Input: datac" and "Reason: no route".
MSG_E* fitcc_msg_core_routing_failed(unsigned atom_id, const char* atom_name, const char* input,
                                     const char* reason) {
    MSG_E* msg =
        fitcc_make_message<MSG_E>(FITCC_MSG_CORE_ROUTING_FAILED, "Core routing failed/EFITCC_CORE_ROUTING_FAILED");
    msg->add_atom_location(atom_id, atom_name);
    msg->add_sub_message(
        fitcc_make_message<MSG_I>(FITCC_MSG_CORE_ROUTING_ATOM, "Atom: %1!s!/IFITCC_CORE_ROUTING_ATOM", atom_name));
    msg->add_sub_message(
        fitcc_make_message<MSG_I>(FITCC_MSG_CORE_ROUTING_INPUT, "Input: %1!s!/IFITCC_CORE_ROUTING_INPUT", input));
    msg->add_sub_message(
        fitcc_make_message<MSG_I>(FITCC_MSG_CORE_ROUTING_REASON, "Reason: %1!s!/IFITCC_CORE_ROUTING_REASON", reason));
    return msg;
}

MSG_W* fitcc_msg_unknown_assignment_atom(const char* name) {
    // Suppression is checked before anything is built; the null warning stands in for the message.
    if (MSG_INDEX::get_default_index().is_suppressed(FITCC_MSG_UNKNOWN_ASSIGNMENT_ATOM)) return new MSG_W_NULL;
    return fitcc_make_message<MSG_W>(FITCC_MSG_UNKNOWN_ASSIGNMENT_ATOM,
                               "Location assignment to %1!s! ignored: the design has no such "
                               "atom/WFITCC_UNKNOWN_ASSIGNMENT_ATOM",
                               name);
}

MSG_W* fitcc_msg_unknown_assignment_location(const char* location, const char* name) {
    if (MSG_INDEX::get_default_index().is_suppressed(FITCC_MSG_UNKNOWN_ASSIGNMENT_LOCATION)) return new MSG_W_NULL;
    return fitcc_make_message<MSG_W>(FITCC_MSG_UNKNOWN_ASSIGNMENT_LOCATION,
                               "Location assignment %1!s! of %2!s! ignored: the device has no such "
                               "location/WFITCC_UNKNOWN_ASSIGNMENT_LOCATION",
                               location, name);
}

MSG_W* fitcc_msg_wrong_kind_assignment_location(const char* location, const char* name, const char* location_kind,
                                                const char* atom_type) {
    if (MSG_INDEX::get_default_index().is_suppressed(FITCC_MSG_WRONG_KIND_ASSIGNMENT_LOCATION)) return new MSG_W_NULL;
    return fitcc_make_message<MSG_W>(FITCC_MSG_WRONG_KIND_ASSIGNMENT_LOCATION,
                                     "Location assignment %1!s! of %2!s! ignored: location kind %3!s! cannot hold "
                                     "atom type %4!s!/WFITCC_WRONG_KIND_ASSIGNMENT_LOCATION",
                                     location, name, location_kind, atom_type);
}

// Shares its number and tag with fitcc_msg_atom_mod_refused, so only the text tells the two apart,
// for example in FITCC_MSGR::combine_msgs. The atom id is formatted as an integer.
MSG_E* fitcc_msg_atom_mod_preserved(int atom_id, const char* operation, const char* partition) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_ATOM_MOD_REFUSED,
                                     "Atom %1!d! cannot be modified by %2!s!: it lies in preserved partition "
                                     "%3!s!/EFITCC_ATOM_MOD_REFUSED",
                                     atom_id, operation, partition);
}

// Used when the netlist has no atom with this id, as opposed to an atom that exists but lies in a
// preserved partition.
MSG_E* fitcc_msg_atom_mod_refused(int atom_id, const char* operation) {
    return fitcc_make_message<MSG_E>(FITCC_MSG_ATOM_MOD_REFUSED,
                               "Atom %1!d! cannot be modified by %2!s!: the netlist has no such "
                               "atom/EFITCC_ATOM_MOD_REFUSED",
                               atom_id, operation);
}
