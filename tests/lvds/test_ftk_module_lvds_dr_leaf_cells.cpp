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

// A PLL whose counter feeds a PLL LVDS output, and its DPA output.
struct LLC_PLL {
    CDB_ATOM_NODE* lvds_out = nullptr;
    CDB_ATOM_NODE* dpa_out = nullptr;
};

LLC_PLL llc_add_pll(DESIGN_BUILDER& b, const std::string& name, bool with_dpa_out) {
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "_ref").c_str());
    b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_SSTL_15);
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "_ref~input").c_str());
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, name.c_str());
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, pll, DB_IPORT_REFCLK);
    b.output(pll, DB_OPORT_FBCLK);
    b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
    CDB_ATOM_NODE* counter = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, (name + "~fast").c_str());
    b.connect(pll, DB_OPORT_VCOPH, counter, DB_IPORT_VCOPH0);
    LLC_PLL p;
    p.lvds_out = b.add_atom(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, (name + "~lvds").c_str());
    b.connect(counter, DB_OPORT_DIVCLK, 0, p.lvds_out, DB_IPORT_LVDS_COUNTER_IN, 0);
    b.output(p.lvds_out, DB_OPORT_LOADEN);
    if (with_dpa_out) {
        p.dpa_out = b.add_atom(CDB_ATOM_BASIC_PLL_DPA_OUTPUT, (name + "~dpa").c_str());
        b.connect(pll, DB_OPORT_VCOPH, p.dpa_out, DB_IPORT_DPA_VCOPH);
        b.output(p.dpa_out, DB_OPORT_PHOUT);
    }
    return p;
}

// An input pin of the standard, differential with its negative pad, and its buffer.
CDB_ATOM_NODE* llc_add_input(DESIGN_BUILDER& b, const std::string& name, bool differential) {
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "~input").c_str());
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    b.set_enum(pad, CGA_ENUM_IO_STANDARD, differential ? DEV_IO_STANDARD_LVDS : DEV_IO_STANDARD_SSTL_15);
    if (differential) {
        CDB_ATOM_NODE* neg = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "(n)").c_str());
        b.connect(neg, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_INBAR);
        b.set_enum(neg, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVDS);
    }
    return ibuf;
}

// A differential output pin pair and the buffer (or pseudo-differential splitter) whose
// data input the returned atom and port name.
CDB_ATOM_NODE* llc_add_output(DESIGN_BUILDER& b, const std::string& name, bool pseudo) {
    CDB_ATOM_NODE* obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "~output").c_str());
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, name.c_str());
    b.connect(obuf, DB_OPORT_BUFFER_OUT, pad, DB_IPORT_PAD_IN);
    CDB_ATOM_NODE* neg = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "(n)").c_str());
    for (CDB_ATOM_NODE* p : {pad, neg}) b.set_enum(p, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_LVDS);
    if (!pseudo) {
        b.connect(obuf, DB_OPORT_BUFFER_OUT_BAR, neg, DB_IPORT_PAD_IN);
        return obuf;
    }
    CDB_ATOM_NODE* splitter = b.add_atom(CDB_PSEUDO_DIFF_OUT_ENUM, (name + "~splitter").c_str());
    CDB_ATOM_NODE* neg_obuf = b.add_atom(CDB_ATOM_BASIC_IO_OBUF, (name + "(n)~output").c_str());
    b.connect(splitter, DB_OPORT_BUFFER_OUT, obuf, DB_IPORT_BUFFER_IN);
    b.connect(splitter, DB_OPORT_BUFFER_OUT_BAR, neg_obuf, DB_IPORT_BUFFER_IN);
    b.connect(neg_obuf, DB_OPORT_BUFFER_OUT, neg, DB_IPORT_PAD_IN);
    return splitter;
}

CDB_ATOM_NODE* llc_add_fifo(DESIGN_BUILDER& b, const std::string& name, int mode) {
    CDB_ATOM_NODE* fifo = b.add_atom(CDB_ATOM_BASIC_IR_FIFO_USERDES, name.c_str());
    b.set_enum(fifo, CGA_ENUM_A_RB_FIFO_MODE, mode);
    return fifo;
}

