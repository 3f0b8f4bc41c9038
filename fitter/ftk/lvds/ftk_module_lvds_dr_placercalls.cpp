// The PLL rules of the Dralen and Mirtel LVDS modules and the placer callbacks through
// which they steer the PLL groups that clock their DPAs.
#include <string>
#include <utility>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "fitter/ftk/lvds/ftk_module_lvds_dr.h"
#include "fitter/ftk/lvds/ftk_module_lvds_mt.h"
#include "host/cdb/cdb_port_types.h"
#include "host/dev/dev_location.h"
#include "host/dygr/dygr_die_info.h"
#include "host/fitcc/fitcc_device.h"
#include "host/fitcc/fitcc_env.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"
#include "host/fpp/fpp_rand.h"

namespace {

// The bands of one edge-class function: below `low` class 0, from `size - high` on
// class 1; the device size is read once.
struct FTK_LVDS_EDGE_BANDS {
    // True when the bands apply to Y, measured against the device's row count, and false for X and
    // its column count.
    bool vertical;
    int low;
    int high;
    // Set once the device size is cached in size; after that the device is not asked again for the
    // life of the process.
    bool read;
    int size;
};

// Dralen vertical bands: with 100 rows, y below 17 is class 0, y from 63 on is class 1, and
// everything between is class 2.
FTK_LVDS_EDGE_BANDS s_lvds_dr_vert_bands = {true, 17, 37, false, 0};
FTK_LVDS_EDGE_BANDS s_lvds_mt_vert_bands = {true, 25, 25, false, 0};
// Horizontal bands one column wide: only column 0 is class 0 and only the last column is class 1.
FTK_LVDS_EDGE_BANDS s_lvds_dr_horiz_bands = {false, 1, 1, false, 0};
FTK_LVDS_EDGE_BANDS s_lvds_mt_horiz_bands = {false, 1, 1, false, 0};

// Returns 0, 1 or 2 for a coordinate, where class 2 means it lies outside both bands. The struct
// is updated in place on first use, so each band set caches its own device dimension.
int ftk_lvds_edge_class(FTK_LVDS_EDGE_BANDS& bands, int coordinate) {
    if (bands.vertical) FTK_IE_UNLESS_TEXT(coordinate >= 0, "y >= 0");
    if (!bands.read) {
        const FITCC_DEVICE* device = FITCC_ENV::s_env->get_device();
        bands.size = bands.vertical ? device->get_ny() : device->get_nx();
        bands.read = true;
    }
    if (bands.vertical)
        FTK_IE_UNLESS_TEXT(bands.size > 0, "Y_MAX > 0");
    else
        FTK_IE_UNLESS_TEXT(bands.size > 0, "X_MAX > 0");
    // The low band first: on a device too small for both, a coordinate in it is class 0.
    if (coordinate < bands.low) return 0;
    // Example with the Mirtel vertical bands and 60 rows: y=30 is not below 25 but is below 35, so
    // it is class 2, while y=40 falls through to class 1.
    if (coordinate < bands.size - bands.high) return 2;
    return 1;
}

// Side PLLs lie between the vertical bands; the others are on the top or bottom edge,
// in a corner when also in a horizontal band.
enum FTK_LVDS_PLL_POSITION { FTK_LVDS_PLL_TOP_BOTTOM, FTK_LVDS_PLL_CORNER, FTK_LVDS_PLL_SIDE };

// Vertical class 2 is a side PLL whatever X is. Otherwise horizontal class 2 means the top or
// bottom edge, and class 0 or 1 means a corner.
FTK_LVDS_PLL_POSITION ftk_lvds_pll_position(int vertical_class, int horizontal_class) {
    if (vertical_class == 2) return FTK_LVDS_PLL_SIDE;
    return horizontal_class == 2 ? FTK_LVDS_PLL_TOP_BOTTOM : FTK_LVDS_PLL_CORNER;
}

// Debug listing with 1-based positions.
void ftk_lvds_list_locations(const std::vector<FPP_LOCATION*>& locations) {
    for (size_t i = 0; i < locations.size(); ++i)
        ftk_msg_debug(MSG_D_LEVEL_2, "%d %s", static_cast<int>(i + 1), locations[i]->cname());
}

// The family test of the Mirtel candidate order, made once per process.
bool s_lvds_mt_sort_read = false;
// Cached result of the family test, meaningful only once s_lvds_mt_sort_read is true.
bool s_lvds_mt_sort_on = false;

}  // namespace

