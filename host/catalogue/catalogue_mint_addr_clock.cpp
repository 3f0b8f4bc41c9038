/*
 * Routes the address/command clock of each DQS group to the output-enable DDIO clock inputs on the
 * group's pad tiles. For every group it first makes sure the leveling-mux path of the group's DQS
 * logic block has a clock phase select at the family's position. Missing selects are added with
 * the same feeds as the path's first select. Next it adds the PHASE_CLKOUT port elements of every
 * clock phase select, then connects each group's chosen select to the tiles the group spans. Where
 * the layout says so, the tile just past a group is driven too, unless some group holds that tile.
 */
#include "host/catalogue/catalogue_mint_addr_clock.h"

#include <algorithm>

#include "host/catalogue/catalogue_io_blocks.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_block_hierarchy_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

namespace {

using catalogue_table::IN;
using catalogue_table::OUT;

// Per-family layout: where the address/command select sits, and whether the tile just past a group
// is driven as well.
struct ADDR_CLOCK_LAYOUT {
    DEV_FAMILY_ENUM family;
    // Of the address/command clock's select among the leveling-mux path's selects.
    int position;
    bool reaches_free_tile;
};

constexpr ADDR_CLOCK_LAYOUT s_addr_clock_layouts[] = {
    {DEV_FAMILY_TORVIK, 0, false},
    {DEV_FAMILY_DRALEN, 4, true},
    {DEV_FAMILY_MIRTEL, 4, true},
};

// A family missing from the table is an internal error.
const ADDR_CLOCK_LAYOUT& layout_of(DEV_FAMILY_ENUM family) {
    for (const ADDR_CLOCK_LAYOUT& layout : s_addr_clock_layouts) {
        if (layout.family == family) return layout;
    }
    CATALOGUE_IE_UNLESS(false);
    return s_addr_clock_layouts[0];
}

// Only direct children of the given element kind, in sibling order.
DEV_VECTOR<DEV_GLOBAL_ID> children_of(const DYGR_PLACE_INFO* place, DEV_GLOBAL_ID parent, DEV_ELEMENT_ENUM element) {
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    DEV_VECTOR<DEV_GLOBAL_ID> children;
    for (DEV_GLOBAL_ID child = hierarchy->get_first_child(parent); child != DEV_ILLEGAL_GLOBAL_ID;
         child = hierarchy->get_next_sibling(child)) {
        if (place->get_place_block(child)->get_element_enum() == element) children.push_back(child);
    }
    return children;
}

// The highest sub-location of a block and the blocks below it.
int highest_z(const DYGR_PLACE_INFO* place, DEV_GLOBAL_ID gid) {
    const DYGR_PLACE_BLOCK_HIERARCHY_INFO* hierarchy = place->get_hierarchy_info();
    int z = place->get_place_block(gid)->get_z();
    for (DEV_GLOBAL_ID child = hierarchy->get_first_child(gid); child != DEV_ILLEGAL_GLOBAL_ID;
         child = hierarchy->get_next_sibling(child)) {
        z = std::max(z, highest_z(place, child));
    }
    return z;
}

// A group of n pads spans n/2 tiles from (x, y), stepping by (dx, dy). For example, 6 pads at (10,
// 4) with dx 0 and dy 1 hold (10, 4), (10, 5) and (10, 6).
bool holds_tile(const CATALOGUE_DQS_GROUP& group, int x, int y) {
    for (int k = 0; k < group.pads / 2; ++k) {
        if (x == group.x + group.dx * k && y == group.y + group.dy * k) return true;
    }
    return false;
}

// The address/command select of the group's path, after adding the selects it lacks.
DEV_GLOBAL_ID complete_path(CATALOGUE_BUILDER& builder, const CATALOGUE_DQS_GROUP& group, int position) {
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    const DEV_GLOBAL_ID dqslb = place->get_global_id(DEV_ELEMENT_DQS_LOGIC_BLOCK, group.x, group.y, 0);
    CATALOGUE_IE_UNLESS(dqslb != DEV_ILLEGAL_GLOBAL_ID);
    const DEV_VECTOR<DEV_GLOBAL_ID> paths = children_of(place, dqslb, DEV_ELEMENT_DQSLB_LMUX_PATH);
    CATALOGUE_IE_UNLESS(paths.size() == 1);
    DEV_VECTOR<DEV_GLOBAL_ID> selects = children_of(place, paths.front(), DEV_ELEMENT_CLK_PHASE_SELECT);
    CATALOGUE_IE_UNLESS(!selects.empty());
    const DYGR_PHYS_IMPL_INFO* impl = place->get_place_block(selects.front())->get_phys_impl_info();
    // Added selects copy the fan-ins of the first select's clock input, so they share its sources.
    const DEV_GID_VECTOR feeds = builder.die()->get_route_info()->get_route_element(
        builder.port_route_element(selects.front(), IN, DB_IPORT_PHASE_CLKIN, 0))->get_fanins();
    // New selects start one above the highest z used under the DQS logic block, so no sub-location
    // is reused. With position 4 and two existing selects, three are added, at z, z+1 and z+2.
    int z = highest_z(place, dqslb) + 1;
    while (static_cast<int>(selects.size()) <= position) {
        const DEV_GLOBAL_ID cps = builder.add_block(impl, group.x, group.y, z++, paths.front());
        const DEV_GLOBAL_ID clkin = builder.port_route_element(cps, IN, DB_IPORT_PHASE_CLKIN, 0);
        for (DEV_GLOBAL_ID feed : feeds) builder.connect(feed, clkin);
        selects.push_back(cps);
    }
    return selects[static_cast<size_t>(position)];
}

// The clock input of the output-enable DDIO of both pads of a tile, where it has them.
void drive_tile(CATALOGUE_BUILDER& builder, DEV_GLOBAL_ID clock, int x, int y) {
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    // Covers the two OE register sub-locations of a tile, one per pad. A missing DDIO is skipped.
    // An existing clock-in element is reused, so a tile driven twice gets no second element.
    for (int z = CATALOGUE_IO_OE_REGISTER_FIRST_Z; z < CATALOGUE_IO_OE_REGISTER_FIRST_Z + 2; ++z) {
        if (place->get_global_id(DEV_ELEMENT_MP_DDIO_OE, x, y, z) == DEV_ILLEGAL_GLOBAL_ID) continue;
        DEV_GLOBAL_ID clkin = builder.find_route_element(DEV_ELEMENT_MP_DDIO_OE_CLK_IN, x, y, z, 0);
        if (clkin == DEV_ILLEGAL_GLOBAL_ID) clkin = builder.add_route_element(DEV_ELEMENT_MP_DDIO_OE_CLK_IN, x, y, z, 0, 0);
        builder.connect(clock, clkin);
    }
}

}  // namespace

