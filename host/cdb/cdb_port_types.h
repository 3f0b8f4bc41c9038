// Port types of atom terminals, and their printable names.
#pragma once

// Each named port type once: name and number. The unnamed numbers below the maximum
// are valid port types too; they print as "IPORT_<n>" or "OPORT_<n>".
#define DB_INPUT_PORT_TYPE_LIST(X)          \
    X(ADATA, 0)                             \
    X(ALOAD, 1)                             \
    X(CIN, 2)                               \
    X(ACLR, 5)                              \
    X(CLK, 6)                               \
    X(ENA, 7)                               \
    X(BUFFER_IN, 8)                         \
    X(IBUF_IN, 9)                           \
    X(IBUF_INBAR, 10)                       \
    X(DATAA, 11)                            \
    X(DATAB, 12)                            \
    X(DATAC, 13)                            \
    X(DATAD, 14)                            \
    X(DATAE, 15)                            \
    X(DATAF, 16)                            \
    X(DATAG, 17)                            \
    X(DATAIN, 18)                           \
    X(OE, 20)                               \
    X(SCLR, 28)                             \
    X(ASDATA, 29)                           \
    X(SLOAD, 30)                            \
    X(FIFO_DATAIN, 31)                      \
    X(CLK0, 32)                             \
    X(CLK1, 33)                             \
    X(DPACLKIN, 226)                        \
    X(LVDS_RX_LOOPBACK_IN, 224)             \
    X(LVDS_TX_LOOPBACK_IN0, 225)            \
    X(LVDS_TX_LOOPBACK_IN1, 227)            \
    X(LVDS_COUNTER_IN, 3305)                \
    X(DPA_TX_FCLK, 3362)                    \
    X(DPA_RX_FCLK, 3363)                    \
    X(DPA_TX_LOADEN, 3368)                  \
    X(DPA_ULVDSOUT, 3370)                   \
    X(DPA_DATAIN, 3371)                     \
    X(DPA_CLKIN, 3372)                      \
    X(DPA_RX_LOADEN, 3374)                  \
    X(DPA_TX_LOOPBACK_IN, 3365)             \
    X(BSLIPIN, 4866)                        \
    X(DINFIFORX, 4867)                      \
    X(FIFO_LOADEN, 4869)                    \
    X(FIFO_WRITECLK, 4875)                  \
    X(CLR0, 36)                             \
    X(CLR1, 37)                             \
    X(ENA0, 38)                             \
    X(ENA1, 39)                             \
    X(ENA2, 40)                             \
    X(ENA3, 41)                             \
    X(PORTADATAIN, 42)                      \
    X(PORTBDATAIN, 44)                      \
    X(AX, 46)                               \
    X(AY, 47)                               \
    X(REFCLK, 50)                           \
    X(IN_CLK, 68)                           \
    X(PORTAWE, 87)                          \
    X(PORTARE, 88)                          \
    X(PORTBWE, 99)                          \
    X(PORTBRE, 100)                         \
    X(PORTAADDR, 106)                       \
    X(PORTBADDR, 107)                       \
    X(PAD_IN, 116)                          \
    X(BYTEENA, 170)                         \
    X(DELAYCTRLIN, 268)                     \
    X(SHAREIN, 270)                         \
    X(OFFSETCTRLIN, 269)                    \
    X(DATAINLO, 547)                        \
    X(DATAINHI, 548)                        \
    X(CLKN, 549)                            \
    X(DQS_PAD_IN, 555)                      \
    X(PHASECTRLIN, 556)                     \
    X(PHASESETTING, 3390)                   \
    X(DQSIN, 557)                           \
    X(DQSENABLE_DATAIN, 559)                \
    X(MASTERIN, 568)                        \
    X(CLK_HALF_RATE, 578)                   \
    X(CLK_FULL_RATE, 579)                   \
    X(DQSSIGSIN_B, 3047)                    \
    X(DQSSIGSIN_A, 3048)                    \
    X(DLL_OFFSETCTRLIN, 3207)               \
    X(MULTIRANKSELECTWRITE, 3392)           \
    X(LFIFO_DATAINHI, 3399)                 \
    X(LFIFO_DATAINLO, 3400)                 \
    X(READENABLE, 4871)                     \
    X(FIFO_WRITEENABLE, 4876)               \
    X(VFIFO_DATAINHI, 5126)                 \
    X(VFIFO_DATAINLO, 5127)                 \
    X(OEIN, 839)                            \
    X(DYNAMICTERMINATIONCONTROL, 566)       \
    X(PHASE_CLKIN, 3075)                    \
    X(CDR_REFCLK, 3163)                     \
    X(EXTCLKENA, 3236)                      \
    X(CNTCLKIN, 3249)                       \
    X(SHIFTEN, 3267)                        \
    X(RECONFIGIN, 3276)                     \
    X(REFCLKIN, 3255)                       \
    X(ZDBFBCLK, 4062)                       \
    X(CLKSELECT, 3288)                      \
    X(CLKIN, 3294)                          \
    X(COREFBCLK, 3304)                      \
    X(SNMMWRITEDATA, 3345)                  \
    X(SNMMADDRESS, 3356)                    \
    X(DQSIN_ALT, 3375)                      \
    X(DQSENABLEIN, 3404)                    \
    X(RZQIN, 3620)                          \
    X(SERIESTERMINATIONCONTROL, 3622)       \
    X(ADJPLLIN, 4041)                       \
    X(CASCADEIN, 4042)                      \
    X(CORECLKIN, 4043)                      \
    X(REFIQCLK, 4044)                       \
    X(PLL_RESET, 4054)                      \
    X(IQTXRXCLK_FPLL, 4060)                 \
    X(CDR_REFCLK_SELECT_IN0, 4696)          \
    X(CDR_REFCLK_SELECT_IN1, 4697)          \
    X(CDR_REFCLK_SELECT_IN2, 4698)          \
    X(CDR_REFCLK_SELECT_IN3, 4699)          \
    X(CDR_REFCLK_SELECT_IN4, 4700)          \
    X(CDR_REFCLK_SELECT_IN5, 4701)          \
    X(CDR_REFCLK_SELECT_IN6, 4702)          \
    X(CDR_REFCLK_SELECT_IN7, 4703)          \
    X(CDR_REFCLK_SELECT_IN8, 4704)          \
    X(CDR_REFCLK_SELECT_IN9, 4705)          \
    X(CDR_REFCLK_SELECT_IN10, 4706)         \
    X(CDR_REFCLK_SELECT_IN11, 4707)         \
    X(CDR_REFCLK_SELECT_IN12, 4708)         \
    X(HMC_CLKIN, 4251)                      \
    X(READCLK, 4870)                        \
    X(DDIOPHYDQSLOGICRDATAVALID, 4913)      \
    X(HPHY_CLKIN0, 4949)                    \
    X(HPHY_CLKIN1, 4950)                    \
    X(HPHY_CLKIN2, 4951)                    \
    X(DPA_VCOPH, 4954)                      \
    X(FPLL0CLKIN, 4955)                     \
    X(FPLL1CLKIN, 4956)                     \
    X(FPLL0_CNTCTRL0, 4957)                 \
    X(FPLL1_CNTCTRL0, 4958)                 \
    X(FPLL0_CNTCTRL1, 4959)                 \
    X(FPLL1_CNTCTRL1, 4960)                 \
    X(FPLL0_CNTCTRL2, 4961)                 \
    X(FPLL1_CNTCTRL2, 4962)                 \
    X(FPLL0_CNTCTRL3, 4963)                 \
    X(FPLL1_CNTCTRL3, 4964)                 \
    X(FPLL0_CNTCTRL4, 4965)                 \
    X(FPLL1_CNTCTRL4, 4966)                 \
    X(VCOPH0, 4967)                         \
    X(VCOPH1, 4968)                         \
    X(CNTSEL, 4973)                         \
    X(IQTXRXCLK, 4984)                      \
    X(SERDATAIN, 5125)                      \
    X(LPBKDATAIN, 5626)                     \
    X(LC_PLL_RESET, 6062)                   \
    X(LC_PLL_POWERDOWN, 6063)               \
    X(LC_PLL_REFCLK, 6064)                  \
    X(LC_PLL_PLDCLK, 6065)                  \
    X(LC_PLL_REFCLK_ALT, 6068)              \
    X(SERDES_FAST_CLK, 184)                 \
    X(PMA_CGB_CLKIN, 3150)                  \
    X(PMA_RX_BUF_REFCLK, 4459)              \
    X(PMA_AUX_REFCLK, 4692)                 \
    X(PMA_AUX_CAL_CLK, 4694)                \
    X(PMA_AUX_TEST_CLK, 4695)               \
    X(PMA_BUF_SERIAL_CLK, 4752)             \
    X(SNMMWRITE, 3354)                      \
    X(SNMMCHANNELIN_A, 3347)                \
    X(SNMMCHANNELIN_B, 3344)

