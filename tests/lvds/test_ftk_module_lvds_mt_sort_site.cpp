// The Mirtel candidate order of PLL groups classes a coordinate-less group location by
// the fractional PLL it holds, as the clock module's half groups need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/catalogue/catalogue_builder.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_module.h"

namespace {

class MT_SORT_SITE_PROBE : public FTK_MODULE_LVDS_MT {};

DEV_DEVICE* mt_sort_site_device() {
    CATALOGUE_PART part;
    part.family = DEV_FAMILY_DRALEN;
    part.part = DEV_PART_GENERIC;
    part.name = "mtsortsite";
    part.nx = 50;
    part.ny = 100;
    CATALOGUE_BUILDER b(part);
    b.add_block(b.add_phys_impl(DEV_ELEMENT_FRACTIONAL_PLL, DEV_PHYS_IMPL_DEFAULT, {}), 1, 2, 0);
    return b.finish();
}

FPP_LOCATION* mt_sort_site_location(FPP_DEVICE* device, const char* type, const char* name, int x, int y) {
    FPP_LOCATION* location = FPP_LOCATION::create(device);
    location->add_type(ftk_symbol(type));
    location->set_name(name);
    if (x >= 0) location->set_coordinates(x, y, 0);
    return location;
}

}  // namespace

// A half group without coordinates whose PLL sits on the bottom edge goes first, before
// a corner group and a side group; no group has more than one entry, so nothing is drawn.
TEST(FtkModuleLvdsMtSortSiteFresh, AHalfGroupIsClassedAtItsPll) {
    FTK_TEST_MODULE_FIXTURE fixture(DEV_FAMILY_DRALEN, {}, mt_sort_site_device(), nullptr);
    ASSERT_TRUE(fixture.refresh());
    MT_SORT_SITE_PROBE* p = new MT_SORT_SITE_PROBE();
    fixture.fpp_env()->add_module(p);
    FPP_CELL* group = FPP_CELL::create(fixture.design(), p);
    group->set_type(ftk_symbol("FFPLL_GROUP"));
    group->set_name("group");
    FPP_DEVICE* device = fixture.device();
    FPP_LOCATION* half = mt_sort_site_location(device, "FFPLL_GROUP", "half", -1, -1);
    FPP_LOCATION* half_pll_group = mt_sort_site_location(device, "F_PLL_GROUP", "half~f_pll_group", -1, -1);
    half->add_child(half_pll_group);
    half_pll_group->add_child(mt_sort_site_location(device, "FRACTIONAL_PLL", "half~pll", 20, 0));
    FPP_LOCATION* corner = mt_sort_site_location(device, "FFPLL_GROUP", "corner", 0, 0);
    FPP_LOCATION* side = mt_sort_site_location(device, "FFPLL_GROUP", "side", 0, 50);
    std::vector<FPP_LOCATION*> locations = {side, corner, half};
    p->sort_locations(group, locations);
    EXPECT_EQ(locations, (std::vector<FPP_LOCATION*>{half, corner, side}));
    EXPECT_TRUE(fixture.capture().internal_errors().empty());
}
