// The LVDS channel primitives and time-valued parameters: the channels' element kinds
// and loopback ports, data rates read from "<number> <unit>", and the JSON round trip.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/design/design_json.h"
#include "host/gen/big_time.h"

namespace {

// Writes the design through design_write_json_text. A failed write becomes a non-fatal failure
// that carries the writer's error. The text is returned either way, so the caller's own
// comparisons still run and show what was written.
std::string lvds_primitives_written(const DESIGN& design) {
    std::string text;
    std::string error;
    EXPECT_TRUE(design_write_json_text(design, &text, &error)) << error;
    return text;
}

}  // namespace

TEST(DesignLvdsPrimitives, DataRatesReadInEveryUnitAndOrderByRate) {
    // One rate text with its expected validity and bit rate (0 where refused), and its written
    // form. A null written form skips the writing check, since only the valid rates have one.
    struct CASE {
        const char* text;
        bool valid;
        int64_t bps;
        const char* written;
    };
    const CASE cases[] = {
        {"1100 Mbps", true, 1100000000, "1100 Mbps"}, {"1.25 Gbps", true, 1250000000, "1250 Mbps"},
        {"640 Kbps", true, 640000, "640 Kbps"},       {"1 Gbps", true, 1000000000, "1 Gbps"},
        {"7 bps", true, 7, "7 bps"},                  {"1100Mbps", false, 0, nullptr},
        {"1100 mbps", false, 0, nullptr},             {"fast Mbps", false, 0, nullptr},
        {"1.5 bps", false, 0, nullptr},               {"2000 Gbps", false, 0, nullptr},
        {"", false, 0, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        const BIG_TIME time(c.text, true);
        EXPECT_EQ(time.is_valid(), c.valid);
        EXPECT_EQ(time.get_bps(), c.bps);
        if (c.written) {
            EXPECT_EQ(time.to_rate_string(), c.written);
        }
    }
    // "1.1 Gbps" is 1100000000 bps, above the 800000000 of "800 Mbps", so the order follows the
    // bit rate whatever unit was written. The copy must compare equal to its source.
    const BIG_TIME slower("800 Mbps", true);
    const BIG_TIME faster("1.1 Gbps", true);
    const BIG_TIME copy(faster);
    EXPECT_TRUE(slower < faster);
    EXPECT_FALSE(faster < slower);
    EXPECT_TRUE(copy == faster);
}

// Clocks a Torvik receiver from a PLL counter through its LVDS output, and also from a DPA output.
// It joins the receiver's and transmitter's loopback ports in both directions and sets three
// SERDES flags on the receiver and a data rate on the counter. It then checks the element kinds,
// then that the written text carries the rate and reads back to the same text.
TEST(DesignLvdsPrimitives, ChannelsCarryTheirElementsPortsAndParametersThroughJson) {
    DESIGN_BUILDER b("lvds_channels", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "counter");
    CDB_ATOM_NODE* lvds_out = b.add_atom(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, "lvds_out");
    CDB_ATOM_NODE* dpa_out = b.add_atom(CDB_ATOM_BASIC_PLL_DPA_OUTPUT, "dpa_out");
    CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_LVDS_RX, "rx");
    CDB_ATOM_NODE* tx = b.add_atom(CDB_ATOM_BASIC_LVDS_TX, "tx");
    // Bit 0 of the counter's output feeds bit 1 of the LVDS output's counter input. The other
    // connections use the builder's overload that takes no bit numbers.
    b.connect(counter, DB_OPORT_DIVCLK, 0, lvds_out, DB_IPORT_LVDS_COUNTER_IN, 1);
    b.connect(lvds_out, DB_OPORT_LVDSCLK, rx, DB_IPORT_CLK0);
    b.connect(dpa_out, DB_OPORT_PHOUT, rx, DB_IPORT_DPACLKIN);
    b.connect(rx, DB_OPORT_LVDS_RX_LOOPBACK_OUT0, tx, DB_IPORT_LVDS_TX_LOOPBACK_IN0);
    b.connect(rx, DB_OPORT_LVDS_RX_LOOPBACK_OUT1, tx, DB_IPORT_LVDS_TX_LOOPBACK_IN1);
    b.connect(tx, DB_OPORT_LVDS_TX_LOOPBACK_OUT, rx, DB_IPORT_LVDS_RX_LOOPBACK_IN);
    b.output(rx, DB_OPORT_DIVFWDCLK);
    for (CGA_BOOL_DATA_ENUM key : {CGA_BOOL_SERDES_USE_DPA, CGA_BOOL_SERDES_SOFT_CDR, CGA_BOOL_SERDES_EXTERNAL_CLOCK})
        b.set_bool(rx, key, true);
    // The rate is set through the current CGA interface, not through the builder. ASSERT ends the
    // test here because the written-text check below looks for this value.
    ASSERT_TRUE(cga_current_interface()->set_time_data(counter, CGA_TIME_DATA_RATE, BIG_TIME("1100 Mbps", true)));
    EXPECT_EQ(rx->get_dev_element_enum(), DEV_ELEMENT_LVDS_RX);
    EXPECT_EQ(tx->get_dev_element_enum(), DEV_ELEMENT_LVDS_TX);
    // Only the PLL's LVDS output reports is_pll_lvds_output, not the receiver it clocks.
    EXPECT_TRUE(lvds_out->is_pll_lvds_output());
    EXPECT_FALSE(rx->is_pll_lvds_output());

    std::unique_ptr<DESIGN> built(b.take());
    const std::string text = lvds_primitives_written(*built);
    // The rate appears under key "5" of the atom's time parameters, in the unit it is written in.
    EXPECT_NE(text.find(R"("time":{"5":"1100 Mbps"})"), std::string::npos) << text;
    std::string error;
    // Read back with DESIGN_READ_FRAGMENT. A null result fails with the reader's error.
    std::unique_ptr<DESIGN> copy(design_read_json_text(text, "lvds.json", &error, DESIGN_READ_FRAGMENT));
    ASSERT_NE(copy, nullptr) << error;
    // Writing the copy must give the first text byte for byte.
    EXPECT_EQ(lvds_primitives_written(*copy), text);
}

// An unreadable rate fails the whole read: no design comes back. The error names the file, the
// atom and its index, the field path, the expected form and the text found.
TEST(DesignLvdsPrimitives, AnUnreadableRateIsBadInput) {
    const std::string text =
        R"({"format":"ftk-design","version":1,"name":"x","family":"torvik","atoms":[)"
        R"({"name":"c","type":"torvik_pll_output_counter","parameters":{"time":{"5":"fast"}}}]})";
    std::string error;
    std::unique_ptr<DESIGN> design(design_read_json_text(text, "x.json", &error));
    EXPECT_EQ(design, nullptr);
    EXPECT_EQ(error,
              "x.json: atom 'c' (atoms[0]): field 'parameters.time.5': expected \"<number> <unit>\" with a unit of "
              "bps, Kbps, Mbps or Gbps, found \"fast\"");
}
