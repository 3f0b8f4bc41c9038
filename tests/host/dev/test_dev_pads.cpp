// Pads, banks, package pins and I/O standards as the device database answers for the
// catalogue's default parts.
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/dev/dmgr_utility.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// The Torvik default part has 72 pads with indices 0 to 71. Index -1 and index 72 both give null.
TEST(DevPads, PadsByIndexAndByGlobalIdAgree) {
    auto device = ftk_test_default_device(DEV_FAMILY_TORVIK);
    const DEV_PAD_INFO* pads = device->get_pad_info();
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    ASSERT_EQ(pads->get_number_of_pads(), 72);
    EXPECT_EQ(pads->get_pad(-1), nullptr);
    EXPECT_EQ(pads->get_pad(72), nullptr);
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        ASSERT_NE(pad, nullptr);
        // A pad's id equals its index. Its element GID leads back to the same pad and the same
        // index.
        EXPECT_EQ(pad->get_id(), i);
        ASSERT_TRUE(pad->is_valid_int_enum(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
        const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
        EXPECT_EQ(die->get_element_enum(gid), DEV_ELEMENT_IO_PAD);
        EXPECT_EQ(pads->get_pad_by_global_id(gid), pad);
        EXPECT_EQ(pads->get_pad_id_by_global_id(gid), i);
        // The pad's block sits in a composite I/O block.
        const DEV_GLOBAL_ID parent = die->get_place_info()->get_hierarchy_info()->get_parent(gid);
        EXPECT_EQ(die->get_element_enum(parent), DEV_ELEMENT_IO);
    }
    // A LAB's GID is a valid block but not a pad, so the pad lookups give null and
    // DEV_ILLEGAL_PAD_ID.
    const DEV_GLOBAL_ID not_a_pad = die->get_place_info()->get_global_id(DEV_ELEMENT_LAB, 0);
    EXPECT_EQ(pads->get_pad_by_global_id(not_a_pad), nullptr);
    EXPECT_EQ(pads->get_pad_id_by_global_id(not_a_pad), DEV_ILLEGAL_PAD_ID);
    // DEV_ILLEGAL_GLOBAL_ID itself finds no pad.
    EXPECT_EQ(pads->get_pad_by_global_id(DEV_ILLEGAL_GLOBAL_ID), nullptr);
}

TEST(DevPads, DataByNumberHasValidity) {
    // The capture is needed because the last two checks raise internal errors on purpose.
    FTK_TEST_CAPTURE capture;
    auto device = ftk_test_default_device(DEV_FAMILY_DRALEN);
    const DEV_PAD* pad = device->get_pad_info()->get_pad(0);
    // Validity and value are separate. The HSSI-input flag is valid here yet false.
    EXPECT_TRUE(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_BONDED));
    EXPECT_TRUE(pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED));
    EXPECT_TRUE(pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_HSSI_IN));
    EXPECT_FALSE(pad->get_bool_data(DEV_PAD_BOOL_IS_HSSI_IN));
    // The pad name carries the PIN_ prefix; the IC design name is the bare location A1.
    EXPECT_EQ(pad->get_string_data(DEV_PAD_STRING_NAME), "PIN_A1");
    EXPECT_EQ(pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME), "A1");
    EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID), 0);
    EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_IO_SPEED_CLASS), 2);
    // The default parts have no transceivers: the channel id is not valid, and reading
    // it anyway is a broken invariant.
    EXPECT_FALSE(pad->is_valid_int_enum(DEV_PAD_INT_HSSI_CHANNEL_ID));
    // The message names the missing datum by its enum number, as the cast value 200 in the next
    // check shows. Renumbering DEV_PAD_INT_HSSI_CHANNEL_ID would therefore change the expected
    // text.
    FTK_EXPECT_INTERNAL_ERROR(pad->get_int_data(DEV_PAD_INT_HSSI_CHANNEL_ID), "Device data has no integer datum 26");
    FTK_EXPECT_INTERNAL_ERROR(pad->get_bool_data(static_cast<DEV_PAD_BOOL_DATA_ENUM>(200)),
                              "Device data has no boolean datum 200");
}

