/*
 * Turns enumerated values of the device and atom databases into debug names, and looks up
 * enumerated atom-parameter keys by name. Most tables are filled by X-macros from lists in the
 * included headers, so each name is the stringized enumerator without its prefix. Lookups scan
 * their table and take the first match. A value missing from its table comes back as its prefix
 * followed by its decimal number, so every value yields some text.
 */
#include "host/astr/astr_enum_strings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/cdb/cga_interface.h"

namespace {

// One row of the atom-parameter table: the parameter's name, then its key. The field order is the
// reverse of ASTR_PAD_DATA_NAME.
struct ASTR_ENUM_NAME {
    const char* name;
    int key;
};

// One row per entry of CGA_ENUM_DATA_LIST; it is searched by name in one lookup and by key in the
// other.
constexpr ASTR_ENUM_NAME s_enum_data_names[] = {
#define ASTR_ENUM_NAME_ENTRY(NAME, NUMBER) {#NAME, NUMBER},
    CGA_ENUM_DATA_LIST(ASTR_ENUM_NAME_ENTRY)
#undef ASTR_ENUM_NAME_ENTRY
};

// Key-to-name row shared by the pad, power-supply, power-region and RAM-port tables, all of which
// are searched through astr_pad_data_name.
struct ASTR_PAD_DATA_NAME {
    int key;
    const char* name;
};

// Each entry pairs a DEV_PAD_BOOL_ constant with its suffix as text, so a row's name can never
// drift from its key.
#define ASTR_PAD_BOOL(NAME) {DEV_PAD_BOOL_##NAME, #NAME}
constexpr ASTR_PAD_DATA_NAME s_pad_bool_names[] = {
    ASTR_PAD_BOOL(IS_BONDED),
    ASTR_PAD_BOOL(IS_ON_TOP_EDGE),
    ASTR_PAD_BOOL(IS_ON_BOTTOM_EDGE),
    ASTR_PAD_BOOL(IS_ON_LEFT_EDGE),
    ASTR_PAD_BOOL(IS_ON_RIGHT_EDGE),
    ASTR_PAD_BOOL(IS_GPIO),
    ASTR_PAD_BOOL(IS_DEDICATED_CLOCK_INPUT),
    ASTR_PAD_BOOL(IS_CLOCK_PAD),
    ASTR_PAD_BOOL(IS_FEEDBACKIN_PAD),
    ASTR_PAD_BOOL(IS_DQS_PAD),
    ASTR_PAD_BOOL(IS_DQS_B_PAD),
    ASTR_PAD_BOOL(IS_OCT_RZQ_PAD),
    ASTR_PAD_BOOL(IS_JTAG_PAD),
    ASTR_PAD_BOOL(IS_PROGRAMMING_PAD),
    ASTR_PAD_BOOL(IS_DIFF_IN),
    ASTR_PAD_BOOL(IS_DIFF_OUT),
    ASTR_PAD_BOOL(IS_LVDS_POS),
    ASTR_PAD_BOOL(IS_HSSI_IN),
    ASTR_PAD_BOOL(IS_HSSI_OUT),
    ASTR_PAD_BOOL(IS_HSSI_POS),
    ASTR_PAD_BOOL(IS_DUAL_PURPOSE_PROGRAMMING_PAD),
    ASTR_PAD_BOOL(HAS_TRUE_DIFF_IN_BUFFER),
    ASTR_PAD_BOOL(HAS_TRUE_DIFF_OUT_BUFFER),
};
#undef ASTR_PAD_BOOL

#define ASTR_PAD_INT(NAME) {DEV_PAD_INT_##NAME, #NAME}
constexpr ASTR_PAD_DATA_NAME s_pad_int_names[] = {
    ASTR_PAD_INT(ELEMENT_GLOBAL_ID),     ASTR_PAD_INT(PACKAGE_PIN_INDEX),
    ASTR_PAD_INT(IO_BANK_ID),            ASTR_PAD_INT(LVDS_COMPLEMENT_PAD_ID),
    ASTR_PAD_INT(DQS_B_PAD_ID),          ASTR_PAD_INT(CORRESPONDING_X4_DQS_PAD_ID),
    ASTR_PAD_INT(HSSI_CHANNEL_ID),       ASTR_PAD_INT(IO_SPEED_CLASS),
};
#undef ASTR_PAD_INT

constexpr ASTR_PAD_DATA_NAME s_pad_string_names[] = {
    {DEV_PAD_STRING_NAME, "NAME"},
    {DEV_PAD_STRING_IC_DESIGN_NAME, "IC_DESIGN_NAME"},
};

#define ASTR_POWER_SUPPLY(NAME) {DEV_POWER_SUPPLY_##NAME, #NAME}
constexpr ASTR_PAD_DATA_NAME s_power_supply_names[] = {
    ASTR_POWER_SUPPLY(HSSI_PLL),      ASTR_POWER_SUPPLY(HSSI_RX_BUFFER), ASTR_POWER_SUPPLY(HSSI_CLOCK_NETWORK),
    ASTR_POWER_SUPPLY(HSSI_TX_BUFFER), ASTR_POWER_SUPPLY(HSSI_DIGITAL),  ASTR_POWER_SUPPLY(HSSI_AUX),
};
#undef ASTR_POWER_SUPPLY

constexpr ASTR_PAD_DATA_NAME s_power_region_names[] = {
    {DEV_POWER_REGION_HSSI_LEFT, "HSSI_LEFT"},
    {DEV_POWER_REGION_HSSI_RIGHT, "HSSI_RIGHT"},
};

// Even the invalid port has a row, so it prints as PORT_INVALID rather than in the numbered form.
constexpr ASTR_PAD_DATA_NAME s_ram_port_names[] = {
    {CDB_RAM_PORT_INVALID, "PORT_INVALID"},
    {CDB_RAM_PORT_A, "PORT_A"},
    {CDB_RAM_PORT_B, "PORT_B"},
};

// Returns the name of the first row whose key equals key. With no match it returns the prefix plus
// the number, so key 42 missing from s_pad_int_names gives DEV_PAD_INT_42.
template <size_t N>
std::string astr_pad_data_name(const ASTR_PAD_DATA_NAME (&names)[N], int key, const char* prefix) {
    for (const ASTR_PAD_DATA_NAME& entry : names) {
        if (entry.key == key) return entry.name;
    }
    return prefix + std::to_string(key);
}

}  // namespace

