/*
 * Tests the expert layer of the fitter. `ftk_set_ini_hacks` is run per family and per master key
 * to check which configuration overrides it logs and applies, that it leaves keys the user set
 * alone, and that it writes its banner only once. `FTK_EXPERT` is checked to install fitter
 * services into the global `FMAIN_ENV` slots and to delete them all in `fitter_post_cleanup`.
 * `create_and_initialize_utilities` runs the I/O-manager and OCT steps in an order read from the
 * trace and stops at the first failing step. Further tests cover I/O smart recompile, the vantel
 * preparation and the register location listener. Configuration keys live for the whole process,
 * so the tests that touch them restore them through `FTK_TEST_INI_HACK_KEYS_RESTORER`.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_expert.h"
#include "fitter/ftk/fpp/ftk_periphery_placement_util.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_ff_atoms.h"
#include "host/cfg/cfg.h"
#include "host/cut/cut_modal.h"
#include "host/design/design_builder.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_lut_ram_utility.h"
#include "host/fitcc/fitcc_pdc_utility.h"
#include "host/fitcc/fitcc_register_packing_hints_for_vpr.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_clock_insertion_util.h"
#include "host/fitcc/fmain_env.h"
#include "host/foct/foct_oct_mgr.h"
#include "host/fsac/fsac_atom_utils.h"
#include "host/fsac/fsac_clkbuf.h"
#include "host/fsac/fsac_device_migration_constraints.h"
#include "host/fsac/fsac_gnd_lcell_manager.h"
#include "host/fsac/fsac_io_manager.h"
#include "host/fsac/fsac_post_fit_netlist_adjust_op.h"
#include "host/fsac/fsac_ram_merge.h"
#include "host/mem/mem.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_logic_fixtures.h"
#include "tests/support/ftk_test_module.h"

namespace {

using TEXTS = std::vector<std::string>;
using SETTINGS = std::vector<std::pair<const char*, const char*>>;

// Override lines logged for Mirtel only when `ftk_expert_mirtel_enable_ini_hacks` is on. The tests
// compare logged lines in order, so this order must match the order in which they are logged.
const TEXTS s_mirtel_overrides = {
    "\t INI HACK fitter_enable_mirtel_device_hacks=ON",
    "\t INI HACK ftk_periphery_placement_module_hssi_enable=OFF",
    "\t INI HACK ftk_periphery_placement_module_lvds_enable=OFF",
    "\t INI HACK ftk_periphery_placement_module_oct_enable=OFF",
    "\t INI HACK ftk_periphery_placement_module_mint_enable=OFF",
};

// Override lines logged for Mirtel and Dralen unless `ftk_expert_dralen_enable_ini_hacks` is off;
// Torvik logs none.
const TEXTS s_dralen_overrides = {
    "\t INI HACK ftk_run_auto_promote_io_std_before_io_legality=OFF",
    "\t INI HACK enable_sin_legality_checker=OFF",
    "\t INI HACK ftk_skip_power_down=ON",
    "\t INI HACK fiomgr_enable_early_iobank_assignment_check=OFF",
};

// Returns the lines of `a` followed by those of `b`; the Mirtel cases expect the Mirtel overrides
// ahead of the Dralen ones.
TEXTS ftk_test_join(const TEXTS& a, const TEXTS& b) {
    TEXTS joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Collects, in logged order, the text of each FTK debug line that contains "INI HACK".
TEXTS ftk_test_override_lines(FTK_TEST_CAPTURE& capture) {
    TEXTS lines;
    for (const FTK_TEST_DEBUG_LINE& line : capture.debug_lines_containing("INI HACK", "FTK")) {
        lines.push_back(line.text);
    }
    return lines;
}

// Every key of the overrides table, for checks that nothing changed.
TEXTS ftk_test_override_keys() {
    TEXTS keys;
    for (const std::string& line : ftk_test_join(s_mirtel_overrides, s_dralen_overrides)) {
        // The key runs from just after "HACK " (5 characters) to the first '='. For example, "\t
        // INI HACK ftk_skip_power_down=ON" yields "ftk_skip_power_down".
        const size_t begin = line.find("HACK ") + 5;
        keys.push_back(line.substr(begin, line.find('=') - begin));
    }
    return keys;
}

// The hacks set their keys for the rest of the process; a test that applies them puts
// the keys back, so that later compiles in the process run every module.
class FTK_TEST_INI_HACK_KEYS_RESTORER {
public:
    FTK_TEST_INI_HACK_KEYS_RESTORER() {
        TEXTS keys = ftk_test_override_keys();
        // The two master keys are saved as well, since the tests set them directly.
        keys.push_back("ftk_expert_mirtel_enable_ini_hacks");
        keys.push_back("ftk_expert_dralen_enable_ini_hacks");
        for (const std::string& key : keys) {
            const bool set = cfg_is_set(key.c_str());
            // A value is read only for a set key; an unset key is saved with an empty value and a
            // false flag.
            m_saved.push_back({key, set, set ? cfg_get_value(key.c_str()) : ""});
        }
    }
    ~FTK_TEST_INI_HACK_KEYS_RESTORER() {
        for (const SAVED& saved : m_saved) {
            // A key that was set gets its old value back; a key that was unset, even one the test
            // set, is unset again.
            if (saved.set) cfg_set_value(saved.key.c_str(), saved.value.c_str());
            else cfg_unset(saved.key.c_str());
        }
    }
    // Copying is deleted so that each saved state is restored by exactly one destructor.
    FTK_TEST_INI_HACK_KEYS_RESTORER(const FTK_TEST_INI_HACK_KEYS_RESTORER&) = delete;
    FTK_TEST_INI_HACK_KEYS_RESTORER& operator=(const FTK_TEST_INI_HACK_KEYS_RESTORER&) = delete;

private:
    struct SAVED {
        std::string key;
        bool set;
        std::string value;
    };
    std::vector<SAVED> m_saved;
};

// Whether `expected` occurs in `ops` in this order, other operations between.
bool ftk_test_in_order(const TEXTS& ops, const TEXTS& expected) {
    // Each expected op is searched for from just past the previous match. For ops {A, X, B}:
    // expected {A, B} finds A at 0 and B at 2 and passes, while {B, A} fails because no A comes
    // after index 2.
    size_t from = 0;
    for (const std::string& op : expected) {
        const int at = ftk_trace_index_of(ops, op, from);
        if (at < 0) return false;
        from = static_cast<size_t>(at) + 1;
    }
    return true;
}

// One override scenario: the family, the keys the user sets before the call, and the exact
// override lines expected in the log.
struct FTK_TEST_INI_HACK_CASE {
    const char* name;
    DEV_FAMILY_ENUM family;
    SETTINGS user_settings;
    TEXTS expected;
};

void PrintTo(const FTK_TEST_INI_HACK_CASE& c, std::ostream* os) { *os << c.name; }

}  // namespace

class FtkIniHackCases : public ::testing::TestWithParam<FTK_TEST_INI_HACK_CASE> {};

TEST_P(FtkIniHackCases, OverridesOnlyTheKeysTheUserLeftUnset) {
    const FTK_TEST_INI_HACK_CASE& c = GetParam();
    // Declared first, the restorer is destroyed last, after the capture. It undoes both the user
    // settings and the overrides.
    const FTK_TEST_INI_HACK_KEYS_RESTORER restorer;
    FTK_TEST_CAPTURE capture({{"FTK", 4}});
    // These play the part of keys the user chose, which the overrides must leave untouched.
    for (const auto& [key, value] : c.user_settings) cfg_set_value(key, value);

    ftk_set_ini_hacks(c.family);

    EXPECT_EQ(ftk_test_override_lines(capture), c.expected);
    for (const std::string& line : c.expected) {
        const size_t begin = line.find("HACK ") + 5;
        const std::string key = line.substr(begin, line.find('=') - begin);
        // Each logged override must now be in effect, reading on exactly when its line ends in
        // "=ON".
        const bool on = line.ends_with("=ON");
        EXPECT_EQ(cfg_is_on(key.c_str(), !on), on) << key;
    }
    // A user's key keeps the exact string the user gave, in lowercase, so the overrides did not
    // rewrite it.
    for (const auto& [key, value] : c.user_settings) EXPECT_STREQ(cfg_get_value(key), value) << key;
}

// The empty prefix and the lambda name each instantiated test after its case's `name`.
INSTANTIATE_TEST_SUITE_P(
    , FtkIniHackCases,
    ::testing::Values(
        FTK_TEST_INI_HACK_CASE{"MirtelWithDefaultMasterKeys", DEV_FAMILY_MIRTEL, {}, s_dralen_overrides},
        FTK_TEST_INI_HACK_CASE{"MirtelWithItsOwnOverrides",
                               DEV_FAMILY_MIRTEL,
                               {{"ftk_expert_mirtel_enable_ini_hacks", "on"}},
                               ftk_test_join(s_mirtel_overrides, s_dralen_overrides)},
        // Set to either value, a key is the user's.
        FTK_TEST_INI_HACK_CASE{"MirtelKeepsTheUsersKeys",
                               DEV_FAMILY_MIRTEL,
                               {{"ftk_expert_mirtel_enable_ini_hacks", "on"},
                                {"fitter_enable_mirtel_device_hacks", "off"},
                                {"ftk_periphery_placement_module_hssi_enable", "off"},
                                {"enable_sin_legality_checker", "on"},
                                {"ftk_skip_power_down", "off"}},
                               {"\t INI HACK ftk_periphery_placement_module_lvds_enable=OFF",
                                "\t INI HACK ftk_periphery_placement_module_oct_enable=OFF",
                                "\t INI HACK ftk_periphery_placement_module_mint_enable=OFF",
                                "\t INI HACK ftk_run_auto_promote_io_std_before_io_legality=OFF",
                                "\t INI HACK fiomgr_enable_early_iobank_assignment_check=OFF"}},
        FTK_TEST_INI_HACK_CASE{"MirtelWithoutDralenOverrides",
                               DEV_FAMILY_MIRTEL,
                               {{"ftk_expert_dralen_enable_ini_hacks", "off"}},
                               {}},
        FTK_TEST_INI_HACK_CASE{"Dralen", DEV_FAMILY_DRALEN, {}, s_dralen_overrides},
        FTK_TEST_INI_HACK_CASE{"DralenIgnoresTheMirtelKey",
                               DEV_FAMILY_DRALEN,
                               {{"ftk_expert_mirtel_enable_ini_hacks", "on"}},
                               s_dralen_overrides},
        FTK_TEST_INI_HACK_CASE{"DralenWithoutOverrides",
                               DEV_FAMILY_DRALEN,
                               {{"ftk_expert_dralen_enable_ini_hacks", "off"}},
                               {}},
        FTK_TEST_INI_HACK_CASE{"TorvikWithBothMasterKeysOn",
                               DEV_FAMILY_TORVIK,
                               {{"ftk_expert_mirtel_enable_ini_hacks", "on"},
                                {"ftk_expert_dralen_enable_ini_hacks", "on"}},
                               {}}),
    [](const ::testing::TestParamInfo<FTK_TEST_INI_HACK_CASE>& info) { return std::string(info.param.name); });

TEST(FtkIniHacks, MirtelWritesItsBannerOncePerProcess) {
    const FTK_TEST_INI_HACK_KEYS_RESTORER restorer;
    FTK_TEST_CAPTURE capture({{"FTK", 4}});
    cfg_set_on("ftk_expert_mirtel_enable_ini_hacks");

    ftk_set_ini_hacks(DEV_FAMILY_MIRTEL);
    const TEXTS first = capture.debug_texts("FTK");
    ASSERT_EQ(first.size(), 4u + 3u + s_mirtel_overrides.size() + 3u + s_dralen_overrides.size());
    EXPECT_EQ(first[0], "****** HACK WARNING ******");
    EXPECT_NE(first[1].find(" contains a hack by "), std::string::npos);
    EXPECT_TRUE(first[2].starts_with("\tIt should be fixed by ")) << first[2];
    EXPECT_EQ(first[3], "**** END HACK WARNING ****");
    for (size_t i = 4; i < 7; ++i) EXPECT_TRUE(first[i].starts_with("TODO: ~~~ MIRTEL ~~~")) << first[i];
    const size_t dralen_todo = 7 + s_mirtel_overrides.size();
    for (size_t i = dralen_todo; i < dralen_todo + 3; ++i) {
        EXPECT_TRUE(first[i].starts_with("TODO: ~~~ DRALEN ~~~")) << first[i];
    }

    // Again: no banner, and every key is set by now.
    capture.clear_debug_lines();
    ftk_set_ini_hacks(DEV_FAMILY_MIRTEL);
    const TEXTS second = capture.debug_texts("FTK");
    // On the second call every key is already set, so six lines remain, none of them the banner or
    // an override.
    EXPECT_EQ(second.size(), 6u);
    EXPECT_FALSE(capture.has_debug_line_containing("HACK WARNING"));
    EXPECT_TRUE(ftk_test_override_lines(capture).empty());
}

TEST(FtkIniHacks, AMirtelCompileLogsExactlyTheDralenOverrides) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_MIRTEL);
    EXPECT_TRUE(compile.run());
    // With default master keys, a full Mirtel compile logs the Dralen overrides alone, matching
    // the `MirtelWithDefaultMasterKeys` case.
    EXPECT_EQ(ftk_test_override_lines(compile.capture()), s_dralen_overrides);
}

TEST(FtkIniHacks, ATorvikCompileChangesNoSetting) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    EXPECT_TRUE(compile.run());
    EXPECT_TRUE(ftk_test_override_lines(compile.capture()).empty());
    // This relies on earlier tests having restored their keys, because any key left set would fail
    // the check.
    for (const std::string& key : ftk_test_override_keys()) EXPECT_FALSE(cfg_is_set(key.c_str())) << key;
}

TEST(FtkExpert, ProvidesTheServicesTheHostLacksAndTheCleanUpDeletesThemAll) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    // These two settings select the older RAM merger and a dout regpack limit of 0; the next test
    // checks the defaults.
    compile.set_off("fitter_use_new_ram_merger");
    compile.set_on("fitter_enable_full_opportunistic_dout_regpack_for_lutram");
    // Counts library objects still alive; it must drop to zero once the environment is torn down.
    const FTK_TEST_LIBRARY_OBJECTS library_objects;
    FITCC_ENV* env = compile.setup();
    // A RAM packer installed before the expert exists is kept by the expert, yet the clean-up
    // still deletes it.
    FSAC_RAM_PACKING_CHECK_BODY* held = new FSAC_RAM_PACKING_CHECK_BODY(env);
    FMAIN_ENV::set_fmain_ram_packer(held);
    {
        // The scope ends the expert's lifetime before the checks that every global slot is empty.
        FTK_EXPERT expert(env);
        EXPECT_EQ(expert.get_family(), DEV_FAMILY_TORVIK);
        EXPECT_EQ(FMAIN_ENV::get_fmain_ram_packer(), held);
        ASSERT_NE(FMAIN_ENV::get_fmain_ram_merger(), nullptr);
        EXPECT_STREQ(FMAIN_ENV::get_fmain_ram_merger()->get_trace_name(), "FSAC_MERGE_RAM_OP_BODY");
        EXPECT_TRUE(FMAIN_ENV::get_fmain_ram_merger()->get_merge_during_fit());
        EXPECT_NE(FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist(), nullptr);
        EXPECT_NE(FMAIN_ENV::get_fmain_gnd_lcell_manager(), nullptr);
        EXPECT_NE(FMAIN_ENV::get_fmain_device_migration_constraints_util(), nullptr);
        EXPECT_NE(FMAIN_ENV::get_fmain_atom_netlist_mod_util(), nullptr);
        // The VPR clock-buffer slot holds the process singleton, and after clean-up that instance
        // no longer exists.
        EXPECT_EQ(FMAIN_ENV::get_fmain_vpr_clkbuf_utility(), FSAC_VPR_CLKBUF_UTILITY::get_instance());
        ASSERT_NE(FMAIN_ENV::get_lut_ram_utility(), nullptr);
        EXPECT_EQ(FMAIN_ENV::get_lut_ram_utility()->get_dout_regpack_limit(), 0);
        EXPECT_NE(FMAIN_ENV::get_post_fit_netlist_adjust_interface(), nullptr);

        // Services of other stages that the clean-up deletes, whoever made them.
        FMAIN_ENV::set_fmain_clock_insertion_util(new FMAIN_CLOCK_INSERTION_UTIL());
        FMAIN_ENV::set_fmain_pdc_utility(new FITCC_PDC_UTILITY(env));
        env->set_register_packing_hints_for_vpr(new FITCC_REGISTER_PACKING_HINTS_FOR_VPR());
        EXPECT_TRUE(expert.fitter_post_cleanup());
    }
    EXPECT_EQ(FMAIN_ENV::get_fmain_ram_packer(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_ram_merger(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_clkbuf_fix_atom_netlist(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_gnd_lcell_manager(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_clock_insertion_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_device_migration_constraints_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_atom_netlist_mod_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_vpr_clkbuf_utility(), nullptr);
    EXPECT_FALSE(FSAC_VPR_CLKBUF_UTILITY::instance_exists());
    EXPECT_EQ(FMAIN_ENV::get_fmain_pdc_utility(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_lut_ram_utility(), nullptr);
    EXPECT_EQ(FITCC_LUT_RAM_UTILITY::get_utility(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_post_fit_netlist_adjust_interface(), nullptr);
    EXPECT_EQ(env->get_register_packing_hints_for_vpr(), nullptr);
    // Only after the environment is torn down may no library objects remain.
    compile.teardown_env();
    EXPECT_EQ(library_objects.left(), 0u);
}

TEST(FtkExpert, CreatesTheNewRamMergerAndTheLimitedLutRamUtilityByDefault) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    FTK_EXPERT expert(compile.setup());
    EXPECT_STREQ(FMAIN_ENV::get_fmain_ram_merger()->get_trace_name(), "FSAC_OMBREL_VESKO_MERGE_RAM_OP_BODY");
    EXPECT_EQ(FMAIN_ENV::get_lut_ram_utility()->get_dout_regpack_limit(), 6);
    // Clean-up empties the global slots again, so later tests start without these services.
    expert.fitter_post_cleanup();
}

namespace {

struct FTK_TEST_INIT_CASE {
    const char* name;
    SETTINGS settings;
    bool check_ios_only;
    bool expected_result;
    TEXTS expected_ops;
    bool expect_hints;
};

void PrintTo(const FTK_TEST_INIT_CASE& c, std::ostream* os) { *os << c.name; }

// Trace names of the I/O and OCT steps; each is also a value for `host_fail_ops`, which makes that
// step fail.
const char* const CREATE_IO = "FSAC_IO_MANAGER::create_manager";
const char* const READ = "FIOMGR_IO_MANAGER::read_all_user_assigned_io_settings";
const char* const ALL_LEGAL = "FIOMGR_IO_MANAGER::is_all_io_atom_legal";
const char* const REPORT = "FIOMGR_IO_MANAGER::report_user_location_assignment_information_on_pins";
const char* const LEGALITY = "FIOMGR_IO_MANAGER::legality_check";
const char* const CREATE_OCT = "FOCT_OCT_MGR_CREATOR::create_manager";
const char* const INIT_OCT = "FOCT_OCT_MGR::initialize";

}  // namespace

class FtkInitPeripheryPlacementUtility : public ::testing::TestWithParam<FTK_TEST_INIT_CASE> {};

TEST_P(FtkInitPeripheryPlacementUtility, RunsTheIoStepsInOrderUntilOneFails) {
    const FTK_TEST_INIT_CASE& c = GetParam();
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    // Settings and the check-ios-only flag are applied before `setup`, so the expert sees them
    // when it is built.
    for (const auto& [key, value] : c.settings) compile.set_setting(key, value);
    compile.facade()->set_check_ios_only(c.check_ios_only);
    FTK_EXPERT expert(compile.setup());
    // Clearing the trace leaves only the steps of the call under test.
    fitcc_trace_clear();

    EXPECT_EQ(expert.create_and_initialize_utilities(), c.expected_result);

    EXPECT_EQ(compile.trace_ops(), c.expected_ops);
    // The I/O manager exists even when a step failed, and it disappears only with the clean-up.
    EXPECT_NE(FIOMGR_IO_MANAGER::get_manager(), nullptr);
    EXPECT_EQ(compile.env()->get_register_packing_hints_for_vpr() != nullptr, c.expect_hints);
    expert.fitter_post_cleanup();
    EXPECT_EQ(FIOMGR_IO_MANAGER::get_manager(), nullptr);
    EXPECT_EQ(FOCT_OCT_MGR_CREATOR::get_manager(), nullptr);
}

// The default order is create, read, all-legal, report, legality, then OCT. One setting moves OCT
// ahead of the legality steps; disabling the OCT placer or all prefit ops drops OCT; `dr_skip_fpp`
// drops report and legality. Each failing step ends the run at that step with a false result.
// Packing hints appear only on a successful run that is not check-ios-only.
INSTANTIATE_TEST_SUITE_P(
    , FtkInitPeripheryPlacementUtility,
    ::testing::Values(
        FTK_TEST_INIT_CASE{"Default",
                           {},
                           false,
                           true,
                           {CREATE_IO, READ, ALL_LEGAL, REPORT, LEGALITY, CREATE_OCT, INIT_OCT},
                           true},
        FTK_TEST_INIT_CASE{"OctBeforeIoLegality",
                           {{"ftk_run_oct_manager_initialize_before_io_legality", "on"}},
                           false,
                           true,
                           {CREATE_IO, READ, CREATE_OCT, INIT_OCT, ALL_LEGAL, REPORT, LEGALITY},
                           true},
        FTK_TEST_INIT_CASE{"WithoutOctPlacer",
                           {{"foct_oct_placer", "off"}},
                           false,
                           true,
                           {CREATE_IO, READ, ALL_LEGAL, REPORT, LEGALITY},
                           true},
        FTK_TEST_INIT_CASE{"WithoutPrefitOps",
                           {{"ftk_enable_all_prefit_ops", "off"}},
                           false,
                           true,
                           {CREATE_IO, READ, ALL_LEGAL, REPORT, LEGALITY},
                           true},
        FTK_TEST_INIT_CASE{"SkippingPeripheryPlacement",
                           {{"dr_skip_fpp", "on"}},
                           false,
                           true,
                           {CREATE_IO, READ, ALL_LEGAL, CREATE_OCT, INIT_OCT},
                           true},
        FTK_TEST_INIT_CASE{"CheckIosOnly",
                           {},
                           true,
                           true,
                           {CREATE_IO, READ, ALL_LEGAL, REPORT, LEGALITY, CREATE_OCT, INIT_OCT},
                           false},
        FTK_TEST_INIT_CASE{"ReadFails", {{"host_fail_ops", READ}}, false, false, {CREATE_IO, READ}, false},
        FTK_TEST_INIT_CASE{"IoAtomsIllegal",
                           {{"host_fail_ops", ALL_LEGAL}},
                           false,
                           false,
                           {CREATE_IO, READ, ALL_LEGAL},
                           false},
        FTK_TEST_INIT_CASE{"LegalityCheckFails",
                           {{"host_fail_ops", LEGALITY}},
                           false,
                           false,
                           {CREATE_IO, READ, ALL_LEGAL, REPORT, LEGALITY},
                           false},
        FTK_TEST_INIT_CASE{"OctInitialisationFails",
                           {{"host_fail_ops", INIT_OCT}},
                           false,
                           false,
                           {CREATE_IO, READ, ALL_LEGAL, REPORT, LEGALITY, CREATE_OCT, INIT_OCT},
                           false}),
    [](const ::testing::TestParamInfo<FTK_TEST_INIT_CASE>& info) { return std::string(info.param.name); });

TEST(FtkExpert, CleanUpChecksIoWarningsOnlyWithAnIoManager) {
    // Runs once without and once with an I/O manager, each on a fresh compile.
    for (const bool with_io_manager : {false, true}) {
        SCOPED_TRACE(with_io_manager);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
        FTK_EXPERT expert(compile.setup());
        if (with_io_manager) FSAC_IO_MANAGER::create_manager(compile.env());
        fitcc_trace_clear();

        expert.report_io_rules();
        EXPECT_TRUE(expert.fitter_post_cleanup());

        const TEXTS ops = compile.trace_ops();
        // With a manager, the I/O rules report, then the warnings check, then the manager's
        // destruction are traced; without one, nothing is traced.
        const TEXTS expected = with_io_manager ? TEXTS{"FIOMGR_IO_MANAGER::report_io_rules",
                                                       "FIOMGR_IO_MANAGER::warnings_check",
                                                       "FSAC_IO_MANAGER::destroy_manager"}
                                               : TEXTS{};
        EXPECT_EQ(ops, expected);
        // The clean-up must leave neither the periphery placement singleton nor the I/O manager
        // behind.
        EXPECT_FALSE(FTK_PERIPHERY_PLACEMENT_UTIL::is_singleton_created());
        EXPECT_EQ(FIOMGR_IO_MANAGER::get_manager(), nullptr);
    }
}

TEST(FtkExpert, IoSmartRecompileListsTheAssignmentsAndRefreshesTheIoManager) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.facade()->set_io_smart_recompile(true);
    const FTK_TEST_LIBRARY_OBJECTS library_objects;
    // No earlier compile placed this design, and a smart recompile places no periphery,
    // so its atoms are left without a location: the one error of the run.
    EXPECT_FALSE(compile.run());
    size_t errors = 0;
    // Counts the records of error type; the comment above says the unplaced atoms are the only
    // error.
    for (const MSG_RECORD& record : compile.capture().records()) errors += record.type == MSG_POST_TYPE_ERROR;
    EXPECT_EQ(errors, 1u);
    EXPECT_EQ(compile.capture().count_with_number(170012), 1u);

    // Exactly one record with this number is expected, and each of its seven sub-messages names
    // one I/O assignment, in this order.
    const std::vector<MSG_RECORD> records = compile.capture().records_with_number(184000);
    ASSERT_EQ(records.size(), 1u);
    TEXTS assignments;
    for (const MSG_RECORD& sub : records[0].sub_messages) {
        EXPECT_EQ(sub.number, 184001u);
        assignments.push_back(sub.text);
    }
    EXPECT_EQ(assignments, (TEXTS{"Assignment I/O Standard", "Assignment Current Strength", "Assignment Slew Rate",
                                  "Assignment Input Termination", "Assignment Output Termination",
                                  "Assignment Weak Pull-Up Resistor", "Assignment Enable Bus-Hold Circuitry"}));

    const TEXTS ops = compile.trace_ops();
    // A smart recompile skips `fitter_preparation` and runs the I/O set-up, its refresh steps, the
    // core placer and the clean-up in this order.
    EXPECT_EQ(ftk_trace_index_of(ops, "fitter_preparation"), -1);
    EXPECT_TRUE(ftk_test_in_order(ops, {"io_smart_recompile", CREATE_IO, LEGALITY, INIT_OCT,
                                        "FIOMGR_IO_MANAGER::translate_current_strengths",
                                        "FIOMGR_IO_MANAGER::reset_device", "FIOMGR_IO_MANAGER::set_chip_entry",
                                        "core placer", "fitter_post_cleanup", "FSAC_IO_MANAGER::destroy_manager"}));
    EXPECT_EQ(library_objects.left(), 0u);
}

TEST(FtkExpert, IoSmartRecompileLeavesTheIoManagerAloneWhenTheSetUpFails) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_setting("host_fail_ops", LEGALITY);
    FTK_EXPERT expert(compile.setup());
    fitcc_trace_clear();

    // When the legality step fails, the recompile returns false before any refresh step, so
    // `translate_current_strengths` never appears in the trace.
    EXPECT_FALSE(expert.io_smart_recompile());
    EXPECT_EQ(ftk_trace_index_of(compile.trace_ops(), "FIOMGR_IO_MANAGER::translate_current_strengths"), -1);
    expert.fitter_post_cleanup();
}

TEST(FtkExpert, VantelPreparationRunsThePreparation) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FTK_EXPERT expert(compile.setup());
    compile.capture().clear_debug_lines();
    // The first two FTK debug lines show that the vantel preparation enters and then calls
    // `fitter_preparation`.
    expert.vantel_fitter_preparation();
    const TEXTS lines = compile.capture().debug_texts("FTK");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "FTK_EXPERT::vantel_fitter_preparation()");
    EXPECT_EQ(lines[1], "FTK_EXPERT::fitter_preparation()");
    expert.fitter_post_cleanup();
}

TEST(FtkExpert, TheLocationListenerMakesARegistersModeFollowItsLocation) {
    // `installed` reads back the listener of the FF class that a family uses; Mirtel shares the
    // Dralen FF class.
    struct CASE {
        DEV_FAMILY_ENUM family;
        CDB_LOCATION_LISTENER (*installed)();
    };
    const CASE cases[] = {
        {DEV_FAMILY_TORVIK, CDB_ATOM_TORVIK_FF::get_location_listener},
        {DEV_FAMILY_DRALEN, CDB_ATOM_DRALEN_FF::get_location_listener},
        {DEV_FAMILY_MIRTEL, CDB_ATOM_DRALEN_FF::get_location_listener},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.family);
        DESIGN_BUILDER design("listener", c.family);
        const unsigned id = design.add_atom(CDB_ATOM_BASIC_FF, "reg")->get_id();
        FTK_TEST_COMPILE compile(c.family, design.take());
        FITCC_ENV* env = compile.setup();
        CDB_ATOM_NODE* reg = env->get_design()->get_cdb_atom_node(static_cast<int>(id));
        const DEV_GLOBAL_ID lab = ftk_test_lab_gid(false);

        // Before the listener is installed the netlist tells nobody.
        CDB_ATOM_TORVIK_FF::set_location_listener(nullptr);
        CDB_ATOM_DRALEN_FF::set_location_listener(nullptr);
        reg->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(lab, 0)));
        // Without a listener, the register's mode stays LAB after placement on cell 0.
        EXPECT_EQ(reg->get_mode(), DEV_PHYS_IMPL_LAB);

        FTK_EXPERT expert(env);
        // Once the listener is installed, placing the register on cell 0 switches it to
        // LUT-register mode, and moving it to cell 1 switches it back to LAB.
        expert.set_location_listener();
        EXPECT_EQ(c.installed(), &cut_modal_update_mode_on_location_set);
        reg->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(lab, 0)));
        EXPECT_EQ(reg->get_mode(), CDB_FF_MODE_LUT_REGISTER);
        reg->set_location_index(static_cast<int>(ftk_test_lab_cell_gid(lab, 1)));
        EXPECT_EQ(reg->get_mode(), DEV_PHYS_IMPL_LAB);
        expert.fitter_post_cleanup();
    }
}

TEST(FtkExpert, ALocationListenerOfAnotherFamilyIsAnInternalError) {
    // This part's family is not one the listener set-up accepts; a single M10K block completes the
    // catalogue.
    CATALOGUE_BUILDER builder(CATALOGUE_PART{static_cast<DEV_FAMILY_ENUM>(20), DEV_PART_GENERIC, 1, "other", 2, 2});
    builder.add_block(builder.add_phys_impl(DEV_ELEMENT_M10K, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0);
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_TORVIK, {}, builder.finish(), nullptr, false);
    FTK_EXPERT expert(fixture.env());
    // The family check raises an internal error whose message contains "Unknown family".
    FTK_EXPECT_INTERNAL_ERROR(expert.set_location_listener(), "Unknown family");
    expert.fitter_post_cleanup();
}
