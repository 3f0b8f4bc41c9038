/*
 * Runs whole fits through the expert entry point on the Torvik, Dralen and Mirtel families with
 * FTK_TEST_COMPILE and checks what they leave behind. A fit must record the "fitter_preparation"
 * trace operation before "fitter_post_cleanup" and must leave library objects at zero. Every
 * getter in the FITCC_ENV and FMAIN_ENV globals must read null again, and allocation counts per
 * class come from MEM_MANAGER's default segment. The same checks apply when a host operation is
 * made to fail through the "host_fail_ops" setting. FTK_TEST_CRC_COMPILE builds an 8 by 8 die with
 * fan-in cycles so that FTK_CLOCK_REGION_CHECKER_ATOM_UTIL::get_tentative_reservations can be
 * checked position by position. The remaining tests cover FTK_LCELL_ATOM_UTIL and a RAM whose
 * control inputs are driven by logic.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_main.h"
#include "host/acf/acf_variables.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dloc_translator.h"
#include "host/dygr/dygr_die_info.h"
#include "host/gen/gen.h"
#include "host/cdb/cdb_atom_netlist.h"
#include "host/cfg/cfg.h"
#include "host/design/design.h"
#include "host/design/design_builder.h"
#include "host/design/design_defaults.h"
#include "host/design/design_mint.h"
#include "host/dev/dmgr_utility.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_enums.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fitcc_trace.h"
#include "host/fitcc/fmain_env.h"
#include "host/foct/foct_oct_mgr.h"
#include "host/fsac/fsac_clock_skew_util.h"
#include "host/fsac/fsac_register_packer.h"
#include "host/mem/mem.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_compile.h"

namespace {

// Names looked up in the default design's name table; ftk_test_design_with_locked_pll_feedback
// uses the found nodes without a null check, so the default Torvik design must contain both atoms.
const char* const PLL_NAME = "clocks:u_clocks|pll";
const char* const PLL_COUNTER_NAME = "clocks:u_clocks|pll~counter0";

// Objects ever allocated at the sites of one class, live or not.
uint64_t ftk_test_total_allocations(const char* class_name) {
    // Sums total_objects over every usage site whose name matches, because one class can be
    // allocated at several sites; freed objects still count here.
    uint64_t total = 0;
    for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage()) {
        if (site.name == class_name) total += site.total_objects;
    }
    return total;
}

// Same walk as ftk_test_total_allocations but over live_objects, so zero means every object of the
// class allocated at these sites has been freed.
uint64_t ftk_test_live_allocations(const char* class_name) {
    uint64_t live = 0;
    for (const MEM_SITE_USAGE& site : MEM_MANAGER::get_default_segment().usage()) {
        if (site.name == class_name) live += site.live_objects;
    }
    return live;
}

// Each of these sixteen getters must read null after a fit, whether it succeeded or failed, which
// shows the expert withdrew every hook it installed in the globals.
void ftk_test_expect_nothing_installed() {
    EXPECT_EQ(FITCC_ENV::get_family_expert(), nullptr);
    EXPECT_EQ(FITCC_ENV::get_fitcc_device_factory_fn(), nullptr);
    EXPECT_EQ(FITCC_ENV::get_atom_dup_util(), nullptr);
    EXPECT_EQ(FITCC_ENV::get_lut_ram_conversion_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_delay_chain_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_clock_skew_util(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_vpr_facade(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_ram_packer(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_ram_merger(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_gnd_lcell_manager(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_lut_ram_utility(), nullptr);
    EXPECT_EQ(FMAIN_ENV::get_fmain_pdc_utility(), nullptr);
    EXPECT_EQ(FITCC_CLOCK_REGION_CHECKER_ATOM_UTIL::get_atom_util(), nullptr);
    EXPECT_EQ(FSAC_FF_REGISTER_PACKER_OP::get_op_interface(), nullptr);
    EXPECT_EQ(FIOMGR_IO_MANAGER::get_manager(), nullptr);
    EXPECT_EQ(FOCT_OCT_MGR_CREATOR::get_manager(), nullptr);
}

// The default design with the PLL's core-clock feedback driven from its own counter and
// the PLL locked to the device's PLL, so that the core positions feeding back are reserved.
DESIGN* ftk_test_design_with_locked_pll_feedback() {
    DESIGN* design = design_create_default(DEV_FAMILY_TORVIK);
    CDB_ATOM_NETLIST* netlist = design->get_netlist();
    const HDB_INSTANCE_NAME* pll_name = netlist->get_name_table()->find(PLL_NAME);
    CDB_ATOM_NODE* pll = netlist->find_node_by_name(pll_name);
    CDB_ATOM_NODE* counter = netlist->find_node_by_name(netlist->get_name_table()->find(PLL_COUNTER_NAME));
    CDB_ATOM_OTERM* divclk = counter->get_output_term_by_type(DB_OPORT_DIVCLK);
    // Creates the PLL's core feedback input and connects it to the counter's DIVCLK output,
    // closing the loop PLL to counter to PLL that the clock region checker walks back from.
    pll->create_input_term(DB_IPORT_COREFBCLK)->connect(divclk);
    // The device's first PLL, named as the I/O module names a location.
    const std::unique_ptr<DEV_DEVICE> device(catalogue_build_default_device(DEV_FAMILY_TORVIK));
    const DYGR_PLACE_INFO* place = device->get_die_info()->get_dygr_die_info()->get_place_info();
    // Global id of fractional PLL index 0, turned into its place block so that x, y and z can be
    // read.
    const DYGR_PLACE_BLOCK* block = place->get_place_block(place->get_global_id(DEV_ELEMENT_FRACTIONAL_PLL, 0));
    // The string takes z as N, so a block at x 2, y 5, z 0 gives "FRACTIONALPLL_X2_Y5_N0".
    design->set_location_assignment(
        pll_name, stl_sprintf("FRACTIONALPLL_X%d_Y%d_N%d", block->get_x(), block->get_y(), block->get_z()).c_str());
    return design;
}

}  // namespace

// Holds no state; it only lets each test take its family from GetParam.
class FtkExecuteFamilies : public ::testing::TestWithParam<DEV_FAMILY_ENUM> {};

TEST_P(FtkExecuteFamilies, FitsAndLeavesNothingBehind) {
    FTK_TEST_COMPILE compile(GetParam());
    // Taken before the run, and checked through left() once the fit has ended.
    const FTK_TEST_LIBRARY_OBJECTS library_objects;
    EXPECT_TRUE(compile.run());

    const std::vector<std::string> ops = compile.trace_ops();
    // ftk_trace_index_of gives a negative value for an operation that was never traced, so the
    // first check requires that preparation ran.
    const int preparation = ftk_trace_index_of(ops, "fitter_preparation");
    const int cleanup = ftk_trace_index_of(ops, "fitter_post_cleanup");
    EXPECT_GE(preparation, 0);
    // A strict greater-than requires that cleanup ran and came after preparation; an absent
    // cleanup gives a negative index and fails too.
    EXPECT_GT(cleanup, preparation);

    // Only a family that checks clock skew after fitting gets the clock-skew utility.
    const uint64_t expected_skew_utils = GetParam() == DEV_FAMILY_TORVIK ? 1 : 0;
    // A total of zero on Dralen and Mirtel means the utility was never created, not merely freed.
    EXPECT_EQ(ftk_test_total_allocations("FSAC_CLOCK_SKEW_UTIL"), expected_skew_utils);
    // Exactly one lcell utility per fit on every family.
    EXPECT_EQ(ftk_test_total_allocations("FTK_LCELL_ATOM_UTIL"), 1u);
    EXPECT_EQ(library_objects.left(), 0u);
    ftk_test_expect_nothing_installed();
}

// The empty prefix keeps the test names as FtkExecuteFamilies/FitsAndLeavesNothingBehind/0 and so
// on.
INSTANTIATE_TEST_SUITE_P(, FtkExecuteFamilies,
                         ::testing::Values(DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL));

TEST(FtkExecute, DeletesAClockSkewUtilityTheHostHoldsWhateverTheFamily) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    // Dralen gets no clock-skew utility of its own, so this one can only have been installed by
    // the test, standing for one the host holds before the fit.
    FMAIN_ENV::set_clock_skew_util(new FSAC_CLOCK_SKEW_UTIL(nullptr));
    // The result is ignored; only the teardown of the host's utility matters here.
    compile.run();
    // Both the global pointer and the object must be gone, so the fit must delete the utility and
    // not merely forget it.
    EXPECT_EQ(FMAIN_ENV::get_clock_skew_util(), nullptr);
    EXPECT_EQ(ftk_test_live_allocations("FSAC_CLOCK_SKEW_UTIL"), 0u);
}

TEST(FtkExecute, ReservesTheCorePositionsFeedingALockedPll) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, ftk_test_design_with_locked_pll_feedback());
    EXPECT_TRUE(compile.run());
    bool loaded = false;
    // Every matching entry must show two reservations, and the flag below requires that at least
    // one entry was traced.
    for (const FITCC_TRACE_ENTRY& entry : fitcc_trace()) {
        if (entry.op != "load clock region checker") continue;
        loaded = true;
        // The first LAB's clock and the I/O clock of the lowest left tile.
        EXPECT_NE(entry.args.find("2 reserved"), std::string::npos) << entry.args;
    }
    EXPECT_TRUE(loaded);
}

TEST(FtkExecute, InternalErrorFailsTheCompileAndLeavesNothingBehind) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, ftk_test_design_with_locked_pll_feedback());
    // Only the feedback input itself is examined: no core position is found.
    compile.set_setting("ftk_crc_atom_util_extra_hops", "-9");
    const FTK_TEST_LIBRARY_OBJECTS library_objects;
    EXPECT_FALSE(compile.run());

    const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = compile.capture().internal_errors();
    // ASSERT stops here so that errors[0] is never read from an empty vector.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].condition, "!points.empty()");
    // The area reported for the failing condition is the expert's, "FTK".
    EXPECT_EQ(errors[0].area, "FTK");
    bool posted = false;
    // The internal error must also reach the posted messages, not only the internal-error records.
    for (const std::string& text : compile.capture().texts()) {
        if (text.find("!points.empty()") != std::string::npos) posted = true;
    }
    EXPECT_TRUE(posted);
    // Cleanup still runs after the internal error.
    EXPECT_GE(ftk_trace_index_of(compile.trace_ops(), "fitter_post_cleanup"), 0);
    EXPECT_EQ(library_objects.left(), 0u);
    ftk_test_expect_nothing_installed();
}

namespace {

// Descriptors the process holds open.
size_t ftk_test_open_descriptors() {
    // Counts entries in /proc/self/fd, which exists on Linux; the iterator holds a descriptor for
    // that directory while it walks, but it does so on every call, so a before and after
    // comparison is unaffected.
    size_t open = 0;
    for ([[maybe_unused]] const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator("/proc/self/fd"))
        ++open;
    return open;
}

}  // namespace

// A host operation made to fail inside a periphery operation's stages on the Torvik
// memory-interface part ends the fit in an internal error; the atom-modification
// utility that operation borrowed goes back, and neither segment keeps anything. The
// dumps made before it are in their folder, under their own names, and the folder is
// no longer open.
TEST(FtkExecute, AnInternalErrorInAPeripheryOperationLeavesNothingBehind) {
    // ASSERT ends the test when the catalogue has no such part, since every case builds its device
    // from it.
    const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name("TRV44M");
    ASSERT_NE(part, nullptr);
    // Each case names a host operation to fail and the exact condition text its internal error
    // must carry.
    const struct {
        const char* op;
        const char* condition;
    } cases[] = {
        // The memory-interface module's parameters after the placement.
        {"CGA_INTERFACE::set_int_data", "Failed setting CGA_INT_DQS_NETWORK_WIDTH int data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // Translators left by earlier tests are deleted before the HOST baseline is taken, so the
        // final comparison counts only what this fit created.
        dloc_delete_translators();
        const uint64_t host_before = MEM_MANAGER::get_default_segment().live_objects("HOST");
        // The dump folder lives under the test framework's temporary directory and is emptied
        // first, so files from an earlier run cannot satisfy the dump count.
        const std::filesystem::path dumps = std::filesystem::path(::testing::TempDir()) / "ftk_main_ie_dumps";
        std::filesystem::remove_all(dumps);
        // Taken before the compile exists, so any descriptor the fit opens and keeps shows up as a
        // difference.
        const size_t open_before = ftk_test_open_descriptors();
        {
            // The inner scope destroys the compile before descriptors and dumps are checked, so
            // files it closes on destruction count as closed.
            FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design_create_mint(DEV_FAMILY_TORVIK),
                                     catalogue_build_device(*part));
            compile.set_setting("host_fail_ops", c.op);
            compile.set_setting("dump_dir", dumps.string().c_str());
            // Dumping is switched on so that files exist to check.
            compile.set_on("ftk_dump_netlists");
            const FTK_TEST_LIBRARY_OBJECTS library_objects;
            EXPECT_FALSE(compile.run());
            const std::vector<MSG_INTERNAL_ERROR_RECORD> errors = compile.capture().internal_errors();
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].condition, c.condition);
            EXPECT_EQ(library_objects.left(), 0u);
            // Zero live objects means the borrowed utility was destroyed and not leaked.
            EXPECT_EQ(ftk_test_live_allocations("AMM_ATOM_MOD_UTILITY"), 0u);
        }
        EXPECT_EQ(ftk_test_open_descriptors(), open_before);
        size_t dumped = 0;
        for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dumps)) {
            // A name starting with '.' is treated as a temporary file that was never renamed to
            // its final name.
            EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file stayed: " << entry.path();
            ++dumped;
        }
        // At least one dump must exist, which shows dumps written before the error were kept.
        EXPECT_GT(dumped, 0u);
        std::filesystem::remove_all(dumps);
        // The device's location translators live for the process, as in the driver.
        dloc_delete_translators();
        // Compared after the translators are deleted again, so that they do not count against the
        // fit.
        EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), host_before);
    }
}

namespace {

// Deletes the named atom and returns the same design so that it can be used inline inside a case
// lambda; the atom must exist, since the found node is passed straight to delete_node.
DESIGN* ftk_test_design_without(DESIGN* design, const char* atom_name) {
    CDB_ATOM_NETLIST* netlist = design->get_netlist();
    netlist->delete_node(netlist->find_node_by_name(netlist->get_name_table()->find(atom_name)));
    return design;
}

size_t ftk_test_errors(FTK_TEST_COMPILE& compile) {
    size_t errors = 0;
    // Each error record adds 1, because the comparison converts to 0 or 1.
    for (const MSG_RECORD& record : compile.capture().records()) errors += record.type == MSG_POST_TYPE_ERROR;
    return errors;
}

}  // namespace

// A failed fit always says why: differential pins whose complement cannot be made, and
// host operations made to fail.
TEST(FtkExecute, EveryFailedFitPostsAnError) {
    const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name("TRV44M");
    ASSERT_NE(part, nullptr);
    const struct {
        const char* what;
        // A factory rather than a design, so each case builds a fresh design inside the loop and
        // hands it to its own compile.
        std::function<DESIGN*()> design;
        // True selects the TRV44M device; false selects the family's default device.
        bool on_mint_part;
        // The pin name in quotes as it must appear in the error text.
        const char* pin;
    } designs[] = {
        {"strobe made differential without its complement",
         [] {
             DESIGN* design = design_create_mint(DEV_FAMILY_TORVIK);
             // Making the strobe differential needs a complement pin that this design does not
             // provide.
             design->get_instance_assignments()->set_value("mem_dqs", ACF_IO_STANDARD, "Differential 1.5-V SSTL");
             return design;
         },
         true, "\"mem_dqs\""},
        {"LVDS pin without its input buffer",
         [] { return ftk_test_design_without(design_create_default(DEV_FAMILY_TORVIK), "lvds_in~input"); },
         false, "\"lvds_in\""},
        {"pseudo-differential pin without its input buffer",
         [] { return ftk_test_design_without(design_create_default(DEV_FAMILY_TORVIK), "diff_in~input"); },
         false, "\"diff_in\""},
    };
    for (const auto& c : designs) {
        SCOPED_TRACE(c.what);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, c.design(),
                                 c.on_mint_part ? catalogue_build_device(*part)
                                                : catalogue_build_default_device(DEV_FAMILY_TORVIK));
        EXPECT_FALSE(compile.run());
        // Exactly one record with this message number, and its text must name the pin.
        const std::vector<MSG_RECORD> errors = compile.capture().records_with_number(173000);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].text.find(c.pin), std::string::npos) << errors[0].text;
    }

    // A host operation of each kind made to fail: recording stand-ins of the
    // preparation and of the I/O manager, the core placer, a post-fit operation and a
    // post-fit check.
    for (const char* op : {"FSAC_JTAG_PLACE_OP", "FIOMGR_RESERVE_PIN_OP", "CUT_ATOM_IO::check_legality_for_true_diff",
                           "core placer", "u2b_generate_bcm_netlist", "FIOMGR_IO_MANAGER::post_fit_legality_check"}) {
        SCOPED_TRACE(op);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK);
        compile.set_setting("host_fail_ops", op);
        EXPECT_FALSE(compile.run());
        EXPECT_GT(ftk_test_errors(compile), 0u);
    }
}

// Every host operation a fit of the Torvik memory-interface part asks about, made to fail
// in turn: a fit that fails posts an error. Some eighty whole fits, too slow for every
// run: --gtest_also_run_disabled_tests runs it.
TEST(FtkExecute, DISABLED_EveryHostOperationThatFailsAFitPostsAnError) {
    const CATALOGUE_PART_DESC* part = catalogue_find_part_by_name("TRV44M");
    ASSERT_NE(part, nullptr);
    std::vector<std::string> ops;
    {
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design_create_mint(DEV_FAMILY_TORVIK), catalogue_build_device(*part));
        // The reference fit must succeed, or the list of operations it consulted would not cover a
        // full fit.
        ASSERT_TRUE(compile.run());
        // Collected right after the successful run, while its trace is still current.
        ops = fitcc_trace_consulted_ops();
    }
    // A short list would mean the trace missed most of the fit.
    EXPECT_GT(ops.size(), 50u);
    for (const std::string& op : ops) {
        SCOPED_TRACE(op);
        FTK_TEST_COMPILE compile(DEV_FAMILY_TORVIK, design_create_mint(DEV_FAMILY_TORVIK), catalogue_build_device(*part));
        compile.set_setting("host_fail_ops", op.c_str());
        // A failed host operation that the fit survives is allowed; only a fit that fails must
        // have posted an error.
        if (!compile.run()) {
            EXPECT_GT(ftk_test_errors(compile), 0u);
        }
    }
}

namespace {

enum FTK_TEST_FEEDBACK { FTK_TEST_FEEDBACK_DRIVEN, FTK_TEST_FEEDBACK_TIED_TO_VCC, FTK_TEST_FEEDBACK_UNCONNECTED };
enum FTK_TEST_LOCK { FTK_TEST_LOCK_EXACT, FTK_TEST_LOCK_REGION, FTK_TEST_LOCK_NONE };

// The one PLL of the test design.
struct FTK_TEST_PLL {
    // 0 and 1 both lead to reservations; 2 and -1 lead to none, per the parameterized cases.
    int feedback_type = 1;  // -1: the parameter is not set
    FTK_TEST_FEEDBACK feedback = FTK_TEST_FEEDBACK_DRIVEN;
    // An exact lock places the PLL at (x, y, 0); the default (0, 0) is the PLL whose feedback
    // input is fed by W2.
    FTK_TEST_LOCK lock = FTK_TEST_LOCK_EXACT;
    int x = 0;
    int y = 0;
    // The reference-clock input serves as a second core-clock feedback input.
    bool refclk_as_feedback = false;
};

using FTK_TEST_POSITIONS = std::vector<std::pair<int, int>>;

// The positions of the four core clocks of the small die below, in x, y order.
const FTK_TEST_POSITIONS s_all_core_clocks = {{1, 3}, {1, 5}, {2, 7}, {3, 2}};

}  // namespace

// A compile of one PLL (and the cell that drives its feedback) on a small die built
// for the walk: the PLL at (0, 0) has its feedback input fed by wire W2; W1 and W2 feed
// each other and the feedback input feeds W1, so the fan-ins form cycles through the
// start. LAB clocks (3, 2) and (2, 7) and I/O clock (1, 3) feed W1, I/O clock (1, 5)
// feeds W2. The PLL at (6, 6) has a LAB clock as its feedback input; the one at (7, 0)
// a feedback port two bits wide.
class FTK_TEST_CRC_COMPILE {
public:
    // The die is built first so that m_device exists, and it is made current only after setup, so
    // that the checker walks this die and not the device the compile chose.
    explicit FTK_TEST_CRC_COMPILE(const FTK_TEST_PLL& wanted) {
        build_die();
        DESIGN_BUILDER builder("crc", DEV_FAMILY_TORVIK);
        CDB_ATOM_NODE* source = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "fb_source");
        CDB_ATOM_NODE* pll = builder.add_atom(CDB_FRACTIONAL_PLL_ENUM, "pll");
        // A PLL carries a feedback type from its creation; -1 takes it away.
        if (wanted.feedback_type >= 0) {
            builder.set_enum(pll, CGA_ENUM_MIMIC_FBCLK_TYPE, wanted.feedback_type);
        } else {
            // Removes every data item of the atom, the feedback type among them.
            cga_current_interface()->clear_all_data(pll);
        }
        if (wanted.refclk_as_feedback) {
            // Connected before the feedback input, which puts it earlier in the atom's terminal
            // order; GivesEachFeedbackInputItsOwnRunOfPositions relies on that order.
            m_refclk = builder.connect(source, DB_OPORT_COMBOUT, pll, DB_IPORT_REFCLK);
            m_refclk->set_usage_as(DB_IPORT_COREFBCLK);
        }
        switch (wanted.feedback) {
            case FTK_TEST_FEEDBACK_DRIVEN:
                m_feedback = builder.connect(source, DB_OPORT_COMBOUT, pll, DB_IPORT_COREFBCLK);
                break;
            case FTK_TEST_FEEDBACK_TIED_TO_VCC: m_feedback = builder.tie_to_vcc(pll, DB_IPORT_COREFBCLK); break;
            case FTK_TEST_FEEDBACK_UNCONNECTED: m_feedback = builder.input(pll, DB_IPORT_COREFBCLK); break;
        }
        m_compile = std::make_unique<FTK_TEST_COMPILE>(DEV_FAMILY_TORVIK, builder.take());
        FITCC_ENV* env = m_compile->setup();
        DMGR_UTILITY::set_current_device(m_device);
        // Returning here leaves the PLL unconstrained.
        if (wanted.lock == FTK_TEST_LOCK_NONE) return;
        const FMAIN_LOCKED_CONSTRAINT locked =
            wanted.lock == FTK_TEST_LOCK_EXACT
                ? FMAIN_LOCKED_CONSTRAINT(DEV_ELEMENT_FRACTIONAL_PLL, wanted.x, wanted.y, 0)
                : FMAIN_LOCKED_CONSTRAINT::make_region(0, 0, 7, 7);
        env->get_design()->add_atom_location_constraint(
            static_cast<int>(pll->get_id()), FMAIN_LOCATION_CONSTRAINT(locked, FMAIN_USER_ASSIGNMENT_SOURCE),
            FMAIN_USER_ASSIGNMENT_SOURCE);
    }

    ~FTK_TEST_CRC_COMPILE() {
        // The compile's own device is restored before the compile is destroyed, and the die is
        // deleted only afterwards, so the compile never tears down against the small die.
        DMGR_UTILITY::set_current_device(m_compile->device());
        m_compile.reset();
        delete m_device;
    }

    // Copying is deleted because the class owns m_device through a raw pointer and deletes it in
    // the destructor.
    FTK_TEST_CRC_COMPILE(const FTK_TEST_CRC_COMPILE&) = delete;
    FTK_TEST_CRC_COMPILE& operator=(const FTK_TEST_CRC_COMPILE&) = delete;

    FTK_TEST_COMPILE& compile() { return *m_compile; }
    const CDB_ATOM_ITERM* feedback() const { return m_feedback; }
    const CDB_ATOM_ITERM* refclk() const { return m_refclk; }

    // The positions reserved for `iterm`, in the order returned.
    static FTK_TEST_POSITIONS positions_of(const FITCC_TENTATIVE_RESERVATION_VECTOR& reservations,
                                           const CDB_ATOM_ITERM* iterm) {
        // Keeps the order of the vector, so a run checked against s_all_core_clocks also checks
        // the sorting.
        FTK_TEST_POSITIONS positions;
        for (const FITCC_TENTATIVE_RESERVATION& reservation : reservations) {
            if (reservation.second == iterm) positions.push_back(reservation.first);
        }
        return positions;
    }

private:
    // An 8 by 8 Torvik die made of three PLL blocks and a few routing elements, whose fan-ins are
    // described above the class.
    void build_die() {
        const DYGR_BLK_PORT_INFO::TYPE IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
        CATALOGUE_PART part;
        part.family = DEV_FAMILY_TORVIK;
        part.part = DEV_PART_GENERIC;
        part.name = "crc_die";
        part.nx = 8;
        part.ny = 8;
        CATALOGUE_BUILDER b(part);
        const DYGR_PHYS_IMPL_INFO* pll =
            b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT,
                            {{IN, DB_IPORT_REFCLK, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclkin"},
                             {IN, DB_IPORT_COREFBCLK, DEV_ELEMENT_PLL_FB_IN, 0, 1, true, "fbclkin"}});
        const DYGR_PHYS_IMPL_INFO* pll_fed_by_labc =
            b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT,
                            {{IN, DB_IPORT_COREFBCLK, DEV_ELEMENT_LABC, 0, 1, true, "fbclkin"}});
        // It differs from the first implementation only in the width of its feedback port, 2
        // instead of 1.
        const DYGR_PHYS_IMPL_INFO* pll_wide =
            b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT,
                            {{IN, DB_IPORT_COREFBCLK, DEV_ELEMENT_PLL_FB_IN, 0, 2, true, "fbclkin"}});
        const DEV_GLOBAL_ID pll_block = b.add_block(pll, 0, 0, 0);
        b.add_block(pll_fed_by_labc, 6, 6, 0);
        b.add_block(pll_wide, 7, 0, 0);

        // Route element of bit 0 of the feedback port at (0, 0); it is the start of the walk.
        const DEV_GLOBAL_ID feedback = b.port_route_element(pll_block, IN, DB_IPORT_COREFBCLK, 0);
        const DEV_GLOBAL_ID w1 = b.add_route_element(DEV_ELEMENT_CORE_H_WIRE, 4, 4, 0, 0, 1);
        const DEV_GLOBAL_ID w2 = b.add_route_element(DEV_ELEMENT_CORE_V_WIRE, 5, 5, 0, 0, 1);
        // These four edges make cycles through W1, W2 and the feedback input, so the walk must
        // terminate without visiting an element twice.
        b.connect(w1, w2);
        b.connect(w2, w1);
        b.connect(w2, feedback);
        b.connect(feedback, w1);
        // Created out of x, y order, so that the walk meets them out of order too.
        b.connect(b.add_route_element(DEV_ELEMENT_LABC, 3, 2, 0, 0, 1), w1);
        b.connect(b.add_route_element(DEV_ELEMENT_LABC, 2, 7, 0, 0, 1), w1);
        b.connect(b.add_route_element(DEV_ELEMENT_TBIOC, 1, 5, 0, 0, 1), w2);
        b.connect(b.add_route_element(DEV_ELEMENT_TBIOC, 1, 3, 0, 0, 1), w1);
        // finish hands over a device owned through m_device and deleted in the destructor.
        m_device = b.finish();
    }

    DEV_DEVICE* m_device = nullptr;
    std::unique_ptr<FTK_TEST_COMPILE> m_compile;
    const CDB_ATOM_ITERM* m_feedback = nullptr;
    CDB_ATOM_ITERM* m_refclk = nullptr;
};

TEST(FtkTentativeReservations, ReturnsThePositionsInXYOrderThroughFaninCycles) {
    // The default PLL: feedback type 1, driven feedback, exact lock at (0, 0).
    FTK_TEST_CRC_COMPILE t{FTK_TEST_PLL()};
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL util;
    const FITCC_TENTATIVE_RESERVATION_VECTOR reservations = util.get_tentative_reservations();
    // An equal size means every reservation belongs to the feedback input.
    ASSERT_EQ(reservations.size(), s_all_core_clocks.size());
    EXPECT_EQ(FTK_TEST_CRC_COMPILE::positions_of(reservations, t.feedback()), s_all_core_clocks);
}

struct FTK_TEST_RESERVATION_CASE {
    const char* name;
    FTK_TEST_PLL pll;
    // With the setting left unset, the walk reaches all four clocks.
    const char* extra_hops;  // null: the setting is left unset
    FTK_TEST_POSITIONS expected;
};

// Lets the test framework print the case by name instead of dumping the struct's bytes.
void PrintTo(const FTK_TEST_RESERVATION_CASE& c, std::ostream* os) { *os << c.name; }

class FtkTentativeReservationCases : public ::testing::TestWithParam<FTK_TEST_RESERVATION_CASE> {};

TEST_P(FtkTentativeReservationCases, ReservesExactlyTheExpectedPositions) {
    const FTK_TEST_RESERVATION_CASE& c = GetParam();
    FTK_TEST_CRC_COMPILE t(c.pll);
    if (c.extra_hops != nullptr) t.compile().set_setting("ftk_crc_atom_util_extra_hops", c.extra_hops);
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL util;
    const FITCC_TENTATIVE_RESERVATION_VECTOR reservations = util.get_tentative_reservations();
    EXPECT_EQ(reservations.size(), c.expected.size());
    EXPECT_EQ(FTK_TEST_CRC_COMPILE::positions_of(reservations, t.feedback()), c.expected);
}

// Takes a plain function pointer, which the captureless lambdas below convert to; it starts from
// the defaults so each case changes one field.
FTK_TEST_PLL ftk_test_pll(void (*edit)(FTK_TEST_PLL&)) {
    FTK_TEST_PLL pll;
    edit(pll);
    return pll;
}

// Test names come from each case's name, so the names must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(
    , FtkTentativeReservationCases,
    ::testing::Values(
        FTK_TEST_RESERVATION_CASE{"FeedbackModeZero", ftk_test_pll([](FTK_TEST_PLL& p) { p.feedback_type = 0; }),
                                  nullptr, s_all_core_clocks},
        FTK_TEST_RESERVATION_CASE{"OtherFeedbackMode", ftk_test_pll([](FTK_TEST_PLL& p) { p.feedback_type = 2; }),
                                  nullptr, {}},
        FTK_TEST_RESERVATION_CASE{"NoFeedbackMode", ftk_test_pll([](FTK_TEST_PLL& p) { p.feedback_type = -1; }),
                                  nullptr, {}},
        FTK_TEST_RESERVATION_CASE{
            "FeedbackTiedToVcc", ftk_test_pll([](FTK_TEST_PLL& p) { p.feedback = FTK_TEST_FEEDBACK_TIED_TO_VCC; }),
            nullptr, {}},
        FTK_TEST_RESERVATION_CASE{
            "FeedbackUnconnected",
            ftk_test_pll([](FTK_TEST_PLL& p) { p.feedback = FTK_TEST_FEEDBACK_UNCONNECTED; }), nullptr, {}},
        FTK_TEST_RESERVATION_CASE{"NotLocked", ftk_test_pll([](FTK_TEST_PLL& p) { p.lock = FTK_TEST_LOCK_NONE; }),
                                  nullptr, {}},
        FTK_TEST_RESERVATION_CASE{"LockedToARegion",
                                  ftk_test_pll([](FTK_TEST_PLL& p) { p.lock = FTK_TEST_LOCK_REGION; }), nullptr, {}},
        // Depth 9 plus the extra hops; an element reached at depth 0 still counts.
        FTK_TEST_RESERVATION_CASE{"ThreeHops", FTK_TEST_PLL(), "-6", s_all_core_clocks},
        FTK_TEST_RESERVATION_CASE{"TwoHops", FTK_TEST_PLL(), "-7", {{1, 5}}},
        // A feedback input that is a LAB clock itself is its own only position, even
        // when nothing else is examined.
        FTK_TEST_RESERVATION_CASE{"FeedbackIsALabClock", ftk_test_pll([](FTK_TEST_PLL& p) { p.x = p.y = 6; }),
                                  "-9", {{6, 6}}}),
    [](const ::testing::TestParamInfo<FTK_TEST_RESERVATION_CASE>& info) { return std::string(info.param.name); });

TEST(FtkTentativeReservations, GivesEachFeedbackInputItsOwnRunOfPositions) {
    // The reference-clock input, used as feedback, reaches the same fan-in as the feedback input,
    // so both reach all four clocks.
    FTK_TEST_CRC_COMPILE t{ftk_test_pll([](FTK_TEST_PLL& p) { p.refclk_as_feedback = true; })};
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL util;
    const FITCC_TENTATIVE_RESERVATION_VECTOR reservations = util.get_tentative_reservations();
    // Eight entries, four per input, with no positions shared between the runs.
    ASSERT_EQ(reservations.size(), 2 * s_all_core_clocks.size());
    // The inputs in the atom's terminal order, each run in position order.
    for (size_t i = 0; i < reservations.size(); ++i) {
        EXPECT_EQ(reservations[i].second, i < s_all_core_clocks.size() ? t.refclk() : t.feedback());
    }
    EXPECT_EQ(FTK_TEST_CRC_COMPILE::positions_of(reservations, t.refclk()), s_all_core_clocks);
    EXPECT_EQ(FTK_TEST_CRC_COMPILE::positions_of(reservations, t.feedback()), s_all_core_clocks);
}

TEST(FtkTentativeReservations, ReportsABrokenFeedbackPath) {
    struct IE_CASE {
        int x;
        int y;
        const char* extra_hops;
        const char* condition;
    };
    const IE_CASE cases[] = {
        {7, 7, nullptr, "coreclkfb_re_gid != DEV_ILLEGAL_GLOBAL_ID"},  // no block there
        {7, 0, nullptr, "bpi_itr->get_bus_width() == 1"},
        {0, 0, "-9", "!points.empty()"},
    };
    for (const IE_CASE& c : cases) {
        SCOPED_TRACE(c.condition);
        FTK_TEST_PLL wanted;
        wanted.x = c.x;
        wanted.y = c.y;
        FTK_TEST_CRC_COMPILE t(wanted);
        if (c.extra_hops != nullptr) t.compile().set_setting("ftk_crc_atom_util_extra_hops", c.extra_hops);
        FTK_CLOCK_REGION_CHECKER_ATOM_UTIL util;
        // The macro expects the call to raise an internal error with exactly this condition.
        FTK_EXPECT_INTERNAL_ERROR(util.get_tentative_reservations(), c.condition);
    }
}

TEST(FtkClockRegionCheckerAtomUtil, RequiresGlobalMuxingForEveryOtherInput) {
    FTK_TEST_CRC_COMPILE t{FTK_TEST_PLL()};
    FTK_CLOCK_REGION_CHECKER_ATOM_UTIL util;
    // The PLL is reached through its feedback terminal, since the class keeps no pointer to the
    // atom.
    const CDB_ATOM_NODE* pll = t.feedback()->get_my_node();
    // Port values given as plain integers, 0 among them; each must report that global muxing is
    // required.
    for (int port : {4068, 3304, 0}) {
        EXPECT_TRUE(util.atom_input_requires_global_muxing(pll, static_cast<DB_INPUT_PORT_TYPE>(port))) << port;
    }
}

// Each family is paired with the cell type its utility must create; Mirtel is expected to create
// Dralen's type.
class FtkLcellAtomUtil : public ::testing::TestWithParam<std::pair<DEV_FAMILY_ENUM, CDB_ATOM_TYPE>> {};

TEST_P(FtkLcellAtomUtil, CreatesAnUnconnectedCellOfTheFamilyAndWithdrawsItself) {
    FTK_TEST_COMPILE compile(GetParam().first);
    FITCC_ENV* env = compile.setup();
    // Installed on the design by hand; deleting it must clear the design's pointer to it.
    FTK_LCELL_ATOM_UTIL* util = new FTK_LCELL_ATOM_UTIL();
    env->get_design()->set_lcell_atom_util(util);

    // The atom belongs to no netlist and has no terminals, so the test owns it and deletes it
    // directly.
    CDB_ATOM_NODE* atom = util->create_raw_lcell_comb_atom();
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->get_atom_type(), GetParam().second);
    EXPECT_EQ(atom->get_netlist(), nullptr);
    EXPECT_TRUE(atom->get_input_terms().empty());
    EXPECT_TRUE(atom->get_output_terms().empty());
    delete atom;

    delete util;
    // The design's pointer is null once the utility is destroyed, so the utility withdraws itself
    // in its destructor.
    EXPECT_EQ(env->get_design()->get_lcell_atom_util(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(, FtkLcellAtomUtil,
                         ::testing::Values(std::make_pair(DEV_FAMILY_TORVIK, CDB_ATOM_TORVIK_LCELL_COMB_ENUM),
                                           std::make_pair(DEV_FAMILY_DRALEN, CDB_ATOM_DRALEN_LCELL_COMB_ENUM),
                                           std::make_pair(DEV_FAMILY_MIRTEL, CDB_ATOM_DRALEN_LCELL_COMB_ENUM)));

// A whole fit of a RAM with logic-driven control inputs succeeds on every family.
TEST(FtkMain, AWholeFitRoutesLogicDrivenRamControlInputsOnEveryFamily) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DESIGN_BUILDER builder("routed", family);
        CDB_ATOM_NODE* lut = builder.add_atom(CDB_ATOM_BASIC_LCELL_COMB, "lut");
        CDB_ATOM_NODE* ram = builder.add_atom(CDB_ATOM_BASIC_RAM, "ram");
        // One LUT output drives four RAM control inputs, so the fit must place and route
        // logic-driven control signals.
        for (DB_INPUT_PORT_TYPE port : {DB_IPORT_PORTAWE, DB_IPORT_ENA0, DB_IPORT_CLK0, DB_IPORT_CLR0}) {
            builder.connect(lut, DB_OPORT_COMBOUT, ram, port);
        }
        FTK_TEST_COMPILE compile(family, builder.take());
        EXPECT_TRUE(compile.run());
        // Both message checks show that the fit succeeded without falling back after a failed
        // placement or routing.
        EXPECT_TRUE(compile.capture().records_with_number(FITCC_MSG_CORE_PLACEMENT_FAILED).empty());
        EXPECT_TRUE(compile.capture().records_with_number(FITCC_MSG_CORE_ROUTING_FAILED).empty());
    }
}
