// What the Torvik LVDS module's design stage records of atoms at the edges of its
// netlist pass: a DPA source outside any PLL group, and atoms it only logs.
#include <gtest/gtest.h>

#include <string>

#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_module.h"

// A soft-CDR DPA receiver whose DPA output no PLL drives: the clock module clusters the
// output nowhere, so the receiver's rate is recorded and no PLL group; the DLL, of no
// device element, is logged and gets no cell of this module.
TEST(FtkModuleLvdsRecords, AGrouplessDpaSourceRecordsItsRateOnlyAndAnElementlessAtomIsOnlyLogged) {
    DESIGN_BUILDER b("lvds_groupless", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* dpa_out = b.add_atom(CDB_ATOM_BASIC_PLL_DPA_OUTPUT, "lone~dpa");
    b.output(dpa_out, DB_OPORT_PHOUT);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "cdr_in");
    b.set_assignment(pad, ACF_IO_STANDARD, "LVDS");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "cdr_in~input");
    b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
    CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_LVDS_RX, "cdr_rx");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, rx, DB_IPORT_DATAIN);
    b.connect(dpa_out, DB_OPORT_PHOUT, rx, DB_IPORT_DPACLKIN);
    b.output(rx, DB_OPORT_DATAOUT);
    b.set_bool(rx, CGA_BOOL_SERDES_USE_DPA, true);
    b.set_bool(rx, CGA_BOOL_SERDES_SOFT_CDR, true);
    CDB_ATOM_NODE* divclk = b.add_atom(CDB_ATOM_BASIC_CLKBUF, "cdr_rx~divclk");
    b.connect(rx, DB_OPORT_DIVFWDCLK, divclk, DB_IPORT_IN_CLK);
    b.output(divclk, DB_OPORT_CLOCK_OUT);
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll0");
    ASSERT_TRUE(cga_current_interface()->set_time_data(dpa_out, CGA_TIME_DATA_RATE, BIG_TIME("800 Mbps", true)));

    FTK_TEST_LVDS_FIXTURE f("TRV44A-ES", {{"ftk_module_lvds_debug", true}}, b.take());
    f.capture().enable_debug("FTK", 3);
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* probe = f.probe();
    const FPP_DESIGN* design = f.design();
    FPP_CELL* rx_cell = design->get_cell_by_payload(rx->get_id());
    FPP_CELL* dpa_cell = design->get_cell_by_payload(dpa_out->get_id());
    ASSERT_NE(rx_cell, nullptr);
    ASSERT_NE(dpa_cell, nullptr);
    EXPECT_EQ(dpa_cell->parent(), nullptr);
    ASSERT_EQ(probe->m_rx_data_rates.size(), 1u);
    EXPECT_EQ(probe->m_rx_data_rates.at(rx_cell).get_bps(), 800000000);
    EXPECT_TRUE(probe->m_pll_group_rx_cells.empty());

    // The memory-interface module may make the DLL's cell; this module makes none.
    const FPP_CELL* dll_cell = design->get_cell_by_payload(dll->get_id());
    if (dll_cell != nullptr) {
        EXPECT_NE(dll_cell->module(), probe);
    }
    const std::string logged = "FTK_MODULE_LVDS      [" + std::to_string(dll->get_id()) + " ";
    EXPECT_TRUE(f.capture().has_debug_line_containing(logged)) << logged;
    EXPECT_TRUE(f.capture().has_debug_line_containing("'dll0'"));
}
