// Families, parts, the selected device, element descriptions and the location
// translator.
#include <memory>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/dev/dev_family_manager.h"
#include "host/dev/dev_part_manager.h"
#include "host/dev/dloc_translator.h"
#include "host/dev/dmgr_utility.h"
#include "host/dygr/dygr_die_info.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// The manager answers false for values outside its tables instead of raising an error. Both ends
// of the trait range are tried.
TEST(DevFamilyManager, UnknownFamiliesAndTraitsAnswerFalse) {
    const DEV_FAMILY_MANAGER manager;
    EXPECT_FALSE(manager.test_trait_of(static_cast<DEV_FAMILY_ENUM>(9), DEV_FAMILY_TRAIT_HAS_PRE_FITTER_FPP_SUPPORT));
    // A negative trait value and DEV_FAMILY_TRAIT_MAX both answer false. The valid traits lie from
    // zero up to, but not including, the MAX value.
    EXPECT_FALSE(manager.test_trait_of(DEV_FAMILY_TORVIK, static_cast<DEV_FAMILY_TRAIT_ENUM>(-1)));
    EXPECT_FALSE(manager.test_trait_of(DEV_FAMILY_TORVIK, DEV_FAMILY_TRAIT_MAX));
    EXPECT_EQ(manager.find_family_by_name("mirtel"), DEV_FAMILY_MIRTEL);
    // An unknown name gives DEV_FAMILY_INVALID rather than failing.
    EXPECT_EQ(manager.find_family_by_name("nothing"), DEV_FAMILY_INVALID);
    EXPECT_EQ(manager.get_family_name(DEV_FAMILY_DRALEN), "Dralen");

    // set_trait is static, so it changes the table that every manager reads. Even the const
    // manager built before the call sees the new value. Nothing in this test resets it afterwards.
    DEV_FAMILY_MANAGER::set_trait(DEV_FAMILY_MIRTEL, DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK, true);
    EXPECT_TRUE(manager.test_trait_of(DEV_FAMILY_MIRTEL, DEV_FAMILY_TRAIT_HAS_POST_FIT_CLOCK_SKEW_CHECK));
}

TEST(DevPartManager, PartsAndTheirTraits) {
    const DEV_PART_MANAGER manager;
    // The engineering-sample part has a name of its own and carries the trait, while the
    // production part does not.
    const DEV_PART_ENUM es = manager.find_part_by_name("trv44a-es");
    const DEV_PART_ENUM production = manager.find_part_by_name("TRV44A");
    ASSERT_NE(es, DEV_PART_INVALID);
    ASSERT_NE(production, DEV_PART_INVALID);
    EXPECT_TRUE(manager.test_part_trait_of(es, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE));
    EXPECT_FALSE(manager.test_part_trait_of(production, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE));
    // The generic part counts as known but has no engineering-sample trait.
    EXPECT_FALSE(manager.test_part_trait_of(DEV_PART_GENERIC, DEV_PART_TRAIT_IS_ENGINEERING_SAMPLE));
    EXPECT_TRUE(manager.is_known_part(DEV_PART_GENERIC));
    EXPECT_EQ(manager.get_family_of(es), DEV_FAMILY_TORVIK);
    // The production part has 72 pins, the same as the 72 pads the Torvik default device reports
    // in the pad tests.
    EXPECT_EQ(manager.get_pin_count_of(production), 72);
    EXPECT_EQ(manager.get_ddb_package_file_suffix_of(production), "f36");
    // A part number outside the table gets default answers: not known, zero pins and an invalid
    // family, with no internal error.
    const DEV_PART_ENUM unknown = static_cast<DEV_PART_ENUM>(99999);
    EXPECT_FALSE(manager.is_known_part(unknown));
    EXPECT_EQ(manager.get_pin_count_of(unknown), 0);
    EXPECT_EQ(manager.get_family_of(unknown), DEV_FAMILY_INVALID);
}

TEST(DevPartManager, DefiningAPartUnderAnotherPartsNameIsRefused) {
    // The capture collects the internal error raised by the refused definition, so its assertion
    // text can be matched.
    FTK_TEST_CAPTURE capture;
    DEV_PART_RECORD record;
    // Part number 77 is given the name DRL8A, which the Dralen default part already uses. The
    // assertion text shows that a name may be reused only by the part that already holds it.
    record.part = static_cast<DEV_PART_ENUM>(77);
    record.name = "DRL8A";
    FTK_EXPECT_INTERNAL_ERROR(DEV_PART_MANAGER::define_part(record),
                              "same_name == DEV_PART_INVALID || same_name == record.part");
}

TEST(DevDevice, CurrentDeviceIsWhatTheHostSelected) {
    // No device is selected at the start. The test sets the selection back to null at its end, so
    // later tests start from the same state.
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
    auto device = ftk_test_default_device(DEV_FAMILY_DRALEN);
    DMGR_UTILITY::set_current_device(device.get());
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), device.get());
    const DEV_BASIC_INFO* info = device->get_basic_info();
    EXPECT_EQ(info->get_family_enum(), DEV_FAMILY_DRALEN);
    // Looking up the part name through a new manager gives the same name as the device's own
    // get_name.
    EXPECT_EQ(DEV_PART_MANAGER().get_name_of(info->get_part_enum()), "DRL8A");
    EXPECT_EQ(device->get_name(), "DRL8A");
    DMGR_UTILITY::set_current_device(nullptr);
    EXPECT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
}

