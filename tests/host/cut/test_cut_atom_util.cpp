// Netlist walks of the compiler utilities, and the pads and buffers of I/O atoms.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "h/ytl_bool_vector_sys.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_atom_util.h"
#include "host/cut/cut_pll_util.h"
#include "host/cut/cut_ram_util.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// A filter that accepts only DLL atoms, used to narrow the walks to them.
class IS_DLL : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_dll(); }
};

// Builds a pad feeding an input buffer that clocks "dll", "ff" and "dll2", and a combinational
// cell that drives a pad through an output buffer.
class CutAtomUtil : public testing::Test {
protected:
    CutAtomUtil() {
        m_pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "pad");
        m_ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "ibuf");
        m_obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, "obuf");
        m_out_pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "out_pad");
        m_dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
        m_dll2 = b.add_atom(CDB_ATOM_BASIC_DLL, "dll2");
        m_ff = b.add_atom(CDB_ATOM_BASIC_FF, "ff");
        m_lcell = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lcell");
        b.connect(m_pad, DB_OPORT_PAD_OUT, m_ibuf, DB_IPORT_IBUF_IN);
        b.connect(m_ibuf, DB_OPORT_BUFFER_OUT, m_dll, DB_IPORT_CLK);
        b.connect(m_ibuf, DB_OPORT_BUFFER_OUT, m_ff, DB_IPORT_CLK);
        b.connect(m_ibuf, DB_OPORT_BUFFER_OUT, m_dll2, DB_IPORT_CLK);
        b.connect(m_lcell, DB_OPORT_COMBOUT, m_obuf, DB_IPORT_BUFFER_IN);
        b.connect(m_obuf, DB_OPORT_BUFFER_OUT, m_out_pad, DB_IPORT_PAD_IN);
    }

    // Declared before the builder, so it is constructed before the builder and destroyed after it.
    FTK_TEST_CAPTURE m_capture;
    DESIGN_BUILDER b{"walks", DEV_FAMILY_TORVIK};
    CDB_ATOM_NODE* m_pad;
    CDB_ATOM_NODE* m_ibuf;
    CDB_ATOM_NODE* m_obuf;
    CDB_ATOM_NODE* m_out_pad;
    CDB_ATOM_NODE* m_dll;
    CDB_ATOM_NODE* m_dll2;
    CDB_ATOM_NODE* m_ff;
    CDB_ATOM_NODE* m_lcell;
};

TEST_F(CutAtomUtil, DriverThroughAnInputAndAnOutputType) {
    struct CASE {
        const char* what;
        CDB_ATOM_NODE* atom;
        DB_INPUT_PORT_TYPE iport;
        DB_OUTPUT_PORT_TYPE oport;
        CDB_ATOM_NODE* expected;
    };
    // Tying ENA to VCC and giving SCLR an input set up two cases below that still find no driving
    // atom.
    b.tie_to_vcc(m_ff, DB_IPORT_ENA);
    b.input(m_ff, DB_IPORT_SCLR);
    const CASE cases[] = {
        {"through the asked output", m_dll, DB_IPORT_CLK, DB_OPORT_BUFFER_OUT, m_ibuf},
        {"through any output", m_dll, DB_IPORT_CLK, DB_MAX_OUTPUT_PORT_TYPE, m_ibuf},
        {"through another output", m_dll, DB_IPORT_CLK, DB_OPORT_CLKOUT, nullptr},
        {"missing input", m_dll, DB_IPORT_DATAIN, DB_OPORT_BUFFER_OUT, nullptr},
        {"input tied to VCC", m_ff, DB_IPORT_ENA, DB_MAX_OUTPUT_PORT_TYPE, nullptr},
        {"unused input", m_ff, DB_IPORT_SCLR, DB_MAX_OUTPUT_PORT_TYPE, nullptr},
        {"null atom", nullptr, DB_IPORT_CLK, DB_OPORT_BUFFER_OUT, nullptr},
    };
    // Every case passes 0 as the last argument, and DB_MAX_OUTPUT_PORT_TYPE matches any output
    // type.
    for (const CASE& c : cases)
        EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(c.atom, c.iport, c.oport, 0), c.expected) << c.what;

    IS_DLL dll_only;
    // The filter is applied to the driver; the input buffer is no DLL, so nothing is returned.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(m_dll, DB_IPORT_CLK, DB_OPORT_BUFFER_OUT, 0, false,
                                                           &dll_only),
              nullptr);
    // Without an output type, the call returns the driver of the clock input.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(m_dll, DB_IPORT_CLK), m_ibuf);
}

