// The Dralen and Mirtel LVDS modules' leaf cells: FIFO cells in their channels' I/O
// clusters, DPA and quadrant cells, PLL output cells, on designs fitted to the design
// stage with the real I/O and clock modules before the LVDS module.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

class LLC_DR_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE::m_debug;
    using FTK_MODULE_LVDS_DR::m_has_dpa_cells;
    using FTK_MODULE_LVDS_DR_MT_IMPL::create_leaf_cells_from_netlist;
};

class LLC_MT_PROBE : public FTK_MODULE_LVDS_MT {
public:
    using FTK_MODULE::m_debug;
    using FTK_MODULE_LVDS_DR_MT_IMPL::create_leaf_cells_from_netlist;
};

using LLC_DR_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LLC_DR_PROBE>;
using LLC_MT_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LLC_MT_PROBE>;

}  // namespace

// One Dralen design holds both receiver cases: a whole LVDS receiver and one on a
// single-ended pin.
TEST(FtkModuleLvdsDrLeafCells, ReceiverFifosInTheirClusters) {
    DESIGN_BUILDER b("llc_rx", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX lvds = ftk_test_lvds_add_dr_rx(b, "rx0", true);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, lvds.dpa, DB_IPORT_DPA_RX_FCLK);
    const FTK_TEST_LVDS_DR_RX single = ftk_test_lvds_add_dr_rx(b, "rx1", false);
    LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    const FPP_DESIGN* design = f.design();
    EXPECT_TRUE(f.probe()->m_has_dpa_cells);

    // The LVDS receiver: one LVDS requirement for its two FIFOs.
    FPP_CELL* cluster = ftk_test_lvds_cluster_of(design, lvds.ibuf);
    ASSERT_NE(cluster, nullptr);
    FPP_CELL* bslip = ftk_test_lvds_cell(design, lvds.bslip);
    ASSERT_NE(bslip, nullptr);
    EXPECT_EQ(bslip->type(), ftk_symbol("IR_FIFO_USERDES"));
    FPP_CELL* input_path = bslip->parent();
    ASSERT_NE(input_path, nullptr);
    EXPECT_EQ(input_path->name(), "rx0~bslip (IN Path)");
    EXPECT_EQ(input_path->type(), ftk_symbol("IO_INPUT_PATH"));
    EXPECT_EQ(input_path->payload(), FPP_UNUSED_CELL_PAYLOAD);
    EXPECT_EQ(input_path->parent(), cluster);
    FPP_CELL* deser = ftk_test_lvds_cell(design, lvds.deser);
    ASSERT_NE(deser, nullptr);
    EXPECT_EQ(deser->parent(), cluster);
    EXPECT_EQ(ftk_test_lvds_requirements(deser, "NEGATIVE_FIFO"), 1);
    EXPECT_EQ(ftk_test_lvds_requirements(cluster, "LVDS"), 1);
    EXPECT_EQ(ftk_test_lvds_requirements(bslip, "NEGATIVE_FIFO"), 0);

    // Without DIFF_IO_IN the BSLIP FIFO still joins the cluster; the DESER FIFO does not.
    FPP_CELL* single_cluster = ftk_test_lvds_cluster_of(design, single.ibuf);
    ASSERT_NE(single_cluster, nullptr);
    EXPECT_FALSE(single_cluster->has_requirement(ftk_symbol("DIFF_IO_IN")));
    EXPECT_EQ(ftk_test_lvds_cell(design, single.bslip)->parent()->parent(), single_cluster);
    FPP_CELL* single_deser = ftk_test_lvds_cell(design, single.deser);
    EXPECT_EQ(single_deser->parent(), nullptr);
    EXPECT_EQ(ftk_test_lvds_requirements(single_deser, "NEGATIVE_FIFO"), 1);
    EXPECT_EQ(ftk_test_lvds_requirements(single_cluster, "LVDS"), 0);

    // The DPA of the fast clock from the LVDS output has its receiver quadrant only.
    FPP_CELL* dpa = ftk_test_lvds_cell(design, lvds.dpa);
    ASSERT_NE(dpa, nullptr);
    EXPECT_EQ(dpa->type(), ftk_symbol("SERDES_DPA"));
    FPP_CELL* rx_quadrant = f.probe()->get_cell_by_name("rx0~dpa~RXQUAD");
    ASSERT_NE(rx_quadrant, nullptr);
    EXPECT_EQ(rx_quadrant->type(), ftk_symbol("LVDS_QUADRANT"));
    EXPECT_EQ(rx_quadrant->parent(), nullptr);
    EXPECT_EQ(f.probe()->get_cell_by_name("rx0~dpa~TXQUAD"), nullptr);
    EXPECT_EQ(f.probe()->get_cell_by_name("rx1~dpa~RXQUAD"), nullptr);
    EXPECT_EQ(f.probe()->get_cell_by_name("no such cell"), nullptr);
    // The clock module's PLL output cells are kept.
    EXPECT_NE(ftk_test_lvds_cell(design, pll.lvds_out), nullptr);
    EXPECT_NE(ftk_test_lvds_cell(design, pll.dpa_out), nullptr);
}

