/*
 * Tests a process-wide key/value store of text settings. Settings can be set directly, loaded from
 * ini files, or applied as single "key=value" overrides. cfg_is_on and cfg_get_int_value parse the
 * stored text on every query and answer the caller's default when it does not parse. A value that
 * fails to parse is recorded for cfg_bad_values until its key is set again. Values from an ini
 * file or an override count as the user's, and cfg_set_on/cfg_set_off do not replace them. A
 * malformed ini file is refused whole, naming the file and line.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/cfg/cfg.h"

namespace {

// The store is global, so SetUp and TearDown both clear it to keep one test's keys from leaking
// into another.
class CfgTest : public ::testing::Test {
protected:
    void SetUp() override { cfg_clear(); }
    void TearDown() override { cfg_clear(); }

    // Binary mode writes "\r\n" and embedded NUL bytes to the file unchanged. The stream is closed
    // when write_ini returns, so the file is complete before the caller loads it.
    std::string write_ini(const std::string& name, const std::string& content) {
        std::string path = ::testing::TempDir() + name;
        std::ofstream out(path, std::ios::binary);
        out << content;
        return path;
    }
};

// One boolean parse case. Every value is checked with both defaults, so a failed parse cannot pass
// by matching the default.
struct BOOL_CASE {
    const char* value;
    int expected;  // -1: unparsable, the default comes back
};

// Accepted words are on/off, true/false, yes/no and 1/0, in any case and with surrounding spaces.
// Prefixes ("o", "t"), extra text ("onn", "yes!"), other numbers ("2", "01") and the empty string
// all fall back to the default.
TEST_F(CfgTest, IsOnParsesWordsIgnoringCaseAndFallsBackToDefault) {
    const BOOL_CASE cases[] = {
        {"on", 1},    {"ON", 1},   {"True", 1},  {"1", 1},     {"yes", 1},  {"YeS", 1},  {" on ", 1},
        {"off", 0},   {"OFF", 0},  {"false", 0}, {"0", 0},     {"No", 0},   {"", -1},    {"maybe", -1},
        {"2", -1},    {"onn", -1}, {"o", -1},    {"yes!", -1}, {"01", -1},  {"t", -1},
    };
    for (const BOOL_CASE& c : cases) {
        cfg_set_value("k", c.value);
        for (bool def : {false, true}) {
            bool expected = c.expected < 0 ? def : c.expected == 1;
            EXPECT_EQ(cfg_is_on("k", def), expected) << "value \"" << c.value << "\" default " << def;
        }
    }
}

// A typed query that cannot take a value answers its default; the value is kept, with
// what the query takes, for the driver to name, until the key is set again.
TEST_F(CfgTest, ValuesATypedQueryCannotTakeAreKeptUntilSetAgain) {
    // Values that fail to parse come from both sources: the ini file ("sometimes", "0x10") and
    // direct sets ("maybe", "abc").
    const std::string ini = write_ini("typed.ini", "ini_switch = sometimes\nini_count = 0x10\n");
    std::string error;
    ASSERT_TRUE(cfg_load_ini(ini, error)) << error;
    cfg_set_value("switch", "maybe");
    cfg_set_value("count", "abc");
    // These parse once trimmed: " Yes " is on and "-12" is a whole number, so they are not
    // recorded.
    cfg_set_value("good_switch", " Yes ");
    cfg_set_value("good_count", "-12");
    EXPECT_TRUE(cfg_is_on("switch", true));
    EXPECT_EQ(cfg_get_int_value("count", 7), 7);
    EXPECT_FALSE(cfg_is_on("ini_switch"));
    EXPECT_EQ(cfg_get_int_value("ini_count", 3), 3);
    EXPECT_TRUE(cfg_is_on("good_switch"));
    EXPECT_EQ(cfg_get_int_value("good_count"), -12);
    // An unset key answers its default and is not recorded as bad.
    EXPECT_FALSE(cfg_is_on("unset_switch"));
    const std::string on_or_off = "on or off (or true/false, yes/no, 1/0)";
    const struct {
        const char* key;
        const char* value;
        std::string expected;
    } bad[] = {{"count", "abc", "a whole number"},
               {"ini_count", "0x10", "a whole number"},
               {"ini_switch", "sometimes", on_or_off},
               {"switch", "maybe", on_or_off}};
    // The records come back sorted by key (count, ini_count, ini_switch, switch), not in query
    // order. Each record carries the stored text and a description of what the query accepts.
    std::vector<CFG_BAD_VALUE> found = cfg_bad_values();
    ASSERT_EQ(found.size(), std::size(bad));
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].key, bad[i].key);
        EXPECT_EQ(found[i].value, bad[i].value);
        EXPECT_EQ(found[i].expected, bad[i].expected);
    }

    // Setting the key again, removing it or overriding it each drops its record, which leaves only
    // ini_switch. cfg_clear drops that one as well.
    cfg_set_on("switch");
    cfg_unset("count");
    ASSERT_TRUE(cfg_apply_override("ini_count=16", error)) << error;
    found = cfg_bad_values();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "ini_switch");
    cfg_clear();
    EXPECT_TRUE(cfg_bad_values().empty());
}

// An unset key gives the caller's default, 0 if none is given, and cfg_get_value gives an empty
// string rather than null.
TEST_F(CfgTest, UnsetKeysGiveTheDefault) {
    EXPECT_FALSE(cfg_is_on("absent"));
    EXPECT_TRUE(cfg_is_on("absent", true));
    EXPECT_EQ(cfg_get_int_value("absent"), 0);
    EXPECT_EQ(cfg_get_int_value("absent", -17), -17);
    EXPECT_STREQ(cfg_get_value("absent"), "");
    EXPECT_FALSE(cfg_is_set("absent"));
}

TEST_F(CfgTest, SetOnAndOffOverrideEitherDefault) {
    cfg_set_on("a");
    cfg_set_off("b");
    EXPECT_TRUE(cfg_is_on("a", false));
    EXPECT_FALSE(cfg_is_on("b", true));
    EXPECT_STREQ(cfg_get_value("a"), "on");
    EXPECT_STREQ(cfg_get_value("b"), "off");
}

// One integer parse case. past_int marks text that is a whole number but lies outside int's range.
struct INT_CASE {
    const char* value;
    bool parses;
    int expected;
    bool past_int = false;
};

// Accepted text is an optional sign and decimal digits with surrounding spaces, within int.
// "2147483648" is INT_MAX + 1 and "-2147483649" is INT_MIN - 1, so both are refused. Hex text,
// inner spaces, trailing letters, an empty string and a lone sign are also refused.
TEST_F(CfgTest, IntValuesParseWholeDecimalTextsOnly) {
    const INT_CASE cases[] = {
        {"42", true, 42},
        {"-7", true, -7},
        {"+3", true, 3},
        {" 12 ", true, 12},
        {"0", true, 0},
        {"2147483647", true, INT_MAX},
        {"-2147483648", true, INT_MIN},
        {"2147483648", false, 0, true},
        {"-2147483649", false, 0, true},
        {"99999999999999999999", false, 0, true},
        {"12abc", false, 0},
        {"1 2", false, 0},
        {"0x10", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"on", false, 0},
    };
    for (const INT_CASE& c : cases) {
        cfg_set_value("n", c.value);
        // 555 is the default, so a refused value must give 555, not 0.
        EXPECT_EQ(cfg_get_int_value("n", 555), c.parses ? c.expected : 555) << "value \"" << c.value << "\"";
        // A whole number past the int range is found before any query; the other refusals
        // are the typed query's.
        std::string key;
        std::string value;
        // Only key n is in the store here, and each pass overwrites it, so the scan finds n
        // exactly in the past_int cases. It reports the key and the stored text.
        EXPECT_EQ(cfg_find_whole_number_out_of_range(key, value), c.past_int) << "value \"" << c.value << "\"";
        if (c.past_int) {
            EXPECT_EQ(key + "=" + value, std::string("n=") + c.value);
        }
    }
}

// cfg_set_value keeps text exactly as given, leading and trailing spaces and inner '=' included;
// only ini and override parsing trim. An empty value counts as set, and a null value reads back as
// "".
TEST_F(CfgTest, ValuesAreStoredVerbatimAndCanBeRemoved) {
    cfg_set_value("empty", "");
    cfg_set_value("text", "  Some Text=with=equals ");
    cfg_set_value("null_value", nullptr);
    ASSERT_NE(cfg_get_value("empty"), nullptr);
    EXPECT_STREQ(cfg_get_value("empty"), "");
    EXPECT_TRUE(cfg_is_set("empty"));
    EXPECT_STREQ(cfg_get_value("text"), "  Some Text=with=equals ");
    EXPECT_STREQ(cfg_get_value("null_value"), "");

    cfg_unset("text");
    EXPECT_STREQ(cfg_get_value("text"), "");
    EXPECT_TRUE(cfg_is_set("empty"));
    cfg_clear();
    EXPECT_FALSE(cfg_is_set("empty"));
    EXPECT_FALSE(cfg_is_set("null_value"));
}

TEST_F(CfgTest, KeysAreCaseSensitive) {
    cfg_set_on("ftk_key");
    EXPECT_FALSE(cfg_is_set("FTK_KEY"));
    EXPECT_FALSE(cfg_is_on("FTK_KEY"));
}

// The pointer from cfg_get_value must stay valid, and stay the same address, through 200
// insertions and 100 removals of other keys. Callers may therefore hold it while the store
// changes.
TEST_F(CfgTest, AValueStaysValidWhileOtherKeysChange) {
    cfg_set_value("stable", "unchanged value");
    const char* text = cfg_get_value("stable");
    for (int i = 0; i < 200; ++i) cfg_set_value(("other_" + std::to_string(i)).c_str(), "x");
    for (int i = 0; i < 100; ++i) cfg_unset(("other_" + std::to_string(i)).c_str());
    EXPECT_STREQ(text, "unchanged value");
    EXPECT_EQ(text, cfg_get_value("stable"));
}

// Setters and removal ignore a null key; queries on it answer their defaults.
TEST_F(CfgTest, NullKeysAreHarmless) {
    cfg_set_value(nullptr, "x");
    cfg_set_on(nullptr);
    cfg_unset(nullptr);
    EXPECT_FALSE(cfg_is_set(nullptr));
    EXPECT_STREQ(cfg_get_value(nullptr), "");
    EXPECT_TRUE(cfg_is_on(nullptr, true));
    EXPECT_EQ(cfg_get_int_value(nullptr, 9), 9);
}

// The file mixes "\r\n" and "\n" endings and has no final newline. Lines starting with # or ; and
// section headers are skipped, key and value are trimmed, and the value runs from the first '='. A
// # inside a value is kept, and of the two "repeated" lines the later one wins.
TEST_F(CfgTest, LoadIniReadsKeysSkippingCommentsAndSections) {
    std::string path = write_ini("good.ini",
                                 "\xEF\xBB\xBF# comment\r\n"
                                 "; another comment\n"
                                 "\n"
                                 "[section one]\n"
                                 "ftk_flag=on\r\n"
                                 "  spaced_key  =   spaced value  \n"
                                 "with_equals=a=b\n"
                                 "empty_value=\n"
                                 "hash_value=#kept\n"
                                 "repeated=1\n"
                                 "repeated=2\n"
                                 "no_newline_at_end=last");
    std::string error;
    ASSERT_TRUE(cfg_load_ini(path, error)) << error;
    EXPECT_TRUE(cfg_is_on("ftk_flag"));
    EXPECT_STREQ(cfg_get_value("spaced_key"), "spaced value");
    EXPECT_STREQ(cfg_get_value("with_equals"), "a=b");
    EXPECT_STREQ(cfg_get_value("empty_value"), "");
    EXPECT_STREQ(cfg_get_value("hash_value"), "#kept");
    EXPECT_EQ(cfg_get_int_value("repeated"), 2);
    EXPECT_STREQ(cfg_get_value("no_newline_at_end"), "last");
    EXPECT_FALSE(cfg_is_set("[section one]"));
    EXPECT_FALSE(cfg_is_set("# comment"));
}

// Loading merges into the store: keys not named in the file keep their earlier values.
TEST_F(CfgTest, LoadIniKeepsEarlierSettingsNotInTheFile) {
    cfg_set_value("kept", "1");
    cfg_set_value("replaced", "old");
    std::string path = write_ini("merge.ini", "replaced=new\n");
    std::string error;
    ASSERT_TRUE(cfg_load_ini(path, error)) << error;
    EXPECT_STREQ(cfg_get_value("kept"), "1");
    EXPECT_STREQ(cfg_get_value("replaced"), "new");
}

// The driver names a file's key that nothing read by the line that gave its value.
TEST_F(CfgTest, LoadIniGivesEachKeyWithTheLineOfItsValue) {
    // Each key is reported once, with the 1-based line of the value that took effect, comment
    // lines counted. The list is ordered by that line: "repeated" is reported at 7, not 4, so it
    // comes after Upper_Case at 5. Key case is kept.
    const std::string path = write_ini("lines.ini",
                                       "# comment\n"
                                       "first=1\n"
                                       "[section]\n"
                                       "repeated=1\n"
                                       "Upper_Case=on\n"
                                       "\n"
                                       "repeated=2\n"
                                       "empty=\n");
    std::string error;
    std::vector<CFG_INI_KEY> keys;
    ASSERT_TRUE(cfg_load_ini(path, error, &keys)) << error;
    const std::vector<std::pair<std::string, int>> expected = {
        {"first", 2}, {"Upper_Case", 5}, {"repeated", 7}, {"empty", 8}};
    ASSERT_EQ(keys.size(), expected.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].key, expected[i].first);
        EXPECT_EQ(keys[i].line, expected[i].second);
    }
}

// The fit's own changes (a family's overrides of keys left unset) never replace what the
// user gave, an empty value included: the empty value is then read, and refused, as given.
TEST_F(CfgTest, TheFitsOwnChangesLeaveTheUsersValues) {
    const std::string path = write_ini("user.ini", "from_file=\nfile_on=on\n");
    std::string error;
    ASSERT_TRUE(cfg_load_ini(path, error)) << error;
    ASSERT_TRUE(cfg_apply_override("from_set=", error)) << error;
    ASSERT_TRUE(cfg_apply_override("set_off=off", error)) << error;
    cfg_set_value("by_the_host", "");
    // from_file, file_on, from_set and set_off are the user's, so set_off leaves them. by_the_host
    // was set through cfg_set_value, which is not the user's, so it and the unset key become
    // "off".
    for (const char* key : {"from_file", "file_on", "from_set", "set_off", "by_the_host", "unset"}) cfg_set_off(key);
    // set_off's override "off" stays "off" even after cfg_set_on.
    cfg_set_on("set_off");
    EXPECT_STREQ(cfg_get_value("from_file"), "");
    EXPECT_STREQ(cfg_get_value("file_on"), "on");
    EXPECT_STREQ(cfg_get_value("from_set"), "");
    EXPECT_STREQ(cfg_get_value("set_off"), "off");
    EXPECT_STREQ(cfg_get_value("by_the_host"), "off");
    EXPECT_STREQ(cfg_get_value("unset"), "off");
    // from_set's user-given empty value is read as given: is_on cannot parse it, so the default
    // true comes back and the key is recorded. from_file's empty value is only read as text, so it
    // is not recorded.
    EXPECT_TRUE(cfg_is_on("from_set", true));
    const std::vector<CFG_BAD_VALUE> bad = cfg_bad_values();
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_EQ(bad[0].key, "from_set");
    // A key removed is the user's no longer.
    cfg_unset("from_file");
    cfg_set_on("from_file");
    EXPECT_STREQ(cfg_get_value("from_file"), "on");
}

// One malformed file. The expected error is the file's path followed by this suffix.
struct BAD_INI_CASE {
    const char* name;
    std::string content;
    const char* expected_error_suffix;
};

TEST_F(CfgTest, MalformedIniLoadsNothingAndNamesFileAndLine) {
    // Each bad line comes after good ones. This shows that lines before the error are not applied
    // either.
    const BAD_INI_CASE cases[] = {
        {"no_equals.ini", "a=1\nb=2\n# fine\njust a line\nc=3\n", ":4: expected key=value"},
        {"no_key.ini", "a=1\n = 5\n", ":2: missing key before '='"},
        {"space_key.ini", "a=1\nb=2\nbad key=1\n", ":3: key 'bad key' contains white space"},
        {"section.ini", "a=1\n[open section\n", ":2: section header without closing ']'"},
        // The text before the NUL is not what the file holds.
        {"nul_value.ini", std::string("a=1\nb=on\0garbage\n", 17),
         ":2: holds a NUL character at byte 4 of the line, which no setting may hold"},
        {"nul_key.ini", std::string("a=1\nb=2\nc\0d=3\n", 14),
         ":3: holds a NUL character at byte 1 of the line, which no setting may hold"},
    };
    for (const BAD_INI_CASE& c : cases) {
        // The store is reset for each case and given a=before, so a failed load is shown to leave
        // both a existing key and new keys untouched.
        cfg_clear();
        cfg_set_value("a", "before");
        std::string path = write_ini(c.name, c.content);
        std::string error;
        EXPECT_FALSE(cfg_load_ini(path, error)) << c.name;
        EXPECT_EQ(error, path + c.expected_error_suffix) << c.name;
        EXPECT_STREQ(cfg_get_value("a"), "before") << c.name;
        EXPECT_FALSE(cfg_is_set("b")) << c.name;
        EXPECT_FALSE(cfg_is_set("c")) << c.name;
    }
}

TEST_F(CfgTest, MissingIniFileIsAnErrorNamingIt) {
    std::string path = ::testing::TempDir() + "does_not_exist.ini";
    std::string error;
    EXPECT_FALSE(cfg_load_ini(path, error));
    // The message is the path followed by the system's reason for the failed open.
    EXPECT_EQ(error, path + ": cannot open the file: No such file or directory");
}

// An override is trimmed like an ini line and split at the first '='. An empty value is accepted.
TEST_F(CfgTest, OverridesSetOneKeyOrReportTheMalformedText) {
    std::string error;
    EXPECT_TRUE(cfg_apply_override("ftk_a=on", error));
    EXPECT_TRUE(cfg_apply_override("  ftk_b =  12 ", error));
    EXPECT_TRUE(cfg_apply_override("ftk_c=", error));
    EXPECT_TRUE(cfg_apply_override("ftk_d=x=y", error));
    EXPECT_TRUE(cfg_is_on("ftk_a"));
    EXPECT_EQ(cfg_get_int_value("ftk_b"), 12);
    EXPECT_STREQ(cfg_get_value("ftk_c"), "");
    EXPECT_STREQ(cfg_get_value("ftk_d"), "x=y");

    // A refused override sets nothing. Its error quotes the whole text after "setting", followed
    // by the same reasons an ini line would give.
    EXPECT_FALSE(cfg_apply_override("ftk_e", error));
    EXPECT_EQ(error, "setting 'ftk_e': expected key=value");
    EXPECT_FALSE(cfg_apply_override("=on", error));
    EXPECT_EQ(error, "setting '=on': missing key before '='");
    EXPECT_FALSE(cfg_apply_override("two words=on", error));
    EXPECT_EQ(error, "setting 'two words=on': key 'two words' contains white space");
    EXPECT_FALSE(cfg_is_set("ftk_e"));
}

// Four threads each set and read back their own 50 keys, cycled over 2000 passes, while a writer
// flips "toggled" between "1" and "22". Any read of "toggled" must be 1 or 22: a mix such as "2"
// or "12" counts as bad, as does a failed read-back. Each thread counts only into its own element
// of bad, so the counters need no locking.
TEST_F(CfgTest, ConcurrentReadersSeeOnlyWholeValues) {
    cfg_set_value("toggled", "1");
    std::vector<std::thread> threads;
    std::vector<int> bad(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &bad] {
            for (int i = 0; i < 2000; ++i) {
                std::string key = "t" + std::to_string(t) + "_" + std::to_string(i % 50);
                cfg_set_value(key.c_str(), "7");
                if (cfg_get_int_value(key.c_str(), -1) != 7) ++bad[t];
                int toggled = cfg_get_int_value("toggled", -1);
                if (toggled != 1 && toggled != 22) ++bad[t];
            }
        });
    }
    std::thread writer([] {
        for (int i = 0; i < 2000; ++i) cfg_set_value("toggled", i % 2 ? "22" : "1");
    });
    for (auto& thread : threads) thread.join();
    writer.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(bad[t], 0);
}

}  // namespace
