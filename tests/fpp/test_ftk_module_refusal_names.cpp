/*
 * Checks that a placement refusal posted without a message of its own is reported under the name
 * of the module that refused. The check covers several module and family pairs. Each case builds a
 * fixture on the family's default catalogue device and creates the module through a factory that
 * takes the family. It then records a silent refusal for a fresh cell in an FPP_PLACE_ERRORS,
 * posts it, and reads the captured message records back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "fitter/ftk/hssi/ftk_module_hssi.h"
#include "fitter/ftk/io/ftk_module_io.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_place_errors.h"
#include "tests/support/ftk_test_module.h"

namespace {

// These adapters give the io and clocks factories, which take no family, the same signature as the
// hssi and lvds ones, so every case can share one function-pointer field.
FPP_MODULE* refusal_io_module(DEV_FAMILY_ENUM) { return ftk_create_io_module(); }
FPP_MODULE* refusal_clocks_module(DEV_FAMILY_ENUM) { return ftk_create_clocks_module(); }
FPP_MODULE* refusal_hssi_module(DEV_FAMILY_ENUM family) { return ftk_create_hssi_module(family); }
FPP_MODULE* refusal_lvds_module(DEV_FAMILY_ENUM family) { return ftk_create_lvds_module(family); }

}  // namespace

// A callback that refuses a cell every location without a message of its own leaves
// the placer to say which module refused: each family's module answers with its name.
TEST(FtkModuleRefusalNames, ASilentRefusalNamesTheRefusingModule) {
    const struct {
        DEV_FAMILY_ENUM family;
        FPP_MODULE* (*make)(DEV_FAMILY_ENUM);
        const char* name;
    } cases[] = {
        {DEV_FAMILY_TORVIK, refusal_io_module, "FTK_MODULE_IO"},
        {DEV_FAMILY_DRALEN, refusal_io_module, "FTK_MODULE_IO"},
        {DEV_FAMILY_TORVIK, refusal_clocks_module, "FTK_MODULE_CLOCKS"},
        {DEV_FAMILY_TORVIK, refusal_lvds_module, "FTK_MODULE_LVDS"},
        {DEV_FAMILY_DRALEN, refusal_lvds_module, "FTK_MODULE_LVDS_DR"},
        {DEV_FAMILY_MIRTEL, refusal_lvds_module, "FTK_MODULE_LVDS_MT"},
        {DEV_FAMILY_TORVIK, refusal_hssi_module, "FTK_MODULE_HSSI"},
        {DEV_FAMILY_DRALEN, refusal_hssi_module, "FTK_MODULE_HSSI_DR"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case keeps each case's captured records apart, which the exactly-one
        // count below relies on.
        FTK_TEST_MODULE_FIXTURE f(c.family, FTK_TEST_MODULE_DESC{}, catalogue_build_default_device(c.family), nullptr);
        ASSERT_TRUE(f.refresh());
        std::unique_ptr<FPP_MODULE> module(c.make(c.family));
        ASSERT_NE(module, nullptr);
        // The cell is named so that its name can be checked inside the reported text.
        FPP_CELL* cell = FPP_CELL::create(f.design(), nullptr);
        cell->set_name("refused_cell");
        {
            // The block ends the errors object's lifetime before the capture is read; the refusal
            // passes a null message, so the wording is left to the placer.
            FPP_PLACE_ERRORS errors;
            errors.module_refused(cell, module.get(), nullptr);
            errors.post(cell, {module.get()});
        }
        // Only records with the number filtered on count, and exactly one must match; on failure
        // every captured text is printed to show what was reported instead.
        const std::vector<MSG_RECORD> refusals = f.capture().records_with_number(172001);
        ASSERT_EQ(refusals.size(), 1u) << ::testing::PrintToString(f.capture().texts());
        EXPECT_EQ(refusals[0].text,
                  std::string("Cannot place refused_cell: module ") + c.name + " refused every location offered to it");
    }
}
