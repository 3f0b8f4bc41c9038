// The I/O manager's own messages: why a pin cannot take a pad.
#pragma once

#include "host/msg/msg.h"

enum FIOMGR_MSG_NUMBER : unsigned {
    FIOMGR_MSG_NO_SUCH_PAD = 171000,
    FIOMGR_MSG_PAD_RESERVED = 171001,
    FIOMGR_MSG_PAD_IN_USE = 171002,
    FIOMGR_MSG_PAIR_SETTINGS_DIFFER = 171003,
    FIOMGR_MSG_PAIR_SETTINGS_NOT_COPIED = 171004,
    FIOMGR_MSG_PAD_NOT_BONDED = 171005,
    FIOMGR_MSG_PAD_OF_ROLE = 171006,
    FIOMGR_MSG_DUAL_PURPOSE_PAD = 171007,
    FIOMGR_MSG_NO_TRUE_DIFF_BUFFER = 171008,
    FIOMGR_MSG_NOT_PSEUDO_DIFF_PAIR = 171009,
    FIOMGR_MSG_PARTNER_ON_OTHER_PAD = 171010,
    FIOMGR_MSG_NEGATIVE_PAD_OF_PAIR = 171011,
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
// "Cannot place pin <pin> on pad <pad>: the pad is not bonded out".
MSG_E* fiomgr_msg_pad_not_bonded(const char* pin, const char* pad);
// "Cannot place pin <pin> on pad <pad>: the pad is a <role> pad" (JTAG, programming).
MSG_E* fiomgr_msg_pad_of_role(const char* pin, const char* pad, const char* role);
// A warning: "Pin <pin> uses dual-purpose programming pad <pad>".
MSG_W* fiomgr_msg_dual_purpose_pad(const char* pin, const char* pad);
// "Cannot place differential pin <pin> on pad <pad>: the pad has no true differential
// <direction> buffer".
MSG_E* fiomgr_msg_no_true_diff_buffer(const char* pin, const char* pad, const char* direction);
// "Cannot place pin <pin> of pseudo-differential output <output> on pad <pad>: ...".
MSG_E* fiomgr_msg_not_pseudo_diff_pair(const char* pin, const char* pad, const char* output);
// "Cannot place pin <partner> on pad <pad>, the partner pad of pin <pin>: it is assigned to pad <other>".
MSG_E* fiomgr_msg_partner_on_other_pad(const char* partner, const char* pad, const char* pin, const char* other);
// "Cannot place pin <pin> on pad <pad>: the pad is the negative pad of another pair, the
// pair of pad <positive>".
MSG_E* fiomgr_msg_negative_pad_of_pair(const char* pin, const char* pad, const char* positive);
