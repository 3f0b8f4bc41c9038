/*
 * Defines the factories of MSG_FTK_MODULE_MINT. Each one gets its descriptor from
 * s_msg_ftk_module_mint by message number and passes it, with its own arguments in declaration
 * order, to ftk_msg_build_e, ftk_msg_build_i or ftk_msg_build_w. Arguments fill the numbered
 * placeholders of the descriptor's text by position, so reordering a factory's parameters without
 * its format string swaps the values in the posted text. Each !s! placeholder takes a const char*
 * and each !d! an int, and every factory's parameter types keep in step with them. Every number a
 * factory uses has, in the table, the post type its builder names: error for E, info for I,
 * warning for W.
 */
#include "fitter/ftk/mint/ftk_module_mint_msgs.h"

namespace {

// Being consteval, every call is evaluated during compilation, so number must be a constant
// expression and each factory's descriptor pointer is settled at build time rather than computed
// when the message is posted.
consteval const FTK_MSG_DESCRIPTOR* mint_msg(unsigned number) {
    return ftk_msg_descriptor(s_msg_ftk_module_mint, number);
}

}  // namespace

using MINT_E = MSG_FTK_MODULE_MINT::E;
using MINT_I = MSG_FTK_MODULE_MINT::I;
using MINT_W = MSG_FTK_MODULE_MINT::W;

