// The device the host selected for the compile.
#pragma once

#include "host/dev/dev_device.h"

class DMGR_UTILITY {
public:
    // Null until a device is selected.
    static DEV_DEVICE* get_current_device();
    // Selects `device` without taking it over; null clears the selection. The caller
    // keeps the device alive while it is selected.
    static void set_current_device(DEV_DEVICE* device);
};
