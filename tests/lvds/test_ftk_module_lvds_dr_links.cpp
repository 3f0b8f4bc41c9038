// The Dralen and Mirtel LVDS modules' channel links: data, DPA clock, fast-clock,
// quadrant, soft-CDR and loopback links of DPA cells, transmitter cluster requirements
// and the Mirtel FIFOs' clock links, on designs taken through the design stage with the
// real I/O and clock modules.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_lvds.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_element_desc.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

class LLK_DR_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE_LVDS_DR_MT_IMPL::link_channel_cells;
};

class LLK_MT_PROBE : public FTK_MODULE_LVDS_MT {
public:
    using FTK_MODULE_LVDS_DR_MT_IMPL::link_channel_cells;
};

using LLK_DR_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LLK_DR_PROBE>;
using LLK_MT_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<LLK_MT_PROBE>;

// "source:port>destination:port" for each link of the design that starts or ends at one
// of the cells, in creation order.
std::vector<std::string> llk_links(const FPP_DESIGN* design, const std::set<const FPP_CELL*>& cells) {
    std::vector<std::string> texts;
    for (const FPP_LINK* link : design->links())
        if (cells.count(link->src()) != 0 || cells.count(link->dst()) != 0)
            texts.push_back(link->src()->name() + ":" + link->src_port().name() + ">" + link->dst()->name() + ":" +
                            link->dst_port().name());
    return texts;
}

std::string llk_cluster_name(const FPP_DESIGN* design, const CDB_ATOM_NODE* buffer) {
    return ftk_test_lvds_cluster_of(design, buffer)->name();
}

// A receiver clocked by the PLL's LVDS and DPA outputs.
void llk_clock_rx(DESIGN_BUILDER& b, const FTK_TEST_LVDS_PLL& pll, CDB_ATOM_NODE* dpa) {
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, dpa, DB_IPORT_DPA_RX_FCLK);
    b.connect(pll.lvds_out, DB_OPORT_LOADEN, dpa, DB_IPORT_DPA_RX_LOADEN);
    for (unsigned short bit = 0; bit < 2; ++bit) b.connect(pll.dpa_out, DB_OPORT_PHOUT, 0, dpa, DB_IPORT_DPA_CLKIN, bit);
}

// A transmitter: SER FIFO, its DPA on the PLL's LVDS output, and an LVDS output pair.
struct LLK_TX {
    CDB_ATOM_NODE* ser;
    CDB_ATOM_NODE* dpa;
    CDB_ATOM_NODE* obuf;
};

LLK_TX llk_add_tx(DESIGN_BUILDER& b, const FTK_TEST_LVDS_PLL& pll, const std::string& name) {
    LLK_TX tx;
    tx.ser = ftk_test_lvds_add_fifo(b, name + "~ser", 4);
    tx.dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, (name + "~dpa").c_str());
    b.connect(tx.ser, DB_OPORT_TXOUT, tx.dpa, DB_IPORT_DPA_ULVDSOUT);
    b.connect(tx.dpa, DB_OPORT_TX_LOCAL_FCLK, tx.ser, DB_IPORT_FIFO_WRITECLK);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, tx.dpa, DB_IPORT_DPA_TX_FCLK);
    b.connect(pll.lvds_out, DB_OPORT_LOADEN, tx.dpa, DB_IPORT_DPA_TX_LOADEN);
    tx.obuf = ftk_test_lvds_add_output(b, name, false);
    b.connect(tx.dpa, DB_OPORT_DPA_TXOUT, tx.obuf, DB_IPORT_BUFFER_IN);
    return tx;
}

}  // namespace

