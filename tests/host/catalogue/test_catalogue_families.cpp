// The default parts of the three families: where their traits make them differ, how
// the size parameter scales them, and the summary the driver prints.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_summary.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_part_manager.h"
#include "host/dygr/dygr_die_info.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// Walks every per-element index of the kind, maps it to a global id and compares that block's
// physical implementation with impl. It returns 0 when the device has no block of that kind.
int count_blocks_with_impl(const DEV_DEVICE& device, DEV_ELEMENT_ENUM element, DEV_PHYS_IMPL_ENUM impl) {
    const DYGR_PLACE_INFO* place = device.get_die_info()->get_dygr_die_info()->get_place_info();
    int count = 0;
    for (int i = 0; i < place->get_num_element(element); ++i) {
        // The comparison's bool adds 0 or 1 to the count.
        count +=
            place->get_place_block(place->get_global_id(element, i))->get_phys_impl_info()->get_phys_impl() == impl;
    }
    return count;
}

// Each row holds a trait and its expected value on Torvik, Dralen and Mirtel. The trace names the
// trait, so a changed trait table shows which trait and which family failed.
TEST(CatalogueFamilies, TraitsDifferByFamily) {
    struct CASE {
        DEV_FAMILY_TRAIT_ENUM trait;
        bool torvik, dralen, mirtel;
    };
    // Technology migration support is off in all three families and pre-fitter FPP support is on
    // in all three. The remaining rows split the families.
    const CASE cases[] = {
        {DEV_FAMILY_TRAIT_HAS_SIGNAL_ROUTING_DEBUG, true, false, false},
        {DEV_FAMILY_TRAIT_HAS_TECHNOLOGY_MIGRATION_SUPPORT, false, false, false},
        {DEV_FAMILY_TRAIT_HAS_VPR_IO_MOVES, true, true, false},
        {DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK, true, false, false},
        {DEV_FAMILY_TRAIT_HAS_PLL_DELAY_CHAIN_TIMING, true, true, false},
        {DEV_FAMILY_TRAIT_HAS_LUT_RAM, true, true, false},
        {DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT, true, true, true},
        {DEV_FAMILY_TRAIT_SKIPS_ECO_PREFIT_LCELL_CHECK, false, true, true},
    };
    const DEV_FAMILY_MANAGER manager;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.trait);
        EXPECT_EQ(manager.test_trait_of(DEV_FAMILY_TORVIK, c.trait), c.torvik);
        EXPECT_EQ(manager.test_trait_of(DEV_FAMILY_DRALEN, c.trait), c.dralen);
        EXPECT_EQ(manager.test_trait_of(DEV_FAMILY_MIRTEL, c.trait), c.mirtel);
    }
}

TEST(CatalogueFamilies, MemoryLabsExistExactlyWhereTheFamilyHasLutRam) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        auto device = ftk_test_default_device(family);
        // The trait decides whether MLABs must exist. Plain LABs must exist in every family
        // regardless.
        const bool lut_ram = DEV_FAMILY_MANAGER().test_trait_of(family, DEV_FAMILY_TRAIT_HAS_LUT_RAM);
        // The > 0 turns the count into a bool, so a family without LUT RAM fails on a single MLAB
        // and one with LUT RAM fails on none.
        EXPECT_EQ(count_blocks_with_impl(*device, DEV_ELEMENT_LAB, DEV_PHYS_IMPL_MLAB) > 0, lut_ram);
        EXPECT_GT(count_blocks_with_impl(*device, DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB), 0);
    }
}

