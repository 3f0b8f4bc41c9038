// The pins of the Dralen and Mirtel LVDS channels default to the LVDS standard: the
// pads of a receiver's or a serializer's cluster, unless the user chose a standard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_atom_io.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_dr_design.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

using LDI_DR_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<FTK_MODULE_LVDS_DR>;
using LDI_MT_FIXTURE = FTK_TEST_LVDS_DR_FIXTURE<FTK_MODULE_LVDS_MT>;

// The pads of an input or output pin pair, named "<pin>" and "<pin>(n)".
CDB_ATOM_NODE* ldi_pad(DESIGN_BUILDER& b, const std::string& name) { return b.atom(name.c_str()); }

// A pad with a standard of its own that is not LVDS, chosen by the user or not.
void ldi_set_standard(DESIGN_BUILDER& b, CDB_ATOM_NODE* pad, bool by_user) {
    b.set_enum(pad, CGA_ENUM_IO_STANDARD, DEV_IO_STANDARD_SSTL_15);
    if (by_user) b.set_assignment(pad, ACF_IO_STANDARD, "SSTL-15");
}

DEV_IO_STANDARD_ENUM ldi_standard(const CDB_ATOM_NODE* pad) { return CUT_ATOM_IO::get_atom_io_std_using_cga(pad); }

}  // namespace

// Dralen: a receiver's two pads and a serializer's pad are changed; a pad outside the
// channels, and one the user gave a standard, keep theirs.
TEST(FtkModuleLvdsDrIoStd, ReceiverAndSerializerPadsBecomeLvds) {
    DESIGN_BUILDER b("ldi_dr", DEV_FAMILY_DRALEN);
    const FTK_TEST_LVDS_PLL pll = ftk_test_lvds_add_pll(b, "pll0", true);
    const FTK_TEST_LVDS_DR_RX rx = ftk_test_lvds_add_dr_rx(b, "rx0", true);
    b.connect(pll.lvds_out, DB_OPORT_LVDSCLK, rx.dpa, DB_IPORT_DPA_RX_FCLK);
    const FTK_TEST_LVDS_DR_TX tx = ftk_test_lvds_add_dr_tx(b, "tx0", pll, false);
    // The PLL's reference pin is no channel's.
    const char* const names[] = {"rx0", "rx0(n)", "tx0", "pll0_ref", "tx0(n)"};
    std::vector<CDB_ATOM_NODE*> pads;
    for (const char* name : names) pads.push_back(ldi_pad(b, name));
    for (CDB_ATOM_NODE* pad : pads) ldi_set_standard(b, pad, pad == pads.back());
    const DEV_IO_STANDARD_ENUM expected[] = {DEV_IO_STANDARD_LVDS, DEV_IO_STANDARD_LVDS, DEV_IO_STANDARD_LVDS,
                                             DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_SSTL_15};
    LDI_DR_FIXTURE f(DEV_FAMILY_DRALEN, "DRL8L", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    ASSERT_NE(ftk_test_lvds_cell(f.design(), tx.ser), nullptr);
    f.capture().clear_debug_lines();
    EXPECT_TRUE(f.probe()->auto_promote_io_std());
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              std::vector<std::string>{"FTK_MODULE_LVDS_DR   ::auto_promote_io_std  UNDER DEVELOPMENT"});
    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
    for (size_t i = 0; i < pads.size(); ++i) EXPECT_EQ(ldi_standard(pads[i]), expected[i]) << names[i];
    EXPECT_TRUE(f.capture().internal_errors().empty());
}

// Mirtel: the same rule under its own line; a FIFO cell outside any cluster is reported.
TEST(FtkModuleLvdsDrIoStd, MirtelChannelsAndAFifoOutsideClusters) {
    DESIGN_BUILDER b("ldi_mt", DEV_FAMILY_MIRTEL);
    const FTK_TEST_LVDS_MT_CHANNELS c = ftk_test_lvds_add_mt_channels(b);
    for (const char* pad : {"rx0", "rx0(n)", "tx0", "tx0(n)"}) ldi_set_standard(b, ldi_pad(b, pad), false);
    CDB_ATOM_NODE* pads[] = {ldi_pad(b, "rx0"), ldi_pad(b, "rx0(n)"), ldi_pad(b, "tx0"), ldi_pad(b, "tx0(n)")};
    LDI_MT_FIXTURE f(DEV_FAMILY_MIRTEL, "MRT15A", {}, {}, b.take());
    ASSERT_TRUE(f.refresh());
    f.capture().clear_debug_lines();
    EXPECT_TRUE(f.probe()->auto_promote_io_std());
    EXPECT_EQ(f.capture().debug_texts("FTK"),
              std::vector<std::string>{"FTK_MODULE_LVDS_MT   ::auto_promote_io_std  UNDER DEVELOPMENT"});
    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
    for (CDB_ATOM_NODE* pad : pads) EXPECT_EQ(ldi_standard(pad), DEV_IO_STANDARD_LVDS);

    FPP_CELL* stray = FPP_CELL::create(f.design(), f.probe());
    stray->set_type(ftk_symbol("IR_FIFO_USERDES"));
    stray->set_name("stray");
    stray->set_payload(c.ser->get_id());
    FTK_EXPECT_INTERNAL_ERROR(f.probe()->auto_promote_io_std(),
                              "io_cluster_cell!=NULL  \"IR_FIFO_USERDES FPP cell is not a child of IO_CLUSTER.\"");
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
}
