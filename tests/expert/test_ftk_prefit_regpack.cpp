// The packing statics are read once per process; every test runs in its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/expert/ftk_expert_regpack.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/dev/dev_family_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fsac/fsac_register_packer.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"

namespace {

using OPS = std::vector<std::string>;

// These are the ops of a full user-packing pass, in their order. A failed sweep is expected to
// stop after the second op, so location-assignment packing never runs.
const OPS s_user_packing = {"FSAC_RP_UTIL::sweep_inverters_and_wire_luts_at_packable_boundaries",
                            "FSAC_FF_REGISTER_PACKER_OP initialize_and_sweep_netlist",
                            "FSAC_FF_REGISTER_PACKER_OP pack_registers_due_to_location_assignments"};

// Builds a Torvik design with one combinational cell that feeds both a LAB register and a LUT
// register. take() passes the design to the caller, and the fixture hands it to the compile.
DESIGN* make_registers() {
    FTK_TEST_LOGIC_DESIGN logic(DEV_FAMILY_TORVIK, "registers");
    CDB_ATOM_NODE* comb = logic.add_lcell("comb");
    logic.add_register("lab_reg", comb);
    logic.add_lut_register("lut_reg", comb);
    return logic.take();
}

// A compile's environment on `make_registers`, with the trace of what follows.
class FtkRegisterPacking : public testing::Test {
protected:
    FtkRegisterPacking() : m_compile(DEV_FAMILY_TORVIK, make_registers()) {}

    // The trace is cleared after setup, so each test compares only the ops its own calls produce.
    FITCC_ENV* setup() {
        FITCC_ENV* env = m_compile.setup();
        fitcc_trace_clear();
        return env;
    }
    // Finds the atom by name through the netlist's name table and adds the constraint under its
    // id. If the lookup fails, the ASSERT ends only this helper; the calling test keeps running
    // but is marked failed.
    void constrain(const char* name, const FMAIN_LOCATION_CONSTRAINT& constraint,
                   const FMAIN_CONSTRAINT_SOURCE& source) {
        FITCC_ENV* env = m_compile.env();
        const CDB_ATOM_NETLIST* netlist = env->get_atom_netlist();
        const CDB_ATOM_NODE* atom = netlist->find_node_by_name(netlist->get_name_table()->find(name));
        ASSERT_NE(atom, nullptr) << name;
        env->get_design()->add_atom_location_constraint(static_cast<int>(atom->get_id()), constraint, source);
    }
    // A floating constraint whose source is a user assignment is what makes
    // ftk_check_for_user_locked_ffs report a user-locked register.
    void lock_to_user_region(const char* name) {
        constrain(name, FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(3), FMAIN_USER_ASSIGNMENT_SOURCE),
                  FMAIN_USER_ASSIGNMENT_SOURCE);
    }

    FTK_TEST_COMPILE m_compile;
};

}  // namespace

TEST_F(FtkRegisterPacking, UserPackingIsSkippedWithoutUserLockedRegisters) {
    FITCC_ENV* env = setup();
    // This locks the combinational cell, not a register, so it does not count.
    constrain("comb", FMAIN_LOCATION_CONSTRAINT(FMAIN_LOCKED_CONSTRAINT(1, 1, 0), FMAIN_USER_ASSIGNMENT_SOURCE),
              FMAIN_USER_ASSIGNMENT_SOURCE);
    // A floating constraint on a register still does not count when its source is a region rather
    // than a user assignment.
    constrain("lab_reg", FMAIN_LOCATION_CONSTRAINT(FMAIN_FLOATING_CONSTRAINT(3), FMAIN_REGION_SOURCE),
              FMAIN_REGION_SOURCE);

    EXPECT_FALSE(ftk_check_for_user_locked_ffs(env));
    // Skipping user packing still reports success.
    EXPECT_TRUE(ftk_do_user_register_packing(env));

    EXPECT_TRUE(m_compile.trace_ops().empty());
}

TEST_F(FtkRegisterPacking, AFloatingUserConstraintForcesUserPacking) {
    FITCC_ENV* env = setup();
    lock_to_user_region("lut_reg");

    EXPECT_TRUE(ftk_check_for_user_locked_ffs(env));
    EXPECT_TRUE(ftk_do_user_register_packing(env));

    EXPECT_EQ(m_compile.trace_ops(), s_user_packing);
}

TEST_F(FtkRegisterPacking, UserPackingWithoutEarlyExitPacksAnyway) {
    // With early exit off, all three user-packing ops run even when no register is user-locked.
    m_compile.set_off("ftk_allow_early_exit_skip_of_user_regpack");
    FITCC_ENV* env = setup();

    EXPECT_TRUE(ftk_do_user_register_packing(env));

    EXPECT_EQ(m_compile.trace_ops(), s_user_packing);
}

TEST_F(FtkRegisterPacking, AFailedSweepEndsUserPacking) {
    m_compile.set_setting("host_fail_ops", "FSAC_FF_REGISTER_PACKER_OP initialize_and_sweep_netlist");
    FITCC_ENV* env = setup();
    lock_to_user_region("lab_reg");

    EXPECT_FALSE(ftk_do_user_register_packing(env));

    // The expected trace is s_user_packing without its last op.
    EXPECT_EQ(m_compile.trace_ops(), OPS(s_user_packing.begin(), s_user_packing.end() - 1));
}

