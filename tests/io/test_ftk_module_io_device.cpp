// The I/O module's device model on the fixture device: banks, VCCPD groups, clusters
// with their pad roles, the block locations below them and the voltage resources.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "host/dev/dev_pad_info.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Builds the symbol a voltage resource uses for its values from the voltage's user string, so
// expected value lists can be compared directly with `values()`.
FPP_SYMBOL volt(DEV_VOLTAGE_ENUM voltage) { return ftk_test_symbol(dstr_get_user_string(voltage)); }

// Looks a resource up by name through the test symbol table; every role and marker check below
// goes through this.
bool has(const FPP_LOCATION* location, const char* resource) { return location->has_resource(ftk_test_symbol(resource)); }

// The block locations of an element below a location, in pre-order.
std::vector<FPP_LOCATION*> blocks(const FTK_TEST_IO_DEVICE_FIXTURE& f, FPP_LOCATION* below, DEV_ELEMENT_ENUM element) {
    // The die info maps a location's payload, a device global id, to its element kind.
    const DYGR_DIE_INFO* die = f.dev_device()->get_die_info()->get_dygr_die_info();
    std::vector<FPP_LOCATION*> result;
    // The walk includes `below` itself, which is skipped so that a cluster never counts as a block
    // below itself.
    for (FPP_LOCATION* location : below->descendants(FPP_NULL)) {
        // A negative payload marks a location with no device element of its own, such as a
        // differential cluster whose payload is -1. It cannot be looked up, so it is skipped.
        if (location == below || location->payload() < 0) continue;
        if (die->get_element_enum(static_cast<DEV_GLOBAL_ID>(location->payload())) == element)
            result.push_back(location);
    }
    // Results keep the walk's order, so `front()` is the first matching block met, not the only
    // one.
    return result;
}

