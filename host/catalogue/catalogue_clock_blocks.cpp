/*
 * Describes the device's clock network and builds it through CATALOGUE_BUILDER. Per-family rows
 * choose the counters' VCO inputs, the half groups per PLL group and the default group counts. The
 * grid is cut into quadrants, then spine bands, then row-clock regions of up to two rows, and a
 * table gives the port lists of every clock block type. catalogue_define_clock_block_types must
 * run before catalogue_add_pll_group, which places blocks through catalogue_first_impl; the LAB,
 * I/O and PLL input wiring then relies on port routing elements of blocks already added, while
 * ports routed later are never connected here.
 */
#include "host/catalogue/catalogue_clock_blocks.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "host/catalogue/catalogue_io_blocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/gen/gen.h"

namespace {

using catalogue_table::OUT;
using catalogue_table::IN;
using catalogue_table::NOT_ROUTED;

// The low-cost family's output counters take the VCO phases of one PLL only, and its
// PLL groups hold one PLL.
struct CATALOGUE_CLOCK_FAMILY {
    DEV_FAMILY_ENUM family;
    // When true, counters get a second 8-bit VCO phase input, vco1ph, after vco0ph.
    bool counter_has_second_vco_input;
    // Half groups per PLL group, returned by catalogue_f_pll_groups_per_group and used by
    // catalogue_add_pll_group as the loop count.
    int f_pll_groups;
    // The default part's groups, as the general-purpose PLL rules of the family want
    // them: on the mid-range family 4 half groups on the left and 2 on the right, on the
    // high-end family 6 on each side, on both 4 on the bottom and top edges; the low-cost
    // family takes any number and has one.
    CATALOGUE_PLL_SIDES default_groups;
};

// A family missing here gives no second VCO input, but catalogue_f_pll_groups_per_group and
// catalogue_default_pll_groups raise an internal error for it.
constexpr CATALOGUE_CLOCK_FAMILY s_clock_families[] = {
    {DEV_FAMILY_TORVIK, true, 2, {3, 3, 2}},
    {DEV_FAMILY_DRALEN, true, 2, {2, 1, 2}},
    {DEV_FAMILY_MIRTEL, false, 1, {1, 0, 0}},
};

// Linear search; the first row with the family wins, nullptr when there is none.
const CATALOGUE_CLOCK_FAMILY* find_clock_family(DEV_FAMILY_ENUM family) {
    for (const CATALOGUE_CLOCK_FAMILY& row : s_clock_families) {
        if (row.family == family) return &row;
    }
    return nullptr;
}

// Families without a row fall back to counters with vco0ph only.
bool counter_has_second_vco_input(DEV_FAMILY_ENUM family) {
    const CATALOGUE_CLOCK_FAMILY* row = find_clock_family(family);
    return row != nullptr && row->counter_has_second_vco_input;
}

// The order sets the sub-locations on a half group's tile: with base z, the PLL is at z, the
// selector at z + 1 and the reconfiguration block at z + 2. catalogue_add_pll_group records the
// PLL and the selector by element, not by position.
constexpr DEV_ELEMENT_ENUM s_half_group_blocks[] = {
    DEV_ELEMENT_FRACTIONAL_PLL,
    DEV_ELEMENT_PLL_REFCLK_SELECT,
    DEV_ELEMENT_PLL_RECONFIG,
};

// One block of each per group, placed after the counters on the group's tile.
constexpr DEV_ELEMENT_ENUM s_other_outputs[] = {
    DEV_ELEMENT_PLL_EXTCLK_OUTPUT,
    DEV_ELEMENT_PLL_LVDS_OUTPUT,
    DEV_ELEMENT_PLL_DPA_OUTPUT,
    DEV_ELEMENT_PLL_DLL_OUTPUT,
};

}  // namespace

