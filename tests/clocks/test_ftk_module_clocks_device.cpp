// The clock module's device stage on the families' default parts, run by the host's
// periphery device build: the whole stage, its switches, the dedicated clock inputs and
// the spine clocks' fan-out boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/dev/dev_device.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fio/fio_dump.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_module.h"

namespace {

// A compile on the family's default part whose periphery device the host builds with
// every module of the placement utility.
struct STAGE_FIXTURE {
    // The compile is set up for the requested family first, because the I/O manager is created
    // from the environment that setup returns; with no argument the family is Torvik.
    explicit STAGE_FIXTURE(DEV_FAMILY_ENUM family = DEV_FAMILY_TORVIK) : compile(family) {
        env = compile.setup();
        FSAC_IO_MANAGER::create_manager(env);
    }
    // The placement utility is a process-wide singleton, so each fixture destroys it before the
    // next fixture can build; the check skips the teardown when no build ever created it.
    ~STAGE_FIXTURE() {
        if (FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created()) FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        FSAC_IO_MANAGER::destroy_manager();
    }
    // Copies are forbidden because a copy's destructor would tear down the same process-wide
    // singletons a second time.
    STAGE_FIXTURE(const STAGE_FIXTURE&) = delete;
    STAGE_FIXTURE& operator=(const STAGE_FIXTURE&) = delete;

    // Runs the host's refresh as one operation on the periphery environment, which builds the
    // device with every module; tests call it twice to check a rebuild.
    bool build() { return ftk_test_refresh_as_operation(env->get_fpp_env()); }
    // Valid only after build() has created the singleton; the cast yields null if the utility's
    // clocks module is not an FTK_MODULE_CLOCKS.
    FTK_MODULE_CLOCKS* clocks() const {
        return dynamic_cast<FTK_MODULE_CLOCKS*>(FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_clocks_module());
    }
    FPP_DEVICE* device() const { return env->get_fpp_env()->get_device(); }
    DEV_PAD_INFO* pads() const { return compile.device()->get_pad_info(); }
    // The first pad with the flag set; -1 when none.
    int pad_with(DEV_PAD_BOOL_DATA_ENUM key) const {
        // Pads are scanned in index order, so the lowest matching index wins; a pad is first asked
        // whether the flag is valid for it, so pads without that flag are skipped.
        for (int i = 0; i < pads()->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads()->get_pad(i);
            if (pad->is_valid_bool_enum(key) && pad->get_bool_data(key)) return i;
        }
        return -1;
    }
    // The flag is written into the pad data in place, so it only affects a device built
    // afterwards.
    void set_flag(int pad, DEV_PAD_BOOL_DATA_ENUM key, bool value) {
        pads()->get_pad(pad)->edit_data().set_bool(key, value);
    }
    // Keeps the FTK debug lines that contain the text, in capture order; captured lines pile up
    // across builds of the same compile, which the rebuild tests rely on.
    std::vector<std::string> debug_lines_containing(const std::string& text) {
        std::vector<std::string> lines;
        for (const std::string& line : compile.capture().debug_texts("FTK"))
            if (line.find(text) != std::string::npos) lines.push_back(line);
        return lines;
    }
    int count_locations(FPP_SYMBOL type) const { return static_cast<int>(device()->locations(type).size()); }
    // The nodes of the spine-clock routing elements.
    std::vector<FPP_RR_NODE*> sclk_nodes() const {
        // A node counts when its payload is non-negative and the die maps that payload, read as a
        // global id, to an SCLK element; negative payloads are skipped before the lookup.
        std::vector<FPP_RR_NODE*> nodes;
        const DYGR_DIE_INFO* die = compile.device()->get_die_info()->get_dygr_die_info();
        for (FPP_RR_NODE* node : device()->rr_nodes())
            if (node->payload() >= 0 && die->get_element_enum(static_cast<DEV_GLOBAL_ID>(node->payload())) == DEV_ELEMENT_SCLK)
                nodes.push_back(node);
        return nodes;
    }
    // Fan-outs without a location are skipped before the type check, so only nodes placed on a
    // CLK_REGION location are returned.
    std::vector<FPP_RR_NODE*> clk_region_fanouts(const FPP_RR_NODE* node) const {
        std::vector<FPP_RR_NODE*> fanouts;
        for (FPP_RR_NODE* fanout : node->fanout())
            if (fanout->location() != nullptr && fanout->location()->has_type(clocks()->CLK_REGION))
                fanouts.push_back(fanout);
        return fanouts;
    }
    // Whether the node of the input buffer's output reaches a fractional PLL's zero-delay
    // input.
    bool reaches_zdb(int pad_index) const {
        // The pad's location is found by its element global id; the search then tries each
        // IO_CLUSTER ancestor that has a buffer-output node and returns true as soon as any
        // downstream node sits on a FRACTIONAL_PLL and has ZDBFBCLK in its name.
        const DEV_PAD* pad = pads()->get_pad(pad_index);
        FPP_LOCATION* pad_location = device()->location_by_payload(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID));
        // The buffer's output is modelled on its cluster.
        for (FPP_LOCATION* cluster : pad_location->ancestors(clocks()->IO_CLUSTER)) {
            const FPP_RR_NODE* out = cluster->rr_node(clocks()->OPORT_BUFFEROUT);
            if (out == nullptr) continue;
            FPP_RR_NODE_SET downstream;
            out->get_downstream(&downstream);
            for (const FPP_RR_NODE* node : downstream)
                if (node->location()->has_type(clocks()->FRACTIONAL_PLL) &&
                    node->name().find("ZDBFBCLK") != std::string::npos)
                    return true;
        }
        return false;
    }

