// Options by number: project options of the compiler facade and per-instance
// assignments by hierarchical path, read as the kind the caller asks for.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/acf/acf_variables.h"
#include "host/design/design.h"
#include "host/fitcc/cmp_facade.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_capture.h"

namespace {

// With nothing set, the lookup returns null. One assignment stored by number can be read as an
// int, a string or a bool, and the int form also gives its value as text and its variable number.
TEST(HdbOption, ProjectOptionsAreReadByNumberAsTheAskedKind) {
    CMP_PROJECT_OPTIONS options;
    EXPECT_EQ(HDB_INT_OPTION::get_int_option(&options, ACF_FITTER_SEED), nullptr);

    options.set_int_option(ACF_FITTER_SEED, 42);
    const HDB_INT_OPTION* seed = HDB_INT_OPTION::get_int_option(&options, ACF_FITTER_SEED);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->get_value(), 42);
    EXPECT_STREQ(seed->get_value_str_for_internal_read(), "42");
    EXPECT_EQ(seed->get_variable(), ACF_FITTER_SEED);

    // The same assignment read as text, and a new value seen by the next lookup.
    options.set_string_option(ACF_FITTER_SEED, "seven");
    EXPECT_STREQ(HDB_STRING_OPTION::get_string_option(&options, ACF_FITTER_SEED)->get_value(), "seven");
    // The string set above replaced 42, and "seven" is no number, so it reads as 0.
    EXPECT_EQ(HDB_INT_OPTION::get_int_option(&options, ACF_FITTER_SEED)->get_value(), 0);

    options.set_bool_option(ACF_PLACER_IO_MOVES, true);
    EXPECT_TRUE(HDB_BOOL_OPTION::get_bool_option(&options, ACF_PLACER_IO_MOVES)->get_value());
    options.set_bool_option(ACF_PLACER_IO_MOVES, false);
    // Each lookup sees the value set last.
    EXPECT_FALSE(HDB_BOOL_OPTION::get_bool_option(&options, ACF_PLACER_IO_MOVES)->get_value());

    // After unset, lookups return null, and a null options pointer also gives null. The cast picks
    // the overload that takes project options.
    options.unset_option(ACF_FITTER_SEED);
    EXPECT_EQ(HDB_STRING_OPTION::get_string_option(&options, ACF_FITTER_SEED), nullptr);
    EXPECT_EQ(HDB_STRING_OPTION::get_string_option(static_cast<const CMP_PROJECT_OPTIONS*>(nullptr),
                                                   ACF_FITTER_SEED),
              nullptr);
}

// Instance assignments are held by hierarchical path text in one global collection. Names for
// "top|dc" from two separate tables therefore see the same values. Enumerated values are parsed as
// numbers: "2" gives 2 and "177" gives 177.
TEST(HdbOption, InstanceAssignmentsFollowThePathNotTheNameObject) {
    // Cleared on entry and again on exit, since the collection is global and outlives the test.
    HDB_INSTANCE_ASSIGNMENTS::clear();
    HDB_INSTANCE_ASSIGNMENTS::set_value("top|dc", ACF_LOCAL_LINE_DELAY_CHAIN, "2");
    HDB_INSTANCE_ASSIGNMENTS::set_value("top|dc", ACF_DELAY_CHAIN_PULSE_WIDTH, "177");

    HDB_INSTANCE_NAME_TABLE first;
    HDB_INSTANCE_NAME_TABLE second;
    for (HDB_INSTANCE_NAME_TABLE* table : {&first, &second}) {
        const HDB_INSTANCE_NAME* name = table->get_or_create("top|dc");
        const HDB_ENUM_OPTION* local = HDB_ENUM_OPTION::get_enum_option(name, ACF_LOCAL_LINE_DELAY_CHAIN);
        ASSERT_NE(local, nullptr);
        EXPECT_EQ(local->get_value(), 2);
        EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(name, ACF_DELAY_CHAIN_PULSE_WIDTH)->get_value(), 177);
    }
    // get_or_create makes a name for "top|other", but no assignments exist for that path.
    EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(first.get_or_create("top|other"), ACF_LOCAL_LINE_DELAY_CHAIN),
              nullptr);
    EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(static_cast<const HDB_INSTANCE_NAME*>(nullptr),
                                               ACF_LOCAL_LINE_DELAY_CHAIN),
              nullptr);

    // An enumerated value that is no number matches no enumerator.
    HDB_INSTANCE_ASSIGNMENTS::set_value("top|dc", ACF_LOCAL_LINE_DELAY_CHAIN, "LOCAL");
    // find returns the name that get_or_create made above, without creating one.
    EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(first.find("top|dc"), ACF_LOCAL_LINE_DELAY_CHAIN)->get_value(), -1);

    // A null value removes this variable's assignment, so its lookup returns null.
    HDB_INSTANCE_ASSIGNMENTS::set_value("top|dc", ACF_LOCAL_LINE_DELAY_CHAIN, nullptr);
    EXPECT_EQ(HDB_ENUM_OPTION::get_enum_option(first.find("top|dc"), ACF_LOCAL_LINE_DELAY_CHAIN), nullptr);
    // clear drops the path itself, not only its values.
    HDB_INSTANCE_ASSIGNMENTS::clear();
    EXPECT_EQ(HDB_INSTANCE_ASSIGNMENTS::find("top|dc"), nullptr);
}