// Integer halving gives the east and north quadrants the extra column or row. For nx = 9, ny = 8:
// mx = 4, so SW and NW span x 0..3, SE and NE span x 4..8; my = 4 splits y into 0..3 and 4..7.
DEV_VECTOR<CATALOGUE_QUADRANT> catalogue_quadrants(int nx, int ny) {
    const int mx = nx / 2;
    const int my = ny / 2;
    return {{"SW", 0, 0, mx - 1, my - 1},
            {"SE", mx, 0, nx - 1, my - 1},
            {"NW", 0, my, mx - 1, ny - 1},
            {"NE", mx, my, nx - 1, ny - 1}};
}

// One band returns the whole quadrant and skips the range check below. Otherwise the core rows are
// divided with integer arithmetic and the outer bands are widened back to the quadrant's edges.
DEV_VECTOR<CATALOGUE_SPINE_BAND> catalogue_spine_bands(const CATALOGUE_QUADRANT& q, int ny, int bands) {
    if (bands == 1) return {{q.y0, q.y1}};
    // The bands split the core rows; the I/O row of the edge joins its neighbour, so that
    // every band has logic blocks to clock.
    const int c0 = std::max(q.y0, 1);
    // Rows 0 and ny - 1 are left out of the split; if the quadrant touches them, they are added
    // back to the first or last band.
    const int c1 = std::min(q.y1, ny - 2);
    const int rows = c1 - c0 + 1;
    // bands must be 1..rows, so each band gets at least one core row. For example, zero bands, or
    // three bands over two core rows, are internal errors.
    CATALOGUE_IE_UNLESS(bands >= 1 && bands <= rows);
    DEV_VECTOR<CATALOGUE_SPINE_BAND> result;
    // Example, quadrant y 0..3 with ny = 8 and bands = 2: c0 = 1, c1 = 3, rows = 3; band 0 = 1..1,
    // band 1 = 2..3. Then y0 is reset to 0, giving bands 0..1 and 2..3.
    for (int b = 0; b < bands; ++b) result.push_back({c0 + b * rows / bands, c0 + (b + 1) * rows / bands - 1});
    result.front().y0 = q.y0;
    result.back().y1 = q.y1;
    return result;
}

void catalogue_add_clock_regions(CATALOGUE_BUILDER& builder, int nx, int ny,
                                 const DEV_VECTOR<CATALOGUE_QUADRANT>& quadrants, int clocks, int spine_bands) {
    using REGION = DYGR_CLOCK_REGION_INFO;
    // Every region gets the same signal capacity, `clocks`, from the global region down to each
    // row clock.
    builder.add_clock_region(REGION::REGION_GLOBAL, "GLOBAL", 0, 0, nx - 1, ny - 1, clocks);
    for (const CATALOGUE_QUADRANT& q : quadrants) {
        builder.add_clock_region(REGION::REGION_QUADRANT, std::string("QUADRANT_") + q.name, q.x0, q.y0, q.x1, q.y1,
                                 clocks);
        // A single band keeps an unnumbered name, SCLK_<quadrant>; several bands are numbered from
        // 0 within the quadrant.
        if (spine_bands == 1) {
            builder.add_clock_region(REGION::REGION_SPINE_CLOCK, std::string("SCLK_") + q.name, q.x0, q.y0, q.x1,
                                     q.y1, clocks);
            continue;
        }
        int band_index = 0;
        for (const CATALOGUE_SPINE_BAND& band : catalogue_spine_bands(q, ny, spine_bands)) {
            builder.add_clock_region(REGION::REGION_SPINE_CLOCK, stl_sprintf("SCLK_%s_%d", q.name, band_index++),
                                     q.x0, band.y0, q.x1, band.y1, clocks);
        }
    }
    // Row clocks never cross a spine-clock region.
    for (const CATALOGUE_QUADRANT& q : quadrants) {
        // Despite its name, `band` numbers row-clock regions. It restarts at 0 for each quadrant
        // and runs on across that quadrant's spine bands.
        int band = 0;
        for (const CATALOGUE_SPINE_BAND& spine : catalogue_spine_bands(q, ny, spine_bands)) {
            // Rows are taken in pairs from each band's first row. An odd row count leaves a last
            // region of one row: a band 0..2 gives regions 0..1 and 2..2.
            for (int y = spine.y0; y <= spine.y1; y += 2, ++band) {
                builder.add_clock_region(REGION::REGION_ROW_CLOCK, stl_sprintf("ROWCLK_%s_%d", q.name, band), q.x0,
                                         y, q.x1, std::min(y + 1, spine.y1), clocks);
            }
        }
    }
}

