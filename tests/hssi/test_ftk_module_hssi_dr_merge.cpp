// Post-placement merging of the Dralen and Mirtel transceiver atoms on DRL8H: a transmit
// CGB at its PLL channel's CGB takes the clocks and settings that CGB has, then atoms that
// share a location become one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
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
#include "host/fio/fio_dump.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_place.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_dr_env.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

CDB_ATOM_NODE* drmrg_atom(const std::string& name) { return ftk_test_env_atom(FITCC_ENV::get_env(), name.c_str()); }

int drmrg_enum(const std::string& atom, int key) {
    int value = -1;
    if (!cga_current_interface()->get_enum_data(drmrg_atom(atom), static_cast<CGA_ENUM_DATA_ENUM>(key), &value))
        return -1;
    return value;
}

// "atom.port" of the input's source, "-" when undriven.
std::string drmrg_source(const std::string& atom, int port) {
    const CDB_ATOM_ITERM* iterm = drmrg_atom(atom)->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(port), 0);
    if (iterm == nullptr || iterm->get_source() == nullptr) return "-";
    return std::string(iterm->get_source()->get_my_node()->get_string_hpath()) + "." +
           std::to_string(static_cast<int>(iterm->get_source()->get_any_usage_as()));
}

// Clock "clk" on CGB "x"'s 4769, which it selects, with no bonded clock selections of
// "x"; transmit CGBs "d" and "e" with selections of their own, "d" clocked by "clk2" on
// 4767.
DESIGN* drmrg_design() {
    DESIGN_BUILDER b("drmrg", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* clk = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "clk");
    CDB_ATOM_NODE* clk2 = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "clk2");
    for (const char* name : {"x", "d", "e"}) {
        CDB_ATOM_NODE* cgb = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, name);
        b.set_enum(cgb, CGA_ENUM_X1_CLOCK_SOURCE_SEL, std::string(name) == "x" ? 5 : 4);
        if (std::string(name) != "x")
            for (int k = 0; k < 8; ++k) b.set_enum(cgb, static_cast<CGA_ENUM_DATA_ENUM>(7293 + k), k);
    }
    b.connect(clk, DB_OPORT_COMBOUT, b.atom("x"), static_cast<DB_INPUT_PORT_TYPE>(4769));
    b.connect(clk2, DB_OPORT_COMBOUT, b.atom("d"), static_cast<DB_INPUT_PORT_TYPE>(4767));
    return b.take();
}

// DRL8H with the design's cells made by hand and placed where a test puts them.
struct DRMRG_FIXTURE : FTK_TEST_HSSI_DR_ENV {
    DRMRG_FIXTURE() : FTK_TEST_HSSI_DR_ENV("DRL8H", drmrg_design()) {}
    // A leaf cell of the atom below a new cluster cell of `cluster` (none when null).
    FPP_CELL* leaf(const std::string& atom, const char* cluster) {
        FPP_CELL* parent = cluster == nullptr ? nullptr : ftk_test_add_cell(f.design(), cluster, atom + "_cluster");
        FPP_CELL* cell = ftk_test_add_cell(
            f.design(), m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB).cname(), atom + "_cell", parent);
        cell->set_payload(drmrg_atom(atom)->get_id());
        return cell;
    }
    // The cell and its cluster at the CGB location and its ancestor of the cluster's type.
    bool put(FPP_CELL* cell, FPP_LOCATION* cgb) {
        FPP_PLACE_ERRORS errors;
        if (cell->parent() == nullptr) return fpp_place_cell_at(cell, cgb, &errors);
        const std::vector<FPP_LOCATION*> clusters = cgb->ancestors(cell->parent()->type());
        return !clusters.empty() && fpp_place_cell_at(cell->parent(), clusters.front(), &errors) &&
               fpp_place_cell_at(cell, cgb, &errors);
    }
    // A CGB location inside a CDR PLL channel.
    FPP_LOCATION* pll_channel_cgb() const {
        for (FPP_LOCATION* cgb : f.device()->locations(m->dev_element_enum_to_symbol(DEV_ELEMENT_HSSI_PMA_TX_CGB)))
            if (!cgb->ancestors(m->CDR_PLL_CHANNEL_CLUSTER).empty() &&
                !cgb->ancestors(m->HSSI_TX_CHANNEL_CLUSTER).empty())
                return cgb;
        return nullptr;
    }
    int cgb_atoms() const {
        int count = 0;
        for (const char* name : {"x", "d", "e"}) count += drmrg_atom(name) != nullptr ? 1 : 0;
        return count;
    }

};

