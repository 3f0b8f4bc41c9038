// The data-rate rule of engineering-sample parts: a PLL drives DPA receivers over fewer
// I/O block rows as the rate grows. The placer asks it before it tries a PLL group or a
// DPA receiver's I/O cluster on a location.
#include <climits>
#include <cstdlib>
#include <vector>

#include "fitter/ftk/expert/ftk_msgs.h"
#include "fitter/ftk/expert/ftk_utils.h"
#include "fitter/ftk/lvds/ftk_module_lvds.h"
#include "host/cdb/cdb_atom_node.h"
#include "host/cdb/cdb_port_types.h"
#include "host/cdb/cga_interface.h"
#include "host/fpp/fpp_cell.h"
#include "host/fpp/fpp_design.h"
#include "host/fpp/fpp_device.h"
#include "host/fpp/fpp_location.h"

namespace {

// One row of the engineering-sample limit: how many I/O block rows a PLL of the given restriction
// type may span for rates below rate.
struct FTK_LVDS_ROWS_ENTRY {
    FTK_LVDS_DPA_RESTRICTION_TYPE type;
    // Parsed with BIG_TIME when the tables are built, so it must be a rate text that BIG_TIME
    // accepts.
    const char* rate;
    int rows;
};

// Highest rate first within a type; each rate bounds its band from above.
const FTK_LVDS_ROWS_ENTRY s_lvds_rows_by_rate[] = {
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL, "1435 Mbps", 6},
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL, "1250 Mbps", 8},
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL, "1000 Mbps", 15},
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL, "500 Mbps", 32},
    {FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL, "1435 Mbps", 3},
    {FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL, "1250 Mbps", 4},
    {FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL, "1000 Mbps", 7},
    {FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL, "500 Mbps", 28},
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL_SOFT_CDR, "1251 Mbps", 7},
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL_SOFT_CDR, "1000 Mbps", 18},
    {FTK_LVDS_DPA_RESTRICTION_OUTER_PLL_SOFT_CDR, "800 Mbps", 32},
};

}  // namespace

// Gives the location whose coordinates stand for a PLL group. A null location, or one with both
// coordinates non-negative, is returned as it is. Otherwise the first fractional PLL below it
// stands in; if there is none, that is an internal error and the location itself is returned.
FPP_LOCATION* ftk_lvds_pll_group_site(FPP_LOCATION* pll_loc) {
    if (pll_loc == nullptr || (pll_loc->x() >= 0 && pll_loc->y() >= 0)) return pll_loc;
    const std::vector<FPP_LOCATION*> fplls = pll_loc->descendants(ftk_symbol("FRACTIONAL_PLL"));
    FTK_IE_UNLESS_TEXT(!fplls.empty(), "fpll");
    return fplls.empty() ? pll_loc : fplls.front();
}

// Fills one rate-to-rows table per restriction type and keeps a pointer to each, which
// get_rows_from_restriction_type indexes by type. It must run before any rows query.
void FTK_MODULE_LVDS::set_dpa_channels_restrictions() {
    for (FTK_LVDS_ROWS_BY_RATE& table : m_dpa_rows_by_rate) m_dpa_row_tables.push_back(&table);
    for (const FTK_LVDS_ROWS_ENTRY& entry : s_lvds_rows_by_rate)
        m_dpa_rows_by_rate[entry.type].emplace(BIG_TIME(entry.rate, true), entry.rows);
}

int FTK_MODULE_LVDS::get_rows_from_restriction_type(FPP_LOCATION*, BIG_TIME rate,
                                                    FTK_LVDS_DPA_RESTRICTION_TYPE type) {
    const FTK_LVDS_ROWS_BY_RATE& table = *m_dpa_row_tables[type];
    // upper_bound finds the first rate above the asked one, so that band's rows apply. For the
    // outer PLL, 1000 Mbps and 1100 Mbps both give 8 rows and 400 Mbps gives 32. A rate of 1435
    // Mbps or more gives 0, as does any rate in an empty table, and get_actual_rows never returns
    // less than 1, so 0 always fails.
    const auto above = table.upper_bound(rate);
    return above == table.end() ? 0 : above->second;
}

