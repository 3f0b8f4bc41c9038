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
#undef DEV_ENUM_NAME_ENTRY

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
