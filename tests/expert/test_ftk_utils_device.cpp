/*
 * Tests the pad, device and port-size helpers of the fitter utilities against hand-built pads,
 * compiled catalogue devices and scoped current devices. The pad tests build DEV_PAD objects with
 * chosen boolean data and check that each helper reports a property only when it was set. The
 * device tests set the current family, part and device number through FTK_TEST_SCOPED_DEVICE or
 * FTK_TEST_COMPILE, then query helpers that read that global state. Null or missing inputs are
 * checked through the internal-error text each helper raises.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_io_std_and_supply_tables.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/h/fpp_module_export.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dmgr_utility.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// -1: the property is not valid for the pad.
DEV_PAD make_pad(std::vector<std::pair<DEV_PAD_BOOL_DATA_ENUM, int>> properties) {
    DEV_PAD pad(0);
    for (const auto& [key, value] : properties) {
        // A negative value skips the key, so that property stays unset on the pad. A value of 0
        // sets it false and any other value sets it true.
        if (value >= 0) pad.edit_data().set_bool(key, value != 0);
    }
    return pad;
}

}  // namespace

TEST(FtkUtilsPads, PropertiesReadOnlyWhenValid) {
    // The six ints are the raw inputs to make_pad (-1 unset, 0 false, 1 true). The four bools are
    // the answers the helpers must give.
    struct CASE {
        const char* what;
        int hssi_in, hssi_out, true_diff_in_buffer, diff_in, true_diff_out_buffer, diff_out;
        bool is_hssi_in, is_hssi_out, is_true_diff_in, is_true_diff_out;
    };
    // The last three rows show that a true-differential answer needs both the true buffer and the
    // differential flag at 1. A differential flag of 0 or left unset gives false even with the
    // buffer present. The transceiver rows show that the input and output answers are independent.
    const CASE cases[] = {
        {"no valid properties", -1, -1, -1, -1, -1, -1, false, false, false, false},
        {"transceiver input", 1, 0, -1, -1, -1, -1, true, false, false, false},
        {"transceiver output", -1, 1, -1, -1, -1, -1, false, true, false, false},
        {"true differential input and output", 0, 0, 1, 1, 1, 1, false, false, true, true},
        {"differential without true buffers", -1, -1, 0, 1, 0, 1, false, false, false, false},
        {"true buffers, not differential", -1, -1, 1, 0, 1, 0, false, false, false, false},
        {"true buffers, differential unknown", -1, -1, 1, -1, 1, -1, false, false, false, false},
    };
    for (const CASE& c : cases) {
        DEV_PAD pad = make_pad({{DEV_PAD_BOOL_IS_HSSI_IN, c.hssi_in},
                                {DEV_PAD_BOOL_IS_HSSI_OUT, c.hssi_out},
                                {DEV_PAD_BOOL_HAS_TRUE_DIFF_IN_BUFFER, c.true_diff_in_buffer},
                                {DEV_PAD_BOOL_IS_DIFF_IN, c.diff_in},
                                {DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER, c.true_diff_out_buffer},
                                {DEV_PAD_BOOL_IS_DIFF_OUT, c.diff_out}});
        // get_safe_bool answers false for a property never set, as the first row shows, so it
        // agrees with is_pad_hssi_in on every row.
        EXPECT_EQ(get_safe_bool(&pad, DEV_PAD_BOOL_IS_HSSI_IN), c.is_hssi_in) << c.what;
        EXPECT_EQ(is_pad_hssi_in(&pad), c.is_hssi_in) << c.what;
        EXPECT_EQ(is_pad_hssi_out(&pad), c.is_hssi_out) << c.what;
        EXPECT_EQ(is_pad_true_differential_in(&pad), c.is_true_diff_in) << c.what;
        EXPECT_EQ(is_pad_true_differential_out(&pad), c.is_true_diff_out) << c.what;
    }
    // A null pad is not answered false; it stops on an internal error whose condition mentions the
    // pad.
    FTK_EXPECT_INTERNAL_ERROR(is_pad_hssi_in(nullptr), "pad");
    FTK_EXPECT_INTERNAL_ERROR(is_pad_hssi_out(nullptr), "pad");
}

TEST(FtkUtilsPads, PseudoDifferentialOutputSupportsADifferentialStandard) {
    // No differential flag is set on this standard, so it counts as neither differential nor
    // single-ended.
    DEV_IO_STANDARD_DESC unknown(DEV_IO_STANDARD_LVTTL_3V3, "3.3-V LVTTL");
    DEV_IO_STANDARD_DESC single_ended(DEV_IO_STANDARD_SSTL_15, "SSTL-15");
    single_ended.edit_data().set_bool(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL, false);
    DEV_IO_STANDARD_DESC differential(DEV_IO_STANDARD_DIFF_SSTL_15, "Differential SSTL-15");
    differential.edit_data().set_bool(DEV_IO_STANDARD_DESC_BOOL_IS_DIFFERENTIAL, true);

    // A pad with no I/O standards at all answers false.
    DEV_PAD none(0);
    EXPECT_FALSE(is_pad_pseudo_differential_out(&none));
    DEV_PAD single(1);
    // A null entry, a standard with no flag and one whose flag is false are all passed over. Only
    // adding the differential standard below turns the answer true, so one differential standard
    // in the list is enough.
    single.add_io_standard_desc(nullptr);
    single.add_io_standard_desc(&unknown);
    single.add_io_standard_desc(&single_ended);
    EXPECT_FALSE(is_pad_pseudo_differential_out(&single));
    single.add_io_standard_desc(&differential);
    EXPECT_TRUE(is_pad_pseudo_differential_out(&single));
    FTK_EXPECT_INTERNAL_ERROR(is_pad_pseudo_differential_out(nullptr), "pad");
}

TEST(FtkUtilsPads, CatalogueDevicePadsAnswerFromTheirData) {
    // Every pad of a default part supports a differential standard; all but five of the
    // last bank (JTAG, programming, unbonded and a pseudo-differential pair) are LVDS
    // pair members; Dralen's pairs have true-differential outputs, Mirtel's only inputs.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        // The compile gives the family's default part, whose device supplies the pad table walked
        // below.
        FTK_TEST_COMPILE compile(family);
        const DEV_PAD_INFO* pads = compile.device()->get_pad_info();
        const int count = pads->get_number_of_pads();
        int true_diff_in = 0;
        int true_diff_out = 0;
        int pseudo_diff_out = 0;
        int hssi = 0;
        for (int i = 0; i < count; ++i) {
            DEV_PAD* pad = pads->get_pad(i);
            // Each bool answer adds 0 or 1, so each counter ends as the number of pads for which
            // that helper is true.
            true_diff_in += is_pad_true_differential_in(pad);
            true_diff_out += is_pad_true_differential_out(pad);
            pseudo_diff_out += is_pad_pseudo_differential_out(pad);
            // Input and output transceiver answers are summed into one counter, which must stay
            // zero for both families.
            hssi += is_pad_hssi_in(pad) + is_pad_hssi_out(pad);
        }
        EXPECT_GT(count, 0);
        // These are the five last-bank pads named above, which count for neither true-differential
        // direction.
        const int without_true_buffers = 5;
        EXPECT_EQ(true_diff_in, count - without_true_buffers) << family;
        // Worked example: for a Dralen part with N pads the expected output count is N - 5, and
        // for Mirtel it is 0.
        EXPECT_EQ(true_diff_out, family == DEV_FAMILY_DRALEN ? count - without_true_buffers : 0) << family;
        EXPECT_EQ(pseudo_diff_out, count) << family;
        EXPECT_EQ(hssi, 0) << family;
    }
}

TEST(FtkUtilsDevice, TorvikThirdGenerationEngineeringSample) {
    // The catalogue part ids are cast to DEV_PART_ENUM so they can sit in one table beside
    // DEV_PART_GENERIC.
    const DEV_PART_ENUM es = static_cast<DEV_PART_ENUM>(CATALOGUE_PART_TORVIK_ENGINEERING_SAMPLE);
    const DEV_PART_ENUM production = static_cast<DEV_PART_ENUM>(CATALOGUE_PART_TORVIK_DEFAULT);
    const struct {
        DEV_PART_ENUM part;
        DEV_DEVICE_ENUM device;
        bool expected;
    } cases[] = {
        {es, 334, false}, {es, 335, true},          {es, 344, true},
        {es, 345, false}, {production, 336, false}, {DEV_PART_GENERIC, 336, false},
    };
    for (const auto& c : cases) {
        // The scoped device sets the current family, part and device only for one iteration. It is
        // gone again before the next case.
        FTK_TEST_SCOPED_DEVICE device(DEV_FAMILY_TORVIK, c.part, c.device);
        EXPECT_EQ(is_torvik_g3_es_device(), c.expected) << c.part << " " << c.device;
    }
    // Once no scoped device is left, the helper does not answer false. It stops on the internal
    // error for an unset current device.
    FTK_EXPECT_INTERNAL_ERROR(is_torvik_g3_es_device(), "m_dev_device != NULL");
}

TEST(FtkUtilsDevice, FractionalPllGroupSizePerFamily) {
    const struct {
        DEV_FAMILY_ENUM family;
        int size;
    } cases[] = {{DEV_FAMILY_TORVIK, 2}, {DEV_FAMILY_DRALEN, 2}, {DEV_FAMILY_MIRTEL, 1}};
    for (const auto& c : cases) {
        FTK_TEST_COMPILE compile(c.family);
        // The group size is read only after setup() of each family's compile. Torvik and Dralen
        // answer 2 and Mirtel answers 1.
        compile.setup();
        EXPECT_EQ(ftk_get_f_pll_groups_size(), c.size) << c.family;
    }
}

TEST(FtkUtilsPortSize, LoadTimeSizesAndTheMissingPortError) {
    // Constants and load-time tables that come with the utilities: the phy clock atom has four
    // inputs and four outputs, and the saved pad map and the standard-description table start
    // empty.
    EXPECT_EQ(NUM_PHYCLK_ATOM_INPUTS, 4);
    EXPECT_EQ(NUM_PHYCLK_ATOM_OUTPUTS, 4);
    EXPECT_TRUE(s_saved_idxn_to_pad_mmap.empty());
    EXPECT_EQ(s_io_std_descriptions.size(), 0u);
    EXPECT_EQ(MEM_MAP_FILE_POSTFIX, "db/reconfig_map_");
    EXPECT_EQ(RECONFIG_IP_MAP_RAM_STR, "tk_xrbasic_lif:lif");
    EXPECT_EQ(REGTEST_MODE_STR, "REGTEST_MODE");
    // Types whose enum names carry no family prefix still answer without a current device. The
    // delay-chain control input gives 7 and the Torvik MAC result gives 64.
    EXPECT_EQ(ftk_get_port_size(CDB_DELAY_CHAIN_ENUM, DB_IPORT_DELAYCTRLIN), 7);
    EXPECT_EQ(ftk_get_port_size(CDB_TORVIK_MAC_ENUM, DB_OPORT_RESULTA), 64);

    // Without a device the type has no family.
    FTK_EXPECT_INTERNAL_ERROR(
        ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, DB_OPORT_Q),
        "Illegal input to cut_get_port_size() -> WYSIWYG \"phy_clkbuf\" does not have DB_OUTPUT_PORT_TYPE=\"OPORT_Q\"");
    // The MAX enum values are not real ports, so the message prints their full enum name. A real
    // port's name drops the DB_ prefix, as with OPORT_Q above.
    FTK_EXPECT_INTERNAL_ERROR(ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, DB_MAX_OUTPUT_PORT_TYPE),
                              "Illegal input to cut_get_port_size() -> WYSIWYG \"phy_clkbuf\" does not have "
                              "DB_OUTPUT_PORT_TYPE=\"DB_MAX_OUTPUT_PORT_TYPE\"");
    FTK_EXPECT_INTERNAL_ERROR(ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, DB_MAX_INPUT_PORT_TYPE),
                              "Illegal input to cut_get_port_size() -> WYSIWYG \"phy_clkbuf\" does not have "
                              "DB_INPUT_PORT_TYPE=\"DB_MAX_INPUT_PORT_TYPE\"");
    // From here on Mirtel is current, so the reported WYSIWYG names take its prefix.
    // CDB_DRALEN_FF_ENUM is reported as mirtel_ff and phy_clkbuf as mirtel_phy_clkbuf.
    FTK_TEST_SCOPED_DEVICE device(DEV_FAMILY_MIRTEL, DEV_PART_INVALID, 0);
    FTK_EXPECT_INTERNAL_ERROR(ftk_get_port_size(CDB_DRALEN_FF_ENUM, DB_IPORT_DQSIN),
                              "Illegal input to cut_get_port_size() -> WYSIWYG \"mirtel_ff\" does not have "
                              "DB_INPUT_PORT_TYPE=\"IPORT_DQSIN\"");
    // A port number with no name is printed as IPORT_ followed by its numeric value.
    FTK_EXPECT_INTERNAL_ERROR(ftk_get_port_size(CDB_PHY_CLKBUF_ENUM, static_cast<DB_INPUT_PORT_TYPE>(4001)),
                              "Illegal input to cut_get_port_size() -> WYSIWYG \"mirtel_phy_clkbuf\" does not have "
                              "DB_INPUT_PORT_TYPE=\"IPORT_4001\"");
}

TEST(FtkUtilsLocations, LevelingDelayChainType) {
    FPP_DEVICE fpp_device;
    const FPP_SYMBOL ldc = FPP_SYMBOL::create("LEVELING_DELAY_CHAIN", 0);
    const FPP_SYMBOL ldc_type = FPP_SYMBOL::create("LDC_TYPE", 0);
    const FPP_SYMBOL fast = FPP_SYMBOL::create("LDC_FAST", 0);
    const FPP_SYMBOL slow = FPP_SYMBOL::create("LDC_SLOW", 0);

    FPP_LOCATION* location = FPP_LOCATION::create(&fpp_device);
    location->add_type(ldc);
    // The only shape that gives an answer is one constant LDC_TYPE resource holding one value.
    // That value is what the helper returns.
    location->add_resource(FPP_RESOURCE::create_constant(ldc_type, fast, 1), true);
    EXPECT_EQ(get_leveling_delay_chain_type_from_loc(location), fast);

    FPP_LOCATION* two_values = FPP_LOCATION::create(&fpp_device);
    two_values->add_type(ldc);
    // A single resource holding two values fails the one-value check.
    two_values->add_resource(FPP_RESOURCE::create_constant(ldc_type, {fast, slow}, 1), true);
    FTK_EXPECT_INTERNAL_ERROR(get_leveling_delay_chain_type_from_loc(two_values), "res_values.size() == 1");

    // Adding a second LDC_TYPE resource to the first location fails the one-resource check
    // instead, even though each resource holds one value.
    location->add_resource(FPP_RESOURCE::create_constant(ldc_type, slow, 1), true);
    FTK_EXPECT_INTERNAL_ERROR(get_leveling_delay_chain_type_from_loc(location), "resources.size() == 1");

    // A location without the LEVELING_DELAY_CHAIN type and a null location both fail the same
    // first check, before any resource is looked at.
    FPP_LOCATION* untyped = FPP_LOCATION::create(&fpp_device);
    FTK_EXPECT_INTERNAL_ERROR(get_leveling_delay_chain_type_from_loc(untyped),
                              "ldc_location && ldc_location->type() == LEVELING_DELAY_CHAIN");
    FTK_EXPECT_INTERNAL_ERROR(get_leveling_delay_chain_type_from_loc(nullptr),
                              "ldc_location && ldc_location->type() == LEVELING_DELAY_CHAIN");
}
