// The environment's services: what it owns and builds, the registries, the
// clock-region checker, the RDB table, fast synthesis and the placement dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/dev/dev_device.h"
#include "host/fitcc/cmp_facade.h"
#include "host/fitcc/fitcc_atom_mod_drc.h"
#include "host/fitcc/fitcc_clock_region_checker.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_eco.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_fsyn_expert.h"
#include "host/fitcc/fitcc_lut_ram_utility.h"
#include "host/fitcc/fitcc_placement_director.h"
#include "host/fitcc/fitcc_rdb_table.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_env.h"
#include "host/u2b/u2b_config_db.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// The device the factory last built, kept so the test can check that the environment took it.
FITCC_DEVICE* g_factory_device = nullptr;

// Registered as the device factory; builds a plain FITCC_DEVICE over the compile's device.
FITCC_DEVICE* toy_device_factory(FITCC_ENV* env) {
    g_factory_device = new FITCC_DEVICE(env->get_cmp()->get_device());
    return g_factory_device;
}

TEST(FitccEnv, BuildsItsServicesAndUsesTheDeviceFactory) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_MIRTEL);
    // Both ECO flags are read back below through get_eco().
    compile.facade()->set_eco_compile(true, false);
    // The factory is a static setting, registered before setup(), which builds the environment's
    // device through it.
    FITCC_ENV::set_fitcc_device_factory_fn(toy_device_factory);
    FITCC_ENV* env = compile.setup();
    EXPECT_EQ(env->get_device(), g_factory_device);
    EXPECT_EQ(env->get_base_family_code(), DEV_FAMILY_MIRTEL);
    EXPECT_EQ(env->get_atom_netlist(), compile.design()->get_netlist());
    EXPECT_TRUE(env->get_eco()->is_eco_compile());
    EXPECT_FALSE(env->get_eco()->eco_skip_vpr());
    // The chip database entry shares the environment's U2B config DB and the device's part.
    ASSERT_NE(env->get_chip_db_entry(), nullptr);
    EXPECT_EQ(env->get_chip_db_entry()->get_u2b_config_db(), env->get_u2b_config_db());
    EXPECT_EQ(env->get_chip_db_entry()->get_part_enum(), compile.device()->get_basic_info()->get_part_enum());
    EXPECT_NE(env->get_fpp_env(), nullptr);
    // Two calls return the same pointer.
    EXPECT_EQ(env->get_cut_atom_io(), env->get_cut_atom_io());
    EXPECT_EQ(env->get_boundary_port_manager(), nullptr);
    compile.teardown_env();
    // The factory outlives the environment; the registrations of the compile do not.
    EXPECT_EQ(FITCC_ENV::get_fitcc_device_factory_fn(), toy_device_factory);
    // Reset by hand: the factory is not cleared with the environment and would otherwise build
    // this toy device in later tests.
    FITCC_ENV::set_fitcc_device_factory_fn(nullptr);
}

// Options keep both a value and its text: an int prints in decimal, a bool as ON, and a string as
// given. An option never set reads as empty text.
TEST(FitccEnv, ProjectOptionsKeepTextAndValue) {
    CMP_PROJECT_OPTIONS options;
    options.set_int_option(629, 17);
    options.set_bool_option(731, true);
    options.set_string_option(720, "OFF");
    EXPECT_STREQ(options.get_value_text(629), "17");
    EXPECT_STREQ(options.get_value_text(731), "ON");
    EXPECT_STREQ(options.get_value_text(720), "OFF");
    EXPECT_FALSE(options.is_set(1));
    EXPECT_STREQ(options.get_value_text(1), "");
    // Unsetting the option removes it again.
    options.unset_option(629);
    EXPECT_FALSE(options.is_set(629));

    CMP_PROJECT_OPTIONS project;
    // After set_project_defaults, option 731 is set and its text reads ON.
    project.set_project_defaults();
    EXPECT_STREQ(project.get_value_text(731), "ON");
}

// Reserves the position (x, y) of the atom's id for every atom with a driven input,
// and says that inputs of port 0 need global muxing.
class TOY_CRC_ATOM_UTIL : public FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL {
public:
    explicit TOY_CRC_ATOM_UTIL(const FITCC_DESIGN* design) : m_design(design) {}
    // Only inputs on port 9 count as needing global muxing.
    bool atom_input_requires_global_muxing(const CDB_ATOM_NODE*, DB_INPUT_PORT_TYPE port) const override {
        return port == static_cast<DB_INPUT_PORT_TYPE>(9);
    }
    // Makes one reservation for each atom with at least one input. Every reservation is at
    // position (1, 1) and paired with the atom's first input term; ids without an atom are
    // skipped.
    FITCC_TENTATIVE_RESERVATION_VECTOR get_tentative_reservations() const override {
        FITCC_TENTATIVE_RESERVATION_VECTOR result;
        for (int id = 0; id <= m_design->get_max_atom_id(); ++id) {
            const CDB_ATOM_NODE* atom = m_design->get_cdb_atom_node(id);
            if (atom == nullptr || atom->get_input_terms().empty()) continue;
            result.emplace_back(FITCC_CRC_POSITION(1, 1), atom->get_input_terms().front());
        }
        return result;
    }

private:
    const FITCC_DESIGN* m_design;
};

