// The Torvik transceiver design model on a small TRV44H strip: leaf cells, clusters by the
// clustering table, duplex back links and PLL channel clusters.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_merge_utility.h"
#include "fitter/ftk/fpp/ftk_module_yic.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cut_torvik_hssi_merge_legality.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

using DM_STRINGS = std::vector<std::string>;

// Casts a bare port number to the input or output port enum, as in the netlist.
constexpr DB_INPUT_PORT_TYPE dmt_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE dmt_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// The strip whose refresh runs the design stage, and so the design model, as a fit does.
struct DM_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    // Sets up a transceiver strip environment around the given design; each test refreshes it to
    // run the design stage.
    explicit DM_FIXTURE(DESIGN* design) : FTK_TEST_HSSI_STRIP_ENV(-1, design) {}
    // Finds a cell by a linear scan over the cells get_cells gives for FPP_NULL. It returns the
    // first match, or nullptr when no cell has the name.
    FPP_CELL* cell(const std::string& name) const {
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL))
            if (c->name() == name) return c;
        return nullptr;
    }
    // The top-level cells of the type with their children's names.
    DM_STRINGS clusters(const char* type) const {
        DM_STRINGS out;
        for (FPP_CELL* c : f.design()->get_cells(FPP_SYMBOL::get_or_create(type))) {
            std::string text = c->name() + ":";
            for (FPP_CELL* child : c->children()) text += " " + child->name();
            out.push_back(text);
        }
        return out;
    }
};

// Two CDR PLLs behind their reference-clock muxes drive clock generation blocks of no
// channel; an LC PLL drives a master block whose bonded clock reaches the block of a
// transmit channel, whose serializer feeds the LC PLL back. The transmit channel is duplex
// with a receive channel.
DESIGN* dmt_design() {
    // Builds the design the design-model tests share; the per-atom comments below say how each
    // part is used.
    DESIGN_BUILDER b("dm", DEV_FAMILY_TORVIK);
    // Makes two identical CDR PLL paths, "a" and "b"; their blocks reach no channel.
    for (const char* k : {"a", "b"}) {
        CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, (std::string("mux_") + k).c_str());
        CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, (std::string("cdr_") + k).c_str());
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, (std::string("cgb_") + k).c_str());
        b.connect(mux, DB_OPORT_CLKOUT, pll, dmt_ip(3150));
        b.connect(pll, DB_OPORT_CLKCDR, cgb, dmt_ip(4769));
    }
    CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    CDB_ATOM_NODE* master = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_m");
    CDB_ATOM_NODE* slave = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_s");
    CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, "ser");
    CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, "tx_pma");
    CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, "tx_pcs");
    CDB_ATOM_NODE* rx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_RX_PCS, "rx_pcs");
    CDB_ATOM_NODE* rx_pld = b.add_atom(CDB_ATOM_BASIC_HSSI_RX_PLD_PCS_INTERFACE, "rx_pld");
    // Both PCS atoms are coded 0, so neither channel is control-plane bonded.
    b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    b.set_enum(rx_pcs, CGA_ENUM_HD_PCS8G_DIGI_RX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
    b.connect(lc, dmt_op(6981), master, dmt_ip(4769));
    b.connect(master, dmt_op(5800), slave, dmt_ip(4774));
    b.connect(slave, dmt_op(4190), ser, dmt_ip(3071));
    // The serializer-to-LC PLL link is what the model replaces with a separate feedback cell
    // inside the LC PLL cluster.
    b.connect(ser, dmt_op(5813), lc, dmt_ip(3560));
    b.connect(tx_pma, dmt_op(5861), ser, dmt_ip(4459));
    b.connect(tx_pcs, dmt_op(5535), tx_pma, dmt_ip(4811));
    // Linking the transmit PMA interface to the receive PCS is what makes the two channels duplex.
    b.connect(tx_pma, dmt_op(5817), rx_pcs, dmt_ip(4441));
    b.connect(rx_pcs, dmt_op(5535), rx_pld, dmt_ip(4811));
    return b.take();
}

