// Post-fit configuration records: the records added after placement, the translation
// check of every record, the LAB attribute overrides, the BCM netlist and the dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_u2b_postfit.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cut/cdb_chip_db_entry.h"
#include "host/design/design_builder.h"
#include "host/dev/dmgr_utility.h"
#include "host/fitcc/fitcc_env.h"
#include "host/u2b/u2b_bcm_netlist.h"
#include "host/u2b/u2b_config_tk_lab.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// A failed lookup is a non-fatal expectation that names the atom, and the null pointer is still
// returned.
CDB_ATOM_NODE* env_atom(FITCC_ENV* env, const char* name) {
    CDB_ATOM_NODE* atom = ftk_test_env_atom(env, name);
    EXPECT_NE(atom, nullptr) << name;
    return atom;
}

// Collects the named atoms in order and adds them to the config database as one record. The record
// pointer is returned so the test can inspect it after the op has run.
template <class CONFIG>
CONFIG* add_record(FITCC_ENV* env, std::initializer_list<const char*> names, CONFIG* config) {
    U2B_ATOM_LIST atoms;
    for (const char* name : names) atoms.push_back(env_atom(env, name));
    EXPECT_TRUE(env->get_u2b_config_db()->add_config(atoms, config));
    return config;
}

// Matches whole lines only. count_lines_containing below matches substrings.
bool has_line(FTK_TEST_COMPILE& compile, const char* area, const std::string& text) {
    for (const std::string& line : compile.capture().debug_texts(area)) {
        if (line == text) return true;
    }
    return false;
}

size_t count_lines_containing(FTK_TEST_COMPILE& compile, const char* area, const std::string& needle) {
    return compile.capture().debug_lines_containing(needle, area).size();
}

// A LUT with its register, whose pulse width and delay chain the LAB record takes over.
DESIGN* lab_design(DEV_FAMILY_ENUM family) {
    // The MAC and RAM atoms get no record here. Torvik's work() is expected to give the MAC a
    // simple record and the RAM none.
    DESIGN_BUILDER builder("u2b_postfit", family);
    CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
    CDB_ATOM_NODE* reg = builder.add_atom(CDB_ATOM_BASIC_FF, "reg");
    builder.connect(lut, DB_OPORT_COMBOUT, reg, DB_IPORT_DATAIN);
    builder.set_enum(lut, CGA_ENUM_TDC_PULSE_WIDTH, 2);
    builder.set_bool(reg, CGA_BOOL_USES_LOCAL_DELAY_CHAIN, true);
    builder.add_atom(CDB_ATOM_BASIC_MAC, "mac");
    builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
    return builder.take();
}

