// The chip database entry's power-region voltages, the power regions of supplies on
// the current device, and netlist dumps confined to the dump folder.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "host/astr/astr_enum_strings.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/cdb/cga_interface.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/cut/cut_atom_dumper.h"
#include "host/cut/cut_torvik_hssi_pma_util.h"
#include "host/cut/cut_voltage_util.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fio/fio_dump.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// A chip entry stores one voltage per supply, region and die. In the set call the voltage comes
// third and the die last; in the getter and has-check the die comes third.
TEST(CdbChipDbEntry, VoltagesPerSupplyRegionAndDie) {
    FTK_TEST_CAPTURE capture;
    CDB_CHIP_DB_ENTRY entry(DEV_PART_GENERIC);
    EXPECT_EQ(entry.get_part_enum(), DEV_PART_GENERIC);
    // Before anything is set, the getter returns -1.
    EXPECT_EQ(entry.get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0), -1);
    // Storing 0 millivolts still counts as set: has_power_region_voltage returns true and the
    // getter returns 0, so only -1 marks a missing value.
    entry.set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0, 0);
    entry.set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 3, 1100, 0);
    EXPECT_TRUE(entry.has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0));
    EXPECT_EQ(entry.get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_RX_BUFFER, 3, 0), 0);
    EXPECT_EQ(entry.get_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 3, 0), 1100);
    // A value stored for die 0 does not cover die 1 for the same supply and region.
    EXPECT_FALSE(entry.has_power_region_voltage(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, 3, 1));

    // The supply must lie strictly between INVALID and MAX, and both region and die must be
    // non-negative; each violation raises an internal error that carries the failed condition's
    // text.
    FTK_EXPECT_INTERNAL_ERROR(entry.set_power_region_voltage(DEV_POWER_SUPPLY_INVALID, 0, 0, 0),
                              "supply > DEV_POWER_SUPPLY_INVALID && supply < DEV_POWER_SUPPLY_MAX");
    FTK_EXPECT_INTERNAL_ERROR(entry.set_power_region_voltage(DEV_POWER_SUPPLY_HSSI_PLL, -1, 0, 0),
                              "region >= 0 && die >= 0");
}

TEST(CutVoltageUtil, TransceiverSuppliesPowerTheSidesThatHoldStrips) {
    // The PLL supply yields no regions before a device has been made current in this test.
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_HSSI_PLL).empty());

    std::unique_ptr<DEV_DEVICE> device(catalogue_build_default_device(DEV_FAMILY_TORVIK));
    DMGR_UTILITY::set_current_device(device.get());
    // The default part has no transceivers: no regions.
    EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_HSSI_PLL).empty());

    // The part's strips: the left one and the right one, alone and together.
    const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name("TRV44H");
    const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> sides = catalogue_part_hssi_strips(part);
    ASSERT_EQ(sides.size(), 2u);
    // Each case lists the strips to build, as indexes into sides, and the regions expected. The
    // {1, 0} case shows that regions come back left before right whatever order the strips were
    // given in.
    struct {
        std::vector<int> strips;
        CUT_POWER_REGION_VECTOR regions;
    } const cases[] = {
        {{0}, {DEV_POWER_REGION_HSSI_LEFT}},
        {{1}, {DEV_POWER_REGION_HSSI_RIGHT}},
        {{1, 0}, {DEV_POWER_REGION_HSSI_LEFT, DEV_POWER_REGION_HSSI_RIGHT}},
    };
    for (const auto& c : cases) {
        std::vector<CATALOGUE_HSSI_STRIP_LAYOUT> strips;
        for (int side : c.strips) {
            strips.push_back(sides[side]);
            // Each copied strip is given three channels before the device is built from it.
            strips.back().channels = 3;
        }
        std::unique_ptr<DEV_DEVICE> with_strips(catalogue_build_device(part, 1, {}, strips));
        DMGR_UTILITY::set_current_device(with_strips.get());
        // The receive-buffer and clock-network supplies report the same regions for each strip
        // layout.
        for (DEV_POWER_SUPPLY_ENUM supply : {DEV_POWER_SUPPLY_HSSI_RX_BUFFER, DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK})
            EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(supply), c.regions) << c.strips.size();
        EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_INVALID).empty());
        // The current device is cleared before with_strips is destroyed at the end of the
        // iteration, so the global setting never points at a freed device.
        DMGR_UTILITY::set_current_device(nullptr);
    }
}

