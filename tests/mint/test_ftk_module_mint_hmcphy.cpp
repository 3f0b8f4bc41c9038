// The hard memory controller and PHY, and the whole device model of the module on the
// default parts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen_profile_bins.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_device.h"
#include "tests/support/ftk_test_helpers.h"

namespace {

const DEV_FAMILY_ENUM HARD_PHY_FAMILIES[] = {DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL};

// The model's profiler bin: found once, with one completed pair per model, and closed.
void expect_closed_bin(uint64_t count) {
    int found = 0;
    for (const GEN_PROFILE_BIN_INFO& bin : GEN_PROFILE_BINS::bins()) {
        if (bin.title != "FTK_MODULE_MINT::create_device") continue;
        ++found;
        EXPECT_FALSE(bin.is_open);
        EXPECT_EQ(bin.count, count);
        EXPECT_EQ(bin.area, "FTK");
    }
    EXPECT_EQ(found, 1);
}

FPP_LOCATION* only(const std::vector<FPP_LOCATION*>& locs) { return locs.size() == 1 ? locs.front() : nullptr; }

FPP_LOCATION* hphy_of(FTK_TEST_MINT_DEVICE_FIXTURE& f) { return only(f.device()->locations(f.mint()->HPHY)); }

DYGR_PLACE_INFO* device_place_of(DEV_DEVICE* device) {
    return device->get_die_info()->get_dygr_die_info()->get_place_info();
}

// The clusters of the default parts' pads that the PHY's DQ bits reach: the third and
// fourth pads of the first two banks.
constexpr int DQ_PADS[] = {2, 3, 14, 15};

}  // namespace