    // Declared before env, so the member initializer builds the compile before the constructor
    // body calls setup().
    FTK_TEST_COMPILE compile;
    // Null until the constructor stores the environment from setup().
    FITCC_ENV* env = nullptr;
};

// One family to build: its test name, the family, and whether its build logs a line listing
// GPPLLs.
struct FAMILY_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    bool gpplls;
};

// Lets gtest print a case by its name alone.
void PrintTo(const FAMILY_CASE& c, std::ostream* out) {
    *out << c.name;
}

class FtkModuleClocksDeviceFamily : public ::testing::TestWithParam<FAMILY_CASE> {};

}  // namespace

// Builds the family's default part and checks the clock network has drivers, PLL groups, row-clock
// regions and core state, and that the I/O module uses this same clock module.
TEST_P(FtkModuleClocksDeviceFamily, BuildsTheClockNetworkOfTheDefaultPart) {
    STAGE_FIXTURE t(GetParam().family);
    ASSERT_TRUE(t.build());
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    FTK_MODULE_CLOCKS* m = t.clocks();
    EXPECT_GT(t.count_locations(m->CLKMUX_GROUP), 0);
    EXPECT_GT(t.count_locations(m->FFPLL_GROUP), 0);
    EXPECT_GT(t.count_locations(m->ROWCLK_REGION), 0);
    EXPECT_NE(m->m_core_locations, nullptr);
    EXPECT_NE(m->m_core_routing_supernode, nullptr);
    // The I/O module reads the clock module of the placement utility.
    for (FPP_MODULE* module : t.env->get_fpp_env()->modules()) {
        if (const FTK_MODULE_IO* io = dynamic_cast<const FTK_MODULE_IO*>(module)) {
            EXPECT_EQ(FTK_TEST_IO_MODULE_PEER::clocks_module(io), m);
        }
    }
    // Each build logs exactly one line mentioning refclks.
    EXPECT_EQ(t.debug_lines_containing("refclks").size(), 1u);
    // The GPPLL line appears once for families flagged with GPPLLs and not at all for the others.
    EXPECT_EQ(t.debug_lines_containing("Identified the following GPPLLs").size(), GetParam().gpplls ? 1u : 0u);
    // The row clocks reach every I/O cluster over an input register: its clock input has fan-in.
    size_t clocked = 0;
    for (FPP_LOCATION* cluster : t.device()->locations(m->IO_CLUSTER)) {
        // Only clusters with an input register are checked; each of those must have an IOCLK input
        // node that something drives.
        if (cluster->descendants(m->DDIO_IN).empty()) continue;
        const FPP_RR_NODE* ioclk = cluster->rr_node(m->IPORT_IOCLK);
        ASSERT_NE(ioclk, nullptr) << cluster->name();
        EXPECT_FALSE(ioclk->fanin().empty()) << cluster->name();
        ++clocked;
    }
    // At least one cluster must be checked, so the loop above cannot pass vacuously.
    EXPECT_GT(clocked, 0u);
    // The index of routing elements serves the stage only.
    EXPECT_EQ(m->m_gid_to_rr_node.size(), 0u);
    for (FPP_RR_NODE* node : t.sclk_nodes())
        EXPECT_EQ(m->get_rr_node_for_gid(static_cast<DEV_GLOBAL_ID>(node->payload())), nullptr);

    // An output rotator on every full PLL group with two routed counters, and input
    // rotators on the reference-clock selectors.
    size_t rotatable_groups = 0;
    // Half PLL groups are skipped; a full group counts when at least two of its counters have a
    // DIVCLK output node, so a group with three counters and two routed counts, one with one
    // routed does not.
    for (FPP_LOCATION* group : t.device()->locations(m->FFPLL_GROUP)) {
        if (group->has_resource(m->HALF_FFPLL_GROUP)) continue;
        size_t routed = 0;
        for (FPP_LOCATION* counter : group->descendants(m->PLL_OUTPUT_COUNTER))
            if (counter->rr_node(m->OPORT_DIVCLK) != nullptr) ++routed;
        if (routed >= 2) ++rotatable_groups;
    }
    EXPECT_GT(rotatable_groups, 0u);
    // One output rotator per counted group, no more and no fewer.
    EXPECT_EQ(m->m_output_port_rotators.size(), rotatable_groups);
    EXPECT_FALSE(m->m_input_port_rotators.empty());
    // The combined list holds exactly the output and input rotators, so no rotator of another kind
    // is recorded.
    EXPECT_EQ(m->m_all_port_rotators.size(), m->m_output_port_rotators.size() + m->m_input_port_rotators.size());
    // The clock module's own skip line; the LVDS module names itself in its line.
    for (const std::string& line : t.debug_lines_containing("create_port_rotators not available"))
        EXPECT_NE(line.rfind("create_port_rotators", 0), 0u) << line;
    EXPECT_TRUE(t.debug_lines_containing("FTK_MODULE_CLOCKS::create_bundles not available").empty());
    // Building the bundles is not skipped, and the device ends up with bundles.
    EXPECT_FALSE(t.device()->bundles().empty());
}

