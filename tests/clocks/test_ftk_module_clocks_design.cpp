#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fitter/ftk/clocks/ftk_clocks_util.h"
#include "fitter/ftk/clocks/ftk_module_clocks.h"
#include "host/cut/cut_clkbuf_util.h"
#include "host/design/design_builder.h"
#include "host/fitcc/fitcc_design.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fitcc/fmain_location_constraint.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/hdb/hdb_instance_name.h"
#include "host/hdb/hdb_option.h"
#include "tests/support/ftk_test_capture.h"
#include "tests/support/ftk_test_clock_device.h"

namespace {

using CLOCK_FIXTURE = FTK_TEST_CLOCK_MODULE_FIXTURE;

// Clock-driver cells and clock-driver locations of one module.
struct TYPES {
    TYPES() : m(f.create()), design(&device) {}

    FPP_CELL* cell(FPP_SYMBOL type, const std::string& name, const std::vector<FPP_SYMBOL>& requirements) {
        FPP_CELL* c = FPP_CELL::create(&design, m);
        c->set_type(type);
        c->set_name(name);
        for (const FPP_SYMBOL& requirement : requirements) c->add_requirement(FPP_REQUIREMENT(requirement, FPP_NULL, 1, 0));
        return c;
    }
    FPP_LOCATION* location(FPP_SYMBOL type, const std::string& name, const std::vector<FPP_SYMBOL>& resources) {
        FPP_LOCATION* l = FPP_LOCATION::create(&device);
        l->add_type(type);
        l->set_name(name);
        for (const FPP_SYMBOL& resource : resources)
            l->add_resource(FPP_RESOURCE::create_constant(resource, FPP_NULL, 1), true);
        return l;
    }

    CLOCK_FIXTURE f;
    FTK_MODULE_CLOCKS* m;
    FPP_DEVICE device;
    FPP_DESIGN design;
};

}  // namespace

TEST(FtkModuleClocksTypes, CellsTakeTheTypesTheirRequirementsLeave) {
    TYPES t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        const char* name;
        std::vector<FPP_SYMBOL> requirements;
        FPP_SYMBOL largest;
        FPP_SYMBOL smallest;
        FPP_SYMBOL smallest_physical;
        FPP_SYMBOL type;
    };
    const CASE cases[] = {
        {"open", {}, m->GCLK, m->FAKECLK, m->PCLK, m->AUTOCLK},
        {"no gclk or sideclk", {m->NOT_GCLK, m->NOT_SIDECLK}, m->QCLK, m->FAKECLK, m->PCLK, m->AUTOCLK},
        {"physical qclk", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_PCLK, m->PHYSICAL_CLKENA}, m->QCLK, m->QCLK, m->QCLK,
         m->QCLK},
        {"fake", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK}, m->FAKECLK, m->FAKECLK, FPP_NULL,
         m->FAKECLK},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const FPP_CELL* cell = t.cell(m->CLKMUX_GROUP, c.name, c.requirements);
        EXPECT_EQ(m->get_largest_possible_clock_type(cell, false), c.largest);
        EXPECT_EQ(m->get_smallest_possible_clock_type(cell, false), c.smallest);
        if (c.smallest_physical != FPP_NULL) {
            EXPECT_EQ(m->get_smallest_possible_clock_type(cell, true), c.smallest_physical);
        }
        EXPECT_EQ(m->get_clock_type_of_cell(cell), c.type);
        EXPECT_EQ(m->is_auto_clk_cell(cell), !cell->has_requirement(m->PHYSICAL_CLKENA));
    }

    // A driver forbidden every type has none.
    const FPP_CELL* none = t.cell(m->CLKMUX_GROUP, "none",
                                  {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_of_cell(none), "Did not find clock type for cell none");
    FTK_EXPECT_INTERNAL_ERROR(m->get_largest_possible_clock_type(none, false), "max_clock_type != FPP_NULL");
    FTK_EXPECT_INTERNAL_ERROR(m->get_smallest_possible_clock_type(none, true), "min_clock_type != FPP_NULL");
    const FPP_CELL* fake = t.cell(m->CLKMUX_GROUP, "fake2", {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK});
    FTK_EXPECT_INTERNAL_ERROR(m->get_largest_possible_clock_type(fake, true), "max_clock_type != FPP_NULL");

    // Clock-region cells are automatic only with the marker.
    EXPECT_TRUE(m->is_auto_clk_cell(t.cell(m->CLK_REGION, "auto region", {m->AUTOCLK})));
    EXPECT_FALSE(m->is_auto_clk_cell(t.cell(m->CLK_REGION, "region", {})));
    EXPECT_FALSE(m->is_auto_clk_cell(t.cell(m->CLKENA, "clkena", {})));
    EXPECT_EQ(m->get_clock_type_of_cell(t.cell(m->CLK_REGION, "qclk region", {m->NOT_GCLK, m->NOT_SIDECLK})),
              m->AUTOCLK);
    const FPP_CELL* clkena = t.cell(m->CLKENA, "buffer", {});
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_of_cell(clkena),
                              "cell->type() == CLKMUX_GROUP || cell->type() == CLK_REGION");
    FTK_EXPECT_INTERNAL_ERROR(m->get_largest_possible_clock_type(clkena, false),
                              "clkmux_group->type() == CLKMUX_GROUP");
}