TEST(DevPads, DifferentialPairsAreMutualAndFollowTheFamily) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        bool true_differential_outputs;
    };
    for (const CASE& c :
         {CASE{DEV_FAMILY_TORVIK, true}, CASE{DEV_FAMILY_DRALEN, true}, CASE{DEV_FAMILY_MIRTEL, false}}) {
        SCOPED_TRACE(c.family);
        auto device = ftk_test_default_device(c.family);
        const DEV_PAD_INFO* pads = device->get_pad_info();
        // Banks are numbered from zero, so the last bank's id is the bank count minus one.
        const int last_bank = pads->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT) - 1;
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            // The complement id is a pad index, and the partner must point back to i. This pairing
            // check runs for the last bank too, before the skip below.
            const DEV_PAD* partner = pads->get_pad(pad->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID));
            ASSERT_NE(partner, nullptr);
            EXPECT_EQ(partner->get_int_data(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID), i);
            // The special pads of the last bank are checked on their own.
            if (pad->get_int_data(DEV_PAD_INT_IO_BANK_ID) == last_bank) continue;
            // Exactly one pad of each pair is the positive side, and both pads sit in the same
            // bank.
            EXPECT_NE(pad->get_bool_data(DEV_PAD_BOOL_IS_LVDS_POS), partner->get_bool_data(DEV_PAD_BOOL_IS_LVDS_POS));
            EXPECT_EQ(pad->get_int_data(DEV_PAD_INT_IO_BANK_ID), partner->get_int_data(DEV_PAD_INT_IO_BANK_ID));
            // Every pad outside the last bank has a differential input with a true buffer.
            EXPECT_TRUE(pad->get_bool_data(DEV_PAD_BOOL_IS_DIFF_IN) &&
                        pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER));
            // True differential outputs depend on the family: Torvik and Dralen have them, Mirtel
            // does not.
            EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_DIFF_OUT) &&
                          pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER),
                      c.true_differential_outputs);
        }
    }
}

TEST(DevPads, BanksAndPackagePins) {
    auto device = ftk_test_default_device(DEV_FAMILY_MIRTEL);
    const DEV_PAD_INFO* pads = device->get_pad_info();
    const DEV_PKG_INFO* pkg = device->get_pkg_info();
    ASSERT_TRUE(pads->is_valid_int_enum(DEV_PAD_INFO_INT_IO_BANK_COUNT));
    ASSERT_TRUE(pads->is_valid_vec_string_enum(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES));
    EXPECT_EQ(pads->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT), 4);
    const DEV_STRING_VECTOR& names = pads->get_vec_string_data(DEV_PAD_INFO_VEC_STRING_IOBANK_NAMES);
    // The Mirtel default part has four banks named B1 to B4, in bank-id order.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.end()), (std::vector<std::string>{"B1", "B2", "B3", "B4"}));

    // Each pad maps to one package pin, so the pin and pad counts match.
    ASSERT_EQ(pkg->get_number_of_pins(), pads->get_number_of_pads());
    int pads_in_bank[4] = {};
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        const int pin = pad->get_int_data(DEV_PAD_INT_PACKAGE_PIN_INDEX);
        const int bank = pad->get_int_data(DEV_PAD_INT_IO_BANK_ID);
        ++pads_in_bank[bank];
        // The pin's name equals the pad's IC design name, which ties the package table to the pad
        // table.
        EXPECT_EQ(pkg->get_pin_string_data(pin, DEV_PIN_STRING_NAME),
                  pad->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME));
        ASSERT_TRUE(pkg->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_HAS_VCCPD_GROUP));
        // The VCCPD group names its bank after five characters; the pins of every other
        // bank also list it.
        EXPECT_EQ(pkg->get_pin_string_data(pin, DEV_PIN_STRING_VCCPD_GROUP).substr(5), names[bank]);
        // Only pins in even bank ids have the bank-id list, and it holds just their own bank. For
        // example, bank id 1 (B2) has no list.
        ASSERT_EQ(pkg->is_valid_pin_vec_int_enum(pin, DEV_PIN_VEC_INT_BANK_IDS), bank % 2 == 0);
        if (bank % 2 == 0) {
            EXPECT_EQ(pkg->get_pin_vec_int_data(pin, DEV_PIN_VEC_INT_BANK_IDS), DEV_INT_VECTOR{bank});
        }
        EXPECT_FALSE(pkg->is_valid_pin_bool_enum(pin, DEV_PIN_BOOL_IS_RESTRICTED));
    }
    // The 48 Mirtel pads divide evenly, twelve to each of the four banks.
    for (int count : pads_in_bank) EXPECT_EQ(count, 12);
    // Pin -1 and the pin one past the last are both not valid, rather than read out of range.
    EXPECT_FALSE(pkg->is_valid_pin_bool_enum(-1, DEV_PIN_BOOL_HAS_VCCPD_GROUP));
    EXPECT_FALSE(pkg->is_valid_pin_int_enum(pkg->get_number_of_pins(), DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID));
}

