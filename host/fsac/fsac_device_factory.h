// The host's factory of the fitter's device view, which the family installs for its
// compiles.
#pragma once

class FITCC_DEVICE;
class FITCC_ENV;

// A new device view of the current device for the environment; the caller owns it.
// Null without a current device.
FITCC_DEVICE* fsac_device_factory_fn(FITCC_ENV* env);
