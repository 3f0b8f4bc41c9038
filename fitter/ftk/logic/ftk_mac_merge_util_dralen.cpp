#include "fitter/ftk/logic/ftk_mac_merge_util_dralen.h"

namespace {

// The third type repeats the 18x18 full mode and is never chosen: the first match wins.
const FTK_YDSP_MERGE_FAMILY_TABLE s_dralen_table = {
    {2, 3, 2}, {1, 1, 1}, {2, 0, 2}, false, false, "merge_mode == CDB_MAC_MODE_M18X18_FULL",
};

}  // namespace

FTK_YDSP_MERGE_UTIL_DRALEN::FTK_YDSP_MERGE_UTIL_DRALEN(FITCC_ENV* env)
    : FTK_YDSP_MERGE_UTIL_BASE(env, s_dralen_table) {}
