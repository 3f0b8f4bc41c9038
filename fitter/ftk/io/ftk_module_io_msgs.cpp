#include "fitter/ftk/io/ftk_module_io_msgs.h"

namespace {

// consteval makes every lookup a compile-time evaluation, so the number must be a constant
// expression equal to a descriptor's first field in s_msg_ftk_module_io.
consteval const FTK_MSG_DESCRIPTOR* io_msg(unsigned number) {
    return ftk_msg_descriptor(s_msg_ftk_module_io, number);
}

}  // namespace

MSG_E* MSG_FTK_MODULE_IO::E::NUM_USER_IO_CAPACITY_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(io_msg(179000), required, available);
}
MSG_E* MSG_FTK_MODULE_IO::E::NUM_HSSI_IO_CAPACITY_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(io_msg(179003), required, available);
}
MSG_E* MSG_FTK_MODULE_IO::E::NUM_HSSI_REFCLK_IO_CAPACITY_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(io_msg(179004), required, available);
}
MSG_E* MSG_FTK_MODULE_IO::E::NUM_PROGRAMMING_IO_CAPACITY_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(io_msg(179005), required, available);
}
MSG_E* MSG_FTK_MODULE_IO::E::NUM_JTAG_IO_CAPACITY_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(io_msg(179006), required, available);
}
MSG_E* MSG_FTK_MODULE_IO::E::NOT_ENOUGH_OF_IO_SUBCOMPONENT(const char* subcomponent) {
    return ftk_msg_build_e(io_msg(179007), subcomponent);
}
MSG_E* MSG_FTK_MODULE_IO::E::INCOMPATIBLE_IO_VOLTAGE(const char* supply, const char* voltage) {
    return ftk_msg_build_e(io_msg(179008), supply, voltage);
}
MSG_E* MSG_FTK_MODULE_IO::E::INCOMPATIBLE_IO_STANDARD(const char* io_std) {
    return ftk_msg_build_e(io_msg(179009), io_std);
}

// The pre-placement check attaches both sub-messages to NUM_USER_IO_CAPACITY_EXCEEDED. There,
// required, normal and programming are the total, GPIO and dual-purpose design counts.
MSG_I* MSG_FTK_MODULE_IO::I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG1(int required, int normal, int programming) {
    return ftk_msg_build_i(io_msg(179001), required, normal, programming);
}
MSG_I* MSG_FTK_MODULE_IO::I::NUM_USER_IO_CAPACITY_EXCEEDED_SUBMSG2(int available, int general_purpose,
                                                                   int dual_purpose) {
    return ftk_msg_build_i(io_msg(179002), available, general_purpose, dual_purpose);
}
MSG_I* MSG_FTK_MODULE_IO::I::CLK_REFCLK_IO_PLACEMENT_MSG(const char* refclk_io, const char* location) {
    return ftk_msg_build_i(io_msg(179012), refclk_io, location);
}
MSG_I* MSG_FTK_MODULE_IO::I::CLKBUF_PLACEMENT_MSG(const char* clkbuf, const char* location) {
    return ftk_msg_build_i(io_msg(179013), clkbuf, location);
}

MSG_W* MSG_FTK_MODULE_IO::W::CLK_REFCLK_IO_NOT_PLACED_AT_DEDICATED_REFCLOCK_LOC_WARNING(const char* clock) {
    return ftk_msg_build_w(io_msg(179010), clock);
}
MSG_W* MSG_FTK_MODULE_IO::W::CLK_REFCLK_IO_ROUTED_THROUGH_CORE_ROUTING_WARNING(const char* clock) {
    return ftk_msg_build_w(io_msg(179011), clock);
}
