/*
 * Tests for the device stage of FTK_MODULE_MINT: the per-bank hub routing nodes, the DLL locations
 * and their clock routing from the PLL groups, the leveling-delay-chain locations, and the
 * bonded-pad summary put on those chains. Each test builds a MINT_FIXTURE for a die family,
 * creates the module with create_for_device, and then calls the stages in the order they depend on
 * each other. Bank hubs come first, then the PLL locations, then DLL locations, and then either
 * DLL routing or LDC locations. Most failure cases are checked through FTK_EXPECT_INTERNAL_ERROR
 * against the exact assertion text, and some also check the debug line the module writes before
 * failing. Die data is edited through the fixture's GID database, either before the module is
 * built or between calls, to steer the module into each branch.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/mint/ftk_module_mint.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_clock_device.h"
#include "tests/support/ftk_test_mint_module.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

using MINT_FIXTURE = FTK_TEST_MINT_MODULE_FIXTURE;
using LOCATION_SET = std::set<FPP_LOCATION*, FPP_LESS_PTR_BY_ID<FPP_LOCATION>, MEM_STL_ALLOCATOR<FPP_LOCATION*>>;


// Placement info of the fixture's die, used for element counts and the block parent/child
// hierarchy.
DYGR_PLACE_INFO* place_of(MINT_FIXTURE& f) { return f.die()->get_place_info(); }

// Returns a reference into the die's GID database, so edits change what the module reads. The bank
// test edits it between calls, which shows the module reads this data at call time rather than
// caching it.
DEV_NUMBERED_DATA& gid_data(MINT_FIXTURE& f, DEV_GLOBAL_ID gid) {
    return f.die()->get_gid_info_database()->edit_data(gid);
}

// What the clock module's device stage leaves of the PLLs: each PLL group with its
// fractional-PLL groups and its PLL-to-DLL output below it.
void add_pll_locations(MINT_FIXTURE& f, FTK_MODULE_MINT* mint) {
    // The hierarchy gives each PLL group's child blocks, which are walked below by first child and
    // next sibling.
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place_of(f)->get_hierarchy_info();
    for (int i = 0; i < place_of(f)->get_num_element(DEV_ELEMENT_FFPLL_GROUP); ++i) {
        const DEV_GLOBAL_ID group_gid = f.block_gid(DEV_ELEMENT_FFPLL_GROUP, i);
        // Top-level location for the group, created with no parent; its children are attached
        // under it below.
        FPP_LOCATION* group = f.location(mint->FFPLL_GROUP, group_gid);
        // The walk ends when get_next_sibling returns DEV_ILLEGAL_GLOBAL_ID; a group with no
        // children yields no child locations.
        for (DEV_GLOBAL_ID child = hierarchy->get_first_child(group_gid); child != DEV_ILLEGAL_GLOBAL_ID;
             child = hierarchy->get_next_sibling(child)) {
            const DEV_ELEMENT_ENUM element = f.die()->get_element_enum(child);
            // Only these two child kinds get locations; children of any other element type are
            // skipped.
            if (element == DEV_ELEMENT_F_PLL_GROUP) f.location(mint->F_PLL_GROUP, child, group);
            if (element == DEV_ELEMENT_PLL_DLL_OUTPUT) f.location(mint->PLL_DLL_OUTPUT, child, group);
        }
    }
}

// The module on its device with the bank hubs, the PLL locations and the DLLs.
FTK_MODULE_MINT* create_dlls(MINT_FIXTURE& f) {
    // The stages run in this order because DLLs drive the bank hubs, so those hubs must exist
    // first. create_dll_locations also sizes each group's DLLOUT from the PLL_DLL_OUTPUT locations
    // already placed and fails if there are none.
    FTK_MODULE_MINT* mint = f.create_for_device();
    mint->create_bank_locations();
    add_pll_locations(f, mint);
    mint->create_dll_locations();
    return mint;
}

}  // namespace

// Per family, checks that one delay-control hub is made per IO bank and that offset-control hubs
// exist only on Torvik. It also checks the lookup's guards and that the stage can be rerun after
// cleanup.
TEST(FtkModuleMintBanks, HubNodesPerBankAndFamily) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        MINT_FIXTURE f(family);
        FTK_MODULE_MINT* mint = f.create_for_device();
        mint->create_bank_locations();
        // The expected count comes from the device pad info, independently of the module.
        const int banks = f.compile.device()->get_pad_info()->get_int_data(DEV_PAD_INFO_INT_IO_BANK_COUNT);
        EXPECT_EQ(mint->m_num_io_banks, banks);
        EXPECT_EQ(static_cast<int>(mint->m_bank_to_delayctrl_rr_node_vec.size()), banks);
        const bool torvik = family == DEV_FAMILY_TORVIK;
        EXPECT_EQ(static_cast<int>(mint->m_bank_to_offsetctrl_rr_node_vec.size()), torvik ? banks : 0);
        // Bank 1 is used so the check is not limited to the first element.
        EXPECT_EQ(mint->get_bank_rr_node(1, mint->DELAYCTRL), mint->m_bank_to_delayctrl_rr_node_vec[1]);
        if (torvik) {
            // Interleaved: the hubs of one bank are made one after the other.
            EXPECT_EQ(mint->get_bank_rr_node(0, mint->OFFSETCTRL)->id(),
                      mint->m_bank_to_delayctrl_rr_node_vec[0]->id() + 1);
        } else {
            // Families without DLL offset control fail the architecture assertion instead of
            // returning null.
            FTK_EXPECT_INTERNAL_ERROR(mint->get_bank_rr_node(0, mint->OFFSETCTRL), "m_arch->has_dll_offset_ctrl()");
        }
        // banks is one past the last valid index, so the range assertion fires.
        FTK_EXPECT_INTERNAL_ERROR(mint->get_bank_rr_node(banks, mint->DELAYCTRL),
                                  "bank_id >= 0 && bank_id < m_num_io_banks");
        // CLKIN is not a bank hub port, so the lookup finds no node and the null check fires.
        FTK_EXPECT_INTERNAL_ERROR(mint->get_bank_rr_node(0, mint->CLKIN), "node != NULL");
        // A second call without cleanup trips the guard that requires the hub vector to be empty.
        FTK_EXPECT_INTERNAL_ERROR(mint->create_bank_locations(), "m_bank_to_delayctrl_rr_node_vec.empty()");
        // cleanup_device clears the hubs, so the rebuild succeeds and gives the same bank count.
        mint->cleanup_device();
        mint->create_bank_locations();
        EXPECT_EQ(mint->m_num_io_banks, banks);
    }
}

// get_banks_driven_by_gid reads the single row of the GID's 2D bank-id data.
// are_banks_driven_by_gid only checks that the data is present, not its shape.
TEST(FtkModuleMintBanks, BanksDrivenByAGidComeFromItsOneBankRow) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = f.create();
    const DEV_GLOBAL_ID dll = f.block_gid(DEV_ELEMENT_DLL, 0);
    EXPECT_TRUE(mint->are_banks_driven_by_gid(static_cast<unsigned>(dll)));
    // In the default fixture, DLL 0 drives banks 0, 1 and 2.
    EXPECT_EQ(mint->get_banks_driven_by_gid(static_cast<unsigned>(dll)), (DEV_INT_VECTOR{0, 1, 2}));

    // One empty row is still valid data: the GID counts as driving banks, but the list it returns
    // is empty.
    gid_data(f, dll).set_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS, DEV_INT_2D_VECTOR{DEV_INT_VECTOR{}});
    EXPECT_TRUE(mint->are_banks_driven_by_gid(static_cast<unsigned>(dll)));
    EXPECT_TRUE(mint->get_banks_driven_by_gid(static_cast<unsigned>(dll)).empty());

    // Two rows keep the data valid, but the getter requires exactly one row and fails.
    gid_data(f, dll).set_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS, DEV_INT_2D_VECTOR{{1}, {2}});
    EXPECT_TRUE(mint->are_banks_driven_by_gid(static_cast<unsigned>(dll)));
    FTK_EXPECT_INTERNAL_ERROR(mint->get_banks_driven_by_gid(static_cast<unsigned>(dll)),
                              "io_banks_driven_by_dll_2d_array.size() == 1");

    // With the data erased, the predicate is false and the getter asserts validity, so callers
    // must check the predicate first.
    gid_data(f, dll).erase_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS);
    EXPECT_FALSE(mint->are_banks_driven_by_gid(static_cast<unsigned>(dll)));
    FTK_EXPECT_INTERNAL_ERROR(mint->get_banks_driven_by_gid(static_cast<unsigned>(dll)),
                              "m_gid_info_database->is_2d_int_data_valid(gid, DEV_DIE_INFO_2D_INT_IO_BANK_IDS)");
}

// With default parts, each family gets two DLLs, and each DLL's clock input is fed once by every
// FFPLL group's DLLOUT. Each DLL also drives half of the bank hubs.
TEST(FtkModuleMintDlls, DefaultPartsFeedEveryDllFromThePllGroups) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        MINT_FIXTURE f(family);
        FTK_MODULE_MINT* mint = create_dlls(f);
        mint->create_dll_routing_to_plls();
        const std::vector<FPP_LOCATION*> dlls = f.fpp_device->locations(mint->DLL);
        ASSERT_EQ(dlls.size(), 2u);
        const bool torvik = family == DEV_FAMILY_TORVIK;
        // Only Torvik has DLL groups, so only there do DLLs have parents.
        EXPECT_EQ(f.fpp_device->locations(mint->DLL_GROUP).size(), torvik ? 2u : 0u);
        const size_t pll_groups = f.fpp_device->locations(mint->FFPLL_GROUP).size();
        for (FPP_LOCATION* dll : dlls) {
            EXPECT_EQ(dll->parents().empty(), !torvik);
            // One fanin edge per FFPLL group, not one per output.
            EXPECT_EQ(dll->rr_node(mint->CLKIN)->fanin().size(), pll_groups);
            for (FPP_RR_NODE* source : dll->rr_node(mint->CLKIN)->fanin()) {
                EXPECT_TRUE(source->location()->has_type(mint->FFPLL_GROUP));
                EXPECT_EQ(source->port(), mint->DLLOUT);
                // A capacity of 1 here means each default group has one PLL_DLL_OUTPUT below it,
                // since the capacity counts those outputs.
                EXPECT_EQ(source->capacity(), 1);
            }
            // Each drives the delay-control hubs of its edge's banks.
            const FPP_RR_NODE* delayctrl = dll->rr_node(mint->DELAYCTRL);
            // m_num_io_banks / 2 uses integer division, so an odd bank count rounds down.
            EXPECT_EQ(static_cast<int>(delayctrl->fanout().size()), mint->m_num_io_banks / 2);
            EXPECT_EQ(dll->rr_node(mint->OFFSETCTRLOUT) != nullptr, torvik);
        }
        // The offset-control checks below apply only to Torvik.
        if (!torvik) continue;
        // Of a group's two offset controls only the first drives banks; both take the DLL's output.
        const FPP_RR_NODE* offsetctrlout = dlls[0]->rr_node(mint->OFFSETCTRLOUT);
        ASSERT_EQ(offsetctrlout->fanout().size(), 2u);
        EXPECT_NE(offsetctrlout->fanout()[0]->location()->rr_node(mint->OFFSETCTRL), nullptr);
        EXPECT_EQ(offsetctrlout->fanout()[1]->location()->rr_node(mint->OFFSETCTRL), nullptr);
        // The second target has no OFFSETCTRL node, so the DLL reaches it at its DLLIN port
        // instead.
        EXPECT_EQ(offsetctrlout->fanout()[1]->port(), mint->DLLIN);
        // The first offset control drives three bank hubs.
        EXPECT_EQ(offsetctrlout->fanout()[0]->location()->rr_node(mint->OFFSETCTRL)->fanout().size(), 3u);
    }
}

// The DLLOUT capacity of a group counts every PLL_DLL_OUTPUT child it has, including one it shares
// with another group. Here the first group gets 3 own outputs plus the shared one, giving 4, and
// the second group gets only the shared one, giving 1.
TEST(FtkModuleMintDlls, DllOutCapacityCountsTheOutputsBelowEachGroup) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = f.create_for_device();
    mint->create_bank_locations();
    // DEV_ILLEGAL_GLOBAL_ID locations are not backed by die blocks; the capacity count uses only
    // the location tree.
    FPP_LOCATION* first = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* second = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    for (int i = 0; i < 3; ++i) f.location(mint->PLL_DLL_OUTPUT, DEV_ILLEGAL_GLOBAL_ID, first);
    FPP_LOCATION* shared = f.location(mint->PLL_DLL_OUTPUT, DEV_ILLEGAL_GLOBAL_ID, second);
    // Adding the shared output as a child of the first group too makes it count for both parents.
    first->add_child(shared);
    mint->create_dll_locations();
    EXPECT_EQ(first->rr_node(mint->DLLOUT)->capacity(), 4);
    EXPECT_EQ(second->rr_node(mint->DLLOUT)->capacity(), 1);

    // An output whose parent is an F_PLL_GROUP breaks the rule that every output hangs under an
    // FFPLL group, so rerunning the stage fails.
    f.location(mint->PLL_DLL_OUTPUT, DEV_ILLEGAL_GLOBAL_ID, f.location(mint->F_PLL_GROUP, DEV_ILLEGAL_GLOBAL_ID));
    FTK_EXPECT_INTERNAL_ERROR(mint->create_dll_locations(), "pll_loc->type() == FFPLL_GROUP");
}

// On Dralen, a group with two outputs gets DLLOUT capacity 2, yet its fanout has one edge per DLL
// (two DLLs). It does not get one edge per output per DLL.
TEST(FtkModuleMintDlls, TwoOutputsOfAGroupReachingADllMakeOneEdge) {
    MINT_FIXTURE f(DEV_FAMILY_DRALEN);
    FTK_MODULE_MINT* mint = f.create_for_device();
    mint->create_bank_locations();
    FPP_LOCATION* group = f.location(mint->FFPLL_GROUP, f.block_gid(DEV_ELEMENT_FFPLL_GROUP, 0));
    f.location(mint->PLL_DLL_OUTPUT, f.block_gid(DEV_ELEMENT_PLL_DLL_OUTPUT, 0), group);
    f.location(mint->PLL_DLL_OUTPUT, f.block_gid(DEV_ELEMENT_PLL_DLL_OUTPUT, 1), group);
    mint->create_dll_locations();
    mint->create_dll_routing_to_plls();
    const FPP_RR_NODE* dllout = group->rr_node(mint->DLLOUT);
    EXPECT_EQ(dllout->capacity(), 2);
    ASSERT_EQ(dllout->fanout().size(), 2u);
    for (FPP_RR_NODE* clkin : dllout->fanout()) EXPECT_EQ(clkin->port(), mint->CLKIN);
}

// Removes the bank ids of every offset control under DLL group 0 before the module is built. None
// of them then drives banks, and DLL creation must fail.
TEST(FtkModuleMintDlls, DllGroupNeedsAnOffsetControlThatDrivesBanks) {
    MINT_FIXTURE f;
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place_of(f)->get_hierarchy_info();
    const DEV_GLOBAL_ID group = f.block_gid(DEV_ELEMENT_DLL_GROUP, 0);
    for (DEV_GLOBAL_ID child = hierarchy->get_first_child(group); child != DEV_ILLEGAL_GLOBAL_ID;
         child = hierarchy->get_next_sibling(child)) {
        if (f.die()->get_element_enum(child) == DEV_ELEMENT_DLL_OFFSET_CTRL)
            gid_data(f, child).erase_2d_int(DEV_DIE_INFO_2D_INT_IO_BANK_IDS);
    }
    FTK_MODULE_MINT* mint = f.create_for_device();
    mint->create_bank_locations();
    add_pll_locations(f, mint);
    FTK_EXPECT_INTERNAL_ERROR(mint->create_dll_locations(),
                              "DLL has Unconnected DLL_OFFSET_CTRL blocks in Floorplan - Check correctness of GID Data");
    // The DLL location already exists after the failure, so the check runs after the DLL is
    // placed. The debug line names that DLL.
    const FPP_LOCATION* dll = f.fpp_device->locations(mint->DLL).front();
    EXPECT_TRUE(f.has_debug_line("DLL " + dll->name() +
                                " has all of its DLL_OFFSET_CTRL blocks unconnected, but we expect at least one to be "
                                "connected."));
}

// A DLL placed on a delay-chain GID that no PLL output routes to must make the routing stage fail
// with a device-modeling error.
TEST(FtkModuleMintDlls, UnreachedDllIsADeviceModelingError) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = create_dlls(f);
    // A DLL no PLL output reaches.
    const DEV_GLOBAL_ID lone_gid = f.block_gid(DEV_ELEMENT_DELAY_CHAIN, 0);
    FPP_LOCATION* lone = f.location(mint->DLL, lone_gid);
    // The clock-input node is made by hand because this DLL did not come from
    // create_dll_locations.
    FPP_RR_NODE::create(lone, mint->CLKIN);
    FTK_EXPECT_INTERNAL_ERROR(mint->create_dll_routing_to_plls(),
                              "Device Modeling Error: Couldn't find ANY connection from a PLL_DLL_OUTPUT to DLL \"" +
                                  lone->name() + "\" (GID= " + FTK_MODULE::gid_to_string(lone_gid) + ")");
    // The module writes a separator line to the debug log along with the error.
    EXPECT_TRUE(f.has_debug_line("========================================================"));
}

// An output placed on a GID with no routed clock output makes the routing stage fail its GID
// check. The MCF error line naming the port and GID is written to the debug log before that.
TEST(FtkModuleMintDlls, OutputWithoutRoutedClockOutputWritesTheMcfLineFirst) {
    MINT_FIXTURE g;
    FTK_MODULE_MINT* other = g.create_for_device();
    other->create_bank_locations();
    // An output block without a routed clock output.
    const DEV_GLOBAL_ID unrouted = g.block_gid(DEV_ELEMENT_PLL_EXTCLK_OUTPUT, 0);
    // The owning group is a bare location with no die block; only the output's GID matters for the
    // lookup.
    g.location(other->PLL_DLL_OUTPUT, unrouted, g.location(other->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID));
    other->create_dll_locations();
    FTK_EXPECT_INTERNAL_ERROR(other->create_dll_routing_to_plls(), "pll_dll_re_gid != DEV_ILLEGAL_GLOBAL_ID");
    EXPECT_TRUE(g.has_debug_line("MCF Error - Can't find RR Node from pll_dllput port DB_OPORT_CLKOUT (" +
                                FTK_MODULE::gid_to_string(unrouted) + ")"));
}

// Mirtel with no PLL locations added: DLL creation finds no PLL_DLL_OUTPUT locations and fails.
TEST(FtkModuleMintDlls, DeviceWithoutPllDllOutputs) {
    MINT_FIXTURE f(DEV_FAMILY_MIRTEL);
    FTK_MODULE_MINT* mint = f.create_for_device();
    mint->create_bank_locations();
    FTK_EXPECT_INTERNAL_ERROR(mint->create_dll_locations(),
                              "FPP_DEVICE Error --> Device doesn't have any PLL_DLL_OUTPUT locations");
}

// With the skip flag set, an unreached DLL is left with no fanin and only a debug line. When
// do_all_device_checks is also on, the same device-modeling error as without the skip is raised.
TEST(FtkModuleMintDlls, SkippedConnectionsLeaveAnUnreachedDllWithItsLines) {
    // Checking every device fault wins over the skip.
    for (bool all_checks : {false, true}) {
        SCOPED_TRACE(all_checks);
        MINT_FIXTURE f(DEV_FAMILY_DRALEN);
        f.compile.set_on("ftk_module_mint_skip_pll_dll_connections");
        if (all_checks) f.compile.set_on("ftk_module_mint_do_all_device_checks");
        FTK_MODULE_MINT* mint = f.create_for_device();
        mint->create_bank_locations();
        // One real output under a bare group gives the real DLLs a source, so the hand-made DLL
        // below is the only one unreached.
        FPP_LOCATION* group = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
        f.location(mint->PLL_DLL_OUTPUT, f.block_gid(DEV_ELEMENT_PLL_DLL_OUTPUT, 0), group);
        mint->create_dll_locations();
        const DEV_GLOBAL_ID lone_gid = f.block_gid(DEV_ELEMENT_DELAY_CHAIN, 0);
        FPP_LOCATION* lone = f.location(mint->DLL, lone_gid);
        FPP_RR_NODE::create(lone, mint->CLKIN);
        if (all_checks) {
            FTK_EXPECT_INTERNAL_ERROR(mint->create_dll_routing_to_plls(),
                                      "Device Modeling Error: Couldn't find ANY connection from a PLL_DLL_OUTPUT to "
                                      "DLL \"" + lone->name() + "\" (GID= " + FTK_MODULE::gid_to_string(lone_gid) +
                                          ")");
            // The error ends the routing call, so the skip-path checks do not apply.
            continue;
        }
        mint->create_dll_routing_to_plls();
        EXPECT_TRUE(lone->rr_node(mint->CLKIN)->fanin().empty());
        // This debug line uses std::to_string for the GID, while the error text uses
        // gid_to_string.
        EXPECT_TRUE(f.has_debug_line("FTK_MODULE_MINT: Connecting PLL_DLL_OUTPUTs for DLL \"" + lone->name() +
                                    "\" (GID=" + std::to_string(lone_gid) + ")"));
    }
}

// Groups a, b and c share one fractional PLL, and c also has its own; lone has its own only.
// Other-half lookup depends on the GPPLL resource, which is added later.
TEST(FtkModuleMintDlls, OtherHalfOfAPllGroupSharesItsFractionalPlls) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = f.create_for_device();
    FPP_LOCATION* a = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* b = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* c = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* lone = f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID);
    FPP_LOCATION* shared = f.location(mint->F_PLL_GROUP, DEV_ILLEGAL_GLOBAL_ID, a);
    b->add_child(shared);
    c->add_child(shared);
    FPP_LOCATION* own = f.location(mint->F_PLL_GROUP, DEV_ILLEGAL_GLOBAL_ID, c);
    FPP_LOCATION* lone_fpll = f.location(mint->F_PLL_GROUP, DEV_ILLEGAL_GLOBAL_ID, lone);

    LOCATION_SET fplls;
    // The result for a is shared plus own: it includes c's own F_PLL through their shared one, and
    // b adds nothing of its own.
    mint->get_fplls_from_ffpll_group_loc(a, fplls);
    EXPECT_EQ(fplls, (LOCATION_SET{shared, own}));
    // The same set is reused, and the result is only lone's F_PLL, so the call replaces what the
    // set held rather than adding to it.
    mint->get_fplls_from_ffpll_group_loc(lone, fplls);
    EXPECT_EQ(fplls, (LOCATION_SET{lone_fpll}));

    // No group yet has a GPPLL resource, so no other half is found.
    EXPECT_EQ(mint->get_other_half_ffpll_group(a), nullptr);
    for (FPP_LOCATION* group : {a, c, lone}) group->add_resource(FPP_RESOURCE::create_constant(mint->GPPLL, FPP_NULL, 1), true);
    // a and c are each other's other half: both share an F_PLL and both have GPPLL. b shares an
    // F_PLL but has no GPPLL, and lone shares nothing.
    EXPECT_EQ(mint->get_other_half_ffpll_group(a), c);
    EXPECT_EQ(mint->get_other_half_ffpll_group(c), a);
    EXPECT_EQ(mint->get_other_half_ffpll_group(lone), nullptr);
    // The lookup requires an FFPLL_GROUP location, so passing an F_PLL location fails.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_other_half_ffpll_group(shared), "ffpll_loc && ffpll_loc->type() == FFPLL_GROUP");
}

// Per family, checks the count of leveling delay chains and that each chain is shareable under a
// non-shareable group. It also checks that each chain's DELAYCTRL is fed only by bank hubs, each
// fed by one DLL. Mirtel has no bank-to-group map, and its first group serves two banks.
TEST(FtkModuleMintLdcs, DefaultPartsHangEveryChainOnItsBanksHub) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        MINT_FIXTURE f(family);
        FTK_MODULE_MINT* mint = create_dlls(f);
        mint->create_ldc_locations();
        // One bank has no chain group, so groups number one fewer than banks; Mirtel has one fewer
        // still.
        const int dqs_banks = mint->m_num_io_banks - 1;
        const bool mirtel = family == DEV_FAMILY_MIRTEL;
        // One chain per kind in each group.
        const int chains = family == DEV_FAMILY_TORVIK ? 3 : 4;
        // For example, Torvik with 5 banks would give 3 chains × 4 groups = 12 chains.
        EXPECT_EQ(static_cast<int>(mint->m_ldc_locs.size()), chains * (mirtel ? dqs_banks - 1 : dqs_banks));
        EXPECT_EQ(static_cast<int>(mint->m_bank_to_ldc_group_locs_map.size()), mirtel ? 0 : dqs_banks);
        for (FPP_LOCATION* ldc : mint->m_ldc_locs) {
            EXPECT_TRUE(ldc->is_shareable());
            FPP_LOCATION* group = ldc->parents().front();
            EXPECT_FALSE(group->is_shareable());
            const FPP_RR_NODE* delayctrl = ldc->rr_node(mint->DELAYCTRL);
            ASSERT_NE(delayctrl, nullptr);
            for (const FPP_RR_NODE* hub : delayctrl->fanin()) {
                const auto& hubs = mint->m_bank_to_delayctrl_rr_node_vec;
                EXPECT_NE(std::find(hubs.begin(), hubs.end(), hub), hubs.end());
                // The hub is fed by a DLL.
                EXPECT_EQ(hub->fanin().size(), 1u);
            }
            if (!mirtel) {
                ASSERT_EQ(delayctrl->fanin().size(), 1u);
                // The bank index is the hub's position in the hub vector, which
                // get_ldc_group_in_bank must map back to the chain's parent group.
                const int bank = static_cast<int>(
                    std::find(mint->m_bank_to_delayctrl_rr_node_vec.begin(), mint->m_bank_to_delayctrl_rr_node_vec.end(),
                              delayctrl->fanin().front()) -
                    mint->m_bank_to_delayctrl_rr_node_vec.begin());
                EXPECT_EQ(mint->get_ldc_group_in_bank(bank), group);
            }
        }
        if (!mirtel) continue;
        // The first group serves banks 0 and 1: one node per chain, fed by both hubs.
        EXPECT_EQ(mint->m_ldc_locs[0]->rr_node(mint->DELAYCTRL)->fanin(),
                  (std::vector<FPP_RR_NODE*>{mint->m_bank_to_delayctrl_rr_node_vec[0],
                                             mint->m_bank_to_delayctrl_rr_node_vec[1]}));
        // Mirtel keeps no bank map, so the per-bank lookup asserts, and the DQS lookup for a bare
        // block returns null.
        FTK_EXPECT_INTERNAL_ERROR(mint->get_ldc_group_in_bank(0), "m_family_enum != DEV_FAMILY_MIRTEL");
        EXPECT_EQ(mint->get_ldc_group_for_dqslb(f.location(mint->DQS_LOGIC_BLOCK, DEV_ILLEGAL_GLOBAL_ID)), nullptr);
    }
}

// With LDC merging turned off, neither chains nor their groups are shareable, whereas by default
// chains are shareable.
TEST(FtkModuleMintLdcs, MergeKeyDecidesWhetherChainsShare) {
    MINT_FIXTURE f(DEV_FAMILY_DRALEN);
    f.compile.set_off("ftk_allow_ldc_merge");
    FTK_MODULE_MINT* mint = create_dlls(f);
    mint->create_ldc_locations();
    ASSERT_FALSE(mint->m_ldc_locs.empty());
    for (FPP_LOCATION* ldc : f.fpp_device->locations(mint->LEVELING_DELAY_CHAIN)) EXPECT_FALSE(ldc->is_shareable());
    for (FPP_LOCATION* group : f.fpp_device->locations(mint->LEVELING_DELAY_CHAIN_GROUP))
        EXPECT_FALSE(group->is_shareable());
}

TEST(FtkModuleMintLdcs, BankOfAGroupMustBeKnownAndItsOwn) {
    {
        MINT_FIXTURE f;
        // Puts group 1 in bank 0, which another group already claims, so adding it to the bank map
        // trips the duplicate-key assertion.
        gid_data(f, f.block_gid(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, 1)).set_int(DEV_DIE_INFO_INT_IO_BANK_ID, 0);
        FTK_MODULE_MINT* mint = create_dlls(f);
        FTK_EXPECT_INTERNAL_ERROR(mint->create_ldc_locations(),
                                  "m_bank_to_ldc_group_locs_map.find(bank_id) == m_bank_to_ldc_group_locs_map.end()");
    }
    // A group without a bank id is an error unless the LDC skip flag is on. In that case the
    // module logs the same text, leaves the group out, and builds the rest.
    for (bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        MINT_FIXTURE f(DEV_FAMILY_DRALEN);
        if (skip) f.compile.set_on("ftk_module_mint_skip_device_assertions_for_ldc");
        const DEV_GLOBAL_ID group = f.block_gid(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, 1);
        gid_data(f, group).erase_int(DEV_DIE_INFO_INT_IO_BANK_ID);
        FTK_MODULE_MINT* mint = create_dlls(f);
        const std::string text = "Couldn't find bank of LEVELING_DELAY_CHAIN_GROUP at GID " + std::to_string(group);
        if (!skip) {
            FTK_EXPECT_INTERNAL_ERROR(mint->create_ldc_locations(), text);
            continue;
        }
        mint->create_ldc_locations();
        EXPECT_TRUE(f.has_debug_line(text));
        EXPECT_EQ(mint->get_ldc_group_in_bank(1), nullptr);
        EXPECT_NE(mint->get_ldc_group_in_bank(2), nullptr);
        // 12 is the 4 Dralen chains of each of the 3 groups still in the map, since group 1's bank
        // was left out.
        EXPECT_EQ(mint->m_ldc_locs.size(), 12u);
    }
}

// With debug on, the Mirtel group that serves two banks is logged once per bank, with its X_Y_Z
// position.
TEST(FtkModuleMintLdcs, GroupBankDebugLinesNameTheBlocksPosition) {
    MINT_FIXTURE f(DEV_FAMILY_MIRTEL);
    f.compile.set_on("ftk_module_mint_debug");
    FTK_MODULE_MINT* mint = create_dlls(f);
    mint->create_ldc_locations();
    const DEV_GLOBAL_ID group = f.block_gid(DEV_ELEMENT_LEVELING_DELAY_CHAIN_GROUP, 0);
    EXPECT_TRUE(f.has_debug_line("LDC group GID " + std::to_string(group) + " (X0_Y1_Z0) is in bank id 0"));
    EXPECT_TRUE(f.has_debug_line("LDC group GID " + std::to_string(group) + " (X0_Y1_Z0) is in bank id 1"));
}

TEST(FtkModuleMintLdcs, SummaryCountsTheBondedPadsOfTheDqGroupsReachedOnce) {
    MINT_FIXTURE f(DEV_FAMILY_DRALEN);
    FTK_MODULE_MINT* mint = create_dlls(f);
    mint->create_ldc_locations();
    // Builds a DQ group whose clock input is returned as the route target. Each of its pads sits
    // under its own IO cluster and carries a BONDED_IO_PAD resource only when bonded.
    auto dq_group = [&](int pads, bool bonded) {
        FPP_LOCATION* group = f.location(mint->DQ_GROUP, DEV_ILLEGAL_GLOBAL_ID);
        FPP_RR_NODE::create(group, mint->CLKIN);
        for (int i = 0; i < pads; ++i) {
            FPP_LOCATION* io = f.location(mint->IO_CLUSTER, DEV_ILLEGAL_GLOBAL_ID, group);
            FPP_LOCATION* pad = f.location(mint->IO_PAD, DEV_ILLEGAL_GLOBAL_ID, io);
            if (bonded) pad->add_resource(FPP_RESOURCE::create_constant(mint->BONDED_IO_PAD, FPP_NULL, 1), true);
        }
        return group->rr_node(mint->CLKIN);
    };
    // A chain of `hops` junctions from the chain's clock output to `target`.
    auto route = [&](FPP_LOCATION* ldc, FPP_RR_NODE* target, int hops) {
        FPP_RR_NODE* from = ldc->rr_node(mint->CLKOUT);
        // The chain's CLKOUT is reused if present, so repeated routes from one chain share one
        // source node.
        if (from == nullptr) from = FPP_RR_NODE::create(ldc, mint->CLKOUT);
        for (int i = 0; i < hops; ++i) {
            // Junction nodes belong to the device, not to any location.
            FPP_RR_NODE* junction = FPP_RR_NODE::create(f.fpp_device.get());
            from->add_fanout(junction);
            from = junction;
        }
        from->add_fanout(target);
    };
    const auto& ldcs = mint->m_ldc_locs;
    FPP_RR_NODE* twice = dq_group(3, true);
    // Chain 0 reaches the 3-pad group both directly and through two junctions; the test expects
    // those pads counted once.
    route(ldcs[0], twice, 0);
    route(ldcs[0], twice, 2);
    // Chain 0 also reaches a 2-pad bonded group, so its total is 3 + 2 = 5.
    route(ldcs[0], dq_group(2, true), 3);
    // The test expects chain 1, which reaches bonded pads only through four junctions, to get no
    // summary resource.
    route(ldcs[1], dq_group(2, true), 4);
    // Chain 2 reaches only unbonded pads, so it also gets no resource.
    route(ldcs[2], dq_group(2, false), 0);
    mint->add_summary_resources_to_ldcs();
    ASSERT_EQ(ldcs[0]->resources(mint->BONDED_IO_PAD).size(), 1u);
    EXPECT_EQ(ldcs[0]->resources(mint->BONDED_IO_PAD).front()->get_remaining(FPP_NULL), 5);
    for (size_t i = 1; i < ldcs.size(); ++i) EXPECT_TRUE(ldcs[i]->resources(mint->BONDED_IO_PAD).empty()) << i;
}

TEST(FtkModuleMintLdcs, GroupOfADqsLogicBlockIsTheGroupOfItsDqsPadsBank) {
    MINT_FIXTURE f;
    FTK_MODULE_MINT* mint = create_dlls(f);
    mint->create_ldc_locations();
    // The delay-chain GID only hosts the DQS pin number string; the module picks the bank from
    // that string.
    const DEV_GLOBAL_ID gid = f.block_gid(DEV_ELEMENT_DELAY_CHAIN, 0);
    gid_data(f, gid).set_string(DEV_DIE_INFO_STRING_DQS_IO_PIN_NUMBER, "B7");
    FPP_LOCATION* dqslb = f.location(mint->DQS_LOGIC_BLOCK, gid);
    // The test expects that pin number to map to bank 1's chain group, and that group must exist.
    EXPECT_EQ(mint->get_ldc_group_for_dqslb(dqslb), mint->get_ldc_group_in_bank(1));
    EXPECT_NE(mint->get_ldc_group_in_bank(1), nullptr);
    // A null DQS logic block fails the argument check.
    FTK_EXPECT_INTERNAL_ERROR(mint->get_ldc_group_for_dqslb(nullptr), "dqslb");
}

TEST(FtkModuleMintDlls, DllClockInputWithoutADllIsReported) {
    // A PLL group whose output reaches a clock input of the DLL kind where no DLL stands.
    FTK_TEST_CLOCK_DEVICE device;
    device.family = DEV_FAMILY_DRALEN;
    // One PLL group in the custom clock device.
    device.pll_groups = {{2, 2, 1, 0}};
    // The DLL output is the group's last block: after the group, its two counters and the
    // three other outputs.
    const int dll_output_z = 4 + 1 + 2 + 3;
    device.route_elements = {{DEV_ELEMENT_PLL_DLL_CLK_OUT, 2, 2, dll_output_z, 0, 0},
                             {DEV_ELEMENT_DLL_CLK_IN, 5, 5, 0, 0, 0}};
    // The edge pairs indices into route_elements, linking the PLL's DLL clock output to the clock
    // input.
    device.route_edges = {{0, 1}};
    // The fixture is built on the custom device instead of the default parts.
    MINT_FIXTURE f(DEV_FAMILY_DRALEN, device.build());
    FTK_MODULE_MINT* mint = f.create_for_device();
    // Only the PLL output and its bare group are placed; no DLL location is made at the clock
    // input's position.
    f.location(mint->PLL_DLL_OUTPUT, f.block_gid(DEV_ELEMENT_PLL_DLL_OUTPUT, 0),
               f.location(mint->FFPLL_GROUP, DEV_ILLEGAL_GLOBAL_ID));
    mint->create_dll_locations();
    // The block lookup reports a missing block itself, before the walk's own check.
    FTK_EXPECT_INTERNAL_ERROR(mint->create_dll_routing_to_plls(), "Expect a valid block associated an RE.");
}
