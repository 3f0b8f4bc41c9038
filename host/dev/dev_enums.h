// Enumerations of the device database. Numbers the library tests keep the values it
// relies on; the others (the LAB, its cells and the routing elements numbered 301 to
// 320, what each voltage and I/O-standard number stands for, the bounds) are this
// database's own. Element types, physical implementations, voltages and I/O standards
// are listed once, with their names, in the lists below.
#pragma once

// Family numbers are sparse: the three named families lie strictly between DEV_FAMILY_INVALID (0)
// and DEV_FAMILY_MAX (54), and the other numbers in that range have no enumerator here.
enum DEV_FAMILY_ENUM : int {
    DEV_FAMILY_INVALID = 0,
    DEV_FAMILY_DRALEN = 8,
    DEV_FAMILY_MIRTEL = 15,
    DEV_FAMILY_TORVIK = 44,
    DEV_FAMILY_MAX = 54,
};

// Trait numbers are sparse and all lie below DEV_FAMILY_TRAIT_MAX (256); nothing in this header
// ties a trait to a family.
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

// Only the invalid and generic parts are named; because the underlying type is int, other part
// numbers can still be held in a DEV_PART_ENUM.
enum DEV_PART_ENUM : int {
    DEV_PART_INVALID = 0,
    DEV_PART_GENERIC = 1,
};

// The single named part trait lies below DEV_PART_TRAIT_MAX (64).
enum DEV_PART_TRAIT_ENUM : int {
    DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE = 13,
    DEV_PART_TRAIT_MAX = 64,
};

// Device (die) enumerations are plain numbers of the catalogue's parts.
using DEV_DEVICE_ENUM = int;