TEST(CatalogueFamilies, DefaultPartsAreTheFamiliesOwnParts) {
    // Every described family's default device must report that family and that device, and its
    // part must belong to the family.
    for (const CATALOGUE_FAMILY_DESC& family : catalogue_families()) {
        SCOPED_TRACE(family.name);
        auto device = ftk_test_default_device(family.family);
        const DEV_BASIC_INFO* info = device->get_basic_info();
        EXPECT_EQ(info->get_family_enum(), family.family);
        EXPECT_EQ(info->get_device_enum(), family.device);
        const DEV_PART_MANAGER parts;
        EXPECT_EQ(parts.get_family_of(info->get_part_enum()), family.family);
        // Ties the part manager's pin count for the part to the built package's pin count.
        EXPECT_EQ(parts.get_pin_count_of(info->get_part_enum()), device->get_pkg_info()->get_number_of_pins());
        EXPECT_FALSE(parts.test_part_trait_of(info->get_part_enum(), DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE));
        // Every default part has what the modules model: pads, a PLL, a RAM, a DSP block,
        // LABs and clock buffers.
        const DYGR_PLACE_INFO* place = device->get_die_info()->get_dygr_die_info()->get_place_info();
        // A zero count of any of these kinds fails, and the streamed element shows which one.
        for (DEV_ELEMENT_ENUM element : {DEV_ELEMENT_IO, DEV_ELEMENT_FRACTIONAL_PLL, DEV_ELEMENT_M10K, DEV_ELEMENT_DSP,
                                         DEV_ELEMENT_LAB, DEV_ELEMENT_CLKENA}) {
            EXPECT_GT(place->get_num_element(element), 0) << element;
        }
    }
    // The engineering-sample part builds the same die under its own part.
    const CATALOGUE_PART_DESC* es = catalogue_find_part_by_name("TRV44A-ES");
    // A missing ES part stops the test before the descriptor is dereferenced.
    ASSERT_NE(es, nullptr);
    std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*es));
    const DEV_PART_ENUM part = device->get_basic_info()->get_part_enum();
    EXPECT_TRUE(DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE));
    EXPECT_GE(device->get_basic_info()->get_device_enum(), 335);
    EXPECT_LE(device->get_basic_info()->get_device_enum(), 344);
}

// Builds each family's default device at size 1 and at size 3 and compares their summaries.
TEST(CatalogueFamilies, SizeScalesPadsAndBlocks) {
    // Each further run of a bank's pads has the side PLL groups again and, on Torvik, a
    // periphery clock buffer in each of its two LVDS banks; the global buffers stay.
    const struct {
        DEV_FAMILY_ENUM family;
        int side_pll_groups;
        int lvds_banks;
    } cases[] = {{DEV_FAMILY_TORVIK, 6, 2}, {DEV_FAMILY_MIRTEL, 1, 0}};
    for (const auto& c : cases) {
        const DEV_FAMILY_ENUM family = c.family;
        SCOPED_TRACE(family);
        const CATALOGUE_SUMMARY one = catalogue_summarize(*ftk_test_default_device(family, 1));
        const CATALOGUE_SUMMARY three = catalogue_summarize(*ftk_test_default_device(family, 3));
        EXPECT_EQ(three.pads, 3 * one.pads);
        EXPECT_EQ(three.pins, 3 * one.pins);
        // The bank count stays fixed while pads and pins triple, so each bank must hold three
        // times its pads.
        EXPECT_EQ(three.banks, one.banks);
        // Three times the rows, as many columns: the core grows as the pads do.
        auto count = [](const CATALOGUE_SUMMARY& s, const char* name) {
            for (const auto& entry : s.blocks_by_element) {
                if (entry.first == name) return entry.second;
            }
            return 0;
        };
        EXPECT_EQ(count(three, "LAB"), 3 * count(one, "LAB"));
        EXPECT_EQ(count(three, "M10K"), 3 * count(one, "M10K"));
        EXPECT_EQ(count(three, "CLKENA"), count(one, "CLKENA") + 2 * c.lvds_banks);
        EXPECT_EQ(count(three, "FFPLL_GROUP"), count(one, "FFPLL_GROUP") + 2 * c.side_pll_groups);
        // Routing only has to more than double; the test does not require an exact tripling.
        EXPECT_GT(three.routing_elements, 2 * one.routing_elements);
    }
}