TEST(FtkModuleIoDevice, BanksGroupsAndClusters) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    // Refresh builds the whole I/O model; every lookup after it depends on a true result here.
    ASSERT_TRUE(f.refresh());
    FTK_MODULE_IO* io = f.module();
    ASSERT_NE(io, nullptr);
    EXPECT_TRUE(f.capture().has_debug_line_containing("Creating 3 banks"));
    // The fixture runs without the clock module, which a device without PLL groups cannot serve.
    EXPECT_EQ(static_cast<FPP_MODULE*>(FTK_TEST_IO_MODULE_PEER::clocks_module(io)),
              FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());

    // The banks are the device's first locations, in bank order.
    const auto& banks = FTK_TEST_IO_MODULE_PEER::banks(io);
    // There are three banks with ids 0, 1 and 2 matching their index. Later tests rely on 3B being
    // index 1.
    ASSERT_EQ(banks.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(banks[k]->id(), k);
    EXPECT_EQ(ftk_test_location_names({banks.begin(), banks.end()}), (std::vector<std::string>{"3A", "3B", "4A"}));
    const auto& groups = FTK_TEST_IO_MODULE_PEER::vccpd_groups(io);
    // Only banks 3A and 3B are in a VCCPD group, so 4A's clusters get their own VCCPD resource, as
    // checked in VoltageResources.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->name(), "VCCPD3");
    EXPECT_EQ(ftk_test_location_names(groups[0]->children()), (std::vector<std::string>{"3A", "3B"}));

    // Single-ended clusters of the first pass, differential ones of the second.
    EXPECT_EQ(ftk_test_location_names(f.location("3A")->children()),
              (std::vector<std::string>{"PIN_P0", "PIN_P1", "PIN_P2", "PIN_P3", "PIN_P4", "PIN_P5", "PIN_P6",
                                        "UNNAMED_IO_CLUSTER_7", "PIN_P8", "PIN_P0~DIFF", "UNNAMED_IO_CLUSTER_7~DIFF"}));
    // Bank 4A has four single-ended clusters but only two differential ones, for pads 16 and 18.
    EXPECT_EQ(ftk_test_location_names(f.location("4A")->children()),
              (std::vector<std::string>{"PIN_P16", "PIN_P17", "PIN_P18", "PIN_P19", "PIN_P16~DIFF", "PIN_P18~DIFF"}));
    // One entry per pad of the fixture device.
    EXPECT_EQ(FTK_TEST_IO_MODULE_PEER::pad_entries(io), 20u);
    // The pad lookup does not always give the single-ended cluster. Pad 7 resolves to its
    // differential cluster, while pads 8 and 11 resolve to their single-ended ones.
    EXPECT_EQ(f.io_location_of_pad(7), f.location("UNNAMED_IO_CLUSTER_7~DIFF"));
    EXPECT_EQ(f.io_location_of_pad(8), f.location("PIN_P8"));
    EXPECT_EQ(f.io_location_of_pad(11), f.location("PIN_P11"));
    // Pad 11 has a single-ended cluster but no differential one.
    EXPECT_EQ(f.location("PIN_P11~DIFF"), nullptr);

    // A single-ended cluster: payload and place of its composite block.
    FPP_LOCATION* se = f.location("PIN_P0");
    // Pad 0's device data supplies the global id its pad block must carry, tying the location to
    // the device pad.
    const DEV_PAD* pad0 = f.dev_device()->get_pad_info()->get_pad(0);
    const DYGR_DIE_INFO* die = f.dev_device()->get_die_info()->get_dygr_die_info();
    // A single-ended cluster's payload is the global id of an IO element, unlike the -1 of a
    // differential cluster.
    EXPECT_EQ(die->get_element_enum(static_cast<DEV_GLOBAL_ID>(se->payload())), DEV_ELEMENT_IO);
    EXPECT_EQ(se->y(), 1);
    EXPECT_TRUE(has(se, "SE_IO"));
    // Takes the first pad block found below PIN_P0; its payload must match pad 0's element id.
    FPP_LOCATION* pad_loc = blocks(f, se, DEV_ELEMENT_IO_PAD).front();
    EXPECT_EQ(pad_loc->payload(), pad0->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
    EXPECT_TRUE(has(pad_loc, "BONDED_IO_PAD"));
    // Both buffer kinds are offered as TYPE resources on the single-ended cluster.
    EXPECT_NE(se->resource(ftk_test_symbol("TYPE"), io->IO_INPUT_BUFFER), nullptr);
    EXPECT_NE(se->resource(ftk_test_symbol("TYPE"), io->IO_OUTPUT_BUFFER), nullptr);

    // The LVDS pair: both pads, the negative one marked, below the differential cluster.
    FPP_LOCATION* diff = f.location("PIN_P0~DIFF");
    // The differential cluster carries every one of these roles but not SE_IO; the loop names the
    // missing one on failure.
    for (const char* resource : {"DIFF_IO_IN", "DIFF_IO_OUT", "PSEUDO_DIFF_IO_OUT", "LVDS", "GPIO", "BONDED_IO_PAD"})
        EXPECT_TRUE(has(diff, resource)) << resource;
    EXPECT_FALSE(has(diff, "SE_IO"));
    // The payload is -1, so `blocks()` finds the blocks of a differential cluster only through the
    // single-ended clusters' locations below it.
    EXPECT_EQ(diff->payload(), -1);
    // PIN_P1 is the negative half of the PIN_P0 pair; its pad block carries the NEGATIVE_PAD
    // marker.
    FPP_LOCATION* neg_pad = blocks(f, f.location("PIN_P1"), DEV_ELEMENT_IO_PAD).front();
    EXPECT_TRUE(has(neg_pad, "NEGATIVE_PAD"));
    // The pad children come positive first, then negative.
    EXPECT_EQ(diff->children_of_type(io->IO_PAD), (std::vector<FPP_LOCATION*>{pad_loc, neg_pad}));
    // The differential cluster reaches the same input-path blocks as PIN_P0, in the same order,
    // rather than copies of them.
    EXPECT_EQ(blocks(f, diff, DEV_ELEMENT_IO_INPUT_PATH), blocks(f, se, DEV_ELEMENT_IO_INPUT_PATH));

    // Only a pseudo-differential output: its negative pad's output buffer joins it.
    FPP_LOCATION* pseudo = f.location("PIN_P9~PSEUDO_DIFF");
    ASSERT_NE(pseudo, nullptr);
    EXPECT_TRUE(has(pseudo, "PSEUDO_DIFF_IO_OUT"));
    EXPECT_FALSE(has(pseudo, "DIFF_IO_IN") || has(pseudo, "DIFF_IO_OUT") || has(pseudo, "LVDS"));
    FPP_LOCATION* neg_obuf = blocks(f, f.location("PIN_P10"), DEV_ELEMENT_IO_OUTPUT_BUFFER).front();
    EXPECT_TRUE(has(neg_obuf, "NEGATIVE_OBUF"));
    const std::vector<FPP_LOCATION*>& pseudo_children = pseudo->children();
    // The negative output buffer is a direct child of the pseudo-differential cluster.
    EXPECT_NE(std::find(pseudo_children.begin(), pseudo_children.end(), neg_obuf), pseudo_children.end());
    // An LVDS pair is a pseudo-differential output too; a general-purpose pad is not.
    EXPECT_TRUE(has(blocks(f, f.location("PIN_P1"), DEV_ELEMENT_IO_OUTPUT_BUFFER).front(), "NEGATIVE_OBUF"));
    EXPECT_FALSE(has(blocks(f, f.location("PIN_P12"), DEV_ELEMENT_IO_OUTPUT_BUFFER).front(), "NEGATIVE_OBUF"));

    // Of the two transceiver pairs, 16 is a data pair and 18 a reference-clock pair. The
    // reference-clock pair is neither HSSI nor GPIO.
    EXPECT_TRUE(has(f.location("PIN_P16~DIFF"), "HSSI"));
    EXPECT_FALSE(has(f.location("PIN_P16~DIFF"), "HSSI_REFCLK"));
    EXPECT_TRUE(has(f.location("PIN_P18~DIFF"), "HSSI_REFCLK"));
    EXPECT_FALSE(has(f.location("PIN_P18~DIFF"), "HSSI") || has(f.location("PIN_P18~DIFF"), "GPIO"));
}

TEST(FtkModuleIoDevice, PadRoles) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    // Each case holds a cluster name with the roles it must carry and the roles it must not carry.
    struct CASE {
        const char* cluster;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    // PIN_P4 carries both programming roles and GPIO, while PIN_P3 is programming only. PIN_P6 is
    // unbonded yet still GPIO.
    const CASE cases[] = {
        {"PIN_P2", {"JTAG_PAD", "BONDED_IO_PAD"}, {"GPIO", "PROGRAMMING_PAD"}},
        {"PIN_P3", {"PROGRAMMING_PAD"}, {"GPIO", "DUAL_PURPOSE_PROGRAMMING_PAD", "JTAG_PAD"}},
        {"PIN_P4", {"DUAL_PURPOSE_PROGRAMMING_PAD", "PROGRAMMING_PAD", "GPIO"}, {"JTAG_PAD"}},
        {"PIN_P5", {"OCT_RZQ_PAD", "GPIO"}, {"PROGRAMMING_PAD"}},
        {"PIN_P6", {"GPIO"}, {"BONDED_IO_PAD"}},
        {"PIN_P12", {"GPIO", "SE_IO"}, {"LVDS", "OCT_RZQ_PAD"}},
    };
    for (const CASE& c : cases) {
        // Puts the cluster name into every failure in this iteration.
        SCOPED_TRACE(c.cluster);
        FPP_LOCATION* cluster = f.location(c.cluster);
        ASSERT_NE(cluster, nullptr);
        for (const char* resource : c.present) EXPECT_TRUE(has(cluster, resource)) << resource;
        for (const char* resource : c.absent) EXPECT_FALSE(has(cluster, resource)) << resource;
        // Each role at most once.
        EXPECT_LE(cluster->resources(ftk_test_symbol("GPIO")).size(), 1u);
        EXPECT_LE(cluster->resources(ftk_test_symbol("PROGRAMMING_PAD")).size(), 1u);
    }
    // Some markers sit on the pad block rather than the cluster. RZQ is marked on pad 5's block,
    // and the unbonded pad 6 block lacks BONDED_IO_PAD.
    EXPECT_TRUE(has(blocks(f, f.location("PIN_P5"), DEV_ELEMENT_IO_PAD).front(), "OCT_RZQ_PAD"));
    EXPECT_FALSE(has(blocks(f, f.location("PIN_P6"), DEV_ELEMENT_IO_PAD).front(), "BONDED_IO_PAD"));
}

TEST(FtkModuleIoDevice, BlockLocationsOfTheComposite) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    FTK_MODULE_IO* io = f.module();
    FPP_LOCATION* se = f.location("PIN_P0");
    // Expects exactly one block of the element and reports the count otherwise. It returns null
    // when none is found so the caller's ASSERT stops the test, and returns the first when there
    // are several.
    auto only = [&](FPP_LOCATION* below, DEV_ELEMENT_ENUM element) {
        const std::vector<FPP_LOCATION*> found = blocks(f, below, element);
        EXPECT_EQ(found.size(), 1u) << element;
        return found.empty() ? nullptr : found.front();
    };
    FPP_LOCATION* input_path = only(se, DEV_ELEMENT_IO_INPUT_PATH);
    ASSERT_NE(input_path, nullptr);
    // The input path is shared: its parents are the single-ended cluster first, then the
    // differential one.
    EXPECT_EQ(input_path->parents(), (std::vector<FPP_LOCATION*>{se, f.location("PIN_P0~DIFF")}));

    FPP_LOCATION* ddio_in = only(input_path, DEV_ELEMENT_DDIO_IN);
    // The input register also takes a register packed into the input path.
    EXPECT_EQ(ddio_in->types(), (std::vector<FPP_SYMBOL>{io->MP_DDIO_IN, io->FF, io->DDIO_IN}));
    // Two phase-alignment blocks appear in walk order, LOW then HIGH. A third is rejected in
    // ThirdBlockOfAKindIsAnInternalError.
    const std::vector<FPP_LOCATION*> alignments = blocks(f, input_path, DEV_ELEMENT_INPUT_PHASE_ALIGNMENT);
    ASSERT_EQ(alignments.size(), 2u);
    EXPECT_TRUE(has(alignments[0], "INPUT_PHASE_ALIGNMENT_LOW"));
    EXPECT_TRUE(has(alignments[1], "INPUT_PHASE_ALIGNMENT_HIGH"));
    FPP_LOCATION* chain = only(input_path, DEV_ELEMENT_DELAY_CHAIN);
    EXPECT_TRUE(has(chain, "T1"));
    EXPECT_TRUE(has(chain, "DELAY_CHAIN_LOW"));
    // The read FIFO exists as a location but offers no resources. No clock-divider block is built
    // at all.
    EXPECT_TRUE(only(input_path, DEV_ELEMENT_READ_FIFO)->resources().empty());
    EXPECT_TRUE(blocks(f, input_path, DEV_ELEMENT_IO_CLOCK_DIVIDER).empty());

    FPP_LOCATION* output_path = only(se, DEV_ELEMENT_IO_OUTPUT_PATH);
    FPP_LOCATION* ddio_out = only(output_path, DEV_ELEMENT_DDIO_OUT);
    EXPECT_EQ(ddio_out->types(), (std::vector<FPP_SYMBOL>{io->MP_DDIO_OUT, io->DDIO_OUT}));
    EXPECT_TRUE(has(ddio_out, "FULL_RATE"));
    EXPECT_TRUE(has(ddio_out, "MP_DDIO_OUT_LOW"));
    EXPECT_TRUE(has(only(output_path, DEV_ELEMENT_OUTPUT_ALIGNMENT), "OUTPUT_ALIGNMENT_LOW"));
    // The output path's FF is the 2X register, marked OUT_2X_FF; the OE path's is marked OE_2X_FF.
    EXPECT_TRUE(has(only(output_path, DEV_ELEMENT_FF), "OUT_2X_FF"));

    FPP_LOCATION* oe_path = only(se, DEV_ELEMENT_IO_OE_PATH);
    FPP_LOCATION* ddio_oe = only(oe_path, DEV_ELEMENT_MP_DDIO_OE);
    EXPECT_EQ(ddio_oe->types(), (std::vector<FPP_SYMBOL>{io->DDIO_OE, io->FF, io->MP_DDIO_OE}));
    EXPECT_TRUE(has(ddio_oe, "OE_FF") && has(ddio_oe, "FULL_RATE"));
    EXPECT_TRUE(has(only(oe_path, DEV_ELEMENT_FF), "OE_2X_FF"));
    EXPECT_TRUE(only(oe_path, DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT)->resources().empty());

    // Pad 9: a half-rate DDIO output outside any path, and blocks left out.
    FPP_LOCATION* se9 = f.location("PIN_P9");
    // Pad 9 has two DDIO outputs. Exactly one has the cluster itself as its first parent.
    const std::vector<FPP_LOCATION*> ddio_outs = blocks(f, se9, DEV_ELEMENT_DDIO_OUT);
    ASSERT_EQ(ddio_outs.size(), 2u);
    // The first parent picks out the DDIO that hangs directly under the cluster, outside any path.
    FPP_LOCATION* loose = ddio_outs[0]->parents().front() == se9 ? ddio_outs[0] : ddio_outs[1];
    // The loose DDIO is half-rate and gets neither the LOW nor the HIGH MP marker.
    EXPECT_TRUE(has(loose, "HALF_RATE"));
    EXPECT_FALSE(has(loose, "MP_DDIO_OUT_LOW") || has(loose, "MP_DDIO_OUT_HIGH"));
    // The DQS configuration and half-rate input blocks get no locations under the cluster.
    EXPECT_TRUE(blocks(f, se9, DEV_ELEMENT_DQS_CONFIG).empty());
    EXPECT_TRUE(blocks(f, se9, DEV_ELEMENT_HALF_RATE_INPUT).empty());
}

