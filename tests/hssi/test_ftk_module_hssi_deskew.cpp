// Transmit deskew of a control-plane-bonded group on a TRV44H strip: the settings that
// the estimated skews give the serializers, and the groups left alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip_env.h"
#include "tests/support/ftk_test_io_device.h"

namespace {

constexpr DB_INPUT_PORT_TYPE dskt_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE dskt_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }

// With `group`, an 8G transmitter bonded over three channels, master "m" with "up" above
// and "dn" below it, each channel with its PCS-PMA interface "pma_<pcs>", serializer
// "ser_<pcs>" and CGB "cgb_<pcs>". LC PLL "lc" clocks master CGB "cgb_x", whose bonded
// clock reaches the CGBs of the channels in `bonded`; with `feedback`, ser_dn feeds the
// PLL back.
struct DSKT_DESIGN {
    bool group = true;
    bool feedback = true;
    std::vector<std::string> bonded{"m", "up"};
};

DESIGN* dskt_design(const DSKT_DESIGN& d) {
    DESIGN_BUILDER b("dsk", DEV_FAMILY_TORVIK);
    if (!d.group) return b.take();
    CDB_ATOM_NODE* lc = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc");
    CDB_ATOM_NODE* master = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "cgb_x");
    b.connect(lc, dskt_op(6981), master, dskt_ip(4769));
    for (const auto& [name, consumption] : {std::pair{"m", 1}, std::pair{"up", 3}, std::pair{"dn", 2}}) {
        const std::string pcs_name(name);
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name);
        b.set_enum(pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, consumption);
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, ("pma_" + pcs_name).c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, ("ser_" + pcs_name).c_str());
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, ("cgb_" + pcs_name).c_str());
        b.connect(pcs, dskt_op(5535), pma, dskt_ip(4811));
        b.connect(pma, dskt_op(5861), ser, dskt_ip(4459));
        b.connect(cgb, dskt_op(4190), ser, dskt_ip(3071));
        if (std::find(d.bonded.begin(), d.bonded.end(), pcs_name) != d.bonded.end())
            b.connect(master, dskt_op(5800), cgb, dskt_ip(4774));
        if (d.feedback && pcs_name == "dn") b.connect(ser, dskt_op(5813), lc, dskt_ip(3560));
    }
    b.connect(b.atom("m"), dskt_op(5598), b.atom("up"), dskt_ip(4522));
    b.connect(b.atom("m"), dskt_op(5597), b.atom("dn"), dskt_ip(4523));
    b.input(b.atom("m"), dskt_ip(4522));
    return b.take();
}

int dskt_setting(const char* ser) {
    int value = -1;
    if (!cga_current_interface()->get_int_data(ftk_test_env_atom(FITCC_ENV::get_env(), ser),
                                               CGA_INT_HSSI_PMA_TX_SER_CLK_DIVTX_DESKEW, &value))
        return -1;
    return value;
}

