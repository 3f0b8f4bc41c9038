// After placement the Dralen and Mirtel control-plane-bonded chains follow where their
// channels landed: the above/below coding of slaves and the chain inputs from each
// physical neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_dr_env.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

constexpr DB_INPUT_PORT_TYPE drcpf_ip(int port) { return static_cast<DB_INPUT_PORT_TYPE>(port); }
constexpr DB_OUTPUT_PORT_TYPE drcpf_op(int port) { return static_cast<DB_OUTPUT_PORT_TYPE>(port); }
constexpr CGA_ENUM_DATA_ENUM DRCPF_TX8 = CGA_ENUM_HD_PCS8G_DIGI_TX_CTRL_PLANE_BONDING_CONSUMPTION;

CDB_ATOM_NODE* drcpf_atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }

int drcpf_enum(const std::string& atom, CGA_ENUM_DATA_ENUM key) {
    int value = -1;
    if (!cga_current_interface()->get_enum_data(drcpf_atom(atom), key, &value)) return -1;
    return value;
}

// "atom.port" of the input's source, "-" when undriven.
std::string drcpf_source(const std::string& atom, DB_INPUT_PORT_TYPE port) {
    const CDB_ATOM_ITERM* iterm = drcpf_atom(atom)->get_input_term_by_type(port, 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
    return std::string(iterm->get_source()->get_my_node()->get_string_hpath()) + "." +
           std::to_string(static_cast<int>(iterm->get_source()->get_any_usage_as()));
}

// An 8G transmitter group: master "m", "u" chained up from it and "d" down, coded as the
// netlist has them before placement; each with its PCS-PMA interface and serializer.
DESIGN* drcpf_design() {
    DESIGN_BUILDER b("drcpf", DEV_FAMILY_DRALEN);
    const std::pair<const char*, int> members[] = {{"m", 1}, {"u", 3}, {"d", 2}};
    for (const auto& [name, coding] : members) {
        CDB_ATOM_NODE* pcs = b.add_atom(CDB_ATOM_BASIC_HSSI_8G_TX_PCS, name);
        b.set_enum(pcs, DRCPF_TX8, coding);
        CDB_ATOM_NODE* pma = b.add_atom(CDB_ATOM_BASIC_HSSI_TX_PCS_PMA_INTERFACE, (std::string(name) + "_pma").c_str());
        CDB_ATOM_NODE* ser = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_SER, (std::string(name) + "_ser").c_str());
        b.connect(pcs, drcpf_op(5535), pma, drcpf_ip(4811));
        b.connect(pma, drcpf_op(5861), ser, drcpf_ip(4459));
        for (DB_OUTPUT_PORT_TYPE port : FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE) b.output(pcs, port);
        for (DB_OUTPUT_PORT_TYPE port : FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE) b.output(pcs, port);
        for (DB_INPUT_PORT_TYPE port : FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE) b.input(pcs, port);
        for (DB_INPUT_PORT_TYPE port : FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE) b.input(pcs, port);
    }
    // Each lower member's up outputs drive the upper one's down inputs, and back.
    const std::pair<const char*, const char*> pairs[] = {{"m", "u"}, {"d", "m"}};
    for (const auto& [lower, upper] : pairs) {
        for (size_t p = 0; p < 4; ++p) {
            b.connect(b.atom(lower), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_OPORT_BUNDLE[p], b.atom(upper),
                      FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_IPORT_BUNDLE[p]);
            b.connect(b.atom(upper), FTK_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_DN_OPORT_BUNDLE[p], b.atom(lower),
                      FTK_DR_HSSI_8G_TX_PCS_CONTROL_PLANE_BONDING_UP_IPORT_BUNDLE[p]);
        }
    }
    return b.take();
}

// DRL8H with the group; cells are placed by hand.
struct DRCPF_FIXTURE : FTK_TEST_HSSI_DR_ENV {
    DRCPF_FIXTURE() : FTK_TEST_HSSI_DR_ENV("DRL8H", drcpf_design()) {}
    FPP_CELL* cell(const std::string& pcs) const { return f.design()->get_cell_by_payload(drcpf_atom(pcs)->get_id()); }
    // Each PCS's channel cluster at its channel; -1 leaves it unplaced.
    bool place_all(const std::vector<std::pair<std::string, int>>& placement) const {
        for (const auto& [pcs, at] : placement) {
            if (at < 0) continue;
            FPP_CELL* channel = cell(pcs)->ancestor(m->HSSI_TX_CHANNEL_CLUSTER);
            FPP_LOCATION* loc =
                block(DEV_ELEMENT_HSSI_TX_PCS_PMA_INTERFACE, at)->ancestors(m->HSSI_TX_CHANNEL_CLUSTER).at(0);
            if (channel == nullptr || !fpp_std_place(channel, loc, false, true)) return false;
        }
        return true;
    }

};

}  // namespace

