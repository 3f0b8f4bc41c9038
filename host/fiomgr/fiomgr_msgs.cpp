/*
 * Builds the messages the I/O manager posts when a pin cannot go on a pad or a differential pair's
 * settings disagree, and registers each message number with its post kind. Two parallel tables
 * pair number i with kind i, and a registrar made at static initialization hands both to the
 * message system. Each builder passes its number, a format text and its arguments to
 * fitcc_make_message. It is typed as an error or a warning message to match the kind registered
 * for that number.
 */
#include "host/fiomgr/fiomgr_msgs.h"

#include "host/fitcc/fitcc_msgs.h"

namespace {

// Each entry lines up with the kind at the same index in s_kinds, so a new message must be added
// to both tables at the same position or numbers get the wrong kind.
const unsigned s_numbers[] = {FIOMGR_MSG_NO_SUCH_PAD,          FIOMGR_MSG_PAD_RESERVED,
                              FIOMGR_MSG_PAD_IN_USE,           FIOMGR_MSG_PAIR_SETTINGS_DIFFER,
                              FIOMGR_MSG_PAIR_SETTINGS_NOT_COPIED, FIOMGR_MSG_PAD_NOT_BONDED,
                              FIOMGR_MSG_PAD_OF_ROLE,          FIOMGR_MSG_DUAL_PURPOSE_PAD,
                              FIOMGR_MSG_NO_TRUE_DIFF_BUFFER,  FIOMGR_MSG_NOT_PSEUDO_DIFF_PAIR,
                              FIOMGR_MSG_PARTNER_ON_OTHER_PAD, FIOMGR_MSG_NEGATIVE_PAD_OF_PAIR};
// Only the eighth entry, the dual-purpose programming pad, is a warning; the other eleven are
// errors, matching the MSG_W and MSG_E builders below.
const MSG_POST_TYPE s_kinds[] = {MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
                                 MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_WARNING,
                                 MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,   MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR};
// The count comes from s_numbers alone, so s_kinds must hold at least as many entries; both hold
// twelve.
const MSG_ID_REGISTRAR s_registrar(s_numbers, s_kinds, sizeof s_numbers / sizeof s_numbers[0]);

}  // namespace

// The pad is shown by number rather than by name, since the device has no pad with that id to
// name.
MSG_E* fiomgr_msg_no_such_pad(const char* pin, int pad_id) {
    return fitcc_make_message<MSG_E>(
        FIOMGR_MSG_NO_SUCH_PAD, "Cannot place pin %1!s! on pad %2!d!: the device has no such pad/EFIOMGR_NO_SUCH_PAD",
        pin, pad_id);
}

MSG_E* fiomgr_msg_pad_reserved(const char* pin, const char* pad) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PAD_RESERVED,
                                     "Cannot place pin %1!s! on pad %2!s!: the pad is reserved/EFIOMGR_PAD_RESERVED",
                                     pin, pad);
}

// `other` names the pin that already holds the pad.
MSG_E* fiomgr_msg_pad_in_use(const char* pin, const char* pad, const char* other) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PAD_IN_USE,
                                     "Cannot place pin %1!s! on pad %2!s!: pin %3!s! uses it/EFIOMGR_PAD_IN_USE", pin,
                                     pad, other);
}

// Placeholders are numbered by argument, not by position, so the text names `to` first and its
// partner `from` second; swapping the arguments would blame the wrong pin.
MSG_E* fiomgr_msg_pair_settings_differ(const char* from, const char* to) {
    return fitcc_make_message<MSG_E>(
        FIOMGR_MSG_PAIR_SETTINGS_DIFFER,
        "The I/O settings of pin %2!s! differ from those of its differential partner %1!s!/EFIOMGR_PAIR_SETTINGS_DIFFER",
        from, to);
}

MSG_E* fiomgr_msg_pair_settings_not_copied(const char* from, const char* to) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PAIR_SETTINGS_NOT_COPIED,
                                     "The I/O settings of pin %1!s! cannot be copied to its differential partner "
                                     "%2!s!/EFIOMGR_PAIR_SETTINGS_NOT_COPIED",
                                     from, to);
}

MSG_E* fiomgr_msg_pad_not_bonded(const char* pin, const char* pad) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PAD_NOT_BONDED,
                                     "Cannot place pin %1!s! on pad %2!s!: the pad is not bonded out/EFIOMGR_PAD_NOT_BONDED",
                                     pin, pad);
}

MSG_E* fiomgr_msg_pad_of_role(const char* pin, const char* pad, const char* role) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PAD_OF_ROLE,
                                     "Cannot place pin %1!s! on pad %2!s!: the pad is a %3!s! pad/EFIOMGR_PAD_OF_ROLE",
                                     pin, pad, role);
}

MSG_W* fiomgr_msg_dual_purpose_pad(const char* pin, const char* pad) {
    return fitcc_make_message<MSG_W>(FIOMGR_MSG_DUAL_PURPOSE_PAD,
                                     "Pin %1!s! uses dual-purpose programming pad %2!s!/WFIOMGR_DUAL_PURPOSE_PAD", pin,
                                     pad);
}

// `direction` is inserted as the word between "true differential" and "buffer".
MSG_E* fiomgr_msg_no_true_diff_buffer(const char* pin, const char* pad, const char* direction) {
    return fitcc_make_message<MSG_E>(
        FIOMGR_MSG_NO_TRUE_DIFF_BUFFER,
        "Cannot place differential pin %1!s! on pad %2!s!: the pad has no true differential %3!s! "
        "buffer/EFIOMGR_NO_TRUE_DIFF_BUFFER",
        pin, pad, direction);
}

// The output name, argument three, appears in the text before the pad, argument two, again because
// placeholders go by argument number.
MSG_E* fiomgr_msg_not_pseudo_diff_pair(const char* pin, const char* pad, const char* output) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_NOT_PSEUDO_DIFF_PAIR,
                                     "Cannot place pin %1!s! of pseudo-differential output %3!s! on pad %2!s!: the "
                                     "pads of the output are not the two pads of one pair, positive pad "
                                     "first/EFIOMGR_NOT_PSEUDO_DIFF_PAIR",
                                     pin, pad, output);
}

// `partner` is the pin being placed on `pad`, `pin` is the pin whose partner pad that is, and
// `other` is the pad name shown last.
MSG_E* fiomgr_msg_partner_on_other_pad(const char* partner, const char* pad, const char* pin, const char* other) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PARTNER_ON_OTHER_PAD,
                                     "Cannot place pin %1!s! on pad %2!s!, the partner pad of pin %3!s!: it is assigned "
                                     "to pad %4!s!/EFIOMGR_PARTNER_ON_OTHER_PAD",
                                     partner, pad, pin, other);
}

// `positive` names the pad whose pair has `pad` as its negative side.
MSG_E* fiomgr_msg_negative_pad_of_pair(const char* pin, const char* pad, const char* positive) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_NEGATIVE_PAD_OF_PAIR,
                                     "Cannot place pin %1!s! on pad %2!s!: the pad is the negative pad of another "
                                     "pair, the pair of pad %3!s!/EFIOMGR_NEGATIVE_PAD_OF_PAIR",
                                     pin, pad, positive);
}
