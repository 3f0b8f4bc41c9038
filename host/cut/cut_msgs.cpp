/*
 * Registers the one utility message number as an error kind at static initialisation and builds
 * that message with the pin name and the reason filled in.
 */
#include "host/cut/cut_msgs.h"

#include "host/fitcc/fitcc_msgs.h"

namespace {

const unsigned s_numbers[] = {CUT_MSG_CANNOT_CREATE_COMPLEMENT_PIN};
const MSG_POST_TYPE s_kinds[] = {MSG_POST_TYPE_ERROR};
const MSG_ID_REGISTRAR s_registrar(s_numbers, s_kinds, sizeof s_numbers / sizeof s_numbers[0]);

}  // namespace

MSG_E* cut_msg_cannot_create_complement_pin(const char* pin, const char* reason) {
    return fitcc_make_message<MSG_E>(
        CUT_MSG_CANNOT_CREATE_COMPLEMENT_PIN,
        "Cannot create the complementary pin of differential pin \"%1!s!\": %2!s!/ECUT_CANNOT_CREATE_COMPLEMENT_PIN", pin,
        reason);
}