TEST_F(CutAtomUtil, UsageMatchCountsWhatTheOutputServesAs) {
    CDB_ATOM_OTERM* out = m_ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT);
    // The output keeps its BUFFER_OUT type but is marked as used as CLKOUT; with the fifth
    // argument true, the walk matches on that usage and finds the buffer, and with false it
    // matches on the type and does not.
    out->set_usage_as(DB_OPORT_CLKOUT);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(m_dll, DB_IPORT_CLK, DB_OPORT_CLKOUT, 0, true), m_ibuf);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(m_dll, DB_IPORT_CLK, DB_OPORT_CLKOUT, 0, false), nullptr);
}

TEST_F(CutAtomUtil, LoadsOfAnOutputInFanoutOrder) {
    CUT_ATOM_VECTOR loads = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(m_ibuf, DB_OPORT_BUFFER_OUT);
    // The loads come back as dll, dll2, ff although they were connected as dll, ff, dll2, so the
    // result is not in connection order.
    EXPECT_EQ(loads, (CUT_ATOM_VECTOR{m_dll, m_dll2, m_ff}));
    IS_DLL dll_only;
    // The filter drops "ff" and keeps the two DLLs in the same order.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atoms_via_atom_oterm(m_ibuf, DB_OPORT_BUFFER_OUT, 0, &dll_only),
              (CUT_ATOM_VECTOR{m_dll, m_dll2}));
    // The single-load form returns the first of those loads.
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm(m_ibuf, DB_OPORT_BUFFER_OUT), m_dll);
    // An output with nothing connected gives an empty list.
    EXPECT_TRUE(CUT_ATOM_UTIL::get_atoms_via_atom_oterm(m_dll, DB_OPORT_DELAYCTRLOUT).empty());
}

TEST_F(CutAtomUtil, PadsAndTheirBuffers) {
    // The flag starts true, so a false result shows that the call wrote it for a positive pad.
    bool negative = true;
    EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(m_pad, &negative), m_ibuf);
    EXPECT_FALSE(negative);
    EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(m_out_pad), m_obuf);
    // A pad feeding an input buffer has no output buffer, and a buffer has no input buffer of its
    // own.
    EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(m_pad), nullptr);
    EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(m_ibuf), nullptr);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(m_ibuf), m_pad);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(m_obuf), m_out_pad);
    // An atom that is no buffer has no pad.
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(m_ff), nullptr);
}

}  // namespace