TEST(HdbOption, OnOffTexts) {
    struct CASE {
        const char* text;
        bool on;
    };
    // Upper or lower case "on", "True" and "1" are on. "ONE" is off, so a text that only starts
    // with "ON" does not count. Empty, "yes" and null are off.
    const CASE cases[] = {{"ON", true},  {"on", true},   {"True", true}, {"1", true},    {"OFF", false},
                          {"0", false},  {"", false},    {"yes", false}, {"ONE", false}, {nullptr, false}};
    for (const CASE& c : cases) EXPECT_EQ(HDB_OPTION::parse_on_off_value(c.text), c.on) << (c.text ? c.text : "null");
}

TEST(HdbOption, VariableOutOfRangeIsAnInternalError) {
    FTK_TEST_CAPTURE capture;
    HDB_OPTION_INTERFACE assignments;
    // ACF_VARIABLE_MAX is one past the last valid number and is rejected by the upper bound.
    FTK_EXPECT_INTERNAL_ERROR(assignments.set_value(ACF_VARIABLE_MAX, "1"),
                              "variable >= 0 && variable < ACF_VARIABLE_MAX");
}

TEST(AcfVariables, UserNamesByNumber) {
    EXPECT_STREQ(acf_get_variable_ui_name_string(ACF_IO_STANDARD), "I/O Standard");
    // A raw number cast to the enum gives the same user name as ACF_IO_STANDARD.
    EXPECT_STREQ(acf_get_variable_ui_name_string(static_cast<ACF_VARIABLE_TYPE_ENUM>(667)), "I/O Standard");
    EXPECT_STREQ(acf_get_variable_ui_name_string(ACF_FAST_SYNTHESIS_LOG_FILE), "Fast Synthesis Log File");
    const char* unnamed = acf_get_variable_ui_name_string(static_cast<ACF_VARIABLE_TYPE_ENUM>(999));
    // A number with no name gets "Variable " followed by the number.
    EXPECT_STREQ(unnamed, "Variable 999");
    // EXPECT_EQ compares pointers here: a second call returns the same text, so the generated name
    // is kept, not rebuilt.
    EXPECT_EQ(acf_get_variable_ui_name_string(static_cast<ACF_VARIABLE_TYPE_ENUM>(999)), unnamed);
}

// The written form is the upper-case assignment name, with the same "Variable 999" fallback for a
// number with no name.
TEST(AcfVariables, TypeNamesAsAssignmentsAreWritten) {
    EXPECT_STREQ(acf_variable_type_to_string(ACF_DQ_GROUP), "DQ_GROUP");
    EXPECT_STREQ(acf_variable_type_to_string(static_cast<ACF_VARIABLE_TYPE_ENUM>(817)), "DQ_GROUP");
    EXPECT_STREQ(acf_variable_type_to_string(ACF_IO_STANDARD), "IO_STANDARD");
    EXPECT_STREQ(acf_variable_type_to_string(static_cast<ACF_VARIABLE_TYPE_ENUM>(999)), "Variable 999");
}

