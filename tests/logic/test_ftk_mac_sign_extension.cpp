/*
 * Tests FTK_MAC_SIGN_EXTENSION on a single MAC atom m0 whose chosen operand bits are driven by
 * registers r0, r1 and so on. A test calls start() for a family and mode, drives bits, optionally
 * marks ports signed or sets clocks and data, then calls run(). run() compiles and works the
 * operation, after which the test inspects m0's input terms, width data, clocks, debug lines and
 * posted messages. Torvik cases cover signed extension, ground ties, errors and sub-locations.
 * Dralen cases cover coefficient-select copying, chained mode and top-bit duplication. Two free
 * tests check the pre-fit skip option and a design with no DSP atoms.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/logic/ftk_mac_sign_extension.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_mac_unified_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

// Coefficient-select ports used only in the Dralen tests, where bits are copied from A to B.
constexpr DB_INPUT_PORT_TYPE COEFSELA = static_cast<DB_INPUT_PORT_TYPE>(3039);
constexpr DB_INPUT_PORT_TYPE COEFSELB = static_cast<DB_INPUT_PORT_TYPE>(3042);

// One DSP atom "m0" whose operand bits are driven by registers "r0", "r1", ...
class MacSignExtension : public ::testing::Test {
protected:
    // Drops any earlier compile and registers so that looping tests start fresh and register names
    // restart at r0.
    void start(DEV_FAMILY_ENUM family, int mode) {
        m_compile.reset();
        m_regs.clear();
        m_family = family;
        m_builder = std::make_unique<DESIGN_BUILDER>("macs", family);
        m_mac = m_builder->add_atom(CDB_ATOM_BASIC_MAC, "m0");
        m_builder->set_int(m_mac, CGA_INT_MAC_BASIC_MODE, mode);
    }
    // Each call adds register rN, where N is the registers so far, so m_regs[k] drives the k-th
    // bit in call order.
    CDB_ATOM_NODE* drive(DB_INPUT_PORT_TYPE port, unsigned short bit) {
        const std::string name = "r" + std::to_string(m_regs.size());
        m_regs.push_back(m_builder->add_atom(CDB_ATOM_BASIC_FF, name.c_str()));
        m_builder->connect(m_regs.back(), DB_OPORT_Q, 0, m_mac, port, bit);
        return m_regs.back();
    }
    void set_signed(DB_INPUT_PORT_TYPE port) { CUT_MAC_UNIFIED_UTIL(m_family).set_input_port_signed(m_mac, port, true); }
    // debug turns on "ftk_mac_sign_ext_debug" for the per-bit lines. Each call consumes the
    // builder's design, so start() must run again before another run().
    bool run(bool debug = true) {
        if (debug) cfg_set_on("ftk_mac_sign_ext_debug");
        m_compile = std::make_unique<FTK_TEST_COMPILE>(m_family, m_builder->take());
        m_compile->capture().enable_debug("FTK", 4);
        FTK_MAC_SIGN_EXTENSION op(m_compile->setup());
        return op.work();
    }
    const CDB_ATOM_ITERM* iterm(DB_INPUT_PORT_TYPE port, unsigned short bit) const {
        return m_mac->get_input_term_by_type(port, bit);
    }
    const CDB_ATOM_NODE* source_of(DB_INPUT_PORT_TYPE port, unsigned short bit) const {
        const CDB_ATOM_ITERM* term = iterm(port, bit);
        return term != nullptr && term->get_source() != nullptr ? term->get_source()->get_my_node() : nullptr;
    }
    // Returns -1 when the atom has no value for key.
    int width(CGA_INT_DATA_ENUM key) const { return cut_cga_get_int_data(m_mac, key, -1); }
    FTK_TEST_CAPTURE& capture() { return m_compile->capture(); }

    DEV_FAMILY_ENUM m_family = DEV_FAMILY_TORVIK;
    std::unique_ptr<DESIGN_BUILDER> m_builder;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    CDB_ATOM_NODE* m_mac = nullptr;
    std::vector<CDB_ATOM_NODE*> m_regs;
};

// Five signed bits in 9x9 mode: the sign register r4 fills DATAA0 bits 5 to 8 and all 9 bits of
// DATAA1. No bit 9 is added, DATAA1 takes clock 2, and its width becomes 9.
TEST_F(MacSignExtension, Signed5BitOperandOf9x9IsExtendedOntoTheSecondMultiplier) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_9X9);
    for (unsigned short b = 0; b < 5; ++b) drive(FTK_TEST_MAC_DATAA0, b);
    set_signed(FTK_TEST_MAC_DATAA0);
    CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_TORVIK).set_input_port_clock(m_mac, FTK_TEST_MAC_DATAA0, 2);
    ASSERT_TRUE(run());

    const CDB_ATOM_NODE* sign = m_regs[4];
    for (unsigned short b = 5; b < 9; ++b) EXPECT_EQ(source_of(FTK_TEST_MAC_DATAA0, b), sign) << b;
    for (unsigned short b = 0; b < 9; ++b) EXPECT_EQ(source_of(FTK_TEST_MAC_DATAA1, b), sign) << b;
    EXPECT_EQ(iterm(FTK_TEST_MAC_DATAA0, 9), nullptr);
    EXPECT_EQ(CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_TORVIK).get_input_port_clock(m_mac, FTK_TEST_MAC_DATAA1), 2);
    EXPECT_EQ(width(CGA_INT_MAC_DATAA1_WIDTH), 9);
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_SIGN: Copy iterm to MAC 0, Port 405, Iterm 8"));
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_SIGN: Copy extended iterm to MAC 0, Port 405, Iterm 0"));
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_SIGN: Set data width 9 on MAC 0 extended port 407"));

    const std::vector<std::string> lines = capture().debug_texts("FTK");
    const std::vector<std::string> summary = {
        "\tMAC Sign Extension Summary:", "\t\tNumber of MACs of mode 0: 1", "\t\t\tnumber of these sign extended: 1",
        "\t\t\tnumber of these sign extended onto aux ports: 1"};
    ASSERT_GE(lines.size(), summary.size());
    // The four summary lines must be the last FTK debug lines.
    EXPECT_EQ(std::vector<std::string>(lines.end() - summary.size(), lines.end()), summary);
}

// Unsigned: DATAA0 bits 5 to 8 become ground ties, and DATAA1 gets no terms.
TEST_F(MacSignExtension, Unsigned9x9OperandGetsGroundTiesAndNoAuxBits) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_9X9);
    for (unsigned short b = 0; b < 5; ++b) drive(FTK_TEST_MAC_DATAA0, b);
    ASSERT_TRUE(run());

    for (unsigned short b = 5; b < 9; ++b) {
        ASSERT_NE(iterm(FTK_TEST_MAC_DATAA0, b), nullptr) << b;
        EXPECT_TRUE(iterm(FTK_TEST_MAC_DATAA0, b)->is_logical_gnd()) << b;
    }
    EXPECT_EQ(iterm(FTK_TEST_MAC_DATAA0, 9), nullptr);
    EXPECT_EQ(iterm(FTK_TEST_MAC_DATAA1, 0), nullptr);
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_SIGN: Adding GND to MAC 0, Port 405, Iterm 5"));
    EXPECT_TRUE(capture().has_debug_line_containing("\t\t\tnumber of these with added GND signals: 1"));
    EXPECT_FALSE(capture().has_debug_line_containing("number of these sign extended"));
}

TEST_F(MacSignExtension, SignedOperandWithUnconnectedSignBitPosts184038AndStops) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_9X9);
    drive(FTK_TEST_MAC_DATAA0, 0);
    // Bit 3 exists but has no source, and bits 1 and 2 are absent, so the signed field cannot be
    // extended.
    m_builder->input(m_mac, FTK_TEST_MAC_DATAA0, 3);
    set_signed(FTK_TEST_MAC_DATAA0);
    // A second 9x9 atom m1 shows where the walk stops after the failure.
    CDB_ATOM_NODE* second = m_builder->add_atom(CDB_ATOM_BASIC_MAC, "m1");
    m_builder->set_int(second, CGA_INT_MAC_BASIC_MODE, CUT_MAC_BASIC_MODE_9X9);
    m_builder->connect(m_regs[0], DB_OPORT_Q, 0, second, FTK_TEST_MAC_DATAA0, 0);
    EXPECT_FALSE(run());

    const auto errors = capture().records_with_number(184038);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, "Illegal DSP atom m0 with unconnected inputs");
    EXPECT_EQ(errors[0].identifier, "EFTK_FTK_ILLEGAL_DSP_ATOM");
    EXPECT_TRUE(capture().has_debug_line_containing("Error: Could not sign extend MAC 0"));
    // The walk stops at the first failure: the second atom keeps its single bit.
    EXPECT_EQ(second->get_input_term_by_type(FTK_TEST_MAC_DATAA0, 1), nullptr);
    EXPECT_EQ(iterm(FTK_TEST_MAC_DATAA1, 0), nullptr);
}

// A VCC tie on DATAA1 bit 3 conflicts with copying r4 there, which triggers the internal error
// with this condition.
TEST_F(MacSignExtension, ConflictingExistingBitIsAnInternalError) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_9X9);
    for (unsigned short b = 0; b < 5; ++b) drive(FTK_TEST_MAC_DATAA0, b);
    m_builder->tie_to_vcc(m_mac, FTK_TEST_MAC_DATAA1, 3);
    set_signed(FTK_TEST_MAC_DATAA0);
    FTK_EXPECT_INTERNAL_ERROR(run(),
                              "FSAC_IO_REGISTER_PACKER_OP:: iterms_are_identical(mac, mac, existing_iterm, "
                              "iterm_to_copy) || FSAC_IO_REGISTER_PACKER_OP:: "
                              "iterms_are_from_different_but_equivalent_registers(mac, mac, existing_iterm, "
                              "iterm_to_copy)");
}

// The register already driving DATAA1 bit 3 is expected to stay, while bit 2 still receives the
// sign register r4.
TEST_F(MacSignExtension, ExistingBitFromAnEquivalentRegisterIsKept) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_9X9);
    for (unsigned short b = 0; b < 5; ++b) drive(FTK_TEST_MAC_DATAA0, b);
    const CDB_ATOM_NODE* twin = drive(FTK_TEST_MAC_DATAA1, 3);
    set_signed(FTK_TEST_MAC_DATAA0);
    ASSERT_TRUE(run());
    EXPECT_EQ(source_of(FTK_TEST_MAC_DATAA1, 3), twin);
    EXPECT_EQ(source_of(FTK_TEST_MAC_DATAA1, 2), m_regs[4]);
}

// A 27x27 atom with both operand sources 0 gets no new terms even with force-all-signed on; the
// only traced op is cut_add_observable_oterms.
TEST_F(MacSignExtension, EmptyFieldsAndUnsignedWideModesAreLeftAlone) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_27X27);
    drive(FTK_TEST_MAC_DATAA0, 0);
    m_builder->set_enum(m_mac, CGA_ENUM_OPERAND_SOURCE_MAX, 0);
    m_builder->set_enum(m_mac, CGA_ENUM_OPERAND_SOURCE_MAY, 0);
    cfg_set_on("ftk_mac_sign_ext_force_all_signed");
    ASSERT_TRUE(run());
    EXPECT_EQ(m_mac->get_input_terms().size(), 1u);
    EXPECT_TRUE(capture().has_debug_line_containing("\t\tNumber of MACs of mode 9: 1"));
    EXPECT_FALSE(capture().has_debug_line_containing("number of these"));
    EXPECT_EQ(fitcc_trace_ops(), std::vector<std::string>{"cut_add_observable_oterms"});
}

// Torvik mode 16 raises "Unrecognized MAC mode". After start() rebuilds m0, clearing all its data
// leaves it with its single term.
TEST_F(MacSignExtension, TorvikModeAbove15IsAnInternalErrorAndAtomWithoutModeIsLeftAlone) {
    start(DEV_FAMILY_TORVIK, 16);
    drive(FTK_TEST_MAC_DATAA0, 0);
    FTK_EXPECT_INTERNAL_ERROR(run(), "Unrecognized MAC mode");

    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_9X9);
    drive(FTK_TEST_MAC_DATAA0, 0);
    CGA_INTERFACE().clear_all_data(m_mac);
    ASSERT_TRUE(run());
    EXPECT_EQ(m_mac->get_input_terms().size(), 1u);
}

// A 27x27 atom with no operand source data fails the enum-read assertion.
TEST_F(MacSignExtension, MissingOperandSourceIsAnInternalError) {
    start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_27X27);
    FTK_EXPECT_INTERNAL_ERROR(run(), "m_cga_interface->get_enum_data(mac, CGA_ENUM_OPERAND_SOURCE_MAX, &max)");
}

// Copies COEFSELA bits 0 and 1 to COEFSELB and stops at bit 2, which has no term. COEFSELB's clock
// stays 0 even though A uses clock 1.
TEST_F(MacSignExtension, DralenCoefficientSelectStopsAtFirstUnconnectedBit) {
    start(DEV_FAMILY_DRALEN, CUT_MAC_BASIC_MODE_27X27);
    m_builder->set_enum(m_mac, CGA_ENUM_OPERAND_SOURCE_MAX, 0);
    m_builder->set_enum(m_mac, CGA_ENUM_OPERAND_SOURCE_MAY, 0);
    drive(COEFSELA, 0);
    drive(COEFSELA, 1);
    CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_DRALEN).set_input_port_clock(m_mac, COEFSELA, 1);
    ASSERT_TRUE(run());
    EXPECT_EQ(source_of(COEFSELB, 0), m_regs[0]);
    EXPECT_EQ(source_of(COEFSELB, 1), m_regs[1]);
    EXPECT_EQ(iterm(COEFSELB, 2), nullptr);
    EXPECT_EQ(CUT_MAC_UNIFIED_UTIL(DEV_FAMILY_DRALEN).get_input_port_clock(m_mac, COEFSELB), 0);
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_DUP: Copy iterm to MAC 0, Port 3042, Iterm 1"));
}

TEST_F(MacSignExtension, DralenCoefficientSelectTakesClockAOnlyWhenBHasNone) {
    struct CASE {
        int clock_b;
        int expected_b;
        bool internal_error;
    };
    // clock_b 0 takes A's clock 3, clock_b 3 already matches, and clock_b 2 conflicts and is kept.
    for (const CASE& c : {CASE{0, 3, false}, CASE{3, 3, false}, CASE{2, 2, true}}) {
        SCOPED_TRACE(c.clock_b);
        start(DEV_FAMILY_DRALEN, CUT_MAC_BASIC_MODE_27X27);
        m_builder->set_enum(m_mac, CGA_ENUM_OPERAND_SOURCE_MAX, 0);
        m_builder->set_enum(m_mac, CGA_ENUM_OPERAND_SOURCE_MAY, 0);
        for (unsigned short b = 0; b < 3; ++b) drive(COEFSELA, b);
        const CUT_MAC_UNIFIED_UTIL mac(DEV_FAMILY_DRALEN);
        ASSERT_TRUE(mac.set_input_port_clock(m_mac, COEFSELA, 3));
        ASSERT_TRUE(mac.set_input_port_clock(m_mac, COEFSELB, c.clock_b));
        if (c.internal_error) {
            FTK_EXPECT_INTERNAL_ERROR(run(), "27x27 mode needs to copy coef sel clock A to B, but the B clock is "
                                             "already defined (and wasn't the same as coef sel a's clock");
        } else {
            ASSERT_TRUE(run());
            for (unsigned short b = 0; b < 3; ++b) EXPECT_EQ(source_of(COEFSELB, b), m_regs[b]) << b;
        }
        EXPECT_EQ(mac.get_input_port_clock(m_mac, COEFSELB), c.expected_b);
    }
}

// Dralen chained mode is counted in the mode 8 summary line, but no terms are added.
TEST_F(MacSignExtension, DralenChainedModeIsCountedButNotChanged) {
    start(DEV_FAMILY_DRALEN, CUT_MAC_BASIC_MODE_CHAINED);
    drive(FTK_TEST_MAC_DATAB0, 0);
    set_signed(FTK_TEST_MAC_DATAB0);
    ASSERT_TRUE(run());
    EXPECT_EQ(m_mac->get_input_terms().size(), 1u);
    EXPECT_TRUE(capture().has_debug_line_containing("\t\tNumber of MACs of mode 8: 1"));
}

// The signed top bit 26 of DATAB0 is duplicated onto DATAB1 bit 9, and DATAB1's width becomes 10.
TEST_F(MacSignExtension, DralenSigned9x9TopBitIsDuplicatedOntoSecondMultiplier) {
    start(DEV_FAMILY_DRALEN, CUT_MAC_BASIC_MODE_9X9);
    drive(FTK_TEST_MAC_DATAB0, 18);
    const CDB_ATOM_NODE* top = drive(FTK_TEST_MAC_DATAB0, 26);
    set_signed(FTK_TEST_MAC_DATAB0);
    ASSERT_TRUE(run());
    EXPECT_EQ(source_of(FTK_TEST_MAC_DATAB1, 9), top);
    EXPECT_EQ(width(CGA_INT_MAC_DATAB1_WIDTH), 10);
    EXPECT_TRUE(capture().has_debug_line_containing("FTK_MAC_DUP: Copy iterm to MAC 0, Port 408, Iterm 9"));
    EXPECT_TRUE(capture().has_debug_line_containing("\t\t\tnumber of these sign extended onto aux ports: 1"));
}

// The chained Torvik mode fills its fields by sub-location.
TEST_F(MacSignExtension, TorvikChainedModeExtendsBySubLocation) {
    struct CASE {
        int subloc;
        unsigned short last_a;
    };
    // Sub-location 0 extends DATAA0 up to bit 24 (width 25) and sub-location 1 up to bit 17 (width
    // 18); r3 drives the last bit.
    for (const CASE& c : {CASE{0, 24}, CASE{1, 17}}) {
        SCOPED_TRACE(c.subloc);
        start(DEV_FAMILY_TORVIK, CUT_MAC_BASIC_MODE_CHAINED);
        m_builder->set_int(m_mac, CGA_INT_MAC_MODE_SUB_LOCATION, c.subloc);
        m_builder->set_int(m_mac, CGA_INT_MAC_DATAA0_WIDTH, 4);
        for (unsigned short b = 0; b < 4; ++b) drive(FTK_TEST_MAC_DATAA0, b);
        set_signed(FTK_TEST_MAC_DATAA0);
        ASSERT_TRUE(run(false));
        EXPECT_EQ(source_of(FTK_TEST_MAC_DATAA0, c.last_a), m_regs[3]);
        EXPECT_EQ(iterm(FTK_TEST_MAC_DATAA0, c.last_a + 1), nullptr);
        EXPECT_EQ(width(CGA_INT_MAC_DATAA0_WIDTH), c.last_a + 1);
    }
}

// The pre-fit step runs the operation unless "fsac_mac_width_adjust_skip" is on.
TEST(MacSignExtensionPrefit, StepRunsUnlessSkipped) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        DESIGN_BUILDER builder("macs", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* mac = builder.add_atom(CDB_ATOM_BASIC_MAC, "m0");
        builder.set_int(mac, CGA_INT_MAC_BASIC_MODE, CUT_MAC_BASIC_MODE_9X9);
        CDB_ATOM_NODE* reg = builder.add_atom(CDB_ATOM_BASIC_FF, "r0");
        builder.connect(reg, DB_OPORT_Q, 0, mac, FTK_TEST_MAC_DATAA0, 0);
        if (skip) cfg_set_on("fsac_mac_width_adjust_skip");
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
        compile.capture().enable_debug("FTK", 4);
        compile.run();
        EXPECT_EQ(compile.capture().has_debug_line_containing("START MAC Sign Extension:"), !skip);
        // Cleared on every pass so that the skip option set for the second case does not reach
        // later tests.
        cfg_set_off("fsac_mac_width_adjust_skip");
    }
}

// With only a register, the operation succeeds and the summary header is the last FTK debug line.
TEST(MacSignExtensionDesign, DesignWithoutDspAtomsGivesAnEmptySummary) {
    DESIGN_BUILDER builder("plain", DEV_FAMILY_TORVIK);
    builder.add_atom(CDB_ATOM_BASIC_FF, "r0");
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
    compile.capture().enable_debug("FTK", 4);
    FTK_MAC_SIGN_EXTENSION op(compile.setup());
    EXPECT_TRUE(op.work());
    const std::vector<std::string> lines = compile.capture().debug_texts("FTK");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "\tMAC Sign Extension Summary:");
}

}  // namespace