// Each X(NAME, NUMBER) entry yields both the enumerator DEV_ELEMENT_NAME below and, in
// dev_enums.cpp, the debug name "NAME" for that number, so adding an element type here is the only
// edit needed for both. Entries are not in numeric order (HSSI_CHANNEL 699 precedes
// PSEUDO_DIFF_OUT 676, DPA_RE 955 follows LDC_GROUP_CLK_OUT 1032), which is harmless because the
// name lookup scans the whole table. INVALID and MAX are entries too, so they have debug names;
// every other entry lies strictly between 0 and 1279, the range that DEV_BASIC_INFO::add_element
// accepts.
#define DEV_ELEMENT_LIST(X)              \
    X(INVALID, 0)                        \
    X(CORE_H_WIRE, 46)                   \
    X(CORE_V_WIRE, 47)                   \
    X(LVDS_RX, 66)                       \
    X(LVDS_TX, 67)                       \
    X(IO, 163)                           \
    X(IO_BANK, 247)                      \
    X(M10K, 260)                         \
    X(DSP, 262)                          \
    X(LEIM, 276)                         \
    X(LABC, 294)                         \
    X(TBIOC, 298)                        \
    X(LAB, 301)                          \
    X(LAB_DATA_IN, 302)                  \
    X(LAB_DATA_OUT, 303)                 \
    X(LAB_CLK_IN, 305)                   \
    X(M10K_DATA_IN, 306)                 \
    X(M10K_DATA_OUT, 307)                \
    X(DSP_DATA_IN, 308)                  \
    X(DSP_DATA_OUT, 309)                 \
    X(IO_WIRE, 310)                      \
    X(IO_DATA_IN, 311)                   \
    X(IO_CLK_IN, 312)                    \
    X(PLL_REFCLK_IN, 313)                \
    X(PLL_CLK_OUT, 314)                  \
    X(CLKENA_IN, 315)                    \
    X(CLKENA_OUT, 316)                   \
    X(GCLK, 317)                         \
    X(PLL_FB_IN, 318)                    \
    X(LAB_CELL, 319)                     \
    X(PLL_DLL_CLK_OUT, 320)              \
    X(PLL_EXTCLK_OUT, 321)               \
    X(DLL, 394)                          \
    X(DLL_GROUP, 395)                    \
    X(CLKENA, 511)                       \
    X(PERIPHERY_CLOCK_FEED, 519)         \
    X(LEIM_ROW, 532)                     \
    X(HLE, 547)                          \
    X(OCT_CAL_BLOCK, 548)                \
    X(FF, 596)                           \
    X(IO_INPUT_BUFFER, 599)              \
    X(IO_OUTPUT_BUFFER, 600)             \
    X(IO_PAD, 602)                       \
    X(DDIO_IN, 603)                      \
    X(DDIO_OUT, 604)                     \
    X(DDIO_OE, 605)                      \
    X(MP_DDIO_IN, 606)                   \
    X(MP_DDIO_OUT, 607)                  \
    X(MP_DDIO_OE, 608)                   \
    X(SCLK, 612)                         \
    X(GCLK_FEEDBACK, 613)                \
    X(QCLK_FEEDBACK, 614)                \
    X(CLKSELECT, 619)                    \
    X(OCT_LOGIC_BLOCK, 625)              \
    X(DLL_OFFSET_CTRL, 626)              \
    X(DQS_DELAY_CHAIN, 627)              \
    X(DQS_ENABLE_CTRL, 629)              \
    X(DELAY_CHAIN, 630)                  \
    X(IO_CLOCK_DIVIDER, 631)             \
    X(INPUT_PHASE_ALIGNMENT, 632)        \
    X(HALF_RATE_INPUT, 634)              \
    X(IO_CONFIG, 635)                    \
    X(DQS_CONFIG, 636)                   \
    X(OUTPUT_PHASE_ALIGNMENT, 638)       \
    X(CORE_CLOCK_FEED, 659)              \
    X(HSSI_CHANNEL, 699)                 \
    X(PSEUDO_DIFF_OUT, 676)              \
    X(LEVELING_DELAY_CHAIN, 743)         \
    X(LEVELING_DELAY_CHAIN_GROUP, 744)   \
    X(FFPLL_GROUP, 811)                  \
    X(LC_PLL, 812)                       \
    X(HSSI_PMA_TRIPLET, 819)             \
    X(HSSI_PMA_CHANNEL, 822)             \
    X(HSSI_PCS_CHANNEL, 823)             \
    X(HSSI_10G_RX_PCS, 825)              \
    X(HSSI_GEN3_RX_PCS, 826)             \
    X(HSSI_10G_TX_PCS, 828)              \
    X(HSSI_GEN3_TX_PCS, 829)             \
    X(CLK_PHASE_SELECT, 834)             \
    X(DQS_LOGIC_BLOCK, 835)              \
    X(DUTY_CYCLE_ADJUSTMENT, 837)        \
    X(OUTPUT_ALIGNMENT, 838)             \
    X(READ_FIFO, 839)                    \
    X(IO_OE_PATH, 840)                   \
    X(IO_OUTPUT_PATH, 841)               \
    X(IO_INPUT_PATH, 842)                \
    X(DQSLB_DYNAMIC_OCT_CONTROL_PATH, 843) \
    X(DQSLB_LMUX_PATH, 844)              \
    X(DQSLB_POSTAMBLE_PATH, 845)         \
    X(DQSLB_DELAY_CHAIN_PATH, 846)       \
    X(DQSLB_IP_SCAN_CHAIN_CONTROL_PATH, 847) \
    X(DQSLB_FIFO_CONTROL_PATH, 848)      \
    X(IO_RE, 850)                        \
    X(IO_INPUT_BUFFER_INPUT, 855)        \
    X(IO_OUTPUT_BUFFER_INPUT, 856)       \
    X(CLKBUFBLOCK_INPUT, 866)            \
    X(LVDS_TX_INPUT, 871)                \
    X(LVDS_RX_INPUT, 872)                \
    X(DDIO_OUT_HPHY_IN, 874)             \
    X(F_PLL_GROUP, 876)                  \
    X(DELAY_CHAIN_SETTING_IN, 906)       \
    X(MP_DDIO_OE_CLK_IN, 916)            \
    X(IO_CLOCK_DIVIDER_MASTER_IN, 983)   \
    X(LDC_CLK_IN, 1028)                  \
    X(LDC_CLK_OUT, 1029)                 \
    X(LDC_GROUP_CLK_OUT, 1032)           \
    X(DPA_RE, 955)                       \
    X(HSSI_REFCLK_DIVIDER_RE, 945)       \
    X(LVDS_CLOCK_TREE_RE, 956)           \
    X(IM_SYSCLK_RE, 1045)                \
    X(CLOCK_DRIVER_OUT, 867)             \
    X(HSSI_CLOCK_LINE, 877)              \
    X(IQTXRXCLK, 878)                    \
    X(PLL_LVDS_CLK_OUT, 892)             \
    X(DLL_CLK_IN, 1008)                  \
    X(LEIM_COLUMN, 1012)                 \
    X(PCLK_LEFT, 1015)                   \
    X(PCLK_RIGHT, 1016)                  \
    X(PLL_COUNTER_DEST, 1021)            \
    X(CLOCK_DRIVER, 1022)                \
    X(READ_FIFO_READ_ENABLE, 1046)       \
    X(PHY_CLKBUF, 1047)                  \
    X(HSSI_SUPERBLOCK, 1052)             \
    X(HSSI_SNMM_INTERFACE, 1058)         \
    X(SERDES_DPA, 1068)                  \
    X(IR_FIFO_USERDES_INPUT, 1071)       \
    X(SERDES_DPA_INPUT, 1073)            \
    X(READ_FIFO_READ_CLOCK_SELECT, 1124) \
    X(LFIFO, 1131)                       \
    X(DPA_CLOCK_TREE_RE, 1133)           \
    X(LFIFO_RDATA_VALID_OUT, 1137)       \
    X(DQSLB_LFIFO_PATH, 1138)            \
    X(HSSI_PMA_CLOCK_MUX, 1146)          \
    X(HMCPHY, 1204)                      \
    X(DQSLB_MULTI_RANK_WRITE_CONTROL_PATH, 1208) \
    X(CDR_PLL, 1229)                     \
    X(CLKBURST, 1230)                    \
    X(FRACTIONAL_PLL, 1231)              \
    X(HMC, 1233)                         \
    X(HSSI_COMMON_INTERFACE, 1234)       \
    X(HSSI_8G_RX_PCS, 1235)              \
    X(HSSI_8G_TX_PCS, 1236)              \
    X(HSSI_RX_PCS_AUX, 1237)             \
    X(HSSI_RX_PIPE, 1238)                \
    X(HSSI_RX_PCS_DATAPATH, 1239)        \
    X(HSSI_PMA_AUX, 1240)                \
    X(HSSI_PMA_CDR_REFCLK_SELECT_MUX, 1241) \
    X(HSSI_PMA_RX_BUF, 1242)             \
    X(HSSI_PMA_RX_DESER, 1243)           \
    X(HSSI_PMA_TX_BUF, 1244)             \
    X(HSSI_PMA_TX_CGB, 1245)             \
    X(HSSI_PMA_TX_SER, 1246)             \
    X(HSSI_REFCLK_DIVIDER, 1247)         \
    X(HSSI_RX_PCS_PMA_INTERFACE, 1248)   \
    X(HSSI_RX_PLD_PCS_INTERFACE, 1249)   \
    X(HSSI_TX_PCS_PMA_INTERFACE, 1250)   \
    X(HSSI_TX_PLD_PCS_INTERFACE, 1251)   \
    X(IR_FIFO_USERDES, 1252)             \
    X(HPHY, 1253)                        \
    X(PLL_DLL_OUTPUT, 1254)              \
    X(PLL_DPA_OUTPUT, 1255)              \
    X(PLL_EXTCLK_OUTPUT, 1256)           \
    X(PLL_LVDS_OUTPUT, 1257)             \
    X(PLL_OUTPUT_COUNTER, 1258)          \
    X(PLL_RECONFIG, 1259)                \
    X(PLL_REFCLK_SELECT, 1260)           \
    X(VFIFO, 1261)                       \
    X(HSSI_GEN3_PCIE_HIP, 1269)          \
    X(HSSI_RX_PCS_ALIGNER, 1272)         \
    X(HSSI_PMA_RX_ATT_BUF, 1273)         \
    X(HSSI_PMA_RX_ATT_DESER, 1274)       \
    X(HSSI_PMA_RX_ATT, 1275)             \
    X(HSSI_PMA_TX_ATT_SER, 1276)         \
    X(HSSI_PMA_TX_ATT, 1277)             \
    X(REF_IQCLK_RE, 1262)                \
    X(FFPLL_REF_IQCLK_RE, 1263)          \
    X(CPULSE_X6_UP_IN, 1264)             \
    X(CPULSE_X6_DN_IN, 1265)             \
    X(HD_BXLPE2_HIP_TOP, 1232)           \
    X(HSSI_IQCLK_RE, 937)                \
    X(MAX, 1279)

