// The compiler utilities' own messages: netlist edits they refuse.
#pragma once

#include "host/msg/msg.h"

enum CUT_MSG_NUMBER : unsigned {
    CUT_MSG_CANNOT_CREATE_COMPLEMENT_PIN = 173000,
};

// "Cannot create the complementary pin of differential pin "<pin>": <reason>".
MSG_E* cut_msg_cannot_create_complement_pin(const char* pin, const char* reason);