TEST(FtkModuleClocksTypes, LocationsProvideTheWidestTypeTheirResourcesLeave) {
    TYPES t;
    FTK_MODULE_CLOCKS* m = t.m;
    struct CASE {
        const char* name;
        FPP_SYMBOL own_type;
        std::vector<FPP_SYMBOL> resources;
        FPP_SYMBOL type;
        CDB_CLKBUF_CLOCK_TYPE_ENUM clkbuf_type;
    };
    const CASE cases[] = {
        {"gclk", FPP_NULL, {m->PHYSICAL_CLKENA}, m->GCLK, CDB_CLKBUF_CLOCK_TYPE_GLOBAL},
        {"no gclk or qclk", FPP_NULL, {m->NOT_GCLK, m->NOT_QCLK}, m->SIDECLK, CDB_CLKBUF_CLOCK_TYPE_DUAL_REGIONAL},
        // The location steps give a driver every other type's forbidding resource.
        {"qclk driver", m->QCLK, {}, m->QCLK, CDB_CLKBUF_CLOCK_TYPE_REGIONAL},
        {"pclk driver", m->PCLK, {}, m->PCLK, CDB_CLKBUF_CLOCK_TYPE_PERIPHERY},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        FPP_LOCATION* location = t.location(m->CLKMUX_GROUP, c.name, c.resources);
        if (c.own_type != FPP_NULL) m->add_clkmux_resources_for_clock_type(location, c.own_type);
        EXPECT_EQ(m->get_clock_type_of_location(location), c.type);
        EXPECT_EQ(m->get_clock_type_enum_of_location(location), c.clkbuf_type);
        EXPECT_TRUE(m->is_location_of_clock_type(location, c.type));
    }

    FPP_LOCATION* fake = t.location(m->CLKMUX_GROUP, "fake", {});
    m->add_clkmux_resources_for_clock_type(fake, m->FAKECLK);
    EXPECT_EQ(m->get_clock_type_of_location(fake), m->FAKECLK);
    EXPECT_FALSE(m->is_location_of_clock_type(fake, m->PCLK));
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_enum_of_location(fake), "Unknown clock type for location fake");

    FPP_LOCATION* none = t.location(m->CLK_REGION, "none",
                                    {m->NOT_GCLK, m->NOT_SIDECLK, m->NOT_QCLK, m->NOT_PCLK, m->PHYSICAL_CLKENA});
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_of_location(none), "Unknown clock type for location none");
    FTK_EXPECT_INTERNAL_ERROR(m->get_clock_type_enum_of_location(none), "location->has_type(CLKMUX_GROUP)");
    FPP_LOCATION* other = t.location(m->CLKENA, "other", {});
    FTK_EXPECT_INTERNAL_ERROR(m->is_location_of_clock_type(other, m->GCLK),
                              "location->has_type(CLKMUX_GROUP) || location->has_type(CLK_REGION)");
}

TEST(FtkModuleClocksTypes, OnlyTheMinimumComparesTypesByValue) {
    TYPES t;
    FTK_MODULE_CLOCKS* m = t.m;
    EXPECT_EQ(ftk_clocks_min_clock_type(m->GCLK, m->QCLK), m->QCLK);
    EXPECT_EQ(ftk_clocks_min_clock_type(m->PCLK, m->SIDECLK), m->PCLK);
    // On equal width the second argument wins.
    const FPP_SYMBOL same_width = FPP_SYMBOL::create("SAME_WIDTH_AS_QCLK", m->QCLK.value().i);
    EXPECT_EQ(ftk_clocks_min_clock_type(m->QCLK, same_width), same_width);
    EXPECT_EQ(ftk_clocks_min_clock_type(same_width, m->QCLK), m->QCLK);
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_min_clock_type(m->AUTOCLK, m->QCLK), "clock_type1.value().i != 0");
    FTK_EXPECT_INTERNAL_ERROR(ftk_clocks_min_clock_type(m->QCLK, m->AUTOCLK), "clock_type2.value().i != 0");
    EXPECT_TRUE(m->is_own_atom_cell_type(m->CLKENA));
    EXPECT_TRUE(m->is_own_atom_cell_type(m->FRACTIONAL_PLL));
    EXPECT_TRUE(m->is_own_atom_cell_type(m->HSSI_REFCLK_DIVIDER));
    EXPECT_FALSE(m->is_own_atom_cell_type(m->IO_INPUT_BUFFER));
    EXPECT_FALSE(m->is_own_atom_cell_type(m->CLKMUX_GROUP));
}
