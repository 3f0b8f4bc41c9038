// The placement grid: GIDs of blocks, the block hierarchy, block ports, clock regions
// and the die's per-GID answers, on the catalogue's default parts.
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "host/catalogue/catalogue_default_part.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"

namespace {

// Builds a default device and keeps pointers into its die. Members are initialised in declaration
// order and device is declared first, so each later pointer is taken from a device that already
// exists.
struct DIE_FIXTURE {
    explicit DIE_FIXTURE(DEV_FAMILY_ENUM family, int size = 1)
        : device(catalogue_build_default_device(family, size)),
          die(device->get_die_info()->get_dygr_die_info()),
          place(die->get_place_info()),
          route(die->get_route_info()),
          hierarchy(place->get_hierarchy_info()) {}

    // Owns the device. The four pointers below point into it and stay usable only while the
    // fixture lives.
    std::unique_ptr<DEV_DEVICE> device;
    DYGR_DIE_INFO* die;
    DYGR_PLACE_INFO* place;
    DYGR_ROUTE_INFO* route;
    DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy;
};

TEST(DygrPlace, BlockGlobalIdsAreDenseBelowTwoToThe31AndFoundByIndexAndPosition) {
    DIE_FIXTURE f(DEV_FAMILY_TORVIK);
    ASSERT_TRUE(f.place->is_data_loaded());
    // Block GIDs run densely from 0 to get_num_blocks() - 1. Each one has a block and is enabled
    // on the die.
    for (int i = 0; i < f.place->get_num_blocks(); ++i) {
        const DEV_GLOBAL_ID gid = static_cast<DEV_GLOBAL_ID>(i);
        const DYGR_PLACE_BLOCK* block = f.place->get_place_block(gid);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(dev_is_block_global_id(gid));
        EXPECT_EQ(block->get_global_id(), gid);
        // The element type and the x, y, z position of any block give its GID back.
        EXPECT_EQ(f.place->get_global_id(block->get_element_enum(), block->get_x(), block->get_y(), block->get_z()),
                  gid);
        EXPECT_TRUE(f.die->is_global_id_enabled(gid));
    }
    for (DEV_ELEMENT_ENUM element : f.place->get_block_element_enums()) {
        for (int i = 0; i < f.place->get_num_element(element); ++i) {
            EXPECT_EQ(f.place->get_place_block(f.place->get_global_id(element, i))->get_element_enum(), element);
        }
        // For each type the nth block is found for n below the count. An index equal to the count
        // gives the illegal GID.
        EXPECT_EQ(f.place->get_global_id(element, f.place->get_num_element(element)), DEV_ILLEGAL_GLOBAL_ID);
    }
    const DEV_GLOBAL_ID past_the_end = static_cast<DEV_GLOBAL_ID>(f.place->get_num_blocks());
    EXPECT_EQ(f.place->get_place_block(past_the_end), nullptr);
    EXPECT_EQ(f.place->get_place_block(DEV_ILLEGAL_GLOBAL_ID), nullptr);
    // There is no LAB at the corner position (0, 0, 0).
    EXPECT_EQ(f.place->get_global_id(DEV_ELEMENT_LAB, 0, 0, 0), DEV_ILLEGAL_GLOBAL_ID);
    // Without a type, the first block at the position: a composite before its children.
    const DYGR_PLACE_BLOCK* io = f.place->get_place_block(f.place->get_global_id(DEV_ELEMENT_IO, 0));
    // DEV_ELEMENT_INVALID means any type, and the answer is the first block at the position, here
    // the composite IO block.
    EXPECT_EQ(f.place->get_global_id(DEV_ELEMENT_INVALID, io->get_x(), io->get_y(), io->get_z()), io->get_global_id());
    EXPECT_EQ(f.place->get_global_id(DEV_ELEMENT_INVALID, -1, 0, 0), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(f.place->get_num_element(DEV_ELEMENT_HLE), 0);
    // A GID past the last block is not enabled.
    EXPECT_FALSE(f.die->is_global_id_enabled(past_the_end));
    // The blocks at each position, in GID order, list every block once.
    size_t listed = 0;
    for (int x = 0; x < f.place->get_nx(); ++x) {
        for (int y = 0; y < f.place->get_ny(); ++y) {
            const DEV_GID_VECTOR at = f.place->get_global_ids_at(x, y);
            // The GIDs at a tile come in ascending order, and each one reports that tile's x and
            // y.
            EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
            for (DEV_GLOBAL_ID gid : at) {
                EXPECT_EQ(f.place->get_place_block(gid)->get_x(), x);
                EXPECT_EQ(f.place->get_place_block(gid)->get_y(), y);
            }
            listed += at.size();
        }
    }
    // The per-tile lists add up to the block count, so with the position checks above each block
    // is listed exactly once.
    EXPECT_EQ(listed, static_cast<size_t>(f.place->get_num_blocks()));
    EXPECT_TRUE(f.place->get_global_ids_at(-1, 0).empty());
    // Tiles outside the grid, on either side, give empty lists.
    EXPECT_TRUE(f.place->get_global_ids_at(f.place->get_nx(), 0).empty());
}

TEST(DygrPlace, CompositeIoBlocksHoldTheirChildrenInSiblingOrder) {
    DIE_FIXTURE f(DEV_FAMILY_MIRTEL);
    const DEV_GLOBAL_ID io = f.place->get_global_id(DEV_ELEMENT_IO, 0, 1, 1);
    ASSERT_NE(io, DEV_ILLEGAL_GLOBAL_ID);
    // The composite IO block is at the top of the hierarchy and has no parent.
    EXPECT_EQ(f.hierarchy->get_parent(io), DEV_ILLEGAL_GLOBAL_ID);
    // Each block's element, and its children's elements for the paths.
    auto children_of = [&](DEV_GLOBAL_ID parent) {
        std::vector<DEV_ELEMENT_ENUM> children;
        // Walks the first-child and next-sibling chain, checking that each child's parent is the
        // block being walked.
        for (DEV_GLOBAL_ID c = f.hierarchy->get_first_child(parent); c != DEV_ILLEGAL_GLOBAL_ID;
             c = f.hierarchy->get_next_sibling(c)) {
            EXPECT_EQ(f.hierarchy->get_parent(c), parent);
            children.push_back(f.place->get_place_block(c)->get_element_enum());
        }
        return children;
    };
    EXPECT_EQ(children_of(io), (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_IO_PAD, DEV_ELEMENT_IO_INPUT_BUFFER,
                                                             DEV_ELEMENT_IO_OUTPUT_BUFFER, DEV_ELEMENT_IO_INPUT_PATH,
                                                             DEV_ELEMENT_IO_OUTPUT_PATH, DEV_ELEMENT_IO_OE_PATH,
                                                             DEV_ELEMENT_IR_FIFO_USERDES}));
    // With DEV_ELEMENT_INVALID, every child is returned in sibling order. So paths[0] is the pad,
    // a leaf, and paths[3], [4] and [5] are the input, output and OE paths.
    const DEV_GID_VECTOR paths = f.hierarchy->get_child_blocks(io, DEV_ELEMENT_INVALID, false);
    EXPECT_EQ(f.hierarchy->get_first_child(paths[0]), DEV_ILLEGAL_GLOBAL_ID);
    // Last, the Mirtel channel FIFO of the input path.
    EXPECT_EQ(children_of(paths[3]),
              (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_DDIO_IN, DEV_ELEMENT_INPUT_PHASE_ALIGNMENT,
                                             DEV_ELEMENT_INPUT_PHASE_ALIGNMENT, DEV_ELEMENT_READ_FIFO,
                                             DEV_ELEMENT_DELAY_CHAIN, DEV_ELEMENT_IO_CLOCK_DIVIDER,
                                             DEV_ELEMENT_IR_FIFO_USERDES}));
    // Last, the output path's low and high half-rate DDIO outputs.
    EXPECT_EQ(children_of(paths[4]),
              (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_DDIO_OUT, DEV_ELEMENT_OUTPUT_ALIGNMENT, DEV_ELEMENT_FF,
                                             DEV_ELEMENT_MP_DDIO_OUT, DEV_ELEMENT_DDIO_OUT, DEV_ELEMENT_DDIO_OUT}));
    EXPECT_EQ(children_of(paths[5]),
              (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_MP_DDIO_OE, DEV_ELEMENT_FF, DEV_ELEMENT_DUTY_CYCLE_ADJUSTMENT}));
    const DEV_GLOBAL_ID pad = f.place->get_global_id(DEV_ELEMENT_IO_PAD, 0, 1, 1);
    // find_parent searches only the ancestors, never the block itself, and gives the illegal GID
    // when no ancestor has the type.
    EXPECT_EQ(f.hierarchy->find_parent(pad, DEV_ELEMENT_IO), io);
    EXPECT_EQ(f.hierarchy->find_parent(io, DEV_ELEMENT_IO), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(f.hierarchy->find_parent(pad, DEV_ELEMENT_F_PLL_GROUP), DEV_ILLEGAL_GLOBAL_ID);
    // A type filter keeps only the children of that type; here that is just the pad.
    EXPECT_EQ(f.hierarchy->get_child_blocks(io, DEV_ELEMENT_IO_PAD, false), DEV_GID_VECTOR{pad});

    // The PLL group: its one half group with the PLL, its reference-clock selector,
    // reconfiguration block and DPA output, then its counters by sub-location and the
    // other outputs.
    const DEV_GLOBAL_ID group = f.place->get_global_id(DEV_ELEMENT_FFPLL_GROUP, 0);
    const DEV_GID_VECTOR counters = f.hierarchy->get_child_blocks(group, DEV_ELEMENT_PLL_OUTPUT_COUNTER, false);
    ASSERT_EQ(counters.size(), 2u);
    // The two output counters sit at consecutive sub-locations.
    EXPECT_EQ(f.place->get_place_block(counters[1])->get_z(), f.place->get_place_block(counters[0])->get_z() + 1);
    std::vector<DEV_ELEMENT_ENUM> group_children;
    for (DEV_GLOBAL_ID c : f.hierarchy->get_child_blocks(group, DEV_ELEMENT_INVALID, false))
        group_children.push_back(f.place->get_place_block(c)->get_element_enum());
    EXPECT_EQ(group_children,
              (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_F_PLL_GROUP, DEV_ELEMENT_PLL_OUTPUT_COUNTER,
                                             DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_EXTCLK_OUTPUT,
                                             DEV_ELEMENT_PLL_LVDS_OUTPUT, DEV_ELEMENT_PLL_DLL_OUTPUT}));
    // The half group is F_PLL_GROUP number 0, the first child of the full group.
    const DEV_GLOBAL_ID half = f.place->get_global_id(DEV_ELEMENT_F_PLL_GROUP, 0);
    std::vector<DEV_ELEMENT_ENUM> half_children;
    for (DEV_GLOBAL_ID c : f.hierarchy->get_child_blocks(half, DEV_ELEMENT_INVALID, false))
        half_children.push_back(f.place->get_place_block(c)->get_element_enum());
    EXPECT_EQ(half_children, (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_FRACTIONAL_PLL, DEV_ELEMENT_PLL_REFCLK_SELECT,
                                                            DEV_ELEMENT_PLL_RECONFIG, DEV_ELEMENT_PLL_DPA_OUTPUT}));
    // The full PLL group is described as a composite, like the IO block.
    EXPECT_TRUE(f.die->get_element_desc(group)->get_bool_data(DEV_ELEMENT_DESC_BOOL_IS_COMPOSITE));
}