DEV_VECTOR<CATALOGUE_CLOCK_BLOCK> catalogue_clock_blocks(DEV_FAMILY_ENUM family) {
    // Port fields in order: direction, port type, routing element, base index, width, WYSIWYG
    // match, identifier, then optionally route type and routed-later flag.
    DEV_VECTOR<CATALOGUE_PORT> counter_ports = {{IN, DB_IPORT_VCOPH0, NOT_ROUTED, 0, 8, true, "vco0ph"}};
    if (counter_has_second_vco_input(family)) {
        counter_ports.push_back({IN, DB_IPORT_VCOPH1, NOT_ROUTED, 0, 8, true, "vco1ph"});
    }
    counter_ports.push_back({OUT, DB_OPORT_DIVCLK, DEV_ELEMENT_PLL_CLK_OUT, 0, 1, true, "divclk"});
    DEV_VECTOR<CATALOGUE_PORT> dpa_output_ports = {{IN, DB_IPORT_DPA_VCOPH, NOT_ROUTED, 0, 8, true, "vcoph"},
                                                    {OUT, DB_OPORT_CLKOUT, NOT_ROUTED, 0, 8, true, "dpaclk"}};
    // Routed last (catalogue_add_lvds_blocks, catalogue_add_dpa_clock_trees), so that no
    // earlier routing element moves.
    if (family != DEV_FAMILY_MIRTEL) {
        // On Mirtel the DPA output has no phout port. Elsewhere the port does not match a WYSIWYG
        // port, and its IO_RE element is made only by add_port_route_elements.
        dpa_output_ports.push_back(
            {OUT, DB_OPORT_PHOUT, DEV_ELEMENT_IO_RE, 0, 1, false, "phout", std::nullopt, true});
    }
    // Unrouted defaults; both are replaced below by routed-later ports, except loaden on Torvik.
    CATALOGUE_PORT lvdsclk_port = {OUT, DB_OPORT_LVDSCLK, NOT_ROUTED, 0, 1, true, "lvdsclk"};
    CATALOGUE_PORT loaden_port = {OUT, DB_OPORT_LOADEN, NOT_ROUTED, 0, 1, true, "loaden"};
    if (family == DEV_FAMILY_TORVIK) {
        lvdsclk_port = {OUT, DB_OPORT_LVDSCLK, DEV_ELEMENT_PLL_LVDS_CLK_OUT, 0, 1, true, "lvdsclk", std::nullopt, true};
    } else {
        // Routed last (catalogue_add_lvds_clock_trees).
        lvdsclk_port = {OUT, DB_OPORT_LVDSCLK, DEV_ELEMENT_PLL_LVDS_CLK_OUT, 0, 1, true, "lvdsclk", std::nullopt, true};
        // loaden takes index 1 of the same element type, so it shares no routing element with
        // lvdsclk at index 0, as one implementation requires.
        loaden_port = {OUT, DB_OPORT_LOADEN, DEV_ELEMENT_PLL_LVDS_CLK_OUT, 1, 1, true, "loaden", std::nullopt, true};
    }
    // Global, regional and periphery clock buffers differ only in what they drive.
    const DEV_VECTOR<CATALOGUE_PORT> clkena_ports = {
        {IN, DB_IPORT_IN_CLK, DEV_ELEMENT_CLKENA_IN, 0, CATALOGUE_CLKENA_CLOCK_INPUTS, true, "inclk"},
        {IN, DB_IPORT_ENA, NOT_ROUTED, 0, 1, true, "ena"},
        {OUT, DB_OPORT_CLOCK_OUT, DEV_ELEMENT_CLKENA_OUT, 0, 1, true, "outclk"}};

    // Within a block, ports sharing an element type use disjoint indices. For example, the refclk
    // selector's PLL_REFCLK_IN runs clkin 0..N-1, cascadein N, iqtxrxclk N+1..N+2, with N =
    // CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS. The three CLKENA implementations share one port list.
    return {
        {DEV_ELEMENT_CLOCK_DRIVER, DEV_PHYS_IMPL_DEFAULT, {}},
        {DEV_ELEMENT_CLKENA, DEV_PHYS_IMPL_CLKENA_GCLK, clkena_ports},
        {DEV_ELEMENT_CLKENA, DEV_PHYS_IMPL_CLKENA_QCLK, clkena_ports},
        {DEV_ELEMENT_CLKENA, DEV_PHYS_IMPL_CLKENA_PCLK, clkena_ports},
        {DEV_ELEMENT_CLKSELECT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_IN_CLK, NOT_ROUTED, 0, 4, true, "inclk"},
          {IN, DB_IPORT_CLKSELECT, NOT_ROUTED, 0, 2, true, "clkselect"},
          {OUT, DB_OPORT_CLOCK_OUT, NOT_ROUTED, 0, 1, true, "outclk"}}},
        {DEV_ELEMENT_CLKBURST,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_IN_CLK, NOT_ROUTED, 0, 1, true, "inclk"},
          {IN, DB_IPORT_ENA, NOT_ROUTED, 0, 1, true, "ena"},
          {OUT, DB_OPORT_CLOCK_OUT, NOT_ROUTED, 0, 1, true, "outclk"}}},
        {DEV_ELEMENT_F_PLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {}},
        {DEV_ELEMENT_FFPLL_GROUP, DEV_PHYS_IMPL_DEFAULT, {}},
        {DEV_ELEMENT_PLL_REFCLK_SELECT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CLKIN, DEV_ELEMENT_PLL_REFCLK_IN, 0, CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS, true, "clkin"},
          {IN, DB_IPORT_ADJPLLIN, NOT_ROUTED, 0, 1, true, "adjpllin"},
          {IN, DB_IPORT_CASCADEIN, DEV_ELEMENT_PLL_REFCLK_IN, CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS, 1, true,
           "cascadein"},
          {IN, DB_IPORT_CORECLKIN, NOT_ROUTED, 0, 1, true, "coreclkin"},
          {IN, DB_IPORT_IQTXRXCLK, DEV_ELEMENT_PLL_REFCLK_IN, CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS + 1, 2, true,
           "iqtxrxclk"},
          {IN, DB_IPORT_REFIQCLK, NOT_ROUTED, 0, 2, true, "refiqclk"},
          {OUT, DB_OPORT_CLKOUT, NOT_ROUTED, 0, 1, true, "clkout"}}},
        {DEV_ELEMENT_FRACTIONAL_PLL,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_REFCLK, DEV_ELEMENT_PLL_REFCLK_IN, 0, 1, true, "refclkin"},
          {IN, DB_IPORT_COREFBCLK, DEV_ELEMENT_PLL_FB_IN, 0, 1, true, "fbclkin"},
          {IN, DB_IPORT_ZDBFBCLK, DEV_ELEMENT_PLL_FB_IN, 1, 1, true, "zdbfbclk"},
          {OUT, DB_OPORT_VCOPH, NOT_ROUTED, 0, 8, true, "vcoph"},
          {OUT, DB_OPORT_FBCLK, DEV_ELEMENT_GCLK_FEEDBACK, 0, 1, true, "fbclk"}}},
        {DEV_ELEMENT_PLL_RECONFIG,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CLK, NOT_ROUTED, 0, 1, true, "clk"},
          {IN, DB_IPORT_DATAIN, NOT_ROUTED, 0, 8, true, "datain"},
          {OUT, DB_OPORT_DATAOUT, NOT_ROUTED, 0, 8, true, "dataout"}}},
        {DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_PHYS_IMPL_DEFAULT, counter_ports},
        {DEV_ELEMENT_PLL_EXTCLK_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CNTCLKIN, NOT_ROUTED, 0, 2, true, "cntclkin"},
          {IN, DB_IPORT_ENA, NOT_ROUTED, 0, 1, true, "ena"},
          {OUT, DB_OPORT_EXTCLK, DEV_ELEMENT_PLL_EXTCLK_OUT, 0, 1, true, "extclk"}}},
        {DEV_ELEMENT_PLL_LVDS_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_LVDS_COUNTER_IN, DEV_ELEMENT_PLL_REFCLK_IN, 0, CATALOGUE_LVDS_OUTPUT_COUNTERS, true, "clk"},
          lvdsclk_port,
          loaden_port}},
        {DEV_ELEMENT_PLL_DPA_OUTPUT, DEV_PHYS_IMPL_DEFAULT, dpa_output_ports},
        {DEV_ELEMENT_PLL_DLL_OUTPUT,
         DEV_PHYS_IMPL_DEFAULT,
         {{IN, DB_IPORT_CNTCLKIN, NOT_ROUTED, 0, 1, true, "cntclkin"},
          {IN, DB_IPORT_CLKIN, NOT_ROUTED, 0, 1, true, "clkin"},
          {OUT, DB_OPORT_CLKOUT, DEV_ELEMENT_PLL_DLL_CLK_OUT, 0, 1, true, "clkout"}}},
    };
}

