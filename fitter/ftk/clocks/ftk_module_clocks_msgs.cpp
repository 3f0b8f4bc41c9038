/*
 * Builds the clock module's error, info and warning messages. Each static factory looks up its
 * descriptor by number in s_msg_ftk_module_clocks through clocks_msg, then hands it to
 * ftk_msg_build_e, ftk_msg_build_i or ftk_msg_build_w along with its arguments in the order
 * received. The arguments fill the text's %1, %2, ... placeholders in that order, so a factory's
 * parameter order decides which value lands where, not the order the text reads in. Each factory's
 * builder matches its descriptor's post type: error to _e, info to _i, warning to _w. The
 * factories hold no state of their own and need no call order.
 */
#include "fitter/ftk/clocks/ftk_module_clocks_msgs.h"

namespace {

// consteval makes every lookup run while compiling, so finding a descriptor costs nothing at run
// time. A lookup that cannot be evaluated as a constant stops the build instead of failing later.
consteval const FTK_MSG_DESCRIPTOR* clocks_msg(unsigned number) {
    return ftk_msg_descriptor(s_msg_ftk_module_clocks, number);
}

}  // namespace

using CLOCKS_E = MSG_FTK_MODULE_CLOCKS::E;
using CLOCKS_I = MSG_FTK_MODULE_CLOCKS::I;
using CLOCKS_W = MSG_FTK_MODULE_CLOCKS::W;