// Wrappers that bind each family and axis to its band table; the Dralen and Mirtel tables differ
// only in their vertical bands.
int get_vert_edge_enum_pll(int y) { return ftk_lvds_edge_class(s_lvds_dr_vert_bands, y); }
int get_vert_edge_enum_pll_mt(int y) { return ftk_lvds_edge_class(s_lvds_mt_vert_bands, y); }
int get_horiz_edge_enum_pll(int x) { return ftk_lvds_edge_class(s_lvds_dr_horiz_bands, x); }
int get_horiz_edge_enum_pll_mt(int x) { return ftk_lvds_edge_class(s_lvds_mt_horiz_bands, x); }

// Gives each FFPLL group on the top or bottom edge one unit of the high-speed LVDS PLL resource. A
// group's position is taken from its first output counter's device X and Y, and groups with no
// counters, side groups and corner groups get none.
void FTK_MODULE_LVDS_DR::add_lvds_pll_resources() {
    const std::vector<FPP_LOCATION*> pll_groups = m_fpp_device->locations(m_ffpll_group_symbol);
    for (FPP_LOCATION* group : pll_groups) {
        const std::vector<FPP_LOCATION*> counters = group->descendants(m_pll_output_counter_symbol);
        if (counters.empty()) continue;
        DEV_LOCATION location;
        m_die_info->get_location(static_cast<DEV_GLOBAL_ID>(get_gid_from_fpp_location(counters.front())), location);
        const int horizontal = get_horiz_edge_enum_pll(location[DEV_LOCATION_X]);
        const int vertical = get_vert_edge_enum_pll(location[DEV_LOCATION_Y]);
        if (ftk_lvds_pll_position(vertical, horizontal) != FTK_LVDS_PLL_TOP_BOTTOM) continue;
        group->add_resource(FPP_RESOURCE::create_constant(m_lvds_high_speed_pll_symbol, FPP_NULL, 1), true);
    }
}

// Collects the distinct FFPLL group cells that clock any DPA, using a set so that a PLL shared by
// several DPAs or reached through several ports is handled once. It then assigns them to this
// module, adds the LVDS PLL requirement and always returns true.
bool FTK_MODULE_LVDS_DR_MT_IMPL::setup_placement_callbacks() {
    FTK_LVDS_PLL_CELL_SET pll_cells;
    for (FPP_CELL* dst_cell : m_fpp_design->get_cells(m_serdes_dpa_symbol)) {
        FTK_IE_UNLESS_TEXT(dst_cell && dst_cell->type() == m_serdes_dpa_symbol, "dst_cell && dst_cell->type() == cell_type");
        std::vector<FPP_CELL*> dpa_plls;
        get_pll_cell_from_dpa_cell(dst_cell, dpa_plls);
        for (FPP_CELL* pll : dpa_plls)
            if (pll != nullptr && pll->type() == m_ffpll_group_symbol) pll_cells.insert(pll);
    }
    for (FPP_CELL* pll_cell : pll_cells) {
        FTK_IE_UNLESS_TEXT(pll_cell && pll_cell->type() == m_ffpll_group_symbol,
                           "pll_cell && pll_cell->type() == FFPLL_GROUP");
        pll_cell->set_module(this);
    }
    add_lvds_pll_requirements(pll_cells);
    return true;
}

void FTK_MODULE_LVDS_DR::add_lvds_pll_requirements(FTK_LVDS_PLL_CELL_SET& pll_cells) {
    for (FPP_CELL* pll_cell : pll_cells) {
        FTK_IE_UNLESS_TEXT(pll_cell && pll_cell->type() == m_ffpll_group_symbol,
                           "pll_cell && pll_cell->type() == FFPLL_GROUP");
        // Each clocking PLL group asks for the high-speed resource, which add_lvds_pll_resources
        // offers only on top and bottom groups.
        pll_cell->add_requirement(FPP_REQUIREMENT(m_lvds_high_speed_pll_symbol, FPP_NULL, 1, 2));
    }
}

// Follows the DPA's clock inputs to their linked cells: CLKIN index 0, RX_FCLK, and TX_FCLK when
// the family sets pll_through_tx_fclk. Each linked cell's FFPLL group ancestor is appended to
// pll_cells without clearing it first, so entries may repeat.
void FTK_MODULE_LVDS_DR_MT_IMPL::get_pll_cell_from_dpa_cell(FPP_CELL* dpa_cell, std::vector<FPP_CELL*>& pll_cells) {
    std::vector<FPP_SYMBOL> ports = {
        iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_CLKIN, 0).second,
        iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_RX_FCLK, 0).second,
    };
    if (m_family.pll_through_tx_fclk)
        ports.push_back(iport_enum_to_symbol(m_serdes_dpa_symbol, DB_IPORT_DPA_TX_FCLK, 0).second);
    std::vector<FPP_CELL*> linked;
    for (const FPP_SYMBOL& port : ports) get_linked_cells_through_port(dpa_cell, port, linked);
    for (FPP_CELL* cell : linked) {
        FPP_CELL* pll = cell->ancestor(m_ffpll_group_symbol);
        if (pll != nullptr) pll_cells.push_back(pll);
    }
}

