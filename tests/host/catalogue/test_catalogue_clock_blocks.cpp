/*
 * Checks the clock block types and clock regions that the catalogue builds, for each family's
 * default device and for a list of named parts. The first test looks up each PLL and clock-driver
 * kind in the place info. It requires a first physical implementation with at least one input that
 * matches its WYSIWYG port, then checks the clock-enable implementation and counts the counter's
 * VCO-phase inputs. The second test walks the clock regions and the routing graph, using a
 * file-local helper that tests region nesting by its corners.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "host/catalogue/catalogue_clock_blocks.h"
#include "host/catalogue/catalogue_default_part.h"
#include "host/catalogue/catalogue_families.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_device.h"
#include "host/dygr/dygr_clock_region_info.h"
#include "host/dygr/dygr_die_info.h"
#include "host/dygr/dygr_place_info.h"
#include "host/dygr/dygr_route_info.h"

// The clock module builds the port symbols of every PLL and clock-driver kind from the
// block types, placed or not.
TEST(CatalogueClockBlocks, EveryDefaultPartHasTheClockBlockTypesWithInputs) {
    // Eleven element kinds: the clock enable, select and burst blocks, plus the fractional PLL and
    // its reconfiguration, reference-select and output sub-blocks. Each kind must exist as a block
    // type in every family.
    const DEV_ELEMENT_ENUM kinds[] = {
        DEV_ELEMENT_CLKENA,         DEV_ELEMENT_CLKSELECT,          DEV_ELEMENT_CLKBURST,
        DEV_ELEMENT_FRACTIONAL_PLL, DEV_ELEMENT_PLL_RECONFIG,       DEV_ELEMENT_PLL_REFCLK_SELECT,
        DEV_ELEMENT_PLL_OUTPUT_COUNTER, DEV_ELEMENT_PLL_EXTCLK_OUTPUT, DEV_ELEMENT_PLL_LVDS_OUTPUT,
        DEV_ELEMENT_PLL_DPA_OUTPUT, DEV_ELEMENT_PLL_DLL_OUTPUT,
    };
    // The three families share every expectation except the VCO-phase count at the end of the
    // loop. SCOPED_TRACE makes a failure name the family it came from.
    for (DEV_FAMILY_ENUM family : {DEV_FAMILY_TORVIK, DEV_FAMILY_DRALEN, DEV_FAMILY_MIRTEL}) {
        SCOPED_TRACE(family);
        // The unique_ptr owns the built device, so each family's device is freed at the end of its
        // own iteration.
        std::unique_ptr<DEV_DEVICE> device(catalogue_build_default_device(family));
        const DYGR_PLACE_INFO* place_info = device->get_die_info()->get_dygr_die_info()->get_place_info();
        for (DEV_ELEMENT_ENUM kind : kinds) {
            SCOPED_TRACE(kind);
            // A kind with no block type gives nullptr, and ASSERT_NE ends the test before the
            // pointer is dereferenced below.
            const DYGR_BLK_TYPE_INFO* type = place_info->get_block_type(kind);
            ASSERT_NE(type, nullptr);
            // Only the first physical implementation is examined, so the list must be non-empty
            // before [0] is taken.
            ASSERT_FALSE(type->get_physical_implementation_list().empty());
            int inputs = 0;
            // A port adds 1 only when it is an input and also matches its WYSIWYG port. A type
            // whose inputs all fail the match sums to 0 and fails the check.
            for (const DYGR_BLK_PORT_INFO& port : type->get_physical_implementation_list()[0]->get_port_list())
                inputs += port.get_type() == DYGR_BLK_PORT_INFO::TYPE_INPUT && port.matches_wysiwyg_port();
            EXPECT_GT(inputs, 0);
        }
        // The clock-enable type's first implementation, the same one checked for inputs above,
        // must be the global-clock variant.
        EXPECT_EQ(place_info->get_block_type(DEV_ELEMENT_CLKENA)->get_physical_implementation_list()[0]->get_phys_impl(),
                  DEV_PHYS_IMPL_CLKENA_GCLK);
        // The low-cost family's counters take one PLL's VCO phases only.
        int vco_inputs = 0;
        // Scans the output counter's first implementation for inputs whose port type index is
        // either VCO phase.
        for (const DYGR_BLK_PORT_INFO& port : place_info->get_block_type(DEV_ELEMENT_PLL_OUTPUT_COUNTER)
                                                  ->get_physical_implementation_list()[0]
                                                  ->get_port_list()) {
            // Each bool adds 0 or 1. A counter with both VCOPH0 and VCOPH1 ports sums to 2; one
            // with only VCOPH0 sums to 1.
            vco_inputs += port.get_port_type_index() == DB_IPORT_VCOPH0 || port.get_port_type_index() == DB_IPORT_VCOPH1;
        }
        // Mirtel expects 1; Torvik and Dralen expect 2.
        EXPECT_EQ(vco_inputs, family == DEV_FAMILY_MIRTEL ? 1 : 2);
    }
}

namespace {

using CLOCK_BLOCKS_REGION = DYGR_CLOCK_REGION_INFO;

// Tests only the lower-left and upper-right corners of inner against outer, which for axis-aligned
// rectangles is enough to place all of inner within outer.
bool clock_blocks_inside(const DYGR_CLOCK_REGION& inner, const DYGR_CLOCK_REGION& outer) {
    return outer.contains(inner.get_lower_left_corner().first, inner.get_lower_left_corner().second) &&
           outer.contains(inner.get_upper_right_corner().first, inner.get_upper_right_corner().second);
}

}  // namespace

// With four spine-clock regions a quadrant, row clocks and spines stay within their
// spine-clock region, and each periphery clock buffer of a bank reaches, over one
// periphery clock wire, one spine in each of the two spine-clock regions that form its
// periphery-clock region.
TEST(CatalogueClockBlocks, SpineAndPeripheryClockRegionsNest) {
    // Each part's expected count of spine-clock and periphery-clock regions. For DRL8A and MRT15A
    // the zero also forces zero periphery clock wires, through the size check on the collected
    // wires below.
    const struct {
        const char* part;
        size_t spine_regions;
        size_t periphery_regions;
    } cases[] = {{"TRV44A", 16, 2}, {"TRV44A-ES", 16, 2}, {"TRV44W8", 16, 2},
                 {"DRL8L", 16, 2},  {"DRL8A", 4, 0},      {"MRT15A", 4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        // The lookup result is dereferenced unchecked, so every name in the table must be a
        // catalogue part.
        std::unique_ptr<DEV_DEVICE> device(catalogue_build_device(*catalogue_find_part_by_name(c.part)));
        const DYGR_DIE_INFO* die = device->get_die_info()->get_dygr_die_info();
        const DYGR_PLACE_INFO* place = die->get_place_info();
        const DYGR_ROUTE_INFO* route = die->get_route_info();
        const DYGR_CLOCK_REGION_INFO* regions = place->get_clock_region_info();
        const DYGR_CLOCK_REGION_LIST& spines = regions->get_clock_region_list(CLOCK_BLOCKS_REGION::REGION_SPINE_CLOCK);
        const DYGR_CLOCK_REGION_LIST& periphery =
            regions->get_clock_region_list(CLOCK_BLOCKS_REGION::REGION_PERIPHERY_CLOCK);
        ASSERT_EQ(spines.size(), c.spine_regions);
        ASSERT_EQ(periphery.size(), c.periphery_regions);

        // Zero holders means a row-clock region straddles spine regions or lies outside all of
        // them. Two means spine regions overlap. Only exactly one passes.
        for (const DYGR_CLOCK_REGION& row : regions->get_clock_region_list(CLOCK_BLOCKS_REGION::REGION_ROW_CLOCK)) {
            int holders = 0;
            for (const DYGR_CLOCK_REGION& spine : spines) holders += clock_blocks_inside(row, spine);
            EXPECT_EQ(holders, 1) << row.get_name();
        }
        // A spine drives the logic-block clocks of its own region only.
        for (int i = 0; i < route->get_num_element(DEV_ELEMENT_SCLK); ++i) {
            const DYGR_ROUTE_ELEMENT* sclk = route->get_route_element(route->get_global_id(DEV_ELEMENT_SCLK, i));
            const DYGR_CLOCK_REGION* own = nullptr;
            // A spine's own region is found by matching its tile to a region's lower-left corner.
            // The int casts make the tile a pair of ints comparable with the corner.
            for (const DYGR_CLOCK_REGION& spine : spines)
                if (spine.get_lower_left_corner() == std::make_pair(int(sclk->get_x()), int(sclk->get_y()))) own = &spine;
            ASSERT_NE(own, nullptr);
            for (DEV_GLOBAL_ID fanout : sclk->get_fanouts()) {
                const DYGR_ROUTE_ELEMENT* labc = route->get_route_element(fanout);
                // Fanouts of other kinds are skipped; only LAB clocks are held to the spine's
                // region.
                if (labc->get_element_enum() != DEV_ELEMENT_LABC) continue;
                EXPECT_TRUE(own->contains(labc->get_x(), labc->get_y())) << own->get_name();
            }
        }

        // Left wires come first, then right ones, so a wire's position in this vector need not
        // match its region's position in the periphery list.
        DEV_VECTOR<const DYGR_ROUTE_ELEMENT*> wires;
        for (DEV_ELEMENT_ENUM kind : {DEV_ELEMENT_PCLK_LEFT, DEV_ELEMENT_PCLK_RIGHT})
            for (int i = 0; i < route->get_num_element(kind); ++i)
                wires.push_back(route->get_route_element(route->get_global_id(kind, i)));
        ASSERT_EQ(wires.size(), periphery.size());
        for (size_t k = 0; k < wires.size(); ++k) {
            const DYGR_ROUTE_ELEMENT* wire = wires[k];
            // The wire's own index, not its position in wires, picks the periphery-clock region it
            // serves.
            const DYGR_CLOCK_REGION& region = periphery[static_cast<size_t>(wire->get_index())];
            SCOPED_TRACE(region.get_name());
            // Fed by the output of the periphery clock buffer on its tile.
            ASSERT_EQ(wire->get_fanins().size(), 1u);
            const DYGR_ROUTE_ELEMENT* out = route->get_route_element(wire->get_fanins().front());
            EXPECT_EQ(out->get_element_enum(), DEV_ELEMENT_CLKENA_OUT);
            // Scans every block on the driver's tile for a clock enable at the same z with the
            // periphery implementation. Any one match sets the flag.
            bool periphery_buffer = false;
            for (DEV_GLOBAL_ID block : place->get_global_ids_at(out->get_x(), out->get_y())) {
                const DYGR_PLACE_BLOCK* b = place->get_place_block(block);
                periphery_buffer |= b->get_element_enum() == DEV_ELEMENT_CLKENA && b->get_z() == out->get_z() &&
                                    b->get_phys_impl_info()->get_phys_impl() == DEV_PHYS_IMPL_CLKENA_PCLK;
            }
            EXPECT_TRUE(periphery_buffer);
            // A driver in column 0 must feed a left wire; any other column must feed a right wire.
            EXPECT_EQ(wire->get_element_enum(), out->get_x() == 0 ? DEV_ELEMENT_PCLK_LEFT : DEV_ELEMENT_PCLK_RIGHT);
            // One spine in each of the two neighbouring spine-clock regions that make up
            // the periphery-clock region.
            std::set<std::string> reached;
            // Every fanout must be a spine. Each spine adds the name of every spine-clock region
            // that contains its tile.
            for (DEV_GLOBAL_ID fanout : wire->get_fanouts()) {
                const DYGR_ROUTE_ELEMENT* sclk = route->get_route_element(fanout);
                ASSERT_EQ(sclk->get_element_enum(), DEV_ELEMENT_SCLK);
                for (const DYGR_CLOCK_REGION& spine : spines)
                    if (spine.contains(sclk->get_x(), sclk->get_y())) reached.insert(spine.get_name());
            }
            // The set must hold exactly two regions and equal the reached set, and the wire has
            // exactly two fanouts, so each of the two regions gets exactly one spine.
            std::set<std::string> inside;
            for (const DYGR_CLOCK_REGION& spine : spines)
                if (clock_blocks_inside(spine, region)) inside.insert(spine.get_name());
            EXPECT_EQ(inside.size(), 2u);
            EXPECT_EQ(reached, inside);
            EXPECT_EQ(wire->get_fanouts().size(), 2u);
        }
    }
}
