#include <gtest/gtest.h>

#include <memory>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

// The DPA part's DPAs take their fast clocks (through the quadrant roots) and their phase
// clocks (through the heads of the DPA clock trees) from PLLs on the bottom and top edges
// away from the corners, never from side PLLs.
TEST(CatalogueLvdsClockTree, DpaClocksComeFromBottomAndTopPlls) {
    std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    const DYGR_ROUTE_INFO* route = die->get_route_info();
    const DYGR_PLACE_INFO* place = die->get_place_info();
    const struct {
        DEV_ELEMENT_ENUM element;
        bool heads_only;
    } trees[] = {
        {DEV_ELEMENT_LDC_GROUP_CLK_OUT, false},
        // A tree's later elements are fed by the one before.
        {DEV_ELEMENT_DPA_CLOCK_TREE_RE, true},
    };
    for (const auto& tree : trees) {
        SCOPED_TRACE(tree.element);
        int sources = 0;
        for (int i = 0; i < route->get_num_element(tree.element); ++i) {
            const DYGR_ROUTE_ELEMENT* root = route->get_route_element(route->get_global_id(tree.element, i));
            if (tree.heads_only && root->get_index() != 0) continue;
            for (DEV_GLOBAL_ID fanin : root->get_fanins()) {
                const DYGR_ROUTE_ELEMENT* source = route->get_route_element(fanin);
                ASSERT_NE(source, nullptr);
                ++sources;
                const bool bottom_top = source->get_y() == 0 || source->get_y() == place->get_ny() - 1;
                const bool inner = source->get_x() > 0 && source->get_x() < place->get_nx() - 1;
                EXPECT_TRUE(bottom_top && inner) << route->get_string_representation(fanin);
            }
        }
        EXPECT_GT(sources, 0);
    }
}