// Takes the DPA's PLL groups in turn: an unplaced group is returned, and for a placed group the
// first unplaced I/O cluster that is the source of one of its links is returned. Non-DPA cells,
// and DPAs whose groups and clusters are all placed, give null.
FPP_CELL* FTK_MODULE_LVDS_DR_MT_IMPL::next_cell_to_place(FPP_CELL* cell, const std::vector<FPP_CELL*>&) {
    if (cell == nullptr || cell->type() != m_serdes_dpa_symbol) return nullptr;
    std::vector<FPP_CELL*> plls;
    get_pll_cell_from_dpa_cell(cell, plls);
    for (FPP_CELL* pll : plls) {
        FTK_IE_UNLESS(pll != NULL);
        if (pll->location() == nullptr) return pll;
        if (pll->type() != m_ffpll_group_symbol) continue;
        for (const FPP_LINK* link : pll->links()) {
            FPP_CELL* src = link->src();
            if (src != nullptr && src->type() == m_io_cluster_symbol && src->location() == nullptr) return src;
        }
    }
    return nullptr;
}

// Leaves the order unchanged; with verbose debugging on, it only prints the FFPLL group
// candidates.
void FTK_MODULE_LVDS_DR::sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    if (!m_verbose_debug || cell->type() != m_ffpll_group_symbol) return;
    ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS::sort_locations() - START Printing LVDS FFPLL_GROUP Ordering");
    ftk_lvds_list_locations(locations);
}

// Reorders FFPLL group candidates into all top and bottom sites, then corners, then sides, each
// group shuffled with m_rand. The family test is made once and cached in the two statics, and the
// reorder runs only when the family code is DEV_FAMILY_DRALEN.
void FTK_MODULE_LVDS_MT::sort_locations(FPP_CELL* cell, std::vector<FPP_LOCATION*>& locations) {
    if (!s_lvds_mt_sort_read) {
        s_lvds_mt_sort_on = get_family_code() == DEV_FAMILY_DRALEN;
        s_lvds_mt_sort_read = true;
    }
    if (!s_lvds_mt_sort_on || cell->type() != m_ffpll_group_symbol) return;
    if (m_debug) {
        ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS_MT::sort_locations() - START ORIGINAL_ORDERING");
        ftk_lvds_list_locations(locations);
        ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS_MT::sort_locations() - END ORIGINAL_ORDERING");
    }
    const size_t orig_size = locations.size();
    // Indexed by FTK_LVDS_PLL_POSITION, so the enum's order sets the order in which the groups are
    // concatenated.
    std::vector<FPP_LOCATION*> groups[3];
    for (FPP_LOCATION* location : locations) {
        const FPP_LOCATION* site = ftk_lvds_pll_group_site(location);
        const FTK_LVDS_PLL_POSITION position = ftk_lvds_pll_position(get_vert_edge_enum_pll_mt(site->y()),
                                                                     get_horiz_edge_enum_pll_mt(site->x()));
        groups[position].push_back(location);
    }
    FTK_IE_UNLESS(m_rand);
    locations.clear();
    for (std::vector<FPP_LOCATION*>& group : groups) {
        // Each element from index 1 on is swapped with the one at the index given by
        // rint_in_range(0, i), so locations are shuffled only within their group.
        for (int i = 1; i < static_cast<int>(group.size()); ++i) std::swap(group[i], group[m_rand->rint_in_range(0, i)]);
        locations.insert(locations.end(), group.begin(), group.end());
    }
    // Every location lands in exactly one group, so the count must be unchanged.
    FTK_IE_UNLESS(orig_size == locations.size());
    if (m_debug) {
        ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS_MT::sort_locations() - START FINAL_ORDERING");
        ftk_lvds_list_locations(locations);
        ftk_msg_debug(MSG_D_LEVEL_2, "FTK_MODULE_LVDS_MT::sort_locations() - END FINAL_ORDERING");
    }
}

// Puts every FFPLL group cell in the same class, 0.
int FTK_MODULE_LVDS_DR_MT_IMPL::get_equivalence_class(FPP_CELL* cell) const {
    FTK_IE_UNLESS_TEXT(cell->type() == m_ffpll_group_symbol, "cell->type() == FFPLL_GROUP");
    return 0;
}
