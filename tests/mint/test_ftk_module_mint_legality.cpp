// The memory-interface checks before placement: the rules of one DQ group (strobe and
// complement standards, DQ fan-out, I/O standards, termination control blocks), the
// device's capacity, and the two stages that run them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/io/ftk_module_oct.h"
#include "fitter/ftk/mint/ftk_module_mint.h"
#include "fitter/ftk/mint/ftk_module_mint_errorcalls.h"
#include "fitter/ftk/mint/ftk_module_mint_lvl_mux.h"
#include "host/catalogue/catalogue_families.h"
#include "host/design/design_builder.h"
#include "host/dstr/dstr_debug_string.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fitcc/fitcc_msgr.h"
#include "host/fpp/fpp_design.h"
#include "host/gen/gen_profile_bins.h"
#include "host/cut/cut_atom_io.h"
#include "host/fitcc/fitcc_env.h"
#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_mint_interface.h"
#include "tests/support/ftk_test_mint_legality.h"

namespace {

using INTERFACE = FTK_TEST_MINT_INTERFACE;
using STRINGS = std::vector<std::string>;
using NUMBERS = std::vector<unsigned>;
using EDIT = std::function<void(DESIGN_BUILDER&)>;


// The interface's strobe on a device pad pair of Torvik's default part.
void place_strobe(DESIGN_BUILDER& b) { ftk_test_place_mint_strobe_pair(b, "PIN_B7", "PIN_B8"); }

// Applies one standard to each named pin in list order; an empty list changes nothing.
void set_standards(DESIGN_BUILDER& b, const STRINGS& pins, DEV_IO_STANDARD_ENUM standard) {
    for (const std::string& pin : pins) ftk_test_set_mint_io_standard(b, pin, standard);
}

// A differential strobe pair that passes the strobe rules.
void differential_strobe(DESIGN_BUILDER& b) {
    // Both strobe pins get the same differential standard. This is the strobe setup that passes in
    // StrobeAndComplementStandards, so other cases build on it when they test a different rule.
    place_strobe(b);
    set_standards(b, {"dqs", "dqs_n"}, DEV_IO_STANDARD_DIFF_SSTL_15);
}

// Keeps the messages' order, so a comparison with an expected list also checks which message came
// first.
NUMBERS numbers_of(const std::vector<MSG_RECORD>& records) {
    NUMBERS numbers;
    for (const MSG_RECORD& record : records) numbers.push_back(record.number);
    return numbers;
}

// Reads the numbers in the order the messenger hands its posted messages back, so several messages
// are compared in posting order.
NUMBERS numbers_of(const FITCC_MSGR& msgr) {
    NUMBERS numbers;
    for (const MSG_POST* msg : msgr.get_msgs()) numbers.push_back(msg->get_number());
    return numbers;
}

// Each text comes from the message's record form, the same form the capture stores, so expected
// strings are written the same way for both.
STRINGS texts_of(const FITCC_MSGR& msgr) {
    STRINGS texts;
    for (const MSG_POST* msg : msgr.get_msgs()) texts.push_back(msg->to_record().text);
    return texts;
}

// The name the messages use for a pin, taken from its cell.
std::string user_name(INTERFACE& t, const std::string& name) { return ftk_mint_user_name(t.cell(name)); }

// Expected message texts are built from this user string, not from a typed copy of it, so they
// follow whatever the standard is called.
std::string std_text(DEV_IO_STANDARD_ENUM standard) { return dstr_get_user_string(standard); }

// The interface with its DQ group built by the module, debug lines captured.
class GROUPED {
public:
    // Builds a Torvik interface whose DQ pads are not yet grouped by default, then lets the module
    // form the group. The edit is held by reference inside the build lambda, so the caller's EDIT
    // must outlive the construction.
    explicit GROUPED(const EDIT& edit, const FTK_TEST_MINT_INTERFACE_OPTIONS& options = FTK_TEST_MINT_UNGROUPED)
        : t(DEV_FAMILY_TORVIK, options, [&edit](DESIGN_BUILDER& b) {
              // The block's clock is added first, so an empty EDIT still gives the default
              // interface.
              ftk_test_clock_mint_block(b);
              // An empty std::function is skipped, so a case with {} uses the default interface
              // unchanged.
              if (edit) edit(b);
          }) {
        // Debug capture starts only after the build, so the captured debug lines come from
        // create_dq_groups and the checks that follow it.
        t.capture().enable_debug("FTK", 4);
        EXPECT_TRUE(t.built());
        // On a failed build, group stays null, so each test's ASSERT_NE on group stops it.
        if (!t.built()) return;
        EXPECT_TRUE(t.mint()->create_dq_groups());
        // Every interface built here has exactly one strobe, so exactly one DQ group is expected.
        // If there is none, group stays null.
        EXPECT_EQ(t.mint()->m_dqs_xn_cells.size(), 1u);
        if (!t.mint()->m_dqs_xn_cells.empty()) group = t.mint()->m_dqs_xn_cells.front();
    }
    FTK_MODULE_MINT* mint() const { return t.mint(); }

