#include "host/astr/astr_enum_strings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/cdb/cga_interface.h"

namespace {

struct ASTR_ENUM_NAME {
    const char* name;
    int key;
};

constexpr ASTR_ENUM_NAME s_enum_data_names[] = {
#define ASTR_ENUM_NAME_ENTRY(NAME, NUMBER) {#NAME, NUMBER},
    CGA_ENUM_DATA_LIST(ASTR_ENUM_NAME_ENTRY)
#undef ASTR_ENUM_NAME_ENTRY
};

}  // namespace

int astr_get_cga_enum_data_enum_by_string(const char* name) {
    if (name == nullptr) return -1;
    for (const ASTR_ENUM_NAME& entry : s_enum_data_names) {
        if (std::strcmp(entry.name, name) == 0) return entry.key;
    }
    return -1;
}

int astr_get_enum_data_by_string(int key, const char* setting) {
    bool known = false;
    for (const ASTR_ENUM_NAME& entry : s_enum_data_names) known = known || entry.key == key;
    if (!known || setting == nullptr || *setting < '0' || *setting > '9') return -1;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(setting, &end, 10);
    if (errno != 0 || *end != '\0' || value > 0x7fffffffL) return -1;
    return static_cast<int>(value);
}

std::string astr_get_debug_string(CDB_PLL_CLKIN_0_SRC_ENUM value) {
    switch (value) {
#define ASTR_CLKIN_SRC_CASE(NAME, NUMBER) \
    case CDB_PLL_CLKIN_0_SRC_##NAME:      \
        return #NAME;
        CDB_PLL_CLKIN_0_SRC_LIST(ASTR_CLKIN_SRC_CASE)
#undef ASTR_CLKIN_SRC_CASE
    default:
        return "CDB_PLL_CLKIN_0_SRC_" + std::to_string(static_cast<int>(value));
    }
}

std::string astr_get_debug_string(CDB_CLKBUF_CLOCK_TYPE_ENUM value) {
    struct ASTR_CLOCK_TYPE_NAME {
        CDB_CLKBUF_CLOCK_TYPE_ENUM value;
        const char* name;
    };
    static const ASTR_CLOCK_TYPE_NAME s_names[] = {
        {CDB_CLKBUF_CLOCK_TYPE_INVALID, "INVALID"},   {CDB_CLKBUF_CLOCK_TYPE_AUTO, "AUTO"},
        {CDB_CLKBUF_CLOCK_TYPE_GLOBAL, "GLOBAL"},     {CDB_CLKBUF_CLOCK_TYPE_REGIONAL, "REGIONAL"},
        {CDB_CLKBUF_CLOCK_TYPE_EXTERNAL, "EXTERNAL"}, {CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL, "DUAL_REGIONAL"},
        {CDB_CLKBUF_CLOCK_TYPE_PERIPHERY, "PERIPHERY"},
    };
    for (const ASTR_CLOCK_TYPE_NAME& entry : s_names) {
        if (entry.value == value) return entry.name;
    }
    return "CDB_CLKBUF_CLOCK_TYPE_" + std::to_string(static_cast<int>(value));
}

std::string astr_get_debug_string(CDB_ATOM_BASIC_TYPE value) {
    switch (value) {
#define ASTR_BASIC_TYPE_CASE(NAME, NUMBER) \
    case CDB_ATOM_BASIC_##NAME:            \
        return #NAME;
        CDB_ATOM_BASIC_TYPE_LIST(ASTR_BASIC_TYPE_CASE)
#undef ASTR_BASIC_TYPE_CASE
    default:
        return "CDB_ATOM_BASIC_" + std::to_string(static_cast<int>(value));
    }
}