// A routing element entering a clock or PLL block names it: the block is the first one
// at its position, and on every family each such kind is there.
TEST(DygrPlace, ClockAndPllBlocksHavePositionsOfTheirOwn) {
    const DEV_ELEMENT_ENUM kinds[] = {DEV_ELEMENT_CLKENA,          DEV_ELEMENT_FRACTIONAL_PLL,
                                      DEV_ELEMENT_PLL_REFCLK_SELECT, DEV_ELEMENT_PLL_OUTPUT_COUNTER,
                                      DEV_ELEMENT_PLL_EXTCLK_OUTPUT, DEV_ELEMENT_PLL_LVDS_OUTPUT,
                                      DEV_ELEMENT_PLL_DLL_OUTPUT,    DEV_ELEMENT_HSSI_REFCLK_DIVIDER,
                                      DEV_ELEMENT_DDIO_IN};
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DIE_FIXTURE f(family);
        for (DEV_ELEMENT_ENUM kind : kinds) {
            SCOPED_TRACE(dev_element_debug_name(kind));
            ASSERT_GT(f.place->get_num_element(kind), 0);
            for (int i = 0; i < f.place->get_num_element(kind); ++i) {
                const DEV_GLOBAL_ID gid = f.place->get_global_id(kind, i);
                const DYGR_PLACE_BLOCK* block = f.place->get_place_block(gid);
                // An untyped lookup at each block's own position must return that block, which
                // holds only if it is the first block there.
                EXPECT_EQ(f.place->get_global_id(DEV_ELEMENT_INVALID, block->get_x(), block->get_y(), block->get_z()),
                          gid);
            }
        }
    }
}

