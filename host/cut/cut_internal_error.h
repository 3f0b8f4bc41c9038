// Broken invariants of the compiler utilities' callers, reported by their condition's
// own text.
#pragma once

#include "host/msg/msg.h"

#define CUT_IE_UNLESS(CONDITION)                                                             \
    do {                                                                                     \
        if (!(CONDITION)) MSG_INTERNAL_ERROR::report(#CONDITION, "CUT", __FILE__, __LINE__); \
    } while (false)
