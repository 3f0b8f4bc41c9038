#include <gtest/gtest.h>

#include <memory>

#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_place_info.h"

// The clock module builds the port symbols of every PLL and clock-driver kind from the
// block types, placed or not.
TEST(CatalogueClockBlocks, EveryDefaultPartHasTheClockBlockTypesWithInputs) {
    const DEV_ELEMENT_ENUM kinds[] = {
        DEV_ELEMENT_CLKENA,         DEV_ELEMENT_CLKSELECT,          DEV_ELEMENT_CLKBURST,
        DEV_ELEMENT_FRACTIONAL_PLL, DEV_ELEMENT_PLL_RECONFIG,       DEV_ELEMENT_PLL_REFCLK_SELECT,
        DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_EXTCLK_OUTPUT, DEV_ELEMENT_PLL_LVDS_OUTPUT,
        DEV_ELEMENT_PLL_DPA_OUTPUT, DEV_ELEMENT_PLL_DLL_OUTPUT,
    };
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        std::unique_ptr<DEV_DEVICE> device(catalogue_build_default_device(family));
        const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
        for (DEV_ELEMENT_ENUM kind : kinds) {
            SCOPED_TRACE(kind);
            const DYGR_BLK_TYPE_INFO* type = place_info->get_block_type(kind);
            ASSERT_NE(type, nullptr);
            ASSERT_FALSE(type->get_physical_implementation_list().empty());
            int inputs = 0;
            for (const DYGR_BLK_PORT_INFO& port : type->get_physical_implementation_list()[0]->get_port_list())
                inputs += port.get_type() == DYGR_BLK_PORT_INFO::TYPE_INPUT && port.matches_wysiwyg_port();
            EXPECT_GT(inputs, 0);
        }
        EXPECT_EQ(place_info->get_block_type(DEV_ELEMENT_CLKENA)->get_physical_implementation_list()[0]->get_phys_impl(),
                  DEV_PHYS_IMPL_CLKENA_GCLK);
        // The low-cost family's counters take one PLL's VCO phases only.
        int vco_inputs = 0;
        for (const DYGR_BLK_PORT_INFO& port : place_info->get_block_type(DEV_ELEMENT_PLL_OUTPUT_COUNTER)
                                                  ->get_physical_implementation_list()[0]
                                                  ->get_port_list()) {
            vco_inputs += port.get_port_type_index() == DB_IPORT_VCOPH0 || port.get_port_type_index() == DB_IPORT_VCOPH1;
        }
        EXPECT_EQ(vco_inputs, family == DEV_FAMILY_MIRTEL ? 1 : 2);
    }
}