TEST(DygrPlace, BlockPortBitsAreRoutingElementsAtTheBlock) {
    DIE_FIXTURE f(DEV_FAMILY_TORVIK);
    const DEV_GLOBAL_ID lab = f.place->get_global_id(DEV_ELEMENT_LAB, 1, 3, 0);
    const DYGR_PLACE_BLOCK* block = f.place->get_place_block(lab);
    ASSERT_NE(block, nullptr);
    const DYGR_PHYS_IMPL_INFO* impl = block->get_phys_impl_info();
    ASSERT_NE(impl, nullptr);
    EXPECT_EQ(impl->get_phys_impl(), DEV_PHYS_IMPL_LAB);
    int routed_bits = 0;
    for (const DYGR_BLK_PORT_INFO& port : impl->get_port_list()) {
        ASSERT_NE(port.get_element_enum(), DEV_ELEMENT_INVALID);
        EXPECT_EQ(port.get_route_type(0), DEV_ROUTE_TYPE_NORMAL);
        for (int bit = 0; bit < port.get_bus_width(); ++bit) {
            // Bit b of a port is the routing element of the port's type at the block's own x, y,
            // z, with index base plus b.
            const DEV_GLOBAL_ID re = f.route->get_global_id(port.get_element_enum(), block->get_x(), block->get_y(),
                                                            block->get_z(), port.get_element_base_index() + bit);
            const DYGR_ROUTE_ELEMENT* element = f.route->get_route_element(re);
            ASSERT_NE(element, nullptr);
            // The element has zero length, since it is attached at the block.
            EXPECT_EQ(element->get_length(), 0);
            ++routed_bits;
        }
    }
    // Twelve routed bits in total across the LAB's ports.
    EXPECT_EQ(routed_bits, 2 + 2 + 4 + 2 + 2);
    // Inputs b of the LAB: two bits from index 2 of the LAB input elements.
    const DYGR_BLK_PORT_INFO& datab = impl->get_port_list()[1];
    EXPECT_EQ(datab.get_type(), DYGR_BLK_PORT_INFO::TYPE_INPUT);
    EXPECT_EQ(datab.get_port_type_index(), DB_IPORT_DATAB);
    EXPECT_EQ(datab.get_element_enum(), DEV_ELEMENT_LAB_DATA_IN);
    // datab uses LAB_DATA_IN indices 2 and 3, after the two bits of the port before it.
    EXPECT_EQ(datab.get_element_base_index(), 2);
    EXPECT_EQ(datab.get_identifier(), "datab");
    // A port without routing has no element and no route type.
    const DYGR_PLACE_BLOCK* pll_counter =
        f.place->get_place_block(f.place->get_global_id(DEV_ELEMENT_PLL_OUTPUT_COUNTER, 0));
    // Port 0 of the counter has no routing element and route type NONE.
    const DYGR_BLK_PORT_INFO& vco = pll_counter->get_phys_impl_info()->get_port_list()[0];
    EXPECT_EQ(vco.get_element_enum(), DEV_ELEMENT_INVALID);
    EXPECT_EQ(vco.get_route_type(0), DEV_ROUTE_TYPE_NONE);
}

