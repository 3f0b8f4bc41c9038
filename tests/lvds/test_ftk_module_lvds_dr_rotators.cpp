// The Dralen and Mirtel LVDS modules' port rotators over the PLL LVDS outputs of a
// fractional-PLL group: which groups get them, how the two placement stages drive them
// and what a second device build leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/fpp/ftk_port_rotation_util.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rr_node.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_module.h"

namespace {

// BASE must derive from FTK_MODULE_LVDS_DR_MT_IMPL, since the using-declarations name its members;
// they make both rotator lists public so the tests can read them.
template <typename BASE>
class ROT_PROBE : public BASE {
public:
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_cell_port_rotators;
    using FTK_MODULE_LVDS_DR_MT_IMPL::m_port_rotators;
};

// A fractional-PLL group with `fplls` F_PLL_GROUP children and two PLL LVDS outputs, of
// which the first `qualifying` have both output nodes.
struct ROT_GROUP_SHAPE {
    // F_PLL_GROUP children made under the group; the tests use 0 to 3.
    int fplls;
    // How many of the two PLL LVDS outputs get nodes; 2 or more gives both, 1 only the first.
    int qualifying;
};

// Nodes are pushed per qualifying output in child order, clock then load enable: with 2
// qualifying, nodes[0] and nodes[2] are the two OPORT_LVDSCLK nodes, nodes[1] and nodes[3] the
// OPORT_LOADEN ones.
FTK_TEST_MODULE_DESC rot_group_desc(const ROT_GROUP_SHAPE& shape, std::vector<FPP_RR_NODE*>* nodes) {
    FTK_TEST_MODULE_DESC desc;
    desc.device_stage = [shape, nodes](FTK_TEST_MODULE& module) {
        // The stage runs again on each device build, so the vector holds only the latest build's
        // nodes, which the second-build test relies on.
        nodes->clear();
        FPP_LOCATION* group = module.create_location(ftk_test_symbol("FFPLL_GROUP"), "rot_group", false);
        for (int i = 0; i < shape.fplls; ++i)
            group->add_child(module.create_location(ftk_test_symbol("F_PLL_GROUP"),
                                                    "rot_group.fpll" + std::to_string(i), false));
        // The outputs are added after every F_PLL_GROUP child.
        for (int i = 0; i < 2; ++i) {
            FPP_LOCATION* output = module.create_location(ftk_test_symbol("PLL_LVDS_OUTPUT"),
                                                          "rot_group.lvds" + std::to_string(i), false);
            group->add_child(output);
            // A non-qualifying output stays a child of the group, just without nodes.
            if (i >= shape.qualifying) continue;
            nodes->push_back(FPP_RR_NODE::create(output, ftk_test_symbol("OPORT_LVDSCLK")));
            nodes->push_back(FPP_RR_NODE::create(output, ftk_test_symbol("OPORT_LOADEN")));
        }
        return true;
    };
    return desc;
}

// The family's default part, the placement utility's modules before the probe as in a fit.
template <typename PROBE>
class ROT_FIXTURE {
public:
    ROT_FIXTURE(DEV_FAMILY_ENUM family, const FTK_TEST_MODULE_DESC& desc)
        : m_fixture(std::make_unique<FTK_TEST_MODULE_FIXTURE>(family, FTK_TEST_MODULE_DESC{},
                                                              catalogue_build_default_device(family), nullptr, true)) {
        // The clock tree starts at the clock module's PLL LVDS output locations.
        m_fixture->compile().set_on("ftk_periphery_placement_module_clocks_enable");
        m_fixture->compile().set_off("ftk_periphery_placement_module_lvds_enable");
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        m_fixture->compile().set_on("ftk_periphery_placement_module_lvds_enable");
        // After the clock module, which takes every fractional-PLL group for one of its own.
        m_fixture->fpp_env()->add_module(new FTK_TEST_MODULE(desc));
        // The probe is added after the test module, so it sees the group that module's device
        // stage made; the destructor never deletes it, and m_probe only serves probe().
        m_probe = new PROBE();
        m_fixture->fpp_env()->add_module(m_probe);
    }
    // The singleton is destroyed before the fixture, the reverse of the constructor's order.
    ~ROT_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    // A copy would destroy the singleton a second time.
    ROT_FIXTURE(const ROT_FIXTURE&) = delete;
    ROT_FIXTURE& operator=(const ROT_FIXTURE&) = delete;

    // Each call rebuilds the device, rerunning every device stage.
    bool refresh() { return ftk_test_refresh_as_operation(m_fixture->fpp_env()); }
    PROBE* probe() const { return m_probe; }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }

private:
    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    PROBE* m_probe = nullptr;
};

// Sums live objects over every memory site named FTK_PORT_ROTATION_UTIL_CELLS, so the tests can
// see whether rotators are freed on rebuild and teardown.
uint64_t rot_live_rotators() {
    uint64_t live = 0;
    for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage())
        if (site.name == std::string("FTK_PORT_ROTATION_UTIL_CELLS")) live += site.live_objects;
    return live;
}

// Records its calls and answers as told.
class ROT_SCRIPTED : public FTK_PORT_ROTATION_UTIL {
public:
    // Both stages log "check" or "apply" with the name and return the same scripted answer.
    ROT_SCRIPTED(bool answer, std::vector<std::string>* calls, std::string name)
        : m_answer(answer), m_calls(calls), m_name(std::move(name)) {}
    MSG_POST* generate_error_message(FPP_CELL*, FPP_LINK, int, bool*) override { return nullptr; }
    bool pre_placement_legality_checks() override {
        m_calls->push_back("check " + m_name);
        return m_answer;
    }
    bool process_routing(bool&) override {
        m_calls->push_back("apply " + m_name);
        return m_answer;
    }

private:
    bool m_answer;
    // Not owned; the vector must outlive the rotator.
    std::vector<std::string>* m_calls;
    std::string m_name;
};

}  // namespace