// A Dralen receiver: pin, buffer, DPA, BSLIP FIFO and DESER FIFO into the core.
struct LLC_RX {
    CDB_ATOM_NODE* ibuf;
    CDB_ATOM_NODE* dpa;
    CDB_ATOM_NODE* bslip;
    CDB_ATOM_NODE* deser;
};

LLC_RX llc_add_dr_rx(DESIGN_BUILDER& b, const std::string& name, bool differential, int deser_source_mode = 2) {
    LLC_RX rx;
    rx.ibuf = llc_add_input(b, name, differential);
    rx.dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, (name + "~dpa").c_str());
    b.connect(rx.ibuf, DB_OPORT_BUFFER_OUT, rx.dpa, DB_IPORT_DPA_DATAIN);
    rx.bslip = llc_add_fifo(b, name + "~bslip", deser_source_mode);
    b.connect(rx.dpa, DB_OPORT_ULVDSIN, rx.bslip, DB_IPORT_DINFIFORX);
    rx.deser = llc_add_fifo(b, name + "~deser", 3);
    b.connect(rx.bslip, DB_OPORT_BSLIPOUT, rx.deser, DB_IPORT_BSLIPIN);
    b.output(rx.deser, DB_OPORT_DATAOUT);
    return rx;
}

FPP_CELL* llc_cell(const FPP_DESIGN* design, const CDB_ATOM_NODE* atom) {
    return design->get_cell_by_payload(atom->get_id());
}

FPP_CELL* llc_named(const FPP_DESIGN* design, const std::string& name) {
    FPP_CELL* found = nullptr;
    for (FPP_CELL* cell : design->get_cells(FPP_NULL))
        if (cell->name() == name) found = cell;
    return found;
}

int llc_requirements(const FPP_CELL* cell, const char* name) {
    int count = 0;
    for (const FPP_REQUIREMENT& r : cell->requirements())
        if (r.name() == ftk_symbol(name) && r.value() == FPP_NULL && r.amount() == 1 && r.kind() == 0) ++count;
    return count;
}

FPP_CELL* llc_cluster_of(const FPP_DESIGN* design, const CDB_ATOM_NODE* buffer) {
    return llc_cell(design, buffer)->ancestor(ftk_symbol("IO_CLUSTER"));
}

using LLC_DR_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LLC_DR_PROBE>;
using LLC_MT_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LLC_MT_PROBE>;

}  // namespace