TEST(DevDevice, ElementDescriptions) {
    auto device = ftk_test_default_device(DEV_FAMILY_TORVIK);
    const DEV_BASIC_INFO* info = device->get_basic_info();
    // The Torvik default part has no HLE description, so the lookup answers null.
    EXPECT_EQ(info->get_element_by_enum(DEV_ELEMENT_HLE), nullptr);
    const DEV_ELEMENT_DESC* io = info->get_element_by_enum(DEV_ELEMENT_IO);
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->get_element_enum(), DEV_ELEMENT_IO);
    EXPECT_TRUE(io->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE));
    EXPECT_EQ(io->get_string_data(DEV_ELEMENT_DESC_STRING_USER_NAME), "I/O");
    EXPECT_EQ(io->get_string_data(DEV_ELEMENT_DESC_STRING_LOC_PREFIX), "IO");
    const DEV_ELEMENT_DESC* dsp = info->get_element_by_enum(DEV_ELEMENT_DSP);
    ASSERT_NE(dsp, nullptr);
    EXPECT_FALSE(dsp->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE));
    // The block count in the DSP description must equal the number of DSP blocks on the placement
    // grid.
    EXPECT_EQ(dsp->get_int_data(DEV_ELEMENT_DESC_INT_NUM_BLOCKS),
              device->get_die_info()->get_dygr_die_info()->get_place_info()->get_num_element(DEV_ELEMENT_DSP));
    // Routing-element types are described too; they have no block count.
    const DEV_ELEMENT_DESC* wire = info->get_element_by_enum(DEV_ELEMENT_CORE_H_WIRE);
    ASSERT_NE(wire, nullptr);
    // The wire's description exists, but its block-count datum is marked not valid.
    EXPECT_FALSE(wire->is_valid_int_enum(DEV_ELEMENT_DESC_INT_NUM_BLOCKS));
}

TEST(DevDevice, DebugNamesOfElementsAndImplementations) {
    EXPECT_STREQ(dev_element_debug_name(DEV_ELEMENT_IO), "IO");
    EXPECT_STREQ(dev_element_debug_name(DEV_ELEMENT_IO_PAD), "IO_PAD");
    // A value with no debug name gives null, unlike the dstr functions, which fall back to a
    // prefixed number.
    EXPECT_EQ(dev_element_debug_name(static_cast<DEV_ELEMENT_ENUM>(1000)), nullptr);
    EXPECT_STREQ(dev_phys_impl_debug_name(DEV_PHYS_IMPL_MLAB), "MLAB");
    // The library reads these by number.
    EXPECT_STREQ(dev_element_debug_name(static_cast<DEV_ELEMENT_ENUM>(294)), "LABC");
    EXPECT_STREQ(dev_element_debug_name(static_cast<DEV_ELEMENT_ENUM>(298)), "TBIOC");
    EXPECT_STREQ(dev_element_debug_name(static_cast<DEV_ELEMENT_ENUM>(850)), "IO_RE");
    EXPECT_EQ(DEV_PAD_BOOL_IS_CLOCK_PAD, 9);
}

TEST(DevLocationTranslator, NamesLocationsOfTheSelectedPart) {
    auto device = ftk_test_default_device(DEV_FAMILY_TORVIK);
    const DEV_PART_ENUM part = device->get_basic_info()->get_part_enum();
    // No translator exists until one is created. Creating one for the generic part still leaves
    // none to get.
    EXPECT_EQ(dloc_get_translator(part), nullptr);
    dloc_create_translator(DEV_PART_GENERIC);
    EXPECT_EQ(dloc_get_translator(DEV_PART_GENERIC), nullptr);
    dloc_create_translator(part);
    const DLOC_TRANSLATOR* translator = dloc_get_translator(part);
    ASSERT_NE(translator, nullptr);

    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    // A LAB at x 1, y 2, sub-location 0; its name below is LAB_X1_Y2_N0.
    const DEV_GLOBAL_ID lab = die->get_place_info()->get_global_id(DEV_ELEMENT_LAB, 1, 2, 0);
    const DEV_GLOBAL_ID pad =
        static_cast<DEV_GLOBAL_ID>(device->get_pad_info()->get_pad(1)->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    std::string name;
    // Nothing is answered while no device of the part is selected.
    EXPECT_FALSE(translator->get_location_name(DEV_ELEMENT_LAB, lab, name, 0, 0));

    DMGR_UTILITY::set_current_device(device.get());
    ASSERT_TRUE(translator->get_location_name(DEV_ELEMENT_LAB, lab, name, 0, 0));
    EXPECT_EQ(name, "LAB_X1_Y2_N0");
    ASSERT_TRUE(translator->get_location_name(DEV_ELEMENT_IO_PAD, pad, name, 0, 0));
    // Pad index 1 is named PIN_A2; on the Dralen default part, pad 0 is PIN_A1.
    EXPECT_EQ(name, "PIN_A2");
    // A DSP type given with a LAB's GID answers false.
    EXPECT_FALSE(translator->get_location_name(DEV_ELEMENT_DSP, lab, name, 0, 0));
    // A nonzero fourth argument also answers false for a LAB that was just named.
    EXPECT_FALSE(translator->get_location_name(DEV_ELEMENT_LAB, lab, name, 1, 0));

    auto other = ftk_test_default_device(DEV_FAMILY_MIRTEL);
    DMGR_UTILITY::set_current_device(other.get());
    // Once a device of another family is selected, the Torvik translator answers false again.
    EXPECT_FALSE(translator->get_location_name(DEV_ELEMENT_LAB, lab, name, 0, 0));
    DMGR_UTILITY::set_current_device(nullptr);
    // Deleting every translator and clearing the selection restores the global state for later
    // tests.
    dloc_delete_translators();
    EXPECT_EQ(dloc_get_translator(part), nullptr);
}

}  // namespace