// For a known voltage, the conversion returns true and writes millivolts; for example, 1V05 gives
// 1050 and 0V675 gives 675. For INVALID and AUTO it returns false and leaves the output as it was,
// which is why the preset -7 is still expected afterwards.
TEST(CutVoltageUtil, IntegerVoltagesInMillivolts) {
    struct {
        DEV_VOLTAGE_ENUM voltage;
        bool known;
        int millivolts;
    } const cases[] = {
        {DEV_VOLTAGE_1V05, true, 1050}, {DEV_VOLTAGE_1V15, true, 1150}, {DEV_VOLTAGE_0V675, true, 675},
        {DEV_VOLTAGE_3V3, true, 3300},  {DEV_VOLTAGE_INVALID, false, -7}, {DEV_VOLTAGE_AUTO, false, -7},
    };
    for (const auto& c : cases) {
        int value = -7;
        EXPECT_EQ(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(c.voltage, &value), c.known) << c.voltage;
        EXPECT_EQ(value, c.millivolts) << c.voltage;
    }
}

// The voltage names the transceiver supplies' symbols carry, and back.
TEST(DstrVoltageNames, DebugNamesRoundTrip) {
    // Every voltage strictly between INVALID and MAX must turn into its debug string and parse
    // back to the same value.
    for (int v = DEV_VOLTAGE_INVALID + 1; v < DEV_VOLTAGE_MAX; ++v) {
        const DEV_VOLTAGE_ENUM voltage = static_cast<DEV_VOLTAGE_ENUM>(v);
        EXPECT_EQ(dstr_get_dev_voltage_enum_by_string(dstr_get_debug_string(voltage).c_str()), voltage) << v;
    }
    EXPECT_EQ(dstr_get_debug_string(DEV_VOLTAGE_1V05), "1V05");
    EXPECT_EQ(dstr_get_debug_string(DEV_VOLTAGE_AUTO), "AUTO");
    // Decimal-point text, lower case, empty text and the enum-prefix fallback form all parse to
    // INVALID, as does a null pointer on the next line.
    for (const char* text : {"1.05V", "", "1v05", "DEV_VOLTAGE_0"})
        EXPECT_EQ(dstr_get_dev_voltage_enum_by_string(text), DEV_VOLTAGE_INVALID) << text;
    EXPECT_EQ(dstr_get_dev_voltage_enum_by_string(nullptr), DEV_VOLTAGE_INVALID);
    EXPECT_EQ(astr_get_debug_string(DEV_POWER_REGION_HSSI_LEFT), "HSSI_LEFT");
    EXPECT_EQ(astr_get_debug_string(DEV_POWER_REGION_HSSI_RIGHT), "HSSI_RIGHT");
    // The invalid region has no short name and prints in the generic form, the enum prefix plus
    // its number.
    EXPECT_EQ(astr_get_debug_string(DEV_POWER_REGION_INVALID), "DEV_POWER_REGION_0");
}