// Pastes the DEV_ELEMENT_ prefix onto each name; it is undefined right after use, so the helper
// macro does not reach files that include this header.
#define DEV_ELEMENT_ENUMERATOR(NAME, NUMBER) DEV_ELEMENT_##NAME = NUMBER,
// The enum and its name table expand the same list, so a number has no debug name only when the
// list leaves it out.
enum DEV_ELEMENT_ENUM : int { DEV_ELEMENT_LIST(DEV_ELEMENT_ENUMERATOR) };
#undef DEV_ELEMENT_ENUMERATOR

// Uses the same X-macro scheme as the element list. The DELAY_CHAIN_T entries take numbers 445 to
// 457 in an order that does not follow their suffixes (T7 is 446, T2 is 449), so a suffix cannot
// be computed from the number by arithmetic.
#define DEV_PHYS_IMPL_LIST(X) \
    X(INVALID, 0)             \
    X(DEFAULT, 1)             \
    X(DIFFERENTIAL_IO, 3)     \
    X(CLKENA_GCLK, 45)        \
    X(CLKENA_QCLK, 48)        \
    X(CLKENA_PCLK, 49)        \
    X(LAB, 390)               \
    X(MLAB, 391)              \
    X(IO_INPUT_FF, 394)       \
    X(IO_OUTPUT_FF, 395)      \
    X(IO_OE_FF, 396)          \
    X(IO_AUX_FF, 397)        \
    X(DDIO_OUT_FULL_RATE, 435) \
    X(DELAY_CHAIN_T1, 445)    \
    X(DELAY_CHAIN_T7, 446)    \
    X(DELAY_CHAIN_T8, 447)    \
    X(DELAY_CHAIN_T9, 448)    \
    X(DELAY_CHAIN_T2, 449)    \
    X(DELAY_CHAIN_T3, 450)    \
    X(DELAY_CHAIN_T4, 451)    \
    X(DELAY_CHAIN_T10, 452)   \
    X(DELAY_CHAIN_T5, 453)    \
    X(DELAY_CHAIN_T6, 454)    \
    X(DELAY_CHAIN_T12, 455)   \
    X(DELAY_CHAIN_T11, 456)   \
    X(DELAY_CHAIN_TRF, 457)   \
    X(DDIO_OUT_HALF_RATE, 539) \
    X(IO_RESERVED, 547)       \
    X(MAX, 1024)