// A partition module that only notes what the other modules tell it to leave alone.
class DMT_RECORDING_YIC : public FTK_MODULE_YIC {
public:
    // Records each request in call order, so the test can compare the exact sequence the HSSI
    // module sends.
    void ignore_cell(FPP_CELL* cell) override { ignored.push_back(cell->name()); }
    // Records a port as "cell type.port number", e.g. "HSSI_SNMM_INTERFACE.3348".
    void ignore_port(FPP_SYMBOL cell_type, DB_INPUT_PORT_TYPE port) override {
        ignored.push_back(std::string(cell_type.cname()) + "." + std::to_string(static_cast<int>(port)));
    }
    const std::string& name() const override {
        // A function-local static, so the returned reference stays valid for the module's life.
        static const std::string s_name("DMT_RECORDING_YIC");
        return s_name;
    }
    DM_STRINGS ignored;
};

}  // namespace

TEST(FtkModuleHssiDesignModel, PartitionModuleLeavesTheSnmmPortsAndTheFeedbackCellAlone) {
    // Registers the recording module before the refresh, so the HSSI module finds it and reports
    // to it during the design stage.
    DM_FIXTURE t(dmt_design());
    DMT_RECORDING_YIC* yic = new DMT_RECORDING_YIC();
    t.f.fpp_env()->add_module(yic);
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    // The HSSI module must find this recording module as its partition module.
    ASSERT_EQ(m->find_yic_module(), yic);
    // Expects six SNMM interface ports and then the LC PLL's feedback cell, in that order and
    // nothing else.
    EXPECT_EQ(yic->ignored,
              (DM_STRINGS{"HSSI_SNMM_INTERFACE.3348", "HSSI_SNMM_INTERFACE.3354", "HSSI_SNMM_INTERFACE.3356",
                          "HSSI_SNMM_INTERFACE.3357", "HSSI_SNMM_INTERFACE.3345", "HSSI_SNMM_INTERFACE.3377",
                          "LC_PLL_CHANNEL_CLUSTER0~lc~FEEDBACK"}));
}