// Picks the table from the PLL's location type. Types 0 and 2 use the outer-PLL tables and type 1
// the middle-PLL ones, each with a soft-CDR variant. Type 3 is an internal error, and any other
// type allows 0 rows.
int FTK_MODULE_LVDS::get_rows_allowed(FPP_LOCATION* pll_loc, BIG_TIME rate, bool soft_cdr) {
    pll_loc = ftk_lvds_pll_group_site(pll_loc);
    FTK_LVDS_DPA_RESTRICTION_TYPE type;
    switch (get_pll_location_type(pll_loc)) {
        case 0:
        case 2:
            type = soft_cdr ? FTK_LVDS_DPA_RESTRICTION_OUTER_PLL_SOFT_CDR : FTK_LVDS_DPA_RESTRICTION_OUTER_PLL;
            break;
        case 1:
            type = soft_cdr ? FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL_SOFT_CDR : FTK_LVDS_DPA_RESTRICTION_MIDDLE_PLL;
            break;
        case 3:
            FTK_IE("Invalid PLL location");
            return 0;
        default:
            return 0;
    }
    return get_rows_from_restriction_type(pll_loc, rate, type);
}

// Two locations are on the same side when both are top-side or both are not.
bool FTK_MODULE_LVDS::same_side_locations(FPP_LOCATION* a, FPP_LOCATION* b) {
    return is_top_side_location(a) == is_top_side_location(b);
}

// Counts the I/O block rows from the PLL to the receiver, both ends included. A receiver on the
// other side gives INT_MAX, so no allowed count passes.
int FTK_MODULE_LVDS::get_actual_rows(FPP_LOCATION* pll_loc, FPP_LOCATION* rx_loc) {
    pll_loc = ftk_lvds_pll_group_site(pll_loc);
    if (!same_side_locations(pll_loc, rx_loc)) return INT_MAX;
    const bool top = is_top_side_location(pll_loc);
    const FTK_LVDS_MAP<int, int>& plls = top ? m_top_pll_block_ids : m_bottom_pll_block_ids;
    const FTK_LVDS_MAP<int, int>& rxs = top ? m_top_rx_block_ids : m_bottom_rx_block_ids;
    const auto pll = plls.find(pll_loc->x());
    // Receiver blocks are keyed by x times 4096 plus the low 12 bits of y; for example, x 3 and y
    // 5 give 12293.
    const auto rx = rxs.find(rx_loc->x() * 4096 + (rx_loc->y() & 4095));
    // If either block id is unknown, both stay 0, which yields 1 row on every path below.
    int e = 0;
    int f = 0;
    if (pll != plls.end() && rx != rxs.end()) {
        e = pll->second;
        f = rx->second;
    }
    // A PLL in block 2 and a receiver in block 5 give g = 3, so an outer PLL spans 4 rows.
    const int g = std::abs(e - f);
    if (get_pll_location_type(pll_loc) != 1) return g + 1;
    // A middle PLL sits between two blocks: the row on its far side is its own.
    if (top) return e >= f ? g + 1 : g;
    return f >= e ? g + 1 : g;
}

