/*
 * Builds the small clock test device from an FTK_TEST_CLOCK_DEVICE through a catalogue builder.
 * The order is block types first (the catalogue's clock blocks with any replaced ports, then the
 * remaining `ports` types and the PLL groups), then blocks, reference-clock input buffers and
 * dividers, then clock regions (global, quadrants, spine, periphery, row-clock tiling), then
 * routing elements and edges, and the LVDS outputs last. The fixture's two lookups find routing
 * elements on the built device by the same coordinates the builder was given.
 */
#include "tests/support/ftk_test_clock_device.h"

#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_lvds_blocks.h"
#include "host/catalogue/catalogue_lvds_clock_tree.h"
#include "host/dev/dev_die_info.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_route_info.h"
#include "host/gen/gen.h"

namespace {

using REGION = DYGR_CLOCK_REGION_INFO;

// Pairs a quadrant's name, used in region names, with its inclusive cell box.
struct FTK_TEST_QUADRANT {
    const char* name;
    FTK_TEST_CLOCK_BOX box;
};

// With the 8 x 8 grid, MX and MY are 4 and TOP and RIGHT are 7, so each quadrant is a 4 x 4 box.
constexpr int MX = FTK_TEST_CLOCK_DEVICE::NX / 2;
constexpr int MY = FTK_TEST_CLOCK_DEVICE::NY / 2;
constexpr int TOP = FTK_TEST_CLOCK_DEVICE::NY - 1;
constexpr int RIGHT = FTK_TEST_CLOCK_DEVICE::NX - 1;

// The order SW, SE, NW, NE is the order in which quadrant regions and banded spine regions are
// added.
const FTK_TEST_QUADRANT s_quadrants[] = {
    {"SW", {0, 0, MX - 1, MY - 1}},
    {"SE", {MX, 0, RIGHT, MY - 1}},
    {"NW", {0, MY, MX - 1, TOP}},
    {"NE", {MX, MY, RIGHT, TOP}},
};

}  // namespace

