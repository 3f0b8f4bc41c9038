// The process-wide translator between device enumerations and their texts.
#pragma once

#include <string>

#include "host/dev/dev_enums.h"

class DSTR_TRANSLATOR {
public:
    static DSTR_TRANSLATOR* get_instance();

    // The same text as dstr_get_debug_string.
    std::string get_debug_string(DEV_ELEMENT_ENUM element) const;

    // Voltages by their user text ("3.3V"), exact and case-sensitive.
    bool exists_dev_voltage_enum_by_string(const char* text) const;
    // DEV_VOLTAGE_INVALID for a text that names no voltage.
    DEV_VOLTAGE_ENUM get_dev_voltage_enum_by_string(const char* text) const;

    // I/O standards by their user text ("SSTL-15"), exact and case-sensitive;
    // DEV_IO_STANDARD_INVALID for a text that names none.
    DEV_IO_STANDARD_ENUM get_dev_io_standard_enum_by_string(const char* text) const;

private:
    DSTR_TRANSLATOR() = default;
};