// Generates DEV_PHYS_IMPL_<NAME> = NUMBER for each entry, INVALID (0) and MAX (1024) included.
#define DEV_PHYS_IMPL_ENUMERATOR(NAME, NUMBER) DEV_PHYS_IMPL_##NAME = NUMBER,
enum DEV_PHYS_IMPL_ENUM : int { DEV_PHYS_IMPL_LIST(DEV_PHYS_IMPL_ENUMERATOR) };
#undef DEV_PHYS_IMPL_ENUMERATOR

// Debug name of an element type or physical implementation ("IO_PAD", "LAB"); null for
// a number without a name.
const char* dev_element_debug_name(DEV_ELEMENT_ENUM element);
// INVALID and MAX are in the list, so for them this returns "INVALID" and "MAX" rather than null.
const char* dev_phys_impl_debug_name(DEV_PHYS_IMPL_ENUM impl);

// Three route types, numbered 0, 2 and 4; numbers 1 and 3 have no entry, so their debug name is
// null.
#define DEV_ROUTE_TYPE_LIST(X) \
    X(NONE, 0)                 \
    X(DEDICATED, 2)            \
    X(NORMAL, 4)

#define DEV_ROUTE_TYPE_ENUMERATOR(NAME, NUMBER) DEV_ROUTE_TYPE_##NAME = NUMBER,
// DEV_ROUTE_TYPE_NONE is 0, so a zero-initialised route type reads as none rather than as an
// invalid value.
enum DEV_ROUTE_TYPE_ENUM : int { DEV_ROUTE_TYPE_LIST(DEV_ROUTE_TYPE_ENUMERATOR) };
#undef DEV_ROUTE_TYPE_ENUMERATOR

// Null for a number without a name.
const char* dev_route_type_debug_name(DEV_ROUTE_TYPE_ENUM route_type);

// The ALSO_SERVES_AS bool and the 2D key below share the number 29 but belong to separate enums,
// and DEV_ELEMENT_DESC reads them through different getters, get_bool_data and get_2d_int_data.
enum DEV_ELEMENT_DESC_BOOL_DATA_ENUM : int {
    DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE = 5,
    // The blocks also serve as the element types of DEV_ELEMENT_DESC_2D_INT_ALSO_SERVES_AS.
    DEV_ELEMENT_DESC_BOOL_ALSO_SERVES_AS = 29,
};

// The only int key of an element description named here.
enum DEV_ELEMENT_DESC_INT_DATA_ENUM : int {
    DEV_ELEMENT_DESC_INT_NUM_BLOCKS = 2,
};

// Rows of (element type, physical implementation of that use).
enum DEV_ELEMENT_DESC_2D_INT_DATA_ENUM : int {
    DEV_ELEMENT_DESC_2D_INT_ALSO_SERVES_AS = 29,
};

// Keys 0 to 3 for DEV_ELEMENT_DESC::get_string_data; they are a separate enum from the bool and
// int keys, so string key 2 and int key 2 (NUM_BLOCKS) do not clash.
enum DEV_ELEMENT_DESC_STRING_DATA_ENUM : int {
    DEV_ELEMENT_DESC_STRING_NAME = 0,
    DEV_ELEMENT_DESC_STRING_SHORT_NAME = 1,
    DEV_ELEMENT_DESC_STRING_USER_NAME = 2,
    DEV_ELEMENT_DESC_STRING_LOC_PREFIX = 3,
};

// Read by the memory-interface module, which only records it; and the rule of the
// clock design model for a RAM block's paired clock inputs.
enum DEV_BASIC_INFO_BOOL_DATA_ENUM : int {
    // The paired clock inputs of a RAM block must share one global signal.
    DEV_BASIC_INFO_BOOL_RAM_PAIRED_CLOCKS_SHARE_GLOBAL = 72,
    // The bool keys of the basic information are sparse (72 and 112), like the other keyed enums
    // here: a key is identified by its number, so reordering these lines changes nothing, while
    // renumbering one changes which datum it reads.
    DEV_BASIC_INFO_BOOL_MEMINT_FEATURE = 112,
};

// How many signals the blocks of the core take from the clock networks or without them.
enum DEV_BASIC_INFO_INT_DATA_ENUM : int {
    // Distinct global signals one RAM block may take.
    DEV_BASIC_INFO_INT_RAM_MAX_GLOBALS = 18,
    // Distinct control signals the registers of one logic block may take off the
    // clock networks.
    DEV_BASIC_INFO_INT_MAX_NON_GLOBAL_FF_CONTROL_SIGNALS = 34,
    // Distinct global signals one logic block may take.
    DEV_BASIC_INFO_INT_LAB_MAX_GLOBALS = 35,
};

