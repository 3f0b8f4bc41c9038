// The clock module's post-placement stage.
#include "fitter/ftk/clocks/ftk_module_clocks.h"

bool FTK_MODULE_CLOCKS::post_process_legal_placement() {
    // Every run asks, so that the module's dump switch alone decides.
    debug_dump_device("post");
    return true;
}