// Levels of a name: each parent is the path less its last element, made in the same
// table; the name text is the element as written, the unit name its entity.
TEST(HdbInstanceNameLevels, ParentNameTextAndUnitName) {
    HDB_INSTANCE_NAME_TABLE table;
    // Elements are separated by '|'. An element written "entity:instance" has the part before the
    // colon as its unit name, and elements without a colon have an empty unit name.
    const HDB_INSTANCE_NAME* level = table.get_or_create("u_top|xcvr_reconfig:u_rc|ram0");
    std::vector<std::string> walk;
    // get_full_hpath is the path up to and including this element. The walk ends when the top
    // element returns a null parent.
    for (; level != nullptr; level = level->get_parent())
        walk.push_back(level->get_name_str() + "/" + level->get_unit_name_str() + "/" + level->get_full_hpath());
    EXPECT_EQ(walk, (std::vector<std::string>{"ram0//u_top|xcvr_reconfig:u_rc|ram0",
                                              "xcvr_reconfig:u_rc/xcvr_reconfig/u_top|xcvr_reconfig:u_rc",
                                              "u_top//u_top"}));
    // The parent made by get_or_create can be found in the same table, and get_table points back
    // to that table.
    EXPECT_EQ(table.find("u_top|xcvr_reconfig:u_rc")->get_table(), &table);
}

}  // namespace

// A facade built with a design makes that design's collection current and restores the previous
// one when destroyed. Nested facades stack, so inner sees none of first's assignments and its
// writes land in second's.
TEST(HdbOption, ACompilesInstanceAssignmentsAreItsDesignsWhileItsFacadeLives) {
    HDB_INSTANCE_ASSIGNMENTS::clear();
    HDB_INSTANCE_ASSIGNMENTS::set_value("pin", ACF_IO_STANDARD, "LVDS");
    // The process-wide collection is kept so that the restore after all facades can be checked.
    HDB_INSTANCE_ASSIGNMENT_COL* process = HDB_INSTANCE_ASSIGNMENTS::get_current();
    {
        DESIGN first("first", DEV_FAMILY_TORVIK);
        first.get_instance_assignments()->set_value("pin", ACF_IO_STANDARD, "SSTL-15");
        DESIGN second("second", DEV_FAMILY_TORVIK);
        CMP_FACADE outer(nullptr, &first, "first");
        EXPECT_EQ(HDB_INSTANCE_ASSIGNMENTS::get_current(), first.get_instance_assignments());
        EXPECT_STREQ(HDB_INSTANCE_ASSIGNMENTS::find("pin")->get_value(ACF_IO_STANDARD), "SSTL-15");
        {
            CMP_FACADE inner(nullptr, &second, "second");
            // A design's collection does not fall through to the outer design or to the
            // process-wide assignments.
            EXPECT_EQ(HDB_INSTANCE_ASSIGNMENTS::find("pin"), nullptr);
            HDB_INSTANCE_ASSIGNMENTS::set_value("pin", ACF_WEAK_PULL_UP, "On");
        }
        EXPECT_STREQ(HDB_INSTANCE_ASSIGNMENTS::find("pin")->get_value(ACF_IO_STANDARD), "SSTL-15");
        EXPECT_STREQ(second.get_instance_assignments()->find("pin")->get_value(ACF_WEAK_PULL_UP), "On");
        // A facade without a design leaves the current assignments alone.
        CMP_FACADE bare(nullptr, nullptr, "bare");
        // Locals are destroyed in reverse order (bare, outer, second, first), so each facade ends
        // while its design still exists.
        EXPECT_EQ(HDB_INSTANCE_ASSIGNMENTS::get_current(), first.get_instance_assignments());
    }
    EXPECT_EQ(HDB_INSTANCE_ASSIGNMENTS::get_current(), process);
    EXPECT_STREQ(HDB_INSTANCE_ASSIGNMENTS::find("pin")->get_value(ACF_IO_STANDARD), "LVDS");
    HDB_INSTANCE_ASSIGNMENTS::clear();
}