// The name generator uses each case's name, so names must be unique and valid as test identifiers.
INSTANTIATE_TEST_SUITE_P(Families, FtkModuleClocksDeviceFamily,
                         ::testing::Values(FAMILY_CASE{"Torvik", DEV_FAMILY_TORVIK, true},
                                           FAMILY_CASE{"Dralen", DEV_FAMILY_DRALEN, true},
                                           FAMILY_CASE{"Mirtel", DEV_FAMILY_MIRTEL, false}),
                         [](const ::testing::TestParamInfo<FAMILY_CASE>& info) { return info.param.name; });

TEST(FtkModuleClocksDevice, SecondBuildRebuildsEverythingButTheInputPortSymbols) {
    STAGE_FIXTURE t;
    // The verbose option makes the build log one line per input-port symbol it creates, which the
    // counts below rely on.
    t.compile.set_on("ftk_module_clocks_verbose_pre_proc");
    ASSERT_TRUE(t.build());
    FTK_MODULE_CLOCKS* m = t.clocks();
    // The flag is set once the symbols are made; it is what stops the second build from making
    // them again.
    EXPECT_TRUE(m->m_ioclk_iport_symbols_done);
    // Counted after the first build; since captured lines accumulate, an unchanged count after the
    // second build means no new symbol lines.
    const size_t symbols = t.debug_lines_containing("CLOCKS: Created iport symbol IO_INPUT_BUFFER.").size();
    EXPECT_GT(symbols, 0u);
    // Sizes and the device stamp are saved before the rebuild so the new device can be compared
    // against them.
    const size_t locations = t.device()->locations().size();
    const size_t nodes = t.device()->rr_nodes().size();
    const int stamp = t.env->get_fpp_env()->m_device_stamp;
    const size_t rotators = m->m_all_port_rotators.size();
    EXPECT_GT(rotators, 0u);

    // A new device: the host cleans the old one up first.
    ASSERT_TRUE(t.build());
    // A changed stamp shows the second build made a new device rather than reusing the old one.
    EXPECT_NE(t.env->get_fpp_env()->m_device_stamp, stamp);
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    // The utility still holds the same clock module object across builds.
    EXPECT_EQ(t.clocks(), m);
    // The symbol count is unchanged while every other size matches the first build, so all else is
    // rebuilt to the same shape.
    EXPECT_EQ(t.debug_lines_containing("CLOCKS: Created iport symbol IO_INPUT_BUFFER.").size(), symbols);
    EXPECT_EQ(t.device()->locations().size(), locations);
    EXPECT_EQ(t.device()->rr_nodes().size(), nodes);
    EXPECT_EQ(m->m_all_port_rotators.size(), rotators);
}