// A receiver's DPA, a soft-CDR receiver's and a transmitter's, with the quadrant cells
// on and off: each row of the link table in its order, only where its source exists.
TEST(FtkModuleLvdsDrLinks, ReceiverSoftCdrAndTransmitterDpas) {
    for (const bool quadrants : {true, false}) {
        SCOPED_TRACE(quadrants);
        DESIGN_BUILDER b("llk_dr", DEV_FAMILY_DRALEN);
        const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
        const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, "rx0", true);
        b.set_enum(rx.dpa, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
        llk_clock_rx(b, pll, rx.dpa);
        const FTK_TEST_LVDS_DR_RX cdr = ftk_test_lvds_add_dr_rx(b, "rx1", true);
        b.set_bool(cdr.dpa, CGA_BOOL_SERDES_SOFT_CDR, true);
        CDB_ATOM_NODE* clkbuf = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "rx1~clk");
        b.connect(cdr.dpa, DB_OPORT_DPA_DIVFWDCLK, clkbuf, DB_IPORT_IN_CLK);
        CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, "rx1~reg");
        b.connect(clkbuf, DB_OPORT_CLOCK_OUT, reg, DB_IPORT_CLK);
        b.connect(cdr.deser, DB_OPORT_DATAOUT, reg, DB_IPORT_DATAIN);
        const LLK_TX tx = llk_add_tx(b, pll, "tx0");
        LLK_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {{"ftk_module_lvds_create_lvds_quadrant", quadrants}},
                         b.take());
        ASSERT_TRUE(f.refresh());
        const FPP_DESIGN* design = f.design();
        const std::string rx_cluster = llk_cluster_name(design, rx.ibuf);
        std::set<const FPP_CELL*> rx_cells = {ftk_test_lvds_cell(design, rx.dpa)};
        if (quadrants) rx_cells.insert(f.probe()->get_cell_by_name("rx0~dpa~RXQUAD"));
        std::vector<std::string> expected = {
            "rx0~dpa:OPORT_DPA_ULVDSIN>" + rx_cluster + ":IPORT_DINFIFORX",
            "pll0~dpa:OPORT_PH_OUT>rx0~dpa:IPORT_DPA_CLKIN_0",
            "pll0~dpa:OPORT_PH_OUT>rx0~dpa:IPORT_DPA_CLKIN_1",
            "pll0~lvds:OPORT_LVDSCLK>rx0~dpa:IPORT_RX_FCLK",
        };
        if (quadrants) {
            expected.push_back("pll0~lvds:OPORT_LVDSCLK>rx0~dpa~RXQUAD:LVDS_QUAD_INCLK");
            expected.push_back("rx0~dpa~RXQUAD:LVDS_QUAD_FCLK>" + rx_cluster + ":LVDS_FCLK");
            expected.push_back("rx0~dpa~RXQUAD:LVDS_QUAD_FCLK>rx0~dpa:LVDS_FCLK");
        }
        expected.push_back("pll0~lvds:OPORT_LOADEN>rx0~dpa:IPORT_RX_LOADEN");
        EXPECT_EQ(llk_links(design, rx_cells), expected);

        EXPECT_EQ(llk_links(design, {ftk_test_lvds_cell(design, cdr.dpa)}),
                  (std::vector<std::string>{
                      "rx1~dpa:OPORT_DPA_ULVDSIN>" + llk_cluster_name(design, cdr.ibuf) + ":IPORT_DINFIFORX",
                      "rx1~dpa:DIVFWDCLK>rx1~clk:INCLK"}));

        // The transmitter FIFO is linked through its cluster, which takes a second LVDS
        // requirement after the leaf cells' one.
        const std::string tx_cluster = llk_cluster_name(design, tx.obuf);
        std::set<const FPP_CELL*> tx_cells = {ftk_test_lvds_cell(design, tx.dpa)};
        if (quadrants) tx_cells.insert(f.probe()->get_cell_by_name("tx0~dpa~TXQUAD"));
        expected = {
            tx_cluster + ":OPORT_TXOUT>tx0~dpa:IPORT_DPA_ULVDSOUT",
            "pll0~lvds:OPORT_LVDSCLK>tx0~dpa:IPORT_TX_FCLK",
        };
        if (quadrants) {
            expected.push_back("pll0~lvds:OPORT_LVDSCLK>tx0~dpa~TXQUAD:LVDS_QUAD_INCLK");
            expected.push_back("tx0~dpa~TXQUAD:LVDS_QUAD_FCLK>" + tx_cluster + ":LVDS_FCLK");
            expected.push_back("tx0~dpa~TXQUAD:LVDS_QUAD_FCLK>tx0~dpa:LVDS_FCLK");
        }
        expected.push_back("pll0~lvds:OPORT_LOADEN>tx0~dpa:IPORT_TX_LOADEN");
        EXPECT_EQ(llk_links(design, tx_cells), expected);
        EXPECT_EQ(llk_links(design, {ftk_test_lvds_cell(design, tx.ser)}), std::vector<std::string>{});
        EXPECT_EQ(ftk_test_lvds_requirements(ftk_test_lvds_cluster_of(design, tx.obuf), "LVDS"), 2);
    }
}