// The transceiver module builds the design's cells, clusters, links and bonded groups in
// the refresh, as in a fit.
struct DSK_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    // With `debug`, the module writes its debug lines.
    explicit DSK_FIXTURE(const DSKT_DESIGN& d = {}, bool debug = false)
        : FTK_TEST_HSSI_STRIP_ENV(-1, dskt_design(d)) {
        if (debug) f.compile().set_on("ftk_module_hssi_debug");
        m = refresh();
        table = FTK_MODULE_HSSI_SYMBOL_TABLE::get_current();
    }
    FPP_SYMBOL ip(int port) const { return table->lookup(dskt_ip(port)); }
    FPP_SYMBOL op(int port) const { return table->lookup(dskt_op(port)); }
    FPP_CELL* leaf(DEV_ELEMENT_ENUM element, const std::string& name, FPP_CELL* parent = nullptr) {
        return ftk_test_add_cell(f.design(), m->dev_element_enum_to_symbol(element).cname(), name, parent);
    }
    // The transmit channel cluster of the PCS.
    FPP_CELL* channel(const std::string& pcs) const {
        FPP_CELL* pcs_cell = cell(pcs);
        return pcs_cell != nullptr ? pcs_cell->ancestor(m->HSSI_TX_CHANNEL_CLUSTER) : nullptr;
    }
    // The group's CGBs are placed on channels 1 (the master), 0, 2 and 3; a bonded clock
    // the design leaves out is linked afterwards, and so stays without a route.
    void place_group(bool master_placed = true) {
        ASSERT_TRUE(place("cgb_m", 0));
        ASSERT_TRUE(place("cgb_up", 2));
        ASSERT_TRUE(place("cgb_dn", 3));
        if (master_placed) {
            ASSERT_TRUE(place("cgb_x", 1));
        }
        for (const char* slave : {"cgb_m", "cgb_up", "cgb_dn"})
            if (!FPP_LINK::exists(cell("cgb_x"), cell(slave), op(5800), ip(4774)))
                FPP_LINK::create(cell("cgb_x"), op(5800), cell(slave), ip(4774), {});
    }
    // The strip's CGB locations from the lowest channel up.
    std::vector<FPP_LOCATION*> cgb_locations() const {
        const DYGR_PLACE_INFO* place = die()->get_place_info();
        std::vector<DEV_GLOBAL_ID> gids;
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_PMA_TX_CGB); ++i)
            gids.push_back(place->get_global_id(DEV_ELEMENT_HSSI_PMA_TX_CGB, i));
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID a, DEV_GLOBAL_ID b) {
            return place->get_place_block(a)->get_y() < place->get_place_block(b)->get_y();
        });
        std::vector<FPP_LOCATION*> locs;
        for (DEV_GLOBAL_ID gid : gids) locs.push_back(f.device()->location_by_payload(static_cast<int64_t>(gid)));
        return locs;
    }
    bool place(const char* cell_name, int channel) {
        FPP_PLACE_ERRORS errors;
        return fpp_place_cell_at(cell(cell_name), cgb_locations().at(static_cast<size_t>(channel)), &errors);
    }
    // The clock network's supply voltage, in millivolts, on both sides of the die.
    void set_voltage(int millivolts) {
        for (int region : {1, 2})
            FITCC_ENV::get_env()->get_chip_db_entry()->set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK,
                                                                                region, millivolts, 0);
    }
    FPP_CELL* cell(const std::string& name) const {
        for (FPP_CELL* c : f.design()->get_cells(FPP_NULL))
            if (c->name() == name) return c;
        return nullptr;
    }
    FTK_MODULE_HSSI* m = nullptr;
    FTK_MODULE_HSSI_SYMBOL_TABLE* table = nullptr;
};

}  // namespace

TEST(FtkModuleHssiDeskew, SettingIsTheSkewInStepsOfTheSupplysBand) {
    struct CASE {
        int millivolts;
        int skew;
        int setting;
    };
    // Up to 1.05 V steps of 96 up to 6; up to 1.15 V steps of 81 up to 12; above, 70.
    const CASE cases[] = {
        {1050, 0, 0},   {1050, 100, 1},  {1050, 47, 0},  {1050, 48, 1},   {1050, 700, 6},
        {1100, 100, 1}, {1100, 122, 2},  {1150, 2000, 12}, {1200, 100, 1}, {1200, 105, 2},
        {900, 300, 3},
    };
    DSK_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_CELL* ch = t.channel("m");
    ASSERT_NE(ch, nullptr);
    ASSERT_TRUE(t.place("cgb_m", 0));
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.millivolts) + " mV, skew " + std::to_string(c.skew));
        t.set_voltage(c.millivolts);
        t.m->set_closest_clk_divtx_deskew_for_tx_ser(ch, c.skew);
        EXPECT_EQ(dskt_setting("ser_m"), c.setting);
    }

    // A serializer without its atom, or a CGB without a place, gets nothing.
    FPP_CELL* bare = ftk_test_add_cell(t.f.design(), "HSSI_TX_CHANNEL_CLUSTER", "bare");
    t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb_bare", bare);
    t.leaf(DEV_ELEMENT_HSSI_PMA_TX_SER, "ser_bare", bare);
    ASSERT_TRUE(t.place("cgb_bare", 2));
    t.m->set_closest_clk_divtx_deskew_for_tx_ser(bare, 100);
    FPP_CELL* unplaced = t.channel("dn");
    ASSERT_NE(unplaced, nullptr);
    t.m->set_closest_clk_divtx_deskew_for_tx_ser(unplaced, 100);
    EXPECT_EQ(dskt_setting("ser_up"), -1);
    EXPECT_EQ(dskt_setting("ser_dn"), -1);
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