std::vector<int> drmrg_x1_settings(const std::string& cgb) {
    std::vector<int> values{drmrg_enum(cgb, 3593)};
    for (int key = 7293; key <= 7300; ++key) values.push_back(drmrg_enum(cgb, key));
    return values;
}

}  // namespace

TEST(FtkModuleHssiDrMerge, ATransmitCgbTakesWhatItsPllChannelCgbHasThenMerges) {
    DRMRG_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    FPP_LOCATION* shared = t.pll_channel_cgb();
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(t.put(t.leaf("x", "CDR_PLL_CHANNEL_CLUSTER"), shared));
    ASSERT_TRUE(t.put(t.leaf("d", "HSSI_TX_CHANNEL_CLUSTER"), shared));

    t.m->fixup_tx_cgb_before_merging();
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_EQ(drmrg_source("d", 4769), "clk.8");
    // An input the master leaves open keeps its clock; the selections the master lacks stay.
    EXPECT_EQ(drmrg_source("d", 4767), "clk2.8");
    EXPECT_EQ(drmrg_x1_settings("d"), (std::vector<int>{5, 0, 1, 2, 3, 4, 5, 6, 7}));

    bool reconfig_merged = true;
    t.m->merge_atoms_after_placement(&reconfig_merged);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    EXPECT_FALSE(reconfig_merged);
    EXPECT_EQ(t.cgb_atoms(), 2);
}

TEST(FtkModuleHssiDrMerge, WithoutAPllChannelCgbOrAPartnerNothingChanges) {
    for (bool with_partner : {false, true}) {
        SCOPED_TRACE(with_partner);
        DRMRG_FIXTURE t;
        ASSERT_NE(t.m, nullptr);
        FPP_LOCATION* shared = t.pll_channel_cgb();
        ASSERT_NE(shared, nullptr);
        ASSERT_TRUE(t.put(t.leaf("d", "HSSI_TX_CHANNEL_CLUSTER"), shared));
        // A second CGB, but none in the PLL channel.
        if (with_partner) {
            ASSERT_TRUE(t.put(t.leaf("e", nullptr), shared));
        }
        t.m->fixup_tx_cgb_before_merging();
        ASSERT_TRUE(t.f.capture().internal_errors().empty());
        EXPECT_EQ(drmrg_source("d", 4769), "-");
        EXPECT_EQ(drmrg_x1_settings("d"), (std::vector<int>{4, 0, 1, 2, 3, 4, 5, 6, 7}));
    }
}

// Needs a fresh process: the switch is read once and the dumps are numbered on.
TEST(FtkModuleHssiDrMergeFresh, TwoMergesWriteDumpsOneToFour) {
    DRMRG_FIXTURE t;
    ASSERT_NE(t.m, nullptr);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ftk_hssi_dr_merge_dumps";
    std::filesystem::remove_all(dir);
    t.f.compile().set_setting("dump_dir", dir.string().c_str());
    t.f.compile().set_on("ftk_module_hssi_merge_dump_netlist");
    t.m->merge_atoms_after_placement(nullptr);
    t.m->merge_atoms_after_placement(nullptr);
    ASSERT_TRUE(t.f.capture().internal_errors().empty());
    const std::string revision = FITCC_ENV::get_env()->get_cmp()->get_compile_name();
    int id = 0;
    for (int call = 0; call < 2; ++call) {
        for (const char* tag : {"hssi_before_merge_atoms", "hssi_after_merge_atoms"}) {
            ++id;
            const std::string file = fio_safe_file_name(revision + "_" + tag + "_" + std::to_string(id) + ".abo");
            EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
        }
    }
    EXPECT_FALSE(t.f.capture().has_debug_line_containing(" with id 5 "));
    std::filesystem::remove_all(dir);
}
