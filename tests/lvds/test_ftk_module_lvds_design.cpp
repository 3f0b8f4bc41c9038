// The Torvik LVDS module's design stage: channel, quadrant and PLL DPA output cells,
// the clock-source and data-rate records, and the channel links, on designs over the
// catalogue parts with the real I/O and clock modules before it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/design/design_json.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "tests/support/ftk_test_compile.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_design.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

using LVDS_DESIGN_FIXTURE = FTK_TEST_LVDS_FIXTURE;

// A PLL whose LVDS output takes its fast clock from `fast` and its load enable from
// `load`, and whose DPA output drives receivers' DPA clocks.
struct LVDS_DESIGN_PLL {
    // The two counters take the PLL's VCO phase. In the rate test, fast carries 1100 Mbps, and the
    // failure message there names pll0~fast as the DPA receiver's clock source.
    CDB_ATOM_NODE* fast = nullptr;
    CDB_ATOM_NODE* load = nullptr;
    CDB_ATOM_NODE* lvds_out = nullptr;
    CDB_ATOM_NODE* dpa_out = nullptr;
};

// Builds the reference PLL through the support helper and puts its pad on SSTL-15. Then it adds
// the four atoms named after `name` with the suffixes ~fast, ~load, ~lvds and ~dpa. The tests find
// the resulting cells by these names; for example, the quadrant cells of "pll0~lvds" start with
// "pll0~lvds~quadrant".
LVDS_DESIGN_PLL lvds_design_add_pll(DESIGN_BUILDER& b, const std::string& name) {
    const FTK_TEST_LVDS_REFERENCE_PLL reference = ftk_test_lvds_add_reference_pll(b, name);
    b.set_assignment(reference.pad, ACF_IO_STANDARD, "SSTL-15");
    CDB_ATOM_NODE* pll = reference.pll;
    LVDS_DESIGN_PLL p;
    p.fast = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, (name + "~fast").c_str());
    p.load = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, (name + "~load").c_str());
    p.lvds_out = b.add_atom(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, (name + "~lvds").c_str());
    p.dpa_out = b.add_atom(CDB_ATOM_BASIC_PLL_DPA_OUTPUT, (name + "~dpa").c_str());
    // Both counters hang off the same VCO phase output, each on its VCOPH0 input.
    for (CDB_ATOM_NODE* counter : {p.fast, p.load}) b.connect(pll, DB_OPORT_VCOPH, counter, DB_IPORT_VCOPH0);
    // Counter input 0 of the LVDS output takes the fast counter and input 1 the load counter. The
    // rate test expects the LVDSCLK-clocked DPA receiver to read the 1100 Mbps set only on the
    // fast counter.
    b.connect(p.fast, DB_OPORT_DIVCLK, 0, p.lvds_out, DB_IPORT_LVDS_COUNTER_IN, 0);
    b.connect(p.load, DB_OPORT_DIVCLK, 0, p.lvds_out, DB_IPORT_LVDS_COUNTER_IN, 1);
    b.output(p.lvds_out, DB_OPORT_LOADEN);
    // The DPA output takes the PLL's VCO phase directly, not through a counter, so the rate test
    // sets its rate on dpa_out itself.
    b.connect(pll, DB_OPORT_VCOPH, p.dpa_out, DB_IPORT_DPA_VCOPH);
    b.output(p.dpa_out, DB_OPORT_PHOUT);
    return p;
}

// Stores `rate` as the atom's data-rate time data in the current CGA interface. ASSERT_TRUE inside
// a void helper returns only from the helper, so a failed store is reported but the calling test
// carries on with the rate unset.
void lvds_design_set_rate(CDB_ATOM_NODE* atom, const char* rate) {
    ASSERT_TRUE(cga_current_interface()->set_time_data(atom, CGA_TIME_DATA_RATE, BIG_TIME(rate, true)));
}