TEST(DygrPlace, LabsAndMemoryLabsAreImplementationsOfOneBlockType) {
    DIE_FIXTURE f(DEV_FAMILY_TORVIK);
    const DYGR_BLK_TYPE_INFO* type = f.place->get_block_type(DEV_ELEMENT_LAB);
    ASSERT_NE(type, nullptr);
    // LAB and MLAB are two implementations of the one LAB block type, with distinct ids.
    const DYGR_PHYS_IMPL_INFO_VECTOR& impls = type->get_physical_implementation_list();
    ASSERT_EQ(impls.size(), 2u);
    EXPECT_EQ(impls[0]->get_phys_impl(), DEV_PHYS_IMPL_LAB);
    EXPECT_EQ(impls[1]->get_phys_impl(), DEV_PHYS_IMPL_MLAB);
    EXPECT_NE(impls[0]->get_id(), impls[1]->get_id());
    // The second LAB column holds the memory LABs.
    EXPECT_EQ(f.place->get_place_block(f.place->get_global_id(DEV_ELEMENT_LAB, 1, 1, 0))->get_phys_impl_info(),
              impls[0]);
    EXPECT_EQ(f.place->get_place_block(f.place->get_global_id(DEV_ELEMENT_LAB, 2, 1, 0))->get_phys_impl_info(),
              impls[1]);
    // A type with no blocks has no block-type info.
    EXPECT_EQ(f.place->get_block_type(DEV_ELEMENT_HLE), nullptr);
}