TEST(DevPads, IoStandardDescriptions) {
    auto device = ftk_test_default_device(DEV_FAMILY_TORVIK);
    const DEV_PAD_INFO* pads = device->get_pad_info();
    const DEV_IO_STANDARD_DESC* lvds = pads->get_default_desc_for_io_standard(DEV_IO_STANDARD_LVDS);
    const DEV_IO_STANDARD_DESC* sstl = pads->get_default_desc_for_io_standard(DEV_IO_STANDARD_SSTL_15);
    ASSERT_NE(lvds, nullptr);
    ASSERT_NE(sstl, nullptr);
    // Torvik has no default description for 2.5-V LVCMOS, so the lookup gives null.
    EXPECT_EQ(pads->get_default_desc_for_io_standard(DEV_IO_STANDARD_LVCMOS_2V5), nullptr);
    EXPECT_TRUE(lvds->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL));
    EXPECT_FALSE(sstl->get_bool_data(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL));
    // Named by the standard's user text, with the supply and reference voltages.
    EXPECT_EQ(sstl->get_name(), "SSTL-15");
    EXPECT_EQ(sstl->get_voltage_enum(), DEV_VOLTAGE_1V5);
    EXPECT_EQ(sstl->get_vref_voltage_enum(), DEV_VOLTAGE_0V75);
    // SSTL-15 has a supply and a reference voltage but no VIO voltage. LVDS has a 2.5-V supply and
    // no reference.
    EXPECT_EQ(sstl->get_vio_voltage_enum(), DEV_VOLTAGE_INVALID);
    EXPECT_EQ(lvds->get_voltage_enum(), DEV_VOLTAGE_2V5);
    EXPECT_EQ(lvds->get_vref_voltage_enum(), DEV_VOLTAGE_INVALID);
    const DEV_IO_STANDARD_DESC_VECTOR& descs = pads->get_pad(0)->get_io_standard_descs();
    // No Torvik bank can power 3.3-V LVTTL (its VCCPD stops at 3.0 V), so no pad offers it.
    ASSERT_EQ(descs.size(), 3u);
    for (const DEV_IO_STANDARD_DESC* desc : descs) EXPECT_NE(desc->get_io_standard(), DEV_IO_STANDARD_LVTTL_3V3);
    // The third description of pad 0 is the same object as the default LVDS description, so pads
    // share descriptions by pointer.
    EXPECT_EQ(descs[2], lvds);
}

TEST(DevPads, SizeScalesPadsPerBank) {
    // Size 3 keeps four banks but triples the pads in each: 4 × 12 × 3 = 144 pads and 144 package
    // pins.
    auto device = ftk_test_default_device(DEV_FAMILY_DRALEN, 3);
    EXPECT_EQ(device->get_pad_info()->get_number_of_pads(), 4 * 12 * 3);
    EXPECT_EQ(device->get_pad_info()->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT), 4);
    EXPECT_EQ(device->get_pkg_info()->get_number_of_pins(), 4 * 12 * 3);
    // Each run of a bank's twelve pads starts with a dedicated clock pin.
    for (int j = 0; j < 12 * 3; ++j) {
        // Pads 36 to 71 are the second bank's 36 pads. Only j = 0, 12 and 24, which are pads 36,
        // 48 and 60, are dedicated clock inputs.
        const DEV_PAD* pad = device->get_pad_info()->get_pad(12 * 3 + j);
        EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT), j % 12 == 0) << j;
    }
}

// The last bank of every default part holds one pad of each special kind; every bonded
// pad is general purpose or dedicated to JTAG or programming.
TEST(DevPads, LastBankHoldsTheSpecialPads) {
    struct ROLE {
        int index_in_bank;
        DEV_PAD_BOOL_DATA_ENUM flag;
        bool gpio;
    };
    // Each role gives a pad's index within the last bank, the flag it must carry, and whether it
    // is also general purpose.
    const ROLE roles[] = {
        {2, DEV_PAD_BOOL_IS_JTAG_PAD, false},
        {3, DEV_PAD_BOOL_IS_PROGRAMMING_PAD, false},
        {4, DEV_PAD_BOOL_IS_DUAL_PURPOSE_PROGRAMMING_PAD, true},
        {5, DEV_PAD_BOOL_IS_OCT_RZQ_PAD, true},
    };
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        auto device = ftk_test_default_device(family);
        const DEV_PAD_INFO* pads = device->get_pad_info();
        // At size 1 the last bank is the final twelve pads. For 72 pads it starts at index 60.
        const int first = pads->get_number_of_pads() - 12;
        for (const ROLE& role : roles) {
            const DEV_PAD* pad = pads->get_pad(first + role.index_in_bank);
            EXPECT_TRUE(pad->get_bool_data(role.flag));
            EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_GPIO), role.gpio);
        }
        // The pad at index 6 of the last bank is unbonded and not the positive side of a pair.
        EXPECT_FALSE(pads->get_pad(first + 6)->get_bool_data(DEV_PAD_BOOL_IS_BONDED));
        EXPECT_FALSE(pads->get_pad(first + 6)->get_bool_data(DEV_PAD_BOOL_IS_LVDS_POS));
        // A pair with neither true differential buffer but a differential standard; on
        // Dralen and Mirtel a differential output still, for an LVDS transmitter.
        const DEV_PAD* pseudo = pads->get_pad(first + 8);
        EXPECT_TRUE(pseudo->get_bool_data(DEV_PAD_BOOL_IS_LVDS_POS));
        EXPECT_FALSE(pseudo->get_bool_data(DEV_PAD_BOOL_IS_DIFF_IN));
        EXPECT_EQ(pseudo->get_bool_data(DEV_PAD_BOOL_IS_DIFF_OUT), family != DEV_FAMILY_TORVIK);
        EXPECT_FALSE(pseudo->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER));
        // The pseudo-differential pad offers two standards on Torvik and three on Dralen and
        // Mirtel.
        EXPECT_EQ(pseudo->get_io_standard_descs().size(), family == DEV_FAMILY_TORVIK ? 2u : 3u);
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            // Unbonded pads are skipped. Each bonded pad must be general purpose, JTAG or
            // programming.
            if (!pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED)) continue;
            EXPECT_TRUE(pad->get_bool_data(DEV_PAD_BOOL_IS_GPIO) || pad->get_bool_data(DEV_PAD_BOOL_IS_JTAG_PAD) ||
                        pad->get_bool_data(DEV_PAD_BOOL_IS_PROGRAMMING_PAD))
                << i;
        }
    }
}

}  // namespace

