/*
 * Tests the transceiver reconfiguration operation with gtest, driving it through the
 * FTK_TEST_HSSI_RECONFIG harness: each test builds a small design, starts the operation, builds it
 * against the fixture's environment and checks its controller groups, merge-decision hashes,
 * posted messages, debug lines and dump files. The helpers wire an SNMM atom back to a channel-map
 * RAM through a driver cell and an arbiter register, and the build groups SNMM atoms by the RAM
 * they reach. Merge-log tests call update_cells_to_merge and then update_merged_cell, and read
 * back what the operation filed. The operation is a process-wide singleton reached through get_op,
 * so a test that builds it again calls destroy_op first. Other tests run the HSSI module's design
 * stage on a strip environment, read report entries from the LOGDB database, or compare dump text.
 */
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fitter/ftk/hssi/ftk_hssi_reconfig_merge_log.h"
#include "fitter/ftk/hssi/ftk_hssi_reconfig_op.h"
#include "fitter/ftk/hssi/ftk_logdb_hssi_reconfig_log.h"
#include "host/logdb/logdb_database.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cga_interface.h"
#include "host/mem/mem.h"
#include "host/cut/cut_ram_util.h"
#include "h/ytl_bool_vector_sys.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "tests/support/ftk_test_hssi_reconfig.h"
#include "tests/support/ftk_test_hssi_strip_env.h"

