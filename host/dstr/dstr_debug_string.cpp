/*
 * Turns device enumerators into text by calling the name function for each enum type. When that
 * function returns null, the text is built as "<prefix>_<number>" from the value. The reverse
 * lookup for voltages compares against debug names, not user names.
 */
#include "host/dstr/dstr_debug_string.h"

#include <cstdio>
#include <cstring>

namespace {

std::string name_or_number(const char* name, const char* prefix, int number) {
    if (name) return name;
    char buffer[64];
    // A value of 1100 with no name gives "DEV_ELEMENT_1100"; snprintf cuts short any text longer
    // than the buffer.
    snprintf(buffer, sizeof buffer, "%s_%d", prefix, number);
    return buffer;
}

}  // namespace

std::string dstr_get_debug_string(DEV_ELEMENT_ENUM element) {
    return name_or_number(dev_element_debug_name(element), "DEV_ELEMENT", element);
}

std::string dstr_get_debug_string(DEV_PHYS_IMPL_ENUM impl) {
    return name_or_number(dev_phys_impl_debug_name(impl), "DEV_PHYS_IMPL", impl);
}

std::string dstr_get_debug_string(DEV_IO_STANDARD_ENUM standard) {
    return name_or_number(dev_io_standard_debug_name(standard), "DEV_IO_STANDARD", standard);
}

std::string dstr_get_debug_string(DEV_ROUTE_TYPE_ENUM route_type) {
    return name_or_number(dev_route_type_debug_name(route_type), "DEV_ROUTE_TYPE", route_type);
}

std::string dstr_get_debug_string(DEV_VOLTAGE_ENUM voltage) {
    return name_or_number(dev_voltage_debug_name(voltage), "DEV_VOLTAGE", voltage);
}

DEV_VOLTAGE_ENUM dstr_get_dev_voltage_enum_by_string(const char* text) {
    if (text == nullptr) return DEV_VOLTAGE_INVALID;
    // Tries every value strictly between DEV_VOLTAGE_INVALID and DEV_VOLTAGE_MAX and returns the
    // lowest exact, case-sensitive match.
    for (int v = DEV_VOLTAGE_INVALID + 1; v < DEV_VOLTAGE_MAX; ++v) {
        const char* name = dev_voltage_debug_name(static_cast<DEV_VOLTAGE_ENUM>(v));
        if (name != nullptr && std::strcmp(name, text) == 0) return static_cast<DEV_VOLTAGE_ENUM>(v);
    }
    return DEV_VOLTAGE_INVALID;
}

std::string dstr_get_user_string(DEV_VOLTAGE_ENUM voltage) {
    return name_or_number(dev_voltage_user_name(voltage), "DEV_VOLTAGE", voltage);
}

std::string dstr_get_user_string(DEV_IO_STANDARD_ENUM standard) {
    return name_or_number(dev_io_standard_user_name(standard), "DEV_IO_STANDARD", standard);
}

// This goes through the debug-name path, so its fallback also uses the DEV_PHYS_IMPL prefix.
std::string dstr_get_user_string(DEV_PHYS_IMPL_ENUM impl) { return dstr_get_debug_string(impl); }
