// Atom kinds at three levels: the family-independent basic type, the atom type of a
// family group, and the WYSIWYG type that names the primitive in a design.
#pragma once

// Each entry is X(NAME, NUMBER), and the enum below expands the list through a helper macro, so a
// new kind is one new line. Every line but the last needs a trailing backslash. Numbers are given
// explicitly and are not positions: the list is not in ascending order (HSSI_PMA_TX_BUF is 99,
// between 121 and 123), and values are skipped, such as 36 to 39 and 46 to 98. A value is
// therefore not an index into an array sized by the number of entries. C++ accepts two enumerators
// with the same value, so a reused number would compile without a warning.
#define CDB_ATOM_BASIC_TYPE_LIST(X)    \
    X(LCELL_COMB, 1)                   \
    X(FF, 2)                           \
    X(IO_PAD, 3)                       \
    X(IO_IBUF, 4)                      \
    X(RAM, 5)                          \
    X(MAC, 6)                          \
    X(FRACTIONAL_PLL, 7)               \
    X(PLL_OUTPUT_COUNTER, 8)           \
    X(CLKBUF, 9)                       \
    X(DDIO_IN, 10)                     \
    X(DDIO_OUT, 11)                    \
    X(DELAY_CHAIN, 12)                 \
    X(DQS_DELAY_CHAIN, 13)             \
    X(DQS_CONFIG, 14)                  \
    X(DQS_ENABLE_CTRL, 15)             \
    X(IO_CONFIG, 16)                   \
    X(VFIFO, 17)                       \
    X(LUTRAM, 18)                      \
    X(CLK_PHASE_SELECT, 19)            \
    X(READ_FIFO, 20)                   \
    X(IR_FIFO_USERDES, 21)             \
    X(DUTY_CYCLE_ADJUSTMENT, 22)       \
    X(INPUT_PHASE_ALIGNMENT, 23)       \
    X(DLL, 24)                         \
    X(MAC_OUT, 25)                     \
    X(PSEUDO_DIFF_OUT, 26)             \
    X(LEVELING_DELAY_CHAIN, 27)        \
    X(DDIO_OE, 28)                     \
    X(OUTPUT_PHASE_ALIGNMENT, 29)      \
    X(HALF_RATE_INPUT, 30)             \
    X(READ_FIFO_READ_CLOCK_SELECT, 31) \
    X(DLL_OFFSET_CTRL, 32)             \
    X(IO_CLOCK_DIVIDER, 33)            \
    X(LFIFO, 34)                       \
    X(READ_FIFO_READ_ENABLE, 35)       \
    X(CLKSELECT, 40)                   \
    X(CLKBURST, 41)                    \
    X(PLL_REFCLK_SELECT, 42)           \
    X(PLL_RECONFIG, 43)                \
    X(PLL_LVDS_OUTPUT, 44)             \
    X(PLL_DPA_OUTPUT, 45)              \
    X(HSSI_REFCLK_DIVIDER, 102)        \
    X(HSSI_RX_PLD_PCS_INTERFACE, 110)  \
    X(HSSI_TX_PLD_PCS_INTERFACE, 111)  \
    X(HSSI_RX_PCS_PMA_INTERFACE, 112)  \
    X(HSSI_TX_PCS_PMA_INTERFACE, 113)  \
    X(HSSI_PMA_RX_DESER, 114)          \
    X(HSSI_PMA_TX_SER, 115)            \
    X(HSSI_CHANNEL_PLL, 116)           \
    X(HSSI_LC_PLL, 117)                \
    X(HSSI_CDR_REFCLK_SELECT_MUX, 118) \
    X(LVDS_RX, 119)                    \
    X(LVDS_TX, 120)                    \
    X(HSSI_PMA_RX_BUF, 121)            \
    X(HSSI_PMA_TX_BUF, 99)             \
    X(HSSI_PMA_TX_CGB, 123)            \
    X(HSSI_PMA_AUX, 124)               \
    X(IO_OBUF, 125)                    \
    X(HSSI_8G_RX_PCS, 126) \
    X(HSSI_8G_TX_PCS, 127) \
    X(HSSI_10G_RX_PCS, 128) \
    X(HSSI_10G_TX_PCS, 129) \
    X(HSSI_GEN3_RX_PCS, 130) \
    X(HSSI_GEN3_TX_PCS, 131) \
    X(HSSI_RX_PCS_AUX, 132) \
    X(HSSI_RX_PIPE, 133) \
    X(HSSI_RX_PCS_DATAPATH, 134) \
    X(HSSI_SNMM_INTERFACE, 135) \
    X(HSSI_RX_PCS_ALIGNER, 136) \
    X(HSSI_PMA_RX_ATT_BUF, 137) \
    X(HSSI_PMA_RX_ATT_DESER, 138) \
    X(HSSI_PMA_RX_ATT, 139) \
    X(HSSI_PMA_TX_ATT_SER, 140) \
    X(HSSI_PMA_TX_ATT, 141) \
    X(HSSI_GEN3_PCIE_HIP, 142) \
    X(HSSI_HD_BXLPE2_HIP_TOP, 143) \
    X(MEM_PHY, 160)                    \
    X(HMC, 161)                        \
    X(PHY_CLKBUF, 174)                 \
    X(PLL_DLL_OUTPUT, 177)             \
    X(PLL_EXTCLK_OUTPUT, 179)          \
    X(TERMINATION, 190)                \
    X(TERMINATION_LOGIC, 191)          \
    X(SERDES_DPA, 192)

