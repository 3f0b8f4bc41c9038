#include "host/dstr/dstr_translator.h"

#include <cstring>

#include "host/dstr/dstr_debug_string.h"

DSTR_TRANSLATOR* DSTR_TRANSLATOR::get_instance() {
    static DSTR_TRANSLATOR s_instance;
    return &s_instance;
}

std::string DSTR_TRANSLATOR::get_debug_string(DEV_ELEMENT_ENUM element) const { return dstr_get_debug_string(element); }

DEV_VOLTAGE_ENUM DSTR_TRANSLATOR::get_dev_voltage_enum_by_string(const char* text) const {
    if (text == nullptr) return DEV_VOLTAGE_INVALID;
    for (int v = DEV_VOLTAGE_INVALID + 1; v < DEV_VOLTAGE_MAX; ++v) {
        const char* name = dev_voltage_user_name(static_cast<DEV_VOLTAGE_ENUM>(v));
        if (name != nullptr && std::strcmp(name, text) == 0) return static_cast<DEV_VOLTAGE_ENUM>(v);
    }
    return DEV_VOLTAGE_INVALID;
}

bool DSTR_TRANSLATOR::exists_dev_voltage_enum_by_string(const char* text) const {
    return get_dev_voltage_enum_by_string(text) != DEV_VOLTAGE_INVALID;
}

DEV_IO_STANDARD_ENUM DSTR_TRANSLATOR::get_dev_io_standard_enum_by_string(const char* text) const {
    if (text == nullptr) return DEV_IO_STANDARD_INVALID;
    for (int s = DEV_IO_STANDARD_INVALID + 1; s < DEV_IO_STANDARD_MAX; ++s) {
        const char* name = dev_io_standard_user_name(static_cast<DEV_IO_STANDARD_ENUM>(s));
        if (name != nullptr && std::strcmp(name, text) == 0) return static_cast<DEV_IO_STANDARD_ENUM>(s);
    }
    return DEV_IO_STANDARD_INVALID;
}
