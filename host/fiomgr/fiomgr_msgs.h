// The I/O manager's own messages: why a pin cannot take a pad.
#pragma once

#include "host/msg/msg.h"

enum FIOMGR_MSG_NUMBER : unsigned {
    FIOMGR_MSG_NO_SUCH_PAD = 171000,
    FIOMGR_MSG_PAD_RESERVED = 171001,
    FIOMGR_MSG_PAD_IN_USE = 171002,
};

// "Cannot place pin <pin> on pad <pad>: the device has no such pad".
MSG_E* fiomgr_msg_no_such_pad(const char* pin, int pad_id);
// "Cannot place pin <pin> on pad <pad>: the pad is reserved".
MSG_E* fiomgr_msg_pad_reserved(const char* pin, const char* pad);
// "Cannot place pin <pin> on pad <pad>: pin <other> uses it".
MSG_E* fiomgr_msg_pad_in_use(const char* pin, const char* pad, const char* other);