// Output port types, kept under the same rules as the input list. Entries need not be in numeric
// order, but each number must be unique within this list and below DB_MAX_OUTPUT_PORT_TYPE, which
// the static_assert in the name-table source enforces at compile time. A name may repeat one in
// the input list, as SERIESTERMINATIONCONTROL does, because the enumerators carry different
// prefixes. None of the PHY clock usages' numbers appears here, so they print as "OPORT_538" and
// so on. Listing one of those numbers would make it print under the name given here.
#define DB_OUTPUT_PORT_TYPE_LIST(X)         \
    X(COUT, 0)                              \
    X(DATAOUT, 2)                           \
    X(DIVFWDCLK, 14)                        \
    X(PHOUT, 5941)                          \
    X(LVDS_RX_LOOPBACK_OUT0, 243)           \
    X(LVDS_RX_LOOPBACK_OUT1, 245)           \
    X(LVDS_TX_LOOPBACK_OUT, 246)            \
    X(PLL_DPA_PHOUT, 4425)                  \
    X(ULVDSIN, 4599)                        \
    X(TX_LOCAL_FCLK, 4601)                  \
    X(DPA_TXOUT, 4603)                      \
    X(DPA_DIVFWDCLK, 4604)                  \
    X(DPA_TX_LOOPBACK_OUT, 244)             \
    X(BSLIPOUT, 5878)                       \
    X(TXOUT, 5889)                          \
    X(SUMOUT, 7)                            \
    X(COMBOUT, 8)                           \
    X(Q, 9)                                 \
    X(CLOCK_OUT, 21)                        \
    X(PORTADATAOUT, 60)                     \
    X(PORTBDATAOUT, 61)                     \
    X(RESULTA, 62)                          \
    X(DELAYCTRLOUT, 63)                     \
    X(CONFIGOUT, 64)                        \
    X(CHAINOUT, 105)                        \
    X(SCANOUT, 106)                         \
    X(BUFFER_OUT, 113)                      \
    X(BUFFER_OUT_BAR, 114)                  \
    X(PAD_OUT, 115)                         \
    X(DLL_DELAYCTRLOUT, 250)                \
    X(SHAREOUT, 251)                        \
    X(DQSBUSOUT, 259)                       \
    X(OFFSETCTRLOUT, 344)                   \
    X(PHASE_CLKOUT, 383)                    \
    X(REGOUTLO, 508)                        \
    X(REGOUTHI, 509)                        \
    X(DLL_OFFSETDELAYCTRLOUT, 521)          \
    X(DQSENABLEOUT, 524)                    \
    X(PADTOINPUTREGISTERDELAYSETTING, 527)  \
    X(OUTPUTDELAYSETTING2, 528)             \
    X(OUTPUTDELAYSETTING1, 529)             \
    X(DQSBUSOUTDELAYSETTING, 535)           \
    X(MASTEROUT, 548)                       \
    X(DQSENABLECTRLDELAYSETTING, 541)       \
    X(OCTDELAYSETTING1, 542)                \
    X(OCTDELAYSETTING2, 543)                \
    X(DUTYCYCLEDELAYSETTINGS, 929)          \
    X(SHIFTENOUT, 4327)                     \
    X(VCOPH, 4346)                          \
    X(FPLL1_CNTOUT, 4404)                   \
    X(FPLL0_CNTOUT, 4483)                   \
    X(LVDSCLK, 4355)                        \
    X(LOADEN, 4375)                         \
    X(DIVCLK, 4423)                         \
    X(EXTCLK, 4435)                         \
    X(CLKOUT, 4509)                         \
    X(FBCLK, 4512)                          \
    X(INCLKDELAYSETTING, 4519)              \
    X(PADTOINPUTREGISTERRISEFALLDELAY, 4520)\
    X(INCLKRISEFALLDELAY, 4521)             \
    X(DQSBUSOUTFINEDELAYSETTING, 4591)      \
    X(DQSENABLEDELAYSETTING, 4593)          \
    X(DQSDISABLEDELAYSETTING, 4594)         \
    X(DQSENABLECTRLFINEDELAYSETTING, 4611)  \
    X(DQSBUSOUTDELAYSETTING2, 4613)         \
    X(READENABLEOUT, 4558)                  \
    X(DQSENABLEOUT_DELAYED, 4636)           \
    X(OUTPUTENABLEDELAYSETTING, 4647)       \
    X(OUTPUTDELAYSETTING, 4648)             \
    X(LFIFO_RDATAEN, 4651)                  \
    X(LFIFO_RDATAVALID, 4652)               \
    X(DELAYCHAINSETTING0, 4658)             \
    X(DELAYCHAINSETTING1, 4659)             \
    X(DELAYCHAINSETTING2, 4660)             \
    X(CLKCDR, 5106)                         \
    X(CDR_PLL_LOCKED, 5107)                 \
    X(LC_PLL_LOCKED, 6989)                  \
    X(RX_PARALLEL_CLK, 5793)                \
    X(TX_PARALLEL_CLK, 5813)                \
    X(REFCLKOUT, 5816)                      \
    X(RX_PLD_CLK, 5855)                     \
    X(TX_PLD_CLK, 5877)                     \
    X(HPHY_A, 5906)                         \
    X(HPHY_BA, 5908)                        \
    X(HPHY_CAS, 5910)                       \
    X(HPHY_CK, 5911)                        \
    X(HPHY_CKE, 5913)                       \
    X(HPHY_CKN, 5914)                       \
    X(HPHY_CS, 5916)                        \
    X(HPHY_DM, 5917)                        \
    X(HPHY_DQ, 5918)                        \
    X(HPHY_DQSN, 5920)                      \
    X(HPHY_DQS, 5922)                       \
    X(HPHY_ODT, 5933)                       \
    X(HPHY_RAS, 5935)                       \
    X(HPHY_RESET, 5937)                     \
    X(HPHY_WE, 5939)                        \
    X(SERDATAOUT, 6102)                     \
    X(SERIESTERMINATIONCONTROL, 6103)       \
    X(RX_PMA_CLK, 6917)                     \
    X(TX_PMA_CLK, 6965)                     \
    X(TX_CGB_PCLK, 6888)

