// The dump folder's own messages.
#pragma once

#include "host/msg/msg.h"

enum FIO_MSG_NUMBER : unsigned {
    FIO_MSG_DUMP_NOT_WRITTEN = 174000,
};

// "Debug file <name> was not written: <reason>".
MSG_W* fio_msg_dump_not_written(const char* name, const char* reason);