// With `default_part` set, the family's default device is returned and no other field is read.
DEV_DEVICE* FTK_TEST_CLOCK_DEVICE::build() const {
    if (default_part) return catalogue_build_default_device(family);
    CATALOGUE_PART part;
    part.family = family;
    part.part = DEV_PART_GENERIC;
    part.name = "CLOCKS";
    part.nx = NX;
    part.ny = NY;
    CATALOGUE_BUILDER builder(part);
    // Entries of `extra` that match a catalogue block are consumed as that block's replacement
    // ports. Only the remaining entries become new types with the default implementation.
    std::map<DEV_ELEMENT_ENUM, DEV_VECTOR<CATALOGUE_PORT>> extra = ports;
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(family)) {
        const auto replaced = extra.find(block.element);
        const DEV_VECTOR<CATALOGUE_PORT> block_ports = replaced != extra.end() ? replaced->second : block.ports;
        // The entry is erased even when the block is left out, so a left-out element with replaced
        // ports is not added back as an extra type.
        if (replaced != extra.end()) extra.erase(replaced);
        if (left_out.count(block.element) == 0) builder.add_phys_impl(block.element, block.impl, block_ports);
    }
    for (const auto& entry : extra) builder.add_phys_impl(entry.first, DEV_PHYS_IMPL_DEFAULT, entry.second);
    for (const FTK_TEST_PLL_GROUP& g : pll_groups) catalogue_add_pll_group(builder, family, g.x, g.y, g.dx, g.dy, g.counters);
    // Read after all block types are added, so `impl_of` finds the catalogue's implementations
    // before adding any.
    const DYGR_PLACE_INFO* place_info = builder.die()->get_place_info();
    // An implementation the catalogue does not define is added without ports.
    auto impl_of = [place_info, &builder](DEV_ELEMENT_ENUM element,
                                          DEV_PHYS_IMPL_ENUM impl) -> const DYGR_PHYS_IMPL_INFO* {
        for (const DYGR_PHYS_IMPL_INFO* info : place_info->get_block_type(element)->get_physical_implementation_list())
            if (info->get_phys_impl() == impl) return info;
        return builder.add_phys_impl(element, impl, {});
    };
    for (const FTK_TEST_CLOCK_DRIVER& d : clock_drivers) {
        // The driver sits at z 0. Its clkenas take z 0 to clkenas - 1 and, like the optional clock
        // selector at z 0, have the driver as parent.
        const DEV_GLOBAL_ID driver = builder.add_block(impl_of(DEV_ELEMENT_CLOCK_DRIVER, DEV_PHYS_IMPL_DEFAULT), d.x, d.y, 0);
        for (int k = 0; k < d.clkenas; ++k) builder.add_block(impl_of(DEV_ELEMENT_CLKENA, d.impl), d.x, d.y, k, driver);
        if (d.with_clkselect) {
            builder.add_block(impl_of(DEV_ELEMENT_CLKSELECT, DEV_PHYS_IMPL_DEFAULT), d.x, d.y, 0, driver);
        }
    }
    std::vector<DEV_GLOBAL_ID> block_gids;
    for (const FTK_TEST_CLOCK_BLOCK& b : blocks) {
        // `parent` must index an earlier entry of `blocks`. A later or out-of-range index makes
        // at() throw std::out_of_range.
        const DEV_GLOBAL_ID parent = b.parent >= 0 ? block_gids.at(static_cast<size_t>(b.parent)) : DEV_ILLEGAL_GLOBAL_ID;
        block_gids.push_back(builder.add_block(impl_of(b.element, DEV_PHYS_IMPL_DEFAULT), b.x, b.y, b.z, parent));
    }
    std::vector<DEV_GLOBAL_ID> divider_inputs;
    // Divider i sits at (1 + i, 0, 0), and its reference-clock input element is kept at position i
    // so that the input buffers' `dividers` can name it.
    if (refclk_dividers > 0) {
        const DYGR_PHYS_IMPL_INFO* divider = builder.add_phys_impl(
            DEV_ELEMENT_HSSI_REFCLK_DIVIDER, DEV_PHYS_IMPL_DEFAULT,
            {{DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_REFCLKIN, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclkin"},
             {DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_REFCLKOUT, DEV_ELEMENT_INVALID, 0, 1, true, "refclkout"}});
        for (int i = 0; i < refclk_dividers; ++i) {
            const DEV_GLOBAL_ID block = builder.add_block(divider, 1 + i, 0, 0);
            divider_inputs.push_back(builder.port_route_element(block, DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_REFCLKIN, 0));
        }
    }
    if (!refclk_ibufs.empty()) {
        const DYGR_PHYS_IMPL_INFO* ibuf = builder.add_phys_impl(
            DEV_ELEMENT_IO_INPUT_BUFFER, DEV_PHYS_IMPL_DEFAULT,
            {{DYGR_BLK_PORT_INFO::TYPE_INPUT, DB_IPORT_IBUF_IN, DEV_ELEMENT_INVALID, 0, 1, true, "i"},
             {DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_BUFFER_OUT, DEV_ELEMENT_IO_WIRE, 0, 1, true, "o"}});
        for (const FTK_TEST_REFCLK_IBUF& b : refclk_ibufs) {
            const DEV_GLOBAL_ID block = builder.add_block(ibuf, b.x, 1, 0);
            // Each buffer gets its own I/O wire at its cell. The buffer output drives the wire,
            // and the wire fans out to every listed divider input: two hops.
            const DEV_GLOBAL_ID middle = builder.add_route_element(DEV_ELEMENT_IO_WIRE, b.x, 1, 0, 1, 1);
            builder.connect(builder.port_route_element(block, DYGR_BLK_PORT_INFO::TYPE_OUTPUT, DB_OPORT_BUFFER_OUT, 0),
                            middle);
            // A divider position of refclk_dividers or more throws std::out_of_range.
            for (int d : b.dividers) builder.connect(middle, divider_inputs.at(static_cast<size_t>(d)));
        }
    }

    builder.add_clock_region(REGION::REGION_GLOBAL, "GLOBAL", 0, 0, RIGHT, TOP, 16);
    for (const FTK_TEST_QUADRANT& q : s_quadrants) {
        builder.add_clock_region(REGION::REGION_QUADRANT, std::string("QUADRANT_") + q.name, q.box.x0, q.box.y0,
                                 q.box.x1, q.box.y1, 16);
    }
    // Only a multiple of four up to 4 * MY (16) gives bands. For example, 8 gives 2 bands per
    // quadrant, while 6, 20 or 0 give 0, and then sclk_regions whole-grid regions are added (none
    // when it is 0 or negative).
    const int bands = sclk_regions % 4 == 0 && sclk_regions <= 4 * MY ? sclk_regions / 4 : 0;
    if (bands == 0) {
        for (int i = 0; i < sclk_regions; ++i) {
            builder.add_clock_region(REGION::REGION_SPINE_CLOCK, stl_sprintf("SCLK_%d", i), 0, 0, RIGHT, TOP, 16);
        }
    }
    for (int qi = 0; bands > 0 && qi < 4; ++qi) {
        const FTK_TEST_QUADRANT& q = s_quadrants[qi];
        for (int band = 0; band < bands; ++band) {
            // Integer division spreads MY rows over the bands. With bands 2, the rows are y0..y0+1
            // and y0+2..y0+3. With bands 3, they are y0, y0+1 and y0+2..y0+3.
            const int y0 = q.box.y0 + band * MY / bands;
            const int y1 = q.box.y0 + (band + 1) * MY / bands - 1;
            builder.add_clock_region(REGION::REGION_SPINE_CLOCK, stl_sprintf("SCLK_%s_%d", q.name, band), q.box.x0,
                                     y0, q.box.x1, y1, 16);
        }
    }
    if (periphery_regions) {
        builder.add_clock_region(REGION::REGION_PERIPHERY_CLOCK, "PERIPHERY_BOTTOM", 0, 0, RIGHT, 0, 16);
        builder.add_clock_region(REGION::REGION_PERIPHERY_CLOCK, "PERIPHERY_TOP", 0, TOP, RIGHT, TOP, 16);
    }
    // Each quadrant row is tiled with maximal runs of cells that are not gaps, and a run never
    // crosses the quadrant's right edge. For example, a gap at (2, 0) splits the SW row 0 into
    // ROWCLK_X0Y0 over x 0..1 and ROWCLK_X3Y0 over x 3..3.
    for (const FTK_TEST_QUADRANT& q : s_quadrants) {
        for (int y = q.box.y0; y <= q.box.y1; ++y) {
            for (int x = q.box.x0; x <= q.box.x1;) {
                if (rowclk_gaps.count({x, y}) != 0) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < q.box.x1 && rowclk_gaps.count({end + 1, y}) == 0) ++end;
                builder.add_clock_region(REGION::REGION_ROW_CLOCK, stl_sprintf("ROWCLK_X%dY%d", x, y), x, y, end, y,
                                         rowclk_capacity);
                x = end + 1;
            }
        }
    }
    // Extra regions are named from their lower-left corner and may overlap the tiling.
    for (const FTK_TEST_CLOCK_BOX& box : extra_rowclk_regions) {
        builder.add_clock_region(REGION::REGION_ROW_CLOCK, stl_sprintf("ROWCLK_EXTRA_X%dY%d", box.x0, box.y0), box.x0,
                                 box.y0, box.x1, box.y1, rowclk_capacity);
    }
    for (const std::pair<int, int>& cell : spine_wires) {
        // Each spine wire is added at z 0, index 0 and length 1, the same coordinates spine_wire()
        // looks up.
        builder.add_route_element(DEV_ELEMENT_SCLK, cell.first, cell.second, 0, 0, 1);
    }
    for (const auto& level : hierarchy_levels) builder.set_hierarchy_level(level.first, level.second);
    std::vector<DEV_GLOBAL_ID> route_gids;
    for (const FTK_TEST_CLOCK_RE& re : route_elements) {
        // A routing element already present at these coordinates, such as a block's port element,
        // is reused rather than added again. `route_gids` therefore stays aligned with
        // `route_elements`, and the edges index it.
        const DEV_GLOBAL_ID port_re = builder.find_route_element(re.element, re.x, re.y, re.z, re.index);
        route_gids.push_back(port_re != DEV_ILLEGAL_GLOBAL_ID
                                 ? port_re
                                 : builder.add_route_element(re.element, re.x, re.y, re.z, re.index, re.length));
    }
    // Edge positions are not range-checked and must lie within `route_elements`.
    for (const std::pair<int, int>& edge : route_edges) builder.connect(route_gids[edge.first], route_gids[edge.second]);
    for (const std::pair<int, int>& edge : redundant_route_edges)
        builder.connect(route_gids[edge.first], route_gids[edge.second], true);
    // The Torvik PLL DPA outputs' phase outputs are routed last, as on the catalogue's parts.
    if (family == DEV_FAMILY_TORVIK && left_out.count(DEV_ELEMENT_PLL_DPA_OUTPUT) == 0 &&
        ports.count(DEV_ELEMENT_PLL_DPA_OUTPUT) == 0)
        catalogue_add_lvds_blocks(builder, {});
    // So are the other families' PLL LVDS outputs.
    if (family != DEV_FAMILY_TORVIK && left_out.count(DEV_ELEMENT_PLL_LVDS_OUTPUT) == 0 &&
        ports.count(DEV_ELEMENT_PLL_LVDS_OUTPUT) == 0)
        catalogue_add_lvds_clock_trees(builder, false, false);
    return builder.finish();
}

// Looks up on the compile's device, so it finds only cells listed in `spine_wires` of the device
// that was built.
DEV_GLOBAL_ID FTK_TEST_CLOCK_MODULE_FIXTURE::spine_wire(int x, int y) const {
    return compile.device()->get_die_info()->get_dygr_die_info()->get_route_info()->get_global_id(DEV_ELEMENT_SCLK, x,
                                                                                                  y, 0, 0);
}

// The lookup key is element, x, y, z and index; `length` plays no part.
DEV_GLOBAL_ID FTK_TEST_CLOCK_MODULE_FIXTURE::route_element(const FTK_TEST_CLOCK_RE& re) const {
    return compile.device()->get_die_info()->get_dygr_die_info()->get_route_info()->get_global_id(re.element, re.x, re.y,
                                                                                                  re.z, re.index);
}