TEST(FtkModuleHssiDeskew, GroupGetsSettingsOnlyWithOneFedBackPllAndAPlacedMaster) {
    struct CASE {
        const char* name;
        bool feedback;
        bool second_pll;
        bool master_placed;
        bool ser_atom_up;
        std::vector<int> settings;  // of ser_m, ser_up, ser_dn
    };
    // Two channels are bonded over one x6 line each, the third without a route.
    const CASE cases[] = {
        {"fed back", true, false, true, true, {0, 0, 1}},
        {"serializer without atom", true, false, true, false, {0, -1, 1}},
        {"no feedback", false, false, true, true, {-1, -1, -1}},
        {"two PLLs", true, true, true, true, {-1, -1, -1}},
        {"master unplaced", true, false, false, true, {-1, -1, -1}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DSKT_DESIGN d;
        d.feedback = c.feedback;
        DSK_FIXTURE t(d);
        ASSERT_NE(t.m, nullptr);
        if (!c.ser_atom_up) t.cell("ser_up")->set_payload(FPP_UNUSED_CELL_PAYLOAD);
        t.place_group(c.master_placed);
        if (c.second_pll) {
            FPP_CELL* lc2 = t.leaf(DEV_ELEMENT_LC_PLL, "lc2");
            FPP_LINK::create(lc2, t.op(6981), t.cell("cgb_x"), t.ip(4769), {});
        }
        t.set_voltage(1050);
        t.m->compute_tx_deskew_for_control_plane_bonding();
        EXPECT_EQ((std::vector<int>{dskt_setting("ser_m"), dskt_setting("ser_up"), dskt_setting("ser_dn")}),
                  c.settings);
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
    }
}

TEST(FtkModuleHssiDeskew, MasterAndPllLookupsAndTheirInternalErrors) {
    DSK_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    t.place_group();
    EXPECT_EQ(t.m->find_master_cgb(t.cell("cgb_up")), t.cell("cgb_x"));
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_master_cgb(t.cell("cgb_x")), "src_cell_list.size() == 1");

    // A CDR PLL in its multiplexer cluster comes first, as that cluster; LC PLLs only
    // without one.
    FTK_MODULE_HSSI::CELLS plls{t.cell("cgb_m")};
    t.m->find_tx_plls(t.cell("cgb_x"), &plls);
    EXPECT_EQ(plls, (FTK_MODULE_HSSI::CELLS{t.cell("cgb_m"), t.cell("lc")}));
    FPP_CELL* mux = ftk_test_add_cell(t.f.design(), "CDR_PLL_MUX_CLUSTER", "mux");
    FPP_LINK::create(t.leaf(DEV_ELEMENT_CDR_PLL, "cdr", mux), t.table->lookup(DB_OPORT_CLKCDR), t.cell("cgb_x"),
                     t.ip(4769), {});
    plls.clear();
    t.m->find_tx_plls(t.cell("cgb_x"), &plls);
    EXPECT_EQ(plls, FTK_MODULE_HSSI::CELLS{mux});

    FTK_EXPECT_INTERNAL_ERROR(t.m->find_tx_plls(t.cell("lc"), &plls),
                              "tx_cgb_cell->type() == m_symbol_table->lookup(DEV_ELEMENT_HSSI_PMA_TX_CGB)");
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_tx_plls(t.cell("cgb_x"), nullptr),
                              "tx_cgb_cell != NULL && tx_pll_cell_list != NULL");
    bool valid = true;
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_pma_clock_delay_for_control_plane_bonding(&valid, nullptr, t.cell("cgb_x"),
                                                                                  t.cell("cgb_m")),
                              "tx_pll_cell != NULL && master_cgb_cell != NULL && slave_cgb_cell != NULL");
    FTK_EXPECT_INTERNAL_ERROR(t.m->find_x6_clock_delay_for_control_plane_bonding(t.cell("cgb_x"), nullptr, 43),
                              "master_cgb_cell != NULL && slave_cgb_cell != NULL");
}

