// The DSP merge rules of the Dralen and Mirtel families.
#pragma once

#include "fitter/ftk/logic/ftk_mac_merge_util_tk.h"

class FTK_EXPORT FTK_YDSP_MERGE_UTIL_DRALEN : public FTK_YDSP_MERGE_UTIL_BASE {
public:
    MEM_CLASS_NEW_DELETE(FTK_YDSP_MERGE_UTIL_DRALEN)
    explicit FTK_YDSP_MERGE_UTIL_DRALEN(FITCC_ENV* env);
};
