// Netlist walks of the compiler utilities, and the pads and buffers of I/O atoms.
#include <gtest/gtest.h>

#include "host/cut/cut_atom_io.h"
#include "host/cut/cut_atom_util.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"

namespace {

class IS_DLL : public CUT_ATOM_FILTER {
public:
    bool accept(const CDB_ATOM_NODE* atom) const override { return atom->is_dll(); }
};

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
    for (const CASE& c : cases)
        EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(c.atom, c.iport, c.oport, 0), c.expected) << c.what;

    IS_DLL dll_only;
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(m_dll, DB_IPORT_CLK, DB_OPORT_BUFFER_OUT, 0, false,
                                                           &dll_only),
              nullptr);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm(m_dll, DB_IPORT_CLK), m_ibuf);
}

TEST_F(CutAtomUtil, UsageMatchCountsWhatTheOutputServesAs) {
    CDB_ATOM_OTERM* out = m_ibuf->get_output_term_by_type(DB_OPORT_BUFFER_OUT);
    out->set_usage_as(DB_OPORT_CLKOUT);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(m_dll, DB_IPORT_CLK, DB_OPORT_CLKOUT, 0, true), m_ibuf);
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_iterm_oterm(m_dll, DB_IPORT_CLK, DB_OPORT_CLKOUT, 0, false), nullptr);
}

TEST_F(CutAtomUtil, LoadsOfAnOutputInFanoutOrder) {
    CUT_ATOM_VECTOR loads = CUT_ATOM_UTIL::get_atoms_via_atom_oterm(m_ibuf, DB_OPORT_BUFFER_OUT);
    EXPECT_EQ(loads, (CUT_ATOM_VECTOR{m_dll, m_dll2, m_ff}));
    IS_DLL dll_only;
    EXPECT_EQ(CUT_ATOM_UTIL::get_atoms_via_atom_oterm(m_ibuf, DB_OPORT_BUFFER_OUT, 0, &dll_only),
              (CUT_ATOM_VECTOR{m_dll, m_dll2}));
    EXPECT_EQ(CUT_ATOM_UTIL::get_atom_via_atom_oterm(m_ibuf, DB_OPORT_BUFFER_OUT), m_dll);
    EXPECT_TRUE(CUT_ATOM_UTIL::get_atoms_via_atom_oterm(m_dll, DB_OPORT_DELAYCTRLOUT).empty());
}

TEST_F(CutAtomUtil, PadsAndTheirBuffers) {
    bool negative = true;
    EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(m_pad, &negative), m_ibuf);
    EXPECT_FALSE(negative);
    EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(m_out_pad), m_obuf);
    EXPECT_EQ(CUT_ATOM_IO::get_output_buffer(m_pad), nullptr);
    EXPECT_EQ(CUT_ATOM_IO::get_input_buffer(m_ibuf), nullptr);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(m_ibuf), m_pad);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(m_obuf), m_out_pad);
    EXPECT_EQ(CUT_ATOM_IO::get_pad_from_buffer(m_ff), nullptr);
}

}  // namespace
