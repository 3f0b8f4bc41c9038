// The I/O manager's own messages: why a pin cannot take a pad.
#pragma once

#include "host/msg/msg.h"

enum FIOMGR_MSG_NUMBER : unsigned {
    FIOMGR_MSG_NO_SUCH_PAD = 171000,
    FIOMGR_MSG_PAD_RESERVED = 171001,
    FIOMGR_MSG_PAD_IN_USE = 171002,
    FIOMGR_MSG_PAIR_SETTINGS_DIFFER = 171003,
    FIOMGR_MSG_PAIR_SETTINGS_NOT_COPIED = 171004,
};

// "Cannot place pin <pin> on pad <pad>: the device has no such pad".
MSG_E* fiomgr_msg_no_such_pad(const char* pin, int pad_id);
// "Cannot place pin <pin> on pad <pad>: the pad is reserved".
MSG_E* fiomgr_msg_pad_reserved(const char* pin, const char* pad);
// "Cannot place pin <pin> on pad <pad>: pin <other> uses it".
MSG_E* fiomgr_msg_pad_in_use(const char* pin, const char* pad, const char* other);
// "The I/O settings of pin <to> differ from those of its differential partner <from>".
MSG_E* fiomgr_msg_pair_settings_differ(const char* from, const char* to);
// "The I/O settings of pin <from> cannot be copied to its differential partner <to>".
MSG_E* fiomgr_msg_pair_settings_not_copied(const char* from, const char* to);
