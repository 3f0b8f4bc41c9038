// After placement: DQS network widths and pad roles, copies of a DQS logic block's
// control paths for the I/Os of other primitive block locations, and the clock phase
// select fix-up that the next design build starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/amm/amm_atom_mod_utility.h"
#include "host/cdb/cdb_atom_term.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_placement.h"

namespace {

using STRINGS = std::vector<std::string>;
using INTERFACE = FTK_TEST_MINT_INTERFACE;
using PLACEMENT = FTK_TEST_MINT_PLACEMENT;

// The stored width the post-placement step overwrites.
void set_network_width(DESIGN_BUILDER& b, int width) {
    b.set_int(b.atom("dqs_delay_chain"), CGA_INT_DQS_NETWORK_WIDTH, width);
}

void add_group_mode(INTERFACE& t, FPP_SYMBOL size) { t.group()->add_requirement(FPP_REQUIREMENT(size, FPP_NULL, 1, 0)); }

int network_width(INTERFACE& t) { return cut_cga_get_int_data(t.atom("dqs_delay_chain"), CGA_INT_DQS_NETWORK_WIDTH, -1); }

}  // namespace

TEST(FtkModuleMintPostPlacement, DqsNetworkWidthOfTheGroupMode) {
    struct CASE {
        DEV_FAMILY_ENUM family;
        const char* size;
        int stored;
        int written;
    };
    // x4 on Torvik, x8/x9 on Dralen; a stored width equal to the new one is written again.
    const CASE cases[] = {{DEV_FAMILY_TORVIK, "DQ_X4", 36, 4},
                          {DEV_FAMILY_DRALEN, "DQ_X9", 4, 9},
                          {DEV_FAMILY_DRALEN, "DQ_X18", 18, 18}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.size);
        INTERFACE t(c.family, {}, [&](DESIGN_BUILDER& b) { set_network_width(b, c.stored); });
        ASSERT_TRUE(t.built());
        FTK_MODULE_MINT* mint = t.mint();
        add_group_mode(t, ftk_symbol(c.size));
        EXPECT_TRUE(mint->do_post_process_set_cga_dqs_bus_width(*t.block()));
        EXPECT_EQ(network_width(t), c.written);
        const std::string line = "FTK_MODULE_MINT: Setting CGA_INT_DQS_NETWORK_WIDTH for dqs_delay_chain atom " +
                                 std::to_string(t.atom("dqs_delay_chain")->get_id()) + " from OLD=" +
                                 std::to_string(c.stored) + " to NEW=" + std::to_string(c.written);
        EXPECT_EQ(t.capture().debug_lines_containing(line).size(), 1u);
        EXPECT_TRUE(t.capture().internal_errors().empty());
    }
}

TEST(FtkModuleMintPostPlacement, DqsNetworkWidthWithoutDelayChainAndItsFaults) {
    INTERFACE t(DEV_FAMILY_TORVIK, {}, [](DESIGN_BUILDER& b) { set_network_width(b, 9); });
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    add_group_mode(t, mint->DQ_X4);
    // A block of the group without a DQS delay chain writes nothing.
    FPP_CELL* bare = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_BARE", t.group());
    EXPECT_TRUE(mint->do_post_process_set_cga_dqs_bus_width(*bare));
    EXPECT_EQ(network_width(t), 9);
    EXPECT_FALSE(t.capture().has_debug_line_containing("Setting CGA_INT_DQS_NETWORK_WIDTH"));

    t.compile().set_setting("host_fail_ops", "CGA_INTERFACE::set_int_data");
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*t.block()),
                              "Failed setting CGA_INT_DQS_NETWORK_WIDTH int data");
    t.compile().set_setting("host_fail_ops", "");
    EXPECT_EQ(network_width(t), 9);

    FPP_CELL* outside = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_OUTSIDE", nullptr);
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*outside),
                              "xn_group_cell && xn_group_cell->type() == DQ_GROUP");
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*t.group()),
                              "dqslb_cell.type() == DQS_LOGIC_BLOCK");
}

TEST(FtkModuleMintPostPlacement, DqsNetworkWidthNeedsAStoredWidthAndAGroupMode) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dqs_bus_width(*t.block()),
                              "dqs_mode != FTK_DQS_MODE_INVALID");
    add_group_mode(t, mint->DQ_X4);
    FTK_EXPECT_INTERNAL_ERROR(
        mint->do_post_process_set_cga_dqs_bus_width(*t.block()),
        "cga_current_interface()->get_int_data(dqs_dc_atom, CGA_INT_DQS_NETWORK_WIDTH, &prev_network_width)");
}

TEST(FtkModuleMintPostPlacement, PadRolesOfEveryBlockOfTheGroup) {
    INTERFACE t(DEV_FAMILY_DRALEN);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    // A second block of the group writes the same roles into the same pads.
    FPP_CELL* second = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_SECOND", t.group());
    const struct {
        const char* pad;
        bool dqs;
    } pads[] = {{"dqs", true}, {"dqs_n", true}, {"dq0", false}, {"dq3", false}};
    for (FPP_CELL* block : {t.block(), second}) {
        SCOPED_TRACE(block->name());
        for (const auto& p : pads) {
            cut_cga_set_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQS, !p.dqs);
            cut_cga_set_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQ, p.dqs);
        }
        EXPECT_TRUE(mint->do_post_process_set_cga_dq_pad_info(*block));
        for (const auto& p : pads) {
            EXPECT_EQ(cut_cga_get_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQS, !p.dqs), p.dqs) << p.pad;
            EXPECT_EQ(cut_cga_get_bool_data(t.atom(p.pad), CGA_BOOL_PAD_IS_DQ, p.dqs), !p.dqs) << p.pad;
        }
    }
    EXPECT_TRUE(t.capture().internal_errors().empty());
}

TEST(FtkModuleMintPostPlacement, PadRoleFaults) {
    INTERFACE t(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(t.built());
    FTK_MODULE_MINT* mint = t.mint();
    FPP_CELL* empty_group = t.add_cell(mint->DQ_GROUP, "DQ_GROUP_EMPTY", nullptr);
    FPP_CELL* lonely = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_LONELY", empty_group);
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dq_pad_info(*lonely), "!ios_in_xn_group.empty()");
    // A strobe cluster with two DATAOUT links.
    FPP_CELL* other = t.add_cell(mint->DQS_LOGIC_BLOCK, "DQS_LOGIC_BLOCK_OTHER", nullptr);
    t.link(t.cluster("dqs"), mint->DATAOUT, other, mint->DQSIN);
    FTK_EXPECT_INTERNAL_ERROR(mint->do_post_process_set_cga_dq_pad_info(*t.block()), "dqs_out_link.size() == 1");
}