TEST(FtkModuleHssiDesignModel, ClustersPllChannelsAndDuplexLinks) {
    DM_FIXTURE t(dmt_design());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);

    // Leaf cells of mergeable kinds carry their merge group.
    ASSERT_NE(t.cell("cdr_a"), nullptr);
    // The CDR PLL's cell has a merge group; the transmit PCS's cell has none.
    EXPECT_TRUE(t.cell("cdr_a")->has_requirement(m->HSSI_MERGE_GROUP));
    EXPECT_FALSE(t.cell("tx_pcs")->has_requirement(m->HSSI_MERGE_GROUP));

    // The single duplex pair yields one transmit and one receive channel cluster.
    EXPECT_EQ(t.clusters("HSSI_TX_CHANNEL_CLUSTER").size(), 1u);
    EXPECT_EQ(t.clusters("HSSI_RX_CHANNEL_CLUSTER").size(), 1u);
    FPP_CELL* tx = t.cell("ser")->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
    FPP_CELL* rx = t.cell("rx_pcs")->ancestor(m->HSSI_RX_CHANNEL_CLUSTER);
    ASSERT_NE(tx, nullptr);
    ASSERT_NE(rx, nullptr);
    // The slave CGB is a direct child of its transmit channel cluster.
    EXPECT_EQ(t.cell("cgb_s")->parent(), tx);
    // The clustering links the transmit half to the receive half; the model links back.
    EXPECT_TRUE(FPP_LINK::exists(tx, rx, m->OPORT_TX_DUPLEX_OUT, m->IPORT_RX_DUPLEX_IN));
    EXPECT_TRUE(FPP_LINK::exists(rx, tx, m->OPORT_RX_DUPLEX_OUT, m->IPORT_TX_DUPLEX_IN));

    // CDR PLL channels count in the order of their blocks; the LC PLL's counts apart and
    // holds the serializer's feedback stand-in. The slave block stays in its channel.
    FPP_CELL* mux_a = t.cell("mux_a")->parent();
    FPP_CELL* mux_b = t.cell("mux_b")->parent();
    ASSERT_NE(mux_a, nullptr);
    ASSERT_NE(mux_b, nullptr);
    EXPECT_EQ(t.clusters("CDR_PLL_CHANNEL_CLUSTER"),
              (DM_STRINGS{"CDR_PLL_CHANNEL_CLUSTER0~cdr_a: " + mux_a->name() + " cgb_a",
                          "CDR_PLL_CHANNEL_CLUSTER1~cdr_b: " + mux_b->name() + " cgb_b"}));
    EXPECT_EQ(t.clusters("LC_PLL_CHANNEL_CLUSTER"),
              (DM_STRINGS{"LC_PLL_CHANNEL_CLUSTER0~lc: lc cgb_m LC_PLL_CHANNEL_CLUSTER0~lc~FEEDBACK"}));
    FPP_CELL* feedback = t.cell("LC_PLL_CHANNEL_CLUSTER0~lc~FEEDBACK");
    ASSERT_NE(feedback, nullptr);
    // The feedback cell stands in for the serializer, so it has the serializer's type.
    EXPECT_EQ(feedback->type(), t.cell("ser")->type());
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    const FPP_SYMBOL fb_out = table->lookup(dmt_op(5813));
    const FPP_SYMBOL fb_in = table->lookup(dmt_ip(3560));
    EXPECT_TRUE(FPP_LINK::exists(feedback, t.cell("lc"), fb_out, fb_in));
    EXPECT_FALSE(FPP_LINK::exists(tx, t.cell("lc"), fb_out, fb_in));
    // The bonded clock is routed again, off the xN lines.
    const std::vector<FPP_LINK> bonded = t.cell("cgb_m")->links(table->lookup(dmt_op(5800)));
    ASSERT_EQ(bonded.size(), 1u);
    EXPECT_EQ(bonded[0].symbols(), std::vector<FPP_SYMBOL>{m->HSSI_NO_XN_ROUTE});
}

TEST(FtkModuleHssiDesignModel, WithoutTransceiverAtomsEveryStepRunsAndNoCellIsMade) {
    // Uses an empty Torvik design, so the module has nothing to model.
    DM_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_TORVIK).take());
    // Turns on the module's debug setting and FTK debug at level 2, so each step's "DONE" line is
    // written.
    t.f.compile().set_on("ftk_module_hssi_debug");
    FTK_TEST_CAPTURE& capture = t.f.compile().capture();
    capture.enable_debug("FTK", 2);
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    // The driver's last steps finished, so every rule and step before them did.
    for (const char* step : {"create_special_cells_for_pcie_hip .. DONE",
                             "create_special_cells_for_xn_restrictions .. DONE",
                             "create_special_cells_for_power_restrictions .. DONE"})
        EXPECT_EQ(capture.debug_lines_containing(step).size(), 1u) << step;
    // No cell in the design may belong to the HSSI module.
    for (FPP_CELL* cell : t.f.design()->get_cells(FPP_NULL)) EXPECT_NE(cell->module(), m) << cell->name();
}