// An LVDS input pin and its buffer feeding the receiver's data input.
CDB_ATOM_NODE* lvds_design_add_rx(DESIGN_BUILDER& b, const std::string& name, CDB_ATOM_NODE* clock,
                                  DB_OUTPUT_PORT_TYPE clock_port) {
    // The pad is named name_in and its buffer name_in~input. The tests fetch that buffer with
    // b.atom to reach the receiver's cluster.
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "_in").c_str());
    b.set_assignment(pad, ACF_IO_STANDARD, "LVDS");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "_in~input").c_str());
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_LVDS_RX, name.c_str());
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, rx, DB_IPORT_DATAIN);
    // A null clock leaves CLK0 open and ignores clock_port. The external-clock test wires CLK0
    // itself afterwards, and the soft-CDR receiver of the rate test keeps none.
    if (clock != nullptr) b.connect(clock, clock_port, rx, DB_IPORT_CLK0);
    b.output(rx, DB_OPORT_DATAOUT);
    return rx;
}

// The transmitter and, with `with_pin`, its output buffer and LVDS pin.
CDB_ATOM_NODE* lvds_design_add_tx(DESIGN_BUILDER& b, const std::string& name, CDB_ATOM_NODE* clock,
                                  DB_OUTPUT_PORT_TYPE clock_port, bool with_pin) {
    // Unlike the receiver helper, the clock is connected without a null check, so `clock` must be
    // an atom.
    CDB_ATOM_NODE* tx = b.add_atom(CDB_ATOM_BASIC_LVDS_TX, name.c_str());
    b.connect(clock, clock_port, tx, DB_IPORT_CLK0);
    b.output(tx, DB_OPORT_DATAOUT);
    // Without a pin, the transmitter's data output is only a design output. The quadrant test
    // builds eight such transmitters, which still take the quadrant clock on CLOCK0.
    if (!with_pin) return tx;
    // The buffer is name~output and the pad name_out; the loopback test fetches "tx~output" to
    // reach the transmitter's I/O cluster.
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "~output").c_str());
    b.connect(tx, DB_OPORT_DATAOUT, obuf, DB_IPORT_BUFFER_IN);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "_out").c_str());
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    b.set_assignment(pad, ACF_IO_STANDARD, "LVDS");
    return tx;
}

// Keeps every cell whose name starts with `prefix`, in the order get_cells returns them; rfind at
// position 0 only matches at the start. "pll0~lvds~quadrant" matches "pll0~lvds~quadrant12" but
// not the output cell "pll0~lvds".
std::vector<FPP_CELL*> lvds_design_cells_named(const FPP_DESIGN* design, const std::string& prefix) {
    std::vector<FPP_CELL*> found;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL))
        if (cell->name().rfind(prefix, 0) == 0) found.push_back(cell);
    return found;
}

// Looks the cell up by the atom's id as payload. The tests check the result against nullptr before
// using it.
FPP_CELL* lvds_design_cell(const FPP_DESIGN* design, const CDB_ATOM_NODE* atom) {
    return design->get_cell_by_payload(atom->get_id());
}

// The links between the two cells through the two ports, by name.
int lvds_design_links(const FPP_DESIGN* design, const FPP_CELL* src, const char* src_port, const FPP_CELL* dst,
                      const char* dst_port) {
    // Counts instead of testing for presence, so a caller can demand exactly one link (no
    // duplicates) or none. Both port names are compared as interned symbols.
    int count = 0;
    for (const FPP_LINK* link : design->links())
        if (link->src() == src && link->dst() == dst && link->src_port() == ftk_symbol(src_port) &&
            link->dst_port() == ftk_symbol(dst_port))
            ++count;
    return count;
}

// Matches only a requirement with that name, a null value, amount 1 and kind 0; a requirement
// differing in any of these gives false.
bool lvds_design_has_requirement(const FPP_CELL* cluster, const char* type) {
    for (const FPP_REQUIREMENT& requirement : cluster->requirements())
        if (requirement.name() == ftk_symbol(type) && requirement.value() == FPP_NULL && requirement.amount() == 1 &&
            requirement.kind() == 0)
            return true;
    return false;
}