TEST(FtkModuleIoDevice, ThirdBlockOfAKindIsAnInternalError) {
    FTK_TEST_IO_DEVICE_OPTIONS options;
    // Adds a third phase-alignment block. With only the LOW and HIGH slots, its same-type index 2
    // is out of range and refresh stops.
    options.third_phase_alignment = true;
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "DEV_ELEMENT same_type_index is out-of-range for FPP");
    // The debug lines written before the failure name the offending block index.
    EXPECT_TRUE(f.capture().has_debug_line_containing("\tFound same_type_idx for block=2, which is out-of-range"));
    EXPECT_TRUE(f.capture().has_debug_line_containing("Error building FPP representation of DEVICE element: "));
}

TEST(FtkModuleIoDevice, PadWithoutPairFlagsIsAnInternalError) {
    FTK_TEST_IO_DEVICE_OPTIONS options;
    // A pad with neither the LVDS nor the HSSI positive-pair flag trips the internal assertion
    // quoted here.
    options.pad_without_pair_flags = true;
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
    FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "lvds_pos_valid || hssi_pos_valid");
}

TEST(FtkModuleIoDevice, NegativePadOfTwoPairsIsAnInternalError) {
    FTK_TEST_IO_DEVICE_OPTIONS options;
    options.shared_negative_pad = true;
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
    // The pad locations made before the error give the names the text holds.
    EXPECT_THROW(f.refresh(), HOST_INTERNAL_ERROR);
    const std::string neg = blocks(f, f.location("PIN_P1"), DEV_ELEMENT_IO_PAD).front()->name();
    const std::string pos0 = blocks(f, f.location("PIN_P0"), DEV_ELEMENT_IO_PAD).front()->name();
    const std::string pos11 = blocks(f, f.location("PIN_P11"), DEV_ELEMENT_IO_PAD).front()->name();
    // Exactly one internal-error record is captured.
    const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = f.capture().internal_errors();
    ASSERT_EQ(errors.size(), 1u);
    // The holders are listed by input, then by output: a pair that is both counts twice.
    EXPECT_EQ(errors[0].condition, "Error: trying to make " + neg +
                                       " the negative pad in cluster PIN_P11~DIFF with pos pad " + pos11 +
                                       ", but it's already the negative pad of PIN_P0~DIFF (pad " + pos0 +
                                       ") and 1 others");
}