TEST(FtkModuleHssiDrCpBondingFixups, SlavesAreCodedAndRewiredByWhereTheyLie) {
    struct CASE {
        const char* what;
        std::vector<std::pair<std::string, int>> placement;
        int u;  // the codings of u and d afterwards
        int d;
        // Sources of the first down input and the first up input of m, u and d.
        std::vector<std::string> sources;
    };
    const CASE cases[] = {
        {"as chained", {{"d", 0}, {"m", 1}, {"u", 2}}, 3, 2, {"d.5598", "u.5597", "m.5598", "-", "-", "m.5597"}},
        {"u below, d above", {{"u", 0}, {"m", 1}, {"d", 2}}, 2, 3, {"u.5598", "d.5597", "-", "m.5597", "m.5598", "-"}},
        // An unplaced slave keeps its coding, and the group its wiring.
        {"d unplaced", {{"u", 0}, {"m", 1}, {"d", -1}}, 2, 2, {"d.5598", "u.5597", "m.5598", "-", "-", "m.5597"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        DRCPF_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        ASSERT_TRUE(t.place_all(c.placement));
        t.m->fixup_netlist_for_control_plane_bonding();
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(drcpf_enum("m", DRCPF_TX8), 1);
        EXPECT_EQ(drcpf_enum("u", DRCPF_TX8), c.u);
        EXPECT_EQ(drcpf_enum("d", DRCPF_TX8), c.d);
        std::vector<std::string> sources;
        for (const char* pcs : {"m", "u", "d"}) {
            sources.push_back(drcpf_source(pcs, drcpf_ip(4522)));
            sources.push_back(drcpf_source(pcs, drcpf_ip(4523)));
        }
        EXPECT_EQ(sources, c.sources);
        // The whole bundle moves with its first port.
        EXPECT_EQ(drcpf_source("m", drcpf_ip(4548)) == "-", c.sources[0] == "-");
    }
}

TEST(FtkModuleHssiDrCpBondingFixups, ASlaveOffTheChainCannotBeCoded) {
    DRCPF_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place_all({{"m", 1}}));
    // Only the PCS can be put in another strip: the placer would not route the group's link.
    FPP_PLACE_ERRORS errors;
    ASSERT_TRUE(fpp_place_cell_at(t.cell("u"), t.block(DEV_ELEMENT_HSSI_8G_TX_PCS, 12), &errors));
    const FTK_DR_HSSI_8G_TX_PCS_CTRL_PLANE_BONDING_PARAM_UTIL tx8;
    FTK_EXPECT_INTERNAL_ERROR(
        t.m->fixup_atom_parameters_for_control_plane_bonding(DEV_ELEMENT_HSSI_8G_TX_PCS, drcpf_op(5598),
                                                             drcpf_ip(4522), drcpf_op(5597), drcpf_ip(4523), &tx8),
        "Cannot determine if slave channel location is above or below the master channel location");
}

TEST(FtkModuleHssiDrCpBondingFixupsFresh, WithTheSettingOffThePostStageLeavesTheGroupAlone) {
    DRCPF_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    ASSERT_TRUE(t.place_all({{"u", 0}, {"m", 1}, {"d", 2}}));
    t.f.compile().set_off("ftk_module_hssi_enable_fixup_netlist_for_control_plane_bonding");
    EXPECT_TRUE(t.m->post_process_legal_placement());
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(drcpf_enum("u", DRCPF_TX8), 3);
    EXPECT_EQ(drcpf_enum("d", DRCPF_TX8), 2);
    EXPECT_EQ(drcpf_source("u", drcpf_ip(4522)), "m.5598");
    EXPECT_FALSE(t.f.capture().has_debug_line_containing("fixup_netlist_for_control_plane_bonding", "FTK"));
}
