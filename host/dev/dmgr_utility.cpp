/*
 * Stores the selected device as one process-wide pointer, which the getter returns unchanged.
 */
#include "host/dev/dmgr_utility.h"

namespace {
DEV_DEVICE* s_current_device = nullptr;
}

DEV_DEVICE* DMGR_UTILITY::get_current_device() { return s_current_device; }

void DMGR_UTILITY::set_current_device(DEV_DEVICE* device) { s_current_device = device; }