TEST(FtkModuleHssiDesignModel, DuplexBackLinksOnlyWhereMissing) {
    // Builds channel clusters by hand. tx drives rx, tx2 drives rx2, and rx2 already links back to
    // tx. Only rx gets a new back link. rx2 gets none to tx2, because it already has one.
    DM_FIXTURE t(DESIGN_BUILDER("none", DEV_FAMILY_TORVIK).take());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    FPP_CELL* tx = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("tx"));
    FPP_CELL* rx = m->create_cell(m->HSSI_RX_CHANNEL_CLUSTER, std::string("rx"));
    FPP_CELL* tx2 = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("tx2"));
    FPP_CELL* rx2 = m->create_cell(m->HSSI_RX_CHANNEL_CLUSTER, std::string("rx2"));
    FPP_LINK::create(tx, m->OPORT_TX_DUPLEX_OUT, rx, m->IPORT_RX_DUPLEX_IN, {});
    FPP_LINK::create(tx2, m->OPORT_TX_DUPLEX_OUT, rx2, m->IPORT_RX_DUPLEX_IN, {});
    FPP_LINK::create(rx2, m->OPORT_RX_DUPLEX_OUT, tx, m->IPORT_TX_DUPLEX_IN, {});
    m->create_missing_links_for_duplex_channels(m->HSSI_RX_CHANNEL_CLUSTER);
    EXPECT_TRUE(FPP_LINK::exists(rx, tx, m->OPORT_RX_DUPLEX_OUT, m->IPORT_TX_DUPLEX_IN));
    EXPECT_FALSE(FPP_LINK::exists(rx2, tx2, m->OPORT_RX_DUPLEX_OUT, m->IPORT_TX_DUPLEX_IN));

    // Fails on an ATT transmit cluster driving a receive cluster, since only plain transmit
    // clusters are expected. Asking for the transmit cluster type fails as well, because only
    // receive clusters may be passed.
    FPP_CELL* att = m->create_cell(m->HSSI_TX_ATT_CHANNEL_CLUSTER, std::string("att"));
    FPP_CELL* rx3 = m->create_cell(m->HSSI_RX_CHANNEL_CLUSTER, std::string("rx3"));
    FPP_LINK::create(att, m->OPORT_TX_DUPLEX_OUT, rx3, m->IPORT_RX_DUPLEX_IN, {});
    FTK_EXPECT_INTERNAL_ERROR(m->create_missing_links_for_duplex_channels(m->HSSI_RX_CHANNEL_CLUSTER),
                              "src_cell->type() == src_cluster_type");
    FTK_EXPECT_INTERNAL_ERROR(m->create_missing_links_for_duplex_channels(m->HSSI_TX_CHANNEL_CLUSTER),
                              "cluster_type == HSSI_RX_CHANNEL_CLUSTER");
}

TEST(FtkModuleHssiDesignModel, MergingOffLeavesLeafCellsWithoutMergeGroups) {
    DM_FIXTURE t(dmt_design());
    // Turns merging off before the refresh, so the design stage assigns no merge groups to leaf
    // cells or PLL clusters.
    t.f.compile().set_off("ftk_module_hssi_enable_merging");
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    for (const char* name : {"cdr_a", "cgb_m", "lc", "ser", "mux_b"}) {
        ASSERT_NE(t.cell(name), nullptr) << name;
        EXPECT_FALSE(t.cell(name)->has_requirement(m->HSSI_MERGE_GROUP)) << name;
    }
    for (const char* type : {"CDR_PLL_MUX_CLUSTER", "CDR_PLL_CHANNEL_CLUSTER", "LC_PLL_CHANNEL_CLUSTER"})
        for (FPP_CELL* c : t.f.design()->get_cells(FPP_SYMBOL::get_or_create(type)))
            EXPECT_FALSE(c->has_requirement(m->HSSI_MERGE_GROUP)) << c->name();
}