TEST(FtkModuleMintHmcphy, DefaultPartsModelTheHardPhyWithItsClocksSignalsAndDqGroups) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(family, {}, {{"ftk_module_mint_debug", true}});
        f.build_model();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        FTK_MODULE_MINT* mint = f.mint();
        if (family == DEV_FAMILY_TORVIK) {
            EXPECT_TRUE(f.device()->locations(mint->HMCPHY).empty());
            EXPECT_TRUE(f.device()->locations(mint->HPHY).empty());
            continue;
        }
        FPP_LOCATION* hmcphy = only(f.device()->locations(mint->HMCPHY));
        ASSERT_NE(hmcphy, nullptr);
        FPP_LOCATION* hmc = only(hmcphy->children_of_type(mint->HMC));
        FPP_LOCATION* hphy = only(hmcphy->children_of_type(mint->HPHY));
        ASSERT_TRUE(hmc != nullptr && hphy != nullptr);

        // Three chains clock the PHY, a fourth the controller.
        FPP_RR_NODE* hphy_clkin = hphy->rr_node(mint->CLKIN);
        FPP_RR_NODE* hmc_clkin = hmc->rr_node(mint->CLKIN);
        ASSERT_TRUE(hphy_clkin != nullptr && hmc_clkin != nullptr);
        EXPECT_EQ(hphy_clkin->capacity(), 3);
        EXPECT_EQ(hphy_clkin->fanin().size(), 3u);
        EXPECT_EQ(hmc_clkin->capacity(), 1);
        ASSERT_EQ(hmc_clkin->fanin().size(), 1u);
        for (FPP_RR_NODE* clkout : hphy_clkin->fanin()) {
            EXPECT_TRUE(clkout->location()->has_type(mint->LEVELING_DELAY_CHAIN));
            EXPECT_EQ(clkout->port(), mint->CLKOUT);
            EXPECT_NE(clkout, hmc_clkin->fanin()[0]);
        }

        // Four DQ bits per DDIO output; a positive pad's output lies in its single-ended
        // and its differential cluster, so its bits have two edges.
        for (int bit = 0; bit < 16; ++bit) {
            FPP_RR_NODE* node = hphy->rr_node(mint->HPHY_DQ[bit]);
            ASSERT_NE(node, nullptr) << bit;
            EXPECT_EQ(node->fanout().size(), DQ_PADS[bit / 4] % 2 == 0 ? 2u : 1u) << bit;
        }
        EXPECT_EQ(hphy->rr_node(mint->HPHY_DQ[16]), nullptr);
        for (int pad : DQ_PADS) {
            for (FPP_LOCATION* cluster : f.clusters_of_pad(pad)) {
                ASSERT_NE(cluster->rr_node(mint->HPHY_SIG), nullptr) << cluster->name();
                EXPECT_EQ(cluster->rr_node(mint->HPHY_SIG)->capacity(), 4) << cluster->name();
            }
        }
        // The clock bit reaches its DDIO output on two paths and counts it once.
        FPP_RR_NODE* ck = hphy->rr_node(mint->HPHY_CK[0]);
        ASSERT_NE(ck, nullptr);
        ASSERT_FALSE(ck->fanout().empty());
        EXPECT_EQ(ck->fanout()[0]->capacity(), 1);
        EXPECT_EQ(hphy->rr_node(mint->HPHY_CK[1]), nullptr);
        std::vector<unsigned> ck_res;
        mint->get_blk_output_re_gids(static_cast<DEV_GLOBAL_ID>(hphy->payload()), DB_OPORT_HPHY_CK, &ck_res);
        ASSERT_EQ(ck_res.size(), 1u);
        std::vector<unsigned> walked;
        mint->collect_res_in_fanout_by_type(static_cast<DEV_GLOBAL_ID>(ck_res[0]), DEV_ELEMENT_DDIO_OUT_HPHY_IN, 5,
                                            walked);
        ASSERT_EQ(walked.size(), 2u);
        EXPECT_EQ(walked[0], walked[1]);

        // Each DQS logic block's LFIFO drives one read-data-valid bit.
        const std::vector<FPP_LOCATION*> lfifos = f.device()->locations(mint->LFIFO);
        ASSERT_EQ(lfifos.size(), 3u);
        for (size_t i = 0; i < lfifos.size(); ++i) {
            FPP_RR_NODE* rdata_valid = lfifos[i]->rr_node(mint->RDATA_VALID);
            ASSERT_NE(rdata_valid, nullptr);
            ASSERT_EQ(rdata_valid->fanout().size(), 1u);
            EXPECT_EQ(rdata_valid->fanout()[0], hphy->rr_node(mint->HPHY_RDATA_VALID[i]));
        }

        // The x8/x9 groups of the two banks it drives are its children.
        const std::vector<FPP_LOCATION*> groups = hmcphy->children_of_type(mint->DQ_GROUP);
        ASSERT_EQ(groups.size(), 2u);
        for (FPP_LOCATION* group : groups) {
            EXPECT_TRUE(group->has_resource(mint->DQ_X9)) << group->name();
            EXPECT_LT(group->id(), groups.back()->id() + 1);
        }
        EXPECT_LT(groups[0]->id(), groups[1]->id());
        EXPECT_TRUE(f.capture().has_debug_line_containing("FOUND 2 DQ groups driven by HPHY"));
        EXPECT_TRUE(f.capture().has_debug_line_containing("FOUND 1 REs that drives HPHY"));
    }
}

TEST(FtkModuleMintHmcphy, DeviceModelOfEveryDefaultPartRunsEveryStep) {
    for (DEV_FAMILY_ENUM family : FTK_TEST_FAMILIES) {
        SCOPED_TRACE(family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(family);
        GEN_PROFILE_BINS::reset();
        f.build_model();
        FTK_MODULE_MINT* mint = f.mint();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        EXPECT_FALSE(f.capture().has_debug_line_containing("MINT: Loading ROUTE info..."));
        EXPECT_FALSE(f.capture().has_debug_line_containing("add_mint_pll_resources not available"));
        EXPECT_FALSE(f.device()->locations(mint->DLL).empty());
        // One line per group, and each group's bonded pads summed on it.
        const std::vector<FPP_LOCATION*> groups = f.device()->locations(mint->DQ_GROUP);
        ASSERT_FALSE(groups.empty());
        EXPECT_EQ(f.capture().debug_lines_containing("is associated with").size(), groups.size());
        for (FPP_LOCATION* group : groups) {
            auto* sum = dynamic_cast<FPP_SUM_CONSTANT_RESOURCE*>(group->resource(mint->BONDED_IO_PAD, FPP_NULL));
            ASSERT_NE(sum, nullptr) << group->name();
            std::set<FPP_LOCATION*> pads;
            for (FPP_LOCATION* pad : group->descendants(mint->IO_PAD)) {
                if (pad->has_resource(mint->BONDED_IO_PAD)) pads.insert(pad);
            }
            EXPECT_EQ(sum->parts().size(), pads.size()) << group->name();
        }
        expect_closed_bin(1);

        // A second model on the same device without the clean-up reports at its first step.
        FTK_EXPECT_INTERNAL_ERROR(mint->create_device(), "m_bank_to_delayctrl_rr_node_vec.empty()");
        expect_closed_bin(2);
    }
}

TEST(FtkModuleMintHmcphy, UnloadedRoutingIsLoadedFirst) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
    DYGR_DIE_INFO* die = f.dev_device()->get_die_info()->get_dygr_die_info();
    die->unload_data(DYGR_DIE_INFO::DATA_ROUTE);
    f.build_model();
    EXPECT_TRUE(f.capture().internal_errors().empty());
    EXPECT_TRUE(f.capture().has_debug_line_containing("MINT: Loading ROUTE info..."));
    EXPECT_TRUE(die->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE));
    EXPECT_NE(hphy_of(f), nullptr);
}

