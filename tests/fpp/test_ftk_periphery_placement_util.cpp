/*
 * Tests the periphery placement utility: its singleton life, its registration as the host's
 * lifecycle utility, module order, seed, the lending of the atom-modification utility, the
 * core-placer callbacks, the placement helpers, and the three operations (I/O standard promotion,
 * constraint propagation, placement) with their failure, early-return, internal-error,
 * second-placement and rapid-recompile paths. PP_FIXTURE builds a test-module fixture over a tiny
 * design and adds a probe module that records every stage call. The probe's hook can fail a stage
 * or throw from it. Each test sets its options before calling create(), so that creation sees
 * them. The fixture destroys the singleton before the compile is torn down.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "fitter/ftk/io/ftk_io_bank_util.h"
#include "fitter/ftk/io/ftk_module_oct.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/mint/ftk_module_mint_phyclk.h"
#include "host/acf/acf_variables.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cut/cut_atom_io.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/design/design_builder.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_incremental_utility.h"
#include "host/fitcc/fmain_env.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_env.h"
#include "host/fpp/fpp_location.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_module.h"

namespace {

// Counts each stage the host runs on it; a hook may change a stage's result.
class PP_PROBE_MODULE : public FPP_MODULE {
public:
    // Each stage the probe ran, in call order. count() reads it.
    std::vector<FPP_ENV::FPP_OP> m_ops;
    // When empty, every stage succeeds. Otherwise its return value becomes the stage's result, and
    // it may throw with FTK_IE to test unwinding.
    std::function<bool(FPP_ENV::FPP_OP)> m_hook;

    // A linear scan that adds the bool comparison, so each match adds 1. An op that never ran
    // gives 0.
    int count(FPP_ENV::FPP_OP op) const {
        int n = 0;
        for (FPP_ENV::FPP_OP seen : m_ops) n += seen == op;
        return n;
    }
    // Each override passes its own op to run(), so the tests can count the stage and steer it
    // through m_hook.
    bool pre_placement_legality_checks() override { return run(FPP_ENV::FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS); }
    bool modify_placement() override { return run(FPP_ENV::FPP_OP_MODIFY_PLACEMENT); }
    bool post_process_legal_placement() override { return run(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT); }
    bool auto_promote_io_std() override { return run(FPP_ENV::FPP_OP_AUTO_PROMOTE_IO_STD); }

private:
    // The op is recorded before the hook runs, so a stage counts even when the hook fails it or
    // throws.
    bool run(FPP_ENV::FPP_OP op) {
        m_ops.push_back(op);
        return m_hook ? m_hook(op) : true;
    }
};

// "din" and its buffer in one I/O cluster, stood for by core atoms: the I/O module
// clusters every real pad itself.
DESIGN* pp_io_design(DEV_FAMILY_ENUM family) {
    // Builds the chain pad, input buffer, register: din's Q output feeds din~input's DATAA, whose
    // COMBOUT feeds reg's DATAIN. take() hands the finished design to the caller, here the fixture
    // constructor.
    DESIGN_BUILDER b("pp", family);
    CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_FF, "din");
    CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "din~input");
    CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, "reg");
    b.connect(pad, DB_OPORT_Q, ibuf, DB_IPORT_DATAA);
    b.connect(ibuf, DB_OPORT_COMBOUT, reg, DB_IPORT_DATAIN);
    return b.take();
}

// The cell names din and din~input match the atoms of pp_io_design, and both cells name
// IO_CLUSTER_0, a PP_SITE cell, as their container.
FTK_TEST_MODULE_DESC pp_io_desc() {
    FTK_TEST_MODULE_DESC desc;
    // Types of their own: the I/O module models the same blocks.
    desc.elements = {{DEV_ELEMENT_IO, {"PP_SITE"}},
                     {DEV_ELEMENT_IO_PAD, {"PP_PAD"}},
                     {DEV_ELEMENT_IO_INPUT_BUFFER, {"IBUF"}},
                     {DEV_ELEMENT_IO_OUTPUT_BUFFER, {"OBUF"}}};
    // The rapid-recompile test asserts that exactly two PP_SITE locations come out of this
    // description.
    desc.trees = {{DEV_ELEMENT_IO, true, false, 2}};
    desc.cells = {{"IO_CLUSTER_0", "PP_SITE", false, ""},
                  {"din", "PP_PAD", true, "IO_CLUSTER_0"},
                  {"din~input", "IBUF", true, "IO_CLUSTER_0"}};
    return desc;
}

// A catalogue device with the test module modelling two I/O sites, the probe module
// after it, and the utility, destroyed before the compile goes away.
class PP_FIXTURE {
public:
    // The design stage is switched by with_switch before the fixture exists. The probe is added
    // after the test module, so it sits at index 1 of the module list and the utility's modules
    // follow from index 2. FTK debug output is captured at level 4, because several tests read
    // debug lines.
    PP_FIXTURE()
        : m_fixture(new FTK_TEST_MODULE_FIXTURE(DEV_FAMILY_TORVIK, with_switch(pp_io_desc()),
                                                pp_io_design(DEV_FAMILY_TORVIK))) {
        m_probe = new PP_PROBE_MODULE();
        m_fixture->fpp_env()->add_module(m_probe);
        m_fixture->capture().enable_debug("FTK", 4);
    }
    // The singleton goes first, while the compile it registered with still exists.
    // destroy_singleton is also called when a test already destroyed it; the first test shows that
    // a destroy with no singleton is accepted.
    ~PP_FIXTURE() {
        FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
        m_fixture.reset();
    }
    // Copies are forbidden: the design-stage lambda captures this, and a copy would share the
    // unique_ptr's target.
    PP_FIXTURE(const PP_FIXTURE&) = delete;
    PP_FIXTURE& operator=(const PP_FIXTURE&) = delete;

    // A second create_singleton raises an internal error, so each fixture calls this at most once.
    FTK_PERIPHERY_PLACEMENT_UTIL* create() {
        FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton();
        return FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton();
    }

    FTK_TEST_MODULE_FIXTURE& fixture() { return *m_fixture; }
    FTK_TEST_COMPILE& compile() { return m_fixture->compile(); }
    FTK_TEST_CAPTURE& capture() { return m_fixture->capture(); }
    FTK_TEST_MODULE* module() const { return m_fixture->module(); }
    PP_PROBE_MODULE* probe() const { return m_probe; }
    FPP_ENV* fpp_env() const { return m_fixture->fpp_env(); }

    // While false, the test module's design stage fails.
    bool m_design_ok = true;
    // While set, the test module's design stage reports an internal error.
    bool m_design_throws = false;
    // While set, the design stage notes whether the atom-modification utility is lent.
    bool m_note_lent = false;
    // Only written while m_note_lent is set. It keeps what the last design stage saw.
    bool m_lent_in_design = false;

private:
    // The lambda captures this, so the fixture must outlive the test module. The lending is noted
    // before the throw, so a throwing stage still records it. Otherwise the stage's result is
    // m_design_ok.
    FTK_TEST_MODULE_DESC with_switch(FTK_TEST_MODULE_DESC desc) {
        desc.design_stage = [this](FTK_TEST_MODULE&) {
            if (m_note_lent)
                m_lent_in_design = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility() != nullptr;
            if (m_design_throws) FTK_IE("design stage broken");
            return m_design_ok;
        };
        return desc;
    }

    std::unique_ptr<FTK_TEST_MODULE_FIXTURE> m_fixture;
    PP_PROBE_MODULE* m_probe = nullptr;
};

// The constraint source that has_locked_constraint asks about.
const FMAIN_CONSTRAINT_SOURCE s_locked_source(0, 1);

// Looks the atom up by name in the test module, then asks the host design for that atom's location
// constraint by its id. The atom must exist, because it is dereferenced without a check.
bool has_locked_constraint(FTK_TEST_MODULE_FIXTURE& fixture, const char* atom_name) {
    const CDB_ATOM_NODE* atom = fixture.module()->atom(atom_name);
    return fixture.env()->get_design()->get_atom_location_constraint(static_cast<int>(atom->get_id()))
        .has_locked_constraint(s_locked_source);
}

}  // namespace

// Covers the whole singleton life. Getting it before creation is an internal error, and destroying
// with none is quietly accepted. Creation registers the utility with FMAIN_ENV and with the test
// module, and builds the clock module because its enable is on. A second creation is refused, and
// destruction clears the host registration.
TEST(FtkPeripheryPlacementUtil, SingletonLifeAndLifecycleRegistration) {
    PP_FIXTURE pp;
    pp.compile().set_on("ftk_periphery_placement_module_clocks_enable");
    pp.compile().set_on("ftk_periphery_placement_module_mint_enable");
    FTK_EXPECT_INTERNAL_ERROR(
        FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton(),
        "Need to call FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() before singleton can be used");
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    EXPECT_FALSE(FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created());

    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    EXPECT_TRUE(FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created());
    EXPECT_EQ(FMAIN_ENV::get_fpp_lifecycle_util(), util);
    EXPECT_EQ(pp.module()->util(), util);
    ASSERT_NE(util->get_clocks_module(), nullptr);
    EXPECT_EQ(util->get_clocks_module()->name(), "FTK_MODULE_CLOCKS");
    // The bank utility waits for the first periphery device.
    ASSERT_NE(util->get_io_bank_util(), nullptr);
    EXPECT_FALSE(util->get_io_bank_util()->is_initialized());
    FTK_EXPECT_INTERNAL_ERROR(FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton(),
                              "FTK_PERIPHERY_PLACEMENT_UTIL is a singleton class.  Do not call "
                              "FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton() multiple times");

    // The host's registration must not outlive the utility.
    FTK_PERIPHERY_PLACEMENT_UTIL::destroy_singleton();
    EXPECT_EQ(FMAIN_ENV::get_fpp_lifecycle_util(), nullptr);
    EXPECT_FALSE(FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created());
}

// A lifecycle utility already registered with the host makes creation fail its check. The
// registration is reset to nullptr afterwards, because other is a local that dies with the test.
TEST(FtkPeripheryPlacementUtil, RefusesASecondLifecycleUtility) {
    struct OTHER_LIFECYCLE_UTIL : FMAIN_FPP_LIFECYCLE_UTIL {
        bool load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT) override { return true; }
        void free_fpp_after_vpr(bool) override {}
    } other;
    PP_FIXTURE pp;
    FMAIN_ENV::set_fpp_lifecycle_util(&other);
    FTK_EXPECT_INTERNAL_ERROR(FTK_PERIPHERY_PLACEMENT_UTIL::create_singleton(),
                              "FMAIN_ENV::get_fpp_lifecycle_util() == NULL");
    FMAIN_ENV::set_fpp_lifecycle_util(nullptr);
}

// The Torvik flow with four modules enabled gives 10 modules. Index 0 is the test module, index 1
// the probe, and the utility's modules follow in a fixed order. Turning YIC off drops exactly one
// module, the last, which shows YIC is built unless switched off.
TEST(FtkPeripheryPlacementUtil, ModulesInOrderUnbuiltOnesSkipped) {
    struct CASE {
        bool yic;
        size_t num_modules;
    };
    for (const CASE& c : {CASE{true, 10}, CASE{false, 9}}) {
        SCOPED_TRACE(c.yic);
        PP_FIXTURE pp;
        pp.compile().set_on("ftk_periphery_placement_module_clocks_enable");
        pp.compile().set_on("ftk_periphery_placement_module_mint_enable");
        pp.compile().set_on("ftk_periphery_placement_module_lvds_enable");
        pp.compile().set_on("ftk_periphery_placement_module_hssi_enable");
        if (!c.yic) pp.compile().set_off("ftk_periphery_placement_module_yic_enable");
        pp.create();
        // After the test module and the probe.
        const std::vector<FPP_MODULE*>& modules = pp.fpp_env()->modules();
        ASSERT_EQ(modules.size(), c.num_modules);
        EXPECT_EQ(modules[2]->name(), "FTK_MODULE_IO");
        EXPECT_EQ(modules[3]->name(), "FTK_MODULE_CLOCKS");
        EXPECT_EQ(modules[4]->name(), "FTK_MODULE_HSSI");
        // The PHY-clock module keeps the host's name.
        EXPECT_NE(dynamic_cast<FTK_MODULE_LVDS*>(modules[5]), nullptr);
        EXPECT_EQ(modules[5]->name(), "FTK_MODULE_LVDS");
        EXPECT_EQ(modules[6]->name(), "FTK_MODULE_MINT");
        EXPECT_NE(dynamic_cast<FTK_MODULE_MINT_PHYCLK*>(modules[7]), nullptr);
        EXPECT_EQ(modules[7]->name(), "FPP_MODULE");
        EXPECT_EQ(modules[8]->name(), "FTK_MODULE_OCT");
        if (c.yic) {
            EXPECT_EQ(modules.back()->name(), "FTK_MODULE_YIC");
        }
        // Every module of the Torvik flow is built.
        const std::vector<std::string> skipped;
        std::vector<std::string> lines;
        for (const std::string& text : pp.capture().debug_texts("FTK")) {
            // rfind with position 0 is a prefix test. A line counts only if it starts with
            // FTK_MODULE_ and says "not available".
            if (text.rfind("FTK_MODULE_", 0) == 0 && text.find("not available") != std::string::npos)
                lines.push_back(text);
        }
        EXPECT_EQ(lines, skipped);
    }
}

// The env seed is set to 555 before creation, so the test can tell whether creation replaced it.
// With fpp_randomize on, the seed comes from ACF_FITTER_SEED: 17 gives 17, and with no option it
// becomes 1. With randomize off, the option is ignored and 555 stays.
TEST(FtkPeripheryPlacementUtil, SeedFromTheProjectOption) {
    struct CASE {
        const char* name;
        bool randomize;
        const char* option;
        unsigned seed;
    };
    const CASE cases[] = {
        {"absent", true, nullptr, 1},
        {"17", true, "17", 17},
        {"randomize off", false, "17", 555},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        PP_FIXTURE pp;
        if (!c.randomize) pp.compile().set_off("fpp_randomize");
        if (c.option) pp.compile().options()->set_int_option(ACF_FITTER_SEED, std::stoi(c.option));
        pp.fpp_env()->set_seed(555);
        pp.create();
        EXPECT_EQ(pp.fpp_env()->get_seed(), c.seed);
    }
}

// setup_atom_mod_util may not be called twice without a destroy between. destroy_atom_mod_util may
// be repeated. Outside setup and destroy, getting the utility is an internal error.
TEST(FtkPeripheryPlacementUtil, AtomModificationUtilityOnlyDuringOperations) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    const std::string outside =
        "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint propagation & placement)";
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);
    util->setup_atom_mod_util();
    EXPECT_NE(util->get_amm_atom_mod_utility(), nullptr);
    FTK_EXPECT_INTERNAL_ERROR(util->setup_atom_mod_util(), "m_amm_atom_mod_util == NULL");
    util->destroy_atom_mod_util();
    util->destroy_atom_mod_util();
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);

    // Lent to the modules while an operation runs, and handed back afterwards.
    bool lent = false;
    // The hook runs inside each stage, so it sees whether the utility is lent while the operation
    // runs.
    pp.probe()->m_hook = [&](FPP_ENV::FPP_OP) {
        lent = FTK_PERIPHERY_PLACEMENT_UTIL::get_singleton()->get_amm_atom_mod_utility() != nullptr;
        return true;
    };
    EXPECT_TRUE(util->do_constraint_propagation(false));
    EXPECT_TRUE(lent);
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);
}

// Through the host's lifecycle interface, the VPR load builds a periphery design and gives every
// cell a location. It writes no atom location and runs no probe stage. The free drops both the
// design and the device. A failing design stage makes the load return false without leaving the
// utility lent.
TEST(FtkPeripheryPlacementUtil, CoreplacerCallbacksPlaceAndFree) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    FMAIN_FPP_LIFECYCLE_UTIL* lifecycle = FMAIN_ENV::get_fpp_lifecycle_util();
    // Its refresh lends the atom-modification utility to the design stages, as every
    // periphery refresh does, and takes it back after the placement.
    pp.m_note_lent = true;
    ASSERT_TRUE(lifecycle->load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT_VPR));
    EXPECT_TRUE(pp.m_lent_in_design);
    EXPECT_EQ(pp.fpp_env()->get_context(), FPP_ENV::FPP_CONTEXT_VPR);
    ASSERT_NE(pp.fpp_env()->get_design(), nullptr);
    for (FPP_CELL* cell : pp.fpp_env()->get_design()->get_cells()) EXPECT_NE(cell->location(), nullptr);
    // Nothing is written into the netlist and no stage runs.
    EXPECT_EQ(pp.module()->atom("din")->get_location_index(), -1);
    EXPECT_TRUE(pp.probe()->m_ops.empty());
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(),
                              "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint "
                              "propagation & placement)");

    lifecycle->free_fpp_after_vpr(false);
    EXPECT_EQ(pp.fpp_env()->get_design(), nullptr);
    EXPECT_EQ(pp.fpp_env()->get_device(), nullptr);

    pp.m_design_ok = false;
    EXPECT_FALSE(lifecycle->load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT_FITTER));
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(),
                              "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint "
                              "propagation & placement)");
}

// Placement counts as full only when the cell and every cell in its containing cluster are placed.
// Placing the cluster and the pad still fails the check until din~input is placed too. An empty
// list passes vacuously, and a null cell is an internal error.
TEST(FtkPeripheryPlacementUtil, FullyPlacedClusters) {
    PP_FIXTURE pp;
    pp.create();
    ASSERT_TRUE(pp.fixture().refresh());
    FTK_TEST_MODULE* module = pp.module();
    FPP_CELL* cluster = module->cell("IO_CLUSTER_0");
    FPP_CELL* pad = module->cell("din");
    FPP_CELL* ibuf = module->cell("din~input");
    FPP_LOCATION* io = pp.fpp_env()->get_device()->locations(ftk_test_symbol("PP_SITE")).front();
    EXPECT_FALSE(ftk_check_all_cells_and_containing_clusters_are_fully_placed({pad}));
    ASSERT_TRUE(cluster->place(io));
    ASSERT_TRUE(pad->place(io->descendants(ftk_test_symbol("PP_PAD")).front()));
    // The pad's parent is placed, its sibling is not.
    EXPECT_FALSE(ftk_check_cell_and_containing_cluster_is_fully_placed(pad));
    ASSERT_TRUE(ibuf->place(io->descendants(ftk_test_symbol("IBUF")).front()));
    EXPECT_TRUE(ftk_check_all_cells_and_containing_clusters_are_fully_placed({pad, ibuf, cluster}));
    EXPECT_TRUE(ftk_check_all_cells_and_containing_clusters_are_fully_placed({}));
    FTK_EXPECT_INTERNAL_ERROR(ftk_check_cell_and_containing_cluster_is_fully_placed(nullptr), "cell != NULL");
}

// Before refresh there is no periphery design, and the check fails on it. After refresh nothing is
// placed, so the check reports three errors, matching the three cells of pp_io_desc. The first
// error names the cluster.
TEST(FtkPeripheryPlacementUtil, AssertAllCellsPlaced) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    FTK_EXPECT_INTERNAL_ERROR(util->assert_all_cells_placed(), "fpp_design");
    ASSERT_TRUE(pp.fixture().refresh());
    // The cluster's id is read back because the expected message includes it.
    const int cluster_id = pp.module()->cell("IO_CLUSTER_0")->id();
    FTK_EXPECT_INTERNAL_ERROR(util->assert_all_cells_placed(),
                              "FPP_PLACEMENT legality check failed with 3 errors.  First error was: FPP Placement "
                              "Error -> Cell IO_CLUSTER_0 (ID=" +
                                  std::to_string(cluster_id) + ") has no location after placement");
}

// One run through all three operations. Promotion with false as its second argument leaves the
// design and the lent utility for the propagation that follows. Propagation with true deletes the
// design at its end. Placement runs the modify stage with the cells already placed, runs
// post-processing a second time, and writes a location index and a locked constraint for each
// atom. It takes the normal path, not the rapid-recompile one.
TEST(FtkPeripheryPlacementOps, PromotionPropagationAndPlacementWriteTheNetlist) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    FTK_TEST_MODULE* module = pp.module();
    bool placed_in_modify = false;
    pp.probe()->m_hook = [&](FPP_ENV::FPP_OP op) {
        if (op == FPP_ENV::FPP_OP_MODIFY_PLACEMENT) {
            placed_in_modify = ftk_check_all_cells_and_containing_clusters_are_fully_placed(
                {module->cell("din"), module->cell("din~input")});
        }
        return true;
    };

    EXPECT_TRUE(util->do_auto_promote_io_std(true, false));
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_AUTO_PROMOTE_IO_STD), 1);
    // The design and the utility carry over into the constraint propagation.
    EXPECT_NE(pp.fpp_env()->get_design(), nullptr);
    EXPECT_NE(util->get_amm_atom_mod_utility(), nullptr);

    EXPECT_TRUE(util->do_constraint_propagation(true));
    EXPECT_EQ(pp.fpp_env()->get_design(), nullptr);
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS), 1);
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT), 1);

    EXPECT_TRUE(util->do_placement());
    EXPECT_TRUE(placed_in_modify);
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_MODIFY_PLACEMENT), 1);
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT), 2);
    EXPECT_EQ(pp.fpp_env()->get_design(), nullptr);
    for (const char* name : {"din", "din~input"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(module->atom(name)->get_location_index(), -1);
        EXPECT_TRUE(has_locked_constraint(pp.fixture(), name));
    }
    EXPECT_EQ(pp.capture().count_with_number(184020), 1u);
    EXPECT_EQ(pp.capture().count_with_number(184021), 1u);
    EXPECT_TRUE(pp.capture().has_debug_line_containing("Netlist cookie before FPP placement: "));
    EXPECT_FALSE(pp.capture().has_debug_line_containing("rapid recompile"));
}

// The modules' promotion stages change standards through the collector; the step
// posts what they collected, fails on a refused change and starts the next pass empty.
TEST(FtkPeripheryPlacementOps, PromotionPostsTheCollectedChanges) {
    PP_FIXTURE pp;
    // The FSAC manager exists for the whole test and is destroyed at its end.
    FSAC_IO_MANAGER::create_manager(pp.compile().env());
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    CDB_ATOM_NODE* din = pp.module()->atom("din");
    bool frozen = false;
    DEV_IO_STANDARD_ENUM target = DEV_IO_STANDARD_SSTL_15;
    // On the promotion stage only, the hook first allows or forbids changes to din, then asks for
    // a new default standard.
    pp.probe()->m_hook = [&](FPP_ENV::FPP_OP op) {
        if (op == FPP_ENV::FPP_OP_AUTO_PROMOTE_IO_STD) {
            FIOMGR_IO_MANAGER::get_manager()->set_atom_property_change_allowed(din, !frozen);
            FTK_CHANGE_IO_STD_UTIL::get_util()->change_default_io_std(din, target);
        }
        return true;
    };

    // The allowed change is posted once, as message 184027, and din's standard reads back as
    // SSTL_15.
    EXPECT_TRUE(util->do_auto_promote_io_std(true, true));
    EXPECT_EQ(pp.capture().count_with_number(184027), 1u);
    EXPECT_EQ(CUT_ATOM_IO::get_atom_io_std_using_cga(din), DEV_IO_STANDARD_SSTL_15);

    // The same request on a frozen atom is refused. The pass fails with 184029, and 184027 is not
    // posted again.
    frozen = true;
    target = DEV_IO_STANDARD_LVDS;
    EXPECT_FALSE(util->do_auto_promote_io_std(true, true));
    EXPECT_EQ(pp.capture().count_with_number(184029), 1u);
    EXPECT_EQ(pp.capture().count_with_number(184027), 1u);

    // Nothing carried over: a pass without changes posts nothing and succeeds.
    pp.probe()->m_hook = nullptr;
    EXPECT_TRUE(util->do_auto_promote_io_std(true, true));
    EXPECT_EQ(pp.capture().records().size(), 2u);
    EXPECT_FALSE(pp.capture().has_debug_line_containing("FTK_CHANGE_IO_STD_UTIL not available"));
    FSAC_IO_MANAGER::destroy_manager();
}

// The hook asks for another placement on every modify stage. The modify stage still runs exactly
// twice, the request flag is cleared afterwards, and each placement message appears once. The end
// message is the last record, after both passes.
TEST(FtkPeripheryPlacementOps, SecondPlacementRunsOnce) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    // Clearing first makes the debug-line counts cover only this placement.
    pp.capture().clear_debug_lines();
    // Every pass asks for another one.
    pp.probe()->m_hook = [&](FPP_ENV::FPP_OP op) {
        if (op == FPP_ENV::FPP_OP_MODIFY_PLACEMENT) util->request_second_placement();
        return true;
    };
    EXPECT_TRUE(util->do_placement());
    EXPECT_FALSE(util->is_second_placement_requested());
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_MODIFY_PLACEMENT), 2);
    EXPECT_EQ(pp.capture().count_with_number(184020), 1u);
    EXPECT_EQ(pp.capture().count_with_number(184021), 1u);
    FTK_TEST_CAPTURE& capture = pp.capture();
    EXPECT_EQ(capture.debug_lines_containing("performing second FPP placement attempt").size(), 1u);
    EXPECT_EQ(capture.debug_lines_containing("modules that leave the netlist placeable in one pass").size(), 1u);
    EXPECT_EQ(capture.debug_lines_containing("request for another one ignored").size(), 1u);
    // The end message comes after both passes.
    const std::vector<MSG_RECORD> records = capture.records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().number, 184021u);
}

// With ftk_exit_after_fpp on, placement still runs every stage and writes the locked constraint,
// then returns false. It reports an ordinary error message, 184056 with the text checked here, and
// no internal error.
TEST(FtkPeripheryPlacementOps, ExitAfterFppFailsAfterAllStages) {
    PP_FIXTURE pp;
    pp.compile().set_on("ftk_exit_after_fpp");
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    EXPECT_FALSE(util->do_placement());
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT), 1);
    EXPECT_TRUE(has_locked_constraint(pp.fixture(), "din"));
    EXPECT_EQ(pp.capture().count_with_number(184021), 1u);
    EXPECT_TRUE(pp.capture().internal_errors().empty());
    // The fit fails, and says which setting stopped it.
    const std::vector<MSG_RECORD> stopped = pp.capture().records_with_number(184056);
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped[0].type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(stopped[0].text,
              "The fit stopped after the periphery placement because setting ftk_exit_after_fpp is on");
}

// Each of these reads its setting once per process.
TEST(FtkPeripheryPlacementOps, DieAfterFpp) {
    PP_FIXTURE pp;
    pp.compile().set_on("ftk_die_after_fpp");
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    // With ftk_die_after_fpp on, placement ends in an internal error with this text.
    FTK_EXPECT_INTERNAL_ERROR(util->do_placement(), "As you wish.");
}

// With ftk_ie_on_failed_fpp_op on, a failed operation becomes an internal error naming that
// operation. Failing the pre-placement legality check is enough to fail both propagation and
// placement.
TEST(FtkPeripheryPlacementOps, InternalErrorOnFailedOperation) {
    PP_FIXTURE pp;
    pp.compile().set_on("ftk_ie_on_failed_fpp_op");
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    pp.probe()->m_hook = [](FPP_ENV::FPP_OP op) { return op != FPP_ENV::FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS; };
    FTK_EXPECT_INTERNAL_ERROR(
        util->do_constraint_propagation(false),
        "FPP constraint propagation failed.  Internal Error triggered because ftk_ie_on_failed_fpp_op=ON");
    FTK_EXPECT_INTERNAL_ERROR(util->do_placement(),
                              "FPP placement failed.  Internal Error triggered because ftk_ie_on_failed_fpp_op=ON");
    pp.probe()->m_hook = [](FPP_ENV::FPP_OP op) { return op != FPP_ENV::FPP_OP_AUTO_PROMOTE_IO_STD; };
    FTK_EXPECT_INTERNAL_ERROR(
        util->do_auto_promote_io_std(true, true),
        "FPP I/O standards promotion failed.  Internal Error triggered because ftk_ie_on_failed_fpp_op=ON");
}

// A failed promotion only returns false. A failed legality check stops the placement before the
// modify stage: no atom location is written, the design is deleted, the utility is taken back, and
// 184021 is still posted once.
TEST(FtkPeripheryPlacementOps, FailedStagesCleanUp) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    pp.probe()->m_hook = [](FPP_ENV::FPP_OP op) { return op != FPP_ENV::FPP_OP_AUTO_PROMOTE_IO_STD; };
    EXPECT_FALSE(util->do_auto_promote_io_std(true, true));
    // A failed legality check: no placement, nothing written, everything released.
    pp.probe()->m_hook = [](FPP_ENV::FPP_OP op) { return op != FPP_ENV::FPP_OP_PRE_PLACEMENT_LEGALITY_CHECKS; };
    EXPECT_FALSE(util->do_placement());
    EXPECT_TRUE(pp.capture().has_debug_line_containing("FPP Placement failed!!!"));
    EXPECT_EQ(pp.fpp_env()->get_design(), nullptr);
    EXPECT_EQ(pp.probe()->count(FPP_ENV::FPP_OP_MODIFY_PLACEMENT), 0);
    EXPECT_EQ(pp.module()->atom("din")->get_location_index(), -1);
    EXPECT_EQ(pp.capture().count_with_number(184021), 1u);
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(),
                              "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint "
                              "propagation & placement)");
}

// Without a periphery design the operations stop early, but never keep the
// atom-modification utility or the termination module's switch.
TEST(FtkPeripheryPlacementOps, EarlyReturnsHandTheUtilityBack) {
    // With the OCT design switch on and the design stage failing, each operation returns false
    // early and takes the utility back. Afterwards the OCT module no longer skips design creation.
    // Once the design stage works again, placement succeeds. 184020 is then counted twice, once
    // per placement call, while 184021 comes only from the one that got through.
    PP_FIXTURE pp;
    pp.compile().set_on("ftk_auto_promote_io_std_disable_module_oct_create_design");
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    const std::string outside =
        "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint propagation & placement)";
    pp.m_design_ok = false;

    EXPECT_FALSE(util->do_auto_promote_io_std(true, false));
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);
    // The oct == nullptr guard keeps the first module that casts to FTK_MODULE_OCT.
    const FTK_MODULE_OCT* oct = nullptr;
    for (const FPP_MODULE* module : pp.fpp_env()->modules())
        if (oct == nullptr) oct = dynamic_cast<const FTK_MODULE_OCT*>(module);
    ASSERT_NE(oct, nullptr);
    EXPECT_FALSE(oct->skips_create_design());

    EXPECT_FALSE(util->do_placement());
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);
    EXPECT_EQ(pp.capture().count_with_number(184021), 0u);

    EXPECT_FALSE(util->do_constraint_propagation(true));
    FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);

    // The early return did not count: the next placement is still the first.
    pp.m_design_ok = true;
    EXPECT_TRUE(util->do_placement());
    EXPECT_EQ(pp.capture().count_with_number(184020), 2u);
    EXPECT_EQ(pp.capture().count_with_number(184021), 1u);
}

// An internal error in a periphery refresh (the core placer's included) or in a stage of
// an operation unwinds the operation; the atom-modification utility it borrowed goes back
// to the host all the same.
TEST(FtkPeripheryPlacementOps, AnInternalErrorGivesTheLentUtilityBack) {
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    const std::string outside =
        "FPP's AMM_ATOM_MOD_UTIL is only available during FPP operations (constraint propagation & placement)";
    // Sums the live objects allocated at the memory site named AMM_ATOM_MOD_UTILITY, so a leaked
    // utility shows as a nonzero count.
    const auto live_utilities = [] {
        uint64_t live = 0;
        for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage())
            if (site.name == "AMM_ATOM_MOD_UTILITY") live += site.live_objects;
        return live;
    };
    // With in_refresh set, the fixture's design stage throws. Otherwise the design builds and the
    // probe throws in post-processing. The last case therefore reaches deeper into the same
    // placement call.
    const struct {
        const char* what;
        bool in_refresh;
        std::function<void()> run;
    } cases[] = {
        {"core placer's refresh", true, [] { FMAIN_ENV::get_fpp_lifecycle_util()->load_fpp_for_vpr(FPP_ENV::FPP_CONTEXT_VPR); }},
        {"promotion kept for the propagation", true, [util] { util->do_auto_promote_io_std(true, false); }},
        {"propagation", true, [util] { util->do_constraint_propagation(false); }},
        {"placement", true, [util] { util->do_placement(); }},
        {"placement's post-processing", false, [util] { util->do_placement(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pp.m_design_throws = c.in_refresh;
        // c is captured by reference. That holds because the hook is replaced on every iteration
        // while c is still alive.
        pp.probe()->m_hook = [&c](FPP_ENV::FPP_OP op) {
            if (!c.in_refresh && op == FPP_ENV::FPP_OP_POST_PROCESS_LEGAL_PLACEMENT) FTK_IE("stage broken");
            return true;
        };
        FTK_EXPECT_INTERNAL_ERROR(c.run(), c.in_refresh ? "design stage broken" : "stage broken");
        FTK_EXPECT_INTERNAL_ERROR(util->get_amm_atom_mod_utility(), outside);
        EXPECT_EQ(live_utilities(), 0u);
        // An unwound operation can leave a design behind, so it is removed before the next case
        // starts.
        pp.fpp_env()->delete_design();
    }
}

// same_cluster chooses whether the previous input-buffer location lies in the same PP_SITE as the
// pad. normal_placement is whether the normal placement's debug line is expected.
struct RR_CASE {
    const char* name;
    bool same_cluster;
    bool normal_placement;
};

// Lets gtest print a parameter by its name.
void PrintTo(const RR_CASE& c, std::ostream* out) { *out << c.name; }

class FtkPeripheryPlacementRapidRecompile : public ::testing::TestWithParam<RR_CASE> {};

// The previous compile's locations are tried first; an attempt that fails is rolled
// back before the normal placement.
TEST_P(FtkPeripheryPlacementRapidRecompile, PreviousLocationsFirst) {
    // A refresh is used only to read the payloads of the wanted locations. Its design is deleted,
    // so the placement builds its own. The pad's previous location is always in site 1. The
    // buffer's is in site 1 or site 0, and site 0 splits the two cells, which share IO_CLUSTER_0,
    // across sites.
    const RR_CASE& c = GetParam();
    PP_FIXTURE pp;
    FTK_PERIPHERY_PLACEMENT_UTIL* util = pp.create();
    FTK_TEST_MODULE* module = pp.module();
    ASSERT_TRUE(pp.fixture().refresh());
    const std::vector<FPP_LOCATION*> ios = pp.fpp_env()->get_device()->locations(ftk_test_symbol("PP_SITE"));
    ASSERT_EQ(ios.size(), 2u);
    const int64_t pad_gid = ios[1]->descendants(ftk_test_symbol("PP_PAD")).front()->payload();
    const int64_t ibuf_gid = ios[c.same_cluster ? 1 : 0]->descendants(ftk_test_symbol("IBUF")).front()->payload();
    pp.fpp_env()->delete_design();

    // The incremental utility holds the previous gids by atom name. It is handed to the env, and
    // the test never deletes it.
    FITCC_INCREMENTAL_UTILITY* reuse = new FITCC_INCREMENTAL_UTILITY(pp.fixture().env(), false);
    reuse->set_previous_gid("din", static_cast<unsigned>(pad_gid));
    reuse->set_previous_gid("din~input", static_cast<unsigned>(ibuf_gid));
    pp.fixture().env()->set_netlist_reuse_utility(reuse);

    std::vector<FPP_LOCATION*> placed;
    // At the modify stage, the hook records the locations of the cluster, the pad and the buffer,
    // in that order.
    pp.probe()->m_hook = [&](FPP_ENV::FPP_OP op) {
        if (op == FPP_ENV::FPP_OP_MODIFY_PLACEMENT) {
            for (const char* name : {"IO_CLUSTER_0", "din", "din~input"}) {
                placed.push_back(module->cell(name)->location());
            }
        }
        return true;
    };
    EXPECT_TRUE(util->do_placement());
    EXPECT_TRUE(pp.capture().has_debug_line_containing("Netlist cookie before FPP rapid recompile placement: "));
    EXPECT_EQ(pp.capture().has_debug_line_containing("Netlist cookie before FPP placement: "), c.normal_placement);
    ASSERT_EQ(placed.size(), 3u);
    // Only the kept case must land exactly on the previous locations.
    if (c.same_cluster) {
        EXPECT_EQ(placed[0], ios[1]);
        EXPECT_EQ(placed[1]->payload(), pad_gid);
        EXPECT_EQ(placed[2]->payload(), ibuf_gid);
    }
    // Rolled back or not, the cluster holds both.
    for (size_t child = 1; child < 3; ++child) {
        // The cluster's location must be among the ancestors of each child's location.
        const std::vector<FPP_LOCATION*> above = placed[child]->ancestors(FPP_NULL);
        EXPECT_NE(std::find(above.begin(), above.end(), placed[0]), above.end());
    }
    // The atom's written location index equals the payload of the location chosen for it.
    EXPECT_EQ(module->atom("din")->get_location_index(), static_cast<int>(placed[1]->payload()));
}

// kept: both previous locations share a site and no normal placement follows. rolled_back: they do
// not, and the normal placement runs.
INSTANTIATE_TEST_SUITE_P(Cases, FtkPeripheryPlacementRapidRecompile,
                         ::testing::Values(RR_CASE{"kept", true, false}, RR_CASE{"rolled_back", false, true}));

// A whole Torvik compile posts each placement message once, raises no internal error, and leaves
// no singleton, no lifecycle registration and no library objects behind.
TEST(FtkPeripheryPlacementOps, WholeCompilePlacesThePeriphery) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    EXPECT_TRUE(compile.run());
    EXPECT_EQ(compile.capture().count_with_number(184020), 1u);
    EXPECT_EQ(compile.capture().count_with_number(184021), 1u);
    EXPECT_TRUE(compile.capture().internal_errors().empty());
    EXPECT_FALSE(FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created());
    EXPECT_EQ(FMAIN_ENV::get_fpp_lifecycle_util(), nullptr);
    EXPECT_EQ(compile.library_objects_left(), 0u);
}