TEST(FtkModuleIoDevice, VoltageResources) {
    FTK_TEST_IO_DEVICE_FIXTURE f;
    ASSERT_TRUE(f.refresh());
    FTK_MODULE_IO* io = f.module();

    // 16 pads below two banks: 16 / (2 * 2).
    FPP_LOCATION* group = f.location("VCCPD3");
    // FPP_NULL asks for the resource whatever its value.
    FPP_RESOURCE* vccpd = group->resource(io->VCCPD, FPP_NULL);
    ASSERT_NE(vccpd, nullptr);
    EXPECT_EQ(vccpd->values(), (std::vector<FPP_SYMBOL>{volt(DEV_VOLTAGE_2V5), volt(DEV_VOLTAGE_3V0)}));
    // Following the pads-by-twice-the-banks count, 4 remains for 2.5V.
    EXPECT_EQ(vccpd->get_remaining(volt(DEV_VOLTAGE_2V5)), 4);
    // The differential cluster sees the group's resource object itself, so a use through any
    // cluster lowers the one shared count.
    EXPECT_EQ(f.location("PIN_P0~DIFF")->resource(io->VCCPD, FPP_NULL), vccpd);
    // Each cluster holds exactly one VCCPD resource.
    EXPECT_EQ(f.location("PIN_P12")->resources(io->VCCPD).size(), 1u);

    // Outside every group: 2.5V only.
    FPP_RESOURCE* lone = f.location("PIN_P16")->resource(io->VCCPD, FPP_NULL);
    ASSERT_NE(lone, nullptr);
    EXPECT_EQ(lone->values(), (std::vector<FPP_SYMBOL>{volt(DEV_VOLTAGE_2V5)}));

    // The bank's supplies, in voltage order, counted by its pads and shared by its clusters.
    FPP_LOCATION* bank = f.location("3A");
    FPP_RESOURCE* vccio = bank->resource(io->VCCIO, FPP_NULL);
    FPP_RESOURCE* vref = bank->resource(io->VREF, FPP_NULL);
    ASSERT_NE(vccio, nullptr);
    ASSERT_NE(vref, nullptr);
    EXPECT_EQ(vccio->values(),
              (std::vector<FPP_SYMBOL>{volt(DEV_VOLTAGE_1V5), volt(DEV_VOLTAGE_2V5), volt(DEV_VOLTAGE_3V3)}));
    // Bank 3A has nine pads, 0 to 8, one per single-ended cluster, giving a count of 9.
    EXPECT_EQ(vccio->get_remaining(volt(DEV_VOLTAGE_1V5)), 9);
    // The only VREF value is 0.75V, which the dump attributes to the SSTL_15 standard.
    EXPECT_EQ(vref->values(), (std::vector<FPP_SYMBOL>{volt(DEV_VOLTAGE_0V75)}));
    // Every child of the bank, differential clusters included, shares the bank's VCCIO and VREF
    // objects.
    for (FPP_LOCATION* cluster : bank->children()) {
        EXPECT_EQ(cluster->resource(io->VCCIO, FPP_NULL), vccio) << cluster->name();
        EXPECT_EQ(cluster->resource(io->VREF, FPP_NULL), vref) << cluster->name();
    }
    // The standard symbols come from debug strings, while voltage symbols come from user strings
    // in `volt()`.
    const std::vector<FPP_SYMBOL> lvds_pad_standards = {
        ftk_test_symbol(dstr_get_debug_string(DEV_IO_STANDARD_LVTTL_3V3)), ftk_test_symbol(dstr_get_debug_string(DEV_IO_STANDARD_SSTL_15)),
        ftk_test_symbol(dstr_get_debug_string(DEV_IO_STANDARD_LVDS))};
    // The single-ended and differential clusters of the LVDS-capable pad offer the same three
    // standards in the same order.
    EXPECT_EQ(f.location("PIN_P0")->resource(io->IOSTD, FPP_NULL)->values(), lvds_pad_standards);
    EXPECT_EQ(f.location("PIN_P0~DIFF")->resource(io->IOSTD, FPP_NULL)->values(), lvds_pad_standards);
    // Transceiver standards need no bank supply of their own.
    EXPECT_TRUE(f.location("4A")->resource(io->VCCIO, FPP_NULL)->values().empty());
}