TEST(FtkModuleMintHmcphy, BlockWithADisabledSubBlockIsSkipped) {
    for (DEV_FAMILY_ENUM family : HARD_PHY_FAMILIES) {
        SCOPED_TRACE(family);
        DEV_GLOBAL_ID hmcphy_gid = DEV_ILLEGAL_GLOBAL_ID;
        DEV_GLOBAL_ID hphy_gid = DEV_ILLEGAL_GLOBAL_ID;
        FTK_TEST_MINT_DEVICE_FIXTURE f(family, [&](DEV_DEVICE* device) {
            hmcphy_gid = device_place_of(device)->get_global_id(DEV_ELEMENT_HMCPHY, 0);
            hphy_gid = device_place_of(device)->get_global_id(DEV_ELEMENT_HPHY, 0);
            device_place_of(device)->edit_place_block(hphy_gid)->set_enabled(false);
        });
        f.build_model();
        EXPECT_TRUE(f.capture().internal_errors().empty());
        EXPECT_TRUE(f.device()->locations(f.mint()->HMCPHY).empty());
        const std::string line = "HMCPHY " + std::to_string(hmcphy_gid) + " is disabled (child gid ";
        ASSERT_EQ(f.capture().debug_lines_containing(line).size(), 1u);
        EXPECT_TRUE(f.capture().has_debug_line_containing(line + std::to_string(hphy_gid) + ")"));
    }
}

TEST(FtkModuleMintHmcphy, ClockAndSignalCapacitiesHaveTheirLimits) {
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
    f.build_model();
    ASSERT_TRUE(f.capture().internal_errors().empty());
    FTK_MODULE_MINT* mint = f.mint();
    FPP_LOCATION* hphy = hphy_of(f);
    ASSERT_NE(hphy, nullptr);
    // A fourth chain on the PHY's clock input.
    FTK_EXPECT_INTERNAL_ERROR(mint->create_hphy_routing_to_ldc(hphy, DB_IPORT_HPHY_CLKIN0),
                              "capacity < max_hphy_clocks_from_ldc");
    // A fifth signal on a cluster that holds four: the DQ bus again, under other names.
    FTK_EXPECT_INTERNAL_ERROR(mint->create_hphy_routing_to_io(hphy, DB_OPORT_HPHY_DQ, mint->HPHY_DQS, 20),
                              "capacity < 4");
    // A bus wider than its names.
    FTK_EXPECT_INTERNAL_ERROR(mint->create_hphy_routing_to_io(hphy, DB_OPORT_HPHY_DQ, mint->HPHY_CK, 4),
                              "hphy_re_gids.size() <= max_port_width");
}

TEST(FtkModuleMintHmcphy, CleanUpAndANewDeviceRebuildTheSameModel) {
    // The default design holds no memory interface: the module must not disable itself.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN, {}, {{"ftk_module_mint_autodisable", false}});
    f.build_model();
    const size_t locations = f.device()->locations().size();
    const size_t nodes = f.device()->rr_nodes().size();
    // The refresh cleans the module's device up and runs its device stage on a new device.
    GEN_PROFILE_BINS::reset();
    ASSERT_TRUE(ftk_test_refresh_as_operation(f.fpp_env()));
    EXPECT_TRUE(f.capture().internal_errors().empty());
    EXPECT_EQ(f.device()->locations().size(), locations);
    EXPECT_EQ(f.device()->rr_nodes().size(), nodes);
    EXPECT_NE(hphy_of(f), nullptr);
    expect_closed_bin(1);
}

