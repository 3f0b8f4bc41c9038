/*
 * Checks the general host helpers against tables of inputs and expected text, then the profile
 * bins. Profile bins are opened and closed in strict nesting on each thread's own stack. They are
 * merged into one tree in which a repeated title under the same parent path adds to a single
 * node's count and time. Each table-driven test loops over an array of case structs and streams
 * the input into the failure message, so a failing row names itself. The profile tests share
 * GenProfileTest, which resets the global bins before and after each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "host/gen/gen.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// The 10000-character case fails if the result is cut at any buffer size. The last case checks
// that a % inside an argument is copied as it stands, not read as a format.
TEST(GenFormat, StlSprintfFormatsAnyLength) {
    EXPECT_EQ(stl_sprintf("%s[%d]", "HPHY_CK", 3), "HPHY_CK[3]");
    EXPECT_EQ(stl_sprintf("%s", ""), "");
    std::string long_text(10000, 'x');
    EXPECT_EQ(stl_sprintf("<%s>", long_text.c_str()), "<" + long_text + ">");
    EXPECT_EQ(stl_sprintf("%s", "design %s %d %n text"), "design %s %d %n text");
}

// One row: the value, the base it is written in and the exact expected text.
struct ITOA_CASE {
    long long value;
    int base;
    const char* expected;
};

// Digits above 9 are lower-case letters: 255 in base 16 is "ff", and 35 in base 36 is "z". A
// negative value is a minus sign followed by the digits of its magnitude, not two's complement, so
// -5 in base 2 is "-101". The magnitude of LLONG_MIN, 9223372036854775808, does not fit in long
// long. Those rows therefore check that it is written without overflow, and in base 2 it is a 1
// followed by 63 zeros.
TEST(GenFormat, ItoaWritesEveryBaseWithSignAndMagnitude) {
    const ITOA_CASE cases[] = {
        {0, 10, "0"},
        {42, 10, "42"},
        {-42, 10, "-42"},
        {0, 2, "0"},
        {5, 2, "101"},
        {-5, 2, "-101"},
        {255, 16, "ff"},
        {35, 36, "z"},
        {LLONG_MAX, 10, "9223372036854775807"},
        {LLONG_MIN, 10, "-9223372036854775808"},
        {LLONG_MIN, 2, "-1000000000000000000000000000000000000000000000000000000000000000"},
    };
    for (const ITOA_CASE& c : cases) {
        EXPECT_EQ(gen_itoa(c.value, c.base), c.expected) << c.value << " base " << c.base;
    }
    // The one-argument form writes base 10.
    EXPECT_EQ(gen_itoa(1234), "1234");
}

// Each of -2, 0, 1 and 37 must raise an internal error whose condition text is the range check.
TEST(GenFormat, ItoaRejectsBasesOutsideTwoToThirtySix) {
    FTK_TEST_CAPTURE capture;
    for (int base : {-2, 0, 1, 37}) {
        FTK_EXPECT_INTERNAL_ERROR(gen_itoa(10, base), "base >= 2 && base <= 36");
    }
}

struct ELAPSED_CASE {
    double seconds;
    const char* expected;
};

// Values are rounded to the nearest whole second, with halves going up, before they are split. For
// example, 2.5 gives 3, and 59.6 gives 60, which carries into one minute. Hours are not wrapped at
// 24, so 360000 s gives 100 hours. Negative and NaN values give zero. Infinity gives a finite
// time: 277777777777 h 46 min 40 s, which is 1e15 s.
TEST(GenFormat, ElapsedSecondsAreHoursMinutesSecondsRounded) {
    const ELAPSED_CASE cases[] = {
        {0, "00:00:00"},
        {3, "00:00:03"},
        {2.4, "00:00:02"},
        {2.5, "00:00:03"},
        {59.6, "00:01:00"},
        {61, "00:01:01"},
        {3599.5, "01:00:00"},
        {3661, "01:01:01"},
        {86399, "23:59:59"},
        {360000, "100:00:00"},
        {-5, "00:00:00"},
        {std::nan(""), "00:00:00"},
        {std::numeric_limits<double>::infinity(), "277777777777:46:40"},
    };
    for (const ELAPSED_CASE& c : cases) {
        EXPECT_EQ(gen_format_elapsed_sec(c.seconds), c.expected) << c.seconds;
    }
}

// The lower bound leaves 1 ms of slack for clock granularity under the 20 ms sleep. The upper
// bound of 5 s only catches a clock that runs far too fast.
TEST(GenTime, WallclockAdvancesWithRealTime) {
    double start = gen_get_sec_wallclock();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    double end = gen_get_sec_wallclock();
    EXPECT_GE(end - start, 0.019);
    EXPECT_LT(end - start, 5.0);
}

// The directory is relative and ends in a slash.
TEST(GenMisc, DatabaseDirectoryIsDb) { EXPECT_EQ(gen_get_db_dir_path(), "db/"); }

// sign holds the expected sign of the comparison: -1, 0 or 1.
struct STRICMP_CASE {
    const char* a;
    const char* b;
    int sign;
};

// Only ASCII letters are folded, and they are folded to lower case. '[' and '_' lie between 'Z'
// and 'a' and must sort below "a" and "A", which folding to upper case would reverse for "_"
// against "A". Bytes above 0x7F are not folded. A null pointer equals another null and sorts
// before any string, even the empty one.
TEST(GenMisc, StricmpComparesIgnoringAsciiCase) {
    const STRICMP_CASE cases[] = {
        {"abc", "ABC", 0},  {"HSSI_PMA", "hssi_pma", 0}, {"abc", "abd", -1},    {"B", "a", 1},
        {"ab", "abc", -1},  {"abc", "ab", 1},            {"", "", 0},           {"", "a", -1},
        {"[", "a", -1},     {"_", "A", -1},               {"\xC4", "\xE4", -1},  {nullptr, nullptr, 0},
        {nullptr, "", -1},  {"", nullptr, 1},
    };
    for (const STRICMP_CASE& c : cases) {
        int result = gen_stricmp(c.a, c.b);
        // Only the sign is compared, since a strcmp-style result may be any negative or positive
        // value.
        int sign = result < 0 ? -1 : result > 0 ? 1 : 0;
        EXPECT_EQ(sign, c.sign) << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
    }
}

// Resetting in TearDown as well as SetUp keeps one test's bins from reaching the next test or
// outliving the last one.
class GenProfileTest : public ::testing::Test {
protected:
    void SetUp() override { GEN_PROFILE_BINS::reset(); }
    void TearDown() override { GEN_PROFILE_BINS::reset(); }

    // "depth:title:count" per bin, pre-order.
    static std::vector<std::string> shape() {
        std::vector<std::string> out;
        for (const GEN_PROFILE_BIN_INFO& bin : GEN_PROFILE_BINS::bins()) {
            // Open bins get an ":open" suffix, so a running bin can be told from a finished one.
            out.push_back(std::to_string(bin.depth) + ":" + bin.title + ":" + std::to_string(bin.count) +
                          (bin.is_open ? ":open" : ""));
        }
        return out;
    }

    FTK_TEST_CAPTURE m_capture;
};

// A bin is keyed by its title and its parent path. Two passes give "Netlist Adjustments" 2 closes
// and its child 4, two per pass. The same title under "FPP Placement" is a separate node, and
// opening it inside itself makes a child at depth 2 rather than adding to the parent.
TEST_F(GenProfileTest, NestedBinsFormATreeAndRepeatsAccumulate) {
    for (int pass = 0; pass < 2; ++pass) {
        GEN_PROFILE_BINS::open("FTK", "Netlist Adjustments", 0x7fffffff);
        GEN_PROFILE_BINS::open("FTK", "Check Pin Assignments", 0x7fffffff);
        GEN_PROFILE_BINS::close("Check Pin Assignments");
        GEN_PROFILE_BINS::open("FTK", "Check Pin Assignments", 0x7fffffff);
        GEN_PROFILE_BINS::close("Check Pin Assignments");
        GEN_PROFILE_BINS::close("Netlist Adjustments");
    }
    GEN_PROFILE_BINS::open("FTK", "FPP Placement", 0x7fffffff);
    GEN_PROFILE_BINS::open("FTK", "Check Pin Assignments", 0x7fffffff);
    GEN_PROFILE_BINS::open("FTK", "Check Pin Assignments", 0x7fffffff);
    GEN_PROFILE_BINS::close("Check Pin Assignments");
    GEN_PROFILE_BINS::close("Check Pin Assignments");
    GEN_PROFILE_BINS::close("FPP Placement");

    EXPECT_EQ(shape(), (std::vector<std::string>{
                           "0:Netlist Adjustments:2",
                           "1:Check Pin Assignments:4",
                           "0:FPP Placement:1",
                           "1:Check Pin Assignments:1",
                           "2:Check Pin Assignments:1",
                       }));
}

// The first open of a title fixes its area and level. The later open with "OTHER" and level 5 only
// adds to the count, and the single bin shows that area is not part of the key.
TEST_F(GenProfileTest, AreaAndLevelComeFromTheFirstOpen) {
    GEN_PROFILE_BINS::open("FTK", "cleanup", 0x7ffffeff);
    GEN_PROFILE_BINS::close("cleanup");
    GEN_PROFILE_BINS::open("OTHER", "cleanup", 5);
    GEN_PROFILE_BINS::close("cleanup");
    std::vector<GEN_PROFILE_BIN_INFO> bins = GEN_PROFILE_BINS::bins();
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0].area, "FTK");
    EXPECT_EQ(bins[0].level, 0x7ffffeff);
    EXPECT_EQ(bins[0].count, 2u);
}

// Times add up over runs, so two 15 ms sleeps give inner at least 0.029 s, which is 30 ms less 1
// ms of slack. In pre-order bins[0] is outer, and it was open around inner both times.
TEST_F(GenProfileTest, TimeAccumulatesAndParentsCoverChildren) {
    for (int i = 0; i < 2; ++i) {
        GEN_PROFILE_BINS::open("FTK", "outer", 1);
        GEN_PROFILE_BINS::open("FTK", "inner", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        GEN_PROFILE_BINS::close("inner");
        GEN_PROFILE_BINS::close("outer");
    }
    std::vector<GEN_PROFILE_BIN_INFO> bins = GEN_PROFILE_BINS::bins();
    ASSERT_EQ(bins.size(), 2u);
    EXPECT_GE(bins[1].seconds, 0.029);
    EXPECT_GE(bins[0].seconds, bins[1].seconds);
}

// A close must name the innermost open bin exactly. A close with no bin open, with an outer title,
// or with a title that differs only in case raises an internal error. The shape afterwards shows
// nothing changed.
TEST_F(GenProfileTest, ClosingAnythingButTheInnermostBinIsAnInternalErrorThatChangesNothing) {
    FTK_EXPECT_INTERNAL_ERROR(GEN_PROFILE_BINS::close("A"), "profile bin \"A\" closed while no bin is open");
    GEN_PROFILE_BINS::open("FTK", "A", 1);
    GEN_PROFILE_BINS::open("FTK", "B", 1);
    FTK_EXPECT_INTERNAL_ERROR(GEN_PROFILE_BINS::close("A"),
                              "profile bin \"A\" closed while \"B\" is the innermost open bin");
    FTK_EXPECT_INTERNAL_ERROR(GEN_PROFILE_BINS::close("b"),
                              "profile bin \"b\" closed while \"B\" is the innermost open bin");
    // Counts stay at 0 while bins are open, because the count goes up on close, not on open.
    EXPECT_EQ(shape(), (std::vector<std::string>{"0:A:0:open", "1:B:0:open"}));
    GEN_PROFILE_BINS::close("B");
    GEN_PROFILE_BINS::close("A");
    EXPECT_EQ(shape(), (std::vector<std::string>{"0:A:1", "1:B:1"}));
    // A null title is rejected on both close and open.
    FTK_EXPECT_INTERNAL_ERROR(GEN_PROFILE_BINS::close(nullptr), "title != NULL");
    FTK_EXPECT_INTERNAL_ERROR(GEN_PROFILE_BINS::open("FTK", nullptr, 1), "title != NULL");
}

// A scoped bin whose scope an internal error leaves while a bin opened inside it
// has lost its close: unwinding must end both, not stop the process.
struct GEN_TEST_SCOPED_BIN {
    explicit GEN_TEST_SCOPED_BIN(const char* title) : m_title(title) { GEN_PROFILE_BINS::open("FTK", title, 1); }
    // During unwinding, inner and innermost are still open above outer, so this close names a bin
    // that is not innermost. The test expects all three to be closed. An exception thrown from
    // this destructor, which is implicitly noexcept, would call std::terminate.
    ~GEN_TEST_SCOPED_BIN() { GEN_PROFILE_BINS::close(m_title); }
    const char* m_title;
};

// Only bins opened inside the unwound scope are closed. "stage", opened before the try, stays open
// with count 0 and is closed normally afterwards, which shows it was left innermost.
TEST_F(GenProfileTest, AnInternalErrorUnwindingAScopedBinClosesTheBinsItLeftOpenInside) {
    GEN_PROFILE_BINS::open("FTK", "stage", 1);
    bool caught = false;
    try {
        GEN_TEST_SCOPED_BIN outer("outer");
        GEN_PROFILE_BINS::open("FTK", "inner", 1);
        GEN_PROFILE_BINS::open("FTK", "innermost", 1);
        // Throws HOST_INTERNAL_ERROR while three bins are open inside "stage", which starts the
        // unwinding of outer.
        MSG_INTERNAL_ERROR::report("placed != NULL", "FTK", __FILE__, __LINE__);
    } catch (const HOST_INTERNAL_ERROR&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(shape(), (std::vector<std::string>{"0:stage:0:open", "1:outer:1", "2:inner:1", "3:innermost:1"}));
    GEN_PROFILE_BINS::close("stage");
    EXPECT_EQ(shape().front(), "0:stage:1");
}

// With no bins the report is empty. Each line is indented two spaces per depth and holds the
// title, the seconds with three decimals and " s", the count as "1 call" or "N calls", and
// "(open)" while the bin is open. "outer %s" appears as written, so titles are not used as format
// strings.
TEST_F(GenProfileTest, ReportPrintsTheIndentedTree) {
    EXPECT_EQ(GEN_PROFILE_BINS::report(), "");
    GEN_PROFILE_BINS::open("FTK", "outer %s", 1);
    GEN_PROFILE_BINS::open("FTK", "inner", 1);
    GEN_PROFILE_BINS::close("inner");
    GEN_PROFILE_BINS::open("FTK", "inner", 1);
    std::string report = GEN_PROFILE_BINS::report();
    EXPECT_THAT(report, ::testing::MatchesRegex("outer %s  [0-9]+\\.[0-9]{3} s  0 calls  \\(open\\)\n"
                                                "  inner  [0-9]+\\.[0-9]{3} s  1 call  \\(open\\)\n"));
    GEN_PROFILE_BINS::close("inner");
    GEN_PROFILE_BINS::close("outer %s");
    // After all closes, inner has 2 calls and no line is marked open.
    report = GEN_PROFILE_BINS::report();
    EXPECT_NE(report.find("outer %s  "), std::string::npos) << report;
    EXPECT_NE(report.find(" s  2 calls\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("(open)"), std::string::npos) << report;
}

// reset also drops the open stack, so a later close of "left open" reports that no bin is open,
// and new bins start a fresh tree at depth 0.
TEST_F(GenProfileTest, ResetForgetsOpenAndClosedBins) {
    GEN_PROFILE_BINS::open("FTK", "done", 1);
    GEN_PROFILE_BINS::close("done");
    GEN_PROFILE_BINS::open("FTK", "left open", 1);
    GEN_PROFILE_BINS::reset();
    EXPECT_TRUE(GEN_PROFILE_BINS::bins().empty());
    FTK_EXPECT_INTERNAL_ERROR(GEN_PROFILE_BINS::close("left open"),
                              "profile bin \"left open\" closed while no bin is open");
    GEN_PROFILE_BINS::open("FTK", "fresh", 1);
    GEN_PROFILE_BINS::close("fresh");
    EXPECT_EQ(shape(), (std::vector<std::string>{"0:fresh:1"}));
}

// Each thread has its own stack, so worker bins start at depth 0 instead of under "main stage",
// which stays open on the main thread. Bins with the same path merge across threads: 4 threads ×
// 50 runs = 200.
TEST_F(GenProfileTest, EachThreadNestsItsOwnBins) {
    GEN_PROFILE_BINS::open("FTK", "main stage", 1);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([] {
            for (int i = 0; i < 50; ++i) {
                GEN_PROFILE_BINS::open("FTK", "check", 1);
                GEN_PROFILE_BINS::open("FTK", "step", 1);
                GEN_PROFILE_BINS::close("step");
                GEN_PROFILE_BINS::close("check");
            }
        });
    }
    // All workers are joined before the bins are read, so all 400 worker closes are counted.
    for (auto& worker : workers) worker.join();
    GEN_PROFILE_BINS::close("main stage");
    EXPECT_EQ(shape(), (std::vector<std::string>{"0:main stage:1", "0:check:200", "1:step:200"}));
    EXPECT_TRUE(m_capture.internal_errors().empty());
}

}  // namespace