TEST(FtkModuleIoDevice, GroupWithFewerPadsThanTwiceItsBanksOffersNone) {
    FTK_TEST_IO_DEVICE_OPTIONS options;
    // Adds bank 8A with a single pad in its own group VCCPD8A.
    options.lone_pad_bank = true;
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
    ASSERT_TRUE(f.refresh());
    FPP_RESOURCE* vccpd = f.location("VCCPD8A")->resource(f.module()->VCCPD, FPP_NULL);
    ASSERT_NE(vccpd, nullptr);
    // With fewer pads than twice the group's banks, the count leaves nothing remaining for 2.5V.
    EXPECT_EQ(vccpd->get_remaining(volt(DEV_VOLTAGE_2V5)), 0);
}

TEST(FtkModuleIoDevice, FamilyVccpdVoltages) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        std::vector<DEV_VOLTAGE_ENUM> voltages;
    };
    // Torvik offers 2.5V and 3.0V; the other two families add 3.3V. The expected values keep this
    // order.
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, {DEV_VOLTAGE_2V5, DEV_VOLTAGE_3V0}},
        {DEV_FAMILY_DRALEN, {DEV_VOLTAGE_2V5, DEV_VOLTAGE_3V0, DEV_VOLTAGE_3V3}},
        {DEV_FAMILY_MIRTEL, {DEV_VOLTAGE_2V5, DEV_VOLTAGE_3V0, DEV_VOLTAGE_3V3}},
    };
    for (const CASE& c : cases) {
        // Names the family in each failure of this iteration.
        SCOPED_TRACE(c.family);
        FTK_TEST_IO_DEVICE_FIXTURE f(c.family);
        ASSERT_TRUE(f.refresh());
        std::vector<FPP_SYMBOL> expected;
        for (DEV_VOLTAGE_ENUM voltage : c.voltages) expected.push_back(volt(voltage));
        EXPECT_EQ(f.location("VCCPD3")->resource(f.module()->VCCPD, FPP_NULL)->values(), expected);
    }
}