std::string astr_get_debug_string(DEV_PAD_BOOL_DATA_ENUM value) {
    return astr_pad_data_name(s_pad_bool_names, value, "DEV_PAD_BOOL_");
}

std::string astr_get_debug_string(DEV_PAD_INT_DATA_ENUM value) {
    return astr_pad_data_name(s_pad_int_names, value, "DEV_PAD_INT_");
}

std::string astr_get_debug_string(DEV_PAD_STRING_DATA_ENUM value) {
    return astr_pad_data_name(s_pad_string_names, value, "DEV_PAD_STRING_");
}

std::string astr_get_debug_string(DEV_POWER_SUPPLY_ENUM value) {
    return astr_pad_data_name(s_power_supply_names, value, "DEV_POWER_SUPPLY_");
}

std::string astr_get_debug_string(DEV_POWER_REGION_ENUM value) {
    return astr_pad_data_name(s_power_region_names, value, "DEV_POWER_REGION_");
}

int astr_get_cga_enum_data_enum_by_string(const char* name) {
    if (name == nullptr) return -1;
    for (const ASTR_ENUM_NAME& entry : s_enum_data_names) {
        // strcmp makes the match exact and case-sensitive; a name differing only in case yields
        // -1.
        if (std::strcmp(entry.name, name) == 0) return entry.key;
    }
    return -1;
}

