// The memory-interface parts scaled for benchmarks: sections of the side edges' rows
// stacked between one bottom and one top edge.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/catalogue/catalogue_mint_parts.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"

namespace {

const DYGR_PLACE_INFO* mint_scaled_place(const DEV_DEVICE& device) {
    return device.get_die_info()->get_dygr_die_info()->get_place_info();
}

}  // namespace

TEST(CatalogueMintParts, AScaledPartRepeatsTheSideSectionsWithTheirBlocks) {
    for (const char* name : {"TRV44M", "DRL8M", "MRT15M"}) {
        SCOPED_TRACE(name);
        const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name(name);
        ASSERT_NE(part, nullptr);
        const std::unique_ptr<DEV_DEVICE> base(catalogue_build_device(*part));
        const std::unique_ptr<DEV_DEVICE> scaled(catalogue_build_device(*part, 4));
        const DYGR_PLACE_INFO* base_place = mint_scaled_place(*base);
        const DYGR_PLACE_INFO* place = mint_scaled_place(*scaled);
        EXPECT_EQ(place->get_nx(), base_place->get_nx());
        EXPECT_EQ(place->get_ny(), 4 * base_place->get_ny());
        // A DLL at each corner of every section and, on Dralen and Mirtel, a hard
        // controller and PHY at one.
        for (DEV_ELEMENT_ENUM element : {DEV_ELEMENT_DLL, DEV_ELEMENT_HMCPHY, DEV_ELEMENT_HPHY})
            EXPECT_EQ(place->get_num_element(element), 4 * base_place->get_num_element(element)) << element;
        // The side edges' banks and what they hold grow with the sections, the bottom and
        // top edges' stay.
        for (DEV_ELEMENT_ENUM element : {DEV_ELEMENT_IO_PAD, DEV_ELEMENT_DQS_LOGIC_BLOCK,
                                         DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, DEV_ELEMENT_FFPLL_GROUP,
                                         DEV_ELEMENT_PHY_CLKBUF, DEV_ELEMENT_LAB}) {
            EXPECT_GE(place->get_num_element(element), 2 * base_place->get_num_element(element)) << element;
            EXPECT_LE(place->get_num_element(element), 5 * base_place->get_num_element(element)) << element;
        }
        const DEV_PAD_INFO* pads = scaled->get_pad_info();
        std::set<std::string> names;
        for (int i = 0; i < pads->get_number_of_pads(); ++i)
            names.insert(pads->get_pad(i)->get_string_data(DEV_PAD_STRING_NAME));
        EXPECT_EQ(static_cast<int>(names.size()), pads->get_number_of_pads());
    }
}

TEST(CatalogueMintParts, BanksPastTheTwentySixthNameTheirPinsWithTwoLetters) {
    const struct {
        int bank;
        const char* letters;
    } cases[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}};
    for (const auto& c : cases) EXPECT_EQ(catalogue_mint_bank_letters(c.bank), c.letters) << c.bank;
}
