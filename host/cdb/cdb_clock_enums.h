// Enumerated parameter values of clock atoms: the clock type of a clock buffer, the
// reference-clock source of a PLL reference-clock selector, the sources of PLL DLL and
// external-clock outputs and the PLL that feeds an output counter.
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

// The clock network whose delay a PLL's feedback mimics.
enum CDB_PLL_MIMIC_FBCLK_ENUM : int {
    CDB_PLL_MIMIC_FBCLK_GLOBAL_CLOCK = 0,
    CDB_PLL_MIMIC_FBCLK_REGIONAL_CLOCK = 1,
    CDB_PLL_MIMIC_FBCLK_NONE = 2,
};

// A PHY clock buffer's level-1 or level-2 clock multiplexer; an atom without a
// setting carries 0.
enum CDB_ATOM_PHY_CLOCK_MUXSEL_ENUM : int {
    CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_UNSET = 0,
    CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST = 1,
    CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW = 2,
};

// The clock a leveling delay chain or clock phase select passes on; a select left open
// has its kind chosen by the fitter. Which ones a family's chains and selects take is
// the table of host/cdb/cdb_enum_value_sets.cpp.
enum CDB_PHYSICAL_CLOCK_SOURCE_ENUM : int {
    CDB_PHYSICAL_CLOCK_SOURCE_DQS = 0,
    // The read-strobe capture clock of a Torvik group.
    CDB_PHYSICAL_CLOCK_SOURCE_RSC = 1,
    CDB_PHYSICAL_CLOCK_SOURCE_DQ = 2,
    // A Dralen or Mirtel chain's half-rate clock.
    CDB_PHYSICAL_CLOCK_SOURCE_HALF_RATE = 3,
    CDB_PHYSICAL_CLOCK_SOURCE_DQS_2X = 4,
    CDB_PHYSICAL_CLOCK_SOURCE_ADD_CMD = 5,
    CDB_PHYSICAL_CLOCK_SOURCE_PST_0PHASE = 6,
    CDB_PHYSICAL_CLOCK_SOURCE_PST = 7,
    // Torvik's zero-phase and double-rate selects.
    CDB_PHYSICAL_CLOCK_SOURCE_DQS_0PHASE = 8,
    CDB_PHYSICAL_CLOCK_SOURCE_DQ_0PHASE = 9,
    CDB_PHYSICAL_CLOCK_SOURCE_RSC_0PHASE = 10,
    CDB_PHYSICAL_CLOCK_SOURCE_DQ_2X = 11,
    CDB_PHYSICAL_CLOCK_SOURCE_CK_2X = 12,
    CDB_PHYSICAL_CLOCK_SOURCE_OPEN = 13,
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

// Which clock of its PLL group a PLL DLL output passes on: an output counter (0 to 17),
// its own clock input, or nothing. Settings 19 to 22 select no input.
#define CDB_PLL_DLL_SRC_LIST(X)                                                                   \
    X(C_CNT_0, 0) X(C_CNT_1, 1) X(C_CNT_2, 2) X(C_CNT_3, 3) X(C_CNT_4, 4) X(C_CNT_5, 5)           \
    X(C_CNT_6, 6) X(C_CNT_7, 7) X(C_CNT_8, 8) X(C_CNT_9, 9) X(C_CNT_10, 10) X(C_CNT_11, 11)       \
    X(C_CNT_12, 12) X(C_CNT_13, 13) X(C_CNT_14, 14) X(C_CNT_15, 15) X(C_CNT_16, 16) X(C_CNT_17, 17) \
    X(CLKIN, 18) X(VSS, 19) X(VCC, 20)

#define CDB_PLL_DLL_SRC_ENUMERATOR(NAME, NUMBER) CDB_PLL_DLL_SRC_##NAME = NUMBER,
enum CDB_PLL_DLL_SRC_ENUM : int {
    CDB_PLL_DLL_SRC_INVALID = -1,
    CDB_PLL_DLL_SRC_LIST(CDB_PLL_DLL_SRC_ENUMERATOR) CDB_PLL_DLL_SRC_MAX = 23
};
#undef CDB_PLL_DLL_SRC_ENUMERATOR

// Which clock a PLL external-clock output drives off the chip: an output counter (0 to
// 17) or either PLL of the pair directly. Settings 20 to 24 select no input.
#define CDB_PLL_EXTCLK_CNT_SRC_LIST(X)                                                            \
    X(C_CNT_0, 0) X(C_CNT_1, 1) X(C_CNT_2, 2) X(C_CNT_3, 3) X(C_CNT_4, 4) X(C_CNT_5, 5)           \
    X(C_CNT_6, 6) X(C_CNT_7, 7) X(C_CNT_8, 8) X(C_CNT_9, 9) X(C_CNT_10, 10) X(C_CNT_11, 11)       \
    X(C_CNT_12, 12) X(C_CNT_13, 13) X(C_CNT_14, 14) X(C_CNT_15, 15) X(C_CNT_16, 16) X(C_CNT_17, 17) \
    X(FPLL_0, 18) X(FPLL_1, 19) X(VSS, 20) X(VCC, 21)

#define CDB_PLL_EXTCLK_CNT_SRC_ENUMERATOR(NAME, NUMBER) CDB_PLL_EXTCLK_CNT_SRC_##NAME = NUMBER,
enum CDB_PLL_EXTCLK_CNT_SRC_ENUM : int {
    CDB_PLL_EXTCLK_CNT_SRC_INVALID = -1,
    CDB_PLL_EXTCLK_CNT_SRC_LIST(CDB_PLL_EXTCLK_CNT_SRC_ENUMERATOR) CDB_PLL_EXTCLK_CNT_SRC_MAX = 25
};
#undef CDB_PLL_EXTCLK_CNT_SRC_ENUMERATOR

// The PLL of its pair whose VCO phases an output counter divides.
enum CDB_PLL_C_CNT_FPLL_SRC_ENUM : int {
    CDB_PLL_C_CNT_FPLL_SRC_FPLL_0 = 0,
    CDB_PLL_C_CNT_FPLL_SRC_FPLL_1 = 1,
};