int catalogue_f_pll_groups_per_group(DEV_FAMILY_ENUM family) {
    const CATALOGUE_CLOCK_FAMILY* row = find_clock_family(family);
    // An unknown family is an internal error here, unlike counter_has_second_vco_input.
    CATALOGUE_IE_UNLESS(row != nullptr);
    return row->f_pll_groups;
}

CATALOGUE_PLL_SIDES catalogue_default_pll_groups(DEV_FAMILY_ENUM family) {
    const CATALOGUE_CLOCK_FAMILY* row = find_clock_family(family);
    CATALOGUE_IE_UNLESS(row != nullptr);
    return row->default_groups;
}

CATALOGUE_PLL_GROUP catalogue_add_pll_group(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family, int x, int y, int dx,
                                            int dy, int counters, int z) {
    // Every block at a sub-location of its own, so that a routing element entering a
    // block names it: the PLL, its selector and its reconfiguration block first on their
    // half group's tile, then the half group; on the group's tile the group, its counters
    // and the other outputs.
    constexpr int group_offset = static_cast<int>(std::size(s_half_group_blocks)) + 1;
    // Example with z = 0 and 9 counters: group at 4, each half group at 3, PLL 0, selector 1,
    // reconfiguration 2, counters 5..13, then the external clock, LVDS, DPA and DLL outputs at
    // 14..17.
    CATALOGUE_PLL_GROUP result;
    int next_z = z + group_offset;
    result.group = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_FFPLL_GROUP), x, y, next_z++);
    // Half group h sits h steps of (dx, dy) from the group's tile, so half 0 shares the group's
    // tile. Its blocks occupy z..z + 3 there, below the group's own sub-locations.
    for (int h = 0; h < catalogue_f_pll_groups_per_group(family); ++h) {
        const int hx = x + h * dx;
        const int hy = y + h * dy;
        const DEV_GLOBAL_ID half = builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_F_PLL_GROUP), hx, hy,
                                                     z + group_offset - 1, result.group);
        result.half_groups.push_back(half);
        int half_z = z;
        for (DEV_ELEMENT_ENUM element : s_half_group_blocks) {
            const DEV_GLOBAL_ID block = builder.add_block(catalogue_first_impl(builder, element), hx, hy, half_z++, half);
            // plls and refclk_selects are filled in half group order.
            if (element == DEV_ELEMENT_FRACTIONAL_PLL) result.plls.push_back(block);
            // Half groups side by side along a row make a bottom or top group; side groups
            // stack theirs, corner row or not.
            if (element == DEV_ELEMENT_FRACTIONAL_PLL && dy == 0)
                builder.gid_data(block).set_bool(DEV_DIE_INFO_BOOL_IS_TOP_BOTTOM_PLL, true);
            if (element == DEV_ELEMENT_PLL_REFCLK_SELECT) result.refclk_selects.push_back(block);
        }
    }
    // Counters are children of the group. catalogue_connect_pll_group_inputs later needs at least
    // CATALOGUE_LVDS_OUTPUT_COUNTERS of them and uses the first as the cascade source.
    for (int k = 0; k < counters; ++k) {
        result.counters.push_back(
            builder.add_block(catalogue_first_impl(builder, DEV_ELEMENT_PLL_OUTPUT_COUNTER), x, y, next_z++, result.group));
    }
    for (DEV_ELEMENT_ENUM element : s_other_outputs) {
        // The clock module clusters a DPA output with its PLL in the half group, so the
        // group's one DPA output sits in its first half group, on the group's tile.
        const DEV_GLOBAL_ID parent =
            element == DEV_ELEMENT_PLL_DPA_OUTPUT ? result.half_groups.front() : result.group;
        const DEV_GLOBAL_ID block = builder.add_block(catalogue_first_impl(builder, element), x, y, next_z++, parent);
        // Kept for catalogue_connect_pll_group_inputs, which drives its counter inputs.
        if (element == DEV_ELEMENT_PLL_LVDS_OUTPUT) result.lvds_output = block;
    }
    return result;
}

