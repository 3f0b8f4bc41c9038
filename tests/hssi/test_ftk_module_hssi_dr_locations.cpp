// The Dralen and Mirtel transceiver module's device model on the transceiver parts:
// leaf locations with the hard IP, channel clusters, merge resources, and the factory's
// one live module.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/hssi/ftk_module_hssi_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_resource.h"
#include "host/fpp/fpp_rr_node.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_hssi_strip.h"

namespace {

using DRLOC_STRINGS = std::vector<std::string>;

// Tests name location types and resources through this helper, including NO_SUCH_CLUSTER, which no
// cluster in these tests has.
FPP_SYMBOL drloc_sym(const char* text) { return FPP_SYMBOL::get_or_create(text); }

// Only an exact whole-line match counts; a captured line that merely contains the text does not.
bool drloc_has(const DRLOC_STRINGS& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A named part with the module attached to an empty placer device.
struct DRLOC_FIXTURE : FTK_TEST_HSSI_STRIP_OF<FTK_MODULE_HSSI_DR> {
    // The part is looked up by name twice, so the family and the built device both come from the
    // same catalogue entry; nullptr fills the middle argument.
    explicit DRLOC_FIXTURE(const char* part)
        : FTK_TEST_HSSI_STRIP_OF(catalogue_find_part_by_name(part)->family, nullptr,
                                 catalogue_build_device(*catalogue_find_part_by_name(part))) {}

    // Leaves and clusters, with the pads' buffers as the I/O module leaves them.
    FTK_MODULE_HSSI_DR* build_clusters() {
        // The pad buffer locations must exist before create_clustered_locations runs, because the
        // RX and TX channel clusters expect IO_INPUT_BUFFER and IO_OUTPUT_BUFFER children.
        FTK_MODULE_HSSI_DR* m = build();
        for (DEV_GLOBAL_ID gid : blocks(DEV_ELEMENT_IO_INPUT_BUFFER))
            m->create_location_with_gid(drloc_sym("IO_INPUT_BUFFER"), gid, true);
        for (DEV_GLOBAL_ID gid : blocks(DEV_ELEMENT_IO_OUTPUT_BUFFER))
            m->create_location_with_gid(drloc_sym("IO_OUTPUT_BUFFER"), gid, true);
        // Leaves come before clusters, since clusters are assembled from the leaf locations
        // already on the device.
        m->create_leaf_locations();
        m->create_clustered_locations();
        return m;
    }
    // Each call re-reads the capture, so it returns every FTK debug line written so far, not just
    // new ones.
    DRLOC_STRINGS lines() { return compile.capture().debug_texts("FTK"); }
};

// An empty string means the location has no such resource; the leaf checks compare against "" for
// exactly that case.
std::string drloc_resource_text(const FPP_LOCATION* loc, const char* name) {
    FPP_RESOURCE* resource = loc->resource(drloc_sym(name), FPP_NULL);
    if (resource == nullptr) return "";
    std::ostringstream out;
    resource->write(out);
    // Only the first line of the written resource is kept; if there is no newline, find returns
    // npos and substr keeps the whole text.
    return out.str().substr(0, out.str().find('\n'));
}

// Pairs an element kind with whether merging should make its leaves shareable.
struct DRLOC_LEAF_CASE {
    DEV_ELEMENT_ENUM element;
    bool mergeable;
};
// The first six kinds are expected to merge and the last four are not, including the hard IP top.
const DRLOC_LEAF_CASE s_drloc_leaf_cases[] = {
    {DEV_ELEMENT_CDR_PLL, true},
    {DEV_ELEMENT_HSSI_PMA_TX_CGB, true},
    {DEV_ELEMENT_HSSI_PMA_CDR_REFCLK_SELECT_MUX, true},
    {DEV_ELEMENT_HSSI_PMA_AUX, true},
    {DEV_ELEMENT_HSSI_SNMM_INTERFACE, true},
    {DEV_ELEMENT_HSSI_PMA_TX_SER, true},
    {DEV_ELEMENT_HSSI_PMA_RX_BUF, false},
    {DEV_ELEMENT_HSSI_8G_RX_PCS, false},
    {DEV_ELEMENT_HSSI_RX_PIPE, false},
    {DEV_ELEMENT_HD_BXLPE2_HIP_TOP, false},
};

// For every block of each listed kind, a location exists exactly when the block is enabled.
void drloc_check_leaves(DRLOC_FIXTURE& t, bool merging) {
    for (const DRLOC_LEAF_CASE& c : s_drloc_leaf_cases) {
        SCOPED_TRACE(static_cast<int>(c.element));
        const std::vector<DEV_GLOBAL_ID> gids = t.blocks(c.element);
        // Failing on an empty list stops a kind that is missing from the part from passing with
        // nothing checked.
        ASSERT_FALSE(gids.empty());
        for (DEV_GLOBAL_ID gid : gids) {
            FPP_LOCATION* loc = t.loc(gid);
            // An ASSERT here leaves only this helper, so the calling test goes on to its remaining
            // checks.
            ASSERT_EQ(loc != nullptr, t.enabled(gid));
            if (loc == nullptr) continue;
            EXPECT_EQ(loc->types(), std::vector<FPP_SYMBOL>{t.module->dev_element_enum_to_symbol(c.element)});
            // For example, CDR_PLL with merging off gives shared false, so the location must be
            // unshareable and carry no merge group.
            const bool shared = merging && c.mergeable;
            EXPECT_EQ(loc->is_shareable(), shared);
            EXPECT_EQ(drloc_resource_text(loc, "HSSI_MERGE_GROUP"),
                      shared ? "range_option 1 2147483647 cost 0 values 1" : "");
            // The SNMM interface group is Torvik's alone.
            EXPECT_EQ(drloc_resource_text(loc, "HSSI_SNMM_INTERFACE_GROUP"), "");
        }
    }
}

// The child type names are sorted so order does not matter, but duplicates are kept, so two
// children of one kind do not equal one.
std::vector<std::string> drloc_child_types(const FPP_LOCATION* cluster) {
    std::vector<std::string> types;
    for (const FPP_LOCATION* child : cluster->children()) types.push_back(child->type().name());
    std::sort(types.begin(), types.end());
    return types;
}

// The list is taken by value, so the case table's own list stays unsorted.
std::vector<std::string> drloc_sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FtkModuleHssiDrLocations, LeafPerEnabledBlockWithTheHardIpAndMergeResources) {
    // Each pass gets a fresh fixture, so the setting is applied before that pass's module builds
    // its leaves.
    for (bool merging : {true, false}) {
        SCOPED_TRACE(merging);
        DRLOC_FIXTURE t("DRL8H");
        if (!merging) t.compile.set_off("ftk_module_hssi_enable_merging");
        t.build()->create_leaf_locations();
        EXPECT_TRUE(t.compile.capture().internal_errors().empty());
        drloc_check_leaves(t, merging);
        // DRL8H is expected to report exactly one hard IP.
        EXPECT_TRUE(drloc_has(t.lines(), "found 1 HIP"));
        // Leaves are made for the sub-blocks, never for the PMA channel or channel blocks
        // themselves.
        for (DEV_GLOBAL_ID gid : t.blocks(DEV_ELEMENT_HSSI_PMA_CHANNEL)) EXPECT_EQ(t.loc(gid), nullptr);
        for (DEV_GLOBAL_ID gid : t.blocks(DEV_ELEMENT_HSSI_CHANNEL)) EXPECT_EQ(t.loc(gid), nullptr);
    }
}

// The count is written without the module's debug flag; a part without strips gets no
// transceiver location.
TEST(FtkModuleHssiDrLocations, PartsWithoutStripsFindNoHardIp) {
    for (const char* part : {"DRL8A", "MRT15A"}) {
        SCOPED_TRACE(part);
        DRLOC_FIXTURE t(part);
        t.build()->create_leaf_locations();
        EXPECT_TRUE(drloc_has(t.lines(), "found 0 HIP"));
        // The count line appears while the trace line does not, showing the count is printed
        // regardless of the debug flag.
        EXPECT_FALSE(drloc_has(t.lines(), "FTK_MODULE_HSSI :: create_leaf_locations"));
        EXPECT_TRUE(t.fpp_device->locations().empty());
    }
}

TEST(FtkModuleHssiDrLocations, ClustersGroupEachChannelsBlocks) {
    DRLOC_FIXTURE t("DRL8H");
    t.build_clusters();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    struct DRLOC_CLUSTER_CASE {
        const char* type;
        std::vector<std::string> children;
    };
    // The expected child kinds for each cluster type; CDR_PLL_MUX_CLUSTER itself appears as a
    // child of both the RX and the CDR PLL channel clusters.
    const DRLOC_CLUSTER_CASE cases[] = {
        {"HSSI_RX_CHANNEL_CLUSTER",
         {"IO_INPUT_BUFFER", "HSSI_PMA_RX_BUF", "CDR_PLL_MUX_CLUSTER", "HSSI_PMA_RX_DESER",
          "HSSI_RX_PCS_PMA_INTERFACE", "HSSI_8G_RX_PCS", "HSSI_RX_PLD_PCS_INTERFACE", "HSSI_RX_PCS_AUX",
          "HSSI_RX_PIPE", "HSSI_RX_PCS_DATAPATH"}},
        {"HSSI_TX_CHANNEL_CLUSTER",
         {"HSSI_TX_PLD_PCS_INTERFACE", "HSSI_8G_TX_PCS", "HSSI_TX_PCS_PMA_INTERFACE", "HSSI_PMA_TX_SER",
          "HSSI_PMA_TX_BUF", "IO_OUTPUT_BUFFER", "HSSI_PMA_TX_CGB"}},
        {"CDR_PLL_MUX_CLUSTER", {"HSSI_PMA_CDR_REFCLK_SELECT_MUX", "CDR_PLL"}},
        {"CDR_PLL_CHANNEL_CLUSTER", {"CDR_PLL_MUX_CLUSTER", "HSSI_PMA_TX_CGB", "HSSI_PMA_TX_SER"}},
    };
    // The RX buffer count stands for the channel count, and each of the four cluster types must
    // appear once per channel: 18 of each on DRL8H.
    const size_t channels = t.blocks(DEV_ELEMENT_HSSI_PMA_RX_BUF).size();
    ASSERT_EQ(channels, 18u);
    for (const DRLOC_CLUSTER_CASE& c : cases) {
        SCOPED_TRACE(c.type);
        const std::vector<FPP_LOCATION*> clusters = t.fpp_device->locations(drloc_sym(c.type));
        EXPECT_EQ(clusters.size(), channels);
        for (const FPP_LOCATION* cluster : clusters)
            EXPECT_EQ(drloc_child_types(cluster), drloc_sorted(c.children)) << cluster->name();
    }
    // No ATT rows for these families.
    EXPECT_TRUE(t.fpp_device->locations(drloc_sym("HSSI_TX_ATT_CHANNEL_CLUSTER")).empty());
}

TEST(FtkModuleHssiDrLocations, SiblingListsAddOnlyListedKindsAndMergeResourcesStay) {
    DRLOC_FIXTURE t("DRL8H");
    FTK_MODULE_HSSI_DR* m = t.build_clusters();
    // This snapshot is compared after the extra call, so any added or duplicated child would show.
    std::vector<std::vector<std::string>> before;
    for (const FPP_LOCATION* cluster : t.fpp_device->locations(m->HSSI_RX_CHANNEL_CLUSTER))
        before.push_back(drloc_child_types(cluster));
    // Rerunning with an empty sibling list must leave every RX cluster's children unchanged.
    m->create_clustered_locations_from_blk_list(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE, m->HSSI_RX_CHANNEL_CLUSTER, {});
    std::vector<std::vector<std::string>> after;
    for (const FPP_LOCATION* cluster : t.fpp_device->locations(m->HSSI_RX_CHANNEL_CLUSTER))
        after.push_back(drloc_child_types(cluster));
    EXPECT_EQ(after, before);

    // The merge resource is requested with both flag values and for an unknown type, yet each mux
    // cluster must end with exactly one merge group and no internal error.
    m->create_merging_resource(m->CDR_PLL_MUX_CLUSTER, false);
    m->create_merging_resource(m->CDR_PLL_MUX_CLUSTER, true);
    m->create_merging_resource(drloc_sym("NO_SUCH_CLUSTER"), true);
    for (const FPP_LOCATION* cluster : t.fpp_device->locations(m->CDR_PLL_MUX_CLUSTER)) {
        EXPECT_EQ(cluster->resources(m->HSSI_MERGE_GROUP).size(), 1u);
        EXPECT_EQ(drloc_resource_text(cluster, "HSSI_MERGE_GROUP"), "range_option 1 2147483647 cost 0 values 1");
    }
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
}

TEST(FtkModuleHssiDrLocations, BlkListChecksEverySiblingEvenWithAnEmptyList) {
    DRLOC_FIXTURE t("DRL8H");
    FTK_MODULE_HSSI_DR* m = t.build_clusters();
    // A leaf without a cluster location is the step's own internal error.
    FTK_EXPECT_INTERNAL_ERROR(m->create_clustered_locations_from_blk_list(DEV_ELEMENT_HSSI_RX_PCS_PMA_INTERFACE,
                                                                          drloc_sym("NO_SUCH_CLUSTER"), {}),
                              "cluster_location != NULL");
}

TEST(FtkModuleHssiDrLocations, FactoryHoldsOneModuleAtATime) {
    DRLOC_FIXTURE t("DRL8H");
    // The compile is set up before the factory is called.
    t.compile.setup();
    std::unique_ptr<FTK_MODULE> first(ftk_create_hssi_module(DEV_FAMILY_DRALEN));
    ASSERT_NE(first, nullptr);
    // A second create while the first module lives raises the factory's single-module internal
    // error.
    FTK_EXPECT_INTERNAL_ERROR(ftk_create_hssi_module(DEV_FAMILY_DRALEN), "s_ftk_module_hssi == NULL");
    // Destroying the first module frees the slot, so a Mirtel module can then be created.
    first.reset();
    std::unique_ptr<FTK_MODULE> second(ftk_create_hssi_module(DEV_FAMILY_MIRTEL));
    EXPECT_NE(second, nullptr);
}

// With the debug flag the walk's file lands in the dump folder, not the working folder.
TEST(FtkModuleHssiDrLocations, DebugWalkWritesItsFileIntoTheDumpFolder) {
    // The process id in the folder name keeps concurrent runs from sharing a dump folder.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ftk_dr_hssi_locs_" + std::to_string(::getpid()));
    // Leftovers from an earlier run are removed, so only this walk's file is counted.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        // The fixture sits in an inner scope, so it is destroyed before the dump file is read.
        DRLOC_FIXTURE t("DRL8H");
        t.compile.set_on("ftk_module_hssi_debug");
        t.compile.set_setting("dump_dir", dir.string().c_str());
        t.build()->create_leaf_locations();
        EXPECT_TRUE(drloc_has(t.lines(), "FTK_MODULE_HSSI :: create_leaf_locations .. DONE"));
    }
    // If the file is missing, no lines are read, and the count check below fails.
    std::ifstream in(dir / "ftk_dr_hssi_locations.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // The folder is removed before the remaining checks, so a failure leaves nothing behind.
    std::filesystem::remove_all(dir);
    // A file with this name in the working folder would mean the dump setting was ignored.
    EXPECT_FALSE(std::filesystem::exists("ftk_dr_hssi_locations.txt"));
    // Lines are counted by the created marker at their end; at least one location must be logged.
    const size_t created = static_cast<size_t>(
        std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("\t: FPP_LOCATION created"); }));
    EXPECT_GT(created, 0u);
}
