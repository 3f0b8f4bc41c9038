// The periphery placer's environment: module stages in add order, refresh, stage
// numbers, deletion, the changed flag, designs the netlist outgrew and modules that
// are not required.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/h/fpp_module_export.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/gen/gen_profile_bins.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// Records every stage it runs as "<name>.<stage>"; a stage named in `failing` fails.
class TOY_MODULE : public FPP_MODULE {
public:
    // The log pointer is borrowed: every module of a test writes to the fixture's one vector, so
    // the list shows how the stages of different modules interleave.
    TOY_MODULE(const std::string& name, std::vector<std::string>* log, const std::string& failing = "")
        : m_name(name), m_log(log), m_failing(failing) {}

    const std::string& name() const override { return m_name; }
    // The base call runs before note, so m_fpp_device is set before create_device uses it; a null
    // device is logged as clear_device, which is how the tests see the environment drop its
    // device.
    void set_device(FPP_DEVICE* device) override {
        FPP_MODULE::set_device(device);
        note(device ? "set_device" : "clear_device");
    }
    // Works like set_device for the design; a null design is logged as clear_design.
    void set_design(FPP_DESIGN* design) override {
        FPP_MODULE::set_design(design);
        note(design ? "set_design" : "clear_design");
    }
    // Adds one location per module, so after a refresh with A and B the device holds two, as the
    // first test checks.
    bool create_device() override {
        // The device stage builds on the device the environment handed over.
        FPP_LOCATION::create(m_fpp_device)->set_name(m_name);
        return note("create_device");
    }
    bool validate_device() override { return note("validate_device"); }
    bool alter_device() override { return note("alter_device"); }
    bool cleanup_device() override { return note("cleanup_device"); }
    // Adds one cell per module to the design, owned by this module, so two modules give a design
    // of two cells.
    bool create_design() override {
        FPP_CELL::create(m_fpp_design, this)->set_name(m_name);
        return note("create_design");
    }
    bool validate_design() override { return note("validate_design"); }
    bool alter_design() override { return note("alter_design"); }
    bool cleanup_design() override { return note("cleanup_design"); }
    bool pre_placement_legality_checks() override { return note("pre_placement_legality_checks"); }
    bool modify_placement() override { return note("modify_placement"); }
    bool post_process_legal_placement() override { return note("post_process_legal_placement"); }
    bool auto_promote_io_std() override { return note("auto_promote_io_std"); }

private:
    // The stage is logged before its result is decided, so a failing stage still shows in the log;
    // it fails only when its name equals m_failing exactly.
    bool note(const std::string& stage) {
        m_log->push_back(m_name + "." + stage);
        return stage != m_failing;
    }

    std::string m_name;
    std::vector<std::string>* m_log;
    std::string m_failing;
};

// A toy module that answers `required` and counts how often it was asked.
class OPTIONAL_MODULE : public TOY_MODULE {
public:
    // Never fails a stage; only its answer to is_required sets it apart from the toy module.
    OPTIONAL_MODULE(const std::string& name, std::vector<std::string>* log, bool required)
        : TOY_MODULE(name, log), m_required(required) {}
    // m_asked lets the tests check that the environment asks once per device build and not at
    // design rebuilds.
    bool is_required() override {
        ++m_asked;
        return m_required;
    }

    // Public so a test can change the answer between device builds.
    bool m_required;
    int m_asked = 0;
};

// A's entry comes before B's, matching add order, so one stage run over both modules compares
// equal to this pair.
std::vector<std::string> both(const std::string& stage) {
    return {"A." + stage, "B." + stage};
}

// Joins the lists in argument order; concat({both("x"), both("y")}) gives A.x, B.x, A.y, B.y, the
// log expected when stage x runs on every module before stage y.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const std::vector<std::string>& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

class FppEnvTest : public ::testing::Test {
protected:
    // A is added first and gets id 0, B gets id 1; each may be given one stage to fail.
    void add_modules(const std::string& failing_a = "", const std::string& failing_b = "") {
        env.add_module(new TOY_MODULE("A", &log, failing_a));
        env.add_module(new TOY_MODULE("B", &log, failing_b));
    }

    // Captures the FPP channel's messages so tests can read posted texts, message numbers and
    // debug lines.
    FTK_TEST_CAPTURE capture{{{"FPP", 2}}};
    std::vector<std::string> log;
    // Declared after log, so it is destroyed first, and any stage it runs while being torn down
    // still writes to a live vector.
    FPP_ENV env;
};