// Legal and default voltages need a device with strips; an atom's supply parameter
// accepts one voltage, every legal one (AUTO) or, absent, puts no restriction.
TEST(CutTorvikHssiPmaUtil, VoltagesOfSuppliesAndAtoms) {
    CUT_TORVIK_HSSI_PMA_UTIL* util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    // legal starts out non-empty to show that the call clears it. With no device made current yet
    // in this test, it comes back empty and the default is INVALID.
    CUT_VOLTAGE_VECTOR legal{DEV_VOLTAGE_3V3};
    util->get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, legal);
    EXPECT_TRUE(legal.empty());
    EXPECT_EQ(util->get_default_voltage_for_current_device(DEV_POWER_SUPPLY_HSSI_TX_BUFFER), DEV_VOLTAGE_INVALID);

    std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*catalogue_find_part_by_name("TRV44H")));
    DMGR_UTILITY::set_current_device(device.get());
    // On TRV44H, each of the six transceiver supplies must have at least one legal voltage, and
    // its default must be among them.
    for (DEV_POWER_SUPPLY_ENUM supply :
         {DEV_POWER_SUPPLY_HSSI_PLL, DEV_POWER_SUPPLY_HSSI_RX_BUFFER, DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK,
          DEV_POWER_SUPPLY_HSSI_TX_BUFFER, DEV_POWER_SUPPLY_HSSI_DIGITAL, DEV_POWER_SUPPLY_HSSI_AUX}) {
        util->get_legal_voltages_for_current_device(supply, legal);
        ASSERT_FALSE(legal.empty()) << supply;
        EXPECT_NE(std::find(legal.begin(), legal.end(), util->get_default_voltage_for_current_device(supply)),
                  legal.end())
            << supply;
    }
    EXPECT_EQ(util->get_default_voltage_for_current_device(DEV_POWER_SUPPLY_INVALID), DEV_VOLTAGE_INVALID);

    DESIGN_BUILDER b("pma", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* tx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "tx_buf");
    CDB_ATOM_NODE* lc_pll = b.add_atom(CDB_ATOM_BASIC_HSSI_LC_PLL, "lc_pll");
    const CGA_INTERFACE* cga = cga_current_interface();
    // With the atom's supply parameter unset, the call succeeds and clears accepted; an empty list
    // is the "no restriction" answer.
    CUT_VOLTAGE_VECTOR accepted{DEV_VOLTAGE_3V3};
    EXPECT_TRUE(util->get_power_supply_voltage_for_hssi_atom(tx_buf, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, accepted));
    EXPECT_TRUE(accepted.empty());
    ASSERT_TRUE(cga->set_enum_data(tx_buf, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, DEV_VOLTAGE_1V1));
    EXPECT_TRUE(util->get_power_supply_voltage_for_hssi_atom(tx_buf, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, accepted));
    EXPECT_EQ(accepted, CUT_VOLTAGE_VECTOR{DEV_VOLTAGE_1V1});
    // AUTO expands to the device's full legal list for that supply, which is compared against a
    // fresh query.
    ASSERT_TRUE(cga->set_enum_data(tx_buf, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE, DEV_VOLTAGE_AUTO));
    EXPECT_TRUE(util->get_power_supply_voltage_for_hssi_atom(tx_buf, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, accepted));
    util->get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, legal);
    EXPECT_EQ(accepted, legal);
    // The clock network has no atom parameter; a null atom is no answer.
    EXPECT_FALSE(util->get_power_supply_voltage_for_hssi_atom(tx_buf, DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, accepted));
    EXPECT_FALSE(util->get_power_supply_voltage_for_hssi_atom(nullptr, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, accepted));

    // Only the buffers' setting follows, and only the transmit-buffer supply.
    int setting = 0;
    // The voltage setting is written only when both the atom and the supply fit: here the supply
    // is wrong, on the next call the atom is not a buffer, and only the third call writes it.
    util->set_supply_voltage_dependent_parameters(tx_buf, DEV_POWER_SUPPLY_HSSI_DIGITAL, DEV_VOLTAGE_0V9);
    EXPECT_FALSE(cga->get_enum_data(tx_buf, CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting));
    util->set_supply_voltage_dependent_parameters(lc_pll, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, DEV_VOLTAGE_1V2);
    EXPECT_FALSE(cga->get_enum_data(lc_pll, CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting));
    util->set_supply_voltage_dependent_parameters(tx_buf, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, DEV_VOLTAGE_1V2);
    EXPECT_TRUE(cga->get_enum_data(tx_buf, CGA_ENUM_HSSI_PMA_BUF_SUPPLY_VOLTAGE_SETTING, &setting));
    // The stored setting is the voltage enum's own value.
    EXPECT_EQ(setting, DEV_VOLTAGE_1V2);
    // The current device is reset and the util destroyed, so that later tests start from a fresh
    // singleton and no current device.
    DMGR_UTILITY::set_current_device(nullptr);
    CUT_TORVIK_HSSI_PMA_UTIL::destroy_util();
}