namespace {

// A 32-character word of zeros, the word width the build's validation accepts (a 16-bit file fails
// with "should be 32"); the memory files here are written as copies of it.
const std::string s_hrop_zero_word(32, '0');

// One reconfigurable channel: SNMMADDRESS[0] <- driver <- arbiter register of interface
// `number` <- `ram`; the SNMM cell serves the receive buffer of its own channel "<snmm>_".
void hrop_interface(FTK_TEST_HSSI_RECONFIG& r, const std::string& snmm_name, int number, CDB_ATOM_NODE* ram,
                    const std::string& ctrl = "ctrl") {
    CDB_ATOM_NODE* snmm = r.snmm(snmm_name);
    CDB_ATOM_NODE* driver = r.lcell(ctrl + "|drv_" + snmm_name);
    // The register's name carries the arbiter index pif[number], which the build takes as the
    // logical interface: two calls with one number on one RAM make the duplicate claim of message
    // 184045, and number 2 shows as "Logical interface (id: 2)" in the dumps.
    CDB_ATOM_NODE* reg = r.ff(ctrl + "|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[" + std::to_string(number) +
                              "]|req_" + snmm_name);
    // Each drive feeds the first atom into the given input of the second, so the chain runs
    // SNMMADDRESS[0] <- driver <- register <- RAM. Without this chain the build logs "Failed to
    // find Channel Map RAM" for the SNMM atom.
    r.drive(driver, snmm, DB_IPORT_SNMMADDRESS, 0);
    r.drive(reg, driver, DB_IPORT_DATAC);
    r.drive(ram, reg, DB_IPORT_DATAIN);
    // rx_channel makes the prefixed channel atoms that later tests look up by name, among them
    // "<prefix>rx_buf", "<prefix>rx_pin", "<prefix>cdr_pll", "<prefix>refclk_mux" and the cluster
    // "<prefix>rx_ch".
    r.rx_channel(snmm_name + "_");
    r.link(snmm_name, snmm_name + "_rx_buf");
}

// A channel-map RAM slice of controller `ctrl` reading `file`, written with 16 words.
CDB_ATOM_NODE* hrop_ram(FTK_TEST_HSSI_RECONFIG& r, const std::string& ctrl, const std::string& file,
                        bool write = true) {
    // With write false no file is written, and AMissingMemoryFileIsTheUsersError relies on that to
    // get message 184054 instead of an internal error.
    if (write) r.write_mem_file(file, std::vector<std::string>(16, s_hrop_zero_word));
    // The controller prefix decides which RAM an interface reaches, and so which controller group
    // it joins; "c0" and "c1" give two groups.
    return r.ram(ctrl + "|tk_xrbasic_lif:lif|ram0", file);
}

// Renders each controller group as one "interface:atom id" line, pairs joined by commas in the
// order get_snmm_cell_groups yields them, for example "0:12,1:15,2:20" for interfaces 0, 1 and 2.
std::vector<std::string> hrop_controller_snmm_names(FTK_TEST_HSSI_RECONFIG& r, const FTK_HSSI_RECONFIG_OP* op) {
    std::vector<std::string> names;
    for (const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller : *op->get_controller_group_vec()) {
        std::string line;
        for (const auto& entry : controller->get_snmm_cell_groups()) {
            if (!line.empty()) line += ",";
            line += std::to_string(entry.first) + ":" + std::to_string(entry.second->get_snmm_atom_id());
        }
        names.push_back(line);
    }
    (void)r;
    return names;
}

// One pass with an empty design and one with only a plain logic cell and a receive channel: with
// no SNMM atom either way, build succeeds, posts no message, allocates neither the controller
// vector nor the merge hashes, and do_work reports that it had nothing to do.
TEST(FtkHssiReconfigOpBuild, WithoutSnmmAtomsThereIsNoWorkAndNoMessage) {
    for (bool with_atoms : {false, true}) {
        SCOPED_TRACE(with_atoms);
        FTK_TEST_HSSI_RECONFIG r;
        if (with_atoms) {
            r.lcell("logic");
            r.rx_channel("a_");
        }
        FTK_HSSI_RECONFIG_OP* op = r.start();
        // s_debug_dump_count is static and keeps counting across tests, so the check is relative:
        // one do_work adds exactly one run.
        const int runs = FTK_HSSI_RECONFIG_OP::s_debug_dump_count;
        EXPECT_TRUE(op->build(r.fixture().env()));
        EXPECT_TRUE(r.capture().records().empty());
        EXPECT_FALSE(op->has_work());
        EXPECT_EQ(op->get_controller_group_vec(), nullptr);
        EXPECT_EQ(op->get_snmm_merge_decisions_hash(), nullptr);
        EXPECT_TRUE(r.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP::build() spent 0 seconds"));
        EXPECT_TRUE(op->do_work());
        EXPECT_TRUE(r.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: Had NO work to do!"));
        EXPECT_EQ(FTK_HSSI_RECONFIG_OP::s_debug_dump_count, runs + 1);
        // With no controller group there is no memory file, and are_mem_files_unique reports
        // false.
        EXPECT_FALSE(op->are_mem_files_unique());
        // After destroy_op, get_op yields null; the next loop pass starts its own operation from
        // that state.
        FTK_HSSI_RECONFIG_OP::destroy_op();
        EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
    }
}

// Atoms 0..: c0 interfaces 0 and 1, c1 interface 0, then c0 interface 2; an SNMM atom
// whose driver reaches no RAM comes last.
TEST(FtkHssiReconfigOpBuild, ControllersByRamInOrderOfTheirFirstSnmmAtom) {
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* ram0 = hrop_ram(r, "c0", "c0.mif");
    CDB_ATOM_NODE* ram1 = hrop_ram(r, "c1", "c1.mif");
    hrop_interface(r, "x0", 0, ram0, "c0");
    hrop_interface(r, "x1", 1, ram0, "c0");
    hrop_interface(r, "y0", 0, ram1, "c1");
    // x2 is added after y0 but still joins c0's group, because grouping goes by RAM; groups are
    // ordered by their first SNMM atom, so c0 (first atom x0) comes before c1 (first atom y0).
    hrop_interface(r, "x2", 2, ram0, "c0");
    // This SNMM atom has a receive channel but no driver chain, so the build reaches no RAM for
    // it; outside strict mode that is only the single sub-message of 184043, not a failure.
    r.snmm("lost|snmm");
    r.rx_channel("lost_");
    r.link("lost|snmm", "lost_rx_buf");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    EXPECT_TRUE(op->has_work());
    // Group 0 holds interfaces 0, 1 and 2 with the atoms x0, x1 and x2; group 1 holds interface 0
    // with y0.
    const std::vector<std::string> expected = {
        "0:" + std::to_string(r.id("x0")) + ",1:" + std::to_string(r.id("x1")) + ",2:" + std::to_string(r.id("x2")),
        "0:" + std::to_string(r.id("y0"))};
    EXPECT_EQ(hrop_controller_snmm_names(r, op), expected);
    const auto* controllers = op->get_controller_group_vec();
    for (const char* name : {"x0", "x1", "x2"})
        EXPECT_EQ(op->get_reconfig_controller_group_from_snmm_atom(r.id(name)), (*controllers)[0]) << name;
    EXPECT_EQ(op->get_reconfig_controller_group_from_snmm_atom(r.id("y0")), (*controllers)[1]);
    // An SNMM atom that belongs to no group is looked up as null rather than raising an error.
    EXPECT_EQ(op->get_reconfig_controller_group_from_snmm_atom(r.id("lost|snmm")), nullptr);
    // The RAM cell points back at the group that owns it.
    EXPECT_EQ((*controllers)[0]->get_ram_cell()->get_controller_group(), (*controllers)[0]);
    ASSERT_NE(op->get_snmm_merge_decisions_hash(), nullptr);

    const std::vector<MSG_RECORD> records = r.capture().records();
    ASSERT_EQ(records.size(), 2u);
    // 184042 announces the number of controllers found; 184043 then lists, as 184044 sub-messages,
    // each SNMM block left without one.
    EXPECT_EQ(records[0].number, 184042u);
    EXPECT_EQ(records[0].text, "Found 2 Transceiver Reconfiguration Controllers");
    EXPECT_EQ(records[1].number, 184043u);
    EXPECT_EQ(records[1].text,
              "Fitter was unable to find Transceiver Reconfiguration Controllers associated with the following 1 "
              "XCVR PHY IP component blocks");
    ASSERT_EQ(records[1].sub_messages.size(), 1u);
    EXPECT_EQ(records[1].sub_messages[0].number, 184044u);
    EXPECT_EQ(records[1].sub_messages[0].text, "Sennet Memory Map block lost|snmm");
    EXPECT_TRUE(r.capture().has_debug_line_containing(
        "FTK_HSSI_RECONFIG_OP: Investigating SNMM atom (id: " + std::to_string(r.id("x0")) + ")"));
    EXPECT_TRUE(r.capture().has_debug_line_containing(
        "FTK_HSSI_RECONFIG_OP: Failed to find Channel Map RAM for SNMM atom id: " + std::to_string(r.id("lost|snmm"))));

    // Work done: the records go, the controllers stay until the operation does.
    EXPECT_TRUE(op->do_work());
    EXPECT_TRUE(r.capture().has_debug_line_containing("FTK_HSSI_RECONFIG_OP: Completed reconfiguration mappings"));
    // do_work releases the merge-decision hashes, so the getter returns null afterwards while the
    // controller groups remain.
    EXPECT_EQ(op->get_snmm_merge_decisions_hash(), nullptr);
}

// With ftk_hssi_reconfig_strict_mode on, the unreached SNMM atom that the previous test only
// warned about becomes an internal error whose failed condition is the text shown.
TEST(FtkHssiReconfigOpBuild, StrictModeMakesAMissingRamAnInternalError) {
    FTK_TEST_HSSI_RECONFIG r;
    r.snmm("lost|snmm");
    r.rx_channel("lost_");
    r.link("lost|snmm", "lost_rx_buf");
    FTK_HSSI_RECONFIG_OP* op = r.start({{"ftk_hssi_reconfig_strict_mode", "on"}});
    FTK_EXPECT_INTERNAL_ERROR(op->build(r.fixture().env()), "map_ram_cell->size() != 0");
}

// x0 and x1 both claim interface 3; z (a later atom) is never examined.
TEST(FtkHssiReconfigOpBuild, AnInterfaceFiledTwiceFailsTheBuildAndEndsTheScan) {
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* ram0 = hrop_ram(r, "c0", "c0.mif");
    hrop_interface(r, "x0", 3, ram0, "c0");
    hrop_interface(r, "x1", 3, ram0, "c0");
    hrop_interface(r, "z", 4, ram0, "c0");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    // The second claim on interface 3 fails the build with 184045, and its two sub-messages name
    // the two claimants.
    EXPECT_FALSE(op->build(r.fixture().env()));
    const std::vector<MSG_RECORD> records = r.capture().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 184045u);
    EXPECT_EQ(records[0].sub_messages.size(), 2u);
    // 184042 is never posted, so the duplicate is caught before the controllers are announced.
    EXPECT_EQ(r.capture().count_with_number(184042), 0u);
    // The scan stops at the duplicate: z, the later atom, is never investigated, and the memory
    // files are not made unique.
    EXPECT_FALSE(r.capture().has_debug_line_containing("Investigating SNMM atom (id: " + std::to_string(r.id("z"))));
    EXPECT_FALSE(r.capture().has_debug_line_containing("make_mem_files_unique"));
    // has_work still reports true after the failed build.
    EXPECT_TRUE(op->has_work());
    // x1's claim failed, so x1 never entered the atom-to-group map.
    EXPECT_EQ(op->get_reconfig_controller_group_from_snmm_atom(r.id("x1")), nullptr);
    // No maps after the failed build: a merge records nothing rather than reach one.
    op->merged_atoms(r.id("x0"), r.id("x1"));
    EXPECT_EQ(op->get_snmm_merge_decisions_hash(), nullptr);
}

TEST(FtkHssiReconfigOpBuild, AMissingMemoryFileIsTheUsersError) {
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* ram0 = hrop_ram(r, "c0", "absent.mif", false);
    hrop_interface(r, "x0", 0, ram0, "c0");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    EXPECT_FALSE(op->build(r.fixture().env()));
    // A missing memory file is the user's error: a message, and no internal error.
    EXPECT_TRUE(r.capture().internal_errors().empty());
    // 184042 comes before 184054, so the controllers are counted before their file is read.
    EXPECT_EQ(ftk_test_message_trees(r.capture()), (std::vector<std::string>{"184042", "184054"}));
    const std::vector<std::string> texts = r.capture().texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[1].find("absent.mif\" of the transceiver"), std::string::npos) << texts[1];
    EXPECT_NE(texts[1].find("-- the file does not exist"), std::string::npos) << texts[1];
    // The failed read creates no "db" folder under the test folder.
    EXPECT_FALSE(std::filesystem::exists(r.folder() / "db"));
}

// Works on an operation that was started but not built, filling its maps by hand to reach each
// guard.
TEST(FtkHssiReconfigOp, OwnershipMapAndMergeMapsGuardTheirInvariants) {
    FTK_TEST_HSSI_RECONFIG r;
    FTK_HSSI_RECONFIG_OP* op = r.start();
    FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller = new FTK_HSSI_RECONFIG_CONTROLLER_GROUP();
    // The group is handed to the operation's vector and not deleted here; after tear_down the
    // vector itself is gone.
    op->get_controller_group_vec()->push_back(controller);
    op->add_to_snmm_atom_to_controller_group_hash(7, controller);
    EXPECT_EQ(op->get_reconfig_controller_group_from_snmm_atom(7), controller);
    // Mapping one SNMM atom a second time is an internal error, and so is mapping one to a null
    // group.
    FTK_EXPECT_INTERNAL_ERROR(op->add_to_snmm_atom_to_controller_group_hash(7, controller),
                              "this->m_snmm_atom_id_to_controller_group_hash.find(snmm_atom_id) == "
                              "this->m_snmm_atom_id_to_controller_group_hash.end()");
    FTK_EXPECT_INTERNAL_ERROR(op->add_to_snmm_atom_to_controller_group_hash(8, nullptr), "controller_group != 0");
    op->allocate_merge_hashes();
    // The merge hashes may be allocated only once; a second allocation trips the guard.
    FTK_EXPECT_INTERNAL_ERROR(op->allocate_merge_hashes(), "this->m_snmm_merge_decisions_hash == 0");
    // tear_down drops the atom map and the controller vector but only empties the merge hashes;
    // cleanup is what frees them, as the null TX PLL hash shows.
    op->tear_down();
    EXPECT_EQ(op->get_reconfig_controller_group_from_snmm_atom(7), nullptr);
    EXPECT_EQ(op->get_controller_group_vec(), nullptr);
    EXPECT_NE(op->get_snmm_merge_decisions_hash(), nullptr);  // only emptied
    op->cleanup();
    EXPECT_EQ(op->get_tx_pll_merge_decisions_hash(), nullptr);
    op->release_merge_hashes();
}

// One settings case: the step and index values as strings (null leaves that setting unset), the
// step and index the operation should end up with, and the text of error 184055 if one is
// expected.
struct HROP_SETTING_CASE {
    // Also used as the gtest parameter name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* step;
    const char* index;
    int expected_step;
    int expected_index;
    const char* error;  // null: no error
};

// One interface of a 16-word file: steps 3 (the default indexes of the reference clock and
// CGB words below it) to 16 fit.
const HROP_SETTING_CASE s_hrop_setting_cases[] = {
    {"Defaults", nullptr, nullptr, 4, 0, nullptr},
    {"StepEightIndexSeven", "8", "7", 8, 7, nullptr},
    {"StepZero", "0", nullptr, 4, 0,
     "Setting ftk_hssi_reconfig_mem_file_step_size has the value 0, outside the range 3 to 16 that it accepts"},
    // A step out of its range leaves an index within the default step alone, and every
    // value goes back to its default.
    {"StepNegative", "-3", "2", 4, 0,
     "Setting ftk_hssi_reconfig_mem_file_step_size has the value -3, outside the range 3 to 16 that it accepts"},
    {"IndexAtTheStep", "4", "4", 4, 0,
     "Setting ftk_hssi_reconfig_mem_file_location_map_relative_index has the value 4, outside the range 0 to 3 that "
     "it accepts"},
    {"IndexNegative", nullptr, "-1", 4, 0,
     "Setting ftk_hssi_reconfig_mem_file_location_map_relative_index has the value -1, outside the range 0 to 3 that "
     "it accepts"},
    {"StepThreeHoldsTheDefaults", "3", nullptr, 3, 0, nullptr},
    // The CGB word's default index needs a step of three: the step is the user's setting.
    {"StepTwoLeavesNoRoomForTheCgbWord", "2", nullptr, 4, 0,
     "Setting ftk_hssi_reconfig_mem_file_step_size has the value 2, outside the range 3 to 16 that it accepts"},
    {"StepAsLongAsTheFile", "16", "15", 16, 15, nullptr},
    // A file that holds the default step's words is the user's; a step past it is not.
    {"StepPastTheFile", "17", nullptr, 4, 0,
     "Setting ftk_hssi_reconfig_mem_file_step_size has the value 17, outside the range 3 to 16 that it accepts"},
};

// Parameterised over s_hrop_setting_cases; each case runs the settings test once.
class FtkHssiReconfigOpSettings : public ::testing::TestWithParam<HROP_SETTING_CASE> {};

// Read at every construction and checked against the files once they are read, told once
// per compile however many periphery operations build the operation.
TEST_P(FtkHssiReconfigOpSettings, StepAndIndexesOutsideTheirRangeAreNamedAndTheDefaultsUsed) {
    const HROP_SETTING_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    // One interface (0) on a 16-word file, so a step can be at most 16: interface 0 needs (0 + 1)
    // × step words, and 17 would overrun the file.
    hrop_interface(r, "x0", 0, hrop_ram(r, "c0", "c0.mif"), "c0");
    std::vector<std::pair<std::string, std::string>> settings;
    if (c.step) settings.push_back({"ftk_hssi_reconfig_mem_file_step_size", c.step});
    if (c.index) settings.push_back({"ftk_hssi_reconfig_mem_file_location_map_relative_index", c.index});
    FTK_HSSI_RECONFIG_OP* op = r.start(settings);
    // The second pass destroys and recreates the operation so its constructor reads the settings
    // again; the error must still be counted only once across both builds.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        if (build == 1) {
            FTK_HSSI_RECONFIG_OP::destroy_op();
            // create makes a fresh singleton and get_op hands it back; the earlier op pointer is
            // not used again.
            FTK_HSSI_RECONFIG_OP::create();
            op = FTK_HSSI_RECONFIG_OP::get_op();
        }
        EXPECT_TRUE(op->build(r.fixture().env()));
        // After any range error both values fall back to their defaults, 4 and 0; in StepNegative,
        // for example, the valid-looking index 2 is discarded as well.
        EXPECT_EQ(op->get_step_size_in_mem_vec(), c.expected_step);
        EXPECT_EQ(op->get_location_relative_index(), c.expected_index);
        // Each index lies within the step the operation uses.
        EXPECT_EQ(op->get_refclk_relative_index(), 1);
        EXPECT_EQ(op->get_cgb_relative_index(), 2);
    }
    // Collected over both builds, so a second report of the same setting would show up as two
    // records.
    const std::vector<MSG_RECORD> errors = r.capture().records_with_number(184055);
    if (c.error) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].text, c.error);
    } else {
        EXPECT_TRUE(errors.empty());
    }
    // 184053, the out-of-date file error, never appears: every accepted step fits the 16-word
    // file.
    EXPECT_EQ(r.capture().count_with_number(184053), 0u);
    EXPECT_TRUE(r.capture().internal_errors().empty());
}