TEST(DygrPlace, DieNamesLocationsAndDataByGid) {
    DIE_FIXTURE f(DEV_FAMILY_DRALEN);
    const DEV_GLOBAL_ID lab = f.place->get_global_id(DEV_ELEMENT_LAB, 2, 4, 0);
    // A block name gives type, X, Y and S for the sub-location. A routing element's name adds Z
    // and its index I.
    EXPECT_EQ(f.die->get_name(lab), "LAB:X2Y4S0");
    const DEV_GLOBAL_ID wire = f.route->get_global_id(DEV_ELEMENT_CORE_H_WIRE, 2, 4, 0, 0);
    EXPECT_EQ(f.die->get_name(wire), "H:X2Y4Z0I0");
    // The illegal GID gets an empty name, a false location and a null description.
    EXPECT_EQ(f.die->get_name(DEV_ILLEGAL_GLOBAL_ID), "");
    DEV_LOCATION location;
    ASSERT_TRUE(f.die->get_location(wire, location));
    EXPECT_EQ(location[DEV_LOCATION_X], 2);
    EXPECT_EQ(location[DEV_LOCATION_Y], 4);
    EXPECT_EQ(location[DEV_LOCATION_SUB_LOCATION], 0);
    EXPECT_FALSE(f.die->get_location(DEV_ILLEGAL_GLOBAL_ID, location));
    EXPECT_EQ(f.die->get_element_desc(wire)->get_element_enum(), DEV_ELEMENT_CORE_H_WIRE);
    EXPECT_EQ(f.die->get_element_desc(DEV_ILLEGAL_GLOBAL_ID), nullptr);

    // Each I/O block knows its bank; other blocks have no bank datum.
    const DEV_PAD* last_pad = f.device->get_pad_info()->get_pad(f.device->get_pad_info()->get_number_of_pads() - 1);
    // The last pad's parent is its composite IO block, and the die reports that block's bank as
    // the pad's bank.
    const DEV_GLOBAL_ID io =
        f.hierarchy->get_parent(static_cast<DEV_GLOBAL_ID>(last_pad->get_int_data(DEV_PAD_INT_ELEMENT_GLOBAL_ID)));
    int bank = -1;
    ASSERT_TRUE(f.die->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, bank));
    EXPECT_EQ(bank, last_pad->get_int_data(DEV_PAD_INT_IO_BANK_ID));
    // A LAB has no bank datum, so the read answers false.
    EXPECT_FALSE(f.die->get_int_data(lab, DEV_DIE_INFO_INT_IO_BANK_ID, bank));
    std::string text;
    // The IO block has no hard-reset pad name, so the string read answers false.
    EXPECT_FALSE(f.die->get_string_data(io, DEV_DIE_INFO_STRING_HARD_RESET_PAD_NAME, text));
}