TEST(FtkModuleHssiDesignModel, PldClockLinksAndBondingOfChannelCells) {
    DESIGN_BUILDER b("pld", DEV_FAMILY_TORVIK);
    // Makes three 8G transmit PCS atoms coded 0, 1 and 2, each with its PMA interface so the
    // design stage builds a channel around it.
    for (const auto& [name, consumption] : {std::pair{"solo", 0}, std::pair{"master", 1}, std::pair{"twin", 2}}) {
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name);
        b.set_enum(pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, consumption);
        b.connect(pcs, dmt_op(5535),
                  b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, (std::string(name) + "_pma").c_str()),
                  dmt_ip(4811));
    }
    DM_FIXTURE t(b.take());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    const FPP_SYMBOL pcs_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_8G_TX_PCS);
    const FPP_SYMBOL pld_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_TX_PLD_PCS_INTERFACE);
    // Supplies the 8G parameter utility the bonding check reads the PCS coding through.
    FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL util;

    // Bonded by the PCS atom's consumption; a channel without the PCS is not.
    struct CASE {
        const char* pcs;
        bool bonded;
    };
    for (const CASE& c : {CASE{"solo", false}, CASE{"master", true}, CASE{"twin", true}}) {
        // The channel the design stage made around the PCS.
        FPP_CELL* pcs = t.f.design()->get_cell_by_payload(ftk_test_env_atom(FITCC_ENV::get_env(), c.pcs)->get_id());
        ASSERT_NE(pcs, nullptr) << c.pcs;
        EXPECT_EQ(pcs->type(), pcs_type);
        FPP_CELL* channel = pcs->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
        ASSERT_NE(channel, nullptr) << c.pcs;
        // Coding 0 is unbonded; codings 1 and 2 are both bonded.
        EXPECT_EQ(m->check_if_channel_cell_is_bonded(channel, DEV_ELEMENT_HSSI_8G_TX_PCS, &util), c.bonded) << c.pcs;
    }
    // A channel cluster with no PCS child is not bonded. The cases after it add cells one at a
    // time to reach each precondition.
    FPP_CELL* empty = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("empty"));
    EXPECT_FALSE(m->check_if_channel_cell_is_bonded(empty, DEV_ELEMENT_HSSI_8G_TX_PCS, &util));
    FTK_EXPECT_INTERNAL_ERROR(m->check_if_channel_cell_is_bonded(empty, DEV_ELEMENT_HSSI_8G_TX_PCS, nullptr),
                              "param_util != NULL");
    // A PCS cell without an atom fails because its coding cannot be read.
    empty->add_child(m->create_cell(pcs_type, std::string("no_atom")));
    FTK_EXPECT_INTERNAL_ERROR(m->check_if_channel_cell_is_bonded(empty, DEV_ELEMENT_HSSI_8G_TX_PCS, &util),
                              "pcs_atom != NULL");
    // With two PCS cells in one channel, the single-PCS precondition fails.
    empty->add_child(m->create_cell(pcs_type, std::string("second")));
    FTK_EXPECT_INTERNAL_ERROR(m->check_if_channel_cell_is_bonded(empty, DEV_ELEMENT_HSSI_8G_TX_PCS, &util),
                              "pcs_cell_list.size() == 1");

    // The PLL channel gets a copy of each PLD clock link; the channel keeps its own, and
    // links at other inputs stay behind.
    FPP_CELL* channel = m->create_cell(m->HSSI_TX_CHANNEL_CLUSTER, std::string("tx"));
    FPP_CELL* pld = m->create_cell(pld_type, std::string("pld"));
    channel->add_child(pld);
    FPP_CELL* clock = m->create_cell(m->CLKENA, std::string("clk"));
    // Resolves the PLD interface's clock input and another input to symbols, so links can be made
    // at exactly those ports.
    const FPP_SYMBOL pld_clock_in = m->iport_enum_to_symbol(pld_type, dmt_ip(4856), 0).second;
    const FPP_SYMBOL other_in = m->iport_enum_to_symbol(pld_type, dmt_ip(4851), 0).second;
    FPP_LINK::create(clock, m->CLKENA_OPORT_OUTCLK, pld, pld_clock_in, {});
    FPP_LINK::create(clock, m->CLKENA_OPORT_OUTCLK, pld, other_in, {});
    FPP_CELL* pll_channel = m->create_cell(m->LC_PLL_CHANNEL_CLUSTER, std::string("pll_channel"));
    // Only the link at the PLD clock input is copied to the PLL channel. The original link on the
    // PLD cell stays.
    m->copy_pld_clk_links_to_pll_channel_cluster_cell(pll_channel, channel);
    EXPECT_TRUE(FPP_LINK::exists(clock, pll_channel, m->CLKENA_OPORT_OUTCLK, pld_clock_in));
    EXPECT_FALSE(FPP_LINK::exists(clock, pll_channel, m->CLKENA_OPORT_OUTCLK, other_in));
    EXPECT_TRUE(FPP_LINK::exists(clock, pld, m->CLKENA_OPORT_OUTCLK, pld_clock_in));
    // A null PLL channel cell trips the joint null check.
    FTK_EXPECT_INTERNAL_ERROR(m->copy_pld_clk_links_to_pll_channel_cluster_cell(nullptr, channel),
                              "pll_channel_cluster_cell != NULL && hssi_channel_cluster_cell != NULL");
    // A second PLD interface in the channel breaks the one-per-channel precondition.
    channel->add_child(m->create_cell(pld_type, std::string("pld2")));
    FTK_EXPECT_INTERNAL_ERROR(m->copy_pld_clk_links_to_pll_channel_cluster_cell(pll_channel, channel),
                              "pld_interface_cell_list.size() == 1");
}