TEST_F(FtkRegisterPacking, PackingSwitchedOffPacksNothing) {
    // With register packing switched off, both packing calls return true and trace nothing, even
    // with a user-locked register.
    m_compile.set_off("ftk_enable_regpack");
    FITCC_ENV* env = setup();
    lock_to_user_region("lab_reg");

    EXPECT_TRUE(ftk_do_user_register_packing(env));
    EXPECT_TRUE(ftk_do_opportunistic_register_packing(env));

    EXPECT_TRUE(m_compile.trace_ops().empty());
}

TEST_F(FtkRegisterPacking, CheckIoModeSeenAtTheFirstCallPacksNothing) {
    // The packing statics are read at the first call. After check-IOs-only mode is seen there,
    // turning it off later still packs nothing. This holds only if no earlier call in this process
    // has read the statics.
    m_compile.facade()->set_check_ios_only(true);
    FITCC_ENV* env = setup();
    lock_to_user_region("lab_reg");

    EXPECT_TRUE(ftk_do_user_register_packing(env));
    EXPECT_TRUE(ftk_do_opportunistic_register_packing(env));
    m_compile.facade()->set_check_ios_only(false);
    EXPECT_TRUE(ftk_do_user_register_packing(env));
    EXPECT_TRUE(ftk_do_opportunistic_register_packing(env));

    EXPECT_TRUE(m_compile.trace_ops().empty());
}

// The checker is loaded only on the first call and reused on the second, so "load clock region
// checker" appears once, ahead of two packing ops.
TEST_F(FtkRegisterPacking, OpportunisticPackingLoadsTheClockRegionCheckerOnce) {
    FITCC_ENV* env = setup();

    EXPECT_TRUE(ftk_do_opportunistic_register_packing(env));
    EXPECT_NE(env->get_clock_region_checker(), nullptr);
    EXPECT_TRUE(ftk_do_opportunistic_register_packing(env));

    EXPECT_EQ(m_compile.trace_ops(),
              (OPS{"load clock region checker", "FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically",
                   "FSAC_FF_REGISTER_PACKER_OP pack_registers_opportunistically"}));
    // The test frees the checker that the packing loaded.
    env->free_clock_region_checker();
}

TEST_F(FtkRegisterPacking, MigrationPackingIsOffByDefault) {
    FITCC_ENV* env = setup();

    // Without ftk_enable_regpack switched on, migration packing reports success, runs no op and
    // leaves no packing hints.
    EXPECT_TRUE(ftk_do_migration_register_packing(env));

    EXPECT_TRUE(m_compile.trace_ops().empty());
    EXPECT_EQ(env->get_register_packing_hints_for_vpr(), nullptr);
}

TEST_F(FtkRegisterPacking, MigrationPackingReproducesThePackingsAndDumpsThePlacement) {
    m_compile.set_on("ftk_enable_regpack");
    m_compile.set_on("ftk_dump_working_placement");
    m_compile.set_setting("dump_dir", testing::TempDir().c_str());
    FITCC_ENV* env = setup();

    EXPECT_TRUE(ftk_do_migration_register_packing(env));

    EXPECT_NE(env->get_register_packing_hints_for_vpr(), nullptr);
    EXPECT_TRUE(FSAC_RP_UTIL::get_register_packings_should_be_recorded_for_migration());
    std::vector<std::string> trace;
    // trace_ops holds only op names, so the ops and their arguments are joined here to check them
    // together.
    for (const FITCC_TRACE_ENTRY& entry : fitcc_trace()) trace.push_back(entry.op + "(" + entry.args + ")");
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "FSAC_FF_REGISTER_PACKER_OP pack_registers_due_to_device_family_migration(no family interface)",
                         "dump placement(applied_constraints_after_mig_regpack)"}));
}

TEST_F(FtkRegisterPacking, AFamilyWithTechnologyMigrationIsAnInternalError) {
    FITCC_ENV* env = setup();
    // The trait is set after setup and reset at the end. Both expectations are non-fatal, so the
    // reset still runs when one of them fails.
    DEV_FAMILY_MANAGER::set_trait(DEV_FAMILY_TORVIK, DEV_FAMILY_TRAIT_HAS_TECHNOLOGY_MIGRATION_SUPPORT, true);

    FTK_EXPECT_INTERNAL_ERROR(ftk_do_user_register_packing(env),
                              "!family_mgr.test_trait_of(FITCC_ENV::get_env()->get_base_family_code(), "
                              "DEV_FAMILY_TRAIT_HAS_TECHNOLOGY_MIGRATION_SUPPORT)");
    // A null environment fails on the assertion whose text is just env.
    FTK_EXPECT_INTERNAL_ERROR(ftk_do_user_register_packing(nullptr), "env");
    DEV_FAMILY_MANAGER::set_trait(DEV_FAMILY_TORVIK, DEV_FAMILY_TRAIT_HAS_TECHNOLOGY_MIGRATION_SUPPORT, false);
}
