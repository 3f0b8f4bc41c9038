// The clock-buffer type a clock source needs whatever its fan-outs.
#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/design/design_builder.h"

// Only a divided forward clock, the DPA's on Dralen or the LVDS receiver's on Torvik, requires the
// periphery clock type. Any other output, including a clock buffer's own output, yields -1. The
// loads attached here (buffers and registers) show that the answer does not depend on what the
// output drives.
TEST(CutClkbufUtil, OnlyADividedClockRequiresAType) {
    DESIGN_BUILDER b("clkbuf_required", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "dpa");
    // The Torvik receiver recovers its clock itself.
    DESIGN_BUILDER t("clkbuf_required_rx", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* rx = t.add_atom(CDB_ATOM_BASIC_LVDS_RX, "rx");
    CDB_ATOM_NODE* rx_clkbuf = t.add_atom(CDB_ATOM_BASIC_CLKBUF, "rx_clkbuf");
    CDB_ATOM_NODE* rx_reg = t.add_atom(CDB_ATOM_BASIC_FF, "rx_reg");
    // The receiver's divided clock feeds a clock buffer and its data feeds a register, mirroring
    // the DPA's connections below.
    t.connect(rx, DB_OPORT_DIVFWDCLK, rx_clkbuf, DB_IPORT_IN_CLK);
    t.connect(rx, DB_OPORT_DATAOUT, rx_reg, DB_IPORT_DATAIN);
    CDB_ATOM_NODE* clkbuf = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "clkbuf");
    CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, "reg");
    b.connect(dpa, DB_OPORT_DPA_DIVFWDCLK, clkbuf, DB_IPORT_IN_CLK);
    b.connect(dpa, DB_OPORT_ULVDSIN, reg, DB_IPORT_DATAIN);
    b.connect(clkbuf, DB_OPORT_CLOCK_OUT, reg, DB_IPORT_CLK);
    struct CASE {
        const char* name;
        const CDB_ATOM_OTERM* oterm;
        int expected;
    };
    const CASE cases[] = {
        {"divided clock", dpa->get_output_term_by_type(DB_OPORT_DPA_DIVFWDCLK), CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
        {"another DPA output", dpa->get_output_term_by_type(DB_OPORT_ULVDSIN), -1},
        {"a buffer's clock", clkbuf->get_output_term_by_type(DB_OPORT_CLOCK_OUT), -1},
        {"receiver's divided clock", rx->get_output_term_by_type(DB_OPORT_DIVFWDCLK), CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
        {"receiver's data", rx->get_output_term_by_type(DB_OPORT_DATAOUT), -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // Each output term must exist on its atom before it is passed in, so a wrong port type
        // fails here rather than inside the utility.
        ASSERT_NE(c.oterm, nullptr);
        EXPECT_EQ(CUT_CLKBUF_UTIL::get_oterm_required_core_clock_type(c.oterm), c.expected);
    }
}