// One Dralen design holds both receiver cases: a whole LVDS receiver and one on a
// single-ended pin.
TEST(FtkModuleLvdsDrLeafCells, ReceiverFifosInTheirClusters) {
    DESIGN_BUILDER b("llc_rx", DEV_FAMILY_DRALEN);
    const LLC_PLL pll = llc_add_pll(b, "pll0", true);
    const LLC_RX lvds = llc_add_dr_rx(b, "rx0", true);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, lvds.dpa, DB_IPORT_DPA_RX_FCLK);
    const LLC_RX single = llc_add_dr_rx(b, "rx1", false);
    LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    const FPP_DESIGN* design = f.design();
    EXPECT_TRUE(f.probe()->m_has_dpa_cells);

    // The LVDS receiver: one LVDS requirement for its two FIFOs.
    FPP_CELL* cluster = llc_cluster_of(design, lvds.ibuf);
    ASSERT_NE(cluster, nullptr);
    FPP_CELL* bslip = llc_cell(design, lvds.bslip);
    ASSERT_NE(bslip, nullptr);
    EXPECT_EQ(bslip->type(), ftk_symbol("IR_FIFO_USERDES"));
    FPP_CELL* input_path = bslip->parent();
    ASSERT_NE(input_path, nullptr);
    EXPECT_EQ(input_path->name(), "rx0~bslip (IN Path)");
    EXPECT_EQ(input_path->type(), ftk_symbol("IO_INPUT_PATH"));
    EXPECT_EQ(input_path->payload(), FPP_UNUSED_CELL_PAYLOAD);
    EXPECT_EQ(input_path->parent(), cluster);
    FPP_CELL* deser = llc_cell(design, lvds.deser);
    ASSERT_NE(deser, nullptr);
    EXPECT_EQ(deser->parent(), cluster);
    EXPECT_EQ(llc_requirements(deser, "NEGATIVE_FIFO"), 1);
    EXPECT_EQ(llc_requirements(cluster, "LVDS"), 1);
    EXPECT_EQ(llc_requirements(bslip, "NEGATIVE_FIFO"), 0);

    // Without DIFF_IO_IN the BSLIP FIFO still joins the cluster; the DESER FIFO does not.
    FPP_CELL* single_cluster = llc_cluster_of(design, single.ibuf);
    ASSERT_NE(single_cluster, nullptr);
    EXPECT_FALSE(single_cluster->has_requirement(ftk_symbol("DIFF_IO_IN")));
    EXPECT_EQ(llc_cell(design, single.bslip)->parent()->parent(), single_cluster);
    FPP_CELL* single_deser = llc_cell(design, single.deser);
    EXPECT_EQ(single_deser->parent(), nullptr);
    EXPECT_EQ(llc_requirements(single_deser, "NEGATIVE_FIFO"), 1);
    EXPECT_EQ(llc_requirements(single_cluster, "LVDS"), 0);

    // The DPA of the fast clock from the LVDS output has its receiver quadrant only.
    FPP_CELL* dpa = llc_cell(design, lvds.dpa);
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
    EXPECT_NE(llc_cell(design, pll.lvds_out), nullptr);
    EXPECT_NE(llc_cell(design, pll.dpa_out), nullptr);
}

// FIFOs outside the USERDES modes get no cell, so the I/O module's check names them, and
// only them, as an unsupported configuration.
TEST(FtkModuleLvdsDrLeafCells, FifosOfOtherModesGetNoCell) {
    DESIGN_BUILDER b("llc_plain", DEV_FAMILY_DRALEN);
    std::vector<CDB_ATOM_NODE*> plain;
    for (const int mode : {0, 1, 6}) {
        plain.push_back(llc_add_fifo(b, "plain" + std::to_string(mode), mode));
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
    llc_add_dr_rx(b, "rx0", true, 1);
    LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "this->is_fifo_userdes_mode(atom, CDB_A_RB_FIFO_MODE_BSLIP_MODE)");
}

// Transmitters: through a DPA with only the transmitter fast clock, and quadrants by the
// setting; the DPA flag stays set either way.
TEST(FtkModuleLvdsDrLeafCells, TransmitterDpaAndItsQuadrants) {
    for (const bool quadrants : {true, false}) {
        SCOPED_TRACE(quadrants);
        DESIGN_BUILDER b("llc_tx", DEV_FAMILY_DRALEN);
        const LLC_PLL pll = llc_add_pll(b, "pll0", false);
        CDB_ATOM_NODE* ser = llc_add_fifo(b, "tx0~ser", 4);
        CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "tx0~dpa");
        b.connect(ser, DB_OPORT_TXOUT, dpa, DB_IPORT_DPA_ULVDSOUT);
        b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, dpa, DB_IPORT_DPA_TX_FCLK);
        CDB_ATOM_NODE* obuf = llc_add_output(b, "tx0", false);
        b.connect(dpa, DB_OPORT_DPA_TXOUT, obuf, DB_IPORT_BUFFER_IN);
        LLC_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {},
                         {{"ftk_module_lvds_create_lvds_quadrant", quadrants}}, b.take());
        ASSERT_TRUE(f.refresh());
        const FPP_DESIGN* design = f.design();
        EXPECT_TRUE(f.probe()->m_has_dpa_cells);
        EXPECT_EQ(f.probe()->get_cell_by_name("tx0~dpa~TXQUAD") != nullptr, quadrants);
        EXPECT_EQ(f.probe()->get_cell_by_name("tx0~dpa~RXQUAD"), nullptr);
        FPP_CELL* cluster = llc_cluster_of(design, obuf);
        ASSERT_NE(cluster, nullptr);
        FPP_CELL* ser_cell = llc_cell(design, ser);
        ASSERT_NE(ser_cell, nullptr);
        EXPECT_EQ(ser_cell->parent()->name(), "tx0~ser (IN Path)");
        EXPECT_EQ(ser_cell->parent()->parent(), cluster);
        EXPECT_EQ(llc_requirements(cluster, "LVDS"), 1);
    }
}

