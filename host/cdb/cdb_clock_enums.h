// Enumerated parameter values of clock atoms: the clock type of a clock buffer and the
// reference-clock source of a PLL reference-clock selector.
#pragma once

enum CDB_CLKBUF_CLOCK_TYPE_ENUM : int {
    CDB_CLKBUF_CLOCK_TYPE_INVALID = -1,
    CDB_CLKBUF_CLOCK_TYPE_AUTO = 0,
    CDB_CLKBUF_CLOCK_TYPE_GLOBAL = 1,
    CDB_CLKBUF_CLOCK_TYPE_REGIONAL = 2,
    // The buffer drives a clock off the chip.
    CDB_CLKBUF_CLOCK_TYPE_EXTERNAL = 3,
    CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL = 4,
    CDB_CLKBUF_CLOCK_TYPE_PERIPHERY = 6,
};

// A PHY clock buffer's level-1 or level-2 clock multiplexer; an atom without a
// setting carries 0.
enum CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM : int {
    CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET = 0,
    CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST = 1,
    CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW = 2,
};

// How a clock buffer registers its enable.
enum CDB_CLKBUF_REGISTER_MODE_ENUM : int {
    CDB_CLKBUF_REGISTER_MODE_NONE = 0,
    CDB_CLKBUF_REGISTER_MODE_FALLING_EDGE = 1,
    CDB_CLKBUF_REGISTER_MODE_RISING_EDGE = 2,
    CDB_CLKBUF_REGISTER_MODE_ALWAYS_ENABLED = 3,
};

// Settings 0 to 12 are the selector's sources; the last two tie the input off.
#define CDB_PLL_CLKIN_0_SRC_LIST(X) \
    X(CLK_0, 0)                     \
    X(CLK_1, 1)                     \
    X(CLK_2, 2)                     \
    X(CLK_3, 3)                     \
    X(ADJ_PLL_CLK, 4)               \
    X(CASCADE_CLK, 5)               \
    X(CORE_CLK, 6)                  \
    X(IQTXRXCLK_0, 7)               \
    X(IQTXRXCLK_1, 8)               \
    X(REF_IQCLK_0, 9)               \
    X(REF_IQCLK_1, 10)              \
    X(VSS, 11)                      \
    X(VCC, 12)

#define CDB_PLL_CLKIN_0_SRC_ENUMERATOR(NAME, NUMBER) CDB_PLL_CLKIN_0_SRC_##NAME = NUMBER,
enum CDB_PLL_CLKIN_0_SRC_ENUM : int {
    CDB_PLL_CLKIN_0_SRC_INVALID = -1,
    CDB_PLL_CLKIN_0_SRC_LIST(CDB_PLL_CLKIN_0_SRC_ENUMERATOR) CDB_PLL_CLKIN_0_SRC_MAX = 13
};
#undef CDB_PLL_CLKIN_0_SRC_ENUMERATOR