// The underlying type is int. INVALID is 0, and every number in the list is at least 1, so zero
// never names a real kind.
enum CDB_ATOM_BASIC_TYPE : int {
    CDB_ATOM_BASIC_INVALID = 0,
// X(FF, 2) expands to CDB_ATOM_BASIC_FF = 2, and the comma after the last entry is legal in an
// enum. The helper is undefined right after use, so the same name is free for later expansions.
#define CDB_ATOM_BASIC_ENUMERATOR(NAME, NUMBER) CDB_ATOM_BASIC_##NAME = NUMBER,
    CDB_ATOM_BASIC_TYPE_LIST(CDB_ATOM_BASIC_ENUMERATOR)
#undef CDB_ATOM_BASIC_ENUMERATOR
};

// Atom types of one family group (TORVIK_ or DRALEN_, the latter shared with Mirtel)
// or of every family (no family in the name).
#define CDB_ATOM_TYPE_LIST(X)                       \
    X(DRALEN_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 444)   \
    X(DRALEN_HSSI_PMA_RX_BUF, 446)                  \
    X(DRALEN_HSSI_HD_BXLPE2_HIP_TOP, 445)           \
    X(IO_PAD, 501)                                  \
    X(IO_IBUF, 502)                                 \
    X(IO_OBUF, 503)                                 \
    X(PHY_CLKBUF, 504)                              \
    X(CLKBUF, 505)                                  \
    X(PLL_OUTPUT_COUNTER, 506)                      \
    X(PLL_DLL_OUTPUT, 507)                          \
    X(DLL, 508)                                     \
    X(DELAY_CHAIN, 509)                             \
    X(DQS_DELAY_CHAIN, 510)                         \
    X(DQS_CONFIG, 511)                              \
    X(DQS_ENABLE_CTRL, 512)                         \
    X(IO_CONFIG, 513)                               \
    X(DDIO_IN, 514)                                 \
    X(DDIO_OUT, 515)                                \
    X(CLK_PHASE_SELECT, 516)                        \
    X(INPUT_PHASE_ALIGNMENT, 517)                   \
    X(READ_FIFO, 518)                               \
    X(IR_FIFO_USERDES, 519)                         \
    X(VFIFO, 520)                                   \
    X(DUTY_CYCLE_ADJUSTMENT, 521)                   \
    X(PSEUDO_DIFF_OUT, 522)                         \
    X(FRACTIONAL_PLL, 523)                          \
    X(TORVIK_LCELL_COMB, 524)                       \
    X(DRALEN_LCELL_COMB, 525)                       \
    X(TORVIK_FF, 526)                               \
    X(DRALEN_FF, 527)                               \
    X(TORVIK_RAM_BLOCK, 528)                        \
    X(DRALEN_RAM_BLOCK, 529)                        \
    X(TORVIK_MAC, 530)                              \
    X(DRALEN_MAC, 531)                              \
    X(TORVIK_MLAB_CELL, 532)                        \
    X(DRALEN_MLAB_CELL, 533)                        \
    X(MAC_OUT, 534)                                 \
    X(LEVELING_DELAY_CHAIN, 535)                    \
    X(DDIO_OE, 536)                                 \
    X(OUTPUT_PHASE_ALIGNMENT, 537)                  \
    X(HALF_RATE_INPUT, 538)                         \
    X(READ_FIFO_READ_CLOCK_SELECT, 539)             \
    X(TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 540)   \
    X(TORVIK_HSSI_PMA_RX_BUF, 544)                  \
    X(TORVIK_HSSI_PMA_TX_BUF, 548)                  \
    X(TORVIK_HSSI_PMA_TX_CGB, 549)                  \
    X(TORVIK_HSSI_8G_RX_PCS, 541) \
    X(TORVIK_HSSI_8G_TX_PCS, 542) \
    X(TORVIK_HSSI_10G_RX_PCS, 543) \
    X(TORVIK_HSSI_10G_TX_PCS, 545) \
    X(TORVIK_HSSI_GEN3_RX_PCS, 546) \
    X(TORVIK_HSSI_GEN3_TX_PCS, 547) \
    X(TORVIK_HSSI_RX_PCS_AUX, 550) \
    X(TORVIK_HSSI_RX_PIPE, 551) \
    X(TORVIK_HSSI_RX_PCS_DATAPATH, 552) \
    X(TORVIK_HSSI_SNMM_INTERFACE, 553) \
    X(TORVIK_HSSI_RX_PCS_ALIGNER, 554) \
    X(TORVIK_HSSI_PMA_RX_ATT_BUF, 555) \
    X(TORVIK_HSSI_PMA_RX_ATT_DESER, 556) \
    X(TORVIK_HSSI_PMA_RX_ATT, 557) \
    X(TORVIK_HSSI_PMA_TX_ATT_SER, 558) \
    X(TORVIK_HSSI_PMA_TX_ATT, 559) \
    X(TORVIK_HSSI_GEN3_PCIE_HIP, 599) \
    X(TERMINATION, 560)                         \
    X(TERMINATION_LOGIC, 561)                   \
    X(CLKSELECT, 570)                           \
    X(CLKBURST, 571)                            \
    X(PLL_REFCLK_SELECT, 572)                   \
    X(PLL_RECONFIG, 573)                        \
    X(PLL_EXTCLK_OUTPUT, 574)                   \
    X(PLL_LVDS_OUTPUT, 575)                     \
    X(PLL_DPA_OUTPUT, 576)                      \
    X(HSSI_REFCLK_DIVIDER, 577)                 \
    X(HSSI_RX_PLD_PCS_INTERFACE, 578)           \
    X(HSSI_TX_PLD_PCS_INTERFACE, 579)           \
    X(HSSI_RX_PCS_PMA_INTERFACE, 580)           \
    X(HSSI_TX_PCS_PMA_INTERFACE, 581)           \
    X(HSSI_PMA_RX_DESER, 582)                   \
    X(HSSI_PMA_TX_SER, 583)                     \
    X(HSSI_CHANNEL_PLL, 584)                    \
    X(HSSI_LC_PLL, 585)                         \
    X(HSSI_CDR_REFCLK_SELECT_MUX, 586)          \
    X(LVDS_RX, 587)                             \
    X(LVDS_TX, 588)                             \
    X(HSSI_PMA_RX_BUF, 589)                     \
    X(HSSI_PMA_TX_BUF, 590)                     \
    X(HSSI_PMA_TX_CGB, 591)                     \
    X(HSSI_PMA_AUX, 592)                        \
    X(DLL_OFFSET_CTRL, 593)                     \
    X(IO_CLOCK_DIVIDER, 594)                    \
    X(LFIFO, 595)                               \
    X(READ_FIFO_READ_ENABLE, 596)               \
    X(DRALEN_MEM_PHY, 597)                      \
    X(DRALEN_HMC, 598)                          \
    X(DRALEN_SERDES_DPA, 600)

