/*
 * Builds a device view from the compiler facade's device when the environment has one, and
 * otherwise from the device manager's current device.
 */
#include "host/fsac/fsac_device_factory.h"

#include "host/dev/dmgr_utility.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"

FITCC_DEVICE* fsac_device_factory_fn(FITCC_ENV* env) {
    DEV_DEVICE* device = env && env->get_cmp() ? env->get_cmp()->get_device() : nullptr;
    if (!device) device = DMGR_UTILITY::get_current_device();
    return device ? new FITCC_DEVICE(device) : nullptr;
}