// A missing folder gives an empty list. Names are sorted so the comparison does not depend on
// directory order.
std::vector<std::string> files_in(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    if (!std::filesystem::exists(dir)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(FtkU2bPostfit, TorvikWorkOverridesLabAttributesAndBuildsTheBcmNetlist) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, lab_design(DEV_FAMILY_TORVIK));
    // Debug mode on, plus U2B debug at level 4, makes the attribute lookups and the BCM build log
    // the lines checked below.
    compile.set_on("ftk_u2b_enable_debug_mode");
    compile.capture().enable_debug("U2B", 4);
    FITCC_ENV* env = compile.setup();
    U2B_CONFIG_TK_LAB* lab = add_record(env, {"lut", "reg"}, new U2B_CONFIG_TK_LAB);

    FTK_U2B_POSTFIT(env).work();

    U2B_CONFIG_DB* db = env->get_u2b_config_db();
    // One timing update copies the pulse width 2 from the LUT and the delay chain from the
    // register.
    EXPECT_EQ(lab->get_num_timing_updates(), 1);
    EXPECT_EQ(lab->get_pulse_width(), 2);
    EXPECT_TRUE(lab->uses_local_delay_chain());
    ASSERT_NE(db->lookup_config(env_atom(env, "mac")), nullptr);
    EXPECT_EQ(db->lookup_config(env_atom(env, "mac"))->get_type(), U2B_CONFIG_TYPE_SIMPLE);
    EXPECT_EQ(db->lookup_config(env_atom(env, "ram")), nullptr);
    // Only the pulse width becomes an override. The delay chain's enum lookup returns -1, logged
    // as NOT FOUND below.
    EXPECT_EQ(lab->get_override_attributes(), (U2B_CONFIG_TK_LAB::ATTRIBUTE_MAP{{CGA_ENUM_TDC_PULSE_WIDTH, 2}}));

    // The pulse width found on the LUT is the LAB's; the register's delay chain is only
    // implied by the register's sub-hierarchy.
    for (const char* line : {"Attribute ID 2", "  schemetic instanct lab", "  attribute_name tdc_pulse_width",
                             "  schem path lookup string lab/tdc_pulse_width", "  setting_name 2",
                             "  lookup string TDC_PULSE_WIDTH", "  enum lookup was 72 value 2", "Attribute ID 5",
                             "  lookup string FF_LOCAL_DELAY_CHAIN", "  enum lookup was -1 value -1",
                             "  NOT FOUND enum lookup", "Creating BCM netlist..."}) {
        EXPECT_TRUE(has_line(compile, "FTK", line)) << line;
    }
    EXPECT_EQ(count_lines_containing(compile, "U2B", "FF_LOCAL_DELAY_CHAIN = on is implied by a sub-hierarchy"), 1u);
    EXPECT_EQ(count_lines_containing(compile, "FTK", "make_u2b_bcm_netlist: BCM netlist requires "), 1u);

    const U2B_BCM_NETLIST* bcm = env->get_chip_db_entry()->get_bcm_netlist();
    ASSERT_NE(bcm, nullptr);
    // get_index returns -1 for an atom outside the BCM netlist. The LUT and the register share one
    // entry because they share one record, while the RAM has no record and no entry.
    const int lab_index = bcm->get_index(env_atom(env, "lut")->get_id());
    ASSERT_NE(lab_index, -1);
    EXPECT_EQ(bcm->get_index(env_atom(env, "reg")->get_id()), lab_index);
    EXPECT_NE(bcm->get_index(env_atom(env, "mac")->get_id()), -1);
    EXPECT_EQ(bcm->get_index(env_atom(env, "ram")->get_id()), -1);
    // The LUT and register record yields two BCM nodes. The second node carries the pulse width of
    // 2.
    const U2B_BCM_INFO* info = bcm->get_bcm_info()[size_t(lab_index)];
    ASSERT_EQ(info->bcm_nodes.size(), 2u);
    int register_pulse_width = -1;
    EXPECT_TRUE(cga_current_interface()->get_enum_data(info->bcm_nodes[1], CGA_ENUM_TDC_PULSE_WIDTH,
                                                       &register_pulse_width));
    EXPECT_EQ(register_pulse_width, 2);
    const std::vector<std::string> ops = compile.trace_ops();
    // The BCM netlist is generated exactly once during work().
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "u2b_generate_bcm_netlist"), 1);
}

TEST(FtkU2bPostfit, MirtelBuildsRecordsButNeitherChecksNorBuildsTheBcmNetlist) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_MIRTEL, lab_design(DEV_FAMILY_MIRTEL));
    FITCC_ENV* env = compile.setup();

    FTK_U2B_POSTFIT(env).work();

    // On Mirtel the MAC still gets its record, but no BCM netlist exists and none is generated.
    EXPECT_NE(env->get_u2b_config_db()->lookup_config(env_atom(env, "mac")), nullptr);
    EXPECT_EQ(env->get_chip_db_entry()->get_bcm_netlist(), nullptr);
    EXPECT_EQ(ftk_trace_index_of(compile.trace_ops(), "u2b_generate_bcm_netlist"), -1);
}

struct MISSING_RECORD_CASE {
    CDB_ATOM_BASIC_TYPE type;
    DEV_PHYS_IMPL_ENUM mode;  // DEV_PHYS_IMPL_INVALID: the type's default
    bool is_error;
};

class FtkU2bPostfitMissingRecord : public testing::TestWithParam<MISSING_RECORD_CASE> {};

