// What a design may only name on the device it is fitted to, checked once the device is
// built and before the fit.
#pragma once

#include <string>

#include "host/design/design.h"

class DEV_DEVICE;

// False, with `error` naming `source_name`, the section and the device's banks, for an
// I/O bank section naming a bank the device does not have.
bool design_check_against_device(const DESIGN& design, const DEV_DEVICE& device, const std::string& source_name,
                                 std::string* error);