TEST(FtkModuleClocksDevice, RoutingDataIsLoadedWhenMissing) {
    STAGE_FIXTURE t;
    DYGR_DIE_INFO* die = t.compile.device()->get_die_info()->get_dygr_die_info();
    // With the routing data unloaded, the build must load it itself and log doing so.
    die->unload_data(DYGR_DIE_INFO::DATA_ROUTE);
    ASSERT_TRUE(t.build());
    EXPECT_TRUE(die->is_data_loaded(DYGR_DIE_INFO::DATA_ROUTE));
    EXPECT_EQ(t.debug_lines_containing("CLOCKS: Loading ROUTE info...").size(), 1u);
    // Spine-clock nodes exist, which needs the loaded routing data to classify payloads.
    EXPECT_GT(t.sclk_nodes().size(), 0u);

    ASSERT_TRUE(t.build());
    // The second build finds the data loaded, so the accumulated count of loading lines stays at
    // one.
    EXPECT_EQ(t.debug_lines_containing("CLOCKS: Loading ROUTE info...").size(), 1u);
}

TEST(FtkModuleClocksDevice, CoreLocationsMustBeFreeOnEntry) {
    STAGE_FIXTURE t;
    ASSERT_TRUE(t.build());
    FTK_MODULE_CLOCKS* m = t.clocks();
    // After a build the core locations are already set, so a second direct call to create_device
    // trips the entry check.
    FTK_EXPECT_INTERNAL_ERROR(m->create_device(), "m_core_locations == NULL");
}

TEST(FtkModuleClocksDevice, VerificationIsSkippedWithoutTheThroughCoreConnection) {
    STAGE_FIXTURE t;
    t.compile.set_on("ftk_module_clocks_verify_rr_nodes");
    // With the through-core connection turned off, the verification that was asked for is skipped
    // with one warning and no success line.
    t.compile.set_on("ftk_module_clocks_do_not_connect_io_to_clkmux_through_core");
    ASSERT_TRUE(t.build());
    EXPECT_EQ(t.debug_lines_containing("FTK_MODULE_CLOCKS: Warning: ftk_module_clocks_do_not_connect_io_to_clkmux_"
                                       "through_core=ON, skipping operation to verify_rr_nodes")
                  .size(),
              1u);
    EXPECT_TRUE(t.debug_lines_containing("CLOCKS: All RR nodes verified").empty());
}

TEST(FtkModuleClocksDevice, FinishedGraphPassesTheVerificationOnEveryFamily) {
    // Each fixture ends with its iteration, so the singleton is torn down before the next family
    // builds.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        STAGE_FIXTURE t(family);
        t.compile.set_on("ftk_module_clocks_verify_rr_nodes");
        ASSERT_TRUE(t.build());
        EXPECT_TRUE(t.compile.capture().internal_errors().empty());
        EXPECT_EQ(t.debug_lines_containing("CLOCKS: All RR nodes verified").size(), 1u);
    }
}

TEST(FtkModuleClocksDevice, DetailedRoutingToIosReplacesTheRowClockWalks) {
    // One compile at a time: the placement utility is a singleton.
    for (const bool detailed : {false, true}) {
        STAGE_FIXTURE t;
        // Only the detailed compile logs the detailed-routes line; the other logs none.
        if (detailed) t.compile.set_on("ftk_module_clocks_do_detailed_routing_to_ios");
        ASSERT_TRUE(t.build());
        EXPECT_TRUE(t.compile.capture().internal_errors().empty());
        EXPECT_EQ(t.debug_lines_containing("CLOCKS: Adding detailed routes to IOs by INI (will use more memory)").size(),
                  detailed ? 1u : 0u);
    }
}