TEST(FtkModuleIoDevice, GroupPinsWithoutBankIdsNameTheirBank) {
    {
        FTK_TEST_IO_DEVICE_OPTIONS options;
        // The group's pins lack bank ids, so the bank is taken from the group name. VCCPD3A gets
        // only 3A, while VCCPD3 keeps both banks.
        options.vccpd_group_without_bank_ids = "VCCPD3A";
        FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
        ASSERT_TRUE(f.refresh());
        EXPECT_EQ(ftk_test_location_names(f.location("VCCPD3A")->children()), (std::vector<std::string>{"3A"}));
        EXPECT_EQ(ftk_test_location_names(f.location("VCCPD3")->children()), (std::vector<std::string>{"3A", "3B"}));
    }
    struct CASE {
        const char* group;
        const char* condition;
    };
    // The first pin of 3B is pin 9.
    const CASE cases[] = {
        {"VCCPD",
         "VCCPD string 'VCCPD' of pin_id:9 is shorter than expected 5 chars, when checking the case with missing "
         "PIN_VEC_INT_BANK_IDS"},
        {"VCCPD9Z",
         "VCCPD string 'VCCPD9Z' of pin_id:9 names no I/O bank, when checking the case with missing "
         "PIN_VEC_INT_BANK_IDS"},
    };
    // Each malformed group name makes refresh raise an internal error that names pin 9 and the
    // check that failed.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.group);
        FTK_TEST_IO_DEVICE_OPTIONS options;
        options.vccpd_group_without_bank_ids = c.group;
        FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
        FTK_EXPECT_INTERNAL_ERROR(f.refresh(), c.condition);
    }
}