// Pad bool keys run from 0 to 115 with gaps; each flag is its own key, so a pad can carry several
// at once.
enum DEV_PAD_BOOL_DATA_ENUM : int {
    DEV_PAD_BOOL_IS_BONDED = 0,
    // The chip edge the pad lies on.
    DEV_PAD_BOOL_IS_ON_TOP_EDGE = 1,
    // The four edge flags are separate keys, one per edge, rather than one edge number.
    DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE = 2,
    DEV_PAD_BOOL_IS_ON_LEFT_EDGE = 3,
    DEV_PAD_BOOL_IS_ON_RIGHT_EDGE = 4,
    DEV_PAD_BOOL_IS_GPIO = 6,
    // A pin wired to the clock network itself; a feedback input also reaches a PLL's
    // zero-delay input.
    DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT = 7,
    // IS_CLOCK_PAD is a separate key from IS_DEDICATED_CLOCK_INPUT, so each is read on its own.
    DEV_PAD_BOOL_IS_CLOCK_PAD = 9,
    DEV_PAD_BOOL_IS_FEEDBACKIN_PAD = 13,
    DEV_PAD_BOOL_IS_DQS_PAD = 24,
    DEV_PAD_BOOL_IS_DQS_B_PAD = 25,
    DEV_PAD_BOOL_IS_OCT_RZQ_PAD = 35,
    DEV_PAD_BOOL_IS_JTAG_PAD = 47,
    DEV_PAD_BOOL_IS_PROGRAMMING_PAD = 55,
    // IS_DIFF_IN, IS_DIFF_OUT and IS_LVDS_POS are separate keys, so a pad's polarity is read apart
    // from whether it is a differential input or output.
    DEV_PAD_BOOL_IS_DIFF_IN = 61,
    DEV_PAD_BOOL_IS_DIFF_OUT = 62,
    DEV_PAD_BOOL_IS_LVDS_POS = 63,
    // The transceiver pad flags follow the same split: input, output and positive polarity are
    // three keys.
    DEV_PAD_BOOL_IS_HSSI_IN = 65,
    DEV_PAD_BOOL_IS_HSSI_OUT = 66,
    DEV_PAD_BOOL_IS_HSSI_POS = 67,
    // Separate from IS_PROGRAMMING_PAD; the two flags are read through different keys.
    DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD = 110,
    DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER = 114,
    DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER = 115,
};

// Int keys of a pad: several (ELEMENT_GLOBAL_ID, LVDS_COMPLEMENT_PAD_ID, DQS_B_PAD_ID,
// CORRESPONDING_X4_DQS_PAD_ID, HSSI_CHANNEL_ID) hold an identifier of another block, pad or
// channel rather than a count.
enum DEV_PAD_INT_DATA_ENUM : int {
    DEV_PAD_INT_ELEMENT_GLOBAL_ID = 0,
    DEV_PAD_INT_PACKAGE_PIN_INDEX = 3,
    // The bank identifier is kept under different keys in different stores: this pad key is 4,
    // DEV_DIE_INFO_INT_IO_BANK_ID is 23, and the pin vector and die 2D forms have keys of their
    // own, so each store must be read with its own enum.
    DEV_PAD_INT_IO_BANK_ID = 4,
    DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID = 8,
    DEV_PAD_INT_DQS_B_PAD_ID = 15,
    // The x4 DQS key is a pad key, while the x9, x18 and x36 ones below are pin keys, so they are
    // read from different records.
    DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID = 22,
    DEV_PAD_INT_HSSI_CHANNEL_ID = 26,
    // The pad's I/O block along its edge, counted from the edge's low end.
    DEV_PAD_INT_EDGE_IO_BLOCK_INDEX = 33,
    DEV_PAD_INT_IO_SPEED_CLASS = 43,
};

// String key 0 of a pad, like string key 0 of a pin and of an element description, is its plain
// name; each is a separate enum.
enum DEV_PAD_STRING_DATA_ENUM : int {
    DEV_PAD_STRING_NAME = 0,
    // The differential I/O name: edge, I/O block index along it, polarity.
    DEV_PAD_STRING_DIFF_IO_NAME = 4,
    DEV_PAD_STRING_IC_DESIGN_NAME = 5,
};

enum DEV_PAD_INFO_INT_DATA_ENUM : int {
    // Key 4 here and DEV_PAD_INT_IO_BANK_ID (4) belong to different enums and do not clash.
    DEV_PAD_INFO_INT_IO_BANK_COUNT = 4,
    // The standard of a pin nobody gave one.
    DEV_PAD_INFO_INT_DEFAULT_IO_STANDARD = 5,
};

enum DEV_PAD_INFO_VEC_STRING_DATA_ENUM : int {
    // Key 0 of the vector-of-string data; it shares its number with DEV_PAD_INFO_INT_IO_BANK_COUNT
    // only across enums.
    DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES = 0,
};

// Pin keys are a separate enum from pad keys, so DEV_PIN_BOOL_IS_RESTRICTED (1) and
// DEV_PAD_BOOL_IS_ON_TOP_EDGE (1) do not clash.
enum DEV_PIN_BOOL_DATA_ENUM : int {
    DEV_PIN_BOOL_IS_RESTRICTED = 1,
    // Shares its name with DEV_PIN_STRING_VCCPD_GROUP, the string key below.
    DEV_PIN_BOOL_HAS_VCCPD_GROUP = 9,
    // The four CQ_B flags are named for the same x9, x18, alternative x18 and x36 widths as the
    // four DQS pad keys numbered 5 to 8 in DEV_PIN_INT_DATA_ENUM.
    DEV_PIN_BOOL_IS_CQ_B_X9 = 20,
    DEV_PIN_BOOL_IS_CQ_B_X18 = 21,
    DEV_PIN_BOOL_IS_CQ_B_X18_ALT = 22,
    DEV_PIN_BOOL_IS_CQ_B_X36 = 23,
};

