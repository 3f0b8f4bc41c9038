// The I/O manager's box of a bank, from the blocks of the bank's pads, and the pads'
// edge flags on the catalogue's default parts.
#include <gtest/gtest.h>

#include "host/dev/dev_device.h"
#include "host/dev/dev_die_info.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/fiomgr/fiomgr_io_manager.h"
#include "host/fsac/fsac_io_manager.h"
#include "tests/support/ftk_test_compile.h"

namespace {

struct BOX_CASE {
    DEV_FAMILY_ENUM family;
    int bank;
    int x0, y0, x1, y1;
};

// Banks run up the left edge and then up the right one, six rows each.
const BOX_CASE s_cases[] = {
    {DEV_FAMILY_TORVIK, 0, 0, 1, 0, 6},   {DEV_FAMILY_TORVIK, 2, 0, 13, 0, 18}, {DEV_FAMILY_TORVIK, 3, 7, 1, 7, 6},
    {DEV_FAMILY_DRALEN, 3, 6, 7, 6, 12},  {DEV_FAMILY_MIRTEL, 1, 0, 7, 0, 12},
    {DEV_FAMILY_MIRTEL, 4, -1, -1, -1, -1},  // no such bank
};

TEST(FiomgrBankBoxes, BoxesOfThePadsBlocks) {
    for (const BOX_CASE& c : s_cases) {
        SCOPED_TRACE(testing::Message() << c.family << " bank " << c.bank);
        FTK_TEST_COMPILE compile(c.family);
        FSAC_IO_MANAGER::create_manager(compile.setup());
        const FIOMGR_IO_MANAGER* manager = FIOMGR_IO_MANAGER::get_manager();
        EXPECT_EQ(manager->get_xmin(c.bank), c.x0);
        EXPECT_EQ(manager->get_ymin(c.bank), c.y0);
        EXPECT_EQ(manager->get_xmax(c.bank), c.x1);
        EXPECT_EQ(manager->get_ymax(c.bank), c.y1);
        FSAC_IO_MANAGER::destroy_manager();
    }
}

// Every pad says which edges it lies on: the default parts have pads on the left and
// right edges only.
TEST(FiomgrBankBoxes, PadsKnowTheirEdge) {
    FTK_TEST_COMPILE compile(DEV_FAMILY_DRALEN);
    const DEV_DEVICE* device = compile.device();
    const DEV_PAD_INFO* pads = device->get_pad_info();
    const DYGR_PLACE_INFO* place = device->get_die_info()->get_dygr_die_info()->get_place_info();
    for (int i = 0; i < pads->get_number_of_pads(); ++i) {
        const DEV_PAD* pad = pads->get_pad(i);
        const int x = place->get_place_block(pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID))->get_x();
        for (DEV_PAD_BOOL_DATA_ENUM key : {DEV_PAD_BOOL_IS_ON_TOP_EDGE, DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE,
                                           DEV_PAD_BOOL_IS_ON_LEFT_EDGE, DEV_PAD_BOOL_IS_ON_RIGHT_EDGE})
            ASSERT_TRUE(pad->is_valid_bool_enum(key));
        EXPECT_FALSE(pad->get_bool_data(DEV_PAD_BOOL_IS_ON_TOP_EDGE));
        EXPECT_FALSE(pad->get_bool_data(DEV_PAD_BOOL_IS_ON_BOTTOM_EDGE));
        EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_ON_LEFT_EDGE), x == 0);
        EXPECT_EQ(pad->get_bool_data(DEV_PAD_BOOL_IS_ON_RIGHT_EDGE), x == place->get_nx() - 1);
        EXPECT_NE(x == 0, x == place->get_nx() - 1);
    }
}

}  // namespace
