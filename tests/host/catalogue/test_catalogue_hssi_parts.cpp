// The Dralen and Mirtel transceiver parts: the family's default layout with two strips of
// the families' own form after it, and a hard IP beside the left strip.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_hssi_strip.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// A transceiver part, its family and its channel count over both strips. The tests compare each
// part with its family's default device.
struct HSSI_PART_CASE {
    const char* part;
    DEV_FAMILY_ENUM family;
    int channels;  // both strips
};

const HSSI_PART_CASE s_hssi_part_cases[] = {
    {"DRL8H", DEV_FAMILY_DRALEN, 18},
    {"MRT15H", DEV_FAMILY_MIRTEL, 12},
};

// Builds the named part at the default size. It returns nullptr when the catalogue has no such
// name, so callers can assert instead of dereferencing.
std::unique_ptr<DEV_DEVICE> hssi_part_device(const char* name) {
    const CATALOGUE_PART_DESC* desc = catalogue_find_part_by_name(name);
    if (desc == nullptr) return nullptr;
    return std::unique_ptr<DEV_DEVICE>(catalogue_build_device(*desc));
}

const DYGR_PLACE_INFO* hssi_part_place(const DEV_DEVICE& device) {
    return device.get_die_info()->get_dygr_die_info()->get_place_info();
}

}  // namespace

// For every element kind, the part's first count GIDs must equal the default device's, where count
// is the default's own count. The part may add more blocks of any kind.
TEST(CatalogueHssiParts, TheDefaultLayoutKeepsEveryGid) {
    for (const HSSI_PART_CASE& c : s_hssi_part_cases) {
        SCOPED_TRACE(c.part);
        const std::unique_ptr<DEV_DEVICE> base = ftk_test_default_device(c.family);
        const std::unique_ptr<DEV_DEVICE> device = hssi_part_device(c.part);
        ASSERT_NE(device, nullptr);
        const DYGR_PLACE_INFO* base_place = hssi_part_place(*base);
        const DYGR_PLACE_INFO* place = hssi_part_place(*device);
        // Kind 0 is skipped, and the loop stops before DEV_ELEMENT_MAX.
        for (int kind = 1; kind < DEV_ELEMENT_MAX; ++kind) {
            const DEV_ELEMENT_ENUM element = static_cast<DEV_ELEMENT_ENUM>(kind);
            const int count = base_place->get_num_element(element);
            ASSERT_GE(place->get_num_element(element), count) << kind;
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(place->get_global_id(element, i), base_place->get_global_id(element, i)) << kind;
        }
        // The part has four pads a channel plus eight more. DRL8H, with 18 channels, has 4 * 18 +
        // 8 = 80 more pads than its default; MRT15H has 4 * 12 + 8 = 56 more.
        EXPECT_EQ(device->get_pad_info()->get_number_of_pads(),
                  base->get_pad_info()->get_number_of_pads() + 4 * c.channels + 8);
        const DEV_PART_ENUM part = device->get_basic_info()->get_part_enum();
        // Ties the part's listed pin count to the built package.
        EXPECT_EQ(DEV_PART_MANAGER().get_pin_count_of(part), device->get_pkg_info()->get_number_of_pins());
    }
}