// FIFOs outside the USERDES modes get no cell, so the I/O module's check names them, and
// only them, as an unsupported configuration.
TEST(FtkModuleLvdsDrLeafCells, FifosOfOtherModesGetNoCell) {
    DESIGN_BUILDER b("llc_plain", DEV_FAMILY_DRALEN);
    std::vector<CDB_ATOM_NODE*> plain;
    for (const int mode : {0, 1, 6}) {
        plain.push_back(ftk_test_lvds_add_fifo(b, "plain" + std::to_string(mode), mode));
        b.output(plain.back(), DB_OPORT_DATAOUT);
    }
    LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    EXPECT_FALSE(f.refresh());
    std::vector<std::string> unclustered;
    for (const std::string& line : f.capture().debug_texts())
        if (line.rfind("\t [", 0) == 0) unclustered.push_back(line);
    std::vector<std::string> expected_unclustered;
    for (CDB_ATOM_NODE* fifo : plain)
        expected_unclustered.push_back("\t [" + std::to_string(fifo->get_id()) + " dralen_ir_fifo_userdes]");
    EXPECT_EQ(unclustered, expected_unclustered);
}

// A DESER FIFO fed by a FIFO that is not a BSLIP FIFO is the walk's internal error.
TEST(FtkModuleLvdsDrLeafCells, DeserFifoAfterANonBslipFifo) {
    DESIGN_BUILDER b("llc_bad_deser", DEV_FAMILY_DRALEN);
    ftk_test_lvds_add_dr_rx(b, "rx0", true, 1);
    LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "this->is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_BSLIP_MODE)");
}