// Copies the probe's LVDS clock sources, keyed by atom id, into a std::map. The result then
// compares with an ordered map literal whatever container the probe keeps.
std::map<int, bool> lvds_design_sources(const FTK_TEST_LVDS_PROBE* probe) {
    return std::map<int, bool>(probe->m_lvds_clock_sources.begin(), probe->m_lvds_clock_sources.end());
}

}  // namespace

TEST(FtkModuleLvdsDesign, QuadrantCellsAndTheirLinksByTreeMode) {
    // Runs the same design with the setting that lets a PLL output drive two clock trees, first
    // off and then on; SCOPED_TRACE tags each failure with the mode.
    for (const bool two_trees : {false, true}) {
        SCOPED_TRACE(two_trees);
        DESIGN_BUILDER b("lvds_quadrants", DEV_FAMILY_TORVIK);
        const LVDS_DESIGN_PLL pll = lvds_design_add_pll(b, "pll0");
        std::vector<CDB_ATOM_NODE*> transmitters;
        // Eight pinless transmitters, all clocked by the LVDS output's LVDSCLK port.
        for (int i = 0; i < 8; ++i)
            transmitters.push_back(
                lvds_design_add_tx(b, "tx" + std::to_string(i), pll.lvds_out, DB_OPORT_LVDSCLK, false));
        // b.take() hands the built design over to the fixture together with the part and the
        // setting.
        LVDS_DESIGN_FIXTURE f("TRV44A", {{"ftk_module_lvds_PllOutputDrivesTwoClkTrees", two_trees}}, b.take());
        ASSERT_TRUE(f.refresh());
        const FPP_DESIGN* design = f.design();
        FPP_CELL* out_cell = lvds_design_cell(design, pll.lvds_out);
        ASSERT_NE(out_cell, nullptr);
        ASSERT_EQ(out_cell->name(), "pll0~lvds");
        const std::vector<FPP_CELL*> quadrants = lvds_design_cells_named(design, "pll0~lvds~quadrant");
        // The LVDS output atom is the only clock source, recorded with true.
        EXPECT_EQ(lvds_design_sources(f.probe()),
                  (std::map<int, bool>{{static_cast<int>(pll.lvds_out->get_id()), true}}));
        // With one tree, a single quadrant cell with no atom payload carries LVDSCLK to all eight
        // CLOCK0 inputs. It also sends QUAD_FDBK_OUT to the output cell's parent.
        if (!two_trees) {
            ASSERT_EQ(quadrants.size(), 1u);
            FPP_CELL* quadrant = quadrants.front();
            EXPECT_EQ(quadrant->name(), "pll0~lvds~quadrant");
            EXPECT_EQ(quadrant->type(), ftk_symbol("LVDS_QUADRANT"));
            EXPECT_EQ(quadrant->payload(), FPP_UNUSED_CELL_PAYLOAD);
            EXPECT_EQ(lvds_design_links(design, out_cell, "LVDSCLK", quadrant, "QUAD_CLK_IN"), 1);
            ASSERT_NE(out_cell->parent(), nullptr);
            EXPECT_EQ(lvds_design_links(design, quadrant, "QUAD_FDBK_OUT", out_cell->parent(), "QUAD_FDBK_IN"), 1);
            for (CDB_ATOM_NODE* tx : transmitters)
                EXPECT_EQ(lvds_design_links(design, quadrant, "QUAD_CLK_OUT", lvds_design_cell(design, tx), "CLOCK0"),
                          1);
            // Skips the two-tree checks below.
            continue;
        }
        // With two trees, each transmitter gets its own quadrant, named after the output plus the
        // transmitter's atom id; a transmitter of id 12 gives "pll0~lvds~quadrant12". Pairing
        // quadrant i with transmitter i relies on get_cells returning them in transmitter order.
        ASSERT_EQ(quadrants.size(), transmitters.size());
        for (size_t i = 0; i < transmitters.size(); ++i) {
            const std::string name = "pll0~lvds~quadrant" + std::to_string(transmitters[i]->get_id());
            EXPECT_EQ(quadrants[i]->name(), name);
            FPP_CELL* tx_cell = lvds_design_cell(design, transmitters[i]);
            ASSERT_NE(tx_cell, nullptr);
            EXPECT_EQ(tx_cell->type(), ftk_symbol("LVDS_TX"));
            EXPECT_EQ(lvds_design_links(design, out_cell, "LVDSCLK", quadrants[i], "QUAD_CLK_IN"), 1);
            EXPECT_EQ(lvds_design_links(design, quadrants[i], "QUAD_CLK_OUT", tx_cell, "CLOCK0"), 1);
        }
        // In this mode, no link ends at a QUAD_FDBK_IN port.
        for (const FPP_LINK* link : design->links()) EXPECT_NE(link->dst_port(), ftk_symbol("QUAD_FDBK_IN"));
    }
}

