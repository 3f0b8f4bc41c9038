// A periphery model built without the clock module leaves the clock types to the clock
// module that a later compile of the process makes.
#include <gtest/gtest.h>

#include <memory>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/design/design_builder.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_compile.h"
#include "tests/support/ftk_test_io_device.h"
#include "tests/support/ftk_test_io_pins.h"

TEST(FtkModuleIoRefclkSymbols, AModelWithoutTheClockModuleLetsALaterClockModuleConstruct) {
    {
        DESIGN_BUILDER b("refclk_symbols", DEV_FAMILY_TORVIK);
        ftk_test_add_input_pin(b, "clk_in");
        ftk_test_add_output_pin(b, "dout");
        FTK_TEST_IO_DEVICE_FIXTURE f(DEV_FAMILY_TORVIK, {}, b.take());
        f.compile().set_off("ftk_periphery_placement_module_clocks_enable");
        ASSERT_TRUE(f.refresh());
        ASSERT_NE(f.cell("clk_in~CLUSTER"), nullptr);
        EXPECT_TRUE(f.capture().internal_errors().empty());
    }
    FTK_TEST_IO_CLOCKS_FIXTURE later;
    ASSERT_NE(later.module, nullptr);
    EXPECT_EQ(later.module->GCLK.value().i, 5);
    EXPECT_EQ(later.module->QCLK.value().i, 3);
    EXPECT_TRUE(later.f.capture().internal_errors().empty());
}
