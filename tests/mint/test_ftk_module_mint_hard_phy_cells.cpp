// The hard PHY and controller cells under their HMCPHY cells with the DQ groups the PHY
// drives, their clock and I/O links, and the configuration clock links.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/h/fpp_module_export.h"
#include "host/cdb/cdb_port_types.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_ctrl_paths.h"
#include "tests/support/ftk_test_mint_interface.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;

// The netlist's cells only: the PHY and the controllers stay in the ledger.
const FTK_TEST_MINT_INTERFACE_OPTIONS NO_BLOCK = {false, false, {}, false};

// The PHY clocked by ldc0 (its other clock inputs unconnected); "hmc" talks to the PHY and is clocked by ldc1; "hmc_alone" has
// no PHY beside it.
void add_controllers(DESIGN_BUILDER& b) {
    ftk_test_add_mint_dll_atoms(b, false);
    b.connect(b.atom("ldc0"), DB_OPORT_PHASE_CLKOUT, b.atom("hphy"), DB_IPORT_HPHY_CLKIN0);
    CDB_ATOM_NODE* hmc = b.add_atom(CDB_ATOM_BASIC_HMC, "hmc");
    b.connect(b.atom("ldc1"), DB_OPORT_PHASE_CLKOUT, hmc, DB_IPORT_HMC_CLKIN);
    b.connect(hmc, DB_OPORT_DATAOUT, b.atom("hphy"), DB_IPORT_DATAIN);
    b.add_atom(CDB_ATOM_BASIC_HMC, "hmc_alone");
    // DQ bit 5 reaches a register outside every cluster; "hphy_idle" drives nothing.
    b.connect(b.atom("hphy"), DB_OPORT_HPHY_DQ, 5, b.atom("dq0~oct_ddio"), DB_IPORT_DATAINHI, 0);
    b.add_atom(CDB_ATOM_BASIC_MEM_PHY, "hphy_idle");
    // The read-data-valid bits no LFIFO drives are tied off.
    for (unsigned short bit = 1; bit < 5; ++bit) b.tie_to_gnd(b.atom("hphy"), DB_IPORT_DDIOPHYDQSLOGICRDATAVALID, bit);
}

STRINGS link_texts(const FPP_CELL* cell) {
    STRINGS result;
    for (const FPP_LINK* link : cell->links()) {
        result.push_back(link->src()->name() + "." + link->src_port().name() + "->" + link->dst()->name() + "." +
                         link->dst_port().name());
    }
    return result;
}

}  // namespace

TEST(FtkModuleMintHardPhyCells, PhyAndControllersUnderTheirHmcphyCells) {
    INTERFACE t(DEV_FAMILY_DRALEN, NO_BLOCK, add_controllers);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // Two DQ groups: the PHY drives dq0 and dq1 of the second, dq2 and dq3 of the first.
    FPP_CELL* low = t.add_cell(mint->DQ_GROUP, "LOW", nullptr);
    FPP_CELL* high = t.add_cell(mint->DQ_GROUP, "HIGH", nullptr);
    for (const char* pin : {"dq2", "dq3"}) low->add_child(t.cluster(pin));
    for (const char* pin : {"dq0", "dq1"}) high->add_child(t.cluster(pin));
    ASSERT_TRUE(mint->create_hmcphy_cells());
    EXPECT_TRUE(t.capture().has_debug_line_containing("MINT: Created 2 HPHY cells and 2 HMC cells"));

    FPP_CELL* hphy = t.cell("hphy");
    ASSERT_NE(hphy, nullptr);
    FPP_CELL* hmcphy = hphy->parent();
    ASSERT_NE(hmcphy, nullptr);
    EXPECT_EQ(hmcphy->name(), "hphy_HMCPHY");
    EXPECT_EQ(hmcphy->type(), mint->HMCPHY);
    // The groups in cell id order, then the controller that talks to the PHY.
    EXPECT_EQ(INTERFACE::names(hmcphy->children()), (STRINGS{"hphy", "LOW", "HIGH", "hmc"}));
    EXPECT_EQ(link_texts(hphy), (STRINGS{"ldc0.CLKOUT->hphy.CLKIN", "hphy.HPHY_DQ[0]->dq0~CLUSTER.HPHY_SIG",
                                         "hphy.HPHY_DQ[1]->dq1~CLUSTER.HPHY_SIG", "hphy.HPHY_DQ[2]->dq2~CLUSTER.HPHY_SIG",
                                         "hphy.HPHY_DQ[3]->dq3~CLUSTER.HPHY_SIG"}));
    EXPECT_EQ(link_texts(t.cell("hmc")), (STRINGS{"ldc1.CLKOUT->hmc.CLKIN"}));
    ASSERT_NE(t.cell("hphy_idle"), nullptr);
    ASSERT_NE(t.cell("hphy_idle")->parent(), nullptr);
    EXPECT_EQ(INTERFACE::names(t.cell("hphy_idle")->parent()->children()), STRINGS{"hphy_idle"});
    FPP_CELL* alone = t.cell("hmc_alone");
    ASSERT_NE(alone, nullptr);
    ASSERT_NE(alone->parent(), nullptr);
    EXPECT_EQ(alone->parent()->name(), "hmc_alone_HMCPHY");
    EXPECT_TRUE(alone->links().empty());
}