TEST(FtkModuleLvdsDesign, ReceiversOfOneExternalClockShareItsQuadrant) {
    DESIGN_BUILDER b("lvds_external", DEV_FAMILY_TORVIK);
    // A dedicated clock pin on the LVDS standard; its buffer is added later, once filler atoms
    // have pushed the next id to 77.
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "clk_pin");
    b.set_assignment(pad, ACF_IO_STANDARD, "LVDS");
    std::vector<CDB_ATOM_NODE*> receivers;
    std::vector<CDB_ATOM_NODE*> data_buffers;
    for (int i = 0; i < 2; ++i) {
        // The receivers are built without a clock; both CLK0 inputs are wired to clk_in further
        // down.
        receivers.push_back(lvds_design_add_rx(b, "rx" + std::to_string(i), nullptr, DB_OPORT_BUFFER_OUT));
        // Each receiver's data buffer is kept so the test can check that the receiver sits in that
        // buffer's cluster.
        data_buffers.push_back(b.atom(("rx" + std::to_string(i) + "_in~input").c_str()));
        b.set_bool(receivers.back(), CGA_BOOL_SERDES_EXTERNAL_CLOCK, true);
        // Soft-CDR gives way to the external clock.
        b.set_bool(receivers.back(), CGA_BOOL_SERDES_SOFT_CDR, i == 1);
    }
    // The clock's buffer takes atom id 77.
    for (int i = static_cast<int>(receivers.back()->get_id()) + 1; i < 77; ++i)
        b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, ("filler" + std::to_string(i)).c_str());
    // The filler loop takes every id from the last receiver's plus one up to 76; if the last
    // receiver had id 6, it adds ids 7 to 76. This buffer therefore gets 77, and the assert
    // catches any change in how ids are handed out.
    CDB_ATOM_NODE* clk_in = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "clk_in");
    ASSERT_EQ(clk_in->get_id(), 77u);
    b.connect(pad, DB_OPORT_PAD_OUT, clk_in, DB_IPORT_IBUF_IN);
    for (CDB_ATOM_NODE* rx : receivers) b.connect(clk_in, DB_OPORT_BUFFER_OUT, rx, DB_IPORT_CLK0);

    LVDS_DESIGN_FIXTURE f("TRV44A", {}, b.take());
    ASSERT_TRUE(f.refresh());
    const FPP_DESIGN* design = f.design();
    // The external clock's buffer is the only source, keyed by its id 77 and recorded with false,
    // unlike the PLL output of the quadrant test.
    EXPECT_EQ(lvds_design_sources(f.probe()), (std::map<int, bool>{{77, false}}));
    const std::vector<FPP_CELL*> quadrants = lvds_design_cells_named(design, "clk_in~quadrant");
    ASSERT_EQ(quadrants.size(), 1u);
    // Both receivers share one quadrant, named from the clock buffer with its id appended.
    EXPECT_EQ(quadrants.front()->name(), "clk_in~quadrant77");
    // The link starts at the buffer's cluster rather than the buffer cell, through the cluster's
    // OPORT_BUFFEROUT port.
    FPP_CELL* clk_cluster = lvds_design_cell(design, clk_in)->parent();
    ASSERT_NE(clk_cluster, nullptr);
    EXPECT_EQ(lvds_design_links(design, clk_cluster, "OPORT_BUFFEROUT", quadrants.front(), "QUAD_CLK_IN"), 1);
    for (size_t i = 0; i < receivers.size(); ++i) {
        FPP_CELL* rx_cell = lvds_design_cell(design, receivers[i]);
        ASSERT_NE(rx_cell, nullptr);
        EXPECT_EQ(rx_cell->type(), ftk_symbol("LVDS_RX"));
        EXPECT_EQ(lvds_design_links(design, quadrants.front(), "QUAD_CLK_OUT", rx_cell, "CLOCK0"), 1);
        // Each receiver is placed in its data buffer's cluster, which must carry a plain LVDS_RX
        // requirement.
        FPP_CELL* data_cluster = lvds_design_cell(design, data_buffers[i])->parent();
        EXPECT_EQ(rx_cell->parent(), data_cluster);
        EXPECT_TRUE(lvds_design_has_requirement(data_cluster, "LVDS_RX"));
    }
}

