// After placement: each memory interface's pins should lie in fast banks of one quadrant.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_memint_op_group.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_module.h"
#include "tests/support/ftk_test_mint_placement.h"
#include "tests/support/ftk_test_module.h"

namespace {

using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;
using STRINGS = std::vector<std::string>;

// The pin's cluster in the region, and its pads on the pad locations of the cluster's.
bool place_pin_with_pads(INTERFACE& t, PLACEMENT& p, const std::string& pin, size_t region) {
    if (!p.place_pin(pin, region)) return false;
    FPP_CELL* cluster = t.cluster(pin);
    const std::vector<FPP_LOCATION*> pad_locs = cluster->location()->children_of_type(t.mint()->IO_PAD);
    for (FPP_CELL* pad : cluster->descendants(t.mint()->IO_PAD)) {
        // Each pad takes the first child pad location of its cluster that is still empty and
        // accepts it; any_of stops at that success, so one pad never holds two locations.
        const bool placed = std::any_of(pad_locs.begin(), pad_locs.end(), [pad](FPP_LOCATION* loc) {
            return loc->get_cells().empty() && pad->place(loc);
        });
        // A pad with nowhere to go is recorded as a test failure and the pin reported unplaced, so
        // the caller's ASSERT_TRUE ends the test.
        if (!placed) {
            ADD_FAILURE() << "no pad location for " << pad->name();
            return false;
        }
    }
    return true;
}

// Initialised from the fixture's device, as the placement utility does for every new device.
FTK_IO_BANK_UTIL& bank_util(INTERFACE& t) {
    FTK_IO_BANK_UTIL& util = *FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
    // The utility is a shared singleton, so it is initialised only on first use and later calls
    // reuse that state.
    if (!util.is_initialized()) util.initalize(t.design()->device());
    return util;
}

const FTK_IO_BANK_INFO* bank_of(INTERFACE& t, FPP_LOCATION* loc) {
    // Two lookups: location to bank, then bank to its info; callers check the result for null
    // before use.
    return bank_util(t).get_bank_info(bank_util(t).get_bank_from_loc(loc));
}

// The interface's DQ group as the one optimisation group; its name.
std::string group_interface(INTERFACE& t) {
    FTK_MEMORY_INTERFACE_OPTIMIZATION_GROUP_MGR& mgr = *t.mint()->m_optimization_group_mgr;
    // Clearing first leaves the DQ group as the only group, so after ids are set the map's first
    // entry is that group, whose name heads the DRC report.
    mgr.cleanup();
    mgr.add_cell_to_group(t.group(), 0, false);
    mgr.set_group_ids();
    return mgr.m_idx_to_group_map.begin()->second.get_name();
}

STRINGS drc_lines(INTERFACE& t) {
    STRINGS lines;
    bool in_check = false;
    // Lines before the first "~~~ DRC Check for " header are skipped; after it only "~~~ DRC"
    // headers and tab-indented detail lines are kept, so other debug lines in between drop out.
    for (const std::string& line : t.capture().debug_texts("FTK")) {
        if (line.rfind("~~~ DRC Check for ", 0) == 0) in_check = true;
        if (in_check && (line.rfind("~~~ DRC", 0) == 0 || line.rfind("\t", 0) == 0)) lines.push_back(line);
    }
    return lines;
}

// The strobe first, then four DQ pins.
const STRINGS PINS = {"dqs", "dq0", "dq1", "dq2", "dq3"};

}  // namespace

