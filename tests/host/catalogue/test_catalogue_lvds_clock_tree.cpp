/*
 * Checks how a built device routes its serial-interface clocks and wires its I/O blocks. The first
 * test builds the DRL8L part and follows the fanins of each group clock output, and of the first
 * element of each DPA clock tree, back to their sources. It requires every source to lie on the
 * bottom or top row and off the first and last columns. The second test goes through three parts
 * and every I/O block in each. It compares the write-clock and load-enable fanins of any FIFO in
 * the block's input path with those of the block's own FIFO, using clt_port_bit to turn a block
 * port into a routing id. It then counts the pads that are differential outputs without a true
 * buffer.
 */
#include <gtest/gtest.h>

#include <memory>

#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/dev/dev_device.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_pad_info.h"
#include "host/dygr/dygr_blk_port_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

// The DPA part's DPAs take their fast clocks (through the quadrant roots) and their phase
// clocks (through the heads of the DPA clock trees) from PLLs on the bottom and top edges
// away from the corners, never from side PLLs.
TEST(CatalogueLvdsClockTree, DpaClocksComeFromBottomAndTopPlls) {
    // The device is owned by the unique_ptr, so it is freed when each test ends.
    std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*catalogue_find_part_by_name("DRL8L")));
    const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
    const DYGR_ROUTE_INFO* route = die->get_route_info();
    const DYGR_PLACE_INFO* place = die->get_place_info();
    // heads_only set means only the element with index 0 of each tree is checked.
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
        // Walks every element of this kind by its local index and maps each one to its global
        // routing id.
        for (int i = 0; i < route->get_num_element(tree.element); ++i) {
            const DYGR_ROUTE_ELEMENT* root = route->get_route_element(route->get_global_id(tree.element, i));
            // The later elements are skipped because their fanins are other elements of the same
            // tree, not PLLs.
            if (tree.heads_only && root->get_index() != 0) continue;
            for (DEV_GLOBAL_ID fanin : root->get_fanins()) {
                const DYGR_ROUTE_ELEMENT* source = route->get_route_element(fanin);
                ASSERT_NE(source, nullptr);
                ++sources;
                // For example, with ny of 20 only rows 0 and 19 count as bottom or top.
                const bool bottom_top = source->get_y() == 0 || source->get_y() == place->get_ny() - 1;
                // Excluding columns 0 and nx-1 keeps out the corners and the side edges. For
                // example, with nx of 30 the source's x must be 1 to 28.
                const bool inner = source->get_x() > 0 && source->get_x() < place->get_nx() - 1;
                // On failure the offending fanin is printed by name.
                EXPECT_TRUE(bottom_top && inner) << route->get_string_representation(fanin);
            }
        }
        // Without this check, a tree with no fanins at all would pass the loop above without
        // testing anything.
        EXPECT_GT(sources, 0);
    }
}

namespace {

// Scans the block's port list for the first port with the given direction and port type index. It
// returns the routing id of that port's element at the block's x, y and z, using the port's base
// index, or DEV_ILLEGAL_GLOBAL_ID when no port matches.
DEV_GLOBAL_ID clt_port_bit(const DYGR_DIE_INFO* die, DEV_GLOBAL_ID gid, DYGR_BLK_PORT_INFO::TYPE direction,
                           int port_type) {
    const DYGR_PLACE_BLOCK* block = die->get_place_info()->get_place_block(gid);
    for (const DYGR_BLK_PORT_INFO& port : block->get_phys_impl_info()->get_port_list())
        if (port.get_type() == direction && port.get_port_type_index() == port_type)
            return die->get_route_info()->get_global_id(port.get_element_enum(), block->get_x(), block->get_y(),
                                                         block->get_z(), port.get_element_base_index());
    return DEV_ILLEGAL_GLOBAL_ID;
}

}  // namespace

// A Mirtel channel FIFO under an input path takes its write clock and load enable from the
// bank tree elements that clock its I/O block's own FIFO; Dralen's input paths hold none,
// and on both families the pseudo-differential pair is a differential output without a
// true buffer.
TEST(CatalogueLvdsClockTree, MirtelInputPathsHoldATreeClockedFifo) {
    const struct {
        const char* part;
        size_t path_fifos;
    } cases[] = {{"MRT15A", 1}, {"DRL8A", 0}, {"DRL8L", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*catalogue_find_part_by_name(c.part)));
        const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
        const DYGR_PLACE_INFO* place = die->get_place_info();
        const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
        for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO); ++i) {
            const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, i);
            const DEV_GID_VECTOR own = hierarchy->get_child_blocks(io, DEV_ELEMENT_IR_FIFO_USERDES, false);
            const DEV_GID_VECTOR paths = hierarchy->get_child_blocks(io, DEV_ELEMENT_IO_INPUT_PATH, false);
            // These ASSERTs end the case before front() is called on an empty vector.
            ASSERT_EQ(own.size(), 1u);
            ASSERT_EQ(paths.size(), 1u);
            const DEV_GID_VECTOR in_path = hierarchy->get_child_blocks(paths.front(), DEV_ELEMENT_IR_FIFO_USERDES, false);
            ASSERT_EQ(in_path.size(), c.path_fifos);
            for (DEV_GLOBAL_ID fifo : in_path) {
                for (int port : {DB_IPORT_FIFO_WRITECLK, DB_IPORT_FIFO_LOADEN}) {
                    // theirs is the port on the FIFO in the input path, and ours is the same port
                    // on the I/O block's own FIFO.
                    const DEV_GLOBAL_ID theirs = clt_port_bit(die, fifo, DYGR_BLK_PORT_INFO::TYPE_INPUT, port);
                    const DEV_GLOBAL_ID ours = clt_port_bit(die, own.front(), DYGR_BLK_PORT_INFO::TYPE_INPUT, port);
                    ASSERT_NE(theirs, DEV_ILLEGAL_GLOBAL_ID);
                    // The list must be non-empty because two empty fanin lists would also compare
                    // equal below.
                    EXPECT_FALSE(die->get_route_info()->get_route_element(theirs)->get_fanins().empty()) << port;
                    EXPECT_EQ(die->get_route_info()->get_route_element(theirs)->get_fanins(),
                              die->get_route_info()->get_route_element(ours)->get_fanins())
                        << port;
                }
            }
        }
        int pseudo_outputs = 0;
        const DEV_PAD_INFO* pads = device->get_pad_info();
        for (int i = 0; i < pads->get_number_of_pads(); ++i) {
            const DEV_PAD* pad = pads->get_pad(i);
            // The validity check guards the first flag read, and the && stops there for pads
            // without the flag.
            if (pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_DIFF_OUT) && pad->get_bool_data(DEV_PAD_BOOL_IS_DIFF_OUT) &&
                !pad->get_bool_data(DEV_PAD_BOOL_HAS_TRUE_DIFF_OUT_BUFFER))
                ++pseudo_outputs;
        }
        // The count is over the whole device and must be exactly two for each part.
        EXPECT_EQ(pseudo_outputs, 2);
    }
}