// Worked example: DQS_FANOUT_EXCEEDS_LIMIT("dqs0", 12, 10) posts "DQS I/O pin "dqs0" feeds 12 DQ
// I/O pins -- the maximum allowed fanout of 10 DQ I/O pins has been exceeded"; the factory does
// not compare the two counts.
MSG_E* MINT_E::DQS_FANOUT_EXCEEDS_LIMIT(const char* dqs_pad, int dq_pads, int limit) {
    return ftk_msg_build_e(mint_msg(181001), dqs_pad, dq_pads, limit);
}
MSG_E* MINT_E::DQ_GROUP_SIZE_EXCEEDED(const char* dqs_pad, const char* mode) {
    return ftk_msg_build_e(mint_msg(181002), dqs_pad, mode);
}
// The eight counts go in used/allowed pairs after the mode. Worked example: ("x8", 12, 11, 10, 9,
// 0, 0, 1, 0) prints "(12/11) total I/Os, (10/9) DQ I/Os, (0/0) differential input DQ I/Os, and
// (1/0) differential output DQ I/Os".
MSG_E* MINT_E::DQ_GROUP_SIZE_EXCEEDED_SUBMSG(const char* mode, int ios_used, int ios_allowed, int dq_used,
                                             int dq_allowed, int diff_in_used, int diff_in_allowed, int diff_out_used,
                                             int diff_out_allowed) {
    return ftk_msg_build_e(mint_msg(181003), mode, ios_used, ios_allowed, dq_used, dq_allowed, diff_in_used,
                           diff_in_allowed, diff_out_used, diff_out_allowed);
}
MSG_E* MINT_E::DQS_HAS_DIFFERENTIAL_IO_STANDARD_WITHOUT_NDQS(const char* dqs_pad, const char* io_std) {
    return ftk_msg_build_e(mint_msg(181004), dqs_pad, io_std);
}
MSG_E* MINT_E::DQS_HAS_DIFFERENT_IO_STANDARD_FROM_NDQS(const char* dqs_pad, const char* dqs_io_std,
                                                       const char* ndqs_pad, const char* ndqs_io_std) {
    return ftk_msg_build_e(mint_msg(181005), dqs_pad, dqs_io_std, ndqs_pad, ndqs_io_std);
}
MSG_E* MINT_E::DQS_HAS_NDQS_WITH_SINGLE_ENDED_IO_STANDARD(const char* dqs_pad, const char* ndqs_pad,
                                                          const char* dqs_io_std) {
    return ftk_msg_build_e(mint_msg(181006), dqs_pad, ndqs_pad, dqs_io_std);
}
MSG_E* MINT_E::PINS_IN_DQS_GROUP_HAVE_INCOMPATIBLE_VOLTAGE_STANDARDS(const char* dqs_pad) {
    return ftk_msg_build_e(mint_msg(181007), dqs_pad);
}
MSG_E* MINT_E::MISMATCHED_OCT_CALIBRATION_ID(const char* dqs_pad) {
    return ftk_msg_build_e(mint_msg(181011), dqs_pad);
}
// This factory and the next two share one shape, the required count as %1 and the available count
// as %2. For example, DLL_NUM_EXCEEDED(5, 4) reads "Design requires 5 delay locked loop (DLLs) --
// device can contain maximum of 4 DLLs".
MSG_E* MINT_E::DLL_NUM_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(mint_msg(181013), required, available);
}
MSG_E* MINT_E::DQS_NUM_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(mint_msg(181014), required, available);
}
MSG_E* MINT_E::DQSB_NUM_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(mint_msg(181015), required, available);
}
// Takes no available count, because the text says the device supports no nDQS pins at all rather
// than too few.
MSG_E* MINT_E::DQSB_UNAVAILABLE(int required) { return ftk_msg_build_e(mint_msg(181016), required); }
// The mode fills %3, which appears twice. Worked example: (10, 8, "x8") reads "Design requires 10
// x8 DQS I/O pins -- selected device cannot contain more than 8 x8 DQS I/O pins".
MSG_E* MINT_E::DQS_XN_NUM_EXCEEDED(int required, int available, const char* mode) {
    return ftk_msg_build_e(mint_msg(181017), required, available, mode);
}
MSG_E* MINT_E::DQS_X4_MUX_NUM_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(mint_msg(181019), required, available);
}
MSG_E* MINT_E::DLL_CELL_UNPLACEABLE_TO_DUE_TO_INCOMPATIBLE_DQS_LOCATION_CONSTRAINT(const char* dll,
                                                                                  const char* location,
                                                                                  const char* dqs_pad) {
    return ftk_msg_build_e(mint_msg(181021), dll, location, dqs_pad);
}
// Takes no arguments because its text is fixed. The two submessage factories below carry, per
// cell, either its location or the fact that it found none.
MSG_E* MINT_E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP() { return ftk_msg_build_e(mint_msg(181023)); }
MSG_E* MINT_E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE1(const char* cell, const char* location) {
    return ftk_msg_build_e(mint_msg(181024), cell, location);
}
MSG_E* MINT_E::CANNOT_SATISFY_LINK_BETWEEN_DLL_LDC_AND_DQ_GROUP_SUBMESSAGE2(const char* cell) {
    return ftk_msg_build_e(mint_msg(181025), cell);
}
MSG_E* MINT_E::CANNOT_FIND_DQS_GROUP_LOCATIONS(const char* mode, const char* group) {
    return ftk_msg_build_e(mint_msg(181026), mode, group);
}
MSG_E* MINT_E::DQSBUS_CANNOT_DRIVE_IO(const char* mode, const char* source, const char* destination) {
    return ftk_msg_build_e(mint_msg(181027), mode, source, destination);
}
MSG_E* MINT_E::DQS_IO_LOCATION_CANNOT_DRIVE_DQSBUS(const char* pad, const char* mode, const char* bus_kind) {
    return ftk_msg_build_e(mint_msg(181028), pad, mode, bus_kind);
}
MSG_E* MINT_E::DQ_DRIVEN_BY_TOO_MANY_DQSBUS_SIGNALS(const char* dq_pad) {
    return ftk_msg_build_e(mint_msg(181030), dq_pad);
}
MSG_E* MINT_E::DQS_CPS_UNCATEGORIZED_ERROR(const char* dqs_pad, const char* primitive_kind) {
    return ftk_msg_build_e(mint_msg(181031), dqs_pad, primitive_kind);
}
MSG_E* MINT_E::DQS_ASSIGNMENTS_INVALID() { return ftk_msg_build_e(mint_msg(181035)); }
MSG_E* MINT_E::DQS_ASSIGNMENTS_INVALID_TARGET_NOT_AN_IO(const char* atom) {
    return ftk_msg_build_e(mint_msg(181036), atom);
}
MSG_E* MINT_E::DQS_ASSIGNMENTS_INCONSISTENT_FOR_IO(const char* pin) { return ftk_msg_build_e(mint_msg(181037), pin); }
MSG_E* MINT_E::DQS_ASSIGNMENT_INVALID_VALUE() { return ftk_msg_build_e(mint_msg(181038)); }
// oport fills "Output port %1", and atom_kind and atom name the source atom. Each illegal
// destination has its own text in the _SUBMSG factory that follows.
MSG_E* MINT_E::DQS_PHYCLK_UNCATEGORIZED_DST(const char* oport, const char* atom_kind, const char* atom) {
    return ftk_msg_build_e(mint_msg(181043), oport, atom_kind, atom);
}
MSG_E* MINT_E::DQS_PHYCLK_UNCATEGORIZED_DST_SUBMSG(const char* atom_kind, const char* atom) {
    return ftk_msg_build_e(mint_msg(181044), atom_kind, atom);
}
MSG_E* MINT_E::X4_GROUPS_NOT_SUPPORTED_ERROR(const char* dqs_pad) {
    return ftk_msg_build_e(mint_msg(181045), dqs_pad);
}
MSG_E* MINT_E::DQ_GROUP_CANT_MERGE_MESSAGE(const char* io, const char* dqs_pad) {
    return ftk_msg_build_e(mint_msg(181048), io, dqs_pad);
}
MSG_E* MINT_E::DQ_GROUP_SIZE_EXCEEDED_2(const char* io, const char* mode) {
    return ftk_msg_build_e(mint_msg(181049), io, mode);
}
MSG_E* MINT_E::LDC_MERGE_CONFLICT_NO_DLL() { return ftk_msg_build_e(mint_msg(181050)); }
MSG_E* MINT_E::TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR(const char* dqs_pad) {
    return ftk_msg_build_e(mint_msg(181051), dqs_pad);
}
MSG_E* MINT_E::TK_G3_MEMIP_ES_ILLEGAL_PIN_LOCATION_ERROR_SUB(const char* pin, const char* location) {
    return ftk_msg_build_e(mint_msg(181052), pin, location);
}
MSG_E* MINT_E::NO_BLOCK_OF_ATOM_TYPE(const char* atom, const char* atom_type, const char* part,
                                     const char* block_type) {
    return ftk_msg_build_e(mint_msg(181053), atom, atom_type, part, block_type);
}
// Worked example: (3, 1, "phy0", "ioA", "ioB") reads "Bit 3 of output 1 of the hard PHY phy0
// drives both ioA and ioB, which lead to different pins", followed by the fixed advice.
MSG_E* MINT_E::HPHY_BIT_TO_TWO_PINS(int bit, int port, const char* phy, const char* first, const char* second) {
    return ftk_msg_build_e(mint_msg(181054), bit, port, phy, first, second);
}
MSG_E* MINT_E::PHY_CLK_NETWORK_WITHOUT_CHAINS(const char* part) { return ftk_msg_build_e(mint_msg(181055), part); }
// Worked example: ("hops_max", 2, "src", "dst", 4) reads "Setting hops_max has the value 2, too
// few routing hops for src to reach dst. Raise it, or remove it to use its default of 4".
MSG_E* MINT_E::HOP_BUDGET_TOO_SMALL(const char* setting, int value, const char* source, const char* destination,
                                    int default_value) {
    return ftk_msg_build_e(mint_msg(181056), setting, value, source, destination, default_value);
}
MSG_E* MINT_E::HPHY_DQ_PIN_WITHOUT_GROUP(int bit, const char* phy, const char* pin) {
    return ftk_msg_build_e(mint_msg(181057), bit, phy, pin);
}
MSG_E* MINT_E::DQS_LOGIC_WITHOUT_GROUP(const char* atom) { return ftk_msg_build_e(mint_msg(181058), atom); }

