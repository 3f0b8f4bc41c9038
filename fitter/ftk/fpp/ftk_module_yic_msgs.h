// The partition module's message class. It has no numbered messages of its own, only
// the debug-message factories every message class shares.
#pragma once

#include "fitter/ftk/expert/ftk_msgs.h"

class MSG_FTK_MODULE_YIC : public FTK_MSG_CLASS {
public:
    MSG_FTK_MODULE_YIC() = delete;
};