// Builds a PLL whose VCOPH output feeds counters on chosen bits, plus one counter on another input
// port and a DLL of another type.
TEST(CutAtomUtilByType, LoadsOfATypeOnOneBitOrOnEveryBitInBitOrder) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER d("by_type", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* fpll = d.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "fpll");
    CDB_ATOM_NODE* high = d.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "high");
    CDB_ATOM_NODE* low = d.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "low");
    CDB_ATOM_NODE* other_port = d.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "other_port");
    CDB_ATOM_NODE* dll = d.add_atom(CDB_ATOM_BASIC_DLL, "dll");
    // Connected first, yet listed after the load of the lower bit.
    d.connect(fpll, DB_OPORT_VCOPH, 5, high, DB_IPORT_VCOPH0, 5);
    d.connect(fpll, DB_OPORT_VCOPH, 1, low, DB_IPORT_VCOPH0, 1);
    // The same counter on a second bit of VCOPH0 is still listed only once below.
    d.connect(fpll, DB_OPORT_VCOPH, 1, low, DB_IPORT_VCOPH0, 2);
    d.connect(fpll, DB_OPORT_VCOPH, 1, other_port, DB_IPORT_VCOPH1, 1);
    d.connect(fpll, DB_OPORT_VCOPH, 1, dll, DB_IPORT_CLK, 0);

    auto names = [](const CUT_ATOM_VECTOR& atoms) {
        std::vector<std::string> out;
        for (const CDB_ATOM_NODE* atom : atoms) out.push_back(atom->get_string_hpath());
        return out;
    };
    CUT_ATOM_VECTOR every_bit;
    // Without an output bit, the call walks every bit of VCOPH in bit order and keeps loads on
    // VCOPH0 of the counter type: bit 1 gives "low" once, though it feeds two of its input bits,
    // and bit 5 gives "high".
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(fpll, DB_OPORT_VCOPH, DB_IPORT_VCOPH0,
                                                       CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, every_bit);
    EXPECT_EQ(names(every_bit), (std::vector<std::string>{"low", "high"}));
    CUT_ATOM_VECTOR any_input;
    // On bit 1 only, with any input port and the counter type, the call returns "low" and
    // "other_port"; the DLL on the same bit has another type.
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(fpll, DB_OPORT_VCOPH, 1, DB_MAX_INPUT_PORT_TYPE,
                                                       CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, any_input);
    EXPECT_EQ(names(any_input), (std::vector<std::string>{"low", "other_port"}));
    CUT_ATOM_VECTOR unused_bit;
    // Bit 3 drives nothing, so the list stays empty.
    CUT_ATOM_UTIL::get_atoms_via_atom_oterm_iterm_type(fpll, DB_OPORT_VCOPH, 3, DB_IPORT_VCOPH0,
                                                       CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, unused_bit);
    EXPECT_TRUE(unused_bit.empty());

    // VCOPH is eight bits wide here, while CLKOUT and a null atom both report 0.
    EXPECT_EQ(CUT_PLL_UTIL::get_output_port_size(fpll, DB_OPORT_VCOPH), 8);
    EXPECT_EQ(CUT_PLL_UTIL::get_output_port_size(fpll, DB_OPORT_CLKOUT), 0);
    EXPECT_EQ(CUT_PLL_UTIL::get_output_port_size(nullptr, DB_OPORT_VCOPH), 0);
}

// Only a RAM that names a memory file shows content, through port A.
TEST(CutRamUtilContent, ViewPortOfARamNamingAFile) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER d("ram_view", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* with_file = d.add_atom(CDB_ATOM_BASIC_RAM, "with_file");
    d.set_string(with_file, CGA_STRING_MEM_INIT_FILE, "map.mif");
    CDB_ATOM_NODE* without_file = d.add_atom(CDB_ATOM_BASIC_RAM, "without_file");
    CDB_ATOM_NODE* logic = d.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");
    EXPECT_EQ(CUT_RAM_UTIL::get_content_view(with_file), CDB_RAM_PORT_A);
    EXPECT_EQ(CUT_RAM_UTIL::get_content_view(without_file), CDB_RAM_PORT_INVALID);
    // An atom that is no RAM, and a null atom, give the invalid port as well.
    EXPECT_EQ(CUT_RAM_UTIL::get_content_view(logic), CDB_RAM_PORT_INVALID);
    EXPECT_EQ(CUT_RAM_UTIL::get_content_view(nullptr), CDB_RAM_PORT_INVALID);
}