// A fast clock whose side has no FIFO still runs through its quadrant to the DPA; only
// the link into the side's cluster is left out.
TEST(FtkModuleLvdsDrLinks, QuadrantWithoutItsSidesFifo) {
    DESIGN_BUILDER b("llk_no_fifo", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", false);
    CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "dpa0");
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, dpa, DB_IPORT_DPA_TX_FCLK);
    LLK_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    f.refresh();
    EXPECT_EQ(llk_links(f.design(), {ftk_test_lvds_cell(f.design(), dpa), f.probe()->get_cell_by_name("dpa0~TXQUAD")}),
              (std::vector<std::string>{"pll0~lvds:OPORT_LVDSCLK>dpa0:IPORT_TX_FCLK",
                                        "pll0~lvds:OPORT_LVDSCLK>dpa0~TXQUAD:LVDS_QUAD_INCLK",
                                        "dpa0~TXQUAD:LVDS_QUAD_FCLK>dpa0:LVDS_FCLK"}));
}

// Loopback partners: modes 1 and 2 link to the first partner found, each DPA from its own
// output, so two that find each other are linked both ways; mode 0 links nothing.
TEST(FtkModuleLvdsDrLinks, LoopbackLinksByModeAndPartnerPort) {
    DESIGN_BUILDER b("llk_loop", DEV_FAMILY_DRALEN);
    std::vector<CDB_ATOM_NODE*> dpas;
    for (const int mode : {1, 2, 0, 0, 1, 0}) {
        dpas.push_back(b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, ("lb" + std::to_string(dpas.size())).c_str()));
        b.set_enum(dpas.back(), CGA_ENUM_SERDES_DPA_MODE, mode);
    }
    b.connect(dpas[0], DB_OPORT_DPA_TX_LOOPBACK_OUT, dpas[1], DB_IPORT_DPA_TX_LOOPBACK_IN);
    b.connect(dpas[1], DB_OPORT_LVDS_RX_LOOPBACK_OUT0, dpas[0], DB_IPORT_LVDS_TX_LOOPBACK_IN0);
    b.connect(dpas[2], DB_OPORT_LVDS_RX_LOOPBACK_OUT1, dpas[3], DB_IPORT_LVDS_TX_LOOPBACK_IN1);
    b.connect(dpas[5], DB_OPORT_LVDS_RX_LOOPBACK_OUT1, dpas[4], DB_IPORT_LVDS_RX_LOOPBACK_IN);
    LLK_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    f.refresh();
    const FPP_DESIGN* design = f.design();
    std::set<const FPP_CELL*> cells;
    for (CDB_ATOM_NODE* dpa : dpas) cells.insert(ftk_test_lvds_cell(design, dpa));
    EXPECT_EQ(llk_links(design, cells), (std::vector<std::string>{"lb0:LOOPBACK_OUT>lb1:LOOPBACK_IN",
                                                                  "lb1:LOOPBACK_OUT>lb0:LOOPBACK_IN",
                                                                  "lb4:LOOPBACK_OUT>lb5:LOOPBACK_IN"}));
}

// In test mode a DPA without a receiver FIFO links its data to its input buffer's
// cluster; without test mode it gets no data link.
TEST(FtkModuleLvdsDrLinks, TestModeLinksTheBufferCluster) {
    for (const bool test_mode : {false, true}) {
        SCOPED_TRACE(test_mode);
        DESIGN_BUILDER b("llk_test_mode", DEV_FAMILY_DRALEN);
        CDB_ATOM_NODE* ibuf = ftk_test_lvds_add_input(b, "rx0", true);
        CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "rx0~dpa");
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, dpa, DB_IPORT_DPA_DATAIN);
        b.output(dpa, DB_OPORT_ULVDSIN);
        LLK_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {{"ftk_module_lvds_test_mode", test_mode}}, b.take());
        f.refresh();
        std::vector<std::string> expected;
        if (test_mode)
            expected.push_back("rx0~dpa:OPORT_DPA_ULVDSIN>" + llk_cluster_name(f.design(), ibuf) + ":IPORT_DINFIFORX");
        EXPECT_EQ(llk_links(f.design(), {ftk_test_lvds_cell(f.design(), dpa)}), expected);
    }
}

// Broken expectations of the link pass stop it with their own condition.
TEST(FtkModuleLvdsDrLinks, BrokenChannelsAreInternalErrors) {
    struct CASE {
        const char* name;
        void (*build)(DESIGN_BUILDER& b, CDB_ATOM_NODE* dpa);
        const char* condition;
    };
    const CASE cases[] = {
        {"soft-CDR without a clock enable", [](DESIGN_BUILDER& b, CDB_ATOM_NODE* dpa) {
             b.set_bool(dpa, CGA_BOOL_SERDES_SOFT_CDR, true);
         },
         "pclk_mux_atom!=NULL  \"DPA implementing soft-CDR does not drive a clock enable.\""},
        {"loopback from a buffer", [](DESIGN_BUILDER& b, CDB_ATOM_NODE* dpa) {
             b.set_enum(dpa, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_TRANSCEIVER);
             b.connect(ftk_test_lvds_add_input(b, "lb", false), DB_OPORT_BUFFER_OUT, dpa, DB_IPORT_LVDS_RX_LOOPBACK_IN);
         },
         "dpa_tx_atom->is_serdes_dpa()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN_BUILDER b("llk_broken", DEV_FAMILY_DRALEN);
        CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "dpa0");
        c.build(b, dpa);
        LLK_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
        FTK_EXPECT_INTERNAL_ERROR(f.refresh(), c.condition);
    }
}