// Values run from 444 to 600 and are not in list order (444, 446, 445, and 540, 544, 548, 549,
// 541). The same kind has a different number here than at the basic level: IO_PAD is 501 here and
// 3 there. Converting between levels therefore has to go by name or by a table, never by
// arithmetic on the value.
enum CDB_ATOM_TYPE : int {
    CDB_ATOM_INVALID_ENUM = 0,
// X(IO_PAD, 501) expands to CDB_ATOM_IO_PAD_ENUM = 501. Its prefix differs from the basic level's
// CDB_ATOM_BASIC_IO_PAD, so a NAME shared by both lists does not clash.
#define CDB_ATOM_TYPE_ENUMERATOR(NAME, NUMBER) CDB_ATOM_##NAME##_ENUM = NUMBER,
    CDB_ATOM_TYPE_LIST(CDB_ATOM_TYPE_ENUMERATOR)
#undef CDB_ATOM_TYPE_ENUMERATOR
};

// Numbered from 150 to 275, with unused stretches such as 183 to 189 and 201 to 217. A
// family-specific entry and a general one are separate kinds with separate numbers:
// TORVIK_HSSI_PMA_TX_CGB is 271 and HSSI_PMA_TX_CGB is 251. The same NAME takes a third value
// here, so IO_PAD is 3, 501 and 150 across the three levels.
#define CDB_WYSIWYG_TYPE_LIST(X)        \
    X(IO_PAD, 150)                      \
    X(IO_IBUF, 151)                     \
    X(IO_OBUF, 152)                     \
    X(CLKBUF, 153)                      \
    X(FRACTIONAL_PLL, 154)              \
    X(PLL_OUTPUT_COUNTER, 155)          \
    X(PLL_DLL_OUTPUT, 156)              \
    X(DLL, 157)                         \
    X(DELAY_CHAIN, 158)                 \
    X(DQS_DELAY_CHAIN, 159)             \
    X(DQS_CONFIG, 160)                  \
    X(DQS_ENABLE_CTRL, 161)             \
    X(IO_CONFIG, 162)                   \
    X(DDIO_IN, 163)                     \
    X(DDIO_OUT, 164)                    \
    X(CLK_PHASE_SELECT, 165)            \
    X(INPUT_PHASE_ALIGNMENT, 166)       \
    X(READ_FIFO, 167)                   \
    X(IR_FIFO_USERDES, 168)             \
    X(VFIFO, 169)                       \
    X(DUTY_CYCLE_ADJUSTMENT, 170)       \
    X(PSEUDO_DIFF_OUT, 171)             \
    X(LEVELING_DELAY_CHAIN, 172)        \
    X(DDIO_OE, 173)                     \
    X(OUTPUT_PHASE_ALIGNMENT, 174)      \
    X(HALF_RATE_INPUT, 175)             \
    X(READ_FIFO_READ_CLOCK_SELECT, 176) \
    X(DLL_OFFSET_CTRL, 177)             \
    X(IO_CLOCK_DIVIDER, 178)            \
    X(LFIFO, 179)                       \
    X(READ_FIFO_READ_ENABLE, 180)       \
    X(DRALEN_MEM_PHY, 181)              \
    X(DRALEN_HMC, 182)                  \
    X(TORVIK_LCELL_COMB, 190)           \
    X(DRALEN_LCELL_COMB, 191)           \
    X(TORVIK_FF, 192)                   \
    X(DRALEN_FF, 193)                   \
    X(TORVIK_RAM_BLOCK, 194)            \
    X(DRALEN_RAM_BLOCK, 195)            \
    X(TORVIK_MAC, 196)                  \
    X(DRALEN_MAC, 197)                  \
    X(TORVIK_MLAB_CELL, 198)            \
    X(DRALEN_MLAB_CELL, 199)            \
    X(MAC_OUT, 200)                     \
    X(PHY_CLKBUF, 218)                  \
    X(TERMINATION, 226)             \
    X(TERMINATION_LOGIC, 227)       \
    X(CLKSELECT, 230)               \
    X(CLKBURST, 231)                \
    X(PLL_REFCLK_SELECT, 232)       \
    X(PLL_RECONFIG, 233)            \
    X(PLL_EXTCLK_OUTPUT, 234)       \
    X(PLL_LVDS_OUTPUT, 235)         \
    X(PLL_DPA_OUTPUT, 236)          \
    X(HSSI_REFCLK_DIVIDER, 237)     \
    X(HSSI_RX_PLD_PCS_INTERFACE, 238)\
    X(HSSI_TX_PLD_PCS_INTERFACE, 239)\
    X(HSSI_RX_PCS_PMA_INTERFACE, 240)\
    X(HSSI_TX_PCS_PMA_INTERFACE, 241)\
    X(HSSI_PMA_RX_DESER, 242)       \
    X(HSSI_PMA_TX_SER, 243)         \
    X(HSSI_CHANNEL_PLL, 244)        \
    X(HSSI_LC_PLL, 245)             \
    X(HSSI_CDR_REFCLK_SELECT_MUX, 246)\
    X(LVDS_RX, 247)                 \
    X(LVDS_TX, 248)                 \
    X(HSSI_PMA_RX_BUF, 249)         \
    X(HSSI_PMA_TX_BUF, 250)         \
    X(HSSI_PMA_TX_CGB, 251)         \
    X(HSSI_PMA_AUX, 252) \
    X(TORVIK_HSSI_8G_RX_PCS, 253) \
    X(TORVIK_HSSI_8G_TX_PCS, 254) \
    X(TORVIK_HSSI_10G_RX_PCS, 255) \
    X(TORVIK_HSSI_10G_TX_PCS, 256) \
    X(TORVIK_HSSI_GEN3_RX_PCS, 257) \
    X(TORVIK_HSSI_GEN3_TX_PCS, 258) \
    X(TORVIK_HSSI_RX_PCS_AUX, 259) \
    X(TORVIK_HSSI_RX_PIPE, 260) \
    X(TORVIK_HSSI_RX_PCS_DATAPATH, 261) \
    X(TORVIK_HSSI_SNMM_INTERFACE, 262) \
    X(TORVIK_HSSI_RX_PCS_ALIGNER, 263) \
    X(TORVIK_HSSI_PMA_RX_ATT_BUF, 264) \
    X(TORVIK_HSSI_PMA_RX_ATT_DESER, 265) \
    X(TORVIK_HSSI_PMA_RX_ATT, 266) \
    X(TORVIK_HSSI_PMA_TX_ATT_SER, 267) \
    X(TORVIK_HSSI_PMA_TX_ATT, 268) \
    X(TORVIK_HSSI_GEN3_PCIE_HIP, 269) \
    X(TORVIK_HSSI_PMA_CDR_REFCLK_SELECT_MUX, 270) \
    X(TORVIK_HSSI_PMA_TX_CGB, 271) \
    X(DRALEN_SERDES_DPA, 272) \
    X(TORVIK_HSSI_PMA_RX_BUF, 273) \
    X(TORVIK_HSSI_PMA_TX_BUF, 274) \
    X(DRALEN_HSSI_HD_BXLPE2_HIP_TOP, 275)