TEST(FtkModuleMintHmcphy, DqBitMayServeOnlyOnePrimitiveGroup) {
    // The third pad's cluster, reached by the first DQ bits, also lies in a second
    // x8/x9 group.
    FTK_TEST_MINT_DEVICE_FIXTURE f(DEV_FAMILY_DRALEN);
    f.build();
    FTK_MODULE_MINT* mint = f.mint();
    FPP_LOCATION* second = FPP_LOCATION::create(f.device());
    second->set_types({mint->DQ_GROUP});
    second->add_resource(FPP_RESOURCE::create_consumable(mint->DQ_X9, FPP_NULL, 1, 1), true);
    second->add_child(f.clusters_of_pad(2).front());
    FTK_EXPECT_INTERNAL_ERROR(mint->create_hmcphy_locations(), "primitive_dq_group == dq_group");
}

TEST(FtkModuleMintHmcphy, InputsAndBitsReachingNoBlockReportUnlessSkipped) {
    // With the routing data unloaded afterwards, every walk finds nothing: the chain
    // skip is off by default, the hard-PHY skip on for Mirtel only.
    struct CASE {
        DEV_FAMILY_ENUM family;
        bool skip_ldc;
        const char* ldc_report;
        const char* io_report;
        const char* lfifo_report;
    };
    const CASE cases[] = {
        {DEV_FAMILY_DRALEN, false, "ldc_re_gids.size() > 0", "ddio_re_gids.size() == 1", "lfifo_re_gids.size() == 1"},
        {DEV_FAMILY_MIRTEL, true, nullptr, nullptr, nullptr},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        FTK_TEST_MINT_DEVICE_FIXTURE f(c.family, {}, {{"ftk_module_mint_skip_device_assertions_for_ldc", c.skip_ldc}});
        f.build();
        FTK_MODULE_MINT* mint = f.mint();
        FPP_LOCATION* lfifo = f.device()->locations(mint->LFIFO).front();
        f.dev_device()->get_die_info()->get_dygr_die_info()->unload_data(DYGR_DIE_INFO::DATA_ROUTE);
        const DEV_GLOBAL_ID hmcphy_gid = device_place_of(f.dev_device())->get_global_id(DEV_ELEMENT_HMCPHY, 0);
        FPP_LOCATION* hmcphy = mint->create_location_recursively(hmcphy_gid, FTK_NON_MERGABLE_LOCATION, false);
        ASSERT_NE(hmcphy, nullptr);
        FPP_LOCATION* hmc = only(hmcphy->children_of_type(mint->HMC));
        FPP_LOCATION* hphy = only(hmcphy->children_of_type(mint->HPHY));
        ASSERT_TRUE(hmc != nullptr && hphy != nullptr);
        const auto expect = [&](const std::function<void()>& call, const char* report) {
            if (report != nullptr) {
                FTK_EXPECT_INTERNAL_ERROR(call(), report);
            } else {
                call();
                EXPECT_TRUE(f.capture().internal_errors().empty());
            }
        };
        expect([&] { mint->create_hphy_routing_to_ldc(hmc, DB_IPORT_HMC_CLKIN); }, c.ldc_report);
        expect([&] { mint->create_hphy_routing_to_io(hphy, DB_OPORT_HPHY_DQ, mint->HPHY_DQ, 180); }, c.io_report);
        expect([&] { mint->create_hphy_routing_to_lfifo(hphy); }, c.lfifo_report);
        if (c.ldc_report == nullptr) {
            EXPECT_EQ(hmc->rr_node(mint->CLKIN), nullptr);
            EXPECT_EQ(hphy->rr_node(mint->HPHY_DQ[0]), nullptr);
            EXPECT_EQ(lfifo->rr_node(mint->RDATA_VALID), nullptr);
        }
    }
}