// On the engineering sample: a receiver without DPA, a soft-CDR DPA receiver fed by the
// DPA output and a plain DPA receiver clocked by the LVDS output.
TEST(FtkModuleLvdsDesign, DpaReceiversRecordTheirRatesAndPllGroupsOnTheEngineeringSample) {
    DESIGN_BUILDER b("lvds_rates", DEV_FAMILY_TORVIK);
    const LVDS_DESIGN_PLL pll = lvds_design_add_pll(b, "pll0");
    // The expectations below show the LVDSCLK-clocked DPA receiver reading the fast counter's rate
    // and the soft-CDR receiver reading the DPA output's rate.
    lvds_design_set_rate(pll.fast, "1100 Mbps");
    lvds_design_set_rate(pll.dpa_out, "1 Gbps");
    // Three receivers: rx_plain uses no DPA, rx_cdr has no quadrant clock at all, and rx_dpa takes
    // LVDSCLK.
    CDB_ATOM_NODE* plain = lvds_design_add_rx(b, "rx_plain", pll.lvds_out, DB_OPORT_LVDSCLK);
    CDB_ATOM_NODE* cdr = lvds_design_add_rx(b, "rx_cdr", nullptr, DB_OPORT_LVDSCLK);
    CDB_ATOM_NODE* dpa = lvds_design_add_rx(b, "rx_dpa", pll.lvds_out, DB_OPORT_LVDSCLK);
    CDB_ATOM_NODE* dpa_data = b.atom("rx_dpa_in~input");
    // Only the two DPA receivers get the DPA flag and a DPACLKIN link from the DPA output's PHOUT.
    for (CDB_ATOM_NODE* rx : {cdr, dpa}) {
        b.set_bool(rx, CGA_BOOL_SERDES_USE_DPA, true);
        b.connect(pll.dpa_out, DB_OPORT_PHOUT, rx, DB_IPORT_DPACLKIN);
    }
    b.set_bool(cdr, CGA_BOOL_SERDES_SOFT_CDR, true);
    // The soft-CDR receiver's divided forward clock feeds a clock buffer, which must show up as a
    // DIVFWDCLK to INCLK link.
    CDB_ATOM_NODE* divclk_buffer = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "rx_cdr~divclk");
    b.connect(cdr, DB_OPORT_DIVFWDCLK, divclk_buffer, DB_IPORT_IN_CLK);
    b.output(divclk_buffer, DB_OPORT_CLOCK_OUT);

    // The engineering-sample part; the probe already reports the ES DPA restriction as on after
    // construction, before any refresh.
    LVDS_DESIGN_FIXTURE f("TRV44A-ES", {}, b.take());
    ASSERT_TRUE(f.probe()->m_es_dpa_restriction);
    ASSERT_TRUE(f.refresh());
    const FPP_DESIGN* design = f.design();
    FTK_TEST_LVDS_PROBE* probe = f.probe();
    FPP_CELL* cdr_cell = lvds_design_cell(design, cdr);
    FPP_CELL* dpa_cell = lvds_design_cell(design, dpa);
    ASSERT_NE(cdr_cell, nullptr);
    ASSERT_NE(dpa_cell, nullptr);
    // A receiver without DPA records no rate, so the map holds only the two DPA receivers.
    EXPECT_EQ(probe->m_rx_data_rates.count(lvds_design_cell(design, plain)), 0u);
    ASSERT_EQ(probe->m_rx_data_rates.size(), 2u);
    // The soft-CDR receiver reads 1 Gbps from the DPA output (1000000000 bps). The LVDSCLK-clocked
    // one reads 1100 Mbps from the fast counter (1100000000 bps).
    EXPECT_EQ(probe->m_rx_data_rates.at(cdr_cell).get_bps(), 1000000000);
    EXPECT_EQ(probe->m_rx_data_rates.at(dpa_cell).get_bps(), 1100000000);

    // Both DPA receivers hang off the PLL group, which the module now answers for.
    ASSERT_EQ(probe->m_pll_group_rx_cells.size(), 2u);
    // The first entry's key is the PLL group cell. It must be an FFPLL_GROUP, owned by the probe,
    // and the ancestor of the LVDS output cell.
    FPP_CELL* group = probe->m_pll_group_rx_cells.begin()->first;
    EXPECT_EQ(group->type(), ftk_symbol("FFPLL_GROUP"));
    EXPECT_EQ(group->module(), probe);
    EXPECT_EQ(lvds_design_cell(design, pll.lvds_out)->ancestor(ftk_symbol("FFPLL_GROUP")), group);
    // The DPA output yields a single cell even though two receivers use it.
    EXPECT_EQ(design->get_cells(ftk_symbol("PLL_DPA_OUTPUT")).size(), 1u);

    // Links: DPA clocks for both, the divided clock of the soft-CDR one instead of its
    // quadrant clock, and the DPA receiver's cluster handed over.
    FPP_CELL* dpa_out_cell = lvds_design_cell(design, pll.dpa_out);
    // at(0) throws when no quadrant cell exists, which fails the test instead of reading past the
    // end.
    FPP_CELL* quadrant = lvds_design_cells_named(design, "pll0~lvds~quadrant").at(0);
    for (FPP_CELL* rx_cell : {cdr_cell, dpa_cell}) {
        // Each DPA receiver takes PH_OUT on both of its DPA clock inputs.
        EXPECT_EQ(lvds_design_links(design, dpa_out_cell, "PH_OUT", rx_cell, "DPA_CLK_IN0"), 1);
        EXPECT_EQ(lvds_design_links(design, dpa_out_cell, "PH_OUT", rx_cell, "DPA_CLK_IN1"), 1);
    }
    EXPECT_EQ(lvds_design_links(design, quadrant, "QUAD_CLK_OUT", dpa_cell, "CLOCK0"), 1);
    // The soft-CDR receiver gets no quadrant clock.
    EXPECT_EQ(lvds_design_links(design, quadrant, "QUAD_CLK_OUT", cdr_cell, "CLOCK0"), 0);
    EXPECT_EQ(lvds_design_links(design, cdr_cell, "DIVFWDCLK", lvds_design_cell(design, divclk_buffer), "INCLK"), 1);
    // The DPA receiver's cluster, found through its data buffer, has the probe as its module.
    FPP_CELL* dpa_cluster = lvds_design_cell(design, dpa_data)->parent();
    EXPECT_EQ(dpa_cell->parent(), dpa_cluster);
    EXPECT_EQ(dpa_cluster->module(), probe);
    EXPECT_TRUE(lvds_design_has_requirement(dpa_cluster, "LVDS_RX"));

    // A rate that does not read records nothing and fails the design with the receiver
    // and its counter named; a second build keeps nothing of the first design's cells.
    cga_current_interface()->clear_all_data(pll.fast);
    EXPECT_FALSE(f.refresh());
    // Only the soft-CDR receiver's rate, taken from the DPA output, is recorded this time. The
    // group map again holds two entries.
    ASSERT_EQ(probe->m_rx_data_rates.size(), 1u);
    EXPECT_EQ(probe->m_pll_group_rx_cells.size(), 2u);
    // Exactly one message with this number is captured, and its text names both the receiver and
    // its counter.
    const std::vector<MSG_RECORD> missing = f.capture().records_with_number(180004);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing.front().text,
              "Can't place DPA receiver rx_dpa because its clock source pll0~fast does not specify a data rate");
    // The failure is a user-facing error with no internal error beside it.
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