void catalogue_add_lab_and_io_clocks(CATALOGUE_BUILDER& builder, const DEV_VECTOR<DEV_GLOBAL_ID>& labs,
                                     const DEV_VECTOR<DEV_GLOBAL_ID>& input_registers, int clocks,
                                     const CATALOGUE_SPINE_OF& spine) {
    constexpr auto IN = DYGR_BLK_PORT_INFO::TYPE_INPUT;
    // Coordinates come from the placed blocks, so every LAB and register must already be added.
    const DYGR_PLACE_INFO* place_info = builder.die()->get_place_info();
    for (DEV_GLOBAL_ID lab : labs) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(lab);
        for (int j = 0; j < clocks; ++j) {
            // Each LAB gets its own LABC per clock j (sub-location 0, index j, length 1), fed by
            // the spine element that `spine` returns for the LAB's position. The LAB's clk port
            // must be routed with at least `clocks` bits.
            const DEV_GLOBAL_ID labc = builder.add_route_element(DEV_ELEMENT_LABC, block->get_x(), block->get_y(), 0, j, 1);
            builder.connect(spine(block->get_x(), block->get_y(), j), labc);
            builder.connect(labc, builder.port_route_element(lab, IN, DB_IPORT_CLK, j));
        }
    }
    for (DEV_GLOBAL_ID reg : input_registers) {
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(reg);
        for (int j = 0; j < clocks; ++j) {
            // TBIOCs are shared per tile and clock. The first register on a tile creates one and
            // feeds it from the spine; later registers on that tile only add a fan-out from it.
            DEV_GLOBAL_ID tbioc = builder.find_route_element(DEV_ELEMENT_TBIOC, block->get_x(), block->get_y(), 0, j);
            if (tbioc == DEV_ILLEGAL_GLOBAL_ID) {
                tbioc = builder.add_route_element(DEV_ELEMENT_TBIOC, block->get_x(), block->get_y(), 0, j, 1);
                builder.connect(spine(block->get_x(), block->get_y(), j), tbioc);
            }
            builder.connect(tbioc, builder.port_route_element(reg, IN, DB_IPORT_CLK, j));
            // A global clock may leave the device through the I/O's output buffer, or
            // enable it.
            const DEV_GLOBAL_ID obuf = catalogue_io_output_buffer_of(builder, reg);
            // Bit 0 of the buffer's input and output enable gets a fan-in from the TBIOC of every
            // clock j.
            builder.connect(tbioc, builder.port_route_element(obuf, IN, DB_IPORT_BUFFER_IN, 0));
            builder.connect(tbioc, builder.port_route_element(obuf, IN, DB_IPORT_OE, 0));
        }
    }
}