TEST(DygrPlace, QuadrantsAndRowClockRegionsTileTheGrid) {
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        DIE_FIXTURE f(family);
        const DYGR_CLOCK_REGION_INFO* regions = f.place->get_clock_region_info();
        const int nx = f.place->get_nx();
        const int ny = f.place->get_ny();
        const DYGR_CLOCK_REGION_LIST& global = regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_GLOBAL);
        ASSERT_EQ(global.size(), 1u);
        EXPECT_EQ(global[0].get_lower_left_corner(), std::make_pair(0, 0));
        // The single global region spans the whole grid, from (0, 0) to (nx - 1, ny - 1).
        EXPECT_EQ(global[0].get_upper_right_corner(), std::make_pair(nx - 1, ny - 1));
        // Four quadrants, each telling its corner of the grid by the corner rules.
        const DYGR_CLOCK_REGION_LIST& quadrants =
            regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_QUADRANT);
        ASSERT_EQ(quadrants.size(), 4u);
        // w and h sit two tiles in from the far edges. For example, with nx = 10, w = 8, a
        // quadrant reaching x ≥ 8 touches the east side.
        const int w = nx - 2;
        const int h = ny - 2;
        std::set<std::string> corners;
        for (const DYGR_CLOCK_REGION& q : quadrants) {
            const auto [x0, y0] = q.get_lower_left_corner();
            const auto [x1, y1] = q.get_upper_right_corner();
            // The tests run in order and the first match wins. A quadrant touching no corner
            // becomes "none", which would spoil the set below.
            corners.insert(x0 <= 2 && y0 <= 2   ? "SW"
                           : x0 <= 2 && y1 >= h ? "NW"
                           : y0 <= 2 && x1 >= w ? "SE"
                           : y1 >= h && x1 >= w ? "NE"
                                                : "none");
        }
        // Four distinct corner names across four quadrants means each quadrant holds a different
        // corner.
        EXPECT_EQ(corners, (std::set<std::string>{"NE", "NW", "SE", "SW"}));
        // Every tile lies in exactly one quadrant and one row-clock region.
        const DYGR_CLOCK_REGION_LIST& rows = regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_ROW_CLOCK);
        for (int x = 0; x < nx; ++x) {
            for (int y = 0; y < ny; ++y) {
                int in_quadrants = 0;
                int in_rows = 0;
                for (const DYGR_CLOCK_REGION& q : quadrants) in_quadrants += q.contains(x, y);
                for (const DYGR_CLOCK_REGION& r : rows) in_rows += r.contains(x, y);
                // The quadrants and the row-clock regions each cover every tile exactly once, with
                // no gaps and no overlaps.
                EXPECT_EQ(in_quadrants, 1) << x << "," << y;
                EXPECT_EQ(in_rows, 1) << x << "," << y;
            }
        }
        // The Torvik default part has four spine-clock regions a quadrant, as the real
        // devices, and a periphery-clock region over each LVDS bank; each tile lies in
        // one spine-clock region.
        const bool torvik = family == DEV_FAMILY_TORVIK;
        const DYGR_CLOCK_REGION_LIST& spines =
            regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_SPINE_CLOCK);
        // Torvik has 16 spine-clock regions, four for each quadrant; Dralen and Mirtel have 4.
        EXPECT_EQ(spines.size(), torvik ? 16u : 4u);
        for (int x = 0; x < nx; ++x) {
            for (int y = 0; y < ny; ++y) {
                int in_spines = 0;
                for (const DYGR_CLOCK_REGION& s : spines) in_spines += s.contains(x, y);
                EXPECT_EQ(in_spines, 1) << x << "," << y;
            }
        }
        EXPECT_EQ(regions->get_clock_region_list(DYGR_CLOCK_REGION_INFO::REGION_PERIPHERY_CLOCK).size(),
                  torvik ? 2u : 0u);
        // One global network per clock buffer of the global implementation.
        int global_clkenas = 0;
        for (int i = 0; i < f.place->get_num_element(DEV_ELEMENT_CLKENA); ++i) {
            const DYGR_PLACE_BLOCK* clkena = f.place->get_place_block(f.place->get_global_id(DEV_ELEMENT_CLKENA, i));
            // Counts only the clock buffers whose implementation is the global one.
            global_clkenas += clkena->get_phys_impl_info()->get_phys_impl() == DEV_PHYS_IMPL_CLKENA_GCLK;
        }
        // The global region's signal capacity equals that count of global clock buffers.
        EXPECT_EQ(global[0].get_signal_capacity(), global_clkenas);
    }
}

}  // namespace