// The case's name becomes the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Values, FtkHssiReconfigOpSettings, ::testing::ValuesIn(s_hrop_setting_cases),
                         [](const ::testing::TestParamInfo<HROP_SETTING_CASE>& info) { return info.param.name; });

// Two controllers of interfaces: c0 holds x20, x21, x22 (atoms kept in that order) and
// c1 holds y0; "free|snmm" and "free2|snmm" reach no RAM; plus a TX PLL, a CDR
// reference-clock multiplexer and a plain logic atom.
struct HROP_MERGE_FIXTURE {
    HROP_MERGE_FIXTURE() {
        CDB_ATOM_NODE* ram0 = hrop_ram(r, "c0", "c0.mif");
        CDB_ATOM_NODE* ram1 = hrop_ram(r, "c1", "c1.mif");
        hrop_interface(r, "x20", 0, ram0, "c0");
        hrop_interface(r, "x21", 1, ram0, "c0");
        hrop_interface(r, "x22", 2, ram0, "c0");
        hrop_interface(r, "y0", 0, ram1, "c1");
        // These two SNMM atoms have channels but no driver chain, so after the build they belong
        // to no controller.
        for (const char* name : {"free|snmm", "free2|snmm"}) {
            r.snmm(name);
            r.rx_channel(std::string(name) + "_");
            r.link(name, std::string(name) + "_rx_buf");
        }
        // Two LC PLL channel cells give the TX PLL merge a pair that no controller owns.
        r.channel_cell("lc_pll", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
        r.channel_cell("lc_pll2", CDB_ATOM_BASIC_HSSI_LC_PLL, "LC_PLL");
        op = r.start();
        // The build runs in the constructor; EXPECT rather than ASSERT, because ASSERT cannot
        // return from a constructor.
        EXPECT_TRUE(op->build(r.fixture().env()));
    }

    // Maps an atom name to its placed cell through the design's payload lookup; cells without an
    // atom payload cannot be reached this way.
    FPP_CELL* cell(const std::string& name) { return r.fixture().design()->get_cell_by_payload(r.id(name)); }
    std::vector<FPP_CELL*> cells(const std::vector<std::string>& names) {
        std::vector<FPP_CELL*> result;
        for (const std::string& name : names) result.push_back(cell(name));
        return result;
    }
    // Each entry "kept:removed,removed".
    static std::vector<std::string> entries(const FTK_HSSI_RECONFIG_MERGE_DECISIONS_HASH* hash) {
        std::vector<std::string> result;
        // A null hash gives an empty list, so tests can compare a hash that was never allocated or
        // has been freed.
        if (hash == nullptr) return result;
        for (const auto& entry : *hash) {
            std::string line = std::to_string(entry.first) + ":";
            // Makes lines such as "12:15,17", with the kept atom's id before the colon and the
            // removed ids after it.
            for (size_t i = 0; i < entry.second.size(); ++i) line += (i ? "," : "") + std::to_string(entry.second[i]);
            result.push_back(line);
        }
        return result;
    }
    // Builds the expected line in the same form from names, e.g. entry("x20", {"x21", "x22"})
    // gives "<x20 id>:<x21 id>,<x22 id>".
    std::string entry(const std::string& kept, const std::vector<std::string>& removed) {
        std::string line = std::to_string(id(kept)) + ":";
        for (size_t i = 0; i < removed.size(); ++i) line += (i ? "," : "") + std::to_string(id(removed[i]));
        return line;
    }
    unsigned id(const std::string& name) { return r.id(name); }

    // The harness that owns the design, the settings and the message capture.
    FTK_TEST_HSSI_RECONFIG r;
    // Points at the singleton that start returned; this fixture never deletes it.
    FTK_HSSI_RECONFIG_OP* op = nullptr;
};

// Each pair of calls is one merge: update_cells_to_merge names every cell involved,
// update_merged_cell names the survivor, and the others are filed under the survivor's atom id in
// the hash for its kind.
TEST(FtkHssiReconfigMergeLog, RemovedAtomsAreFiledUnderTheKeptOneInCellOrder) {
    HROP_MERGE_FIXTURE f;
    FTK_HSSI_RECONFIG_MERGE_LOG log;
    EXPECT_FALSE(log.has_merged());
    // x20 is kept and x21 and x22 are removed.
    log.update_cells_to_merge(nullptr, f.cells({"x20", "x21", "x22"}));
    log.update_merged_cell(nullptr, f.cell("x20"));
    // has_merged becomes true once a merge has been completed.
    EXPECT_TRUE(log.has_merged());
    // A kept atom not among the cells takes every one; the same pair twice is kept twice.
    log.update_cells_to_merge(nullptr, f.cells({"x22", "x21"}));
    log.update_merged_cell(nullptr, f.cell("x20"));
    // PLLs and multiplexers file by the kept atom's kind, whoever owns them.
    log.update_cells_to_merge(nullptr, f.cells({"lc_pll", "lc_pll2"}));
    // The LC PLL merge keeps lc_pll2 and files lc_pll under it in the TX PLL hash.
    log.update_merged_cell(nullptr, f.cell("lc_pll2"));
    log.update_cells_to_merge(nullptr, f.cells({"x20_cdr_pll", "x21_cdr_pll"}));
    // CDR PLLs land in the same TX PLL hash, keyed by the kept x21_cdr_pll.
    log.update_merged_cell(nullptr, f.cell("x21_cdr_pll"));
    log.update_cells_to_merge(nullptr, f.cells({"x20_refclk_mux", "x21_refclk_mux"}));
    log.update_merged_cell(nullptr, f.cell("x20_refclk_mux"));
    // Nobody's SNMM atoms and plain atoms record nothing.
    log.update_cells_to_merge(nullptr, f.cells({"free|snmm", "free2|snmm"}));
    log.update_merged_cell(nullptr, f.cell("free|snmm"));
    log.update_cells_to_merge(nullptr, f.cells({"x20_rx_buf", "x21_rx_buf"}));
    log.update_merged_cell(nullptr, f.cell("x20_rx_buf"));

    // The x20 entry gathers x21 and x22 from the first merge, then x22 and x21 from the second, in
    // the order the cells were given, duplicates included; the free SNMM merge added nothing.
    EXPECT_EQ(HROP_MERGE_FIXTURE::entries(f.op->get_snmm_merge_decisions_hash()),
              std::vector<std::string>{f.entry("x20", {"x21", "x22", "x22", "x21"})});
    const std::vector<std::string> plls = {f.entry("x21_cdr_pll", {"x20_cdr_pll"}), f.entry("lc_pll2", {"lc_pll"})};
    // Only the size and membership are checked, not the order, since the two PLL entries have
    // different keys and the hash's iteration order is not fixed.
    std::vector<std::string> pll_entries = HROP_MERGE_FIXTURE::entries(f.op->get_tx_pll_merge_decisions_hash());
    EXPECT_EQ(pll_entries.size(), 2u);
    for (const std::string& expected : plls)
        EXPECT_NE(std::find(pll_entries.begin(), pll_entries.end(), expected), pll_entries.end()) << expected;
    EXPECT_EQ(HROP_MERGE_FIXTURE::entries(f.op->get_cdr_refclk_select_mux_merge_decisions_hash()),
              std::vector<std::string>{f.entry("x20_refclk_mux", {"x21_refclk_mux"})});
}

// A pair of SNMM atom names for a merge whose two atoms do not share a controller.
struct HROP_MERGE_ERROR_CASE {
    const char* name;
    const char* kept;
    const char* removed;
};

// Three cases: two controllers, and an owned and an unowned atom in either role.
const HROP_MERGE_ERROR_CASE s_hrop_merge_error_cases[] = {
    {"DifferentControllers", "x20", "y0"},
    {"OwnedKeepsUnowned", "x20", "free|snmm"},
    {"UnownedKeepsOwned", "free|snmm", "x21"},
};

class FtkHssiReconfigMergeLogControllers : public ::testing::TestWithParam<HROP_MERGE_ERROR_CASE> {};

// Whether the controllers differ or one atom has none, the internal error comes when the survivor
// is named, not when the cells are listed.
TEST_P(FtkHssiReconfigMergeLogControllers, SnmmAtomsMergeOnlyWithinOneController) {
    const HROP_MERGE_ERROR_CASE& c = GetParam();
    HROP_MERGE_FIXTURE f;
    FTK_HSSI_RECONFIG_MERGE_LOG log;
    log.update_cells_to_merge(nullptr, f.cells({c.kept, c.removed}));
    FTK_EXPECT_INTERNAL_ERROR(log.update_merged_cell(nullptr, f.cell(c.kept)),
                              "kept_snmm_controller == removed_snmm_controller");
}

INSTANTIATE_TEST_SUITE_P(Pairs, FtkHssiReconfigMergeLogControllers, ::testing::ValuesIn(s_hrop_merge_error_cases),
                         [](const ::testing::TestParamInfo<HROP_MERGE_ERROR_CASE>& info) { return info.param.name; });

TEST(FtkHssiReconfigMergeLog, CallsOutOfOrderAndCellsWithoutAtoms) {
    HROP_MERGE_FIXTURE f;
    FTK_HSSI_RECONFIG_MERGE_LOG log;
    // The first listing is pending; a second listing before update_merged_cell is an internal
    // error.
    log.update_cells_to_merge(nullptr, f.cells({"x20", "x21"}));
    FTK_EXPECT_INTERNAL_ERROR(log.update_cells_to_merge(nullptr, f.cells({"x20"})),
                              "Multiple update_cells_to_merge() called without calling update_merged_cell()");
    FTK_HSSI_RECONFIG_MERGE_LOG fresh;
    // A fresh log rejects a null cell in the list.
    FTK_EXPECT_INTERNAL_ERROR(fresh.update_cells_to_merge(nullptr, {nullptr}), "cell != NULL");
    FTK_HSSI_RECONFIG_MERGE_LOG atomless;
    // The channel cluster carries no atom payload, so it is found by scanning cell names instead
    // of through cell().
    FPP_CELL* channel_cluster = nullptr;
    for (FPP_CELL* cell : f.r.fixture().design()->get_cells())
        if (cell->name() == "x20_rx_ch") channel_cluster = cell;
    ASSERT_NE(channel_cluster, nullptr);
    FTK_EXPECT_INTERNAL_ERROR(atomless.update_cells_to_merge(nullptr, {channel_cluster}),
                              "update_cells_to_merge(..) needs an atom payload to log the instance names");
    // update_merged_cell needs a cell, and then an atom on that cell; each lack is its own
    // internal error.
    FTK_EXPECT_INTERNAL_ERROR(atomless.update_merged_cell(nullptr, nullptr),
                              "update_merged_cell(..) needs to know the merged cell");
    FTK_EXPECT_INTERNAL_ERROR(atomless.update_merged_cell(nullptr, channel_cluster),
                              "update_merged_cell(..) needs to know the merged atom");
}

// The flows that build no operation: every notification is accepted and nothing kept.
TEST(FtkHssiReconfigMergeLog, WithoutAnOperationNothingIsRecorded) {
    HROP_MERGE_FIXTURE f;
    // With the singleton gone the log accepts a repeated listing and a null survivor without
    // error, and records no merge.
    FTK_HSSI_RECONFIG_OP::destroy_op();
    FTK_HSSI_RECONFIG_MERGE_LOG log;
    for (int i = 0; i < 2; ++i) log.update_cells_to_merge(nullptr, f.cells({"x20", "x21"}));
    log.update_merged_cell(nullptr, nullptr);
    EXPECT_FALSE(log.has_merged());
    EXPECT_TRUE(f.r.capture().internal_errors().empty());
}

// The transceiver module's design stage on a strip: two receive buffers, each served
// by an SNMM interface of one controller; the stage fails when both claim one interface.
TEST(FtkHssiReconfigOpModule, TheDesignStageBuildsTheOperationOnce) {
    // One pass with two interfaces on one controller, one pass where both claim interface 3.
    for (const bool same_interface : {false, true}) {
        SCOPED_TRACE(same_interface);
        // Used only for its folder, which holds the memory file that the design's RAM names.
        FTK_TEST_HSSI_RECONFIG files;  // its folder holds the memory file
        const std::string mem_file = files.write_mem_file("map.mif", std::vector<std::string>(16, s_hrop_zero_word));
        DESIGN_BUILDER b("reconfig", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* ram = b.add_atom(CDB_ATOM_BASIC_RAM, "ctrl|tk_xrbasic_lif:lif|ram0");
        b.set_string(ram, CGA_STRING_MEM_INIT_FILE, mem_file.c_str());
        for (int i = 0; i < 2; ++i) {
            const std::string n = std::to_string(i);
            // In the second pass both registers are named pif[3], so the two SNMM atoms claim one
            // interface.
            const int number = same_interface ? 3 : i;
            CDB_ATOM_NODE* snmm = b.add_atom(CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, ("xcvr" + n + "|snmm").c_str());
            CDB_ATOM_NODE* buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, ("xcvr" + n + "|rx_buf").c_str());
            CDB_ATOM_NODE* drv = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, ("ctrl|drv" + n).c_str());
            CDB_ATOM_NODE* reg = b.add_atom(
                CDB_ATOM_BASIC_FF,
                ("ctrl|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[" + std::to_string(number) + "]|r" + n).c_str());
            // Ties each SNMM atom to its own receive buffer; the ports are given as raw values
            // cast to the port enum types.
            b.connect(snmm, static_cast<DB_OUTPUT_PORT_TYPE>(4616), 0, buf, static_cast<DB_INPUT_PORT_TYPE>(3355), 0);
            // The report names the channel by its pin.
            CDB_ATOM_NODE* pad = b.add_atom(CDB_ATOM_BASIC_IO_PAD, ("xcvr" + n + "|pin").c_str());
            CDB_ATOM_NODE* ibuf = b.add_atom(CDB_ATOM_BASIC_IO_IBUF, ("xcvr" + n + "|ibuf").c_str());
            // The pad and input buffer feed the receive buffer, giving the report a pin name for
            // the channel.
            b.connect(pad, DB_OPORT_PAD_OUT, 0, ibuf, static_cast<DB_INPUT_PORT_TYPE>(9), 0);
            b.connect(ibuf, DB_OPORT_BUFFER_OUT, 0, buf, static_cast<DB_INPUT_PORT_TYPE>(4459), 0);
            b.connect(drv, DB_OPORT_COMBOUT, 0, snmm, DB_IPORT_SNMMADDRESS, 0);
            b.connect(reg, DB_OPORT_Q, 0, drv, DB_IPORT_DATAC, 0);
            b.connect(ram, DB_OPORT_PORTADATAOUT, 0, reg, DB_IPORT_DATAIN, 0);
        }
        // The strip environment takes ownership of the built design; refresh runs the design stage
        // and returns the module, or null when the stage fails.
        FTK_TEST_HSSI_STRIP_ENV env(-1, b.take(), true);
        FTK_MODULE_HSSI* m = env.refresh();
        FTK_TEST_CAPTURE& capture = env.f.capture();
        EXPECT_TRUE(capture.internal_errors().empty());
        // The design stage itself created the operation and built it.
        FTK_HSSI_RECONFIG_OP* op = FTK_HSSI_RECONFIG_OP::get_op();
        ASSERT_NE(op, nullptr);
        EXPECT_TRUE(op->has_work());
        if (same_interface) {
            // The duplicate claim fails the stage with one 184045 and no controller count.
            EXPECT_EQ(m, nullptr);
            EXPECT_EQ(capture.count_with_number(184045), 1u);
            EXPECT_EQ(capture.count_with_number(184042), 0u);
        } else {
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(capture.count_with_number(184042), 1u);
            EXPECT_EQ(op->get_controller_group_vec()->size(), 1u);
            // A later design stage uses the operation as built.
            ASSERT_NE(env.refresh(), nullptr);
            // The second refresh reuses the same operation and posts no second 184042.
            EXPECT_EQ(FTK_HSSI_RECONFIG_OP::get_op(), op);
            EXPECT_EQ(capture.count_with_number(184042), 1u);
        }
        // Destroyed at the end of each pass so the next pass's stage builds a new operation.
        FTK_HSSI_RECONFIG_OP::destroy_op();
    }
}