// The info factories go through ftk_msg_build_i. Here role is %1 but the text prints it after the
// pad, so the arguments' order differs from the order they are read in.
MSG_I* MINT_I::IO_CELL_HAS_IO_STANDARD(const char* role, const char* pad, const char* io_std) {
    return ftk_msg_build_i(mint_msg(181010), role, pad, io_std);
}
// Same argument shape as IO_CELL_HAS_IO_STANDARD, with control_block in place of the standard,
// giving the OCT block one pin of a DQS group uses.
MSG_I* MINT_I::IO_CELL_HAS_OCT_CAL_ID(const char* role, const char* pad, const char* control_block) {
    return ftk_msg_build_i(mint_msg(181012), role, pad, control_block);
}
MSG_I* MINT_I::CELL_PLACED_TO_LOCATION_SUBMSG(const char* cell, const char* location) {
    return ftk_msg_build_i(mint_msg(181029), cell, location);
}
MSG_I* MINT_I::DQS_CPS_TYPE_INFO(const char* primitive_kind, const char* primitive, const char* type) {
    return ftk_msg_build_i(mint_msg(181033), primitive_kind, primitive, type);
}
MSG_I* MINT_I::DQS_CPS_TYPE_INFO_UNCATEGORIZED(const char* primitive_kind, const char* primitive) {
    return ftk_msg_build_i(mint_msg(181034), primitive_kind, primitive);
}
MSG_I* MINT_I::DQS_ASSIGNMENT_WITH_VALUE_INFO(const char* assignment, const char* source, const char* target,
                                              int value) {
    return ftk_msg_build_i(mint_msg(181040), assignment, source, target, value);
}
// ios is printed as the group's I/O count. The submessage below names one I/O per call, so listing
// a group's n members takes n calls.
MSG_I* MINT_I::DQ_GROUP_INFO_MSG(const char* dqs_pad, int ios) { return ftk_msg_build_i(mint_msg(181046), dqs_pad, ios); }
MSG_I* MINT_I::DQ_GROUP_INFO_SUBMSG(const char* io, const char* dqs_pad) {
    return ftk_msg_build_i(mint_msg(181047), io, dqs_pad);
}

// The only warning in the module, and so the only caller of ftk_msg_build_w here; it names the
// group by its DQS pad alone.
MSG_W* MINT_W::DQ_IOS_OF_DQS_IO_DIFF_IO_STANDARDS(const char* dqs_pad) {
    return ftk_msg_build_w(mint_msg(181009), dqs_pad);
}
