// Debug and user names of device enumerations, for debug text, messages and fallback
// names.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"

// The enumerator's name without its prefix ("IO_PAD"); "<prefix>_<number>" for a
// number without a name ("DEV_ELEMENT_1100").
std::string dstr_get_debug_string(DEV_ELEMENT_ENUM element);
std::string dstr_get_debug_string(DEV_PHYS_IMPL_ENUM impl);
std::string dstr_get_debug_string(DEV_IO_STANDARD_ENUM standard);
std::string dstr_get_debug_string(DEV_ROUTE_TYPE_ENUM route_type);
std::string dstr_get_debug_string(DEV_VOLTAGE_ENUM voltage);
// The voltage whose debug name is the text, exactly ("1V05", "AUTO");
// DEV_VOLTAGE_INVALID for a text that names none.
DEV_VOLTAGE_ENUM dstr_get_dev_voltage_enum_by_string(const char* text);

// The text users see ("2.5V", "3.3-V LVTTL"); the same fallback as the debug names.
// Physical implementations have no names of their own for users: their debug names.
std::string dstr_get_user_string(DEV_VOLTAGE_ENUM voltage);
std::string dstr_get_user_string(DEV_IO_STANDARD_ENUM standard);
std::string dstr_get_user_string(DEV_PHYS_IMPL_ENUM impl);