// Every block and routing element of a scaled part is found again by its position, the
// first block at a position answers for any type, and a free position finds nothing.
TEST(DygrPlace, EveryBlockAndRoutingElementIsFoundByItsPosition) {
    // Size 4 gives over a thousand blocks and routing elements, so the position lookups are tested
    // at scale.
    DIE_FIXTURE fixture(DEV_FAMILY_TORVIK, 4);
    const DYGR_PLACE_INFO* place = fixture.place;
    ASSERT_GT(place->get_num_blocks(), 1000);
    for (DEV_GLOBAL_ID gid = 0; gid < static_cast<DEV_GLOBAL_ID>(place->get_num_blocks()); ++gid) {
        const DYGR_PLACE_BLOCK* block = place->get_place_block(gid);
        ASSERT_EQ(place->get_global_id(block->get_element_enum(), block->get_x(), block->get_y(), block->get_z()), gid);
        // The untyped lookup gives the first block at the position. Its GID is no greater than
        // this block's, and it has the same x, y and z.
        const DEV_GLOBAL_ID first = place->get_global_id(DEV_ELEMENT_INVALID, block->get_x(), block->get_y(), block->get_z());
        ASSERT_LE(first, gid);
        const DYGR_PLACE_BLOCK* first_block = place->get_place_block(first);
        ASSERT_TRUE(first_block->get_x() == block->get_x() && first_block->get_y() == block->get_y() &&
                    first_block->get_z() == block->get_z());
    }
    const DYGR_PLACE_BLOCK* last = place->get_place_block(place->get_num_blocks() - 1);
    // Raising z by 1000 above the last block finds nothing.
    EXPECT_EQ(place->get_global_id(last->get_element_enum(), last->get_x(), last->get_y(), last->get_z() + 1000),
              DEV_ILLEGAL_GLOBAL_ID);

    const DYGR_ROUTE_INFO* route = fixture.route;
    ASSERT_GT(route->get_num_route_elements(), 1000);
    for (int i = 0; i < route->get_num_route_elements(); ++i) {
        // Routing-element GIDs run densely from DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID. Type, x, y, z
        // and index give each one back.
        const DYGR_ROUTE_ELEMENT* re = route->get_route_element(DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID + i);
        ASSERT_EQ(route->get_global_id(re->get_element_enum(), re->get_x(), re->get_y(), re->get_z(), re->get_index()),
                  re->get_global_id());
    }
    const DYGR_ROUTE_ELEMENT* first_re = route->get_route_element(DEV_FIRST_ROUTE_ELEMENT_GLOBAL_ID);
    // An index 100000 past the first element's finds nothing.
    EXPECT_EQ(route->get_global_id(first_re->get_element_enum(), first_re->get_x(), first_re->get_y(), first_re->get_z(),
                                   first_re->get_index() + 100000),
              DEV_ILLEGAL_GLOBAL_ID);
}