// Loaded with no atom util registered, the checker finds nothing to mux or reserve. With the toy
// util registered, the same load picks up the toy's answers.
TEST(FitccEnv, ClockRegionCheckerLoadsFromTheRegisteredAtomUtil) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FITCC_ENV* env = compile.setup();
    env->alloc_and_load_clock_region_checker();
    ASSERT_NE(env->get_clock_region_checker(), nullptr);
    EXPECT_EQ(env->get_clock_region_checker()->get_num_global_muxed_inputs(), 0);
    EXPECT_TRUE(env->get_clock_region_checker()->get_tentative_reservations().empty());

    TOY_CRC_ATOM_UTIL util(env->get_design());
    // A static registration, read on each load; teardown_env() clears it, as the last check shows.
    FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::set_atom_util(&util);
    env->alloc_and_load_clock_region_checker();
    const FITCC_CLOCK_REGION_CHECKER* checker = env->get_clock_region_checker();
    // The default design's eight input buffers and those of its three LVDS receivers
    // are driven through port 9.
    EXPECT_EQ(checker->get_num_global_muxed_inputs(), 11);
    EXPECT_GT(checker->get_tentative_reservations().size(), 1u);
    env->free_clock_region_checker();
    EXPECT_EQ(env->get_clock_region_checker(), nullptr);
    const std::vector<std::string> ops = compile.trace_ops();
    // Each load writes one trace entry, so the two loads give two.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "load clock region checker"), 2);
    compile.teardown_env();
    EXPECT_EQ(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::get_atom_util(), nullptr);
}

// Records wait in the table and reach the design's cookie only when flushed, one step per record.
TEST(FitccEnv, RdbTableFlushesEditsIntoTheCookie) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FITCC_ENV* env = compile.setup();
    const unsigned long long before = env->get_design()->get_cookie();
    {
        FITCC_RDB_TABLE table(env);
        // Each record takes the current algorithm and the reason on top of the stack. After the
        // pop the stack is empty, and the next record's reason reads 0.
        table.set_algorithm(5);
        table.push_reason(1);
        table.record(3, FITCC_RDB_ATOM_MODIFIED);
        table.pop_reason();
        table.record(4, FITCC_RDB_ATOM_DELETED);
        ASSERT_EQ(table.get_entries().size(), 2u);
        EXPECT_EQ(table.get_entries()[0].reason, 1);
        EXPECT_EQ(table.get_entries()[0].algorithm, 5);
        EXPECT_EQ(table.get_entries()[1].reason, 0);
        EXPECT_EQ(env->get_design()->get_cookie(), before);
        // Flushing two records moves the cookie by two and empties the table.
        table.flush();
        EXPECT_TRUE(table.get_entries().empty());
        EXPECT_EQ(env->get_design()->get_cookie(), before + 2);
        table.record(5, FITCC_RDB_ATOM_CREATED);
    }
    // What is left is flushed when the table goes.
    EXPECT_EQ(env->get_design()->get_cookie(), before + 3);
    // The first call after the edits refreshes; a second call, with no edit between, does not.
    EXPECT_TRUE(env->get_atom_mod_drc()->refresh_if_necessary());
    EXPECT_FALSE(env->get_atom_mod_drc()->refresh_if_necessary());
}

// Ids outside the netlist, too large or negative, are refused. When a message vector is passed,
// the refusal is explained there instead of being posted, and the vector owns its messages.
TEST(FitccEnv, AtomModDrcRefusesUnknownAtoms) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    FITCC_ENV* env = compile.setup();
    const FITCC_ATOM_MOD_DRC* drc = env->get_atom_mod_drc();
    // Atom 0 exists, so port rotation on it is allowed; the null vector means no message is
    // wanted.
    EXPECT_TRUE(drc->atom_mod_allowed_for_operation(0, AMM_ATOM_MOD_OP_PORT_ROTATION, "rotation", 0, nullptr, true));
    FITCC_MSG_VECTOR messages;
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(9999, AMM_ATOM_MOD_OP_PORT_ROTATION,
                                                     "periphery placement port rotation", 0, &messages, false));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]->text(),
              "Atom 9999 cannot be modified by periphery placement port rotation: the netlist has no such atom");
    mem_stl_delete_all_pointers(messages);
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(-1, AMM_ATOM_MOD_OP_CHANGE_ATOM, nullptr, 0, nullptr, false));
    EXPECT_TRUE(compile.capture().records().empty());
}

