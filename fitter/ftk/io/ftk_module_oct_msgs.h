// The on-chip termination module's message class.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

// In the header so that the load-time registration reads the same table.
inline constexpr FTK_MSG_DESCRIPTOR s_msg_ftk_module_oct[] = {
    {182000, MSG_POST_TYPE_ERROR,
     "Design requires minimum of %1!d! OCT Calibration Blocks -- selected device contains only %2!d! OCT "
     "Calibration Block resources"
     "/EFTK_MODULE_OCT_OCT_CAL_BLOCK_LOCATIONS_EXCEEDED",
     FTK_MSG_CRITICAL_DEFAULT},
};

class MSG_FTK_MODULE_OCT : public FTK_MSG_CLASS {
public:
    MSG_FTK_MODULE_OCT() = delete;

    class E {
    public:
        static MSG_E* OCT_CAL_BLOCK_LOCATIONS_EXCEEDED(int required, int available);
    };
};