TEST(FtkModuleClocksDevice, MergingOffAddsNoMergeRoutingOrResources) {
    // Both arrays are indexed by the merging setting: 0 for off, 1 for on.
    int with_resources[2] = {0, 0};
    int vco_phases[2] = {0, 0};
    for (int merging = 0; merging < 2; ++merging) {
        STAGE_FIXTURE t;
        // Side clocks sum the drivers' merge resources, and the dedicated pins' pairs
        // refuse to go without merging unless allowed.
        t.compile.set_on("ftk_module_clocks_disable_sideclocks");
        t.compile.set_on("ftk_module_clocks_allow_dedicated_pins_without_merging");
        t.compile.set_setting("ftk_module_clocks_enable_merging", merging ? "on" : "off");
        ASSERT_TRUE(t.build());
        // Counts locations carrying the FF-PLL merge-group resource and nodes on the VCO phase
        // port; merging off must yield zero of both and on must yield some.
        for (FPP_LOCATION* location : t.device()->locations())
            if (location->has_resource(t.clocks()->FFPLL_MERGE_GROUP)) ++with_resources[merging];
        for (FPP_RR_NODE* node : t.device()->rr_nodes())
            if (node->port() == t.clocks()->OPORT_VCOPH) ++vco_phases[merging];
    }
    EXPECT_EQ(with_resources[0], 0);
    EXPECT_GT(with_resources[1], 0);
    EXPECT_EQ(vco_phases[0], 0);
    EXPECT_GT(vco_phases[1], 0);
}

TEST(FtkModuleClocksDevice, SpineClockBoxesReplaceTheRegionInputsBoxes) {
    STAGE_FIXTURE t;
    ASSERT_TRUE(t.build());
    int replaced = 0;
    // Every spine clock must feed region inputs; all of one spine's inputs share the first input's
    // box, which lies within the input location's box.
    for (const FPP_RR_NODE* sclk : t.sclk_nodes()) {
        const std::vector<FPP_RR_NODE*> inputs = t.clk_region_fanouts(sclk);
        ASSERT_FALSE(inputs.empty()) << sclk->name();
        // One box for all of a spine's region inputs, within its quadrant, which is less
        // than the chip's global region.
        for (const FPP_RR_NODE* input : inputs) {
            EXPECT_EQ(input->bbox(), inputs.front()->bbox()) << input->name();
            EXPECT_TRUE(input->location()->bbox().contains(input->bbox())) << input->name();
            // An input counts as replaced when its box differs from its location's box, and at
            // least one must.
            if (input->bbox() != input->location()->bbox()) ++replaced;
        }
    }
    EXPECT_GT(replaced, 0);
}

TEST(FtkModuleClocksDevice, SpineClockBoxFaults) {
    STAGE_FIXTURE t;
    ASSERT_TRUE(t.build());
    FTK_MODULE_CLOCKS* m = t.clocks();
    FPP_RR_NODE* sclk = t.sclk_nodes().front();
    std::vector<FPP_RR_NODE*> inputs = t.clk_region_fanouts(sclk);
    ASSERT_FALSE(inputs.empty());

    // A region input whose box lies elsewhere.
    const FPP_BBOX before = inputs.front()->bbox();
    // A box far from the die cannot intersect the spine's box, which trips the check; the original
    // box is restored so the next case fails only for the missing fan-outs.
    inputs.front()->set_bbox(FPP_BBOX(1000, 1000, 1001, 1001));
    FTK_EXPECT_INTERNAL_ERROR(m->set_sclk_fanout_bboxes(), "existing_bbox.intersects(sclk_bb)");
    inputs.front()->set_bbox(before);

    // A spine that reaches row clocks but feeds no region input.
    for (FPP_RR_NODE* input : inputs) sclk->remove_fanout(input);
    FTK_EXPECT_INTERNAL_ERROR(m->set_sclk_fanout_bboxes(), "found_core_regions");
}