// Mirtel: every USERDES FIFO takes its write clock and load enable from the PLL LVDS
// output on its write clock; a DPA atom, which has no cell there, is passed over.
TEST(FtkModuleLvdsDrLinks, MirtelFifosTakeTwoClockLinks) {
    DESIGN_BUILDER b("llk_mt", DEV_FAMILY_MIRTEL);
    const FTK_TEST_LVDS_MT_CHANNELS c = ftk_test_lvds_add_mt_channels(b);
    LLK_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    const FPP_DESIGN* design = f.design();
    for (CDB_ATOM_NODE* fifo : {c.bslip, c.deser, c.ser}) {
        const std::string name = FTK_MODULE::get_atom_name(fifo);
        SCOPED_TRACE(name);
        EXPECT_EQ(llk_links(design, {ftk_test_lvds_cell(design, fifo)}),
                  (std::vector<std::string>{"pll0~lvds:OPORT_LVDSCLK>" + name + ":IPORT_WRITECLK",
                                            "pll0~lvds:OPORT_LOADEN>" + name + ":IPORT_LOADEN"}));
    }
}

// A Mirtel design with a DPA atom and a FIFO outside the USERDES modes: the link pass
// passes both over and reports nothing; the I/O module's check then names the FIFO.
TEST(FtkModuleLvdsDrLinks, MirtelPassesOverDpaAtoms) {
    DESIGN_BUILDER b("llk_mt_dpa", DEV_FAMILY_MIRTEL);
    CDB_ATOM_NODE* ibuf = ftk_test_lvds_add_input(b, "rx0", true);
    CDB_ATOM_NODE* dpa = b.add_atom(CDB_ATOM_BASIC_SERDES_DPA, "rx0~dpa");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dpa, DB_IPORT_DPA_DATAIN);
    b.set_enum(dpa, CGA_ENUM_SERDES_DPA_MODE, CDB_ATOM_SERDES_DPA_MODE_RECEIVER);
    CDB_ATOM_NODE* plain = ftk_test_lvds_add_fifo(b, "plain", 1);
    b.connect(dpa, DB_OPORT_ULVDSIN, plain, DB_IPORT_DINFIFORX);
    b.output(plain, DB_OPORT_DATAOUT);
    LLK_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A", {}, {{"ftk_module_lvds_debug", true}}, b.take());
    EXPECT_FALSE(f.refresh());
    EXPECT_TRUE(f.capture().has_debug_line_containing("FTK_MODULE_LVDS_MT   ::link_channel_cells"));
    EXPECT_TRUE(f.capture().internal_errors().empty());
    EXPECT_TRUE(f.capture().has_debug_line_containing("\t [" + std::to_string(plain->get_id()) + " "));
}

