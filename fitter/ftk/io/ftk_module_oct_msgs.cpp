/*
 * Builds the calibration-block shortage error from the descriptor table, filling in the required
 * and available counts.
 */
#include "fitter/ftk/io/ftk_module_oct_msgs.h"

MSG_E* MSG_FTK_MODULE_OCT::E::OCT_CAL_BLOCK_LOCATIONS_EXCEEDED(int required, int available) {
    return ftk_msg_build_e(ftk_msg_descriptor(s_msg_ftk_module_oct, 182000), required, available);
}