// Keys 5 to 8 follow the same width order as the CQ_B flag keys 20 to 23 above.
enum DEV_PIN_INT_DATA_ENUM : int {
    DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID = 5,
    DEV_PIN_INT_CORRESPONDING_X18_DQS_PAD_ID = 6,
    DEV_PIN_INT_ALTERNATIVE_X18_DQS_PAD_ID = 7,
    DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID = 8,
};

enum DEV_PIN_STRING_DATA_ENUM : int {
    DEV_PIN_STRING_NAME = 0,
    DEV_PIN_STRING_VCCPD_GROUP = 1,
};

enum DEV_PIN_VEC_INT_DATA_ENUM : int {
    // The only vector-of-int pin key named here; it is plural where DEV_PAD_INT_IO_BANK_ID is a
    // single value.
    DEV_PIN_VEC_INT_BANK_IDS = 3,
};

// Keys for DEV_DIE_INFO's per-GID bool getter, which answers through its return value whether a
// block has the datum at all.
enum DEV_DIE_INFO_BOOL_DATA_ENUM : int {
    DEV_DIE_INFO_BOOL_SUPPORTS_CVP = 6,
    // A fractional PLL of the bottom or top PLL groups.
    DEV_DIE_INFO_BOOL_IS_TOP_BOTTOM_PLL = 7,
};

enum DEV_DIE_INFO_INT_DATA_ENUM : int {
    // Read through DEV_DIE_INFO::get_int_data; a block without it makes that call return false.
    DEV_DIE_INFO_INT_IO_BANK_ID = 23,
};

// Keys for DEV_DIE_INFO::get_string_data, numbered 10 to 12.
enum DEV_DIE_INFO_STRING_DATA_ENUM : int {
    DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER = 10,
    DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME = 11,
    DEV_DIE_INFO_STRING_IO_REGISTER_GROUP = 12,
};

enum DEV_DIE_INFO_2D_INT_DATA_ENUM : int {
    // Key 2 here and DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES share only a subject: different enums,
    // different numbers.
    DEV_DIE_INFO_2D_INT_IO_BANK_IDS = 2,
};

// Supply and reference voltages, with the texts users see ("2.5V"). Numbers 1 to 31 are
// named; 0 is none, and DEV_VOLTAGE_AUTO, beyond the named ones, is no voltage chosen yet.
#define DEV_VOLTAGE_LIST(X) \
    X(0V6, 1, "0.6V")       \
    X(0V675, 2, "0.675V")   \
    X(0V75, 3, "0.75V")     \
    X(0V84, 4, "0.84V")     \
    X(0V9, 5, "0.9V")       \
    X(1V0, 6, "1.0V")       \
    X(1V05, 7, "1.05V")     \
    X(1V1, 8, "1.1V")       \
    X(1V12, 9, "1.12V")     \
    X(1V15, 10, "1.15V")    \
    X(1V2, 11, "1.2V")      \
    X(1V25, 12, "1.25V")    \
    X(1V3, 13, "1.3V")      \
    X(1V35, 14, "1.35V")    \
    X(1V4, 15, "1.4V")      \
    X(1V425, 16, "1.425V")  \
    X(1V45, 17, "1.45V")    \
    X(1V5, 18, "1.5V")      \
    X(1V6, 19, "1.6V")      \
    X(1V65, 20, "1.65V")    \
    X(1V75, 21, "1.75V")    \
    X(1V8, 22, "1.8V")      \
    X(2V0, 23, "2.0V")      \
    X(2V5, 24, "2.5V")      \
    X(3V0, 25, "3.0V")      \
    X(3V3, 26, "3.3V")      \
    X(0V95, 27, "0.95V")    \
    X(0V8, 28, "0.8V")      \
    X(0V85, 29, "0.85V")    \
    X(0V7, 30, "0.7V")      \
    X(0V65, 31, "0.65V")

#define DEV_VOLTAGE_ENUMERATOR(NAME, NUMBER, USER) DEV_VOLTAGE_##NAME = NUMBER,
// DEV_VOLTAGE_AUTO is written straight after the expansion, which ends with the trailing comma
// each entry emits. It is 32, one past the last listed number 31, and MAX is 33, so a new listed
// voltage needs AUTO and MAX moved up. Listed numbers do not follow the voltages' order (0V95 is
// 27 while 0V6 is 1), so comparing two DEV_VOLTAGE_ENUM values does not compare volts.
enum DEV_VOLTAGE_ENUM : int {
    DEV_VOLTAGE_INVALID = 0,
    DEV_VOLTAGE_LIST(DEV_VOLTAGE_ENUMERATOR) DEV_VOLTAGE_AUTO = 32,
    DEV_VOLTAGE_MAX = 33
};
#undef DEV_VOLTAGE_ENUMERATOR

