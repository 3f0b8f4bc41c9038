// Enumerations of the device database. Numbers the library tests keep the values it
// relies on; the others (the LAB and the routing elements numbered 301 to 318, the
// I/O-standard numbers, the bounds) are this database's own. Element types and physical
// implementations are listed once, with their debug names, in the two lists below.
#pragma once

enum DEV_FAMILY_ENUM : int {
    DEV_FAMILY_INVALID = 0,
    DEV_FAMILY_DRALEN = 8,
    DEV_FAMILY_MIRTEL = 15,
    DEV_FAMILY_TORVIK = 44,
    DEV_FAMILY_MAX = 54,
};

enum DEV_FAMILY_TRAIT_ENUM : int {
    DEV_FAMILY_TRAIT_HAS_SIGNAL_ROUTING_DEBUG = 19,
    DEV_FAMILY_TRAIT_HAS_TECHNOLOGY_MIGRATION_SUPPORT = 27,
    DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES = 55,
    DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK = 114,
    DEV_FAMILY_TRAIT_HAS_PLL_DELAY_CHAIN_TIMING = 134,
    DEV_FAMILY_TRAIT_HAS_LUT_RAM = 148,
    DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT = 149,
    DEV_FAMILY_TRAIT_SKIPS_ECO_PREFIT_LCELL_CHECK = 159,
    DEV_FAMILY_TRAIT_MAX = 256,
};

enum DEV_PART_ENUM : int {
    DEV_PART_INVALID = 0,
    DEV_PART_GENERIC = 1,
};

enum DEV_PART_TRAIT_ENUM : int {
    DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE = 13,
    DEV_PART_TRAIT_MAX = 64,
};

// Device (die) enumerations are plain numbers of the catalogue's parts.
using DEV_DEVICE_ENUM = int;

#define DEV_ELEMENT_LIST(X)     \
    X(INVALID, 0)               \
    X(CORE_H_WIRE, 46)          \
    X(CORE_V_WIRE, 47)          \
    X(IO, 163)                  \
    X(IO_BANK, 247)             \
    X(M10K, 260)                \
    X(DSP, 262)                 \
    X(LEIM, 276)                \
    X(TBIOC, 294)               \
    X(LABC, 298)                \
    X(LAB, 301)                 \
    X(LAB_DATA_IN, 302)         \
    X(LAB_DATA_OUT, 303)        \
    X(LAB_CLK_IN, 305)          \
    X(M10K_DATA_IN, 306)        \
    X(M10K_DATA_OUT, 307)       \
    X(DSP_DATA_IN, 308)         \
    X(DSP_DATA_OUT, 309)        \
    X(IO_RE, 310)               \
    X(IO_DATA_IN, 311)          \
    X(IO_CLK_IN, 312)           \
    X(PLL_REFCLK_IN, 313)       \
    X(PLL_CLK_OUT, 314)         \
    X(CLKENA_IN, 315)           \
    X(CLKENA_OUT, 316)          \
    X(GCLK, 317)                \
    X(PLL_FB_IN, 318)           \
    X(CLKENA, 511)              \
    X(HLE, 547)                 \
    X(IO_INPUT_BUFFER, 599)     \
    X(IO_OUTPUT_BUFFER, 600)    \
    X(IO_PAD, 602)              \
    X(SCLK, 612)                \
    X(DQS_LOGIC_BLOCK, 835)     \
    X(IO_OE_PATH, 840)          \
    X(IO_OUTPUT_PATH, 841)      \
    X(IO_INPUT_PATH, 842)       \
    X(F_PLL_GROUP, 876)         \
    X(CLOCK_DRIVER, 1022)       \
    X(FRACTIONAL_PLL, 1231)     \
    X(PLL_OUTPUT_COUNTER, 1258) \
    X(MAX, 1279)

#define DEV_ELEMENT_ENUMERATOR(NAME, NUMBER) DEV_ELEMENT_##NAME = NUMBER,
enum DEV_ELEMENT_ENUM : int { DEV_ELEMENT_LIST(DEV_ELEMENT_ENUMERATOR) };
#undef DEV_ELEMENT_ENUMERATOR

#define DEV_PHYS_IMPL_LIST(X) \
    X(INVALID, 0)             \
    X(DEFAULT, 1)             \
    X(LAB, 390)               \
    X(MLAB, 391)              \
    X(IO_INPUT_FF, 394)       \
    X(IO_OUTPUT_FF, 395)      \
    X(IO_OE_FF, 396)          \
    X(MAX, 1024)

#define DEV_PHYS_IMPL_ENUMERATOR(NAME, NUMBER) DEV_PHYS_IMPL_##NAME = NUMBER,
enum DEV_PHYS_IMPL_ENUM : int { DEV_PHYS_IMPL_LIST(DEV_PHYS_IMPL_ENUMERATOR) };
#undef DEV_PHYS_IMPL_ENUMERATOR

// Debug name of an element type or physical implementation ("IO_PAD", "LAB"); null for
// a number without a name.
const char* dev_element_debug_name(DEV_ELEMENT_ENUM element);
const char* dev_phys_impl_debug_name(DEV_PHYS_IMPL_ENUM impl);

enum DEV_ROUTE_TYPE_ENUM : int {
    DEV_ROUTE_TYPE_NONE = 0,
    DEV_ROUTE_TYPE_NORMAL = 4,
};

