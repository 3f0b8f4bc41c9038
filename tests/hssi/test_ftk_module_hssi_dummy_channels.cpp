// Dummy channels: a PLL channel that holds a bonded group's master clock generation block
// gets a copy of the nearest bonded transmit channel after placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_hssi_cp_bonding_param_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_symbol_table.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "host/fpp/fpp_region_constraint.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_hssi_strip_env.h"

namespace {

using DMY_IN = DB_INPUT_PORT_TYPE;
using DMY_OUT = DB_OUTPUT_PORT_TYPE;

// A CDR PLL clocks the master clock generation block "m_cgb"; its bonded clock reaches
// the blocks of the bonded 8G transmit channels "a" and "b", chained a above b. Each
// channel: PLD interface, PCS, PCS-PMA interface, serializer, its clock block and the
// transmit buffer.
DESIGN* dmy_design() {
    DESIGN_BUILDER b("dmy", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* mux = b.add_atom(CDB_ATOM_BASIC_HSSI_CDR_REFCLK_SELECT_MUX, "mux");
    CDB_ATOM_NODE* pll = b.add_atom(CDB_ATOM_BASIC_HSSI_CHANNEL_PLL, "pll");
    CDB_ATOM_NODE* master = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "m_cgb");
    b.connect(mux, DB_OPORT_CLKOUT, pll, DMY_IN(3150));
    b.connect(pll, DB_OPORT_CLKCDR, master, DMY_IN(4769));
    b.tie_to_gnd(master, DMY_IN(4767));
    for (const char* n : {"a", "b"}) {
        const std::string name(n);
        CDB_ATOM_NODE* pld = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PLD_PCS_INTERFACE, (name + "_pld").c_str());
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, (name + "_pcs").c_str());
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, (name + "_pma").c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, (name + "_ser").c_str());
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, (name + "_cgb").c_str());
        CDB_ATOM_NODE* buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, (name + "_buf").c_str());
        b.set_enum(pcs, CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION, name == "a" ? 1 : 2);
        b.connect(pld, DMY_OUT(5818), pcs, DMY_IN(4459));
        b.connect(pcs, DMY_OUT(5535), pma, DMY_IN(4811));
        b.connect(pma, DMY_OUT(5861), ser, DMY_IN(4459));
        b.connect(cgb, DMY_OUT(4190), ser, DMY_IN(3071));
        b.connect(ser, DMY_OUT(5535), buf, DMY_IN(4459));
        b.connect(master, DMY_OUT(5800), cgb, DMY_IN(4774));
    }
    for (int k = 0; k < 4; ++k) {
        b.connect(b.atom("a_pcs"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[k], b.atom("b_pcs"),
                  FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[k]);
        b.connect(b.atom("b_pcs"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[k], b.atom("a_pcs"),
                  FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]);
        // The chain's open ends exist unconnected, as every input of a block does.
        b.input(b.atom("a_pcs"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[k]);
        b.input(b.atom("b_pcs"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]);
    }
    return b.take();
}

struct DMY_FIXTURE : FTK_TEST_HSSI_STRIP_ENV {
    DMY_FIXTURE() : FTK_TEST_HSSI_STRIP_ENV(-1, dmy_design()) { m = refresh(); }
    static CDB_ATOM_NODE* atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }
    FPP_CELL* cell(const std::string& name) const { return f.design()->get_cell_by_payload(atom(name)->get_id()); }
    // The transmit channel clusters from the lowest row up.
    std::vector<FPP_LOCATION*> channels() const {
        std::vector<DEV_GLOBAL_ID> gids;
        const DYGR_PLACE_INFO* place = die()->get_place_info();
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_HSSI_8G_TX_PCS); ++i)
            gids.push_back(place->get_global_id(DEV_ELEMENT_HSSI_8G_TX_PCS, i));
        std::stable_sort(gids.begin(), gids.end(), [place](DEV_GLOBAL_ID x, DEV_GLOBAL_ID y) {
            return place->get_place_block(x)->get_y() < place->get_place_block(y)->get_y();
        });
        std::vector<FPP_LOCATION*> result;
        for (DEV_GLOBAL_ID gid : gids)
            result.push_back(f.device()->location_by_payload(static_cast<int64_t>(gid))->ancestors(m->HSSI_TX_CHANNEL_CLUSTER).at(0));
        return result;
    }
    FPP_LOCATION* cgb_location(int channel) const {
        return channels().at(static_cast<size_t>(channel))->descendants(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB)).at(0);
    }
    // The master's block in channel 3's clock block; a channel at -1 stays unplaced.
    void place(int a_channel, int b_channel) {
        FPP_PLACE_ERRORS errors;
        ASSERT_TRUE(fpp_place_cell_at(cell("m_cgb"), cgb_location(3), &errors));
        const std::pair<const char*, int> chans[] = {{"a_pcs", a_channel}, {"b_pcs", b_channel}};
        for (const auto& [pcs, channel] : chans) {
            if (channel < 0) continue;
            FPP_CELL* cluster = cell(pcs)->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
            ASSERT_NE(cluster, nullptr);
            place_tree(cluster, channels().at(static_cast<size_t>(channel)));
        }
    }
    // The cell and, below it, each child on the first free location of its type below
    // the parent's (a shared one when none is free), as the placer leaves a cluster.
    static void place_tree(FPP_CELL* cell, FPP_LOCATION* location) {
        FPP_PLACE_ERRORS errors;
        int code = 0;
        ASSERT_TRUE(cell->place(location, &code)) << cell->name() << " " << code << " " << location->name();
        for (FPP_CELL* child : cell->children()) {
            const std::vector<FPP_LOCATION*> below = location->descendants(child->type());
            const auto free = std::find_if(below.begin(), below.end(),
                                           [&](FPP_LOCATION* l) { return l != location && l->get_cells().empty(); });
            const auto any = std::find_if(below.begin(), below.end(), [&](FPP_LOCATION* l) { return l != location; });
            ASSERT_NE(any, below.end()) << child->name();
            place_tree(child, free != below.end() ? *free : *any);
        }
    }
    // Names of the copies, "~DUP" and what follows left out.
    static std::vector<std::string> copied() {
        std::vector<std::string> names;
        const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it) {
            const std::string name = (*it)->get_string_hpath();
            const size_t dup = name.find("~DUP");
            if (dup != std::string::npos) names.push_back(name.substr(0, dup));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static CDB_ATOM_NODE* copy_of(const std::string& name) {
        const CDB_ATOM_NETLIST* netlist = FITCC_ENV::get_env()->get_design()->get_atom_netlist();
        for (auto it = netlist->begin_node_list(); it != netlist->end_node_list(); ++it)
            if (std::string((*it)->get_string_hpath()).rfind(name + "~DUP", 0) == 0) return *it;
        return nullptr;
    }
    static const CDB_ATOM_NODE* source(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
        const CDB_ATOM_ITERM* iterm = atom->get_input_term_by_type(port, 0);
        return iterm != nullptr && iterm->get_source() != nullptr ? iterm->get_source()->get_my_node() : nullptr;
    }
    bool second_pass() const { return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->is_second_placement_requested(); }
    FTK_MODULE_HSSI* m = nullptr;
};

