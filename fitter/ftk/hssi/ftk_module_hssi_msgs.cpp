/*
 * Builds the transceiver module's error, info and warning messages. Each factory looks up the
 * descriptor with its fixed number in the transceiver message table. It then hands its arguments,
 * in placeholder order, to the builder matching the message's severity. Callers get back the built
 * message object to post.
 */
#include "fitter/ftk/hssi/ftk_module_hssi_msgs.h"

namespace {

// consteval forces each lookup to be evaluated during compilation, so a factory does no table
// search when it is called.
consteval const FTK_MSG_DESCRIPTOR* ftk_hssi_msg(unsigned number) {
    return ftk_msg_descriptor(s_msg_ftk_module_hssi, number);
}

}  // namespace

// The arguments fill %1, %2 and %3 in order. For example, required 10, a block type name and
// available 8 produce "Design requires 10 ... the 8 locations available".
MSG_E* MSG_FTK_MODULE_HSSI::E::BLOCK_CAPACITY_EXCEEDED(int required, const char* block_type, int available) {
    return ftk_msg_build_e(ftk_hssi_msg(178000), required, block_type, available);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::X1_CLOCK_NO_ROUTE(const char* source, const char* destination) {
    return ftk_msg_build_e(ftk_hssi_msg(178001), source, destination);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::REF_IQCLK_NO_ROUTE(const char* source, const char* destination) {
    return ftk_msg_build_e(ftk_hssi_msg(178002), source, destination);
}
// The transmitter fills %1 and the receiver fills %2 of the duplex message.
MSG_E* MSG_FTK_MODULE_HSSI::E::DUPLEX_NO_ROUTE(const char* transmitter, const char* receiver) {
    return ftk_msg_build_e(ftk_hssi_msg(178003), transmitter, receiver);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::BONDING_CLK_NO_ROUTE(const char* cell) {
    return ftk_msg_build_e(ftk_hssi_msg(178004), cell);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::CP_BONDING_NO_ROUTE_ONE_ARG(const char* cell) {
    return ftk_msg_build_e(ftk_hssi_msg(178005), cell);
}
// The two-argument form of the control-plane bonding error. It names both cells where the
// one-argument form names a single cell.
MSG_E* MSG_FTK_MODULE_HSSI::E::CP_BONDING_NO_ROUTE_TWO_ARGS(const char* cell1, const char* cell2) {
    return ftk_msg_build_e(ftk_hssi_msg(178006), cell1, cell2);
}
// cell, requirement and value fill %1, %2 and %3; the text reads "the %2 requirement of %3".
MSG_E* MSG_FTK_MODULE_HSSI::E::POWER_REQUIREMENT_NOT_MET(const char* cell, const char* requirement,
                                                         const char* value) {
    return ftk_msg_build_e(ftk_hssi_msg(178007), cell, requirement, value);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::PLL_REFCLK_ILLEGAL_SOURCE(const char* source, const char* destination) {
    return ftk_msg_build_e(ftk_hssi_msg(178008), source, destination);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::CVP_HIP_NOT_AVAILABLE(const char* cell) {
    return ftk_msg_build_e(ftk_hssi_msg(178010), cell);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::FTK_CANNOT_MERGE_SNMM_ATOMS(const char* location_type) {
    return ftk_msg_build_e(ftk_hssi_msg(178013), location_type);
}
// Takes no arguments, because the message text has no placeholders.
MSG_E* MSG_FTK_MODULE_HSSI::E::FTK_YIC_CANNOT_MERGE_ACROSS_PARTITIONS() {
    return ftk_msg_build_e(ftk_hssi_msg(178014));
}
// The four strings fill %1 to %4 in order: first channel, its location, last channel, its
// location.
MSG_E* MSG_FTK_MODULE_HSSI::E::FTK_10G_CANNOT_COMPUTE_COMP_CNT(const char* first_channel, const char* first_location,
                                                               const char* last_channel, const char* last_location) {
    return ftk_msg_build_e(ftk_hssi_msg(178015), first_channel, first_location, last_channel, last_location);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::ROUTE_FROM_HSSI_REFCLK_TO_GCLK_QCLK_WILL_USE_NON_FUNCTIONAL_IQCLK_NETWORK(
    const char* source_contents, const char* destination_contents) {
    return ftk_msg_build_e(ftk_hssi_msg(178017), source_contents, destination_contents);
}
// Takes no arguments; like 178014, the text has no placeholders.
MSG_E* MSG_FTK_MODULE_HSSI::E::ENFORCE_CONTIGUITY_OF_BONDED_CHANNELS() {
    return ftk_msg_build_e(ftk_hssi_msg(178018));
}

// Info messages go through ftk_msg_build_i. Numbers are not grouped by severity, since 178011 sits
// among the error numbers.
MSG_I* MSG_FTK_MODULE_HSSI::I::CELL_LOCATION(const char* cell, const char* location) {
    return ftk_msg_build_i(ftk_hssi_msg(178011), cell, location);
}
// The atom string is passed as the whole message text, because the format is only %1!s!.
MSG_I* MSG_FTK_MODULE_HSSI::I::REPRESENTATIVE_ATOM_IN_DISCONTIGUOUS_BONDED_CHANNEL_GROUP(const char* atom) {
    return ftk_msg_build_i(ftk_hssi_msg(178019), atom);
}
// Numbers need not follow source order; 178020 is defined after the info factories.
MSG_E* MSG_FTK_MODULE_HSSI::E::NO_BLOCK_OF_ATOM_TYPE(const char* atom, const char* atom_type, const char* part,
                                                     const char* block_type) {
    return ftk_msg_build_e(ftk_hssi_msg(178020), atom, atom_type, part, block_type);
}
MSG_E* MSG_FTK_MODULE_HSSI::E::REFCLK_DIVIDER_NOT_FED_BY_PIN(const char* divider, const char* pin) {
    return ftk_msg_build_e(ftk_hssi_msg(178021), divider, pin);
}

// pcs_kind, atom and reason fill %1 to %3 of the core clock warning.
MSG_W* MSG_FTK_MODULE_HSSI::W::FTK_CORECLK_CONNECTION_LEGALITY_CHECK(const char* pcs_kind, const char* atom,
                                                                     const char* reason) {
    return ftk_msg_build_w(ftk_hssi_msg(178012), pcs_kind, atom, reason);
}
// x and y fill the integer placeholders %2!d! and %3!d!, shown as a coordinate pair in angle
// brackets.
MSG_W* MSG_FTK_MODULE_HSSI::W::FTK_LC_PLL_PLACED_ON_EVEN_LOCALATION(const char* pll, int x, int y) {
    return ftk_msg_build_w(ftk_hssi_msg(178016), pll, x, y);
}
