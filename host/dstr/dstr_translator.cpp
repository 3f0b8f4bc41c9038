/*
 * Provides one translator, built on the first get_instance call, whose text lookups scan
 * enumerations by their user names.
 */
#include "host/dstr/dstr_translator.h"

#include <cstring>

#include "host/dstr/dstr_debug_string.h"

namespace {

// The enumerator whose user name is the text, exactly; `invalid` for none.
template <class ENUM>
ENUM enum_by_user_name(const char* text, ENUM invalid, ENUM max, const char* (*user_name)(ENUM)) {
    if (text == nullptr) return invalid;
    // Tries every integer strictly between invalid and max and skips values whose name function
    // returns null; the lowest match wins.
    for (int e = invalid + 1; e < max; ++e) {
        const char* name = user_name(static_cast<ENUM>(e));
        if (name != nullptr && std::strcmp(name, text) == 0) return static_cast<ENUM>(e);
    }
    return invalid;
}

}  // namespace

DSTR_TRANSLATOR* DSTR_TRANSLATOR::get_instance() {
    static DSTR_TRANSLATOR s_instance;
    return &s_instance;
}

std::string DSTR_TRANSLATOR::get_debug_string(DEV_ELEMENT_ENUM element) const { return dstr_get_debug_string(element); }

// Matches user names such as "3.3V", unlike dstr_get_dev_voltage_enum_by_string, which matches
// debug names such as "1V05".
DEV_VOLTAGE_ENUM DSTR_TRANSLATOR::get_dev_voltage_enum_by_string(const char* text) const {
    return enum_by_user_name(text, DEV_VOLTAGE_INVALID, DEV_VOLTAGE_MAX, dev_voltage_user_name);
}

bool DSTR_TRANSLATOR::exists_dev_voltage_enum_by_string(const char* text) const {
    return get_dev_voltage_enum_by_string(text) != DEV_VOLTAGE_INVALID;
}

DEV_IO_STANDARD_ENUM DSTR_TRANSLATOR::get_dev_io_standard_enum_by_string(const char* text) const {
    return enum_by_user_name(text, DEV_IO_STANDARD_INVALID, DEV_IO_STANDARD_MAX, dev_io_standard_user_name);
}