namespace {

struct WHOLE_FIT_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    // The family's own blocks, and DQ groups of its primitive mode and the next.
    std::vector<const char*> family_types;
    // Device models the fit builds: the Mirtel design's promotion of its receiver's pin
    // builds one more, in the environment it refreshes.
    size_t models = 1;
};

// The locations of a periphery device dump: how many carry each type, and each DQ
// group mode resource.
std::map<std::string, int> dumped_location_types(const std::filesystem::path& file) {
    std::map<std::string, int> counts;
    std::ifstream in(file);
    std::string line;
    bool in_dq_group = false;
    while (std::getline(in, line)) {
        if (line.rfind("location ", 0) == 0) {
            const size_t types = line.find(" types ");
            const size_t payload = line.find(" payload ");
            std::istringstream words(line.substr(types + 7, payload - types - 7));
            in_dq_group = false;
            for (std::string type; words >> type;) {
                ++counts[type];
                in_dq_group = in_dq_group || type == "DQ_GROUP";
            }
        } else if (in_dq_group && line.rfind("  resource DQ_X", 0) == 0) {
            ++counts[line.substr(11, line.find(' ', 11) - 11)];
        }
    }
    return counts;
}

class FtkModuleMintWholeFit : public ::testing::TestWithParam<WHOLE_FIT_CASE> {};

// The periphery device is dumped once per process.
TEST_P(FtkModuleMintWholeFit, BuildsTheDeviceModelAfterTheClockModule) {
    const WHOLE_FIT_CASE& c = GetParam();
    const std::filesystem::path folder =
        std::filesystem::path(::testing::TempDir()) / (std::string("ftk_mint_whole_fit_") + c.name);
    std::filesystem::remove_all(folder);
    {
        FTK_TEST_COMPILE compile(c.family);
        compile.set_setting("dump_dir", folder.string().c_str());
        compile.set_on("ftk_dump_netlists");
        // The default design holds no memory interface: the module must not disable itself.
        compile.set_off("ftk_module_mint_autodisable");
        GEN_PROFILE_BINS::reset();
        ASSERT_TRUE(compile.run());
        EXPECT_TRUE(compile.capture().internal_errors().empty());
        size_t models = 0;
        for (const GEN_PROFILE_BIN_INFO& bin : GEN_PROFILE_BINS::bins()) {
            if (bin.title != "FTK_MODULE_MINT::create_device") continue;
            ++models;
            EXPECT_FALSE(bin.is_open);
            EXPECT_EQ(bin.count, 1u);
        }
        EXPECT_EQ(models, c.models);

        const std::map<std::string, int> types = dumped_location_types(folder / "fpp_device.txt");
        const auto count = [&](const char* type) { return types.count(type) ? types.at(type) : 0; };
        for (const char* type : {"DLL", "LEVELING_DELAY_CHAIN_GROUP", "DQS_LOGIC_BLOCK"}) {
            EXPECT_GT(count(type), 0) << type;
        }
        for (const char* type : c.family_types) EXPECT_GT(count(type), 0) << type;
        // One line per group, as the groups are made.
        ASSERT_GT(count("DQ_GROUP"), 0);
        EXPECT_EQ(compile.capture().debug_lines_containing(" banks (max ").size(),
                  c.models * static_cast<size_t>(count("DQ_GROUP")));
        EXPECT_EQ(compile.capture().debug_lines_containing("DQ_GROUP ").size(),
                  c.models * static_cast<size_t>(count("DQ_GROUP")));
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Families, FtkModuleMintWholeFit,
    ::testing::Values(WHOLE_FIT_CASE{"Torvik", DEV_FAMILY_TORVIK, {"DLL_GROUP", "DLL_OFFSET_CTRL", "DQ_X4", "DQ_X9"}},
                      WHOLE_FIT_CASE{"Dralen", DEV_FAMILY_DRALEN, {"HMCPHY", "HMC", "HPHY", "DQ_X9", "DQ_X18"}},
                      WHOLE_FIT_CASE{"Mirtel", DEV_FAMILY_MIRTEL, {"HMCPHY", "HMC", "HPHY", "DQ_X9", "DQ_X18"}, 2}),
    [](const ::testing::TestParamInfo<WHOLE_FIT_CASE>& info) { return std::string(info.param.name); });

}  // namespace