// Only a group with two PLLs and both outputs qualifying gets rotators, two of them.
TEST(FtkModuleLvdsDrRotators, GroupsThatGetRotators) {
    struct CASE {
        const char* name;
        ROT_GROUP_SHAPE shape;
        size_t rotators;
    };
    const CASE cases[] = {
        {"one PLL", {1, 2}, 0},
        {"two PLLs, one qualifying output", {2, 1}, 0},
        {"two PLLs, two qualifying outputs", {2, 2}, 2},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FPP_RR_NODE*> nodes;
        ROT_FIXTURE<ROT_PROBE<FTK_MODULE_LVDS_DR>> f(DEV_FAMILY_DRALEN, rot_group_desc(c.shape, &nodes));
        ASSERT_TRUE(f.refresh());
        const auto* probe = f.probe();
        EXPECT_EQ(probe->m_port_rotators.size(), c.rotators);
        // The cell list must hold the same rotators, in the same order, as the port list.
        EXPECT_TRUE(std::equal(probe->m_port_rotators.begin(), probe->m_port_rotators.end(),
                               probe->m_cell_port_rotators.begin(), probe->m_cell_port_rotators.end()));
        if (c.rotators == 0) continue;
        // The fast clocks' rotator first, each over the two outputs in child order.
        const std::vector<std::vector<FPP_RR_NODE*>> expected = {{nodes[0], nodes[2]}, {nodes[1], nodes[3]}};
        for (size_t i = 0; i < expected.size(); ++i) {
            const auto* rotator = dynamic_cast<FTK_PORT_ROTATION_UTIL_BASE*>(probe->m_port_rotators[i]);
            ASSERT_NE(rotator, nullptr);
            EXPECT_TRUE(rotator->is_output());
            EXPECT_EQ(std::vector<FPP_RR_NODE*>(rotator->logical_ports().begin(), rotator->logical_ports().end()),
                      expected[i]);
        }
    }
}

// Mirtel groups with 0 or 3 PLLs both raise an internal error whose text contains the asserted
// condition.
TEST(FtkModuleLvdsDrRotators, GroupWithoutOneOrTwoPllsIsAnInternalError) {
    for (int fplls : {0, 3}) {
        SCOPED_TRACE(fplls);
        std::vector<FPP_RR_NODE*> nodes;
        ROT_FIXTURE<ROT_PROBE<FTK_MODULE_LVDS_MT>> f(DEV_FAMILY_MIRTEL, rot_group_desc({fplls, 2}, &nodes));
        FTK_EXPECT_INTERNAL_ERROR(f.refresh(), "fplls.size() == 1");
    }
}

TEST(FtkModuleLvdsDrRotators, StagesAskEveryCheckButStopApplyingAtTheFirstFailure) {
    std::vector<FPP_RR_NODE*> nodes;
    // A one-PLL group gets no rotators, so the three scripted ones added below are the module's
    // only cell rotators.
    ROT_FIXTURE<ROT_PROBE<FTK_MODULE_LVDS_DR>> f(DEV_FAMILY_DRALEN, rot_group_desc({1, 2}, &nodes));
    ASSERT_TRUE(f.refresh());
    auto* probe = f.probe();
    std::vector<std::string> calls;
    probe->add_cell_port_rotator(new ROT_SCRIPTED(false, &calls, "a"));
    probe->add_cell_port_rotator(new ROT_SCRIPTED(true, &calls, "b"));
    probe->add_cell_port_rotator(new ROT_SCRIPTED(true, &calls, "c"));
    // The checks stage asks a, b and c even though a fails, and the module's answer is false.
    EXPECT_FALSE(probe->pre_placement_legality_checks());
    // The apply stage stops at a's false, so b and c are never applied.
    EXPECT_FALSE(probe->modify_placement());
    EXPECT_EQ(calls, (std::vector<std::string>{"check a", "check b", "check c", "apply a"}));
}

TEST(FtkModuleLvdsDrRotators, SecondDeviceBuildKeepsOnlyItsOwnRotators) {
    // Live rotators are counted before the fixture so teardown can be checked against this
    // baseline.
    const uint64_t before = rot_live_rotators();
    {
        std::vector<FPP_RR_NODE*> nodes;
        ROT_FIXTURE<ROT_PROBE<FTK_MODULE_LVDS_DR>> f(DEV_FAMILY_DRALEN, rot_group_desc({2, 2}, &nodes));
        ASSERT_TRUE(f.refresh());
        const uint64_t after_first = rot_live_rotators();
        // A second build must free the first build's two rotators, keeping the live count at
        // after_first.
        ASSERT_TRUE(f.refresh());
        const auto* probe = f.probe();
        ASSERT_EQ(probe->m_port_rotators.size(), 2u);
        EXPECT_EQ(probe->m_cell_port_rotators.size(), 2u);
        EXPECT_EQ(rot_live_rotators(), after_first);
        // The second build's nodes, not the freed first ones.
        const auto* rotator = dynamic_cast<FTK_PORT_ROTATION_UTIL_BASE*>(probe->m_port_rotators[0]);
        ASSERT_NE(rotator, nullptr);
        // nodes was refilled by the second device stage, so its first entry is the current
        // OPORT_LVDSCLK node.
        EXPECT_EQ(rotator->logical_ports().front(), nodes[0]);
    }
    // With the fixture gone, every rotator it made has been freed.
    EXPECT_EQ(rot_live_rotators(), before);
}
