/*
 * Builds the LVDS module's error messages. Each function looks up one entry of
 * s_msg_ftk_module_lvds by its numeric id through ftk_msg_descriptor and hands it to
 * ftk_msg_build_e. The arguments are passed in the order they fill the entry's %1, %2, …
 * placeholders. No function keeps state, so the result depends only on the table and the
 * arguments. An id that is missing from the table cannot be caught here, so each id must match one
 * descriptor in the header.
 */
#include "fitter/ftk/lvds/ftk_module_lvds_msgs.h"

MSG_E* MSG_FTK_MODULE_LVDS::E::PLL_COMPENSATE_FOR_ONLY_ONE_LVDS_CLOCK_TREE(const char* pll_type, const char* pll,
                                                                          const char* clock_tree_type) {
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_lvds, 180000), pll_type, pll, clock_tree_type);
}

MSG_E* MSG_FTK_MODULE_LVDS::E::LVDS_CLOCK_TREE_DRIVING_TOO_MANY_LVDS_SERDES_CHANNELS(const char* channel_type,
                                                                                    const char* channel,
                                                                                    const char* clock_tree_type) {
    // channel_type and channel name the cell that could not be placed; clock_tree_type names the
    // tree that is already full.
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_lvds, 180001), channel_type, channel,
                           clock_tree_type);
}

MSG_E* MSG_FTK_MODULE_LVDS::E::LVDS_CLOCK_TREE_DRIVEN_BY_TOO_MANY_CLOCK_PAIRS(const char* output_type,
                                                                             const char* output,
                                                                             const char* clock_tree_type, int pairs) {
    // pairs is the only integer argument; it fills the %4!d! placeholder and reports the limit
    // that was reached.
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_lvds, 180002), output_type, output, clock_tree_type,
                           pairs);
}

MSG_E* MSG_FTK_MODULE_LVDS::E::DPA_CLOCK_TREE_DRIVEN_BY_OVERLAPPING_DPA_GROUPS(const char* receiver_type,
                                                                              const char* receiver) {
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_lvds, 180003), receiver_type, receiver);
}

MSG_E* MSG_FTK_MODULE_LVDS::E::DPA_RECEIVER_WITHOUT_DATA_RATE(const char* receiver, const char* counter) {
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_lvds, 180004), receiver, counter);
}

MSG_E* MSG_FTK_MODULE_LVDS::E::DPA_ATOMS_NOT_MERGEABLE(const char* receiver, const char* other, const char* block) {
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_lvds, 180005), receiver, other, block);
}
