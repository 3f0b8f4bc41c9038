/*
 * Tests FTK_MODULE_MINT's checks of DQS pad data, of I/O configuration locations in the floorplan,
 * and of the mapping from DQS logic blocks to pads. Each test edits pad, pin or die data in a
 * MINT_FIXTURE, builds the module with create() or create_for_device(), and then compares the
 * internal-error message and counts of exact lines in debug_texts(). The tests expect one
 * SEPARATOR line per reported error, so a separator count of zero means the module reported
 * nothing. Optional checks run only when a compile key is switched on before the module is built
 * or the check is called.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "tests/support/ftk_test_mint_module.h"

namespace {

using MINT_FIXTURE = FTK_TEST_MINT_MODULE_FIXTURE;

// Counted as whole lines in the debug output; each test takes that count as the number of errors a
// check reported.
const char* const SEPARATOR = "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~";

// A block standing for a DQS logic block whose DQS I/O has the pin text.
DEV_GLOBAL_ID dqslb_gid(MINT_FIXTURE& f, int i, const std::string& pin_text) {
    // Takes the i-th delay-chain block and writes pin text into its die info, so
    // get_dqs_pad_id_for_dqslb can find the DQS pad whose pin text matches. Text that matches no
    // pad, two pads or a non-DQS pad makes that lookup assert, as the last test shows.
    const DEV_GLOBAL_ID gid = f.block_gid(DEV_ELEMENT_DELAY_CHAIN, i);
    f.die()->get_gid_info_database()->edit_data(gid).set_string(DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER, pin_text);
    return gid;
}

// Counts exact whole-line matches, not substrings, so expected texts must keep their leading tabs
// and trailing spaces.
long count_of(const std::vector<std::string>& lines, const std::string& text) {
    return std::count(lines.begin(), lines.end(), text);
}

}  // namespace

TEST(FtkModuleMintChecks, DefaultPartsPassThePadDataCheckWithEveryOptionalCheck) {
    // With every optional check on, the default part of each family must report nothing and must
    // still fill the x4 DQS-to-pin multimap.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        MINT_FIXTURE f(family);
        // The key is read while the module is built, so it has to be set before create().
        f.compile.set_on("ftk_module_mint_do_all_device_checks");
        FTK_MODULE_MINT* mint = f.create();
        EXPECT_EQ(count_of(f.debug_texts(), SEPARATOR), 0);
        EXPECT_FALSE(mint->m_x4dqs_to_pin_mmap.empty());
    }
}

TEST(FtkModuleMintChecks, PadMissingFromANarrowerGroupIsAnErrorPerMode) {
    struct CASE {
        const char* name;
        std::function<void(MINT_FIXTURE&)> edit;
        int errors;
    };
    // Each case edits pad 3, except the exempt case, which edits pads 0 and 1. Each gives the
    // number of errors expected, and that count appears both in the message and in the debug
    // lines.
    const CASE cases[] = {
        {"x9 member without x4 group",
         [](MINT_FIXTURE& f) { f.pad(3)->edit_data().erase_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID); }, 1},
        {"x36 member missing from x18 and x4",
         [](MINT_FIXTURE& f) {
             // Puts pad 3 in the x36 group whose DQS pad is pad 0, which the debug text names as
             // DQS pad=A1. With its x4 group erased too, pad 3 lacks a narrower group in two
             // modes, and each mode counts one error that reports the x36 membership.
             f.pin_of_pad(3).set_int(DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID, 0);
             f.pad(3)->edit_data().erase_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID);
         },
         2},
        {"DQS and DQSn pads are exempt",
         [](MINT_FIXTURE& f) {
             // The same edits on the DQS and DQSn pads report nothing, because those pads are
             // exempt from this check.
             for (int id : {0, 1}) {
                 f.pin_of_pad(id).set_int(DEV_PIN_INT_CORRESPONDING_X36_DQS_PAD_ID, 0);
                 f.pad(id)->edit_data().erase_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID);
             }
         },
         0},
        {"only the narrowest mode",
         [](MINT_FIXTURE& f) { f.pin_of_pad(3).erase_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID); }, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        MINT_FIXTURE f;
        c.edit(f);
        // With zero errors, create() must succeed. Otherwise the message carries the count and the
        // first error; for example, errors=2 gives "DQS PAD Data has 2 errors.  First error was:
        // ...".
        if (c.errors == 0) {
            f.create();
        } else {
            FTK_EXPECT_INTERNAL_ERROR(
                f.create(), "DQS PAD Data has " + std::to_string(c.errors) +
                                " errors.  First error was: PAD Data Error (PAD: 3, PNUM=A4)");
        }
        const std::vector<std::string> lines = f.debug_texts();
        // Each error writes one separator and one headline line, so both counts equal c.errors,
        // including zero.
        EXPECT_EQ(count_of(lines, SEPARATOR), c.errors);
        EXPECT_EQ(count_of(lines, "PAD Data Error (PAD: 3, PNUM=A4)"), c.errors);
        if (c.errors == 2) {
            // Each of the two errors also writes the group line and the advice line, so each of
            // these appears twice.
            EXPECT_EQ(count_of(lines, "\tPad 3 is contained in DQS group type ~DQ_X32/36 (DQS pad=A1)"), 2);
            EXPECT_EQ(count_of(lines, "\tCheck the following PAD Data entries for this pin:"), 2);
        }
    }
}

TEST(FtkModuleMintChecks, DqsPadOfAWrongImplementationWithoutComplementGivesTwoErrors) {
    MINT_FIXTURE f;
    // The key turns on the implementation and complement checks that give both errors below.
    f.compile.set_on("ftk_module_mint_do_all_device_checks");
    // A block of another implementation than a DQS pad's.
    const DEV_GLOBAL_ID ddio = f.block_gid(DEV_ELEMENT_DDIO_OUT, 0);
    // Points pad 0 at a DDIO_OUT block, so its PHYS_IMPL becomes DDIO_OUT_FULL_RATE instead of
    // DEFAULT or DIFFERENTIAL_IO.
    f.pad(0)->edit_data().set_int(DEV_PAD_INT_ELEMENT_GLOBAL_ID, ddio);
    // A complement id of -1 gives no complement pad, which produces the second error, "not
    // differential".
    f.pad(0)->edit_data().set_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, -1);
    // The implementation error is reported first, so it is the one the message quotes.
    FTK_EXPECT_INTERNAL_ERROR(
        f.create(), "DQS PAD Data has 2 errors.  First error was: PAD Data Error (PAD: 0, PNUM=A1) - Wrong PHYS_IMPL "
                    "for dqs/dqsb pad");
    const std::vector<std::string> lines = f.debug_texts();
    // Both errors open with the same marker line, trailing space included, so it is counted twice.
    // Each error's own detail line is counted once.
    EXPECT_EQ(count_of(lines, "\tPad 0 is marked as a DEV_PAD_BOOL_IS_DQS_PAD "), 2);
    EXPECT_EQ(count_of(lines, "PAD Data Error (PAD: 0, PNUM=A1) - DQS/DQSb pad is not differential"), 1);
    EXPECT_EQ(count_of(lines,
                       "\tExpected this pad to have a differential Compilement pin marked with "
                       "DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID, but found none."),
              1);
    // The detail quotes the global id of the block that pad 0 now points at.
    EXPECT_EQ(count_of(lines, "\tIO_PAD GID=" + std::to_string(ddio) +
                                  ", PHYS_IMPL=DDIO_OUT_FULL_RATE, expected PHYS_IMPL of a DQS/DQSB Pad to be "
                                  "DEFAULT or DIFFERENTIAL_IO"),
              1);
}

TEST(FtkModuleMintChecks, DqsPadChecksKeyAloneSwitchesTheOptionalChecksOn) {
    MINT_FIXTURE f;
    // This narrower key alone enables the DQS pad checks, without the all-device key.
    f.compile.set_on("ftk_module_mint_do_dqs_pad_checks");
    // Erasing the entry has the same effect as the -1 used above: pad 1, marked as the DQSn pad,
    // has no complement and reports one error.
    f.pad(1)->edit_data().erase_int(DEV_PAD_INT_LVDS_COMPLEMENT_PAD_ID);
    FTK_EXPECT_INTERNAL_ERROR(f.create(),
                              "DQS PAD Data has 1 errors.  First error was: PAD Data Error (PAD: 1, PNUM=A2) - "
                              "DQS/DQSb pad is not differential");
    EXPECT_EQ(count_of(f.debug_texts(), "\tPad 1 is marked as a DEV_PAD_BOOL_IS_DQS_B_PAD "), 1);
}

TEST(FtkModuleMintChecks, IoConfigCheckNeedsAConfigurationBlockBelowEveryDqsLogicBlockCluster) {
    // Runs the same floorplan with the check off and on. With it off, assert_io_config_data writes
    // nothing even though one cluster has no IO_CONFIG below it.
    for (bool switched_on : {false, true}) {
        SCOPED_TRACE(switched_on);
        MINT_FIXTURE f;
        if (switched_on) f.compile.set_on("ftk_module_mint_do_all_device_checks");
        FTK_MODULE_MINT* mint = f.create_for_device();
        FPP_LOCATION* dqslb = f.location(mint->DQS_LOGIC_BLOCK, DEV_ILLEGAL_GLOBAL_ID);
        // Two clusters go below the DQS logic block, and only the first has an IO_CONFIG below it.
        // The third cluster sits at top level, outside any DQS logic block.
        FPP_LOCATION* configured = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID, dqslb);
        f.location(mint->IO_CONFIG, DEV_ILLEGAL_GLOBAL_ID, configured);
        FPP_LOCATION* bare = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID, dqslb);
        f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID);
        if (!switched_on) {
            mint->assert_io_config_data();
            EXPECT_EQ(count_of(f.debug_texts(), SEPARATOR), 0);
            continue;
        }
        const std::string problem = "FTK_MODULE_MINT: Critical Warning: DQ/DQS IO " + bare->name() +
                                    " could not be related to any IO_CONFIG location in the floorplan";
        // Only the bare cluster under the DQS logic block is named, and the count of 1 shows that
        // the top-level cluster is not checked.
        FTK_EXPECT_INTERNAL_ERROR(mint->assert_io_config_data(), "DQ/DQS has 1 errors.  First error was: " + problem);
        const std::vector<std::string> lines = f.debug_texts();
        EXPECT_EQ(count_of(lines, SEPARATOR), 1);
        EXPECT_EQ(count_of(lines, problem), 1);
    }
}

TEST(FtkModuleMintChecks, IoConfigChecksKeyAloneSwitchesTheCheckOn) {
    MINT_FIXTURE f;
    // The I/O configuration key alone enables this check.
    f.compile.set_on("ftk_module_mint_do_io_config_checks");
    FTK_MODULE_MINT* mint = f.create_for_device();
    FPP_LOCATION* dqslb = f.location(mint->DQS_LOGIC_BLOCK, DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* bare = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID, dqslb);
    FTK_EXPECT_INTERNAL_ERROR(mint->assert_io_config_data(),
                              "DQ/DQS has 1 errors.  First error was: FTK_MODULE_MINT: Critical Warning: DQ/DQS IO " +
                                  bare->name() + " could not be related to any IO_CONFIG location in the floorplan");
}

TEST(FtkModuleMintChecks, RelatedDqsLogicBlocksMustFillTheGroup) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = f.create_for_device();
    const FTK_DQS_MODE mode = FTK_DQS_MODE_X9;
    // The maximum number of DQS logic blocks per x9 group for this architecture. At least two are
    // needed so that the map stays non-empty after one entry is erased.
    const int expected = mint->m_arch->dqs_max_dqs_lb_in_group(mode);
    ASSERT_GE(expected, 2);
    FPP_LOCATION* group = f.location(mint->DQ_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    // An I/O cluster inside the group for pad 2's element, given an SE_IO resource. The error
    // report later lists it as PAD ID=2 with pin A3.
    FPP_LOCATION* io = f.location(mint->IO_CLUSTER, f.pad(2)->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID), group);
    io->add_resource(FPP_RESOURCE::create_constant(mint->SE_IO, FPP_NULL, 1), true);
    FTK_MODULE_MINT::FTK_MAP<unsigned int, FPP_LOCATION*> related;
    // Adds one DQS logic block location per entry, keyed 0, 6, 12 and so on. A full map of exactly
    // expected entries passes without writing the report header.
    for (int i = 0; i < expected; ++i) {
        related[static_cast<unsigned>(6 * i)] = f.location(mint->DQS_LOGIC_BLOCK, DEV_ILLEGAL_GLOBAL_ID);
    }
    mint->assert_related_dqs_pads_to_dqslb_correctly(mode, 0, group, related);
    EXPECT_EQ(count_of(f.debug_texts(), "~~~ Relating DQS PADs to DQS_LOGIC Blocks ~~~"), 0);

    // Leaves expected-1 entries. With expected=2, the text reads "to 2 DQS_LOGIC_BLOCKS ... but
    // only found 1".
    related.erase(related.begin());
    const std::string text = "Expected to relate DQS PAD (id=0) to " + std::to_string(expected) +
                             " DQS_LOGIC_BLOCKS in ~DQ_X8/9 mode, but only found " + std::to_string(expected - 1) +
                             " related DQS_LOGIC_BLOCKS";
    FTK_EXPECT_INTERNAL_ERROR(mint->assert_related_dqs_pads_to_dqslb_correctly(mode, 0, group, related), text);
    const std::vector<std::string> lines = f.debug_texts();
    EXPECT_EQ(count_of(lines, text), 1);
    // The report lists each remaining block by name, then the group's I/O with pad id, pin text
    // and location name, each on a tab-indented line.
    EXPECT_EQ(count_of(lines, "\t" + related.begin()->second->name()), 1);
    EXPECT_EQ(count_of(lines, "\tPAD ID=2, PNUM=A3 FPP_IO_NAME=" + io->name()), 1);
}

TEST(FtkModuleMintChecks, DqsLogicBlocksFindTheirPadsThroughTheirPinText) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = f.create_for_device();
    // Pin text A1 leads to pad 0 and A7 to pad 6, as the expectations below show.
    const DEV_GLOBAL_ID first = dqslb_gid(f, 0, "A1");
    const DEV_GLOBAL_ID second = dqslb_gid(f, 1, "A7");
    mint->m_dqslb_locs.push_back(f.location(mint->DQS_LOGIC_BLOCK, first));
    mint->m_dqslb_locs.push_back(f.location(mint->DQS_LOGIC_BLOCK, second));
    // The pad lookup takes either the block's global id or its location.
    EXPECT_EQ(mint->get_dqs_pad_id_for_dqslb(first), 0);
    EXPECT_EQ(mint->get_dqs_pad_id_for_dqslb(mint->m_dqslb_locs[1]), 6);
    EXPECT_EQ(mint->get_io_bank_id_of_dqslb_loc(mint->m_dqslb_locs[1]), 0);
    std::vector<DEV_PAD*> pads;
    // The second block's pads are the six pads 6 through 11, starting at its DQS pad.
    mint->get_pads_for_dqslb(second, pads);
    ASSERT_EQ(pads.size(), 6u);
    EXPECT_EQ(pads.front()->get_id(), 6);
    EXPECT_EQ(pads.back()->get_id(), 11);

    // Makes a fresh I/O cluster and puts under it an IO_PAD location for each listed pad's
    // element.
    auto cluster_of = [&](std::initializer_list<int> pad_ids) {
        FPP_LOCATION* cluster = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID);
        for (int id : pad_ids) f.location(mint->IO_PAD, f.pad(id)->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID), cluster);
        return cluster;
    };
    FPP_LOCATION* pair = cluster_of({8, 9});
    // Pads 8 and 9 share x4 DQS pad 6, so their primitive block is the second one. Pad 1 alone
    // resolves to the first block.
    EXPECT_EQ(mint->get_x4_dqs_pad_id_for_io(pair), 6);
    EXPECT_EQ(mint->get_primitive_dqslb_location(pair), mint->m_dqslb_locs[1]);
    EXPECT_EQ(mint->get_primitive_dqslb_location(cluster_of({1})), mint->m_dqslb_locs[0]);
    // An empty cluster has no pad and returns -1. Pads 5 and 6 have different x4 DQS pads and trip
    // the assertion that all pads agree.
    EXPECT_EQ(mint->get_x4_dqs_pad_id_for_io(cluster_of({})), -1);
    FTK_EXPECT_INTERNAL_ERROR(mint->get_x4_dqs_pad_id_for_io(cluster_of({5, 6})), "golden_pad_id == x4_dqs_pad_id");

    // Pads 12 and 13 belong to no DQS logic block in the list, so no block is found.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_primitive_dqslb_location(cluster_of({12, 13})), "golden_dqslb_loc");

    // The blocks are looked up through an index: it must follow the list as it changes.
    mint->m_dqslb_locs.push_back(f.location(mint->DQS_LOGIC_BLOCK, dqslb_gid(f, 2, "A7")));
    // After a third block also names A7, the pair's lookup finds no block, while pad 1's lookup is
    // unaffected.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_primitive_dqslb_location(pair), "golden_dqslb_loc == NULL");
    EXPECT_EQ(mint->get_primitive_dqslb_location(cluster_of({1})), mint->m_dqslb_locs[0]);
    // The new indices show that cleanup_device empties the block list: the reversed pushes make
    // second index 0 and first index 1, and the lookups follow that order.
    mint->cleanup_device();
    mint->m_dqslb_locs.push_back(f.location(mint->DQS_LOGIC_BLOCK, second));
    mint->m_dqslb_locs.push_back(f.location(mint->DQS_LOGIC_BLOCK, first));
    EXPECT_EQ(mint->get_primitive_dqslb_location(pair), mint->m_dqslb_locs[0]);
    EXPECT_EQ(mint->get_primitive_dqslb_location(cluster_of({1})), mint->m_dqslb_locs[1]);
}

TEST(FtkModuleMintChecks, PinTextSharedByTwoPadsNamesNoDqsPad) {
    MINT_FIXTURE f;
    // Gives pad 30 the pin text A1, which pad 0 already has.
    f.pad(30)->edit_data().set_string(DEV_PAD_STRING_IC_DESIGN_NAME, "A1");
    FTK_MODULE_MINT* mint = f.create();
    // A1 now matches two pads and trips the single-match assertion. Z99 matches no pad, and A3 is
    // pad 2, which is not a DQS pad.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_pad_id_for_dqslb(dqslb_gid(f, 0, "A1")), "it == query.second");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_pad_id_for_dqslb(dqslb_gid(f, 1, "Z99")),
                              "it != m_io_pnum_to_pad_mmap.end()");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_pad_id_for_dqslb(dqslb_gid(f, 2, "A3")), "is_pad_dqs(dqs_pad)");
}