TEST(FtkModuleHssiDeskew, DelaysCountTheSegmentsOfThePlacedRoutes) {
    DSK_FIXTURE t(DSKT_DESIGN{.group = false});
    ASSERT_NE(t.m, nullptr);
    const DYGR_PLACE_INFO* place = t.die()->get_place_info();
    const auto location_of = [&](DEV_ELEMENT_ENUM element, int index) {
        return t.f.device()->location_by_payload(static_cast<int64_t>(place->get_global_id(element, index)));
    };
    FPP_CELL* master = t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb_x");
    FPP_CELL* slave = t.leaf(DEV_ELEMENT_HSSI_PMA_TX_CGB, "cgb_s");
    FPP_CELL* lc = t.leaf(DEV_ELEMENT_LC_PLL, "lc");
    // The reference clock leaves the divider's cluster, as the clock module models it.
    const FPP_SYMBOL divider_type = t.m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_REFCLK_DIVIDER);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> refclk_out = t.m->oport_enum_to_symbol(divider_type, DB_OPORT_REFCLKOUT, 0);
    const std::pair<FPP_SYMBOL, FPP_SYMBOL> lc_in =
        t.m->iport_enum_to_symbol(lc->type(), DB_IPORT_LC_PLL_REFCLK_ALT, 0);
    ASSERT_EQ(lc_in.first, lc->type());
    FPP_CELL* refclk = ftk_test_add_cell(t.f.design(), refclk_out.first.cname(), "refclk");
    if (refclk_out.first != divider_type) t.leaf(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, "divider", refclk);
    // The strip's first divider, beside its first LC PLL.
    const DYGR_PLACE_BLOCK* lc_block = place->get_place_block(place->get_global_id(DEV_ELEMENT_LC_PLL, 0));
    int strip_divider = -1;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER) && strip_divider < 0; ++i) {
        const DYGR_PLACE_BLOCK* block = place->get_place_block(place->get_global_id(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, i));
        if (block->get_x() == lc_block->get_x() && block->get_y() == lc_block->get_y()) strip_divider = i;
    }
    ASSERT_GE(strip_divider, 0);
    FPP_LOCATION* refclk_loc =
        location_of(DEV_ELEMENT_HSSI_REFCLK_DIVIDER, strip_divider)->ancestors(refclk_out.first).at(0);
    FPP_LINK::create(master, t.op(5800), slave, t.ip(4774), {});
    FPP_LINK::create(refclk, refclk_out.second, lc, lc_in.second, {});
    // Unrouted links count nothing; the PLL is not fed back yet.
    bool valid = true;
    t.set_voltage(1050);
    EXPECT_EQ(t.m->find_x6_clock_delay_for_control_plane_bonding(master, slave, 55), 0);
    EXPECT_EQ(t.m->find_pma_clock_delay_for_control_plane_bonding(&valid, lc, master, slave), 0);
    EXPECT_FALSE(valid);

    // The master bonds the channel below it over one x6 line; the divider reaches the LC
    // PLL of its triplet over one PLL reference-clock line.
    FPP_PLACE_ERRORS errors;
    ASSERT_TRUE(t.place("cgb_x", 1));
    ASSERT_TRUE(t.place("cgb_s", 0));
    ASSERT_TRUE(fpp_place_cell_at(lc, location_of(DEV_ELEMENT_LC_PLL, 0), &errors));
    ASSERT_TRUE(fpp_place_cell_at(refclk, refclk_loc, &errors));
    FPP_LINK::create(t.leaf(DEV_ELEMENT_HSSI_PMA_TX_SER, "fb"), t.op(5813), lc, t.ip(3560), {});
    struct CASE {
        int millivolts;
        int x6;
        int ref;
    };
    for (const CASE& c : {CASE{1050, 55, 117}, CASE{1100, 43, 91}}) {
        SCOPED_TRACE(c.millivolts);
        t.set_voltage(c.millivolts);
        EXPECT_EQ(t.m->find_x6_clock_delay_for_control_plane_bonding(master, slave, c.x6), c.x6);
        valid = false;
        EXPECT_EQ(t.m->find_pma_clock_delay_for_control_plane_bonding(&valid, lc, master, slave), c.ref + c.x6);
        EXPECT_TRUE(valid);
    }
    // The master's own clock input is no x6 line.
    EXPECT_EQ(t.m->find_x6_clock_delay_for_control_plane_bonding(master, master, 55), 0);
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}

TEST(FtkModuleHssiDeskew, GroupLinesUpWithItsSlowestChannel) {
    DSK_FIXTURE t({}, true);
    FTK_MODULE_HSSI* m = t.m;
    ASSERT_NE(m, nullptr);
    t.f.compile().capture().enable_debug("FTK", 2);
    // The master's x6 lines reach the channels below and above it; the third channel's
    // bonded clock is linked once all are placed and stays without a route.
    t.place_group();
    t.set_voltage(1050);
    m->compute_tx_deskew_for_control_plane_bonding();
    EXPECT_EQ((std::vector<int>{dskt_setting("ser_m"), dskt_setting("ser_up"), dskt_setting("ser_dn")}),
              (std::vector<int>{0, 0, 1}));
    const std::string ch_m = t.channel("m")->name();
    const std::string ch_up = t.channel("up")->name();
    const std::string ch_dn = t.channel("dn")->name();
    for (const std::string& line :
         {ch_m + " has skew of 0", ch_up + " has skew of 0", ch_dn + " has skew of 55",
          ch_dn + " has clk_divtx_deskew setting of 1",
          ch_up + " uses 1 x6 up in segments and 0 x6 dn in segments from the master CGB, total estimated delay is 55"})
        EXPECT_EQ(t.f.compile().capture().debug_lines_containing(line).size(), 1u) << line;
    EXPECT_TRUE(t.f.capture().internal_errors().empty());
}