TEST(FtkModuleHssiDesignModel, AuxiliaryBlockOnlyForAnUndrivenDividerThatClocksAServedChannel) {
    // Adds three dividers. An AUX block already drives "div_driven"; "aux_free" drives nothing;
    // "div_alone" gets no channel. Only "div_free" should end up with a new AUX block.
    DESIGN_BUILDER b("aux", DEV_FAMILY_TORVIK);
    for (const char* name : {"div_free", "div_driven", "div_alone"})
        b.add_atom(CDB_ATOM_BASIC_HSSI_REFCLK_DIVIDER, name);
    b.connect(b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux_atom"), dmt_op(5759), b.atom("div_driven"), dmt_ip(4752));
    b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_AUX, "aux_free");
    DM_FIXTURE t(b.take());
    FTK_MODULE_HSSI* m = t.refresh();
    ASSERT_NE(m, nullptr);
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    const FPP_SYMBOL divider_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER);
    const FPP_SYMBOL aux_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_AUX);
    const FPP_SYMBOL rx_buf_type = m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_RX_BUF);
    // Each divider in its reference-clock cluster; the first two clock a receive channel
    // whose buffer's auxiliary input a PMA AUX block drives, as the clustering links it.
    for (const char* name : {"div_free", "div_driven", "div_alone"}) {
        // The clock module's design stage made the divider's cell.
        FPP_CELL* divider = nullptr;
        for (FPP_CELL* c : t.f.design()->get_cells(divider_type))
            if (c->payload() == ftk_test_env_atom(FITCC_ENV::get_env(), name)->get_id()) divider = c;
        ASSERT_NE(divider, nullptr) << name;
        FPP_CELL* refclk = divider->ancestor(m->HSSI_REFCLK_CLUSTER);
        // Wraps the divider, or its parent when it has one, in a new reference-clock cluster if
        // the design stage made none.
        if (refclk == nullptr) {
            refclk = m->create_cell(m->HSSI_REFCLK_CLUSTER, std::string("refclk_") + name);
            refclk->add_child(divider->parent() != nullptr ? divider->parent() : divider);
        }
        // "div_alone" clocks no channel, so it gets no receive cluster or AUX link.
        if (std::string(name) == "div_alone") continue;
        FPP_CELL* channel = m->create_cell(m->HSSI_RX_CHANNEL_CLUSTER, std::string("rx_") + name);
        FPP_CELL* mux = m->create_cell(m->CDR_PLL_MUX_CLUSTER, std::string("mux_") + name);
        channel->add_child(mux);
        // This link makes the divider's cluster clock the channel's CDR mux.
        FPP_LINK::create(refclk, table->lookup(DB_OPORT_REFCLKOUT), mux, table->lookup(dmt_ip(4698)), {});
        // The free divider's channel is served by the design's own PMA AUX block, which a
        // core clock feeds.
        FPP_CELL* aux = std::string(name) == "div_free"
                            ? t.f.design()->get_cell_by_payload(ftk_test_env_atom(FITCC_ENV::get_env(), "aux_free")->get_id())
                            : m->create_cell(aux_type, std::string("aux_") + name);
        ASSERT_NE(aux, nullptr);
        FPP_CELL* rx_buf = m->create_cell(rx_buf_type, std::string("rx_buf_") + name);
        channel->add_child(rx_buf);
        FPP_LINK::create(aux, table->lookup(dmt_op(5759)), rx_buf, table->lookup(dmt_ip(4752)), {});
        // Only the AUX block serving "div_free" has a core clock. That link is what the copy must
        // take over.
        if (std::string(name) == "div_free")
            FPP_LINK::create(m->create_cell(m->CLKENA, std::string("core_clock")), m->CLKENA_OPORT_OUTCLK, aux,
                             table->lookup(dmt_ip(4692)), {});
    }
    // Counts the links before the call, so the check afterwards can confirm exactly two were
    // added.
    const unsigned aux_links = static_cast<unsigned>(t.f.design()->links().size());
    CUT_TORVIK_HSSI_MERGE_LEGALITY merge_legality;
    FTK_MERGE_ATOM_GROUPS groups("HSSI", &merge_legality, FTK_HSSI_MERGEABLE_ELEMENT_TYPES,
                                 FTK_HSSI_MERGEABLE_ELEMENT_TYPES + FTK_HSSI_MERGEABLE_ELEMENT_TYPE_COUNT, 1);
    // Fills the merge groups from the current netlist, so the new AUX cell can share the original
    // block's group.
    groups.add_atoms_from_design(FITCC_ENV::get_env()->get_design());
    EXPECT_TRUE(m->create_hssi_pma_aux_cells_for_refclk_divider(groups));

    // Only the free divider gets a copy of the block, which drives it.
    CDB_ATOM_NODE* aux_free = ftk_test_env_atom(FITCC_ENV::get_env(), "aux_free");
    const CDB_ATOM_ITERM* free_in =
        ftk_test_env_atom(FITCC_ENV::get_env(), "div_free")->get_input_term_by_type(dmt_ip(4752), 0);
    ASSERT_NE(free_in, nullptr);
    ASSERT_NE(free_in->get_source(), nullptr);
    // Takes the atom now driving "div_free". It must be a new atom of the same kind as "aux_free",
    // driving from the same output port.
    CDB_ATOM_NODE* copy = free_in->get_source()->get_my_node();
    EXPECT_NE(copy, aux_free);
    EXPECT_EQ(copy->get_wysiwyg_type(), aux_free->get_wysiwyg_type());
    EXPECT_EQ(free_in->get_source()->get_port_type(), dmt_op(5759));
    // "div_driven" keeps the AUX block it already had.
    EXPECT_EQ(ftk_test_env_atom(FITCC_ENV::get_env(), "div_driven")
                  ->get_input_term_by_type(dmt_ip(4752), 0)
                  ->get_source()
                  ->get_my_node(),
              ftk_test_env_atom(FITCC_ENV::get_env(), "aux_atom"));
    // Its cell takes the block's incoming link and a link to the divider's cluster, and
    // may only share a location with atoms the block could merge with.
    FPP_CELL* copy_cell = t.f.design()->get_cell_by_payload(copy->get_id());
    ASSERT_NE(copy_cell, nullptr);
    EXPECT_EQ(copy_cell->type(), aux_type);
    EXPECT_TRUE(FPP_LINK::exists(t.cell("core_clock"), copy_cell, m->CLKENA_OPORT_OUTCLK, table->lookup(dmt_ip(4692))));
    FPP_CELL* free_refclk = t.f.design()->get_cell_by_payload(
        ftk_test_env_atom(FITCC_ENV::get_env(), "div_free")->get_id())->ancestor(m->HSSI_REFCLK_CLUSTER);
    EXPECT_TRUE(FPP_LINK::exists(copy_cell, free_refclk, table->lookup(dmt_op(5759)), table->lookup(dmt_ip(4752))));
    // The copy added exactly two links: the core clock into it and its own link to the divider's
    // cluster.
    EXPECT_EQ(t.f.design()->links().size(), aux_links + 2u);
    EXPECT_TRUE(copy_cell->has_requirement(m->HSSI_MERGE_GROUP));
    // The copy carries the same merge group value as "aux_free".
    EXPECT_EQ(copy_cell->requirement(m->HSSI_MERGE_GROUP).value(),
              t.f.design()->get_cell_by_payload(aux_free->get_id())->requirement(m->HSSI_MERGE_GROUP).value());

    // A reference-clock cluster whose divider cell has no atom makes the pass fail on the atom
    // check.
    FPP_CELL* bare = m->create_cell(m->HSSI_REFCLK_CLUSTER, std::string("refclk_bare"));
    bare->add_child(m->create_cell(divider_type, std::string("divider_without_atom")));
    FTK_EXPECT_INTERNAL_ERROR(m->create_hssi_pma_aux_cells_for_refclk_divider(groups), "refclk_divider_atom != NULL");
}

