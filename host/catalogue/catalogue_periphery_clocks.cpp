#include "host/catalogue/catalogue_periphery_clocks.h"

#include <algorithm>
#include <map>
#include <utility>

#include "host/cdb/cdb_port_types.h"
#include "host/dygr/dygr_place_info.h"
#include "host/gen/gen.h"

namespace {

using PERIPHERY_REGION_INFO = DYGR_CLOCK_REGION_INFO;

// Above every other sub-location of an I/O tile.
constexpr int PERIPHERY_CLOCK_Z = 990;
// Above the spines of the global and regional clocks.
constexpr int PERIPHERY_SPINE_INDEX = 100;

struct PERIPHERY_CLOCK_BANK {
    DEV_GLOBAL_ID buffer;
    // The bank's rows; a bank of the bottom or top edge has its buffer's row only.
    int y0;
    int y1;
    bool top_bottom;
};

// The periphery clock buffers with the rows of the bank of their tile.
DEV_VECTOR<PERIPHERY_CLOCK_BANK> periphery_clock_banks(const CATALOGUE_BUILDER& b, bool top_bottom_banks) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    std::map<std::pair<int, int>, int> bank_of_tile;
    std::map<std::pair<int, int>, std::pair<int, int>> rows_of_bank;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_IO); ++i) {
        const DEV_GLOBAL_ID io = place->get_global_id(DEV_ELEMENT_IO, i);
        int bank = -1;
        if (!b.die()->get_int_data(io, DEV_DIE_INFO_INT_IO_BANK_ID, bank)) continue;
        const DYGR_PLACE_BLOCK* tile = place->get_place_block(io);
        bank_of_tile.emplace(std::make_pair(tile->get_x(), tile->get_y()), bank);
        const auto key = std::make_pair(tile->get_x(), bank);
        const auto found = rows_of_bank.find(key);
        if (found == rows_of_bank.end()) {
            rows_of_bank.emplace(key, std::make_pair(tile->get_y(), tile->get_y()));
        } else {
            found->second.first = std::min(found->second.first, tile->get_y());
            found->second.second = std::max(found->second.second, tile->get_y());
        }
    }
    DEV_VECTOR<PERIPHERY_CLOCK_BANK> result;
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_CLKENA); ++i) {
        const DEV_GLOBAL_ID buffer = place->get_global_id(DEV_ELEMENT_CLKENA, i);
        const DYGR_PLACE_BLOCK* block = place->get_place_block(buffer);
        if (block->get_phys_impl_info()->get_phys_impl() != DEV_PHYS_IMPL_CLKENA_PCLK) continue;
        if (!b.die()->is_global_id_enabled(buffer)) continue;
        if (block->get_x() != 0 && block->get_x() != place->get_nx() - 1) {
            if (top_bottom_banks && (block->get_y() == 0 || block->get_y() == place->get_ny() - 1))
                result.push_back({buffer, block->get_y(), block->get_y(), true});
            continue;
        }
        const auto bank = bank_of_tile.find(std::make_pair(block->get_x(), block->get_y()));
        CATALOGUE_IE_UNLESS(bank != bank_of_tile.end());
        const std::pair<int, int> rows = rows_of_bank.at(std::make_pair(block->get_x(), bank->second));
        result.push_back({buffer, rows.first, rows.second, false});
    }
    return result;
}

// The two vertically adjacent spine-clock regions of the column `x` nearest the edge of
// row `y` (bottom or top); the lower one, or null.
const DYGR_CLOCK_REGION* periphery_edge_pair(const DYGR_CLOCK_REGION_LIST& spine_regions, int x, int y) {
    for (size_t r = 0; r + 1 < spine_regions.size(); ++r) {
        const DYGR_CLOCK_REGION& low = spine_regions[r];
        const DYGR_CLOCK_REGION& high = spine_regions[r + 1];
        if (!low.contains(x, low.get_lower_left_corner().second) ||
            !high.contains(x, high.get_lower_left_corner().second) ||
            high.get_lower_left_corner().second != low.get_upper_right_corner().second + 1)
            continue;
        // At the bottom edge the pair starts with the region of the edge row, at the top
        // it ends with it.
        if (low.contains(x, y) || high.contains(x, y)) return &low;
    }
    return nullptr;
}

// The LABs of each row, ascending: every periphery clock asks for the LABs of two regions,
// and a walk over all of the device's LABs for each would grow with its square.
DEV_VECTOR<DEV_GID_VECTOR> periphery_labs_by_row(const DYGR_PLACE_INFO* place) {
    DEV_VECTOR<DEV_GID_VECTOR> rows(static_cast<size_t>(place->get_ny()));
    for (int i = 0; i < place->get_num_element(DEV_ELEMENT_LAB); ++i) {
        const DEV_GLOBAL_ID gid = place->get_global_id(DEV_ELEMENT_LAB, i);
        rows[static_cast<size_t>(place->get_place_block(gid)->get_y())].push_back(gid);
    }
    return rows;
}

