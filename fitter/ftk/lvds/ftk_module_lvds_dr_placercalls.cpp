#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"

bool FTK_MODULE_LVDS_DR_MT_IMPL::setup_placement_callbacks() {
    skip_step("setup_placement_callbacks");
    return true;
}