// A RAM without slice parameters is one slice of the whole RAM; the parameters narrow
// it, and the contents it keeps are its own until cleared with its parameters.
TEST(CutRamUtilContent, SliceParametersAndKeptContents) {
    FTK_TEST_CAPTURE capture;
    DESIGN_BUILDER d("ram_slices", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* whole = d.add_atom(CDB_ATOM_BASIC_RAM, "whole");
    // Port A is 32 bits wide with 4 address bits, so 16 words at addresses 0 to 15; port B is 16
    // bits wide with 5 address bits, so 32 words at addresses 0 to 31.
    d.set_int(whole, CGA_INT_RAM_PORT_A_DATA_WIDTH, 32);
    d.set_int(whole, CGA_INT_RAM_PORT_A_ADDRESS_WIDTH, 4);
    d.set_int(whole, CGA_INT_RAM_PORT_B_DATA_WIDTH, 16);
    d.set_int(whole, CGA_INT_RAM_PORT_B_ADDRESS_WIDTH, 5);
    CDB_ATOM_NODE* slice = d.add_atom(CDB_ATOM_BASIC_RAM, "slice");
    // The slice reports a width of 32 from its logical width parameter, not this port A data width
    // of 12.
    d.set_int(slice, CGA_INT_RAM_PORT_A_DATA_WIDTH, 12);
    const std::pair<CGA_INT_DATA_ENUM, int> params[] = {
        {CGA_INT_RAM_FIRST_BIT_NUMBER, 20}, {CGA_INT_RAM_LOGICAL_WIDTH, 32},        {CGA_INT_RAM_FIRST_ADDRESS, 2},
        {CGA_INT_RAM_LAST_ADDRESS, 9},      {CGA_INT_RAM_LOGICAL_DEPTH, 8},         {CGA_INT_RAM_DATA_INTERLEAVE_WIDTH, 12},
        {CGA_INT_RAM_DATA_INTERLEAVE_OFFSET, 20}};
    for (const auto& [key, value] : params) d.set_int(slice, key, value);
    CDB_ATOM_NODE* logic = d.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");

    struct CASE {
        const CDB_ATOM_NODE* atom;
        CDB_RAM_PORT_ENUM port;
        std::vector<int> expected;  // first bit, width, first and last address, depth
    };
    const CASE cases[] = {
        {whole, CDB_RAM_PORT_A, {0, 32, 0, 15, 16}}, {whole, CDB_RAM_PORT_B, {0, 16, 0, 31, 32}},
        {slice, CDB_RAM_PORT_A, {20, 32, 2, 9, 8}},  {slice, CDB_RAM_PORT_INVALID, {0, 0, 0, 0, 0}},
        {logic, CDB_RAM_PORT_A, {0, 0, 0, 0, 0}},    {nullptr, CDB_RAM_PORT_A, {0, 0, 0, 0, 0}},
    };
    for (const CASE& c : cases) {
        // A null atom is traced as 999, since it has no id.
        SCOPED_TRACE(c.atom ? c.atom->get_id() : 999);
        SCOPED_TRACE(c.port);
        EXPECT_EQ((std::vector<int>{CUT_RAM_UTIL::get_first_bit_number(c.atom, c.port),
                                    CUT_RAM_UTIL::get_logical_width(c.atom, c.port),
                                    CUT_RAM_UTIL::get_first_address(c.atom, c.port),
                                    CUT_RAM_UTIL::get_last_address(c.atom, c.port),
                                    CUT_RAM_UTIL::get_logical_depth(c.atom, c.port)}),
                  c.expected);
    }
    // Without interleave parameters, the whole RAM reports 32, its port A width, and an offset of
    // 0; the slice takes 12 and 20 from its parameters.
    EXPECT_EQ(CUT_RAM_UTIL::get_data_interleave_width_in_bits(whole), 32);
    EXPECT_EQ(CUT_RAM_UTIL::get_data_interleave_offset_in_bits(whole), 0);
    EXPECT_EQ(CUT_RAM_UTIL::get_data_interleave_width_in_bits(slice), 12);
    EXPECT_EQ(CUT_RAM_UTIL::get_data_interleave_offset_in_bits(slice), 20);

    // A RAM holds no contents until some are set.
    EXPECT_EQ(CUT_RAM_UTIL::get_content(slice).size(), 0u);
    YTL_BOOL_VECTOR bits(5);
    bits[1] = true;
    bits[4] = true;
    // Setting contents succeeds on a RAM and fails on a logic cell.
    EXPECT_TRUE(CUT_RAM_UTIL::set_content(slice, bits));
    EXPECT_FALSE(CUT_RAM_UTIL::set_content(logic, bits));
    // Bits 1 and 4 set out of five print as "01001", with bit 0 first.
    EXPECT_EQ(CUT_RAM_UTIL::get_content(slice).to_string(), "01001");
    // Contents belong to the one atom they were set on, so "whole" still has none.
    EXPECT_EQ(CUT_RAM_UTIL::get_content(whole).size(), 0u);
    EXPECT_EQ(CUT_RAM_UTIL::get_content(logic).size(), 0u);
    // Clearing the atom's CGA data removes the kept contents along with its parameters.
    cga_current_interface()->clear_all_data(slice);
    EXPECT_EQ(CUT_RAM_UTIL::get_content(slice).size(), 0u);
}