TEST(FtkModuleIoDevice, DebugLinesOfTheGroups) {
    FTK_TEST_IO_DEVICE_OPTIONS options;
    options.vccpd_group_without_bank_ids = "VCCPD3B";
    FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, options);
    // The debug flag is switched on before refresh, since the group lines are written while
    // refresh runs.
    f.compile().set_on("ftk_module_io_debug");
    ASSERT_TRUE(f.refresh());
    FTK_TEST_CAPTURE& capture = f.capture();
    EXPECT_TRUE(capture.has_debug_line_containing("PROCESSING VCCPD_GROUP : VCCPD3"));
    EXPECT_TRUE(capture.has_debug_line_containing("\tADDING CHILD : 3A"));
    // The "Already added" lines show that a group met again is not created a second time.
    EXPECT_TRUE(capture.has_debug_line_containing("Already added VCCPD3"));
    // Group VCCPD3B is named from bank 3B at index 1.
    EXPECT_TRUE(capture.has_debug_line_containing("vccpd_group_name: VCCPD3B, this_bank_name: 3B, index: 1"));
    EXPECT_TRUE(capture.has_debug_line_containing("Already added VCCPD3B"));
}

// Each refresh rebuilds the model after the clean-up; only the first writes the dump,
// and only into the dump folder.
TEST(FtkModuleIoDevice, RebuildAndDumpOnce) {
    // Any old dump is removed first so that an earlier run cannot satisfy the existence checks.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "ftk_io_device_dump";
    std::filesystem::remove_all(dir);
    FTK_TEST_IO_DEVICE_FIXTURE f;
    // Both the folder and the dump flag must be set before the first refresh, which is the one
    // that writes.
    f.compile().set_setting("dump_dir", dir.string().c_str());
    f.compile().set_on("ftk_module_io_dump");
    ASSERT_TRUE(f.refresh());
    const std::filesystem::path file = dir / "ftk_module_io_bank_voltages.txt";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::stringstream text;
    text << std::ifstream(file).rdbuf();
    // The dumped count 4 is the same VCCPD remaining value checked in VoltageResources.
    EXPECT_NE(text.str().find("\tadding vccpd_rsc(4) to vccpd_group VCCPD3\n"), std::string::npos);
    EXPECT_NE(text.str().find("\nPROCESSING IO BANK: 3A (id 0)\n"), std::string::npos);
    EXPECT_NE(text.str().find("\t\tAdding VREF=0.75V due to iostd SSTL_15\n"), std::string::npos);
    // The file is removed so that its absence after the second refresh shows the dump was not
    // written again.
    std::filesystem::remove(file);

    // The second refresh rebuilds the model: the same pad entries and pad mapping, and a second
    // "Creating 3 banks" line.
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(FTK_TEST_IO_MODULE_PEER::pad_entries(f.module()), 20u);
    EXPECT_EQ(f.io_location_of_pad(7), f.location("UNNAMED_IO_CLUSTER_7~DIFF"));
    EXPECT_EQ(f.capture().debug_lines_containing("Creating 3 banks").size(), 2u);
    // The VCCPD voltages' banner, once in the process.
    EXPECT_EQ(f.capture().debug_lines_containing("device data that lists the VCCPD voltages of each family").size(),
              1u);
    EXPECT_FALSE(std::filesystem::exists(file));
    std::filesystem::remove_all(dir);
}

}  // namespace