// The MAC named first gets a record, so only the atom under test lacks one. The expected message
// names atom 1, the second atom added, which is the atom under test.
TEST_P(FtkU2bPostfitMissingRecord, OnlyLabLutsAndRegistersMustHaveARecord) {
    const MISSING_RECORD_CASE& c = GetParam();
    DESIGN_BUILDER builder("missing_record", DEV_FAMILY_TORVIK);
    builder.add_atom(CDB_ATOM_BASIC_MAC, "first");
    CDB_ATOM_NODE* atom = builder.add_atom(c.type, "atom");
    // The mode is set only when the case names one; otherwise the type's default stays.
    if (c.mode != DEV_PHYS_IMPL_INVALID) builder.set_mode(atom, c.mode);
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
    FITCC_ENV* env = compile.setup();
    add_record(env, {"first"}, new U2B_CONFIG_SIMPLE);
    // Named this way so it does not clash with the DESIGN_BUILDER above.
    FTK_U2B_POSTFIT builder_under_test(env);

    // Per the cases: a combinational cell, a LUT-RAM and a LAB register without a record are
    // errors, while an I/O input register and a RAM are not.
    if (c.is_error) {
        FTK_EXPECT_INTERNAL_ERROR(builder_under_test.check_u2b_configs_for_conflicts(),
                                  "Atom not found in configuration - see debug messages");
        EXPECT_TRUE(
            has_line(compile, "FTK", "Atom 1 appears to be a LAB LUT or FF, but was not found in a configuration"));
    } else {
        builder_under_test.check_u2b_configs_for_conflicts();
        EXPECT_TRUE(compile.capture().internal_errors().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Atoms, FtkU2bPostfitMissingRecord,
                         testing::Values(MISSING_RECORD_CASE{CDB_ATOM_BASIC_LCELL_COMB, DEV_PHYS_IMPL_INVALID, true},
                                         MISSING_RECORD_CASE{CDB_ATOM_BASIC_LUTRAM, DEV_PHYS_IMPL_INVALID, true},
                                         MISSING_RECORD_CASE{CDB_ATOM_BASIC_FF, DEV_PHYS_IMPL_LAB, true},
                                         MISSING_RECORD_CASE{CDB_ATOM_BASIC_FF, DEV_PHYS_IMPL_IO_INPUT_FF, false},
                                         MISSING_RECORD_CASE{CDB_ATOM_BASIC_RAM, DEV_PHYS_IMPL_INVALID, false}));

// A LAB record holding a RAM does not translate: Torvik stops, the other families pass
// it over after a second, verbose translation whose content is not written.
TEST(FtkU2bPostfit, ARecordThatDoesNotTranslate) {
    // Dralen runs first. Its check passes over the RAM record, while Torvik's check ends in the
    // internal error.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_DRALEN, DEV_FAMILY_TORVIK}) {
        SCOPED_TRACE(family);
        FTK_TEST_COMPILE compile(family, lab_design(family));
        compile.capture().enable_debug("U2B", 4);
        FITCC_ENV* env = compile.setup();
        add_record(env, {"lut", "reg"}, new U2B_CONFIG_TK_LAB);
        // This record holds only the RAM, which is the atom that does not translate.
        add_record(env, {"ram"}, new U2B_CONFIG_TK_LAB);
        FTK_U2B_POSTFIT builder(env);
        if (family == DEV_FAMILY_TORVIK) {
            FTK_EXPECT_INTERNAL_ERROR(builder.check_u2b_configs_for_conflicts(), "bcm_content");
            // The internal error ends the Torvik check, so the Dralen expectations are not applied
            // to it.
            continue;
        }
        builder.check_u2b_configs_for_conflicts();
        // Dralen logs the refusal once and writes no translated content for it.
        EXPECT_EQ(count_lines_containing(compile, "U2B", "does not translate: an atom is of a kind"), 1u);
        EXPECT_EQ(count_lines_containing(compile, "U2B", "bcm content"), 0u);
    }
}

TEST(FtkU2bPostfit, LutRamRecordsAreTranslatedOnlyWhenAsked) {
    for (bool translate_lutram : {false, true}) {
        SCOPED_TRACE(translate_lutram);
        DESIGN_BUILDER builder("lutram", DEV_FAMILY_TORVIK);
        builder.add_atom(CDB_ATOM_BASIC_LUTRAM, "lutram");
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, builder.take());
        compile.set_on("ftk_u2b_enable_debug_mode");
        // The LUT-RAM record is translated only when this setting is on, and that translation logs
        // exactly one content line for its single node.
        if (translate_lutram) compile.set_on("enable_u2b_lutram_translator_in_ftk");
        compile.capture().enable_debug("U2B", 4);
        FITCC_ENV* env = compile.setup();
        add_record(env, {"lutram"}, new U2B_CONFIG(U2B_CONFIG_TYPE_LUTRAM));

        FTK_U2B_POSTFIT(env).check_u2b_configs_for_conflicts();

        EXPECT_EQ(count_lines_containing(compile, "U2B", "bcm content ip 5 nodes 1"), translate_lutram ? 1u : 0u);
    }
}