// Out-of-date controllers: the build's validation reads the word size and word count of
// each controller's memory file against the highest logical interface it serves.
struct HROP_VALIDATE_CASE {
    // Free text with spaces, turned into a valid test name by the generator passed to
    // INSTANTIATE_TEST_SUITE_P.
    const char* label;
    int word_size;
    int words;
    // 0 means only x0 at interface 0; any other value adds x5 at that interface on the same RAM.
    int highest_interface;
    const char* step;  // the step setting, none when null
    const char* tree;  // messages after 184042 (none when passed)
    const char* sub_text;
};

// The words needed are (highest interface + 1) × step, with step 4 by default: interface 5 needs 6
// × 4 = 24 words, so 23 fails and 24 passes; a step of 8 makes it 6 × 8 = 48, and interface 0
// alone needs 4, so 3 words fail.
const HROP_VALIDATE_CASE s_hrop_validate_cases[] = {
    {"word size 16", 16, 32, 0, nullptr, "184053(184049)", "has a word size of 16, but the word size should be 32"},
    {"23 words for interface 5", 32, 23, 5, nullptr, "184053(184052)",
     "has 23 words, but the number of words should be at least 24"},
    {"24 words for interface 5", 32, 24, 5, nullptr, nullptr, nullptr},
    {"step 8, 48 words", 32, 48, 5, "8", nullptr, nullptr},
    // Too few even for the default step: the file is out of date, whatever the step.
    {"step 8, 23 words", 32, 23, 5, "8", "184053(184052)",
     "has 23 words, but the number of words should be at least 48"},
    {"3 words for interface 0", 32, 3, 0, nullptr, "184053(184052)",
     "has 3 words, but the number of words should be at least 4"},
};

