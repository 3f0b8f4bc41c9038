/*
 * Checks the two architecture tables, FTK_MODULE_MINT_ARCH_TK and FTK_MODULE_MINT_ARCH_DR, through
 * base-class member pointers: per-mode limits, supported mode lists, mode names and feature flags.
 * Modes or indexes outside a table must raise the matching internal error, which FTK_TEST_CAPTURE
 * collects.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fitter/ftk/mint/ftk_module_mint_arch.h"
#include "tests/support/ftk_test_capture.h"

namespace {

using LIMIT = int (FTK_MODULE_MINT_ARCH::*)(FTK_DQS_MODE);

// One limit per row, giving the expected value for each mode in s_modes order on each family.
struct LIMIT_ROW {
    const char* name;
    LIMIT op;
    // Modes 0 to 4, then 5 and -1; -1 is the internal error "Invalid DQS mode".
    int torvik[7];
    int dralen[7];
};

// Marks a mode for which the call must raise an internal error instead of returning a value.
const int E = -1;

// Dralen rejects mode 0, which is not among its modes. Only the subbank span accepts mode 4 on
// both families; for example, Dralen's mode-2 span is 2 where Torvik's is 1.
const LIMIT_ROW s_limits[] = {
    {"dqs_network_width", &FTK_MODULE_MINT_ARCH::dqs_network_width, {4, 9, 18, 36, E, E, E}, {E, 9, 18, 36, E, E, E}},
    {"dqs_max_pads_in_group", &FTK_MODULE_MINT_ARCH::dqs_max_pads_in_group, {6, 12, 24, 48, E, E, E},
     {E, 12, 24, 48, E, E, E}},
    {"dqs_max_dq_pads_in_group", &FTK_MODULE_MINT_ARCH::dqs_max_dq_pads_in_group, {5, 10, 22, 46, E, E, E},
     {E, 10, 22, 46, E, E, E}},
    {"dqs_max_diff_in_dq_pads_in_group", &FTK_MODULE_MINT_ARCH::dqs_max_diff_in_dq_pads_in_group,
     {0, 4, 10, 22, E, E, E}, {E, 4, 10, 22, E, E, E}},
    {"dqs_max_diff_out_dq_pads_in_group", &FTK_MODULE_MINT_ARCH::dqs_max_diff_out_dq_pads_in_group,
     {0, 6, 12, 24, E, E, E}, {E, 6, 12, 24, E, E, E}},
    {"dqs_num_dqs_muxes", &FTK_MODULE_MINT_ARCH::dqs_num_dqs_muxes, {1, 2, 4, 8, E, E, E}, {E, 1, 2, 4, E, E, E}},
    {"dqs_max_dqs_lb_in_group", &FTK_MODULE_MINT_ARCH::dqs_max_dqs_lb_in_group, {1, 2, 4, 8, E, E, E},
     {E, 1, 2, 4, E, E, E}},
    {"dqs_max_subbanks_span_in_group", &FTK_MODULE_MINT_ARCH::dqs_max_subbanks_span_in_group,
     {1, 1, 1, 1, 1, E, E}, {E, 1, 2, 2, 2, E, E}},
};

// The modes tested by column: five valid indexes, then one past the table and a negative value.
const int s_modes[7] = {0, 1, 2, 3, 4, 5, -1};

}  // namespace

TEST(FtkModuleMintArch, PerModeLimitsOfBothTables) {
    // Stays in scope across all calls, including those expected to raise errors.
    FTK_TEST_CAPTURE capture;
    FTK_MODULE_MINT_ARCH_TK torvik;
    FTK_MODULE_MINT_ARCH_DR dralen;
    for (const LIMIT_ROW& row : s_limits) {
        for (int i = 0; i < 7; ++i) {
            const FTK_DQS_MODE mode = static_cast<FTK_DQS_MODE>(s_modes[i]);
            // Pairs each table with its expected value, so one body checks both families.
            for (const std::pair<FTK_MODULE_MINT_ARCH*, int>& answer :
                 {std::pair<FTK_MODULE_MINT_ARCH*, int>{&torvik, row.torvik[i]},
                  std::pair<FTK_MODULE_MINT_ARCH*, int>{&dralen, row.dralen[i]}}) {
                FTK_MODULE_MINT_ARCH* arch = answer.first;
                const int expected = answer.second;
                SCOPED_TRACE(std::string(row.name) + (arch == &torvik ? " torvik " : " dralen ") +
                             std::to_string(s_modes[i]));
                // E rows check the error text, not a return value.
                if (expected == E) {
                    FTK_EXPECT_INTERNAL_ERROR((arch->*row.op)(mode), "Invalid DQS mode");
                } else {
                    EXPECT_EQ((arch->*row.op)(mode), expected);
                }
            }
        }
    }
}

TEST(FtkModuleMintArch, ModesNamesAndFlags) {
    FTK_TEST_CAPTURE capture;
    FTK_MODULE_MINT_ARCH_TK torvik;
    FTK_MODULE_MINT_ARCH_DR dralen;
    // Torvik lists modes 0 to 3 and Dralen lists 1 to 3, so for example dralen.dqs_modes(0) is
    // mode 1. Indexes past the end fail their bound assertion.
    ASSERT_EQ(torvik.num_supported_dqs_modes(), 4u);
    ASSERT_EQ(dralen.num_supported_dqs_modes(), 3u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(torvik.dqs_modes(i), static_cast<FTK_DQS_MODE>(i));
    for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(dralen.dqs_modes(i), static_cast<FTK_DQS_MODE>(i + 1));
    FTK_EXPECT_INTERNAL_ERROR(torvik.dqs_modes(4), "i < m_dqs_modes.size()");
    FTK_EXPECT_INTERNAL_ERROR(dralen.dqs_modes(3), "i < m_dqs_modes.size()");

    // The names are the same in both tables for modes 0 to 4, mode 4 included. Modes 5 and -1 fail
    // the map lookup.
    const char* const names[] = {"~DQ_X4", "~DQ_X8/9", "~DQ_X16/18", "~DQ_X32/36", "INVALID_DQ_GROUP"};
    const char* const user_names[] = {"x4", "x9", "x18", "x36", "xN"};
    for (FTK_MODULE_MINT_ARCH* arch : {static_cast<FTK_MODULE_MINT_ARCH*>(&torvik),
                                       static_cast<FTK_MODULE_MINT_ARCH*>(&dralen)}) {
        for (int mode = 0; mode <= 4; ++mode) {
            EXPECT_STREQ(arch->dqs_mode_names(static_cast<FTK_DQS_MODE>(mode)), names[mode]);
            EXPECT_STREQ(arch->user_dqs_mode_names(static_cast<FTK_DQS_MODE>(mode)), user_names[mode]);
        }
        FTK_EXPECT_INTERNAL_ERROR(arch->dqs_mode_names(static_cast<FTK_DQS_MODE>(5)),
                                  "m_dqs_mode_names.find(mode) != m_dqs_mode_names.end()");
        FTK_EXPECT_INTERNAL_ERROR(arch->user_dqs_mode_names(static_cast<FTK_DQS_MODE>(-1)),
                                  "m_user_dqs_mode_names.find(mode) != m_user_dqs_mode_names.end()");
    }

    using FLAG = bool (FTK_MODULE_MINT_ARCH::*)();
    struct FLAG_ROW {
        FLAG op;
        bool torvik;
    };
    // Torvik's value per flag; each Dralen value must be its opposite.
    static const FLAG_ROW flags[] = {
        {&FTK_MODULE_MINT_ARCH::has_dll_offset_ctrl, true},
        {&FTK_MODULE_MINT_ARCH::has_n_dqsbus, true},
        {&FTK_MODULE_MINT_ARCH::has_output_alignment_block, true},
        {&FTK_MODULE_MINT_ARCH::has_hard_phy, false},
        {&FTK_MODULE_MINT_ARCH::has_hard_controller, false},
        {&FTK_MODULE_MINT_ARCH::has_fifo_control_path, true},
        {&FTK_MODULE_MINT_ARCH::has_lfifo_path, false},
        {&FTK_MODULE_MINT_ARCH::has_vfifo_path, false},
        {&FTK_MODULE_MINT_ARCH::has_multi_rank_write_ctrl_path, true},
        {&FTK_MODULE_MINT_ARCH::is_dqs_trk_ff_clocked_by_dqsenable, false},
    };
    for (const FLAG_ROW& row : flags) {
        // The row index, from pointer difference.
        SCOPED_TRACE(&row - flags);
        const FLAG op = row.op;
        EXPECT_EQ((torvik.*op)(), row.torvik);
        // Every flag is the other way round on the smaller families.
        EXPECT_EQ((dralen.*op)(), !row.torvik);
    }
    // The member name is used as it is spelled.
    EXPECT_EQ(torvik.max_delay_chains_in_ouput_path(), 2);
    EXPECT_EQ(dralen.max_delay_chains_in_ouput_path(), 1);
}

// Deleting a Dralen table through a base pointer; its first mode is X9, mode 1.
TEST(FtkModuleMintArch, DeletedThroughItsBase) {
    std::unique_ptr<FTK_MODULE_MINT_ARCH> arch(new FTK_MODULE_MINT_ARCH_DR());
    EXPECT_EQ(arch->dqs_modes(0), FTK_DQS_MODE_X9);
}