// Each list entry becomes DB_IPORT_<NAME> with its number, and the printed name "IPORT_<NAME>"
// comes from the same entry, so the two cannot drift apart. The underlying type is fixed as int,
// so a variable of this type may also hold the unlisted numbers between the named ones, obtained
// by casting. The values are sparse, from 0 up to 6068, and the maximum is one past the highest
// named number.
enum DB_INPUT_PORT_TYPE : int {
// Local expander: X(CLK, 6) becomes "DB_IPORT_CLK = 6,". It is undefined right after, so the
// output enum can reuse the same macro name.
#define DB_PORT_TYPE_ENUMERATOR(NAME, NUMBER) DB_IPORT_##NAME = NUMBER,
    // To add a port, add an X entry to the list, not here. A number at or above the maximum fails
    // the compile-time check in the name-table source, so the maximum must be raised along with
    // it.
    DB_INPUT_PORT_TYPE_LIST(DB_PORT_TYPE_ENUMERATOR)
#undef DB_PORT_TYPE_ENUMERATOR
    // Stands for "any input port" in queries and "none" in records.
    DB_MAX_INPUT_PORT_TYPE = 6069
};

// Enumerators DB_OPORT_<NAME> come from the output list. The highest named number is 6989
// (LC_PLL_LOCKED) and the maximum is 6992, so 6990 and 6991 are valid unnamed types that print as
// "OPORT_6990" and "OPORT_6991".
enum DB_OUTPUT_PORT_TYPE : int {
// X(Q, 9) becomes "DB_OPORT_Q = 9,".
#define DB_PORT_TYPE_ENUMERATOR(NAME, NUMBER) DB_OPORT_##NAME = NUMBER,
    // The output name table holds as many entries as DB_MAX_OUTPUT_PORT_TYPE, each a pointer plus
    // a 16-byte buffer. With 8-byte pointers that is 6992 × 24 bytes, about 164 KiB, so raising
    // the maximum enlarges static storage accordingly.
    DB_OUTPUT_PORT_TYPE_LIST(DB_PORT_TYPE_ENUMERATOR)
#undef DB_PORT_TYPE_ENUMERATOR
    // Stands for "any output port" in queries and "none" in records.
    DB_MAX_OUTPUT_PORT_TYPE = 6992
};