    INTERFACE t;
    // Points into the module's own group list; it is not owned here.
    FPP_CELL* group = nullptr;
};

}  // namespace

// For each case, the check returns true exactly when no message is expected. Every expected
// message points at the dqs atom alone, and has a text and a debug line of its own.
TEST(FtkModuleMintLegality, StrobeAndComplementStandards) {
    const std::string diff = std_text(DEV_IO_STANDARD_DIFF_SSTL_15);
    const std::string se = std_text(DEV_IO_STANDARD_SSTL_15);
    const struct {
        const char* name;
        EDIT edit;
        NUMBERS expected;
    } cases[] = {
        // Without a pin on its buffer's other side the strobe has no complement: dqs_n,
        // on a buffer of its own, is one more DQ pad.
        {"single-ended without complement", ftk_test_separate_mint_ndqs, {}},
        {"differential without complement",
         [](DESIGN_BUILDER& b) {
             ftk_test_separate_mint_ndqs(b);
             ftk_test_set_mint_io_standard(b, "dqs", DEV_IO_STANDARD_DIFF_SSTL_15);
         },
         {181004}},
        // Its partner is its complement before placement too.
        {"single-ended with an unplaced complement", {}, {181006}},
        {"differential, complement of another standard",
         [](DESIGN_BUILDER& b) {
             place_strobe(b);
             ftk_test_set_mint_io_standard(b, "dqs", DEV_IO_STANDARD_DIFF_SSTL_15);
             ftk_test_set_mint_io_standard(b, "dqs_n", DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I);
         },
         {181005}},
        {"single-ended with complement", place_strobe, {181006}},
        {"differential with a matching complement", differential_strobe, {}},
    };
    // Each case builds a fresh interface, so no state carries over from one case to the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GROUPED g(c.edit);
        ASSERT_NE(g.group, nullptr);
        FITCC_MSGR msgr(g.t.compile().env());
        // A message from these checks means failure, so the result is compared with whether any
        // number is expected.
        EXPECT_EQ(g.mint()->do_xn_group_legality_checks(g.group, msgr), c.expected.empty());
        ASSERT_EQ(numbers_of(msgr), c.expected);
        // A rule being broken must come out as a user message, never as an internal error.
        EXPECT_TRUE(g.t.capture().internal_errors().empty());
        // Passing cases have no text to check.
        if (c.expected.empty()) continue;
        const MSG_RECORD error = msgr.get_msgs().front()->to_record();
        // The message names only the strobe's atom, not its complement's.
        EXPECT_EQ(error.atom_ids, std::vector<unsigned>{g.t.atom("dqs")->get_id()});
        const std::string dqs = user_name(g.t, "dqs");
        const std::string dqs_n = user_name(g.t, "dqs_n");
        // The debug lines print the atom id as a plain integer.
        const int dqs_id = static_cast<int>(g.t.atom("dqs")->get_id());
        // Chosen by the one expected number. The default branch covers 181006, the single-ended
        // strobe that has a complement, whether or not that complement is placed.
        switch (c.expected.front()) {
            case 181004:
                EXPECT_EQ(error.text, "DQS I/O pin \"" + dqs + "\" assigned differential I/O standard " + diff +
                                          " -- DQS I/O pin does not feed a nDQS I/O pin. A DQS I/O pin that does not "
                                          "feed a nDQS I/O pin cannot have a differential I/O standard assignment");
                // The debug line says the same thing in terms of atoms, naming the complement
                // DQSB.
                EXPECT_TRUE(g.t.capture().has_debug_line_containing(
                    "DQS I/O (atom id: " + std::to_string(dqs_id) + ") has a differential I/O standard (" + diff +
                    ") but it does not have an associated DQSB I/O atom"));
                break;
            case 181005:
                EXPECT_EQ(error.text, "DQS I/O pin \"" + dqs + "\" assigned I/O standard " + diff + " -- nDQS I/O pin \"" +
                                          dqs_n + "\" fed by DQS I/O pin assigned I/O standard " +
                                          std_text(DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I) +
                                          " -- both pins must be assigned same I/O standard");
                // Unlike the message, the debug line gives the atom ids of both pads.
                EXPECT_TRUE(g.t.capture().has_debug_line_containing(
                    "DQS I/O (atom id: " + std::to_string(dqs_id) + ") has IO standard " + diff +
                    ", but its associated DQSB I/O (atom id: " + std::to_string(g.t.atom("dqs_n")->get_id()) +
                    ") has IO standard " + std_text(DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I)));
                break;
            default:
                EXPECT_EQ(error.text, "DQS I/O pin \"" + dqs + "\" connects to nDQS I/O pin \"" + dqs_n +
                                          "\", but uses the non-differential I/O standard " + se +
                                          "-- both pins must be assigned a differential I/O standard");
                // Both the unplaced case and the placed case must produce this debug line.
                EXPECT_TRUE(g.t.capture().has_debug_line_containing(
                    "DQS I/O (atom id: " + std::to_string(dqs_id) + ") has a single-ended I/O standard (" + se +
                    ") but it also has an associated DQSB I/O atom"));
        }
    }
}