// Parameterised over s_hrop_validate_cases.
class FtkHssiReconfigOpValidate : public ::testing::TestWithParam<HROP_VALIDATE_CASE> {};

TEST_P(FtkHssiReconfigOpValidate, MemoryFileMustFitTheInterfaces) {
    const HROP_VALIDATE_CASE& c = GetParam();
    FTK_TEST_HSSI_RECONFIG r;
    // The word size is passed along with the words, so the file states the width being tested.
    r.write_mem_file("c0.mif", std::vector<std::string>(c.words, std::string(c.word_size, '0')), c.word_size);
    CDB_ATOM_NODE* ram0 = r.ram("c0|tk_xrbasic_lif:lif|ram0", "c0.mif");
    hrop_interface(r, "x0", 0, ram0, "c0");
    if (c.highest_interface > 0) hrop_interface(r, "x5", c.highest_interface, ram0, "c0");
    std::vector<std::pair<std::string, std::string>> settings;
    if (c.step != nullptr) settings.push_back({"ftk_hssi_reconfig_mem_file_step_size", c.step});
    FTK_HSSI_RECONFIG_OP* op = r.start(settings);
    // A case passes when no message tree is expected after 184042.
    const bool passed = c.tree == nullptr;
    EXPECT_EQ(op->build(r.fixture().env()), passed);
    EXPECT_TRUE(r.capture().internal_errors().empty());
    std::vector<std::string> expected = {"184042"};
    if (!passed) expected.push_back(c.tree);
    EXPECT_EQ(ftk_test_message_trees(r.capture()), expected);
    if (!passed) {
        // The first 184053 names the RAM block in its text; the detail sits in its first
        // sub-message.
        const MSG_RECORD error = r.capture().records_with_number(184053).at(0);
        EXPECT_NE(error.text.find("associated with block c0|tk_xrbasic_lif:lif|ram0 is out-of-date"),
                  std::string::npos)
            << error.text;
        // The message is tied to no atom ids.
        EXPECT_TRUE(error.atom_ids.empty());
        EXPECT_NE(error.sub_messages.at(0).text.find(c.sub_text), std::string::npos) << error.sub_messages[0].text;
        // Which debug line is logged depends on which check failed: the word size is checked
        // first, then the word count.
        const char* line = c.word_size != 32 ? "FTK_HSSI_RECONFIG_OP: Found incorrect word_size!"
                                              : "FTK_HSSI_RECONFIG_OP: Found incorrect num of words!";
        EXPECT_TRUE(r.capture().has_debug_line_containing(line));
        // A failed build sets up nothing for the merges.
        EXPECT_EQ(op->get_snmm_merge_decisions_hash(), nullptr);
        // Without a collector the same check fails and posts nothing.
        const size_t before = r.capture().records().size();
        // Run again after the failed build with no message collector: it still returns false and
        // adds no record.
        EXPECT_FALSE(op->validate_reconfig_structures(nullptr));
        EXPECT_EQ(r.capture().records().size(), before);
    } else {
        EXPECT_TRUE(op->do_work());
        EXPECT_TRUE(r.capture().internal_errors().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FtkHssiReconfigOpValidate, ::testing::ValuesIn(s_hrop_validate_cases),
                         [](const ::testing::TestParamInfo<HROP_VALIDATE_CASE>& info) {
                             std::string name;
                             // Replaces every character that is not a letter or digit with '_',
                             // since gtest parameter names allow only those; "word size 16"
                             // becomes "word_size_16". The unsigned char cast keeps isalnum
                             // defined for negative char values.
                             for (const char* p = info.param.label; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Two out-of-date controllers: only the first is reported.
TEST(FtkHssiReconfigOpValidate, TheFirstFailingControllerEndsThePass) {
    FTK_TEST_HSSI_RECONFIG r;
    for (const char* ctrl : {"c0", "c1"}) {
        const std::string file = std::string(ctrl) + ".mif";
        // Eight 16-bit words in both files, so both controllers fail the word-size check.
        r.write_mem_file(file, std::vector<std::string>(8, std::string(16, '1')), 16);
        hrop_interface(r, std::string(ctrl) + "x", 0, r.ram(std::string(ctrl) + "|tk_xrbasic_lif:lif|ram0", file),
                       ctrl);
    }
    FTK_HSSI_RECONFIG_OP* op = r.start();
    EXPECT_FALSE(op->build(r.fixture().env()));
    EXPECT_EQ(ftk_test_message_trees(r.capture()), (std::vector<std::string>{"184042", "184053(184049)"}));
    const MSG_RECORD error = r.capture().records_with_number(184053).at(0);
    // Only c0's block is named: the validation stops at the first controller that fails.
    EXPECT_NE(error.text.find("block c0|"), std::string::npos) << error.text;
}

// Broken slices after a passed build are the later pass's internal errors: more slices
// than bits in a word, and a slice that reads another file.
TEST(FtkHssiReconfigOpValidate, SlicesMustShareOneFileAndFitTheWord) {
    for (const bool other_file : {false, true}) {
        SCOPED_TRACE(other_file);
        FTK_TEST_HSSI_RECONFIG r;
        r.write_mem_file("c0.mif", std::vector<std::string>(8, s_hrop_zero_word));
        r.write_mem_file("other.mif", std::vector<std::string>(8, s_hrop_zero_word));
        CDB_ATOM_NODE* ram0 = r.ram("c0|tk_xrbasic_lif:lif|ram0", "c0.mif");
        hrop_interface(r, "x0", 0, ram0, "c0");
        std::vector<std::string> extra;
        // Either 32 extra slices, which with the original make 33, more than the 32 bits of a
        // word, or one slice that reads another file.
        const int extra_count = other_file ? 1 : 32;
        for (int i = 1; i <= extra_count; ++i) {
            extra.push_back("c0|tk_xrbasic_lif:lif|ram" + std::to_string(i));
            r.ram(extra.back(), other_file ? "other.mif" : "c0.mif");
        }
        FTK_HSSI_RECONFIG_OP* op = r.start();
        ASSERT_TRUE(op->build(r.fixture().env()));
        // The slices are added after a passed build, so it is the validation inside do_work that
        // fails.
        FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = (*op->get_controller_group_vec())[0]->get_ram_cell();
        // The build pointed its slices at the copy; so must the slices added here.
        const std::string copy = ram_cell->get_mem_file()->get_file_name();
        for (const std::string& name : extra) {
            // Without this the extra slices would still name c0.mif, not the build's copy, and
            // would fail the file-name check in place of the slice count.
            if (!other_file) cga_current_interface()->set_string_data(r.atom(name), CGA_STRING_MEM_INIT_FILE, copy);
            // insert_atom_id adds the slice to the RAM cell directly, bypassing the grouping the
            // build does.
            ram_cell->insert_atom_id(r.id(name));
        }
        // The count is the original slice plus the extra ones: 33 or 2.
        EXPECT_EQ(ram_cell->size(), 1 + extra_count);
        // do_work fails with the condition of whichever rule the slices break.
        FTK_EXPECT_INTERNAL_ERROR(op->do_work(), other_file ? "test_mem_file_name == golden_mem_file_name"
                                                            : "word_size >= this->size()");
    }
}

// The design stage fails with the validation's messages posted.
TEST(FtkHssiReconfigOpModule, AnOutOfDateControllerFailsTheDesignStage) {
    FTK_TEST_HSSI_RECONFIG files;
    // Sixteen 16-bit words, so the file fails the word-size check.
    const std::string mem_file = files.write_mem_file("map.mif", std::vector<std::string>(16, std::string(16, '0')), 16);
    DESIGN_BUILDER b("reconfig", DEV_FAMILY_TORVIK);
    CDB_ATOM_NODE* ram = b.add_atom(CDB_ATOM_BASIC_RAM, "ctrl|tk_xrbasic_lif:lif|ram0");
    b.set_string(ram, CGA_STRING_MEM_INIT_FILE, mem_file.c_str());
    CDB_ATOM_NODE* snmm = b.add_atom(CDB_ATOM_BASIC_HSSI_SNMM_INTERFACE, "xcvr0|snmm");
    CDB_ATOM_NODE* buf = b.add_atom(CDB_ATOM_BASIC_HSSI_PMA_RX_BUF, "xcvr0|rx_buf");
    CDB_ATOM_NODE* drv = b.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "ctrl|drv0");
    CDB_ATOM_NODE* reg = b.add_atom(CDB_ATOM_BASIC_FF, "ctrl|tk_xcvr_reconfig_basic:t5|bxl_xcvr_arbiter:pif[0]|r0");
    b.connect(snmm, static_cast<DB_OUTPUT_PORT_TYPE>(4616), 0, buf, static_cast<DB_INPUT_PORT_TYPE>(3355), 0);
    b.connect(drv, DB_OPORT_COMBOUT, 0, snmm, DB_IPORT_SNMMADDRESS, 0);
    b.connect(reg, DB_OPORT_Q, 0, drv, DB_IPORT_DATAC, 0);
    b.connect(ram, DB_OPORT_PORTADATAOUT, 0, reg, DB_IPORT_DATAIN, 0);
    // Same wiring as the module test above, with one interface and no pin.
    FTK_TEST_HSSI_STRIP_ENV env(-1, b.take(), true);
    FTK_MODULE_HSSI* m = env.refresh();
    FTK_TEST_CAPTURE& capture = env.f.capture();
    EXPECT_TRUE(capture.internal_errors().empty());
    // The stage returns no module once validation fails.
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(capture.count_with_number(184053), 1u);
    // 184042 was posted before validation ran, and 184053 once.
    EXPECT_EQ(capture.count_with_number(184042), 1u);
    ASSERT_NE(FTK_HSSI_RECONFIG_OP::get_op(), nullptr);
    FTK_HSSI_RECONFIG_OP::destroy_op();
}

// Loads the LOGDB database and returns the texts of each entry whose type is 20, the entries the
// tests compare with the reconfiguration log's output.
std::vector<std::vector<std::string>> hrop_reconfig_entries() {
    std::vector<std::vector<std::string>> entries;
    LOGDB_DATABASE::load_database();
    const LOGDB_DATABASE* db = LOGDB_DATABASE::get_database();
    // With no open database the list is empty, which the test with host_logdb off relies on.
    if (db == nullptr) return entries;
    for (const LOGDB_DATABASE_ENTRY& entry : db->get_entries())
        if (entry.get_type() == 20) entries.push_back(entry.get_texts());
    return entries;
}

// find_entity_name gives the entity of the highest level named "*_reconfig" below the top; with
// none, the instance path up to the RAM's parent without entity names, and an empty string for a
// bare name.
TEST(FtkHssiReconfigLog, EntityNameIsTheOutermostReconfigLevel) {
    struct CASE {
        const char* ram;
        const char* entity;
    };
    const CASE cases[] = {
        {"u_top|xcvr_reconfig:u_rc|tk_xrbasic_lif:lif|ram0", "xcvr_reconfig"},
        {"top|a_reconfig:u_a|b_reconfig:u_b|tk_xrbasic_lif:lif|ram0", "a_reconfig"},
        {"top|mid:u_m|tk_xrbasic_lif:lif|ram0", "top|u_m|lif"},
        // The topmost level is never read.
        {"my_reconfig:u_r|tk_xrbasic_lif:lif|ram0", "u_r|lif"},
        {"ram0", ""},
    };
    FTK_TEST_HSSI_RECONFIG r;
    // The RAMs read no file; only their names matter to find_entity_name.
    for (const CASE& c : cases) r.ram(c.ram, "");
    r.start();
    FTK_LOGDB_HSSI_RECONFIG_LOG log;
    for (const CASE& c : cases) {
        std::string entity;
        log.find_entity_name(r.id(c.ram), &entity);
        EXPECT_EQ(entity, c.entity) << c.ram;
    }
}

TEST(FtkHssiReconfigLog, PinNamesThroughTheIoBuffers) {
    FTK_TEST_HSSI_RECONFIG r;
    r.rx_channel("a_");
    r.tx_channel("b_");
    r.tx_channel("c_");
    // A second load on c's transmit buffer, which find_pin_name rejects with an internal error.
    r.builder().connect(r.atom("c_tx_buf"), static_cast<DB_OUTPUT_PORT_TYPE>(5535), 0, r.lcell("c_extra"),
                        DB_IPORT_DATAA, 0);
    r.start();
    FTK_LOGDB_HSSI_RECONFIG_LOG log;
    EXPECT_EQ(log.find_pin_name(r.id("a_rx_buf")), "a_rx_pin");
    EXPECT_EQ(log.find_pin_name(r.id("b_tx_buf")), "b_tx_pin");
    // A CDR PLL atom leads to no pin and gives an empty name.
    EXPECT_EQ(log.find_pin_name(r.id("a_cdr_pll")), "");
    FTK_EXPECT_INTERNAL_ERROR(log.find_pin_name(r.id("c_tx_buf")), "iterm == oterm->get_last_fanout()");
    // ATT RX maps to "ATT RX"; the INVALID group type is an internal error.
    EXPECT_EQ(FTK_LOGDB_HSSI_RECONFIG_LOG::get_string_for_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_ATT_RX),
              "ATT RX");
    FTK_EXPECT_INTERNAL_ERROR(
        FTK_LOGDB_HSSI_RECONFIG_LOG::get_string_for_snmm_cell_group_type(FTK_HSSI_RECONFIG_SNMM_CELL_GROUP_INVALID),
        "Invalid location cell type!");
}

// One duplex interface (2), a receive and a transmit channel, under "u_top|xcvr_reconfig:u_rc".
void hrop_two_channel_interface(FTK_TEST_HSSI_RECONFIG& r) {
    const std::string ctrl = "u_top|xcvr_reconfig:u_rc";
    CDB_ATOM_NODE* ram = hrop_ram(r, ctrl, "map.mif");
    hrop_interface(r, "snmm0", 2, ram, ctrl);
    // A transmit channel on the same SNMM makes the interface a duplex "REGULAR RX/TX Channel".
    r.tx_channel("snmm0_");
    r.link("snmm0", "snmm0_tx_buf");
}

TEST(FtkHssiReconfigLogFresh, EntriesOncePerProcess) {
    std::vector<std::vector<std::string>> first;
    // Two compiles in one process; the second must add no entries.
    for (int compile = 0; compile < 2; ++compile) {
        SCOPED_TRACE(compile);
        FTK_TEST_HSSI_RECONFIG r;
        hrop_two_channel_interface(r);
        FTK_HSSI_RECONFIG_OP* op = r.start();
        // Counted before the build so that only the entries this build adds are compared.
        const size_t before = hrop_reconfig_entries().size();
        ASSERT_TRUE(op->build(r.fixture().env()));
        EXPECT_TRUE(FTK_LOGDB_HSSI_RECONFIG_LOG::s_created);
        std::vector<std::vector<std::string>> entries = hrop_reconfig_entries();
        entries.erase(entries.begin(), entries.begin() + static_cast<long>(before));
        if (compile == 1) {
            // s_created is static and stays set after the first compile, so the second compile
            // writes no entries.
            EXPECT_TRUE(entries.empty());
            break;
        }
        const std::string id = std::to_string((*op->get_controller_group_vec())[0]->get_id());
        // Every entry starts with the controller id, the entity name, the logical interface and
        // the group type, followed by a kind and a name.
        const std::vector<std::string> head = {id, "xcvr_reconfig", "2", "REGULAR RX/TX Channel"};
        auto entry = [&](const char* kind, const char* last) {
            std::vector<std::string> texts = head;
            texts.push_back(kind);
            texts.push_back(last);
            return texts;
        };
        // The receive pin, then the transmit pin, then the SNMM atom.
        EXPECT_EQ(entries, (std::vector<std::vector<std::string>>{
                               entry("Channel", "snmm0_rx_pin"), entry("Channel", "snmm0_tx_pin"), entry("SNMM", "snmm0")}));
    }
}

TEST(FtkHssiReconfigLogFresh, AFirstCompileWithoutDatabaseStillCounts) {
    for (const char* logdb : {"off", "on"}) {
        SCOPED_TRACE(logdb);
        FTK_TEST_HSSI_RECONFIG r;
        hrop_two_channel_interface(r);
        FTK_HSSI_RECONFIG_OP* op = r.start({{"host_logdb", logdb}});
        ASSERT_TRUE(op->build(r.fixture().env()));
        // With host_logdb off, the log reports that it cannot open the database.
        EXPECT_EQ(r.capture().has_debug_line_containing("can not open LOGDB database"), std::string(logdb) == "off");
        EXPECT_TRUE(FTK_LOGDB_HSSI_RECONFIG_LOG::s_created);
        // s_created is set in both passes and no entries result, so even a compile without a
        // database counts as the process's one log.
        EXPECT_TRUE(hrop_reconfig_entries().empty());
    }
}

// The report entries of the process's first build meet a transmit buffer with a second
// load: the internal error leaves no log object behind.
TEST(FtkHssiReconfigLogFresh, AnInternalErrorInTheEntriesLeavesNoLog) {
    FTK_TEST_HSSI_RECONFIG r;
    hrop_two_channel_interface(r);
    // A second load on the transmit buffer makes the report's pin lookup fail inside the build.
    r.builder().connect(r.atom("snmm0_tx_buf"), static_cast<DB_OUTPUT_PORT_TYPE>(5535), 0, r.lcell("snmm0_tap"),
                        DB_IPORT_DATAA, 0);
    FTK_HSSI_RECONFIG_OP* op = r.start();
    FTK_EXPECT_INTERNAL_ERROR(op->build(r.fixture().env()), "iterm == oterm->get_last_fanout()");
    // Sums the live objects the default memory segment attributes to the log's class; zero means
    // the error path freed the log.
    uint64_t live = 0;
    for (const MEM_SITE_USAGE& usage : MEM_MANAGER::get_default_segment().usage())
        if (usage.name == "FTK_LOGDB_HSSI_RECONFIG_LOG") live += usage.live_objects;
    EXPECT_EQ(live, 0u);
}

// The periphery dumps of a build land in the dump folder, never through a link there:
// the link is replaced by the dump.
TEST(FtkHssiReconfigOpDumps, PeripheryDumpsGoToTheDumpFolder) {
    FTK_TEST_HSSI_RECONFIG r;
    r.rx_channel("a_");
    const std::filesystem::path dir = r.folder() / "dumps";
    std::filesystem::create_directories(dir);
    const std::filesystem::path victim = r.folder() / "victim.txt";
    std::ofstream(victim) << "keep";
    // A symbolic link placed where the design dump will be written, pointing outside the dump
    // folder.
    std::filesystem::create_symlink(victim, dir / "hssi_reconfig_op_fpp_design_dump_at_build.fppdmp");
    FTK_HSSI_RECONFIG_OP* op =
        r.start({{"dump_dir", dir.string()}, {"ftk_hssi_reconfig_enable_fpp_debug_dump", "on"}});
    EXPECT_TRUE(op->build(r.fixture().env()));
    // The link's target keeps its text, the dump has content, and the dump path is now a regular
    // file.
    EXPECT_EQ(ftk_test_read_file(victim), "keep");
    EXPECT_NE(ftk_test_read_file(dir / "hssi_reconfig_op_fpp_design_dump_at_build.fppdmp"), "");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "hssi_reconfig_op_fpp_design_dump_at_build.fppdmp"));
    EXPECT_NE(ftk_test_read_file(dir / "hssi_reconfig_op_fpp_device_dump_at_build.fppdmp"), "");
    // Nothing is written to the working directory.
    EXPECT_FALSE(std::filesystem::exists("hssi_reconfig_op_fpp_device_dump_at_build.fppdmp"));
}

TEST(FtkHssiReconfigOpDumps, WithoutControllersOnlyTheBanners) {
    FTK_TEST_HSSI_RECONFIG r;
    FTK_HSSI_RECONFIG_OP* op = r.start();
    std::ostringstream out;
    op->debug_dump(out, true);
    // Each rule is a space followed by 55 dashes; the banners wrap the "0 Controller groups" line.
    const std::string rule = " " + std::string(55, '-');
    EXPECT_EQ(out.str(), rule + "\n" + rule + "\n FTK_HSSI_RECONFIG_OP Debug Dump\n" + rule + "\n" + rule + "\n" +
                             " .... 0 Controller groups \n \n" + rule + "\n" + rule +
                             "\n Finished FTK_HSSI_RECONFIG_OP Debug Dump\n" + rule + "\n" + rule + "\n");
}

// A build and its work, with the text dumps on: both files carry the same run number,
// in the dump folder; the regression-test lines name each channel's pin.
TEST(FtkHssiReconfigOpDumps, BuildAndWorkDumpTheControllers) {
    FTK_TEST_HSSI_RECONFIG r;
    hrop_two_channel_interface(r);
    const std::filesystem::path dir = r.folder() / "dumps";
    FTK_HSSI_RECONFIG_OP* op = r.start({{"dump_dir", dir.string()},
                                        {"ftk_hssi_reconfig_enable_debug_dump", "on"},
                                        {"ftk_hssi_reconfig_enable_regtest_mode_dump", "on"}});
    // Read before the build: both the build's dump and the work's dump carry this number in their
    // file names.
    const std::string n = std::to_string(FTK_HSSI_RECONFIG_OP::s_debug_dump_count);
    ASSERT_TRUE(op->build(r.fixture().env()));
    const std::string at_build = ftk_test_read_file(dir / ("ftk_hssi_reconfig_op_dump_at_build_" + n + ".dmp"));
    const FTK_HSSI_RECONFIG_CONTROLLER_GROUP* controller = (*op->get_controller_group_vec())[0];
    // The first SNMM group, keyed by the lowest interface; here the only one.
    const FTK_HSSI_RECONFIG_SNMM_CELL_GROUP* group = controller->get_snmm_cell_groups().begin()->second;
    const std::string excerpts[] = {
        " .... 1 Controller groups \n",
        "\n ---> Controller Group (id: " + std::to_string(controller->get_id()) + ")\n " + std::string(29, '-') + " \n",
        "\n ---> RAM cell (id: " + std::to_string(controller->get_ram_cell()->get_id()) + ")\n        MEM file: ",
        "\n           word_size: 32\n           num_words: 16\n       word 0: " + s_hrop_zero_word,
        "\n       word 15: " + s_hrop_zero_word + "\n\n .... 1 RAM atoms\n",
        ".... 1 snmm cell groups \n",
        "\n\n ---> SNMM cell (id: " + std::to_string(group->get_id()) + ") Type:REGULAR RX/TX Channel",
        "\n       2 Atoms .. \n              Location atom (id: " + std::to_string(r.id("snmm0_rx_buf")) +
            ") Name: snmm0_rx_buf",
        "\n\nREGTEST_MODE: snmm0_tx_pin, Logical interface (id: 2), Physical interface (id: 0), Physical location "
        "(id: 0)\n",
        "\n       Logical interface (id: 2)\n       Physical interface (id: 0)\n       Physical location (id: 0)",
        "\n ------> CGB cell (id: ",
    };
    for (const std::string& excerpt : excerpts) EXPECT_NE(at_build.find(excerpt), std::string::npos) << excerpt;
    EXPECT_TRUE(op->do_work());
    const std::string after_work = ftk_test_read_file(dir / ("ftk_hssi_reconfig_op_dump_after_work_" + n + ".dmp"));
    // The work's dump shows the rewritten file: channel 7 for the blocks without an interface.
    EXPECT_EQ(after_work.substr(0, after_work.find("word 0:")), at_build.substr(0, at_build.find("word 0:")));
    // Word 4 ends in 111 after the work.
    EXPECT_NE(after_work.find("\n       word 4: " + std::string(29, '0') + "111\n"), std::string::npos);
    EXPECT_NE(ftk_test_read_file(dir / "ftk_hssi_reconfig_after_work.abo"), "");
    // Nothing lands in the working directory.
    EXPECT_FALSE(std::filesystem::exists("ftk_hssi_reconfig_op_dump_at_build_" + n + ".dmp"));
}

TEST(FtkHssiReconfigOpDumps, MergingDecisionsKeptThenRemoved) {
    FTK_TEST_HSSI_RECONFIG r;
    CDB_ATOM_NODE* ram0 = hrop_ram(r, "c0", "c0.mif");
    for (int i = 0; i < 4; ++i) hrop_interface(r, "x" + std::to_string(i), i, ram0, "c0");
    FTK_HSSI_RECONFIG_OP* op = r.start();
    ASSERT_TRUE(op->build(r.fixture().env()));
    // x2 absorbs x3, x0 absorbs x1, then x2 absorbs x0, although x0 has its own entry.
    op->merged_atoms(r.id("x2"), r.id("x3"));
    op->merged_atoms(r.id("x0"), r.id("x1"));
    op->merged_atoms(r.id("x2"), r.id("x0"));
    // Cleared so that only the dump's lines are compared.
    r.capture().clear_debug_lines();
    op->dump_merging_decisions();
    auto id = [&](const char* name) { return std::to_string(r.id(name)); };
    // Entries are listed by the kept atom's id, x0 before x2, each followed by its removed atoms
    // in merge order; x0 appears both as a survivor and under x2.
    EXPECT_EQ(r.capture().debug_texts(),
              (std::vector<std::string>{"FTK_HSSI_RECONFIG_OP: SNMM atom id: " + id("x0") + " has consumed",
                                        "FTK_HSSI_RECONFIG_OP: ---- SNMM atom id: " + id("x1"),
                                        "FTK_HSSI_RECONFIG_OP: SNMM atom id: " + id("x2") + " has consumed",
                                        "FTK_HSSI_RECONFIG_OP: ---- SNMM atom id: " + id("x3"),
                                        "FTK_HSSI_RECONFIG_OP: ---- SNMM atom id: " + id("x0")}));
}

}  // namespace