TEST(FtkModuleClocksDevice, EmptySpineBoxIsAnInternalErrorWithOneDump) {
    STAGE_FIXTURE t;
    // The dump directory is set under the temp dir before the build so the dump file can be looked
    // for afterwards.
    t.compile.set_setting("dump_dir", (std::filesystem::path(::testing::TempDir()) / "sclk_bb_ie").string().c_str());
    ASSERT_TRUE(t.build());
    FPP_RR_NODE* sclk = t.sclk_nodes().front();
    const std::vector<FPP_RR_NODE*> fanouts = sclk->fanout();
    // The fan-out list is copied first because removing fan-outs while walking the node's own list
    // would change it mid-loop.
    for (FPP_RR_NODE* fanout : fanouts) sclk->remove_fanout(fanout);
    // The expected message names the spine and says it feeds zero row-clock regions, matching the
    // fan-outs just removed.
    const std::string text = "CLOCKS: error: SCLK " + sclk->name() +
                             " has an empty fan-out bounding box (feeds 0 ROWCLK_REGIONs) - this is likely due to "
                             "missing MCF connectivity to row clocks (LABCLK or TBIOC) or the row clocks don't line "
                             "up to the LABCLK areas specified in the die clock_region.txt (see "
                             "fpp_device_sclk_bb_ie.txt dump)";
    FTK_EXPECT_INTERNAL_ERROR(t.clocks()->set_sclk_fanout_bboxes(), text.c_str());
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fio_get_dump_dir()) / "fpp_device_sclk_bb_ie.txt"));
}

TEST(FtkModuleClocksDevice, EmptySpineBoxesOfAPrototypeAreDebugTextWithOneDump) {
    STAGE_FIXTURE t;
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "sclk_bb_prototype";
    // The directory is emptied first so the existence checks reflect only this run.
    std::filesystem::remove_all(dir);
    t.compile.set_setting("dump_dir", dir.string().c_str());
    // With the prototype option, empty spine boxes are logged as debug text instead of raising an
    // internal error.
    t.compile.set_on("ftk_module_clocks_is_prototype");
    ASSERT_TRUE(t.build());
    const std::vector<FPP_RR_NODE*> sclks = t.sclk_nodes();
    ASSERT_GE(sclks.size(), 2u);
    // The first two spines lose all their fan-outs, so two spines must exist.
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<FPP_RR_NODE*> fanouts = sclks[i]->fanout();
        for (FPP_RR_NODE* fanout : fanouts) sclks[i]->remove_fanout(fanout);
    }
    t.clocks()->set_sclk_fanout_bboxes();
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());
    // Each emptied spine's error line is expected twice in the captured debug text.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(t.debug_lines_containing("CLOCKS: error: SCLK " + sclks[i]->name() + " has an empty").size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(dir / "fpp_device_sclk_bb_ie.txt"));
    // Once per process.
    std::filesystem::remove(dir / "fpp_device_sclk_bb_ie.txt");
    // The dump was removed and the call repeated; the file is not written again.
    t.clocks()->set_sclk_fanout_bboxes();
    EXPECT_FALSE(std::filesystem::exists(dir / "fpp_device_sclk_bb_ie.txt"));
}

namespace {

// Pad flag edits on the Torvik default part before the device build, and the warnings
// they bring.
struct PAD_CASE {
    // The case's test name.
    const char* name;
    // 0: the first bank's clock pin, 1: the feedback pin.
    int pad;
    // Flag edits applied to the chosen pad before the build.
    std::vector<std::pair<DEV_PAD_BOOL_DATA_ENUM, bool>> flags;
    // Settings applied before the build as name and value.
    std::vector<std::pair<const char*, const char*>> settings;
    // Expected warning lines in order; each has a %d for the pad index and may have one %s for the
    // pad's cluster name.
    std::vector<std::string> warnings;
    // Whether the feedback pin's buffer output is expected to reach a PLL's zero-delay input after
    // the build.
    bool feedback_reaches_zdb;
};

void PrintTo(const PAD_CASE& c, std::ostream* out) {
    *out << c.name;
}

class FtkModuleClocksDedicatedInputs : public ::testing::TestWithParam<PAD_CASE> {};

}  // namespace