enum DEV_ELEMENT_DESC_BOOL_DATA_ENUM : int {
    DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE = 5,
};

enum DEV_ELEMENT_DESC_INT_DATA_ENUM : int {
    DEV_ELEMENT_DESC_INT_NUM_BLOCKS = 2,
};

enum DEV_ELEMENT_DESC_STRING_DATA_ENUM : int {
    DEV_ELEMENT_DESC_STRING_USER_NAME = 2,
    DEV_ELEMENT_DESC_STRING_LOC_PREFIX = 3,
};

enum DEV_PAD_BOOL_DATA_ENUM : int {
    DEV_PAD_BOOL_IS_BONDED = 0,
    DEV_PAD_BOOL_IS_GPIO = 6,
    DEV_PAD_BOOL_IS_HSSI_REFCLK = 9,
    DEV_PAD_BOOL_IS_DQS_PAD = 24,
    DEV_PAD_BOOL_IS_DQS_B_PAD = 25,
    DEV_PAD_BOOL_IS_OCT_RZQ_PAD = 35,
    DEV_PAD_BOOL_IS_JTAG_PAD = 47,
    DEV_PAD_BOOL_IS_PROGRAMMING_PAD = 55,
    DEV_PAD_BOOL_IS_DIFF_IN = 61,
    DEV_PAD_BOOL_IS_DIFF_OUT = 62,
    DEV_PAD_BOOL_IS_LVDS_POS = 63,
    DEV_PAD_BOOL_IS_HSSI_IN = 65,
    DEV_PAD_BOOL_IS_HSSI_OUT = 66,
    DEV_PAD_BOOL_IS_HSSI_POS = 67,
    DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD = 110,
    DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER = 114,
    DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER = 115,
};

enum DEV_PAD_INT_DATA_ENUM : int {
    DEV_PAD_INT_ELEMENT_GLOBAL_ID = 0,
    DEV_PAD_INT_PACKAGE_PIN_INDEX = 3,
    DEV_PAD_INT_IO_BANK_ID = 4,
    DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID = 8,
    DEV_PAD_INT_DQS_B_PAD_ID = 15,
    DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID = 22,
    DEV_PAD_INT_HSSI_CHANNEL_ID = 26,
    DEV_PAD_INT_IO_SPEED_CLASS = 43,
};

enum DEV_PAD_STRING_DATA_ENUM : int {
    DEV_PAD_STRING_NAME = 0,
    DEV_PAD_STRING_IC_DESIGN_NAME = 5,
};

enum DEV_PAD_INFO_INT_DATA_ENUM : int {
    DEV_PAD_INFO_INT_IO_BANK_COUNT = 4,
};

enum DEV_PAD_INFO_VEC_STRING_DATA_ENUM : int {
    DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES = 0,
};

enum DEV_PIN_BOOL_DATA_ENUM : int {
    DEV_PIN_BOOL_IS_RESTRICTED = 1,
    DEV_PIN_BOOL_HAS_VCCPD_GROUP = 9,
};

enum DEV_PIN_INT_DATA_ENUM : int {
    DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID = 5,
    DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID = 6,
    DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID = 8,
};

enum DEV_PIN_STRING_DATA_ENUM : int {
    DEV_PIN_STRING_NAME = 0,
    DEV_PIN_STRING_VCCPD_GROUP = 1,
};

enum DEV_PIN_VEC_INT_DATA_ENUM : int {
    DEV_PIN_VEC_INT_BANK_IDS = 3,
};

enum DEV_DIE_INFO_BOOL_DATA_ENUM : int {
    DEV_DIE_INFO_BOOL_SUPPORTS_CVP = 6,
};

enum DEV_DIE_INFO_INT_DATA_ENUM : int {
    DEV_DIE_INFO_INT_IO_BANK_ID = 23,
};

enum DEV_DIE_INFO_STRING_DATA_ENUM : int {
    DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER = 10,
    DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME = 11,
    DEV_DIE_INFO_STRING_IO_REGISTER_GROUP = 12,
};

enum DEV_DIE_INFO_2D_INT_DATA_ENUM : int {
    DEV_DIE_INFO_2D_INT_IO_BANK_IDS = 2,
};

enum DEV_IO_STANDARD_ENUM : int {
    DEV_IO_STANDARD_INVALID = -1,
    DEV_IO_STANDARD_LVTTL_3V3 = 3,
    DEV_IO_STANDARD_LVCMOS_2V5 = 5,
    DEV_IO_STANDARD_SSTL_15 = 20,
    DEV_IO_STANDARD_DIFF_SSTL_15 = 21,
    DEV_IO_STANDARD_LVDS = 40,
    DEV_IO_STANDARD_MAX = 94,
};

enum DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM : int {
    DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL = 10,
};

// Entries of a device location record.
enum DEV_LOCATION_ENUM : int {
    // The index of a routing element among those of its type at its position.
    DEV_LOCATION_INDEX = 1,
    DEV_LOCATION_ELEMENT = 12,
    DEV_LOCATION_X = 13,
    DEV_LOCATION_Y = 14,
    DEV_LOCATION_SUB_LOCATION = 15,
    DEV_LOCATION_MAX = 16,
};