// Mirtel: a receiver straight from its buffer and a pseudo-differential transmitter; a
// second pass reuses the input paths and keeps one LVDS requirement per cluster. The
// PLL LVDS output the clock module made gives no warning.
TEST(FtkModuleLvdsDrLeafCells, MirtelChannelsAndASecondPass) {
    DESIGN_BUILDER b("llc_mt", DEV_FAMILY_MIRTEL);
    const LLC_PLL pll = llc_add_pll(b, "pll0", false);
    CDB_ATOM_NODE* ibuf = llc_add_input(b, "rx0", true);
    CDB_ATOM_NODE* bslip = llc_add_fifo(b, "rx0~bslip", 2);
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, bslip, DB_IPORT_DINFIFORX);
    CDB_ATOM_NODE* deser = llc_add_fifo(b, "rx0~deser", 3);
    b.connect(bslip, DB_OPORT_BSLIPOUT, deser, DB_IPORT_BSLIPIN);
    b.output(deser, DB_OPORT_DATAOUT);
    CDB_ATOM_NODE* ser = llc_add_fifo(b, "tx0~ser", 4);
    CDB_ATOM_NODE* splitter = llc_add_output(b, "tx0", true);
    b.connect(ser, DB_OPORT_TXOUT, splitter, DB_IPORT_IBUF_IN);
    for (CDB_ATOM_NODE* fifo : {bslip, deser, ser}) b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, fifo, DB_IPORT_FIFO_WRITECLK);
    LLC_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A", {}, {{"ftk_module_lvds_debug", true}}, b.take());
    ASSERT_TRUE(f.refresh());
    FPP_DESIGN* design = f.design();
    FPP_CELL* rx_cluster = llc_cluster_of(design, ibuf);
    FPP_CELL* tx_cluster = llc_cluster_of(design, splitter);
    ASSERT_NE(rx_cluster, nullptr);
    ASSERT_NE(tx_cluster, nullptr);
    EXPECT_TRUE(tx_cluster->has_requirement(ftk_symbol("PSEUDO_DIFF_IO_OUT")));
    EXPECT_FALSE(tx_cluster->has_requirement(ftk_symbol("DIFF_IO_OUT")));
    const size_t cells = design->get_cells(FPP_NULL).size();
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(llc_cell(design, bslip)->parent(), llc_named(design, "rx0~bslip (IN Path)"));
        EXPECT_EQ(llc_cell(design, bslip)->parent()->parent(), rx_cluster);
        EXPECT_EQ(llc_cell(design, deser)->parent(), rx_cluster);
        EXPECT_EQ(llc_cell(design, ser)->parent()->name(), "tx0~ser (IN Path)");
        EXPECT_EQ(llc_cell(design, ser)->parent()->parent(), tx_cluster);
        EXPECT_EQ(llc_requirements(rx_cluster, "LVDS"), 1);
        EXPECT_EQ(llc_requirements(tx_cluster, "LVDS"), 1);
        EXPECT_EQ(design->get_cells(FPP_NULL).size(), cells);
        for (const std::string& line : f.capture().debug_texts("FTK"))
            EXPECT_EQ(line.find("WARNING: PLL module did not create"), std::string::npos) << line;
        f.capture().clear_debug_lines();
        f.probe()->create_leaf_cells_from_netlist();
    }
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              std::vector<std::string>{"FTK_MODULE_LVDS_MT :: create_leaf_cells_from_netlist"});
}