// Checks block counts per strip, the kinds the families' form leaves out, the lone hard IP in
// column 0 and the transceiver pads' pairing.
TEST(CatalogueHssiParts, StripsOfTheFamiliesFormAndAHardIpBesideThem) {
    for (const HSSI_PART_CASE& c : s_hssi_part_cases) {
        SCOPED_TRACE(c.part);
        const std::unique_ptr<DEV_DEVICE> device = hssi_part_device(c.part);
        ASSERT_NE(device, nullptr);
        const DYGR_PLACE_INFO* place = hssi_part_place(*device);
        // One channel block per strip, while the PMA, PCS and SNMM counts equal the channel total
        // over both strips.
        EXPECT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_CHANNEL), 2);
        EXPECT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_PMA_CHANNEL), c.channels);
        EXPECT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_PCS_CHANNEL), c.channels);
        EXPECT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_SNMM_INTERFACE), c.channels);
        EXPECT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_PMA_AUX), 2);
        // Two dividers a strip beside the default layout's own.
        const int layout_dividers =
            hssi_part_place(*ftk_test_default_device(c.family))->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER);
        // The + 4 is two dividers per strip times two strips.
        EXPECT_EQ(place->get_num_element(DEV_ELEMENT_HSSI_REFCLK_DIVIDER), layout_dividers + 4);
        for (DEV_ELEMENT_ENUM absent : {DEV_ELEMENT_LC_PLL, DEV_ELEMENT_HSSI_PMA_TRIPLET, DEV_ELEMENT_HSSI_10G_RX_PCS,
                                        DEV_ELEMENT_HSSI_PMA_TX_ATT, DEV_ELEMENT_HSSI_GEN3_PCIE_HIP})
            EXPECT_EQ(place->get_num_element(absent), 0) << absent;

        ASSERT_EQ(place->get_num_element(DEV_ELEMENT_HD_BXLPE2_HIP_TOP), 1);
        const DEV_GLOBAL_ID hip = place->get_global_id(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, 0);
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
        // The hard IP has neither a parent nor a child in the block hierarchy.
        EXPECT_EQ(hierarchy->get_parent(hip), DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(hierarchy->get_first_child(hip), DEV_ILLEGAL_GLOBAL_ID);
        EXPECT_EQ(place->get_place_block(hip)->get_x(), 0);
        const DEV_DIE_INFO* die = device->get_die_info();
        bool cvp = false;
        EXPECT_TRUE(die->get_bool_data(hip, DEV_DIE_INFO_BOOL_SUPPORTS_CVP, cvp));
        EXPECT_TRUE(cvp);
        std::string reset_pad;
        // The reset pad name from the die info must equal some pad's IC design name; a match on
        // any pad is enough.
        EXPECT_TRUE(die->get_string_data(hip, DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME, reset_pad));
        bool found = false;
        for (int i = 0; i < device->get_pad_info()->get_number_of_pads(); ++i)
            found |= device->get_pad_info()->get_pad(i)->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME) == reset_pad;
        EXPECT_TRUE(found) << reset_pad;

        // Each strip's pads are its own, in pairs of a positive and a negative pad.
        int transceiver_pads = 0;
        const DEV_PAD_INFO* pads = device->get_pad_info();
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            // rfind at position 0 is a prefix test, so only pads whose IC design name starts with
            // GXB are counted.
            if (pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME).rfind("GXB", 0) != 0) continue;
            ++transceiver_pads;
            // Climbs parents from the pad's block until it reaches an HSSI channel or runs out of
            // parents. Running out means the pad is not inside any strip.
            DEV_GLOBAL_ID up = hierarchy->get_parent(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
            while (up != DEV_ILLEGAL_GLOBAL_ID && place->get_place_block(up)->get_element_enum() != DEV_ELEMENT_HSSI_CHANNEL)
                up = hierarchy->get_parent(up);
            EXPECT_NE(up, DEV_ILLEGAL_GLOBAL_ID) << i;
            // The complement's complement must be the pad itself, so the pairing is symmetric.
            const int partner = pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID);
            EXPECT_EQ(pads->get_pad(partner)->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID), pad->get_id());
        }
        // The same 4 * channels + 8 as the pad-count check, so every added pad is a GXB pad.
        EXPECT_EQ(transceiver_pads, 4 * c.channels + 8);
    }
}