TEST(FtkU2bPostfit, AtomsOfTheBcmNetlistAreNeitherLookedUpNorTranslated) {
    for (bool bcm_netlist_first : {false, true}) {
        SCOPED_TRACE(bcm_netlist_first);
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, lab_design(DEV_FAMILY_DRALEN));
        compile.set_on("ftk_u2b_enable_debug_mode");
        compile.capture().enable_debug("U2B", 4);
        FITCC_ENV* env = compile.setup();
        U2B_CONFIG_TK_LAB* lab = add_record(env, {"lut", "reg"}, new U2B_CONFIG_TK_LAB);
        FTK_U2B_POSTFIT builder(env);
        // Building the BCM netlist first removes its atoms from the check. The record then gains
        // no configuration data and logs no translated content.
        if (bcm_netlist_first) builder.make_u2b_bcm_netlist(false);

        builder.check_u2b_configs_for_conflicts();

        EXPECT_EQ(lab->has_configuration_data(), !bcm_netlist_first);
        EXPECT_EQ(count_lines_containing(compile, "U2B", "bcm content ip 2"), bcm_netlist_first ? 0u : 1u);
    }
}

TEST(FtkU2bPostfit, BcmNetlistDumpGoesIntoTheDumpFolder) {
    // The folder is removed before and after the test, so files left by a previous run cannot
    // match.
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ftk_u2b_bcm_dumps";
    std::filesystem::remove_all(dir);
    {
        // Without a BCM netlist and without building one, there is nothing to dump.
        FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, lab_design(DEV_FAMILY_DRALEN), "../top");
        compile.set_setting("dump_dir", dir.c_str());
        compile.set_on("ftk_u2b_bcm_netlist_debug");
        // With the BCM netlist switched off and no netlist present, even the debug setting dumps
        // nothing.
        compile.set_off("ftk_enable_u2b_bcm_netlist");
        FTK_U2B_POSTFIT(compile.setup()).make_u2b_bcm_netlist(true);
        EXPECT_TRUE(files_in(dir).empty());
    }
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, lab_design(DEV_FAMILY_DRALEN), "../top");
    compile.set_setting("dump_dir", dir.c_str());
    compile.set_on("ftk_u2b_bcm_netlist_debug");
    FITCC_ENV* env = compile.setup();
    // The LUT and register share a record and the MAC gets its own, while the RAM has none.
    add_record(env, {"lut", "reg"}, new U2B_CONFIG_TK_LAB);
    add_record(env, {"mac"}, new U2B_CONFIG_SIMPLE);
    FTK_U2B_POSTFIT(env).make_u2b_bcm_netlist(true);

    EXPECT_EQ(files_in(dir), std::vector<std::string>{"ftk_u2b_bcm_netlist.dump"});
    const std::string text = ftk_test_read_file(dir / "ftk_u2b_bcm_netlist.dump");
    // rfind with position 0 is a starts-with test. The count of 3 matches LUT, register and MAC,
    // the atoms placed in records here.
    EXPECT_EQ(text.rfind("atoms 3\n", 0), 0u) << text;
    // Enum 72 is the id the Torvik test's debug lines report for TDC_PULSE_WIDTH, here with the
    // LUT's value of 2.
    EXPECT_NE(text.find("enum 72 = 2"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}

namespace {

// A die with two DQS logic blocks, an I/O block next to the first and one far from
// both, and a LAB. The DQS blocks' location prefix holds a path, which the dump file
// names must not follow.
DEV_DEVICE* dqs_device() {
    CATALOGUE_BUILDER builder(CATALOGUE_PART{DEV_FAMILY_DRALEN, DEV_PART_GENERIC, 1, "dqs_test", 4, 6});
    builder.element(DEV_ELEMENT_DQS_LOGIC_BLOCK)->edit_data().set_string(DEV_ELEMENT_DESC_STRING_LOC_PREFIX, "../dqs");
    const DYGR_PHYS_IMPL_INFO* dqs = builder.add_phys_impl(DEV_ELEMENT_DQS_LOGIC_BLOCK, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PHYS_IMPL_INFO* io = builder.add_phys_impl(DEV_ELEMENT_IO, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PHYS_IMPL_INFO* ibuf = builder.add_phys_impl(DEV_ELEMENT_IO_INPUT_BUFFER, DEV_PHYS_IMPL_DEFAULT, {});
    const DYGR_PHYS_IMPL_INFO* lab = builder.add_phys_impl(DEV_ELEMENT_LAB, DEV_PHYS_IMPL_LAB, {});
    // The two DQS blocks sit at (0,1) and (0,2). Below, one I/O block shares (0,1) with the first
    // DQS block, and the other sits at (0,4), away from both.
    builder.add_block(dqs, 0, 1, 0);
    builder.add_block(dqs, 0, 2, 0);
    builder.add_block(ibuf, 0, 1, 0, builder.add_block(io, 0, 1, 0));
    builder.add_block(ibuf, 0, 4, 0, builder.add_block(io, 0, 4, 0));
    builder.add_block(builder.add_phys_impl(DEV_ELEMENT_LAB_CELL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 1, 0,
                      builder.add_block(lab, 1, 1, 0));
    // The caller receives the device and deletes it once the test is done with it.
    return builder.finish();
}

}  // namespace

TEST(FtkU2bPostfit, DqsGroupRecordsAndTheirDumps) {
    const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "ftk_u2b_dqs_dumps";
    std::filesystem::remove_all(dir);
    DESIGN_BUILDER design("dqs", DEV_FAMILY_DRALEN);
    for (const char* name : {"near", "far", "lut", "pad"}) {
        // Three input buffers and one combinational cell, placed below by global location id.
        design.add_atom(name == std::string("lut") ? CDB_ATOM_BASIC_LCELL_COMB : CDB_ATOM_BASIC_IO_IBUF, name);
    }
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN, design.take());
    compile.set_setting("dump_dir", dir.c_str());
    FITCC_ENV* env = compile.setup();
    DEV_DEVICE* device = dqs_device();
    const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
    // near is placed at the I/O buffer beside the first DQS block, and far at the distant one.
    env_atom(env, "near")->set_location_index(
        static_cast<int>(place_info->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, 0, 1, 0)));
    env_atom(env, "far")->set_location_index(
        static_cast<int>(place_info->get_global_id(DEV_ELEMENT_IO_INPUT_BUFFER, 0, 4, 0)));
    env_atom(env, "lut")->set_location_index(
        static_cast<int>(place_info->get_global_id(DEV_ELEMENT_LAB_CELL, 1, 1, 0)));
    // pad is placed on the first DQS block itself.
    env_atom(env, "pad")->set_location_index(
        static_cast<int>(place_info->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, 0, 1, 0)));

    // The custom device is current only while the records are built. The compile's device is
    // restored right after, so later code sees it again.
    DMGR_UTILITY::set_current_device(device);
    FTK_U2B_POSTFIT(env).create_u2b_config_for_ioregdqs();
    DMGR_UTILITY::set_current_device(compile.device());

    const U2B_CONFIG* group = env->get_u2b_config_db()->lookup_config(env_atom(env, "near"));
    ASSERT_NE(group, nullptr);
    // The group holds the nearby buffer and the DQS-placed atom in that order. far gets no group,
    // and the LUT is not an I/O atom.
    EXPECT_EQ(group->get_atom_list(), (U2B_ATOM_LIST{env_atom(env, "near"), env_atom(env, "pad")}));
    EXPECT_EQ(env->get_u2b_config_db()->get_num_configs(), 1u);
    // far's location is reported by name when no DQS group is found for it.
    EXPECT_TRUE(has_line(compile, "FTK", "Could not find DQS group for X0Y4S0"));
    // One dump for the DQS group with atoms, named safely inside the dump folder.
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"ftk_u2b_ioregdqs_group_.._dqs_X0Y1S0.dump"});
    std::filesystem::remove_all(dir);
    // The device is deleted only after the compile's device has been made current again.
    delete device;
}