TEST(FtkModuleMintLegality, GroupWithoutStrobePadPassesSilently) {
    // A capacity fixture: groups here are made directly by the fixture, with no built interface.
    FTK_TEST_MINT_CAPACITY f(DEV_FAMILY_TORVIK);
    // An x4 group with no strobe pad. The checks have no strobe to test against, so they pass and
    // post nothing.
    FPP_CELL* group = f.add_group_with_pads(FTK_DQS_MODE_X4, 0, 9);
    FITCC_MSGR msgr(f.fixture().compile.env());
    EXPECT_TRUE(f.mint()->do_xn_group_legality_checks(group, msgr));
    EXPECT_EQ(msgr.get_msg_count(), 0u);
    // Null is not a fault in the design. It must raise an internal error naming the group cell,
    // rather than posting a message.
    FTK_EXPECT_INTERNAL_ERROR(f.mint()->do_xn_group_legality_checks(nullptr, msgr), "xn_group_cell");
    // A DQ_GROUP cell made by hand has no DQS mode, so it hits the mode assertion.
    FPP_CELL* modeless = f.mint()->create_cell(f.mint()->DQ_GROUP, "modeless");
    FTK_EXPECT_INTERNAL_ERROR(f.mint()->do_xn_group_legality_checks(modeless, msgr),
                              "dqs_mode != FTK_DQS_MODE_INVALID");
}

TEST(FtkModuleMintLegality, SeparatelyClusteredComplementCountsAsDqButNotForStandards) {
    // The complement of another, voltage-compatible standard: as a DQ pad it would make
    // the DQ pads differ.
    GROUPED g([](DESIGN_BUILDER& b) {
        // Gives dqs_n a cluster of its own, apart from the strobe's.
        ftk_test_separate_mint_ndqs(b);
        differential_strobe(b);
        // An extra input pin, used to push the pad count past the x4 limit.
        ftk_test_add_mint_input_pins(b, {"a0"});
    });
    // The complement's separate cluster is needed below to add it to the group as a DQ pad.
    ASSERT_NE(g.group, nullptr);
    ASSERT_NE(g.t.cluster("dqs_n"), nullptr);
    // Paired as the complement-pin step pairs them.
    g.t.compile().env()->get_cut_atom_io()->define_differential_pair(g.t.atom("dqs"), g.t.atom("dqs_n"));
    // Six DQ pads with the complement, one over the x4 limit.
    g.group->add_child(g.t.cluster("dqs_n"));
    // The group now holds dq0 to dq3, dqs_n and a0.
    g.group->add_child(g.t.cluster("a0"));
    FITCC_MSGR msgr(g.t.compile().env());
    EXPECT_FALSE(g.mint()->do_xn_group_legality_checks(g.group, msgr));
    // Only the fan-out error is posted. Counted as a DQ pad, the complement's standard would raise
    // a differing-standards message, and no such message appears.
    ASSERT_EQ(numbers_of(msgr), (NUMBERS{181001}));
    // The limit is read from the architecture, so the expected text holds on whatever limit it
    // gives.
    const int limit = g.mint()->m_arch->dqs_max_dq_pads_in_group(FTK_DQS_MODE_X4);
    EXPECT_EQ(texts_of(msgr).front(), "DQS I/O pin \"" + user_name(g.t, "dqs") + "\" feeds 6 DQ I/O pins -- the maximum "
                                      "allowed fanout of " + std::to_string(limit) + " DQ I/O pins has been exceeded");
    // The fan-out error also points at the strobe atom alone.
    EXPECT_EQ(msgr.get_msgs().front()->atom_ids(), std::vector<unsigned>{g.t.atom("dqs")->get_id()});
    EXPECT_TRUE(g.t.capture().has_debug_line_containing(
        "DQS I/O (atom id: " + std::to_string(g.t.atom("dqs")->get_id()) + ") fans out to 6 DQs"));
}

