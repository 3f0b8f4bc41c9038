/*
 * Turns enum numbers back into names: each table below is built at compile time from the same
 * X-macro list that defines its enum in dev_enums.h, so a name cannot drift from its number, and
 * each lookup scans its table linearly. Voltages and I/O standards get two tables each, one of
 * enumerator names and one of user texts.
 */
#include "host/dev/dev_enums.h"

#include <cstddef>

namespace {

struct DEV_ENUM_NAME {
    int number;
    const char* name;
};

#define DEV_ENUM_NAME_ENTRY(NAME, NUMBER) {NUMBER, #NAME},
constexpr DEV_ENUM_NAME s_element_names[] = {DEV_ELEMENT_LIST(DEV_ENUM_NAME_ENTRY)};
constexpr DEV_ENUM_NAME s_phys_impl_names[] = {DEV_PHYS_IMPL_LIST(DEV_ENUM_NAME_ENTRY)};
constexpr DEV_ENUM_NAME s_route_type_names[] = {DEV_ROUTE_TYPE_LIST(DEV_ENUM_NAME_ENTRY)};
#undef DEV_ENUM_NAME_ENTRY

#define DEV_ENUM_DEBUG_NAME_ENTRY(NAME, NUMBER, USER) {NUMBER, #NAME},
#define DEV_ENUM_USER_NAME_ENTRY(NAME, NUMBER, USER) {NUMBER, USER},
constexpr DEV_ENUM_NAME s_voltage_user_names[] = {DEV_VOLTAGE_LIST(DEV_ENUM_USER_NAME_ENTRY)};
// AUTO lies outside DEV_VOLTAGE_LIST and is appended by hand, so dev_voltage_debug_name knows it,
// while dev_voltage_user_name returns null for it, as both do for 0.
constexpr DEV_ENUM_NAME s_voltage_debug_names[] = {DEV_VOLTAGE_LIST(DEV_ENUM_DEBUG_NAME_ENTRY){DEV_VOLTAGE_AUTO, "AUTO"}};
constexpr DEV_ENUM_NAME s_io_standard_names[] = {DEV_IO_STANDARD_LIST(DEV_ENUM_DEBUG_NAME_ENTRY)};
constexpr DEV_ENUM_NAME s_io_standard_user_names[] = {DEV_IO_STANDARD_LIST(DEV_ENUM_USER_NAME_ENTRY)};
#undef DEV_ENUM_USER_NAME_ENTRY
#undef DEV_ENUM_DEBUG_NAME_ENTRY

// The first match in table order wins; a number missing from the table, such as
// DEV_IO_STANDARD_MAX (94), yields null.
template <std::size_t N>
const char* find_name(const DEV_ENUM_NAME (&table)[N], int number) {
    for (const DEV_ENUM_NAME& entry : table) {
        if (entry.number == number) return entry.name;
    }
    return nullptr;
}

}  // namespace

const char* dev_element_debug_name(DEV_ELEMENT_ENUM element) { return find_name(s_element_names, element); }

const char* dev_phys_impl_debug_name(DEV_PHYS_IMPL_ENUM impl) { return find_name(s_phys_impl_names, impl); }

const char* dev_route_type_debug_name(DEV_ROUTE_TYPE_ENUM route_type) {
    return find_name(s_route_type_names, route_type);
}

const char* dev_voltage_user_name(DEV_VOLTAGE_ENUM voltage) { return find_name(s_voltage_user_names, voltage); }

const char* dev_voltage_debug_name(DEV_VOLTAGE_ENUM voltage) { return find_name(s_voltage_debug_names, voltage); }

const char* dev_io_standard_debug_name(DEV_IO_STANDARD_ENUM standard) {
    return find_name(s_io_standard_names, standard);
}

const char* dev_io_standard_user_name(DEV_IO_STANDARD_ENUM standard) {
    return find_name(s_io_standard_user_names, standard);
}
