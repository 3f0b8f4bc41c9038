#include "fitter/ftk/expert/ftk_main.h"

#include "host/msg/msg.h"

extern "C" bool ftk_execute(CMP_FACADE* facade) {
    (void)facade;
    // The fitter run needs the host's fitter environment, which is not built yet.
    msg_local_debug("FTK", 2, "%s", "ftk_execute: fitter run not available yet");
    return false;
}
