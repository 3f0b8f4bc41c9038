// The chip database entry's power-region voltages, the power regions of supplies on
// the current device, and netlist dumps confined to the dump folder.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_voltage_util.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/fio/fio_dump.h"
#include "tests/support/ftk_test_capture.h"

namespace {

TEST(CdbChipDbEntry, VoltagesPerSupplyRegionAndDie) {
    FTK_TEST_CAPTURE capture;
    CDB_CHIP_DB_ENTRY entry(DEV_PART_GENERIC);
    EXPECT_EQ(entry.get_part_enum(), DEV_PART_GENERIC);
    EXPECT_EQ(entry.get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0), -1);
    entry.set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0, 0);
    entry.set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 3, 1100, 0);
    EXPECT_TRUE(entry.has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0));
    EXPECT_EQ(entry.get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0), 0);
    EXPECT_EQ(entry.get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 3, 0), 1100);
    EXPECT_FALSE(entry.has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 3, 1));

    FTK_EXPECT_INTERNAL_ERROR(entry.set_power_region_voltage(DEV_POWER_SUPPLY_INVALID, 0, 0, 0),
                              "supply > DEV_POWER_SUPPLY_INVALID && supply < DEV_POWER_SUPPLY_MAX");
    FTK_EXPECT_INTERNAL_ERROR(entry.set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_PLL, -1, 0, 0),
                              "region >= 0 && die >= 0");
}

TEST(CutVoltageUtil, TransceiverSuppliesPowerTheBanksOfTransceiverPads) {
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_HSSI_PLL).empty());

    std::unique_ptr<DEV_DEVICE> device(catalogue_build_default_device(DEV_FAMILY_TORVIK));
    DMGR_UTILITY::set_current_device(device.get());
    // The default part has no transceivers: no regions.
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_HSSI_PLL).empty());

    DEV_PAD_INFO* pads = device->get_pad_info();
    ASSERT_GE(pads->get_number_of_pads(), 2);
    DEV_PAD* last = pads->get_pad(pads->get_number_of_pads() - 1);
    DEV_PAD* first = pads->get_pad(0);
    last->edit_data().set_bool(DEV_PAD_BOOL_IS_HSSI_IN, true);
    first->edit_data().set_bool(DEV_PAD_BOOL_IS_HSSI_OUT, true);
    const int first_bank = first->get_int_data(DEV_PAD_INT_IO_BANK_ID);
    const int last_bank = last->get_int_data(DEV_PAD_INT_IO_BANK_ID);
    ASSERT_LT(first_bank, last_bank);

    EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_HSSI_RX_BUFFER),
              (CUT_POWER_REGION_VECTOR{first_bank, last_bank}));
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_INVALID).empty());
    DMGR_UTILITY::set_current_device(nullptr);
}

TEST(CutAtomDumper, WritesOnlyIntoTheDumpFolderUnderASafeName) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "ftk_cut_dumper_test";
    std::filesystem::remove_all(root);
    cfg_set_value("dump_dir", (root / "dumps").c_str());

    DESIGN_BUILDER b("dumped", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "in");
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dll, DB_IPORT_CLK);

    CUT_ATOM_DUMPER dumper(nullptr);
    ASSERT_TRUE(dumper.dump_atom_netlist(b.design()->get_netlist(), "../escape/net.dump", true));
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
    const std::filesystem::path written = root / "dumps" / fio_safe_file_name("../escape/net.dump");
    ASSERT_TRUE(std::filesystem::exists(written));

    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), CUT_ATOM_DUMPER::format_atom_netlist(b.design()->get_netlist(), true));
    EXPECT_NE(text.str().find("atom 1 dll"), std::string::npos);
    EXPECT_NE(text.str().find("in IPORT_CLK[0] <- 0 OPORT_BUFFER_OUT[0]"), std::string::npos);

    EXPECT_FALSE(dumper.dump_atom_netlist(nullptr, "none.dump", true));
    // Without a compile there is no current netlist to dump.
    EXPECT_FALSE(dumper.dump_current_atom_netlist("current.dump", true));
    std::filesystem::remove_all(root);
    cfg_unset("dump_dir");
}

}  // namespace