TEST(FtkModuleLvdsDesign, LoopbackLinksAndTheChannelsIoClusters) {
    DESIGN_BUILDER b("lvds_loopback", DEV_FAMILY_TORVIK);
    const LVDS_DESIGN_PLL pll = lvds_design_add_pll(b, "pll0");
    CDB_ATOM_NODE* rx = lvds_design_add_rx(b, "rx", pll.lvds_out, DB_OPORT_LVDSCLK);
    CDB_ATOM_NODE* tx = lvds_design_add_tx(b, "tx", pll.lvds_out, DB_OPORT_LVDSCLK, true);
    CDB_ATOM_NODE* tx_obuf = b.atom("tx~output");
    // The piped receiver's first loopback output feeds the transmitter's first loopback input, the
    // pair the probe should report.
    b.connect(rx, DB_OPORT_LVDS_RX_LOOPBACK_OUT0, tx, DB_IPORT_LVDS_TX_LOOPBACK_IN0);
    // No input buffer, and a loopback output into logic.
    CDB_ATOM_NODE* bare = b.add_atom(CDB_ATOM_BASIC_LVDS_RX, "bare_rx");
    // bare_rx has a clock but no data input or buffer. Its second loopback output drives logic
    // instead of a transmitter.
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, bare, DB_IPORT_CLK0);
    CDB_ATOM_NODE* logic = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "logic");
    b.connect(bare, DB_OPORT_LVDS_RX_LOOPBACK_OUT1, logic, DB_IPORT_DATAA);
    b.output(logic, DB_OPORT_COMBOUT);

    LVDS_DESIGN_FIXTURE f("TRV44A", {}, b.take());
    ASSERT_TRUE(f.refresh());
    const FPP_DESIGN* design = f.design();
    FTK_TEST_LVDS_PROBE* probe = f.probe();
    FPP_CELL* rx_cell = lvds_design_cell(design, rx);
    FPP_CELL* tx_cell = lvds_design_cell(design, tx);
    FPP_CELL* bare_cell = lvds_design_cell(design, bare);
    ASSERT_NE(bare_cell, nullptr);
    // The receiver-transmitter loopback becomes a single link between the cells' LOOPBACK ports.
    EXPECT_EQ(lvds_design_links(design, rx_cell, "LOOPBACK_OUT", tx_cell, "LOOPBACK_IN"), 1);
    EXPECT_TRUE(probe->is_lvds_atom_using_loopback(tx));
    EXPECT_EQ(probe->get_associated_loopback_lvds_atom(tx), rx);
    // The bare receiver counts as using loopback, yet it has no partner atom because logic takes
    // its output.
    EXPECT_TRUE(probe->is_lvds_atom_using_loopback(bare));
    EXPECT_EQ(probe->get_associated_loopback_lvds_atom(bare), nullptr);
    // No link at all starts at the bare receiver's cell, its loopback into logic included.
    for (const FPP_LINK* link : design->links()) EXPECT_NE(link->src(), bare_cell);

    FPP_CELL* quadrant = lvds_design_cells_named(design, "pll0~lvds~quadrant").at(0);
    // With no input buffer, the bare receiver has no cluster to sit in, yet it still takes its
    // clock from the quadrant.
    EXPECT_EQ(bare_cell->parent(), nullptr);
    EXPECT_EQ(lvds_design_links(design, quadrant, "QUAD_CLK_OUT", bare_cell, "CLOCK0"), 1);
    // The transmitter sits in its output buffer's cluster, which must carry the LVDS_TX
    // requirement.
    FPP_CELL* tx_cluster = lvds_design_cell(design, tx_obuf)->parent();
    ASSERT_NE(tx_cluster, nullptr);
    EXPECT_EQ(tx_cell->parent(), tx_cluster);
    EXPECT_TRUE(lvds_design_has_requirement(tx_cluster, "LVDS_TX"));
    // Off the engineering sample nothing is handed over.
    EXPECT_NE(tx_cluster->module(), probe);
    EXPECT_NE(rx_cell->parent()->module(), probe);
    EXPECT_NE(lvds_design_cell(design, pll.lvds_out)->parent()->module(), probe);
}

