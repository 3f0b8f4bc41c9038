// The periphery placer's own messages: why a cell was left without a location when no
// module explained it.
#pragma once

#include "host/msg/msg.h"

enum FPP_MSG_NUMBER : unsigned {
    FPP_MSG_CANNOT_PLACE_CELL = 172000,
    FPP_MSG_MODULE_REFUSED_LOCATIONS = 172001,
};

// "Cannot place <cell>: <reason>".
MSG_E* fpp_msg_cannot_place_cell(const char* cell, const char* reason);
// "Cannot place <cell>: module <module> refused every location offered to it".
MSG_E* fpp_msg_module_refused_locations(const char* cell, const char* module);