CATALOGUE_CLOCK_BLOCK_TYPES catalogue_define_clock_block_types(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family) {
    CATALOGUE_CLOCK_BLOCK_TYPES types;
    // Implementations are made in table order, so catalogue_first_impl for CLKENA yields the GCLK
    // one. The PCLK implementation is made but not recorded in `types`.
    for (const CATALOGUE_CLOCK_BLOCK& block : catalogue_clock_blocks(family)) {
        const DYGR_PHYS_IMPL_INFO* impl = builder.add_phys_impl(block.element, block.impl, block.ports);
        if (block.element == DEV_ELEMENT_CLOCK_DRIVER) types.clock_driver = impl;
        if (block.element != DEV_ELEMENT_CLKENA) continue;
        if (block.impl == DEV_PHYS_IMPL_CLKENA_GCLK) types.clkena = impl;
        if (block.impl == DEV_PHYS_IMPL_CLKENA_QCLK) types.regional_clkena = impl;
    }
    types.counter_dests = builder.add_phys_impl(DEV_ELEMENT_PLL_COUNTER_DEST, DEV_PHYS_IMPL_DEFAULT, {});
    // Both types are created before their levels are set, as set_hierarchy_level requires; every
    // other clock block type stays a leaf.
    builder.set_hierarchy_level(DEV_ELEMENT_PLL_COUNTER_DEST, 1);
    builder.set_hierarchy_level(DEV_ELEMENT_CLOCK_DRIVER, 1);
    return types;
}

