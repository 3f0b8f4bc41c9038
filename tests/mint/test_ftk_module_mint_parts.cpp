// The memory-interface parts of the catalogue under the I/O, clock and
// memory-interface device stages.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_pad_info.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

// The memory-interface part names every test below works from; each is looked up in the catalogue
// by this exact string, and only "TRV44M-ES" is expected to carry the engineering-sample flag.
const char* const MINT_PARTS[] = {"TRV44M", "TRV44M-ES", "DRL8M", "MRT15M"};

// For each listed part, this checks the catalogue flags, a placement grid of at least 60 by 60 and
// pads on all four edges. It then checks, per family, that the default part is not a
// memory-interface part.
TEST(FtkModuleMintParts, EachPartIsAMemoryInterfacePartOfItsFamilyAndAtLeastSixtySquare) {
    for (const char* name : MINT_PARTS) {
        const CATALOGUE_PART_DESC& part = ftk_test_part_named(name);
        EXPECT_TRUE(part.memory_interface) << name;
        // The right-hand side is true for exactly one of the four names, so the flag must be set
        // on that part and clear on the other three.
        EXPECT_EQ(part.engineering_sample, std::string(name) == "TRV44M-ES") << name;
        // The device is built straight from the catalogue description and held in a unique_ptr, so
        // each loop pass frees the device it built.
        std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(part));
        const DYGR_PLACE_INFO* place = device->get_die_info()->get_dygr_die_info()->get_place_info();
        EXPECT_GE(place->get_nx(), 60) << name;
        EXPECT_GE(place->get_ny(), 60) << name;
        // Pads on all four edges.
        std::set<std::string> edges;
        const DEV_PAD_INFO* pads = device->get_pad_info();
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            // Every pad is tested against all four edge flags rather than stopping at the first,
            // so a pad set on two edges adds both edge names.
            for (auto [key, edge] : {std::pair{DEV_PAD_BOOL_IS_ON_TOP_EDGE, "top"},
                                     std::pair{DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE, "bottom"},
                                     std::pair{DEV_PAD_BOOL_IS_ON_LEFT_EDGE, "left"},
                                     std::pair{DEV_PAD_BOOL_IS_ON_RIGHT_EDGE, "right"}}) {
                // is_valid_bool_enum guards the read, so a pad that holds no value for an edge
                // flag counts as not on that edge instead of being read.
                if (pad->is_valid_bool_enum(key) && pad->get_bool_data(key)) edges.insert(edge);
            }
        }
        // The set holds each edge name once, so it reaches 4 only when at least one pad lies on
        // each of top, bottom, left and right.
        EXPECT_EQ(edges.size(), 4u) << name;
    }
    // The default parts stay what each family picks by default.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        // Each family's default part comes from its own lookup, not from MINT_PARTS, so adding
        // memory-interface parts must leave these defaults unchanged.
        EXPECT_FALSE(catalogue_default_part_of(family)->memory_interface);
    }
}

// One test per part keeps each within the test time limit.
class FtkModuleMintPartStages : public testing::TestWithParam<const char*> {};

