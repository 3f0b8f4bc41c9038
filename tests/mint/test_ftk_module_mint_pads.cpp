/*
 * Tests the pad maps FTK_MODULE_MINT builds from a family's default part, as set up by
 * FTK_TEST_MINT_MODULE_FIXTURE. m_x4dqs_to_pin_mmap lists each primitive DQS group's pads under
 * its DQS pad. m_pin_to_x4dqs_map maps each member back to its DQS pad. m_io_pnum_to_pad_mmap
 * indexes every pad by design name. Each test edits pad or pin data through the fixture before
 * create(), so the module sees the edited device, and then queries the maps and the DQS lookups
 * that depend on those properties.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dev/dev_pkg_info.h"
#include "tests/support/ftk_test_mint_module.h"

namespace {

using MINT_FIXTURE = FTK_TEST_MINT_MODULE_FIXTURE;

}  // namespace

// For every family, each primitive group must hold the maximum pad count of mode 0. Per the check
// below, that count is 6 on DEV_FAMILY_TORVIK and 12 on the other families.
TEST(FtkModuleMintPads, EveryPrimitiveGroupOfTheDefaultPartsIsFull) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        MINT_FIXTURE f(family);
        FTK_MODULE_MINT* mint = f.create();
        const int expected = mint->m_arch->dqs_max_pads_in_group(mint->m_arch->dqs_modes(0));
        EXPECT_EQ(expected, family == DEV_FAMILY_TORVIK ? 6 : 12);
        const DEV_PAD_INFO* pads = f.compile.device()->get_pad_info();
        // Every pad of the device is indexed by design name, whether or not it belongs to a group.
        EXPECT_EQ(static_cast<int>(mint->m_io_pnum_to_pad_mmap.size()), pads->get_number_of_pads());
        ASSERT_FALSE(mint->m_x4dqs_to_pin_mmap.empty());
        // Stepping with upper_bound visits each distinct DQS pad key once, even though each key
        // has several entries.
        for (auto it = mint->m_x4dqs_to_pin_mmap.begin(); it != mint->m_x4dqs_to_pin_mmap.end();
             it = mint->m_x4dqs_to_pin_mmap.upper_bound(it->first)) {
            EXPECT_TRUE(mint->is_pad_dqs(it->first));
            EXPECT_EQ(static_cast<int>(mint->m_x4dqs_to_pin_mmap.count(it->first)), expected);
            // Each DQS pad maps back to itself, so it counts as a member of its own group.
            EXPECT_EQ(mint->m_pin_to_x4dqs_map.at(it->first), it->first);
        }
        // Equal sizes fit with each listed member appearing exactly once across all groups.
        EXPECT_EQ(mint->m_pin_to_x4dqs_map.size(), mint->m_x4dqs_to_pin_mmap.size());
        // Wider groups contain whole primitive groups; on Dralen and Mirtel the first two
        // banks form one x16/x18 group.
        const FTK_DQS_MODE wider = family == DEV_FAMILY_TORVIK ? FTK_DQS_MODE_X9 : FTK_DQS_MODE_X18;
        // Pad 12 resolves to 12 in the DEV_FAMILY_TORVIK x9 group, but to 0 on the other families,
        // because their first two banks form one x18 group. Pad 7 resolves to 0 in either case.
        EXPECT_EQ(mint->get_dqs_pad_id_for_io(f.pad(12), wider), family == DEV_FAMILY_TORVIK ? 12 : 0);
        EXPECT_EQ(mint->get_dqs_pad_id_for_io(f.pad(7), wider), 0);
    }
}

// Edits four pads of the default part: a CQ-bar x18 alternate flag, an alternative x18 DQS id, a
// restricted pin, and an unbonded pad. It then checks how each edit affects the lookups.
TEST(FtkModuleMintPads, PinPropertiesDecideCqnAlternativeGroupAndUsability) {
    MINT_FIXTURE f;
    f.pin_of_pad(2).set_bool(DEV_PIN_BOOL_IS_CQ_B_X18_ALT, true);
    f.pin_of_pad(3).set_int(DEV_PIN_INT_ALTERNATIVE_X18_DQS_PAD_ID, 0);
    f.pin_of_pad(4).set_bool(DEV_PIN_BOOL_IS_RESTRICTED, true);
    f.pad(5)->edit_data().set_bool(DEV_PAD_BOOL_IS_BONDED, false);
    FTK_MODULE_MINT* mint = f.create();

    // The CQ-bar alternate flag only counts in X18 mode; X9 and X4 ignore it.
    EXPECT_TRUE(mint->is_dq_pad_cq_b_in_mode(f.pad(2), FTK_DQS_MODE_X18));
    EXPECT_FALSE(mint->is_dq_pad_cq_b_in_mode(f.pad(2), FTK_DQS_MODE_X9));
    EXPECT_FALSE(mint->is_dq_pad_cq_b_in_mode(f.pad(2), FTK_DQS_MODE_X4));

    bool via_alternative = false;
    // Pad 3 reaches DQS pad 0 through its alternative x18 id, and the optional flag reports that
    // the alternative was used.
    EXPECT_EQ(mint->get_dqs_pad_id_for_io(f.pad(3), FTK_DQS_MODE_X18, &via_alternative), 0);
    EXPECT_TRUE(via_alternative);
    // The flag is reset first, so the next check shows the call did not set it. Pad 2 acts as
    // CQ-bar in x18 and gets -1.
    via_alternative = false;
    EXPECT_EQ(mint->get_dqs_pad_id_for_io(f.pad(2), FTK_DQS_MODE_X18, &via_alternative), -1);
    EXPECT_FALSE(via_alternative);
    // X36 gives -1 for pad 3, even though it has an x18 alternative.
    EXPECT_EQ(mint->get_dqs_pad_id_for_io(f.pad(3), FTK_DQS_MODE_X36, &via_alternative), -1);
    // The out-flag pointer is optional. In X4, pad 3 resolves to 0 through its ordinary group.
    EXPECT_EQ(mint->get_dqs_pad_id_for_io(f.pad(3), FTK_DQS_MODE_X4), 0);

    EXPECT_TRUE(mint->is_pad_dqs_dq_usable(f.pad(3)));
    // A restricted pin (pad 4) and an unbonded pad (pad 5) both make the pad unusable for DQS or
    // DQ.
    EXPECT_FALSE(mint->is_pad_dqs_dq_usable(f.pad(4)));
    EXPECT_FALSE(mint->is_pad_dqs_dq_usable(f.pad(5)));
    EXPECT_EQ(mint->get_dqs_b_pad_id_for_dqs_pad(f.pad(0)), 1);
    // Pad 2 is not a DQS pad, so it has no DQSb and the lookup returns -1. For DQS pad 0 the DQSb
    // is pad 1.
    EXPECT_EQ(mint->get_dqs_b_pad_id_for_dqs_pad(f.pad(2)), -1);

    // FTK_DQS_MODE_INVALID is rejected with an internal error rather than a return value, in both
    // lookups.
    FTK_EXPECT_INTERNAL_ERROR(mint->is_dq_pad_cq_b_in_mode(f.pad(2), FTK_DQS_MODE_INVALID),
                              "dq_mode != FTK_DQS_MODE_INVALID");
    FTK_EXPECT_INTERNAL_ERROR(mint->get_dqs_pad_id_for_io(f.pad(2), FTK_DQS_MODE_INVALID),
                              "dq_mode != FTK_DQS_MODE_INVALID");
    std::vector<DEV_PAD*> pads{f.pad(0)};
    // get_pads_for_dqslb requires an empty output vector. A vector that already holds a pad trips
    // "pads.empty()".
    FTK_EXPECT_INTERNAL_ERROR(mint->get_pads_for_dqslb(0, pads), "pads.empty()");
}

// Unbonding DQS pad 6 removes its whole group from both group maps. Members stay reachable only by
// design name.
TEST(FtkModuleMintPads, PadMapsFollowBondingOfDqsPads) {
    MINT_FIXTURE f;
    // The second x4 group's DQS pad unbonded: its members only have their pin entries.
    f.pad(6)->edit_data().set_bool(DEV_PAD_BOOL_IS_BONDED, false);
    // A DQS pad of no group lists itself and its DQSb; an unbonded one nothing.
    for (int id : {12, 13, 18, 19}) f.pad(id)->edit_data().erase_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID);
    f.pad(18)->edit_data().set_bool(DEV_PAD_BOOL_IS_BONDED, false);
    FTK_MODULE_MINT* mint = f.create();

    for (int id : {6, 7, 11, 18, 19}) {
        SCOPED_TRACE(id);
        // None of these pads gets a reverse entry: pads 6, 7 and 11 are from the unbonded group,
        // and 18 and 19 are a DQS pad without a group and its DQSb, with 18 unbonded.
        EXPECT_EQ(mint->m_pin_to_x4dqs_map.count(f.pad(id)), 0u);
        EXPECT_EQ(mint->m_io_pnum_to_pad_mmap.count(f.pad(id)->get_string_data(DEV_PAD_STRING_IC_DESIGN_NAME)),
                  1u);
    }
    EXPECT_EQ(mint->m_x4dqs_to_pin_mmap.count(f.pad(6)), 0u);
    const auto range = mint->m_x4dqs_to_pin_mmap.equal_range(f.pad(12));
    std::vector<int> listed;
    for (auto it = range.first; it != range.second; ++it) listed.push_back(it->second->get_id());
    // 12 and 13 appear because a DQS pad with no group lists itself and its DQSb. Pads 14 to 17
    // still name 12 as their group, so they are listed as well.
    EXPECT_EQ(listed, (std::vector<int>{12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(mint->m_pin_to_x4dqs_map.at(f.pad(13)), f.pad(12));
}

// Removes pads 12 to 17 from both their x4 and x9 groups so the data stays consistent. It then
// gives pad 12 a DQSb id that create() reports through the internal error mentioning "dqs_b_pad".
TEST(FtkModuleMintPads, MissingDqsbPadIsReportedInsteadOfMapped) {
    MINT_FIXTURE f;
    // The group leaves its wider group too, so that the pad data stays consistent.
    for (int id = 12; id < 18; ++id) {
        f.pad(id)->edit_data().erase_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID);
        f.pin_of_pad(id).erase_int(DEV_PIN_INT_CORRESPONDING_X9_DQS_PAD_ID);
    }
    f.pad(12)->edit_data().set_int(DEV_PAD_INT_DQS_B_PAD_ID, 1 << 20);
    FTK_EXPECT_INTERNAL_ERROR(f.create(), "dqs_b_pad");
}

// Pad 12 loses its group id while its DQSb, pad 13, keeps one naming 12. Pad 13 is therefore
// listed once as the DQSb of a DQS pad with no group and once as an ordinary member.
TEST(FtkModuleMintPads, DqsbThatIsAlsoAGroupMemberIsListedTwice) {
    MINT_FIXTURE f;
    // DQS pad 12 is in no group of its own, while its DQSb still names it.
    f.pad(12)->edit_data().erase_int(DEV_PAD_INT_CORRESPONDING_X4_DQS_PAD_ID);
    FTK_MODULE_MINT* mint = f.create();
    const auto range = mint->m_x4dqs_to_pin_mmap.equal_range(f.pad(12));
    std::vector<int> listed;
    for (auto it = range.first; it != range.second; ++it) listed.push_back(it->second->get_id());
    EXPECT_EQ(listed, (std::vector<int>{12, 13, 13, 14, 15, 16, 17}));
    EXPECT_EQ(mint->m_pin_to_x4dqs_map.at(f.pad(13)), f.pad(12));
    // Both reverse entries still point to 12, because a map keeps one entry per pad even when the
    // multimap lists pad 13 twice.
    EXPECT_EQ(mint->m_pin_to_x4dqs_map.at(f.pad(12)), f.pad(12));
}