TEST_P(FtkModuleClocksDedicatedInputs, ConnectionsAndPadFlagWarnings) {
    const PAD_CASE& c = GetParam();
    STAGE_FIXTURE t;
    const int clock_pin = t.pad_with(DEV_PAD_BOOL_IS_CLOCK_PAD);
    const int feedback_pin = t.pad_with(DEV_PAD_BOOL_IS_FEEDBACKIN_PAD);
    ASSERT_GE(clock_pin, 0);
    // The feedback pin must come after the clock pin, which also ensures both pins exist.
    ASSERT_GT(feedback_pin, clock_pin);
    const int pad = c.pad == 0 ? clock_pin : feedback_pin;
    // Edits and settings go in before build() so the device stage sees them.
    for (const auto& flag : c.flags) t.set_flag(pad, flag.first, flag.second);
    for (const auto& setting : c.settings) t.compile.set_setting(setting.first, setting.second);
    ASSERT_TRUE(t.build());
    EXPECT_TRUE(t.compile.capture().internal_errors().empty());

    const DEV_PAD* dev_pad = t.pads()->get_pad(pad);
    // The cluster name is the first IO_CLUSTER ancestor of the pad's location, as used to fill %s.
    const std::string cluster = t.device()
                                    ->location_by_payload(dev_pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID))
                                    ->ancestors(t.clocks()->IO_CLUSTER)
                                    .front()
                                    ->name();
    std::vector<std::string> expected;
    // The first %d becomes the pad index and any first %s the cluster name; for pad 12 in cluster
    // C, "(IO_CLUSTER %s~DIFF)" becomes "(IO_CLUSTER C~DIFF)".
    for (const std::string& w : c.warnings) {
        std::string text = w;
        text.replace(text.find("%d"), 2, std::to_string(pad));
        const size_t at = text.find("%s");
        if (at != std::string::npos) text.replace(at, 2, cluster);
        expected.push_back(text);
    }
    // The pad warnings must match the expected list exactly, in order and in number.
    EXPECT_EQ(t.debug_lines_containing("CLOCKS: WARNING: Pad "), expected);
    // The feedback pin is checked whichever pad the case edited.
    EXPECT_EQ(t.reaches_zdb(feedback_pin), c.feedback_reaches_zdb);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FtkModuleClocksDedicatedInputs,
    ::testing::Values(
        PAD_CASE{"DefaultPart", 0, {}, {}, {}, true},
        PAD_CASE{"ClockPinWithoutClockPadFlag",
                 0,
                 {{DEV_PAD_BOOL_IS_CLOCK_PAD, false}},
                 {},
                 {"CLOCKS: WARNING: Pad %d feeding PLL_REFCLK_SELECT CLKIN is missing IS_CLOCK_PAD flag!",
                  "CLOCKS: WARNING: Pad %d feeding CLKENA CLK is missing IS_CLOCK_PAD flag!"},
                 true},
        PAD_CASE{"OnlyBondedIsNoClockInput",
                 0,
                 {{DEV_PAD_BOOL_IS_CLOCK_PAD, false}, {DEV_PAD_BOOL_IS_DEDICATED_CLOCK_INPUT, false}},
                 {},
                 {},
                 true},
        PAD_CASE{"FeedbackPinWithoutItsFlag", 1, {{DEV_PAD_BOOL_IS_FEEDBACKIN_PAD, false}}, {}, {}, false},
        PAD_CASE{"ConnectAllFeedbackInputs",
                 1,
                 {{DEV_PAD_BOOL_IS_FEEDBACKIN_PAD, false}},
                 {{"ftk_module_clocks_connect_all_pll_feedbackins", "on"}},
                 {"CLOCKS: WARNING: Pad %d (IO_CLUSTER %s) feeding FRACTIONAL_PLL ZDB is missing IS_FEEDBACKIN_PAD flag "
                  "(could be intentional)"},
                 true},
        PAD_CASE{"FeedbackFlagOnAPinThatReachesNoPll",
                 0,
                 {{DEV_PAD_BOOL_IS_FEEDBACKIN_PAD, true}},
                 {{"ftk_module_clocks_check_pad_flags", "on"}},
                 // The pad's two clusters share its input buffer: tested for each.
                 {"CLOCKS: WARNING: Pad %d (IO_CLUSTER %s) feeding FRACTIONAL_PLL ZDB should not have "
                  "IS_FEEDBACKIN_PAD flag!",
                  "CLOCKS: WARNING: Pad %d (IO_CLUSTER %s~DIFF) feeding FRACTIONAL_PLL ZDB should not have "
                  "IS_FEEDBACKIN_PAD flag!"},
                 true},
        PAD_CASE{"FeedbackFlagUncheckedByDefault", 0, {{DEV_PAD_BOOL_IS_FEEDBACKIN_PAD, true}}, {}, {}, true}),
    [](const ::testing::TestParamInfo<PAD_CASE>& info) { return info.param.name; });