const std::vector<std::string> dmy_channel_a = {"a_cgb", "a_pcs", "a_pld", "a_pma", "a_ser"};

}  // namespace

TEST(FtkModuleHssiDummyChannels, ThePllChannelGetsACopyOfTheChannelAboveSplicedIntoTheChain) {
    DMY_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    ASSERT_NE(t.cell("m_cgb")->ancestor(t.m->CDR_PLL_CHANNEL_CLUSTER), nullptr);
    EXPECT_EQ(t.m->find_slave_cgb_cells(t.cell("m_cgb")).size() > 0, true);
    // Above at two channels, below at one.
    t.place(5, 2);
    t.m->insert_dummy_channels();
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("inserted 1 channels"));
    EXPECT_TRUE(t.second_pass());
    // No pads, I/O buffers or transmit buffer.
    EXPECT_EQ(t.copied(), dmy_channel_a);

    CDB_ATOM_NODE* cgb = t.copy_of("a_cgb");
    CDB_ATOM_NODE* pcs = t.copy_of("a_pcs");
    CDB_ATOM_NODE* ser = t.copy_of("a_ser");
    ASSERT_TRUE(cgb != nullptr && pcs != nullptr && ser != nullptr);
    // The copied block is driven like the master and must stay in its box.
    EXPECT_EQ(t.source(cgb, DMY_IN(4769)), t.atom("pll"));
    EXPECT_TRUE(cgb->get_input_term_by_type(DMY_IN(4767))->is_logical_gnd());
    EXPECT_EQ(t.source(cgb, DMY_IN(4774)), nullptr);
    ASSERT_EQ(t.m->duplicated_atom_bboxes().size(), 1u);
    EXPECT_EQ(t.m->duplicated_atom_bboxes().begin()->first, static_cast<int>(cgb->get_id()));
    EXPECT_TRUE(t.m->duplicated_atom_bboxes().begin()->second == t.cgb_location(3)->bbox());
    // Inside the copy the wiring stays, the serializer's data input excepted.
    EXPECT_EQ(t.source(ser, DMY_IN(3071)), cgb);
    EXPECT_FALSE(ser->get_input_term_by_type(DMY_IN(4459))->is_marked_connected());
    EXPECT_EQ(t.source(pcs, DMY_IN(4459)), t.copy_of("a_pld"));
    int dummy = 0;
    EXPECT_TRUE(cga_current_interface()->get_int_data(ser, CGA_INT_HSSI_PMA_TX_SER_DUMMY_CHANNEL, &dummy));
    EXPECT_EQ(dummy, 1);
    EXPECT_TRUE(pcs->get_input_term_by_type(DMY_IN(4514))->is_logical_vcc());
    EXPECT_TRUE(t.copy_of("a_pld")->get_input_term_by_type(DMY_IN(4847))->is_logical_vcc());
    // a -> copy -> b on every port of the bundles; the copy is no master.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(t.source(pcs, FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[k]), t.atom("a_pcs"));
        EXPECT_EQ(t.source(t.atom("b_pcs"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[k]), pcs);
        EXPECT_EQ(t.source(pcs, FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]), t.atom("b_pcs"));
        EXPECT_EQ(t.source(t.atom("a_pcs"), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[k]), pcs);
    }
    const FTK_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL bonding;
    EXPECT_TRUE(bonding.is_bonded(pcs));
    EXPECT_FALSE(bonding.is_master(pcs));

    // The next design stage pins the copied block to the master's box.
    FTK_MODULE_HSSI* again = t.refresh();
    ASSERT_EQ(again, t.m);
    EXPECT_TRUE(t.m->duplicated_atom_bboxes().empty());
    FPP_CELL* cgb_cell = t.f.design()->get_cell_by_payload(cgb->get_id());
    ASSERT_NE(cgb_cell, nullptr);
    ASSERT_NE(cgb_cell->region_constraint(), nullptr);

    // Placed with its master, the copy's channel fills the master's location: the next
    // insertion finds a transmit channel's block there and inserts nothing.
    int code = 0;
    ASSERT_TRUE(t.cell("m_cgb")->place(t.cgb_location(3), &code)) << code;
    ASSERT_TRUE(cgb_cell->place(t.cgb_location(3), &code)) << code;
    t.f.capture().clear_debug_lines();
    t.m->insert_dummy_channels();
    EXPECT_TRUE(t.f.capture().has_debug_line_containing("inserted 0 channels"));
    EXPECT_TRUE(t.m->duplicated_atom_bboxes().empty());
}

TEST(FtkModuleHssiDummyChannels, LocationsThatGetNoCopyOrACopyOfTheChannelBelow) {
    struct CASE {
        const char* what;
        int a_channel;
        int b_channel;
        std::vector<std::string> copied;
    };
    const CASE cases[] = {
        {"the slave above is not placed yet", -1, 2, {"b_cgb", "b_pcs", "b_pld", "b_pma", "b_ser"}},
        {"no slave is placed yet", -1, -1, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        DMY_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        t.place(c.a_channel, c.b_channel);
        t.m->insert_dummy_channels();
        EXPECT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(t.copied(), c.copied);
        EXPECT_EQ(t.second_pass(), !c.copied.empty());
        EXPECT_TRUE(t.f.capture().has_debug_line_containing(
            c.copied.empty() ? "inserted 0 channels" : "inserted 1 channels"));
    }
    DMY_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    t.place(5, 2);
    t.f.compile().set_off("ftk_module_hssi_allow_dummy_channel_insertion");
    t.m->insert_dummy_channels();
    EXPECT_TRUE(t.copied().empty());
    EXPECT_FALSE(t.f.capture().has_debug_line_containing("insert_dummy_channels"));
}