// As with the other two levels, INVALID is 0 and is outside the list, and the enum is int-based,
// so it can be stored or compared as a plain integer.
enum CDB_WYSIWYG_TYPE : int {
    CDB_WYSIWYG_INVALID_ENUM = 0,
// The prefix is only CDB_, so X(IO_PAD, 150) gives CDB_IO_PAD_ENUM, while the atom-type level
// gives CDB_ATOM_IO_PAD_ENUM; only the ATOM_ in the middle tells the two apart.
#define CDB_WYSIWYG_TYPE_ENUMERATOR(NAME, NUMBER) CDB_##NAME##_ENUM = NUMBER,
    CDB_WYSIWYG_TYPE_LIST(CDB_WYSIWYG_TYPE_ENUMERATOR)
#undef CDB_WYSIWYG_TYPE_ENUMERATOR
};

// Flags an atom carries beside its parameters (CDB_ATOM_NODE::test_bit).
enum CDB_ATOM_BITS : int {
    // The values are not consecutive; the numbers between the listed flags have no enumerator
    // here.
    CDB_ATOM_BITS_VIRTUAL_PIN = 41,   // a pin kept as logic: its signal stays in the core
    CDB_ATOM_BITS_SHARED_ARITH = 43,  // a logic cell in shared-arithmetic mode
    CDB_ATOM_BITS_EXTENDED_LUT = 44,  // a logic cell in extended_lut mode
    CDB_ATOM_BITS_FIXED_LUTMASK = 46, // a logic cell whose LUT mask the fitter must not rewrite
    CDB_ATOM_BITS_JTAG_PIN = 47,      // a pin of the device's JTAG port
    CDB_ATOM_BITS_PROGRAMMING_PIN = 48,  // a pin of the device's configuration interface
    CDB_ATOM_BITS_PR_WIRE_CELL = 54,  // a wire logic cell that partial reconfiguration put on a boundary
    // Every flag listed above is below this value.
    CDB_ATOM_BITS_MAX = 64,
};