int astr_get_enum_data_by_string(int key, const char* setting) {
    bool known = false;
    // The whole table is scanned even after a match; the key only has to appear somewhere in it.
    for (const ASTR_ENUM_NAME& entry : s_enum_data_names) known = known || entry.key == key;
    // Requiring a leading digit rejects signs, leading whitespace and other text that strtol would
    // otherwise skip or accept, so only non-negative values get through.
    if (!known || setting == nullptr || *setting < '0' || *setting > '9') return -1;
    char* end = nullptr;
    // errno is cleared first so that an ERANGE seen below can only come from this strtol call.
    errno = 0;
    const long value = std::strtol(setting, &end, 10);
    // Trailing text fails the end check, so "12a" gives -1 while "12" gives 12. Values above
    // INT_MAX are refused before the narrowing cast.
    if (errno != 0 || *end != '\0' || value > 0x7fffffffL) return -1;
    return static_cast<int>(value);
}

std::string astr_get_debug_string(CDB_PLL_CLKIN_0_SRC_ENUM value) {
    // Each list entry expands to a case returning its stringized name. Two names with the same
    // number would make duplicate case labels and fail to compile. Unlisted values reach default.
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

std::string astr_get_debug_string(CDB_PLL_DLL_SRC_ENUM value) {
    switch (value) {
#define ASTR_DLL_SRC_CASE(NAME, NUMBER) \
    case CDB_PLL_DLL_SRC_##NAME:        \
        return #NAME;
        CDB_PLL_DLL_SRC_LIST(ASTR_DLL_SRC_CASE)
#undef ASTR_DLL_SRC_CASE
    default:
        return "CDB_PLL_DLL_SRC_" + std::to_string(static_cast<int>(value));
    }
}

std::string astr_get_debug_string(CDB_PLL_EXTCLK_CNT_SRC_ENUM value) {
    switch (value) {
#define ASTR_EXTCLK_SRC_CASE(NAME, NUMBER) \
    case CDB_PLL_EXTCLK_CNT_SRC_##NAME:    \
        return #NAME;
        CDB_PLL_EXTCLK_CNT_SRC_LIST(ASTR_EXTCLK_SRC_CASE)
#undef ASTR_EXTCLK_SRC_CASE
    default:
        return "CDB_PLL_EXTCLK_CNT_SRC_" + std::to_string(static_cast<int>(value));
    }
}

std::string astr_get_debug_string(CDB_ATOM_ITERM_GLOBAL_TYPE_ENUM value) {
    // The array is indexed by the enumerator's value, so it must stay in the enum's order starting
    // at 0. Index 3 gives REGIONAL, while 9 or any negative value falls back to the numbered form.
    static const char* const s_names[] = {"AUTO",         "LOCAL",          "GLOBAL", "REGIONAL",
                                          "GLOBAL_CLOCK", "REGIONAL_CLOCK", "PERIPHERY_CLOCK", "OFF",
                                          "DUAL_REGIONAL_CLOCK"};
    const int index = static_cast<int>(value);
    if (index >= 0 && index < static_cast<int>(sizeof(s_names) / sizeof(s_names[0]))) return s_names[index];
    return "CDB_ATOM_ITERM_GLOBAL_TYPE_" + std::to_string(index);
}

std::string astr_get_debug_string(CDB_CLKBUF_CLOCK_TYPE_ENUM value) {
    struct ASTR_CLOCK_TYPE_NAME {
        CDB_CLKBUF_CLOCK_TYPE_ENUM value;
        const char* name;
    };
    // These rows are searched by value rather than indexed, so they may be in any order and the
    // enum values need not be consecutive.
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

std::string astr_get_debug_string(CDB_RAM_PORT_ENUM value) {
    return astr_pad_data_name(s_ram_port_names, value, "CDB_RAM_PORT_");
}