// The expected log shows each stage run on A and then B before the next stage starts, and every
// device stage before any design stage.
TEST_F(FppEnvTest, RefreshRunsDeviceThenDesignStagesStageByStageInAddOrder) {
    add_modules();
    EXPECT_EQ(env.modules()[0]->id(), 0);
    EXPECT_EQ(env.modules()[1]->id(), 1);
    // Taken before the first refresh so the device build can be seen to move the stamp.
    const int stamp = env.m_device_stamp;

    ASSERT_TRUE(env.refresh_fpp_env());
    EXPECT_EQ(log, concat({both("set_device"), both("create_device"), both("validate_device"), both("alter_device"),
                           both("set_design"), both("create_design"), both("validate_design"),
                           both("alter_design")}));
    EXPECT_NE(env.m_device_stamp, stamp);
    ASSERT_NE(env.get_device(), nullptr);
    ASSERT_NE(env.get_design(), nullptr);
    EXPECT_EQ(env.get_design()->env(), &env);  // the placer's seed and modules
    EXPECT_EQ(env.get_device()->locations().size(), 2u);
    EXPECT_EQ(env.get_design()->get_cells().size(), 2u);

    // With both built, a refresh builds nothing.
    log.clear();
    // A refresh that builds nothing leaves the stamp alone, which is what lets the later design
    // rebuild be shown to reuse the device.
    const int built = env.m_device_stamp;
    EXPECT_TRUE(env.refresh_fpp_env());
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(env.m_device_stamp, built);

    // The design goes and comes back on the same device.
    env.delete_design();
    EXPECT_EQ(log, concat({both("cleanup_design"), both("clear_design")}));
    EXPECT_EQ(env.get_design(), nullptr);
    log.clear();
    EXPECT_TRUE(env.refresh_fpp_env());
    EXPECT_EQ(log, concat({both("set_design"), both("create_design"), both("validate_design"), both("alter_design")}));
    EXPECT_EQ(env.m_device_stamp, built);
}

TEST_F(FppEnvTest, PerformOpRunsTheNumberedStageOnEveryModule) {
    add_modules();
    ASSERT_TRUE(env.refresh_fpp_env());
    // The op numbers are cast straight to FPP_OP, so this table also fixes which numeric op runs
    // which stage.
    const struct {
        int op;
        const char* stage;
    } cases[] = {
        {8, "pre_placement_legality_checks"},
        {9, "modify_placement"},
        {10, "post_process_legal_placement"},
        {12, "auto_promote_io_std"},
    };
    for (const auto& c : cases) {
        log.clear();
        EXPECT_TRUE(env.perform_op(static_cast<FPP_ENV::FPP_OP>(c.op))) << c.stage;
        EXPECT_EQ(log, both(c.stage)) << c.op;
    }
    // Ops must be below FPP_OP_MAX; the bound itself raises an internal error whose text names
    // that check.
    FTK_EXPECT_INTERNAL_ERROR(env.perform_op(FPP_ENV::FPP_OP_MAX), "op < FPP_OP_MAX");
}

// A's failure does not stop B: both stages are logged, the op returns false, and a debug line
// names the failing stage and module.
TEST_F(FppEnvTest, AFailingModuleFailsTheOpButLaterModulesStillRun) {
    add_modules("modify_placement");
    ASSERT_TRUE(env.refresh_fpp_env());
    log.clear();
    EXPECT_FALSE(env.perform_op(FPP_ENV::FPP_OP_MODIFY_PLACEMENT));
    EXPECT_EQ(log, both("modify_placement"));
    EXPECT_TRUE(capture.has_debug_line_containing("stage modify_placement failed in module A"));
}

TEST_F(FppEnvTest, AFailedDesignStageDeletesTheDesignAndKeepsTheDevice) {
    add_modules("", "validate_design");
    // B fails validate_design after A passed it, so no alter_design runs, while the device built
    // before the design stages stays.
    EXPECT_FALSE(env.refresh_fpp_env());
    EXPECT_NE(env.get_device(), nullptr);
    EXPECT_EQ(env.get_design(), nullptr);
    // The stages after the failing one do not run; the clean-up does.
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()),
              concat({both("validate_design"), both("cleanup_design"), both("clear_design")}));
}

TEST_F(FppEnvTest, AFailedDeviceStageBuildsNoDesignAndTheNextRefreshStartsOver) {
    add_modules("create_device");
    EXPECT_FALSE(env.refresh_fpp_env());
    // B's create_device still ran after A's failed, so one module's failure does not stop later
    // modules within the same device stage.
    EXPECT_EQ(log.back(), "B.create_device");
    EXPECT_NE(env.get_device(), nullptr);
    EXPECT_EQ(env.get_design(), nullptr);
    const int stamp = env.m_device_stamp;
    log.clear();
    // The next refresh first discards the half-built device, with cleanup_device and then
    // clear_device on both modules, before setting a new one with a new stamp; it fails again
    // because A still fails.
    EXPECT_FALSE(env.refresh_fpp_env());
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 6),
              concat({both("cleanup_device"), both("clear_device"), both("set_device")}));
    EXPECT_NE(env.m_device_stamp, stamp);
}