// Builds the full device model of one part, then checks that every supported DQS mode has a group,
// where the x18 groups lie, that there are four DLLs and that the leveling delay chains have
// driven delay control.
TEST_P(FtkModuleMintPartStages, DeviceStagesRunAndModelEveryModeDllAndChain) {
    {
        const char* name = GetParam();
        const CATALOGUE_PART_DESC& part = ftk_test_part_named(name);
        FTK_TEST_MINT_DEVICE_FIXTURE f(part);
        f.build_model();
        // Any internal error raised while building the model fails here, before the model is
        // inspected.
        EXPECT_TRUE(f.capture().internal_errors().empty());
        FTK_MODULE_MINT* mint = f.mint();

        // Groups of every supported mode; on Dralen and Mirtel the x16/x18 groups span
        // two banks.
        std::set<FTK_DQS_MODE> modes;
        bool x18_over_two_banks = false;
        // For each DQ group, the I/O bank ids of its DQS logic blocks are collected into a set, so
        // the set's size is the number of banks the group spans.
        for (FPP_LOCATION* group : f.device()->locations(mint->DQ_GROUP)) {
            const FTK_DQS_MODE mode = mint->get_dqs_mode_of_dqsxn_group_loc(group);
            modes.insert(mode);
            std::set<int> banks;
            for (FPP_LOCATION* block : group->descendants(mint->DQS_LOGIC_BLOCK)) {
                banks.insert(mint->get_io_bank_id_of_dqslb_loc(block));
            }
            // Only an x18 group whose blocks lie in exactly two banks sets the flag; one x18 group
            // of that kind is enough.
            if (mode == FTK_DQS_MODE_X18 && banks.size() == 2) x18_over_two_banks = true;
        }
        // A std::set count is 0 or 1, so this requires every mode the architecture lists to appear
        // on at least one group.
        for (unsigned i = 0; i < mint->m_arch->num_supported_dqs_modes(); ++i) {
            EXPECT_EQ(modes.count(mint->m_arch->dqs_modes(i)), 1u) << "mode " << mint->m_arch->dqs_modes(i);
        }
        // On Torvik no x18 group may span two banks, while on Dralen and Mirtel at least one must.
        EXPECT_EQ(x18_over_two_banks, part.family != DEV_FAMILY_TORVIK);

        // Every DLL's clock input reaches a PLL, every chain's delay control a DLL.
        const std::vector<FPP_LOCATION*> dlls = f.device()->locations(mint->DLL);
        // Exactly four DLL locations are expected on each of the four parts.
        EXPECT_EQ(dlls.size(), 4u);
        for (FPP_LOCATION* dll : dlls) {
            // ASSERT ends the test on a missing clock-input node, so the next line never
            // dereferences a null pointer.
            ASSERT_NE(dll->rr_node(mint->CLKIN), nullptr);
            EXPECT_FALSE(dll->rr_node(mint->CLKIN)->fanin().empty()) << dll->name();
        }
        const std::vector<FPP_LOCATION*> ldcs = f.device()->locations(mint->LEVELING_DELAY_CHAIN);
        ASSERT_FALSE(ldcs.empty());
        for (FPP_LOCATION* ldc : ldcs) {
            FPP_RR_NODE* delayctrl = ldc->rr_node(mint->DELAYCTRL);
            ASSERT_NE(delayctrl, nullptr) << ldc->name();
            ASSERT_FALSE(delayctrl->fanin().empty()) << ldc->name();
            // Only the first driver of the delay-control node is followed. It must have a driver
            // of its own, so the check covers two levels of fan-in.
            EXPECT_FALSE(delayctrl->fanin().front()->fanin().empty()) << ldc->name();
        }
    }
}

// Runs the stage test once per name in MINT_PARTS, which keeps each model build in its own test.
INSTANTIATE_TEST_SUITE_P(Parts, FtkModuleMintPartStages, testing::ValuesIn(MINT_PARTS));