// Transmitters: through a DPA with only the transmitter fast clock, and quadrants by the
// setting; the DPA flag stays set either way.
TEST(FtkModuleLvdsDrLeafCells, TransmitterDpaAndItsQuadrants) {
    for (const bool quadrants : {true, false}) {
        SCOPED_TRACE(quadrants);
        DESIGN_BUILDER b("llc_tx", DEV_FAMILY_DRALEN);
        const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", false);
        CDB_ATOM_NODE* ser = ftk_test_lvds_add_fifo(b, "tx0~ser", 4);
        CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "tx0~dpa");
        b.connect(ser, DB_OPORT_TXOUT, dpa, DB_IPORT_DPA_ULVDSOUT);
        b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, dpa, DB_IPORT_DPA_TX_FCLK);
        CDB_ATOM_NODE* obuf = ftk_test_lvds_add_output(b, "tx0", false);
        b.connect(dpa, DB_OPORT_DPA_TXOUT, obuf, DB_IPORT_BUFFER_IN);
        LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {},
                         {{"ftk_module_lvds_create_lvds_quadrant", quadrants}}, b.take());
        ASSERT_TRUE(f.refresh());
        const FPP_DESIGN* design = f.design();
        EXPECT_TRUE(f.probe()->m_has_dpa_cells);
        EXPECT_EQ(f.probe()->get_cell_by_name("tx0~dpa~TXQUAD") != nullptr, quadrants);
        EXPECT_EQ(f.probe()->get_cell_by_name("tx0~dpa~RXQUAD"), nullptr);
        FPP_CELL* cluster = ftk_test_lvds_cluster_of(design, obuf);
        ASSERT_NE(cluster, nullptr);
        FPP_CELL* ser_cell = ftk_test_lvds_cell(design, ser);
        ASSERT_NE(ser_cell, nullptr);
        EXPECT_EQ(ser_cell->parent()->name(), "tx0~ser (IN Path)");
        EXPECT_EQ(ser_cell->parent()->parent(), cluster);
        // The leaf cells' requirement, and the link pass's own for the transmitter.
        EXPECT_EQ(ftk_test_lvds_requirements(cluster, "LVDS"), 2);
    }
}

// Mirtel: a receiver straight from its buffer and a pseudo-differential transmitter; a
// second pass reuses the input paths and keeps one LVDS requirement per cluster. The
// PLL LVDS output the clock module made gives no warning.
TEST(FtkModuleLvdsDrLeafCells, MirtelChannelsAndASecondPass) {
    DESIGN_BUILDER b("llc_mt", DEV_FAMILY_MIRTEL);
    const FTK_TEST_LVDS_MT_CHANNELS c = ftk_test_lvds_add_mt_channels(b);
    LLC_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A", {}, {{"ftk_module_lvds_debug", true}}, b.take());
    ASSERT_TRUE(f.refresh());
    FPP_DESIGN* design = f.design();
    FPP_CELL* rx_cluster = ftk_test_lvds_cluster_of(design, c.ibuf);
    FPP_CELL* tx_cluster = ftk_test_lvds_cluster_of(design, c.splitter);
    ASSERT_NE(rx_cluster, nullptr);
    ASSERT_NE(tx_cluster, nullptr);
    EXPECT_TRUE(tx_cluster->has_requirement(ftk_symbol("PSEUDO_DIFF_IO_OUT")));
    EXPECT_FALSE(tx_cluster->has_requirement(ftk_symbol("DIFF_IO_OUT")));
    const size_t cells = design->get_cells(FPP_NULL).size();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(ftk_test_lvds_cell(design, c.bslip)->parent(), ftk_test_lvds_named(design, "rx0~bslip (IN Path)"));
        EXPECT_EQ(ftk_test_lvds_cell(design, c.bslip)->parent()->parent(), rx_cluster);
        EXPECT_EQ(ftk_test_lvds_cell(design, c.deser)->parent(), rx_cluster);
        EXPECT_EQ(ftk_test_lvds_cell(design, c.ser)->parent()->name(), "tx0~ser (IN Path)");
        EXPECT_EQ(ftk_test_lvds_cell(design, c.ser)->parent()->parent(), tx_cluster);
        EXPECT_EQ(ftk_test_lvds_requirements(rx_cluster, "LVDS"), 1);
        EXPECT_EQ(ftk_test_lvds_requirements(tx_cluster, "LVDS"), 1);
        EXPECT_EQ(design->get_cells(FPP_NULL).size(), cells);
        for (const std::string& line : f.capture().debug_texts("FTK"))
            EXPECT_EQ(line.find("WARNING: PLL module did not create"), std::string::npos) << line;
        f.capture().clear_debug_lines();
        f.probe()->create_leaf_cells_from_netlist();
    }
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              std::vector<std::string>{"FTK_MODULE_LVDS_MT :: create_leaf_cells_from_netlist"});
}