// Atoms of a preserved partition may not change; the others may.
TEST(FitccEnv, AtomModDrcRefusesAtomsOfPreservedPartitions) {
    // Three RAMs with ids 0 to 2, in the order added: one under u_keep, one under u_free, and one
    // directly under u_top.
    DESIGN_BUILDER builder("partitions", DEV_FAMILY_TORVIK);
    builder.add_atom(CDB_ATOM_BASIC_RAM, "u_top|keep:u_keep|ram");
    builder.add_atom(CDB_ATOM_BASIC_RAM, "u_top|free:u_free|ram");
    builder.add_atom(CDB_ATOM_BASIC_RAM, "u_top|ram");
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
    // Each partition is given as name=hierarchy path. Atom 2, under neither path, is refused
    // because Top is in the preserved list.
    compile.set_setting("fitcc_design_partitions", "keep=u_top|u_keep,free=u_top|u_free");
    // Names in the preserved list are trimmed of spaces, so " keep " matches keep.
    compile.set_setting("fitcc_preserved_partitions", " keep ,Top");
    FITCC_ENV* env = compile.setup();
    const FITCC_ATOM_MOD_DRC* drc = env->get_atom_mod_drc();
    FITCC_MSG_VECTOR messages;
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(0, 23, "RAM contents", 0, &messages, false));
    EXPECT_TRUE(drc->atom_mod_allowed_for_operation(1, 23, nullptr, 0, nullptr, false));
    EXPECT_FALSE(drc->atom_mod_allowed_for_operation(2, 23, nullptr, 0, nullptr, false));
    ASSERT_EQ(messages.size(), 1u);
    // The message names the operation text passed in and the partition holding the atom.
    EXPECT_EQ(messages[0]->text(), "Atom 0 cannot be modified by RAM contents: it lies in preserved partition keep");
    mem_stl_delete_all_pointers(messages);
    EXPECT_TRUE(compile.capture().records().empty());
}

// With fsyn_early on, only the early stage applies. Running it saves the netlist as it was before.
// Restoring uses that copy up and clears the flag, so a second restore is an internal error.
TEST(FitccEnv, FastSynthesisSavesAndRestoresTheNetlistState) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.set_on("fsyn_early");
    FITCC_ENV* env = compile.setup();
    FITCC_FSYN_EXPERT* fsyn = env->get_fsyn_expert();
    EXPECT_TRUE(fsyn->stage_applies(FITCC_FSYN_STAGE_EARLY));
    EXPECT_FALSE(fsyn->stage_applies(FITCC_FSYN_STAGE_CLUSTER_RETRY));
    EXPECT_FALSE(env->has_pre_early_fsyn_netlist());
    EXPECT_TRUE(fsyn->run_stage(FITCC_FSYN_STAGE_EARLY));
    EXPECT_TRUE(fsyn->stage_has_run(FITCC_FSYN_STAGE_EARLY));
    EXPECT_TRUE(env->has_pre_early_fsyn_netlist());
    env->restore_early_fsyn_netlist();
    EXPECT_FALSE(env->has_pre_early_fsyn_netlist());
    FTK_EXPECT_INTERNAL_ERROR(env->restore_early_fsyn_netlist(), "m_has_pre_early_fsyn_netlist");

    // Naming the stage in host_fail_ops makes run_stage report failure.
    compile.set_setting("host_fail_ops", "fsyn stage 3");
    EXPECT_FALSE(fsyn->run_stage(FITCC_FSYN_STAGE_CLUSTER_RETRY));
}

// Creating the utility registers it with FMAIN_ENV. A second create returns the one already there
// and keeps its limit of 6, ignoring the 0 passed.
TEST(FitccEnv, LutRamUtilityIsRegisteredByItsCreation) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
    compile.setup();
    FITCC_LUT_RAM_UTILITY* util = FITCC_LUT_RAM_UTILITY::create_utility(6);
    EXPECT_EQ(FMAIN_ENV::get_lut_ram_utility(), util);
    EXPECT_EQ(FITCC_LUT_RAM_UTILITY::create_utility(0), util);
    EXPECT_EQ(util->get_dout_regpack_limit(), 6);
    // Destroying the utility also clears the registration.
    FITCC_LUT_RAM_UTILITY::destroy_utility();
    EXPECT_EQ(FITCC_LUT_RAM_UTILITY::get_utility(), nullptr);
}

// The project sits at ../top, yet the dump path must start with the dump_dir setting and contain
// no /../ part.
TEST(FitccEnv, PlacementDumpGoesIntoTheDumpFolder) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, "../top");
    const std::string dir = ::testing::TempDir() + "fitcc_dumps";
    compile.set_setting("dump_dir", dir.c_str());
    FITCC_ENV* env = compile.setup();
    EXPECT_EQ(FITCC_PLACEMENT_DIRECTOR::get_director(), nullptr);
    FITCC_PLACEMENT_DIRECTOR* director = FITCC_PLACEMENT_DIRECTOR::create_director(env);
    // There is one director per run: a second create returns the same object.
    EXPECT_EQ(FITCC_PLACEMENT_DIRECTOR::create_director(env), director);
    const std::string path = director->dump_placement("fit_prep_final");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(dir, 0), 0u) << path;
    EXPECT_EQ(path.find("/../"), std::string::npos) << path;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The dump has a tab-separated line for clk, with -1 in the field after its name and a field
    // starting with X next.
    EXPECT_NE(text.str().find("\tclk\t-1\tX"), std::string::npos) << text.str();
    compile.teardown_env();
    // Tearing the environment down removes the director.
    EXPECT_EQ(FITCC_PLACEMENT_DIRECTOR::get_director(), nullptr);
}

}  // namespace