TEST_F(FppEnvTest, TheChangedFlagRebuildsDeviceAndDesign) {
    add_modules();
    ASSERT_TRUE(env.refresh_fpp_env());
    const int stamp = env.m_device_stamp;
    // Setting m_changed makes the next refresh drop the design, then the device, and build both
    // again; the refresh clears the flag.
    env.m_changed = true;
    log.clear();
    ASSERT_TRUE(env.refresh_fpp_env());
    EXPECT_FALSE(env.m_changed);
    EXPECT_NE(env.m_device_stamp, stamp);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 8),
              concat({both("cleanup_design"), both("clear_design"), both("cleanup_device"), both("clear_device")}));
}

// The device is built inside whatever operation refreshes first; the profile shows the
// build apart from it, closed also when a device stage fails.
TEST_F(FppEnvTest, EachDeviceBuildIsTimedInABinOfItsOwn) {
    // Clears bins left by earlier tests so that only this test's bins are counted.
    GEN_PROFILE_BINS::reset();
    add_modules();
    FPP_ENV failing;
    failing.add_module(new TOY_MODULE("F", &log, "create_device"));
    // The operation bin is opened at depth 0, so a device build inside it is nested one level
    // down.
    GEN_PROFILE_BINS::open("TEST", "operation", 0);
    ASSERT_TRUE(env.refresh_fpp_env());
    ASSERT_TRUE(env.refresh_fpp_env());
    // This rebuilds only the design, so the next refresh times no device build.
    env.netlist_changed();
    ASSERT_TRUE(env.refresh_fpp_env());
    env.m_changed = true;
    ASSERT_TRUE(env.refresh_fpp_env());
    // Device builds so far: the first refresh and the one after m_changed; this failing
    // environment's build is the third, and its bin is closed even though create_device fails.
    EXPECT_FALSE(failing.refresh_fpp_env());
    GEN_PROFILE_BINS::close("operation");

    const std::vector<GEN_PROFILE_BIN_INFO> bins = GEN_PROFILE_BINS::bins();
    GEN_PROFILE_BINS::reset();
    // Two bins: the operation and one bin shared by all three device builds, hence a count of 3.
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_EQ(bins[1].title, "FPP Periphery Device Build");
    EXPECT_EQ(bins[1].depth, 1);
    EXPECT_EQ(bins[1].count, 3u);
    EXPECT_FALSE(bins[1].is_open);
}

// A toy module whose design stage adds atoms to the netlist, as the memory interface's
// clones do.
class NETLIST_EDITING_MODULE : public TOY_MODULE {
public:
    // m_env is borrowed so that create_design can report a netlist change to the very environment
    // that is building the design.
    NETLIST_EDITING_MODULE(FPP_ENV* env, std::vector<std::string>* log) : TOY_MODULE("E", log), m_env(env) {}
    bool create_design() override {
        // The change is reported while the design is being built; the test using this module shows
        // it does not leave the new design stale.
        m_env->netlist_changed();
        return TOY_MODULE::create_design();
    }

private:
    FPP_ENV* m_env;
};

TEST_F(FppEnvTest, ANetlistChangedAfterTheDesignWasBuiltRebuildsTheDesignOnTheSameDevice) {
    add_modules();
    // Nothing built yet: nothing to go stale.
    env.netlist_changed();
    ASSERT_TRUE(env.refresh_fpp_env());
    const int stamp = env.m_device_stamp;
    log.clear();
    // After the build, the change makes the next refresh clean up and rebuild only the design; the
    // device stamp stays the same.
    env.netlist_changed();
    ASSERT_TRUE(env.refresh_fpp_env());
    EXPECT_EQ(log, concat({both("cleanup_design"), both("clear_design"), both("set_design"), both("create_design"),
                           both("validate_design"), both("alter_design")}));
    EXPECT_EQ(env.m_device_stamp, stamp);
    EXPECT_NE(env.get_design(), nullptr);
    // Once rebuilt, it is current again.
    log.clear();
    ASSERT_TRUE(env.refresh_fpp_env());
    EXPECT_TRUE(log.empty());
    // A design deleted after the change is simply built at the next refresh.
    env.netlist_changed();
    // A design deleted after the change is rebuilt with no cleanup_design, since nothing is left
    // to clean.
    env.delete_design();
    log.clear();
    ASSERT_TRUE(env.refresh_fpp_env());
    EXPECT_EQ(log, concat({both("set_design"), both("create_design"), both("validate_design"), both("alter_design")}));
}