// The answers by element type and index, and by tile, follow blocks and routing elements
// added after an earlier answer, whatever the order of the types.
TEST(DygrPlace, NthBlockAndElementAnswersFollowLaterAdditions) {
    // A bare 4 × 4 grid and an empty route table, built without any device, so each addition can
    // be checked on its own.
    DYGR_PLACE_INFO place(4, 4);
    DYGR_ROUTE_INFO route;
    struct ADDITION {
        DEV_ELEMENT_ENUM element;
        int x;
        int y;
        int z;
    };
    const ADDITION additions[] = {
        {DEV_ELEMENT_LAB, 1, 1, 0}, {DEV_ELEMENT_IO, 0, 2, 0}, {DEV_ELEMENT_LAB, 2, 1, 0},
        {DEV_ELEMENT_IO, 0, 2, 1},  {DEV_ELEMENT_LAB, 1, 1, 1}, {DEV_ELEMENT_CLKENA, 3, 3, 0},
    };
    std::map<DEV_ELEMENT_ENUM, DEV_GID_VECTOR> blocks;
    std::map<DEV_ELEMENT_ENUM, DEV_GID_VECTOR> elements;
    std::map<std::pair<int, int>, DEV_GID_VECTOR> at;
    for (const ADDITION& a : additions) {
        // Before each addition, the next index of that type must answer the illegal GID. This
        // shows the answers are not left over from earlier.
        EXPECT_EQ(place.get_global_id(a.element, static_cast<int>(blocks[a.element].size())), DEV_ILLEGAL_GLOBAL_ID);
        // Added with no implementation and no parent.
        const DEV_GLOBAL_ID gid = place.add_block(a.element, a.x, a.y, a.z, nullptr, DEV_ILLEGAL_GLOBAL_ID);
        blocks[a.element].push_back(gid);
        at[{a.x, a.y}].push_back(gid);
        // One routing element is added for each block, of the same type and at the same position,
        // with index 0.
        elements[a.element].push_back(route.add_route_element(a.element, a.x, a.y, a.z, 0, 1));
        DEV_VECTOR<DEV_ELEMENT_ENUM> types;
        // std::map visits types in ascending enum value, so both element-type lists must come back
        // in that order. This holds even though LAB, IO and CLKENA are added in a different order.
        for (const auto& [element, gids] : blocks) {
            types.push_back(element);
            ASSERT_EQ(place.get_num_element(element), static_cast<int>(gids.size()));
            ASSERT_EQ(route.get_num_element(element), static_cast<int>(elements[element].size()));
            for (size_t i = 0; i < gids.size(); ++i) {
                EXPECT_EQ(place.get_global_id(element, static_cast<int>(i)), gids[i]);
                EXPECT_EQ(route.get_global_id(element, static_cast<int>(i)), elements[element][i]);
            }
        }
        EXPECT_EQ(place.get_block_element_enums(), types);
        EXPECT_EQ(route.get_route_element_enums(), types);
        // Each tile lists its blocks in the order they were added. For example, tile (1, 1) holds
        // the LAB at z 0 and then the one at z 1.
        for (const auto& [xy, gids] : at) EXPECT_EQ(place.get_global_ids_at(xy.first, xy.second), gids);
    }
    // The tail cases: a type never added, a negative index, DEV_ELEMENT_INVALID, and IO index 2
    // when only two IO elements exist.
    EXPECT_EQ(place.get_num_element(DEV_ELEMENT_HLE), 0);
    EXPECT_EQ(place.get_global_id(DEV_ELEMENT_LAB, -1), DEV_ILLEGAL_GLOBAL_ID);
    EXPECT_EQ(place.get_num_element(DEV_ELEMENT_INVALID), 0);
    EXPECT_EQ(route.get_global_id(DEV_ELEMENT_IO, 2), DEV_ILLEGAL_GLOBAL_ID);
}
