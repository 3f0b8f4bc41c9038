// Debug names of device enumerations, for debug text and fallback names.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"

// The enumerator's name without its prefix ("IO_PAD"); "<prefix>_<number>" for a
// number without a name ("DEV_ELEMENT_1100").
std::string dstr_get_debug_string(DEV_ELEMENT_ENUM element);
std::string dstr_get_debug_string(DEV_PHYS_IMPL_ENUM impl);
