// The mappers after placement: channels from the placed pads, merges folded in, the
// channel-index parameter, and the reference-clock and CGB inputs.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_hssi_reconfig.h"

namespace {

// The map RAM of controller `ctrl`; word 0 names physical interface 5.
CDB_ATOM_NODE* hrmp_ram(FTK_TEST_HSSI_RECONFIG& r, const std::string& ctrl) {
    std::vector<std::string> words(16, std::string(32, '0'));
    words[0] = std::string(26, '0') + "101" + "110";
    r.write_mem_file(ctrl + ".mif", words);
    return r.ram(ctrl + "|tk_xrbasic_lif:lif|ram0", ctrl + ".mif");
}

// An SNMM interface atom of controller `ctrl` with logical interface `number`, read
// from `ram`; the caller links it to what it serves.
void hrmp_snmm(FTK_TEST_HSSI_RECONFIG& r, const std::string& snmm_name, int number, CDB_ATOM_NODE* ram,
               const std::string& ctrl) {
    CDB_ATOM_NODE* snmm = r.snmm(snmm_name);
    CDB_ATOM_NODE* driver = r.lcell(ctrl + "|drv_" + snmm_name);
    CDB_ATOM_NODE* reg = r.ff(ctrl + "|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[" + std::to_string(number) +
                              "]|req_" + snmm_name);
    r.drive(driver, snmm, DB_IPORT_SNMMADDRESS, 0);
    r.drive(reg, driver, DB_IPORT_DATAC);
    r.drive(ram, reg, DB_IPORT_DATAIN);
}

// A REGULAR interface served by the receive and transmit buffers of channel "<snmm>_".
void hrmp_regular(FTK_TEST_HSSI_RECONFIG& r, const std::string& snmm_name, int number, CDB_ATOM_NODE* ram) {
    hrmp_snmm(r, snmm_name, number, ram, "c0");
    r.rx_channel(snmm_name + "_");
    r.tx_channel(snmm_name + "_");
    r.link(snmm_name, snmm_name + "_rx_buf");
    r.link(snmm_name, snmm_name + "_tx_buf");
}

const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* hrmp_group(FTK_HSSI_RECONFIG_OP* op, size_t controller, unsigned interface) {
    return (*op->get_controller_group_vec()).at(controller)->get_snmm_cell_groups().at(interface);
}

std::string hrmp_file_of_first_slice(FTK_TEST_HSSI_RECONFIG& r) {
    std::string name;
    cga_current_interface()->get_string_data(r.atom("c0|tk_xrbasic_lif:lif|ram0"), CGA_STRING_MEM_INIT_FILE, &name);
    return name;
}

int hrmp_channel_index(FTK_TEST_HSSI_RECONFIG& r, const std::string& name) {
    int value = -1;
    cga_current_interface()->get_int_data(r.atom(name), CGA_INT_HSSI_SNMM_GROUP_CHANNEL_INDEX, &value);
    return value;
}

// The pads behind a REGULAR channel's two buffers decide its channel in the triplet.
TEST(FtkHssiReconfigMapperLocations, RegularChannelsFromTheirPads) {
    struct CASE {
        int rx_pad;
        int tx_pad;
        const char* result;  // the channel id, or the internal error
    };
    const CASE cases[] = {
        {1, 4, "1"},
        {5, 5, "2"},
        {1, 2, "current_physical_location_index == physical_location_index"},
        {-1, 1, "pad->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.result);
        FTK_TEST_HSSI_RECONFIG r;
        hrmp_regular(r, "x0", 0, hrmp_ram(r, "c0"));
        r.set_pad_channel("x0_rx_buf", c.rx_pad);
        r.set_pad_channel("x0_tx_buf", c.tx_pad);
        FTK_HSSI_RECONFIG_OP* op = r.start();
        ASSERT_TRUE(op->build(r.fixture().env()));
        const std::string result = c.result;
        if (result.size() > 1) {
            FTK_EXPECT_INTERNAL_ERROR(op->do_work(), c.result);
            continue;
        }
        EXPECT_TRUE(op->do_work());
        EXPECT_EQ(hrmp_group(op, 0, 0)->get_physical_channel_id(), static_cast<unsigned>(std::stoi(result)));
        // Every atom-bearing cell beside each channel's buffer takes the index.
        for (const char* name : {"x0_rx_buf", "x0_tx_buf", "x0_cgb"}) EXPECT_EQ(hrmp_channel_index(r, name), std::stoi(result)) << name;
        EXPECT_EQ(hrmp_channel_index(r, "x0_cdr_pll"), -1);
    }
}

// A REGULAR channel's buffer on a location that is no buffer location.
TEST(FtkHssiReconfigMapperLocations, ABufferOnALocationOfAnotherType) {
    FTK_TEST_HSSI_RECONFIG r;
    hrmp_regular(r, "x0", 0, hrmp_ram(r, "c0"));
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    FPP_LOCATION* location = r.fixture().design()->get_cell_by_payload(r.id("x0_tx_buf"))->location();
    ASSERT_NE(location, nullptr);
    location->set_types({FPP_SYMBOL::get_or_create("HSSI_PMA_TX_ATT")});
    FTK_EXPECT_INTERNAL_ERROR(op->do_work(), "Unexpected location type!");
}

// PLL and attenuator groups take their tags wherever they are placed; an LC PLL group
// writes the index on its PLL only.
TEST(FtkHssiReconfigMapperLocations, SpecialGroupsTakeTheirTags) {
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* ram = hrmp_ram(r, "c0");
    hrmp_snmm(r, "lc", 0, ram, "c0");
    r.cluster("lc_parent", "HSSI_SIX_PACK_CLUSTER");
    r.channel_cell("lc_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL", "lc_parent");
    r.channel_cell("lc_neighbour", CDB_ATOM_BASIC_HSSI_PMA_TX_CGB, "HSSI_PMA_TX_CGB", "lc_parent");
    r.link("lc", "lc_pll");
    hrmp_snmm(r, "att", 1, ram, "c0");
    r.cluster("att_parent", "HSSI_RX_CHANNEL_CLUSTER");
    r.channel_cell("att_rx", CDB_ATOM_BASIC_HSSI_PMA_RX_ATT, "HSSI_PMA_RX_ATT", "att_parent");
    r.link("att", "att_rx");
    hrmp_snmm(r, "tx_pll", 2, ram, "c0");
    r.cdr_tx_pll("t_");
    r.link("tx_pll", "t_cdr_pll");
    for (int i = 0; i < 5; ++i)
        r.builder().set_enum(r.atom("t_refclk_mux"), static_cast<CGA_ENUM_DATA_ENUM>(CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0 + i), 5);
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    EXPECT_TRUE(op->do_work());
    EXPECT_EQ(hrmp_group(op, 0, 0)->get_physical_channel_id(), 3u);
    EXPECT_EQ(hrmp_group(op, 0, 1)->get_physical_channel_id(), 5u);
    EXPECT_EQ(hrmp_group(op, 0, 2)->get_physical_channel_id(), 1u);
    EXPECT_EQ(hrmp_channel_index(r, "lc_pll"), 3);
    EXPECT_EQ(hrmp_channel_index(r, "lc_neighbour"), -1);
    EXPECT_EQ(hrmp_channel_index(r, "att_rx"), 5);
    EXPECT_EQ(hrmp_channel_index(r, "t_refclk_mux"), 1);
}

// SNMM atoms merged (x0 kept): interface 1 takes interface 0's physical interface and
// SNMM atom, its channel still from its own placement; in fake-interface mode every
// later interface takes the first one's.
TEST(FtkHssiReconfigMapperMerges, MergedInterfacesShareThePhysicalInterface) {
    for (const bool fake : {false, true}) {
        SCOPED_TRACE(fake);
        FTK_TEST_HSSI_RECONFIG r;
        CDB_ATOM_NODE* ram = hrmp_ram(r, "c0");
        for (int i = 0; i < 3; ++i) hrmp_regular(r, "x" + std::to_string(i), i, ram);
        r.set_pad_channel("x1_rx_buf", 2);
        r.set_pad_channel("x1_tx_buf", 2);
        FTK_HSSI_RECONFIG_OP* op =
            r.start({{"ftk_hssi_reconfig_generate_fake_physical_interface_mappings", fake ? "on" : "off"}});
        ASSERT_TRUE(op->build(r.fixture().env()));
        EXPECT_EQ(hrmp_group(op, 0, 0)->get_physical_interface_id(), 5u);
        if (!fake) op->merged_atoms(r.id("x0"), r.id("x1"));
        EXPECT_TRUE(op->do_work());
        EXPECT_EQ(hrmp_group(op, 0, 1)->get_physical_interface_id(), 5u);
        EXPECT_EQ(hrmp_group(op, 0, 1)->get_snmm_atom_id(), r.id("x0"));
        EXPECT_EQ(hrmp_group(op, 0, 1)->get_physical_channel_id(), 2u);
        EXPECT_EQ(hrmp_group(op, 0, 2)->get_physical_interface_id(), fake ? 5u : 0u);
        EXPECT_EQ(r.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: SNMM atom id: " +
                                                        std::to_string(r.id("x0")) + " has consumed"),
                  fake);
    }
}

// A removed TX PLL that another controller owns is that controller's, also in strict
// mode; one that no controller owns is the internal error in strict mode only.
TEST(FtkHssiReconfigMapperMerges, RemovedTxPllsOfOtherControllers) {
    for (const bool strict : {false, true}) {
        for (const bool owned : {true, false}) {
            SCOPED_TRACE(std::string(strict ? "strict" : "lenient") + (owned ? " owned" : " orphan"));
            FTK_TEST_HSSI_RECONFIG r;
            hrmp_snmm(r, "a", 0, hrmp_ram(r, "c0"), "c0");
            r.channel_cell("a_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
            r.link("a", "a_pll");
            hrmp_snmm(r, "b", 0, hrmp_ram(r, "c1"), "c1");
            r.channel_cell("b_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
            r.link("b", "b_pll");
            r.channel_cell("z_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
            FTK_HSSI_RECONFIG_OP* op = r.start({{"ftk_hssi_reconfig_strict_mode", strict ? "on" : "off"}});
            ASSERT_TRUE(op->build(r.fixture().env()));
            ASSERT_EQ(op->get_controller_group_vec()->size(), 2u);
            op->merged_atoms(r.id("a_pll"), r.id(owned ? "b_pll" : "z_pll"));
            if (strict && !owned) {
                FTK_EXPECT_INTERNAL_ERROR(op->do_work(), "FTK_HSSI_RECONFIG_OP: Failed to find a Location cell for TX PLL!");
                continue;
            }
            EXPECT_TRUE(op->do_work());
            const FTK_HSSI_RECONFIG_ATOM_ID_VEC& atoms = hrmp_group(op, 1, 0)->get_location_cell()->get_atom_id_vec();
            EXPECT_EQ(atoms, FTK_HSSI_RECONFIG_ATOM_ID_VEC{r.id(owned ? "a_pll" : "b_pll")});
        }
    }
}

// The last multiplexer of a reference-clock cell's list gives the inputs.
TEST(FtkHssiReconfigMapperInputs, TheLaterMultiplexerCounts) {
    FTK_TEST_HSSI_RECONFIG r;
    hrmp_regular(r, "x0", 0, hrmp_ram(r, "c0"));
    r.link("x0", "x0_cdr_pll");
    r.cdr_tx_pll("other_");
    const std::pair<const char*, std::vector<int>> muxes[] = {{"x0_refclk_mux", {3, 3, 3, 3, 3}},
                                                              {"other_refclk_mux", {5, 6, 3, 29, 28}}};
    for (const auto& [name, values] : muxes)
        for (size_t i = 0; i < values.size(); ++i)
            r.builder().set_enum(r.atom(name), static_cast<CGA_ENUM_DATA_ENUM>(CGA_ENUM_HSSI_CDR_REFCLK_SELECT_0 + i),
                                 values[i]);
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    FTK_HSSI_RECONFIG_REFCLK_CELL* cell = static_cast<FTK_HSSI_RECONFIG_REFCLK_CELL*>(hrmp_group(op, 0, 0)->get_refclk_cell());
    ASSERT_NE(cell, nullptr);
    cell->get_atom_id_vec().push_back(r.id("other_refclk_mux"));
    cell->generate_mappings();
    EXPECT_EQ(cell->get_physical_indexes(), (std::vector<int, MEM_STL_ALLOCATOR<int>>{0, 1, 24, 31, 23}));
    cell->get_atom_id_vec() = {r.id("x0_refclk_mux")};
    cell->replace_atom_id(r.id("x0_refclk_mux"), r.id("other_refclk_mux"));
    EXPECT_EQ(cell->get_atom_id_vec(), FTK_HSSI_RECONFIG_ATOM_ID_VEC{r.id("other_refclk_mux")});
    FTK_EXPECT_INTERNAL_ERROR(cell->replace_atom_id(r.id("x0_refclk_mux"), r.id("x0_cdr_pll")), "found_removed_atom_id");
}

// The switch is read once per process: with it off no CGB word is written.
TEST(FtkHssiReconfigMapperFresh, CgbMappingOffLeavesTheCgbWords) {
    FTK_TEST_HSSI_RECONFIG r;
    hrmp_regular(r, "x0", 0, hrmp_ram(r, "c0"));
    for (int i = 0; i < 5; ++i)
        r.builder().set_enum(r.atom("x0_cgb"), static_cast<CGA_ENUM_DATA_ENUM>(CGA_ENUM_HSSI_TX_CGB_BONDED_CLOCK_SEL_0 + i), 5);
    FTK_HSSI_RECONFIG_OP* op = r.start({{"ftk_hssi_reconfig_enable_cgb_mapping", "off"}});
    ASSERT_TRUE(op->build(r.fixture().env()));
    EXPECT_TRUE(op->do_work());
    EXPECT_FALSE(r.capture().has_debug_line_containing("Reconfig op set CGB word"));
    std::ifstream in(r.folder() / std::string(hrmp_file_of_first_slice(r)));
    std::string line;
    for (int i = 0; i <= 2 + 1; ++i) std::getline(in, line);
    EXPECT_EQ(line, std::string(32, '0'));  // word 2, interface 0's CGB word, as read
}

}  // namespace