TEST(CutTorvikHssiPmaUtil, EachTransceiverSupplyHasItsOwnUserString) {
    const CUT_TORVIK_HSSI_PMA_UTIL* util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    const std::pair<DEV_POWER_SUPPLY_ENUM, const char*> cases[] = {
        {DEV_POWER_SUPPLY_HSSI_PLL, "VCC_HSSI_PLL"},       {DEV_POWER_SUPPLY_HSSI_RX_BUFFER, "VCC_HSSI_RX"},
        {DEV_POWER_SUPPLY_HSSI_CLOCK_NETWORK, "VCC_HSSI_CLKNET"}, {DEV_POWER_SUPPLY_HSSI_TX_BUFFER, "VCC_HSSI_TX"},
        {DEV_POWER_SUPPLY_HSSI_DIGITAL, "VCC_HSSI_DIG"},   {DEV_POWER_SUPPLY_HSSI_AUX, "VCC_HSSI_AUX"},
        {DEV_POWER_SUPPLY_INVALID, "power supply -1"},
    };
    // These are the answers with no device made current in this test. The next test shows that the
    // receive-buffer text changes with the family, and an unknown supply falls back to a numbered
    // phrase.
    for (const auto& [supply, text] : cases) EXPECT_EQ(util->get_user_string_for_power_supply(supply), text);
    CUT_TORVIK_HSSI_PMA_UTIL::destroy_util();
}

// Each family answers from its own table: the transmit-buffer supply's legal voltages and
// default, the hard IP's supply text, and an atom's single voltage read back; both sides
// of the transceiver parts are power regions.
TEST(CutTorvikHssiPmaUtil, EachFamilyHasItsOwnVoltages) {
    struct {
        const char* part;
        CUT_VOLTAGE_VECTOR tx_legal;
        DEV_VOLTAGE_ENUM tx_default;
        // This is the text expected for the receive-buffer supply, which the assertion at the end
        // of each case queries.
        const char* supply_18_text;
    } const cases[] = {
        {"TRV44H", {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2}, DEV_VOLTAGE_1V0, "VCC_HSSI_RX"},
        {"DRL8H", {DEV_VOLTAGE_1V1, DEV_VOLTAGE_1V2}, DEV_VOLTAGE_1V1, "VCC_HSSI_HIP"},
        {"MRT15H", {DEV_VOLTAGE_1V0, DEV_VOLTAGE_1V1}, DEV_VOLTAGE_1V1, "VCC_HSSI_HIP"},
    };
    CUT_TORVIK_HSSI_PMA_UTIL* util = CUT_TORVIK_HSSI_PMA_UTIL::get_util();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(c.part);
        std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*part));
        DMGR_UTILITY::set_current_device(device.get());
        CUT_VOLTAGE_VECTOR legal;
        util->get_legal_voltages_for_current_device(DEV_POWER_SUPPLY_HSSI_TX_BUFFER, legal);
        EXPECT_EQ(legal, c.tx_legal);
        EXPECT_EQ(util->get_default_voltage_for_current_device(DEV_POWER_SUPPLY_HSSI_TX_BUFFER), c.tx_default);
        EXPECT_EQ(util->get_user_string_for_power_supply(DEV_POWER_SUPPLY_HSSI_RX_BUFFER), c.supply_18_text);
        // Each legal voltage must convert to a positive millivolt value.
        for (DEV_VOLTAGE_ENUM voltage : legal) {
            int millivolts = 0;
            EXPECT_TRUE(CUT_VOLTAGE_UTIL::get_int_voltage_from_dev_enum(voltage, &millivolts)) << voltage;
            EXPECT_GT(millivolts, 0);
        }
        DESIGN_BUILDER b("pma", part->family);
        CDB_ATOM_NODE* tx_buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_TX_BUF, "tx_buf");
        // The highest legal voltage, the list's last entry, is set on the atom and must be read
        // back as the only accepted voltage.
        ASSERT_TRUE(cga_current_interface()->set_enum_data(tx_buf, CGA_ENUM_HSSI_TX_BUFFER_SUPPLY_VOLTAGE,
                                                           legal.back()));
        CUT_VOLTAGE_VECTOR accepted;
        EXPECT_TRUE(util->get_power_supply_voltage_for_hssi_atom(tx_buf, DEV_POWER_SUPPLY_HSSI_TX_BUFFER, accepted));
        EXPECT_EQ(accepted, CUT_VOLTAGE_VECTOR{legal.back()});
        EXPECT_EQ(CUT_VOLTAGE_UTIL::get_power_regions_of_power_supply(DEV_POWER_SUPPLY_HSSI_TX_BUFFER),
                  (CUT_POWER_REGION_VECTOR{DEV_POWER_REGION_HSSI_LEFT, DEV_POWER_REGION_HSSI_RIGHT}));
        // The current device is cleared before device goes out of scope at the end of the
        // iteration.
        DMGR_UTILITY::set_current_device(nullptr);
    }
    CUT_TORVIK_HSSI_PMA_UTIL::destroy_util();
}