void catalogue_add_addr_clock_routing(CATALOGUE_BUILDER& builder, DEV_FAMILY_ENUM family,
                                      const DEV_VECTOR<CATALOGUE_DQS_GROUP>& groups) {
    const ADDR_CLOCK_LAYOUT& layout = layout_of(family);
    const DYGR_PLACE_INFO* place = builder.die()->get_place_info();
    DEV_VECTOR<DEV_GLOBAL_ID> addr_selects;
    for (const CATALOGUE_DQS_GROUP& group : groups) {
        // The pad count must be positive and even, because each tile holds two pads.
        CATALOGUE_IE_UNLESS(group.pads > 0 && group.pads % 2 == 0);
        addr_selects.push_back(complete_path(builder, group, layout.position));
    }
    // Counted only after every group's path is complete, so the added selects get their output
    // elements too.
    const int selects = place->get_num_element(DEV_ELEMENT_CLK_PHASE_SELECT);
    for (int i = 0; i < selects; ++i) {
        builder.add_port_route_elements(place->get_global_id(DEV_ELEMENT_CLK_PHASE_SELECT, i), OUT,
                                        DB_OPORT_PHASE_CLKOUT);
    }
    for (size_t i = 0; i < groups.size(); ++i) {
        const CATALOGUE_DQS_GROUP& group = groups[i];
        const DEV_GLOBAL_ID clock = builder.port_route_element(addr_selects[i], OUT, DB_OPORT_PHASE_CLKOUT, 0);
        const int tiles = group.pads / 2;
        for (int k = 0; k < tiles; ++k) drive_tile(builder, clock, group.x + group.dx * k, group.y + group.dy * k);
        if (!layout.reaches_free_tile) continue;
        // The tile just past the group's last one. It is driven only if no group holds it, so a
        // neighbouring group's tile takes only its own clock.
        const int x = group.x + group.dx * tiles;
        const int y = group.y + group.dy * tiles;
        const bool held = std::any_of(groups.begin(), groups.end(),
                                      [&](const CATALOGUE_DQS_GROUP& other) { return holds_tile(other, x, y); });
        if (!held) drive_tile(builder, clock, x, y);
    }
}
