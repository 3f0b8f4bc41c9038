// The fitter environment's own messages.
#pragma once

#include <cstdarg>

#include "host/msg/msg.h"

// A new message of the number with the stored text "message/identifier" filled from
// the arguments; the host's components make their messages through it.
template <class MSG>
MSG* fitcc_make_message(unsigned number, const char* text, ...) {
    MSG* msg = new MSG;
    msg->set_number(number);
    va_list args;
    va_start(args, text);
    msg->fill_args_v(text, args);
    va_end(args);
    return msg;
}

// "Internal Error: <condition>".
MSG_E* fitcc_msg_internal_error(const char* condition);
// "No family expert is registered for the device family <family>".
MSG_E* fitcc_msg_no_family_expert(const char* family);
// "Core placement failed".
MSG_E* fitcc_msg_core_placement_failed();
// "The fit left <count> atom(s) without a location"; the caller adds the atoms.
MSG_E* fitcc_msg_atoms_left_unplaced(const char* count);
// "Host operation <op> failed (host_fail_ops)".
MSG_E* fitcc_msg_host_operation_failed(const char* op);
// "Host operation <op> failed because setting host_fail_ops names it" (a warning).
MSG_W* fitcc_msg_host_operation_forced(const char* op);
// "The file <path> was not written: <reason>": a file the fit staged that could not take
// its name at the fit's end.
MSG_E* fitcc_msg_file_not_written(const char* path, const char* reason);
// "Core placement cannot place <kind> "<name>": no legal location is left on the device".
MSG_E* fitcc_msg_core_placement_no_room(const char* kind, const char* name);
// "Core routing failed", with the atom, the input and the reason as sub-messages
// ("Atom: <name>", "Input: <port>", "Reason: <reason>").
MSG_E* fitcc_msg_core_routing_failed(unsigned atom_id, const char* atom_name, const char* input, const char* reason);
// "Location assignment to <name> ignored: the design has no such atom".
MSG_W* fitcc_msg_unknown_assignment_atom(const char* name);
// "Location assignment <location> of <name> ignored: the device has no such location".
MSG_W* fitcc_msg_unknown_assignment_location(const char* location, const char* name);
// "Location assignment <location> of <name> ignored: location kind <kind> cannot hold
// atom type <type>", for a location with no block of the atom's kind at its position.
MSG_W* fitcc_msg_wrong_kind_assignment_location(const char* location, const char* name, const char* location_kind,
                                                const char* atom_type);
// "Atom <id> cannot be modified by <operation>: the netlist has no such atom".
MSG_E* fitcc_msg_atom_mod_refused(int atom_id, const char* operation);
// "Atom <id> cannot be modified by <operation>: it lies in preserved partition <name>".
MSG_E* fitcc_msg_atom_mod_preserved(int atom_id, const char* operation, const char* partition);