void catalogue_connect_pll_group_inputs(CATALOGUE_BUILDER& builder, const DEV_VECTOR<CATALOGUE_PLL_GROUP>& groups,
                                        const DEV_VECTOR<DEV_GLOBAL_ID>& clock_pin_ibufs) {
    for (size_t g = 0; g < groups.size(); ++g) {
        const CATALOGUE_PLL_GROUP& group = groups[g];
        // The groups form a ring: each group's cascade input comes from the first counter of the
        // next group, and the last group's from the first group's. A single group feeds itself.
        const DEV_GLOBAL_ID cascade = groups[(g + 1) % groups.size()].counters.front();
        for (DEV_GLOBAL_ID select : group.refclk_selects) {
            for (int bit = 0; bit < CATALOGUE_REFCLK_SELECT_CLOCK_INPUTS; ++bit) {
                // Clock pin buffers are dealt out cyclically. With 3 buffers, bits 0, 1, 2, 3 take
                // buffers 0, 1, 2, 0. The list must not be empty.
                const DEV_GLOBAL_ID pin = clock_pin_ibufs[static_cast<size_t>(bit) % clock_pin_ibufs.size()];
                builder.connect(builder.port_route_element(pin, OUT, DB_OPORT_BUFFER_OUT, 0),
                                builder.port_route_element(select, IN, DB_IPORT_CLKIN, bit));
            }
            builder.connect(builder.port_route_element(cascade, OUT, DB_OPORT_DIVCLK, 0),
                            builder.port_route_element(select, IN, DB_IPORT_CASCADEIN, 0));
        }
        CATALOGUE_IE_UNLESS(static_cast<int>(group.counters.size()) >= CATALOGUE_LVDS_OUTPUT_COUNTERS);
        for (int bit = 0; bit < CATALOGUE_LVDS_OUTPUT_COUNTERS; ++bit) {
            // Counter k drives bit k of the LVDS output's counter input. The lvdsclk and loaden
            // outputs are routed later and are not touched here.
            const DEV_GLOBAL_ID counter = group.counters[static_cast<size_t>(bit)];
            builder.connect(builder.port_route_element(counter, OUT, DB_OPORT_DIVCLK, 0),
                            builder.port_route_element(group.lvds_output, IN, DB_IPORT_LVDS_COUNTER_IN, bit));
        }
    }
}