// The region's LABs, ascending.
DEV_VECTOR<const DYGR_PLACE_BLOCK*> periphery_labs_in(const DYGR_PLACE_INFO* place,
                                                      const DEV_VECTOR<DEV_GID_VECTOR>& labs_by_row,
                                                      const DYGR_CLOCK_REGION& region) {
    DEV_GID_VECTOR gids;
    const int y0 = std::max(0, region.get_lower_left_corner().second);
    const int y1 = std::min(static_cast<int>(labs_by_row.size()) - 1, region.get_upper_right_corner().second);
    for (int y = y0; y <= y1; ++y)
        for (DEV_GLOBAL_ID gid : labs_by_row[static_cast<size_t>(y)])
            if (region.contains(place->get_place_block(gid)->get_x(), y)) gids.push_back(gid);
    std::sort(gids.begin(), gids.end());
    DEV_VECTOR<const DYGR_PLACE_BLOCK*> labs;
    for (DEV_GLOBAL_ID gid : gids) labs.push_back(place->get_place_block(gid));
    return labs;
}

}  // namespace

void catalogue_add_periphery_clocks(CATALOGUE_BUILDER& b, bool top_bottom_banks) {
    const DYGR_PLACE_INFO* place = b.die()->get_place_info();
    const DEV_VECTOR<PERIPHERY_CLOCK_BANK> clocks = periphery_clock_banks(b, top_bottom_banks);
    const DYGR_CLOCK_REGION_LIST& spine_regions =
        place->get_clock_region_info()->get_clock_region_list(PERIPHERY_REGION_INFO::REGION_SPINE_CLOCK);
    const DEV_VECTOR<DEV_GID_VECTOR> labs_by_row = periphery_labs_by_row(place);
    int index = 0;
    for (const PERIPHERY_CLOCK_BANK& clock : clocks) {
        const DYGR_PLACE_BLOCK* block = place->get_place_block(clock.buffer);
        const int x = block->get_x();
        CATALOGUE_IE_UNLESS(clock.top_bottom || x == 0 || x == place->get_nx() - 1);
        const DEV_ELEMENT_ENUM kind = x < place->get_nx() / 2 ? DEV_ELEMENT_PCLK_LEFT : DEV_ELEMENT_PCLK_RIGHT;
        const DEV_GLOBAL_ID wire =
            b.add_route_element(kind, x, clock.y0, PERIPHERY_CLOCK_Z, index, clock.y1 - clock.y0 + 1);
        b.connect(b.port_route_element(clock.buffer, catalogue_table::OUT, DB_OPORT_CLOCK_OUT, 0), wire);
        // A periphery clock spans two spine-clock regions: the two neighbours on the bank's
        // side that share the most rows with the bank (the lower of equals).
        const DYGR_CLOCK_REGION* best =
            clock.top_bottom ? periphery_edge_pair(spine_regions, x, clock.y0) : nullptr;
        int best_rows = 0;
        for (size_t r = 0; !clock.top_bottom && r + 1 < spine_regions.size(); ++r) {
            const DYGR_CLOCK_REGION& low = spine_regions[r];
            const DYGR_CLOCK_REGION& high = spine_regions[r + 1];
            if (!low.contains(x, low.get_lower_left_corner().second) ||
                !high.contains(x, high.get_lower_left_corner().second) ||
                high.get_lower_left_corner().second != low.get_upper_right_corner().second + 1)
                continue;
            const int rows = std::min(high.get_upper_right_corner().second, clock.y1) -
                             std::max(low.get_lower_left_corner().second, clock.y0) + 1;
            if (rows > best_rows) {
                best = &low;
                best_rows = rows;
            }
        }
        CATALOGUE_IE_UNLESS(best != nullptr);
        const DYGR_CLOCK_REGION* pair[] = {best, best + 1};
        // A spine of its own in each of the two regions, beside the global clocks' (which
        // the global buffers need whole); like the regional spines it shares the first
        // clock of the region's logic blocks.
        for (const DYGR_CLOCK_REGION* region : pair) {
            const auto [rx0, ry0] = region->get_lower_left_corner();
            const auto [rx1, ry1] = region->get_upper_right_corner();
            const DEV_GLOBAL_ID spine = b.add_route_element(DEV_ELEMENT_SCLK, rx0, ry0, 0, PERIPHERY_SPINE_INDEX + index,
                                                            ry1 - ry0 + 1);
            b.connect(wire, spine);
            for (const DYGR_PLACE_BLOCK* lab : periphery_labs_in(place, labs_by_row, *region)) {
                const DEV_GLOBAL_ID labc = b.find_route_element(DEV_ELEMENT_LABC, lab->get_x(), lab->get_y(), 0, 0);
                CATALOGUE_IE_UNLESS(labc != DEV_ILLEGAL_GLOBAL_ID);
                b.connect(spine, labc);
            }
        }
        const auto [x0, y0] = best->get_lower_left_corner();
        const auto [x1, y1] = pair[1]->get_upper_right_corner();
        b.add_clock_region(PERIPHERY_REGION_INFO::REGION_PERIPHERY_CLOCK, stl_sprintf("PCLK_%d", index), x0, y0, x1, y1,
                           best->get_signal_capacity());
        ++index;
    }
}