namespace {

// A CDR PLL behind its reference-clock mux clocks the CGB of channel "m", whose bonded
// clock reaches the CGBs of channels "s0" and "s1".
DESIGN* dmt_bonded_design() {
    // Builds the bonded design; the per-atom comments below say how each part is used.
    DESIGN_BUILDER b("xn", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux");
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "cdr");
    b.connect(mux, DB_OPORT_CLKOUT, pll, dmt_ip(3150));
    // Each of the three channels gets a CGB, serializer, PMA interface and an unbonded 8G PCS.
    for (const char* n : {"m", "s0", "s1"}) {
        const std::string name(n);
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, ("cgb_" + name).c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, ("ser_" + name).c_str());
        CDB_ATOM_NODE* tx_pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, ("tx_pma_" + name).c_str());
        CDB_ATOM_NODE* tx_pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, ("tx_pcs_" + name).c_str());
        b.set_enum(tx_pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, 0);
        b.connect(cgb, dmt_op(4190), ser, dmt_ip(3071));
        b.connect(tx_pma, dmt_op(5861), ser, dmt_ip(4459));
        b.connect(tx_pcs, dmt_op(5535), tx_pma, dmt_ip(4811));
    }
    // Only the master's CGB is clocked by the CDR PLL; the slaves get only its bonded clock.
    b.connect(pll, DB_OPORT_CLKCDR, b.atom("cgb_m"), dmt_ip(4769));
    b.connect(b.atom("cgb_m"), dmt_op(5800), b.atom("cgb_s0"), dmt_ip(4774));
    b.connect(b.atom("cgb_m"), dmt_op(5800), b.atom("cgb_s1"), dmt_ip(4774));
    return b.take();
}

}  // namespace