TEST(FtkModuleMintLegality, IoStandardsOfTheGroupsPads) {
    // result is separate from expected because 181009 is a warning that still lets the check pass,
    // while 181007 makes it fail.
    const struct {
        const char* name;
        EDIT edit;
        NUMBERS expected;
        bool result;
        // Roles and pins of the 181010 entries.
        STRINGS entries;
    } cases[] = {
        {"a listed pair",
         [](DESIGN_BUILDER& b) {
             ftk_test_separate_mint_ndqs(b);
             // dqs_n is separate, so it is checked as a DQ pad. The pair of classes on dq3 and the
             // others is listed as DQS-compatible, so this passes.
             set_standards(b, {"dqs", "dqs_n", "dq0", "dq1", "dq2"}, DEV_IO_STANDARD_DIFF_SSTL_18_CLASS_I);
             ftk_test_set_mint_io_standard(b, "dq3", DEV_IO_STANDARD_DIFF_SSTL_18_CLASS_II);
         },
         {},
         true,
         {}},
        {"a listed pair of a single-ended standard and its differential twin",
         [](DESIGN_BUILDER& b) {
             differential_strobe(b);
             // DQ pads of a single-ended standard mixed with its differential form still pass.
             set_standards(b, {"dq0", "dq1", "dq2"}, DEV_IO_STANDARD_SSTL_15_CLASS_I);
             ftk_test_set_mint_io_standard(b, "dq3", DEV_IO_STANDARD_DIFF_SSTL_15_CLASS_I);
         },
         {},
         true,
         {}},
        {"an unlisted, voltage-compatible DQ standard",
         [](DESIGN_BUILDER& b) {
             differential_strobe(b);
             // dq3 differs from the other DQ pads without being a listed pair. The voltages match,
             // so only the warning is posted, and it lists the four DQ pads alone.
             ftk_test_set_mint_io_standard(b, "dq3", DEV_IO_STANDARD_SSTL_15_CLASS_I);
         },
         {181009},
         true,
         {"DQ dq0", "DQ dq1", "DQ dq2", "DQ dq3"}},
        {"a voltage-compatible difference of the strobe pair only", differential_strobe, {}, true, {}},
        {"a voltage-incompatible DQ pad",
         [](DESIGN_BUILDER& b) {
             differential_strobe(b);
             // An incompatible supply is an error, and its list names every pad of the group, the
             // strobe pair included.
             ftk_test_set_mint_io_standard(b, "dq3", DEV_IO_STANDARD_LVTTL_3V3);
         },
         {181007},
         false,
         {"DQ dq0", "DQ dq1", "DQ dq2", "DQ dq3", "DQS dqs", "nDQS dqs_n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GROUPED g(c.edit);
        ASSERT_NE(g.group, nullptr);
        FITCC_MSGR msgr(g.t.compile().env());
        EXPECT_EQ(g.mint()->do_xn_group_legality_checks(g.group, msgr), c.result);
        ASSERT_EQ(numbers_of(msgr), c.expected);
        if (c.expected.empty()) continue;
        const MSG_RECORD parent = msgr.get_msgs().front()->to_record();
        EXPECT_EQ(parent.atom_ids, std::vector<unsigned>{g.t.atom("dqs")->get_id()});
        // The warning and the error name the strobe differently: the warning uses the user name,
        // the error the pad cell's own name.
        if (c.result) {
            EXPECT_EQ(parent.text, "DQ I/O pins fed by DQS I/O pin \"" + user_name(g.t, "dqs") +
                                       "\" assigned different I/O standards -- it is recommended that all DQ I/O "
                                       "pins fed by the same DQS I/O pin have the same I/O standard");
        } else {
            // The plain name of the strobe's pad cell.
            EXPECT_EQ(parent.text, "Incompatible I/O standards detected for pins in the DQS group fed by DQS I/O pin "
                                   "\"" + g.t.cell("dqs")->name() +
                                       "\" -- standards must have the same VCCIO and compatible VREF voltage "
                                       "requirements");
        }
        // Both the warning and the error write the same debug line, keyed by the strobe's atom id.
        EXPECT_TRUE(g.t.capture().has_debug_line_containing(
            "IO Standard conflict in DQ group (DQS PAD atom id: " + std::to_string(g.t.atom("dqs")->get_id()) + ")"));
        // Each sub-message is turned into "role pin" and matched to a pin by atom id. The results
        // are compared in posting order with the case's entries.
        STRINGS entries;
        for (const MSG_RECORD& sub : parent.sub_messages) {
            ASSERT_EQ(sub.number, 181010u);
            // Takes what follows " of type ", which is nine characters. For a text ending "of type
            // DQ has I/O standard assignment of ...", role begins "DQ has ...".
            const std::string role = sub.text.substr(sub.text.find(" of type ") + 9);
            for (const char* pin : {"dq0", "dq1", "dq2", "dq3", "dqs", "dqs_n"}) {
                // Each sub-message names exactly one atom, and that atom identifies the pin.
                if (sub.atom_ids != std::vector<unsigned>{g.t.atom(pin)->get_id()}) continue;
                // Only the role word is kept: "DQ has ..." becomes "DQ", so the entry reads, for
                // example, "DQ dq0".
                entries.push_back(role.substr(0, role.find(' ')) + " " + pin);
                // The expected standard is read back from the atom itself, so pins the case left
                // at their defaults are checked too.
                const DEV_IO_STANDARD_ENUM standard = CUT_ATOM_IO::get_atom_io_std_using_cga(g.t.atom(pin));
                EXPECT_EQ(sub.text, "I/O pin \"" + user_name(g.t, pin) + "\" of type " + role.substr(0, role.find(' ')) +
                                        " has I/O standard assignment of " + std_text(standard));
            }
        }
        EXPECT_EQ(entries, c.entries);
    }
}

TEST(FtkModuleMintLegality, OnlyTheFirstTerminationBlockConflictIsReported) {
    // Builds on the passing strobe setup, so only the termination ids can fail the check.
    GROUPED g(differential_strobe);
    ASSERT_NE(g.group, nullptr);
    // dq0 sets the reference, dq2 conflicts with it, dq3 conflicts again.
    ftk_test_add_oct_cal_block_id(g.t.cluster("dq0"), 1);
    // dq1 agrees with dq0's id, so the first conflict comes at dq2.
    ftk_test_add_oct_cal_block_id(g.t.cluster("dq1"), 1);
    ftk_test_add_oct_cal_block_id(g.t.cluster("dq2"), 2);
    ftk_test_add_oct_cal_block_id(g.t.cluster("dq3"), 3);
    FITCC_MSGR msgr(g.t.compile().env());
    EXPECT_FALSE(g.mint()->do_xn_group_legality_checks(g.group, msgr));
    // dq3's second conflict posts no further error.
    ASSERT_EQ(numbers_of(msgr), (NUMBERS{181011}));
    const MSG_RECORD error = msgr.get_msgs().front()->to_record();
    EXPECT_EQ(error.text, "Incompatible on-chip termination settings detected for pins in the DQS group fed by DQS I/O "
                          "pin \"" + g.t.cell("dqs")->name() +
                              "\". All pins in group must use the same OCT control block.");
    EXPECT_EQ(error.atom_ids, std::vector<unsigned>{g.t.atom("dqs")->get_id()});
    // The one error lists all six pads of the group: four DQ pads, dqs and dqs_n.
    ASSERT_EQ(error.sub_messages.size(), 6u);
    // No control block has those ids.
    EXPECT_EQ(error.sub_messages.front().text,
              "I/O pin \"" + user_name(g.t, "dq0") + "\" of type DQ is using on-chip termination control block \"N/A\"");
    // The last entry is the complement, and it carries its own atom id.
    EXPECT_EQ(error.sub_messages.back().text, "I/O pin \"" + user_name(g.t, "dqs_n") +
                                                  "\" of type nDQS is using on-chip termination control block \"N/A\"");
    EXPECT_EQ(error.sub_messages.back().atom_ids, std::vector<unsigned>{g.t.atom("dqs_n")->get_id()});
    // The debug line is also written only once.
    EXPECT_EQ(g.t.capture().debug_lines_containing("OCT Control Block conflict in DQ group").size(), 1u);
}

TEST(FtkModuleMintLegality, TerminationConflictNamesTheControlBlock) {
    // dq0's termination comes from the calibration block of the RZQ pin on Torvik's RZQ pad.
    GROUPED g([](DESIGN_BUILDER& b) {
        differential_strobe(b);
        // Adds an RZQ pin on that pad with a termination block that feeds dq0.
        ftk_test_add_mint_oct_block(b, "rzq", "PIN_F6", "dq0");
    });
    ASSERT_NE(g.group, nullptr);
    // The block must have left its id on dq0's cluster; otherwise the conflict below would not
    // involve it.
    ASSERT_TRUE(g.t.cluster("dq0")->has_requirement(g.mint()->OCT_CAL_BLOCK_ID));
    // Id 2 belongs to no block, so dq1's entry reads N/A.
    ftk_test_add_oct_cal_block_id(g.t.cluster("dq1"), 2);
    FITCC_MSGR msgr(g.t.compile().env());
    EXPECT_FALSE(g.mint()->do_xn_group_legality_checks(g.group, msgr));
    ASSERT_EQ(numbers_of(msgr), (NUMBERS{181011}));
    const MSG_RECORD error = msgr.get_msgs().front()->to_record();
    ASSERT_EQ(error.sub_messages.size(), 6u);
    // The expected name is looked up through the same helper that maps a pad to its calibration
    // block.
    FPP_CELL* block = ftk_get_oct_cal_block_for_io(g.t.cluster("dq0"));
    ASSERT_NE(block, nullptr);
    // Sub-messages follow pad order, so entry 0 is dq0 and entry 1 is dq1.
    EXPECT_EQ(error.sub_messages[0].text, "I/O pin \"" + user_name(g.t, "dq0") +
                                              "\" of type DQ is using on-chip termination control block \"" +
                                              block->name() + "\"");
    EXPECT_EQ(error.sub_messages[1].text,
              "I/O pin \"" + user_name(g.t, "dq1") + "\" of type DQ is using on-chip termination control block \"N/A\"");
}

TEST(FtkModuleMintLegality, DqsCompatibleStandardPairs) {
    FTK_TEST_MINT_CAPACITY f(DEV_FAMILY_TORVIK);
    // The process-wide I/O manager answers the voltage question. The module answers the pair
    // question.
    const FIOMGR_IO_MANAGER* io_manager = FIOMGR_IO_MANAGER::get_manager();
    ASSERT_NE(io_manager, nullptr);
    // The pairs are given as raw enum values, cast one by one.
    const auto standard = [](int value) { return static_cast<DEV_IO_STANDARD_ENUM>(value); };
    // Every listed pair shares a group in both orders, and the host's supplies of the two
    // agree, so the voltage check before it passes.
    const int listed[][2] = {{41, 42}, {28, 29}, {26, 27}, {59, 37}, {60, 38}, {61, 41}, {62, 42},
                             {63, 43}, {64, 44}, {65, 45}, {66, 46}, {68, 26}, {69, 27}, {70, 28},
                             {71, 29}, {72, 30}, {73, 31}, {74, 32}, {75, 33}, {76, 34}, {77, 35}};
    // Each pair is checked in both argument orders. The voltage check is asked in one order only.
    for (const auto& pair : listed) {
        SCOPED_TRACE(std::to_string(pair[0]) + " " + std::to_string(pair[1]));
        EXPECT_TRUE(f.mint()->are_io_stds_dqs_compatible(standard(pair[0]), standard(pair[1])));
        EXPECT_TRUE(f.mint()->are_io_stds_dqs_compatible(standard(pair[1]), standard(pair[0])));
        EXPECT_TRUE(io_manager->are_io_stds_voltage_compatible(standard(pair[0]), standard(pair[1])));
    }
    // Equal standards only where listed; 41 and 62 each pair with 42, not with each other;
    // voltage-compatible standards are not DQS-compatible for it.
    const int unlisted[][2] = {{20, 20}, {41, 62}, {35, 36}, {20, 72}};
    // These are checked in one order only, and each must be refused.
    for (const auto& pair : unlisted) {
        SCOPED_TRACE(std::to_string(pair[0]) + " " + std::to_string(pair[1]));
        EXPECT_FALSE(f.mint()->are_io_stds_dqs_compatible(standard(pair[0]), standard(pair[1])));
    }
    // This voltage-compatible pair is the one whose difference on dq3 produces the warning in
    // IoStandardsOfTheGroupsPads.
    EXPECT_TRUE(io_manager->are_io_stds_voltage_compatible(DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_SSTL_15_CLASS_I));
    // Standards of different supplies are refused before the pair list is asked.
    EXPECT_FALSE(io_manager->are_io_stds_voltage_compatible(DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_SSTL_2_CLASS_I));
}

TEST(FtkModuleMintLegality, DeviceCapacity) {
    // Each case lists the exact texts of its messages in posting order. In the cases with groups,
    // the order is DQS count, nDQS count, x9 count, then DQSMUX count.
    const struct {
        const char* name;
        std::function<void(FTK_TEST_MINT_CAPACITY&)> setup;
        STRINGS expected;
    } cases[] = {
        {"no groups, DLLs compared",
         [](FTK_TEST_MINT_CAPACITY& f) {
             // Two DLL cells against one location is the only shortfall, so only the DLL message
             // is posted.
             f.add_dll_locations(1);
             f.add_dll_cells(2);
         },
         {"Design requires 2 delay locked loop (DLLs) -- device can contain maximum of 1 DLLs"}},
        {"everything fits",
         [](FTK_TEST_MINT_CAPACITY& f) {
             f.add_dll_locations(1);
             f.add_dll_cells(1);
             // One DQSMUX for the x4 group, two for the x9 one.
             f.add_group_locations(FTK_DQS_MODE_X4, 3);
             f.add_group_locations(FTK_DQS_MODE_X9, 1);
             f.add_group_with_pads(FTK_DQS_MODE_X4, 2, 4);
             f.add_group_with_pads(FTK_DQS_MODE_X9, 1, 8);
         },
         {}},
        {"no base-mode group location",
         [](FTK_TEST_MINT_CAPACITY& f) {
             // With no x4 location, the x9 group's strobe and complement both find the device
             // counting zero, and so do the two DQSMUXes the x9 group needs.
             f.add_group_locations(FTK_DQS_MODE_X9, 1);
             f.add_group_with_pads(FTK_DQS_MODE_X9, 2, 8);
         },
         {"Design requires 1 DQS I/O pins -- device can contain maximum of 0 DQS I/O pins",
          "Design requires 1 nDQS I/O pins -- device does not support nDQS I/O pins",
          "Design requires minimum of 2 DQSMUX resources to route the DQSBUS signals from DQS I/O pins to DQ I/O "
          "pins -- selected device contains only 0 DQSMUX resources"}},
        {"more complements than base-mode groups, more x9 groups than locations",
         [](FTK_TEST_MINT_CAPACITY& f) {
             // Five groups with complements need 5 DQS and 5 nDQS pads against 4 x4 locations, and
             // 2 x9 groups against 1 x9 location. They also need 2+2+1+1+1 = 7 DQSMUXes, against
             // 4.
             f.add_group_locations(FTK_DQS_MODE_X4, 4);
             f.add_group_locations(FTK_DQS_MODE_X9, 1);
             f.add_group_with_pads(FTK_DQS_MODE_X9, 2, 8);
             f.add_group_with_pads(FTK_DQS_MODE_X9, 2, 8);
             f.add_group_with_pads(FTK_DQS_MODE_X4, 2, 2);
             f.add_group_with_pads(FTK_DQS_MODE_X4, 2, 2);
             f.add_group_with_pads(FTK_DQS_MODE_X4, 2, 2);
         },
         {"Design requires 5 DQS I/O pins -- device can contain maximum of 4 DQS I/O pins",
          "Design requires 5 nDQS I/O pins -- device can contain a maximum of only 4 nDQS I/O pins",
          "Design requires 2 x9 DQS I/O pins -- selected device cannot contain more than 1 x9 DQS I/O pins",
          "Design requires minimum of 7 DQSMUX resources to route the DQSBUS signals from DQS I/O pins to DQ I/O "
          "pins -- selected device contains only 4 DQSMUX resources"}},
    };
    // Each case gets a new fixture, so counts from one case do not reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FTK_TEST_MINT_CAPACITY f(DEV_FAMILY_TORVIK);
        f.fixture().compile.capture().enable_debug("FTK", 4);
        c.setup(f);
        FITCC_MSGR msgr(f.fixture().compile.env());
        // Any capacity message makes the check fail.
        EXPECT_EQ(f.mint()->do_capacity_legality_checks(msgr), c.expected.empty());
        EXPECT_EQ(texts_of(msgr), c.expected);
        // Capacity messages are about the whole design, so they point at no atom.
        for (const MSG_POST* msg : msgr.get_msgs()) EXPECT_TRUE(msg->atom_ids().empty());
        // The DQSMUX demand line is written once per check, whether it passes or fails.
        EXPECT_EQ(f.fixture().compile.capture().debug_lines_containing("Design needs at least ").size(), 1u);
    }
}

TEST(FtkModuleMintLegality, CapacitySummaryOncePerProcess) {
    // Two fixtures in one process: the first run writes the "Design contains" summary and the
    // second writes none of it.
    for (int run = 0; run < 2; ++run) {
        FTK_TEST_MINT_CAPACITY f(DEV_FAMILY_TORVIK);
        f.fixture().compile.capture().enable_debug("FTK", 4);
        f.add_dll_locations(1);
        f.add_dll_cells(1);
        f.add_group_locations(FTK_DQS_MODE_X4, 1);
        // One x4 group with three DQ pads, which is why the summary reads 1 DQS I/O and 3 DQ I/Os.
        f.add_group_with_pads(FTK_DQS_MODE_X4, 1, 3);
        FITCC_MSGR msgr(f.fixture().compile.env());
        EXPECT_TRUE(f.mint()->do_capacity_legality_checks(msgr));
        const STRINGS summary = [&f] {
            STRINGS lines;
            for (const auto& line : f.fixture().compile.capture().debug_lines_containing("Design contains "))
                lines.push_back(line.text);
            return lines;
        }();
        // Run 1 expects no summary lines at all.
        const STRINGS expected = run == 0 ? STRINGS{"Design contains 1 DLLs", "Design contains 1 DQS I/Os",
                                                    "Design contains 3 DQ I/Os"}
                                          : STRINGS{};
        EXPECT_EQ(summary, expected);
        // The DQSMUX line, unlike the summary, comes back on every run.
        EXPECT_TRUE(f.fixture().compile.capture().has_debug_line_containing(
            "Design needs at least 1 out of 1 available DQSMUXes"));
    }
}

TEST(FtkModuleMintLegality, PrePlacementStagePostsItsCollectorAndSkipsCapacityAfterAGroupFault) {
    {
        // A warning only: the stage passes and still shows it, then counts the device.
        GROUPED g([](DESIGN_BUILDER& b) {
            differential_strobe(b);
            ftk_test_set_mint_io_standard(b, "dq3", DEV_IO_STANDARD_SSTL_15_CLASS_I);
        });
        ASSERT_NE(g.group, nullptr);
        // The group checks post their messages to the capture even when they pass.
        EXPECT_TRUE(g.mint()->pre_placement_legality_checks());
        EXPECT_EQ(numbers_of(g.t.capture().records()), (NUMBERS{181009}));
        // After a mere warning, the capacity check still runs.
        EXPECT_TRUE(g.t.capture().has_debug_line_containing("Design needs at least "));
    }
    {
        GROUPED g([](DESIGN_BUILDER& b) {
            ftk_test_separate_mint_ndqs(b);
            ftk_test_set_mint_io_standard(b, "dqs", DEV_IO_STANDARD_DIFF_SSTL_15);
        });
        ASSERT_NE(g.group, nullptr);
        // Beyond the device's DLLs too, but the group fault stops the count.
        for (int i = 0; i < 64; ++i)
            g.mint()->m_dll_cells.push_back(g.mint()->create_cell(g.mint()->DLL, "extra_dll_" + std::to_string(i)));
        EXPECT_FALSE(g.mint()->pre_placement_legality_checks());
        // Only the group error is posted; the DLL shortfall is never counted.
        EXPECT_EQ(numbers_of(g.t.capture().records()), (NUMBERS{181004}));
        EXPECT_FALSE(g.t.capture().has_debug_line_containing("Design needs at least "));
    }
}

// The hand-made interface as validation sees it: the leveling-mux manager has given the
// block's clock phase selects their kinds (the hand-made cells come after its design
// stage), and the strobe cluster is that of an x4 group.
class VALIDATED {
public:
    // The constructor gives the lvl-mux manager its design first, and then adds the x4 requirement
    // to the strobe cluster.
    explicit VALIDATED(const CATALOGUE_PART_DESC* part) : t(DEV_FAMILY_TORVIK, options(part)) {
        EXPECT_TRUE(t.built());
        if (!t.built()) return;
        // Without this, the clock phase selects of the hand-made block would have no kind when
        // validation runs.
        EXPECT_TRUE(t.mint()->m_lvl_mux_mgr->create_design(t.design()));
        // The requirement marks the strobe cluster as x4, which the engineering-sample rule tests
        // for.
        t.cluster("dqs")->add_requirement(FPP_REQUIREMENT(t.mint()->DQS_X4_IO, FPP_NULL, 1, 0));
    }
    // A null part leaves the options' default part in place, as PassingValidationPostsNothing
    // uses.
    static FTK_TEST_MINT_INTERFACE_OPTIONS options(const CATALOGUE_PART_DESC* part) {
        FTK_TEST_MINT_INTERFACE_OPTIONS result;
        result.part = part;
        return result;
    }

    INTERFACE t;
};

TEST(FtkModuleMintLegality, ValidationOfAnEngineeringSamplePartPostsTheX4ErrorAndRunsTheOtherChecks) {
    // The x4 error is expected from this part under the default settings.
    VALIDATED v(catalogue_find_part_by_name("TRV44A-ES"));
    ASSERT_TRUE(v.t.built());
    // An atom the cells never took: the ledger check reports it after the x4 error.
    CDB_ATOM_NODE* leftover = v.t.atom("dq0~ddio_in");
    // Entered under its atom id, as though clustering had left it behind.
    v.t.mint()->m_unclustered_mint_atom_map[leftover->get_id()] = leftover;
    EXPECT_FALSE(v.t.mint()->validate_design());
    // Validation goes on past the x4 error. The leftover-atom report comes second.
    EXPECT_EQ(numbers_of(v.t.capture().records()), (NUMBERS{181045, 184023}));
    EXPECT_EQ(v.t.capture().records().front().text,
              "DQS I/O \"" + ftk_mint_user_name(v.t.cluster("dqs")) +
                  "\" is configured in x4 mode.  Use of DQS I/Os in x4 mode has been disabled with the selected Torvik "
                  "ES device. ");
}

TEST(FtkModuleMintLegality, ValidationWithX4GroupsEnabledForEveryDevice) {
    VALIDATED v(catalogue_find_part_by_name("TRV44A-ES"));
    ASSERT_TRUE(v.t.built());
    // With this option on, the x4 mode is allowed even on the engineering-sample part, and
    // validation posts nothing.
    v.t.compile().set_on("enable_x4_groups_for_all_torvik_devices");
    EXPECT_TRUE(v.t.mint()->validate_design());
    EXPECT_TRUE(v.t.capture().records().empty());
}

TEST(FtkModuleMintLegality, PassingValidationPostsNothing) {
    // The default part raises no x4 error, so validation passes with no message.
    VALIDATED v(nullptr);
    ASSERT_TRUE(v.t.built());
    EXPECT_TRUE(v.t.mint()->validate_design());
    EXPECT_TRUE(v.t.capture().records().empty());
}

namespace {

class FtkModuleMintLegalityWholeFit : public ::testing::TestWithParam<DEV_FAMILY_ENUM> {};

// Sums the counts of every profile bin with exactly this title, so one stage run counts as at
// least 1.
uint64_t completed_bins(const std::string& title) {
    uint64_t count = 0;
    for (const GEN_PROFILE_BIN_INFO& bin : GEN_PROFILE_BINS::bins())
        if (bin.title == title) count += bin.count;
    return count;
}

}  // namespace

TEST_P(FtkModuleMintLegalityWholeFit, WithoutAutodisableBothStagesRunAndPostNothing) {
    // Clears earlier tests' bins, so the counts below come from this compile only.
    GEN_PROFILE_BINS::reset();
    FTK_TEST_COMPILE compile(GetParam());
    // With autodisable off, both stages must still run on a design that has no memory interface.
    compile.set_off("ftk_module_mint_autodisable");
    compile.capture().enable_debug("FTK", 4);
    ASSERT_TRUE(compile.run());
    EXPECT_GE(completed_bins("FTK_MODULE_MINT::validate_design"), 1u);
    EXPECT_GE(completed_bins("FTK_MODULE_MINT::pre_placement_legality_checks"), 1u);
    // The design needs no DQSMUX, yet the capacity check still writes its line.
    EXPECT_TRUE(compile.capture().has_debug_line_containing("Design needs at least 0 out of "));
    for (const MSG_RECORD& record : compile.capture().records())
        EXPECT_FALSE(record.number >= 181000 && record.number <= 181052) << record.text;
    EXPECT_TRUE(compile.capture().internal_errors().empty());
}

// Runs the whole fit once per family. The name generator gives the family name, and anything that
// is neither Torvik nor Dralen is named Mirtel.
INSTANTIATE_TEST_SUITE_P(Families, FtkModuleMintLegalityWholeFit,
                         ::testing::Values(DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL),
                         [](const ::testing::TestParamInfo<DEV_FAMILY_ENUM>& info) {
                             return std::string(info.param == DEV_FAMILY_TORVIK   ? "Torvik"
                                                : info.param == DEV_FAMILY_DRALEN ? "Dralen"
                                                                                  : "Mirtel");
                         });