// User strings are the readable text, and debug strings are the identifier form. A value with no
// text falls back to the enum prefix and its number, as DEV_VOLTAGE_INVALID gives DEV_VOLTAGE_0
// and I/O standard 93 gives DEV_IO_STANDARD_93.
TEST(DevPads, EnumerationTexts) {
    EXPECT_EQ(dstr_get_user_string(DEV_VOLTAGE_2V5), "2.5V");
    EXPECT_EQ(dstr_get_user_string(static_cast<DEV_VOLTAGE_ENUM>(31)), "0.65V");
    EXPECT_EQ(dstr_get_user_string(DEV_VOLTAGE_INVALID), "DEV_VOLTAGE_0");
    EXPECT_EQ(dstr_get_debug_string(DEV_IO_STANDARD_LVTTL_3V3), "LVTTL_3V3");
    EXPECT_EQ(dstr_get_user_string(DEV_IO_STANDARD_LVTTL_3V3), "3.3-V LVTTL");
    EXPECT_EQ(dstr_get_user_string(static_cast<DEV_IO_STANDARD_ENUM>(92)), "SSTL-2");
    EXPECT_EQ(dstr_get_debug_string(static_cast<DEV_IO_STANDARD_ENUM>(93)), "DEV_IO_STANDARD_93");
    EXPECT_EQ(dstr_get_user_string(DEV_PHYS_IMPL_IO_OE_FF), "IO_OE_FF");
    EXPECT_EQ(dstr_get_debug_string(DEV_ELEMENT_IO_CLOCK_DIVIDER), "IO_CLOCK_DIVIDER");
    EXPECT_EQ(dstr_get_debug_string(DEV_ELEMENT_IO_CONFIG), "IO_CONFIG");
    EXPECT_EQ(dstr_get_debug_string(DEV_ELEMENT_DQS_CONFIG), "DQS_CONFIG");
}

TEST(DevPads, EveryBankHasADedicatedClockPinAndOnePinFeedsBackToAPll) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        auto device = ftk_test_default_device(family);
        const DEV_PAD_INFO* pads = device->get_pad_info();
        std::map<int, int> first_pad_of_bank;
        // Walking from the highest index down lets lower indices overwrite higher ones, so each
        // bank's entry ends at its smallest pad index.
        for (int i = pads->get_number_of_pads() - 1; i >= 0; --i)
            first_pad_of_bank[pads->get_pad(i)->get_int_data(DEV_PAD_INT_IO_BANK_ID)] = i;
        int feedback_pins = 0;
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            // True only for the first pad of the pad's own bank.
            const bool first = first_pad_of_bank[pad->get_int_data(DEV_PAD_INT_IO_BANK_ID)] == i;
            for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_CLOCK_PAD, DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT,
                                               DEV_PAD_BOOL_IS_FEEDBACKIN_PAD})
                ASSERT_TRUE(pad->is_valid_bool_enum(key));
            // The clock-pad and dedicated-clock-input flags are set on the first pad of each bank
            // and on no other pad.
            EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_CLOCK_PAD), first) << i;
            EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT), first) << i;
            if (!pad->get_bool_data(DEV_PAD_BOOL_IS_FEEDBACKIN_PAD)) continue;
            ++feedback_pins;
            // The feedback pin must be both the first pad of its bank and bonded.
            EXPECT_TRUE(first && pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED)) << i;
        }
        // Each default part has exactly one feedback pin.
        EXPECT_EQ(feedback_pins, 1);
    }
}
