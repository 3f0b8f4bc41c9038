// The Dralen LVDS module's debug dumps (netlists around its stages, its location lists
// and its DPA clock trees) and the DPA clock trees and links of the catalogue's DRL8L.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/fio/fio_dump.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

namespace {

std::filesystem::path drdump_fresh_dir() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("ftk_lvds_dr_dumps_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

class DRDUMP_PROBE : public FTK_MODULE_LVDS_DR {
public:
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_dpa_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_fifo_userdes_io_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_lvds_rx_io_locations;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_lvds_tx_io_locations;
};

// DRL8L fitted up to the LVDS module as in a fit, with the module's debug dumps in a
// folder of the test's own.
class DRDUMP_PART_FIXTURE {
public:
    DRDUMP_PART_FIXTURE()
        : m_dir(drdump_fresh_dir()),
          m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(
              DEV_FAMILY_DRALEN, FTK_TEST_MODULE_DESC{}, catalogue_build_device(*catalogue_find_part_by_name("DRL8L")),
              nullptr, true)) {
        compile().set_setting("dump_dir", m_dir.string().c_str());
        compile().set_on("ftk_module_lvds_debug");
        compile().set_on("ftk_periphery_placement_module_clocks_enable");
        compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        compile().set_on("ftk_periphery_placement_module_lvds_enable");
        m_probe = new DRDUMP_PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    ~DRDUMP_PART_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
        std::filesystem::remove_all(m_dir);
    }
    DRDUMP_PART_FIXTURE(const DRDUMP_PART_FIXTURE&) = delete;
    DRDUMP_PART_FIXTURE& operator=(const DRDUMP_PART_FIXTURE&) = delete;

    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    bool refresh() { return ftk_test_refresh_as_operation(m_fixture->fpp_env()); }
    DRDUMP_PROBE* probe() const { return m_probe; }
    FPP_DEVICE* device() const { return m_fixture->device(); }
    const std::filesystem::path& dir() const { return m_dir; }
    std::string read(const char* file) const { return ftk_test_read_file(m_dir / file); }

private:
    std::filesystem::path m_dir;
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    DRDUMP_PROBE* m_probe = nullptr;
};

std::vector<std::string> drdump_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string drdump_gid(const FPP_LOCATION* location) { return std::to_string(static_cast<int>(location->payload())); }

const FPP_RR_NODE* drdump_node(const FPP_LOCATION* location, const char* port) {
    return location->rr_node(FPP_SYMBOL::lookup(port));
}

}  // namespace