TEST_F(FppEnvTest, WhatADesignStageAddsToTheNetlistLeavesTheDesignCurrent) {
    env.add_module(new NETLIST_EDITING_MODULE(&env, &log));
    ASSERT_TRUE(env.refresh_fpp_env());
    log.clear();
    // The second refresh builds nothing, so the change reported inside create_design did not mark
    // the design stale.
    ASSERT_TRUE(env.refresh_fpp_env());
    EXPECT_TRUE(log.empty());
}

TEST_F(FppEnvTest, ModulesAreIdentifiedOnceAndSeedAndContextAreKept) {
    TOY_MODULE* module = new TOY_MODULE("A", &log);
    env.add_module(module);
    // Adding the same module twice, or a null one, raises an internal error instead of registering
    // it.
    FTK_EXPECT_INTERNAL_ERROR(env.add_module(module), "module added once");
    FTK_EXPECT_INTERNAL_ERROR(env.add_module(nullptr), "module != NULL");

    env.set_seed(17);
    EXPECT_EQ(env.get_seed(), 17u);
    // A fresh generator with the same seed draws the same numbers, so set_seed reseeds the
    // environment's generator.
    FPP_RAND same(17);
    for (int i = 0; i < 100; ++i) {
        // Every draw stays within -2 and 3, and a range of a single value, 5 to 5, yields that
        // value.
        const int drawn = env.get_rand()->rint_in_range(-2, 3);
        EXPECT_EQ(drawn, same.rint_in_range(-2, 3));
        EXPECT_GE(drawn, -2);
        EXPECT_LE(drawn, 3);
    }
    EXPECT_EQ(same.rint_in_range(5, 5), 5);
    env.set_context(FPP_ENV::FPP_CONTEXT_VPR);
    EXPECT_EQ(env.get_context(), FPP_ENV::FPP_CONTEXT_VPR);
}

TEST_F(FppEnvTest, AModuleThatIsNotRequiredRunsNoStageUntilTheNextDeviceBuild) {
    env.add_module(new TOY_MODULE("A", &log));
    // B answers false to is_required; the environment asks it only at a device build.
    OPTIONAL_MODULE* b = new OPTIONAL_MODULE("B", &log, false);
    env.add_module(b);
    // Before any device build every module counts as required.
    EXPECT_TRUE(env.is_module_required(b));
    ASSERT_TRUE(env.refresh_fpp_env());
    // B was asked once and still got set_device and set_design, but it ran none of the create,
    // validate or alter stages, while A ran all of them.
    EXPECT_EQ(b->m_asked, 1);
    EXPECT_FALSE(env.is_module_required(b));
    EXPECT_TRUE(env.is_module_required(env.modules()[0]));
    EXPECT_EQ(log, (std::vector<std::string>{"A.set_device", "B.set_device", "A.create_device", "A.validate_device",
                                             "A.alter_device", "A.set_design", "B.set_design", "A.create_design",
                                             "A.validate_design", "A.alter_design"}));
    log.clear();
    EXPECT_TRUE(env.perform_op(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT));
    // delete_device takes the design down first, then the device; B, not required, gets no cleanup
    // stage, only the clears, and the op skipped it too.
    env.delete_device();
    EXPECT_EQ(log, (std::vector<std::string>{"A.post_process_legal_placement", "A.cleanup_design", "A.clear_design",
                                             "B.clear_design", "A.cleanup_device", "A.clear_device",
                                             "B.clear_device"}));

    // The next device build asks again; the design alone does not.
    b->m_required = true;
    log.clear();
    ASSERT_TRUE(env.refresh_fpp_env());
    // The new device build asked B again, and B is now required, so it runs every stage.
    EXPECT_EQ(b->m_asked, 2);
    EXPECT_TRUE(env.is_module_required(b));
    EXPECT_EQ(log, concat({both("set_device"), both("create_device"), both("validate_device"), both("alter_device"),
                           both("set_design"), both("create_design"), both("validate_design"),
                           both("alter_design")}));
    env.delete_design();
    ASSERT_TRUE(env.refresh_fpp_env());
    // A design-only rebuild does not ask again, so the count stays at 2.
    EXPECT_EQ(b->m_asked, 2);

    // A module never added to the environment raises an internal error when the environment is
    // asked whether it is required.
    TOY_MODULE stranger("C", &log);
    FTK_EXPECT_INTERNAL_ERROR(env.is_module_required(&stranger), "module added");
}

}  // namespace
