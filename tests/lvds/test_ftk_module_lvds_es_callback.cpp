// The placer's location check of the engineering-sample DPA rule, on placements made
// by hand on the engineering-sample part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_lvds_module.h"

namespace {

// Two DPA receivers clocked at 1100 Mbps by one PLL's LVDS output.
DESIGN* es_callback_design() {
    DESIGN_BUILDER b("es_callback", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ref = b.add_atom(CDB_ATOM_BASIC_IO_PAD, "ref");
    b.set_assignment(ref, ACF_IO_STANDARD, "SSTL-15");
    CDB_ATOM_NODE* ref_ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "ref~input");
    b.connect(ref, DB_OPORT_PAD_OUT, ref_ibuf, DB_IPORT_IBUF_IN);
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_FRACTIONAL_PLL, "pll");
    b.connect(ref_ibuf, DB_OPORT_BUFFER_OUT, pll, DB_IPORT_REFCLK);
    b.output(pll, DB_OPORT_FBCLK);
    b.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, 1);
    CDB_ATOM_NODE* fast = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "pll~fast");
    CDB_ATOM_NODE* load = b.add_atom(CDB_ATOM_BASIC_PLL_OUTPUT_COUNTER, "pll~load");
    CDB_ATOM_NODE* lvds_out = b.add_atom(CDB_ATOM_BASIC_PLL_LVDS_OUTPUT, "pll~lvds");
    for (CDB_ATOM_NODE* counter : {fast, load}) b.connect(pll, DB_OPORT_VCOPH, counter, DB_IPORT_VCOPH0);
    b.connect(fast, DB_OPORT_DIVCLK, 0, lvds_out, DB_IPORT_LVDS_COUNTER_IN, 0);
    b.connect(load, DB_OPORT_DIVCLK, 0, lvds_out, DB_IPORT_LVDS_COUNTER_IN, 1);
    b.output(lvds_out, DB_OPORT_LOADEN);
    EXPECT_TRUE(cga_current_interface()->set_time_data(fast, CGA_TIME_DATA_RATE, BIG_TIME("1100 Mbps", true)));
    for (const std::string name : {"rx0", "rx1"}) {
        CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, (name + "_in").c_str());
        b.set_assignment(pad, ACF_IO_STANDARD, "LVDS");
        CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, (name + "_in~input").c_str());
        b.connect(pad, DB_OPORT_PAD_OUT, ibuf, DB_IPORT_IBUF_IN);
        CDB_ATOM_NODE* rx = b.add_atom(CDB_ATOM_BASIC_LVDS_RX, name.c_str());
        b.connect(ibuf, DB_OPORT_BUFFER_OUT, rx, DB_IPORT_DATAIN);
        b.connect(lvds_out, DB_OPORT_LVDSCLK, rx, DB_IPORT_CLK0);
        b.set_bool(rx, CGA_BOOL_SERDES_USE_DPA, true);
        b.output(rx, DB_OPORT_DATAOUT);
    }
    return b.take();
}

FPP_CELL* es_callback_cell(FTK_TEST_LVDS_FIXTURE& f, const char* name) {
    for (FPP_CELL* cell : f.design()->get_cells(FPP_NULL))
        if (cell->name() == name) return cell;
    ADD_FAILURE() << "no cell " << name;
    return nullptr;
}

FPP_LOCATION* es_callback_location(FTK_TEST_LVDS_FIXTURE& f, const char* type, int x, int y) {
    for (FPP_LOCATION* location : f.device()->locations(ftk_symbol(type)))
        if (location->x() == x && location->y() == y) return location;
    ADD_FAILURE() << "no " << type << " at " << x << "," << y;
    return nullptr;
}

// A half group of the clock module, which the placer offers PLL groups: it has no
// coordinates and stands at its fractional PLL, bottom half at column `x` or top half.
FPP_LOCATION* es_callback_half_group(FTK_TEST_LVDS_FIXTURE& f, bool top, int x) {
    for (FPP_LOCATION* location : f.device()->locations(ftk_symbol("FFPLL_GROUP"))) {
        if (location->x() != -1 || location->y() != -1) continue;
        FPP_LOCATION* site = ftk_lvds_pll_group_site(location);
        if (top ? site->y() > 10 : site->y() == 0 && site->x() == x) return location;
    }
    ADD_FAILURE() << "no half group " << (top ? "on top" : "at the bottom of column ") << x;
    return nullptr;
}

size_t es_callback_lines(const FTK_TEST_CAPTURE& capture, const char* text) {
    size_t count = 0;
    for (const std::string& line : capture.debug_texts("FTK"))
        if (line == text) ++count;
    return count;
}

}  // namespace

