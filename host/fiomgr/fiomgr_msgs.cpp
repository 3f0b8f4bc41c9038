#include "host/fiomgr/fiomgr_msgs.h"

#include "host/fitcc/fitcc_msgs.h"

namespace {

const unsigned s_numbers[] = {FIOMGR_MSG_NO_SUCH_PAD, FIOMGR_MSG_PAD_RESERVED, FIOMGR_MSG_PAD_IN_USE,
                              FIOMGR_MSG_PAIR_SETTINGS_DIFFER, FIOMGR_MSG_PAIR_SETTINGS_NOT_COPIED};
const MSG_POST_TYPE s_kinds[] = {MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR,
                                 MSG_POST_TYPE_ERROR};
const MSG_ID_REGISTRAR s_registrar(s_numbers, s_kinds, sizeof s_numbers / sizeof s_numbers[0]);

}  // namespace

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

MSG_E* fiomgr_msg_pad_in_use(const char* pin, const char* pad, const char* other) {
    return fitcc_make_message<MSG_E>(FIOMGR_MSG_PAD_IN_USE,
                                     "Cannot place pin %1!s! on pad %2!s!: pin %3!s! uses it/EFIOMGR_PAD_IN_USE", pin,
                                     pad, other);
}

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