// On TRV44M, each DQS-logic leveling mux path must hold exactly 12 clock phase selects, and four
// named banks must lie on the edge and at the edge position listed.
TEST(FtkModuleMintParts, TorvikLevelingMuxPathsHoldTwelvePhaseSelectsAndTheNamedBanksLieWhereStated) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(ftk_test_part_named("TRV44M"));
    f.build_model();
    ASSERT_TRUE(f.capture().internal_errors().empty());
    FTK_MODULE_MINT* mint = f.mint();
    const std::vector<FPP_LOCATION*> paths = f.device()->locations(mint->DQSLB_LMUX_PATH);
    ASSERT_FALSE(paths.empty());
    for (FPP_LOCATION* path : paths) {
        EXPECT_EQ(path->children_of_type(mint->CLK_PHASE_SELECT).size(), 12u) << path->name();
    }

    // The bank utility belongs to the placement utility's singleton. It is initialised on this
    // device only if nothing has initialised it yet.
    FTK_IO_BANK_UTIL* banks = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_io_bank_util();
    ASSERT_NE(banks, nullptr);
    if (!banks->is_initialized()) banks->initalize(f.device());
    struct {
        const char* name;
        FTK_EDGE_TYPE edge;
        FTK_BANK_EDGE_POS_TYPE position;
    } const named[] = {
        {"1A", FTK_LEFT_EDGE, FTK_LEFT_EDGE_TOP},
        {"2A", FTK_LEFT_EDGE, FTK_LEFT_EDGE_BOTTOM},
        {"5A", FTK_RIGHT_EDGE, FTK_RIGHT_EDGE_BOTTOM},
        {"6A", FTK_RIGHT_EDGE, FTK_RIGHT_EDGE_TOP},
    };
    for (const auto& bank : named) {
        FTK_IO_BANK_INFO* info = nullptr;
        // Ids are scanned from 0 upward until the first id with no bank. When several banks share
        // a name, the last match found is the one checked.
        for (int id = 0; banks->get_bank_by_id(id) != nullptr; ++id) {
            if (banks->get_bank_by_id(id)->name() == bank.name) info = banks->get_bank_info(banks->get_bank_by_id(id));
        }
        ASSERT_NE(info, nullptr) << bank.name;
        EXPECT_EQ(info->m_edge, bank.edge) << bank.name;
        EXPECT_EQ(info->m_edge_pos, bank.position) << bank.name;
    }
}

// The clock module's PLL half groups and general-purpose PLLs on the part's PLL groups.
class FtkModuleMintPartPlls : public testing::TestWithParam<const char*> {};

// Counts the fractional-PLL half groups in the middle columns of the grid. Each must be a
// general-purpose PLL group with a distinct other half, and there must be exactly four of them.
TEST_P(FtkModuleMintPartPlls, TopAndBottomMiddlePllGroupsAreGeneralPurposeWithAnotherHalf) {
    {
        const char* name = GetParam();
        FTK_TEST_MINT_DEVICE_FIXTURE f(ftk_test_part_named(name));
        f.build_model();
        FTK_MODULE_MINT* mint = f.mint();
        FTK_MODULE_CLOCKS* clocks = f.clocks();
        ASSERT_NE(clocks, nullptr);
        // The clock module's device stage ran in the fixture's refresh.
        ASSERT_TRUE(f.capture().internal_errors().empty());
        // nx is the width of the placement grid; it sets the right-hand margin that the loop
        // excludes.
        const int nx = f.dev_device()->get_die_info()->get_dygr_die_info()->get_place_info()->get_nx();
        int middle_halves = 0;
        for (FPP_LOCATION* half : f.device()->locations(mint->FFPLL_GROUP)) {
            const std::vector<FPP_LOCATION*> plls = half->descendants(clocks->FRACTIONAL_PLL);
            // Groups without the half-group resource, or without any fractional PLL under them,
            // are skipped and not counted.
            if (!half->has_resource(clocks->HALF_FFPLL_GROUP) || plls.empty()) continue;
            const int x = plls.front()->x();
            // A half group's column is taken from its first PLL. With nx of 60, for example, only
            // columns 25 to 34 pass, so the 25 columns at each side are left out.
            if (x < 25 || x >= nx - 25) continue;
            ++middle_halves;
            EXPECT_TRUE(half->has_resource(mint->GPPLL)) << half->name();
            // The other half must exist and must be a different location from this one.
            FPP_LOCATION* other = mint->get_other_half_ffpll_group(half);
            ASSERT_NE(other, nullptr) << half->name();
            EXPECT_NE(other, half);
        }
        // Exactly four middle halves are expected on each instantiated part.
        EXPECT_EQ(middle_halves, 4);
    }
}

// Mirtel's PLL groups have a single half.
INSTANTIATE_TEST_SUITE_P(Parts, FtkModuleMintPartPlls, testing::Values("TRV44M", "DRL8M"));

}  // namespace