TEST(FtkModuleHssiDesignModel, BondedTransmittersGetASixPackWithTheirMastersPll) {
    // Runs with xN restrictions on, then off; without them, no six-pack cluster is made.
    for (bool restrictions : {true, false}) {
        SCOPED_TRACE(restrictions);
        DM_FIXTURE t(dmt_bonded_design());
        if (!restrictions) t.f.compile().set_off("ftk_module_hssi_enable_xn_restrictions");
        FTK_MODULE_HSSI* m = t.refresh();
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(t.f.capture().internal_errors().empty());

        FPP_CELL* s0 = t.cell("cgb_s0")->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
        FPP_CELL* s1 = t.cell("cgb_s1")->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
        FPP_CELL* mux_cluster = t.cell("cdr")->ancestor(m->CDR_PLL_MUX_CLUSTER);
        ASSERT_NE(s0, nullptr);
        ASSERT_NE(s1, nullptr);
        ASSERT_NE(mux_cluster, nullptr);
        if (restrictions) {
            // The six-pack holds the two slave channels and the PLL's mux cluster.
            EXPECT_EQ(t.clusters("HSSI_SIX_PACK_CLUSTER"),
                      (DM_STRINGS{"HSSI_SIX_PACK_CLUSTER_0: " + s0->name() + " " + s1->name() + " " +
                                  mux_cluster->name()}));
        } else {
            EXPECT_TRUE(t.clusters("HSSI_SIX_PACK_CLUSTER").empty());
        }
        // The master's channel stays outside.
        EXPECT_EQ(t.cell("cgb_m")->ancestor(m->HSSI_SIX_PACK_CLUSTER), nullptr);
    }
}