// A whole fit of the LVDS part's embedded design: the placer routes every link, so each
// FIFO and DPA lands on its pin's channel and the PLL outputs on their PLL's blocks.
TEST(FtkModuleLvdsDrLinks, DralenChannelsFitOnTheirPins) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN),
                             catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
    ASSERT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
    EXPECT_TRUE(compile.capture().has_debug_line_containing(
        "FTK_MODULE_LVDS_DR :: create_special_io_dpa_shared_re_cells"));

    const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
    const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
    // The I/O tile's read FIFO also serves as a FIFO USERDES block.
    const auto placed_at = [&](const char* name, DEV_ELEMENT_ENUM element) -> const DYGR_PLACE_BLOCK* {
        const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(name));
        if (atom == nullptr || atom->get_location_index() == -1) {
            ADD_FAILURE() << name << " has no location";
            return nullptr;
        }
        const auto gid = static_cast<DEV_GLOBAL_ID>(atom->get_location_index());
        const DEV_ELEMENT_ENUM placed = die->get_element_desc(gid)->get_element_enum();
        const bool read_fifo = element == DEV_ELEMENT_IR_FIFO_USERDES && placed == DEV_ELEMENT_READ_FIFO;
        EXPECT_EQ(read_fifo ? element : placed, element) << name;
        return die->get_place_info()->get_place_block(gid);
    };
    const auto tile = [](const DYGR_PLACE_BLOCK* block) { return std::make_pair(block->get_x(), block->get_y()); };
    const DYGR_PLACE_BLOCK* rx_dpa = placed_at("lvds:u_lvds|rx~dpa", DEV_ELEMENT_SERDES_DPA);
    ASSERT_NE(rx_dpa, nullptr);
    const struct {
        const char* atom;
        DEV_ELEMENT_ENUM element;
        const char* pin;
    } rows[] = {
        {"lvds:u_lvds|rx~dpa", DEV_ELEMENT_SERDES_DPA, "rx_in"},
        {"lvds:u_lvds|rx~bslip", DEV_ELEMENT_IR_FIFO_USERDES, "rx_in"},
        {"lvds:u_lvds|rx~deser", DEV_ELEMENT_IR_FIFO_USERDES, "rx_in"},
        {"lvds:u_lvds|rx_cdr~dpa", DEV_ELEMENT_SERDES_DPA, "rx_cdr"},
        {"lvds:u_lvds|rx_cdr~bslip", DEV_ELEMENT_IR_FIFO_USERDES, "rx_cdr"},
        {"lvds:u_lvds|rx_cdr~deser", DEV_ELEMENT_IR_FIFO_USERDES, "rx_cdr"},
        {"lvds:u_lvds|tx~ser", DEV_ELEMENT_IR_FIFO_USERDES, "tx_out"},
        {"lvds:u_lvds|tx~dpa", DEV_ELEMENT_SERDES_DPA, nullptr},
        {"lvds:u_lvds|pll~lvds", DEV_ELEMENT_PLL_LVDS_OUTPUT, "lvds:u_lvds|pll"},
        {"lvds:u_lvds|pll~dpa", DEV_ELEMENT_PLL_DPA_OUTPUT, "lvds:u_lvds|pll"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.atom);
        const DYGR_PLACE_BLOCK* block = placed_at(row.atom, row.element);
        if (block == nullptr) continue;
        // The transmitter's DPA is one of its own.
        if (row.pin == nullptr) {
            EXPECT_NE(tile(block), tile(rx_dpa));
            continue;
        }
        const bool pll_output = row.element == DEV_ELEMENT_PLL_LVDS_OUTPUT || row.element == DEV_ELEMENT_PLL_DPA_OUTPUT;
        const DYGR_PLACE_BLOCK* owner = placed_at(row.pin, pll_output ? DEV_ELEMENT_FRACTIONAL_PLL : DEV_ELEMENT_IO_PAD);
        if (owner != nullptr) {
            EXPECT_EQ(tile(block), tile(owner));
        }
    }

    // The soft-CDR receiver's clock enable sits on the periphery clock buffer its DPA's
    // divided clock reaches.
    const DYGR_PLACE_BLOCK* cdr = placed_at("lvds:u_lvds|rx_cdr~dpa", DEV_ELEMENT_SERDES_DPA);
    const DYGR_PLACE_BLOCK* cdr_clk = placed_at("lvds:u_lvds|rx_cdr~clk", DEV_ELEMENT_CLKENA);
    ASSERT_TRUE(cdr && cdr_clk);
    EXPECT_EQ(cdr_clk->get_phys_impl_info()->get_phys_impl(), DEV_PHYS_IMPL_CLKENA_PCLK);
    const auto port_of = [die](const DYGR_PLACE_BLOCK* block, DYGR_BLK_PORT_INFO::TYPE direction, int port_type) {
        for (const DYGR_BLK_PORT_INFO& port : block->get_phys_impl_info()->get_port_list())
            if (port.get_type() == direction && port.get_port_type_index() == port_type)
                return die->get_route_info()->get_global_id(port.get_element_enum(), block->get_x(), block->get_y(),
                                                            block->get_z(), port.get_element_base_index());
        return DEV_ILLEGAL_GLOBAL_ID;
    };
    const DEV_GLOBAL_ID divided = port_of(cdr, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_DPA_DIVFWDCLK);
    const DEV_GLOBAL_ID inclk = port_of(cdr_clk, DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_IN_CLK);
    ASSERT_NE(divided, DEV_ILLEGAL_GLOBAL_ID);
    bool reaches = false;
    for (DEV_GLOBAL_ID hop : die->get_route_info()->get_route_element(divided)->get_fanouts())
        for (DEV_GLOBAL_ID next : die->get_route_info()->get_route_element(hop)->get_fanouts()) reaches |= next == inclk;
    EXPECT_TRUE(reaches);
}