namespace {

// The RAM cell's slices, each with its first bit and contents; in regression-test mode
// again by bit position, so a higher atom id with a lower first bit comes first.
TEST(FtkHssiReconfigOpDumps, RamCellSlicesByIdThenByBit) {
    for (const bool regtest : {false, true}) {
        SCOPED_TRACE(regtest);
        FTK_TEST_HSSI_RECONFIG r;
        CDB_ATOM_NODE* high = hrop_ram(r, "c0", "c0.mif");
        // ram0 starts at bit 20; ram1, created later with a higher id, keeps bit 0.
        r.builder().set_int(high, CGA_INT_RAM_FIRST_BIT_NUMBER, 20);
        hrop_interface(r, "x0", 0, high, "c0");
        r.ram("c0|tk_xrbasic_lif:lif|ram1", "c0.mif");
        FTK_HSSI_RECONFIG_OP* op = r.start();
        ASSERT_TRUE(op->build(r.fixture().env()));
        FTK_HSSI_RECONFIG_RAM_CELL* ram_cell = (*op->get_controller_group_vec())[0]->get_ram_cell();
        // Added after the build, so the dump lists two slices.
        ram_cell->insert_atom_id(r.id("c0|tk_xrbasic_lif:lif|ram1"));
        // Three bits with only bit 0 set, dumped as contents "100".
        YTL_BOOL_VECTOR bits(3);
        bits[0] = true;
        CUT_RAM_UTIL::set_content(r.atom("c0|tk_xrbasic_lif:lif|ram0"), bits);
        std::ostringstream out;
        ram_cell->debug_dump(out, regtest);
        const std::string id = std::to_string(ram_cell->get_id());
        const std::string high_id = std::to_string(r.id("c0|tk_xrbasic_lif:lif|ram0"));
        const std::string low_id = std::to_string(r.id("c0|tk_xrbasic_lif:lif|ram1"));
        // The plain list follows atom id: ram0 (bit 20) comes first, then ram1 (bit 0).
        std::string expected = "\n\n .... 2 RAM atoms\n\n         RAM atom (id: " + high_id +
                               " Name: c0|tk_xrbasic_lif:lif|ram0\n                 -- Slice_index: 20, RAM "
                               "contents: 100, Port: PORT_A\n         RAM atom (id: " +
                               low_id +
                               " Name: c0|tk_xrbasic_lif:lif|ram1\n                 -- Slice_index: 0, RAM "
                               "contents: , Port: PORT_A";
        if (regtest) {
            // The regression-test list sorts by first bit, putting ram1's bit 0 ahead of ram0's
            // bit 20.
            expected += "\n\nREGTEST_MODE:  RAM cell (id: " + id +
                        ")\n      REGTEST_MODE: -- Slice_index: 0, RAM contents: , Port: PORT_A\n      REGTEST_MODE: "
                        "-- Slice_index: 20, RAM contents: 100, Port: PORT_A\n";
        }
        expected += "\n\n";
        const std::string text = out.str();
        // Only the tail of the dump is checked; the lines before it depend on the folder and file
        // names.
        ASSERT_GE(text.size(), expected.size());
        EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    }
}

}  // namespace