// DRL8L's DPA clock trees, divided clocks and loop-backs, and what the module's debug
// setting dumps of them and of its location lists: in the dump folder, never in the
// working folder, each device build starting the tree file afresh.
TEST(FtkModuleLvdsDrDumps, Drl8lTreesLinksAndDebugDumps) {
    DRDUMP_PART_FIXTURE f;
    const std::filesystem::path outside = f.dir().parent_path() / (f.dir().filename().string() + "_outside");
    std::filesystem::create_directories(f.dir());
    { std::ofstream(outside) << "kept\n"; }
    std::filesystem::create_symlink(outside, f.dir() / "ftk_module_lvds_dr_serdes_dpa_location_debug.dump");
    ASSERT_TRUE(f.refresh());
    DRDUMP_PROBE* p = f.probe();
    ASSERT_FALSE(p->m_dpa_locations.empty());

    // Every DPA: both clock inputs fed by tree nodes, its divided clock at a buffer's
    // input, its loop-back.
    for (const FPP_LOCATION* dpa : p->m_dpa_locations) {
        SCOPED_TRACE(dpa->name());
        for (const char* clkin : {"IPORT_DPA_CLKIN_0", "IPORT_DPA_CLKIN_1"}) {
            const FPP_RR_NODE* node = drdump_node(dpa, clkin);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(std::any_of(node->fanin().begin(), node->fanin().end(),
                                    [](const FPP_RR_NODE* from) { return from->location() == nullptr && from->payload() >= 0; }))
                << clkin;
        }
        const FPP_RR_NODE* divfwdclk = drdump_node(dpa, "DIVFWDCLK");
        ASSERT_NE(divfwdclk, nullptr);
        ASSERT_EQ(divfwdclk->fanout().size(), 1u);
        EXPECT_EQ(divfwdclk->fanout().front()->port(), FPP_SYMBOL::lookup("INCLK"));
        EXPECT_TRUE(divfwdclk->fanout().front()->location()->has_type(FPP_SYMBOL::lookup("CLKENA")));
        const FPP_RR_NODE* loopback_out = drdump_node(dpa, "LOOPBACK_OUT");
        ASSERT_NE(loopback_out, nullptr);
        EXPECT_EQ(loopback_out->fanout(), std::vector<FPP_RR_NODE*>{dpa->rr_node(FPP_SYMBOL::lookup("LOOPBACK_IN"))});
    }
    // The phase outputs that start trees, and the trees' blocks in the dump.
    size_t trees = 0;
    for (const FPP_LOCATION* output : f.device()->locations(FPP_SYMBOL::lookup("PLL_DPA_OUTPUT"))) {
        const FPP_RR_NODE* ph_out = drdump_node(output, "OPORT_PH_OUT");
        if (ph_out != nullptr) trees += ph_out->fanout().size();
    }
    EXPECT_GE(trees, 2u);

    const std::vector<std::string> tree_lines = drdump_lines(f.read("ftk_module_lvds_dr_dpa_clock_tree_debug.dump"));
    EXPECT_EQ(static_cast<size_t>(std::count(tree_lines.begin(), tree_lines.end(), "PLL_DPA_OUTPUT\tDPA_TREE_RE\tSERDES_DPA")),
              trees);
    size_t dpa_lines = 0;
    for (size_t i = 0; i < tree_lines.size(); ++i) {
        if (tree_lines[i] != "PLL_DPA_OUTPUT\tDPA_TREE_RE\tSERDES_DPA") continue;
        ASSERT_LT(i + 1, tree_lines.size());
        EXPECT_NE(tree_lines[i + 1].find(" (id="), std::string::npos) << tree_lines[i + 1];
        EXPECT_NE(tree_lines[i + 1].find("\tDPACLKTREE_X"), std::string::npos) << tree_lines[i + 1];
        size_t k = i + 2;
        for (; k < tree_lines.size() && tree_lines[k].rfind("\t\t", 0) == 0; ++k) ++dpa_lines;
        // Two empty lines end each tree.
        ASSERT_LT(k + 1, tree_lines.size() + 1);
        EXPECT_EQ(tree_lines[k], "");
        EXPECT_EQ(tree_lines[k + 1], "");
    }
    EXPECT_EQ(dpa_lines, p->m_dpa_locations.size());

    // The lists, each with its header: a pair with one negative pad in six columns, a
    // single pad in four.
    const FPP_SYMBOL pad_type = FPP_SYMBOL::lookup("IO_PAD");
    const FPP_SYMBOL negative = FPP_SYMBOL::lookup("NEGATIVE_PAD");
    size_t single_pads = 0;
    struct LIST {
        const char* file;
        const std::vector<FPP_LOCATION*, MEM_STL_ALLOCATOR<FPP_LOCATION*>>& locations;
    };
    const LIST lists[] = {
        {"ftk_module_lvds_dr_lvds_tx_io_location_debug.dump", p->m_lvds_tx_io_locations},
        {"ftk_module_lvds_dr_lvds_rx_io_location_debug.dump", p->m_lvds_rx_io_locations},
        {"ftk_module_lvds_dr_fifo_userdes_location_debug.dump", p->m_fifo_userdes_io_locations},
    };
    for (const LIST& list : lists) {
        SCOPED_TRACE(list.file);
        ASSERT_FALSE(list.locations.empty());
        const std::vector<std::string> lines = drdump_lines(f.read(list.file));
        ASSERT_EQ(lines.size(), list.locations.size() + 1);
        EXPECT_EQ(lines[0], "Element\tGID\tPAD\tPAD_GID\tNEG_PAD\tNEG_PAD_GID");
        for (size_t i = 0; i < list.locations.size(); ++i) {
            // The receivers' bonded FIFOs come after the dump.
            const FPP_LOCATION* fifo = list.locations[i]->children_of_type(FPP_SYMBOL::lookup("IR_FIFO_USERDES")).front();
            const std::vector<FPP_LOCATION*> pads = list.locations[i]->children_of_type(pad_type);
            const bool pair = pads.size() == 2 && pads[0]->has_resource(negative) != pads[1]->has_resource(negative);
            if (pads.size() == 1) ++single_pads;
            std::string expected = fifo->name() + "\t" + drdump_gid(fifo) + "\t";
            const FPP_LOCATION* first = pair && pads[0]->has_resource(negative) ? pads[1] : pads[0];
            expected += first->name() + "\t" + drdump_gid(first);
            if (pair) {
                const FPP_LOCATION* second = first == pads[0] ? pads[1] : pads[0];
                expected += "\t" + second->name() + "\t" + drdump_gid(second);
            }
            EXPECT_EQ(lines[i + 1], expected);
        }
    }
    EXPECT_GT(single_pads, 0u);
    // Written through no link: the link is replaced by the dump, its target kept.
    EXPECT_EQ(ftk_test_read_file(outside), "kept\n");
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(f.dir() / "ftk_module_lvds_dr_serdes_dpa_location_debug.dump")));
    std::filesystem::remove(f.dir() / "ftk_module_lvds_dr_serdes_dpa_location_debug.dump");
    std::filesystem::remove(outside);

    // A second device build starts every file again.
    const std::string first_trees = f.read("ftk_module_lvds_dr_dpa_clock_tree_debug.dump");
    f.compile().capture().clear_debug_lines();
    ASSERT_TRUE(f.refresh());
    EXPECT_EQ(f.read("ftk_module_lvds_dr_dpa_clock_tree_debug.dump"), first_trees);
    std::string expected_dpas = "Element\tGID\n";
    for (const FPP_LOCATION* dpa : p->m_dpa_locations) expected_dpas += dpa->name() + "\t" + drdump_gid(dpa) + "\n";
    EXPECT_EQ(f.read("ftk_module_lvds_dr_serdes_dpa_location_debug.dump"), expected_dpas);
    for (const char* file : {"ftk_module_lvds_dr_dpa_clock_tree_debug.dump", "ftk_module_lvds_dr_serdes_dpa_location_debug.dump",
                             "ftk_module_lvds_dr_lvds_rx_io_location_debug.dump"})
        EXPECT_FALSE(std::filesystem::exists(file)) << file;
}

