/*
 * Tests the message library through FTK_TEST_CAPTURE, which collects posted records,
 * internal-error reports and debug lines. fill_args splits a stored text at its last slash into
 * text and identifier and fills numbered placeholders. post hands a heap message to the log and
 * frees it. MSG_INDEX holds suppressions and registered number groups, and debug output is
 * filtered by per-area levels. The log, index, report list, debug levels and sink are
 * process-wide, so a capture clears them when it starts and restores the sink and levels when it
 * ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "host/msg/msg.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// The text and identifier a message gets from a stored text and its arguments.
template <class... ARGS>
std::pair<std::string, std::string> fill(const char* stored, ARGS... args) {
    // A stack object is enough here because it is never posted; posting frees the message, so
    // every posted message below is made with new.
    MSG_E message;
    message.fill_args(stored, args...);
    return {message.text(), message.identifier()};
}

using TEXT_AND_ID = std::pair<std::string, std::string>;

TEST(MsgFillArgs, PlaceholdersTakeTheirArgumentsInNumberOrder) {
    // %1!s! takes the first argument as a string, and the part after the slash becomes the
    // identifier and is cut from the text.
    EXPECT_EQ(fill("Assignment %1!s!/IFTK_IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT", "PIN_A"),
              TEXT_AND_ID("Assignment PIN_A", "IFTK_IO_SMART_RECOMPILE_SINGLE_ASSIGNMENT"));
    // The slash in "I/O" is not taken as the split, because only the last slash separates the
    // identifier.
    EXPECT_EQ(fill("%1!d! pin(s) must use %2!s! I/O standard -- assign %3!s!/WFTK_X", 12, "LVDS", "SSTL"),
              TEXT_AND_ID("12 pin(s) must use LVDS I/O standard -- assign SSTL", "WFTK_X"));
    // The letters between the exclamation marks act as a printf conversion: llu prints UINT64_MAX
    // as 18446744073709551615.
    EXPECT_EQ(fill("Found %1!llu! conflicts/EFTK_FTK_YIC_CONFLICT", static_cast<unsigned long long>(UINT64_MAX)),
              TEXT_AND_ID("Found 18446744073709551615 conflicts", "EFTK_FTK_YIC_CONFLICT"));
    // With d, a negative int keeps its sign.
    EXPECT_EQ(fill("count %1!d!/ID", -3), TEXT_AND_ID("count -3", "ID"));
    EXPECT_EQ(fill("%1!s!/IFTK_FTK_GENERIC_INFO", "only the argument"),
              TEXT_AND_ID("only the argument", "IFTK_FTK_GENERIC_INFO"));
}

TEST(MsgFillArgs, PlaceholdersOutOfOrderOrRepeatedStillUseTheirOwnArgument) {
    // Arguments are matched by their number, not by where they appear: %2 comes first in the text
    // but still takes "text".
    EXPECT_EQ(fill("%2!s! comes before %1!d!/ID", 7, "text"), TEXT_AND_ID("text comes before 7", "ID"));
    // Traced: %3 gives "c", %1 gives "a" and %2!llu! gives 5, so the text is "c a 5".
    EXPECT_EQ(fill("%3!s! %1!s! %2!llu!/ID", "a", 5ULL, "c"), TEXT_AND_ID("c a 5", "ID"));
    // A number used twice reuses the same single argument.
    EXPECT_EQ(fill("%1!s! and again %1!s!/ID", "twice"), TEXT_AND_ID("twice and again twice", "ID"));
}

TEST(MsgFillArgs, ArgumentTextIsInsertedVerbatim) {
    // Substituted text is not scanned again, so placeholder and printf sequences inside an
    // argument, %n included, come out unchanged.
    EXPECT_EQ(fill("Node \"%1!s!\" and %2!s!/ID", "%1!s! %2!d! %s %n %%", "b"),
              TEXT_AND_ID("Node \"%1!s! %2!d! %s %n %%\" and b", "ID"));
    // Slashes that arrive through an argument stay in the text, and the identifier is still ID.
    EXPECT_EQ(fill("value %1!s!/ID", "a/b/c"), TEXT_AND_ID("value a/b/c", "ID"));
    // A percent sign that is not part of a %N!x! placeholder stays literal.
    EXPECT_EQ(fill("100% done, 50%! left %1!s!/ID", "x"), TEXT_AND_ID("100% done, 50%! left x", "ID"));
}

TEST(MsgFillArgs, IdentifierIsWhatFollowsTheLastSlashAndTheTextKeepsItsSpaces) {
    EXPECT_EQ(fill("The Fitter detected an I/O configuration that is not supported./EFTK_FTK_UNSUPPORTED"),
              TEXT_AND_ID("The Fitter detected an I/O configuration that is not supported.", "EFTK_FTK_UNSUPPORTED"));
    // Double spaces are kept, so the text is not trimmed or collapsed.
    EXPECT_EQ(fill("The %1!s! node  \"%2!s!\" has an illegal configuration./EFTK_SUB", "IO", "pin"),
              TEXT_AND_ID("The IO node  \"pin\" has an illegal configuration.", "EFTK_SUB"));
    // The space before the slash stays on the end of the text.
    EXPECT_EQ(fill("ends with a space /IFTK_X"), TEXT_AND_ID("ends with a space ", "IFTK_X"));
    // With no slash the whole stored text is the text and the identifier is empty.
    EXPECT_EQ(fill("no identifier"), TEXT_AND_ID("no identifier", ""));
}

class MsgPostTest : public ::testing::Test {
protected:
    // Each test gets a new capture, which starts from an empty log, report list and suppression
    // set (see StartsFromAnEmptyLogReportsAndSuppressions).
    FTK_TEST_CAPTURE m_capture;
};

TEST_F(MsgPostTest, PostedMessageIsRecordedWithEverythingItCarries) {
    MSG_E* error = new MSG_E();
    error->fill_args("Can't place %1!s!/EFTK_TOP", "node_a");
    error->set_number(184003);
    // Atom ids and names are kept as parallel lists in call order, which gives {17, 4} and
    // {"node_a", "node_b"} below.
    error->add_atom_location(17, "node_a");
    error->add_atom_location(4, "node_b");
    MSG_I* sub = new MSG_I();
    sub->fill_args("Node \"%1!s!\"/IFTK_FTK_ATOM_NAME", "node_b");
    sub->set_number(184037);
    error->add_sub_message(sub);
    // A null sub-message is dropped when the record is made, so only one sub-message is recorded.
    error->add_sub_message(new MSG_I_NULL());
    // post frees the error and its sub-messages, so none of these pointers may be used after this
    // line.
    error->post();

    std::vector<MSG_RECORD> records = m_capture.records();
    ASSERT_EQ(records.size(), 1u);
    const MSG_RECORD& r = records[0];
    EXPECT_EQ(r.number, 184003u);
    EXPECT_EQ(r.type, MSG_POST_TYPE_ERROR);
    EXPECT_EQ(r.text, "Can't place node_a");
    EXPECT_EQ(r.identifier, "EFTK_TOP");
    // -1 marks a message on which set_critical was never called; warnings record 1 or 0.
    EXPECT_EQ(r.critical, -1);
    EXPECT_EQ(r.atom_ids, (std::vector<unsigned>{17, 4}));
    EXPECT_EQ(r.atom_names, (std::vector<std::string>{"node_a", "node_b"}));
    ASSERT_EQ(r.sub_messages.size(), 1u);
    EXPECT_EQ(r.sub_messages[0].number, 184037u);
    EXPECT_EQ(r.sub_messages[0].type, MSG_POST_TYPE_INFO);
    EXPECT_EQ(r.sub_messages[0].text, "Node \"node_b\"");

    // format puts "Kind (number): text" on the first line and each sub-message on its own line,
    // indented four spaces.
    std::string printed = MSG_LOG::format(r);
    EXPECT_EQ(printed.substr(0, printed.find('\n')), "Error (184003): Can't place node_a");
    EXPECT_NE(printed.find("\n    Info (184037): Node \"node_b\""), std::string::npos) << printed;
    // count tallies top-level posts only, so the info sub-message adds nothing to the info count.
    EXPECT_EQ(MSG_LOG::get().count(MSG_POST_TYPE_ERROR), 1u);
    EXPECT_EQ(MSG_LOG::get().count(MSG_POST_TYPE_INFO), 0u);
}

TEST_F(MsgPostTest, CriticalFlagTravelsWithTheWarning) {
    MSG_W* on = new MSG_W();
    on->fill_args("critical/W1");
    on->set_critical(true);
    on->set_number(184043);
    on->post();
    MSG_W* off = new MSG_W();
    off->fill_args("plain/W2");
    off->set_critical(false);
    off->set_number(184002);
    off->post();

    std::vector<MSG_RECORD> records = m_capture.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].critical, 1);
    EXPECT_EQ(records[1].critical, 0);
    // A critical warning's kind is printed as "Critical Warning".
    EXPECT_EQ(MSG_LOG::format(records[0]), "Critical Warning (184043): critical");
    EXPECT_EQ(MSG_LOG::format(records[1]), "Warning (184002): plain");
}

// What the library's information and warning factories do with a suppressed number.
MSG_POST* build_info(unsigned number, const char* stored) {
    // Returns a null message when the number is suppressed, so callers can post the result without
    // checking.
    if (MSG_INDEX::get_default_index().is_suppressed(number)) return new MSG_I_NULL();
    MSG_I* message = new MSG_I();
    message->fill_args(stored);
    message->set_number(number);
    return message;
}

TEST_F(MsgPostTest, SuppressedNumbersPostNothing) {
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    // Suppression is per number: 184021 stays active.
    index.suppress(184020);
    EXPECT_TRUE(index.is_suppressed(184020));
    EXPECT_FALSE(index.is_suppressed(184021));

    MSG_POST* suppressed = build_info(184020, "Starting/IFTK_START");
    EXPECT_TRUE(suppressed->is_null());
    // Posting a null message records nothing, and neither does posting a new null warning.
    suppressed->post();
    (new MSG_W_NULL())->post();
    EXPECT_TRUE(m_capture.records().empty());

    build_info(184021, "Ending/IFTK_END")->post();
    // Unsuppressing only changes messages built afterwards, so the rebuilt 184020 now posts.
    index.unsuppress(184020);
    build_info(184020, "Starting/IFTK_START")->post();
    EXPECT_EQ(m_capture.texts(), (std::vector<std::string>{"Ending", "Starting"}));

    index.suppress(1);
    index.suppress(2);
    // clear_suppressions removes every suppressed number at once.
    index.clear_suppressions();
    EXPECT_FALSE(index.is_suppressed(1));
    EXPECT_FALSE(index.is_suppressed(2));
}

TEST_F(MsgPostTest, PostingFreesTheMessageAndItsSubMessages) {
    // Other live HOST objects may exist, so the test checks the change from a baseline, not an
    // absolute count.
    uint64_t before = MEM_MANAGER::get_default_segment().live_objects("HOST");
    MSG_E* error = new MSG_E();
    error->add_sub_message(new MSG_I());
    error->add_sub_message(new MSG_W_NULL());
    // Three objects: the error and both sub-messages, the null one included.
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), before + 3);
    error->post();
    (new MSG_I_NULL())->post();
    // Both posts freed everything they were given, null messages included, so the count is back to
    // the baseline.
    EXPECT_EQ(MEM_MANAGER::get_default_segment().live_objects("HOST"), before);
}

TEST_F(MsgPostTest, ConcurrentPostsAreAllKeptInEachThreadsOrder) {
    const unsigned threads = 4;
    const unsigned per_thread = 200;
    // Level 2 for FTK lets the workers' level-2 debug lines reach the capture.
    m_capture.enable_debug("FTK", 2);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (unsigned i = 0; i < per_thread; ++i) {
                MSG_I* message = new MSG_I();
                message->fill_args("thread %1!d! message %2!d!/ID", int(t), int(i));
                // The number encodes the thread and position, for example t = 3 and i = 17 give
                // 3017; this works because per_thread stays below 1000.
                message->set_number(t * 1000 + i);
                message->post();
                msg_local_debug("FTK", 2, "thread %u line %u", t, i);
            }
        });
    }
    for (auto& worker : workers) worker.join();

    std::vector<MSG_RECORD> records = m_capture.records();
    ASSERT_EQ(records.size(), threads * per_thread);
    // next[t] is the index that thread t's next record must carry. Threads may interleave freely,
    // but each thread's records must run 0, 1, 2 and so on.
    std::vector<unsigned> next(threads, 0);
    for (const MSG_RECORD& r : records) {
        unsigned t = r.number / 1000;
        ASSERT_LT(t, threads);
        EXPECT_EQ(r.number % 1000, next[t]++);
        EXPECT_EQ(r.text, "thread " + std::to_string(t) + " message " + std::to_string(r.number % 1000));
    }
    // Debug lines from all threads are kept as well: 4 × 200 = 800.
    EXPECT_EQ(m_capture.debug_lines("FTK").size(), threads * per_thread);
}

TEST(MsgIndex, RegistrarsAddAndRemoveTheirGroups) {
    static const unsigned core_ids[] = {184000, 184001, 184002};
    static const MSG_POST_TYPE core_kinds[] = {MSG_POST_TYPE_INFO, MSG_POST_TYPE_INFO, MSG_POST_TYPE_WARNING};
    static const unsigned oct_ids[] = {182000};
    static const MSG_POST_TYPE oct_kinds[] = {MSG_POST_TYPE_ERROR};
    MSG_INDEX& index = MSG_INDEX::get_default_index();
    // Other registrars may already have groups in the index, so counts and positions are taken
    // relative to this value.
    size_t groups_before = index.registered_groups().size();
    {
        // A registrar adds its group when it is constructed and removes it when its scope ends.
        MSG_ID_REGISTRAR core(core_ids, core_kinds, 3);
        {
            MSG_ID_REGISTRAR oct(oct_ids, oct_kinds, 1);
            EXPECT_EQ(index.kind_of(184000), MSG_POST_TYPE_INFO);
            EXPECT_EQ(index.kind_of(184002), MSG_POST_TYPE_WARNING);
            EXPECT_EQ(index.kind_of(182000), MSG_POST_TYPE_ERROR);
            // A number in no registered group gives -1.
            EXPECT_EQ(index.kind_of(184003), -1);
            std::vector<std::vector<unsigned>> groups = index.registered_groups();
            ASSERT_EQ(groups.size(), groups_before + 2);
            // Groups are listed in registration order, after any groups that were already there.
            EXPECT_EQ(groups[groups_before], (std::vector<unsigned>{184000, 184001, 184002}));
            EXPECT_EQ(groups[groups_before + 1], (std::vector<unsigned>{182000}));
        }
        // Once the inner registrar is gone its number is unknown again, while the outer group
        // remains.
        EXPECT_EQ(index.kind_of(182000), -1);
        EXPECT_EQ(index.kind_of(184002), MSG_POST_TYPE_WARNING);
        EXPECT_EQ(index.registered_groups().size(), groups_before + 1);
    }
    EXPECT_EQ(index.kind_of(184000), -1);
    EXPECT_EQ(index.registered_groups().size(), groups_before);
}

TEST(MsgInternalError, ReportIsRecordedAndThrownAndNothingAfterItRuns) {
    FTK_TEST_CAPTURE capture;
    bool after_report = false;
    try {
        // report records the report and then throws, so the assignment on the next line never
        // runs.
        MSG_INTERNAL_ERROR::report("m_env != NULL", "FTK", "ftk_expert.cpp", 42);
        after_report = true;
    } catch (const HOST_INTERNAL_ERROR& error) {
        EXPECT_EQ(error.condition(), "m_env != NULL");
        // what() returns the condition text.
        EXPECT_STREQ(error.what(), "m_env != NULL");
        EXPECT_EQ(error.area(), "FTK");
        EXPECT_EQ(error.file(), "ftk_expert.cpp");
        EXPECT_EQ(error.line(), 42);
    }
    EXPECT_FALSE(after_report);
    std::vector<MSG_INTERNAL_ERROR_RECORD> reports = capture.internal_errors();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].condition, "m_env != NULL");
    EXPECT_EQ(reports[0].area, "FTK");
    EXPECT_EQ(reports[0].file, "ftk_expert.cpp");
    EXPECT_EQ(reports[0].line, 42);

    // The macro runs the expression, expects a HOST_INTERNAL_ERROR with that condition, and
    // returns an optional that holds the error if it was thrown.
    auto error = FTK_EXPECT_INTERNAL_ERROR(MSG_INTERNAL_ERROR::report("MINT: Unknown iport type %s", "FTK", "f", 1),
                                           "MINT: Unknown iport type %s");
    ASSERT_TRUE(error.has_value());
    // A report is recorded even when the throw is caught, so there are two now.
    EXPECT_EQ(capture.internal_errors().size(), 2u);
    // clear_reports empties the list that the capture reads.
    MSG_INTERNAL_ERROR::clear_reports();
    EXPECT_TRUE(capture.internal_errors().empty());
}

TEST(MsgDebug, LevelsPerAreaSelectWhichLinesReachTheSink) {
    // The capture starts with FTK at level 2 and every other area unset.
    FTK_TEST_CAPTURE capture({{"FTK", 2}});
    EXPECT_EQ(msg_get_debug_level("FTK"), 2);
    // An unset area reads as -1, so even its level-0 lines are dropped (see the OTHER line below).
    EXPECT_EQ(msg_get_debug_level("OTHER"), -1);
    // A line is emitted when its level is at most the area's level, and the return value says
    // whether it was: at level 2, levels 0 and 2 pass and 3 does not.
    EXPECT_TRUE(msg_local_debug("FTK", 0, "level %d", 0));
    EXPECT_TRUE(msg_local_debug("FTK", 2, "level %d", 2));
    EXPECT_FALSE(msg_local_debug("FTK", 3, "level %d", 3));
    EXPECT_FALSE(msg_local_debug("OTHER", 0, "other area"));
    EXPECT_TRUE(MSG_D::debug_messages_enabled("FTK", 2));
    EXPECT_FALSE(MSG_D::debug_messages_enabled("FTK", 4));

    // Levels can be raised while the capture is live.
    capture.enable_debug("OTHER", 4);
    EXPECT_TRUE(msg_local_debug("OTHER", 4, "other area"));

    std::vector<FTK_TEST_DEBUG_LINE> lines = capture.debug_lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].area, "FTK");
    EXPECT_EQ(lines[0].level, 0);
    EXPECT_EQ(lines[0].text, "level 0");
    EXPECT_EQ(lines[1].text, "level 2");
    EXPECT_EQ(lines[2].area, "OTHER");
    EXPECT_EQ(lines[2].level, 4);
    EXPECT_EQ(capture.debug_texts("OTHER"), (std::vector<std::string>{"other area"}));

    // Clearing unsets every area, so even FTK level 0 is dropped, while the three lines already
    // captured stay.
    msg_clear_debug_levels();
    EXPECT_FALSE(msg_local_debug("FTK", 0, "after clear"));
    EXPECT_EQ(capture.debug_lines().size(), 3u);
}

TEST(MsgDebug, EachCallIsOneLineAndDesignTextStaysVerbatim) {
    FTK_TEST_CAPTURE capture({{"FTK", 4}});
    // Each call is one line, and a trailing newline is stripped.
    msg_local_debug("FTK", 2, "FTK Parallel checks running\n");
    // Formatting is applied once, so specifiers inside the argument stay verbatim.
    msg_local_debug("FTK", 2, "%s", "atom %s|%d|%n");
    EXPECT_EQ(capture.debug_texts(), (std::vector<std::string>{"FTK Parallel checks running", "atom %s|%d|%n"}));
    EXPECT_TRUE(capture.has_debug_line_containing("Parallel checks"));
    // The second argument restricts the search to one area.
    EXPECT_FALSE(capture.has_debug_line_containing("Parallel checks", "OTHER"));
}

TEST(MsgDebug, DebugMessageObjectEmitsAtItsAreaAndLevel) {
    FTK_TEST_CAPTURE capture({{"FTK", 2}});
    struct FORMATTER {
        // A variadic helper is needed because vformat takes a va_list.
        static void format(MSG_D& d, const char* format, ...) {
            va_list args;
            va_start(args, format);
            d.vformat(format, args);
            va_end(args);
        }
    };
    MSG_D shown;
    // set_area gives the object its area and level; emit sends the text only when that level is
    // enabled for the area, and returns whether it did.
    shown.set_area("FTK", 2);
    FORMATTER::format(shown, "%s-%d", "create_design", 5);
    // The formatted text can be read before emit is called.
    EXPECT_EQ(shown.text(), "create_design-5");
    EXPECT_TRUE(shown.emit());
    MSG_D hidden;
    hidden.set_area("FTK", 3);
    FORMATTER::format(hidden, "hidden");
    // Level 3 is above FTK's level of 2, so nothing is sent.
    EXPECT_FALSE(hidden.emit());
    std::vector<FTK_TEST_DEBUG_LINE> lines = capture.debug_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].area, "FTK");
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].text, "create_design-5");
}

TEST(MsgDebug, CaptureRestoresThePreviousSinkAndLevels) {
    std::vector<std::string> outer_lines;
    // msg_set_debug_sink returns the sink it replaced, which the last line puts back.
    MSG_DEBUG_SINK previous = msg_set_debug_sink(
        [&outer_lines](const char*, int, const std::string& line) { outer_lines.push_back(line); });
    msg_set_debug_level("FTK", 0);
    {
        // For its lifetime the capture replaces the sink and levels, so "inside" goes to the
        // capture and not to outer_lines.
        FTK_TEST_CAPTURE capture({{"FTK", 3}, {"NEW", 1}});
        capture.enable_debug("FTK", 4);
        msg_local_debug("FTK", 4, "inside");
        EXPECT_EQ(capture.debug_texts(), (std::vector<std::string>{"inside"}));
    }
    // Destroying the capture restored FTK to 0 and left NEW unset.
    EXPECT_EQ(msg_get_debug_level("FTK"), 0);
    EXPECT_EQ(msg_get_debug_level("NEW"), -1);
    msg_local_debug("FTK", 0, "outside");
    // The outer sink received only the line posted after the capture ended.
    EXPECT_EQ(outer_lines, (std::vector<std::string>{"outside"}));
    msg_set_debug_sink(std::move(previous));
}

TEST(MsgCapture, StartsFromAnEmptyLogReportsAndSuppressions) {
    MSG_E* left_over = new MSG_E();
    left_over->fill_args("left over/ID");
    // These leftovers are made before any capture exists, to show that constructing one clears
    // them.
    left_over->post();
    MSG_INDEX::get_default_index().suppress(184012);
    try {
        MSG_INTERNAL_ERROR::report("left over", "FTK", "f", 1);
    } catch (const HOST_INTERNAL_ERROR&) {
    }
    FTK_TEST_CAPTURE capture;
    EXPECT_TRUE(capture.records().empty());
    EXPECT_TRUE(capture.internal_errors().empty());
    EXPECT_FALSE(MSG_INDEX::get_default_index().is_suppressed(184012));
}

TEST(MsgCapture, QueriesSelectRecordsByNumber) {
    FTK_TEST_CAPTURE capture;
    // 10 is posted twice, so counting by number sees duplicates.
    for (unsigned number : {10u, 20u, 10u}) {
        MSG_I* message = new MSG_I();
        message->fill_args("n %1!u!/ID", number);
        message->set_number(number);
        message->post();
    }
    // A number that was never posted counts 0.
    EXPECT_EQ(capture.count_with_number(10), 2u);
    EXPECT_EQ(capture.count_with_number(30), 0u);
    std::vector<MSG_RECORD> twenty = capture.records_with_number(20);
    ASSERT_EQ(twenty.size(), 1u);
    EXPECT_EQ(twenty[0].text, "n 20");
}

}  // namespace
