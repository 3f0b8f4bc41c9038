// Broken invariants of the netlist's callers, reported by their condition's own text.
#pragma once

#include "host/msg/msg.h"

#define CDB_IE_UNLESS(CONDITION)                                                         \
    do {                                                                                \
        if (!(CONDITION)) MSG_INTERNAL_ERROR::report(#CONDITION, "CDB", __FILE__, __LINE__); \
    } while (false)
