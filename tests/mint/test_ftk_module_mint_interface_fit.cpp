// Whole compiles of the Torvik memory-interface part's interfaces, and the I/O register
// groups of its pads that the engineering-sample pin check reads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_clock_enums.h"
#include "host/cdb/cga_interface.h"
#include "host/dev/dev_pad_info.h"
#include "host/design/design_mint.h"
#include "host/fitcc/fitcc_fit_report.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_helpers.h"
#include "tests/support/ftk_test_part_device.h"

namespace {

const std::pair<DEV_FAMILY_ENUM, const char*> DRALEN_AND_MIRTEL_PARTS[] = {{DEV_FAMILY_DRALEN, "DRL8M"},
                                                                         {DEV_FAMILY_MIRTEL, "MRT15M"}};

// The pad of the pin that the design assigns the atom of that name to.
const DEV_PAD* assigned_pad(const DESIGN& design, const DEV_DEVICE& device, const std::string& atom) {
    const CDB_ATOM_NETLIST* netlist = design.get_netlist();
    const CDB_ATOM_NODE* node = netlist->find_node_by_name(netlist->get_name_table()->find(atom.c_str()));
    const char* pin = node != nullptr ? design.get_location_assignment(node->get_name()) : nullptr;
    if (pin == nullptr) return nullptr;
    const DEV_PAD_INFO* pads = device.get_pad_info();
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        if (pads->get_pad(i)->get_string_data(DEV_PAD_STRING_NAME) == pin) return pads->get_pad(i);
    }
    return nullptr;
}

// The x8/x9 interface's ten data pins, as many as the mode takes, lie in both x4 halves
// of its group, each with a DQS logic block of its own, while the group's logic is made
// for one of them.
TEST(FtkModuleMintInterfaceFit, TorvikX9InterfaceOverBothHalvesOfItsGroupIsPlaced) {
    DESIGN* design = design_create_mint_x9(DEV_FAMILY_TORVIK);
    ASSERT_NE(design, nullptr);
    DEV_DEVICE* device = ftk_test_shared_part_device("TRV44M");
    std::set<int> halves;
    for (int i = 0; i < 10; ++i) {
        const DEV_PAD* pad = assigned_pad(*design, *device, stl_sprintf("mem_dq[%d]", i));
        ASSERT_NE(pad, nullptr) << i;
        halves.insert(pad->get_int_data(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID));
    }
    EXPECT_EQ(halves.size(), 2u);

    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, device);
    compile.set_on("ftk_module_mint_debug");
    ASSERT_TRUE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_TRUE(compile.capture().has_debug_line_containing("FTK_MODULE_MINT: Mode selected = x9"));
    EXPECT_TRUE(compile.capture().has_debug_line_containing("MINT: Created 1 ADDR_CMD CPS cells"));
    EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
    int selects = 0;
    for (const FITCC_PLACED_ATOM& atom : fitcc_fit_report().periphery_placed) {
        if (atom.location.rfind("CLK_PHASE_SELECT:", 0) == 0) ++selects;
    }
    // The data pins of the second x4 half are served from another primitive block
    // location: their leveling-mux path is copied and the periphery placed again.
    EXPECT_EQ(selects, 4);
    EXPECT_TRUE(compile.capture().has_debug_line_containing(
        "FPP duplications detected; performing second FPP placement attempt"));
    EXPECT_EQ(compile.library_objects_left(), 0u);
}

// Torvik I/O registers come in groups "a" and "b" by the x4 half of the x8/x9 group
// (the string of the pad's I/O block); the embedded interface's pads are all "a", the
// other half of its x8/x9 group "b".
TEST(FtkModuleMintInterfaceFit, TorvikPadsCarryTheRegisterGroupOfTheirHalf) {
    for (const char* name : {"TRV44M", "TRV44M-ES"}) {
        SCOPED_TRACE(name);
        FTK_TEST_MINT_DEVICE_FIXTURE f(ftk_test_part_named(name));
        std::unique_ptr<DESIGN> design(design_create_mint(DEV_FAMILY_TORVIK));
        const DEV_PAD* strobe = assigned_pad(*design, *f.dev_device(), "mem_dqs");
        ASSERT_NE(strobe, nullptr);
        std::set<int> interface_pads;
        for (const char* atom : {"mem_dqs", "mem_dq[0]", "mem_dq[1]", "mem_dq[2]", "mem_dq[3]"}) {
            const DEV_PAD* pad = assigned_pad(*design, *f.dev_device(), atom);
            ASSERT_NE(pad, nullptr) << atom;
            EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID), strobe->get_id()) << atom;
            interface_pads.insert(pad->get_id());
        }
        const DEV_PAD_INFO* pads = f.dev_device()->get_pad_info();
        const int other_half = strobe->get_id() + 6;
        int in_b = 0;
        int in_other_half = 0;
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            FPP_LOCATION* location = f.location_of_pad(i);
            ASSERT_NE(location, nullptr) << i;
            std::string group;
            f.mint()->get_string_from_pad(*location, DEV_DIE_INFO_STRING_IO_REGISTER_GROUP, group, true);
            if (group == "ioreg_b") ++in_b;
            if (interface_pads.count(i) != 0) {
                EXPECT_EQ(group, "ioreg_a") << location->name();
            }
            if (pads->get_pad(i)->get_int_data(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID) == other_half) {
                EXPECT_EQ(group, "ioreg_b") << location->name();
                ++in_other_half;
            }
        }
        EXPECT_EQ(in_other_half, 6);
        EXPECT_EQ(in_b * 2, pads->get_number_of_pads());
        EXPECT_TRUE(f.capture().internal_errors().empty());
    }
}