// A PLL-clocked transmitter, a receiver and a DPA receiver on true differential pins,
// as a user writes them.
TEST(FtkModuleLvdsWholeFit, PllClockedChannelsPlaceAndRoute) {
    // The text is built from the support helper's PLL part, then a transmitter with an output
    // buffer and a differential pad pair. Next comes a receiver behind a differential input buffer
    // fed by its own pad pair, and finally the helper's DPA receiver and the closing brackets.
    // Both tx and rx take the same output of pll~lvds.
    const std::string text = ftk_test_lvds_pll_json("lvds_fit") +
        R"j({"name":"tx","type":"torvik_lvds_tx","outputs":[{"port":2}],)j"
        R"j("inputs":[{"port":32,"source":"pll~lvds","output":4355}]},)j"
        R"j({"name":"tx~output","type":"torvik_io_obuf","outputs":[{"port":113},{"port":114}],)j"
        R"j("inputs":[{"port":8,"source":"tx","output":2}]},)j"
        R"j({"name":"tx_out","type":"torvik_io_pad","inputs":[{"port":116,"source":"tx~output","output":113}],)j"
        R"j("assignments":[{"variable":667,"value":"LVDS"}]},)j"
        R"j({"name":"tx_out(n)","type":"torvik_io_pad","inputs":[{"port":116,"source":"tx~output","output":114}],)j"
        R"j("assignments":[{"variable":667,"value":"LVDS"}]},)j"
        R"j({"name":"rx_in","type":"torvik_io_pad","outputs":[{"port":115}],"assignments":[{"variable":667,"value":"LVDS"}]},)j"
        R"j({"name":"rx_in(n)","type":"torvik_io_pad","outputs":[{"port":115}],)j"
        R"j("assignments":[{"variable":667,"value":"LVDS"}]},)j"
        R"j({"name":"rx_in~input","type":"torvik_io_ibuf","outputs":[{"port":113}],)j"
        R"j("inputs":[{"port":9,"source":"rx_in","output":115},{"port":10,"source":"rx_in(n)","output":115}]},)j"
        R"j({"name":"rx","type":"torvik_lvds_rx","outputs":[{"port":2}],)j"
        R"j("inputs":[{"port":18,"source":"rx_in~input","output":113},{"port":32,"source":"pll~lvds","output":4355}]},)j" +
        ftk_test_lvds_differential_dpa_rx_json() + "]}";
    std::string error;
    // Parsing returns null on failure and fills `error`, which the assert streams out.
    DESIGN* design = design_read_json_text(text, "lvds_fit.json", &error);
    ASSERT_NE(design, nullptr) << error;
    // Runs the whole compile for the family on the parsed design.
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design);
    ASSERT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    // No library object allocated during the compile may remain afterwards.
    EXPECT_EQ(compile.library_objects_left(), 0u);
    const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
    // Each atom name paired with the device element it must end up placed on.
    const struct {
        const char* name;
        DEV_ELEMENT_ENUM element;
    } placed[] = {{"tx", DEV_ELEMENT_LVDS_TX},
                  {"rx", DEV_ELEMENT_LVDS_RX},
                  {"dpa_rx", DEV_ELEMENT_LVDS_RX},
                  {"pll~lvds", DEV_ELEMENT_PLL_LVDS_OUTPUT}};
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    for (const auto& p : placed) {
        SCOPED_TRACE(p.name);
        // The atom is looked up through the netlist's name table, so an atom renamed by the
        // compile fails the first assert.
        const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(p.name));
        ASSERT_NE(atom, nullptr);
        // -1 marks an atom without a location.
        ASSERT_NE(atom->get_location_index(), -1);
        EXPECT_EQ(die->get_element_desc(static_cast<DEV_GLOBAL_ID>(atom->get_location_index()))->get_element_enum(),
                  p.element);
    }
}
