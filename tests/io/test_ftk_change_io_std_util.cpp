/*
 * Tests the utility that changes an input pin's default I/O standard and collects its messages for
 * later. Each test builds six input pins on a family whose default is 3.3-V LVTTL, asks the
 * utility for a new standard, then checks the pin's standard, the utility's error flag, the
 * environment's changed flag and the records that post() emits. Nothing is reported until post()
 * runs, so tests read the captured records only after it. The fixture destroys the utility at
 * teardown so each test starts with an empty one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/io/ftk_change_io_std_util.h"
#include "host/acf/acf_variables.h"
#include "host/fpp/fpp_env.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// The pins' names, in index order; the grouped warning's sub-messages are checked against them by
// position.
const char* const PINS[] = {"p0", "p1", "p2", "p3", "p4", "p5"};

DESIGN* change_design() {
    // A family whose device default is 3.3-V LVTTL.
    DESIGN_BUILDER b("change", DEV_FAMILY_DRALEN);
    for (const char* pin : PINS) ftk_test_add_input_pin(b, pin);
    return b.take();
}

struct CHANGE_FIXTURE : FTK_TEST_IO_PINS {
    CHANGE_FIXTURE() : FTK_TEST_IO_PINS(change_design(), DEV_FAMILY_DRALEN) {}
    // The utility outlives the fixture unless destroyed; without this, changes and errors
    // collected here would be posted by the next test.
    ~CHANGE_FIXTURE() { FTK_CHANGE_IO_STD_UTIL::destroy_util(); }

    // True only when the utility actually gave the pin the new standard; a user assignment or a
    // frozen pin makes it false.
    bool change(const char* pin, DEV_IO_STANDARD_ENUM io_std) {
        return FTK_CHANGE_IO_STD_UTIL::get_util()->change_default_io_std(atom(pin), io_std);
    }
    std::vector<MSG_RECORD> records() { return compile.capture().records(); }
};

}  // namespace

TEST(FtkChangeIoStdUtil, UserAssignedAndFrozenPins) {
    CHANGE_FIXTURE f;
    // The user's standard stands, wrong or not, and nothing is said.
    HDB_INSTANCE_ASSIGNMENTS::set_value("p0", ACF_IO_STANDARD, "3.3-V LVTTL");
    EXPECT_FALSE(f.change("p0", DEV_IO_STANDARD_LVDS));
    EXPECT_EQ(f.io_std("p0"), CUT_ATOM_IO_DEFAULT_IO_STANDARD);

    // A frozen pin that has the standard already needs nothing.
    f.freeze("p1");
    // p1 is briefly unfrozen so the manager can give it LVDS, then frozen again, leaving a frozen
    // pin whose standard already matches.
    f.io_manager()->set_atom_property_change_allowed(f.atom("p1"), true);
    ASSERT_TRUE(f.io_manager()->change_io_std(f.atom("p1"), DEV_IO_STANDARD_LVDS, nullptr));
    f.freeze("p1");
    EXPECT_FALSE(f.change("p1", DEV_IO_STANDARD_LVDS));
    EXPECT_FALSE(FTK_CHANGE_IO_STD_UTIL::get_util()->has_errors());

    // Another frozen pin cannot get it.
    f.freeze("p2");
    EXPECT_FALSE(f.change("p2", DEV_IO_STANDARD_LVDS));
    EXPECT_EQ(f.io_std("p2"), CUT_ATOM_IO_DEFAULT_IO_STANDARD);
    EXPECT_TRUE(FTK_CHANGE_IO_STD_UTIL::get_util()->has_errors());
    // The refused change touched no pin, so the environment's changed flag stays clear.
    EXPECT_FALSE(f.env()->get_fpp_env()->m_changed);

    // The error is held until post(), which turns it into one record naming p2, its current
    // standard and a compatible one.
    EXPECT_TRUE(f.records().empty());
    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    const std::vector<MSG_RECORD> records = f.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].number, 184029u);
    EXPECT_EQ(records[0].text,
              "Can't place node \"p2\" -- node uses 3.3-V LVTTL I/O standard. It must use a compatible I/O "
              "standard, such as LVDS I/O standard");
    EXPECT_EQ(records[0].atom_names, std::vector<std::string>{"p2"});
}

TEST(FtkChangeIoStdUtil, WarningsGroupPerStandardAfterTheErrors) {
    CHANGE_FIXTURE f;
    // Changed in descending standard order; posted in ascending order, errors first.
    for (const char* pin : {"p0", "p1", "p2"}) EXPECT_TRUE(f.change(pin, DEV_IO_STANDARD_DIFF_SSTL_15));
    EXPECT_TRUE(f.change("p3", DEV_IO_STANDARD_SSTL_15));
    f.freeze("p4");
    EXPECT_FALSE(f.change("p4", DEV_IO_STANDARD_LVDS));
    EXPECT_EQ(f.io_std("p1"), DEV_IO_STANDARD_DIFF_SSTL_15);
    EXPECT_EQ(f.io_std("p3"), DEV_IO_STANDARD_SSTL_15);
    EXPECT_TRUE(f.env()->get_fpp_env()->m_changed);

    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    const std::vector<MSG_RECORD> records = f.records();
    // A standard given to one pin yields a single plain message; one given to three pins yields a
    // summary with a sub-message per pin.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].number, 184029u);
    EXPECT_EQ(records[1].number, 184027u);
    EXPECT_EQ(records[1].text,
              "Pin p3 must use differential I/O standard -- the Fitter will automatically assign SSTL-15 "
              "differential I/O standard to pin");
    EXPECT_TRUE(records[1].sub_messages.empty());
    EXPECT_EQ(records[2].number, 184028u);
    EXPECT_EQ(records[2].text,
              "3 pin(s) must use differential I/O standard -- the Fitter will automatically assign Differential "
              "1.5-V SSTL differential I/O standard to pin(s)");
    ASSERT_EQ(records[2].sub_messages.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(records[2].sub_messages[i].number, 184027u);
        EXPECT_EQ(records[2].sub_messages[i].atom_names, std::vector<std::string>{PINS[i]});
    }
}

TEST(FtkChangeIoStdUtil, WarningsAloneAreNoErrors) {
    CHANGE_FIXTURE f;
    EXPECT_TRUE(f.change("p0", DEV_IO_STANDARD_SSTL_15));
    EXPECT_TRUE(f.change("p1", DEV_IO_STANDARD_SSTL_15));
    EXPECT_FALSE(FTK_CHANGE_IO_STD_UTIL::get_util()->has_errors());
    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    const std::vector<MSG_RECORD> records = f.records();
    ASSERT_EQ(records.size(), 1u);
    // rfind with position 0 checks only that the text starts with the count and kind, leaving the
    // named standard unchecked.
    EXPECT_EQ(records[0].text.rfind("2 pin(s) must use single-ended I/O standard", 0), 0u) << records[0].text;

    // The next pass starts empty.
    FTK_CHANGE_IO_STD_UTIL::destroy_util();
    FTK_CHANGE_IO_STD_UTIL::get_util()->post();
    EXPECT_EQ(f.records().size(), 1u);
}

// A group needs the device's description of its standard to say what kind it is.
TEST(FtkChangeIoStdUtil, GroupOfAStandardTheDeviceLacks) {
    CHANGE_FIXTURE f;
    EXPECT_TRUE(f.change("p0", DEV_IO_STANDARD_HSTL_12_CLASS_I));
    EXPECT_TRUE(f.change("p1", DEV_IO_STANDARD_HSTL_12_CLASS_I));
    FTK_EXPECT_INTERNAL_ERROR(FTK_CHANGE_IO_STD_UTIL::get_util()->post(), "io_std_desc != NULL");
}

TEST(FtkChangeIoStdUtil, StandardOutOfRangeChangesNothing) {
    CHANGE_FIXTURE f;
    // -1 and DEV_IO_STANDARD_MAX lie just outside the valid range on each side.
    for (int io_std : {-1, static_cast<int>(DEV_IO_STANDARD_MAX)}) {
        SCOPED_TRACE(io_std);
        FTK_EXPECT_INTERNAL_ERROR(f.change("p0", static_cast<DEV_IO_STANDARD_ENUM>(io_std)),
                                  "io_std >= 0 && io_std < DEV_IO_STANDARD_MAX");
        EXPECT_EQ(f.io_std("p0"), CUT_ATOM_IO_DEFAULT_IO_STANDARD);
    }
    // Neither rejected value changed any pin, so the flag is still clear.
    EXPECT_FALSE(f.env()->get_fpp_env()->m_changed);
}

TEST(FtkChangeIoStdUtil, NeedsTheIoManager) {
    CHANGE_FIXTURE f;
    // The manager is removed only to trip the check, then recreated so teardown and later tests
    // still find one.
    FSAC_IO_MANAGER::destroy_manager();
    FTK_EXPECT_INTERNAL_ERROR(f.change("p0", DEV_IO_STANDARD_LVDS), "io_manager != NULL");
    FSAC_IO_MANAGER::create_manager(f.env());
}