MSG_E* CLOCKS_E::NO_CLKBUF(const char* clock_type) { return ftk_msg_build_e(clocks_msg(177000), clock_type); }
MSG_E* CLOCKS_E::INTERNAL_GLOBAL_LEIM_CONGESTION_TO_CLKBUF(const char* source, const char* clkbuf) {
    return ftk_msg_build_e(clocks_msg(177001), source, clkbuf);
}
MSG_E* CLOCKS_E::WRONG_CLOCK_REGION(const char* cell, const char* other) {
    return ftk_msg_build_e(clocks_msg(177002), cell, other);
}
// destination fills %1 and source fills %2, which is why the text's "from %2 to %1" reads source
// first.
MSG_E* CLOCKS_E::CLOCK_CONGESTION(const char* destination, const char* source) {
    return ftk_msg_build_e(clocks_msg(177003), destination, source);
}
MSG_E* CLOCKS_E::PLL_FEEDBACK_CLOCK_CONGESTION(const char* pll) { return ftk_msg_build_e(clocks_msg(177004), pll); }
// dest_atom is %2 and dest_port is %3. The text prints the port before the node, so keep this
// argument order even though it differs from the reading order.
MSG_E* CLOCKS_E::FTK_CLKBUF_DESTINATION_ASGN_OFF(const char* source, const char* dest_atom, const char* dest_port) {
    return ftk_msg_build_e(clocks_msg(177005), source, dest_atom, dest_port);
}
// Same placeholder layout as 177005: source, then the node as %2, then its input as %3.
MSG_E* CLOCKS_E::FTK_CORE_CLKBUF_DESTINATION_GLOBAL_OFF(const char* source, const char* dest_atom,
                                                        const char* dest_port) {
    return ftk_msg_build_e(clocks_msg(177006), source, dest_atom, dest_port);
}
MSG_E* CLOCKS_E::FTK_CANNOT_ROTATE_HSSI_REFCLK_PIN_ON_FPLL(const char* refclk_select) {
    return ftk_msg_build_e(clocks_msg(177010), refclk_select);
}
MSG_E* CLOCKS_E::CANNOT_FIND_COMPATIBLE_FPLL(const char* pll) { return ftk_msg_build_e(clocks_msg(177011), pll); }
MSG_E* CLOCKS_E::CONGESTED_PATH(const char* source, const char* destination) {
    return ftk_msg_build_e(clocks_msg(177012), source, destination);
}
MSG_E* CLOCKS_E::DEST_OUTSIDE_SRC_BBOX(const char* source, const char* destination) {
    return ftk_msg_build_e(clocks_msg(177013), source, destination);
}
MSG_E* CLOCKS_E::INVALID_PORT(const char* source, const char* destination) {
    return ftk_msg_build_e(clocks_msg(177014), source, destination);
}
MSG_E* CLOCKS_E::IMPOSSIBLE_PATH(const char* source, const char* destination) {
    return ftk_msg_build_e(clocks_msg(177015), source, destination);
}
MSG_E* CLOCKS_E::WRONG_PARTITION(const char* cell, const char* partition) {
    return ftk_msg_build_e(clocks_msg(177016), cell, partition);
}
MSG_E* CLOCKS_E::PR_DISALLOWED_GLOBAL_PROMOTION(const char* signal) {
    return ftk_msg_build_e(clocks_msg(177017), signal);
}
// Its text has no placeholders, so the descriptor is built with no arguments.
MSG_E* CLOCKS_E::PR_TOO_MANY_GLOBAL_SIGNALS() { return ftk_msg_build_e(clocks_msg(177018)); }
// All six values print as integers. The first four are the corners as (%1,%2) and (%3,%4),
// followed by used as %5 and allowed as %6.
MSG_E* CLOCKS_E::PR_TOO_MANY_GLOBAL_SIGNALS_SUB(int x0, int y0, int x1, int y1, int used, int allowed) {
    return ftk_msg_build_e(clocks_msg(177019), x0, y0, x1, y1, used, allowed);
}
MSG_E* CLOCKS_E::PLL_CLKIN_NOT_PLACED_IN_DEDICATED_INPUT(const char* refclk, const char* pll) {
    return ftk_msg_build_e(clocks_msg(177020), refclk, pll);
}
MSG_E* CLOCKS_E::ILLEGAL_EXTCLK_CLKBUF_ENA_REGISTER_MODE(const char* driver, const char* mode) {
    return ftk_msg_build_e(clocks_msg(177021), driver, mode);
}
MSG_E* CLOCKS_E::CLOCK_CONGESTION_REGION_OVERUSED(const char* region_type, int x1, int y1, int x2, int y2,
                                                  int available) {
    return ftk_msg_build_e(clocks_msg(177022), region_type, x1, y1, x2, y2, available);
}
// available fills %6 and used fills %7. With available 8 and used 5, the text reads "with 5 of 8
// available resources".
MSG_E* CLOCKS_E::CLOCK_CONGESTION_REGION_CONGESTED(const char* region_type, int x1, int y1, int x2, int y2,
                                                   int available, int used) {
    return ftk_msg_build_e(clocks_msg(177023), region_type, x1, y1, x2, y2, available, used);
}
// value prints as %2 and default_value as %5, both as integers, around the two names source and
// destination.
MSG_E* CLOCKS_E::HOP_BUDGET_TOO_SMALL(const char* setting, int value, const char* source, const char* destination,
                                      int default_value) {
    return ftk_msg_build_e(clocks_msg(177027), setting, value, source, destination, default_value);
}
MSG_E* CLOCKS_E::MERGING_OFF_NEEDS_SETTINGS(const char* setting, const char* settings) {
    return ftk_msg_build_e(clocks_msg(177028), setting, settings);
}

// Number 177008 is an info descriptor even though its neighbours in the number range are warnings,
// so it goes through the info builder.
MSG_I* CLOCKS_I::FTK_PLL_NAME(const char* pll) { return ftk_msg_build_i(clocks_msg(177008), pll); }
MSG_I* CLOCKS_I::CLOCK_CONGESTION_CLOCK_INFO(const char* kind, const char* node, const char* resource) {
    return ftk_msg_build_i(clocks_msg(177024), kind, node, resource);
}
MSG_I* CLOCKS_I::CLOCK_CONGESTION_CLOCK_DRIVING_INFO(const char* source, const char* destination) {
    return ftk_msg_build_i(clocks_msg(177025), source, destination);
}

MSG_E* CLOCKS_E::NO_PERIPHERY_CLOCK_REGIONS(const char* clock, const char* part) {
    return ftk_msg_build_e(clocks_msg(177026), clock, part);
}

// Both warnings pass only a location string into %1.
MSG_W* CLOCKS_W::FTK_MISSING_PLL_COMPENSATED_CLOCK(const char* location) {
    return ftk_msg_build_w(clocks_msg(177007), location);
}
MSG_W* CLOCKS_W::FTK_AMBIGUOUS_PLL_COMPENSATED_CLOCKS(const char* location) {
    return ftk_msg_build_w(clocks_msg(177009), location);
}
