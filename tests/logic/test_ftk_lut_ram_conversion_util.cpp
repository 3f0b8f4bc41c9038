/*
 * Tests FTK_LUT_RAM_CONVERSION_UTIL on small designs built for one device family at a time. Each
 * design has a block RAM "r", a second block RAM "l" used as the LUT-RAM, and a combinational
 * driver "d". Tests set RAM flags and terminals, compile, then query the utility for family
 * limits, the ports a RAM input terminal maps to, forwarding of creation calls to the host, and
 * packability of a registered output. Calls must run in the order build, then flag and term, then
 * compile: flags and terminals go through the builder, and compile takes the design and only then
 * creates the utility. Looping tests reset the utility and the compile before each new build.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/logic/ftk_lut_ram_conversion_util.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_ram_flags.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Port types cast from raw numbers and used as they stand; FamilyLimits expects DATAIN and ADDR_A
// to be internally registered and ADDR_B not.
constexpr DB_INPUT_PORT_TYPE BYTEENA = static_cast<DB_INPUT_PORT_TYPE>(170);
constexpr DB_INPUT_PORT_TYPE DATAIN = static_cast<DB_INPUT_PORT_TYPE>(80);
constexpr DB_INPUT_PORT_TYPE ADDR_A = static_cast<DB_INPUT_PORT_TYPE>(106);
constexpr DB_INPUT_PORT_TYPE ADDR_B = static_cast<DB_INPUT_PORT_TYPE>(107);
// The largest output port type serves as "no buried output"; usage() leaves such entries out of
// its buried list.
constexpr DB_OUTPUT_PORT_TYPE NONE = DB_MAX_OUTPUT_PORT_TYPE;
constexpr CDB_RAM_PORT_ENUM A = CDB_RAM_PORT_A;
constexpr CDB_RAM_PORT_ENUM B = CDB_RAM_PORT_B;

// A block RAM "r" and, standing for the LUT-RAM that replaces it, a second block RAM
// "l" (the host keeps RAM flags on block RAMs) of one family's compile.
class LutRamConversion : public ::testing::Test {
protected:
    // Records the family for compile() and starts a fresh builder, so atom pointers from an
    // earlier build are replaced; "d" has its combout output set so tests can connect it into RAM
    // inputs.
    void build(DEV_FAMILY_ENUM family) {
        m_family = family;
        m_builder = std::make_unique<DESIGN_BUILDER>("rams", family);
        m_ram = m_builder->add_atom(CDB_ATOM_BASIC_RAM, "r");
        m_lutram = m_builder->add_atom(CDB_ATOM_BASIC_RAM, "l");
        m_driver = m_builder->add_atom(CDB_ATOM_BASIC_LCELL_COMB, "d");
        m_builder->output(m_driver, DB_OPORT_COMBOUT);
    }
    // take() hands the built design to the compile, so the builder is not used again until the
    // next build(). The utility is created only after setup(), because constructing it without an
    // environment is an internal error.
    void compile() {
        m_compile = std::make_unique<FTK_TEST_COMPILE>(m_family, m_builder->take());
        m_compile->setup();
        m_util = std::make_unique<FTK_LUT_RAM_CONVERSION_UTIL>();
    }
    // Flags are stored in one block of CDB_RAM_FLAG_MAX per port, starting at
    // CGA_BOOL_RAM_LOGICAL_FLAG_BASE, so flag(atom, B, 9) sets base + B * CDB_RAM_FLAG_MAX + 9.
    void flag(CDB_ATOM_NODE* atom, CDB_RAM_PORT_ENUM port, int number) {
        m_builder->set_bool(atom,
                            static_cast<CGA_BOOL_DATA_ENUM>(CGA_BOOL_RAM_LOGICAL_FLAG_BASE +
                                                            int(port) * int(CDB_RAM_FLAG_MAX) + number),
                            true);
    }
    // A terminal of the RAM filed under `port`, serving as `usage`.
    CDB_ATOM_ITERM* term(DB_INPUT_PORT_TYPE port, unsigned short bit, DB_INPUT_PORT_TYPE usage) {
        // The terminal is always created on m_ram. When usage differs from port, the port's own
        // usage bit is cleared, so the utility sees only `usage`; for example, a data bit filed
        // under PORTBDATAIN but used as DATAIN.
        CDB_ATOM_ITERM* iterm = m_builder->input(m_ram, port, bit);
        if (usage != port) {
            iterm->set_usage_as(usage);
            iterm->clear_usage_as(port);
        }
        return iterm;
    }

    // Flattened result of get_lutram_iterm_port_usage: handled is its return value, ports holds
    // the first count mapped ports, and buried holds only the buried outputs that are not NONE.
    struct USAGE {
        bool handled;
        std::vector<DB_INPUT_PORT_TYPE> ports;
        std::vector<DB_OUTPUT_PORT_TYPE> buried;
    };
    USAGE usage(CDB_ATOM_ITERM* iterm) {
        // Slots start out with out-of-range values and count starts at -1, so anything the utility
        // fails to write shows up in the checks below.
        DB_INPUT_PORT_TYPE ports[2] = {DB_MAX_INPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE};
        DB_OUTPUT_PORT_TYPE buried[2] = {static_cast<DB_OUTPUT_PORT_TYPE>(-5), static_cast<DB_OUTPUT_PORT_TYPE>(-5)};
        int count = -1;
        USAGE result;
        result.handled = m_util->get_lutram_iterm_port_usage(m_ram, iterm, m_lutram, ports, buried, &count);
        // The utility must set count within the two slots the arrays provide.
        EXPECT_GE(count, 0);
        EXPECT_LE(count, 2);
        result.ports.assign(ports, ports + count);
        for (int i = 0; i < count; ++i) {
            if (buried[i] != NONE) result.buried.push_back(buried[i]);
        }
        // Even when no port is mapped, the utility is expected to overwrite the first buried slot
        // with NONE.
        if (count == 0) {
            EXPECT_EQ(buried[0], NONE);
        }
        return result;
    }

    DEV_FAMILY_ENUM m_family = DEV_FAMILY_TORVIK;
    std::unique_ptr<DESIGN_BUILDER> m_builder;
    // Atoms of the current design; build() replaces all three.
    CDB_ATOM_NODE* m_ram = nullptr;
    CDB_ATOM_NODE* m_lutram = nullptr;
    CDB_ATOM_NODE* m_driver = nullptr;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    std::unique_ptr<FTK_LUT_RAM_CONVERSION_UTIL> m_util;
};

// After a fresh compile per family, the expected address limits are 6 and 6 on TORVIK and 5 and 5
// on DRALEN and MIRTEL, with an LSIM count of 6 or 4.
TEST_F(LutRamConversion, FamilyLimits) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        int addr_width;
        int rom_addr_width;
        int num_lsim;
    };
    const CASE cases[] = {{DEV_FAMILY_TORVIK, 6, 6, 6}, {DEV_FAMILY_DRALEN, 5, 5, 4}, {DEV_FAMILY_MIRTEL, 5, 5, 4}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        // The statics start out at the widest limits and with enable 2 usable.
        FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_ena2_usable = true;
        m_util.reset();
        m_compile.reset();
        build(c.family);
        compile();
        EXPECT_EQ(m_util->get_max_lutram_addr_width(), c.addr_width);
        EXPECT_EQ(m_util->get_max_lutrom_addr_width(), c.rom_addr_width);
        EXPECT_EQ(FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_num_lsim, c.num_lsim);
        // Whatever the starting value, setting up the utility leaves enable 2 unusable on all
        // three families.
        EXPECT_FALSE(FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_ena2_usable);
        EXPECT_TRUE(m_util->is_lutram_byteena_usable());
        EXPECT_TRUE(m_util->lutram_can_have_dataout_registered());
    }
    // These three checks run once, on the utility left from the last case (MIRTEL).
    EXPECT_TRUE(m_util->lutram_iterm_port_is_internal_registered(DATAIN));
    EXPECT_TRUE(m_util->lutram_iterm_port_is_internal_registered(ADDR_A));
    EXPECT_FALSE(m_util->lutram_iterm_port_is_internal_registered(ADDR_B));
}

TEST_F(LutRamConversion, WithoutAnEnvironmentIsAnInternalError) {
    // Constructing the utility with no compile set up raises an internal error whose text mentions
    // fitcc_env.
    FTK_EXPECT_INTERNAL_ERROR(FTK_LUT_RAM_CONVERSION_UTIL(), "fitcc_env");
}

TEST_F(LutRamConversion, CreatorsForwardToTheHostsConversions) {
    build(DEV_FAMILY_DRALEN);
    compile();
    // Makes the host's duplicate_lutram_datain_register fail, so that call returns false; both
    // creators are also expected to return null here.
    m_compile->set_setting("host_fail_ops", "FSAC_LUT_RAM_CONVERSION_UTIL duplicate_lutram_datain_register");
    int port_map[2] = {0, 0};
    int widths[1] = {1};
    EXPECT_EQ(m_util->create_new_lutram_atom_from_ram_slice(m_ram, port_map, 1, 32), nullptr);
    EXPECT_EQ(m_util->create_new_hram_atom_from_ram_slice(&m_ram, 1, port_map, widths), nullptr);
    EXPECT_FALSE(m_util->duplicate_lutram_datain_register(m_lutram, m_driver));
    const std::vector<std::string> ops = m_compile->trace_ops();
    const int lutram = ftk_trace_index_of(ops, "FSAC_LUT_RAM_CONVERSION_UTIL create_new_lutram_atom_from_ram_slice");
    const int hram = ftk_trace_index_of(ops, "FSAC_HRAM_CONVERSION_UTIL create_new_hram_atom_from_ram_slice");
    const int duplicate = ftk_trace_index_of(ops, "FSAC_LUT_RAM_CONVERSION_UTIL duplicate_lutram_datain_register");
    // A non-negative index shows the LUT-RAM creator reached the host, and the increasing indices
    // show the three host operations ran in call order.
    EXPECT_GE(lutram, 0);
    EXPECT_GT(hram, lutram);
    EXPECT_GT(duplicate, hram);
}

// Seven address bits on a RAM declared 6 wide. Bits below the family limit (6 on TORVIK, 5 on
// DRALEN) map to ADDR_A with one buried output. The rest are still handled but map to no port, so
// on DRALEN bit 5 maps to nothing.
TEST_F(LutRamConversion, AddressBitsAboveTheFamilyWidthAreHandledWithoutPort) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_TORVIK}) {
        SCOPED_TRACE(family);
        m_util.reset();
        m_compile.reset();
        build(family);
        m_builder->set_int(m_ram, CGA_INT_RAM_PORT_A_ADDRESS_WIDTH, 6);
        std::vector<CDB_ATOM_ITERM*> bits;
        for (unsigned short i = 0; i < 7; ++i) bits.push_back(term(ADDR_A, i, ADDR_A));
        compile();
        const int mapped = family == DEV_FAMILY_TORVIK ? 6 : 5;
        for (int i = 0; i < 7; ++i) {
            SCOPED_TRACE(i);
            const USAGE u = usage(bits[i]);
            EXPECT_TRUE(u.handled);
            if (i < mapped) {
                EXPECT_EQ(u.ports, std::vector<DB_INPUT_PORT_TYPE>{ADDR_A});
                EXPECT_EQ(u.buried, std::vector<DB_OUTPUT_PORT_TYPE>{static_cast<DB_OUTPUT_PORT_TYPE>(122)});
            } else {
                EXPECT_TRUE(u.ports.empty());
            }
        }
    }
}

TEST_F(LutRamConversion, RomAndSharedAddressMaps) {
    build(DEV_FAMILY_TORVIK);
    // With flag A 1 set, port A's address bit 0 maps to ADDR_B, and port B's address bit is
    // handled with no port.
    flag(m_ram, A, 1);
    CDB_ATOM_ITERM* a0 = term(ADDR_A, 0, ADDR_A);
    CDB_ATOM_ITERM* b0 = term(ADDR_B, 0, ADDR_B);
    compile();
    const USAGE rom_a = usage(a0);
    EXPECT_EQ(rom_a.ports, std::vector<DB_INPUT_PORT_TYPE>{ADDR_B});
    EXPECT_EQ(rom_a.buried, std::vector<DB_OUTPUT_PORT_TYPE>{static_cast<DB_OUTPUT_PORT_TYPE>(122)});
    const USAGE rom_b = usage(b0);
    EXPECT_TRUE(rom_b.handled);
    EXPECT_TRUE(rom_b.ports.empty());

    m_util.reset();
    m_compile.reset();
    build(DEV_FAMILY_TORVIK);
    // With flag A 4 instead, address bit 0 maps to both ADDR_A and ADDR_B, each with the same
    // buried output.
    flag(m_ram, A, 4);
    a0 = term(ADDR_A, 0, ADDR_A);
    compile();
    const USAGE shared = usage(a0);
    EXPECT_EQ(shared.ports, (std::vector<DB_INPUT_PORT_TYPE>{ADDR_A, ADDR_B}));
    EXPECT_EQ(shared.buried, (std::vector<DB_OUTPUT_PORT_TYPE>{static_cast<DB_OUTPUT_PORT_TYPE>(122),
                                                               static_cast<DB_OUTPUT_PORT_TYPE>(122)}));
}

// Only DATAIN bit 0 is handled. Byte-enable bit 1 maps to BYTEENA at width 4. Bit 2 is unhandled
// at width 4 but handled with no port at width 2, where it lies beyond the byte-enable width.
// PORTBRE is handled with no port, and PORTBWE is not handled.
TEST_F(LutRamConversion, DataAndByteEnableBitsAboveTheFirst) {
    struct CASE {
        DB_INPUT_PORT_TYPE usage;
        unsigned short bit;
        int byteena_width;
        bool handled;
        std::vector<DB_INPUT_PORT_TYPE> ports;
    };
    const CASE cases[] = {
        {DATAIN, 0, 4, true, {DATAIN}},      {DATAIN, 1, 4, false, {}}, {BYTEENA, 1, 4, true, {BYTEENA}},
        {BYTEENA, 2, 4, false, {}},          {BYTEENA, 2, 2, true, {}}, {DB_IPORT_PORTBRE, 0, 4, true, {}},
        {DB_IPORT_PORTBWE, 0, 4, false, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.usage) + "[" + std::to_string(c.bit) + "]");
        m_util.reset();
        m_compile.reset();
        build(DEV_FAMILY_TORVIK);
        m_builder->set_int(m_ram, CGA_INT_RAM_PORT_A_BYTE_ENABLE_WIDTH, c.byteena_width);
        // Data and byte-enable terminals are filed under PORTBDATAIN and marked with their usage;
        // every other usage is filed under its own port.
        const DB_INPUT_PORT_TYPE filed = c.usage == DATAIN || c.usage == BYTEENA ? DB_IPORT_PORTBDATAIN : c.usage;
        CDB_ATOM_ITERM* iterm = term(filed, c.bit, c.usage);
        compile();
        const USAGE u = usage(iterm);
        EXPECT_EQ(u.handled, c.handled);
        EXPECT_EQ(u.ports, c.ports);
    }
}

// Both RAMs carry flag B 9, and flag B 26 on the block RAM puts the output on clock 1. In that
// case each clock maps to itself. Otherwise clock 0 maps to both clocks and clock 1 maps to
// nothing.
TEST_F(LutRamConversion, ClockMapFollowsTheOutputRegistersClock) {
    struct CASE {
        bool output_on_clock1;
        DB_INPUT_PORT_TYPE clock;
        std::vector<DB_INPUT_PORT_TYPE> ports;
    };
    const CASE cases[] = {
        {true, DB_IPORT_CLK1, {DB_IPORT_CLK1}},
        {true, DB_IPORT_CLK0, {DB_IPORT_CLK0}},
        {false, DB_IPORT_CLK0, {DB_IPORT_CLK0, DB_IPORT_CLK1}},
        {false, DB_IPORT_CLK1, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.output_on_clock1 ? "clock 1 output, " : "clock 0 output, ") +
                     std::to_string(c.clock));
        m_util.reset();
        m_compile.reset();
        build(DEV_FAMILY_DRALEN);
        flag(m_lutram, B, 9);
        flag(m_ram, B, 9);
        if (c.output_on_clock1) flag(m_ram, B, 26);
        CDB_ATOM_ITERM* iterm = term(c.clock, 0, c.clock);
        compile();
        const USAGE u = usage(iterm);
        EXPECT_TRUE(u.handled);
        EXPECT_EQ(u.ports, c.ports);
    }
}

// Flag A 66 (written 65 + 1) makes enable 1 need enable 2. Tied to VCC, enable 1 maps to no port
// on all three families. Driven by logic on MIRTEL, it raises an internal error.
TEST_F(LutRamConversion, EnableNeedingEnable2MapsToNothingOnlyWhenTiedToVcc) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        m_util.reset();
        m_compile.reset();
        build(family);
        flag(m_ram, A, 65 + 1);
        CDB_ATOM_ITERM* tied = m_builder->tie_to_vcc(m_ram, DB_IPORT_ENA1);
        compile();
        const USAGE u = usage(tied);
        EXPECT_TRUE(u.handled);
        EXPECT_TRUE(u.ports.empty());
    }
    m_util.reset();
    m_compile.reset();
    build(DEV_FAMILY_MIRTEL);
    flag(m_ram, A, 65 + 1);
    CDB_ATOM_ITERM* driven = m_builder->connect(m_driver, DB_OPORT_COMBOUT, m_ram, DB_IPORT_ENA1);
    compile();
    FTK_EXPECT_INTERNAL_ERROR(usage(driven), "FTK_LUT_RAM_CONVERSION_UTIL:  LUTRAM uses ena2 when it is not supported");
}

// The flags on both RAMs would map enable 0 to enable 0, enable 1 and enable 2. The utility must
// stop at its two-slot limit with an internal error.
TEST_F(LutRamConversion, AThirdPortIsAnInternalErrorNotAWritePastTheEnd) {
    build(DEV_FAMILY_TORVIK);
    flag(m_ram, A, 69);
    flag(m_ram, A, 65);
    flag(m_ram, B, 9);
    flag(m_ram, B, 74);
    flag(m_lutram, B, 9);
    flag(m_lutram, B, 74);
    CDB_ATOM_ITERM* ena0 = m_builder->connect(m_driver, DB_OPORT_COMBOUT, m_ram, DB_IPORT_ENA0);
    // Compile comes first because setting up the utility leaves ena2 unusable, so the static is
    // raised only afterwards.
    compile();
    // Enable 0, enable 1 and, were enable 2 usable, enable 2 too.
    FTK_LUT_RAM_CONVERSION_UTIL::s_lutram_ena2_usable = true;
    FTK_EXPECT_INTERNAL_ERROR(usage(ena0), "*num_port_usage < 2");
}

// On MIRTEL a registered output packs only at width 5, with both clock terminals and no output
// clear. On TORVIK, width 6 with a clear still packs, but width 7 does not.
TEST_F(LutRamConversion, RegisteredOutputPackabilityCountsLabWideSignals) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        int address_width;
        bool output_clear;
        bool clock1_terminal;
        bool packable;
    };
    const CASE cases[] = {
        {DEV_FAMILY_MIRTEL, 5, true, true, false},  {DEV_FAMILY_MIRTEL, 5, false, true, true},
        {DEV_FAMILY_MIRTEL, 6, false, true, false}, {DEV_FAMILY_MIRTEL, 5, false, false, false},
        {DEV_FAMILY_TORVIK, 6, true, true, true},   {DEV_FAMILY_TORVIK, 7, false, true, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.family) + " width " + std::to_string(c.address_width) +
                     (c.output_clear ? " clear" : "") + (c.clock1_terminal ? "" : " no clock 1"));
        m_util.reset();
        m_compile.reset();
        build(c.family);
        m_builder->set_int(m_ram, CGA_INT_RAM_PORT_A_ADDRESS_WIDTH, c.address_width);
        flag(m_ram, B, 9);
        flag(m_ram, B, 26);
        flag(m_ram, A, 70);
        flag(m_ram, B, 73);
        // Clock 0 is global, clock 1 (when present) is auto, and the clear is regional; all three
        // come from the same driver.
        m_builder->connect(m_driver, DB_OPORT_COMBOUT, m_ram, DB_IPORT_CLK0)
            ->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_GLOBAL);
        if (c.clock1_terminal) {
            m_builder->connect(m_driver, DB_OPORT_COMBOUT, m_ram, DB_IPORT_CLK1)
                ->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_AUTO);
        }
        if (c.output_clear) {
            // The clear terminal is added together with flag B 21 on the block RAM.
            flag(m_ram, B, 21);
            m_builder->connect(m_driver, DB_OPORT_COMBOUT, m_ram, DB_IPORT_CLR0)
                ->set_global_type(CDB_ATOM_ITERM_GLOBAL_TYPE_REGIONAL);
        }
        compile();
        EXPECT_EQ(m_util->is_lutram_dataout_registered_packable(m_ram), c.packable);
    }
}

}  // namespace