TEST(CatalogueHssiParts, EachStackedLeftStripHasAHardIpResetFromItsOwnRunOfPads) {
    for (const HSSI_PART_CASE& c : s_hssi_part_cases) {
        SCOPED_TRACE(c.part);
        const CATALOGUE_PART_DESC& part = *catalogue_find_part_by_name(c.part);
        // At size 4 the layout has 2 * 4 = 8 strips. Even indexes are left strips, which carry the
        // hard IP; odd indexes are right strips without one.
        constexpr int size = 4;
        const DEV_VECTOR<CATALOGUE_HSSI_STRIP_LAYOUT> strips = catalogue_part_hssi_strips(part, size);
        ASSERT_EQ(strips.size(), 2u * size);
        const std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(part, size));
        const DYGR_PLACE_INFO* place = hssi_part_place(*device);
        const DEV_DIE_INFO* die = device->get_die_info();
        const DEV_PAD_INFO* pads = device->get_pad_info();
        // A linear search that returns the first pad whose string under key equals name, or
        // nullptr if none does.
        auto pad_named = [&](const std::string& name, DEV_PAD_STRING_DATA_ENUM key) -> const DEV_PAD* {
            for (int i = 0; i < pads->get_number_of_pads(); ++i)
                if (pads->get_pad(i)->get_string_data(key) == name) return pads->get_pad(i);
            return nullptr;
        };
        // Hard IPs in GID order, bottom up, each at its strip's first row, each reset from
        // the last pad of its run of the first bank.
        ASSERT_EQ(place->get_num_element(DEV_ELEMENT_HD_BXLPE2_HIP_TOP), size);
        for (int k = 0; k < size; ++k) {
            SCOPED_TRACE(k);
            const DEV_GLOBAL_ID hip = place->get_global_id(DEV_ELEMENT_HD_BXLPE2_HIP_TOP, k);
            const CATALOGUE_HSSI_STRIP_LAYOUT& strip = strips[static_cast<size_t>(2 * k)];
            EXPECT_TRUE(strip.hard_ip);
            EXPECT_FALSE(strips[static_cast<size_t>(2 * k + 1)].hard_ip);
            EXPECT_EQ(place->get_place_block(hip)->get_x(), strip.x);
            EXPECT_EQ(place->get_place_block(hip)->get_y(), strip.first_y);
            std::string reset_pad;
            ASSERT_TRUE(die->get_string_data(hip, DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME, reset_pad));
            // Reset pad names step by 12: k = 0 gives A12 and k = 3 gives A48.
            EXPECT_EQ(reset_pad, "A" + std::to_string(12 + 12 * k));
            EXPECT_NE(pad_named(reset_pad, DEV_PAD_STRING_IC_DESIGN_NAME), nullptr);
        }
        // A divider's pin names the clock pad at the divider's row: the first at the strip's
        // first row, the second half way up.
        const struct {
            size_t strip;
            int divider;
            const char* pin;
        } dividers[] = {{0, 0, "PIN_GXB0_1"}, {4, 1, "PIN_GXB4_3"}, {7, 1, "PIN_GXB7_3"}, {7, 2, ""}, {8, 0, ""}};
        for (const auto& d : dividers) {
            SCOPED_TRACE(d.pin);
            const std::string pin = catalogue_hssi_divider_refclk_pin(strips, d.strip, d.divider);
            EXPECT_EQ(pin, d.pin);
            if (pin.empty()) continue;
            const DEV_PAD* pad = pad_named(pin, DEV_PAD_STRING_NAME);
            ASSERT_NE(pad, nullptr);
            EXPECT_TRUE(pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD));
            const DYGR_PLACE_BLOCK* block = place->get_place_block(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
            const CATALOGUE_HSSI_STRIP_LAYOUT& strip = strips[d.strip];
            EXPECT_EQ(block->get_x(), strip.x);
            // The product divider * channels is taken before the halving. A 6-channel strip puts
            // divider 1 at first_y + 3; a 9-channel strip puts it at first_y + 4.
            EXPECT_EQ(block->get_y(), strip.first_y + d.divider * strip.channels / 2);
        }
    }
}