// I/O standards with the texts users see ("3.3-V LVTTL"). Numbers 1 to 92 are named.
#define DEV_IO_STANDARD_LIST(X)                                        \
    X(LVTTL_3V0, 1, "3.0-V LVTTL")                                     \
    X(LVCMOS_3V0, 2, "3.0-V LVCMOS")                                   \
    X(LVTTL_3V3, 3, "3.3-V LVTTL")                                     \
    X(LVCMOS_3V3, 4, "3.3-V LVCMOS")                                   \
    X(LVCMOS_2V5, 5, "2.5-V LVCMOS")                                   \
    X(LVCMOS_1V8, 6, "1.8-V LVCMOS")                                   \
    X(LVCMOS_1V5, 7, "1.5-V LVCMOS")                                   \
    X(LVCMOS_1V2, 8, "1.2-V LVCMOS")                                   \
    X(PCI_3V0, 9, "3.0-V PCI")                                         \
    X(PCIX_3V0, 10, "3.0-V PCI-X")                                     \
    X(TMDS, 11, "TMDS")                                                \
    X(PPDS, 12, "PPDS")                                                \
    X(SLVS_400, 13, "SLVS-400")                                        \
    X(HISPI, 14, "HiSpi")                                              \
    X(SCHMITT_3V3, 15, "3.3-V Schmitt Trigger")                        \
    X(DIFF_HSTL_15_CLASS_IV, 16, "Differential 1.5-V HSTL Class IV")   \
    X(DIFF_HSTL_18_CLASS_III, 17, "Differential 1.8-V HSTL Class III") \
    X(DIFF_HSTL_18_CLASS_IV, 18, "Differential 1.8-V HSTL Class IV")   \
    X(DIFF_SSTL_135_CLASS_I, 19, "Differential 1.35-V SSTL Class I")   \
    X(SSTL_15, 20, "SSTL-15")                                          \
    X(DIFF_SSTL_15, 21, "Differential 1.5-V SSTL")                     \
    X(DIFF_SSTL_135_CLASS_II, 22, "Differential 1.35-V SSTL Class II") \
    X(DIFF_SSTL_125_CLASS_I, 23, "Differential 1.25-V SSTL Class I")   \
    X(DIFF_SSTL_125_CLASS_II, 24, "Differential 1.25-V SSTL Class II") \
    X(DIFF_SSTL_12_CLASS_I, 25, "Differential 1.2-V SSTL Class I")     \
    X(DIFF_SSTL_2_CLASS_I, 26, "Differential 2.5-V SSTL Class I")      \
    X(DIFF_SSTL_2_CLASS_II, 27, "Differential 2.5-V SSTL Class II")    \
    X(DIFF_SSTL_18_CLASS_I, 28, "Differential 1.8-V SSTL Class I")     \
    X(DIFF_SSTL_18_CLASS_II, 29, "Differential 1.8-V SSTL Class II")   \
    X(DIFF_SSTL_15_CLASS_I, 30, "Differential 1.5-V SSTL Class I")     \
    X(DIFF_SSTL_15_CLASS_II, 31, "Differential 1.5-V SSTL Class II")   \
    X(DIFF_SSTL_135, 32, "Differential 1.35-V SSTL")                   \
    X(DIFF_SSTL_125, 33, "Differential 1.25-V SSTL")                   \
    X(DIFF_SSTL_12, 34, "Differential 1.2-V SSTL")                     \
    X(DIFF_HSTL_18_CLASS_I, 35, "Differential 1.8-V HSTL Class I")     \
    X(DIFF_SSTL_12_CLASS_II, 36, "Differential 1.2-V SSTL Class II")   \
    X(DIFF_HSTL_18_CLASS_II, 37, "Differential 1.8-V HSTL Class II")   \
    X(DIFF_HSTL_15_CLASS_I, 38, "Differential 1.5-V HSTL Class I")     \
    X(DIFF_HSTL_12_CLASS_III, 39, "Differential 1.2-V HSTL Class III") \
    X(DIFF_POD_135, 40, "Differential 1.35-V POD")                     \
    X(DIFF_HSTL_15_CLASS_II, 41, "Differential 1.5-V HSTL Class II")   \
    X(DIFF_HSTL_15_CLASS_III, 42, "Differential 1.5-V HSTL Class III") \
    X(HSUL_12, 43, "1.2-V HSUL")                                       \
    X(DIFF_HSTL_12_CLASS_II, 44, "Differential 1.2-V HSTL Class II")   \
    X(DIFF_HSTL_12_CLASS_I, 45, "Differential 1.2-V HSTL Class I")     \
    X(DIFF_POD_12, 46, "Differential 1.2-V POD")                       \
    X(LVDS, 47, "LVDS")                                                \
    X(DIFF_HSTL_12_CLASS_IV, 48, "Differential 1.2-V HSTL Class IV")   \
    X(POD_135, 49, "1.35-V POD")                                       \
    X(MINI_LVDS, 50, "mini-LVDS")                                      \
    X(RSDS, 51, "RSDS")                                                \
    X(BLVDS, 52, "Bus LVDS")                                           \
    X(SLVS, 53, "SLVS")                                                \
    X(SUB_LVDS, 54, "Sub-LVDS")                                        \
    X(LVPECL, 55, "LVPECL")                                            \
    X(LVCMOS_1V0, 56, "1.0-V LVCMOS")                                  \
    X(HCSL, 57, "HCSL")                                                \
    X(LVTTL_2V5, 58, "2.5-V LVTTL")                                    \
    X(HSTL_18_CLASS_II, 59, "1.8-V HSTL Class II")                     \
    X(HSTL_15_CLASS_I, 60, "1.5-V HSTL Class I")                       \
    X(HSTL_15_CLASS_II, 61, "1.5-V HSTL Class II")                     \
    X(HSTL_15_CLASS_III, 62, "1.5-V HSTL Class III")                   \
    X(DIFF_HSUL_12, 63, "Differential 1.2-V HSUL")                     \
    X(HSTL_12_CLASS_II, 64, "1.2-V HSTL Class II")                     \
    X(HSTL_12_CLASS_I, 65, "1.2-V HSTL Class I")                       \
    X(POD_12, 66, "1.2-V POD")                                         \
    X(DIFF_POD_15, 67, "Differential 1.5-V POD")                       \
    X(SSTL_2_CLASS_I, 68, "SSTL-2 Class I")                            \
    X(SSTL_2_CLASS_II, 69, "SSTL-2 Class II")                          \
    X(SSTL_18_CLASS_I, 70, "SSTL-18 Class I")                          \
    X(SSTL_18_CLASS_II, 71, "SSTL-18 Class II")                        \
    X(SSTL_15_CLASS_I, 72, "SSTL-15 Class I")                          \
    X(SSTL_15_CLASS_II, 73, "SSTL-15 Class II")                        \
    X(SSTL_135, 74, "SSTL-135")                                        \
    X(SSTL_125, 75, "SSTL-125")                                        \
    X(SSTL_12, 76, "SSTL-12")                                          \
    X(HSTL_18_CLASS_I, 77, "1.8-V HSTL Class I")                       \
    X(HSTL_15_CLASS_IV, 78, "1.5-V HSTL Class IV")                     \
    X(HSTL_18_CLASS_III, 79, "1.8-V HSTL Class III")                   \
    X(HSTL_18_CLASS_IV, 80, "1.8-V HSTL Class IV")                     \
    X(HSTL_12_CLASS_III, 81, "1.2-V HSTL Class III")                   \
    X(HSTL_12_CLASS_IV, 82, "1.2-V HSTL Class IV")                     \
    X(POD_15, 83, "1.5-V POD")                                         \
    X(SSTL_135_CLASS_I, 84, "SSTL-135 Class I")                        \
    X(SSTL_125_CLASS_I, 85, "SSTL-125 Class I")                        \
    X(SSTL_12_CLASS_I, 86, "SSTL-12 Class I")                          \
    X(PCML_1V2, 87, "1.2-V PCML")                                      \
    X(PCML_1V4, 88, "1.4-V PCML")                                      \
    X(PCML_1V5, 89, "1.5-V PCML")                                      \
    X(PCML_2V5, 90, "2.5-V PCML")                                      \
    X(SSTL_18, 91, "SSTL-18")                                          \
    X(SSTL_2, 92, "SSTL-2")