TEST(FtkModuleLvdsEsCallback, PllGroupsAndDpaClustersByTheirRows) {
    FTK_TEST_LVDS_FIXTURE f("TRV44A-ES", {{"ftk_module_lvds_debug", true}}, es_callback_design());
    ASSERT_TRUE(f.refresh());
    FTK_TEST_LVDS_PROBE* p = f.probe();
    FPP_CELL* rx0 = es_callback_cell(f, "rx0");
    FPP_CELL* rx1 = es_callback_cell(f, "rx1");
    ASSERT_TRUE(rx0 && rx1);
    FPP_CELL* group = es_callback_cell(f, "pll~lvds")->ancestor(ftk_symbol("FFPLL_GROUP"));
    ASSERT_NE(group, nullptr);
    FPP_CELL* cluster = rx0->parent();
    ASSERT_EQ(cluster->type(), ftk_symbol("IO_CLUSTER"));
    ASSERT_EQ(p->m_pll_group_rx_cells.count(group), 2u);

    // A half group of the bottom-left PLL and the receivers of the right edge, with block
    // indexes of the test's choosing on the bottom half, keyed by the PLLs' columns.
    FPP_LOCATION* pll_loc = es_callback_half_group(f, false, 1);
    FPP_LOCATION* rx0_loc = es_callback_location(f, "LVDS_RX", 7, 1);
    FPP_LOCATION* rx1_loc = es_callback_location(f, "LVDS_RX", 7, 3);
    FPP_LOCATION* top_pll_loc = es_callback_half_group(f, true, 0);
    ASSERT_TRUE(pll_loc && rx0_loc && rx1_loc && top_pll_loc);
    p->m_bottom_pll_block_ids.clear();
    for (int x : {0, 1, 2, 7}) p->m_bottom_pll_block_ids[x] = 30;
    p->m_bottom_pll_block_ids[1] = 3;
    p->m_bottom_rx_block_ids[7 * 4096 + 1] = 9;
    p->m_bottom_rx_block_ids[7 * 4096 + 3] = 12;

    f.capture().clear_debug_lines();
    // Nothing placed yet: any location.
    EXPECT_TRUE(p->can_likely_place(group, pll_loc, nullptr, nullptr));
    EXPECT_TRUE(p->can_likely_place(group, top_pll_loc, nullptr, nullptr));
    EXPECT_EQ(es_callback_lines(f.capture(), "FTK_MODULE_LVDS      Can likely place PLL"), 2u);

    // rx0 placed 7 rows away, within the 8 of 1100 Mbps; rx1 10 rows away.
    ASSERT_TRUE(rx0->place(rx0_loc));
    EXPECT_TRUE(p->can_likely_place(group, pll_loc, nullptr, nullptr));
    EXPECT_FALSE(p->can_likely_place(group, top_pll_loc, nullptr, nullptr));
    ASSERT_TRUE(rx1->place(rx1_loc));
    EXPECT_FALSE(p->can_likely_place(group, pll_loc, nullptr, nullptr));
    // The first refusal ends the check: rx1, without a rate, is not reached.
    p->m_bottom_rx_block_ids[7 * 4096 + 1] = 12;
    p->m_rx_data_rates.erase(rx1);
    EXPECT_FALSE(p->can_likely_place(group, pll_loc, nullptr, nullptr));
    EXPECT_TRUE(f.capture().internal_errors().empty());
    rx0->unplace();
    rx1->unplace();
    p->m_bottom_rx_block_ids[7 * 4096 + 1] = 9;

    // An unplaced PLL group: the cluster takes a location some group of its half allows,
    // measured at the receiver under the cluster, which has no coordinates of its own.
    FPP_LOCATION* cluster_loc = nullptr;
    for (FPP_LOCATION* location : f.device()->locations(ftk_symbol("IO_CLUSTER")))
        for (FPP_LOCATION* child : location->children_of_type(ftk_symbol("LVDS_RX")))
            if (child == rx0_loc) cluster_loc = location;
    ASSERT_NE(cluster_loc, nullptr);
    ASSERT_EQ(cluster_loc->x(), -1);
    EXPECT_TRUE(p->can_likely_place(cluster, cluster_loc, nullptr, nullptr));
    p->m_bottom_pll_block_ids[1] = 30;
    EXPECT_FALSE(p->can_likely_place(cluster, cluster_loc, nullptr, nullptr));
    EXPECT_EQ(es_callback_lines(f.capture(), "FTK_MODULE_LVDS      Can likely place IO"), 2u);

    // Another cell: true, without a line.
    f.capture().clear_debug_lines();
    EXPECT_TRUE(p->can_likely_place(es_callback_cell(f, "pll~lvds"), pll_loc, nullptr, nullptr));
    EXPECT_TRUE(f.capture().debug_texts("FTK").empty());

    // A cluster without a receiver.
    FPP_CELL* ref_cluster = es_callback_cell(f, "ref~input")->parent();
    ASSERT_NE(ref_cluster, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(p->can_likely_place(ref_cluster, cluster_loc, nullptr, nullptr),
                              "IO_PAD Cell with no IO_PAD atom");
}
