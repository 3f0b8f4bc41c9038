// Designs whose soft-CDR receivers need a periphery clock: on parts whose clock network
// has no periphery-clock regions a numbered error names the clock and the part, and the
// memory-interface parts with DPA channels have the regions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <vector>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/design/design.h"
#include "host/design/design_defaults.h"
#include "host/design/design_json.h"
#include "host/design/design_lvds.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Runs the compile and expects it to fail with no internal errors and no library objects left.
// Exactly one 177026 message must appear, and it must name both the clock and the part; clock
// "lvds:u_lvds|rx_cdr~clk" on part "DRL8A" gives "Can't place periphery clock
// lvds:u_lvds|rx_cdr~clk because part DRL8A has no periphery clock regions".
void expect_pclk_parts_refused(FTK_TEST_COMPILE& compile, const std::string& clock, const std::string& part) {
    EXPECT_FALSE(compile.run());
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_EQ(compile.library_objects_left(), 0u);
    const std::vector<MSG_RECORD> refused = compile.capture().records_with_number(177026);
    // This is an ASSERT so that front() is never read from an empty vector.
    ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(compile.capture().texts());
    EXPECT_EQ(refused.front().text,
              "Can't place periphery clock " + clock + " because part " + part + " has no periphery clock regions");
}

}  // namespace

// Both Dralen parts compile the family's LVDS design. Each part must be refused once, by name, for
// the soft-CDR receiver's periphery clock.
TEST(FtkModuleLvdsPclkParts, DralenSoftCdrOnPartsWithoutPeripheryClocks) {
    for (const char* part : {"DRL8A", "DRL8H"}) {
        SCOPED_TRACE(part);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design_create_lvds(DEV_FAMILY_DRALEN),
                                 catalogue_build_device(*catalogue_find_part_by_name(part)));
        expect_pclk_parts_refused(compile, "lvds:u_lvds|rx_cdr~clk", part);
    }
}

// The Torvik default design's soft-CDR receiver with its PLL, its clock and its register,
// without pin locations or bank sections: the memory-interface parts give its periphery
// clock the bottom banks' regions. On the engineering sample the only PLL that reaches
// those banks is a middle one, which the DPA rule never lets clock a soft-CDR receiver.
TEST(FtkModuleLvdsPclkParts, TorvikSoftCdrOnTheMemoryInterfaceParts) {
    // ordered_json keeps the default design's key order when the document is dumped back to text.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(design_default_json_text(DEV_FAMILY_TORVIK));
    // Only atoms with these names are kept; every other atom of the default design is dropped.
    const std::set<std::string> soft_cdr = {"clk",
                                            "clk~input",
                                            "lvds:u_lvds|pll",
                                            "lvds:u_lvds|pll~dpa",
                                            "lvds_cdr_rx",
                                            "lvds_cdr_rx~input",
                                            "lvds:u_lvds|cdr_rx",
                                            "lvds:u_lvds|cdr_clk",
                                            "lvds:u_lvds|cdr_rx_data"};
    nlohmann::ordered_json atoms = nlohmann::ordered_json::array();
    for (nlohmann::ordered_json& atom : json["atoms"]) {
        if (soft_cdr.count(atom.value("name", "")) == 0) continue;
        // Only the clock pin keeps its location, so the fitter chooses every other site.
        if (atom.value("name", "") != "clk") atom.erase("location");
        atoms.push_back(atom);
    }
    json["atoms"] = atoms;
    // Erasing "sections" removes the bank sections from the design.
    json.erase("sections");
    const struct {
        const char* part;
        bool rule;
        bool fits;
    } cases[] = {{"TRV44M", true, true}, {"TRV44M-ES", true, false}, {"TRV44M-ES", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.part) + (c.rule ? "" : " rule off"));
        std::string error;
        // Each case reads a fresh design from the same dumped text.
        DESIGN* design = design_read_json_text(json.dump(), "torvik_soft_cdr.json", &error);
        ASSERT_NE(design, nullptr) << error;
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design, catalogue_build_device(*catalogue_find_part_by_name(c.part)));
        if (!c.rule) compile.set_off("ftk_module_lvds_enable_es_dpa_placement_restriction");
        EXPECT_EQ(compile.run(), c.fits) << ::testing::PrintToString(compile.capture().texts());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        EXPECT_EQ(compile.library_objects_left(), 0u);
        // No case may raise the no-regions error, because these parts do have periphery-clock
        // regions.
        EXPECT_TRUE(compile.capture().records_with_number(177026).empty());
        if (!c.fits) {
            // A refusal must appear as a single 172001 message that names the LVDS module.
            const std::vector<MSG_RECORD> refused = compile.capture().records_with_number(172001);
            ASSERT_EQ(refused.size(), 1u) << ::testing::PrintToString(compile.capture().texts());
            EXPECT_NE(refused.front().text.find("module FTK_MODULE_LVDS refused"), std::string::npos);
            continue;
        }
        const CDB_ATOM_NETLIST* netlist = compile.design()->get_netlist();
        const CDB_ATOM_NODE* clock = netlist->find_node_by_name(netlist->get_name_table()->find("lvds:u_lvds|cdr_clk"));
        ASSERT_NE(clock, nullptr);
        ASSERT_NE(clock->get_location_index(), -1);
        const DYGR_PLACE_INFO* place = compile.device()->get_die_info()->get_dygr_die_info()->get_place_info();
        // The clock's location index is used as a global id to look up its place block. That
        // block's physical implementation must be the periphery-clock clock enable.
        EXPECT_EQ(place->get_place_block(static_cast<DEV_GLOBAL_ID>(clock->get_location_index()))
                      ->get_phys_impl_info()
                      ->get_phys_impl(),
                  DEV_PHYS_IMPL_CLKENA_PCLK);
    }
}