// Same three-argument scheme as the voltages; USER is dropped here.
#define DEV_IO_STANDARD_ENUMERATOR(NAME, NUMBER, USER) DEV_IO_STANDARD_##NAME = NUMBER,
enum DEV_IO_STANDARD_ENUM : int {
    // INVALID is -1 rather than 0, unlike the other enums here, so 0 is a number with no standard
    // and no name; MAX is 94 although the last listed standard is 92, so 93 is likewise unnamed.
    DEV_IO_STANDARD_INVALID = -1,
    DEV_IO_STANDARD_LIST(DEV_IO_STANDARD_ENUMERATOR) DEV_IO_STANDARD_MAX = 94
};
#undef DEV_IO_STANDARD_ENUMERATOR

// Null for a number without a name.
const char* dev_voltage_user_name(DEV_VOLTAGE_ENUM voltage);
// The enumerator's name without its prefix ("1V05", "AUTO").
const char* dev_voltage_debug_name(DEV_VOLTAGE_ENUM voltage);
// The debug name is the enumerator without its prefix ("LVDS"), the user name is the list's text
// ("3.3-V LVTTL"); both are null for -1, 0, 93 and 94.
const char* dev_io_standard_debug_name(DEV_IO_STANDARD_ENUM standard);
const char* dev_io_standard_user_name(DEV_IO_STANDARD_ENUM standard);

enum DEV_IO_STANDARD_DESC_BOOL_DATA_ENUM : int {
    // The only bool key of an I/O standard description named here.
    DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL = 10,
};

// Entries of a device location record.
enum DEV_LOCATION_ENUM : int {
    // The index of a routing element among those of its type at its position.
    DEV_LOCATION_INDEX = 1,
    // Location keys are sparse: 2 to 11 have no enumerator, and all lie below DEV_LOCATION_MAX
    // (16).
    DEV_LOCATION_ELEMENT = 12,
    DEV_LOCATION_X = 13,
    DEV_LOCATION_Y = 14,
    // A separate entry from X and Y, so a position and the place within it are read as distinct
    // keys.
    DEV_LOCATION_SUB_LOCATION = 15,
    DEV_LOCATION_MAX = 16,
};