TEST(CatalogueFamilies, SummaryCountsWhatTheDeviceHolds) {
    // Mirtel's default part at the default size, checked against fixed numbers.
    const CATALOGUE_SUMMARY summary = catalogue_summarize(*ftk_test_default_device(DEV_FAMILY_MIRTEL));
    EXPECT_EQ(summary.device_name, "MRT15A");
    EXPECT_EQ(summary.family_name, "Mirtel");
    EXPECT_EQ(summary.pads, 48);
    // One pad of the last bank is unbonded.
    EXPECT_EQ(summary.bonded_pads, 47);
    EXPECT_EQ(summary.banks, 4);
    EXPECT_EQ(summary.pins, 48);
    int blocks = 0;
    for (const auto& entry : summary.blocks_by_element) blocks += entry.second;
    // The total is checked against the sum of its per-element breakdown rather than a fixed value,
    // so totals and breakdowns must agree.
    EXPECT_EQ(blocks, summary.blocks);
    int routing_elements = 0;
    for (const auto& entry : summary.routing_elements_by_element) routing_elements += entry.second;
    EXPECT_EQ(routing_elements, summary.routing_elements);
    // Global, four quadrants, four spine-clock and sixteen row-clock regions.
    EXPECT_EQ(summary.clock_regions, 25);

    const std::string text = catalogue_format_summary(summary);
    // Only the first line is compared in full; the other lines are checked by substring.
    EXPECT_EQ(text.substr(0, text.find('\n')), "Device MRT15A: family Mirtel (15), die 60, grid 7 x 14");
    EXPECT_NE(text.find("  pads 48 (47 bonded), banks 4, package pins 48\n"), std::string::npos);
    EXPECT_NE(text.find("LAB 36"), std::string::npos);
}

}  // namespace

// Each family's default device must have exactly one calibration block, on the tile of its only
// RZQ pad. It must also have a set count of logic blocks, each on an I/O tile of its own bank.
TEST(CatalogueFamilies, TerminationBlocksBesideTheRzqPadAndOnTheIoTilesOrBanks) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        int logic_blocks;
    };
    // Torvik: one logic block per I/O tile (two pads); Dralen and Mirtel: one per bank.
    for (const CASE& c : {CASE{DEV_FAMILY_TORVIK, 36}, CASE{DEV_FAMILY_DRALEN, 4}, CASE{DEV_FAMILY_MIRTEL, 4}}) {
        SCOPED_TRACE(c.family);
        auto device = ftk_test_default_device(c.family);
        const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
        const DYGR_PLACE_INFO* place = die->get_place_info();
        const DEV_PAD_INFO* pads = device->get_pad_info();
        ASSERT_EQ(place->get_num_element(DEV_ELEMENT_OCT_CAL_BLOCK), 1);
        const DYGR_PLACE_BLOCK* cal = place->get_place_block(place->get_global_id(DEV_ELEMENT_OCT_CAL_BLOCK, 0));
        int rzq_pads = 0;
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            if (!pad->get_bool_data(DEV_PAD_BOOL_IS_OCT_RZQ_PAD)) continue;
            ++rzq_pads;
            // The pad's element global id leads to the block whose tile the calibration block must
            // share.
            const DYGR_PLACE_BLOCK* block = place->get_place_block(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
            EXPECT_EQ(cal->get_x(), block->get_x());
            EXPECT_EQ(cal->get_y(), block->get_y());
        }
        EXPECT_EQ(rzq_pads, 1);

        ASSERT_EQ(place->get_num_element(DEV_ELEMENT_OCT_LOGIC_BLOCK), c.logic_blocks);
        std::set<int> banks;
        for (int i = 0; i < c.logic_blocks; ++i) {
            const DEV_GLOBAL_ID gid = place->get_global_id(DEV_ELEMENT_OCT_LOGIC_BLOCK, i);
            const DYGR_PLACE_BLOCK* block = place->get_place_block(gid);
            // The two lookups start from different values, -1 and -2, so an output left unwritten
            // cannot make the banks compare equal. Only the first lookup is asserted.
            int bank = -1;
            ASSERT_TRUE(die->get_int_data(gid, DEV_DIE_INFO_INT_IO_BANK_ID, bank));
            banks.insert(bank);
            // On an I/O tile of its own bank.
            const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, block->get_x(), block->get_y(), 0);
            ASSERT_NE(io, DEV_ILLEGAL_GLOBAL_ID);
            int io_bank = -2;
            die->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, io_bank);
            EXPECT_EQ(io_bank, bank);
        }
        // Distinct banks must equal the bank count, so every bank holds at least one logic block.
        EXPECT_EQ(static_cast<int>(banks.size()), pads->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT));
    }
}