// On Dralen and Mirtel the interface's chains take the PLL's clock through the PHY clock
// buffer behind the PLL's LVDS output: the group is reached from the PLL, forms an
// optimisation group and gets its pin check, and everything is placed.
TEST(FtkModuleMintInterfaceFit, DralenAndMirtelInterfacesFormAnOptimisationGroup) {
    for (const auto& [family, part] : DRALEN_AND_MIRTEL_PARTS) {
        SCOPED_TRACE(part);
        FTK_TEST_COMPILE compile(family, design_create_mint(family), ftk_test_shared_part_device(part));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(compile.capture().has_debug_line_containing("MINT: Identified 1 MEMINT_OP_GROUPs"));
        EXPECT_FALSE(compile.capture().has_debug_line_containing("could not be associated with any FFPLL"));
        EXPECT_TRUE(compile.capture().has_debug_line_containing("\t* Number of I/Os placed into corner I/O banks: 0"));
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        int chains = 0;
        for (const FITCC_PLACED_ATOM& atom : fitcc_fit_report().periphery_placed) {
            if (atom.location.rfind("LDC:", 0) == 0) ++chains;
        }
        EXPECT_EQ(chains, 2);
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

// A DQ_GROUP 36 assignment makes the interface's group an x32/x36 group over two banks:
// its chains are copied for the second bank, the selects rewired, the chains merged and
// those left without fan-out deleted; the core placer's refresh then restores that
// placement as it is.
TEST(FtkModuleMintInterfaceFit, DralenAndMirtelGroupOverTwoBanksFits) {
    for (const auto& [family, part] : DRALEN_AND_MIRTEL_PARTS) {
        SCOPED_TRACE(part);
        DESIGN* design = design_create_mint(family);
        ASSERT_NE(design, nullptr);
        std::vector<std::string> pins = {"mem_dqs"};
        for (int i = 0; i < 8; ++i) pins.push_back(stl_sprintf("mem_dq[%d]", i));
        for (const std::string& pin : pins) {
            design->get_instance_assignments()->set_two_ended_value("mem_dqs", pin.c_str(),
                                                                    static_cast<ACF_VARIABLE_TYPE_ENUM>(817), "36");
        }
        FTK_TEST_COMPILE compile(family, design, ftk_test_shared_part_device(part));
        compile.set_on("ftk_module_mint_debug");
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(compile.capture().has_debug_line_containing("LDC_DUP: Pad "));
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

// The memory-interface parts' corner banks (the left-hand ends of the top and bottom
// edges) are slow, the others fast: the embedded interface on a side bank clocks its
// chains on the fast second-level path and breaks no pin rule; moved onto the corner
// bank below it, the slow path and one corner violation. (The PHY-clock module's bank names are read
// once per process, so the test runs in a process of its own.)
TEST(FtkModuleMintInterfaceFit, TorvikCornerBankIsSlowForThePhyClockAndThePinCheck) {
    const struct {
        const char* name;
        char bank_letter;
        const char* bank;
        int lvl_2;
        int corner_ios;
    } cases[] = {{"side bank", 'A', "2A", CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_FAST, 0},
                 {"corner bank", 'C', "3A", CDB_ATOM_PHY_CLOCK_MUXSEL_VALUE_SLOW, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DESIGN* design = design_create_mint(DEV_FAMILY_TORVIK);
        ASSERT_NE(design, nullptr);
        std::vector<std::pair<std::string, std::string>> moves;
        for (const auto& entry : design->get_location_assignments()) {
            const std::string pin(entry.second.c_str());
            if (pin.rfind("PIN_A", 0) != 0) continue;
            moves.emplace_back(entry.first.c_str(), "PIN_" + std::string(1, c.bank_letter) + pin.substr(5));
        }
        HDB_INSTANCE_NAME_TABLE* names = design->get_netlist()->get_name_table();
        for (const auto& move : moves) {
            design->set_location_assignment(names->find(move.first.c_str()), move.second.c_str());
        }
        // The bank's VCCIO (section 22, variable 542) as the design gives its own bank's.
        design->get_sections()->get_or_create_section(22, c.bank)->set_assignment(
            static_cast<ACF_VARIABLE_TYPE_ENUM>(542), "1.5V");

        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, ftk_test_shared_part_device("TRV44M"));
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_TRUE(fitcc_fit_report().unplaced_by_type.empty());
        const CDB_ATOM_NETLIST* netlist = design->get_netlist();
        const CDB_ATOM_NODE* buffer = netlist->find_node_by_name(names->find("mem:u_mem|phy_clkbuf"));
        ASSERT_NE(buffer, nullptr);
        int lvl_2 = -1;
        EXPECT_TRUE(cga_current_interface()->get_enum_data(buffer, CGA_ENUM_PHY_CLOCK_MUXSEL_LVL_2, &lvl_2));
        EXPECT_EQ(lvl_2, c.lvl_2);
        EXPECT_TRUE(compile.capture().has_debug_line_containing("\t* Number of I/Os placed into corner I/O banks: " +
                                                                 std::to_string(c.corner_ios)));
        EXPECT_EQ(compile.library_objects_left(), 0u);
    }
}

}  // namespace
