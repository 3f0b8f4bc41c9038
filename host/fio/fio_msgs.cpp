/*
 * Registers message 174000 as a warning when the program starts, through a static registrar over
 * two matching tables, and builds that message when asked.
 */
#include "host/fio/fio_msgs.h"

#include "host/fitcc/fitcc_msgs.h"

namespace {

const unsigned s_fio_msg_numbers[] = {FIO_MSG_DUMP_NOT_WRITTEN};
const MSG_POST_TYPE s_fio_msg_kinds[] = {MSG_POST_TYPE_WARNING};
const MSG_ID_REGISTRAR s_fio_msg_registrar(s_fio_msg_numbers, s_fio_msg_kinds,
                                           sizeof s_fio_msg_numbers / sizeof s_fio_msg_numbers[0]);

}  // namespace

MSG_W* fio_msg_dump_not_written(const char* name, const char* reason) {
    // When the message is suppressed, the caller gets a MSG_W_NULL in place of the formatted
    // warning, so it always receives an object.
    if (MSG_INDEX::get_default_index().is_suppressed(FIO_MSG_DUMP_NOT_WRITTEN)) return new MSG_W_NULL;
    return fitcc_make_message<MSG_W>(FIO_MSG_DUMP_NOT_WRITTEN,
                                     "Debug file %1!s! was not written: %2!s!/WFIO_DUMP_NOT_WRITTEN", name, reason);
}
