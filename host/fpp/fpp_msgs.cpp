/*
 * Registers the placer's two message numbers as errors when the program starts, and builds each
 * message from its format text, whose %1!s! and %2!s! take the cell and then the reason or module.
 */
#include "host/fpp/fpp_msgs.h"

#include "host/fitcc/fitcc_msgs.h"

namespace {

const unsigned s_numbers[] = {FPP_MSG_CANNOT_PLACE_CELL, FPP_MSG_MODULE_REFUSED_LOCATIONS};
const MSG_POST_TYPE s_kinds[] = {MSG_POST_TYPE_ERROR, MSG_POST_TYPE_ERROR};
const MSG_ID_REGISTRAR s_registrar(s_numbers, s_kinds, sizeof s_numbers / sizeof s_numbers[0]);

}  // namespace

MSG_E* fpp_msg_cannot_place_cell(const char* cell, const char* reason) {
    return fitcc_make_message<MSG_E>(FPP_MSG_CANNOT_PLACE_CELL, "Cannot place %1!s!: %2!s!/EFPP_CANNOT_PLACE_CELL",
                                     cell, reason);
}

MSG_E* fpp_msg_module_refused_locations(const char* cell, const char* module) {
    return fitcc_make_message<MSG_E>(
        FPP_MSG_MODULE_REFUSED_LOCATIONS,
        "Cannot place %1!s!: module %2!s! refused every location offered to it/EFPP_MODULE_REFUSED_LOCATIONS", cell,
        module);
}