TEST(FtkModuleMintPinDrc, OneFastBankIsClean) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    PLACEMENT p(t);
    // Every pin goes to region 0, so all pads share one bank and one quadrant.
    for (const std::string& pin : PINS) ASSERT_TRUE(place_pin_with_pads(t, p, pin, 0));
    const std::string name = group_interface(t);
    const FTK_IO_BANK_INFO* bank = bank_of(t, t.cluster("dq0")->location());
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->m_io_speed, FTK_IO_SPEED_FAST);
    // A clean check returns 0 and prints only the header and the two zero-or-one counts below.
    EXPECT_EQ(t.mint()->do_memif_pin_drc_checks(), 0);
    const STRINGS expected = {"~~~ DRC Check for " + name + " ~~~",
                              "\t* Number of I/Os placed into corner I/O banks: 0",
                              "\t* Number of quadrants used to placed I/Os: 1"};
    EXPECT_EQ(drc_lines(t), expected);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintPinDrc, CornerBanksInTwoQuadrants) {
    // Every bank of the Mirtel part is a slow one.
    INTERFACE t(DEV_FAMILY_MIRTEL);
    ASSERT_TRUE(t.built());
    PLACEMENT p(t);
    // At least two regions are needed to find one whose bank lies in another quadrant than region
    // 0's.
    ASSERT_GE(p.num_regions(), 2u);
    const FTK_IO_BANK_INFO* first = bank_of(t, p.block_location(0));
    ASSERT_NE(first, nullptr);
    // Zero doubles as "not found", as region 0 is the reference; the loop stops at the first
    // region in another quadrant.
    size_t far = 0;
    for (size_t r = 1; r < p.num_regions() && far == 0; ++r) {
        const FTK_IO_BANK_INFO* bank = bank_of(t, p.block_location(r));
        if (bank != nullptr && bank->m_quadrant != first->m_quadrant) far = r;
    }
    ASSERT_NE(far, 0u) << "no region in another quadrant";
    // Only dq3 goes to the far region, so exactly two quadrants are used.
    for (const std::string& pin : PINS) ASSERT_TRUE(place_pin_with_pads(t, p, pin, pin == "dq3" ? far : 0));
    const std::string name = group_interface(t);
    EXPECT_EQ(t.mint()->do_memif_pin_drc_checks(), 2);

    // The lines of one pad: the corner line and its quadrant line.
    const auto pad_lines = [&](const std::string& pin) {
        // The first pad under the pin's cluster stands for the pin; its bank comes from the
        // cluster's location.
        FPP_CELL* pad = t.cluster(pin)->descendants(t.mint()->IO_PAD).front();
        const FTK_IO_BANK_INFO* bank = bank_of(t, t.cluster(pin)->location());
        const std::string where = "\tI/O " + pad->name() + " placed to " + pad->location()->name() + " in bank " +
                                  bank->m_bank_loc->name();
        return STRINGS{where + " -- Corner I/O bank",
                       where + " and quadrant " + FTK_QUADRANT_NAMES[bank->m_quadrant]};
    };
    const STRINGS lines = drc_lines(t);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "~~~ DRC Check for " + name + " ~~~");
    EXPECT_EQ(lines[1], "\t* Number of I/Os placed into corner I/O banks: 5");
    // The strobe's cluster holds both pads of the pair: six pads in all, listed twice.
    const auto quadrants = std::find(lines.begin(), lines.end(), "\t* Number of quadrants used to placed I/Os: 2");
    ASSERT_NE(quadrants, lines.end());
    EXPECT_EQ(quadrants - lines.begin(), 2 + 6);
    EXPECT_EQ(lines.end() - quadrants, 1 + 6);
    for (const char* pin : {"dq0", "dq3"}) {
        const STRINGS own = pad_lines(pin);
        // A pin's corner line must come before the quadrant count and its quadrant line after it.
        EXPECT_NE(std::find(lines.begin(), quadrants, own[0]), quadrants) << own[0];
        EXPECT_NE(std::find(quadrants, lines.end(), own[1]), lines.end()) << own[1];
    }
    // Quadrants in their order: dq3's after dq0's when its quadrant comes later.
    const auto at = [&](const std::string& line) { return std::find(quadrants, lines.end(), line) - lines.begin(); };
    // Quadrant lines follow quadrant order, so dq3's line comes later exactly when its quadrant
    // number is higher than region 0's.
    EXPECT_EQ(at(pad_lines("dq0")[1]) < at(pad_lines("dq3")[1]),
              first->m_quadrant < bank_of(t, t.cluster("dq3")->location())->m_quadrant);
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintPinDrc, NothingWithGroupOptimisationOff) {
    FTK_TEST_MINT_MODULE_FIXTURE f(DEV_FAMILY_DRALEN);
    // With group optimisation off the check neither prints nor counts anything.
    f.compile.set_off("ftk_allow_memint_group_placement_optimization");
    FTK_MODULE_MINT* mint = f.create();
    // Lines logged while creating the module are cleared so that only the check's own output is
    // tested.
    f.compile.capture().clear_debug_lines();
    EXPECT_EQ(mint->do_memif_pin_drc_checks(), 0);
    EXPECT_FALSE(f.compile.capture().has_debug_line_containing("DRC Check"));
    EXPECT_TRUE(f.compile.capture().internal_errors().empty());
}