// Name table indexed by port number. A named port reads "IPORT_IN_CLK", an unnamed
// one "IPORT_4001"; the maximum and anything outside the range read
// "DB_MAX_INPUT_PORT_TYPE" (the output table likewise). Constant-initialised, so it
// answers during static initialisation.
class DB_PORT_TYPE_NAME_TABLE {
public:
    // Constexpr so that both tables in the source can be constinit. They hold only this flag and
    // need no code to run, which is why lookups work from other static initialisers. The name
    // arrays are built on the first lookup, not here.
    constexpr explicit DB_PORT_TYPE_NAME_TABLE(bool is_input) : m_is_input(is_input) {}
    // Returns a pointer into storage that lasts for the rest of the run: a string literal for a
    // named port, or a generated buffer otherwise. For the input table, 6 gives "IPORT_CLK", 3
    // gives "IPORT_3", and 6069 or -1 gives "DB_MAX_INPUT_PORT_TYPE". The first call on each table
    // formats one string for every number below its maximum.
    const char* operator[](int port_type) const;

private:
    // True selects the input names and the input maximum, false the output ones.
    bool m_is_input;
};

// Defined constinit in the source. It can be indexed with an int or with a DB_INPUT_PORT_TYPE
// enumerator, which converts implicitly because the enum is unscoped.
extern const DB_PORT_TYPE_NAME_TABLE DB_INPUT_PORT_TYPE_STRING;
// The table checks only the range, so indexing it with an input port number returns the output
// name of that number.
extern const DB_PORT_TYPE_NAME_TABLE DB_OUTPUT_PORT_TYPE_STRING;