// The netlist dumps of a whole fit: create_design numbers from 1, each post-placement
// pass k writes "before" k-1 and "after" k; a revision name with "/" stays in the folder.
// Needs a fresh process: the switch and the counters live for the process.
TEST(FtkModuleLvdsDrDumps, NetlistDumpsOfAWholeFitAreNumberedPerStage) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, "../up/top");
    const std::filesystem::path dir = drdump_fresh_dir();
    compile.set_setting("dump_dir", dir.string().c_str());
    compile.set_on("ftk_module_lvds_dump_netlist");
    // A link in the folder under a dump's name is not written through.
    const std::filesystem::path outside = dir.parent_path() / (dir.filename().string() + "_outside");
    std::filesystem::create_directories(dir);
    { std::ofstream(outside) << "kept\n"; }
    std::filesystem::create_symlink(outside, dir / fio_safe_file_name("../up/top_ftk_lvds_create_design_2.abo"));
    ASSERT_TRUE(compile.run());
    EXPECT_EQ(ftk_test_read_file(outside), "kept\n");
    std::filesystem::remove(outside);
    struct DUMP {
        const char* name;
        int id;
    };
    const DUMP dumps[] = {
        {"ftk_lvds_create_design", 1},
        {"ftk_lvds_before_post_placement_netlist_update", 0},
        {"ftk_lvds_after_post_placement_netlist_update", 1},
        {"ftk_lvds_before_post_placement_netlist_update", 1},
        {"ftk_lvds_after_post_placement_netlist_update", 2},
    };
    for (const DUMP& dump : dumps) {
        const std::string file = fio_safe_file_name(stl_sprintf("../up/top_%s_%d.abo", dump.name, dump.id));
        SCOPED_TRACE(file);
        EXPECT_TRUE(std::filesystem::exists(dir / file));
        EXPECT_TRUE(compile.capture().has_debug_line_containing(stl_sprintf(
            "Dumping atom netlist for %s with id %d to %s", dump.name, dump.id, (dir / file).string().c_str())));
    }
    EXPECT_FALSE(compile.capture().has_debug_line_containing("ftk_lvds_after_post_placement_netlist_update with id 3"));
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "up"));
    std::filesystem::remove_all(dir);
}

// Needs a fresh process: the switch is read when each stage first runs.
TEST(FtkModuleLvdsDrDumps, NetlistSwitchTurnedOnAfterTheStagesRanDumpsNothing) {
    const std::filesystem::path dir = drdump_fresh_dir();
    FTK_TEST_MODULE_FIXTURE f(DEV_FAMILY_DRALEN, FTK_TEST_MODULE_DESC{}, catalogue_build_default_device(DEV_FAMILY_DRALEN),
                              nullptr, false);
    f.compile().set_setting("dump_dir", dir.string().c_str());
    FTK_MODULE_LVDS_DR* module = new FTK_MODULE_LVDS_DR();
    f.fpp_env()->add_module(module);
    // The design stage runs on the periphery design the placer hands it.
    FPP_DEVICE fpp_device;
    FPP_DESIGN fpp_design(&fpp_device);
    module->set_design(&fpp_design);
    EXPECT_TRUE(module->create_design());
    EXPECT_TRUE(module->post_process_legal_placement());
    f.compile().set_on("ftk_module_lvds_dump_netlist");
    f.capture().clear_debug_lines();
    EXPECT_TRUE(module->create_design());
    EXPECT_TRUE(module->post_process_legal_placement());
    module->set_design(nullptr);
    EXPECT_FALSE(f.capture().has_debug_line_containing("Dumping atom netlist for ftk_lvds_"));
    EXPECT_FALSE(std::filesystem::exists(dir));
    std::filesystem::remove_all(dir);
}