TEST(FtkModuleMintHardPhyCells, WhatThePhyWalkRefuses) {
    struct CASE {
        const char* name;
        void (*edit)(DESIGN_BUILDER&);
        const char* condition;
    };
    const CASE cases[] = {
        {"a bit reaching two clusters",
         [](DESIGN_BUILDER& b) {
             b.connect(b.atom("hphy"), DB_OPORT_HPHY_DQ, 0, b.atom("dq1~ddio_out"), DB_IPORT_DATAINLO, 0);
         },
         "io_cluster == NULL || io_cluster == test_io_cluster"},
        {"a clock from another kind",
         [](DESIGN_BUILDER& b) { b.connect(b.atom("lfifo"), DB_OPORT_LFIFO_RDATAVALID, 0, b.atom("hphy"),
                                           DB_IPORT_HPHY_CLKIN1, 0); },
         "ldc_atom->is_leveling_delay_chain()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        INTERFACE t(DEV_FAMILY_MIRTEL, NO_BLOCK,
                    c.edit ? std::function<void(DESIGN_BUILDER&)>(c.edit) : std::function<void(DESIGN_BUILDER&)>());
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        if (c.edit != nullptr) {
            FPP_CELL* group = t.add_cell(mint->DQ_GROUP, "GROUP", nullptr);
            for (int i = 0; i < INTERFACE::NUM_DQ; ++i) group->add_child(t.cluster("dq" + std::to_string(i)));
        }
        FTK_EXPECT_INTERNAL_ERROR(mint->create_hmcphy_cells(), c.condition);
    }
}

// A data bit whose pin no DQS group holds is the design's: the stage names the PHY, the
// bit and the pin, and goes on with the other bits.
TEST(FtkModuleMintHardPhyCells, ADataPinOutsideEveryGroupIsTheUsers) {
    INTERFACE t(DEV_FAMILY_MIRTEL, NO_BLOCK);
    ASSERT_TRUE(t.built());
    EXPECT_FALSE(t.mint()->create_hmcphy_cells());
    EXPECT_TRUE(t.capture().internal_errors().empty());
    const std::vector<MSG_RECORD> errors = t.capture().records_with_number(181057);
    ASSERT_EQ(errors.size(), size_t(INTERFACE::NUM_DQ));
    EXPECT_EQ(errors[0].text,
              "Bit 0 of the DQ output of the hard PHY hphy drives pin dq0, which belongs to no DQS group. The PHY's "
              "DQ bits reach the pins of its DQS groups: clock the pin's DDIO registers from its group's strobe or "
              "clock phase select, or assign the pin to a group with DQ_GROUP");
}

TEST(FtkModuleMintHardPhyCells, TorvikHasNoHardPhy) {
    INTERFACE t(DEV_FAMILY_TORVIK, NO_BLOCK);
    ASSERT_TRUE(t.built());
    const size_t cells = t.design()->get_cells().size();
    ASSERT_TRUE(t.mint()->create_hmcphy_cells());
    EXPECT_EQ(t.design()->get_cells().size(), cells);
    EXPECT_FALSE(t.capture().has_debug_line_containing("HPHY cells"));
}

TEST(FtkModuleMintHardPhyCells, AClockEnableClocksTheDqsAndIoConfigurations) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, [](DESIGN_BUILDER& b) {
        ftk_test_add_mint_dll_atoms(b, false);
        b.connect(b.atom("ldc_clk"), DB_OPORT_CLOCK_OUT, b.atom("dqs_config"), DB_IPORT_CLK);
        ftk_test_add_mint_io_config(b, "dq2");
        b.connect(b.atom("ldc_clk"), DB_OPORT_CLOCK_OUT, b.atom("dq2~io_config"), DB_IPORT_CLK);
    });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* dqs_config = t.cell("dqs_config");
    ASSERT_NE(dqs_config, nullptr);
    EXPECT_TRUE(dqs_config->links(mint->DQS_CONFIG_CLKIN).empty());
    const size_t cells = t.design()->get_cells().size();
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(mint->create_config_clock_links());
        const std::vector<FPP_LINK> links = dqs_config->links(mint->DQS_CONFIG_CLKIN);
        ASSERT_EQ(links.size(), 1u);
        // The clock enable's link leaves from the clock-mux group that holds it.
        EXPECT_EQ(links.front().src()->type(), mint->CLKMUX_GROUP);
        EXPECT_EQ(links.front().src()->children(mint->CLKENA).size(), 1u);
        EXPECT_EQ(links.front().src_port(), mint->CLKENA_OPORT_OUTCLK);
        const std::vector<FPP_LINK> io_links = t.cell("dq2~io_config")->links(mint->IO_CONFIG_CLKIN);
        ASSERT_EQ(io_links.size(), 1u);
        EXPECT_EQ(io_links.front().src(), links.front().src());
        EXPECT_EQ(io_links.front().src_port(), mint->CLKENA_OPORT_OUTCLK);
    }
    EXPECT_EQ(t.design()->get_cells().size(), cells);
}