// Tells the placer whether cell can go at loc under the row limit. Any cell other than an FF-PLL
// group or an I/O cluster may go anywhere.
bool FTK_MODULE_LVDS::can_likely_place(FPP_CELL* cell, FPP_LOCATION* loc, int*, MSG_POST**) {
    const FPP_SYMBOL FFPLL_GROUP = ftk_symbol("FFPLL_GROUP");
    const FPP_SYMBOL LVDS_RX = ftk_symbol("LVDS_RX");

    // For a group, loc is the candidate PLL site. Each receiver the group drives that is already
    // placed must fit its own rate and soft-CDR setting, and the first that does not ends the loop
    // with false. Unplaced receivers are skipped, so a group with none placed passes.
    if (cell->type() == FFPLL_GROUP) {
        bool result = true;
        const auto receivers = m_pll_group_rx_cells.equal_range(cell);
        for (auto it = receivers.first; it != receivers.second && result; ++it) {
            FPP_CELL* rx_cell = it->second;
            if (rx_cell->location() == nullptr) continue;
            const auto rate = m_rx_data_rates.find(rx_cell);
            if (rate == m_rx_data_rates.end()) FTK_IE("No data rate available for RX cell");
            CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(rx_cell);
            if (atom == nullptr) FTK_IE("No RX atom associated to RX cell");
            const bool soft_cdr = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_SOFT_CDR, false);
            result = get_rows_allowed(loc, rate->second, soft_cdr) >= get_actual_rows(loc, rx_cell->location());
        }
        if (m_debug) ftk_msg_debug(MSG_D_LEVEL_4, "FTK_MODULE_LVDS      Can likely place PLL");
        return result;
    }

    if (cell->type() != m_io_cluster_symbol) return true;
    const std::vector<FPP_CELL*> rx_cells = cell->children(LVDS_RX);
    if (rx_cells.empty()) FTK_IE("IO_PAD Cell with no IO_PAD atom");
    // Only the first receiver in the cluster is checked.
    FPP_CELL* rx_cell = rx_cells.front();
    const auto rate = m_rx_data_rates.find(rx_cell);
    if (rate == m_rx_data_rates.end()) FTK_IE("No data rate available for RX cell");
    CDB_ATOM_NODE* atom = get_atom_from_fpp_cell(rx_cell);
    if (atom == nullptr) FTK_IE("No RX atom associated to RX cell");
    const bool soft_cdr = cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_SOFT_CDR, false);
    if (!cut_cga_get_bool_data(atom, CGA_BOOL_SERDES_USE_DPA, false)) FTK_IE("Callback called for non dpa rx channel");
    // The driving PLL output is found over the DPA clock input for soft-CDR receivers and over
    // CLK0 otherwise. Its FF-PLL group is the PLL that must stay within range.
    CDB_ATOM_NODE* pll_atom = soft_cdr ? get_atom_via_atom_iterm_oterm(atom, DB_IPORT_DPACLKIN, DB_OPORT_PHOUT)
                                       : get_atom_via_atom_iterm_oterm(atom, DB_IPORT_CLK0, DB_OPORT_LVDSCLK);
    if (pll_atom == nullptr) FTK_IE("No PLL atom for RX DPA channel");
    FPP_CELL* pll_cell = m_fpp_design->get_cell_by_payload(pll_atom->get_id());
    FTK_IE_UNLESS_TEXT(pll_cell != NULL,
                       "pll_cell!=NULL  \"No associated FPP CELL for PLL LVDS output atom ID.\"");
    FPP_CELL* pll_group = pll_cell->ancestor(FFPLL_GROUP);
    FTK_IE_UNLESS_TEXT(pll_group != NULL,
                       "ffpll_cell!=NULL  \"No associated FFPLL GROUP associated to driving pll\"");

    // Differential clusters have no coordinates of their own: the receiver under the
    // cluster stands for its row and its half.
    FPP_LOCATION* rx_loc = loc;
    if (loc->x() < 0 || loc->y() < 0) {
        const std::vector<FPP_LOCATION*> rx_locations = loc->children_of_type(LVDS_RX);
        rx_loc = rx_locations.empty() ? nullptr : rx_locations.front();
    }
    bool result = false;
    // A coordinate-less cluster with no receiver location under it is refused.
    if (rx_loc == nullptr) {
        result = false;
    } else if (pll_group->location() != nullptr) {
        FPP_LOCATION* pll_loc = pll_group->location();
        result = get_rows_allowed(pll_loc, rate->second, soft_cdr) >= get_actual_rows(pll_loc, rx_loc);
    } else {
        // An unplaced group passes if any FF-PLL group site on the receiver's side allows the
        // rows. Sites on the other side are skipped before the rows are computed.
        for (FPP_LOCATION* pll_loc : m_fpp_device->locations(FFPLL_GROUP)) {
            if (!same_side_locations(ftk_lvds_pll_group_site(pll_loc), rx_loc)) continue;
            result = get_rows_allowed(pll_loc, rate->second, soft_cdr) >= get_actual_rows(pll_loc, rx_loc);
            if (result) break;
        }
    }
    if (m_debug) ftk_msg_debug(MSG_D_LEVEL_4, "FTK_MODULE_LVDS      Can likely place IO");
    return result;
}
