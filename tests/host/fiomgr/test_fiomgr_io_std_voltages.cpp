// Which I/O standards may share a bank: the supply voltage must agree, and the
// reference voltage where both standards need one.
#include <gtest/gtest.h>

#include "host/design/design_builder.h"
#include "host/dev/dev_pad_info.h"
#include "tests/support/ftk_test_io_pins.h"

namespace {

// Builds the smallest design the fixture can compile: one input pin "u" on the TORVIK family, with
// no location set, so the manager's voltage answers cannot depend on any placement.
DESIGN* no_pins() {
    DESIGN_BUILDER b("voltages", DEV_FAMILY_TORVIK);
    ftk_test_add_input_pin(b, "u");
    return b.take();
}

}  // namespace

// Each pair is asked in both orders, so the answer must not depend on which standard comes first.
TEST(FiomgrIoStdVoltages, SupplyAndReferenceVoltagesDecide) {
    FTK_TEST_IO_PINS pins(no_pins());
    const FIOMGR_IO_MANAGER* manager = pins.io_manager();
    const struct {
        DEV_IO_STANDARD_ENUM a;
        DEV_IO_STANDARD_ENUM b;
        bool compatible;
    } cases[] = {
        // Same supply and reference.
        {DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_SSTL_15_CLASS_I, true},
        {DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_HSTL_15_CLASS_I, true},
        // A differential standard needs no reference.
        {DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_DIFF_SSTL_15, true},
        {DEV_IO_STANDARD_DIFF_SSTL_18_CLASS_I, DEV_IO_STANDARD_DIFF_SSTL_18_CLASS_II, true},
        // Same supply, different references.
        {DEV_IO_STANDARD_SSTL_12, DEV_IO_STANDARD_POD_12, false},
        // Different supplies.
        {DEV_IO_STANDARD_SSTL_15, DEV_IO_STANDARD_LVTTL_3V3, false},
        {DEV_IO_STANDARD_DIFF_HSTL_15_CLASS_II, DEV_IO_STANDARD_DIFF_HSTL_12_CLASS_I, false},
        // A standard agrees with itself, one without voltages with no other.
        {DEV_IO_STANDARD_LVDS, DEV_IO_STANDARD_LVDS, true},
        {static_cast<DEV_IO_STANDARD_ENUM>(93), static_cast<DEV_IO_STANDARD_ENUM>(93), true},
        {static_cast<DEV_IO_STANDARD_ENUM>(93), DEV_IO_STANDARD_LVDS, false},
        {DEV_IO_STANDARD_INVALID, DEV_IO_STANDARD_LVTTL_3V3, false},
    };
    // A failure prints both enum values, which tells which direction of the pair broke.
    for (const auto& c : cases) {
        EXPECT_EQ(manager->are_io_stds_voltage_compatible(c.a, c.b), c.compatible) << c.a << " " << c.b;
        EXPECT_EQ(manager->are_io_stds_voltage_compatible(c.b, c.a), c.compatible) << c.b << " " << c.a;
    }
}

// Instead of a hand-written table, the expected answer for every pair comes from the catalogue's
// default descriptions, so the manager must agree with them exhaustively.
TEST(FiomgrIoStdVoltages, TheCataloguesStandardsAgreeWithTheirDescriptions) {
    FTK_TEST_IO_PINS pins(no_pins());
    const FIOMGR_IO_MANAGER* manager = pins.io_manager();
    const DEV_PAD_INFO* pad_info = pins.compile.device()->get_pad_info();
    int described = 0;
    // Value 0 is skipped, and the loop stops before DEV_IO_STANDARD_MAX; the inner loop covers the
    // same range, so each described standard is also paired with itself.
    for (int a = 1; a < DEV_IO_STANDARD_MAX; ++a) {
        const DEV_IO_STANDARD_DESC* da = pad_info->get_default_desc_for_io_standard(static_cast<DEV_IO_STANDARD_ENUM>(a));
        // A standard without a default description is left out of both loops, so such standards
        // are never checked here.
        if (da == nullptr) continue;
        ++described;
        for (int b = 1; b < DEV_IO_STANDARD_MAX; ++b) {
            const DEV_IO_STANDARD_DESC* db =
                pad_info->get_default_desc_for_io_standard(static_cast<DEV_IO_STANDARD_ENUM>(b));
            if (db == nullptr) continue;
            // The supplies must be equal; where either description has no reference
            // (DEV_VOLTAGE_INVALID), only the supply decides, otherwise the references must match
            // too.
            const bool by_description =
                da->get_voltage_enum() == db->get_voltage_enum() &&
                (da->get_vref_voltage_enum() == DEV_VOLTAGE_INVALID || db->get_vref_voltage_enum() == DEV_VOLTAGE_INVALID ||
                 da->get_vref_voltage_enum() == db->get_vref_voltage_enum());
            EXPECT_EQ(manager->are_io_stds_voltage_compatible(static_cast<DEV_IO_STANDARD_ENUM>(a),
                                                              static_cast<DEV_IO_STANDARD_ENUM>(b)),
                      by_description)
                << a << " " << b;
        }
    }
    // This keeps the test from passing with nothing checked if the catalogue describes almost no
    // standard.
    EXPECT_GE(described, 3);
}