TEST(CutAtomDumper, WritesOnlyIntoTheDumpFolderUnderASafeName) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "ftk_cut_dumper_test";
    // The root is removed first, so files left over from an earlier run cannot make the existence
    // checks pass.
    std::filesystem::remove_all(root);
    cfg_set_value("dump_dir", (root / "dumps").c_str());

    DESIGN_BUILDER b("dumped", DEV_FAMILY_DRALEN);
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, "in");
    CDB_ATOM_NODE* dll = b.add_atom(CDB_ATOM_BASIC_DLL, "dll");
    b.connect(ibuf, DB_OPORT_BUFFER_OUT, dll, DB_IPORT_CLK);

    CUT_ATOM_DUMPER dumper(nullptr);
    // The requested name contains "../". The expected results are that nothing appears beside the
    // dump folder and that the file is written inside it under fio_safe_file_name's form of the
    // name.
    ASSERT_TRUE(dumper.dump_atom_netlist(b.design()->get_netlist(), "../escape/net.dump", true));
    EXPECT_FALSE(std::filesystem::exists(root / "escape"));
    const std::filesystem::path written = root / "dumps" / fio_safe_file_name("../escape/net.dump");
    ASSERT_TRUE(std::filesystem::exists(written));

    std::ifstream in(written);
    std::stringstream text;
    text << in.rdbuf();
    // The file holds exactly the text format_atom_netlist produces for the same netlist and flag.
    EXPECT_EQ(text.str(), CUT_ATOM_DUMPER::format_atom_netlist(b.design()->get_netlist(), true));
    // Atoms are numbered in the order they were added: the IBUF is 0 and dll is 1. The connection
    // line names its driver by that number and port.
    EXPECT_NE(text.str().find("atom 1 dll"), std::string::npos);
    EXPECT_NE(text.str().find("in IPORT_CLK[0] <- 0 OPORT_BUFFER_OUT[0]"), std::string::npos);

    // A null netlist makes the dump return false.
    EXPECT_FALSE(dumper.dump_atom_netlist(nullptr, "none.dump", true));
    // Without a compile there is no current netlist to dump.
    EXPECT_FALSE(dumper.dump_current_atom_netlist("current.dump", true));
    // The temporary tree and the dump_dir setting are both removed, so other tests do not write
    // into this folder.
    std::filesystem::remove_all(root);
    cfg_unset("dump_dir");
}

}  // namespace
